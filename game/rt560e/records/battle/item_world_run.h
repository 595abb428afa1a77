#pragma once
// What a run into an item's world keeps in the game work beside the item
// itself (g_GameWork.g_ItemWorldItem): the run tallies the floor-result
// window shows, the raid battle's ship, the item-world mode word and the
// play record of item-world entries. None of them is laid out by the game
// work's field list; they live in bytes of its first reserve that nothing
// else reads (12288 onwards), so they are saved with the game. Main thread
// only.

#include <cstddef>
#include <cstdint>

// The run tallies: a count and its total, the floors-left counter and the
// value after it, a further counter, the result-shown flag, and two more
// values. (The three special-result counters are the battle notices'
// g_SpecialEnemyCounts.)
struct stcDungeonRunTallies {
    int32_t mCount;
    int32_t mTotal;
    int32_t mFloorsLeft;
    int32_t mFloorsLeftValue;
    int32_t mCounter;
    int32_t mResultShown;
    int32_t mSeventh;
    int32_t mEighth;
    int32_t mLast;
};
static_assert(sizeof(stcDungeonRunTallies) == 36);

// The raid battle's ship, in this order: the two kind bytes (1, 11), the
// ship.dat row's byte 8, the crew's third ship byte, the row's ship part
// (byte 7), the crew's first and second ship bytes, the row id, a cleared
// word and the ship's name (at most 62 characters and the zero).
struct stcBattleShipInfo {
    uint8_t mKind[2];
    uint8_t mRowByte8;
    uint8_t mCrewShip3;
    uint8_t mShipPart;
    uint8_t mCrewShip1;
    uint8_t mCrewShip2;
    uint8_t mPad7;
    uint16_t mRowId;
    uint16_t mWord;
    char mName[63];
    uint8_t mPad75;
};
static_assert(sizeof(stcBattleShipInfo) == 76);

inline constexpr size_t kRunTalliesAt = 12288;
inline constexpr size_t kBattleShipInfoAt = kRunTalliesAt + sizeof(stcDungeonRunTallies);
inline constexpr size_t kItemWorldModeAt = kBattleShipInfoAt + sizeof(stcBattleShipInfo);
inline constexpr size_t kItemWorldEntriesAt = kItemWorldModeAt + 4;
inline constexpr size_t kBattleCrewNumberAt = kItemWorldEntriesAt + 4;
static_assert(kBattleCrewNumberAt == 12408);
// The play record of item-world entries stops here.
inline constexpr int32_t kItemWorldEntryCap = 9999;

stcDungeonRunTallies gGetDungeonRunTallies();
void gSetDungeonRunTallies(const stcDungeonRunTallies& tallies);
// An item-world start: the first four values and the seventh and eighth
// cleared (the others kept).
void gResetItemWorldRunTallies();

stcBattleShipInfo gGetBattleShipInfo();
void gSetBattleShipInfo(const stcBattleShipInfo& info);

// The item-world mode word the battle reads; 0 ordinary.
int16_t gGetItemWorldMode();
void gSetItemWorldMode(int16_t mode);

// The player crew (0-2) that the raid battle fields.
uint8_t gGetBattleCrewNumber();
void gSetBattleCrewNumber(uint8_t crew);

// One more entry into an item's world, up to kItemWorldEntryCap.
void gRecordItemWorldEntry();
int32_t gGetItemWorldEntryCount();
