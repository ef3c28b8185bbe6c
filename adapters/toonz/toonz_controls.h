// The effect's controls as Toonz parameters, from the effect's description
// (effect/controls.h): sliders as animatable doubles, checkboxes as bools, the
// key colour as a colour, each stored in scene files by its parameter name.
// The controls before the key's group sit in one group, the key's in another,
// both on one page.
#pragma once
#include "adapters/toonz/toonz_interface.h"
#include "effect/controls.h"

namespace lunsen::adapters::toonz {

// The page descriptions set_parameter_pages takes (the host copies them).
// Built once; the same storage on every call.
toonz_param_page_t* ControlPages();
inline constexpr int kControlPageCount = 1;

// Reads a parameter's value at `frame`: into `value` (a double, an int or a
// toonz_param_color_t as the type says). Returns false when the host has no
// such parameter or refuses.
class ParamReader {
public:
    virtual ~ParamReader() = default;
    virtual bool Read(const char* name, double frame, void* value, int bytes) const = 0;
};

// The controls' values at `frame`: doubles rounded to the nearest whole
// number and clamped to the control's range; a control the host does not
// give keeps its factory default.
effect::ControlValues ReadControls(const ParamReader& reader, double frame);

}  // namespace lunsen::adapters::toonz
