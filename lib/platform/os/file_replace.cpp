// Whole-file writes that never leave a half-written file in place.

#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/os/file.h"
#include "platform/os/file_internal.h"
#include "platform/os/handle.h"

namespace platform::os {
namespace {

std::atomic<uint32_t> g_temporaryCounter{0};

// Unique among the threads and processes that may write the same file.
std::string TemporaryNameBeside(const std::string& path) {
    return path + ".~" + std::to_string(getpid()) + "-" + std::to_string(g_temporaryCounter.fetch_add(1)) + ".tmp";
}

}  // namespace

bool WriteFileReplacing(const char* path, const void* data, size_t size) {
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size != 0)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::string target = ResolvePath(path);
    const std::string temporary = TemporaryNameBeside(target);
    // The name is this call's own: nothing to look up without regard to case.
    File* file = OpenResolvedFile(temporary, FileAccess::kWrite, FileDisposition::kCreateNew);
    if (file == nullptr) return false;
    size_t written = 0;
    bool ok = WriteFile(file, data, size, &written);
    if (ok && written != size) {
        ok = false;
        SetLastError(kErrorHandleEof);
    }
    ok = ok && FlushFile(file);
    uint32_t error = GetLastError();
    CloseFile(file);
    if (ok) {
        ok = MoveFile(temporary.c_str(), target.c_str());
        error = GetLastError();
    }
    if (!ok) {
        DeleteFile(temporary.c_str());
        SetLastError(error != kErrorSuccess ? error : kErrorAccessDenied);
    }
    return ok;
}

}  // namespace platform::os
