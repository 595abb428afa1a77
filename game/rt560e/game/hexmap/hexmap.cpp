/*
 * Keeps the state of the battle map in the global g_HexMap and fills it from the big-endian
 * terrain entry of a map pack. mInit gives the fields their start values, while mReset drops the
 * current map and is the first step of mReadHex, which then checks the entry's size, copies
 * heights, splits and attributes into the grids, and sets up models and markers. mReadObf builds
 * the model row and sets the ground and side models up again from the ids that mReadHex stored.
 * The cell setters and the highlight list work on the same object. The terrain events form a
 * separate list, matched by cell and ground height: triggering reports the due ones and advancing
 * moves their thresholds on.
 */
#include "game/rt560e/game/hexmap/hexmap.h"

#include <cmath>
#include <cstring>

#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

clsHexMap g_HexMap;
uint8_t g_HexMapDisplayByte = 0;
int32_t g_ShowCellGrid = 1;
// Called by mReadHex with the 48 light values of the map; while it is null the step is skipped.
void (*g_MapLightSlotHook)(const float* lights) = nullptr;

namespace {

// The draw mode and flag the two overlay arrays start with.
constexpr int32_t kOverlayDrawMode = 5;
constexpr int32_t kOverlayDrawFlag = 1;

// The two draw settings are written after mReset, so they hold whatever the reset leaves in them.
void ResetOverlayArray(stcVertexArray& array) {
    array.mReset();
    array.mPrimitiveKind = kOverlayDrawMode;
    array.mPrimitiveMode = kOverlayDrawFlag;
}

// Each byte is widened to unsigned before the shift; as a plain int, a first byte of 128 or more
// would overflow when shifted by 24.
uint32_t ReadBe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// The bits are assembled as an integer and then copied, which avoids reading the float through a
// wrong or unaligned pointer. The bytes 3F 80 00 00 give 1.0.
float BeFloat(const uint8_t* p) {
    const uint32_t bits = ReadBe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Takes the four bytes in the machine's own order, unlike BeFloat.
float AsStored(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

}  // namespace

void clsHexMap::mReleaseModels() {
    tovReleaseModelInstances(&m_extraModel);
    tovReleaseModelInstances(&m_groundModel);
    for (C_TovModel& side : m_sideModels) tovReleaseModelInstances(&side);
}

void clsHexMap::mClearGrids() {
    std::memset(m_builtCornerHeights, 0, sizeof m_builtCornerHeights);
    std::memset(m_cornerHeights, 0, sizeof m_cornerHeights);
}

// Overwrites the fields without releasing anything: it calls neither mReleaseModels nor
// mUnloadRow. Models that still hold instances have to be released before it runs, as mReset and
// mReadObf do with theirs.
void clsHexMap::mInit() {
    m_width = -1;
    m_height = -1;
    // Everything from the built corner heights to the end of the corner heights.
    std::memset(m_builtCornerHeights, 0, sizeof m_builtCornerHeights);
    std::memset(m_splitGrid, 0, sizeof m_splitGrid);
    std::memset(m_cellAttr, 0, sizeof m_cellAttr);
    std::memset(m_cornerHeights, 0, sizeof m_cornerHeights);
    std::memset(m_cellClosed, 1, sizeof m_cellClosed);
    std::memset(m_cellFlags2, 1, sizeof m_cellFlags2);
    std::memset(m_cellZone, 255, sizeof m_cellZone);
    std::memset(m_partsByType, 0, sizeof m_partsByType);
    std::memset(m_partTypeCounts, 0, sizeof m_partTypeCounts);
    m_highlightOn = 0;
    std::memset(m_highlightX, 0, sizeof m_highlightX);
    std::memset(m_highlightZ, 0, sizeof m_highlightZ);
    m_highlightCount = 0;
    // The last 12 bytes of the random floor values outlive it.
    std::memset(m_randomFloorValues, 0, sizeof m_randomFloorValues - 12);
    for (int32_t& id : m_modelIds) id = -1;
    m_extraModel.mInit();
    m_groundModel.mInit();
    for (C_TovModel& side : m_sideModels) side.mInit();
    m_terrainArray.mReset();
    ResetOverlayArray(m_markerArray);
    ResetOverlayArray(m_rangeArray);
    gClearCellMarkers();
    std::memset(m_markers.mX, 0, sizeof m_markers.mX);
    std::memset(m_markers.mZ, 0, sizeof m_markers.mZ);
    std::memset(m_markers.mKind, 0, sizeof m_markers.mKind);
    m_markers.mPulseFalling = 0;
    m_markers.mAlpha = 80;
    m_markers.mDrawCount = 0;
    std::memset(m_rangeX, 0, sizeof m_rangeX);
    std::memset(m_rangeZ, 0, sizeof m_rangeZ);
    std::memset(m_rangeKind, 0, sizeof m_rangeKind);
    std::memset(m_rangeMode, 0, sizeof m_rangeMode);
    m_rangeCount = 0;
    m_rangeAlpha = kOverlayAlphaDefault;
    m_rangeAlphaFlag = 1;
    m_reachSwitch = 1;
    m_reachAlpha = kOverlayAlphaDefault;
    m_reachAlphaFlag = 1;
    std::memset(m_reachMask, 0, sizeof m_reachMask);
    m_drawEnabled = 1;
    m_sidesEnabled = 1;
    for (float& c : m_colour) c = 1.0f;
    m_fadeFrames = 0;
    m_fadeValue = 0;
    std::memset(m_savedTerrain, 0, sizeof m_savedTerrain);
    for (uint8_t& c : m_highlightColour) c = 128;
    m_partMode = 0;
    m_partMeshCount = 0;
    m_partModelCount = 0;
    for (C_TovMesh& mesh : m_partMeshes) mesh.mInit();
    for (C_TovModel& model : m_partModels) model.mInit();
    for (C_TovMesh& mesh : m_partMeshes2) mesh.mInit();
    for (C_TovMesh& mesh : m_savedPartMeshes) mesh.mInit();
    std::memset(m_partTextures, 0, sizeof m_partTextures);
    std::memset(m_eventAreas, 0, sizeof m_eventAreas);
    m_eventAreaCount = 0;
    m_eventAreaMode = 0;
    m_eventAreaSwitch = 0;
    std::memset(m_cellTaken, 0, sizeof m_cellTaken);
    std::memset(m_meshIds, 0, sizeof m_meshIds);
    std::memset(m_partRecords, 0, sizeof m_partRecords);
    m_partRecordCount = 0;
    m_partInfoCount = 0;
    std::memset(m_partDataRecords, 0, sizeof m_partDataRecords);
    std::memset(mTerrainEvents, 0, sizeof mTerrainEvents);
    mTerrainEventCount = 0;
    std::memset(m_placementTables, 0, sizeof m_placementTables);
    std::memset(m_placementCounts, 0, sizeof m_placementCounts);
}

// Takes the map down but is narrower than mInit. The model ids, the saved terrain, the part mesh
// list, the placement tables and the terrain events are not touched here, and mRestoreFloor relies
// on the saved terrain and the part mesh list surviving.
void clsHexMap::mReset() {
    m_terrainArray.mReset();
    gClearCellMarkers();
    gClearRangeOverlay();
    if (g_Tov3DManager != nullptr) g_Tov3DManager->mUnloadRow(kHexMapPartMeshRow);
    m_width = -1;
    m_height = -1;
    mReleaseModels();
    mClearGrids();
    // The ship decks stamped into the last map go with it: their side grid,
    // and the second attribute grid their open cells cleared (every cell
    // may take a geo panel again, as after the terrain's initial state).
    gClearShipPartGrid();
    std::memset(m_cellFlags2, 1, sizeof m_cellFlags2);
    m_partMode = 0;
    m_eventAreaFlag = 1;
    mPlacementCounter = 0;
    // Only the random floor's set-up makes the map a generated floor.
    mRandomFloor = 0;
}

// Releases the old models before initialising them, since initialising first could lose their
// instances. From then on a failure returns false with the models empty. The ids come from
// m_modelIds, which mReset does not clear, so they are those of the last terrain read.
bool clsHexMap::mReadObf(const void* entry, uint32_t size, int32_t row) {
    mReleaseModels();
    m_extraModel.mInit();
    m_groundModel.mInit();
    for (C_TovModel& side : m_sideModels) side.mInit();
    if (g_Tov3DManager == nullptr || entry == nullptr) return false;
    // The entry lies in the map pack's image, which goes before the map does.
    if (!g_Tov3DManager->mBuildFromImageCopy(entry, size, row)) return false;
    g_Tov3DManager->mBuildVertices(row);
    if (m_modelIds[0] != -1) m_groundModel.mSetupById(row, m_modelIds[0]);
    // Id 0 is the ground and ids 1 to 4 are sides 0 to 3; -1 means that the map has no such model.
    for (int32_t n = 1; n < 5; ++n) {
        if (m_modelIds[n] != -1) m_sideModels[n - 1].mSetupById(row, m_modelIds[n]);
    }
    return true;
}

// The reset runs before the checks, so a refused entry does not bring the former map back: the
// size stays -1 and the heights stay 0. After the reset nothing is written until the whole length
// has been checked.
bool clsHexMap::mReadHex(const void* entry, uint32_t size, int32_t row, int32_t skipMarkers) {
    mReset();
    const auto* in = static_cast<const uint8_t*>(entry);
    if (in == nullptr || size < sizeof(stcHexHeader)) return false;
    const uint32_t version = ReadBe32(in);
    const uint32_t width = ReadBe32(in + 4);
    const uint32_t height = ReadBe32(in + 8);
    // The corner records of rows and columns 0..W and 0..H fill the grid.
    if (width > static_cast<uint32_t>(kHexMapMaxCells) || height > static_cast<uint32_t>(kHexMapMaxCells)) return false;
    // Offsets are computed in 64 bits so that they cannot wrap. The corner block has one more row
    // and column than the map has cells: a 10 x 20 map stores 11 rows of 21 corners, 231 records.
    // The split grid and the attribute grid follow at a fixed size, whatever the map's size.
    const uint64_t cornersAt = sizeof(stcHexHeader);
    const uint64_t rowBytes = static_cast<uint64_t>(height + 1) * sizeof(stcHexVertex);
    const uint64_t gridsAt = cornersAt + rowBytes * (width + 1);
    const uint64_t markersAt = gridsAt + 2 * kHexGridRows * kHexGridRows;
    // Entries below version 5 are accepted without a marker block, and then its bytes are not
    // counted in the needed size.
    const bool readMarkers = skipMarkers == 0 && version >= 5;
    const uint64_t needed = readMarkers ? markersAt + 4 + 3 * kHexMarkerCapacity : markersAt;
    if (size < needed) return false;

    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    for (int32_t i = 0; i < 5; ++i) m_modelIds[i] = static_cast<int32_t>(ReadBe32(in + 12 + 4 * i));

    // Lights: the first 32 values big-endian, the rest as stored.
    const uint8_t* light = in + offsetof(stcHexHeader, light);
    for (int32_t i = 0; i < 48; ++i) m_lights[i] = i < 32 ? BeFloat(light + 4 * i) : AsStored(light + 4 * i);
    // Each light value set starts on a multiple of four, and its fourth float is not passed on.
    tovSetLightDirection(m_lights[8], m_lights[9], m_lights[10]);
    tovSetLightColor(m_lights[16], m_lights[17], m_lights[18]);
    tovSetLightColor2(m_lights[20], m_lights[21], m_lights[22]);
    tovSetLightColor3(m_lights[24], m_lights[25], m_lights[26]);
    if (g_MapLightSlotHook != nullptr) g_MapLightSlotHook(m_lights);

    // Corner heights: grid rows 0..W, columns 0..H.
    for (uint32_t i = 0; i <= width; ++i) {
        const uint8_t* record = in + cornersAt + rowBytes * i;
        for (uint32_t j = 0; j <= height; ++j, record += sizeof(stcHexVertex)) {
            // The entry packs its rows height + 1 records apart while the grid's rows are
            // kHexMapCells apart, so the two positions are computed separately.
            stcHexVertex& v = m_cornerHeights[i * kHexMapCells + j];
            for (int32_t k = 0; k < 4; ++k) v.h[k] = BeFloat(record + 4 * k);
        }
    }
    // Splits and attributes: grid rows and columns 0..63.
    for (uint32_t r = 0; r < kHexGridRows; ++r) {
        // Copied row by row because the entry's rows are shorter than the grid's; one block copy
        // would shift every row after the first. The attribute rows start kHexGridRows rows behind
        // the splits.
        std::memcpy(&m_splitGrid[r * kHexMapCells], in + gridsAt + r * kHexGridRows, kHexGridRows);
        std::memcpy(&m_cellAttr[r * kHexMapCells], in + gridsAt + (kHexGridRows + r) * kHexGridRows, kHexGridRows);
    }

    if (m_modelIds[0] != -1) m_groundModel.mSetupById(row, m_modelIds[0]);
    for (int32_t n = 1; n < 5; ++n) {
        if (m_modelIds[n] != -1) m_sideModels[n - 1].mSetupByIndex(row, m_modelIds[n]);
    }

    if (skipMarkers == 0) m_markerArray.mSetCount(0);
    if (readMarkers) {
        const uint32_t count = ReadBe32(in + markersAt);
        // A larger count is cut to the capacity the size check allowed for. The three byte arrays
        // always have full capacity length, so their positions do not depend on the count.
        const uint32_t m = count < kHexMarkerCapacity ? count : kHexMarkerCapacity;
        const uint8_t* xs = in + markersAt + 4;
        const uint8_t* zs = xs + kHexMarkerCapacity;
        const uint8_t* kinds = zs + kHexMarkerCapacity;
        for (uint32_t i = 0; i < m; ++i) {
            // Cells beyond the grid are not the map's.
            if (xs[i] >= kHexMapCells || zs[i] >= kHexMapCells) continue;
            gSetCellMarker(xs[i], zs[i], kinds[i]);
        }
        gRebuildCellMarkers();
    }
    // Also reached for entries without a marker block, so the markers are rebuilt from the list
    // that mReset cleared.
    if (skipMarkers == 0) {
        m_rangeArray.mSetCount(0);
        gRebuildCellMarkers();
    }

    gEnvMapSizeHook(&g_EnvLayers, 0);
    gSetEnvMapSize(&g_EnvLayers, m_width, m_height);
    // The terrain just read is the battle map the height queries take.
    g_BattleMapLoaded = 1;
    return true;
}

void clsHexMap::mSetCellAttr(int32_t cx, int32_t cz, uint8_t value) {
    if (mInside(cx, cz)) m_cellAttr[mCellIndex(cx, cz)] = value;
}

// Writes the current and the built corner heights alike, so the two grids agree on the cell
// afterwards.
void clsHexMap::mSetCellHeight(int32_t cx, int32_t cz, float height) {
    if (!mInside(cx, cz)) return;
    const int32_t at = mCellIndex(cx, cz);
    for (int32_t k = 0; k < 4; ++k) m_cornerHeights[at].h[k] = m_builtCornerHeights[at].h[k] = height;
}

// The mean of the four corners: 0, 0, 12 and 12 give 6. A result of 0 can also mean a cell outside
// the map.
float clsHexMap::mGetCellHeight(int32_t cx, int32_t cz) const {
    if (!mInside(cx, cz)) return 0.0f;
    const stcHexVertex& v = m_cornerHeights[mCellIndex(cx, cz)];
    return (v.h[0] + v.h[1] + v.h[2] + v.h[3]) * 0.25f;
}

void clsHexMap::mClearHighlightCells() {
    std::memset(m_highlightX, 0, sizeof m_highlightX);
    std::memset(m_highlightZ, 0, sizeof m_highlightZ);
    m_highlightCount = 0;
}

// The two arrays are parallel and share the count; once 32 cells are held, further ones are
// dropped silently.
void clsHexMap::mPushHighlightCell(int32_t cx, int32_t cz) {
    if (m_highlightCount < 0 || m_highlightCount >= 32) return;
    m_highlightX[m_highlightCount] = cx;
    m_highlightZ[m_highlightCount] = cz;
    ++m_highlightCount;
}

// Stores a copy at the end of the list. When the list is full it returns false and the event is
// not kept.
bool clsHexMap::mAddTerrainEvent(const stcTerrainEvent& event) {
    if (mTerrainEventCount < 0 || mTerrainEventCount >= kTerrainEventCapacity) return false;
    mTerrainEvents[mTerrainEventCount++] = event;
    return true;
}

namespace {

// The height is cut to whole steps of 12: 30 gives 2, so a threshold of 2 is due and one of 3 is
// not. The cut goes towards zero, so -6 gives 0.
bool Due(const stcTerrainEvent& e, int32_t cx, float height, int32_t cz) {
    return e.mCellX == cx && e.mCellZ == cz && e.mThreshold <= static_cast<int32_t>(height / 12.0f);
}

}  // namespace

// Searches the whole list again for each event instead of sorting it, which leaves the stored
// order alone. With thresholds 3, 1, 1 and a height of 36, the events fire in the order of indexes
// 1, 2, 0; equal thresholds keep list order. Nothing is consumed: the same call fires them again
// until mAdvanceTerrainEvents has raised their thresholds.
bool clsHexMap::mTriggerTerrainEvents(int32_t cx, float height, int32_t cz) {
    bool fired[kTerrainEventCapacity] = {};
    bool any = false;
    for (;;) {
        int32_t next = -1;
        for (int32_t i = 0; i < mTerrainEventCount; ++i) {
            if (fired[i] || !Due(mTerrainEvents[i], cx, height, cz)) continue;
            if (next < 0 || mTerrainEvents[i].mThreshold < mTerrainEvents[next].mThreshold) next = i;
        }
        if (next < 0) return any;
        fired[next] = true;
        any = true;
        // The hook receives a reference into the live list. Removing events from inside it would
        // shift the indexes that the fired flags are kept by. An event counts as fired even when
        // no hook is installed.
        if (mFireTerrainEvent != nullptr) mFireTerrainEvent(mTerrainEvents[next]);
    }
}

// Handles each event at most once per call. At height 30 a threshold of 2 becomes 3 and is no
// longer due, while -1 becomes 0 and the event is removed.
bool clsHexMap::mAdvanceTerrainEvents(int32_t cx, float height, int32_t cz) {
    bool any = false;
    for (int32_t i = 0; i < mTerrainEventCount;) {
        stcTerrainEvent& e = mTerrainEvents[i];
        if (!Due(e, cx, height, cz)) {
            ++i;
            continue;
        }
        any = true;
        if (++e.mThreshold != 0) {
            ++i;
            continue;
        }
        // Closes the gap in order. The index stays where it is because the next event has moved
        // into this slot.
        for (int32_t j = i + 1; j < mTerrainEventCount; ++j) mTerrainEvents[j - 1] = mTerrainEvents[j];
        --mTerrainEventCount;
    }
    return any;
}

