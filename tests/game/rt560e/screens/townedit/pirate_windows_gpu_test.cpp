// The ship editor's building windows drawn under an X server of their own,
// as the program draws them (the PC layer's hooks installed as the game
// installs them): the part skills window with a line per slot's skill and
// the offered candidate's in blue, and the guide boxes at the lower right.
// Every glyph is a solid block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/rules/gamefuncs/item_test_tables.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"

namespace pirate_windows_gpu_test {

using fixtures::ShipPartRow;
using tisk_test::Rgb;

fixtures::RowBytes NamedSkill(uint16_t id, const char* name) {
    fixtures::RowBytes row = fixtures::SkillRow(id, 1);
    fixtures::WriteRowText(row, 15, 62, name);
    return row;
}

class PirateWindowsGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{10001, 0, "OK"},
                          {10002, 0, "BACK"},
                          {10825, 0, "SLOTS"},
                          {10826, 0, "PARTS"},
                          {10831, 0, "REMOVE"},
                          {10832, 0, "HIDE"},
                          {10834, 0, "SHOW"},
                          {10848, 0, "VALUES"},
                          {10849, 0, "SKILLS"},
                          {60005, 0, "NONE"}}))
            return;
        tables.bind(&g_ShipPartsData,
                    fixtures::MakeShipPartTable({
                        ShipPartRow(100).slot(0).fitType(0).crew(4).statA(3).statB(2),
                        ShipPartRow(200).slot(1).fitType(0).crew(2).statA(1).statB(3),
                        ShipPartRow(201).slot(1).fitType(0).crew(2).statA(1).statB(1),
                        ShipPartRow(300).slot(2).fitType(1).crew(1).statA(1).statB(1),
                    }),
                    "ShipParts.dat");
        tables.bind(&g_SkillDat, fixtures::MakePlainMember({NamedSkill(55, "REEF"), NamedSkill(77, "GALE")}), "mskill.dat");
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        const struct {
            uint16_t key;
            int32_t skill;
        } owned[] = {{100, 0}, {200, 77}, {201, 0}, {300, 55}};
        int32_t i = 0;
        for (const auto& o : owned) {
            const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(o.key, o.skill, 0);
            std::memcpy(g_GameWork.shipBlock + 16 * i, entry.bytes().data(), 16);
            ++i;
        }
        g_GameWork.shipPartCount = static_cast<int16_t>(i);
        editor = std::make_unique<clsPirateEdit>();
        editor->mResetEditor();
        for (const auto& [slot, key] : {std::pair{0, 100}, std::pair{1, 200}, std::pair{2, 300}}) {
            editor->mSelSlot = static_cast<uint8_t>(slot);
            gPirateChoosePart(editor.get(), key);
        }
        editor->mState = 16;
    }
    void TearDown() override {
        editor.reset();
        g_SkillDat.mClear();
        g_GameWork.shipPartCount = 0;
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        for (int32_t s = 0; s < kShipPartSlots; ++s) g_PirateShip.mPartId[0][s] = -1;
        stopScreen();
    }
    static bool near(Rgb a, Rgb b, int tolerance = 16) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb glyph(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        return at(pixels, x + battlegpu::kBlockGlyph / 2, y + 10);
    }
    item_tests::BoundTables tables;
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(PirateWindowsGpu, TheSkillsWindowListsEachSlotsSkillAndTheCandidateInBlue) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsPirateEdit* e = editor.get();
    std::vector<gra_test::Texel> pixels = step([e] { gPirateBuildStep(e); });
    const Rgb background = at(pixels, 560, 420);
    // Two lines: the head's skill and the rear's; the window ends below them.
    const Rgb first = glyph(pixels, 614, 231);
    EXPECT_FALSE(near(first, background)) << "GALE";
    EXPECT_FALSE(near(glyph(pixels, 614, 259), background)) << "REEF";
    EXPECT_TRUE(near(at(pixels, 700, 300), background)) << "the window is 2 lines high";
    // The guide boxes of the slot list at the lower right.
    EXPECT_FALSE(near(glyph(pixels, 892 - 24 * 11 + 10, 410), background)) << "REMOVE";
    EXPECT_FALSE(near(glyph(pixels, 892 - 24 * 11 + 10, 438), background)) << "HIDE";

    // The head lifted in the part choice: a candidate without a skill leaves
    // the rear's line alone; the head's own part offered again is blue.
    gPirateOpenPartChoice(e, 1);
    ASSERT_EQ(e->mState, 17);
    e->mPartCursor = 1;  // part 201
    pixels = step([e] { gPirateBuildStep(e); });
    EXPECT_FALSE(near(glyph(pixels, 614, 231), background)) << "REEF alone";
    EXPECT_TRUE(near(glyph(pixels, 614, 259), at(pixels, 580, 269))) << "no second line";
    e->mPartCursor = 0;  // part 200: its skill on the head's line again
    pixels = step([e] { gPirateBuildStep(e); });
    EXPECT_FALSE(near(glyph(pixels, 614, 231), background)) << "GALE";
    EXPECT_FALSE(near(glyph(pixels, 614, 259), background)) << "REEF below";
}

// The show/hide button of the edit menu's guide, clicked, hides the
// windows; the guide then shows the one box that brings them back.
TEST_F(PirateWindowsGpu, ClickingTheHideButtonHidesTheWindows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    clsPirateEdit* e = editor.get();
    e->mState = 15;
    std::vector<gra_test::Texel> pixels = step([e] { gPirateBuildStep(e); });
    const Rgb background = at(pixels, 560, 420);
    // English: the box from x 892 - 24 x 8, its text at + 10.
    EXPECT_FALSE(near(glyph(pixels, 892 - 24 * 8 + 10, 438), background)) << "HIDE";
    EXPECT_FALSE(near(glyph(pixels, 614, 231), background)) << "the skills window";
    cursortest::TheInput().mouseX = 902 - 24 * 11 + 2;
    cursortest::TheInput().mouseY = 450;
    cursortest::TheInput().mouseBits = 0x1;
    pixels = step([e] { gPirateBuildStep(e); });
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(e->mHideToggle, 0);
    EXPECT_EQ(e->mShowEditMenu, 0);
    pixels = step([e] { gPirateBuildStep(e); });
    EXPECT_TRUE(near(glyph(pixels, 614, 231), at(pixels, 580, 241))) << "the skills window hidden";
    EXPECT_FALSE(near(glyph(pixels, 892 - 24 * 5 + 10, 438), background)) << "SHOW";
}

}  // namespace pirate_windows_gpu_test
