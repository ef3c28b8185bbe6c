// in_data->utils: the world copy, the handle calls, the ANSI pair, the
// platform data and the per-depth pixel queries.
#include <algorithm>
#include <cstring>

#include "hostrt/host_call.h"

namespace hostrt {
namespace {

// The caller's buffer for a path: 260 bytes, the platform's longest path.
constexpr size_t kPathBuffer = 260;

// The type behind data depends on which: a pointer-sized variable for the window, a character
// buffer of kPathBuffer bytes for the path. Nothing here can check the caller's buffer, and any
// other selector is refused with data left untouched.
PF_Err GetPlatformData(PF_ProgPtr effect_ref, A_long which, void* data) {
    return HostCall(Callback::GetPlatformData, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "get_platform_data") || !data) return PF_Err_BAD_CALLBACK_PARAM;
        switch (which) {
        case PF_PlatData_MAIN_WND: *static_cast<void**>(data) = impl.mainWindow; return PF_Err_NONE;
        case PF_PlatData_RES_FILE_PATH_DEPRECATED: {
            // One byte is kept for the terminator: a 300-byte path is cut to 259 bytes and the
            // zero lands at index 259, the buffer's last. A 10-byte path is copied whole and ends
            // at index 10.
            const size_t n = std::min(impl.pluginPath.size(), kPathBuffer - 1);
            std::memcpy(data, impl.pluginPath.data(), n);
            static_cast<char*>(data)[n] = '\0';
            return PF_Err_NONE;
        }
        default: return PF_Err_BAD_CALLBACK_PARAM;
        }
    });
}

// A non-null pixel pointer only for a world of the asked depth.
template <class Pixel>
PF_Err GetPixelData(PF_EffectWorld* world, void* pixels, Pixel** answer, PixelDepth depth, Callback which) {
    return HostCall(which, [&](Host::Impl& impl) -> PF_Err {
        if (!world || !answer) return PF_Err_BAD_CALLBACK_PARAM;
        const std::optional<PixelDepth> known = impl.DepthOf(world);
        *answer = known == depth ? static_cast<Pixel*>(pixels ? pixels : world->data) : nullptr;
        return PF_Err_NONE;
    });
}

PF_Err GetPixelData8(PF_EffectWorld* world, void* pixels, PF_Pixel8** answer) {
    return GetPixelData(world, pixels, answer, PixelDepth::Bits8, Callback::GetPixelData8);
}

PF_Err GetPixelData16(PF_EffectWorld* world, void* pixels, PF_Pixel16** answer) {
    if (Host::Impl* impl = CurrentImpl(); impl && !impl->profile.pixelData16) {
        // "Unsupported Features": Premiere Pro has no PF_GET_PIXEL_DATA16.
        std::lock_guard lock(impl->mutex);
        impl->Misuse("get_pixel_data16: ", impl->profile.name, " does not provide it");
        return PF_Err_INVALID_CALLBACK;
    }
    return GetPixelData(world, pixels, answer, PixelDepth::Bits16, Callback::GetPixelData16);
}

PF_Err UtilCopy(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r) {
    return CopyWorld(effect_ref, src, dst, src_r, dst_r, Callback::UtilCopy);
}

}  // namespace

void FillUtilCallbacks(PF_UtilCallbacks& utils) {
    utils.copy = UtilCopy;
    utils.host_new_handle = HostNewHandle;
    utils.host_lock_handle = HostLockHandle;
    utils.host_unlock_handle = HostUnlockHandle;
    utils.host_dispose_handle = HostDisposeHandle;
    utils.host_get_handle_size = HostGetHandleSize;
    utils.ansi.sprintf = AnsiSprintf;
    utils.ansi.strcpy = AnsiStrcpy;
    utils.get_platform_data = GetPlatformData;
    utils.get_pixel_data8 = GetPixelData8;
    utils.get_pixel_data16 = GetPixelData16;
    // Relies on the members not assigned above arriving as zero, since leftover non-zero bytes
    // would be taken for a provided function and get no trap.
    FillEmptySlots(&utils, sizeof utils, SlotOwner::UtilCallbacks);
}

}  // namespace hostrt
