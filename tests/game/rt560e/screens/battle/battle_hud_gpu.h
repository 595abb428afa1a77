#pragma once
// What the battle HUD's drawn tests share: the presentation layer started
// under an X server of its own, English texts drawn in the block font, the
// cursor's services faked on a flat map of the given size, and a battle that
// keeps going with no game flag set. A test adds its own state in
// prepareBattle and takes it down in releaseBattle.

#include <cstdint>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace battlegpu {

inline uint32_t HudTextLanguage() { return 0; }

// The texts of a drawn battle screen in English through the font, over
// window skin 0 (its text colours); and the text core without a font again.
inline void UseHudText(clsTextFont* font) {
    tovSetTextLanguageQuery(HudTextLanguage);
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    gSetTextFont(font);
    gSetWindowSkin(0);
}
inline void ReleaseHudText() {
    gSetTextFont(nullptr);
    tovSetTextLanguageQuery(nullptr);
}

class BattleHudGpuTest : public tisk_test::PresentationGpuTest {
protected:
    explicit BattleHudGpuTest(int32_t mapSize) : mapSize(mapSize) {}
    virtual void prepareBattle() {}
    virtual void releaseBattle() {}

    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        UseHudText(&font);
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(mapSize, mapSize);
        g_BattleWork = stcBattleWork{};
        cursortest::KeepBattleGoing();
        gClearGameFlags();
        prepareBattle();
    }
    void TearDown() override {
        if (started) {
            releaseBattle();
            gClearGameFlags();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            ReleaseHudText();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }

    bool started = false;
    BlockFont font;

private:
    int32_t mapSize;
};

}  // namespace battlegpu
