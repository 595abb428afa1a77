/*
 * Depth-first walks over the global battle map that tell whether one cell can be reached from
 * another. The entry points differ in the kind they pack into a ReachSearch; ReachRun clears the
 * visited list and tries the four neighbours of A, and ReachStep recurses from there. The distance
 * and route kinds report through flags in g_HexMap, which outlive the search, while the start kind
 * reports through the returned number.
 */
#include "game/rt560e/field/randommap/reach_checks.h"

#include <cmath>

#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

namespace {

enum class ReachKind { kDistance, kStart, kRoute };

// Fixed for the whole search. ax and az are cell indices, while p0x, p0z and bx, bz are the world
// centres of A and B.
struct ReachSearch {
    stcReachWork* work;
    ReachKind kind;
    int32_t ax, az;
    float p0x, p0z;
    float bx, bz;
    float climb;
    int32_t index;
};

// Opposite directions sit in pairs, 0 with 1 and 2 with 3, because ReachStep finds the way back as
// dir ^ 1 (2 ^ 1 = 3).
constexpr int32_t kReachDirections[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Truncates toward zero, so -6 would give cell 0; ReachStep therefore maps negatives to -1 itself.
int32_t ReachCell(float v) { return static_cast<int32_t>(v) / 12; }

bool ReachVisited(const stcReachWork* work, int32_t x, int32_t z) {
    for (int32_t i = 0; i < work->mVisitedCount; ++i)
        if (work->mVisitedX[i] == x && work->mVisitedZ[i] == z) return true;
    return false;
}

// Appends the cell; false when it was there already (or the list is full).
bool ReachVisit(stcReachWork* work, int32_t x, int32_t z) {
    if (ReachVisited(work, x, z) || work->mVisitedCount >= kReachVisitCapacity) return false;
    work->mVisitedX[work->mVisitedCount] = static_cast<int16_t>(x);
    work->mVisitedZ[work->mVisitedCount] = static_cast<int16_t>(z);
    ++work->mVisitedCount;
    return true;
}

// The start kind has no flag, so its loops stop on a nonzero result instead.
bool ReachDone(const ReachSearch& s) {
    if (s.kind == ReachKind::kDistance) return g_HexMap.mReached[s.index] == 1;
    if (s.kind == ReachKind::kRoute) return g_HexMap.mRouteReached == 1;
    return false;
}

int32_t ReachStep(const ReachSearch& s, float qx, float qz, float hp, int32_t dir, int32_t depth) {
    const int32_t cx = qx < 0.0f ? -1 : ReachCell(qx);
    const int32_t cz = qz < 0.0f ? -1 : ReachCell(qz);
    const int32_t distance = std::abs(cx - s.ax) + std::abs(cz - s.az);
    const bool distanceWalk = s.kind == ReachKind::kDistance;
    const int32_t refused = s.kind == ReachKind::kStart ? 0 : distance;
    // A is not put in the visited list, so this test keeps the walk from re-entering it. It also
    // means a nonzero start result can only come from finding B.
    if (qx == s.p0x && qz == s.p0z) return refused;
    if (qx < 0.0f || qz < 0.0f || cx >= g_HexMap.m_width || cz >= g_HexMap.m_height) return refused;
    if (g_HexMap.mGetCellAttr(cx, cz) == 1) return refused;
    const float hq = gGetStandHeight(qx, qz);
    if (distanceWalk) {
        // Limits drops, not rises: with climb 4 and hp 10, a height of 5 is refused while 6 and 30
        // pass.
        if (hq == 0.0f || hq < hp - s.climb || g_MapGimmicks.mIsSubOnCell(cx, cz)) return distance;
    }
    const bool matchX = qx == s.bx, matchZ = qz == s.bz;
    if (s.kind == ReachKind::kDistance) {
        g_HexMap.mReachMatchX[s.index] = matchX ? 1 : 0;
        g_HexMap.mReachMatchZ[s.index] = matchZ ? 1 : 0;
    } else if (s.kind == ReachKind::kRoute) {
        g_HexMap.mRouteMatchX = matchX ? 1 : 0;
        g_HexMap.mRouteMatchZ = matchZ ? 1 : 0;
    }
    // Tested before the visited list and the depth, so B is still found on the last permitted
    // step.
    if (matchX && matchZ) {
        if (s.kind == ReachKind::kDistance) {
            if (distance >= g_HexMap.mMinReachDistance) g_HexMap.mReached[s.index] = 1;
        } else if (s.kind == ReachKind::kRoute) {
            g_HexMap.mRouteReached = 1;
        }
        return distance;
    }
    if (!ReachVisit(s.work, cx, cz)) return s.kind == ReachKind::kStart ? 0 : distance;
    if (depth <= 1) return s.kind == ReachKind::kStart ? 0 : distance;
    int32_t result = s.kind == ReachKind::kStart ? 0 : distance;
    for (int32_t d = 0; d < 4; ++d) {
        if (d == (dir ^ 1)) continue;  // not back the way it came
        result = ReachStep(s, qx + 12.0f * kReachDirections[d][0], qz + 12.0f * kReachDirections[d][1], hq, d,
                           depth - 1);
        if (s.kind == ReachKind::kStart) {
            if (result != 0) return result;
        } else if (ReachDone(s)) {
            return result;
        }
    }
    // Without a find this is the last neighbour's value, so for the flag kinds a nonzero number
    // does not mean B was reached.
    return result;
}

int32_t ReachRun(const ReachSearch& s) {
    s.work->mVisitedCount = 0;
    const float h0 = gGetStandHeight(s.p0x, s.p0z);
    int32_t result = 0;
    for (int32_t d = 0; d < 4; ++d) {
        result = ReachStep(s, s.p0x + 12.0f * kReachDirections[d][0], s.p0z + 12.0f * kReachDirections[d][1], h0, d,
                           kReachDepth);
        if (s.kind == ReachKind::kStart) {
            if (result != 0) return result;
        } else if (ReachDone(s)) {
            return result;
        }
    }
    return s.kind == ReachKind::kStart ? 0 : result;
}

ReachSearch MakeSearch(stcReachWork* work, ReachKind kind, int32_t ax, int32_t az, int32_t bx, int32_t bz,
                       float climb, int32_t index) {
    return ReachSearch{work,
                       kind,
                       ax,
                       az,
                       static_cast<float>(ax * 12 + 6),
                       static_cast<float>(az * 12 + 6),
                       static_cast<float>(bx * 12 + 6),
                       static_cast<float>(bz * 12 + 6),
                       climb,
                       index};
}

}  // namespace

int32_t gCellDistanceReach(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz, float climb,
                           int32_t index) {
    if (work == nullptr || index < 0 || index > 3) return 0;
    if (std::abs(ax - bx) + std::abs(az - bz) < g_HexMap.mMinReachDistance) return 0;
    work->mVisitedCount = 0;
    if (g_HexMap.mReached[index] == 1) return 0;
    return ReachRun(MakeSearch(work, ReachKind::kDistance, ax, az, bx, bz, climb, index));
}

int32_t gReachDistance(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz, float climb) {
    if (work == nullptr) return 0;
    return ReachRun(MakeSearch(work, ReachKind::kStart, ax, az, bx, bz, climb, 0));
}

// The walk's number is dropped and the climb of 0 is not read for this kind; mRouteReached carries
// the answer.
void gCellReachFlag(stcReachWork* work, int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    if (work == nullptr) return;
    ReachRun(MakeSearch(work, ReachKind::kRoute, ax, az, bx, bz, 0.0f, 0));
}
