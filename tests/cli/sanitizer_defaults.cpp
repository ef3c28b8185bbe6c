// Built-in ThreadSanitizer suppressions for TSan builds of the CLI tests,
// which read and write pictures with the system's OpenImageIO too. That
// library is built without TSan, so its own locks and atomics are invisible
// to the sanitizer (see cli/sanitizer_defaults.cpp).
extern "C" const char* __tsan_default_suppressions() {
    return "race:libOpenImageIO_Util.so\n"
           "race:libOpenImageIO.so\n"
           "race:libOpenEXR\n"
           "race:libtiff.so\n";
}
