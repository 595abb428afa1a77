/*
 * Finds the skill uses an AI unit could make and adds them as candidates to the shared AI work
 * block. gBuildTacticsMap first scores each usable skill slot against the units, then lays the
 * skill's area over the promising ones, adds up what each placement hits, and last looks for a
 * cell to cast from. The phases hand data on through g_AiScoreTable, g_SlotPlans and the option
 * list in the work block, so their order is fixed. The unit summaries, the unit-by-cell map, the
 * cell codes and the stand heights are read here and must be ready before the call.
 */
#include "game/rt560e/game/battle/field/ai_skill_candidates.h"

#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/battle/field/skill_targets.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"

// ---------------------------------------------------------------- ring table

namespace {

// Cell offsets sorted by distance |dx| + |dz|, built at compile time. Entry 0 is the centre and
// ring r adds 4r entries, so ring 1 is (0,-1), (1,0), (0,1), (-1,0) at entries 1 to 4. Six rings
// give 1 + 4 * 21 = 85 entries. FindCastingCell relies on this order when it walks from near to
// far or back.
struct stcRingTable {
    int8_t offsets[kRingOffsetCount][2];
    constexpr stcRingTable() : offsets{} {
        int32_t n = 1;
        for (int32_t r = 1; r <= 6; ++r) {
            for (int32_t k = 0; k <= r; ++k) Put(n, k, k - r);
            for (int32_t k = 1; k <= r; ++k) Put(n, r - k, k);
            for (int32_t k = 1; k <= r; ++k) Put(n, -k, r - k);
            // This side stops at r - 1 because its last cell, (0,-r), was already written as the
            // first cell of the ring.
            for (int32_t k = 1; k <= r - 1; ++k) Put(n, k - r, -k);
        }
    }
    constexpr void Put(int32_t& n, int32_t dx, int32_t dz) {
        offsets[n][0] = static_cast<int8_t>(dx);
        offsets[n][1] = static_cast<int8_t>(dz);
        ++n;
    }
};
constexpr stcRingTable kRings;

}  // namespace

const int8_t g_RingOffsets[kRingOffsetCount][2] = {
#define ZANT_RING(i) {kRings.offsets[i][0], kRings.offsets[i][1]}
    ZANT_RING(0),  ZANT_RING(1),  ZANT_RING(2),  ZANT_RING(3),  ZANT_RING(4),  ZANT_RING(5),  ZANT_RING(6),
    ZANT_RING(7),  ZANT_RING(8),  ZANT_RING(9),  ZANT_RING(10), ZANT_RING(11), ZANT_RING(12), ZANT_RING(13),
    ZANT_RING(14), ZANT_RING(15), ZANT_RING(16), ZANT_RING(17), ZANT_RING(18), ZANT_RING(19), ZANT_RING(20),
    ZANT_RING(21), ZANT_RING(22), ZANT_RING(23), ZANT_RING(24), ZANT_RING(25), ZANT_RING(26), ZANT_RING(27),
    ZANT_RING(28), ZANT_RING(29), ZANT_RING(30), ZANT_RING(31), ZANT_RING(32), ZANT_RING(33), ZANT_RING(34),
    ZANT_RING(35), ZANT_RING(36), ZANT_RING(37), ZANT_RING(38), ZANT_RING(39), ZANT_RING(40), ZANT_RING(41),
    ZANT_RING(42), ZANT_RING(43), ZANT_RING(44), ZANT_RING(45), ZANT_RING(46), ZANT_RING(47), ZANT_RING(48),
    ZANT_RING(49), ZANT_RING(50), ZANT_RING(51), ZANT_RING(52), ZANT_RING(53), ZANT_RING(54), ZANT_RING(55),
    ZANT_RING(56), ZANT_RING(57), ZANT_RING(58), ZANT_RING(59), ZANT_RING(60), ZANT_RING(61), ZANT_RING(62),
    ZANT_RING(63), ZANT_RING(64), ZANT_RING(65), ZANT_RING(66), ZANT_RING(67), ZANT_RING(68), ZANT_RING(69),
    ZANT_RING(70), ZANT_RING(71), ZANT_RING(72), ZANT_RING(73), ZANT_RING(74), ZANT_RING(75), ZANT_RING(76),
    ZANT_RING(77), ZANT_RING(78), ZANT_RING(79), ZANT_RING(80), ZANT_RING(81), ZANT_RING(82), ZANT_RING(83),
    ZANT_RING(84),
#undef ZANT_RING
};

// Number of leading ring entries within the distance, centre included: distance 2 gives 1 + 4 + 8
// = 13. A negative distance leaves just the centre, and anything above 6 is held to the table's
// 85.
int32_t gRingOffsetCount(int32_t distance) {
    static constexpr int32_t kCounts[7] = {1, 5, 13, 25, 41, 61, 85};
    if (distance < 0) return 1;
    return distance > 6 ? 85 : kCounts[distance];
}

// Indexed by skill slot and unit. A positive score makes the unit worth aiming at, a negative one
// counts against a placement that also hits it, and 0 is what skipped units keep.
int64_t g_AiScoreTable[kAiSkillRows][162];

// ---------------------------------------------------------------- row reads

int32_t gGetSkillUpwardReach(const clsCharacter& unit, const stcMagicDatRow* row) {
    return gGetMagicTacticsValueA(unit.mRecord, row);
}

int32_t gGetSkillDownwardReach(const clsCharacter& unit, const stcMagicDatRow* row) {
    return gGetMagicTacticsValueB(unit.mRecord, row);
}

// The sign of the difference picks the limit, so the order of subtraction matters: gEvalAreaCell
// passes the cell's height minus the centre's height. Both limits are inclusive.
bool gIsWithinVerticalReach(const clsCharacter& unit, const stcMagicDatRow* row, float difference) {
    if (difference < 0.0f) return -difference <= static_cast<float>(gGetSkillUpwardReach(unit, row));
    return difference <= static_cast<float>(gGetSkillDownwardReach(unit, row));
}

int32_t gMagicRowId(const stcMagicDatRow* row) { return row != nullptr ? Zant::Core::ReadU16(row->mBytes + 40) : 0; }

bool gIsSupportSkillRow(const stcMagicDatRow* row) {
    return clsMagicDat::mRowHasType(row, 4) || clsMagicDat::mRowHasType(row, 5);
}

namespace {

constexpr int32_t kCells = kBattleGridCells;

bool OnGrid(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kCells && z < kCells; }
// Off the grid the code is 254, which fails the "64 and above" tests that reject a cell to stand
// on.
int32_t CodeAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_TacticsCellCode[gBattleCellIndex(x, z)] : 254; }
float StandAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_CellStandHeight[gBattleCellIndex(x, z)] : 0.0f; }

// A skill listed here keeps shape 0 in its plan, which takes it out of scoring and placing alike.
bool IsSkippedId(int32_t id) {
    switch (id) {
    case 10901: case 10903: case 10905: case 10906: case 13081: case 13091: case 13092: case 13093: case 13191:
    case 13212: case 13252:
        return true;
    default:
        return (id >= 924 && id <= 929) || gIsSkillGroup95(static_cast<uint16_t>(id));
    }
}

bool AnyRolledItemReady() {
    for (const stcRolledItem& item : g_RolledItems)
        if (item.kind != 10) return true;
    return false;
}

// Rotations by shape 1..9; larger shapes 4.
int32_t RotationCount(int32_t shape) {
    static constexpr int32_t kCounts[9] = {1, 4, 2, 4, 1, 4, 2, 1, 1};
    return shape >= 1 && shape <= 9 ? kCounts[shape - 1] : 4;
}

// The cap bounds the cell number j with which PlaceSlot writes into an option's mAreaCells.
int32_t AreaCellCount(int32_t shape) {
    const int32_t n = g_AttackMapDataBase.mGetCellCount(static_cast<int16_t>(shape));
    return n > kAiAreaCellCapacity ? kAiAreaCellCapacity : n;
}

// A cell's offset turned by the rotation, and its kind.
void RotatedCell(int32_t cellIndex, int32_t rotation, int32_t* dx, int32_t* dz, int32_t* kind) {
    uint8_t out[3];
    // With a centre of (0,0) the bytes returned are the offsets themselves; they are read back as
    // signed, so 255 means -1.
    g_AttackMapDataBase.mGetCell(out, cellIndex, rotation, 0, 0);
    *dx = static_cast<int8_t>(out[0]);
    *dz = static_cast<int8_t>(out[1]);
    *kind = out[2];
}

bool IsElement(const stcMagicDatRow* row, int32_t kind) { return clsMagicDat::mRowHasType(row, kind); }

// Whether the unit's AI preference favours this target. Preferences 7 and 8 are not decided here
// but in ScoreSlot, since they also depend on the kind of skill.
bool PreferenceDoubles(const clsCharacter& u, const stcAiWork* work, int32_t t) {
    const uint8_t pref = gRecordAiPreference(*u.mRecord);
    const stcAiUnitSummary& s = work->mSummary[t];
    const clsCharacter& T = g_BattleUnits[t];
    switch (pref) {
    case 9: return t != u.mRememberedUnit;
    case 2: return s.mStrongestStat == 2 || s.mStrongestStat == 3;
    case 3: return s.mStrongestStat == 4 || s.mStrongestStat == 7;
    case 4: return s.mStrongestStat == 5 || s.mStrongestStat == 6;
    case 6: return T.mGetHp() == T.mGetMaxHp();
    // The division is in integers: with 30 maximum HP the target qualifies at 7 or less.
    case 5: return T.mGetHp() <= T.mGetMaxHp() / 4;
    default: return false;
    }
}

// What phase 1 keeps of a slot for the later phases.
struct stcSlotPlan {
    const stcMagicDatRow* row;
    int32_t skillId;
    int32_t shape;
    bool ownShape;
};
stcSlotPlan g_SlotPlans[kAiSkillRows];

// Phase 1: the score of the slot's skill against every unit.
void ScoreSlot(stcAiWork* work, clsCharacter& u, int32_t s, const stcSlotPlan& plan) {
    stcCharaRecord& r = *u.mRecord;
    const stcMagicDatRow* row = plan.row;
    const int32_t id = plan.skillId;
    const int32_t type = u.mAiType;
    const bool support = gIsSupportSkillRow(row);
    const bool passive301 = gHasPassiveSkill(&r, 301);
    for (int32_t t = 0; t < kAiUnitCount; ++t) {
        if (work->mSummary[t].mHpRatio <= 0) continue;
        clsCharacter& T = g_BattleUnits[t];
        if (T.mActive == 0 || T.mRecord == nullptr || T.mCarriedBy >= 0 || T.mRecord->mIsClass5000Group() ||
            gUnitIsObject(T))
            continue;
        // 6.
        if (gSkillHasRestrictedTargets(&r, row) && !gUnitTakesRestrictedSkill(T)) continue;
        if (!gIsHomeAreaTarget(work, u, T)) continue;
        if (id == 911 && (gUnitHoldState(T) != 0 || T.mSide != u.mSide)) continue;
        if (id == 915 && ((type == 16 && T.mRecord->classFamily != r.classFamily) ||
                          !T.mCanBeLiftedBy(&u, u.mCellX, u.mCellZ, false)))
            continue;
        // 7.
        const int32_t wanted = passive301 && IsElement(row, 4) ? 1 : 0;
        if (T.mGetAreaEffect(37) == wanted) {
            if (type == 3) {
                if (support) continue;
                const int32_t d = gUnitDistance(u, T);
                const int32_t range = gGetMagicRangeForUnit(&r, row);
                // AI type 3 leaves far targets alone. A level-shaped skill is considered up to
                // distance 8, one with its own shape up to its range plus 3, so range 4 reaches to
                // 7; an own shape with range 0 has no limit here.
                if (!plan.ownShape && d > 8) continue;
                if (plan.ownShape && range != 0 && d > range + 3) continue;
            }
            if (type == 7 && support) continue;
            if (!support && &T == &u) continue;
        }
        // 8.
        const stcAiUnitSummary& ts = work->mSummary[t];
        // Types 13 and 18 score nothing but skill 911: type 13 on targets without equipment, type
        // 18 on targets with at most one piece.
        if ((type == 13 || type == 18) &&
            (id != 911 || (type == 13 && ts.mEquipmentCount != 0) || (type == 18 && ts.mEquipmentCount >= 2)))
            continue;
        // The test against 12 must stay ahead of the lookup, because mFormParam is the index into
        // mSlotFlags.
        if (type == 14 && (id != 911 || u.mFormParam >= 12 || ts.mSlotFlags[u.mFormParam] != 0)) continue;
        if (gIsLiftAiType(type) && (id != 915 || ts.mKind1Class != 1 || !T.mCanBeLiftedByUnit(&u, false))) continue;
        // 9.
        int64_t v = gEstimateSkillScore(row, r.magicLevel[s], &u, &T);
        // 10.
        bool sameSide = true;
        if (support) {
            if (T.mHas3DModel()) continue;
            sameSide = T.mSide == u.mSide;
        }
        if (!gAreTeamsOpposed(u.mSide, T.mSide) && sameSide) {
            // 11.
            if (v > 0) v *= 3;
            if (gCheckGameFlag(3439) != 0 && v > 0) v *= 2;
            v = -v;
            if (id == 911 && gCheckGameFlag(3221) != 0 && gCheckGameFlag(3431) != 0 && gCheckGameFlag(3437) == 0) {
                // The two bonuses exclude each other: one is for a linked character whose link is
                // not to its partner, the other for an unlinked one with exactly one piece of
                // equipment.
                if (T.mRecord->mIsLinked() && !T.mRecord->mIsLinkedToPartner()) v += 500;
                if (!T.mRecord->mIsLinked() && T.mRecord->mCountEquipment() == 1) v += 500;
            }
            if (support) {
                if (type == 6 || type == 9) v *= T.mSupportByte != 0 ? 3 : 2;
                // The random number is drawn before the preference is looked at, so moving the
                // test would change how many numbers this loop takes from gRand.
                if (gRand(100) < 60 && gRecordAiPreference(r) == 7 && T.mGetHp() == T.mGetMaxHp()) v *= 2;
            }
        } else {
            // 12.
            if ((type == 2 || type == 3 || type == 7) && T.mGetAreaEffect(37) == 0 && !passive301 &&
                (IsElement(row, 2) || IsElement(row, 3)) && v < 1)
                v = 10;
            // Both area rules can hold for one target, giving a factor of 9. The preference step
            // adds at most one doubling, since preference 8 is no case of PreferenceDoubles, so a
            // score of 10 can rise to 180.
            if (gIsHomeAreaTarget23(work, u, T)) v *= 3;
            if (gIsHomeAreaTarget25(work, u, T)) v *= 3;
            if (gRand(100) < 60) {
                if (PreferenceDoubles(u, work, t)) v *= 2;
                if (IsElement(row, 6) && gRecordAiPreference(r) == 8) v *= 2;
            }
        }
        g_AiScoreTable[s][t] = v;
    }
}

// Clamps instead of cutting bits off: a score of 40000 is stored as 32767, where a plain cast
// would make it negative.
int16_t HoldTo16(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// Phase 2 for one slot; false when the options are full.
bool PlaceSlot(stcAiWork* work, clsCharacter& u, int32_t s, const stcSlotPlan& plan) {
    stcCharaRecord& r = *u.mRecord;
    const stcMagicDatRow* row = plan.row;
    const int32_t range = plan.ownShape ? gGetMagicRangeForUnit(&r, row) : u.mGetSkillReach(row->mBytes);
    // For a skill without its own shape the shape number is the drawn level, so the SP cost
    // follows the same level as the area.
    const int32_t level = plan.ownShape ? 1 : plan.shape;
    // Too little SP drops this slot alone; true lets the caller go on with the next one.
    if (r.mCalcSkillSpCostAtLevel(level, static_cast<uint16_t>(plan.skillId), 1) > r.sp) return true;
    const int32_t cellCount = AreaCellCount(plan.shape);
    const int32_t rotations = RotationCount(plan.shape);
    const int32_t orientation = gGetMagicVerticalReachForUnit(&r, row);
    const float casterY = u.mPos[1];
    const int32_t down = gGetSkillDownwardReach(u, row);
    int64_t best = 0;
    for (int32_t t = 0; t < kAiUnitCount; ++t) {
        const int64_t v = g_AiScoreTable[s][t];
        // Targets below the best score that has already produced a hit are passed over. With
        // scores 50, 80 and 60 in unit order, and a hit for each one tried, the first two are
        // placed and the third is not. Equal scores are still tried.
        if (v <= 0 || v < best) continue;
        const clsCharacter& T = g_BattleUnits[t];
        for (int32_t k = 0; k < rotations; ++k) {
            // Orientation 1 starts half a turn further on: k = 0, 1, 2, 3 becomes rotation 2, 3,
            // 0, 1.
            const int32_t rot = orientation == 1 ? (k + 2) % 4 : k;
            for (int32_t c = 0; c < cellCount; ++c) {
                int32_t dx = 0, dz = 0, kind = 0;
                RotatedCell(g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(plan.shape), c), rot, &dx, &dz,
                            &kind);
                // Cells of kind 2 need free ground and hit nobody, so they are not laid over the
                // target.
                if (kind == 2) continue;
                // Solved backwards from the target: for a target on (10,10) and a cell offset of
                // (1,0) the centre is (9,10).
                const int32_t cx = T.mCellX - dx, cz = T.mCellZ - dz;
                if (!OnGrid(cx, cz)) continue;
                // For class 480 and in squad mode, a centre that shares neither x nor z with the
                // target must lie on a cell with a code below 64.
                if ((r.classId == 480 || gIsSquadModeOn() != 0) && cx != T.mCellX && cz != T.mCellZ &&
                    CodeAt(cx, cz) >= 64)
                    continue;
                const float centreHeight = StandAt(cx, cz);
                if (centreHeight - casterY > static_cast<float>(down)) continue;
                stcAiAreaOption& o = work->mOptions[work->mOptionCount];
                // 255 stands for "no unit" in the area cells, the same mark that mUnitByCell uses.
                std::memset(o.mAreaCells, 255, sizeof o.mAreaCells);
                o.mTargetCount = 0;
                bool valid = true;
                for (int32_t j = 0; j < cellCount && valid; ++j) {
                    const int32_t hit = gEvalAreaCell(work, u, cx, cz, centreHeight, row,
                                                      g_AttackMapDataBase.mGetCellIndex(static_cast<int16_t>(plan.shape), j),
                                                      rot);
                    // One -2 voids the whole placement, while -1 just means that this cell hits
                    // nobody.
                    if (hit == -2) valid = false;
                    if (hit < 0) continue;
                    // Targets beyond the capacity are not listed and so add nothing to the total,
                    // but their area cell is still recorded.
                    if (o.mTargetCount < kAiTargetCapacity) o.mTargets[o.mTargetCount++] = static_cast<uint8_t>(hit);
                    o.mAreaCells[j] = static_cast<uint8_t>(hit);
                    // These fields are the same for each hit of a placement. They are written here
                    // because a placement without a hit is dropped below and does not need them.
                    o.mSkillSlot = static_cast<uint8_t>(s);
                    o.mSkillId = static_cast<int16_t>(plan.skillId);
                    o.mCentreX = static_cast<uint8_t>(cx);
                    o.mCentreZ = static_cast<uint8_t>(cz);
                    o.mRotation = static_cast<uint8_t>(rot);
                    o.mShape = static_cast<int16_t>(plan.shape);
                    o.mRange = static_cast<uint8_t>(range);
                    o.mOrientation = static_cast<uint8_t>(orientation);
                    best = v;
                }
                if (!valid || o.mTargetCount == 0) continue;
                // The option that fills the list is kept; false tells the caller to stop before
                // another write would go past the end.
                if (++work->mOptionCount >= kAiAreaOptionCapacity) return false;
            }
        }
    }
    return true;
}

bool IsFarCaster(int32_t type) { return type == 3 || type == 7 || type == 9; }

// Phase 4, step 1 and 2: the casting cell of the option; false drops it.
bool FindCastingCell(const stcAiWork* work, clsCharacter& u, const stcAiAreaOption& o, int16_t values[],
                     int32_t* outX, int32_t* outZ) {
    stcCharaRecord& r = *u.mRecord;
    const int32_t reach = gGetAiReach(u);
    const bool freeReach = gIsFreeReachAiType(u.mAiType);
    const int32_t id = o.mSkillId;
    const bool lifting = id == 911 || id == 915;
    const int32_t cx = o.mCentreX, cz = o.mCentreZ;
    // Range 0 with a shape above 9 is cast from the centre cell itself, so there is a single cell
    // to check and no search.
    if (o.mRange == 0 && o.mShape > 9) {
        if (CodeAt(cx, cz) > reach && !freeReach) return false;
        // Cells of height 0 and the skills 911 and 915 are exempt from the area effects.
        if (StandAt(cx, cz) != 0.0f && !lifting) {
            if (u.mGetAreaEffectAt(10, cx, cz) > 0 && !gHasPassiveSkill(&r, 640)) return false;
            // Under effect 23 just the targets at distance 0 keep their value; under effect 22
            // alone those at distance 1 lose it. If no positive value is left, the cell is
            // useless.
            const bool ae23 = u.mGetAreaEffectAt(23, cx, cz) > 0;
            const bool ae22 = u.mGetAreaEffectAt(22, cx, cz) > 0;
            for (int32_t i = 0; i < o.mTargetCount; ++i) {
                const int32_t d = g_BattleUnits[o.mTargets[i]].mDistanceToUnit(u, cx, cz);
                if ((ae23 && d >= 1) || (!ae23 && ae22 && d == 1)) values[i] = 0;
            }
            bool kept = false;
            for (int32_t i = 0; i < o.mTargetCount; ++i) kept = kept || values[i] > 0;
            if (!kept) return false;
        }
        *outX = cx;
        *outZ = cz;
        return true;
    }
    const bool far = IsFarCaster(u.mAiType);
    const stcMapRecord* map = g_GameWork.mGetCurrentMapRecord();
    const int32_t k = far ? (map != nullptr && map->mapId == 1203 ? 7 : 4) : 4;
    // The search is cut at distance 4 even for longer ranges, so range 10 looks at 41 offsets. Far
    // casters on map 1203 get a limit of 7, which gRingOffsetCount in turn holds to its 85
    // entries.
    const int32_t rings = gRingOffsetCount(o.mRange < k ? o.mRange : k);
    (void)work;
    // Starting at 1 leaves out the centre in both directions. With 41 offsets a near caster tries
    // entries 1 to 40, a far caster 40 down to 1, so the first cell that passes is the nearest or
    // the farthest.
    for (int32_t step = 1; step < rings; ++step) {
        const int32_t n = far ? rings - step : step;
        const int32_t x = cx + g_RingOffsets[n][0], z = cz + g_RingOffsets[n][1];
        if (!OnGrid(x, z)) continue;
        // A directional skill needs a cell in line with the centre, on the side that matches the
        // option's rotation.
        if (o.mOrientation == 1 &&
            ((x != cx && z != cz) || gGetDirectionQuarter(cx, cz, x, z) != o.mRotation))
            continue;
        if (far && u.mFootprintCovers(cx, cz, x, z)) continue;
        const int32_t code = CodeAt(x, z);
        // Codes of 64 and above are refused even for the AI types that ignore the reach limit
        // further down.
        if (code >= 64) continue;
        if (StandAt(x, z) != 0.0f && !lifting) {
            if (u.mGetAreaEffectAt(10, x, z) > 0 && !gHasPassiveSkill(&r, 640)) continue;
            const int32_t d = u.mDistanceFromCellTo(cx, cz, x, z);
            // Effect 22 rules out casting at distance 1 and effect 23 at distance 2 or more,
            // measured from the unit as if it stood on this cell.
            if (u.mGetAreaEffectAt(22, x, z) > 0 && d == 1) continue;
            if (u.mGetAreaEffectAt(23, x, z) > 0 && d >= 2) continue;
        }
        if (code > reach && !freeReach) continue;
        *outX = x;
        *outZ = z;
        return true;
    }
    return false;
}

}  // namespace

// Tests one area cell around a centre. The result is the index of the unit hit, -1 for no hit, or
// -2 when a cell of kind 2 cannot be used and the placement has to be given up.
int32_t gEvalAreaCell(const stcAiWork* work, const clsCharacter& unit, int32_t cx, int32_t cz, float centreHeight,
                      const stcMagicDatRow* row, int32_t cellIndex, int32_t rotation) {
    uint8_t out[3];
    g_AttackMapDataBase.mGetCell(out, cellIndex, rotation, static_cast<uint8_t>(cx), static_cast<uint8_t>(cz));
    const int32_t x = out[0], z = out[1], kind = out[2];
    if (!OnGrid(x, z)) return -1;
    const float f = StandAt(x, z) - centreHeight;
    const int32_t on = work->mUnitByCell[gBattleCellIndex(x, z)];
    if (kind == 2) {
        // A cell of kind 2 has to be empty, standable ground within the vertical reach, without a
        // start marker, with a height other than 0 and an attribute other than 1.
        if (g_MapGimmicks.mIsStartMarkerOnCell(x, z) || StandAt(x, z) == 0.0f || g_HexMap.mGetCellAttr(x, z) == 1 ||
            gCanStandOnCell(nullptr, x, z) == 0 || !gIsWithinVerticalReach(unit, row, f) || on != 255)
            return -2;
        return -1;
    }
    if (on == 255) return -1;
    if (!gIsWithinVerticalReach(unit, row, f)) return -1;
    const int32_t id = gMagicRowId(row);
    const clsCharacter& t = g_BattleUnits[on];
    // Skill 911 hits units with hold state 0, skill 915 those with hold state 1 that the caster
    // can lift from here.
    if (id == 911 && gUnitHoldState(t) != 0) return -1;
    if (id == 915 && (gUnitHoldState(t) != 1 || !t.mCanBeLiftedBy(&unit, x, z, true))) return -1;
    return on;
}

// Returns the number of candidates added, 0 for a missing unit. A move target with both
// coordinates at 0 or above restricts the casting cells to its surroundings; a negative coordinate
// lifts that restriction. The plans, scores and sort buffers are shared statics, so two calls must
// not overlap.
int32_t gBuildTacticsMap(stcAiWork* work, int32_t unitIndex, int32_t moveTargetX, int32_t moveTargetZ) {
    clsCharacter* unitPtr = gGetBattleUnit(unitIndex);
    if (unitPtr == nullptr || unitPtr->mRecord == nullptr) return 0;
    clsCharacter& u = *unitPtr;
    stcCharaRecord& r = *u.mRecord;
    // The estimates read the passive skills of a field that stands still.
    clsPassiveFieldScope scope;
    std::memset(g_AiScoreTable, 0, sizeof g_AiScoreTable);
    // Held to the number of rows that g_SlotPlans and g_AiScoreTable have.
    const int32_t slots = r.magicCount < 0 ? 0 : (r.magicCount > kAiSkillRows ? kAiSkillRows : r.magicCount);
    const int32_t type = u.mAiType;
    // Phase 1.
    for (int32_t s = 0; s < slots; ++s) {
        stcSlotPlan& plan = g_SlotPlans[s];
        // The plans outlive the call, so the row is cleared before the first test that can leave
        // the slot; phase 2 would otherwise place the skill of an earlier unit.
        plan.row = nullptr;
        const int32_t id = gSkillIdFromLearnId(r.magicId[s]);
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(id));
        if (row == nullptr) continue;
        const uint8_t weapon = row->mBytes[kMagicDatWeaponKind];
        if (weapon != 0 && weapon != r.attackType) continue;
        plan.row = row;
        plan.skillId = id;
        // Shape 0 has to be set before the tests below, because a skill dropped by them keeps its
        // row and phase 2 recognises it by the shape alone.
        plan.shape = 0;
        plan.ownShape = gGetMagicAttackMapId(&r, row) != 0;
        if (IsSkippedId(id) || (id == 911 && !gIsLinkAiType(type)) || (id == 915 && !gIsLiftAiType(type))) continue;
        if (work->mForcedSkill == 0 && id == 10904) continue;
        // Forced skill 118 lets nothing but skill 10904 through, and that only with a rolled item
        // whose kind is not 10. The unit is entered on its own cell so that gEvalAreaCell can find
        // it there.
        if (work->mForcedSkill == 118) {
            if (id != 10904 || !AnyRolledItemReady()) continue;
            if (u.mCellX >= 0 && u.mCellZ >= 0 && u.mCellX < kCells && u.mCellZ < kCells)
                work->mUnitByCell[gBattleCellIndex(u.mCellX, u.mCellZ)] = static_cast<uint8_t>(unitIndex);
        }
        if (plan.ownShape) {
            plan.shape = gGetMagicAttackMapId(&r, row);
        } else {
            // The level is drawn anew for each slot and doubles as the area shape. Level shapes
            // end at 9, so a draw of 14 gives level 15, held to 9.
            const int32_t level = gRand(r.mGetSkillLevel(static_cast<uint16_t>(id))) + 1;
            plan.shape = level > 9 ? 9 : level;
        }
        ScoreSlot(work, u, s, plan);
    }
    // Phase 2.
    work->mOptionCount = 0;
    for (int32_t s = 0; s < slots; ++s) {
        const stcSlotPlan& plan = g_SlotPlans[s];
        if (plan.row == nullptr || plan.shape == 0) continue;
        if (!PlaceSlot(work, u, s, plan)) break;
    }
    // Phase 3.
    static int32_t totals[kAiAreaOptionCapacity];
    static uint16_t order[kAiAreaOptionCapacity];
    const int32_t options = work->mOptionCount;
    for (int32_t i = 0; i < options; ++i) {
        stcAiAreaOption& o = work->mOptions[i];
        int64_t total = 0;
        for (int32_t k = 0; k < kAiTargetCapacity; ++k) o.mTargetValues[k] = 0;
        for (int32_t k = 0; k < o.mTargetCount; ++k) {
            const int64_t v = g_AiScoreTable[o.mSkillSlot][o.mTargets[k]];
            // The total includes the negative scores, the kept target values do not: scores of 300
            // and -120 give a total of 180 and values of 300 and 0. Hitting the own side thus
            // lowers an option without showing as a gain.
            total += v;
            if (v > 0) o.mTargetValues[k] = HoldTo16(v);
        }
        o.mTotal = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : (total < INT32_MIN ? INT32_MIN : total));
        totals[i] = o.mTotal;
    }
    gGapSortByKey(totals, options, order);
    // Phase 4.
    const int32_t reach = gGetAiReach(u);
    const bool moveTarget = moveTargetX >= 0 && moveTargetZ >= 0;
    const int32_t moveCode = moveTarget ? CodeAt(moveTargetX, moveTargetZ) : 0;
    int32_t added = 0;
    // Options past this limit in the sorted order are not looked at, even when earlier ones find
    // no casting cell.
    const int32_t considered = options < kAiSkillCandidateMax ? options : kAiSkillCandidateMax;
    for (int32_t i = 0; i < considered; ++i) {
        const stcAiAreaOption& o = work->mOptions[order[i]];
        int16_t values[kAiTargetCapacity];
        std::memcpy(values, o.mTargetValues, sizeof values);
        int32_t x = 0, z = 0;
        if (!FindCastingCell(work, u, o, values, &x, &z)) continue;
        const int32_t code = CodeAt(x, z);
        const stcMagicDatRow* row = g_SlotPlans[o.mSkillSlot].row;
        // The code is tested again because an option cast from its centre gets past the reach test
        // for free-reach types, whatever the code of that cell.
        if (o.mTotal <= 0 || code >= 64) continue;
        // The casting cell must be within 2 steps of the move target and its code within 2 of the
        // target's: for code 5 that is 3 to 7.
        if (moveTarget && (std::abs(moveCode - code) > 2 ||
                           std::abs(moveTargetX - x) + std::abs(moveTargetZ - z) > 2))
            continue;
        // AI type 1 casts support skills from cells with code 0 alone.
        if (type == 1 && gIsSupportSkillRow(row) && code >= 1) continue;
        const int32_t n = gNewAiCandidate(work);
        // No room for another candidate ends the loop; those added so far stay and are counted.
        if (n < 0) break;
        work->mKind[n] = kAiActFromStand;
        work->mStandX[n] = static_cast<uint8_t>(x);
        work->mStandZ[n] = static_cast<uint8_t>(z);
        work->mStandCode[n] = static_cast<uint8_t>(code);
        work->mCentreX[n] = o.mCentreX;
        work->mCentreZ[n] = o.mCentreZ;
        work->mShape[n] = o.mShape;
        work->mRotation[n] = o.mRotation;
        work->mActor[n] = static_cast<uint8_t>(unitIndex);
        work->mSkillId[n] = o.mSkillId;
        std::memcpy(work->mTargetValues[n], values, sizeof values);
        std::memcpy(work->mTargets[n], o.mTargets, sizeof o.mTargets);
        work->mTargetCount[n] = o.mTargetCount;
        std::memcpy(work->mAreaCells[n], o.mAreaCells, sizeof o.mAreaCells);
        const bool ownShape = g_SlotPlans[o.mSkillSlot].ownShape;
        // The facing is the direction from the centre to the casting cell. An own shape with range
        // 0 is cast on the centre, where there is no such direction, so its rotation is used.
        work->mFacing[n] = static_cast<int8_t>(o.mRange != 0 || !ownShape ? gGetDirectionQuarter(o.mCentreX, o.mCentreZ, x, z)
                                                                           : o.mRotation);
        int32_t score = o.mTotal;
        // Cells within reach win clearly: a total of 200 becomes 700 there and stays 200
        // elsewhere. AI type 7 also gains 50 for each step between the casting cell and the
        // centre, so 4 steps add 200.
        if (code <= reach) score = score * 3 + 100;
        if (type == 7) score += (std::abs(x - o.mCentreX) + std::abs(z - o.mCentreZ)) * 50;
        work->mScore[n] = score;
        if (o.mSkillId == 915 && o.mTargetCount > 0 && !g_BattleUnits[o.mTargets[0]].mIsMerged())
            gClaimCell(work, x, z);
        ++added;
    }
    return added;
}
