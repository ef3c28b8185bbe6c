// The C-runtime subset the host lends: sprintf bounded to the host's 256-byte
// message buffers, and strcpy.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hostrt/host_impl.h"

namespace hostrt {
namespace {

// out_data->return_msg, the largest buffer the plug-in formats into.
constexpr size_t kSprintfLimit = PF_MAX_EFFECT_MSG_LEN + 1;

}  // namespace

// The one callback that also works outside any host's call, as a C runtime
// function does; inside a call it keeps the common rule's fault check.
int AnsiSprintf(A_char* buffer, const A_char* format, ...) {
    CallbackGuard guard;
    if (!buffer || !format) return -1;
    if (Host::Impl* impl = CurrentImpl()) {
        std::lock_guard lock(impl->mutex);
        if (impl->Fails(Callback::AnsiSprintf, nullptr)) return -1;  // buffer untouched
    }
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, kSprintfLimit, format, args);
    va_end(args);
    if (wanted < 0) return wanted;
    return wanted < static_cast<int>(kSprintfLimit) ? wanted : static_cast<int>(kSprintfLimit) - 1;
}

A_char* AnsiStrcpy(A_char* dest, const A_char* src) {
    if (!dest || !src) return dest;
    return std::strcpy(dest, src);
}

const PF_ANSICallbacksSuite1 kAnsiSuite1 =
    WithTraps(PF_ANSICallbacksSuite1{{}, AnsiSprintf, AnsiStrcpy, nullptr, nullptr}, SlotOwner::AnsiSuite);

}  // namespace hostrt
