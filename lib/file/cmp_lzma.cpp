// LZMA layer (type 11): 5 bytes of LZMA properties, the unpacked size (u32),
// then a raw LZMA1 stream. The coder's memory comes from the engine heap.
#include <lzma.h>

#include <algorithm>

#include "core/memory/heap.h"
#include "file/cmp_codec.h"

namespace Zant::Core::Cmp {
namespace {

constexpr size_t kPropertiesSize = 5;
constexpr size_t kPrefixSize = kPropertiesSize + 4;
constexpr int kDefaultLevel = 5;

void* EngineAlloc(void*, size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return MemAlloc(count * size);
}

void EngineFree(void*, void* pointer) { MemFree(pointer); }

const lzma_allocator kEngineAllocator{EngineAlloc, EngineFree, nullptr};

}  // namespace

size_t LzmaBound(uint32_t count) {
    // Incompressible data grows by a small fraction; leave ample room.
    return kCmpHeaderSize + kPrefixSize + count + count / 2 + 4096;
}

bool EncodeLzma(const uint8_t* in, uint32_t count, int level, Sink& sink) {
    if (level < 0 || level > 9) level = kDefaultLevel;
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, static_cast<uint32_t>(level))) return false;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (!sink.advance(kCmpHeaderSize)) return false;
    uint8_t* prefix = sink.tail();
    if (!sink.advance(kPrefixSize) || lzma_properties_encode(&filters[0], prefix) != LZMA_OK) return false;
    StoreLe32(prefix + kPropertiesSize, count);
    static const uint8_t kNothing = 0;
    size_t packed = 0;
    if (lzma_raw_buffer_encode(filters, &kEngineAllocator, count > 0 ? in : &kNothing, count, sink.tail(), &packed,
                               sink.room()) != LZMA_OK ||
        !sink.advance(packed)) {
        return false;
    }
    WriteHeader(sink.data(), kCmpLzma, static_cast<uint32_t>(sink.size()), count);
    return true;
}

// The stream is read with its size known, with or without an end marker.
bool DecodeLzma(const Layer& layer, uint8_t* out, uint32_t outSize) {
    if (layer.payloadSize < kPrefixSize) return false;
    const uint32_t storedSize = ReadU32(layer.payload + kPropertiesSize);
    if (storedSize != layer.unpackedSize || outSize < storedSize) return false;
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&filter, &kEngineAllocator, layer.payload, kPropertiesSize) != LZMA_OK) return false;
    auto* options = static_cast<lzma_options_lzma*>(filter.options);
    // No match reaches before the output's start: a larger dictionary is waste.
    options->dict_size = std::min(options->dict_size, std::max<uint32_t>(storedSize, LZMA_DICT_SIZE_MIN));
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = storedSize;
    options->ext_size_high = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, options}, {LZMA_VLI_UNKNOWN, nullptr}};
    size_t inPos = 0;
    size_t outPos = 0;
    const lzma_ret result = lzma_raw_buffer_decode(filters, &kEngineAllocator, layer.payload + kPrefixSize, &inPos,
                                                   layer.payloadSize - kPrefixSize, out, &outPos, storedSize);
    EngineFree(nullptr, options);
    return result == LZMA_OK && outPos == storedSize;
}

}  // namespace Zant::Core::Cmp
