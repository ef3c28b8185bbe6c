/*
 * Recognises files that several paths name, and checks output folders before a render. FileIndex
 * turns each path into an identity, made of a resolved path and, for an existing file, its device
 * and inode; Add stores the number under both keys and Find tries the path first, then the inode.
 * The free functions keep no state.
 */
#include "cli/path_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace fs = std::filesystem;

FileIndex::Identity FileIndex::IdentityOf(const std::string& path) {
    const fs::path given(path);
    const std::string folder = given.parent_path().string();
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        std::error_code ec;
        fs::path resolved = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder, ec), ec);
        // When links cannot be resolved, the folder is still made absolute and its ".." parts are
        // folded by text alone.
        if (ec) resolved = fs::absolute(folder.empty() ? "." : folder).lexically_normal();
        found = folders_.emplace(folder, resolved.string()).first;
    }
    Identity identity;
    // Only the folder was resolved, so a symbolic link as the last part keeps its own name here
    // and meets its target through the inode.
    identity.path = (fs::path(found->second) / given.filename()).lexically_normal().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        identity.exists = true;
        identity.inode = {st.st_dev, st.st_ino};
    }
    return identity;
}

void FileIndex::Add(const std::string& path, long long number) {
    const Identity identity = IdentityOf(path);
    // emplace keeps an existing entry, so of two files with one identity the first number stays.
    byPath_.emplace(identity.path, number);
    if (identity.exists) byInode_.emplace(identity.inode, number);
}

long long FileIndex::Find(const std::string& path) {
    const Identity identity = IdentityOf(path);
    if (const auto found = byPath_.find(identity.path); found != byPath_.end()) return found->second;
    if (identity.exists)
        if (const auto found = byInode_.find(identity.inode); found != byInode_.end()) return found->second;
    return -1;
}

void CheckOutputFolder(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status))
        throw InputError("lunsen: " + path + ": output folder " + folder.string() + " does not exist");
    if (!fs::is_directory(status)) throw InputError("lunsen: " + path + ": " + folder.string() + " is not a folder");
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw InputError("lunsen: " + path + ": output folder " + folder.string() + " is not writable");
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace lunsen::cli
