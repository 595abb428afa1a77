// The battle intro's tour and the base list's deployment under an X server
// of their own, driven through the battle task by the phase driver and the
// program's own input poll. The cursor's square is drawn straight on the
// screen (world x as x), so each stop of the tour shows as a shift across the
// window, read back at chosen pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/base_list.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/battle_setup.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/gra/gra_fixture.h"

namespace {

// Screen row that the cursor is forced onto before drawing, and the row where the pixels are read.
constexpr float kIntroScreenY = 300.0f;
// Height of the whole flat map; the fighters are placed at the same height, so they stand on the
// ground.
constexpr float kIntroGroundY = -10.0f;

// Runs the battle one frame at a time and judges the cursor by its picture. Each frame goes
// through the phase driver, then the cursor is moved, pinned to a fixed screen row, drawn and read
// back.
class IntroGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        // Outside the private display nothing is set up. The test body then starts itself again on
        // such a display, and TearDown skips the battle state because started is still false.
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kIntroGroundY);
        gInitCellIndexTable();
        mDriver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        g_CameraFocus = -1;
        g_RandomFloorInfo.mInit();
        g_HexMap.m_eventAreaFlag = 0;
        g_MapGimmicks.mKind12.mPresent = 0;
        g_MapGimmicks.mStart.mPresent = 1;
        // Puts the start marker on cell (30, 30), corner at 360. It is both the last stop of the
        // tour and the base panel in the deployment test.
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 30 * 12;
        g_GameWork.g_MapType = 0;
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        if (started) {
            mDriver.reset();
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
    // Builds a living unit of side 1 that covers one cell. It stands at the cell's centre: cell 10
    // gives 10 * 12 + 6 = 126.
    void Fighter(int32_t i, int32_t cx, int32_t cz) {
        stcCharaRecord& r = mRecords[i];
        r.mClear();
        r.inUse = 1;
        r.hp = r.stat[0] = 50;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = 1;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mSetPosition(static_cast<float>(cx * 12 + 6), kIntroGroundY, static_cast<float>(cz * 12 + 6));
        // The cell is worked out from the position, so the position has to be set first; the teams
        // are recounted once the unit is complete.
        gSetUnitCellFromPosition(&u);
        gRecountTeams(g_BattleTeams);
    }
    // Plays one frame with the given buttons and returns the picture. The buttons are let go right
    // after the battle frame, so a press lasts for that frame alone.
    std::vector<gra_test::Texel> frameWith(const std::map<int32_t, int32_t>& pressed) {
        cursortest::SetButtons({}, pressed);
        mDriver->Frame();
        cursortest::ReleaseButtons();
        // The qualified name runs just the base class's movement step, without the cursor's own
        // override.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        // The height is overwritten after the movement step, which leaves the moved x as the only
        // thing that shifts the square on the screen.
        g_Cursor.mPos[1] = kIntroScreenY;
        g_Cursor.mGroundY = kIntroScreenY;
        g_Cursor.mUpdateDisplay(nullptr, 0);
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }
    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    // The square's right edge lies between 30 and 34 pixels right of its centre, so one red and
    // one other pixel pin the position down. For cell 20 the centre is 246, and the pixels read
    // are 276 and 280.
    void expectSquareAt(const std::vector<gra_test::Texel>& pixels, int x, const char* what) {
        EXPECT_TRUE(redAt(pixels, x + 30, static_cast<int>(kIntroScreenY))) << what;
        EXPECT_FALSE(redAt(pixels, x + 34, static_cast<int>(kIntroScreenY))) << what;
    }
    std::unique_ptr<fixtures::BattlePhaseDriver> mDriver;
    // The units hold pointers into this array, so TearDown makes them inactive before the fixture
    // is destroyed.
    stcCharaRecord mRecords[4];
};

TEST_F(IntroGpuTest, TheTourVisitsTheListedUnitsLastFirstThenTheStartMarker) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;
    Fighter(0, 10, 10);
    Fighter(1, 20, 10);
    g_BattleWork.introListCount = 0;
    gAppendIntroUnit(0);
    gAppendIntroUnit(1);
    g_BattleWork.introListTotal = 2;
    g_BattleWork.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10010);
    // Cell (5, 10) is none of the tour's stops, so a cursor that never moved would fail the first
    // check.
    fixtures::BattlePhaseDriver::PutCursorOn(5, 10);

    std::vector<gra_test::Texel> pixels;
    // Counting frames from 0, the three loops play 20 + 30 + 51 = 101 frames and so include frame
    // 100. The first two checks fall within the stay on each unit.
    for (int32_t f = 0; f < 20; ++f) pixels = frameWith({});
    expectSquareAt(pixels, 20 * 12 + 6, "the last listed unit first");
    for (int32_t f = 0; f < 30; ++f) pixels = frameWith({});
    expectSquareAt(pixels, 10 * 12 + 6, "then the first");
    for (int32_t f = 0; f < 51; ++f) pixels = frameWith({});  // the tour ends at frame 100
    expectSquareAt(pixels, 30 * 12 + 6, "back on the start marker");
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_START_BASE);
}

TEST_F(IntroGpuTest, TheDecideKeySendsTheListedCharacterOntoTheBasePanel) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;
    // The roster is global and this test shortens it to one character, so the old count is put
    // back at the end.
    const int16_t savedCount = g_GameWork.rosterCount;
    stcCharaRecord& r = g_GameWork.roster[0];
    r.mClear();
    r.inUse = 1;
    r.classId = 1020;
    r.hp = r.stat[0] = 80;
    g_GameWork.rosterCount = 1;
    // Lets the list show the character whatever squad it belongs to.
    g_BaseListSquadFilter = kBaseFilterEveryone;
    // Allows exactly one character out, so the count must be 0 after the deployment.
    gSetDeployableCount(1);
    fixtures::BattlePhaseDriver::PutCursorOn(30, 30);
    // The field phase opens the list on the base panel with decide.
    std::vector<gra_test::Texel> pixels = frameWith({{8, 2}});
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_ROSTER_LIST);
    expectSquareAt(pixels, 30 * 12 + 6, "the cursor on the base panel");
    // A frame without buttons separates the two presses; decide held on would not count as pressed
    // anew.
    pixels = frameWith({});
    pixels = frameWith({{8, 2}});
    EXPECT_TRUE(mDriver->Played(1));
    const clsCharacter* u = gGetBattleUnit(g_BattleWork.activeUnit);
    ASSERT_NE(u, nullptr);
    // The unit points at the roster entry itself and not at a copy, so what battle changes in the
    // record is changed in the roster.
    EXPECT_EQ(u->mRecord, &g_GameWork.roster[0]) << "the character came out";
    EXPECT_EQ(u->mCellX, 30);
    EXPECT_EQ(u->mCellZ, 30);
    EXPECT_EQ(gGetDeployableCount(), 0);
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
    expectSquareAt(pixels, 30 * 12 + 6, "the cursor stays on the panel");
    g_GameWork.rosterCount = savedCount;
}

}  // namespace
