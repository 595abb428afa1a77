// Every texture format the engine's textures and render targets use: the
// bytes go in and come back out unchanged, and a shader samples the colours
// they stand for. Block-compressed textures are checked both stored as
// blocks by GL and decoded on the CPU, as on a GL without S3TC.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "tests/fixtures/image_writers.h"
#include "tests/platform/gpu/gpu_test_support.h"

namespace gpu_test {
namespace {

using gpu::Format;
using Bytes = std::vector<uint8_t>;
using Texel = std::array<float, 4>;

// T is named at the call because it sets the width: BytesOf<uint16_t>({0xF800}) gives two bytes,
// where a deduced int would give four. The bytes keep the machine's order, low byte first on a
// little-endian one.
template <class T>
Bytes BytesOf(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

template <size_t N>
Bytes BlockBytes(const std::array<uint8_t, N>& block) {
    return Bytes(block.begin(), block.end());
}

class TextureFormatTest : public GpuWindowTest {
protected:
    // The switch is not tied to a texture or context, and a failed ASSERT leaves a test early, so
    // it is put back here rather than at the end of each test.
    void TearDown() override { gpu::DebugDecodeBlocksOnCpu(false); }

    gpu::Ref<gpu::Texture2D> upload(Format format, uint32_t width, uint32_t height, const Bytes& bytes) {
        // The bytes must be tightly packed, so the pitch is their total over the number of rows. A
        // block format has one row per four texel rows, rounded up: 16 bytes at height 3 give (3 +
        // 3) / 4 = 1 row and a pitch of 16.
        const uint32_t rowPitch = static_cast<uint32_t>(bytes.size()) / (IsBlock(format) ? (height + 3) / 4 : height);
        const gpu::SubresourceData data{bytes.data(), rowPitch, 0};
        return makeTexture(TextureDesc(format, width, height, gpu::kBindShaderResource, gpu::Usage::Immutable), &data);
    }

    std::vector<Texel> sample(gpu::Texture2D* texture, uint32_t width, uint32_t height) {
        std::vector<float> floats(size_t{width} * height * 4);
        // EXPECT rather than ASSERT, because an ASSERT can only return from a void function.
        EXPECT_EQ(gpu::DebugReadTexels(texture, 0, floats.data(), floats.size()), gpu::kOk);
        std::vector<Texel> texels(size_t{width} * height);
        for (size_t i = 0; i < texels.size(); ++i) {
            for (size_t c = 0; c < 4; ++c) texels[i][c] = floats[i * 4 + c];
        }
        return texels;
    }

    // upload relies on this list: a block format missing here would get its pitch from texel rows,
    // for one 4 x 4 DXT1 block 8 / 4 = 2 instead of 8.
    static bool IsBlock(Format format) {
        return format == Format::BC1_UNORM || format == Format::BC2_UNORM || format == Format::BC3_UNORM ||
               format == Format::BC7_UNORM;
    }
};

// The tolerance is absolute and holds per channel: 0.002 is about half an 8-bit step (1 / 255 =
// 0.0039), so a neighbouring 8-bit value fails. The index only labels the message.
void ExpectTexel(const Texel& actual, const Texel& expected, float tolerance, size_t index) {
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "texel " << index << " channel " << c;
    }
}

// ---------------------------------------------------------------- plain formats

struct PlainCase {
    Format format;
    Bytes twoTexels;  // texel 0 then texel 1, as the format stores them
    Texel first;      // as sampled
    Texel second;
};

TEST_F(TextureFormatTest, EveryPlainFormatKeepsItsBytesAndSamplesItsColours) {
    const float third = 0x80 / 255.0f;
    // Colour channels that a format lacks are expected as 0, a missing alpha as 1. Packed formats
    // are named from the lowest bits up, so 0xF800 in B5G6R5 sets the top five bits, red. As half
    // floats, 0x3C00 is 1, 0x3800 is 0.5 and 0xC000 is -2. In B8G8R8X8 the fourth byte (0x00, then
    // 0x12) does not affect the sample but must come back as stored.
    const PlainCase cases[] = {
        {Format::R8_UNORM, {0x00, 0x80}, {0, 0, 0, 1}, {third, 0, 0, 1}},
        {Format::A8_UNORM, {0xFF, 0x80}, {0, 0, 0, 1}, {0, 0, 0, third}},
        {Format::R8G8_UNORM, {0xFF, 0x00, 0x00, 0x80}, {1, 0, 0, 1}, {0, third, 0, 1}},
        {Format::R16_FLOAT, BytesOf<uint16_t>({0x3C00, 0x3800}), {1, 0, 0, 1}, {0.5f, 0, 0, 1}},
        {Format::B5G6R5_UNORM, BytesOf<uint16_t>({0xF800, 0x001F}), {1, 0, 0, 1}, {0, 0, 1, 1}},
        {Format::B5G5R5A1_UNORM, BytesOf<uint16_t>({0xFC00, 0x03E0}), {1, 0, 0, 1}, {0, 1, 0, 0}},
        {Format::B4G4R4A4_UNORM, BytesOf<uint16_t>({0xFF00, 0x00F0}), {1, 0, 0, 1}, {0, 1, 0, 0}},
        {Format::B8G8R8A8_UNORM, {0x00, 0x00, 0xFF, 0x80, 0xFF, 0x00, 0x00, 0xFF}, {1, 0, 0, third}, {0, 0, 1, 1}},
        {Format::B8G8R8X8_UNORM, {0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x12}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {Format::R8G8B8A8_UNORM, {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80}, {1, 0, 0, 1}, {0, 0, 1, third}},
        {Format::R11G11B10_FLOAT, BytesOf<uint32_t>({0x781E03C0, 0x000003C0}), {1, 1, 1, 1}, {1, 0, 0, 1}},
        {Format::R10G10B10A2_UNORM, BytesOf<uint32_t>({0xC00003FF, 0x3FF00000}), {1, 0, 0, 1}, {0, 0, 1, 0}},
        {Format::R32_FLOAT, BytesOf<float>({0.25f, -3.0f}), {0.25f, 0, 0, 1}, {-3.0f, 0, 0, 1}},
        {Format::R16G16_FLOAT, BytesOf<uint16_t>({0x3C00, 0x3800, 0x0000, 0xC000}), {1, 0.5f, 0, 1}, {0, -2, 0, 1}},
        {Format::R32G32_FLOAT, BytesOf<float>({0.5f, 2.0f, -1.0f, 0.0f}), {0.5f, 2, 0, 1}, {-1, 0, 0, 1}},
        {Format::R16G16B16A16_FLOAT, BytesOf<uint16_t>({0x3C00, 0x3800, 0x3400, 0x3C00, 0, 0, 0, 0}),
         {1, 0.5f, 0.25f, 1},
         {0, 0, 0, 0}},
        {Format::R32G32B32A32_FLOAT, BytesOf<float>({1, 2, 3, 4, -1, -2, -3, -4}), {1, 2, 3, 4}, {-1, -2, -3, -4}},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        gpu::Ref<gpu::Texture2D> texture = upload(c.format, 2, 1, c.twoTexels);
        ASSERT_TRUE(texture);
        // Bytes and samples are checked apart: channels swapped on upload and swapped back on
        // reading would pass here and fail below.
        EXPECT_EQ(readBack(texture.get()), c.twoTexels);
        const std::vector<Texel> texels = sample(texture.get(), 2, 1);
        ExpectTexel(texels[0], c.first, 0.002f, 0);
        ExpectTexel(texels[1], c.second, 0.002f, 1);
    }
}

TEST_F(TextureFormatTest, IntegerTexturesKeepTheirBytesButAreNotSampledAsColours) {
    // 0xFFFFFFFF has no exact float, so a path that went through floats would change it and fail
    // the byte comparison.
    const Bytes values = BytesOf<uint32_t>({7, 0xFFFFFFFF});
    gpu::Ref<gpu::Texture2D> texture = upload(Format::R32_UINT, 2, 1, values);
    ASSERT_TRUE(texture);
    EXPECT_EQ(readBack(texture.get()), values);
    // Eight floats are the right size for two texels, so the refusal below comes from the integer
    // format and not from a short buffer.
    std::vector<float> texels(8);
    EXPECT_EQ(gpu::DebugReadTexels(texture.get(), 0, texels.data(), texels.size()), gpu::kInvalidArgument);
}

// ---------------------------------------------------------------- block formats

using fixtures::BlockIndices;
using fixtures::Rgb565;

// The lower two rows run backwards, so a block mirrored in either direction no longer matches the
// expected texels.
constexpr BlockIndices kEveryIndex{0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0, 3, 2, 1, 0};

Texel Rgb(float r, float g, float b, float a = 255) { return Texel{r / 255, g / 255, b / 255, a / 255}; }

// The four colours of a block with end points a and b (8-bit channels).
std::array<Texel, 4> FourColours(const Texel& a, const Texel& b) {
    // Red and blue give (2/3, 0, 1/3) and (1/3, 0, 2/3) as the third and fourth colours. The loop
    // blends only red, green and blue; alpha is set to 1 afterwards.
    std::array<Texel, 4> colours{a, b, {}, {}};
    for (size_t c = 0; c < 3; ++c) {
        colours[2][c] = (2 * a[c] + b[c]) / 3;
        colours[3][c] = (a[c] + 2 * b[c]) / 3;
    }
    colours[2][3] = colours[3][3] = 1;
    return colours;
}

struct BlockCase {
    const char* what;
    Format format;
    Bytes block;
    std::vector<Texel> expected;  // 16 texels, row by row
};

// Expected texels are worked out here with float arithmetic, apart from the code under test. The
// end points use only 0 and 255 per channel, which 5 and 6 bits hold exactly, so packing to 565
// adds no error.
std::vector<BlockCase> BlockCases() {
    std::vector<BlockCase> cases;
    const Texel red = Rgb(255, 0, 0);
    const Texel blue = Rgb(0, 0, 255);
    const Texel green = Rgb(0, 255, 0);
    const Texel white = Rgb(255, 255, 255);

    // DXT1, colour 0 above colour 1: four opaque colours.
    {
        const auto colours = FourColours(red, blue);
        std::vector<Texel> expected;
        for (uint8_t index : kEveryIndex) expected.push_back(colours[index]);
        cases.push_back({"DXT1 four colours", Format::BC1_UNORM,
                         BlockBytes(fixtures::Dxt1Block(Rgb565(255, 0, 0), Rgb565(0, 0, 255), kEveryIndex)), expected});
    }
    // DXT1, colour 0 not above colour 1: the half blend and transparent black.
    {
        // The end points are swapped: blue packs to 0x001F, below red's 0xF800, and that order
        // alone selects this mode. Index 2 is then the midpoint, hence 127.5, and index 3 has
        // alpha 0.
        const std::array<Texel, 4> colours{blue, red, Rgb(127.5f, 0, 127.5f), Texel{0, 0, 0, 0}};
        std::vector<Texel> expected;
        for (uint8_t index : kEveryIndex) expected.push_back(colours[index]);
        cases.push_back({"DXT1 three colours and transparent", Format::BC1_UNORM,
                         BlockBytes(fixtures::Dxt1Block(Rgb565(0, 0, 255), Rgb565(255, 0, 0), kEveryIndex)), expected});
    }
    // DXT3: explicit alpha per texel; four colours whatever the end points' order.
    {
        std::array<uint8_t, 16> alpha{};
        for (uint8_t i = 0; i < 16; ++i) alpha[i] = i;
        // Green packs to 0x07E0, below white's 0xFFFF. In DXT1 that order would select three
        // colours and transparent, so a decoder that applied the DXT1 rule to DXT3 fails here.
        const auto colours = FourColours(green, white);
        std::vector<Texel> expected;
        for (size_t i = 0; i < 16; ++i) {
            Texel texel = colours[kEveryIndex[i]];
            texel[3] = alpha[i] / 15.0f;
            expected.push_back(texel);
        }
        cases.push_back({"DXT3", Format::BC2_UNORM,
                         BlockBytes(fixtures::Dxt3Block(alpha, Rgb565(0, 255, 0), Rgb565(255, 255, 255), kEveryIndex)),
                         expected});
    }
    // DXT5 with alpha 0 above alpha 1 (eight levels) and the other way round
    // (six levels, 0 and 255).
    for (const bool eightLevels : {true, false}) {
        const uint8_t a0 = eightLevels ? 255 : 0;
        const uint8_t a1 = eightLevels ? 0 : 255;
        float levels[8] = {float(a0), float(a1)};
        if (eightLevels) {
            // Fills levels 2 to 7 in sevenths: from 255 down to 0, level 2 is 6 * 255 / 7 = 218.6
            // and level 7 is 36.4. They stay unrounded, and the comparison's tolerance takes up
            // the decoder's rounding.
            for (int i = 1; i < 7; ++i) levels[i + 1] = ((7 - i) * a0 + i * a1) / 7.0f;
        } else {
            // Fills levels 2 to 5 in fifths: from 0 up to 255 they are 51, 102, 153 and 204.
            // Levels 6 and 7 are fixed values, not blends.
            for (int i = 1; i < 5; ++i) levels[i + 1] = ((5 - i) * a0 + i * a1) / 5.0f;
            levels[6] = 0;
            levels[7] = 255;
        }
        std::array<uint8_t, 16> alphaIndices{};
        for (uint8_t i = 0; i < 16; ++i) alphaIndices[i] = i % 8;
        const auto colours = FourColours(red, green);
        std::vector<Texel> expected;
        for (size_t i = 0; i < 16; ++i) {
            Texel texel = colours[kEveryIndex[i]];
            texel[3] = levels[alphaIndices[i]] / 255;
            expected.push_back(texel);
        }
        cases.push_back({eightLevels ? "DXT5 eight alpha levels" : "DXT5 six alpha levels", Format::BC3_UNORM,
                         BlockBytes(fixtures::Dxt5Block(a0, a1, alphaIndices, Rgb565(255, 0, 0), Rgb565(0, 255, 0),
                                                        kEveryIndex)),
                         expected});
    }
    return cases;
}

// A BC7 block of mode 6 with equal end points: one colour, (c << 1 | p) / 255
// per channel.
Bytes SolidBc7Block(uint8_t r7, uint8_t g7, uint8_t b7, uint8_t a7, bool pBit) {
    Bytes block(16, 0);
    size_t at = 0;
    // Appends the low bits of value, lowest first, at the running position at, filling each byte
    // from its low end. It only sets bits, so the block must start as zeros.
    const auto put = [&](uint32_t value, size_t bits) {
        for (size_t i = 0; i < bits; ++i, ++at) {
            if (value >> i & 1) block[at / 8] |= static_cast<uint8_t>(1 << (at % 8));
        }
    };
    // A BC7 mode is the count of zero bits before the first one bit: six zeros and a one take 7
    // bits.
    put(1 << 6, 7);  // mode 6
    // Each channel is stored for both end points before the next channel begins, so equal end
    // points mean writing each value twice.
    for (uint8_t channel : {r7, g7, b7, a7}) {
        put(channel, 7);
        put(channel, 7);
    }
    // The p bits land at 7 + 8 * 7 = 63 and 64, across a byte boundary. The 63 bits left are the
    // indices, already zero.
    put(pBit, 1);
    put(pBit, 1);
    return block;  // every index 0
}

TEST_F(TextureFormatTest, BlocksKeepTheirBytesAndSampleTheirColours) {
    for (const bool onCpu : {false, true}) {
        gpu::DebugDecodeBlocksOnCpu(onCpu);
        for (const BlockCase& c : BlockCases()) {
            SCOPED_TRACE(std::string(c.what) + (onCpu ? " decoded on the CPU" : " stored as blocks"));
            gpu::Ref<gpu::Texture2D> texture = upload(c.format, 4, 4, c.block);
            ASSERT_TRUE(texture);
            // This holds for the CPU path too: reading back must give the original block, not the
            // decoded colours.
            EXPECT_EQ(readBack(texture.get()), c.block);
            const std::vector<Texel> texels = sample(texture.get(), 4, 4);
            // Decoders may round blended colours differently, so a channel may be up to two and a
            // half 8-bit steps off.
            for (size_t i = 0; i < 16; ++i) ExpectTexel(texels[i], c.expected[i], 2.5f / 255, i);
        }
    }
}

TEST_F(TextureFormatTest, Bc7IsCoreAndSamplesItsColour) {
    gpu::DebugDecodeBlocksOnCpu(true);  // changes nothing for BC7
    // With the p bit as lowest bit, 127 becomes 255, 0 becomes 1 and 64 becomes 129. A solid block
    // can therefore not mix 0 and 255 here.
    const Bytes block = SolidBc7Block(127, 0, 64, 127, true);
    gpu::Ref<gpu::Texture2D> texture = upload(Format::BC7_UNORM, 4, 4, block);
    ASSERT_TRUE(texture);
    EXPECT_EQ(readBack(texture.get()), block);
    for (const Texel& texel : sample(texture.get(), 4, 4)) ExpectTexel(texel, Rgb(255, 1, 129, 255), 0.5f / 255, 0);
}

TEST_F(TextureFormatTest, CopiesIntoBlocksDecodedOnTheCpuShowTheNewBlocks) {
    gpu::DebugDecodeBlocksOnCpu(true);
    const auto redBlock = fixtures::Dxt1Block(Rgb565(255, 0, 0), 0, BlockIndices{});
    const auto blueBlock = fixtures::Dxt1Block(Rgb565(0, 0, 255), 0, BlockIndices{});
    Bytes reds;
    for (int i = 0; i < 4; ++i) reds.insert(reds.end(), redBlock.begin(), redBlock.end());
    gpu::Ref<gpu::Texture2D> target = upload(Format::BC1_UNORM, 8, 8, reds);
    ASSERT_TRUE(target);
    // A default-usage texture that copies may write into.
    gpu::Ref<gpu::Texture2D> writable = makeTexture(TextureDesc(Format::BC1_UNORM, 8, 8, gpu::kBindShaderResource));
    // The uploaded texture is immutable and can only be a source, so its blocks go to the writable
    // one first.
    context_->copyResource(writable.get(), target.get());

    // The blue block comes from a staging texture, to the bottom right.
    gpu::Texture2DDesc stagingDesc = TextureDesc(Format::BC1_UNORM, 4, 4, 0, gpu::Usage::Staging);
    stagingDesc.cpuAccessFlags = gpu::kCpuAccessWrite | gpu::kCpuAccessRead;
    const gpu::SubresourceData blue{blueBlock.data(), 8, 0};
    gpu::Ref<gpu::Texture2D> staging = makeTexture(stagingDesc, &blue);
    // The position (4, 4) is in texels and falls on a block boundary. The null box takes the whole
    // staging texture, which is one block.
    context_->copySubresourceRegion(writable.get(), 0, 4, 4, 0, staging.get(), 0, nullptr);

    const Bytes bytes = readBack(writable.get());
    // Four blocks of 8 bytes; the bottom right one is last, at bytes 24 to 31. Stopping on another
    // size keeps the iterator arithmetic below in range.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_TRUE(std::equal(bytes.begin() + 24, bytes.end(), blueBlock.begin()));
    const std::vector<Texel> texels = sample(writable.get(), 8, 8);
    ExpectTexel(texels[0], Rgb(255, 0, 0), 0.002f, 0);
    ExpectTexel(texels[5 * 8 + 5], Rgb(0, 0, 255), 0.002f, 45);
    // Texel (1, 5) lies in the bottom left block, next to the copied one, and must still be red.
    ExpectTexel(texels[5 * 8 + 1], Rgb(255, 0, 0), 0.002f, 41);
}

TEST_F(TextureFormatTest, SidesThatAreNoMultipleOfFourDecodeTheirPartOfEachBlock) {
    gpu::DebugDecodeBlocksOnCpu(true);
    BlockIndices columns{};
    // Each row of the block is red, red, blue, blue, so a block read from the wrong column shows.
    for (size_t i = 0; i < 16; ++i) columns[i] = i % 4 < 2 ? 0 : 1;
    const auto block = fixtures::Dxt1Block(Rgb565(255, 0, 0), Rgb565(0, 0, 255), columns);
    // Width 6 needs two blocks and height 3 needs one row of them, 16 bytes in all. Two columns of
    // the second block and the last row of both lie outside the texture.
    Bytes twoBlocks = BlockBytes(block);
    twoBlocks.insert(twoBlocks.end(), block.begin(), block.end());
    gpu::Ref<gpu::Texture2D> texture = upload(Format::BC1_UNORM, 6, 3, twoBlocks);
    ASSERT_TRUE(texture);
    const std::vector<Texel> texels = sample(texture.get(), 6, 3);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            ExpectTexel(texels[y * 6 + x], x % 4 < 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255), 0.002f, y * 6 + x);
        }
    }
}

TEST_F(TextureFormatTest, TexelsAreReadOnTheGlThreadOnly) {
    gpu::Ref<gpu::Texture2D> texture = upload(Format::R8_UNORM, 2, 1, Bytes{1, 2});
    std::vector<float> texels(8);
    gpu::Result elsewhere = gpu::kOk;
    // Joining at once means the result is written before it is read and the captured locals
    // outlive the thread.
    std::thread([&] { elsewhere = gpu::DebugReadTexels(texture.get(), 0, texels.data(), texels.size()); }).join();
    EXPECT_EQ(elsewhere, gpu::kErrorInvalidCall);
    // Back on the test's own thread, the other arguments are checked: 7 floats are one short of
    // two texels, and below, subresource 1 is asked for where only 0 was uploaded.
    EXPECT_EQ(gpu::DebugReadTexels(texture.get(), 0, texels.data(), 7), gpu::kInvalidArgument);
    EXPECT_EQ(gpu::DebugReadTexels(texture.get(), 1, texels.data(), texels.size()), gpu::kInvalidArgument);
}

}  // namespace
}  // namespace gpu_test
