// "PF World Suite" 1 and 2 (new, dispose, pixel format) and "PF World
// Transform Suite" 1 (copy). A world's depth comes from the host's own record
// of it; a world the host never made or was shown is refused.
#include <algorithm>
#include <cstring>

#include "hostrt/host_call.h"

namespace hostrt {
namespace {

// The host's "clear the pixels" new-world flag; without it the pixels start
// as kFreshMemoryByte, as uncleared host memory would.
constexpr PF_NewWorldFlags kNewWorldClearPixels = 0x1;

PF_Err MakeWorld(PF_ProgPtr effect_ref, A_long width, A_long height, PixelDepth depth, bool clear,
                 PF_EffectWorld* world, Callback which, const char* callback) {
    return HostCall(which, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, callback)) return PF_Err_BAD_CALLBACK_PARAM;
        if (!world || width < 0 || height < 0) {
            impl.Misuse(callback, ": bad size or no world record");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        if (static_cast<long long>(width) * BytesPerPixel(depth) > 0x7ffffff0) return PF_Err_OUT_OF_MEMORY;
        const int rowbytes = PaddedRowbytes(width, depth);
        const size_t size = static_cast<size_t>(rowbytes) * static_cast<size_t>(height);
        if (size > kMaxBlockBytes) return PF_Err_OUT_OF_MEMORY;
        // Filled right below, so not value-initialised first.
        ScratchWorld scratch{depth, std::make_unique_for_overwrite<uint8_t[]>(size > 0 ? size : 1)};
        std::memset(scratch.bytes.get(), clear ? 0 : kFreshMemoryByte, size);

        *world = PF_EffectWorld{};
        world->world_flags = PF_WorldFlag_WRITEABLE | (depth == PixelDepth::Bits16 ? PF_WorldFlag_DEEP : 0);
        world->data = scratch.bytes.get();
        world->rowbytes = rowbytes;
        world->width = width;
        world->height = height;
        world->extent_hint = PF_Rect{0, 0, width, height};
        world->pix_aspect_ratio = PF_RationalScale{1, 1};
        impl.worlds.emplace(world->data, std::move(scratch));
        return PF_Err_NONE;
    });
}

PF_Err NewWorld1(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags, PF_EffectWorld* world) {
    return MakeWorld(effect_ref, width, height, PixelDepth::Bits8, (flags & kNewWorldClearPixels) != 0, world,
                     Callback::NewWorld, "new_world");
}

PF_Err NewWorld2(PF_ProgPtr effect_ref, A_long width, A_long height, PF_Boolean clear, PF_PixelFormat format,
                 PF_EffectWorld* world) {
    PixelDepth depth;
    switch (format) {
    case PF_PixelFormat_ARGB32: depth = PixelDepth::Bits8; break;
    case PF_PixelFormat_ARGB64: depth = PixelDepth::Bits16; break;
    case PF_PixelFormat_ARGB128: depth = PixelDepth::Float32; break;
    default: return PF_Err_BAD_CALLBACK_PARAM;
    }
    return MakeWorld(effect_ref, width, height, depth, clear != 0, world, Callback::NewWorld, "PF_NewWorld");
}

PF_Err DisposeWorld(PF_ProgPtr effect_ref, PF_EffectWorld* world) {
    return HostCall(Callback::DisposeWorld, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "dispose_world")) return PF_Err_BAD_CALLBACK_PARAM;
        const auto it = world ? impl.worlds.find(world->data) : impl.worlds.end();
        if (it == impl.worlds.end()) {
            impl.Misuse("dispose_world: not a world this host made, or disposed already");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        impl.worlds.erase(it);
        return PF_Err_NONE;
    });
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
    return HostCall(Callback::GetPixelFormat, [&](Host::Impl& impl) -> PF_Err {
        if (!format) return PF_Err_BAD_CALLBACK_PARAM;
        const std::optional<PixelDepth> depth = impl.DepthOf(world);
        if (!depth) {
            *format = PF_PixelFormat_INVALID;
            impl.Misuse("get_pixel_format: a world this host does not know");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        *format = PixelFormatOf(*depth);
        return PF_Err_NONE;
    });
}

PF_Err TransformCopy(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r) {
    return CopyWorld(effect_ref, src, dst, src_r, dst_r, Callback::WorldCopy);
}

}  // namespace

// Copies src_r of src (the whole frame when null) to dst with its top-left at
// dst_r's (the origin when null), clipped to both worlds; no scaling.
PF_Err CopyWorld(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r,
                 Callback which) {
    return HostCall(which, [&](Host::Impl& impl) -> PF_Err {
        if (!impl.OwnRef(effect_ref, "copy")) return PF_Err_BAD_CALLBACK_PARAM;
        const std::optional<PixelDepth> src_depth = impl.DepthOf(src);
        const std::optional<PixelDepth> dst_depth = impl.DepthOf(dst);
        if (!src_depth || !dst_depth || *src_depth != *dst_depth) {
            impl.Misuse("copy: unknown worlds or worlds of different depths");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        const PF_Rect from = src_r ? *src_r : PF_Rect{0, 0, src->width, src->height};
        const A_long left = std::max<A_long>(from.left, 0);
        const A_long top = std::max<A_long>(from.top, 0);
        const A_long right = std::min<A_long>(from.right, src->width);
        const A_long bottom = std::min<A_long>(from.bottom, src->height);
        const A_long dx = dst_r ? dst_r->left + (left - from.left) : left - from.left;
        const A_long dy = dst_r ? dst_r->top + (top - from.top) : top - from.top;
        if (dx < 0 || dy < 0) {
            impl.Misuse("copy: destination before the world's origin");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        const A_long w = std::min<A_long>(right - left, dst->width - dx);
        const A_long h = std::min<A_long>(bottom - top, dst->height - dy);
        const int bpp = BytesPerPixel(*src_depth);
        // Whole rows of two worlds without row padding form one block. One
        // move of it lets the C library stream a large frame; row by row,
        // glibc takes `rep movsb`, which on some x86-64 processors runs at a
        // third of the speed of a plain copy for frame-sized buffers.
        const long long tight = static_cast<long long>(w) * bpp;
        if (w > 0 && h > 0 && w == src->width && w == dst->width && src->rowbytes == tight && dst->rowbytes == tight) {
            std::memmove(static_cast<uint8_t*>(dst->data) + static_cast<ptrdiff_t>(dy) * dst->rowbytes,
                         static_cast<const uint8_t*>(src->data) + static_cast<ptrdiff_t>(top) * src->rowbytes,
                         static_cast<size_t>(tight) * static_cast<size_t>(h));
            impl.Count(HostEvent::WorldCopied);
            return PF_Err_NONE;
        }
        for (A_long y = 0; w > 0 && y < h; ++y) {
            const auto* from_row = static_cast<const uint8_t*>(src->data) +
                                   static_cast<ptrdiff_t>(top + y) * src->rowbytes + static_cast<ptrdiff_t>(left) * bpp;
            auto* to_row = static_cast<uint8_t*>(dst->data) + static_cast<ptrdiff_t>(dy + y) * dst->rowbytes +
                           static_cast<ptrdiff_t>(dx) * bpp;
            std::memmove(to_row, from_row, static_cast<size_t>(w) * bpp);
        }
        impl.Count(HostEvent::WorldCopied);
        return PF_Err_NONE;
    });
}

const PF_WorldSuite1 kWorldSuite1{NewWorld1, DisposeWorld};
const PF_WorldSuite2 kWorldSuite2{NewWorld2, DisposeWorld, GetPixelFormat};
const PF_WorldTransformSuite1 kWorldTransformSuite1 =
    WithTraps(PF_WorldTransformSuite1{nullptr, nullptr, nullptr, TransformCopy, nullptr, nullptr, nullptr},
              SlotOwner::WorldTransformSuite);

}  // namespace hostrt
