#pragma once
// The terrain of the battle map, g_HexMap: up to 79 x 79 cells of 12 world
// units, each with its own four corner heights, a triangle split and an
// attribute byte, with the map's six models and its light set. It also hosts
// the blocks of the other terrain services (map parts, highlights, saved
// terrain, placement tables), which its initial state and reset clear.
//
// Every per-cell grid is 80 x 80 with x selecting the row and a border of
// one cell on the low side: cell (cx, cz) is at mCellIndex(cx, cz) =
// (cx + 1) x 80 + (cz + 1), so grid indices 0..79 are cells -1..78.
//
// A map is read over the old one in the order mReset, mReadObf ("obf"),
// mReadHex ("hex"). Entries come from outside: a "hex" entry whose size
// does not fit the grid or whose bytes end early is refused.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/kit/graphics/tovvertexarray.h"
#include "game/wrap/tisk/other/tov3dobject.h"

class clsFileBase;
class clsTovTexture;

inline constexpr int32_t kHexMapCells = 80;  // grid rows and columns
inline constexpr int32_t kHexMapGridSize = kHexMapCells * kHexMapCells;
inline constexpr int32_t kHexMapMaxCells = 79;  // cells along x or z
inline constexpr float kHexCellSize = 12.0f;
// The 3D-manager row of the part meshes, unloaded by every reset.
inline constexpr int32_t kHexMapPartMeshRow = 15;

// Four corner heights of a cell: [0] (x0, z0), [1] (x0, z1), [2] (x1, z0),
// [3] (x1, z1), x1 = x0 + 12, z1 = z0 + 12.
struct stcHexVertex {
    float h[4];
};
static_assert(sizeof(stcHexVertex) == 16);

// One placed map part; ends exclusive; record -1 marks a free slot.
struct stcMapPartSlot {
    int32_t firstX, firstZ, endX, endZ;
    int32_t base, step;
    int32_t record;
    int32_t rotation;
};
static_assert(sizeof(stcMapPartSlot) == 32);

// The "hex" entry's header, big-endian as stored.
struct stcHexHeader {
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t modelIds[5];
    uint8_t light[192];
    uint8_t unused[16];
};
static_assert(sizeof(stcHexHeader) == 240);
inline constexpr uint32_t kHexGridRows = 64;
inline constexpr uint32_t kHexMarkerCapacity = 4096;

// A terrain event of a random floor: it fires on its cell while the ground
// there is at or above its threshold (in cells of height, y / 12).
struct stcTerrainEvent {
    int16_t mCellX;
    int16_t mThreshold;
    int16_t mCellZ;
    int16_t mKind;
};
inline constexpr int32_t kTerrainEventCapacity = 64;

inline constexpr int32_t kMapPartSlotCount = 128;
// The range overlay's kind of an unused entry.
inline constexpr uint8_t kRangeOverlayNone = 255;
inline constexpr uint8_t kOverlayAlphaDefault = 96;
inline constexpr int32_t kPlacementTableCount = 4;
inline constexpr int32_t kPlacementTableRows = 160;
inline constexpr int32_t kPlacementRecordSize = 192;

// The map part data ("cube.pak"): at most 128 information records of 16
// bytes, 512 part records, 128 textures in a table of 32 rows of four.
inline constexpr int32_t kPartInfoCapacity = 128;
inline constexpr int32_t kPartInfoSize = 16;
inline constexpr int32_t kPartRecordCapacity = 512;
inline constexpr int32_t kPartTextureCapacity = 128;
inline constexpr int32_t kPartTextureRows = 32;
inline constexpr int32_t kPartTextureColumns = 4;
// A part record: u16 first value, u16 type (0-3), int32 value, int16
// extents along x and z, 4 bytes, int32 id, then the terrain data.
inline constexpr int32_t kPartRecordHead = 20;
inline constexpr int32_t kPartMeshCapacity = 90;

// A raised rectangle of a random floor: first cell, height (negative is
// raised), width and depth in cells; first x and z both 0 is empty.
struct stcEventArea {
    int32_t x, z, height, width, depth;
};
inline constexpr int32_t kEventAreaCapacity = 3;

class clsHexMap {
public:
    // The grid index of cell (cx, cz): the one accessor of every per-cell grid.
    static constexpr int32_t mCellIndex(int32_t cx, int32_t cz) { return (cx + 1) * kHexMapCells + (cz + 1); }
    // True when the grids hold the cell (cells -1..78).
    static constexpr bool mHoldsCell(int32_t cx, int32_t cz) {
        return cx >= -1 && cz >= -1 && cx < kHexMapMaxCells && cz < kHexMapMaxCells;
    }

    // Every member in its initial state: no map, grids cleared, the cells
    // closed, no zones, no model ids, the later services' blocks cleared.
    void mInit();
    // Empties the map before a new one is read: no size, no model
    // instances, both corner-height grids zero, no markers. Model ids,
    // lights, attribute and split grids stay.
    void mReset();
    // Zeroes both corner-height grids.
    void mClearGrids();
    // Loads the object entry (`size` bytes) into the 3D-manager row and
    // binds the models by the ids held. The row keeps its own copy of the
    // entry's model data, so the map pack may be released while the row is
    // drawn. False when the row cannot be built.
    bool mReadObf(const void* entry, uint32_t size, int32_t row);
    // Reads a "hex" entry of `size` bytes and binds the models to the row;
    // with skipMarkers the marker block is not read. False, with no map,
    // when the entry is refused.
    bool mReadHex(const void* entry, uint32_t size, int32_t row, int32_t skipMarkers);

    bool mIsLoaded() const { return m_width >= 0 && m_height >= 0; }
    const stcHexVertex& mCorners(int32_t cx, int32_t cz) const { return m_cornerHeights[mCellIndex(cx, cz)]; }

    // ---- terrain queries and cell edits (hexmap/terrain_queries.cpp)
    // The ground height at a world point, on the triangle of its cell that
    // holds it (the split byte chooses the diagonal); -0.0 (only the sign
    // bit) outside the map.
    float mGetHeightAt(float x, float z) const;
    // As mGetHeightAt, with the cell chosen from the point less the terrain
    // array's position and half a cell (-0.0 for a point before the first
    // cell); the triangle and its plane take the point as given.
    float mGetHeightAtShifted(float x, float z) const;
    // The cell's attribute; 1 outside what the grid holds for this map:
    // cells -1 (the stored border) to width - 1 and height - 1, never
    // beyond 78.
    uint8_t mGetCellAttr(int32_t cx, int32_t cz) const;
    // 1 and the cell marked taken when it is inside, of attribute 0, free of
    // gimmicks, not the floor's reserved cell and not taken yet; else 0.
    int32_t mClaimFreeCell(int32_t cx, int32_t cz);
    // Up to 9,999 random tries (gRand x then z; with inner set the cell keeps
    // 24 cells off every side) for a cell that is inside, not of attribute
    // exactly 1, free of the start marker, the kind-11 gimmick, the kind-12
    // gimmick and its four neighbours and the floor gimmicks, (inner) out of
    // the reserved rectangles and off the floor's reserved cell, not taken
    // and (mustStand) one a unit may stand on. 1 with the cell's indices as
    // floats, marked taken; 0 with both outputs 0.0 when none was found.
    int32_t mPickRandomFreeCell(float* outX, float* outZ, int32_t inner, int32_t mustStand);
    // A blocked block: attribute 1 and all four corners at the height in
    // both corner grids; nothing for cells the grid cannot hold (the map's
    // size is not consulted).
    void mSetCellBlockHeight(int32_t cx, int32_t cz, float height);
    // One corner (0-3) of a map cell in the built corner heights.
    void mSetBuiltCornerHeight(int32_t cx, int32_t cz, int32_t corner, int32_t value);
    // Moves the terrain array to (x, y, z) and lifts the map's cells, with
    // the stored border row and column (grid rows 0..width, columns
    // 0..height), by y in the corner heights.
    void mRaiseTerrain(float x, float y, float z);
    // A round hill or pit about the world point (centreX, centreZ): every
    // corner of a map cell whose distance d from the centre is at most the
    // radius takes the profile peak - (d / radius) slope -
    // (d / radius)^2 curve in both corner grids, added to it (mode 0) or in
    // place of it offset by the terrain array's height less baseHeight
    // (any other mode). The number of corners changed; 0 for a radius that
    // is not above 0.
    int32_t mDeformTerrain(float centreX, float centreZ, float baseHeight, int32_t mode, float peak, float radius,
                           float slope, float curve);
    // Sets the attribute of a cell of the map (0 <= cx < width, 0 <= cz <
    // height); nothing otherwise. A height sets all four corners in both
    // corner grids.
    void mSetCellAttr(int32_t cx, int32_t cz, uint8_t value);
    void mSetCellHeight(int32_t cx, int32_t cz, float height);
    float mGetCellHeight(int32_t cx, int32_t cz) const;

    // ---- the per-frame step and the draw (hexmap/hexmap_draw.h): every
    // screen with a 3D field calls mUpdate and then mDraw once a frame.
    // mUpdate steps the six models, runs the colour fade and hands the map
    // colour to the models and the surface; mDraw, with the camera's yaw in
    // degrees, draws the surface, the models (the side models by the yaw),
    // the cell overlays, the highlights and the part meshes, nothing while
    // m_drawEnabled is 0.
    void mUpdate();
    void mDraw(int32_t yawDegrees);
    // One highlight quad on a cell of the map, with the texture and colour.
    void mDrawCellHighlight(int32_t cx, int32_t cz, clsTovTexture* texture, uint32_t colour);
    // One highlight quad at the cell; 1.
    int32_t mSetHighlightCell(int32_t cx, int32_t cz);
    // The marker overlay draws nothing while the map has markers.
    void mHideMarkerOverlay();
    // The surface's texture; a null texture raises an assertion.
    void mSetTerrainTexture(clsTovTexture* texture);

    // The highlight cells that show where a unit would stand: up to 32.
    // Clearing zeroes both coordinate lists and the count; a push to a full
    // list keeps its 32.
    void mClearHighlightCells();
    void mPushHighlightCell(int32_t cx, int32_t cz);

    // ---- event areas of the map (hexmap/part_stamp.cpp)
    // 1 when the rectangle overlaps a non-empty event area other than
    // number skip (-1 none), with a margin of one cell under game flag 3433
    // while the event-area flag is 0.
    int32_t mOverlapsEventArea(int32_t x, int32_t z, int32_t width, int32_t depth, int32_t skip) const;
    int32_t mIsCellInEventArea(int32_t cx, int32_t cz) const;

    // ---- map part stamping (hexmap/part_stamp.cpp)
    // Every part slot free (record -1).
    void mResetPartSlots();
    // Adds delta to each corner of the cell, storing a sum only when it is
    // -1.0 or less; cells the grids do not hold (outside -1..78) are ignored.
    void mRaiseCellCorners(int32_t cx, int32_t cz, float delta);
    // True when the rectangle overlaps an event area or holds an open cell
    // (attribute 0) of the map.
    bool mIsAreaTaken(int32_t x, int32_t z, int32_t width, int32_t depth) const;

    // ---- map part data and lookups (hexmap/map_parts.cpp)
    // One step of the "cube.pak" read from the archive: 0 step done (step 3:
    // textures remain), 1 when step 3 made the last texture, -1 when the
    // archive is busy, the step is not 0-3, or the member is damaged (a
    // count beyond its table, an offset or a record outside the data block,
    // a texture place outside the table, bytes that end early); a damaged
    // member leaves no part records. `offsets` is the caller's 4,096 bytes.
    int32_t mReadPartDataStep(clsFileBase* archive, const char* member, int32_t step, uint32_t* offsets);
    // The part records listed by type (0-3).
    void mIndexPartsByType();
    // The record of part `index` (0..count-1), null otherwise.
    const uint8_t* mPartRecord(int32_t index) const;
    int32_t mPartRecordCount() const { return m_partRecordCount; }
    // Lookups by id over the records of the part table's rows: -1 when no
    // record has the id (mFindPartIndex also raises its assertion).
    int32_t mFindPartIndex(int32_t id) const;
    int32_t mGetPartValue(int32_t id) const;
    int32_t mGetPartExtentX(int32_t id) const;
    int32_t mGetPartExtentZ(int32_t id) const;
    int32_t mGetPartType(int32_t id) const;
    int32_t mGetPartFirstValue(int32_t id) const;
    int32_t mFindPartSlot(int32_t x, int32_t z) const;
    // One of the part ids whose table row has the type, drawn with gRand;
    // -1 when none.
    int32_t mPickPartOfType(uint16_t type) const;
    // An empty 80 x 80 floor of blocked cells, no parts, no event areas.
    void mPrepareEmptyFloor();
    void mClearPartArea(int32_t slot);
    // One mesh of 3D-manager row 15 per placed part, placed on its slot with
    // its skirt stretched down to the ground (height 12 - base); 1.
    int32_t mPlacePartMeshes();
    // The same for the editors' parts: each mesh 0.1 inside its slot's
    // corner, every wall foot's v -h / 12 whatever the vertex kind; the
    // part meshes are drawn from then on (part mode 1, as a random floor's
    // layout sets it); 1.
    int32_t mPlaceEditedPartMeshes();
    // Places the slot's part mesh at the height and stretches its skirt
    // (to -height in a row of vertex kind 2, else to 12 - height).
    void mSetPartMeshHeight(int32_t slot, float height);
    // A place for an area of width x depth cells on blocked ground right
    // against the open floor, scanning in one of twelve orders.
    bool mFindAreaSpot(int32_t direction, int32_t width, int32_t depth, int32_t* outX, int32_t* outZ);
    // Releases the part textures and the part data block.
    void mReleasePartTextures();

    // ---- floor backup and reserve placements (hexmap/floor_backup.cpp)
    void mBackupFloor();
    void mRestoreFloor();
    // Copies entry "chr2".."chr5" (kind 2..5) of `size` bytes into its
    // table: at most 160 records, never past the entry's end. Other kinds
    // do nothing. 0.
    int32_t mStorePlacementEntry(const void* entry, uint32_t size, int32_t kind);
    void mClearPlacementTables();

    // ---- plain field (hexmap/plain_field.cpp)
    void mResetToSize(int32_t width, int32_t depth, bool full);
    // A W x D field (each at most 79) at height h, roughened by up to r.
    void mMakePlainField(int32_t textureIndex, int32_t width, int32_t depth, int32_t height, int32_t roughness);
    void mBuildTerrainMesh();

    // The random floor's terrain events. Trigger: fires, lowest threshold
    // first, each event of the cell whose threshold is not above height / 12
    // (through the fire hook, none until the random floors install theirs);
    // true when one fired. Advance: raises those thresholds by one and
    // removes an event whose threshold reaches 0; true when one changed.
    bool mAddTerrainEvent(const stcTerrainEvent& event);
    bool mTriggerTerrainEvents(int32_t cx, float height, int32_t cz);
    bool mAdvanceTerrainEvents(int32_t cx, float height, int32_t cz);

    int32_t m_width = -1;
    int32_t m_height = -1;
    stcMapPartSlot m_partSlots[kMapPartSlotCount] = {};
    stcHexVertex m_builtCornerHeights[kHexMapGridSize] = {};
    uint8_t m_splitGrid[kHexMapGridSize] = {};
    uint8_t m_cellAttr[kHexMapGridSize] = {};
    stcHexVertex m_cornerHeights[kHexMapGridSize] = {};
    uint8_t m_cellClosed[kHexMapGridSize] = {};
    uint8_t m_cellFlags2[kHexMapGridSize] = {};
    uint8_t m_cellZone[kHexMapGridSize] = {};
    int16_t m_partsByType[4][255] = {};
    int16_t m_partTypeCounts[4] = {};
    int32_t m_highlightOn = 0;
    int32_t m_highlightX[32] = {};
    int32_t m_highlightZ[32] = {};
    int16_t m_highlightCount = 0;
    uint8_t m_randomFloorValues[60] = {};
    int32_t m_modelIds[5] = {-1, -1, -1, -1, -1};
    C_TovModel m_extraModel;
    C_TovModel m_groundModel;
    C_TovModel m_sideModels[4];
    // The "hex" light block in host order: 12 vectors of four floats.
    float m_lights[48] = {};
    // The terrain surface, the cell-marker overlay and the range overlay,
    // each drawn as one vertex array.
    stcVertexArray m_terrainArray;
    stcVertexArray m_markerArray;
    stcVertexArray m_rangeArray;
    // The range overlay: cell x, cell z, kind and height mode of entries
    // 0..count-1; its alpha; the reach overlay's switch and alpha (0 hides
    // both overlays); the reach mask, indexed x * 80 + z.
    uint8_t m_rangeX[kHexMapGridSize] = {};
    uint8_t m_rangeZ[kHexMapGridSize] = {};
    uint8_t m_rangeKind[kHexMapGridSize] = {};
    uint8_t m_rangeMode[kHexMapGridSize] = {};
    int32_t m_rangeCount = 0;
    uint8_t m_rangeAlpha = kOverlayAlphaDefault;
    uint8_t m_rangeAlphaFlag = 1;
    int32_t m_reachSwitch = 1;
    uint8_t m_reachAlpha = kOverlayAlphaDefault;
    uint8_t m_reachAlphaFlag = 1;
    uint8_t m_reachMask[kHexMapGridSize] = {};
    uint8_t m_drawEnabled = 1;
    uint8_t m_sidesEnabled = 1;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fadeStep[4] = {};  // A, R, B, G
    int32_t m_fadeFrames = 0;
    int32_t m_fadeValue = 0;
    uint8_t m_savedTerrain[kHexMapGridSize + kHexMapGridSize * sizeof(stcHexVertex)] = {};
    int16_t m_partTextureRow = 0;
    uint8_t m_highlightColour[4] = {128, 128, 128, 128};
    uint8_t m_partMode = 0;
    int32_t m_partMeshCount = 0;
    int32_t m_partModelCount = 0;
    // The part data of "cube.pak": information records, part records in
    // the owned data block, textures.
    int32_t m_partInfoCount = 0;
    int32_t m_partRecordCount = 0;
    uint32_t m_partDataSize = 0;
    uint8_t* m_partData = nullptr;
    int32_t m_partTextureCount = 0;
    // The plain field's height.
    float m_plainFieldHeight = 0.0f;
    C_TovMesh m_partMeshes[kPartMeshCapacity];
    C_TovModel m_partModels[16];
    clsTovTexture* m_partTextures[kPartTextureRows][kPartTextureColumns] = {};
    int16_t m_floorValues[3] = {};  // [1], [2]: the floor's reserved cell
    C_TovMesh m_partMeshes2[kPartMeshCapacity];
    clsTovTexture* m_partTextures2[4][4] = {};
    // The random floor's part count and set number (the layout keeps them).
    int32_t m_floorPartCount = 0;
    int32_t m_partSetNumber = 0;
    // The event areas with their count, layout mode and test switch.
    stcEventArea m_eventAreas[kEventAreaCapacity] = {};
    int16_t m_eventAreaCount = 0;
    int16_t m_eventAreaMode = 0;
    uint8_t m_eventAreaSwitch = 0;
    uint8_t m_cellTaken[kHexMapGridSize] = {};
    C_TovMesh m_savedPartMeshes[90];
    int16_t m_meshIds[94] = {};
    int32_t m_savedWidth = 0;
    int32_t m_savedHeight = 0;
    const uint8_t* m_partRecords[kPartRecordCapacity] = {};
    // The information records, kept as they stand.
    uint8_t m_partDataRecords[kPartInfoCapacity * kPartInfoSize] = {};
    int32_t m_eventAreaFlag = 0;
    uint8_t m_placementTables[kPlacementTableCount][kPlacementTableRows][kPlacementRecordSize] = {};
    uint8_t m_placementCounts[kPlacementTableCount] = {};
    // The cell markers (hexmap/cell_markers.h).
    stcCellMarkerSet m_markers;

    // Set while a random floor is played: every cell is its own map area.
    // Set by the random floor's set-up, cleared by mReset.
    int32_t mRandomFloor = 0;

    // ---- what random-floor placement keeps with the map (randommap/)
    // The layout rectangle of the random layout, in cells; the ring
    // distance of the layout (0 none); the least Manhattan distance a reach
    // test must find; a placement counter (cleared with the map).
    int32_t mLayoutX0 = 0, mLayoutZ0 = 0, mLayoutWidth = 0, mLayoutDepth = 0;
    int32_t mRingDistance = 0;
    int16_t mMinReachDistance = 0;
    int16_t mPlacementCounter = 0;
    // The reach state per search index 0..3 (0 the kind-11 gimmick, 2 and 3
    // floor gimmicks 1 and 3): reached, and whether the last cell examined
    // matched the target's x and z; the route search's own three.
    int32_t mReached[4] = {};
    int32_t mReachMatchX[4] = {};
    int32_t mReachMatchZ[4] = {};
    int32_t mRouteReached = 0;
    int32_t mRouteMatchX = 0;
    int32_t mRouteMatchZ = 0;
    // The free cells counted by the floor set-up and the event-area byte of
    // every cell (indexed x * 80 + z). The floor's start (boss) cell is
    // m_floorValues[1], [2].
    int16_t mFreeCellCount = 0;
    uint8_t mEventAreaCells[kHexMapGridSize] = {};
    stcTerrainEvent mTerrainEvents[kTerrainEventCapacity] = {};
    int16_t mTerrainEventCount = 0;
    void (*mFireTerrainEvent)(const stcTerrainEvent& event) = nullptr;

    // ---- what the scene commands use (hexmap/hexmap_keep.cpp)
    // The size, attribute grid and corner heights copied into the keep area.
    void mKeepState();
    // mReset, then every cell closed for the editors to open.
    void mResetForEdit();
    int32_t m_keptWidth = -1;
    int32_t m_keptHeight = -1;
    uint8_t m_keptCellAttr[kHexMapGridSize] = {};
    stcHexVertex m_keptCornerHeights[kHexMapGridSize] = {};

private:
    // The height at (x, z) on the cell that holds (cellX, cellZ).
    float mHeightOnCell(float cellX, float cellZ, float x, float z) const;
    // A cell of the map the grids hold: a floor may claim 80 cells, the
    // bordered grids hold 79, so the last row and column are outside.
    bool mInside(int32_t cx, int32_t cz) const {
        return cx >= 0 && cz >= 0 && cx < m_width && cz < m_height && mHoldsCell(cx, cz);
    }
    void mReleaseModels();
};

extern clsHexMap g_HexMap;
// A display switch of the terrain, set by the title's set-up.
extern uint8_t g_HexMapDisplayByte;
// 1 while the terrain's cell grid overlay is shown; the editors switch it.
extern int32_t g_ShowCellGrid;

// Fills scene colour slot 0 from the light block of a "hex" entry (12
// vectors of four floats, host order) each time one is read; the scene's
// light slots lie above the terrain. Installed by the game's start-up
// (gInstallGameHooks); unset, the block stays in m_lights alone.
extern void (*g_MapLightSlotHook)(const float* lights);
