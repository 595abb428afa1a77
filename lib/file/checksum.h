#pragma once
// Checksums of plain bytes, for files that must tell damage from data.

#include <cstddef>
#include <cstdint>

namespace Zant::Core {

// The CRC-32 of zlib (and of gzip and PNG) over `size` bytes; 0 for none.
uint32_t Crc32(const void* data, size_t size);

}  // namespace Zant::Core
