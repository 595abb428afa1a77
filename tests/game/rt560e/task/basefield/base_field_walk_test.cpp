// Task 7 in walk mode over the cursor tests' world (a flat map, the
// program's game buttons over a filled input back end): the avatar walks to
// a seated character with the right button, that character becomes the talk
// target, and decide starts its talk from a fixture talk.dat; a downed
// character answers decide with no talk. On entry (mode 280) a relationship
// talk that came due plays before the avatar takes the leader's seat.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/task/basefield/base_field.h"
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
        CursorScene::TearDown();
    }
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

TEST_F(BaseFieldWalk, ButtonNineOnTheGroundOpensTheCommandMenu) {
    cursortest::SetButtons({}, {{9, 2}});
    gBaseFieldTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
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

}  // namespace
