// The station unit on the start marker, its reachability tests and its
// route markers.

#include "game/rt560e/game/character/unit/station_unit.h"

#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_roster.h"

// Puts a station unit on the map, tests whether a cell can be reached from the start marker and
// lays a line of markers along the route. The static methods work on a stcStation passed in, and
// shorter forms forward to this global one. Route search, size check and depth update go through a
// replaceable hook table whose defaults find no route. The unit's record is borrowed from the
// temporary pool, so mReleaseUnit must run before a reset drops the pointer.
Station::stcStation g_Station;

namespace {

// The map's start marker cell; false (cell 0, 0) when the map has none.
bool StartMarkerCell(int32_t* x, int32_t* z) {
    *x = *z = 0;
    // The outputs are already zeroed, so callers that ignore the return value go on with cell 0,
    // 0.
    if (g_MapGimmicks.mStart.mPresent == 0) return false;
    g_MapGimmicks.mGetStartMarkerCell(x, z);
    return true;
}
void NoRange(clsCharacter*) {}
bool NoRoute(clsCharacter* unit, int32_t, int32_t) {
    // A zero length makes mShowRoute stop before it places markers, so the defaults leave the map
    // bare.
    unit->mRouteLength = 0;
    return false;
}
void NoSizeCheck(clsCharacter*) {}
void NoDepth(ChrAnmObj*) {}

const stcStationHooks kDefaultHooks = {NoRange, NoRoute, NoSizeCheck, NoDepth};
const stcStationHooks* g_Hooks = &kDefaultHooks;

// Cells are 12 units wide: cell 0 centres on 6 and cell 3 on 42.
float CellCentre(int32_t n) { return static_cast<float>(n * 12 + 6); }

void StandOnCell(ChrAnmObj* object, int32_t x, int32_t z) {
    object->mSetPosition(CellCentre(x), gGetCellStandHeight(x, z), CellCentre(z));
}

// A station unit built for one test and released when the test leaves,
// early or not.
class TestUnit {
public:
    TestUnit() {
        int32_t x = 0, z = 0;
        StartMarkerCell(&x, &z);
        // Set-up can fail when no temporary record is left. Users of the test unit must check
        // mRecord before searching.
        mUnit.mSetupAt(x, z);
    }
    ~TestUnit() { mUnit.mReleaseUnit(); }
    // A copy would hold the same pooled record, and both destructors would then release it.
    TestUnit(const TestUnit&) = delete;
    TestUnit& operator=(const TestUnit&) = delete;
    Station::clsStationUnit& operator*() { return mUnit; }

private:
    Station::clsStationUnit mUnit;
};

// The route search from a unit set up with a record; the record's move
// becomes the limit.
bool SearchRoute(clsCharacter& unit, int32_t x, int32_t z, uint8_t move) {
    // The range is built before the record's move is overwritten, so it sees the move the record
    // came with. The unit must have a record, since the next line writes to it.
    g_Hooks->mBuildMoveRange(&unit);
    unit.mRecord->move = move;
    // mRouteLength carries the limit into the search and the number of route cells out of it;
    // mShowRoute reads it afterwards.
    unit.mRouteLength = move;
    return g_Hooks->mFindRoute(&unit, x, z);
}

}  // namespace

const stcStationHooks& gStationHooks() { return *g_Hooks; }
// A null argument restores the defaults, so g_Hooks always points at a table. Only the pointer is
// kept, so the caller's table must outlive its use.
void gSetStationHooks(const stcStationHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaultHooks; }

namespace Station {

clsStationUnit::clsStationUnit() {
    mFootprintHeader = 0;
    mFootprintCount = 0;
}

void clsStationUnit::mSetupClass5233(stcCharaRecord* record) { mSetup(kStationClassId, record, -1, false); }

void clsStationUnit::mSetupAt(int32_t x, int32_t z) {
    const int32_t slot = gTakeTempCharaRecord();
    // With the pool exhausted the unit is left without a new record, which callers detect through
    // mRecord.
    if (slot < 0) return;
    stcCharaRecord* record = &g_TempCharaRecords[slot];
    gCreateCharaFromClass(record, kStationClassId, 1, 1);
    // mReleaseUnit frees only a record marked in use, so this mark is what lets the slot return to
    // the pool.
    record->mMarkInUse();
    record->tempSlot = static_cast<uint8_t>(slot);
    mSetupClass5233(record);
    mCopyRecordStats();
    mGaugeShown = 0;
    mLanding = 1;
    StandOnCell(this, x, z);
    // The cell is derived from the position, so the unit has to be standing in place first.
    gSetUnitCellFromPosition(this);
}

void clsStationUnit::mReleaseUnit() {
    // The pointer is saved because the record is still needed after the base release, to be handed
    // back to the pool.
    stcCharaRecord* record = mRecord;
    if (mActive != 0 || record != nullptr) clsCharacter::mRelease();
    // The unit's record goes back to the pool whatever side it was made for.
    if (record != nullptr && record->mIsInUse()) record->mMarkFree();
    mRecord = nullptr;
}

// A cell is free when no active unit's footprint covers it and no map gimmick stands on it.
bool clsStationUnit::mIsCellFree(int32_t x, int32_t z) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mOccupiesCell(x, z)) return false;
    return !g_MapGimmicks.mIsAnyOnCell(x, z);
}

bool clsStationUnit::mIsRouteReachable(stcStation&, int32_t x, int32_t z) {
    TestUnit test;
    // Without a record the search would write through a null pointer, so a failed set-up counts as
    // unreachable.
    if ((*test).mRecord == nullptr) return false;
    return SearchRoute(*test, x, z, 99);
}

// The cheap tests come first, and the route search, which builds a whole temporary unit, runs only
// for a free cell while no station is placed.
bool clsStationUnit::mIsCellReachable(stcStation& s, int32_t x, int32_t z) {
    if (s.unit.mIsPlaced()) return false;
    if (!mIsCellFree(x, z)) return false;
    return mIsRouteReachable(s, x, z);
}

// Returns 0 when the unit fits, otherwise a code for the first reason found: no station or squad
// mode on, a cell other than the start marker, or a blocked footprint.
uint32_t clsStationUnit::mCanPlaceUnit(stcStation& s, const clsCharacter& unit, int32_t x, int32_t z) {
    if (!s.unit.mIsPlaced() || gIsSquadModeOn() != 0) return kNoStation;
    int32_t mx = 0, mz = 0;
    if (!StartMarkerCell(&mx, &mz) || mx != x || mz != z) return kNotOnMarker;
    // A copy stands in at the station's cell; it borrows the unit's display
    // handles and gives nothing back.
    clsCharacter copy(unit);
    copy.mCellX = s.unit.mCellX;
    copy.mCellZ = s.unit.mCellZ;
    copy.mPos[0] = CellCentre(s.unit.mCellX);
    copy.mPos[2] = CellCentre(s.unit.mCellZ);
    // The size check runs on the copy after it has moved and before its footprint is read, so the
    // cells tested are those around the station.
    g_Hooks->mSizeCheck(&copy);
    const int32_t n = copy.mGetFootprintCount();
    for (int32_t i = 0; i < n; ++i) {
        int32_t cell[2];
        copy.mGetFootprintCell(i, copy.mCellX, copy.mCellZ, cell);
        // Only code 255 is accepted, and a single footprint cell with another code rejects the
        // placement.
        if (gGetTacticsCellCode(cell[0], cell[1]) != 255) return kDoesNotFit;
    }
    return 0;
}

void clsStationUnit::mShowRoute(stcStation& s, int32_t x, int32_t z) {
    clsStationUnit& u = s.unit;
    // Without a record there is no move to search with.
    if (u.mRecord == nullptr) return;
    // The return value is ignored; what counts is the length left in mRouteLength.
    SearchRoute(u, x, z, 80);
    const int32_t length = u.mRouteLength < kRouteCapacity ? u.mRouteLength : kRouteCapacity;
    if (length < 2) return;
    // Cell 0 of the route gets no marker, so a route of length 4 adds three. Markers are appended
    // after those already present, until the array is full.
    for (int32_t i = 1; i < length && s.markerCount < kRouteMarkerCount; ++i) {
        ChrAnmObj& marker = s.markers[s.markerCount];
        const int32_t cx = u.mRouteX[i], cz = u.mRouteZ[i];
        marker.mInitDisplay();
        marker.mAttachModel(2, kRouteMarkerModel);
        StandOnCell(&marker, cx, cz);
        marker.mCellX = static_cast<int16_t>(cx);
        marker.mCellZ = static_cast<int16_t>(cz);
        // The last step has no next cell: it keeps the line it came in on.
        const int32_t other = i + 1 < length ? i + 1 : i - 1;
        const bool alongX = u.mRouteZ[other] == cz;
        marker.mSetModelRotation(0.0f, alongX ? 90.0f : 0.0f, 0.0f, 0);
        marker.mSetFacing(alongX ? 90 : 0);
        marker.mStepTurn(nullptr);
        s.markerCells[s.markerCount][0] = static_cast<int16_t>(cx);
        s.markerCells[s.markerCount][1] = static_cast<int16_t>(cz);
        ++s.markerCount;
    }
}

void clsStationUnit::mMoveTo(stcStation& s, int32_t x, int32_t z) {
    // A station already standing gives its record back before it is set
    // up again.
    if (s.unit.mRecord != nullptr) s.unit.mReleaseUnit();
    int32_t mx = 0, mz = 0;
    StartMarkerCell(&mx, &mz);
    // The unit starts on the marker because the route is searched from there. Only after
    // mShowRoute is it moved to its destination.
    s.unit.mSetupAt(mx, mz);
    if (s.unit.mRecord == nullptr) return;
    mShowRoute(s, x, z);
    StandOnCell(&s.unit, x, z);
    gSetUnitCellFromPosition(&s.unit);
}

bool clsStationUnit::mHasMarkerAt(const stcStation& s, int32_t x, int32_t z) {
    for (int32_t i = 0; i < s.markerCount && i < kRouteMarkerCount; ++i)
        if (s.markerCells[i][0] == x && s.markerCells[i][1] == z) return true;
    return false;
}

void clsStationUnit::mUpdateStation(stcStation& s, const clsGameCamera* camera) {
    if (s.unit.mActive != 0) {
        s.unit.mUpdateGroundHeight();
        s.unit.mUpdate(camera, 0, true);
    }
    for (int32_t i = 0; i < s.markerCount && i < kRouteMarkerCount; ++i) {
        s.markers[i].mSnapToGround();
        s.markers[i].mUpdateDisplay(camera, 0);
    }
}

void clsStationUnit::mUpdateDepth(stcStation& s) {
    if (s.unit.mActive != 0) g_Hooks->mUpdateDepthBias(&s.unit);
    for (int32_t i = 0; i < s.markerCount && i < kRouteMarkerCount; ++i) g_Hooks->mUpdateDepthBias(&s.markers[i]);
}

void clsStationUnit::mSetColour(stcStation& s, int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    for (int32_t i = 0; i < s.markerCount && i < kRouteMarkerCount; ++i) s.markers[i].mSetColour(r, g, b, a, frames);
    // Names the ChrAnmObj version explicitly, so an override in a derived class is not called.
    s.unit.ChrAnmObj::mSetColour(r, g, b, a, frames);
}

// Forgets the record without returning it to the pool. A unit that still owns one must go through
// mReleaseUnit first, as mReleaseStation does.
void clsStationUnit::mResetUnitOnly(stcStation& s) {
    s.unit.mResetUnitState();
    s.unit.mRecord = nullptr;
}

void clsStationUnit::mResetStation(stcStation& s) {
    mResetUnitOnly(s);
    // Clears the whole array rather than the first markerCount entries, so no stale marker or cell
    // outlives a reset.
    for (int32_t i = 0; i < kRouteMarkerCount; ++i) {
        s.markers[i].mInitDisplay();
        s.markers[i].mRecord = nullptr;
        s.markerCells[i][0] = s.markerCells[i][1] = 0;
    }
    s.markerCount = 0;
}

void clsStationUnit::mReleaseStation(stcStation& s) {
    s.unit.mReleaseUnit();
    for (ChrAnmObj& m : s.markers) m.mReset();
    mResetStation(s);
}

// The forms on the global station.
bool clsStationUnit::mIsCellReachable(int32_t x, int32_t z) { return mIsCellReachable(g_Station, x, z); }
bool clsStationUnit::mIsRouteReachable(int32_t x, int32_t z) { return mIsRouteReachable(g_Station, x, z); }
uint32_t clsStationUnit::mCanPlaceUnit(const clsCharacter& unit, int32_t x, int32_t z) {
    return mCanPlaceUnit(g_Station, unit, x, z);
}
void clsStationUnit::mShowRoute(int32_t x, int32_t z) { mShowRoute(g_Station, x, z); }
void clsStationUnit::mMoveTo(int32_t x, int32_t z) { mMoveTo(g_Station, x, z); }
bool clsStationUnit::mHasMarkerAt(int32_t x, int32_t z) { return mHasMarkerAt(g_Station, x, z); }
void clsStationUnit::mUpdateStation(const clsGameCamera* camera) { mUpdateStation(g_Station, camera); }
void clsStationUnit::mUpdateDepth() { mUpdateDepth(g_Station); }
void clsStationUnit::mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    mSetColour(g_Station, r, g, b, a, frames);
}
void clsStationUnit::mResetStation() { mResetStation(g_Station); }
void clsStationUnit::mResetUnitOnly() { mResetUnitOnly(g_Station); }
void clsStationUnit::mReleaseStation() { mReleaseStation(g_Station); }

}  // namespace Station
