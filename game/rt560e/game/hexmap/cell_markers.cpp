/*
 * Keeps three separate sets of cell marks in static arrays: one marker kind per cell, a bounded
 * list of front-cell marks, and an overlay with a kind and a value per cell. The two grids are
 * indexed cz * 80 + cx and refuse cells outside the map, while the list keeps its entries in the
 * order they were added. gClearCellMarkers empties all three.
 */
#include "game/rt560e/game/hexmap/cell_markers.h"

#include <cstring>

namespace {

constexpr int32_t kCells = 80;

uint8_t g_MarkerKind[kCells * kCells];
bool g_MarkerIndexReady = false;
stcFrontCellMark g_FrontMarks[kFrontCellMarkCapacity];
int32_t g_FrontMarkCount = 0;
uint8_t g_OverlayKind[kCells * kCells];
uint8_t g_OverlayValue[kCells * kCells];
bool g_OverlaySet[kCells * kCells];

bool Inside(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kCells && cz < kCells; }

// The index starts out as none (255), which zero-filled storage is not.
void EnsureIndex() {
    // Kind 0 is a valid marker, so a zero-filled index would report one on every cell. Each reader
    // and writer of the index therefore comes through here first.
    if (g_MarkerIndexReady) return;
    std::memset(g_MarkerKind, kCellMarkerNone, sizeof g_MarkerKind);
    g_MarkerIndexReady = true;
}

}  // namespace

void gSetCellMarker(int32_t cx, int32_t cz, uint8_t kind) {
    if (!Inside(cx, cz)) return;
    EnsureIndex();
    // A kind with bit 0x80 is stored as 255, so the kinds kept are 0..127 and cannot be mistaken
    // for none.
    g_MarkerKind[cz * kCells + cx] = (kind & 0x80) != 0 ? kCellMarkerNone : kind;
}

int32_t gGetCellMarkerKind(int32_t cx, int32_t cz) {
    if (!Inside(cx, cz)) return -1;
    EnsureIndex();
    const uint8_t k = g_MarkerKind[cz * kCells + cx];
    return k == kCellMarkerNone ? -1 : k;
}

void gClearCellMarkers() {
    // Dropping the ready flag makes EnsureIndex fill the index with 255 again.
    g_MarkerIndexReady = false;
    EnsureIndex();
    gClearFrontCellMarkList();
    // Only the set flags are cleared; old kinds and values stay behind but cannot be read without
    // the flag.
    std::memset(g_OverlaySet, 0, sizeof g_OverlaySet);
}

void gRebuildCellMarkers() {}

// Neither the map's bounds nor duplicates are checked, so the same cell can be listed twice.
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

const stcFrontCellMark* gGetFrontCellMark(int32_t i) {
    return i >= 0 && i < g_FrontMarkCount ? &g_FrontMarks[i] : nullptr;
}

void gSetOverlayMarker(int32_t cx, int32_t cz, uint8_t kind, uint8_t value) {
    if (!Inside(cx, cz)) return;
    const int32_t i = cz * kCells + cx;
    if ((kind & 0x80) != 0) {
        g_OverlaySet[i] = false;
        return;
    }
    g_OverlaySet[i] = true;
    g_OverlayKind[i] = kind;
    g_OverlayValue[i] = value;
}

bool gGetOverlayMarker(int32_t cx, int32_t cz, uint8_t* kind, uint8_t* value) {
    // The outputs are left untouched when this returns false.
    if (!Inside(cx, cz) || !g_OverlaySet[cz * kCells + cx]) return false;
    if (kind != nullptr) *kind = g_OverlayKind[cz * kCells + cx];
    if (value != nullptr) *value = g_OverlayValue[cz * kCells + cx];
    return true;
}
