/*
 * Draws the panels of a character assembly screen from a character record, and works out what each
 * of six ranks costs. Each draw function keeps nothing between calls: it reads the record, the
 * bill and the text language afresh and issues its drawing at once. The page is built on the
 * character sheet, and the rank table takes its prices from gAssemblyRankCost. The left-hand parts
 * move with x, but the right-hand frames and their text sit at fixed screen columns, so a new x
 * shifts only part of a layout.
 */
#include "game/add/pc/pc_assembly_layouts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kDark[4] = {20, 16, 8, 128};
constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kSmall = 10027;
constexpr int32_t kSheetTexture = 2;
constexpr int32_t kRankTexture = 22;
// Two colours of four components each, passed as one array to gDrawGradientGauge.
constexpr int32_t kCyanPair[8] = {50, 120, 128, 128, 16, 27, 58, 128};
constexpr int32_t kBonusPair[8] = {128, 120, 50, 128, 58, 27, 16, 128};

// Compared directly with mTextLanguage, so the numbers must stay in step with that field's values.
enum : uint32_t { kEnglish = 0, kJapanese = 1, kFrench = 2, kKorean = 3, kTraditional = 4, kSimplified = 5 };

uint32_t Language() { return gGetLanguageInfo()->mTextLanguage; }
bool Western() { return Language() == kEnglish || Language() == kFrench; }

void SheetPart(int32_t part, int32_t x, int32_t y, int32_t width = -1) {
    gDrawUiPart(kSheetTexture, x, y, 35, width, -1, part, kUiColorWhite, 7, 1);
}

// Small digits right-aligned at x: the first digit drawn at x - step.
void Number(int32_t x, int32_t y, int64_t value) { gDrawNumberFont(kSmall, x + 2, y, 20, kUiColorWhite, value, 7); }

void Text(int32_t x, int32_t y, const char* text, const int32_t* colour = kDark) {
    gDrawText(x, y, 20, colour, text, 7, 0);
}

// A formatted value ending at `right`.
void TextEndingAt(int32_t right, int32_t y, const char* text, const int32_t* colour = kDark) {
    // The start is the right edge less the width measured at scale 1, the scale Text draws at: a
    // 70-pixel text ending at 902 starts at 832.
    Text(right - gGetTextWidth(text, 1.0f), y, text, colour);
}

void HelpBar(int32_t id) { gDrawHelpBar(gUiText(id), kDark, 477, 35, 0); }

// 9999998 is the largest amount printed. From 9999999 up, text 10180 takes the place of both the
// label and the number, so the seven-digit column is never exceeded.
void ManaRow(int32_t left, int32_t y, int32_t mana) {
    if (mana > 9999998) {
        Text(left, y, gUiText(10180));
        return;
    }
    Text(left, y, gUiText(500026));
    char text[32];
    std::snprintf(text, sizeof text, "%7d", mana);
    TextEndingAt(902, y, text);
}

}  // namespace

// Price of a rank from 0 to 5; any other rank gives 0, even with a stat bill. A base of 1005 costs
// 100 at rank 0, 1005 at rank 1 and 5025 at rank 2.
int64_t gAssemblyRankCost(int64_t base, int32_t rank, bool statBill, int32_t discountPercent) {
    static constexpr int64_t kMultipliers[6] = {1, 10, 50, 200, 1000, 5000};
    if (rank < 0 || rank > 5) return 0;
    // Multiplies before dividing so that the base's last digit survives: 15 at rank 1 gives 15,
    // where dividing first would give 10.
    int64_t cost = base * kMultipliers[rank] / 10;
    if (statBill) {
        // The cast drops the fraction of the discount, so rounding favours the higher price: 15
        // percent off 105 is 15.75, taken as 15, leaving 90. The floor of 1 below applies to this
        // branch alone; without a stat bill a small base can cost 0.
        cost -= static_cast<int64_t>(discountPercent / 100.0 * double(cost));
        cost = std::max<int64_t>(cost, 1);
    }
    return cost;
}

// The last parameter is ignored. A null record draws nothing.
void gDrawAssemblyCharaSheet(int32_t x, int32_t y, const stcCharaRecord* record, const uint8_t*) {
    if (!record) return;
    SheetPart(10047, x, y);
    gDrawKindIcon(x + 7, y + 6, 35, 104, 104, record->classId, gCharaSmallStat(record, kSmallStatPortrait));
    SheetPart(10050, x + 122, y - 6);
    SheetPart(10051, x + 371, y - 6);
    SheetPart(10052, x - 2, y + 125);
    SheetPart(10053, x + 122, y + 166);
    Number(x + 89, y + 134, gCharaSmallStat(record, 0));
    Number(x + 89, y + 154, gCharaSmallStat(record, 1));
    Number(x + 89, y + 174, gCharaSmallStat(record, 2));
    // Rows for the right-hand column, given as a table because they drift from the 15.5 step of
    // the left-hand one: the last row is at 136 here but at 134 there.
    static constexpr int32_t kAptitudeY[8] = {26, 42, 57, 73, 88, 104, 120, 136};
    for (int32_t i = 0; i < 8; ++i) {
        // The loop index sets only the screen row; the growth rate and the aptitude are both
        // looked up through this mapped entry, so the two columns describe the same stat.
        const int32_t entry = kAssemblyStatOrder[i];
        const int32_t rowY = static_cast<int32_t>(y + 26 + 15.5 * i);
        const int32_t growth = record->growthRate[entry];
        Number(x + 201 - 2, rowY, growth);
        gDrawGradientGauge(x + 203, rowY + 5, 20, 123, growth, 50, kCyanPair);
        Number(x + 466, y + kAptitudeY[i], gCharaAptitude(record, entry));
    }
    const int32_t bottom = y + 175;
    Number(x + 171, bottom, gCharaSmallStat(record, 6));
    Number(x + 219, bottom, gCharaSmallStat(record, 4));
    Number(x + 261, bottom, gCharaSmallStat(record, 21));
    Number(x + 299, bottom, record->mGetThrowRange());
    Number(x + 336, bottom, gCharaSmallStat(record, 8));
    Number(x + 396, bottom, gCharaExtraStat(record));
    gDrawTextScaled(x + 209, y + 4, 20, kWhite, gUiText(70014), 0.75f, 0.75f, 7, 0);
    gDrawTextScaled(x + 400, y + 4, 20, kWhite, gUiText(70015), 0.75f, 0.75f, 7, 0);
}

// The sheet shows the first record, while the mana comes from the second. If the first is null
// only the sheet is left out; the frames, cost and help are still drawn.
void gDrawAssemblyCharaPage(int32_t x, int32_t y, const stcCharaRecord* record, const stcCharaRecord* second,
                            const uint8_t* classRow) {
    gDrawAssemblyCharaSheet(x, y, record, classRow);
    // One frame each for the name, the cost and the mana; their texts sit 6 pixels below each
    // frame's top.
    for (int32_t frameY : {y, y + 42, y + 392}) gDrawWindowFrame(616, frameY, 35, 296, 40, 7);
    SheetPart(10055, x - 3, y + 335, Language() == kKorean ? 563 : -1);
    ManaRow(626, y + 398, gCharaMana(second));
    Text(626, y + 6, gCharacterRowName(classRow));
    Text(626, y + 48, gUiText(500024));
    char cost[32];
    // The same figure gAssemblyRankCost gives for rank 0 without a stat bill.
    std::snprintf(cost, sizeof cost, "%5d", int32_t(gCharacterRowCostBase(classRow) / 10));
    TextEndingAt(902, y + 48, cost);
    if (const uint8_t* help = gFindCharacterHelpRow(gCharacterRowHelpId(classRow))) {
        for (int32_t i = 0; i < 3; ++i) Text(x + 10, y + 343 + 28 * i, gCharacterHelpLine(help, i), kWhite);
    }
    HelpBar(40047);
}

void gDrawAssemblyStatBonusPanel(int32_t x, int32_t y, const stcCharaRecord* record, int32_t value,
                                 const stcAssemblyBill* bill, int32_t billLevel, const stcCharaRecord* compared,
                                 int32_t wide) {
    if (!record) return;
    const int32_t width = wide ? 403 : 260;
    gDrawWindowFrame(x, y, 35, width, 40, 7);
    gDrawWindowFrame(x, y + 40, 35, width, 206, 7);
    gDrawWindowPanel(x, y + 74, 35, width, 7);
    const int32_t wideBack[4] = {12, 48, 12, 32};
    const int32_t narrowBack[4] = {32, 16, 12, 32};
    gDrawRect(x + 92, y + 77, 35, wide ? 306 : 163, 164, wide ? wideBack : narrowBack, 7);
    for (int32_t i = 0; i < 4; ++i) gDrawIcon(x + 10, y + 88 + 19 * i, 20, 44 + i, kWhite, 100, 7);
    // Carries on the 19-pixel step of the four icons above (88 to 145, then 164 to 221). Together
    // they label the eight stat rows below, so a change to kAssemblyStatOrder needs the icons
    // reordered as well.
    const int32_t lowerKeys[4] = {49, 51, 48, 50};
    const int32_t lowerY[4] = {164, 183, 202, 221};
    for (int32_t i = 0; i < 4; ++i) gDrawIcon(x + 10, y + lowerY[i], 20, lowerKeys[i], kWhite, 100, 7);
    gDrawWindowFrame(700, y, 35, 212, 40, 7);
    gDrawWindowFrame(700, y + 41, 35, 212, 40, 7);

    const bool statBill = bill && bill->mKind == kStatBill;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t entry = kAssemblyStatOrder[i];
        const int32_t rowY = y + 85 + 19 * i;
        int32_t bonus = 0;
        // The bonus stays 0 unless there is both a stat bill and a record to compare. The stat is
        // capped at the largest 32-bit value before the thresholds are counted.
        if (statBill && compared) {
            bonus = gCountStatThresholds(billLevel, std::min<int64_t>(compared->stat[8 + entry], 2147483647));
        }
        const int32_t growth = record->growthRate[entry];
        Number(x + 89 - 2, rowY, growth + bonus);
        // Only the gauges get the extra 1, since the number is already drawn. Growth 20 with bonus
        // 3 prints 23, then draws gauges of 24 and 4 from the same left edge, the bonus one
        // second.
        if (bonus > 0) bonus += 1;
        gDrawGradientGauge(x + 92, rowY + 4, 20, 300, growth + bonus, 255, kCyanPair);
        gDrawGradientGauge(x + 92, rowY + 4, 20, 300, bonus, 255, kBonusPair);
    }
    gDrawTextHalfWidth(x + 10, y + 6, 20, kDark, record->name, 1.0f, 1.0f, 7);
    Text(x + 10, y + 46, record->title);
    Text(710, y + 6, gUiText(500025));
    char text[32];
    std::snprintf(text, sizeof text, "%3d", value);
    TextEndingAt(902, y + 6, text);
    // Only a value of 0 gets the base colour, while the help text changes above 9: a value of 5 is
    // shaded but keeps help 40005.
    Text(710, y + 47, gUiText(10001), value == 0 ? g_UiColorBase : g_UiColorShade);
    HelpBar(value > 9 ? 40006 : 40005);
}

void gDrawAssemblyProfileList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t rows) {
    if (!record) return;
    const int32_t width = Language() == kFrench ? 500 : 452;
    gDrawWindowFrame(x, y, 35, width, 28 * rows + 48, 7);
    gDrawWindowPanel(x, y + 34, 35, width, 7);
    const int32_t number = gCharaClassNumber(record);
    // These four class numbers use the record's name, in the heading and in the lines; the rest
    // use its title.
    const bool named = number == 20 || number == 270 || number == 290 || number == 440;
    Text(x + 10, y + 6, named ? record->name : record->title);
    const char* join = Western() ? "%s %s" : "%s%s";
    const char* who = named ? record->name : record->title;
    for (int32_t j = 0; j < rows; ++j) {
        uint16_t group = 0;
        uint8_t line = 0;
        const char* text = nullptr;
        // Scans the whole table for each screen row until gGetCharPersonalRow returns false. The
        // group is the class number without its last digit, so 290 to 299 share group 29. A row
        // with no match stays blank, and a joined line is cut at 299 bytes.
        for (int32_t i = 0; gGetCharPersonalRow(i, &group, &line, &text); ++i) {
            if (group != number / 10 || line != j) continue;
            char joined[300];
            std::snprintf(joined, sizeof joined, join, text, who);
            Text(x + 10, y + 40 + 28 * j, joined);
        }
    }
    HelpBar(40050);
}

// Prices use the cost base of classId, but the discount and the mana come from the record.
void gDrawAssemblyRankTable(int32_t x, int32_t y, const stcCharaRecord* record, int32_t cursorRow, int32_t classId,
                            int32_t level, const stcAssemblyBill* bill) {
    if (!record) return;
    struct Rank {
        int32_t description, levelChange, rate, name;
    };
    static constexpr Rank kRanks[6] = {{80373, -5, 45, 60176}, {80374, 1, 55, 60171}, {80375, 3, 65, 60162},
                                       {80376, 6, 75, 60157},  {80377, 8, 85, 60153}, {80378, 10, 95, 60144}};
    const uint32_t language = Language();
    const bool english = language == kEnglish, french = language == kFrench, korean = language == kKorean;
    gDrawUiPart(kRankTexture, x, y, 35, -1, -1, english ? 10798 : french ? 10801 : 10692, kUiColorWhite, 7, 1);
    gDrawUiPart(kRankTexture, english ? x + 70 : french ? x + 90 : x + 80, y + 40, 35, -1, -1,
                english ? 10800 : french ? 10803 : 10694, kUiColorWhite, 7, 1);
    const float depth = gUiDepth(35);
    const uint16_t layer = 7 * 4096;
    for (int32_t gridX : {x + 52, x + 297, x + 418}) tovDrawRect(gridX, y + 90, depth, 2, 201, 0x00000020, layer, 1, 1);
    for (int32_t k = 0; k < 8; ++k) tovDrawRect(x + 22, y + 88 + 29 * k, depth, 508, 2, 0x00000020, layer, 1, 1);
    // Both variants end at column 912; Korean text gets its extra 12 pixels on the left.
    const int32_t frameX = korean ? 616 : 628;
    const int32_t frameW = korean ? 296 : 284;
    gDrawWindowFrame(frameX, y + 19, 35, frameW, 180, 7);
    gDrawWindowFrame(frameX, y + 392, 35, frameW, 40, 7);

    int32_t headings[3];
    if (english || french) {
        headings[0] = x + 57, headings[1] = x + 332, headings[2] = x + 438;
    } else if (language == kTraditional || language == kSimplified) {
        headings[0] = x + 93, headings[1] = x + 309, headings[2] = x + 449;
    } else if (korean) {
        headings[0] = x + 93, headings[1] = x + 309, headings[2] = x + 437;
    } else {
        headings[0] = x + 69, headings[1] = x + 309, headings[2] = x + 425;
    }
    for (int32_t i = 0; i < 3; ++i) Text(headings[i], y + 93, gUiText(10181 + i));

    const int32_t mana = gCharaMana(record);
    const int32_t right = korean ? 626 : 638;
    ManaRow(right, y + 398, mana);

    const bool statBill = bill && bill->mKind == kStatBill;
    const int64_t base = gCharacterRowCostBase(gFindClassRow(classId));
    for (int32_t r = 0; r < 6; ++r) {
        const int64_t cost = gAssemblyRankCost(base, r, statBill, record->mGetDiscountPercent());
        // Shading shows only whether the mana covers the price; the stat bill rule for the upper
        // ranks is shown separately below.
        const int32_t* colour = mana >= cost ? g_UiColorBase : g_UiColorShade;
        const int32_t rowY = y + 121 + 29 * r;
        Text(x + 24, rowY, gUiText(kRanks[r].name), colour);
        Text(x + 58, rowY, gUiText(kRanks[r].description), colour);
        char text[32];
        std::snprintf(text, sizeof text, "%5lld", static_cast<long long>(cost));
        Text((english || french) ? x + 324 : x + 302, rowY, text, colour);
        std::snprintf(text, sizeof text, "%4d", level + kRanks[r].levelChange);
        Text((english || french) ? x + 447 : x + 425, rowY, text, colour);
    }

    // Keeps the kRanks lookup and the arrow inside the table: a cursor of -1 is shown as row 0.
    const int32_t row = std::clamp(cursorRow, 0, 5);
    if (statBill) {
        char line[200];
        std::snprintf(line, sizeof line, "%s%5d%s", gUiText(60310), kRanks[row].rate, gUiText(80467));
        Text(right, french ? y + 25 : y + 40, line, g_UiColorBase);
    } else {
        Text(right, french ? y + 25 : y + 40, gUiText(60309), g_UiColorShade);
    }
    // French starts 15 pixels higher because its counters below take a line of their own under
    // each label; the last one lands at y + 167, within the frame that ends at y + 199.
    const int32_t l = french ? y + 55 : y + 70;
    const int32_t blue[4] = {16, 16, 64, 128};
    const int32_t red[4] = {64, 16, 16, 128};
    // Ranks 0 to 3 pass without a bill; 4 and 5 need a stat bill.
    const bool passes = row <= 3 || statBill;
    Text(right, l, gUiText(passes ? 10184 : 10185), passes ? blue : red);
    if (statBill) {
        Text(right, french ? l + 28 : l + 56, gUiText(60438));
        Text(right, l + 84, gUiText(60396));
        char text[32];
        std::snprintf(text, sizeof text, "%7lld", static_cast<long long>(gCharaAssemblyCounter(record, 0)));
        TextEndingAt(900, l + 56, text);
        std::snprintf(text, sizeof text, "%9lld", static_cast<long long>(gCharaAssemblyCounter(record, 1)));
        TextEndingAt(900, french ? l + 112 : l + 84, text);
    }
    HelpBar(40051);
    gDrawCursorArrow(x + 26, y + 121 + 29 * row, 10, 1);
}
