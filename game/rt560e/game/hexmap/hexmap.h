#pragma once
// The battle-map terrain as the game objects read it: the map size in cells,
// a height and an attribute byte per cell, and the height at a world point.
//
// Stand-in until the map terrain is built: the grid is filled by whoever sets
// up a scene (tests, a tool); a point outside the grid stands at height 0.

#include <cstdint>

inline constexpr int32_t kHexMapCells = 80;

// A terrain event of a random floor: it fires on its cell while the ground
// there is at or above its threshold (in cells of height, y / 12).
struct stcTerrainEvent {
    int16_t mCellX;
    int16_t mThreshold;
    int16_t mCellZ;
    int16_t mKind;
};
inline constexpr int32_t kTerrainEventCapacity = 64;

class clsHexMap {
public:
    // Cell (x, z) covers world x 12x..12x + 12 and z 12z..12z + 12.
    float mGetHeightAt(float x, float z) const;
    // 0 outside the map.
    uint8_t mGetCellAttr(int32_t cx, int32_t cz) const;
    // Cells outside the map are ignored.
    void mSetCellAttr(int32_t cx, int32_t cz, uint8_t value);
    void mSetCellHeight(int32_t cx, int32_t cz, float height);
    float mGetCellHeight(int32_t cx, int32_t cz) const;
    // Width and height in cells (at most 80 each), every cell flat at 0.
    void mReset(int32_t width, int32_t height);

    // The cell list that shows where a unit would stand: up to 32 pairs.
    void mClearCellList() { mCellListCount = 0; }
    // Appends a pair; a full list keeps its 32.
    void mAppendCellList(int32_t cx, int32_t cz);

    // The random floor's terrain events. Trigger: fires, lowest threshold
    // first, each event of the cell whose threshold is not above height / 12
    // (through the fire hook, none until the random floors install theirs);
    // true when one fired. Advance: raises those thresholds by one and
    // removes an event whose threshold reaches 0; true when one changed.
    bool mAddTerrainEvent(const stcTerrainEvent& event);
    bool mTriggerTerrainEvents(int32_t cx, float height, int32_t cz);
    bool mAdvanceTerrainEvents(int32_t cx, float height, int32_t cz);

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint8_t mLoaded = 0;
    // Set while a random floor is played: every cell is its own map area.
    int32_t mRandomFloor = 0;
    int16_t mCellList[32][2] = {};
    int32_t mCellListCount = 0;
    stcTerrainEvent mTerrainEvents[kTerrainEventCapacity] = {};
    int16_t mTerrainEventCount = 0;
    void (*mFireTerrainEvent)(const stcTerrainEvent& event) = nullptr;
    float mHeights[kHexMapCells * kHexMapCells] = {};
    uint8_t mAttrs[kHexMapCells * kHexMapCells] = {};

private:
    bool mInside(int32_t cx, int32_t cz) const { return cx >= 0 && cz >= 0 && cx < mWidth && cz < mHeight; }
};

extern clsHexMap g_HexMap;
