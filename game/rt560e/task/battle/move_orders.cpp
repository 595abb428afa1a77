/*
 * Takes a unit's move order, from the cursor in the destination phase or from a mouse drop, and
 * starts the move. Both ways in work out the budget, the tower flag and the start marker, then
 * hand the cell to gOrderUnitMove, which refuses it, places the unit at once or sets it walking
 * along a route. They share g_BattleWork: activeUnit and cursorUnit must be set, and the reach
 * grids must belong to the moving unit, before the order is checked, because the checks read them.
 */
#include "game/rt560e/task/battle/move_orders.h"

#include <cmath>
#include <cstdlib>

#include "anm/anm_play.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/battle_small_ops.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/unit_turn_marks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/path_move.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/reach_overlay.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/field_phase.h"

namespace {

constexpr int32_t kSoundAccept = 1;
constexpr int32_t kSoundCancel = 3;
constexpr int32_t kSoundRefuse = 4;
constexpr int32_t kUnitCode = 253;
// A budget of exactly 99 leaves the jump reach mask unbuilt in both callers.
constexpr int32_t kNoMoveLimit = 99;
constexpr int32_t kStraightLimit = 9999;
constexpr float kReturnFrames = 10.0f;
// Compared with a cell centre in world units: cell 79 gives 954 and is scanned, cell 80 gives 966
// and ends the loop.
constexpr int32_t kDropScanLimit = 966;

int32_t g_StraightMoves = 0;

void CursorMotion(int32_t motion) {
    if (g_Cursor.mAnim != nullptr) g_Cursor.mAnim->mChangeAnimation(motion, false, 0);
}

// Cells are 12 units wide, so cell 0 is centred on 6 and cell 3 on 42.
float CellCentre(int32_t c) { return static_cast<float>(12 * c + 6); }

// The tower preview: a unit of the player's side stands on the cell and its
// own tower may take the mover (cursor motion 3), else the tower is off.
bool TowerPreview(bool tower, int32_t steps, int32_t code, int32_t budget) {
    // Beyond the budget, or on a cell whose code is not 253, there is no tower to preview and the
    // flag goes back unchanged; gOrderUnitMove tests steps and code again.
    if (!tower || steps > budget || code != kUnitCode) return tower;
    const clsCharacter* v = gGetBattleUnit(g_BattleWork.cursorUnit);
    if (v == nullptr || v->mRecord == nullptr || v->mRecord->origin != gGetBattleKindCode()) return false;
    // When this test fails the flag stays on without the tower cursor; gOrderUnitMove makes its
    // own tower and queue checks before it accepts a lift.
    if (v->mListOwnTower(nullptr) != -1 && !gIsUnitKeyQueued(v->mUnitIndex)) {
        if (v->mGetAreaEffect(16) != 0) return false;
        CursorMotion(3);
    }
    return tower;
}

// The first step's direction code from the start cell to the first route
// cell.
void TurnTowardFirstStep(clsCharacter& u) {
    const float px = CellCentre(u.mRouteX[1]);
    const float pz = CellCentre(u.mRouteZ[1]);
    // The x and z distances are added; within 6 units, half a cell, of the first route cell's
    // centre the unit keeps its facing.
    if (std::fabs(px - u.mPos[0]) + std::fabs(pz - u.mPos[2]) > 6.0f) {
        // x goes in before z, so +z is 0 degrees and +x is 90; the cast then drops the fraction.
        const float degrees = std::atan2(px - u.mPos[0], pz - u.mPos[2]) * (180.0f / 3.14159265f);
        u.mTurnTo(static_cast<int32_t>(degrees));
    }
}

}  // namespace

int32_t gGetStraightMoveCount() { return g_StraightMoves; }

// Codes are 0 for +z, 1 for +x, 2 for -z and 3 for -x, and the longer axis decides. From (4,4) to
// (6,5) dx is 2 and dz 1, which gives 1; a tie such as (4,4) to (5,5) goes to z and gives 0. Equal
// cells give 2.
uint8_t gFirstStepDirection(int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ) {
    const int32_t dx = toX - fromX, dz = toZ - fromZ;
    if (std::abs(dx) > std::abs(dz)) return dx > 0 ? 1 : 3;
    return dz > 0 ? 0 : 2;
}

// A refusal returns false and leaves the unit as it was, but the field cursor has by then been
// stopped and liftOnArrival rewritten.
bool gOrderUnitMove(clsCharacter& u, int32_t x, int32_t z, int32_t budget, bool tower, bool onMarker) {
    stcBattleWork& w = g_BattleWork;
    // A unit that has already started moving is checked against twice the budget: 5 becomes 10.
    if (u.mMoveState > 0) budget *= 2;
    bool blocked = onMarker && u.mActionState != 0;
    gStopFieldCursor();
    CursorMotion(1);

    const float h = gGetStandHeight(CellCentre(x), CellCentre(z));
    // A stand height of 0 counts as no ground here, so it blocks the cell just as a set cell
    // attribute or an unset reach mask does.
    if (h == 0.0f || g_HexMap.mGetCellAttr(x, z) != 0 || gIsReachMaskSet(x, z) == 0) blocked = true;

    w.liftOnArrival = 0;
    const int32_t steps = gGetReachSteps(x, z);
    const int32_t code = gGetTacticsCellCode(x, z);
    const clsCharacter* v = gGetBattleUnit(w.cursorUnit);
    // An occupied cell carries code 253 rather than a distance, so its reach is judged by the step
    // count. If the unit there can take the mover, this verdict replaces the one above; without a
    // tower, fighters on the cell block it.
    if (tower && steps <= budget && code == kUnitCode && gIsReachMaskSet(x, z) != 0) {
        if (v == nullptr || v->mListOwnTower(nullptr) == -1 || gIsUnitQueued(v) ||
            (v->mRecord != nullptr && gIsKind1Chara(v->mRecord))) {
            blocked = true;
        } else {
            w.liftOnArrival = 1;
            blocked = false;
        }
    } else if (gCountFightersOnCell(u.mUnitIndex, x, z) != 0) {
        blocked = true;
    }

    // The code itself must fit the budget, except on a 253 cell, where the steps must. With budget
    // 5, code 6 is refused, while code 253 with 4 steps passes unless the cell was blocked above.
    if ((code > budget && (steps > budget || code != kUnitCode)) || u.mIsAtCell(x, z) || blocked) {
        gPlaySe(kSoundRefuse);
        return false;
    }

    gPlaySe(kSoundAccept);
    g_Cursor.mPos[0] = CellCentre(x);
    g_Cursor.mPos[2] = CellCentre(z);
    // Counts orders along one row or column, up to 9999: from (4,4), a move to (4,9) counts and
    // one to (5,9) does not. It must run before the cell is changed below.
    if ((u.mCellX == x || u.mCellZ == z) && g_StraightMoves < kStraightLimit) ++g_StraightMoves;
    // Saved on the first leg only, so a second move keeps the position and facing from before the
    // first.
    if (u.mMoveState == 0) u.mSetSavedPosition(u.mPos[0], u.mPos[1], u.mPos[2], u.mTurnTarget);
    u.mRouteLength = static_cast<int16_t>(code);
    stcUnitTurnMarks& marks = gUnitTurnMarks(u.mUnitIndex);

    if (code == 0) {
        // Entries 0 and 2 are copied before all three are cleared; the other order would store
        // zeros. Entry 1 has no copy here.
        marks.mCombatStateUndo[0] = marks.mCombatState[0];
        marks.mCombatStateUndo[1] = marks.mCombatState[2];
        marks.mCombatState[0] = marks.mCombatState[1] = marks.mCombatState[2] = 0;
        u.mMovedCells = 0;
        u.mPos[0] = CellCentre(x);
        u.mPos[2] = CellCentre(z);
        u.mPos[1] = gGetStandHeight(u.mPos[0], u.mPos[2]);
        gPushBattlePhase(BATTLE_PHASE_EVENT_21);
        // The move count drops once per unit move, on the leg that leaves state 0; later legs skip
        // it.
        if (u.mMoveState == 0) {
            u.mMoveState = 1;
            u.mAddMoveCount(-1);
        }
        if (w.liftOnArrival != 0) {
            marks.mLiftOnArrival = 1;
            marks.mLiftOnto = static_cast<int16_t>(v != nullptr ? v->mUnitIndex : -1);
            u.mStoreHomePosition();
        }
    } else {
        // A lift walks to the carrier's own cell, which can differ from the chosen one if that
        // unit covers several cells.
        const int32_t tx = w.liftOnArrival != 0 && v != nullptr ? v->mCellX : x;
        const int32_t tz = w.liftOnArrival != 0 && v != nullptr ? v->mCellZ : z;
        if (gFindUnitRoute(u, tx, tz) >= 0 && u.mRouteLength > 0) {
            // The focus value is the unit index plus one, so unit 0 gives 1.
            g_CameraFocus = w.activeUnit + 1;
            gPushBattlePhase(BATTLE_PHASE_EVENT_21);
            marks.mWalkStarted = 0;
            // Walking begins at route entry 1, the same entry the turn and the direction code
            // below use as the first cell to enter.
            u.mRouteStep = 1;
            if (u.mMoveState == 0) {
                u.mMoveState = 1;
                u.mAddMoveCount(-1);
            }
            if (w.liftOnArrival != 0) {
                marks.mLiftOnArrival = 1;
                marks.mLiftOnto = static_cast<int16_t>(v != nullptr ? v->mUnitIndex : -1);
            }
            TurnTowardFirstStep(u);
            if (marks.mFirstStepSwitch == 1) marks.mFirstStepDirection = gFirstStepDirection(u.mCellX, u.mCellZ, u.mRouteX[1], u.mRouteZ[1]);
            // The unit is put off the board while it and its neighbours are refreshed, so no cell
            // comparison finds it at its start. The cell is then worked out again from the saved
            // position, not from the current one.
            u.mCellX = u.mCellZ = -50;
            gRefreshUnitAndNeighbours(&u, 0);
            u.mCellX = static_cast<int16_t>(gFieldCellOf(u.mSavedPos[0]));
            u.mCellZ = static_cast<int16_t>(gFieldCellOf(u.mSavedPos[2]));
        }
    }
    gClearReachMask();
    return true;
}

// Runs once per frame while a destination is being chosen. The cursor moves first, so the cell,
// the tower preview and a decide in the same frame all refer to the new position. Without an
// active unit only the HUD is drawn.
void gBattleMoveDestination() {
    stcBattleWork& w = g_BattleWork;
    gSetDirectionInputMode(1);
    gReadCameraRotateInput();
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    g_Cursor.mMouseDrag(&g_GameCamera);

    clsCharacter* u = gGetBattleUnit(w.activeUnit);
    if (u != nullptr) {
        const int32_t budget = u->mGetMove();
        if (budget != kNoMoveLimit) gBuildJumpReachMask(budget);
        const int32_t x = gFieldCellOf(g_Cursor.mPos[0]);
        const int32_t z = gFieldCellOf(g_Cursor.mPos[2]);
        const bool onMarker = g_MapGimmicks.mIsStartMarkerOnCell(x, z);
        bool tower = !onMarker && gCanJoinTower(u) != 0;
        // Back to the plain motion each frame; TowerPreview, which comes after, may replace it
        // with the tower motion.
        CursorMotion(1);
        tower = TowerPreview(tower, gGetReachSteps(x, z), gGetTacticsCellCode(x, z), budget);

        // While the animation table is loading a decide is ignored, but cancelling still works.
        if (!gIsAnimeTableLoading() && (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouseOverCursorCell())) {
            gDisableInputThisFrame();
            g_Cursor.mDragging = 0;
            gOrderUnitMove(*u, x, z, budget, tower, onMarker);
        } else if (gIsButtonPressed(g_CancelButton, 0) == 2 || gFieldMouse(kMouseRightClick)) {
            gDisableInputThisFrame();
            g_Cursor.mDragging = 0;
            gStopFieldCursor();
            gPlaySe(kSoundCancel);
            // Leaving the phase sends the cursor back to the unit over 10 frames and clears the
            // reach mask, which belongs to this choice.
            gPopBattlePhase();
            gCallMoveTo(&g_Cursor, u->mPos[0], u->mGroundY, u->mPos[2], kReturnFrames);
            CursorMotion(1);
            gSetDirectionInputMode(2);
            gClearReachMask();
        }
    }
    gDrawFieldHud(2);
}

// Turns the release of a dragged unit into a move order. Every way out calls end, so no picked
// unit stays behind for the next frame.
void gMouseDropUnit(int32_t picked) {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* p = gGetBattleUnit(picked);
    const auto end = [] {
        g_FieldPickedUnit = -1;
        g_FieldPickMoved = 0;
    };
    if (p == nullptr || !p->mIsActive() || !gIsCommandableUnit(p) ||
        !(p->mMenuTestMove() || p->mMenuTestMove2())) {
        end();
        return;
    }
    // The cell under the pointer nearest the eye.
    int32_t bestX = -1, bestZ = -1;
    float bestDepth = 0.0f;
    for (int32_t z = 0; z < g_HexMap.m_height && 12 * z + 6 < kDropScanLimit; ++z) {
        for (int32_t x = 0; x < g_HexMap.m_width && 12 * x + 6 < kDropScanLimit; ++x) {
            if (!gCursorServices().mMouseOverCell(x, z)) continue;
            // If the pointer is over a cell the unit itself occupies, the drop is void, even when
            // another cell under the pointer was already found.
            if (p->mOccupiesCell(x, z)) {
                end();
                return;
            }
            const float point[4] = {CellCentre(x), gGetStandHeight(CellCentre(x), CellCentre(z)), CellCentre(z), 1.0f};
            float screen[4];
            gWorldToScreen(screen, point);
            // The smallest screen depth wins; on equal depth the cell scanned first stays.
            if (bestX < 0 || screen[2] < bestDepth) {
                bestX = x;
                bestZ = z;
                bestDepth = screen[2];
            }
        }
    }
    if (bestX < 0 || (bestX == p->mCellX && bestZ == p->mCellZ)) {
        end();
        return;
    }
    g_Cursor.mMouseDrag(&g_GameCamera);
    gReadCameraRotateInput();
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);

    // Set before the order, because gOrderUnitMove takes the camera focus from activeUnit.
    w.activeUnit = picked;
    const int32_t budget = p->mGetMove();
    gCursorServices().mMouseClearEvents();
    bool tower = gCanJoinTower(p) != 0;
    // The grids the check reads are the picked unit's: while it was dragged
    // the HUD built the ranges of the units the cursor passed over.
    gBuildUnitClimbRange(&g_HexMap, *p, 0);
    gBuildUnitMoveRange(&g_HexMap, *p, 0);
    if (budget != kNoMoveLimit) gBuildJumpReachMask(budget);
    const bool onMarker = g_MapGimmicks.mIsStartMarkerOnCell(bestX, bestZ);
    if (onMarker) tower = false;
    CursorMotion(1);

    // The cursor may stand elsewhere than the drop cell, so the unit on that cell is looked up
    // here; TowerPreview and gOrderUnitMove both read the result. It stays -1 when the cell is
    // empty.
    w.cursorUnit = -1;
    for (const clsCharacter& v : g_BattleUnits) {
        // Carried units are passed over, so a tower is found by its lowest member.
        if (&v == p || !v.mIsActive() || v.mCarriedBy >= 0) continue;
        if (v.mRecord != nullptr && (v.mRecord->mIsClassFamily370or523() || gIsObjectUnit(v.mRecord))) continue;
        if (v.mCellX == bestX && v.mCellZ == bestZ) {
            w.cursorUnit = v.mUnitIndex;
            break;
        }
    }
    tower = TowerPreview(tower, gGetReachSteps(bestX, bestZ), gGetTacticsCellCode(bestX, bestZ), budget);
    gOrderUnitMove(*p, bestX, bestZ, budget, tower, onMarker);
    end();
}

