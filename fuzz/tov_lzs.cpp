// Fuzz target: the LZS stream decoder. The destination is given the size the
// header asks for (bounded), and sometimes one byte less, so that both the
// token walk and the capacity check run; sanitizers catch any access beyond
// the source or the destination.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/wrap/tisk/utility/tov_utility_lzs.h"

namespace {

void DecodeStream(const uint8_t* data, size_t size) {
    constexpr int32_t kLargest = 1 << 20;
    const int32_t unpacked = tovLzsDecode(data, size, nullptr, 0);
    if (unpacked < 0 || unpacked > kLargest) return;
    // An exact buffer, so that a write one byte past it is seen.
    std::vector<uint8_t> destination(static_cast<size_t>(unpacked));
    const int32_t decoded = tovLzsDecode(data, size, destination.data(), destination.size());
    if (decoded != kTovLzsError && decoded != unpacked) __builtin_trap();
    if (unpacked > 0) {
        std::vector<uint8_t> shorter(static_cast<size_t>(unpacked) - 1);
        if (tovLzsDecode(data, size, shorter.data(), shorter.size()) != kTovLzsError) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeStream(data, size);
    // The same bytes as a ".lzs" data file: a 4-byte prefix, then the stream
    // with its 12-byte header, as the animation and effect loaders read it.
    if (size >= 4) DecodeStream(data + 4, size - 4);
    return 0;
}
