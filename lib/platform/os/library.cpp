#include "platform/os/library.h"

#include <dlfcn.h>
#include <strings.h>

namespace platform::os {
namespace {

struct KnownLibrary {
    const char* windowsName;
    const char* linuxName;  // null: no counterpart here
};

// Windows libraries that the program loads by name. ntdll's timer-resolution
// calls have no counterpart: the caller falls back to the multimedia timer.
constexpr KnownLibrary kKnownLibraries[] = {
    {"lz4.dll", "liblz4.so.1"},
    {"ntdll.dll", nullptr},
};

}  // namespace

Library* LoadLibrary(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    const char* file = name;
    for (const KnownLibrary& known : kKnownLibraries) {
        if (strcasecmp(name, known.windowsName) == 0) {
            file = known.linuxName;
            break;
        }
    }
    if (file == nullptr) return nullptr;
    return static_cast<Library*>(dlopen(file, RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(Library* library, const char* symbol) {
    if (library == nullptr || symbol == nullptr) return nullptr;
    return dlsym(library, symbol);
}

bool FreeLibrary(Library* library) { return library != nullptr && dlclose(library) == 0; }

}  // namespace platform::os
