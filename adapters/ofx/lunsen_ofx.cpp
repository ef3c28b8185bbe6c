// The OpenFX plug-in binary (lunsen.ofx): one image effect plug-in,
// "org.lunsen.smooth", in the Filter and General contexts, on byte, short
// and float RGBA or RGB frames, whole frames only (no tiles, no other
// resolutions), fully thread-safe. Creating an instance touches no clip
// (MLT's host crashes when instance creation fails, and clip properties are
// not all there yet then): clips are read only at render. Nothing is thrown
// out of the entry points.
#include <cstring>
#include <mutex>
#include <new>

#include "adapters/ofx/api/ofx_image_effect.h"
#include "adapters/ofx/ofx_frame.h"
#include "adapters/ofx/ofx_instance.h"
#include "adapters/ofx/ofx_params.h"
#include "adapters/ofx/ofx_status.h"
#include "version/lunsen_version.h"

#if defined(_WIN32)
// The host looks the two functions up by name: extern "C" keeps C++ from mangling the names, and
// the attribute puts them in the binary's export table, on other platforms even when the build
// hides symbols by default.
#define LUNSEN_OFX_EXPORT extern "C" __declspec(dllexport)
#else
#define LUNSEN_OFX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace lunsen::adapters::ofx {

namespace {

// Hosts find the effect again by this text, so a changed identifier is a different plug-in to
// them.
inline constexpr const char* kPluginIdentifier = "org.lunsen.smooth";

// The host and its suites. A host sets them before its first render, but
// MLT sets the host and loads again for every instance, from the threads
// that render: the same host's suites are then kept as they are, so renders
// on other threads never see them written. gLoading orders the first loads.
std::mutex gLoading;
// The host's record is kept by address, not copied, so it must outlive the plug-in's use of it.
const OfxHost* gHost = nullptr;
// Dispatch lets no action but load through until all three suites are set, which is why the
// functions below use them without a null test.
const OfxPropertySuiteV1* gProps = nullptr;
const OfxImageEffectSuiteV1* gEffects = nullptr;
const OfxParameterSuiteV1* gParams = nullptr;

// The cast is unchecked: Suite must be the struct that belongs to this name and version. The
// caller holds gLoading and has already made sure that gHost and its fetchSuite are not null.
template <class Suite>
const Suite* Fetch(const char* name, int version) {
    return static_cast<const Suite*>(gHost->fetchSuite(gHost->host, name, version));
}

OfxStatus Load() {
    const std::lock_guard lock(gLoading);
    if (!gHost || !gHost->fetchSuite) return kOfxStatErrMissingHostFeature;
    if (gProps && gEffects && gParams) return kOfxStatOK;
    gProps = Fetch<OfxPropertySuiteV1>(kOfxPropertySuite, kOfxPropertySuiteVersion);
    gEffects = Fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, kOfxImageEffectSuiteVersion);
    gParams = Fetch<OfxParameterSuiteV1>(kOfxParameterSuite, kOfxParameterSuiteVersion);
    // One missing suite fails the load. The null pointer it leaves makes Dispatch refuse the other
    // actions, and makes the next load fetch all three again.
    return gProps && gEffects && gParams ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

// N is deduced from the array, so the indices run from 0 to the last element and a longer list
// needs no count changed elsewhere.
template <size_t N>
void SetStrings(OfxPropertySetHandle p, const char* name, const char* const (&values)[N], FirstError& check) {
    for (size_t i = 0; i < N; ++i) check(gProps->propSetString(p, name, static_cast<int>(i), values[i]));
}

// ReadImage accepts exactly these two kinds; another one added here needs a channel count there
// too, or its images end in kOfxStatErrImageFormat.
inline constexpr const char* kComponents[] = {kOfxImageComponentRGBA, kOfxImageComponentRGB};

OfxStatus Describe(OfxImageEffectHandle effect) {
    OfxPropertySetHandle p = nullptr;
    if (OfxStatus s = gEffects->getPropertySet(effect, &p); s != kOfxStatOK) return s;
    // The calls below all run, even after one has failed; the outcome is asked for once, at the
    // end.
    FirstError check;
    check(gProps->propSetString(p, kOfxPropLabel, 0, "lunsen"));
    check(gProps->propSetString(p, kOfxPropLongLabel, 0, "lunsen: smooth aliased colour edges"));
    check(gProps->propSetString(p, kOfxImageEffectPluginPropGrouping, 0, "Filter"));
    check(gProps->propSetString(p, kOfxPropPluginDescription, 0,
                                "Smooths the stair-stepped (aliased) edges between flat colours, optionally after "
                                "removing a key colour."));
    check(gProps->propSetString(p, kOfxPropVersionLabel, 0, version::kText));
    const int versions[] = {static_cast<int>(version::kMajor), static_cast<int>(version::kMinor),
                            static_cast<int>(version::kBugfix)};
    for (int i = 0; i < 3; ++i) check(gProps->propSetInt(p, kOfxPropVersion, i, versions[i]));
    const char* const contexts[] = {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral};
    SetStrings(p, kOfxImageEffectPropSupportedContexts, contexts, check);
    // These match the three branches of ReadImage, and each has a sample type in the frame code.
    const char* const depths[] = {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat};
    SetStrings(p, kOfxImageEffectPropSupportedPixelDepths, depths, check);
    // Render never reads the render window: it works on the whole area the two images share, so it
    // relies on the host not asking for tiles.
    check(gProps->propSetInt(p, kOfxImageEffectPropSupportsTiles, 0, 0));
    check(gProps->propSetInt(p, kOfxImageEffectPropSupportsMultiResolution, 0, 0));
    // Source and output must have one depth, since the frame code refuses a pair that differs.
    check(gProps->propSetInt(p, kOfxImageEffectPropSupportsMultipleClipDepths, 0, 0));
    // Render fetches both clips at the one time it is given, never at neighbouring frames.
    check(gProps->propSetInt(p, kOfxImageEffectPropTemporalClipAccess, 0, 0));
    check(gProps->propSetInt(p, kOfxImageEffectPluginPropSingleInstance, 0, 0));
    check(gProps->propSetInt(p, kOfxImageEffectPluginPropHostFrameThreading, 0, 0));
    // This allows several renders of one instance at once. It holds because a render keeps its
    // images and values in locals and borrows its working memory from the instance through a
    // lease; state added to Instance or to this file must keep to that.
    check(gProps->propSetString(p, kOfxImageEffectPluginRenderThreadSafety, 0, kOfxImageEffectRenderFullySafe));
    return check.status();
}

OfxStatus DefineClip(OfxImageEffectHandle effect, const char* name) {
    OfxPropertySetHandle p = nullptr;
    // Returns at once on failure, because p would still be null for the property calls that
    // follow.
    if (OfxStatus s = gEffects->clipDefine(effect, name, &p); s != kOfxStatOK) return s;
    FirstError check;
    SetStrings(p, kOfxImageEffectPropSupportedComponents, kComponents, check);
    check(gProps->propSetInt(p, kOfxImageEffectPropSupportsTiles, 0, 0));
    return check.status();
}

// The context is not looked at: Filter and General get the same two clips and the same parameters.
OfxStatus DescribeInContext(OfxImageEffectHandle effect) {
    FirstError check;
    check(DefineClip(effect, kOfxImageEffectSimpleSourceClipName));
    check(DefineClip(effect, kOfxImageEffectOutputClipName));
    OfxParamSetHandle params = nullptr;
    check(gEffects->getParamSet(effect, &params));
    // Runs only when everything before it went well; otherwise params could still be null.
    if (check.status() == kOfxStatOK) check(DefineParams(*gParams, *gProps, params));
    return check.status();
}

// Gives null when the effect has no property set, when the instance property cannot be read, or
// when the stored pointer is null, as it is after DestroyInstance. Callers must test for it.
Instance* InstanceOf(OfxImageEffectHandle effect) {
    OfxPropertySetHandle p = nullptr;
    void* data = nullptr;
    if (gEffects->getPropertySet(effect, &p) != kOfxStatOK) return nullptr;
    if (gProps->propGetPointer(p, kOfxPropInstanceData, 0, &data) != kOfxStatOK) return nullptr;
    return static_cast<Instance*>(data);
}

// The new Instance is owned through the raw pointer in the effect's property set, from here until
// DestroyInstance deletes it.
OfxStatus CreateInstance(OfxImageEffectHandle effect) {
    OfxPropertySetHandle p = nullptr;
    if (OfxStatus s = gEffects->getPropertySet(effect, &p); s != kOfxStatOK) return s;
    Instance* instance = new (std::nothrow) Instance;
    if (!instance) return kOfxStatErrMemory;
    // If the pointer was not stored, DestroyInstance could never find the object, so it is deleted
    // here.
    if (OfxStatus s = gProps->propSetPointer(p, kOfxPropInstanceData, 0, instance); s != kOfxStatOK) {
        delete instance;
        return s;
    }
    return kOfxStatOK;
}

// The stored pointer is cleared before the object is deleted, so a later InstanceOf finds null and
// not a dead object. A repeated call then deletes null, which does nothing, and still reports
// success.
OfxStatus DestroyInstance(OfxImageEffectHandle effect) {
    Instance* instance = InstanceOf(effect);
    OfxPropertySetHandle p = nullptr;
    if (instance && gEffects->getPropertySet(effect, &p) == kOfxStatOK)
        gProps->propSetPointer(p, kOfxPropInstanceData, 0, nullptr);
    delete instance;
    return kOfxStatOK;
}

// An image fetched from a clip, released when it goes.
class ClipImage {
public:
    // Takes two steps, clip handle and then image, and keeps the status of the first that fails.
    // Render tells a missing source from other errors by that status.
    ClipImage(OfxImageEffectHandle effect, const char* clip, OfxTime time) {
        OfxImageClipHandle handle = nullptr;
        status_ = gEffects->clipGetHandle(effect, clip, &handle, nullptr);
        if (status_ == kOfxStatOK) status_ = gEffects->clipGetImage(handle, time, nullptr, &props_);
        // A host may report success and give no image. Counting that as failed means a status of
        // kOfxStatOK guarantees that props() is not null.
        if (status_ == kOfxStatOK && !props_) status_ = kOfxStatFailed;
    }
    // A copy would release the same image a second time.
    ClipImage(const ClipImage&) = delete;
    ClipImage& operator=(const ClipImage&) = delete;
    ~ClipImage() {
        if (props_) gEffects->clipReleaseImage(props_);
    }
    OfxStatus status() const { return status_; }
    OfxPropertySetHandle props() const { return props_; }

private:
    OfxStatus status_ = kOfxStatFailed;
    OfxPropertySetHandle props_ = nullptr;
};

// Compares the texts, not the addresses, as the host has its own copies of these strings. A null
// value matches nothing, so an absent action or property value needs no test of its own.
bool Is(const char* value, const char* name) { return value && std::strcmp(value, name) == 0; }

// The image's memory and kind, or kOfxStatErrImageFormat for a kind the
// plug-in did not declare.
OfxStatus ReadImage(OfxPropertySetHandle p, HostImage& image, bool& premultiplied) {
    // These will point at strings the host owns; they are read here and not freed.
    char* depth = nullptr;
    char* components = nullptr;
    char* alpha = nullptr;
    FirstError check;
    check(gProps->propGetPointer(p, kOfxImagePropData, 0, &image.data));
    check(gProps->propGetInt(p, kOfxImagePropRowBytes, 0, &image.rowBytes));
    int bounds[4] = {0, 0, 0, 0};
    check(gProps->propGetIntN(p, kOfxImagePropBounds, 4, bounds));
    image.bounds = OfxRectI{bounds[0], bounds[1], bounds[2], bounds[3]};
    check(gProps->propGetString(p, kOfxImageEffectPropPixelDepth, 0, &depth));
    check(gProps->propGetString(p, kOfxImageEffectPropComponents, 0, &components));
    // Leaves before the strings are compared or any part of a half-read image is used.
    if (check.status() != kOfxStatOK) return check.status();
    // An image that does not say is taken as straight.
    premultiplied = gProps->propGetString(p, kOfxImageEffectPropPreMultiplication, 0, &alpha) == kOfxStatOK &&
                    Is(alpha, kOfxImagePreMultiplied);
    if (Is(depth, kOfxBitDepthByte)) {
        image.depth = PixelDepth::Bits8;
    } else if (Is(depth, kOfxBitDepthShort)) {
        image.depth = PixelDepth::Bits16;
    } else if (Is(depth, kOfxBitDepthFloat)) {
        image.depth = PixelDepth::Float32;
    } else {
        return kOfxStatErrImageFormat;
    }
    // Other components, alpha alone included, give 0 channels, which the return turns into
    // kOfxStatErrImageFormat.
    image.channels = Is(components, kOfxImageComponentRGBA) ? 4 : Is(components, kOfxImageComponentRGB) ? 3 : 0;
    return image.channels ? kOfxStatOK : kOfxStatErrImageFormat;
}

OfxStatus Render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    Instance* instance = InstanceOf(effect);
    if (!instance) return kOfxStatErrBadHandle;
    OfxTime time = 0;
    if (OfxStatus s = gProps->propGetDouble(inArgs, kOfxPropTime, 0, &time); s != kOfxStatOK) return s;

    // Both images stay held until Render returns, because the frame code works directly in their
    // memory.
    const ClipImage source(effect, kOfxImageEffectSimpleSourceClipName, time);
    const ClipImage output(effect, kOfxImageEffectOutputClipName, time);
    // The output is checked and read before the source: without it nothing can be written, while a
    // missing source still leaves an output to clear.
    if (output.status() != kOfxStatOK) return output.status();
    HostImage in{}, out{};
    bool premultiplied = false, outputPremultiplied = false;
    if (OfxStatus s = ReadImage(output.props(), out, outputPremultiplied); s != kOfxStatOK) return s;
    // No source image at this time (kOfxStatFailed: an unconnected or
    // empty source): the standard has it taken as transparent black, which
    // the effect leaves as it is.
    if (source.status() == kOfxStatFailed) return ClearImage(out);
    if (source.status() != kOfxStatOK) return source.status();
    if (OfxStatus s = ReadImage(source.props(), in, premultiplied); s != kOfxStatOK) return s;

    OfxParamSetHandle params = nullptr;
    effect::ControlValues values = effect::kFactoryValues;
    OfxStatus read = gEffects->getParamSet(effect, &params);
    if (read == kOfxStatOK) read = ReadParams(*gParams, params, time, values);

    // Without readable parameters the output still gets the source's pixels and is not left
    // unwritten, but the status stays an error: kOfxStatFailed after the copy,
    // kOfxStatErrImageFormat if the images do not match.
    if (read != kOfxStatOK) return CopyImage(in, out) == kOfxStatOK ? kOfxStatFailed : kOfxStatErrImageFormat;
    // The lease keeps the borrowed stage for this render alone until the function returns. If
    // there is none, the source is passed through and the host is told memory ran out.
    const Instance::Lease lease = instance->Borrow();
    if (!lease.get()) {
        CopyImage(in, out);
        return kOfxStatErrMemory;
    }
    return RenderImage(*lease.get(), in, out, premultiplied, ToEngine(values));
}

// Load comes before the suite test because it is what sets the suites. Actions not named here,
// such as the region of definition or the identity test, answer kOfxStatReplyDefault, which leaves
// the host to its standard behaviour.
OfxStatus Dispatch(const char* action, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    if (Is(action, kOfxActionLoad)) return Load();
    if (!gProps || !gEffects || !gParams) return kOfxStatErrMissingHostFeature;
    if (Is(action, kOfxActionUnload)) return kOfxStatOK;
    if (Is(action, kOfxActionDescribe)) return Describe(effect);
    if (Is(action, kOfxImageEffectActionDescribeInContext)) return DescribeInContext(effect);
    if (Is(action, kOfxActionCreateInstance)) return CreateInstance(effect);
    if (Is(action, kOfxActionDestroyInstance)) return DestroyInstance(effect);
    if (Is(action, kOfxImageEffectActionRender)) return Render(effect, inArgs);
    return kOfxStatReplyDefault;
}

// The host calls this through a C function pointer, so no exception may pass it; each becomes a
// status. The const is cast away because the suites take a plain effect handle. The last argument
// has no name, as no action handled here returns values through it.
OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle) {
    try {
        return Dispatch(action, static_cast<OfxImageEffectHandle>(const_cast<void*>(handle)), inArgs);
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}

void SetHost(OfxHost* host) {
    const std::lock_guard lock(gLoading);
    // For an unchanged host nothing is written, so the suites stay valid for renders in progress.
    // Another host clears all three, and its own must be fetched by a new load before anything
    // else works.
    if (gHost == host) return;
    gHost = host;
    gProps = nullptr;
    gEffects = nullptr;
    gParams = nullptr;
}

// The values follow the member order of OfxPlugin. The host gets the address of this object, so it
// has static storage.
OfxPlugin gPlugin = {kOfxImageEffectPluginApi,
                     kOfxImageEffectPluginApiVersion,
                     kPluginIdentifier,
                     version::kMajor,
                     version::kMinor,
                     SetHost,
                     MainEntry};

}  // namespace

}  // namespace lunsen::adapters::ofx

LUNSEN_OFX_EXPORT int OfxGetNumberOfPlugins(void) { return 1; }

LUNSEN_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth) { return nth == 0 ? &lunsen::adapters::ofx::gPlugin : nullptr; }
