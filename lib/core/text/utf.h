#pragma once
// UTF-8 <-> UTF-16 conversion for the few places where the engine keeps
// UTF-16 text (the user folder, message-box texts).

#include <cstddef>

namespace Zant::Core {

// Converts NUL-terminated UTF-8 into `out` (capacity in units, including the
// terminator). Invalid sequences become U+FFFD. Returns the units written,
// without the terminator; the result is always terminated and cut to fit.
size_t Utf8ToUtf16(const char* in, char16_t* out, size_t capacity);
// The same in the other direction; capacity in bytes.
size_t Utf16ToUtf8(const char16_t* in, char* out, size_t capacity);

}  // namespace Zant::Core
