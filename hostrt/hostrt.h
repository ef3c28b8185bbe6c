// The host runtime: a small, complete effect host for one effect instance.
// It owns the in/out records, the parameter array, the worlds and the
// handles, and serves the callbacks and suites of its profile
// (hostrt/host_profile.h): After Effects by default, or Premiere Pro. It
// keeps no call logs or books and injects no faults; the tests' simulated
// host (hostsim/) adds those through a HostObserver (hostrt/host_observer.h).
//
// Its callbacks find their Host through a thread-local "current host" set for
// the duration of each call(), so several Hosts may run on different threads
// at once (each thread its own Host); a Host's own state is also guarded by a
// mutex. render(), smartRender(), smartRenderArea() and smartPreRender() work
// on per-call copies of the records, so one Host may be asked for frames on
// several threads at once; it lets them into the effect together only where
// its host would (After Effects' Multi-Frame Rendering, for an effect that
// declared threaded rendering), one at a time otherwise. The other commands
// and setters are for one thread at a time. Outside any call (a test handing
// inData() straight to a handler or a kernel) the callbacks serve the newest
// live Host created on the calling thread.
//
// Memory the host hands out starts as 0xCD bytes (new handles, uncleared new
// worlds), and its new worlds have padded rows, so code that reads memory it
// never wrote, or assumes rowbytes == width * pixel size, shows up in tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/pixels.h"
#include "hostrt/host_observer.h"
#include "hostrt/host_profile.h"
#include "sdk/pf_entry.h"

namespace hostrt {

// A world of any depth and any rowbytes (at least a row), owning its pixels.
// The pixel format the host reports for it follows its depth.
class World {
public:
    World(lunsen::effect::PixelDepth depth, int width, int height, int rowbytes = 0);  // 0: tight rows
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    lunsen::effect::PixelDepth depth() const { return depth_; }
    int width() const { return def_.width; }
    int height() const { return def_.height; }
    int rowbytes() const { return def_.rowbytes; }
    int bytesPerPixel() const { return lunsen::effect::BytesPerPixel(depth_); }  // 4, 8, 16
    // Where the world's top-left pixel lies in its layer (smart checkouts).
    void setOrigin(int x, int y) {
        def_.origin_x = x;
        def_.origin_y = y;
    }
    PF_EffectWorld* def() { return &def_; }
    const PF_EffectWorld* def() const { return &def_; }
    uint8_t* row(int y) { return bytes_.data() + static_cast<size_t>(y) * def_.rowbytes; }
    const uint8_t* row(int y) const { return bytes_.data() + static_cast<size_t>(y) * def_.rowbytes; }
    template <class Pixel>
    Pixel& at(int x, int y) {
        return reinterpret_cast<Pixel*>(row(y))[x];
    }
    template <class Pixel>
    const Pixel& at(int x, int y) const {
        return reinterpret_cast<const Pixel*>(row(y))[x];
    }
    // All bytes, padding included (for "never written" checks).
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Pixel bytes only, row by row, without padding.
    std::vector<uint8_t> pixelBytes() const;
    PF_PixelFormat pixelFormat() const;

private:
    lunsen::effect::PixelDepth depth_;
    std::vector<uint8_t> bytes_;
    PF_EffectWorld def_{};
};

// True while the calling thread is inside one of the host's callbacks. A
// test that makes the plug-in's own allocations fail (a replaced operator
// new) asks this to spare the host's bookkeeping.
bool InHostCallback();

// A plug-in library loaded at run time (dlopen / LoadLibrary).
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);  // throws std::runtime_error
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    PF_EntryPointFunc entry() const { return entry_; }
    const std::string& path() const { return path_; }

private:
    void* handle_ = nullptr;
    PF_EntryPointFunc entry_ = nullptr;
    std::string path_;
};

// One smart render of an area of a layer, as After Effects runs it.
struct AreaRender {
    PF_Err err = PF_Err_NONE;
    // The output world the host handed to PF_Cmd_SMART_RENDER, placed in the
    // layer by its origin; null when the host rendered nothing (an empty
    // result, or a failed pre-render).
    std::unique_ptr<World> output;
};

class Host {
public:
    explicit Host(PF_EntryPointFunc entry, HostProfile profile = AfterEffects());
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // ---- identity -------------------------------------------------------
    // Becomes the host of `profile`: its appl_id, version and behaviour.
    void setProfile(const HostProfile& profile);
    const HostProfile& profile() const;
    void setApplId(A_long appl_id);  // PF_APPL_ID_AFTER_EFFECTS / PF_APPL_ID_PREMIERE
    void setVersion(int major, int minor);
    void setPluginPath(const std::string& path);  // what get_platform_data(2) answers
    void setMainWindow(void* hwnd);               // what get_platform_data(0) answers
    void setRenderEngine(bool on);                // "PF AE App Suite" 6 answer
    void setTime(A_long current_time, A_long time_step, A_u_long time_scale);

    // ---- raw commands -----------------------------------------------------
    // Sends one command through the entry point with this host's records;
    // params defaults to the host's own parameter array.
    PF_Err call(PF_Cmd cmd, PF_ParamDef** params = nullptr, PF_LayerDef* output = nullptr, void* extra = nullptr);
    PF_InData& inData() { return in_data_; }
    PF_OutData& outData() { return out_data_; }
    // Clears out_data (as a host does before each command) except that the
    // sequence handle it carries back is moved into in_data.sequence_data by
    // the lifecycle helpers below.
    void resetOutData();

    // ---- lifecycle helpers (each sends one command, returns its result) ----
    PF_Err globalSetup();
    PF_Err paramsSetup();    // records the added parameters as this host's array
    PF_Err sequenceSetup();  // keeps out_data.sequence_data as the instance's data
    PF_Err sequenceResetup();
    PF_Err sequenceFlatten();  // the flat handle replaces the instance's data
    PF_Err sequenceSetdown();
    PF_Err about();
    // PF_Cmd_GET_FLATTENED_SEQUENCE_DATA; the copy the plug-in returns is the
    // host's, in `flat` (null when none came back).
    PF_Err getFlattenedSequenceData(PF_Handle& flat);
    PF_Err doDialog();
    PF_Err userChangedParam(int index);
    PF_Err updateParamsUI();
    // Classic PF_Cmd_RENDER with the input as params[0] and the given output.
    PF_Err render(World& input, World& output);
    // PF_Cmd_SMART_PRE_RENDER for the whole frame, then PF_Cmd_SMART_RENDER,
    // then the pre-render data deletion the plug-in registered (if any).
    PF_Err smartRender(World& input, World& output);
    // One frame as the profile's host renders it: the smart pair in After
    // Effects, PF_Cmd_RENDER in Premiere Pro.
    PF_Err renderFrame(World& input, World& output);
    // The smart pair for `request` (layer coordinates: any rectangle, empty,
    // or reaching outside) of the layer `layer`, with checkouts sized and
    // placed as After Effects sizes them, and an output world of the host's
    // own making.
    AreaRender smartRenderArea(World& layer, const PF_LRect& request);
    // Pre-render alone, with a request and a checkout result the test chooses.
    PF_Err smartPreRender(const PF_RenderRequest& request, const PF_CheckoutResult& layer_result,
                          PF_PreRenderOutput& output);

    // ---- parameters ---------------------------------------------------------
    // The array after paramsSetup: index 0 is the input layer.
    std::vector<PF_ParamDef>& params() { return params_; }
    PF_ParamDef** paramArray();           // pointers into params(), refreshed on each call
    int paramIndexById(A_long id) const;  // -1 if absent
    void setSlider(A_long id, A_long value);
    void setCheckbox(A_long id, bool on);
    void setColor(A_long id, uint8_t r, uint8_t g, uint8_t b);

    // ---- threads ------------------------------------------------------------
    // Whether After Effects shows its warning beside the effect: Multi-Frame
    // Rendering is on and the effect did not declare threaded rendering at
    // GLOBAL_SETUP, so its render threads enter it one at a time.
    bool threadSafetyWarning() const;

    // The host that the calling thread is serving (inside call()); outside
    // any call, the most recently created live host of this thread; or null.
    static Host* current();

    // The host's inner state (hostrt/host_impl.h); its C callbacks reach it
    // through the current host.
    struct Impl;

protected:
    // From now on the host reports to `observer` (null: to none). Set it
    // before the first command; the observer must outlive the host's calls.
    void setObserver(HostObserver* observer);
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    PF_EntryPointFunc entry_;
    PF_InData in_data_{};
    PF_OutData out_data_{};
    std::vector<PF_ParamDef> params_;
    std::vector<PF_ParamDef*> param_ptrs_;
};

}  // namespace hostrt
