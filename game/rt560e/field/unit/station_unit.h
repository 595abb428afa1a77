#pragma once
// The station: a proxy unit of class 5233 that stands on the map's start
// marker and answers whether a cell can be reached from it and whether a
// unit fits there, and shows the route from the marker to a cell with a row
// of marker models. One global station (g_Station); the reachability tests
// build short-lived station units of their own. Every station unit needs a
// temporary record: without one the tests answer false and the route and
// move do nothing. The route search and the size check of the tactics map
// come through one replaceable table. Main thread only.

#include <cstdint>

#include "game/rt560e/field/unit/chara_unit.h"

struct stcStationHooks {
    // The unit's move range from its cell.
    void (*mBuildMoveRange)(clsCharacter* unit);
    // The route to the cell into the unit's route list (mRouteLength steps,
    // step 0 the start); false when the cell is not reached.
    bool (*mFindRoute)(clsCharacter* unit, int32_t x, int32_t z);
    // The tactics map's size check for a unit at its cell; the cells it
    // fits on get tactics cell code 255.
    void (*mSizeCheck)(clsCharacter* unit);
    // The depth offset of an object from the terrain beside it (the map
    // cursor's depth rule; installed by the game's start-up,
    // gInstallGameHooks).
    void (*mUpdateDepthBias)(ChrAnmObj* object);
};

const stcStationHooks& gStationHooks();
// Null puts the defaults back: no route, no size check, no depth offset.
// Installed by the game's start-up (gInstallGameHooks): the move range, the
// route and the size check are the battle field's (battle/field/), the depth
// offset the map cursor's.
void gSetStationHooks(const stcStationHooks* hooks);

namespace Station {

inline constexpr int32_t kStationClassId = 5233;
inline constexpr int32_t kRouteMarkerCount = 32;
inline constexpr int32_t kRouteMarkerModel = 690;

inline constexpr uint32_t kNoStation = 0x80000001u;
inline constexpr uint32_t kNotOnMarker = 0x80000002u;
inline constexpr uint32_t kDoesNotFit = 0x80000004u;

struct stcStation;

class clsStationUnit : public clsCharacter {
public:
    clsStationUnit();
    ~clsStationUnit() override = default;

    // Takes a temporary record for class 5233 at level 1 and stands on the
    // cell; nothing when no record is free.
    void mSetupAt(int32_t x, int32_t z);
    void mSetupClass5233(stcCharaRecord* record);
    void mGetCell(int32_t* x, int32_t* z) const {
        *x = mCellX;
        *z = mCellZ;
    }
    bool mIsPlaced() const { return mActive != 0; }
    bool mIsFree() const { return mActive == 0; }
    // Releases the unit and frees its temporary record.
    void mReleaseUnit();

    static bool mIsCellFree(int32_t x, int32_t z);

    // On g_Station.
    static bool mIsCellReachable(int32_t x, int32_t z);
    static bool mIsRouteReachable(int32_t x, int32_t z);
    static uint32_t mCanPlaceUnit(const clsCharacter& unit, int32_t x, int32_t z);
    static void mShowRoute(int32_t x, int32_t z);
    static void mMoveTo(int32_t x, int32_t z);
    static bool mHasMarkerAt(int32_t x, int32_t z);
    static void mUpdateStation(const clsGameCamera* camera);
    static void mUpdateDepth();
    static void mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    static void mResetStation();
    static void mResetUnitOnly();
    static void mReleaseStation();

    // On a station record given.
    static bool mIsCellReachable(stcStation& s, int32_t x, int32_t z);
    static bool mIsRouteReachable(stcStation& s, int32_t x, int32_t z);
    static uint32_t mCanPlaceUnit(stcStation& s, const clsCharacter& unit, int32_t x, int32_t z);
    static void mShowRoute(stcStation& s, int32_t x, int32_t z);
    static void mMoveTo(stcStation& s, int32_t x, int32_t z);
    static bool mHasMarkerAt(const stcStation& s, int32_t x, int32_t z);
    static void mUpdateStation(stcStation& s, const clsGameCamera* camera);
    static void mUpdateDepth(stcStation& s);
    static void mSetColour(stcStation& s, int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    static void mResetStation(stcStation& s);
    static void mResetUnitOnly(stcStation& s);
    static void mReleaseStation(stcStation& s);

    static void mRelease(clsCharacter* unit) { unit->mRelease(); }
    static void mResetForNewTurn(clsCharacter* unit) { unit->mResetForNewTurn(); }
};

struct stcStation {
    clsStationUnit unit;
    ChrAnmObj markers[kRouteMarkerCount];
    int16_t markerCells[kRouteMarkerCount][2];
    int16_t markerCount;
};

}  // namespace Station

extern Station::stcStation g_Station;
