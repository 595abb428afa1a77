// Treasure rolls over Treasure.dat rows, open areas over the map records and
// dungeon.dat rows, the treasure list, the area messages and the stored
// character, on tables the test writes.

#include "game/rt560e/rules/gamefuncs/treasure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::TreasureFields;
using fixtures::TreasureRow;
using fixtures::GameTextEntry;
using fixtures::MakeGameStringFile;
using game_test::BoundTable;

// Every row weight, every requirement and every roll in these tests names this one column, so a
// weight given to Item is the weight the roll reads.
constexpr int32_t kColumn = 60;

// What the message hooks saw.
struct TreasureSeen {
    // Each window is kept as its two lines, in the order shown, so a test can check both the text
    // and the number of windows.
    std::vector<std::pair<std::string, std::string>> windows;
    std::vector<std::pair<int32_t, int32_t>> sounds;
};
// The hooks are plain function pointers and cannot carry a fixture pointer, so what they see has
// to live in a global. SetUp empties it, otherwise windows from an earlier test would be counted.
TreasureSeen g_TreasureSeen;
uint32_t g_TreasureLanguage = 0;

void SeeWindow(const char* line1, const char* line2) { g_TreasureSeen.windows.emplace_back(line1, line2); }
void HearSound(int32_t number, int32_t delay) { g_TreasureSeen.sounds.emplace_back(number, delay); }
// The test hands over the address of this table, so it has static storage and outlives any single
// test body. The order is window first, then sound.
const stcTreasureMessageHooks kSeeing = {SeeWindow, HearSound};
uint32_t TreasureLanguage() { return g_TreasureLanguage; }

class Treasure : public ::testing::Test {
protected:
    // Flags, the listed items and the map records are globals shared by the whole test program. A
    // flag or an open area left from another test would change which rows count as candidates.
    void SetUp() override {
        gClearGameFlags();
        gClearListedItems(&g_GameWork.listedItemList);
        for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
        g_TreasureSeen = TreasureSeen{};
        g_TreasureLanguage = 0;
    }
    // The hooks and the language query are taken off here as well, so a later test that shows a
    // message does not write into this test's record. The bound tables go first, before the rest
    // of the state is cleared.
    void TearDown() override {
        mTreasures.reset();
        mDungeons.reset();
        gClearGameFlags();
        gClearListedItems(&g_GameWork.listedItemList);
        for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
        g_GameText.mRelease();
        gSetTreasureMessageHooks(nullptr);
        tovSetTextLanguageQuery(nullptr);
        g_GameWork.spareCharaCount = 0;
        g_GameWork.spareChara[0].mClear();
    }
    // Binds the given rows as the treasure table. The explicit reset matters: with a plain
    // assignment the new binding would be constructed first and the old one destroyed after it,
    // with both working on the same global table.
    void BindTreasures(const std::vector<TreasureFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const auto& f : rows) bytes.push_back(TreasureRow(f));
        mTreasures.reset();
        mTreasures = std::make_unique<BoundTable<clsDataBase<stcTreasureData>>>(&g_TreasureData, MakePlainMember(bytes));
    }
    void BindDungeons(const std::vector<fixtures::RowBytes>& rows) {
        mDungeons.reset();
        mDungeons = std::make_unique<BoundTable<clsDataBase<stcDungeonDat>>>(&g_DungeonDat, MakePlainMember(rows));
    }
    // Map record i: active, flagged with a set game flag, id and dungeon id.
    static void OpenArea(int32_t i, uint16_t dungeon, uint16_t flag, const char* name = "") {
        // One number serves as both map id and dungeon id, so the record finds the dungeon row of
        // the same number. The flag number goes into value56 and the flag itself is set below; a
        // record whose flag stays clear is not what these tests call open.
        stcMapRecord& record = g_GameWork.mapRecords[i];
        record.active = 1;
        record.value48 = 1;
        record.mapId = dungeon;
        record.value56 = flag;
        // The name is cut to the field's size and always ends in a zero byte, whatever its length.
        std::snprintf(reinterpret_cast<char*>(record.bytes58), sizeof record.bytes58, "%s", name);
        gSetGameFlag(flag);
    }
    // The file bytes are kept in a fixture member, so they outlive this call and are still there
    // when TearDown releases g_GameText.
    void LoadTexts(const std::vector<GameTextEntry>& texts) {
        mTextFile = MakeGameStringFile(texts);
        gLoadGameText(mTextFile.data(), mTextFile.size());
    }

    std::unique_ptr<BoundTable<clsDataBase<stcTreasureData>>> mTreasures;
    std::unique_ptr<BoundTable<clsDataBase<stcDungeonDat>>> mDungeons;
    std::vector<uint8_t> mTextFile;
};

// Makes a row that has a weight in kColumn and leaves the other fields at their defaults: no
// blocking flag, no requirement and no area. A test then sets only the field it is about.
TreasureFields Item(uint16_t rowId, uint16_t id, uint16_t weight) {
    TreasureFields f;
    f.rowId = rowId;
    f.id = id;
    f.weights = {{kColumn, weight}};
    return f;
}

// ---------------------------------------------------------------- rolls

TEST_F(Treasure, TheChanceDrawComesFirstAndFailsAbove50) {
    // A single row leaves the second draw nothing to decide, so the outcome depends on the first
    // draw alone: 50 still passes, 51 does not.
    BindTreasures({Item(1, 500, 1)});
    const struct {
        int32_t draw;
        int32_t kind;
    } cases[] = {{50, 0}, {51, kNoTreasure}, {99, kNoTreasure}};
    for (const auto& c : cases) {
        fixtures::RuleDraws draws(1, {c.draw, 0});
        stcTreasureRoll roll;
        // The return value is 1 with or without a treasure. Whether something was found has to be
        // read from the kind and id, which both hold kNoTreasure after a failed chance.
        EXPECT_EQ(gRollTreasure(kColumn, 0, &roll, false), 1);
        EXPECT_EQ(roll.kind, c.kind) << c.draw;
        EXPECT_EQ(roll.id, c.kind == 0 ? 500 : kNoTreasure);
    }
}

TEST_F(Treasure, AWeightOfZeroIsNeverChosenAndThreeIsThreeTimesOne) {
    // The weights 0, 3 and 1 add up to 4. Picks 0, 1 and 2 fall on the row with 600 and pick 3 on
    // the one with 700, while the row with 500 takes up no part of the range.
    BindTreasures({Item(1, 500, 0), Item(2, 600, 3), Item(3, 700, 1)});
    std::vector<int32_t> chosen;
    for (int32_t pick = 0; pick < 4; ++pick) {
        fixtures::RuleDraws draws(1, {0, pick});
        stcTreasureRoll roll;
        gRollTreasure(kColumn, 0, &roll, false);
        chosen.push_back(roll.id);
        // asked() holds the bound of each draw in order, so this also proves that the zero weight
        // adds nothing to the total.
        EXPECT_EQ(draws.asked(), (std::vector<int32_t>{100, 4})) << "the chance, then one draw over the weights";
    }
    EXPECT_EQ(chosen, (std::vector<int32_t>{600, 600, 600, 700}));
}

// The weights of one column may add up past 1000: the draw runs over all of
// them and never leaves the candidates.
TEST_F(Treasure, WeightsAboveAThousandAreDrawnOverWhole) {
    // Two weights of 900 make a total of 1800. Pick 899 is the last one inside the first row and
    // 900 the first inside the second, so the cases stand on both sides of the border and at both
    // ends of the range.
    BindTreasures({Item(1, 500, 900), Item(2, 600, 900)});
    const struct {
        int32_t pick, id;
    } cases[] = {{0, 500}, {899, 500}, {900, 600}, {1799, 600}};
    for (const auto& c : cases) {
        fixtures::RuleDraws draws(1, {0, c.pick});
        stcTreasureRoll roll;
        gRollTreasure(kColumn, 0, &roll, false);
        EXPECT_EQ(roll.id, c.id) << c.pick;
        EXPECT_EQ(draws.asked(), (std::vector<int32_t>{100, 1800}));
    }
}

TEST_F(Treasure, RowsAreLeftOutByFlagsValuesSpecialsAndAreas) {
    // The third value of 4100 is -1, unlike the other two. An open map record with that dungeon
    // number therefore does not count as a normal area.
    BindDungeons({fixtures::DungeonRow(4000, 0, 0), fixtures::DungeonRow(5300, 0, 0), fixtures::DungeonRow(4100, 0, -1)});
    // Each of the first six rows can be left out for one reason, and the seventh has none. With
    // nothing set the two flag rows and the plain row remain, which gives the base count of 3: the
    // special row, the one with a requirement and the two area rows are out.
    TreasureFields special = Item(1, 900, 1);
    special.kind = 3;
    TreasureFields blockedA = Item(2, 901, 1);
    blockedA.flagA = 600;
    TreasureFields blockedB = Item(3, 902, 1);
    blockedB.flagB = 601;
    TreasureFields needs = Item(4, 903, 1);
    needs.required = {{kColumn, 10}};
    TreasureFields normalArea = Item(5, 904, 1);
    normalArea.area = 1;
    TreasureFields specialArea = Item(6, 905, 1);
    specialArea.area = 2;
    BindTreasures({special, blockedA, blockedB, needs, normalArea, specialArea, Item(7, 906, 1)});
    const struct {
        const char* name;
        // Only lambdas without captures convert to this pointer type, so a case can prepare global
        // state but cannot use locals of the test.
        void (*prepare)();
        int32_t value;
        // All rows weigh 1, so the bound of the second draw equals the number of rows that were
        // let in.
        int32_t candidates;
    } cases[] = {
        {"nothing set", [] {}, 0, 3},
        {"flag 3702 lets special treasures in", [] { gSetGameFlag(3702); }, 0, 4},
        {"a listed special treasure stays out",
         [] {
             // Flag 3702 is set here too, so the entry on the list is the only thing keeping the
             // row out. Its 3 and 900 match the kind and id of the special row.
             gSetGameFlag(3702);
             gPushListedEntry(&g_GameWork.listedItemList, 1, 3, 900, 0, 0);
         },
         0, 3},
        {"the value reaches the requirement", [] {}, 10, 4},
        {"an open normal area", [] { OpenArea(0, 4000, 100); }, 0, 4},
        {"a normal area whose dungeon row says no", [] { OpenArea(0, 4100, 100); }, 0, 3},
        {"an open special area", [] { OpenArea(0, 5300, 5400); }, 0, 4},
        {"the two flags cleared", [] { gSetGameFlag(600); gSetGameFlag(601); }, 0, 1},
    };
    // Everything a case may touch is cleared before its prepare step. Without that, flag 3702 or
    // an open area from one case would raise the count in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        gClearListedItems(&g_GameWork.listedItemList);
        for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
        c.prepare();
        fixtures::RuleDraws draws(1, {0, 0});
        stcTreasureRoll roll;
        gRollTreasure(kColumn, c.value, &roll, false);
        // A roll that stops at the chance asks for one draw only, so the size is checked before
        // the second entry is read.
        ASSERT_GE(draws.asked().size(), 2u);
        EXPECT_EQ(draws.asked()[1], c.candidates);
    }
}

TEST_F(Treasure, ASpecialAreaTreasureMayStillFailItsOwnChance) {
    BindDungeons({fixtures::DungeonRow(5300, 0, 0)});
    TreasureFields specialArea = Item(1, 905, 1);
    // This row needs an open special area to be a candidate at all, which is why 5300 is opened
    // before rolling. Flags 610 and 611 stay clear, because a set one would keep the row out.
    specialArea.area = 2;
    specialArea.flagA = 610;
    specialArea.flagB = 611;
    BindTreasures({specialArea});
    OpenArea(0, 5300, 5400);
    const struct {
        int32_t draw, id;
    } cases[] = {{50, 905}, {51, kNoTreasure}};
    for (const auto& c : cases) {
        // The three draws are the general chance, the pick over the weights and the extra chance
        // of a special-area row. The last one has the same limit as the first: 50 keeps the
        // treasure, 51 loses it.
        fixtures::RuleDraws draws(1, {0, 0, c.draw});
        stcTreasureRoll roll;
        gRollTreasure(kColumn, 0, &roll, false);
        EXPECT_EQ(roll.id, c.id) << c.draw;
        if (c.id == kNoTreasure) continue;
        // A successful roll carries the flags and the area of its row, which the caller needs
        // later to store the treasure and mark it as taken.
        EXPECT_EQ(roll.flagA, 610);
        EXPECT_EQ(roll.flagB, 611);
        EXPECT_EQ(roll.area, 2);
    }
}

TEST_F(Treasure, OpenAreasArePickedByKind) {
    BindDungeons({fixtures::DungeonRow(4000, 0, 0), fixtures::DungeonRow(5300, 0, 0)});
    EXPECT_EQ(gPickRandomMapRecord(false), -1) << "no special area open";
    EXPECT_EQ(gPickRandomMapRecord(true), -1);
    // Record 3 is opened, yet the pick returns 4000: the result is the map id and not the index of
    // the record. With one open area of each kind the random choice has a single possible answer.
    OpenArea(3, 4000, 100);
    EXPECT_EQ(gPickRandomMapRecord(true), 4000);
    EXPECT_EQ(gPickRandomMapRecord(false), -1);
    OpenArea(7, 5300, 5301);
    EXPECT_EQ(gPickRandomMapRecord(false), 5300);
    EXPECT_TRUE(gHasOpenNormalMapRecord());
    EXPECT_TRUE(gHasOpenSpecialMapRecord());
    // The record's flag is still set, so clearing active is enough by itself to close the area.
    g_GameWork.mapRecords[7].active = 0;
    EXPECT_FALSE(gHasOpenSpecialMapRecord());
}

// ---------------------------------------------------------------- the list and the flags

TEST_F(Treasure, StoringSetsFlagBAndRefusesASeventeenthEntry) {
    // Sixteen entries fill the list. Only the first passes a flag B, the others pass 0, so flag
    // 620 can be tied to that one call.
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(gStoreTreasure(4000, 3, 900 + i, 0, i == 0 ? 620 : 0)) << i;
    EXPECT_EQ(g_GameWork.listedItemList.listedItemCount, 16);
    EXPECT_EQ(gCheckGameFlag(620), 1);
    EXPECT_EQ(g_GameWork.listedItemList.listedItems[0].value4, 900u);
    EXPECT_EQ(g_GameWork.listedItemList.listedItems[0].mapId, 4000);
    EXPECT_FALSE(gStoreTreasure(4000, 3, 999, 0, 621));
    EXPECT_EQ(g_GameWork.listedItemList.listedItemCount, 16);
    EXPECT_EQ(gCheckGameFlag(621), 0) << "a refused treasure sets no flag";
}

TEST_F(Treasure, FlagsOfTreasuresNoLongerHeldAreCleared) {
    // Only kind 3 with id 900 goes on the list, so flag 630 survives the refresh. Flag 632 belongs
    // to the third row as its flag A, which shows that the refresh clears both sorts of flag.
    TreasureFields listed = Item(1, 900, 1);
    listed.kind = 3;
    listed.flagB = 630;
    TreasureFields gone = Item(2, 901, 1);
    gone.kind = 3;
    gone.flagB = 631;
    TreasureFields item = Item(3, 4321, 1);
    item.flagA = 632;
    BindTreasures({listed, gone, item});
    for (int32_t f : {630, 631, 632}) gSetGameFlag(f);
    gPushListedEntry(&g_GameWork.listedItemList, 1, 3, 900, 0, 0);
    gRefreshTreasureFlags();
    EXPECT_EQ(gCheckGameFlag(630), 1);
    EXPECT_EQ(gCheckGameFlag(631), 0);
    EXPECT_EQ(gCheckGameFlag(632), 0);
}

TEST_F(Treasure, TheStoredCharacterIsRemovedOnlyForItsClass) {
    // Level 9 serves as a marker: after the call for class 1020 it shows that the record was left
    // alone, not merely that the count stayed.
    g_GameWork.spareChara[0].mClear();
    g_GameWork.spareChara[0].classId = 1010;
    g_GameWork.spareChara[0].level = 9;
    g_GameWork.spareCharaCount = 1;
    gRemoveStoredChara(1020);
    EXPECT_EQ(g_GameWork.spareCharaCount, 1);
    EXPECT_EQ(g_GameWork.spareChara[0].level, 9);
    gRemoveStoredChara(1010);
    EXPECT_EQ(g_GameWork.spareCharaCount, 0);
    EXPECT_EQ(g_GameWork.spareChara[0].classId, 0);
}

// ---------------------------------------------------------------- reward records

TEST_F(Treasure, RewardRecordsAreOpenAreasAndTheirTreasures) {
    BindDungeons({fixtures::DungeonRow(4000, 0, 0), fixtures::DungeonRow(5300, 0, 0)});
    EXPECT_EQ(gPickUnlockedRecord(0), -1);
    EXPECT_EQ(gPickUnlockedRecord(1), -1);
    OpenArea(0, 4000, 100);
    OpenArea(1, 5300, 5400);
    EXPECT_EQ(gPickUnlockedRecord(0), 5300) << "range 0: the special areas";
    EXPECT_EQ(gPickUnlockedRecord(1), 4000) << "range 1: the others";

    TreasureFields special = Item(1, 905, 1);
    special.area = 2;
    special.flagA = 640;
    special.flagB = 641;
    BindTreasures({special});
    // The outputs start at -1, a value the calls below do not give back, so an output that was
    // never written would be noticed, even where 0 is expected.
    int32_t range = -1;
    int32_t values[4] = {-1, -1, -1, -1};
    {
        // The row lies in a special area, so its reward takes three draws: the chance, the pick
        // and the row's own chance.
        fixtures::RuleDraws draws(1, {0, 0, 0});
        EXPECT_NE(gRollItemReward(kColumn, 9999, &range, values), 0);
    }
    EXPECT_EQ(range, 2);
    // The four values are kind, id, flag A and flag B of the row, and range receives its area.
    EXPECT_EQ((std::vector<int32_t>(values, values + 4)), (std::vector<int32_t>{0, 905, 640, 641}));
    {
        fixtures::RuleDraws draws(1, {99});
        EXPECT_EQ(gRollItemReward(kColumn, 9999, &range, values), 0) << "the chance fails";
    }
    // The outputs still held 2 and the previous reward before this call. A failed roll has to
    // overwrite them with zeros, otherwise a caller that ignores the return value would grant the
    // old reward again.
    EXPECT_EQ(range, 0);
    EXPECT_EQ((std::vector<int32_t>(values, values + 4)), (std::vector<int32_t>{0, 0, 0, 0}));

    // The layout is the one gRollItemReward fills in: kind 3, id 700, no flag A and flag B 642.
    // The same reward is granted sixteen times, so equal entries are not merged and each takes up
    // its own place.
    const int32_t granted[4] = {3, 700, 0, 642};
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_TRUE(gRewardListHasRoom()) << i;
        EXPECT_TRUE(gGrantReward(4000, granted)) << i;
    }
    EXPECT_EQ(gCheckGameFlag(642), 1);
    EXPECT_FALSE(gRewardListHasRoom());
    EXPECT_FALSE(gGrantReward(4000, granted)) << "a seventeenth treasure is refused, not lost silently";
    EXPECT_EQ(g_GameWork.listedItemList.listedItemCount, 16);
}

// ---------------------------------------------------------------- messages

TEST_F(Treasure, AreaCategoriesByHundreds) {
    // From 100 to 1899 each hundred moves one text on: 1899 / 100 is 18, which is 17 steps past
    // 80633 and gives 80650. Text 10010 answers for areas outside the known hundreds, such as 50,
    // 1950, 3500, 8100 and negative numbers.
    const struct {
        int32_t area;
        uint32_t text;
    } cases[] = {{4000, 80654}, {1950, 10010}, {100, 80633}, {1899, 80650}, {2000, 80651}, {2150, 80652},
                 {8099, 80658}, {8100, 10010}, {50, 10010}, {-300, 10010}, {3500, 10010}};
    for (const auto& c : cases) EXPECT_EQ(gTreasureAreaCategoryText(c.area), c.text) << c.area;
}

TEST_F(Treasure, TheAreaMessageFormatsOnlyTheConversionsItHasValuesFor) {
    // In id order, as the game-string file keeps them.
    LoadTexts({{10010, 0, "Elsewhere"},
               {60098, 0, "%s of %s %d %q"},
               {60217, 0, "Found %s %n"},
               {80438, 0, "at %s"},
               {80654, 0, "Cave"}});
    OpenArea(0, 4000, 100, "Deep Hole");
    gSetTreasureMessageHooks(&kSeeing);
    tovSetTextLanguageQuery(TreasureLanguage);
    // Language 0 puts both values in the second line and leaves the first as it is; language 1
    // puts one value in each line. A conversion without a value, such as %n, %d or %q, stays in
    // the text as written, where printf would reach for an argument that was never passed.
    const struct {
        uint32_t language;
        const char* line1;
        const char* line2;
    } cases[] = {
        {0, "Found %s %n", "Cave of Deep Hole %d %q"},
        {1, "Found Cave %n", "Deep Hole of %s %d %q"},
    };
    for (const auto& c : cases) {
        g_TreasureLanguage = c.language;
        g_TreasureSeen = TreasureSeen{};
        gShowTreasureAreaMessage(4000);
        ASSERT_EQ(g_TreasureSeen.windows.size(), 1u);
        EXPECT_EQ(g_TreasureSeen.windows[0].first, c.line1);
        EXPECT_EQ(g_TreasureSeen.windows[0].second, c.line2);
    }
    g_TreasureSeen = TreasureSeen{};
    // The language is still 1 from the last case of the loop. The second window's sound waits 160
    // while the first has no delay.
    gShowTwoAreaMessages(4000, 1950);
    ASSERT_EQ(g_TreasureSeen.windows.size(), 2u);
    EXPECT_EQ(g_TreasureSeen.windows[0].first, "Found Cave %n");
    EXPECT_EQ(g_TreasureSeen.windows[0].second, "at Deep Hole");
    EXPECT_EQ(g_TreasureSeen.windows[1].first, "Found Elsewhere %n") << "area 1950: text 10010";
    EXPECT_EQ(g_TreasureSeen.windows[1].second, "at ") << "no map record names area 1950";
    EXPECT_EQ(g_TreasureSeen.sounds, (std::vector<std::pair<int32_t, int32_t>>{{51, 0}, {51, 160}}));
}

}  // namespace
