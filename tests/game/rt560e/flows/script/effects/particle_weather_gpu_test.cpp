// Under the X server: a burst of scripted particles, snow of the weather
// layers and the model effects of a delayed effect task, each drawn over the
// grey background with the engine and read back at chosen points (cameras
// at identity: world positions are clip positions); then snow over a map
// read from its entry and a burst over one of its cells, seen through the
// game camera.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/field/environmental/environmental.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

std::vector<uint8_t> LitSquaresBank() {
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    const fixtures::ObfSpec spec = fixtures::TwoLitSquaresSpec(5, normal);
    std::vector<uint8_t> file = {0, 0, 0, 0};
    const std::vector<uint8_t> stream = fixtures::EncodeLzs(fixtures::WriteObf(spec));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

class ParticleWeatherGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        g_FileRegistry = new clsFileRegistry;
        fixtures::WriteFileBytes(folder.path() / "EFFECT.dat",
                                 fixtures::MakeArchive({{"effect005.lzs", LitSquaresBank()}}));
        g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
        ASSERT_TRUE(g_EffectArchive);
        g_LoadEffectTable.mInit();
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInitSinTable();
        saved = g_GameCamera;
        // The billboards take the camera's axes; the cull test its eye.
        std::memset(g_GameCamera.mViewMatrix, 0, sizeof g_GameCamera.mViewMatrix);
        std::memset(g_GameCamera.mProjMatrix, 0, sizeof g_GameCamera.mProjMatrix);
        for (int i = 0; i < 4; ++i) g_GameCamera.mViewMatrix[i][i] = g_GameCamera.mProjMatrix[i][i] = 1.0f;
        g_GameCamera.mEye[0] = g_GameCamera.mEye[1] = 0.0f;
        g_GameCamera.mEye[2] = -100.0f;
        g_GameCamera.mViewDir[0] = g_GameCamera.mViewDir[1] = 0.0f;
        g_GameCamera.mViewDir[2] = 1.0f;
        started = true;
    }
    void TearDown() override {
        if (started) {
            gGetParticleManager().mClearAll();
            gGetParticleManager().mSetTexture(nullptr);
            gAllocEnvParticles(&g_EnvLayers, 0);
            g_EnvParticleTexture = nullptr;
            g_HexMap.mInit();
            gResetModelEffects();
            gClearDrawCallbacks();
            g_LoadEffectTable.mInit();
            g_EffectArchive = nullptr;
            delete g_FileRegistry;
            g_FileRegistry = nullptr;
            g_GameCamera = saved;
            texture.mClearFrames();
            engineTexture.reset();
        }
        stopPresentation();
        if (fixtures::InOwnDisplay()) GraphicsTest::TearDown();
    }

    clsTovTexture* white() {
        const std::vector<uint8_t> bytes(64 * 64 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(bytes.data(), 64, 64, static_cast<uint32_t>(bytes.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "ParticleWeatherGpu", 0, false,
                                                   false);
        EXPECT_TRUE(engineTexture);
        texture.mAppendFrame(engineTexture.get());
        texture.mWidth = texture.mHeight = 64;
        return &texture;
    }
    static bool Differs(const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
    }

    bool started = false;
    clsGameCamera saved;
    Zant::Gra::CGraTexPtr engineTexture;
    clsTovTexture texture;
    clsTovTexture* textures_[1] = {nullptr};
};

constexpr Rgb kBackground = {64, 64, 64};

TEST_F(ParticleWeatherGpu, ABurstSnowAndModelEffectsShowWhereTheyArePlaced) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTovTexture* tex = white();

    // A burst of an orange emitter at the centre of the screen.
    stcParticleManager& m = gGetParticleManager();
    m.mInit();
    m.mSetTexture(tex);
    stcParticleEmitter* e = m.mGetEmitter(0);
    e->Active = 1;
    e->SizeStart = e->SizeMid = e->SizeEnd = 0.2f;
    e->AlphaStart = e->AlphaMid = e->AlphaEnd = 1.0f;
    gVec4FadeStart(&e->Colour, 100.0f, 50.0f, 0.0f, 100.0f, 0.0f);
    e->TimeStep = 1.0f;
    e->DrawMode = 0;
    for (stcParticleTrack* t : {&e->SizeScale, &e->Scale}) {
        for (int k = 0; k < 3; ++k) t->mFrom[k] = t->mTo[k] = t->mCurrent[k] = 1.0f;
    }
    clsParticlePlayer* p = m.mFindPlayer(-1);
    p->mStart(&m, e, 16);
    p->mLife = 30;
    p->mFadeIn = 10;
    p->mPosition[2] = 0.5f;
    p->mDirection[2] = 1.0f;
    m.mAdvanceRing(p);
    const auto burst = frame([&] { m.mDrawAll(); });
    const Rgb centre = at(burst, 480, 272);
    EXPECT_GT(centre.r, 200) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_LT(centre.b, 60) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_FALSE(Differs(at(burst, 100, 100), kBackground)) << "nothing beyond the burst";
    m.mClearAll();

    // Snow: one flake standing at the origin, 20 pixels square from the
    // screen's centre (its rotation of half a turn keeps it in place).
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    g_EnvParticleTexture = tex;
    gSetEnvPreset(&g_EnvLayers, 0, 2, 1.0f, 1.0f, 3.14f, 20, 20, 1, 128);
    gUpdateEnvLayers(&g_EnvLayers);
    stcEnvParticle& flake = g_EnvLayers.mLayers[0].mParticles[0];
    ASSERT_NE(flake.mAge, 0);
    flake.mX = flake.mY = flake.mZ = 0.4f;
    flake.mWidth = flake.mHeight = 20;
    flake.mRotation = 0.0f;
    const auto snow = frame([] { gDrawEnvLayers(&g_EnvLayers); });
    EXPECT_TRUE(Differs(at(snow, 484, 276), kBackground))
        << at(snow, 484, 276).r << "," << at(snow, 484, 276).g << "," << at(snow, 484, 276).b;
    EXPECT_FALSE(Differs(at(snow, 300, 100), kBackground));
    gEnvLayerCommand(&g_EnvLayers, 0, 4);
    const auto off = frame([] { gDrawEnvLayers(&g_EnvLayers); });
    EXPECT_FALSE(Differs(at(off, 484, 276), kBackground)) << "a layer switched off draws nothing";

    // Model effects: effect 5's two squares, spawned by a delayed task.
    g_LoadEffectTable.mLoadFile(5);
    g_LoadEffectTable.mDecodeBank(5, 1);
    ASSERT_TRUE(g_LoadEffectTable.mFindModel(5).mFound);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int32_t noTurn[3] = {0, 0, 0};
    const int32_t full[4] = {100, 100, 100, 100};
    const int32_t unit[3] = {100, 100, 100};
    gEffectQuad(5, origin, noTurn, full, 0, unit, 100, 0, 1, -1, 0);
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "waiting its one update";
    gRunDrawCallbacks();
    for (stcModelEffect& s : g_ModelEffects) {
        if (!s.mInUse) continue;
        for (stcTovModelNode* node = s.mModel.mFirstNode; node; node = node->next) {
            textures_[0] = tex;
            node->textureOverride = &textures_[0];
        }
    }
    gUpdateModelEffects();
    const auto effects = frame([] { gDrawModelEffects(); });
    EXPECT_TRUE(Differs(at(effects, 240, 272), kBackground));
    EXPECT_TRUE(Differs(at(effects, 720, 272), kBackground));
    EXPECT_FALSE(Differs(at(effects, 480, 272), kBackground));
}

// The screen pixel of a world point under the game camera, as the weather
// draw projects it (each coordinate truncated first); false behind the eye.
bool ScreenPoint(const float world[3], int* x, int* y) {
    const float point[4] = {std::trunc(world[0]), std::trunc(world[1]), std::trunc(world[2]), 1.0f};
    float screen[4];
    gWorldToScreen(screen, point);
    if (!(screen[3] > 0.0f) || !(std::fabs(screen[0]) < 1e5f) || !(std::fabs(screen[1]) < 1e5f)) return false;
    *x = static_cast<int>(screen[0]);
    *y = static_cast<int>(screen[1]);
    return true;
}
bool OnScreen(int x, int y) { return x >= 0 && x < 960 && y >= 0 && y < 544; }

TEST_F(ParticleWeatherGpu, SnowFallsOverTheMapReadAndABurstShowsAtItsCell) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsTovTexture* tex = white();
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    g_EnvParticleTexture = tex;

    // A map of 20 x 12 cells read from its entry: the reader stores its size
    // in the layers. The game camera looks from afar at the middle of the
    // air over the map, where the flakes fall.
    fixtures::HexEntry entry;
    entry.Resize(20, 12);
    const std::vector<uint8_t> hex = fixtures::MakeHexEntry(entry);
    ASSERT_TRUE(g_HexMap.mReadHex(hex.data(), static_cast<uint32_t>(hex.size()), 0, 0));
    ASSERT_EQ(g_EnvLayers.mLayers[0].mAreaWidth, 20);
    ASSERT_EQ(g_EnvLayers.mLayers[0].mAreaDepth, 12);
    g_GameCamera.mApply();
    g_GameCamera.mReset();
    g_GameCamera.mSetTarget(120.0f, -150.0f, 72.0f, 0.0f);
    g_GameCamera.mSetDistance(1500.0f, 0.0f);
    g_GameCamera.mUpdate();

    // The battle start's snow; forty updates later flakes fall all over the
    // map.
    gSetEnvWeather(&g_EnvLayers, 2);
    for (int i = 0; i < 40; ++i) gUpdateEnvLayers(&g_EnvLayers);
    const stcEnvLayer& layer = g_EnvLayers.mLayers[0];
    struct Flake {
        int x, y;
    };
    std::vector<Flake> flakes;
    for (int32_t i = 0; i < layer.mParticleCount; ++i) {
        const stcEnvParticle& p = layer.mParticles[i];
        if (p.mAge == 0) continue;
        EXPECT_GE(p.mX, 0.0f);
        EXPECT_LT(p.mX, 240.0f);
        EXPECT_GE(p.mZ, 0.0f);
        EXPECT_LT(p.mZ, 144.0f);
        const float world[3] = {p.mX, p.mY, p.mZ};
        Flake f;
        if (ScreenPoint(world, &f.x, &f.y)) flakes.push_back(f);
    }
    int32_t shown = 0;
    const auto snow = frame([] { gDrawEnvLayers(&g_EnvLayers); });
    for (const Flake& f : flakes) {
        if (!OnScreen(f.x, f.y)) continue;
        ++shown;
        EXPECT_TRUE(Differs(at(snow, f.x, f.y), kBackground)) << "a flake at " << f.x << "," << f.y;
    }
    EXPECT_GE(shown, 20);
    // Nothing is drawn away from the flakes (19 pixels square at most).
    int32_t stray = 0;
    for (int y = 0; y < 544; ++y) {
        for (int x = 0; x < 960; ++x) {
            if (!Differs(at(snow, x, y), kBackground)) continue;
            bool near = false;
            for (const Flake& f : flakes) near = near || (std::abs(f.x - x) <= 20 && std::abs(f.y - y) <= 20);
            stray += near ? 0 : 1;
        }
    }
    EXPECT_EQ(stray, 0);
    gEnvLayerCommand(&g_EnvLayers, 0, 4);
    const auto off = frame([] { gDrawEnvLayers(&g_EnvLayers); });
    for (const Flake& f : flakes) {
        if (OnScreen(f.x, f.y)) {
            EXPECT_FALSE(Differs(at(off, f.x, f.y), kBackground));
        }
    }

    // A burst of an orange emitter in the air over cell (5, 3), a unit and a
    // half beside the point the camera now looks at from near by (the
    // background of these frames lies at depth 0.9: the burst must be
    // nearer).
    stcParticleManager& m = gGetParticleManager();
    m.mInit();
    m.mSetTexture(tex);
    stcParticleEmitter* e = m.mGetEmitter(0);
    e->Active = 1;
    e->SizeStart = e->SizeMid = e->SizeEnd = 0.2f;
    e->AlphaStart = e->AlphaMid = e->AlphaEnd = 1.0f;
    gVec4FadeStart(&e->Colour, 100.0f, 50.0f, 0.0f, 100.0f, 0.0f);
    e->TimeStep = 1.0f;
    for (stcParticleTrack* t : {&e->SizeScale, &e->Scale}) {
        for (int k = 0; k < 3; ++k) t->mFrom[k] = t->mTo[k] = t->mCurrent[k] = 1.0f;
    }
    g_GameCamera.mSetTarget(66.0f, -150.0f, 42.0f, 0.0f);
    g_GameCamera.mSetDistance(60.0f, 0.0f);
    g_GameCamera.mUpdate();
    clsParticlePlayer* p = m.mFindPlayer(-1);
    p->mStart(&m, e, 8);
    p->mLife = 30;
    p->mFadeIn = 10;
    const float cell[3] = {67.5f, -150.0f, 42.0f};
    for (int k = 0; k < 3; ++k) p->mPosition[k] = cell[k];
    p->mDirection[2] = 1.0f;
    m.mAdvanceRing(p);
    const auto burst = frame([&] { m.mDrawAll(); });
    const float point[4] = {cell[0], cell[1], cell[2], 1.0f};
    float screen[4];
    gWorldToScreen(screen, point);
    const int bx = static_cast<int>(screen[0]), by = static_cast<int>(screen[1]);
    ASSERT_TRUE(OnScreen(bx, by));
    ASSERT_GT(std::abs(bx - 480), 40) << "the burst lies beside the screen's centre";
    const Rgb centre = at(burst, bx, by);
    EXPECT_GT(centre.r, 200) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_LT(centre.b, 60) << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_FALSE(Differs(at(burst, 960 - bx, 544 - by), kBackground)) << "nothing on the other side";
    m.mClearAll();
}

}  // namespace
