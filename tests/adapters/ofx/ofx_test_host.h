// A small OpenFX host for the tests: it drives a plug-in through the
// actions in the order the standard gives (load, describe, describe in a
// context, create an instance, render, destroy it, unload) and offers the
// property, image effect, parameter, memory and multi-thread suites over a
// plain property store. Loading the binary is the caller's (dlopen natively,
// LoadLibrary under wine), so this file builds for both.
//
// The host's images for a render are the caller's memory: Render() hands
// them to the plug-in's clipGetImage calls of that thread, so several
// threads may render through one instance at once.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "adapters/ofx/api/ofx_image_effect.h"

namespace ofx_test {

using Value = std::variant<int, double, std::string, void*>;

// A property set: each property a list of values of one type.
class PropertySet {
public:
    void Set(const std::string& name, int index, Value v);
    // kOfxStatErrUnknown when missing, kOfxStatErrBadIndex past its end,
    // kOfxStatErrValue of another type.
    template <class T>
    OfxStatus Get(const std::string& name, int index, T& out) const;
    bool Has(const std::string& name) const;
    int Dimension(const std::string& name) const;  // -1 when missing
    // The values of a property as the test wants them (defaults when missing).
    std::vector<int> Ints(const std::string& name) const;
    std::vector<double> Doubles(const std::string& name) const;
    std::vector<std::string> Strings(const std::string& name) const;
    std::string String(const std::string& name) const;  // the first, or ""
    OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Value>> values_;
};

struct Param {
    std::string name, type;
    PropertySet props;
    std::vector<double> value;  // one a dimension; integers and booleans too
};

struct ParamSet {
    PropertySet props;
    std::vector<std::unique_ptr<Param>> params;  // in the order defined
    Param* Find(const std::string& name) const;
};

struct Clip {
    std::string name;
    PropertySet props;
};

// A plug-in descriptor, a descriptor in a context, or an instance.
struct Effect {
    PropertySet props;
    ParamSet params;
    std::vector<std::unique_ptr<Clip>> clips;
    Clip* Find(const std::string& name) const;
};

// One image the host hands for a clip; without data, the clip has none at
// that time (clipGetImage fails, as for an unconnected source).
struct Image {
    void* data = nullptr;
    int rowBytes = 0;
    OfxRectI bounds{};
    const char* depth = kOfxBitDepthByte;
    const char* components = kOfxImageComponentRGBA;
    const char* premultiplication = kOfxImageUnPreMultiplied;
};

class TestHost {
public:
    explicit TestHost(OfxPlugin* plugin);
    ~TestHost();

    // The actions, in order. Each returns the plug-in's status.
    OfxStatus Load();
    OfxStatus Describe();
    OfxStatus DescribeInContext(const std::string& context);
    // A new instance in a context described before, its parameters at their
    // defaults; nullptr (and the status) when the plug-in refused it.
    std::unique_ptr<Effect> CreateInstance(const std::string& context, OfxStatus& status);
    OfxStatus Render(Effect& instance, const Image& source, const Image& output, double time = 0);
    OfxStatus DestroyInstance(std::unique_ptr<Effect> instance);
    OfxStatus Unload();

    Effect& descriptor() { return descriptor_; }
    Effect& contextDescriptor(const std::string& context) { return *contexts_.at(context); }

    // What the plug-in did that it should not: clip calls while an
    // instance was created, images not released.
    int clipCallsInCreateInstance() const { return clipCallsInCreate_.load(); }
    int imagesHeld() const { return imagesHeld_.load(); }

    // For the suites (the host is one per process at a time).
    static TestHost* current;
    std::atomic<int> clipCallsInCreate_{0};
    std::atomic<int> imagesHeld_{0};
    bool creating_ = false;

private:
    OfxStatus Call(const char* action, const void* handle, PropertySet* in = nullptr, PropertySet* out = nullptr);

    OfxPlugin* plugin_;
    OfxHost host_{};
    PropertySet hostProps_;
    Effect descriptor_;
    std::map<std::string, std::unique_ptr<Effect>> contexts_;
};

}  // namespace ofx_test
