// Whole-file writes that never leave a half-written file in place.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/containers.h"
#include "platform/os/file.h"
#include "platform/os/file_internal.h"
#include "platform/os/handle.h"

namespace platform::os {
namespace {

constexpr const char* kTemporaryMark = ".~";
constexpr const char* kTemporaryEnd = ".tmp";

std::atomic<uint32_t> g_temporaryCounter{0};

// The temporaries this process is writing now, so that a write of another
// thread does not take them for leftovers.
std::mutex g_writingLock;
platform::Vector<platform::String> g_writing;

// Unique among the threads and processes that may write the same file:
// "<target>.~<process>-<counter>.tmp".
platform::String TemporaryNameBeside(const platform::String& path) {
    return path + kTemporaryMark + ToString(getpid()) + "-" + ToString(g_temporaryCounter.fetch_add(1)) + kTemporaryEnd;
}

bool AllDigits(const platform::String& text) {
    return !text.empty() && text.size() <= 10 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// The writing process of a temporary of `base` named `name`; 0 when the name
// is no such temporary.
pid_t TemporaryOwner(const platform::String& base, const platform::String& name) {
    const platform::String prefix = base + kTemporaryMark;
    const size_t endLength = std::char_traits<char>::length(kTemporaryEnd);
    if (name.size() <= prefix.size() + endLength || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - endLength, endLength, kTemporaryEnd) != 0) {
        return 0;
    }
    const platform::String middle = name.substr(prefix.size(), name.size() - prefix.size() - endLength);
    const size_t dash = middle.find('-');
    if (dash == String::npos || !AllDigits(middle.substr(0, dash)) || !AllDigits(middle.substr(dash + 1))) return 0;
    const unsigned long owner = std::strtoul(middle.substr(0, dash).c_str(), nullptr, 10);
    return owner > 0 && owner <= 0x7FFFFFFF ? static_cast<pid_t>(owner) : 0;
}

// A temporary is left over when its writer has ended: a process that is gone,
// or this one when none of its writes holds the name (a process of the same
// number before this one).
bool LeftOver(pid_t owner, const platform::String& path) {
    if (owner == getpid()) {
        std::lock_guard<std::mutex> lock(g_writingLock);
        return std::find(g_writing.begin(), g_writing.end(), path) == g_writing.end();
    }
    return kill(owner, 0) != 0 && errno == ESRCH;
}

// Removes the temporaries of the file `base` in `folder` that writes killed
// part-way left behind; `prefix` is what the file's path has before `base`,
// so that the names compare with those of this process's writes.
void RemoveLeftOverTemporaries(const String& folder, const String& prefix, const String& base) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    platform::Vector<platform::String> leftOvers;
    while (const dirent* entry = readdir(directory)) {
        const platform::String name = entry->d_name;
        const pid_t owner = TemporaryOwner(base, name);
        if (owner != 0 && LeftOver(owner, prefix + name)) leftOvers.push_back(prefix + name);
    }
    closedir(directory);
    for (const platform::String& path : leftOvers) unlink(path.c_str());
}

// Makes a rename in `folder` durable; a folder that cannot be synced (some
// file systems refuse) leaves the rename as the system keeps it.
void SyncFolder(const platform::String& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

class WritingName {
public:
    explicit WritingName(const platform::String& path) : mPath(path) {
        std::lock_guard<std::mutex> lock(g_writingLock);
        g_writing.push_back(mPath);
    }
    ~WritingName() {
        std::lock_guard<std::mutex> lock(g_writingLock);
        g_writing.erase(std::find(g_writing.begin(), g_writing.end(), mPath));
    }
    WritingName(const WritingName&) = delete;
    WritingName& operator=(const WritingName&) = delete;

private:
    platform::String mPath;
};

}  // namespace

bool WriteFileReplacing(const char* path, const void* data, size_t size) {
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size != 0)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const platform::String target = ResolvePath(path);
    const size_t slash = target.rfind('/');
    const platform::String folder = slash == platform::String::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const platform::String prefix = slash == platform::String::npos ? platform::String() : target.substr(0, slash + 1);
    const platform::String base = slash == platform::String::npos ? target : target.substr(slash + 1);
    const platform::String temporary = TemporaryNameBeside(target);
    const WritingName writing(temporary);
    RemoveLeftOverTemporaries(folder, prefix, base);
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
        return false;
    }
    SyncFolder(folder);
    SetLastError(kErrorSuccess);
    return true;
}

}  // namespace platform::os
