// Fuzz target: the LZS stream decoder. The destination is given the size the
// header asks for (bounded), and sometimes one byte less, so that both the
// token walk and the capacity check run; sanitizers catch any access beyond
// the source or the destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game/wrap/tisk/utility/tov_utility_lzs.h"

namespace {

struct Free {
    void operator()(uint8_t* block) const { std::free(block); }
};
using Buffer = std::unique_ptr<uint8_t[], Free>;

// A buffer of exactly `size` bytes whose address is never null, even when
// empty: a null destination asks the decoder for the size instead. A write
// past it is seen: the sanitizer's malloc gives a block of zero bytes too an
// address of its own with nothing addressable behind it.
Buffer ExactBuffer(size_t size) {
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (block == nullptr) block = static_cast<uint8_t*>(std::malloc(1));  // malloc(0) may give null
    return Buffer(block);
}

void DecodeStream(const uint8_t* data, size_t size) {
    constexpr int32_t kLargest = 1 << 20;
    const int32_t unpacked = tovLzsDecode(data, size, nullptr, 0);
    if (unpacked < 0 || unpacked > kLargest) return;
    const Buffer destination = ExactBuffer(static_cast<size_t>(unpacked));
    const int32_t decoded = tovLzsDecode(data, size, destination.get(), static_cast<size_t>(unpacked));
    if (decoded != kTovLzsError && decoded != unpacked) __builtin_trap();
    if (unpacked > 0) {
        const size_t room = static_cast<size_t>(unpacked) - 1;
        const Buffer shorter = ExactBuffer(room);
        if (tovLzsDecode(data, size, shorter.get(), room) != kTovLzsError) __builtin_trap();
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
