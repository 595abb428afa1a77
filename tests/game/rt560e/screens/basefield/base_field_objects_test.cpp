/*
 * Checks that the base field's display objects follow the seats, groups and listed maps in the
 * game work. BaseFieldObjects binds the tables of a small floor, fills the game work from them and
 * sets the objects up; a test then changes the game work, calls a rebuild, a placement or a frame
 * step and reads the result from g_BaseFieldObjects. PieceModelFile works with a real archive and
 * a 3D manager instead, to follow the loading and release of the piece models. Both work on
 * globals, so what a fixture's TearDown does not restore, the test has to put back itself.
 */
#include "game/rt560e/screens/basefield/base_field_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "tests/fixtures/base_layout_checker.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/screens/basefield/base_field_parts.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

// The fixture floor's seats in the game work, its committees and groups in
// the layout, the display objects' world installed.
class BaseFieldObjects : public ::testing::Test {
protected:
    // The saved image comes first, because it fills the game work that the later lines adjust. The
    // seats are then built from rows 0 to 35 of the seat table, which the members below have bound
    // before SetUp runs. The objects are set up last, when seats and groups are in place.
    void SetUp() override {
        chranmtest::Install();
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        // The groups take the entries in this order: groups[0] is group 1, groups[1] is group 5
        // and groups[2] is group 28. The tests below index them that way.
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
    }
    void TearDown() override {
        // The objects are cleared while the animation world they use is still installed. The fresh
        // image then takes the test's changes out of the game work.
        gClearBaseFieldObjects(&g_BaseFieldObjects);
        // Reset by hand, so that an overflow in one test does not show in the next.
        g_BaseFieldObjects.overflowReported = false;
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        chranmtest::Uninstall();
    }

    // Has to stay above the four tables: members are built in the order of declaration, and the
    // tables take their data from it.
    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
    // Two seats' maps listed (seats 0 and 7): the roster placement gives
    // each its marker.
    static void PlaceTwoSeatMarkers() {
        stcListedItemList& list = g_GameWork.listedItemList;
        list.listedItemCount = 2;
        list.listedItems[0].mapId = gGetSeatMapId(&g_GameWork.seats[0]);
        list.listedItems[1].mapId = gGetSeatMapId(&g_GameWork.seats[7]);
        gPlaceRosterOnLayout(&g_BaseFieldObjects);
    }
};

// A group member's unit drops the animation attached over it (its icon
// marker goes back to the pool); a unit of no group keeps its own.
TEST_F(BaseFieldObjects, GroupMembersDropTheirAttachedAnimations) {
    // The member entry is a roster index: 3 makes the unit whose record is roster[3] a member of
    // the group. The other unit has roster[4], which no group names.
    stcLayoutGroup& group = g_GameWork.baseLayout.groups[0];
    group.memberCount = 1;
    group.members[0] = 3;
    clsCharacter& member = g_BattleUnits[50];
    clsCharacter& other = g_BattleUnits[51];
    member.mActive = other.mActive = 1;
    member.mRecord = &g_GameWork.roster[3];
    other.mRecord = &g_GameWork.roster[4];
    // Both units start with the same kind of player and the same byte, so a difference afterwards
    // comes from the membership alone.
    for (clsCharacter* unit : {&member, &other}) {
        unit->mIconPlayer = anmCreatePlayManager();
        unit->mIconByte = 5;
        ASSERT_NE(unit->mIconPlayer, nullptr);
    }
    gDropGroupMemberAnimations();
    EXPECT_EQ(member.mIconPlayer, nullptr);
    EXPECT_EQ(member.mIconByte, 0);
    EXPECT_NE(other.mIconPlayer, nullptr);
    EXPECT_EQ(other.mIconByte, 5);
    // The direct call drops the animation whether or not the unit is in a group, and leaves no
    // player behind for later tests.
    gDropUnitAttachedAnimation(&other);
    EXPECT_EQ(other.mIconPlayer, nullptr);
    // The battle units lie outside the game work that TearDown reloads, so they are put back here.
    member.mActive = other.mActive = 0;
    member.mRecord = other.mRecord = nullptr;
    group.memberCount = 0;
    group.members[0] = 255;
}

TEST_F(BaseFieldObjects, SetUpMarksTheSeatsAndRestsTheGroups) {
    const stcBaseFieldObjects& objects = g_BaseFieldObjects;
    EXPECT_EQ(objects.active, 1);
    EXPECT_EQ(objects.showOverlay, 1);
    // The grid has 32 cells to a row, so cell (2, 2) is entry 66 and cell (7, 7) is entry 231.
    // They hold seat indices, here the first and the last of the 36; -1 means that no seat is
    // there.
    EXPECT_EQ(objects.grids.seat[2 * 32 + 2], 0);
    EXPECT_EQ(objects.grids.seat[7 * 32 + 7], 35);
    EXPECT_EQ(objects.grids.seat[0], -1);
    // Alpha 112 and step -1 are the resting state, the same values that HighlightedGroupsPulse
    // expects once a highlight is taken off.
    EXPECT_EQ(objects.groupAlpha[0], 112);
    EXPECT_EQ(objects.groupPulseStep[47], -1);
}

// Clearing the objects lets 3D-manager row 20, the pieces' models, go at
// once rather than after the usual release delay.
TEST_F(BaseFieldObjects, ClearingUnloadsThePieceModelRowAtOnce) {
    clsTov3DManager manager;
    // mInit () makes this manager the global one, which is how clearing the objects reaches it.
    manager.mInit(nullptr, 0);
    ASSERT_EQ(g_Tov3DManager, &manager);
    ASSERT_EQ(manager.mIsReleaseImmediate(20), 0u);
    gClearBaseFieldObjects(&g_BaseFieldObjects);
    EXPECT_EQ(manager.mIsReleaseImmediate(20), 1u);
    // The neighbouring row shows that the release is meant for row 20 and not for the whole
    // manager.
    EXPECT_EQ(manager.mIsReleaseImmediate(21), 0u);
    EXPECT_EQ(g_BaseFieldObjects.active, 0);
    // The manager is a local and ends with this test, while TearDown clears the objects once more,
    // so the global must not go on pointing to it.
    g_Tov3DManager = nullptr;
}

// Piece 5 covers three seats in an L. The single call of gRebuildFieldGrid () brings both the
// piece objects and the variant grid up to date with the placement.
TEST_F(BaseFieldObjects, APlacementShowsOneObjectPerCoveredSeat) {
    g_GameWork.baseLayout.mPlacePiece(5, gPackLayoutCell(3, 3), 0);
    gRebuildFieldGrid(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 3);
    // The L's cells share its group: (3, 3) sees (4, 3) and (3, 4).
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[3 * 32 + 3], gLayoutVariantOfMask(0x01 | 0x08));
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[6 * 32 + 6], 11) << "a seat in no group";
    EXPECT_EQ(g_BaseFieldObjects.grids.variant[20 * 32 + 20], 9) << "nothing there";
    EXPECT_EQ(fixtures::CheckLayoutInvariants(), "");
    // With flag 2246 the rebuild leaves no piece objects.
    gSetGameFlag(2246);
    gRebuildPieceObjects(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 0);
    // The flag would keep piece objects away from whatever runs next, so it does not stay set.
    gClearGameFlag(2246);
}

// More covered seats than the 48 piece objects, and more decorations than
// 16 (committee 25 has one on each of its seats): the rest are left out.
TEST_F(BaseFieldObjects, PieceObjectsStopAt48AndDecorationsAt16) {
    // Sixty seats on every second cell, ten to a row: row 37 stands at (2 * 7, 2 * 3) = (14, 6).
    // No two seats share a cell, so each asks for an object of its own.
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t i = 1; i <= 60; ++i)
        rows.push_back(fixtures::SeatRow(i, static_cast<int8_t>(2 * (i % 10)), static_cast<int8_t>(2 * (i / 10))));
    BoundTable<clsDataBase<stcSeatDat>> many{&g_SeatDat, fixtures::MakePlainMember(rows)};
    g_GameWork.floorSeatCount = 60;
    for (uint32_t i = 0; i < 60; ++i) {
        gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        // The seats are marked as covered directly, without a real placement, to get 60 of them:
        // 12 more than the piece objects can hold and 44 more than the decorations can.
        g_GameWork.seats[i].mSetCoveringPiece(25);
    }
    // The layout's own entry for the piece has to agree with the seats, so it is marked as placed
    // too.
    g_GameWork.baseLayout.pieces[0].id = 25;
    g_GameWork.baseLayout.pieces[0].placed = 1;
    gRebuildPieceObjects(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 48);
    EXPECT_EQ(g_BaseFieldObjects.decorationCount, 16);
    // Leaving objects out is also noted in this switch, which SetUp's small floor gives no reason
    // to set.
    EXPECT_TRUE(g_BaseFieldObjects.overflowReported);
    g_SeatDat.mClear();
    gBindDataBase(&g_SeatDat, mFloor.seats.data(), mFloor.seats.size(), "seat.dat");
}

TEST_F(BaseFieldObjects, MarkersStopAt16) {
    // Every seat's map is listed: 36 seats ask, 16 markers are made.
    stcListedItemList& list = g_GameWork.listedItemList;
    list.listedItemCount = 16;
    for (int32_t e = 0; e < 16; ++e) list.listedItems[e].mapId = 0;
    for (uint32_t i = 0; i < 36; ++i) {
        const uint16_t m = gGetSeatMapId(&g_GameWork.seats[i]);
        ASSERT_NE(m, 0);
        list.listedItems[i % 16].mapId = m;
    }
    gPlaceRosterOnLayout(&g_BaseFieldObjects);
    EXPECT_EQ(g_BaseFieldObjects.markerCount, 16);
}

TEST_F(BaseFieldObjects, TheFrameStepShowsAndHidesTheMarkersByTheirSwitch) {
    // Two seats' maps listed: two markers, lifted off the ground.
    stcBaseFieldObjects& objects = g_BaseFieldObjects;
    PlaceTwoSeatMarkers();
    ASSERT_EQ(objects.markerCount, 2);
    ChrAnmObj& marker = objects.markers[0];
    ASSERT_NE(marker.mAnim, nullptr);
    // Moved away from its ground by hand, so that the height check after the loop can only pass if
    // the frame step sets it again.
    marker.mPos[1] = 50.0f;
    const float ground = gGetStandHeightOnUnits(marker.mPos[0], marker.mPos[2]);
    struct Case {
        int32_t active, shown;
        uint8_t visible;
    };
    // The order of the cases matters. The last one turns the objects off and asks for hidden
    // markers, yet they stay visible as the second case left them, because the step does nothing
    // while the objects are inactive.
    for (const Case& c : {Case{1, 0, 0}, Case{1, 1, 1}, Case{0, 0, 1}}) {
        objects.active = c.active;
        objects.showMarkers = c.shown;
        gUpdateBaseFieldObjects(&objects);
        EXPECT_EQ(marker.mVisible, c.visible) << c.active << c.shown;
        EXPECT_EQ(objects.markers[1].mVisible, c.visible) << c.active << c.shown;
        EXPECT_EQ(marker.mGetShadowMode(), 0) << "shown markers cast no shadow";
    }
    EXPECT_FLOAT_EQ(marker.mPos[1], ground) << "the marker stands on the ground";
    objects.active = 1;
}

// The seat markers take their ground in the scene step and do not bob with
// the frame's beat (the cell markers of the avatar do), shown or hidden. The
// marker's own height stays its ground.
TEST_F(BaseFieldObjects, TheSceneStepKeepsTheSeatMarkersOnTheirGround) {
    // Units an earlier case left standing would share the markers' players.
    for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    stcBaseFieldObjects& objects = g_BaseFieldObjects;
    PlaceTwoSeatMarkers();
    ASSERT_EQ(objects.markerCount, 2);
    ChrAnmObj& marker = objects.markers[0];
    ASSERT_NE(marker.mAnim, nullptr);
    const float ground = gGetStandHeightOnUnits(marker.mPos[0], marker.mPos[2]);
    // The frame count is global and not part of the fixture's clean-up, so the test keeps it and
    // puts it back.
    const uint32_t savedFrames = g_PlayTime.mTotalFrames;
    gSetBaseFieldMode(kBaseModeWalk);
    stcBaseField field;
    struct Case {
        int32_t shown;
        uint32_t frame;
    };
    // The counts lie 15 frames apart, so a height that followed the frame count would differ
    // between the cases. The last case repeats the first with the markers hidden.
    for (const Case& c : {Case{1, 600}, Case{1, 615}, Case{1, 630}, Case{0, 600}}) {
        objects.showMarkers = c.shown;
        g_PlayTime.mTotalFrames = c.frame;
        gBaseFieldUpdateScene(&field);
        // The animation's position and the marker's own are separate values. Both are checked,
        // since a bob could be added to the first without touching the second.
        EXPECT_FLOAT_EQ(marker.mAnim->position[1], ground) << c.shown << " " << c.frame;
        EXPECT_FLOAT_EQ(marker.mPos[1], ground) << c.shown << " " << c.frame;
    }
    g_PlayTime.mTotalFrames = savedFrames;
}

// A seat's marker stands 4 below the ground, lower still by the sitter's
// class height less 2 (class height 30), or by 22 for a fallen sitter.
TEST_F(BaseFieldObjects, AMarkerStandsLowerBySitterHeight) {
    chranmtest::BindClasses({{1010, 1010, 0, 0, 0}});
    // Written straight into the bound class row; this is the class height used in the first case
    // below.
    g_CharacterDat.mRows[0].mBytes[kClassRowHeight] = 30;
    stcCharaRecord& sitter = g_GameWork.roster[0];
    sitter.classId = 1010;
    // Needed after a change of classId, so that the record finds the row of its new class and with
    // it the height.
    sitter.mUpdateClassRowIndex();
    sitter.seatIndex = 0;
    g_GameWork.rosterCount = 1;
    stcListedItemList& list = g_GameWork.listedItemList;
    list.listedItemCount = 1;
    list.listedItems[0].mapId = gGetSeatMapId(&g_GameWork.seats[0]);
    struct Case {
        int64_t hp;
        bool seated;
        float below;
    };
    // The amounts are taken from the stand height. A sitter with hp 10 gives 4 + (30 - 2) = 32.
    // With hp 0 the fixed 22 replaces the class height, giving 26. With nobody on the seat only
    // the 4 remain.
    for (const Case& c : {Case{10, true, 4.0f + 28.0f}, Case{0, true, 4.0f + 22.0f}, Case{10, false, 4.0f}}) {
        sitter.hp = c.hp;
        // A count of 0 empties the seat although the record still names it, since only the first
        // rosterCount records belong to the roster.
        g_GameWork.rosterCount = c.seated ? 1 : 0;
        gPlaceRosterOnLayout(&g_BaseFieldObjects);
        ASSERT_EQ(g_BaseFieldObjects.markerCount, 1);
        const ChrAnmObj& marker = g_BaseFieldObjects.markers[0];
        EXPECT_FLOAT_EQ(marker.mPos[1], gGetStandHeight(marker.mPos[0], marker.mPos[2]) - c.below)
            << c.hp << " " << c.seated;
    }
}

TEST_F(BaseFieldObjects, HidingAllObjectsAndRestartingTheirAnimations) {
    stcListedItemList& list = g_GameWork.listedItemList;
    list.listedItemCount = 1;
    list.listedItems[0].mapId = gGetSeatMapId(&g_GameWork.seats[0]);
    stcBaseFieldObjects& objects = g_BaseFieldObjects;
    gPlaceRosterOnLayout(&objects);
    ASSERT_EQ(objects.markerCount, 1);
    ChrAnmObj& marker = objects.markers[0];
    ASSERT_NE(marker.mAnim, nullptr);

    // Shown 0: every switch off, the marker hidden at once, the cursor mark
    // cleared; shown 1 hides it too until the next frame step.
    gSetLayoutCursorMark(&objects, 1);
    gSetFieldObjectsShown(&objects, 0);
    EXPECT_EQ(objects.showMarkers + objects.showPieces + objects.showDecorations + objects.showOverlay, 0);
    EXPECT_EQ(objects.cursorMark, 0);
    EXPECT_EQ(marker.mVisible, 0);
    // Set again because hiding cleared it. Showing the objects leaves the mark as it is, which the
    // check after the next call proves.
    gSetLayoutCursorMark(&objects, 1);
    gSetFieldObjectsShown(&objects, 1);
    EXPECT_EQ(objects.showMarkers, 1);
    EXPECT_EQ(objects.cursorMark, 1);
    EXPECT_EQ(marker.mVisible, 0);
    // Turning the switch on does not show the marker by itself; the frame step carries the switch
    // over to mVisible.
    gUpdateBaseFieldObjects(&objects);
    EXPECT_EQ(marker.mVisible, 1);

    // The restart takes the marker's animation again without its variants;
    // nothing while the objects are inactive.
    marker.mAnim->mSetAnimation(9004, 3, 2, 5);
    objects.active = 0;
    gRestartFieldObjectAnimations(&objects);
    // Still the 2 given above, so the call changed nothing while active was 0.
    EXPECT_EQ(marker.mAnim->variant1, 2);
    objects.active = 1;
    gRestartFieldObjectAnimations(&objects);
    // Entry and animation number are kept by the restart; only the variants 2 and 5 turn into 255.
    EXPECT_EQ(marker.mAnim->entryId, 9004);
    EXPECT_EQ(marker.mAnim->animId, 3);
    EXPECT_EQ(marker.mAnim->variant1, 255);
    EXPECT_EQ(marker.mAnim->variant2, 255);
}

// The seat's map panel over seat 1 (layout cell (2, 2), map 501): the
// record's area, name, progress and second value; nothing off the seats or
// without a record.
TEST_F(BaseFieldObjects, TheSeatMapPanelShowsTheRecordOfTheSeatUnderTheAvatar) {
    // The texts carry a label before each value, so a drawn line tells which text id and which
    // field of the record it came from.
    const std::vector<uint8_t> texts = fixtures::MakeGameStringFile({{10499, 0, "Unseen"},
                                                                     {10512, 0, "Map"},
                                                                     {60329, 0, "Cleared:%d"},
                                                                     {60421, 0, "Area:%d"},
                                                                     {60424, 0, "At:%s"},
                                                                     {60425, 0, "Unknown"},
                                                                     {60434, 0, "Value:%d"}});
    gLoadGameText(texts.data(), texts.size());
    ASSERT_EQ(gGetSeatMapId(&g_GameWork.seats[0]), 501);
    stcMapRecord& record = g_GameWork.mapRecords[0];
    record = stcMapRecord{};
    record.mapId = 501;
    // The fields get different values to tell them apart: this one is drawn as "Cleared:3", the
    // next as "Value:7", and the name as "At:Keep".
    record.value48 = 3;
    record.bytes50[0] = 7;
    std::memcpy(record.bytes58, "Keep", 4);
    const float saved[3] = {g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2]};
    // Layout cells are 24 wide, so 60 is the middle of cell 2, which runs from 48 to 72. The
    // height is left as it was.
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 60.0f;
    {
        pc_test::TextProbeFont probe;
        gDrawSeatMapPanel(10);
        const auto lines = probe.takeLines();
        std::string all;
        for (const auto& [y, line] : lines) all += std::to_string(y) + "=" + line + " ";
        SCOPED_TRACE(all);
        // The title and the area text share the line at offset + 33.
        EXPECT_EQ(lines.size(), 4u);
        // The offset of 10 moves all the lines: 43 is 10 + 33, 79 is 10 + 69, 107 is 10 + 97 and
        // 135 is 10 + 125. Testing count () first turns a missing line into a failed comparison,
        // where at () alone would throw.
        EXPECT_EQ(lines.count(43) != 0 ? lines.at(43) : "", "MapArea:5");
        EXPECT_EQ(lines.count(79) != 0 ? lines.at(79) : "", "At:Keep");
        EXPECT_EQ(lines.count(107) != 0 ? lines.at(107) : "", "Cleared:3");
        EXPECT_EQ(lines.count(135) != 0 ? lines.at(135) : "", "Value:7");
    }
    {
        // Not cleared: the unseen area and the unknown name.
        record.value48 = 0;
        pc_test::TextProbeFont probe;
        gDrawSeatMapPanel(0);
        const auto lines = probe.takeLines();
        EXPECT_EQ(lines.count(69) != 0 ? lines.at(69) : "", "Unknown");
        EXPECT_EQ(lines.count(33) != 0 ? lines.at(33) : "", "MapUnseen");
    }
    {
        // The base field's scene step shows it in walk mode while the group
        // panel toggle is set and flag 2246 is clear.
        record.value48 = 3;
        stcBaseField field;
        gSetBaseFieldMode(kBaseModeWalk);
        struct Case {
            uint8_t toggle;
            bool flag2246;
            bool shown;
        };
        // Each of the two conditions is broken once while the other holds, so neither can hide a
        // mistake in the other.
        for (const Case& c : {Case{1, false, true}, Case{0, false, false}, Case{1, true, false}}) {
            field.groupPanelToggle = c.toggle;
            if (c.flag2246) gSetGameFlag(2246);
            pc_test::TextProbeFont probe;
            gBaseFieldUpdateScene(&field);
            const auto lines = probe.takeLines();
            // The scene step may draw other text as well, so the panel is recognised by its own
            // line at 97, the offset 0 place of the line seen at 107 above.
            EXPECT_EQ(lines.count(97) != 0 && lines.at(97) == "Cleared:3", c.shown) << int(c.toggle) << c.flag2246;
            // Cleared after each case, set or not, so that the next one starts without it.
            gClearGameFlag(2246);
        }
    }
    // Two separate reasons for an empty panel. At x = 300 the avatar is over cell 300 / 24 = 12,
    // where no seat stands, though the record for 501 exists. Back at 60 it is over the seat, but
    // the record now belongs to map 502.
    for (const bool offTheSeats : {true, false}) {
        g_Cursor.mPos[0] = offTheSeats ? 300.0f : 60.0f;
        record.mapId = offTheSeats ? 501 : 502;
        pc_test::TextProbeFont probe;
        gDrawSeatMapPanel(0);
        EXPECT_TRUE(probe.takeLines().empty()) << offTheSeats;
    }
    record = stcMapRecord{};
    g_Cursor.mPos[0] = saved[0];
    g_Cursor.mPos[1] = saved[1];
    g_Cursor.mPos[2] = saved[2];
    // The text bytes are a local of this test, so the game text lets go of them before they end.
    gLoadGameText(nullptr, 0);
}

TEST_F(BaseFieldObjects, HighlightedGroupsPulse) {
    stcBaseFieldObjects& objects = g_BaseFieldObjects;
    gSetGroupHighlight(&objects, 2, 1);
    // Over 26 pulses the alpha falls by 75, from the resting 112 to 37, and the step has turned
    // from -1 to 1. Group entry 1 gets the same calls but no highlight and stays at rest.
    for (int32_t i = 0; i < 26; ++i) gPulseGroupHighlights(&objects);
    EXPECT_EQ(objects.groupAlpha[2], 37);
    EXPECT_EQ(objects.groupPulseStep[2], 1);
    EXPECT_EQ(objects.groupAlpha[1], 112) << "not highlighted";
    // Taking the highlight off restores alpha and step at once, without another pulse.
    gSetGroupHighlight(&objects, 2, 0);
    EXPECT_EQ(objects.groupAlpha[2], 112);
    EXPECT_EQ(objects.groupPulseStep[2], -1);
}

// Three in-use groups on one cell: their tiles shrink to scales 1, 0.9 and
// 0.8 and rise by 0.2 each; the leader mark sits on the group's cell 1.
TEST_F(BaseFieldObjects, StackedGroupTilesShrinkAndRise) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < 3; ++g) {
        stcLayoutGroup& group = layout.groups[g];
        // The groups are put on the cell by writing their fields, with the same anchor and
        // rotation for all three, so their tiles coincide cell for cell.
        group.inUse = 1;
        group.anchor = {4, 4};
        group.rotation = 0;
    }
    std::vector<stcLayoutTile> tiles(64);
    // Only the first n entries are filled; 64 is the room given. The list mixes kinds and cells,
    // so the group tiles of cell (4, 4) are picked out below.
    const int32_t n = gBuildLayoutOverlayTiles(&g_BaseFieldObjects, tiles.data(), 64);
    std::vector<stcLayoutTile> atCell;
    for (int32_t i = 0; i < n; ++i) {
        if (tiles[i].kind == LayoutTileKind::kGroup && tiles[i].x == 4 && tiles[i].y == 4) atCell.push_back(tiles[i]);
    }
    ASSERT_EQ(atCell.size(), 3u);
    // Worked back from the first tile, so the loop tests the distances between the tiles: they lie
    // 0.3, 0.5 and 0.7 under this value.
    const float ground = atCell[0].height + 0.3f;
    for (int32_t k = 0; k < 3; ++k) {
        // Half of what the scale takes off the 24 wide cell, on either side. For k = 1 that is
        // 1.2, so the tile runs from 97.2 to 118.8 and is 21.6 wide, 0.9 of 24. For k = 2 it is
        // 2.4 and the width 19.2.
        const float inset = 12.0f * (static_cast<float>(k) / 10.0f);
        EXPECT_FLOAT_EQ(atCell[k].x0, 96.0f + inset) << k;
        EXPECT_FLOAT_EQ(atCell[k].x1, 120.0f - inset) << k;
        EXPECT_NEAR(atCell[k].height, ground - 0.3f - 0.2f * static_cast<float>(k), 1e-4f) << k;
        EXPECT_EQ(atCell[k].stack, k);
    }
    EXPECT_EQ(atCell[0].colour, 0u) << "group 1: 0 whole";
    // The lowest byte is the alpha: 0x70 is 112, the resting value that the set-up gives a group.
    EXPECT_EQ(atCell[1].colour, 0x00FFFF70u) << "group 5 at alpha 112";
    EXPECT_EQ(atCell[2].colour, 0xFF00FF70u) << "group 28";
    int32_t leaders = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (tiles[i].kind != LayoutTileKind::kLeader) continue;
        EXPECT_EQ(tiles[i].x, 5);
        EXPECT_EQ(tiles[i].y, 4);
        // Cell 5 starts at 5 * 24 = 120. The marks are set in by 4, 4.4 and 4.8, so three marks on
        // one cell do not have the same edge.
        EXPECT_FLOAT_EQ(tiles[i].x0, 120.0f + 4.0f + 0.4f * static_cast<float>(leaders));
        ++leaders;
    }
    EXPECT_EQ(leaders, 3) << "each group's cell 1 is (5, 4)";
}

// The start pack of a temporary Data folder, open in the file registry as
// the boot leaves it, and a 3D manager without a graphics device.
class PieceModelFile : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        tovCreateTexturePool();
        mManager = std::make_unique<clsTov3DManager>();
        mManager->mInit(nullptr, 0);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp. The objects go first, as clearing them releases
        // row 20 through the manager, which has to exist for that; the texture pool outlasts the
        // manager.
        gClearBaseFieldObjects(&g_BaseFieldObjects);
        mManager.reset();
        g_Tov3DManager = nullptr;
        tovDestroyTexturePool();
        ArchiveTest::TearDown();
    }
    const stcObfFile* Row20() const { return mManager->mGetRow(20); }

    std::unique_ptr<clsTov3DManager> mManager;
};

TEST_F(PieceModelFile, TheSetUpLoadsThePieceModelsFromTheStartPackOnce) {
    writeFile("Data/DATA/START.dat",
              fixtures::MakeArchive({{"form_obj.obf", fixtures::WriteObf(fixtures::SmallObfSpec())}}));
    // Opening the pack is part of the preparation: the set-up takes the model from a pack already
    // open in the registry and does not open one itself, as the next test shows.
    ASSERT_TRUE(g_FileRegistry->mGetTovArchive("Data/DATA/START.dat"));
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
    ASSERT_NE(Row20()->modelData, nullptr);
    // Kept to compare addresses: a second load would be expected to put the data elsewhere, while
    // a kept row still has this pointer.
    const void* loaded = Row20()->modelData;
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
    EXPECT_EQ(Row20()->modelData, loaded) << "a loaded row is kept";
    // The clear gives the row back; the next set-up loads it again.
    gClearBaseFieldObjects(&g_BaseFieldObjects);
    EXPECT_EQ(Row20()->modelData, nullptr);
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
    EXPECT_NE(Row20()->modelData, nullptr);
}

TEST_F(PieceModelFile, WithoutThePackOrTheFileNothingIsLoaded) {
    // The pass without the pack has to come first, because the second pass opens it in the
    // registry that both passes share.
    for (const bool packOpen : {false, true}) {
        if (packOpen) {
            writeFile("Data/DATA/START.dat", fixtures::MakeArchive({{"other.obf", {1, 2, 3, 4}}}));
            ASSERT_TRUE(g_FileRegistry->mGetTovArchive("Data/DATA/START.dat"));
        }
        // Only the set-up runs under the capture, so the log holds its messages alone. The two
        // failures are told apart by their text: a pack that is not open, and an open pack without
        // form_obj.obf.
        testing::internal::CaptureStderr();
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(packOpen ? "\"form_obj.obf\" could not be loaded" : "is not open"), std::string::npos)
            << log;
        EXPECT_EQ(Row20()->modelData, nullptr);
        EXPECT_EQ(g_BaseFieldObjects.active, 1) << "the objects are set up all the same";
    }
}

}  // namespace
