/*
 * Measures the source within its limits, trims that length to the buffer and to a character
 * boundary, then copies and zero-fills.
 */
#include "game/rt560e/records/game/text_copy.h"

#include <cstring>

#include "core/assert.h"

size_t gCopyText(char* target, size_t targetSize, const char* text, size_t max, size_t textSize) {
    if (target == nullptr || targetSize == 0) return 0;
    size_t len = 0;
    if (text != nullptr)
        while (len < textSize && len <= max && text[len] != '\0') ++len;
    // The scan may count one byte past max: with max 62, a 63-byte text is reported while one of
    // 62 is not.
    if (len > max) {
        ::Zant::Core::ReportAssertion("max > len", "rt560gamedefine", __LINE__);
        len = max;
    }
    if (len > targetSize - 1) len = targetSize - 1;
    // A cut never leaves half a character behind.
    if (text != nullptr && len < textSize && text[len] != '\0')
        while (len > 0 && (static_cast<uint8_t>(text[len]) & 0xC0) == 0x80) --len;
    if (len > 0) std::memcpy(target, text, len);
    std::memset(target + len, 0, targetSize - len);
    return len;
}
