/*
 * Converts text between EUC, Shift-JIS, UTF-16 and UTF-8, one character at a time. The two
 * Japanese decoders give a common 16-bit JIS code, with 0x8000 marking plane 2, and the Unicode
 * decoders give a code point. Convert joins a decoder, a table lookup where the two sides differ,
 * and an encoder. Lookup tables and replacement characters are file-wide settings that start out
 * null or zero, so they have to be set before converting between JIS and Unicode. Zero also marks
 * the end of a string, so a zero replacement ends a conversion at the first malformed character.
 */
#include "game/wrap/tisk/common/tov_code.h"

#include <cstring>

namespace {

// Borrowed pointers, not copies: the tables must outlive their use. Each is indexed by a full
// 16-bit value, so it needs 65536 entries, and an entry of 0 means no mapping.
const uint16_t* g_JisToUnicode = nullptr;
const uint16_t* g_UnicodeToJis = nullptr;
uint16_t g_JisReplacement = 0;
uint32_t g_Utf8Replacement = 0;
uint32_t g_Utf16Replacement = 0;

// Plain char may be signed; without the cast a byte such as 0x82 would become negative and fail
// the range tests.
uint8_t Byte(const char* at) { return static_cast<uint8_t>(*at); }

bool OutOfUnicode(uint32_t codePoint) {
    return codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

// The plane-2 rows of JIS X 0213: 1, 3, 4, 5, 8, 12, 13, 14, 15 and 78-94.
bool IsPlaneTwoRow(uint32_t row) {
    switch (row) {
        case 1: case 3: case 4: case 5: case 8: case 12: case 13: case 14: case 15:
            return true;
        default:
            return row >= 78 && row <= 94;
    }
}

uint16_t MakeJis(uint32_t row, uint32_t cell, bool planeTwo) {
    // Row 4, cell 2 becomes 0x2422, or 0xA422 on plane 2.
    return static_cast<uint16_t>(((row + 0x20) << 8 | (cell + 0x20)) | (planeTwo ? 0x8000 : 0));
}

// Both Japanese encoders put the replacement in place of a code they cannot
// write: bytes 0x80-0x9F and 0xE0 up that are not valid double-byte codes.
uint32_t EncodableJis(uint32_t code) {
    // Codes 0xA0 to 0xDF are left out of the check because they are valid single half-width kana.
    // The replacement itself is not checked.
    const bool needsCheck = (code >= 0x80 && code <= 0x9F) || code >= 0xE0;
    return needsCheck && !tovIsValidJisDoubleByte(code) ? g_JisReplacement : code;
}

}  // namespace

// ---- decoders ----------------------------------------------------------------------

uint16_t tovEucDecodeChar(const char** cursor) {
    const char* at = *cursor;
    const uint8_t b = Byte(at);
    // Single bytes are returned as they are, the terminator included. The cursor moves past that
    // too, so a caller must stop at 0.
    if (b < 0x80 || b > 0xFC) {
        *cursor = at + 1;
        return b;
    }
    if (b >= 0x80 && b <= 0x9F && b != 0x8E) {
        *cursor = at + 1;
        return g_JisReplacement;
    }
    const uint8_t t = Byte(at + 1);
    // The cursor is left on the terminator, not behind it, so the next call returns 0 and the
    // string ends properly.
    if (t == 0) {
        *cursor = at + 1;  // cut by the terminator
        return g_JisReplacement;
    }
    *cursor = at + 2;
    // In EUC the byte 0x8E introduces a half-width kana, whose code is the second byte itself.
    if (b == 0x8E) return t;
    // Taking 0x80 off both bytes gives the JIS code: 0xA4 0xA2 becomes 0x2422.
    if (t >= 0xA0 && t <= 0xFE) return static_cast<uint16_t>((b - 0x80) << 8 | (t - 0x80));
    return g_JisReplacement;
}

uint16_t tovSjisDecodeChar(const char** cursor) {
    const char* at = *cursor;
    const uint8_t b = Byte(at);
    // ASCII, half-width kana and the bytes from 0xFD up stand alone; any other byte but 0x80 leads
    // a pair.
    if (b <= 0x7F || (b >= 0xA0 && b <= 0xDF) || b >= 0xFD) {
        *cursor = at + 1;
        return b;
    }
    if (b == 0x80) {
        *cursor = at + 1;
        return g_JisReplacement;
    }
    const uint8_t t = Byte(at + 1);
    if (t == 0) {
        *cursor = at + 1;
        return g_JisReplacement;
    }
    *cursor = at + 2;

    // The two rows a lead byte serves: the first for trails 0x40-0x9E, the
    // second for 0x9F-0xFC.
    uint32_t first;
    uint32_t second;
    bool planeTwo = false;
    if (b <= 0x9F) {
        // Lead 0x82 serves rows 2 * 130 - 257 = 3 and 4. The next range uses another constant
        // because leads skip 0xA0 to 0xDF: 0x9F ends at row 62 and 0xE0 starts at 63.
        first = 2u * b - 257;
        second = first + 1;
    } else if (b <= 0xEF) {
        first = 2u * b - 385;
        second = first + 1;
    } else if (b <= 0xF4) {
        // Plane 2 uses scattered rows at first, so leads 0xF0 to 0xF4 need a table. From 0xF5 the
        // rows run on evenly, starting with 79 and 80.
        static constexpr uint8_t kPlaneTwoRows[5][2] = {{1, 8}, {3, 4}, {5, 12}, {13, 14}, {15, 78}};
        first = kPlaneTwoRows[b - 0xF0][0];
        second = kPlaneTwoRows[b - 0xF0][1];
        planeTwo = true;
    } else {
        first = 2u * b - 411;
        second = first + 1;
        planeTwo = true;
    }
    uint32_t row = first;
    uint32_t cell = 0;
    if (t >= 0x40 && t <= 0x7E) {
        // Trail 0x7F is not used, so the offset changes after it: 0x7E is cell 63 and 0x80 is cell
        // 64.
        cell = t - 0x3Fu;
    } else if (t >= 0x80 && t <= 0x9E) {
        cell = t - 0x40u;
    } else if (t >= 0x9F && t <= 0xFC) {
        // Trails from 0x9F belong to the second row and count from cell 1 again. So 0x82 0xA0 is
        // row 4, cell 2, the code 0x2422.
        cell = t - 0x9Eu;
        row = second;
    }
    // Cells start at 1, so 0 means the trail fell in none of the ranges. Both bytes have been
    // consumed by then.
    if (cell == 0) return g_JisReplacement;
    return MakeJis(row, cell, planeTwo);
}

uint32_t tovUtf16DecodeChar(const char16_t** cursor) {
    const char16_t* at = *cursor;
    const uint32_t u = at[0];
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate needs a partner. At the terminator just one unit is consumed, so the
        // end is still seen; any other wrong partner is consumed with it.
        const uint32_t v = at[1];
        if (v == 0) {
            *cursor = at + 1;
            return g_Utf16Replacement;
        }
        *cursor = at + 2;
        // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600.
        if (v >= 0xDC00 && v <= 0xDFFF) return 0x10000 + (u - 0xD800) * 1024 + (v - 0xDC00);
        return g_Utf16Replacement;
    }
    *cursor = at + 1;
    if (u >= 0xDC00 && u <= 0xDFFF) return g_Utf16Replacement;
    return u;
}

uint32_t tovUtf8DecodeChar(const char** cursor) {
    const char* at = *cursor;
    const uint8_t b = Byte(at);
    if (b < 0x80) {
        *cursor = at + 1;
        return b;
    }
    // Bytes 0x80 to 0xBF cannot start a character, 0xC0 and 0xC1 could only start overlong forms,
    // and those above 0xF4 would pass 0x10FFFF.
    if (b < 0xC2 || b > 0xF4) {
        *cursor = at + 1;
        return g_Utf8Replacement;
    }
    int following;
    uint32_t value;
    if (b <= 0xDF) {
        following = 1;
        value = b & 0x1Fu;
    } else if (b <= 0xEF) {
        following = 2;
        value = b & 0x0Fu;
    } else {
        following = 3;
        value = b & 0x07u;
    }
    // Only the low six bits of a following byte count; neither overlong
    // forms nor surrogates are refused here.
    for (int i = 1; i <= following; ++i) {
        // Each byte is tested before the next is read, so a cut character never carries the read
        // past the terminator. The cursor stays on it for the next call.
        const uint8_t next = Byte(at + i);
        if (next == 0) {
            *cursor = at + i;
            return g_Utf8Replacement;
        }
        // For E3 81 82 the value goes from 3 to 0xC1 and then to 0x3042.
        value = value << 6 | (next & 0x3Fu);
    }
    *cursor = at + 1 + following;
    return value;
}

// ---- encoders ----------------------------------------------------------------------

void tovEucEncodeChar(char** cursor, uint32_t code) {
    const uint32_t c = EncodableJis(code);
    char* out = *cursor;
    if (c >= 0xA0 && c <= 0xDF) {
        // A half-width kana takes two bytes in EUC, the 0x8E prefix and the code itself.
        out[0] = static_cast<char>(0x8E);
        out[1] = static_cast<char>(c);
        *cursor = out + 2;
    } else if (c >= 0x100 || (c >= 0x80 && c <= 0xFC)) {
        // Setting the high bit of both halves turns 0x2422 into A4 A2.
        out[0] = static_cast<char>(((c >> 8) & 0x7F) | 0x80);
        out[1] = static_cast<char>((c & 0x7F) | 0x80);
        *cursor = out + 2;
    } else {
        out[0] = static_cast<char>(c);
        *cursor = out + 1;
    }
}

void tovSjisEncodeChar(char** cursor, uint32_t code) {
    const uint32_t c = EncodableJis(code);
    char* out = *cursor;
    if ((c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) || c >= 0x100) {
        // Row and cell, counted from 1, are recovered from the code; the mask removes the plane
        // flag.
        const int32_t k = static_cast<int32_t>((c >> 8) & 0x7F) - 0x20;
        const int32_t n = static_cast<int32_t>(c & 0x7F) - 0x20;
        int32_t lead;
        if ((c & 0x8000) == 0) {
            // Two rows share a lead byte: rows 3 and 4 both give 0x82. From row 63 the larger
            // constant jumps over 0xA0 to 0xDF, so row 63 gives 0xE0.
            lead = k <= 62 ? (k + 0x101) / 2 : (k + 0x181) / 2;
        } else {
            // Undoes the decoder's row table. Row 1 gives 480 / 2 = 0xF0, and row 8 gives 243 - 3,
            // also 0xF0; row 78 gives 0xF4, shared with row 15.
            lead = k <= 15 ? (k + 0x1DF) / 2 - 3 * (k / 8) : (k + 0x19B) / 2;
        }
        int32_t trail;
        if (k % 2 != 0) {
            // Odd rows use the lower trails and step over 0x7F: cell 63 is 0x7E, cell 64 is 0x80.
            // Even rows start at 0x9F.
            trail = n <= 63 ? n + 0x3F : n + 0x40;
        } else {
            trail = n + 0x9E;
        }
        out[0] = static_cast<char>(lead);
        out[1] = static_cast<char>(trail);
        *cursor = out + 2;
    } else {
        out[0] = static_cast<char>(c);
        *cursor = out + 1;
    }
}

void tovUtf16EncodeChar(char16_t** cursor, uint32_t codePoint) {
    const uint32_t p = OutOfUnicode(codePoint) ? g_Utf16Replacement : codePoint;
    char16_t* out = *cursor;
    if (p <= 0xFFFF) {
        out[0] = static_cast<char16_t>(p);
        *cursor = out + 1;
    } else {
        // 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200 and so gives 0xD83D
        // 0xDE00.
        out[0] = static_cast<char16_t>(0xD800 + (p - 0x10000) / 1024);
        out[1] = static_cast<char16_t>(0xDC00 + (p - 0x10000) % 1024);
        *cursor = out + 2;
    }
}

void tovUtf8EncodeChar(char** cursor, uint32_t codePoint) {
    uint32_t p = OutOfUnicode(codePoint) ? g_Utf8Replacement : codePoint;
    char* out = *cursor;
    if (p < 0x80) {
        out[0] = static_cast<char>(p);
        *cursor = out + 1;
        return;
    }
    // The replacement is not checked again; a value too wide for four bytes
    // keeps its low 21 bits, so the output never passes four bytes.
    int continuation = p < 0x800 ? 1 : p < 0x10000 ? 2 : 3;
    if (continuation == 3) p &= 0x1FFFFF;
    static constexpr uint8_t kLeadMarks[4] = {0, 0xC0, 0xE0, 0xF0};
    // The lead byte takes the bits left above the six-bit groups: 0x3042 is written as E3, then 81
    // and 82.
    out[0] = static_cast<char>(kLeadMarks[continuation] | (p >> (6 * continuation)));
    for (int i = 1; i <= continuation; ++i) {
        out[i] = static_cast<char>(0x80 | ((p >> (6 * (continuation - i))) & 0x3F));
    }
    *cursor = out + 1 + continuation;
}

// ---- tests and lookups -------------------------------------------------------------

bool tovIsValidJisDoubleByte(uint32_t value) {
    // The plane flag is masked off here and tested on its own below.
    const uint32_t row = (value >> 8) & 0x7F;
    const uint32_t cell = value & 0x7F;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return false;
    return (value & 0x8000) == 0 || IsPlaneTwoRow(row - 0x20);
}

bool tovIsValidEucChar(uint32_t code) {
    // Takes a decoded JIS code, not raw bytes; the Shift-JIS test can share it because both
    // decoders give the same codes.
    return code <= 0x7F || (code >= 0xA0 && code <= 0xDF) || tovIsValidJisDoubleByte(code);
}

bool tovIsValidSjisChar(uint32_t code) { return tovIsValidEucChar(code); }

bool tovIsValidUcs2(uint32_t value) { return value < 0x10000; }

// The parameter is signed, so a value with the top bit set arrives negative and is refused.
bool tovIsValidUcs4(int32_t value) { return value >= 0; }

bool tovIsInUnicodeRange(uint32_t value) { return value < 0x110000; }

bool tovIsValidUtf16Char(uint32_t codePoint) { return !OutOfUnicode(codePoint); }

bool tovIsValidUtf8Char(uint32_t codePoint) { return !OutOfUnicode(codePoint); }

uint32_t tovJisToUnicode(uint32_t code, uint32_t defaultValue) {
    // Without a table each code counts as unmapped, and the caller gets defaultValue.
    const uint16_t entry = g_JisToUnicode ? g_JisToUnicode[code & 0xFFFF] : 0;
    return entry != 0 ? entry : defaultValue;
}

uint16_t tovUnicodeToJis(uint32_t codePoint, uint32_t defaultValue) {
    // The table covers 16 bits, so a code point above 0xFFFF is turned away before it could index
    // past the end.
    const uint16_t entry = (codePoint <= 0xFFFF && g_UnicodeToJis) ? g_UnicodeToJis[codePoint] : 0;
    return entry != 0 ? entry : static_cast<uint16_t>(defaultValue);
}

// ---- settings ----------------------------------------------------------------------

void tovSetCodeTables(const uint16_t* jisToUnicode, const uint16_t* unicodeToJis) {
    g_JisToUnicode = jisToUnicode;
    g_UnicodeToJis = unicodeToJis;
}

uint16_t tovSetJisReplacement(uint16_t code) {
    // The old value is returned so that a caller can put it back afterwards; the other two
    // replacement setters work the same way. The new value is stored unchecked.
    const uint16_t previous = g_JisReplacement;
    g_JisReplacement = code;
    return previous;
}

uint32_t tovSetUtf16Replacement(uint32_t codePoint) {
    const uint32_t previous = g_Utf16Replacement;
    g_Utf16Replacement = codePoint;
    return previous;
}

uint32_t tovSetUtf8Replacement(uint32_t codePoint) {
    const uint32_t previous = g_Utf8Replacement;
    g_Utf8Replacement = codePoint;
    return previous;
}

// 0x1234 becomes 0x3412; the cast drops the bits the shift pushed above 16.
uint16_t tovSwapBytes16(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

// ---- strings -----------------------------------------------------------------------

namespace {

// The two sides of a conversion: how a character is read and written, and
// whether it is a JIS code or a code point.
enum class Kind { kJis, kUnicode };

// These structs give Convert and Length one shape for each encoding: the unit type, the kind of
// code, and decode and encode. The Unicode ones also supply their replacement, while JIS targets
// share g_JisReplacement.
struct Euc {
    using Unit = char;
    static constexpr Kind kKind = Kind::kJis;
    static uint32_t decode(const char** cursor) { return tovEucDecodeChar(cursor); }
    static void encode(char** cursor, uint32_t value) { tovEucEncodeChar(cursor, value); }
};

struct Sjis {
    using Unit = char;
    static constexpr Kind kKind = Kind::kJis;
    static uint32_t decode(const char** cursor) { return tovSjisDecodeChar(cursor); }
    static void encode(char** cursor, uint32_t value) { tovSjisEncodeChar(cursor, value); }
};

struct Utf16 {
    using Unit = char16_t;
    static constexpr Kind kKind = Kind::kUnicode;
    static uint32_t decode(const char16_t** cursor) { return tovUtf16DecodeChar(cursor); }
    static void encode(char16_t** cursor, uint32_t value) { tovUtf16EncodeChar(cursor, value); }
    static uint32_t replacement() { return g_Utf16Replacement; }
};

struct Utf8 {
    using Unit = char;
    static constexpr Kind kKind = Kind::kUnicode;
    static uint32_t decode(const char** cursor) { return tovUtf8DecodeChar(cursor); }
    static void encode(char** cursor, uint32_t value) { tovUtf8EncodeChar(cursor, value); }
    static uint32_t replacement() { return g_Utf8Replacement; }
};

// Capacity is in bytes, also for UTF-16, while the result counts characters, not units or bytes.
// Once the destination holds at least one unit it is terminated, and a character that does not fit
// whole is left out along with the rest of the text.
template <class From, class To>
uint32_t Convert(typename To::Unit* destination, uint32_t capacity, const typename From::Unit* source) {
    using Unit = typename To::Unit;
    constexpr uint32_t unitSize = sizeof(Unit);
    if (destination == nullptr || capacity < unitSize) return 0;
    // A capacity of 8 bytes gives UTF-16 room for 3 units and UTF-8 room for 7 bytes.
    uint32_t room = capacity / unitSize - 1;  // units, the terminator kept aside
    uint32_t count = 0;
    Unit* out = destination;
    // A null source still produces an empty string.
    if (source != nullptr) {
        const typename From::Unit* in = source;
        for (;;) {
            uint32_t value = From::decode(&in);
            // Besides the terminator, this catches a decoder returning a replacement of 0.
            if (value == 0) break;
            // Between EUC and Shift-JIS none of these branches applies: the JIS code passes
            // straight from decoder to encoder.
            if constexpr (From::kKind == Kind::kJis && To::kKind == Kind::kUnicode) {
                value = tovJisToUnicode(value, 0);
                if (value == 0 || OutOfUnicode(value)) value = To::replacement();
                // Towards UTF-16 an unmapped code becomes a zero unit and the
                // conversion goes on; elsewhere it ends here.
                if (value == 0 && unitSize == 1) break;
            } else if constexpr (From::kKind == Kind::kUnicode && To::kKind == Kind::kJis) {
                // The table has no entries past 0xFFFF, so such characters go straight to the
                // replacement.
                value = value <= 0xFFFF ? tovUnicodeToJis(value, 0) : 0;
                if (value == 0) value = g_JisReplacement;
                if (value == 0) break;
            } else if constexpr (From::kKind == Kind::kUnicode && To::kKind == Kind::kUnicode) {
                // The UTF-8 decoder lets encoded surrogates and values above 0x10FFFF through, so
                // they are caught here.
                if (OutOfUnicode(value)) value = To::replacement();
            }
            // Four units are enough for the longest output of any encoder, a four-byte UTF-8
            // character.
            Unit scratch[4];
            Unit* end = scratch;
            To::encode(&end, value);
            const uint32_t length = static_cast<uint32_t>(end - scratch);
            // Encoding to scratch first shows the length before anything is written: a three-byte
            // character with room for 2 is dropped whole.
            if (length > room) break;
            std::memcpy(out, scratch, length * unitSize);
            out += length;
            room -= length;
            ++count;
        }
    }
    *out = 0;
    return count;
}

// Counts characters as the decoder sees them, so a surrogate pair or a multi-byte sequence counts
// once. A malformed character counts as one if its replacement is not 0, and otherwise ends the
// count.
template <class Encoding>
uint32_t Length(const typename Encoding::Unit* text) {
    if (text == nullptr) return 0;
    uint32_t count = 0;
    while (Encoding::decode(&text) != 0) ++count;
    return count;
}

}  // namespace

uint32_t tovEucToSjis(char* destination, uint32_t capacity, const char* source) {
    return Convert<Euc, Sjis>(destination, capacity, source);
}
// As with the other UTF-16 targets, capacity is the buffer's size in bytes, not its number of
// char16_t units.
uint32_t tovEucToUtf16(char16_t* destination, uint32_t capacity, const char* source) {
    return Convert<Euc, Utf16>(destination, capacity, source);
}
uint32_t tovEucToUtf8(char* destination, uint32_t capacity, const char* source) {
    return Convert<Euc, Utf8>(destination, capacity, source);
}
uint32_t tovSjisToEuc(char* destination, uint32_t capacity, const char* source) {
    return Convert<Sjis, Euc>(destination, capacity, source);
}
uint32_t tovSjisToUtf16(char16_t* destination, uint32_t capacity, const char* source) {
    return Convert<Sjis, Utf16>(destination, capacity, source);
}
uint32_t tovSjisToUtf8(char* destination, uint32_t capacity, const char* source) {
    return Convert<Sjis, Utf8>(destination, capacity, source);
}
uint32_t tovUtf16ToEuc(char* destination, uint32_t capacity, const char16_t* source) {
    return Convert<Utf16, Euc>(destination, capacity, source);
}
uint32_t tovUtf16ToSjis(char* destination, uint32_t capacity, const char16_t* source) {
    return Convert<Utf16, Sjis>(destination, capacity, source);
}
uint32_t tovUtf16ToUtf8(char* destination, uint32_t capacity, const char16_t* source) {
    return Convert<Utf16, Utf8>(destination, capacity, source);
}
uint32_t tovUtf8ToEuc(char* destination, uint32_t capacity, const char* source) {
    return Convert<Utf8, Euc>(destination, capacity, source);
}
uint32_t tovUtf8ToSjis(char* destination, uint32_t capacity, const char* source) {
    return Convert<Utf8, Sjis>(destination, capacity, source);
}
uint32_t tovUtf8ToUtf16(char16_t* destination, uint32_t capacity, const char* source) {
    return Convert<Utf8, Utf16>(destination, capacity, source);
}

uint32_t tovSjisLength(const char* text) { return Length<Sjis>(text); }
uint32_t tovUtf16Length(const char16_t* text) { return Length<Utf16>(text); }
uint32_t tovUtf8Length(const char* text) { return Length<Utf8>(text); }
