#include "cli/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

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

// The machine's name with anything but letters, digits, '-' and '.' made
// '_', so that it can stand in a file name.
std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
    std::string host(name);
    for (char& c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    return host;
}

constexpr char kTempMark[] = ".lunsen-";

// From a temporary file's name ".<stem>.lunsen-<host>-<pid>-<n><ext>", the
// host and the process id; false for any other name.
bool ParseTempName(const std::string& name, std::string& host, long long& pid) {
    if (name.empty() || name[0] != '.') return false;
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) return false;
    std::string rest = name.substr(mark + sizeof kTempMark - 1);
    const size_t lastDash = rest.rfind('-');
    if (lastDash == std::string::npos || lastDash == 0) return false;
    rest.resize(std::min(rest.size(), rest.find('.', lastDash)));  // less the extension
    const size_t pidDash = rest.rfind('-', lastDash - 1);
    if (pidDash == std::string::npos || pidDash == 0) return false;
    const std::string pidText = rest.substr(pidDash + 1, lastDash - pidDash - 1);
    const std::string counter = rest.substr(lastDash + 1);
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() < 19 &&
               std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    if (!digits(pidText) || !digits(counter)) return false;
    host = rest.substr(0, pidDash);
    pid = std::stoll(pidText);
    return true;
}

}  // namespace

TempFiles::TempFiles() : host_(HostName()) {}

int RemoveStaleTempFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string host = HostName();
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string fileHost;
        long long pid = 0;
        if (!ParseTempName(it->path().filename().string(), fileHost, pid) || fileHost != host) continue;
        std::error_code statError;
        if (!it->is_regular_file(statError) || it->last_write_time(statError) > cutoff || statError) continue;
        // Signal 0 only asks whether the process exists.
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        if (fs::remove(it->path(), statError)) ++removed;
    }
    return removed;
}

std::string TempFiles::Reserve(const std::string& target) {
    const std::filesystem::path path(target);
    std::lock_guard lock(mutex_);
    if (interrupted_) throw InputError("lunsen: interrupted");
    std::string name(1, '.');
    name += path.stem().string();
    name += kTempMark + host_ + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_);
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
