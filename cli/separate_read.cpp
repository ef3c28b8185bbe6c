/*
 * Carries a picture from a child process back to its parent as a byte stream, so that a crash in
 * the image library ends only the child. The parent spawns the child with stdout and stderr on two
 * MemoryFiles, waits for it to end, and only then parses them. The stream is kMagic and five
 * blocks: the spec as XML, its packed binary attributes, the format name, the subimage count and
 * the samples. RunReadImageCommand writes them and ReadInSeparateProcess takes them in that same
 * order, so the two must change together.
 */
#include "cli/separate_read.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_errors.h"
#include "cli/image_file.h"
#include "cli/memory_file.h"
#include "cli/metadata_keep.h"

extern char** environ;

namespace lunsen::cli {

namespace {

// Goes out without its terminating NUL, as 20 bytes, so the first block's size starts at offset
// 20.
constexpr char kMagic[] = "lunsen-read-image 2\n";

InputError Failure(const std::string& path, const std::string& reason) {
    return InputError("lunsen: " + path + ": cannot read image (" + reason + ")");
}

// The size is written in the machine's own byte order, as TakeBlock reads it; both ends run on one
// machine. An empty block is just its zero size.
void PutBlock(std::string& out, const void* data, uint64_t size) {
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(static_cast<const char*>(data), size);
}

// The next block of bytes, or false when the output ends early.
bool TakeBlock(const std::vector<unsigned char>& in, size_t& at, const unsigned char*& data, uint64_t& size) {
    // Both checks subtract because at never exceeds in.size(), while at + size could wrap on a
    // huge stated size. With 30 bytes and at 20, the size field fits and moves at to 28; a stated
    // size of 5 then fails, since 2 bytes remain.
    if (in.size() - at < sizeof size) return false;
    std::memcpy(&size, in.data() + at, sizeof size);
    at += sizeof size;
    if (in.size() - at < size) return false;
    data = in.data() + at;
    at += size;
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    // A write may take only part of the bytes, so each round goes on from done; one broken off by
    // a signal is tried again.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The first line of the child's stderr that is its own message.
std::string ChildMessage(const std::vector<unsigned char>& err) {
    std::istringstream lines(std::string(err.begin(), err.end()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("lunsen: ", 0) == 0) return line;
    return {};
}

}  // namespace

bool NeedsSeparateRead(const std::string& path) {
    char head[12] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
    // With all 12 bytes read, the content alone decides: a file named .dpx that holds something
    // else gives false. The extension counts only for shorter or unreadable files.
    if (file.gcount() == sizeof head) {
        const bool dpx = std::memcmp(head, "SDPX", 4) == 0 || std::memcmp(head, "XPDS", 4) == 0;
        const bool iff = (std::memcmp(head, "FOR4", 4) == 0 || std::memcmp(head, "FOR8", 4) == 0) &&
                         std::memcmp(head + 8, "CIMG", 4) == 0;
        return dpx || iff;
    }
    std::string extension = std::filesystem::path(path).extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".dpx" || extension == ".iff";
}

SeparateRead ReadInSeparateProcess(const std::string& program, const std::string& path) {
    const MemoryFile out(path, "cannot read image"), err(path, "cannot read image");
    std::vector<std::string> args{program, kReadImageCommand, path};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets spawned and not errno.
    if (spawned != 0) throw Failure(path, std::string("cannot start the reading process: ") + std::strerror(spawned));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        throw Failure(path, std::string("the image library crashed on this file: ") + ::strsignal(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The child's own line already carries the prefix and is thrown as it stands; Failure
        // would add a second one.
        const std::string message = ChildMessage(err.Contents());
        if (!message.empty()) throw InputError(message);
        throw Failure(path, "the reading process failed");
    }

    const std::vector<unsigned char> bytes = out.Contents();
    const size_t magic = sizeof kMagic - 1;
    size_t at = magic;
    // These point into bytes, which must outlive them; what is kept is copied into result below.
    const unsigned char *xml = nullptr, *binary = nullptr, *name = nullptr, *count = nullptr, *samples = nullptr;
    uint64_t xmlSize = 0, binarySize = 0, nameSize = 0, countSize = 0, samplesSize = 0;
    if (bytes.size() < magic || std::memcmp(bytes.data(), kMagic, magic) != 0 || !TakeBlock(bytes, at, xml, xmlSize) ||
        !TakeBlock(bytes, at, binary, binarySize) || !TakeBlock(bytes, at, name, nameSize) ||
        !TakeBlock(bytes, at, count, countSize) || countSize != sizeof(int32_t) ||
        !TakeBlock(bytes, at, samples, samplesSize))
        throw Failure(path, "the reading process gave no picture");
    SeparateRead result;
    result.spec.from_xml(std::string(reinterpret_cast<const char*>(xml), xmlSize).c_str());
    if (!UnpackBinaryAttributes(binary, binarySize, result.spec))
        throw Failure(path, "the reading process gave a damaged description");
    result.formatName.assign(reinterpret_cast<const char*>(name), nameSize);
    int32_t subimages = 1;
    // Copied rather than read through a cast pointer, since a block can start at an unaligned
    // offset.
    std::memcpy(&subimages, count, sizeof subimages);
    result.subimages = subimages;
    result.stored.resize(samplesSize);
    std::memcpy(result.stored.data(), samples, samplesSize);
    // Callers can index stored by the spec's dimensions only if the two agree: 1920 by 1080 with 3
    // channels of 2 bytes needs 12441600 bytes.
    const size_t expected =
        static_cast<size_t>(result.spec.width) * result.spec.height * result.spec.nchannels * result.spec.format.size();
    if (result.stored.size() != expected) throw Failure(path, "the reading process gave a picture of another size");
    return result;
}

int RunReadImageCommand(const std::string& path) {
    try {
        ImageReader reader(path);
        // The whole picture is read before anything goes to stdout, so a failed read leaves no
        // partial stream, just the error line and the exit status.
        const std::vector<std::byte> stored = reader.ReadStored();
        std::string out(kMagic);
        const std::string xml = reader.info().spec.to_xml();
        PutBlock(out, xml.data(), xml.size());
        const std::string binary = PackBinaryAttributes(reader.info().spec);
        PutBlock(out, binary.data(), binary.size());
        PutBlock(out, reader.info().formatName.data(), reader.info().formatName.size());
        const int32_t subimages = reader.info().subimages;
        PutBlock(out, &subimages, sizeof subimages);
        PutBlock(out, stored.data(), stored.size());
        if (!WriteAll(STDOUT_FILENO, out)) throw Failure(path, "cannot hand the picture back");
        return kExitOk;
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", OneLine(e.what()).c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "lunsen: %s: not enough memory for this picture\n", path.c_str());
    }
    return kExitFailure;
}

}  // namespace lunsen::cli
