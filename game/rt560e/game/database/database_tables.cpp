/*
 * Defines the table globals, points them into loaded archive buffers and searches the rows where
 * they lie. Each binder checks the buffer's size before it stores a pointer, and a refused member
 * leaves a cleared table and a line on stderr. The row searches are linear scans that answer null
 * or -1 for a miss. Because the rows stay in the buffer, a bound table is usable only while that
 * buffer lives; gClearDatabaseTables drops the pointers and frees nothing.
 */
#include "game/rt560e/game/database/database_tables.h"

#include <cstdio>

#include "core/byte_order.h"
#include "game/rt560e/game/database/class_motion_table.h"
#include "game/rt560e/game/database/bound_tables.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// These start in the same state that mClear leaves. A table added here also needs its visit in
// gForEachDatabaseTable, or gClearDatabaseTables passes over it.
clsMagicDat g_MagicDat;
clsDataBase<stcMagicPowerDat> g_MagicPowerDat;
clsDataBase<stcMagicSpendSPDat> g_MagicSpendSPDat;
clsHabitDat g_HabitDat;
clsHabitComb<unsigned char, 128> g_HabitComb;
clsHabitCombChild<unsigned char, 128> g_HabitCombChild;
clsDataBase<stcCharacterDat> g_CharacterDat;
clsDataBase<stcCharacterHelpDat> g_CharacterHelpDat;
clsItemDat g_ItemDat;
clsDataBase<stcRMDungeonDat> g_RMDungeonDat;
clsDataBase<stcSkillDat> g_SkillDat;
clsAttackMapDataBase g_AttackMapDataBase;
clsDataBase<stcDungeonDat> g_DungeonDat;
clsDataBase<stcSpecialItemData> g_SpecialItemData;
clsDataBase<stcPirateDat> g_PirateDat;
clsDataBase<stcRoomDat> g_RoomDat;
clsDataBase<stcGeoEffectDat> g_GeoEffectDat;
clsMultiInplicativeUnitedData<char, 5> g_MultiInplicativeUnitedData;
clsDataBase<stcWishDat> g_WishDat;
clsDataBase<stcRecordZukanDat> g_RecordZukanDat;
clsDataBase<stcSeatDat> g_SeatDat;
clsDataBase<stcCommitteeDat> g_CommitteeDat;
clsDataBase<stcShipDat> g_ShipDat;
clsDataBase<stcSenatorDat> g_SenatorDat;
clsDataBase<stcSenatorRelationDat> g_SenatorRelationDat;
clsCharcterCombinationData<unsigned char, 256> g_CharcterCombinationData;
clsDataBase<stcHospitalGiftDat> g_HospitalGiftDat;
clsDataBase<stcThiefSkillDat> g_ThiefSkillDat;
clsDataBase<stcEnemyMagicDat> g_EnemyMagicDat;
clsDataBase<stcEnemySkillDat> g_EnemySkillDat;
clsDataBase<stcNamePlateDat> g_NamePlateDat;
clsDataBase<stcMusicDat> g_MusicDat;
clsDataBase<stcItemExchangeDat> g_ItemExchangeDat;
clsMagicLevelDataBase g_MagicLevelDataBase;
clsDataBase<stcSaveIconDat> g_SaveIconDat;
clsDataBase<stcWorldPowerData> g_WorldPowerData;
clsDataBase<stcWorldSuppressData> g_WorldSuppressData;
clsDataBase<stcWorldMapEvent> g_WorldMapEvent;
clsDataBase<stcTortureData> g_TortureData;
clsDataBase<stcTortureNegotiationData> g_TortureNegotiationData;
clsDataBase<stcTreasureData> g_TreasureData;
clsDataBase<stcShipPartsData> g_ShipPartsData;
clsDataBase<stcRandomDungeonEnemyData> g_RandomDungeonEnemyData;
clsDataBase<stcMinistryMapData> g_MinistryMapData;
clsDataBase<stcMapEditMapData> g_MapEditMapData;
clsDataBase<stcMapEditCategoryData> g_MapEditCategoryData;
clsDataBase<stcMapEditShopData> g_MapEditShopData;
clsDataBase<stcSurvivalAttackFloorBossDat> g_SurvivalAttackFloorBossDat;
clsDataBase<stcNetworkHistory> g_NetworkHistory;
clsDataBase<stcRelatedChartData> g_RelatedChartData;
clsDataBase<stcCharPersonalData> g_CharPersonalData;
clsDataBase<stcTownEditMessageData> g_TownEditMessageData;
clsDataBase<stcMascotWeaponData> g_MascotWeaponData;
clsDataBase<stcInitialPositionDat> g_InitialPositionDat;
clsDataBase<stcShipPartsSkillData> g_ShipPartsSkillData;
clsDataBase<stcCharWorldSkillSphere> g_CharWorldSkillSphere;
// Three globals share one row type here, so the compiler cannot catch a member bound to the wrong
// one; only the pairs in gForEachDatabaseTable keep them apart.
clsDataBase<stcItemWorldInfo> g_ItemWorldInfo;
clsDataBase<stcItemWorldInfo> g_PirateAppearanceData;
clsDataBase<stcItemWorldInfo> g_RoomAppearanceData;
clsDataBase<stcUserLocationData> g_UserLocationData;
clsDataBase<stcUserLocationData> g_UserFavoriteFoodData;
clsDataBase<stcUserLocationData> g_UserHobbyData;
clsDataBase<stcEventViewerData> g_EventViewerData;
clsDataBase<stcCheatShopInformationDat> g_CheatShopInformationDat;
clsDataBase<stcConversionName> g_ConversionName;
clsDataBase<stcWeaponKindNameDat> g_WeaponKindNameDat;

stcRandomDungeonRoutes g_RandomDungeonRoutes;

void gReportDatabaseMember(const char* member, const uint8_t* buffer, uint64_t size) {
    if (buffer == nullptr || size == 0) {
        std::fprintf(stderr, "database: \"%s\" is missing or empty; its table is left empty\n", member);
    } else {
        std::fprintf(stderr, "database: \"%s\" (%llu bytes) does not fit its layout; its table is left empty\n",
                     member, static_cast<unsigned long long>(size));
    }
}

// gBindDataBase picks this overload over the empty template for the WISH.dat table. The counts are
// changed in the loaded buffer itself, so later readers see the held value: a count of 7 becomes
// 4, and the four flags of the list still apply.
void gCheckBoundRows(clsDataBase<stcWishDat>* table) {
    for (int32_t i = 0; i < table->mCount; ++i) {
        stcWishDat& row = table->mRows[i];
        uint8_t* counts[4] = {&row.mRequiredCount, &row.mForbiddenCount, &row.mSetCount, &row.mClearCount};
        for (uint8_t* count : counts) {
            if (*count <= stcWishDat::kFlagListSize) continue;
            std::fprintf(stderr, "database: \"WISH.dat\" row %d has a flag count of %u; held to %d\n", i,
                         static_cast<unsigned>(*count), stcWishDat::kFlagListSize);
            *count = stcWishDat::kFlagListSize;
        }
    }
}

namespace {

// A member that does not fit its table: the table is left empty and the
// member reported; the bind then answers false.
template <class Table>
bool RefuseDatabaseMember(Table* table, const char* member, const uint8_t* buffer, uint64_t size) {
    // Clearing here keeps a table that was bound earlier from holding on to its previous buffer
    // after a failed bind.
    table->mClear();
    gReportDatabaseMember(member, buffer, size);
    return false;
}

template <class Table>
bool BindIndexed(Table* table, uint8_t* buffer, uint64_t size, const char* member) {
    // Only the head and the N index values must be present: 4 + 2 * 128 = 260 bytes, or 516 for N
    // 256. The data block may be shorter than N x N, since mGetCell answers 0 past mDataSize.
    if (buffer == nullptr || size < Table::kDataOffset) {
        return RefuseDatabaseMember(table, member, buffer, size);
    }
    table->mCount = ReadU16(buffer);
    table->mIndex = reinterpret_cast<uint16_t*>(buffer + kDataBaseHeadSize);
    table->mData = buffer + Table::kDataOffset;
    table->mDataSize = size - Table::kDataOffset;
    return true;
}

}  // namespace

bool gBindDataBase(clsIndexedDataBase<unsigned char, 128>* table, uint8_t* buffer, uint64_t size,
                   const char* member) {
    return BindIndexed(table, buffer, size, member);
}

bool gBindDataBase(clsIndexedDataBase<unsigned char, 256>* table, uint8_t* buffer, uint64_t size,
                   const char* member) {
    return BindIndexed(table, buffer, size, member);
}

bool gBindDataBase(clsMultiInplicativeUnitedData<char, 5>* table, uint8_t* buffer, uint64_t size,
                   const char* member) {
    using Table = clsMultiInplicativeUnitedData<char, 5>;
    // The extent of the lists is known only from the five lengths, so it is summed before anything
    // is stored. Lengths 3, 2, 0, 0 and 1 give 10 + 12 = 22, the byte where the string block
    // starts.
    uint64_t end = Table::kListsOffset;
    if (buffer != nullptr && size >= end) {
        for (int i = 0; i < 5; ++i) end += 2 * uint64_t(ReadU16(buffer + 2 * i));
    }
    if (buffer == nullptr || size < Table::kListsOffset || end > size) {
        return RefuseDatabaseMember(table, member, buffer, size);
    }
    uint8_t* list = buffer + Table::kListsOffset;
    for (int i = 0; i < 5; ++i) {
        table->mLengths[i] = ReadU16(buffer + 2 * i);
        table->mLists[i] = reinterpret_cast<uint16_t*>(list);
        list += 2 * uint64_t(table->mLengths[i]);
    }
    // After the loop, list stands just past the last list. The string block takes whatever is left
    // and may be empty.
    table->mStrings = reinterpret_cast<char*>(list);
    table->mStringsSize = size - uint64_t(list - buffer);
    return true;
}

// The count is read from the head on each call, not stored at binding, so an unbound table has to
// be answered here.
uint16_t clsAttackMapDataBase::mGetCount() const { return mBuffer != nullptr ? ReadU16(mBuffer) : 0; }

uint16_t clsAttackMapDataBase::mGetCellCount() const { return mBuffer != nullptr ? ReadU16(mBuffer + 2) : 0; }

bool gBindDataBase(clsAttackMapDataBase* table, uint8_t* buffer, uint64_t size, const char* member) {
    using Table = clsAttackMapDataBase;
    const bool headFits = buffer != nullptr && size >= kDataBaseHeadSize;
    const uint64_t entries = headFits ? ReadU16(buffer) : 0;
    const uint64_t cells = headFits ? ReadU16(buffer + 2) : 0;
    // The cells start where the entries end: 2 entries and 5 cells put them at 4 + 12 = 16 and
    // need 31 bytes in all.
    const uint64_t cellOffset = kDataBaseHeadSize + entries * Table::kEntrySize;
    if (!headFits || cellOffset + cells * Table::kCellSize > size) {
        return RefuseDatabaseMember(table, member, buffer, size);
    }
    table->mBuffer = buffer;
    table->mEntries = buffer + kDataBaseHeadSize;
    table->mCells = buffer + cellOffset;
    return true;
}

int32_t clsMagicLevelDataBase::mGetCount() const { return mBuffer != nullptr ? int32_t(ReadU32(mBuffer)) : 0; }

bool gBindDataBase(clsMagicLevelDataBase* table, uint8_t* buffer, uint64_t size, const char* member) {
    using Table = clsMagicLevelDataBase;
    // The -1 stands for a missing buffer or a short head, so the one test below refuses those and
    // a negative count alike.
    const int64_t count = buffer != nullptr && size >= Table::kHeadSize ? int32_t(ReadU32(buffer)) : -1;
    if (count < 0 || Table::kHeadSize + uint64_t(count) * Table::kRowSize > size) {
        return RefuseDatabaseMember(table, member, buffer, size);
    }
    table->mBuffer = buffer;
    table->mRows = buffer + Table::kHeadSize;
    return true;
}

// Fills two tables from one buffer: g_RandomDungeonRoutes and, through gBindRouteTable,
// g_RouteTable. Both rely on an 8-byte head and 18-byte records, so a change of layout must be
// made in both places. The result of the second bind does not alter the answer.
bool gBindRandomDungeonRoutes(uint8_t* buffer, uint64_t size) {
    using Table = stcRandomDungeonRoutes;
    const uint64_t count = buffer != nullptr && size >= Table::kHeadSize ? ReadU32(buffer) : 0;
    if (buffer == nullptr || size < Table::kHeadSize || Table::kHeadSize + count * Table::kRecordSize > size) {
        return RefuseDatabaseMember(&g_RandomDungeonRoutes, "RMDUNGEON2.dat", buffer, size);
    }
    g_RandomDungeonRoutes.mBuffer = buffer;
    g_RandomDungeonRoutes.mCount = uint32_t(count);
    g_RandomDungeonRoutes.mRecords = buffer + Table::kHeadSize;
    // The same records are the route table the random floors search.
    gBindRouteTable(buffer, size);
    return true;
}

// Not in the list of gForEachDatabaseTable, so gClearDatabaseTables has to clear it by name.
clsDataBase<stcClassMotionDat> g_ClassMotionDat;

// The row's 16-bit id is compared with the full int, so a negative id or one above 65535 finds
// nothing. Id 0 is searched for like any other.
const uint8_t* gFindClassMotionRow(int32_t classId) {
    if (g_ClassMotionDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_ClassMotionDat.mCount; ++i) {
        const uint8_t* row = g_ClassMotionDat.mRows[i].mBytes;
        if (ReadU16(row) == classId) return row;
    }
    return nullptr;
}

void gClearDatabaseTables() {
    // The generic lambda is instantiated for each table type, so every type in the list needs an
    // mClear.
    gForEachDatabaseTable([](const char*, auto* table) { table->mClear(); });
    g_RandomDungeonRoutes.mClear();
    g_ClassMotionDat.mClear();
    // A null block is refused only after BindBlock has reset the table, and the break count is
    // zeroed before that, so this call empties the route table.
    gBindRouteTable(nullptr, 0);
}

// Picks a column by unit level, then a row by magic id, and reads the level byte of the column
// before the one found. With thresholds 1, 5 and 10, level 7 stops at column 2 and reads row[3],
// the second level byte; level 5 stops at column 1 and reads row[2], the first.
int32_t clsMagicLevelDataBase::mGetMagicLevel(uint16_t magicId, int32_t unitLevel) const {
    if (mBuffer == nullptr || mRows == nullptr) return 0;
    int32_t column = -1;
    for (int32_t c = 0; c < 32; ++c) {
        if (static_cast<int32_t>(ReadU16(mBuffer + 4 + 2 * c)) >= unitLevel) {
            column = c;
            break;
        }
    }
    // Covers two cases: -1 when the level is above all 32 thresholds, and 0 when it does not pass
    // the first one, which has no column before it.
    if (column <= 0) return 0;
    const int32_t count = mGetCount();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = mRows + static_cast<uint64_t>(i) * kRowSize;
        if (ReadU16(row) == magicId) return row[2 + column - 1];
    }
    return 0;
}

// ------------------------------------------------------------------ row searches

int32_t gFindRowIndexById(const uint8_t* rows, int32_t count, int32_t rowSize, int32_t id) {
    // Id 0 is refused before the scan, so it gives -1 even if a row holds 0.
    if (rows == nullptr || id == 0) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (ReadU16(rows + static_cast<size_t>(i) * rowSize) == id) return i;
    return -1;
}

// The result can go straight into gClassRowAt, which turns the -1 of a miss into null.
int32_t gFindClassRowIndex(int32_t classId) {
    if (classId == 0 || g_CharacterDat.mRows == nullptr) return -1;
    for (int32_t i = 0; i < g_CharacterDat.mCount; ++i)
        if (ReadU16(g_CharacterDat.mRows[i].mBytes + kCharDatClassId) == classId) return i;
    return -1;
}

const uint8_t* gClassRowAt(int32_t index) {
    if (index < 0 || g_CharacterDat.mRows == nullptr || index >= g_CharacterDat.mCount) return nullptr;
    return g_CharacterDat.mRows[index].mBytes;
}

// Unlike clsMagicDat::mFindRow, this refuses id 0 and gives an index, not a row pointer.
int32_t gFindMagicRowIndex(int32_t magicId) {
    if (magicId == 0 || g_MagicDat.mRows == nullptr) return -1;
    for (uint32_t i = 0; i < g_MagicDat.mCount; ++i)
        if (ReadU16(g_MagicDat.mRows[i].mBytes + kMagicDatId) == magicId) return static_cast<int32_t>(i);
    return -1;
}

const uint8_t* gFindSkillRow(int32_t id) {
    constexpr size_t kSkillId = 8;
    if (g_SkillDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_SkillDat.mCount; ++i) {
        const uint8_t* row = g_SkillDat.mRows[i].mBytes;
        // The id is cut to 16 bits first, so 65541 finds the row of id 5; the class and magic
        // index searches compare the full int.
        if (ReadU16(row + kSkillId) == static_cast<uint16_t>(id)) return row;
    }
    return nullptr;
}

// ------------------------------------------------------------------ the tables' row searches and tests

namespace {

// The scan shared by the typed tables: key is a test on one row, and the first row in table order
// that passes is returned, so a later duplicate of an id is not reached. The pointer leads into
// the bound buffer.
template <class Row, class Key>
const Row* FindRow(const clsDataBase<Row>& table, Key key) {
    if (table.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < table.mCount; ++i) {
        if (key(&table.mRows[i])) return &table.mRows[i];
    }
    return nullptr;
}

// An entry holds the area id (s16 at 0), the index of its first cell (u16 at 2) and its number of
// cells (byte at 4). Id 0 is answered with the first entry, whatever id that entry carries.
const uint8_t* FindArea(const clsAttackMapDataBase& table, int16_t areaId) {
    const int32_t count = table.mGetCount();
    if (table.mEntries == nullptr || count == 0) return nullptr;
    if (areaId == 0) return table.mEntries;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = table.mEntries + clsAttackMapDataBase::kEntrySize * i;
        if (static_cast<int16_t>(ReadU16(entry)) == areaId) return entry;
    }
    return nullptr;
}

}  // namespace

const stcMagicDatRow* clsMagicDat::mFindRow(uint16_t id) const {
    // Passing *this lets the compiler deduce Row from the base class, so the derived tables need
    // no scan of their own.
    return FindRow(*this, [id](const stcMagicDatRow* row) { return ReadU16(row->mBytes + kMagicDatId) == id; });
}

bool clsMagicDat::mHasElement(uint16_t id, int32_t element) const {
    const stcMagicDatRow* row = mFindRow(id);
    return row != nullptr && row->mBytes[kMagicDatElement] == element;
}

bool clsMagicDat::mHasType(uint16_t id, int32_t type) const { return mRowHasType(mFindRow(id), type); }

// Takes a null row as a plain no, which lets mHasType pass on the result of mFindRow unchecked.
bool clsMagicDat::mRowHasType(const stcMagicDatRow* row, int32_t type) {
    return row != nullptr && row->mBytes[kMagicDatType] == type;
}

bool clsMagicDat::mIsEvadable(const stcMagicDatRow* row) {
    // A missing row counts as evadable, so null gives true here although it gives false in
    // mRowHasType.
    if (row == nullptr) return true;
    const int32_t type = row->mBytes[kMagicDatType];
    return type != 4 && type != 5 && type != 6;
}

const stcItemDatRow* clsItemDat::mFindRow(uint16_t itemId) const {
    return FindRow(*this, [itemId](const stcItemDatRow* row) { return ReadU16(row->mBytes + kItemDatId) == itemId; });
}

bool clsItemDat::mHasKind(uint16_t itemId, int32_t kind) const {
    const stcItemDatRow* row = mFindRow(itemId);
    // The kind is read as signed, so a stored 0xFFFF matches -1 and not 65535.
    return row != nullptr && static_cast<int16_t>(ReadU16(row->mBytes + kItemDatKind)) == kind;
}

const stcHabitDatRow* clsHabitDat::mFindRow(uint16_t habitId) const {
    return FindRow(*this,
                   [habitId](const stcHabitDatRow* row) { return ReadU16(row->mBytes + kHabitDatId) == habitId; });
}

// Counts the cells of one area; the overload without arguments counts those of the whole table.
int32_t clsAttackMapDataBase::mGetCellCount(int16_t areaId) const {
    const uint8_t* entry = FindArea(*this, areaId);
    return entry == nullptr ? 0 : entry[4];
}

// With a first cell of 40 and 5 cells, k 0 to 4 gives 40 to 44 and k 5 gives -1. The index is not
// compared with the table's total here; mGetCell and mFindCell do that.
int32_t clsAttackMapDataBase::mGetCellIndex(int16_t areaId, int32_t k) const {
    const uint8_t* entry = FindArea(*this, areaId);
    if (entry == nullptr || k < 0 || k >= entry[4]) return -1;
    return ReadU16(entry + 2) + k;
}

void clsAttackMapDataBase::mGetCell(uint8_t out[3], int32_t cellIndex, int32_t rotation, uint8_t x, uint8_t z) const {
    out[0] = out[1] = out[2] = 0;
    // The output is zeroed before this test, so a -1 from mGetCellIndex can be passed in and
    // yields three zeros.
    if (mCells == nullptr || cellIndex < 0 || cellIndex >= mGetCellCount()) return;
    const uint8_t* cell = mCells + kCellSize * cellIndex;
    const int32_t dx = static_cast<int8_t>(cell[0]);
    const int32_t dz = static_cast<int8_t>(cell[1]);
    int32_t rx = 0;
    int32_t rz = 0;
    // Each rotation is a further quarter turn: an offset of (2, 1) becomes (1, -2), (-2, -1) and
    // (-1, 2) for rotations 1, 2 and 3.
    switch (rotation) {
        case 0: rx = dx; rz = dz; break;
        case 1: rx = dz; rz = -dx; break;
        case 2: rx = -dx; rz = -dz; break;
        case 3: rx = -dz; rz = dx; break;
        default: break;
    }
    // x and z are unsigned bytes, so a step below 0 wraps: x 1 with rx -2 stores 255.
    out[0] = static_cast<uint8_t>(x + rx);
    out[1] = static_cast<uint8_t>(z + rz);
    out[2] = cell[2];
}

const uint8_t* clsAttackMapDataBase::mFindCell(int16_t areaId, int32_t k) const {
    const int32_t index = mGetCellIndex(areaId, k);
    // The binder checks that the cells fit the buffer, not that each entry's range lies among
    // them, so the index is held to the total before it becomes a pointer.
    if (index < 0 || index >= mGetCellCount()) return nullptr;
    return mCells + kCellSize * index;
}

// Gives the offset as stored, without the rotation that mGetCell applies. On false the outputs are
// not written, so the caller must test the result before using them.
bool clsAttackMapDataBase::mGetHitCellOffset(int16_t areaId, int32_t k, int8_t* outDx, int8_t* outDz) const {
    if (outDx == nullptr || outDz == nullptr) return false;
    const uint8_t* cell = mFindCell(areaId, k);
    if (cell == nullptr || cell[2] != 1) return false;
    *outDx = static_cast<int8_t>(cell[0]);
    *outDz = static_cast<int8_t>(cell[1]);
    return true;
}
