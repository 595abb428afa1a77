// Textures of every stored kind made on the device: each record converted
// into engine textures and read back from the device, images decoded by the
// engine, engine textures wrapped, render-target textures, and release.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gra/gra_render_target.h"
#include "gra/gra_tex.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "gra/gra_frame_heap.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/tov_texture_writers.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Zant::Gra::CGraTex;
using Zant::Gra::CGraTexPtr;

// Makes textures through the pool on a running graphics device and compares what the device holds
// with bytes worked out by hand. SetUp starts graphics before it makes the pool and TearDown goes
// the other way round, so a test starts with a new pool behind the global g_TexturePool. The
// record tests build a record in memory, hand it to tovCreateTexture, read the frames back through
// Frame and release the texture. The later tests follow ownership: who holds an engine texture,
// what a release clears, and where vertex storage comes from.
class TovTextureGpuTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base SetUp only returns from the base, so without this check the asserts
        // below would run with no device.
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        tovCreateTexturePool();
        ASSERT_NE(g_TexturePool, nullptr);
    }
    void TearDown() override {
        // The framework calls TearDown even after a skipped or failed SetUp, so this can run when
        // no pool was made.
        tovDestroyTexturePool();
        GraphicsTest::TearDown();
    }
    static Bytes Frame(const clsTovTexture* texture, int32_t index) {
        // A missing frame becomes an empty byte list, so a comparison fails with a message instead
        // of reading through null.
        CGraTex* frame = texture->mGetFrame(index);
        return frame ? gra_test::ReadTextureBytes(frame->texture) : Bytes{};
    }
};

// ---------------------------------------------------------------- records

TEST_F(TovTextureGpuTest, ZttRecordsOfEveryType) {
    struct Case {
        const char* name;
        fixtures::ZttRecord record;
        std::vector<Bytes> frames;  // as the device holds them
    };
    fixtures::ZttRecord direct{2, 2, 1, 0, 0, {}, {10, 20, 30, 255, 40, 50, 60, 128}};
    // The fifth value is the palette count, here 2. Each row of two pixels is one byte with the
    // low nibble first: 0x10 gives indices 0, 1 and 0x01 gives 1, 0.
    fixtures::ZttRecord index4{10, 2, 2, 0, 2, {}, {0x10, 0x01}};
    for (uint8_t p = 0; p < 2; ++p) {
        // The palette number sits in the second channel, so the two frames differ only there.
        // Entry 1 of palette 1 is stored as 10, 1, 7, 255 and comes out as 7, 1, 10, 255.
        for (uint8_t e = 0; e < 16; ++e) index4.palettes.insert(index4.palettes.end(), {uint8_t(e * 10), p, 7, 255});
    }
    // The 1024 bytes are 256 entries of four bytes. Indices 3 and 4 therefore select the entries
    // at bytes 12 and 16, the two that are set below.
    fixtures::ZttRecord index8{14, 2, 1, 0, 1, Bytes(1024, 0), {3, 4}};
    index8.palettes[12] = 1;
    index8.palettes[16] = 2;
    fixtures::ZttRecord b5551{16, 2, 1, 0, 0, {}, {0x12, 0x34, 0x56, 0x78}};
    fixtures::ZttRecord b4444{17, 2, 1, 0, 0, {}, {0x9A, 0xBC, 0xDE, 0xF0}};
    fixtures::ZttRecord b565{18, 2, 1, 0, 0, {}, {0x01, 0x02, 0x03, 0x04}};
    // The direct and paletted kinds come out with first and third channel exchanged, 10, 20, 30
    // becoming 30, 20, 10. The 16-bit kinds must arrive with their bytes untouched.
    const Case cases[] = {
        {"direct", direct, {{30, 20, 10, 255, 60, 50, 40, 128}}},
        {"index4", index4, {{7, 0, 0, 255, 7, 0, 10, 255, 7, 0, 10, 255, 7, 0, 0, 255},
                            {7, 1, 0, 255, 7, 1, 10, 255, 7, 1, 10, 255, 7, 1, 0, 255}}},
        {"index8", index8, {{0, 0, 1, 0, 0, 0, 2, 0}}},
        {"5551", b5551, {b5551.pixels}},
        {"4444", b4444, {b4444.pixels}},
        {"565", b565, {b565.pixels}},
    };
    for (const Case& c : cases) {
        const Bytes record = fixtures::MakeZttRecord(c.record);
        clsTovTexture* texture = tovCreateTexture(record.data(), kTovTextureZtt, c.name, 0, record.size());
        ASSERT_NE(texture, nullptr) << c.name;
        // Fatal on purpose: the loop below indexes frames by the expected count.
        ASSERT_EQ(texture->mGetFrameCount(), static_cast<int32_t>(c.frames.size())) << c.name;
        EXPECT_EQ(texture->mWidth, c.record.width) << c.name;
        EXPECT_EQ(texture->mHeight, c.record.height) << c.name;
        EXPECT_STREQ(texture->mGetFrame(0)->name, ("Ztt_" + std::string(c.name)).c_str());
        for (size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(Frame(texture, int32_t(f)), c.frames[f]) << c.name << f;
        tovReleaseTexture(texture);
    }
}

TEST_F(TovTextureGpuTest, TxfRecordsInBothByteOrdersReachTheirConverterFlag) {
    for (const bool big : {true, false}) {
        fixtures::TxfRecord record;
        record.type = 0;
        record.width = 2;
        record.height = 1;
        record.bigEndian = big;
        // A frame of 2 x 1 takes 8 bytes, so these 16 bytes hold two. Alpha is stored first and
        // must end up last: 0xFF, 1, 2, 3 reads back as 1, 2, 3, 0xFF.
        record.data = {0xFF, 1, 2, 3, 0x80, 4, 5, 6, 0x40, 7, 8, 9, 0x20, 10, 11, 12};  // two frames
        const Bytes bytes = fixtures::MakeTxfRecord(record);
        // Type 0 reads the header big-endian, type 3 little-endian.
        clsTovTexture* texture = tovCreateTexture(bytes.data(), big ? kTovTextureTxf : kTovTextureTxfLittle, "txf",
                                                  0, bytes.size());
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->mGetFrameCount(), 2) << big;
        EXPECT_EQ(texture->mWidth, 2);
        EXPECT_EQ(texture->mGetFrame(0)->formatCode, 0x2000001u);
        EXPECT_STREQ(texture->mGetFrame(1)->name, "Txf_txf");
        EXPECT_EQ(Frame(texture, 0), (Bytes{1, 2, 3, 0xFF, 4, 5, 6, 0x80})) << big;
        EXPECT_EQ(Frame(texture, 1), (Bytes{7, 8, 9, 0x40, 10, 11, 12, 0x20})) << big;
        tovReleaseTexture(texture);
        // The other order reads another size: 512 x 256, no whole frame.
        texture = tovCreateTexture(bytes.data(), big ? kTovTextureTxfLittle : kTovTextureTxf, "txf", 0, bytes.size());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->mGetFrameCount(), 0) << big;
        // Width 2 is 0x0002, which is 0x0200 or 512 with its bytes exchanged. The size is taken
        // from the header even though no frame could be made.
        EXPECT_EQ(texture->mWidth, 512) << big;
        tovReleaseTexture(texture);
    }
}

TEST_F(TovTextureGpuTest, PalettedRecordGivesAFramePerPalette) {
    fixtures::PaletteRecord record;
    record.width = 32;
    record.height = 8;
    record.paletteCount = 2;
    record.tiled = true;
    for (uint8_t p = 0; p < 2; ++p) {
        for (uint8_t e = 0; e < 16; ++e) record.palettes.insert(record.palettes.end(), {e, uint8_t(p * 100), 0, 255});
    }
    // Byte c of row r holds r in the high nibble and c in the low one. Byte 35 is row 2, column 3,
    // so it is 0x23 and gives pixels 70 and 71 the indices 3 and 2.
    for (int i = 0; i < 128; ++i) record.indices.push_back(static_cast<uint8_t>((i % 16) | (i / 16) << 4));
    const Bytes bytes = fixtures::MakePaletteRecord(record);
    clsTovTexture* texture = tovCreateTexture(bytes.data(), kTovTexturePalette, "pal", 0, bytes.size());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->mGetFrameCount(), 2);
    EXPECT_STREQ(texture->mGetFrame(0)->name, "Txp_pal");
    for (int32_t p = 0; p < 2; ++p) {
        const Bytes read = Frame(texture, p);
        ASSERT_EQ(read.size(), 32u * 8 * 4);
        for (int i = 0; i < 256; ++i) {
            // The shift binds tighter than the mask. Even pixels take the low nibble, odd pixels
            // the high one.
            const uint8_t index = record.indices[size_t(i / 2)] >> ((i & 1) * 4) & 0x0F;
            // Entry e has e in its first channel, so that channel shows the index directly. The
            // expected order is plain row order, although the record is stored tiled.
            ASSERT_EQ(read[size_t(i) * 4], index) << "pixel " << i;
            ASSERT_EQ(read[size_t(i) * 4 + 1], p * 100) << "pixel " << i;
        }
    }
    tovReleaseTexture(texture);
}

// ---------------------------------------------------------------- images, engine textures, render targets

TEST_F(TovTextureGpuTest, EncodedImagesAreDecodedUnderTheirEngineName) {
    fixtures::TgaFile file;
    file.width = 2;
    file.height = 1;
    file.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes tga = fixtures::MakeTgaFile(file);
    // All three type numbers must lead to the same decoding, with the same name and pixels.
    for (int32_t type : {4, 5, 6}) {
        clsTovTexture* texture = tovCreateTexture(tga.data(), type, "picture.tga", 0, tga.size());
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->mGetFrameCount(), 1) << type;
        EXPECT_STREQ(texture->mGetFrame(0)->name, "ZANT_Tex_picture.tga");
        EXPECT_EQ(texture->mWidth, 2);
        EXPECT_EQ(texture->mHeight, 1);
        EXPECT_EQ(Frame(texture, 0), file.pixels);
        tovReleaseTexture(texture);
    }
    // Undecodable data: no frames; an image appended keeps earlier frames.
    const Bytes junk(32, 0x5A);
    // Failed decoding still gives a texture object, only without frames, so the caller must
    // release it all the same.
    clsTovTexture* texture = tovCreateTexture(junk.data(), 5, "junk", 0, junk.size());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mGetFrameCount(), 0);
    tovLoadTextureImage(texture, tga.data(), tga.size(), "a");
    tovLoadTextureImage(texture, junk.data(), junk.size(), "b");
    tovLoadTextureImage(texture, tga.data(), tga.size(), "c");
    // The undecodable image leaves no gap: the frames are "a" and "c", and "c" has index 1.
    EXPECT_EQ(texture->mGetFrameCount(), 2);
    EXPECT_STREQ(texture->mGetFrame(1)->name, "ZANT_Tex_c");
    // A long name is cut to what the engine's 64 bytes hold.
    const std::string longName(80, 'n');
    tovLoadTextureImage(texture, tga.data(), tga.size(), longName.c_str());
    // The prefix takes 9 characters and the terminator one, which leaves 54 of the 64 bytes for
    // the name.
    EXPECT_EQ(std::string(texture->mGetFrame(2)->name), "ZANT_Tex_" + std::string(54, 'n'));
    tovReleaseTexture(texture);
}

TEST_F(TovTextureGpuTest, EngineTextureIsWrappedWithTheCallersReferenceTaken) {
    const Bytes pixels(4 * 4 * 4, 9);
    CGraTexPtr engine = g_GraTexMgr->createTexture(pixels.data(), 4, 4, 0, 0x2000002, 0, "engine", 0, false, false);
    ASSERT_TRUE(engine);
    CGraTexPtr handed(engine.get());
    // The count already includes both handles, engine and handed. Moving handed into the texture
    // must leave it unchanged; a copy left behind would make it one higher.
    const int32_t before = engine->refCount.load();
    clsTovTexture* texture = tovNewTextureFromEngine(std::move(handed));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(engine->refCount.load(), before) << "one reference in the frames, the caller's gone";
    EXPECT_EQ(texture->mGetFrame(0), engine.get());
    EXPECT_EQ(texture->mWidth, 4);
    EXPECT_EQ(texture->mFilter, 1);
    tovReleaseTexture(texture);
    // The local handle still keeps the engine texture alive, so its fields can be read after the
    // release.
    EXPECT_EQ(engine->refCount.load(), before - 1);
    EXPECT_EQ(engine->releaseImmediately, 1) << "the release marks its frames for immediate destruction";
}

TEST_F(TovTextureGpuTest, RenderTargetTextureAndItsRelease) {
    clsTovTexture* texture = tovNewRenderTargetTexture(0, 960, 544, "FrameBuffer");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->mRenderTarget, nullptr);
    EXPECT_EQ(texture->mRenderTarget->width, 960u);
    EXPECT_EQ(texture->mRenderTarget->height, 544u);
    ASSERT_EQ(texture->mGetFrameCount(), 1);
    // The frame is the render target's own texture object, not a second texture.
    EXPECT_EQ(texture->mGetFrame(0), texture->mRenderTarget->textureObject.get());
    EXPECT_STREQ(texture->mGetFrame(0)->name, "RenderTarget_Tex_FrameBuffer");
    EXPECT_EQ(texture->mWidth, 960);
    EXPECT_EQ(texture->mCaptureKind, 0);
    tovReleaseTexture(texture);
    // The object can be looked at after its release because it lives in the pool's array, which
    // stays until TearDown.
    EXPECT_EQ(texture->mRenderTarget, nullptr);
    EXPECT_EQ(texture->mGetFrameCount(), 0);
}

TEST_F(TovTextureGpuTest, ReleaseDestroysTheEngineTexturesAtOnce) {
    // Three palettes of 16 four-byte entries make the 3 * 64 bytes, and so three frames.
    fixtures::ZttRecord record{10, 2, 1, 0, 3, Bytes(3 * 64, 0x11), {0x10}};
    const Bytes bytes = fixtures::MakeZttRecord(record);
    clsTovTexture* texture = tovCreateTexture(bytes.data(), kTovTextureZtt, "three", 0, bytes.size());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->mGetFrameCount(), 3);
    std::vector<CGraTex*> frames;
    // The pointers are collected first because a released texture has no frames to ask for. Being
    // raw, they hold no reference that would delay the destruction.
    for (int32_t f = 0; f < 3; ++f) frames.push_back(texture->mGetFrame(f));
    tovReleaseTexture(texture);
    // Back in the engine's free list at once, not after the usual delay.
    for (CGraTex* frame : frames) EXPECT_EQ(frame->inUsedList, 0);
}

// ---------------------------------------------------------------- vertex buffers on the device

TEST_F(TovTextureGpuTest, VertexBufferStorageComesFromTheGraphicsHeap) {
    ASSERT_NE(g_GraFrameHeap, nullptr);
    stcTovVertexBuffer* buffer = nullptr;
    ASSERT_EQ(tovVertexBufferCreate(&buffer), 0);
    ASSERT_EQ(tovVertexBufferAlloc(buffer, 400), 0);
    EXPECT_TRUE(g_GraFrameHeap->inStaticRegion(buffer->data));
    // Kept only as an address to compare with; the next allocation gives this storage back.
    void* first = buffer->data;
    // Given back before the second is taken: the same place serves again.
    ASSERT_EQ(tovVertexBufferAlloc(buffer, 400), 0);
    EXPECT_EQ(buffer->data, first);
    EXPECT_EQ(tovVertexBufferDestroy(buffer), 0);
}

}  // namespace
