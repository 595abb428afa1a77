/*
 * Copies the current map's event areas into a fixed table of cell rectangles, finds the rectangle
 * a cell lies in, and builds the raised area of a chosen one. gTakeEventAreasAsReservedRects has
 * to run before the rest, since it fills the table and the count and switches the cell tests off;
 * gCreateReservedArea switches them on. The rectangles are a plain global, while the count,
 * switch, requirements and progress live in the game work and are reached through
 * gGetReservedAreaState.
 */
#include "game/rt560e/game/gamefuncs/reserved_areas.h"

#include <cstring>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/random_floor.h"

stcReservedRect g_ReservedRects[kReservedRectCapacity];

namespace {

constexpr int32_t kFlagItemWorld = 3430;
constexpr int32_t kFlagSpecialDungeon = 3433;
constexpr int32_t kFlagModePoints = 3434;
constexpr int32_t kFlagHigherItemRanks = 3221;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Abs(int32_t a) { return a < 0 ? -a : a; }

// The lowest terrain height (the highest ground) along the rectangle's far
// row of cells.
int32_t FarEdgeMinimum(const stcReservedRect& rect) {
    const int32_t z = rect.mZ + rect.mDepth - 1;
    int32_t lowest = 0;
    for (int32_t x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
        const int32_t h = static_cast<int32_t>(g_HexMap.mGetCellHeight(x, z));
        // The first column replaces the starting 0, so a row whose heights are all positive still
        // gives its true minimum.
        if (x == rect.mX || h < lowest) lowest = h;
    }
    return lowest;
}

int32_t FloorRequirement() {
    // Below 10 cleared floors the answer is 2. With 35 cleared, tens is 3, so the result is 2 +
    // gRand(4), held to at most 6.
    const int32_t tens = gSurvivalFloorsCleared() / 10;
    if (tens <= 0) return 2;
    return Min(2 + gRand(tens + 1), 6);
}

}  // namespace

static_assert(sizeof(stcGameWork::reservedRect) == sizeof(stcReservedAreaState));

stcReservedAreaState* gGetReservedAreaState() {
    return reinterpret_cast<stcReservedAreaState*>(g_GameWork.reservedRect);
}

// The clamp keeps loops over the count inside g_ReservedRects whatever the stored value is.
int32_t gGetReservedRectCount() { return Min(gGetReservedAreaState()->mCount, kReservedRectCapacity); }

bool gIsCellInReservedRect(int32_t x, int32_t z, int32_t i) {
    if (!gGetReservedAreaState()->mEnabled || i < 0 || i >= gGetReservedRectCount()) return false;
    const stcReservedRect& rect = g_ReservedRects[i];
    // The far edges are exclusive: mX 10 with mWidth 3 covers x 10, 11 and 12.
    return rect.mX <= x && x < rect.mX + rect.mWidth && rect.mZ <= z && z < rect.mZ + rect.mDepth;
}

// Where rectangles overlap, the lowest index wins. Gives -1 for every cell while the areas are
// switched off.
int32_t gFindReservedRectOfCell(int32_t x, int32_t z) {
    for (int32_t i = 0; i < gGetReservedRectCount(); ++i) {
        if (gIsCellInReservedRect(x, z, i)) return i;
    }
    return -1;
}

void gCreateReservedArea(int32_t i) {
    stcReservedAreaState* state = gGetReservedAreaState();
    if (i < 0 || i >= gGetReservedRectCount()) return;
    // The switch is shared, so creating one area makes the cell tests answer for all counted
    // rectangles.
    state->mEnabled = 1;
    const stcReservedRect& rect = g_ReservedRects[i];
    // Whole steps of 12, at least one: a height of -30 gives 2, and -5 gives 1.
    int32_t f = Abs(rect.mHeight) / 12;
    if (f < 1) f = 1;
    int32_t levels;
    if (gCheckGameFlag(kFlagItemWorld)) {
        const int32_t m = FarEdgeMinimum(rect);
        // A far edge at -24 gives 2 + 2 + gRand(3), capped at 5.
        levels = Min(gRand(3) + Abs(m) / 12 + 2, 5);
    } else if (gCheckGameFlag(kFlagSpecialDungeon)) {
        levels = Min(gRand(2) + f + 3, 4);
        // Added after the cap of 4, so this case can reach 5.
        if (gCheckGameFlag(kFlagHigherItemRanks)) levels += 1;
    } else if (gCheckGameFlag(kFlagModePoints)) {
        levels = gRand(2) + f + 2;
    } else {
        levels = gRand(4) + f + 2;
    }
    // Negative heights point up, so 3 levels make a mesh height of -36.
    gBuildEventAreaMesh(&g_EventArea, 0, rect.mWidth, rect.mDepth, -12 * levels);
    // A cell is 12 units wide: mX 5 lands at 60.
    gStampEventArea(&g_EventArea, 12.0f * rect.mX, 0.0f, 12.0f * rect.mZ);
    state->mRequired[i] = static_cast<uint8_t>(gCheckGameFlag(kFlagSpecialDungeon) ? FloorRequirement() : gRand(4) + 3);
    state->mProgress[i] = 0;
}

void gTakeEventAreasAsReservedRects() {
    // Everything is cleared before the switch is tested, so a map without event areas keeps
    // nothing from the previous one.
    std::memset(g_ReservedRects, 0, sizeof g_ReservedRects);
    stcReservedAreaState* state = gGetReservedAreaState();
    state->mEnabled = 0;
    state->mCount = 0;
    std::memset(state->mRequired, 0, sizeof state->mRequired);
    std::memset(state->mProgress, 0, sizeof state->mProgress);
    if (g_HexMap.m_eventAreaSwitch == 0) return;
    const int32_t count = Min(Min(g_HexMap.m_eventAreaCount, kEventAreaCapacity), kReservedRectCapacity);
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k) {
        const stcEventArea& a = g_HexMap.m_eventAreas[k];
        // First x and z both 0: the area was never given a place.
        if ((a.x == 0 && a.z == 0) || a.width <= 0 || a.depth <= 0) continue;
        // Skipped areas leave no gap, so indices can differ from the map's: areas 0 and 2 become
        // rectangles 0 and 1.
        stcReservedRect& rect = g_ReservedRects[n++];
        rect.mX = static_cast<int16_t>(a.x);
        rect.mZ = static_cast<int16_t>(a.z);
        rect.mHeight = static_cast<int16_t>(a.height);
        rect.mWidth = static_cast<int16_t>(a.width);
        rect.mDepth = static_cast<int16_t>(a.depth);
    }
    state->mCount = static_cast<uint8_t>(n);
}
