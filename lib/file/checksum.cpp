/*
 * Runs zlib's CRC-32 over one buffer in a single call; null data count as empty, whatever `size`
 * says.
 */
#include "file/checksum.h"

#include <zlib.h>

namespace Zant::Core {

uint32_t Crc32(const void* data, size_t size) {
    uLong crc = crc32_z(0L, Z_NULL, 0);
    if (size == 0 || data == nullptr) return static_cast<uint32_t>(crc);
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

}  // namespace Zant::Core
