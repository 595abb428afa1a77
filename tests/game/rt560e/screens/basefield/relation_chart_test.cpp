// The relationship chart over a room hosted by piece 4 (committee 4, group
// 4) with three members, character 0 leading: slot navigation, decide and
// clear, the refusals, and partners picked through the program's own group
// member picker with the game's hooks installed.

#include "game/rt560e/screens/basefield/ministry_posts.h"
#include "game/rt560e/screens/basefield/relation_chart.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_screen_hooks.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/one_room_layout.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::RelatedChartRow;
using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

// Keys of the button map a test hands to Frame, each paired with 2 for a press; buttons 0, 2 and 9
// are written as bare numbers in the tests.
constexpr int32_t kChartDecide = 8;
constexpr int32_t kChartCancel = 7;
constexpr int32_t kChartUp = 3;
constexpr int32_t kChartDown = 1;

// Globals because the two recorders below are free functions with no fixture to write to; SetUp
// empties both, so a test sees just its own sounds and messages.
std::vector<int32_t> g_ChartSounds;
std::vector<std::string> g_ChartMessages;
void ChartSound(int32_t n) { g_ChartSounds.push_back(n); }
// Joins both texts with a bar and takes null as empty, so a message without a second text is
// expected as "text|".
void ChartMessageSeen(int32_t, int32_t, const int32_t*, const char* a, const char* b) {
    g_ChartMessages.push_back(std::string(a != nullptr ? a : "") + "|" + (b != nullptr ? b : ""));
}

// A null text becomes an empty string here, since building a std::string from a null pointer is
// undefined.
std::string Text(uint32_t id) {
    const char* text = gGetText(id);
    return text != nullptr ? text : "";
}

// Eight rows for the eight slots, with row id = slot + 1; the one row with a note is id 3, which
// the fulfilled slot test reads back.
std::vector<uint8_t> ChartRows() {
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t id = 1; id <= 8; ++id) {
        rows.push_back(RelatedChartRow({.id = id,
                                        .threshold = 3,
                                        .pendingText = "open " + std::to_string(id),
                                        .establishedText = "done " + std::to_string(id),
                                        .note = id == 3 ? "already tied" : "",  // slot 2's row
                                        .name = "tie " + std::to_string(id)}));
    }
    return fixtures::MakePlainMember(rows);
}

// Tests set g_MinistryRow to choose a slot, run single frames through Frame or Tie, and then read
// the leader's relation, the mode and the recorded sounds and messages.
class RelationChart : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading a fresh record image comes first, because the roster and layout set up below are
        // written over it.
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        gClearGameFlags();
        gInstallGameHooks();
        cursortest::InstallFakeServices();
        // The hooks are copied after gInstallGameHooks has run, so replacing the message window
        // leaves the others as the game installed them.
        hooks = gBaseScreenHooks();
        hooks.mMessageWindow = ChartMessageSeen;  // observed, not drawn
        gSetBaseScreenHooks(&hooks);
        gSetSePlayedHook(ChartSound);
        g_ChartSounds.clear();
        g_ChartMessages.clear();
        for (int32_t r = 0; r < kRosterCapacity; ++r) {
            g_GameWork.roster[r].mClear();
            g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
            // Numbers of 1000 + r let a test tell from the stored partner which roster entry was
            // picked: roster 2 gives 1002.
            g_GameWork.roster[r].charaNumber = 1000 + r;
            g_GameWork.roster[r].seatIndex = -1;
            g_GameWork.roster[r].relation.mReset();
        }
        // One more than the room's three members, so roster 3 exists without belonging to the
        // group.
        g_GameWork.rosterCount = 4;
        g_GameWork.charas2Count = 0;
        g_GameWork.guestCount = 0;
        g_GameWork.tailGuestCount = 0;
        fixtures::UseOneRoomLayout(4, 3, 0);
        // The walk mode lies under the chart, which is why leaving the chart is expected to end in
        // the walk mode.
        gSetBaseFieldMode(kBaseModeWalk);
        gPushBaseFieldMode(kBaseModeRelationChart);
        g_MinistryRow = 0;
        gFieldMenuReset();
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        gSetSePlayedHook(nullptr);
        cursortest::RemoveFakeServices();
        gRemoveGameHooks();
        gSetBaseFieldMode(kBaseModeWalk);
        g_MinistryRow = 0;
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    // One frame of the current mode (270 or 271) with the buttons pressed.
    void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        // The mode is read once, before the step: a decide that opens the picker still runs as a
        // chart step, and the picker first steps in the next Frame. Releasing the buttons
        // afterwards keeps a press to one step.
        cursortest::SetButtons({}, pressed);
        if (gGetBaseFieldMode() == kBaseModeRelationPartner) {
            gRelationPartnerStep(&g_BaseField);
        } else {
            gRelationChartStep(&g_BaseField);
        }
        cursortest::ReleaseButtons();
    }
    // Decide on slot `slot`, then pick the group's member at `position`.
    void Tie(int32_t slot, int32_t position) {
        // Takes two frames, one to open the picker and one to decide in it. The list position is
        // set between them, with the top at 0 so that the cursor alone names the member. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        g_MinistryRow = slot;
        Frame({{kChartDecide, 2}});
        ASSERT_EQ(gGetBaseFieldMode(), kBaseModeRelationPartner);
        g_FieldMenuState.mCharaTop = 0;
        g_FieldMenuState.mCharaCursor = position;
        Frame({{kChartDecide, 2}});
    }
    static stcCharaRelation& Leader() { return g_GameWork.roster[0].relation; }

    stcBaseScreenHooks hooks{};
    // Declared before mCommittees because members are initialised in declaration order and the
    // table is bound to these bytes. Both tables are bound in the constructor, before SetUp builds
    // the layout.
    std::vector<uint8_t> mCommitteeBytes = fixtures::MakeCommitteeGroupMember({{4, 4}});
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mCommitteeBytes};
    BoundTable<clsDataBase<stcRelatedChartData>> mRows{&g_RelatedChartData, ChartRows()};
};

TEST_F(RelationChart, TheLeaderIsTheGroupsLeaderWhileAMember) {
    EXPECT_EQ(gGetRelationChartLeader(), &g_GameWork.roster[0]);
    // Index 3 lies within the roster count of 4, so the null result comes from membership and not
    // from the range.
    g_GameWork.baseLayout.groups[0].leader = 3;  // not a member
    EXPECT_EQ(gGetRelationChartLeader(), nullptr);
    g_GameWork.baseLayout.groups[0].leader = kNoLayoutMember;
    EXPECT_EQ(gGetRelationChartLeader(), nullptr);
}

TEST_F(RelationChart, RowsWrapAndButtonsZeroAndTwoCrossSides) {
    const struct {
        int32_t from;
        int32_t button;
        int32_t to;
    } cases[] = {{0, kChartUp, 7}, {7, kChartDown, 0}, {2, kChartDown, 3}, {1, 0, 5}, {6, 2, 2}};
    for (const auto& c : cases) {
        g_MinistryRow = c.from;
        g_ChartSounds.clear();
        Frame({{c.button, 2}});
        EXPECT_EQ(g_MinistryRow, c.to) << c.from << " button " << c.button;
        EXPECT_EQ(g_ChartSounds, std::vector<int32_t>{2});
    }
}

TEST_F(RelationChart, WithoutALeaderEveryDecideIsRefused) {
    g_GameWork.baseLayout.groups[0].leader = kNoLayoutMember;
    Frame({{kChartDecide, 2}});
    // Button 9 needs a leader as well: each press gives sound 4, and the unchanged mode shows that
    // no picker opened.
    Frame({{9, 2}});
    EXPECT_EQ(g_ChartSounds, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeRelationChart);
}

TEST_F(RelationChart, APickedPartnerTiesTheSlot) {
    // Position 2 in the member list is roster 2, hence partner 1002. State 0 marks the new tie as
    // open; mEstablishSlot turns it to 1.
    Tie(3, 2);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeRelationChart);
    EXPECT_EQ(Leader().active[3], 1);
    EXPECT_EQ(Leader().state[3], 0);
    EXPECT_EQ(Leader().partner[3], 1002);
}

// A partner already in another open slot moves: the old slot is cleared.
TEST_F(RelationChart, APartnerTakenFromAnotherSlotMovesTheRelation) {
    Tie(1, 1);
    // Without this check the cleared slot 1 below could pass simply because it had never been
    // tied.
    ASSERT_EQ(Leader().partner[1], 1001);
    Tie(5, 1);
    EXPECT_EQ(Leader().active[1], 0);
    EXPECT_EQ(Leader().partner[1], 0);
    EXPECT_EQ(Leader().active[5], 1);
    EXPECT_EQ(Leader().partner[5], 1001);
}

TEST_F(RelationChart, TheLeaderItselfIsRefused) {
    g_MinistryRow = 4;
    Frame({{kChartDecide, 2}});
    // The leader is the first member of the list, so position 0 picks the record the chart belongs
    // to.
    g_FieldMenuState.mCharaCursor = 0;
    Frame({{kChartDecide, 2}});
    EXPECT_EQ(Leader().active[4], 0);
    ASSERT_EQ(g_ChartMessages.size(), 1u);
    EXPECT_EQ(g_ChartMessages[0], Text(20198) + "|");
    EXPECT_EQ(g_ChartSounds.back(), 4);
}

TEST_F(RelationChart, AFulfilledPartnerCannotMoveAndAFulfilledSlotExplains) {
    // The relation is fulfilled directly through its own methods, so the test need not build up
    // progress to the row's threshold of 3.
    Leader().mStartSlot(2, 1001);
    Leader().mEstablishSlot(2);
    // Another slot picking the same partner is refused; nothing changes.
    Tie(6, 1);
    EXPECT_EQ(Leader().active[6], 0);
    EXPECT_EQ(Leader().state[2], 1);
    ASSERT_EQ(g_ChartMessages.size(), 1u);
    // Decide on the fulfilled slot shows its row's refusal message.
    gSetBaseFieldMode(kBaseModeWalk);
    // Rebuilds the mode stack so that the next Frame steps the chart, whatever mode the refused
    // pick ended in.
    gPushBaseFieldMode(kBaseModeRelationChart);
    g_MinistryRow = 2;
    g_ChartSounds.clear();
    Frame({{kChartDecide, 2}});
    // The messages were not cleared after the refused pick, so the slot's own message is the
    // second one, at index 1.
    ASSERT_EQ(g_ChartMessages.size(), 2u);
    EXPECT_EQ(g_ChartMessages[1], "already tied|" + Text(20153));
    EXPECT_EQ(g_ChartSounds, std::vector<int32_t>{4});
    // And it cannot be cleared.
    Frame({{9, 2}});
    EXPECT_EQ(Leader().state[2], 1);
}

TEST_F(RelationChart, ButtonNineClearsAnOpenSlotAndCancelLeaves) {
    // Slot 0 is where SetUp leaves g_MinistryRow, so button 9 acts on this relation without moving
    // the cursor first.
    Leader().mStartSlot(0, 1002);
    Frame({{9, 2}});
    EXPECT_EQ(Leader().active[0], 0);
    EXPECT_EQ(g_ChartSounds, std::vector<int32_t>{1});
    Frame({{kChartCancel, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
}

// The status window's chart draws any record's slots, even with rows the
// table does not have and partners nobody is.
TEST_F(RelationChart, TheStatusChartDrawsAnyRecord) {
    stcCharaRecord& record = g_GameWork.roster[3];
    // The table holds ids 1 to 8 and the roster is numbered from 1000 up, so neither row 999 nor
    // partner 424242 can be found.
    record.relation.rowId[0] = 999;
    record.relation.mStartSlot(1, 424242);
    record.relation.progress[1] = 5;
    gDrawCharaRelationChart(&record);
    // A null record must be accepted too; the test passes when both calls return, and nothing
    // drawn is compared.
    gDrawCharaRelationChart(nullptr);
    SUCCEED();
}

}  // namespace
