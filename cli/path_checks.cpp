#include "cli/path_checks.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace fs = std::filesystem;

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    if (!ca.empty() && ca == cb) return true;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

void CheckOutputFolder(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status))
        throw InputError("lunsen: " + path + ": output folder " + folder.string() + " does not exist");
    if (!fs::is_directory(status))
        throw InputError("lunsen: " + path + ": " + folder.string() + " is not a folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw InputError("lunsen: " + path + ": output folder " + folder.string() + " is not writable");
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace lunsen::cli
