// The music list under an X server of its own, run through its task entry
// with the program's game buttons and the PC layer's hooks as the game
// installs them: the menu's side window, the player's caption window, side
// window and now-playing window (the stop entry, the listened track's
// title and help text while a track plays), and the shop's caption window.
// Every glyph is a solid block, so texts read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/music_list.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/music_list.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/task/screen_gpu_fixture.h"

namespace music_list_gpu_test {

using tisk_test::Rgb;
constexpr int32_t kGlyph = battlegpu::kBlockGlyph;

class MusicListGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{10001, 0, "OK"},
                          {10002, 0, "BACK"},
                          {10387, 0, "PLAY"},
                          {10388, 0, "SHOP"},
                          {10393, 0, "STOP"},
                          {10394, 0, "NOW"},
                          {10398, 0, "HEAR"},
                          {10399, 0, "SET"},
                          {50123, 0, "SHOPLIST"},
                          {50124, 0, "PLAYER"},
                          {80617, 0, "OUT"}}))
            return;
        std::vector<fixtures::RowBytes> rows = {fixtures::MusicListRow({0, 5, 0, "Alpha", "Alpha help", 0}),
                                                fixtures::MusicListRow({0, 120, 0, "Random", "", 1})};
        music = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MusicDat, music.data(), music.size(), "music.dat"));
        std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
        *gMusicFlagByte(0) = kMusicHeard | kMusicBought;
        *gMusicFlagByte(1) = kMusicHeard | kMusicBought;
    }
    void TearDown() override {
        if (started) {
            *gMusicFlagByte(0) = *gMusicFlagByte(1) = 0;
            g_MusicDat.mClear();
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // A glyph's block at a text's position (x, y) differs from the background.
    static bool text(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return !near(at(pixels, x + kGlyph / 2, y + 10), at(pixels, 2, 2));
    }
    std::vector<gra_test::Texel> task(std::map<int32_t, int32_t> pressed = {}) {
        return step([] { gMusicListTask(1); }, pressed);
    }
    std::vector<uint8_t> music;
};

TEST_F(MusicListGpu, TheMenuPlayerAndShopDrawTheirWindows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // The menu: its side window right-aligned at 912, 164 wide in English,
    // rows 10001 and 10002 at y 370 and 398.
    std::vector<gra_test::Texel> pixels = step([] { gMusicListTask(0); });
    EXPECT_TRUE(text(pixels, 758, 370)) << "10001";
    EXPECT_TRUE(text(pixels, 758, 398)) << "10002";
    EXPECT_FALSE(text(pixels, 758, 426)) << "two rows";

    // The player (row 0): its caption window centred at the top, the text
    // 10 pixels into it at y 33; the side window (slots can be set while
    // game flag 2502 is clear) 308 wide, its rows from y 359.
    task({{8, 2}});
    ASSERT_EQ(g_FacilityState, 2);
    pixels = task();
    const int32_t captionX = (940 - (6 * kGlyph + 20)) / 2 + 10;
    EXPECT_TRUE(text(pixels, captionX, 33)) << "the caption's first letter";
    EXPECT_TRUE(text(pixels, captionX + 5 * kGlyph, 33)) << "its last";
    EXPECT_FALSE(text(pixels, captionX + 6 * kGlyph, 33)) << "six letters";
    for (const int32_t y : {359, 387, 415, 443}) EXPECT_TRUE(text(pixels, 614, y)) << "side row at y " << y;
    EXPECT_FALSE(text(pixels, 614, 331)) << "four rows";
    const int32_t stopX = 586 - 4 * kGlyph;
    EXPECT_FALSE(text(pixels, stopX, 113)) << "no stop entry while nothing plays";
    EXPECT_FALSE(text(pixels, 58, 149)) << "no help text while nothing plays";

    // Listening (button 9): the now-playing window's text 10394, the stop
    // entry right-aligned to 586, the track's help text at (58, 149).
    task({{9, 2}});
    ASSERT_GT(g_MusicScreen.mTimer, 0);
    pixels = task();
    EXPECT_TRUE(text(pixels, 58, 113)) << "10394";
    EXPECT_TRUE(text(pixels, stopX, 113)) << "the stop entry";
    EXPECT_TRUE(text(pixels, stopX + 3 * kGlyph, 113)) << "its last letter";
    EXPECT_TRUE(text(pixels, 58, 149)) << "the track's help text";

    // A click on the stop entry ends the listening.
    cursortest::TheInput().mouseX = stopX + 20;
    cursortest::TheInput().mouseY = 120;
    cursortest::TheInput().mouseBits = 0x1;
    task();
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(g_MusicScreen.mTimer, 0);
    EXPECT_EQ(g_FacilityState, 2) << "the player stays";
    pixels = task();
    EXPECT_FALSE(text(pixels, stopX, 113)) << "the stop entry gone";

    // Back to the menu, then the shop: its caption window.
    task({{7, 2}});
    ASSERT_EQ(g_FacilityState, 0);
    task({{1, 2}});
    task({{8, 2}});
    ASSERT_EQ(g_FacilityState, 1);
    pixels = task();
    const int32_t shopCaptionX = (940 - (8 * kGlyph + 20)) / 2 + 10;
    EXPECT_TRUE(text(pixels, shopCaptionX, 33)) << "the shop's caption";
    EXPECT_TRUE(text(pixels, shopCaptionX + 7 * kGlyph, 33)) << "its last letter";
}

}  // namespace music_list_gpu_test
