/*
 * Draws the assembly's creation and rebirth screens: one public function lays out one screen part
 * from its arguments, and the helpers in the unnamed namespace fix the shared sheet texture, text
 * depth, digit font and language choices. Nothing carries over from frame to frame; the one
 * lasting piece of memory is the title buffer of LayClassTitle. A layout draws its frames and
 * parts first, then the numbers and texts that stand on them. The text language moves columns and
 * swaps parts, and LayRebirthBill decides whether rebirth values appear. A null record draws
 * nothing, except in gDrawAssemblyCharaPage, which leaves out the sheet and still draws the page.
 */
#include "game/rt560e/task/assembly/assembly_layouts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_views.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/class_row_views.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/creation_rules.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kLayDark[4] = {20, 16, 8, 128};
constexpr int32_t kLayWhite[4] = {128, 128, 128, 128};
constexpr int32_t kLaySmallDigits = 10027;
constexpr int32_t kLaySheetTexture = 2;
constexpr int32_t kLayRankTexture = 22;
// A pair is two colours of four components for one gradient gauge. The bonus pair is the cyan pair
// with the first and third components swapped in both colours (50, 120, 128 becomes 128, 120, 50),
// so the two stay apart where one gauge lies over the other.
constexpr int32_t kLayCyanPair[8] = {50, 120, 128, 128, 16, 27, 58, 128};
constexpr int32_t kLayBonusPair[8] = {128, 120, 50, 128, 58, 27, 16, 128};

enum : uint32_t { kLayEnglish = 0, kLayJapanese = 1, kLayFrench = 2, kLayKorean = 3, kLayTraditional = 4, kLaySimplified = 5 };

// Falls back to English while no language info exists, so the layouts can be drawn without it.
uint32_t LayLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : kLayEnglish; }
const char* LayText(int32_t id) { return gGetTextOrEmpty(static_cast<uint32_t>(id)); }
bool LayRebirthBill(const stcWishDat* bill) { return bill != nullptr && gIsRebirthBill(bill->mType) != 0; }
// The char.dat row's second name (64 bytes at 574), terminated.
const char* LayClassTitle(const uint8_t* row) {
    // The result lives in this one static buffer and the next call overwrites it, so draw or copy
    // the text before asking for another row. The extra byte holds the terminator when a name
    // fills its whole field.
    static char title[kClassRowTextBytes + 1];
    title[0] = 0;
    if (row == nullptr) return title;
    size_t n = 0;
    while (n < kClassRowTextBytes && row[kClassRowTitle + n] != 0) {
        title[n] = static_cast<char>(row[kClassRowTitle + n]);
        ++n;
    }
    title[n] = 0;
    return title;
}
// Decides whether joined words need a space between them; Korean counts with the languages that
// are joined without one.
bool LayWestern() { return LayLanguage() == kLayEnglish || LayLanguage() == kLayFrench; }

// A width of -1 is passed on as it stands; the Korean help panel of the character page is the one
// caller that gives a real width.
void LaySheetPart(int32_t part, int32_t x, int32_t y, int32_t width = -1) {
    gDrawUiPart(kLaySheetTexture, x, y, 35, width, -1, part, kUiColorWhite, 7, 1);
}

// Small digits right-aligned at x: the first digit drawn at x - step.
void LayNumber(int32_t x, int32_t y, int64_t value) { gDrawNumberFont(kLaySmallDigits, x + 2, y, 20, kUiColorWhite, value, 7); }

void LayDrawText(int32_t x, int32_t y, const char* text, const int32_t* colour = kLayDark) {
    gDrawText(x, y, 20, colour, text, 7, 0);
}

// A formatted value ending at `right`.
void LayTextEndingAt(int32_t right, int32_t y, const char* text, const int32_t* colour = kLayDark) {
    // The start is found by measuring the text at scale 1.0, so the drawing must use that scale
    // too. A text 60 wide that ends at 902 starts at 842.
    LayDrawText(right - gGetTextWidth(text, 1.0f), y, text, colour);
}

void LayHelpBar(int32_t id) { gDrawHelpBar(LayText(id), kLayDark, 477, 35, 0); }

// The point total the bills are paid from (text 10180 above 9,999,998).
void LayPointsRow(int32_t left, int32_t y, uint32_t points) {
    // 9,999,998 is still printed as digits, while 9,999,999 gives the text alone, with no label
    // and no number. The number ends at 902 whatever `left` is, so moving `left` shifts the label
    // only.
    if (points > 9999998) {
        LayDrawText(left, y, LayText(10180));
        return;
    }
    LayDrawText(left, y, LayText(500026));
    char text[32];
    std::snprintf(text, sizeof text, "%7u", points);
    LayTextEndingAt(902, y, text);
}

}  // namespace

// Everything here is an offset from x and y, so the sheet moves as one piece.
void gDrawAssemblyCharaSheet(int32_t x, int32_t y, const stcCharaRecord* record, const uint8_t*) {
    if (!record) return;
    LaySheetPart(10047, x, y);
    gDrawKindIcon(x + 7, y + 6, 35, 104, 104, record->classId, gCharaSmallStat(record, kSmallStatPortrait));
    LaySheetPart(10050, x + 122, y - 6);
    LaySheetPart(10051, x + 371, y - 6);
    LaySheetPart(10052, x - 2, y + 125);
    LaySheetPart(10053, x + 122, y + 166);
    LayNumber(x + 89, y + 134, gCharaSmallStat(record, 0));
    LayNumber(x + 89, y + 154, gCharaSmallStat(record, 1));
    LayNumber(x + 89, y + 174, gCharaSmallStat(record, 2));
    // The aptitude column has rows set by hand, while the growth column steps by 15.5 and drops
    // the fraction: 26, 41, 57, 72, 88, 103, 119, 134. The two differ by up to two units, so
    // moving one column does not move the other.
    static constexpr int32_t kAptitudeY[8] = {26, 42, 57, 73, 88, 104, 120, 136};
    for (int32_t i = 0; i < 8; ++i) {
        // The row number is the place on the screen and `entry` the index into the record. Row 5
        // shows entry 7 and row 7 shows entry 5; growth and aptitude both go through `entry`,
        // which keeps one row on one stat.
        const int32_t entry = kAssemblyStatOrder[i];
        const int32_t rowY = static_cast<int32_t>(y + 26 + 15.5 * i);
        const int32_t growth = record->growthRate[entry];
        LayNumber(x + 201 - 2, rowY, growth);
        gDrawGradientGauge(x + 203, rowY + 5, 20, 123, growth, 50, kLayCyanPair);
        LayNumber(x + 466, y + kAptitudeY[i], gCharaAptitude(record, entry));
    }
    const int32_t bottom = y + 175;
    LayNumber(x + 171, bottom, gCharaSmallStat(record, 6));
    LayNumber(x + 219, bottom, gCharaSmallStat(record, 4));
    LayNumber(x + 261, bottom, gCharaSmallStat(record, 21));
    LayNumber(x + 299, bottom, record->mGetThrowRange());
    LayNumber(x + 336, bottom, gCharaSmallStat(record, 8));
    LayNumber(x + 396, bottom, gCharaExtraStat(record));
    gDrawTextScaled(x + 209, y + 4, 20, kLayWhite, LayText(70014), 0.75f, 0.75f, 7, 0);
    gDrawTextScaled(x + 400, y + 4, 20, kLayWhite, LayText(70015), 0.75f, 0.75f, 7, 0);
}

// `record` fills the sheet, while `second` supplies nothing but the point total and may be null,
// which leaves that line empty.
void gDrawAssemblyCharaPage(int32_t x, int32_t y, const stcCharaRecord* record, const stcCharaRecord* second,
                            const uint8_t* classRow) {
    gDrawAssemblyCharaSheet(x, y, record, classRow);
    // The right column is fixed at x 616 and follows y alone. Its three frames carry the class
    // name, the cost and the points, whose texts stand 6 below the frame tops at y + 6, y + 48 and
    // y + 398.
    for (int32_t frameY : {y, y + 42, y + 392}) gDrawWindowFrame(616, frameY, 35, 296, 40, 7);
    LaySheetPart(10055, x - 3, y + 335, LayLanguage() == kLayKorean ? 563 : -1);
    if (second != nullptr) LayPointsRow(626, y + 398, second->points);
    // The class's name is the row's second name; its cost the creation
    // value the grades are priced from.
    LayDrawText(626, y + 6, LayClassTitle(classRow));
    LayDrawText(626, y + 48, LayText(500024));
    char cost[32];
    // The division drops the remainder, so a creation value of 505 shows as 50. A null row shows
    // 0.
    const int32_t value = classRow != nullptr ? Zant::Core::ReadU16(classRow + kClassRowCreationValue) : 0;
    std::snprintf(cost, sizeof cost, "%5d", value / 10);
    LayTextEndingAt(902, y + 48, cost);
    // Without a help row the three lines are left out and the panel behind them stays. With one
    // they stand 28 apart, at y + 343, y + 371 and y + 399.
    if (const uint8_t* help = gFindCharacterHelpRow(gCharacterRowHelpId(classRow))) {
        for (int32_t i = 0; i < 3; ++i) LayDrawText(x + 10, y + 343 + 28 * i, gCharacterHelpLine(help, i), kLayWhite);
    }
    LayHelpBar(40047);
}

// The stat panel moves with x and y, but the two frames at the right stand at x 700 and follow y
// alone, so x and `wide` must leave them room.
void gDrawAssemblyStatBonusPanel(int32_t x, int32_t y, const stcCharaRecord* record, int32_t value,
                                 const stcWishDat* bill, int32_t grade, const stcCharaRecord* compared, int32_t wide) {
    if (!record) return;
    const int32_t width = wide ? 403 : 260;
    gDrawWindowFrame(x, y, 35, width, 40, 7);
    gDrawWindowFrame(x, y + 40, 35, width, 206, 7);
    gDrawWindowPanel(x, y + 74, 35, width, 7);
    const int32_t wideBack[4] = {12, 48, 12, 32};
    const int32_t narrowBack[4] = {32, 16, 12, 32};
    gDrawRect(x + 92, y + 77, 35, wide ? 306 : 163, 164, wide ? wideBack : narrowBack, 7);
    for (int32_t i = 0; i < 4; ++i) gDrawIcon(x + 10, y + 88 + 19 * i, 20, 44 + i, kLayWhite, 100, 7);
    const int32_t lowerKeys[4] = {49, 51, 48, 50};
    // These continue the step of 19 of the upper four icons, which end at 145, so the eight icons
    // line up with the eight number rows drawn 3 higher.
    const int32_t lowerY[4] = {164, 183, 202, 221};
    for (int32_t i = 0; i < 4; ++i) gDrawIcon(x + 10, y + lowerY[i], 20, lowerKeys[i], kLayWhite, 100, 7);
    gDrawWindowFrame(700, y, 35, 212, 40, 7);
    gDrawWindowFrame(700, y + 41, 35, 212, 40, 7);

    const bool rebirth = LayRebirthBill(bill);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t entry = kAssemblyStatOrder[i];
        const int32_t rowY = y + 85 + 19 * i;
        int32_t bonus = 0;
        // A bonus needs a rebirth bill, a record to compare with and a chosen grade; when one is
        // missing the row shows the record's growth alone.
        if (rebirth && compared != nullptr && grade >= 0) {
            // The base stats begin at index 8 of `stat`. The value is held to the largest signed
            // 32-bit number before the thresholds are counted.
            bonus = gCountGrowthThresholds(static_cast<uint32_t>(grade),
                                           std::min<int64_t>(compared->stat[8 + entry], 2147483647));
        }
        const int32_t growth = record->growthRate[entry];
        LayNumber(x + 89 - 2, rowY, growth + bonus);
        // The number is already drawn, so this lengthens the gauges only. With growth 20 and bonus
        // 3 the row reads 23, while the gauges get 24 and 4. The bonus gauge starts at the same
        // left end and must be drawn second to stay visible.
        if (bonus > 0) bonus += 1;
        gDrawGradientGauge(x + 92, rowY + 4, 20, 300, growth + bonus, 255, kLayCyanPair);
        gDrawGradientGauge(x + 92, rowY + 4, 20, 300, bonus, 255, kLayBonusPair);
    }
    gDrawTextHalfWidth(x + 10, y + 6, 20, kLayDark, record->name, 1.0f, 1.0f, 7);
    LayDrawText(x + 10, y + 46, record->title);
    LayDrawText(710, y + 6, LayText(500025));
    char text[32];
    std::snprintf(text, sizeof text, "%3d", value);
    LayTextEndingAt(902, y + 6, text);
    // The decide line takes the base colour once the pool is spent and the shade colour while
    // points are left.
    LayDrawText(710, y + 47, LayText(10001), value == 0 ? g_UiColorBase : g_UiColorShade);
    LayHelpBar(value > 9 ? 40006 : 40005);
}

void gDrawAssemblyProfileList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t rows) {
    if (!record) return;
    const int32_t width = LayLanguage() == kLayFrench ? 500 : 452;
    // The height is 48 for the heading and margins plus 28 a row, so three rows give 132.
    gDrawWindowFrame(x, y, 35, width, 28 * rows + 48, 7);
    gDrawWindowPanel(x, y + 34, 35, width, 7);
    const int32_t number = gCharaClassNumber(record);
    // These four class numbers are called by the record's name, the others by its title. The same
    // choice is made for the heading and for the end of the profile lines.
    const bool named = number == 20 || number == 270 || number == 290 || number == 440;
    LayDrawText(x + 10, y + 6, named ? record->name : record->title);
    const char* join = LayWestern() ? "%s %s" : "%s%s";
    const char* who = named ? record->name : record->title;
    for (int32_t j = 0; j < rows; ++j) {
        uint16_t group = 0;
        uint8_t line = 0;
        const char* text = nullptr;
        // The table is searched from its start for each row until the accessor reports the end. A
        // row without a match stays blank, and two matches would be drawn over each other. Class
        // number 275 belongs to group 27.
        for (int32_t i = 0; gGetCharPersonalRow(i, &group, &line, &text); ++i) {
            if (group != number / 10 || line != j) continue;
            char joined[300];
            std::snprintf(joined, sizeof joined, join, text, who);
            LayDrawText(x + 10, y + 40 + 28 * j, joined);
        }
    }
    LayHelpBar(40050);
}

void gDrawAssemblyRankTable(int32_t x, int32_t y, const stcCharaRecord* record, int32_t cursorRow, int32_t classId,
                            int32_t bonus, const stcWishDat* bill) {
    if (!record) return;
    // The grades' names; their descriptions, bonus points and carry-over
    // percents are the creation grades' own.
    static constexpr int32_t kGradeNames[kCreationGradeCount] = {60176, 60171, 60162, 60157, 60153, 60144};
    const uint32_t language = LayLanguage();
    const bool english = language == kLayEnglish, french = language == kLayFrench, korean = language == kLayKorean;
    gDrawUiPart(kLayRankTexture, x, y, 35, -1, -1, english ? 10798 : french ? 10801 : 10692, kUiColorWhite, 7, 1);
    gDrawUiPart(kLayRankTexture, english ? x + 70 : french ? x + 90 : x + 80, y + 40, 35, -1, -1,
                english ? 10800 : french ? 10803 : 10694, kUiColorWhite, 7, 1);
    const float depth = gUiDepth(35);
    // tovDrawRect takes a converted depth and a layer word instead of the plain numbers used
    // elsewhere here; layer 7 is 7 * 4096 = 28672.
    const uint16_t layer = 7 * 4096;
    for (int32_t gridX : {x + 52, x + 297, x + 418}) tovDrawRect(gridX, y + 90, depth, 2, 201, 0x00000020, layer, 1, 1);
    // Eight lines bound the heading row and the six grades. The last stands at y + 291, where the
    // vertical lines end, and a grade's text lies 4 below the line above it.
    for (int32_t k = 0; k < 8; ++k) tovDrawRect(x + 22, y + 88 + 29 * k, depth, 508, 2, 0x00000020, layer, 1, 1);
    // Korean gets 12 more units on the left while the right edge stays at 912 (616 + 296 and 628 +
    // 284). `right` below is the frame's x plus 10 and has to change with it.
    const int32_t frameX = korean ? 616 : 628;
    const int32_t frameW = korean ? 296 : 284;
    gDrawWindowFrame(frameX, y + 19, 35, frameW, 180, 7);
    gDrawWindowFrame(frameX, y + 392, 35, frameW, 40, 7);

    int32_t headings[3];
    if (english || french) {
        headings[0] = x + 57, headings[1] = x + 332, headings[2] = x + 438;
    } else if (language == kLayTraditional || language == kLaySimplified) {
        headings[0] = x + 93, headings[1] = x + 309, headings[2] = x + 449;
    } else if (korean) {
        headings[0] = x + 93, headings[1] = x + 309, headings[2] = x + 437;
    } else {
        headings[0] = x + 69, headings[1] = x + 309, headings[2] = x + 425;
    }
    for (int32_t i = 0; i < 3; ++i) LayDrawText(headings[i], y + 93, LayText(10181 + i));

    const uint32_t points = record->points;
    const int32_t right = korean ? 626 : 638;
    LayPointsRow(right, y + 398, points);

    const bool rebirth = LayRebirthBill(bill);
    const int32_t value = gClassCreationValue(classId);
    for (int32_t r = 0; r < kCreationGradeCount; ++r) {
        const stcCreationGrade& grade = g_CreationGrades[r];
        // The cost the grade choice takes, by the same rule.
        const int32_t cost = gCreationGradeCost(r, value, rebirth, record->mGetDiscountPercent());
        // Points equal to the cost are enough: a grade costing 500 has the base colour at 500
        // points and the shade colour at 499.
        const int32_t* colour = points >= static_cast<uint32_t>(cost) ? g_UiColorBase : g_UiColorShade;
        const int32_t rowY = y + 121 + 29 * r;
        LayDrawText(x + 24, rowY, LayText(kGradeNames[r]), colour);
        LayDrawText(x + 58, rowY, LayText(static_cast<int32_t>(grade.mTextId)), colour);
        char text[32];
        std::snprintf(text, sizeof text, "%5d", cost);
        LayDrawText((english || french) ? x + 324 : x + 302, rowY, text, colour);
        std::snprintf(text, sizeof text, "%4d", bonus + grade.mBonusPoints);
        LayDrawText((english || french) ? x + 447 : x + 425, rowY, text, colour);
    }

    // The carry-over line, the vote text and the arrow use this clamped row, so a cursor outside 0
    // to 5 cannot index past the grades.
    const int32_t row = std::clamp(cursorRow, 0, 5);
    if (rebirth) {
        char line[200];
        std::snprintf(line, sizeof line, "%s%5d%s", LayText(60310), g_CreationGrades[row].mCarryOverPercent,
                      LayText(80467));
        // French raises this line and the block below it by 15 to make room for its extra lines.
        LayDrawText(right, french ? y + 25 : y + 40, line, g_UiColorBase);
    } else {
        LayDrawText(right, french ? y + 25 : y + 40, LayText(60309), g_UiColorShade);
    }
    const int32_t l = french ? y + 55 : y + 70;
    const int32_t blue[4] = {16, 16, 64, 128};
    const int32_t red[4] = {64, 16, 16, 128};
    // Grades 4 and 5 of a new character need a passed vote.
    const bool passes = row <= 3 || rebirth;
    LayDrawText(right, l, LayText(passes ? 10184 : 10185), passes ? blue : red);
    if (rebirth) {
        // The rebirth count and the level total; in French each value
        // stands on the line below its label.
        LayDrawText(right, french ? l + 28 : l + 56, LayText(60438));
        LayDrawText(right, l + 84, LayText(60396));
        char text[32];
        std::snprintf(text, sizeof text, "%7d", gCharaRebirthCount(record));
        LayTextEndingAt(900, l + 56, text);
        std::snprintf(text, sizeof text, "%9d", gCharaLevelTotal(record));
        LayTextEndingAt(900, french ? l + 112 : l + 84, text);
    }
    LayHelpBar(40051);
    // Uses the same 121 + 29 * row as the grade texts; a change to the row spacing has to be made
    // in both places.
    gDrawCursorArrow(x + 26, y + 121 + 29 * row, 10, 1);
}
