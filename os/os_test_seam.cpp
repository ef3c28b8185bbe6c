// The test overrides, guarded so tests may set them while other threads read.
#include "os/os_test_seam.h"

#include <mutex>

namespace lunsen::os {
namespace {

// An empty optional means no override, so a shift of false is still a chosen answer. The one mutex
// guards all three fields.
struct Overrides {
    std::mutex mutex;
    std::optional<std::string> commandLine;
    std::optional<unsigned> codePage;
    std::optional<bool> shift;
};

// Built on the first call, which C++ makes thread-safe, so the order of static initialization does
// not matter.
Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

// The member pointer picks the field; passing nullopt clears its override.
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
    // The copy is made before the lock is released, so a later Set cannot change a string the
    // caller is still reading.
    return o.*field;
}

}  // namespace

void test::OverrideCommandLine(std::optional<std::string> line) {
    Set(&Overrides::commandLine, std::move(line));
}
void test::OverrideAnsiCodePage(std::optional<unsigned> code_page) {
    Set(&Overrides::codePage, code_page);
}
void test::OverrideShiftKey(std::optional<bool> pressed) { Set(&Overrides::shift, pressed); }

std::optional<std::string> detail::CommandLineOverride() { return Get(&Overrides::commandLine); }
std::optional<unsigned> detail::AnsiCodePageOverride() { return Get(&Overrides::codePage); }
std::optional<bool> detail::ShiftKeyOverride() { return Get(&Overrides::shift); }

}  // namespace lunsen::os
