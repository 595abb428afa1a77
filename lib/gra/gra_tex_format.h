#pragma once
// Texture format codes: bits 20 and up give the bits per pixel, the low 20
// bits a kind within that size. The image decoders produce them and the
// textures map them to device formats.

#include <cstdint>

namespace Zant::Gra {

inline constexpr uint32_t kTexFormatNone = 0xFFFFFFFF;
inline constexpr uint32_t kTexFormatB8G8R8A8 = 0x2000001;
inline constexpr uint32_t kTexFormatR8G8B8A8 = 0x2000002;
inline constexpr uint32_t kTexFormatB5G6R5 = 0x1000001;
inline constexpr uint32_t kTexFormatB5G5R5A1 = 0x1000003;
inline constexpr uint32_t kTexFormatB4G4R4A4 = 0x1000004;
inline constexpr uint32_t kTexFormatIndex8 = 0x800001;
inline constexpr uint32_t kTexFormatIndex4 = 0x400001;
inline constexpr uint32_t kTexFormatDxt1 = 0x400002;
inline constexpr uint32_t kTexFormatDxt3 = 0x800002;
inline constexpr uint32_t kTexFormatDxt5 = 0x800003;
inline constexpr uint32_t kTexFormatAlpha8 = 0x800004;
inline constexpr uint32_t kTexFormatFont8 = 0x800005;

inline constexpr uint32_t TexFormatBits(uint32_t code) { return code >> 20; }
inline constexpr uint32_t TexFormatKind(uint32_t code) { return code & 0xFFFFF; }

// Block-compressed codes: 4 bits kind 2 and 8 bits kinds 2 and 3.
inline constexpr bool TexFormatIsBlockCompressed(uint32_t code) {
    return code == kTexFormatDxt1 || code == kTexFormatDxt3 || code == kTexFormatDxt5;
}

}  // namespace Zant::Gra
