#pragma once
// The game's database tables: one global table object per member of the
// language's database archive, bound in place to the member's bytes (the
// rows are used where they lie, never copied or converted).
//
// Members come from outside. A binder takes a member only when its layout
// fits it, sizes computed in 64 bits: a plain member needs 4 + count x row
// size bytes (only its 4-byte head for tables whose rows nothing reads), the
// other layouts their fixed heads, lists, entries and cells. A member that
// does not fit, or is missing or empty, leaves its table empty (count 0,
// null pointers, as before the first load) and is named on the error stream.
// A binder that takes the buffer answers true: the table owns it from then
// on, for the rest of the run; otherwise the caller keeps it.

#include <cstddef>
#include <cstdint>

#include "core/byte_order.h"

// ---------------------------------------------------------------- plain tables

// A plain member: u16 row count, 2 bytes not read, the rows back to back.
inline constexpr uint64_t kDataBaseHeadSize = 4;

template <class Row>
class clsDataBase {
public:
    // Bytes of one row; 0 for tables whose rows nothing reads, which are
    // bound by their head alone.
    static constexpr uint64_t kRowSize = Row::kRowSize;

    void mClear() {
        mCount = 0;
        mRows = nullptr;
    }

    uint16_t mCount = 0;
    Row* mRows = nullptr;
};

// Row types: the rows' fields belong to the code that reads each table, so a
// row is its bytes here, of the size the readers step by.
#define ZANT_DATABASE_ROW(name, size)                   \
    struct name {                                       \
        static constexpr uint64_t kRowSize = size;      \
        uint8_t mBytes[size];                           \
    };                                                  \
    static_assert(sizeof(name) == (size))
// Tables whose rows nothing reads: loaded and bound, never indexed.
#define ZANT_DATABASE_OPEN_ROW(name)                    \
    struct name {                                       \
        static constexpr uint64_t kRowSize = 0;         \
    }

ZANT_DATABASE_ROW(stcMagicDatRow, 356);
// mmagic.dat row bytes: the skill id, its element, the skill type; the
// weapon kind (category 1..7) the skill asks for, 0 none.
inline constexpr size_t kMagicDatId = 40;
inline constexpr size_t kMagicDatElement = 326;
inline constexpr size_t kMagicDatType = 327;
inline constexpr size_t kMagicDatWeaponKind = 328;
// The magic learning's fields: the grant kind (0 class magic only, 1-15 by
// the grant lists or an enemy's mastery of that kind), the upgrade byte
// (non-zero: id + 1 is the next magic), the required mastery (u16) and the
// validity word (u16, 0 an unusable row).
inline constexpr size_t kMagicDatGrantKind = 329;
inline constexpr size_t kMagicDatUpgrade = 330;
inline constexpr size_t kMagicDatRequiredMastery = 332;
inline constexpr size_t kMagicDatValidity = 334;
// char.dat: the class magic (the class's spell list), magic ids (16-bit)
// from byte 148 with their required levels (16-bit) from byte 276 and the
// count (byte) at 669; the category byte at 664.
inline constexpr size_t kCharDatClassMagicIds = 148;
inline constexpr size_t kCharDatClassMagicLevels = 276;
inline constexpr size_t kCharDatClassMagicCount = 669;
inline constexpr size_t kCharDatCategory = 664;
ZANT_DATABASE_ROW(stcMagicPowerDat, 52);
ZANT_DATABASE_ROW(stcMagicSpendSPDat, 52);
ZANT_DATABASE_ROW(stcHabitDatRow, 224);
// HABIT.dat: the value cap (s32 0), the habit id (u16 4) and the formula
// type (byte 220).
inline constexpr size_t kHabitDatCap = 0;
inline constexpr size_t kHabitDatId = 4;
inline constexpr size_t kHabitDatFormula = 220;
ZANT_DATABASE_ROW(stcCharacterDat, 684);
// char.dat row bytes: the 16-bit class id, the 16-bit model number.
inline constexpr size_t kCharDatClassId = 404;
inline constexpr size_t kCharDatModelNumber = 442;
// char.dat: the 16-bit talk base (the class's reaction and proposal talks
// add it to their keys), the 16-bit lift of a torture effect above the
// unit, the class kind byte (0-31) that picks a torture row's per-kind
// values.
inline constexpr size_t kCharDatTalkBase = 406;
// char.dat: the class's portrait id (signed 16-bit).
inline constexpr size_t kCharDatPortraitId = 416;
inline constexpr size_t kCharDatEffectLift = 410;
inline constexpr size_t kCharDatTortureKind = 674;
static_assert(kCharDatTortureKind < stcCharacterDat::kRowSize);
// char.dat: the exclusion byte, non-zero for a class the all-classes
// achievement leaves out. No row layout places it: it takes byte 675, which
// no reader of the row uses.
inline constexpr size_t kCharDatExcluded = 675;
static_assert(kCharDatExcluded < stcCharacterDat::kRowSize);
ZANT_DATABASE_ROW(stcCharacterHelpDat, 386);
ZANT_DATABASE_ROW(stcItemDatRow, 244);
// mitem.dat row bytes: the item id (u16 20) and its kind (s16 24).
inline constexpr size_t kItemDatId = 20;
inline constexpr size_t kItemDatKind = 24;
ZANT_DATABASE_ROW(stcRMDungeonDat, 24);
ZANT_DATABASE_ROW(stcSkillDat, 212);
ZANT_DATABASE_ROW(stcDungeonDat, 156);
ZANT_DATABASE_ROW(stcSpecialItemData, 6);
ZANT_DATABASE_ROW(stcPirateDat, 784);
ZANT_DATABASE_ROW(stcRoomDat, 92);
ZANT_DATABASE_ROW(stcGeoEffectDat, 196);
// WISH.dat: one bill the assembly offers. The four flag lists count only
// their first (count) entries; counts above 4 are held to 4 when the table
// is bound (gBindDataBase), so no rule reads past its own list.
struct stcWishDat {
    static constexpr uint64_t kRowSize = 304;
    static constexpr int32_t kFlagListSize = 4;
    uint32_t mBaseCost;                     // 0: points; 0 free
    uint16_t mType;                         // 4: selects every rule
    int16_t mMapWord;                       // 6: given to the hall's map record
    uint16_t mRequiredFlags[kFlagListSize];   // 8
    uint16_t mForbiddenFlags[kFlagListSize];  // 16
    uint16_t mSetFlags[kFlagListSize];        // 24: set when the bill passes
    uint16_t mClearFlags[kFlagListSize];      // 32: cleared when the bill passes
    char mName[128];                        // 40: UTF-8, zero-ended
    char mDescription[128];                 // 168: the help line
    uint8_t mLevel;                         // 296: compared with senators' required level
    uint8_t mUnused297;
    uint8_t mHideUnaffordable;              // 298: 1 = not listed while unaffordable
    int8_t mFavourBonus;                    // 299
    uint8_t mRequiredCount;                 // 300
    uint8_t mForbiddenCount;                // 301
    uint8_t mSetCount;                      // 302
    uint8_t mClearCount;                    // 303
};
static_assert(sizeof(stcWishDat) == stcWishDat::kRowSize);
static_assert(offsetof(stcWishDat, mName) == 40 && offsetof(stcWishDat, mDescription) == 168);
static_assert(offsetof(stcWishDat, mLevel) == 296 && offsetof(stcWishDat, mClearCount) == 303);
ZANT_DATABASE_ROW(stcRecordZukanDat, 1092);
ZANT_DATABASE_ROW(stcSeatDat, 122);
ZANT_DATABASE_ROW(stcCommitteeDat, 616);
ZANT_DATABASE_ROW(stcShipDat, 480);
// senator.dat: one senator of a new game (gInitSenators copies it into the
// game work's senator entries) with its two status chances, found by its key
// (the entry's kind).
struct stcSenatorDat {
    static constexpr uint64_t kRowSize = 102;
    uint16_t mClassId;       // 0
    int16_t mLevel;          // 2
    uint16_t mKey;           // 4: the kind
    char mName[64];          // 6
    uint8_t mWeight;         // 70
    uint8_t mRequiredLevel;  // 71
    uint8_t mUnused72[4];
    uint8_t mSleepChance;    // 76: percent, status slot 2
    uint8_t mContraryChance; // 77: percent, status slot 4
    uint8_t mUnused78[16];
    uint8_t mLikedKind;      // 94
    uint8_t mUnused95[7];
};
static_assert(sizeof(stcSenatorDat) == stcSenatorDat::kRowSize);
static_assert(offsetof(stcSenatorDat, mName) == 6 && offsetof(stcSenatorDat, mSleepChance) == 76);
static_assert(offsetof(stcSenatorDat, mLikedKind) == 94);
// senator2.dat: row k - 1 belongs to kind k; its signed byte 1 + j is the
// percent of a kind-k senator's favour change that passes on to a kind-j
// senator (j up to 90).
struct stcSenatorRelationDat {
    static constexpr uint64_t kRowSize = 100;
    int8_t mShare[100];  // read at 1 + kind
};
static_assert(sizeof(stcSenatorRelationDat) == stcSenatorRelationDat::kRowSize);
ZANT_DATABASE_ROW(stcHospitalGiftDat, 16);
ZANT_DATABASE_ROW(stcThiefSkillDat, 70);
ZANT_DATABASE_ROW(stcEnemyMagicDat, 132);
ZANT_DATABASE_ROW(stcEnemySkillDat, 68);
ZANT_DATABASE_ROW(stcNamePlateDat, 66);
ZANT_DATABASE_ROW(stcMusicDat, 208);
ZANT_DATABASE_ROW(stcItemExchangeDat, 8);
ZANT_DATABASE_ROW(stcSaveIconDat, 88);
ZANT_DATABASE_ROW(stcWorldPowerData, 150);
ZANT_DATABASE_ROW(stcWorldSuppressData, 36);
ZANT_DATABASE_OPEN_ROW(stcWorldMapEvent);
ZANT_DATABASE_ROW(stcTortureData, 436);
// Torture.dat: id (u16 0), name (text from 2), help (text from 66), sound
// effect (u16 200), four required class words (u16 from 202, 0 none); per
// class kind k (0-31) the damage low and high bytes (s8 at 212 + k and
// 244 + k), the reaction talk digit (s8 at 276 + k), the effect motion and
// the guest motion (u16 at 308 + 2k and 372 + 2k).
inline constexpr size_t kTortureId = 0;
inline constexpr size_t kTortureName = 2;
inline constexpr size_t kTortureHelp = 66;
inline constexpr size_t kTortureSe = 200;
inline constexpr size_t kTortureClasses = 202;
inline constexpr size_t kTortureDamageLow = 212;
inline constexpr size_t kTortureDamageHigh = 244;
inline constexpr size_t kTortureReaction = 276;
inline constexpr size_t kTortureEffectMotion = 308;
inline constexpr size_t kTortureGuestMotion = 372;
inline constexpr int32_t kTortureKindCount = 32;
static_assert(kTortureGuestMotion + 2 * kTortureKindCount == stcTortureData::kRowSize);
static_assert(kTortureDamageHigh == kTortureDamageLow + kTortureKindCount &&
              kTortureReaction == kTortureDamageHigh + kTortureKindCount &&
              kTortureEffectMotion == kTortureReaction + kTortureKindCount);
ZANT_DATABASE_ROW(stcTortureNegotiationData, 208);
// TortureNegotiation.dat: id (u16 0), name (text from 2), help (text from
// 66), try limit (byte 204), kind (byte 205: 1 money, 2 a message, 3 a
// reward record, 4 recruit, 5 release).
inline constexpr size_t kNegotiationId = 0;
inline constexpr size_t kNegotiationName = 2;
inline constexpr size_t kNegotiationHelp = 66;
inline constexpr size_t kNegotiationTryLimit = 204;
inline constexpr size_t kNegotiationKind = 205;
static_assert(kNegotiationKind < stcTortureNegotiationData::kRowSize);
ZANT_DATABASE_ROW(stcTreasureData, 270);
ZANT_DATABASE_ROW(stcShipPartsData, 616);
ZANT_DATABASE_ROW(stcRandomDungeonEnemyData, 44);
ZANT_DATABASE_ROW(stcMinistryMapData, 186);
ZANT_DATABASE_ROW(stcMapEditMapData, 70);
ZANT_DATABASE_ROW(stcMapEditCategoryData, 74);
ZANT_DATABASE_ROW(stcMapEditShopData, 88);
ZANT_DATABASE_ROW(stcSurvivalAttackFloorBossDat, 6);
ZANT_DATABASE_OPEN_ROW(stcNetworkHistory);
ZANT_DATABASE_ROW(stcRelatedChartData, 468);
ZANT_DATABASE_ROW(stcCharPersonalData, 70);
ZANT_DATABASE_ROW(stcTownEditMessageData, 390);
// TownEditMessage.dat: row id (u16 0), class key (u16 2: class id / 10,
// plus 1000 for rows that apply under game flag 1300), facility index
// (byte 4), voice type (byte 5), three texts of 128 bytes from 6, 134, 262.
inline constexpr size_t kTownEditClassKey = 2;
inline constexpr size_t kTownEditFacility = 4;
inline constexpr size_t kTownEditVoice = 5;
inline constexpr size_t kTownEditTexts[3] = {6, 134, 262};
inline constexpr size_t kTownEditTextSize = 128;
static_assert(262 + kTownEditTextSize == stcTownEditMessageData::kRowSize);
ZANT_DATABASE_ROW(stcMascotWeaponData, 34);
ZANT_DATABASE_ROW(stcInitialPositionDat, 32);
ZANT_DATABASE_ROW(stcShipPartsSkillData, 6);
ZANT_DATABASE_ROW(stcCharWorldSkillSphere, 206);
ZANT_DATABASE_ROW(stcItemWorldInfo, 82);
ZANT_DATABASE_ROW(stcUserLocationData, 66);
ZANT_DATABASE_ROW(stcEventViewerData, 136);
ZANT_DATABASE_ROW(stcCheatShopInformationDat, 726);
ZANT_DATABASE_OPEN_ROW(stcConversionName);
// WeaponKind.dat row: the weapon kind (u16 at 0) and its display name (64
// bytes at 2, NUL-terminated; a name without a terminator is not shown).
ZANT_DATABASE_ROW(stcWeaponKindNameDat, 66);
inline constexpr size_t kWeaponKindNameKind = 0, kWeaponKindNameText = 2, kWeaponKindNameSize = 64;

#undef ZANT_DATABASE_ROW
#undef ZANT_DATABASE_OPEN_ROW

struct stcItemWork;
struct stcItemHabit;

// Three tables have classes of their own, bound exactly as plain tables; their
// accessors are in table_accessors.cpp. Lookups by id are linear searches,
// the first match wins.
class clsMagicDat : public clsDataBase<stcMagicDatRow> {
public:
    // The row with the skill id; null when none.
    const stcMagicDatRow* mFindRow(uint16_t id) const;
    // The row of id has element e / type t (false when no row has the id).
    bool mHasElement(uint16_t id, int32_t element) const;
    bool mHasType(uint16_t id, int32_t type) const;
    static bool mRowHasType(const stcMagicDatRow* row, int32_t type);
    // Types 4, 5 and 6 (healing, strengthening, weakening) cannot be evaded.
    static bool mIsEvadable(const stcMagicDatRow* row);
    bool mIsWeakeningSkill(uint16_t id) const;
    // The skill only causes effects: its row has type 6, or it is one of
    // the listed effect skills. An id without a row is not effect-only.
    bool mIsEffectOnlySkill(uint16_t id) const;
    // The first name, then the second when it differs, within out[0 .. size - 1]
    // (always terminated when size > 0); returns out.
    static char* mGetDisplayName(const stcMagicDatRow* row, char* out, size_t size);
    // Appends "＋" and the level for a level above 0, within the buffer; returns out.
    static char* mAppendLevelSuffix(char* out, size_t size, int32_t level);
    static int32_t mGetGroup95Value(const stcMagicDatRow* row);
    static int32_t mGetWeaponGroup(const stcMagicDatRow* row);
};
class clsHabitDat : public clsDataBase<stcHabitDatRow> {
public:
    const stcHabitDatRow* mFindRow(uint16_t habitId) const;
    // A habit id drawn by the weights of the item's kind column; 0 when no
    // allowed row has weight for it.
    uint16_t mPickRandomHabitForItem(const stcItemWork& item) const;
};
class clsItemDat : public clsDataBase<stcItemDatRow> {
public:
    const stcItemDatRow* mFindRow(uint16_t itemId) const;
    // The row of the id has that kind (false when no row has the id).
    bool mHasKind(uint16_t itemId, int32_t kind) const;
    static bool mIsRandomPickable(const stcItemDatRow* row, int32_t flag);
    // Item ids; 2001 when no row qualifies.
    uint16_t mPickRandomItem(int32_t itemRank, int32_t kind, int32_t flag) const;
    uint16_t mPickRandomItemOfKind(int32_t itemRank, int32_t kind) const;
};

// ---------------------------------------------------------------- other layouts

// u16 count, 2 bytes not read, N u16 index values from offset 4, then the
// data block (HABITCOMB.dat and HABITCOMB2.dat with N 128, comb.dat with 256).
template <class T, int N>
class clsIndexedDataBase {
public:
    static constexpr uint64_t kDataOffset = kDataBaseHeadSize + 2 * uint64_t(N);

    void mClear() {
        mCount = 0;
        mIndex = nullptr;
        mData = nullptr;
        mDataSize = 0;
    }

    // Entry (row, column) of an N x N block of bytes: the row and the column
    // are positions among the N index values. 0 for a position outside
    // 0..N-1 or past the end of the loaded block.
    uint8_t mGetCell(int32_t row, int32_t column) const {
        if (mData == nullptr || row < 0 || row >= N || column < 0 || column >= N) return 0;
        const uint64_t at = static_cast<uint64_t>(row) * N + static_cast<uint64_t>(column);
        return at < mDataSize ? static_cast<uint8_t>(mData[at]) : 0;
    }
    // The position of a value among the N index values; -1 when absent.
    int32_t mFindIndex(uint16_t value) const {
        if (mIndex == nullptr) return -1;
        for (int32_t i = 0; i < N; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(mIndex + i);
            if (static_cast<uint16_t>(p[0] | p[1] << 8) == value) return i;
        }
        return -1;
    }

    uint16_t mCount = 0;
    uint16_t* mIndex = nullptr;  // the N values
    T* mData = nullptr;
    uint64_t mDataSize = 0;  // bytes of the data block as loaded
};

template <class T, int N>
class clsHabitComb : public clsIndexedDataBase<T, N> {};
template <class T, int N>
class clsHabitCombChild : public clsHabitComb<T, N> {};
template <class T, int N>
class clsCharcterCombinationData : public clsIndexedDataBase<T, N> {};

// name.dat: N u16 list lengths, then the N lists of u16 values back to back
// from offset 2N, then the string block.
template <class T, int N>
class clsMultiInplicativeUnitedData {
public:
    static constexpr uint64_t kListsOffset = 2 * uint64_t(N);

    void mClear() {
        for (int i = 0; i < N; ++i) {
            mLengths[i] = 0;
            mLists[i] = nullptr;
        }
        mStrings = nullptr;
        mStringsSize = 0;
    }

    // A name drawn from the first four lists by the habit entry alone (the
    // fixed generator seeded from it): *outText the name (the empty text for
    // an empty list or an offset outside the text block), *outClass a random
    // floor's enemy class, also the result. Defined for name.dat's table.
    int32_t mPickRandomName(const stcItemHabit& entry, int32_t* outClass, const char** outText) const;

    uint16_t mLengths[N] = {};
    uint16_t* mLists[N] = {};
    T* mStrings = nullptr;
    uint64_t mStringsSize = 0;  // bytes of the text block
};
template <>
int32_t clsMultiInplicativeUnitedData<char, 5>::mPickRandomName(const stcItemHabit& entry, int32_t* outClass,
                                                              const char** outText) const;

// AttackMap.dat: u16 area count n, u16 number of cells, n entries of 6 bytes
// from offset 4, then the cells of 3 bytes each.
class clsAttackMapDataBase {
public:
    static constexpr uint64_t kEntrySize = 6;
    static constexpr uint64_t kCellSize = 3;

    // The area count; 0 before binding.
    uint16_t mGetCount() const;
    // The total number of cells; 0 before binding.
    uint16_t mGetCellCount() const;

    // Areas are found by id (0 means the first entry).
    // The area's cell count; 0 for an id that names no area.
    int32_t mGetCellCount(int16_t areaId) const;
    // first + k for k 0 .. count - 1; -1 otherwise or for no area.
    int32_t mGetCellIndex(int16_t areaId, int32_t k) const;
    // out = (x + dx', z + dz', kind), the cell's offset turned by the rotation
    // (0 to 3; any other gives (0, 0)), sums wrapping at 8 bits; an index
    // outside the cells gives (0, 0, 0).
    void mGetCell(uint8_t out[3], int32_t cellIndex, int32_t rotation, uint8_t x, uint8_t z) const;
    // The 3 bytes of cell first + k, or null.
    const uint8_t* mFindCell(int16_t areaId, int32_t k) const;
    // True with the offset for an existing cell of kind 1.
    bool mGetHitCellOffset(int16_t areaId, int32_t k, int8_t* outDx, int8_t* outDz) const;
    void mClear() { mBuffer = mEntries = mCells = nullptr; }

    uint8_t* mBuffer = nullptr;
    uint8_t* mEntries = nullptr;
    uint8_t* mCells = nullptr;
};

// magic_lv.dat: i32 row count, 32 u16 values (a 68-byte head), rows of 34
// bytes from offset 68.
class clsMagicLevelDataBase {
public:
    static constexpr uint64_t kHeadSize = 68;
    static constexpr uint64_t kRowSize = 34;

    // The row count; 0 before binding.
    int32_t mGetCount() const;
    // The level byte of the magic for a unit level: column c is the first
    // of the 32 thresholds not below the level; 0 when none or c is 0, or
    // when no row has the magic id (the first row serves id 0).
    int32_t mGetMagicLevel(uint16_t magicId, int32_t unitLevel) const;
    void mClear() { mBuffer = mRows = nullptr; }

    uint8_t* mBuffer = nullptr;
    uint8_t* mRows = nullptr;
};

// RMDUNGEON2.dat, the random-dungeon routes read by the random map layouts:
// u32 record count, 4 bytes not read, records of 18 bytes from offset 8.
struct stcRandomDungeonRoutes {
    static constexpr uint64_t kHeadSize = 8;
    static constexpr uint64_t kRecordSize = 18;

    void mClear() {
        mBuffer = mRecords = nullptr;
        mCount = 0;
    }

    uint8_t* mBuffer = nullptr;
    uint32_t mCount = 0;
    uint8_t* mRecords = nullptr;
};

// ---------------------------------------------------------------- the globals

extern clsMagicDat g_MagicDat;
extern clsDataBase<stcMagicPowerDat> g_MagicPowerDat;
extern clsDataBase<stcMagicSpendSPDat> g_MagicSpendSPDat;
extern clsHabitDat g_HabitDat;
extern clsHabitComb<unsigned char, 128> g_HabitComb;
extern clsHabitCombChild<unsigned char, 128> g_HabitCombChild;
extern clsDataBase<stcCharacterDat> g_CharacterDat;
extern clsDataBase<stcCharacterHelpDat> g_CharacterHelpDat;
extern clsItemDat g_ItemDat;
extern clsDataBase<stcRMDungeonDat> g_RMDungeonDat;
extern clsDataBase<stcSkillDat> g_SkillDat;
extern clsAttackMapDataBase g_AttackMapDataBase;
extern clsDataBase<stcDungeonDat> g_DungeonDat;
extern clsDataBase<stcSpecialItemData> g_SpecialItemData;
extern clsDataBase<stcPirateDat> g_PirateDat;
extern clsDataBase<stcRoomDat> g_RoomDat;
extern clsDataBase<stcGeoEffectDat> g_GeoEffectDat;
extern clsMultiInplicativeUnitedData<char, 5> g_MultiInplicativeUnitedData;
extern clsDataBase<stcWishDat> g_WishDat;
extern clsDataBase<stcRecordZukanDat> g_RecordZukanDat;
extern clsDataBase<stcSeatDat> g_SeatDat;
extern clsDataBase<stcCommitteeDat> g_CommitteeDat;
extern clsDataBase<stcShipDat> g_ShipDat;
extern clsDataBase<stcSenatorDat> g_SenatorDat;
extern clsDataBase<stcSenatorRelationDat> g_SenatorRelationDat;
extern clsCharcterCombinationData<unsigned char, 256> g_CharcterCombinationData;
extern clsDataBase<stcHospitalGiftDat> g_HospitalGiftDat;
extern clsDataBase<stcThiefSkillDat> g_ThiefSkillDat;
extern clsDataBase<stcEnemyMagicDat> g_EnemyMagicDat;
extern clsDataBase<stcEnemySkillDat> g_EnemySkillDat;
extern clsDataBase<stcNamePlateDat> g_NamePlateDat;
extern clsDataBase<stcMusicDat> g_MusicDat;
extern clsDataBase<stcItemExchangeDat> g_ItemExchangeDat;
extern clsMagicLevelDataBase g_MagicLevelDataBase;
extern clsDataBase<stcSaveIconDat> g_SaveIconDat;
extern clsDataBase<stcWorldPowerData> g_WorldPowerData;
extern clsDataBase<stcWorldSuppressData> g_WorldSuppressData;
extern clsDataBase<stcWorldMapEvent> g_WorldMapEvent;
extern clsDataBase<stcTortureData> g_TortureData;
extern clsDataBase<stcTortureNegotiationData> g_TortureNegotiationData;
extern clsDataBase<stcTreasureData> g_TreasureData;
extern clsDataBase<stcShipPartsData> g_ShipPartsData;
extern clsDataBase<stcRandomDungeonEnemyData> g_RandomDungeonEnemyData;
extern clsDataBase<stcMinistryMapData> g_MinistryMapData;
extern clsDataBase<stcMapEditMapData> g_MapEditMapData;
extern clsDataBase<stcMapEditCategoryData> g_MapEditCategoryData;
extern clsDataBase<stcMapEditShopData> g_MapEditShopData;
extern clsDataBase<stcSurvivalAttackFloorBossDat> g_SurvivalAttackFloorBossDat;
extern clsDataBase<stcNetworkHistory> g_NetworkHistory;
extern clsDataBase<stcRelatedChartData> g_RelatedChartData;
extern clsDataBase<stcCharPersonalData> g_CharPersonalData;
extern clsDataBase<stcTownEditMessageData> g_TownEditMessageData;
extern clsDataBase<stcMascotWeaponData> g_MascotWeaponData;
extern clsDataBase<stcInitialPositionDat> g_InitialPositionDat;
extern clsDataBase<stcShipPartsSkillData> g_ShipPartsSkillData;
extern clsDataBase<stcCharWorldSkillSphere> g_CharWorldSkillSphere;
extern clsDataBase<stcItemWorldInfo> g_ItemWorldInfo;
extern clsDataBase<stcItemWorldInfo> g_PirateAppearanceData;
extern clsDataBase<stcItemWorldInfo> g_RoomAppearanceData;
extern clsDataBase<stcUserLocationData> g_UserLocationData;
extern clsDataBase<stcUserLocationData> g_UserFavoriteFoodData;
extern clsDataBase<stcUserLocationData> g_UserHobbyData;
extern clsDataBase<stcEventViewerData> g_EventViewerData;
extern clsDataBase<stcCheatShopInformationDat> g_CheatShopInformationDat;
extern clsDataBase<stcConversionName> g_ConversionName;
extern clsDataBase<stcWeaponKindNameDat> g_WeaponKindNameDat;

extern stcRandomDungeonRoutes g_RandomDungeonRoutes;

// The 66 table members in load order, each with its table global: calls
// visit(member name, pointer to the global) for each. The one list of the
// database: the load program queues from it, and gClearDatabaseTables
// empties from it.
inline constexpr int32_t kDatabaseTableCount = 66;
template <class Visit>
void gForEachDatabaseTable(Visit&& visit) {
    visit("magic.dat", &g_MagicDat);
    visit("magicpower.dat", &g_MagicPowerDat);
    visit("magicspendSP.dat", &g_MagicSpendSPDat);
    visit("HABIT.dat", &g_HabitDat);
    visit("HABITCOMB.dat", &g_HabitComb);
    visit("HABITCOMB2.dat", &g_HabitCombChild);
    visit("char.dat", &g_CharacterDat);
    visit("charhelp.dat", &g_CharacterHelpDat);
    visit("mitem.dat", &g_ItemDat);
    visit("RMDUNGEON.dat", &g_RMDungeonDat);
    visit("mskill.dat", &g_SkillDat);
    visit("AttackMap.dat", &g_AttackMapDataBase);
    visit("dungeon.dat", &g_DungeonDat);
    visit("SpItem.dat", &g_SpecialItemData);
    visit("pirate.dat", &g_PirateDat);
    visit("room.dat", &g_RoomDat);
    visit("GE.dat", &g_GeoEffectDat);
    visit("name.dat", &g_MultiInplicativeUnitedData);
    visit("WISH.dat", &g_WishDat);
    visit("zukan.dat", &g_RecordZukanDat);
    visit("seat.dat", &g_SeatDat);
    visit("committee.dat", &g_CommitteeDat);
    visit("ship.dat", &g_ShipDat);
    visit("senator.dat", &g_SenatorDat);
    visit("senator2.dat", &g_SenatorRelationDat);
    visit("comb.dat", &g_CharcterCombinationData);
    visit("HOSPITAL.dat", &g_HospitalGiftDat);
    visit("THIEF.dat", &g_ThiefSkillDat);
    visit("enemymagic.dat", &g_EnemyMagicDat);
    visit("enemyskill.dat", &g_EnemySkillDat);
    visit("nameplate.dat", &g_NamePlateDat);
    visit("music.dat", &g_MusicDat);
    visit("itemexchange.dat", &g_ItemExchangeDat);
    visit("magic_lv.dat", &g_MagicLevelDataBase);
    visit("saveicon.dat", &g_SaveIconDat);
    visit("WorldPower.dat", &g_WorldPowerData);
    visit("WorldSuppress.dat", &g_WorldSuppressData);
    visit("WorldMapEvent.dat", &g_WorldMapEvent);
    visit("Torture.dat", &g_TortureData);
    visit("TortureNegotiation.dat", &g_TortureNegotiationData);
    visit("Treasure.dat", &g_TreasureData);
    visit("ShipParts.dat", &g_ShipPartsData);
    visit("RandomDungeonEnemy.dat", &g_RandomDungeonEnemyData);
    visit("MinistryMap.dat", &g_MinistryMapData);
    visit("MapEditMap.dat", &g_MapEditMapData);
    visit("MapEditCategory.dat", &g_MapEditCategoryData);
    visit("MapEditShop.dat", &g_MapEditShopData);
    visit("SurvivalAttackFloorBoss.dat", &g_SurvivalAttackFloorBossDat);
    visit("NetworkHistory.dat", &g_NetworkHistory);
    visit("RelatedChart.dat", &g_RelatedChartData);
    visit("charPersonal.dat", &g_CharPersonalData);
    visit("TownEditMessage.dat", &g_TownEditMessageData);
    visit("MascotWeapon.dat", &g_MascotWeaponData);
    visit("InitialPosition.dat", &g_InitialPositionDat);
    visit("ShipPartsSkill.dat", &g_ShipPartsSkillData);
    visit("CharWorldSkillSphere.dat", &g_CharWorldSkillSphere);
    visit("ItemWorldInfo.dat", &g_ItemWorldInfo);
    visit("PirateAppearance.dat", &g_PirateAppearanceData);
    visit("RoomAppearance.dat", &g_RoomAppearanceData);
    visit("UserLocation.dat", &g_UserLocationData);
    visit("UserFavoriteFood.dat", &g_UserFavoriteFoodData);
    visit("UserHobby.dat", &g_UserHobbyData);
    visit("EventViewer.dat", &g_EventViewerData);
    visit("CheatShopInformation.dat", &g_CheatShopInformationDat);
    visit("ConversionName.dat", &g_ConversionName);
    visit("WeaponKind.dat", &g_WeaponKindNameDat);
}

// ---------------------------------------------------------------- binders

// Each binds one member's buffer of `size` bytes to its table (the member's
// name is for the error line). True when the table took the buffer; false
// when the buffer is missing, empty or does not fit: the table is then
// cleared and the line written.
template <class Row>
bool gBindDataBase(clsDataBase<Row>* table, uint8_t* buffer, uint64_t size, const char* member);
bool gBindDataBase(clsIndexedDataBase<unsigned char, 128>* table, uint8_t* buffer, uint64_t size,
                   const char* member);
bool gBindDataBase(clsIndexedDataBase<unsigned char, 256>* table, uint8_t* buffer, uint64_t size,
                   const char* member);
bool gBindDataBase(clsMultiInplicativeUnitedData<char, 5>* table, uint8_t* buffer, uint64_t size,
                   const char* member);
bool gBindDataBase(clsAttackMapDataBase* table, uint8_t* buffer, uint64_t size, const char* member);
bool gBindDataBase(clsMagicLevelDataBase* table, uint8_t* buffer, uint64_t size, const char* member);

// The binder of "RMDUNGEON2.dat": stores the buffer as the random-layout
// table's and binds count and records. True when it took the buffer.
bool gBindRandomDungeonRoutes(uint8_t* buffer, uint64_t size);

// Empties every table global and the route table (the buffers are not freed:
// rows handed out earlier may still point into them).
void gClearDatabaseTables();

// Writes the error line for a member that was missing or did not fit.
void gReportDatabaseMember(const char* member, const uint8_t* buffer, uint64_t size);

// ---------------------------------------------------------------- definitions

// What a table checks of its rows once bound; most check nothing. WISH.dat
// holds each flag count above 4 to 4 (each named on the error stream).
template <class Row>
void gCheckBoundRows(clsDataBase<Row>*) {}
void gCheckBoundRows(clsDataBase<stcWishDat>* table);

template <class Row>
bool gBindDataBase(clsDataBase<Row>* table, uint8_t* buffer, uint64_t size, const char* member) {
    const uint64_t count = buffer != nullptr && size >= kDataBaseHeadSize ? Zant::Core::ReadU16(buffer) : 0u;
    if (buffer == nullptr || size < kDataBaseHeadSize || kDataBaseHeadSize + count * clsDataBase<Row>::kRowSize > size) {
        table->mClear();
        gReportDatabaseMember(member, buffer, size);
        return false;
    }
    table->mCount = uint16_t(count);
    table->mRows = reinterpret_cast<Row*>(buffer + kDataBaseHeadSize);
    gCheckBoundRows(table);
    return true;
}

// Row indices by id: the class table (id at row byte 404), the magic table
// (id at row byte 40) and a table whose rows begin with a 16-bit id; -1 for
// id 0 or an id without a row.
int32_t gFindClassRowIndex(int32_t classId);
int32_t gFindMagicRowIndex(int32_t magicId);
int32_t gFindRowIndexById(const uint8_t* rows, int32_t count, int32_t rowSize, int32_t id);
// The class table's row at `index`; null outside the table or before it is
// bound.
const uint8_t* gClassRowAt(int32_t index);
// The mskill.dat row of a passive skill id (the 16-bit id at byte 8); none
// when no row has it.
const uint8_t* gFindSkillRow(int32_t id);
