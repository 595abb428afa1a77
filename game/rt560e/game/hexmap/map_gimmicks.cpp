/*
 * Records where the map's gimmicks stand, answers which of them is on a cell, and passes the work
 * on their actors to a table of hooks. Placement runs through mPlace, which refuses a cell held by
 * another gimmick, stores the position and then calls the place hook. The cell queries read the
 * stored positions alone and do not ask the actors. Update, rise and reset calls go to the hooks
 * under the gimmick's index. Until a table is installed, hooks that do nothing stand in, so
 * positions and queries work without actors.
 */
#include "game/rt560e/game/hexmap/map_gimmicks.h"

#include <initializer_list>

#include "game/rt560e/game/game/game_flags.h"

clsMapGimmickSet g_MapGimmicks;

namespace {

void NoActor(int32_t) {}
void NoPlace(int32_t, int32_t, float, float, bool, bool) {}
void NoUpdate(int32_t, bool) {}
bool NotRising(int32_t) { return false; }

// Fills each slot the set calls, so the methods can use the hooks without null checks.
const stcGimmickActorHooks kNoActors = {
    .mReset = NoActor,
    .mPlace = NoPlace,
    .mReseat = NoActor,
    .mUpdate = NoUpdate,
    .mIsRising = NotRising,
};
const stcGimmickActorHooks* g_Actors = &kNoActors;

constexpr int32_t kModelStartMarker = 720;
constexpr int32_t kModelSub = 721;
constexpr int32_t kModelKind11 = 700;
constexpr int32_t kModelKind12 = 710;
constexpr int32_t kModelCompanion = 701;
constexpr int32_t kModelFloor1 = 702;
constexpr int32_t kModelFloor3 = 701;
constexpr int32_t kFlagRaid = 3437;

// Positions come from map set-ups and scripts: one beyond any map (or not a
// number) stands on no cell rather than being truncated out of range.
bool Representable(float p) { return p > -1.0e6f && p < 1.0e6f; }

// The division cuts towards zero, so negative positions are moved down by one: -5 gives -1 instead
// of 0. With offset 0 position 30 is in cell 2; with offset 6 it is in cell 3, since 36 / 12 = 3.
int32_t CellFrom(float p, float offset) {
    if (!Representable(p)) return -1;
    const int32_t cell = static_cast<int32_t>(p + offset) / 12;
    return p < 0.0f ? cell - 1 : cell;
}

// With the offset of 6, cell n takes positions from 12n - 6 to below 12n + 6. The presence test is
// needed because an unset position of -1 would otherwise match a query for cell -1.
bool MarkerOn(const stcGimmickPos& g, int32_t x, int32_t z) {
    return g.mPresent != 0 && clsMapGimmickSet::mMarkerCellOf(g.mX) == x && clsMapGimmickSet::mMarkerCellOf(g.mZ) == z;
}

// Without the offset, cell n takes positions from 12n to below 12n + 12.
bool On(const stcGimmickPos& g, int32_t x, int32_t z) {
    return g.mPresent != 0 && clsMapGimmickSet::mCellOf(g.mX) == x && clsMapGimmickSet::mCellOf(g.mZ) == z;
}

void Unset(stcGimmickPos& g) {
    g.mX = -1.0f;
    g.mZ = -1.0f;
    g.mPresent = 0;
}

}  // namespace

// Keeps the pointer and not a copy, so the table has to live as long as it is installed. Null
// brings back the hooks that do nothing.
void gSetGimmickActorHooks(const stcGimmickActorHooks* hooks) { g_Actors = hooks != nullptr ? hooks : &kNoActors; }

int32_t clsMapGimmickSet::mMarkerCellOf(float p) { return CellFrom(p, 6.0f); }
int32_t clsMapGimmickSet::mCellOf(float p) { return CellFrom(p, 0.0f); }

bool clsMapGimmickSet::mIsStartMarkerOnCell(int32_t x, int32_t z) const { return MarkerOn(mStart, x, z); }

// The given position is turned into a cell by mCellOf and the marker's own by mMarkerCellOf. A
// marker at 24 is in cell 2 and matches positions from 24 to below 36.
bool clsMapGimmickSet::mIsStartMarkerAtPos(float x, float z) const {
    if (mStart.mPresent == 0) return false;
    return mIsStartMarkerOnCell(mCellOf(x), mCellOf(z));
}

bool clsMapGimmickSet::mIsSubOnCell(int32_t x, int32_t z) const {
    for (const stcGimmickPos& g : mSub)
        if (MarkerOn(g, x, z)) return true;
    return false;
}

bool clsMapGimmickSet::mIsSubNOnCell(int32_t x, int32_t z, int32_t n) const {
    return n >= 0 && n < 4 && MarkerOn(mSub[n], x, z);
}

bool clsMapGimmickSet::mIsKind11OnCell(int32_t x, int32_t z) const {
    return On(mKind11, x, z) || On(mKind11Companion, x, z);
}

bool clsMapGimmickSet::mIsKind12OnCell(int32_t x, int32_t z) const {
    return On(mKind12, x, z) || On(mKind12Companion, x, z);
}

bool clsMapGimmickSet::mIsFloorGimmick1OnCell(int32_t x, int32_t z) const { return On(mFloor[0], x, z); }
bool clsMapGimmickSet::mIsFloorGimmick2OnCell(int32_t x, int32_t z) const { return On(mFloor[1], x, z); }
bool clsMapGimmickSet::mIsFloorGimmick3OnCell(int32_t x, int32_t z) const { return On(mFloor[2], x, z); }

bool clsMapGimmickSet::mIsOtherOnCell(int32_t x, int32_t z) const {
    return mIsFloorGimmick1OnCell(x, z) || mIsFloorGimmick2OnCell(x, z) || mIsFloorGimmick3OnCell(x, z);
}

bool clsMapGimmickSet::mIsAnyOnCell(int32_t x, int32_t z) const {
    return mIsStartMarkerOnCell(x, z) || mIsSubOnCell(x, z) || mIsKind11OnCell(x, z) || mIsKind12OnCell(x, z) ||
           mIsOtherOnCell(x, z);
}

// A companion is tested together with its main gimmick. Skipping kind 11 therefore ignores its
// companion too, while a companion being placed is still refused on the cell of its main gimmick.
bool clsMapGimmickSet::mIsCellTakenExcept(int32_t x, int32_t z, int32_t skip) const {
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        if (i == skip) continue;
        bool on = false;
        if (i == kGimmickStartMarker) on = mIsStartMarkerOnCell(x, z);
        else if (i < kGimmickKind11) on = mIsSubNOnCell(x, z, i - kGimmickFirstSub);
        else if (i == kGimmickKind11) on = mIsKind11OnCell(x, z);
        else if (i == kGimmickKind12) on = mIsKind12OnCell(x, z);
        else if (i >= kGimmickFloor1) on = On(mFloor[i - kGimmickFloor1], x, z);
        if (on) return true;
    }
    return false;
}

// Takes world units: (30, 18) is tested as cell (2, 1). The gimmick's own index is skipped so that
// it can be placed again on its own cell. On a refusal it returns 0 and the old position and actor
// stay as they were.
int32_t clsMapGimmickSet::mPlace(stcGimmickPos& g, int32_t index, int32_t modelId, int32_t x, int32_t z, bool settle,
                                 bool setCell) {
    if (mIsCellTakenExcept(x / 12, z / 12, index)) return 0;
    g.mPresent = 1;
    g.mX = static_cast<float>(x);
    g.mZ = static_cast<float>(z);
    g_Actors->mPlace(index, modelId, g.mX, g.mZ, settle, setCell);
    return 1;
}

int32_t clsMapGimmickSet::mPlaceStartMarker(int32_t x, int32_t z) {
    return mPlace(mStart, kGimmickStartMarker, kModelStartMarker, x, z, true, true);
}

// The range test comes before mSub is indexed. mSubCount is not raised here, although mUpdateSub
// depends on it.
int32_t clsMapGimmickSet::mPlaceSub(int32_t x, int32_t z, int32_t n) {
    if (n < 0 || n >= 4) return 0;
    return mPlace(mSub[n], kGimmickFirstSub + n, kModelSub, x, z, false, true);
}

int32_t clsMapGimmickSet::mPlaceKind11(int32_t x, int32_t z) {
    return mPlace(mKind11, kGimmickKind11, kModelKind11, x, z, true, true);
}

// The only placement that passes false for setCell.
int32_t clsMapGimmickSet::mPlaceKind12(int32_t x, int32_t z) {
    return mPlace(mKind12, kGimmickKind12, kModelKind12, x, z, true, false);
}

int32_t clsMapGimmickSet::mPlaceKind11Companion(int32_t x, int32_t z) {
    return mPlace(mKind11Companion, kGimmickKind11Companion, kModelCompanion, x, z, false, true);
}

int32_t clsMapGimmickSet::mPlaceKind12Companion(int32_t x, int32_t z) {
    return mPlace(mKind12Companion, kGimmickKind12Companion, kModelCompanion, x, z, false, true);
}

int32_t clsMapGimmickSet::mPlaceFloorGimmick1(int32_t x, int32_t z) {
    return mPlace(mFloor[0], kGimmickFloor1, kModelFloor1, x, z, true, true);
}

int32_t clsMapGimmickSet::mPlaceFloorGimmick3(int32_t x, int32_t z) {
    return mPlace(mFloor[2], kGimmickFloor3, kModelFloor3, x, z, true, true);
}

// Divides without the half-cell offset, so a marker at 30 gives cell 2 here but cell 3 in
// mIsStartMarkerOnCell. Presence is not tested: after mClear the result is (-1, -1). Either
// pointer may be null.
void clsMapGimmickSet::mGetStartMarkerCell(int32_t* x, int32_t* z) const {
    const auto cell = [](float p) {
        if (!Representable(p)) return -1;
        const int32_t c = static_cast<int32_t>(p / 12.0f);
        return p < 0.0f ? c - 1 : c;
    };
    if (x != nullptr) *x = cell(mStart.mX);
    if (z != nullptr) *z = cell(mStart.mZ);
}

// Calls the hook for these three whether or not they are present.
void clsMapGimmickSet::mReseatOnGround() {
    for (int32_t n : {kGimmickStartMarker, kGimmickKind11, kGimmickKind12}) g_Actors->mReseat(n);
}

// Presence is tested first, so the hook is not asked about a gimmick that is not on the map.
bool clsMapGimmickSet::mIsAnyGimmickRising() const {
    return (mStart.mPresent != 0 && g_Actors->mIsRising(kGimmickStartMarker)) ||
           (mKind11.mPresent != 0 && g_Actors->mIsRising(kGimmickKind11)) ||
           (mKind12.mPresent != 0 && g_Actors->mIsRising(kGimmickKind12));
}

// Depends on the game flag instead of on presence, so the hook can be called while no start marker
// is placed.
void clsMapGimmickSet::mUpdateStartMarker() {
    if (gCheckGameFlag(kFlagRaid) == 0) g_Actors->mUpdate(kGimmickStartMarker, true);
}
void clsMapGimmickSet::mUpdateKind11() {
    if (mKind11.mPresent != 0) g_Actors->mUpdate(kGimmickKind11, true);
}
void clsMapGimmickSet::mUpdateKind12() {
    if (mKind12.mPresent != 0) g_Actors->mUpdate(kGimmickKind12, true);
}
void clsMapGimmickSet::mUpdateKind11Companion() {
    if (mKind11Companion.mPresent != 0) g_Actors->mUpdate(kGimmickKind11Companion, false);
}
void clsMapGimmickSet::mUpdateKind12Companion() {
    if (mKind12Companion.mPresent != 0) g_Actors->mUpdate(kGimmickKind12Companion, false);
}
void clsMapGimmickSet::mUpdateFloorGimmick1() {
    if (mFloor[0].mPresent != 0) g_Actors->mUpdate(kGimmickFloor1, false);
}
void clsMapGimmickSet::mUpdateFloorGimmick3() {
    if (mFloor[2].mPresent != 0) g_Actors->mUpdate(kGimmickFloor3, false);
}
// A sub has to be below mSubCount as well as present; after mClear the count is 0 and none is
// updated until it is set again.
void clsMapGimmickSet::mUpdateSub(int32_t n) {
    if (n >= 0 && n < 4 && n < mSubCount && mSub[n].mPresent != 0) g_Actors->mUpdate(kGimmickFirstSub + n, false);
}

// Like the other single resets, this reaches the actor only. The stored position stays, so the
// gimmick still holds its cell.
void clsMapGimmickSet::mResetStartMarker() { g_Actors->mReset(kGimmickStartMarker); }
void clsMapGimmickSet::mResetSub(int32_t n) {
    if (n >= 0 && n < 4) g_Actors->mReset(kGimmickFirstSub + n);
}
void clsMapGimmickSet::mResetKind11() { g_Actors->mReset(kGimmickKind11); }
void clsMapGimmickSet::mResetKind12() { g_Actors->mReset(kGimmickKind12); }
void clsMapGimmickSet::mResetKind11Companion() { g_Actors->mReset(kGimmickKind11Companion); }
void clsMapGimmickSet::mResetKind12Companion() { g_Actors->mReset(kGimmickKind12Companion); }
void clsMapGimmickSet::mResetFloorGimmick1() { g_Actors->mReset(kGimmickFloor1); }
void clsMapGimmickSet::mResetFloorGimmick3() { g_Actors->mReset(kGimmickFloor3); }

void clsMapGimmickSet::mClear() {
    Unset(mStart);
    for (stcGimmickPos& g : mSub) Unset(g);
    mSubCount = 0;
    for (int16_t& c : mSubClass) c = -1;
    for (int16_t& v : mSubValue) v = 0;
    Unset(mKind11);
    Unset(mKind12);
    for (stcGimmickPos& g : mFloor) Unset(g);
    for (int32_t& r : mFloorRequests) r = 0;
    mFloorExitOpen = 0;
    mResetActors();
}

// Runs over every index without testing presence, so the reset hook is also called for gimmicks
// that were never placed.
void clsMapGimmickSet::mResetActors() {
    for (int32_t n = 0; n < kGimmickCount; ++n) g_Actors->mReset(n);
}
