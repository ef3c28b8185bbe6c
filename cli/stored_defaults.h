// What the INI file beside the loaded plug-in (lunsen.ini, the Options
// dialog's stored defaults) did to the defaults the plug-in registers at
// parameter setup. The renderer finds it as any host could: it compares them
// with the defaults the plug-in registers when it is given no file path, and
// so reads no INI file. The values the plug-in ignored (outside their
// controls' ranges) it finds by reading the file with the plug-in's INI
// reader. The renderer says so in one line, and names the file in the
// messages about a colour key that the file turned on.
#pragma once
#include <string>
#include <vector>

namespace lunsen::cli {

struct ParamDefinition;

struct StoredDefaults {
    std::string iniPath;               // the file, when it changed or ignored a default
    std::vector<std::string> changes;  // each as the option that sets it: "--softness 40"
    std::vector<std::string> ignored;  // each as stored, with the range: "Softness=500 (outside 0..100)"
    bool changesDefaults() const { return !changes.empty(); }
};

// The one line the renderer prints, such as "lunsen: /opt/lunsen/lunsen.ini
// sets the defaults --softness 40, --key 0,255,0 (on) and ignores Bias=500
// (outside 0..100); --factory-defaults renders without them". Empty when the
// file changed and ignored nothing.
std::string StoredDefaultsNotice(const StoredDefaults& stored);

// The values of the INI file at `path` that a plug-in with these parameters
// ignores, in the form of StoredDefaults::ignored: the sliders' ranges are
// the plug-in's, checkboxes and the grouping take 0 and 1, each channel of
// the key colour 0..255.
std::vector<std::string> IgnoredStoredValues(const std::string& path, const std::vector<ParamDefinition>& definitions);

}  // namespace lunsen::cli
