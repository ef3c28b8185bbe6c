// Preloaded into the renderer by the interrupt tests: starts a thread before
// main that never blocks a signal, so a signal sent to the process may land
// on it, as on the worker threads numerical libraries start when loaded.
#include <pthread.h>
#include <unistd.h>

namespace {

void* SleepForever(void*) {
    for (;;) ::pause();
    return nullptr;
}

__attribute__((constructor)) void StartEarlyThread() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, SleepForever, nullptr) == 0) pthread_detach(thread);
}

}  // namespace
