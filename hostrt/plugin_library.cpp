// Loads a plug-in library at run time and finds its one export.
#include <stdexcept>

#include "hostrt/hostrt.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostrt {

namespace {
// Looked up by this exact string on both platforms, so a plug-in must export it without C++ name
// mangling.
constexpr const char* kEntryName = "EntryPointFunc";
}

#ifdef _WIN32

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        throw std::runtime_error("cannot load plug-in '" + path + "' (Windows error " + std::to_string(GetLastError()) +
                                 ")");
    FARPROC proc = GetProcAddress(module, kEntryName);
    if (!proc) {
        // A constructor that throws never gets its destructor run, so the module has to be
        // released here.
        FreeLibrary(module);
        throw std::runtime_error("plug-in '" + path + "' does not export " + kEntryName);
    }
    handle_ = module;
    // Through the generic function type, which converts to any other.
    entry_ = reinterpret_cast<PF_EntryPointFunc>(reinterpret_cast<void (*)()>(proc));
}

// Unloading leaves any pointer obtained from entry() dangling, so this object must outlive every
// Host that calls through it.
PluginLibrary::~PluginLibrary() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

#else

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the plug-in's symbols from resolving references in libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        // dlerror may return null, which must not be appended to a std::string.
        throw std::runtime_error("cannot load plug-in '" + path + "': " + (why ? why : "unknown error"));
    }
    dlerror();
    void* symbol = dlsym(library, kEntryName);
    if (!symbol) {
        dlclose(library);
        throw std::runtime_error("plug-in '" + path + "' does not export " + kEntryName);
    }
    handle_ = library;
    entry_ = reinterpret_cast<PF_EntryPointFunc>(symbol);
}

PluginLibrary::~PluginLibrary() {
    if (handle_) dlclose(handle_);
}

#endif

}  // namespace hostrt
