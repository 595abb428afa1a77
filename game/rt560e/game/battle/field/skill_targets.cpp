/*
 * Works out which units a skill hits from a given aim, and whether it may be used at all. The
 * gather clears and refills the battle action, checks stacking and reach, then picks targets cell
 * by cell or, for three skills, unit by unit. The pickers return a unit index or -1 and count
 * their reasons in a verdict, some of which refuse the whole skill. Guarding units then take hits
 * for those behind or in front of them, and knockback paths are laid last, over the final targets.
 * Side results go into one shared marks object, which the next gather resets.
 */
#include "game/rt560e/game/battle/field/skill_targets.h"

#include <cstdlib>
#include <cstring>

#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/battle/field/ai_skill_candidates.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"

// There is a single set of marks, so results have to be read before another gather starts.
stcSkillGatherMarks g_SkillGatherMarks;

namespace {

// These three are byte offsets into the skill row, each read as an on or off switch.
constexpr size_t kRowRestrictedTargets = 354;
constexpr size_t kRowShields = 355;
constexpr size_t kRowMarksCells = 340;
constexpr int32_t kRecordRejectsSpecial = 13;

constexpr int32_t kCells = kBattleGridCells;

bool OnGrid(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kCells && z < kCells; }
// A height of 0 stands for a cell without ground, so cells off the grid fail the same ground tests
// as holes in the map.
float StandAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_CellStandHeight[gBattleCellIndex(x, z)] : 0.0f; }
// Off the grid the code is 254. Knockback accepts only 255, so a path cannot leave the map.
int32_t CodeAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_TacticsCellCode[gBattleCellIndex(x, z)] : 254; }

bool IsSupport(const stcMagicDatRow* row) { return gIsSupportSkillRow(row); }
bool IsLiving(const clsCharacter& u) {
    return u.mActive != 0 && gGetCharacterLifeState(u.mRecord) != 2 &&
           !(u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523());
}
bool IsObject(const clsCharacter& u) { return gUnitIsObject(u); }
int32_t Family(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->classFamily : 0; }
int32_t Group(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->classGroup : 0; }
int32_t ClassId(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->classId : 0; }
// A missing record gives -1, which compares equal for two units that both lack one.
int32_t Team(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->origin : -1; }

bool OnGimmickCell(const clsCharacter& u) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    const int32_t x = u.mCellX, z = u.mCellZ;
    return g.mIsOtherOnCell(x, z) || g.mIsKind11OnCell(x, z) || g.mIsKind12OnCell(x, z) || g.mIsSubOnCell(x, z);
}

// Reads actor slot 0 of the action, so the actor must be added before any picker or shield step
// runs.
const clsCharacter* ActorOf(const stcBattleAction* action) { return gGetBattleUnit(action->mGetActor(0)); }

bool Has806(const clsCharacter& actor) { return actor.mRecord != nullptr && gHasPassiveSkill(actor.mRecord, 806); }

// The area block of a unit for the actor: area effect 22 under the actor
// for a unit within distance 1 (not the actor), else area effect 23.
bool AreaBlocked(const clsCharacter& unit, const clsCharacter& actor) {
    // The near case returns at once, so area effect 23 is not asked for neighbours, and the actor
    // does not block itself.
    if (gUnitsWithinDistance(unit, actor, 1)) return &unit != &actor && actor.mGetAreaEffect(22) > 0;
    return actor.mGetAreaEffect(23) > 0;
}

// The class tests of skill 13101 (and 13202, 13132) on a unit.
bool Is13101Excluded(const clsCharacter& u) {
    const int32_t id = ClassId(u);
    return id == 4810 || id == 4811 || Group(u) == 51 || Group(u) == 52 || Family(u) == 500;
}

void ResetMarks(const stcBattleAction* action) {
    stcSkillGatherMarks& m = g_SkillGatherMarks;
    // The friendly fire mark is an input to the pickers and not a result, so it is carried across
    // the clear.
    const uint8_t friendlyFire = m.mFriendlyFire;
    std::memset(&m, 0, sizeof m);
    m.mFriendlyFire = friendlyFire;
    m.mAction = action;
    // After the clear a 0 would read as a real cell, so unused hit cells are set to -1.
    for (int32_t i = 0; i < 162; ++i) m.mHitCellX[i] = m.mHitCellZ[i] = -1;
}

// Whether unit b lies beyond unit a seen from the actor, along the quarter.
bool LiesBeyond(int32_t quarter, const clsCharacter& a, const clsCharacter& b) {
    // Equal coordinates count as beyond. For quarter 1 and unit a at x 5, a unit at x 5 or 7
    // passes and one at x 4 does not. Any quarter outside 1 to 3 uses the last case.
    switch (quarter) {
    case 1: return b.mCellX >= a.mCellX;
    case 2: return b.mCellZ <= a.mCellZ;
    case 3: return b.mCellX <= a.mCellX;
    default: return b.mCellZ >= a.mCellZ;
    }
}

// Columns (mode 1) for the z quarters, rows (mode 2) for the x quarters.
int32_t LineAxis(int32_t quarter) { return quarter == 1 || quarter == 3 ? 2 : 1; }

}  // namespace

// The record plays no part in this and the next two tests, and a missing row answers false.
bool gSkillHasRestrictedTargets(const stcCharaRecord*, const stcMagicDatRow* row) {
    return row != nullptr && row->mBytes[kRowRestrictedTargets] != 0;
}
bool gSkillShieldsTargets(const stcCharaRecord*, const stcMagicDatRow* row) {
    return row != nullptr && row->mBytes[kRowShields] != 0;
}
bool gSkillMarksCells(const stcCharaRecord*, const stcMagicDatRow* row) {
    return row != nullptr && row->mBytes[kRowMarksCells] != 0;
}
// Returns a reference into the record, so a caller can set the mark as well as read it.
uint8_t& gRecordRejectsSpecial(stcCharaRecord& r) { return r.reserve[kRecordRejectsSpecial]; }
bool gUnitRejectsSpecialSkill(const clsCharacter& unit) {
    return unit.mRecord != nullptr && gRecordRejectsSpecial(*unit.mRecord) != 0;
}

// Finds the unit a single area cell hits, with f as the cell's ground height relative to the
// actor. A unit that fails an early test is skipped and the search goes on, but the first one to
// reach the kind test on a hit cell settles the cell, even when the answer is -1. The verdict
// counters tell the caller why nothing was picked.
int32_t gPickCellTarget(const stcBattleAction* action, const stcMagicDatRow* row, const stcSkillAreaCell& cell,
                        float f, stcSkillCellVerdict* verdict) {
    const clsCharacter* actorPtr = ActorOf(action);
    if (actorPtr == nullptr || row == nullptr || verdict == nullptr) return -1;
    const clsCharacter& actor = *actorPtr;
    const int32_t id = gMagicRowId(row);
    const bool support = IsSupport(row);
    // Kinds 1 and 3 look for a target, while kind 2 is a cell that has to be free of fighters.
    const bool hitCell = cell.kind == 1 || cell.kind == 3;
    for (int32_t i = 0; i < kAiUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!IsLiving(u)) continue;
        // 1.
        if (id == 13101 && (Is13101Excluded(u) || OnGimmickCell(u) || &u == &actor)) continue;
        if (id == 13081 && OnGimmickCell(u)) continue;
        // 2.
        if (id != 13171) {
            if (id == 13093 && Family(u) != 500) continue;
            if (id == 10905 && Group(u) != 48) continue;
        }
        // The actor can be hit by its own skill only if it is a support skill, and not by 13171
        // even then.
        if (&u == &actor && (!support || id == 13171)) continue;
        // 3.
        if (!support && g_SkillGatherMarks.mFriendlyFire != 0 && Has806(actor) && Team(u) == Team(actor)) continue;
        // 4.
        if (hitCell && action->mHasTarget(i)) continue;
        // 5.
        if (!u.mOccupiesCell(cell.x, cell.z)) continue;
        float d = f;
        if (IsObject(u)) {
            // A fighter on the cell takes the hit ahead of any object there.
            if (gGetObjectCellFighterCount(cell.x, cell.z) != 0) continue;
            // Only the object whose adjusted height equals the cell's top height is hit, so the
            // lower ones of a stack are passed over. The comparison is exact.
            if (u.mPos[1] - u.mClassHeight != gGetObjectCellTopHeight(cell.x, cell.z)) continue;
            d = f + u.mClassHeight;
        }
        // A carried unit is not hit by itself.
        if (u.mCarriedBy >= 0) continue;
        // A merged unit is measured from its own position, because the ground height of the cell
        // does not describe where it is.
        if (!IsObject(u) && u.mIsMerged()) d = u.mPos[1] - actor.mPos[1];
        // 6.
        const bool blocked = AreaBlocked(u, actor);
        // 7.
        if (id == 911 && gUnitHoldState(u) != 0) continue;
        if (id == 915 && gUnitHoldState(u) != 1) continue;
        // 8.
        if (hitCell) {
            const bool out = !gIsWithinVerticalReach(actor, row, d);
            if (out) ++verdict->mOutOfReach;
            // This only counts; the unit may still be returned as a hit. The gather sees the
            // counter afterwards and refuses the skill.
            if (gSkillHasRestrictedTargets(actor.mRecord, row) && !gUnitTakesRestrictedSkill(u)) ++verdict->mRestricted;
            bool special = false;
            if ((id == 956 || id == 13081) && (gUnitRejectsSpecialSkill(u) || OnGimmickCell(u))) {
                special = true;
                ++verdict->mSpecialFailure;
            }
            // A unit is returned only if it is in reach, not blocked and not a special failure. A
            // blocked one is counted as blocked even when it is also out of reach.
            if (!out || blocked) {
                if (blocked) ++verdict->mAreaBlock;
                else if (!special) return i;
            }
            return -1;
        }
        // 9.
        if (cell.kind == 2 && !IsObject(u)) {
            // Objects do not get here, so an object on a kind 2 cell does not count as occupying
            // it.
            ++verdict->mOccupiedFree;
            return -1;
        }
    }
    return -1;
}

// Tests one unit for the skills that choose by unit and not by area. No cell and no vertical reach
// are involved, so the only reason it counts is an area block; the other failures just return -1.
int32_t gPickUnitTarget(const stcBattleAction* action, const stcMagicDatRow* row, int32_t unitIndex,
                        stcSkillCellVerdict* verdict) {
    const clsCharacter* actorPtr = ActorOf(action);
    const clsCharacter* unitPtr = gGetBattleUnit(unitIndex);
    if (actorPtr == nullptr || unitPtr == nullptr || row == nullptr || verdict == nullptr) return -1;
    const clsCharacter& actor = *actorPtr;
    const clsCharacter& u = *unitPtr;
    if (!IsLiving(u)) return -1;
    const int32_t id = gMagicRowId(row);
    const bool support = IsSupport(row);
    const bool sameTeam = Team(u) == Team(actor);
    if (id == 13101 && (Is13101Excluded(u) || OnGimmickCell(u) || &u == &actor)) return -1;
    if (id == 13081 && OnGimmickCell(u)) return -1;
    if (id == 13171 && &u == &actor) return -1;
    const bool classOut = ClassId(u) == 4810 || ClassId(u) == 4811 || Group(u) == 51 || Family(u) == 500 ||
                          (ClassId(u) >= 5100 && ClassId(u) <= 5299);
    // The three skills treat the actor's team differently: 13202 spares it only if the actor has
    // passive 806, 13132 leaves it out entirely, and 13211 accepts nobody else.
    if (id == 13202 && (classOut || (sameTeam && Has806(actor)))) return -1;
    if (id == 13132 && (classOut || sameTeam)) return -1;
    if (id == 13211 && !sameTeam) return -1;
    if (&u == &actor && !support) return -1;
    if (!support && g_SkillGatherMarks.mFriendlyFire != 0 && Has806(actor) && sameTeam) return -1;
    // Same object rule as for cells, applied to the cell the object stands on: no fighter there,
    // and it must be the top object.
    if (IsObject(u) && (gGetObjectCellFighterCount(u.mCellX, u.mCellZ) != 0 ||
                        u.mPos[1] - u.mClassHeight != gGetObjectCellTopHeight(u.mCellX, u.mCellZ)))
        return -1;
    if (u.mCarriedBy >= 0) return -1;
    if (id == 911 && gUnitHoldState(u) != 0) return -1;
    if (id == 915 && gUnitHoldState(u) != 1) return -1;
    if (AreaBlocked(u, actor)) {
        ++verdict->mAreaBlock;
        return -1;
    }
    return unitIndex;
}

// Removes at most one target that stands behind a guarding one. Returns 0 after a removal and 1
// when nothing is left to drop, so the caller repeats it until it gives 1.
int32_t gDropShieldedTargets(stcBattleAction* action) {
    const clsCharacter* actor = ActorOf(action);
    if (actor == nullptr) return 1;
    for (int32_t i = 0; i < action->mGetTargetCount(); ++i) {
        const clsCharacter* a = gGetBattleUnit(action->mGetTarget(i));
        if (a == nullptr || !a->mIsGuarding()) continue;
        const int32_t quarter = gFacingQuarter(gGetFacingAngle(a->mCellX, a->mCellZ, actor->mCellX, actor->mCellZ));
        // Alignment is tested on the axis of the hit, so a guard covers only units on its own
        // line.
        const int32_t axis = LineAxis(quarter);
        for (int32_t j = 0; j < action->mGetTargetCount(); ++j) {
            if (j == i) continue;
            const clsCharacter* b = gGetBattleUnit(action->mGetTarget(j));
            if (b == nullptr || !LiesBeyond(quarter, *a, *b)) continue;
            if (!a->mIsAlignedWithUnitAt(a->mCellX, a->mCellZ, *b, b->mCellX, b->mCellZ, axis)) continue;
            action->mRemoveTarget(j);
            g_SkillGatherMarks.mShielding[a->mUnitIndex] = 1;
            // Leaves after one removal, so the loops do not go on with indexes from before the
            // list changed.
            return 0;
        }
    }
    return 1;
}

// Lets a guarding merged unit that was not targeted take the place of targets on its line. It
// needs an occupied cell inside the area, within vertical reach and not blocked, and at least one
// target it can replace.
void gAddShieldingMergedUnits(stcBattleAction* action, const stcMagicDatRow* row, int32_t shape, int32_t cx,
                              int32_t cz, int32_t rotation) {
    const clsCharacter* actorPtr = ActorOf(action);
    if (actorPtr == nullptr) return;
    const clsCharacter& actor = *actorPtr;
    const int32_t cells = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(shape));
    for (int32_t i = 0; i < kAiUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mActive == 0 || u.mCarriedBy >= 0 || !u.mIsGuarding() || !u.mIsMerged() || action->mHasTarget(i)) continue;
        int32_t slot = -1, hx = 0, hz = 0;
        for (int32_t k = 0; k < cells && slot < 0; ++k) {
            uint8_t out[3];
            g_AttackMapDataBase.mGetCell(out, g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(shape), k),
                                         rotation, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
            // Kind 2 cells do not hit anything, so they cannot bring the guard into play.
            if (out[2] == 2 || !OnGrid(out[0], out[1]) || !u.mOccupiesCell(out[0], out[1])) continue;
            if (!gIsWithinVerticalReach(actor, row, u.mPos[1] - actor.mPos[1]) || AreaBlocked(u, actor)) continue;
            // The first matching cell wins and its index later serves as the target slot, matching
            // how the gather numbers its slots.
            slot = k;
            hx = out[0];
            hz = out[1];
        }
        if (slot < 0) continue;
        const int32_t quarter = gFacingQuarter(gGetFacingAngle(u.mCellX, u.mCellZ, actor.mCellX, actor.mCellZ));
        const int32_t axis = LineAxis(quarter);
        bool removed = false;
        // Walks from the last target to the first, so a removal does not disturb the entries still
        // to be visited. The arguments of the beyond test are swapped compared with the drop step:
        // here the guard has to be the farther one.
        for (int32_t j = action->mGetTargetCount() - 1; j >= 0; --j) {
            const clsCharacter* b = gGetBattleUnit(action->mGetTarget(j));
            // Targets between the shielder and the actor, on its line.
            if (b == nullptr || !LiesBeyond(quarter, *b, u)) continue;
            if (!u.mIsAlignedWithUnitAt(u.mCellX, u.mCellZ, *b, b->mCellX, b->mCellZ, axis)) continue;
            action->mRemoveTarget(j);
            removed = true;
        }
        // A guard that replaced nobody is not drawn into the skill.
        if (!removed) continue;
        action->mAddTarget(slot, i);
        // The hit cell is kept because it can differ from the unit's own cell.
        g_SkillGatherMarks.mShielding[i] = 1;
        g_SkillGatherMarks.mHitCellX[i] = static_cast<int16_t>(hx);
        g_SkillGatherMarks.mHitCellZ[i] = static_cast<int16_t>(hz);
    }
}

// Records for each target slot the cells it is pushed through, stopping at the first cell it
// cannot enter. Entry 0 is the starting cell and is part of the length, so a length of 1 means no
// movement.
void gBuildKnockbackPaths(stcBattleAction* action, const stcMagicDatRow* row) {
    const clsCharacter* actorPtr = ActorOf(action);
    if (actorPtr == nullptr) return;
    const clsCharacter& actor = *actorPtr;
    const stcCharaRecord* record = actor.mRecord;
    if (!gHasMagicKnockback(record, row)) return;
    const int32_t distance = gGetMagicKnockback(record, row);
    const int32_t up = gGetMagicKnockbackRise(record, row);
    const int32_t down = gGetMagicKnockbackDrop(record, row);
    stcSkillGatherMarks& m = g_SkillGatherMarks;
    for (int32_t slot = 0; slot < kGatherSlotCount; ++slot) {
        const clsCharacter* unitPtr = gGetBattleUnit(action->mGetSlotUnit(slot));
        if (unitPtr == nullptr) continue;
        const clsCharacter& u = *unitPtr;
        // Done anew for each unit, ahead of the cell codes read in the loop below.
        g_TacticsMap.mBuildLineMap(u, 0);
        const int32_t step = gQuarterToStep(gFacingQuarter(gGetFacingAngle(u.mCellX, u.mCellZ, actor.mCellX,
                                                                            actor.mCellZ)));
        const int32_t sx = gStepX(step), sz = gStepZ(step);
        int32_t x = u.mCellX, z = u.mCellZ;
        m.mPushX[slot][0] = static_cast<int16_t>(x);
        m.mPushZ[slot][0] = static_cast<int16_t>(z);
        m.mPushLength[slot] = 1;
        // Heights are negated so that a higher cell gives a larger value. Stand heights of -10 and
        // then -14 become 10 and 14, a rise of 4, which stops the push at a rise limit of 3.
        float h = -StandAt(x, z);
        // The class height counts only for an object's first step, since h is replaced by the
        // plain cell height after each move.
        if (IsObject(u)) h -= u.mClassHeight;
        // The capacity test keeps long knockback inside the path arrays. With distance 3 and the
        // third cell blocked, the length ends at 3: the start and two steps.
        for (int32_t j = 1; j <= distance && j < kPushPathCapacity; ++j) {
            const int32_t nx = x + sx, nz = z + sz;
            if (!OnGrid(nx, nz) || CodeAt(nx, nz) != 255 || g_HexMap.mGetCellAttr(nx, nz) != 0 || StandAt(nx, nz) == 0.0f)
                break;
            const float nh = -StandAt(nx, nz);
            const float change = nh - h;
            if ((change > 0.0f && change > static_cast<float>(up)) || (change < 0.0f && -change > static_cast<float>(down)))
                break;
            m.mPushX[slot][j] = static_cast<int16_t>(nx);
            m.mPushZ[slot][j] = static_cast<int16_t>(nz);
            m.mPushLength[slot] = static_cast<int16_t>(j + 1);
            x = nx;
            z = nz;
            h = nh;
        }
    }
}

// Tells whether a unit can land on a cell. Both limits are inclusive, with the down limit passed
// first: a difference of -5 fails at a down limit of 4, and 0 is tested against the up limit.
bool gIsLandingCellOk(int32_t x, int32_t z, int32_t heightDifference, int32_t downLimit, int32_t upLimit) {
    if (!OnGrid(x, z) || g_MapGimmicks.mIsAnyOnCell(x, z) || StandAt(x, z) == 0.0f) return false;
    if (g_HexMap.mGetCellAttr(x, z) == 1 || gCanStandOnCell(nullptr, x, z) == 0) return false;
    return heightDifference >= 0 ? heightDifference <= upLimit : -heightDifference <= downLimit;
}

// Returns 0 when the skill can be used and 1 when it is refused. A refusal can leave the action
// partly filled, so its targets count only after a 0. The shape argument is used only when the
// skill has no attack shape of its own.
int32_t gGatherSkillTargets(stcBattleAction* action, int32_t actorIndex, int32_t skillId, int32_t levelOrShape,
                            int32_t cx, int32_t cz, int32_t rotation, clsHexMap*) {
    // No skill is not a refusal, and the action is left untouched.
    if (skillId == 0) return 0;
    if (action == nullptr) return 1;
    clsCharacter* actorPtr = gGetBattleUnit(actorIndex);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    if (actorPtr == nullptr || row == nullptr) return 1;
    clsCharacter& actor = *actorPtr;
    // 1. The queue's state and the stored aim and facing outlive the clear.
    const int8_t queueState = action->mQueueState, joinCount = action->mJoinCount, counterDepth = action->mCounterDepth;
    const int16_t aimX = action->mTargetX, aimZ = action->mTargetZ, facing = action->mFacing;
    action->mClear();
    action->mQueueState = queueState;
    action->mJoinCount = joinCount;
    action->mCounterDepth = counterDepth;
    action->mTargetX = aimX;
    action->mTargetZ = aimZ;
    action->mFacing = facing;
    // Has to come before the target search, because the pickers take their actor from the action.
    action->mAddActor(actorIndex);
    const int32_t ownShape = gGetMagicAttackMapId(actor.mRecord, row);
    const int32_t shape = ownShape != 0 ? ownShape : levelOrShape;
    action->mSetSkill(skillId, shape);
    ResetMarks(action);
    stcSkillGatherMarks& m = g_SkillGatherMarks;
    // 2. Units stacked on the actor: all of its side and at least one for a
    // group-95 skill, none for any other.
    int32_t stacked = 0;
    bool foreign = false;
    // The guard counter ends the walk even if the carrying links form a loop.
    for (int32_t k = actor.mCarrying, guard = 0; k >= 0 && guard < kAiUnitCount; ++guard) {
        const clsCharacter* s = gGetBattleUnit(k);
        if (s == nullptr || s->mActive == 0 || gGetCharacterLifeState(s->mRecord) == 2) break;
        ++stacked;
        if (s->mSide != actor.mSide) foreign = true;
        k = s->mCarrying;
    }
    // With one living ally carried, a group-95 skill passes this test and any other skill is
    // refused; with nobody carried it is the other way round.
    if (gIsSkillGroup95(static_cast<uint16_t>(skillId)) ? (stacked == 0 || foreign) : stacked != 0) return 1;
    // 3.
    if (ownShape == 0) {
        // Distance is the sum of both axes in cells of 12 units, rounded down: 30 along x and 12
        // along z give 3.5, which counts as 3. It uses the stored aim, which the cell loop later
        // overwrites in the action.
        const float dist = (std::abs(aimZ - actor.mPos[2]) + std::abs(aimX - actor.mPos[0])) / 12.0f;
        if (static_cast<int32_t>(dist) > actor.mGetSkillReach(row->mBytes)) return 1;
    }
    // 4.
    const bool byUnit = skillId == 13202 || skillId == 13132 || skillId == 13211;
    // These targets are appended in order and do not enter the hit count below, which covers only
    // targets found through cells.
    if (byUnit) {
        for (int32_t i = 0; i < kAiUnitCount; ++i) {
            stcSkillCellVerdict v = {};
            const int32_t hit = gPickUnitTarget(action, row, i, &v);
            if (hit >= 0) action->mAddTarget(action->mGetTargetCount(), hit);
        }
    }
    // 5.
    const int32_t cells = byUnit ? 1 : g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(shape));
    const bool marks = gSkillMarksCells(actor.mRecord, row);
    float sumX = 0.0f, sumZ = 0.0f;
    int32_t hits = 0, objects = 0;
    // Skills that choose by unit still pass through once, so that the aim and the checks of the
    // first cell are handled.
    for (int32_t i = 0; i < cells; ++i) {
        uint8_t out[3];
        g_AttackMapDataBase.mGetCell(out, g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(shape), i), rotation,
                                     static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
        const stcSkillAreaCell cell = {out[0], out[1], out[2]};
        const bool inside = OnGrid(cell.x, cell.z);
        const float f = StandAt(cell.x, cell.z) - actor.mPos[1];
        float g = f;
        const clsCharacter* top = inside ? gGetBattleUnit(gGetTopObjectAt(cell.x, cell.z)) : nullptr;
        // Reach to a cell topped by an object is measured with the object's height included and
        // cut to a whole number.
        if (top != nullptr && IsObject(*top)) g = static_cast<float>(static_cast<int32_t>(f + top->mClassHeight));
        if (i == 0) {
            // The first cell of the shape sets the aim to the middle of that cell: cell 3 gives 3
            // * 12 + 6 = 42.
            action->mTargetX = static_cast<int16_t>(cell.x * 12 + 6);
            action->mTargetZ = static_cast<int16_t>(cell.z * 12 + 6);
        }
        // An unreachable kind 3 cell refuses the whole skill, while a kind 1 cell out of reach
        // merely yields no target.
        if (cell.kind == 3 && !gIsWithinVerticalReach(actor, row, g)) return 1;
        if (cell.kind == 2) {
            // A kind 2 cell needs to be on the map with ground, no gimmick, attribute 0 and within
            // reach, or the skill is refused.
            if (!inside || g_MapGimmicks.mIsAnyOnCell(cell.x, cell.z) || StandAt(cell.x, cell.z) == 0.0f ||
                g_HexMap.mGetCellAttr(cell.x, cell.z) != 0 || !gIsWithinVerticalReach(actor, row, f))
                return 1;
        }
        if (!inside) continue;
        if (cell.kind == 1 || cell.kind == 3) {
            // Counted first and taken back on a hit, so the total ends as the hit cells without a
            // target: 8 cells with 3 hits leave 5.
            ++m.mPendingCells;
            if (marks && gIsWithinVerticalReach(actor, row, g)) action->mMarkCell(cell.x, cell.z);
        }
        stcSkillCellVerdict v = {};
        const int32_t hit = gPickCellTarget(action, row, cell, f, &v);
        if (hit >= 0) {
            const clsCharacter& h = g_BattleUnits[hit];
            // The slot is the cell index and not the running count, so slots can have gaps.
            action->mAddTarget(i, hit);
            --m.mPendingCells;
            sumX += h.mPos[0];
            sumZ += h.mPos[2];
            ++hits;
            if (IsObject(h)) ++objects;
            // Only one notice is raised for each gather, and the mark on the record keeps the same
            // unit from raising it again. The skill is refused this time and can pass the next.
            if (m.mNotice == 0 && h.mIsGuarding() && h.mRecord != nullptr && gHasPassiveSkill(h.mRecord, 687) &&
                gRecordGuardNotice(*h.mRecord) == 0) {
                gRecordGuardNotice(*g_BattleUnits[hit].mRecord) = 1;
                m.mNotice = 1;
            }
        }
        // The actor's own cell does not stay marked, whatever the shape covers.
        action->mUnmarkCell(actor.mCellX, actor.mCellZ);
        // These three reasons spoil the whole skill. Targets out of reach or blocked by an area
        // effect are merely left out.
        if (v.mOccupiedFree > 0 || v.mRestricted > 0 || v.mSpecialFailure > 0) return 1;
    }
    // 6.
    if (action->mGetTargetCount() == 0) return 1;
    // 7.
    const int32_t range = gGetMagicRangeForUnit(actor.mRecord, row);
    // Compares with the aim stored before the clear, so this applies when the skill was aimed at
    // the actor's own position.
    if ((range != 0 || ownShape == 0) && hits > 0 && static_cast<int32_t>(actor.mPos[0]) == aimX &&
        static_cast<int32_t>(actor.mPos[2]) == aimZ) {
        m.mAreaValueSet = 1;
        m.mAreaValue[0] = static_cast<int32_t>(actor.mPos[0]);
        m.mAreaValue[1] = static_cast<int32_t>(actor.mPos[2]);
        // The last two values are the average position of the hit units: x 30 and 54 give 42.
        m.mAreaValue[2] = static_cast<int32_t>(sumX / static_cast<float>(hits));
        m.mAreaValue[3] = static_cast<int32_t>(sumZ / static_cast<float>(hits));
    }
    // The turn happens before the remaining checks, so a refusal further down leaves the actor
    // facing the new way.
    actor.mTurnTo(action->mFacing);
    // 8.
    if (skillId == 911) {
        const clsCharacter* first = gGetBattleUnit(action->mGetTarget(0));
        if (first == nullptr || (first->mRecord != nullptr && first->mRecord->mIsLinkedToPartner())) return 1;
    }
    // 9.
    if (IsSupport(row) || clsMagicDat::mRowHasType(row, 6)) {
        const int32_t team = Team(actor);
        const bool squad = gIsSquadModeOn() != 0;
        const bool free = (team == 0 && !squad) || (team == 3 && squad);
        // A skill of this kind that hits nothing but objects is refused, except for team 0 outside
        // squad mode and team 3 within it.
        if (hits > 0 && objects == hits && !free) return 1;
    }
    // 10.
    if (m.mNotice != 0) {
        // The notice takes the place of the skill: it is shown and the gather is refused.
        gShowBattleNotice(gGetText(70032), nullptr, -1, 246, -1, 60, kNoticeBlue, 0);
        return 1;
    }
    // 11.
    if (gSkillShieldsTargets(actor.mRecord, row)) {
        // Each round that returns 0 has removed one target, and the slot count bounds the rounds.
        // This runs before merged guards are added, so they work on the reduced list.
        for (int32_t guard = 0; guard < kGatherSlotCount && gDropShieldedTargets(action) == 0; ++guard) {
        }
        gAddShieldingMergedUnits(action, row, shape, cx, cz, rotation);
    }
    // Comes last because the paths are stored by slot and must match the targets left after
    // shielding.
    gBuildKnockbackPaths(action, row);
    return 0;
}
