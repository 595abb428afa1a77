// The battle item commands: the battle use test, the steal list and its
// takings, the summon and gift items and the floor item, driven through the
// battle task.

#include "game/rt560e/screens/battle/item_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/fixtures/thief_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// The rows the phases read are the rows the writer makes.
static_assert(fixtures::kThiefRowSize == kThiefRowSize);
// The writer's row size is held to the table type's own row size as well, because Thieves binds
// the written bytes as that type; a different size would shift the second row and those after it.
static_assert(fixtures::kThiefRowSize == stcThiefSkillDat::kRowSize);
static_assert(fixtures::kThiefRowStatKind == kThiefRowStatKind);
static_assert(fixtures::kThiefRowName == kThiefRowName);
static_assert(fixtures::kSummonEntrySize == kSummonEntrySize);
static_assert(fixtures::kSummonEntryCount == kSummonEntries);
static_assert(fixtures::kSummonClassIdOffset == kSummonClassId);
static_assert(fixtures::kSummonAvailableOffset == kSummonAvailable);
static_assert(fixtures::kSummonNameOffset == kSummonName);
// The summon block of the game work has to be exactly as large as the table the writer fills. A
// larger table would write past the block, and a smaller one would leave entries the writer never
// reaches.
static_assert(sizeof(stcGameWork::block659624) == fixtures::kSummonEntryCount * fixtures::kSummonEntrySize);

// One height serves both the flat map and the units that Fighter places, so no unit stands above
// or below its cell.
constexpr float kCmdGround = -10.0f;
// These are the button numbers used as keys in the map handed to Press. The tests pair them with
// the value 2.
constexpr int32_t kDecideKey = 8, kCancelKey = 7, kDownKey = 1;

using fixtures::BattlePhaseDriver;
using fixtures::RowBytes;
using game_test::BoundTable;

// The message hook is a plain function pointer and can't carry a test's state, so what it sees
// goes into a global that SetUp empties.
std::vector<std::string> g_Messages;
// Keeps the first text argument only. A null text is kept as an empty string, so the call still
// adds an entry and never builds a string from null.
void KeepMessage(int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char* a, const char*, int32_t) {
    g_Messages.push_back(a != nullptr ? a : "");
}

// Twelve bytes are room for three 32-bit counts, starting at kStealCountAt. They are cleared
// together, so a test can compare a count with 0 or 1 outright.
void ClearStealCounts() { std::memset(g_GameWork.reserveA + kStealCountAt, 0, 12); }

// The count lies at a byte offset inside a byte block, so it is copied in with memcpy, which asks
// nothing of the alignment.
void SetStealCount(size_t at, int32_t value) { std::memcpy(g_GameWork.reserveA + at, &value, sizeof value); }

// Sets up a thief of side 0 and a target of side 1 on neighbouring cells. The rule tests call the
// item functions on the two directly; the phase tests call Start and then feed frames and key
// presses to the battle task. Both kinds work on global game state, so what SetUp prepares,
// TearDown has to undo for the next test.
class ItemCommands : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(kCmdGround);
        EmptyBag();
        gClearGameFlags();
        thief = Fighter(0, 0, 10, 10);
        target = Fighter(1, 1, 11, 10);
        // These indexes match the two Fighter calls above: unit 0 acts and unit 1 is under the
        // cursor. Item index 0 means that a test's first BagItem is the item being used.
        g_BattleWork.activeUnit = 0;
        g_BattleWork.cursorUnit = 1;
        g_BattleWork.itemIndex = 0;
        g_ItemCommandState = stcItemCommandState{};
        ClearStealCounts();
        g_Messages.clear();
        // The current hooks are copied and only the message window is replaced, so the other
        // choice windows keep their behaviour.
        hooks = gChoiceWindowHooks();
        hooks.mMessageWindow = KeepMessage;
        gSetChoiceWindowHooks(&hooks);
        // The second text has more conversions than the gift message has values for, which the
        // gift test relies on. The bytes live in a member because the loader is handed only a
        // pointer and a size.
        texts = fixtures::MakeGameStringFile({{70019, 0, "full:%s"}, {70020, 0, "got:%s %d%s"}});
        gLoadGameText(texts.data(), texts.size());
        cursortest::KeepBattleGoing();
    }
    // The hooks and the text are taken out first, while the members they came from still exist.
    // The driver goes before the units are switched off and the map is emptied.
    void TearDown() override {
        gSetChoiceWindowHooks(nullptr);
        gLoadGameText(nullptr, 0);
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        EmptyBag();
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        fixtures::ClearSummonTable(g_GameWork);
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // The list count is zeroed along with the entries, so the next gInsertItem starts from a list
    // and a count that agree.
    static void EmptyBag() {
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        g_GameWork.g_ItemListCounts[0] = 0;
    }
    // The side is written both to the record's origin and to the unit's mSide, so code that reads
    // either one sees the same team.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010, 100, 100);
        r->origin = static_cast<uint8_t>(side);
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kCmdGround;
        u->mSide = static_cast<uint8_t>(side);
        return u;
    }
    // Goes through the game's own insertion, so the list count stays right. The first item put
    // into an empty bag lands in entry 0, which the tests read back as bag[0]. A failed assertion
    // here leaves only this helper; the test itself goes on.
    static void BagItem(uint16_t id, uint8_t kind) {
        stcItemWork item;
        item.mClear();
        item.itemId = id;
        item.kind = kind;
        ASSERT_GE(gInsertItem(kItemListBag, &item), 0);
    }
    // Builds the phase stack from the bottom up: unit command, unit panel, then the phase under
    // test. A phase that goes back therefore lands on the panel, as it does when a player opens it
    // from there.
    void Start(int32_t phase) {
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        // The battle task takes the cursor unit from the cursor's cell.
        BattlePhaseDriver::PutCursorOn(11, 10);
        gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL);
        gPushBattlePhase(phase);
    }
    // The buttons are held for exactly one frame. Without the release, the next frame would see
    // the same press again and could act on it in the phase that has just opened.
    void Press(std::map<int32_t, int32_t> pressed) {
        cursortest::SetButtons({}, pressed);
        mDriver->Frame();
        cursortest::ReleaseButtons();
    }
    // The table stays bound for as long as the caller keeps the returned pointer, so a test has to
    // store it in a local even when it never reads it.
    std::unique_ptr<BoundTable<clsDataBase<stcThiefSkillDat>>> Thieves(const std::vector<RowBytes>& rows) {
        return std::make_unique<BoundTable<clsDataBase<stcThiefSkillDat>>>(&g_ThiefSkillDat,
                                                                          fixtures::MakePlainMember(rows));
    }

    clsCharacter* thief = nullptr;
    clsCharacter* target = nullptr;
    std::unique_ptr<BattlePhaseDriver> mDriver;
    stcChoiceWindowHooks hooks{};
    std::vector<uint8_t> texts;
};

// ---------------------------------------------------------------- the use test

TEST_F(ItemCommands, TheBattleUseTestFollowsKindMapAndFlags) {
    // Kinds 21 and 27 pass on map type 0, while kind 22 does not. Item 2201 with kind 1 depends on
    // the map type and is blocked by flag 3433 or 3430. With kind 23 it passes on map type 1
    // through the rule for that kind, which admits 2305 but no longer 2320.
    const struct {
        const char* name;
        uint16_t id;
        uint8_t kind;
        uint8_t map;
        std::vector<int32_t> flags;
        bool usable;
    } cases[] = {
        {"steal item", 100, 21, 0, {}, true},
        {"kind 27", 100, 27, 0, {}, true},
        {"kind 22", 100, 22, 0, {}, false},
        {"2201 on a random floor", 2201, 1, 3, {}, true},
        {"2201 on map type 5", 2201, 1, 5, {}, true},
        {"2201 in survival", 2201, 1, 3, {3433}, false},
        {"2201 under 3430", 2201, 1, 3, {3430}, false},
        {"2201 elsewhere, kind 23", 2201, 23, 1, {}, true},
        {"summon item", 2305, 23, 1, {}, true},
        {"kind 23 from 2320", 2320, 23, 1, {}, false},
        {"floor item on map 3", 500, 32, 3, {}, true},
        {"floor item on map 5", 500, 32, 5, {}, false},
        {"floor item under 3437", 500, 32, 3, {3437}, false},
        {"empty", 0, 21, 0, {}, false},
    };
    for (const auto& c : cases) {
        // Flags outlast a case, so they are cleared before the case sets its own; otherwise 3433
        // would still block the cases after it.
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_GameWork.g_MapType = c.map;
        stcItemWork item;
        item.mClear();
        item.itemId = c.id;
        item.kind = c.kind;
        EXPECT_EQ(gIsBattleUsableItem(&item), c.usable) << c.name;
    }
    EXPECT_FALSE(gIsBattleUsableItem(nullptr));
}

// ---------------------------------------------------------------- stealing

TEST_F(ItemCommands, TheFifthRowNeedsPassive408AndARowTheWordNames) {
    // A unit's word counts rows from 1, and 0 means no row. With a single row in the table, 1 is
    // the only word that names one, and 2 is already past the end.
    auto table = Thieves({fixtures::ThiefRow(2, "Quick hands")});
    const struct {
        const char* name;
        bool passive;
        int16_t word;
        int32_t rows;
    } cases[] = {
        {"passive and a row", true, 1, 5},
        {"no passive", false, 1, 4},
        {"no word", true, 0, 4},
        {"a word past the table", true, 2, 4},
        {"a negative word", true, -3, 4},
    };
    for (const auto& c : cases) {
        // The passive given in one case would still be there in the next, so both the slots and
        // the count go back to zero first.
        thief->mRecord->equippedPassiveSlots = thief->mRecord->equippedPassiveCount = 0;
        if (c.passive) GivePassive(thief->mRecord, kThiefPassive);
        target->mThiefRow = c.word;
        // The list has four rows in any case. The fifth appears only when the passive and a valid
        // word come together.
        EXPECT_EQ(gStealRowCount(*thief, *target), c.rows) << c.name;
    }
}

TEST_F(ItemCommands, AnEmptyThiefTableNamesNoRow) {
    // Set-up draws rand(0) + 1 = 1 for every unit when the table is empty.
    auto table = Thieves({});
    GivePassive(thief->mRecord, kThiefPassive);
    target->mThiefRow = 1;
    EXPECT_EQ(gThiefRowOfWord(1), nullptr);
    EXPECT_EQ(gStealRowCount(*thief, *target), 4);
    BagItem(900, 21);
    // Steal rows count from 0, so 4 is the fifth row. Asking for it directly, past the row count,
    // still has to fail and leave the word as it was.
    const stcStealOutcome out = gApplySteal(*thief, *target, 4, 0);
    EXPECT_FALSE(out.mTaken);
    EXPECT_EQ(target->mThiefRow, 1);
}

// The amount is the smaller of growth + 5 and draw / 10 + min(thief level / 3, target level / 3) +
// 2, in whole numbers. For growth 10, levels 30 and 9 and a draw of 30 that is min(15, 3 + 3 + 2)
// = 8. A draw of 9 adds nothing, because 9 / 10 is 0.
TEST_F(ItemCommands, TheStatAmountIsTheSmallerOfGrowthAndTheDraw) {
    const struct {
        uint8_t growth;
        int16_t thiefLevel, targetLevel;
        int32_t drawn;  // rand(31)
        int64_t amount;
    } cases[] = {
        {0, 30, 9, 30, 5},    // growth 5 against 3 + 3 + 2
        {10, 30, 9, 30, 8},   // the draw: 30 / 10 + min(10, 3) + 2
        {10, 30, 9, 9, 5},    // 0 + 3 + 2
        {10, 6, 90, 20, 6},   // 2 + min(2, 30) + 2
        {200, 999, 999, 30, 205},  // growth bounds it at any level
    };
    for (const auto& c : cases) {
        thief->mRecord->growthRate[3] = c.growth;
        thief->mRecord->level = c.thiefLevel;
        target->mRecord->level = c.targetLevel;
        fixtures::RuleDraws draws(1, {c.drawn});
        EXPECT_EQ(gStealStatAmount(*thief, *target, 3), c.amount) << int(c.growth) << " " << c.drawn;
        // Exactly one number is drawn, from 0 to 30, even where growth alone settles the result.
        // An extra or a skipped draw would shift the random numbers that later rules get.
        EXPECT_EQ(draws.asked(), std::vector<int32_t>{31});
    }
}

// With growth 10, levels 30 and 9 and a draw of 30, the full amount is 8. A target stat of 50
// gives up all 8, a stat of 3 gives up only 2, and a stat of 1 gives up nothing.
TEST_F(ItemCommands, AStatStealMovesTheAmountButLeavesTheTargetAtLeastOne) {
    auto table = Thieves({fixtures::ThiefRow(4, "Keen eye")});
    const struct {
        int64_t targetStat;
        int64_t moved;
    } cases[] = {{50, 8}, {3, 2}, {1, 0}};
    for (const auto& c : cases) {
        EmptyBag();
        BagItem(900, 21);
        thief->mRecord->growthRate[4] = 10;
        thief->mRecord->level = 30;
        target->mRecord->level = 9;
        // A row of stat kind 4 takes its growth from growthRate[4] and moves stat[12]; the two
        // arrays are not indexed alike.
        const int64_t thiefBefore = thief->mRecord->stat[12];
        target->mRecord->stat[12] = c.targetStat;
        target->mThiefRow = 1;
        fixtures::RuleDraws draws(1, {30});
        const stcStealOutcome out = gApplySteal(*thief, *target, 4, 0);
        // The steal counts as taken even when the amount is 0: the word and the steal item are
        // spent all the same.
        EXPECT_TRUE(out.mTaken);
        EXPECT_EQ(out.mStatKind, 4);
        EXPECT_EQ(out.mAmount, c.moved) << c.targetStat;
        EXPECT_EQ(target->mRecord->stat[12], c.targetStat - c.moved);
        EXPECT_GE(target->mRecord->stat[12], 1);
        EXPECT_EQ(thief->mRecord->stat[12], thiefBefore + c.moved);
        EXPECT_EQ(target->mThiefRow, 0) << "the word is taken";
        EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "the steal item is used up";
        // The thief's stat is put back, so the gains of one case don't pile up in the next.
        thief->mRecord->stat[12] = thiefBefore;
    }
}

// Words 1 and 3 name the rows of kinds 8 and 255, which have nothing to take. Word 2 names kind
// 10, which lies between those two numbers and yet is valid, so a plain upper limit on the kind
// would not be enough.
TEST_F(ItemCommands, ARowOfAnotherStatKindTakesNothing) {
    auto table = Thieves({fixtures::ThiefRow(8, "Odd"), fixtures::ThiefRow(10, "Lore"), fixtures::ThiefRow(255, "X")});
    for (int16_t word : {1, 3}) {
        EmptyBag();
        BagItem(900, 21);
        target->mThiefRow = word;
        // The stat at index 8 is watched so that a kind of 8 can't pass for an index into the
        // stats.
        const int64_t before = target->mRecord->stat[8];
        const stcStealOutcome out = gApplySteal(*thief, *target, 4, 0);
        EXPECT_FALSE(out.mTaken) << word;
        EXPECT_EQ(target->mThiefRow, word) << "the word stays";
        EXPECT_EQ(target->mRecord->stat[8], before);
    }
    EmptyBag();
    BagItem(900, 21);
    target->mThiefRow = 2;
    const stcStealOutcome out = gApplySteal(*thief, *target, 4, 0);
    EXPECT_TRUE(out.mTaken) << "kind 10: experience";
    EXPECT_EQ(out.mStatKind, 10);
}

TEST_F(ItemCommands, StolenExperienceShowsTheLevelUpOnlyWhenItCoversTheNextLevel) {
    auto table = Thieves({fixtures::ThiefRow(10, "Lore")});
    // gGetExpForLevel is used below to place the thief near a level, so the table has to be built
    // first.
    gBuildExpTable();
    const uint16_t savedRate = gGetGameWorkWord(2);
    gSetGameWorkWord(2, 1000);  // the experience rate: ten times
    stcCharaRecord& t = *thief->mRecord;
    // A steal takes half of what defeating the target would give. The value is read after the rate
    // is set, so the expectation and the steal are worked out under the same settings.
    const int64_t amount = target->mRecord->mCalcExpForDefeat() / 2;
    // One case needs amount - 1 points, which must still be above zero to mean that a level is
    // missing something.
    ASSERT_GT(amount, 1);
    const struct {
        const char* name;
        int16_t level;
        int64_t need;  // what the thief's next level still needs
        bool shown;
    } cases[] = {
        {"short by one", 10, amount + 1, false},
        {"exactly enough", 10, amount, true},
        {"more than enough", 10, amount - 1, true},
        {"top level", 9999, 1, false},
    };
    for (const auto& c : cases) {
        EmptyBag();
        BagItem(900, 21);
        target->mThiefRow = 1;
        t.level = c.level;
        // Puts the thief exactly c.need points below the total for the next level. A need equal to
        // the amount is just covered and shows the level-up; one point more does not. At level
        // 9999 a need of 1 is covered many times over, yet nothing is shown.
        t.exp = gGetExpForLevel(t.classRow, c.level + 1) - c.need;
        const stcStealOutcome out = gApplySteal(*thief, *target, 4, 0);
        ASSERT_TRUE(out.mTaken) << c.name;
        EXPECT_EQ(out.mAmount, amount) << c.name;
        EXPECT_EQ(out.mLevelUpShown, c.shown) << c.name;
    }
    gSetGameWorkWord(2, savedRate);
}

// The bag holds 64 entries, the steal item among them. With 64 filled, the steal reports a full
// bag although the steal item's own entry is given up, so that entry does not count as room. With
// 63 filled, the loot gets in.
TEST_F(ItemCommands, AFullBagUsesTheStealItemButTheStolenItemStays) {
    target->mRecord->equip[1].mClear();
    target->mRecord->equip[1].itemId = 777;
    target->mRecord->equip[1].kind = 3;
    const struct {
        int32_t bagItems;
        bool taken;
    } cases[] = {{64, false}, {63, true}};
    for (const auto& c : cases) {
        EmptyBag();
        BagItem(900, 21);
        for (int32_t i = 1; i < c.bagItems; ++i) BagItem(static_cast<uint16_t>(1000 + i), 3);
        ClearStealCounts();
        // The play record is not reset between the cases, so the test compares the difference and
        // not the value.
        const uint32_t recorded = gGetStealRecord();
        const stcStealOutcome out = gApplySteal(*thief, *target, 1, 0);
        EXPECT_EQ(gGetStealRecord(), recorded + 1) << "the play record counts the steal";
        EXPECT_EQ(out.mTaken, c.taken) << c.bagItems;
        EXPECT_EQ(out.mBagFull, !c.taken) << c.bagItems;
        // Only the absence of 900 is checked here, because after a successful steal another item
        // may stand in the first entry.
        EXPECT_EQ(g_GameWork.bag[0].itemId == 900, false) << "the steal item is gone either way";
        EXPECT_EQ(target->mRecord->equip[1].itemId, c.taken ? 0 : 777);
        // The steal count goes up in both cases, but the count of obtained items only when the
        // loot reaches the bag.
        EXPECT_EQ(gGetGameWorkCount(kStealCountAt), 1);
        EXPECT_EQ(gGetGameWorkCount(kItemsObtainedAt), c.taken ? 1 : 0);
        if (!c.taken) continue;
        bool inBag = false;
        for (const stcItemWork& item : g_GameWork.bag) inBag = inBag || item.itemId == 777;
        EXPECT_TRUE(inBag);
    }
}

TEST_F(ItemCommands, ARobbedTargetShowsTheStealQuad) {
    target->mRecord->equip[1].mClear();
    target->mRecord->equip[1].itemId = 777;
    target->mRecord->equip[1].kind = 3;
    BagItem(900, 21);
    // Callbacks left over from earlier work would be counted too, so the list is emptied before
    // the steal.
    gClearDrawCallbacks();
    gApplySteal(*thief, *target, 1, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "the quad effect over the target";
    gClearDrawCallbacks();
}

// The points come only when flag 3434 is set, the challenge is of kind 1 and the target is not of
// side 0. Each of the other cases breaks one of these conditions and leaves the rest as they are.
TEST_F(ItemCommands, AStolenItemMeetsAnOpenStealChallengeOnce) {
    const struct {
        const char* name;
        bool flag3434;
        int16_t kind;
        uint8_t targetSide;
        int32_t points;  // mode points gained by the first steal
    } cases[] = {{"met", true, 1, 1, 40},
                 {"no mode points battle", false, 1, 1, 0},
                 {"another kind", true, 7, 1, 0},
                 {"a target of team 0", true, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(3434, c.flag3434 ? 1 : 0);
        g_BattleChallenge = stcBattleChallenge{};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = c.kind;
        g_BattleChallenge.mPoints = 40;
        target->mSide = c.targetSide;
        // Mode points carry over from case to case, so the gain is measured from here.
        const int32_t before = gGetModePointValue();
        for (int32_t steal = 0; steal < 2; ++steal) {
            // The first steal uses up the item and empties the target's slot. Both are filled
            // again, so that only the challenge can make the second steal differ.
            EmptyBag();
            BagItem(900, 21);
            target->mRecord->equip[1].mClear();
            target->mRecord->equip[1].itemId = 777;
            target->mRecord->equip[1].kind = 3;
            EXPECT_TRUE(gApplySteal(*thief, *target, 1, 0).mTaken);
        }
        EXPECT_EQ(gGetModePointValue() - before, c.points) << "the second steal adds nothing";
        EXPECT_EQ(g_BattleChallenge.mMetCount, c.points != 0 ? 1 : 0);
    }
    gClearGameFlag(3434);
    g_BattleChallenge = stcBattleChallenge{};
}

// A size of 4 is met by 3 members or more, and not by 2. The check also needs an active challenge
// of kind 7. A plain test is enough, as g_BattleChallenge is the only state it prepares, and it is
// reset at the end.
TEST(BattleChallenge, ATowerMeetsAKind7ChallengeFromItsSizeLessOne) {
    const struct {
        int16_t active, kind, size;
        int32_t members;
        bool met;
    } cases[] = {{1, 7, 4, 3, true}, {1, 7, 4, 2, false}, {1, 7, 4, 5, true}, {0, 7, 4, 3, false}, {1, 1, 4, 3, false}};
    for (const auto& c : cases) {
        g_BattleChallenge = stcBattleChallenge{};
        g_BattleChallenge.mActive = c.active;
        g_BattleChallenge.mKind = c.kind;
        g_BattleChallenge.mSize = c.size;
        g_BattleChallenge.mPoints = 25;
        int32_t points = 0;
        EXPECT_EQ(gMeetTowerChallenge(c.members, &points), c.met) << c.members;
        EXPECT_EQ(points, c.met ? 25 : 0);
        // The second call uses the same member count. In the cases that were met it shows that a
        // challenge pays once; in the others the answer simply stays false.
        EXPECT_FALSE(gMeetTowerChallenge(c.members, &points)) << "met once only";
    }
    g_BattleChallenge = stcBattleChallenge{};
}

// Each count starts one below its cap. The first call reaches the cap and the second has to leave
// it there, so 98 rare items become 99 and stay 99.
TEST_F(ItemCommands, TheGameWorkCountsStopAtTheirCaps) {
    struct Case {
        size_t at;
        void (*count)();
        int32_t cap;
    } cases[] = {{kStealCountAt, gCountSteal, 1000000000},
                 {kRareStealCountAt, gCountRareItem, 99},
                 {kItemsObtainedAt, gCountItemObtained, 999999999}};
    for (const Case& c : cases) {
        ClearStealCounts();
        SetStealCount(c.at, c.cap - 1);
        c.count();
        EXPECT_EQ(gGetGameWorkCount(c.at), c.cap) << c.at;
        c.count();
        EXPECT_EQ(gGetGameWorkCount(c.at), c.cap) << c.at;
    }
    ClearStealCounts();
}

TEST_F(ItemCommands, TheStealListRefusesAnEmptySlotAndCancelsBack) {
    BagItem(900, 21);
    for (stcItemWork& e : target->mRecord->equip) e.mClear();
    Start(BATTLE_PHASE_STEAL_TARGET);
    // The steal list is pushed on top of the target choice, the phase that a cancel has to return
    // to.
    gPushBattlePhase(BATTLE_PHASE_STEAL);
    // One frame runs without a key, so the phase has opened before the first press arrives.
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL);
    Press({{kDecideKey, 2}});
    EXPECT_TRUE(mDriver->Played(4)) << "nothing in slot 0";
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 900) << "no attempt";
    // The cursor may move onto an empty row; only deciding on one is refused.
    Press({{kDownKey, 2}});
    EXPECT_EQ(g_ItemCommandState.mStealRow, 1);
    Press({{kCancelKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STEAL_TARGET);
    // Leaving the list puts the row back to the top, so the next visit doesn't open on an old
    // choice.
    EXPECT_EQ(g_ItemCommandState.mStealRow, 0);
}

struct SummarySeen {
    int32_t x, y, unit;
};
// The watching lambda has to convert to a plain function pointer and so can't capture anything; it
// writes to this global instead.
std::vector<SummarySeen> g_StealSummaries;

TEST_F(ItemCommands, TheFifthRowShowsTheTargetsSummaryWindow) {
    auto table = Thieves({fixtures::ThiefRow(2, "Quick hands")});
    GivePassive(thief->mRecord, kThiefPassive);
    target->mThiefRow = 1;
    BagItem(900, 21);
    stcBattleTaskHooks watch = gBattleTaskHooks();
    watch.mDrawUnitSummary = [](int32_t x, int32_t y, int32_t unit, int32_t) { g_StealSummaries.push_back({x, y, unit}); };
    gSetBattleTaskHooks(&watch);
    g_StealSummaries.clear();
    Start(BATTLE_PHASE_STEAL_TARGET);
    gPushBattlePhase(BATTLE_PHASE_STEAL);
    mDriver->Frame();
    EXPECT_TRUE(g_StealSummaries.empty()) << "an equipment row shows none";
    // The row is set directly instead of pressing down four times, so the test depends only on
    // what the fifth row draws.
    g_ItemCommandState.mStealRow = 4;
    mDriver->Frame();
    // The hooks come off before the assertions, since a failed ASSERT leaves the test at once and
    // watch is a local that would then be gone.
    gSetBattleTaskHooks(nullptr);
    ASSERT_FALSE(g_StealSummaries.empty());
    // The window belongs at 48, 321 and shows unit 1, the target, not the acting thief.
    EXPECT_EQ(g_StealSummaries.back().x, 48);
    EXPECT_EQ(g_StealSummaries.back().y, 321);
    EXPECT_EQ(g_StealSummaries.back().unit, 1);
}

TEST_F(ItemCommands, AStealAttemptEndsTheThiefsTurnWhetherOrNotItWorks) {
    BagItem(900, 21);
    target->mRecord->equip[0].mClear();
    target->mRecord->equip[0].itemId = 777;
    Start(BATTLE_PHASE_STEAL_TARGET);
    gPushBattlePhase(BATTLE_PHASE_STEAL);
    mDriver->Frame();
    {
        // The forced draw lives only in this block, around the one frame that makes the attempt.
        fixtures::RuleDraws draws(1, {99});  // gRand(100) 99: a miss unless the chance is 100
        Press({{kDecideKey, 2}});
    }
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(thief->mTurnState, 2);
    // The test doesn't fix whether the attempt works. It asks only that the two items agree: both
    // still in place after a miss, or both gone after a success.
    EXPECT_EQ(g_GameWork.bag[0].itemId == 900, target->mRecord->equip[0].itemId == 777)
        << "the steal item is used exactly when the steal succeeds";
}

// ---------------------------------------------------------------- summon and gift items

TEST_F(ItemCommands, ASummonIsRefusedOnMapType4AndAllowedOnMapType5) {
    const struct {
        uint8_t map;
        uint8_t group;
    } cases[] = {{5, 0}, {4, 99}, {6, 99}};
    for (const auto& c : cases) {
        EmptyBag();
        BagItem(2301, 23);
        g_GameWork.g_MapType = c.map;
        thief->mTurnState = 0;
        g_ItemCommandState = stcItemCommandState{};
        Start(BATTLE_PHASE_CONFIRM_73);
        Press({{kDecideKey, 2}});
        EXPECT_EQ(g_ItemCommandState.mItemGroup, c.group) << int(c.map);
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_74);
        EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "the item is used";
        EXPECT_EQ(thief->mTurnState, 2);
        // Start builds the new driver before the assignment destroys the old one. Dropping the old
        // one here keeps its clean-up from running after the new set-up.
        mDriver.reset();
    }
}

TEST_F(ItemCommands, ASummonPicksAnAvailableEntryOfTheSummonTable) {
    fixtures::ClearSummonTable(g_GameWork);
    // Only entry 5 is available. Entry 6 has the same class and differs in its flag and name, so
    // the name read back shows which entry was picked.
    fixtures::PutSummonEntry(g_GameWork, 5, 1010, 1, "Sentinel");
    fixtures::PutSummonEntry(g_GameWork, 6, 1010, 0, "Absent");
    g_GameWork.g_MapType = 5;
    BagItem(2301, 23);
    Start(BATTLE_PHASE_CONFIRM_73);
    Press({{kDecideKey, 2}});
    ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_74);
    // The summon runs as steps over several frames: the first leads to state 9, and the second
    // places the unit and leads to state 10.
    mDriver->Frame();
    EXPECT_EQ(g_ItemCommandState.mSummonState, 9);
    mDriver->Frame();
    // The free cells beside the user take the summon (a free cell is one the
    // placement test answers 0 for).
    ASSERT_EQ(g_ItemCommandState.mSummonState, 10) << "placed";
    const clsCharacter* summoned = gGetBattleUnit(g_ItemCommandState.mSummonedUnit);
    ASSERT_NE(summoned, nullptr);
    EXPECT_STREQ(summoned->mRecord->name, "Sentinel");
    // A summoned unit is on side 2, apart from the thief's side 0 and the target's side 1.
    EXPECT_EQ(summoned->mSide, 2);
    // The show waits while the body animation is still loading, and goes on
    // once the body and weapon animations are in (whatever loads an earlier
    // test of the program left queued).
    clsCharacter* loading = gGetBattleUnit(g_ItemCommandState.mSummonedUnit);
    // A ticket of 0 or more stands for a load still under way and -1 for none. With 7 the phase
    // has to hold, and the summon is not counted yet.
    loading->mBodyTicket = 7;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_74);
    EXPECT_EQ(gGetConfirmEventCount(), 0);
    loading->mBodyTicket = -1;
    loading->mWeaponTickets[0] = loading->mWeaponTickets[1] = -1;
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(gGetConfirmEventCount(), 1) << "one summon a battle";
}

TEST_F(ItemCommands, GiftItems2311And2312GiveTheirItemsOrReportAFullBag) {
    // The gift message needs the name of the item given, so both possible gifts get a row with a
    // name.
    BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2061).name("Gift A"),
                                                                      fixtures::ItemTableRow(2062).name("Gift B")}));
    const struct {
        uint16_t id;
        bool full;
        uint16_t given;
    } cases[] = {{2311, false, 2061}, {2312, false, 2062}, {2311, true, 0}};
    for (const auto& c : cases) {
        EmptyBag();
        BagItem(c.id, 23);
        // The gift and 63 others make 64, a full bag. Using the gift on the key press frees one
        // entry again.
        for (int32_t i = 1; c.full && i < 64; ++i) BagItem(static_cast<uint16_t>(3000 + i), 3);
        thief->mTurnState = 0;
        g_Messages.clear();
        Start(BATTLE_PHASE_CONFIRM_73);
        Press({{kDecideKey, 2}});
        ASSERT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_74);
        EXPECT_EQ(g_ItemCommandState.mItemGroup, 1);
        // This has to come after the press that uses the gift and before the frame that hands out
        // the new item; at any other moment there would be no room for it, or the refusal would
        // not show.
        if (c.full) BagItem(4000, 3);  // the used gift's place is taken again
            mDriver->Frame();
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
        bool given = false;
        // An empty entry has id 0, the same as the given id of the full case, so that id is left
        // out of the search.
        for (const stcItemWork& item : g_GameWork.bag) given = given || (c.given != 0 && item.itemId == c.given);
        EXPECT_EQ(given, !c.full) << c.id;
        ASSERT_FALSE(g_Messages.empty());
        EXPECT_NE(g_Messages.back().find(c.full ? "full:" : "got:"), std::string::npos) << g_Messages.back();
        // The text is data: conversions without a value stay as they stand.
        const std::string& shown = g_Messages.back();
        if (!c.full) {
            // The loaded text is "got:%s %d%s". Only its end is compared: the last five characters
            // have to be " %d%s" just as loaded, since reading values that were never passed would
            // be undefined.
            EXPECT_TRUE(shown.size() > 5 && shown.compare(shown.size() - 5, 5, " %d%s") == 0) << shown;
        }
        mDriver.reset();
    }
}

// Choice 0 is yes and 1 is no. Answering no returns to the panel and puts the choice back to 0, so
// when the phase is pushed again, deciding without moving the cursor means yes.
TEST_F(ItemCommands, TheFloorItemConfirmationStartsTheFloorTalkOrCancels) {
    BagItem(500, 32);
    Start(BATTLE_PHASE_CONFIRM_76);
    Press({{kDownKey, 2}});
    EXPECT_EQ(g_ItemCommandState.mConfirmChoice76, 1);
    Press({{kDecideKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_PANEL) << "no: back to the panel";
    EXPECT_EQ(g_ItemCommandState.mConfirmChoice76, 0);
    gPushBattlePhase(BATTLE_PHASE_CONFIRM_76);
    g_GameWork.reserveA[kFieldMenuReturnFlagAt] = 1;  // the game work's byte, as a load leaves it
    Press({{kDecideKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_SETUP_10060);
    // The return flag exists twice, as a global and as a byte in the game work. Both have to be
    // cleared, or a stale one would survive in the other place.
    EXPECT_EQ(g_FieldMenuReturnFlag, 0);
    EXPECT_EQ(g_GameWork.reserveA[kFieldMenuReturnFlagAt], 0);
}

}  // namespace
