/*
 * Finds icons through two range tables and lays out numbers by counting their characters, then
 * hands the result to the part, font and text draws. Keys go through gFindIcon to a texture and
 * part; ids go through gIconIndexOfId to an index for gDrawIconPart. gCountDigits is the base of
 * the left-aligned and ratio layouts, so a change to how it counts the sign moves them too.
 * Nothing is kept between calls.
 */
#include "game/rt560e/kit/system/icons.h"

#include <cstdio>

#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"

namespace {

// Consecutive keys on consecutive parts, as ranges {first key, last key,
// texture, first part}.
struct IconRange {
    int32_t first;
    int32_t last;
    int32_t texture;
    int32_t part;
};
// The ranges ascend without overlap, so at most one row matches a key. Keys 40, 41, 71, 72, 75 and
// 76 fall in the gaps and count as absent. Key 22 lies in the row from 21 and gives part 10008 + 1
// = 10009 of texture 1.
constexpr IconRange kIconRanges[] = {
    {1, 11, 1, 10027},   {12, 12, 1, 10039},  {13, 13, 1, 10038},  {14, 20, 1, 10040},  {21, 31, 1, 10008},
    {32, 32, 1, 10020},  {33, 33, 1, 10019},  {34, 39, 1, 10021},  {42, 42, 18, 10644}, {43, 55, 18, 10608},
    {56, 58, 7, 10210},  {59, 61, 18, 10622}, {62, 62, 18, 10627}, {63, 64, 18, 10641}, {65, 67, 7, 10205},
    {68, 68, 18, 10605}, {69, 69, 18, 10628}, {70, 70, 18, 10652}, {73, 74, 15, 10305}, {77, 84, 7, 10114},
    {85, 85, 7, 10135},  {86, 87, 7, 10122},  {88, 88, 7, 10132},  {89, 92, 7, 10210},  {93, 97, 7, 10199},
    {98, 103, 7, 10214}, {104, 106, 7, 10223}, {107, 107, 7, 10263}, {108, 108, 7, 10227}, {109, 109, 7, 10220},
    {110, 111, 7, 10230}, {112, 112, 7, 10235}, {113, 113, 7, 10234}, {114, 114, 7, 10233}, {115, 115, 7, 10232},
    {116, 116, 7, 10242}, {117, 117, 7, 10236},
};

// Keys 63, 64 both show 10641; 65-67 all 10205.
int32_t PartOf(const IconRange& range, int32_t key) {
    // These rows are recognised by their first key alone, so moving the start of either one in the
    // table needs this test changed with it.
    if (range.first == 63 || range.first == 65) return range.part;
    return range.part + (key - range.first);
}

// Icon indexes of ids 0-103, as {first id, last id, first index}.
struct IdRange {
    int32_t first;
    int32_t last;
    int32_t index;
};
// The rows cover 0-103 without a gap. Id 80 gives 107 + 1 = 108.
constexpr IdRange kIdRanges[] = {
    {0, 7, 10},  {8, 9, 19},  {10, 72, 22},  {73, 75, 90},   {76, 77, 94},   {78, 78, 93},
    {79, 80, 107}, {81, 81, 118}, {82, 83, 120}, {84, 86, 141}, {87, 100, 145}, {101, 103, 0},
};

}  // namespace

// The outputs are written only on a match; on false they keep what the caller had in them.
bool gFindIcon(int32_t key, int32_t* textureId, int32_t* partId) {
    for (const IconRange& range : kIconRanges) {
        if (key < range.first || key > range.last) continue;
        *textureId = range.texture;
        *partId = PartOf(range, key);
        return true;
    }
    return false;
}

void gDrawIcon(int32_t x, int32_t y, uint32_t depth, int32_t key, const int32_t colour[4], int32_t sizePercent,
               int32_t layer) {
    int32_t texture = 0;
    int32_t part = 0;
    if (!gFindIcon(key, &texture, &part)) return;
    gDrawUiPartScaled(texture, x, y, depth, sizePercent, sizePercent, part, gPackColor(colour), layer, 1);
}

int32_t gIconIndexOfId(int32_t id) {
    // Ids 118-145 share the entries of 76-103: 118 becomes 76 and 145 becomes 103. 146 becomes
    // 104, which no row holds, and ends as -1.
    if (id > 117) id -= 42;
    for (const IdRange& range : kIdRanges) {
        if (id < range.first || id > range.last) continue;
        // The last three ids all stand for index 0.
        return range.first == 101 ? 0 : range.index + (id - range.first);
    }
    return -1;
}

void gDrawIconById(int32_t x, int32_t y, uint32_t depth, int32_t id, int32_t width, int32_t height,
                   const int32_t colour[4], int32_t layer) {
    // Ids 104-117 and above 145 have no entry: they draw nothing.
    if ((id >= 104 && id <= 117) || id > 145 || id < 0) return;
    const int32_t index = gIconIndexOfId(id);
    if (index < 0) return;
    // Zero is replaced for width and height separately, so a caller may fix one and leave the
    // other at 24.
    gDrawIconPart(x, y, depth, index, width == 0 ? 24 : width, height == 0 ? 24 : height, gPackColor(colour),
                  layer);
}

int32_t gCountDigits(int64_t n) {
    // The negation is done unsigned because the lowest int64_t has no positive counterpart; signed
    // negation would overflow.
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    // Starting at 1 makes zero count as one digit. For -45 the loop runs once, giving 2, and the
    // sign makes it 3.
    int32_t digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits + (n < 0 ? 1 : 0);
}

int32_t gNumberWidth(int64_t n, int32_t style) {
    // The minus sign takes a full unit like a digit: -45 in style 1 is 3 * 16 = 48 wide.
    const int32_t unit = style == 0 ? 24 : style == 1 ? 16 : style == 2 ? 12 : 0;
    return gCountDigits(n) * unit;
}

int32_t gGetSymbolWidth(int32_t index) {
    struct Run {
        int32_t last;
        int32_t width;
    };
    // Each run reaches from just after the previous `last` up to its own, and the first one that
    // fits wins, so the order must stay ascending. Index 20 gives 24, while 21-39 give 16.
    constexpr Run kRuns[] = {
        {0, 0},   {19, 12}, {20, 24}, {39, 16}, {41, 0},  {42, 43}, {45, 30},  {46, 38},  {49, 37}, {51, 38},
        {53, 34}, {54, 39}, {55, 48}, {58, 16}, {59, 55}, {60, 36}, {61, 66},  {62, 33},  {63, 444}, {64, 149},
        {67, 99}, {68, 28}, {69, 33}, {70, 40}, {72, 0},  {73, 144}, {74, 100}, {76, 0},  {88, 24}, {92, 32},
        {106, 24}, {107, 32}, {117, 24},
    };
    if (index < 0) return 0;
    for (const Run& run : kRuns) {
        if (index <= run.last) return run.width;
    }
    return 0;
}

void gDrawBattleNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    // The anchor is shifted 24 to the right here; gDrawBattleNumberScaled passes x unshifted, so
    // the two don't line up for the same x.
    gDrawBattleNumberFont(x + 24, y, depth, gPackColor(colour), n, layer);
}

void gDrawNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    gDrawNumberFont(10027, x + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawNumberFromLeft(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    // The anchor moves 10 to the right per character, so a longer number grows to the right and
    // its start stays put. Both 123 and -45 count three characters and are anchored at x + 40.
    gDrawNumberFont(10027, x + 10 * gCountDigits(n) + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawNumberGrouped(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    gDrawNumberFontGrouped(10027, x + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawNumberSigned(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    gDrawNumberFontSigned(10027, x + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawNumberLarge(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    gDrawNumberFont(10008, x + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawBigNumber(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    // A single digit lands on x + 10, the same anchor as gDrawNumberLarge; each further character
    // adds 16, so 123 is anchored at x + 42.
    gDrawNumberFont(10008, x + 16 * gCountDigits(n) - 6, y, depth, gPackColor(colour), n, layer);
}

void gDrawLargeNumberSigned(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer) {
    gDrawNumberFontSigned(10008, x + 10, y, depth, gPackColor(colour), n, layer);
}

void gDrawBattleNumberScaled(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t layer,
                             int32_t percent) {
    gDrawBattleNumberFontScaled(x, y, depth, gPackColor(colour), n, percent, layer);
}

void gDrawRatio(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int32_t style, int32_t rightFlag,
                int64_t a, int64_t b, int32_t layer) {
    const int32_t da = gCountDigits(a);
    const int32_t db = gCountDigits(b);
    // The extra 1 is the separator's cell. In style 2, 12 and 345 take (2 + 3 + 1) * 12 = 72, so x
    // moves 72 to the left.
    if (rightFlag == 1) x -= (da + db + 1) * (style == 1 ? 16 : style == 2 ? 12 : 24);
    if (style == 1) {
        gDrawBigNumber(x, y, depth, colour, a, layer);
        gDrawIcon(x + 8 * da, y, depth, 32, colour, 100, layer);
        gDrawBigNumber(x + 8 * da + 19, y, depth, colour, b, layer);
    } else if (style == 2) {
        gDrawNumberFromLeft(x, y, depth, colour, a, layer);
        // From here x is the separator's place: with a = 12 it stands 24 after the start, and b
        // starts 12 further on.
        x += 12 * da;
        gDrawIcon(x, y, depth, 12, colour, 100, layer);
        gDrawNumberFromLeft(x + 12, y, depth, colour, b, layer);
    } else {
        const stcUiSources& sources = gGetUiSources();
        // Without a text source the separator is a plain slash; a source that returns null leaves
        // the two numbers with nothing between them.
        const char* slash = sources.mGetText ? sources.mGetText(600008) : "/";
        char text[128];
        std::snprintf(text, sizeof text, "%lld%s%lld", static_cast<long long>(a), slash ? slash : "",
                      static_cast<long long>(b));
        gDrawText(x, y, depth, colour, text, layer, 0);
    }
}

void gDrawDigitParts(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t n, int32_t size,
                     int32_t layer) {
    const uint32_t packed = gPackColor(colour);
    // Halving before doubling keeps the width even: size 50 gives 26 * 2 = 52, not 53.
    const int32_t width = (size * 53 / 100) * 2;
    const int32_t height = size * 64 / 100;
    uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    // The lowest digit comes first and x steps left after each one. The body runs before the test,
    // so that 0 still draws one digit.
    do {
        gDrawUiPart(24, x, y, depth, width, height, 10721 + static_cast<int32_t>(magnitude % 10), packed, layer, 1);
        x -= size * 59 / 100;
        magnitude /= 10;
    } while (magnitude != 0);
    // The loop has already moved x one step past the highest digit, which is where this part goes
    // for a negative n.
    if (n < 0) gDrawUiPart(24, x, y, depth, width, height, 10731, packed, layer, 1);
}

void gDrawTwoNumbers(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int64_t a, int64_t b,
                     int32_t size, int32_t layer) {
    const uint32_t packed = gPackColor(colour);
    const int32_t w = size * 128 / 100;
    const int32_t h = size * 170 / 100;
    // `at` is a copy, so the steps to the left inside one number don't disturb the position of the
    // other. The sign of the value is dropped.
    auto digits = [&](int32_t at, int64_t value, bool twoDigits) {
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        int32_t drawn = 0;
        do {
            gDrawUiPart(28, at, y, depth, w, h, 10804 + static_cast<int32_t>(magnitude % 10), packed, layer, 1);
            // Moves left by w - 2, so neighbouring parts overlap by 2.
            at += 2 - w;
            magnitude /= 10;
            ++drawn;
        } while (magnitude != 0);
        // Pads with a zero at the place the loop stopped: 5 is drawn as 05. Values of two or more
        // digits are left as they are.
        if (twoDigits && drawn < 2) gDrawUiPart(28, at, y, depth, w, h, 10804, packed, layer, 1);
    };
    digits(x, a, false);
    digits(x + 3 * w, b, true);
    // At size 100, w is 128: the lowest digit of a is at x, this separator at x + 168 with half
    // the width, and the lowest digit of b at x + 384.
    gDrawUiPart(28, x + size * 40 / 100 + w, y, depth, w / 2, h, 10814, packed, layer, 1);
}

