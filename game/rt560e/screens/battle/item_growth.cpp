/*
 * Turns the results of a visit inside an item into levels and base stats on g_ItemWorldItem, then
 * moves that item into storage. gRewardDispatchPhase runs first: it totals the levels owed into
 * g_PendingLevelGain, sets the pace in g_StepDelay and clears g_BonusApplied. gItemGrowthPhase
 * then runs every frame, drawing the screen and taking one step whenever endTimer runs out, until
 * no level is owed and the bonus for special defeats is settled. The layout code only reads these
 * globals, so the figures on screen follow the steps as they happen.
 */
#include "game/rt560e/screens/battle/item_growth.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/chara_growth.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "core/byte_order.h"

namespace {

constexpr int32_t kMaxItemLevel = 300;
constexpr int64_t kStatLimit = 99999;
constexpr int32_t kMaxLevelTrophy = 47;
constexpr int32_t kStoreScript = 16;
// The eight base stats of an item row are signed 16-bit values from this byte on, so they fill
// bytes 4 to 19.
constexpr int32_t kRowStatOffset = 4;

bool GrowthFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

bool AnySpecialDefeat() { return g_SpecialEnemyCounts[0] != 0 || g_SpecialEnemyCounts[1] != 0 || g_SpecialEnemyCounts[2] != 0; }

bool AnyButton() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

}  // namespace

void gDrawItemListsFullWarning() {
    const int32_t language = gGetOption(0);
    // The frame is centred on a width of 960: language 0 gives x = (960 - 596) / 2 = 182.
    const int32_t width = language == 0 ? 596 : (language == 2 ? 740 : 524);
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 176, 10, width, 96, 7);
    for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 182 + 28 * i, 9, g_UiColorRed, gGetText(10292 + i), 0, 0);
}

namespace {

void DrawGrowthScreen() {
    gDrawGrowthPanel(27, 124, 8, 70051, 76);
    stcGrowthScreen screen;
    gLayoutItemGrowthScreen(&screen, static_cast<int32_t>(g_PlayTime.mTotalFrames % 30));
    gDrawGrowthScreen(screen);
}

}  // namespace

void gLayoutItemGrowthScreen(stcGrowthScreen* out, int32_t frame) {
    out->count = 0;
    const int32_t language = gGetOption(0);
    const int32_t valueX = language == 0 ? 551 : 527;
    char value[64];
    // The lambda reads the shared value buffer, so each number has to be formatted before its row
    // call.
    const auto row = [&](int32_t y, const int32_t colour[4], uint32_t label, int32_t right) {
        gAddGrowthLine(out, 144, y, colour, false, gGetTextOrEmpty(label));
        gAddGrowthLine(out, right, y, colour, true, value);
    };
    std::snprintf(value, sizeof value, "%3d", GrowthFlag(3430) ? 0 : g_RewardFloors);
    row(127, g_UiColorBase, 60245, valueX);
    // The total also contains the gain that was already pending when the reward was prepared.
    // Taking off the other shares and the floor count leaves the part of that gain beyond one
    // level per floor, held at 0.
    const int32_t extra = std::max(0, g_RewardTotal - (5 * g_CaptureBonus + g_RandomFloorInfo.mBonusRate + g_RewardFloors));
    std::snprintf(value, sizeof value, "%3d", GrowthFlag(3430) ? 0 : extra);
    row(156, g_UiColorRed, 60246, valueX);
    std::snprintf(value, sizeof value, language == 0 || language == 2 ? "%3d %s" : "%3d%s",
                  g_RewardTotal - g_PendingLevelGain, gGetTextOrEmpty(80882));
    row(185, g_UiColorBlue, 60274, 551);
    std::snprintf(value, sizeof value, "%7d", g_VisitEnemies);
    row(213, g_UiColorBase, 60407, valueX);
    std::snprintf(value, sizeof value, "%7d", g_VisitDefeats);
    row(242, g_UiColorBase, 60318, valueX);
    // The row is left out when no enemy was met, which also avoids a division by zero. The rate is
    // rounded down and capped at 100: 3 defeats of 8 enemies show 37.
    if (g_VisitEnemies > 0) {
        const int64_t rate = std::min<int64_t>(100, static_cast<int64_t>(g_VisitDefeats) * 100 / g_VisitEnemies);
        std::snprintf(value, sizeof value, "%7lld%s", static_cast<long long>(rate), gGetTextOrEmpty(80467));
        row(271, g_UiColorBase, 60322, 551);
    }
    out->defeatPanel = AnySpecialDefeat();
    if (!out->defeatPanel) return;
    const int32_t p = gDefeatPulse(frame);
    const int32_t cyan[4] = {8, p, p, 128};
    const int32_t yellow[4] = {p, p, 8, 128};
    const stcDefeatRow rows[] = {{g_SpecialEnemyCounts[0], g_UiColorBlue, 10300},
                                 {g_SpecialEnemyCounts[1], cyan, 10301},
                                 {g_SpecialEnemyCounts[2], yellow, 10302}};
    gLayoutDefeatPanel(out, rows, 3);
}

bool gItemListsFull() {
    int32_t bag = 0;
    int32_t warehouse = 0;
    gGetItemList(kItemListBag, &bag);
    gGetItemList(kItemListWarehouse, &warehouse);
    return gGetItemListCount(kItemListBag) >= bag && gGetItemListCount(kItemListWarehouse) >= warehouse;
}

// The order is the rule: the warehouse is tried only after the bag refuses the item. The last
// resort overwrites whatever g_OverflowItem held.
int32_t gStoreGrownItem(const stcItemWork* item) {
    if (gInsertItem(kItemListBag, item) >= 0) return 0;
    if (gInsertItem(kItemListWarehouse, item) >= 0) return 1;
    g_OverflowItem = *item;
    return 2;
}

void gGrowthStepEffects(bool raised) {
    // The message lasts four frames less than the step delay, so it is gone before the next step.
    // A delay shortened to 10 drops the message but keeps the sound.
    if (raised && g_StepDelay >= 30) {
        gShowBattleNotice(gGetText(20200), nullptr, 48, 320, 188, g_StepDelay - 4, kNoticeBlue, 0);
    }
    gPlaySe(730);
}

// The three counts weigh 1, 2 and 3 in the stat bonus, while only the second and third add habit
// slots. Counts of 1, 2 and 1 give m = 1 + 4 + 3 = 8 and 3 slots, up to kItemHabitCount. An item
// without a table row can still gain slots, but no stats.
bool gApplyItemGrowthBonus(stcItemWork* item) {
    const int64_t c1 = g_SpecialEnemyCounts[0];
    const int64_t c2 = g_SpecialEnemyCounts[1];
    const int64_t c3 = g_SpecialEnemyCounts[2];
    const int64_t m = c1 + 2 * c2 + 3 * c3;
    bool added = false;
    if (item->habitSlots < kItemHabitCount && c2 + c3 > 0) {
        added = true;
        item->habitSlots = static_cast<uint8_t>(std::min<int64_t>(item->habitSlots + c2 + c3, kItemHabitCount));
    }
    const uint8_t* row = gFindItemRow(item->itemId);
    if (row != nullptr && m >= 1) {
        for (int32_t s = 0; s < 8; ++s) {
            int64_t h = 0;
            for (const stcItemHabit& entry : item->habit) {
                if (entry.habitId == s + 1) ++h;
            }
            const int64_t rowStat = static_cast<int16_t>(Zant::Core::ReadU16(row + kRowStatOffset + 2 * s));
            uint8_t& remainder = gItemStatRemainder(item, s);
            // Works in hundredths of a point. With m = 8, one matching habit, a row stat of 21,
            // quality 52 and remainder 45, g = 8 * (300 + 21 * 20) + 45 = 5805: the stat rises by
            // 58 and 5 is kept for a later bonus. The absolute value lets a negative row stat
            // raise the stat too.
            const int64_t g = m * (300 * h + std::llabs(rowStat) * (gItemStatQuality(item, s) / 5 + 10)) + remainder;
            remainder = static_cast<uint8_t>(g % 100);
            item->baseStat[s] = std::clamp<int64_t>(item->baseStat[s] + g / 100, -kStatLimit, kStatLimit);
        }
    }
    return added;
}

void gRewardDispatchPhase() {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    gRefreshFloorPresenceFlags();
    if (!GrowthFlag(3433) && !GrowthFlag(3434)) {
        if (!GrowthFlag(3430)) gSetItemLastFloor(&item, gGetRandomFloorLevel());
        item.mRecalc();
    }
    gSetBgmVolume(40, 30, 0);
    if (!GrowthFlag(3433)) gPlaySe(25);
    // The roll comes before the sum below, which reads mBonusRate from the same record.
    gRollFloorProperties(&g_RandomFloorInfo, &item);
    const int32_t b = g_RandomFloorInfo.mBonusRate + g_PendingLevelGain + 5 * g_CaptureBonus;
    // The old pending gain is part of b, so running this phase twice for one visit would add the
    // other shares again.
    g_PendingLevelGain = b;
    // Shares about 300 frames among the steps, within 30 to 90 each: 5 levels give 60, 1 level
    // gives 90 and 20 levels give 30.
    g_StepDelay = std::min(std::max(300 / std::max(b, 1), 30), 90);
    g_RewardFloors = g_VisitFloors;
    g_RewardTotal = b;
    g_BonusApplied = 0;
    gBattleEnd();
    gEffectAnimeStopAllOff();
    g_BattleWork.endTimer = 90;
    gClearGameFlag(2061);
    if (GrowthFlag(3433)) {
        gPlaySe(29);
        gSetBattlePhase(BATTLE_PHASE_REWARD_NEXT);
    } else if (GrowthFlag(3434)) {
        gSetBattlePhase(BATTLE_PHASE_REWARD_NOP1);
    } else {
        gSetBattlePhase(BATTLE_PHASE_REWARD_ITEMS);
    }
}

void gItemGrowthPhase() {
    stcBattleWork& w = g_BattleWork;
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    DrawGrowthScreen();
    gChoiceWindowHooks().mItemEntryPages(&item, 48, 360, 20);
    const int32_t r = gIsGameRunning();
    // Special defeats keep the screen stepping even with no level owed, until the bonus has been
    // applied.
    if (g_PendingLevelGain < 1 && (!AnySpecialDefeat() || g_BonusApplied != 0)) {
        if (gItemListsFull()) gDrawItemListsFullWarning();
        // The last step leaves its delay in endTimer, so a button closes the screen only after
        // that has run out.
        if (w.endTimer > 0) {
            w.endTimer -= r;
            return;
        }
        if (!AnyButton()) return;
        gDisableInputThisFrame();
        gPlaySe(1);
        item.mRecalc();
        if (item.level >= kMaxItemLevel && g_AchievementHook != nullptr) g_AchievementHook(kMaxLevelTrophy);
        g_ItemDestination = gStoreGrownItem(&item);
        gClearGameFlag(3431);
        gClearGameFlag(3413);
        gStartScript(kStoreScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        return;
    }
    // Shortens the steps still to come; the wait already running keeps its length.
    if (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouse(kMouseLeftClick)) g_StepDelay = 10;
    w.endTimer -= r;
    if (w.endTimer > 0) return;
    w.endTimer = g_StepDelay;
    bool levelStep = false;
    // Under flag 3430 a step raises the level even when none is owed, which happens when only the
    // bonus is outstanding.
    if (GrowthFlag(3430) || g_PendingLevelGain > 0) {
        if (g_PendingLevelGain > 0) --g_PendingLevelGain;
        levelStep = true;
    }
    // Tested before the raise below: at level 299 with several levels owed, this step still
    // reaches 300 and the rest are dropped.
    if (item.level >= kMaxItemLevel - 1) g_PendingLevelGain = 0;
    // The bonus shares the step that uses up the last owed level and goes in before that level is
    // added. Without special defeats it changes nothing.
    if (g_PendingLevelGain == 0 && g_BonusApplied == 0) {
        gApplyItemGrowthBonus(&item);
        g_BonusApplied = 1;
    }
    const bool raised = levelStep && item.level <= kMaxItemLevel - 1;
    if (raised) ++item.level;
    // Recalculated after both the bonus and the level, so the next frame draws values that include
    // them.
    item.mRecalc();
    gGrowthStepEffects(raised);
}
