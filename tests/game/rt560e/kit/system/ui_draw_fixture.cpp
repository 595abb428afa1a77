/*
 * Turns what UI code draws into plain values a test can compare. SetUp installs 64 textures, a
 * texture lookup and a recording font in the global hooks, and TearDown takes them out again.
 * Quads come back through take(), which converts the queued packets to pixels and then ends the
 * frame. Text comes back through glyphCodes(), which ends the frame in the same way and empties
 * the font's record, so each call reports only what was drawn since the last.
 */
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

#include <algorithm>
#include <cmath>

#include "game/rt560e/kit/system/text_2d.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"

namespace ui_test {

namespace {
// take() casts the raw vertex memory of a packet to this layout, so the order and size of the
// fields must match what the draw code writes.
struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};

// The texture lookup is a plain function without a context argument and finds the running fixture
// through this pointer.
UiDrawTest* g_Current = nullptr;

clsTovTexture* Texture(int32_t id) {
    if (!g_Current || id < 0 || id >= 64 || g_Current->missingTexture(id)) return nullptr;
    return g_Current->textureOf(id);
}

// Maps -1..1 to pixels, with half as half the screen size: at 480, an ndc of 0 gives 480 and 1
// gives 960. Rounding removes the float error of the way there. Py also flips the axis, so an ndc
// of 1 is row 0.
int32_t Px(float ndc, float half) { return static_cast<int32_t>(std::lround((ndc + 1.0f) * half)); }
int32_t Py(float ndc, float half) { return static_cast<int32_t>(std::lround((1.0f - ndc) * half)); }
}  // namespace

int32_t RecordingFont::mClassifyChar(uint8_t b) const {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return 1;
    if (b == ' ' || b == '\'' || b == '-' || (b >= '0' && b <= '9') || b == '_') return 2;
    return 0;
}

// Judges by the lead byte alone: 0xE3 gives 3. Continuation bytes, 0x80 to 0xBF, are not rejected
// and give 2.
int32_t RecordingFont::mUtf8Length(uint8_t b) const {
    if (b < 0x80) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b <= 0xF7) return 4;
    if (b <= 0xFB) return 5;
    if (b < 0xFE) return 6;
    return -1;
}

uint32_t RecordingFont::mToFullWidth(uint32_t code, uint8_t c) const {
    if (c == ',') return gPackedCode(0xFF0C);
    if (c == '-') return gPackedCode(0xFF0D);
    if (c == '.') return gPackedCode(0xFF0E);
    if (c == ':') return gPackedCode(0xFF1A);
    return mAlnumToFullWidth(code, c);
}

uint32_t RecordingFont::mAlnumToFullWidth(uint32_t code, uint8_t c) const {
    // One formula serves digits and capitals because both blocks keep their ASCII distance: 'A' is
    // 17 past '0', and 0xFF10 + 17 is 0xFF21, the full-width A.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return gPackedCode(0xFF10 + (c - '0'));
    if (c >= 'a' && c <= 'z') return gPackedCode(0xFF41 + (c - 'a'));
    return code;
}

uint32_t RecordingFont::mNarrowPunct(uint32_t code) const {
    if (code == gPackedCode(0xFF0E)) return gPackedCode('.');
    if (code == gPackedCode(0xFF0C)) return gPackedCode(',');
    return code;
}

void RecordingFont::mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t, const int32_t*, int32_t cellWidth,
                               int32_t cellHeight, int32_t) const {
    glyphs.push_back({code, x, y, cellWidth, cellHeight, mHalfWidth});
}

int32_t RecordingFont::mGetAdvance(uint32_t code) const {
    // Tested before the ASCII range, which would otherwise give this letter 10 like its
    // neighbours.
    if (code == gPackedCode('i')) return 4;
    if (code >= 0x20000000 && code <= 0x7F000000) return 10;
    if ((code >> 24) == 0xC3) return 13;
    return 24;
}

// One more than the normal advance, so a test can tell which of the two was used.
int32_t RecordingFont::mGetAltAdvance(uint32_t code) const { return mGetAdvance(code) + 1; }

void UiDrawTest::SetUp() {
    PacketTest::SetUp();
    textures = std::make_unique<clsTovTexture[]>(64);
    for (int32_t i = 0; i < 64; ++i) {
        textures[i].mWidth = 256;
        textures[i].mHeight = 256;
    }
    g_Current = this;
    stcUiSources sources{};
    sources.mGetTexture = Texture;
    gSetUiSources(sources);
    gSetTextFont(&font);
}

void UiDrawTest::TearDown() {
    gSetTextFont(nullptr);
    gSetUiSources(stcUiSources{});
    // The bound table points into rows, a member of this fixture, so it is unbound before the
    // fixture goes.
    gBindTextureInfoTable(nullptr, 0);
    g_Current = nullptr;
    PacketTest::TearDown();
}

void UiDrawTest::setParts(std::vector<stcTextureInfo> parts) {
    rows = std::move(parts);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
    gBindTextureInfoTable(rows.data(), static_cast<int32_t>(rows.size()));
}

std::vector<Quad> UiDrawTest::take() {
    std::vector<Quad> out;
    for (uint64_t i = 0; i < manager().mGetQueuedCount(); ++i) {
        const stcDrawPacket* packet = manager().mGetQueued(i);
        Quad q{};
        q.texture = packet->mTexture;
        // The layer is the top 16 bits of the 64-bit sort key.
        q.layer = static_cast<uint16_t>(packet->mSortKey >> 48);
        q.depth = packet->mDepth;
        float x0, y0, x1, y1;
        if (packet->mKind == kTovPacketColor) {
            const auto* v = static_cast<const ColorVertex*>(packet->mVertices);
            // Vertex 0 is the top left corner and vertex 3 the bottom right. Vertex 2 lies on the
            // bottom edge and supplies the lower colour of a gradient.
            x0 = v[0].x, y0 = v[0].y, x1 = v[3].x, y1 = v[3].y;
            q.top = v[0].color;
            q.bottom = v[2].color;
        } else {
            const auto* v = static_cast<const SpriteVertex*>(packet->mVertices);
            x0 = v[0].x, y0 = v[0].y, x1 = v[3].x, y1 = v[3].y;
            q.top = v[0].color;
            q.bottom = v[2].color;
            const float tw = packet->mTexture ? static_cast<float>(packet->mTexture->mWidth) : 1.0f;
            const float th = packet->mTexture ? static_cast<float>(packet->mTexture->mHeight) : 1.0f;
            // Texture coordinates become texels: 0.25 on a 256 wide texture gives 64. Without a
            // texture the scale is 1.
            q.u = static_cast<int32_t>(std::lround(v[0].u * tw));
            q.v = static_cast<int32_t>(std::lround(v[0].v * th));
            q.tw = static_cast<int32_t>(std::lround((v[3].u - v[0].u) * tw));
            q.th = static_cast<int32_t>(std::lround((v[3].v - v[0].v) * th));
        }
        q.x = Px(x0, 480.0f);
        q.y = Py(y0, 272.0f);
        // The size is the difference of the rounded edges, so quads that share an edge stay flush
        // in pixels.
        q.w = Px(x1, 480.0f) - q.x;
        q.h = Py(y1, 272.0f) - q.y;
        out.push_back(q);
    }
    // Flushed only after the loop, which still reads the queued packets.
    manager().mFlushPackets();
    nextFrame();
    return out;
}

std::vector<uint32_t> UiDrawTest::glyphCodes(std::vector<int32_t>* lines) {
    take();
    std::vector<uint32_t> codes;
    for (const Glyph& glyph : font.glyphs) {
        codes.push_back(glyph.code);
        // A y is added only when it differs from the last one, so a line takes one entry however
        // many glyphs it has. The caller's vector is not cleared first.
        if (lines != nullptr && (lines->empty() || lines->back() != glyph.y)) lines->push_back(glyph.y);
    }
    font.glyphs.clear();
    return codes;
}

std::vector<uint32_t> UiDrawTest::glyphCodesOf(std::initializer_list<const char*> texts, int32_t size) {
    font.glyphs.clear();
    const int32_t colour[4] = {128, 128, 128, 128};
    // The expected text goes through the same drawing path as the tested code, so both sides get
    // the same character conversion. Position and colour do not matter, as only the codes are
    // returned.
    for (const char* text : texts) gDrawText(0, 0, size, colour, text, 7, 0);
    return glyphCodes();
}

}  // namespace ui_test
