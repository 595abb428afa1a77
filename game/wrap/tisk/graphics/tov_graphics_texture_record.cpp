/*
 * Reads three kinds of texture record and passes their images to a sink as pixels in an engine
 * format. Each reader checks the header's claims against the byte count before it touches the
 * payload, rearranges pixels in a zeroed working buffer where needed, and hands each image over
 * through Emit. The returned info carries the size from the header, whether the record was whole,
 * and how many images the sink accepted. Pixels are only lent to the sink, since their buffer is
 * given up once the reader is done with it.
 */
#include "game/wrap/tisk/graphics/tov_graphics_texture_record.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/memory/async_memory.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace {

constexpr size_t kWorkAlignment = 128;

// Engine format codes the records produce.
constexpr uint32_t kFormatB8G8R8A8 = 0x2000001;
constexpr uint32_t kFormatR8G8B8A8 = 0x2000002;
constexpr uint32_t kFormat565 = 0x1000001;
constexpr uint32_t kFormat5551 = 0x1000003;
constexpr uint32_t kFormat4444 = 0x1000004;

// The most a record's working buffer may take: the pixels of its frames, or
// one picture of a palette in 32-bit colour. A 4096 x 4096 picture of 32-bit
// pixels, more than any texture of the game; a record that claims more is
// damaged.
constexpr uint64_t kMaxWorkBytes = uint64_t{64} << 20;

// A working buffer; its bytes past those copied in are zero.
class WorkBuffer {
public:
    WorkBuffer() = default;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ~WorkBuffer() {
        if (!mData) return;
        // The engine's memory thread frees it when it runs; without one the
        // block goes at once.
        if (g_AsyncMemory) {
            g_AsyncMemory->queueFree(mData);
        } else {
            tovMemFree(mData);
        }
    }
    // Meant for one call per buffer, as a second would lose the first block. The limit is tested
    // on the 64-bit count, before the cast to size_t could cut it short.
    bool allocate(uint64_t bytes) {
        if (bytes == 0 || bytes > kMaxWorkBytes) return false;
        mData = static_cast<uint8_t*>(tovMemAlloc(static_cast<size_t>(bytes), kWorkAlignment, __FILE__, __LINE__));
        if (mData) std::memset(mData, 0, static_cast<size_t>(bytes));
        return mData != nullptr;
    }
    uint8_t* data() const { return mData; }

private:
    uint8_t* mData = nullptr;
};

// The bytes 01 00 give 256.
uint16_t ReadBigU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
// Widening each byte before the shift keeps a first byte of 0x80 or more out of an int's sign bit.
uint32_t ReadBigU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// 32-bit pixels, one palette entry of 4 bytes per index.
void ExpandIndices(const uint8_t* indices, bool nibbles, const uint8_t* palette, uint64_t pixels, uint8_t* out) {
    for (uint64_t i = 0; i < pixels; ++i) {
        // The low nibble comes first: the byte 0x21 gives index 1 for the even pixel and 2 for the
        // odd one after it. The index is not checked, so each palette must hold 16 or 256 entries.
        const uint32_t index = nibbles ? (indices[i / 2] >> ((i & 1) * 4)) & 0x0F : indices[i];
        std::memcpy(out + i * 4, palette + size_t{index} * 4, 4);
    }
}

// Works in place and is its own inverse: blue, green, red, alpha becomes red, green, blue, alpha,
// and a second run turns it back.
void SwapFirstAndThird(uint8_t* bytes, uint64_t pixels) {
    for (uint64_t i = 0; i < pixels; ++i) {
        const uint8_t first = bytes[i * 4];
        bytes[i * 4] = bytes[i * 4 + 2];
        bytes[i * 4 + 2] = first;
    }
}

// An image counts only once the sink has taken it, so info.images stays 0 if the first is refused,
// and Convert then uses the header's size.
bool Emit(TovTextureImageSink sink, void* context, stcTovTextureRecordInfo& info, uint32_t format,
          const void* pixels, uint64_t size) {
    const stcTovTextureImage image{format, static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.height),
                                   pixels, static_cast<uint32_t>(size)};
    if (!sink(context, image)) return false;
    ++info.images;
    return true;
}

// One 32-bit image per palette, each made, handed over and freed in turn.
void EmitPalettes(TovTextureImageSink sink, void* context, stcTovTextureRecordInfo& info, const uint8_t* indices,
                  bool nibbles, const uint8_t* palettes, uint32_t paletteCount, uint32_t paletteStride) {
    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    // The limit covers all palettes together: at 1024 x 1024 an image takes 4 MiB, so 16 palettes
    // pass and 17 give no image at all. The factors come from header fields of at most 16 bits, so
    // the product fits in 64.
    if (pixels * 4 * paletteCount > kMaxWorkBytes) return;
    for (uint32_t p = 0; p < paletteCount; ++p) {
        WorkBuffer image;
        if (!image.allocate(pixels * 4)) return;
        ExpandIndices(indices, nibbles, palettes + uint64_t{p} * paletteStride, pixels, image.data());
        if (!Emit(sink, context, info, kFormatR8G8B8A8, image.data(), pixels * 4)) return;
    }
}

}  // namespace

bool tovTxfTypeFormat(uint8_t type, uint32_t* format, uint32_t* bits) {
    struct Row {
        uint32_t format;
        uint32_t bits;
    };
    // Indexed by the type byte, so the order of rows matters. tovReadTxfRecord also names types 9
    // to 13 by number and must change along with them.
    static constexpr Row kRows[kTovTxfTypeCount] = {
        {0x2000001, 32}, {0x400002, 4},   {0x400002, 4},   {0x800002, 8},   {0x800002, 8},
        {0x800003, 8},   {0x800003, 8},   {0x2000002, 32}, {0x200000A, 32}, {0x800005, 8},
        {0x1000005, 16}, {0x1000003, 16}, {0x1000004, 16}, {0x1000001, 16}, {0x1000006, 16},
        {0x2000003, 16}, {0x2000003, 16}, {0x2000003, 32}, {0x2000003, 32}, {0x2000008, 32}};
    if (type >= kTovTxfTypeCount) return false;
    *format = kRows[type].format;
    *bits = kRows[type].bits;
    return true;
}

stcTovTextureRecordInfo tovReadZttRecord(const void* record, size_t size, TovTextureImageSink sink, void* context) {
    stcTovTextureRecordInfo info;
    if (!record || size < kTovZttHeaderSize) return info;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint8_t type = bytes[32];
    const uint32_t paletteCount = bytes[37];
    info.width = Zant::Core::ReadU16(bytes + 38);
    info.height = Zant::Core::ReadU16(bytes + 40);
    const uint64_t stride = Zant::Core::ReadU32(bytes + 44);
    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    // The stride serves only the length checks; pixels are read packed from the payload. A 64 x 32
    // image of 32-bit pixels with a stride of 256 has rows = 8192, exactly what it needs.
    const uint64_t rows = stride * uint64_t(info.height);
    // Cannot wrap, because a size below the header's was turned away above.
    const uint64_t available = size - kTovZttHeaderSize;
    const uint8_t* payload = bytes + kTovZttHeaderSize;
    if (pixels == 0) return info;

    switch (type) {
        case kTovZttDirect32: {
            // The conversion treats the rows as packed: they must cover the image.
            const uint64_t need = pixels * 4;
            if (rows > available || rows < need) return info;
            // From here the record counts as whole, even if the buffer or the sink fails.
            info.valid = true;
            WorkBuffer work;
            if (!work.allocate(need)) return info;
            // The swap needs a copy, as the record itself is const.
            std::memcpy(work.data(), payload, static_cast<size_t>(need));
            SwapFirstAndThird(work.data(), pixels);
            Emit(sink, context, info, kFormatB8G8R8A8, work.data(), need);
            return info;
        }
        case kTovZttIndex4:
        case kTovZttIndex8: {
            const bool nibbles = type == kTovZttIndex4;
            // 16 or 256 entries of 4 bytes each.
            const uint32_t paletteStride = nibbles ? 64 : 1024;
            const uint64_t paletteBytes = uint64_t{paletteCount} * paletteStride;
            // An odd count of 4-bit pixels needs one byte more: 15 pixels take 8 bytes.
            const uint64_t indexBytes = nibbles ? (pixels + 1) / 2 : pixels;
            // paletteBytes is subtracted only after it is known to fit, so the difference cannot
            // wrap. The last test keeps the index copy below within the payload.
            if (paletteBytes > available || rows > available - paletteBytes || rows < indexBytes) return info;
            info.valid = true;
            if (paletteCount == 0) return info;
            WorkBuffer work;
            if (!work.allocate(paletteBytes + indexBytes)) return info;
            // Palettes first and indices behind them, as in the record, so one buffer serves every
            // image. It must outlive EmitPalettes, which reads both parts for each palette.
            std::memcpy(work.data(), payload, static_cast<size_t>(paletteBytes));
            std::memcpy(work.data() + paletteBytes, payload + paletteBytes, static_cast<size_t>(indexBytes));
            // The stored entries are blue, green, red, alpha.
            SwapFirstAndThird(work.data(), paletteBytes / 4);
            EmitPalettes(sink, context, info, work.data() + paletteBytes, nibbles, work.data(), paletteCount,
                         paletteStride);
            return info;
        }
        case kTovZtt5551:
        case kTovZtt4444:
        case kTovZtt565: {
            const uint64_t need = pixels * 2;
            if (rows > available || rows < need) return info;
            info.valid = true;
            if (type == kTovZtt4444) {
                WorkBuffer work;
                if (!work.allocate(need)) return info;
                std::memcpy(work.data(), payload, static_cast<size_t>(need));
                Emit(sink, context, info, kFormat4444, work.data(), need);
            } else {
                // These two types lend the sink the record's own bytes, so the record must stay in
                // place until the sink returns.
                Emit(sink, context, info, type == kTovZtt5551 ? kFormat5551 : kFormat565, payload, need);
            }
            return info;
        }
        default:
            return info;
    }
}

stcTovTextureRecordInfo tovReadTxfRecord(const void* record, size_t size, int32_t byteOrderFlag,
                                         TovTextureImageSink sink, void* context) {
    stcTovTextureRecordInfo info;
    if (!record || size < kTovTxfHeaderSize) return info;
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The flag affects only the width, height and data size. The type is a single byte, and the
    // pixel bytes are treated alike in both orders.
    const bool big = byteOrderFlag == 0;
    const uint8_t type = bytes[0];
    info.width = big ? ReadBigU16(bytes + 4) : Zant::Core::ReadU16(bytes + 4);
    info.height = big ? ReadBigU16(bytes + 6) : Zant::Core::ReadU16(bytes + 6);
    const uint64_t dataSize = big ? ReadBigU32(bytes + 12) : Zant::Core::ReadU32(bytes + 12);
    uint32_t format = 0;
    uint32_t bits = 0;
    if (!tovTxfTypeFormat(type, &format, &bits)) return info;
    // Comparing with what is left after the header, instead of adding the header to dataSize,
    // avoids an overflow.
    if (dataSize > size - kTovTxfHeaderSize) return info;
    info.valid = true;
    if (dataSize == 0) return info;

    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    uint64_t frameSize = dataSize;  // the types whose frame is the whole data
    // Types 0 and 7 match here by their format. The other 32-bit types keep the whole data as one
    // frame.
    if (format == 0x2000001 || format == 0x2000002) frameSize = pixels * 4;
    if (type == 9) frameSize = pixels;
    // A 64 x 64 image of type 11 has frames of 8192 bytes.
    if (type >= 10 && type <= 13) frameSize = pixels * 2;
    // An image of no texels makes no texture, and a frame of no bytes has no
    // count.
    if (pixels == 0 || frameSize == 0) {
        // valid was already set above, so it has to be taken back.
        info.valid = false;
        return info;
    }
    // Rounds down, so a partial last frame is dropped: 20000 bytes in frames of 8192 give two
    // frames and leave 3616 unused. Data shorter than one frame gives a valid record without
    // images.
    const uint64_t frames = dataSize / frameSize;
    if (frames == 0) return info;
    WorkBuffer work;
    if (!work.allocate(frames * frameSize)) return info;
    std::memcpy(work.data(), bytes + kTovTxfHeaderSize, static_cast<size_t>(frames * frameSize));
    if (bits == 32) {
        // Stored alpha first: b0 b1 b2 b3 become b1 b2 b3 b0.
        for (uint64_t f = 0; f < frames; ++f) {
            uint8_t* frame = work.data() + f * frameSize;
            // The bound leaves up to three trailing bytes untouched when a frame that is the whole
            // data is no multiple of four long.
            for (uint64_t i = 0; i + 4 <= frameSize; i += 4) {
                const uint8_t first = frame[i];
                frame[i] = frame[i + 1];
                frame[i + 1] = frame[i + 2];
                frame[i + 2] = frame[i + 3];
                frame[i + 3] = first;
            }
        }
    }
    for (uint64_t f = 0; f < frames; ++f) {
        // A refused frame ends the loop, while those before it stay counted.
        if (!Emit(sink, context, info, format, work.data() + f * frameSize, frameSize)) break;
    }
    return info;
}

stcTovTextureRecordInfo tovReadPaletteRecord(const void* record, size_t size, TovTextureImageSink sink,
                                             void* context) {
    stcTovTextureRecordInfo info;
    if (!record || size < kTovPaletteHeaderSize) return info;
    const auto* bytes = static_cast<const uint8_t*>(record);
    info.width = Zant::Core::ReadU16(bytes);
    info.height = Zant::Core::ReadU16(bytes + 2);
    const uint32_t colours = Zant::Core::ReadU16(bytes + 4);
    const uint32_t entries = Zant::Core::ReadU16(bytes + 8);
    const uint32_t paletteCount = Zant::Core::ReadU16(bytes + 10);
    const bool tiled = bytes[12] != 0;
    // Any other count is refused, since the index width follows from it: 4 bits for 16 colours, 8
    // bits for 256.
    if (colours != 16 && colours != 256) return info;
    const bool nibbles = colours == 16;
    const uint64_t pixels = uint64_t(info.width) * uint64_t(info.height);
    const uint64_t indexBytes = nibbles ? pixels / 2 : pixels;
    const uint64_t paletteBytes = uint64_t{paletteCount} * entries * 4;
    const uint64_t available = size - kTovPaletteHeaderSize;
    if (pixels == 0 || paletteBytes > available || indexBytes > available - paletteBytes) return info;
    // Every palette drawn must lie within the stored entries.
    if (uint64_t{paletteCount} * colours > uint64_t{paletteCount} * entries) return info;
    info.valid = true;
    if (paletteCount == 0) return info;

    // One spare byte: an odd pixel count's last pixel reads a nibble past
    // the stored ones, which stays 0.
    WorkBuffer work;
    // For 15 pixels at 4 bits indexBytes is 7, and pixel 14 reads byte 7, the spare one.
    if (!work.allocate(paletteBytes + indexBytes + 1)) return info;
    const uint8_t* source = bytes + kTovPaletteHeaderSize;
    // The entries are used in their stored byte order, without the swap of the ztt reader.
    std::memcpy(work.data(), source, static_cast<size_t>(paletteBytes));
    uint8_t* indices = work.data() + paletteBytes;
    if (!tiled) {
        std::memcpy(indices, source + paletteBytes, static_cast<size_t>(indexBytes));
    } else {
        // Tiles of 16 bytes x 8 rows, tile after tile across each band of 8
        // rows, band after band.
        const uint64_t rowBytes = nibbles ? info.width / 2 : info.width;
        // A 4-bit image one pixel wide has rowBytes 0, which would divide by zero below. Its
        // indices all stay 0.
        if (rowBytes != 0) {
            for (uint64_t g = 0; g < indexBytes; ++g) {
                // With 32 bytes a row, source byte 144 is the start of the second row of the
                // second tile: row = 8 * 0 + 9 % 8 = 1, column = 16 % 32 + 0 = 16, so it lands at
                // 1 * 32 + 16 = 48.
                const uint64_t row = 8 * (g / (rowBytes * 8)) + (g / 16) % 8;
                const uint64_t column = ((g / 128) * 16) % rowBytes + g % 16;
                const uint64_t at = row * rowBytes + column;
                // Keeps the write inside the indices when the height is no multiple of 8 and a
                // tile reaches below the image.
                if (at < indexBytes) indices[at] = source[paletteBytes + g];
            }
        }
    }
    // Palette p starts at p * colours * 4: with 16 colours palette 2 starts at byte 128.
    EmitPalettes(sink, context, info, indices, nibbles, work.data(), paletteCount, colours * 4);
    return info;
}
