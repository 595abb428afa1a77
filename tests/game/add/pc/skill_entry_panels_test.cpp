/*
 * Checks the drawing of one passive skill's list row and help bar by inspecting the quads and
 * glyphs that the calls leave behind. The fixture binds a one-row skill table and registers
 * texture parts with known coordinates, so a test can tell from a quad's u which icon was chosen.
 * Each test looks the row up by id, empties the glyph record, draws, then compares what was
 * recorded. The texture pointer and the help bar flag are globals, so set-up and tear-down both
 * deal with them.
 */
#include "game/add/pc/skill_entry_panels.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/add/pc/window_widgets.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace skill_entry_panels_test {

// Passive 349 "ab" of kind 2 with the values 5 and 7 and the description
// "v%d/%d"; the kind icons are parts 10375-10379 of texture 14, the help bar
// frames the nine parts of skin 0.
class SkillEntryPanels : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 10, 6, 10, 6});
        // Each icon starts 27 texels after the last, so u identifies the part: 10377 lies at 27 *
        // 2 = 54.
        for (int32_t id = 10375; id <= 10379; ++id) parts.push_back({id, 27 * (id - 10375), 0, 27, 27, 27, 27});
        setParts(parts);
        // The old pointer must be kept before the next line replaces it, because TearDown puts it
        // back.
        savedSys1 = g_Sys1ZttTexture;
        g_Sys1ZttTexture = texture(40);
        gClearGameFlag(kFlagHideHelpBar);
    }
    void TearDown() override {
        gClearGameFlag(kFlagHideHelpBar);
        g_Sys1ZttTexture = savedSys1;
        UiDrawTest::TearDown();
    }
    static fixtures::RowBytes Row() {
        fixtures::RowBytes row = fixtures::SkillRow(349, 5, 7);
        row.u8(10, 2).u8(15, 'a').u8(16, 'b');
        const char* format = "v%d/%d";
        // The six characters fill bytes 79 to 84. The terminator is not copied, so byte 85 keeps
        // what SkillRow left there.
        for (size_t i = 0; format[i] != 0; ++i) row.u8(79 + i, static_cast<uint8_t>(format[i]));
        return row;
    }

    clsTovTexture* savedSys1 = nullptr;
    // Members initialise in declaration order, so these bytes must stay above the table built from
    // them.
    std::vector<uint8_t> mSkillBytes = fixtures::MakePlainMember({Row()});
    game_test::BoundTable<clsDataBase<stcSkillDat>> mSkills{&g_SkillDat, mSkillBytes};
};

TEST_F(SkillEntryPanels, ARowShowsItsKindIconAndItsNameTwentySixPixelsOn) {
    const uint8_t* row = gFindSkillRow(349);
    ASSERT_NE(row, nullptr);
    const uint32_t a = glyphCodesOf({"a"}).at(0);
    font.glyphs.clear();
    EXPECT_EQ(gDrawSkillEntryRow(row, 0, 100, 50, 20, 0), 0);
    const std::vector<ui_test::Quad> quads = take();
    ASSERT_EQ(quads.size(), 1u) << "the kind icon, no badge at level 0";
    EXPECT_EQ(quads[0].x, 100);
    EXPECT_EQ(quads[0].y, 50);
    EXPECT_EQ(quads[0].u, 54) << "part 10377, kind 2";
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs[0].code, a);
    EXPECT_EQ(font.glyphs[0].x, 126);
    font.glyphs.clear();

    // A null row draws no icon and no name.
    gDrawSkillEntryRow(nullptr, 3, 100, 50, 20, 0);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(font.glyphs.empty()) << "text 10011 is not loaded";
}

TEST_F(SkillEntryPanels, ThePassiveHelpBarFillsTheValuesAtItsLineUnlessHidden) {
    const uint8_t* row = gFindSkillRow(349);
    ASSERT_NE(row, nullptr);
    const std::vector<uint32_t> expected = glyphCodesOf({"v5/7"});
    // By row at y 477, by id at the given y or 195.
    struct Case {
        int32_t id;  // 0: by row
        int32_t y;
        int32_t top;
    };
    // A y of -1 selects the default line, 195, while 300 is used as given.
    for (const Case& c : {Case{0, 0, 477}, Case{349, 300, 300}, Case{349, -1, 195}}) {
        font.glyphs.clear();
        if (c.id == 0) {
            gDrawPassiveHelpBar(row);
        } else {
            gDrawPassiveHelpBarById(c.id, c.y);
        }
        // The quads are discarded here so that the emptiness checks after the loop see only later
        // draws.
        take();
        std::vector<uint32_t> codes;
        for (const ui_test::Glyph& g : font.glyphs) codes.push_back(g.code);
        EXPECT_EQ(codes, expected) << c.id << " " << c.y;
        ASSERT_FALSE(font.glyphs.empty());
        // The first glyph may sit up to 39 pixels below the bar's line, for example 477 to 516.
        EXPECT_GE(font.glyphs[0].y, c.top) << c.id << " " << c.y;
        EXPECT_LT(font.glyphs[0].y, c.top + 40) << c.id << " " << c.y;
    }
    // Flag 4093 hides the bar drawn by row; no row or id draws nothing.
    gSetGameFlag(kFlagHideHelpBar);
    font.glyphs.clear();
    gDrawPassiveHelpBar(row);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(font.glyphs.empty());
    // With the flag still set, the calls below could draw nothing for the wrong reason.
    gClearGameFlag(kFlagHideHelpBar);
    gDrawPassiveHelpBar(nullptr);
    gDrawPassiveHelpBarById(0, 300);
    // The table holds only 349, so 350 exercises a failed lookup.
    gDrawPassiveHelpBarById(350, 300);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(font.glyphs.empty());
}

}  // namespace skill_entry_panels_test
