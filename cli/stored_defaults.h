// What the INI file beside the loaded plug-in (lunsen.ini, the Options
// dialog's stored defaults) did to the defaults the plug-in registers at
// parameter setup. The renderer finds it as any host could: it compares them
// with the defaults the plug-in registers when it is given no file path, and
// so reads no INI file. The renderer says so in one line, and names the file
// in the messages about a colour key that the file turned on.
#pragma once
#include <string>
#include <vector>

namespace lunsen::cli {

struct StoredDefaults {
    std::string iniPath;               // the file, when it changed a default
    std::vector<std::string> changes;  // each as the option that sets it: "--softness 40"
    bool changesDefaults() const { return !changes.empty(); }
};

// The one line the renderer prints, such as "lunsen: /opt/lunsen/lunsen.ini
// sets the defaults --softness 40, --key 0,255,0 (on); --factory-defaults
// renders without them". Empty when the file changed nothing.
std::string StoredDefaultsNotice(const StoredDefaults& stored);

}  // namespace lunsen::cli
