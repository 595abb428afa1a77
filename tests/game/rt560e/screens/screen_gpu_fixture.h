#pragma once
// A screen of the game drawn under an X server of its own, as the program
// draws it: the presentation at 960 x 544, English texts over a block font
// (every glyph a light block), the cursor tests' faked services with the
// program's own input poll, and the PC layer's hooks installed as the game
// installs them. A test's SetUp calls startScreen with the game texts it
// needs, and its TearDown undoes its own work before stopScreen.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace screen_gpu {

class ScreenGpuTest : public tisk_test::PresentationGpuTest {
protected:
    // False when the test is skipped (no Xvfb) or the presentation did not
    // start; `started` says whether stopScreen has anything to undo.
    bool startScreen(const std::vector<fixtures::GameTextEntry>& entries) {
        if (!fixtures::CanStartOwnDisplay()) {
            SkipWithoutXvfb();
            return false;
        }
        if (!fixtures::InOwnDisplay()) return false;
        GraphicsTest::SetUp();
        if (IsSkipped()) return false;
        if (!startPresentation()) return false;
        started = true;
        tovSetTextLanguageQuery(English);
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gSetTextFont(&font);
        cursortest::InstallFakeServices();
        gInstallGameHooks();
        texts = fixtures::MakeGameStringFile(entries);
        gLoadGameText(texts.data(), texts.size());
        return true;
    }
    void stopScreen() {
        if (started) {
            gLoadGameText(nullptr, 0);
            gRemoveGameHooks();
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            cursortest::RemoveFakeServices();
            gSetTextFont(nullptr);
            tovSetTextLanguageQuery(nullptr);
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // One frame of `run` with the buttons held (button -> frames held).
    template <class Step>
    std::vector<gra_test::Texel> step(Step run, const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        std::vector<gra_test::Texel> pixels = frame(run);
        cursortest::ReleaseButtons();
        return pixels;
    }

    bool started = false;
    battlegpu::BlockFont font;
    std::vector<uint8_t> texts;

private:
    static uint32_t English() { return 0; }
    static void SkipWithoutXvfb() { GTEST_SKIP() << "needs Xvfb"; }
};

}  // namespace screen_gpu
