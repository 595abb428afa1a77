/*
 * Checks the survival mode where it meets the units: the point tally, the clock, the test for the
 * goal unit and the announcements. The fixture swaps in its own window hook, game text and
 * language query, so an announcement ends up as an entry with readable strings in
 * g_SurvivalWindows. A run takes two steps, a start function and the mode flag, which StartRun
 * does together. The clock test makes them one at a time to show that the flag is needed. All of
 * this state is global, so TearDown puts it back.
 */
#include "game/rt560e/game/character/unit/survival_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/system/pause.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace {

using unittest::UnitScene;

struct SurvivalWindow {
    std::string first, second;
    int32_t y, frames, delay;
};
std::vector<SurvivalWindow> g_SurvivalWindows;

// Keeps five of the eight arguments. A null string becomes an empty one, because a std::string
// must not be built from a null pointer.
void OnSurvivalWindow(const char* first, const char* second, int32_t, int32_t y, int32_t, int32_t frames, int32_t,
                      int32_t delay) {
    g_SurvivalWindows.push_back({first != nullptr ? first : "", second != nullptr ? second : "", y, frames, delay});
}
const stcBattleNoticeHooks kSurvivalNotices = {OnSurvivalWindow, nullptr, nullptr, nullptr};

// A global, because the query is a plain function without arguments and cannot reach the fixture.
uint32_t g_TestLanguage = 0;
uint32_t TestLanguage() { return g_TestLanguage; }

class SurvivalUnits : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        g_SurvivalWindows.clear();
        gSetBattleNoticeHooks(&kSurvivalNotices);
        mText = fixtures::MakeGameStringFile({{20094, 0, "points!"},
                                              {20290, 0, "time bonus"},
                                              {80852, 0, " sec"},
                                              {80853, 0, "pts"}});
        gLoadGameText(mText.data(), mText.size());
        g_TestLanguage = 0;
        tovSetTextLanguageQuery(TestLanguage);
        gClearGameFlags();
        g_GameWork.g_ItemWorldItem.mClear();
        g_GameWork.g_ItemWorldItem.tail[2] = 100;  // goal floor 100
        g_GameWork.randomFloorLevel = 0;
    }
    void TearDown() override {
        gSurvivalEnd();
        gSetGamePaused(0);
        tovSetTextLanguageQuery(nullptr);
        gSetBattleNoticeHooks(nullptr);
        gLoadGameText(nullptr, 0);
        g_GameWork.g_ItemWorldItem.mClear();
        gClearGameFlags();
        UnitScene::TearDown();
    }
    // The start function leaves kSurvivalModeFlag clear, so it is set here; without it the mode's
    // functions do not count the run as on.
    void StartRun(void (*start)(const clsPirate*)) {
        start(nullptr);
        gSetGameFlag(kSurvivalModeFlag);
    }
    clsCharacter* Unit(int32_t i, uint16_t classId, int32_t x, int32_t z) {
        clsCharacter* u = Place(i, Record(i, classId), classId, x, z);
        // -1 stands for no unit. 0 would not do, as it is the index of a real unit.
        u->mCarrying = u->mCarriedBy = -1;
        return u;
    }
    // A member, so that the bytes given to gLoadGameText live until TearDown has loaded null in
    // their place.
    std::vector<uint8_t> mText;
};

// In this run kind 1 counts towards sum A and kind 2 towards sum B; kind 3 is passed over. A comes
// to 30 - 100 = -70 and is held at 0, B to 50 + 19990 = 20040 and is held at 19999.
TEST_F(SurvivalUnits, TheTallyAddsTheActiveUnitsPointPairs) {
    StartRun(gSurvivalStartMode0);
    clsCharacter* a = Unit(0, 1010, 3, 3);
    clsCharacter* b = Unit(1, 1010, 4, 3);
    clsCharacter* c = Unit(2, 1010, 5, 3);
    a->mSurvivalKind[0] = 1, a->mSurvivalValue[0] = 30;
    a->mSurvivalKind[1] = 2, a->mSurvivalValue[1] = 50;
    b->mSurvivalKind[0] = 2, b->mSurvivalValue[0] = 19990;
    b->mSurvivalKind[1] = 3, b->mSurvivalValue[1] = 1000;  // no kind of the run
    c->mSurvivalKind[0] = 1, c->mSurvivalValue[0] = -100;
    gSurvivalTallyUnitPoints();
    EXPECT_EQ(g_SurvivalWork.mUnitPointsA, 0) << "30 - 100 stops at 0";
    EXPECT_EQ(g_SurvivalWork.mUnitPointsB, 19999) << "50 + 19990 stops at the cap";
    c->mActive = 0;
    gSurvivalTallyUnitPoints();
    EXPECT_EQ(g_SurvivalWork.mUnitPointsA, 30);
    // Without the score (sub-mode 1) the sums stand.
    StartRun(gSurvivalStartMode1);
    // The units would give 30, so a 7 that is still there shows that the tally did not write.
    g_SurvivalWork.mUnitPointsA = 7;
    gSurvivalTallyUnitPoints();
    EXPECT_EQ(g_SurvivalWork.mUnitPointsA, 7);
}

TEST_F(SurvivalUnits, TheFrameStepRunsTheClockOnlyInTheMode) {
    gSurvivalStartMode2(nullptr);  // flag 3433 still clear
    gSurvivalSetHudFlag(0);
    // The clock is let go by hand, so the 0 frames below are due to the clear flag and not to a
    // held clock.
    g_SurvivalWork.mClockHeld = 0;
    gSurvivalTick();
    EXPECT_EQ(g_SurvivalWork.mFrames, 0);
    gSetGameFlag(kSurvivalModeFlag);
    clsCharacter* a = Unit(0, 1010, 3, 3);
    a->mSurvivalKind[0] = 1, a->mSurvivalValue[0] = 12;
    // At 60 frames to a second, 61 ticks make 1 second and 1 frame. The unit's 12 points are still
    // 12 after them, so the tally is built anew on each tick and does not pile up.
    for (int32_t i = 0; i < 61; ++i) gSurvivalTick();
    EXPECT_EQ(g_SurvivalWork.mSeconds, 1);
    EXPECT_EQ(g_SurvivalWork.mFrames, 1);
    EXPECT_EQ(g_SurvivalWork.mUnitPointsA, 12);
    gSetGamePaused(1);
    gSurvivalTick();
    EXPECT_EQ(g_SurvivalWork.mFrames, 1) << "paused";
}

TEST_F(SurvivalUnits, TheGoalUnitIsClass5222OrCarriesOne) {
    StartRun(gSurvivalStartMode0);
    clsCharacter* goal = Unit(0, 5222, 10, 10);
    clsCharacter* bearer = Unit(1, 1010, 20, 20);
    clsCharacter* middle = Unit(2, 1010, 20, 20);
    clsCharacter* top = Unit(3, 5222, 20, 20);
    clsCharacter* plain = Unit(4, 1010, 30, 30);
    EXPECT_TRUE(gSurvivalIsGoalUnit(0));
    EXPECT_FALSE(gSurvivalIsGoalUnit(4));
    // The test follows mCarrying from unit to unit: 1 carries 2, 2 carries 3, and 3 is of class
    // 5222.
    bearer->mCarrying = 2;
    middle->mCarrying = 3;
    EXPECT_TRUE(gSurvivalIsGoalUnit(1)) << "two carries deep";
    // A carry loop ends.
    top->mCarrying = -1;
    // Now 1 carries 2 and 2 carries 1. A walk that ended only at -1 would run forever; unit 3 is
    // out of the chain, so the answer is no.
    middle->mCarrying = 1;
    EXPECT_FALSE(gSurvivalIsGoalUnit(1));
    // A blocked cell is no goal; nor an inactive unit, nor outside the mode.
    g_HexMap.mSetCellAttr(10, 10, 1);
    EXPECT_FALSE(gSurvivalIsGoalUnit(0));
    // Put back, as mActive is further down, so that each refusal has a single cause.
    g_HexMap.mSetCellAttr(10, 10, 0);
    goal->mActive = 0;
    EXPECT_FALSE(gSurvivalIsGoalUnit(0));
    goal->mActive = 1;
    gClearGameFlag(kSurvivalModeFlag);
    EXPECT_FALSE(gSurvivalIsGoalUnit(0));
    EXPECT_FALSE(gSurvivalIsGoalUnit(-1));
    (void)plain;
}

TEST_F(SurvivalUnits, TheFloorBonusIsAnnouncedAfterItsDelay) {
    // frames is the return value: 120 when a window is announced, 0 when the floor brings no
    // bonus. Language 2 puts a space between the number and "pts", language 0 does not; in "60
    // sec" the space belongs to the text itself.
    const struct {
        void (*start)(const clsPirate*);
        int32_t floor, language;
        int32_t frames;
        const char* first;
        const char* second;
    } cases[] = {
        {gSurvivalStartMode4, 19, 0, 120, "time bonus", "60 sec"},
        {gSurvivalStartMode0, 9, 0, 120, "15pts", "points!"},
        {gSurvivalStartMode0, 9, 2, 120, "15 pts", "points!"},
        {gSurvivalStartMode0, 39, 0, 0, nullptr, nullptr},
        {gSurvivalStartMode4, 20, 0, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " language " << c.language);
        g_SurvivalWindows.clear();
        g_TestLanguage = static_cast<uint32_t>(c.language);
        StartRun(c.start);
        EXPECT_EQ(gSurvivalFloorBonus(c.floor, 45), c.frames);
        if (c.first == nullptr) {
            EXPECT_TRUE(g_SurvivalWindows.empty());
            continue;
        }
        // ASSERT, because the lines below read entry 0. The 45 passed to gSurvivalFloorBonus comes
        // back as the window's delay.
        ASSERT_EQ(g_SurvivalWindows.size(), 1u);
        EXPECT_EQ(g_SurvivalWindows[0].first, c.first);
        EXPECT_EQ(g_SurvivalWindows[0].second, c.second);
        EXPECT_EQ(g_SurvivalWindows[0].y, 164);
        EXPECT_EQ(g_SurvivalWindows[0].frames, 120);
        EXPECT_EQ(g_SurvivalWindows[0].delay, 45);
    }
}

// Two ways to get 0 and no window: a score of 100 with a balance of 0, and a cleared mode flag.
TEST_F(SurvivalUnits, NoCrewIsAnnouncedOnceTheRunIsOver) {
    StartRun(gSurvivalStartMode3);
    g_SurvivalWork.mScore = 100;  // the balance is 0
    EXPECT_EQ(gSurvivalAnnounceCrew(10), 0);
    gClearGameFlag(kSurvivalModeFlag);
    EXPECT_EQ(gSurvivalAnnounceCrew(10), 0);
    EXPECT_TRUE(g_SurvivalWindows.empty());
}

}  // namespace
