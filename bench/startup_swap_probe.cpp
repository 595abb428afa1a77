// Preloaded (LD_PRELOAD) into each program that bench_startup starts: the
// program's first buffer swap, once the real swap has returned, writes the
// moment (steady clock, nanoseconds) and the process's resident memory then
// (kB) to the file that ZANT_STARTUP_REPORT names and ends the process at
// once. The programs themselves are not
// changed: the game is the game as the player starts it. Leaving is not part
// of the start-up.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

struct SDL_Window;

namespace {

// The resident set of the process in kB, from /proc/self/status; 0 when it
// cannot be read.
long long ResidentKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    long long kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %lld", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real == nullptr) _exit(3);
    real(window);
    const auto shown = std::chrono::steady_clock::now().time_since_epoch();
    const char* path = std::getenv("ZANT_STARTUP_REPORT");
    FILE* report = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (report == nullptr) _exit(2);
    std::fprintf(report, "%lld %lld\n", static_cast<long long>(std::chrono::nanoseconds(shown).count()),
                 ResidentKilobytes());
    std::fclose(report);
    _exit(0);
}
