#pragma once
// The small helpers the game code shares: its two random generators, rounding
// and angles, a rotation by Euler angles, little-endian byte access, text
// measures over UTF-8, two quicksorts and a call counter.
//
// The generators live with the game rules that draw from them
// (game/game_random.h); this header brings them along for its callers.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_random.h"

// --- Call counter -----------------------------------------------------------


// False on the first n calls after a reset, then true once (and the count
// starts again): with 30 every 31st call answers true.
bool gEveryNthCall(int32_t n);
void gResetEveryNthCall();

// --- Numbers and angles -----------------------------------------------------

// Halves away from zero. Values beyond the int range give its ends, NaN 0.
int32_t gRoundToInt(float x);
// -180 .. 180 (both ends can result).
int32_t gWrapAngle180(int32_t degrees);
// atan2(y, x) in degrees.
float gAtan2Deg(float y, float x);
// v rotated about the three axes in the order `order` picks (0 ZXY, 1 ZYX,
// 2 XYZ, 3 XZY, 4 YXZ, 5 YZX, others XXX); angles[0] is about X, [1] Y, [2] Z,
// in radians, and a zero angle is skipped. `out` may be v; null is reported
// and nothing is written.
void gRotateByEuler(const float v[4], const float angles[3], int32_t order, float out[4]);
// The value with "%lld"; returns the number of characters written. The
// buffer holds at least 21 bytes.
int32_t gFormatInt64(char* buffer, int64_t value);

// --- Bytes and text ---------------------------------------------------------

uint32_t gReadU32LE(const uint8_t* p);
uint16_t gReadU16LE(const uint8_t* p);
// The little-endian integer of `count` bytes (the last is the most
// significant); 0 when count <= 0; beyond 8 bytes only the first 8 count.
uint64_t gReadUIntLE(const uint8_t* p, int32_t count);
// p[0] := the low byte of v, p[1] := v / 256 truncated toward zero.
void gWriteU16LE(uint8_t* p, int16_t v);

// Just past the first byte b in [p, end), or past the first adjacent pair
// b1 b2 lying wholly in it; null when there is none.
const uint8_t* gSkipPastByte(const uint8_t* p, const uint8_t* end, uint8_t b);
const uint8_t* gSkipPastBytePair(const uint8_t* p, const uint8_t* end, uint8_t b1, uint8_t b2);

// 0 when a and b agree up to the end of the shorter, else -1.
int32_t gStrPrefixEquals(const char* a, const char* b);
// The length of the UTF-8 character at p: 1 below 0x80, 2-6 for a lead byte
// whose continuation bytes follow; -2 for a continuation byte in first
// position, -3 for a sequence cut short (by the terminator or another byte)
// or a byte of seven or eight leading 1 bits.
int32_t gUtf8CharLength(const char* p);
// The length a UTF-8 lead byte announces: 1 below 0x80, 2-6 for 0xC2-0xFD,
// 0 for a byte that starts no character (a continuation byte, an overlong
// lead 0xC0/0xC1, 0xFE, 0xFF).
constexpr int32_t gUtf8LeadLength(uint8_t b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF7) return 4;
    if (b >= 0xF8 && b <= 0xFB) return 5;
    if (b >= 0xFC && b <= 0xFD) return 6;
    return 0;
}
// Width of a UTF-8 text in half-width units: 2 for every multi-byte
// character, 1 for every other (2 for digits and Latin letters when the text
// language is Korean or Chinese). 0 for null. A character cut short by the
// terminator ends the text.
int32_t gTextDisplayWidth(const char* utf8);
// Width of a text with one-letter codes: 'C' and the byte after it count 0,
// digits and '-' 2, other bytes 1.
int32_t gCodedTextWidth(const char* text);

// Sort v[lo..hi] (both inclusive) ascending in place.
void gSortShorts(int16_t* v, int32_t lo, int32_t hi);
void gSortInts(int32_t* v, int32_t lo, int32_t hi);
void gSwapShort(int16_t* a, int16_t* b);
void gSwapInt(int32_t* a, int32_t* b);
