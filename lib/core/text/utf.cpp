/*
 * Converts NUL-terminated text between UTF-8 and UTF-16, one code point at a time and without
 * allocating. Each loop decodes a code point, replaces it if malformed, and writes its units only
 * if they all fit with the terminator, so a cut never splits a character.
 */
#include "core/text/utf.h"

#include <cstdint>

namespace Zant::Core {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point; advances `in` past what it consumed.
char32_t DecodeUtf8(const unsigned char*& in) {
    unsigned char lead = *in++;
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // A stray continuation byte or an impossible lead uses up just itself, so decoding resumes
        // at the next byte.
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed but decoded afresh as a lead: E2 41 gives U+FFFD,
        // then 'A'.
        if ((*in & 0xC0) != 0x80) return kReplacement;  // stops at NUL too
        cp = (cp << 6) | (*in++ & 0x3F);
    }
    // Indexed by `extra`; a smaller value is an overlong form. C0 80 decodes to 0, below 0x80, and
    // is replaced.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

size_t Utf8ToUtf16(const char* text, char16_t* out, size_t capacity) {
    // Not even the terminator has room, so `out` stays untouched.
    if (capacity == 0) return 0;
    size_t n = 0;
    auto in = reinterpret_cast<const unsigned char*>(text);
    while (*in) {
        char32_t cp = DecodeUtf8(in);
        size_t units = cp >= 0x10000 ? 2 : 1;
        if (n + units >= capacity) break;
        if (units == 2) {
            // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D, the low ten, 0x200, give
            // DE00.
            cp -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    out[n] = u'\0';
    return n;
}

size_t Utf16ToUtf8(const char16_t* in, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    size_t n = 0;
    while (*in) {
        char32_t cp = *in++;
        // After a high surrogate at the end of the text, `*in` is the NUL, which fails the range
        // test and is not consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && *in >= 0xDC00 && *in <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*in++ - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        char bytes[4];
        size_t len;
        if (cp < 0x80) {
            bytes[0] = static_cast<char>(cp);
            len = 1;
        } else if (cp < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC.
            bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
            len = 4;
        }
        if (n + len >= capacity) break;
        for (size_t i = 0; i < len; ++i) out[n++] = bytes[i];
    }
    out[n] = '\0';
    return n;
}

}  // namespace Zant::Core
