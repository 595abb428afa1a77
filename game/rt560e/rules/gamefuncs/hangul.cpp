/*
 * Decodes UTF-8 text to 16-bit units and builds Hangul syllables from their jamo by the Unicode
 * arithmetic. The text form of the composition takes the first unit of each text, joins the three
 * and writes the result back as UTF-8. A 0 stands for both no character and failed decoding along
 * this path, so a final text that does not decode composes like a missing one.
 */
#include "game/rt560e/rules/gamefuncs/hangul.h"

#include <cstring>

namespace {

// Stands in for characters of four bytes or more, which do not fit one 16-bit unit.
constexpr uint16_t kWideCharReplacement = 0xFF1F;

// Bytes of the sequence a lead byte starts: 0 for a byte that cannot start
// one (a continuation byte, 0xFE, 0xFF).
int32_t Utf8SequenceBytes(uint8_t b) {
    if (b < 0x80) return 1;
    if (b < 0xC0 || b >= 0xFE) return 0;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF8) return 4;
    if (b < 0xFC) return 5;
    return 6;
}

// Writes a code point below U+10000 as UTF-8; answers the bytes written.
int32_t EncodeUtf8Bmp(uint32_t cp, char* out) {
    auto* p = reinterpret_cast<uint8_t*>(out);
    if (cp < 0x80) {
        p[0] = static_cast<uint8_t>(cp);
        return 1;
    }
    if (cp < 0x800) {
        p[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
        p[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        return 2;
    }
    p[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    p[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    p[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
}

}  // namespace

int32_t gHangulInitialToFinal(int32_t code) {
    // Indexed by the distance from U+1100: U+1102 reads entry 2 and gives U+11AB.
    static constexpr uint16_t kFinals[19] = {0x11A8, 0x11A9, 0x11AB, 0x11AE, 0, 0x11AF, 0x11B7, 0x11B8, 0, 0x11BA,
                                             0x11BB, 0x11BC, 0x11BD, 0, 0x11BE, 0x11BF, 0x11C0, 0x11C1, 0x11C2};
    if (code >= 0x1100 && code <= 0x1112) return kFinals[code - 0x1100];
    if (code >= 0x11A8 && code <= 0x11C2) return code;
    return 0;
}

int32_t gUtf8ToUtf16(uint16_t* out, int32_t max, const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t at = 0;
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) at = 3;
    int32_t count = 0;
    while (at < length) {
        // Without a buffer the text is only counted and max plays no part. With one, bytes behind
        // the last unit that fits are not checked.
        if (out != nullptr && count >= max) break;
        const uint8_t lead = p[at];
        const int32_t step = Utf8SequenceBytes(lead);
        // On bad input the answer is 0, but units decoded before it are already in the buffer.
        if (step == 0 || at + step > length) return 0;
        // The shift leaves just the payload bits of the lead byte, 0x0F for three bytes. EA B0 80
        // starts as 0x0A, grows to 0x2B0 and ends as U+AC00.
        uint32_t cp = step == 1 ? lead : (lead & (0x7F >> step));
        for (int32_t k = 1; k < step; ++k) {
            if ((p[at + k] & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (p[at + k] & 0x3F);
        }
        // Overlong forms and surrogates are no characters.
        if ((step == 2 && cp < 0x80) || (step == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))) return 0;
        const uint16_t unit = step >= 4 ? kWideCharReplacement : static_cast<uint16_t>(cp);
        if (out != nullptr) out[count] = unit;
        ++count;
        at += step;
    }
    return count;
}

int32_t gFirstUtf16Unit(const char* text) {
    if (text == nullptr) return 0;
    uint16_t unit[2] = {0, 0};
    const auto length = static_cast<int32_t>(std::strlen(text));
    // Only the first character is needed: decode no further than its end.
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t first = length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
    if (first < length) first += Utf8SequenceBytes(p[first]);
    // A sequence cut short by the end of the text would reach past it. Stopping at the first
    // character also keeps damage further on from spoiling the answer.
    if (first > length) return 0;
    return gUtf8ToUtf16(unit, 2, text, first) > 0 ? unit[0] : 0;
}

void gComposeHangul(uint16_t initial, uint16_t medial, uint16_t final, char* out) {
    if (out == nullptr || initial < 0x1100 || initial > 0x1112) return;
    if (medial == 0) {
        EncodeUtf8Bmp(initial, out);
        return;
    }
    if (medial < 0x1161 || medial > 0x1175) return;
    // U+11A7 is one below the first final consonant, so a missing final adds 0 to the syllable.
    const uint16_t tail = final == 0 ? 0x11A7 : final;
    if (tail < 0x11A7 || tail > 0x11C2) return;
    // There are 21 medials for each initial and 28 finals, none included, for each medial. U+1112,
    // U+1161 and U+11AB give (18 * 21 + 0) * 28 + 4 = 10588, which is U+D55C.
    const auto syllable =
        static_cast<uint16_t>(0xAC00 + ((initial - 0x1100) * 21 + (medial - 0x1161)) * 28 + (tail - 0x11A7));
    EncodeUtf8Bmp(syllable, out);
}

void gComposeHangulUtf8(const char* initial, const char* medial, const char* final, char* out) {
    gComposeHangul(static_cast<uint16_t>(gFirstUtf16Unit(initial)), static_cast<uint16_t>(gFirstUtf16Unit(medial)),
                   static_cast<uint16_t>(gFirstUtf16Unit(final)), out);
}
