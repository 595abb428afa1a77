// The encyclopedia's books over small tables: the colour variant flags, the
// item marks by rarity, the lists the rebuild takes (possible marks, left-out
// rows, capacities), the coverage ratios with their empty cases, the flagged
// extra entries, the fullness tests and their trophies, the registration
// services and the record pages' number and percentage texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"

namespace encyclopedia_test {

using fixtures::ItemTableRow;
using fixtures::RowBytes;
using fixtures::ShipPartRow;

static_assert(sizeof(stcItemDatRow) == 244 && sizeof(stcShipPartsData) == 616 && sizeof(stcMagicDatRow) == 356);
static_assert(sizeof(stcMapEditShopData) == 88 && sizeof(stcRecordZukanDat) == 1092 && sizeof(stcCharacterDat) == 684);

TEST(ColourFlags, EachFamilySharesThreeFlagsAndOtherPairsHaveNone) {
    const struct {
        uint32_t classId, variant;
        int32_t flag;
    } rows[] = {{10, 1, 6700},   {19, 3, 6702},    {20, 1, 6703},   {999, 3, 6996}, {1010, 6, 7100},
                {1309, 8, 7189}, {2010, 6, 7300},  {2299, 8, 7386}, {10, 0, -1},    {10, 4, -1},
                {1010, 3, -1},   {1010, 9, -1},    {3000, 6, -1},   {1000, 6, -1},  {2300, 8, -1}};
    for (const auto& r : rows) EXPECT_EQ(gGetColourFlag(r.classId, r.variant), r.flag) << r.classId << "/" << r.variant;

    const int32_t kept = gCheckGameFlag(7189);
    gSetGameFlag(7189);
    EXPECT_EQ(gIsColourOwned(1309, 8), 1);
    EXPECT_EQ(gIsColourOwned(1300, 8), 1) << "the whole family owns it";
    EXPECT_EQ(gIsColourOwned(1309, 7), 0);
    EXPECT_EQ(gIsColourOwned(3000, 6), 0) << "no flag, never owned";
    gPutGameFlag(7189, kept);
}

// The tables a case binds, emptied again when it ends.
class Tables {
public:
    Tables() = default;
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;
    ~Tables() { clear(); }
    void clear() {
        g_ItemDat.mClear();
        g_MagicDat.mClear();
        g_ShipPartsData.mClear();
        g_MapEditShopData.mClear();
        g_RecordZukanDat.mClear();
        g_CharacterDat.mClear();
        mMembers.clear();
    }
    template <class Row>
    void bind(clsDataBase<Row>* table, const std::vector<RowBytes>& rows) {
        mMembers.push_back(fixtures::MakePlainMember(rows));
        ASSERT_TRUE(gBindDataBase(table, mMembers.back().data(), mMembers.back().size(), "test member"));
    }
    void items(const std::vector<ItemTableRow>& rows) {
        std::vector<RowBytes> bytes;
        for (const ItemTableRow& r : rows) bytes.push_back(r.row());
        bind(&g_ItemDat, bytes);
    }

private:
    std::vector<std::vector<uint8_t>> mMembers;
};

ItemTableRow Item(uint16_t id, int8_t category, int16_t number, int8_t grade = 50, uint8_t kind = 0) {
    ItemTableRow row(id);
    row.bookCategory(category).bookNumber(number).rank(grade);
    row.category(kind);
    return row;
}

RowBytes Magic(uint16_t id, int8_t category, int16_t number) {
    RowBytes row = fixtures::MagicRow(id);
    fixtures::WithMagicBook(row, category, number);
    return row;
}

stcItemWork Obtained(uint16_t id, uint8_t rarity) {
    stcItemWork item;
    item.mClear();
    item.itemId = id;
    item.rarity = rarity;
    return item;
}

std::vector<int32_t> g_Trophies;

class Encyclopedia : public testing::Test {
protected:
    void SetUp() override {
        mKeptHook = g_AchievementHook;
        g_AchievementHook = [](int32_t n) { g_Trophies.push_back(n); };
        g_Trophies.clear();
        gClearGameFlag(2230);
    }
    void TearDown() override {
        g_AchievementHook = mKeptHook;
        gClearGameFlag(2230);
        mTables.clear();
        gRebuildEncyclopedia(1);
    }
    Tables mTables;
    void (*mKeptHook)(int32_t) = nullptr;
};

// The mark bit of an obtained item follows its rarity (lower is rarer), and
// the registered test answers for that band alone.
TEST_F(Encyclopedia, AnItemIsMarkedInTheBandOfItsRarity) {
    mTables.items({Item(101, 1, 5)});
    gRebuildEncyclopedia(1);
    const struct {
        uint8_t rarity;
        uint8_t bit;
    } bands[] = {{7, 4}, {8, 2}, {31, 2}, {32, 1}, {255, 1}, {0, 4}};
    for (const auto& b : bands) {
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        const stcItemWork item = Obtained(101, b.rarity);
        EXPECT_FALSE(gIsItemGradeRegistered(&item));
        gRegisterItemInEncyclopedia(&item);
        EXPECT_EQ(g_EncyclopediaMarks[kItemMarksAt + 5], b.bit) << "rarity " << int(b.rarity);
        EXPECT_TRUE(gIsItemGradeRegistered(&item));
        const stcItemWork other = Obtained(101, b.bit == 1 ? 0 : 255);
        EXPECT_FALSE(gIsItemGradeRegistered(&other)) << "another band stays unregistered";
    }
}

// Possible marks: ids 260, 360 and 923 take bit 1 alone; kinds 3 and 4 bit 4
// alone; other rows bit 4, and all three below grade 40 unless the id is
// 5101 or 5102. Rows without a number or category, item 924 and the special
// items stay out.
TEST_F(Encyclopedia, TheRebuildGivesEachItemItsPossibleMarks) {
    mTables.items({Item(260, 2, 1), Item(400, 2, 2, 50, 3), Item(401, 2, 3, 39), Item(5101, 2, 4, 0),
                   Item(402, 2, 5, 40), Item(403, 2, 6, 10, 4), Item(404, 2, -1), Item(405, -1, 7), Item(924, 2, 8),
                   Item(7001, 2, 9), Item(7104, 2, 10), Item(406, 9, 11, 0)});
    gRebuildEncyclopedia(1);
    const stcItemBookCategory& c = g_Encyclopedia.mItems[2];
    const struct {
        uint16_t id;
        uint8_t marks;
    } listed[] = {{260, 1}, {400, 4}, {401, 7}, {5101, 4}, {402, 4}, {403, 4}};
    ASSERT_EQ(c.mSummary.mCount, 6);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c.mItemIds[i], listed[i].id);
        EXPECT_EQ(c.mPossibleMarks[i], listed[i].marks) << listed[i].id;
    }
    EXPECT_EQ(c.mNumbers[6], -1) << "an empty slot";
    EXPECT_EQ(c.mSummary.mPossiblePoints, 1 + 1 + 3 + 1 + 1 + 1);
    EXPECT_EQ(c.mSummary.mPossible[0], 2);
    EXPECT_EQ(c.mSummary.mPossible[1], 1);
    EXPECT_EQ(c.mSummary.mPossible[2], 5);
    EXPECT_EQ(g_Encyclopedia.mItemTotal.mCount, 7);
    EXPECT_EQ(g_Encyclopedia.mItemGroups[0].mPossiblePoints, 8);
    EXPECT_EQ(g_Encyclopedia.mItemGroups[1].mPossiblePoints, 3) << "category 9 is group 1";
}

// A category holds 128 entries; the rows after them are left out. A number
// beyond its section marks nothing, and registering such an item still runs
// the trophy check.
TEST_F(Encyclopedia, ListsStopAtTheirCapacitiesAndNumbersOutsideMarkNothing) {
    std::vector<ItemTableRow> rows;
    for (uint16_t i = 0; i < 130; ++i) rows.push_back(Item(static_cast<uint16_t>(1000 + i), 4, static_cast<int16_t>(i)));
    rows.push_back(Item(2000, 5, 1200));
    rows.push_back(Item(2001, 5, -2));
    mTables.items(rows);
    std::vector<RowBytes> magic;
    for (uint16_t i = 0; i < 205; ++i) magic.push_back(Magic(static_cast<uint16_t>(100 + i), 3, static_cast<int16_t>(i)));
    magic.push_back(Magic(9000, 4, 800));
    mTables.bind(&g_MagicDat, magic);
    std::vector<RowBytes> maps;
    for (uint16_t i = 0; i < 104; ++i) maps.push_back(fixtures::MapEditShopRow(static_cast<uint16_t>(100 + i % 100), 1));
    maps.push_back(fixtures::MapEditShopRow(200, 2));
    mTables.bind(&g_MapEditShopData, maps);
    gRebuildEncyclopedia(1);
    EXPECT_EQ(g_Encyclopedia.mItems[4].mSummary.mCount, 128);
    EXPECT_EQ(g_Encyclopedia.mMagic[3].mCount, 200);
    EXPECT_EQ(g_Encyclopedia.mMapEdit.mCount, 100) << "and key 200 is not a shop key";

    const uint8_t before[kEncyclopediaMarkCount] = {};
    for (uint16_t id : {2000, 2001}) {
        const stcItemWork item = Obtained(id, 3);
        gRegisterItemInEncyclopedia(&item);
    }
    gRegisterMagicInEncyclopedia(9000);
    gRegisterMapEditShopInEncyclopedia(200);
    EXPECT_EQ(std::memcmp(g_EncyclopediaMarks, before, sizeof before), 0);
    EXPECT_TRUE(g_Trophies.empty()) << "the books are not full";
}

// An empty category counts as covered in every column; an empty group keeps
// its points at 0.0 and its bits at 1.0; an empty book counts as covered, so
// no NaN reaches the item percentage record.
TEST_F(Encyclopedia, EmptyCategoriesGroupsAndBooksHaveSoundRatios) {
    gRebuildEncyclopedia(1);
    gPrepareEncyclopedia();
    const stcEncyclopedia& e = g_Encyclopedia;
    EXPECT_EQ(e.mItems[3].mSummary.mPointsRatio, 1.0f);
    EXPECT_EQ(e.mItemGroups[1].mPointsRatio, 0.0f);
    for (float r : e.mItemGroups[1].mRatio) EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(e.mItemTotal.mPointsRatio, 1.0f);
    for (float r : {e.mShipRatio, e.mShipRatios[0], e.mMapEditRatio, e.mMagicRatio, e.mMagicRatios[11], gCharacterBookRatio()})
        EXPECT_EQ(r, 1.0f);
    const float percent = gGetPlayRecords().itemBookPercent;
    EXPECT_FALSE(std::isnan(percent));
    EXPECT_EQ(percent, 100.0f);
}

// Ratios over marks: a mark bit counts even where the entry's possible
// marks lack it; the item percentage record is 100 only when the whole book
// is covered.
TEST_F(Encyclopedia, PreparationCountsWhatTheMarksCover) {
    mTables.items({Item(301, 1, 0, 10), Item(302, 1, 1, 60), Item(303, 10, 2, 60)});
    mTables.bind(&g_ShipPartsData, {ShipPartRow(120).bookCategory(2).encyclopediaIndex(3).row(),
                                    ShipPartRow(121).bookCategory(2).encyclopediaIndex(4).row()});
    gRebuildEncyclopedia(1);
    for (const auto& [id, rarity] : {std::pair<uint16_t, uint8_t>{301, 3}, {301, 40}, {302, 0}, {302, 40}}) {
        const stcItemWork item = Obtained(id, rarity);
        gRegisterItemInEncyclopedia(&item);
    }
    gRegisterShipPartInEncyclopedia(121);
    gPrepareEncyclopedia();
    const stcEncyclopediaSummary& c = g_Encyclopedia.mItems[1].mSummary;
    EXPECT_EQ(c.mPossiblePoints, 4);
    EXPECT_EQ(c.mObtainedPoints, 4) << "item 302's bit 1 counts beyond its possible marks";
    EXPECT_EQ(c.mPointsRatio, 1.0f);
    EXPECT_EQ(c.mRatio[1], 0.0f) << "bit 2 is possible once and not obtained";
    EXPECT_EQ(c.mRatio[0], 2.0f);
    EXPECT_EQ(g_Encyclopedia.mItemGroups[0].mPointsRatio, 1.0f);
    EXPECT_EQ(g_Encyclopedia.mItemGroups[1].mPointsRatio, 0.0f);
    EXPECT_EQ(g_Encyclopedia.mItemTotal.mPointsRatio, 0.8f);
    EXPECT_EQ(gGetPlayRecords().itemBookPercent, 0.0f);
    EXPECT_EQ(g_Encyclopedia.mShipObtained[2], 1);
    EXPECT_EQ(g_Encyclopedia.mShipRatios[2], 0.5f);
    EXPECT_EQ(g_Encyclopedia.mShipRatio, 0.5f);
}

// With game flag 2230 set, item 924 and the six magic entries join the books
// on the next preparation, once, with their counts in the category, the
// total and group 0.
TEST_F(Encyclopedia, FlagTwoTwoThreeZeroAddsTheExtraEntriesOnTheNextEntry) {
    mTables.items({Item(924, 14, 20)});
    std::vector<RowBytes> magic = {Magic(10511, 6, 30), Magic(10512, 6, 31), Magic(10513, 6, 32),
                                   Magic(10521, 7, 33), Magic(10522, 7, 34), Magic(10523, 7, 35), Magic(10514, 6, 36)};
    mTables.bind(&g_MagicDat, magic);
    gRebuildEncyclopedia(1);
    gPrepareEncyclopedia();
    EXPECT_EQ(g_Encyclopedia.mItems[14].mSummary.mCount, 0);
    EXPECT_EQ(g_Encyclopedia.mMagic[6].mCount, 0) << "ids 10510-10529 are not listed by the rebuild";
    gSetGameFlag(2230);
    gPrepareEncyclopedia();
    gPrepareEncyclopedia();
    const stcEncyclopedia& e = g_Encyclopedia;
    EXPECT_EQ(e.mItems[14].mSummary.mCount, 1);
    EXPECT_EQ(e.mItems[14].mPossibleMarks[0], 1);
    EXPECT_EQ(e.mItemTotal.mCount, 1);
    EXPECT_EQ(e.mItemTotal.mPossible[0], 1);
    EXPECT_EQ(e.mItemGroups[0].mPossiblePoints, 1) << "group 0 takes the points";
    EXPECT_EQ(e.mItemGroups[0].mCount, 0);
    EXPECT_EQ(e.mMagic[6].mCount, 3);
    EXPECT_EQ(e.mMagic[7].mCount, 3);
    gRebuildEncyclopedia(0);
    EXPECT_EQ(g_Encyclopedia.mItems[14].mSummary.mCount, 0) << "a rebuild drops them until the next entry";
}

// The fullness tests behind trophies 2, 3 and 5: item numbers 800-814 need
// no mark; the trophy is checked whenever the registered row exists; a book
// with nothing to mark is not full.
TEST_F(Encyclopedia, FullBooksUnlockTheirTrophies) {
    gRebuildEncyclopedia(1);
    EXPECT_FALSE(gIsItemBookFull());
    EXPECT_FALSE(gIsMagicBookFull());
    EXPECT_FALSE(gIsShipPartBookFull());
    mTables.items({Item(501, 0, 10), Item(502, 17, 800), Item(503, 3, -1)});
    mTables.bind(&g_MagicDat, {Magic(600, 0, 0), Magic(601, 11, 799)});
    mTables.bind(&g_ShipPartsData, {ShipPartRow(130).bookCategory(5).encyclopediaIndex(359).row()});
    gRebuildEncyclopedia(1);
    EXPECT_FALSE(gIsItemBookFull());
    const stcItemWork unnumbered = Obtained(503, 100);
    gRegisterItemInEncyclopedia(&unnumbered);
    EXPECT_TRUE(g_Trophies.empty());
    const stcItemWork item = Obtained(501, 100);
    gRegisterItemInEncyclopedia(&item);
    EXPECT_TRUE(gIsItemBookFull()) << "number 800 is reserved";
    gRegisterMagicInEncyclopedia(600);
    EXPECT_FALSE(gIsMagicRegistered(601));
    gRegisterMagicInEncyclopedia(601);
    EXPECT_TRUE(gIsMagicRegistered(601));
    gRegisterShipPartInEncyclopedia(130);
    gRegisterMagicInEncyclopedia(0);
    gRegisterShipPartInEncyclopedia(999);
    EXPECT_EQ(g_Trophies, (std::vector<int32_t>{2, 5, 3}));
    EXPECT_EQ(g_EncyclopediaMarks[kShipPartMarksAt + 359], 1);
    EXPECT_EQ(g_EncyclopediaMarks[kMagicMarksAt + 799], 1);
}

// The character book lists the available zukan.dat rows and sets the tiers
// of each family the unlocked-class list holds.
TEST_F(Encyclopedia, TheCharacterBookCountsUnlockedTiers) {
    mTables.bind(&g_RecordZukanDat, {fixtures::ZukanRow(1010), fixtures::ZukanRow(1230), fixtures::ZukanRow(20)});
    gRebuildEncyclopedia(1);
    stcUnlockedClass kept[kUnlockedClassCapacity];
    std::memcpy(kept, g_GameWork.unlockedClasses, sizeof kept);
    std::memset(g_GameWork.unlockedClasses, 0, sizeof g_GameWork.unlockedClasses);
    g_GameWork.unlockedClasses[0] = {0, 1011};
    g_GameWork.unlockedClasses[1] = {0, 1015};
    g_GameWork.unlockedClasses[2] = {0, 29};
    gPrepareEncyclopedia();
    std::memcpy(g_GameWork.unlockedClasses, kept, sizeof kept);
    const stcEncyclopedia& e = g_Encyclopedia;
    EXPECT_EQ(e.mListedCount, 3);
    EXPECT_EQ(e.mTierMask[0], (1 << 1) | (1 << 5));
    EXPECT_EQ(e.mTierMask[2], 0) << "tier 9 sets no bit";
    EXPECT_EQ(e.mObtainedTiers, 3);
    EXPECT_EQ(e.mMaxTiers, 18);
}

std::vector<uint8_t> g_Texts;

// The record numbers in unit groups by the text language, through the game's
// format texts.
TEST(RecordTexts, NumbersGoInUnitGroupsAndPercentagesInHundredths) {
    g_Texts = fixtures::MakeGameStringFile({{60064, 0, "%d,%03d,%03d%s"},
                                            {60065, 0, "%d,%03d,%03d,%03d%s"},
                                            {60066, 0, "%d|%04d%s"},
                                            {80467, 0, "%"}});
    gLoadGameText(g_Texts.data(), g_Texts.size());
    stcLanguageInfo* language = gGetLanguageInfo();
    const uint32_t kept = language->mTextLanguage;
    const struct {
        uint32_t language;
        uint64_t value;
        const char* text;
    } numbers[] = {{0, 1234567, "1,234,567 pts"}, {1, 1234567, "123|4567 pts"}, {0, 999, "999 pts"},
                   {2, 1234567890, "1,234,567,890 pts"}, {1, 0, "0 pts"}};
    for (const auto& n : numbers) {
        language->mTextLanguage = n.language;
        char out[64];
        gFormatRecordNumber(out, sizeof out, n.value, " pts");
        EXPECT_STREQ(out, n.text) << n.language << " " << n.value;
    }
    language->mTextLanguage = kept;
    const struct {
        float ratio;
        const char* text;
    } percents[] = {{0.5f, " 50.00%"}, {1.0f, "100.00%"}, {0.12345f, " 12.34%"}, {0.0f, "  0.00%"}};
    for (const auto& p : percents) {
        char out[32];
        gFormatPercent(out, sizeof out, p.ratio);
        EXPECT_STREQ(out, p.text) << p.ratio;
    }
    gLoadGameText(nullptr, 0);
}

}  // namespace encyclopedia_test
