/*
 * Builds the lists of several collection books from the data tables, works out how much of each is
 * obtained, and marks new finds. gRebuildEncyclopedia fills g_Encyclopedia with ids and book
 * numbers; gPrepareEncyclopedia then counts the marks behind those numbers and derives the ratios.
 * The register functions set bits in g_EncyclopediaMarks, and most of them then check for a full
 * book and tell the achievement hook. Lists and marks meet through the book number, not the id.
 * The item, ship part, map-edit and magic lists change only in a rebuild, apart from a few extra
 * entries that a preparation adds once.
 */
#include "game/rt560e/screens/facility/services/encyclopedia.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/records/savedata/save_counts.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"

stcEncyclopedia g_Encyclopedia = {};

namespace {

using Zant::Core::ReadU16;

// Row fields the books read.
constexpr size_t kItemRowId = 20, kItemRowGrade = 229, kItemRowKind = 235, kItemRowCategory = 239, kItemRowNumber = 240;
constexpr size_t kShipRowId = 0, kShipRowCategory = 66, kShipRowNumber = 610;
constexpr size_t kMapEditRowKey = 0, kMapEditRowNumber = 82;
constexpr size_t kMagicRowId = 40, kMagicRowCategory = 352, kMagicRowNumber = 354;
constexpr size_t kZukanRowKey = 66;
constexpr size_t kCharaRowSkillIds = 20, kCharaRowSkillCount = 659, kCharaRowClassId = 404;
constexpr int32_t kCharaRowSkillCapacity = 64;
// Rows are read as raw bytes, so the end of the book number, a 16-bit field, is checked against
// the row size at build time.
static_assert(kItemRowNumber + 2 <= stcItemDatRow::kRowSize && kShipRowNumber + 2 <= stcShipPartsData::kRowSize);
static_assert(kMapEditRowNumber + 2 <= stcMapEditShopData::kRowSize && kMagicRowNumber + 2 <= stcMagicDatRow::kRowSize);
static_assert(kZukanRowKey + 2 <= stcRecordZukanDat::kRowSize && kCharaRowSkillCount < stcCharacterDat::kRowSize);
// 64 ids of two bytes from offset 20 end at 148, well before the class id at 404. The cap in
// BuildExclusions rests on this.
static_assert(kCharaRowSkillIds + 2 * kCharaRowSkillCapacity <= kCharaRowClassId);

constexpr uint16_t kExtraItemId = 924;
constexpr int32_t kExtraEntriesFlag = 2230;
// RebuildMagic leaves these ids out, so AddExtraEntries does not list them a second time.
constexpr uint16_t kExtraMagicIds[] = {10511, 10512, 10513, 10521, 10522, 10523};

int16_t ReadS16At(const uint8_t* row, size_t at) { return static_cast<int16_t>(ReadU16(row + at)); }
int8_t ReadS8At(const uint8_t* row, size_t at) { return static_cast<int8_t>(row[at]); }

// All books share one array of marks, and number counts from the start of a section. A number
// outside the section, such as the -1 of a row without a book number, gives null, so no write can
// reach a neighbouring section.
uint8_t* MarkIn(int32_t section, int32_t count, int32_t number) {
    if (number < 0 || number >= count) return nullptr;
    return &g_EncyclopediaMarks[section + number];
}

// A list stops at its capacity; the first refusal of a rebuild is reported.
bool g_CapacityReported = false;
void ReportCapacity(const char* list, int32_t capacity) {
    // A table with many rows too many gives one message instead of one per row. The flag is
    // shared, so once one list has reported, other full lists stay silent until the next rebuild.
    if (g_CapacityReported) return;
    g_CapacityReported = true;
    std::fprintf(stderr, "encyclopedia: the %s list is full (%d entries); further rows are left out\n", list,
                 static_cast<int>(capacity));
}

template <int N>
bool AppendId(stcEncyclopediaIdList<N>& list, uint16_t id, int16_t number, const char* name) {
    // A refused id is dropped and the entries already there stay. Ids and numbers are written at
    // the same index and have to grow together.
    if (list.mCount < 0 || list.mCount >= N) {
        ReportCapacity(name, N);
        return false;
    }
    list.mIds[list.mCount] = id;
    list.mNumbers[list.mCount] = number;
    ++list.mCount;
    return true;
}

// Possible marks of an item row: 1, 4 or 7.
uint8_t PossibleMarks(const uint8_t* row) {
    const uint16_t id = ReadU16(row + kItemRowId);
    // The result is a mask of three bits: 7 allows all of them, 4 only the highest and 1 only the
    // lowest. These ids are tested first, so their kind and grade do not matter.
    if (id == 260 || id == 360 || id == 923) return 1;
    const uint8_t kind = row[kItemRowKind];
    if (kind == 3 || kind == 4) return 4;
    // The grade is signed, so a byte of 0xFF reads as -1 and counts as below 40.
    if (ReadS8At(row, kItemRowGrade) < 40 && id != 5101 && id != 5102) return 7;
    return 4;
}

// Points count bits, not entries: marks 7 with count 1 adds one entry and three points, marks 4
// adds one entry and one point in mPossible[2].
void AddPossible(stcEncyclopediaSummary& s, uint8_t marks, int32_t count) {
    s.mCount = static_cast<int16_t>(s.mCount + count);
    for (int32_t b = 0; b < 3; ++b) {
        if ((marks & (1 << b)) == 0) continue;
        s.mPossible[b] = static_cast<int16_t>(s.mPossible[b] + 1);
        s.mPossiblePoints = static_cast<int16_t>(s.mPossiblePoints + 1);
    }
}

bool AppendItem(const uint8_t* row, uint8_t marks) {
    const int32_t category = ReadS8At(row, kItemRowCategory);
    if (category < 0 || category >= kItemBookCategories) return false;
    stcItemBookCategory& c = g_Encyclopedia.mItems[category];
    // mCount is both the number of entries and the next free index, so it is read before
    // AddPossible raises it.
    const int32_t n = c.mSummary.mCount;
    if (n >= kItemCategoryCapacity) {
        ReportCapacity("item category", kItemCategoryCapacity);
        return false;
    }
    c.mItemIds[n] = ReadU16(row + kItemRowId);
    c.mNumbers[n] = ReadS16At(row, kItemRowNumber);
    c.mPossibleMarks[n] = marks;
    AddPossible(c.mSummary, marks, 1);
    return true;
}

const uint8_t* FindMagicRow(int32_t magicId) {
    // The range is tested before the cast to 16 bits; otherwise 65537 would turn into id 1.
    if (magicId <= 0 || magicId > 0xFFFF) return nullptr;
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(magicId));
    return row != nullptr ? row->mBytes : nullptr;
}

template <class Row>
const uint8_t* FindRowByU16(const clsDataBase<Row>& table, size_t at, uint16_t id) {
    if (table.mRows == nullptr) return nullptr;
    // A plain search from the first row on; with duplicate ids the first one wins.
    for (uint32_t i = 0; i < table.mCount; ++i) {
        if (ReadU16(table.mRows[i].mBytes + at) == id) return table.mRows[i].mBytes;
    }
    return nullptr;
}

bool AppendMagic(const uint8_t* row) {
    const int32_t category = ReadS8At(row, kMagicRowCategory);
    const int16_t number = ReadS16At(row, kMagicRowNumber);
    // The category becomes an array index and has to be checked, and -1 as the number marks a row
    // that has no place in the book.
    if (category < 0 || category >= kMagicCategories || number == -1) return false;
    return AppendId(g_Encyclopedia.mMagic[category], ReadU16(row + kMagicRowId), number, "magic category");
}

bool InList(const uint16_t* ids, int32_t count, uint16_t id) {
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

// The skill ids of the classes whose unlock rows are not available yet.
int32_t BuildExclusions(uint16_t (&ids)[kMagicExclusionCapacity]) {
    int32_t count = 0;
    for (int32_t r = 0; r < gGetClassUnlockRowCount(); ++r) {
        const stcClassUnlockRow* unlock = gGetClassUnlockRow(r);
        if (unlock == nullptr) continue;
        const int32_t classId = unlock->classId;
        // These classes add no exclusions, whatever the availability of their group.
        if (classId == 0 || classId == 410 || classId == 420 || classId == 430) continue;
        const uint8_t* chara = FindRowByU16(g_CharacterDat, kCharaRowClassId, static_cast<uint16_t>(classId));
        if (chara == nullptr || gIsFeatureAvailable(1, unlock->group)) continue;
        // The count is a signed byte: a negative one runs no loop, and one above 64 is cut to the
        // room the id array has.
        int32_t skills = ReadS8At(chara, kCharaRowSkillCount);
        if (skills > kCharaRowSkillCapacity) skills = kCharaRowSkillCapacity;
        for (int32_t k = 0; k < skills; ++k) {
            if (count >= kMagicExclusionCapacity) {
                ReportCapacity("magic exclusion", kMagicExclusionCapacity);
                // A full buffer ends the whole collection. Skills of the classes not reached are
                // then not excluded from the book.
                return count;
            }
            ids[count++] = ReadU16(chara + kCharaRowSkillIds + 2 * k);
        }
    }
    return count;
}

void RebuildItems() {
    if (g_ItemDat.mRows == nullptr) return;
    for (uint32_t i = 0; i < g_ItemDat.mCount; ++i) {
        const uint8_t* row = g_ItemDat.mRows[i].mBytes;
        const uint16_t id = ReadU16(row + kItemRowId);
        // A row needs both a book number and a category. Item 924 is left to AddExtraEntries,
        // which waits for its game flag.
        if (ReadS16At(row, kItemRowNumber) == -1 || ReadS8At(row, kItemRowCategory) == -1 || id == kExtraItemId) continue;
        if (!gIsItemListedInEncyclopedia(id) || gIsSpecialItemId(id)) continue;
        AppendItem(row, PossibleMarks(row));
    }
}

void AddInto(stcEncyclopediaSummary& into, const stcEncyclopediaSummary& from) {
    into.mCount = static_cast<int16_t>(into.mCount + from.mCount);
    into.mPossiblePoints = static_cast<int16_t>(into.mPossiblePoints + from.mPossiblePoints);
    for (int32_t b = 0; b < 3; ++b) into.mPossible[b] = static_cast<int16_t>(into.mPossible[b] + from.mPossible[b]);
}

void SumItemBook() {
    for (int32_t c = 0; c < kItemBookCategories; ++c) {
        // Runs after RebuildItems and on zeroed totals, because AddInto adds to what is there; a
        // second run would double every sum.
        AddInto(g_Encyclopedia.mItemTotal, g_Encyclopedia.mItems[c].mSummary);
        AddInto(g_Encyclopedia.mItemGroups[gItemBookGroup(c)], g_Encyclopedia.mItems[c].mSummary);
    }
}

void RebuildShipParts() {
    if (g_ShipPartsData.mRows == nullptr) return;
    for (uint32_t i = 0; i < g_ShipPartsData.mCount; ++i) {
        const uint8_t* row = g_ShipPartsData.mRows[i].mBytes;
        const uint16_t id = ReadU16(row + kShipRowId);
        const int16_t number = ReadS16At(row, kShipRowNumber);
        const int32_t category = ReadS8At(row, kShipRowCategory);
        // The signed category is used as an index, so -1 and values past the last category have to
        // drop out before the append.
        if (!gIsShipPartListed(id) || number == -1 || category < 0 || category >= kShipPartCategories) continue;
        AppendId(g_Encyclopedia.mShipParts[category], id, number, "ship part category");
    }
}

void RebuildMapEdit() {
    if (g_MapEditShopData.mRows == nullptr) return;
    for (uint32_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const uint8_t* row = g_MapEditShopData.mRows[i].mBytes;
        const uint16_t key = ReadU16(row + kMapEditRowKey);
        const int16_t number = ReadS16At(row, kMapEditRowNumber);
        // The same key range as in gRegisterMapEditShopInEncyclopedia, so the book lists no key
        // that registering would turn away.
        if (number == -1 || key < 100 || key > 199) continue;
        AppendId(g_Encyclopedia.mMapEdit, key, number, "map-edit shop");
    }
}

void RebuildMagic() {
    uint16_t exclusions[kMagicExclusionCapacity] = {};
    const int32_t excluded = BuildExclusions(exclusions);
    if (g_MagicDat.mRows == nullptr) return;
    for (uint32_t i = 0; i < g_MagicDat.mCount; ++i) {
        const uint8_t* row = g_MagicDat.mRows[i].mBytes;
        const uint16_t id = ReadU16(row + kMagicRowId);
        if (id >= 10091 && id <= 10093 && !gIsFeatureAvailable(4, 0)) continue;
        if (gFindSkillLearnEntry(id) == -1 || InList(exclusions, excluded, id)) continue;
        // The division catches ids 10510 to 10529, among them the six extra ones that
        // AddExtraEntries brings in later.
        if (id / 10 == 1051 || id / 10 == 1052) continue;
        AppendMagic(row);
    }
}

// Item 924 and six magic entries join the books once game flag 2230 is set.
void AddExtraEntries() {
    // Called on each preparation but adds its entries at most once per rebuild: mExtraEntriesAdded
    // stays 1 until gRebuildEncyclopedia clears it along with the lists.
    if (gCheckGameFlag(kExtraEntriesFlag) == 0 || g_Encyclopedia.mExtraEntriesAdded != 0) return;
    const stcItemDatRow* itemRow = g_ItemDat.mFindRow(kExtraItemId);
    const uint8_t* item = itemRow != nullptr ? itemRow->mBytes : nullptr;
    if (item != nullptr && ReadS16At(item, kItemRowNumber) != -1 && AppendItem(item, 1)) {
        // SumItemBook ran during the rebuild and cannot see this late entry, so the total is
        // raised by hand with the same mask of 1.
        AddPossible(g_Encyclopedia.mItemTotal, 1, 1);
        AddPossible(g_Encyclopedia.mItemGroups[0], 1, 0);
    }
    for (uint16_t id : kExtraMagicIds) {
        const uint8_t* row = FindMagicRow(id);
        if (row != nullptr) AppendMagic(row);
    }
    g_Encyclopedia.mExtraEntriesAdded = 1;
}

float Ratio(int32_t obtained, int32_t possible) {
    // A book in which nothing is possible counts as complete, which also avoids a division by
    // zero.
    return possible == 0 ? 1.0f : static_cast<float>(obtained) / static_cast<float>(possible);
}

// The category rule: all 1.0 without possible points; a bit is 1.0 when
// none is possible or all are obtained.
void CategoryRatios(stcEncyclopediaSummary& s, bool emptyGroupKeepsZero) {
    if (s.mPossiblePoints == 0) {
        // Only the points ratio depends on the flag: an item group without possible points stays
        // at 0, while a category or the total reads 1.0.
        s.mPointsRatio = emptyGroupKeepsZero ? 0.0f : 1.0f;
        for (float& r : s.mRatio) r = 1.0f;
        return;
    }
    s.mPointsRatio = Ratio(s.mObtainedPoints, s.mPossiblePoints);
    for (int32_t b = 0; b < 3; ++b) {
        s.mRatio[b] = s.mPossible[b] == s.mObtained[b] ? 1.0f : Ratio(s.mObtained[b], s.mPossible[b]);
    }
}

// Counts bits as AddPossible does, so both sides of the ratio use the same unit. A mark of 5 adds
// two points, one each in mObtained[0] and mObtained[2].
void CountObtained(stcEncyclopediaSummary& s, uint8_t mark) {
    for (int32_t b = 0; b < 3; ++b) {
        if ((mark & (1 << b)) == 0) continue;
        s.mObtained[b] = static_cast<int16_t>(s.mObtained[b] + 1);
        s.mObtainedPoints = static_cast<int16_t>(s.mObtainedPoints + 1);
    }
}

void ClearObtained(stcEncyclopediaSummary& s) {
    s.mObtainedPoints = 0;
    for (int16_t& o : s.mObtained) o = 0;
}

void PrepareItems() {
    stcEncyclopedia& e = g_Encyclopedia;
    // The obtained counts are built up by adding, so without this a second preparation would
    // double them. The possible counts come from the rebuild and stay.
    ClearObtained(e.mItemTotal);
    for (stcEncyclopediaSummary& g : e.mItemGroups) ClearObtained(g);
    for (int32_t c = 0; c < kItemBookCategories; ++c) {
        stcItemBookCategory& category = e.mItems[c];
        ClearObtained(category.mSummary);
        const int32_t n = category.mSummary.mCount < kItemCategoryCapacity ? category.mSummary.mCount : kItemCategoryCapacity;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* mark = gItemMark(category.mNumbers[i]);
            if (mark == nullptr) continue;
            // Each mark is counted at three levels, so the group and total ratios come from points
            // and are not averages of the category ratios.
            CountObtained(category.mSummary, *mark);
            CountObtained(e.mItemGroups[gItemBookGroup(c)], *mark);
            CountObtained(e.mItemTotal, *mark);
        }
        CategoryRatios(category.mSummary, false);
    }
    for (stcEncyclopediaSummary& g : e.mItemGroups) CategoryRatios(g, true);
    CategoryRatios(e.mItemTotal, false);
    gSetItemBookPercentRecord(static_cast<float>(static_cast<int32_t>(e.mItemTotal.mPointsRatio)) * 100.0f);
}

template <int N>
int16_t CountMarked(const stcEncyclopediaIdList<N>& list, uint8_t* (*mark)(int32_t)) {
    int16_t obtained = 0;
    for (int32_t i = 0; i < list.mCount && i < N; ++i) {
        const uint8_t* m = mark(list.mNumbers[i]);
        // Unlike an item, an entry here counts once, whichever bits its mark holds.
        if (m != nullptr && *m != 0) ++obtained;
    }
    return obtained;
}

template <int N, int C>
void PrepareLists(const stcEncyclopediaIdList<N> (&lists)[C], int16_t (&obtained)[C], int16_t& total, float& ratio,
                  float (&ratios)[C], uint8_t* (*mark)(int32_t)) {
    // The overall ratio weighs lists by length: 1 of 2 and 1 of 8 give 2 / 10 = 0.2, not the mean
    // of 0.5 and 0.125.
    total = 0;
    int32_t count = 0;
    for (int32_t c = 0; c < C; ++c) {
        obtained[c] = CountMarked(lists[c], mark);
        total = static_cast<int16_t>(total + obtained[c]);
        count += lists[c].mCount;
        ratios[c] = Ratio(obtained[c], lists[c].mCount);
    }
    ratio = Ratio(total, count);
}

constexpr uint16_t kGatedKeys[] = {1210, 1220, 1230, 1240, 1250, 2200};
// Read in step with kGatedKeys: key 1230 asks for 10 and key 2200 for 5. A new key needs its
// partner at the same index. Keys not in the table are available at once.
constexpr int32_t kGateIndex[] = {7, 8, 10, 15, 16, 5};

bool ZukanRowAvailable(uint16_t key) {
    for (size_t k = 0; k < sizeof kGatedKeys / sizeof kGatedKeys[0]; ++k) {
        if (kGatedKeys[k] == key) return gIsFeatureAvailable(1, kGateIndex[k]);
    }
    return true;
}

void PrepareCharacterBook() {
    stcEncyclopedia& e = g_Encyclopedia;
    e.mListedCount = 0;
    e.mObtainedTiers = 0;
    const uint32_t rows = g_RecordZukanDat.mRows == nullptr ? 0 : g_RecordZukanDat.mCount;
    const uint32_t shown = rows < uint32_t(kZukanRowCapacity) ? rows : uint32_t(kZukanRowCapacity);
    if (rows > shown) ReportCapacity("character book", kZukanRowCapacity);
    for (uint32_t r = 0; r < shown; ++r) {
        const uint16_t key = ReadU16(g_RecordZukanDat.mRows[r].mBytes + kZukanRowKey);
        if (!ZukanRowAvailable(key)) continue;
        // The marker is indexed by table row, while mListedRows is packed without gaps and names
        // the table row of each listed entry.
        e.mListedMarker[r] = 1;
        e.mListedRows[e.mListedCount++] = static_cast<uint8_t>(r);
        for (const stcUnlockedClass& entry : g_GameWork.unlockedClasses) {
            const int32_t v = entry.classId;
            // A class belongs to the row whose key is its id with the last digit set to zero: 1213
            // goes to key 1210 as tier 3, mask bit 8. Entries of 0 are skipped.
            if (v == 0 || (v / 10) * 10 != key) continue;
            const int32_t tier = v % 10;
            // Bits are only added here, so gPrepareEncyclopedia has to clear the masks first. The
            // limit of 8 keeps the shift inside one byte.
            if (tier < 8) e.mTierMask[r] = static_cast<uint8_t>(e.mTierMask[r] | (1 << tier));
            ++e.mObtainedTiers;
        }
    }
    // Six tiers count per listed row, so 20 rows give 120. Rows that are not available yet do not
    // lower the ratio.
    e.mMaxTiers = e.mListedCount * 6;
}

void CheckTrophy(bool full, int32_t trophy) {
    // The hook may be unset. No call is remembered here, so a full book is reported again on each
    // later registration.
    if (full && g_AchievementHook != nullptr) g_AchievementHook(trophy);
}

// A book without entries (no tables yet) is never full.
template <int N, int C>
bool ListsFull(const stcEncyclopediaIdList<N> (&lists)[C], uint8_t* (*mark)(int32_t)) {
    int32_t entries = 0;
    for (const stcEncyclopediaIdList<N>& list : lists) {
        for (int32_t i = 0; i < list.mCount && i < N; ++i) {
            const uint8_t* m = mark(list.mNumbers[i]);
            // One unmarked entry settles the answer. An entry whose number has no mark byte cannot
            // be marked, so it does not hold the book back.
            if (m != nullptr && *m == 0) return false;
            ++entries;
        }
    }
    return entries > 0;
}

}  // namespace

uint8_t* gItemMark(int32_t number) { return MarkIn(kItemMarksAt, kItemMarkCount, number); }
uint8_t* gShipPartMark(int32_t number) { return MarkIn(kShipPartMarksAt, kShipPartMarkCount, number); }
uint8_t* gMapEditMark(int32_t number) { return MarkIn(kMapEditMarksAt, kMapEditMarkCount, number); }
uint8_t* gMagicMark(int32_t number) { return MarkIn(kMagicMarksAt, kMagicMarkCount, number); }

// Rarity 0 to 7 gives bit 4, 8 to 31 gives 2, and 32 or more gives 1, so higher rarities use lower
// bits.
uint8_t gItemMarkBit(uint8_t rarity) { return rarity <= 7 ? 4 : rarity <= 31 ? 2 : 1; }

// Categories 0 to 8 form group 0, 9 to 12 group 1, and the rest group 2.
int32_t gItemBookGroup(int32_t category) { return category <= 8 ? 0 : category <= 12 ? 1 : 2; }

bool gIsItemListedInEncyclopedia(uint16_t itemId) { return itemId != 0 && g_ItemDat.mFindRow(itemId) != nullptr; }
// Accepts every id; in RebuildShipParts the row's number and category alone decide.
bool gIsShipPartListed(uint16_t) { return true; }
// The result only says found (0) or missing (-1) and is not an index.
int32_t gFindSkillLearnEntry(int32_t magicId) { return FindMagicRow(magicId) != nullptr ? 0 : -1; }

void gRebuildEncyclopedia(int32_t clear) {
    // Only a clearing rebuild loses progress. With 0 the lists are built anew from the tables
    // while marks and records stay.
    if (clear != 0) {
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        std::memset(g_PlayRecords, 0, sizeof g_PlayRecords);
        gClearGiveUpRecord();
        gInitHighestLevelRecord();
    }
    stcEncyclopedia& e = g_Encyclopedia;
    g_CapacityReported = false;
    e.mExtraEntriesAdded = 0;
    for (stcItemBookCategory& c : e.mItems) {
        // This also resets the fill index of the category. Old ids may remain in the array, but
        // nothing reads past the count.
        c.mSummary = {};
        for (int16_t& n : c.mNumbers) n = -1;
    }
    e.mItemTotal = {};
    for (stcEncyclopediaSummary& g : e.mItemGroups) g = {};
    for (auto& list : e.mShipParts) list.mCount = 0;
    e.mMapEdit.mCount = 0;
    for (auto& list : e.mMagic) list.mCount = 0;
    RebuildItems();
    SumItemBook();
    RebuildShipParts();
    RebuildMapEdit();
    RebuildMagic();
}

void gPrepareEncyclopedia() {
    stcEncyclopedia& e = g_Encyclopedia;
    e.mState = 0;
    e.mDepth = 0;
    std::memset(e.mCursor, 0, sizeof e.mCursor);
    std::memset(e.mTop, 0, sizeof e.mTop);
    std::memset(e.mTierMask, 0, sizeof e.mTierMask);
    std::memset(e.mListedMarker, 0, sizeof e.mListedMarker);
    // Has to come before the counting below, so that newly joined entries are part of the ratios
    // of this same preparation.
    AddExtraEntries();
    PrepareItems();
    PrepareLists(e.mShipParts, e.mShipObtained, e.mShipObtainedTotal, e.mShipRatio, e.mShipRatios, gShipPartMark);
    e.mMapEditObtained = CountMarked(e.mMapEdit, gMapEditMark);
    e.mMapEditRatio = Ratio(e.mMapEditObtained, e.mMapEdit.mCount);
    PrepareLists(e.mMagic, e.mMagicObtained, e.mMagicObtainedTotal, e.mMagicRatio, e.mMagicRatios, gMagicMark);
    PrepareCharacterBook();
}

// Uses the counts of the last preparation; before the first one both are 0 and the result is 1.0.
float gCharacterBookRatio() { return Ratio(g_Encyclopedia.mObtainedTiers, g_Encyclopedia.mMaxTiers); }

bool gIsItemBookFull() {
    int32_t entries = 0;
    for (const stcItemBookCategory& c : g_Encyclopedia.mItems) {
        const int32_t n = c.mSummary.mCount < kItemCategoryCapacity ? c.mSummary.mCount : kItemCategoryCapacity;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t number = c.mNumbers[i];
            // Entries without a number and reserved numbers neither hold the book back nor count
            // towards it.
            if (number == -1 || gIsReservedEncyclopediaNumber(number)) continue;
            const uint8_t* mark = gItemMark(number);
            // Any bit is enough here, so the book can be full while its points ratio is still
            // below 1.0.
            if (mark != nullptr && *mark == 0) return false;
            ++entries;
        }
    }
    return entries > 0;
}
bool gIsMagicBookFull() { return ListsFull(g_Encyclopedia.mMagic, gMagicMark); }
bool gIsShipPartBookFull() { return ListsFull(g_Encyclopedia.mShipParts, gShipPartMark); }

void gRegisterItemInEncyclopedia(const stcItemWork* item) {
    if (item == nullptr || item->itemId == 0) return;
    const stcItemDatRow* row = g_ItemDat.mFindRow(item->itemId);
    if (row == nullptr) return;
    const int16_t number = ReadS16At(row->mBytes, kItemRowNumber);
    if (number != -1) {
        uint8_t* mark = gItemMark(number);
        // Earlier bits are kept: a mark of 4 becomes 6 when a copy of rarity 10 is registered.
        if (mark != nullptr) *mark = static_cast<uint8_t>(*mark | gItemMarkBit(item->rarity));
    }
    CheckTrophy(gIsItemBookFull(), 2);
}

void gRegisterItemEntriesInEncyclopedia(const stcCharaRecord* chara) {
    if (chara == nullptr) return;
    for (const stcItemWork& item : chara->equip) {
        if (item.itemId != 0) gRegisterItemInEncyclopedia(&item);
    }
}

void gRegisterMagicInEncyclopedia(int32_t magicId) {
    const uint8_t* row = FindMagicRow(magicId);
    if (row == nullptr) return;
    // A row without a book number passes -1 on, and the null that comes back means there is
    // nothing to mark.
    uint8_t* mark = gMagicMark(ReadS16At(row, kMagicRowNumber));
    if (mark != nullptr) *mark |= 1;
    CheckTrophy(gIsMagicBookFull(), 5);
}

void gRegisterShipPartInEncyclopedia(uint16_t partId) {
    if (partId == 0) return;
    const uint8_t* row = FindRowByU16(g_ShipPartsData, kShipRowId, partId);
    if (row == nullptr) return;
    uint8_t* mark = gShipPartMark(ReadS16At(row, kShipRowNumber));
    if (mark != nullptr) *mark |= 1;
    CheckTrophy(gIsShipPartBookFull(), 3);
}

void gRegisterMapEditShopInEncyclopedia(uint16_t key) {
    if (key < 100 || key > 199) return;
    const uint8_t* row = FindRowByU16(g_MapEditShopData, kMapEditRowKey, key);
    if (row == nullptr) return;
    uint8_t* mark = gMapEditMark(ReadS16At(row, kMapEditRowNumber));
    if (mark != nullptr) *mark |= 1;
}

bool gIsItemGradeRegistered(const stcItemWork* item) {
    if (item == nullptr || item->itemId == 0) return false;
    const stcItemDatRow* row = g_ItemDat.mFindRow(item->itemId);
    if (row == nullptr) return false;
    const int16_t number = ReadS16At(row->mBytes, kItemRowNumber);
    // An item without a book number has nothing to register and counts as done, while an item
    // without a table row gives false.
    if (number == -1) return true;
    const uint8_t* mark = gItemMark(number);
    return mark != nullptr && (*mark & gItemMarkBit(item->rarity)) != 0;
}

bool gIsMagicRegistered(int32_t magicId) {
    const uint8_t* row = FindMagicRow(magicId);
    if (row == nullptr) return false;
    const uint8_t* mark = gMagicMark(ReadS16At(row, kMagicRowNumber));
    return mark != nullptr && (*mark & 1) != 0;
}

void gFormatRecordNumber(char* out, size_t size, uint64_t value, const char* suffix) {
    if (out == nullptr || size == 0) return;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Languages 0 and 2 group by three digits, the others by four: 1234567 splits into 1, 234 and
    // 567, and 123456789 into 1, 2345 and 6789.
    const bool thousands = language == 0 || language == 2;
    const uint64_t d0 = thousands ? UINT64_C(1000000000000) : UINT64_C(10000000000000000);
    const uint64_t d1 = thousands ? UINT64_C(1000000000) : UINT64_C(1000000000000);
    const uint64_t d2 = thousands ? UINT64_C(1000000) : UINT64_C(100000000);
    const uint64_t d3 = thousands ? UINT64_C(1000) : UINT64_C(10000);
    uint64_t v = value;
    uint64_t q0 = 0;
    if (language != 1) {
        q0 = v / d0;
        v %= d0;
    }
    const uint64_t q1 = v / d1;
    v %= d1;
    const uint64_t q2 = v / d2;
    v %= d2;
    const uint64_t q3 = v / d3;
    const uint64_t r = v % d3;
    const char* s = suffix != nullptr ? suffix : "";
    // Values beyond the 63-bit range the formatter takes are shown capped.
    auto n = [](uint64_t x) { return static_cast<int64_t>(x > uint64_t(INT64_MAX) ? INT64_MAX : x); };
    if (thousands && q0 > 0) {
        gFormatMessageV(out, size, gGetTextOrEmpty(500044), n(q0), n(q1), n(q2), n(q3), n(r), s);
    } else if (q1 > 0) {
        gFormatMessageV(out, size, gGetTextOrEmpty(60065), n(q1), n(q2), n(q3), n(r), s);
    } else if (q2 > 0) {
        // The highest group that is not zero picks the text, and zeros below it are still passed
        // on: 1000005 in groups of three arrives here as 1, 0 and 5.
        gFormatMessageV(out, size, gGetTextOrEmpty(60064), n(q2), n(q3), n(r), s);
    } else if (q3 > 0) {
        gFormatMessageV(out, size, gGetTextOrEmpty(60066), n(q3), n(r), s);
    } else {
        gFormatMessageV(out, size, "%llu%s", n(r), s);
    }
}

void gFormatPercent(char* out, size_t size, float ratio) {
    const float h = ratio * 100.0f;
    const int32_t whole = static_cast<int32_t>(h);
    // A ratio of 0.625 gives h = 62.5, whole = 62 and 6250 - 6200 = 50, shown as 62.50. The casts
    // cut and do not round, so 0.99999 shows 99.99.
    const int32_t hundredths = static_cast<int32_t>(h * 100.0f) - 100 * static_cast<int32_t>(ratio * 100.0f);
    gFormatMessageV(out, size, "%3d.%02d%s", whole, hundredths, gGetTextOrEmpty(80467));
}

namespace {

void DrawPercentText(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], float ratio, int32_t shown,
                     bool right) {
    // With shown at 0 the ratio is not looked at, and text 10498 takes the place of the figure.
    if (shown == 0) {
        gDrawText(x + 120, y, depth, colour, gGetTextOrEmpty(10498), 7, 0);
        return;
    }
    char text[48];
    gFormatPercent(text, sizeof text, ratio);
    // For right alignment the finished text is measured and x is its right edge: a text 70 wide at
    // x = 500 starts at 430.
    gDrawText(right ? x - gGetTextWidth(text, 1.0f) : x, y, depth, colour, text, 7, 0);
}

}  // namespace

void gDrawPercent(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], float ratio, int32_t shown) {
    DrawPercentText(x, y, depth, colour, ratio, shown, false);
}

void gDrawPercentRight(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], float ratio, int32_t shown) {
    DrawPercentText(x, y, depth, colour, ratio, shown, true);
}
