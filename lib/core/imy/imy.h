#pragma once
// IMY, the engine's own raster format: a 32-byte header, an optional palette
// of 32-bit entries, then the pixel rows, either stored as they are or coded
// by a two-dimensional LZ scheme that copies runs of pixels from the left
// neighbour or from the row above and takes new pixels from a literal pool.
//
// Header (little-endian): 0 magic "IMY\0", 8 row pitch (16 bits), 10 flags,
// 11 depth in bits per pixel, 12 height in rows (16 bits), 14 palette entry
// count (16 bits); the palette follows at 32, the pixel data after it.
//
// Coded stream: a 16-bit command length L (when 0, a 32-bit length follows),
// L command bytes, then the literal pool. Commands, one byte c each:
//   0x00-0x0F  copy the next c + 1 literals from the pool
//   0x10-0xBF  one element equal to the literal c - 15 places back in the pool
//   0xC0-0xFF  copy (c & 0x0F) + 1 elements from one element to the left,
//              from the row above, above-left or above-right (by c >> 4)
// An element is 16 bits, or 32 bits with the wide flag; a wide image of
// depth 24 keeps 3-byte literals that become opaque 32-bit pixels.
//
// The data come from files and are not trusted: every function takes the
// size of what it reads, and a truncated or damaged image is refused (a 0 or
// false result) instead of being read or written past an end. A command must
// stay inside the block it writes, a literal inside the pool, and a copy must
// take pixels already decoded into the current block.

#include <cstddef>
#include <cstdint>

inline constexpr size_t kImyHeaderSize = 32;

// Header flags.
inline constexpr uint8_t kImyFlagRaw = 0x01;       // rows stored as they are
inline constexpr uint8_t kImyFlagWide = 0x02;      // 32-bit elements (24-bit literals at depth 24)
inline constexpr uint8_t kImyFlagSwizzled = 0x20;  // pixels in swizzled order

// True when the data start with the magic "IMY\0".
bool ImyCheckMagic(const void* data, size_t size);

// 1 when a whole header with the magic is present, else 0. Width comes from
// the pitch and depth; each out pointer may be null.
int ImyGetInfo(const void* header, size_t size, uint32_t* width, uint32_t* height, uint32_t* depth,
               uint32_t* paletteCount);

// Bits a pixel of the given depth takes in a row (1, 2, 4, 8, 16, 24 or 32),
// for working out a row pitch as (bits * width + 7) / 8; 0 outside 1-32.
uint32_t ImyStoredBitsPerPixel(uint32_t depth);

// The header's palette count, copying min(count, capacity) entries. 0 when
// the header is missing or damaged or the palette runs past the data.
uint32_t ImyGetPalette(const void* header, size_t size, uint32_t* entries, uint32_t capacity);

// Decodes totalRows rows of pitch bytes into a null-ended list of blocks,
// block k receiving min(rowsPerBlock, rows left) rows. The palette (count
// entries) is first copied to `palette` when given. 1 on success; 0 when the
// header is missing or damaged (nothing written) or the pixel data are
// (the blocks may then hold part of the image).
int ImyDecode(const void* header, size_t size, uint8_t* const* blocks, uint32_t rowsPerBlock, uint32_t pitch,
              uint32_t totalRows, uint32_t* palette);

// Decodes the image into one buffer of pitch * rows bytes. Returns rows; 0
// when the header is missing or damaged, the pitch differs from the image's,
// rows is less than the image's height, or the pixel data are damaged. Only
// the image's own rows are written when rows is larger. Coded images use
// 32-bit elements with the wide flag (there is no 24-bit case here).
uint32_t ImyDecodeToBuffer(void* destination, const void* header, size_t size, uint32_t pitch, uint32_t rows);

// The coded-stream decoders: `stream` is the pixel data after the palette.
// One stream runs across all blocks. True when every row was decoded.
bool ImyDecode16(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock);
bool ImyDecode24(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock);
bool ImyDecode32(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock);

// One-block forms of ImyDecode16 and ImyDecode32.
bool ImyDecodeBlock16(void* destination, const void* stream, size_t streamSize, uint32_t pitch, uint32_t rows);
bool ImyDecodeBlock32(void* destination, const void* stream, size_t streamSize, uint32_t pitch, uint32_t rows);
