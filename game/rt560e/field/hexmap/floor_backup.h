#pragma once
// The reserve unit placements kept by the terrain: the 192-byte placement
// record of a map pack's "chr" entries (16-bit fields big-endian in the
// pack, in host order once converted), the byte order of one record and the
// clearing of records.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct stcChrEntryHeader {
    uint8_t unused0[2];
    int16_t count;
    uint8_t mode;
    uint8_t param;
    uint8_t unused6[10];
};

struct stcPlacementEquipment {
    int16_t itemId;
    uint8_t unused;
    uint8_t merge;
    int16_t classId;
    int16_t level;
};

struct stcPlacementMagic {
    int16_t id;
    uint8_t unused[2];
};

// One unit or actor of a "chr" entry, in host order once converted.
struct stcUnitPlacement {
    int16_t classId;  // the animation id of an actor
    int16_t level;
    int16_t facing;  // 0..3, times 90 degrees
    int16_t x, y, z;
    uint8_t side;
    uint8_t stateKind1;
    uint8_t stateKind2;
    uint8_t difficulty;
    // 0 always, 1 first version only, 2 revisit only.
    uint8_t versionFilter;
    uint8_t special;
    uint8_t displayValue;
    // The turn a record of a reserve table ("chr2".."chr5") arrives at as a
    // reinforcement: the turn flow's reinforcement step spawns the records
    // of a point's table whose key equals its turn number + 1; 0 never. Not
    // read in "chr".
    uint8_t turnKey;
    int16_t stateParam;
    int16_t objectNumber;
    int16_t objectVariant;
    int16_t skillLevel;
    int16_t lowValues[4];
    uint8_t unused36[16];
    int16_t passives[4];
    uint8_t unused60;
    uint8_t merge;
    uint8_t actor;
    uint8_t startFlag;
    stcPlacementMagic magic[16];
    stcPlacementEquipment equipment[8];
};
#pragma pack(pop)
static_assert(sizeof(stcChrEntryHeader) == 16);
static_assert(sizeof(stcPlacementEquipment) == 8);
static_assert(sizeof(stcUnitPlacement) == 192);
static_assert(offsetof(stcUnitPlacement, x) == 6);
static_assert(offsetof(stcUnitPlacement, stateParam) == 20);
static_assert(offsetof(stcUnitPlacement, passives) == 52);
static_assert(offsetof(stcUnitPlacement, actor) == 62);
static_assert(offsetof(stcUnitPlacement, magic) == 64);
static_assert(offsetof(stcUnitPlacement, equipment) == 128);
static_assert(offsetof(stcUnitPlacement, turnKey) == 19);

// Reverses the 16-bit fields of one record that the map pack stores
// big-endian (offsets 0-10, 20-34, 52-58, 64 + 4 i, 128 + 8 i and its
// neighbours at +4 and +6).
void gSwapPlacementRecord(uint8_t* record);
// Zeroes every byte of `count` consecutive records.
void gClearPlacementRecords(uint8_t* records, int32_t count);
