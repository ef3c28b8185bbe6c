// A Toonz host of our own for lunsen.plugin, playing what the hosts do as
// measured with tcomposer: it loads the plug-in as the loader does (dlopen,
// the probe list or probe function, toonz_plugin_init with a host interface
// whose query_interface hands out a fresh table each call), runs its setup on
// a node, keeps the parameters it describes (doubles with keyframes, bools,
// colours), and renders tiles: 32P or 64P rasters, B,G,R,M premultiplied,
// rows bottom-up, placed on the render's plane, the upstream a picture placed
// there. It counts what a well-behaved plug-in must balance (locks, tiles it
// creates) and notes every area it is asked for upstream.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "adapters/toonz/toonz_area.h"
#include "adapters/toonz/toonz_interface.h"

namespace lunsen::adapters::toonz::testing {

// A host tile: element type, area of the plane, samples (rows bottom-up).
struct Tile {
    int element = kTileNone;
    PixelRect area{0, 0, 0, 0};
    std::vector<uint8_t> bytes;
    int locks = 0;

    int BytesPerPixel() const { return element == kTile64P ? 8 : 4; }
    ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(area.Width()) * BytesPerPixel(); }
};

// The upstream: premultiplied RGBA samples (8 or 16 bits, top row first) of
// a picture whose bottom-left pixel lies at (x0, y0) of the plane.
struct Picture {
    int element = kTile32P;
    int64_t x0 = 0, y0 = 0;
    int32_t width = 0, height = 0;
    std::vector<uint16_t> rgba;  // 8-bit pictures hold 0..255
};

// A parameter as the host keeps it: a double with keyframes (linear between
// them, held before the first and after the last), an int (bool) or a colour.
struct Param {
    int type = kParamDouble;
    std::map<double, double> keys;
    int integer = 0;
    toonz_param_color_t color{};
};

struct Node {
    std::map<std::string, Param> params;
    std::vector<std::string> ports;
    const Picture* upstream = nullptr;  // null: the port is not connected
};

class Plugin;

class Host {
public:
    // Tiles of the plug-in's own (create) and locks not given back (safen).
    int OpenTiles() const;
    int OpenLocks() const;
    // The areas read upstream since the last call, and whether every read
    // came with the render settings the plug-in was given.
    std::vector<PixelRect> TakeReads();
    bool SettingsPassedOn() const { return settingsPassedOn_; }

    // Renders `area` of the plane at `element` depth: a tile the host makes,
    // as do_compute receives it.
    Tile Render(const Plugin& plugin, Node& node, const toonz_rendering_setting_t& rs, double frame, int element,
                const PixelRect& area);

    static Host& Instance();
    static toonz_host_interface_t* Interface();
    static const toonz_rendering_setting_t* Passed() { return passed_; }

private:
    friend struct Callbacks;
    mutable std::mutex mutex_;
    std::vector<PixelRect> reads_;
    int openTiles_ = 0;
    bool settingsPassedOn_ = true;
    static thread_local const toonz_rendering_setting_t* passed_;
};

// The plug-in loaded as the hosts load it.
class Plugin {
public:
    explicit Plugin(const char* path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Empty when it loaded and initialised; otherwise what went wrong.
    const std::string& Error() const { return error_; }
    const toonz_plugin_probe_t& Probe() const { return *probe_; }
    const toonz_nodal_rasterfx_handler_t& Handler() const { return *probe_->handler; }

    // The node the host makes for a new effect instance: setup, then create.
    bool MakeNode(Node& node) const;

private:
    void* library_ = nullptr;
    const toonz_plugin_probe_t* probe_ = nullptr;
    std::string error_;
};

// The host's settings for a render through `affine` (the identity: none),
// with the camera's box (empty: unknown).
toonz_rendering_setting_t RenderSettings(const toonz_affine_t& affine, const toonz_rect_t& camera, int bpp);

// The tile's samples as premultiplied RGBA, top row first (its B,G,R,M
// reordered, nothing else).
std::vector<uint16_t> TileRgba(const Tile& tile);

}  // namespace lunsen::adapters::toonz::testing
