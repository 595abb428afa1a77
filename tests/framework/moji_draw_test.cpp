// Glyph fonts drawing for real under the X server: UTF-8 and Shift-JIS text
// with half- and full-width characters, wrapping, outlines, dash joining,
// the batch flushed when full, bounded formatting, the glyph callback, fonts
// loaded through the file manager, colour atlases, and the scalable font's
// glyphs rendered into their cells and drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "framework/moji_font.h"
#include "framework/moji_font_scalable.h"
#include "platform/font/font.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/moji_font_writer.h"

namespace framework_test {
namespace {

using namespace Zant::Framework::GraUtil;
using fixtures::MojiFontFile;
using fixtures::MojiGlyph;

// Pixels are compared as 0xRRGGBB without alpha, unlike the text colours passed to printAt, which
// carry alpha in the top byte.
constexpr uint32_t kWhite = 0xffffffu;
constexpr uint32_t kBlack = 0;
// A character's code is its encoded bytes read as one number, first byte highest: E3 81 82 for あ
// in UTF-8.
constexpr uint64_t kHiraganaA = 0xE38182;

// 64 × 64 atlas of 16 × 16 cells; glyph 0 is an empty cell, so that a code
// without a glyph draws nothing.
MojiFontFile TestFont(bool shiftJis) {
    MojiFontFile f;
    f.shiftJis = shiftJis ? 1 : 0;
    // Each glyph gives its code, its atlas cell, the first ink column and the ink width less one.
    // 'B' with 4 and 3 has ink in columns 4 to 7. The cells and widths are the same in both
    // encodings; only the codes differ.
    if (shiftJis) {
        f.glyphs = {{0x01, 0, 0, 0}, {'A', 1, 0, 15}, {'B', 2, 4, 3}, {0x815B, 5, 0, 3}, {0x82A0, 3, 2, 11},
                    {0x849F, 4, 0, 3}};
    } else {
        f.glyphs = {{0x01, 0, 0, 0},        {'A', 1, 0, 15},    {'B', 2, 4, 3},
                    {0xE29480, 5, 0, 3},    {kHiraganaA, 3, 2, 11}, {0xE383BC, 4, 0, 3}};
    }
    // The atlas is painted from the glyph list, so the list has to be complete first.
    f.image = fixtures::MakeMojiAtlas(f);
    return f;
}

// Draws with a small font built in memory, whose ink columns are known exactly. A test prints
// between openPass and finish; quads reads the recorded vertices before finish, and litAlong reads
// the pixels after it.
class MojiDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so loading
        // is stopped here as well.
        if (IsSkipped() || HasFatalFailure()) return;
        load(false);
    }
    void released() override {
        // The context was built on a pointer to its font, so it goes first.
        context.reset();
        font.reset();
        scalable.reset();
    }
    // Starts over with a new font and a new context, so settings made on the old context are lost
    // and must be made after this call. A failed load returns early and leaves context null.
    void load(bool shiftJis) {
        context.reset();
        font = std::make_unique<CMojiFont>();
        const std::vector<uint8_t> bytes = fixtures::MakeMojiFontFile(TestFont(shiftJis));
        ASSERT_TRUE(font->loadFromMemory(bytes.data(), bytes.size()));
        context = std::make_unique<CMojiTextContext>(font.get());
        context->renderer = renderer;
    }
    // The left x of each glyph quad recorded so far, with its top y.
    std::vector<std::pair<float, float>> quads() const {
        std::vector<std::pair<float, float>> out;
        for (const RecordedDraw& draw : recordedDraws()) {
            // A glyph quad is two triangles, six vertices, and its first vertex is the top left
            // corner. Twelve vertices give two entries; an incomplete rest would be ignored.
            for (size_t i = 0; i + 6 <= draw.vertices.size(); i += 6) out.push_back({draw.vertices[i].x, draw.vertices[i].y});
        }
        return out;
    }
    // Ink along a row: the x of every lit pixel from x0 to x1 (exclusive).
    std::vector<uint32_t> litAlong(uint32_t y, uint32_t x0, uint32_t x1) const {
        std::vector<uint32_t> lit;
        for (uint32_t x = x0; x < x1; ++x) {
            // Also requires the other pixels to be pure black, so a glyph drawn off the pixel grid
            // or filtered fails here instead of merely missing from the list.
            if (rgb(x, y) == kWhite) lit.push_back(x);
            else EXPECT_EQ(rgb(x, y), kBlack) << "(" << x << ", " << y << ") half lit";
        }
        return lit;
    }
    // Runs up to but not including the second bound, so Range(4, 8) is columns 4, 5, 6 and 7.
    static std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
        std::vector<uint32_t> out;
        for (uint32_t x = from; x < to; ++x) out.push_back(x);
        return out;
    }
    static std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::unique_ptr<CMojiFont> font;
    std::unique_ptr<CMojiFontScalable> scalable;
    // Declared after both fonts, so it would also be destroyed before them.
    std::unique_ptr<CMojiTextContext> context;
};

TEST_F(MojiDraw, Utf8TextDrawsHalfAndFullWidthGlyphs) {
    openPass();
    context->printAt(0, 0, 0xffffffffu, "AB\xE3\x81\x82");
    // Two half-width characters of 8 and a full-width one of 16 move the pen to 32. A line is 17
    // high for characters of 16.
    EXPECT_EQ(context->x, 32);
    EXPECT_EQ(context->textHeight, 17);
    finish();
    // A: the left half of a full cell; B: ink columns 4 to 7; あ: 2 to 13.
    const auto expected = Join(Join(Range(0, 8), Range(12, 16)), Range(18, 30));
    // The first, a middle and the last row of the characters.
    for (uint32_t y : {0u, 7u, 15u}) EXPECT_EQ(litAlong(y, 0, 40), expected) << "row " << y;
    EXPECT_EQ(litAlong(16, 0, 40), std::vector<uint32_t>{}) << "nothing below the characters";
}

TEST_F(MojiDraw, ShiftJisTextDrawsItsDoubleByteCharacters) {
    load(true);
    ASSERT_EQ(context->shiftJis, 1);
    openPass();
    // The literal is split because a hex escape takes in every hex digit after it, and B is one.
    // From x = 4, A covers 4 to 11; あ starts at 12 with ink from 14 to 25; B starts at 28 with ink
    // from 32 to 35.
    context->printAt(4, 20, 0xffffffffu, "A\x82\xA0" "B");
    finish();
    EXPECT_EQ(litAlong(28, 0, 48), Join(Join(Range(4, 12), Range(14, 26)), Range(32, 36)));
}

TEST_F(MojiDraw, TheColourTintsTheCoverage) {
    openPass();
    context->printAt(0, 0, 0xff00ff00u, "A");  // opaque green
    context->printAt(0, 20, 0x80ffffffu, "A");  // half-transparent white
    finish();
    EXPECT_EQ(rgb(3, 3), 0x00ff00u);
    const uint32_t half = rgb(3, 23);
    EXPECT_NEAR(static_cast<int>(half & 0xff), 128, 2);
    // Multiplying the low byte by 0x10101 repeats it in all three channels, so this holds only for
    // a pure grey.
    EXPECT_EQ(half, (half & 0xff) * 0x10101u);
}

TEST_F(MojiDraw, WrapModesMoveOrDropTheRestOfTheLine) {
    context->setClip(0, 0, 30, 64);  // right edge 29
    openPass();
    context->wrapMode = 1;
    context->printAt(0, 0, 0xffffffffu, "AAAA");
    using Quads = std::vector<std::pair<float, float>>;
    // The third A would end at 24, short of the edge at 29, yet it moves down: a full 16-pixel
    // cell starting at 16 would reach 32.
    EXPECT_EQ(quads(), (Quads{{0, 0}, {8, 0}, {0, 17}, {8, 17}}));
    EXPECT_EQ(context->textHeight, 34);
    finish();
    EXPECT_EQ(litAlong(20, 0, 24), Range(0, 16));

    openPass();
    context->wrapMode = 2;
    context->printAt(0, 0, 0xffffffffu, "AAAA\nB");
    // The dropped rest still uses up a line: B stands at 34, not 17, and the height is three
    // lines, 51. Row 20, inside the skipped line, must stay empty.
    EXPECT_EQ(quads(), (Quads{{0, 0}, {8, 0}, {0, 34}})) << "the rest of the first line is dropped";
    EXPECT_EQ(context->textHeight, 51);
    finish();
    EXPECT_EQ(litAlong(20, 0, 24), std::vector<uint32_t>{});
    EXPECT_EQ(litAlong(40, 0, 24), Range(4, 8));
}

TEST_F(MojiDraw, EdgesOutlineTheGlyphsInTheEdgeColour) {
    context->edge = 1;
    context->edgeColour[0] = 255;  // red
    openPass();
    context->printAt(0, 0, 0xffffffffu, "B");  // ink at x 4 to 7
    finish();
    EXPECT_EQ(rgb(5, 8), kWhite) << "inside the ink: the text colour";
    // Beside the ink, three of the eight neighbours are lit: 5/9 edge colour.
    const uint32_t beside = rgb(3, 8);
    // Text and edge colour both have full red, so only green and blue show the mix. The edge share
    // is 1 - (3 + 1) / 9 = 5/9, which leaves 4/9 of 255, or 113, from the white text.
    EXPECT_EQ(beside >> 16, 0xffu);
    EXPECT_NEAR(static_cast<int>(beside >> 8 & 0xff), 113, 3);
    EXPECT_NEAR(static_cast<int>(beside & 0xff), 113, 3);
    EXPECT_EQ(rgb(1, 8), kBlack) << "no ink around";
    // The same glyph without the edge shows that the colour at column 3 came from the outline and
    // not from the glyph itself.
    context->edge = 0;
    openPass();
    context->printAt(0, 0, 0xffffffffu, "B");
    finish();
    EXPECT_EQ(rgb(3, 8), kBlack) << "no outline without the edge";
}

TEST_F(MojiDraw, TheBatchIsFlushedWhenFullAndEveryGlyphIsDrawn) {
    // At this size a half-width character is one pixel wide, so 100 fit on a line and glyph 400
    // lands on column 99 of the last row, 7.
    context->charWidth = 2;
    context->charHeight = 2;
    context->lineHeight = 2;
    std::string text;
    for (int line = 0; line < 4; ++line) text += std::string(100, 'A') + "\n";
    openPass();
    context->printAt(0, 0, 0xffffffffu, text.c_str());
    const std::vector<RecordedDraw> draws = recordedDraws();
    // 4 x 100 glyphs fill one batch of 384 and leave 16 for a second.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices.size(), 384u * 6);
    EXPECT_EQ(draws[1].vertices.size(), 16u * 6);
    EXPECT_EQ(draws[0].topology, 2);
    finish();
    EXPECT_EQ(rgb(99, 7), kWhite) << "the 400th glyph";
    EXPECT_EQ(rgb(100, 7), kBlack);
    EXPECT_EQ(litAlong(1, 0, 110), Range(0, 100));
}

TEST_F(MojiDraw, RepeatedDashesAreJoinedInBothEncodings) {
    struct Case {
        bool shiftJis;
        const char* text;
        bool join;
        // Where the second dash must start. Unjoined dashes stand a full width apart, at 16. That
        // also holds with joining on when the two dashes are different characters.
        float secondX;
    } cases[] = {
        // First dash: pulled back by 16 - 16/16 × (3 × 5); second: by 16 - 3 after 2 more.
        {false, "\xE3\x83\xBC\xE3\x83\xBC", true, 15},
        {false, "\xE2\x94\x80\xE2\x94\x80", true, 5},
        {true, "\x84\x9F\x84\x9F", true, 15},
        {true, "\x81\x5B\x81\x5B", true, 5},
        {false, "\xE3\x83\xBC\xE3\x83\xBC", false, 16},
        {false, "\xE3\x83\xBC\xE2\x94\x80", true, 16},
    };
    for (const Case& c : cases) {
        load(c.shiftJis);
        // Set after load, which replaces the context.
        context->joinDashes = c.join ? 1 : 0;
        openPass();
        context->printAt(0, 0, 0xffffffffu, c.text);
        const auto q = quads();
        ASSERT_EQ(q.size(), 2u) << c.text;
        EXPECT_FLOAT_EQ(q[1].first, c.secondX) << c.text;
        finish();
    }
}

TEST_F(MojiDraw, AMissingGlyphMovesThePenWithoutDrawing) {
    openPass();
    context->printAt(0, 0, 0xffffffffu, "AZA\xE3\x81\x81" "A");
    using Quads = std::vector<std::pair<float, float>>;
    // Z and the missing full-width character still advance by 8 and by 16: the pen goes 0, 8, 16,
    // 24, 40.
    EXPECT_EQ(quads(), (Quads{{0, 0}, {16, 0}, {40, 0}}));
    finish();
}

TEST_F(MojiDraw, OutsideAPassTextIsLaidOutAndDiscarded) {
    context->printAt(0, 0, 0xffffffffu, "AB");
    EXPECT_EQ(context->x, 16);
    // Nothing may stay waiting in the batch, or it would turn up in the next pass.
    EXPECT_EQ(context->batchCount, 0);
    // The other way to have nowhere to draw: a pass is open but the context has no renderer.
    context->renderer = nullptr;
    openPass();
    context->printAt(0, 0, 0xffffffffu, "AB");
    EXPECT_TRUE(recordedDraws().empty());
    finish();
    EXPECT_EQ(rgb(3, 3), kBlack);
}

TEST_F(MojiDraw, NoDrawLaysOutWithoutDrawing) {
    context->noDraw = 1;
    openPass();
    context->printAt(0, 0, 0xffffffffu, "ABAB");
    EXPECT_EQ(context->x, 32);
    EXPECT_TRUE(recordedDraws().empty());
    finish();
}

TEST_F(MojiDraw, FormattingIsBoundedAndANullFormatDrawsNothing) {
    context->charWidth = 0.25f;
    context->charHeight = 1;
    const std::string longText(3000, 'A');
    openPass();
    context->printfAt(0, 0, 0xffffffffu, "%s", longText.c_str());
    // Summed over all draws, because text this long fills more than one batch.
    size_t glyphs = 0;
    for (const RecordedDraw& draw : recordedDraws()) glyphs += draw.vertices.size() / 6;
    // One place in the buffer goes to the terminating zero; the rest of the 3000 characters is cut
    // off.
    EXPECT_EQ(glyphs, CMojiTextContext::kFormatBufferSize - 1);
    finish();

    openPass();
    const char* noFormat = nullptr;
    context->printf(0, 0, 0.5f, 0xffffffffu, noFormat);
    context->drawFormatted(noFormat);
    EXPECT_TRUE(recordedDraws().empty());
    // Proves that the context still draws after the null formats, so the empty result above isn't
    // due to its state.
    context->drawFormatted("%c%c", 'A', 'B');
    EXPECT_EQ(quads().size(), 2u);
    finish();
}

int32_t g_Calls = 0;
// Returning 0 without moving the pen leaves the character to the normal path; a nonzero result
// takes the character over, and the result becomes its advance.
int32_t Escapes(uint64_t code, float* x, float* y, float*, float*, float*, bool drawing, const char**) {
    ++g_Calls;
    EXPECT_TRUE(drawing);
    if (code == 0x0B05) {
        *y += 20;  // the escape moves the pen down, with no advance
        return 0;
    }
    if (code == 'B') return 20;
    (void)x;
    return 0;
}

TEST_F(MojiDraw, TheGlyphCallbackMovesThePenAndTakesCharacters) {
    context->glyphCallback = &Escapes;
    // The counter is global, so it starts from 0 here even if the test is run again in the same
    // process.
    g_Calls = 0;
    openPass();
    context->printAt(0, 0, 0xffffffffu, "A\x0B\x05" "AB" "A");
    using Quads = std::vector<std::pair<float, float>>;
    // A is drawn at 0. The escape drops y to 20 and draws nothing, so the next A starts at (8,
    // 20). B would stand at 16 but is taken over with an advance of 20, which puts the last A at
    // 36.
    EXPECT_EQ(quads(), (Quads{{0, 0}, {8, 20}, {36, 20}}));
    // One call for each character, with the two bytes 0B 05 counting as one.
    EXPECT_EQ(g_Calls, 5);
    finish();
}

TEST_F(MojiDraw, AColourAtlasIsDrawnInItsOwnColours) {
    MojiFontFile spec = TestFont(false);
    spec.colourImage = 1;
    fixtures::TgaFile tga;
    tga.width = 64;
    tga.height = 64;
    tga.depth = 32;
    // The bytes are stored blue, green, red, alpha, so this is the colour 0xc04020.
    for (uint32_t i = 0; i < 64u * 64; ++i) tga.pixels.insert(tga.pixels.end(), {0x20, 0x40, 0xc0, 0xff});
    spec.image = fixtures::MakeTgaFile(tga);
    const std::vector<uint8_t> bytes = fixtures::MakeMojiFontFile(spec);
    context.reset();
    font = std::make_unique<CMojiFont>();
    ASSERT_TRUE(font->loadFromMemory(bytes.data(), bytes.size()));
    context = std::make_unique<CMojiTextContext>(font.get());
    context->renderer = renderer;
    openPass();
    context->printAt(0, 0, 0xffffffffu, "B");
    finish();
    // Column 1 lies left of B's ink in the plain font and would be black there.
    EXPECT_EQ(rgb(1, 1), 0xc04020u) << "the texel, not its coverage";
}

TEST_F(MojiDraw, FontsLoadThroughTheFileManager) {
    fixtures::TempFolder folder;
    const auto path = folder.path() / "font.bin";
    fixtures::WriteFileBytes(path, fixtures::MakeMojiFontFile(TestFont(false)));
    const FileInitParams params = {16, 1, 1, 1, nullptr};
    InitFile(&params);
    CMojiFont loaded;
    CMojiTextContext fromFile(&loaded);
    // The context is built on a font that isn't loaded yet. Loading through the context has to
    // bring both of them up to date, which the checks after TermFile confirm.
    EXPECT_EQ(fromFile.loaded, 0);
    Zant::File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, path.c_str(), 4, Zant::File::kFileOpenRead, 0, Zant::File::kFileCacheBypass);
    fromFile.loadFont(handle);
    // Released before the variable is used for the second file and before the file manager stops.
    handle.reset();
    CMojiFont missing;
    g_FileMgr->open(&handle, (folder.path() / "none.bin").c_str(), 4, Zant::File::kFileOpenRead, 0,
                    Zant::File::kFileCacheBypass);
    missing.load(handle);
    // The drawing at the end comes after this, so a loaded font must work without the file
    // manager.
    TermFile();
    EXPECT_EQ(fromFile.loaded, 1);
    EXPECT_EQ(fromFile.baseWidth, 16);
    EXPECT_EQ(loaded.glyphCount, 6u);
    // Stops the test before pages[0] is read from an empty list.
    ASSERT_EQ(loaded.pages.size(), 1u);
    EXPECT_EQ(loaded.pages[0]->width, 64);
    EXPECT_EQ(missing.loaded, 0);
    fromFile.renderer = renderer;
    openPass();
    fromFile.printAt(0, 0, 0xffffffffu, "B");
    finish();
    EXPECT_EQ(litAlong(8, 0, 16), Range(4, 8));
}

// ---------------------------------------------------------------- the scalable font

class ScalableDraw : public MojiDraw {
protected:
    void SetUp() override {
        MojiDraw::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Opened only to see whether the face is there; without it these tests are skipped rather
        // than failed.
        FILE* face = std::fopen(platform::font::kStandInFacePath, "rb");
        if (!face) GTEST_SKIP() << "the stand-in face is not installed (scripts/install-deps.sh)";
        std::fclose(face);
    }
    // Every lit texel of a page lies inside the rectangle; true when some does.
    static bool InkOnlyWithin(const CMojiFontScalableWin::stcFontSurface& surface, uint32_t x0, uint32_t y0,
                              uint32_t x1, uint32_t y1, bool* outside) {
        bool any = false;
        *outside = false;
        for (uint32_t y = 0; y < 4096; ++y) {
            const uint8_t* row = surface.pixels + size_t{y} * 4096;
            for (uint32_t x = 0; x < 4096; ++x) {
                if (!row[x]) continue;
                // The right and lower bounds are exclusive. Callers check both results, because an
                // empty page has no ink outside the rectangle either.
                if (x >= x0 && x < x1 && y >= y0 && y < y1) any = true;
                else *outside = true;
            }
        }
        return any;
    }
};

TEST_F(ScalableDraw, GlyphsRenderIntoTheirCellsOnce) {
    scalable = std::make_unique<CMojiFontScalable>();
    ASSERT_TRUE(scalable->create(nullptr, "A Face Nobody Installed", 64, 64, 64, 64));
    EXPECT_STREQ(platform::font::FaceFamilyName(scalable->font), "IPAGothic");
    ASSERT_EQ(scalable->pages.size(), 1u);
    EXPECT_EQ(scalable->pages[0]->width, 4096);
    // Glyphs are numbered in the order they're first asked for, starting at 1. Asking for あ again
    // returns 1 and renders nothing new.
    EXPECT_EQ(scalable->findGlyph(kHiraganaA), 1);
    EXPECT_EQ(scalable->findGlyph('A'), 2);
    EXPECT_EQ(scalable->findGlyph(kHiraganaA), 1);
    EXPECT_EQ(scalable->glyphs.size(), 4u);
    bool outside = false;
    // Cells are 64 wide, so glyphs 1 and 2 fill columns 64 to 191 of the first row of cells.
    EXPECT_TRUE(InkOnlyWithin(scalable->surfaces[0], 64, 0, 192, 64, &outside));
    EXPECT_FALSE(outside);
    // Full coverage is 64 of 65 levels: 251.
    uint8_t highest = 0;
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 64; x < 128; ++x) highest = std::max(highest, scalable->surfaces[0].pixels[y * 4096 + x]);
    }
    // 64 / 65 x 255 = 251, so even solid ink doesn't reach 255.
    EXPECT_EQ(highest, 251);
    EXPECT_GT(scalable->getGlyph(1)->widthMinusOne, 50) << "a full-width advance";
    // The device holds what the page holds.
    const std::vector<uint8_t> texels = gra_test::ReadTextureBytes(scalable->surfaces[0].texture->texture);
    ASSERT_EQ(texels.size(), 4096u * 4096);
    EXPECT_EQ(0, std::memcmp(texels.data(), scalable->surfaces[0].pixels, 64 * 4096));
}

TEST_F(ScalableDraw, GlyphsLargerThanTheirCellsAreClipped) {
    scalable = std::make_unique<CMojiFontScalable>();
    // The face is 64 pixels high but a cell only 16, so the glyph is bound to run over. Cell 1
    // spans columns 16 to 31.
    ASSERT_TRUE(scalable->create(nullptr, "IPAGothic", 64, 64, 16, 16));
    ASSERT_EQ(scalable->findGlyph(0xE6BCA2), 1);  // a wide, tall kanji at 64 pixels
    bool outside = false;
    EXPECT_TRUE(InkOnlyWithin(scalable->surfaces[0], 16, 0, 32, 16, &outside));
    EXPECT_FALSE(outside) << "ink beyond cell 1";
}

TEST_F(ScalableDraw, CellsRunOntoANewPage) {
    scalable = std::make_unique<CMojiFontScalable>();
    // A page of 4096 holds 4 x 4 cells of 1024. Cell 0 takes no character, so the 15 letters use
    // cells 1 to 15 and the next character, 16, opens the second page.
    ASSERT_TRUE(scalable->create(nullptr, "IPAGothic", 32, 32, 1024, 1024));
    for (uint64_t c = 'A'; c < 'A' + 15; ++c) ASSERT_GT(scalable->findGlyph(c), 0);
    EXPECT_EQ(scalable->pages.size(), 1u) << "cells 0 to 15 on the first page";
    EXPECT_EQ(scalable->findGlyph('a'), 16);
    EXPECT_EQ(scalable->pages.size(), 2u);
    int32_t x, y, page;
    scalable->getGlyphCell(16, &x, &y, &page);
    EXPECT_EQ(page, 1);
    bool outside = false;
    // Cell 16 is the first on its page, so its ink lies in the top left cell there.
    EXPECT_TRUE(InkOnlyWithin(scalable->surfaces[1], 0, 0, 1024, 1024, &outside));
    EXPECT_FALSE(outside);
}

TEST_F(ScalableDraw, TextDrawsFromTheRenderedGlyphs) {
    scalable = std::make_unique<CMojiFontScalable>();
    ASSERT_TRUE(scalable->create(nullptr, "IPAGothic", 32, 32, 32, 32));
    CMojiTextContext text(scalable.get());
    ASSERT_EQ(text.loaded, 1);
    text.renderer = renderer;
    text.lineHeight = 33;
    openPass();
    text.printAt(0, 0, 0xffffffffu, "\xE3\x81\x82" "A");  // あA
    // A full-width 32 and a half-width 16.
    EXPECT_EQ(text.x, 48);
    finish();
    uint32_t litLeft = 0, litRight = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        // The glyphs are antialiased, so pixels brighter than half are counted; litAlong would
        // reject the grey ones.
        for (uint32_t x = 0; x < 32; ++x) litLeft += (rgb(x, y) & 0xff) > 128;
        for (uint32_t x = 32; x < 48; ++x) litRight += (rgb(x, y) & 0xff) > 128;
    }
    EXPECT_GT(litLeft, 40u);
    EXPECT_GT(litRight, 20u);
    // Row 40 lies below the 32 rows of the characters.
    for (uint32_t x = 0; x < 64; ++x) EXPECT_EQ(rgb(x, 40), kBlack) << x;
}

TEST_F(ScalableDraw, AFontFileNamesItsFaces) {
    fixtures::TempFolder folder;
    const auto path = folder.path() / "face.ttf";
    std::FILE* in = std::fopen(platform::font::kStandInFacePath, "rb");
    std::vector<uint8_t> face;
    // c is an int so that EOF stays distinct from a byte of 0xff.
    for (int c; (c = std::fgetc(in)) != EOF;) face.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
    fixtures::WriteFileBytes(path, face);
    const FileInitParams params = {16, 1, 1, 1, nullptr};
    InitFile(&params);
    {
        // The fonts hold the file's handle: they go before the file system stops.
        CMojiFontScalable fromFile;
        // Draws the face from a file of its own. The copy in the temporary folder makes sure it's
        // read through the file manager.
        EXPECT_TRUE(fromFile.create(path.c_str(), "IPAGothic", 32, 32, 32, 32));
        EXPECT_TRUE(fromFile.fontFile);
        EXPECT_NE(fromFile.fontResource, nullptr);
        EXPECT_EQ(fromFile.findGlyph('A'), 1);
        CMojiFontScalable missingFile;
        EXPECT_TRUE(missingFile.create((folder.path() / "none.ttf").c_str(), "IPAGothic", 32, 32, 32, 32))
            << "a missing font file leaves the face name to decide";
        EXPECT_FALSE(missingFile.fontFile);
        EXPECT_EQ(missingFile.findGlyph('A'), 1);
    }
    TermFile();
}

}  // namespace
}  // namespace framework_test
