/*
 * Turns a device id and a name into a path, then asks the platform layer to delete, find or
 * measure that file. The three file calls go through buildPath and treat its empty result as
 * failure before touching the platform. They share one buffer per thread, so each uses its path
 * before building another.
 */
#include "file/device.h"

#include <cstring>

#include "platform/os/file.h"

namespace Zant::File {
namespace {

// The full-path device has no entry here, so buildPath must handle it before indexing.
const char* const kDeviceRoots[kDeviceCount - 1] = {"./", "./", "./", ""};

thread_local char t_pathBuffer[kDevicePathCapacity];

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* buildPath(int32_t device, const char* name) {
    char* path = t_pathBuffer;
    path[0] = '\0';
    if (device < 0 || device >= kDeviceCount || name == nullptr) return path;

    const size_t nameLength = std::strlen(name);
    if (device == kDeviceFullPath) {
        if (nameLength >= kDevicePathCapacity) return path;
        std::memcpy(path, name, nameLength + 1);
        return path;
    }
    const char* root = kDeviceRoots[device];
    const size_t rootLength = std::strlen(root);
    // Equality is refused too, leaving a byte for the terminator: after "./" a name of 765
    // characters fits, one of 766 does not.
    if (rootLength + nameLength >= kDevicePathCapacity) return path;
    std::memcpy(path, root, rootLength);
    for (size_t i = 0; i < nameLength; ++i) path[rootLength + i] = LowerAscii(name[i]);
    path[rootLength + nameLength] = '\0';
    return path;
}

bool DeleteDeviceFile(const char* name, int32_t device) {
    const char* path = buildPath(device, name);
    return path[0] != '\0' && platform::os::DeleteFile(path);
}

bool DeviceFileExists(const char* name, int32_t device) {
    const char* path = buildPath(device, name);
    platform::os::FileInfo info{};
    return path[0] != '\0' && platform::os::GetFileInfo(path, &info);
}

uint32_t DeviceFileSize(const char* name, int32_t device) {
    const char* path = buildPath(device, name);
    platform::os::FileInfo info{};
    if (path[0] == '\0' || !platform::os::GetFileInfo(path, &info)) return 0;
    return static_cast<uint32_t>(info.size);
}

}  // namespace Zant::File
