// The two code tables between JIS codes and Unicode, built at compile time
// from the rows below.
//
// A double-byte code of rows 1-84 takes the value code page 932 gives it,
// except the row-13 cells 80, 81, 82, 84, 85, 86, 87, 90, 91 and 92, which
// stay unmapped; a code of rows 1-15 that code page 932 leaves empty takes
// its JIS X 0213 plane-1 value when that is one code point below U+10000 and
// outside the excluded ranges (U+2047, U+2051, U+23BE-U+23CC, U+23CE,
// U+24EB-U+24FE, U+2616-U+2617, U+2934-U+2935, U+2985-U+2986, U+29BF,
// U+29FA-U+29FB, U+303B-U+303D, U+3095-U+3096, U+309F-U+30A0, U+30FF,
// U+31F0-U+31FF, U+3251-U+325F, U+32B1-U+32BF, U+4FF1, U+525D,
// U+FA30-U+FA3A, U+FE45-U+FE46). The Unicode side is the inverse; where
// several codes share a code point the lowest code wins (U+FF0D 0x215D,
// U+FF5E 0x2141, U+2225 0x2142).
//
// The rows held here: the single bytes, the symbols of rows 1 and 2, the
// letters and digits of row 3, kana (rows 4 and 5), Greek with the card
// suits (row 6), Cyrillic (row 7), box drawing (row 8), the special
// characters of row 13, and two ideographs.

#include <array>
#include <cstddef>

#include "game/wrap/tisk/common/tov_code.h"

namespace {

constexpr int kCells = 94;
using Row = std::array<uint16_t, kCells>;

// Row 1: punctuation and symbols.
constexpr Row kRow1 = {
    0x3000, 0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01,  //  1-10
    0x309B, 0x309C, 0x00B4, 0xFF40, 0x00A8, 0xFF3E, 0xFFE3, 0xFF3F, 0x30FD, 0x30FE,  // 11-20
    0x309D, 0x309E, 0x3003, 0x4EDD, 0x3005, 0x3006, 0x3007, 0x30FC, 0x2015, 0x2010,  // 21-30
    0xFF0F, 0xFF3C, 0xFF5E, 0x2225, 0xFF5C, 0x2026, 0x2025, 0x2018, 0x2019, 0x201C,  // 31-40
    0x201D, 0xFF08, 0xFF09, 0x3014, 0x3015, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, 0x3008,  // 41-50
    0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, 0x3010, 0x3011, 0xFF0B,  // 51-60
    0xFF0D, 0x00B1, 0x00D7, 0x00F7, 0xFF1D, 0x2260, 0xFF1C, 0xFF1E, 0x2266, 0x2267,  // 61-70
    0x221E, 0x2234, 0x2642, 0x2640, 0x00B0, 0x2032, 0x2033, 0x2103, 0xFFE5, 0xFF04,  // 71-80
    0xFFE0, 0xFFE1, 0xFF05, 0xFF03, 0xFF06, 0xFF0A, 0xFF20, 0x00A7, 0x2606, 0x2605,  // 81-90
    0x25CB, 0x25CF, 0x25CE, 0x25C7,                                                  // 91-94
};

// Row 2: symbols; cells 15-25, 34-41, 49-59, 75-81 and 90-93 are the JIS X
// 0213 additions (cells 22-25 are excluded code points).
constexpr Row kRow2 = {
    0x25C6, 0x25A1, 0x25A0, 0x25B3, 0x25B2, 0x25BD, 0x25BC, 0x203B, 0x3012, 0x2192,  //  1-10
    0x2190, 0x2191, 0x2193, 0x3013, 0xFF07, 0xFF02, 0xFF0D, 0xFF5E, 0x3033, 0x3034,  // 11-20
    0x3035, 0,      0,      0,      0,      0x2208, 0x220B, 0x2286, 0x2287, 0x2282,  // 21-30
    0x2283, 0x222A, 0x2229, 0x2284, 0x2285, 0x228A, 0x228B, 0x2209, 0x2205, 0x2305,  // 31-40
    0x2306, 0x2227, 0x2228, 0xFFE2, 0x21D2, 0x21D4, 0x2200, 0x2203, 0x2295, 0x2296,  // 41-50
    0x2297, 0x2225, 0x2226, 0xFF5F, 0xFF60, 0x3018, 0x3019, 0x3016, 0x3017, 0x2220,  // 51-60
    0x22A5, 0x2312, 0x2202, 0x2207, 0x2261, 0x2252, 0x226A, 0x226B, 0x221A, 0x223D,  // 61-70
    0x221D, 0x2235, 0x222B, 0x222C, 0x2262, 0x2243, 0x2245, 0x2248, 0x2276, 0x2277,  // 71-80
    0x2194, 0x212B, 0x2030, 0x266F, 0x266D, 0x266A, 0x2020, 0x2021, 0x00B6, 0x266E,  // 81-90
    0x266B, 0x266C, 0x2669, 0x25EF,                                                  // 91-94
};

// Row 13: circled numbers, Roman numerals, unit symbols and the special
// characters of code page 932; the cells left empty there are unmapped.
constexpr Row kRow13 = {
    0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469,  //  1-10
    0x246A, 0x246B, 0x246C, 0x246D, 0x246E, 0x246F, 0x2470, 0x2471, 0x2472, 0x2473,  // 11-20
    0x2160, 0x2161, 0x2162, 0x2163, 0x2164, 0x2165, 0x2166, 0x2167, 0x2168, 0x2169,  // 21-30
    0,      0x3349, 0x3314, 0x3322, 0x334D, 0x3318, 0x3327, 0x3303, 0x3336, 0x3351,  // 31-40
    0x3357, 0x330D, 0x3326, 0x3323, 0x332B, 0x334A, 0x333B, 0x339C, 0x339D, 0x339E,  // 41-50
    0x338E, 0x338F, 0x33C4, 0x33A1, 0,      0,      0,      0,      0,      0,       // 51-60
    0,      0,      0x337B, 0x301D, 0x301F, 0x2116, 0x33CD, 0x2121, 0x32A4, 0x32A5,  // 61-70
    0x32A6, 0x32A7, 0x32A8, 0x3231, 0x3232, 0x3239, 0x337E, 0x337D, 0x337C, 0,       // 71-80
    0,      0,      0x222E, 0,      0,      0,      0,      0x221F, 0x22BF, 0,       // 81-90
    0,      0,      0,      0,                                                       // 91-94
};

// Runs of consecutive cells mapped to consecutive code points.
struct Run {
    uint16_t jis;  // first code
    uint16_t unicode;
    uint16_t count;
};

constexpr Run kRuns[] = {
    {0x0001, 0x0001, 0x7E},  // ASCII
    {0x00A1, 0xFF61, 0x3F},  // half-width katakana
    {0x2330, 0xFF10, 10},    // full-width digits
    {0x2341, 0xFF21, 26},    // full-width capitals
    {0x2361, 0xFF41, 26},    // full-width small letters
    {0x2421, 0x3041, 84},    // hiragana, with the JIS X 0213 small vu at cell 84
    {0x2521, 0x30A1, 86},    // katakana
    {0x2621, 0x0391, 17},    // Greek capitals Alpha-Rho
    {0x2632, 0x03A3, 7},     // Sigma-Omega
    {0x2641, 0x03B1, 17},    // Greek small letters alpha-rho
    {0x2652, 0x03C3, 7},     // sigma-omega
    {0x2721, 0x0410, 6},     // Cyrillic capitals A-Ie
    {0x2728, 0x0416, 26},    // Zhe-Ya
    {0x2751, 0x0430, 6},     // Cyrillic small letters a-ie
    {0x2758, 0x0436, 26},    // zhe-ya
};

// Single codes outside the rows and runs.
struct Pair {
    uint16_t jis;
    uint16_t unicode;
};

constexpr Pair kPairs[] = {
    // Row 6, JIS X 0213: the card suits, final sigma and the symbols after
    // the circled digits.
    {0x2639, 0x2664}, {0x263A, 0x2660}, {0x263B, 0x2662}, {0x263C, 0x2666},
    {0x263D, 0x2661}, {0x263E, 0x2665}, {0x263F, 0x2667}, {0x2640, 0x2663},
    {0x2659, 0x03C2}, {0x2666, 0x3020}, {0x2667, 0x260E}, {0x2668, 0x2600},
    {0x2669, 0x2601}, {0x266A, 0x2602}, {0x266B, 0x2603}, {0x266C, 0x2668},
    {0x266D, 0x25B1},
    // Row 7: Io and io.
    {0x2727, 0x0401}, {0x2757, 0x0451},
    // Row 8: box drawing.
    {0x2821, 0x2500}, {0x2822, 0x2502}, {0x2823, 0x250C}, {0x2824, 0x2510},
    {0x2825, 0x2518}, {0x2826, 0x2514}, {0x2827, 0x251C}, {0x2828, 0x252C},
    {0x2829, 0x2524}, {0x282A, 0x2534}, {0x282B, 0x253C}, {0x282C, 0x2501},
    {0x282D, 0x2503}, {0x282E, 0x250F}, {0x282F, 0x2513}, {0x2830, 0x251B},
    {0x2831, 0x2517}, {0x2832, 0x2523}, {0x2833, 0x2533}, {0x2834, 0x252B},
    {0x2835, 0x253B}, {0x2836, 0x254B}, {0x2837, 0x2520}, {0x2838, 0x252F},
    {0x2839, 0x2528}, {0x283A, 0x2537}, {0x283B, 0x253F}, {0x283C, 0x251D},
    {0x283D, 0x2530}, {0x283E, 0x2525}, {0x283F, 0x2538}, {0x2840, 0x2542},
    // Ideographs.
    {0x3021, 0x4E9C}, {0x7426, 0x7199},
};

struct Tables {
    std::array<uint16_t, kTovCodeTableSize> jisToUnicode;
    std::array<uint16_t, kTovCodeTableSize> unicodeToJis;
};

constexpr void PutRow(std::array<uint16_t, kTovCodeTableSize>& table, int row, const Row& cells) {
    for (int cell = 1; cell <= kCells; ++cell) {
        table[static_cast<size_t>((row + 0x20) << 8 | (cell + 0x20))] = cells[static_cast<size_t>(cell - 1)];
    }
}

constexpr Tables BuildTables() {
    Tables tables{};
    auto& forward = tables.jisToUnicode;
    for (const Run& run : kRuns) {
        for (uint16_t i = 0; i < run.count; ++i) forward[run.jis + i] = static_cast<uint16_t>(run.unicode + i);
    }
    PutRow(forward, 1, kRow1);
    PutRow(forward, 2, kRow2);
    PutRow(forward, 13, kRow13);
    for (const Pair& pair : kPairs) forward[pair.jis] = pair.unicode;
    // The lowest code wins a shared code point.
    for (uint32_t jis = 0; jis < kTovCodeTableSize; ++jis) {
        const uint16_t unicode = forward[jis];
        if (unicode != 0 && tables.unicodeToJis[unicode] == 0) tables.unicodeToJis[unicode] = static_cast<uint16_t>(jis);
    }
    return tables;
}

constexpr Tables kTables = BuildTables();

}  // namespace

const uint16_t* const g_TovJisToUnicodeTable = kTables.jisToUnicode.data();
const uint16_t* const g_TovUnicodeToJisTable = kTables.unicodeToJis.data();
