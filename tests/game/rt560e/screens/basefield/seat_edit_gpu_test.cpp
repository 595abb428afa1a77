// Seat and piece editing under an X server of its own, driven through the
// program's own input poll (and the fake mouse of the cursor tests) with the
// PC layer's hooks installed as the game installs them: the avatar stands on
// the bar's leader cell; the panels, the pick's help line and the take-off
// dialog read back at chosen pixels, every glyph being a solid block.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "game/rt560e/screens/basefield/seat_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

class SeatEditGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""},
                                              {10003, 0, "YES"},
                                              {10004, 0, "NO"},
                                              {10346, 0, "ROOM"},
                                              {10348, 0, "TAKE OFF"},
                                              {40290, 0, "PICK A SEAT"},
                                              {40291, 0, "PICK ANOTHER"},
                                              {111018, 0, "ON"},
                                              {111019, 0, "OFF"}})) return;

        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 36;
        for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        gRefreshSeats();
        for (int32_t r = 0; r < kRosterCapacity; ++r) {
            g_GameWork.roster[r].mClear();
            g_GameWork.roster[r].seatIndex = -1;
        }
        g_GameWork.rosterCount = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        for (uint16_t id : {1, 5, 28}) {
            layout.mAddPiece(id);
            layout.mAddGroup(static_cast<int16_t>(id));
        }
        layout.mPlacePiece(28, gPackLayoutCell(4, 5), 0);  // (4..6, 5)
        gSetupBaseFieldObjects(&g_BaseFieldObjects);
        g_BaseField = stcBaseField{};
        g_BaseField.active = 1;
        g_BaseField.removeDialogCursor = 1;
        g_BaseField.groupPanelToggle = 1;
        g_Cursor.mReset();
        g_Cursor.mAppearance = 2;
        // Layout cell (5, 5): the bar's second cell.
        g_Cursor.mSetPosition(120.0f, -90.0f, 132.0f);
        g_SelectedSeatCount = 0;
        g_TalkTarget = -1;
        gSetBaseFieldMode(kBaseModeWalk);
        gPushBaseFieldMode(kBaseModeSeatEditMarker);
        gPushBaseFieldMode(kBaseModeSeatEdit);
    }
    void TearDown() override {
        if (started) {
            gClearBaseFieldObjects(&g_BaseFieldObjects);
            g_BaseField = stcBaseField{};
            g_Cursor.mReset();
            gSetBaseFieldMode(kBaseModeWalk);
            fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
            gLoadGameWorkImage(image.bytes().data(), image.bytes().size());
        }
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
    // One frame of the edit step with the buttons pressed.
    std::vector<gra_test::Texel> step(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        g_SeatUnderAvatar = gFindSeatUnderAvatar();
        std::vector<gra_test::Texel> pixels = frame([] { gSeatEditStep(&g_BaseField); });
        cursortest::ReleaseButtons();
        return pixels;
    }

    fixtures::LayoutFloor mFloor = fixtures::MakeLayoutFloor();
    game_test::BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, mFloor.seats};
    game_test::BoundTable<clsDataBase<stcCommitteeDat>> mCommittees{&g_CommitteeDat, mFloor.committees};
    game_test::BoundTable<clsDataBase<stcWorldPowerData>> mPowers{&g_WorldPowerData, mFloor.powers};
    game_test::BoundTable<clsAttackMapDataBase> mShapes{&g_AttackMapDataBase, mFloor.shapes};
};

TEST_F(SeatEditGpu, PickingASeatAndTakingThePieceOffShowOnScreen) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_EQ(gFindSeatUnderAvatar(), 3 * 6 + 3);
    std::vector<gra_test::Texel> pixels = step();
    const Rgb background = at(pixels, 480, 150);
    // The piece panel's caption, movable: the base colour at (710, 387).
    const Rgb caption = glyph(pixels, 710, 387);
    EXPECT_FALSE(near(caption, background)) << "ROOM";
    // No dialog yet.
    EXPECT_TRUE(near(glyph(pixels, 372, 258), background)) << "no dialog";

    // Decide picks the seat.
    step({{8, 2}});
    ASSERT_EQ(g_SelectedSeatCount, 1);
    EXPECT_EQ(g_SelectedSeats[0], 3 * 6 + 3);

    // Button 14 opens the take-off dialog on row 1 (NO).
    pixels = step({{14, 2}});
    ASSERT_EQ(g_BaseField.removeDialogOpen, 1);
    pixels = step();
    const Rgb dialogText = glyph(pixels, 372, 258);
    EXPECT_FALSE(near(dialogText, background)) << "NO";
    EXPECT_FALSE(near(glyph(pixels, 372, 230), background)) << "YES";
    EXPECT_FALSE(near(glyph(pixels, 324, 202), background)) << "TAKE OFF";

    // Decide on NO keeps the piece and closes the dialog.
    pixels = step({{8, 2}});
    pixels = step();
    EXPECT_EQ(g_BaseField.removeDialogOpen, 0);
    EXPECT_EQ(g_GameWork.baseLayout.mFindPiece(28)->placed, 1);
    EXPECT_TRUE(near(glyph(pixels, 372, 258), background)) << "the dialog is gone";

    // Again, down to YES (row 0): the piece comes off.
    step({{14, 2}});
    step({{3, 2}});
    ASSERT_EQ(g_BaseField.removeDialogCursor, 0);
    step({{8, 2}});
    EXPECT_EQ(g_BaseField.removeDialogOpen, 0);
    EXPECT_EQ(g_GameWork.baseLayout.mFindPiece(28)->placed, 0);
    pixels = step();
    EXPECT_TRUE(near(glyph(pixels, 710, 387), background)) << "no piece, no panel";

    // Cancel drops the pick, a second cancel leaves editing.
    step({{7, 2}});
    EXPECT_EQ(g_SelectedSeatCount, 0);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeSeatEdit);
    step({{7, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
}

}  // namespace
