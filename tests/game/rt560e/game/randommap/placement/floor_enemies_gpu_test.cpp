// A random floor's placed enemies drawn under an X server of their own and
// read back at chosen pixels: the placement puts each enemy on a free cell
// with the 2D animation of its class (1010: a red square here), the battle
// units' frame step moves their figures, and the animation library draws
// them through the camera where their cells lie. The camera looks straight
// down: world x and z map onto screen x and y, one pixel to a world unit,
// from world (200, 200) at the top left.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/battle_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/randommap/placement/floor_enemies.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/randommap/placement/placement_scene.h"

namespace floor_enemies_gpu_test {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr float kOrigin = 200.0f;
constexpr uint16_t kEnemyClass = 1010;

// Class 1010's animation: every motion of the idle range (1000-1009) shows a
// red figure 4 wide and 8 high standing on its foot point.
AnmRecordDesc EnemyFigure() {
    AnmRecordDesc r;
    r.id = kEnemyClass;
    for (int16_t m = 0; m < 10; ++m) {
        r.anims.push_back({1000 + m, static_cast<int16_t>(2 * m)});
        r.headers.push_back({0, 0, 0, 0, static_cast<int16_t>(2 * m + 1)});
        r.headers.push_back({0, 0, 0, 1});
    }
    AnmKeyDesc key;
    key.sprite = 0;
    r.keys.push_back(key);
    r.images.push_back({0, 4, 8, std::vector<uint32_t>(32, 0xFFFF0000u)});
    r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 4, 8, 1});
    r.transforms = {{0, 0, 0, 100, 100, 0}};
    r.points = {{2, 8}};
    return r;
}

// The placement scene of the floor tests, brought up inside the drawn test.
class FloorScene : public floortest::PlacementScene {
public:
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
};

class FloorEnemiesGpu : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({EnemyFigure()})) return;
        scene = std::make_unique<FloorScene>();
        scene->Up();
        // The same floor on every run: the clock mixed into the draws ticks
        // one millisecond a draw from a set start.
        static int64_t now;
        now = 1'000'000;
        gSetRandClock([] { return now += 1000; });
        gSeedRand(7);
        // Straight down at one pixel a unit, world (200, 200) at the top left.
        constexpr float w = 1000.0f;
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = w / 480.0f;
        projection.m[3][0] = -w - kOrigin * w / 480.0f;
        projection.m[2][1] = -w / 272.0f;
        projection.m[3][1] = w + kOrigin * w / 272.0f;
        projection.m[1][2] = w * 0.01f;
        projection.m[3][2] = w * 0.5f;
        projection.m[3][3] = w;
        tovSetCameraMatrices(&view, &projection);
    }
    void TearDown() override {
        gSetRandClock(nullptr);
        if (scene) scene->Down();
        scene.reset();
        stopAnimated();
    }

    // One game frame of the units, drawn by the animation library.
    std::vector<gra_test::Texel> drawFrame() {
        gUpdateBattleUnits(0, 0);
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }
    static int PixelOf(int32_t cell) { return static_cast<int>(cell * 12 + 6 - kOrigin); }
    static bool Red(const tisk_test::Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }

    std::unique_ptr<FloorScene> scene;
};

TEST_F(FloorEnemiesGpu, ThePlacedEnemiesShowTheirClassFiguresOnTheirCells) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_RandomFloorInfo.mEnemyLevel = 40;
    auto list = std::make_unique<stcFloorCellList>();
    ASSERT_EQ(gPlaceFloorEnemies(list.get(), 5), 5);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mSide != 1) continue;
        ASSERT_TRUE(u.mHas2DAnimation());
        cells.insert({u.mCellX, u.mCellZ});
    }
    ASSERT_EQ(cells.size(), 5u);
    const std::vector<gra_test::Texel> image = drawFrame();
    // Seen from above, each figure rises from its cell's centre toward the
    // top of the screen, its round ground shadow under its foot. An enemy on
    // the row above may lay its shadow over the figure's head.
    int32_t figures = 0;
    for (const auto& [cx, cz] : cells) {
        SCOPED_TRACE(testing::Message() << "cell (" << cx << ", " << cz << ")");
        bool shaded = false;
        for (int32_t dx = -1; dx <= 1; ++dx) shaded = shaded || cells.count({cx + dx, cz - 1}) != 0;
        if (!shaded) {
            ++figures;
            const tisk_test::Rgb figure = at(image, PixelOf(cx), PixelOf(cz) - 10);
            EXPECT_TRUE(Red(figure)) << figure.r << " " << figure.g << " " << figure.b;
        }
        const tisk_test::Rgb shadow = at(image, PixelOf(cx), PixelOf(cz) + 3);
        EXPECT_LT(shadow.r + shadow.g + shadow.b, 3 * 40) << "the shadow under the foot";
    }
    // Free cells of the inner area two cells or more from every enemy show
    // the background.
    int32_t checked = 0;
    for (int32_t cz = 24; cz <= 45; cz += 3) {
        for (int32_t cx = 24; cx <= 45; cx += 3) {
            bool near = false;
            for (const auto& [ex, ez] : cells) near = near || (std::abs(ex - cx) < 2 && std::abs(ez - cz) < 2);
            if (near) continue;
            ++checked;
            const tisk_test::Rgb c = at(image, PixelOf(cx), PixelOf(cz) - 10);
            EXPECT_EQ(c.r + c.g + c.b, 3 * 64) << "nothing on cell (" << cx << ", " << cz << ")";
        }
    }
    EXPECT_GT(checked, 40);
    EXPECT_GE(figures, 3);
}

}  // namespace floor_enemies_gpu_test
