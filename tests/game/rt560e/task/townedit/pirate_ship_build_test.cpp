// The ship editor's building: the fit rule, the ship's values and their
// limits, a body change re-placing the parts, the part choice's cancel, the
// slot without obtained parts, the values window's colours, discarding a
// part used by stored ships, storing the ship with its deck points, the
// checks of a pirate record read from the save, and leaving the build.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/pirate_ship_build.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"

namespace pirate_ship_build_test {

using fixtures::ShipPartRow;

// ---- the fit rule as a truth table

TEST(ShipFitRule, TheBodyRearAndTopTypesAgreeAsTheTableSays) {
    // The columns are body, rear and top fit type, with -1 for an empty slot. Many rows sit on
    // either side of a limit: body 4 with rear 12 refuses top 3 and takes top 4, and rear 15 suits
    // body 19 under top 16 but not body 20.
    const struct {
        int32_t t0, t2, t5;
        bool fits;
    } cases[] = {
        {-1, 17, 17, true},  // no body: always
        {23, 17, 17, true},  // a body type beyond the table: always
        {0, 17, -1, false},  {0, 15, 17, true},   {16, 17, 0, false},  {3, -1, 17, false},
        {3, 16, 16, true},   {2, -1, 9, false},   {2, 15, -1, false},  {2, 14, 2, true},
        {4, -1, 11, false},  {4, 12, 3, false},   {4, 12, 4, true},    {4, 5, 17, false},
        {4, 5, 16, true},    {5, 12, 0, false},   {5, 12, 1, true},    {5, -1, 0, true},
        {6, 17, 2, true},    {6, -1, 15, false},  {7, -1, 2, true},    {8, -1, 9, false},
        {9, 17, 7, false},   {10, -1, 4, false},  {10, -1, 5, true},   {11, -1, 18, true},
        {12, -1, 20, false}, {13, -1, 21, true},  {14, -1, 16, true},  {18, -1, 13, false},
        {15, -1, 4, true},   {15, -1, 3, false},  {17, 17, 2, true},   {17, -1, 17, false},
        {19, -1, 21, false}, {19, -1, 7, true},   {19, 15, 16, true},  {20, 15, 16, false},
        {20, 14, 16, true},  {20, -1, 21, false}, {21, 15, -1, false}, {21, -1, 19, false},
        {21, -1, 7, true},   {22, 15, -1, false}, {22, 17, 2, true},   {22, -1, 16, true},
    };
    // The three types are streamed into the failure text because the rows have no names; without
    // them a failing row could not be told from the others.
    for (const auto& c : cases) {
        EXPECT_EQ(gShipFitTypesAgree(c.t0, c.t2, c.t5), c.fits) << c.t0 << " " << c.t2 << " " << c.t5;
    }
}

// A key's hundreds digit gives its kind, and the kinds' model rows follow one another: 100 to 130
// take rows 30 to 60, 200 to 243 take 61 to 104, 300 to 335 take 105 to 140. Key 131 would land on
// 61, the first row of the next kind, so it must give -1 instead of another kind's model.
TEST(ShipPartRows, AKeyWhoseModelRowLeavesItsKindCountsAsNoPart) {
    const struct {
        int32_t key, row;
    } cases[] = {{100, 30}, {130, 60}, {131, -1}, {199, -1}, {200, 61}, {243, 104}, {244, -1},
                 {300, 105}, {335, 140}, {336, -1}, {443, 184}, {543, 228}, {644, 273}, {645, -1},
                 {0, -1}, {-1, -1}, {99, -1}, {700, -1}};
    for (const auto& c : cases) EXPECT_EQ(gShipPartModelRow(c.key), c.row) << c.key;
}

// ---- the building over synthetic rows

// Bodies 100 (fit type 0), 101 (fit type 4) and 102 (fit type 2); head 200;
// rears 300 (type 12) and 301 (type 17); tops 600 (type 0) and 601 (type
// 1). Every part is obtained with a bonus and, for the head, skill 77.
class ShipBuild : public cursortest::CursorScene {
protected:
    // Builds the whole scene from globals: the part rows, the obtained parts, empty stored ships,
    // the game text and the sound hook, and then an editor reset on top of them. TearDown has to
    // undo whatever is added here, since these globals outlive the test.
    void SetUp() override {
        CursorScene::SetUp();
        // The slot is the key's hundreds digit less one, so 200 goes in slot 1 and 500 in slot 4.
        // A position entry holds the fit type of the body it applies to, then x, y and z. Part 500
        // has a row here but no entry in the obtained list below, and slot 3 has neither.
        mTables.bind(&g_ShipPartsData,
                     fixtures::MakeShipPartTable({
                         ShipPartRow(100).slot(0).fitType(0).crew(4).statA(3).statB(2).bonus(1),
                         ShipPartRow(101).slot(0).fitType(4).crew(8).statA(7).statB(5).bonus(2),
                         ShipPartRow(102).slot(0).fitType(2).crew(3).statA(1).statB(1),
                         ShipPartRow(200)
                             .slot(1)
                             .fitType(0)
                             .crew(4)
                             .statA(5)
                             .statB(3)
                             .position(0, 12, -6, 24)
                             .position(4, 36, -8, 48)
                             .position(2, 60, -4, 12),
                         ShipPartRow(201).slot(1).fitType(0).crew(4).statA(5).statB(1),
                         ShipPartRow(300).slot(2).fitType(12).crew(1).statA(1).statB(1).position(4, 6, 0, 30),
                         ShipPartRow(301).slot(2).fitType(17).crew(1).statA(1).statB(1),
                         ShipPartRow(500).slot(4).fitType(0).position(0, 120, 0, 0),
                         ShipPartRow(600).slot(5).fitType(0).crew(1).statA(1).statB(1),
                         ShipPartRow(601).slot(5).fitType(1).crew(1).statA(1).statB(1),
                     }),
                     "ShipParts.dat");
        // Cleared first so that the bytes after the nine entries written below are zero and hold
        // nothing from an earlier test.
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        // The bonuses differ from those in the part rows on purpose of the checks: body 101 has 2
        // in its row and 3 here, so a bonus sum shows which source was read.
        const struct {
            uint16_t key;
            int32_t skill;
            int8_t bonus;
        } owned[] = {{100, 0, 2}, {101, 0, 3}, {102, 0, 0}, {200, 77, 4}, {201, 0, 1},
                     {300, 0, 1}, {301, 0, 1}, {600, 0, 0}, {601, 0, 0}};
        int32_t i = 0;
        for (const auto& o : owned) {
            const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(o.key, o.skill, o.bonus);
            // An obtained entry takes 16 bytes, so entry i starts at byte 16 * i; head 200, the
            // fourth, starts at 48.
            std::memcpy(g_GameWork.shipBlock + 16 * i, entry.bytes().data(), 16);
            ++i;
        }
        // The count must match the entries just written, nine here; code that goes through the
        // obtained parts relies on it.
        g_GameWork.shipPartCount = static_cast<int16_t>(i);
        // The stored ships are global and several tests write to them, so each test begins with
        // reset records, whose part ids are 0.
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        // Ids in rising order, as the game text holds them.
        texts = fixtures::MakeGameStringFile({{20049, 0, "Stored"}, {20141, 0, "Misfit"},
                                              {20144, 0, "No parts"}, {20160, 0, "Discarded"},
                                              {20172, 0, "No body"}, {20338, 0, "Cannot"}});
        // The bytes are kept in a member so that they stay alive until after TearDown has called
        // the loader again with a null buffer.
        gLoadGameText(texts.data(), texts.size());
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
        editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
    }
    // Detaches the hook and the text while the recorder and the text bytes still exist, then puts
    // the shared state back to empty. The scene's own TearDown comes last, mirroring SetUp, where
    // it comes first.
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        g_GameWork.shipPartCount = 0;
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        // The displayed ship is a global apart from the editor, so destroying the editor does not
        // empty its slots; -1 marks a slot without a part.
        for (int32_t s = 0; s < kShipPartSlots; ++s) g_PirateShip.mPartId[0][s] = -1;
        g_PirateChoiceOpen = 0;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Puts a part on and recomputes at once, because the tests read the totals right afterwards.
    // The last argument is false for a part that is really fitted; the cancel test passes true for
    // a preview.
    void Put(int32_t slot, int32_t key) {
        editor->mPlacePart(slot, key, false);
        editor->mRecomputeShipValues();
    }
    // The order is capacity, value A, value B, bonus sum, the same as in the totals that
    // mPreviewValues fills. As a vector the four can be compared in one step.
    std::vector<int32_t> Values() const {
        return {editor->mCrewCapacity, editor->mShipStatA, editor->mShipStatB, editor->mPartBonusSum};
    }

    item_tests::BoundTables mTables;
    edit_test::EditRecorder recorder;
    std::vector<uint8_t> texts;
    std::unique_ptr<clsPirateEdit> editor;
};

// The candidate stands in for whatever is in its own slot, and the other two types come from the
// keys already set. Candidate body 101 with rear 300 and top 601 gives types 4, 12 and 1, which is
// refused just as 4, 12 and 3 is in the truth table.
TEST_F(ShipBuild, APartFitsOnlyWhereTheBodyRearAndTopAgree) {
    const struct {
        int16_t body, rear, top;
        int32_t candidate;
        bool fits;
    } cases[] = {
        {-1, -1, -1, 301, true},    // no body yet
        {100, -1, -1, 301, false},  // body type 0 refuses rear 17
        {100, -1, -1, 300, true},
        {101, 300, -1, 600, false},  // body 4 with rear 12 refuses top 0
        {101, -1, -1, 600, true},
        {101, -1, -1, 601, false},  // body 4 refuses top 1
        {102, -1, -1, 601, false},  // body 2 refuses top 1
        {-1, 301, -1, 100, false},  // a body that refuses the rear already on
        {-1, 301, -1, 102, false},
        {-1, 300, 601, 101, false},
    };
    for (const auto& c : cases) {
        // The keys are written directly, without placing any model, and all three are set for each
        // case so that nothing carries over from the case before.
        editor->mPartKeys[0] = c.body;
        editor->mPartKeys[2] = c.rear;
        editor->mPartKeys[5] = c.top;
        EXPECT_EQ(editor->mPartFits(c.candidate), c.fits) << c.body << " " << c.rear << " " << c.top << " + "
                                                         << c.candidate;
    }
}

// The sums are 8 + 4 = 12 for capacity, held at 10, and 7 + 5 = 12 for value A, held at 9. Value B
// is 5 + 3 = 8 and passes unchanged.
TEST_F(ShipBuild, CapacityAndValueAStopAtTheirLimits) {
    Put(0, 101);  // crew 8, A 7
    Put(1, 200);  // crew 4, A 5
    EXPECT_EQ(editor->mCrewCapacity, 10);
    EXPECT_EQ(editor->mShipStatA, 9);
    EXPECT_EQ(editor->mShipStatB, 8);
    // The sum 7 is 3 + 4 from the obtained entries of 101 and 200; the bonus in the row of 101 is
    // 2 and plays no part.
    EXPECT_EQ(editor->mPartBonusSum, 7);
    // Loading a stored ship of the same parts holds the same limits.
    clsPirate& R = g_GameWork.pirates[1];
    // The record is given part ids but no capacity or values, so what the load yields has to be
    // worked out from the parts.
    R.mPartIds[0] = 101;
    R.mPartIds[1] = 200;
    // A second editor is used so that the totals left by Put in the first one cannot satisfy the
    // checks.
    auto fresh = std::make_unique<clsPirateEdit>();
    fresh->mResetEditor();
    fresh->mShipSlot = 1;
    fresh->mCrewCapacity = 0;
    fresh->mLoadStoredShip();
    EXPECT_EQ(fresh->mCrewCapacity, 10);
    EXPECT_EQ(fresh->mShipStatA, 9);
    EXPECT_EQ(fresh->mPartKeys[1], 200);
    // The skill is not in the stored part ids; it comes from the obtained entry of part 200.
    EXPECT_EQ(fresh->mPartSkills[1].mSkill, 77);
    EXPECT_EQ(fresh->mPartSkills[1].mFlag, 1);
}

// Only the body slot is touched after the head is on, yet the head's offsets change. Head 200 is
// looked up again by the new body's fit type: type 0 gives x 12, type 4 gives 36 and type 2 gives
// 60.
TEST_F(ShipBuild, ABodyChangeRePlacesEveryPart) {
    Put(0, 100);
    Put(1, 200);
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetX[0][1], 12.0f);
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetZ[0][1], 24.0f);
    Put(0, 101);
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetX[0][1], 36.0f) << "the head sits where a type-4 body wants it";
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetY[0][1], -8.0f);
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetZ[0][1], 48.0f);
    Put(0, 102);
    EXPECT_FLOAT_EQ(g_PirateShip.mPartOffsetX[0][1], 60.0f);
}

// Opening a slot lifts its part off and keeps the key in mRemovedKey, which is what cancelling
// puts back. The totals go from 8, 8, 5, 6 to the body's own 4, 3, 2, 2 and must return to the
// first set.
TEST_F(ShipBuild, CancellingTheChoiceRestoresThePartAndValues) {
    Put(0, 100);
    Put(1, 200);
    const std::vector<int32_t> before = Values();
    gPirateOpenPartChoice(editor.get(), 1);
    EXPECT_EQ(editor->mState, 17);
    EXPECT_EQ(editor->mRemovedKey, 200);
    EXPECT_EQ(editor->mPartKeys[1], -1);
    EXPECT_NE(Values(), before) << "the lifted part's values are out";
    // Imitates the choice showing another head, so that cancelling has a preview to replace and
    // not just an empty slot to fill.
    editor->mPlacePart(1, 201, true);
    editor->mPreviewKey = 201;
    gPirateCancelPartChoice(editor.get());
    EXPECT_EQ(editor->mState, 16);
    EXPECT_EQ(editor->mPartKeys[1], 200);
    EXPECT_EQ(g_PirateShip.mPartId[0][1], 200);
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(editor->mPreviewKey, -1);
}

TEST_F(ShipBuild, ChoosingAMisfitIsRefusedAndAFitTakesTheSlot) {
    Put(0, 100);
    // The slot and state are set by hand, which goes straight to the choice without lifting a part
    // first; the rear slot is empty anyway.
    editor->mSelSlot = 2;
    editor->mState = 17;
    EXPECT_FALSE(gPirateChoosePart(editor.get(), 301));
    EXPECT_EQ(editor->mState, 17);
    EXPECT_EQ(editor->mPartKeys[2], -1);
    ASSERT_FALSE(recorder.messages.empty());
    // The message joins two game texts with a bar, 20338 before 20141, so a refusal shows both
    // what happened and the reason.
    EXPECT_EQ(recorder.messages.back().text, "Cannot|Misfit");
    EXPECT_TRUE(gPirateChoosePart(editor.get(), 300));
    EXPECT_EQ(editor->mPartKeys[2], 300);
    EXPECT_EQ(editor->mShipChanged, 1);
    EXPECT_EQ(editor->mState, 16);
}

TEST_F(ShipBuild, ASlotWithoutObtainedPartsCannotBeOpened) {
    editor->mState = 16;
    gPirateOpenPartChoice(editor.get(), 3);  // no left side obtained
    EXPECT_EQ(editor->mState, 16);
    // Exactly one message is required, so a refusal that reported twice would fail as well.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "No parts");
    EXPECT_EQ(recorder.ses.back(), 4);
}

// The totals are those the ship would have with the candidate in place of the part in its slot.
// For body 100 with head 200 they are 8, 8, 5 and 6; adding head 200 on top instead of replacing
// it would give different totals.
TEST_F(ShipBuild, TheValuesWindowComparesTheCandidateWithTheShip) {
    Put(0, 100);
    Put(1, 200);
    int32_t totals[4];
    // The same part as in its slot: the ship's values, all neutral.
    editor->mPreviewValues(200, totals);
    const int32_t current[4] = {editor->mCrewCapacity, editor->mShipStatA, editor->mShipStatB,
                                editor->mPartBonusSum};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(totals[i], current[i]) << i;
        const int32_t* colour = gShipValueColour(i, totals[i], current[i]);
        EXPECT_EQ(colour[0], 128) << i;
        EXPECT_EQ(colour[2], 128) << i;
    }
    // A lighter head (value B 1 against 3): value B falls, drawn blue.
    editor->mPreviewValues(201, totals);
    // Value B goes from 2 + 3 = 5 to 2 + 1 = 3.
    EXPECT_EQ(totals[2], current[2] - 2);
    const int32_t* b = gShipValueColour(2, totals[2], current[2]);
    // For value B a fall gets the blue that a rise of capacity gets, so the direction of the
    // colours depends on the index passed first. A change to the order of the totals would colour
    // the wrong values.
    EXPECT_EQ(b[0], 64);
    EXPECT_EQ(b[2], 128);
    // A rise of capacity is blue, a fall red.
    EXPECT_EQ(gShipValueColour(0, 5, 4)[0], 64);
    EXPECT_EQ(gShipValueColour(0, 3, 4)[0], 128);
    EXPECT_EQ(gShipValueColour(0, 3, 4)[1], 32);
}

// Two stored ships use different heads, so the discard has to pick its victims by part id. Slot 1
// starts with two obtained parts, 200 and 201, which lets one test cover both the list that still
// has a part and the list that runs empty.
TEST_F(ShipBuild, DiscardingResetsOnlyTheStoredShipsUsingThePart) {
    g_GameWork.pirates[1].mPartIds[1] = 200;
    std::strcpy(g_GameWork.pirates[1].mName, "Second");
    std::strcpy(g_GameWork.pirates[0].mName, "First");
    g_GameWork.pirates[0].mPartIds[1] = 201;
    editor->mSelSlot = 1;
    editor->mDiscardKey = 200;
    editor->mPartCursor = 1;
    gPirateConfirmDiscard(editor.get());
    EXPECT_EQ(g_GameWork.pirates[1].mName[0], '\0') << "stored ship 2 reset";
    EXPECT_STREQ(g_GameWork.pirates[0].mName, "First");
    EXPECT_FALSE(gHasShipPart(200));
    EXPECT_EQ(editor->mState, 17) << "part 201 of the slot is left";
    // One part is left in the slot, so the old cursor 1 would point past the end of the list.
    EXPECT_EQ(editor->mPartCursor, 0);
    EXPECT_EQ(recorder.ses.back(), 88);
    // A part two stored ships use resets both; the slot's last part returns
    // to the slot list.
    g_GameWork.pirates[2].mPartIds[1] = 201;
    editor->mDiscardKey = 201;
    gPirateConfirmDiscard(editor.get());
    EXPECT_EQ(g_GameWork.pirates[0].mName[0], '\0');
    // A reset record holds 0 for no part, whereas the editor's own keys use -1; code that moves
    // ids between the two has to convert.
    EXPECT_EQ(g_GameWork.pirates[2].mPartIds[1], 0);
    EXPECT_EQ(editor->mState, 16);
}

// The member count of 3 is a marker: storing normally empties the crew, so finding 3 afterwards
// shows that the refusal came before the record was touched.
TEST_F(ShipBuild, StoringWithoutABodyChangesNothing) {
    g_GameWork.pirates[0].mMemberCount = 3;
    editor->mShipSlot = 0;
    Put(1, 200);
    EXPECT_FALSE(editor->mStoreShip());
    EXPECT_EQ(g_GameWork.pirates[0].mMemberCount, 3);
    EXPECT_EQ(g_GameWork.pirates[0].mPartIds[1], 0);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "No body");
    EXPECT_EQ(recorder.messages.back().frames, 90);
}

// The record is filled beforehand with a crew, texts, music and side, so that what storing clears
// and what it leaves alone can both be seen.
TEST_F(ShipBuild, StoringEmptiesTheCrewAndKeepsNameTextsMusicAndMode) {
    clsPirate& R = g_GameWork.pirates[2];
    R.mMemberCount = 4;
    R.mKind = kPirateStoredCrewMark;
    std::strcpy(R.mName, "Gull");
    std::strcpy(R.mProfileTexts[1], "Salt");
    R.mBgm = 40;
    R.mCrewSide = 2;
    editor->mShipSlot = 2;
    Put(0, 101);
    editor->mSelSlot = 1;
    // The head goes in through the choice and not through Put, because choosing marks the ship as
    // changed; the 0 expected after storing then shows that storing clears the mark.
    ASSERT_TRUE(gPirateChoosePart(editor.get(), 200));
    EXPECT_EQ(editor->mPartSkills[1].mSkill, 77);
    EXPECT_TRUE(editor->mStoreShip());
    EXPECT_EQ(editor->mShipChanged, 0);
    EXPECT_EQ(R.mMemberCount, 0);
    EXPECT_EQ(R.mKind, 0);
    EXPECT_STREQ(R.mName, "Gull");
    EXPECT_STREQ(R.mProfileTexts[1], "Salt");
    EXPECT_EQ(R.mBgm, 40);
    EXPECT_EQ(R.mCrewSide, 2);
    EXPECT_EQ(R.mPartIds[0], 101);
    EXPECT_EQ(R.mPartIds[1], 200);
    // 36 is the head's x offset for a body of fit type 4, so the record keeps where a part sits as
    // well as its id.
    EXPECT_EQ(R.mPartValueA[1], 36);
    EXPECT_EQ(R.mCrewCapacity, 10);
    // The record gets the limited value A, 9, and not the raw sum of 12.
    EXPECT_EQ(R.mTurnValue, 9);
    EXPECT_EQ(R.mCrewSkills[1], 77);
    EXPECT_EQ(R.mShipValueByte, 101);
}

// ---- deck points on synthetic grids

class DeckGrid {
public:
    // Cells are stored row by row, index z * 80 + x. The grid starts with height 0, which counts
    // as no deck, and with no cell blocked.
    DeckGrid() {
        h.assign(80 * 80, 0.0f);
        blocked.assign(80 * 80, 0);
    }
    // Both ends of each range are included, so 25 to 40 makes 16 columns. The blocked flags are
    // left as they are.
    void Deck(int32_t x0, int32_t x1, int32_t z0, int32_t z1, float height) {
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t z = z0; z <= z1; ++z) h[z * 80 + x] = height;
        }
    }
    std::vector<float> h;
    std::vector<uint8_t> blocked;
};

TEST(ShipDeckPoints, FoundOnADeckAndFallingBackWithout) {
    DeckGrid grid;
    grid.Deck(25, 40, 28, 36, -24.0f);
    grid.blocked[28 * 80 + 25] = 1;  // the first cell is blocked
    stcShipDeckPoints p;
    // The 99s make sure that the K values checked below were written by the search.
    p.kx = p.kz = p.kh = 99;
    // A is looked for from the low columns and rows. Cell (25, 28) is blocked, so the next row is
    // taken and A lands on (25, 29), giving ax = -6 and az = -1.
    gFindShipDeckPoints(grid.h.data(), grid.blocked.data(), 0, 0, 5 * 12, &p);
    EXPECT_EQ(p.ax, 25 - 31);
    EXPECT_EQ(p.az, 29 - 30);
    EXPECT_EQ(p.aCellX, 25);
    EXPECT_EQ(p.aCellZ, 29);
    // E is measured from A to the far edges of the deck: 40 + 6 - 30 = 16 across and 36 - 29 = 7
    // along.
    EXPECT_EQ(p.ex, 40 - p.ax - 30);
    EXPECT_EQ(p.ez, 36 - 29);
    // B from x 42 down: the first deck column is 40.
    EXPECT_EQ(p.bx, 40 - 28);
    // The blocked cell is in column 25, so column 40 still begins at row 28 and bz is -2, one row
    // before A's.
    EXPECT_EQ(p.bz, 28 - 30);
    // K: from row 34 downwards, the middle of 25..40 (16 cells, index 8).
    ASSERT_TRUE(p.kFound);
    EXPECT_EQ(p.kz, 34 - 30);
    // Index 8 of the columns from 25 on is 33, so kx is 3; the height of that deck cell, -24,
    // becomes kh.
    EXPECT_EQ(p.kx, 33 - 30);
    EXPECT_EQ(p.kh, -24);

    // No deck: A and B fall back by body type, K keeps its values, and the
    // cells for the heights stay within the grid.
    DeckGrid empty;
    stcShipDeckPoints q;
    // These stand for values the caller already has; a search that finds no K must hand them back
    // as they were.
    q.kx = 7;
    q.kz = 8;
    q.kh = 9;
    // The offset of 12 * 60 units is 60 cells, enough to push B's cell to 89, beyond the last
    // column 79, if it were not held back.
    gFindShipDeckPoints(empty.h.data(), empty.blocked.data(), 3, 12 * 60, 0, &q);
    EXPECT_EQ(q.ax, -1);
    EXPECT_EQ(q.az, 7);
    EXPECT_EQ(q.bx, 1);
    EXPECT_EQ(q.bz, 7);
    EXPECT_FALSE(q.kFound);
    EXPECT_EQ(q.kx, 7);
    EXPECT_EQ(q.kz, 8);
    EXPECT_EQ(q.kh, 9);
    EXPECT_LE(q.bCellX, 78) << "B's cell (offset 60 + 29) is held within the grid";
    EXPECT_GE(q.aCellX, 0);
    // Each body type has its own fallback row when there is no deck. Type 23, which the fit rule
    // does not cover, still gets one.
    const struct {
        int32_t type, z;
    } fallback[] = {{0, 2}, {1, 4}, {2, 3}, {3, 7}, {7, 0}, {8, 1}, {23, 6}, {22, 3}, {10, 4}};
    for (const auto& f : fallback) {
        stcShipDeckPoints r;
        gFindShipDeckPoints(empty.h.data(), empty.blocked.data(), f.type, 0, 0, &r);
        EXPECT_EQ(r.az, f.z) << f.type;
    }
}

// ---- the save's pirate records

TEST(PirateRecordCheck, TheCrewCountIsHeldAndAPartWithoutARowIsNone) {
    fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    fixtures::OwnCrewSpec spec;
    // Index k holds the part of slot k. Keys 199 and 544 have no row of their own kind, since the
    // kinds end at 130 and 543, while 644 is the last key of its kind and must survive.
    spec.parts = {199, 200, 300, 0, 544, 644};
    spec.rawCount = 200;
    spec.name = "Drift";
    fixtures::PlaceOwnCrew(image, 1, spec);
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    clsPirate& R = g_GameWork.pirates[1];
    // Loading copies the count as it was saved; the limit of 15 comes from the check, which
    // therefore has to run before anything walks the crew by this count.
    EXPECT_EQ(R.mMemberCount, 200);
    gCheckPirateRecord(&R);
    EXPECT_EQ(R.mMemberCount, 15);
    const uint16_t expected[6] = {0, 200, 300, 0, 0, 644};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(R.mPartIds[k], expected[k]) << k;
    EXPECT_STREQ(R.mName, "Drift");
    // This test has no fixture to tidy up after it, so it empties the global record itself.
    R.mReset();
}

// ---- leaving the build through the task

class ShipBuildTask : public ShipBuild {
protected:
    // The task leaves a fade and an edit state behind. Both are put back before the base class
    // takes down the scene they belong to.
    void TearDown() override {
        gStartFade(0, 0);
        gPirateEditSetState(0);
        ShipBuild::TearDown();
    }
};

TEST_F(ShipBuildTask, LeavingAnUnchangedBuildReturnsAtOnce) {
    PirateEditTask(0);
    // Loading is spread over several calls of the task, so it is stepped until the scene reports
    // itself loaded. The cap of 100 turns a load that never ends into a failed assertion instead
    // of a hang.
    for (int32_t f = 0; f < 100 && gPirateEditSceneLoaded() == 0; ++f) PirateEditTask(1);
    ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    // From here on the task's own global editor is driven; the fixture's editor object is not the
    // one the task works on.
    g_PirateEdit.mPartKeys[0] = -1;
    g_PirateEdit.mShipChanged = 0;
    g_PirateEdit.mState = 21;
    PirateEditTask(1);
    EXPECT_EQ(g_PirateEdit.mState, 0);
    // With a change the box asks; no returns to the edit menu.
    g_PirateEdit.mShipChanged = 1;
    // Cursor 1 is the no. The first step has no button pressed and must stay in state 21; the
    // decide button in the next step gives the answer.
    g_PirateEdit.mLeaveCursor = 1;
    g_PirateEdit.mState = 21;
    PirateEditTask(1);
    EXPECT_EQ(g_PirateEdit.mState, 21);
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    PirateEditTask(1);
    EXPECT_EQ(g_PirateEdit.mState, 15);
    // Building in an empty slot from the main menu: all keys -1, values 0.
    cursortest::ReleaseButtons();
    g_PirateEdit.mState = 0;
    // State 0 with the choice window open is the point where a ship slot is picked; mode 0 leads
    // to the build and the cursor is the slot, here 1, whose record SetUp left empty.
    g_PirateChoiceOpen = 1;
    g_PirateChoiceMode = 0;
    g_PirateChoiceCursor = 1;
    cursortest::SetButtons({}, {{g_DecideButton, 2}});
    PirateEditTask(1);
    EXPECT_EQ(g_PirateEdit.mState, 15);
    EXPECT_EQ(g_PirateEdit.mShipSlot, 1);
    for (int16_t k : g_PirateEdit.mPartKeys) EXPECT_EQ(k, -1);
    EXPECT_EQ(g_PirateEdit.mCrewCapacity, 0);
}

// Once the part models are in, the obtained parts stand in key order: the
// slot lists read them so.
TEST_F(ShipBuildTask, TheObtainedPartsAreSortedOnceTheModelsAreIn) {
    std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
    const uint16_t keys[5] = {601, 100, 300, 200, 101};
    for (int32_t i = 0; i < 5; ++i) {
        // Only key 200 carries a skill, so finding 77 beside it after the sort shows that the
        // entry was moved together with its key.
        const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(keys[i], i == 3 ? 77 : 0, 1);
        std::memcpy(g_GameWork.shipBlock + 16 * i, entry.bytes().data(), 16);
    }
    g_GameWork.shipPartCount = 5;
    PirateEditTask(0);
    EXPECT_EQ(gGetShipPartEntry(0).partId, 601) << "not before the models are in";
    for (int32_t f = 0; f < 100 && gPirateEditSceneLoaded() == 0; ++f) PirateEditTask(1);
    ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    const uint16_t sorted[5] = {100, 101, 200, 300, 601};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(gGetShipPartEntry(i).partId, sorted[i]) << i;
    EXPECT_EQ(gGetShipPartEntry(2).skillId, 77) << "an entry moves whole";
}

// The ship's scenes and the height queries: the build and the deck serve
// heights from the map, the boarding's choice and the facility's leave stop
// that; the build and the deck clear the random-floor counter, and the
// boarding brings the camera in and resets event actor 0.
TEST_F(ShipBuildTask, TheBuildAndTheDeckServeHeightsAndTheBoardingResetsTheCamera) {
    PirateEditTask(0);
    for (int32_t f = 0; f < 100 && gPirateEditSceneLoaded() == 0; ++f) PirateEditTask(1);
    ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    // Picks a slot for the given mode through one step of the task with the decide button down.
    // The buttons are released afterwards so that the next step does not take the same press as a
    // second decision.
    auto choose = [](int32_t mode, int32_t slot) {
        g_PirateEdit.mState = 0;
        g_PirateChoiceOpen = 1;
        g_PirateChoiceMode = mode;
        g_PirateChoiceCursor = slot;
        cursortest::SetButtons({}, {{g_DecideButton, 2}});
        PirateEditTask(1);
        cursortest::ReleaseButtons();
    };
    // The build.
    g_BattleMapLoaded = 0;
    // Any value other than 0 would do; it lets the reset to 0 be seen.
    g_GameWork.randomFloorLevel = 7;
    choose(0, 1);
    ASSERT_EQ(g_PirateEdit.mState, 15);
    EXPECT_EQ(g_BattleMapLoaded, 1);
    EXPECT_EQ(g_GameWork.randomFloorLevel, 0);
    g_PirateEdit.mTakeDownShip();
    EXPECT_EQ(g_BattleMapLoaded, 0) << "taking the ship down";
    // The boarding of a slot with a body.
    g_GameWork.pirates[0].mPartIds[0] = 100;
    g_GameWork.pirates[0].mCrewCapacity = 2;
    // Set to 1 by hand, because taking the ship down has just cleared it and the boarding's own
    // clearing would not show otherwise.
    g_BattleMapLoaded = 1;
    g_EventActors[0].mActive = 1;
    // The distance is moved well away first, so that the 500 after the choice and the 800 after
    // the deck's set-up can be told from a camera left alone.
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    choose(1, 0);
    ASSERT_EQ(g_PirateEdit.mState, 6);
    EXPECT_EQ(g_BattleMapLoaded, 0) << "until the deck stands";
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 500.0f);
    EXPECT_EQ(g_EventActors[0].mActive, 0);
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    // The first angle is 30 degrees in radians.
    EXPECT_NEAR(angles[0], 3.1415927f / 6.0f, 1e-5f);
    // The build has already cleared the counter, so it is set again to show that the deck's set-up
    // clears it too.
    g_GameWork.randomFloorLevel = 7;
    PirateEditTask(1);  // the deck's set-up
    EXPECT_EQ(g_PirateEdit.mDeckEnterPending, 0);
    EXPECT_EQ(g_BattleMapLoaded, 1);
    EXPECT_EQ(g_GameWork.randomFloorLevel, 0);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 800.0f);
    // The facility left from the main menu.
    g_PirateEdit.mLeaveCrewScreens();
    g_PirateChoiceOpen = 0;
    // Raised again so that the 0 at the end must come from leaving the facility and not from
    // leaving the crew screens.
    g_BattleMapLoaded = 1;
    cursortest::SetButtons({}, {{g_CancelButton, 2}});
    PirateEditTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(g_BattleMapLoaded, 0);
}

}  // namespace pirate_ship_build_test
