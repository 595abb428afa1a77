// Textures and the texture manager with the graphics started as the engine
// starts them: images of every decoder uploaded and read back, the pool, the
// ten-frame delayed release, palette rows, sizes and refusals, and the
// shut-down with releases still pending.
#include "gra/gra_tex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/task.h"
#include "file/file_mgr.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_render_target.h"
#include "gra_fixture.h"
#include "gpu_read.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/imy_writer.h"

namespace gpu = platform::gpu;
using Zant::Gra::CGraTex;
using Zant::Gra::CGraTexMgr;
using Zant::Gra::CGraTexPtr;
using Bytes = std::vector<uint8_t>;

namespace gra_test {
namespace {

using namespace Zant::Gra;

// The graphics up, with a task manager to count the delayed releases.
class TextureTest : public GraphicsTest {
protected:
    // The base class starts first, then the task manager is put in place before the graphics,
    // because the delayed texture releases run as its tasks. An existing global task manager is
    // used as it is. A failed ASSERT here makes the framework pass over the test body.
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip requested in the base SetUp returns from that function alone, so it has to be
        // asked for again here before anything is started.
        if (IsSkipped()) return;
        if (!g_TaskMgr) {
            g_TaskMgr = new Zant::Core::CTaskMgr();
            mOwnsTaskMgr = true;
        }
        ASSERT_TRUE(startGraphics());
        ASSERT_NE(g_GraTexMgr, nullptr);
    }
    // The base runs first, so the task manager is still alive during its teardown. Shutting the
    // graphics down takes pending releases out of g_TaskMgr, which must therefore be deleted last.
    void TearDown() override {
        GraphicsTest::TearDown();
        if (mOwnsTaskMgr) {
            delete g_TaskMgr;
            g_TaskMgr = nullptr;
        }
    }

    static CGraTexPtr fromImage(const Bytes& file, const char* name = "image") {
        return g_GraTexMgr->createFromImage(file.data(), file.size(), name);
    }

    // Byte i is seed + 37 * i, cut to 8 bits: seed 1 gives 1, 38, 75, 112 and, at i = 7, 260 - 256
    // = 4. Since 37 is odd, values repeat only after 256 bytes, so shifted or swapped rows show up
    // in a comparison.
    static Bytes Pattern(size_t size, uint8_t seed = 1) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37);
        return bytes;
    }

    // A texture of 32-bit pixels whose CPU copy the texture makes itself.
    static CGraTexPtr plainTexture(uint32_t width, uint32_t height, const Bytes& pixels) {
        return g_GraTexMgr->createTexture(pixels.data(), width, height, 0, kTexFormatB8G8R8A8, 0, "plain", 0, false,
                                          false);
    }

    // Counts by walking the links rather than reading a counter, so it also notices entries that
    // were never unlinked. The list head is a fixed node and no texture, hence the start at its
    // next pointer.
    static uint32_t usedCount() {
        uint32_t count = 0;
        for (CGraTex* texture = g_GraTexMgr->usedList.next; texture; texture = texture->next) ++count;
        return count;
    }

    // Set when SetUp made the global task manager itself; TearDown deletes the manager in that
    // case alone.
    bool mOwnsTaskMgr = false;
};

// An ASSERT failing here leaves this function but not the calling test. The size check must come
// first, as the loop indexes both vectors by the length of the first. On a 0 to 1 scale one 8-bit
// step is about 0.0039, so tolerances of 0.001 and 0.002 still tell neighbouring values apart.
void ExpectTexels(const std::vector<Texel>& actual, const std::vector<Texel>& expected, float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[i][c], expected[i][c], tolerance) << "texel " << i << " channel " << c;
        }
    }
}

// B, G, R, A bytes sample as (R, G, B, A).
std::vector<Texel> FromBgra(const Bytes& bytes) {
    std::vector<Texel> texels;
    // Testing i + 3 rather than size - 3 avoids an unsigned wrap on short input; a trailing part
    // of a pixel is dropped.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        texels.push_back(Rgba8(bytes[i + 2], bytes[i + 1], bytes[i], bytes[i + 3]));
    return texels;
}

// ---------------------------------------------------------------- the manager in the start-up

TEST_F(TextureTest, TheStartUpMakesThePoolAndTheMainTargetsShowThemselvesThroughIt) {
    EXPECT_NE(g_GraTexMgr->pool, nullptr);
    // Each target owns a texture from the same pool, with a pointer back to the target. It carries
    // no engine format code, since its contents come from rendering and not from image data.
    for (auto* target : {g_GraMgr->backBufferTarget, g_GraMgr->mainColorTarget, g_GraMgr->mainDepthTarget}) {
        ASSERT_TRUE(target->textureObject);
        EXPECT_TRUE(g_GraTexMgr->isPoolTexture(target->textureObject.get()));
        EXPECT_EQ(target->textureObject->renderTarget, target);
        EXPECT_EQ(target->textureObject->formatCode, kTexFormatNone);
        EXPECT_EQ(target->textureObject->width, target->width);
    }
    EXPECT_EQ(g_GraMgr->mainColorTarget->textureObject->shaderResourceView,
              g_GraMgr->mainColorTarget->shaderResourceView);
    // The depth target keeps its readable view in a separate field, and the texture must take that
    // one. The format expected below reads the 24 depth bits and leaves out the other 8.
    EXPECT_EQ(g_GraMgr->mainDepthTarget->textureObject->shaderResourceView,
              g_GraMgr->mainDepthTarget->depthShaderResourceView);
    EXPECT_EQ(g_GraMgr->mainDepthTarget->textureObject->deviceFormat, gpu::Format::R24_UNORM_X8_TYPELESS);
    EXPECT_EQ(g_GraMgr->backBufferTarget->textureObject->shaderResourceView, nullptr) << "a back buffer is not read";
    TermGra();
    EXPECT_EQ(g_GraTexMgr, nullptr);
}

TEST_F(TextureTest, PoolEntriesComeInIndexOrderAndThe16385thIsNull) {
    // The start-up has already taken entries for the main targets, so the number still available
    // is the pool size less those in use.
    const uint32_t before = usedCount();
    std::vector<CGraTex*> taken;
    while (CGraTex* texture = g_GraTexMgr->allocTexture()) taken.push_back(texture);
    EXPECT_EQ(taken.size() + before, CGraTexMgr::kPoolSize);
    // An entry's poolIndex has to lead back to the very same entry.
    for (CGraTex* texture : taken) EXPECT_EQ(texture, &g_GraTexMgr->pool[texture->poolIndex]);
    EXPECT_FALSE(plainTexture(1, 1, Bytes(4, 0))) << "an empty pool creates nothing";
    // The temporary vector lives until the end of the full expression, so its data pointer is
    // valid throughout the call.
    EXPECT_FALSE(g_GraTexMgr->createFromImage(Bytes(4).data(), 4, "none"));

    // Given back, they come out again; the spare last entry never does.
    for (CGraTex* texture : taken) g_GraTexMgr->freeTexture(texture);
    EXPECT_EQ(usedCount(), before);
    // The array has one entry more than kPoolSize, so this address lies inside it, yet the range
    // that counts as pool textures ends before it.
    EXPECT_FALSE(g_GraTexMgr->isPoolTexture(&g_GraTexMgr->pool[CGraTexMgr::kPoolSize]));
    // Pointers that are no pool entry, and entries already free, are ignored.
    g_GraTexMgr->freeTexture(&g_GraTexMgr->pool[CGraTexMgr::kPoolSize]);
    // This entry went back in the loop above. Freeing it a second time must leave the lists as
    // they are, which the unchanged count and the successful creation below confirm.
    g_GraTexMgr->freeTexture(taken.front());
    EXPECT_EQ(usedCount(), before);
    EXPECT_TRUE(plainTexture(1, 1, Bytes(4, 0)));
}

// ---------------------------------------------------------------- every decoder, uploaded and read back

TEST_F(TextureTest, TgaRowsReachTheDeviceTopRowFirst) {
    // Two pixels a row in B, G, R, A order. The file stores its bottom row first, so rowA is the
    // bottom of the picture and rowB the top. The four alpha values differ, so a lost or forced
    // alpha would be noticed.
    const Bytes rowA{0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80};
    const Bytes rowB{0x70, 0x80, 0x90, 0x00, 0xA0, 0xB0, 0xC0, 0x7F};
    fixtures::TgaFile file;
    file.width = 2;
    file.height = 2;
    file.pixels = rowA;
    file.pixels.insert(file.pixels.end(), rowB.begin(), rowB.end());
    CGraTexPtr texture = fromImage(fixtures::MakeTgaFile(file), "rows.tga");
    ASSERT_TRUE(texture);
    EXPECT_STREQ(texture->name, "rows.tga");
    EXPECT_EQ(texture->deviceFormat, gpu::Format::B8G8R8A8_UNORM);
    // The decoder has to turn the rows over: the device is expected to hold rowB, then rowA.
    Bytes topFirst = rowB;
    topFirst.insert(topFirst.end(), rowA.begin(), rowA.end());
    EXPECT_EQ(ReadTextureBytes(texture->texture), topFirst);
    ExpectTexels(SampleView(*texture->getShaderResourceView()), FromBgra(topFirst), 0.001f);
}

TEST_F(TextureTest, PalettedFourByFourImageIsDrawnThroughItsFirstRow) {
    fixtures::TgaFile file;
    // Type 1 is a colour-mapped TGA: each pixel is one byte indexing a map of four 3-byte entries,
    // which makes the 12 bytes of colourMap.
    file.imageType = 1;
    file.depth = 8;
    file.width = 4;
    file.height = 4;
    file.mapEntryBits = 24;
    file.mapLength = 4;
    // Red, green, blue and grey, stored B, G, R.
    file.colourMap = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x80};
    const Bytes stored{0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};  // bottom row first
    file.pixels = stored;
    CGraTexPtr texture = fromImage(fixtures::MakeTgaFile(file));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->paletteCount, 4u);
    EXPECT_EQ(texture->deviceFormat, gpu::Format::R8_UNORM);
    Bytes indices;
    // Copies the rows in reverse to get the top row first: row 3 starts at byte 12 and gives 3, 0,
    // 1, 2. The counter is signed because an unsigned one would never fall below 0 and end the
    // loop.
    for (int row = 3; row >= 0; --row)
        indices.insert(indices.end(), stored.begin() + row * 4, stored.begin() + row * 4 + 4);
    EXPECT_EQ(ReadTextureBytes(texture->texture), indices) << "the index texture holds the indices";

    // Binding selects row 0 first: the view drawn is the expanded copy.
    EXPECT_EQ(*texture->getShaderResourceView(), nullptr) << "no row made yet";
    // Selecting a row builds the colour texture. Until then getShaderResourceView points at a null
    // view, as checked just above.
    texture->selectPalette(0);
    const Texel colours[] = {Rgba8(255, 0, 0, 255), Rgba8(0, 255, 0, 255), Rgba8(0, 0, 255, 255),
                             Rgba8(128, 128, 128, 255)};
    std::vector<Texel> expected;
    // The first index on the device is 3, so the top left texel must come out grey.
    for (uint8_t index : indices) expected.push_back(colours[index]);
    ExpectTexels(SampleView(*texture->getShaderResourceView()), expected, 0.001f);
    // With a row selected, getFormat answers for the expanded colour copy, while deviceFormat
    // above describes the index texture.
    EXPECT_EQ(texture->getFormat(), gpu::Format::R8G8B8A8_UNORM);
}

TEST_F(TextureTest, DxtBlocksOfKnownColoursAreUploadedAsBlocks) {
    using fixtures::Rgb565;
    fixtures::BlockIndices halves{};
    for (size_t i = 0; i < 16; ++i) halves[i] = i < 8 ? 0 : 1;  // top two rows colour 0
    std::array<uint8_t, 16> alpha4{};
    // DXT3 stores 4 bits of alpha a texel, widened by a factor of 17: 15 becomes 255 and 5 becomes
    // 85, the alpha values expected below.
    for (size_t i = 0; i < 16; ++i) alpha4[i] = i < 8 ? 15 : 5;
    std::array<uint8_t, 16> alphaIndices{};
    // In DXT5 index 0 picks the first alpha end point and index 1 the second, here 200 and 40.
    for (size_t i = 0; i < 16; ++i) alphaIndices[i] = i < 8 ? 0 : 1;
    struct Case {
        const char* fourCc;
        gpu::Format format;
        Bytes block;
        Texel top, bottom;
    };
    // The lambda is generic because the blocks differ in size: 8 bytes for DXT1, 16 for DXT3 and
    // DXT5.
    const auto asBytes = [](const auto& block) { return Bytes(block.begin(), block.end()); };
    // The colours use channel values of 0 and 255 alone, which survive the cut to 5 and 6 bits
    // exactly, and the indices pick just the two end points, so no interpolated colour enters the
    // comparison. In the DXT1 block red packs to a larger number than blue, which selects the
    // opaque four-colour mode.
    const Case cases[] = {
        {"DXT1", gpu::Format::BC1_UNORM, asBytes(fixtures::Dxt1Block(Rgb565(255, 0, 0), Rgb565(0, 0, 255), halves)),
         Rgba8(255, 0, 0, 255), Rgba8(0, 0, 255, 255)},
        {"DXT3", gpu::Format::BC2_UNORM,
         asBytes(fixtures::Dxt3Block(alpha4, Rgb565(0, 255, 0), Rgb565(255, 255, 255), halves)),
         Rgba8(0, 255, 0, 255), Rgba8(255, 255, 255, 85)},
        {"DXT5", gpu::Format::BC3_UNORM,
         asBytes(fixtures::Dxt5Block(200, 40, alphaIndices, Rgb565(255, 255, 0), Rgb565(0, 255, 255), halves)),
         Rgba8(255, 255, 0, 200), Rgba8(0, 255, 255, 40)},
    };
    for (const bool onCpu : {false, true}) {
        // Runs the same cases with the CPU block decoder off and on; the sampled colours must
        // agree with the same expected values both ways.
        gpu::DebugDecodeBlocksOnCpu(onCpu);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fourCc) + (onCpu ? " decoded on the CPU" : ""));
            fixtures::DdsFile file;
            file.width = 4;
            file.height = 4;
            file.fourCc = c.fourCc;
            file.data = c.block;
            CGraTexPtr texture = fromImage(fixtures::MakeDdsFile(file));
            ASSERT_TRUE(texture);
            EXPECT_EQ(texture->deviceFormat, c.format);
            EXPECT_EQ(texture->layoutMode, kTexLayoutBlocks);
            // The device must hold the very bytes of the file's block: the texture stays
            // compressed and is decoded when sampled.
            EXPECT_EQ(ReadTextureBytes(texture->texture), c.block);
            std::vector<Texel> expected(16, c.top);
            for (size_t i = 8; i < 16; ++i) expected[i] = c.bottom;
            ExpectTexels(SampleView(*texture->getShaderResourceView()), expected, 0.002f);
        }
    }
    // The switch belongs to no object of this test, so it is turned off again for the tests that
    // follow.
    gpu::DebugDecodeBlocksOnCpu(false);
}

TEST_F(TextureTest, CompressedEngineTexturesExpandThroughTheContainer) {
    // These are 256 bytes in which each byte value occurs exactly once, so a byte lost or changed
    // in the round trip cannot go unnoticed.
    const Bytes pixels = Pattern(8 * 8 * 4, 3);
    for (const char* recipe : {"", "S2", "Z"}) {
        SCOPED_TRACE(recipe);
        fixtures::QbtexFile file;
        file.formatCode = kTexFormatB8G8R8A8;
        file.width = 8;
        file.height = 8;
        // Eight pixels of 4 bytes make a row of 32 bytes; the texture must keep this pitch from
        // the container.
        file.pitch = 32;
        file.pixels = pixels;
        file.compression = recipe;
        CGraTexPtr texture = fromImage(fixtures::MakeQbtexFile(file), "engine");
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->rowPitch, 32);
        EXPECT_EQ(texture->dynamic, 0);
        EXPECT_EQ(ReadTextureBytes(texture->texture), pixels);
        ExpectTexels(SampleView(*texture->getShaderResourceView()), FromBgra(pixels), 0.001f);
    }
    // The dynamic byte asks for a texture whose contents may change.
    fixtures::QbtexFile dynamic;
    dynamic.width = 2;
    dynamic.height = 2;
    dynamic.pitch = 8;
    dynamic.pixels = Pattern(16);
    dynamic.dynamic = 1;
    CGraTexPtr texture = fromImage(fixtures::MakeQbtexFile(dynamic));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->dynamic, 1);
    gpu::Texture2DDesc desc{};
    texture->texture->getDesc(&desc);
    // Default usage leaves the contents open to later updates, which the dynamic byte asks for.
    EXPECT_EQ(desc.usage, gpu::Usage::Default);
}

TEST_F(TextureTest, CodedImyImagesAreUploaded) {
    Bytes pixels = Pattern(4 * 4 * 4, 9);
    const Bytes stream = fixtures::EncodeImyStream(pixels, 16, 4, fixtures::ImyElements::k32);
    fixtures::ImyHeader header;
    header.pitch = 16;
    header.flags = 0x02;
    header.depth = 32;
    header.height = 4;
    CGraTexPtr texture = fromImage(fixtures::MakeImyFile(header, stream));
    ASSERT_TRUE(texture);
    // The test sets no width in the header. It follows from pitch and depth: 16 bytes * 8 / 32
    // bits = 4 pixels.
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(ReadTextureBytes(texture->texture), pixels);

    // Depth 8 and less has no device format: such an image is refused.
    header.flags = 0x01;
    header.depth = 8;
    header.pitch = 4;
    // The 16 data bytes fit 4 rows at a pitch of 4, so the length agrees with the header and the
    // depth is what stands in the way.
    EXPECT_FALSE(fromImage(fixtures::MakeImyFile(header, Bytes(16, 1))));
}

TEST_F(TextureTest, WholeFilesAreReadThroughTheFileManager) {
    fixtures::TempFolder folder;
    fixtures::TgaFile file;
    file.width = 1;
    file.height = 1;
    file.pixels = {0x11, 0x22, 0x33, 0x44};
    const auto path = folder.path() / "one.tga";
    fixtures::WriteFileBytes(path, fixtures::MakeTgaFile(file));
    const FileInitParams params = {16, 1, 1, 1, nullptr};
    // The file manager has to be up around both createFromFile calls, the one for the missing file
    // included.
    InitFile(&params);
    CGraTexPtr texture = g_GraTexMgr->createFromFile(path.c_str());
    CGraTexPtr missing = g_GraTexMgr->createFromFile((folder.path() / "none.tga").c_str());
    // Shut down before the checks: a failing ASSERT_TRUE returns at once and would otherwise leave
    // the file manager running for later tests.
    TermFile();
    ASSERT_TRUE(texture);
    EXPECT_EQ(ReadTextureBytes(texture->texture), file.pixels);
    // Named after the file, as far as the name's 63 characters reach (the
    // temporary folder may be long).
    EXPECT_EQ(std::string(texture->name), path.string().substr(0, CGraTex::kNameSize - 1));
    EXPECT_FALSE(missing);
}

// ---------------------------------------------------------------- sizes and refusals

TEST_F(TextureTest, SizesOfBlocksAndPowerOfTwoLayouts) {
    // A 256 x 256 BC1 texture: row pitch 128, blocks uploaded 512 bytes a row.
    const Bytes blocks = Pattern(256 * 256 / 2, 5);
    CGraTexPtr bc1 = g_GraTexMgr->createTexture(blocks.data(), 256, 256, 0, kTexFormatDxt1, 0, "bc1", 0, false, false);
    ASSERT_TRUE(bc1);
    // BC1 takes half a byte a pixel, so one pixel row counts 256 / 2 = 128 bytes. A row of 64
    // blocks at 8 bytes each covers four pixel rows, which gives the 512 bytes of the upload.
    EXPECT_EQ(bc1->rowPitch, 128);
    EXPECT_EQ(bc1->layoutMode, kTexLayoutBlocks);
    EXPECT_EQ(ReadTextureBytes(bc1->texture), blocks);

    // 100 x 60 in mode 2: a CPU copy of 128 x 64 x 4 bytes.
    uint64_t freeBefore = 0, blocksBefore = 0, usedBefore = 0, bytesBefore = 0;
    // The size of the CPU copy is measured from outside, as the growth of the static heap's used
    // bytes across the creation.
    g_GraFrameHeap->staticHeap.getUsage(&freeBefore, &blocksBefore, &usedBefore, &bytesBefore);
    // The source vector is gone at the end of this statement, so the later reads through
    // padded->pixels depend on the texture having its own copy.
    CGraTexPtr padded = g_GraTexMgr->createTexture(Pattern(100 * 60 * 4).data(), 100, 60, 0, kTexFormatB8G8R8A8,
                                                   kTexLayoutBlocks, "padded", 0, false, false);
    ASSERT_TRUE(padded);
    uint64_t freeAfter = 0, blocksAfter = 0, usedAfter = 0, bytesAfter = 0;
    g_GraFrameHeap->staticHeap.getUsage(&freeAfter, &blocksAfter, &usedAfter, &bytesAfter);
    // Both sides are rounded up to a power of two: 128 * 64 * 4 = 32768 bytes, against 24000 for
    // the image itself.
    EXPECT_GE(bytesAfter - bytesBefore, 128u * 64 * 4);
    EXPECT_LE(bytesAfter - bytesBefore, 128u * 64 * 4 + 512) << "no more than alignment slack";
    EXPECT_TRUE(g_GraFrameHeap->inStaticRegion(padded->pixels));
    // Only the image's own 100 x 60 pixels come from the source; the rest is cleared.
    const auto* copy = static_cast<const uint8_t*>(padded->pixels);
    // The source is copied as one run, without spreading its rows to the wider pitch: bytes 0 to
    // 23999 match the image and the remaining 8768 are zero.
    EXPECT_EQ(Bytes(copy, copy + 100 * 60 * 4), Pattern(100 * 60 * 4));
    EXPECT_EQ(Bytes(copy + 100 * 60 * 4, copy + 128 * 64 * 4), Bytes(128 * 64 * 4 - 100 * 60 * 4, 0));

    // A row pitch beyond 16 bits is refused, and the caller keeps its buffer.
    const Bytes wide(20000 * 4, 0);
    // 20000 pixels of 4 bytes need a pitch of 80000, above the 65535 that 16 bits hold.
    EXPECT_FALSE(g_GraTexMgr->createTexture(wide.data(), 20000, 1, 0, kTexFormatB8G8R8A8, 0, "wide", 0, false, false));
    // A code of no known size has no device format, whatever the entry held before.
    CGraTexPtr odd = g_GraTexMgr->createTexture(Pattern(24).data(), 2, 2, 0, 0x3000001, 0, "odd", 0, false, false);
    // An unknown format is no refusal: the texture is still created, but with no device format and
    // no view.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->deviceFormat, gpu::Format::UNKNOWN);
    EXPECT_EQ(odd->shaderResourceView, nullptr);
}

TEST_F(TextureTest, NamesKeepSixtyThreeCharactersAndATerminator) {
    CGraTexPtr texture = plainTexture(1, 1, Bytes(4, 0));
    const std::string longName(100, 'n');
    // The name buffer has 64 bytes including the terminator, so a name of 100 characters is cut
    // after 63.
    texture->setName(longName.c_str());
    EXPECT_EQ(std::string(texture->name), longName.substr(0, 63));
    // A null name is accepted and clears the stored one.
    texture->setName(nullptr);
    EXPECT_STREQ(texture->name, "");
}

TEST_F(TextureTest, RenderTargetTextureTakesTheTargetsSizeWhenGivenNone) {
    // Declared before the textures made from it, so it is destroyed after their pointers have let
    // go.
    Renderer::CGraRenderTarget target;
    target.create(0, 48, 24, 0);
    CGraTexPtr whole = g_GraTexMgr->createRenderTargetTexture(&target, 0, 0, "whole");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 48);
    EXPECT_EQ(whole->height, 24);
    EXPECT_STREQ(whole->name, "") << "the name is not stored";
    CGraTexPtr part = g_GraTexMgr->createRenderTargetTexture(&target, 16, 8, "part");
    EXPECT_EQ(part->width, 16);
    // Asking for 16 x 8 changes the recorded size but makes no smaller view: the texture shares
    // the target's own.
    EXPECT_EQ(part->shaderResourceView, target.shaderResourceView);
}

// ---------------------------------------------------------------- release timing

TEST_F(TextureTest, LastReleaseFreesTheEntryAtTheTenthTaskUpdate) {
    CGraTexPtr texture = plainTexture(2, 2, Pattern(16));
    ASSERT_TRUE(texture);
    // The raw pointer stays readable after the last release because the entry lives in the pool's
    // array; freeing it moves it between lists and does not delete it.
    CGraTex* raw = texture.get();
    CGraTexPtr second = texture;
    texture.reset();
    EXPECT_EQ(raw->pendingRelease, nullptr) << "one reference is still held";
    second.reset();
    // Dropping the last reference frees nothing yet. It sets up a release task, which the loop
    // below counts down by hand.
    ASSERT_NE(raw->pendingRelease, nullptr);
    for (int frame = 1; frame <= 9; ++frame) {
        g_TaskMgr->update();
        EXPECT_TRUE(raw->inUsedList) << "frame " << frame;
        EXPECT_NE(raw->shaderResourceView, nullptr) << "frame " << frame;
    }
    // The tenth update: the view, the CPU copy and the link to the task are all cleared in one go.
    g_TaskMgr->update();
    EXPECT_FALSE(raw->inUsedList);
    EXPECT_EQ(raw->shaderResourceView, nullptr);
    EXPECT_EQ(raw->pixels, nullptr);
    EXPECT_EQ(raw->pendingRelease, nullptr);
    EXPECT_EQ(g_GraTexMgr->freeList.next, raw) << "at the front of the free list";
    // Allocation takes from the front, so the entry freed last is the first to be used again.
    EXPECT_EQ(g_GraTexMgr->allocTexture(), raw);
    // allocTexture hands out a bare entry that no CGraTexPtr holds, so it must be given back by
    // hand.
    g_GraTexMgr->freeTexture(raw);
}

TEST_F(TextureTest, ImmediateReleaseFreesAtOnce) {
    CGraTexPtr texture = plainTexture(2, 2, Pattern(16));
    CGraTex* raw = texture.get();
    // Has to be set before the last reference goes, as the choice between freeing now and setting
    // up a task is made at that moment.
    raw->releaseImmediately = 1;
    texture.reset();
    EXPECT_FALSE(raw->inUsedList);
    EXPECT_EQ(raw->shaderResourceView, nullptr);
    EXPECT_EQ(raw->pendingRelease, nullptr);
}

TEST_F(TextureTest, TextureTakenUpAgainDuringTheDelayStays) {
    CGraTexPtr texture = plainTexture(2, 2, Pattern(16));
    CGraTex* raw = texture.get();
    texture.reset();
    for (int frame = 0; frame < 5; ++frame) g_TaskMgr->update();
    CGraTexPtr again(raw);  // a holder that kept the pointer takes it up again
    // Five more updates reach the tenth since the release, when the entry would have been freed.
    // The new reference must prevent that.
    for (int frame = 0; frame < 5; ++frame) g_TaskMgr->update();
    EXPECT_TRUE(raw->inUsedList);
    EXPECT_NE(raw->shaderResourceView, nullptr);
    // Let go once more: ten frames from now.
    again.reset();
    // The second release counts from the start and does not carry on from the earlier updates:
    // nine leave the entry in use and the tenth frees it.
    for (int frame = 1; frame <= 9; ++frame) g_TaskMgr->update();
    EXPECT_TRUE(raw->inUsedList);
    g_TaskMgr->update();
    EXPECT_FALSE(raw->inUsedList);
}

TEST_F(TextureTest, ShutDownWithReleasesPendingLeavesNoTaskBehind) {
    CGraTexPtr texture = plainTexture(2, 2, Pattern(16));
    CGraTex* raw = texture.get();
    texture.reset();
    // The task pointer is fetched while the pool still exists; after TermGra the entry behind raw
    // must not be read any more.
    Zant::Core::CTask* pending = raw->pendingRelease;
    ASSERT_NE(pending, nullptr);
    ASSERT_TRUE(g_TaskMgr->contains(pending));
    TermGra();
    EXPECT_EQ(g_GraTexMgr, nullptr);
    EXPECT_FALSE(g_TaskMgr->contains(pending)) << "the pending release went with the manager";
    // Nothing left to reach the pool that is gone.
    for (int frame = 0; frame < 12; ++frame) g_TaskMgr->update();
}

// ---------------------------------------------------------------- palettes

TEST_F(TextureTest, PaletteRowsAreMadeOnDemandNamedAndDroppedAfter600Frames) {
    // 64 entries: four rows of 16. Entry i is (i, 255 - i, 2i, 255).
    std::vector<uint32_t> palette(64);
    // Red sits in the lowest byte: entry 50 is red 50, green 205, blue 100, opaque. The largest
    // blue is 2 * 63 = 126, so no channel spills into the next.
    for (uint32_t i = 0; i < 64; ++i) palette[i] = i | (255 - i) << 8 | (2 * i) << 16 | 0xFFu << 24;
    const Bytes indices{0, 1, 15, 16, 200, 3, 4, 5};  // 4 x 2
    CGraTexPtr texture = g_GraTexMgr->createTexture(indices.data(), palette.data(), 64, 4, 2, 0, kTexFormatIndex8, 0,
                                                    "tiles", 0, false, false, nullptr);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->ownsPixels, 1) << "ownership 0: the texture copies both";
    EXPECT_EQ(texture->ownsPalette, 1);
    EXPECT_NE(texture->pixels, indices.data());

    texture->selectPalette(3);
    // count is asked before the subscript below, since subscripting a missing key of a map would
    // add an entry and hide the failure.
    ASSERT_EQ(texture->paletteTextures.count(3), 1u);
    CGraTex* row = texture->paletteTextures[3].texture.get();
    EXPECT_STREQ(row->name, "tiles_pltt_03x16");
    EXPECT_EQ(row->formatCode, kTexFormatR8G8B8A8);
    EXPECT_EQ(texture->selectedPaletteRow, 3);
    EXPECT_EQ(*texture->getShaderResourceView(), row->shaderResourceView);
    // Row 3 starts at entry 48; indices past the palette read as transparent black.
    std::vector<Texel> expected;
    for (uint8_t index : indices) {
        // Index 15 reaches entry 63, the last one. Indices 16 and 200 lead to entries 64 and 248,
        // so those two texels are transparent. An index is not wrapped to the 16 entries of a row.
        const uint32_t entry = 48u + index;
        expected.push_back(entry < 64 ? Rgba8(entry, 255 - entry, 2 * entry, 255) : Rgba8(0, 0, 0, 0));
    }
    ExpectTexels(SampleView(row->shaderResourceView), expected, 0.001f);

    // Rows outside the palette are ignored.
    texture->selectPalette(4);
    texture->selectPalette(-1);
    EXPECT_EQ(texture->selectedPaletteRow, 3);
    EXPECT_EQ(texture->paletteTextures.size(), 1u);

    // Kept while selected, dropped at the 601st update after the last selection.
    for (int frame = 0; frame < 300; ++frame) g_GraTexMgr->update();
    // Selecting the row again finds it existing and sets its countdown back to the full value.
    // Without that, it would be dropped during the next 600 updates, 900 after its creation.
    texture->selectPalette(3);
    EXPECT_EQ(texture->paletteTextures[3].framesLeft, CGraTexMgr::kPaletteFrames);
    for (int frame = 0; frame < 600; ++frame) g_GraTexMgr->update();
    EXPECT_EQ(texture->paletteTextures.count(3), 1u);
    g_GraTexMgr->update();
    EXPECT_EQ(texture->paletteTextures.count(3), 0u);
    // With its row dropped, the texture is back to a null view, as before a first selection.
    EXPECT_EQ(*texture->getShaderResourceView(), nullptr);
}

TEST_F(TextureTest, FourBitIndicesGoLowHalfFirst) {
    std::vector<uint32_t> palette(32);
    // Two rows of 16 entries with red alone varying, in steps of 8; the highest value is 31 * 8 =
    // 248, which still fits the byte.
    for (uint32_t i = 0; i < 32; ++i) palette[i] = (i * 8) | 0xFF000000u;
    const Bytes packed{0x10, 0x32, 0xFE, 0x5A};  // 4 x 2: 0 1 2 3 / 14 15 10 5
    CGraTexPtr texture = g_GraTexMgr->createTexture(packed.data(), palette.data(), 32, 4, 2, 0, kTexFormatIndex4, 0,
                                                    "nibbles", 0, false, false, nullptr);
    ASSERT_TRUE(texture);
    // Four pixels of 4 bits take 2 bytes. This is the pitch of the packed data, not of the device
    // texture, which has a full byte a texel.
    EXPECT_EQ(texture->rowPitch, 2);
    // The device texture holds one index a texel.
    EXPECT_EQ(ReadTextureBytes(texture->texture), (Bytes{0, 1, 2, 3, 14, 15, 10, 5}));
    texture->selectPalette(1);
    std::vector<Texel> expected;
    // Row 1 starts at entry 16, so index 0 gives red 128 and index 15 gives 248. Swapped nibbles
    // would exchange neighbouring texels and fail here too.
    for (uint32_t index : {0, 1, 2, 3, 14, 15, 10, 5}) expected.push_back(Rgba8((16 + index) * 8, 0, 0, 255));
    ExpectTexels(SampleView(*texture->getShaderResourceView()), expected, 0.001f);
}

}  // namespace
}  // namespace gra_test
