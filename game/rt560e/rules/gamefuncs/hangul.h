#pragma once
// Hangul jamo and syllables: UTF-8 decoded to 16-bit units, an initial
// consonant's final form, and the composition of a syllable from its jamo.

#include <cstdint>

// The final consonant matching an initial consonant (U+1100-U+1112); final
// consonants U+11A8-U+11C2 pass unchanged; every other code, and the three
// initials without a final form (U+1104, U+1108, U+110D), give 0.
int32_t gHangulInitialToFinal(int32_t code);

// Decodes UTF-8 into 16-bit units, a leading byte-order mark skipped: 1-, 2-
// and 3-byte sequences as the standard says, each 4-byte or longer sequence
// U+FF1F. With `out` it stops after `max` characters. Answers the characters
// decoded; 0 for no text, a zero length, or any byte that cannot start a
// sequence or a sequence malformed or cut short by the length.
int32_t gUtf8ToUtf16(uint16_t* out, int32_t max, const char* text, int32_t length);

// The first 16-bit unit of a NUL-terminated UTF-8 text; 0 when none decodes.
int32_t gFirstUtf16Unit(const char* text);

// Writes into `out` (at least 4 bytes, zeroed by the caller) the UTF-8 form
// of the syllable of the three jamo (final 0: none), the lone initial when
// the medial is 0, or nothing when the initial is 0. Jamo outside their
// ranges write nothing.
void gComposeHangul(uint16_t initial, uint16_t medial, uint16_t final, char* out);
// The same from three UTF-8 texts of one jamo each; an empty or null final
// text means no final.
void gComposeHangulUtf8(const char* initial, const char* medial, const char* final, char* out);
