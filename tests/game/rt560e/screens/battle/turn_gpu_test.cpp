// A whole turn under an X server of its own, by the program's own input
// poll: button 9 opens the battle menu, the end of the turn is decided, the
// computer unit walks up to the party's unit and attacks through the queue,
// the turn changes and the field phase returns with the player's banner.
// The computer unit is shown by the cursor's red square drawn straight on
// the screen at the unit's world x (its height as y), so its walk shows as
// a shift across the window, read back at its start and end cells.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/turn_flow.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/gra/gra_fixture.h"

namespace {

constexpr float kSquareY = 300.0f;
constexpr float kGroundY = -10.0f;
constexpr int32_t kMenuButton = 9;
constexpr int32_t kDownButton = 1;
constexpr int32_t kDecideButton = 8;

// The banners the battle asks for (observed; no popup is ever shown).
std::vector<int32_t> g_Banners;
void RecordBanner(int32_t index, int32_t) { g_Banners.push_back(index); }
// The battle task's defaults with the banners observed.
const stcBattleTaskHooks& ObservedBanners() {
    static stcBattleTaskHooks hooks = [] {
        gSetBattleTaskHooks(nullptr);
        stcBattleTaskHooks h = gBattleTaskHooks();
        h.mEffectBanner = RecordBanner;
        return h;
    }();
    return hooks;
}

class TurnGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kGroundY);
        gInitCellIndexTable();
        gSetTeamRelations(0);
        g_GameWork.g_MapType = 0;
        g_GameWork.battleTurn = 1;
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        g_BattleWork.busyCountdown = 0;
        g_BattleWork.cameraDistance = 800;
        g_Banners.clear();
        gSetBattleTaskHooks(&ObservedBanners());
        mDriver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        g_CameraFocus = -1;
    }
    void TearDown() override {
        if (started) {
            mDriver.reset();
            gSetBattleTaskHooks(nullptr);
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            g_Cursor.mReset();
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            g_CameraFocus = 0;
        }
        stopAnimated();
    }
    // A fighter without a display: move 3, range 1, the stats of a plain
    // attacker, AI type 2 for the computer's.
    clsCharacter* Fighter(int32_t i, int32_t team, int32_t cx, int32_t cz) {
        stcCharaRecord& r = mRecords[i];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classFamily = 101;
        r.classGroup = 10;
        r.hp = r.stat[0] = 50;
        for (int32_t k = 2; k <= 7; ++k) r.stat[k] = 100;
        r.move = 3;
        r.param662 = 12;
        r.attackRange = 1;
        r.origin = static_cast<uint8_t>(team);
        r.seatIndex = -1;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = static_cast<uint8_t>(team);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mMoveState = u.mActionState = 0;
        u.mAiType = 2;
        u.mSavedAiType = -1;
        u.mSetPosition(static_cast<float>(cx * 12 + 6), kGroundY, static_cast<float>(cz * 12 + 6));
        gSetUnitCellFromPosition(&u);
        u.mStartRoute();
        gRecountTeams(g_BattleTeams);
        return &u;
    }
    // One battle frame with the buttons given newly pressed; the objects
    // step as the game frame steps them; the square drawn at the unit.
    std::vector<gra_test::Texel> frameWith(const std::map<int32_t, int32_t>& pressed, const clsCharacter& unit) {
        cursortest::SetButtons({}, pressed);
        mDriver->Frame();
        cursortest::ReleaseButtons();
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.clsMoveObj::mUpdate(0, 0);
        }
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        const float saved[3] = {g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2]};
        g_Cursor.mPos[0] = unit.mPos[0];
        g_Cursor.mPos[1] = g_Cursor.mGroundY = kSquareY;
        g_Cursor.mUpdateDisplay(nullptr, 0);
        anmStepAll();
        std::vector<gra_test::Texel> pixels = frame([] { anmDrawAll(5120.0f); });
        g_Cursor.mPos[0] = saved[0];
        g_Cursor.mPos[1] = saved[1];
        g_Cursor.mPos[2] = saved[2];
        return pixels;
    }
    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    // The square spans x - 32 .. x + 31 around the unit's world x.
    bool squareAt(const std::vector<gra_test::Texel>& pixels, int x) {
        return redAt(pixels, x + 30, static_cast<int>(kSquareY)) && !redAt(pixels, x + 34, static_cast<int>(kSquareY));
    }
    std::unique_ptr<fixtures::BattlePhaseDriver> mDriver;
    stcCharaRecord mRecords[2];
};

TEST_F(TurnGpuTest, TheComputerUnitWalksAttacksAndTheTurnReturns) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;
    Fighter(0, 0, 10, 10);
    const clsCharacter& enemy = *Fighter(1, 1, 14, 10);
    fixtures::BattlePhaseDriver::PutCursorOn(10, 10);

    const std::vector<gra_test::Texel> before = frameWith({}, enemy);
    EXPECT_TRUE(squareAt(before, 14 * 12 + 6)) << "the computer unit on its start cell";

    frameWith({{kMenuButton, 2}}, enemy);
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "button 9 opens the battle menu";
    frameWith({{kDownButton, 2}}, enemy);
    frameWith({{kDecideButton, 2}}, enemy);
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_DELAYED_SWITCH) << "end turn decided";

    int32_t queued = 0;
    bool turnFlow = false;
    std::vector<gra_test::Texel> after;
    for (int32_t n = 0; n < 600; ++n) {
        after = frameWith({}, enemy);
        turnFlow = turnFlow || fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_TURN_FLOW;
        if (g_TurnFlowState == TURN_FLOW_QUEUE && g_BattleWork.actionCount > queued) queued = g_BattleWork.actionCount;
        if (turnFlow && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_FIELD) break;
    }
    EXPECT_TRUE(turnFlow);
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "the turn came back";
    EXPECT_GT(queued, 0) << "the computer unit attacked through the queue";
    EXPECT_EQ(enemy.mCellX, 11);
    EXPECT_FALSE(squareAt(after, 14 * 12 + 6)) << "it left its start cell";
    EXPECT_TRUE(squareAt(after, 11 * 12 + 6)) << "and stands next to the party's unit";
    ASSERT_FALSE(g_Banners.empty());
    EXPECT_EQ(g_Banners.back(), 1) << "the player's banner";
    EXPECT_EQ(g_GameWork.battleTurn, 2);
}

}  // namespace
