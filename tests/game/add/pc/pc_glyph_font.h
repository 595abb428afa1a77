#pragma once
// The text core over the presentation layer's bitmap font for the PC
// screens' drawing tests: letters are one class, every character advances 14
// pixels, and the glyphs are solid cells of the colours a test asks for.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "file/file_mgr.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace pc_test {

class GlyphFont : public clsTextFont {
public:
    explicit GlyphFont(const clsFont_ffm* font) : font(font) {}
    int32_t mClassifyChar(uint8_t b) const override { return (b >= 'A' && b <= 'Z') ? 1 : 0; }
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
    uint32_t mToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t w, int32_t h,
                    int32_t layer) const override {
        const stcTovColour c = {colour[0], colour[1], colour[2], colour[3]};
        font->mDrawGlyph(code, x, y, static_cast<int32_t>(depth), c, w, h, layer);
    }
    int32_t mGetAdvance(uint32_t) const override { return 14; }
    int32_t mGetAltAdvance(uint32_t code) const override { return mGetAdvance(code); }

private:
    const clsFont_ffm* font;
};

// Writes a font archive of 32 x 32 cells for the codes, one cell colour each
// (0xRRGGBB), into the folder and loads its page into `font`.
inline void LoadCellFont(const std::filesystem::path& folder, clsFont_ffm* font, const std::vector<uint32_t>& codes,
                         const std::vector<uint32_t>& colours) {
    fixtures::WriteFileBytes(folder / "font.dat",
                             fixtures::MakeFontArchive(fixtures::MakeFfmTable(32, 32, codes),
                                                       {fixtures::MakeCellGlyphPage(32, 32, 1, colours)}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("font.dat");
    ASSERT_TRUE(archive);
    font->mLoad(0, archive);
    font->mLoadGlyphPage(0, 0);
    font->mSetPageLayout(32, 1);
    font->mReleaseArchive(0);
}

}  // namespace pc_test
