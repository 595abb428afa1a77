// Task 7 in walk mode over the cursor tests' world (a flat map, the
// program's game buttons over a filled input back end): the avatar walks to
// a seated character with the right button, that character becomes the talk
// target, and decide starts its talk from a fixture talk.dat; a downed
// character answers decide with no talk. On entry (mode 280) a relationship
// talk that came due plays before the avatar takes the leader's seat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/task/basefield/ministry_posts.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_command_menu.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/system/sound_changes.h"
#include "anm/tovanm.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/one_room_layout.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

// The ground lies above 0 (y grows downward).
constexpr float kGround = -90.0f;
constexpr int32_t kRightButton = 2;
constexpr int32_t kDecide = 8;

class BaseFieldWalk : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        cursortest::ResetHeights(kGround);
        record = game_test::NewRecord();
        record->classId = 1230;
        record->classGroup = 12;
        record->classFamily = 123;
        record->variant = 1;
        record->hp = 20;
        clsCharacter& u = g_BattleUnits[3];
        u.mRecord = record.get();
        u.mActive = 1;
        u.mUnitIndex = 3;
        u.mClassWidth = 10.0f;
        u.mClassHeight = 20.0f;
        u.mLanding = 1;
        u.mTalkMode = 0;
        u.mSetPosition(200.0f, kGround, 100.0f);
        g_Cursor.mReset();
        g_Cursor.mAppearance = 2;
        g_Cursor.mSetPosition(100.0f, kGround, 100.0f);
        g_Cursor.mGroundY = kGround;
        g_BaseField.active = 1;
        gSetBaseFieldMode(kBaseModeWalk);
        g_CameraFollowTarget = -1;
        // The base's set-up enables the animation banks (where the program
        // made them): they go back as they were.
        for (int32_t b = 0; b < 3; ++b) {
            if (const stcAnimeTableBank* bank = gGetAnimeTableBank(b)) mBanksEnabled[b] = bank->mEnabled;
        }
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        gResetScripts();
        script.mFreeData();
        g_BattleUnits[3].mActive = 0;
        g_BattleUnits[3].mRecord = nullptr;
        g_BaseField.active = 0;
        gSetBaseFieldMode(kBaseModeWalk);
        g_CameraFollowTarget = 0;
        g_Cursor.mReset();
        cursortest::ResetHeights();
        for (int32_t b = 0; b < 3; ++b) {
            if (stcAnimeTableBank* bank = gGetAnimeTableBank(b)) bank->mEnabled = mBanksEnabled[b];
        }
        CursorScene::TearDown();
    }
    uint32_t mBanksEnabled[3] = {};
    void LoadTalk(int32_t key) {
        const std::vector<uint8_t> talk =
            fixtures::WriteTalkDat({{key, 0, 0, {}, {}, fixtures::TalkStream().Line("hello").EndWait().Bytes()}});
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // Frames with the right button held until the character is the talk
    // target (at most `limit`); the frames walked.
    int32_t walkToTarget(int32_t limit) {
        cursortest::Hold({kRightButton});
        int32_t frames = 0;
        for (; frames < limit && g_TalkTarget != 3; ++frames) gBaseFieldTask(1);
        cursortest::ReleaseButtons();
        gBaseFieldTask(1);
        return frames;
    }
    std::unique_ptr<stcCharaRecord> record;
};

TEST_F(BaseFieldWalk, WalkingToACharacterMakesItTheTargetAndDecideStartsItsTalk) {
    EXPECT_EQ(g_TalkTarget, -1);
    const float startX = g_Cursor.mPos[0];
    ASSERT_LT(walkToTarget(400), 400) << "the avatar never reached the character";
    EXPECT_GT(g_Cursor.mPos[0], startX + 50.0f);
    EXPECT_EQ(g_TalkTarget, 3);

    // Action word 0, flag 1300 clear: 10 x (320000 + 1000 x 1 + 123) + r.
    game_test::ScopedRandScript rolls({4});
    const int32_t number = 10 * (320000 + 1000 + 123) + 4;
    LoadTalk(number);
    cursortest::SetButtons({}, {{kDecide, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
}

// The base's set-up stops a camera turn and zoom that were under way and
// puts the frame's shared display values back to their rest.
TEST_F(BaseFieldWalk, TheSetUpStopsTheCameraTurnAndRestsTheDisplayValues) {
    gSetGameFlag(2311);  // no background picture
    g_CameraTurnFrames = 5;
    g_CameraZoomFrames = 3;
    for (float& factor : g_FrameDisplayValues.mFactors) factor = 0.5f;
    g_FrameDisplayValues.mSwitch = 0;
    for (int32_t& value : g_FrameDisplayValues.mValues) value = -3;
    stcBaseField field;
    gBaseFieldSetup(&field);
    EXPECT_EQ(field.active, 1);
    EXPECT_FALSE(gIsCameraRotating());
    EXPECT_FALSE(gIsCameraZooming());
    for (float factor : g_FrameDisplayValues.mFactors) EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_EQ(g_FrameDisplayValues.mSwitch, 1);
    for (int32_t value : g_FrameDisplayValues.mValues) EXPECT_EQ(value, 0);
    EXPECT_NE(gCheckGameFlag(3415), 0);
    for (int32_t flag : {2311, 3415}) gClearGameFlag(flag);
}

// Each scene step gives the avatar its cell and its depth: in the status,
// edit and assembly modes it bobs with the beat and is fitted 150 deeper, in
// the room editor it bobs at the plain avatar depth, elsewhere it stands at
// that depth on its ground. Its own height is kept.
TEST_F(BaseFieldWalk, TheAvatarAndTheEventActorsTakeTheirCellsAndDepthsAndTheAvatarBobsInTheEditModes) {
    struct Case {
        int32_t mode;
        bool bobs;
        int32_t depthOffset;
    };
    const uint32_t savedFrames = g_PlayTime.mTotalFrames;
    g_PlayTime.mTotalFrames = 600;  // the top of the beat: 6 above the ground
    const bool ownAnim = g_Cursor.mAnim == nullptr;
    if (ownAnim) g_Cursor.mAnim = anmCreatePlayManager();
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mDisplayKind = 1;
    g_Cursor.mActive = 1;
    g_Cursor.mVisible = 1;
    stcBaseField field;
    for (const Case& c : {Case{kBaseModeStatus, true, 150}, Case{kBaseModeAssemblyWait, true, 150},
                          Case{kBaseModeRoomEdit, true, -10}, Case{kBaseModeWalk, false, -10}}) {
        gSetBaseFieldMode(c.mode);
        g_Cursor.mSetPosition(100.0f, kGround, 130.0f);
        g_Cursor.mCellX = g_Cursor.mCellZ = -5;
        g_Cursor.mGroundY = 0.0f;
        gBaseFieldUpdateScene(&field);
        EXPECT_EQ(g_Cursor.mCellX, 8) << c.mode;
        EXPECT_EQ(g_Cursor.mCellZ, 10) << c.mode;
        EXPECT_FLOAT_EQ(g_Cursor.mDepthValue, static_cast<float>(gGetFieldDepthBias() + c.depthOffset)) << c.mode;
        EXPECT_NEAR(g_Cursor.mPos[1], kGround, 1.0f) << c.mode << ": its own height is kept";
        if (c.bobs) {
            EXPECT_FLOAT_EQ(g_Cursor.mAnim->position[1], kGround - 6.0f) << c.mode;
        } else {
            EXPECT_FLOAT_EQ(g_Cursor.mGroundY, kGround) << c.mode;
        }
    }
    if (ownAnim) {
        anmReleasePlayManager(g_Cursor.mAnim);
        g_Cursor.mAnim = nullptr;
    }
    g_PlayTime.mTotalFrames = savedFrames;
    // An event actor takes its cell and the field's depth as well.
    ChrAnmObj& actor = g_EventActors[4];
    actor.mActive = 1;
    actor.mVisible = 1;
    actor.mSetPosition(64.0f, kGround, 200.0f);
    actor.mCellX = actor.mCellZ = -5;
    gBaseFieldUpdateScene(&field);
    EXPECT_EQ(actor.mCellX, 5);
    EXPECT_EQ(actor.mCellZ, 16);
    EXPECT_FLOAT_EQ(actor.mDepthValue, static_cast<float>(gGetFieldDepthBias()));
    actor.mReset();
}

// While a seat is picked for an exchange (the mode saved last is 30): the
// characters on the picked seats pulse red; with no room but a seat under
// the avatar, the first character on each seat type it links to pulses
// blue; a character on neither keeps its plain colour. Each unit shown takes
// its cell and depth.
TEST_F(BaseFieldWalk, PickingASeatPulsesThePickedAndTheLinkedCharacters) {
    struct Sitter {
        int32_t unit;
        int16_t seat;
        uint32_t colour;  // packed b, g, r, a
    };
    constexpr uint32_t kRed = 68u << 24 | 68u << 16 | 218u << 8 | 128u;    // K = 30
    constexpr uint32_t kBlue = 188u << 24 | 68u << 16 | 38u << 8 | 128u;
    constexpr uint32_t kPlain = 128u << 24 | 128u << 16 | 128u << 8 | 128u;
    const Sitter sitters[] = {{5, 0, kRed}, {6, 1, kBlue}, {7, 3, kPlain}};
    stcGameWork& gw = g_GameWork;
    const int32_t savedFirst = gw.floorFirstSeat, savedCount = gw.floorSeatCount, savedRoster = gw.rosterCount;
    gw.floorFirstSeat = 0;
    gw.floorSeatCount = 4;
    const uint16_t types[4] = {501, 502, 503, 504};
    for (int32_t i = 0; i < 4; ++i) {
        gw.seats[i] = stcPlacedSeat{};
        gw.seats[i].seatType = types[i];
        gw.seats[i].x = static_cast<int16_t>(20 + 2 * i);
        gw.seats[i].z = 20;
    }
    // Seat 2 lies under the avatar (map cell 8, 8) and links to seat types
    // 502 and 504.
    gw.seats[2].x = 8;
    gw.seats[2].z = 8;
    gw.seats[2].cellCount = 2;
    gw.seats[2].cells[0] = 502;
    gw.seats[2].cells[1] = 504;
    gw.seats[3].seatType = 505;  // the third sitter's seat is linked by none
    gw.rosterCount = 3;
    for (int32_t r = 0; r < 3; ++r) {
        stcCharaRecord& rec = gw.roster[r];
        rec.classId = 1230;
        rec.classGroup = 12;
        rec.seatIndex = sitters[r].seat;
        clsCharacter& u = g_BattleUnits[sitters[r].unit];
        u.mRecord = &rec;
        u.mActive = 1;
        u.mVisible = 1;
        u.mTalkMode = 0;
        u.mUnitIndex = static_cast<int16_t>(sitters[r].unit);
        u.mSetPosition(250.0f + 30.0f * r, kGround, 250.0f);
        u.mAnim = anmCreatePlayManager();
        ASSERT_NE(u.mAnim, nullptr);
        u.mDisplayKind = 1;
    }
    g_SelectedSeats[0] = 0;
    g_SelectedSeatCount = 1;
    gSetBaseFieldMode(kBaseModeSeatEditMarker);
    gPushBaseFieldMode(kBaseModeSeatEdit);
    const uint32_t savedFrames = g_PlayTime.mTotalFrames;
    g_PlayTime.mTotalFrames = 600;
    stcBaseField field;
    gBaseFieldUpdateScene(&field);
    for (const Sitter& s : sitters) {
        const clsCharacter& u = g_BattleUnits[s.unit];
        EXPECT_EQ(u.mAnim->mGetColour(), s.colour) << s.unit;
        EXPECT_EQ(u.mCellX, static_cast<int16_t>(u.mPos[0] / 12.0f)) << s.unit;
        EXPECT_FLOAT_EQ(u.mDepthValue, static_cast<float>(gGetFieldDepthBias())) << s.unit;
    }
    // With a room (committee 4, group 4 of the first two sitters) over the
    // seat under the avatar, that group's members pulse red instead.
    const stcBaseLayout savedLayout = gw.baseLayout;
    std::vector<uint8_t> committees = fixtures::MakeCommitteeGroupMember({{4, 4}});
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> bound(&g_CommitteeDat, committees);
    fixtures::UseOneRoomLayout(4, 2, kNoLayoutMember);
    gw.seats[2].flag96 = 4;
    g_SelectedSeatCount = 0;
    gBaseFieldUpdateScene(&field);
    for (const Sitter& s : sitters) {
        EXPECT_EQ(g_BattleUnits[s.unit].mAnim->mGetColour(), s.unit == 7 ? kPlain : kRed) << "room " << s.unit;
    }
    gw.baseLayout = savedLayout;
    g_PlayTime.mTotalFrames = savedFrames;
    g_SelectedSeatCount = 0;
    for (const Sitter& s : sitters) {
        clsCharacter& u = g_BattleUnits[s.unit];
        anmReleasePlayManager(u.mAnim);
        u.mAnim = nullptr;
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    for (int32_t r = 0; r < 3; ++r) gw.roster[r].mClear();
    for (int32_t i = 0; i < 4; ++i) gw.seats[i] = stcPlacedSeat{};
    gw.floorFirstSeat = savedFirst;
    gw.floorSeatCount = savedCount;
    gw.rosterCount = savedRoster;
}

TEST_F(BaseFieldWalk, ADownedCharacterStartsNoTalk) {
    record->hp = 0;
    ASSERT_LT(walkToTarget(400), 400);
    game_test::ScopedRandScript rolls({0});
    LoadTalk(10 * (320000 + 1000 + 123));
    cursortest::SetButtons({}, {{kDecide, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_FALSE(script.mIsTalkActive());
}

// Down and left held together under the base's camera (yaw -135) walk the
// avatar straight along the map into a character in its way: pressed
// against it on its axis, the avatar stays in its reach however long the
// keys are held. A frame or more that reads only the down key first puts
// it off that axis, and pressed on it slides round the character and past
// it, out of reach within a few dozen frames (why a walk to the base's
// keeper lets go as soon as the keeper is in reach).
TEST_F(BaseFieldWalk, HeldIntoACharacterOnItsAxisTheAvatarStaysInReachAndOffItSlidesPast) {
    struct Case {
        int32_t loneFrames;  // the down key alone first
        int32_t heldFrames;  // then down and left
        bool inReach;
    };
    clsCharacter& u = g_BattleUnits[3];
    u.mClassWidth = 14.0f;
    for (const Case& c : {Case{0, 30, true}, Case{0, 600, true}, Case{1, 60, false}, Case{3, 60, false}}) {
        cursortest::SetCameraYawDegrees(135);  // the new game's base view, yaw -135 degrees
        u.mSetPosition(72.0f, kGround, 120.0f);
        g_Cursor.mSetPosition(72.0f, kGround, 84.0f);
        g_Cursor.mGroundY = kGround;
        cursortest::Hold({1});
        for (int32_t i = 0; i < c.loneFrames; ++i) gBaseFieldTask(1);
        cursortest::Hold({0, 1});
        int32_t framesInReach = 0;
        for (int32_t i = 0; i < c.heldFrames; ++i) {
            gBaseFieldTask(1);
            if (gChooseTalkTarget() == 3) ++framesInReach;
        }
        cursortest::ReleaseButtons();
        gBaseFieldTask(1);
        const std::string label = std::to_string(c.loneFrames) + " lone, " + std::to_string(c.heldFrames) + " held";
        EXPECT_EQ(gChooseTalkTarget() == 3, c.inReach) << label;
        EXPECT_GT(g_Cursor.mPos[2], 100.0f) << label << ": the avatar walked along the map toward the character";
        if (c.inReach) {
            EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 72.0f) << label << ": on the character's axis";
            EXPECT_LT(g_Cursor.mPos[2], 120.0f - 13.0f) << label << ": stopped in front of it";
        } else {
            EXPECT_GT(framesInReach, 20) << label << ": in reach a while on the way past";
            EXPECT_GT(g_Cursor.mPos[2], 120.0f) << label << ": past the character";
        }
    }
}

TEST_F(BaseFieldWalk, ButtonNineOnTheGroundOpensTheCommandMenu) {
    cursortest::SetButtons({}, {{9, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
}

// The command menu's assembly entry opens the assembly menu on its proposer
// list in the base's assembly mode; the menu's cancel leaves it, and the base
// is back at the command menu.
TEST_F(BaseFieldWalk, TheAssemblyEntryOpensTheMenuAndItsCancelComesBack) {
    std::vector<int32_t> sounds;
    static std::vector<int32_t>* s_Sounds = nullptr;
    s_Sounds = &sounds;
    gSetSePlayedHook([](int32_t n) { s_Sounds->push_back(n); });
    clsBaseCommandMenu built;
    built.mBuild();
    ASSERT_GE(built.mFindRow(2), 0);
    g_BaseCommandRow = built.mFindRow(2);
    gSetBaseFieldMode(kBaseModeCommandMenu);
    gAssemblySetState(0);
    cursortest::SetButtons({}, {{kDecide, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeAssembly);
    EXPECT_EQ(gAssemblyGetState(), 1) << "the proposer list";
    EXPECT_EQ(sounds, std::vector<int32_t>{1});
    sounds.clear();
    gBaseFieldTask(1);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeAssembly) << "the menu stays while nothing is pressed";
    cursortest::SetButtons({}, {{7, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(sounds, std::vector<int32_t>{3});
    gSetSePlayedHook(nullptr);
    s_Sounds = nullptr;
}

// Roster character 0 leads the room of piece 4 (committee 4, group 4); its
// first relation slot ties it to character 1, row 1 (threshold 2, talk 901).
class BaseFieldEntryTalks : public BaseFieldWalk {
protected:
    void SetUp() override {
        BaseFieldWalk::SetUp();
        if (HasFatalFailure()) return;
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        gClearGameFlags();
        for (int32_t r = 0; r < 2; ++r) {
            stcCharaRecord& chara = g_GameWork.roster[r];
            chara.mClear();
            chara.classId = 1230;
            chara.charaNumber = 1000 + r;
            chara.seatIndex = -1;
            chara.relation.mReset();
        }
        g_GameWork.rosterCount = 2;
        fixtures::UseOneRoomLayout(4, 2, 0);
        g_LeaderRosterIndex = 0;
        stcCharaRelation& rel = g_GameWork.roster[0].relation;
        rel.mStartSlot(0, 1001);
        rel.mAdvance(0);
        rel.mAdvance(0);
        LoadTalk(901);
        gSetBaseFieldMode(kBaseModeEntryTalks);
    }
    void TearDown() override {
        gClearGameFlags();
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        EXPECT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        BaseFieldWalk::TearDown();
    }
    static std::vector<uint8_t> ChartRows() {
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t id = 1; id <= 8; ++id)
            rows.push_back(fixtures::RelatedChartRow({.id = id, .threshold = 2, .talkKey = 900u + id}));
        return fixtures::MakePlainMember(rows);
    }
    std::vector<uint8_t> mCommitteeBytes = fixtures::MakeCommitteeGroupMember({{4, 4}});
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mCommitteeBytes};
    game_test::BoundTable<clsDataBase<stcRelatedChartData>> mRows{&g_RelatedChartData, ChartRows()};
};

TEST_F(BaseFieldEntryTalks, ADueRelationTalkPlaysBeforeTheAvatarTakesTheSeat) {
    gBaseFieldTask(1);
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeEntryTalks) << "the mode waits for the talk";
    EXPECT_EQ(g_GameWork.roster[0].relation.mGetSlotState(0), 1) << "the tie is established";

    gResetScripts();
    gBaseFieldTask(1);
    EXPECT_FALSE(script.mIsTalkActive()) << "nothing more is due";
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
}

TEST_F(BaseFieldEntryTalks, FlagThirtyFourHundredPlaysNoTalk) {
    gSetGameFlag(3400);
    gBaseFieldTask(1);
    EXPECT_FALSE(script.mIsTalkActive());
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    EXPECT_EQ(g_GameWork.roster[0].relation.mGetSlotState(0), 0) << "the tie stays pending";
}

// The set-up takes the base's saved view (pitch, yaw and distance in the game
// work's base view), makes map 20004's record the current one, clears the
// map's gimmicks, loads the base's animation pack (game mode type 5) and
// leaves the sixteen cell markers out of sight.
TEST_F(BaseFieldWalk, TheSetUpTakesTheSavedViewTheBaseMapRecordAndHidesTheCellMarkers) {
    gSetGameFlag(2311);  // no background picture
    const int32_t savedModeType = gGetGameModeType();
    int16_t savedView[5];
    std::memcpy(savedView, g_GameWork.baseFieldPos, sizeof savedView);
    const int16_t savedDistance = g_GameWork.g_CameraDistance;
    const stcMapRecord savedRecord = g_GameWork.mapRecords[7];
    const int16_t savedIndex = g_GameWork.currentMapIndex;
    g_GameWork.baseFieldPos[0] = 30;
    g_GameWork.baseFieldPos[1] = -45;
    g_GameWork.baseFieldPos[2] = 1100;
    g_GameWork.mapRecords[7].mapId = 20004;
    g_GameWork.mapRecords[7].value48 = 77;
    g_MapGimmicks.mSubCount = 3;
    for (clsCursor& marker : g_SubCursors) marker.mVisible = 1;

    stcBaseField field;
    gBaseFieldSetup(&field);
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1100);
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    EXPECT_NEAR(angles[0], 30.0f * 3.1415927f / 180.0f, 1e-5f);
    EXPECT_NEAR(angles[1], -45.0f * 3.1415927f / 180.0f, 1e-5f);
    EXPECT_EQ(g_GameWork.currentMapIndex, 7);
    EXPECT_EQ(g_GameWork.currentMap.value48, 77);
    EXPECT_EQ(g_MapGimmicks.mSubCount, 0);
    EXPECT_EQ(gGetGameModeType(), 5);
    for (const clsCursor& marker : g_SubCursors) EXPECT_EQ(marker.mVisible, 0);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeEntryTalks);
    EXPECT_EQ(g_Cursor.mVisible, 0) << "the leader stands at its seat as a unit";

    for (clsCursor& marker : g_SubCursors) marker.mReset();
    gSetGameModeType(savedModeType);
    std::memcpy(g_GameWork.baseFieldPos, savedView, sizeof savedView);
    g_GameWork.g_CameraDistance = savedDistance;
    g_GameWork.mapRecords[7] = savedRecord;
    g_GameWork.mSelectMap(savedIndex);
    for (int32_t flag : {2311, 3415}) gClearGameFlag(flag);
}

// On the second base the avatar starts at its entrance facing 180 with the
// camera on it, and the walk begins at once.
TEST_F(BaseFieldWalk, OnTheSecondBaseTheAvatarStartsAtTheEntrance) {
    const int32_t savedModeType = gGetGameModeType();
    for (int32_t flag : {2311, 2246}) gSetGameFlag(flag);
    stcBaseField field;
    gBaseFieldSetup(&field);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 102.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 258.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], gGetStandHeight(102.0f, 258.0f));
    EXPECT_EQ(g_Cursor.mFacing, 180);
    float target[3];
    g_GameCamera.mGetTarget(target);
    EXPECT_FLOAT_EQ(target[0], 102.0f);
    EXPECT_FLOAT_EQ(target[2], 258.0f);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    gSetGameModeType(savedModeType);
    for (int32_t flag : {2311, 2246, 3415}) gClearGameFlag(flag);
}

// Leaving the base takes its scene down: the units and event actors go, the
// pieces stop raising the ground, and the avatar stands on the ground at the
// field position the game work keeps, with its facing.
TEST_F(BaseFieldWalk, TheTearDownClearsTheSceneAndPutsTheAvatarAtTheSavedFieldPosition) {
    const stcFieldPosition saved = gGetBaseFieldPosition();
    gSetFieldPosition(150, -300, 180, 90);
    ChrAnmObj& actor = g_EventActors[6];
    actor.mActive = 1;
    g_PieceGroundRaise = 1;
    stcBaseField field;
    field.active = 1;
    gLeaveBaseField(&field);
    EXPECT_EQ(field.active, 0);
    EXPECT_EQ(g_PieceGroundRaise, 0);
    EXPECT_FALSE(g_BattleUnits[3].mIsActive());
    EXPECT_FALSE(actor.mIsActive());
    EXPECT_EQ(g_LeaderUnit, -1);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 150.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 180.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], kGround) << "on the ground, not at the saved height";
    EXPECT_EQ(g_Cursor.mFacing, 90);
    gSetFieldPosition(saved.mX, saved.mY, saved.mZ, saved.mFacing);
}

// Mode 120 waits for the talk, then frees what the talk loaded, puts the
// background layers back to their rest and returns to the mode below.
TEST_F(BaseFieldWalk, TheTalkReleaseModeWaitsThenResetsTheLayersAndPops) {
    LoadTalk(901);
    stcBattleAction action;
    action.mClear();
    script.mStartTalk(901, 0, 0, &action);
    ASSERT_TRUE(script.mIsTalkActive());
    gSetBaseFieldMode(kBaseModeCommandMenu);
    gPushBaseFieldMode(kBaseModeTalkRelease);
    g_Bg.mLayerParams[0].mValues[5] = 7.0f;
    gBaseFieldTask(1);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTalkRelease) << "the talk still runs";
    EXPECT_FLOAT_EQ(g_Bg.mLayerParams[0].mValues[5], 7.0f);
    gResetScripts();
    gBaseFieldTask(1);
    EXPECT_FLOAT_EQ(g_Bg.mLayerParams[0].mValues[5], 0.0f);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
}

// The cell markers shown bob with the avatar's beat (6 above their ground at
// the top of it) and are fitted 75 deeper than the field; hidden ones stay.
TEST_F(BaseFieldWalk, TheShownCellMarkersBobAndTakeTheirDepth) {
    const uint32_t savedFrames = g_PlayTime.mTotalFrames;
    g_PlayTime.mTotalFrames = 600;
    clsCursor& shown = g_SubCursors[2];
    clsCursor& hidden = g_SubCursors[3];
    for (clsCursor* marker : {&shown, &hidden}) {
        marker->mReset();
        marker->mAnim = anmCreatePlayManager();
        ASSERT_NE(marker->mAnim, nullptr);
        marker->mDisplayKind = 1;
        marker->mActive = 1;
        marker->mSetPosition(120.0f, kGround, 120.0f);
        marker->mDepthValue = -1.0f;
    }
    shown.mVisible = 1;
    hidden.mVisible = 0;
    stcBaseField field;
    gBaseFieldUpdateScene(&field);
    EXPECT_FLOAT_EQ(shown.mAnim->position[1], kGround - 6.0f);
    EXPECT_FLOAT_EQ(shown.mPos[1], kGround) << "its own height is kept";
    EXPECT_FLOAT_EQ(shown.mDepthValue, static_cast<float>(gGetFieldDepthBias() + 75));
    EXPECT_FLOAT_EQ(hidden.mDepthValue, -1.0f);
    for (clsCursor* marker : {&shown, &hidden}) {
        anmReleasePlayManager(marker->mAnim);
        marker->mAnim = nullptr;
        marker->mReset();
    }
    g_PlayTime.mTotalFrames = savedFrames;
}

// The last digit of a talk number is the generator's draw below 5: each seed
// starts the talk its own first draw names.
TEST_F(BaseFieldWalk, TheTalkNumbersLastDigitIsTheSeededGeneratorsDraw) {
    const int32_t base = 10 * (320000 + 1000 + 123);
    std::vector<int32_t> digits;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        int32_t expected = 0;
        {
            game_test::SeededRand rand(seed);
            expected = gRand(5);
        }
        digits.push_back(expected);
        LoadTalk(base + expected);
        game_test::SeededRand rand(seed);
        EXPECT_EQ(gStartTalkWithUnit(&g_BaseField, &g_BattleUnits[3]), base + expected) << "seed " << seed;
        EXPECT_TRUE(script.mIsTalkActive()) << "seed " << seed;
        EXPECT_EQ(script.mGetTalkKey(), base + expected) << "seed " << seed;
        gResetScripts();
        script.mFreeData();
    }
    std::sort(digits.begin(), digits.end());
    EXPECT_GT(std::unique(digits.begin(), digits.end()) - digits.begin(), 1) << "the digit follows the seed";
}

// A room character with the chart's script id, on the room whose group has
// its leader among its members: the chart opens with its cursors at the top.
TEST_F(BaseFieldWalk, TheChartOpensWithItsCursorsAtTheTop) {
    stcGameWork& gw = g_GameWork;
    const int32_t savedFirst = gw.floorFirstSeat, savedCount = gw.floorSeatCount;
    const stcPlacedSeat savedSeat = gw.seats[0];
    const stcBaseLayout savedLayout = gw.baseLayout;
    gw.floorFirstSeat = 0;
    gw.floorSeatCount = 1;
    gw.seats[0] = stcPlacedSeat{};
    gw.seats[0].seatType = 501;
    gw.seats[0].x = 8;  // under the avatar
    gw.seats[0].z = 8;
    gw.seats[0].flag96 = 4;
    std::vector<uint8_t> committees = fixtures::MakeCommitteeGroupMember({{4, 4}});
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> bound(&g_CommitteeDat, committees);
    fixtures::UseOneRoomLayout(4, 2, 0);
    record->classId = 6500;
    record->classGroup = 65;
    record->classFamily = 650;
    g_BattleUnits[3].mTalkScript = 2000000;
    g_MinistryRow = 2;
    g_MinistryColumn = 1;
    g_MinistryScroll = 3;
    game_test::ScopedRandScript rolls({0});
    gStartTalkWithUnit(&g_BaseField, &g_BattleUnits[3]);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeRelationChart);
    EXPECT_EQ(g_MinistryRow, 0);
    EXPECT_EQ(g_MinistryColumn, 0);
    EXPECT_EQ(g_MinistryScroll, 0);
    g_BattleUnits[3].mTalkScript = 0;
    gw.baseLayout = savedLayout;
    gw.seats[0] = savedSeat;
    gw.floorFirstSeat = savedFirst;
    gw.floorSeatCount = savedCount;
}

// On the second base the guests stand in rows of eight from its entrance, as
// many as the floor has seats; the roster is not spawned.
TEST_F(BaseFieldWalk, TheSecondBaseSpawnsItsGuestsInRowsUpToTheSeatCount) {
    stcGameWork& gw = g_GameWork;
    const int16_t savedGuests = gw.guestCount;
    const int16_t savedSeats = gw.floorSeatCount;
    auto saved = std::make_unique<stcGuestRecord[]>(2);
    for (int32_t i = 0; i < 2; ++i) saved[i] = gw.guests[i];
    for (int32_t i = 0; i < 2; ++i) {
        gw.guests[i].chara = *record;
        gw.guests[i].chara.hp = 10 + i;
    }
    gw.guestCount = 2;
    gSetGameFlag(2246);
    const struct {
        int16_t seats;
        int32_t spawned;
    } cases[] = {{4, 2}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seats);
        gw.floorSeatCount = c.seats;
        gSpawnBaseFieldRoster();
        std::vector<std::pair<float, float>> at;
        for (clsCharacter& unit : g_BattleUnits) {
            if (&unit == &g_BattleUnits[3] || !unit.mIsActive()) continue;
            at.emplace_back(unit.mPos[0], unit.mPos[2]);
            unit.mRelease();
        }
        ASSERT_EQ(static_cast<int32_t>(at.size()), c.spawned);
        const std::pair<float, float> places[2] = {{18.0f, 198.0f}, {42.0f, 198.0f}};
        for (int32_t i = 0; i < c.spawned; ++i) {
            EXPECT_NE(std::find(at.begin(), at.end(), places[i]), at.end()) << "guest " << i;
        }
    }
    gClearGameFlag(2246);
    gw.guests[0] = saved[0];
    gw.guests[1] = saved[1];
    gw.guestCount = savedGuests;
    gw.floorSeatCount = savedSeats;
}

// The leader is the first roster character of the story's leader class (10,
// 40 after flag 1300 or 1400, 20 after flag 1380): the avatar takes that
// character's seat.
TEST_F(BaseFieldWalk, TheAvatarTakesTheSeatOfTheStorysLeaderClass) {
    stcGameWork& gw = g_GameWork;
    const int32_t savedFirst = gw.floorFirstSeat, savedCount = gw.floorSeatCount, savedRoster = gw.rosterCount;
    gw.floorFirstSeat = 0;
    gw.floorSeatCount = 3;
    const uint16_t classes[3] = {10, 40, 20};
    for (int32_t i = 0; i < 3; ++i) {
        gw.seats[i] = stcPlacedSeat{};
        gw.seats[i].seatType = static_cast<uint16_t>(501 + i);
        gw.seats[i].x = static_cast<int16_t>(4 + 4 * i);
        gw.seats[i].z = 6;
        gw.roster[i].mClear();
        gw.roster[i].classId = classes[i];
        gw.roster[i].seatIndex = static_cast<int16_t>(i);
    }
    gw.rosterCount = 3;
    const struct {
        int32_t flag;
        int32_t leader;
    } cases[] = {{-1, 0}, {1300, 1}, {1400, 1}, {1380, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        for (int32_t flag : {1300, 1380, 1400}) gClearGameFlag(flag);
        if (c.flag >= 0) gSetGameFlag(c.flag);
        g_LeaderRosterIndex = -1;
        gPlaceLeaderAtSeatKeepUnit();
        EXPECT_EQ(g_LeaderRosterIndex, c.leader);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], static_cast<float>(gw.seats[c.leader].x * 12));
    }
    for (int32_t flag : {1300, 1380, 1400}) gClearGameFlag(flag);
    for (int32_t i = 0; i < 3; ++i) {
        gw.roster[i].mClear();
        gw.seats[i] = stcPlacedSeat{};
    }
    gw.floorFirstSeat = savedFirst;
    gw.floorSeatCount = savedCount;
    gw.rosterCount = savedRoster;
}

}  // namespace

namespace {

// Roster spawning puts the avatar on the leader's seat with the camera
// already on it, wherever the camera looked before.
TEST_F(BaseFieldWalk, TheRosterSpawnPutsTheCameraOnTheAvatarAtOnce) {
    stcGameWork& gw = g_GameWork;
    const int32_t savedFirst = gw.floorFirstSeat, savedCount = gw.floorSeatCount, savedRoster = gw.rosterCount;
    gw.floorFirstSeat = 0;
    gw.floorSeatCount = 1;
    gw.seats[0] = stcPlacedSeat{};
    gw.seats[0].seatType = 501;
    gw.seats[0].x = 9;
    gw.seats[0].z = 5;
    gw.roster[0].mClear();
    gw.roster[0].classId = 10;
    gw.roster[0].seatIndex = 0;
    gw.rosterCount = 1;
    for (int32_t flag : {1300, 1380, 1400}) gClearGameFlag(flag);
    g_GameCamera.mSetTarget(500.0f, 0.0f, 500.0f, 0.0f);
    gSpawnBaseFieldRoster();
    EXPECT_EQ(g_LeaderRosterIndex, 0);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 108.0f);
    float target[3];
    g_GameCamera.mGetTarget(target);
    EXPECT_FLOAT_EQ(target[0], g_Cursor.mPos[0]);
    EXPECT_FLOAT_EQ(target[1], g_Cursor.mPos[1]);
    EXPECT_FLOAT_EQ(target[2], g_Cursor.mPos[2]);
    gw.roster[0].mClear();
    gw.seats[0] = stcPlacedSeat{};
    gw.floorFirstSeat = savedFirst;
    gw.floorSeatCount = savedCount;
    gw.rosterCount = savedRoster;
}

// With follow target 0 the camera follows the avatar where it is shown: at
// the mouse point while the avatar is mouse-driven, else at its own place.
TEST_F(BaseFieldWalk, TheCameraFollowsTheShownAvatarWhileItIsMouseDriven) {
    const struct {
        uint8_t driven;
        bool moves;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.driven));
        g_Cursor.mSetPosition(100.0f, kGround, 100.0f);
        g_GameCamera.mSetTarget(100.0f, kGround, 100.0f, 0.0f);
        g_Cursor.mMouseX = 160.0f;
        g_Cursor.mMouseZ = 40.0f;
        g_Cursor.mMouseDriven = c.driven;
        g_CameraFollowTarget = 0;
        gBaseFieldTask(1);
        float target[3];
        g_GameCamera.mGetTarget(target);
        if (c.moves) {
            EXPECT_GT(target[0], 101.0f) << "the camera eases toward the mouse point";
            EXPECT_LT(target[2], 99.0f);
        } else {
            EXPECT_FLOAT_EQ(target[0], 100.0f);
            EXPECT_FLOAT_EQ(target[2], 100.0f);
        }
        g_Cursor.mMouseDriven = 0;
        g_CameraFollowTarget = -1;
    }
}

// The first frame sets the base up and then clears the avatar's mouse drive,
// so the avatar starts from its own place.
TEST_F(BaseFieldWalk, TheFirstFrameClearsTheAvatarsMouseDrive) {
    const int32_t savedModeType = gGetGameModeType();
    int16_t savedView[5];
    std::memcpy(savedView, g_GameWork.baseFieldPos, sizeof savedView);
    const int16_t savedDistance = g_GameWork.g_CameraDistance;
    const int16_t savedIndex = g_GameWork.currentMapIndex;
    gSetGameFlag(2311);  // no background picture
    g_Cursor.mMouseDriven = 1;
    gBaseFieldTask(0);
    EXPECT_EQ(g_Cursor.mMouseDriven, 0);
    for (clsCursor& marker : g_SubCursors) marker.mReset();
    gSetGameModeType(savedModeType);
    std::memcpy(g_GameWork.baseFieldPos, savedView, sizeof savedView);
    g_GameWork.g_CameraDistance = savedDistance;
    g_GameWork.mSelectMap(savedIndex);
    for (int32_t flag : {2311, 3415}) gClearGameFlag(flag);
}

}  // namespace
