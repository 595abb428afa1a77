// The terrain's per-frame step and draw: the colour fade and the colours
// handed to the models, the side models a yaw draws, the colours by screen
// and lighting mode, and the switch that stops the whole draw.

#include "game/rt560e/field/hexmap/hexmap_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

namespace {

// The screen the draw believes is current (the task system lies above the
// terrain).
int32_t g_ScreenTask = -1;
int32_t ScreenTask() { return g_ScreenTask; }
// Answers that there is no sprite and leaves the output untouched, so no test here depends on the
// interface's graphics.
bool NoSprite(int32_t, int32_t*) { return false; }
const stcHexMapDrawHooks kScreen = {ScreenTask, NoSprite};

// A flat 6 by 6 map in the global g_HexMap, over a packet fixture whose queue shows how much was
// drawn. Tests choose the screen through g_ScreenTask and the lighting through g_MapDrawMode, then
// call mUpdate for the step and mDraw for the packets. Hooks, mode and fade steps are globals and
// are put back in TearDown.
class HexMapDraw : public packet_test::PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        g_HexMap.mInit();
        terraintest::ResetFlatMap(6, 6);
        g_ScreenTask = -1;
        g_MapDrawMode = 0;
        gSetHexMapDrawHooks(&kScreen);
    }
    void TearDown() override {
        gSetHexMapDrawHooks(nullptr);
        g_MapDrawMode = 0;
        for (float& step : g_HexMap.m_fadeStep) step = 0.0f;
        g_HexMap.mInit();
        PacketTest::TearDown();
    }
    // Copies the four components into a vector, so that two models can be compared with a single
    // check.
    static std::vector<float> Colour(const C_Tov3DObject& o) {
        return {o.mColour[0], o.mColour[1], o.mColour[2], o.mColour[3]};
    }
    uint64_t Drawn() { return manager().mGetQueuedCount(); }
};

struct YawCase {
    int32_t yaw, normalised;
    uint32_t sides;  // bit i: side model i + 1
};

TEST_F(HexMapDraw, TheYawChoosesTwoOrThreeSideModels) {
    // Yaws come down to -180 to 180 with both ends kept: 540 gives 180, 181 gives -179, and -180
    // stays apart from 180 with another mask. At 0, 90 and -90 three sides are drawn, the union of
    // the pairs on either side: 89 has 0101 and -89 has 0110, so 0 has 0111. Elsewhere there are
    // two.
    const YawCase cases[] = {
        {0, 0, 0b0111},    {90, 90, 0b1101},    {180, 180, 0b1001}, {-90, -90, 0b1110},
        {181, -179, 0b1010}, {540, 180, 0b1001}, {-181, 179, 0b1001}, {360, 0, 0b0111},
        {-180, -180, 0b1010}, {89, 89, 0b0101},  {-89, -89, 0b0110},
    };
    for (const YawCase& c : cases) {
        EXPECT_EQ(gNormaliseMapYaw(c.yaw), c.normalised) << c.yaw;
        EXPECT_EQ(gMapSideModelMask(gNormaliseMapYaw(c.yaw)), c.sides) << c.yaw;
    }
}

TEST_F(HexMapDraw, AFadeClampsAtZeroWhileItsFramesRunOut) {
    // The steps begin with alpha, while m_colour ends with it, so this 0 is what keeps m_colour[3]
    // at 1.0.
    g_HexMap.m_fadeStep[0] = 0.0f;    // A
    g_HexMap.m_fadeStep[1] = -0.25f;  // R
    g_HexMap.m_fadeStep[2] = -0.25f;  // B
    g_HexMap.m_fadeStep[3] = -0.25f;  // G
    g_HexMap.m_fadeFrames = 8;
    for (int32_t frame = 1; frame <= 8; ++frame) {
        g_HexMap.mUpdate();
        // Four steps of 0.25 bring 1.0 to 0. Frames 5 to 8 still count down, but the colour stays
        // at 0 and does not go negative.
        const float expected = frame >= 4 ? 0.0f : 1.0f - 0.25f * static_cast<float>(frame);
        EXPECT_FLOAT_EQ(g_HexMap.m_colour[0], expected) << frame;
        EXPECT_FLOAT_EQ(g_HexMap.m_colour[1], expected) << frame;
        EXPECT_FLOAT_EQ(g_HexMap.m_colour[2], expected) << frame;
        EXPECT_FLOAT_EQ(g_HexMap.m_colour[3], 1.0f) << frame;
        EXPECT_EQ(g_HexMap.m_fadeFrames, 8 - frame);
        // The ground and the side models are handed the same colour in the step; the draw is what
        // shades them apart.
        EXPECT_EQ(Colour(g_HexMap.m_groundModel), Colour(g_HexMap.m_sideModels[3])) << frame;
        EXPECT_FLOAT_EQ(g_HexMap.m_groundModel.mColour[1], expected) << frame;
    }
    EXPECT_EQ(g_HexMap.m_terrainArray.mColor[0], 0);
    EXPECT_EQ(g_HexMap.m_terrainArray.mColor[3], 255);
    // Set after the frames have run out. The next update no longer applies the steps, which are
    // still -0.25, but it does pass the new colour on to the vertex array.
    g_HexMap.m_colour[0] = 0.5f;
    g_HexMap.mUpdate();
    EXPECT_FLOAT_EQ(g_HexMap.m_colour[0], 0.5f) << "the fade has stopped";
    EXPECT_EQ(g_HexMap.m_terrainArray.mColor[0], 127) << "255 x 0.5, truncated";
}

// The colours expected of the three sorts of model when the map colour is 0.5. The name only
// labels a failure.
struct ColourCase {
    const char* name;
    int32_t task;
    uint8_t mode;
    std::vector<float> ground, extra, side;
};

TEST_F(HexMapDraw, ModelsAreColouredByScreenAndLightingMode) {
    const std::vector<float> plain = {0.5f, 0.5f, 0.5f, 1.0f};
    const ColourCase cases[] = {
        {"base field, mode 3", 7, 3, {0.75f, 0.65f, 0.75f, 1.0f}, plain, {0.5f, 0.4f, 0.5f, 1.0f}},
        {"base field", 7, 0, {1.0f, 1.0f, 1.0f, 1.0f}, plain, plain},
        {"mode 1", 6, 1, {0.65f, 0.65f, 0.65f, 1.0f}, plain, plain},
        {"mode 2", 6, 2, {0.6f, 0.35f, 0.35f, 1.0f}, {0.6f, 0.35f, 0.35f, 1.0f}, {0.5f, 0.25f, 0.25f, 1.0f}},
        {"mode 0", 6, 0, plain, plain, plain},
        {"mode 3 elsewhere", 6, 3, plain, plain, plain},
    };
    for (const ColourCase& c : cases) {
        g_ScreenTask = c.task;
        g_MapDrawMode = c.mode;
        g_HexMap.m_colour[0] = g_HexMap.m_colour[1] = g_HexMap.m_colour[2] = 0.5f;
        // The order matters: the update hands the plain map colour to the models, and the draw
        // then shades them by screen and mode. This also clears the shading left by the case
        // before.
        g_HexMap.mUpdate();
        g_HexMap.mDraw(0);
        const std::vector<float> ground = Colour(g_HexMap.m_groundModel);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(ground[i], c.ground[i]) << c.name << " ground " << i;
            EXPECT_FLOAT_EQ(Colour(g_HexMap.m_extraModel)[i], c.extra[i]) << c.name << " extra " << i;
            // Side model 2 stands for all four here.
            EXPECT_FLOAT_EQ(Colour(g_HexMap.m_sideModels[2])[i], c.side[i]) << c.name << " side " << i;
        }
    }
    // A map colour of 1.0 in the base field's mode 3 goes above 1.0.
    g_ScreenTask = 7;
    g_MapDrawMode = 3;
    g_HexMap.m_colour[0] = g_HexMap.m_colour[1] = g_HexMap.m_colour[2] = 1.0f;
    g_HexMap.mUpdate();
    g_HexMap.mDraw(0);
    // 1.0 gives 1.5 where 0.5 gave 0.75, so the ground colour is multiplied by 1.5 and not raised
    // by a fixed amount.
    EXPECT_FLOAT_EQ(g_HexMap.m_groundModel.mColour[0], 1.5f);
}

TEST_F(HexMapDraw, NothingIsDrawnWhileTheDrawIsOffButTheStepGoesOn) {
    // One range cell and one reach cell, at index 162 for (2, 2), account for the two packets
    // expected below.
    gSetRangeOverlayCell(1, 1, 1, 0);
    g_HexMap.m_reachMask[2 * 80 + 2] = 1;
    g_HexMap.mDraw(0);
    EXPECT_EQ(Drawn(), 2u) << "the overlays are drawn with the map";
    // The queue is emptied, so the count after the second draw covers that draw alone.
    tovDropPackets();
    g_HexMap.m_drawEnabled = 0;
    // A fade of a single frame takes the first component from 1.0 to 0.5, which shows that the
    // step runs while the draw is off.
    g_HexMap.m_fadeStep[1] = -0.5f;
    g_HexMap.m_fadeFrames = 1;
    g_HexMap.mUpdate();
    g_HexMap.mDraw(0);
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_FLOAT_EQ(g_HexMap.m_colour[0], 0.5f);
}

TEST_F(HexMapDraw, HighlightsTakeTheCellAndNeedTheirSprite) {
    EXPECT_EQ(g_HexMap.mSetHighlightCell(3, 4), 1);
    EXPECT_EQ(g_HexMap.m_highlightCount, 1);
    EXPECT_EQ(g_HexMap.m_highlightX[0], 3);
    EXPECT_EQ(g_HexMap.m_highlightZ[0], 4);
    // Without the interface's sprite no quad is drawn.
    g_HexMap.mDrawCellHighlight(3, 4, nullptr, 0x80808080u);
    EXPECT_EQ(Drawn(), 0u);
}

}  // namespace
