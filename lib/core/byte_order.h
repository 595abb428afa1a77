#pragma once
// Little-endian loads from the bytes of data files, whatever the alignment.

#include <cstdint>

namespace Zant::Core {

inline uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

inline uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t ReadU64(const uint8_t* bytes) {
    return ReadU32(bytes) | static_cast<uint64_t>(ReadU32(bytes + 4)) << 32;
}

}  // namespace Zant::Core
