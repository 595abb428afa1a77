/*
 * Holds three independent stores of marked cells: the pulsing markers in g_HexMap, a short list of
 * front-cell marks, and a per-cell selection overlay. The markers are kept twice, as a list in the
 * order of adding that drawing walks, and as a grid that answers lookups by cell; each change must
 * update both. Draw counts are derived values that follow the stores only when their refresh
 * functions run.
 */
#include "game/rt560e/field/hexmap/cell_markers.h"

#include <cstring>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

uint8_t g_MapDrawMode = 0;

const uint8_t kCellMarkerColours[kCellMarkerKinds][3] = {
    {128, 128, 128}, {32, 32, 128}, {32, 128, 32}, {128, 32, 32},  {32, 128, 128},
    {128, 32, 128},  {128, 128, 32}, {32, 32, 32},  {128, 128, 128},
};

namespace {

// The square of this must equal kCellMarkerCapacity, since the grid is indexed with x * 80 + z:
// the last cell is 79 * 80 + 79 = 6399.
constexpr int32_t kCells = 80;
constexpr int32_t kMarkerTexture = 19;
constexpr uint16_t kMarkerLayer = 0x6000;
// Subtracted from the corner heights, because the height axis points down.
constexpr float kMarkerLift = 0.8f;

// Stands in until the game installs its own hook, so that drawing always has a function to call.
clsTovTexture* NoMarkerTexture(int32_t) { return nullptr; }

stcFrontCellMark g_FrontMarks[kFrontCellMarkCapacity];
int32_t g_FrontMarkCount = 0;
uint8_t g_OverlayKind[kCells * kCells];
uint8_t g_OverlayValue[kCells * kCells];
bool g_OverlaySet[kCells * kCells];
int32_t g_OverlayCount = 0;
int32_t g_OverlayDrawCount = 0;

bool Inside(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kCells && cz < kCells; }

stcCellMarkerSet& Markers() { return g_HexMap.m_markers; }

// The list entry of (x, z), -1 when none. The grid answers at once for a
// cell without a marker (stored kinds never have bit 7 set).
int32_t FindMarker(const stcCellMarkerSet& m, int32_t x, int32_t z) {
    if (m.mGrid[x * kCells + z] == kCellMarkerNone) return -1;
    for (int32_t i = 0; i < m.mCount; ++i)
        if (m.mX[i] == x && m.mZ[i] == z) return i;
    return -1;
}

// Removes entry i; the old last entry stays beyond the count. Answers the
// index of that freed entry.
int32_t RemoveEntry(stcCellMarkerSet& m, int32_t i) {
    // The grid entry has to be cleared before the shift, which overwrites the coordinates of entry
    // i. Shifting keeps the order of adding: with 5 entries, removing entry 2 moves 3 and 4 down
    // and answers 4.
    m.mGrid[m.mX[i] * kCells + m.mZ[i]] = kCellMarkerNone;
    --m.mCount;
    for (int32_t j = i; j < m.mCount; ++j) {
        m.mX[j] = m.mX[j + 1];
        m.mZ[j] = m.mZ[j + 1];
        m.mKind[j] = m.mKind[j + 1];
    }
    return m.mCount;
}

}  // namespace

stcCellMarkerSet::stcCellMarkerSet() : mCount(0), mPulseFalling(0), mAlpha(0), mDrawCount(0) {
    std::memset(mX, 0, sizeof mX);
    std::memset(mZ, 0, sizeof mZ);
    std::memset(mKind, kCellMarkerNone, sizeof mKind);
    std::memset(mGrid, kCellMarkerNone, sizeof mGrid);
}

clsTovTexture* (*g_CellMarkerTextureHook)(int32_t id) = NoMarkerTexture;

// Changing the kind of a marked cell keeps its place in the list. The draw count is not touched,
// so gRebuildCellMarkers has to follow.
void gSetCellMarker(int32_t x, int32_t z, uint8_t kind) {
    if (!Inside(x, z)) return;
    stcCellMarkerSet& m = Markers();
    const int32_t i = FindMarker(m, x, z);
    if ((kind & 0x80) != 0) {
        if (i >= 0) RemoveEntry(m, i);
        return;
    }
    if (i >= 0) {
        m.mKind[i] = kind;
    } else {
        // Leaving here also skips the grid write below, so a marker that found no room in the list
        // does not appear in the grid either.
        if (m.mCount < 0 || m.mCount >= kCellMarkerCapacity) return;
        m.mX[m.mCount] = static_cast<uint8_t>(x);
        m.mZ[m.mCount] = static_cast<uint8_t>(z);
        m.mKind[m.mCount] = kind;
        ++m.mCount;
    }
    m.mGrid[x * kCells + z] = kind;
}

void gRemoveCellMarker(int32_t x, int32_t z) {
    if (!Inside(x, z)) return;
    stcCellMarkerSet& m = Markers();
    const int32_t i = FindMarker(m, x, z);
    if (i < 0) return;
    const int32_t freed = RemoveEntry(m, i);
    m.mX[freed] = 0;
    m.mZ[freed] = 0;
    m.mKind[freed] = kCellMarkerNone;
}

int32_t gGetCellMarker(int32_t x, int32_t z) {
    if (!Inside(x, z)) return kCellMarkerNone;
    const stcCellMarkerSet& m = Markers();
    const int32_t i = FindMarker(m, x, z);
    return i >= 0 ? m.mKind[i] : kCellMarkerNone;
}

// Reads the grid alone, without the list search that gGetCellMarker makes.
int32_t gGetCellMarkerGrid(int32_t x, int32_t z) {
    return Inside(x, z) ? Markers().mGrid[x * kCells + z] : kCellMarkerNone;
}

int32_t gGetCellMarkerKind(int32_t x, int32_t z) {
    const int32_t kind = gGetCellMarkerGrid(x, z);
    return kind == kCellMarkerNone ? -1 : kind;
}

void gClearCellMarkers() {
    stcCellMarkerSet& m = Markers();
    // The count becomes a memset size, where a negative value would turn into a huge one, so it is
    // bounded on both sides.
    const int32_t used = m.mCount < 0 ? 0 : (m.mCount > kCellMarkerCapacity ? kCellMarkerCapacity : m.mCount);
    std::memset(m.mKind, kCellMarkerNone, static_cast<size_t>(used));
    m.mCount = 0;
    std::memset(m.mGrid, kCellMarkerNone, sizeof m.mGrid);
    gClearFrontCellMarkList();
    std::memset(g_OverlaySet, 0, sizeof g_OverlaySet);
    g_OverlayCount = 0;
}

// Unlike gClearCellMarkers, this leaves the front-cell marks and the selection overlay alone.
// Alpha, pulse direction and draw count stay as they are in both.
void gResetCellMarkers() {
    stcCellMarkerSet& m = Markers();
    std::memset(m.mKind, kCellMarkerNone, sizeof m.mKind);
    m.mCount = 0;
    std::memset(m.mGrid, kCellMarkerNone, sizeof m.mGrid);
}

void gRebuildCellMarkers() {
    stcCellMarkerSet& m = Markers();
    m.mDrawCount = m.mCount * kCellMarkerVertices;
}

// The alpha climbs to 90, turns, falls to 40 and turns again. A value set from outside the band
// finds its way back: 200 while rising becomes 201, which turns the pulse to falling.
void gUpdateCellMarkers() {
    stcCellMarkerSet& m = Markers();
    if (m.mPulseFalling == 0) {
        ++m.mAlpha;
        if (m.mAlpha >= 90) m.mPulseFalling = 1;
    } else {
        --m.mAlpha;  // wraps below 0
        if (m.mAlpha <= 40) m.mPulseFalling = 0;
    }
    gRebuildCellMarkers();
}

// An alpha of 0 hides the markers only until the next gUpdateCellMarkers, which moves it to 1 when
// rising or wraps it to 255 when falling.
void gSetCellMarkerAlpha(uint8_t alpha) { Markers().mAlpha = alpha; }

uint8_t gGetCellMarkerAlpha() { return Markers().mAlpha; }

void gDrawCellMarkers() {
    const stcCellMarkerSet& m = Markers();
    if (m.mAlpha == 0 || m.mCount <= 0) return;
    stcTovMatrix viewProj;
    std::memcpy(&viewProj, tovGetViewProjMatrix(), sizeof viewProj);
    clsTovTexture* texture = g_CellMarkerTextureHook(kMarkerTexture);
    for (int32_t i = 0; i < m.mCount && i < kCellMarkerCapacity; ++i) {
        const int32_t x = m.mX[i], z = m.mZ[i];
        // A marker may lie inside the 80 x 80 grid but on a cell the map does not hold; it is
        // skipped before its corners are read.
        if (!clsHexMap::mHoldsCell(x, z)) continue;
        const stcHexVertex& h = g_HexMap.mCorners(x, z);
        const float x0 = static_cast<float>(x * 12), z0 = static_cast<float>(z * 12);
        // The four corner heights pair with (x, z), (x, z + 12), (x + 12, z) and (x + 12, z + 12),
        // so this order must match that of the stored corners.
        const float quad[4][4] = {{x0, h.h[0] - kMarkerLift, z0, 1.0f},
                                  {x0, h.h[1] - kMarkerLift, z0 + 12.0f, 1.0f},
                                  {x0 + 12.0f, h.h[2] - kMarkerLift, z0, 1.0f},
                                  {x0 + 12.0f, h.h[3] - kMarkerLift, z0 + 12.0f, 1.0f}};
        // The quad gets a single depth, taken from the average of its four corners.
        stcTovVector centre{0.0f, 0.0f, 0.0f, 1.0f};
        for (const auto& p : quad) {
            centre.x += p[0] * 0.25f;
            centre.y += p[1] * 0.25f;
            centre.z += p[2] * 0.25f;
        }
        stcTovVector clip;
        tovVecTransformPoint(&clip, &centre, &viewProj);
        // A w of exactly 1 would divide by zero, so it takes depth 0.
        const float depth = clip.w != 1.0f ? (clip.z - 1.0f) / (clip.w - 1.0f) : 0.0f;
        // gSetCellMarker accepts kinds up to 127, so those from 9 on fall back to colour 0 instead
        // of reading past the table.
        const uint8_t kind = m.mKind[i] < kCellMarkerKinds ? m.mKind[i] : 0;
        const uint8_t* rgb = kCellMarkerColours[kind];
        // The presentation layer's colour word: blue, green, red, alpha from the top byte.
        const uint32_t colour = static_cast<uint32_t>(rgb[2]) << 24 | static_cast<uint32_t>(rgb[1]) << 16 |
                                static_cast<uint32_t>(rgb[0]) << 8 | m.mAlpha;
        tovDrawQuad3D(quad, depth, 0.0f, texture, 0, 0, 256, 256, colour, kMarkerLayer, 1);
    }
}

// Neither the range of the cell nor duplicates are checked: the same cell can be listed twice.
void gAddFrontCellMark(int32_t cx, int32_t cz, uint8_t kind, uint8_t value) {
    if (g_FrontMarkCount < 0 || g_FrontMarkCount >= kFrontCellMarkCapacity) return;
    stcFrontCellMark& m = g_FrontMarks[g_FrontMarkCount++];
    m.mCell[0] = static_cast<int16_t>(cx);
    m.mCell[1] = static_cast<int16_t>(cz);
    m.mKind = kind;
    m.mValue = value;
}

void gClearFrontCellMarkList() {
    for (stcFrontCellMark& m : g_FrontMarks) m.mValue = 255;
    g_FrontMarkCount = 0;
}

int32_t gGetFrontCellMarkCount() { return g_FrontMarkCount; }

// The pointer leads into the shared list, so its contents change when the list is cleared and
// filled again.
const stcFrontCellMark* gGetFrontCellMark(int32_t i) {
    return i >= 0 && i < g_FrontMarkCount ? &g_FrontMarks[i] : nullptr;
}

void gSetOverlayMarker(int32_t cx, int32_t cz, uint8_t kind, uint8_t value) {
    if (!Inside(cx, cz)) return;
    // The overlay is indexed by z first, the other way round from the marker grid: cell (3, 5) is
    // 403 here and 245 there.
    const int32_t i = cz * kCells + cx;
    if ((kind & 0x80) != 0) {
        // The count moves only when the cell's flag really changes, so repeated sets or removals
        // do not skew it.
        if (g_OverlaySet[i]) --g_OverlayCount;
        g_OverlaySet[i] = false;
        return;
    }
    if (!g_OverlaySet[i]) ++g_OverlayCount;
    g_OverlaySet[i] = true;
    g_OverlayKind[i] = kind;
    g_OverlayValue[i] = value;
}

// Either pointer may be null when that value is not wanted; on false neither is written.
bool gGetOverlayMarker(int32_t cx, int32_t cz, uint8_t* kind, uint8_t* value) {
    if (!Inside(cx, cz) || !g_OverlaySet[cz * kCells + cx]) return false;
    if (kind != nullptr) *kind = g_OverlayKind[cz * kCells + cx];
    if (value != nullptr) *value = g_OverlayValue[cz * kCells + cx];
    return true;
}

int32_t gGetOverlayMarkerCount() { return g_OverlayCount; }

void gRefreshCellMarkers2() { g_OverlayDrawCount = g_OverlayCount * kCellMarkerVertices; }

int32_t gGetOverlayDrawCount() { return g_OverlayDrawCount; }
