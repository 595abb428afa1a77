#pragma once
// The map gimmick set, g_MapGimmicks: the special objects that stand on
// single cells of the current battle or field map. Gimmicks are numbered 0
// to 11 (the index of each one's actor and the skip index of
// mIsCellTakenExcept):
//   0 start marker (model 720), 1-4 sub markers 0-3 (721), 5 kind-11
//   gimmick (700), 6 kind-12 gimmick (710), 7 kind-11 companion (701),
//   8 kind-12 companion (701), 9 floor gimmick 1 (702), 10 floor gimmick 2
//   (no model), 11 floor gimmick 3 (701).
// The set keeps, per gimmick, whether it is present and the world position
// it was placed at (normally the cell's corner, cell x 12; -1.0 unset); the
// actor itself stands at the cell centre, 6 units further on. The cell of a
// stored position p: for the start and sub markers trunc(p + 6) / 12, for
// every other gimmick trunc(p) / 12, each minus 1 when p is negative, so an
// unset position never matches a map cell.
//
// The actors are 3D objects of a higher layer: the set reaches them through
// stcGimmickActorHooks, which the game installs at start-up. Main thread
// only.

#include <cstdint>

struct stcGimmickPos {
    float mX = -1.0f;
    float mZ = -1.0f;
    uint8_t mPresent = 0;
};

inline constexpr int32_t kGimmickCount = 12;
inline constexpr int32_t kGimmickStartMarker = 0;
inline constexpr int32_t kGimmickFirstSub = 1;
inline constexpr int32_t kGimmickKind11 = 5;
inline constexpr int32_t kGimmickKind12 = 6;
inline constexpr int32_t kGimmickKind11Companion = 7;
inline constexpr int32_t kGimmickKind12Companion = 8;
inline constexpr int32_t kGimmickFloor1 = 9;
inline constexpr int32_t kGimmickFloor2 = 10;
inline constexpr int32_t kGimmickFloor3 = 11;

// What the set asks of its actors (gimmick index n).
struct stcGimmickActorHooks {
    // ChrAnmObj::mReset on actor n only.
    void (*mReset)(int32_t n);
    // Places actor n: reset, the 3D model attached, at (x + 6, standing
    // height, z + 6) at once; settled (no vertical motion, no floor snap)
    // when asked; its cell taken from its position when asked.
    void (*mPlace)(int32_t n, int32_t modelId, float x, float z, bool settle, bool setCell);
    // Actor n back on the ground at its current x and z, settled, its cell
    // from its position.
    void (*mReseat)(int32_t n);
    // One frame: the display update with the game camera; with full also
    // the snap to the ground and the object's own update.
    void (*mUpdate)(int32_t n, bool full);
    // Actor n moves upwards (its vertical speed above 0).
    bool (*mIsRising)(int32_t n);
};

// Installed by gInstallGameHooks; null puts back the defaults (no actor work).
void gSetGimmickActorHooks(const stcGimmickActorHooks* hooks);

class clsMapGimmickSet {
public:
    // The cell of a stored marker position and of any other gimmick's.
    static int32_t mMarkerCellOf(float p);
    static int32_t mCellOf(float p);

    // ---- occupancy tests (a gimmick counts only while present)
    bool mIsStartMarkerOnCell(int32_t x, int32_t z) const;
    // The world point's cell (truncated / 12, minus 1 when negative).
    bool mIsStartMarkerAtPos(float x, float z) const;
    bool mIsSubOnCell(int32_t x, int32_t z) const;
    bool mIsSubNOnCell(int32_t x, int32_t z, int32_t n) const;
    // The gimmick or its companion.
    bool mIsKind11OnCell(int32_t x, int32_t z) const;
    bool mIsKind12OnCell(int32_t x, int32_t z) const;
    bool mIsFloorGimmick1OnCell(int32_t x, int32_t z) const;
    bool mIsFloorGimmick2OnCell(int32_t x, int32_t z) const;
    bool mIsFloorGimmick3OnCell(int32_t x, int32_t z) const;
    // Floor gimmick 1, 2 or 3.
    bool mIsOtherOnCell(int32_t x, int32_t z) const;
    bool mIsAnyOnCell(int32_t x, int32_t z) const;
    // Indexes 0..11 but skip: 5 and 6 cover their companions, 7 and 8 test
    // nothing of their own.
    bool mIsCellTakenExcept(int32_t x, int32_t z, int32_t skip) const;

    // ---- placing at integer world coordinates; 1 when placed, 0 (nothing
    // changed) when another gimmick takes the cell
    int32_t mPlaceStartMarker(int32_t x, int32_t z);
    int32_t mPlaceSub(int32_t x, int32_t z, int32_t n);
    int32_t mPlaceKind11(int32_t x, int32_t z);
    int32_t mPlaceKind12(int32_t x, int32_t z);
    int32_t mPlaceKind11Companion(int32_t x, int32_t z);
    int32_t mPlaceKind12Companion(int32_t x, int32_t z);
    int32_t mPlaceFloorGimmick1(int32_t x, int32_t z);
    int32_t mPlaceFloorGimmick3(int32_t x, int32_t z);

    // The start marker's stored position / 12, truncated, minus 1 when
    // negative; no presence test.
    void mGetStartMarkerCell(int32_t* x, int32_t* z) const;
    // The start marker, kind-11 and kind-12 actors back on the ground.
    void mReseatOnGround();
    bool mIsAnyGimmickRising() const;

    // ---- per frame, in the battle's order
    void mUpdateStartMarker();
    void mUpdateKind11();
    void mUpdateKind12();
    void mUpdateKind11Companion();
    void mUpdateKind12Companion();
    void mUpdateFloorGimmick1();
    void mUpdateFloorGimmick3();
    void mUpdateSub(int32_t n);

    // ---- actor resets (presence and positions stay)
    void mResetStartMarker();
    void mResetSub(int32_t n);
    void mResetKind11();
    void mResetKind12();
    void mResetKind11Companion();
    void mResetKind12Companion();
    void mResetFloorGimmick1();
    void mResetFloorGimmick3();

    // Every actor reset; the gimmicks, their places and counts stay.
    void mResetActors();
    // Start, sub, kind-11 and kind-12 gimmicks and floor gimmicks unset and
    // absent, no sub markers counted, no requests, the floor exit closed;
    // every actor reset. The companions are left as they are.
    void mClear();

    stcGimmickPos mStart;
    stcGimmickPos mSub[4];
    // Sub markers the per-frame update walks (0-4).
    int32_t mSubCount = 0;
    // The sub markers as reinforcement points of a random floor: the class
    // each spawns (-1 rolled when it spawns) and the reinforcements left.
    int16_t mSubClass[4] = {-1, -1, -1, -1};
    int16_t mSubValue[4] = {};
    stcGimmickPos mKind11;
    stcGimmickPos mKind12;
    stcGimmickPos mKind11Companion;
    stcGimmickPos mKind12Companion;
    stcGimmickPos mFloor[3];
    // Set by the random floor set-up, read by its gimmick placement; the set
    // only clears them.
    int32_t mFloorRequests[4] = {};
    // The random floor's two symbol appearance lists, held as their counts:
    // the symbol-cluster layout empties both before it places symbols, and
    // no rule adds to them.
    int32_t mSymbolAppearanceCounts[2] = {};
    // Set by the random floor's ordinary-floor preparation.
    uint8_t mFloorPrepared = 0;
    // Set when the battle's stage exit opens the floor exit (on map kind 5,
    // once no geo symbol is left); the geo symbols respawn no more.
    uint8_t mFloorExitOpen = 0;

private:
    int32_t mPlace(stcGimmickPos& g, int32_t index, int32_t modelId, int32_t x, int32_t z, bool settle,
                   bool setCell);
};

extern clsMapGimmickSet g_MapGimmicks;
