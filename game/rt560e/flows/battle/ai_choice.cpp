/*
 * Builds and scores the actions a computer unit could take and keeps them in the parallel arrays
 * of a stcAiWork, one index per candidate. gChooseAiAction drives it: it may first change the
 * unit's AI type and start over, then adds a move target, support cells, skills through
 * gBuildTacticsMap and plain attacks, or a wait when nothing else came up. gSortAiCandidates then
 * ranks the candidates by score without moving them. The attack step reads mSummary and mNearest,
 * so gBuildAiTurnSummary has to run before the choice. Stand cells are judged by
 * g_TacticsCellCode, which must already hold the acting unit's codes.
 */
#include "game/rt560e/flows/battle/ai_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/flows/battle/ai_skill_candidates.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/field_rules.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/unit_facing.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_learning.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/convenience/convenience.h"

stcAiWork g_AiWork;

// ---------------------------------------------------------------- record bytes

namespace {
// Indexes into the record's reserve bytes. kSlotWord takes two of them, 6 and 7, which is why the
// next index is 8; a new entry must not land on 7.
constexpr int32_t kNoMove = 0, kSkillBlock = 1, kAuraExempt = 2, kPreference = 3, kHomeArea = 4, kSlotSwitch = 5,
                  kSlotWord = 6, kSlotByte = 8, kUntouchable = 9, kGuardNotice = 10, kLineWeapon = 11,
                  kTriggerBlock = static_cast<int32_t>(kRecordTriggerBlockReserveByte);
}  // namespace

// Narrowed to one byte. gChooseAiAction lets the unit do nothing but wait while this is above 0.
uint8_t gRecordAilment(const stcCharaRecord& r) { return static_cast<uint8_t>(r.statusValue[2]); }
// Like the other accessors that return a reference, this gives the byte inside the record, so an
// assignment through it changes the record at once.
uint8_t& gRecordNoMove(stcCharaRecord& r) { return r.reserve[kNoMove]; }
uint8_t& gRecordSkillBlock(stcCharaRecord& r) { return r.reserve[kSkillBlock]; }
uint8_t& gRecordAuraExempt(stcCharaRecord& r) { return r.reserve[kAuraExempt]; }
uint8_t& gRecordAiPreference(stcCharaRecord& r) { return r.reserve[kPreference]; }
uint8_t& gRecordHomeArea(stcCharaRecord& r) { return r.reserve[kHomeArea]; }
uint8_t& gRecordSlotSwitch(stcCharaRecord& r) { return r.reserve[kSlotSwitch]; }
// Low byte first: bytes 0x02, 0x01 read as 0x0102. Putting the word together byte by byte keeps it
// independent of alignment and of the machine's byte order.
uint16_t gRecordSlotWord(const stcCharaRecord& r) {
    return static_cast<uint16_t>(r.reserve[kSlotWord] | (r.reserve[kSlotWord + 1] << 8));
}
// Must keep the byte order that gRecordSlotWord reads.
void gSetRecordSlotWord(stcCharaRecord& r, uint16_t v) {
    r.reserve[kSlotWord] = static_cast<uint8_t>(v & 0xFF);
    r.reserve[kSlotWord + 1] = static_cast<uint8_t>(v >> 8);
}
uint8_t& gRecordSlotByte(stcCharaRecord& r) { return r.reserve[kSlotByte]; }
uint8_t& gRecordUntouchable(stcCharaRecord& r) { return r.reserve[kUntouchable]; }
uint8_t& gRecordGuardNotice(stcCharaRecord& r) { return r.reserve[kGuardNotice]; }
uint8_t& gRecordLineWeapon(stcCharaRecord& r) { return r.reserve[kLineWeapon]; }
uint8_t& gRecordTriggerBlock(stcCharaRecord& r) { return r.reserve[kTriggerBlock]; }

// ---------------------------------------------------------------- unit tests

int32_t gUnitHoldState(const clsCharacter& u) { return u.mEasing != 0 ? u.mEasing : u.mHoldByte; }

// The family test is passed over for a unit without a record, so a caller that goes on to read the
// record checks the pointer itself, as AddWeaponCandidates does.
bool gUnitIsTargetable(const clsCharacter& u) {
    return u.mActive != 0 && gGetCharacterLifeState(u.mRecord) != 2 && u.mCarriedBy < 0 &&
           !(u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523());
}

bool gUnitIsObject(const clsCharacter& u) { return u.mRecord != nullptr && gIsObjectUnit(u.mRecord); }

bool gUnitHasLineWeapon(const clsCharacter& u) {
    return u.mRecord != nullptr && gRecordLineWeapon(*u.mRecord) != 0;
}

// False without a record; a merged unit is refused whatever its status value.
bool gUnitTakesRestrictedSkill(const clsCharacter& u) {
    return u.mRecord != nullptr && u.mRecord->statusValue[15] == 0 && !u.mIsMerged();
}

bool gIsSupportAiType(int32_t t) { return t == 19 || t == 20 || t == 26; }
bool gIsTargetPointAiType(int32_t t) { return t == 5 || t == 11 || t == 22 || t == 24 || t == 27; }
bool gIsLiftAiType(int32_t t) { return t == 15 || t == 16 || t == 17 || t == 21; }
bool gIsLinkAiType(int32_t t) { return t == 13 || t == 14 || t == 18; }
// The target point types plus 8 and 12. Those two have no cell of their own to head for;
// gAddMoveTargetCandidate draws one for them.
bool gHasMoveTargetAiType(int32_t t) {
    return t == 5 || t == 8 || t == 11 || t == 12 || t == 22 || t == 24 || t == 27;
}
// For these types AddWeaponCandidates also lists stand cells beyond the unit's reach, though
// without the bonus for cells within it. Types 2, 23 and 25 are also the ones gChooseAiAction
// falls back to.
bool gIsFreeReachAiType(int32_t t) { return t == 2 || t == 23 || t == 25; }

// Both the AI type and the record's no-move byte can hold a unit in place; either one is enough.
bool gMayMoveForAi(const clsCharacter& u) {
    if (u.mAiType == 3 || u.mAiType == 9 || u.mAiType == 10) return false;
    return !(u.mRecord != nullptr && gRecordNoMove(*u.mRecord) > 0);
}

// With a reach of 0, stand cells with a code above 0 fail the reach test of AddWeaponCandidates,
// unless the type is a free reach type.
int32_t gGetAiReach(clsCharacter& u) { return gMayMoveForAi(u) ? u.mGetMove() : 0; }

// ---------------------------------------------------------------- home areas

int32_t gGetAiCellArea(const clsHexMap& terrain, int32_t x, int32_t z) {
    // Two limits are needed: the map's own size, and the fixed grid, since a larger map would
    // otherwise index past the row stride used below.
    if (x < 0 || z < 0 || x >= terrain.m_width || z >= terrain.m_height || x >= kBattleGridCells ||
        z >= kBattleGridCells)
        return -1;
    // The stride is the fixed grid size and not the map's height, with x as the outer coordinate.
    const int32_t i = x * kBattleGridCells + z;
    // Any bit set in the second flags takes the cell out of its area, with the same -1 as a cell
    // off the map.
    if (terrain.m_cellFlags2[i] != 0) return -1;
    return terrain.m_cellZone[i];
}

namespace {

// The callers pass a home area byte, 0 to 255, so a target on a cell without an area, which gives
// -1, matches none.
bool TargetInArea(const clsCharacter& target, int32_t area) {
    return gGetAiCellArea(g_HexMap, target.mCellX, target.mCellZ) == area;
}

}  // namespace

// Type 23 goes by the unit's own home area: the target has to stand inside it.
bool gIsHomeAreaTarget23(const stcAiWork*, const clsCharacter& unit, const clsCharacter& target) {
    return unit.mAiType == 23 && unit.mRecord != nullptr && TargetInArea(target, gRecordHomeArea(*unit.mRecord));
}

// Type 25 goes by the target's home area instead: the target has to stand in the area its own
// record names.
bool gIsHomeAreaTarget25(const stcAiWork*, const clsCharacter& unit, const clsCharacter& target) {
    return unit.mAiType == 25 && target.mRecord != nullptr && TargetInArea(target, gRecordHomeArea(*target.mRecord));
}

// The untouchable byte is tested first and rules the target out for every AI type. Types other
// than 23 and 25 have no area condition and accept the rest.
bool gIsHomeAreaTarget(const stcAiWork* work, const clsCharacter& unit, const clsCharacter& target) {
    if (target.mRecord != nullptr && gRecordUntouchable(*target.mRecord) != 0) return false;
    if (unit.mAiType == 23) return gIsHomeAreaTarget23(work, unit, target);
    if (unit.mAiType == 25) return gIsHomeAreaTarget25(work, unit, target);
    return true;
}

// ---------------------------------------------------------------- the table

void gResetAiWork(stcAiWork* work) {
    // Clears the candidate table alone: the unit summaries, the nearest targets and the claimed
    // cells stay as they are. The zeros are not the starting values of a candidate;
    // gNewAiCandidate sets those, with 255 in the target and area lists.
    std::memset(work->mKind, 0, sizeof work->mKind);
    std::memset(work->mScore, 0, sizeof work->mScore);
    std::memset(work->mTargetValues, 0, sizeof work->mTargetValues);
    std::memset(work->mShape, 0, sizeof work->mShape);
    std::memset(work->mCentreX, 0, sizeof work->mCentreX);
    std::memset(work->mCentreZ, 0, sizeof work->mCentreZ);
    std::memset(work->mStandX, 0, sizeof work->mStandX);
    std::memset(work->mStandZ, 0, sizeof work->mStandZ);
    std::memset(work->mStandCode, 0, sizeof work->mStandCode);
    std::memset(work->mActor, 0, sizeof work->mActor);
    std::memset(work->mTargets, 0, sizeof work->mTargets);
    std::memset(work->mTargetCount, 0, sizeof work->mTargetCount);
    std::memset(work->mFacing, 0, sizeof work->mFacing);
    std::memset(work->mRotation, 0, sizeof work->mRotation);
    std::memset(work->mAreaCells, 0, sizeof work->mAreaCells);
    std::memset(work->mSkillId, 0, sizeof work->mSkillId);
    std::memset(work->mOrder, 0, sizeof work->mOrder);
    work->mCount = 0;
    // Also lets gNewAiCandidate print its message again the next time the table fills up.
    work->mDropped = 0;
}

void gBuildAiTurnSummary(stcAiWork* work) {
    for (int32_t i = 0; i < kAiUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        stcAiUnitSummary& s = work->mSummary[i];
        if (u.mActive == 0 || u.mRecord == nullptr || gGetUnitLifeState(&u) == 2) {
            // The other summary fields keep whatever they held before, so a reader has to test for
            // a ratio above 0 first, as AddWeaponCandidates does.
            s.mHpRatio = 0;
            continue;
        }
        stcCharaRecord& r = *u.mRecord;
        s.mHp = r.hp;
        s.mMaxHp = r.stat[0];
        // Hit points on a scale of 120: 50 of 200 gives 50 * 120 / 200 = 30. A maximum of 0 gives
        // 0 instead of a division by zero.
        const int64_t ratio = s.mMaxHp > 0 ? s.mHp * 120 / s.mMaxHp : 0;
        // 0 means out of play, so a living unit must not round down to it: 1 of 200 gives 120 /
        // 200 = 0 and is raised to 1.
        s.mHpRatio = ratio == 0 && s.mHp > 0 ? 1 : static_cast<int32_t>(ratio);
        // Compares stats 2 to 7. The test is strict, so on a tie the lower index stays.
        // PreferenceDoubles reads the result in pairs of indexes.
        int32_t best = 2;
        for (int32_t k = 3; k <= 7; ++k)
            if (r.stat[k] > r.stat[best]) best = k;
        s.mStrongestStat = static_cast<uint8_t>(best);
        s.mEquipmentCount = r.mIsLinked() ? static_cast<uint8_t>(r.mCountEquipment()) : 0;
        // All twelve flags become 1 when the slot switch is set, the unit has a hold state or the
        // slot word is 0. Otherwise the slot named by the slot byte gets 0 and the others 1: with
        // a slot byte of 4, mSlotFlags[4] is 0. A slot byte of 12 or more switches none off.
        const bool all = gRecordSlotSwitch(r) != 0 || gUnitHoldState(u) != 0 || gRecordSlotWord(r) == 0;
        for (int32_t k = 0; k < 12; ++k) s.mSlotFlags[k] = all || k != gRecordSlotByte(r) ? 1 : 0;
        s.mKind1Class = gIsKind1ClassId(r.classId) ? 1 : 0;
    }
}

// Resetting the count is enough, since the claim functions read no entry at or behind it.
void gClearClaimedCells(stcAiWork* work) { work->mClaimedCount = 0; }

// Gives the index of the claim. A cell already claimed gives its old index and adds nothing, and
// because that search comes before the capacity test, it still succeeds when the list is full.
int32_t gClaimCell(stcAiWork* work, int32_t x, int32_t z) {
    for (int32_t i = 0; i < work->mClaimedCount; ++i)
        if (work->mClaimedX[i] == x && work->mClaimedZ[i] == z) return i;
    if (work->mClaimedCount >= kAiClaimedCellCapacity) return -1;
    const int32_t i = work->mClaimedCount++;
    work->mClaimedX[i] = static_cast<int16_t>(x);
    work->mClaimedZ[i] = static_cast<int16_t>(z);
    return i;
}

bool gIsCellClaimed(const stcAiWork* work, int32_t x, int32_t z) {
    for (int32_t i = 0; i < work->mClaimedCount; ++i)
        if (work->mClaimedX[i] == x && work->mClaimedZ[i] == z) return true;
    return false;
}

// Hands out the next free index, or -1 when the table is full. Each refusal is counted in
// mDropped, but the message is printed for the first one after a reset, which keeps a crowded turn
// from flooding the log.
int32_t gNewAiCandidate(stcAiWork* work) {
    if (work->mCount < 0 || work->mCount >= kAiCandidateCapacity) {
        if (work->mDropped++ == 0)
            std::fprintf(stderr, "The computer units' candidate table is full (%d): further candidates are dropped\n",
                         kAiCandidateCapacity);
        return -1;
    }
    // The candidate counts from here on and there is no way to give it back, so a caller finishes
    // its tests before asking for one. All fields are reset because the slot may hold data from an
    // earlier turn.
    const int32_t n = work->mCount++;
    work->mKind[n] = 0;
    work->mScore[n] = 0;
    std::memset(work->mTargetValues[n], 0, sizeof work->mTargetValues[n]);
    work->mShape[n] = 0;
    work->mCentreX[n] = work->mCentreZ[n] = 0;
    work->mStandX[n] = work->mStandZ[n] = 0;
    work->mStandCode[n] = 0;
    work->mActor[n] = 0;
    // 255 marks a free target entry; 0 would read as unit 0. The area cells use the same mark.
    std::memset(work->mTargets[n], 255, sizeof work->mTargets[n]);
    work->mTargetCount[n] = 0;
    work->mFacing[n] = 0;
    work->mRotation[n] = 0;
    std::memset(work->mAreaCells[n], 255, sizeof work->mAreaCells[n]);
    work->mSkillId[n] = 0;
    return n;
}

// Sorts indexes, not keys: order ends up listing the positions in keys from the largest key to the
// smallest. Indexes are held in 16 bits, so count must not exceed 65536. Equal keys may come out
// in either order, because moves over a gap can carry one past another.
void gGapSortByKey(const int32_t* keys, int32_t count, uint16_t* order) {
    if (count <= 0) return;
    for (int32_t i = 0; i < count; ++i) order[i] = static_cast<uint16_t>(i);
    // Gaps follow 1, 4, 13, 40. For 30 keys, count / 3 is 10, so h grows 1, 4, 13 and the passes
    // run with 13, 4 and 1. Starting from a number of this series makes the division by 3 end on
    // 1, and that last pass is what completes the order; a start of 2 would go straight to 0.
    int32_t h = 1;
    if (count / 3 > 1)
        while (h < count / 3) h = 3 * h + 1;
    for (; h > 0; h /= 3) {
        for (int32_t i = h; i < count; ++i) {
            const uint16_t v = order[i];
            int32_t j = i;
            // Strictly smaller keys are shifted back, which gives the descending order and leaves
            // equal keys alone within a pass.
            while (j >= h && keys[order[j - h]] < keys[v]) {
                order[j] = order[j - h];
                j -= h;
            }
            order[j] = v;
        }
    }
}

// Afterwards mOrder[0] is the index of the best candidate. The parallel arrays stay where they
// are, so the fields of a candidate keep sharing one index.
void gSortAiCandidates(stcAiWork* work) {
    const int32_t n = work->mCount < 0 ? 0 : (work->mCount > kAiCandidateCapacity ? kAiCandidateCapacity : work->mCount);
    gGapSortByKey(work->mScore, n, work->mOrder);
}

// ---------------------------------------------------------------- helpers

namespace {

constexpr int32_t kCells = kBattleGridCells;

bool OnGrid(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < kCells && z < kCells; }
// Off the grid the code is 254, which fails the test for a cell to stop on, a code below 64, so
// callers need no bounds check of their own for that.
int32_t CodeAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_TacticsCellCode[gBattleCellIndex(x, z)] : 254; }
float StandAt(int32_t x, int32_t z) { return OnGrid(x, z) ? g_CellStandHeight[gBattleCellIndex(x, z)] : 0.0f; }

bool IsFamily370or523(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }
bool IsClass5000Group(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClass5000Group(); }

// The planned cell of a unit: route entry [route length] when it has a
// route planned, else its cell.
void PlannedCell(const clsCharacter& u, int32_t* x, int32_t* z) {
    // Length 0 means no route, and a length at or beyond the capacity would read past the route
    // arrays; both fall back to the present cell.
    if (u.mRouteLength > 0 && u.mRouteLength < kRouteCapacity) {
        *x = u.mRouteX[u.mRouteLength];
        *z = u.mRouteZ[u.mRouteLength];
        return;
    }
    *x = u.mCellX;
    *z = u.mCellZ;
}

// The height windows by distance 0..11 (11: [0, 0]).
constexpr int16_t kWindowLow[12] = {-12, -12, -24, -36, -48, -60, -72, -84, -96, -108, -120, 0};
constexpr int16_t kWindowHigh[12] = {12, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 0};
// Twelve above kWindowHigh at each distance up to 10; at 11 both close to 0.
constexpr int16_t kWindowHighLong[12] = {24, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 0};

}  // namespace

void gGetWeaponHeightWindow(int32_t distance, int32_t weaponKind, int32_t* low, int32_t* high) {
    // Every distance from 11 on takes the last window.
    const int32_t d = distance < 0 ? 0 : (distance > 11 ? 11 : distance);
    *low = kWindowLow[d];
    *high = weaponKind == 4 || weaponKind == 5 ? kWindowHighLong[d] : kWindowHigh[d];
}

// Takes the first cell in g_RingOffsets order that is on the grid and has a code below 64, so
// nearest depends on that table listing near cells first. Entry 0 is not tried. When nothing fits,
// the given cell comes back unchanged, and the caller has to find that out by itself, as
// gAddMoveTargetCandidate does through its route trace.
void gFindNearestStopCell(int32_t x, int32_t z, int32_t radius, int32_t* outX, int32_t* outZ) {
    const int32_t r = radius < 0 ? 0 : (radius > 6 ? 6 : radius);
    for (int32_t k = 1; k < gRingOffsetCount(r); ++k) {
        const int32_t cx = x + g_RingOffsets[k][0], cz = z + g_RingOffsets[k][1];
        if (OnGrid(cx, cz) && CodeAt(cx, cz) < 64) {
            *outX = cx;
            *outZ = cz;
            return;
        }
    }
    *outX = x;
    *outZ = z;
}

// Standing still on the unit's own cell. The score stays 0, so it ranks behind a candidate with a
// positive score. Gives -1 for an unknown unit or a full table.
int32_t gAddWaitCandidate(stcAiWork* work, int32_t unitIndex) {
    const clsCharacter* u = gGetBattleUnit(unitIndex);
    if (u == nullptr) return -1;
    const int32_t n = gNewAiCandidate(work);
    if (n < 0) return -1;
    work->mKind[n] = kAiWait;
    work->mFacing[n] = static_cast<int8_t>(u->mGetFacingDirection());
    work->mStandX[n] = static_cast<uint8_t>(u->mCellX);
    work->mStandZ[n] = static_cast<uint8_t>(u->mCellZ);
    work->mActor[n] = static_cast<uint8_t>(unitIndex);
    return n;
}

// Leaves two results for the later steps: the nearest unit in mNearest, or -1, and in mUnitByCell
// the unit standing on each cell, with 255 for none. The unit itself is left out of both.
void gAssignNearestTarget(stcAiWork* work, int32_t unitIndex) {
    std::memset(work->mUnitByCell, 255, sizeof work->mUnitByCell);
    const clsCharacter* u = gGetBattleUnit(unitIndex);
    if (u == nullptr) return;
    work->mNearest[unitIndex] = -1;
    // A unit 99 or more away is not taken. The strict comparison below keeps the lower unit index
    // when two are equally near.
    int32_t best = 99;
    const uint8_t pref = u->mRecord != nullptr ? gRecordAiPreference(*u->mRecord) : 0;
    // With this set, the nearest unit has to be an opponent; otherwise one of the unit's own side
    // can be the nearest too. The cell table ignores the setting.
    const bool opposedOnly = (u->mAiType == 2 && pref == 1) || u->mAiType == 3;
    for (int32_t i = 0; i < kAiUnitCount; ++i) {
        const clsCharacter& o = g_BattleUnits[i];
        if (o.mActive == 0 || gGetUnitLifeState(&o) == 2 || i == unitIndex || IsFamily370or523(o) ||
            gUnitIsObject(o) || IsClass5000Group(o) || o.mCarriedBy >= 0 || !OnGrid(o.mCellX, o.mCellZ))
            continue;
        const int32_t d = gUnitDistance(*u, o);
        if (d < best && (!opposedOnly || gAreTeamsOpposed(u->mSide, o.mSide))) {
            work->mNearest[unitIndex] = static_cast<int16_t>(i);
            best = d;
        }
        // Outside the distance test on purpose: every unit that passed the filter is entered, not
        // just the nearest. If two share a cell, the higher index stays.
        work->mUnitByCell[gBattleCellIndex(o.mCellX, o.mCellZ)] = static_cast<uint8_t>(i);
    }
}

// Offers cells next to units of the same side. Type 19 looks for the wounded, type 20 for flagged
// units, type 26 takes every one that passes the filter. The unit does not pick itself, because it
// has a support type and those are skipped.
void gAddSupportCandidates(stcAiWork* work, clsCharacter& unit) {
    if (!gIsSupportAiType(unit.mAiType) || unit.mIsMerged()) return;
    const int32_t move = unit.mGetMove();
    for (int32_t i = 0; i < kAiUnitCount; ++i) {
        const clsCharacter& w = g_BattleUnits[i];
        if (w.mActive == 0 || w.mSide != unit.mSide || gIsSupportAiType(w.mAiType) || w.mIsMerged() ||
            gUnitIsObject(w) || IsClass5000Group(w) || w.mRecord == nullptr)
            continue;
        int32_t bonus = 0;
        if (unit.mAiType == 19) {
            const int64_t maxHp = w.mRecord->stat[0];
            // Percent of hit points, cut down to a whole number. 50 of 200 gives 25 and a bonus of
            // 75; from 60 percent on the unit is passed over, so bonuses run from 41 upward.
            const int32_t p = maxHp > 0 ? static_cast<int32_t>(static_cast<double>(w.mRecord->hp) / maxHp * 100.0) : 0;
            if (p >= 60) continue;
            bonus = 100 - p;
        } else if (unit.mAiType == 20) {
            if (!w.mRecord->mIsFlaggedInMode6()) continue;
        }
        // Uses the cell where the other unit's planned route ends, so that the support ends up
        // beside it after it has moved.
        int32_t wx = 0, wz = 0;
        PlannedCell(w, &wx, &wz);
        for (int32_t k = 1; k <= 4; ++k) {
            const int32_t cx = wx + g_RingOffsets[k][0], cz = wz + g_RingOffsets[k][1];
            if (!OnGrid(cx, cz)) continue;
            const int32_t c = CodeAt(cx, cz);
            if (c > move) continue;
            const int32_t n = gNewAiCandidate(work);
            // A full table ends the whole search, not just this unit's, as further requests would
            // be refused too.
            if (n < 0) return;
            work->mKind[n] = kAiSupportPosition;
            work->mFacing[n] = static_cast<int8_t>(gGetDirectionQuarter(wx, wz, cx, cz));
            // With move 5, cell code 2 and bonus 75 this is 75 + (5 - 2 + 50) * 10 = 605. One step
            // of cell code weighs as much as ten percent of missing hit points.
            work->mScore[n] = bonus + (move - c + 50) * 10;
            work->mTargetValues[n][0] = static_cast<int16_t>(work->mScore[n]);
            work->mStandX[n] = static_cast<uint8_t>(cx);
            work->mStandZ[n] = static_cast<uint8_t>(cz);
            work->mStandCode[n] = static_cast<uint8_t>(c);
            work->mActor[n] = static_cast<uint8_t>(unit.mUnitIndex);
        }
    }
}

namespace {

// The unit copy the route search of a move target works on (large: kept
// out of the stack).
clsCharacter g_AiRouteCopy;

bool GimmickFree(int32_t x, int32_t z) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    return !g.mIsStartMarkerOnCell(x, z) && !g.mIsKind11OnCell(x, z) && !g.mIsKind12OnCell(x, z) &&
           !g.mIsOtherOnCell(x, z);
}

// Traces to (x, z) with the whole move as allowance; true with the end
// cell.
bool TraceTo(clsCharacter& copy, int32_t move, int32_t* x, int32_t* z) {
    // The route length goes in as the allowance and comes back as the length found, so it has to
    // be set again before each trace. On success x and z become the end of the route, which need
    // not be the cell asked for; on failure they stay unchanged.
    copy.mRouteLength = static_cast<int16_t>(move);
    if (gFindUnitRoute(copy, *x, *z) != 0) return false;
    if (copy.mRouteLength >= 0 && copy.mRouteLength < kRouteCapacity) {
        *x = copy.mRouteX[copy.mRouteLength];
        *z = copy.mRouteZ[copy.mRouteLength];
    }
    return true;
}

}  // namespace

// Adds one candidate for the cell the unit heads for and gives its index, or -1 when the type has
// no such cell, no route is found or the table is full. The routes are traced on a shared copy, so
// the unit's own planned route survives, but two calls must not overlap.
int32_t gAddMoveTargetCandidate(stcAiWork* work, clsCharacter& unit, clsHexMap*) {
    const int32_t type = unit.mAiType;
    if (!gHasMoveTargetAiType(type)) return -1;
    clsCharacter& copy = g_AiRouteCopy;
    copy = unit;
    // Marks every entry as unset, which the facing step further down tests for.
    for (int32_t i = 0; i < kRouteCapacity; ++i) copy.mRouteX[i] = copy.mRouteZ[i] = -1;
    const int32_t m = unit.mGetMove();
    copy.mRouteLength = static_cast<int16_t>(m);
    int32_t px = unit.mCellX, pz = unit.mCellZ;
    const bool roaming = type == 8 || type == 12;
    if (!roaming) {
        px = unit.mAiTargetCell[0];
        pz = unit.mAiTargetCell[1];
        // A target cell that cannot be stopped on is replaced by one close to it, within 5 rings
        // for types 22 and 24 and 4 for the others.
        if (CodeAt(px, pz) >= 64) gFindNearestStopCell(px, pz, type == 22 || type == 24 ? 5 : 4, &px, &pz);
        if (!TraceTo(copy, m, &px, &pz)) {
            // Type 5 falls back to its own cell and still gets a candidate. For types 22 and 24
            // the -1 makes gChooseAiAction change the AI type.
            if (type != 5) return -1;
            px = unit.mCellX;
            pz = unit.mCellZ;
        }
    } else {
        // Every cell of the first 48 x 48 within the move, x outer.
        static int16_t listX[48 * 48], listZ[48 * 48];
        int32_t count = 0;
        for (int32_t x = 0; x < 48; ++x)
            for (int32_t z = 0; z < 48; ++z) {
                if (CodeAt(x, z) > m || (x == unit.mCellX && z == unit.mCellZ) || !GimmickFree(x, z)) continue;
                listX[count] = static_cast<int16_t>(x);
                listZ[count] = static_cast<int16_t>(z);
                ++count;
            }
        // Has to come before the draw, which needs at least one cell to pick from.
        if (count == 0) return -1;
        // Each pass replaces the cell of the one before, so the last draw decides, and a single
        // failed trace gives up the candidate. The number of passes also sets how many values are
        // taken from the random sequence.
        for (int32_t drawn = 0; drawn < 50; ++drawn) {
            const int32_t k = gRand(count);
            px = listX[k];
            pz = listZ[k];
            if (!TraceTo(copy, m, &px, &pz)) return -1;
        }
    }
    int32_t prev = copy.mRouteLength - 1;
    if (prev < 0 || prev >= kRouteCapacity) prev = 0;
    int32_t prevX = copy.mRouteX[prev], prevZ = copy.mRouteZ[prev];
    // No earlier route cell is known. Using the end cell itself makes both differences 0 instead
    // of aiming from (-1, -1).
    if (prevX < 0 || prevZ < 0) {
        prevX = px;
        prevZ = pz;
    }
    const int32_t n = gNewAiCandidate(work);
    if (n < 0) return -1;
    work->mKind[n] = type == 27 ? kAiSupportPosition : kAiActFromStand;
    // The unit faces along its last step. The quotient is cut toward zero, so angles from 0 to
    // just under 90 give 0 and 90 gives 1.
    work->mFacing[n] = static_cast<int8_t>(
        static_cast<int32_t>(gAtan2Deg(static_cast<float>(px - prevX), static_cast<float>(pz - prevZ)) / 90.0f));
    // None of the types that get here is a free reach type, so their attacks stand within reach
    // and score at least three times the value plus 100. A hit worth 1 or more, 103 upward,
    // therefore ranks ahead of the bare move.
    work->mScore[n] = 100;
    work->mTargetValues[n][0] = 100;
    work->mStandX[n] = static_cast<uint8_t>(px);
    work->mStandZ[n] = static_cast<uint8_t>(pz);
    work->mStandCode[n] = static_cast<uint8_t>(CodeAt(px, pz));
    work->mActor[n] = static_cast<uint8_t>(unit.mUnitIndex);
    return n;
}

// ---------------------------------------------------------------- weapon candidates

namespace {

// The plain attack whose damage the weapon candidates score (large: kept
// out of the stack).
stcBattleAction g_AiAttackAction;

// What one pass of gChooseAiAction hands to the later steps. A negative moveX means there is no
// move target; moveCode is the cell code of that target, and forced is 0 when no skill was drawn.
struct stcAiPass {
    int32_t moveX = -1, moveZ = -1, moveCode = -1;
    int32_t forced = 0;
};

// The preference rules: whether a draw below 60 doubles the value for t.
bool PreferenceDoubles(const clsCharacter& u, const stcAiWork* work, int32_t t) {
    const uint8_t pref = u.mRecord != nullptr ? gRecordAiPreference(*u.mRecord) : 0;
    const stcAiUnitSummary& s = work->mSummary[t];
    switch (pref) {
    // Any foe except the remembered one, so this preference drives the unit to change targets.
    case 9: return t != u.mRememberedUnit;
    case 2: return s.mStrongestStat == 2 || s.mStrongestStat == 3;
    case 3: return s.mStrongestStat == 4 || s.mStrongestStat == 7;
    case 4: return s.mStrongestStat == 5 || s.mStrongestStat == 6;
    case 6: return g_BattleUnits[t].mGetHp() == g_BattleUnits[t].mGetMaxHp();
    case 5: return g_BattleUnits[t].mGetHp() <= g_BattleUnits[t].mGetMaxHp() / 4;
    default: return false;
    }
}

// Lists a plain attack for each pair of foe and stand cell. The damage is worked out once per foe,
// before the cells, so the cells of one foe share the same basic value and differ by reach,
// distance and the random draw. The unit needs a record, and mSummary and mNearest must be up to
// date.
void AddWeaponCandidates(stcAiWork* work, clsCharacter& u, const stcAiPass& pass) {
    stcCharaRecord& r = *u.mRecord;
    const int32_t reach = gGetAiReach(u);
    const bool freeReach = gIsFreeReachAiType(u.mAiType);
    const uint8_t mapType = g_GameWork.g_MapType;
    const uint8_t pref = gRecordAiPreference(r);
    const stcBattleTeam* team = gGetTeamRecord(g_BattleTeams, r.origin);
    // One trial result a foe, each reading the passive skills of a field that
    // stands still while the candidates are listed.
    clsPassiveFieldScope scope;
    for (int32_t t = 0; t < kAiUnitCount; ++t) {
        if (work->mSummary[t].mHpRatio <= 0) continue;
        clsCharacter& T = g_BattleUnits[t];
        // 1.-3.
        if (!gUnitIsTargetable(T) || gUnitIsObject(T) || T.mRecord == nullptr || !gAreTeamsOpposed(u.mSide, T.mSide))
            continue;
        if (r.origin == 1 && g_TeamRelationMode == 2 && T.mRecord->mIsClass5000Group()) continue;
        if (!gIsHomeAreaTarget(work, u, T)) continue;
        // Preference 1 narrows the list to the nearest unit found by gAssignNearestTarget in this
        // pass, except on map types 6 and 7.
        if (mapType != 6 && mapType != 7 && pref == 1 && work->mNearest[u.mUnitIndex] != t) continue;
        // 4.
        if (gIsLiftAiType(u.mAiType)) continue;
        // Types 13 and 18 attack plainly only while the team's weapon kind counts are all 0; type
        // 14 below looks just at the count of its own kind. A unit whose team is not found skips
        // both tests.
        if (team != nullptr && (u.mAiType == 13 || u.mAiType == 18)) {
            int32_t sum = 0;
            for (int32_t k = 0; k < kTeamWeaponKindCount; ++k) sum += team->mWeaponKindCount[k];
            if (sum > 0) continue;
        }
        if (team != nullptr && u.mAiType == 14 && u.mFormParam < kTeamWeaponKindCount &&
            team->mWeaponKindCount[u.mFormParam] != 0)
            continue;
        // 5. Every cell of the range, in list order (i outer, j inner),
        // however long the range; cells off the grid are never candidates.
        const int32_t merged = (u.mIsMerged() ? 1 : 0) + (T.mIsMerged() ? 1 : 0);
        // Each merged side adds one cell to the range, and the inner limit below grows by the same
        // amount. An attack range of 1 with both merged gives 3, and cells up to distance 2 are
        // dropped, so distance 3 alone remains.
        const int32_t range = r.attackRange + merged;
        // 6.
        stcBattleAction& a = g_AiAttackAction;
        // The action is shared by all foes, so the results of the one before have to go first.
        a.mClear();
        gEvalHeightAndFacing(&a, u, T, 0);
        a.mCalcThirdFormResult(&u, &T);
        const int64_t damage = a.mGetResult(0);
        const int64_t hp = T.mGetHp();
        const float targetHeight = StandAt(T.mCellX, T.mCellZ);
        // The offsets are clipped so that the cell stays on the grid: a target at x = 2 with range
        // 5 is tried from -2, not -5.
        const int32_t iLow = -range < -T.mCellX ? -T.mCellX : -range;
        const int32_t iHigh = range > kCells - 1 - T.mCellX ? kCells - 1 - T.mCellX : range;
        const int32_t jLow = -range < -T.mCellZ ? -T.mCellZ : -range;
        const int32_t jHigh = range > kCells - 1 - T.mCellZ ? kCells - 1 - T.mCellZ : range;
        for (int32_t i = iLow; i <= iHigh; ++i) {
            for (int32_t j = jLow; j <= jHigh; ++j) {
                const int32_t manhattan = std::abs(i) + std::abs(j);
                if (manhattan <= merged || manhattan > range) continue;
                const int32_t x = T.mCellX + i, z = T.mCellZ + j;
                // 7.
                if (gUnitHasLineWeapon(u) && !T.mIsAlignedAt(T.mCellX, T.mCellZ, x, z, 0)) continue;
                const int32_t c = CodeAt(x, z);
                if (c > reach && !freeReach) continue;
                // With a move target, the stand cell's code may differ from the target's by at
                // most 1, and for type 11 not at all. For code 4 that allows 3 to 5. Codes are
                // compared here, not positions.
                if (pass.moveX >= 0 && std::abs(pass.moveCode - c) > (u.mAiType == 11 ? 0 : 1)) continue;
                // Positive when the target stands higher. The fraction is cut off, so a difference
                // of 12.9 counts as 12 and still fits a window that ends at 12.
                const int32_t e = static_cast<int32_t>(targetHeight - StandAt(x, z));
                const int32_t d = T.mDistanceToUnit(u, x, z);
                int32_t low = 0, high = 0;
                gGetWeaponHeightWindow(d, r.attackType, &low, &high);
                // The code test is needed besides the reach test, since free reach types skip that
                // one and could otherwise be placed on a cell they cannot stop on.
                if (e < low || e > high || c >= 64) continue;
                if (StandAt(x, z) != 0.0f) {
                    // Effect 22 on the stand cell bars attacks at distance 1, effect 23 those from
                    // distance 2 on. Both are skipped where the stand height is 0.
                    if (u.mGetAreaEffectAt(22, x, z) > 0 && d == 1) continue;
                    if (u.mGetAreaEffectAt(23, x, z) > 0 && d >= 2) continue;
                }
                // 8.
                const int32_t n = gNewAiCandidate(work);
                if (n < 0) return;
                // The value is damage in percent of the target's remaining hit points: 30 against
                // 40 gives 75. It is capped at 200, so a far stronger blow gains nothing more.
                int64_t v = hp > 0 ? damage * 100 / hp : 0;
                // A hit that does no damage still counts as 1, unless area effect 37 is on the
                // target; then the value stays below 1.
                if (v < 1 && T.mGetAreaEffect(37) == 0) v = 1;
                else if (v > 200) v = 200;
                int32_t score = static_cast<int32_t>(v);
                work->mKind[n] = kAiActFromStand;
                work->mFacing[n] = static_cast<int8_t>(gGetDirectionQuarter(T.mCellX, T.mCellZ, x, z));
                // Keeps the plain value; the weightings that follow go into the score alone.
                work->mTargetValues[n][0] = static_cast<int16_t>(v);
                work->mStandX[n] = static_cast<uint8_t>(x);
                work->mStandZ[n] = static_cast<uint8_t>(z);
                work->mTargets[n][0] = static_cast<uint8_t>(t);
                work->mTargetCount[n] = 1;
                work->mStandCode[n] = static_cast<uint8_t>(c);
                work->mActor[n] = static_cast<uint8_t>(u.mUnitIndex);
                // 9.
                if (c <= reach) score = score * 3 + 100;
                // Type 7 prefers to stand far off: distance 1 adds nothing, distance 3 adds 100.
                // It comes after the reach bonus, where a value of 75 within reach became 75 * 3 +
                // 100 = 325.
                if (u.mAiType == 7) score += manhattan * 50 - 50;
                // gIsHomeAreaTarget has already dropped foes that fail these tests, so every
                // candidate of types 23 and 25 is tripled. Their order among themselves is
                // unaffected by it, but they gain on candidates that other steps add.
                if (gIsHomeAreaTarget23(work, u, T)) score *= 3;
                if (gIsHomeAreaTarget25(work, u, T)) score *= 3;
                // The draw is made for each candidate, even when the preference does not apply, so
                // swapping the two tests would change the random sequence. It also means that two
                // cells for the same foe can end up with different scores.
                if (gRand(100) < 60 && PreferenceDoubles(u, work, t)) score *= 2;
                work->mScore[n] = score;
            }
        }
    }
}

// The weight is compared with gRand(101), which gives 0 to 100: 0 rules skills out, 101 makes the
// attempt certain and 50 passes in 50 of 101 cases.
int32_t SkillWeight(clsCharacter& u) {
    stcCharaRecord& r = *u.mRecord;
    // Decided before any of the blocks below, so neither the skill block byte nor the area effects
    // keep these types from trying; they depend on their skill.
    if (gIsLiftAiType(u.mAiType) || gIsLinkAiType(u.mAiType)) return 100;
    if (gRecordSkillBlock(r) != 0) return 0;
    if (u.mGetAreaEffect(10) > 0 && !gHasPassiveSkill(&r, 640)) return 0;
    int32_t weight = 50;
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType == 3) {
        const stcBattleTeam* team1 = gGetTeamRecord(g_BattleTeams, 1);
        // 25 also when team 1 has no record.
        weight = team1 != nullptr && team1->mUnitCount < 10 ? 50 : 25;
    } else if (mapType == 4) {
        weight = 30;
    } else if (u.mAiType == 3 || u.mAiType == 7 || u.mAiType == 9) {
        // Reached on map types other than 3 and 4, which have set their own weight above whatever
        // the AI type is.
        weight = 101;
    }
    // Stands last because it overrides the weight chosen above; the record's exempt byte lifts it.
    if (gSumAdjacentOpposedPassiveValue(&u, 115) > 0 && gRecordAuraExempt(r) == 0) weight = 0;
    return weight;
}

}  // namespace

// Adds the unit's candidates behind those already in the table; it neither clears nor sorts.
// Returns 0 for an unknown unit or one that can only wait, and 1 once the steps have run.
int32_t gChooseAiAction(stcAiWork* work, int32_t unitIndex, clsHexMap* terrain) {
    clsCharacter* unit = gGetBattleUnit(unitIndex);
    if (unit == nullptr) return 0;
    clsCharacter& u = *unit;
    // Each restart changes the AI type one way (24 to 23, 22 to 25, link and
    // lift types to 2), so a few passes end every choice.
    for (int32_t passes = 0; passes < 8; ++passes) {
        // 1.-2.
        const int32_t start = work->mCount;
        // The null test has to stay first, as the tests after it read the record.
        if (u.mRecord == nullptr || u.mRecord->classId == 4810 || gRecordAilment(*u.mRecord) > 0 || u.mAiType == 0 ||
            u.mAiType == 4) {
            gAddWaitCandidate(work, unitIndex);
            return 0;
        }
        stcCharaRecord& r = *u.mRecord;
        // 3.-4.
        const int32_t weight = SkillWeight(u);
        stcAiPass pass;
        // The draw comes last, so a random value is used up only for these classes on map type 3.
        // 30 of the 101 results force 118.
        if (g_GameWork.g_MapType == 3 && r.classId >= 1180 && r.classId <= 1189 && gRand(101) < 30) pass.forced = 118;
        // 5.
        if (u.mAiType == 24 || u.mAiType == 22) {
            // Without a terrain, or on a cell without an area, the result is -1 and the unit keeps
            // its type.
            const int32_t area = terrain != nullptr ? gGetAiCellArea(*terrain, u.mCellX, u.mCellZ) : -1;
            if (area >= 0 && area != gRecordHomeArea(r)) {
                u.mSetAiType(u.mAiType == 24 ? 23 : 25);
                continue;
            }
        }
        // 6.
        const int32_t moveCandidate = gAddMoveTargetCandidate(work, u, terrain);
        // The same type changes as above, this time because no cell to head for was found. No
        // candidate has been added yet, so starting over leaves nothing behind.
        if (moveCandidate < 0 && (u.mAiType == 22 || u.mAiType == 24)) {
            u.mSetAiType(u.mAiType == 22 ? 25 : 23);
            continue;
        }
        if (moveCandidate >= 0) {
            pass.moveX = work->mStandX[moveCandidate];
            pass.moveZ = work->mStandZ[moveCandidate];
            pass.moveCode = work->mStandCode[moveCandidate];
            // A type 27 unit with a cell to go to does nothing else, so neither skills nor attacks
            // are listed.
            if (u.mAiType == 27) return 1;
        }
        // 7.
        gAssignNearestTarget(work, unitIndex);
        gAddSupportCandidates(work, u);
        // 8.
        int32_t built = 0;
        if (gRand(101) < weight) {
            // Set just for the map build and cleared right after, so that a draw for this unit
            // cannot carry over to a later build.
            work->mForcedSkill = pass.forced;
            built = gBuildTacticsMap(work, unitIndex, pass.moveX, pass.moveZ);
            work->mForcedSkill = 0;
        }
        // 9.
        if ((gIsLinkAiType(u.mAiType) || gIsLiftAiType(u.mAiType)) && built == 0) {
            // The type is changed on the unit itself and so outlasts this choice. The move and
            // support steps add nothing for link and lift types, so the new pass does not list
            // their candidates twice.
            u.mSetAiType(2);
            continue;
        }
        // 10.
        if (!r.mIsClassFamily370or523()) {
            const int32_t type = u.mAiType;
            // Type 7 uses plain attacks when no skill was built, type 12 only if a forced skill
            // had been drawn and none was built. All other types list them besides their skills.
            if ((type != 7 && type != 12) || (type == 7 && built == 0) || (type == 12 && pass.forced != 0 && built == 0))
                AddWeaponCandidates(work, u, pass);
        }
        // 11.
        if (work->mCount == start) gAddWaitCandidate(work, unitIndex);
        // 12.
        const int32_t type = u.mAiType;
        // Marks units of these types when the game flag is set and no skill was built, whether or
        // not they got an attack candidate.
        if (gCheckGameFlag(3437) != 0 && built == 0 &&
            (type == 2 || type == 7 || type == 13 || type == 15 || type == 25))
            u.mIdleMark = 1;
        return 1;
    }
    // Reached only after eight passes in a row that each changed the type.
    return 1;
}

// ---------------------------------------------------------------- special skills

namespace {

// Learns the learned id: into the magic list, forgetting the most recent
// magic once when the list is full; then the skill itself at level 1.
void LearnAiSkill(stcCharaRecord* r, uint16_t learnId) {
    // -2 is the answer for a full list; any other result goes on to gAddMagic below.
    if (gAddSkillId(1, 0, r, learnId) == -2) {
        const int32_t last = r->magicCount - 1;
        // The list holds learn ids while gForgetMagic takes a skill id, hence the conversion. If
        // the second try is refused as well, the forgotten magic stays lost.
        if (last >= 0 && last < kMagicCapacity) gForgetMagic(r, gSkillIdFromLearnId(r->magicId[last]), 0);
        if (gAddSkillId(1, 0, r, learnId) == -2) return;
    }
    gAddMagic(r, gSkillIdFromLearnId(learnId), 1, 1, 0, 2);
}

}  // namespace

// Goes by the AI type, so that has to be set first. Units without a record and those whose side
// equals the battle kind code are left as they are.
void clsCharacter::mGiveAiSkills() {
    if (mRecord == nullptr || mSide == gGetBattleKindCode()) return;
    if (gIsLinkAiType(mAiType)) {
        // AddWeaponCandidates uses this as the weapon kind whose team count holds back the plain
        // attacks of type 14.
        mFormParam = static_cast<uint8_t>(gGetUnitClassFormParam(this));
        LearnAiSkill(mRecord, 10911);
        // Type 18 is a link type too and no lift type, so the test below gives the same answer
        // after the change.
        if (mAiType == 13 && gHasPassiveSkill(mRecord, 718)) mAiType = 18;
    }
    if (gIsLiftAiType(mAiType)) LearnAiSkill(mRecord, 10915);
}

// Gives the same two skills as mGiveAiSkills but goes by the record's attack type, and changes
// neither the AI type nor mFormParam.
void clsCharacter::mApplyWeaponKindSkills() {
    if (mRecord == nullptr || mSide == gGetBattleKindCode()) return;
    const int32_t kind = mRecord->attackType;
    // The attack types tested here carry the same numbers as the link AI types, and those on the
    // next line the same as the lift AI types.
    if (kind == 13 || kind == 14 || kind == 18) LearnAiSkill(mRecord, 10911);
    if ((kind >= 15 && kind <= 17) || kind == 21) LearnAiSkill(mRecord, 10915);
}
