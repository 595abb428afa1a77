/*
 * Uses bag items on roster characters through gRunRosterUseWindow(), frame by frame, and checks
 * the game state, popups and sounds that result. The fixture fills the global roster and bag,
 * bagItem() hands slot 0 to the window, and input comes either from a scripted press and a poll or
 * from mouse events set directly. The window answers 0 while it stays open and -1 when it closes.
 * It takes no input while a popup is shown, so tests run popups out with endPopups() before they
 * go on. The game data is global, and TearDown() empties what SetUp() filled.
 */
#include "game/add/pc/roster_use_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_menu_screens.h"
#include "game/rt560e/screens/basefield/base_screen_hooks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

// The effects heard so far in the test case.
std::vector<int32_t> g_Played;

// Stands in for the game's texts through gSetUiSources(), so popup lines can be compared with
// fixed words. An id not listed gives an empty string, not null.
const char* Message(int32_t id) {
    switch (id) {
    case 50190:
        return "EXP gained";
    case 10261:
        return "second line";
    case 10030:
        return "points";
    case 20200:
        return "levels";
    default:
        return "";
    }
}

// A roster of characters at level 10 with 100 of 200 HP and 50 of 50 SP, a
// bag of one item, the window fresh.
class RosterUseWindow : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        // These are the effects the tests listen for: 2 when the row changes, 3 on closing, 4 for
        // a refused use and 51 for a successful one.
        sound.start({2, 3, 4, 51});
        g_Played.clear();
        stcUiSources sources{};
        sources.mGetText = Message;
        gSetUiSources(sources);
        // Saved before the language is set to 0, so that TearDown() can put it back.
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        // Levels follow the experience table at factor 100 (class row 0).
        gBuildExpTable();
        classRows = fixtures::MakePlainMember({fixtures::ClassGrowthRow(1, 100)});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classRows.data(), classRows.size(), "char.dat"));
        // Has to follow the experience table and the class row, because setRoster() asks
        // gGetExpForLevel() for each member's experience.
        setRoster(3);
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        g_GameWork.g_ItemListCounts[0] = 0;
        g_RosterUseWindow = {};
        g_RosterUseWindow.mResetRequest = 1;
    }
    void TearDown() override {
        g_CharacterDat.mClear();
        for (stcUnlockedClass& entry : g_GameWork.unlockedClasses) entry = {};
        g_RosterUseWindow = {};
        sound.stop();
        gSetUiSources(stcUiSources{});
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        setRoster(0);
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        g_GameWork.g_ItemListCounts[0] = 0;
        // Comes last, since the base class takes away the config and window system the rest of the
        // game state was set up with.
        PcScreenTest::TearDown();
    }

    // Clears every roster entry, not just the first `count`, so a smaller roster leaves no members
    // of a larger one behind; 0 empties it. Experience is set to the start of level 10, so that
    // level and experience agree before an item is used.
    void setRoster(int32_t count) {
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            stcCharaRecord& c = g_GameWork.roster[i];
            c.mClear();
            if (i >= count) continue;
            std::snprintf(c.name, sizeof c.name, "Member %d", i);
            c.level = 10;
            c.exp = gGetExpForLevel(0, 10);
            c.stat[0] = 200;
            c.stat[1] = 50;
            c.hp = 100;
            c.sp = 50;
        }
        g_GameWork.rosterCount = int16_t(count);
    }

    // The item in bag slot 0, chosen for the window.
    stcItemWork& bagItem(uint16_t id, uint8_t kind, int64_t value0, int64_t value1 = 0) {
        stcItemWork& item = g_GameWork.bag[0];
        item.mClear();
        item.itemId = id;
        item.kind = kind;
        item.stat[0] = value0;
        item.stat[1] = value1;
        std::snprintf(item.name, sizeof item.name, "Item %u", unsigned(id));
        g_GameWork.bag[1] = stcItemWork{};
        g_GameWork.bag[1].itemId = 9;  // the next item, which stays where it is
        // Both filled entries count, so a used-up item brings this to 1 and a refused one leaves
        // it at 2.
        g_GameWork.g_ItemListCounts[0] = 2;
        // Comes after the item is filled in, and passes the bag slot itself, which is where the
        // tests look for the result.
        gSetRosterUseItem(&item, 0, 0);
        return item;
    }

    // One frame of the window, with decide pressed when asked.
    int32_t frame(bool decide = false) {
        // A scripted press counts for one poll, so a following frame() without decide sees no
        // button. Mouse tests set their events directly and call run() without a poll.
        if (decide) press(g_DecideButton);
        poll();
        return run();
    }
    // One frame of the window as it stands, its sounds noted.
    int32_t run() {
        const int32_t answer = gRunRosterUseWindow();
        // Sounds add up over the frames of a test. A test that compares the exact list for each
        // case has to clear g_Played at the start of the case.
        for (int32_t n : gamesound::EffectSound::takeStarted()) g_Played.push_back(n);
        return answer;
    }

    gamesound::EffectSound sound;
    uint32_t savedLanguage = 0;
    // A member, so that the bytes given to gBindDataBase() outlive SetUp() and are still there
    // when TearDown() clears g_CharacterDat.
    std::vector<uint8_t> classRows;
};

TEST_F(RosterUseWindow, AFailedUseSoundsFourAndChangesNothing) {
    struct Case {
        const char* name;
        uint16_t id;
        uint8_t kind;
        int64_t value0, value1;
        int16_t level;
        int64_t hp, sp;
        uint32_t points;
    };
    // Each row is refused for its own reason. Item 2004 restores SP only, so the missing 100 HP do
    // not help when SP is 50 of 50. Item 2051 is refused although both HP and SP are below their
    // maxima, so its id decides and not the character's state.
    const Case cases[] = {
        {"experience item at level 9999", 3001, kItemKindLevel, 500, 0, 9999, 100, 50, 0},
        {"level item 7101 at level 9999", 7101, kItemKindLevel, 0, 0, 9999, 100, 50, 0},
        {"restore item at full HP and SP", 2003, kItemKindRestore, 50, 50, 10, 200, 50, 0},
        {"restore of SP only at full SP", 2004, kItemKindRestore, 0, 30, 10, 100, 50, 0},
        {"item 2051 on a wounded character", 2051, kItemKindRestore, 50, 50, 10, 100, 20, 0},
        {"points at the cap", 3101, kItemKindPoints, 10, 0, 10, 100, 50, 9999999},
        {"base stats with no positive value", 3201, kItemKindBaseStats, 0, 0, 10, 100, 50, 0},
        {"a kind the window does not apply", 3301, 5, 10, 0, 10, 100, 50, 0},
    };
    for (const Case& c : cases) {
        g_Played.clear();
        stcCharaRecord& chara = g_GameWork.roster[0];
        chara.level = c.level;
        // Keeps experience in step with the level the case sets, so the character is consistent
        // before the use.
        chara.exp = gGetExpForLevel(0, c.level);
        chara.hp = c.hp;
        chara.sp = c.sp;
        chara.points = c.points;
        // Taken after the case's values are set and before the frame runs, so the comparisons
        // below show what the refused use did.
        const stcCharaRecord before = chara;
        bagItem(c.id, c.kind, c.value0, c.value1);

        EXPECT_EQ(frame(true), 0) << c.name << ": the window stays";
        EXPECT_EQ(g_Played, std::vector<int32_t>{4}) << c.name;
        EXPECT_EQ(chara.level, before.level) << c.name;
        EXPECT_EQ(chara.exp, before.exp) << c.name;
        EXPECT_EQ(chara.hp, before.hp) << c.name;
        EXPECT_EQ(chara.sp, before.sp) << c.name;
        EXPECT_EQ(chara.points, before.points) << c.name;
        EXPECT_EQ(g_GameWork.bag[0].itemId, c.id) << c.name << ": the item stays";
        EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 2) << c.name;
        EXPECT_FALSE(gIsEffectPopupActive()) << c.name;
        // After a successful use this second frame would answer -1, so 0 shows that the refusal
        // did not start the closing.
        EXPECT_EQ(frame(), 0) << c.name << ": still open in the next frame";
    }
}

TEST_F(RosterUseWindow, ASuccessfulUseAppliesRemovesAndClosesTheNextFrame) {
    struct Case {
        const char* name;
        uint16_t id;
        uint8_t kind;
        int64_t value0, value1;
        int64_t hp, sp;
        std::string popup;
    };
    // The restore would bring 100 HP to 250 and 50 SP to 60, and both stop at the maxima, 200 and
    // 50; it opens no popup, hence the empty text. The negative amount is still a successful use:
    // sound 51 plays, the item is spent and the popup reads 0.
    const Case cases[] = {
        {"restore capped at the maxima", 2003, kItemKindRestore, 150, 10, 200, 50, ""},
        {"experience", 3001, kItemKindLevel, 5000, 0, 100, 50, "5000 EXP gained"},
        {"points", 3101, kItemKindPoints, 1234, 0, 100, 50, "1234 points"},
        {"a damaged negative amount adds nothing", 3001, kItemKindLevel, -5000, 0, 100, 50, "0 EXP gained"},
    };
    for (const Case& c : cases) {
        // Undoes the case before: the restore left 200 HP, while the following rows expect 100.
        setRoster(3);
        // A popup left from the last case would make the window ignore the decide press.
        endPopups();
        g_Played.clear();
        bagItem(c.id, c.kind, c.value0, c.value1);
        pc_test::TextProbeFont texts;
        EXPECT_EQ(frame(true), 0) << c.name;
        EXPECT_EQ(g_Played, std::vector<int32_t>{51}) << c.name;
        const stcCharaRecord& chara = g_GameWork.roster[0];
        EXPECT_EQ(chara.hp, c.hp) << c.name;
        EXPECT_EQ(chara.sp, c.sp) << c.name;
        EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << c.name << ": removed, leaving its entry empty";
        EXPECT_EQ(g_GameWork.bag[1].itemId, 9) << c.name << ": the next item stays";
        EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1) << c.name;
        const std::vector<std::string> lines = texts.shownLines();
        // The probe never sees spaces, so Drawn() takes them out of the expected text too: "5000
        // EXP gained" is compared as "5000EXPgained". No lines at all count as the empty text.
        EXPECT_EQ(lines.empty() ? std::string() : lines[0], pc_test::Drawn(c.popup)) << c.name;
        endPopups();
        EXPECT_EQ(frame(), -1) << c.name << ": closes in the next frame";
    }
    // The experience raised the level through the recompute.
    setRoster(3);
    // The amount is exactly the distance from the start of level 10 to the start of level 12, so
    // reaching a threshold, without passing it, is enough for the level.
    bagItem(3001, kItemKindLevel, gGetExpForLevel(0, 12) - gGetExpForLevel(0, 10));
    {
        pc_test::TextProbeFont texts;
        frame(true);
        EXPECT_EQ(g_GameWork.roster[0].level, 12);
        const std::vector<std::string> lines = texts.shownLines();
        // With the level raised the popup has two lines, the amount first and text 10261 below it.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], pc_test::Drawn("second line"));
    }

    // Experience stops at 2^56, points at 9,999,999.
    struct Cap {
        uint8_t kind;
        int64_t value;
    };
    // The largest 64-bit amount on top of a value 10 below its cap would overflow a plain
    // addition, so the limit has to be applied without forming that sum.
    for (const Cap& cap : {Cap{kItemKindLevel, INT64_MAX}, Cap{kItemKindPoints, INT64_MAX}}) {
        setRoster(3);
        endPopups();
        // The use before this one was not followed by its closing frame, so the window state is
        // cleared by hand.
        g_RosterUseWindow = {};
        g_GameWork.roster[0].exp = kExpCap - 10;
        g_GameWork.roster[0].points = kPointCap - 10;
        bagItem(3001, cap.kind, cap.value);
        frame(true);
        // The kind, not the item id, picks what grows: both cases use id 3001, and the value the
        // kind does not touch stays 10 below its cap.
        EXPECT_EQ(g_GameWork.roster[0].exp, cap.kind == kItemKindLevel ? kExpCap : kExpCap - 10) << int(cap.kind);
        EXPECT_EQ(g_GameWork.roster[0].points, cap.kind == kItemKindPoints ? kPointCap : kPointCap - 10);
    }
}

TEST_F(RosterUseWindow, Item2002BecomesItem2001AndStaysInTheBag) {
    // The emptied form is created from its mitem.dat row.
    std::vector<uint8_t> items = fixtures::MakePlainMember({fixtures::ItemRow(2001, kItemKindRestore, 0)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    bagItem(2002, kItemKindRestore, 80, 0);
    g_GameWork.roster[0].hp = 150;
    EXPECT_EQ(frame(true), 0);
    EXPECT_EQ(g_Played, std::vector<int32_t>{51});
    // 150 + 80 would be 230, so the maximum of 200 limits this item as well.
    EXPECT_EQ(g_GameWork.roster[0].hp, 200);
    // The emptied form takes the same slot, so the count stays at 2 and the item behind it does
    // not move.
    EXPECT_EQ(g_GameWork.bag[0].itemId, 2001);
    EXPECT_EQ(g_GameWork.bag[1].itemId, 9);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 2) << "not removed";
    EXPECT_EQ(g_GameWork.bag[0].kind, kItemKindRestore) << "made from its row";
    EXPECT_TRUE(gIsItemGradeRegistered(&g_GameWork.bag[0])) << "the emptied form is registered";
    EXPECT_EQ(frame(), -1);
    // The row bytes are local to this test and TearDown() does not clear this table, so it is
    // cleared here before they go.
    g_ItemDat.mClear();
}

TEST_F(RosterUseWindow, TheWheelPagesByFullPagesOfSeven) {
    setRoster(20);
    struct Step {
        uint32_t wheel;
        int32_t top;
    };
    // With 20 characters and 7 rows the last top is 13. The second step down would reach 14 and
    // stops at 13; going up, 13 - 7 gives 6, and the next step stops at 0 instead of going below
    // it.
    const Step steps[] = {
        {kMouseWheelDown, 7}, {kMouseWheelDown, 13}, {kMouseWheelDown, 13},
        {kMouseWheelUp, 6},   {kMouseWheelUp, 0},    {kMouseWheelUp, 0},
    };
    for (const Step& s : steps) {
        mouseAt(600, 300, s.wheel, false);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(g_RosterUseWindow.mTop, s.top) << s.wheel;
        mouseIdle();
    }
    // Fewer characters than rows: the wheel keeps the top at 0.
    setRoster(5);
    mouseAt(600, 300, kMouseWheelDown, false);
    run();
    EXPECT_EQ(g_RosterUseWindow.mTop, 0);
}

TEST_F(RosterUseWindow, ThePointerPicksRows28PixelsApart) {
    setRoster(10);
    struct Case {
        int32_t y;
        int32_t cursor;
        size_t sounds;
    };
    // Row i answers from y 57 + 28 i to 85 + 28 i, the shared edge to the
    // upper row; outside the list the cursor stays.
    const Case cases[] = {{60, 0, 0}, {86, 1, 1}, {85, 0, 2}, {226, 6, 3}, {300, 6, 3}, {140, 2, 4}};
    for (const Case& c : cases) {
        mouseAt(200, c.y, 0, true);
        run();
        EXPECT_EQ(g_RosterUseWindow.mCursor, c.cursor) << c.y;
        EXPECT_EQ(g_Played.size(), c.sounds) << c.y << ": sound 2 when the row changes";
        mouseIdle();
    }
    // A left press on a row uses the item on that row's character.
    bagItem(2003, kItemKindRestore, 10, 0);
    g_GameWork.roster[3].hp = 20;
    // y 146 lies in row 3, which runs from 141 to 169. One press both moves the cursor there from
    // row 2 and uses the item, taking that character from 20 HP to 30.
    mouseAt(200, 57 + 28 * 3 + 5, kMouseLeftPress, true);
    run();
    EXPECT_EQ(g_RosterUseWindow.mCursor, 3);
    EXPECT_EQ(g_GameWork.roster[3].hp, 30);
}

TEST_F(RosterUseWindow, CloseSoundsThreeAndTheNextOpeningStartsAtTheTop) {
    setRoster(20);
    // Drops the request SetUp() made, so the return to the top checked below has to come from the
    // close.
    g_RosterUseWindow.mResetRequest = 0;
    g_RosterUseWindow.mCursor = 4;
    g_RosterUseWindow.mTop = 7;
    struct Case {
        const char* name;
        bool cancel;
        uint32_t mouse;
    };
    const Case cases[] = {{"cancel", true, 0}, {"right click", false, kMouseRightPress}};
    for (const Case& c : cases) {
        g_Played.clear();
        // Set again for each case, because the reopening at the end of the case before left both
        // at 0.
        g_RosterUseWindow.mCursor = 4;
        g_RosterUseWindow.mTop = 7;
        if (c.mouse) {
            mouseAt(300, 300, c.mouse, false);
        } else {
            press(g_CancelButton);
            poll();
        }
        EXPECT_EQ(run(), -1) << c.name;
        EXPECT_EQ(g_Played, std::vector<int32_t>{3}) << c.name;
        // The right click put kMouseRightPress here before the run. With it cleared, whatever
        // reads the mouse later in the same frame does not act on the same click.
        EXPECT_EQ(mouse.mEvents, 0u) << c.name << ": the mouse events are consumed";
        mouseIdle();
        // Polls with nothing pressed, so the cancel is over and the next run opens the window
        // instead of closing it again.
        poll();
        run();
        EXPECT_EQ(g_RosterUseWindow.mCursor, 0) << c.name;
        EXPECT_EQ(g_RosterUseWindow.mTop, 0) << c.name;
    }
}

// The base menu's party list, over the bag, through the game's own hooks:
// it applies the item the bag handed it, and once it closes the menu is back
// at the bag, so that backing out of the bag leaves it instead of opening
// the party list again.
TEST_F(RosterUseWindow, TheBaseMenuPartyListAppliesTheItemAndReturnsToTheBag) {
    gInstallGameHooks();
    bagItem(2003, kItemKindRestore, 10, 0);
    g_FieldMenuState.mState = FIELD_MENU_PARTY_PICK;
    // The bag is the mode underneath and the party list is pushed on top of it, which is why
    // closing the list leads back to the bag.
    gSetBaseFieldMode(kBaseModeBag);
    gPushBaseFieldMode(kBaseModePartyList);
    press(g_DecideButton);
    poll();
    EXPECT_TRUE(gBaseMenuScreenStep(kBaseModePartyList));
    // The menu step runs the window itself and bypasses run(), so the sounds have to be collected
    // here.
    for (int32_t n : gamesound::EffectSound::takeStarted()) g_Played.push_back(n);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "used up";
    EXPECT_EQ(g_Played, std::vector<int32_t>{51});
    // The use and the close take separate frames: the item is already gone, but the list is still
    // the current mode.
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModePartyList);
    endPopups();
    poll();
    EXPECT_TRUE(gBaseMenuScreenStep(kBaseModePartyList));
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeBag) << "closed the frame after the use";
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_BAG);
    EXPECT_FALSE(gBaseScreenHooks().mIsPartyPick());
    // TearDown() does not reset the field menu state, the base mode or the hooks, so the test puts
    // them back itself.
    g_FieldMenuState = {};
    gSetBaseFieldMode(0);
    gRemoveGameHooks();
}

TEST_F(RosterUseWindow, NothingHappensWhileAPopupIsShown) {
    bagItem(2003, kItemKindRestore, 10, 0);
    gEffectMessageWindow(-1, 164, -1, 1, 60, nullptr, "shown", nullptr, 0);
    // The item would raise HP from 100 to 110 if the press got through. The window still answers
    // 0, so waiting for a popup does not close it.
    EXPECT_EQ(frame(true), 0);
    EXPECT_TRUE(g_Played.empty());
    EXPECT_EQ(g_GameWork.roster[0].hp, 100);
}

TEST(RosterUseTests, TheBattleScreensTestsAndTheKinds) {
    stcCharaRecord chara;
    chara.mClear();
    stcItemWork item;
    struct Case {
        uint16_t id;
        int16_t level;
        uint32_t points;
        bool level_ok, points_ok;
    };
    // Only 7101 is held back by level 9999 and only 7102 by 9999999 points; one below either limit
    // still passes. Items 3001 and 3101 pass both tests even at the limits, although the window
    // refuses such uses when they are tried, so a yes here does not mean that the use will
    // succeed.
    const Case cases[] = {
        {7101, 9998, 0, true, true},      {7101, 9999, 0, false, true}, {3001, 9999, 0, true, true},
        {7102, 1, 9999998, true, true},   {7102, 1, 9999999, true, false}, {3101, 1, 9999999, true, true},
    };
    for (const Case& c : cases) {
        item.itemId = c.id;
        chara.level = c.level;
        chara.points = c.points;
        EXPECT_EQ(gCanUseLevelItemOn(&item, &chara), c.level_ok) << c.id << " " << c.level;
        EXPECT_EQ(gCanUsePointItemOn(&item, &chara), c.points_ok) << c.id << " " << c.points;
    }
    // Of the kinds 0 to 39 exactly four are accepted. Kind 5, which the window refuses to apply in
    // the failed uses above, is among the rest.
    for (int kind = 0; kind < 40; ++kind) {
        item.kind = uint8_t(kind);
        EXPECT_EQ(gIsRosterUseItem(&item), kind == 20 || kind == 27 || kind == 28 || kind == 29) << kind;
    }
}

}  // namespace

namespace {

// New entries of the unlocked-class list announced in rows of three, each
// row 120 frames after the last with its sound effect 25.
TEST_F(RosterUseWindow, UnlockedEntriesAreAnnouncedInRowsOfThree) {
    struct Case {
        int32_t count;
        int32_t rows;
    };
    // The number of rows is the count divided by three, rounded up: 5 entries fill one row and
    // start a second, and 7 need a third.
    const Case cases[] = {{1, 1}, {3, 1}, {5, 2}, {7, 3}};
    for (const Case& c : cases) {
        endPopups();
        // The popups and the queued sounds of the case before are dropped, so that the counts
        // below belong to this case alone.
        gResetSoundQueues();
        g_RosterUseWindow.mAnnounce = 1;
        g_RosterUseWindow.mAnnounceFirst = 10;
        g_RosterUseWindow.mAnnounceCount = c.count;
        // The entries name the class of the bound row (class 1).
        for (int32_t i = 0; i < c.count; ++i) g_GameWork.unlockedClasses[10 + i].classId = 1;
        EXPECT_EQ(frame(), 0) << c.count;
        EXPECT_EQ(g_RosterUseWindow.mAnnounce, 0) << c.count << ": the mode ends";
        // The popups are created in the same frame that ends the announce mode. For 5 entries that
        // makes 5 name popups and 2 sound tasks, so 7 draw callbacks.
        EXPECT_EQ(g_EffectCharaPopupCount, c.count);
        // One name popup an entry and one delayed sound task a row.
        EXPECT_EQ(gGetDrawCallbackCount(), c.count + c.rows) << c.count;
        EXPECT_TRUE(gIsEffectPopupActive());
        EXPECT_EQ(frame(true), 0) << "input waits while the names are shown";
        EXPECT_TRUE(g_Played.empty());
    }
    gResetSoundQueues();
    // An announcement past the end of the list stops at its end.
    endPopups();
    g_RosterUseWindow.mAnnounce = 1;
    // Two entries are left from this index to the end of the list, so of the 50 asked for just 2
    // are announced.
    g_RosterUseWindow.mAnnounceFirst = kUnlockedClassCapacity - 2;
    g_RosterUseWindow.mAnnounceCount = 50;
    for (int32_t i = kUnlockedClassCapacity - 2; i < kUnlockedClassCapacity; ++i) g_GameWork.unlockedClasses[i].classId = 1;
    frame();
    EXPECT_EQ(g_EffectCharaPopupCount, 2);
    gResetSoundQueues();
}

}  // namespace
