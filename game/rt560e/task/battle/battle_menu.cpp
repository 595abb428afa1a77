/*
 * Runs a seven-row menu as a handler on the battle's phase stack. Each call draws the rows, then
 * lets one button move the stored row, leave by popping the phase, or act on the row's entry,
 * usually by pushing the phase that does the work. Greying and refusal rest on the same
 * conditions, so a grey row answers only with the refusal sound. Executing orders and ending the
 * turn share the clearing of the per-turn counters, and both save the camera distance before
 * leaving the overview.
 */
#include "game/rt560e/task/battle/battle_menu.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_standins.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "game/rt560e/task/battle/turn_standins.h"

namespace {

constexpr int32_t kMenuUp = 3;
constexpr int32_t kMenuDown = 1;
constexpr int32_t kMenuCancel = 7;
constexpr int32_t kMenuDecide = 8;
constexpr int32_t kSeDecide = 1;
constexpr int32_t kSeCursor = 2;
constexpr int32_t kSeCancel = 3;
constexpr int32_t kSeRefuse = 4;
constexpr int32_t kOverview = 1900;
constexpr int32_t kNearView = 1300;
constexpr int32_t kTalkKey = 2008000;
constexpr int32_t kSavedActByte = kEntryStateByteA;

bool MenuFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
bool SquadMode() { return gIsSquadModeOn() != 0; }
bool QueueEmpty() { return g_BattleWork.actionCount <= 0; }
bool MayEndTurn() { return gPartyHasDeployed() || MenuFlag(3437) || SquadMode(); }

// A reference into the shared menu values, so the chosen row outlives the call.
int32_t& MenuRow() { return g_BattleMenuValues[0]; }

// Changes only the label and help text of entry 6; the entry itself stays selectable and still
// opens the retry choice.
bool RetryRestricted() {
    const uint8_t mapType = g_GameWork.g_MapType;
    return MenuFlag(3437) || mapType == 6 || mapType == 7 || MenuFlag(3433) || SquadMode();
}

// The per-turn counters that the execute entry and the end of the turn
// clear alike.
void ClearTurnCounters() {
    gGeoBuildGroups();
    gClearStatValues();
    g_BattleWork.actionPos = 0;
    g_GeoRespawnDefeats = 0;
}

void Execute() {
    stcBattleWork& w = g_BattleWork;
    // Refusing comes before any counter or camera value is touched, so an empty queue leaves the
    // battle state as it was.
    if (QueueEmpty()) {
        gPlaySe(kSeRefuse);
        return;
    }
    // Must be stored before the zoom below, otherwise the distance the player had chosen would be
    // lost.
    w.mSavedZoomBand = static_cast<int16_t>(w.cameraDistance);
    ClearTurnCounters();
    gPlaySe(kSeDecide);
    // From the overview (1900) the camera goes to 1300 first, and the 10-frame delay phase holds
    // back the panel effects meanwhile; at other distances they start at once.
    if (w.cameraDistance == kOverview) {
        gSetCameraZoomBand(kNearView, 10);
        w.mDelayFrames = 10;
        w.mDelayNextPhase = BATTLE_PHASE_PANEL_EFFECT;
        gPushBattlePhase(BATTLE_PHASE_DELAYED_SWITCH);
    } else {
        gPushBattlePhase(BATTLE_PHASE_PANEL_EFFECT);
    }
}

void EndTurnEntry() {
    stcBattleWork& w = g_BattleWork;
    if (!MayEndTurn()) {
        gPlaySe(kSeRefuse);
        return;
    }
    w.mSavedZoomBand = static_cast<int16_t>(w.cameraDistance);
    // No delay is set up here, because gEndPlayerTurn always goes through the 10-frame delay phase
    // itself.
    if (w.cameraDistance == kOverview) {
        w.cameraDistance = kNearView;
        gSetCameraZoomBand(kNearView, 10);
    }
    gEndPlayerTurn();
}

// Entries 0 and 1 return early since they do their own tests and sounds. The others share the
// usability test and, if nothing refused them, the decide sound at the end.
void Decide(int32_t entry) {
    gDisableInputThisFrame();
    switch (entry) {
    case 0: Execute(); return;
    case 1: EndTurnEntry(); return;
    default: break;
    }
    if (!gBattleMenuEntryUsable(entry)) {
        gPlaySe(kSeRefuse);
        return;
    }
    switch (entry) {
    case 2:
        g_BattleWork.unitListReturnX = g_Cursor.mPos[0];
        g_BattleWork.unitListReturnZ = g_Cursor.mPos[2];
        g_BattleWork.unitListCursor = 0;
        gPushBattlePhase(BATTLE_PHASE_UNIT_LIST);
        break;
    case 3: gPushBattlePhase(BATTLE_PHASE_NOTICE_90); break;
    case 5:
        // The talk can still fail to start after the usability test; the wait phase is pushed only
        // when a script is really running.
        if (script.mStartTalk(kTalkKey, 0, 0, nullptr) == 0) {
            gPlaySe(kSeRefuse);
            return;
        }
        gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9000);
        break;
    case 6: gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE); break;
    case 7: gPushBattlePhase(BATTLE_PHASE_INFO_WINDOW); break;
    default: return;
    }
    gPlaySe(kSeDecide);
}

void DrawMenu() {
    static const int32_t kWhite[4] = {128, 128, 128, 128};
    static const int32_t kGrey[4] = {64, 64, 64, 128};
    // Indexed by row, not by entry number: entry 4 is left out, so row 4 is entry 5 and takes text
    // 10024.
    static const uint32_t kTexts[kBattleMenuRows] = {10323, 10324, 10251, 10325, 10024, 10026, 10025};
    const int32_t top = 27;
    const int32_t left = 912 - (6 * 24 + 20);
    for (int32_t k = 0; k < kBattleMenuRows; ++k) {
        const int32_t entry = kBattleMenuEntries[k];
        uint32_t text = kTexts[k];
        if (entry == 6 && RetryRestricted()) text = 10326;
        const bool usable = entry == 0 ? !QueueEmpty() : gBattleMenuEntryUsable(entry);
        gDrawText(left + 24, top + 42 + 28 * k, 45, usable ? kWhite : kGrey, gGetText(text), 0, 0);
    }
}

}  // namespace

bool gPartyHasDeployed() {
    // Flag 3438 makes side 2 the player's side for this test.
    const int32_t side = MenuFlag(3438) ? 2 : 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mRecord != nullptr && u.mSide == side) return true;
    }
    if (MenuFlag(3437)) return false;
    // Reached only when no unit is on the map. The saved count is also held to 64 entries.
    for (int32_t k = 0; k < g_GameWork.rosterCount && k < 64; ++k) {
        if (g_GameWork.roster[k].battleBytes[kSavedActByte] == 2) return true;
    }
    return false;
}

bool gBattleMenuEntryUsable(int32_t entry) {
    switch (entry) {
    case 0: return !QueueEmpty();
    case 1: return MayEndTurn();
    case 3: return !MenuFlag(3437);
    case 5: return !MenuFlag(3433);
    default: return true;
    }
}

int32_t gBattleMenuHelp(int32_t entry) {
    switch (entry) {
    case 0:
        if (QueueEmpty()) return 30037;
        return gGetOption(12) == 0 ? 30039 : 30038;
    case 1: return gPartyHasDeployed() || SquadMode() ? 30022 : 30028;
    case 2: return 30029;
    case 3: return 30011;
    case 5: return 30051;
    case 6:
        if (!RetryRestricted()) return MenuFlag(3431) || MenuFlag(3432) ? 30023 : 80881;
        // The order decides which reason is shown when several apply. Once flag 3433, squad mode
        // and map types 6 and 7 are ruled out, only flag 3437 can be left, which gives 30063.
        if (MenuFlag(3433)) return 30034;
        if (SquadMode()) return 30064;
        return g_GameWork.g_MapType == 6 || g_GameWork.g_MapType == 7 ? 30062 : 30063;
    case 7: return 30009;
    default: return 0;
    }
}

void gBattleMenu() {
    DrawMenu();
    // The menu stays drawn while effect popups are up, but takes no input until they are gone.
    if (gBattleTaskHooks().mEffectPopupCount() != 0) return;
    int32_t& row = MenuRow();
    // The row indexes kBattleMenuEntries below, so a stored value outside 0..6 falls back to the
    // first row.
    if (row < 0 || row >= kBattleMenuRows) row = 0;
    if (gIsButtonTriggered(kMenuUp, 0)) {
        // Wraps both ways: up from row 0 goes to row 6, down from row 6 to row 0.
        row = row == 0 ? kBattleMenuRows - 1 : row - 1;
        gPlaySe(kSeCursor);
    } else if (gIsButtonTriggered(kMenuDown, 0)) {
        row = row == kBattleMenuRows - 1 ? 0 : row + 1;
        gPlaySe(kSeCursor);
    }
    if (gIsButtonTriggered(kMenuCancel, 0)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        gSetDirectionInputMode(1);
        return;
    }
    if (gIsButtonTriggered(kMenuDecide, 0)) Decide(kBattleMenuEntries[row]);
}

void gBonusGaugePhase() {
    gBattleTaskHooks().mDrawGaugePanel(686, 107, 35);
    if (gIsButtonTriggered(kMenuCancel, 0) || gIsButtonTriggered(kMenuDecide, 0)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
    }
}

void gEndPlayerTurn() {
    stcBattleWork& w = g_BattleWork;
    g_TurnFlowSavedCursor[0] = g_Cursor.mPos[0];
    g_TurnFlowSavedCursor[1] = g_Cursor.mPos[1];
    g_TurnFlowSavedCursor[2] = g_Cursor.mPos[2];
    ClearTurnCounters();
    w.mGaugePoints = 0;
    gResetTurnFlow();
    // The delay phase takes its length and its successor from these two fields, so they are set
    // before it is pushed.
    w.mDelayFrames = 10;
    w.mDelayNextPhase = BATTLE_PHASE_TURN_FLOW;
    gPushBattlePhase(BATTLE_PHASE_DELAYED_SWITCH);
    if (MenuFlag(3437) && MenuFlag(3438)) {
        w.cursorUnit = -1;
        gUpdateCursorCellInfo(1);
        gDrawPirateBattleHud(0);
    }
}
