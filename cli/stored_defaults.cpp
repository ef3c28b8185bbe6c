#include "cli/stored_defaults.h"

namespace lunsen::cli {

std::string StoredDefaultsNotice(const StoredDefaults& stored) {
    if (!stored.changesDefaults()) return {};
    std::string line = "lunsen: " + stored.iniPath + " sets the defaults ";
    for (size_t i = 0; i < stored.changes.size(); ++i) line += (i ? ", " : "") + stored.changes[i];
    return line + "; --factory-defaults renders without them";
}

}  // namespace lunsen::cli
