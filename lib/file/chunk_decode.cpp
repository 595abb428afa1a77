// Chunk decoding of compressed pack entries. The stored data begin with a
// 4-byte word that is not read, the chunk size (unpacked bytes per chunk, or
// 0xFFFFFFFF for one block holding the whole file) and a table of signed
// 32-bit block offsets from the start of the stored data; each block is an
// IMY image or a compression container. The stored data come from files, so
// every size and offset is checked against them.
#include <cstring>

#include "core/byte_order.h"
#include "core/imy/imy.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "file/pack_image.h"

namespace Zant::File {

namespace {

using Zant::Core::ReadU32;

constexpr uint32_t kOneBlock = 0xFFFFFFFF;
constexpr uint32_t kLargestChunk = 0x20000;
constexpr uint32_t kChunkSizeAt = 4;
constexpr uint32_t kChunkTableAt = 8;


bool StartsWithContainerMagic(const uint8_t* block, size_t available) {
    return available >= sizeof Zant::Core::kCmpMagic &&
           std::memcmp(block, Zant::Core::kCmpMagic, sizeof Zant::Core::kCmpMagic) == 0;
}

// One block decoded into memory of its own (each decode has its own scratch,
// so decodes on several workers never share one).
class CDecodedBlock {
public:
    CDecodedBlock() = default;
    ~CDecodedBlock() { MemFree(mData); }
    CDecodedBlock(const CDecodedBlock&) = delete;
    CDecodedBlock& operator=(const CDecodedBlock&) = delete;

    // False for a block that is neither kind, is damaged, or decodes to more
    // than `limit` bytes.
    bool decode(const uint8_t* block, size_t available, uint32_t limit) {
        if (ImyCheckMagic(block, available)) return decodeImy(block, available, limit);
        if (StartsWithContainerMagic(block, available)) return decodeContainer(block, available, limit);
        return false;
    }

    // Copies `count` decoded bytes from `from`; false when they are not all there.
    bool copy(uint32_t from, uint32_t count, uint8_t* destination) const {
        if (static_cast<uint64_t>(from) + count > mSize) return false;
        std::memcpy(destination, mData + from, count);
        return true;
    }

private:
    bool allocate(uint32_t size) {
        mData = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
        mSize = size;
        return mData != nullptr;
    }

    bool decodeImy(const uint8_t* block, size_t available, uint32_t limit) {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t depth = 0;
        if (!ImyGetInfo(block, available, &width, &height, &depth, nullptr)) return false;
        const uint64_t pitch = (static_cast<uint64_t>(ImyStoredBitsPerPixel(depth)) * width + 7) / 8;
        const uint64_t size = pitch * height;
        if (size > limit || !allocate(static_cast<uint32_t>(size))) return false;
        return height == 0 ||
               ImyDecodeToBuffer(mData, block, available, static_cast<uint32_t>(pitch), height) == height;
    }

    bool decodeContainer(const uint8_t* block, size_t available, uint32_t limit) {
        if (!allocate(limit)) return false;
        Zant::Core::CCmpBuffer container(block, 0, static_cast<uint32_t>(available));
        if (!container.decode(mData, limit)) return false;
        mSize = container.plainSize();
        return true;
    }

    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
};

// The block of chunk `index` and the stored bytes from it to the end; false
// when the table entry or the offset lies outside the stored data.
bool LocateBlock(const CChunkDecodeContext& context, uint32_t index, const uint8_t** block, size_t* available) {
    const uint64_t entryAt = kChunkTableAt + 4 * static_cast<uint64_t>(index);
    if (entryAt + 4 > context.stagingSize) return false;
    const auto offset = static_cast<int32_t>(ReadU32(context.staging + entryAt));
    if (offset < static_cast<int32_t>(kChunkTableAt) || static_cast<uint32_t>(offset) >= context.stagingSize) {
        return false;
    }
    *block = context.staging + offset;
    *available = context.stagingSize - static_cast<uint32_t>(offset);
    return true;
}

// The whole file is decoded into scratch memory and only the range copied,
// so the destination needs room for the range alone.
bool DecodeOneBlock(const CChunkDecodeContext& context) {
    const uint8_t* block = nullptr;
    size_t available = 0;
    CDecodedBlock decoded;
    return LocateBlock(context, 0, &block, &available) && decoded.decode(block, available, context.unpackedSize) &&
           decoded.copy(context.offset, context.size, static_cast<uint8_t*>(context.destination));
}

bool DecodeChunkRange(const CChunkDecodeContext& context, uint32_t chunkSize) {
    auto* out = static_cast<uint8_t*>(context.destination);
    uint32_t position = context.offset;
    uint32_t left = context.size;
    while (left > 0) {
        const uint32_t within = position % chunkSize;
        const uint32_t count = chunkSize - within < left ? chunkSize - within : left;
        const uint8_t* block = nullptr;
        size_t available = 0;
        CDecodedBlock decoded;
        if (!LocateBlock(context, position / chunkSize, &block, &available) ||
            !decoded.decode(block, available, kLargestChunk) || !decoded.copy(within, count, out)) {
            return false;
        }
        out += count;
        position += count;
        left -= count;
    }
    return true;
}

}  // namespace

bool decodeChunks(const CChunkDecodeContext& context) {
    if (static_cast<uint64_t>(context.offset) + context.size > context.unpackedSize) return false;
    // The whole-file block is decoded into memory of the claimed size.
    if (context.unpackedSize > kPackLargestUnpacked) return false;
    if (context.size == 0) return true;
    if (context.stagingSize < kChunkTableAt) return false;
    const uint32_t chunkSize = ReadU32(context.staging + kChunkSizeAt);
    if (chunkSize == kOneBlock) return DecodeOneBlock(context);
    if (chunkSize == 0 || chunkSize > kLargestChunk) return false;
    return DecodeChunkRange(context, chunkSize);
}

void FinishChunkDecode(void* context) {
    auto* decode = static_cast<CChunkDecodeContext*>(context);
    CFileHandle* handle = decode->handle;
    // After a failed staging read there is nothing sound to decode.
    if (handle->error() >= 0 && !decodeChunks(*decode)) handle->failWith(kFileErrorDamagedData);
    ReleaseAfterFrame(decode->stagingToFree);
    ReleaseAfterFrame(decode);
}

}  // namespace Zant::File
