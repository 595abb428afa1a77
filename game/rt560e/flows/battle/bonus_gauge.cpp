#include "game/rt560e/flows/battle/bonus_gauge.h"

#include <cstring>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_entry_services.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/pirate_crew_units.h"
#include "game/rt560e/field/unit/relation_events.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_tallies.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/records/savedata/version110.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/item_roll_draw.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

uint8_t g_PostBattleFlag = 0;
uint16_t g_RaidRewardResult = 0;

namespace {

// The special mode's deploy limit within the game work's state bytes.
constexpr size_t kSpecialDeployLimitOffset = 1;

int32_t NoEndPopups() { return 0; }
bool NoEndMouse(uint32_t) { return false; }
bool NoEndPopupActive() { return false; }
void NoEndBanner(int32_t, int32_t) {}
void NoEndAutoSave() {}
void NoPirateVictoryStep() {}
const stcBattleEndHooks kDefaultBattleEndHooks = {NoEndPopups,   NoEndPopupActive, NoEndMouse, NoEndBanner,
                                                  NoEndAutoSave, NoPirateVictoryStep};
const stcBattleEndHooks* g_BattleEndHooksInUse = &kDefaultBattleEndHooks;

constexpr int32_t kGaugeTickSound = 26;
constexpr int32_t kGaugeTickVolume = 70;
constexpr int32_t kGaugeValuePerLevel = 100;
constexpr int32_t kEndCancelSound = 3;
constexpr uint32_t kMouseLeftPress = 0x1;
constexpr uint32_t kMouseRightPress = 0x400;
constexpr uint32_t kRewardListTitle = 10247;
constexpr int32_t kRewardRowHeight = 28;
// The passives a unit's first slot changes among each turn (629 and its
// eight variants 630-637).
constexpr uint16_t kShiftingPassiveFirst = 629;
constexpr uint16_t kShiftingPassiveLast = 637;
constexpr int32_t kRosterSlots = 64;
constexpr int32_t kRaidRewardItem = 2340;
constexpr int32_t kRaidBanner = 6;

bool EndFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// Game-work word 11: the low half of word1505814.
int32_t GameWorkWord11() { return static_cast<int32_t>(static_cast<uint32_t>(g_GameWork.word1505814.mGet()) & 0xFFFFu); }

}  // namespace

const stcBattleEndHooks& gBattleEndHooks() { return *g_BattleEndHooksInUse; }
void gSetBattleEndHooks(const stcBattleEndHooks* hooks) {
    g_BattleEndHooksInUse = hooks != nullptr ? hooks : &kDefaultBattleEndHooks;
}

int32_t gBonusGaugeLevel() { return g_GameWork.bonusGaugeLevel; }

int32_t gBonusGaugeStep() {
    if (g_BattleEndHooksInUse->mEffectPopupCount() > 0) return 0;
    stcBattleWork& w = g_BattleWork;
    stcGameWork& gw = g_GameWork;
    if (gw.bonusGaugeLevel < kBonusGaugeTopLevel && w.busyCountdown > 0) {
        // The battle entry leaves the speed 0; the tick divides by it.
        const int32_t speed = w.stepSpeed < 1 ? 1 : w.stepSpeed;
        if ((w.busyCountdown / speed) % 5 == 0) gPlaySeById(kGaugeTickSound, kGaugeTickVolume, 0, 0);
        w.busyCountdown -= speed;
        int32_t value = gw.bonusGaugeFraction + speed;
        if (value >= kGaugeValuePerLevel) {
            value -= kGaugeValuePerLevel;
            if (gw.bonusGaugeLevel < kBonusGaugeTopLevel) ++gw.bonusGaugeLevel;
        }
        gw.bonusGaugeFraction = static_cast<uint16_t>(value);
        return 0;
    }
    w.busyCountdown = 0;
    // A message window frame left standing with no script to close it goes.
    stcTalkWindowPart& frame = script.WindowParts[kWindowFrame];
    if (!script.mIsAnyScriptRunning() && frame.Shown != 0) frame = stcTalkWindowPart{};
    return 1;
}

int32_t gDrawBonusRewardList(int32_t x, int32_t y, int32_t mode, int32_t rows) {
    if (mode == 0) {
        const stcBattleEndHooks& hooks = *g_BattleEndHooksInUse;
        if (gIsButtonPressed(g_CancelButton, 0) == 2 || gIsButtonPressed(g_DecideButton, 0) == 2 ||
            hooks.mMouseButtons(kMouseLeftPress) || hooks.mMouseButtons(kMouseRightPress)) {
            gDisableInputThisFrame();
            gPlaySe(kEndCancelSound);
            gPopBattlePhase();
        }
    }
    gDrawWindowFrameColor(x, y, 35, 332, mode == 1 ? 292 : 328, g_UiColorBase, 7);
    int32_t top = y;
    if (mode == 0) {
        gDrawWindowPanelCore(x, y + 34, 35, 332, -1, 0, 7);
        const char* title = gGetText(kRewardListTitle);
        if (title != nullptr) gDrawText(x + 176 - gGetTextWidth(title, 1.0f) / 2, y + 6, 20, g_UiColorBase, title, 7, 0);
        top += 36;
    }
    const int32_t level = g_GameWork.bonusGaugeLevel;
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        const int32_t rowY = top + 6 + kRewardRowHeight * i;
        bool dimmed = false;
        if (mode == 1) {
            if (i < rows) {
                static const int32_t kBarTop[4] = {0x10, 0x20, 0x20, 0x0C};
                static const int32_t kBarBottom[4] = {0x10, 0x20, 0x00, 0x0C};
                gDrawGradientBox(x + 10, rowY + 2, 35, 312, 12, kBarTop, kBarBottom, 0x0C, 7);
                gDrawGradientBox(x + 10, rowY + 14, 35, 312, 12, kBarBottom, kBarTop, 0x0C, 7);
            } else {
                dimmed = true;
            }
        } else {
            dimmed = level < i;
        }
        char index[8] = {static_cast<char>('0' + i), '\0'};
        gDrawText(x + 10, rowY, 20, dimmed ? g_UiColorShade : g_UiColorBase, index, 7, 0);
        gDrawRolledEntry(&g_RolledItems[i], x + 58, rowY, 20, dimmed ? 1 : 0);
    }
    return 0x7000;
}

void gRefreshFloorPresenceFlags() { gUpdatePirateCrewAlive(&g_PirateSideState); }

void gBattleCleanup() {
    gRefreshFloorPresenceFlags();
    // Every battle ends here once: one use of each active bonus entry.
    gConsumeBonuses();
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mMarkWord = 1;
    }
    // The relations that grow at the end of a battle, read while the units
    // still stand with their teams.
    gAdvanceRelationsAtBattleEnd();
    stcGameWork& gw = g_GameWork;
    // Each character's battle-only state, battle count, form magic, links
    // and the one-battle item of a fallen character. A first passive that
    // changed within its family during the battle (629-637) falls back to
    // the family's first, and weapon partners come back as characters.
    for (int32_t i = 0; i < kRosterSlots; ++i) {
        stcCharaRecord& record = gw.roster[i];
        if (record.classId == 0) continue;
        uint16_t& first = record.equippedPassive[0];
        if (first >= kShiftingPassiveFirst && first <= kShiftingPassiveLast) first = kShiftingPassiveFirst;
        gReleaseWeaponLinks(&record);
        record.mResetAfterBattle();
    }
    gResetBattleStats();
    gClearTeamRecords(g_BattleTeams);
    // The special mode of game flag 3434: the effect layer's entry counter
    // back to 0, and the next battle's deploy limit (the game-work byte the
    // battle entry reads, 1,505,515) from the kind-12 exit's value.
    if (EndFlag(3434)) {
        g_BattleEffectValues.entryCounter = 0;
        gw.state1505514[kSpecialDeployLimitOffset] = static_cast<uint8_t>((g_Kind12ExitValue - 150) / 50 + 3);
    }
    gClearGameFlag(4213);
}

void gBattleEnd() {
    gBattleCleanup();
    g_PostBattleFlag = 1;
    g_BattleEndHooksInUse->mRequestAutoSave();
}

namespace {

// The raid's reward: item 2340, made in the survival record's item slot,
// into the bag, else the warehouse.
void GiveRaidReward() {
    stcItemWork& reward = *gSurvivalReward();
    reward.mCreate(kRaidRewardItem, 0, 0);
    if (gInsertItem(0, &reward) >= 0) {
        g_RaidRewardResult = 0;
    } else if (gInsertItem(1, &reward) >= 0) {
        g_RaidRewardResult = 1;
    } else {
        g_RaidRewardResult = 2;
    }
}

void VictoryPose() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mSide != 0 || unit.mPresent == 0) continue;
        if (unit.mCarriedBy >= 0 || unit.mCarrying >= 0) continue;
        unit.mRequestMotion(105);
        unit.mStepTurn(&g_GameCamera);
    }
}

void CountVictory() {
    gRaiseGameWorkTally(GAME_TALLY_VICTORIES);
    gRaiseGameWorkTally(GAME_TALLY_SECOND_VICTORIES);
    const int32_t countdown = gGetGameWorkTally(GAME_TALLY_COUNTDOWN);
    if (countdown > 0) gSetGameWorkTally(GAME_TALLY_COUNTDOWN, countdown - 1);
}

void MarkStory() {
    const uint16_t map = g_GameWork.currentMap.mapId;
    if (map == 1206) g_StoryMarker1206 = 1;
    if (map == 1601 && EndFlag(3221)) g_StoryMarker1601 = 1;
}

// The all-special-maps trophy, and a test battle won on a stored map marks
// its slot.
void MarkMapsPlayed() {
    gCheckTrophyBaseObjects();
    constexpr int32_t kStoredMapSlots = 3;
    if (g_GameWork.g_MapType == 6 && g_StoredMapSlot < kStoredMapSlots) gSetGameFlag(3793 + g_StoredMapSlot);
}

// Map 104 takes its cleared name: at most 62 bytes, terminated.
void RenameMap104() {
    stcMapRecord& map = *g_GameWork.mGetCurrentMapRecord();
    if (map.mapId != 104) return;
    constexpr size_t kNameBytes = 62;
    const char* text = gGetText(50204);
    std::memset(map.bytes58, 0, sizeof map.bytes58);
    if (text == nullptr) return;
    const size_t n = strnlen(text, kNameBytes);
    std::memcpy(map.bytes58, text, n);
}

}  // namespace

void gBattleVictory() {
    gBattleCleanup();
    MarkStory();
    VictoryPose();
    CountVictory();
    RenameMap104();
    stcBattleWork& w = g_BattleWork;
    stcGameWork& gw = g_GameWork;
    w.tallyGaugeLevel = gw.bonusGaugeLevel;
    w.endTimer = -1;
    w.tallyRowsShown = 0;
    w.tallyGaugeValue = gw.bonusGaugeLevel * kGaugeValuePerLevel + gw.bonusGaugeFraction;
    // A won floor of the item and character floors (map types 3 and 5)
    // counts for the visit's growth screens, and with flag 2313 it adds two
    // pending item levels.
    if (!EndFlag(3430) && (gw.g_MapType == 3 || gw.g_MapType == 5)) {
        ++g_VisitFloors;
        if (EndFlag(2313)) g_PendingLevelGain += 2;
    }
    MarkMapsPlayed();
    if (!EndFlag(3437)) {
        w.phase = BATTLE_PHASE_RESULT_TALLY;
        w.phaseDepth = 0;
    } else if (gIsPirateBattle()) {
        g_BattleEndHooksInUse->mPirateVictoryStep();
        w.phase = BATTLE_PHASE_SETUP_10110;
        w.phaseDepth = 0;
    } else {
        w.phaseDepth = 0;
        w.phase = BATTLE_PHASE_SCORE_RESULT;
        g_BattleEndHooksInUse->mEffectBanner(kRaidBanner, 0);
        GiveRaidReward();
    }
    g_BattleEndHooksInUse->mRequestAutoSave();
    g_PostBattleFlag = 1;
    if (!EndFlag(3431) && !EndFlag(3432) && GameWorkWord11() == 1) {
        for (int32_t i = 0; i < kRosterSlots; ++i) {
            stcCharaRecord& record = gw.roster[i];
            if (record.origin != 0) continue;
            record.hp = record.stat[0];
            record.sp = record.stat[1];
            std::memset(record.statusValue, 0, sizeof record.statusValue);
        }
    }
}
