// Checks on the paths of a render made before any pixel is read.
#pragma once
#include <string>

namespace lunsen::cli {

// True when a and b name the same file: the same path once made absolute and
// normalised (symbolic links resolved as far as they exist), or, when both
// exist, the same inode (hard links).
bool SameFile(const std::string& a, const std::string& b);

// Throws InputError when the folder that would hold `path` is missing, is
// not a folder, or cannot be written to.
void CheckOutputFolder(const std::string& path);

// Whether path exists (as anything).
bool Exists(const std::string& path);

}  // namespace lunsen::cli
