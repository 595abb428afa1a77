/*
 * Draws and runs the player's battle menu, the give-up confirmation and the phases of three unit
 * commands. Each phase handler does one frame's work: it draws, reads the buttons and the pointer,
 * then moves on through the battle phase stack. A menu choice goes from the row through
 * kBattleMenuEntries to Decide, which opens another phase or ends the turn. The unit commands work
 * on the unit in g_BattleWork.activeUnit and hand over to a done phase that returns to the field.
 * The menu row, g_GiveUpChoice, g_BattleWork and the script action carry state from one frame to
 * the next.
 */
#include "game/rt560e/screens/battle/battle_menu.h"

#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/records/savedata/save_counts.h"
#include "game/add/task/savetask/bonus_windows.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/battle_task_state.h"
#include "game/rt560e/screens/battle/battle_notices.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/attack_target.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "game/rt560e/screens/battle/floor_map_draw.h"
#include "game/rt560e/screens/battle/turn_flow.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_spread.h"
#include "game/rt560e/screens/battle/turn_status.h"
#include "game/rt560e/screens/battle/unit_list.h"
#include "game/rt560e/rules/randommap/floor_map_window.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/screens/entry/map_edit_entry.h"

namespace {

constexpr int32_t kMenuUp = 3;
constexpr int32_t kMenuDown = 1;
constexpr int32_t kMenuCancel = 7;
constexpr int32_t kMenuDecide = 8;
constexpr int32_t kSeDecide = 1;
constexpr int32_t kSeCursor = 2;
constexpr int32_t kSeCancel = 3;
constexpr int32_t kSeRefuse = 4;
// The two camera distances the menu deals with. Starting the queue or ending the turn at exactly
// 1900 first zooms in to 1300; at other distances the camera is left where it is.
constexpr int32_t kOverview = 1900;
constexpr int32_t kNearView = 1300;
constexpr int32_t kTalkKey = 2008000;
// The saved action state in a roster record. SendToBase writes it, gPartyHasDeployed looks for a 2
// in it and the object swap loads it back into the unit it places.
constexpr int32_t kSavedActByte = kEntryStateByteA;
constexpr int32_t kFloorMapButton = 6;
constexpr uint32_t kMenuMouseLeft = 1;
constexpr uint32_t kMenuMouseRight = 1024;
constexpr int32_t kMenuRowHeight = 28;

bool MenuFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
bool SquadMode() { return gIsSquadModeOn() != 0; }
bool QueueEmpty() { return g_BattleWork.actionCount <= 0; }
// Used both for the menu's shading and by EndTurnEntry, so an entry drawn as usable is also
// accepted. Flag 3437 and the squad mode allow ending the turn with nobody deployed.
bool MayEndTurn() { return gPartyHasDeployed() || MenuFlag(3437) || SquadMode(); }

// A reference into the shared menu values, so assigning to it moves the cursor and the row
// survives between frames. The stored value may be out of range; gBattleMenu corrects it before
// the first use.
int32_t& MenuRow() { return g_BattleMenuValues[0]; }

bool RetryRestricted() { return gIsRetryRestricted(); }

// The per-turn counters that the execute entry and the end of the turn
// clear alike.
void ClearTurnCounters() {
    stcBattleWork& w = g_BattleWork;
    gGeoBuildGroups();
    gClearStatValues();
    // A chain of actions never runs on from one queue to the next.
    w.mBonusLevel = 1;
    w.mChainCounter = 0;
    w.mPrevTargetCount = 0;
    w.mNoBonusChain = 0;
    // Only the position in the queue is reset. The action count is left alone, so the queued
    // actions are still there for Execute to run.
    w.actionPos = 0;
    g_GeoRespawnDefeatCount = 0;
}

bool CameraBusy() { return gIsCameraRotating() || gIsCameraZooming(); }

// An empty queue is refused with a sound, while a turning or zooming camera makes the press go
// unanswered. In the overview the camera test is skipped, as the command starts a zoom of its own
// there.
void Execute() {
    stcBattleWork& w = g_BattleWork;
    if (w.cameraDistance != kOverview && CameraBusy()) return;
    if (QueueEmpty()) {
        gPlaySe(kSeRefuse);
        return;
    }
    // Stored before the zoom below is requested, so that the distance the player was using is the
    // one kept.
    w.mSavedZoomBand = static_cast<int16_t>(w.cameraDistance);
    ClearTurnCounters();
    gPlaySe(kSeDecide);
    if (w.cameraDistance == kOverview) {
        gSetCameraZoomBand(kNearView, 10);
        // The wait is given the same 10 as the zoom, so the panel effect follows the move to the
        // near view instead of starting in the overview. Both delay fields are filled before the
        // delayed switch is pushed, since that phase depends on them.
        w.mDelayFrames = 10;
        w.mDelayNextPhase = BATTLE_PHASE_PANEL_EFFECT;
        gPushBattlePhase(BATTLE_PHASE_DELAYED_SWITCH);
    } else {
        gPushBattlePhase(BATTLE_PHASE_PANEL_EFFECT);
    }
    gSettleUnitPositions();
}

void EndTurnEntry() {
    stcBattleWork& w = g_BattleWork;
    // The same camera rule as in Execute. No delay is set here for the zoom, because
    // gEndPlayerTurn puts a wait of 10 in front of the turn flow in either case.
    if (w.cameraDistance != kOverview && CameraBusy()) return;
    if (!MayEndTurn()) {
        gPlaySe(kSeRefuse);
        return;
    }
    w.mSavedZoomBand = static_cast<int16_t>(w.cameraDistance);
    if (w.cameraDistance == kOverview) {
        w.cameraDistance = kNearView;
        gSetCameraZoomBand(kNearView, 10);
    }
    gEndPlayerTurn();
    gSetAutoEndTurn2(0);
}

// Entries 0 and 1 make their own checks and play their own sounds, so they leave before the common
// path. The others share one usability test and one decide sound at the end; an entry that fails
// must return before that sound, as entry 5 does.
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
        gOpenUnitList();
        gPushBattlePhase(BATTLE_PHASE_UNIT_LIST);
        break;
    case 3: gPushBattlePhase(BATTLE_PHASE_NOTICE_90); break;
    case 5:
        // A result of 0 means no talk was started. The script wait must not be pushed then, as
        // there would be no script for it to wait on.
        if (script.mStartTalk(kTalkKey, 0, 0, nullptr) == 0) {
            gPlaySe(kSeRefuse);
            return;
        }
        gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9000);
        break;
    case 6:
        gRequestRetryMenu();
        gPushBattlePhase(BATTLE_PHASE_RETRY_CHOICE);
        break;
    case 7:
        gBattleTaskHooks().mSetOptionMenuCursor(-1);
        gPushBattlePhase(BATTLE_PHASE_INFO_WINDOW);
        break;
    default: return;
    }
    gPlaySe(kSeDecide);
}

// The stage condition above the menu on maps other than the random floors:
// mode 1 with a turn limit shows the turns left, mode 2 the marked unit.
int32_t StageConditionMode() {
    const stcBattleWork& w = g_BattleWork;
    // A limit of 0 or less counts as no condition: mode 1 with parameter 0 falls through to the
    // second return and gives 0.
    if (w.g_ChrHeaderMode == 1 && w.g_ChrHeaderParam > 0) return 1;
    return w.g_ChrHeaderMode == 2 ? 2 : 0;
}

// The menu window's top, below the information windows of the map; on the
// random and character floors it draws the start information window there
// and places the menu under its rows (and under the challenge's panel while
// a battle challenge is active).
int32_t DrawMenuInfoWindows() {
    const uint8_t mapType = g_GameWork.g_MapType;
    // The values follow from DrawStageCondition, whose windows start at 27 and are 40 or 68 high:
    // 27 + 40 = 67 and 27 + 68 = 95. Without such a window the menu itself starts at 27. A change
    // to one of those heights has to be made here too.
    if (mapType != 3 && mapType != 5) {
        switch (StageConditionMode()) {
        case 1: return 67;
        case 2: return 95;
        default: return 27;
        }
    }
    if (MenuFlag(3430)) {
        gDrawTurnStatusAlt();
        return 151;
    }
    const int32_t rows = gDrawTurnStatus();
    // With 3 rows the menu starts at 28 * 3 + 39 = 123, or at 28 * 3 + 107 = 191 under an active
    // challenge, whose panel takes the 68 pixels between.
    return kMenuRowHeight * rows + (g_BattleChallenge.mActive != 0 ? 107 : 39);
}

void DrawStageCondition() {
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType == 3 || mapType == 5) return;
    const int32_t mode = StageConditionMode();
    if (mode == 1) {
        gDrawWindowFrame(676, 27, 45, 260, 40, 7);
        char line[96];
        gFormatMessageV(line, sizeof line, gGetText(60349), gGetTurnsLeft());
        gDrawText(686, 33, 20, g_UiColorBase, line, 7, 0);
    } else if (mode == 2) {
        gDrawWindowFrame(604, 27, 45, 308, 68, 7);
        gDrawText(614, 33, 20, g_UiColorBase, gGetText(10322), 7, 0);
        // The first active unit with a mark word is shown, in unit order. When none is found, a
        // shaded text takes the place of the name so that the window is not left empty.
        const clsCharacter* marked = nullptr;
        for (const clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive() && u.mRecord != nullptr && u.mMarkWord != 0) {
                marked = &u;
                break;
            }
        }
        if (marked != nullptr) gDrawEditCharaRow(nullptr, 614, 61, 45, g_UiColorBase, marked->mRecord, 0, 0, 0);
        else gDrawText(614, 61, 20, g_UiColorShade, gGetText(10010), 7, 0);
    }
}

// The menu window's width and left edge (its right edge is at 912).
int32_t MenuWidth() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // For languages 2 and 3 this is 7 * 24 + 20 = 188, which puts the left edge at 724; for the
    // others it is 164 and 748.
    return (language == 2 || language == 3 ? 7 : 6) * 24 + 20;
}
int32_t MenuLeft() { return 912 - MenuWidth(); }

// The row under the pointer, -1 none: each row's band is 28 pixels high and
// reaches from the window's left edge to 912.
int32_t MenuRowAt(int32_t top, int32_t x, int32_t y) {
    if (x < MenuLeft() || x >= 912) return -1;
    const int32_t first = top + 42;
    // This has to be tested before the division. Integer division rounds toward zero, so a pointer
    // up to 27 pixels above the first row would otherwise count as row 0.
    if (y < first) return -1;
    // With the menu's top at 27 the first row begins at 69, so y = 100 gives 31 / 28 = 1, the
    // second row. The offset 42 and the height 28 must match the text positions in DrawMenu, or
    // the pointer picks a different row from the one it is over.
    const int32_t row = (y - first) / kMenuRowHeight;
    return row < kBattleMenuRows ? row : -1;
}

// Draws the menu with the windows above it; its top.
int32_t DrawMenu() {
    // The window's texts stand in front of it on the interface's layer, in
    // the window kit's colours, which follow its skin (drawn at the window's
    // own depth and layer the window covers them).
    static const uint32_t kTexts[kBattleMenuRows] = {10323, 10324, 10251, 10325, 10024, 10026, 10025};
    const int32_t width = MenuWidth();
    const int32_t left = MenuLeft();
    const int32_t top = DrawMenuInfoWindows();
    DrawStageCondition();
    gDrawWindowFrame(left, top, 45, width, kBattleMenuRows * 28 + 48, 7);
    char line[96];
    const int32_t turn = g_GameWork.battleTurn > 999 ? 999 : g_GameWork.battleTurn;
    gFormatMessageV(line, sizeof line, gGetText(60250), turn);
    gDrawText(left + 10, top + 6, 20, g_UiColorBase, line, 7, 0);
    gDrawWindowRule(left, top + 34, 45, width);
    for (int32_t k = 0; k < kBattleMenuRows; ++k) {
        // The texts are indexed by row, while usability, help and Decide go by entry number.
        // Reordering the menu therefore means changing kTexts and kBattleMenuEntries together.
        const int32_t entry = kBattleMenuEntries[k];
        uint32_t text = kTexts[k];
        // The retry entry turns into another command when a retry is not allowed, so its label
        // changes; it stays selectable in both cases.
        if (entry == 6 && RetryRestricted()) text = 10326;
        gDrawText(left + 24, top + 42 + 28 * k, 20, gBattleMenuEntryUsable(entry) ? g_UiColorBase : g_UiColorShade,
                  gGetText(text), 7, 0);
    }
    gDrawCursorArrow(left + 10, top + 42 + 28 * MenuRow(), 20, 1);
    // The pending actions make room for the geo windows.
    const bool areaEffects = gHasAreaEffects();
    gDrawActionQueueStrip(areaEffects ? -50 : 0, areaEffects ? 10 : 0, 0);
    if (!MenuFlag(4093)) {
        gBattleTaskHooks().mDrawMoneyBox(724, top + 244, 45);
        const int32_t help = gBattleMenuHelp(kBattleMenuEntries[MenuRow()]);
        gDrawHelpBar(gGetText(static_cast<uint32_t>(help)), g_UiColorBase, 508, 40, 480);
    }
    return top;
}

// The floor map button of a random floor (map type 3 under game flag 3431,
// without 3437, 3430 and 3416): button 6 or a left press on the button's box
// switches the floor map window between overview and zoom; the window is
// drawn unless game flag 3433 is set.
void FloorMapButton(bool readInput) {
    if (!MenuFlag(3431) || MenuFlag(3437) || MenuFlag(3430) || MenuFlag(3416) || g_GameWork.g_MapType != 3) return;
    if (readInput) {
        const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
        const int32_t left = language == 0 ? 695 : (language == 2 ? 719 : 748);
        // A result of 2 is a new press, so holding the button does not flip the window every
        // frame. The mouse is asked only when the button has not already toggled it, which keeps
        // both in one frame from cancelling each other out.
        bool toggle = gIsButtonPressed(kFloorMapButton, 0) == 2;
        if (!toggle && gCursorServices().mMouseButtons(kMenuMouseLeft)) {
            int32_t mx = 0, my = 0;
            gCursorServices().mMousePosition(&mx, &my);
            toggle = mx >= left && mx < 912 && my >= 437 && my < 477;
        }
        if (toggle) {
            // gBattleMenu calls this before it reads its own buttons, so input is turned off here
            // to keep the same press from also acting on the menu.
            gDisableInputThisFrame();
            gPlaySe(kSeDecide);
            g_RandomFloorInfo.mMapWindow.mToggleZoom();
        }
    }
    if (!MenuFlag(3433)) gDrawFloorMapWindow(&g_RandomFloorInfo.mMapWindow);
}

}  // namespace

// Looks first for an active unit of the player's side, which is side 2 under flag 3438 and side 0
// otherwise. The roster is searched only when no such unit is on the map.
bool gPartyHasDeployed() {
    const int32_t side = MenuFlag(3438) ? 2 : 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mRecord != nullptr && u.mSide == side) return true;
    }
    if (MenuFlag(3437)) return false;
    // A member who acted and then went back to the base still counts: SendToBase stores the action
    // state 2 in this byte. So a turn can be ended with an empty map once someone has acted. The
    // search stops at 64 entries whatever the stored count says.
    for (int32_t k = 0; k < g_GameWork.rosterCount && k < 64; ++k) {
        if (g_GameWork.roster[k].battleBytes[kSavedActByte] == 2) return true;
    }
    return false;
}

// Both the shading in DrawMenu and the test in Decide use this, so the two agree. Entries without
// a case, the retry entry among them, are usable at all times.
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
    // The end-turn help differs from MayEndTurn: when flag 3437 alone allows the turn to end,
    // 30028 is returned, the same text as when it may not end.
    case 1: return gPartyHasDeployed() || SquadMode() ? 30022 : 30028;
    case 2: return 30029;
    case 3: return 30011;
    case 5: return 30051;
    case 6:
        if (!RetryRestricted()) return MenuFlag(3431) || MenuFlag(3432) ? 30023 : 80881;
        if (MenuFlag(3433)) return 30034;
        if (SquadMode()) return 30064;
        // Flag 3433 and the squad mode have been dealt with above, so 30063 is left for the case
        // in which flag 3437 alone restricts the retry.
        return g_GameWork.g_MapType == 6 || g_GameWork.g_MapType == 7 ? 30062 : 30063;
    case 7: return 30009;
    default: return 0;
    }
}

void gBattleMenu() {
    // This comes before DrawMenu, which uses the row as an index into kBattleMenuEntries for the
    // help text.
    if (MenuRow() < 0 || MenuRow() >= kBattleMenuRows) MenuRow() = 0;
    const int32_t top = DrawMenu();
    // While an effect popup is open the menu and the floor map are still drawn, but neither reads
    // input.
    const bool popup = gBattleTaskHooks().mEffectPopupCount() != 0;
    FloorMapButton(!popup);
    if (!MenuFlag(3437) && g_GameWork.g_MapType != 7) gDrawBonusWindows(MenuLeft(), top, 35);
    if (popup) return;
    int32_t& row = MenuRow();
    // Held, the cursor stops at the ends; a new press wraps.
    const int32_t up = gIsButtonPressed(kMenuUp, 0);
    const int32_t down = gIsButtonPressed(kMenuDown, 0);
    // A result of 2 is a new press. On row 0 a held up button therefore does nothing, while a new
    // press goes to the last row; down works the same way at the other end.
    if (up != 0 && (row > 0 || up == 2)) {
        row = row == 0 ? kBattleMenuRows - 1 : row - 1;
        gPlaySe(kSeCursor);
        if (row == 0) gResetButtonStates();
    } else if (down != 0 && (row < kBattleMenuRows - 1 || down == 2)) {
        row = row == kBattleMenuRows - 1 ? 0 : row + 1;
        gPlaySe(kSeCursor);
        if (row == kBattleMenuRows - 1) gResetButtonStates();
    }
    const stcCursorServices& mouse = gCursorServices();
    // Cancel is handled before the pointer and the decide button, so when both come in one frame
    // the menu closes and nothing is chosen.
    if (gIsButtonTriggered(kMenuCancel, 0) || mouse.mMouseButtons(kMenuMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        gSetDirectionInputMode(1);
        return;
    }
    // The pointer picks the row it is over; a left press there decides.
    bool clicked = false;
    const bool leftPress = mouse.mMouseButtons(kMenuMouseLeft);
    // The pointer is followed only when it moves or is pressed. Otherwise a mouse resting on the
    // menu would pull the cursor back each time the buttons moved it.
    if (mouse.mMouseMoved() || leftPress) {
        int32_t mx = 0, my = 0;
        mouse.mMousePosition(&mx, &my);
        const int32_t over = MenuRowAt(top, mx, my);
        if (over >= 0) {
            if (over != row) {
                row = over;
                gPlaySe(kSeCursor);
            }
            clicked = leftPress;
        }
    }
    // The row may have changed just above, so a click acts on the row under the pointer and not on
    // the one chosen before. A press outside the rows leaves `clicked` false.
    if (gIsButtonTriggered(kMenuDecide, 0) || clicked) Decide(kBattleMenuEntries[row]);
}

void gBonusGaugePhase() {
    const stcFieldHudHooks& hud = gFieldHudHooks();
    hud.mDrawCornerCounter(27, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
    gBattleTaskHooks().mDrawGaugePanel(686, 107, 35);
    if (MenuFlag(3433)) hud.mDrawSurvivalCounter(207);
    // The window pops the phase itself on cancel, decide or a mouse press.
    gDrawBonusRewardList(48, 27, 0, gBonusGaugeLevel() + 1);
    gDrawHelpBar(gGetTextOrEmpty(30010), g_UiColorBase, 477, 20, 480);
}

// Saves the cursor's position, clears the per-turn state and starts the turn flow after a wait of
// 10. The flow is reset before it is queued, so that it begins from its first step.
void gEndPlayerTurn() {
    stcBattleWork& w = g_BattleWork;
    g_TurnFlowSavedCursor[0] = g_Cursor.mPos[0];
    g_TurnFlowSavedCursor[1] = g_Cursor.mPos[1];
    g_TurnFlowSavedCursor[2] = g_Cursor.mPos[2];
    ClearTurnCounters();
    w.busyCountdown = 0;
    gResetTurnFlow();
    w.mDelayFrames = 10;
    w.mDelayNextPhase = BATTLE_PHASE_TURN_FLOW;
    gPushBattlePhase(BATTLE_PHASE_DELAYED_SWITCH);
    if (MenuFlag(3437) && MenuFlag(3438)) {
        w.cursorUnit = -1;
        gUpdateCursorCellInfo(1);
        gDrawSidePanel(0);
    }
    // The 5 points are given only with flags 3431 and 3433 set and both 3432 and 3430 clear.
    if (MenuFlag(3431) && !MenuFlag(3432) && !MenuFlag(3430) && MenuFlag(3433)) {
        gSurvivalAddScore(5);
    }
    for (clsCharacter& u : g_BattleUnits) u.mSetMoveMode(0);
}

// ---------------------------------------------------------------- give-up confirmation

uint8_t g_GiveUpChoice = 1;

// Decides between the two forms of the retry entry. GiveUp has a branch for each of these
// conditions, so a condition added here needs one there as well; without it the battle would be
// ended with no next phase chosen.
bool gIsRetryRestricted() {
    const uint8_t mapType = g_GameWork.g_MapType;
    return MenuFlag(3437) || mapType == 6 || mapType == 7 || MenuFlag(3433) || SquadMode();
}

namespace {

uint32_t GiveUpMessage() {
    if (MenuFlag(3433)) return 50171;
    if (SquadMode()) return 50278;
    if (MenuFlag(3437)) return 50171;
    return 50149;
}

// Reached when yes is confirmed. The choice goes back to 1, which is no, so that the next
// confirmation does not open on yes.
void GiveUp() {
    const uint8_t mapType = g_GameWork.g_MapType;
    // Giving up is not counted under flag 3433, on map type 6 or in squad mode. On map type 7 it
    // is counted, unless one of the other two conditions holds.
    if (!MenuFlag(3433) && mapType != 6 && !SquadMode()) gCountSaveGiveUp();
    g_GiveUpChoice = 1;
    gBattleEnd();
    gShowUnlockNotices(0);
    // Flag 3437 goes to the score result and leaves at once, so the party snapshot below is not
    // restored in that case, whatever the map type.
    if (MenuFlag(3437)) {
        gSetBattlePhaseClear(BATTLE_PHASE_SCORE_RESULT);
        return;
    }
    if (mapType == 6 || mapType == 7) {
        // The party returns to its snapshot only after gBattleEnd, so the snapshot has the last
        // word over whatever the battle's end leaves in the game work.
        gRestorePartySnapshot(gGetPartySnapshot(), &g_GameWork);
        gSetBattlePhase(BATTLE_PHASE_FADE_OUT2);
    }
    if (MenuFlag(3433)) gSetBattlePhase(BATTLE_PHASE_REWARD_NEXT2);
    if (SquadMode()) gSetBattlePhase(BATTLE_PHASE_EXIT);
}

}  // namespace

void gRetryRestrictedStep() {
    constexpr int32_t kOptionY[2] = {210, 238};
    // The window fits the message; the two options stand centred in it by
    // the wider of them.
    const char* message = gGetTextOrEmpty(GiveUpMessage());
    const char* yes = gGetTextOrEmpty(10003);
    const char* no = gGetTextOrEmpty(10004);
    const int32_t messageWidth = gGetTextWidth(message, 1.0f);
    const int32_t width = messageWidth + 20;
    // Centres the window on a width of 960: (960 - width) / 2 is the same as (940 - messageWidth)
    // / 2, since the width is the message plus 20. A message of 400 gives a width of 420 and x =
    // 270, which leaves 270 on the right as well.
    const int32_t x = (940 - messageWidth) / 2;
    const int32_t yesWidth = gGetTextWidth(yes, 1.0f), noWidth = gGetTextWidth(no, 1.0f);
    // With the window of 420 at 270 and a wider option of 40, the options start at 270 + (420 -
    // 40) / 2 = 460. Both share this left edge, so the marker 20 pixels before them lines up for
    // either.
    const int32_t optionX = x + (width - (yesWidth > noWidth ? yesWidth : noWidth)) / 2;
    gDrawWindowFrame(x, 176, 17, width, 96, 7);
    gDrawText(x + 10, 182, 15, g_UiColorBase, message, 7, 0);
    gDrawText(optionX, kOptionY[0], 15, g_UiColorBase, yes, 7, 0);
    gDrawText(optionX, kOptionY[1], 15, g_UiColorBase, no, 7, 0);
    gDrawText(optionX - 20, kOptionY[g_GiveUpChoice == 0 ? 0 : 1], 15, g_UiColorBase, ">", 7, 0);
    if (gBattleTaskHooks().mEffectPopupCount() != 0) return;
    // With two options up and down do the same thing, and each press swaps the choice.
    if (gIsButtonTriggered(kMenuUp, 0) || gIsButtonTriggered(kMenuDown, 0)) {
        g_GiveUpChoice = static_cast<uint8_t>(g_GiveUpChoice == 0 ? 1 : 0);
        gPlaySe(kSeCursor);
    }
    const stcCursorServices& mouse = gCursorServices();
    bool decide = gIsButtonTriggered(kMenuDecide, 0);
    const bool leftPress = mouse.mMouseButtons(kMenuMouseLeft);
    if (mouse.mMouseMoved() || leftPress) {
        int32_t mx = 0, my = 0;
        mouse.mMousePosition(&mx, &my);
        for (int32_t k = 0; k < 2; ++k) {
            // The options' bands span the whole window and meet without overlapping, as 210 + 28 =
            // 238, so the pointer can match one of them at most. A press elsewhere does not
            // decide.
            if (mx < x || mx >= x + width || my < kOptionY[k] || my >= kOptionY[k] + kMenuRowHeight) continue;
            if (g_GiveUpChoice != k) gPlaySe(kSeCursor);
            g_GiveUpChoice = static_cast<uint8_t>(k);
            decide = decide || leftPress;
        }
    }
    // Cancel is tested before `decide` is used, so a right press wins over a confirmation made in
    // the same frame.
    if (gIsButtonTriggered(kMenuCancel, 0) || mouse.mMouseButtons(kMenuMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        return;
    }
    if (!decide) return;
    gDisableInputThisFrame();
    gPlaySe(kSeDecide);
    // No has the same effect as cancel: the confirmation is popped and the phase below it goes on.
    if (g_GiveUpChoice == 1) {
        gPopBattlePhase();
        return;
    }
    GiveUp();
}

// ---------------------------------------------------------------- special unit commands

namespace {

constexpr int32_t kCommandRange = 3;
constexpr int32_t kReturnEffect = 186;
constexpr int32_t kSwapClass = 450;
// An actor of class 440 answers with a message voice of its own.
constexpr int32_t kSwapVoiceClass = 440;
constexpr int32_t kSwapMessageVoice = 245;
constexpr int32_t kSwapVoiceVolume = 128;
constexpr uint32_t kCommandScript = 3600060;
constexpr int32_t kActedState = 2;

// Kept at file scope because the script outlives the frame that starts it: gScriptCommandDonePhase
// reads the done mark from this same object on later frames.
stcBattleAction g_CommandScriptAction;

clsCharacter* Actor() { return gGetBattleUnit(g_BattleWork.activeUnit); }
int32_t CursorCellX() { return gFieldCellOf(g_Cursor.mPos[0]); }
int32_t CursorCellZ() { return gFieldCellOf(g_Cursor.mPos[2]); }

bool OutOfRange(const clsCharacter& actor, int32_t cx, int32_t cz) {
    // The limit itself is still in reach: distance 3 is accepted and 4 is refused.
    return actor.mDistanceToCell(cx, cz) > kCommandRange;
}

void QuadAt(const clsCharacter& u) {
    static const int32_t kRotation[3] = {0, 0, 0};
    static const int32_t kColour[4] = {128, 128, 128, 128};
    static const int32_t kScale[3] = {100, 100, 100};
    gEffectQuad(kReturnEffect, u.mPos, kRotation, kColour, 0, kScale, 100, 0, 0, 60, 1);
}

// The acting unit has acted.
void ActorActed(clsCharacter& actor) {
    gClearTargetMarks();
    actor.mActionState = kActedState;
    actor.mAddActionCount(1);
}

// The unit leaves the map for the base: its saved states kept, released,
// one more member may be deployed.
// A unit it carried keeps a used turn only: its saved states become 2 where
// its own are 2 and stay as they were otherwise.
void SendToBase(clsCharacter& u, bool carried) {
    if (stcCharaRecord* r = u.mRecord) {
        // Written before the release, while the unit's states can still be read. The object swap
        // reads these bytes back, so a member who has acted does not get a new action by leaving
        // the map and returning.
        if (!carried || u.mActionState == kActedState) r->battleBytes[kEntryStateByteA] = u.mActionState;
        if (!carried || u.mMoveState == kActedState) r->battleBytes[kEntryStateByteB] = u.mMoveState;
        u.mBonusLevel = 0;
        gRecalcCharacter(r, 0, 1);
    }
    u.mBonusLevel = 0;
    u.mRelease();
    // Every unit sent back adds one, so returning a unit that carries two others raises the count
    // by 3.
    gSetDeployableCount(gGetDeployableCount() + 1);
}

// Each frame of the return and swap commands, and on their cancel: the
// units marked by a target choice take their own colours again and the 16
// marker objects are hidden.
void ClearCommandMarks() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mMarkWord != 0) unit.mSetColour(128, 128, 128, 128, 0);
    }
    gHideTargetMarkers(kSubCursorCount);
}

// The commands' cancel: a new press of cancel or the right button going
// down.
bool CommandCancelAsked() {
    return gIsButtonTriggered(kMenuCancel, 0) || gCursorServices().mMouseButtons(kMenuMouseRight);
}

void CommandCancel() {
    gDisableInputThisFrame();
    // The cursor may stand between two cells after free movement; it is set on a cell's centre
    // before control goes back to the phase below.
    gSnapToCellCentre(&g_Cursor);
    gPlaySe(kSeCancel);
    ClearCommandMarks();
    gClearTargetMarks();
    gSetDirectionInputMode(2);
    gPopBattlePhase();
}

void RefreshAfterCommand() {
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
}

// The opening the return-ally and object-swap commands share: without an
// acting unit the phase is popped (null); else the marks are cleared, the
// camera and the cursor follow the input, and the command's reach around the
// acting unit and the cell it would take are marked at the cursor's cell.
clsCharacter* OpenCellCommand(int32_t* cx, int32_t* cz) {
    clsCharacter* actor = Actor();
    if (actor == nullptr) {
        gPopBattlePhase();
        return nullptr;
    }
    // The marks are rebuilt each frame, so last frame's go first; otherwise they would stay behind
    // as the cursor moves on.
    ClearCommandMarks();
    gReadCameraRotateInput();
    // The cursor moves before its cell is read, so the marks, the help text and the decision in
    // this frame all refer to the same cell.
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    *cx = CursorCellX();
    *cz = CursorCellZ();
    gMarkRangeCells(*actor, kCommandRange, 0);
    gMarkTargetArea(1, 0, *cx, *cz);
    return actor;
}

}  // namespace

// Returns the first unit in index order that covers the cell and can be sent back: on the actor's
// side, not the actor, not an object, not of the excluded classes and not itself carried. Distance
// is left out on purpose of the result, so the callers must test the range themselves.
int32_t gReturnAllyCandidate(int32_t actorIndex, int32_t cx, int32_t cz) {
    const clsCharacter* actor = gGetBattleUnit(actorIndex);
    if (actor == nullptr) return -1;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (i == actorIndex || !u.mIsActive() || u.mRecord == nullptr || gIsObjectUnit(u.mRecord)) continue;
        if (u.mRecord->mIsClassFamily370or523() || u.mCarriedBy >= 0 || u.mSide != actor->mSide) continue;
        bool foreign = false;
        // Follows the carried units upward, because the whole stack leaves together and one unit
        // of another side in it rules the candidate out. The counter `n` ends the walk even if the
        // links were to form a ring.
        for (int32_t k = u.mCarrying, n = 0; k >= 0 && n < kBattleUnitCount; ++n) {
            const clsCharacter* c = gGetBattleUnit(k);
            if (c == nullptr) break;
            foreign = foreign || c->mSide != actor->mSide;
            k = c->mCarrying;
        }
        if (foreign || !u.mOccupiesCell(cx, cz)) continue;
        return i;
    }
    return -1;
}

// A missing candidate is reported before the distance, so the out-of-range text appears only over
// a unit that could otherwise be returned.
int32_t gReturnAllyHelp(int32_t actorIndex, int32_t cx, int32_t cz) {
    const clsCharacter* actor = gGetBattleUnit(actorIndex);
    if (actor == nullptr || gReturnAllyCandidate(actorIndex, cx, cz) < 0) return 30056;
    return OutOfRange(*actor, cx, cz) ? 30058 : 30055;
}

void gReturnAllyPhase() {
    int32_t cx = 0, cz = 0;
    clsCharacter* actor = OpenCellCommand(&cx, &cz);
    if (actor == nullptr) return;
    gDrawHelpBar(gGetText(static_cast<uint32_t>(gReturnAllyHelp(actor->mUnitIndex, cx, cz))), g_UiColorBase, 40, 40, 480);
    if (CommandCancelAsked()) {
        CommandCancel();
        return;
    }
    // Decide is ignored while the cursor is being dragged, so the command is not confirmed in the
    // middle of a move.
    if (!gIsButtonTriggered(kMenuDecide, 0) || g_Cursor.mDragging != 0) return;
    gDisableInputThisFrame();
    gSnapToCellCentre(&g_Cursor);
    const int32_t candidate = gReturnAllyCandidate(actor->mUnitIndex, cx, cz);
    // Both tests are repeated here since the help text only informs. Nothing has been changed up
    // to this point, so a refusal leaves the command open and the actor free to act.
    if (candidate < 0 || OutOfRange(*actor, cx, cz)) {
        gPlaySe(kSeRefuse);
        return;
    }
    clsCharacter& u = g_BattleUnits[candidate];
    ActorActed(*actor);
    // Needs the unit's position, so the effect is started before the unit is released.
    QuadAt(u);
    gPlaySe(kSeDecide);
    // The carried units, bottom to top, then the unit itself.
    int32_t carried[kBattleUnitCount];
    int32_t count = 0;
    // The whole chain is collected before a unit is released, so the walk does not rely on the
    // links of units that have already left. The count keeps it inside the array.
    for (int32_t k = u.mCarrying; k >= 0 && count < kBattleUnitCount;) {
        clsCharacter* c = gGetBattleUnit(k);
        if (c == nullptr) break;
        carried[count++] = k;
        k = c->mCarrying;
    }
    for (int32_t n = 0; n < count; ++n) SendToBase(g_BattleUnits[carried[n]], true);
    // The cell is copied because the unit's own fields are overwritten with -50 further down,
    // while both area calls still need the old place.
    const int32_t ux = u.mCellX, uz = u.mCellZ;
    // The magic the others borrowed from it within its passive-194 reach is
    // learned again without it.
    const int32_t reach = u.mRecord != nullptr ? u.mRecord->mGetPassiveSkillValue(194, u.mGetMaxHp()) + 1 : 1;
    // The reach above is worked out first because it reads the unit's record and maximum HP. A
    // skill value of 2 gives a reach of 3, and a unit without a record gets 1.
    SendToBase(u, false);
    u.mCellX = u.mCellZ = -50;
    gRefreshUnitsInArea(ux, uz);
    gRelearnMagicOutsideArea(ux, uz, reach);
    RefreshAfterCommand();
    gSetBattlePhaseClear(BATTLE_PHASE_MENU_1601);
}

// The field is set first and the wait pushed on top of it, so the field is what remains once the
// wait is popped.
void gReturnAllyDonePhase() {
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
}

// Replaces the object under the cursor with the roster's character of class 450, at the same place
// and facing. The opening, the cancel and the decide rules are those of the return command; only
// the kind of target differs, and its side is not tested.
void gObjectSwapPhase() {
    int32_t cx = 0, cz = 0;
    clsCharacter* actor = OpenCellCommand(&cx, &cz);
    if (actor == nullptr) return;
    int32_t candidate = -1;
    for (int32_t i = 0; i < kBattleUnitCount && candidate < 0; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mIsActive() && u.mRecord != nullptr && gIsObjectChara(u.mRecord) && u.mOccupiesCell(cx, cz)) candidate = i;
    }
    const uint32_t help = candidate < 0 ? 30056u : (OutOfRange(*actor, cx, cz) ? 30058u : 30054u);
    gDrawHelpBar(gGetText(help), g_UiColorBase, 40, 40, 480);
    if (CommandCancelAsked()) {
        CommandCancel();
        return;
    }
    if (!gIsButtonTriggered(kMenuDecide, 0) || g_Cursor.mDragging != 0) return;
    gDisableInputThisFrame();
    gSnapToCellCentre(&g_Cursor);
    if (candidate < 0 || OutOfRange(*actor, cx, cz)) {
        gPlaySe(kSeRefuse);
        return;
    }
    clsCharacter& object = g_BattleUnits[candidate];
    ActorActed(*actor);
    QuadAt(object);
    gPlaySe(kSeDecide);
    // Position and facing are copied before the release, as the new unit is placed from them
    // afterwards.
    const float at[3] = {object.mPos[0], object.mPos[1], object.mPos[2]};
    const int32_t facing = object.mFacing;
    object.mRelease();
    int32_t roster = -1;
    const stcCharaRecord* wanted = gFindRosterCharacterByClass(kSwapClass);
    // The lookup gives a pointer but the spawn needs a roster index, so the entry is found by
    // comparing addresses. When no such character exists the index stays -1 and the spawn is
    // skipped.
    for (int32_t k = 0; k < g_GameWork.rosterCount && k < 64 && wanted != nullptr; ++k) {
        if (&g_GameWork.roster[k] == wanted) roster = k;
    }
    const int32_t index = roster >= 0 ? gSpawnUnitFromRoster(roster, at[0], at[1], at[2], facing) : -1;
    clsCharacter* swapped = gGetBattleUnit(index);
    if (swapped != nullptr && swapped->mRecord != nullptr) {
        gRecountAnimeRefsMap();
        gLoadAnimeTable_ReleaseByNotReferred();
        // The unit takes over the states saved in its record, so one that had already acted this
        // turn comes in as having acted.
        swapped->mActionState = swapped->mRecord->battleBytes[kEntryStateByteA];
        swapped->mMoveState = swapped->mRecord->battleBytes[kEntryStateByteB];
        swapped->mSetIdleMotion();
        // It starts its turn where it stands: home and landing height.
        swapped->mSetOriginHere();
        // The counterpart of the increase in SendToBase: the placed member uses up one deployment.
        gSetDeployableCount(gGetDeployableCount() - 1);
        gUpdateUnitOwnerRecord(swapped, 0, &g_HexMap);
        RefreshAfterCommand();
        gBuildUnitMoveRange(&g_HexMap, *swapped, 0);
        if (actor->mRecord != nullptr && actor->mRecord->classId == kSwapVoiceClass) {
            gPlayMsgVoice(0, kSwapMessageVoice, kSwapVoiceVolume);
        } else {
            gPlayVoiceKind0(swapped->mGetModelNumber(), swapped->mRecord->variant, kSwapVoiceVolume, -1);
        }
    }
    // The object's cell now holds another unit.
    gBuildReachCountGrids();
    // Done outside the block above, because the object has left the cell whether or not a unit
    // took its place.
    gUpdateCellStandHeight(cx, cz);
    gSetBattlePhaseClear(BATTLE_PHASE_MENU_1611);
}

// The swap's message voice plays on channel 0; the character voices have no
// playing state to wait on.
void gObjectSwapDonePhase() {
    // When the swap played the other kind of voice, or none, it started nothing on channel 0
    // itself, so this wait does not cover that voice.
    if (gIsMsgVoicePlaying(0) != 0) return;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// Runs the command's script with the acting unit as its actor. Without an acting unit it goes back
// to the field and starts nothing.
void gScriptCommandPhase() {
    clsCharacter* actor = Actor();
    if (actor == nullptr) {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    gRefreshUnitAndNeighbours(actor, 1);
    g_CommandScriptAction.mClear();
    g_CommandScriptAction.mAddActor(actor->mUnitIndex);
    g_CommandScriptAction.mFacing = actor->mFacing;
    // Cleared before the script starts. A mark left at 1 would let the done phase finish at once.
    g_CommandScriptAction.mScriptDone = 0;
    const bool started = gStartScript(kCommandScript, &g_CommandScriptAction) >= 0;
    // A negative result means the script did not start. The done phase would then wait for a mark
    // that nobody sets, so the field is entered directly.
    gSetBattlePhaseClear(started ? BATTLE_PHASE_EVENT_1621 : BATTLE_PHASE_FIELD);
}

stcBattleAction& gScriptCommandAction() { return g_CommandScriptAction; }

// The done mark alone is not enough: units may still be moving or falling and a popup may be open
// when the script ends. The field returns in the first frame in which all of that is over.
void gScriptCommandDonePhase() {
    // A unit still falling has a positive vertical speed (gIsAnyUnitRising).
    if (g_CommandScriptAction.mScriptDone != 1 || gIsAnyUnitMoving() || gIsAnyUnitRising() ||
        gBattleTaskHooks().mEffectPopupCount() != 0) {
        return;
    }
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}
