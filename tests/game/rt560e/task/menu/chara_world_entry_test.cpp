// The character-world entry (task 16) driven frame by frame through its task
// entry with the program's game buttons, over a roster written into a
// game-work image and fixture char.dat rows: the entry caps by rank (a rank
// above 5 from a damaged save refused), the dungeon item built from a
// character, the list's level figure under the game flags, the start (all
// or nothing when event script 13 cannot start) and the menu's cancel.

#include "game/rt560e/game/randommap/chara_floor_record.h"
#include "game/rt560e/task/menu/chara_world_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/itemworld/item_world_hooks.h"
#include "tests/fixtures/roster_fixture.h"
#include "tests/game/rt560e/task/menu/entry_scene.h"

namespace chara_world_entry_test {

using namespace entry_scene;
using fixtures::EntryMemberSpec;

// Drives the character-world entry screen one frame at a time, with a roster loaded from bytes and
// a two-row character table in place of the game's own. A test calls Load first, then Enter or
// ChooseRow to reach the screen it needs, and sends further buttons through Press. Results are
// read from the screen's state, the last sound, the number of script starts and the help text
// caught by a hook. The table, the flags and the hooks are globals, so the fixture prepares them
// before a test, and it puts the table and these flags back afterwards.
constexpr int32_t kFlags[] = {3317, 3318, 3414, 3431, 3432};

// The log is a function-level static because the hook that fills it is a lambda without captures
// and has no other way to reach a fixture's data.
std::vector<std::string>& HelpTexts() {
    static std::vector<std::string> log;
    return log;
}

class CharaWorld : public EntryScene {
protected:
    void SetUp() override {
        EntryScene::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        for (int32_t f : kFlags) gClearGameFlag(f);
        mSavedRows = g_CharacterDat.mRows;
        mSavedCount = g_CharacterDat.mCount;
        fixtures::RowBytes withItem = fixtures::ClassRow(3010);
        // Class 3010 gets item 7001 of its own while 3020 is left without one, which gives the
        // item test both outcomes.
        fixtures::WithWorldItem(withItem, 7001);
        mClasses = fixtures::MakePlainMember({withItem, fixtures::ClassRow(3020)});
        // The rows start 4 bytes into the built member. The table only points into mClasses, so
        // that vector must stay alive and unresized until TearDown puts the old pointer back.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);
        g_CharacterDat.mCount = 2;
        // Starts from a copy of the current hooks, so that replacing the help bar leaves the
        // others as they were.
        stcItemWorldGateHooks hooks = gItemWorldGateHooks();
        hooks.mDrawBottomHelpBar = [](const char* text, int32_t) { HelpTexts().push_back(text); };
        gSetItemWorldGateHooks(&hooks);
        HelpTexts().clear();
    }
    void TearDown() override {
        g_CharacterDat.mRows = mSavedRows;
        g_CharacterDat.mCount = mSavedCount;
        for (int32_t f : kFlags) gClearGameFlag(f);
        EntryScene::TearDown();
    }
    // An ASSERT leaves only the function it stands in, so after a failed load the calling test
    // still runs on.
    static void Load(const std::vector<EntryMemberSpec>& members) {
        const fixtures::SavedRecordBytes image = fixtures::MakeEntryRosterImage(members);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    static stcCharaWorldEntryState& S() { return *gCharaWorldEntryGetState(); }
    static void Enter() { Frame([] { gRosterSkillScreenTask(0); }); }
    // One press is one frame of the task with the button down, so a sequence of presses is also a
    // sequence of frames.
    static void Press(int32_t button) {
        Frame([] { gRosterSkillScreenTask(1); }, {{button, 2}});
    }
    static void Down(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Press(kDown);
    }
    // Entry, the menu's first entry, the list's row `row` decided.
    static void ChooseRow(int32_t row) {
        Enter();
        Press(kDecide);
        Down(row);
        Press(kDecide);
    }

    stcCharacterDat* mSavedRows = nullptr;
    uint16_t mSavedCount = 0;
    std::vector<uint8_t> mClasses;
};

TEST_F(CharaWorld, EntryCapsByRankAndTheDamagedRank) {
    // A character may enter while its entries are below the cap, which is 2 for ranks 0 and 1, 4
    // for 2 and 3, and 6 for 4 and 5. Rank 0 with 1 entry passes and with 2 is refused. Ranks 6
    // and 200 have a cap of 0, so even 0 entries are refused.
    const struct {
        uint8_t rank, entries;
        bool enters;
        int32_t cap;
    } cases[] = {
        {0, 1, true, 2},  {0, 2, false, 2}, {1, 2, false, 2}, {2, 3, true, 4}, {3, 4, false, 4},
        {4, 5, true, 6},  {5, 6, false, 6}, {6, 0, false, 0}, {200, 0, false, 0},
    };
    for (const auto& c : cases) {
        // The braces turn the bytes into int; a uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << "rank " << int{c.rank} << " entries " << int{c.entries});
        Load({{100, 10, 3010, c.rank, c.entries}});
        EXPECT_EQ(gCharaWorldEntryCap(c.rank), c.cap);
        ChooseRow(0);
        // A refusal leaves the list open with sound 4; an accepted row moves on to the options
        // with sound 1.
        EXPECT_EQ(S().mSubStep, c.enters ? kCharaWorldOptions : kCharaWorldList);
        EXPECT_EQ(LastSound(), c.enters ? 1 : 4);
        if (c.rank > 5) {
            EXPECT_EQ(gCharaWorldRankNameId(c.rank), 0u);
        }
    }
    EXPECT_STREQ(gGetTextOrEmpty(gCharaWorldRankNameId(5)), "T80378");
}

TEST_F(CharaWorld, DungeonItemOfACharacter) {
    // The expected level bytes fit a tenth of the level, held to 90, plus 10 per rank: 250 at rank
    // 3 gives 25 + 30 = 55, and 1600 at rank 5 gives 90 + 50 = 140. The floors fit 10 per full
    // hundred levels, also held to 90, so 250 gives 20 and 99 gives 0. Item 101 stands in when the
    // class has no row or its row names no item.
    const struct {
        const char* name;
        uint16_t classId;
        int32_t level;
        uint8_t rank;
        uint16_t item;
        int32_t levelByte, rarityClass, rankByte, firstFloor;
    } cases[] = {
        {"level 250, rank 3", 3020, 250, 3, 101, 55, 1, 16, 20},
        {"the class row's item", 3010, 1, 0, 7001, 0, 0, 0, 0},
        {"no class row", 4444, 1600, 5, 101, 140, 2, 35, 90},
        {"class 0", 0, 9999, 4, 101, 130, 2, 34, 90},
        {"level 99, rank 1", 3010, 99, 1, 7001, 19, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{100, c.level, c.classId, c.rank, 0}});
        stcItemWork item;
        gBuildCharaWorldItem(&item, &g_GameWork.roster[0]);
        EXPECT_EQ(item.itemId, c.item);
        EXPECT_EQ(item.level, c.levelByte);
        EXPECT_EQ(item.rarityClass, c.rarityClass);
        EXPECT_EQ(item.rankOverride, c.rankByte);
        EXPECT_EQ(gItemLastFloor(&item), c.firstFloor);
        EXPECT_EQ(item.word204, 199);
        EXPECT_EQ(item.rarity, 0);
        EXPECT_EQ(item.habitSlots, 0);
        EXPECT_STREQ(item.name, "Member 0");
    }
}

// Both name fields of the dungeon item take the character's name, at most
// 62 bytes and cut between characters, never inside one; a name field
// without its terminator is read no further than the field.
TEST_F(CharaWorld, TheDungeonItemsNameIsCutBetweenCharacters) {
    const std::string wide = "\u3042";  // three bytes
    std::string wide21, wide20ab;
    for (int32_t i = 0; i < 21; ++i) wide21 += wide;
    for (int32_t i = 0; i < 20; ++i) wide20ab += wide;
    wide20ab += "ab";
    // Twenty-one wide characters take 63 bytes. A cut at 62 would split the last one, so it is
    // dropped whole and 60 bytes remain. Twenty of them plus "ab" come to exactly 62 and are kept.
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"62 ASCII bytes", std::string(62, 'x'), std::string(62, 'x')},
        {"63 ASCII bytes", std::string(63, 'x'), std::string(62, 'x')},
        {"21 three-byte characters", wide21, wide21.substr(0, 60)},
        {"20 three-byte characters and two bytes", wide20ab, wide20ab},
        {"no terminator", std::string(64, 'y'), std::string(62, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{100, 10, 3010, 0, 0}});
        stcCharaRecord& record = g_GameWork.roster[0];
        // Clearing first gives the shorter texts their terminator; the 64-byte text is there to
        // fill the field and leave none.
        std::memset(record.name, 0, sizeof record.name);
        std::memcpy(record.name, c.text.data(), std::min(c.text.size(), sizeof record.name));
        stcItemWork item;
        gBuildCharaWorldItem(&item, &record);
        // strnlen keeps the check itself inside the field, even if the result had no terminator.
        EXPECT_EQ(std::string(item.name, strnlen(item.name, sizeof item.name)), c.kept);
        EXPECT_EQ(std::string(item.text325, strnlen(item.text325, sizeof item.text325)), c.kept);
    }
}

TEST_F(CharaWorld, LevelFigureOfTheHelpText) {
    Load({{100, 250, 3020, 3, 0}, {100, 9990, 3020, 5, 0}, {100, 10, 3020, 0, 2}});
    stcItemWork item;
    gBuildCharaWorldItem(&item, &g_GameWork.roster[0]);
    const int64_t enemy = gCalcItemWorldEnemyLevel(&item, item.level);
    // Flag 3317 adds a bonus to the level, and 3318 doubles it but does nothing alone. Level 9990
    // with the bonus stops at 9999. The third member has used both entries that rank 0 allows, and
    // its text is the name without a figure.
    const struct {
        std::vector<int32_t> flags;
        int32_t row;
        std::string help;
    } cases[] = {
        {{}, 0, "Member 0 250"},
        {{3318}, 0, "Member 0 250"},
        {{3317}, 0, "Member 0 " + std::to_string(250 + 85 * enemy / 200)},
        {{3317, 3318}, 0, "Member 0 " + std::to_string(250 + 85 * enemy / 100)},
        {{3317, 3318}, 1, "Member 1 9999"},
        {{3317}, 2, "Member 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        for (int32_t f : kFlags) gClearGameFlag(f);
        for (int32_t f : c.flags) gSetGameFlag(f);
        Enter();
        Press(kDecide);
        Down(c.row);
        // Moving the cursor has already drawn help texts, so the log is emptied and one frame
        // without buttons draws the text to compare.
        HelpTexts().clear();
        Frame([] { gRosterSkillScreenTask(1); });
        // Has to be fatal, since back() on an empty vector is undefined.
        ASSERT_FALSE(HelpTexts().empty());
        EXPECT_EQ(HelpTexts().back(), c.help);
    }
}

TEST_F(CharaWorld, StartIsAllOrNothing) {
    // The first member is rank 3 with 1 entry played, below its cap of 4, so the character itself
    // gives no reason to refuse the start.
    Load({{100, 250, 3020, 3, 1}, {100, 30, 3010, 0, 0}});
    const uint8_t mapType = g_GameWork.g_MapType;
    gSetGameFlag(3431);
    // Without script 13 nothing changes and the confirmation answers again.
    ChooseRow(0);
    Down(2);
    // Deciding on the third option only opens the confirmation; the decide after it attempts the
    // start.
    Press(kDecide);
    ASSERT_EQ(S().mConfirmShown, 1);
    Press(kDecide);
    EXPECT_EQ(LastSound(), 4);
    EXPECT_EQ(gCharaWorldEntries(g_GameWork.roster[0]), 1);
    EXPECT_EQ(g_GameWork.g_MapType, mapType);
    EXPECT_NE(gCheckGameFlag(3431), 0);
    EXPECT_EQ(gCheckGameFlag(3432), 0);
    EXPECT_EQ(gCharaWorldRun().mEntriesPlayed, 0);
    Press(kCancel);
    EXPECT_EQ(S().mConfirmShown, 0);

    LoadScripts();
    // A value other than the expected 0, so that the check below proves the start wrote it.
    g_ExploredCharacter = 7;
    // The cursor is still on the third option after the cancel, so one decide reopens the
    // confirmation and the next one starts.
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(ScriptStarts(), 1);
    EXPECT_EQ(g_ExploredCharacter, 0) << "the entering character is the one the floors explore";
    EXPECT_EQ(LastSound(), 1);
    EXPECT_EQ(gCharaWorldEntries(g_GameWork.roster[0]), 2);
    EXPECT_EQ(g_GameWork.g_MapType, 5);
    EXPECT_EQ(gCheckGameFlag(3431), 0);
    EXPECT_NE(gCheckGameFlag(3432), 0);
    const stcCharaWorldRun& run = gCharaWorldRun();
    EXPECT_EQ(run.mOption, 83);
    EXPECT_EQ(run.mRank, 3);
    EXPECT_EQ(run.mRankClass[0], 1);
    EXPECT_EQ(run.mRankClass[1], 2);
    EXPECT_EQ(run.mLevelBase, 55);
    // The run holds 1, the count before this entry, while the roster's own count has already gone
    // up to 2.
    EXPECT_EQ(run.mEntriesPlayed, 1);
    // Level 250 at rank 3 gives the same floor 20 and level byte 55 as in the dungeon item test.
    EXPECT_EQ(g_GameWork.randomFloorLevel, 20);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.level, 55);
    // The confirmation takes no more input.
    Press(kDecide);
    EXPECT_EQ(ScriptStarts(), 1);
    EXPECT_EQ(gCharaWorldEntries(g_GameWork.roster[0]), 2);
}

TEST_F(CharaWorld, CancellingTheMenuStartsScript10AndStaysInMode0) {
    Load({{100}});
    // Cancelling also goes through an event script, so the scripts must be loaded for a start to
    // be counted.
    LoadScripts();
    Enter();
    Press(kCancel);
    EXPECT_EQ(ScriptStarts(), 1);
    EXPECT_EQ(S().mMode, kCharaWorldMenu);
    EXPECT_EQ(LastSound(), 3);
    // An empty roster refuses the list.
    Load({});
    // Entering again puts the task back at its menu, so the decide below meets the empty roster
    // from a fresh start.
    Enter();
    Press(kDecide);
    EXPECT_EQ(S().mMode, kCharaWorldMenu);
    EXPECT_EQ(LastSound(), 4);
}

}  // namespace chara_world_entry_test
