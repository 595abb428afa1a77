/*
 * Collects small stateless helpers for numbers, angles, bytes, UTF-8 text and sorting, plus one
 * call counter that is shared state. The two text measures walk a string byte by byte and stop at
 * the terminator, even inside a character that was cut short. The sorts share one in-place
 * template.
 */
#include "game/rt560e/kit/system/convenience/convenience.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {

// One counter for the whole program: callers of gEveryNthCall advance and reset each other's
// count.
int32_t g_CallCounter = 0;

// Both bounds are inclusive, so n elements are lo 0 and hi n - 1, and a range of one or none is
// left alone. Equal elements may change their order.
template <class T>
void QuickSort(T* v, int32_t lo, int32_t hi) {
    // The left part recursively, the right part by the loop.
    while (lo < hi) {
        // A copy, since the swaps may move the pivot element. The midpoint is formed from the
        // difference so that lo + hi cannot overflow.
        const T pivot = v[lo + (hi - lo) / 2];
        int32_t i = lo;
        int32_t j = hi;
        for (;;) {
            while (v[i] < pivot) ++i;
            while (pivot < v[j]) --j;
            // The strict comparisons stop both scans at elements equal to the pivot, which keeps
            // them inside the range. For 3, 1, 2 the pivot is 1: one swap gives 1, 3, 2, the scans
            // cross at i = 1, j = 0, and the loop goes on with 3, 2.
            if (i >= j) break;
            std::swap(v[i], v[j]);
            ++i;
            --j;
        }
        if (lo < i - 1) QuickSort(v, lo, i - 1);
        lo = j + 1;
    }
}

bool IsContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Steps over the `length` bytes of the character at p; null when the
// terminator comes first.
const char* StepCharacter(const char* p, int32_t length) {
    // Starts at 1 because the caller has already seen that p[0] is not the terminator.
    for (int32_t k = 1; k < length; ++k) {
        if (p[k] == '\0') return nullptr;
    }
    return p + length;
}

}  // namespace

// --- Call counter -----------------------------------------------------------

bool gEveryNthCall(int32_t n) {
    // Answers false n times and then true: with n = 3 the fourth call is the true one. With n of 0
    // or less each call answers true.
    const int32_t old = g_CallCounter;
    if (old < n) {
        g_CallCounter = old + 1;
        return false;
    }
    g_CallCounter = 0;
    return true;
}

void gResetEveryNthCall() { g_CallCounter = 0; }

// --- Numbers and angles -----------------------------------------------------

int32_t gRoundToInt(float x) {
    if (std::isnan(x)) return 0;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // 2^31 is the first float above the range; the lowest int is exact.
    if (x >= 2147483648.0f) return kMax;
    if (x <= -2147483648.0f) return kMin;
    // The range tests above must come first, as converting a float outside the int range is
    // undefined. The cast cuts toward zero and the remainder then rounds halves away from zero:
    // 2.5 gives 3 and -2.5 gives -3.
    const int32_t t = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(t);
    if (f >= 0.5f) return t == kMax ? kMax : t + 1;
    if (f <= -0.5f) return t == kMin ? kMin : t - 1;
    return t;
}

// The remainder keeps the sign of its operand, hence both corrections: 190 gives -170 and -190
// gives 170. Both 180 and -180 stay as they are.
int32_t gWrapAngle180(int32_t degrees) {
    int32_t a = degrees % 360;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

float gAtan2Deg(float y, float x) { return std::atan2(y, x) * 180.0f / 3.1415927f; }

void gRotateByEuler(const float v[4], const float angles[3], int32_t order, float out[4]) {
    ZANT_ASSERT(out != NULL);
    if (out == nullptr) return;
    enum { X = 0, Y = 1, Z = 2 };
    // Each row lists the axes in the order they are applied, so order 0 turns about Z, then X,
    // then Y. An order outside 0-5 takes the last row, which turns three times about X.
    static constexpr int32_t kAxes[7][3] = {{Z, X, Y}, {Z, Y, X}, {X, Y, Z}, {X, Z, Y},
                                            {Y, X, Z}, {Y, Z, X}, {X, X, X}};
    const int32_t(&axes)[3] = kAxes[order >= 0 && order < 6 ? order : 6];
    float result[4] = {v[0], v[1], v[2], v[3]};
    for (int32_t axis : axes) {
        const float angle = angles[axis];
        if (angle == 0.0f) continue;
        float rotation[4][4];
        if (axis == X) {
            tovMatrixRotationX(rotation, angle);
        } else if (axis == Y) {
            tovMatrixRotationY(rotation, angle);
        } else {
            tovMatrixRotationZ(rotation, angle);
        }
        tovVecTransform(result, result, rotation);
    }
    // Written only at the end, so out may be the same array as v.
    for (int i = 0; i < 4; ++i) out[i] = result[i];
}

int32_t gFormatInt64(char* buffer, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters and the terminator, so the
    // buffer needs 21 bytes. The answer leaves out the terminator.
    return std::snprintf(buffer, 21, "%lld", static_cast<long long>(value));
}

// --- Bytes and text ---------------------------------------------------------

uint32_t gReadU32LE(const uint8_t* p) { return Zant::Core::ReadU32(p); }
uint16_t gReadU16LE(const uint8_t* p) { return Zant::Core::ReadU16(p); }

uint64_t gReadUIntLE(const uint8_t* p, int32_t count) {
    if (count <= 0) return 0;
    const int32_t bytes = count < 8 ? count : 8;
    uint64_t value = 0;
    // From the highest byte down: 01 02 03 with count 3 goes through 0x03 and 0x0302 to 0x030201.
    // Bytes past the eighth are ignored.
    for (int32_t i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

void gWriteU16LE(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v / 256);
}

const uint8_t* gSkipPastByte(const uint8_t* p, const uint8_t* end, uint8_t b) {
    for (; p < end; ++p) {
        // The answer may equal end when the match is the last byte, so check it before reading on.
        if (*p == b) return p + 1;
    }
    return nullptr;
}

const uint8_t* gSkipPastBytePair(const uint8_t* p, const uint8_t* end, uint8_t b1, uint8_t b2) {
    for (; p + 1 < end; ++p) {
        if (p[0] == b1 && p[1] == b2) return p + 2;
    }
    return nullptr;
}

// Compares only up to the shorter length: "ab" and "abc" give 0, and an empty string matches
// anything.
int32_t gStrPrefixEquals(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (*a != *b) return -1;
    }
    return 0;
}

int32_t gUtf8CharLength(const char* p) {
    const uint8_t lead = static_cast<uint8_t>(*p);
    int32_t ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
    // The count of leading one bits is the length: 0xE3 is 11100011 and announces 3 bytes. No ones
    // is ASCII (the terminator included), a single one is a continuation byte and so no start.
    if (ones == 0) return 1;
    if (ones == 1) return -2;
    if (ones > 6) return -3;
    // The terminator is no continuation byte: a cut sequence stops there.
    for (int32_t k = 1; k < ones; ++k) {
        if (!IsContinuation(p[k])) return -3;
    }
    return ones;
}

int32_t gTextDisplayWidth(const char* utf8) {
    if (utf8 == nullptr) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
    // Skips a byte order mark; the tests stop at the first mismatch, so a shorter string is not
    // read past its terminator.
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) utf8 += 3;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const bool wideAlphanumerics = language == 3 || language == 4 || language == 5;
    int32_t width = 0;
    const char* p = utf8;
    while (*p != '\0') {
        const uint8_t b = static_cast<uint8_t>(*p);
        if (b < 0x80) {
            const bool alphanumeric = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            // "A1 -" measures 6 in languages 3 to 5 and 4 in the others.
            width += wideAlphanumerics && alphanumeric ? 2 : 1;
            ++p;
            continue;
        }
        // A byte that starts no character is stepped over and adds no width.
        int32_t length = gUtf8LeadLength(b);
        if (length > 1) {
            // Added before the step, so a last character cut short by the terminator still counts
            // 2.
            width += 2;
        } else {
            length = 1;
        }
        p = StepCharacter(p, length);
        if (p == nullptr) break;
    }
    return width;
}

int32_t gCodedTextWidth(const char* text) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // The C and the byte after it add no width: "C1-5x" measures 0 + 2 + 2 + 1 = 5.
        if (*p == 'C') {
            // A two-byte code; one cut short by the terminator ends the text.
            if (p[1] == '\0') break;
            ++p;
        } else if ((*p >= '0' && *p <= '9') || *p == '-') {
            width += 2;
        } else {
            width += 1;
        }
    }
    return width;
}

void gSortShorts(int16_t* v, int32_t lo, int32_t hi) { QuickSort(v, lo, hi); }
void gSortInts(int32_t* v, int32_t lo, int32_t hi) { QuickSort(v, lo, hi); }

void gSwapShort(int16_t* a, int16_t* b) { std::swap(*a, *b); }
void gSwapInt(int32_t* a, int32_t* b) { std::swap(*a, *b); }
