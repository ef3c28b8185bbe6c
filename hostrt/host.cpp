// hostrt::Host: the records, the command calls and the instance lifecycle.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "hostrt/host_impl.h"

namespace hostrt {
namespace {

// Drives one effect through its entry point, from global setup to sequence setdown, and keeps the
// records it sees between commands. The lifecycle methods clear the out record, go through
// Host::call into Impl::Send, then carry any new sequence handle back into the in record for the
// next command. Send decides whether the command must wait its turn, makes this host current for
// callbacks and checks render commands for the observer. Parameter setters change the same array
// that the next default call passes to the effect.
PF_ParamDef InputLayerParam() {
    PF_ParamDef layer{};
    layer.param_type = PF_Param_LAYER;
    return layer;
}

// Room for every parameter an effect adds, so that add_param never moves the
// array under a params pointer the plug-in holds during PARAMS_SETUP.
constexpr size_t kParamCapacity = 64;

// PF_Cmd_USER_CHANGED_PARAM's extra record: which parameter changed.
struct UserChangedParamExtra {
    PF_ParamIndex param_index;
};

bool IsRenderCommand(PF_Cmd cmd) {
    return cmd == PF_Cmd_RENDER || cmd == PF_Cmd_SMART_PRE_RENDER || cmd == PF_Cmd_SMART_RENDER;
}

}  // namespace

// Registration comes last, so CurrentImpl can find this host only once its callback tables are
// filled.
Host::Impl::Impl(Host& owner, std::vector<PF_ParamDef>& host_params) : host(owner), params(host_params) {
    FillUtilCallbacks(utils);
    FillBasicSuite(basic);
    RegisterLiveHost(this);
}

// Unregistering first keeps CurrentImpl from finding a host that is being torn down. Handles the
// plug-in never disposed of are freed here, since their records do not own the malloc blocks.
Host::Impl::~Impl() {
    UnregisterLiveHost(this);
    for (auto& [handle, block] : handles) std::free(block->block);
}

// The reference is this Impl's own address and is only compared, so a foreign or stale value is
// never dereferenced.
bool Host::Impl::OwnRef(PF_ProgPtr ref, const char* callback) {
    if (ref == effectRef()) return true;
    Misuse(callback, ": effect_ref is not this host's");
    return false;
}

std::optional<PixelDepth> Host::Impl::DepthOf(const PF_EffectWorld* world) const {
    if (!world) return std::nullopt;
    if (world->data) {
        if (auto it = worlds.find(world->data); it != worlds.end()) return it->second.depth;
    }
    // The part of a layer a smart checkout handed out.
    if (const SmartFrame* frame = CurrentFrame(); frame && frame->layer) {
        for (const auto& [id, view] : frame->views)
            if (world == &view || (world->data && world->data == view.data)) return frame->layer->depth();
    }
    return RegisteredWorldDepth(world);
}

// A profile that allows one command at a time serialises everything. Otherwise only render
// commands can wait, and they run in parallel only if both the profile and the effect's flag allow
// it. The flags start at 0, so renders are serialised until a successful GLOBAL_SETUP declares
// support.
bool Host::Impl::Serialises(PF_Cmd cmd) const {
    if (profile.oneCommandAtATime) return true;
    if (!IsRenderCommand(cmd)) return false;
    return !(profile.MultiFrameRendering() && (effectFlags2.load() & PF_OutFlag2_SUPPORTS_THREADED_RENDERING));
}

namespace {

// Tells the observer of a render command inside the effect for one scope.
class RenderInside {
public:
    // Pairs the two observer calls even if the effect throws. The reference is kept, so the
    // observer that saw the entry also sees the exit if another is set meanwhile.
    explicit RenderInside(HostObserver& observer) : observer_(observer) { observer_.RenderEntering(); }
    ~RenderInside() { observer_.RenderLeft(); }
    RenderInside(const RenderInside&) = delete;
    RenderInside& operator=(const RenderInside&) = delete;

private:
    HostObserver& observer_;
};

}  // namespace

// Call it without holding the host's mutex: callbacks made by the effect take that lock, and it is
// not recursive.
PF_Err Host::Impl::Send(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** call_params,
                        PF_LayerDef* output, void* extra, SmartFrame* frame) {
    if (!host.entry_) return PF_Err_INVALID_CALLBACK;
    std::unique_lock<std::mutex> one_at_a_time;
    // This lock is held until Send returns, so the effect must not trigger another serialised
    // command on the same host from inside this one. It is declared before the render marker, so
    // RenderLeft runs before the next command is let in.
    if (Serialises(cmd)) one_at_a_time = std::unique_lock(instanceMutex);
    std::optional<RenderInside> inside;
    if (observer && IsRenderCommand(cmd)) inside.emplace(*observer);

    // Under Multi-Frame Rendering sequence data is read-only in render
    // ("Multi-Frame Rendering in AE", Sequence Data): a host with an observer
    // checks that the effect left it as it was.
    const bool read_only_sequence =
        observer && IsRenderCommand(cmd) && profile.MultiFrameRendering() && in_data && in_data->sequence_data;
    // A full copy of the bytes, taken under the lock and released before the effect runs. An empty
    // block gives an empty copy, which still compares equal afterwards if the size stays 0.
    std::vector<uint8_t> sequence_before;
    if (read_only_sequence) {
        std::lock_guard lock(mutex);
        if (auto it = handles.find(in_data->sequence_data); it != handles.end()) {
            const auto* bytes = static_cast<const uint8_t*>(it->second->block);
            sequence_before.assign(bytes, bytes + it->second->size);
        }
    }

    // Set before the observer and the effect run, so callbacks on this thread reach this host and
    // frame. The previous context returns on exit, which lets calls to different hosts nest.
    CurrentScope scope(this, frame, cmd);
    if (observer) observer->Sending(cmd, in_data, extra);
    const PF_Err err = host.entry_(cmd, in_data, out_data, call_params, output, extra);

    // Flags from a failed setup are ignored, so the earlier value stays in force.
    if (cmd == PF_Cmd_GLOBAL_SETUP && err == PF_Err_NONE && out_data) effectFlags2 = out_data->out_flags2;
    if (read_only_sequence) {
        std::lock_guard lock(mutex);
        // Looked up again because the effect may have disposed of or resized the handle, which
        // would make the earlier pointer stale.
        const auto it = handles.find(in_data->sequence_data);
        const auto* bytes = it == handles.end() ? nullptr : static_cast<const uint8_t*>(it->second->block);
        // The size test comes before the byte comparison, which would otherwise read past a block
        // that had shrunk. A handle that is gone counts as a change too.
        if (!bytes || it->second->size != sequence_before.size() ||
            !std::equal(sequence_before.begin(), sequence_before.end(), bytes))
            Misuse("sequence data changed during a render command under Multi-Frame Rendering");
    }
    return err;
}

// Impl keeps a reference to this host's parameter vector, so parameters added by callbacks land in
// the array the host passes on.
Host::Host(PF_EntryPointFunc entry, HostProfile profile)
    : impl_(std::make_unique<Impl>(*this, params_)), entry_(entry) {
    params_.reserve(kParamCapacity);
    params_.push_back(InputLayerParam());

    FillInteractCallbacks(in_data_.inter);
    // The in record points into Impl here and for the basic suite below, so those pointers are
    // good only as long as this host lives.
    in_data_.utils = &impl_->utils;
    in_data_.effect_ref = impl_->effectRef();
    in_data_.num_params = 1;
    in_data_.current_time = 0;
    in_data_.time_step = 1;
    in_data_.local_time_step = 1;
    in_data_.total_time = 1;
    // Time counts in units of 1/30 second, so the step of 1 set above is one frame at 30 frames
    // per second.
    in_data_.time_scale = 30;
    in_data_.downsample_x = in_data_.downsample_y = PF_RationalScale{1, 1};
    in_data_.pixel_aspect_ratio = PF_RationalScale{1, 1};
    in_data_.pica_basicP = &impl_->basic;
    setProfile(profile);
}

// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
Host::~Host() = default;

// The pointer is borrowed, so the observer must outlive its use; null turns reporting and faults
// off.
void Host::setObserver(HostObserver* observer) {
    std::lock_guard lock(impl_->mutex);
    impl_->observer = observer;
}

// The profile and the in record both hold the identity and must agree. A later setProfile
// overwrites what setApplId or setVersion chose.
void Host::setProfile(const HostProfile& profile) {
    impl_->profile = profile;
    in_data_.appl_id = profile.applId;
    in_data_.version = profile.version;
}

const HostProfile& Host::profile() const { return impl_->profile; }

// Before a successful GLOBAL_SETUP the flags are 0, so a Multi-Frame Rendering profile answers
// true until the effect has declared its support.
bool Host::threadSafetyWarning() const {
    return impl_->profile.MultiFrameRendering() &&
           !(impl_->effectFlags2.load() & PF_OutFlag2_SUPPORTS_THREADED_RENDERING);
}

// ---- identity ---------------------------------------------------------------

void Host::setApplId(A_long appl_id) {
    in_data_.appl_id = appl_id;
    impl_->profile.applId = appl_id;
}

void Host::setVersion(int major, int minor) {
    in_data_.version = PF_SpecVersion{static_cast<A_short>(major), static_cast<A_short>(minor)};
    impl_->profile.version = in_data_.version;
}

void Host::setPluginPath(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->pluginPath = path;
}

void Host::setMainWindow(void* hwnd) {
    std::lock_guard lock(impl_->mutex);
    impl_->mainWindow = hwnd;
}

void Host::setRenderEngine(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->renderEngine = on;
}

// Time is current_time divided by time_scale: 45 at a scale of 30 is 1.5 seconds.
void Host::setTime(A_long current_time, A_long time_step, A_u_long time_scale) {
    in_data_.current_time = current_time;
    in_data_.time_step = time_step;
    in_data_.local_time_step = time_step;
    in_data_.time_scale = time_scale;
}

// ---- raw commands -------------------------------------------------------------

PF_Err Host::call(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra) {
    // The list is rebuilt from the input layer, so a repeated setup does not add each parameter
    // twice. clear keeps the vector's reserved capacity.
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        std::lock_guard lock(impl_->mutex);
        params_.clear();
        params_.push_back(InputLayerParam());
    }
    // Built after the reset above, since pointers taken earlier would refer to parameters that are
    // gone.
    if (!params) params = paramArray();
    const PF_Err err = impl_->Send(cmd, &in_data_, &out_data_, params, output, extra, nullptr);
    if (cmd == PF_Cmd_PARAMS_SETUP) {
        std::lock_guard lock(impl_->mutex);
        // The count includes the input layer at index 0: an effect that adds three parameters gets
        // 4.
        in_data_.num_params = static_cast<A_long>(params_.size());
    }
    return err;
}

// call does not clear the record itself. Without this, a handle left by an earlier command could
// pass for the result of the next one.
void Host::resetOutData() { out_data_ = PF_OutData{}; }

// ---- lifecycle ------------------------------------------------------------------

PF_Err Host::globalSetup() {
    resetOutData();
    return call(PF_Cmd_GLOBAL_SETUP);
}

PF_Err Host::paramsSetup() {
    resetOutData();
    return call(PF_Cmd_PARAMS_SETUP);
}

PF_Err Host::sequenceSetup() {
    resetOutData();
    const PF_Err err = call(PF_Cmd_SEQUENCE_SETUP);
    // On an error or a null result the instance keeps the handle it had.
    if (err == PF_Err_NONE && out_data_.sequence_data) in_data_.sequence_data = out_data_.sequence_data;
    return err;
}

PF_Err Host::sequenceResetup() {
    resetOutData();
    // Remembered now because the field is overwritten below, and the old handle is needed to
    // release its block.
    const PF_Handle stored = in_data_.sequence_data;
    const PF_Err err = call(PF_Cmd_SEQUENCE_RESETUP);
    if (err == PF_Err_NONE && out_data_.sequence_data) {
        in_data_.sequence_data = out_data_.sequence_data;
        // The stored flat data is the host's (it came from the project); once
        // the instance has fresh data the host lets the flat copy go, unless
        // the plug-in already did or handed the same handle back.
        if (stored && stored != out_data_.sequence_data) {
            std::lock_guard lock(impl_->mutex);
            // A plug-in that disposed of the old handle has already removed it from the map, so
            // the lookup prevents a second free.
            if (auto it = impl_->handles.find(stored); it != impl_->handles.end()) {
                std::free(it->second->block);
                impl_->handles.erase(it);
            }
        }
    }
    return err;
}

PF_Err Host::sequenceFlatten() {
    resetOutData();
    const PF_Err err = call(PF_Cmd_SEQUENCE_FLATTEN);
    // The old (unflat) handle is the plug-in's to dispose of; the host only
    // forgets it, so a plug-in that keeps it shows up in liveHandles().
    if (err == PF_Err_NONE && out_data_.sequence_data) in_data_.sequence_data = out_data_.sequence_data;
    return err;
}

PF_Err Host::sequenceSetdown() {
    resetOutData();
    const PF_Err err = call(PF_Cmd_SEQUENCE_SETDOWN);
    // Forgotten even when the command fails. The handle is not freed here; if the plug-in kept it,
    // its block stays in the map until the host is destroyed.
    in_data_.sequence_data = nullptr;
    return err;
}

PF_Err Host::about() {
    resetOutData();
    return call(PF_Cmd_ABOUT);
}

// Asking for this without support in both the profile and the effect's flags throws before
// anything is sent. The caller's handle is null from the start, so it stays null on an error.
PF_Err Host::getFlattenedSequenceData(PF_Handle& flat) {
    flat = nullptr;
    if (!impl_->profile.getFlattenedSequenceData)
        throw std::logic_error("hostsim: " + impl_->profile.name + " does not send PF_Cmd_GET_FLATTENED_SEQUENCE_DATA");
    if (!(impl_->effectFlags2.load() & PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA))
        throw std::logic_error(
            "hostsim: the effect did not declare "
            "PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA");
    resetOutData();
    const PF_Err err = call(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA);
    // The copy is the host's now; the instance keeps its own data.
    if (err == PF_Err_NONE) flat = out_data_.sequence_data;
    // Cleared so that the out record does not keep a second reference to a handle now given to the
    // caller.
    out_data_.sequence_data = nullptr;
    return err;
}

PF_Err Host::doDialog() {
    resetOutData();
    return call(PF_Cmd_DO_DIALOG);
}

PF_Err Host::userChangedParam(int index) {
    resetOutData();
    // The index is a position in the parameter array, as paramIndexById returns, not a parameter
    // id. The record lives on the stack, so the effect may use it only during the call.
    UserChangedParamExtra extra{index};
    return call(PF_Cmd_USER_CHANGED_PARAM, nullptr, nullptr, &extra);
}

PF_Err Host::updateParamsUI() {
    resetOutData();
    return call(PF_Cmd_UPDATE_PARAMS_UI);
}

// ---- parameters -------------------------------------------------------------------

PF_ParamDef** Host::paramArray() {
    std::lock_guard lock(impl_->mutex);
    // The array is rebuilt on each call, so pointers from an earlier one must not be kept. Its
    // last entry is null: four parameters give five entries.
    param_ptrs_.clear();
    for (PF_ParamDef& p : params_) param_ptrs_.push_back(&p);
    param_ptrs_.push_back(nullptr);
    return param_ptrs_.data();
}

int Host::paramIndexById(A_long id) const {
    std::lock_guard lock(impl_->mutex);
    // Starts at 1 to skip the input layer, so 0 is never an answer. With duplicate ids the first
    // match wins.
    for (size_t i = 1; i < params_.size(); ++i)
        if (params_[i].uu.id == id) return static_cast<int>(i);
    return -1;
}

namespace {

// The first parameter with the id decides: if its type differs the search stops with an exception,
// so no setter writes to the wrong union member. The reference is into the vector, so use it under
// the lock.
PF_ParamDef& ParamById(std::vector<PF_ParamDef>& params, A_long id, PF_ParamType type) {
    for (size_t i = 1; i < params.size(); ++i) {
        if (params[i].uu.id != id) continue;
        if (params[i].param_type != type)
            throw std::invalid_argument("hostsim: parameter " + std::to_string(id) + " has another type");
        return params[i];
    }
    throw std::invalid_argument("hostsim: no parameter with id " + std::to_string(id));
}

}  // namespace

void Host::setSlider(A_long id, A_long value) {
    std::lock_guard lock(impl_->mutex);
    ParamById(params_, id, PF_Param_SLIDER).u.sd.value = value;
}

void Host::setCheckbox(A_long id, bool on) {
    std::lock_guard lock(impl_->mutex);
    ParamById(params_, id, PF_Param_CHECKBOX).u.bd.value = on ? 1 : 0;
}

void Host::setColor(A_long id, uint8_t r, uint8_t g, uint8_t b) {
    std::lock_guard lock(impl_->mutex);
    // Only the three colour channels are written; alpha keeps the value it had.
    PF_Pixel& value = ParamById(params_, id, PF_Param_COLOR).u.cd.value;
    value.red = r;
    value.green = g;
    value.blue = b;
}

}  // namespace hostrt
