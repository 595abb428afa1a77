#include "gra/gra_img_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/byte_order.h"
#include "core/imy/imy.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "gra/gra_tex_format.h"

namespace Zant::Gra {

namespace {

using Core::ReadU16;
using Core::ReadU32;

constexpr size_t kBufferAlignment = 128;
// What a picture may claim. An IMY picture's buffer is sized by its header
// before its coded rows are decoded: at most 4096 x 4096 pixels (64 MiB at
// 32 bits, the cap of every texture). DDS and TGA pictures are sized only
// within the bytes they hold; engine-format ones within their payload, whose
// expansion is capped with every compression layer's (cmp_codec.h).
constexpr uint32_t kMaxImySide = 4096;
constexpr uint32_t kMaxPitch = 0xFFFF;

constexpr size_t kDdsHeaderSize = 128;
constexpr uint32_t kDdsFourCcFlag = 0x4;
constexpr size_t kTgaHeaderSize = 18;
constexpr uint8_t kTgaGrey = 3;

// The buffers a decode hands out, freed unless handed over: a failed decode
// leaves nothing behind and nothing half made in the caller's hands.
class OutBuffers {
public:
    OutBuffers(void** pixels, void** palette) : mPixelsOut(pixels), mPaletteOut(palette) {
        if (mPixelsOut) *mPixelsOut = nullptr;
        if (mPaletteOut) *mPaletteOut = nullptr;
    }
    ~OutBuffers() {
        MemFree(mPixels);
        MemFree(mPalette);
    }
    OutBuffers(const OutBuffers&) = delete;
    OutBuffers& operator=(const OutBuffers&) = delete;

    uint8_t* pixels(size_t size) { return take(mPixels, size); }
    uint8_t* palette(size_t size) { return take(mPalette, size); }
    bool handOver() {
        if (!mPixelsOut || !mPaletteOut) return false;
        *mPixelsOut = std::exchange(mPixels, nullptr);
        *mPaletteOut = std::exchange(mPalette, nullptr);
        return true;
    }

private:
    static uint8_t* take(void*& slot, size_t size) {
        MemFree(slot);
        slot = MemAllocAligned(kBufferAlignment, size == 0 ? 1 : size);
        return static_cast<uint8_t*>(slot);
    }

    void** mPixelsOut;
    void** mPaletteOut;
    void* mPixels = nullptr;
    void* mPalette = nullptr;
};

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// Copies rows of rowBytes from a bottom-up image so that the top row comes first.
void CopyRowsReversed(uint8_t* out, const uint8_t* in, size_t rowBytes, uint32_t rows) {
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(out + size_t{row} * rowBytes, in + size_t{rows - 1 - row} * rowBytes, rowBytes);
    }
}

struct TgaHeader {
    uint8_t idLength;
    uint8_t imageType;
    uint16_t mapLength;
    uint8_t mapEntryBits;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
};

TgaHeader ReadTgaHeader(const uint8_t* data) {
    return TgaHeader{data[0], data[2], ReadU16(data + 5), data[7], ReadU16(data + 12), ReadU16(data + 14), data[16]};
}

bool IsTga(const uint8_t* data, size_t size) {
    if (size < kTgaHeaderSize) return false;
    const TgaHeader tga = ReadTgaHeader(data);
    const bool mapLength = tga.mapLength != 0;
    const bool mapEntries = tga.mapEntryBits != 0;
    if (tga.depth == 32) return !(mapLength && mapEntries);
    if (tga.depth != 8) return false;
    if (tga.imageType == kTgaGrey) return !mapLength && !mapEntries;
    return mapLength && mapEntries;
}

}  // namespace

CImgDecoder::CImgDecoder(const void* source, size_t size, const char* name, const char* type)
    : typeName(type),
      imageName(name),
      data(static_cast<const uint8_t*>(source)),
      dataSize(source ? size : 0),
      width(0),
      height(0),
      pixelDataSize(0),
      headerByte(0),
      bitsPerPixel(0),
      paletteCount(0),
      reserved(0),
      pitch(0),
      layout(0),
      formatCode(kTexFormatNone),
      paddedSize(0) {}

bool CImgDecoder::decode(void** pixels, void** palette) {
    OutBuffers out(pixels, palette);
    return false;
}

CImgDecoder* CreateImgDecoder(const void* source, size_t size, const char* name) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (!bytes) return nullptr;
    if (StartsWith(bytes, size, "IMY\0", 4)) return new CImgDecoderImy(bytes, size, name);
    if (StartsWith(bytes, size, "DDS ", 4)) return new CImgDecoderDds(bytes, size, name);
    if (StartsWith(bytes, size, "ZANTTEX1", 8)) return new CImgDecoderQbtex(bytes, size, name);
    if (IsTga(bytes, size)) return new CImgDecoderTga(bytes, size, name);
    return nullptr;
}

// ---------------------------------------------------------------- IMY

bool CImgDecoderImy::decode(void** pixelsOut, void** paletteOut) {
    OutBuffers out(pixelsOut, paletteOut);
    if (!ImyCheckMagic(data, dataSize) || dataSize < kImyHeaderSize) return false;
    const uint32_t headerPitch = ReadU16(data + 8);
    const uint8_t flags = data[10];
    const uint32_t depth = data[11];
    const uint32_t rows = ReadU16(data + 12);
    const uint32_t colours = ReadU16(data + 14);
    // Not ImyGetInfo's rule: every depth above 16 counts as four bytes a pixel.
    uint32_t columns = 0;
    if (depth > 16) {
        columns = headerPitch / 4;
    } else if (depth > 8) {
        columns = headerPitch / 2;
    } else if (depth > 4) {
        columns = headerPitch;
    } else {
        columns = headerPitch * 2;
    }
    if (columns < 1 || columns > kMaxImySide || rows < 1 || rows > kMaxImySide || depth < 1 || depth > 32) {
        return false;
    }
    width = static_cast<uint16_t>(columns);
    height = static_cast<uint16_t>(rows);
    bitsPerPixel = static_cast<uint8_t>(depth);
    pitch = static_cast<uint16_t>(headerPitch);
    if (depth > 16) {
        formatCode = kTexFormatB8G8R8A8;
    } else if (depth == 16) {
        formatCode = kTexFormatB5G6R5;
    } else if (depth == 15) {
        formatCode = kTexFormatB5G5R5A1;
    } else if (depth > 8) {
        formatCode = kTexFormatB4G4R4A4;
    } else {
        formatCode = kTexFormatNone;
    }
    layout = (flags & kImyFlagSwizzled) ? 1 : 0;
    paletteCount = static_cast<uint16_t>(colours);

    if (colours != 0) {
        if (kImyHeaderSize + size_t{colours} * 4 > dataSize) return false;
        uint8_t* palette = out.palette(size_t{colours} * 4);
        if (!palette) return false;
        std::memcpy(palette, data + kImyHeaderSize, size_t{colours} * 4);
    }
    uint8_t* pixels = out.pixels(size_t{headerPitch} * rows);
    if (!pixels) return false;
    // One block of all rows. Coded images of depth 24 with wide elements keep
    // 3-byte literals that become opaque 32-bit pixels, which ImyDecode knows.
    uint8_t* const blocks[] = {pixels, nullptr};
    if (!ImyDecode(data, dataSize, blocks, rows, headerPitch, rows, nullptr)) return false;
    return out.handOver();
}

// ---------------------------------------------------------------- DDS

bool CImgDecoderDds::decode(void** pixelsOut, void** paletteOut) {
    OutBuffers out(pixelsOut, paletteOut);
    if (!StartsWith(data, dataSize, "DDS ", 4) || dataSize < kDdsHeaderSize) return false;
    width = ReadU16(data + 16);
    height = ReadU16(data + 12);
    bool blocks = false;
    size_t blockBytes = 0;
    if (ReadU32(data + 80) & kDdsFourCcFlag) {
        const uint8_t* code = data + 84;
        blocks = true;
        if (std::memcmp(code, "DXT1", 4) == 0) {
            bitsPerPixel = 4;
            formatCode = kTexFormatDxt1;
            blockBytes = 8;
        } else if (std::memcmp(code, "DXT3", 4) == 0) {
            bitsPerPixel = 8;
            formatCode = kTexFormatDxt3;
            blockBytes = 16;
        } else if (std::memcmp(code, "DXT5", 4) == 0) {
            bitsPerPixel = 8;
            formatCode = kTexFormatDxt5;
            blockBytes = 16;
        } else {
            return false;
        }
    } else if (ReadU32(data + 88) == 32) {
        bitsPerPixel = 32;
        formatCode = kTexFormatB8G8R8A8;
    } else {
        bitsPerPixel = 8;
        formatCode = kTexFormatNone;
    }
    if (width == 0 || height == 0) return false;
    const uint32_t rowBytes = uint32_t{bitsPerPixel} * width / 8;
    if (rowBytes > kMaxPitch) return false;
    pitch = static_cast<uint16_t>(rowBytes);
    layout = 0;
    // Blocks cover whole 4 x 4 squares: a side that is no multiple of 4 still
    // takes a whole block (the same size as pitch x height otherwise).
    const size_t size = blocks ? size_t{(width + 3u) / 4} * ((height + 3u) / 4) * blockBytes
                               : size_t{rowBytes} * height;
    if (size > dataSize - kDdsHeaderSize) return false;
    uint8_t* pixels = out.pixels(size);
    if (!pixels) return false;
    std::memcpy(pixels, data + kDdsHeaderSize, size);
    return out.handOver();
}

// ---------------------------------------------------------------- TGA

bool CImgDecoderTga::decode(void** pixelsOut, void** paletteOut) {
    OutBuffers out(pixelsOut, paletteOut);
    if (!IsTga(data, dataSize)) return false;
    const TgaHeader tga = ReadTgaHeader(data);
    // Run-length images (types 9 to 11) are not read; taking their packets
    // for rows would give a wrong picture.
    if (tga.imageType == 0 || tga.imageType > 3) return false;
    width = tga.width;
    height = tga.height;
    if (width == 0 || height == 0) return false;
    // The image-ID field, when there is one, comes before the colour map.
    size_t at = kTgaHeaderSize + tga.idLength;
    if (at > dataSize) return false;
    const uint8_t* source = data + at;
    const size_t available = dataSize - at;

    if (tga.depth == 32 || tga.imageType == kTgaGrey) {
        bitsPerPixel = 32;
        formatCode = kTexFormatB8G8R8A8;
        const size_t rowBytes = size_t{width} * 4;
        if (rowBytes > kMaxPitch) return false;
        pitch = static_cast<uint16_t>(rowBytes);
        const size_t storedRow = tga.depth == 32 ? rowBytes : width;
        if (storedRow * height > available) return false;
        uint8_t* pixels = out.pixels(rowBytes * height);
        if (!pixels) return false;
        if (tga.depth == 32) {
            CopyRowsReversed(pixels, source, rowBytes, height);
        } else {
            for (uint32_t row = 0; row < height; ++row) {
                const uint8_t* in = source + size_t{height - 1 - row} * width;
                uint8_t* line = pixels + size_t{row} * rowBytes;
                for (uint32_t x = 0; x < width; ++x) {
                    const uint32_t grey = in[x];
                    const uint32_t pixel = grey | grey << 8 | grey << 16;
                    std::memcpy(line + size_t{x} * 4, &pixel, 4);
                }
            }
        }
        return out.handOver();
    }

    // Colour-mapped: the map's entries become R, G, B, A.
    bitsPerPixel = 8;
    formatCode = kTexFormatIndex8;
    paletteCount = tga.mapLength;
    pitch = width;
    const size_t entryBytes = tga.mapEntryBits / 8;
    if (tga.mapEntryBits != 32 && tga.mapEntryBits != 24) return false;
    const size_t mapBytes = entryBytes * tga.mapLength;
    if (mapBytes > available || size_t{width} * height > available - mapBytes) return false;
    uint8_t* palette = out.palette(size_t{tga.mapLength} * 4);
    uint8_t* pixels = out.pixels(size_t{width} * height);
    if (!palette || !pixels) return false;
    for (size_t i = 0; i < tga.mapLength; ++i) {
        const uint8_t* entry = source + i * entryBytes;
        uint8_t* rgba = palette + i * 4;
        rgba[0] = entry[2];
        rgba[1] = entry[1];
        rgba[2] = entry[0];
        rgba[3] = entryBytes == 4 ? entry[3] : 0xFF;
    }
    CopyRowsReversed(pixels, source + mapBytes, width, height);
    return out.handOver();
}

// ---------------------------------------------------------------- engine format

namespace {

// The smallest power of two not below n, and at least a 4-texel block side.
uint64_t PowerOfTwoSide(uint32_t n) {
    uint64_t side = 4;
    while (side < n) side <<= 1;
    return side;
}

// The payload of a compressed engine-format image, expanded into a buffer of
// its own (MemFree). Only the `needed` bytes the image uses are expanded: a
// container declaring a larger size does not make the decoder take more.
bool ExpandQbtexPayload(const uint8_t* payload, size_t size, uint64_t needed, uint8_t** expanded,
                        size_t* expandedSize) {
    if (size < Core::kCmpHeaderSize || size > UINT32_MAX || needed > UINT32_MAX) return false;
    const uint32_t type = ReadU32(payload + 8);
    const auto limit = static_cast<uint32_t>(needed);
    void* out = nullptr;
    uint32_t outSize = 0;
    bool done = false;
    if (type == Core::kCmpLzVariant) {
        done = DecodeCmpLzVariant(payload, static_cast<uint32_t>(size), &out, &outSize, limit);
    } else if (type == Core::kCmpZlib) {
        done = DecodeCmpZlib(payload, static_cast<uint32_t>(size), &out, &outSize, limit);
    }
    if (!done) return false;
    *expanded = static_cast<uint8_t*>(out);
    *expandedSize = outSize;
    return true;
}

}  // namespace

bool CImgDecoderQbtex::decode(void** pixelsOut, void** paletteOut) {
    OutBuffers out(pixelsOut, paletteOut);
    if (!StartsWith(data, dataSize, "ZANTTEX1", 8) || dataSize < kQbtexHeaderSize) return false;
    std::memcpy(header, data, kQbtexHeaderSize);
    formatCode = ReadU32(header + 20);
    width = ReadU16(header + 24);
    height = ReadU16(header + 28);
    headerByte = header[33];
    bitsPerPixel = static_cast<uint8_t>(TexFormatBits(formatCode));
    const uint16_t storedColours = ReadU16(header + 34);
    const bool paletted = formatCode == kTexFormatIndex8 || formatCode == kTexFormatIndex4;
    paletteCount = paletted ? (storedColours == 255 ? 256 : storedColours) : 0;
    layout = header[36];
    pitch = ReadU16(header + 40);
    pixelDataSize = ReadU32(header + 44);
    const uint64_t padded = (uint64_t{pixelDataSize} + 127) / 128 * 128;
    if (width == 0 || height == 0 || pixelDataSize == 0 || padded > UINT32_MAX) return false;
    // No more data than the image can use: its rows, or the blocks of its
    // power-of-two sides at up to 128 bits a texel.
    const uint64_t bits = std::min<uint64_t>(TexFormatBits(formatCode), 128);
    const uint64_t largest = std::max<uint64_t>(uint64_t{pitch} * height, bits * PowerOfTwoSide(width) *
                                                                                PowerOfTwoSide(height) / 8);
    if (pixelDataSize > largest) return false;
    paddedSize = static_cast<uint32_t>(padded);

    const size_t paletteBytes = size_t{paletteCount} * 4;
    const uint8_t* payload = data + kQbtexHeaderSize;
    size_t payloadSize = dataSize - kQbtexHeaderSize;
    uint8_t* expanded = nullptr;
    if (header[38] != 0) {
        if (!ExpandQbtexPayload(payload, payloadSize, paletteBytes + pixelDataSize, &expanded, &payloadSize)) {
            return false;
        }
        payload = expanded;
    }
    bool done = paletteBytes <= payloadSize && pixelDataSize <= payloadSize - paletteBytes;
    if (done && paletteCount != 0) {
        uint8_t* palette = out.palette(paletteBytes);
        done = palette != nullptr;
        if (done) std::memcpy(palette, payload, paletteBytes);
    }
    if (done) {
        uint8_t* pixels = out.pixels(paddedSize);
        done = pixels != nullptr;
        if (done) {
            std::memcpy(pixels, payload + paletteBytes, pixelDataSize);
            std::memset(pixels + pixelDataSize, 0, paddedSize - pixelDataSize);
        }
    }
    MemFree(expanded);
    return done && out.handOver();
}

// ---------------------------------------------------------------- Morton order

namespace {

bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint32_t Log2(uint32_t value) {
    uint32_t bits = 0;
    while (value > 1) {
        value >>= 1;
        ++bits;
    }
    return bits;
}

// Interleaves x and y bit by bit (x in the even places) for the bits both
// sides have, then puts the larger side's remaining bits on top.
uint64_t MortonIndex(uint32_t x, uint32_t y, uint32_t xBits, uint32_t yBits) {
    const uint32_t shared = xBits < yBits ? xBits : yBits;
    uint64_t index = 0;
    for (uint32_t bit = 0; bit < shared; ++bit) {
        index |= uint64_t{(x >> bit) & 1} << (2 * bit);
        index |= uint64_t{(y >> bit) & 1} << (2 * bit + 1);
    }
    const uint64_t rest = xBits > yBits ? x >> shared : y >> shared;
    return index | rest << (2 * shared);
}

}  // namespace

bool MortonSwizzle(void* destination, const void* source, uint32_t width, uint32_t height, uint32_t bitsPerElement) {
    if (bitsPerElement == 4) {
        // Bytes of two pixels: the rows have half as many elements.
        if (width < 2) return false;
        width /= 2;
        bitsPerElement = 8;
    }
    if (bitsPerElement != 8 && bitsPerElement != 16 && bitsPerElement != 32 && bitsPerElement != 64 &&
        bitsPerElement != 128) {
        return false;
    }
    if (!PowerOfTwo(width) || !PowerOfTwo(height)) return false;
    const size_t element = bitsPerElement / 8;
    const uint32_t xBits = Log2(width);
    const uint32_t yBits = Log2(height);
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            std::memcpy(out + MortonIndex(x, y, xBits, yBits) * element, in + (size_t{y} * width + x) * element,
                        element);
        }
    }
    return true;
}

}  // namespace Zant::Gra
