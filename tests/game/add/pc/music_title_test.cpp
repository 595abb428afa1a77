// The music title line of the music screens and the editors' music picker:
// a music.dat row built by the row writer, drawn over the packet manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/pc/info_panels.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace music_title_test {

// The row writer and the drawing code each keep their own layout constants. If they drifted apart,
// the tests would put text where the drawing does not read it, so a mismatch stops the build.
static_assert(fixtures::kMusicRowSize == stcMusicDat::kRowSize);
static_assert(fixtures::kMusicRowBgmIdAt == kMusicRowBgmId);
static_assert(fixtures::kMusicRowTitleAt == kMusicRowTitle);
static_assert(fixtures::kMusicRowTitleField == kMusicRowTitleSize);
static_assert(fixtures::kMusicRowHelpAt == kMusicRowHelp);
static_assert(fixtures::kMusicRowFlagIndexAt == kMusicRowFlagIndex);

// Only id 10007 has a text. Its four letters give the glyph count expected when no title is shown.
const char* MusicText(int32_t id) { return id == 10007 ? "none" : nullptr; }

// The note icon (key 109) is part 10220 of texture 7, 30 x 24.
class MusicTitle : public ui_test::UiDrawTest {
protected:
    // The base fixture is set up first and its sources are copied, so only the text lookup
    // changes. The teardown runs in the reverse order and puts the saved sources back before the
    // base fixture ends.
    void SetUp() override {
        UiDrawTest::SetUp();
        setParts({{10220, 0, 0, 30, 24, 30, 24}});
        saved = gGetUiSources();
        stcUiSources sources = saved;
        sources.mGetText = MusicText;
        gSetUiSources(sources);
    }
    void TearDown() override {
        gSetUiSources(saved);
        UiDrawTest::TearDown();
    }
    stcUiSources saved{};
};

// A row with id 0 is drawn like a missing row: "Silent" would give six glyphs, but four are
// expected, those of text 10007. That text starts at 124, full width, and a title at 129, half
// width. Leaving out the icon does not move the title, which stays at 129.
TEST_F(MusicTitle, ARowShowsItsHalfWidthTitleAndTheNoteUnlessLeftOutOrMissing) {
    const std::vector<uint8_t> tide = fixtures::MusicRow(12, "Tide").bytes();
    const std::vector<uint8_t> silent = fixtures::MusicRow(0, "Silent").bytes();
    const struct {
        const char* name;
        const uint8_t* row;
        int32_t dimmed, noIcon;
        size_t glyphs;
        int32_t textX;
        uint8_t halfWidth;
        int32_t icons;
        uint32_t iconAlpha;  // as the vertices hold it
    } cases[] = {
        {"plain", tide.data(), 0, 0, 4, 129, 1, 1, 128},
        {"dimmed", tide.data(), 1, 0, 4, 129, 1, 1, 48},
        {"no icon", tide.data(), 0, 1, 4, 129, 1, 0, 0},
        {"id 0", silent.data(), 0, 0, 4, 124, 0, 0, 0},
        {"no row", nullptr, 1, 0, 4, 124, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        font.glyphs.clear();
        gDrawMusicTitle(c.row, 100, 60, 20, c.dimmed, c.noIcon);
        const std::vector<ui_test::Quad> quads = take();
        ASSERT_EQ(font.glyphs.size(), c.glyphs) << "Tide or text 10007";
        EXPECT_EQ(font.glyphs[0].x, c.textX);
        EXPECT_EQ(font.glyphs[0].halfWidth, c.halfWidth);
        ASSERT_EQ(static_cast<int32_t>(quads.size()), c.icons);
        // Without an icon there is no quad, so the checks on quads[0] below must not run.
        if (c.icons == 0) continue;
        EXPECT_EQ(quads[0].x, 100);
        EXPECT_EQ(quads[0].y, 60);
        EXPECT_EQ(quads[0].w, 39) << "133 % of 30, cut to whole pixels";
        // Alpha is the top byte of the vertex colour: 128 for a plain icon, 48 for a dimmed one.
        EXPECT_EQ(quads[0].top >> 24, c.iconAlpha);
    }
}

// The title is given 64 letters and the help text is written after it, so reading on past the
// limit, into more letters or into "help", would raise the count above 62. The icon is left out
// because only glyphs are counted.
TEST_F(MusicTitle, ATitleFillingItsFieldStopsAtTheFieldsEnd) {
    fixtures::RowBytes row = fixtures::MusicRow(5, std::string(64, 'a'));
    fixtures::PutText(row, fixtures::kMusicRowHelpAt, "help");
    font.glyphs.clear();
    gDrawMusicTitle(row.bytes().data(), 0, 0, 20, 0, 1);
    take();
    EXPECT_EQ(font.glyphs.size(), 62u) << "a name keeps at most 62 bytes, the help text never joins it";
}

}  // namespace music_title_test
