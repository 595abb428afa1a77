// The item-world gate under an X server of its own, driven through the
// program's own input poll with the PC layer's hooks installed as the game
// installs them: the top menu's caption, rows and window, and the habit storage
// screen's windows with the habit window of the chosen item sized by its
// slots. Every glyph is a solid block, so rows read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/task/itemworld/item_world_gate.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_list_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/task/screen_gpu_fixture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace item_world_gpu_test {

using tisk_test::Rgb;

class ItemWorldGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""},
                                              {10010, 0, "FREE"},
                                              {10228, 0, "ENTER"},
                                              {10230, 0, "MOVE"},
                                              {10231, 0, "MERGE"},
                                              {10415, 0, "TALK"},
                                              {50270, 0, "GATE"},
                                              {80659, 0, "STORAGE"},
                                              {80669, 0, "STORED"}})) return;
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        std::memset(static_cast<void*>(g_GameWork.g_HabitStorage), 0, sizeof g_GameWork.g_HabitStorage);
    }
    void TearDown() override {
        if (started) {
            for (stcItemWork& item : g_GameWork.bag) item.mClear();
            g_GameWork.g_ItemListCounts[0] = 0;
            std::memset(static_cast<void*>(g_GameWork.g_HabitStorage), 0, sizeof g_GameWork.g_HabitStorage);
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
    std::vector<gra_test::Texel> step(std::map<int32_t, int32_t> pressed = {}) {
        cursortest::SetButtons({}, pressed);
        std::vector<gra_test::Texel> pixels = frame([] { gSubscreenMenuDispatch(&g_SubscreenMenuState); });
        cursortest::ReleaseButtons();
        return pixels;
    }
};

TEST_F(ItemWorldGpu, TheTopMenuAndTheHabitStorageAreDrawn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const game_test::BoundTable<clsHabitDat> habits(
        &g_HabitDat, fixtures::MakeHabitTable({fixtures::HabitTableRow(7).cap(60).name("HABIT")}));
    fixtures::GateItemDesc d;
    d.id = 1001;
    d.habitSlots = 3;
    d.habits = {{5, 7, 1}};
    const fixtures::ItemListBytes bag = fixtures::MakeBag({{0, d}});
    std::memcpy(static_cast<void*>(g_GameWork.bag), bag.records.data(), bag.records.size());
    g_GameWork.g_ItemListCounts[0] = bag.count;
    const std::vector<uint8_t> storage = fixtures::MakeHabitStorage({{0, {9, 7, 1}}});
    std::memcpy(static_cast<void*>(g_GameWork.g_HabitStorage), storage.data(), storage.size());
    gResetSubscreenMenu(&g_SubscreenMenuState);

    // The top menu: five rows (no crew) in a window whose right edge is at
    // 912 and bottom at 437; nothing left of it.
    std::vector<gra_test::Texel> pixels = step();
    const Rgb background = at(pixels, 200, 200);
    const int32_t w = 24 * 10 + 20, h = 28 * 5 + 12;
    const int32_t x = 912 - w, y = 437 - h;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(near(glyph(pixels, x + 10, y + 6 + 28 * i), background)) << "menu row " << i;
    EXPECT_TRUE(near(glyph(pixels, x + 10, y + 6 + 28 * 5), background)) << "five rows only";
    EXPECT_TRUE(near(glyph(pixels, x - 60, y + 6), background)) << "nothing left of the menu";
    // The facility's caption (type 7, text 50270 while flag 3221 is clear)
    // centred over the 806 pixels left of the money box, its text 77 pixels
    // into the plate at y 66.
    const int32_t captionX = (806 - 4 * battlegpu::kBlockGlyph) / 2 + 77;
    EXPECT_FALSE(near(glyph(pixels, captionX, 66), background)) << "the caption's first letter";
    EXPECT_FALSE(near(glyph(pixels, captionX + 3 * battlegpu::kBlockGlyph, 66), background)) << "and its last";
    EXPECT_TRUE(near(glyph(pixels, captionX + 4 * battlegpu::kBlockGlyph, 66), background)) << "four letters";

    // Kind 4 (the fourth row, the raid not offered): the habit storage. Its
    // title at x 594 + 29, y 33; storage row 0 holds a habit, rows 1-7 are
    // free ("FREE" at x 654).
    for (int32_t i = 0; i < 3; ++i) step({{1, 2}});
    step({{8, 2}});
    ASSERT_EQ(g_SubscreenMenuState.subscreen, 5);
    pixels = step();
    EXPECT_FALSE(near(glyph(pixels, 594 + 29, 33), background)) << "the storage's title";
    for (int32_t r : {1, 4, 7}) EXPECT_FALSE(near(glyph(pixels, 654, 69 + 28 * r), background)) << "FREE on row " << r;
    EXPECT_TRUE(near(glyph(pixels, 654, 69 + 28 * 8), background)) << "eight rows";
    EXPECT_TRUE(near(glyph(pixels, 285, 75), background)) << "no habit window before an item is chosen";

    // The item chosen: its habit window at (251, 69), one row per slot
    // (three): the habit's name at x 285, "FREE" at x 345 on the free slots.
    step({{8, 2}});
    ASSERT_EQ(g_SubscreenMenuState.storagePhase, 1);
    pixels = step();
    EXPECT_FALSE(near(glyph(pixels, 285, 75), background)) << "the habit's name";
    EXPECT_TRUE(near(glyph(pixels, 285, 75 + 28), background)) << "no name on a free slot";
    EXPECT_FALSE(near(glyph(pixels, 345, 75 + 28), background)) << "FREE on the second slot";
    EXPECT_FALSE(near(glyph(pixels, 345, 75 + 56), background)) << "FREE on the third slot";
    EXPECT_TRUE(near(glyph(pixels, 345, 75 + 84), background)) << "three slots only";
}

}  // namespace item_world_gpu_test
