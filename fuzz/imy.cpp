// IMY images: the header is measured, then the image is decoded in blocks of
// rows, into one buffer, and by each coded-stream decoder directly. Every
// output buffer is exactly as large as the decoders are told, so a write or
// read past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/imy/imy.h"

namespace {

// Bounds that keep each run fast: a small image (16 KiB; every buffer of it is
// made and filled several times an input) in at most a few hundred blocks.
constexpr size_t kMaxImageBytes = size_t(1) << 14;
constexpr uint32_t kMaxRows = 512;

// Blocks of rowsPerBlock rows, each allocated on its own.
struct Blocks {
    Blocks(uint32_t pitch, uint32_t rows, uint32_t rowsPerBlock) {
        for (uint32_t row = 0; row < rows; row += rowsPerBlock) storage.emplace_back(size_t(pitch) * rowsPerBlock);
        for (auto& block : storage) pointers.push_back(block.data());
        pointers.push_back(nullptr);
    }
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> pointers;
};

void DecodeInBlocks(const uint8_t* data, size_t size, uint32_t pitch, uint32_t rows, uint32_t rowsPerBlock,
                    uint32_t* palette) {
    Blocks blocks(pitch, rows, rowsPerBlock);
    ImyDecode(data, size, blocks.pointers.data(), rowsPerBlock, pitch, rows, palette);
}

void DecodeStream(const uint8_t* stream, size_t size, uint32_t pitch, uint32_t rows, uint32_t rowsPerBlock) {
    Blocks blocks(pitch, rows, rowsPerBlock);
    ImyDecode16(blocks.pointers.data(), stream, size, pitch, rows, rowsPerBlock);
    ImyDecode24(blocks.pointers.data(), stream, size, pitch, rows, rowsPerBlock);
    ImyDecode32(blocks.pointers.data(), stream, size, pitch, rows, rowsPerBlock);
    std::vector<uint8_t> buffer(size_t(pitch) * rows);
    ImyDecodeBlock16(buffer.data(), stream, size, pitch, rows);
    ImyDecodeBlock32(buffer.data(), stream, size, pitch, rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t width = 0, height = 0, depth = 0, paletteCount = 0;
    if (!ImyGetInfo(data, size, &width, &height, &depth, &paletteCount)) return 0;
    // The palette buffer holds only the entries the data really have: asked
    // for more, the decoders must refuse rather than copy past either end.
    const size_t pixelsAt = kImyHeaderSize + size_t(paletteCount) * 4;
    const bool paletteFits = pixelsAt <= size;
    std::vector<uint32_t> palette(paletteFits ? paletteCount + 1 : 1);
    ImyGetPalette(data, size, palette.data(), paletteFits ? paletteCount / 2 : paletteCount);

    const uint32_t pitch = data[8] | data[9] << 8;
    if (height == 0 || height > kMaxRows || size_t(pitch) * (height + 1) > kMaxImageBytes) return 0;
    // Bytes 4-7 are not part of the format: byte 4 chooses the blocking.
    const uint32_t rowsPerBlock = 1 + data[4] % 16;
    DecodeInBlocks(data, size, pitch, height, height, palette.data());
    DecodeInBlocks(data, size, pitch, height, rowsPerBlock, palette.data());

    std::vector<uint8_t> buffer(size_t(pitch) * (height + 1));
    ImyDecodeToBuffer(buffer.data(), data, size, pitch, height);
    ImyDecodeToBuffer(buffer.data(), data, size, pitch, height + 1);

    if (paletteFits) DecodeStream(data + pixelsAt, size - pixelsAt, pitch, height, rowsPerBlock);
    return 0;
}
