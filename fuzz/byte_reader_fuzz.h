#pragma once
// What the targets that fill records field by field share: the input read a
// byte, word or little-endian 32-bit value at a time (0 past its end), and a
// check that stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace bytefuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    int32_t i32() { return static_cast<int32_t>(u16() | (static_cast<uint32_t>(u16()) << 16)); }
};

}  // namespace bytefuzz
