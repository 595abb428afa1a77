/*
 * Gives the game its random numbers, number and angle helpers, byte readers, text measuring and
 * sorting. Two generators share g_Rand: one mixes in the clock, the other depends only on its seed
 * and the calls made since. Each has a form that sums three rotating components and a shorter one
 * that uses the state word directly; both forms advance the same state, so mixing them shifts the
 * sequence. The other helpers keep no state, apart from one call counter.
 */
#include "game/rt560e/system/convenience/convenience.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/system/language_info.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {

// The modulus of the components: 2^32 - 1, not 2^32.
constexpr uint64_t kComponentModulus = 0xffffffffull;
constexpr uint64_t kMultiplier = 877;
constexpr uint64_t kIncrement = 57377;

stcRandState g_Rand{};
RandClock g_RandClock = nullptr;
int32_t g_CallCounter = 0;

// An installed clock replaces the real time, which makes the clock generator repeatable; null goes
// back to the microsecond timer.
uint64_t Now() { return static_cast<uint64_t>(g_RandClock ? g_RandClock() : tovGetTimeMicroseconds()); }

// The three-call rotation both generators share: each call refreshes two of
// the three components (the first call after seeding 1 and 3, the second 1
// and 2, the third 2 and 3) and answers their sum.
template <class Refresh>
uint64_t RotateComponents(uint64_t& turn, uint64_t (&part)[3], Refresh refresh) {
    // The turn stays in 0 to 2 and names the one component kept from the last call: turn 1 keeps
    // part[1] and refreshes part[0] and part[2].
    turn = turn + 1 > 2 ? 0 : turn + 1;
    if (turn != 0) part[0] = refresh();
    if (turn != 1) part[1] = refresh();
    if (turn != 2) part[2] = refresh();
    return part[0] + part[1] + part[2];
}

// Three chained steps x := x * 877 + 57377 from the seed fill the components;
// the last x becomes the fixed generator's state word.
void Seed(uint32_t seed, uint64_t (&part)[3], uint64_t& turn) {
    uint64_t x = seed;
    for (uint64_t& component : part) {
        x = x * kMultiplier + kIncrement;
        component = x % kComponentModulus;
    }
    // Both seeding calls write this word, so gSeedRand also moves the fixed generator. Call
    // gSeedRandFixed last when the fixed sequence must repeat.
    g_Rand.fixedState = x;
    turn = 0;
}

template <class T>
void QuickSort(T* v, int32_t lo, int32_t hi) {
    // The left part recursively, the right part by the loop.
    while (lo < hi) {
        // The pivot is a copy, because the swaps below may move the element it came from.
        const T pivot = v[lo + (hi - lo) / 2];
        int32_t i = lo;
        int32_t j = hi;
        for (;;) {
            while (v[i] < pivot) ++i;
            while (pivot < v[j]) --j;
            // The scans either meet on one element equal to the pivot, which neither part needs,
            // or cross by one. For 3, 1, 2 the pivot is 1, one swap gives 1, 3, 2, and i = 1, j =
            // 0 leave 3, 2 to the loop.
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
    // The callers know byte 0 is not the terminator, so the check starts at 1.
    for (int32_t k = 1; k < length; ++k) {
        if (p[k] == '\0') return nullptr;
    }
    return p + length;
}

}  // namespace

// --- Random numbers ---------------------------------------------------------

int32_t gRand(int32_t n) {
    const uint64_t sum = RotateComponents(g_Rand.clockTurn, g_Rand.clockPart, [] {
        g_Rand.clockState = g_Rand.clockState * kMultiplier + Now();
        return g_Rand.clockState % kComponentModulus;
    });
    // |n| taken without overflow, so that the lowest int is a range too.
    const uint64_t range = n < 0 ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    // The draw above has already advanced the generator, whereas gRandClock returns for 0 before
    // it changes anything.
    if (range == 0) return 0;
    // The range is at most 2^31, so the remainder fits and is never negative: n = 6 and n = -6
    // both give 0 to 5.
    return static_cast<int32_t>(sum % range);
}

void gSeedRand(uint32_t seed) { Seed(seed, g_Rand.clockPart, g_Rand.clockTurn); }

uint32_t gRandFixed(uint32_t n) {
    const uint64_t sum = RotateComponents(g_Rand.fixedTurn, g_Rand.fixedPart, [] {
        g_Rand.fixedState = g_Rand.fixedState * kMultiplier + kIncrement;
        return g_Rand.fixedState % kComponentModulus;
    });
    if (n == 0) return 0;
    return static_cast<uint32_t>(sum % n);
}

void gSeedRandFixed(uint32_t seed) { Seed(seed, g_Rand.fixedPart, g_Rand.fixedTurn); }

// Uses the clock state word alone, without the three components, but moves the state gRand
// continues from.
uint32_t gRandClock(uint32_t n) {
    if (n == 0) return 0;
    g_Rand.clockState = Now() + g_Rand.clockState * kMultiplier;
    return static_cast<uint32_t>(g_Rand.clockState % n);
}

// One plain step of the fixed generator; n = 0 answers 0 but still takes the step.
uint32_t gRandFixedStep(uint32_t n) {
    g_Rand.fixedState = g_Rand.fixedState * kMultiplier + kIncrement;
    if (n == 0) return 0;
    return static_cast<uint32_t>(g_Rand.fixedState % n);
}

void gSetRandClock(RandClock clock) { g_RandClock = clock; }

stcRandState gGetRandState() { return g_Rand; }

// The turns are reduced to 0 to 2, the range RotateComponents works in; a state taken with
// gGetRandState comes back unchanged.
void gSetRandState(const stcRandState& state) {
    g_Rand = state;
    g_Rand.clockTurn %= 3;
    g_Rand.fixedTurn %= 3;
}

// Answers true after n false answers: with n = 3 the counter reaches 3 over three false calls, and
// the fourth returns true and clears it. For n <= 0 each call is true. All callers share the one
// counter.
bool gEveryNthCall(int32_t n) {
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
    // The NaN and range tests must come before the cast, since converting such a float to an
    // integer is undefined.
    if (std::isnan(x)) return 0;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // 2^31 is the first float above the range; the lowest int is exact.
    if (x >= 2147483648.0f) return kMax;
    if (x <= -2147483648.0f) return kMin;
    const int32_t t = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(t);
    // Halves round away from zero: 2.5 truncates to 2 with 0.5 left and gives 3, and -2.5 gives
    // -3.
    if (f >= 0.5f) return t == kMax ? kMax : t + 1;
    if (f <= -0.5f) return t == kMin ? kMin : t - 1;
    return t;
}

// The remainder keeps the sign of the input and lies in -359 to 359, so one correction is enough.
// 190 gives -170, while 180 and -180 both stay as they are.
int32_t gWrapAngle180(int32_t degrees) {
    int32_t a = degrees % 360;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

float gAtan2Deg(float y, float x) { return std::atan2(y, x) * 180.0f / 3.1415927f; }

// Turns v about one axis after another in the sequence that order picks. The work is done on a
// copy and stored at the end, so out may be the same array as v.
void gRotateByEuler(const float v[4], const float angles[3], int32_t order, float out[4]) {
    ZANT_ASSERT(out != NULL);
    if (out == nullptr) return;
    enum { X = 0, Y = 1, Z = 2 };
    static constexpr int32_t kAxes[7][3] = {{Z, X, Y}, {Z, Y, X}, {X, Y, Z}, {X, Z, Y},
                                            {Y, X, Z}, {Y, Z, X}, {X, X, X}};
    // An order outside 0 to 5 takes the last row, which applies the X angle three times.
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
    for (int i = 0; i < 4; ++i) out[i] = result[i];
}

// The buffer must hold 21 bytes: the lowest value needs a sign, 19 digits and the terminator.
int32_t gFormatInt64(char* buffer, int64_t value) {
    return std::snprintf(buffer, 21, "%lld", static_cast<long long>(value));
}

// --- Bytes and text ---------------------------------------------------------

uint32_t gReadU32LE(const uint8_t* p) { return Zant::Core::ReadU32(p); }
uint16_t gReadU16LE(const uint8_t* p) { return Zant::Core::ReadU16(p); }

// Builds the value from the highest byte down, so the bytes 34 12 with count 2 give 0x1234. A
// count above 8 reads only 8 bytes.
uint64_t gReadUIntLE(const uint8_t* p, int32_t count) {
    if (count <= 0) return 0;
    const int32_t bytes = count < 8 ? count : 8;
    uint64_t value = 0;
    for (int32_t i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

void gWriteU16LE(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v / 256);
}

// The result equals end when the match is the last byte, so check it before reading on; null means
// no match.
const uint8_t* gSkipPastByte(const uint8_t* p, const uint8_t* end, uint8_t b) {
    for (; p < end; ++p) {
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

// Compares only up to the end of the shorter text: "ab" against "abc" gives 0, and so does an
// empty text against anything.
int32_t gStrPrefixEquals(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (*a != *b) return -1;
    }
    return 0;
}

// The leading one bits of the first byte give the length: 0xE3 has three. The terminator counts as
// 1, a pointer into the middle of a character gives -2, and a bad or cut sequence gives -3.
int32_t gUtf8CharLength(const char* p) {
    const uint8_t lead = static_cast<uint8_t>(*p);
    int32_t ones = 0;
    while (ones < 8 && (lead & (0x80 >> ones))) ++ones;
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
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) utf8 += 3;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Letters and digits count double in these languages: "A1!" is 2 + 2 + 1 = 5 wide here and 3
    // elsewhere.
    const bool wideAlphanumerics = language == 3 || language == 4 || language == 5;
    int32_t width = 0;
    const char* p = utf8;
    while (*p != '\0') {
        const uint8_t b = static_cast<uint8_t>(*p);
        if (b < 0x80) {
            const bool alphanumeric = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            width += wideAlphanumerics && alphanumeric ? 2 : 1;
            ++p;
            continue;
        }
        // A byte that starts no character is stepped over and adds no width.
        int32_t length = gUtf8LeadLength(b);
        if (length > 1) {
            width += 2;
        } else {
            length = 1;
        }
        // A character cut short by the terminator has already added its width when the null result
        // ends the loop.
        p = StepCharacter(p, length);
        if (p == nullptr) break;
    }
    return width;
}

// A C and the byte after it add nothing, digits and the minus sign add 2, other bytes 1: "C1-5a"
// gives 0 + 2 + 2 + 1 = 5.
int32_t gCodedTextWidth(const char* text) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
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
