#pragma once
#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/battle_reserve.h"
#include "game/rt560e/game/randommap/floor_map_window.h"

// Random floors and pirates as the game's frame and shut-down reach them.

struct stcPirateShared {};

// The three shared pirate objects (the item symbol sets, g_FloorModelLists,
// are in item_symbols.h).
extern stcPirateShared g_PirateShared[3];

// Releases the pirate crews' shared reference.
void gReleasePirateShared(stcPirateShared* object, void* unused);

// The random-floor mode's own work when a battle is entered (the battle
// entry calls it between the weather and the supported list). Everything a
// floor battle reads is set by the floor's build and set-up before the
// entry, and nothing of the mode lives only for one battle, so the entry
// has nothing of its own to do.
void gEnterRandomFloorBattle();

// True in map kind 5 while game flag 4230 is clear (sinking terrain).
bool gIsSinkTerrainMode();
// Floors cleared in the survival run (survival_mode.h).
int32_t gSurvivalFloorsCleared();

// The crews' places as the script position targets read them, taken from a
// crew record (clsPirate): the ship's deck point A as its cell and height
// (mShipValues kShipDeckAx, Az, Ah), the deck's extent as its span (Ex, Ez),
// the start place K as the crew's floor cell and height (mStartColumn,
// mStartRow, mStartHeight) and the six part attachment offsets as its mount
// points (mPartValueA, B, C). The records read are the two working crews
// (g_FloorPirateCrewA and B, pirate_crews.h) and the current crew, the game
// work's crew the selection byte chooses (gGetSelectedCrew). The floor's
// two special points, its pirate id and the random-floor mode follow. The
// ship itself is g_PirateShip (randommap/pirate_ship.h).
struct stcShipPoint {
    float mX, mY, mZ;
};
struct stcPirateCrewPlace {
    int32_t mShipCellX, mShipCellZ, mShipHeight, mShipSpanX, mShipSpanZ;
    int32_t mFloorCellX, mFloorCellZ, mFloorHeight;
    int32_t mMount[6][3];
};
class clsPirate;
stcPirateCrewPlace gPirateCrewPlace(const clsPirate& crew);
extern stcShipPoint g_FloorSpecialPoints[2];
extern int32_t g_RandomFloorPirateId;
// True while game flag 3430 or game flag 3433 is set.
bool gIsRandomFloorMode();
// The random floor's mode byte, which chooses the floor gimmicks of its
// special floors (0..2 the dungeon kinds): a game-work byte of the battle
// block (game/battle_reserve.h), 0 in a new game; nothing in the game sets it
// yet.
inline uint8_t& g_RandomFloorModeByte = g_GameWork.reserveA[kRandomFloorModeByteAt];

class clsHexMap;
struct stcItemWork;

// ---- Random floors: the floor information record and its tables.
//
// The floors of an item form a pyramid of cells, 210 cells in 20 rows at
// most: row r (1-based) holds cells r(r-1)/2 .. r(r+1)/2 - 1; every cell
// stands for five floors. The level-indexed tables (ItemWorldInfo.dat,
// PirateAppearance.dat, RoomAppearance.dat) hold one number per cell in
// blocks of 20 rows with consecutive keys from a base key.
inline constexpr int32_t kPyramidCells = 210;
inline constexpr int32_t kFloorSlotCount = 12;
inline constexpr int32_t kFloorKindCount = 6;

// One row of the three tables: a 16-bit key and 40 16-bit values (82 bytes
// little-endian).
inline constexpr size_t kItemWorldInfoKey = 0;
inline constexpr size_t kItemWorldInfoValues = 2;
inline constexpr int32_t kItemWorldInfoValueCount = 40;

struct stcFloorKindMarker {
    int32_t mColumn[2];
    int32_t mRow[2];
};

struct stcRandomFloorInfo {
    uint8_t mSlotsPerKind[kFloorKindCount];
    int32_t mEnemySkillLevel;
    int32_t mEnemyLevel;
    const stcItemWork* mItem;
    int32_t mFloorNumber;
    int32_t mRarityClass;
    int32_t mSpecialKind;
    int32_t mSpecialKindCopy;
    int32_t mTenthFloorValue;
    int32_t mItemTableValue;
    int32_t mFloorCode;
    int32_t mStartX, mStartZ;
    int32_t mExtraIds[4];
    int32_t mBlock81;
    int32_t mBlock461Rest;
    int32_t mBlock461, mBlock481;
    int32_t mBlock301, mBlock281, mBlock321;
    int32_t mBlock21;
    int32_t mBlock101;
    int32_t mValue20;
    int32_t mBlock61;
    int32_t mValue40;
    int32_t mMarkerValue;
    int32_t mBlock381;
    int32_t mBlock341, mBlock361;
    // 100 after the reset: the chance (percent) that a floor draws pirates.
    int32_t mBaseRate;
    int32_t mBlock41Gain;
    int32_t mKindRate[kFloorKindCount];
    int32_t mFloorEvent[4];
    int32_t mSlotActive[kFloorSlotCount];
    uint8_t mSlotState[kFloorSlotCount];
    int16_t mCurrentCell;
    uint8_t mBattleFlag;
    int16_t mStartCell;
    int16_t mSlotCell[kFloorSlotCount];
    int32_t mSlotFloor[kFloorSlotCount];
    int32_t mSlotWander[2];
    int32_t mPathVisited[20];
    int32_t mPathColumn[20];
    int32_t mPathRow[20];
    stcFloorKindMarker mKindMarker[kFloorKindCount];
    int32_t mRolled;
    float mAmbient[3];
    float mDirectional[3];
    float mColourPercent[3];
    uint8_t mLayoutChoiceA;
    int16_t mFloorPirateIds[2];
    uint8_t mLayoutChoiceB;
    int16_t mLayoutPartId;
    // The floor events' rates (percent): the object types a and b of the
    // intro's object event, and the shares and thresholds the exit-area and
    // survival events roll against (S1, S2, T3, T0, T2).
    int32_t mObjectRateA;
    int32_t mObjectRateB;
    int32_t mEventShareS1, mEventShareS2;
    int32_t mEventThresholdT3, mEventThresholdT0, mEventThresholdT2;
    // The current floor row's last-floor kind: 0, 1 or 2 for a world whose
    // last floor is 29, 59 or 99. The floor set-up writes it from the
    // entered item's floor limit; the battle's route phase reads it.
    uint8_t mLastFloorKind;
    // The floor set's reward bonus (added to the item's level gain when the
    // floor is left) and its chance (percent) that the run goes on past a
    // floor; nothing in the floor sets gives them a value yet, so both stay
    // 0 after the reset.
    int32_t mBonusRate;
    int32_t mContinueChance;
    // The floor set's bonuses to the floor population: the event-chance
    // bonus (percent points added to the habit combination and growth
    // rolls) and the growth bonus (handed to the habit level rules). Like
    // the reward bonus they belong to the floor record and no floor set
    // gives them a value, so both stay 0 after the reset.
    int32_t mEventBonus;
    int32_t mGrowthBonus;
    // The ship floor's state words; the tour's end sets the first and third.
    int32_t mShipFloorState[3];
    stcFloorMapWindow mMapWindow;

    stcRandomFloorInfo();
    ~stcRandomFloorInfo() {}
    // Every value from mEnemySkillLevel up to the window cleared, except:
    // base rate 100, the current, start and slot cells -1, colour percents
    // 100.0. The slots per kind and the window stay.
    void mInit();
    // The cells of the cone below the current cell (this cell and the next
    // two rows between its diagonals); false with one cell or none.
    bool mPickConeCell(int16_t* outCell, int32_t rarityClass) const;
    // Whether the cell lies outside the cone of up to 20 rows.
    bool mIsOutsideCone(int32_t cell, int32_t rarityClass) const;
};
extern stcRandomFloorInfo g_RandomFloorInfo;

// The run's floor counter, raised and lowered (never below 0) by the battle
// flow and script calls and cleared when a run starts.
extern int32_t g_FloorRunCount;

template <class Row>
class clsDataBase;
struct stcItemWorldInfo;
using ItemWorldTable = clsDataBase<stcItemWorldInfo>;

// The row with the key (null for key 0 or a missing key) and its index (-1).
const stcItemWorldInfo* gFindItemWorldInfoRow(const ItemWorldTable* table, int32_t key);
int32_t gFindItemWorldInfoIndex(const ItemWorldTable* table, int32_t key);
// Value n (1..40) of a row; 0 for a null row or n outside.
int32_t gItemWorldInfoValue(const stcItemWorldInfo* row, int32_t n);
// The value of the pyramid cell in the block with base key baseKey, read as
// a signed 16-bit number; 0 for cells outside 0..209 or a row the table
// lacks.
int16_t gPickByLevelColumn(const stcRandomFloorInfo* info, const ItemWorldTable* table, int32_t cell, int32_t baseKey);
// The low byte of value 1 of ItemWorldInfo.dat row r (the cell's 1-based
// row); 0 outside the pyramid.
uint8_t gGetCellRowValue(const stcRandomFloorInfo* info, int32_t cell);
// 0-based pyramid row of a cell (-1 outside 0..209).
int32_t gPyramidRowOf(int32_t cell);
// 6, 12 or 20 rows (class 0, 1, anything else).
int32_t gGetPyramidRowCount(int32_t rarityClass);
// Moves a wandering slot's cell one step within the cone (10 tries).
void gWanderSlotCell(const stcRandomFloorInfo* info, int16_t* inOutCell, int32_t rarityClass);
// Rolls the floor values and the appearance slots for the item's current
// cell, then the lights and the map window.
void gRollFloorProperties(stcRandomFloorInfo* info, const stcItemWork* item);
// mItemTableValue := the item's kind byte.
void gSetItemWorldBonusValue(stcRandomFloorInfo* info, const stcItemWork* item);
// Ambient 0.1, directional 0.5 (and the renderer's lights, third 0.7).
void gResetFloorLights(stcRandomFloorInfo* info);
// As gResetFloorLights, the ambient 0.1 - level / 100 x 0.1.
void gSetFloorAmbientByLevel(stcRandomFloorInfo* info, int32_t level);

// The item record's fields the floors read: the current pyramid cell
// (word400) and the level bonus byte (byte392, signed; raised by survival
// floors).
int32_t gItemCurrentCell(const stcItemWork* item);
int32_t gItemLevelBonus(const stcItemWork* item);

// The two ship slots' six part colour entries each. A slot is in use while
// any of its part in-use words in g_PirateShip (mPartActive) is set; its
// ship id is the ship's side id and its part byte the floor crews' slot
// byte (g_FloorCrews.mShipPart).
struct stcShipSlotState {
    uint8_t mPartColour[2][6];
};
extern stcShipSlotState g_ShipSlotState;

// The item symbol sets are g_FloorModelLists (item_symbols.h).

// Six floor-state values: two -1, four 0.
extern int32_t g_FloorCounters[6];
void gResetFloorCounters();

// The random floors' game-work values: floors since the last kind-12
// gimmick and since the last class-5222 unit, the guard-suppression byte,
// the habit-unit and object counts of the ship floors (game flag 3430), and
// the stage counter of the mode-points run (game flag 3434). They are
// game-work bytes of the battle block (game/battle_reserve.h), saved with
// the game.
inline int16_t& gFloorsSinceKind12() { return gBattleReserveValue<int16_t, kFloorsSinceKind12At>(); }
inline uint8_t& g_FloorsSinceClass5222 = g_GameWork.reserveA[kFloorsSinceClass5222At];
inline uint8_t& g_FloorGuardSuppress = g_GameWork.reserveA[kFloorGuardSuppressAt];
inline uint8_t& g_FloorHabitUnitCount = g_GameWork.reserveA[kFloorHabitUnitCountAt];
inline uint8_t& g_FloorObjectCount = g_GameWork.reserveA[kFloorObjectCountAt];
inline int32_t& gModeStageCounter() { return gBattleReserveValue<int32_t, kModeStageCounterAt>(); }
// The random floor run's price modifier (a percentage): the run record
// names it without placing it, so it is a game-work value of the battle
// block, saved with the run. Nothing in the floors writes it yet; its
// readers hold it to 0..100.
inline int32_t gRandomFloorPriceModifier() { return gBattleReserveValue<int32_t, kRandomFloorPriceModifierAt>(); }
inline void gSetRandomFloorPriceModifier(int32_t percent) {
    gBattleReserveValue<int32_t, kRandomFloorPriceModifierAt>() = percent;
}

// The floor set-up's number for maps other than type 3 (a game-work floor
// value kept by the script commands).
extern int32_t g_RandomFloorNumber;

// The entry of the random floor's area table that the current area index
// selects. The table is the floor's 16-bit pirate ids of its two crew slots
// (mFloorPirateIds: 200 the player's own crew, which a survival run or a
// raid puts in slot 0), and the current index is slot 0, the one slot the
// own crew ever takes: so 200 while the player's crew holds the floor.
int32_t gGetRandomFloorAreaEntry();
