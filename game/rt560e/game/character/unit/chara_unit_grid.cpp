// A unit on the grid: its footprint and cell, distances and alignment,
// standing, move and jump, guarding and throw range, lifting, linking and
// towers, and the map areas under it.

#include <cstring>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/hexmap/hexmap.h"

namespace {

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// World positions are 12 units to a cell, so 30.0 falls in cell 2. Negative positions are caught
// first because the cast rounds toward zero and would put -5.0 in cell 0 instead of off the map at
// -1.
int32_t CellOf(float v) { return v < 0.0f ? -1 : static_cast<int32_t>(v / 12.0f); }

// A unit without a record does not count as down, so callers that go on to use the record must
// test it themselves.
bool IsDown(const clsCharacter& u) { return u.mRecord != nullptr && gGetCharacterLifeState(u.mRecord) == 2; }

// Smallest distance between two footprints placed at their cells.
int32_t FootprintDistance(const clsCharacter& a, int32_t ax, int32_t az, const clsCharacter& b, int32_t bx,
                          int32_t bz) {
    // With no cells on either side there is nothing to measure, and the result is the sentinel,
    // not a real distance. Callers that compare against a limit check the counts first.
    if (a.mFootprintCount <= 0 || b.mFootprintCount <= 0) return kEmptyFootprintDistance;
    int32_t best = kEmptyFootprintDistance;
    for (int32_t i = 0; i < a.mFootprintCount && i < kFootprintCapacity; ++i) {
        for (int32_t j = 0; j < b.mFootprintCount && j < kFootprintCapacity; ++j) {
            // Steps are counted along x plus along z, never diagonally. Single cells at (2,3) and
            // (5,4) are 3 + 1 = 4 apart, and 0 means that the two footprints share a cell.
            const int32_t d = Abs(ax + a.mFootprint[i].dx - bx - b.mFootprint[j].dx) +
                              Abs(az + a.mFootprint[i].dz - bz - b.mFootprint[j].dz);
            if (d < best) best = d;
        }
    }
    return best;
}

// Same measure as FootprintDistance, but against one bare cell. The origin is a parameter, so a
// unit can be measured from a cell it does not stand on.
int32_t ToCell(const clsCharacter& a, int32_t ox, int32_t oz, int32_t x, int32_t z) {
    if (a.mFootprintCount <= 0) return kEmptyFootprintDistance;
    int32_t best = kEmptyFootprintDistance;
    for (int32_t i = 0; i < a.mFootprintCount && i < kFootprintCapacity; ++i) {
        const int32_t d = Abs(ox + a.mFootprint[i].dx - x) + Abs(oz + a.mFootprint[i].dz - z);
        if (d < best) best = d;
    }
    return best;
}

// A neighbouring cell takes the unit when its stand height is not 0 and not
// below the reference by more than 12.
bool CellHeightFits(float h, float reference) { return h != 0.0f && !(h < reference - 12.0f); }

}  // namespace

// ---------------------------------------------------------------- footprint and cell

void clsCharacter::mBuildFootprint(stcFootprintCell* list, int16_t* count, int32_t r) {
    // Appends at the current count, so the caller must set the count to 0 for a fresh list. Cells
    // beyond the capacity are dropped silently.
    auto append = [&](int32_t dx, int32_t dz) {
        if (*count < 0 || *count >= kFootprintCapacity) return;
        list[*count] = {dx, dz};
        ++*count;
    };
    // The centre goes in first. mCanStandAt gives entry 0 its own rule and mCanBeLiftedBy skips
    // entry 0 of its ring, so both depend on this order.
    append(0, 0);
    // Keeps the cells within r steps, which makes a diamond and not a square: r = 0 leaves the
    // centre alone, r = 1 gives the centre and its four direct neighbours, 5 cells in all.
    for (int32_t i = -r; i <= r; ++i)
        for (int32_t j = -r; j <= r; ++j)
            if ((i != 0 || j != 0) && Abs(i) + Abs(j) <= r) append(i, j);
}

// The count has to be cleared before mBuildFootprint, which appends to whatever is there. A merged
// unit gets radius 1 and double display scale, any other unit a single cell at normal scale, so
// this must run again when the merged state changes.
void clsCharacter::mRebuildFootprint() {
    mFootprintHeader = 0;
    mFootprintCount = 0;
    std::memset(mFootprint, 0, sizeof mFootprint);
    const bool merged = mIsMerged();
    mBuildFootprint(mFootprint, &mFootprintCount, merged ? 1 : 0);
    const float s = merged ? 2.0f : 1.0f;
    mSetDisplayScaleFactors(s, s, s);
    mSetScale2D(mScaleFade.mCurrent[0], mScaleFade.mCurrent[1], 0);
}

// An index outside the footprint yields the given cell itself, so the output is filled in either
// case.
void clsCharacter::mGetFootprintCell(int32_t i, int32_t x, int32_t z, int32_t out[2]) const {
    if (i < 0 || i >= mFootprintCount || i >= kFootprintCapacity) {
        out[0] = x;
        out[1] = z;
        return;
    }
    out[0] = x + mFootprint[i].dx;
    out[1] = z + mFootprint[i].dz;
}

void gSetUnitCellFromPosition(clsCharacter* unit) { gSetObjectCellFromPosition(unit); }

void gSetObjectCellFromPosition(ChrAnmObj* object) {
    if (object == nullptr) return;
    object->mCellX = static_cast<int16_t>(CellOf(object->mPos[0]));
    object->mCellZ = static_cast<int16_t>(CellOf(object->mPos[2]));
}

// Pins the unit to the cell it has now. From here until mClearHeldCell, mGetEffectiveCell answers
// with this copy even if mCellX and mCellZ change. The arguments are only stored as the previous
// cell.
void clsCharacter::mSetHeldCell(int16_t a, int16_t b) {
    mHeldCell[0] = mCellX;
    mHeldCell[1] = mCellZ;
    mPrevCell[0] = a;
    mPrevCell[1] = b;
    mHasHeldCell = 1;
}

void clsCharacter::mClearHeldCell() {
    mHasHeldCell = 0;
    mHeldCell[0] = mHeldCell[1] = mPrevCell[0] = mPrevCell[1] = 0;
}

// Occupancy, overlap and most distance tests go through this, so that a held cell takes precedence
// over the current one.
void clsCharacter::mGetEffectiveCell(int32_t out[2]) const {
    out[0] = mHasHeldCell != 0 ? mHeldCell[0] : mCellX;
    out[1] = mHasHeldCell != 0 ? mHeldCell[1] : mCellZ;
}

void clsCharacter::mStartRoute() {
    mRouteX[0] = static_cast<int16_t>(mPos[0] / 12.0f);
    mRouteZ[0] = static_cast<int16_t>(mPos[2] / 12.0f);
    // The start cell sits in slot 0 while the length is 0, so the length does not count the start.
    mRouteLength = 0;
}

bool clsCharacter::mFootprintCovers(int32_t ox, int32_t oz, int32_t x, int32_t z) const {
    for (int32_t i = 0; i < mFootprintCount && i < kFootprintCapacity; ++i)
        if (ox + mFootprint[i].dx == x && oz + mFootprint[i].dz == z) return true;
    return false;
}

bool clsCharacter::mOccupiesCell(int32_t x, int32_t z) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return mFootprintCovers(c[0], c[1], x, z);
}

bool clsCharacter::mIsAtCell(int32_t x, int32_t z) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return c[0] == x && c[1] == z;
}

// Touching means sharing at least one cell. Footprints that are merely side by side do not touch.
bool clsCharacter::mFootprintTouches(int32_t ox, int32_t oz, const clsCharacter& other, int32_t ux,
                                     int32_t uz) const {
    for (int32_t j = 0; j < other.mFootprintCount && j < kFootprintCapacity; ++j)
        if (mFootprintCovers(ox, oz, ux + other.mFootprint[j].dx, uz + other.mFootprint[j].dz)) return true;
    return false;
}

void clsCharacter::mAddFootprintCellsToList(int32_t x, int32_t z) const {
    for (int32_t i = 0; i < mFootprintCount && i < kFootprintCapacity; ++i) {
        // The centre is left out, and so is the cell passed in, which leaves only the extra cells
        // of a larger footprint. A single-cell unit adds nothing.
        if (mFootprint[i].dx == 0 && mFootprint[i].dz == 0) continue;
        const int32_t cx = mCellX + mFootprint[i].dx, cz = mCellZ + mFootprint[i].dz;
        if (cx == x && cz == z) continue;
        gAddTacticsCell(cx, cz);
    }
}

bool gUnitsOverlap(const clsCharacter& a, const clsCharacter& b) {
    int32_t ca[2], cb[2];
    a.mGetEffectiveCell(ca);
    b.mGetEffectiveCell(cb);
    return a.mFootprintTouches(ca[0], ca[1], b, cb[0], cb[1]);
}

// ---------------------------------------------------------------- distances

int32_t gUnitDistance(const clsCharacter& a, const clsCharacter& b) {
    int32_t ca[2], cb[2];
    a.mGetEffectiveCell(ca);
    b.mGetEffectiveCell(cb);
    return FootprintDistance(a, ca[0], ca[1], b, cb[0], cb[1]);
}

// Measures from the current cell and ignores a held one, unlike mIsNearCell and mDistanceToUnit.
int32_t clsCharacter::mDistanceToCell(int32_t x, int32_t z) const { return ToCell(*this, mCellX, mCellZ, x, z); }

int32_t clsCharacter::mDistanceFromCellTo(int32_t ox, int32_t oz, int32_t x, int32_t z) const {
    return ToCell(*this, ox, oz, x, z);
}

int32_t clsCharacter::mDistanceToUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x,
                                        int32_t z) const {
    return FootprintDistance(*this, ox, oz, other, x, z);
}

int32_t clsCharacter::mDistanceToUnit(const clsCharacter& other, int32_t x, int32_t z) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return FootprintDistance(*this, c[0], c[1], other, x, z);
}

bool clsCharacter::mIsWithinDistance(int32_t ox, int32_t oz, int32_t x, int32_t z, int32_t d) const {
    // The count test makes an empty footprint never near, however large d is, since ToCell returns
    // the sentinel for it.
    return ToCell(*this, ox, oz, x, z) <= d && mFootprintCount > 0;
}

bool clsCharacter::mIsNearCell(int32_t x, int32_t z, int32_t d) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return mIsWithinDistance(c[0], c[1], x, z, d);
}

bool clsCharacter::mIsNearUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x, int32_t z,
                                 int32_t d) const {
    if (mFootprintCount <= 0 || other.mFootprintCount <= 0) return false;
    return FootprintDistance(*this, ox, oz, other, x, z) <= d;
}

bool gUnitsWithinDistance(const clsCharacter& a, const clsCharacter& b, int32_t d) {
    if (a.mFootprintCount <= 0 || b.mFootprintCount <= 0) return false;
    return gUnitDistance(a, b) <= d;
}

bool clsCharacter::mIsAlignedAt(int32_t ox, int32_t oz, int32_t x, int32_t z, int32_t mode) const {
    // Mode 1 asks for the same x, mode 2 for the same z, and mode 0 accepts either. One matching
    // footprint cell is enough, so a larger unit is aligned along more rows and columns.
    if (mode < 0 || mode > 2) return false;
    for (int32_t i = 0; i < mFootprintCount && i < kFootprintCapacity; ++i) {
        const bool sameX = ox + mFootprint[i].dx == x;
        const bool sameZ = oz + mFootprint[i].dz == z;
        if ((mode == 1 && sameX) || (mode == 2 && sameZ) || (mode == 0 && (sameX || sameZ))) return true;
    }
    return false;
}

bool clsCharacter::mIsAlignedWithUnitAt(int32_t ox, int32_t oz, const clsCharacter& other, int32_t x, int32_t z,
                                        int32_t mode) const {
    for (int32_t j = 0; j < other.mFootprintCount && j < kFootprintCapacity; ++j)
        if (mIsAlignedAt(ox, oz, x + other.mFootprint[j].dx, z + other.mFootprint[j].dz, mode)) return true;
    return false;
}

bool clsCharacter::mTouchesAtOwnCell(const clsCharacter& other, int32_t ux, int32_t uz) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return mFootprintTouches(c[0], c[1], other, ux, uz);
}

bool clsCharacter::mIsAligned(int32_t x, int32_t z, int32_t mode) const {
    int32_t c[2];
    mGetEffectiveCell(c);
    return mIsAlignedAt(c[0], c[1], x, z, mode);
}

// ---------------------------------------------------------------- standing, move, jump

bool clsCharacter::mCanStandAt(int32_t x, int32_t z) const {
    if (mFootprintCount <= 0) return false;
    // The height at the centre is the reference for the other footprint cells.
    const float c = gGetCellStandHeight(x, z);
    for (int32_t i = 0; i < mFootprintCount && i < kFootprintCapacity; ++i) {
        const int32_t cx = x + mFootprint[i].dx, cz = z + mFootprint[i].dz;
        // Negative cells are refused before the map is asked about them.
        if (cx < 0 || cz < 0) return false;
        const int32_t code = gGetTacticsCellCode(cx, cz);
        float h;
        // The centre takes cell codes below 64 and the code 255. The outer cells take code 252 as
        // well, which is the only difference in the code test.
        if (i == 0 && mFootprint[i].dx == 0 && mFootprint[i].dz == 0) {
            if ((code >= 64 && code != 255) || g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
            h = c;
        } else {
            if ((code >= 64 && code != 255 && code != 252) || g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
            h = gGetCellStandHeight(cx, cz);
            // An outer cell may lie at most 12 below the centre: with the centre at 36, a cell at
            // 24 passes and one at 23 does not.
            if (h < c - 12.0f) return false;
        }
        // A stand height of 0 marks a cell that cannot be stood on, here and in the other height
        // tests.
        if (h == 0.0f) return false;
    }
    return true;
}

int32_t clsCharacter::mGetMove() {
    if (mRecord == nullptr) return 1;
    stcCharaRecord& r = *mRecord;
    int32_t b = r.move;
    if (gHasPassiveSkill(&r, 842)) b += gCountAdjacentAllies(this);
    b += r.mGetPassiveSkillValue(634);
    // In this state the area and skill bonus is not worked out again but taken from the value
    // stored by an earlier call. The record's move, the adjacent allies and skill 634 are still
    // read fresh on each call.
    if (mMoveState == 1) return gClampMove(b + r.byte4434);
    int32_t bonus = 0;
    const int32_t up = mGetAreaEffect(20), down = mGetAreaEffect(21);
    // Each part goes into both b and bonus: b is this call's answer, bonus is what gets stored for
    // later calls in move state 1. A new modifier that should be frozen with the others has to be
    // added to both.
    b += up - down;
    bonus += up - down;
    static constexpr int32_t kMoveSkills[] = {1030, 1031, 1032};
    for (int32_t id : kMoveSkills) {
        const int32_t v = r.mGetPassiveSkillValue(id);
        b += v;
        bonus += v;
    }
    r.byte4434 = static_cast<uint8_t>(bonus);
    return gClampMove(b);
}

int32_t clsCharacter::mGetJump() const {
    if (mRecord == nullptr) return gClampJump(0);
    int32_t j = mRecord->param662;
    bool under = false;
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        if (gGetCellRecordByte(mAreas[i], 50) != 0) under = true;
    // The effect scales jump in steps of one half: effect 1 gives 150 percent. Multiplying before
    // dividing keeps the precision, so a jump of 3 becomes 3 * 3 * 50 / 100 = 4, rounded down.
    if (under) j = j * (mGetAreaEffect(50) + 2) * 50 / 100;
    return gClampJump(j);
}

bool clsCharacter::mCanStandAtPos(float x, float y, float z, bool strict, float* outHeight) const {
    const float h = gGetStandHeight(x, z);
    // The height is handed out before any test, so the caller gets it even when the answer is
    // false.
    if (outHeight != nullptr) *outHeight = h;
    if (h == 0.0f) return false;
    if (strict) {
        // The strict test limits only the climb: ground more than 6 above y is refused, while
        // lower ground passes.
        if (h - y > 6.0f) return false;
        if (g_HexMap.mGetCellAttr(CellOf(x), CellOf(z)) != 0) return false;
    }
    return true;
}

void clsCharacter::mUpdateGroundHeight() {
    const int32_t self = gUnitOwnIndex(this);
    // The object test comes first, so an object unit keeps its own lookup even while it has move
    // frames left.
    if (mRecord != nullptr && gIsObjectChara(mRecord)) mGroundY = gGetStandHeightWithUnits(mPos[0], mPos[2], self, mHeightGroup);
    else if (mMoveFramesLeft > 0) mGroundY = gGetStandHeightOnUnits(mPos[0], mPos[2]);
    else mGroundY = gGetStandHeightExcept(mPos[0], mPos[2], self);
}

// Origin, destination and ground height all become the current position and no frames remain, so
// no part of an earlier move carries over.
void clsCharacter::mResetMoveOrigin() {
    mOriginX = mPos[0];
    mOriginY = mPos[1];
    mOriginZ = mPos[2];
    mDest[0] = mPos[0];
    mDest[1] = mPos[1];
    mDest[2] = mPos[2];
    mGroundY = mPos[1];
    mMoveFramesLeft = 0;
}

// ---------------------------------------------------------------- guarding, throw range

void clsCharacter::mTakeGuardStance(bool raiseCounter) {
    // The old turn count must be saved before it is overwritten with 3. A second call in a row
    // therefore saves 3, and the count from before the first stance is gone.
    mSavedGuardTurns = mGuardTurns;
    mGuardTurns = 3;
    mGuarding = 1;
    mStandingGuard = 1;
    if (raiseCounter) mGuardCounter = static_cast<int16_t>(mGuardCounter + 2);
}

bool clsCharacter::mIsGuarding() const {
    const bool special = (gCheckGameFlag(1380) != 0 || gCheckGameFlag(1400) != 0) &&
                         (mClassId == 370 || mClassId == 5386) && mSide == 3;
    // Two flags record guarding and the side decides which one counts. Units of the side equal to
    // the battle kind code, and the special classes on side 3, use mGuarding; the rest use
    // mStandingGuard. mTakeGuardStance sets both.
    if (special || mSide == gGetBattleKindCode()) return mGuarding != 0;
    return mStandingGuard != 0;
}

int32_t gGetRecordThrowRange(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    int32_t r = record->throwRange;
    // A merged record doubles its range up to a cap of 15: 7 becomes 14, while 8 and above become
    // 15.
    if (record->merge.memberCount != 0) r = r >= 8 ? 15 : r * 2;
    return r;
}

void clsCharacter::mCopyRecordStats() {
    if (mRecord == nullptr) return;
    // The unit keeps a copy with the merge doubling already applied. mGetThrowDistance uses this
    // copy, so it goes stale until the next call if the record changes, whereas mGetThrowReach
    // works from the record each time.
    mThrowRange = static_cast<int16_t>(gGetRecordThrowRange(mRecord));
    mRecordIndex = mRecord->byte4448;
    mSide = mRecord->origin;
    mAttackType = mRecord->attackType;
    // Only the second-lowest byte of the word is replaced: 0x1234 with a byte of 5 becomes 0x0534.
    mMoveStateWord = (mMoveStateWord & ~0xFF00u) | (static_cast<uint32_t>(mRecord->byte4441) << 8);
    mLinked = mRecord->linkActive;
}

// A range of 5 gives a reach of 5 * 4 + 6 = 26, against a distance of 32 from mGetThrowDistance.
int32_t clsCharacter::mGetThrowReach() const { return gGetRecordThrowRange(mRecord) * 4 + 6; }

// The committee bonus of the base layout (effect 703) is not counted until
// the base layout's committees can be asked for it.
int32_t clsCharacter::mGetThrowDistance() const { return mThrowRange * 4 + 12; }

// ---------------------------------------------------------------- lifting and linking

bool clsCharacter::mCanBeLiftedBy(const clsCharacter* lifter, int32_t x, int32_t z, bool check) const {
    // 1.
    if (mActive == 0 || lifter == this || IsDown(*this) || mCarriedBy >= 0 || mEasing > 1 || mHoldByte != 0)
        return false;
    // 2.
    if (mRecord == nullptr || !gIsKind1Chara(mRecord)) return false;
    // A lifter needs a record of the same origin. Without a lifter this and the other tests on it
    // are skipped, and the answer is about this unit alone.
    if (lifter != nullptr && (lifter->mRecord == nullptr || lifter->mRecord->origin != mRecord->origin)) return false;
    // 3.
    const int32_t allowed =
        lifter != nullptr && lifter->mRecord != nullptr && gGetArmySkillValue(lifter->mRecord, 724) != 0 ? 3 : 1;
    // Normally the unit must have no merged members yet. A lifter with army skill 724 raises the
    // limit, so a unit with 1 or 2 members still qualifies.
    if (mRecord->merge.memberCount >= allowed) return false;
    if (lifter != nullptr && lifter->mIsMerged()) return false;
    // 4.
    if (check) {
        const float here = gGetStandHeight(mPos[0], mPos[2]);
        // The position is the middle of the cell: cell 3 starts at 36 and its middle is 42. A
        // height difference of exactly 24 still passes.
        const float there = gGetStandHeight(static_cast<float>(x * 12 + 6), static_cast<float>(z * 12 + 6));
        if (here - there > 24.0f || there - here > 24.0f) return false;
        if (lifter != nullptr && !lifter->mIsNearUnitAt(x, z, *this, mCellX, mCellZ, 1)) return false;
    }
    // 5. The cells around the unit must take its lifted shape.
    stcFootprintCell ring[kFootprintCapacity];
    int16_t count = 0;
    // The wider shape is built in a local list, so the unit's real footprint stays as it is while
    // the test runs.
    mBuildFootprint(ring, &count, 1);
    const float h0 = gGetCellStandHeight(mCellX, mCellZ);
    for (int32_t i = 1; i < count; ++i) {
        const int32_t cx = mCellX + ring[i].dx, cz = mCellZ + ring[i].dz;
        // Cells the unit already covers need no test, and the cell given for the lifter is excused
        // too, since the lifter standing there must not block the lift.
        if (mOccupiesCell(cx, cz) || (cx == x && cz == z)) continue;
        if (!gUnitHooks().mCanEnterCell(this, cx, cz) || g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
        if (!CellHeightFits(gGetCellStandHeight(cx, cz), h0)) return false;
    }
    return true;
}

bool clsCharacter::mCanBeLiftedByUnit(const clsCharacter* lifter, bool check) const {
    if (lifter == nullptr) return mCanBeLiftedBy(nullptr, mCellX, mCellZ, check);
    return mCanBeLiftedBy(lifter, lifter->mCellX, lifter->mCellZ, check);
}

void clsCharacter::mLiftUnit(clsCharacter* u) {
    if (u == nullptr || u == this) return;
    mMotionCode = 110;
    // The difference in facing is taken at the moment of lifting and kept on the carrier.
    mLiftFacingOffset = static_cast<int16_t>(u->mTurnTarget - mTurnTarget);
    // A unit that carries someone itself keeps its pose; only the top of the stack takes the
    // carried one.
    if (u->mCarrying < 0) u->mMotionCode = 106;
    u->mCarriedBy = mUnitIndex;
    u->mShadowMode = 0;
    mCarrying = u->mUnitIndex;
    mThreeWords[1] = 1;
    // Walks down from this unit through its carriers and gives the lifted unit one more than the
    // greatest height found: on a lone carrier of height 0 it gets 1. Reaching u ends the walk,
    // and the guard bounds it if the carrier links form a loop.
    int32_t highest = 0;
    const clsCharacter* c = this;
    for (int32_t guard = 0; c != nullptr && guard < kBattleUnitCount; ++guard) {
        if (c->mTowerHeight > highest) highest = c->mTowerHeight;
        c = c == u ? nullptr : gGetBattleUnit(c->mCarriedBy);
    }
    u->mTowerHeight = static_cast<uint8_t>(1 + highest);
    if (mRecord != nullptr) mRecord->byte6154 = 1;
    if (u->mRecord != nullptr) u->mRecord->byte6155 = 1;
}

void clsCharacter::mReleaseCarried() {
    // Undoes both ends of the link, and the carried unit has to be looked up before mCarrying is
    // reset. Only the unit directly on top is let go; whatever it carries stays with it.
    if (clsCharacter* top = gGetBattleUnit(mCarrying)) {
        top->mCarriedBy = -1;
        top->mShadowMode = 1;
    }
    mCarrying = -1;
}

clsCharacter* clsCharacter::mGetCarrier() const { return mCarriedBy < 0 ? nullptr : gGetBattleUnit(mCarriedBy); }

namespace {

// A second link partner read from the record counts only inside the roster.
bool HasSecondPartner(const stcCharaRecord* r) {
    return r != nullptr && r->linkPartner[1] >= 0 && r->linkPartner[1] < kRosterCapacity;
}

// Conditions shared by linking and by the link action. Kind 1 records are refused here but
// required by mCanBeLiftedBy, so the same unit cannot pass both.
bool LinkBasics(const clsCharacter& u) {
    if (u.mActive == 0 || IsDown(u) || u.mCarriedBy >= 0 || u.mEasing > 1 || u.mRecord == nullptr) return false;
    const int32_t family = u.mRecord->classFamily;
    if (family == 523 || family == 370) return false;
    return !gIsKind1Chara(u.mRecord);
}

}  // namespace

bool clsCharacter::mCanLinkWith(const clsCharacter& other) const {
    if (!LinkBasics(*this) || other.mRecord == nullptr) return false;
    // A unit that is already linked and has a valid second partner has no place left.
    if (mRecord->linkActive != 0 && HasSecondPartner(mRecord)) return false;
    if (mRecord->origin != other.mRecord->origin) return false;
    const float a = gGetStandHeight(mPos[0], mPos[2]);
    const float b = gGetStandHeight(other.mPos[0], other.mPos[2]);
    if (a - b > 24.0f || b - a > 24.0f) return false;
    int32_t c[2];
    other.mGetEffectiveCell(c);
    // It is the other unit's skill 618 that extends the reach from 1 to 2 cells, not a skill of
    // the unit that links.
    const int32_t reach = gHasPassiveSkill(other.mRecord, 618) ? 2 : 1;
    if (mDistanceToUnit(other, c[0], c[1]) > reach) return false;
    const bool squad = gIsSquadModeOn() != 0;
    if (other.mIsMerged() && !squad && !gHasPassiveSkill(other.mRecord, 717)) return false;
    // A first link needs nothing more. A unit that is already linked may add another only in squad
    // mode or when the other unit has skill 718.
    return mRecord->linkActive == 0 || squad || gHasPassiveSkill(other.mRecord, 718);
}

bool clsCharacter::mCanUseLinkAction() const {
    return LinkBasics(*this) && mRecord->linkActive != 0 && HasSecondPartner(mRecord);
}

// Looks upward through the carried units, where mLiftUnit looks downward, and returns the greatest
// height from this unit to the top.
int32_t clsCharacter::mGetTowerHeight() const {
    int32_t highest = mTowerHeight;
    const clsCharacter* c = gGetBattleUnit(mCarrying);
    for (int32_t guard = 0; c != nullptr && guard < kBattleUnitCount; ++guard) {
        if (c->mTowerHeight > highest) highest = c->mTowerHeight;
        c = gGetBattleUnit(c->mCarrying);
    }
    return highest;
}

// ---------------------------------------------------------------- towers

void gRelinkTower(clsCharacter* unit) {
    if (unit == nullptr) return;
    // 1-2. The tower above the unit, top first, the unit last.
    clsCharacter* chain[kBattleUnitCount];
    int32_t n = 0;
    // The list stops one short of the unit count because b still needs a slot for the unit itself.
    for (clsCharacter* c = gGetBattleUnit(unit->mCarrying); c != nullptr && n < kBattleUnitCount - 1;
         c = gGetBattleUnit(c->mCarrying)) {
        // The tower is cut at the first inactive, down or object unit, and those below it are
        // still turned over. A unit of another side instead abandons the whole call, before
        // anything has been changed.
        if (c->mActive == 0 || IsDown(*c) || (c->mRecord != nullptr && gIsObjectChara(c->mRecord))) break;
        if (c->mSide != unit->mSide) return;
        if (c == unit) break;
        chain[n++] = c;
    }
    if (n == 0) return;
    clsCharacter* b[kBattleUnitCount];
    // With A carrying B and B carrying C, chain holds B, C and b becomes C, B, A. All old links
    // are then released before new ones are made, because releasing later would clear links just
    // set.
    for (int32_t i = 0; i < n; ++i) b[i] = chain[n - 1 - i];
    b[n] = unit;
    // 3.
    for (int32_t i = 0; i <= n; ++i) b[i]->mReleaseCarried();
    // 4. Upside down: each unit now carries the one that carried it.
    for (int32_t i = 0; i < n; ++i) {
        clsCharacter* x = b[i];
        clsCharacter* y = b[i + 1];
        x->mMotionCode = 110;
        x->mLiftFacingOffset = static_cast<int16_t>(y->mFacing - x->mFacing);
        if (y->mCarrying < 0) y->mMotionCode = 106;
        y->mCarriedBy = x->mUnitIndex;
        y->mShadowMode = 0;
        x->mCarrying = y->mUnitIndex;
        x->mThreeWords[1] = 1;
        // The link to y is already in place, so the search covers y's old height as well as x's.
        // The result is greater than x's height, so numbers rise going up the new tower.
        y->mTowerHeight = static_cast<uint8_t>(1 + x->mGetTowerHeight());
        if (x->mRecord != nullptr) x->mRecord->byte6154 = 1;
        if (y->mRecord != nullptr) y->mRecord->byte6155 = 1;
    }
    // 5. Final poses.
    for (int32_t i = 0; i <= n; ++i) {
        clsCharacter* u = b[i];
        // Entry 0 is the new bottom, the only one with a shadow and the landing mark. The motion
        // codes chosen below replace those set while linking.
        u->mShadowMode = i == 0 ? 1 : 0;
        u->mLanding = i == 0 ? 1 : 0;
        if (u->mHas3DModel()) {
            u->mMotionCode = u->mDisplayType == 1 ? 0 : 10;
        } else {
            u->mMotionCode = u->mCarrying >= 0 ? 113 : u->mCarriedBy >= 0 ? 106 : 100;
        }
    }
}

int32_t clsCharacter::mRelinkTowerAbove() {
    clsCharacter* q = this;
    for (int32_t guard = 0; guard < kBattleUnitCount; ++guard) {
        const int32_t qx = static_cast<int32_t>(q->mPos[0] / 12.0f), qz = static_cast<int32_t>(q->mPos[2] / 12.0f);
        // The next unit of the tower is expected at exactly this y: with q at 40 and a class
        // height of 12, it must stand at 28. The comparison is exact, so a unit even slightly off
        // is not linked.
        const float height = q->mPos[1] - q->mClassHeight;
        clsCharacter* r = nullptr;
        for (clsCharacter& c : g_BattleUnits) {
            // Units that are already carried are passed over, which also keeps a unit linked in an
            // earlier round from being picked again.
            if (&c == q || c.mActive == 0 || c.mRecord == nullptr || c.mCarriedBy >= 0 || IsDown(c)) continue;
            if (static_cast<int32_t>(c.mPos[0] / 12.0f) != qx || static_cast<int32_t>(c.mPos[2] / 12.0f) != qz) continue;
            if (c.mPos[1] != height) continue;
            r = &c;
            break;
        }
        if (r == nullptr) return 0;
        r->mSetHomePosition(r->mPos[0], height, r->mPos[2], r->mTurnTarget);
        r->mTurnByteA = 1;
        if (r->mCarrying < 0) r->mMotionCode = 106;
        r->mCarriedBy = q->mUnitIndex;
        r->mShadowMode = 0;
        q->mCarrying = r->mUnitIndex;
        q->mThreeWords[1] = 1;
        if (q->mRecord != nullptr) q->mRecord->byte6154 = 1;
        // The search goes on from the unit just linked, so a whole stack is joined level by level
        // until no unit fits.
        q = r;
    }
    return 0;
}

void clsCharacter::mCountSameStack() {
    clsCharacter* listed[32];
    int32_t n = 0;
    for (clsCharacter* c = this; c != nullptr && n < 32; c = gGetBattleUnit(c->mCarrying)) {
        if (c->mActive == 0 || IsDown(*c) || !gIsObjectUnit(c->mRecord)) break;
        listed[n++] = c;
    }
    for (int32_t j = 0; j < n; ++j) {
        int16_t count = 0;
        // Counts how many units directly above share the pose, stopping at the first that differs.
        // Poses 5, 5, 5, 7 from the bottom up give 2, 1, 0, 0.
        for (int32_t k = j + 1; k < n && listed[k]->mPose == listed[j]->mPose; ++k) ++count;
        listed[j]->mPrevStackCount = listed[j]->mStackCount;
        listed[j]->mStackCount = count;
    }
}

// ---------------------------------------------------------------- areas

int32_t clsCharacter::mCollectAreas(int32_t x, int32_t z, int16_t list[kUnitAreaCapacity]) const {
    std::memset(list, 0, sizeof(int16_t) * kUnitAreaCapacity);
    const bool randomFloor = g_HexMap.mRandomFloor != 0;
    int32_t count = 0;
    for (int32_t i = 0; i < mFootprintCount && i < kFootprintCapacity; ++i) {
        const int32_t cx = x + mFootprint[i].dx, cz = z + mFootprint[i].dz;
        int32_t id;
        if (randomFloor) {
            id = cz * 80 + cx;
        } else if (gGetCellStandHeight(cx, cz) != 0.0f) {
            id = gGetCellIndex(cx, cz);
            // Index 0 means that the cell has no area of its own, so an id is made from its
            // coordinates: cell (3,2) gives 3 + 160 + 9 = 172.
            if (id == 0) id = cx + cz * 80 + 9;
        } else {
            // A cell that cannot be stood on is entered as -1 and counts as an entry like any
            // other.
            id = -1;
        }
        bool seen = false;
        // Each id is listed once, so a merged unit with all five cells on one area gets that
        // area's effect once and not five times.
        for (int32_t k = 0; k < count; ++k) seen = seen || list[k] == id;
        if (!seen && count < kUnitAreaCapacity) list[count++] = static_cast<int16_t>(id);
    }
    return count;
}

void clsCharacter::mRefreshAreas(bool useCell) {
    // An inactive unit keeps its old list. For an active one the list is a snapshot, and effects,
    // move and jump read it, so it must be refreshed after the unit changes cell.
    if (mActive == 0) return;
    std::memset(mAreas, 0, sizeof mAreas);
    mAreaCount = 0;
    // Skill 640 takes the unit off the areas under it, leaving the list empty. On a random floor
    // it gets the first free area instead.
    if (mRecord == nullptr || !gHasPassiveSkill(mRecord, 640)) {
        const int32_t x = useCell ? mCellX : static_cast<int32_t>(mPos[0] / 12.0f);
        const int32_t z = useCell ? mCellZ : static_cast<int32_t>(mPos[2] / 12.0f);
        mAreaCount = static_cast<int16_t>(mCollectAreas(x, z, mAreas));
    } else if (g_HexMap.mRandomFloor != 0) {
        mAreas[0] = static_cast<int16_t>(g_AreaSummary.mFirstFreeArea);
        mAreaCount = 1;
    }
}

uint8_t clsCharacter::mGetAreaEffect(int32_t kind) const {
    // Effects of all listed areas add up in one byte, so the sum wraps at 256: 200 and 100 give
    // 44.
    uint8_t sum = 0;
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        sum = static_cast<uint8_t>(sum + gGetCellRecordByte(mAreas[i], kind));
    return sum;
}

uint8_t clsCharacter::mGetAreaEffectAt(int32_t kind, int32_t x, int32_t z) const {
    // Works out the areas for the given cell in a local list and leaves mAreas alone. Skill 640 is
    // not considered here, as it is in mRefreshAreas.
    int16_t list[kUnitAreaCapacity];
    const int32_t n = mCollectAreas(x, z, list);
    uint8_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + gGetCellRecordByte(list[i], kind));
    return sum;
}

bool clsCharacter::mIsOnArea(int32_t id) const {
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        if (mAreas[i] == id) return true;
    return false;
}

bool clsCharacter::mHasAreaEffect42() const { return gCheckGameFlag(4086) == 0 && mGetAreaEffect(42) != 0; }

int32_t clsCharacter::mListAreasWithEffect(int32_t kind, int16_t out[kUnitAreaCapacity]) const {
    // Only the first n entries of the output are written, so the caller must go by the returned
    // count.
    int32_t n = 0;
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        if (gGetCellRecordByte(mAreas[i], kind) != 0) out[n++] = mAreas[i];
    return n;
}

// Both units must be on the same area, and that area must have the effect; two different areas
// with the same effect do not count. Both lists need to be up to date.
bool clsCharacter::mSharesAreaWithEffect(const clsCharacter& other, int32_t kind) const {
    for (int32_t i = 0; i < mAreaCount && i < kUnitAreaCapacity; ++i)
        if (gGetCellRecordByte(mAreas[i], kind) != 0 && other.mIsOnArea(mAreas[i])) return true;
    return false;
}
