/*
 * Checks the base field's rules by calling its functions on global game state: the mode stack, the
 * set-up, the per-frame scene step, the camera's return, dismissal, the hint window, talk targets
 * and numbers, and seat ratings. The mode tests start from mode 0 with nothing saved and put back
 * the game mode type and animation banks afterwards. The talk tests place units round an avatar at
 * (100, 0, 100) and let the chooser or the scene step act on them. The rating tests bind two seat
 * rows and one requirement row, then seat a single roster character. Tests that change globals
 * beyond their fixture's reach restore them at their own end.
 */
#include "game/rt560e/task/basefield/base_field.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/game_camera.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::RowBytes;
using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;
using game_test::BoundTable;

// ---------------------------------------------------------------- mode stack

// The base's set-up enables the animation banks (where the program made
// them) and takes game mode type 5: both go back as they were.
class BaseFieldModes : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting mode 0 also drops the saved modes, so a stack left by an earlier test cannot
        // leak into this one.
        gSetBaseFieldMode(0);
        mModeType = gGetGameModeType();
        // A bank may not exist, in which case the lookup gives null and the bank is skipped both
        // here and in TearDown.
        for (int32_t b = 0; b < 3; ++b) {
            if (const stcAnimeTableBank* bank = gGetAnimeTableBank(b)) mBanksEnabled[b] = bank->mEnabled;
        }
    }
    void TearDown() override {
        gSetBaseFieldMode(0);
        gSetGameModeType(mModeType);
        for (int32_t b = 0; b < 3; ++b) {
            if (stcAnimeTableBank* bank = gGetAnimeTableBank(b)) bank->mEnabled = mBanksEnabled[b];
        }
    }
    int32_t mModeType = 0;
    uint32_t mBanksEnabled[3] = {};
};

TEST_F(BaseFieldModes, PeekAnswersWalkOnAnEmptyStackAndTheSavedModesOtherwise) {
    EXPECT_EQ(gPeekBaseFieldMode(1), 0);
    gSetBaseFieldMode(50);
    // A push saves the current mode, returns it and makes the new one current. After both pushes
    // the saved modes are 50 and 30 with 20 current, so peek 1 gives 30, peek 2 gives 50, and peek
    // 3 runs past the bottom and answers 0.
    EXPECT_EQ(gPushBaseFieldMode(30), 50);
    EXPECT_EQ(gPushBaseFieldMode(20), 30);
    EXPECT_EQ(gGetBaseFieldMode(), 20);
    EXPECT_EQ(gPeekBaseFieldMode(1), 30);
    EXPECT_EQ(gPeekBaseFieldMode(2), 50);
    EXPECT_EQ(gPeekBaseFieldMode(3), 0);
    gSetBaseFieldMode(0);
    EXPECT_EQ(gPeekBaseFieldMode(1), 0);
}

TEST_F(BaseFieldModes, PopStopsWhenTheStackIsEmpty) {
    gSetBaseFieldMode(50);
    gPushBaseFieldMode(140);
    // Two pops are asked for with one mode saved: the first restores 50 and the second finds
    // nothing. A pop on an empty stack leaves the current mode alone instead of falling back to
    // walk.
    gPopBaseFieldMode(2);
    EXPECT_EQ(gGetBaseFieldMode(), 50);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    gPopBaseFieldMode(1);
    EXPECT_EQ(gGetBaseFieldMode(), 50);
}

TEST_F(BaseFieldModes, APushPastSixteenSavedModesIsRefused) {
    // Sixteen pushes save 0 and 100 to 114, with 115 current. The seventeenth must change neither
    // the depth nor the current mode, or a later pop would return to the wrong place.
    for (int32_t i = 0; i < kBaseFieldModeStackSize; ++i) gPushBaseFieldMode(100 + i);
    EXPECT_EQ(g_BaseFieldModeDepth, 16);
    EXPECT_EQ(gGetBaseFieldMode(), 115);
    testing::internal::CaptureStderr();
    gPushBaseFieldMode(999);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("mode stack is full"), std::string::npos);
    EXPECT_EQ(g_BaseFieldModeDepth, 16);
    EXPECT_EQ(gGetBaseFieldMode(), 115);
    // The stack is whole: the saved modes come back in order.
    gPopBaseFieldMode(1);
    EXPECT_EQ(gGetBaseFieldMode(), 114);
    // Fifteen modes remain saved, so asking for 16 runs one past the bottom and ends on the first
    // saved mode, 0.
    gPopBaseFieldMode(16);
    EXPECT_EQ(gGetBaseFieldMode(), 0);
}

TEST_F(BaseFieldModes, FlagTwentyThreeNineteenSkipsTheSetUpOnceAndIsCleared) {
    stcBaseField field;
    gSetGameFlag(2319);
    gSetBaseFieldMode(60);
    // The held places act as a witness: a full set-up zeroes them, so finding 2 afterwards shows
    // that the flagged call stopped before that step. Mode 60 serves the same purpose for the mode
    // change.
    g_GameWork.reservedPlaces = 2;
    gBaseFieldSetup(&field);
    EXPECT_EQ(gCheckGameFlag(2319), 0);
    EXPECT_EQ(field.active, 0);
    EXPECT_EQ(field.groupPanelToggle, 0);
    EXPECT_EQ(gGetBaseFieldMode(), 60);
    EXPECT_EQ(g_GameWork.reservedPlaces, 2);
    g_GameWork.reservedPlaces = 0;
}

// Places held for characters on their way in are given up when the base
// opens again.
TEST_F(BaseFieldModes, TheSetUpGivesUpTheHeldRosterPlaces) {
    stcBaseField field;
    g_GameWork.reservedPlaces = 2;
    gBaseFieldSetup(&field);
    EXPECT_EQ(field.active, 1);
    EXPECT_EQ(g_GameWork.reservedPlaces, 0);
}

TEST_F(BaseFieldModes, TheSceneStepStepsTheBaseMapsTerrainEveryFrame) {
    stcBaseField field;
    // Drawing is switched off, yet the fade count still falls from 3 to 2 to 1, so the terrain
    // step must not depend on the map being drawn.
    g_HexMap.m_drawEnabled = 0;
    g_HexMap.m_fadeFrames = 3;
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_HexMap.m_fadeFrames, 2);
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_HexMap.m_fadeFrames, 1);
    g_HexMap.m_fadeFrames = 0;
    g_HexMap.m_drawEnabled = 1;
}

TEST_F(BaseFieldModes, TheSceneStepRebuildsTheRangeOverlayEveryFrame) {
    stcBaseField field;
    g_HexMap.m_drawEnabled = 0;
    gClearRangeOverlay();
    g_HexMap.m_rangeArray.mDrawCount = 0;
    // Two marked cells give two quads of 6 indices, 2 x 6 = 12. After the marks are cleared, the
    // next step must bring the count to 0, which shows that the overlay is built afresh from the
    // marks and does not add to the last frame's.
    gSetRangeOverlayCell(3, 4, 3, 1);
    gSetRangeOverlayCell(5, 6, 3, 1);
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_HexMap.m_rangeArray.mDrawCount, 12) << "two quads of the cells marked";
    gClearRangeOverlay();
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_HexMap.m_rangeArray.mDrawCount, 0);
    g_HexMap.m_drawEnabled = 1;
}

TEST_F(BaseFieldModes, TheSceneStepStepsTheDimensionMapsColourFades) {
    stcBaseField field;
    for (clsDimensionMap& map : g_DimensionMaps) {
        // One step adds the colour step once and uses up one frame: 1.0 - 0.1 = 0.9, with 10
        // frames becoming 9. The maps are shared globals, so the fade is ended by hand after the
        // check.
        map.mColour[0] = 1.0f;
        map.mColourStep[0] = -0.1f;
        map.mFadeFrames = 10;
    }
    gBaseFieldUpdateScene(&field);
    for (clsDimensionMap& map : g_DimensionMaps) {
        EXPECT_FLOAT_EQ(map.mColour[0], 0.9f);
        EXPECT_EQ(map.mFadeFrames, 9);
        map.mColour[0] = 1.0f;
        map.mColourStep[0] = 0.0f;
        map.mFadeFrames = 0;
    }
}

// The ship's colour fade advances with each scene step (its parts are
// stepped and drawn there).
TEST_F(BaseFieldModes, TheSceneStepStepsTheShipsFade) {
    stcBaseField field;
    // The first three components fade to their present values, so only the fourth moves. Going
    // from 0 to 1 in 4 frames adds 0.25 a step, giving 0.25 and then 0.5 with 2 frames left, and
    // the rest of the fade is cancelled below.
    g_PirateShip.mColour[3] = 0.0f;
    ASSERT_EQ(g_PirateShip.mSetColourFade(g_PirateShip.mColour[0], g_PirateShip.mColour[1], g_PirateShip.mColour[2],
                                          1.0f, 4),
              4);
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_PirateShip.mFadeFrames, 3);
    EXPECT_FLOAT_EQ(g_PirateShip.mColour[3], 0.25f);
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(g_PirateShip.mFadeFrames, 2);
    EXPECT_FLOAT_EQ(g_PirateShip.mColour[3], 0.5f);
    g_PirateShip.mFadeFrames = 0;
    g_PirateShip.mColour[3] = 1.0f;
}

// While flag 2067 holds the camera, the latch is set and nothing moves; the
// first frame after it clears puts back the base's saved view (the game
// work's base view) once.
TEST_F(BaseFieldModes, TheCameraReturnsToTheSavedViewWhenFlagTwentySixtySevenClears) {
    const int16_t savedView[3] = {g_GameWork.baseFieldPos[0], g_GameWork.baseFieldPos[1], g_GameWork.baseFieldPos[2]};
    const int16_t savedDistance = g_GameWork.g_CameraDistance;
    // The saved view holds pitch and yaw in degrees and then the distance. These values differ
    // from the camera's present 0, 0 and 700, so a return to the saved view shows in all three.
    g_GameWork.baseFieldPos[0] = 30;
    g_GameWork.baseFieldPos[1] = -45;
    g_GameWork.baseFieldPos[2] = 1200;
    g_GameWork.g_CameraDistance = 700;
    g_GameCamera.mSetAngles(0.0f, 0.0f, 0.0f, 0.0f);
    gSetGameFlag(2067);
    gBaseCameraOverrideStep();
    EXPECT_EQ(g_BaseCameraOverrideLatch, 1);
    EXPECT_EQ(g_GameWork.g_CameraDistance, 700);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetYaw(), 0.0f);
    gClearGameFlag(2067);
    gBaseCameraOverrideStep();
    EXPECT_EQ(g_BaseCameraOverrideLatch, 0);
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1200);
    EXPECT_NEAR(g_GameCamera.mGetYaw(), -45.0f * 3.1415927f / 180.0f, 1e-5f);
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    EXPECT_NEAR(angles[0], 30.0f * 3.1415927f / 180.0f, 1e-5f);
    // Once put back, a later frame leaves the camera alone.
    g_GameWork.g_CameraDistance = 900;
    // The distance of 900 is a probe: with the latch back at 0 this step must not write 1200 over
    // it, otherwise the player's own zoom would be undone on later frames.
    gBaseCameraOverrideStep();
    EXPECT_EQ(g_GameWork.g_CameraDistance, 900);
    for (int i = 0; i < 3; ++i) g_GameWork.baseFieldPos[i] = savedView[i];
    g_GameWork.g_CameraDistance = savedDistance;
}

TEST(BaseFieldRules, AssemblyClassesAndAvailability) {
    // The samples sit on the edges of the rule: 60 is outside and 61 inside, and 370 is excluded
    // although 369 and 371 on either side of it are assembly classes.
    for (int32_t id : {0, 10, 60, 370, 490, 500}) EXPECT_FALSE(gIsAssemblyClass(id)) << id;
    for (int32_t id : {61, 369, 371, 1000}) EXPECT_TRUE(gIsAssemblyClass(id)) << id;
    gClearGameFlag(2246);
    gClearGameFlag(2510);
    EXPECT_TRUE(gIsLayoutEditAvailable());
    gSetGameFlag(2510);
    EXPECT_FALSE(gIsLayoutEditAvailable());
    gClearGameFlag(2510);
    EXPECT_EQ(gIsRoomEditBlocked(), 0);
}

// A character of an assembly class is kept from dismissal while an in-use
// member of a pirate crew or a unit of an edited map is the same character.
TEST(BaseFieldRules, DismissalRefusesLeadClassesAndCrewAndEditedMapMembers) {
    fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    auto chara = game_test::NewRecord();
    chara->classId = 100;
    // The number 77 is what ties the character to its twin. A twin blocks dismissal when it has
    // the same number and is in use; with the in-use mark at 0 the same number does not count.
    chara->charaNumber = 77;
    struct Case {
        const char* name;
        uint16_t classId;
        stcCharaRecord* twin;  // given the same unique id, in use or not
        uint32_t twinInUse;
        int32_t dismissable;
    };
    const Case cases[] = {
        {"a plain character", 100, nullptr, 0, 1},
        {"a lead class", 60, nullptr, 0, 0},
        {"class 490", 490, nullptr, 0, 0},
        {"a pirate crew member", 100, &g_GameWork.pirates[2].mMembers[14], 1, 0},
        {"a crew record no longer in use", 100, &g_GameWork.pirates[0].mMembers[3], 0, 1},
        {"a unit of an edited map", 100, &g_GameWork.editedMaps[2].units[14], 1, 0},
        {"an edited map's free unit", 100, &g_GameWork.editedMaps[1].units[0], 0, 1},
    };
    for (const Case& c : cases) {
        chara->classId = c.classId;
        if (c.twin != nullptr) {
            c.twin->charaNumber = 77;
            c.twin->inUse = c.twinInUse;
        }
        EXPECT_EQ(gIsCharaDismissable(chara.get()), c.dismissable) << c.name;
        // The twin is wiped after its case, so that a match left in the game work cannot decide a
        // later one.
        if (c.twin != nullptr) {
            c.twin->charaNumber = 0;
            c.twin->inUse = 0;
        }
    }
    EXPECT_EQ(gIsCharaDismissable(nullptr), 0);
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
}

TEST(BaseFieldRules, TheHintWindowShowsTheAvailableRowsOnly) {
    const int16_t groups = g_GameWork.baseLayout.groupCount;
    g_GameWork.baseLayout.groupCount = 1;
    for (int32_t f : {2246, 2510, 2512}) gClearGameFlag(f);
    // The window grows upward from a bottom edge at 517. Two rows take 68, so the top is 449 with
    // the rows at 455 and 483; one row takes 40, so the top is 477 and its row is again at 483.
    // The group row therefore keeps its place on screen when the layout row goes away.
    stcBaseHintLayout h = gBaseHintLayout();
    EXPECT_EQ(h.rows, 2);
    EXPECT_EQ(h.top, 517 - 68);
    EXPECT_EQ(h.layoutY, h.top + 6);
    EXPECT_EQ(h.groupY, h.top + 34);
    // Layout editing unavailable: one row, the group row, at top + 6.
    gSetGameFlag(2510);
    h = gBaseHintLayout();
    EXPECT_EQ(h.rows, 1);
    EXPECT_EQ(h.top, 517 - 40);
    EXPECT_EQ(h.layoutY, -1);
    EXPECT_EQ(h.groupY, h.top + 6);
    // Nothing available: no window.
    g_GameWork.baseLayout.groupCount = 0;
    EXPECT_EQ(gBaseHintLayout().rows, 0);
    gClearGameFlag(2510);
    g_GameWork.baseLayout.groupCount = groups;
}

// ---------------------------------------------------------------- talk target

class TalkTarget : public ::testing::Test {
protected:
    void SetUp() override {
        gSetBaseFieldMode(0);
        for (auto& r : records) r = game_test::NewRecord();
        g_Cursor.mPos[0] = 100.0f;
        g_Cursor.mPos[1] = 0.0f;
        g_Cursor.mPos[2] = 100.0f;
    }
    void TearDown() override {
        // The units point at records owned by the fixture, which are freed after TearDown, so the
        // pointers are dropped here first.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mRecord = nullptr;
        }
        gSetBaseFieldMode(0);
    }
    // An active unit of class `classId` at (x, y, z) reaching `width`.
    clsCharacter& Unit(int32_t i, float x, float y, float z, int32_t classId = 100, float width = 10.0f) {
        clsCharacter& u = g_BattleUnits[i];
        // Four records serve all the units, so indexes that differ by a multiple of 4 share one:
        // units 1 and 5 in the same test would overwrite each other's class.
        stcCharaRecord* r = records[i % 4].get();
        r->classId = static_cast<uint16_t>(classId);
        // The group and family are the leading digits of the class id: 4810 gives group 48 and
        // family 481. They are set together because the talk rules are tested through both.
        r->classGroup = static_cast<uint16_t>(classId / 100);
        r->classFamily = static_cast<int16_t>(classId / 10);
        u.mRecord = r;
        u.mActive = 1;
        u.mClassWidth = width;
        u.mPos[0] = x;
        u.mPos[1] = y;
        u.mPos[2] = z;
        return u;
    }
    std::unique_ptr<stcCharaRecord> records[4];
};

// The base's flying objects: off the map or under the ground they are
// freed; one that comes within a squared distance below 90 of a unit is
// freed and the unit reacts; the rest move by their velocity. The scene step
// runs the pass.
TEST_F(TalkTarget, ThrownObjectsOnTheBaseFallHitOrFly) {
    // Height grows downward, so ground - 20 is in the air and ground + 1 is below the surface.
    const float ground = gGetStandHeight(100.0f, 100.0f);
    clsCharacter& hit = Unit(2, 200.0f, ground, 200.0f);
    clsCharacter& missed = Unit(5, 300.0f, ground, 300.0f);
    hit.mMotionTimer = 0;
    missed.mMotionTimer = 0;
    struct Case {
        float x, y, z;
        bool kept;
    };
    const Case cases[] = {
        {100.0f, ground - 20.0f, 100.0f, true},   // in the air, nobody near
        {780.0f, ground - 20.0f, 100.0f, true},   // on the far edge
        {781.0f, ground - 20.0f, 100.0f, false},  // past it
        {100.0f, ground - 20.0f, -13.0f, false},  // before the near edge
        {100.0f, ground + 1.0f, 100.0f, false},   // under the ground
        {203.0f, ground, 200.0f, false},          // 9 from a unit
        {309.0f, ground, 303.0f, true},           // 90 from a unit: out of reach
    };
    // Slots beyond the listed cases are reset as well, so no object left from earlier can strike
    // one of the two units.
    for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
    for (size_t i = 0; i < std::size(cases); ++i) {
        stcThrownObject& o = g_ThrownObjects[i];
        o.mActive = 1;
        o.mPos[0] = cases[i].x;
        o.mPos[1] = cases[i].y;
        o.mPos[2] = cases[i].z;
        o.mVel[0] = 0.0f;
        o.mVel[1] = 0.0f;
        o.mVel[2] = 0.0f;
    }
    // Only the first object is given a velocity; one scene step must take it from 100 to 101.5.
    g_ThrownObjects[0].mVel[0] = 1.5f;
    stcBaseField field;
    gBaseFieldUpdateScene(&field);
    // Case 5 is 3 from its unit, a squared distance of 9, so it hits. Case 6 is off by 9 and 3, 81
    // + 9 = 90, which is not below the limit, so it flies on and its unit's motion timer stays at
    // 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g_ThrownObjects[i].mActive != 0, cases[i].kept) << "case " << i;
    }
    EXPECT_FLOAT_EQ(g_ThrownObjects[0].mPos[0], 101.5f);
    EXPECT_EQ(hit.mMotionTimer, 90) << "the struck unit plays its reaction";
    EXPECT_EQ(hit.mMotionCode, 105);
    EXPECT_EQ(missed.mMotionTimer, 0);
    for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
}

TEST_F(TalkTarget, TheHigherIndexWinsOverTheNearerUnit) {
    // Both units are in reach, since their squared distances of 1 and 100 are below 15 x 15 = 225.
    // Distance does not break the tie: the unit with the higher index is taken.
    Unit(3, 101.0f, 0.0f, 100.0f);  // 1 away
    Unit(9, 110.0f, 0.0f, 100.0f);  // 10 away, reach 15
    EXPECT_EQ(gChooseTalkTarget(), 9);
}

TEST_F(TalkTarget, ReachIsTheSquareOfTheWholeRadiusPlusFive) {
    // Radius 10.9 + 5 = 15.9, taken as 15: 14 is in reach, 15 is not.
    Unit(2, 114.0f, 0.0f, 100.0f, 100, 10.9f);
    EXPECT_EQ(gChooseTalkTarget(), 2);
    // The comparison is strict: 14 x 14 = 196 is below 225, while 15 x 15 equals it and is
    // refused. Without dropping the fraction, the reach would be 15.9 and this unit would still be
    // chosen.
    g_BattleUnits[2].mPos[0] = 115.0f;
    EXPECT_EQ(gChooseTalkTarget(), -1);
}

TEST_F(TalkTarget, SkipsInactiveAndObjectUnitsAndClassFiveThousandUnitsOutOfHeight) {
    Unit(1, 100.0f, 0.0f, 100.0f, 5100);  // class group 51: an object
    Unit(4, 100.0f, -16.0f, 100.0f, 5000);  // 16 above the avatar
    Unit(6, 100.0f, 0.0f, 100.0f).mActive = 0;
    EXPECT_EQ(gChooseTalkTarget(), -1);
    // Moving the class 5000 unit by 1 makes it the target, so its height alone had kept it out,
    // and a difference of exactly 15 is still accepted. Unit 1 stands right on the avatar
    // throughout and is still passed over.
    g_BattleUnits[4].mPos[1] = -15.0f;
    EXPECT_EQ(gChooseTalkTarget(), 4);
}

TEST_F(TalkTarget, SeatEditingWithoutASeatUnderTheAvatarChoosesNobody) {
    Unit(5, 100.0f, 0.0f, 100.0f);
    gSetBaseFieldMode(50);
    // The pushes leave 20 current with 30 saved last, the state in which a seat is being picked.
    // Unit 5 stands on the avatar and would be chosen in walk mode, but a floor with no seats
    // gives nothing under the avatar to pick for.
    gPushBaseFieldMode(30);
    gPushBaseFieldMode(20);
    const int16_t seats = g_GameWork.floorSeatCount;
    g_GameWork.floorSeatCount = 0;
    EXPECT_EQ(gChooseTalkTarget(), -1);
    g_GameWork.floorSeatCount = seats;
}

// ---------------------------------------------------------------- talk numbers

TEST_F(TalkTarget, TalkKindsByTypeWordObjectAndHp) {
    clsCharacter& u = Unit(0, 0.0f, 0.0f, 0.0f, 4810);
    EXPECT_EQ(gGetTalkKind(&g_BaseField, &u), 0);  // type word 481
    // Calling Unit again rewrites the same slot and record, so the reference u shows the new class
    // without being taken afresh.
    Unit(0, 0.0f, 0.0f, 0.0f, 5200);
    EXPECT_EQ(gGetTalkKind(&g_BaseField, &u), 0);  // class group 52
    Unit(0, 0.0f, 0.0f, 0.0f, 120);
    u.mRecord->hp = 5;
    EXPECT_EQ(gGetTalkKind(&g_BaseField, &u), 1);
    // The same character moves from kind 1 to kind 2 when its hp reaches 0.
    u.mRecord->hp = 0;
    EXPECT_EQ(gGetTalkKind(&g_BaseField, &u), 2);
    EXPECT_EQ(gGetTalkKind(&g_BaseField, nullptr), 0);
}

TEST_F(TalkTarget, TalkNumbersFollowFlagThirteenHundredAndTheActionWord) {
    clsCharacter& u = Unit(0, 0.0f, 0.0f, 0.0f, 1230);  // type word 123
    // The variant supplies the thousands. With the flag clear, action -1 and r = 3, the number is
    // 10 x (340000 + 2000 + 123) + 3 = 3421233.
    u.mRecord->variant = 2;                               // voice byte
    const struct {
        bool flag;
        int16_t action;
        int32_t base;
    } cases[] = {{false, -1, 340000}, {true, -1, 360000}, {false, 0, 320000}, {true, 7, 350000}};
    for (const auto& c : cases) {
        // The flag persists from case to case, so it is written both ways on every pass instead of
        // being set only when needed.
        if (c.flag) gSetGameFlag(1300); else gClearGameFlag(1300);
        u.mTalkMode = c.action;
        for (int32_t r = 0; r < 5; ++r) {
            EXPECT_EQ(gTalkScriptNumber(&u, r), 10 * (c.base + 2000 + 123) + r) << c.base << " r " << r;
        }
    }
    gClearGameFlag(1300);
}

TEST_F(TalkTarget, DownedAndLockedCharactersStartNoTalk) {
    clsCharacter& u = Unit(0, 0.0f, 0.0f, 0.0f, 120);
    u.mRecord->hp = 0;
    EXPECT_EQ(gStartTalkWithUnit(&g_BaseField, &u), 0);
    // The hp is raised again so that the second refusal can come only from the lock byte and not
    // from the character being down.
    u.mRecord->hp = 10;
    u.mRecord->byte4417 = 1;  // talk lock
    EXPECT_EQ(gStartTalkWithUnit(&g_BaseField, &u), 0);
}

TEST_F(TalkTarget, ARoomCharacterTalksOnlyWhileTheAvatarStandsOnAPiece) {
    // Class 6500 with the relationship chart's script id, and no seat (so
    // no piece) under the avatar: nothing happens, no mode is pushed.
    clsCharacter& u = Unit(0, 0.0f, 0.0f, 0.0f, 6500);
    // Positive hp rules out the refusal given to downed characters, leaving the absence of a piece
    // as the cause.
    u.mRecord->hp = 10;
    u.mTalkScript = 2000000;
    const int16_t seats = g_GameWork.floorSeatCount;
    g_GameWork.floorSeatCount = 0;
    EXPECT_EQ(gStartTalkWithUnit(&g_BaseField, &u), 0);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    g_GameWork.floorSeatCount = seats;
}

// ---------------------------------------------------------------- seat ratings

// One seat (type 7, on layout cell (3, 4)) whose seat.dat row names
// WorldSuppress.dat row 21 and map 512.
class SeatRatings : public ::testing::Test {
protected:
    void SetUp() override {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 2;
        gInitPlacedSeat(&g_GameWork.seats[0], g_SeatDat.mRows[0].mBytes);
        gInitPlacedSeat(&g_GameWork.seats[1], g_SeatDat.mRows[1].mBytes);
        g_GameWork.mapRecords[0].mapId = 512;
        // Progress 50 halves what the requirement row asks: 200 becomes 100 and the seven values
        // of 100 become 50.
        g_GameWork.mapRecords[0].value48 = 50;
        g_GameWork.rosterCount = 1;
        stcCharaRecord& c = g_GameWork.roster[0];
        c.mClear();
        c.seatIndex = 0;
        const int64_t stats[8] = {100, 25, 50, 75, 100, 0, 50, 50};
        for (int32_t k = 0; k < 8; ++k) c.stat[k] = stats[k];
    }
    void TearDown() override {
        SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    static std::vector<uint8_t> Seats() {
        RowBytes seat = fixtures::SeatRow(7, 6, 8, 512);
        // Offset 4 of a seat row names its requirement row. The first seat points at row 21, which
        // exists; the second points at 99, so that the failed lookup can be tested.
        seat.u16(4, 21);
        RowBytes other = fixtures::SeatRow(8, 10, 8, 512);
        other.u16(4, 99);  // no such suppression row
        return fixtures::MakePlainMember({seat, other});
    }
    static std::vector<uint8_t> Suppression() {
        RowBytes row(36);
        row.u16(0, 21).u32(4, 200);
        // The row is 36 bytes: the id at the start, then eight 32-bit requirements from offset 4.
        // The first is 200 and the remaining seven are 100.
        for (int32_t k = 1; k < 8; ++k) row.u32(4 + 4 * static_cast<size_t>(k), 100);
        return fixtures::MakePlainMember({row});
    }
    BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, Seats()};
    BoundTable<clsDataBase<stcWorldSuppressData>> mSuppress{&g_WorldSuppressData, Suppression()};
};

TEST_F(SeatRatings, TheWorkedExampleRatesEightySeven) {
    // Requirements {100, 50 x 7}: ratios {100, 50, 100, 100, 100, 0, 100, 100}.
    EXPECT_EQ(gRateSeat(&g_GameWork.seats[0]), 87);
    gUpdateSeatRatings();
    EXPECT_EQ(gGetSeatRating(&g_GameWork.seats[0]), 87);
    EXPECT_EQ(gGetSeatRating(&g_GameWork.seats[1]), 0);
}

TEST_F(SeatRatings, AnEmptySeatAndAMissingSuppressionRowRateZero) {
    g_GameWork.roster[0].seatIndex = -1;
    // The stale rating of 55 shows that the update writes 0 to an empty seat instead of skipping
    // it.
    gSetSeatRating(&g_GameWork.seats[0], 55);
    gUpdateSeatRatings();
    EXPECT_EQ(gGetSeatRating(&g_GameWork.seats[0]), 0);
    // The character now sits on the second seat, so this 0 comes from the missing requirement row
    // and not from an empty seat.
    g_GameWork.roster[0].seatIndex = 1;
    EXPECT_EQ(gRateSeat(&g_GameWork.seats[1]), 0);
}

TEST_F(SeatRatings, AtProgressOneHundredAnyPositiveStatRatesFull) {
    g_GameWork.mapRecords[0].value48 = 100;
    // At progress 100 the requirements shrink to 0, so a stat of 1 is enough for a full ratio, and
    // the rating must not divide by that 0.
    for (int32_t k = 0; k < 8; ++k) g_GameWork.roster[0].stat[k] = 1;
    EXPECT_EQ(gRateSeat(&g_GameWork.seats[0]), 100);
    // Huge and negative stats stay within 0..100.
    g_GameWork.mapRecords[0].value48 = 0;
    // The largest 64-bit stat would overflow if it were multiplied before being capped, and a
    // negative one could pull the result below 0; the rating has to stay in range for both.
    g_GameWork.roster[0].stat[0] = INT64_MAX;
    g_GameWork.roster[0].stat[1] = -5;
    EXPECT_LE(gRateSeat(&g_GameWork.seats[0]), 100);
    EXPECT_GE(gRateSeat(&g_GameWork.seats[0]), 0);
}

}  // namespace
