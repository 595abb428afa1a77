#pragma once
// The start marker and the special gimmicks of a random floor, placed on the
// freshly built layout before its enemies. The floor-building command tries
// the marker and the gimmicks up to 16 times, each with a fresh try record,
// and builds a new layout when every try failed. Main thread only.

#include <cstdint>

// The attempt record of one try.
struct stcFloorPlaceTry {
    int32_t mCellX = 0, mCellZ = 0;
    // World position of the placed start marker (truncated).
    int32_t mMarkerX = 0, mMarkerZ = 0;
    // The last placed gimmick: a cell on the tenth floors, else world units.
    int32_t mPlacedX = 0, mPlacedZ = 0;
    int32_t mTries = 0;
    int32_t mReach = 0;
    uint8_t mPlaced = 0;
};

inline constexpr int32_t kStartMarkerTries = 20;   // the 20th attempt is not made
inline constexpr int32_t kGimmickTries = 30;       // the 30th attempt ends the call
inline constexpr int32_t kKind12Draws = 10000;

// 1 when the start marker stands, 0 after 19 failed attempts, when the
// special room has no reachable cell or when the fourth floor's list is
// used up.
int32_t gPlaceFloorStartMarker(stcFloorPlaceTry* record);
// 1 when every requested gimmick stands (under game flag 3430, when the
// ship's dock reaches the map centre); 0 when one found no place in its
// attempts. A request for slot 1 (which places nothing) counts as placed
// on the tenth floors. The ring distance is 0 after a 1.
int32_t gPlaceFloorExtraGimmick(stcFloorPlaceTry* record);
// 1 when the kind-12 gimmick was placed, 0 when the floor has none, -1 when
// it was wanted and no free cell took it (the layout is to be built again).
int32_t gPlaceFloorOptionalObject(stcFloorPlaceTry* record);
