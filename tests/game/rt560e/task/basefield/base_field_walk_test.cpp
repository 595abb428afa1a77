// Task 7 in walk mode over the cursor tests' world (a flat map, the
// program's game buttons over a filled input back end): the avatar walks to
// a seated character with the right button, that character becomes the talk
// target, and decide starts its talk from a fixture talk.dat; a downed
// character answers decide with no talk.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/task/basefield/base_field.h"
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

}  // namespace
