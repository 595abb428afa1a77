// The event viewer over a fixture EventViewer.dat: the pages its rows make
// (out of key order, flag conditions, page capacities, titles only from
// title rows), and task 51 from the page list to a replay.

#include "game/rt560e/screens/menu/event_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace event_viewer_test {

using fixtures::EventViewerFields;
using fixtures::EventViewerRow;
using game_test::BoundTable;

// SetUp sets kSeen and leaves kSkipped clear, so one condition flag holds and the other does not.
constexpr uint16_t kSeen = 4000;
constexpr uint16_t kSkipped = 4001;

class EventViewer : public ::testing::Test {
protected:
    void SetUp() override {
        cursortest::InstallFakeServices();
        // Clearing comes first, so kSeen is the one flag set when a test begins. A flag found set
        // later, such as 3836, was set by the viewer.
        gClearGameFlags();
        gSetGameFlag(kSeen);
    }
    void TearDown() override {
        gClearGameFlags();
        cursortest::ReleaseButtons();
        cursortest::RemoveFakeServices();
    }
};

// The rows of page p's entries, in order.
std::vector<int32_t> EntryRows(int32_t page) {
    // Pages count from 1 and the arrays from 0, hence page - 1. The result holds row positions in
    // the table, which the numbers beside the rows in Rows() give.
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < g_EventViewerPageCounts[page - 1]; ++i) rows.push_back(g_EventViewerEntries[page - 1][i].mRow);
    return rows;
}

// An event's page is its key divided by 100: 150 and 120 both give page 1, 450 gives page 4. Keys
// 1 and 2 name the page they title. Order matters between pages and not within one, so 120 is kept
// after 150, but 250 would go back from page 4 to page 2 and is dropped.
std::vector<uint8_t> Rows() {
    std::vector<fixtures::RowBytes> rows = {
        EventViewerRow({.key = 1, .text = "Prologue"}),                                       // 0: titles page 1
        EventViewerRow({.key = 2, .text = "Chapter"}),                                        // 1: titles page 2
        EventViewerRow({.key = 150, .talk = 10, .text = "Start"}),                            // 2: page 1
        EventViewerRow({.key = 120, .talk = 11, .text = "Earlier key, same page"}),           // 3: page 1
        EventViewerRow({.key = 160, .talk = 1291, .text = "Never"}),                          // 4: talk 1291
        EventViewerRow({.key = 170, .talk = 12, .text = "Needs", .required = {kSkipped}}),    // 5: flag not set
        EventViewerRow({.key = 180, .talk = 13, .text = "Forbidden", .forbidden = {kSeen}}),  // 6: forbidden set
        EventViewerRow({.key = 190, .talk = 14, .text = "Seen", .required = {kSeen}}),        // 7: page 1
        EventViewerRow({.key = 450, .talk = 15, .text = "Later"}),                            // 8: page 4
        EventViewerRow({.key = 250, .talk = 16, .text = "Too late"}),                         // 9: dropped
    };
    // Page 5: 49 events, the last left out; its flags to set and clear.
    for (int32_t i = 0; i < 49; ++i) {
        // Keys 500 to 548 all fall on page 5, one event more than its 48 places. Each row names
        // five flags to set where an entry keeps four, so 4104 must be lost.
        rows.push_back(EventViewerRow({.key = static_cast<uint16_t>(500 + i),
                                       .talk = 100 + i,
                                       .text = "E" + std::to_string(i),
                                       .set = {4100, 4101, 4102, 4103, 4104},
                                       .cleared = {kSeen}}));
    }
    rows.push_back(EventViewerRow({.key = 3300, .talk = 17, .text = "No page"}));  // past 32 pages
    return fixtures::MakePlainMember(rows);
}

TEST_F(EventViewer, RowsMakeTheirPages) {
    BoundTable table(&g_EventViewerData, Rows());
    EXPECT_EQ(gBuildEventViewerPages(), 1);
    EXPECT_TRUE(gCheckGameFlag(3836));
    // Rows 4, 5 and 6 also have keys of page 1 but are left out, by talk 1291, a missing required
    // flag and a set forbidden flag.
    EXPECT_EQ(EntryRows(1), (std::vector<int32_t>{2, 3, 7}));
    EXPECT_EQ(EntryRows(2), std::vector<int32_t>{}) << "a smaller key after a larger one is dropped";
    EXPECT_EQ(EntryRows(4), std::vector<int32_t>{8});
    EXPECT_EQ(g_EventViewerPageCounts[4], kEventViewerEntriesPerPage);
    // Pages 1, 4 and 5. Page 2 has a title row but no event left, so it is not listed.
    ASSERT_EQ(g_EventViewerPageListCount, 3);
    const struct {
        int32_t page;
        const char* title;
        int32_t count;
    } pages[] = {{1, "Prologue", 3}, {4, nullptr, 1}, {5, nullptr, 48}};
    for (int32_t i = 0; i < 3; ++i) {
        const stcEventViewerPage& p = g_EventViewerPages[i];
        EXPECT_EQ(p.mPage, pages[i].page);
        EXPECT_EQ(p.mCount, pages[i].count);
        // Pages 4 and 5 have no title row of their own, so their title must stay null instead of
        // showing an event's text.
        if (pages[i].title == nullptr) {
            EXPECT_EQ(p.mTitle, nullptr) << "row " << p.mTitleRow << " is an event, not a title";
        } else {
            EXPECT_STREQ(p.mTitle, pages[i].title);
        }
    }
    // Index 4 is page 5 and entry 0 its first event, the row with key 500.
    const stcEventViewerEntry& e = g_EventViewerEntries[4][0];
    EXPECT_EQ(e.mTalk, 100);
    EXPECT_EQ(e.mSetCount, 4) << "counts above 4 count as 4";
    EXPECT_STREQ(e.mText, "E0");
}

TEST_F(EventViewer, TheTaskReplaysAChosenEvent) {
    BoundTable table(&g_EventViewerData, Rows());
    gEventViewerSetupTask(0);
    gEventViewerTask(0);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerPages);
    // Down twice to page 5, decide: its events.
    for (int32_t i = 0; i < 2; ++i) {
        // One press for each task call: the list holds pages 1, 4 and 5, so two presses go from
        // the first to the third.
        cursortest::SetButtons({}, {{1, 2}});
        gEventViewerTask(1);
    }
    cursortest::SetButtons({}, {{8, 2}});
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerEvents);
    // The page number less one, not the position in the list, which would be 2.
    EXPECT_EQ(g_EventViewerState.mChosenPage, 4);
    // The cursor has not moved in the event list, so this chooses the first event, E0, whose flags
    // are checked below.
    cursortest::SetButtons({}, {{8, 2}});
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerConfirm);
    cursortest::SetButtons({}, {{8, 2}});
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerFadeOut);
    // From here the task goes on without buttons, one state for each call: fade out, replay,
    // replaying, then the event list.
    cursortest::ReleaseButtons();
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerReplay);
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerReplaying);
    EXPECT_TRUE(gCheckGameFlag(2900));
    for (int32_t f : {4100, 4101, 4102, 4103}) EXPECT_TRUE(gCheckGameFlag(f)) << f;
    EXPECT_FALSE(gCheckGameFlag(4104)) << "only the four flag slots";
    // SetUp had set this flag, so finding it clear shows that the event's list of flags to clear
    // was applied.
    EXPECT_FALSE(gCheckGameFlag(kSeen));
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerEvents) << "back to the event list after the talk";
    // Cancel twice: the page list, then the viewer is left.
    cursortest::SetButtons({}, {{7, 2}});
    gEventViewerTask(1);
    EXPECT_EQ(g_EventViewerState.mState, kEventViewerPages);
    cursortest::SetButtons({}, {{7, 2}});
    gEventViewerTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(g_EventViewerState.mLeaving, 1);
    // Building the pages sets this flag, and leaving the viewer must clear it again.
    EXPECT_FALSE(gCheckGameFlag(3836));
}

}  // namespace event_viewer_test
