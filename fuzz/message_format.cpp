// The restricted message formatter over outside texts and arguments: the
// input's first byte chooses the output buffer's size (0-255), the next
// holds the kinds of up to four values (two bits each: none, text, small
// number, large number), then come the values' bytes and the format text.
// The output is written into a buffer of exactly that size with guard
// bytes after it: the formatter must stay inside, terminate what it wrote
// and answer a length that fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/records/game/message_format.h"

namespace {

constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t outSize = data[0];
    const uint8_t kinds = data[1];
    size_t at = 2;
    stcFormatArg args[4];
    char texts[4][16];
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t kind = (kinds >> (2 * i)) & 3;
        if (kind == 0) break;
        if (kind == 1) {
            const size_t n = at < size ? data[at++] % sizeof texts[i] : 0;
            size_t k = 0;
            for (; k < n && at < size; ++k) texts[i][k] = static_cast<char>(data[at++]);
            texts[i][k] = '\0';
            args[count++] = stcFormatArg::Text(texts[i]);
        } else {
            int64_t value = 0;
            const size_t width = kind == 2 ? 1 : 8;
            for (size_t k = 0; k < width && at < size; ++k) value = (value << 8) | data[at++];
            if (kind == 2) value = static_cast<int8_t>(value);
            args[count++] = stcFormatArg::Number(value);
        }
    }
    const size_t formatSize = size - at;
    auto* format = static_cast<char*>(std::malloc(formatSize + 1));
    auto* out = static_cast<char*>(std::malloc(outSize + kGuard));
    if (format == nullptr || out == nullptr) {
        std::free(format);
        std::free(out);
        return 0;
    }
    std::memcpy(format, data + at, formatSize);
    format[formatSize] = '\0';
    std::memset(out, kGuardByte, outSize + kGuard);
    const int32_t written = gFormatMessage(outSize == 0 ? nullptr : out, outSize, format, args, count);
    for (size_t k = outSize; k < outSize + kGuard; ++k) {
        if (static_cast<uint8_t>(out[k]) != kGuardByte) std::abort();
    }
    if (outSize > 0) {
        if (written < 0 || static_cast<size_t>(written) >= outSize) std::abort();
        if (out[written] != '\0' || std::strlen(out) != static_cast<size_t>(written)) std::abort();
    } else if (written != 0) {
        std::abort();
    }
    std::free(format);
    std::free(out);
    return 0;
}
