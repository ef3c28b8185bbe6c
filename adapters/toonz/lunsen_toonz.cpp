// lunsen.plugin, the effect in the Toonz hosts (Tahoma2D, OpenToonz): one
// raster effect with one input port, "Source", and the controls of
// toonz_controls.h. Each output tile is rendered from the upstream's area
// toonz_area.h chooses, read through the host as a tile of the output's
// depth (8 or 16 bits), converted as toonz_pixels.h says, smoothed by the
// shared renderer and cropped into the tile.
//
// Calls for several frames and tiles come at once from the host's threads
// through one instance: a render keeps everything it uses on its own stack
// and heap; the interfaces are fetched once, at init, and only read after.
// Nothing throws across the host's calls.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/rgba_render.h"
#include "adapters/toonz/toonz_area.h"
#include "adapters/toonz/toonz_controls.h"
#include "adapters/toonz/toonz_interface.h"
#include "adapters/toonz/toonz_pixels.h"

#if defined(_WIN32)
// C linkage keeps the exported names unmangled, so that a loader can look them up by their plain
// names.
#define LUNSEN_TOONZ_EXPORT extern "C" __declspec(dllexport)
#else
#define LUNSEN_TOONZ_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace lunsen::adapters;
using namespace lunsen::adapters::toonz;
using lunsen::EffectSettings;
using lunsen::PixelDepth;

// Setup registers the port under this name and Upstream looks it up by it, so both must use the
// one constant.
constexpr const char* kSourcePort = "Source";

// The host's function tables, shared by every call: toonz_plugin_init fills them and
// toonz_plugin_exit clears them. No lock guards them, so nothing may write here while renders run.
struct Interfaces {
    toonz_host_interface_t* host = nullptr;
    toonz_node_interface_t* node = nullptr;
    toonz_port_interface_t* port = nullptr;
    toonz_tile_interface_t* tile = nullptr;
    toonz_fxnode_interface_t* fxnode = nullptr;
    toonz_param_interface_t* param = nullptr;
    toonz_setup_interface_t* setup = nullptr;

    // The host pointer is not counted, because the other six can only be fetched through it.
    bool Complete() const { return node && port && tile && fxnode && param && setup; }
};
Interfaces g_if;

// Needs g_if.host set beforehand. A failed query leaves `to` as it was, null after the reset in
// toonz_plugin_init, and Complete then reports the gap.
template <class T>
void Query(const toonz_UUID& uuid, T*& to) {
    void* p = nullptr;
    if (g_if.host->query_interface(&uuid, &p) == kOk && p) to = static_cast<T*>(p);
}

// Goes through g_if.host, so it has to run before g_if is reset.
void Release(void* p) {
    if (p && g_if.host && g_if.host->release_interface) g_if.host->release_interface(p);
}

class NodeParams final : public ParamReader {
public:
    explicit NodeParams(toonz_node_handle_t node) : node_(node) {}
    // The value is written through an untyped pointer: the caller must pass storage that fits the
    // named parameter. False means the host did not find the parameter or could not give its
    // value.
    bool Read(const char* name, double frame, void* value, int) const override {
        toonz_param_handle_t p = nullptr;
        if (g_if.node->get_param(node_, name, &p) != kOk || !p) return false;
        int counts = 1;
        return g_if.param->get_value(p, frame, &counts, value) == kOk;
    }

private:
    toonz_node_handle_t node_;
};

// A tile's raster, locked while it lives.
class LockedRaster {
public:
    // A failure on the way leaves the raster and area empty, which Usable reports as false. The
    // lock is noted right after the address call succeeds, so the destructor calls safen even when
    // a later check returns early.
    explicit LockedRaster(toonz_tile_handle_t tile) : tile_(tile) {
        void* base = nullptr;
        int stride = 0;
        if (g_if.tile->get_raw_address_unsafe(tile, &base) != kOk) return;
        locked_ = true;
        toonz_rect_t r{};
        if (!base || g_if.tile->get_raw_stride(tile, &stride) != kOk || g_if.tile->get_rectangle(tile, &r) != kOk)
            return;
        // The raster's size is its rectangle's; the position is rounded to
        // the pixel grid the hosts place tiles on.
        const int64_t w = std::llround(r.x1 - r.x0), h = std::llround(r.y1 - r.y0);
        // The position is bounded before it is rounded below, and a NaN coordinate fails the fabs
        // comparisons, so the negated test turns it away too.
        if (!(w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && std::fabs(r.x0) < 1e9 && std::fabs(r.y0) < 1e9))
            return;
        // The far edges follow from the rounded size, not from rounding each edge: x from 0.4 to
        // 10.6 has size 10.2, so the area is 0..10, where separate rounding would give 0..11 and a
        // column the size does not have.
        const int64_t x0 = std::llround(r.x0), y0 = std::llround(r.y0);
        area_ = PixelRect{x0, y0, x0 + w, y0 + h};
        raster_ = HostRaster{static_cast<uint8_t*>(base), stride, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    }
    ~LockedRaster() {
        if (locked_) g_if.tile->safen(tile_);
    }
    // A copy would call safen a second time for one lock.
    LockedRaster(const LockedRaster&) = delete;
    LockedRaster& operator=(const LockedRaster&) = delete;

    // To be asked before any pixel is touched. The stride must cover a whole row, 7680 bytes for
    // 1920 pixels of 4 bytes, which also rules out negative strides.
    bool Usable(int32_t bytesPerPixel) const {
        return raster_.base && !area_.Empty() && area_.Width() <= kMaxSide && area_.Height() <= kMaxSide &&
               raster_.stride >= area_.Width() * bytesPerPixel;
    }
    const HostRaster& Raster() const { return raster_; }
    const PixelRect& Area() const { return area_; }

private:
    toonz_tile_handle_t tile_;
    bool locked_ = false;
    HostRaster raster_{};
    PixelRect area_{0, 0, 0, 0};
};

// A tile the plug-in makes, destroyed with it.
struct OwnTile {
    // Stays null when no tile was made, so users test it before passing it on.
    toonz_tile_handle_t handle = nullptr;
    OwnTile() { g_if.tile->create(&handle); }
    ~OwnTile() {
        if (handle) g_if.tile->destroy(handle);
    }
    OwnTile(const OwnTile&) = delete;
    OwnTile& operator=(const OwnTile&) = delete;
};

// The upstream effect, or null when the port is not connected.
toonz_fxnode_handle_t Upstream(toonz_node_handle_t node) {
    toonz_port_handle_t port = nullptr;
    int connected = 0;
    toonz_fxnode_handle_t fx = nullptr;
    if (g_if.node->get_input_port(node, kSourcePort, &port) != kOk || !port) return nullptr;
    // An unconnected port and a failed query look the same to the callers: both give null.
    if (g_if.port->is_connected(port, &connected) != kOk || !connected) return nullptr;
    if (g_if.port->get_fx(port, &fx) != kOk) return nullptr;
    return fx;
}

// T and `depth` must agree, uint8_t with Bits8 and uint16_t with Bits16, as DoCompute pairs them.
// The tile is cleared before the source is asked for, so each later early return leaves it cleared
// and not with stale pixels.
template <class T>
void Render(toonz_node_handle_t node, const toonz_rendering_setting_t* rs, double frame, toonz_tile_handle_t tile,
            PixelDepth depth) {
    constexpr int32_t kBytes = 4 * sizeof(T);
    LockedRaster out(tile);
    if (!out.Usable(kBytes)) return;
    const HostRaster& to = out.Raster();
    ClearArea(to, RasterArea{0, 0, to.width, to.height}, kBytes);

    toonz_fxnode_handle_t fx = Upstream(node);
    if (!fx) return;
    toonz_rect_t box{};
    int hasBox = 0;
    if (g_if.fxnode->get_bbox(fx, rs, frame, &box, &hasBox) != kOk || !hasBox) return;
    // The area read may reach beyond the tile; only `kept`, the part inside it, is written at the
    // end.
    const PixelRect read = ReadArea(out.Area(), box, rs->camera_box, kMaxSide);
    const PixelRect kept = Intersect(read, out.Area());
    if (kept.Empty()) return;

    OwnTile in;
    if (!in.handle) return;
    const toonz_rect_t readRect{static_cast<double>(read.x0), static_cast<double>(read.y0),
                                static_cast<double>(read.x1), static_cast<double>(read.y1)};
    if (g_if.fxnode->compute_to_tile(fx, rs, frame, &readRect, tile, in.handle) != kOk) return;
    // The sample type is checked because the reads below take kBytes a pixel from this tile: 4 for
    // the 8-bit type, 8 for the 16-bit one.
    int element = kTileNone;
    if (g_if.tile->get_element_type(in.handle, &element) != kOk || element != (kBytes == 4 ? kTile32P : kTile64P))
        return;
    // Declared after `in`, so it is destroyed first and the raster is unlocked before its tile
    // goes.
    LockedRaster from(in.handle);
    // The area must match exactly, since the sizes and offsets below are worked out from `read`
    // and not from the raster.
    if (!from.Usable(kBytes) || !(from.Area() == read)) return;

    const auto w = static_cast<int32_t>(read.Width()), h = static_cast<int32_t>(read.Height());
    // May throw when memory is short; unwinding then unlocks both rasters and destroys the tile,
    // and DoCompute catches the exception.
    std::vector<T> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    ReadStraightRgba(from.Raster(), RasterArea{0, 0, w, h}, rgba.data());
    const EffectSettings settings = ToEngine(ReadControls(NodeParams(node), frame));
    RgbaRenderer renderer;  // leaves the input where it refuses
    // Rendered in place, for which the renderer keeps its own copy of the input. The returned
    // reason is dropped, so a refused frame is written out unsmoothed.
    renderer.Render(depth, rgba.data(), rgba.data(), w, h, settings);
    const RasterArea area{static_cast<int32_t>(kept.x0 - out.Area().x0), static_cast<int32_t>(kept.y0 - out.Area().y0),
                          static_cast<int32_t>(kept.Width()), static_cast<int32_t>(kept.Height())};
    // The buffer has its top row first while the tile counts rows from the bottom, so rows to skip
    // are measured from the upper edges. With `read` at y -8..54 and `kept` at 0..50, 4 rows are
    // skipped, not 8.
    WritePremultipliedRgba(rgba.data(), w, static_cast<int32_t>(kept.x0 - read.x0),
                           static_cast<int32_t>(read.y1 - kept.y1), to, area);
}

// A tile of any other element type is left untouched.
void DoCompute(toonz_node_handle_t node, const toonz_rendering_setting_t* rs, double frame, toonz_tile_handle_t tile) {
    if (!g_if.Complete() || !node || !rs || !tile) return;
    try {
        int element = kTileNone;
        if (g_if.tile->get_element_type(tile, &element) != kOk) return;
        if (element == kTile32P) Render<uint8_t>(node, rs, frame, tile, PixelDepth::Bits8);
        if (element == kTile64P) Render<uint16_t>(node, rs, frame, tile, PixelDepth::Bits16);
    } catch (...) {
        // Out of memory: the tile stays as cleared.
    }
}

// On every error return `rect` is left unwritten.
int DoGetBBox(toonz_node_handle_t node, const toonz_rendering_setting_t* rs, double frame, toonz_rect_t* rect) {
    if (!g_if.Complete() || !node || !rs || !rect) return kErrorNull;
    toonz_fxnode_handle_t fx = Upstream(node);
    if (!fx) return kErrorNotFound;
    toonz_rect_t box{};
    int hasBox = 0;
    if (g_if.fxnode->get_bbox(fx, rs, frame, &box, &hasBox) != kOk || !hasBox) return kErrorNotFound;
    *rect = UnmappedBox(box, rs->affine);
    return kOk;
}

// The port is added only once the host has accepted the control pages. The details of a page error
// are not passed on; the caller sees kErrorUnknown.
int Setup(toonz_node_handle_t node) {
    if (!g_if.Complete()) return kErrorNotImplemented;
    int reason = 0;
    void* where = nullptr;
    if (g_if.setup->set_parameter_pages_with_error(node, kControlPageCount, ControlPages(), &reason, &where) != kOk)
        return kErrorUnknown;
    return g_if.setup->add_input_port(node, kSourcePort, kPortTypeRaster);
}

// Fills the handler slots that need no work but should still report success.
int Nothing(toonz_node_handle_t) { return kOk; }

// Initialised by position, so the order must follow the struct's fields.
toonz_nodal_rasterfx_handler_t g_handler{kVersion10, DoCompute, DoGetBBox, nullptr, nullptr, nullptr, nullptr,
                                         Nothing,    Nothing,   Setup,     Nothing, Nothing, {}};

// Another effect needs a larger array, with the zero entry still last and the list's end pointer
// below moved to it.
toonz_plugin_probe_t g_probes[2]{
    {kVersion10,
     {1, 0},
     "lunsen",
     "lunsen",
     "lunsen",
     "Smooths the stair-stepped edges of colour areas",
     "",
     {},
     kClassPostprocessSlab,
     {},
     &g_handler,
     {}},
    {},  // the end: all zero
};

}  // namespace

// The probe list the loader looks for first.
LUNSEN_TOONZ_EXPORT toonz_plugin_probe_list_t toonz_plugin_info_list;
// The second pointer is the end, the zero entry itself, so the range holds one probe.
toonz_plugin_probe_list_t toonz_plugin_info_list{kVersion10, &g_probes[0], &g_probes[1]};

// The reset drops pointers from an earlier init, and the host must be stored before the first
// Query, which calls through it. If an interface is missing, those already fetched stay in g_if,
// where toonz_plugin_exit finds them.
LUNSEN_TOONZ_EXPORT int toonz_plugin_init(toonz_host_interface_t* host) {
    if (!host || !host->query_interface) return kErrorNull;
    g_if = Interfaces{};
    g_if.host = host;
    Query(kNodeUuid, g_if.node);
    Query(kPortUuid, g_if.port);
    Query(kTileUuid, g_if.tile);
    Query(kFxNodeUuid, g_if.fxnode);
    Query(kParamUuid, g_if.param);
    Query(kSetupUuid, g_if.setup);
    return g_if.Complete() ? kOk : kErrorNotImplemented;
}

// Release skips interfaces that were never fetched. Once g_if is reset, Complete is false, so
// DoCompute, DoGetBBox and Setup return at once.
LUNSEN_TOONZ_EXPORT void toonz_plugin_exit() {
    for (void* p : {static_cast<void*>(g_if.node), static_cast<void*>(g_if.port), static_cast<void*>(g_if.tile),
                    static_cast<void*>(g_if.fxnode), static_cast<void*>(g_if.param), static_cast<void*>(g_if.setup)})
        Release(p);
    g_if = Interfaces{};
}
