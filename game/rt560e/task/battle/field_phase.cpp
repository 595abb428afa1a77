/*
 * Runs one frame of the phase in which the player moves the cursor over the map and picks a unit,
 * a base cell or the menu. gBattleField first deals with automatic turn ends and the latch of
 * button 14, then runs either a short busy frame or the full input chain, and draws the HUD in
 * both cases. Along the chain a "handled" flag is passed on, and the cursor moves only while it is
 * false. A choice leaves the phase by pushing another one and filling in g_BattleWork.
 */
#include "game/rt560e/task/battle/field_phase.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/base_list.h"
#include "game/rt560e/game/battle/field/unit_turn_marks.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/battle_menu.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/weapon_kind_menus.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/move_orders.h"
#include "game/rt560e/task/battle/unit_jump.h"

// The unit grabbed with the left mouse button, -1 for none. gBattleField clears it on every frame
// the button is not held.
int32_t g_FieldPickedUnit = -1;
// Set once the mouse has moved since the pick. Only then does a release drop the unit, so a plain
// click gives no move order.
uint8_t g_FieldPickMoved = 0;
// While this is 1, button 14 does not jump to an enemy; it falls back to 0 when the button is let
// go.
int32_t g_FieldHoldLatch = 0;
int32_t g_BattleMenuValues[4] = {};

namespace {

constexpr int32_t kSoundAccept = 1;
constexpr int32_t kSoundCancel = 3;
constexpr int32_t kSoundRefuse = 4;
constexpr int32_t kSoundMenu = 7;
constexpr int32_t kTurnButton = 6;
constexpr int32_t kMenuButton = 9;
constexpr int32_t kJumpButton = 11;
constexpr int32_t kEnemyJumpButton = 14;
constexpr int32_t kJumpButtonAlt = 27;
constexpr int32_t kEnemyJumpButtonAlt = 28;
constexpr int32_t kAutoSwitchButton = 9;

bool FieldFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
int32_t Pressed(int32_t button) { return gIsButtonPressed(button, 0); }
// The value 2 stands for a fresh press. The unit jumps accept any value above 0 instead.
bool NewlyPressed(int32_t button) { return Pressed(button) == 2; }
bool HeldRaw(int32_t button) { return gIsButtonHeldRaw(button, 0); }

bool PopupShown() { return gBattleTaskHooks().mEffectPopupCount() != 0; }

int32_t LivingFighters(int32_t team) {
    const stcBattleTeam* record = gGetTeamRecord(g_BattleTeams, team);
    // A missing team record counts as a team without fighters, so callers refuse or skip instead
    // of jumping.
    return record != nullptr ? record->mFighterCount : 0;
}

void Consume() {
    gDisableInputThisFrame();
    g_Cursor.mDragging = 0;
}

// The player's turn ends by itself in a raid with the automatic switch on,
// and in the first turn of a pirate battle.
void AutomaticTurnEnd() {
    if (gIsRaidBothFlags() && gGetAutoEndTurn() != 0 && !PopupShown()) {
        gDisableInputThisFrame();
        gEndPlayerTurn();
    }
    if (gIsPirateBattle() && g_GameWork.battleTurn == 1) {
        gDisableInputThisFrame();
        gEndPlayerTurn();
    }
}

void LatchButton14() {
    stcBattleWork& w = g_BattleWork;
    if (w.holdLatchRequest != 0) {
        // The request is used up whether or not the button is held. If it is, the latch keeps a
        // press already under way from being read as an enemy jump.
        w.holdLatchRequest = 0;
        if (gIsKeyHeld(kEnemyJumpButton, 0)) g_FieldHoldLatch = 1;
    } else if (g_FieldHoldLatch != 0 && !HeldRaw(kEnemyJumpButton)) {
        g_FieldHoldLatch = 0;
    }
}

bool IsBusy() {
    const stcBattleWork& w = g_BattleWork;
    return PopupShown() || g_Cursor.mMoveFramesLeft != 0 || w.effectBusy != 0 || w.busyCountdown > 0;
}

void BusyFrame() {
    // While the cursor is jumping, no unit counts as being under it.
    if (g_Cursor.mJumpFlag == 1) g_BattleWork.cursorUnit = -1;
    // A busy frame skips the normal input chain, so the automatic turn end has to be switched off
    // here. The same button 9 opens the battle menu in an ordinary frame.
    if (gIsRaidBothFlags() && gIsKeyTriggered(kAutoSwitchButton, 0, true) && gGetAutoEndTurn() != 0) {
        gPlaySe(kSoundAccept);
        gSetAutoEndTurn(0);
        gSetAutoEndTurn2(1);
    }
}

void UnitJumps() {
    // With a unit under the cursor, button 6 or a mouse pick means turning mode, where buttons 11
    // and 14 open submenus. The jumps must then leave those buttons alone.
    const bool free = g_BattleWork.cursorUnit == -1 || (!HeldRaw(kTurnButton) && g_FieldPickedUnit < 0);
    if ((Pressed(kJumpButton) > 0 || Pressed(kJumpButtonAlt) > 0) && free) {
        // The press is used up before the fighter count is tested, so it does nothing further even
        // when the team has nobody to jump to.
        Consume();
        if (FieldFlag(3437)) {
            if (LivingFighters(2) > 0) gJumpToNextUnit(g_BattleWork.cursorUnit, 0, 2);
        } else if (gIsSquadModeOn() != 0) {
            if (LivingFighters(3) > 0) gJumpToNextUnit(g_BattleWork.cursorUnit, 0, 3);
        } else {
            gJumpToNextUnit(g_BattleWork.cursorUnit, 0, -1);
        }
    }
    if ((Pressed(kEnemyJumpButton) > 0 || Pressed(kEnemyJumpButtonAlt) > 0) && g_FieldHoldLatch == 0 && free) {
        Consume();
        if (!FieldFlag(3437) || LivingFighters(1) > 0) gJumpToNextUnit(g_BattleWork.cursorUnit, 0, 1);
    }
}

// The direction of the turning mode: the direction buttons, else a held
// diagonal of buttons 19-22 against the camera's yaw.
int32_t TurnDirection() {
    const int32_t d = gCameraReadDirection(false);
    if (d != -1) return d;
    // The pairs in the order tested, with the offset each gives; option 11
    // swaps the stick's diagonals.
    static const int32_t kPairs[4][3] = {{22, 20, 0}, {19, 22, 1}, {21, 19, 2}, {20, 21, 3}};
    static const int32_t kSwapped[4][3] = {{22, 19, 1}, {19, 21, 2}, {21, 20, 3}, {20, 22, 0}};
    const int32_t(*pairs)[3] = gGetOption(11) == 0 ? kPairs : kSwapped;
    // Both buttons of a pair must be held, and the first pair that matches decides when more than
    // two are down.
    for (int32_t k = 0; k < 4; ++k) {
        if (!HeldRaw(pairs[k][0]) || !HeldRaw(pairs[k][1])) continue;
        int32_t yaw = gCameraYawDegrees(&g_GameCamera);
        if (yaw < 0) yaw += 360;
        // Rounds the yaw to a quarter turn and adds the pair's offset; the modulo wraps the result
        // into 0 to 3. With yaw 350 and offset 2 this is 380 / 90 = 4, plus 2 is 6, which wraps to
        // 2.
        return ((yaw + 30) / 90 + pairs[k][2]) % 4;
    }
    return -1;
}

// Opens the shortcut phase for the unit under the cursor, with mode and state as its entry point:
// TurningMode passes 0 and 15 for button 14, and 1 and 0 for button 11.
void OpenSubmenu(clsCharacter& u, uint8_t mode, uint8_t state) {
    stcBattleWork& w = g_BattleWork;
    Consume();
    w.activeUnit = w.cursorUnit;
    w.panelUnit = static_cast<int16_t>(w.cursorUnit);
    gPushBattlePhase(BATTLE_PHASE_COMMAND_SHORTCUT);
    w.menuMode = mode;
    w.menuState = state;
    w.menuCursor = 0;
    u.mSetIdleMotion();
    u.mMotionTimer = 0;
    u.mSetVisible(1);
    gSetDirectionInputMode(2);
}

bool TurningMode(clsCharacter& u) {
    if (!(HeldRaw(kTurnButton) || g_FieldPickedUnit >= 0) || !gIsCommandableUnit(&u)) return false;
    gStopFieldCursor();
    g_Cursor.mDragging = 0;
    const int32_t direction = TurnDirection();
    if (direction != -1) gSetUnitFacing(&u, direction);
    if (NewlyPressed(kEnemyJumpButton)) {
        OpenSubmenu(u, 0, 15);
    } else if (NewlyPressed(kJumpButton)) {
        if (!u.mIsSide3SpecialClass()) {
            OpenSubmenu(u, 1, 0);
        } else {
            gPlaySe(kSoundRefuse);
        }
    } else if ((g_LoadQueueMgr == nullptr || !g_LoadQueueMgr->mIsAnyQueued()) && gFieldMouse(kMouseLeftRelease) &&
               !gFieldMouse(kMouseLeftClick) && g_FieldPickMoved != 0 && g_FieldPickedUnit >= 0) {
        gMouseDropUnit(g_FieldPickedUnit);
    }
    // Returning true even when no button was pressed keeps MenuOrCursor from moving the cursor, so
    // the direction buttons turn the unit and do not scroll the map.
    return true;
}

bool Decide(clsCharacter& u) {
    stcBattleWork& w = g_BattleWork;
    if (!(NewlyPressed(g_DecideButton) || (gFieldMouse(kMouseLeftClick) && g_FieldPickedUnit >= 0))) return false;
    Consume();
    g_Cursor.mGroundY = gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    gStopFieldCursor();
    g_FieldPickedUnit = -1;
    g_FieldPickMoved = 0;
    const stcCharaRecord* r = u.mRecord;
    // Units that are carried, in life state 2, of the class 5000 group or mere objects are
    // refused. The result is still true, since the press has been answered.
    const bool refused = u.mCarriedBy >= 0 || (r != nullptr && gGetCharacterLifeState(r) == 2) ||
                         (r != nullptr && r->mIsClass5000Group()) || (r != nullptr && gIsObjectUnit(r));
    if (refused) {
        gPlaySe(kSoundRefuse);
        return true;
    }
    // Flag 3438 also opens the command menu for side 2. Any other unit gets the information phase,
    // with its ranges built first.
    const bool ok = gIsCommandableUnit(&u) || (FieldFlag(3438) && u.mSide == 2);
    gPlaySe(kSoundAccept);
    w.activeUnit = w.cursorUnit;
    if (ok) {
        gResetCommandMenu();
        gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
        w.menuMode = 255;
        w.menuCursor = 0;
        w.menuState = 0;
        u.mSetIdleMotion();
        u.mMotionTimer = 0;
    } else {
        gBuildUnitClimbRange(&g_HexMap, u, 0);
        gBuildUnitMoveRange(&g_HexMap, u, 0);
        gPushBattlePhase(BATTLE_PHASE_UNIT_INFO);
    }
    gSetDirectionInputMode(2);
    return true;
}

bool Undo(clsCharacter& u) {
    stcBattleWork& w = g_BattleWork;
    if (!(NewlyPressed(g_CancelButton) || gFieldMouse(kMouseRightPress))) return false;
    Consume();
    gStopFieldCursor();
    // Read before the undo, because the test depends on where the unit stands now.
    const bool onBase = !u.mIsMerged() && g_MapGimmicks.mIsStartMarkerAtPos(u.mPos[0], u.mPos[2]);
    if (onBase) gUnitTurnMarks(w.cursorUnit).mReturnedToBase = 1;
    const int32_t undone = gUndoUnitAction(w.cursorUnit, onBase);
    gRefreshAllUnits(0, false);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
    gSetDirectionInputMode(1);
    // The cancel sound plays when something was undone or when the work area demands it; otherwise
    // the player hears the refusal.
    gPlaySe(undone != 0 || w.undoForceCancelSound != 0 ? kSoundCancel : kSoundRefuse);
    return true;
}

bool UnitCommands() {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* u = gGetBattleUnit(w.cursorUnit);
    if (u == nullptr) return false;
    bool handled = false;
    // A left press on the cursor's cell picks the unit before the three handlers run, so turning
    // mode already sees the pick in this frame.
    if (g_FieldPickedUnit < 0 && gFieldMouseOverCursorCell()) {
        g_Cursor.mMouseX = g_Cursor.mPos[0];
        g_Cursor.mMouseZ = g_Cursor.mPos[2];
        g_FieldPickedUnit = w.cursorUnit;
        g_FieldPickMoved = 0;
        g_Cursor.mDragging = 1;
    }
    // The operator does not short-circuit, so all three handlers are called even after one has
    // returned true.
    handled |= TurningMode(*u);
    handled |= Decide(*u);
    handled |= Undo(*u);
    return handled;
}

bool BasePanel(bool handled) {
    stcBattleWork& w = g_BattleWork;
    const int32_t cx = gFieldCellOf(g_Cursor.mPos[0]);
    const int32_t cz = gFieldCellOf(g_Cursor.mPos[2]);
    const bool asked = NewlyPressed(g_DecideButton) || gFieldMouseOverCursorCell();
    if (g_MapGimmicks.mIsStartMarkerOnCell(cx, cz)) {
        if (handled || !asked) return handled;
        Consume();
        gStopFieldCursor();
        set_base_chrs();
        // If the squad filter leaves the base list empty, it is widened to everyone and the list
        // is filled again; only a list that is still empty is refused. The wider filter stays set
        // afterwards.
        if (w.baseListCount < 1 && g_BaseListSquadFilter != kBaseFilterEveryone) {
            g_BaseListSquadFilter = kBaseFilterEveryone;
            set_base_chrs();
        }
        if (w.baseListCount < 1) {
            gPlaySe(kSoundRefuse);
        } else {
            gPlaySe(kSoundAccept);
            gPushBattlePhase(BATTLE_PHASE_ROSTER_LIST);
            w.baseListState = 0;
            gSetDirectionInputMode(2);
            gOnlineNop(0);
        }
        return true;
    }
    if (FieldFlag(3438) && !gIsPirateBattle() && asked) {
        Consume();
        if (LivingFighters(2) <= 0) {
            gPlaySe(kSoundRefuse);
        } else {
            gPlaySe(kSoundAccept);
            gOpenWeaponKindList();
            gPushBattlePhase(BATTLE_PHASE_MENU_700);
            gSetDirectionInputMode(2);
        }
        return true;
    }
    return handled;
}

void MenuOrCursor(bool handled) {
    stcBattleWork& w = g_BattleWork;
    // Tested before "handled", so the menu can open even while a unit is being turned.
    if (NewlyPressed(kMenuButton) || gFieldMouse(kMouseMiddlePress)) {
        Consume();
        gStopFieldCursor();
        gPlaySe(kSoundMenu);
        gSetDirectionInputMode(2);
        for (int32_t& v : g_BattleMenuValues) v = 0;
        w.unitListCursor = 0;
        w.unitListTop = 0;
        gPushBattlePhase(BATTLE_PHASE_BATTLE_MENU);
        if (g_RandomFloorInfo.mMapWindow.mIsZoomed() != 0) g_RandomFloorInfo.mMapWindow.mToggleZoom();
        gOnlineNop(0);
        return;
    }
    if (handled) return;
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    // Any movement by the player ends the cursor's jump state, which BusyFrame would otherwise
    // take as a reason to clear the cursor's unit.
    if (g_Cursor.mVel[0] != 0.0f || g_Cursor.mVel[2] != 0.0f || HeldRaw(0) || HeldRaw(1) || HeldRaw(2) || HeldRaw(3)) {
        g_Cursor.mJumpFlag = 0;
    }
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    g_Cursor.mMouseDrag(&g_GameCamera);
}

void FieldHud() {
    stcBattleWork& w = g_BattleWork;
    if (w.busyCountdown >= 1) {
        // Mode 1 leaves out the summary, the stack chooser and the button guide while the
        // countdown runs.
        gDrawFieldHud(1);
    } else if (gIsRaidBothFlags() && gGetAutoEndTurn() != 0) {
        w.cursorUnit = -1;
        gDrawFieldHud(1);
    } else {
        gDrawFieldHud(0);
    }
}

}  // namespace

int32_t gFieldCellOf(float v) {
    // Cells are 12 units wide. The conversion cuts toward zero, so negative positions need one
    // less: 25 gives cell 2, while -5 gives 0 and then -1.
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

void gStopFieldCursor() {
    g_Cursor.mVel[0] = g_Cursor.mVel[2] = 0.0f;
    // IsBusy also tests this count, so leaving it set would make the next frame a busy one.
    g_Cursor.mMoveFramesLeft = 0;
}

bool gFieldMouse(uint32_t bits) { return gCursorServices().mMouseButtons(bits); }

bool gFieldMouseOverCursorCell() {
    return gFieldMouse(kMouseLeftPress) &&
           gCursorServices().mMouseOverCell(gFieldCellOf(g_Cursor.mPos[0]), gFieldCellOf(g_Cursor.mPos[2]));
}

bool gIsCommandableUnit(const clsCharacter* unit) {
    if (unit == nullptr) return false;
    return unit->mSide == gGetBattleKindCode() || unit->mIsSide3SpecialClass();
}

void gBattleField() {
    AutomaticTurnEnd();
    LatchButton14();
    if (IsBusy()) {
        BusyFrame();
    } else {
        gReadCameraRotateInput();
        if (g_FieldPickedUnit < 0) {
            g_FieldPickMoved = 0;
        } else if (g_FieldPickMoved == 0 && gCursorServices().mMouseMoved()) {
            g_FieldPickMoved = 1;
        }
        // Runs before the unit commands, so a jump uses up its press before they look at the
        // buttons.
        UnitJumps();
        bool handled = false;
        if (g_BattleWork.cursorUnit != -1) handled = UnitCommands();
        handled = BasePanel(handled);
        MenuOrCursor(handled);
    }
    FieldHud();
    // The pick is cleared only after the chain has run, so that TurningMode still knows the unit
    // on the frame the button is released and can drop it.
    if (!gFieldMouse(kMouseLeftHeld)) {
        g_FieldPickedUnit = -1;
        g_FieldPickMoved = 0;
    }
}
