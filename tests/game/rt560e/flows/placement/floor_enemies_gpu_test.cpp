// A random floor's start marker and placed enemies drawn under an X server
// of their own and read back at chosen pixels: the placement puts each enemy
// on a free cell with the 2D animation of its class (1010: a red square
// here), the battle units' frame step moves their figures, and the animation
// library draws them through the camera where their cells lie; the start
// marker stands on its cell as its 3D model (720: a cyan post here), kept by
// the gimmick set's frame step and drawn with the model effects. The camera
// looks straight down: world x and z map onto screen x and y, one pixel to a
// world unit, from world (200, 200) at the top left.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/gimmick_actors.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_enemies.h"
#include "game/rt560e/flows/placement/floor_markers.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/flows/placement/placement_scene.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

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
    chranmtest::ModelRows& Models() { return mModelRows; }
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

// The model row of kind 2 the start marker's model (720) comes from: model
// 720 is a cyan post 8 units square and 8 high on its foot point, with a
// standing face toward -z and a roof, so it shows from above and from the
// side; the row's first entry, the post any id missing from the row would
// show, is the same post in magenta (the sub markers' model, 721). Each post
// is one node; its vertices are black with alpha 1: a lit program shows the
// primitive's colour times the light.
fixtures::ObfSpec MarkerPostsSpec() {
    fixtures::ObfSpec spec;
    spec.modelIds = {{721, 0}, {720, 1}};
    spec.meshIds = {{721, 0}, {720, 1}};
    // Keys: 0 = 0; 1 = 1. A node stays at its model's origin, unturned, at
    // full size and alpha.
    spec.keys = {{0.0f, 0, 0}, {1.0f, 0, 0}};
    fixtures::ObfKeySet keys;
    for (int c = 6; c < 10; ++c) keys.keys[c] = 1;
    spec.keySets = {keys};
    // File y grows upwards (the world's up is -y).
    const float face[6][3] = {{-4, 0, -4}, {4, 0, -4}, {-4, 8, -4}, {4, 0, -4}, {4, 8, -4}, {-4, 8, -4}};
    const float roof[6][3] = {{-4, 8, -4}, {4, 8, -4}, {-4, 8, 4}, {4, 8, -4}, {4, 8, 4}, {-4, 8, 4}};
    const uint8_t colours[2][3] = {{255, 0, 255}, {0, 255, 255}};
    for (int32_t i = 0; i < 2; ++i) {
        fixtures::ObfModel model;
        model.nodes = {i};
        spec.models.push_back(model);
        fixtures::ObfNode node;
        node.mesh = i;
        node.keySets = {0};
        spec.nodes.push_back(node);
        fixtures::ObfMesh mesh;
        mesh.primitives = {static_cast<uint32_t>(i)};
        spec.meshes.push_back(mesh);
        fixtures::ObfPrimitive post;
        post.texture = 0;
        std::memcpy(post.rgba, colours[i], 3);
        // Material: ambient and diffuse weights 1, no specular, power 1.
        const float material[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        std::memcpy(post.extra, material, sizeof material);
        for (const auto* quad : {face, roof}) {
            for (int v = 0; v < 6; ++v) {
                post.indices.push_back(static_cast<uint32_t>(spec.vertices.size()));
                fixtures::ObfVertex vertex;
                std::memcpy(vertex.position, quad[v], sizeof vertex.position);
                const float colour[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // alpha first: seen, but black
                std::memcpy(vertex.colour, colour, sizeof colour);
                spec.vertices.push_back(vertex);
            }
        }
        spec.primitives.push_back(post);
    }
    fixtures::ObfTexture texture;
    texture.image = {0, 0, 0, 0};
    spec.textures = {texture};
    return spec;
}

constexpr float kSideOriginY = -424.0f;

// The floor above with the game's gimmick actors and the marker's model row.
class FloorMarkerGpu : public FloorEnemiesGpu {
protected:
    void SetUp() override {
        FloorEnemiesGpu::SetUp();
        if (!fixtures::InOwnDisplay() || IsSkipped() || HasFailure() || !scene) return;
        ASSERT_TRUE(scene->Models().loadFile(2, MarkerPostsSpec()));
        gInstallGimmickActors();
        // Full ambient light, no diffuse: the post shows its own colour.
        std::memcpy(savedLight, tovGetLightDirection(), sizeof savedLight[0]);
        std::memcpy(savedLight[1], tovGetLightColor(), sizeof savedLight[1]);
        std::memcpy(savedLight[2], tovGetLightColor2(), sizeof savedLight[2]);
        tovSetLightDirection(0.0f, -1.0f, 0.0f);
        tovSetLightColor(1.0f, 1.0f, 1.0f);
        tovSetLightColor2(0.0f, 0.0f, 0.0f);
        std::memcpy(savedEye, g_GameCamera.mEye, sizeof savedEye);
        std::memcpy(savedView, g_GameCamera.mViewDir, sizeof savedView);
        lit = true;
    }
    void TearDown() override {
        if (lit) {
            gGetGimmickActor(kGimmickStartMarker)->mReset();
            gSetGimmickActorHooks(nullptr);
            std::memcpy(g_GameCamera.mEye, savedEye, sizeof savedEye);
            std::memcpy(g_GameCamera.mViewDir, savedView, sizeof savedView);
            tovSetLightDirection(savedLight[0][0], savedLight[0][1], savedLight[0][2]);
            tovSetLightColor(savedLight[1][0], savedLight[1][1], savedLight[1][2]);
            tovSetLightColor2(savedLight[2][0], savedLight[2][1], savedLight[2][2]);
            // The texture's frames hold the engine texture: both go before
            // the graphics do.
            texture.mClearFrames();
            engineTexture.reset();
        }
        FloorEnemiesGpu::TearDown();
    }

    // The model's nodes take a white texture, so the post shows its colour.
    void whiten(stcModelEffect* model) {
        const std::vector<uint8_t> bytes(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(bytes.data(), 4, 4, static_cast<uint32_t>(bytes.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "FloorMarkerGpu", 0, false,
                                                   false);
        ASSERT_TRUE(engineTexture);
        texture.mAppendFrame(engineTexture.get());
        texture.mWidth = texture.mHeight = 4;
        textures[0] = &texture;
        for (stcTovModelNode* node = model->mModel.mFirstNode; node; node = node->next) node->textureOverride = textures;
    }

    // The game camera's eye, which the model effects' cull test reads.
    static void LookFrom(float x, float y, float z, float dx, float dy, float dz) {
        const float eye[3] = {x, y, z}, view[4] = {dx, dy, dz, 0.0f};
        std::memcpy(g_GameCamera.mEye, eye, sizeof eye);
        std::memcpy(g_GameCamera.mViewDir, view, sizeof view);
    }
    // Straight down, as the floor's camera of the fixture.
    static void LookDown() { LookFrom(400.0f, -1000.0f, 400.0f, 0.0f, 1.0f, 0.0f); }
    // From the side, looking along +z: world x maps onto screen x as above,
    // world y onto screen y at one pixel a unit (row = y + 424, the floor's
    // ground at row 400), z onto depth.
    static void LookFromTheSide() {
        LookFrom(400.0f, kGroundY, -1000.0f, 0.0f, 0.0f, 1.0f);
        constexpr float w = 1000.0f;
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        projection.m[0][0] = w / 480.0f;
        projection.m[3][0] = -w - kOrigin * w / 480.0f;
        projection.m[1][1] = -w / 272.0f;
        projection.m[3][1] = w + kSideOriginY * w / 272.0f;
        projection.m[2][2] = w * 0.001f;
        projection.m[3][2] = w * 0.1f;
        projection.m[3][3] = w;
        tovSetCameraMatrices(&view, &projection);
    }

    // The steps of one game frame: the battle scene's gimmick set (its start
    // marker) and units, the animation library, the model effects.
    static void stepFrame() {
        g_MapGimmicks.mUpdateStartMarker();
        gUpdateBattleUnits(0, 0);
        anmStepAll();
        gUpdateModelEffects();
    }
    // The frame's draw: the figures, then the model effects.
    std::vector<gra_test::Texel> drawFloor() {
        return frame([] {
            anmDrawAll(5120.0f);
            gDrawModelEffects();
        });
    }
    static int RowOf(float y) { return static_cast<int>(y - kSideOriginY); }
    static bool Cyan(const tisk_test::Rgb& c) { return c.r < 60 && c.g > 200 && c.b > 200; }
    static bool Background(const tisk_test::Rgb& c) { return c.r == 64 && c.g == 64 && c.b == 64; }

    static constexpr float kGroundY = floortest::kGround;

    bool lit = false;
    float savedLight[3][3] = {};
    float savedEye[3] = {};
    float savedView[4] = {};
    Zant::Gra::CGraTexPtr engineTexture;
    clsTovTexture texture;
    clsTovTexture* textures[1] = {nullptr};
};

TEST_F(FloorMarkerGpu, TheStartMarkerStandsAsItsModelOnItsCellAmongTheEnemies) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    stcFloorPlaceTry t;
    ASSERT_EQ(gPlaceFloorStartMarker(&t), 1);
    int32_t mx = -1, mz = -1;
    g_MapGimmicks.mGetStartMarkerCell(&mx, &mz);
    ASSERT_TRUE(mx >= 24 && mx <= 45 && mz >= 24 && mz <= 45) << mx << ", " << mz;
    EXPECT_EQ(t.mMarkerX, 12 * mx);
    EXPECT_EQ(t.mMarkerZ, 12 * mz);
    ChrAnmObj* marker = gGetGimmickActor(kGimmickStartMarker);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->mModelSlot, nullptr);
    stcModelEffect* model = marker->mModelSlot->mHeldModel();
    ASSERT_NE(model, nullptr) << "the marker shows a model of the pool";
    whiten(model);

    // From above the post's roof covers its cell's centre, four units either
    // way, and no other cell shows it: first on the marker's own floor.
    const std::pair<int, int> roof[] = {{0, 0}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-3, -3}, {3, 3}};
    // Every free cell of the inner area shows no part of it.
    const auto seenOnlyOnItsCell = [&](const std::vector<gra_test::Texel>& image) {
        int32_t others = 0;
        for (int32_t cz = 24; cz <= 45; ++cz) {
            for (int32_t cx = 24; cx <= 45; ++cx) {
                if (cx == mx && cz == mz) continue;
                ++others;
                const tisk_test::Rgb c = at(image, PixelOf(cx), PixelOf(cz));
                EXPECT_FALSE(Cyan(c)) << "the marker shows on cell (" << cx << ", " << cz << ")";
            }
        }
        EXPECT_EQ(others, 22 * 22 - 1);
    };
    LookDown();
    stepFrame();
    const std::vector<gra_test::Texel> alone = drawFloor();
    for (const auto& [dx, dz] : roof) {
        const tisk_test::Rgb c = at(alone, PixelOf(mx) + dx, PixelOf(mz) + dz);
        EXPECT_TRUE(Cyan(c)) << "(" << dx << ", " << dz << "): " << c.r << " " << c.g << " " << c.b;
    }
    seenOnlyOnItsCell(alone);

    // Then among the floor's enemies, after a second of play: the marker
    // stays. Seen from above, a figure rises from its cell's centre up the
    // screen (16 pixels, 4 either side) over its round shadow (5 pixels
    // round the centre); a roof pixel such a figure may cover is not read.
    g_RandomFloorInfo.mEnemyLevel = 40;
    auto list = std::make_unique<stcFloorCellList>();
    ASSERT_EQ(gPlaceFloorEnemies(list.get(), 5), 5);
    std::set<std::pair<int32_t, int32_t>> enemies;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mSide == 1) enemies.insert({u.mCellX, u.mCellZ});
    ASSERT_EQ(enemies.size(), 5u);
    ASSERT_EQ(enemies.count({mx, mz}), 0u) << "the marker's cell stays free";
    const auto underAFigure = [&](int px, int py) {
        for (const auto& [ex, ez] : enemies) {
            const int dx = px - PixelOf(ex), dy = py - PixelOf(ez);
            if (dx >= -6 && dx <= 6 && dy >= -18 && dy <= 6) return true;
        }
        return false;
    };
    for (int32_t f = 0; f < 60; ++f) stepFrame();
    const std::vector<gra_test::Texel> among = drawFloor();
    for (const auto& [dx, dz] : roof) {
        if (underAFigure(PixelOf(mx) + dx, PixelOf(mz) + dz)) continue;
        const tisk_test::Rgb c = at(among, PixelOf(mx) + dx, PixelOf(mz) + dz);
        EXPECT_TRUE(Cyan(c)) << "(" << dx << ", " << dz << "): " << c.r << " " << c.g << " " << c.b;
    }
    seenOnlyOnItsCell(among);
    // The figures are drawn in the same frame (a figure's head may lie
    // under the shadow of one on the row above, or under the marker).
    int32_t figures = 0;
    for (const auto& [ex, ez] : enemies) figures += Red(at(among, PixelOf(ex), PixelOf(ez) - 10)) ? 1 : 0;
    EXPECT_GE(figures, 1);

    // From the side the post stands on its cell's standing height, eight
    // units up, in its cell's column and in no other.
    const float ground = gGetStandHeightExcept(12.0f * mx + 6.0f, 12.0f * mz + 6.0f, -1);
    EXPECT_FLOAT_EQ(ground, kGroundY);
    EXPECT_FLOAT_EQ(marker->mPos[1], ground);
    LookFromTheSide();
    gUpdateModelEffects();
    const std::vector<gra_test::Texel> side = frame([] { gDrawModelEffects(); });
    const int foot = RowOf(ground);
    struct Probe {
        int dx, row;
        bool post;
        const char* what;
    };
    const Probe probes[] = {
        {0, foot - 1, true, "just above the ground"},
        {0, foot - 4, true, "half way up"},
        {-3, foot - 7, true, "just under the roof"},
        {3, foot - 2, true, "the face's right side"},
        {0, foot + 3, false, "below the ground"},
        {0, foot - 11, false, "above the roof"},
        {-10, foot - 4, false, "beside it, on the cell to the left"},
        {10, foot - 4, false, "beside it, on the cell to the right"},
    };
    for (const Probe& p : probes) {
        const tisk_test::Rgb c = at(side, PixelOf(mx) + p.dx, p.row);
        if (p.post) EXPECT_TRUE(Cyan(c)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
        else EXPECT_TRUE(Background(c)) << p.what << ": " << c.r << " " << c.g << " " << c.b;
    }
}

}  // namespace floor_enemies_gpu_test
