#pragma once
// Placement reach checks of random floors: depth-limited walks over the
// battle map's cells that decide whether cell B can be reached from cell A,
// so that the start marker, a gimmick or a reinforcement point is never put
// where the player cannot walk. The walks step between cell centres
// (12x + 6, 12z + 6) in the order +x, -x, +z, -z, at most 60 steps along
// any path, and enter each cell once per search. The reach state lives in
// the map (clsHexMap::mReached and its neighbours). Main thread only.

#include <cstdint>

inline constexpr int32_t kReachVisitCapacity = 6400;
inline constexpr int32_t kReachDepth = 60;

// The visited list of one search, on the caller's stack; every search
// clears it first.
struct stcReachWork {
    int16_t mVisitedX[kReachVisitCapacity];
    int16_t mVisitedZ[kReachVisitCapacity];
    int16_t mVisitedCount;
    stcReachWork() {}
    ~stcReachWork() {}
};

// The walk of the gimmick and reinforcement placement: 0 without a search
// when A and B are closer (Manhattan) than the map's minimum reach
// distance, or when the index's reached flag is already set. Cells without
// ground, blocked cells, reinforcement points and steps where the stand
// height falls below the previous one less `climb` are not entered. The
// outcome is the map's reached flag of `index` (0..3), set when B is found
// at a distance of at least the minimum; the caller clears it before.
// Answers the distance value of the last step.
int32_t gCellDistanceReach(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz, float climb,
                           int32_t index);
// The walk of the start marker in the special room: the Manhattan distance
// from A to B when B was reached, 0 when not (and from A to itself). Only
// blocked cells and the map's edges stop it; `climb` is not used.
int32_t gReachDistance(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz, float climb);
// The walk of the ship floors: sets the map's route flag (mRouteReached)
// when B is reached; the caller reads it after the call and clears it
// before a new series. Only blocked cells and the map's edges stop it.
void gCellReachFlag(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz);
