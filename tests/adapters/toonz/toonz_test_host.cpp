/*
 * Plays the Toonz host inside the test process: it loads a plug-in library, checks its probe
 * record, hands it tables of host functions and runs its handler. A Plugin must load without error
 * before MakeNode lets the plug-in's setup fill a Node with ports and parameters; Render then
 * calls do_compute, which reaches back through Callbacks for values, tiles and the upstream
 * picture. Handles are plain pointers to Node, Tile, Param and Picture. What the callbacks see is
 * kept for the tests to check: open tiles and read areas under the Host's mutex, locks and
 * interface tables in atomics, and the settings of the running call per thread.
 */
#include "toonz_test_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lunsen::adapters::toonz::testing {

// Per thread, because frames render at once through the single Host: each ComputeToTile must be
// held against the settings of the do_compute running on its own thread.
thread_local const toonz_rendering_setting_t* Host::passed_ = nullptr;

namespace {

// The library calls of the two platforms the hosts load plug-ins on.
#if defined(_WIN32)
void* OpenLibrary(const char* path) { return reinterpret_cast<void*>(LoadLibraryA(path)); }
void* Symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
std::string LibraryError() { return "LoadLibrary failed: " + std::to_string(GetLastError()); }
#else
// RTLD_NOW makes an unresolved symbol fail here, where the constructor can report it, and not in
// the middle of a render.
void* OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
// Call this once, straight after a failed dlopen: dlerror clears its message when read and then
// returns null, which a std::string cannot be built from.
std::string LibraryError() { return dlerror(); }
#endif

// RawAddress adds and Safen subtracts, on whichever thread renders, without the Host's mutex;
// hence an atomic. Zero after a test means that the two calls were balanced.
std::atomic<int> g_locks{0};
std::atomic<int> g_interfaces{0};

// The cast checks nothing, so a handle must come from the callback that gives out that kind. A
// port handle also goes through here, since it is the node itself.
Node* AsNode(void* h) { return static_cast<Node*>(h); }
Tile* AsTile(void* h) { return static_cast<Tile*>(h); }

// The box of the four corners of `r` mapped by `m`.
toonz_rect_t Mapped(const toonz_rect_t& r, const toonz_affine_t& m) {
    // Starts inside out, so the first corner sets all four sides. Taking every corner matters once
    // the affine turns the box: x 0..2, y 0..1 under {0, -1, 3, 1, 0, 4} gives x = 3 - y and y = x
    // + 4, so the result is x 2..3, y 4..6.
    toonz_rect_t out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (double x : {r.x0, r.x1})
        for (double y : {r.y0, r.y1}) {
            const double mx = m.a11 * x + m.a12 * y + m.a13, my = m.a21 * x + m.a22 * y + m.a23;
            out.x0 = std::fmin(out.x0, mx), out.y0 = std::fmin(out.y0, my);
            out.x1 = std::fmax(out.x1, mx), out.y1 = std::fmax(out.y1, my);
        }
    return out;
}

// Accepts a letter or underscore followed by letters, digits or underscores: "bias" and "_a1"
// pass; null, "" and "1a" fail. The casts to unsigned char are needed because isalpha and isalnum
// are undefined for negative char values.
bool ValidKey(const char* key) {
    if (!key || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_')) return false;
    for (const char* c = key; *c; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_')) return false;
    return true;
}

bool Version10(const toonz_if_version_t& v) { return v.major == 1 && v.minor == 0; }

}  // namespace

// The host's side of each interface.
struct Callbacks {
    // node
    static int GetInputPort(toonz_node_handle_t node, const char* name, toonz_port_handle_t* port) {
        if (!node || !name || !port) return kErrorNull;
        // The port handle is the node, which works because a node here has a single upstream
        // picture; IsConnected and GetFx turn it back with AsNode.
        for (const std::string& p : AsNode(node)->ports)
            if (p == name) return *port = node, kOk;
        return kErrorNotFound;
    }
    static int GetParam(toonz_node_handle_t node, const char* name, toonz_param_handle_t* param) {
        if (!node || !name || !param) return kErrorNull;
        auto it = AsNode(node)->params.find(name);
        // The handle given out below points at the entry in the node's own params, so it holds
        // only as long as that entry does, and a value a test sets later is seen through it.
        if (it == AsNode(node)->params.end()) return kErrorNotFound;
        *param = &it->second;
        return kOk;
    }
    // port (the node's only port)
    static int IsConnected(toonz_port_handle_t port, int* connected) {
        if (!port || !connected) return kErrorNull;
        *connected = AsNode(port)->upstream != nullptr;
        return kOk;
    }
    static int GetFx(toonz_port_handle_t port, toonz_fxnode_handle_t* fx) {
        // An unconnected port still answers kOk, with a null fx; GetBBox and ComputeToTile then
        // refuse that null.
        if (!port || !fx) return kErrorNull;
        *fx = const_cast<Picture*>(AsNode(port)->upstream);
        return kOk;
    }
    // tile
    static int RawAddress(toonz_tile_handle_t t, void** address) {
        if (!t || !address) return kErrorNull;
        // Counted on the tile and over all tiles; the total is what OpenLocks reports, and it
        // outlives the tile.
        ++AsTile(t)->locks, ++g_locks;
        *address = AsTile(t)->bytes.data();
        return kOk;
    }
    static int Safen(toonz_tile_handle_t t) {
        if (!t) return kErrorNull;
        --AsTile(t)->locks, --g_locks;
        return kOk;
    }
    static int RawStride(toonz_tile_handle_t t, int* stride) {
        if (!t || !stride) return kErrorNull;
        *stride = static_cast<int>(AsTile(t)->Stride());
        return kOk;
    }
    static int ElementType(toonz_tile_handle_t t, int* element) {
        if (!t || !element) return kErrorNull;
        *element = AsTile(t)->element;
        return kOk;
    }
    // The plug-in owns the new tile until it calls Destroy. The tile Render passes in is a local
    // there, is not counted, and must not be destroyed by the plug-in.
    static int Create(toonz_tile_handle_t* t) {
        if (!t) return kErrorNull;
        *t = new Tile;
        std::lock_guard lock(Host::Instance().mutex_);
        ++Host::Instance().openTiles_;
        return kOk;
    }
    static int Destroy(toonz_tile_handle_t t) {
        if (!t) return kErrorNull;
        delete AsTile(t);
        std::lock_guard lock(Host::Instance().mutex_);
        --Host::Instance().openTiles_;
        return kOk;
    }
    static int Rectangle(toonz_tile_handle_t t, toonz_rect_t* r) {
        if (!t || !r) return kErrorNull;
        const PixelRect& a = AsTile(t)->area;
        *r = toonz_rect_t{static_cast<double>(a.x0), static_cast<double>(a.y0), static_cast<double>(a.x1),
                          static_cast<double>(a.y1)};
        return kOk;
    }
    // fxnode: the upstream picture
    static int GetBBox(toonz_fxnode_handle_t fx, const toonz_rendering_setting_t* rs, double, toonz_rect_t* rect,
                       int* has) {
        if (!fx || !rs || !rect || !has) return kErrorNull;
        const auto* p = static_cast<const Picture*>(fx);
        const toonz_rect_t box{static_cast<double>(p->x0), static_cast<double>(p->y0),
                               static_cast<double>(p->x0 + p->width), static_cast<double>(p->y0 + p->height)};
        *rect = Mapped(box, rs->affine);  // the upstream box as the hosts give it: mapped by the affine
        *has = 1;
        return kOk;
    }
    static int ComputeToTile(toonz_fxnode_handle_t fx, const toonz_rendering_setting_t* rs, double,
                             const toonz_rect_t* rect, toonz_tile_handle_t intile, toonz_tile_handle_t outtile) {
        // A null intile is allowed and is not an error: the element type then falls back to
        // kTile32P.
        if (!fx || !rs || !rect || !outtile) return kErrorNull;
        Host& host = Host::Instance();
        const PixelRect area = Outward(*rect);
        {
            std::lock_guard lock(host.mutex_);
            host.reads_.push_back(area);
            // Compares the context and not the address of the settings, so a plug-in may pass on a
            // copy. The flag is only ever lowered in this function, so one wrong call among many
            // still shows at the end of a test.
            if (!Host::Passed() || rs->context != Host::Passed()->context) host.settingsPassedOn_ = false;
        }
        const auto* p = static_cast<const Picture*>(fx);
        Tile& t = *AsTile(outtile);
        t.element = intile ? AsTile(intile)->element : kTile32P;
        t.area = area;
        // Element and area are set first, as the size is taken from the tile itself. The zero fill
        // is what makes pixels outside the picture transparent, since the loop below skips them.
        t.bytes.assign(static_cast<size_t>(t.Stride() * area.Height()), 0);
        for (int64_t y = area.y0; y < area.y1; ++y)
            for (int64_t x = area.x0; x < area.x1; ++x) {
                // Tile rows run bottom-up and picture rows top-down. With p->y0 = -50 and a height
                // of 100, y = -50 gives py = 99, the bottom row, and y = 49 gives py = 0, the top
                // one.
                const int64_t px = x - p->x0, py = p->height - 1 - (y - p->y0);  // picture rows top first
                if (px < 0 || py < 0 || px >= p->width || py >= p->height) continue;
                const uint16_t* s = &p->rgba[(static_cast<size_t>(py) * p->width + px) * 4];
                // The picture stores R,G,B,M and the tile B,G,R,M; TileRgba undoes this same swap.
                const uint16_t bgrm[4] = {s[2], s[1], s[0], s[3]};
                const size_t at = static_cast<size_t>((y - area.y0) * t.Stride() + (x - area.x0) * t.BytesPerPixel());
                for (int c = 0; c < 4; ++c) {
                    // 16-bit samples are copied as bytes, as the buffer is a byte array. The 8-bit
                    // branch keeps the low byte without scaling, so an 8-bit picture must hold
                    // samples of 0 to 255.
                    if (t.element == kTile64P)
                        std::memcpy(&t.bytes[at + c * 2], &bgrm[c], 2);
                    else
                        t.bytes[at + c] = static_cast<uint8_t>(bgrm[c]);
                }
            }
        return kOk;
    }
    // param
    static int GetValue(toonz_param_handle_t param, double frame, int* counts, void* value) {
        if (!param || !counts || !value) return kErrorNull;
        const Param& p = *static_cast<const Param*>(param);
        if (p.type == kParamDouble) {
            double v = 0;
            // Finds the first key at or after the frame. Outside the keyed range the nearest key's
            // value holds; between keys it is linear: {0: 10, 10: 60} at frame 5 gives 10 + 50 * 5
            // / 10 = 35. There must be at least one key, which SetPagesWithError supplies at frame
            // 0.
            auto after = p.keys.lower_bound(frame);
            if (after == p.keys.end())
                v = std::prev(after)->second;
            else if (after == p.keys.begin() || after->first == frame)
                v = after->second;
            else {
                auto before = std::prev(after);
                v = before->second +
                    (after->second - before->second) * (frame - before->first) / (after->first - before->first);
            }
            std::memcpy(value, &v, sizeof v);
        } else if (p.type == kParamBool || p.type == kParamInt) {
            // The caller's buffer must fit the parameter's type, as nothing here tells its size: a
            // double, Param's integer or a colour, by branch.
            std::memcpy(value, &p.integer, sizeof p.integer);
        } else if (p.type == kParamPixel) {
            std::memcpy(value, &p.color, sizeof p.color);
        } else {
            return kErrorNotImplemented;
        }
        *counts = 1;
        return kOk;
    }
    // setup: the host's checks of the descriptions, then a parameter for each
    static int SetPagesWithError(toonz_node_handle_t node, int num, toonz_param_page_t* pages, int* reason,
                                 void** where) {
        // On a bad description the call returns -1 with *where at the offending page, group or
        // parameter; *reason is written for a parameter alone. Parameters accepted before it stay
        // in the node.
        if (!node || !pages || num < 1 || !reason || !where) return kErrorNull;
        Node& n = *AsNode(node);
        for (int k = 0; k < num; ++k) {
            toonz_param_page_t& page = pages[k];
            if (!Version10(page.base.ver) || page.base.type != kDescPage || !page.base.label) return *where = &page, -1;
            for (int g = 0; g < page.num; ++g) {
                toonz_param_group_t& group = page.array[g];
                if (!Version10(group.base.ver) || group.base.type != kDescGroup || !group.base.label)
                    return *where = &group, -1;
                for (int i = 0; i < group.num; ++i) {
                    toonz_param_desc_t& d = group.array[i];
                    // The order matters: ValidKey rejects a null key before the lookup uses it.
                    // The lookup covers the whole node, so a key repeated in another group or page
                    // is refused too.
                    if (!Version10(d.base.ver) || d.base.type != kDescParam || !d.base.label || !ValidKey(d.key) ||
                        n.params.count(d.key) || d.reserved_[0] || d.reserved_[1])
                        return *where = &d, *reason = 1, -1;
                    Param p;
                    p.type = d.traits_tag;
                    // A slider's default becomes a single key at frame 0, so GetValue returns it
                    // for every frame until a test puts in other keys.
                    if (p.type == kParamDouble) p.keys[0] = d.traits.d.def;
                    if (p.type == kParamBool) p.integer = d.traits.b.def;
                    if (p.type == kParamPixel) p.color = d.traits.c.def;
                    n.params[d.key] = p;
                }
            }
        }
        return kOk;
    }
    static int AddInputPort(toonz_node_handle_t node, const char* name, int type) {
        if (!node || !name || type != kPortTypeRaster) return kErrorNull;
        AsNode(node)->ports.push_back(name);
        return kOk;
    }

    template <class T>
    static void* Fresh(const T& table) {
        // Every query gets its own heap copy, so that each table must be released separately. It
        // has to come from malloc, because Release hands it to free.
        void* p = std::malloc(sizeof(T));
        std::memcpy(p, &table, sizeof(T));
        ++g_interfaces;
        return p;
    }
    // Null entries in these tables are calls this host does not offer; a plug-in must not call
    // them. For an unknown UUID *out is left as it was.
    static int Query(const toonz_UUID* uuid, void** out) {
        if (!uuid || !out) return kErrorNull;
        if (SameUuid(*uuid, kNodeUuid))
            *out =
                Fresh(toonz_node_interface_t{kVersion10, GetInputPort, nullptr, nullptr, GetParam, nullptr, nullptr});
        else if (SameUuid(*uuid, kPortUuid))
            *out = Fresh(toonz_port_interface_t{kVersion10, IsConnected, GetFx});
        else if (SameUuid(*uuid, kTileUuid))
            *out = Fresh(toonz_tile_interface_t{kVersion10, RawAddress, RawStride, ElementType, nullptr, nullptr,
                                                Create, Destroy, Rectangle, Safen});
        else if (SameUuid(*uuid, kFxNodeUuid))
            *out = Fresh(toonz_fxnode_interface_t{kVersion10, GetBBox, nullptr, nullptr, nullptr, ComputeToTile});
        else if (SameUuid(*uuid, kParamUuid))
            *out = Fresh(toonz_param_interface_t{kVersion10, nullptr, GetValue, nullptr, nullptr, nullptr});
        else if (SameUuid(*uuid, kSetupUuid))
            *out = Fresh(toonz_setup_interface_t{kVersion10, nullptr, SetPagesWithError, AddInputPort});
        else
            return kErrorNotImplemented;
        return kOk;
    }
    static void Release(void* p) {
        if (p) --g_interfaces;
        std::free(p);
    }
};

Host& Host::Instance() {
    static Host host;
    return host;
}

toonz_host_interface_t* Host::Interface() {
    static toonz_host_interface_t host{kVersion10, Callbacks::Query, Callbacks::Release};
    return &host;
}

int Host::OpenTiles() const {
    std::lock_guard lock(mutex_);
    return openTiles_;
}

int Host::OpenLocks() const { return g_locks.load(); }

std::vector<PixelRect> Host::TakeReads() {
    std::lock_guard lock(mutex_);
    std::vector<PixelRect> r;
    // Swapping under the lock takes the list and empties it in one step, so each call returns the
    // reads since the previous one and none is lost or given twice.
    r.swap(reads_);
    return r;
}

Tile Host::Render(const Plugin& plugin, Node& node, const toonz_rendering_setting_t& rs, double frame, int element,
                  const PixelRect& area) {
    Tile tile;
    tile.element = element;
    tile.area = area;
    // The fill makes pixels the plug-in skips show up as wrong: left at zero they would pass for
    // transparent. An untouched 16-bit sample reads 0xA5A5, or 42405.
    tile.bytes.assign(static_cast<size_t>(tile.Stride() * area.Height()), 0xA5);  // not yet written
    // The host hands the plug-in a copy of its settings for each call.
    const toonz_rendering_setting_t copy = rs;
    // Set just around the call, so ComputeToTile can tell which settings belong to it; it must be
    // cleared before the local copy goes out of scope.
    passed_ = &copy;
    plugin.Handler().do_compute(&node, &copy, frame, &tile);
    passed_ = nullptr;
    return tile;
}

// Failures are kept in error_ and not thrown, so a caller must find Error() empty before using the
// probe or handler. On an early return the library stays open for the destructor to close.
Plugin::Plugin(const char* path) {
    library_ = OpenLibrary(path);
    if (!library_) {
        error_ = LibraryError();
        return;
    }
    const toonz_plugin_probe_list_t* list =
        static_cast<const toonz_plugin_probe_list_t*>(Symbol(library_, "toonz_plugin_info_list"));
    // The list may be exported as data or through a function that returns it; the function is
    // asked only when the data symbol is absent.
    if (!list) {
        using ProbeFunction = const toonz_plugin_probe_list_t* (*)();
        if (auto probe = reinterpret_cast<ProbeFunction>(Symbol(library_, "toonz_plugin_probe"))) list = probe();
    }
    // begin < end demands at least one record, which makes reading the first one below valid.
    if (!list || !Version10(list->ver) || !list->begin || !(list->begin < list->end)) {
        error_ = "no usable probe list";
        return;
    }
    static const toonz_plugin_probe_t kZero{};
    // Here end must point at a real, readable record of zero bytes, not merely past the last one.
    if (std::memcmp(list->end, &kZero, sizeof kZero) != 0) {
        error_ = "the probe list does not end in a zero record";
        return;
    }
    // Only the first record is checked and used. The checks below all run, so with several
    // failures error_ holds the last.
    probe_ = list->begin;
    const toonz_plugin_probe_t& p = *probe_;
    for (const void* r : p.reserved_ptr_)
        if (r) error_ = "a reserved pointer is set";
    for (uint32_t r : p.reserved_int_)
        if (r) error_ = "a reserved integer is set";
    for (const void* r : p.reserved_ptr_trail_)
        if (r) error_ = "a reserved pointer is set";
    if (!Version10(p.ver) || p.clss != kClassPostprocessSlab || !p.handler || !Version10(p.handler->ver))
        error_ = "the probe is not a raster effect of version 1.0";
    // toonz_plugin_init must not run for a probe that failed a check; it is where the plug-in
    // receives the host interface.
    if (!error_.empty()) return;
    using Init = int (*)(toonz_host_interface_t*);
    auto init = reinterpret_cast<Init>(Symbol(library_, "toonz_plugin_init"));
    if (!init || init(Host::Interface()) != kOk) error_ = "toonz_plugin_init failed";
}

Plugin::~Plugin() {
    if (!library_) return;
    // The plug-in's exit has to run before the library is closed, as its code is unmapped after
    // that.
    if (auto exit = reinterpret_cast<void (*)()>(Symbol(library_, "toonz_plugin_exit"))) exit();
    CloseLibrary(library_);
}

// setup is required and create optional. setup runs first and calls back into SetPagesWithError
// and AddInputPort to fill the node. Pass a fresh node: keys it already has would be refused as
// duplicates.
bool Plugin::MakeNode(Node& node) const {
    const toonz_nodal_rasterfx_handler_t& h = Handler();
    return h.setup && h.setup(&node) == kOk && (!h.create || h.create(&node) == kOk);
}

toonz_rendering_setting_t RenderSettings(const toonz_affine_t& affine, const toonz_rect_t& camera, int bpp) {
    // Static, so its address stays valid for every render and is the same in each settings value;
    // ComputeToTile compares that address, and the number itself is not read here.
    static const int kHostsOwnSettings = 0;  // what `context` points at
    toonz_rendering_setting_t rs{};
    rs.ver = kVersion10;
    rs.context = &kHostsOwnSettings;
    rs.affine = affine;
    rs.gamma = 1.0;
    rs.time_stretch_from = rs.time_stretch_to = 25.0;
    rs.bpp = bpp;
    rs.quality = 1;
    rs.camera_box = camera;
    return rs;
}

std::vector<uint16_t> TileRgba(const Tile& tile) {
    const auto w = static_cast<size_t>(tile.area.Width()), h = static_cast<size_t>(tile.area.Height());
    // 8-bit samples are widened by value, 255 staying 255, to match what ReadPng returns for an
    // 8-bit file.
    std::vector<uint16_t> rgba(w * h * 4);
    for (size_t row = 0; row < h; ++row)
        for (size_t x = 0; x < w; ++x) {
            // Flips the rows: in a tile 3 rows high, output row 0 is read from tile row 2, the
            // last in memory and the top of the image.
            const size_t at = (h - 1 - row) * static_cast<size_t>(tile.Stride()) + x * tile.BytesPerPixel();
            uint16_t bgrm[4];
            for (int c = 0; c < 4; ++c) {
                if (tile.element == kTile64P)
                    std::memcpy(&bgrm[c], &tile.bytes[at + c * 2], 2);
                else
                    bgrm[c] = tile.bytes[at + c];
            }
            uint16_t* to = &rgba[(row * w + x) * 4];
            to[0] = bgrm[2], to[1] = bgrm[1], to[2] = bgrm[0], to[3] = bgrm[3];
        }
    return rgba;
}

}  // namespace lunsen::adapters::toonz::testing
