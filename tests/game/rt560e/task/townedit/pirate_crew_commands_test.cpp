// A crew member's commands on the ship's deck (the status code stepped with
// its icon and help, the item, skill and magic screens running until they
// close, the status window, leaving the deck), the boarded member's status
// icon, the part skill lines of the building's and the crew's windows, the
// guide boxes and the show/hide switch of the building windows, and a
// removed part's skill not stored with the ship.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/pirate_ship_build.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/gamefuncs/item_test_tables.h"

namespace pirate_crew_commands_test {

// What the sub-screens were asked, and when they answer closed: the item
// and magic screens on a non-zero answer, the skill screen only on 1.
struct SubScreens {
    // One count serves the item, skill and magic screens, since all three hooks are the same
    // function; which screen ran is read from the editor's mCrewSubScreen instead.
    int32_t calls = 0;
    int32_t answerFrom = 2;  // the call from which the screen answers
    int32_t answer = 1;
    stcCharaRecord* record = nullptr;
    clsCharacter* unit = nullptr;
    int32_t statusWindows = 0;
    int32_t statusY = 0;
};
// Kept at namespace scope because the hooks below capture nothing and have no other way to reach
// it.
SubScreens g_Sub;
// Notes the arguments, then counts the call before comparing. With answerFrom 2, call 1 returns 0
// (still open), and call 2 and those after it return the set answer.
int32_t SubAnswer(stcCharaRecord* record, clsCharacter* unit) {
    g_Sub.record = record;
    g_Sub.unit = unit;
    return ++g_Sub.calls >= g_Sub.answerFrom ? g_Sub.answer : 0;
}
const stcMapEditPlaceHooks kObservedScreens = {
    [](int32_t, int32_t y, uint32_t, const stcCharaRecord*, clsCharacter*) {
        ++g_Sub.statusWindows;
        g_Sub.statusY = y;
    },
    SubAnswer,
    SubAnswer,
    SubAnswer,
    [](char* out, int32_t size, int32_t, int32_t) {
        // An empty string is written so that a caller reading the buffer finds a terminator; the
        // size check keeps a zero-length buffer untouched.
        if (size > 0) out[0] = '\0';
    },
    [](int32_t, int32_t, uint32_t, const stcCharaRecord*) {},
};
int32_t g_Arrows = 0;
const stcPirateEditHooks kObservedArrows = {[](int32_t, int32_t, int32_t, int32_t) { ++g_Arrows; }};

// A deck with three boarded members, opened on the commands of the middle one. The tests press
// buttons through Frame and read the result from the editor, the recorder and the two observers
// above.
class CrewCommands : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // The roster is a global shared with other tests, so its raw bytes and its count are set
        // aside here and copied back in TearDown.
        saved.assign(reinterpret_cast<const uint8_t*>(g_GameWork.roster),
                     reinterpret_cast<const uint8_t*>(g_GameWork.roster) + sizeof g_GameWork.roster);
        savedCount = g_GameWork.rosterCount;
        // Four records numbered 100 to 103. The first three are boarded below; 103 stays ashore
        // for the test that places a stored crew.
        for (int32_t r = 0; r < 4; ++r) {
            stcCharaRecord& c = g_GameWork.roster[r];
            c.mClear();
            c.mMarkInUse();
            c.classId = 1010;
            c.hp = 10;
            c.stat[0] = 10;
            c.charaNumber = 100 + r;
        }
        g_GameWork.rosterCount = 4;
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        texts = fixtures::MakeGameStringFile({{40052, 0, "Items help"}, {40218, 0, "Two help"},
                                              {40221, 0, "One help"}, {40222, 0, "Three help"}});
        // The text bytes live in a member, so they last for the whole test; TearDown unloads them
        // before the fixture is destroyed.
        gLoadGameText(texts.data(), texts.size());
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
        g_Sub = {};
        g_Arrows = 0;
        gSetMapEditPlaceHooks(&kObservedScreens);
        gSetPirateEditHooks(&kObservedArrows);
        editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
        editor->mDeckEnterPending = 0;
        // Deck cells are 12 units wide and a member stands at a cell's centre, hence the + 6:
        // columns 5, 6 and 7 give x 66, 78 and 90, all at z 66 and height 10. Roster record r
        // lands in deck slot r, which the tests rely on.
        for (int32_t r = 0; r < 3; ++r)
            ASSERT_TRUE(editor->mBoardRoster(r, 12.0f * (5 + r) + 6, 10.0f, 12.0f * 5 + 6));
        // Cleared after the boarding, so that a set mark later can only come from what the test
        // itself does. Pick 1 is the middle member, and state 9 is the one in which its commands
        // run.
        editor->mCrewChanged = 0;
        editor->mDeckPick = 1;
        editor->mState = 9;
    }
    void TearDown() override {
        // The loop variable is a reference to the slot, so a released actor's pointer is also
        // cleared in the editor, which outlives this function.
        for (clsCharacter*& a : editor->mDeckActors) {
            if (a != nullptr) a->mRelease();
            a = nullptr;
        }
        gSetMapEditPlaceHooks(nullptr);
        gSetPirateEditHooks(nullptr);
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        // Puts back the byte image taken in SetUp; the cast to void* tells the compiler that
        // overwriting the records as raw bytes is intended.
        std::memcpy(static_cast<void*>(g_GameWork.roster), saved.data(), saved.size());
        g_GameWork.rosterCount = savedCount;
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // One frame of the task's crew screens with `button` newly pressed (-1
    // none).
    void Frame(int32_t button = -1) {
        // Without a button the input is released, so a press lasts one frame and a following
        // Frame() does not repeat it. A failed ASSERT here leaves this helper, not the calling
        // test.
        if (button >= 0) cursortest::SetButtons({}, {{button, 2}});
        else cursortest::ReleaseButtons();
        ASSERT_TRUE(gPirateCrewStep(editor.get()));
    }
    // Slot 1 matches the mDeckPick set in SetUp. It is looked up on each call, so after a member
    // has left the deck it gives whoever moved into the slot.
    clsCharacter* Member() const { return editor->mDeckActors[1]; }

    std::vector<uint8_t> saved;
    int16_t savedCount = 0;
    edit_test::EditRecorder recorder;
    std::vector<uint8_t> texts;
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(CrewCommands, ABoardedMemberStandsWithStatusOneAndItsIconAbove) {
    clsCharacter* unit = Member();
    EXPECT_EQ(unit->mAiType, 1);
    EXPECT_EQ(unit->mShadowMode, 3);
    EXPECT_EQ(unit->mIconByte, gGetStatusIconIndex(1));
    ASSERT_NE(unit->mIconPlayer, nullptr);
    EXPECT_EQ(unit->mIconPlayer->entryId, 9013);
    // Up is towards smaller y: the member stands at 10, so its icon is at -10.
    EXPECT_FLOAT_EQ(unit->mIconPlayer->position[1], 10.0f - 20.0f);
    EXPECT_TRUE(unit->mIconPlayer->mIsVisible());
    // Walking the member carries its icon along.
    editor->mDeckPick = 1;
    ASSERT_TRUE(gPirateWalkMember(editor.get(), 12.0f * 6 + 6, 12.0f * 7 + 6));
    // Column 6 is where the member already stood (x 78), so the walk shows in z alone, from 66 to
    // 90.
    EXPECT_FLOAT_EQ(unit->mIconPlayer->position[2], 12.0f * 7 + 6);
}

TEST_F(CrewCommands, TheStatusCodeStepsWithItsIconAndHelpAtOnce) {
    // Row 0: left back, right or decide forward, each step shown at once.
    const struct {
        int32_t button;
        int16_t code;
        const char* help;
    } steps[] = {
        {2, 2, "Two help"},                // right
        {g_DecideButton, 3, "Three help"},  // decide does as right
        {0, 2, "Two help"},                // left
        {0, 1, "One help"},
    };
    for (const auto& s : steps) {
        // Cleared for each step, so that the check below proves exactly one sound per step rather
        // than a running list.
        recorder.ses.clear();
        Frame(s.button);
        EXPECT_EQ(editor->mState, 9);
        EXPECT_EQ(Member()->mAiType, s.code) << s.button;
        EXPECT_EQ(Member()->mMarkByte, s.code) << "the status byte the crew store keeps";
        EXPECT_EQ(Member()->mIconByte, gGetStatusIconIndex(s.code));
        // Must stop the test when nothing was recorded, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(recorder.helpBars.empty());
        EXPECT_EQ(recorder.helpBars.back(), s.help);
        EXPECT_EQ(recorder.ses, std::vector<int32_t>{2});
    }
    // The four steps run 1, 2, 3, 2, 1 and end on the code they began with, yet the crew still
    // counts as changed: the mark records that a step was made, not that the result differs.
    EXPECT_EQ(editor->mCrewChanged, 1);
    EXPECT_GT(g_Arrows, 0) << "the status row's help has its page arrows";
    // The other members keep theirs.
    EXPECT_EQ(editor->mDeckActors[0]->mAiType, 1);
    // Stored with the crew, the member keeps the code it was given.
    Frame(2);
    // The last press took the code from 1 to 2. The store writes it to the first ship, at the same
    // index as the member's deck slot.
    editor->mStoreCrew();
    EXPECT_EQ(g_GameWork.pirates[0].mMemberMark[1], 2);
}

TEST_F(CrewCommands, TheItemSkillAndMagicScreensRunUntilTheyClose) {
    const struct {
        int32_t row;
        int32_t answer;     // what the screen answers once it is done
        bool closes;
    } cases[] = {
        {1, 1, true}, {1, 3, true}, {2, 1, true}, {2, 2, false}, {3, 1, true},
    };
    for (const auto& c : cases) {
        // Starts the call count again at 0 and brings back answerFrom 2 before the case's own
        // answer is set.
        g_Sub = {};
        g_Sub.answer = c.answer;
        // 255 stands for no sub-screen. It has to be set for each case because the skill screen
        // answering 2 stays open and would otherwise still be running in the next one.
        editor->mCrewSubScreen = 255;
        editor->mCrewCmdCursor = static_cast<int16_t>(c.row);
        editor->mCrewCmdTop = 0;
        recorder.ses.clear();
        Frame(g_DecideButton);
        EXPECT_EQ(editor->mCrewSubScreen, c.row);
        EXPECT_EQ(recorder.ses, std::vector<int32_t>{1});
        Frame();  // the screen's first frame: not done yet
        EXPECT_EQ(editor->mCrewSubScreen, c.row);
        Frame();  // it answers
        // Three frames but two calls: the frame with the decide press opens the screen without
        // running it, the next gets 0, and the third gets the answer.
        EXPECT_EQ(g_Sub.calls, 2) << c.row;
        EXPECT_EQ(g_Sub.unit, Member());
        EXPECT_EQ(g_Sub.record, Member()->mRecord);
        // The skill row tells its answers apart: 1 closes it and 2 leaves it open, while the item
        // row closes on 3 as well as on 1.
        EXPECT_EQ(editor->mCrewSubScreen, c.closes ? 255 : c.row) << c.row << " answering " << c.answer;
        EXPECT_EQ(editor->mState, 9);
    }
}

TEST_F(CrewCommands, TheStatusWindowClosesOnCancelAndCancelInTheListReturnsToTheDeck) {
    // Row 4 is the status window, which is drawn through its own hook and has no answer; cancel
    // closes it.
    editor->mCrewCmdCursor = 4;
    Frame(g_DecideButton);
    EXPECT_EQ(editor->mCrewSubScreen, 4);
    Frame();
    EXPECT_EQ(g_Sub.statusY, 27);
    EXPECT_GT(g_Sub.statusWindows, 0);
    Frame(g_CancelButton);
    EXPECT_EQ(editor->mCrewSubScreen, 255);
    EXPECT_EQ(editor->mState, 9);
    // The first cancel was used up by the window and left the state at 9; this second one reaches
    // the list and returns to state 6.
    Frame(g_CancelButton);
    EXPECT_EQ(editor->mState, 6);
    EXPECT_EQ(editor->mCrewChanged, 0) << "looking changes nothing";
}

TEST_F(CrewCommands, LeavingTheDeckMovesTheLaterMembersDownAndKeepsTheCaptain) {
    // The captain is placed behind the member who leaves (slot 1), so the index has to follow the
    // shift from 2 to 1 to keep naming the same person.
    editor->mCaptainIndex = 2;
    editor->mCrewCursor = 3;
    // Remembered as a pointer, since the slot number changes and identity is what the test must
    // prove.
    clsCharacter* last = editor->mDeckActors[2];
    editor->mCrewCmdCursor = 5;
    Frame(g_DecideButton);
    EXPECT_EQ(editor->mState, 6);
    EXPECT_EQ(editor->mDeckCount, 2);
    EXPECT_EQ(editor->mDeckActors[1], last);
    EXPECT_EQ(editor->mCaptainIndex, 1) << "the same captain, one slot down";
    EXPECT_EQ(editor->mCrewCursor, 0);
    EXPECT_EQ(editor->mCrewChanged, 1);
    // Roster record 1 is the one that stood in deck slot 1, so leaving the deck also frees its
    // record from being placed.
    EXPECT_EQ(gTownPlacedFlag(g_GameWork.roster[1]), 0);
}

TEST_F(CrewCommands, AStoredStatusComesBackOnTheDeckWithItsIcon) {
    clsPirate& R = g_GameWork.pirates[0];
    R.mMemberCount = 1;
    R.mMembers[0].charaNumber = 103;
    // Stored positions are offset by 360 from deck positions: the centre of cell 9 is 114 on the
    // deck and -246 in the ship's record.
    R.mMemberX[0] = 12 * 9 + 6 - 360;
    R.mMemberZ[0] = 12 * 9 + 6 - 360;
    R.mMemberMark[0] = 6;
    // Slots 0 to 2 are taken by the members from SetUp, so the stored one, matched to the roster
    // by its number 103, arrives in slot 3. Its code 6 differs from the 1 that boarding gives, so
    // the check cannot pass on the default.
    editor->mPlaceCrew();
    const clsCharacter* unit = editor->mDeckActors[3];
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->mAiType, 6);
    EXPECT_EQ(unit->mIconByte, gGetStatusIconIndex(6));
}

// ---- the building windows over synthetic parts

using fixtures::ShipPartRow;

// Body 100, heads 200 (skill 77) and 201 (none), head 202 with skill 88
// not obtained, rear 300 (skill 55).
class PartWindows : public cursortest::CursorScene {
protected:
    // Builds a ship of body 100, head 200 and rear 300 from a synthetic part table. Part 202 is in
    // the table but not in the owned list, which makes it the part not obtained.
    void SetUp() override {
        CursorScene::SetUp();
        mTables.bind(&g_ShipPartsData,
                     fixtures::MakeShipPartTable({
                         ShipPartRow(100).slot(0).fitType(0).crew(4).statA(3).statB(2),
                         ShipPartRow(200).slot(1).fitType(0).crew(2).statA(1).statB(3),
                         ShipPartRow(201).slot(1).fitType(0).crew(2).statA(1).statB(1),
                         ShipPartRow(202).slot(1).fitType(0).crew(2).statA(1).statB(1),
                         ShipPartRow(300).slot(2).fitType(1).crew(1).statA(1).statB(1),
                     }),
                     "ShipParts.dat");
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        const struct {
            uint16_t key;
            int32_t skill;
        } owned[] = {{100, 0}, {200, 77}, {201, 0}, {300, 55}};
        int32_t i = 0;
        for (const auto& o : owned) {
            const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(o.key, o.skill, 0);
            // Owned entries are packed 16 bytes apart, so the four lie at offsets 0, 16, 32 and
            // 48; shipPartCount below must agree with how many were written.
            std::memcpy(g_GameWork.shipBlock + 16 * i, entry.bytes().data(), 16);
            ++i;
        }
        g_GameWork.shipPartCount = static_cast<int16_t>(i);
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
        editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
        editor->mState = 16;
        // mSelSlot names the slot being filled, so it is set before each choice and agrees with
        // the slot of the part in the table.
        editor->mSelSlot = 0;
        ASSERT_TRUE(gPirateChoosePart(editor.get(), 100));
        editor->mSelSlot = 1;
        ASSERT_TRUE(gPirateChoosePart(editor.get(), 200));
        editor->mSelSlot = 2;
        ASSERT_TRUE(gPirateChoosePart(editor.get(), 300));
        // Drops any sounds from fitting the parts, so that a test sees its own.
        recorder.ses.clear();
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        for (clsPirate& p : g_GameWork.pirates) p.mReset();
        g_GameWork.shipPartCount = 0;
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        // -1 marks an empty slot; the global ship is emptied so that these synthetic parts do not
        // reach a later test.
        for (int32_t s = 0; s < kShipPartSlots; ++s) g_PirateShip.mPartId[0][s] = -1;
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    // Turns the preview lines into (skill, blue) pairs that compare as a whole, so a missing,
    // extra or misplaced line fails too. Key -1 offers no candidate.
    std::vector<std::pair<int32_t, int32_t>> Lines(int32_t key) const {
        stcPirateSkillLine lines[kShipPartSlots];
        const int32_t n = gPiratePreviewSkillLines(editor.get(), key, lines);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(lines[i].mSkill, lines[i].mBlue);
        return out;
    }
    void Frame(int32_t button = -1) {
        if (button >= 0) cursortest::SetButtons({}, {{button, 2}});
        else cursortest::ReleaseButtons();
        ASSERT_TRUE(gPirateBuildStep(editor.get()));
    }

    using Lines_t = std::vector<std::pair<int32_t, int32_t>>;
    item_tests::BoundTables mTables;
    edit_test::EditRecorder recorder;
    // Declared last and therefore destroyed first, while the bound tables and the recorder still
    // exist.
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(PartWindows, TheSkillLinesShowTheSlotsSkillsAndTheOfferedCandidateInBlue) {
    EXPECT_EQ(Lines(-1), (Lines_t{{77, 0}, {55, 0}})) << "the ship as built";
    // Opening the choice for slot 1 lifts its part: with no candidate the 77 is gone and the
    // rear's 55 remains. The body has skill 0 and gives no line in either case.
    gPirateOpenPartChoice(editor.get(), 1);
    ASSERT_EQ(editor->mState, 17);
    const struct {
        int32_t key;
        Lines_t lines;
    } cases[] = {
        {200, {{77, 1}, {55, 0}}},  // the lifted part, offered again
        {201, {{55, 0}}},           // a candidate without a skill: no line for the slot
        {202, {{55, 0}}},           // not obtained: not offered
        {-1, {{55, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.key), c.lines) << c.key;
}

TEST_F(PartWindows, TheCrewScreensListTheStoredShipsPartSkills) {
    editor->mShipSlot = 2;
    clsPirate& R = g_GameWork.pirates[2];
    // Both 0 and -1 mean no skill. The remaining 77, 5 and 9 are packed to the front in slot
    // order, so line i is not slot i.
    const int32_t skills[6] = {0, 77, -1, 5, 0, 9};
    std::memcpy(R.mCrewSkills, skills, sizeof skills);
    stcPirateSkillLine lines[kShipPartSlots];
    ASSERT_EQ(gPirateStoredSkillLines(editor.get(), lines), 3);
    EXPECT_EQ(lines[0].mSkill, 77);
    EXPECT_EQ(lines[1].mSkill, 5);
    EXPECT_EQ(lines[2].mSkill, 9);
}

TEST_F(PartWindows, ARemovedPartsSkillIsNotStoredWithTheShip) {
    editor->mState = 16;
    editor->mSlotCursor = 1;
    // Button 9 takes out the part under the slot cursor, here head 200.
    Frame(9);
    EXPECT_EQ(editor->mPartKeys[1], -1);
    EXPECT_EQ(recorder.ses.back(), 88);
    EXPECT_EQ(Lines(-1), (Lines_t{{55, 0}}));
    ASSERT_TRUE(editor->mStoreShip());
    // The removed slot is stored as 0 and the rear's 55 stays at index 2: the stored skills keep
    // their slots and do not close up.
    EXPECT_EQ(g_GameWork.pirates[0].mCrewSkills[1], 0);
    EXPECT_EQ(g_GameWork.pirates[0].mCrewSkills[2], 55);
}

TEST(PirateGuideBoxes, WidthsFollowTheTextLanguageAndTheScreen) {
    // The expected boxes share a right edge of 912, for instance 700 + 212 and 628 + 284, so a
    // wider text moves x to the left. Where there are two, the left box overlaps its neighbour by
    // one unit: 489 + 140 is 629 against 628. Shown boxes end at y 472, either 432 + 40 or 404 +
    // 68.
    const struct {
        int32_t state;
        bool shown;
        uint32_t language;
        int32_t n;
        stcPirateGuideBox a, b;
    } cases[] = {
        {15, true, 0, 1, {700, 432, 212, 40, {10832, 0}}, {}},
        {15, true, 2, 1, {652, 432, 260, 40, {10832, 0}}, {}},
        {16, true, 0, 2, {489, 404, 140, 68, {10001, 10002}}, {628, 404, 284, 68, {10831, 10832}}},
        {17, true, 0, 2, {561, 404, 140, 68, {10001, 10002}}, {700, 404, 212, 68, {10833, 10832}}},
        {17, true, 3, 2, {585, 404, 140, 68, {10001, 10002}}, {724, 404, 188, 68, {10833, 10832}}},
        {16, true, 4, 2, {657, 404, 92, 68, {10001, 10002}}, {748, 404, 164, 68, {10831, 10832}}},
        {15, false, 1, 1, {724, 432, 188, 40, {10834, 0}}, {}},
        {17, false, 3, 1, {628, 404, 284, 40, {10834, 0}}, {}},
        {6, true, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        stcPirateGuideBox boxes[2];
        // The count is asserted before the boxes are read, so the loop below looks only at entries
        // that were filled; state 6 has none.
        ASSERT_EQ(gPirateGuideBoxes(c.state, c.shown, c.language, boxes), c.n) << c.state;
        const stcPirateGuideBox* want[2] = {&c.a, &c.b};
        for (int32_t i = 0; i < c.n; ++i) {
            EXPECT_EQ(boxes[i].mX, want[i]->mX) << c.state << " lang " << c.language << " box " << i;
            EXPECT_EQ(boxes[i].mY, want[i]->mY);
            EXPECT_EQ(boxes[i].mW, want[i]->mW);
            EXPECT_EQ(boxes[i].mH, want[i]->mH);
            EXPECT_EQ(boxes[i].mText[0], want[i]->mText[0]);
            EXPECT_EQ(boxes[i].mText[1], want[i]->mText[1]);
        }
    }
}

TEST_F(PartWindows, HiddenWindowsComeBackOnlyByCancelOrButtonFive) {
    editor->mState = 16;
    // Button 5 throws the switch: the toggle goes to 0 and the slot list is hidden with it.
    Frame(5);
    EXPECT_EQ(editor->mHideToggle, 0);
    EXPECT_EQ(editor->mShowSlotList, 0);
    Frame(g_DecideButton);
    EXPECT_EQ(editor->mState, 16) << "a hidden screen takes nothing but the switch";
    // The same button does two jobs in turn: this press brings the windows back and leaves the
    // state at 16, and the next one, with the windows shown, goes back to state 15.
    Frame(g_CancelButton);
    EXPECT_EQ(editor->mHideToggle, 1);
    EXPECT_EQ(editor->mShowEditMenu, 1);
    EXPECT_EQ(editor->mState, 16) << "the cancel went to the switch";
    Frame(g_CancelButton);
    EXPECT_EQ(editor->mState, 15) << "shown, cancel is the screen's";
}

}  // namespace pirate_crew_commands_test
