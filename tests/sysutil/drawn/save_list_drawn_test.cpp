// The save utility's list screen drawn by a waiting list job on the main
// colour target, presented and read back at chosen points: the title bar
// and row boxes over what was there, the pulsing cursor box, the glyphs.
#include <gtest/gtest.h>

#include <cstring>

#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "framework/moji_font_scalable.h"
#include "game/wrap/tisk/common/tov_code.h"
#include "gra/gra_render_target.h"
#include "input/pad.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace save_list_drawn_test {

using namespace Zant::SysUtil;

class SaveListDrawn : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        InitGraUtil();
        InitFile(nullptr);
        InitSysUtil(nullptr);
        // As the game's start-up gives them.
        tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
        g_SaveUtilTextConverter = tovSjisToUtf8;
        font = new Zant::Framework::GraUtil::CMojiFontScalable();
        fontMade = font->create(nullptr, "IPAGothic", 64, 64, 64, 64);
        g_SaveUtil->font = font;
    }
    void TearDown() override {
        if (g_SaveUtil) {
            TermSysUtil();
            TermFile();
            g_SaveUtilTextConverter = nullptr;
            delete font;
            if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
            TermGraUtil();
        }
        GraphicsTest::TearDown();
    }
    static void frame() {
        UpdateFile();
        UpdateSysUtil();
    }
    static void press(uint64_t buttons) {
        Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
        pad.pressed = pad.repeat = pad.held = buttons;
        frame();
        pad.pressed = pad.repeat = pad.held = 0;
    }

    fixtures::TempFolder folder;
    fixtures::CurrentFolder here{folder.path()};
    Zant::Framework::GraUtil::CMojiFontScalable* font = nullptr;
    bool fontMade = false;
};

// The main colour target's bytes (B, G, R, A); a pixel as 0xAARRGGBB.
struct Shot {
    std::vector<uint8_t> bytes;
    uint32_t width;
    uint32_t at(uint32_t x, uint32_t y) const {
        const size_t i = (size_t{y} * width + x) * 4;
        if (i + 4 > bytes.size()) return 0xdeadbeefu;
        return uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
               uint32_t{bytes[i + 3]} << 24;
    }
};

uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }

TEST_F(SaveListDrawn, AWaitingListJobDrawsItsRowsOverTheFrameGpu) {
    stcSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.kind = kSaveKindSave;
    request.mode = kSaveModeList;
    std::snprintf(request.name, sizeof request.name, "save");
    ASSERT_TRUE(g_SaveUtil->startRequest(request));
    ASSERT_TRUE(fixtures::WaitUntil([] {
        frame();
        return g_SaveUtil->isWaiting();
    }));
    press(2);  // the cursor to the second row
    ASSERT_TRUE(fixtures::WaitUntil([] { return g_SaveUtil->isWaiting(); }));

    const float blue[4] = {0, 0, 1, 1};
    g_GraMgr->immediateContext->clearRenderTargetView(g_GraMgr->mainColorTarget->renderTargetView, blue);
    // The pulse at its brightest after this frame's step: half the text alpha.
    CSaveUtilGeneric::s_PulsePhase = 1.5707964f - 0.05f;
    g_SaveUtil->drawJob();
    const Shot shot{gra_test::ReadTextureBytes(g_GraMgr->mainColorTarget->texture), g_GraMgr->mainColorTarget->width};
    ASSERT_EQ(shot.width, 1280u);
    ASSERT_EQ(shot.bytes.size(), 1280u * 720u * 4u);

    // 1280 x 720: text size 36, a title bar 46 high, rows 168.5 apart plus 2.
    const uint32_t titleInside = shot.at(200, 20);
    EXPECT_EQ(titleInside & 0xFFFFFF, 0u) << std::hex << titleInside;
    const uint32_t left = shot.at(0, 300);  // left of the row boxes: untouched
    EXPECT_EQ(Blue(left), 255u) << std::hex << left;
    const uint32_t firstRow = shot.at(900, 46 + 2 + 150);
    EXPECT_EQ(firstRow & 0xFFFFFF, 0u) << std::hex << firstRow;
    const uint32_t cursorRow = shot.at(900, 46 + 170 + 150);
    for (uint32_t channel : {Red(cursorRow), Green(cursorRow), Blue(cursorRow)}) {
        EXPECT_NEAR(static_cast<int>(channel), 127, 4) << std::hex << cursorRow;
    }
    // The last row's box runs past the bottom edge: its fill reaches it.
    EXPECT_EQ(shot.at(900, 719) & 0xFFFFFF, 0u);

    // The first row's number "001" in white glyphs at (6, 54), 80 high
    // (their edges blended with the black box).
    if (fontMade) {
        int white = 0;
        for (uint32_t y = 54; y < 134; ++y) {
            for (uint32_t x = 6; x < 126; ++x) {
                const uint32_t p = shot.at(x, y);
                white += Red(p) >= 200 && Green(p) >= 200 && Blue(p) >= 200 ? 1 : 0;
            }
        }
        EXPECT_GT(white, 50);
    }
    press(1u << 12);
    ASSERT_TRUE(fixtures::WaitUntil([] {
        frame();
        return g_SaveUtil->isFinished();
    }));
    EXPECT_EQ(g_SaveUtil->getResult(), kSaveResultCancelled);
}

}  // namespace save_list_drawn_test
