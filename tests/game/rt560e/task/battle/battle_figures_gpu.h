#pragma once
// What the battle's drawn tests of units share: the animation library over
// the presentation layer under an X server of its own, each class's figure a
// block of its own colour standing on its foot point (class rows whose
// animation number is the class id), the cursor's services faked on a flat
// 80 x 80 map at one ground height, and the battle units stepped and drawn
// from the side: world x and y straight onto screen pixels (x shifted left
// by mLeftX, y down by mFloorY), so a figure shows at its unit's x and at
// the height it stands, 16 pixels wide (its foot x - 8 .. x + 7) and 32
// high. A test adds its own state in prepareFigures and takes it down in
// releaseFigures.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/character/unit/battle_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"
#include "tests/gra/gra_fixture.h"

namespace battlegpu {

// A class and the colour (ARGB) of its figure.
struct FigureClass {
    uint16_t classId;
    uint32_t argb;
};

class FiguresGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    FiguresGpuTest(std::vector<FigureClass> classes, float ground) : classes(std::move(classes)), ground(ground) {}
    virtual void prepareFigures() {}
    virtual void releaseFigures() {}

    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        std::vector<fixtures::AnmRecordDesc> figures;
        std::vector<chranmtest::ClassRowDesc> rows;
        for (const FigureClass& c : classes) {
            figures.push_back(fixtures::StandingFigure(c.classId, c.argb));
            rows.push_back({c.classId, c.classId, 1, 0, 0});
        }
        if (!startAnimated(figures)) return;
        chranmtest::BindClasses(rows);
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        cursortest::ResetHeights(ground);
        gInitCellIndexTable();
        gClearGameFlags();
        for (clsCharacter& u : g_BattleUnits) u.mResetUnitState(), u.mActive = 0;
        prepareFigures();
    }
    void TearDown() override {
        if (started) {
            releaseFigures();
            for (clsCharacter& u : g_BattleUnits) {
                if (u.mActive != 0) u.mRelease();
                u.mResetUnitState();
                u.mActive = 0;
                u.mRecord = nullptr;
            }
            gClearGameFlags();
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
            cursortest::ReleaseButtons();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            chranmtest::ClearTables();
        }
        stopAnimated();
    }

    // Game frames of the battle units (each standing on what lies under
    // it) and their displays; the last one drawn and read back.
    std::vector<gra_test::Texel> drawnUnits(int32_t frames = 30) {
        for (int32_t i = 0; i < frames; ++i) {
            gUpdateBattleUnits(0, 0);
            anmStepAll();
        }
        sideCamera();
        return frame([] { anmDrawAll(5120.0f); });
    }
    // The battle's frames aim the game camera: the side view is set again
    // before each drawn frame.
    void sideCamera() const {
        // World x and y onto pixels: (x - mLeftX) / 480 - 1 and
        // 1 - (y + mFloorY) / 272 in clip space, all over w = 1000 as the
        // figures' own projection reads it; higher points lie in front.
        constexpr float w = 1000.0f;
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = w / 480.0f;
        projection.m[3][0] = -w * (1.0f + mLeftX / 480.0f);
        projection.m[1][1] = -w / 272.0f;
        projection.m[3][1] = w * (1.0f - mFloorY / 272.0f);
        projection.m[1][2] = w * 0.002f;
        projection.m[2][2] = w * 0.0005f;
        projection.m[3][2] = w * 0.3f;
        projection.m[3][3] = w;
        tovSetCameraMatrices(&view, &projection);
    }
    // Where a figure standing at world x and height y shows: the screen x of
    // its foot and the row 16 pixels above it (its middle).
    int figureX(float worldX) const { return static_cast<int>(worldX - mLeftX); }
    int figureMiddleY(float worldY) const { return static_cast<int>(worldY + mFloorY) - 16; }
    static int cellCentre(int32_t cell) { return cell * 12 + 6; }
    // Whether the pixel holds the figure colour (its red, green and blue
    // each within 40).
    static bool shows(const std::vector<gra_test::Texel>& pixels, int x, int y, uint32_t argb) {
        const tisk_test::Rgb c = at(pixels, x, y);
        const int r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
        return std::abs(c.r - r) <= 40 && std::abs(c.g - g) <= 40 && std::abs(c.b - b) <= 40;
    }

    float mLeftX = 0.0f;
    float mFloorY = 300.0f;

private:
    std::vector<FigureClass> classes;
    float ground;
};

}  // namespace battlegpu
