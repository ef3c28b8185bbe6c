/*
 * Drives an OpenFX plug-in from inside the test process. Data starts in the describe actions:
 * through the suite functions the plug-in fills Effect objects with properties, parameters and
 * clips, and CreateInstance builds a fresh Effect from the one stored for its context. Handles are
 * plain addresses of these objects, cast back on entry to a suite function. Render publishes the
 * caller's images in thread-local pointers just for the length of the render action, and
 * ClipGetImage wraps them in property sets that the plug-in must release. The suite functions are
 * free functions without a host argument, so they reach the counters through TestHost::current,
 * which needs a live TestHost.
 */
#include "ofx_test_host.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>

namespace ofx_test {

// Set by the constructor and cleared by the destructor. A second TestHost made while the first
// lives takes over the pointer, and the clip and image counts then go to the newer one.
TestHost* TestHost::current = nullptr;

namespace {

// The images of the render call this thread is in.
thread_local const Image* tSource = nullptr;
thread_local const Image* tOutput = nullptr;

// The reverse of PropertySet::handle(). The casts in this group check nothing, so a handle has to
// go back to the kind of object it was made from, and it stays valid just as long as that object
// lives.
PropertySet* Props(OfxPropertySetHandle h) { return reinterpret_cast<PropertySet*>(h); }
Effect* EffectOf(OfxImageEffectHandle h) { return reinterpret_cast<Effect*>(h); }
ParamSet* ParamsOf(OfxParamSetHandle h) { return reinterpret_cast<ParamSet*>(h); }
Param* ParamOf(OfxParamHandle h) { return reinterpret_cast<Param*>(h); }
Clip* ClipOf(OfxImageClipHandle h) { return reinterpret_cast<Clip*>(h); }

// Counts clip calls made while CreateInstance has the plug-in's create action running. Callers
// invoke it before they check their arguments, so a call that then fails is counted too.
void NoteClipCall() {
    if (TestHost::current && TestHost::current->creating_) ++TestHost::current->clipCallsInCreate_;
}

// The property suite.
template <class T, class V = T>
OfxStatus SetN(OfxPropertySetHandle p, const char* name, int count, const V* values) {
    // A count of 0 passes and stores nothing, so it does not create the property.
    if (!p || !name || count < 0) return kOfxStatErrBadHandle;
    // Each element goes through its own locked Set, so a reader on another thread can see the list
    // half written. Set never shortens a list: writing 2 values over a property that holds 3
    // leaves the third in place.
    for (int i = 0; i < count; ++i) Props(p)->Set(name, i, T(values[i]));
    return kOfxStatOK;
}
template <class T, class V = T>
OfxStatus GetN(OfxPropertySetHandle p, const char* name, int count, V* values) {
    if (!p || !name) return kOfxStatErrBadHandle;
    for (int i = 0; i < count; ++i) {
        // Reads into a local of the stored type first, so a failed Get leaves values[i] as it was.
        // The loop stops at the first failure, and elements before it are already written.
        T v{};
        if (OfxStatus s = Props(p)->Get(name, i, v); s != kOfxStatOK) return s;
        values[i] = v;
    }
    return kOfxStatOK;
}

OfxStatus SetPointer(OfxPropertySetHandle p, const char* n, int i, void* v) {
    return p ? (Props(p)->Set(n, i, v), kOfxStatOK) : kOfxStatErrBadHandle;
}
OfxStatus SetString(OfxPropertySetHandle p, const char* n, int i, const char* v) {
    return p && v ? (Props(p)->Set(n, i, std::string(v)), kOfxStatOK) : kOfxStatErrBadHandle;
}
OfxStatus SetDouble(OfxPropertySetHandle p, const char* n, int i, double v) {
    return p ? (Props(p)->Set(n, i, v), kOfxStatOK) : kOfxStatErrBadHandle;
}
OfxStatus SetInt(OfxPropertySetHandle p, const char* n, int i, int v) {
    return p ? (Props(p)->Set(n, i, v), kOfxStatOK) : kOfxStatErrBadHandle;
}
OfxStatus SetPointerN(OfxPropertySetHandle p, const char* n, int c, void* const* v) { return SetN<void*>(p, n, c, v); }
// Here the stored type and the suite's type differ: V is const char*, and T(values[i]) copies each
// text into a std::string of the set's own.
OfxStatus SetStringN(OfxPropertySetHandle p, const char* n, int c, const char* const* v) {
    return SetN<std::string, const char*>(p, n, c, v);
}
OfxStatus SetDoubleN(OfxPropertySetHandle p, const char* n, int c, const double* v) { return SetN<double>(p, n, c, v); }
OfxStatus SetIntN(OfxPropertySetHandle p, const char* n, int c, const int* v) { return SetN<int>(p, n, c, v); }
OfxStatus GetPointer(OfxPropertySetHandle p, const char* n, int i, void** v) {
    return p ? Props(p)->Get(n, i, *v) : kOfxStatErrBadHandle;
}
OfxStatus GetString(OfxPropertySetHandle p, const char* n, int i, char** v) {
    if (!p) return kOfxStatErrBadHandle;
    // Asks Get for the address of the stored string, not a copy, because the plug-in receives a
    // bare char* that has to outlive this call. The text belongs to the property set and must not
    // be freed or written by the plug-in.
    const std::string* s = nullptr;
    const OfxStatus status = Props(p)->Get(n, i, s);
    *v = status == kOfxStatOK ? const_cast<char*>(s->c_str()) : nullptr;
    return status;
}
OfxStatus GetDouble(OfxPropertySetHandle p, const char* n, int i, double* v) {
    return p ? Props(p)->Get(n, i, *v) : kOfxStatErrBadHandle;
}
OfxStatus GetInt(OfxPropertySetHandle p, const char* n, int i, int* v) {
    return p ? Props(p)->Get(n, i, *v) : kOfxStatErrBadHandle;
}
OfxStatus GetPointerN(OfxPropertySetHandle p, const char* n, int c, void** v) { return GetN<void*>(p, n, c, v); }
// Goes through GetString, not GetN, since the results are pointers into the store. On a failure at
// index i the entries before it are filled and v[i] is null.
OfxStatus GetStringN(OfxPropertySetHandle p, const char* n, int c, char** v) {
    for (int i = 0; i < c; ++i)
        if (OfxStatus s = GetString(p, n, i, &v[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}
OfxStatus GetDoubleN(OfxPropertySetHandle p, const char* n, int c, double* v) { return GetN<double>(p, n, c, v); }
OfxStatus GetIntN(OfxPropertySetHandle p, const char* n, int c, int* v) { return GetN<int>(p, n, c, v); }
OfxStatus Reset(OfxPropertySetHandle, const char*) { return kOfxStatErrUnsupported; }
OfxStatus Dimension(OfxPropertySetHandle p, const char* n, int* count) {
    if (!p) return kOfxStatErrBadHandle;
    *count = Props(p)->Dimension(n);
    // A missing property still writes its -1 to the caller's count before the error is returned.
    return *count < 0 ? kOfxStatErrUnknown : kOfxStatOK;
}

// The initialisers are matched to the suite's fields by position, so their order has to follow the
// struct in the OpenFX header.
const OfxPropertySuiteV1 kPropertySuite = {
    SetPointer, SetString, SetDouble, SetInt,      SetPointerN, SetStringN, SetDoubleN, SetIntN, GetPointer,
    GetString,  GetDouble, GetInt,    GetPointerN, GetStringN,  GetDoubleN, GetIntN,    Reset,   Dimension,
};

// The image effect suite.
OfxStatus GetPropertySet(OfxImageEffectHandle e, OfxPropertySetHandle* p) {
    if (!e) return kOfxStatErrBadHandle;
    *p = EffectOf(e)->props.handle();
    return kOfxStatOK;
}
OfxStatus GetParamSet(OfxImageEffectHandle e, OfxParamSetHandle* p) {
    if (!e) return kOfxStatErrBadHandle;
    *p = reinterpret_cast<OfxParamSetHandle>(&EffectOf(e)->params);
    return kOfxStatOK;
}
OfxStatus ClipDefine(OfxImageEffectHandle e, const char* name, OfxPropertySetHandle* p) {
    if (!e || !name) return kOfxStatErrBadHandle;
    Effect& effect = *EffectOf(e);
    // Clip names are unique within an effect, because Find returns the first match and a second
    // clip of the same name could never be reached.
    if (effect.Find(name)) return kOfxStatErrExists;
    // Held by unique_ptr so that the Clip keeps its address when the vector grows; handles given
    // out earlier point straight at it.
    effect.clips.push_back(std::make_unique<Clip>());
    Clip& clip = *effect.clips.back();
    clip.name = name;
    clip.props.Set(kOfxPropType, 0, std::string(kOfxTypeClip));
    clip.props.Set(kOfxPropName, 0, std::string(name));
    if (p) *p = clip.props.handle();
    return kOfxStatOK;
}
OfxStatus ClipGetHandle(OfxImageEffectHandle e, const char* name, OfxImageClipHandle* clip, OfxPropertySetHandle* p) {
    NoteClipCall();
    if (!e || !name) return kOfxStatErrBadHandle;
    Clip* c = EffectOf(e)->Find(name);
    if (!c) return kOfxStatErrUnknown;
    *clip = reinterpret_cast<OfxImageClipHandle>(c);
    if (p) *p = c->props.handle();
    return kOfxStatOK;
}
OfxStatus ClipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* p) {
    NoteClipCall();
    if (!clip) return kOfxStatErrBadHandle;
    *p = ClipOf(clip)->props.handle();
    return kOfxStatOK;
}
OfxStatus ClipGetImage(OfxImageClipHandle clip, OfxTime, const OfxRectD*, OfxPropertySetHandle* image) {
    NoteClipCall();
    if (!clip) return kOfxStatErrBadHandle;
    // Chooses by clip name: the standard source clip gets this thread's source image, the output
    // clip its output image, and another name gets none. The time and region arguments are
    // ignored, so the whole image is handed over. Outside Render both pointers are null and the
    // call fails.
    const std::string& name = ClipOf(clip)->name;
    const Image* from = name == kOfxImageEffectSimpleSourceClipName ? tSource
                        : name == kOfxImageEffectOutputClipName     ? tOutput
                                                                    : nullptr;
    if (!from || !from->data) return kOfxStatFailed;  // no image there at this time
    // The image handle is a property set of its own, allocated per call and owned by the plug-in
    // until it calls ClipReleaseImage. Only the pixel pointer is stored, so the pixels remain the
    // caller's memory and are not copied.
    auto* p = new PropertySet;
    p->Set(kOfxPropType, 0, std::string(kOfxTypeImage));
    p->Set(kOfxImagePropData, 0, from->data);
    p->Set(kOfxImagePropRowBytes, 0, from->rowBytes);
    const int bounds[4] = {from->bounds.x1, from->bounds.y1, from->bounds.x2, from->bounds.y2};
    for (int i = 0; i < 4; ++i) p->Set(kOfxImagePropBounds, i, bounds[i]);
    p->Set(kOfxImageEffectPropPixelDepth, 0, std::string(from->depth));
    p->Set(kOfxImageEffectPropComponents, 0, std::string(from->components));
    p->Set(kOfxImageEffectPropPreMultiplication, 0, std::string(from->premultiplication));
    // Goes up only after the checks above have passed, so a failed fetch leaves no count to
    // balance. The counter is atomic because render threads share it.
    ++TestHost::current->imagesHeld_;
    *image = p->handle();
    return kOfxStatOK;
}
OfxStatus ClipReleaseImage(OfxPropertySetHandle image) {
    if (!image) return kOfxStatErrBadHandle;
    // Expects a handle from ClipGetImage, released once. Property sets of clips, parameters and
    // effects are members of those objects and must not come here.
    delete Props(image);
    --TestHost::current->imagesHeld_;
    return kOfxStatOK;
}
OfxStatus ClipGetRoD(OfxImageClipHandle, OfxTime, OfxRectD*) { return kOfxStatErrUnsupported; }
// Zero tells the plug-in to carry on, so a render is never cancelled by this host.
int Abort(OfxImageEffectHandle) { return 0; }
OfxStatus ImageMemoryAlloc(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*) { return kOfxStatErrUnsupported; }
OfxStatus ImageMemoryFree(OfxImageMemoryHandle) { return kOfxStatErrUnsupported; }
OfxStatus ImageMemoryLock(OfxImageMemoryHandle, void**) { return kOfxStatErrUnsupported; }
OfxStatus ImageMemoryUnlock(OfxImageMemoryHandle) { return kOfxStatErrUnsupported; }

// Matched by position as well. ImageMemoryFree and ImageMemoryUnlock share one signature, so
// swapping them would still compile.
const OfxImageEffectSuiteV1 kImageEffectSuite = {
    GetPropertySet,  GetParamSet,      ClipDefine,        ClipGetHandle, ClipGetPropertySet,
    ClipGetImage,    ClipReleaseImage, ClipGetRoD,        Abort,         ImageMemoryAlloc,
    ImageMemoryFree, ImageMemoryLock,  ImageMemoryUnlock,
};

// The parameter suite.
size_t Dimensions(const std::string& type) {
    // CreateInstance sizes Param::value by this number and ValueInto checks against it, so the two
    // stay in step. An RGB parameter has three values, a group has none, and the remaining types
    // count as one.
    if (type == kOfxParamTypeRGB) return 3;
    if (type == kOfxParamTypeGroup) return 0;
    return 1;
}
OfxStatus ParamDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* p) {
    if (!set || !type || !name) return kOfxStatErrBadHandle;
    ParamSet& params = *ParamsOf(set);
    if (params.Find(name)) return kOfxStatErrExists;
    // As with clips, the separate allocation keeps parameter handles valid while more parameters
    // are defined.
    params.params.push_back(std::make_unique<Param>());
    Param& param = *params.params.back();
    param.name = name, param.type = type;
    param.props.Set(kOfxPropType, 0, std::string(kOfxTypeParameter));
    param.props.Set(kOfxPropName, 0, std::string(name));
    param.props.Set(kOfxParamPropType, 0, std::string(type));
    if (p) *p = param.props.handle();
    return kOfxStatOK;
}
OfxStatus ParamGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param, OfxPropertySetHandle* p) {
    if (!set || !name) return kOfxStatErrBadHandle;
    Param* found = ParamsOf(set)->Find(name);
    if (!found) return kOfxStatErrUnknown;
    *param = reinterpret_cast<OfxParamHandle>(found);
    if (p) *p = found->props.handle();
    return kOfxStatOK;
}
OfxStatus ParamSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* p) {
    if (!set) return kOfxStatErrBadHandle;
    *p = ParamsOf(set)->props.handle();
    return kOfxStatOK;
}
OfxStatus ParamGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* p) {
    if (!param) return kOfxStatErrBadHandle;
    *p = ParamOf(param)->props.handle();
    return kOfxStatOK;
}
// Writes the stored doubles through the pointers the plug-in passed as variadic arguments. The
// compiler cannot check these: the plug-in must pass one pointer per dimension, int* for integer
// and boolean parameters and double* otherwise. An RGB value of {0, 1, 0} consumes three double*,
// and a boolean stored as 1.0 writes 1 through one int*.
OfxStatus ValueInto(const Param& param, va_list args) {
    const bool integral = param.type == kOfxParamTypeInteger || param.type == kOfxParamTypeBoolean;
    // Runs before the first va_arg, so nothing is read from the argument list on failure. A group,
    // with no values, ends here, and so does a descriptor's parameter, whose value list
    // ParamDefine leaves empty.
    if (param.value.size() != Dimensions(param.type) || param.value.empty()) return kOfxStatErrBadHandle;
    for (double v : param.value) {
        if (integral) {
            *va_arg(args, int*) = static_cast<int>(v);
        } else {
            *va_arg(args, double*) = v;
        }
    }
    return kOfxStatOK;
}
OfxStatus ParamGetValue(OfxParamHandle param, ...) {
    if (!param) return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, param);
    const OfxStatus s = ValueInto(*ParamOf(param), args);
    va_end(args);
    return s;
}
OfxStatus ParamGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    if (!param) return kOfxStatErrBadHandle;
    va_list args;
    // The variadic part starts after time here, not after param. The time itself is unused: a
    // parameter has one value for all times.
    va_start(args, time);
    const OfxStatus s = ValueInto(*ParamOf(param), args);
    va_end(args);
    return s;
}
OfxStatus ParamGetDerivative(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus ParamGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus ParamSetValue(OfxParamHandle, ...) { return kOfxStatErrUnsupported; }
OfxStatus ParamSetValueAtTime(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
// Parameters are not animated, and the key functions agree on that: there are zero keys, so a
// lookup by index is a bad index and a search by time finds nothing.
OfxStatus ParamGetNumKeys(OfxParamHandle, unsigned int* n) { return *n = 0, kOfxStatOK; }
OfxStatus ParamGetKeyTime(OfxParamHandle, unsigned int, OfxTime*) { return kOfxStatErrBadIndex; }
OfxStatus ParamGetKeyIndex(OfxParamHandle, OfxTime, int, int* i) { return *i = -1, kOfxStatFailed; }
OfxStatus ParamDeleteKey(OfxParamHandle, OfxTime) { return kOfxStatErrBadIndex; }
OfxStatus ParamDeleteAllKeys(OfxParamHandle) { return kOfxStatOK; }
OfxStatus ParamCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return kOfxStatErrUnsupported; }
OfxStatus ParamEditBegin(OfxParamSetHandle, const char*) { return kOfxStatOK; }
OfxStatus ParamEditEnd(OfxParamSetHandle) { return kOfxStatOK; }

// Positional like the other tables; ParamDefine must come first and ParamEditEnd last to match the
// suite struct.
const OfxParameterSuiteV1 kParameterSuite = {
    ParamDefine,         ParamGetHandle,     ParamSetGetPropertySet, ParamGetPropertySet, ParamGetValue,
    ParamGetValueAtTime, ParamGetDerivative, ParamGetIntegral,       ParamSetValue,       ParamSetValueAtTime,
    ParamGetNumKeys,     ParamGetKeyTime,    ParamGetKeyIndex,       ParamDeleteKey,      ParamDeleteAllKeys,
    ParamCopy,           ParamEditBegin,     ParamEditEnd,
};

// The memory suite.
OfxStatus MemoryAlloc(void*, size_t bytes, void** data) {
    *data = std::malloc(bytes ? bytes : 1);
    // malloc(0) is allowed to return null, so a request for 0 bytes is raised to 1 above. Null
    // here therefore means that memory ran out.
    return *data ? kOfxStatOK : kOfxStatErrMemory;
}
OfxStatus MemoryFree(void* data) { return std::free(data), kOfxStatOK; }
const OfxMemorySuiteV1 kMemorySuite = {MemoryAlloc, MemoryFree};

// The multi-thread suite: threads of its own, mutexes of the standard
// library.
struct Mutex {
    // Recursive, so a thread that holds the lock can take it again, by lock or try_lock, and must
    // unlock it as many times as it locked it.
    std::recursive_mutex m;
};
// Starts n threads, passes each its index and the total, and waits for them all; with n = 0 it
// returns at once. The calling thread runs none of the work itself. The image pointers are
// thread-local and null in these new threads, so the plug-in has to fetch its images on the thread
// that Render was called from.
OfxStatus MultiThread(OfxThreadFunctionV1 func, unsigned int n, void* arg) {
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < n; ++i) threads.emplace_back(func, i, n, arg);
    for (std::thread& t : threads) t.join();
    return kOfxStatOK;
}
// hardware_concurrency() may return 0 when the number is not known, hence the floor of 1.
OfxStatus NumCPUs(unsigned int* n) { return *n = std::max(1u, std::thread::hardware_concurrency()), kOfxStatOK; }
OfxStatus ThreadIndex(unsigned int* i) { return *i = 0, kOfxStatOK; }
int IsSpawnedThread() { return 0; }
// The second argument is ignored and the mutex starts unlocked. It lives on the heap until the
// plug-in passes it to MutexDestroy.
OfxStatus MutexCreate(OfxMutexHandle* m, int) {
    *m = reinterpret_cast<OfxMutexHandle>(new Mutex);
    return kOfxStatOK;
}
OfxStatus MutexDestroy(const OfxMutexHandle m) { return delete reinterpret_cast<Mutex*>(m), kOfxStatOK; }
OfxStatus MutexLock(const OfxMutexHandle m) { return reinterpret_cast<Mutex*>(m)->m.lock(), kOfxStatOK; }
OfxStatus MutexUnLock(const OfxMutexHandle m) { return reinterpret_cast<Mutex*>(m)->m.unlock(), kOfxStatOK; }
OfxStatus MutexTryLock(const OfxMutexHandle m) {
    return reinterpret_cast<Mutex*>(m)->m.try_lock() ? kOfxStatOK : kOfxStatFailed;
}
// The destroy, lock, unlock and try-lock entries share one signature, so only their order here
// keeps them apart.
const OfxMultiThreadSuiteV1 kMultiThreadSuite = {MultiThread,  NumCPUs,   ThreadIndex, IsSpawnedThread, MutexCreate,
                                                 MutexDestroy, MutexLock, MutexUnLock, MutexTryLock};

// The plug-in reaches this through host_.fetchSuite. A null result tells it that the suite, or a
// version other than 1, is not offered. The tables are constants of the program, so the pointers
// outlive a TestHost.
const void* FetchSuite(OfxPropertySetHandle, const char* name, int version) {
    if (!name || version != 1) return nullptr;
    // Made a std::string so that the comparisons below are by text; comparing the raw pointers
    // would fail for equal names held in the plug-in's own binary.
    const std::string n = name;
    if (n == kOfxPropertySuite) return &kPropertySuite;
    if (n == kOfxImageEffectSuite) return &kImageEffectSuite;
    if (n == kOfxParameterSuite) return &kParameterSuite;
    if (n == kOfxMemorySuite) return &kMemorySuite;
    if (n == kOfxMultiThreadSuite) return &kMultiThreadSuite;
    return nullptr;
}

}  // namespace

void PropertySet::Set(const std::string& name, int index, Value v) {
    // Each set has its own lock, since threads rendering through one instance read the same
    // property sets.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Value>& values = values_[name];
    // Grows the list up to index and fills the new places with copies of v, so they have its type
    // and not the variant's default, an int 0. Setting index 2 of a new property to 1.0 gives
    // {1.0, 1.0, 1.0}. The copies are made here, before v is moved from on the next line.
    if (index >= static_cast<int>(values.size())) values.resize(static_cast<size_t>(index) + 1, v);
    values[static_cast<size_t>(index)] = std::move(v);
}

template <class T>
OfxStatus PropertySet::Get(const std::string& name, int index, T& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(name);
    if (it == values_.end()) return kOfxStatErrUnknown;
    if (index < 0 || index >= static_cast<int>(it->second.size())) return kOfxStatErrBadIndex;
    const Value& v = it->second[static_cast<size_t>(index)];
    if constexpr (std::is_same_v<T, const std::string*>) {
        if (!std::holds_alternative<std::string>(v)) return kOfxStatErrValue;
        out = &std::get<std::string>(v);  // stays while the property is not set again
    } else {
        if (!std::holds_alternative<T>(v)) return kOfxStatErrValue;
        out = std::get<T>(v);
    }
    return kOfxStatOK;
}
// The template's body is in this source file, so other files that include the header can link only
// against the types instantiated here. A new value type needs its own line.
template OfxStatus PropertySet::Get(const std::string&, int, int&) const;
template OfxStatus PropertySet::Get(const std::string&, int, double&) const;
template OfxStatus PropertySet::Get(const std::string&, int, std::string&) const;
template OfxStatus PropertySet::Get(const std::string&, int, void*&) const;
template OfxStatus PropertySet::Get(const std::string&, int, const std::string*&) const;

bool PropertySet::Has(const std::string& name) const { return Dimension(name) >= 0; }

// Returns -1 for a missing property, which Has and the loop in All rely on.
int PropertySet::Dimension(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(name);
    return it == values_.end() ? -1 : static_cast<int>(it->second.size());
}

template <class T>
static std::vector<T> All(const PropertySet& p, const std::string& name) {
    std::vector<T> out;
    // A missing property has dimension -1, so the loop does not run and the list is empty. Values
    // of another type are skipped: Ints on a property of doubles gives an empty list, not an
    // error.
    for (int i = 0; i < p.Dimension(name); ++i) {
        T v{};
        if (p.Get(name, i, v) == kOfxStatOK) out.push_back(v);
    }
    return out;
}
std::vector<int> PropertySet::Ints(const std::string& name) const { return All<int>(*this, name); }
std::vector<double> PropertySet::Doubles(const std::string& name) const { return All<double>(*this, name); }
std::vector<std::string> PropertySet::Strings(const std::string& name) const { return All<std::string>(*this, name); }
std::string PropertySet::String(const std::string& name) const {
    std::string s;
    // The status is dropped on purpose of the result: when Get fails, s is still the empty string
    // it started as.
    Get(name, 0, s);
    return s;
}

Param* ParamSet::Find(const std::string& name) const {
    for (const auto& p : params)
        if (p->name == name) return p.get();
    return nullptr;
}

Clip* Effect::Find(const std::string& name) const {
    for (const auto& c : clips)
        if (c->name == name) return c.get();
    return nullptr;
}

// Only prepares the host's own data; the plug-in is not called until Load. The plug-in object is
// not owned and has to outlive this host.
TestHost::TestHost(OfxPlugin* plugin) : plugin_(plugin) {
    current = this;
    hostProps_.Set(kOfxPropType, 0, std::string(kOfxTypeImageEffectHost));
    hostProps_.Set(kOfxPropName, 0, std::string("org.lunsen.testhost"));
    hostProps_.Set(kOfxPropLabel, 0, std::string("lunsen test host"));
    // The OfxHost carries addresses of members of this object, so the host must stay in place and
    // alive for as long as the plug-in may use it.
    host_.host = hostProps_.handle();
    host_.fetchSuite = FetchSuite;
    descriptor_.props.Set(kOfxPropType, 0, std::string(kOfxTypeImageEffect));
}

TestHost::~TestHost() { current = nullptr; }

OfxStatus TestHost::Call(const char* action, const void* handle, PropertySet* in, PropertySet* out) {
    return plugin_->mainEntry(action, handle, in ? in->handle() : nullptr, out ? out->handle() : nullptr);
}

OfxStatus TestHost::Load() {
    // The host pointer is handed over before the load action, so the plug-in can already fetch
    // suites while it handles that action.
    plugin_->setHost(&host_);
    return Call(kOfxActionLoad, nullptr);
}

OfxStatus TestHost::Describe() { return Call(kOfxActionDescribe, &descriptor_); }

OfxStatus TestHost::DescribeInContext(const std::string& context) {
    // Each context gets an Effect of its own, separate from descriptor_, and the parameters and
    // clips the plug-in defines during the call land in it.
    auto effect = std::make_unique<Effect>();
    effect->props.Set(kOfxPropType, 0, std::string(kOfxTypeImageEffect));
    effect->props.Set(kOfxImageEffectPropContext, 0, context);
    PropertySet in;
    in.Set(kOfxImageEffectPropContext, 0, context);
    const OfxStatus s = Call(kOfxImageEffectActionDescribeInContext, effect.get(), &in);
    // Stored whatever the status, so a test can look at what was defined even after a failure.
    // Describing the same context again replaces the earlier Effect, and handles or references
    // into it become invalid.
    contexts_[context] = std::move(effect);
    return s;
}

std::unique_ptr<Effect> TestHost::CreateInstance(const std::string& context, OfxStatus& status) {
    // at() throws std::out_of_range when the context was never described, so DescribeInContext has
    // to come first.
    const Effect& from = *contexts_.at(context);
    auto instance = std::make_unique<Effect>();
    instance->props.Set(kOfxPropType, 0, std::string(kOfxTypeImageEffectInstance));
    instance->props.Set(kOfxImageEffectPropContext, 0, context);
    // Only names, types and defaults carry over. The instance gets property sets of its own, so
    // ranges, labels and the like set on the descriptor are not found on the instance.
    for (const auto& p : from.params.params) {
        instance->params.params.push_back(std::make_unique<Param>());
        Param& param = *instance->params.params.back();
        param.name = p->name, param.type = p->type;
        param.props.Set(kOfxPropType, 0, std::string(kOfxTypeParameterInstance));
        const size_t n = Dimensions(p->type);
        // The default may be stored as doubles or as ints, depending on which property function
        // the plug-in used, and the list of the other type comes back empty. An RGB default {0.0,
        // 1.0, 0.0} comes from doubles, an integer default 128 from ints as 128.0, and a parameter
        // without a numeric default gets 0.0. A group has n = 0 and keeps no value.
        const std::vector<double> doubles = p->props.Doubles(kOfxParamPropDefault);
        const std::vector<int> ints = p->props.Ints(kOfxParamPropDefault);
        for (size_t i = 0; i < n; ++i)
            param.value.push_back(i < doubles.size() ? doubles[i] : i < ints.size() ? ints[i] : 0.0);
    }
    for (const auto& c : from.clips) {
        instance->clips.push_back(std::make_unique<Clip>());
        instance->clips.back()->name = c->name;
        instance->clips.back()->props.Set(kOfxPropName, 0, c->name);
    }
    // Brackets just the create action, so NoteClipCall counts nothing outside it. The flag is a
    // plain bool shared by all threads, so no other thread may make clip calls on this host
    // meanwhile.
    creating_ = true;
    status = Call(kOfxActionCreateInstance, instance.get());
    creating_ = false;
    // With a status other than kOfxStatOK the new Effect is freed here, without a destroy action,
    // and handles the plug-in kept to it are dead.
    if (status != kOfxStatOK) return nullptr;
    return instance;
}

OfxStatus TestHost::Render(Effect& instance, const Image& source, const Image& output, double time) {
    PropertySet in;
    in.Set(kOfxPropTime, 0, time);
    // The render window is the output's full bounds, so the plug-in is asked for the whole output
    // image in one call.
    const int window[4] = {output.bounds.x1, output.bounds.y1, output.bounds.x2, output.bounds.y2};
    for (int i = 0; i < 4; ++i) in.Set(kOfxImageEffectPropRenderWindow, i, window[i]);
    // Written as 1.0, not 1: an int would be stored as an int, and reading it as a double would
    // then give kOfxStatErrValue.
    in.Set(kOfxImageEffectPropRenderScale, 0, 1.0);
    in.Set(kOfxImageEffectPropRenderScale, 1, 1.0);
    // Set right before the action and cleared right after it, because they point at the caller's
    // images, which may be gone once Render returns. Being per thread, they let renders on several
    // threads each see their own images.
    tSource = &source, tOutput = &output;
    const OfxStatus s = Call(kOfxImageEffectActionRender, &instance, &in);
    tSource = tOutput = nullptr;
    return s;
}

// Takes ownership. The Effect is still alive during the action, so the plug-in can use its handles
// there, and it is freed afterwards whatever the status.
OfxStatus TestHost::DestroyInstance(std::unique_ptr<Effect> instance) {
    return Call(kOfxActionDestroyInstance, instance.get());
}

OfxStatus TestHost::Unload() { return Call(kOfxActionUnload, nullptr); }

}  // namespace ofx_test
