/*
 * Runs the battle step in which the acting unit aims its chosen skill and confirms or cancels it.
 * gSelectTargetArea is called repeatedly: it reads input, lets the unit walk while aiming, redraws
 * the range, and passes the frame to a placement, revive or ordinary skill handler. The ordinary
 * handler builds a trial action from the attack area at the cursor, shows messages and previews
 * from it, and on confirm queues it through Commit. Walking is provisional: damage along the route
 * is applied and totalled so that it can be taken back, and Settle accepts or reverses the move
 * once the unit arrives. State lives in g_TargetSelect and g_BattleWork between calls, and
 * gPrepareTargetMove supplies the origin and move range that walking relies on.
 */
#include "game/rt560e/task/battle/target_area.h"

#include <cmath>
#include <cstdlib>

#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/skill_targets.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/attack_target.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/task/battle/placement_skills.h"

// Survives from one call to the next. mMoveLock counts down after a step, and mMoveActive stays
// set from the first held-move call until Settle clears it, which holds off Cancel meanwhile.
stcTargetSelectState g_TargetSelect = {};

namespace {

// The overlay cells the area marking set last, removed before the next.
constexpr int32_t kMarkedCapacity = 256;
int16_t g_MarkedCells[kMarkedCapacity][2];
int32_t g_MarkedCount = 0;

constexpr int32_t kMapCells = 80;
constexpr int32_t kConfirm = 8, kCancel = 7, kHoldMove = 6, kRotate = 9;
constexpr uint32_t kLeftButton = 1, kRightButton = 0x400, kRotateMouse = 0x100000;
constexpr int32_t kSeDecide = 1, kSeCancel = 3, kSeRefused = 4;
// Calls for which a new step is refused. The lock drops by one per gSelectTargetArea call before
// movement is read, so the sixth call after a step can step again.
constexpr int32_t kStepLock = 6;
constexpr int32_t kReviveSkill = 13212;

stcBattleWork& W() { return g_BattleWork; }
stcTargetSelectState& T() { return g_TargetSelect; }
clsCharacter* Acting() { return gGetBattleUnit(g_BattleWork.activeUnit); }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
// Button state 2 alone counts as a new press, while Held accepts a non-zero state or the raw
// reading, so holding a button down does not confirm or cancel again.
bool NewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool Held(int32_t b) { return gIsButtonPressed(b, 0) != 0 || gIsButtonHeldRaw(b, 0); }
bool MouseDown(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

// Cells are 12 world units wide, so cell 3 gives 42, and gWorldToCell(42) gives 3 again.
float CellCentre(int32_t c) { return static_cast<float>(c * 12 + 6); }

// Gives 0 when the unit has no record or the slot lies outside the magic list. Commit skips its
// repeat bonus for id 0.
int32_t SkillIdOf(const clsCharacter& u) {
    const int32_t slot = W().mSkillSlot;
    if (u.mRecord == nullptr || slot < 0 || slot >= kMagicCapacity) return 0;
    return gSkillIdFromLearnId(u.mRecord->magicId[slot]);
}

bool IsPlacementSkill(int32_t id) { return id == 955 || id == 960 || id == 10906 || id == 13091 || id == 13092; }
bool IsMapWideSkill(int32_t id) { return id == 13132 || id == 13202 || id == 13211; }

// Turns a direction into the unit's facing angle: 0 is -z, 1 is -x, 2 is +z and 3 is +x, the same
// order as the step tables in MoveWhileAiming.
int32_t FacingAngleOfDirection(int32_t d) {
    static const int32_t kAngles[4] = {180, -90, 0, 90};
    return kAngles[d & 3];
}

// An angle as an attack-area facing (0, 90, 180, 270 are 0..3).
int32_t AngleToFacing(int32_t angle) {
    angle %= 360;
    if (angle < 0) angle += 360;
    // Rounds to the nearest quarter: 44 gives 0, 45 gives 1, and -90 becomes 270 and gives 3. At
    // 315 and above the division yields 4, which the mask wraps back to 0.
    return ((angle + 45) / 90) & 3;
}

// The unit's cell changes at once, while its position is still on the way. Callers therefore check
// mMoveFramesLeft before treating the unit as having arrived.
void MoveUnitAndCursorTo(clsCharacter& u, int32_t cx, int32_t cz, bool moveUnit) {
    const float x = CellCentre(cx), z = CellCentre(cz);
    const float y = gGetStandHeight(x, z);
    if (moveUnit) {
        u.mMoveTo(x, y, z, 5.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
    }
    g_Cursor.mMoveTo(x, y, z, 5.0f);
}

// ---------------------------------------------------------------- settling

bool CannotStay(const clsCharacter& u) {
    // One of these is enough to refuse the cell: area effect 10 on the unit, a non-zero sum of
    // passive 115 from adjacent opponents, or a battle cell value of 64 or more.
    return u.mGetAreaEffect(10) != 0 || gSumAdjacentOpposedPassiveValue(&u, 115) != 0 ||
           gGetBattleCellValue(u.mCellX, u.mCellZ) >= 64;
}

// Applies the amount and adds it to the matching running total, so that gUndoTrialDamage can
// reverse it. A negative amount, which gTrialRouteDamage yields for healing, is totalled with its
// sign.
void DealTrial(clsCharacter& u, int64_t amount, bool sp) {
    if (amount == 0) return;
    gApplyFixedDamage(nullptr, &u, amount, sp ? 10 : -1, nullptr, -1);
    if (sp) u.mAddSpDamageTotal(amount);
    else u.mAddDamageTotal(amount);
}

// Settles a trial move; true when the unit may not stay (it went back to
// its origin).
bool Settle(clsCharacter& u) {
    stcTargetSelectState& t = T();
    if (!CannotStay(u)) {
        // At range 0 the start is the cell where this held move began, so a unit that ends there
        // keeps its earlier trial damage. At other ranges the start is stored as 0,0, so the route
        // is worked out again for a unit on another cell.
        if (u.mCellX != t.mStartCellX || u.mCellZ != t.mStartCellZ) {
            // Must be read before the undo, which clears both totals. It decides whether the HP
            // gauge is set again below.
            const bool hadDamage = u.mGetDamageTotal() != 0 || u.mGetSpDamageTotal() != 0;
            // Takes back the damage of an earlier move first. The route below is measured from the
            // move origin, so without this the shared part would be paid twice.
            gUndoTrialDamage(u);
            const int32_t cx = u.mCellX, cz = u.mCellZ;
            // The route from the move origin: entry 0 is the origin, each
            // later entry one step.
            u.mRouteLength = static_cast<int16_t>(kRouteCapacity - 1);
            int32_t steps = gFindUnitRoute(u, cx, cz) >= 0 ? u.mRouteLength : 0;
            // A length outside the route arrays is treated as no steps, which keeps the +1 offsets
            // below from reading past their end.
            if (steps < 0 || steps >= kRouteCapacity) steps = 0;
            int64_t hp = 0, sp = 0;
            // The +1 skips entry 0, the origin cell, so the unit pays for cells it enters and not
            // for the one it left.
            gTrialRouteDamage(u, u.mRouteX + 1, u.mRouteZ + 1, steps, &hp, &sp);
            DealTrial(u, sp, true);
            DealTrial(u, hp, false);
            if (hadDamage && u.mRecord != nullptr) u.mSetHpGauge(u.mRecord->hp, 60);
            gRefreshAfterTargetMove(u);
            gPushUnitsFromCell(&u, cx, cz);
        }
        t.mMoveActive = 0;
        return false;
    }
    // The unit goes back. Gravity is restored because MoveWhileAiming set it to zero for the walk.
    u.mGravity = 0.163f;
    u.mVel[1] = 0.0f;
    if (u.mRecord != nullptr) {
        if (u.mGetSpDamageTotal() > 0) u.mRecord->sp += u.mGetSpDamageTotal();
        if (u.mGetDamageTotal() > 0) {
            u.mRecord->hp += u.mGetDamageTotal();
            u.mSetHpGauge(u.mRecord->hp, 0);
        }
    }
    u.mSetDamageTotal(0);
    u.mSetSpDamageTotal(0);
    const float x = static_cast<float>(t.mOriginX), z = static_cast<float>(t.mOriginZ);
    u.mSetPosition(x, gGetStandHeight(x, z), z);
    g_Cursor.mSetPosition(x, gGetStandHeight(x, z), z);
    // Derives the cell from the restored position. It has to come before the refresh below, since
    // the cell still names the refused destination until then.
    gSetUnitCellFromPosition(&u);
    t.mMoveLock = 0;
    gRefreshAfterTargetMove(u);
    t.mMoveActive = 0;
    // The caller passes this on as cannotStay, which makes a confirm in the same call fail with
    // the refusal sound. mMoveActive is already 0, so the next call does not settle again.
    return true;
}

// ---------------------------------------------------------------- move while aiming


// A moved pointer walks the unit and the cursor to the cell under it when
// its step count is within the move value.
void PointerStep(clsCharacter& u, int32_t moveValue) {
    stcTargetSelectState& t = T();
    if (t.mMoveLock > 0 || !gCursorServices().mMouseMoved()) return;
    const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
    int32_t px = 0, pz = 0;
    if (!gPointerCellNear(cx, cz, g_HexMap.m_width, g_HexMap.m_height, &px, &pz) || (px == cx && pz == cz)) return;
    // The cell value serves as the step count from the move origin, so the limit applies to the
    // whole walk and not to this one jump.
    const int32_t steps = gGetBattleCellValue(px, pz);
    if (steps > moveValue) return;
    // Unit and cursor both go to the pointed cell, even at a range above 0. Steps by direction
    // instead keep the distance between the two.
    MoveUnitAndCursorTo(u, px, pz, true);
    t.mMoveLock = kStepLock;
    u.mMovedCells = static_cast<int16_t>(steps);
}

// Called while the move button is held. It opens a provisional move on its first unlocked call,
// then takes at most one step per call, from a direction or else from the pointer. The move value
// goes back through moveValue, also when no step is taken.
bool MoveWhileAiming(clsCharacter& u, int32_t range, int32_t* moveValue) {
    stcTargetSelectState& t = T();
    gSetDirectionInputMode(2);
    *moveValue = u.mGetMove();
    if (t.mMoveLock == 0) {
        if (t.mMoveActive == 0) {
            // Recorded once per held move, because mMoveActive is set just below. Settle compares
            // the final cell with this one.
            t.mStartCellX = static_cast<int16_t>(range == 0 ? u.mCellX : 0);
            t.mStartCellZ = static_cast<int16_t>(range == 0 ? u.mCellZ : 0);
        }
        // Overrides the gravity that gSelectTargetArea restored earlier in the same call, so the
        // order of the two matters.
        u.mGravity = 0.0f;
        u.mVel[1] = 0.0f;
        t.mMoveActive = 1;
    }
    const int32_t d = gCameraReadDirection(false);
    if (d < 0) {
        // With no direction held the repeat count starts over, so the next press steps at once.
        t.mRepeatCount = 0;
        PointerStep(u, *moveValue);
        return false;
    }
    // The counter advances even under the lock, and a repeat that falls due while locked is
    // dropped. With a direction held and its cells free, steps come on calls 1, 20 and 30: the one
    // due on call 25 finds the lock still at 1.
    if (!gStepDirectionRepeat(t.mRepeatCount, true) || t.mMoveLock > 0) return false;
    static const int32_t kDx[4] = {0, -1, 0, 1};
    static const int32_t kDz[4] = {-1, 0, 1, 0};
    const int32_t nx = u.mCellX + kDx[d], nz = u.mCellZ + kDz[d];
    const int32_t steps = gGetBattleCellValue(nx, nz);
    if (steps > *moveValue) return false;
    if (range == 0) {
        MoveUnitAndCursorTo(u, nx, nz, true);
    } else {
        const int32_t cx = gWorldToCell(g_Cursor.mPos[0]) + kDx[d], cz = gWorldToCell(g_Cursor.mPos[2]) + kDz[d];
        // Checked before anything moves. If the cursor would leave the map, the unit stays too,
        // and the offset between them is kept.
        if (!gIsCellOnMap(cx, cz)) return false;
        MoveUnitAndCursorTo(u, nx, nz, true);
        const float x = CellCentre(cx), z = CellCentre(cz);
        // Replaces the cursor move that the call above just started towards the unit's cell, so it
        // must come second.
        g_Cursor.mMoveTo(x, gGetStandHeight(x, z), z, 5.0f);
    }
    t.mMoveLock = kStepLock;
    u.mMovedCells = static_cast<int16_t>(steps);
    gDisableInputThisFrame();
    return false;
}

// ---------------------------------------------------------------- the area

struct stcAreaWalk {
    // Gathers what gTargetAreaMessage needs to choose its text. mOutOfRange is filled in later by
    // gSelectSkillArea, since the walk does not know it.
    stcAreaCheck mCheck{};
    // Counts cells of kind 1 or 3 for the preview windows. It stays 0 for map-wide skills, whose
    // walk visits units and no cells.
    int32_t mEffectCells = 0;
};

// The battle field's verdict on a cell or a unit, summed into the five
// counts of the area: shielded by an area effect, beyond the height limits,
// a fighter on a landing cell, excluded by the skill's row, and refused by
// skills 956 and 13081.
void CountCell(const stcSkillCellVerdict& v, stcAreaCheck& check) {
    check.mShielded += v.mAreaBlock;
    check.mOutOfReach += v.mOutOfReach;
    check.mLandingBlocked += v.mOccupiedFree;
    check.mExcluded += v.mRestricted;
    check.mBlocked += v.mSpecialFailure;
}

// A negative difference means higher, since smaller y values are further up. The limits themselves
// are allowed: with up 24 and down 12, -24 and 12 pass, while -25 and 13 are beyond.
bool BeyondLimits(int32_t diff, int32_t up, int32_t down) { return diff < 0 ? -diff > up : diff > down; }

// Fills the targets of the action from the area at the cursor (or the whole
// map), counting the checks; `problems` counts the cells that refuse a
// commit.
stcAreaWalk WalkArea(const clsCharacter& u, const stcMagicDatRow* row, int32_t skillId, stcBattleAction& action,
                     int32_t cx, int32_t cz, int32_t* problems) {
    stcAreaWalk walk;
    const stcBattleWork& w = W();
    if (IsMapWideSkill(skillId)) {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            stcSkillCellVerdict c{};
            const int32_t unit = gPickUnitTarget(&action, row, i, &c);
            CountCell(c, walk.mCheck);
            // Uses the current count as the position, so targets are numbered without gaps. The
            // cell walk below passes the cell's number k instead.
            if (unit >= 0) action.mAddTarget(action.mTargetCount, unit);
        }
        walk.mCheck.mTargets = action.mTargetCount;
        return walk;
    }
    // mAreaChoice counts from 0 and the area ids from 1, hence the +1 here and wherever the choice
    // is passed on or stored.
    const int16_t areaId = static_cast<int16_t>(w.mAreaChoice + 1);
    const int32_t count = g_AttackMapDataBase.mGetCellCount(areaId);
    const int32_t first = g_AttackMapDataBase.mGetCellIndex(areaId, 0);
    const int32_t y = static_cast<int32_t>(std::lround(u.mPos[1]));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = first + k;
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, index, w.mAreaFacing, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
        const int32_t h = static_cast<int32_t>(gGetCellStandHeight(cell[0], cell[1]));
        // Includes units standing on the cell. Kind 3 cells are checked against this height, while
        // kind 2 cells, where a unit has to land, use the bare ground height h.
        const int32_t top = static_cast<int32_t>(gGetStandHeightOnUnits(CellCentre(cell[0]), CellCentre(cell[1])));
        bool cellProblem = false;
        if (cell[2] == 1 || cell[2] == 3) ++walk.mEffectCells;
        if (cell[2] == 3 && BeyondLimits(top - y, w.mHeightLimitUp, w.mHeightLimitDown)) {
            walk.mCheck.mKind3BeyondLimits = true;
            cellProblem = true;
        }
        if (cell[2] == 2) {
            // A height of 0 marks a cell without ground, as it does for the overlays, so landing
            // there is refused before the standing test is asked.
            const bool ground = h != 0 && gCanStandOnCell(nullptr, cell[0], cell[1]) != 0;
            if (!ground) {
                ++walk.mCheck.mLandingBlocked;
                cellProblem = true;
            }
            if (BeyondLimits(h - y, w.mHeightLimitUp, w.mHeightLimitDown)) {
                walk.mCheck.mKind2BeyondLimits = true;
                cellProblem = true;
            }
        }
        stcSkillCellVerdict c{};
        const stcSkillAreaCell areaCell = {cell[0], cell[1], cell[2]};
        const int32_t unit = gPickCellTarget(&action, row, areaCell, static_cast<float>(h - y), &c);
        // Shielded and out-of-reach verdicts are left out on purpose of the problem test: they are
        // counted for the message, but an area that still has a target can be confirmed.
        if (c.mOccupiedFree != 0 || c.mRestricted != 0 || c.mSpecialFailure != 0) cellProblem = true;
        CountCell(c, walk.mCheck);
        if (unit >= 0) action.mAddTarget(k, unit);
        // Adds one per cell, however many rules that cell breaks. Callers compare the count with
        // 0.
        if (cellProblem && problems != nullptr) ++*problems;
    }
    walk.mCheck.mTargets = action.mTargetCount;
    return walk;
}

// Range 0: a pointer that moved turns the unit toward the cell under it,
// and the area faces the same quarter.
void TurnToPointer(clsCharacter& u, int32_t cx, int32_t cz) {
    if (W().mRange != 0 || !gCursorServices().mMouseMoved()) return;
    int32_t px = 0, pz = 0;
    if (!gPointerCellNear(cx, cz, g_HexMap.m_width, g_HexMap.m_height, &px, &pz) || (px == u.mCellX && pz == u.mCellZ)) return;
    // The second modulo brings negative angles into 0..359, so the division by 90 gives a facing
    // from 0 to 3.
    const int32_t angle = ((gGetFacingAngle(px, pz, u.mCellX, u.mCellZ) % 360) + 360) % 360;
    u.mSetFacing(angle);
    W().mAreaFacing = angle / 90;
}

// Works out where the unit will face on a confirm. It needs the targets already collected, because
// a cursor on the unit's own cell gives no direction, and the mean position of the targets is used
// instead.
int32_t PreviewFacing(const clsCharacter& u, const stcBattleAction& action, int32_t cx, int32_t cz) {
    if (W().mRange == 0) return u.mFacing;
    if (cx == u.mCellX && cz == u.mCellZ) {
        float sx = 0.0f, sz = 0.0f;
        const int32_t n = action.mTargetCount;
        for (int32_t i = 0; i < n; ++i) {
            const clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
            if (t == nullptr) continue;
            sx += t->mPos[0];
            sz += t->mPos[2];
        }
        if (n > 0) {
            sx /= static_cast<float>(n);
            sz /= static_cast<float>(n);
        }
        return gGetFacingAngle(static_cast<int32_t>(sx), static_cast<int32_t>(sz), static_cast<int32_t>(u.mPos[0]),
                               static_cast<int32_t>(u.mPos[2]));
    }
    return gGetFacingAngle(cx, cz, u.mCellX, u.mCellZ);
}

// Expects an action whose targets, facing and cost are final and a queue with a free slot, as
// gSelectSkillArea checks. It queues the action, records the choice on the unit, and either opens
// the skill list for a linked second action or ends the unit's turn at this step.
void Commit(clsCharacter& u, const stcBattleAction& action, int32_t skillId, int32_t cx, int32_t cz) {
    stcBattleWork& w = W();
    gPlaySe(kSeDecide);
    u.mTurnState = 1;
    u.mAreaFacingUsed = static_cast<int16_t>(w.mAreaFacing);
    u.mAreaIdUsed = static_cast<uint8_t>(w.mAreaChoice + 1);
    u.mPrevComboCount = u.mComboCount;
    u.mPrevRelayCount = u.mRelayCount;
    int32_t repeats = u.mGetActionRepeatCount(skillId);
    if (skillId != 0 && passive::Has(u.mRecord, 883)) {
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
        const int32_t kind = row != nullptr ? row->mBytes[kMagicDatType] : 0;
        bool weak = false;
        // The loop does nothing unless the kind is 1 to 3, so the index kind - 1 stays within 0 to
        // 2. A kind 2 skill reads elementValue[1].
        for (int32_t i = 0; kind >= 1 && kind <= 3 && i < action.mTargetCount; ++i) {
            const clsCharacter* t = gGetBattleUnit(action.mTargets[i]);
            // Tests the top bit, so a stored byte of 0x80 or more, negative when read as signed,
            // qualifies.
            if (t != nullptr && t->mRecord != nullptr && (static_cast<uint8_t>(t->mRecord->elementValue[kind - 1]) & 0x80) != 0)
                weak = true;
        }
        // One extra repeat in total: two qualifying targets still add one.
        if (weak) ++repeats;
    }
    gQueueActionWithRepeats(action, repeats < 1 ? 1 : repeats);
    const float dx = u.mPos[0] - u.mHomePos[0], dz = u.mPos[2] - u.mHomePos[2];
    // Sums the distance along both axes. One cell is 12 units, so a step away from home counts as
    // a move, while a drift of up to 6 does not.
    if (static_cast<int32_t>(std::fabs(dz) + std::fabs(dx)) > 6) {
        if (u.mMoveState == 0) u.mAddMoveCount(1);
        // State 2, set after the hint script with its move already counted, is left alone, so the
        // same move is not counted twice.
        if (u.mMoveState <= 1) u.mMoveState = 1;
    }
    // The first action fills words 0 to 5 and a linked second one words 6 to 11. This must be read
    // before mLinkCount is raised below.
    const int32_t set = u.mCanUseLinkAction() && w.mLinkCount > 0 ? 6 : 0;
    u.mCommandWords[set + 0] = static_cast<int16_t>(w.mAreaChoice + 1);
    u.mCommandWords[set + 1] = static_cast<int16_t>(cx);
    u.mCommandWords[set + 2] = static_cast<int16_t>(cz);
    u.mCommandWords[set + 3] = static_cast<int16_t>(w.mAreaFacing);
    u.mCommandWords[set + 4] = u.mCellX;
    u.mCommandWords[set + 5] = u.mCellZ;
    gSetDirectionInputMode(1);
    if (w.mRange == 0) gHideTargetMarkers(kSubCursorCount);
    // First of two linked actions: the selection is saved and the skill list opens again, without
    // adding to the action count. With mLinkCount now 1, the second commit takes the other branch,
    // and walking while aiming is refused until then.
    if (u.mCanUseLinkAction() && w.mLinkCount == 0) {
        w.mSavedSelection[0] = w.mHeightLimitUp;
        w.mSavedSelection[1] = w.mHeightLimitDown;
        w.mSavedSelection[2] = w.mSkillSlot;
        w.mSavedSelection[3] = w.mRange;
        w.mSavedSelection[4] = w.mAreaFacing;
        w.mSavedSelection[5] = w.mAreaChoiceLimit;
        w.mSavedSelection[6] = w.mRangeShape;
        w.mSavedSelection[7] = w.mAreaChoice;
        gSetDirectionInputMode(2);
        ++w.mLinkCount;
        gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
    } else {
        u.mAddActionCount(1);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
}

// The preview's targets pulse red with p = |f - 30|, f the play-time
// clock's frame in its second, and, unless the skill shows none, target
// marker j stands over target j raised by p / 5.
void PulseTargets(const stcBattleAction& trial, int32_t skillId) {
    const int32_t p = std::abs(g_PlayTime.mFrameInSecond % 60 - 30);
    const bool markers = skillId != 13202 && skillId != 13132 && skillId != 13211;
    for (int32_t j = 0; j < trial.mTargetCount; ++j) {
        clsCharacter* target = gGetBattleUnit(trial.mTargets[j]);
        if (target == nullptr) continue;
        // At p = 0 the colour is the neutral 128, 128, 128, and at p = 30 it is 218, 68, 68.
        // Targets beyond the number of markers still pulse.
        target->mSetColour(128 + 3 * p, (64 - p) * 2, (64 - p) * 2, 128, 0);
        if (!markers || j >= kSubCursorCount) continue;
        clsCursor& marker = g_SubCursors[j];
        marker.mActive = 1;
        marker.mSetVisibleQuiet(1);
        marker.mSetPosition(target->mPos[0], target->mGroundY - static_cast<float>(p / 5), target->mPos[2]);
    }
}

// Runs at the start of each aiming call and again before a commit or cancel, so the pulse colours
// are set back before the phase is left.
void ResetMarkedColours() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mMarkWord != 0) unit.mSetColour(128, 128, 128, 128, 0);
    }
}

bool Cancel(clsCharacter& u) {
    stcTargetSelectState& t = T();
    // Refused during a step and while a provisional move is open, so a walk is settled before it
    // can be cancelled.
    if (!(NewPress(kCancel) || MouseDown(kRightButton)) || t.mMoveLock != 0 || t.mMoveActive != 0) return false;
    gDisableInputThisFrame();
    gPlaySe(kSeCancel);
    // A unit whose move is not yet counted returns home and gets its trial damage back. Otherwise
    // it keeps its place and the cursor alone returns to it.
    if (u.mMoveState == 0) {
        u.mSetPosition(u.mHomePos[0], u.mHomePos[1], u.mHomePos[2]);
        gSetUnitCellFromPosition(&u);
        g_Cursor.mMoveTo(u.mHomePos[0], u.mHomePos[1], u.mHomePos[2], 15.0f);
        // Read before the undo clears the total, so the gauge is animated just when HP damage was
        // taken back.
        const bool hadDamage = u.mGetDamageTotal() != 0;
        gUndoTrialDamage(u);
        if (hadDamage && u.mRecord != nullptr) u.mSetHpGauge(u.mRecord->hp, 60);
    } else {
        g_Cursor.mMoveTo(u.mPos[0], u.mPos[1], u.mPos[2], 15.0f);
    }
    gSetDirectionInputMode(2);
    gHideTargetMarkers(kSubCursorCount);
    ResetMarkedColours();
    W().mMenuStep = 0;
    gPopBattlePhase();
    return true;
}

}  // namespace

// Tests the 29 by 29 cells around the given one and picks, among those under the pointer, the one
// nearest the camera by screen depth, since a high cell can cover others behind it. On failure the
// outputs are left untouched, so callers must check the result first.
bool gPointerCellNear(int32_t cx, int32_t cz, int32_t width, int32_t height, int32_t* outX, int32_t* outZ) {
    constexpr int32_t kReach = 14;
    bool found = false;
    float bestDepth = 0.0f;
    for (int32_t z = cz - kReach; z <= cz + kReach; ++z) {
        for (int32_t x = cx - kReach; x <= cx + kReach; ++x) {
            if (x < 0 || z < 0 || x >= width || z >= height) continue;
            // Cell 80 has its centre at 966, so 79 is the last column or row accepted, whatever
            // width and height say.
            if (CellCentre(x) >= 966.0f || CellCentre(z) >= 966.0f) continue;
            if (!gCursorServices().mMouseOverCell(x, z)) continue;
            const float point[4] = {CellCentre(x), gGetStandHeight(CellCentre(x), CellCentre(z)), CellCentre(z), 1.0f};
            float screen[4];
            gWorldToScreen(screen, point);
            // The strict comparison keeps the first cell found when two have equal depth.
            if (!found || screen[2] < bestDepth) {
                found = true;
                *outX = x;
                *outZ = z;
                bestDepth = screen[2];
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------- small rules

void gMarkTargetArea(int32_t areaId, int32_t facing, int32_t cx, int32_t cz) {
    // The old marks go first, because the area may have moved or turned since the last call and
    // its former cells would stay lit.
    for (int32_t i = 0; i < g_MarkedCount; ++i) gSetOverlayCellMarker(g_MarkedCells[i][0], g_MarkedCells[i][1], 0x80, 0);
    g_MarkedCount = 0;
    const int32_t count = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(areaId));
    // Stops at the capacity of the list: a cell marked without being remembered could not be
    // unmarked later.
    for (int32_t k = 0; k < count && g_MarkedCount < kMarkedCapacity; ++k) {
        const int32_t index = g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(areaId), k);
        if (index < 0) continue;
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, index, facing, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
        // Skipped cells are not remembered either, so the list holds just the cells whose marker
        // was set.
        if (!gIsCellOnMap(cell[0], cell[1]) || gGetCellStandHeight(cell[0], cell[1]) == 0.0f) continue;
        gSetOverlayCellMarker(cell[0], cell[1], gAttackCellOverlayKind(cell[2]), 1);
        g_MarkedCells[g_MarkedCount][0] = cell[0];
        g_MarkedCells[g_MarkedCount][1] = cell[1];
        ++g_MarkedCount;
    }
}

// Called once the aiming phase has been left, to drop both the area marks and the range display.
void gClearTargetMarks() {
    for (int32_t i = 0; i < g_MarkedCount; ++i) gSetOverlayCellMarker(g_MarkedCells[i][0], g_MarkedCells[i][1], 0x80, 0);
    g_MarkedCount = 0;
    gClearRangeOverlay();
}

int32_t gWorldToCell(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    // The cast rounds towards zero, so -5 would fall into cell 0 beside 5. The step down puts it
    // in cell -1, which gIsCellOnMap rejects.
    if (v < 0.0f) --c;
    return c;
}

bool gIsCellOnMap(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kMapCells && cz < kMapCells; }

bool gIsCellInRange(int32_t ux, int32_t uz, int32_t x, int32_t z, int32_t range, int32_t shape) {
    // Distance is counted in steps along the axes, so the plain range is a diamond that includes
    // the unit's own cell.
    if (std::abs(x - ux) + std::abs(z - uz) > range) return false;
    // Shape 1 keeps the four straight arms: one coordinate must match and the other differ. From
    // 5,5 with range 2, cell 5,7 passes, while 6,6 and the unit's own cell do not.
    if (shape == 1) return (x == ux) != (z == uz);
    return true;
}

// Adds marks without clearing old ones, so gSelectTargetArea clears the overlay before calling it.
// Cells of height 0 have no ground and stay unmarked.
void gMarkRangeCells(const clsCharacter& unit, int32_t distance, int32_t shape) {
    for (int32_t z = 0; z < kMapCells; ++z) {
        for (int32_t x = 0; x < kMapCells; ++x) {
            if (gGetCellStandHeight(x, z) == 0.0f) continue;
            if (gIsCellInRange(unit.mCellX, unit.mCellZ, x, z, distance, shape)) gSetRangeOverlayCell(x, z, 1, 0);
        }
    }
}

// Fires on the first call of a hold, on the 20th, and every fifth call after that, because the
// counter falls back from 25 to 20. The caller owns the counter and has to reset it on release.
bool gStepDirectionRepeat(int32_t& counter, bool held) {
    if (!held) {
        counter = 0;
        return false;
    }
    ++counter;
    if (counter >= 25) {
        counter = 20;
        return true;
    }
    return counter == 1 || counter == 20;
}

// Computes the damage of walking the given cells without applying it, so Settle decides what to do
// with it. Damage falls on SP or HP for the whole route, never on both, and a negative result is
// healing. With no record or no steps both outputs are 0.
void gTrialRouteDamage(const clsCharacter& u, const int16_t* xs, const int16_t* zs, int32_t steps, int64_t* hpDamage,
                       int64_t* spDamage) {
    int64_t hp = 0, sp = 0;
    const stcCharaRecord* r = u.mRecord;
    if (r == nullptr) {
        *hpDamage = *spDamage = 0;
        return;
    }
    const bool onSp = u.mHasAreaEffect42();
    const int64_t maxHp = r->stat[0], maxSp = r->stat[1];
    for (int32_t i = 0; i < steps; ++i) {
        const int64_t n = u.mGetAreaEffectAt(57, xs[i], zs[i]);
        // Five percent of the maximum per point of effect, rounded down at each step: with a
        // maximum of 250 and n = 1 a step costs 12, so two steps cost 24 and not 25.
        int64_t amount = onSp ? n * maxSp * 5 / 100 : n * maxHp * 5 / 100;
        if (u.mGetAreaEffectAt(37, xs[i], zs[i]) != 0) amount = -amount;
        (onSp ? sp : hp) += amount;
    }
    // The result stays between 1 and the maximum.
    const auto hold = [](int64_t damage, int64_t current, int64_t max) {
        // With 30 HP left, a damage of 50 is cut to 29. The next line caps healing the same way:
        // at 95 of 100, -20 becomes -5.
        if (current - damage < 1) damage = current - 1;
        if (current - damage > max) damage = current - max;
        return damage;
    };
    *hpDamage = hp != 0 ? hold(hp, r->hp, maxHp) : 0;
    *spDamage = sp != 0 ? hold(sp, r->sp, maxSp) : 0;
}

// Adding the signed totals back also removes trial healing. The totals are then cleared, so a
// second call changes nothing.
void gUndoTrialDamage(clsCharacter& u) {
    if (u.mRecord != nullptr) {
        u.mRecord->sp += u.mGetSpDamageTotal();
        u.mRecord->hp += u.mGetDamageTotal();
    }
    u.mSetDamageTotal(0);
    u.mSetSpDamageTotal(0);
}

// The order of the tests is the priority, as the first match is shown. Several apply just when no
// target was found: with two cells out of reach and one target, 30053 is passed over and the later
// rules decide. mBlocked has no text of its own here.
uint32_t gTargetAreaMessage(const stcAreaCheck& c) {
    if (c.mLandingBlocked > 0) return 30071;
    if (c.mOutOfReach > 0 && c.mTargets == 0) return 30053;
    if (c.mOutOfReach == 0 && c.mShielded == 0 && c.mTargets == 0) return 30052;
    if (c.mKind3BeyondLimits) return 30035;
    if (c.mKind2BeyondLimits) return 30072;
    if (c.mShielded > 0 && c.mTargets == 0) return 30018;
    if (c.mExcluded > 0) return 30012;
    if (c.mOutOfRange) return 30058;
    return 0;
}

int32_t gQueueActionWithRepeats(const stcBattleAction& action, int32_t repeats) {
    int32_t written = 0;
    for (int32_t i = 0; i < repeats; ++i) {
        stcBattleAction* slot = gNextActionSlot();
        // A full queue ends the loop early, so the returned number can be below the number asked
        // for.
        if (slot == nullptr) break;
        *slot = action;
        gAppendActionSlot();
        ++written;
    }
    return written;
}

// Has to run before the unit walks while aiming: it builds the range whose cell values limit the
// steps, and stores the position to which Settle returns a refused unit. It also resets the skill
// list and any leftover step state.
void gPrepareTargetMove(clsCharacter& u) {
    W().mSavedListCursor = 0;
    g_BattleMenuWork.mSkillListRow = g_BattleMenuWork.mSkillListFirst = 0;
    T().mMoveLock = 0;
    T().mMoveActive = 0;
    gBuildUnitMoveRange(&g_HexMap, u, 0);
    T().mOriginX = static_cast<int32_t>(u.mPos[0]);
    T().mOriginZ = static_cast<int32_t>(u.mPos[2]);
}

bool gCanMoveWhileTargeting(const clsCharacter& u) {
    // Either menu test is enough, but byte6155 must be 0 as well. A unit without a record skips
    // that last check.
    return (u.mMenuTestMove() || u.mMenuTestMove2()) && (u.mRecord == nullptr || u.mRecord->byte6155 == 0);
}

// Settle runs this after both outcomes, once the unit's cell is set, so the refresh works with the
// place where the unit now stands.
void gRefreshAfterTargetMove(clsCharacter& u) {
    gRefreshUnitAreas(&u, true);
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
}

// ---------------------------------------------------------------- the phase

void gSelectSkillArea(int32_t moveValue, bool cannotStay, bool outOfRange) {
    clsCharacter* up = Acting();
    if (up == nullptr) return;
    clsCharacter& u = *up;
    stcBattleWork& w = W();
    const int32_t skillId = SkillIdOf(u);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
    gMarkTargetArea(w.mAreaChoice + 1, w.mAreaFacing, cx, cz);
    gHideTargetMarkers(kSubCursorCount);
    // Comes before the walk, which reads the area facing that this may change.
    TurnToPointer(u, cx, cz);

    stcBattleAction trial;
    trial.mClear();
    trial.mAddActor(u.mUnitIndex);
    trial.mSetSkill(skillId, w.mAreaChoice + 1);
    int32_t problems = 0;
    stcAreaWalk walk = WalkArea(u, row, skillId, trial, cx, cz, &problems);
    walk.mCheck.mOutOfRange = outOfRange;
    if (w.mRange > 0) {
        // Follows the walk because the facing can depend on the targets found. At range 0 the
        // unit's own facing is copied at the confirm instead.
        const int32_t angle = PreviewFacing(u, trial, cx, cz);
        trial.mFacing = static_cast<int16_t>(angle);
    }

    const bool confirm = NewPress(kConfirm) || MouseDown(kLeftButton);
    const uint32_t message = gTargetAreaMessage(walk.mCheck);
    bool warning = false;
    if (message != 0) gDrawHelpBar(gGetText(message), g_UiColorBase, 27, 40, 480);
    if (message == 0 && walk.mCheck.mTargets > 0) {
        // Targets on the player's side: a friendly-fire warning, unless the
        // skill heals or strengthens.
        const int32_t type = row != nullptr ? row->mBytes[kMagicDatType] : 0;
        int32_t friends = 0;
        for (int32_t i = 0; i < trial.mTargetCount; ++i) {
            const clsCharacter* t = gGetBattleUnit(trial.mTargets[i]);
            if (t != nullptr && t->mRecord != nullptr && t->mRecord->origin == gGetBattleKindCode()) ++friends;
        }
        // Skill 13081 and types 4 and 5 give no warning. The warning changes the display but does
        // not stop a confirm.
        if (friends > 0 && skillId != 13081 && type != 4 && type != 5) {
            gDrawHelpBar(gGetText(30059), g_UiColorRed, 67, 40, 480);
            warning = true;
        }
        PulseTargets(trial, skillId);
    }
    stcSkillPreviewShown shown{};
    shown.mMessage = message != 0;
    shown.mWarning = warning;
    shown.mMoveValue = moveValue;
    shown.mPreviewKind = row != nullptr ? row->mBytes[kMagicDatType] : 0;
    shown.mSkillId = skillId;
    shown.mEffectCells = walk.mEffectCells;
    gDrawSkillPreviewWindows(u, trial, shown);
    // A confirm is ignored while the unit is still travelling or a step is locked, since the cell
    // and the position do not yet agree.
    if (!confirm || u.mMoveFramesLeft > 0 || T().mMoveLock != 0) return;
    gDisableInputThisFrame();
    g_Cursor.mSetPosition(CellCentre(cx), g_Cursor.mPos[1], CellCentre(cz));
    if (outOfRange || cannotStay) {
        gPlaySe(kSeRefused);
        return;
    }
    // Nothing is queued when the queue is full, no target was found, or a cell refused. The test
    // comes before any change to the unit, so a refusal leaves the player aiming.
    if (gNextActionSlot() == nullptr || walk.mCheck.mTargets == 0 || problems != 0) {
        gPlaySe(kSeRefused);
        return;
    }
    stcBattleAction action = trial;
    // Stores the centre of the cell in world units: cell 5 becomes 66.
    action.mTargetX = static_cast<int16_t>(cx * 12 + 6);
    action.mTargetZ = static_cast<int16_t>(cz * 12 + 6);
    if (w.mRange == 0) {
        action.mFacing = u.mFacing;
    } else {
        u.mSetFacing(action.mFacing);
    }
    // Game flag 4094 or a missing record makes the skill free. Otherwise the cost depends on the
    // area choice as well as on the skill.
    action.mSpCost = Flag(4094) || u.mRecord == nullptr
                         ? 0
                         : u.mRecord->mCalcSkillSpCost(static_cast<uint16_t>(skillId), w.mAreaChoice + 1);
    if (w.mRange == 0) action.mFacing = u.mFacing;
    ResetMarkedColours();
    Commit(u, action, skillId, cx, cz);
}

void gDrawSkillPreviewWindows(const clsCharacter& u, const stcBattleAction& preview, const stcSkillPreviewShown& shown) {
    // Moves the windows down by 40 while the help bar shows a message or warning. For a kind 2
    // skill with a warning, the preview sits at y 67, the queue strip at 206, 50 and the counter
    // at y 67.
    const int32_t v = shown.mMessage || shown.mWarning ? 40 : 0;
    const stcFieldHudHooks& hud = gFieldHudHooks();
    const int32_t height = static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]));
    if (shown.mMoveValue != 0) {
        // Moving while aiming: the cursor cell's information instead of the
        // preview.
        const bool info = gDrawCellEffectInfo(v + 27) > 0;
        gDrawActionQueueStrip(0, shown.mWarning ? v + 10 : v, 0);
        hud.mDrawCornerCounter(info ? v + 67 : v + 27, height);
        return;
    }
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    const bool plainKind = shown.mPreviewKind < 4 || shown.mPreviewKind > 6;
    int32_t targets[kActionTargetCapacity];
    // Clamped to the size of the local array, so an odd count cannot overrun the copy below.
    const int32_t count = preview.mTargetCount < 0 ? 0
                          : (preview.mTargetCount > kActionTargetCapacity ? kActionTargetCapacity : preview.mTargetCount);
    for (int32_t i = 0; i < count; ++i) targets[i] = preview.mTargets[i];
    if (!shown.mMessage && !shown.mWarning) {
        const int32_t unit = g_BattleWork.mPreviewUnit;
        gBattleTaskHooks().mDrawUnitSummary(48, 321, unit, 0);
        if (clsCharacter* p = gGetBattleUnit(unit)) hooks.mUnitCommitteeIcons(96, 281, p);
        if (shown.mPreviewKind <= 3)
            hooks.mSkillPreview(48, 27, &preview, &u, targets, count, shown.mEffectCells, shown.mSkillId);
    } else if (!shown.mMessage && plainKind) {
        hooks.mSkillPreview(48, 67, &preview, &u, targets, count, shown.mEffectCells, shown.mSkillId);
    }
    // The strip starts at x 206 to leave room for the preview window, and at 0 for kinds 4 to 6 or
    // when a message replaces the preview.
    gDrawActionQueueStrip(plainKind && !shown.mMessage ? 206 : 0, v + 10, 0);
    hud.mDrawCornerCounter(v + 27, height);
}

// One pass of the aiming phase. Waiting for the hint script and for the cursor's return end the
// pass early, so input is handled after both. Movement comes before the range test and the skill
// handler, which need the cells it leaves behind.
int32_t gSelectTargetArea() {
    clsCharacter* up = Acting();
    if (up == nullptr) {
        gPopBattlePhase();
        return 0;
    }
    clsCharacter& u = *up;
    stcBattleWork& w = W();
    stcTargetSelectState& t = T();
    ResetMarkedColours();
    const int32_t skillId = SkillIdOf(u);
    if (skillId != kReviveSkill) gReadCameraRotateInput();
    g_Cursor.mMouseDrag(&g_GameCamera);

    // The battle hint script.
    const int32_t hint = Flag(3433) ? 3600020 : 3600001;
    if (script.mIsScriptRunning(hint)) {
        // Remembers that the script ran, so that the first call after it ends sends the cursor
        // back to the unit.
        t.mScriptWait = 1;
        return 0;
    }
    if (t.mScriptWait != 0) {
        t.mScriptWait = 0;
        g_Cursor.mMoveTo(u.mPos[0], u.mPos[1], u.mPos[2], 10.0f);
        t.mCursorReturnFrames = 10;
        t.mCursorReturn = 1;
        return 0;
    }
    if (t.mCursorReturn != 0) {
        // Set to 10 to match the cursor's travel, this reaches 0 on the tenth call. That call
        // still returns, and aiming resumes on the next one.
        if (--t.mCursorReturnFrames <= 0) {
            t.mCursorReturn = 0;
            const int32_t hx = gWorldToCell(u.mHomePos[0]), hz = gWorldToCell(u.mHomePos[2]);
            // A unit found away from its home cell with its move uncounted has the move counted
            // here. State 2 makes Cancel leave it where it is.
            if (u.mMoveState == 0 && (u.mCellX != hx || u.mCellZ != hz)) {
                u.mMoveState = 2;
                u.mAddMoveCount(1);
            }
        }
        return 0;
    }

    if (t.mMoveLock == 0) {
        u.mGravity = 0.163f;
        u.mVel[1] = 0.0f;
    }
    bool cannotStay = false;
    int32_t moveValue = 0;
    bool moving = false;
    if (t.mMoveLock > 0) --t.mMoveLock;
    // No walking once the first of two linked actions is queued.
    const bool wantsMove = Held(kHoldMove) && gCanMoveWhileTargeting(u) && w.mLinkCount == 0;
    if (w.mRange == 0) {
        gSetDirectionInputMode(2);
        if (wantsMove && skillId != kReviveSkill) {
            moving = true;
            MoveWhileAiming(u, 0, &moveValue);
        } else {
            // Runs when the move button has been released and the unit has arrived. Until then
            // mMoveActive stays set, which blocks Cancel.
            if (u.mMoveFramesLeft <= 0 && t.mMoveActive != 0 && t.mMoveLock == 0) cannotStay = Settle(u);
            const int32_t d = gCameraReadDirection(false);
            if (d >= 0) {
                // Turns a direction into an area facing: 2 (+z) gives 0, 3 gives 1, 0 gives 2 and
                // 1 gives 3, in step with the angles of FacingAngleOfDirection divided by 90.
                w.mAreaFacing = (d - 2) & 3;
                if (skillId != kReviveSkill) u.mSetFacing(FacingAngleOfDirection(d));
            }
        }
    } else {
        if (wantsMove) {
            moving = true;
            MoveWhileAiming(u, w.mRange, &moveValue);
        } else {
            if (u.mMoveFramesLeft <= 0 && t.mMoveActive != 0 && t.mMoveLock == 0) cannotStay = Settle(u);
            gSetDirectionInputMode(1);
            gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
        }
        const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
        // With straight arms the area turns by itself to point from the unit to the cursor. Other
        // shapes are turned by the rotate button, and not for area choice 0.
        if (w.mRangeShape == 1) {
            w.mAreaFacing = AngleToFacing(gGetFacingAngle(cx, cz, u.mCellX, u.mCellZ));
        } else if ((NewPress(kRotate) || MouseDown(kRotateMouse)) && w.mAreaChoice > 0) {
            w.mAreaFacing = (w.mAreaFacing + 1) % 4;
            gDisableInputThisFrame();
            gPlaySeRate(7, 14100);
        }
    }

    // The range.
    const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
    gClearRangeOverlay();
    // Hidden during a walk, since the range is drawn around the unit's cell. The range test below
    // is made in either case.
    if (!moving) gMarkRangeCells(u, w.mRange, w.mRangeShape);
    const bool outOfRange = !gIsCellInRange(u.mCellX, u.mCellZ, cx, cz, w.mRange, w.mRangeShape);

    if (IsPlacementSkill(skillId)) {
        gSelectPlacementCell(cannotStay, outOfRange);
    } else if (skillId == kReviveSkill) {
        gSelectReviveTarget(cannotStay, outOfRange);
        if (gGetBattlePhase() != BATTLE_PHASE_TARGET_AREA) gClearTargetMarks();
        return 0;  // the revive list has a cancel of its own
    } else {
        gSelectSkillArea(moving ? moveValue : 0, cannotStay, outOfRange);
    }
    // A commit has already changed the phase, so popping here as well would leave the wrong one.
    // The second test is separate so that it also catches a cancel made on this line.
    if (gGetBattlePhase() == BATTLE_PHASE_TARGET_AREA) Cancel(u);
    if (gGetBattlePhase() != BATTLE_PHASE_TARGET_AREA) gClearTargetMarks();
    return 0;
}

void gBattlePhaseTargetArea() { gSelectTargetArea(); }
