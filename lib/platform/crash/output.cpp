// The executable's module and path, and output through plain descriptors.

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/crash/crash.h"
#include "platform/crash/crash_internal.h"

namespace platform::crash {
namespace {

// Null means no base is stored yet. An executable loaded at base 0 looks the same, so
// GetExecutableModule then asks the loader again on each call.
std::atomic<void*> gExecutableModule{nullptr};

// The first object the loader lists is the executable.
int TakeFirstObject(dl_phdr_info* info, size_t, void* result) {
    *static_cast<uintptr_t*>(result) = static_cast<uintptr_t>(info->dlpi_addr);
    // A nonzero return stops dl_iterate_phdr, so later objects cannot overwrite the first one's
    // base.
    return 1;
}

}  // namespace

void CacheExecutableModule() {
    uintptr_t base = 0;
    dl_iterate_phdr(&TakeFirstObject, &base);
    gExecutableModule.store(reinterpret_cast<void*>(base));
}

void* GetExecutableModule() {
    void* module = gExecutableModule.load();
    if (module == nullptr) {
        CacheExecutableModule();
        module = gExecutableModule.load();
    }
    return module;
}

size_t GetModuleFileName(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    // readlink adds no terminator, so one byte is held back for it: a size of 8 takes at most 7
    // bytes of path. A longer path is cut without notice.
    const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[length] = '\0';
    return static_cast<size_t>(length);
}

int CreateOutputFile(const char* path) {
    if (path == nullptr) return -1;
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool WriteOutputFile(int file, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(file, bytes, size);
        // A signal that interrupts the call before a byte is written only repeats it; any other
        // error, or a write of 0 bytes, gives up. Short writes go on from where they stopped.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void CloseOutputFile(int file) {
    // Takes the -1 that CreateOutputFile returns on failure.
    if (file >= 0) close(file);
}

bool RemoveOutputFile(const char* path) { return path != nullptr && unlink(path) == 0; }

void WriteStandardError(const char* text, size_t size) {
    if (text != nullptr) WriteOutputFile(STDERR_FILENO, text, size);
}

}  // namespace platform::crash
