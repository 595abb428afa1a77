// The terrain drawn under an X server of its own and read back at chosen
// pixels: the map's ground model, a cell marker, the reach mask (a cell a
// unit holds left out) and two range cells, as one frame of the terrain's
// step and draw. The camera looks straight down: world x and z map onto
// screen x and y, two pixels to a world unit, and higher points (a smaller
// y) lie nearer. The overlays' texture comes through the game's own wiring
// from the resource registry, as texture 19: white here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/eventarea.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/placement/floor_setup.h"
#include "game/rt560e/field/randommap/random_layout.h"
#include "game/rt560e/commands/stage/map_object_layer.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "tests/game/rt560e/field/hexmap/terrain_load.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace terrain_draw_gpu_test {

constexpr float kPixelsPerUnit = 2.0f;
constexpr float kClipW = 1000.0f;
constexpr int32_t kGroundRow = 7;
constexpr int16_t kGroundId = 1;

class TerrainDrawGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The parent process only starts the child on its own X server.
        if (!fixtures::InOwnDisplay() || IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        useFlatCamera(kPixelsPerUnit, kClipW);
        terraintest::LoadTerrain(terrain);
        gSetCellMarkerAlpha(128);
        gRebuildCellMarkers();
        for (const fixtures::TerrainReach& r : terrain.reach) {
            g_HexMap.m_reachMask[r.cx * 80 + r.cz] = 1;
            g_TacticsCellCode[gBattleCellIndex(r.cx, r.cz)] = r.code;
        }
        for (const fixtures::TerrainRange& r : terrain.range) gSetRangeOverlayCell(r.cx, r.cz, r.kind, r.mode);
        // A white 4 x 4 texture as the registry's texture 19 and the ground's.
        const std::vector<uint8_t> texels(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(texels.data(), 4, 4, static_cast<uint32_t>(texels.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "TerrainDrawTest", 0, false, false);
        ASSERT_TRUE(engineTexture);
        white = std::make_unique<clsTovTexture>();
        white->mAppendFrame(engineTexture.get());
        white->mWidth = white->mHeight = 4;
        savedRegistry = g_ResourceRegistry;
        g_ResourceRegistry = &registry;
        registry.mSetTexture(19, white.get());
        gInstallGameHooks();
        // The ground model: lit by an ambient half light alone.
        // The row is built over the image itself, which it keeps until it
        // is unloaded.
        groundFile = fixtures::WriteObf(
            fixtures::GroundModelSpec(kGroundId, 12.0f * static_cast<float>(terrain.groundCells), terrain.Height(0, 0)));
        ASSERT_TRUE(tovBuildObjectRowFromImage(groundFile.data(), groundFile.size(), kGroundRow));
        tovSetLightDirection(0.0f, 0.0f, 1.0f);
        tovSetLightColor(0.5f, 0.5f, 0.5f);
        tovSetLightColor2(0.0f, 0.0f, 0.0f);
        tovSetLightColor3(1.0f, 1.0f, 1.0f);
        C_TovModel& ground = g_HexMap.m_groundModel;
        ground.mInit();
        ASSERT_EQ(ground.mSetupById(kGroundRow, kGroundId), 1);
        ground.mSpeed = 0.0f;
        ground.mUpdate();
        for (stcTovModelNode* node = ground.mFirstNode; node; node = node->next) node->textureOverride = groundTextures;
        groundTextures[0] = white.get();
    }
    void TearDown() override {
        if (started) {
            tovReleaseModelInstances(&g_HexMap.m_groundModel);
            g_HexMap.m_groundModel.mInit();
            tovUnloadObjectRow(kGroundRow);
            gRemoveGameHooks();
            g_ResourceRegistry = savedRegistry;
            g_HexMap.mInit();
            std::fill(std::begin(g_TacticsCellCode), std::end(g_TacticsCellCode), uint8_t{255});
            terraintest::UnloadTerrain();
            gSetCellMarkerAlpha(0);
            white.reset();
            engineTexture = nullptr;
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }

    // The pixel at the centre of a cell.
    static int PixelX(int32_t cx) { return static_cast<int>((cx * 12 + 6) * kPixelsPerUnit); }
    static int PixelY(int32_t cz) { return static_cast<int>((cz * 12 + 6) * kPixelsPerUnit); }

    // What a 3D quad's colour bytes (128 full strength) with an alpha byte
    // (128 opaque) leave over a grey ground of 128.
    static tisk_test::Rgb Over(const uint8_t rgb[3], int alpha) {
        const double a = alpha / 128.0;
        auto channel = [&](int c) {
            const double v = std::min(1.0, rgb[c] / 128.0) * 255.0;
            return static_cast<int>(std::lround(v * a + 128.0 * (1.0 - a)));
        };
        return {channel(0), channel(1), channel(2)};
    }

    static void Expect(const tisk_test::Rgb& got, const tisk_test::Rgb& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 4) << what;
        EXPECT_NEAR(got.g, want.g, 4) << what;
        EXPECT_NEAR(got.b, want.b, 4) << what;
    }

    const fixtures::MapTerrain terrain = fixtures::MakeOverlayTerrain();
    std::vector<uint8_t> groundFile;
    bool started = false;
    Zant::Gra::CGraTexPtr engineTexture;
    std::unique_ptr<clsTovTexture> white;
    clsTovTexture* groundTextures[1] = {};
    clsResourceRegistry registry;
    clsResourceRegistry* savedRegistry = nullptr;
};

TEST_F(TerrainDrawGpu, TheGroundModelCarriesTheMarkersAndOverlays) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    const auto image = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    static constexpr uint8_t kReach[3] = {64, 64, 128};
    static constexpr uint8_t kRed[3] = {255, 80, 80};
    static constexpr uint8_t kBlue[3] = {80, 80, 255};
    Expect(at(image, PixelX(5), PixelY(5)), {128, 128, 128}, "the ground model, lit by half the light");
    Expect(at(image, PixelX(12), PixelY(5)), {64, 64, 64}, "beyond the ground model: the background");
    Expect(at(image, PixelX(1), PixelY(1)), Over(kCellMarkerColours[3], 128), "the marker of kind 3");
    Expect(at(image, PixelX(3), PixelY(1)), Over(kReach, kOverlayAlphaDefault), "a reach cell");
    Expect(at(image, PixelX(5), PixelY(1)), {128, 128, 128}, "a reach cell a unit holds is not drawn");
    Expect(at(image, PixelX(1), PixelY(3)), Over(kRed, kOverlayAlphaDefault), "a range cell of kind 3");
    Expect(at(image, PixelX(3), PixelY(3)), Over(kBlue, kOverlayAlphaDefault), "a range cell of kind 1");
}

TEST_F(TerrainDrawGpu, NothingOfTheMapShowsWhileItsDrawIsOff) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    g_HexMap.m_drawEnabled = 0;
    const auto image = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    for (const auto& [cx, cz] : {std::pair{5, 5}, std::pair{1, 1}, std::pair{3, 1}, std::pair{1, 3}})
        Expect(at(image, PixelX(cx), PixelY(cz)), {64, 64, 64}, "the background");
}

// A geo event repaints the panels of its colour one cell after another in
// the spiral's order: each drawn frame shows the cells repainted so far in
// the paint colour and the rest still in the old one.
TEST_F(TerrainDrawGpu, AGeoChainRepaintsItsCellsInSpiralOrder) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    for (int32_t z = 5; z <= 7; ++z)
        for (int32_t x = 2; x <= 4; ++x) gSetCellMarker(x, z, 1);
    gRebuildCellMarkers();
    g_GeoBlockMode = 0;
    g_GeoEventCount = 1;
    g_GeoEventPos = 0;
    g_GeoStepState = 0;
    g_GeoEvents[0] = {3, 6, 0, 1, 161, 1, 1, -1};  // paints colour 1: marker kind 2
    const std::pair<int32_t, int32_t> spiral[9] = {{3, 6}, {3, 7}, {4, 7}, {4, 6}, {4, 5},
                                                   {3, 5}, {2, 5}, {2, 6}, {2, 7}};
    const tisk_test::Rgb oldColour = Over(kCellMarkerColours[1], 128), newColour = Over(kCellMarkerColours[2], 128);
    auto distance = [](const tisk_test::Rgb& a, const tisk_test::Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    int32_t shown = -1;
    for (int32_t step = 0; step < 2000 && shown < 9; ++step) {
        gGeoPanelChainStep();
        if (g_GeoPanelCellPos == shown) continue;
        shown = g_GeoPanelCellPos;
        const auto image = frame([] { g_HexMap.mDraw(0); });
        for (int32_t i = 0; i < 9; ++i) {
            const tisk_test::Rgb got = at(image, PixelX(spiral[i].first), PixelY(spiral[i].second));
            const bool repainted = distance(got, newColour) < distance(got, oldColour);
            EXPECT_EQ(repainted, i < shown) << "cell " << i << " after " << shown << " repaints";
        }
    }
    EXPECT_EQ(shown, 9);
    g_GeoEventCount = 0;
    g_GeoStepState = 0;
}

// Ship packs held in memory, read as the archive reader reads them.
class PackReader : public clsFileBase {
public:
    std::vector<uint8_t> pack;
    int32_t mGetSize(const char*) override { return static_cast<int32_t>(pack.size()); }
    bool mExists(const char*) override { return !pack.empty(); }
    bool mRead(const char*, void* destination, uint32_t size, int32_t offset) override {
        if (offset < 0 || offset + uint64_t(size) > pack.size()) return false;
        std::memcpy(destination, pack.data() + offset, size);
        return true;
    }
};

// A ship floor: the own crew's ship body (part 100, a 3 x 3 block) set up
// on the game's pirate ship at cells 14..16 x 4..6 beside the ground model,
// its block stamped into the terrain at the body's base height (-42 where
// the ground stands at -24), its model a white square.
class ShipFloor {
public:
    explicit ShipFloor(clsTovTexture* white) : mWhite(white) {}
    ~ShipFloor() {
        clsPirateShip& ship = g_PirateShip;
        tovReleaseModelInstances(&ship.mPartModels[0][0]);
        ship.mFreePacks();
        ship.mReset();
        tovUnloadObjectRow(30);
        g_FloorPirateCrewA.mReset();
        g_RandomFloorInfo.mFloorPirateIds[0] = 0;
    }
    void Stamp() {
        clsPirateShip& ship = g_PirateShip;
        ship.mFreePacks();
        ship.mReset();
        mReader.pack = fixtures::MakeShipPack({fixtures::MakeShipBlock({3, 3, -6.0f, 0, 0})});
        int32_t count = 0, size = 0;
        uint8_t offsets[4 * kShipKindBlocks];
        void* blob = nullptr;
        ASSERT_EQ(gLoadShipKindPackStep(&ship, &mReader, "body", 0, 0, &count, &size, offsets, &blob), 0);
        ASSERT_EQ(gLoadShipKindPackStep(&ship, &mReader, "body", 0, 1, &count, &size, offsets, &blob), 1);
        // The body's model: row 30 (part 100), a 36 x 36 square.
        mFile = fixtures::WriteObf(fixtures::GroundModelSpec(1, 36.0f, 0.0f));
        ASSERT_TRUE(tovBuildObjectRowFromImage(mFile.data(), mFile.size(), 30));
        mParts = std::make_unique<game_test::BoundTable<clsDataBase<stcShipPartsData>>>(
            &g_ShipPartsData, fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(0)}));
        g_RandomFloorInfo.mFloorPirateIds[0] = kOwnCrewKind;
        g_FloorPirateCrewA.mReset();
        g_FloorPirateCrewA.mPartIds[0] = 100;
        // Model 0 stands at (360, -48, 360): the body's offset moves it to cell
        // (14, 4), base height 12 - 48.
        g_FloorPirateCrewA.mPartValueA[0] = 14 * 12 - 360;
        g_FloorPirateCrewA.mPartValueB[0] = 12;
        g_FloorPirateCrewA.mPartValueC[0] = 4 * 12 - 360;
        ship.mPlaceShipModel(100, 3);
        ASSERT_EQ(ship.mSetupSideParts(0), 1);
        C_TovModel& body = ship.mPartModels[0][0];
        ASSERT_NE(body.mFirstNode, nullptr);
        mBodyTextures[0] = mWhite;
        for (stcTovModelNode* node = body.mFirstNode; node; node = node->next) node->textureOverride = mBodyTextures;
        body.mSpeed = 0.0f;
        ship.mUpdate(1);
    }

private:
    clsTovTexture* mWhite;
    clsTovTexture* mBodyTextures[1] = {};
    PackReader mReader;
    std::vector<uint8_t> mFile;
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcShipPartsData>>> mParts;
};

// The ship's draw shows the body's model (lit by half the light) over
// exactly its stamped cells.
TEST_F(TerrainDrawGpu, AShipFloorShowsTheStampedShipBodyOverItsCells) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    ShipFloor floor(white.get());
    floor.Stamp();
    if (HasFatalFailure()) return;
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(14, 4).h[0], -42.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(16, 6).h[3], -42.0f);
    EXPECT_FLOAT_EQ(g_HexMap.mCorners(17, 5).h[0], -24.0f) << "beside the block the terrain is as it was";
    clsPirateShip& ship = g_PirateShip;
    const auto image = frame([&] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
        ship.mDrawParts(1);
    });
    for (const auto& [cx, cz] : {std::pair{14, 4}, std::pair{16, 4}, std::pair{15, 5}, std::pair{14, 6}, std::pair{16, 6}})
        Expect(at(image, PixelX(cx), PixelY(cz)), {128, 128, 128}, "the ship's body over its stamped cells");
    for (const auto& [cx, cz] : {std::pair{13, 5}, std::pair{17, 5}, std::pair{15, 3}, std::pair{15, 7}})
        Expect(at(image, PixelX(cx), PixelY(cz)), {64, 64, 64}, "beside the ship: the background");
    // The ship's draw switched off shows none of it.
    const auto without = frame([&] {
        g_HexMap.mDraw(0);
        ship.mDrawParts(0);
    });
    Expect(at(without, PixelX(15), PixelY(5)), {64, 64, 64}, "no ship drawn");
}

// Units on the ship floor, with the animation library up and class 1010's
// figure (red, 8 x 16 units, standing on its foot point) as animation file 2.
// The camera looks down at the map from its near side: world x runs right,
// and both height and distance raise a point on the screen (screen y =
// 400 + 2 (y - z)), so a unit's height shows where its figure stands.
class ShipDeckGpu : public TerrainDrawGpu {
protected:
    void SetUp() override {
        TerrainDrawGpu::SetUp();
        if (!started || HasFatalFailure()) return;
        anmInit();
        const fixtures::AnmRecordDesc r = fixtures::StandingFigure(1010, 0xFFFF0000u);
        const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({r}));
        ASSERT_TRUE(g_AnimeFileTables[2].mLoadLzsImage(packed.data(), packed.size()));
        animated = true;
        chranmtest::BindClasses({{1010, 1010, 1, 0, 0}});
        constexpr float w = 1000.0f;
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = w * kPixelsPerUnit / 480.0f;
        projection.m[3][0] = -w;
        projection.m[1][1] = -w * kPixelsPerUnit / 272.0f;
        projection.m[2][1] = w * kPixelsPerUnit / 272.0f;
        projection.m[3][1] = w * (1.0f - kDeckViewTop / 272.0f);
        // Depth: higher and nearer points lie in front.
        projection.m[1][2] = w * 0.002f;
        projection.m[2][2] = w * 0.0005f;
        projection.m[3][2] = w * 0.3f;
        projection.m[3][3] = w;
        tovSetCameraMatrices(&view, &projection);
    }
    void TearDown() override {
        if (animated) {
            for (clsCharacter& u : g_BattleUnits) {
                if (u.mActive != 0) u.mRelease();
                u.mResetUnitState();
                u.mActive = 0;
                u.mRecord = nullptr;
            }
            chranmtest::ClearTables();
            anmReleaseAllPlayManagers();
            anmTerm();
            for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
        }
        TerrainDrawGpu::TearDown();
    }
    // A class-1010 unit of side 1 set up from its record, dropped from high
    // above the centre of a cell.
    void Drop(int32_t index, stcCharaRecord& record, int32_t cx, int32_t cz) {
        record.mClear();
        record.inUse = 1;
        record.classId = 1010;
        record.classRow = 0;
        record.hp = record.stat[0] = 100;
        record.origin = 1;
        clsCharacter& u = g_BattleUnits[index];
        u.mUnitIndex = static_cast<int16_t>(index);
        u.mSetup(1010, &record, -1, false);
        u.mActive = 1;
        u.mCarriedBy = u.mCarrying = -1;
        u.mSetPosition(static_cast<float>(cx * 12 + 6), -100.0f, static_cast<float>(cz * 12 + 6));
        u.mSetFacing(0);
        gSetUnitCellFromPosition(&u);
    }
    static int ScreenY(float y, int32_t cz) { return static_cast<int>(kDeckViewTop + kPixelsPerUnit * (y - (cz * 12 + 6))); }
    static bool Red(const tisk_test::Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }

    static constexpr float kDeckViewTop = 400.0f;
    bool animated = false;
};

// Two units fall from high above: one onto the ship's deck, one onto the
// ground beside the ship. Each comes to rest on what lies under it, the
// deck 18 units above the ground, and each figure is drawn standing there.
TEST_F(ShipDeckGpu, AUnitOnTheDeckStandsAtTheDecksHeightAndOneBesideItOnTheGround) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    ShipFloor floor(white.get());
    floor.Stamp();
    if (HasFatalFailure()) return;
    stcCharaRecord records[2];
    Drop(0, records[0], 15, 5);
    Drop(1, records[1], 18, 5);
    for (int32_t i = 0; i < 120; ++i) {
        gUpdateBattleUnits(0, 0);
        anmStepAll();
    }
    EXPECT_FLOAT_EQ(g_BattleUnits[0].mPos[1], -42.0f) << "on the deck";
    EXPECT_FLOAT_EQ(g_BattleUnits[1].mPos[1], -24.0f) << "on the ground";
    clsPirateShip& ship = g_PirateShip;
    const auto image = frame([&] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
        ship.mDrawParts(1);
        anmDrawAll(5120.0f);
    });
    // The figures rise 32 pixels from their feet; 16 above each foot lies
    // inside the figure and clear of its shadow.
    const int deckX = PixelX(15), besideX = PixelX(18);
    const int deckFoot = ScreenY(-42.0f, 5), groundFoot = ScreenY(-24.0f, 5);
    EXPECT_TRUE(Red(at(image, deckX, deckFoot - 16))) << "the deck unit's figure over the deck";
    EXPECT_FALSE(Red(at(image, deckX, groundFoot - 16))) << "not down at the ground's height";
    EXPECT_TRUE(Red(at(image, besideX, groundFoot - 16))) << "the unit beside the ship on the ground";
    EXPECT_FALSE(Red(at(image, besideX, deckFoot - 16)));
    // The deck around the deck unit's feet: the ship's body, lit by half.
    Expect(at(image, deckX + 12, deckFoot), {128, 128, 128}, "the ship's body beside the deck unit");
}

// The meshes the game builds itself, drawn as vertex arrays through the
// same wiring and camera: a plain field, a raised event area stamped into
// it and a background dimension map beside it. Each has a solid texture of
// its own colour; the texture's colour shows where its mesh lies.
class TerrainGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (!fixtures::InOwnDisplay() || IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        useFlatCamera(kPixelsPerUnit, kClipW);
        red = Solid(0, 0, 255);
        green = Solid(0, 255, 0);
        blue = Solid(255, 0, 0);
        savedRegistry = g_ResourceRegistry;
        g_ResourceRegistry = &registry;
        registry.mSetTexture(19, red.get());
        gInstallGameHooks();
        g_HexMap.mInit();
    }
    void TearDown() override {
        if (started) {
            gResetEventAreaMesh(&g_EventArea);
            g_EventArea.mTexture = nullptr;
            gResetDimensionMap(&g_DimensionMaps[0]);
            g_DimensionMaps[0].mTextureSet = nullptr;
            g_HexMap.mInit();
            gRemoveGameHooks();
            g_ResourceRegistry = savedRegistry;
            red.reset();
            green.reset();
            blue.reset();
            engineTextures.clear();
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }

    std::unique_ptr<clsTovTexture> Solid(uint8_t b, uint8_t g, uint8_t r) {
        std::vector<uint8_t> texels;
        for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {b, g, r, 255});
        Zant::Gra::CGraTexPtr engine =
            g_GraTexMgr->createTexture(texels.data(), 4, 4, static_cast<uint32_t>(texels.size()),
                                       Zant::Gra::kTexFormatB8G8R8A8, 0, "TerrainGpuTest", 0, false, false);
        EXPECT_TRUE(engine);
        auto texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = texture->mHeight = 4;
        engineTextures.push_back(engine);
        return texture;
    }

    static int PixelX(int32_t cx) { return static_cast<int>((cx * 12 + 6) * kPixelsPerUnit); }
    static int PixelY(int32_t cz) { return static_cast<int>((cz * 12 + 6) * kPixelsPerUnit); }
    static void Expect(const tisk_test::Rgb& got, const tisk_test::Rgb& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 4) << what;
        EXPECT_NEAR(got.g, want.g, 4) << what;
        EXPECT_NEAR(got.b, want.b, 4) << what;
    }

    bool started = false;
    std::vector<Zant::Gra::CGraTexPtr> engineTextures;
    std::unique_ptr<clsTovTexture> red, green, blue;
    clsTovTexture* dimensionTextures[kDimensionMapTextures] = {};
    clsTovTexture* eventAreaTexture = nullptr;
    clsResourceRegistry registry;
    clsResourceRegistry* savedRegistry = nullptr;
};

TEST_F(TerrainGpuTest, APlainFieldIsMeshedAndDrawn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    g_HexMap.mMakePlainField(19, 10, 6, 0, 0);
    const auto image = frame([] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
    });
    Expect(at(image, PixelX(0), PixelY(0)), {255, 0, 0}, "the field's first cell");
    Expect(at(image, PixelX(9), PixelY(5)), {255, 0, 0}, "the field's last cell");
    Expect(at(image, PixelX(10), PixelY(2)), {64, 64, 64}, "beyond the field's width");
    Expect(at(image, PixelX(4), PixelY(6)), {64, 64, 64}, "beyond the field's depth");
}

TEST_F(TerrainGpuTest, DimensionMapAndEventAreaDrawBesideTheField) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    g_HexMap.mMakePlainField(19, 10, 6, 0, 0);
    // A raised block of 2 x 2 cells at cell (2, 2) of the field.
    eventAreaTexture = blue.get();
    g_EventArea.mTexture = &eventAreaTexture;
    gBuildEventAreaMesh(&g_EventArea, 0, 2, 2, -24);
    gStampEventArea(&g_EventArea, 24.0f, 0.0f, 24.0f);
    // A 4 x 3 dimension map to the right of the field, half faded.
    dimensionTextures[1] = green.get();
    clsDimensionMap& map = g_DimensionMaps[0];
    map.mTextureSet = dimensionTextures;
    ASSERT_TRUE(gBuildDimensionMap(&map, 1, 4, 3, 0));
    gMoveDimensionMap(&map, 180.0f, 0.0f, 12.0f);
    gSetDimensionMapColour(&map, 0.5f, 0.5f, 0.5f, 1.0f, 0);
    const auto image = frame([&] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
        gStepEventAreaColour(&g_EventArea);
        gDrawEventAreaMesh(&g_EventArea);
        gStepDimensionMapColour(&map);
        gDrawDimensionMap(&map);
    });
    Expect(at(image, PixelX(2), PixelY(2)), {0, 0, 255}, "the event area's block over the field");
    Expect(at(image, PixelX(3), PixelY(3)), {0, 0, 255}, "the block's far cell");
    Expect(at(image, PixelX(4), PixelY(2)), {255, 0, 0}, "the field beside the block");
    Expect(at(image, PixelX(15), PixelY(1)), {0, 128, 0}, "the dimension map, at half colour");
    Expect(at(image, PixelX(18), PixelY(3)), {0, 128, 0}, "the dimension map's last cell");
    Expect(at(image, PixelX(19), PixelY(1)), {64, 64, 64}, "beyond the dimension map");
    Expect(at(image, PixelX(15), PixelY(0)), {64, 64, 64}, "before the dimension map's first row");
}

// A random floor built by the layout from a small part set, with a dimension
// map on the blocked ground beside it: every part table row has a flat
// square mesh of its part's size in the part meshes' source row, and
// "cube.pak" gives every texture entry one red pixel. The meshes the layout
// places lie over the cells their parts were stamped into, turned with them,
// and show the texture the layout chose; the blocked ground around the floor
// shows nothing. The floor has an encounter, whose map object layer asks the
// layout for one event area: the layout places it and the floor's set-up
// raises it, and its block shows over the cells the layout gave it. Half a
// pixel to a world unit, so the whole 80 x 80 grid fits the screen.
TEST_F(TerrainGpuTest, ABuiltRandomFloorDrawsItsPartMeshesOverTheirCells) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1024x768x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_NE(g_Tov3DManager, nullptr);
    constexpr float kHalf = 0.5f;
    useFlatCamera(kHalf, kClipW);
    // Part table rows in order: ids 1, 9, 16, 5, 6; row r is mesh r.
    const struct {
        int32_t id;
        uint16_t type;
        int16_t pw, pd;
    } parts[] = {{1, 1, 2, 2}, {9, 9, 3, 2}, {16, 9, 2, 4}, {5, 5, 4, 4}, {6, 6, 3, 3}};
    fixtures::CubePak pak;
    std::vector<std::pair<float, float>> extents;
    for (const auto& part : parts) {
        pak.parts.push_back(fixtures::FlatMapPart(part.id, part.type, part.pw, part.pd));
        extents.push_back({12.0f * part.pw, 12.0f * part.pd});
    }
    // The meshes' primitives name texture 0; the layout's part textures take
    // its place.
    const fixtures::ObfSpec meshes = fixtures::FlatPartMeshes(extents);
    for (int16_t row = 0; row < 32; ++row)
        for (int16_t column = 0; column < 4; ++column)
            pak.textures.push_back({row, column, fixtures::OnePixelPartTexture(255, 0, 0)});
    ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
    fixtures::RouteFields route;
    route.baseWidth = 20;
    route.baseDepth = 20;
    route.weight = 1;
    std::vector<std::vector<uint8_t>> routes = {fixtures::RouteRecord(route).bytes(),
                                                fixtures::RouteRecord(-1).bytes()};
    parttest::PartTables tables({fixtures::PartTableRow(1, 1, {1}), fixtures::PartTableRow(9, 9, {4}),
                                 fixtures::PartTableRow(16, 9, {1}), fixtures::PartTableRow(5, 5),
                                 fixtures::PartTableRow(6, 6)},
                                routes);
    const std::vector<uint8_t> source = fixtures::WriteObf(meshes);
    ASSERT_TRUE(tovBuildObjectRowFromImage(source.data(), source.size(), 10));
    tovSetLightDirection(0.0f, 0.0f, 1.0f);
    tovSetLightColor(0.5f, 0.5f, 0.5f);
    tovSetLightColor2(0.0f, 0.0f, 0.0f);
    tovSetLightColor3(1.0f, 1.0f, 1.0f);
    // A repeatable generator: a clock that stands still and a fixed state.
    const stcRandState saved = gGetRandState();
    gSetRandClock([]() -> int64_t { return 123456; });
    gClearGameFlags();
    g_GameWork.g_MapType = 0;
    g_GameWork.randomFloorLevel = 3;
    // The encounter's map object layer (one event area, mode 0) and the
    // floor build's switch, as the floor-building command sets them; the
    // raised block's texture is the event area's.
    eventAreaTexture = blue.get();
    g_EventArea.mTexture = &eventAreaTexture;
    gSetMapLayerMode(&g_MapObjectLayer, 1);
    gSetMapLayerValue(&g_MapObjectLayer, 0);
    gSwitchFloorEventAreas();
    ASSERT_EQ(g_HexMap.m_eventAreaSwitch, 1);
    int32_t placed = 0;
    for (uint64_t seed = 1; seed < 20 && placed == 0; ++seed) {
        stcRandState state = saved;
        state.clockState = seed * 7919u;
        gSetRandState(state);
        placed = gBuildRandomLayout(&g_HexMap);
    }
    ASSERT_GT(placed, 1);
    ASSERT_EQ(g_HexMap.m_partMode, 1);
    // The placed event area is the floor's reserved rectangle, which its
    // set-up raises.
    ASSERT_EQ(gGetReservedRectCount(), 1);
    const stcReservedRect area = g_ReservedRects[0];
    gSetupRandomFloor(&g_GameWork.g_ItemWorldItem, g_GameWork.randomFloorLevel);
    gSetRandClock(nullptr);
    gSetRandState(saved);
    g_GameWork.randomFloorLevel = 0;
    ASSERT_EQ(gGetReservedAreaState()->mEnabled, 1) << "the set-up raised the area";
    // A 4 x 3 dimension map at full colour from cell (70, 4).
    dimensionTextures[1] = green.get();
    clsDimensionMap& map = g_DimensionMaps[0];
    map.mTextureSet = dimensionTextures;
    ASSERT_TRUE(gBuildDimensionMap(&map, 1, 4, 3, 0));
    gMoveDimensionMap(&map, 840.0f, 0.0f, 48.0f);
    const auto image = frame([&] {
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
        gStepEventAreaColour(&g_EventArea);
        gDrawEventAreaMesh(&g_EventArea);
        gStepDimensionMapColour(&map);
        gDrawDimensionMap(&map);
    });
    auto centre = [&](float cell) { return static_cast<int>((cell * 12.0f + 6.0f) * kHalf); };
    bool turned = false;
    for (int32_t i = 0; i < placed; ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        SCOPED_TRACE(testing::Message() << "part " << i << " at (" << s.firstX << ", " << s.firstZ << ") turned "
                                        << s.rotation);
        turned = turned || s.rotation % 180 != 0;
        // Its first and last cells: the mesh turned with the part covers both.
        for (const auto& [cx, cz] : {std::pair{s.firstX, s.firstZ}, std::pair{s.endX - 1, s.endZ - 1}}) {
            // Half the light, at twice the map's colour: the texture's red.
            Expect(at(image, centre(static_cast<float>(cx)), centre(static_cast<float>(cz))), {255, 0, 0},
                   "the part's mesh");
        }
    }
    EXPECT_TRUE(turned) << "no part was turned a quarter";
    // The blocked ground at the grid's corner and beside the floor.
    Expect(at(image, centre(1), centre(1)), {64, 64, 64}, "blocked ground");
    Expect(at(image, centre(78), centre(40)), {64, 64, 64}, "blocked ground beyond the floor's width");
    const float ax = area.mX, az = area.mZ;
    Expect(at(image, centre(ax), centre(az)), {0, 0, 255}, "the raised event area");
    Expect(at(image, centre(ax + area.mWidth - 1), centre(az + area.mDepth - 1)), {0, 0, 255},
           "the event area's far cell");
    const tisk_test::Rgb beyond = at(image, centre(ax + area.mWidth + 1), centre(az));
    EXPECT_FALSE(beyond.r < 8 && beyond.g < 8 && beyond.b > 247) << "beyond the event area";
    Expect(at(image, centre(71), centre(5)), {0, 255, 0}, "the dimension map");
    Expect(at(image, centre(74), centre(5)), {64, 64, 64}, "beyond the dimension map");
    gGetReservedAreaState()->mEnabled = 0;
    gGetReservedAreaState()->mCount = 0;
    g_HexMap.mReleasePartTextures();
    tovUnloadObjectRow(10);
}

}  // namespace terrain_draw_gpu_test
