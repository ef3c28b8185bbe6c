# The resource test reads the PiPL script the build writes.
add_dependencies(${target} lunsen_pipl_rc)
