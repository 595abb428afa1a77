// The game's vertex arrays drawn through the packet queue under the X server
// and read back at chosen pixels: the array's translation, its colour times
// the vertex colours (128 full), a texture, and an array longer than one
// packet carries. The camera is at identity: positions are clip positions.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace tov_vertexarray_gpu_test {

using tisk_test::Rgb;

// Clip x and y of a screen pixel (960 x 544).
float ClipX(float x) { return x / 480.0f - 1.0f; }
float ClipY(float y) { return 1.0f - y / 272.0f; }

class VertexArrayGpuTest : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        started = startPresentation();
    }
    void TearDown() override {
        white.reset();
        red.reset();
        engineTextures.clear();
        if (started) stopPresentation();
        GraphicsTest::TearDown();
    }

    std::unique_ptr<clsTovTexture> solid(uint8_t b, uint8_t g, uint8_t r) {
        std::vector<uint8_t> texels;
        for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {b, g, r, 255});
        Zant::Gra::CGraTexPtr engine =
            g_GraTexMgr->createTexture(texels.data(), 4, 4, static_cast<uint32_t>(texels.size()),
                                       Zant::Gra::kTexFormatB8G8R8A8, 0, "VertexArrayGpuTest", 0, false, false);
        EXPECT_TRUE(engine);
        auto texture = std::make_unique<clsTovTexture>();
        texture->mAppendFrame(engine.get());
        texture->mWidth = texture->mHeight = 4;
        engineTextures.push_back(engine);
        return texture;
    }

    // Two triangles covering the screen rectangle (x0, y0)-(x1, y1) at
    // depth 0.5, vertex colour `shade` (128 full).
    static void Rectangle(stcTovVertexVNCT* out, float x0, float y0, float x1, float y1, uint8_t shade) {
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 6; ++i) {
            out[i] = {};
            out[i].position[0] = ClipX(corners[i][0]);
            out[i].position[1] = ClipY(corners[i][1]);
            out[i].position[2] = 0.5f;
            std::memset(out[i].color, shade, 3);
            out[i].color[3] = 128;
            out[i].uv[0] = i == 1 || i == 3 || i == 4 ? 1.0f : 0.0f;
            out[i].uv[1] = i >= 2 && i != 3 ? 1.0f : 0.0f;
        }
    }

    static stcTovVertexBufferDraw Draw(const void* vertices, int32_t count, clsTovTexture* texture,
                                       const float colour[4], float moveX) {
        stcTovVertexBufferDraw draw{};
        draw.texture = texture;
        draw.vertices = vertices;
        draw.count = count;
        for (int i = 0; i < 4; ++i) draw.transform[i][i] = 1.0f;
        draw.transform[0][3] = moveX;
        std::memcpy(draw.color, colour, sizeof draw.color);
        return draw;
    }

    static void Expect(const Rgb& got, const Rgb& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 4) << what;
        EXPECT_NEAR(got.g, want.g, 4) << what;
        EXPECT_NEAR(got.b, want.b, 4) << what;
    }

    bool started = false;
    std::vector<Zant::Gra::CGraTexPtr> engineTextures;
    std::unique_ptr<clsTovTexture> white, red;
};

TEST_F(VertexArrayGpuTest, ColourTextureAndTranslationReachTheScreen) {
    if (IsSkipped() || HasFailure()) return;
    red = solid(0, 0, 255);
    stcTovVertexVNCT plain[6], textured[6];
    Rectangle(plain, 100, 100, 200, 200, 128);
    Rectangle(textured, 500, 100, 600, 200, 64);
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const float full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const auto image = frame([&] {
        // Moved right by 0.5 in clip x: 240 pixels.
        tovDrawVertexBuffer(Draw(plain, 6, nullptr, orange, 0.5f));
        tovDrawVertexBuffer(Draw(textured, 6, red.get(), full, 0.0f));
        // The caller's array changes before the scene ends: what was drawn
        // was the array at the time of the draw.
        Rectangle(plain, 600, 300, 700, 400, 128);
    });
    Expect(at(image, 390, 150), {255, 128, 0}, "the untextured array, moved and coloured");
    Expect(at(image, 150, 150), {64, 64, 64}, "where it stood before the move: the background");
    Expect(at(image, 550, 150), {128, 0, 0}, "the red texture at half the vertex colour");
    Expect(at(image, 890, 350), {64, 64, 64}, "the array's later contents are not drawn");
}

TEST_F(VertexArrayGpuTest, AnArrayLongerThanOnePacketIsDrawnWhole) {
    if (IsSkipped() || HasFailure()) return;
    // Two packets' worth of empty triangles (more than one draw from memory
    // may carry), then a rectangle in the third.
    const int32_t count = 2 * kTovVertexArrayChunk + 6;
    std::vector<stcTovVertexVNCT> vertices(static_cast<size_t>(count));
    Rectangle(vertices.data() + 2 * kTovVertexArrayChunk, 500, 200, 600, 300, 128);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    int32_t queued = 0;
    const auto image = frame([&] {
        tovDrawVertexBuffer(Draw(vertices.data(), count, nullptr, green, 0.0f));
        queued = tovGetQueuedPacketCount();
    });
    EXPECT_EQ(queued, 4);  // the background and three packets of the array
    Expect(at(image, 550, 250), {0, 255, 0}, "the rectangle of the third packet");
}

}  // namespace tov_vertexarray_gpu_test
