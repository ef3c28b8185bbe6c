#include "cli/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

// Writes bytes as the new file path; 0 or the errno of the first failure.
int WriteNewFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST) {
        // A temporary name is unique to this process; one already there was
        // left by a dead process that had the same id.
        ::unlink(path.c_str());
        fd = ::open(path.c_str(), kFlags, 0666);
    }
    if (fd < 0) return errno;
    int error = 0;
    for (size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // Some file systems report a full disk only when the data reaches it.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

}  // namespace

std::string TempFiles::Reserve(const std::string& target) {
    const std::filesystem::path path(target);
    std::lock_guard lock(mutex_);
    if (interrupted_) throw InputError("lunsen: interrupted");
    std::string name(1, '.');
    name += path.stem().string();
    name += ".lunsen-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
    name += path.extension().string();
    std::string temp = (path.parent_path() / name).string();
    live_.insert(temp);
    return temp;
}

bool TempFiles::Commit(const std::string& temp, const std::string& target) {
    std::lock_guard lock(mutex_);
    live_.erase(temp);
    if (interrupted_) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        throw InputError("lunsen: " + target + ": cannot write (" + std::strerror(error) + ")");
    }
    return true;
}

void TempFiles::Discard(const std::string& temp) {
    std::lock_guard lock(mutex_);
    live_.erase(temp);
    std::remove(temp.c_str());
}

void TempFiles::Interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    for (const std::string& temp : live_) std::remove(temp.c_str());
    // The names stay known: a writer still busy with one of them may create
    // it again, and Commit or Discard will then remove it.
}

AtomicOutput::AtomicOutput(TempFiles& temps, std::string target)
    : temps_(temps), target_(std::move(target)), temp_(temps_.Reserve(target_)) {}

AtomicOutput::~AtomicOutput() {
    if (!done_) temps_.Discard(temp_);
}

void AtomicOutput::Write(const std::vector<unsigned char>& bytes) {
    if (const int error = WriteNewFile(temp_, bytes)) {
        std::remove(temp_.c_str());
        throw InputError("lunsen: " + target_ + ": cannot write (" + std::strerror(error) + ")");
    }
}

bool AtomicOutput::Commit() {
    done_ = true;
    return temps_.Commit(temp_, target_);
}

}  // namespace lunsen::cli
