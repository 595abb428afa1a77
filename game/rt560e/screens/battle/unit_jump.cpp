/*
 * Moves the map cursor round the units and marked points of a side, and takes back what a unit did
 * in its turn. The jump walks one ring in which unit indexes and negative point codes follow each
 * other, and glides the cursor to the first place that qualifies. Undo enters through
 * gUndoUnitAction, which tries a queued action or a throw first, then a lift or a move, picked by
 * the unit's action and move states. The undo steps share the per-unit turn marks, which hold
 * throws, locks and deployment from the base, and cell occupancy is rebuilt once positions are
 * back.
 */
#include "game/rt560e/screens/battle/unit_jump.h"

#include <cmath>
#include <initializer_list>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/traceobj/traceobj.h"

namespace {

// Bounds one walk of the ring, so a search in which no place qualifies ends instead of circling
// for good.
constexpr int32_t kJumpSteps = 163;
constexpr int32_t kLastUnit = kBattleUnitCount - 1;
constexpr int32_t kSpecialTalkClass = 5222;
constexpr float kGlideFrames = 10.0f;
constexpr int32_t kUndoCountLimit = 99999;

int32_t g_UndoCount = 0;
// Stays at 0 or above: the setter turns a negative count into 0 and ReturnToBase subtracts only
// from a positive one.
int32_t g_UnitsOut = 0;

// Map position to cell number, with cells 12 wide. The cast and the division both cut towards
// zero, so a negative position needs the extra step down: 30.0 gives cell 2, while -5.0 gives 0
// and then -1. Without it the cells on both sides of zero would share number 0.
int32_t JumpCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

// The resident number of the unit's character (its record's signed byte
// 4439; negative: not a resident of the item world).
int32_t ResidentNumber(const clsCharacter& u) {
    return u.mRecord != nullptr ? static_cast<int8_t>(u.mRecord->byte4439) : -1;
}

// The side 2 units that the team -1 ring takes in beside side 0. Without a record neither test can
// pass, since ResidentNumber then gives -1.
bool IsSpecialTeam2(const clsCharacter& u) {
    return u.mSide == 2 && ((u.mRecord != nullptr && u.mRecord->classId == kSpecialTalkClass) || ResidentNumber(u) >= 0);
}

bool IsThrown(const clsCharacter& u) { return gUnitTurnMarks(u.mUnitIndex).mThrown != 0; }

// Gives null for a code that names no point, so callers test the result. The four sub points count
// downwards from kJumpSub0: code kJumpSub0 - 2 picks mSub[2]. A point that comes back may still be
// absent from the map, which mPresent tells.
const stcGimmickPos* MarkedPoint(int32_t code) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    switch (code) {
    case kJumpStartMarker: return &g.mStart;
    case kJumpKind11: return &g.mKind11;
    case kJumpKind12: return &g.mKind12;
    case kJumpKind11Companion: return &g.mKind11Companion;
    case kJumpKind12Companion: return &g.mKind12Companion;
    default:
        if (code <= kJumpSub0 && code >= kJumpSub0 - 3) return &g.mSub[kJumpSub0 - code];
        return nullptr;
    }
}

bool IsPresent(int32_t code) {
    const stcGimmickPos* p = MarkedPoint(code);
    return p != nullptr && p->mPresent != 0;
}

bool StandsOn(int32_t code, int32_t cx, int32_t cz) {
    const stcGimmickPos* p = MarkedPoint(code);
    return p != nullptr && p->mPresent != 0 && clsMapGimmickSet::mMarkerCellOf(p->mX) == cx &&
           clsMapGimmickSet::mMarkerCellOf(p->mZ) == cz;
}

// Team -1 is not a side number: it stands for side 0 plus the special side 2 units. Carried and
// thrown units are left out for every team.
bool IsCandidate(const clsCharacter& u, int32_t team) {
    if (!u.mIsActive() || u.mCarriedBy >= 0 || u.mDisplayKind == 2 || IsThrown(u)) return false;
    if (u.mSide == (team == -1 ? 0 : team)) return true;
    return team == -1 && IsSpecialTeam2(u);
}

// Steps `from` once in the team's ring of positions.
int32_t NextPosition(int32_t from, bool backwards, int32_t team) {
    if (!backwards) {
        // Team 1 has its four sub points in the ring ahead of the units, so the walk goes from the
        // last of them straight to unit 0 and passes over any codes between.
        if (team == 1 && from == kJumpSub0) return 0;
        const int32_t next = from + 1;
        if (next > kLastUnit) return team == -1 ? kJumpKind12Companion : (team == 1 ? kJumpSub0 - 3 : 0);
        return next;
    }
    const int32_t next = from - 1;
    // Below its low end the ring closes at the last unit. Team -1 goes down to
    // kJumpKind12Companion and team 1 to kJumpSub0 - 3; the other teams have no points, so
    // kLastUnit follows unit 0.
    if ((team == -1 && next < kJumpKind12Companion) || (team == 1 && next < kJumpSub0 - 3) ||
        (team != -1 && team != 1 && next < 0)) {
        return kLastUnit;
    }
    return next;
}

// Sets mJumpFlag together with the glide. The undo functions call gCallMoveTo directly and leave
// that flag alone.
void GlideCursorTo(float x, float z) {
    gCallMoveTo(&g_Cursor, x, gGetStandHeight(x, z), z, kGlideFrames);
    g_Cursor.mJumpFlag = 1;
}

void CountUndo() {
    if (g_UndoCount < kUndoCountLimit) ++g_UndoCount;
}

// The unit goes back into the base panel: off the board, one more may be
// deployed, the cursor to the base panel, one unit fewer out.
void ReturnToBase(clsCharacter& u) {
    // Wipes all marks of the unit, mFromBase included, so a caller has to read that mark before it
    // comes here.
    gUnitTurnMarks(u.mUnitIndex) = {};
    u.mRelease();
    gSetDeployableCount(gGetDeployableCount() + 1);
    const stcGimmickPos& start = g_MapGimmicks.mStart;
    gCallMoveTo(&g_Cursor, start.mX + 6.0f, gGetStandHeight(start.mX + 6.0f, start.mZ + 6.0f), start.mZ + 6.0f,
                kGlideFrames);
    if (g_UnitsOut > 0) --g_UnitsOut;
}

bool IsObject(const clsCharacter& u) { return u.mRecord != nullptr && gIsObjectUnit(u.mRecord); }

// Whether the area holding cell (cx, cz) is closed to the unit's side while
// units of that side stand in it: the area's record closes it to every side
// (effect 58) or to the acting side (effect 59). Random floors have no areas.
bool AreaClosedTo(const clsCharacter& u, int32_t cx, int32_t cz) {
    if (g_HexMap.mRandomFloor != 0) return false;
    const int32_t area = gGetCellMarkerKind(cx, cz);
    if (area < 0 || area > 8) return false;
    const bool closes = gGetCellRecordByte(area, 58) != 0 ||
                        (u.mSide == gGetBattleKindCode() && gGetCellRecordByte(area, 59) != 0);
    if (!closes) return false;
    for (const clsCharacter& v : g_BattleUnits) {
        // The unit itself is passed over, so its own presence in the area does not bar its way
        // back.
        if (&v == &u || !v.mIsActive() || v.mSide != u.mSide) continue;
        int16_t list[kUnitAreaCapacity];
        const int32_t n = v.mCollectAreas(v.mCellX, v.mCellZ, list);
        for (int32_t k = 0; k < n && k < kUnitAreaCapacity; ++k) {
            if (list[k] == area) return true;
        }
    }
    return false;
}

// An active fighter other than the unit, not carried and (with
// `skipObjects`) not an object unit, covers the cell.
bool OtherFighterOn(const clsCharacter& u, int32_t cx, int32_t cz, bool skipObjects) {
    for (const clsCharacter& v : g_BattleUnits) {
        if (&v == &u || !v.mIsActive() || v.mCarriedBy >= 0) continue;
        if (skipObjects && IsObject(v)) continue;
        if (v.mOccupiesCell(cx, cz)) return true;
    }
    return false;
}

// This turn's damage goes back to the unit's character.
void GiveBackDamage(clsCharacter& u) {
    // Adds the turn's totals back, so 70 HP with a total of 30 becomes 100. The totals are zeroed
    // afterwards, or a second undo would add the same amount again.
    if (u.mRecord != nullptr) {
        u.mRecord->hp += u.mGetDamageTotal();
        u.mRecord->sp += u.mGetSpDamageTotal();
        if (u.mGetDamageTotal() != 0) u.mSetHpGauge(u.mRecord->hp, 60);
    }
    u.mSetDamageTotal(0);
    u.mSetSpDamageTotal(0);
}

}  // namespace

int32_t gGetUndoCount() { return g_UndoCount; }
int32_t gGetUnitsOutCount() { return g_UnitsOut; }
void gSetUnitsOutCount(int32_t count) { g_UnitsOut = count < 0 ? 0 : count; }

int32_t gJumpToNextUnit(int32_t from, int32_t backwards, int32_t team) {
    const int32_t cx = JumpCellOf(g_Cursor.mPos[0]);
    const int32_t cz = JumpCellOf(g_Cursor.mPos[2]);
    int32_t candidates = 0;
    // Equals no unit index, so with no candidate under the cursor the walk passes over nobody on
    // that account.
    int32_t onCursor = -99;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!IsCandidate(u, team)) continue;
        ++candidates;
        if (u.mOccupiesCell(cx, cz)) onCursor = u.mUnitIndex;
    }

    if (team == -1) {
        if (!IsPresent(kJumpStartMarker) && !IsPresent(kJumpKind11)) {
            if (candidates == 0) return -1;
            // With a lone candidate the walk may land on the unit already under the cursor.
            // Otherwise that unit would be passed over and the jump could come back with nothing.
            if (candidates == 1) onCursor = -99;
        }
        // A cursor resting on a present point makes the walk start there instead of at the
        // caller's `from`. Where points share a cell the later code in this list wins, and the
        // start marker, tested last, wins over these four.
        for (int32_t code : {kJumpKind12Companion, kJumpKind12, kJumpKind11Companion, kJumpKind11}) {
            if (StandsOn(code, cx, cz)) from = code;
        }
        if (StandsOn(kJumpStartMarker, cx, cz)) {
            from = kJumpStartMarker;
        } else if (from == kJumpStartMarker) {
            // The caller's last place was the start marker, but the cursor is no longer in its
            // cell, so the walk goes on from the kind 11 code.
            from = kJumpKind11;
        }
    } else if (team == 1) {
        for (int32_t code = kJumpSub0 - 3; code <= kJumpSub0; ++code) {
            if (StandsOn(code, cx, cz)) from = code;
        }
    } else if (candidates == 0) {
        return -1;
    }

    int32_t at = from;
    for (int32_t step = 0; step < kJumpSteps; ++step) {
        at = NextPosition(at, backwards != 0, team);
        if (at < 0) {
            const stcGimmickPos* p = MarkedPoint(at);
            if (p == nullptr || p->mPresent == 0) continue;
            GlideCursorTo(p->mX + 6.0f, p->mZ + 6.0f);
            return at;
        }
        const clsCharacter& u = g_BattleUnits[at];
        if (!u.mIsActive() || u.mCarriedBy >= 0) continue;
        if (team == -1) {
            if (!(u.mSide == 0 || IsSpecialTeam2(u)) || IsThrown(u) || at == onCursor) continue;
        } else {
            if (u.mSide != team || u.mDisplayKind == 2) continue;
            if (at == onCursor) {
                // The unit under the cursor is the only candidate, so there is no other to go to
                // and the cursor stays where it is.
                if (candidates < 2) return -2;
                continue;
            }
        }
        GlideCursorTo(u.mPos[0], u.mPos[2]);
        return at;
    }
    return team == -1 ? -1 : -2;
}

// Tries the queue first: if actions of the unit are still waiting, withdrawing them is the whole
// undo and no unit moves. Otherwise the top unit of the tower goes back to its home position.
// undoForceCancelSound is left at 1 only after a throw was reversed.
int32_t gUndoThrow(int32_t unit) {
    g_BattleWork.undoForceCancelSound = 0;
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr) return 0;
    if (gRemoveActionsOfActor(unit) > 0) {
        if (!IsThrown(*u) && u->mActionState == 1) {
            u->mSubActionCount(1);
            u->mActionState = 0;
        }
        return 1;
    }
    int32_t tower[kBattleUnitCount];
    const int32_t n = gGetUnitTower(u, tower);
    if (n <= 0) return 0;
    clsCharacter* top = gGetBattleUnit(tower[n - 1]);
    if (top == nullptr) return 0;
    const float ox = top->mHomePos[0], oy = top->mHomePos[1], oz = top->mHomePos[2];
    if ((ox == u->mPos[0] && oy == u->mPos[1] && oz == u->mPos[2]) || top->mActionState > 1 || !IsThrown(*top)) return 0;
    if (gUnitTurnMarks(top->mUnitIndex).mUndoLock != 0) return 0;
    // Object units on the home cell do not block the return; any other uncarried fighter there
    // does.
    if (OtherFighterOn(*top, JumpCellOf(ox), JumpCellOf(oz), true)) return 0;

    const bool fromBase = gUnitTurnMarks(top->mUnitIndex).mFromBase != 0;
    gUnitTurnMarks(top->mUnitIndex).mThrown = 0;
    uint8_t* lift = gUnitTurnMarks(top->mUnitIndex).mLiftBytes;
    lift[0] = lift[1];
    top->mMoveState = 0;
    top->mSubMoveCount(1);
    // The carrier is looked up before mCarriedBy is cleared further down. Both ends of the link
    // have to be cut, or one unit would still name the other.
    clsCharacter* below = gGetBattleUnit(top->mCarriedBy);
    if (below != nullptr) {
        below->mCarrying = -1;
        below->mSetIdleMotion();
    }
    top->mCarriedBy = -1;
    top->mPos[0] = ox;
    top->mPos[1] = oy;
    top->mPos[2] = oz;
    top->mSetFacing(top->mHomeFacing);
    top->mSetSavedPosition(ox, oy, oz, top->mHomeFacing);
    top->mGravity = -1.0f;
    top->mShadowMode = 1;
    // Comes after mPos is restored, since the cell is worked out from the position.
    gSetUnitCellFromPosition(top);
    GiveBackDamage(*top);
    top->mSetIdleMotion();
    if (fromBase) ReturnToBase(*top);
    gRebuildCellOccupancy();
    g_BattleWork.undoForceCancelSound = 1;
    return 1;
}

// Takes back the unit's queued actions, its lift or both, and writes to `out` the action count
// this is worth, 1 or 2. On a 0 result `out` is not written, yet a guard given back or a queue
// already emptied stays that way.
int32_t gUndoLift(int32_t unit, int16_t* out) {
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr) return 0;
    // A guard stance taken this turn is given back.
    if (u->mIsGuarding()) {
        u->mGuardTurns = u->mSavedGuardTurns;
        u->mGuarding = 0;
    }
    const int32_t removed = gRemoveActionsOfActor(unit);
    int32_t steps = removed > 0 ? 1 : 0;
    clsCharacter* p = gGetBattleUnit(u->mCarrying);
    // After a queued action was removed, the carried unit is put down as well only if mLiftUndo is
    // 0. With nothing queued the mark is not asked.
    if (p != nullptr && (removed == 0 || gUnitTurnMarks(unit).mLiftUndo == 0)) {
        // A lifter standing on the carried unit's home x and z would end up in the same spot as
        // the unit it sets down, so that case is refused.
        const bool moved = p->mHomePos[0] != u->mPos[0] || p->mHomePos[2] != u->mPos[2];
        const stcUnitTurnMarks& pm = gUnitTurnMarks(p->mUnitIndex);
        if (!moved || pm.mUndoLock != 0 || (IsObject(*p) && pm.mUndoLock2 != 0)) return 0;
        u->mReleaseCarried();
        p->mCarriedBy = -1;
        u->mCarrying = -1;
        p->mPos[0] = p->mHomePos[0];
        p->mPos[1] = p->mHomePos[1];
        p->mPos[2] = p->mHomePos[2];
        p->mSetFacing(p->mHomeFacing);
        gSetUnitCellFromPosition(p);
        p->mSetIdleMotion();
        u->mSetIdleMotion();
        if (u->mRecord != nullptr) u->mRecord->byte6154 = 0;
        if (p->mRecord != nullptr) p->mRecord->byte6155 = 0;
        if (IsObject(*p)) {
            // What stood on the object goes back with it, and its cell's
            // height counts the object again once the lifter no longer
            // stands in it; while the two still overlap, the lift does not
            // count as undone.
            gMoveTowerWithUnit(p);
            if (gUnitsOverlap(*p, *u) && !IsObject(*u)) {
                gRebuildCellOccupancy();
                return 0;
            }
            gSetCellStandHeight(p->mCellX, p->mCellZ, gGetStandHeightOnUnits(p->mPos[0], p->mPos[2]));
        }
        ++steps;
    }
    if (steps == 0) return 0;
    gRebuildCellOccupancy();
    if (out != nullptr) *out = static_cast<int16_t>(steps);
    return 1;
}

int32_t gUndoMove(int32_t unit) {
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || !u->mIsActive()) return 0;
    // A unit deployed from the base goes back into the base panel instead of to a saved place on
    // the map.
    if (gUnitTurnMarks(unit).mFromBase != 0) {
        ReturnToBase(*u);
        gRebuildCellOccupancy();
        return 1;
    }
    const int32_t ox = JumpCellOf(u->mSavedPos[0]);
    const int32_t oz = JumpCellOf(u->mSavedPos[2]);
    // Tested before anything is changed, so a refused move leaves the unit as it stands.
    if (gFindUnitOnCell(unit, ox, oz) >= 0 || AreaClosedTo(*u, ox, oz)) return 0;
    // The units around the place it leaves lose what its presence gave them.
    gRefreshUnitsInArea(u->mCellX, u->mCellZ);
    u->mPos[0] = u->mSavedPos[0];
    u->mPos[1] = u->mSavedPos[1];
    u->mPos[2] = u->mSavedPos[2];
    u->mSetFacing(u->mSavedFacing);
    u->mResetMoveOrigin();
    gSetUnitCellFromPosition(u);
    GiveBackDamage(*u);
    gUpdateCellStandHeight(u->mCellX, u->mCellZ);
    gRebuildCellOccupancy();
    gRefreshUnitAndNeighbours(u, 0);
    gCallMoveTo(&g_Cursor, u->mPos[0], u->mPos[1], u->mPos[2], kGlideFrames);
    return 1;
}

int32_t gUndoUnitAction(int32_t unit, bool onBase) {
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr) return 0;
    // A reversed throw or withdrawn action counts as an undo but still gives 0, so the result
    // speaks only of lifts and moves.
    if (gUndoThrow(unit) != 0) {
        CountUndo();
        return 0;
    }
    clsCharacter* carried = gGetBattleUnit(u->mCarrying);
    if (carried != nullptr && u->mIsActive()) {
        // These tests come before gUndoLift because it removes actions and guard as it goes. The
        // home height is compared with a tolerance: lifted from 12, the unit may return to ground
        // at 12.4 but not at 13.
        const float hx = carried->mHomePos[0], hz = carried->mHomePos[2];
        const int32_t cx = JumpCellOf(hx), cz = JumpCellOf(hz);
        if (gUnitTurnMarks(unit).mUndoLock != 0 || OtherFighterOn(*carried, cx, cz, false)) return 0;
        // The ground it was lifted from has changed height (a unit thrown
        // there, a panel sunk) or its area is closed now.
        if (std::fabs(gGetStandHeightExcept(hx, hz, carried->mUnitIndex) - carried->mHomePos[1]) > 0.5f) return 0;
        if (AreaClosedTo(*carried, cx, cz)) return 0;
    }
    int32_t undone = 0;
    // One call takes back one step. A unit that moved and then lifted needs two: the first undoes
    // the lift and sets the action state to 0, which lets the second reach the move.
    if (u->mActionState == 1) {
        int16_t out = 0;
        if (gUndoLift(unit, &out) == 1) {
            u->mActionState = 0;
            u->mSetIdleMotion();
            u->mSubActionCount(out);
            undone = 1;
            CountUndo();
        }
    } else if (u->mMoveState == 1 && u->mActionState != 2) {
        if (gUndoMove(unit) == 1) {
            u->mMoveState = 0;
            u->mSetIdleMotion();
            u->mSubMoveCount(1);
            undone = 1;
            CountUndo();
        }
    }
    // With `onBase` the move is tried even if the move state is not 1 or the lift was refused.
    // This path leaves mMoveState and the move count untouched.
    if (onBase && undone == 0 && u->mActionState != 2 && gUndoMove(unit) == 1) {
        undone = 1;
        CountUndo();
    }
    return undone;
}
