/*
 * Turns packed test data into plain vectors, either with one layer decoder passed as a function
 * pointer or with CCmpBuffer, which works through the whole container. Both routes copy the result
 * out, so it outlives the decoder's memory. The remaining helpers read header fields and the
 * payload from a raw layer without decoding it.
 */
#pragma once
// Helpers of the compression-container tests.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "file/cmp_buffer.h"

namespace cmp_test {

using LayerDecoder = bool (*)(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit);

// Decodes one layer into a new buffer; nothing when the decoder refuses.
inline std::optional<std::vector<uint8_t>> DecodeLayer(LayerDecoder decoder, const std::vector<uint8_t>& layer,
                                                       uint32_t limit = UINT32_MAX) {
    void* out = nullptr;
    uint32_t size = 0;
    if (!decoder(layer.data(), static_cast<uint32_t>(layer.size()), &out, &size, limit)) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(out);
    std::vector<uint8_t> decoded(bytes, bytes + size);
    // The decoder hands its output buffer to the caller, so it is freed here, after the vector has
    // copied it.
    MemFree(out);
    return decoded;
}

// Peels every layer with CCmpBuffer::decode; nothing when it refuses.
inline std::optional<std::vector<uint8_t>> DecodeContainer(const std::vector<uint8_t>& container) {
    Zant::Core::CCmpBuffer buffer(container.data(), static_cast<uint32_t>(container.size()));
    if (!buffer.decode()) return std::nullopt;
    return std::vector<uint8_t>(buffer.plainData(), buffer.plainData() + buffer.plainSize());
}

// Nothing checks the length: the layer must reach at least four bytes past the offset.
inline uint32_t HeaderField(const std::vector<uint8_t>& layer, size_t offset) {
    return Zant::Core::ReadU32(layer.data() + offset);
}
inline uint32_t LayerType(const std::vector<uint8_t>& layer) { return HeaderField(layer, 8); }
inline uint32_t PackedSize(const std::vector<uint8_t>& layer) { return HeaderField(layer, 12); }
inline uint32_t UnpackedSize(const std::vector<uint8_t>& layer) { return HeaderField(layer, 16); }

// The layer must hold a full header, or the start iterator would lie past the end.
inline std::vector<uint8_t> Payload(const std::vector<uint8_t>& layer) {
    return std::vector<uint8_t>(layer.begin() + Zant::Core::kCmpHeaderSize, layer.end());
}

}  // namespace cmp_test
