#include "core/imy/imy.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

namespace {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

constexpr uint8_t kMagic[4] = {'I', 'M', 'Y', 0};
constexpr size_t kPaletteEntrySize = 4;



// The header bytes when a whole header with the magic is present, else null.
const uint8_t* FindHeader(const void* data, size_t size) {
    if (size < kImyHeaderSize || !ImyCheckMagic(data, size)) return nullptr;
    return static_cast<const uint8_t*>(data);
}

// What the decoders need from an image: its header fields and where its
// palette and pixel data lie.
struct ImyImage {
    uint32_t pitch;
    uint8_t flags;
    uint8_t depth;
    uint32_t height;
    uint32_t paletteCount;
    const uint8_t* palette;
    const uint8_t* pixels;
    size_t pixelSize;
};

// False when the header is missing or the palette runs past the data.
bool OpenImage(const void* data, size_t size, ImyImage* image) {
    const uint8_t* header = FindHeader(data, size);
    if (header == nullptr) return false;
    image->pitch = ReadU16(header + 8);
    image->flags = header[10];
    image->depth = header[11];
    image->height = ReadU16(header + 12);
    image->paletteCount = ReadU16(header + 14);
    const size_t paletteSize = image->paletteCount * kPaletteEntrySize;
    if (paletteSize > size - kImyHeaderSize) return false;
    image->palette = header + kImyHeaderSize;
    image->pixels = image->palette + paletteSize;
    image->pixelSize = size - kImyHeaderSize - paletteSize;
    return true;
}

// Hands each block of the null-ended list its share of the rows, in order,
// until no rows are left: fill(block, bytes) -> false stops with failure.
template <typename Fill>
bool ForEachBlock(uint8_t* const* blocks, uint32_t rowsPerBlock, uint32_t pitch, uint32_t totalRows, Fill fill) {
    for (uint32_t rowsLeft = totalRows; rowsLeft > 0 && *blocks != nullptr; ++blocks) {
        const uint32_t rows = std::min(rowsPerBlock, rowsLeft);
        if (!fill(*blocks, size_t(rows) * pitch)) return false;
        rowsLeft -= rows;
    }
    return true;
}

bool CopyRawRows(const ImyImage& image, uint8_t* const* blocks, uint32_t rowsPerBlock, uint32_t pitch,
                 uint32_t totalRows) {
    const uint8_t* source = image.pixels;
    size_t left = image.pixelSize;
    return ForEachBlock(blocks, rowsPerBlock, pitch, totalRows, [&](uint8_t* block, size_t bytes) {
        if (bytes > left) return false;
        std::memcpy(block, source, bytes);
        source += bytes;
        left -= bytes;
        return true;
    });
}

// A coded stream under way: the next command and the literal pool with the
// position of the next literal.
struct CodedStream {
    const uint8_t* command;
    const uint8_t* commandEnd;
    const uint8_t* poolStart;
    const uint8_t* pool;
    const uint8_t* poolEnd;
};

// Reads the command length (16 bits, or 32 bits after a 16-bit zero).
bool OpenStream(const void* data, size_t size, CodedStream* stream) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < 2) return false;
    size_t offset = 2;
    size_t length = ReadU16(bytes);
    if (length == 0) {
        if (size < 6) return false;
        length = ReadU32(bytes + 2);
        offset = 6;
    }
    if (length > size - offset) return false;
    stream->command = bytes + offset;
    stream->commandEnd = stream->command + length;
    stream->poolStart = stream->commandEnd;
    stream->pool = stream->commandEnd;
    stream->poolEnd = bytes + size;
    return true;
}

// Executes a coded stream into blocks of output, one block at a time, with
// elements of kElement bytes and literals of kLiteral bytes. Every command is
// checked before it writes: it must end inside the block, take literals from
// inside the pool, and copy only elements already written to this block.
template <size_t kElement, size_t kLiteral>
class CodedDecoder {
public:
    CodedDecoder(const CodedStream& stream, uint32_t pitch)
        : mStream(stream),
          mDisplacement{ptrdiff_t(kElement), ptrdiff_t(pitch), ptrdiff_t(pitch) + ptrdiff_t(kElement),
                        ptrdiff_t(pitch) - ptrdiff_t(kElement)} {}

    bool decodeBlock(uint8_t* block, size_t size) {
        mBlock = block;
        mOut = block;
        mEnd = block + size;
        while (mOut < mEnd) {
            if (mStream.command == mStream.commandEnd) return false;
            if (!execute(*mStream.command++)) return false;
        }
        return true;
    }

private:
    bool execute(uint8_t command) {
        if (command < 0x10) return copyLiterals(command + 1u);
        if (command < 0xC0) return repeatLiteral(command - 15u);
        // 0xC0 left, 0xD0 above, 0xE0 above-left, 0xF0 above-right.
        return copyElements((command & 0x0Fu) + 1u, mDisplacement[(command >> 4) - 0xC]);
    }

    bool copyLiterals(size_t count) {
        if (!fits(count) || size_t(mStream.poolEnd - mStream.pool) < count * kLiteral) return false;
        for (size_t i = 0; i < count; ++i) {
            put(mStream.pool);
            mStream.pool += kLiteral;
        }
        return true;
    }

    bool repeatLiteral(size_t placesBack) {
        const size_t back = placesBack * kLiteral;
        if (!fits(1) || size_t(mStream.pool - mStream.poolStart) < back) return false;
        put(mStream.pool - back);
        return true;
    }

    // Element by element, so that a source overlapping the output repeats
    // what was just written (a run).
    bool copyElements(size_t count, ptrdiff_t displacement) {
        if (!fits(count) || displacement < ptrdiff_t(kElement) || displacement > mOut - mBlock) return false;
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(mOut, mOut - displacement, kElement);
            mOut += kElement;
        }
        return true;
    }

    bool fits(size_t elements) const { return elements * kElement <= size_t(mEnd - mOut); }

    // 24-bit literals b0 b1 b2 become the opaque pixel 0xFF000000 | b2 b1 b0.
    void put(const uint8_t* literal) {
        if constexpr (kLiteral == kElement) {
            std::memcpy(mOut, literal, kElement);
        } else {
            static_assert(kLiteral == 3 && kElement == 4);
            mOut[0] = literal[0];
            mOut[1] = literal[1];
            mOut[2] = literal[2];
            mOut[3] = 0xFF;
        }
        mOut += kElement;
    }

    CodedStream mStream;
    const ptrdiff_t mDisplacement[4];  // bytes back: left, above, above-left, above-right
    uint8_t* mBlock = nullptr;
    uint8_t* mOut = nullptr;
    uint8_t* mEnd = nullptr;
};

template <size_t kElement, size_t kLiteral>
bool DecodeCoded(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock) {
    CodedStream opened;
    if (!OpenStream(stream, streamSize, &opened)) return false;
    CodedDecoder<kElement, kLiteral> decoder(opened, pitch);
    return ForEachBlock(blocks, rowsPerBlock, pitch, totalRows,
                        [&](uint8_t* block, size_t bytes) { return decoder.decodeBlock(block, bytes); });
}

}  // namespace

bool ImyCheckMagic(const void* data, size_t size) {
    return data != nullptr && size >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) == 0;
}

int ImyGetInfo(const void* header, size_t size, uint32_t* width, uint32_t* height, uint32_t* depth,
               uint32_t* paletteCount) {
    const uint8_t* bytes = FindHeader(header, size);
    if (bytes == nullptr) return 0;
    const uint32_t pitch = ReadU16(bytes + 8);
    const uint32_t bitsPerPixel = bytes[11];
    if (width != nullptr) {
        if (bitsPerPixel > 24) *width = pitch / 4;
        else if (bitsPerPixel > 16) *width = pitch / 3;
        else if (bitsPerPixel > 8) *width = pitch / 2;
        else if (bitsPerPixel > 4) *width = pitch;
        else if (bitsPerPixel > 2) *width = pitch * 2;
        else if (bitsPerPixel == 2) *width = pitch * 4;
        else *width = pitch * 8;
    }
    if (height != nullptr) *height = ReadU16(bytes + 12);
    if (depth != nullptr) *depth = bitsPerPixel;
    if (paletteCount != nullptr) *paletteCount = ReadU16(bytes + 14);
    return 1;
}

uint32_t ImyStoredBitsPerPixel(uint32_t depth) {
    if (depth == 0 || depth > 32) return 0;
    if (depth > 24) return 32;
    if (depth > 16) return 24;
    if (depth > 8) return 16;
    if (depth > 4) return 8;
    if (depth > 2) return 4;
    return depth;
}

uint32_t ImyGetPalette(const void* header, size_t size, uint32_t* entries, uint32_t capacity) {
    ImyImage image;
    if (!OpenImage(header, size, &image)) return 0;
    if (entries != nullptr) {
        std::memcpy(entries, image.palette, std::min(image.paletteCount, capacity) * kPaletteEntrySize);
    }
    return image.paletteCount;
}

int ImyDecode(const void* header, size_t size, uint8_t* const* blocks, uint32_t rowsPerBlock, uint32_t pitch,
              uint32_t totalRows, uint32_t* palette) {
    ImyImage image;
    if (!OpenImage(header, size, &image)) return 0;
    if (palette != nullptr) std::memcpy(palette, image.palette, image.paletteCount * kPaletteEntrySize);

    bool decoded;
    if (image.flags & kImyFlagRaw) {
        decoded = CopyRawRows(image, blocks, rowsPerBlock, pitch, totalRows);
    } else if (!(image.flags & kImyFlagWide)) {
        decoded = ImyDecode16(blocks, image.pixels, image.pixelSize, pitch, totalRows, rowsPerBlock);
    } else if (image.depth == 24) {
        decoded = ImyDecode24(blocks, image.pixels, image.pixelSize, pitch, totalRows, rowsPerBlock);
    } else {
        decoded = ImyDecode32(blocks, image.pixels, image.pixelSize, pitch, totalRows, rowsPerBlock);
    }
    return decoded ? 1 : 0;
}

uint32_t ImyDecodeToBuffer(void* destination, const void* header, size_t size, uint32_t pitch, uint32_t rows) {
    ImyImage image;
    if (!OpenImage(header, size, &image) || pitch != image.pitch || rows < image.height) return 0;

    // The data hold the image's rows only; rows below them are left alone.
    const uint32_t imageRows = image.height;
    uint8_t* const blocks[2] = {static_cast<uint8_t*>(destination), nullptr};
    bool decoded;
    if (image.flags & kImyFlagRaw) {
        decoded = CopyRawRows(image, blocks, imageRows, pitch, imageRows);
    } else if (image.flags & kImyFlagWide) {
        decoded = ImyDecodeBlock32(destination, image.pixels, image.pixelSize, pitch, imageRows);
    } else {
        decoded = ImyDecodeBlock16(destination, image.pixels, image.pixelSize, pitch, imageRows);
    }
    return decoded ? rows : 0;
}

bool ImyDecode16(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock) {
    return DecodeCoded<2, 2>(blocks, stream, streamSize, pitch, totalRows, rowsPerBlock);
}

bool ImyDecode24(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock) {
    return DecodeCoded<4, 3>(blocks, stream, streamSize, pitch, totalRows, rowsPerBlock);
}

bool ImyDecode32(uint8_t* const* blocks, const void* stream, size_t streamSize, uint32_t pitch, uint32_t totalRows,
                 uint32_t rowsPerBlock) {
    return DecodeCoded<4, 4>(blocks, stream, streamSize, pitch, totalRows, rowsPerBlock);
}

bool ImyDecodeBlock16(void* destination, const void* stream, size_t streamSize, uint32_t pitch, uint32_t rows) {
    uint8_t* const blocks[2] = {static_cast<uint8_t*>(destination), nullptr};
    return ImyDecode16(blocks, stream, streamSize, pitch, rows, rows);
}

bool ImyDecodeBlock32(void* destination, const void* stream, size_t streamSize, uint32_t pitch, uint32_t rows) {
    uint8_t* const blocks[2] = {static_cast<uint8_t*>(destination), nullptr};
    return ImyDecode32(blocks, stream, streamSize, pitch, rows, rows);
}
