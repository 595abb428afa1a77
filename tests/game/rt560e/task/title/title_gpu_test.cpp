// The title's exit confirmation under an X server of its own, run through
// the title task with the PC layer's hooks as the game installs them: the
// two answers at their column (454, 430 in French), where the cursor arrow
// points. Every glyph is a solid block, so
// texts read back at chosen pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/title/title.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/task/screen_gpu_fixture.h"

namespace title_gpu_test {

using tisk_test::Rgb;
constexpr int32_t kGlyph = battlegpu::kBlockGlyph;

class TitleGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{550101, 0, "QUIT"}, {80061, 0, "YES"}, {80062, 0, "NO"}})) return;
        saved = gTitleState();
        savedLanguage = gGetOption(0);
    }
    void TearDown() override {
        if (started) {
            gTitleState() = saved;
            gSetOption(0, savedLanguage);
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static bool text(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return !near(at(pixels, x + kGlyph / 2, y + 10), at(pixels, 2, 2));
    }
    stcTitleState saved{};
    int32_t savedLanguage = 0;
};

TEST_F(TitleGpu, TheExitBoxDrawsItsAnswersAtTheirColumn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const struct {
        const char* name;
        int32_t language;
        int32_t column;
    } cases[] = {{"English", 0, 454}, {"French", 2, 430}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gSetOption(0, c.language);
        stcTitleState& t = gTitleState();
        t.mState = kTitleExitBox;
        t.mExitBoxOpen = 1;
        t.mExitCursor = 0;
        const std::vector<gra_test::Texel> pixels = step([] { TitleTask(1); });
        ASSERT_EQ(t.mState, kTitleExitBox);
        EXPECT_TRUE(text(pixels, c.column, 258)) << "the first answer at the column";
        EXPECT_TRUE(text(pixels, c.column + 2 * kGlyph, 258)) << "its last letter";
        EXPECT_FALSE(text(pixels, c.column + 3 * kGlyph, 258)) << "three letters from the column";
        EXPECT_TRUE(text(pixels, c.column, 286)) << "the second answer at the column";
        EXPECT_FALSE(text(pixels, c.column + 2 * kGlyph, 286)) << "two letters from the column";
    }
}

}  // namespace title_gpu_test
