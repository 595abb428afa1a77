// Pack images from outside bytes: the header and tables are checked the way
// a mount checks them, then every entry is looked up by its own name (by
// name in "PS_FS_V1", by hash in "FAFULLFS") and read: its stored bytes, and
// for a chunk-compressed entry the decoded file, whole and a part of it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <vector>

#include "file/file_handle.h"
#include "file/pack_image.h"

namespace {

struct Image {
    const uint8_t* data;
    size_t size;
};

bool ReadImage(void* context, uint64_t offset, void* buffer, size_t size) {
    const Image* image = static_cast<const Image*>(context);
    if (offset > image->size || size > image->size - offset) return false;
    std::memcpy(buffer, image->data + offset, size);
    return true;
}

uint32_t Checksum(const uint8_t* bytes, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = sum * 31 + bytes[i];
    return sum;
}

// Decodes [offset, offset + size) of a compressed entry, as a handle's read does.
uint32_t DecodeRange(const uint8_t* stored, const Zant::File::stcPackEntry& entry, uint32_t offset, uint32_t size) {
    std::vector<uint8_t> destination(size);
    Zant::File::CChunkDecodeContext context{};
    context.destination = destination.data();
    context.staging = stored;
    context.offset = offset;
    context.size = size;
    context.stagingSize = entry.storedSize;
    context.unpackedSize = static_cast<uint32_t>(entry.unpackedSize);
    if (!Zant::File::decodeChunks(context)) return 0;
    return Checksum(destination.data(), destination.size());
}

// Larger files decode the same way, only slower.
constexpr uint64_t kLargestDecoded = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image{data, size};
    Zant::File::CPackTables tables;
    if (!tables.load(ReadImage, &image, size)) return 0;

    volatile uint32_t sink = 0;
    for (uint32_t i = 0; i < tables.entryCount(); ++i) {
        Zant::File::stcPackEntry entry{};
        if (!tables.entry(i, &entry)) __builtin_trap();
        sink = sink + static_cast<uint32_t>(tables.find(entry.name));
        sink = sink + Checksum(data + entry.dataOffset, entry.storedSize);
        if (entry.unpackedSize != 0 && entry.unpackedSize <= kLargestDecoded) {
            const auto unpacked = static_cast<uint32_t>(entry.unpackedSize);
            sink = sink + DecodeRange(data + entry.dataOffset, entry, 0, unpacked);
            sink = sink + DecodeRange(data + entry.dataOffset, entry, unpacked / 3, unpacked / 2);
        }
    }
    for (const char* name : {"", "a", "SOUND/BGM01.BIN", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
        sink = sink + static_cast<uint32_t>(tables.find(name));
    }
    if (tables.entryName(tables.entryCount()) != nullptr) __builtin_trap();
    return 0;
}
