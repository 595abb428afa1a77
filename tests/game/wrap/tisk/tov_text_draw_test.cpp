// The fonts' drawing without a device: each glyph, icon and text character
// must queue exactly the packet a sprite of the expected arguments queues
// (texture, texel rectangle, packed colour, layer, depth, blend).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "tests/game/wrap/tisk/packet_fixture.h"

namespace {

// What a queued packet shows: enough to tell two sprites apart.
struct Shown {
    int32_t kind = -1;
    const clsTovTexture* texture = nullptr;
    float depth = 0;
    uint64_t sortKey = 0;
    // The raw bits of each vertex, copied out because the packets are dropped before the
    // comparison.
    std::vector<uint32_t> vertexWords;
    // Textures compare by address and floats exactly, so two sprites match only when their
    // arguments give identical bits.
    bool operator==(const Shown&) const = default;
};

// Gives each test a text font of 16-texel cells and an icon texture in slot 1. The font state is
// global, so TearDown has to undo what SetUp installs.
class TextDrawTest : public packet_test::PacketTest {
protected:
    void SetUp() override {
        PacketTest::SetUp();
        tovSetCodeTables(g_TovJisToUnicodeTable, g_TovUnicodeToJisTable);
        // 64 texels over 16-texel cells give four columns, so glyph 5 lands at column 5 % 4 = 1,
        // row 5 / 4 = 1.
        fontTexture.mWidth = 64;
        fontTexture.mHeight = 64;
        iconTexture.mWidth = 128;
        iconTexture.mHeight = 32;
        // A 16-byte header followed by 200 two-byte entries, low byte first; codes left at zero
        // show glyph 0.
        sjis.assign(16 + 2 * 200, 0);
        sjis[0] = 200;
        sjis[3] = 16;
        sjis[4] = 16;
        sjis[16 + 2 * 0x21] = 5;  // 'A' shows glyph 5: column 1, row 1
        tovTextFontSetup(&fontTexture, sjis.data(), 2);
        tovSetTextCellSize(16, 16);
        tovSetTextIconTexture(&iconTexture, 1);
        tovFontInit(4);
    }
    void TearDown() override {
        tovClearTextIcons();
        tovTextTerm();
        // The texture and table are members of this fixture, so the font is handed nulls here
        // before they are destroyed.
        tovTextFontSetup(nullptr, nullptr, 0);
        tovTextTerm();
        PacketTest::TearDown();
    }

    // The packets the call queued, then dropped.
    template <class Draw>
    std::vector<Shown> shown(Draw draw) {
        // Packets queued earlier would otherwise be counted as this call's own.
        tovDropPackets();
        draw();
        std::vector<Shown> out;
        for (uint64_t i = 0; i < manager().mGetQueuedCount(); ++i) {
            const stcDrawPacket* p = manager().mGetQueued(i);
            Shown s{p->mKind, p->mTexture, p->mDepth, p->mSortKey, {}};
            // A sprite vertex takes six 32-bit words, and a vertex of the other kinds is read as
            // four.
            const size_t words = p->mVertexCount * (p->mKind == kTovPacketSprite ? 6 : 4);
            s.vertexWords.resize(words);
            std::memcpy(s.vertexWords.data(), p->mVertices, words * 4);
            out.push_back(s);
        }
        tovDropPackets();
        return out;
    }

    // Only the sizes are filled in, as no texel is ever sampled.
    clsTovTexture fontTexture;
    clsTovTexture iconTexture;
    std::vector<uint8_t> sjis;
};

constexpr stcTovColour kColour = {0x11, 0x22, 0x33, 0x44};
constexpr uint32_t kPacked = 0x33221144;  // blue, green, red, alpha from the top byte down

TEST_F(TextDrawTest, GlyphRectIsASpriteOfLayerTimes4096AtItsMagnitude) {
    struct Case {
        int32_t width, height, layer, depth;
        uint16_t sortLayer;
        float spriteDepth;
    };
    // Depth is 16.16 fixed point, so 0x4000 / 0x10000 = 0.25. The layer is multiplied by 4096, so
    // 3 gives 0x3000, while 16 gives 0x10000, whose low 16 bits are 0.
    const Case cases[] = {
        {24, 24, 1, 0x8000, 0x1000, 0.5f},
        {-24, 30, 3, 0x4000, 0x3000, 0.25f},
        {20, -40, 16, 0x2000, 0x0000, 0.125f},  // layer 16 wraps to 0 in 16 bits
    };
    for (const Case& c : cases) {
        const auto got = shown([&] {
            clsFont_ffm::mDrawGlyphRect(&fontTexture, kColour, 10, 20, c.depth, c.width, c.height, 32, 48, 16, 16,
                                        c.layer);
        });
        const auto want = shown([&] {
            // A negative size keeps the position and texel rectangle unchanged: -24 by 30 draws as
            // 24 by 30, without mirroring.
            tovDrawSprite(10, 20, c.spriteDepth, std::abs(c.width), std::abs(c.height), &fontTexture, 32, 48, 16, 16,
                          kPacked, c.sortLayer, 1, 0);
        });
        // Two empty lists would compare equal, so the count is checked first.
        ASSERT_EQ(got.size(), 1u) << c.layer;
        EXPECT_EQ(got, want) << c.layer;
    }
}

TEST_F(TextDrawTest, ShiftJisTextQueuesGlyphAndAtSignQuads) {
    const auto got = shown([&] { tovDrawText(100, 50, 0x8000, &kColour, "A@1", 1.0f, 1.0f, 0x2000, 0, 0, 1); });
    const auto want = shown([&] {
        // y offset 2; glyph 5 on a 64-texel texture of 16-texel cells is (16, 16).
        tovDrawSprite(100, 52, 0.5f, 16, 16, &fontTexture, 16, 16, 16, 16, kPacked, 0x2000, 1, 0);
        // 'A' advances half a cell; the at-sign icon in white at the text's alpha.
        tovDrawSprite(108, 52, 0.5f, 20, 13, &iconTexture, 84, 56, 18, 13, 0x80808044u, 0x2000, 1, 0);
    });
    EXPECT_EQ(got, want);
    // Without a font texture nothing is drawn.
    tovTextFontSetup(nullptr, sjis.data(), 2);
    EXPECT_TRUE(shown([&] { tovDrawText(0, 0, 0, &kColour, "A", 1.0f, 1.0f, 0x2000, 0, 0, 1); }).empty());
}

TEST_F(TextDrawTest, IconColourTakesAlpha64OnlyForTheDarkRecordItself) {
    // Same values at another address: the copy keeps its own alpha of 0x80 where the record itself
    // gives 0x40, so the choice goes by pointer and not by value.
    const stcTovColour darkCopy = g_TovTextDarkColour;
    const struct {
        const stcTovColour* colour;
        uint32_t iconColour;
    } cases[] = {
        {&g_TovTextDarkColour, 0x80808040u},
        {&darkCopy, 0x80808080u},
        {&kColour, 0x80808044u},
    };
    for (const auto& c : cases) {
        const auto got = shown([&] { tovDrawTextUtf8(0, 0, 0, c.colour, "@2", 1.0f, 1.0f, 0x100, 0, 1); });
        const auto want = shown([&] {
            tovDrawSprite(0, 2, 0.0f, 20, 13, &iconTexture, 42, 0, 18, 13, c.iconColour, 0x100, 1, 0);
        });
        EXPECT_EQ(got, want) << std::hex << c.iconColour;
    }
}

TEST_F(TextDrawTest, IconsDrawFromTheirSlotOrTheGivenTexture) {
    // Size 12 by 10, texel rectangle (4, 6, 8, 9), key 0x81A0, texture slot 1 and 3 units of extra
    // advance. The returned indices are used by the cases below, hence the assertions.
    ASSERT_EQ(tovAddTextIcon(12, 10, 4, 6, 8, 9, 0x81A0, 1, 3, 0), 0);
    ASSERT_EQ(tovAddTextIcon(12, 10, 4, 6, 8, 9, 0x81A1, 7, 3, 0), 1);  // a slot never made
    struct Case {
        const char* what;
        int32_t index;
        // Replaces the slot's texture when not null.
        clsTovTexture* given;
        clsTovTexture* drawn;
    };
    const Case cases[] = {
        {"own slot", 0, nullptr, &iconTexture},
        {"given texture", 0, &fontTexture, &fontTexture},
        {"slot outside: untextured", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The 14 by 11 passed here overrides the registered 12 by 10, and y 40 becomes 42 through
        // the offset of 2.
        const auto got = shown([&] { tovDrawTextIcon(30, 40, 0x8000, 14, 11, &kColour, c.index, c.given, 0x300); });
        const auto want =
            shown([&] { tovDrawSprite(30, 42, 0.5f, 14, 11, c.drawn, 4, 6, 8, 9, kPacked, 0x300, 1, 0); });
        EXPECT_EQ(got, want) << c.what;
    }
    // Only indices 0 and 1 are registered, so index 5 queues nothing.
    EXPECT_TRUE(shown([&] { tovDrawTextIcon(0, 0, 0, 1, 1, &kColour, 5, nullptr, 0); }).empty());

    int32_t x = 30;
    // True means no icon has the key 0x8199, and x stays put so the caller can draw the character
    // another way.
    EXPECT_TRUE(tovDrawTextIconByKey(&x, 40, 0x8000, &kColour, 0x300, 0x81, 0x99, 0));
    EXPECT_EQ(x, 30);
    // The two bytes join into the key 0x81A0. False reports that the icon was drawn, and x moves
    // on by its width plus the extra advance.
    const auto got = shown([&] { EXPECT_FALSE(tovDrawTextIconByKey(&x, 40, 0x8000, &kColour, 0x300, 0x81, 0xA0, 0)); });
    EXPECT_EQ(x, 30 + 12 + 3);
    // The icon is drawn at the x from before the advance, so 30 is written out, and it has its
    // registered size this time.
    const auto want = shown([&] { tovDrawSprite(30, 42, 0.5f, 12, 10, &iconTexture, 4, 6, 8, 9, kPacked, 0x300, 1, 0); });
    EXPECT_EQ(got, want);
}

}  // namespace
