// The nine marker kinds drawn on a flat map under the X server and read back
// at the centres of their cells; with the overlay's alpha at 0 nothing is
// drawn. The camera looks straight down: world x and z map onto screen x
// and y, two pixels to a world unit. The overlay's texture comes through the
// game's own wiring from the resource registry, as texture 19: white here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/game/rt560e/field/hexmap/terrain_load.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

constexpr float kPixelsPerUnit = 2.0f;

class CellMarkerGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = kPixelsPerUnit / 480.0f;
        projection.m[3][0] = -1.0f;
        projection.m[2][1] = -kPixelsPerUnit / 272.0f;
        projection.m[3][1] = 1.0f;
        projection.m[3][2] = 0.5f;
        projection.m[3][3] = 1.0f;
        tovSetCameraMatrices(&view, &projection);
        terraintest::LoadTerrain(terrain);
        gRebuildCellMarkers();
        // A white 4 x 4 texture as the registry's texture 19.
        const std::vector<uint8_t> texels(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(texels.data(), 4, 4, static_cast<uint32_t>(texels.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "CellMarkerTest", 0, false, false);
        ASSERT_TRUE(engineTexture);
        white = std::make_unique<clsTovTexture>();
        white->mAppendFrame(engineTexture.get());
        white->mWidth = white->mHeight = 4;
        savedRegistry = g_ResourceRegistry;
        g_ResourceRegistry = &registry;
        registry.mSetTexture(19, white.get());
        gInstallGameHooks();
    }
    void TearDown() override {
        if (started) {
            gRemoveGameHooks();
            g_ResourceRegistry = savedRegistry;
            terraintest::UnloadTerrain();
            white.reset();
            engineTexture = nullptr;
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }

    // The pixel at the centre of a cell.
    static int PixelX(int32_t cx) { return static_cast<int>((cx * 12 + 6) * kPixelsPerUnit); }
    static int PixelY(int32_t cz) { return static_cast<int>((cz * 12 + 6) * kPixelsPerUnit); }

    const fixtures::MapTerrain terrain = fixtures::MakeMarkerTerrain();
    bool started = false;
    Zant::Gra::CGraTexPtr engineTexture;
    std::unique_ptr<clsTovTexture> white;
    clsResourceRegistry registry;
    clsResourceRegistry* savedRegistry = nullptr;
};

TEST_F(CellMarkerGpuTest, EachKindShowsItsColourOnItsCell) {
    if (IsSkipped() || HasFailure()) return;
    ASSERT_EQ(terrain.markers.size(), 9u);
    gSetCellMarkerAlpha(128);  // opaque
    const auto image = frame([] { gDrawCellMarkers(); });
    for (const fixtures::TerrainMarker& m : terrain.markers) {
        const tisk_test::Rgb got = at(image, PixelX(m.cx), PixelY(m.cz));
        const uint8_t* want = kCellMarkerColours[m.kind];
        // The presentation layer shows a colour byte of 128 at full strength.
        EXPECT_NEAR(got.r, want[0] * 255 / 128, 3) << "kind " << int(m.kind);
        EXPECT_NEAR(got.g, want[1] * 255 / 128, 3) << "kind " << int(m.kind);
        EXPECT_NEAR(got.b, want[2] * 255 / 128, 3) << "kind " << int(m.kind);
    }
    const tisk_test::Rgb bare = at(image, PixelX(3), PixelY(4));
    EXPECT_NEAR(bare.r, 64, 2) << "an unmarked cell shows the background";
    EXPECT_NEAR(bare.g, 64, 2);
}

TEST_F(CellMarkerGpuTest, AnAlphaOfZeroDrawsNothing) {
    if (IsSkipped() || HasFailure()) return;
    gSetCellMarkerAlpha(0);
    const auto image = frame([] { gDrawCellMarkers(); });
    for (const fixtures::TerrainMarker& m : terrain.markers) {
        const tisk_test::Rgb got = at(image, PixelX(m.cx), PixelY(m.cz));
        EXPECT_NEAR(got.r, 64, 2) << "kind " << int(m.kind);
        EXPECT_NEAR(got.g, 64, 2) << "kind " << int(m.kind);
        EXPECT_NEAR(got.b, 64, 2) << "kind " << int(m.kind);
    }
}

}  // namespace
