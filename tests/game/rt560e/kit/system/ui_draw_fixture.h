#pragma once
// The interface drawing over the packet manager without a device: a part
// table and textures installed as the loading side installs them, a font
// that records its glyphs, and the queued quads read back in screen pixels.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

namespace ui_test {

// One queued quad: its texture (null for an untextured one), its screen
// rectangle (width negative when mirrored), its texel rectangle and colour.
struct Quad {
    const clsTovTexture* texture;
    int32_t x, y, w, h;
    int32_t u, v, tw, th;
    uint16_t layer;
    float depth;
    uint32_t top;     // vertex colours of the top-left and bottom-left corners
    uint32_t bottom;  // as the vertices hold them
};

struct Glyph {
    uint32_t code;
    int32_t x, y, w, h;
    uint8_t halfWidth;  // the switch as it stood when the glyph was drawn
};

// Advances 10 for ASCII (4 for "i"), 13 for C3 xx, 24 for anything else;
// the character services as the font manager answers them.
class RecordingFont : public clsTextFont {
public:
    int32_t mClassifyChar(uint8_t b) const override;
    int32_t mUtf8Length(uint8_t b) const override;
    uint32_t mToFullWidth(uint32_t code, uint8_t c) const override;
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t c) const override;
    uint32_t mNarrowPunct(uint32_t code) const override;
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t cellWidth,
                    int32_t cellHeight, int32_t layer) const override;
    int32_t mGetAdvance(uint32_t code) const override;
    int32_t mGetAltAdvance(uint32_t code) const override;

    mutable std::vector<Glyph> glyphs;
};

class UiDrawTest : public packet_test::PacketTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The part rows (sorted by the fixture).
    void setParts(std::vector<stcTextureInfo> rows);
    // Every queued quad of this frame, then a new frame.
    std::vector<Quad> take();
    // The texture of a texture id (ids 0-63 exist unless removed).
    clsTovTexture* texture(int32_t id) { return &textures[id]; }
    void removeTexture(int32_t id) { missing[id] = true; }
    // The codes of the glyphs drawn this frame (the frame is taken first),
    // forgotten afterwards; with `lines`, the y of each new line as well.
    std::vector<uint32_t> glyphCodes(std::vector<int32_t>* lines = nullptr);
    // The glyph codes of the texts drawn as plain text at size `size`.
    std::vector<uint32_t> glyphCodesOf(std::initializer_list<const char*> texts, int32_t size = 20);

public:
    bool missingTexture(int32_t id) const { return missing[id]; }
    clsTovTexture* textureOf(int32_t id) { return &textures[id]; }

protected:
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsTovTexture[]> textures;
    bool missing[64] = {};
    RecordingFont font;
};

}  // namespace ui_test
