#include "platform/os/process.h"

#include <fcntl.h>
#include <initializer_list>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/os/containers.h"
#include "platform/os/kernel_object.h"

namespace platform::os {
namespace {

struct LocaleLcid {
    std::string_view prefix;  // language, or language and territory
    uint32_t lcid;
};

// First match wins, so the Chinese territories come before plain Chinese.
constexpr LocaleLcid kLocaleLcids[] = {
    {"ja", 1041}, {"ko", 1042}, {"zh_TW", 1028}, {"zh_HK", 1028}, {"zh", 2052}, {"fr", 1036},
};
constexpr uint32_t kEnglishLcid = 1033;

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Whether a locale name ("ko_KR.UTF-8", "fr@euro", "ja") starts with `prefix`
// as a whole part: "kok_IN" (Konkani) is not Korean.
bool LocaleStartsWith(std::string_view locale, std::string_view prefix) {
    if (locale.substr(0, prefix.size()) != prefix) return false;
    return locale.size() == prefix.size() || std::string_view("_.@").find(locale[prefix.size()]) != std::string_view::npos;
}

// The single-instance lock. Closing its file gives the lock up.
class InstanceLock final : public KernelObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::kInstanceLock;

    explicit InstanceLock(int file) : KernelObject(kKind), mFile(file) {}
    ~InstanceLock() override {
        if (mFile >= 0) close(mFile);
    }

    // Only closed, never waited on.
    uint32_t wait(uint32_t) override {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
    }

private:
    const int mFile;  // -1 when another process holds the lock
};

// Whether only this user can change what the folder holds: a folder of the
// user's own that nobody else may write to, and that this process can write.
bool IsPrivateFolder(const platform::String& path, bool followLink) {
    struct stat status {};
    const int found = followLink ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    return found == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 && access(path.c_str(), W_OK | X_OK) == 0;
}

// The folder a run names for its own lock (tests and benchmarks give each run
// one, so that runs on one machine never see each other's lock). It is made
// when missing; unset gives an empty path.
const char* const kLockFolderVariable = "ZANT_INSTANCE_LOCK_DIR";

// The user's runtime folder when it is private, else empty.
platform::String RuntimeLockFolder() {
    const char* runtime = NonEmptyVariable("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime, true)) return runtime;
    return {};
}

// A folder of the user's own under the temp folder, made when missing; empty
// when the name is taken by anything else (a link, another user's folder).
platform::String TempLockFolder() {
    const char* temp = NonEmptyVariable("TMPDIR");
    platform::String folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
    folder += "/zant-" + platform::ToString(geteuid());
    mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder, false) ? folder : platform::String();
}

// A plain file name made from any mutex name: letters, digits, '-', '_' and
// inner dots are kept, everything else (slashes above all) becomes '_'.
platform::String LockFileName(std::string_view name) {
    constexpr size_t kLongestName = 200;
    platform::String file;
    for (char c : name.substr(0, kLongestName)) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        file += plain ? c : '_';
    }
    if (file[0] == '.') file[0] = '_';
    return file + ".lock";
}

uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case EEXIST: return kErrorAlreadyExists;
        case ENOENT:
        case ENOTDIR: return kErrorPathNotFound;
        case ENOMEM: return kErrorNotEnoughMemory;
        default: return kErrorAccessDenied;
    }
}

}  // namespace

uint32_t GetUserDefaultLCID() {
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if ((locale = NonEmptyVariable(variable)) != nullptr) break;
    }
    if (locale == nullptr) return kEnglishLcid;
    for (const LocaleLcid& entry : kLocaleLcids) {
        if (LocaleStartsWith(locale, entry.prefix)) return entry.lcid;
    }
    return kEnglishLcid;
}

platform::String GetAppDataFolder() {
    const char* data = NonEmptyVariable("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = NonEmptyVariable("HOME");
    if (home != nullptr && home[0] == '/') return platform::String(home) + "/.local/share";
    return {};
}

platform::String GetCurrentDirectory() {
    platform::String path(256, '\0');
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) return {};
        path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
}

bool CreateDirectory(std::string_view folder) {
    const platform::String path(folder);
    if (mkdir(path.c_str(), 0755) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    SetLastError(kErrorSuccess);
    return true;
}

bool CreateDirectoryPath(std::string_view folder) {
    const platform::String path(folder);
    if (path.empty() || path[0] != '/') {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    size_t end = 0;
    while (end != platform::String::npos) {
        end = path.find('/', end + 1);
        const platform::String level = path.substr(0, end);
        if (level.empty() || level.back() == '/') continue;  // the root, or a doubled slash
        if (mkdir(level.c_str(), 0700) == 0 || errno == EEXIST) continue;
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    SetLastError(kErrorSuccess);
    return true;
}

Handle CreateInstanceMutex(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // A folder named for this run is the only place looked at: falling back
    // to the shared places would let the run meet another's lock. Otherwise
    // the runtime folder is the lock's place; when it is missing, another
    // user's, open to others or read-only, the lock goes to the temp folder
    // instead: there it cannot be taken from us, as in a shared folder.
    int file = -1;
    int error = EACCES;
    const char* own = NonEmptyVariable(kLockFolderVariable);
    if (own != nullptr) {
        if (own[0] != '/') {
            SetLastError(kErrorPathNotFound);
            return nullptr;
        }
        mkdir(own, 0700);
        if (!IsPrivateFolder(own, true)) {
            SetLastError(kErrorAccessDenied);
            return nullptr;
        }
    }
    for (int place = 0; place < (own != nullptr ? 1 : 2); ++place) {
        const platform::String path = own != nullptr ? platform::String(own) : place == 0 ? RuntimeLockFolder() : TempLockFolder();
        if (path.empty()) continue;
        file = open((path + "/" + LockFileName(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file >= 0) break;
        error = errno;
        // Anything but a folder that takes no files (a link in place of the
        // lock file, above all) is refused rather than passed over.
        if (error != EROFS && error != EACCES && error != EPERM) break;
    }
    if (file < 0) {
        SetLastError(ErrorFromErrno(error));
        return nullptr;
    }
    bool heldElsewhere = false;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        close(file);
        if (lockError != EWOULDBLOCK) {
            SetLastError(ErrorFromErrno(lockError));
            return nullptr;
        }
        heldElsewhere = true;
        file = -1;
    }
    auto* lock = new InstanceLock(file);
    if (lock == nullptr && file >= 0) close(file);
    Handle handle = RegisterObject(lock, nullptr);
    if (handle != nullptr) SetLastError(heldElsewhere ? kErrorAlreadyExists : kErrorSuccess);
    return handle;
}

bool SetDllDirectory(const char*) { return true; }
long CoInitializeMultithreaded() { return 0; }
void CoUninitialize() {}

}  // namespace platform::os
