// Built-in ThreadSanitizer suppressions for TSan builds of the renderer
// (the runtime asks for them at start; other builds never call this).
// OpenImageIO comes from the system, built without TSan: the locks and
// atomics of its string table and thread pool are invisible to the
// sanitizer, which then reports races between threads that each use the
// library correctly. Reports whose stacks pass through lunsen's own code
// only are not affected.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libOpenImageIO_Util.so\n"
           "race:libOpenImageIO.so\n"
           "race:libOpenEXR\n"
           "race:libtiff.so\n";
}
