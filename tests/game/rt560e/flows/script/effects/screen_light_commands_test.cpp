// The screen and light colour commands: what each writes into the screen
// services and the renderer context.

#include <gtest/gtest.h>

#include <cstring>

#include "fx_harness.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/flows/script/effects/screen_commands.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/graphics/screen_buffer.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

namespace fx_test {
namespace {

// Runs small assembled scripts of screen and light commands and compares the globals they write
// with fixed numbers: the light colours of the render context, the screen fade, the backdrop
// gradient, the capture overlay and the wave slots. The fixture starts each test from a zeroed
// gradient and zeroed lights and puts its own render context in place of the engine's, so a
// channel that a command leaves alone reads zero. Gradient commands only set a target. The tests
// call the step functions themselves to move the shown colours, so a check made before the step
// sees the old ones.
class ScreenTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        std::memset(g_Bg.mGradient, 0, sizeof g_Bg.mGradient);
        std::memset(g_Bg.mGradientStart, 0, sizeof g_Bg.mGradientStart);
        std::memset(g_Bg.mGradientTarget, 0, sizeof g_Bg.mGradientTarget);
        std::memset(g_BgGradientSaved, 0, sizeof g_BgGradientSaved);
        // With frames left over from an earlier test, the first gradient step would carry on that
        // fade instead of the one under test.
        g_Bg.mFadeFrames = g_Bg.mFadeFramesLeft = 0;
        g_SceneLights = stcSceneLights{};
        // The light colours live in the render context.
        savedContext = g_RenderContext;
        context = stcRenderContext{};
        g_RenderContext = &context;
    }
    void TearDown() override {
        // The global pointer has to leave the context member before the fixture is destroyed, or
        // it would point into freed memory.
        g_RenderContext = savedContext;
        gStartFade(0, 0);
        g_SceneLights = stcSceneLights{};
        FxTest::TearDown();
    }

    stcRenderContext context{};
    stcRenderContext* savedContext = nullptr;
};

TEST_F(ScreenTest, LightColoursFromHundredths) {
    // Operands are signed bytes in hundredths and are not clamped to 0..1: 127 gives 1.27 and -128
    // gives -1.28. The opcode picks which of the two light colours is written, and so which getter
    // is read back below.
    const struct {
        int32_t opcode;
        int8_t r, g, b;
        float er, eg, eb;
    } cases[] = {
        {0x3710, 100, 50, 0, 1.0f, 0.5f, 0.0f},
        {0x3710, -100, 127, -128, -1.0f, 1.27f, -1.28f},
        {0x3711, 100, 50, 0, 1.0f, 0.5f, 0.0f},
        {0x3711, -100, 0, 1, -1.0f, 0.0f, 0.01f},
    };
    for (const auto& c : cases) {
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(c.r), Imm(c.g), Imm(c.b)});
        Run(a);
        const float* got = c.opcode == 0x3710 ? tovGetLightColor() : tovGetLightColor2();
        EXPECT_FLOAT_EQ(got[0], c.er) << std::hex << c.opcode;
        EXPECT_FLOAT_EQ(got[1], c.eg) << std::hex << c.opcode;
        EXPECT_FLOAT_EQ(got[2], c.eb) << std::hex << c.opcode;
    }
}

TEST_F(ScreenTest, LightRestoreTakesSceneSlotZeroOrTheDefault) {
    // Nothing set: the default record (slot 4).
    g_SceneLights.mSlots[4].mAmbient[0] = 0.25f;
    g_SceneLights.mSlots[4].mDiffuse[1] = 0.75f;
    ScriptAssembler a;
    // White goes in first so that the restore has something to replace: the green channel must
    // fall from 1.0 to the 0.0 of slot 4.
    a.Op(0x3710, {Imm(100), Imm(100), Imm(100)}).Op(0x3700).Op(0x3701);
    Run(a);
    EXPECT_FLOAT_EQ(tovGetLightColor()[0], 0.25f);
    EXPECT_FLOAT_EQ(tovGetLightColor()[1], 0.0f);
    EXPECT_FLOAT_EQ(tovGetLightColor2()[1], 0.75f);
    // Once slot 0 is marked as set, its whole record is used and not mixed with slot 4: red drops
    // from 0.25 to 0.0 although slot 4 still holds 0.25.
    g_SceneLights.mSlots[0].mSet = 1;
    g_SceneLights.mSlots[0].mAmbient[2] = 0.5f;
    ScriptAssembler b;
    b.Op(0x3700);
    Run(b);
    EXPECT_FLOAT_EQ(tovGetLightColor()[0], 0.0f);
    EXPECT_FLOAT_EQ(tovGetLightColor()[2], 0.5f);
}

TEST_F(ScreenTest, FadeColourAndLevel) {
    ScriptAssembler a;
    // A colour operand of -1 ends up as the byte 255. The level is given over 30 frames here, so
    // only its target is checked.
    a.Op(0x2800, {Imm(-1), Imm(0x40), Imm(0)}).Op(0x2810, {Imm(-64), Imm(30)});
    Run(a);
    EXPECT_EQ(g_ScreenFade.mColor[0], 255);
    EXPECT_EQ(g_ScreenFade.mColor[1], 0x40);
    EXPECT_EQ(gGetFadeTarget(), -64);
    ScriptAssembler b;
    // Without frames the level is reached at once. 127 reads back as 129, which is -127 taken as
    // an unsigned byte.
    b.Op(0x2810, {Imm(127), Imm(0)});
    Run(b);
    EXPECT_EQ(gGetFadeLevel(), 129);
}

struct GradientCase {
    const char* name;
    // The first operand is the number of frames; the colours follow it.
    std::vector<fixtures::ScriptOperand> ops;
    int32_t opcode;
    // Indexed by corner, then by red, green and blue.
    int32_t expect[4][3];
};

TEST_F(ScreenTest, GradientTargets) {
    // The last operand of 0x2832 decides which corners share a colour: 0 gives the first colour to
    // corners 0 and 2, 1 gives it to corners 0 and 1.
    const GradientCase cases[] = {
        {"four corners",
         {Imm(0), Imm(1), Imm(2), Imm(3), Imm(4), Imm(5), Imm(6), Imm(7), Imm(8), Imm(9), Imm(10), Imm(11), Imm(12)},
         0x2830,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"two colours, not crossed",
         {Imm(0), Imm(10), Imm(20), Imm(30), Imm(40), Imm(50), Imm(60), Imm(0)},
         0x2832,
         {{10, 20, 30}, {40, 50, 60}, {10, 20, 30}, {40, 50, 60}}},
        {"two colours, crossed",
         {Imm(0), Imm(10), Imm(20), Imm(30), Imm(40), Imm(50), Imm(60), Imm(1)},
         0x2832,
         {{10, 20, 30}, {10, 20, 30}, {40, 50, 60}, {40, 50, 60}}},
        {"flat", {Imm(0), Imm(7), Imm(8), Imm(9)}, 0x2834, {{7, 8, 9}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}}},
        {"dim without a saved copy", {Imm(0), Imm(50)}, 0x2836, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const GradientCase& c : cases) {
        ScriptAssembler a;
        // The flat 99 is overwritten before any step, so a 99 in the result would betray a corner
        // the second command missed. The dim case expects 0 and not 49, because it scales the
        // saved gradient, which the fixture zeroed, and not the current target.
        a.Op(0x2834, {Imm(0), Imm(99), Imm(99), Imm(99)}).Op(c.opcode, c.ops);
        Run(a);
        gBgStepGradientFade();
        for (int corner = 0; corner < 4; ++corner)
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(g_Bg.mGradient[corner][ch], c.expect[corner][ch]) << c.name;
    }
}

TEST_F(ScreenTest, GradientSaveDimAndRestore) {
    ScriptAssembler a;
    // The save comes before any step, while the shown gradient is still zero. That the dim then
    // gives 50 shows that the targets are saved, not the shown colours.
    a.Op(0x2834, {Imm(0), Imm(100), Imm(51), Imm(-3)}).Op(0x2850).Op(0x2836, {Imm(0), Imm(50)});
    Run(a);
    gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[2][0], 50);
    EXPECT_EQ(g_Bg.mGradient[2][1], 25);  // integer division
    // -3 * 50 / 100 is -150 / 100, which C++ truncates towards zero to -1.
    EXPECT_EQ(g_Bg.mGradient[2][2], -1);
    ScriptAssembler b;
    // The dim left the saved copy alone, so the restore climbs from 50 back to the full 100, here
    // over four steps.
    b.Op(0x2840, {Imm(4)});
    Run(b);
    EXPECT_EQ(g_Bg.mFadeFrames, 4);
    for (int i = 0; i < 4; ++i) gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[3][0], 100);
    EXPECT_EQ(g_Bg.mGradient[3][1], 51);
}

TEST_F(ScreenTest, GradientWithoutFramesShowsFromTheNextFrame) {
    ScriptAssembler a;
    a.Op(0x2834, {Imm(0), Imm(10), Imm(10), Imm(10)});
    Run(a);
    gBgStepGradientFade();
    ScriptAssembler b;
    b.Op(0x2834, {Imm(0), Imm(90), Imm(90), Imm(90)});
    Run(b);
    // A count of 0 frames is stored as 1, so the change waits for one step.
    EXPECT_EQ(g_Bg.mFadeFrames, 1);
    EXPECT_EQ(g_Bg.mFadeFramesLeft, 1);
    EXPECT_EQ(g_Bg.mGradient[0][0], 10);  // this frame: the old colours
    gBgStepGradientFade();
    EXPECT_EQ(g_Bg.mGradient[0][0], 90);
}

TEST_F(ScreenTest, BackdropTextureColourFadesInTheFrame) {
    ScriptAssembler a;
    // Four percentages and then the frame count: two frames need exactly the two steps below.
    a.Op(0x2820, {Imm(50), Imm(100), Imm(100), Imm(100), Imm(2)});
    Run(a);
    gStepBgTextureColourFade();
    gStepBgTextureColourFade();
    EXPECT_FLOAT_EQ(g_BgTextureColourFade.mCurrent[0], 0.5f);
    EXPECT_FLOAT_EQ(g_BgTextureColourFade.mCurrent[3], 1.0f);
}

TEST_F(ScreenTest, CaptureOverlayOverTheWholeScreen) {
    ScriptAssembler a;
    // The size is given in 1280 x 720 units and stored in pixels of the 960 x 544 screen. Each
    // axis has its own scale: 720 becomes 544, not the 540 that the width's factor of 0.75 would
    // give.
    a.Op(0x2860, {Imm(60), Imm(0), Imm(0), Imm(1280), Imm(720), Imm(100), Imm(10), Imm(20), Imm(30), Imm(0), Imm(0),
                  Imm(0)});
    Run(a);
    const stcScreenCapture& c = g_ScreenBuffers.mCapture;
    EXPECT_FLOAT_EQ(c.mWidth, 960.0f);
    EXPECT_FLOAT_EQ(c.mHeight, 544.0f);
    EXPECT_EQ(c.mColor[0], 10);
    EXPECT_EQ(c.mColor[3], 100);
}

TEST_F(ScreenTest, RingsOutsideTheThirtyTwoAreIgnored) {
    ScriptAssembler a;
    // Index 40 lies beyond the last slot, 31. The move of ring 3 comes after it, so the new centre
    // of 200 also shows that the script ran on past the ignored command.
    a.Op(0x2880, {Imm(3), Imm(60), Imm(100), Imm(100), Imm(0), Imm(50), Imm(10), Imm(10), Imm(2), Imm(50)})
        .Op(0x2880, {Imm(40), Imm(60), Imm(100), Imm(100), Imm(0), Imm(50), Imm(10), Imm(10), Imm(2), Imm(50)})
        .Op(0x2882, {Imm(3), Imm(200), Imm(150)});
    Run(a);
    EXPECT_TRUE(g_ScreenBuffers.mWaves.mSlots[3].mActive);
    EXPECT_EQ(g_ScreenBuffers.mWaves.mSlots[3].mCentreX, 200);
    ScriptAssembler b;
    b.Op(0x2886, {Imm(3)}).Op(0x2887);
    Run(b);
    EXPECT_FALSE(g_ScreenBuffers.mWaves.mSlots[3].mActive);
}

TEST_F(ScreenTest, PatternSixteenAlsoSetsTheMirrorSwitch) {
    ScriptAssembler a;
    a.Op(0x28f0, {Imm(1)});
    Run(a);
    // One command writes two places, the decoder's mirror switch 12 and bit 16 of the backdrop's
    // pattern flags.
    EXPECT_EQ(script.mDecoder.mMirror[12], 1);
    EXPECT_NE(g_Bg.mPatternFlags & 16, 0);
    ScriptAssembler b;
    b.Op(0x28f0, {Imm(0)});
    Run(b);
    EXPECT_EQ(g_Bg.mPatternFlags & 16, 0);
}

}  // namespace
}  // namespace fx_test
