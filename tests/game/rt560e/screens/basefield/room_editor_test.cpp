// The room editor over the layout fixture floor (36 seats on layout cells
// 2..7, committees 1, 5 and 28) in the cursor tests' world, driven through
// the program's game buttons and the fake mouse: shape cells are added and
// removed on the 11 x 11 grid, the edited shape is written back into the
// group, rooms are placed, refused and taken off. The layout's invariants
// are checked after every edit.

#include "game/rt560e/screens/basefield/room_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "tests/fixtures/base_layout_checker.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::BoundTable;

constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;

std::vector<int32_t> g_RoomSounds;
void LogRoomSound(int32_t number) { g_RoomSounds.push_back(number); }

std::vector<int32_t> g_RoomPopups;
void RoomPopup(int32_t, int32_t, int32_t first, int32_t) { g_RoomPopups.push_back(first); }

class RoomEditor : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        for (int32_t r = 0; r < kRosterCapacity; ++r) {
            g_GameWork.roster[r].mClear();
            g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
            g_GameWork.roster[r].seatIndex = -1;
            g_GameWork.roster[r].mClearPairList();
        }
        g_GameWork.rosterCount = 0;
        g_GameWork.charas2Count = 0;
        g_GameWork.tailGuestCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        layout.mPlacePiece(1, gPackLayoutCell(6, 6), 0);
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
        gSetSePlayedHook(LogRoomSound);
        hooks = gBaseFieldHooks();
        stcBaseFieldHooks popups = hooks;
        popups.mRedMessageWindow = RoomPopup;
        gSetBaseFieldHooks(&popups);
        g_RoomSounds.clear();
        g_RoomPopups.clear();
        g_LeaderRosterIndex = 0;
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        gSetSePlayedHook(nullptr);
        gSetBaseFieldHooks(nullptr);
        gClearBaseFieldObjects(&g_BaseFieldObjects);
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive()) unit.mRelease();
        }
        g_LeaderUnit = -1;
        g_GameWork.baseLayout.mClear();
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.tailGuestCount = 0;
        CursorScene::TearDown();
    }

    // Roster character r of the class sits on the seat of (x, y).
    static void Seat(int32_t r, int32_t x, int32_t y, int32_t classId = 100) {
        stcCharaRecord& record = g_GameWork.roster[r];
        record.inUse = 1;
        record.classId = static_cast<uint16_t>(classId);
        record.charaNumber = 700 + r;
        record.seatIndex = static_cast<int16_t>((y - 2) * 6 + (x - 2));
        if (g_GameWork.rosterCount <= r) g_GameWork.rosterCount = static_cast<int16_t>(r + 1);
    }
    static stcBaseLayout& Layout() { return g_GameWork.baseLayout; }
    static stcLayoutPiece* Piece(uint16_t id) { return Layout().mFindPiece(id); }

    // One frame of the editor with these buttons newly pressed.
    int32_t frame(std::map<int32_t, int32_t> pressed = {}) {
        cursortest::SetButtons({}, pressed);
        const int32_t stays = gRoomEditorStep(&editor);
        cursortest::ReleaseButtons();
        EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
        return stays;
    }
    // The editor opened with the cursor on list position p.
    void open(int32_t p) {
        gRoomEditorInit(&editor);
        frame();
        editor.cursor = p;
        gRoomShapeLoad(&editor);
        g_RoomSounds.clear();
    }
    // The shape grid's cell of a group offset.
    int32_t& cell(int32_t dx, int32_t dy) { return editor.shape[(5 - dy) * 11 + 5 + dx]; }
    // Decide on the grid cell of an offset; the sound it made.
    int32_t decideAt(int32_t dx, int32_t dy) {
        editor.gridX = 5 + dx;
        editor.gridY = 5 - dy;
        g_RoomSounds.clear();
        frame({{kDecide, 2}});
        return g_RoomSounds.empty() ? -1 : g_RoomSounds.back();
    }
    // The avatar stands on layout cell (x, y).
    static void avatarAt(int32_t x, int32_t y) {
        g_Cursor.mSetPosition(static_cast<float>(24 * x + 12), g_Cursor.mPos[1], static_cast<float>(24 * y + 12));
    }

    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
    stcBaseFieldHooks hooks{};
    stcRoomEditor editor;
};

TEST_F(RoomEditor, TheListHoldsEveryRoomAndTheShapeOfTheCursorRoomsGroup) {
    open(1);
    EXPECT_EQ(editor.roomCount, 3);
    EXPECT_EQ(editor.mTopScreen(), 0);
    // Committee 5's L: (0, 0), (1, 0) and (0, 1), all built cells; cell 1
    // (1, 0) is the leader cell.
    EXPECT_EQ(editor.shapeCount, 3);
    EXPECT_EQ(editor.fixedCount, 3);
    EXPECT_EQ(editor.capacity, 3);
    EXPECT_EQ(cell(0, 0), 1);
    EXPECT_EQ(cell(1, 0), 1);
    EXPECT_EQ(cell(0, 1), 1);
    EXPECT_EQ(editor.fixed[5 * 11 + 6], 2);
    EXPECT_EQ(editor.fixed[5 * 11 + 5], 1);
}

// A damaged save: a cell beyond the 11 x 11 grid is neither shown nor
// counted (nor written past the grid).
TEST_F(RoomEditor, ADamagedGroupStaysWithinTheGrid) {
    stcLayoutGroup* group = Layout().mFindGroup(5);
    group->cells[3] = {9, 0};
    group->cellMarks[3] = 1;
    group->cellCount = 4;
    group->capacity = 6;
    open(1);
    EXPECT_EQ(editor.shapeCount, 3);
    EXPECT_EQ(editor.fixedCount, 3);
    EXPECT_EQ(editor.capacity, 6);
}

TEST_F(RoomEditor, AFullShapeOffersNoShapeEditing) {
    open(1);
    frame({{9, 2}});
    EXPECT_EQ(editor.shapeEdit, 0u);
    EXPECT_TRUE(g_RoomSounds.empty());
}

TEST_F(RoomEditor, TheFirstRoomIsNeitherShapedNorPlaced) {
    Layout().groups[0].capacity = 8;
    open(0);
    frame({{9, 2}});
    EXPECT_EQ(editor.shapeEdit, 0u);
    frame({{kDecide, 2}});
    EXPECT_EQ(editor.mTopScreen(), 0);
    EXPECT_EQ(g_RoomSounds, (std::vector<int32_t>{4, 4}));
}

TEST_F(RoomEditor, ShapeCellsAreAddedNextToTheShapeAndRemovedOnlyWhenTheRestStaysJoined) {
    Layout().mFindGroup(5)->capacity = 6;
    open(1);
    frame({{9, 2}});
    ASSERT_EQ(editor.shapeEdit, 1u);
    struct Case {
        int32_t dx, dy, sound, shapeCount;
        const char* why;
    };
    const Case cases[] = {
        {2, 1, 4, 3, "diagonal to (1, 0) only: no straight neighbour"},
        {0, 0, 4, 3, "a built cell"},
        {2, 0, 1, 4, "next to (1, 0)"},
        {3, 0, 1, 5, "next to the added (2, 0)"},
        {2, 0, 4, 5, "(2, 0) joins (3, 0) to the built cells"},
        {3, 0, 1, 4, "a leaf"},
        {-1, 0, 1, 5, "next to (0, 0)"},
        {-2, 0, 1, 6, "the sixth cell"},
        {0, 2, 4, 6, "the shape is at its capacity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decideAt(c.dx, c.dy), c.sound) << c.why;
        EXPECT_EQ(editor.shapeCount, c.shapeCount) << c.why;
    }
    EXPECT_EQ(cell(2, 1), 0);
    EXPECT_EQ(cell(3, 0), 0);
    EXPECT_EQ(cell(2, 0), 1);
}

TEST_F(RoomEditor, TheConnectionTestCountsCellsReachedFromTheBuiltCells) {
    Layout().mFindGroup(5)->capacity = 8;
    open(1);
    // A ring around (1, 1) from the built (1, 0) to the built (0, 1): (2, 0),
    // (2, 1), (2, 2), (1, 2) and (0, 2) added.
    for (auto [dx, dy] : {std::pair{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}) {
        cell(dx, dy) = 1;
        ++editor.shapeCount;
    }
    // Both ends of the ring are built: any one added cell may go.
    EXPECT_TRUE(gRoomShapeKeepsConnected(&editor, 5 + 2, 5 - 1));
    EXPECT_TRUE(gRoomShapeKeepsConnected(&editor, 5 + 1, 5 - 2));
    // Without (1, 2) the arc hangs from (1, 0) alone: (2, 0) joins it, and
    // (2, 2) is its leaf.
    cell(1, 2) = 0;
    --editor.shapeCount;
    EXPECT_FALSE(gRoomShapeKeepsConnected(&editor, 5 + 2, 5 - 0));
    EXPECT_TRUE(gRoomShapeKeepsConnected(&editor, 5 + 2, 5 - 2));
    // The test leaves the grid as it was.
    EXPECT_EQ(cell(2, 0), 1);
    EXPECT_EQ(editor.shapeCount, 7);
    EXPECT_FALSE(gRoomShapeKeepsConnected(&editor, -1, 5)) << "off the grid";
}

TEST_F(RoomEditor, LeavingShapeEditWritesTheShapeBackAndPlacesTheRoomAgain) {
    Layout().mFindGroup(5)->capacity = 5;
    // The L at (3, 3): cells (3, 3), (4, 3), (3, 4); a character waits on
    // (5, 3), where the new cell (2, 0) will lie.
    Seat(0, 3, 3);
    Seat(1, 5, 3);
    Layout().mPlacePiece(5, gPackLayoutCell(3, 3), 0);
    stcLayoutGroup* group = Layout().mFindGroup(5);
    ASSERT_EQ(group->memberCount, 1);
    open(1);
    frame({{9, 2}});
    ASSERT_EQ(decideAt(2, 0), 1);
    g_RoomSounds.clear();
    frame({{kCancel, 2}});
    EXPECT_EQ(editor.shapeEdit, 0u);
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{3});
    ASSERT_EQ(group->cellCount, 4);
    EXPECT_EQ(group->cells[3].x, 2);
    EXPECT_EQ(group->cells[3].y, 0);
    EXPECT_EQ(group->cellMarks[3], 0) << "an added cell is not a built one";
    EXPECT_EQ(group->markCount, 3);
    EXPECT_EQ(Piece(5)->placed, 1);
    EXPECT_EQ(Piece(5)->anchor.x, 3);
    // The group was rebuilt from the seated characters: 1 joined it.
    EXPECT_EQ(group->memberCount, 2);
    EXPECT_GE(g_GameWork.roster[1].mFindPairKey(5), 0);
}

TEST_F(RoomEditor, PlacingARoomAtTheAvatarsCellTurnsAndPutsItDown) {
    open(1);
    frame({{kDecide, 2}});
    ASSERT_EQ(editor.mTopScreen(), 1);
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{1});
    // Four turns come back to rotation 0, each with sound 7.
    g_RoomSounds.clear();
    for (int32_t i = 0; i < 4; ++i) frame({{6, 2}});
    EXPECT_EQ(editor.rotation, 0);
    EXPECT_EQ(g_RoomSounds, (std::vector<int32_t>{7, 7, 7, 7}));
    frame({{6, 2}});
    ASSERT_EQ(editor.rotation, 1);
    avatarAt(3, 3);
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{108});
    EXPECT_EQ(editor.mTopScreen(), 0) << "placing returns to the list";
    ASSERT_EQ(Piece(5)->placed, 1);
    EXPECT_EQ(Piece(5)->rotation, 1);
    EXPECT_EQ(Piece(5)->anchor.x, 3);
    EXPECT_EQ(Piece(5)->anchor.y, 3);
}

TEST_F(RoomEditor, AClickOnTheRotateBoxTurnsTheRoomWithoutPlacingIt) {
    open(1);
    frame({{kDecide, 2}});
    avatarAt(3, 3);
    cursortest::Input& input = cursortest::TheInput();
    input.mouseX = 850;
    input.mouseY = 450;
    input.mouseBits = 0x1;
    g_RoomSounds.clear();
    frame();
    input.mouseBits = 0;
    EXPECT_EQ(editor.rotation, 1);
    EXPECT_EQ(Piece(5)->placed, 0);
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{7});
    EXPECT_EQ(editor.mTopScreen(), 1);
}

TEST_F(RoomEditor, ARefusedPlaceSoundsFourAndAPlacedRoomComesOffAtItsCell) {
    open(1);
    frame({{kDecide, 2}});
    // Over the fixed room at (6, 6): refused.
    avatarAt(6, 6);
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{4});
    EXPECT_EQ(Piece(5)->placed, 0);
    EXPECT_EQ(editor.mTopScreen(), 1);
    // Put down at (3, 3), then decided again at its cell: it comes off.
    avatarAt(3, 3);
    frame({{kDecide, 2}});
    ASSERT_EQ(Piece(5)->placed, 1);
    frame({{kDecide, 2}});
    ASSERT_EQ(editor.mTopScreen(), 1);
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{110});
    EXPECT_EQ(Piece(5)->placed, 0);
}

// The characters the recalculation saw, by number; it goes on to the
// recalculation installed before.
std::set<int32_t> g_RoomRecalculated;
void (*g_RoomRealRecalc)(stcCharaRecord*, int32_t, int32_t) = nullptr;
void NoteRecalc(stcCharaRecord* record, int32_t withBonus, int32_t flag) {
    g_RoomRecalculated.insert(record->charaNumber);
    if (g_RoomRealRecalc != nullptr) g_RoomRealRecalc(record, withBonus, flag);
}

TEST_F(RoomEditor, CharactersUnderTheRoomAreDismissedAfterTheQuestionOrRefuseIt) {
    g_LeaderRosterIndex = 2;
    Seat(0, 3, 3);        // may be dismissed
    Seat(1, 4, 3, 10);    // the leader's class: may not
    Seat(2, 7, 7, 10);
    open(1);
    frame({{kDecide, 2}});
    avatarAt(3, 3);
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{4});
    EXPECT_EQ(g_RoomPopups, std::vector<int32_t>{20268});
    EXPECT_EQ(editor.questionOpen, 0);
    EXPECT_EQ(Piece(5)->placed, 0);
    // Character 1 moves away: only 0 would leave; the question opens on no.
    g_GameWork.roster[1].seatIndex = (6 - 2) * 6 + (2 - 2);
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    ASSERT_EQ(editor.questionOpen, 1);
    EXPECT_EQ(editor.questionCursor, 1);
    EXPECT_EQ(editor.displacedCount, 1);
    EXPECT_EQ(editor.displaced[0], 700);
    // No: nothing changes.
    frame({{kDecide, 2}});
    EXPECT_EQ(editor.questionOpen, 0);
    EXPECT_EQ(editor.displacedCount, 0);
    EXPECT_EQ(g_GameWork.rosterCount, 3);
    // Yes: 0 leaves for the departed tail, recalculated without its groups'
    // bonuses, and the room stands.
    frame({{kDecide, 2}});
    ASSERT_EQ(editor.questionOpen, 1);
    editor.questionCursor = 0;
    g_RoomSounds.clear();
    g_RoomRecalculated.clear();
    g_RoomRealRecalc = g_RecalcCharacterHook;
    g_RecalcCharacterHook = NoteRecalc;
    frame({{kDecide, 2}});
    g_RecalcCharacterHook = g_RoomRealRecalc;
    EXPECT_EQ(g_RoomRecalculated.count(700), 1u) << "the departed character";
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{108});
    EXPECT_EQ(Piece(5)->placed, 1);
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1);
    EXPECT_EQ(g_GameWork.roster[kRosterCapacity - 1].charaNumber, 700);
    EXPECT_EQ(g_LeaderRosterIndex, 1) << "the leader moved up with the roster";
}

TEST_F(RoomEditor, TakeEveryRoomOffAsksFirst) {
    Layout().mPlacePiece(5, gPackLayoutCell(3, 3), 0);
    Layout().mPlacePiece(28, gPackLayoutCell(2, 6), 0);
    open(1);
    frame({{5, 2}});
    ASSERT_EQ(editor.resetQuestion, 1u);
    EXPECT_EQ(editor.resetCursor, 1);
    // No keeps them.
    frame({{kDecide, 2}});
    EXPECT_EQ(editor.resetQuestion, 0u);
    EXPECT_EQ(Piece(5)->placed, 1);
    frame({{5, 2}});
    editor.resetCursor = 0;
    g_RoomSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_RoomSounds, (std::vector<int32_t>{110, 205}));
    EXPECT_EQ(Piece(5)->placed, 0);
    EXPECT_EQ(Piece(28)->placed, 0);
    EXPECT_EQ(Piece(1)->placed, 1) << "the fixed room stays";
    EXPECT_EQ(editor.resetCursor, 1);
}

TEST_F(RoomEditor, TheScrollBarSetsTheTopRowAlongItsTrack) {
    // Eleven rooms: the three of the floor and eight more committees.
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t id : {1, 5, 28}) {
        fixtures::CommitteeFields f;
        f.id = id;
        f.shape = id == 1 ? 1 : id == 5 ? 2 : 3;
        f.groupKey = static_cast<int8_t>(id);
        rows.push_back(fixtures::LayoutCommitteeRow(f));
    }
    for (uint16_t id = 40; id < 48; ++id) {
        fixtures::CommitteeFields f;
        f.id = id;
        f.shape = 3;
        rows.push_back(fixtures::LayoutCommitteeRow(f));
    }
    {
        BoundTable<clsDataBase<stcCommitteeDat>> many{&g_CommitteeDat, fixtures::MakePlainMember(rows)};
        for (uint16_t id = 40; id < 48; ++id) Layout().mAddPiece(id);
        open(1);
        ASSERT_EQ(editor.roomCount, 11);
        cursortest::Input& input = cursortest::TheInput();
        input.mouseX = 365;
        input.mouseY = 27 + 235;
        input.mouseBits = 0x2;  // held
        frame();
        EXPECT_EQ(editor.top, 3) << "the end of the track shows the last eight";
        input.mouseY = 27;
        frame();
        EXPECT_EQ(editor.top, 0);
        input.mouseBits = 0;
    }
    // The floor's committees again for the tear-down.
    gBindDataBase(&g_CommitteeDat, mFloor.committees.data(), mFloor.committees.size(), "committee.dat");
}

TEST_F(RoomEditor, CancelOnTheListLeavesTheEditor) {
    open(1);
    EXPECT_EQ(frame({{kCancel, 2}}), 0);
    EXPECT_EQ(g_RoomSounds, std::vector<int32_t>{3});
}

TEST_F(RoomEditor, TheBaseFieldRunsTheEditorInModes190And191) {
    gSetBaseFieldMode(kBaseModeWalk);
    gPushBaseFieldMode(kBaseModeRoomEditInit);
    g_BaseField.active = 1;
    gBaseFieldTask(1);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeRoomEdit);
    EXPECT_EQ(g_BaseField.roomEditor.roomCount, 3);
    cursortest::SetButtons({}, {{kCancel, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    g_BaseField.active = 0;
}

TEST_F(RoomEditor, PlacementQuadsFollowTheRotation) {
    open(1);
    avatarAt(3, 3);
    stcRoomPlaceQuad quads[16];
    const int32_t n = gRoomPlaceQuads(&editor, 7, quads, 16);
    ASSERT_EQ(n, 6) << "three shape cells and three group cells";
    EXPECT_EQ(quads[1].mapX, 8);
    EXPECT_EQ(quads[1].mapY, 6);
    EXPECT_FLOAT_EQ(quads[0].lift, 0.8f);
    EXPECT_EQ(quads[0].colour[0], 7);
    EXPECT_EQ(quads[4].colour[1], 128) << "the group's cell 1";
    editor.rotation = 1;
    gRoomPlaceQuads(&editor, 7, quads, 16);
    // (1, 0) turned once is (0, -1).
    EXPECT_EQ(quads[1].mapX, 6);
    EXPECT_EQ(quads[1].mapY, 4);
}

}  // namespace
