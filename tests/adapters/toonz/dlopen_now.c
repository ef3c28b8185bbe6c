/* Preloaded into OpenToonz's programs on Linux (LD_PRELOAD): their plug-in
 * loader calls dlopen with RTLD_LOCAL alone, a mode glibc refuses since it
 * names neither RTLD_LAZY nor RTLD_NOW, so no plug-in loads. This adds
 * RTLD_NOW to such calls and passes every call on to the real dlopen. */
#define _GNU_SOURCE
#include <dlfcn.h>

__attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    static void* (*real)(const char*, int);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "dlopen");
    if (!real) return 0;
    if ((mode & (RTLD_LAZY | RTLD_NOW)) == 0) mode |= RTLD_NOW;
    return real(file, mode);
}
