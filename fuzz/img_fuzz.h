#pragma once
// Shared by the image-decoder fuzz targets: the bytes are decoded by one
// decoder directly (whatever their first bytes say) and through the factory,
// from a copy of exactly their size so that a read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory/heap.h"
#include "gra/gra_img_decoder.h"

namespace img_fuzz {

inline void Decode(Zant::Gra::CImgDecoder& decoder) {
    void* pixels = nullptr;
    void* palette = nullptr;
    const bool decoded = decoder.decode(&pixels, &palette);
    // A refused image hands out nothing.
    if (!decoded && (pixels || palette)) __builtin_trap();
    if (decoded && !pixels) __builtin_trap();
    if (decoded) {
        // Touch every byte the description promises, so that a buffer
        // smaller than pitch x height shows.
        const size_t size = decoder.paddedSize != 0 ? decoder.paddedSize : size_t{decoder.pitch} * decoder.height;
        volatile uint8_t sum = 0;
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        for (size_t i = 0; i < size && i < (size_t{1} << 24); ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
        const auto* entries = static_cast<const uint8_t*>(palette);
        for (size_t i = 0; entries && i < size_t{decoder.paletteCount} * 4; ++i) {
            sum = static_cast<uint8_t>(sum + entries[i]);
        }
    }
    MemFree(pixels);
    MemFree(palette);
}

template <class Decoder>
int Run(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Decoder decoder(bytes.data(), bytes.size(), "fuzz");
    Decode(decoder);
    if (Zant::Gra::CImgDecoder* picked = Zant::Gra::CreateImgDecoder(bytes.data(), bytes.size(), "fuzz")) {
        Decode(*picked);
        delete picked;
    }
    return 0;
}

}  // namespace img_fuzz
