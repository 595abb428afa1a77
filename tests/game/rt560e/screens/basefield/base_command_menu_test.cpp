// The base command menu: which rows the flags offer, grey and disable, the
// cursor's wrap-around, the refusals, the sub-menus and the base switch,
// driven through the program's game buttons over the cursor tests' input.

#include "game/rt560e/screens/basefield/base_command_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_screen_hooks.h"
#include "game/rt560e/screens/basefield/ministry_posts.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// Button numbers, used as keys of the map given to Frame. The value beside a key is the press
// state; the cursor test moves with both 1 and 2.
constexpr int32_t kMenuDecide = 8;
constexpr int32_t kMenuCancel = 7;
constexpr int32_t kMenuUp = 3;
constexpr int32_t kMenuDown = 1;

// The recorded sounds tell the outcomes apart: 2 for a cursor move, 3 for cancel and 4 for a
// refusal.
std::vector<int32_t> g_MenuSounds;
// Counts the help bar draws, which lets a test see whether a frame drew the menu or skipped its
// draw.
int32_t g_MenuHelpBars = 0;
std::vector<std::string> g_MenuMessages;
void MenuSound(int32_t n) { g_MenuSounds.push_back(n); }
void MenuHelpBar(const char*) { ++g_MenuHelpBars; }
// Keeps both lines of a message in one string, split by a bar. A null line is stored as empty,
// because std::string must not be built from a null pointer.
void MenuMessage(int32_t, int32_t, const int32_t*, const char* a, const char* b) {
    g_MenuMessages.push_back(std::string(a != nullptr ? a : "") + "|" + (b != nullptr ? b : ""));
}

// The menu works on global state, so SetUp and TearDown both load the saved game work image and
// clear the flags, and no test sees the counts or flags of another.
class BaseCommandMenu : public ::testing::Test {
protected:
    void SetUp() override {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        gClearGameFlags();
        cursortest::InstallFakeServices();
        gSetSePlayedHook(MenuSound);
        // Starts from the hooks in force and replaces just the two that are recorded. The struct
        // is a fixture member, so its address stays valid until TearDown takes the hooks out.
        hooks = gBaseScreenHooks();
        hooks.mDrawBottomHelpBar = MenuHelpBar;
        hooks.mMessageWindow = MenuMessage;
        gSetBaseScreenHooks(&hooks);
        g_MenuSounds.clear();
        g_MenuMessages.clear();
        g_MenuHelpBars = 0;
        g_BaseCommandRow = 0;
        g_BaseMenuHidden = 0;
        g_CommandSubMenu = stcCommandSubMenu{};
        gSetBaseFieldMode(kBaseModeCommandMenu);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        gSetBaseScreenHooks(nullptr);
        gSetSePlayedHook(nullptr);
        cursortest::RemoveFakeServices();
        gClearGameFlags();
        g_BaseMenuHidden = 0;
        g_CommandSubMenu = stcCommandSubMenu{};
        gSetBaseFieldMode(kBaseModeWalk);
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    // Runs one frame with a newly built menu object. What must last between frames therefore lives
    // in globals such as g_BaseCommandRow and g_CommandSubMenu. The object is kept in last so that
    // a test can read its rows, and the buttons are released so that a press doesn't reach the
    // next frame.
    int32_t Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        clsBaseCommandMenu menu;
        const int32_t answer = gBaseCommandMenuStep(&menu);
        last = menu;
        cursortest::ReleaseButtons();
        return answer;
    }
    // Clears the layout before placing anything, so a room from an earlier case can't linger.
    static void PlaceTortureRoom(bool placed) {
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        if (!placed) return;
        layout.pieces[0].id = 27;
        layout.pieces[0].placed = 1;
        layout.pieceCount = 1;
    }
    stcBaseScreenHooks hooks{};
    clsBaseCommandMenu last;
};

// Each case: the flags set, then per command id whether it is offered (-1
// left out), enabled and greyed.
TEST_F(BaseCommandMenu, TheFlagsDecideTheRowsOfferedGreyedAndDisabled) {
    struct Row {
        int32_t id, enabled, greyed;
    };
    // room: the torture room's committee (27) is placed (flag 4156 follows
    // it) with `guests` guests.
    const struct {
        std::vector<int32_t> flags;
        bool room;
        int16_t guests;
        std::vector<Row> rows;  // the rows to check
        // The total depends on command 7: the placed room brings it in and makes 11 rows, while
        // flag 2246 takes it out again and leaves 10 even with the room there.
        int32_t count;
    } cases[] = {
        {{}, false, 0, {{0, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}, {7, -1, 0}, {8, 0, 1}, {10, 1, 0}}, 10},
        {{}, true, 0, {{7, 0, 0}, {8, 0, 1}}, 11},
        {{}, true, 2, {{7, 1, 0}}, 11},
        {{2246}, true, 2, {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {7, -1, 0}, {5, 1, 0}}, 10},
        {{2513}, false, 0, {{3, 0, 1}, {4, 0, 1}}, 10},
        {{2510, 2245}, false, 0, {{0, 0, 1}, {8, 1, 0}}, 10},
    };
    for (const auto& c : cases) {
        // Flags would otherwise add up from case to case. Flags, room and guests must all be set
        // before mBuild, which works out the rows from them.
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        PlaceTortureRoom(c.room);
        g_GameWork.guestCount = c.guests;
        clsBaseCommandMenu menu;
        menu.mBuild();
        EXPECT_EQ(menu.count, c.count) << c.flags.size();
        for (const Row& r : c.rows) {
            const int32_t at = menu.mFindRow(r.id);
            if (r.enabled < 0) {
                EXPECT_EQ(at, -1) << "command " << r.id;
                continue;
            }
            // Stops the test before a missing row's -1 is used as an index into enabled and
            // greyed.
            ASSERT_GE(at, 0) << "command " << r.id;
            EXPECT_EQ(menu.enabled[at], r.enabled) << "command " << r.id;
            EXPECT_EQ(menu.greyed[at], r.greyed) << "command " << r.id;
        }
    }
    // With command 7 left out on the second base the rows after it move up
    // by one.
    gClearGameFlags();
    // With the room placed, command 7 is offered and command 8 sits at row 8. Flag 2246 then drops
    // 7, so 8 moves to row 7 and command 10 to row 9.
    PlaceTortureRoom(true);
    clsBaseCommandMenu menu;
    menu.mBuild();
    EXPECT_EQ(menu.mFindRow(8), 8);
    gSetGameFlag(2246);
    menu.mBuild();
    EXPECT_EQ(menu.mFindRow(8), 7);
    EXPECT_EQ(menu.ids[9], 10);
}

TEST_F(BaseCommandMenu, TheCursorWrapsBothWays) {
    // SetUp leaves the cursor on row 0, so one step up must land on the last row and one step down
    // must return to 0.
    Frame({{kMenuUp, 2}});
    EXPECT_EQ(g_BaseCommandRow, last.count - 1);
    Frame({{kMenuDown, 2}});
    EXPECT_EQ(g_BaseCommandRow, 0);
    Frame({{kMenuDown, 1}});
    EXPECT_EQ(g_BaseCommandRow, 1);
    EXPECT_EQ(g_MenuSounds, (std::vector<int32_t>{2, 2, 2}));
}

TEST_F(BaseCommandMenu, ADisabledCommandIsRefusedAndCancelCloses) {
    // Command 4 (row 4) is disabled without a special post in use.
    g_BaseCommandRow = 4;
    // The answer 0 means that the menu stays open; the cancel below answers 1.
    EXPECT_EQ(Frame({{kMenuDecide, 2}}), 0);
    EXPECT_EQ(g_MenuSounds, std::vector<int32_t>{4});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    // Set to -1 first so that the change to 0 on cancel can be seen.
    g_CameraFollowTarget = -1;
    EXPECT_EQ(Frame({{kMenuCancel, 2}}), 1);
    EXPECT_EQ(g_CameraFollowTarget, 0);
    EXPECT_EQ(g_MenuSounds.back(), 3);
}

TEST_F(BaseCommandMenu, CommandsPushTheirModes) {
    const struct {
        int32_t id;
        int32_t mode;
        int32_t depth;
    } cases[] = {{5, kBaseModeBag, 1}, {6, kBaseModeCharaList, 1}, {3, kBaseModeMinistryOpen, 1}};
    for (const auto& c : cases) {
        // Undoes the push of the case before, so each command starts from the menu mode and ends
        // at depth 1 with that mode beneath it.
        gSetBaseFieldMode(kBaseModeCommandMenu);
        clsBaseCommandMenu menu;
        menu.mBuild();
        // The row is looked up by command id, since rows shift when a command is left out.
        g_BaseCommandRow = menu.mFindRow(c.id);
        Frame({{kMenuDecide, 2}});
        EXPECT_EQ(gGetBaseFieldMode(), c.mode) << "command " << c.id;
        EXPECT_EQ(g_BaseFieldModeDepth, c.depth) << "command " << c.id;
        EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeCommandMenu);
    }
    // The character list on the second base without characters there.
    gSetGameFlag(2246);
    gSetBaseFieldMode(kBaseModeCommandMenu);
    g_GameWork.charas2Count = 0;
    clsBaseCommandMenu menu;
    menu.mBuild();
    g_BaseCommandRow = menu.mFindRow(6);
    // Drops the sounds of the three commands above, leaving just the refusal to compare. The
    // messages are not cleared, so the count of 1 also shows that those commands posted none.
    g_MenuSounds.clear();
    Frame({{kMenuDecide, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(g_MenuSounds, std::vector<int32_t>{4});
    EXPECT_EQ(g_MenuMessages.size(), 1u);
}

// Sub-menu entry 5 switches the base side, hides the menu and skips the
// frame's draw; the hidden menu then does nothing.
TEST_F(BaseCommandMenu, TheBaseSwitchHidesTheMenuAndSkipsTheDraw) {
    // Flag 2245 makes command 8 selectable; without it the row is disabled and greyed.
    gSetGameFlag(2245);
    clsBaseCommandMenu menu;
    menu.mBuild();
    g_BaseCommandRow = menu.mFindRow(8);
    Frame({{kMenuDecide, 2}});
    ASSERT_EQ(g_CommandSubMenu.open, 1);
    ASSERT_EQ(g_CommandSubMenu.kind, 1);
    ASSERT_EQ(g_CommandSubMenu.count, 3);
    EXPECT_EQ(g_CommandSubMenu.ids[2], 5);
    // Two steps down take the sub-menu cursor from entry 0 to entry 2, which holds id 5.
    Frame({{kMenuDown, 2}});
    Frame({{kMenuDown, 2}});
    ASSERT_EQ(g_CommandSubMenu.cursor, 2);
    g_MenuHelpBars = 0;
    EXPECT_EQ(Frame({{kMenuDecide, 2}}), 0);
    EXPECT_NE(gCheckGameFlag(2246), 0);
    EXPECT_EQ(g_BaseMenuHidden, 1);
    EXPECT_EQ(g_CommandSubMenu.open, 0);
    EXPECT_EQ(g_MenuHelpBars, 0) << "the frame of the switch draws nothing";
    g_MenuSounds.clear();
    // The same press that switched the base now gives no sound and no draw, because
    // g_BaseMenuHidden is still 1.
    EXPECT_EQ(Frame({{kMenuDecide, 2}}), 0);
    EXPECT_TRUE(g_MenuSounds.empty());
    EXPECT_EQ(g_MenuHelpBars, 0);
}

TEST_F(BaseCommandMenu, TheSubMenuExplainsItsRefusals) {
    gSetGameFlag(2245);
    g_GameWork.charas2Count = 40;
    g_GameWork.guestCount = 16;
    g_GameWork.rosterCount = 64;
    // Opens the sub-menu by setting its fields directly, without going through command 8.
    g_CommandSubMenu.kind = 1;
    g_CommandSubMenu.open = 1;
    gBuildCommandSubMenu();
    ASSERT_EQ(g_CommandSubMenu.enabled[0], 1);  // 40 + 16 < 64
    ASSERT_EQ(g_CommandSubMenu.enabled[1], 0);  // a full roster
    g_CommandSubMenu.cursor = 1;
    Frame({{kMenuDecide, 2}});
    EXPECT_EQ(g_MenuSounds, std::vector<int32_t>{4});
    ASSERT_EQ(g_MenuMessages.size(), 1u);
    EXPECT_NE(g_MenuMessages[0].find('|'), std::string::npos);
    // The second base full: entry 3 refused with its two lines.
    g_GameWork.charas2Count = 48;
    // 48 + 16 = 64 is no longer below 64. The sub-menu isn't rebuilt by the test here, so the
    // refusal shows that the frame itself goes by the new count.
    g_CommandSubMenu.cursor = 0;
    Frame({{kMenuDecide, 2}});
    EXPECT_EQ(g_MenuMessages.size(), 2u);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
}

// The transfer to the second base dismisses into the roster's departed
// area: a dismissed character there opens the transfer back.
TEST_F(BaseCommandMenu, ADismissedCharacterOpensTheTransferBack) {
    gSetGameFlag(2245);
    g_GameWork.charas2Count = 0;
    g_GameWork.guestCount = 0;
    g_GameWork.tailGuestCount = 0;
    g_GameWork.rosterCount = 3;
    g_GameWork.reservedPlaces = 0;
    // Twelve usable seats on the floor (five held for the story's
    // characters): room for more.
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 12;
    for (int32_t i = 0; i < 12; ++i) {
        g_GameWork.seats[i].seatType = 1;
        g_GameWork.seats[i].flag95 = 1;
    }
    g_CommandSubMenu.kind = 1;
    g_CommandSubMenu.open = 1;
    gBuildCommandSubMenu();
    ASSERT_EQ(g_CommandSubMenu.ids[1], 4);
    EXPECT_EQ(g_CommandSubMenu.enabled[1], 0) << "nobody on the second base";
    // A dismissal moves one character from the roster to the departed, so both counts change
    // together and the total stays 3.
    g_GameWork.tailGuestCount = 1;  // one character dismissed
    g_GameWork.rosterCount = 2;
    // The enabled entries are worked out when the sub-menu is built, so the new counts show after
    // a rebuild.
    gBuildCommandSubMenu();
    EXPECT_EQ(g_CommandSubMenu.enabled[1], 1);
    g_CommandSubMenu.cursor = 1;
    Frame({{kMenuDecide, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTransferFrom);
}

}  // namespace
