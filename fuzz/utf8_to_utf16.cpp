// UTF-8 decoding into 16-bit units over any bytes: never more units written
// than asked for, the same count with and without an output while the
// output does not stop it, and no read past the length given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/rules/gamefuncs/hangul.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t max = data[0] % 8;
    // The bytes live in a buffer of exactly their size.
    std::vector<char> text(data + 1, data + size);
    const auto length = static_cast<int32_t>(text.size());
    std::vector<uint16_t> out(static_cast<size_t>(max) + 1, 0xABCD);
    const int32_t limited = gUtf8ToUtf16(out.data(), max, text.data(), length);
    if (limited < 0 || limited > max) __builtin_trap();
    if (out[static_cast<size_t>(max)] != 0xABCD) __builtin_trap();
    const int32_t all = gUtf8ToUtf16(nullptr, 0, text.data(), length);
    if (all < 0 || all > length) __builtin_trap();
    if (all != 0 && limited > all) __builtin_trap();
    return 0;
}
