// Present so that host/ is a folder of this tree.
