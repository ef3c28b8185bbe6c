/*
 * Holds a writer's output in an anonymous memory file and hands it back as bytes. The constructor
 * makes the file and the name a library opens it by; once the library has written, Contents reads
 * the whole file back, after CheckSizeLimit has compared the signal count with the one taken at
 * construction.
 */
#include "cli/memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/cli_errors.h"
#include "cli/file_size_signal.h"

namespace lunsen::cli {

namespace {

InputError Failure(const std::string& path, const std::string& what, int error) {
    return InputError("lunsen: " + path + ": " + what + " (" + std::strerror(error) + ")");
}

}  // namespace

MemoryFile::MemoryFile(const std::string& forPath, std::string what)
    : forPath_(forPath), what_(std::move(what)), signalsBefore_(FileSizeSignals()) {
    fd_ = ::memfd_create("lunsen-output", MFD_CLOEXEC);
    if (fd_ < 0) throw Failure(forPath_, what_, errno);
    // The name resolves only in this process and while fd_ is open, so it must not outlive the
    // object.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<unsigned char> MemoryFile::Contents() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Failure(forPath_, what_, errno);
    CheckSizeLimit();
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        // pread leaves the descriptor's own offset alone and may return fewer bytes than asked,
        // hence the loop.
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure(forPath_, what_, errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// The file-size limit (ulimit -f) holds for memory files too, and the
// writers that need one may let the failed write pass.
void MemoryFile::CheckSizeLimit() const {
    if (FileSizeSignals() != signalsBefore_) throw Failure(forPath_, what_, EFBIG);
}

}  // namespace lunsen::cli
