// The queries of os/os.h for test programs, in place of os/os_direct.cpp:
// a test's override when one is set, else the system's own answer. The
// overrides are guarded so tests may set them while other threads read.
#include "tests/seams/os_test_seam.h"

#include <mutex>

#include "os/os.h"
#include "os/system.h"

namespace lunsen::os {
namespace {

struct Overrides {
    std::mutex mutex;
    std::optional<std::string> commandLine;
    std::optional<unsigned> codePage;
    std::optional<bool> shift;
};

Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

template <class T>
void Set(std::optional<T> Overrides::*field, std::optional<T> value) {
    Overrides& o = TheOverrides();
    std::lock_guard lock(o.mutex);
    o.*field = std::move(value);
}

template <class T>
std::optional<T> Get(std::optional<T> Overrides::*field) {
    Overrides& o = TheOverrides();
    std::lock_guard lock(o.mutex);
    return o.*field;
}

}  // namespace

void test::OverrideCommandLine(std::optional<std::string> line) { Set(&Overrides::commandLine, std::move(line)); }
void test::OverrideAnsiCodePage(std::optional<unsigned> code_page) { Set(&Overrides::codePage, code_page); }
void test::OverrideShiftKey(std::optional<bool> pressed) { Set(&Overrides::shift, pressed); }

std::string CommandLine() {
    if (std::optional<std::string> line = Get(&Overrides::commandLine)) return *line;
    return system::CommandLine();
}

unsigned AnsiCodePage() {
    if (std::optional<unsigned> code_page = Get(&Overrides::codePage)) return *code_page;
    return system::AnsiCodePage();
}

bool ShiftKeyPressed() {
    if (std::optional<bool> pressed = Get(&Overrides::shift)) return *pressed;
    return system::ShiftKeyPressed();
}

}  // namespace lunsen::os
