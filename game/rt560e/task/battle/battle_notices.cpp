/*
 * Draws the battle's lists, HP bars, side panels and wait notice, and queues the popups that
 * announce unlocks. The drawing functions work from the shared battle and game records on each
 * call; the captured residents list also clears the overflow flag it finds there. The unlock
 * notices first refresh the unlocks, then compare them with counters and flags of what was already
 * announced, and advance those as they queue, so a repeated call does not announce the same unlock
 * twice. Popups and item or resident rows are drawn through the battle task hooks.
 */
#include "game/rt560e/task/battle/battle_notices.h"

#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/end_standins.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/pirate_battle.h"

namespace {

constexpr int32_t kNoticeLayer = 7;
constexpr uint32_t kListDepth = 35;
constexpr uint32_t kListTextDepth = 20;
constexpr int32_t kListWidth = 332;
constexpr int32_t kListRow = 28;
constexpr int32_t kNoticeSound = 25;
constexpr int32_t kGroupFrames = 120;
constexpr int32_t kFeatureCount = 10;
constexpr int32_t kFeatureIconType = 200;
constexpr int32_t kFloorResidentTable = 16;

uint32_t NoticeLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
bool NoticeFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// Callers place their rows from y + 42, 28 apart; the frame grows with them, so 3 rows give a
// height of 132.
void ListWindow(int32_t x, int32_t y, int32_t rows, uint32_t title, int32_t titleX) {
    gDrawWindowFrame(x, y, kListDepth, kListWidth, kListRow * rows + 48, kNoticeLayer);
    gDrawWindowPanel(x, y + 34, kListDepth, kListWidth, kNoticeLayer);
    gDrawText(titleX, y + 6, kListTextDepth, g_UiColorBase, gGetTextOrEmpty(title), kNoticeLayer, 0);
}

// The y of popup k of a group of n (1-3).
int32_t GroupRowY(int32_t n, int32_t k) {
    static const int32_t kRows[3][3] = {{210, 0, 0}, {150, 285, 0}, {105, 240, 375}};
    return kRows[n - 1][k];
}

// Popups in groups of three, each group 120 frames after the previous; the
// delay of the next group is returned.
template <class Show>
int32_t ShowInGroups(int32_t first, int32_t count, int32_t delay, bool* anyShown, Show show) {
    // With first 2, count 7 and delay 0, items 2 to 4 appear at 0, items 5 and 6 at 120, and 240
    // is returned. Each group has one sound.
    for (int32_t start = first; start < count; start += 3) {
        const int32_t n = count - start < 3 ? count - start : 3;
        for (int32_t k = 0; k < n; ++k) show(start + k, GroupRowY(n, k), delay);
        gEffectDelayedSE(kNoticeSound, 100, 0, delay);
        *anyShown = true;
        delay += kGroupFrames;
    }
    return delay;
}

int32_t ShowNotices(int32_t delay, bool twin) {
    // The refresh has to come first, since the counts read below are what it updates.
    if (twin) {
        gUpdateClassTierUnlocks(0);
    } else {
        gRefreshUnlocks();
    }
    const stcBattleTaskHooks& hooks = gBattleTaskHooks();
    stcGameWork& gw = g_GameWork;
    bool anyShown = false;
    // Held to the array's capacity, because the count is used to index the unlocked classes.
    const int32_t characters = gw.g_UnlockedClassCount < kUnlockedClassCapacity ? gw.g_UnlockedClassCount
                                                                                 : kUnlockedClassCapacity;
    // Without flag 170 the shown counter is not advanced either, so these unlocks stay pending and
    // are announced by a later call once the flag is set.
    if (NoticeFlag(170) && g_UnlockNotices.mCharactersShown < characters) {
        delay = ShowInGroups(g_UnlockNotices.mCharactersShown, characters, delay, &anyShown,
                             [&](int32_t i, int32_t y, int32_t d) { hooks.mCharaNamePopup(-1, y, &gw.unlockedClasses[i], d); });
        // Marked as shown when queued, not when the delayed popup appears, so a call made during
        // the delay does not queue it again.
        g_UnlockNotices.mCharactersShown = static_cast<uint16_t>(characters);
    }
    const int32_t classes = gw.unlockBytes[0] < kCommitteeKeyCapacity ? gw.unlockBytes[0] : kCommitteeKeyCapacity;
    if (g_UnlockNotices.mClassesShown < classes) {
        delay = ShowInGroups(g_UnlockNotices.mClassesShown, classes, delay, &anyShown,
                             [&](int32_t i, int32_t y, int32_t d) { hooks.mCommitteePopup(-1, y, gw.unlockWords[i], d); });
        g_UnlockNotices.mClassesShown = static_cast<uint8_t>(classes);
    }
    const int32_t width = twin ? 356 : (NoticeLanguage() == 3 ? 452 : 380);
    int32_t shown = 0;
    int32_t y = 120;
    for (int32_t k = 0; k < kFeatureCount; ++k) {
        // Feature k needs both of its flags, 2520 + k and 2530 + k; flag 3730 + k records that it
        // was announced and is set below.
        if (!NoticeFlag(2520 + k) || !NoticeFlag(2530 + k) || NoticeFlag(3730 + k)) continue;
        if (anyShown) delay += kGroupFrames;
        hooks.mIconPopup(-1, y, width, g_UiColorBlue, kFeatureIconType, delay, gGetTextOrEmpty(70022 + k),
                         gGetTextOrEmpty(70021));
        gEffectDelayedSE(kNoticeSound, 100, 0, delay);
        gSetGameFlag(3730 + k);
        ++shown;
        y += 96;
        // Four popups fill the screen at y 120, 216, 312 and 408; the fifth and the ninth start
        // again at 120, 120 frames later.
        if (shown == 4 || shown == 8) {
            y = 120;
            delay += kGroupFrames;
        }
    }
    if (!twin) gBattleTaskHooks().mCheckClassesTrophy();
    return 0;
}

// The colour variant of a unit's class icon.
int32_t UnitVariant(const clsCharacter& unit) { return unit.mRecord != nullptr ? unit.mRecord->variant : 0; }

}  // namespace

void gDrawCapturedResidents(int32_t x, int32_t y) {
    const stcBattleTaskHooks& hooks = gBattleTaskHooks();
    // The overflow message is one-shot: the flag is cleared as it is read, this call shows only
    // the message, and the list is drawn from the next call on.
    if (g_CaptureOverflowFlag != 0) {
        g_CaptureOverflowFlag = 0;
        hooks.mMessageWindow(-1, 164, 90, g_UiColorRed, gGetTextOrEmpty(80668), "");
        return;
    }
    const int32_t count = g_ShipFloor.mCapturedCount;
    // At least one row even when empty, to leave room for the text that stands in for the list,
    // and at most 12.
    const int32_t rows = count < 1 ? 1 : (count > 12 ? 12 : count);
    ListWindow(x, y, rows, 10250, x + 82);
    if (count == 0) {
        gDrawText(x + 10, y + 42, kListTextDepth, g_UiColorBase, gGetTextOrEmpty(10249), kNoticeLayer, 0);
        return;
    }
    // The last rows are the ones that get the extra tag: with 12 rows and an overflow count of 3,
    // rows 9 to 11. A count above the rows is held to them, so the result never goes below 0.
    const int32_t overflowFrom = rows - (g_CaptureOverflowCount < rows ? g_CaptureOverflowCount : rows);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t resident = g_ShipFloor.mCaptured[i];
        // A number past the resident table leaves its row blank instead of reading beyond the
        // offers.
        if (resident < kFloorResidentTable) hooks.mDrawResidentEntry(x + 10, y + 42 + kListRow * i, &g_GameWork.g_HabitOffers[resident]);
        if (i >= overflowFrom) {
            gDrawWindowFrame(x + kListWidth, y + 37 + kListRow * i, kListDepth, 120, 31, kNoticeLayer);
            gDrawTextScaled(x + kListWidth + 8, y + 41 + kListRow * i, kListTextDepth, g_UiColorBlue,
                            gGetTextOrEmpty(111008), 0.7f, 0.7f, kNoticeLayer, 0);
        }
    }
    // More than 12 captures cannot all be listed, so a closing line follows the last row.
    if (count >= 13) {
        gDrawText(x + 130, y + kListRow * rows + 34, kListTextDepth, g_UiColorBase, gGetTextOrEmpty(80780),
                  kNoticeLayer, 0);
    }
}

void gDrawFloorPrizes(int32_t x, int32_t y) {
    const int32_t count = g_ShipFloor.mPrizeCount;
    // Up to 13 prizes are listed; further ones are left out without a closing line.
    const int32_t rows = count < 1 ? 1 : (count > 13 ? 13 : count);
    ListWindow(x, y, rows, 10248, x + 82);
    if (count == 0) {
        gDrawText(x + 10, y + 42, kListTextDepth, g_UiColorBase, gGetTextOrEmpty(10249), kNoticeLayer, 0);
        return;
    }
    for (int32_t i = 0; i < rows; ++i) {
        gBattleTaskHooks().mDrawItemName(&g_GameWork.g_ItemOffers[i], x + 10, y + 42 + kListRow * i, kListTextDepth);
    }
}

int32_t gShowUnlockNotices(int32_t delay) { return ShowNotices(delay, false); }
int32_t gShowUnlockNoticesAlt(int32_t delay) { return ShowNotices(delay, true); }

void gDrawUnitHpBar(const clsCharacter* unit, int32_t x, int32_t y) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const stcCharaRecord* record = unit->mRecord;
    // Object units and these class groups get no bar, nor do hidden or carried units below.
    if (record->mIsClassFamily370or523() || gIsObjectUnit(record) || unit->mIsClass5000Group()) return;
    if (unit->mVisible == 0 || unit->mCarriedBy >= 0) return;
    const int64_t target = unit->mGetHp();
    const int64_t shown = unit->mGaugeHp;
    // The bar is drawn larger, 120 by 24 instead of 96 by 12, for as long as the displayed HP
    // differs from the real HP.
    const bool settled = shown == target;
    const int32_t width = settled ? 96 : 120;
    const int32_t height = settled ? 12 : 24;
    static const int32_t kBacking[4] = {0, 0, 0, 96};
    gDrawRect(x - 8, y, 36, width, height, kBacking, kNoticeLayer);
    const int64_t maxHp = unit->mGetMaxHp();
    // Guards the division below; the backing has already been drawn by then.
    if (maxHp <= 0) return;
    const int64_t clamped = shown < 0 ? 0 : (shown > maxHp ? maxHp : shown);
    // The product is taken in 64 bits before dividing. A settled bar showing 50 of 200 HP gives 96
    // * 50 / 200 = 24, less 6 for the 3-pixel margins, so 18 wide; a result of 0 or less draws no
    // fill.
    const int32_t fill = static_cast<int32_t>(static_cast<int64_t>(width) * clamped / maxHp) - 6;
    if (fill <= 0) return;
    const int32_t* colours = gHpBarGradient(unit->mGaugeColour);
    gDrawGradientBox(x - 5, y + 2, 35, fill, height - 4, colours, colours + 4, 128, kNoticeLayer);
}

// Each row holds two four-value colours, the second starting at offset 4. An index outside the
// table gets row 0, so the result is never null.
const int32_t* gHpBarGradient(int32_t index) {
    static const int32_t kRows[kHpBarGradientRows][8] = {
        {48, 80, 128, 128, 16, 32, 96, 128},   {128, 48, 32, 128, 96, 16, 16, 128},
        {128, 112, 32, 128, 96, 72, 8, 128},   {48, 128, 48, 128, 16, 96, 16, 128},
        {112, 48, 128, 128, 72, 16, 96, 128},  {96, 96, 96, 128, 64, 64, 64, 128},
    };
    return kRows[index >= 0 && index < kHpBarGradientRows ? index : 0];
}

void gDrawAiTypeIcon(int32_t x, int32_t y, int32_t aiType) {
    // Types not listed here draw nothing. 99 is also what gDrawSidePanel passes for units with
    // marker flag 2 set.
    static constexpr int32_t kIconTypes[] = {1, 2, 3, 6, 7, 13, 15, 18, 22, 23, 24, 26, 27, 99};
    bool known = false;
    for (int32_t t : kIconTypes) known = known || t == aiType;
    if (!known) return;
    static const int32_t kPlate[4] = {24, 24, 48, 112};
    gDrawRect(x, y, 60, 28, 20, kPlate, kNoticeLayer);
    char text[8];
    gFormatMessageV(text, sizeof text, "%d", aiType);
    gDrawText(x + 4, y + 1, 59, g_UiColorBase, text, kNoticeLayer, 0);
}

void gDrawSidePanel(int32_t mode) {
    char text[32];
    gFormatMessageV(text, sizeof text, "%d", gGetTeamScore(2));
    gDrawText(120, 27, 60, g_UiColorBase, text, kNoticeLayer, 0);
    gFormatMessageV(text, sizeof text, "%d", gGetTeamScore(1));
    gDrawText(884, 27, 60, g_UiColorBase, text, kNoticeLayer, 0);
    const bool pirate = gIsPirateBattle();
    // Each side keeps its own running y, 38 per drawn unit, so skipped units leave no gap.
    int32_t left = 117;
    int32_t right = 137;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mClassId == 4810 || unit.mClassId == 4811) continue;
        if (unit.mSide == 2) {
            gDrawClassIconFrame(48, left + 5, 60, 80, 20, 1.0f, unit.mClassId, 7, UnitVariant(unit));
            // Marker flag 2 wins and shows 99; otherwise the current AI type is shown, or the
            // saved one while the current is -1.
            if (!pirate) gDrawAiTypeIcon(138, left, unit.mMarkerFlags[2] != 0 ? 99 : (unit.mAiType != -1 ? unit.mAiType : unit.mSavedAiType));
            gDrawUnitHpBar(&unit, 48, left + 20);
            left += 38;
        } else if (unit.mSide == 1) {
            gDrawClassIconFrame(832, right - 15, 60, 80, 20, 1.0f, unit.mClassId, 7, UnitVariant(unit));
            gDrawUnitHpBar(&unit, 832, right);
            right += 38;
        }
    }
    // Any other mode ends with the scores and units, without the turn counter and help bar.
    if (mode != 0) return;
    const uint32_t lang = NoticeLanguage();
    // The width depends on the language and the window is aligned to the right edge at 912:
    // language 2 gives 284, so it starts at 628.
    const int32_t w = lang == 0 ? 260 : (lang == 2 ? 284 : 212);
    gDrawWindowFrame(912 - w, 437, 20, w, 40, kNoticeLayer);
    // The current turn is counted in: a header parameter of 10 on battle turn 3 shows 8.
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60349),
                    g_BattleWork.g_ChrHeaderParam - g_GameWork.battleTurn + 1);
    gDrawText(922 - w, 443, 15, g_UiColorBase, text, kNoticeLayer, 0);
    if (!pirate) gDrawHelpBar(gGetTextOrEmpty(40002), g_UiColorBase, 502, 40, 480);
}

void gDrawWaitNotice() {
    const bool wide = NoticeLanguage() == 2;
    gDrawWindowFrame(wide ? 314 : 350, 232, 6, wide ? 332 : 260, 40, kNoticeLayer);
    // The three texts cycle over 110 frames: 30 for the first, 30 for the second and 50 for the
    // last.
    const uint32_t phase = g_PlayTime.mTotalFrames % 110;
    const uint32_t text = phase < 30 ? 10256 : (phase < 60 ? 10257 : 10258);
    gDrawText(wide ? 324 : 360, 238, 6, g_UiColorRed, gGetTextOrEmpty(text), kNoticeLayer, 0);
}
