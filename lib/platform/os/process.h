#pragma once
// Process-wide services: locale, folders, the single-instance lock and the
// start-up calls that have no counterpart here.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os/containers.h"
#include "platform/os/handle.h"

namespace platform::os {

// The user's default locale as a Windows LCID, from LC_ALL, LC_MESSAGES or
// LANG: ja 1041, ko 1042, zh_TW/zh_HK 1028, other zh 2052, fr 1036, else 1033.
uint32_t GetUserDefaultLCID();

// The per-user application-data folder ($XDG_DATA_HOME, else
// $HOME/.local/share). Empty when neither is known.
String GetAppDataFolder();
String GetCurrentDirectory();
// Creates one folder level. False when it exists already or cannot be made
// (the last error tells which: kErrorAlreadyExists or another).
bool CreateDirectory(std::string_view path);
// Makes an absolute folder path with every missing level above it; the levels
// made here are private to the user, as the desktop's data folders are. True
// when the folder is there afterwards and files can be made in it; else false
// with the last error (kErrorPathNotFound when a level is not a folder,
// kErrorAccessDenied when a level cannot be made or the folder not written).
bool CreateDirectoryPath(std::string_view path);

// The single-instance lock: an exclusive lock seen by every process of the
// user, named after `name`. Returns a handle in both cases; the last error is
// kErrorAlreadyExists when another process holds the lock. The lock is given
// up when the handle is closed or the process ends. The handle is for closing
// only: waiting on it fails. It lives in $XDG_RUNTIME_DIR, or when that is
// missing, another user's, open to others or read-only, in a folder of the
// user's own under the temp folder. Null, with the last error, when neither
// can hold it. A run that sets ZANT_INSTANCE_LOCK_DIR (tests and benchmarks,
// so that their runs never meet each other's lock) keeps it there alone: an
// absolute folder, made when missing, that must be private to the user, or
// the lock cannot be had.
Handle CreateInstanceMutex(const char* name);

// Calls of the program entry that need nothing here.
bool SetDllDirectory(const char* path);
long CoInitializeMultithreaded();
void CoUninitialize();

}  // namespace platform::os
