// The walkable field's set-up over the cursor tests' world: the mode it
// starts in, the avatar and camera from saved slots A and B, the field ship
// from ShipParts.dat rows, and the reset that clears the field; a result
// talk still pending starts the field in its talk mode.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/cursor/actor_pool.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/field/field.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_tally.h"
#include "game/rt560e/task/field/field_walk.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/system/anime_banks_guard.h"

namespace {

constexpr float kSetupGround = -90.0f;

class FieldSetup : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        cursortest::ResetHeights(kSetupGround);
        for (int32_t flag : {3413, 2060, 3799, 3221, 1400, 1300, 2312, 3798, 3416, 3414}) gClearGameFlag(flag);
        gSetFieldMode(0);
        g_FieldShipBuilt = 0;
        g_FieldShip = stcFieldShip{};
    }
    void TearDown() override {
        for (int32_t flag : {3413, 2060, 3799, 3221, 1400, 1300, 2312, 3798, 3416, 3414}) gClearGameFlag(flag);
        gSetFieldMode(0);
        gResetFieldState();
        g_FieldShipBuilt = 0;
        g_FieldShip = stcFieldShip{};
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    animetest::AnimeBanksGuard banks;
    static void SaveSlotA(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t distance) {
        gClearGameFlag(3413);
        gSetFieldPosition(x, y, z, 90);
        g_GameWork.fieldState[0] = pitch;
        g_GameWork.fieldState[1] = yaw;
        g_GameWork.fieldState[2] = distance;
    }
};

// Before the followers are spawned, a chapter change the story asked to be
// noted (flag 3835) is taken into the follower slots, which then rebuild;
// flag 3836 holds the chapter as it was.
TEST_F(FieldSetup, TheFollowersTakeANotedChapterChangeBeforeTheySpawn) {
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        gSetGameFlag(3835);
        gPutGameFlag(3836, hold ? 1 : 0);
        g_FollowerSlots.mChapter = gGetStoryChapter() + 7;
        g_FollowerSlots.mRefresh = 0;
        gFieldSetup();
        EXPECT_EQ(gCheckGameFlag(3835), 0);
        EXPECT_EQ(g_FollowerSlots.mChapter, gGetStoryChapter() + (hold ? 7 : 0));
        EXPECT_EQ(g_FollowerSlots.mRefresh, hold ? 0 : 1);
    }
    gClearGameFlag(3836);
    g_FollowerSlots.mChapter = 0;
    g_FollowerSlots.mRefresh = 0;
}

TEST_F(FieldSetup, ModeZeroBecomesAFreshEntryAndAnyOtherModeIsKept) {
    struct Case {
        int32_t before;
        int32_t after;
    };
    for (const Case& c : {Case{0, kFieldModeFreshEntry}, Case{40, 40}, Case{20, 20}}) {
        gSetFieldMode(c.before);
        gFieldSetup();
        EXPECT_EQ(g_FieldMode, c.after) << c.before;
        EXPECT_EQ(g_FieldModeDepth, 0);
    }
}

// Whichever slot the field starts from, the frame's shared display values
// return to their rest: factors 1.0, the switch 1, the eight values 0.
TEST_F(FieldSetup, TheFramesSharedDisplayValuesReturnToTheirRest) {
    for (int32_t slotB : {0, 1}) {
        gPutGameFlag(3413, slotB);
        for (float& factor : g_FrameDisplayValues.mFactors) factor = 0.25f;
        g_FrameDisplayValues.mSwitch = 0;
        for (int32_t& value : g_FrameDisplayValues.mValues) value = 7;
        gFieldSetup();
        for (float factor : g_FrameDisplayValues.mFactors) EXPECT_FLOAT_EQ(factor, 1.0f) << slotB;
        EXPECT_EQ(g_FrameDisplayValues.mSwitch, 1) << slotB;
        for (int32_t value : g_FrameDisplayValues.mValues) EXPECT_EQ(value, 0) << slotB;
    }
    gClearGameFlag(3413);
}

// The result of a run (1) is still to be told: the set-up starts its talk
// and the field waits in mode 100 until the talk has ended.
TEST_F(FieldSetup, APendingResultTalkStartsTheFieldInItsTalkMode) {
    const std::vector<uint8_t> talk = fixtures::WriteTalkDat(
        {{2002096, 0, 0, {}, {}, fixtures::TalkStream().Line("welcome back").EndWait().Bytes()}});
    const std::vector<uint8_t> dat = fixtures::WriteScriptDat({});
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    std::memcpy(script.mTalkData, talk.data(), talk.size());
    script.mLoadData();
    g_FieldPendingResult = 1;
    // Two new classes wait to be announced.
    g_UnlockNotices.mClassesShown = 0;
    g_GameWork.unlockBytes[0] = 2;

    gFieldSetup();
    EXPECT_EQ(g_FieldMode, kFieldModePendingTalks);
    EXPECT_EQ(g_UnlockNotices.mClassesShown, 0) << "the set-up queues no notices under a pending talk";
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_NE(gCheckGameFlag(2411), 0);
    EXPECT_EQ(g_FieldPendingResult, -1) << "told once";

    gFieldWalkTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModePendingTalks) << "the talk still runs";
    gResetScripts();
    gFieldWalkTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
    EXPECT_EQ(g_UnlockNotices.mClassesShown, 2) << "the talk mode queues them once the talk is over";

    g_GameWork.unlockBytes[0] = 0;
    g_UnlockNotices.mClassesShown = 0;
    script.mFreeData();
    for (int32_t flag : {2410, 2411, 2412}) gClearGameFlag(flag);
}

TEST_F(FieldSetup, SlotAPutsTheAvatarOnTheGroundWhenSavedBelowItAndLeavesItAboveToFall) {
    struct Case {
        int16_t savedY;
        float expectedY;
    };
    // The ground stands at -90 (y grows downward): -60 lies below it, -120
    // above.
    for (const Case& c : {Case{-60, kSetupGround}, Case{-120, -120.0f}}) {
        SaveSlotA(120, c.savedY, 240, 30, 45, 700);
        gFieldSetup();
        EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 120.0f);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 240.0f);
        EXPECT_FLOAT_EQ(g_Cursor.mPos[1], c.expectedY) << c.savedY;
        EXPECT_FLOAT_EQ(g_Cursor.mGroundY, c.expectedY);
        EXPECT_EQ(g_GameWork.g_CameraDistance, 700);
        EXPECT_NEAR(g_GameCamera.mGetEasedDistance(), 700.0f, 0.5f);
    }
}

TEST_F(FieldSetup, SlotBWithoutFlag2312ResetsTheCameraDistanceTo1300OnEveryEntry) {
    gSetGameFlag(3413);
    gSetAltFieldPoint(60, -100, 60);
    for (int32_t entry = 0; entry < 2; ++entry) {
        g_GameWork.fieldState[8] = 500;
        g_GameWork.g_CameraDistance = 500;
        gFieldSetup();
        EXPECT_EQ(g_GameWork.fieldState[8], 1300);
        EXPECT_EQ(g_GameWork.g_CameraDistance, 1300);
    }
    gSetGameFlag(2312);
    g_GameWork.fieldState[8] = 500;
    gFieldSetup();
    EXPECT_EQ(g_GameWork.g_CameraDistance, 500);
    EXPECT_EQ(gCheckGameFlag(2312), 0);
}

class FieldShip : public FieldSetup {
protected:
    void BindRows(int16_t set) {
        std::vector<fixtures::ShipPartRow> rows;
        rows.push_back(fixtures::ShipPartRow(106).mountSet(set));
        for (int32_t i = 0; i < kFieldShipSideCount; ++i) {
            rows.push_back(fixtures::ShipPartRow(kFieldShipSideRows[i]).position(0, 1, 2, 3).position(2, 10 * i, -5, 7));
        }
        table = std::make_unique<game_test::BoundTable<clsDataBase<stcShipPartsData>>>(
            &g_ShipPartsData, fixtures::MakeShipPartTable(rows));
    }
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcShipPartsData>>> table;
};

TEST_F(FieldShip, TheShipIsBuiltOnceAndItsSidePartsTakeThePositionsOfTheRowsSet) {
    BindRows(2);
    gSetGameFlag(2060);
    gFieldSetup();
    gFieldSetup();
    EXPECT_EQ(g_FieldShipBuilt, 1);
    EXPECT_EQ(g_FieldShip.mBuiltRows, 6);
    for (int32_t i = 0; i < kFieldShipSideCount; ++i) {
        EXPECT_EQ(g_FieldShip.mSidePlaced[i], 1) << i;
        EXPECT_FLOAT_EQ(g_FieldShip.mSidePos[i][0], 10.0f * i);
        EXPECT_FLOAT_EQ(g_FieldShip.mSidePos[i][1], -5.0f);
        EXPECT_FLOAT_EQ(g_FieldShip.mSidePos[i][2], 7.0f);
    }
    // Away from the harbour the ship turns 1.5 radians about y.
    EXPECT_NEAR(g_FieldShip.mMatrix[0][0], std::cos(1.5f), 1e-5f);

    // Without flag 2060 the ship is cleared and keeps its built mark.
    gClearGameFlag(2060);
    gFieldSetup();
    EXPECT_EQ(g_FieldShip.mCleared, 1);
    EXPECT_EQ(g_FieldShipBuilt, 1);
}

TEST_F(FieldShip, AMountSetPastTheRowPlacesNothingAndReadsNothingBeyondIt) {
    for (int16_t set : {int16_t{45}, int16_t{-1}, int16_t{32767}}) {
        g_FieldShip = stcFieldShip{};
        g_FieldShipBuilt = 0;
        BindRows(set);
        gSetGameFlag(2060);
        gFieldSetup();
        for (int32_t i = 0; i < kFieldShipSideCount; ++i) EXPECT_EQ(g_FieldShip.mSidePlaced[i], 0) << set;
    }
}

// The set-up over the animation-table banks as the test program finds them:
// made here only when no test made them before (then left disabled, as a
// bank that asks for nothing), and put back after the field's own reset
// (which enables the banks): every slot the test's set-ups took is freed,
// the counts of those that were held come back, and each bank's enabled
// state and the game mode type are restored.
class FieldSetupBanks : public FieldSetup {
protected:
    static constexpr uint16_t kLeaderClasses[3] = {10, 20, 40};
    void SetUp() override {
        FieldSetup::SetUp();
        mModeType = gGetGameModeType();
        if (gGetAnimeTableBank(0) == nullptr) gInitAnimeTables();
        for (int32_t b = 0; b < 3; ++b) {
            const stcAnimeTableBank& bank = *gGetAnimeTableBank(b);
            mEnabled[b] = bank.mEnabled;
            for (int32_t i = 0; i < bank.mCount; ++i) {
                const stcAnimeTableSlot& slot = bank.mSlots[i];
                mSlots[b].push_back({slot.mState != kAnimeSlotFree, slot.mAnimeId, slot.mRefCount});
            }
        }
        gEnableAnimeTables(1);
    }
    void TearDown() override {
        FieldSetup::TearDown();
        for (int32_t b = 0; b < 3; ++b) {
            stcAnimeTableBank& bank = *gGetAnimeTableBank(b);
            for (int32_t i = 0; i < bank.mCount && i < static_cast<int32_t>(mSlots[b].size()); ++i) {
                const SlotBefore& was = mSlots[b][i];
                if (!was.used || bank.mSlots[i].mAnimeId != was.id) {
                    bank.mFree(i, 1);
                } else {
                    bank.mSlots[i].mRefCount = was.count;
                }
            }
            bank.mEnabled = mEnabled[b];
        }
        gSetGameModeType(mModeType);
    }
    static stcAnimeTableBank& Bank() { return *gGetAnimeTableBank(0); }
    // The requests bank 0 holds for the id: its slot's count, 0 when none.
    static int32_t Held(uint16_t id) {
        const int32_t slot = Bank().mFindSlot(id);
        return slot < 0 ? 0 : Bank().mSlots[slot].mRefCount;
    }
    struct SlotBefore {
        bool used;
        uint16_t id;
        uint16_t count;
    };
    int32_t mModeType = 0;
    uint32_t mEnabled[3] = {};
    std::vector<SlotBefore> mSlots[3];
};

// Step 1: under game mode type 1 bank 0 is asked for the leader class's
// animation before flag 1380 (which makes class 20 the leader) is cleared;
// under any other mode type the set-up asks bank 0 for nothing.
TEST_F(FieldSetupBanks, ModeTypeOneAsksBankZeroForTheLeadersClass) {
    struct Case {
        int32_t modeType;
        int32_t flag;  // 0: none
        uint16_t leaderClass;
        bool asked;
    };
    const Case cases[] = {{1, 0, 10, true}, {1, 1380, 20, true}, {1, 1300, 40, true}, {0, 0, 10, false},
                          {3, 1380, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode type " << c.modeType << ", flag " << c.flag);
        gSetGameModeType(c.modeType);
        if (c.flag != 0) gSetGameFlag(c.flag);
        int32_t before[3];
        for (int32_t i = 0; i < 3; ++i) before[i] = Held(kLeaderClasses[i]);
        gFieldSetup();
        for (int32_t i = 0; i < 3; ++i) {
            const bool leader = kLeaderClasses[i] == c.leaderClass;
            EXPECT_EQ(Held(kLeaderClasses[i]) - before[i], leader && c.asked ? 1 : 0) << "class " << kLeaderClasses[i];
        }
        EXPECT_EQ(gCheckGameFlag(1380), 0);
        if (c.flag != 0) gClearGameFlag(c.flag);
    }
}


TEST_F(FieldSetup, TwoResetsInARowLeaveTheSameEmptyField) {
    for (int32_t i : {0, 5, 161}) {
        g_BattleUnits[i].mActive = 1;
        g_BattleUnits[i].mSetPosition(10.0f, kSetupGround, 10.0f);
    }
    g_EventActors[3].mActive = 1;
    g_FacilityCode = 11;
    g_Cursor.mSetPosition(200.0f, kSetupGround, 200.0f);
    // A pooled actor and a station route marker go with the rest.
    g_ActorPool.mActors[1].mActive = 1;
    g_ActorPool.mCount = 2;
    g_Station.markerCount = 3;
    gResetFieldState();
    EXPECT_EQ(g_ActorPool.mCount, 0);
    EXPECT_EQ(g_ActorPool.mActors[1].mActive, 0);
    EXPECT_EQ(g_Station.markerCount, 0);
    auto snapshot = [] {
        std::vector<int32_t> s;
        for (const clsCharacter& u : g_BattleUnits) s.push_back(u.mActive);
        for (const ChrAnmObj& a : g_EventActors) s.push_back(a.mActive);
        s.push_back(g_FacilityCode);
        s.push_back(static_cast<int32_t>(g_Cursor.mPos[0]));
        return s;
    };
    const std::vector<int32_t> once = snapshot();
    gResetFieldState();
    EXPECT_EQ(snapshot(), once);
    for (int32_t v : std::vector<int32_t>(once.begin(), once.begin() + kBattleUnitCount + kEventActorCount)) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(g_FacilityCode, 0);
}

// The reset takes the gimmicks' actors down but leaves the map's gimmicks
// themselves (placed markers, their cells and counts) to the map.
TEST_F(FieldSetup, TheResetTakesTheGimmickActorsDownAndKeepsTheGimmicks) {
    g_MapGimmicks.mStart = stcGimmickPos{120.0f, 60.0f, 1};
    g_MapGimmicks.mSub[1] = stcGimmickPos{24.0f, 36.0f, 1};
    g_MapGimmicks.mSubCount = 2;
    gInstallGimmickActors();
    ChrAnmObj* actor = gGetGimmickActor(kGimmickStartMarker);
    ASSERT_NE(actor, nullptr);
    actor->mActive = 1;
    gResetFieldState();
    EXPECT_EQ(actor->mActive, 0);
    EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1);
    EXPECT_FLOAT_EQ(g_MapGimmicks.mStart.mX, 120.0f);
    EXPECT_EQ(g_MapGimmicks.mSub[1].mPresent, 1);
    EXPECT_EQ(g_MapGimmicks.mSubCount, 2);
    g_MapGimmicks.mClear();
    gSetGimmickActorHooks(nullptr);
}

// Under flag 8607 the first unit of class 3001 is rebuilt in place as a
// generated enemy: it keeps its place, facing and talk script, and a pose
// it stood in (its extra animation byte) plays again on animation 9004.
TEST_F(FieldSetup, AClass3001UnitIsRebuiltInPlaceAndKeepsItsPose) {
    struct Case {
        int16_t pose;
        bool shown;
    };
    gSetGameFlag(8607);
    for (const Case& c : {Case{6, true}, Case{0, false}}) {
        stcCharaRecord* record = Record(0, 3001);
        clsCharacter* unit = Place(7, record, 3001, 10, 12);
        ASSERT_NE(unit, nullptr);
        unit->mSetFacing(90);
        unit->mSetTalkScript(4800123, 3);
        unit->mAnimVariant = c.pose;
        const float x = unit->mPos[0], z = unit->mPos[2];
        gFieldSetup();
        EXPECT_TRUE(unit->mIsActive()) << c.pose;
        EXPECT_FLOAT_EQ(unit->mPos[0], x) << c.pose;
        EXPECT_FLOAT_EQ(unit->mPos[2], z) << c.pose;
        EXPECT_EQ(unit->mTalkScript, 4800123u) << c.pose;
        EXPECT_EQ(unit->mTalkMode, 3) << c.pose;
        EXPECT_EQ(unit->mModelNumber == 9004, c.shown) << c.pose;
        if (c.shown) {
            EXPECT_EQ(unit->mVisible, 1);
        }
        gResetFieldState();
    }
    gClearGameFlag(8607);
}

}  // namespace
