// The field's result tally and the torture room under an X server of their
// own, driven through the program's own input poll (and the fake mouse of
// the cursor tests) with the PC layer's hooks installed as the game
// installs them. Every glyph is a solid block, so the counted values and
// the rows of the room's windows read back at chosen pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/field/field_tally.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "game/rt560e/screens/field/torture_room.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Fixture for both tests: each starts the screen with a small text table, calls the game's
// per-frame step through frame(), and judges the drawing by comparing pixels of the returned image
// with a background or text colour sampled from that same test.
class FieldScreensGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        // An absent id reads the first entry: the empty text.
        if (!startScreen({{1, 0, ""},
                                              {10363, 0, "LEAVE"},
                                              {10382, 0, "PICK"},
                                              {10383, 0, "HURT"},
                                              {10384, 0, "TALK"},
                                              {60352, 0, "USES %d"}})) return;
    }
    // The game state is put back only if the screen had started, while stopScreen runs in either
    // case. The bag and g_FieldPendingResult are not covered here, so a test that changes them
    // restores them itself.
    void TearDown() override {
        if (started) {
            gResetBattleResults();
            g_GameWork.g_ItemWorldItem.mClear();
            g_GameWork.mClearGuests();
            gClearGameFlag(4156);
            gSetFieldMode(0);
        }
        stopScreen();
    }
    // Compares channel by channel, so a colour counts as the same when red, green and blue each
    // differ by at most 16.
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // The centre of the block of a glyph drawn at (x, y).
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
};

TEST_F(FieldScreensGpu, TheTallyCountsTheLevelsUpAndDecideSpeedsItAndStoresTheItem) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    // SetUp only returns when the screen does not start, and a non-fatal failure would not keep
    // the body from running, so the body checks for itself.
    if (IsSkipped() || HasFailure()) return;
    gResetBattleResults();
    g_PendingLevelGain = 12;
    // With both bonuses at 0 the opening frame has nothing to add, and the total stays at the 12
    // set above.
    g_RandomFloorInfo.mBonusRate = 0;
    g_CaptureBonus = 0;
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.mClear();
    item.itemId = 101;
    gClearFieldTallyCounters();
    gSetFieldMode(kFieldModeTally);
    // Row 185 shows T - P right-aligned at 551.
    std::vector<gra_test::Texel> pixels = frame([] { gFieldResultTally(); });
    pixels = frame([] { gFieldResultTally(); });
    // The bar's own colour is the reference for "nothing drawn here". y 195 is the row's 185 plus
    // 10, the height at which glyph() samples too.
    const Rgb bar = at(pixels, 300, 195);
    // The units digit: the rightmost block on the row, left of the bars' end.
    int unitsRight = -1;
    // Scans leftward from 560 and stops at the first pixel that is not bar, the right edge of the
    // units digit. If nothing is found unitsRight stays -1 and the assertion below ends the test
    // before the derived positions are used.
    for (int x = 560; x > 400 && unitsRight < 0; --x) {
        if (!near(at(pixels, x, 195), bar)) unitsRight = x;
    }
    ASSERT_GT(unitsRight, 500) << "the units digit";
    // Five pixels in from the edge lies inside the digit's block; one glyph width further left is
    // where a tens digit would be.
    const int unitsX = unitsRight - 5;
    const int tensX = unitsX - battlegpu::kBlockGlyph;
    EXPECT_TRUE(near(at(pixels, tensX, 195), bar)) << "0 levels: no tens digit";
    EXPECT_EQ(g_StepDelay, 30);

    // Decide speeds the ticks to every 10 frames.
    cursortest::SetButtons({}, {{8, 2}});
    pixels = frame([] { gFieldResultTally(); });
    // Released straight away, so the press lasts for one frame only.
    cursortest::ReleaseButtons();
    EXPECT_EQ(g_StepDelay, 10);
    int32_t frames = 0;
    // If each tick takes one level, 12 ticks at 10 frames need about 120 frames and at 30 about
    // 360, so staying below 200 shows that the speed-up held. The 400 keeps a stalled count from
    // looping forever.
    for (; g_PendingLevelGain > 0 && frames < 400; ++frames) pixels = frame([] { gFieldResultTally(); });
    EXPECT_EQ(g_PendingLevelGain, 0);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(item.level, 12);
    EXPECT_FALSE(near(at(pixels, tensX, 195), bar)) << "12 levels: two digits";
    EXPECT_FALSE(near(at(pixels, unitsX, 195), bar));

    // The last tick's interval runs out; a press then ends it.
    for (int32_t i = 0; i < 20 && g_FieldTally.mCountdown > 0; ++i) frame([] { gFieldResultTally(); });
    EXPECT_EQ(g_FieldTally.mCountdown, 0);
    cursortest::SetButtons({}, {{8, 2}});
    pixels = frame([] { gFieldResultTally(); });
    cursortest::ReleaseButtons();
    EXPECT_EQ(g_FieldTally.mSubStep, 2);
    // The press only moves the tally to sub-step 2; this further call stores the item and leaves
    // the tally mode.
    frame([] { gFieldResultTally(); });
    EXPECT_EQ(g_FieldPendingResult, 0) << "into the bag";
    EXPECT_EQ(g_FieldMode, kFieldModeAfterTally);
    g_FieldPendingResult = -1;
    for (stcItemWork& i : g_GameWork.bag) i.mClear();
}

TEST_F(FieldScreensGpu, TheRoomShowsItsCaptionMenuAndTortureListAsThePlayerPicks) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<fixtures::RowBytes> rows;
    // Nine rows are more than the window's seven, so the last check can tell a full window from a
    // list that simply ended.
    for (uint16_t i = 1; i <= 9; ++i) {
        fixtures::TortureFields f;
        f.id = i;
        f.name = "ROW";
        rows.push_back(fixtures::TortureRow(f));
    }
    // The room reads its list through g_TortureData, so this binding has to stay in scope until
    // the last step.
    const game_test::BoundTable<clsDataBase<stcTortureData>> tortures(&g_TortureData, fixtures::MakePlainMember(rows));
    g_GameWork.mClearGuests();
    auto guest = game_test::NewRecord();
    guest->mMarkInUse();
    ASSERT_TRUE(g_GameWork.mAddGuest(guest.get()));
    gSetGameFlag(4156);
    g_GameWork.g_TortureUseCount = 0;

    bool open = false;
    // The step takes its own last result back: false on the first call, then true for as long as
    // the room stays open.
    std::vector<gra_test::Texel> pixels = frame([&open] { open = gTortureRoomStep(open); });
    ASSERT_TRUE(open);
    const Rgb background = at(pixels, 900, 500);
    // Centres a caption of four glyphs in a span 940 wide that begins at x 10.
    const int captionX = (940 - 4 * battlegpu::kBlockGlyph) / 2 + 10;
    EXPECT_FALSE(near(glyph(pixels, captionX, 33), background)) << "the caption";
    EXPECT_TRUE(near(glyph(pixels, 58, 73), background)) << "no menu before the pick";

    cursortest::SetButtons({}, {{8, 2}});
    frame([&open] { open = gTortureRoomStep(open); });
    cursortest::ReleaseButtons();
    // The frame that took the press is not examined; the menu is read from the one after it.
    pixels = frame([&open] { open = gTortureRoomStep(open); });
    EXPECT_EQ(gTortureRoomGetState(), 1);
    // Samples the second letter of the first row. Its colour then stands for "a row is here" in
    // the checks below.
    const Rgb text = glyph(pixels, 58 + battlegpu::kBlockGlyph, 73);
    EXPECT_FALSE(near(text, background)) << "HURT";
    // Rows are 28 apart from y 73, so the third starts at 129 and a fourth would start at 157.
    EXPECT_TRUE(near(glyph(pixels, 58 + battlegpu::kBlockGlyph, 73 + 2 * 28), text)) << "LEAVE";
    EXPECT_FALSE(near(glyph(pixels, 58 + battlegpu::kBlockGlyph, 73 + 3 * 28), text)) << "three rows";

    cursortest::TheInput().mouseX = 100;
    // y 80 falls in the first row, which runs from 73 to 101, so the click picks HURT.
    cursortest::TheInput().mouseY = 80;
    cursortest::TheInput().mouseBits = 0x1;
    frame([&open] { open = gTortureRoomStep(open); });
    cursortest::TheInput().mouseBits = 0;
    // The pointer leaves the list before the frame whose rows are read.
    cursortest::TheInput().mouseX = 700;
    pixels = frame([&open] { open = gTortureRoomStep(open); });
    ASSERT_EQ(gTortureRoomGetState(), 2);
    // The seventh row starts at 73 + 6 * 28 = 241; the eighth would start at 269 and must stay
    // empty although the table has nine.
    EXPECT_TRUE(near(glyph(pixels, 58 + battlegpu::kBlockGlyph, 73 + 6 * 28), text)) << "the seventh row";
    EXPECT_FALSE(near(glyph(pixels, 58 + battlegpu::kBlockGlyph, 73 + 7 * 28), text)) << "seven rows visible";
    EXPECT_TRUE(open);
    // The room is still open at this point, so its guest is released before the record and the
    // table go out of scope.
    gTortureRoomReleaseGuest();
}

}  // namespace
