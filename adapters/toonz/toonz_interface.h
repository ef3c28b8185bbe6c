// The C plug-in interface of the Toonz hosts (Tahoma2D, OpenToonz), as far as
// lunsen.plugin and its test host use it: the probe list the loader reads,
// the host interface handed to toonz_plugin_init, the interfaces it hands
// out by UUID (node, port, tile, fxnode, param, setup), the render callbacks
// and the parameter descriptions. Declared here from the hosts' public
// headers' layouts and values; the hosts' own names are kept.
//
// Every record is packed (no padding): the hosts build with packing on every
// platform they ship for, so a mingw build, whose compiler would pad, must
// force it too. The static_asserts pin the sizes the hosts read.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

#pragma pack(push, 1)

struct toonz_UUID {
    uint32_t uid0;
    uint16_t uid1, uid2, uid3;
    uint64_t uid4;
};

struct toonz_if_version_t {
    int32_t major;
    int32_t minor;
};

struct toonz_rect_t {
    double x0, y0, x1, y1;
};

// x' = a11 x + a12 y + a13, y' = a21 x + a22 y + a23
struct toonz_affine_t {
    double a11, a12, a13, a21, a22, a23;
};

using toonz_node_handle_t = void*;
using toonz_port_handle_t = void*;
using toonz_tile_handle_t = void*;
using toonz_fxnode_handle_t = void*;
using toonz_param_handle_t = void*;

struct toonz_rendering_setting_t {
    toonz_if_version_t ver;
    const void* context;  // the host's own settings, the only field it reads back
    toonz_affine_t affine;
    double gamma;
    double time_stretch_from, time_stretch_to;
    double stereo_scopic_shift;
    int bpp;
    int max_tile_size;
    int quality;
    int field_prevalence;
    int stereoscopic;
    int is_swatch;
    int user_cachable;
    int apply_shrink_to_viewer;
    toonz_rect_t camera_box;
    volatile int* is_canceled;
};

struct toonz_nodal_rasterfx_handler_t {
    toonz_if_version_t ver;
    void (*do_compute)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame, toonz_tile_handle_t);
    // 0: `rect` holds the box; anything else: the effect has none.
    int (*do_get_bbox)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame, toonz_rect_t* rect);
    int (*can_handle)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame);
    size_t (*get_memory_requirement)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame,
                                     const toonz_rect_t*);
    void (*on_new_frame)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame);
    void (*on_end_frame)(toonz_node_handle_t, const toonz_rendering_setting_t*, double frame);
    int (*create)(toonz_node_handle_t);
    int (*destroy)(toonz_node_handle_t);
    int (*setup)(toonz_node_handle_t);
    int (*start_render)(toonz_node_handle_t);
    int (*end_render)(toonz_node_handle_t);
    void* reserved_ptr_[5];
};

struct toonz_plugin_probe_t {
    toonz_if_version_t ver;
    toonz_if_version_t plugin_ver;
    const char* name;
    const char* vendor;
    const char* id;  // the effect's tag in scene files
    const char* note;
    const char* helpurl;
    void* reserved_ptr_[3];
    uint32_t clss;
    uint32_t reserved_int_[7];
    toonz_nodal_rasterfx_handler_t* handler;
    void* reserved_ptr_trail_[3];
};

// begin..end: the probes; *end is an all-zero record.
struct toonz_plugin_probe_list_t {
    toonz_if_version_t ver;
    toonz_plugin_probe_t* begin;
    toonz_plugin_probe_t* end;
};

struct toonz_host_interface_t {
    toonz_if_version_t ver;
    int (*query_interface)(const toonz_UUID*, void**);
    void (*release_interface)(void*);
};

struct toonz_node_interface_t {
    toonz_if_version_t ver;
    int (*get_input_port)(toonz_node_handle_t, const char* name, toonz_port_handle_t*);
    int (*get_rect)(toonz_rect_t*, double*, double*, double*, double*);
    int (*set_rect)(toonz_rect_t*, double, double, double, double);
    int (*get_param)(toonz_node_handle_t, const char* name, toonz_param_handle_t*);
    int (*set_user_data)(toonz_node_handle_t, void*);
    int (*get_user_data)(toonz_node_handle_t, void**);
};

struct toonz_port_interface_t {
    toonz_if_version_t ver;
    int (*is_connected)(toonz_port_handle_t, int*);
    int (*get_fx)(toonz_port_handle_t, toonz_fxnode_handle_t*);
};

// A tile: a raster (rows bottom-up, `stride` bytes apart) placed at a
// position of the render's plane; get_rectangle gives its area there.
struct toonz_tile_interface_t {
    toonz_if_version_t ver;
    int (*get_raw_address_unsafe)(toonz_tile_handle_t, void**);  // locks until safen
    int (*get_raw_stride)(toonz_tile_handle_t, int* stride);
    int (*get_element_type)(toonz_tile_handle_t, int* element);
    int (*copy_rect)(toonz_tile_handle_t, int left, int top, int width, int height, void* dst, int dststride);
    int (*create_from)(toonz_tile_handle_t, toonz_tile_handle_t*);
    int (*create)(toonz_tile_handle_t*);
    int (*destroy)(toonz_tile_handle_t);
    int (*get_rectangle)(toonz_tile_handle_t, toonz_rect_t*);
    int (*safen)(toonz_tile_handle_t);
};

struct toonz_fxnode_interface_t {
    toonz_if_version_t ver;
    // *get_bbox: nonzero when the box is not empty.
    int (*get_bbox)(toonz_fxnode_handle_t, const toonz_rendering_setting_t*, double frame, toonz_rect_t*,
                    int* get_bbox);
    int (*can_handle)(toonz_fxnode_handle_t, const toonz_rendering_setting_t*, double frame, int*);
    int (*get_input_port_count)(toonz_fxnode_handle_t, int*);
    int (*get_input_port)(toonz_fxnode_handle_t, int index, toonz_port_handle_t*);
    // Renders the node's area `rect` into `outtile`, a raster of the kind of
    // `intile`'s.
    int (*compute_to_tile)(toonz_fxnode_handle_t, const toonz_rendering_setting_t*, double frame,
                           const toonz_rect_t* rect, toonz_tile_handle_t intile, toonz_tile_handle_t outtile);
};

struct toonz_param_spectrum_t {
    double w, c0, c1, c2, m;
};

struct toonz_param_interface_t {
    toonz_if_version_t ver;
    int (*get_type)(toonz_param_handle_t, double frame, int* type, int* counts);
    int (*get_value)(toonz_param_handle_t, double frame, int* counts, void* value);
    int (*set_value)(toonz_param_handle_t, double frame, int counts, const void* value);
    int (*get_string_value)(toonz_param_handle_t, int* wholesize, int rcvbufsize, char* value);
    int (*get_spectrum_value)(toonz_param_handle_t, double frame, double x, toonz_param_spectrum_t* value);
};

// Parameter descriptions, one union member a type.
struct toonz_param_traits_double_t {
    double def, min, max, reserved_;
};
struct toonz_param_traits_int_t {
    int def, min, max, reserved_;
};
struct toonz_param_traits_bool_t {
    int def, reserved_;
};
// Colour channels 0..255: c0 red, c1 green, c2 blue, m alpha.
struct toonz_param_color_t {
    int c0, c1, c2, m;
};
struct toonz_param_traits_color_t {
    toonz_param_color_t def;
    double reserved_;
};
struct toonz_param_traits_enum_t {
    int def;
    int enums;
    const char** array;
    double reserved_;
};
struct toonz_param_traits_point_t {
    double def[2], min[2], max[2];
    double reserved_;
};

struct toonz_param_base_t {
    toonz_if_version_t ver;
    int type;  // TOONZ_PARAM_DESC_TYPE_*
    const char* label;
};

struct toonz_param_desc_t {
    toonz_param_base_t base;
    const char* key;  // the name scene files store the value by
    const char* note;
    void* reserved_[2];
    int traits_tag;  // TOONZ_PARAM_TYPE_*
    union {
        toonz_param_traits_double_t d;
        toonz_param_traits_int_t i;
        toonz_param_traits_enum_t e;
        toonz_param_traits_bool_t b;
        toonz_param_traits_color_t c;
        toonz_param_traits_point_t p;  // the largest member
    } traits;
};

struct toonz_param_group_t {
    toonz_param_base_t base;
    int num;
    toonz_param_desc_t* array;
};

struct toonz_param_page_t {
    toonz_param_base_t base;
    int num;
    toonz_param_group_t* array;
};

struct toonz_setup_interface_t {
    toonz_if_version_t ver;
    int (*set_parameter_pages)(toonz_node_handle_t, int num, toonz_param_page_t*);
    int (*set_parameter_pages_with_error)(toonz_node_handle_t, int num, toonz_param_page_t*, int* reason,
                                          void** position);
    int (*add_input_port)(toonz_node_handle_t, const char* name, int type);
};

#pragma pack(pop)

}  // extern "C"

namespace lunsen::adapters::toonz {

inline constexpr toonz_if_version_t kVersion10{1, 0};

// The interfaces' UUIDs, as query_interface takes them.
inline constexpr toonz_UUID kNodeUuid{0xCC14EA21, 0x13D8, 0x4A3B, 0x9375, 0xAA4F68C9DDDD};
inline constexpr toonz_UUID kPortUuid{0x2F89A423, 0x1D2D, 0x433F, 0xB93E, 0xCFFD83745F6F};
inline constexpr toonz_UUID kTileUuid{0x882BD525, 0x937E, 0x427C, 0x9D68, 0x4ECA651F6562};
inline constexpr toonz_UUID kFxNodeUuid{0x26F9FC53, 0x632B, 0x422F, 0x87A0, 0x8A4547F55474};
inline constexpr toonz_UUID kParamUuid{0x2E3E4A55, 0x8539, 0x4520, 0xA266, 0x15D32189EC4D};
inline constexpr toonz_UUID kSetupUuid{0xCFDE9107, 0xC59D, 0x414C, 0xAE4A, 0x3D115BA97933};

constexpr bool SameUuid(const toonz_UUID& a, const toonz_UUID& b) {
    return a.uid0 == b.uid0 && a.uid1 == b.uid1 && a.uid2 == b.uid2 && a.uid3 == b.uid3 && a.uid4 == b.uid4;
}

inline constexpr int kOk = 0;
inline constexpr int kErrorUnknown = -1;
inline constexpr int kErrorNotImplemented = -2;
inline constexpr int kErrorInvalidHandle = -4;
inline constexpr int kErrorNull = -5;
inline constexpr int kErrorNotFound = -11;

// The one plug-in class the hosts know: a raster effect.
inline constexpr uint32_t kClassPostprocessSlab = 0x10;

inline constexpr int kPortTypeRaster = 0;

// Tile element types.
inline constexpr int kTileNone = 0, kTile32P = 1, kTile64P = 2;

// Parameter types (traits_tag) and description kinds (base.type).
inline constexpr int kParamDouble = 0, kParamPixel = 2, kParamEnum = 4, kParamInt = 5, kParamBool = 6;
inline constexpr int kDescParam = 0, kDescPage = 1, kDescGroup = 2;

static_assert(sizeof(toonz_UUID) == 18);
static_assert(sizeof(toonz_rect_t) == 32 && sizeof(toonz_affine_t) == 48);
static_assert(sizeof(toonz_rendering_setting_t) == 8 + 8 + 48 + 32 + 32 + 32 + 8);
static_assert(offsetof(toonz_rendering_setting_t, camera_box) == 128);
static_assert(sizeof(toonz_nodal_rasterfx_handler_t) == 8 + 16 * 8);
static_assert(sizeof(toonz_plugin_probe_t) == 16 + 5 * 8 + 24 + 4 + 28 + 8 + 24);
static_assert(offsetof(toonz_plugin_probe_t, clss) == 80 && offsetof(toonz_plugin_probe_t, handler) == 112);
static_assert(sizeof(toonz_plugin_probe_list_t) == 24);
static_assert(sizeof(toonz_host_interface_t) == 24);
static_assert(sizeof(toonz_tile_interface_t) == 8 + 9 * 8);
static_assert(sizeof(toonz_fxnode_interface_t) == 8 + 5 * 8);
static_assert(sizeof(toonz_param_interface_t) == 8 + 5 * 8);
static_assert(sizeof(toonz_node_interface_t) == 8 + 6 * 8);
static_assert(sizeof(toonz_setup_interface_t) == 8 + 3 * 8);
static_assert(sizeof(toonz_param_base_t) == 20);
static_assert(offsetof(toonz_param_desc_t, traits_tag) == 52 && offsetof(toonz_param_desc_t, traits) == 56);
static_assert(sizeof(toonz_param_desc_t) == 112);
static_assert(sizeof(toonz_param_group_t) == 32 && sizeof(toonz_param_page_t) == 32);

}  // namespace lunsen::adapters::toonz
