/*
 * Draws the battle's information panels: the damage forecast, the unit bonus panel that can
 * replace it, the bonus gauge and two counters. gDrawActionInfoPanel handles the toggle press and
 * then draws one of the first two, with g_BonusPanelMode holding the choice between frames. The
 * forecast first decides whether a target's strength is known, then measures its bars and draws
 * them row by row. Choosing a bonus line and measuring bars are kept apart from the drawing, so
 * both give their result as plain values.
 */
#include "game/add/pc/battle_panels.h"

#include <cstdio>

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/unit_screen_input.h"
#include "game/rt560e/game/character/unit/hit_pieces.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/game/battle/field/forecasts.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

// 0 shows the forecast, 1 the bonus panel; the value lasts until the next toggle or
// gResetBonusPanelMode.
uint8_t g_BonusPanelMode = 0;

namespace {

constexpr int32_t kPanelGaugeTexture = 24;
constexpr int32_t kPanelGaugeBlend = 7;
constexpr int32_t kPanelForecastRows = 7;
constexpr int32_t kPanelForecastBarWidth = 336;
constexpr int32_t kPanelWhite[4] = {128, 128, 128, 128};

// Indexed by gauge level 0 to 9; gBattleGaugeColour adds the fourth colour part, 110.
constexpr int32_t kPanelGaugeColours[10][3] = {
    {0, 0, 120},   {6, 25, 83},   {12, 51, 64},   {18, 76, 45},   {24, 102, 26},
    {50, 103, 19}, {76, 104, 13}, {101, 105, 7},  {127, 106, 1},  {127, 127, 127},
};

// HP bar colour pairs by the target's party byte (first, second).
constexpr int32_t kPanelPartyBarColours[5][2][4] = {
    {{0, 0, 54, 128}, {20, 118, 44, 128}},  {{0, 0, 14, 128}, {120, 48, 85, 128}},
    {{2, 15, 0, 128}, {128, 118, 0, 128}},  {{2, 15, 0, 128}, {128, 118, 0, 128}},
    {{32, 32, 64, 96}, {64, 64, 128, 128}},
};
constexpr int32_t kPanelHealGreen[4] = {64, 128, 64, 128};
constexpr int32_t kPanelHitYellow[4] = {128, 128, 64, 128};
constexpr int32_t kPanelLethalRed[4] = {128, 32, 32, 128};
constexpr int32_t kPanelHiddenGrey[4] = {64, 64, 64, 128};
constexpr int32_t kPanelBarFrame[4] = {0, 0, 0, 128};
constexpr int32_t kPanelHpVeil[4] = {0, 0, 0, 16};
constexpr int32_t kPanelDamageVeil[4] = {0, 0, 0, 32};

void PanelCopyColour(int32_t out[4], const int32_t in[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = in[i];
}

// Adds stats 2 to 7 only, leaving out stat 0, which the forecast uses as maximum HP. The 64-bit
// sum leaves room for the multiplication by 120 in gIsForecastTargetKnown.
int64_t PanelCombatStatSum(const stcCharaRecord& r) {
    int64_t sum = 0;
    for (int32_t i = 2; i <= 7; ++i) sum += r.stat[i];
    return sum;
}

void PanelForecastRow(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                 const clsCharacter& target, int32_t targetCount, int32_t passed, int32_t magicId) {
    const stcCharaRecord& r = *target.mRecord;
    const bool known = gIsForecastTargetKnown(actor->mRecord, &r);
    // The forecast turns the target toward the attacker as the attack would;
    // both are units of the battle's own array.
    clsCharacter* attacker = const_cast<clsCharacter*>(actor);
    clsCharacter* aimed = const_cast<clsCharacter*>(&target);
    const int64_t estimate = gForecastDamage(action, attacker, aimed, passed, action != nullptr);
    const stcForecastBars bars = gMeasureForecastBars(r.hp, r.stat[0], estimate, known);

    int32_t party = r.origin;
    // In squad mode party 3 takes the bar colours of party 0. The range check after it keeps the
    // index within the five colour pairs.
    if (party == 3 && gIsSquadModeOn() != 0) party = 0;
    if (party < 0 || party > 4) party = 0;
    const int32_t(*pair)[4] = kPanelPartyBarColours[party];
    // The frame is one pixel larger than the bar on each side, and the same rectangle is drawn
    // again as a thin veil after the fill. The damage bar's frame starts at y + 20, two pixels
    // over the lower edge of this one, which ends at y + 22.
    gDrawRect(x + 9, y + 14, 20, bars.hpWidth + 2, 8, kPanelBarFrame, kPanelGaugeBlend);
    if (bars.hpWidth > 0) {
        uint32_t corners[4];
        if (known) {
            // Two different colours across the corners make the gradient; an unknown target gets
            // four equal corners and so a flat grey.
            corners[0] = corners[2] = gPackColor(pair[0]);
            corners[1] = corners[3] = gPackColor(pair[1]);
        } else {
            corners[0] = corners[1] = corners[2] = corners[3] = gPackColor(kPanelHiddenGrey);
        }
        tovDrawRectGradient(x + 10, y + 15, gUiDepth(20), bars.hpWidth, 6, corners, 0x7000, 1, 1);
    }
    gDrawRect(x + 9, y + 14, 20, bars.hpWidth + 2, 8, kPanelHpVeil, kPanelGaugeBlend);

    gDrawRect(x + 9, y + 20, 20, bars.damageWidth + 2, 7, kPanelBarFrame, kPanelGaugeBlend);
    gDrawRect(x + 10, y + 21, 20, bars.damageWidth, 5, bars.damageColour, kPanelGaugeBlend);
    gDrawRect(x + 9, y + 20, 20, bars.damageWidth + 2, 7, kPanelDamageVeil, kPanelGaugeBlend);

    gDrawText(x + 10, y, 20, kPanelWhite, r.name, 0, 1);
    char chance[64];
    std::snprintf(chance, sizeof chance, "%2d%s",
                  gForecastHitRate(actor->mUnitIndex, target.mUnitIndex, targetCount, passed, magicId), gUiText(80467));
    gDrawText(x + 274, y, 20, kPanelWhite, chance, 0, 0);
}

// The quotient a bonus line shows; 0 when the passive it divides by is 0.
int64_t PanelQuotient(int64_t value, int64_t passive) { return passive != 0 ? value / passive : 0; }

int64_t PanelTruncated(float v) {
    // The range test comes before the cast because converting a float that does not fit is
    // undefined in C++. A NaN fails both comparisons and gives 0 too.
    return v > -9.0e18f && v < 9.0e18f ? static_cast<int64_t>(v) : 0;
}

}  // namespace

// Tries the bonuses in a fixed order and returns the first that applies, so the order of the tests
// is their priority. If none applies, the entry set up first, 10144 with 10145 and no value, is
// returned.
stcUnitBonusEntry gChooseUnitBonusEntry(const clsCharacter* unit, int32_t moved) {
    stcUnitBonusEntry e{10144, 10145, 0, 0, false};
    if (unit == nullptr || unit->mRecord == nullptr) return e;
    const stcCharaRecord* r = unit->mRecord;
    auto val = [r](int32_t id) -> int64_t { return r->mGetPassiveSkillValue(id); };
    // Returns true on every call so that it can end an && chain: the entry is filled in only after
    // the tests before it have passed.
    auto pick = [&e](int32_t title, int32_t text, int64_t number, int64_t value) {
        e = stcUnitBonusEntry{title, text, number, value, true};
        return true;
    };
    int64_t k = unit->mComboCount;
    int64_t c = unit->mLinked;
    // The unit keeps one counter, read as the shared counter and as the
    // stored counter byte alike.
    const int64_t n = unit->mLinkCount;
    // Having moved off the turn's start cell cancels the combo and the link bonus, but leaves the
    // counter n as it is.
    if (moved != 0 && !unit->mIsOnTurnStartCell()) k = c = 0;
    if (k > 0) {
        // The text shows one more than the counter, so a combo count of 1 reads as 2.
        pick(10130, 60051, k + 1, unit->mGetComboBonus());
        return e;
    }
    if (n != 0) {
        const int64_t g = n * val(335);
        // The bonus is capped at 250 and the count is worked back from the capped value. With n =
        // 15 and a passive of 20, 300 becomes 250 and the text shows 250 / 20 = 12.
        const int64_t shownG = g < 250 ? g : 250;
        if (g != 0 && pick(10131, 60048, PanelQuotient(shownG, val(335)), shownG)) return e;
        const int64_t m = unit->mGetStandStillBonus();
        if (m != 0 && pick(10132, 60048, PanelQuotient(m, val(349)), m)) return e;
        const int64_t critical = n * val(336);
        if (critical != 0 && pick(10133, 60048, PanelQuotient(critical, val(336)), critical)) return e;
        if (val(690) != 0 && pick(10134, 60048, n, n * val(690))) return e;
        if (n * val(692) != 0 && pick(10135, 60048, n, n * val(692))) return e;
        if (n * val(628) != 0 && pick(10136, 60048, n, n * val(628))) return e;
        // A non-zero counter ends the choice here even when none of its passives applied; the
        // lines below are for n = 0.
        return e;
    }
    if (c != 0 && pick(10137, 60051, c, 20 * c)) return e;
    // Units are counted only if the passive is non-zero. The call's result already includes the
    // passive, so the next line divides to get the count back.
    const int64_t ally = val(341) != 0 ? gCountOpposedUnitsTimes(unit, val(341)) : 0;
    if (ally != 0 && pick(10138, 60053, PanelQuotient(ally, val(341)), ally)) return e;
    const int64_t team = unit->mGetSideTallyBonus();
    if (team != 0 && pick(10139, 60053, PanelQuotient(team, val(347)), team)) return e;
    const int64_t word = unit->mBonusLevel;
    if (val(332) * word != 0 && pick(10140, 60053, word, val(332) * word)) return e;
    // The battle's reference cell is the cursor's.
    const int64_t dx = unit->mCellX - PanelTruncated(g_Cursor.mPos[0] / 12.0f);
    const int64_t dz = unit->mCellZ - PanelTruncated(g_Cursor.mPos[2] / 12.0f);
    const int64_t d = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
    if (val(337) * d != 0 && pick(10141, 60048, d, val(337) * d)) return e;
    // The sign is turned so that a negative y counts as a positive height. The position is
    // truncated before multiplying: y = -7.5 with a passive of 3 gives 7 x 3 / 2 = 10.
    const int64_t h = -PanelTruncated(unit->mPos[1]) * val(340) / 2;
    if (h != 0 && pick(10142, 80468, 2 * h, h)) return e;
    // Takes bits 8 to 15 as a signed number, so 0xFE00 gives -2 and the bonus can be negative.
    const int64_t b = static_cast<int8_t>(r->word8404 >> 8);
    if (val(663) * b != 0 && pick(10143, 80469, b, val(663) * b)) return e;
    return e;
}

void gDrawUnitBonusPanel(int32_t x, int32_t y, const clsCharacter* unit, int32_t moved) {
    if (gCheckGameFlag(3400) != 0) return;
    gDrawWindowFrameSkin3(x, y, 35, 356, 76, 6);
    gDrawWindowPanelSkin3(x, y + 34, 35, 356);
    const stcUnitBonusEntry e = gChooseUnitBonusEntry(unit, moved);
    gDrawText(x + 10, y + 6, 20, kPanelWhite, gUiText(e.title), 0, 0);
    char text[256];
    if (e.hasValue) {
        gFormatMessageV(text, sizeof text, gUiText(e.text), e.number);
    } else {
        // Copied through %s so that a percent sign in the text is not read as a format.
        std::snprintf(text, sizeof text, "%s", gUiText(e.text));
    }
    gDrawText(x + 10, y + 42, 20, kPanelWhite, text, 0, 0);
    if (!e.hasValue) return;
    char value[128];
    std::snprintf(value, sizeof value, "%s%3lld%s", gUiText(600003), static_cast<long long>(e.value), gUiText(80467));
    gDrawText(x + 226, y + 42, 20, kPanelWhite, value, 0, 0);
}

void gDrawActionInfoPanel(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                          const int32_t* targets, int32_t targetCount, int32_t passed, int32_t magicId,
                          int32_t moved) {
    // The press is handled before drawing, so the panel changes in the same frame.
    if (unit_screens::NewPress(14)) {
        unit_screens::ConsumeAll();
        gPlaySe(9);
        g_BonusPanelMode = g_BonusPanelMode != 0 ? 0 : 1;
    }
    // With flag 3400 set, gDrawUnitBonusPanel would draw nothing, so the forecast is shown
    // whatever the mode.
    if (gCheckGameFlag(3400) == 0 && g_BonusPanelMode == 1) {
        gDrawUnitBonusPanel(x, y, actor, moved);
    } else {
        gDrawDamageForecast(x, y, action, actor, targets, targetCount, passed, magicId);
    }
    const char* caption = gUiText(10128);
    // Subtracting the text width aligns the caption's right end at x + 346, 10 pixels inside the
    // 356-wide window, in either panel.
    gDrawText(x + 346 - gGetTextWidth(caption, 1.0f), y + 6, 15, kPanelWhite, caption, 0, 0);
}

void gResetBonusPanelMode() { g_BonusPanelMode = 0; }

uint32_t gBattleGaugeColour(int32_t level) {
    const int32_t* c = kPanelGaugeColours[level < 0 ? 0 : (level > 9 ? 9 : level)];
    return gPackColor(c[0], c[1], c[2], 110);
}

void gDrawBattleGaugePanel(int32_t x, int32_t y, uint32_t depth) {
    const int32_t value = g_GameWork.bonusGaugeFraction;
    const int32_t level = g_GameWork.bonusGaugeLevel;
    const uint32_t colour = gBattleGaugeColour(level);
    gDrawUiPart(kPanelGaugeTexture, x + 96, y - 3, depth, 125, 29, 10735, kUiColorWhite, 0, kPanelGaugeBlend);
    gDrawUiPart(kPanelGaugeTexture, x - 8, y + 15, depth, 109, 58, 10731, kUiColorWhite, 0, kPanelGaugeBlend);
    // Levels above 9 keep the last number part, 10730; without the cap, level 10 would pick 10731,
    // the part drawn just above.
    gDrawUiPart(kPanelGaugeTexture, x + 19, y + 20, depth, 48, 33, 10721 + (level > 9 ? 9 : level), kUiColorWhite, 0,
                kPanelGaugeBlend);
    // The fill grows 1.197 pixels per step, rounded down: 50 gives 59 and 100 gives 119. The end
    // piece 10734 is placed at that width, so it moves with the fill.
    const int32_t width = static_cast<int32_t>(static_cast<float>(value) * 1.197f);
    gDrawUiPart(kPanelGaugeTexture, x + 77, y + 40, depth, width, 16, 10733, colour, 0, kPanelGaugeBlend);
    gDrawUiPart(kPanelGaugeTexture, x + 77 + width, y + 40, depth, 10, 16, 10734, colour, 0, kPanelGaugeBlend);
    gDrawUiPart(kPanelGaugeTexture, x + 56, y + 26, depth, 184, 58, 10732, kUiColorWhite, 0, kPanelGaugeBlend);
}

bool gIsForecastTargetKnown(const stcCharaRecord* actor, const stcCharaRecord* target) {
    if (actor == nullptr || target == nullptr) return false;
    // A target is known when the actor's stat sum plus a fifth reaches the target's: 100 against
    // 120 passes, 100 against 121 does not. Failing that, the target's class must be found by
    // gFindNewClassIndex, its reserve byte must be 0 and the map kind must be neither 6 nor 7.
    if (PanelCombatStatSum(*actor) * 120 / 100 >= PanelCombatStatSum(*target)) return true;
    const int32_t mapKind = g_GameWork.g_MapType;
    return target->reserve[kRecordRevealReserveByte] == 0 && gFindNewClassIndex(target->classId) != -1 &&
           mapKind != 6 && mapKind != 7;
}

// Scales HP and damage to a bar 336 pixels wide. With 30 of 120 HP and an estimate of 45, the HP
// bar is 84 wide, the damage bar 126, and the colour is the lethal red.
stcForecastBars gMeasureForecastBars(int64_t hp, int64_t maxHp, int64_t estimate, bool known) {
    stcForecastBars bars{};
    // Both bars are full and grey, so their lengths reveal neither the HP nor the estimate.
    if (!known) {
        bars.hpWidth = bars.damageWidth = kPanelForecastBarWidth;
        PanelCopyColour(bars.damageColour, kPanelHiddenGrey);
        return bars;
    }
    // A negative estimate is healing; its size sets the bar's length, and green takes precedence
    // over the lethal colour.
    int64_t amount = estimate < 0 ? -estimate : estimate;
    const bool lethal = hp - amount < 0;
    PanelCopyColour(bars.damageColour, estimate < 0 ? kPanelHealGreen : (lethal ? kPanelLethalRed : kPanelHitYellow));
    // A target without a maximum HP shows empty bars rather than a division
    // by zero.
    if (maxHp <= 0) return bars;
    // Keeps the damage bar from growing past 336 pixels when a hit exceeds the maximum HP.
    if (lethal && amount > maxHp) amount = maxHp;
    bars.hpWidth = static_cast<int32_t>(hp * kPanelForecastBarWidth / maxHp);
    bars.damageWidth = static_cast<int32_t>(amount * kPanelForecastBarWidth / maxHp);
    return bars;
}

void gDrawDamageForecast(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                         const int32_t* targets, int32_t targetCount, int32_t passed, int32_t magicId) {
    // At most seven targets get a row, and the window is sized to match: three rows give 28 x 3 +
    // 48 = 132. The hit rate is still computed with the full targetCount.
    const int32_t rows = targetCount < 0 ? 0 : (targetCount > kPanelForecastRows ? kPanelForecastRows : targetCount);
    gDrawWindowFrameSkin3(x, y, 35, 356, 28 * rows + 48, 6);
    gDrawText(x + 10, y + 6, 20, kPanelWhite, gUiText(10146), 0, 0);
    gDrawWindowPanelSkin3(x, y + 34, 35, 356);
    // Checked after the frame and title are drawn, so without an actor or targets the panel stays
    // on screen empty.
    if (actor == nullptr || actor->mRecord == nullptr || targets == nullptr) return;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t index = targets[i];
        // A skipped target leaves a gap, because a row's place follows its index in the list.
        if (index < 0 || index >= kBattleUnitCount) continue;
        const clsCharacter& target = g_BattleUnits[index];
        if (target.mRecord == nullptr) continue;
        PanelForecastRow(x, y + 42 + 28 * i, action, actor, target, targetCount, passed, magicId);
    }
}

void gDrawCornerCounter(int32_t y, int32_t value) {
    // Widened to 64 bits before the sign change, since the lowest 32-bit value has no positive
    // counterpart.
    gDrawBattleNumber(802, y + 2, 35, kPanelWhite, value < 0 ? -static_cast<int64_t>(value) : value, 0);
    gDrawUiPart(15, 834, y + 9, 35, -1, -1, 10304, kUiColorWhite, 0, 0);
}

// A width of 0 means the counter is off, which gDrawSpecialModeCounter uses as its only test for
// drawing.
int32_t gSpecialModeCounterWidth() {
    if (gCheckGameFlag(3433) == 0 || gGetSpecialModeSwitch() == 0) return 0;
    const bool french = gGetLanguageInfo() != nullptr && gGetLanguageInfo()->mTextLanguage == 2;
    if (gGetSpecialModeNumber() != 0) return french ? 404 : 284;
    return french ? 284 : 236;
}

void gDrawSpecialModeCounter(int32_t y) {
    const int32_t width = gSpecialModeCounterWidth();
    if (width == 0) return;
    // The right edge stays at 912 for each width: 284 starts the window at 628 and its text at
    // 638.
    gDrawWindowFrame(912 - width, y, 45, width, 40, 7);
    char text[128];
    gFormatMessageV(text, sizeof text, gUiText(gGetSpecialModeNumber() != 0 ? 60348 : 60234), gGetSpecialModeCount());
    gDrawText(922 - width, y + 6, 20, g_UiColorBase, text, 0, 0);
}
