// Every command of the dispatch table against every way the host can let it
// down, as one table: a suite refused (or handed out with an error), the
// basic suite missing, a handle that cannot be allocated or locked (at the
// first call and at later ones), and each callback failing at its first and
// at its second call. The fault is armed for the one command under test
// only; what comes before it (setup) and after it (the host deleting
// pre-render data) runs on a healthy host.
//
// Each scenario below states results, from the command's definition: what it
// gives on a healthy host, what a refused suite, a failed handle allocation
// or lock gives, and which callback failures it passes on. It does not list
// the suites or calls the command makes: whether the fault took effect is
// read from the host (a command that never asks for the refused suite, or
// makes fewer calls than the fault lets succeed, gives its normal result).
// Only where the order of the host's calls is part of the render (the copy
// before the scratch world) does the result name the suite or call.
//
// From that the table derives, for every fault: the result code, the state
// of the output world (untouched, a plain or keyed copy, or the full render),
// and the host's books afterwards: every suite released exactly once, no
// handle locked, no handle or world leaked, no layer left checked out, no
// misuse of a host call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostbase/plugin_identity.h"
#include "hostsim/hostsim.h"
#include "sdk/pf_suites.h"
#include "tests/seams/dialog_test_seam.h"
#include "version/lunsen_version.h"

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace {

using hostsim::Callback;
using hostsim::Host;
using hostsim::World;
using lunsen::effect::PixelDepth;

// What a failing callback returns; any code but the host's own must come
// back unchanged where the command passes callback errors on.
constexpr PF_Err kCallbackError = 0x0BAD;
// Marks an expectation whose code is the failing callback's own.
constexpr PF_Err kTheCallbacksCode = -1;

// ---- the fault ------------------------------------------------------------

enum class FaultKind { None, NullBasic, Refuse, ErrorButPointer, HandleNew, HandleLock, CallbackFails };

struct Fault {
    std::string name;
    FaultKind kind = FaultKind::None;
    const char* suite = nullptr;
    A_long version = 0;
    int after = 0;  // calls that still succeed before the failing one
    Callback callback = Callback::AddParam;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

struct SuiteName {
    const char* name;
    A_long version;
    const char* label;
};

constexpr SuiteName kSuites[] = {
    {kPFANSISuite, kPFANSISuiteVersion1, "Ansi1"},
    {kPFHandleSuite, kPFHandleSuiteVersion1, "Handle2"},
    {kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1, "Transform1"},
    {kPFWorldSuite, kPFWorldSuiteVersion1, "World1"},
    {kPFWorldSuite, kPFWorldSuiteVersion2, "World2"},
    {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1, "ParamUtils2"},
    {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3, "ParamUtils3"},
    {kPFAppSuite, kPFAppSuiteVersion4, "App6"},
};

struct CallbackName {
    Callback callback;
    const char* label;
};

constexpr CallbackName kCallbacks[] = {
    {Callback::AddParam, "AddParam"},
    {Callback::CheckoutParam, "CheckoutParam"},
    {Callback::CheckinParam, "CheckinParam"},
    {Callback::GetPlatformData, "GetPlatformData"},
    {Callback::GetPixelData8, "GetPixelData8"},
    {Callback::GetPixelData16, "GetPixelData16"},
    {Callback::WorldCopy, "WorldCopy"},
    {Callback::UtilCopy, "UtilCopy"},
    {Callback::NewWorld, "NewWorld"},
    {Callback::DisposeWorld, "DisposeWorld"},
    {Callback::GetPixelFormat, "GetPixelFormat"},
    {Callback::UpdateParamUI, "UpdateParamUI"},
    {Callback::IsRenderEngine, "IsRenderEngine"},
    {Callback::CheckoutLayer, "CheckoutLayer"},
    {Callback::CheckoutLayerPixels, "CheckoutLayerPixels"},
    {Callback::CheckoutOutput, "CheckoutOutput"},
    {Callback::CheckinLayerPixels, "CheckinLayerPixels"},
    {Callback::AnsiSprintf, "AnsiSprintf"},
};

std::vector<Fault> AllFaults() {
    std::vector<Fault> faults{{"None"}, {"NullBasic", FaultKind::NullBasic}};
    for (const SuiteName& s : kSuites) {
        faults.push_back({std::string("Refuse") + s.label, FaultKind::Refuse, s.name, s.version});
        faults.push_back({std::string("ErrorButPointer") + s.label, FaultKind::ErrorButPointer, s.name, s.version});
    }
    for (int k = 0; k < 2; ++k)
        faults.push_back({"HandleNewCall" + std::to_string(k + 1), FaultKind::HandleNew, nullptr, 0, k});
    for (int k = 0; k < 4; ++k)
        faults.push_back({"HandleLockCall" + std::to_string(k + 1), FaultKind::HandleLock, nullptr, 0, k});
    for (const CallbackName& c : kCallbacks)
        for (int k = 0; k < 2; ++k)
            faults.push_back({std::string(c.label) + "FailsCall" + std::to_string(k + 1), FaultKind::CallbackFails,
                              nullptr, 0, k, c.callback});
    return faults;
}

// ---- what a command does with the host ----------------------------------

enum class OutputState { NotChecked, Untouched, Copy, Rendered };

struct Expect {
    PF_Err code = PF_Err_NONE;
    OutputState output = OutputState::NotChecked;
};

// A suite whose refusal gives other than the scenario's rule for refused
// suites: one the render takes after its copy, or one taken with the
// reporting pair, which takes an error that comes with a pointer as success
// and, refused, leaves "Couldn't load suite." for the host.
struct SuiteResult {
    const char* name;
    A_long version;
    Expect refused;
    bool reporting = false;
};

// What a failing callback gives (code kTheCallbacksCode: the callback's own
// code). A callback the scenario does not name is not consulted: its failure
// gives the normal result.
struct CallbackResult {
    Callback callback;
    Expect failed;
    bool hostKeeps = false;  // a refused dispose or checkin leaves the world with the host
};

struct Frame {
    Frame(PixelDepth depth, int out_width)
        : input(depth, kWidth, kHeight, kWidth * lunsen::effect::BytesPerPixel(depth) + 24),
          output(depth, out_width, kHeight, out_width * lunsen::effect::BytesPerPixel(depth) + 8) {
        DrawStaircase();
        for (size_t i = 0; i < output.bytes().size(); ++i) output.bytes()[i] = static_cast<uint8_t>(0xE0 ^ (i * 7));
        fill = output.bytes();
    }
    static constexpr int kWidth = 12;
    static constexpr int kHeight = 10;

    // Two colours meeting in a staircase, which every kernel smooths.
    void DrawStaircase() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool dark = x < 3 + y / 2;
                const int r = dark ? 30 : 220, g = dark ? 60 : 200, b = dark ? 90 : 20;
                switch (input.depth()) {
                case PixelDepth::Bits8:
                    input.at<PF_Pixel8>(x, y) =
                        PF_Pixel8{255, static_cast<A_u_char>(r), static_cast<A_u_char>(g), static_cast<A_u_char>(b)};
                    break;
                case PixelDepth::Bits16: {
                    auto w = [](int v) { return static_cast<A_u_short>(v * 32768 / 255); };
                    input.at<PF_Pixel16>(x, y) = PF_Pixel16{32768, w(r), w(g), w(b)};
                    break;
                }
                case PixelDepth::Float32:
                    input.at<PF_PixelFloat>(x, y) = PF_PixelFloat{1.0f, r / 255.0f, g / 255.0f, b / 255.0f};
                    break;
                }
            }
    }

    World input;
    World output;
    std::vector<uint8_t> fill;  // the output's bytes before the command
};

struct Scenario {
    using Prepare = std::function<void(Host&)>;
    using Run = std::function<PF_Err(Host&, Frame*)>;
    Scenario(const char* scenario_name, PF_Cmd command, Prepare before = {}, Run command_run = {})
        : name(scenario_name), cmd(command), prepare(std::move(before)), run(std::move(command_run)) {}

    const char* name;
    PF_Cmd cmd;                                              // the command the fault is armed for
    Prepare prepare;                                         // healthy host: what comes before
    Run run;                                                 // the command (and what the host does around it)
    Expect normal;                                           // on a healthy host
    Expect suiteRefused{PF_Err_BAD_CALLBACK_PARAM};          // a suite the command asks for is refused
    std::vector<SuiteResult> suites;                         // suites whose refusal gives something else
    std::vector<CallbackResult> callbacks;                   // callback failures the command consults
    Expect handleNewFails{PF_Err_OUT_OF_MEMORY};             // an allocation it makes fails
    Expect handleLockFails{PF_Err_INTERNAL_STRUCT_DAMAGED};  // a lock it makes fails
    int handlesGained = 0;                                   // live handles after a success, minus before
    std::optional<PixelDepth> depth;                         // frames rendered at this depth
    int outWidth = Frame::kWidth;
    bool keyed = false;
    std::function<void(Host&, PF_Err)> verify;  // command-specific checks
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// What the table expects of one scenario under one fault.
struct Expected {
    Expect result;
    int unreleased = 0;         // acquisitions the plug-in must not give back
    bool hostKeeps = false;     // the host refused to take a world or layer back
    bool suiteMessage = false;  // "Couldn't load suite." for the host
};

// `taken`: how often the armed fault took effect during the command.
Expected Derive(const Scenario& s, const Fault& f, int taken) {
    Expected e{s.normal};
    if (f.kind == FaultKind::NullBasic) {
        // Every handler creates its suite cache first; only the dynamic-flags
        // query does not.
        if (s.cmd != PF_Cmd_QUERY_DYNAMIC_FLAGS) e.result = {PF_Err_BAD_CALLBACK_PARAM, OutputState::Untouched};
        if (!s.depth) e.result.output = OutputState::NotChecked;
        return e;
    }
    if (taken == 0) return e;  // the command never reached the failing call
    switch (f.kind) {
    case FaultKind::None:
    case FaultKind::NullBasic: break;
    case FaultKind::Refuse:
    case FaultKind::ErrorButPointer: {
        SuiteResult r{f.suite, f.version, s.suiteRefused};
        for (const SuiteResult& u : s.suites)
            if (u.version == f.version && std::strcmp(u.name, f.suite) == 0) r = u;
        // The reporting acquire takes a pointer as success whatever the
        // call returned; the cache and the scoped holder take an error as
        // a refusal and, since they never held the suite, give nothing back.
        if (f.kind == FaultKind::ErrorButPointer && r.reporting) break;
        e.result = r.refused;
        e.suiteMessage = r.reporting;
        e.unreleased = f.kind == FaultKind::ErrorButPointer ? taken : 0;
        break;
    }
    case FaultKind::HandleNew: e.result = s.handleNewFails; break;
    case FaultKind::HandleLock: e.result = s.handleLockFails; break;
    case FaultKind::CallbackFails:
        for (const CallbackResult& u : s.callbacks) {
            if (u.callback != f.callback) continue;
            e.result = u.failed;
            if (e.result.code == kTheCallbacksCode) e.result.code = kCallbackError;
            e.hostKeeps = u.hostKeeps;
        }
        break;
    }
    return e;
}

// ---- arming the fault for one command ---------------------------------------

struct Armed {
    PF_Cmd cmd = -1;
    const Fault* fault = nullptr;
    bool fired = false;
};
thread_local Armed armed;

void Apply(const Fault& f, Host& host, PF_InData* in_data) {
    switch (f.kind) {
    case FaultKind::None: break;
    case FaultKind::NullBasic: in_data->pica_basicP = nullptr; break;
    case FaultKind::Refuse: host.refuseSuite(f.suite, f.version); break;
    case FaultKind::ErrorButPointer: host.errorButPointer(f.suite, f.version); break;
    case FaultKind::HandleNew: host.failHandleNew(f.after); break;
    case FaultKind::HandleLock: host.failHandleLock(f.after); break;
    case FaultKind::CallbackFails: host.failCallback(f.callback, kCallbackError, f.after); break;
    }
}

PF_Err ArmedEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra) {
    if (cmd != armed.cmd || armed.fired || !armed.fault)
        return EntryPointFunc(cmd, in_data, out_data, params, output, extra);
    armed.fired = true;
    Host* host = Host::current();
    SPBasicSuite* basic = in_data->pica_basicP;
    Apply(*armed.fault, *host, in_data);
    const PF_Err err = EntryPointFunc(cmd, in_data, out_data, params, output, extra);
    in_data->pica_basicP = basic;
    host->clearFaults();
    return err;
}

// ---- the scenarios ------------------------------------------------------------

constexpr const char* kNoPluginFolder = "/nonexistent-lunsen-faults/lunsen.so";

void SetUpInstance(Host& host) {
    host.setPluginPath(kNoPluginFolder);  // no INI is read or written
    if (host.globalSetup() != PF_Err_NONE || host.paramsSetup() != PF_Err_NONE) std::abort();
}

void WithSequenceData(Host& host, std::vector<uint8_t> bytes) {
    SetUpInstance(host);
    host.inData().sequence_data = host.newHandleWithBytes(bytes);
}

void KeyOn(Host& host) {
    host.setCheckbox(3, true);
    host.setColor(4, 30, 60, 90);  // the staircase's dark colour
    host.setSlider(5, 20);
}

Expect Passed(OutputState out = OutputState::NotChecked) { return {kTheCallbacksCode, out}; }
Expect Ignored(OutputState out = OutputState::NotChecked) { return {PF_Err_NONE, out}; }

std::vector<uint8_t> Bytes(Host& host, PF_Handle h) {
    return host.isLiveHandle(h) ? host.handleBytes(h) : std::vector<uint8_t>{};
}

// The kernel's results, behind a render that reaches it, in the order of its
// host calls: the plain kernels copy first (a refused transform suite or a
// failed copy leaves the output untouched), then every kernel takes the
// scratch world from "PF World Suite" 1, so its refusal or a failed new
// world leaves the copy.
void AddKernel(Scenario& s) {
    using O = OutputState;
    if (!s.keyed) s.callbacks.push_back({Callback::WorldCopy, Passed(O::Untouched)});
    s.suites.push_back({kPFWorldSuite, kPFWorldSuiteVersion1, {PF_Err_BAD_CALLBACK_PARAM, O::Copy}});
    s.callbacks.push_back({Callback::NewWorld, Passed(O::Copy)});
    s.callbacks.push_back({Callback::DisposeWorld, Ignored(O::Rendered), true});
}

Scenario ClassicRender(const char* name, PixelDepth depth, bool keyed, int out_width = Frame::kWidth) {
    using O = OutputState;
    Scenario s{name, PF_Cmd_RENDER};
    s.prepare = [keyed](Host& h) {
        SetUpInstance(h);
        if (keyed) KeyOn(h);
    };
    s.run = [](Host& h, Frame* f) { return h.render(f->input, f->output); };
    s.depth = depth;
    s.keyed = keyed;
    s.outWidth = out_width;
    s.normal = {PF_Err_NONE, O::Rendered};
    s.suiteRefused = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};
    // The pixel queries: input, then output, for each depth; the first
    // failure is the result and nothing is rendered.
    s.callbacks = {{Callback::GetPixelData8, Passed(O::Untouched)}, {Callback::GetPixelData16, Passed(O::Untouched)}};
    if (out_width != Frame::kWidth) {
        // Worlds of two sizes: refused before the kernel touches a suite.
        s.normal = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};
        return s;
    }
    AddKernel(s);
    return s;
}

Scenario SmartRender(const char* name, PixelDepth depth, bool keyed, int out_width = Frame::kWidth) {
    using O = OutputState;
    Scenario s{name, PF_Cmd_SMART_RENDER};
    s.prepare = [keyed](Host& h) {
        SetUpInstance(h);
        if (keyed) KeyOn(h);
    };
    s.run = [](Host& h, Frame* f) { return h.smartRender(f->input, f->output); };
    s.depth = depth;
    s.keyed = keyed;
    s.outWidth = out_width;
    s.normal = {PF_Err_NONE, O::Rendered};
    s.suiteRefused = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};
    s.suites = {{kPFWorldSuite, kPFWorldSuiteVersion2, {PF_Err_BAD_CALLBACK_PARAM, O::Untouched}, true}};
    // No pre-render values: nothing is drawn, and that is no error.
    s.handleNewFails = {PF_Err_OUT_OF_MEMORY, O::Untouched};
    s.handleLockFails = {PF_Err_NONE, O::Untouched};
    s.callbacks = {{Callback::CheckoutLayerPixels, Passed(O::Untouched)},
                   {Callback::CheckoutOutput, Passed(O::Untouched)},
                   {Callback::GetPixelFormat, Passed(O::Untouched)},
                   {Callback::CheckinLayerPixels, Passed(O::Rendered), true}};
    if (out_width != Frame::kWidth) {
        s.normal = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};
        s.callbacks.back().failed = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};  // the kernel's error came first
        return s;
    }
    AddKernel(s);
    return s;
}

std::vector<Scenario> Scenarios() {
    using O = OutputState;
    std::vector<Scenario> all;

    {
        Scenario s{"About", PF_Cmd_ABOUT, SetUpInstance, [](Host& h, Frame*) { return h.about(); }};
        s.callbacks = {{Callback::AnsiSprintf, Ignored()}};  // its result is not consulted
        s.verify = [](Host& h, PF_Err err) {
            if (err != PF_Err_NONE || h.outData().return_msg[0] == 0) return;
            const std::string start = std::string("lunsen ") + lunsen::version::kText + "\r\r";
            EXPECT_EQ(std::string(h.outData().return_msg).rfind(start, 0), 0u);
        };
        all.push_back(s);
    }
    {
        Scenario s{"GlobalSetup", PF_Cmd_GLOBAL_SETUP, [](Host& h) { h.setPluginPath(kNoPluginFolder); },
                   [](Host& h, Frame*) { return h.globalSetup(); }};
        s.verify = [](Host& h, PF_Err err) {
            if (err != PF_Err_NONE) return;
            EXPECT_EQ(h.outData().my_version, lunsen::kPluginVersion);
            EXPECT_EQ(h.outData().out_flags, 0x06000030);
            EXPECT_EQ(h.outData().out_flags2, 0x08801419);
        };
        all.push_back(s);
    }
    {
        Scenario s{"ParamsSetup", PF_Cmd_PARAMS_SETUP,
                   [](Host& h) {
                       h.setPluginPath(kNoPluginFolder);
                       if (h.globalSetup() != PF_Err_NONE) std::abort();
                   },
                   [](Host& h, Frame*) { return h.paramsSetup(); }};
        // Ten parameters with the group (the factory setting); the path
        // query only finds the INI, whose absence gives the factory values.
        s.callbacks = {{Callback::AddParam, Passed()}, {Callback::GetPlatformData, Ignored()}};
        s.verify = [](Host& h, PF_Err err) {
            // A failed setup leaves num_params unwritten.
            EXPECT_EQ(h.outData().num_params, err == PF_Err_NONE ? 10 : 0);
        };
        all.push_back(s);
    }
    {
        Scenario s{"SequenceSetup", PF_Cmd_SEQUENCE_SETUP, SetUpInstance,
                   [](Host& h, Frame*) { return h.sequenceSetup(); }};
        s.handlesGained = 1;
        s.verify = [](Host& h, PF_Err err) {
            if (err == PF_Err_NONE) {
                EXPECT_EQ(Bytes(h, h.inData().sequence_data), (std::vector<uint8_t>{1, 0, 0, 0}));
            } else {
                EXPECT_EQ(h.outData().sequence_data, nullptr);
            }
        };
        all.push_back(s);
    }
    {
        // Saved data whose low byte is 1 is taken over whole.
        Scenario s{"SequenceResetup", PF_Cmd_SEQUENCE_RESETUP,
                   [](Host& h) {
                       WithSequenceData(h, {1, 2, 0, 0});
                   },
                   [](Host& h, Frame*) { return h.sequenceResetup(); }};
        s.verify = [](Host& h, PF_Err err) {
            if (err == PF_Err_NONE) {
                EXPECT_EQ(Bytes(h, h.inData().sequence_data), (std::vector<uint8_t>{1, 2, 0, 0}));
            } else {
                EXPECT_EQ(h.outData().sequence_data, nullptr) << "a failed re-setup handed out data";
            }
        };
        all.push_back(s);
    }
    {
        Scenario s{"SequenceResetupOtherValue", PF_Cmd_SEQUENCE_RESETUP,
                   [](Host& h) {
                       WithSequenceData(h, {2, 1, 0, 0});
                   },
                   [](Host& h, Frame*) { return h.sequenceResetup(); }};
        s.verify = [](Host& h, PF_Err err) {
            if (err == PF_Err_NONE) {
                EXPECT_EQ(Bytes(h, h.inData().sequence_data), (std::vector<uint8_t>{1, 0, 0, 0}));
            }
        };
        all.push_back(s);
    }
    for (const bool premiere : {false, true}) {
        Scenario s{premiere ? "SequenceFlattenPremiere" : "SequenceFlatten", PF_Cmd_SEQUENCE_FLATTEN,
                   [premiere](Host& h) {
                       if (premiere) h.setProfile(hostsim::PremierePro());
                       WithSequenceData(h, {7, 0, 0, 0});
                   },
                   [](Host& h, Frame*) { return h.sequenceFlatten(); }};
        // Only After Effects is asked whether it is the render engine; a
        // failed query is no render engine.
        if (!premiere) {
            s.callbacks = {{Callback::IsRenderEngine, Ignored()}};
        }
        s.verify = [](Host& h, PF_Err err) {
            if (err == PF_Err_NONE) {
                EXPECT_EQ(Bytes(h, h.inData().sequence_data), (std::vector<uint8_t>{1, 0, 0, 0}));
            } else {
                EXPECT_EQ(h.outData().sequence_data, nullptr);
            }
        };
        all.push_back(s);
    }
    {
        Scenario s{"SequenceSetdown", PF_Cmd_SEQUENCE_SETDOWN,
                   [](Host& h) {
                       WithSequenceData(h, {1, 0, 0, 0});
                   },
                   [](Host& h, Frame*) { return h.sequenceSetdown(); }};
        s.handlesGained = -1;
        all.push_back(s);
    }
    {
        // The user unticks the grouping box and closes with Escape, so the
        // dialog stores its settings on the way out (into a folder that does
        // not exist: the write fails quietly, as a read-only folder would).
        Scenario s{"DoDialog", PF_Cmd_DO_DIALOG, SetUpInstance, [](Host& h, Frame*) {
                       namespace seam = lunsen::os::test_seam;
                       seam::ScopedDialogUser user([](lunsen::os::WindowHandle frame) {
                           seam::Click(seam::ChildDialog(frame), 1011);
                           seam::PressEscape(frame);
                       });
                       return h.doDialog();
                   }};
        s.callbacks = {{Callback::GetPlatformData, Ignored()}};
        all.push_back(s);
    }
    all.push_back(ClassicRender("Render8", PixelDepth::Bits8, false));
    all.push_back(ClassicRender("Render16", PixelDepth::Bits16, false));
    all.push_back(ClassicRender("Render8Keyed", PixelDepth::Bits8, true));
    all.push_back(ClassicRender("Render8OtherSize", PixelDepth::Bits8, false, Frame::kWidth + 1));
    {
        Scenario s{"RenderPremiere", PF_Cmd_RENDER,
                   [](Host& h) {
                       h.setProfile(hostsim::PremierePro());
                       SetUpInstance(h);
                   },
                   [](Host& h, Frame* f) { return h.render(f->input, f->output); }};
        s.depth = PixelDepth::Bits8;
        // Premiere's frame passes through, copied by the utility callbacks.
        s.normal = {PF_Err_NONE, O::Copy};
        s.callbacks = {{Callback::UtilCopy, Passed(O::Untouched)}};
        all.push_back(s);
    }
    for (const PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
        for (const bool old_host : {false, true}) {
            const bool changed = cmd == PF_Cmd_USER_CHANGED_PARAM;
            Scenario s{changed ? (old_host ? "UserChangedParamOldHost" : "UserChangedParam")
                               : (old_host ? "UpdateParamsUIOldHost" : "UpdateParamsUI"),
                       cmd,
                       [old_host](Host& h) {
                           if (old_host) h.setVersion(12, 13);
                           SetUpInstance(h);
                       },
                       [changed](Host& h, Frame*) {
                           return changed ? h.userChangedParam(h.paramIndexById(3)) : h.updateParamsUI();
                       }};
            // Version 3 from host level 60 (13.2) on, else 2; update results
            // are not consulted.
            s.callbacks = {{Callback::UpdateParamUI, Ignored()}};
            all.push_back(s);
        }
    }
    {
        Scenario s{"QueryDynamicFlags", PF_Cmd_QUERY_DYNAMIC_FLAGS, SetUpInstance,
                   [](Host& h, Frame*) { return h.call(PF_Cmd_QUERY_DYNAMIC_FLAGS); }};
        all.push_back(s);
    }
    {
        Scenario s{"SmartPreRender", PF_Cmd_SMART_PRE_RENDER, SetUpInstance,
                   [](Host& h, Frame* f) { return h.smartRender(f->input, f->output); }};
        s.depth = PixelDepth::Bits8;
        s.normal = {PF_Err_NONE, O::Rendered};
        s.suiteRefused = {PF_Err_BAD_CALLBACK_PARAM, O::Untouched};
        s.handleNewFails = {PF_Err_OUT_OF_MEMORY, O::Untouched};
        // A handle that cannot be locked: no pre-render values, so the frame
        // draws nothing, and neither command reports an error.
        s.handleLockFails = {PF_Err_NONE, O::Untouched};
        // Reading the values stops at a failed checkout without an error;
        // the host holds the factory values, so the frame is the same.
        s.callbacks = {{Callback::CheckoutParam, Ignored(O::Rendered)},
                       {Callback::CheckinParam, Ignored(O::Rendered)},
                       {Callback::CheckoutLayer, Passed(O::Untouched)}};  // the extent, then the layer
        all.push_back(s);
    }
    all.push_back(SmartRender("SmartRender8", PixelDepth::Bits8, false));
    all.push_back(SmartRender("SmartRender16", PixelDepth::Bits16, false));
    all.push_back(SmartRender("SmartRenderFloat", PixelDepth::Float32, false));
    all.push_back(SmartRender("SmartRenderFloatKeyed", PixelDepth::Float32, true));
    all.push_back(SmartRender("SmartRender8OtherSize", PixelDepth::Bits8, false, Frame::kWidth + 1));
    return all;
}

// ---- running one row ------------------------------------------------------------

struct Books {
    int liveHandles, liveWorlds, faultsTaken;
};

Books Read(const Host& h) { return {h.liveHandles(), h.liveWorlds(), h.faultsTaken()}; }

PF_Err RunScenario(const Scenario& s, const Fault* fault, Host& host, Frame* frame) {
    s.prepare(host);
    armed = Armed{s.cmd, fault, false};
    const PF_Err err = s.run(host, frame);
    armed = Armed{};
    return err;
}

// The output of the scenario on a healthy host, with Softness 0 when `copy`.
std::vector<uint8_t> Reference(const Scenario& s, bool copy) {
    Frame frame(*s.depth, s.outWidth);
    if (copy && !s.keyed) return frame.input.pixelBytes();
    Host host(ArmedEntry);
    Scenario plain = s;
    plain.prepare = [&s, copy](Host& h) {
        s.prepare(h);
        if (copy) h.setSlider(2, 0);
    };
    const PF_Err err = RunScenario(plain, nullptr, host, &frame);
    EXPECT_EQ(err, PF_Err_NONE) << "reference render of " << s.name;
    return frame.output.pixelBytes();
}

bool OutputPaddingKept(const Frame& f) {
    const World& out = f.output;
    const size_t row = static_cast<size_t>(out.width()) * out.bytesPerPixel();
    for (int y = 0; y < out.height(); ++y)
        for (size_t b = row; b < static_cast<size_t>(out.rowbytes()); ++b) {
            const size_t i = static_cast<size_t>(y) * out.rowbytes() + b;
            if (out.bytes()[i] != f.fill[i]) return false;
        }
    return true;
}

class FaultTable : public testing::TestWithParam<std::tuple<Scenario, Fault>> {};

TEST_P(FaultTable, CodeOutputAndHostBooks) {
    const auto& [s, fault] = GetParam();
    Host host(ArmedEntry);
    std::optional<Frame> frame;
    if (s.depth) frame.emplace(*s.depth, s.outWidth);
    const std::vector<uint8_t> input_before = frame ? frame->input.bytes() : std::vector<uint8_t>{};

    // The books just before the command: after the healthy preparation.
    Books before{};
    const std::function<void(Host&)> prepare = s.prepare;
    Scenario measured = s;
    measured.prepare = [&](Host& h) {
        prepare(h);
        h.resetOutData();
        before = Read(h);
    };
    const PF_Err err = RunScenario(measured, &fault, host, frame ? &*frame : nullptr);
    const Expected want = Derive(s, fault, host.faultsTaken() - before.faultsTaken);

    EXPECT_EQ(err, want.result.code);
    const int gained = err == PF_Err_NONE ? s.handlesGained : 0;
    EXPECT_EQ(host.liveHandles() - before.liveHandles, gained) << "handles leaked or lost";
    EXPECT_EQ(host.lockedHandles(), 0) << "a handle stayed locked";
    if (!want.hostKeeps) {
        EXPECT_EQ(host.liveWorlds(), 0) << "a scratch world outlived its frame";
        EXPECT_EQ(host.checkedOutLayers(), 0) << "the input layer stayed checked out";
    }
    EXPECT_EQ(host.badCalls(), 0) << testing::PrintToString(host.misuseLog());

    // Every suite released exactly once per acquisition, except an
    // acquisition that the host answered with an error (and a pointer),
    // which the plug-in rightly never held.
    int unreleased = 0;
    for (const SuiteName& n : kSuites) {
        const hostsim::SuiteCount c = host.suiteCount(n.name, n.version);
        EXPECT_LE(c.released, c.acquired) << n.label << " released more often than acquired";
        unreleased += c.acquired - c.released;
    }
    EXPECT_EQ(unreleased, want.unreleased)
        << testing::PrintToString(host.acquireLog()) << " / " << testing::PrintToString(host.releaseLog());

    if (fault.kind == FaultKind::NullBasic) {
        const PF_OutData nothing{};
        EXPECT_EQ(std::memcmp(&host.outData(), &nothing, sizeof nothing), 0)
            << "out_data written without a basic suite";
    }
    if (want.suiteMessage) {
        EXPECT_NE(host.outData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
        EXPECT_STREQ(host.outData().return_msg, "Couldn't load suite.");
    }
    if (frame) {
        EXPECT_EQ(frame->input.bytes(), input_before) << "the input world was written";
        EXPECT_TRUE(OutputPaddingKept(*frame)) << "bytes past the output's rows were written";
        switch (want.result.output) {
        case OutputState::NotChecked: break;
        case OutputState::Untouched: EXPECT_EQ(frame->output.bytes(), frame->fill) << "the output was written"; break;
        case OutputState::Copy:
            EXPECT_EQ(frame->output.pixelBytes(), Reference(s, true)) << "the output is not the copy";
            break;
        case OutputState::Rendered:
            EXPECT_EQ(frame->output.pixelBytes(), Reference(s, false)) << "the output is not the full render";
            break;
        }
    }
    if (s.verify) s.verify(host, err);
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultTable,
                         testing::Combine(testing::ValuesIn(Scenarios()), testing::ValuesIn(AllFaults())),
                         [](const testing::TestParamInfo<std::tuple<Scenario, Fault>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The table's own premise: each scenario's healthy run gives its normal
// result, and the copy and the full render differ (so the output checks
// can tell them apart).
TEST(FaultTableScenarios, RenderScenariosSmoothSomething) {
    for (const Scenario& s : Scenarios()) {
        if (!s.depth || s.normal.output != OutputState::Rendered) continue;
        EXPECT_NE(Reference(s, true), Reference(s, false)) << s.name;
    }
}

// Every result a scenario names for a suite or a callback is one the command
// reaches: refusing that suite, or failing that callback at its first call,
// takes effect.
TEST(FaultTableScenarios, EveryNamedResultIsReached) {
    for (const Scenario& s : Scenarios()) {
        std::vector<Fault> named;
        for (const SuiteResult& u : s.suites)
            named.push_back({std::string("Refuse ") + u.name, FaultKind::Refuse, u.name, u.version});
        for (const CallbackResult& u : s.callbacks)
            named.push_back({"callback " + std::to_string(static_cast<int>(u.callback)), FaultKind::CallbackFails,
                             nullptr, 0, 0, u.callback});
        for (const Fault& f : named) {
            Host host(ArmedEntry);
            std::optional<Frame> frame;
            if (s.depth) frame.emplace(*s.depth, s.outWidth);
            RunScenario(s, &f, host, frame ? &*frame : nullptr);
            EXPECT_GT(host.faultsTaken(), 0) << s.name << ": " << f.name << " never took effect";
        }
    }
}

}  // namespace
