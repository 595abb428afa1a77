/*
 * Draws a character's status in several layouts: the plate, the two-page window, the panel with
 * differences, and the three-value comparison. The functions take a record and an origin, pick a
 * backdrop or gauge colours from a kind, and place right-aligned numbers at fixed offsets that
 * have to fit the backdrop parts. gStatusExpBar supplies the experience gauge wherever one is
 * drawn. The plate, page and panel read the same stat indices in the same order, so a change to
 * that order has to be made in all three.
 */
#include "game/add/pc/pc_status_layouts.h"

#include "core/int_clamp.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"

int32_t g_StatusPage = 0;

namespace {

// Number font bases. The layouts below count 13 pixels for a digit of the large one.
constexpr int32_t kLarge = 10008;
constexpr int32_t kSmall = 10027;
constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kNegative[4] = {128, 32, 32, 128};
constexpr int32_t kPositive[4] = {64, 64, 128, 128};
// A difference of 0 is still passed to the draw call, but in a colour with all four channels 0.
constexpr int32_t kUnchanged[4] = {0, 0, 0, 0};

// Start and end colours of the gauges by display kind (2 and 3 share).
constexpr int32_t kGaugePairs[3][8] = {
    {0, 0, 54, 128, 20, 118, 44, 128},
    {0, 0, 14, 128, 120, 48, 85, 128},
    {2, 15, 0, 128, 128, 118, 0, 128},
};

// Keeps the index inside the table: a negative kind uses row 0, and 2 or more uses row 2.
const int32_t* GaugePair(int32_t kind) { return kGaugePairs[kind >= 2 ? 2 : kind < 0 ? 0 : kind]; }

const char* Text(int32_t id) { return gUiText(id); }

void Part(int32_t part, int32_t x, int32_t y) { gDrawUiPart(0, x, y, 35, -1, -1, part, kUiColorWhite, 7, 1); }

// Right-aligned with the last digit ending 2 pixels left of x.
void Number(int32_t base, int32_t x, int32_t y, int64_t value) {
    gDrawNumberFont(base, x, y, 20, kUiColorWhite, value, 7);
}
// Right-aligned with the last digit ending at x.
void NumberFlush(int32_t base, int32_t x, int32_t y, int64_t value) { Number(base, x + 2, y, value); }

const int32_t* DifferenceColour(int64_t difference) {
    return difference < 0 ? kNegative : difference > 0 ? kPositive : kUnchanged;
}

// Maximum, slash and current value, the current ending where the slash
// begins (status page, large digits).
void PageValues(int32_t x, int32_t y, int64_t current, int64_t maximum) {
    // The slash is placed from the digit count of the maximum. With a maximum of 1234 it stands at
    // x + 472 - 52 - 15 = x + 405, and the current value ends there.
    const int32_t d = gCountDigits(maximum);
    Number(kLarge, x + 472, y, maximum);
    const int32_t slash = x + 472 - 13 * d - 15;
    gDrawIcon(slash, y, 20, 32, kWhite, 100, 7);
    NumberFlush(kLarge, slash, y, current);
}

// The status plate's current value, slash and maximum, the maximum ending
// at `end` (large digits).
void PlateValues(int32_t end, int32_t y, int64_t current, int64_t maximum) {
    // Same spacing as PageValues, but the maximum ends exactly at `end`: with 250 the slash stands
    // 39 + 15 = 54 pixels left of it.
    const int32_t d = gCountDigits(maximum);
    NumberFlush(kLarge, end, y, maximum);
    const int32_t slash = end - 13 * d - 15;
    gDrawIcon(slash, y, 20, 32, kWhite, 100, 7);
    NumberFlush(kLarge, slash, y, current);
}

}  // namespace

void gDrawCharaStatusPlate(int32_t x, int32_t y, const stcCharaRecord* chara) {
    if (chara == nullptr) return;
    const stcCharaRecord& record = *chara;
    // This value picks both the backdrop and the gauge colours. Unlike the status page, the plate
    // goes by the origin byte and ignores squad mode.
    const int32_t party = record.origin == 3 ? 2 : record.origin;
    Part(10000, x, y);
    Part(10001, x + 260, y);
    Part(party == 0 ? 10003 : party == 1 ? 10004 : 10002, x, y + 42);
    gDrawKindIcon(x + 17, y + 47, 20, 103, 103, record.classId, gCharaSmallStat(&record, kSmallStatPortrait));
    // The level starts at x + 41; its experience gauge lies under it.
    NumberFlush(kLarge, x + 41 + 13 * gCountDigits(record.level), y + 165, record.level);
    // From level 9999 on the plate has no experience gauge, whereas the status page draws a full
    // one at 9999.
    if (record.level < 9999) {
        int64_t value = 0, maximum = 0;
        gStatusExpBar(record.classRow, record.level, record.exp, &value, &maximum);
        gDrawThinGaugeBar(x + 40, y + 166, 35, 92, value, maximum, kWhite);
    }
    // stat[0] is the HP maximum and stat[1] the SP maximum.
    gDrawGradientGauge(x + 196, y + 63, 35, 268, record.hp, record.stat[0], GaugePair(party));
    PlateValues(x + 453, y + 58, record.hp, record.stat[0]);
    gDrawGradientGauge(x + 196, y + 83, 35, 268, record.sp, record.stat[1], GaugePair(party));
    PlateValues(x + 453, y + 78, record.sp, record.stat[1]);
    // Stat indices for the left and right columns, row by row. They are not in numeric order: 7
    // stands beside 4, and 5 beside 6.
    static constexpr int32_t kPlateStats[3][2] = {{2, 3}, {4, 7}, {6, 5}};
    for (int32_t r = 0; r < 3; ++r) {
        NumberFlush(kSmall, x + 296, y + 104 + 14 * r, record.stat[kPlateStats[r][0]]);
        NumberFlush(kSmall, x + 457, y + 104 + 14 * r, record.stat[kPlateStats[r][1]]);
    }
    // The movement values: three in the column, six in the row with the
    // throw range among them.
    for (int32_t r = 0; r < 3; ++r) NumberFlush(kSmall, x + 512, y + 78 + 39 * r, gCharaSmallStat(&record, r));
    const int64_t row[6] = {gCharaSmallStat(&record, 6), gCharaSmallStat(&record, 4), gCharaSmallStat(&record, 21),
                            record.mGetThrowRange(),     gCharaSmallStat(&record, 8), gCharaExtraStat(&record)};
    static constexpr int32_t kPlateRowX[6] = {189, 238, 283, 330, 374, 442};
    for (int32_t i = 0; i < 6; ++i) NumberFlush(kSmall, x + kPlateRowX[i], y + 157, row[i]);
}

int32_t gStatusPageKind(int32_t displayKind, bool squadMode) {
    if (displayKind == 3) return squadMode ? 0 : 2;
    // Kinds other than 3 pass through unchanged, squad mode or not; the backdrop choice and
    // GaugePair treat an unexpected high one as 2.
    return displayKind;
}

void gStatusExpBar(int32_t classRow, int32_t level, int64_t exp, int64_t* value, int64_t* maximum) {
    *value = 0;
    *maximum = 0;
    // At 9999 there is no next level to measure against, so 1 of 1 gives a full bar. Above it both
    // outputs stay 0.
    if (level == 9999) {
        *value = 1;
        *maximum = 1;
    } else if (level < 9999) {
        // The bar covers just the present level. If level 5 starts at 100 and level 6 at 250, 180
        // experience gives 80 of 150.
        const int64_t need = gGetExpForLevel(classRow, level);
        *value = Zant::Core::SubtractClamped(exp, need);
        *maximum = gGetExpForLevel(classRow, level + 1) - need;
    }
}

void gDrawPortraitExpGauge(int32_t y, const stcCharaRecord& record, const int32_t colour[4]) {
    // Must leave before gStatusExpBar is asked, since that would answer with a full bar at 9999.
    if (record.level >= 9999) return;
    int64_t value = 0, maximum = 0;
    gStatusExpBar(record.classRow, record.level, record.exp, &value, &maximum);
    gDrawThinGaugeBar(88, y, 35, 91, value, maximum, colour);
}

void gDrawCharaStatusPagePc(int32_t x, int32_t y, stcCharaRecord record, int32_t page) {
    // The backdrop and the gauge colours both follow this kind, with squad mode already applied.
    const int32_t kind = gStatusPageKind(gCharaSmallStat(&record, kSmallStatDisplayKind), gIsSquadModeOn() != 0);
    Part(10000, x, y);
    Part(10001, x + 260, y);
    Part(kind == 0 ? 10003 : kind == 1 ? 10004 : 10002, x, y + 42);
    gDrawKindIcon(x + 20, y + 51, 20, 104, 104, record.classId, gCharaSmallStat(&record, kSmallStatPortrait));
    Part(10005, x, y + 161);
    NumberFlush(kLarge, x + 123, y + 169, record.level);
    int64_t value = 0, maximum = 0;
    // There is no level test here: 9999 draws a full gauge, and a higher level passes a maximum of
    // 0.
    gStatusExpBar(record.classRow, record.level, record.exp, &value, &maximum);
    gDrawThinGaugeBar(x + 40, y + 170, 35, 92, value, maximum, kWhite);
    // Page 1 has its own backdrop; pages 0 and 2 share the other.
    Part(page == 1 ? 10007 : 10006, x + 139, y + 42);
    gDrawPageArrowsLR(x + 139, y + 42, 437, 155, 1, 2, 52, 8);

    if (page == 1) {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t rowY = y + 65 + 28 * i;
            // Item id 0 marks an empty slot. Slot 0 then shows text 10073 and the other three
            // 10074, starting 48 pixels right of where an item name does.
            if (record.equip[i].itemId != 0) {
                gDrawItemName(&record.equip[i], x + 170, rowY, 20, 2, 0);
            } else {
                gDrawText(x + 218, rowY, 20, kWhite, Text(i == 0 ? 10073 : 10074), 7, 0);
            }
        }
        return;
    }
    // Page 2 ends here, with the shared parts drawn and no values.
    if (page != 0) return;

    gDrawGradientGauge(x + 201, y + 67, 35, 265, record.hp, record.stat[0], GaugePair(kind));
    PageValues(x, y + 62, record.hp, record.stat[0]);
    gDrawGradientGauge(x + 201, y + 87, 35, 265, record.sp, record.stat[1], GaugePair(kind));
    PageValues(x, y + 82, record.sp, record.stat[1]);

    NumberFlush(kSmall, x + 311, y + 103, record.stat[2]);
    NumberFlush(kSmall, x + 472, y + 103, record.stat[3]);
    NumberFlush(kSmall, x + 311, y + 118, record.stat[4]);
    // Number at x + 474 and NumberFlush at x + 472 are the same position, because NumberFlush adds
    // 2. The two columns therefore stay aligned although the calls differ.
    Number(kSmall, x + 474, y + 118, record.stat[7]);
    Number(kSmall, x + 313, y + 133, record.stat[6]);
    Number(kSmall, x + 474, y + 133, record.stat[5]);

    Number(kSmall, x + 532, y + 78, gCharaSmallStat(&record, 0));
    Number(kSmall, x + 532, y + 117, gCharaSmallStat(&record, 1));
    Number(kSmall, x + 532, y + 156, gCharaSmallStat(&record, 2));

    const int32_t bottom = y + 158;
    Number(kSmall, x + 204, bottom, gCharaSmallStat(&record, 6));
    Number(kSmall, x + 253, bottom, gCharaSmallStat(&record, 4));
    Number(kSmall, x + 298, bottom, gCharaSmallStat(&record, 21));
    Number(kSmall, x + 345, bottom, record.mGetThrowRange());
    Number(kSmall, x + 389, bottom, gCharaSmallStat(&record, 8));
    Number(kSmall, x + 457, bottom, gCharaExtraStat(&record));
}

void gDrawCharaStatusPanel(int32_t x, int32_t y, stcCharaRecord record, stcCharaRecord compared, int64_t value) {
    // Squad mode forces kind 0 for this panel whatever the record's kind; gStatusPageKind does so
    // for kind 3 alone.
    const int32_t kind = gIsSquadModeOn() ? 0 : gCharaSmallStat(&record, kSmallStatDisplayKind);
    const struct {
        int32_t gaugeY, numberY, differenceY;
        int64_t current, maximum, comparedMaximum;
    } rows[2] = {
        {y + 257, y + 250, y + 266, record.hp, record.stat[0], compared.stat[0]},
        {y + 294, y + 287, y + 303, record.sp, record.stat[1], compared.stat[1]},
    };
    for (const auto& row : rows) {
        gDrawGradientGauge(x + 257, row.gaugeY, 35, 221, row.current, row.maximum, GaugePair(kind));
        // Digits are counted as 14 pixels wide here, not 13. A maximum of 1234 puts the slash at x
        // + 432 and the current value at x + 425.
        const int32_t d = gCountDigits(row.maximum);
        gDrawNumberLarge(x + 488, row.numberY, 20, kWhite, row.maximum, 7);
        gDrawIcon(x + 488 - 14 * d, row.numberY, 20, 32, kWhite, 100, 7);
        gDrawNumberLarge(x + 481 - 14 * d, row.numberY, 20, kWhite, row.current, 7);
        // The difference compares the maxima, not the current values: 1300 against 1234 is drawn
        // as 66 in the positive colour.
        const int64_t difference = row.comparedMaximum - row.maximum;
        gDrawLargeNumberSigned(x + 488, row.differenceY, 20, DifferenceColour(difference), difference, 7);
    }
    const int32_t columns[2] = {x + 343, x + 491};
    const int32_t stats[3][2] = {{2, 3}, {4, 7}, {6, 5}};
    const int32_t rowYs[3] = {y + 328, y + 361, y + 393};
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 2; ++c) {
            // The same stat index serves the value and its difference, which is drawn 14 pixels
            // lower.
            const int32_t s = stats[r][c];
            gDrawNumber(columns[c], rowYs[r], 20, kWhite, record.stat[s], 7);
            const int64_t difference = compared.stat[s] - record.stat[s];
            gDrawNumberSigned(columns[c], rowYs[r] + 14, 20, DifferenceColour(difference), difference, 7);
        }
    }
    const int32_t bottomX[6] = {x + 250, x + 298, x + 338, x + 383, x + 422, x + 476};
    const int64_t mine[6] = {gCharaSmallStat(&record, 6), gCharaSmallStat(&record, 4), gCharaSmallStat(&record, 21),
                             record.mGetThrowRange(), gCharaSmallStat(&record, 8), gCharaExtraStat(&record)};
    const int64_t theirs[6] = {gCharaSmallStat(&compared, 6), gCharaSmallStat(&compared, 4),
                               gCharaSmallStat(&compared, 21), compared.mGetThrowRange(),
                               gCharaSmallStat(&compared, 8), gCharaExtraStat(&compared)};
    for (int32_t i = 0; i < 6; ++i) {
        // Slot 0 shows the caller's `value`, but its difference still comes from the two records.
        // With value 7, mine 5 and theirs 6, it shows 7 with a difference of 1.
        gDrawNumber(bottomX[i], y + 426, 20, kWhite, i == 0 ? value : mine[i], 7);
        const int64_t difference = theirs[i] - mine[i];
        gDrawNumberSigned(bottomX[i], y + 441, 20, DifferenceColour(difference), difference, 7);
    }
}

void gDrawCharaStatCompare(int32_t x, int32_t y, stcCharaRecord record, stcCharaRecord compared) {
    // The rows are spaced unevenly, 33 and then 34 pixels, so both sets of heights are listed
    // instead of computed.
    const int32_t rowYs[3] = {y + 187, y + 220, y + 254};
    const int32_t differenceYs[3] = {y + 202, y + 236, y + 269};
    for (int32_t i = 0; i < 3; ++i) {
        // Small stats 0 to 2 are the three movement values that the plate and the status page show
        // in their right column.
        const int64_t mine = gCharaSmallStat(&record, i);
        const int64_t difference = gCharaSmallStat(&compared, i) - mine;
        gDrawNumber(x + 153, rowYs[i], 20, kWhite, mine, 7);
        gDrawNumberSigned(x + 153, differenceYs[i], 20, DifferenceColour(difference), difference, 7);
    }
}
