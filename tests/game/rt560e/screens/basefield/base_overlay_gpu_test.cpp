// The base layout's overlay under an X server of its own, drawn by one frame
// step of the base field objects and read back at chosen pixels. The camera
// looks straight down: world x and z map onto screen x and y, two pixels to
// a world unit. The fixture floor's three groups stand on one anchor, so
// cell (4, 4) carries three stacked tiles (group 1's colour is 0 and leaves
// nothing, group 5's yellow at scale 0.9 and group 28's magenta at 0.8),
// and their cell 1, (5, 4), the leader marks. The world map textures are
// white.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace base_overlay_gpu_test {

using tisk_test::Rgb;

constexpr float kPixelsPerUnit = 2.0f;
constexpr float kClipW = 1000.0f;

class BaseOverlayGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        useFlatCamera(kPixelsPerUnit, kClipW);
        const std::vector<uint8_t> texels(256 * 256 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(texels.data(), 256, 256, static_cast<uint32_t>(texels.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "BaseOverlayGpuTest", 0, false,
                                                   false);
        ASSERT_TRUE(engineTexture);
        white = std::make_unique<clsTovTexture>();
        white->mAppendFrame(engineTexture.get());
        white->mWidth = white->mHeight = 256;
        for (int32_t i = 0; i < 4; ++i) {
            savedTextures[i] = g_WorldMapTextures[i];
            g_WorldMapTextures[i] = white.get();
        }
        terraintest::ResetFlatMap(70, 70);
        chranmtest::Install();
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        for (int32_t g = 0; g < 3; ++g) {
            stcLayoutGroup& group = layout.groups[g];
            group.inUse = 1;
            group.anchor = {4, 4};
            group.rotation = 0;
        }
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
    }
    void TearDown() override {
        if (started) {
            gClearBaseFieldObjects(&g_BaseFieldObjects);
            fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
            EXPECT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
            chranmtest::Uninstall();
            terraintest::ResetFlatMap(0, 0);
            for (int32_t i = 0; i < 4; ++i) g_WorldMapTextures[i] = savedTextures[i];
            white.reset();
            engineTexture = nullptr;
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }
    // The pixel of a world point.
    static Rgb World(const std::vector<gra_test::Texel>& pixels, float x, float z) {
        return at(pixels, static_cast<int>(x * kPixelsPerUnit), static_cast<int>(z * kPixelsPerUnit));
    }
    static void Expect(const Rgb& got, const Rgb& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 6) << what;
        EXPECT_NEAR(got.g, want.g, 6) << what;
        EXPECT_NEAR(got.b, want.b, 6) << what;
    }

    bool started = false;
    Zant::Gra::CGraTexPtr engineTexture;
    std::unique_ptr<clsTovTexture> white;
    clsTovTexture* savedTextures[4] = {};
    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    game_test::BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    game_test::BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    game_test::BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
};

// Colours of 255 on the 128-based scale are full; the alpha 112 of a group
// at rest is 0.875: yellow over the grey 64 of the frame gives 231, 231, 8;
// yellow over magenta over the grey 252, 224, 29.
TEST_F(BaseOverlayGpuTest, StackedGroupTilesAndLeaderMarksShowOverTheFloor) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const auto pixels = frame([] { gUpdateBaseFieldObjects(&g_BaseFieldObjects); });
    Expect(World(pixels, 96.5f, 108.0f), {64, 64, 64}, "the scale-1 tile of group 1 leaves the floor");
    Expect(World(pixels, 98.0f, 108.0f), {231, 231, 8}, "group 5's tile at scale 0.9");
    Expect(World(pixels, 108.0f, 108.0f), {252, 224, 29}, "group 28's tile at scale 0.8 under group 5's");
    Expect(World(pixels, 90.0f, 108.0f), {64, 64, 64}, "the cell before the group's");
    // Cell 1: the leader marks add their colours inside (124, 100)-(140, 116).
    const Rgb beside = World(pixels, 123.0f, 108.0f);
    const Rgb leader = World(pixels, 132.0f, 108.0f);
    Expect(beside, {252, 224, 29}, "cell 1's tiles beside the leader marks");
    EXPECT_LT(leader.b + 15, beside.b) << "the leader marks over the tiles: " << leader.r << " " << leader.g << " "
                                       << leader.b;
    // The overlay switched off leaves the floor; the room editor's cell quad
    // covers the 2 x 2 map cells from its map cell, untextured.
    gSetFieldObjectsMode(&g_BaseFieldObjects, 0);
    const auto off = frame([] {
        gUpdateBaseFieldObjects(&g_BaseFieldObjects);
        static const int32_t red[4] = {128, 0, 0, 128};
        gDrawLayoutCellQuad(&g_BaseFieldObjects, 20, 20, 0.5f, red);
    });
    Expect(World(off, 108.0f, 108.0f), {64, 64, 64}, "no overlay while it is not shown");
    Expect(World(off, 241.0f, 241.0f), {255, 0, 0}, "the cell quad's first corner");
    Expect(World(off, 263.0f, 263.0f), {255, 0, 0}, "the cell quad's far corner");
    Expect(World(off, 265.0f, 250.0f), {64, 64, 64}, "beyond the cell quad");
}

}  // namespace base_overlay_gpu_test
