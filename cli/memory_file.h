// An anonymous file in memory (memfd) that a library can open by name, for
// the writers that cannot be handed an in-memory stream: what they write
// never touches a disk, so a full disk cannot fail them half-way.
#pragma once
#include <string>
#include <vector>

namespace lunsen::cli {

class MemoryFile {
public:
    // Throws InputError naming `forPath` when no such file can be made, or
    // later cannot be read; `what` says what failed ("cannot write").
    explicit MemoryFile(const std::string& forPath, std::string what = "cannot write");
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // A name that opens this file ("/proc/self/fd/N").
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    // Everything written so far, by the calling thread. Throws InputError
    // naming `forPath`, also when a write went past the file-size limit.
    std::vector<unsigned char> Contents() const;
    // Throws that InputError when a write went past the file-size limit, so
    // a writer's own message for the failed write does not hide the cause.
    void CheckSizeLimit() const;

private:
    std::string forPath_;
    std::string what_;
    unsigned signalsBefore_ = 0;
    int fd_ = -1;
    std::string path_;
};

}  // namespace lunsen::cli
