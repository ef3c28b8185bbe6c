// Output files appear complete or not at all. Each is first written to a
// temporary file beside it (same folder, so the final rename stays on one
// file system; same extension, so the writer picks the same format) and
// renamed over the target only when whole: every write, the flush and the
// close of the temporary file must have succeeded first.
//
// TempFiles keeps the names of the temporary files being written, so that an
// interrupt can remove them; once interrupted, no further output is renamed
// into place. It also carries the gentler stop: no new frame starts, the
// frames in progress are finished.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lunsen::cli {

class TempFiles {
public:
    TempFiles();
    // A fresh name beside target: ".<name>.lunsen-<host>-<pid>-<n>.<ext>" in
    // its folder.
    std::string Reserve(const std::string& target);
    // Renames temp over target, unless interrupted (then temp is removed and
    // false returned). Throws InputError if the rename fails (temp removed).
    bool Commit(const std::string& temp, const std::string& target);
    // Removes temp (if present) and forgets it.
    void Discard(const std::string& temp);
    // No new frame is to start; the frames in progress finish and commit.
    void Stop() { stopping_ = true; }
    // Stops all further commits and removes every temporary file still known.
    void Interrupt();
    bool interrupted() const { return interrupted_.load(); }
    // Stopped or interrupted.
    bool stopping() const { return stopping_.load() || interrupted_.load(); }

private:
    std::string host_;  // this machine's name, as it goes into the names
    std::mutex mutex_;
    std::set<std::string> live_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> stopping_{false};
    uint64_t counter_ = 0;
};

// Removes the temporary files in folder that a lunsen process on this
// machine left behind when it was killed (SIGKILL, a crash, power loss):
// named for this host, their process gone, and untouched for ten minutes (a
// process of another PID namespace might still be writing one). Files of
// other machines sharing the folder are left alone. Returns how many went.
int RemoveStaleTempFiles(const std::string& folder);

// One output written through a temporary file: Commit() renames it into
// place; otherwise the destructor removes the temporary file.
class AtomicOutput {
public:
    AtomicOutput(TempFiles& temps, std::string target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    // Writes the whole file to the temporary name, every write, the flush to
    // disk and the close checked. Throws InputError naming the target (the
    // temporary file removed).
    void Write(const std::vector<unsigned char>& bytes);
    bool Commit();

private:
    TempFiles& temps_;
    std::string target_;
    std::string temp_;
    bool done_ = false;
};

}  // namespace lunsen::cli
