#pragma once
// The readers of the game's stored texture records: the ztt record (direct
// colour, 4-bit and 8-bit paletted), the TXF record (either byte order) and
// the paletted record. Each reader turns a record into the images of the
// engine textures it stands for (one per frame or palette) and hands them to
// a sink in order; it makes no texture itself, so that the records can be
// read, tested and fuzzed without a device.
//
// Records come from outside: every reader takes the record's byte count and
// refuses a record whose fields claim more than it holds.

#include <cstddef>
#include <cstdint>

// One engine texture's worth of pixels: an engine format code, its size in
// texels, and `size` bytes of pixels (valid only during the sink's call).
struct stcTovTextureImage {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    const void* pixels;
    uint32_t size;
};

// Called once per image, in frame order; false stops the reader.
using TovTextureImageSink = bool (*)(void* context, const stcTovTextureImage& image);

// What a reader found: the record's size in texels (set as soon as the header
// is read, also for a record refused later), the images handed to the sink,
// and whether the record was whole and of a known type.
struct stcTovTextureRecordInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t images = 0;
    bool valid = false;
};

// The header sizes of the three record kinds.
inline constexpr size_t kTovZttHeaderSize = 48;
inline constexpr size_t kTovTxfHeaderSize = 16;
inline constexpr size_t kTovPaletteHeaderSize = 16;

// ztt record types.
inline constexpr uint8_t kTovZttDirect32 = 2;
inline constexpr uint8_t kTovZttIndex4 = 10;
inline constexpr uint8_t kTovZttIndex8 = 14;
inline constexpr uint8_t kTovZtt5551 = 16;
inline constexpr uint8_t kTovZtt4444 = 17;
inline constexpr uint8_t kTovZtt565 = 18;

// TXF types run from 0 to 19.
inline constexpr uint8_t kTovTxfTypeCount = 20;

// The engine format code of a TXF type, and the bits per pixel by which its
// pixels are reordered; false for a type outside the table.
bool tovTxfTypeFormat(uint8_t type, uint32_t* format, uint32_t* bits);

stcTovTextureRecordInfo tovReadZttRecord(const void* record, size_t size, TovTextureImageSink sink, void* context);
// byteOrderFlag: 0 when the header's fields at 4, 6, 8 and 12 are stored
// big-endian (the console's order), 1 when little-endian. The record itself
// is never written.
stcTovTextureRecordInfo tovReadTxfRecord(const void* record, size_t size, int32_t byteOrderFlag,
                                         TovTextureImageSink sink, void* context);
stcTovTextureRecordInfo tovReadPaletteRecord(const void* record, size_t size, TovTextureImageSink sink,
                                             void* context);
