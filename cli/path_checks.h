// Checks on the paths of a render made before any pixel is read.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace lunsen::cli {

// Files of a run, each with a number (its frame), found again by any path
// that names the same file: the same path once its folder is made absolute
// and resolved (links and ".." followed as far as they exist), or, for files
// that exist, the same inode (hard and symbolic links). One stat per path
// and one resolution per folder, so a long sequence stays cheap.
class FileIndex {
public:
    void Add(const std::string& path, long long number);
    // The number given with the file that path names, or -1.
    long long Find(const std::string& path);

private:
    struct Identity {
        std::string path;
        bool exists = false;
        std::pair<dev_t, ino_t> inode{};
    };
    Identity IdentityOf(const std::string& path);

    std::unordered_map<std::string, std::string> folders_;  // as given -> resolved
    std::unordered_map<std::string, long long> byPath_;
    std::map<std::pair<dev_t, ino_t>, long long> byInode_;
};

// Throws InputError when the folder that would hold `path` is missing, is
// not a folder, or cannot be written to.
void CheckOutputFolder(const std::string& path);

// Whether path exists (as anything).
bool Exists(const std::string& path);

// Whether path is a regular file, symbolic links followed.
bool IsRegularFile(const std::string& path);

}  // namespace lunsen::cli
