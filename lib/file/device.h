#pragma once
// Devices: every file name the file manager is given comes with a device id
// that selects a root folder. Devices 0 to 2 are rooted in "./", device 3 has
// an empty root and device 4 means the name is already a full path.

#include <cstddef>
#include <cstdint>

namespace Zant::File {

inline constexpr int32_t kDeviceCount = 5;
inline constexpr int32_t kDeviceFullPath = 4;
inline constexpr size_t kDevicePathCapacity = 768;

// The path of a name under a device: device 4 takes the name unchanged,
// devices 0 to 3 put their root before the lower-cased name. The path lives
// in a buffer of the calling thread, valid until that thread's next call.
// An unknown device, or a path longer than the buffer holds, gives an empty
// path, which no file answers to.
const char* buildPath(int32_t device, const char* name);

// Plain files under a device (pack images are not consulted here).
bool DeleteDeviceFile(const char* name, int32_t device);
bool DeviceFileExists(const char* name, int32_t device);
// The file's size cut to 32 bits, 0 when there is no file.
uint32_t DeviceFileSize(const char* name, int32_t device);

}  // namespace Zant::File
