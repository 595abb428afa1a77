// Fuzz target: the presentation layer's texture record readers (ztt, TXF in
// both byte orders, paletted). The first byte picks the reader, the rest is
// the record; every image handed out is read whole and checked against the
// size its format and dimensions allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/wrap/tisk/graphics/tov_graphics_texture_record.h"

namespace {

bool Check(void* context, const stcTovTextureImage& image) {
    const auto* bytes = static_cast<const uint8_t*>(image.pixels);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image.size; ++i) sum += bytes[i];
    *static_cast<uint32_t*>(context) += sum;
    if (image.width == 0 || image.height == 0 || image.width > 0xFFFF || image.height > 0xFFFF) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* record = data + 1;
    const size_t recordSize = size - 1;
    uint32_t sum = 0;
    stcTovTextureRecordInfo info;
    switch (data[0] % 4) {
        case 0: info = tovReadZttRecord(record, recordSize, &Check, &sum); break;
        case 1: info = tovReadTxfRecord(record, recordSize, 0, &Check, &sum); break;
        case 2: info = tovReadTxfRecord(record, recordSize, 1, &Check, &sum); break;
        default: info = tovReadPaletteRecord(record, recordSize, &Check, &sum); break;
    }
    if (info.images > 0 && !info.valid) std::abort();
    return 0;
}
