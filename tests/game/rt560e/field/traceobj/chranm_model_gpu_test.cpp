// Under the X server: a character display object shows a 3D model of a
// fixture row (two squares at x -0.5 and +0.5; the camera matrices are the
// identity, so world positions are clip positions). The model effects' draw
// shows it in the figure's colour, hides it with the figure and shows
// nothing once the figure is released.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace chranm_model_gpu_test {

using tisk_test::Rgb;

constexpr int16_t kSquaresModel = 620;

class FigureModelGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        ASSERT_NE(g_Tov3DManager, nullptr);
        gClearModelSlots();
        rows = std::make_unique<chranmtest::ModelRows>();
        const float normal[3] = {0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(rows->loadFile(2, fixtures::TwoLitSquaresSpec(kSquaresModel, normal)));
        // Full ambient light, no diffuse: the squares show the model's colour.
        tovSetLightDirection(0.0f, 0.0f, 1.0f);
        tovSetLightColor(1.0f, 1.0f, 1.0f);
        tovSetLightColor2(0.0f, 0.0f, 0.0f);
        // The pool's cull test reads the game camera: its eye stands back
        // from the figure and looks at it.
        std::memcpy(savedEye, g_GameCamera.mEye, sizeof savedEye);
        std::memcpy(savedView, g_GameCamera.mViewDir, sizeof savedView);
        const float eye[3] = {0.0f, 0.0f, -100.0f}, view[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        std::memcpy(g_GameCamera.mEye, eye, sizeof eye);
        std::memcpy(g_GameCamera.mViewDir, view, sizeof view);
        started = true;
    }
    void TearDown() override {
        if (started) {
            figure.mReset();
            std::memcpy(g_GameCamera.mEye, savedEye, sizeof savedEye);
            std::memcpy(g_GameCamera.mViewDir, savedView, sizeof savedView);
            rows.reset();
            // The texture's frames hold the engine texture: both go before
            // the graphics do.
            texture.mClearFrames();
            engineTexture.reset();
        }
        stopPresentation();
        if (fixtures::InOwnDisplay()) GraphicsTest::TearDown();
    }

    // The squares' nodes take a white texture, so they show the colour.
    void whiten(stcModelEffect* model) {
        const std::vector<uint8_t> bytes(4 * 4 * 4, 255);
        engineTexture = g_GraTexMgr->createTexture(bytes.data(), 4, 4, static_cast<uint32_t>(bytes.size()),
                                                   Zant::Gra::kTexFormatB8G8R8A8, 0, "FigureModelGpu", 0, false,
                                                   false);
        ASSERT_TRUE(engineTexture);
        texture.mAppendFrame(engineTexture.get());
        texture.mWidth = texture.mHeight = 4;
        textures[0] = &texture;
        for (stcTovModelNode* node = model->mModel.mFirstNode; node; node = node->next) node->textureOverride = textures;
    }

    // A game frame: the figure's update, the pool's update, and the pool's
    // draw read back.
    std::vector<gra_test::Texel> gameFrame() {
        figure.mUpdateDisplay(nullptr, 0);
        gUpdateModelEffects();
        return frame([] { gDrawModelEffects(); });
    }

    static bool near(const Rgb& got, const Rgb& want, int tolerance) {
        return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
               std::abs(got.b - want.b) <= tolerance;
    }

    bool started = false;
    std::unique_ptr<chranmtest::ModelRows> rows;
    ChrAnmObj figure;
    float savedEye[3] = {};
    float savedView[4] = {};
    Zant::Gra::CGraTexPtr engineTexture;
    clsTovTexture texture;
    clsTovTexture* textures[1] = {nullptr};
};

TEST_F(FigureModelGpu, AFiguresModelIsDrawnInItsColourUntilItIsHiddenOrReleased) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    figure.mSetPosition(0, 0, 0);
    ASSERT_EQ(figure.mAttachModel(2, kSquaresModel), 1);
    stcModelEffect* model = figure.mModelSlot->mHeldModel();
    ASSERT_NE(model, nullptr);
    whiten(model);
    figure.mSetColour(128, 64, 0, 128, 0);

    const Rgb colour = {255, 128, 0};
    const Rgb background = {64, 64, 64};
    const auto shown = gameFrame();
    EXPECT_TRUE(near(at(shown, 240, 272), colour, 3)) << at(shown, 240, 272).r << "," << at(shown, 240, 272).g;
    EXPECT_TRUE(near(at(shown, 720, 272), colour, 3)) << at(shown, 720, 272).r << "," << at(shown, 720, 272).g;
    EXPECT_TRUE(near(at(shown, 480, 272), background, 2)) << "between the squares";

    figure.mSetVisible(0);
    const auto hidden = gameFrame();
    EXPECT_TRUE(near(at(hidden, 240, 272), background, 2)) << at(hidden, 240, 272).r;

    figure.mSetVisible(1);
    const auto again = gameFrame();
    EXPECT_TRUE(near(at(again, 720, 272), colour, 3)) << at(again, 720, 272).r;

    figure.mReset();
    const auto released = gameFrame();
    EXPECT_TRUE(near(at(released, 240, 272), background, 2)) << at(released, 240, 272).r;
    EXPECT_TRUE(near(at(released, 720, 272), background, 2)) << at(released, 720, 272).r;
}

}  // namespace chranm_model_gpu_test
