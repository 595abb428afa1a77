#pragma once
// Files and folders. Paths may be written Windows-style ("Data\DATA\x.bin")
// or with slashes; a path that is not found exactly is looked up folder by
// folder without regard to case, as a Windows file system would. Sizes and
// offsets are 64-bit; every call reports failure by its result and sets the
// last error (handle.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/containers.h"

namespace platform::os {

struct File;

enum class FileAccess { kRead, kWrite, kReadWrite };
enum class FileDisposition {
    kOpenExisting,      // fails when missing
    kCreateAlways,      // creates or truncates
    kCreateNew,         // fails when it exists
    kOpenAlways,        // opens or creates
    kTruncateExisting,  // fails when missing
};
enum class SeekOrigin { kBegin, kCurrent, kEnd };

// Null on failure (kErrorFileNotFound, kErrorPathNotFound, kErrorAccessDenied,
// kErrorFileExists ...).
File* OpenFile(const char* path, FileAccess access, FileDisposition disposition);
bool CloseFile(File* file);

// Sequential transfers at the file's position. `transferred` gets the bytes
// actually moved; a short read at the end of the file still succeeds.
bool ReadFile(File* file, void* buffer, size_t size, size_t* transferred);
bool WriteFile(File* file, const void* buffer, size_t size, size_t* transferred);
// Positional transfers that leave the file's position alone; safe to use
// from several threads on one file.
bool ReadFileAt(File* file, uint64_t offset, void* buffer, size_t size, size_t* transferred);
bool WriteFileAt(File* file, uint64_t offset, const void* buffer, size_t size, size_t* transferred);

bool SeekFile(File* file, int64_t offset, SeekOrigin origin, uint64_t* newPosition);
bool GetFileSize(File* file, uint64_t* size);
bool SetEndOfFile(File* file);
bool FlushFile(File* file);

struct FileInfo {
    uint64_t size;
    bool isDirectory;
    int64_t lastWriteTime;  // 100-ns units since 1601-01-01 UTC, like FileTimeNow
};
bool GetFileInfo(const char* path, FileInfo* info);

// What tells one state of a file from another without reading it: every
// change of the contents or attributes sets the change time, and a file
// replaced by another has another inode (or device).
struct FileStamp {
    uint64_t device;
    uint64_t inode;
    uint64_t size;
    int64_t modified;  // nanoseconds since 1970-01-01 UTC
    int64_t changed;   // the same, set by the system on every change
    bool isDirectory;
    // True when no later change of the file can leave a stamp equal to this
    // one: the file system gives the first change after a stamp is read a
    // change time of its own, or the change time is old enough that no later
    // change can be given it. When false, two changes close together (within
    // one step of the file system's clock) can share a change time, so an
    // equal stamp does not prove the contents the same.
    bool laterChangesShow;
    // True when the change time is old enough that no later change can be
    // given it on any file system. A file replaced by a new one that reuses
    // its inode number within one tick can show an equal stamp even where
    // changes of one file always show; once settled, it cannot.
    bool settled;
};
bool GetFileStamp(const char* path, FileStamp* stamp);
bool GetFileStamp(File* file, FileStamp* stamp);
bool SameFileState(const FileStamp& a, const FileStamp& b);
bool DeleteFile(const char* path);
bool MoveFile(const char* from, const char* to);  // replaces an existing target
// Writes the whole file under a temporary name beside it, flushes it,
// renames it over the old one and syncs the folder, so that a crash or a full
// disk part-way leaves the previous contents whole. Temporaries of the same
// file that a killed write left behind (their process has ended) are removed
// first. False, with the last error, when it could not be written
// (kErrorFileTooLarge past the file-size limit, kErrorDiskFull); the old
// file is then untouched.
bool WriteFileReplacing(const char* path, const void* data, size_t size);
bool RemoveDirectory(const char* path);

// Calls `visit` for every entry of a folder (not "." and ".."), in no
// particular order; stops early when it returns false. False when the folder
// cannot be read.
bool ListDirectory(const char* path, bool (*visit)(void* context, const char* name, bool isDirectory),
                   void* context);

// The path as the system will open it: separators normalised, a relative
// path under Data/ taken from the program's folder when Data/ stands there,
// and the case-insensitive lookup done for the parts that exist. Missing
// trailing parts are kept as written.
platform::String ResolvePath(const char* path);

// The folder of the running program.
platform::String GetExecutableDirectory();

}  // namespace platform::os
