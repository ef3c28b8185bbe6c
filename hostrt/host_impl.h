// The host's inner state and the plumbing its C callbacks share.
// Callbacks find their host through CurrentImpl() and take `mutex` before they
// touch any of its state; no callback lets an exception reach the plug-in.
#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/pixels.h"
#include "hostrt/hostrt.h"
#include "hostrt/trap_slots.h"

namespace hostrt {

using lunsen::effect::BytesPerPixel;
using lunsen::effect::PixelDepth;

// The host's memory limit for one handle or world: larger requests
// fail as out of memory instead of reaching the allocator.
inline constexpr size_t kMaxBlockBytes = size_t{1} << 30;

// New handle blocks and uncleared new worlds start with this byte, so reads
// of memory nobody wrote show up as odd values instead of lucky zeros.
inline constexpr uint8_t kFreshMemoryByte = 0xCD;

// The per-call state of one smart pre-render / render pair (or of one
// smartPreRender alone): which layers were checked out, and the worlds.
struct SmartFrame {
    // With a layer, checkouts follow the request as After Effects answers
    // them; without one, every checkout gets `layerResult`.
    World* layer = nullptr;
    PF_CheckoutResult layerResult{};
    PF_EffectWorld* input = nullptr;
    PF_EffectWorld* output = nullptr;
    std::vector<A_long> checkoutIds;           // from checkout_layer
    std::map<A_long, PF_LRect> checkoutRects;  // checkout id -> its result rectangle
    std::map<A_long, int> pixelsCheckedOut;    // checkout id -> open checkouts
    // The part of the layer each checkout's pixels show, by checkout id.
    std::map<A_long, PF_EffectWorld> views;
};

struct HandleBlock {
    void* block = nullptr;  // PF_Handle points here
    size_t size = 0;
    int locks = 0;
};

struct ScratchWorld {
    PixelDepth depth;
    std::unique_ptr<uint8_t[]> bytes;
};

struct Host::Impl {
    Impl(Host& owner, std::vector<PF_ParamDef>& params);
    ~Impl();

    Host& host;
    HostProfile profile;
    std::vector<PF_ParamDef>& params;
    // Told what the host does, and asked for faults; null in a host that
    // keeps no logs or books (hostrt/host_observer.h).
    HostObserver* observer = nullptr;

    mutable std::mutex mutex;
    PF_UtilCallbacks utils{};
    SPBasicSuite basic{};

    // identity
    std::string pluginPath;
    void* mainWindow = nullptr;
    bool renderEngine = false;

    // handles
    std::map<PF_Handle, std::unique_ptr<HandleBlock>> handles;

    // worlds made through the world suites, by data pointer
    std::map<const void*, ScratchWorld> worlds;

    // parameters checked out and not yet checked in
    int openParamCheckouts = 0;

    // threads: the effect's out_flags2 from GLOBAL_SETUP, and the lock that
    // lets one command (or one render) in at a time where the host does so.
    std::atomic<A_long> effectFlags2{0};
    std::mutex instanceMutex;

    PF_ProgPtr effectRef() const { return reinterpret_cast<PF_ProgPtr>(const_cast<Impl*>(this)); }

    // All of the following expect `mutex` held.
    // True (and the code) when the observer makes this call of `which` fail.
    bool Fails(Callback which, PF_Err* code) { return observer && observer->Fails(which, code); }
    void Count(HostEvent event) {
        if (observer) observer->Happened(event);
    }
    // A misuse, in words, for the observer; nothing is built without one.
    template <class... Parts>
    void Misuse(const Parts&... parts) {
        if (observer) observer->Misused({std::string_view(parts)...});
    }
    // The effect_ref the plug-in passed is this host's; otherwise a misuse.
    bool OwnRef(PF_ProgPtr ref, const char* callback);
    std::optional<PixelDepth> DepthOf(const PF_EffectWorld* world) const;
    // Render threads enter the effect one at a time: every command in
    // Premiere Pro, and render commands in After Effects unless Multi-Frame
    // Rendering is on for an effect that declared it can.
    bool Serialises(PF_Cmd cmd) const;
    HandleBlock* FindHandle(PF_Handle h, const char* callback);
    PF_Handle AllocateHandle(size_t size, bool fill);

    // Sends one command with the given records; `frame` is the smart-render
    // state the callbacks of this call see (null outside the smart pair).
    PF_Err Send(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params, PF_LayerDef* output,
                void* extra, SmartFrame* frame);
};

// The host whose call the calling thread is inside, else the most recent
// live host created on this thread; null when there is none.
Host::Impl* CurrentImpl();
// The smart-render state of the call the calling thread is inside, or null.
SmartFrame* CurrentFrame();
// The command the calling thread is inside, or -1 outside any call.
PF_Cmd CurrentCommand();

// Makes `impl` current on this thread for one scope (restoring the previous).
class CurrentScope {
public:
    CurrentScope(Host::Impl* impl, SmartFrame* frame, PF_Cmd cmd);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Host::Impl* previousImpl_;
    SmartFrame* previousFrame_;
    PF_Cmd previousCmd_;
};

// Marks the calling thread as inside one of the host's callbacks for a scope
// (see InHostCallback).
class CallbackGuard {
public:
    CallbackGuard();
    ~CallbackGuard();
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;
};

// Registration of the live hosts, for the "current host" fallback.
void RegisterLiveHost(Host::Impl* impl);
void UnregisterLiveHost(Host::Impl* impl);

// The worlds that hostrt::World objects own, process-wide.
void RegisterWorld(const World* world);
void UnregisterWorld(const World* world);
std::optional<PixelDepth> RegisteredWorldDepth(const PF_EffectWorld* def);

// Rows of worlds this host makes are padded past the pixels (to 16 bytes,
// plus 16), so code that assumes rowbytes == width * bytes per pixel reads
// wrong rows.
inline int PaddedRowbytes(int width, PixelDepth depth) {
    const long long tight = static_cast<long long>(width) * BytesPerPixel(depth);
    return static_cast<int>((tight + 15) / 16 * 16 + 16);
}

// Whether a host of `profile` serves the suite of that name at all.
bool ProfileServesSuite(const HostProfile& profile, const std::string& name);

// The world copy both the transform suite and the utility callbacks offer.
PF_Err CopyWorld(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r,
                 Callback which);
PF_PixelFormat PixelFormatOf(PixelDepth depth);

// The callback tables, shared by every host.
void FillUtilCallbacks(PF_UtilCallbacks& utils);
void FillInteractCallbacks(PF_InteractCallbacks& inter);
void FillBasicSuite(SPBasicSuite& basic);

// Handle operations (the handle suite and the utility callbacks share them).
PF_Handle HostNewHandle(A_u_longlong size);
void* HostLockHandle(PF_Handle h);
void HostUnlockHandle(PF_Handle h);
void HostDisposeHandle(PF_Handle h);
A_u_longlong HostGetHandleSize(PF_Handle h);
PF_Err HostResizeHandle(A_u_longlong size, PF_Handle* h);

int AnsiSprintf(A_char* buffer, const A_char* format, ...);
A_char* AnsiStrcpy(A_char* dest, const A_char* src);

// Suite tables by name and version; null for suites this host lacks.
const void* FindSuiteTable(const std::string& name, A_long version);

extern const PF_ANSICallbacksSuite1 kAnsiSuite1;
extern const PF_HandleSuite1 kHandleSuite1;
extern const PF_WorldTransformSuite1 kWorldTransformSuite1;
extern const PF_WorldSuite1 kWorldSuite1;
extern const PF_WorldSuite2 kWorldSuite2;
extern const PF_ParamUtilsSuite3 kParamUtilsSuite;
extern const PFAppSuite4 kAppSuite4;

// Smart-render callbacks.
PF_Err CheckoutLayer(PF_ProgPtr effect_ref, A_long index, A_long checkout_id, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* result);
PF_Err GuidMixIn(PF_ProgPtr effect_ref, A_u_long size, const void* buf);
PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id);
PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output);

}  // namespace hostrt
