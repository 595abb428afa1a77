// The battle task under the X server: three units stand on the cursor's
// cell, each at its own x within the cell; button 5, pressed through the
// program's own input poll, moves the map cursor over each unit in turn
// (topmost first) and back to the first. The cursor's square is drawn
// straight on the screen (x as x, the height as y), so that each move shows
// as a shift across the window, read back after every press.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/battle/battle.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/gra/gra_fixture.h"

namespace {

constexpr int32_t kCell = 40;
constexpr float kGround = 300.0f;

// A map object (no record) standing on the cell at height y and world x.
void UnitAt(int32_t i, float y, float x) {
    clsCharacter& u = g_BattleUnits[i];
    u.mRecord = nullptr;
    u.mActive = 1;
    u.mUnitIndex = static_cast<int16_t>(i);
    u.mFootprintCount = 1;
    u.mFootprint[0] = {0, 0};
    u.mCarriedBy = u.mCarrying = -1;
    u.mSetPosition(x, y, static_cast<float>(kCell * 12 + 6));
    gSetUnitCellFromPosition(&u);
}

// Presses went unanswered on the shared X server while other tests opened
// windows: the test runs again on an X server of its own.
class BattleGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        g_BattleWork.mCellCycleIndex = 0;
        g_BattleWork.busyCountdown = 0;
        g_CameraFocus = -1;
    }
    void TearDown() override {
        if (started) {
            cursortest::ReleaseButtons();
            g_Cursor.mReset();
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            g_CameraFocus = 0;
        }
        stopAnimated();
    }

    // One battle frame with button 5 pressed (or not), then the cursor drawn
    // and the window read back.
    std::vector<gra_test::Texel> frameWith(bool pressFive) {
        cursortest::SetButtons({}, pressFive ? std::map<int32_t, int32_t>{{5, 2}} : std::map<int32_t, int32_t>{});
        BattleTask(1);
        cursortest::ReleaseButtons();
        g_Cursor.mPos[1] = kGround;
        g_Cursor.mGroundY = kGround;
        g_Cursor.mUpdateDisplay(nullptr, 0);
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }

    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
};

TEST_F(BattleGpuTest, ButtonFiveMovesTheCursorOverEachStackedUnit) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const int left = kCell * 12;
    // Listed topmost first: 5 (x + 5), 7 (x + 10), then 3 (x + 1).
    UnitAt(3, 12.0f, static_cast<float>(left + 1));
    UnitAt(5, 0.0f, static_cast<float>(left + 5));
    UnitAt(7, 0.0f, static_cast<float>(left + 10));
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;
    g_Cursor.mSetPosition(static_cast<float>(left + 6), kGround, static_cast<float>(kCell * 12 + 6));

    std::vector<gra_test::Texel> pixels = frameWith(false);
    EXPECT_EQ(g_BattleWork.cursorUnit, 5);
    // The square spans x - 32 .. x + 31: its right edge shows where it is.
    EXPECT_TRUE(redAt(pixels, left + 6 + 30, 300));
    EXPECT_FALSE(redAt(pixels, left + 6 + 34, 300));

    const struct {
        int32_t unit;
        int x;
    } steps[] = {{7, left + 10}, {3, left + 1}, {5, left + 5}};
    for (const auto& s : steps) {
        pixels = frameWith(true);
        EXPECT_EQ(g_BattleWork.cursorUnit, s.unit);
        EXPECT_TRUE(redAt(pixels, s.x + 30, 300)) << "over unit " << s.unit;
        EXPECT_FALSE(redAt(pixels, s.x + 33, 300)) << "over unit " << s.unit;
        EXPECT_TRUE(redAt(pixels, s.x - 31, 300)) << "over unit " << s.unit;
        EXPECT_FALSE(redAt(pixels, s.x - 34, 300)) << "over unit " << s.unit;
    }
}

}  // namespace
