// The simulated host: a small, complete stand-in for an effect host, used by
// the tests and by the command-line renderer. It owns the in/out records, the
// parameter array, the worlds and the handles, counts every suite acquire and
// release and every handle and world, and can be told to fail any of them.
//
// One Host drives one effect instance, behaving as the host of its profile
// (hostsim/host_profile.h): After Effects by default, or Premiere Pro. Its
// callbacks find their Host through a thread-local "current host" set for the
// duration of each call(), so several Hosts may run on different threads at
// once (each thread its own Host); a Host's own bookkeeping is also guarded by
// a mutex. render(), smartRender(), smartRenderArea() and smartPreRender()
// work on per-call copies of the records, so one Host may be asked for frames
// on several threads at once; it lets them into the effect together only
// where its host would (After Effects' Multi-Frame Rendering, for an effect
// that declared threaded rendering), one at a time otherwise. The other
// commands and setters are for one thread at a time. Outside any call (a test
// handing inData() straight to a handler or a kernel) the callbacks serve the
// newest live Host created on the calling thread.
//
// Memory the host hands out starts as 0xCD bytes (new handles, uncleared new
// worlds), and its new worlds have padded rows, so code that reads memory it
// never wrote, or assumes rowbytes == width * pixel size, shows up in tests.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/host_profile.h"
#include "sdk/pf_entry.h"

namespace hostsim {

enum class Depth { k8 = 8, k16 = 16, k32 = 32 };

// A world of any depth and any rowbytes (at least a row), owning its pixels.
// The pixel format the host reports for it follows its depth.
class World {
public:
    World(Depth depth, int width, int height, int rowbytes = 0);  // 0: tight rows
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Depth depth() const { return depth_; }
    int width() const { return def_.width; }
    int height() const { return def_.height; }
    int rowbytes() const { return def_.rowbytes; }
    int bytesPerPixel() const { return static_cast<int>(depth_) / 2; }  // 4, 8, 16
    // Where the world's top-left pixel lies in its layer (smart checkouts).
    void setOrigin(int x, int y) {
        def_.origin_x = x;
        def_.origin_y = y;
    }
    PF_EffectWorld* def() { return &def_; }
    const PF_EffectWorld* def() const { return &def_; }
    uint8_t* row(int y) { return bytes_.data() + static_cast<size_t>(y) * def_.rowbytes; }
    const uint8_t* row(int y) const { return bytes_.data() + static_cast<size_t>(y) * def_.rowbytes; }
    template <class Pixel> Pixel& at(int x, int y) { return reinterpret_cast<Pixel*>(row(y))[x]; }
    template <class Pixel> const Pixel& at(int x, int y) const {
        return reinterpret_cast<const Pixel*>(row(y))[x];
    }
    // All bytes, padding included (for "never written" checks).
    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Pixel bytes only, row by row, without padding.
    std::vector<uint8_t> pixelBytes() const;
    PF_PixelFormat pixelFormat() const;

private:
    Depth depth_;
    std::vector<uint8_t> bytes_;
    PF_EffectWorld def_{};
};

// Callbacks that can be told to fail.
enum class Callback {
    AddParam, CheckoutParam, CheckinParam, GetPlatformData, GetPixelData8, GetPixelData16,
    WorldCopy, UtilCopy, NewWorld, DisposeWorld, GetPixelFormat, UpdateParamUI, IsRenderEngine,
    CheckoutLayer, CheckoutLayerPixels, CheckoutOutput, CheckinLayerPixels, AnsiSprintf,
};

struct SuiteCount {
    int acquired = 0;
    int released = 0;
};

// What AcquireSuite returns for a suite it refuses (unknown, or told to).
inline constexpr A_long kSuiteRefusedError = 0x52465344;  // 'RFSD'

// One pre-render checkout_layer call as the plug-in made it.
struct LayerCheckout {
    A_long index = 0;
    A_long checkoutId = 0;
    PF_RenderRequest request{};
    A_long whatTime = 0;
    A_long timeStep = 0;
    A_u_long timeScale = 0;
};

// One checkout_param call as the plug-in made it.
struct ParamCheckout {
    PF_ParamIndex index = 0;
    A_long whatTime = 0;
    A_long timeStep = 0;
    A_u_long timeScale = 0;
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
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // ---- identity -------------------------------------------------------
    // Becomes the host of `profile`: its appl_id, version and behaviour.
    void setProfile(const HostProfile& profile);
    const HostProfile& profile() const;
    void setApplId(A_long appl_id);                // PF_APPL_ID_AFTER_EFFECTS / PF_APPL_ID_PREMIERE
    void setVersion(int major, int minor);
    void setPluginPath(const std::string& path);   // what get_platform_data(2) answers
    void setMainWindow(void* hwnd);                // what get_platform_data(0) answers
    void setRenderEngine(bool on);                 // "PF AE App Suite" 6 answer
    void setTime(A_long current_time, A_long time_step, A_u_long time_scale);

    // ---- raw commands -----------------------------------------------------
    // Sends one command through the entry point with this host's records;
    // params defaults to the host's own parameter array.
    PF_Err call(PF_Cmd cmd, PF_ParamDef** params = nullptr, PF_LayerDef* output = nullptr,
                void* extra = nullptr);
    PF_InData& inData() { return in_data_; }
    PF_OutData& outData() { return out_data_; }
    // Clears out_data (as a host does before each command) except that the
    // sequence handle it carries back is moved into in_data.sequence_data by
    // the lifecycle helpers below.
    void resetOutData();

    // ---- lifecycle helpers (each sends one command, returns its result) ----
    PF_Err globalSetup();
    PF_Err paramsSetup();        // records the added parameters as this host's array
    PF_Err sequenceSetup();      // keeps out_data.sequence_data as the instance's data
    PF_Err sequenceResetup();
    PF_Err sequenceFlatten();    // the flat handle replaces the instance's data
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
    PF_ParamDef** paramArray();          // pointers into params(), refreshed on each call
    int paramIndexById(A_long id) const; // -1 if absent
    void setSlider(A_long id, A_long value);
    void setCheckbox(A_long id, bool on);
    void setColor(A_long id, uint8_t r, uint8_t g, uint8_t b);
    // Every PF_UpdateParamUI call: (index, ui_flags sent).
    std::vector<std::pair<int, PF_ParamUIFlags>>& uiUpdates() { return ui_updates_; }

    // ---- threads ------------------------------------------------------------
    // Whether After Effects shows its warning beside the effect: Multi-Frame
    // Rendering is on and the effect did not declare threaded rendering at
    // GLOBAL_SETUP, so its render threads enter it one at a time.
    bool threadSafetyWarning() const;
    // The most render commands that were inside the effect at once.
    int maxConcurrentRenders() const;
    // The next render commands wait, before entering the effect, until
    // `threads` of them are inside it at once (or a few seconds pass), so a
    // test sees whether the host lets them in together.
    void gatherRenders(int threads);

    // ---- accounting -------------------------------------------------------
    SuiteCount suiteCount(const std::string& name, A_long version) const;
    int totalAcquires() const;
    bool allSuitesReleased() const;   // every suite acquired as often as released
    std::vector<std::string> acquireLog() const;  // "name/version" in acquire order
    std::vector<std::string> releaseLog() const;  // "name/version" in release order
    int liveHandles() const;          // allocated and not disposed
    int lockedHandles() const;        // lock count not yet matched by unlock
    int liveWorlds() const;           // made by the world suite and not disposed
    int handleAllocations() const;    // successful host_new_handle calls
    int preRenderDeletions() const;   // deletion functions called after smartRender
    int checkedOutLayers() const;     // layer pixels checked out and not checked in
    // Handle contents, for tests of the sequence data.
    std::vector<uint8_t> handleBytes(PF_Handle h) const;
    PF_Handle newHandleWithBytes(const std::vector<uint8_t>& bytes);  // counted as live
    bool isLiveHandle(PF_Handle h) const;
    // Every AcquireSuite call, refused ones included: "name/version".
    std::vector<std::string> requestLog() const;
    // Calls the host could not honour because the plug-in misused them:
    // unknown or disposed handles, unlock without lock, release of a suite
    // never acquired, unknown worlds, a foreign effect_ref, checkin without
    // checkout, add_param outside PARAMS_SETUP. Each is logged in words.
    int badCalls() const;
    std::vector<std::string> misuseLog() const;
    int worldCopies() const;          // world copies done (transform suite or utility callbacks)
    int paramCheckouts() const;       // checkout_param calls that succeeded
    int paramCheckins() const;
    std::vector<ParamCheckout> paramCheckoutLog() const;
    std::vector<LayerCheckout> layerCheckouts() const;  // pre-render checkout_layer calls
    // The pre-render output record of the last smartRender / smartPreRender.
    PF_PreRenderOutput lastPreRenderOutput() const;
    // Serve every suite name and version (with a zero-filled table) instead of
    // refusing the ones this host does not implement; for suite-cache tests.
    void acceptAnySuite(bool on);
    // Hands the plug-in other records in place of this host's in_data and
    // extra record on every call, for tests that lay them out byte by byte.
    using RecordRelay = std::function<void(PF_Cmd cmd, PF_InData*& in_data, void*& extra)>;
    void relayRecords(RecordRelay relay);
    // Off: the call logs (acquire/release/request, parameter and layer
    // checkouts, UI updates) stay empty, so a long run keeps flat memory; the
    // counts and books (live handles, suite balance, misuse) are still kept.
    void keepCallLogs(bool on);

    // ---- fault injection --------------------------------------------------
    void setBasicSuiteNull(bool null);
    // The suite is refused: error code and null pointer.
    void refuseSuite(const std::string& name, A_long version);
    // The suite comes back with a pointer but AcquireSuite still returns an error.
    void errorButPointer(const std::string& name, A_long version);
    // Handle allocation / lock fails from the (n+1)-th call on (n = 0: at once).
    void failHandleNew(int after = 0);
    void failHandleLock(int after = 0);
    // A callback fails with `code` from its (n+1)-th call on.
    void failCallback(Callback which, PF_Err code, int after = 0);
    void clearFaults();
    // How often an injected fault above took effect: a suite refused or
    // handed out with an error, a handle allocation or lock failed, a
    // callback failed. clearFaults() does not reset it.
    int faultsTaken() const;

    // The host that the calling thread is serving (inside call()); outside
    // any call, the most recently created live host of this thread; or null.
    static Host* current();

    // The simulated host's inner state (hostsim/host_impl.h); its C callbacks
    // reach it through the current host.
    struct Impl;

private:
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    PF_EntryPointFunc entry_;
    PF_InData in_data_{};
    PF_OutData out_data_{};
    std::vector<PF_ParamDef> params_;
    std::vector<PF_ParamDef*> param_ptrs_;
    std::vector<std::pair<int, PF_ParamUIFlags>> ui_updates_;
};

}  // namespace hostsim
