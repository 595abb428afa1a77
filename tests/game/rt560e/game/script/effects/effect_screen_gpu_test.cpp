// Under the X server: a script sets the light colours, shows an effect
// object from a fixture effect bank and fades the screen half way to a
// colour; the frame is read back at chosen points.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/effects/effect_object.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/pause.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using fixtures::Imm;
using fixtures::ScriptAssembler;
using tisk_test::Rgb;

// Effect 5: two squares at x -0.5 and +0.5 (cameras at identity: world
// positions are clip positions), lit by their material colour (the model's
// colour) times the light; vertex colours black.
std::vector<uint8_t> SquaresEffectBank() {
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    const fixtures::ObfSpec spec = fixtures::TwoLitSquaresSpec(5, normal);
    // The compressed model follows these four bytes, so the bank does not begin with the LZS
    // stream itself.
    std::vector<uint8_t> file = {0, 0, 0, 0};
    const std::vector<uint8_t> stream = fixtures::EncodeLzs(fixtures::WriteObf(spec));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

class EffectScreenGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        // Outside the own display this process only launches the test again, so nothing is built
        // here. The launched run passes this line and does the real set-up.
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        ASSERT_NE(g_Tov3DManager, nullptr);
        g_FileRegistry = new clsFileRegistry;
        fixtures::WriteFileBytes(folder.path() / "EFFECT.dat",
                                 fixtures::MakeArchive({{"effect005.lzs", SquaresEffectBank()}}));
        // A bare pointer to an archive obtained from the registry, so TearDown clears it before it
        // deletes the registry.
        g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
        ASSERT_TRUE(g_EffectArchive);
        g_LoadEffectTable.mInit();
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
        std::memset(g_ScriptPositionSlots, 0, sizeof g_ScriptPositionSlots);
        g_ScreenFade = {};
        // Reached only when the steps above have succeeded. TearDown undoes the game state only if
        // this is set, because a skipped or launching run has none of it.
        started = true;
    }
    void TearDown() override {
        if (started) {
            // Effect objects are released before the model effects they show are reset, and both
            // go while the archive and the registry still exist.
            gReleaseAllEffectObjects();
            gResetModelEffects();
            script.mFreeData();
            script.mDecoder.mInit();
            gRemoveGameHooks();
            gClearDrawCallbacks();
            g_LoadEffectTable.mInit();
            g_EffectArchive = nullptr;
            delete g_FileRegistry;
            g_FileRegistry = nullptr;
            g_ScreenFade = {};
            // The texture's frames hold the engine texture: both go before
            // the graphics do.
            texture.mClearFrames();
            engineTexture.reset();
        }
        stopPresentation();
        if (fixtures::InOwnDisplay()) GraphicsTest::TearDown();
    }

    // Ends the script, packs it as number 1 and starts it. Calling it again replaces the script
    // data but does not release effect objects, which the second half of the test relies on.
    void run(ScriptAssembler& a) {
        a.End();
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{1, a.Bytes()}});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
        // No talks: an empty talk archive.
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
        gStartScript(1, nullptr);
    }

    clsTovTexture* white() {
        // Four by four pixels of four bytes, 64 bytes of 255: opaque white. Multiplying by it
        // leaves the lit colour as it is, so the expected pixels follow from light and material
        // alone.
        const std::vector<uint8_t> bytes(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(bytes.data(), 4, 4, static_cast<uint32_t>(bytes.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "EffectScreenGpu", 0, false,
                                                   false);
        EXPECT_TRUE(engineTexture);
        // The frame takes a bare pointer, and engineTexture keeps the texture alive for as long as
        // the frames use it.
        texture.mAppendFrame(engineTexture.get());
        texture.mWidth = texture.mHeight = 4;
        return &texture;
    }

    static bool near(const Rgb& got, const Rgb& want, int tolerance) {
        return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
               std::abs(got.b - want.b) <= tolerance;
    }

    bool started = false;
    Zant::Gra::CGraTexPtr engineTexture;
    clsTovTexture texture;
    // The model nodes store the address of this element, not the texture itself, so it has to
    // outlive the drawing and cannot be a local of the loop.
    clsTovTexture* textures_[1] = {nullptr};
};

TEST_F(EffectScreenGpu, AScriptShowsAnEffectAndFadesTheScreenToAColour) {
    // The outer process returns here with the result of the launched run; the code below executes
    // on the own display.
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    tovSetLightDirection(0.0f, 0.0f, 1.0f);
    ScriptAssembler a;
    a.Op(0x3710, {Imm(100), Imm(100), Imm(100)})  // first light (ambient): full
        .Op(0x3711, {Imm(0), Imm(0), Imm(0)})      // second light off
        .Op(0x3cf0, {Imm(5)})
        .Op(0x3c00, {Imm(0), Imm(5)})
        .Op(0x3c12, {Imm(0), Imm(300), Imm(1000), Imm(0)})
        .Op(0x3c80, {Imm(0), Imm(0), Imm(100), Imm(50), Imm(0), Imm(100)});
    run(a);
    Script::clsEffectObj* o = gGetEffectObject(0);
    ASSERT_TRUE(o->Active);
    clsTovTexture* tex = white();
    for (stcTovModelNode* node = o->Model->mModel.mFirstNode; node; node = node->next) {
        clsTovTexture** override = &textures_[0];
        textures_[0] = tex;
        node->textureOverride = override;
    }
    // The pool's cull test reads the game camera: its eye stands back from
    // the effect and looks at it.
    g_GameCamera.mEye[0] = g_GameCamera.mEye[1] = 0.0f;
    g_GameCamera.mEye[2] = -100.0f;
    g_GameCamera.mViewDir[0] = g_GameCamera.mViewDir[1] = 0.0f;
    g_GameCamera.mViewDir[2] = 1.0f;
    // The object's new state has to reach the model effects before they are updated in turn, and
    // both updates must come before the draw.
    gUpdateEffectObjects();
    gUpdateModelEffects();
    const auto shown = frame([] {
        gDrawModelEffects();
        gDrawFade();
    });
    // The script gives the colour as percentages 100, 50 and 0. Half of 255 is 127.5, so 128 is
    // expected, and the tolerance takes up the rounding.
    const Rgb effect = {255, 128, 0};
    const Rgb background = {64, 64, 64};
    // Clip x -0.5 falls on (-0.5 + 1) / 2 * 960 = 240 and +0.5 on 720, the centres of the two
    // squares. Pixel 480 lies in the gap between them, and 272 is half of a height of 544.
    EXPECT_TRUE(near(at(shown, 240, 272), effect, 3)) << at(shown, 240, 272).r << "," << at(shown, 240, 272).g;
    EXPECT_TRUE(near(at(shown, 720, 272), effect, 3));
    EXPECT_TRUE(near(at(shown, 480, 272), background, 2));

    // Half way to blue (level -64 of 128).
    ScriptAssembler b;
    b.Op(0x2800, {Imm(0), Imm(0), Imm(0x80)}).Op(0x2810, {Imm(-64), Imm(0)});
    // The effect object and its texture overrides from the first script are still in place, so the
    // second frame differs from the first by the fade alone.
    run(b);
    gUpdateEffectObjects();
    gUpdateModelEffects();
    const auto faded = frame([] {
        gDrawModelEffects();
        gDrawFade();
    });
    // Half of the picture plus half of full blue: 255 / 2 gives 128, 128 / 2 gives 64, and 0 + 255
    // / 2 gives 128. The grey background becomes 32, 32 and 32 + 128 = 160 in the same way.
    EXPECT_TRUE(near(at(faded, 240, 272), Rgb{128, 64, 128}, 4))
        << at(faded, 240, 272).r << "," << at(faded, 240, 272).g << "," << at(faded, 240, 272).b;
    EXPECT_TRUE(near(at(faded, 480, 272), Rgb{32, 32, 160}, 4))
        << at(faded, 480, 272).r << "," << at(faded, 480, 272).g << "," << at(faded, 480, 272).b;
    // A point near the corner shows that the fade covers the screen and not just the area around
    // the effect.
    EXPECT_TRUE(near(at(faded, 20, 20), Rgb{32, 32, 160}, 4));
}

}  // namespace
