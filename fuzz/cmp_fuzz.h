#pragma once
// Shared by the compression-container fuzz targets: each layer target feeds
// its input to one single-layer decoder as a layer of that decoder's type.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"

namespace cmp_fuzz {

using LayerDecoder = bool (*)(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit);

// Unpacked sizes are kept to 256 KiB for fast runs (a decoder's work and
// both its buffers grow with them, and nothing in a decoder changes past a
// few windows' worth), and to a little more
// than the densest coding (zlib, 1032 bytes a byte) can give for the input,
// so that most sizes pass the zlib and lz4 decoders' first check (the
// engine's own codings fill any size, with zeros past their payload); the
// container target reaches the handling of larger ones.
constexpr uint32_t kMaxUnpacked = 1u << 18;
constexpr uint64_t kMaxExpansion = 1100;

inline void StoreLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The input is a layer. The magic, the type and the packed size are set here,
// so that the fuzzer spends its time on the payload; the low bits of byte 12
// trim a Huffman layer's bit count, and byte 13 sets the limit of a second
// decode into a buffer of exactly that many bytes.
inline void FuzzLayer(const uint8_t* data, size_t size, uint32_t type, LayerDecoder decoder) {
    static const bool lz4Loaded = LoadLz4Library();
    (void)lz4Loaded;
    if (size < Zant::Core::kCmpHeaderSize || size > UINT32_MAX / 8) return;
    std::vector<uint8_t> layer(data, data + size);
    std::memcpy(layer.data(), Zant::Core::kCmpMagic, sizeof Zant::Core::kCmpMagic);
    StoreLe32(layer.data() + 8, type);
    const size_t packed = type == Zant::Core::kCmpHuffman ? size * 8 - (data[12] & 7) : size;
    StoreLe32(layer.data() + 12, static_cast<uint32_t>(packed));
    const auto largest = static_cast<uint32_t>(std::min<uint64_t>(kMaxUnpacked, kMaxExpansion * size));
    const uint32_t unpacked = Zant::Core::ReadU32(data + 16) % (largest + 1);
    StoreLe32(layer.data() + 16, unpacked);
    const auto layerSize = static_cast<uint32_t>(size);

    void* out = nullptr;
    uint32_t outSize = 0;
    if (decoder(layer.data(), layerSize, &out, &outSize, UINT32_MAX)) MemFree(out);

    const uint32_t limit = data[13] == 0 ? unpacked : std::min<uint32_t>(unpacked, data[13] * 61u);
    // Exactly `limit` bytes, left unset: filling them costs more than the decode.
    const std::unique_ptr<uint8_t[]> target(new uint8_t[std::max<uint32_t>(limit, 1)]);
    out = target.get();
    decoder(layer.data(), layerSize, &out, &outSize, limit);
}

}  // namespace cmp_fuzz
