#include "platform/os/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/os/containers.h"
#include "platform/os/file_internal.h"
#include "platform/os/handle.h"

namespace platform::os {

// An open file. Kept on the C heap like the layer's other records, so files
// can still be closed after the engine heap is gone.
struct File {
    int descriptor;
};

namespace {

// Windows counts file times in 100-ns steps from 1601-01-01; Unix in seconds
// from 1970-01-01, 11,644,473,600 seconds later.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600;
constexpr int64_t kFileTimeStepsPerSecond = 10000000;

// A single transfer is kept below what every kernel moves in one call.
constexpr size_t kLargestTransfer = 0x40000000;

uint32_t ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
        return kErrorAccessDenied;
    case EEXIST:
        return kErrorFileExists;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EFAULT:
        return kErrorInvalidAddress;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EFBIG:
        return kErrorFileTooLarge;
    default:
        return kErrorInvalidParameter;
    }
}

bool FailWithErrno() {
    SetLastError(ErrorFromErrno(errno));
    return false;
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

bool Succeed() {
    SetLastError(kErrorSuccess);
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool PathExists(const platform::String& path) {
    struct stat status;
    return lstat(path.empty() ? "." : path.c_str(), &status) == 0;
}

// The entry of `folder` whose name equals `component` without regard to ASCII
// case. When several do, the first in byte order wins, so the answer does not
// depend on the order the folder lists them. "." and ".." are never matches.
bool FindEntryIgnoringCase(const platform::String& folder, std::string_view component, platform::String* match) {
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || name.size() != component.size()) continue;
        if (strncasecmp(entry->d_name, component.data(), component.size()) != 0) continue;
        if (!found || name < std::string_view(*match)) *match = name;
        found = true;
    }
    closedir(directory);
    return found;
}

void AppendComponent(platform::String* path, std::string_view component) {
    if (!path->empty() && path->back() != '/') *path += '/';
    *path += component;
}

// Already as NormalisePath leaves it.
bool IsNormal(std::string_view path) {
    return path.find('\\') == std::string_view::npos && path.find("//") == std::string_view::npos &&
           (path.size() <= 1 || path.back() != '/');
}

// Separators made '/', repeated ones folded, a trailing one dropped (except
// for the root itself).
platform::String NormalisePath(const char* path) {
    // Most paths are normal already; they are copied whole.
    const std::string_view written(path);
    if (IsNormal(written)) return platform::String(written);
    platform::String normal;
    normal.reserve(written.size());
    for (const char* at = path; *at != '\0'; ++at) {
        const char c = IsSeparator(*at) ? '/' : *at;
        if (c == '/' && !normal.empty() && normal.back() == '/') continue;
        normal += c;
    }
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// A path that the lookup gives back unchanged whenever something exists under
// it as written: absolute, '/' separators only, none repeated or trailing.
// Such a path is tried as written before it is looked up.
bool IsAbsoluteAndNormal(const char* path) { return path[0] == '/' && IsNormal(path); }

// Walks the path folder by folder. A component that exists as written is
// kept; one that does not is looked up without regard to case in the folder
// found so far. From the first component found neither way on, the rest is
// kept as written: nothing below a missing folder can exist.
platform::String ResolveNormalPath(const platform::String& normal) {
    if (normal.empty() || PathExists(normal)) return normal;
    platform::String resolved = normal[0] == '/' ? "/" : "";
    size_t start = resolved.size();
    bool searching = true;
    while (start <= normal.size()) {
        size_t end = normal.find('/', start);
        if (end == platform::String::npos) end = normal.size();
        const std::string_view component(normal.data() + start, end - start);
        platform::String candidate = resolved;
        AppendComponent(&candidate, component);
        platform::String match;
        if (searching && component != "." && component != ".." && !PathExists(candidate)) {
            if (FindEntryIgnoringCase(resolved, component, &match)) {
                candidate = resolved;
                AppendComponent(&candidate, match);
            } else {
                searching = false;
            }
        }
        resolved = std::move(candidate);
        start = end + 1;
    }
    return resolved;
}

bool IsDirectory(const platform::String& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The game's content is in Data/ beside the program, whatever the working
// folder: a relative path whose first folder is Data (in any case) is taken
// from the program's folder when that folder has one. Elsewhere (tests, tools
// run where no Data/ stands beside them) the working folder stays the root.
platform::String RootContentPath(const platform::String& normal) {
    if (normal.empty() || normal[0] == '/') return normal;
    size_t start = 0;
    while (normal.compare(start, 2, "./") == 0) start += 2;
    const size_t end = std::min(normal.find('/', start), normal.size());
    const std::string_view first(normal.data() + start, end - start);
    if (first.size() != 4 || strncasecmp(first.data(), "data", 4) != 0) return normal;
    static const platform::String programFolder = GetExecutableDirectory();
    if (programFolder.empty()) return normal;
    platform::String match(first);
    if (!IsDirectory(programFolder + "/" + match) &&
        !(FindEntryIgnoringCase(programFolder, first, &match) && IsDirectory(programFolder + "/" + match))) {
        return normal;
    }
    platform::String rooted = programFolder;
    AppendComponent(&rooted, normal.substr(start));
    return rooted;
}

int OpenFlags(FileAccess access, FileDisposition disposition) {
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::kRead:
        flags |= O_RDONLY;
        break;
    case FileAccess::kWrite:
        flags |= O_WRONLY;
        break;
    case FileAccess::kReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (disposition) {
    case FileDisposition::kOpenExisting:
        break;
    case FileDisposition::kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileDisposition::kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileDisposition::kOpenAlways:
        flags |= O_CREAT;
        break;
    case FileDisposition::kTruncateExisting:
        flags |= O_TRUNC;
        break;
    }
    return flags;
}

// Windows cannot open a folder as a file; POSIX can, for reading.
bool IsDirectoryDescriptor(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file inside a missing folder is a missing path, as on Windows.
uint32_t MissingFileError(const platform::String& path) {
    const size_t slash = path.rfind('/');
    if (slash == platform::String::npos || slash == 0) return kErrorFileNotFound;
    struct stat status;
    const platform::String folder = path.substr(0, slash);
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? kErrorFileNotFound : kErrorPathNotFound;
}

bool ValidFile(const File* file) {
    if (file != nullptr && file->descriptor >= 0) return true;
    return Fail(kErrorInvalidHandle);
}

// Moves `size` bytes with repeated calls until all are moved, the end of the
// file is met (reads) or a call fails. `transfer` moves at most `count` bytes
// at `done` bytes into the request and returns what the system call returned.
template <class Transfer>
bool TransferAll(size_t size, size_t* transferred, Transfer transfer) {
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        const size_t count = size - done < kLargestTransfer ? size - done : kLargestTransfer;
        const ssize_t moved = transfer(done, count);
        if (moved < 0) {
            if (errno == EINTR) continue;
            ok = FailWithErrno();
            break;
        }
        if (moved == 0) break;
        done += static_cast<size_t>(moved);
    }
    if (transferred != nullptr) *transferred = done;
    return ok ? Succeed() : false;
}

}  // namespace

namespace {

File* FileOfDescriptor(int descriptor) {
    if (IsDirectoryDescriptor(descriptor)) {
        close(descriptor);
        Fail(kErrorAccessDenied);
        return nullptr;
    }
    File* file = static_cast<File*>(std::malloc(sizeof(File)));
    if (file == nullptr) {
        close(descriptor);
        Fail(kErrorNotEnoughMemory);
        return nullptr;
    }
    file->descriptor = descriptor;
    Succeed();
    return file;
}

}  // namespace

File* OpenFile(const char* path, FileAccess access, FileDisposition disposition) {
    if (path == nullptr || path[0] == '\0') {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    // A file that must exist and is found as written is the one the lookup
    // would find; one that may be made is looked up first, so that another
    // spelling of its name is not made beside it.
    if ((disposition == FileDisposition::kOpenExisting || disposition == FileDisposition::kTruncateExisting) &&
        IsAbsoluteAndNormal(path)) {
        const int descriptor = open(path, OpenFlags(access, disposition), 0644);
        if (descriptor >= 0) return FileOfDescriptor(descriptor);
    }
    return OpenResolvedFile(ResolvePath(path), access, disposition);
}

File* OpenResolvedFile(const platform::String& resolved, FileAccess access, FileDisposition disposition) {
    const int descriptor = open(resolved.c_str(), OpenFlags(access, disposition), 0644);
    if (descriptor < 0) {
        const int error = errno;
        Fail(error == ENOENT ? MissingFileError(resolved) : ErrorFromErrno(error));
        return nullptr;
    }
    return FileOfDescriptor(descriptor);
}

bool CloseFile(File* file) {
    if (!ValidFile(file)) return false;
    const int result = close(file->descriptor);
    std::free(file);
    return result == 0 ? Succeed() : FailWithErrno();
}

bool ReadFile(File* file, void* buffer, size_t size, size_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    if (!ValidFile(file)) return false;
    auto* bytes = static_cast<char*>(buffer);
    return TransferAll(size, transferred,
                       [&](size_t done, size_t count) { return read(file->descriptor, bytes + done, count); });
}

bool WriteFile(File* file, const void* buffer, size_t size, size_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    if (!ValidFile(file)) return false;
    const auto* bytes = static_cast<const char*>(buffer);
    return TransferAll(size, transferred,
                       [&](size_t done, size_t count) { return write(file->descriptor, bytes + done, count); });
}

bool ReadFileAt(File* file, uint64_t offset, void* buffer, size_t size, size_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    if (!ValidFile(file)) return false;
    if (offset > static_cast<uint64_t>(LLONG_MAX)) return Fail(kErrorInvalidParameter);
    auto* bytes = static_cast<char*>(buffer);
    return TransferAll(size, transferred, [&](size_t done, size_t count) {
        return pread(file->descriptor, bytes + done, count, static_cast<off_t>(offset + done));
    });
}

bool WriteFileAt(File* file, uint64_t offset, const void* buffer, size_t size, size_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    if (!ValidFile(file)) return false;
    if (offset > static_cast<uint64_t>(LLONG_MAX)) return Fail(kErrorInvalidParameter);
    const auto* bytes = static_cast<const char*>(buffer);
    return TransferAll(size, transferred, [&](size_t done, size_t count) {
        return pwrite(file->descriptor, bytes + done, count, static_cast<off_t>(offset + done));
    });
}

bool SeekFile(File* file, int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
    if (!ValidFile(file)) return false;
    int whence = SEEK_SET;
    if (origin == SeekOrigin::kCurrent) whence = SEEK_CUR;
    if (origin == SeekOrigin::kEnd) whence = SEEK_END;
    const off_t position = lseek(file->descriptor, static_cast<off_t>(offset), whence);
    if (position < 0) return FailWithErrno();
    if (newPosition != nullptr) *newPosition = static_cast<uint64_t>(position);
    return Succeed();
}

bool GetFileSize(File* file, uint64_t* size) {
    if (!ValidFile(file)) return false;
    struct stat status;
    if (fstat(file->descriptor, &status) != 0) return FailWithErrno();
    if (size != nullptr) *size = static_cast<uint64_t>(status.st_size);
    return Succeed();
}

bool SetEndOfFile(File* file) {
    if (!ValidFile(file)) return false;
    const off_t position = lseek(file->descriptor, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->descriptor, position) != 0) return FailWithErrno();
    return Succeed();
}

bool FlushFile(File* file) {
    if (!ValidFile(file)) return false;
    return fsync(file->descriptor) == 0 ? Succeed() : FailWithErrno();
}

namespace {

// Stats a path as written when it is absolute and normal (the lookup would
// give it back unchanged), else through the case-insensitive lookup; `found`
// is the path that answered. False with the last error set when neither does.
bool StatPath(const char* path, struct stat* status, platform::String* found) {
    if (IsAbsoluteAndNormal(path) && stat(path, status) == 0) {
        *found = path;
        return true;
    }
    *found = ResolvePath(path);
    if (stat(found->c_str(), status) == 0) return true;
    return errno == ENOENT ? Fail(MissingFileError(*found)) : FailWithErrno();
}

}  // namespace

bool GetFileInfo(const char* path, FileInfo* info) {
    if (path == nullptr || path[0] == '\0') return Fail(kErrorPathNotFound);
    struct stat status;
    platform::String found;
    if (!StatPath(path, &status, &found)) return false;
    if (info != nullptr) {
        info->size = static_cast<uint64_t>(status.st_size);
        info->isDirectory = S_ISDIR(status.st_mode);
        info->lastWriteTime = (static_cast<int64_t>(status.st_mtim.tv_sec) + kUnixEpochInFileTimeSeconds) *
                                  kFileTimeStepsPerSecond +
                              status.st_mtim.tv_nsec / 100;
    }
    return Succeed();
}

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// A change time this much older than the clock at the moment a stamp is read
// cannot be given to a later change by any file system we meet: coarse
// timestamps lag the clock by one tick at most, the coarsest ones keep two
// seconds.
constexpr int64_t kSettledChangeAge = 3 * kNanosecondsPerSecond;

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * kNanosecondsPerSecond + time.tv_nsec; }

int64_t ClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Since Linux 6.13, ext4, XFS, Btrfs and tmpfs give the first change after
// someone read a file's times a fine-grained change time of its own, later
// than any handed out before; elsewhere changes within one clock tick can
// share one.
bool KernelGivesDistinctChangeTimes() {
    static const bool distinct = [] {
        utsname name{};
        int major = 0;
        int minor = 0;
        if (uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
        return major > 6 || (major == 6 && minor >= 13);
    }();
    return distinct;
}

bool FileSystemGivesDistinctChangeTimes(const struct statfs& system) {
    constexpr long kExt4 = 0xEF53;
    constexpr long kTmpfs = 0x01021994;
    constexpr long kXfs = 0x58465342;
    constexpr long kBtrfs = 0x9123683E;
    const long type = static_cast<long>(system.f_type);
    return type == kExt4 || type == kTmpfs || type == kXfs || type == kBtrfs;
}

// The answer per device, asked of the file system once. `ask` fills a statfs
// record and returns false when it cannot.
template <class Ask>
bool DeviceGivesDistinctChangeTimes(dev_t device, Ask ask) {
    if (!KernelGivesDistinctChangeTimes()) return false;
    struct Known {
        dev_t device;
        bool distinct;
    };
    static std::mutex lock;
    static Known known[16];
    static size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < count; ++i) {
            if (known[i].device == device) return known[i].distinct;
        }
    }
    struct statfs system{};
    if (!ask(&system)) return false;
    const bool distinct = FileSystemGivesDistinctChangeTimes(system);
    std::lock_guard<std::mutex> guard(lock);
    if (count < sizeof known / sizeof known[0]) known[count++] = Known{device, distinct};
    return distinct;
}

template <class Ask>
void FillStamp(const struct stat& status, int64_t readAt, FileStamp* stamp, Ask ask) {
    stamp->device = static_cast<uint64_t>(status.st_dev);
    stamp->inode = static_cast<uint64_t>(status.st_ino);
    stamp->size = static_cast<uint64_t>(status.st_size);
    stamp->modified = Nanoseconds(status.st_mtim);
    stamp->changed = Nanoseconds(status.st_ctim);
    stamp->isDirectory = S_ISDIR(status.st_mode);
    // A change time of whole seconds comes from a file system that keeps no
    // more (ext4 with small inodes among them): only its age counts.
    stamp->settled = readAt - stamp->changed > kSettledChangeAge;
    stamp->laterChangesShow =
        stamp->settled || (status.st_ctim.tv_nsec != 0 && DeviceGivesDistinctChangeTimes(status.st_dev, ask));
}

}  // namespace

bool GetFileStamp(const char* path, FileStamp* stamp) {
    if (path == nullptr || path[0] == '\0' || stamp == nullptr) return Fail(kErrorPathNotFound);
    const int64_t readAt = ClockNow();
    struct stat status;
    platform::String found;
    if (!StatPath(path, &status, &found)) return false;
    FillStamp(status, readAt, stamp, [&](struct statfs* system) { return statfs(found.c_str(), system) == 0; });
    return Succeed();
}

bool GetFileStamp(File* file, FileStamp* stamp) {
    if (!ValidFile(file)) return false;
    if (stamp == nullptr) return Fail(kErrorInvalidParameter);
    const int64_t readAt = ClockNow();
    struct stat status;
    if (fstat(file->descriptor, &status) != 0) return FailWithErrno();
    FillStamp(status, readAt, stamp,
              [&](struct statfs* system) { return fstatfs(file->descriptor, system) == 0; });
    return Succeed();
}

bool SameFileState(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed && a.isDirectory == b.isDirectory;
}

bool DeleteFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return Fail(kErrorPathNotFound);
    const platform::String resolved = ResolvePath(path);
    if (unlink(resolved.c_str()) == 0) return Succeed();
    return errno == ENOENT ? Fail(MissingFileError(resolved)) : FailWithErrno();
}

bool MoveFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') return Fail(kErrorPathNotFound);
    const platform::String source = ResolvePath(from);
    const platform::String target = ResolvePath(to);
    if (rename(source.c_str(), target.c_str()) == 0) return Succeed();
    return errno == ENOENT ? Fail(MissingFileError(source)) : FailWithErrno();
}

bool RemoveDirectory(const char* path) {
    if (path == nullptr || path[0] == '\0') return Fail(kErrorPathNotFound);
    const platform::String resolved = ResolvePath(path);
    if (rmdir(resolved.c_str()) == 0) return Succeed();
    return errno == ENOENT ? Fail(MissingFileError(resolved)) : FailWithErrno();
}

bool ListDirectory(const char* path, bool (*visit)(void* context, const char* name, bool isDirectory),
                   void* context) {
    if (path == nullptr || visit == nullptr) return Fail(kErrorInvalidParameter);
    const platform::String folder = path[0] == '\0' ? platform::String(".") : ResolvePath(path);
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return FailWithErrno();
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status;
            const platform::String full = folder + "/" + entry->d_name;
            isDirectory = stat(full.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (!visit(context, entry->d_name, isDirectory)) break;
    }
    closedir(directory);
    return Succeed();
}

platform::String ResolvePath(const char* path) {
    if (path == nullptr) return platform::String();
    return ResolveNormalPath(RootContentPath(NormalisePath(path)));
}

platform::String GetExecutableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return platform::String();
    const std::string_view executable(buffer, static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    if (slash == std::string_view::npos) return platform::String();
    return platform::String(executable.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace platform::os
