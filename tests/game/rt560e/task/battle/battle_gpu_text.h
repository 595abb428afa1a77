#pragma once
// What the game tasks' drawn tests share: the text core over the
// presentation layer's bitmap font (every character a 14-wide cell), fonts
// of blocks (light, or in the text's colour) that need no font file,
// textures made from plain ARGB pixels and the window frame sheet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"

namespace battlegpu {

class OneGlyphFont : public clsTextFont {
public:
    explicit OneGlyphFont(const clsFont_ffm* font) : font(font) {}
    int32_t mClassifyChar(uint8_t) const override { return 1; }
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

// Every glyph but the space is a light block inset 2 pixels in its
// kBlockGlyph-wide cell, whatever the text's colour.
inline constexpr int32_t kBlockGlyph = 14;
class BlockFont : public clsTextFont {
public:
    int32_t mClassifyChar(uint8_t) const override { return 1; }
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
    uint32_t mToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t*, int32_t, int32_t,
                    int32_t) const override {
        if (code == ' ') return;
        tovDrawRect(x + 2, y + 2, static_cast<float>(depth) / 65535.0f, kBlockGlyph - 4, 16, 0xF0F0F080, 0x1000, 0, 1);
    }
    int32_t mGetAdvance(uint32_t) const override { return kBlockGlyph; }
    int32_t mGetAltAdvance(uint32_t code) const override { return mGetAdvance(code); }
};

// BlockFont's blocks drawn as the game's glyph font draws its glyphs: on the
// text's layer (layer x 4096 in the sort key), at its depth, alpha-blended
// and without writing depth, in the text's colour. A text on a layer below a
// backdrop drawn later is covered by it, as in the game.
class GlyphLayerFont : public BlockFont {
public:
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t, int32_t,
                    int32_t layer) const override {
        if (code == ' ' || colour == nullptr) return;
        tovDrawRect(x + 2, y + 2, static_cast<float>(depth) / 65536.0f, kBlockGlyph - 4, 16, gPackColor(colour),
                    static_cast<uint16_t>(static_cast<uint32_t>(layer) * 4096u), 1, 0);
    }
};

// BlockFont's blocks in the colour their text is drawn in (128 full), on the
// text's own layer, so that a text's colour shows over the window it sits in.
class ColourBlockFont : public BlockFont {
public:
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t, int32_t,
                    int32_t layer) const override {
        if (code == ' ' || colour == nullptr) return;
        gDrawRect(x + 2, y + 2, depth, kBlockGlyph - 4, 16, colour, layer);
    }
};

// A font whose glyphs can be read back: each character of kBarChars is a
// light bar, kBlockGlyph - 4 wide from 2 pixels into its cell, as many pixels
// high as 2 + 2 x its place in kBarChars (digits 2 to 20, 'x' 22); any other
// character is drawn as nothing.
inline constexpr const char* kBarChars = "0123456789x";
class BarFont : public BlockFont {
public:
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t*, int32_t, int32_t,
                    int32_t) const override {
        for (int32_t i = 0; kBarChars[i] != '\0'; ++i) {
            if (gPackedCode(static_cast<uint8_t>(kBarChars[i])) != code) continue;
            tovDrawRect(x + 2, y + 2, static_cast<float>(depth) / 65535.0f, kBlockGlyph - 4, 2 + 2 * i, 0xF0F0F080,
                        0x1000, 0, 1);
            return;
        }
    }
};
// The text a BarFont line drawn from (x, y) shows: cell after cell, the
// height of the lit run down the middle column of the cell (its top within
// the line's first 8 rows), up to the first cell that shows none.
// `lit(px, py)` tells a lit pixel.
template <class Lit>
std::string ReadBars(Lit lit, int32_t x, int32_t y, int32_t maxCells = 8) {
    std::string text;
    for (int32_t cell = 0; cell < maxCells; ++cell) {
        const int32_t px = x + kBlockGlyph * cell + kBlockGlyph / 2;
        int32_t top = y;
        while (top < y + 8 && !lit(px, top)) ++top;
        int32_t height = 0;
        while (height < 24 && lit(px, top + height)) ++height;
        const int32_t i = height / 2 - 1;
        if (height == 0 || height % 2 != 0 || i >= static_cast<int32_t>(std::char_traits<char>::length(kBarChars)))
            break;
        text += kBarChars[i];
    }
    return text;
}

// A w x h texture of the pixels (ARGB, row by row), kept in `store`.
inline clsTovTexture* MakeImage(std::vector<std::unique_ptr<clsTovTexture>>& store, int w, int h,
                                const std::vector<uint32_t>& argb, const char* name) {
    std::vector<uint8_t> bytes;
    for (uint32_t c : argb) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
    Zant::Gra::CGraTexPtr engine =
        g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h), uint32_t(bytes.size()),
                                   Zant::Gra::kTexFormatB8G8R8A8, 0, name, 0, false, false);
    EXPECT_TRUE(engine);
    store.push_back(std::make_unique<clsTovTexture>());
    clsTovTexture* texture = store.back().get();
    texture->mAppendFrame(engine.get());
    texture->mWidth = w;
    texture->mHeight = h;
    return texture;
}

// The window frame sheet of the drawn tests' texture 9: 32 x 32 texels, its
// centre 8 x 8 kFrameCentre (blue) and the rest kFrameEdge (red), kept in
// `store`. The nine frame parts of the first skin (10321-10329, each 10 x 6
// on screen) are added to `parts`, the middle one on the centre and the
// others on the edge; the caller sorts and binds its parts.
inline constexpr uint32_t kFrameEdge = 0xFFC00000;
inline constexpr uint32_t kFrameCentre = 0xFF0000A0;
inline clsTovTexture* MakeWindowFrameSheet(std::vector<std::unique_ptr<clsTovTexture>>& store,
                                           std::vector<stcTextureInfo>& parts, const char* name) {
    std::vector<uint32_t> sheet(32 * 32, kFrameEdge);
    for (int y = 12; y < 20; ++y) {
        for (int x = 12; x < 20; ++x) sheet[size_t(y) * 32 + size_t(x)] = kFrameCentre;
    }
    for (int32_t i = 0; i < 9; ++i) {
        const bool centre = i == 4;
        parts.push_back({10321 + i, centre ? 12 : 0, centre ? 12 : 0, 8, 8, 10, 6});
    }
    return MakeImage(store, 32, 32, sheet, name);
}

}  // namespace battlegpu
