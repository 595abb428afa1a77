// The device drawing for real into a window that the window thread owns:
// clears, copies, formats, the back buffer reaching the window, resizes,
// timestamps, device loss and re-creation, work handed over from other
// threads.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/fixtures/wait.h"
#include "tests/platform/gpu/gpu_test_support.h"

namespace gpu_test {
namespace window_device_test {
namespace {

namespace pw = platform::window;
using gpu::Format;
using Bytes = std::vector<uint8_t>;

// Each channel is a whole number of 255ths (0.2 is 51, 0.4 is 102, 0.6 is 153), so an 8-bit target
// stores it without any doubt about rounding and the tests can compare bytes exactly.
constexpr float kColour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
// kColour as B8G8R8A8 lays it out in memory, blue first. The tests compare window captures and
// read backs of such textures with it, so the two constants must change together.
const Bytes kColourBgra = {153, 102, 51, 255};

// Builds a tightly packed image of count equal pixels. Comparing it with a whole read back checks
// the size as well as the contents, since vectors of different length are never equal.
Bytes Repeat(const Bytes& pixel, size_t count) {
    Bytes all;
    for (size_t i = 0; i < count; ++i) all.insert(all.end(), pixel.begin(), pixel.end());
    return all;
}

// Copies the values as they lie in memory, so multi-byte values come out in the byte order of the
// machine. Callers name T themselves: from a plain 0xFFFF it would be deduced as int and give four
// bytes where a 16-bit format stores two.
template <class T>
Bytes BytesOf(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// ---------------------------------------------------------------- the window

TEST_F(GpuWindowTest, ClearedTargetCopiedIntoTheBackBufferReachesTheWindow) {
    gpu::Ref<gpu::Texture2D> scene = makeTarget(Format::B8G8R8A8_UNORM);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(scene.get());
    context_->clearRenderTargetView(view.get(), kColour);
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    context_->copyResource(buffer.get(), scene.get());

    uint32_t width = 0, height = 0;
    const Bytes window = presentAndCapture(&width, &height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    EXPECT_EQ(window, Repeat(kColourBgra, size_t{kWidth} * kHeight));
    // Reading the source after the present shows that presenting left its picture as it was.
    EXPECT_EQ(readBack(scene.get()), window);
}

// A whole copy into the back buffer is shown from its source by the present,
// never made; used otherwise before the present (read, or its source drawn
// over), the copy is made first, so that everything sees the picture the
// copy took.
TEST_F(GpuWindowTest, ACopyIntoTheBackBufferIsShownFromItsSourceOrMadeBeforeAnotherUse) {
    const float green[4] = {0, 1, 0, 1};
    const Bytes greenBgra{0, 255, 0, 255};
    gpu::Ref<gpu::Texture2D> scene = makeTarget(Format::B8G8R8A8_UNORM);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(scene.get());
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    // The last column says whether the copy into the back buffer has to be made. It is true as
    // soon as either of the two uses comes between the copy and the present.
    const struct {
        const char* name;
        bool drawOverTheSource;  // the source cleared green after the copy
        bool readTheBuffer;      // the buffer read back before the present
        bool copied;
    } cases[] = {
        {"shown from the source", false, false, false},
        {"the source drawn over first", true, false, true},
        {"the buffer read first", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared anew in each case, because the case that draws over the source leaves it green.
        context_->clearRenderTargetView(view.get(), kColour);
        // Taken before the copy, so the difference below covers the copy, the read back if there
        // is one, and the present.
        const uint64_t copies = gpu::DebugTextureCopies();
        context_->copyResource(buffer.get(), scene.get());
        // The window must still show kColour afterwards: the copy took the picture before this
        // clear, so green may reach the source but not the window.
        if (c.drawOverTheSource) context_->clearRenderTargetView(view.get(), green);
        if (c.readTheBuffer) {
            EXPECT_EQ(readBack(buffer.get()), Repeat(kColourBgra, size_t{kWidth} * kHeight));
        }
        // The read back copies the buffer into a staging texture: one copy
        // more whether the copy into the buffer was made or not.
        const uint64_t reads = c.readTheBuffer ? 1 : 0;
        const Bytes window = presentAndCapture();
        EXPECT_EQ(window, Repeat(kColourBgra, size_t{kWidth} * kHeight));
        // The three cases expect 0, 1 and 2 copies: none when shown from the source, the copy
        // itself when the source is drawn over, and the copy plus the read back when the buffer is
        // read.
        EXPECT_EQ(gpu::DebugTextureCopies() - copies, (c.copied ? 1u : 0u) + reads);
        if (c.drawOverTheSource) {
            // Read only after the counter has been compared, since this read back makes a copy of
            // its own. It shows that the green clear was carried out and not lost when the copy
            // was made before it.
            EXPECT_EQ(readBack(scene.get()), Repeat(greenBgra, size_t{kWidth} * kHeight));
        }
    }
}

// A target made without contents serves whatever its first use is; until
// drawn into it holds zeros.
TEST_F(GpuWindowTest, TargetMadeWithoutContentsServesItsFirstUse) {
    constexpr uint32_t kSide = 4;
    const Bytes blue = Repeat(Bytes{255, 0, 0, 255}, size_t{kSide} * kSide);
    const gpu::SubresourceData blueData{blue.data(), kSide * 4, 0};
    gpu::Ref<gpu::Texture2D> source =
        makeTexture(TextureDesc(Format::B8G8R8A8_UNORM, kSide, kSide, gpu::kBindShaderResource), &blueData);
    // Rows 0 and 1 become blue and rows 2 and 3 stay zero: of the 64 bytes, the first 32 come from
    // the blue picture.
    Bytes halfBlue = Repeat(Bytes{0, 0, 0, 0}, size_t{kSide} * kSide);
    for (uint32_t row = 0; row < kSide / 2; ++row) {
        for (uint32_t column = 0; column < kSide; ++column) {
            for (uint32_t i = 0; i < 4; ++i) halfBlue[(row * kSide + column) * 4 + i] = blue[i];
        }
    }
    // The uses are plain function pointers, so their lambdas can capture nothing and get the
    // context and both textures as arguments.
    struct Case {
        const char* firstUse;
        void (*use)(gpu::DeviceContext* context, gpu::Texture2D* target, gpu::Texture2D* source);
        Bytes expected;
    };
    const Case cases[] = {
        {"read back", [](gpu::DeviceContext*, gpu::Texture2D*, gpu::Texture2D*) {},
         Repeat(Bytes{0, 0, 0, 0}, size_t{kSide} * kSide)},
        {"copied into", [](gpu::DeviceContext* context, gpu::Texture2D* target,
                           gpu::Texture2D* from) { context->copyResource(target, from); },
         blue},
        {"top half copied into",
         [](gpu::DeviceContext* context, gpu::Texture2D* target, gpu::Texture2D* from) {
             // A box gives left, top, front, right, bottom, back, with the far edges left out:
             // here columns 0 to 3 and rows 0 to 1. The lower half is never written and has to
             // read as zeros.
             const gpu::Box top{0, 0, 0, kSide, kSide / 2, 1};
             context->copySubresourceRegion(target, 0, 0, 0, 0, from, 0, &top);
         },
         halfBlue},
    };
    for (const Case& c : cases) {
        // A new target for each case, as only the first use of a texture is under test. For the
        // case whose use does nothing, the read back below is that first use.
        gpu::Ref<gpu::Texture2D> target = makeTarget(Format::B8G8R8A8_UNORM, kSide, kSide);
        ASSERT_TRUE(target) << c.firstUse;
        c.use(context_.get(), target.get(), source.get());
        EXPECT_EQ(readBack(target.get()), c.expected) << c.firstUse;
    }
}

// Storage the driver cannot give fails the creation, for targets made
// without contents too, as for every other texture: no target is handed out
// that would draw nothing.
TEST_F(GpuWindowTest, StorageThatCannotBeMadeFailsTheCreation) {
    struct Case {
        const char* name;
        uint32_t bindFlags;
        Format format;
    };
    const Case cases[] = {
        {"render target", gpu::kBindRenderTarget | gpu::kBindShaderResource, Format::B8G8R8A8_UNORM},
        {"depth target", gpu::kBindDepthStencil, Format::D24_UNORM_S8_UINT},
        {"texture", gpu::kBindShaderResource, Format::B8G8R8A8_UNORM},
    };
    for (const Case& c : cases) {
        // The failure is armed for one creation and again for each case, so every kind of texture
        // meets it for itself.
        gpu::DebugInjectFailure(gpu::FailurePoint::TextureStorage, gpu::kOutOfMemory, 1);
        gpu::Texture2D* texture = nullptr;
        EXPECT_EQ(device_->createTexture2D(TextureDesc(c.format, 4, 4, c.bindFlags), nullptr, &texture),
                  gpu::kOutOfMemory)
            << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
        // Reached only if the check above has failed. The raw pointer has no owner, so a texture
        // handed out by mistake has to be released by hand.
        if (texture) texture->release();
        // Drops a failure that the creation did not use up; it would otherwise strike a later
        // texture in the next case or the next test.
        gpu::DebugClearInjectedFailures();
    }
}

// GL counts rows from the bottom while the textures here start with the top row, so a missing or
// doubled flip would turn the picture over. Four different corners show that, and also a
// left-right swap or exchanged red and blue.
TEST_F(GpuWindowTest, TopRowOfATextureIsTheTopOfTheWindow) {
    // Quarters: red top left, green top right, blue bottom left, white bottom right.
    const Bytes quarters[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
    Bytes pixels;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The row half adds 2 and the column half adds 1: the last pixel of the top row gives
            // 0 + 1, green, and the first pixel of the bottom row gives 2 + 0, blue.
            const Bytes& quarter = quarters[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
            pixels.insert(pixels.end(), quarter.begin(), quarter.end());
        }
    }
    const gpu::SubresourceData data{pixels.data(), kWidth * 4, 0};
    gpu::Ref<gpu::Texture2D> picture =
        makeTexture(TextureDesc(Format::B8G8R8A8_UNORM, kWidth, kHeight, gpu::kBindShaderResource), &data);
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    context_->copyResource(buffer.get(), picture.get());
    const Bytes window = presentAndCapture();
    EXPECT_EQ(PixelAt(window, kWidth, 0, 0), quarters[0]);
    EXPECT_EQ(PixelAt(window, kWidth, kWidth - 1, 0), quarters[1]);
    EXPECT_EQ(PixelAt(window, kWidth, 0, kHeight - 1), quarters[2]);
    EXPECT_EQ(PixelAt(window, kWidth, kWidth - 1, kHeight - 1), quarters[3]);
    // The read back gives the rows in the order in which the initial data had them, so the flip
    // for the window must not show in the texture itself.
    EXPECT_EQ(readBack(picture.get()), pixels);
}

// In GL a clear obeys the scissor box, the write masks and rasterizer discard, while a clear of a
// view has to cover all of it. The device therefore has to put this state aside for the clear and
// bring it back afterwards; the test checks both halves.
TEST_F(GpuWindowTest, ClearsIgnoreScissorMasksAndDiscardAndLeaveThemSet) {
    gpu::Ref<gpu::Texture2D> scene = makeTarget(Format::B8G8R8A8_UNORM, 64, 64);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(scene.get());
    gpu::Ref<gpu::Texture2D> depth = makeTexture(TextureDesc(Format::D24_UNORM_S8_UINT, 64, 64, gpu::kBindDepthStencil));
    gpu::Ref<gpu::DepthStencilView> depthView;
    ASSERT_EQ(device_->createDepthStencilView(depth.get(), nullptr, depthView.put()), gpu::kOk);

    // State a draw may have left behind.
    glEnable(GL_SCISSOR_TEST);
    // One pixel only: a clear that obeyed the scissor would leave the other 4095 pixels of the 64
    // x 64 target untouched.
    glScissor(0, 0, 1, 1);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilMask(0);
    glEnable(GL_RASTERIZER_DISCARD);
    context_->clearRenderTargetView(view.get(), kColour);
    context_->clearDepthStencilView(depthView.get(), gpu::kClearDepth | gpu::kClearStencil, 1.0f, 0x5A);

    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_RASTERIZER_DISCARD));
    // Starts as the opposite of what is expected, so a query that wrote nothing would fail the
    // check; the stencil mask below starts at -1 for the same reason.
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    EXPECT_FALSE(colourMask[0] || colourMask[1] || colourMask[2] || colourMask[3]);
    GLint stencilMask = -1;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    EXPECT_EQ(stencilMask, 0);
    // The usual state comes back before the read backs, so that they and whatever runs later on
    // this context do not work under a one-pixel scissor and closed masks.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);

    EXPECT_EQ(readBack(scene.get()), Repeat(kColourBgra, 64 * 64));
    // Depth takes the low 24 bits and stencil the top 8: a depth of 1.0 is 0xFFFFFF and the
    // stencil 0x5A stands above it, which makes 0x5AFFFFFF.
    EXPECT_EQ(readBack(depth.get()), Repeat(BytesOf<uint32_t>({0x5AFFFFFF}), 64 * 64));
}

// ---------------------------------------------------------------- formats

struct ClearCase {
    Format format;
    // In the order red, green, blue, alpha whatever the order of the format; channels that the
    // format lacks are left at 0 in the table.
    float colour[4];
    Bytes pixel;  // one pixel as the format stores it
};

// Clears go through one float colour for normalised, float and integer formats alike, so each row
// pins down both the conversion of the values and the place of each channel in the pixel.
TEST_F(GpuWindowTest, EveryTargetFormatClearsToItsOwnBytes) {
    // Packed formats start with the first named channel in the low bits. R10G10B10A2 with red,
    // blue and alpha full is 0x3FF + (0x3FF << 20) + (3 << 30) = 0xFFF003FF. In R11G11B10 a 1.0 is
    // 0x3C0 for the 11-bit channels and 0x1E0 for blue, giving 0x3C0 + (0x3C0 << 11) + (0x1E0 <<
    // 22) = 0x781E03C0. Integer formats take the number itself: 7.0 is stored as 7, and -3.0 as
    // -3.
    const ClearCase cases[] = {
        {Format::B8G8R8A8_UNORM, {0.2f, 0.4f, 0.6f, 1.0f}, {153, 102, 51, 255}},
        {Format::R8G8B8A8_UNORM, {0.2f, 0.4f, 0.6f, 1.0f}, {51, 102, 153, 255}},
        {Format::B8G8R8X8_UNORM, {0.2f, 0.4f, 0.6f, 1.0f}, {153, 102, 51, 255}},
        {Format::R8G8_UNORM, {0.2f, 0.6f, 0, 0}, {51, 153}},
        {Format::R8_UNORM, {0.6f, 0, 0, 0}, {153}},
        {Format::R16_UNORM, {1.0f, 0, 0, 0}, BytesOf<uint16_t>({0xFFFF})},
        {Format::R16G16B16A16_FLOAT, {1.0f, 0.5f, -2.0f, 0.25f}, BytesOf<uint16_t>({0x3C00, 0x3800, 0xC000, 0x3400})},
        {Format::R16G16_FLOAT, {1.0f, -2.0f, 0, 0}, BytesOf<uint16_t>({0x3C00, 0xC000})},
        {Format::R16_FLOAT, {0.5f, 0, 0, 0}, BytesOf<uint16_t>({0x3800})},
        {Format::R32_FLOAT, {0.75f, 0, 0, 0}, BytesOf<float>({0.75f})},
        {Format::R32G32_FLOAT, {0.75f, -8.0f, 0, 0}, BytesOf<float>({0.75f, -8.0f})},
        {Format::R32G32B32A32_FLOAT, {1, 2, 3, 4}, BytesOf<float>({1, 2, 3, 4})},
        {Format::R10G10B10A2_UNORM, {1, 0, 1, 1}, BytesOf<uint32_t>({0xFFF003FF})},
        {Format::R11G11B10_FLOAT, {1, 1, 1, 1}, BytesOf<uint32_t>({0x781E03C0})},
        {Format::B5G6R5_UNORM, {1, 0, 0, 1}, BytesOf<uint16_t>({0xF800})},
        {Format::B5G5R5A1_UNORM, {0, 0, 1, 1}, BytesOf<uint16_t>({0x801F})},
        {Format::B4G4R4A4_UNORM, {1, 0, 0, 1}, BytesOf<uint16_t>({0xFF00})},
        {Format::R32_UINT, {7, 0, 0, 0}, BytesOf<uint32_t>({7})},
        {Format::R8G8B8A8_UINT, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {Format::R16_SINT, {-3, 0, 0, 0}, BytesOf<int16_t>({-3})},
    };
    for (const ClearCase& c : cases) {
        // A failure names the format by its number, since the loop runs all rows through the same
        // lines.
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        // Width and height differ, so mixing them up would not go unnoticed.
        gpu::Ref<gpu::Texture2D> target = makeTarget(c.format, 8, 4);
        ASSERT_TRUE(target);
        gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(target.get());
        context_->clearRenderTargetView(view.get(), c.colour);
        EXPECT_EQ(readBack(target.get()), Repeat(c.pixel, 8 * 4));
    }
}

TEST_F(GpuWindowTest, DepthClearsKeepWhatTheirFlagsLeaveOut) {
    // The texture is typeless so that it can serve both as a depth target and as a shader
    // resource; the view therefore has to name the depth format itself.
    gpu::Ref<gpu::Texture2D> depth = makeTexture(
        TextureDesc(Format::R24G8_TYPELESS, 16, 8, gpu::kBindDepthStencil | gpu::kBindShaderResource));
    gpu::Ref<gpu::DepthStencilView> view;
    const gpu::DepthStencilViewDesc desc{Format::D24_UNORM_S8_UINT, 0, 0};
    ASSERT_EQ(device_->createDepthStencilView(depth.get(), &desc, view.put()), gpu::kOk);

    // Reads the first pixel as one 32-bit word. If the read back is too short the value stays 0,
    // and the checks that follow fail instead of reading past the end.
    auto first = [&] {
        uint32_t value = 0;
        const Bytes bytes = readBack(depth.get());
        if (bytes.size() >= 4) std::memcpy(&value, bytes.data(), 4);
        return value;
    };
    context_->clearDepthStencilView(view.get(), gpu::kClearDepth | gpu::kClearStencil, 0.25f, 7);
    uint32_t value = first();
    // 0.25 of 0xFFFFFF is 4194303.75, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(static_cast<double>(value & 0xFFFFFF), 0.25 * 0xFFFFFF, 1.0);
    EXPECT_EQ(value >> 24, 7u);

    // The stencil value 0 is passed but not flagged, so the 7 from the first clear has to survive.
    context_->clearDepthStencilView(view.get(), gpu::kClearDepth, 2.0f, 0);  // clamped to 1
    value = first();
    EXPECT_EQ(value & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(value >> 24, 7u);

    // The other way round: the depth argument 0.0 must be ignored and the full depth of the clear
    // before must stay.
    context_->clearDepthStencilView(view.get(), gpu::kClearStencil, 0.0f, 3);
    value = first();
    EXPECT_EQ(value & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(value >> 24, 3u);

    gpu::Ref<gpu::Texture2D> depth16 = makeTexture(TextureDesc(Format::D16_UNORM, 4, 4, gpu::kBindDepthStencil));
    ASSERT_EQ(device_->createDepthStencilView(depth16.get(), nullptr, view.put()), gpu::kOk);
    // D16 has no stencil part. The stencil flag and the 9 must neither fail the clear nor keep the
    // depth from being written.
    context_->clearDepthStencilView(view.get(), gpu::kClearDepth | gpu::kClearStencil, 0.5f, 9);
    const Bytes bytes = readBack(depth16.get());
    // 16 pixels of two bytes each. The test stops here on a wrong size, because the copy below
    // reads from the start of the bytes.
    ASSERT_EQ(bytes.size(), 4u * 4 * 2);
    uint16_t stored = 0;
    std::memcpy(&stored, bytes.data(), 2);
    // Half of 65535 lies between two steps, so 32767 and 32768 are both accepted.
    EXPECT_NEAR(stored, 32767.5, 1.0);
}

// ---------------------------------------------------------------- uploads and copies

TEST_F(GpuWindowTest, EveryMipKeepsItsInitialData) {
    // A side of 8 gives the whole chain of four levels: 8, 4, 2 and 1.
    const uint32_t size = 8;
    std::vector<Bytes> mips;
    std::vector<gpu::SubresourceData> data;
    for (uint32_t mip = 0; mip < 4; ++mip) {
        const uint32_t side = size >> mip;
        mips.emplace_back();
        // The level shifts the pattern, so the levels start with 0, 31, 62 and 93 and one that
        // landed in the place of another would be seen.
        for (uint32_t i = 0; i < side * side * 4; ++i) mips.back().push_back(static_cast<uint8_t>(i * 7 + mip * 31));
    }
    // The pointers are taken only when all levels are filled, since a level's bytes move while it
    // grows. The row pitch shrinks with the level: 32, 16, 8 and 4 bytes.
    for (uint32_t mip = 0; mip < 4; ++mip) data.push_back(gpu::SubresourceData{mips[mip].data(), (size >> mip) * 4, 0});
    gpu::Ref<gpu::Texture2D> texture = makeTexture(
        TextureDesc(Format::R8G8B8A8_UNORM, size, size, gpu::kBindShaderResource, gpu::Usage::Immutable, 4),
        data.data());
    for (uint32_t mip = 0; mip < 4; ++mip) EXPECT_EQ(readBack(texture.get(), mip), mips[mip]) << "mip " << mip;
}

TEST_F(GpuWindowTest, CompressedBlocksGoInAndComeOutAsGiven) {
    // 8 x 8 pixels: four BC1 blocks of 8 bytes, distinct.
    Bytes blocks(32);
    // The blocks begin with 0x11, 0x2A, 0x43 and 0x5C and count up from there, so no byte value
    // occurs twice and any misplaced block shows.
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(0x11 * (i / 8 + 1) + i);
    // The pitch of a compressed texture is that of a row of blocks: two blocks of 8 bytes,
    // covering four rows of pixels.
    const gpu::SubresourceData data{blocks.data(), 16, 0};
    gpu::Ref<gpu::Texture2D> texture =
        makeTexture(TextureDesc(Format::BC1_UNORM, 8, 8, gpu::kBindShaderResource), &data);
    EXPECT_EQ(readBack(texture.get()), blocks);

    // The top right block to the bottom left of another texture.
    gpu::Ref<gpu::Texture2D> other = makeTexture(TextureDesc(Format::BC1_UNORM, 8, 8, gpu::kBindShaderResource));
    const gpu::Box box{4, 0, 0, 8, 4, 1};
    // Boxes and positions are in pixels even for compressed formats. The box from column 4 to 8 is
    // block 1, bytes 8 to 15, and the position (0, 4) is block 2, bytes 16 to 23.
    context_->copySubresourceRegion(other.get(), 0, 0, 4, 0, texture.get(), 0, &box);
    const Bytes copied = readBack(other.get());
    ASSERT_EQ(copied.size(), 32u);
    EXPECT_TRUE(std::equal(copied.begin() + 16, copied.begin() + 24, blocks.begin() + 8));

    // A box that cuts through a block is not copied.
    const gpu::Box cut{2, 0, 0, 6, 4, 1};
    // Columns 2 to 6 take half of each of two blocks, and a block can only be copied whole. The
    // target is compared with its earlier read back, so nothing of it may have changed.
    context_->copySubresourceRegion(other.get(), 0, 0, 0, 0, texture.get(), 0, &cut);
    EXPECT_EQ(readBack(other.get()), copied);
}

TEST_F(GpuWindowTest, RegionCopiesBetweenGpuAndStagingTextures) {
    Bytes pixels(4 * 4 * 4);
    // The 64 bytes are all different, so every pixel can be told from the others.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
    const gpu::SubresourceData data{pixels.data(), 16, 0};
    gpu::Ref<gpu::Texture2D> source =
        makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, 4, 4, gpu::kBindShaderResource), &data);
    gpu::Ref<gpu::Texture2D> target = makeTarget(Format::R8G8B8A8_UNORM, 4, 4);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(target.get());
    const float black[4] = {0, 0, 0, 0};
    // Gives the pixels outside the copied region a known value, the zeros of the expected picture.
    context_->clearRenderTargetView(view.get(), black);

    // Source pixels (1, 1) to (2, 2) land at (0, 2) to (1, 3).
    const gpu::Box box{1, 1, 0, 3, 3, 1};
    context_->copySubresourceRegion(target.get(), 0, 0, 2, 0, source.get(), 0, &box);
    Bytes expected(pixels.size(), 0);
    for (uint32_t y = 0; y < 2; ++y) {
        // Eight bytes are two pixels. For y = 0 they move from offset 20, pixel (1, 1), to offset
        // 32, pixel (0, 2); for y = 1 from 36 to 48.
        std::memcpy(&expected[((2 + y) * 4 + 0) * 4], &pixels[((1 + y) * 4 + 1) * 4], 8);
    }
    EXPECT_EQ(readBack(target.get()), expected);

    // Staging to GPU: a whole texture goes up through the CPU copy.
    gpu::Ref<gpu::Texture2D> staging = makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, 4, 4, 0, gpu::Usage::Staging), &data);
    context_->copyResource(target.get(), staging.get());
    EXPECT_EQ(readBack(target.get()), pixels);

    // Out of range or mismatched copies leave the target alone.
    const gpu::Box tooWide{0, 0, 0, 5, 1, 1};
    // The right edge of 5 lies beyond the 4 columns of the source. The copy is dropped whole, not
    // cut down to the part that would fit.
    context_->copySubresourceRegion(target.get(), 0, 0, 0, 0, source.get(), 0, &tooWide);
    // This format also has four bytes a pixel, so it is the format and not the amount of data that
    // has to stop the copy.
    gpu::Ref<gpu::Texture2D> otherFormat = makeTarget(Format::R16G16_FLOAT, 4, 4);
    context_->copyResource(target.get(), otherFormat.get());
    gpu::Ref<gpu::Texture2D> otherSize = makeTarget(Format::R8G8B8A8_UNORM, 4, 2);
    context_->copyResource(target.get(), otherSize.get());
    // One read back covers all three refused copies, as each of them would have changed the
    // target.
    EXPECT_EQ(readBack(target.get()), pixels);
}

// ---------------------------------------------------------------- swap chain

TEST_F(GpuWindowTest, ResizedBuffersAreStretchedOverTheWindow) {
    // Held across the resize on purpose: the resize has to succeed while somebody still uses the
    // old buffer.
    gpu::Ref<gpu::Texture2D> old = backBuffer();
    // An unknown format means that the buffers keep the one they have, which the description below
    // confirms.
    ASSERT_EQ(swapChain_->resizeBuffers(3, 32, 20, Format::UNKNOWN, gpu::kSwapChainFlagAllowModeSwitch), gpu::kOk);
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    // The addresses can be compared because the old buffer is still alive, so the new one cannot
    // have been given its place in memory.
    EXPECT_NE(buffer.get(), old.get());
    gpu::Texture2DDesc desc{};
    buffer->getDesc(&desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 20u);
    EXPECT_EQ(desc.format, Format::B8G8R8A8_UNORM);
    old->getDesc(&desc);  // the old one stays a valid texture
    EXPECT_EQ(desc.width, kWidth);

    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(buffer.get());
    // One colour throughout keeps the expected picture the same whatever filter stretches 32 x 20
    // over the window.
    context_->clearRenderTargetView(view.get(), kColour);
    uint32_t width = 0, height = 0;
    const Bytes window = presentAndCapture(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(window, Repeat(kColourBgra, size_t{kWidth} * kHeight));

    // No size: the window's.
    ASSERT_EQ(swapChain_->resizeBuffers(0, 0, 0, Format::UNKNOWN, 0), gpu::kOk);
    gpu::SwapChainDesc chain{};
    ASSERT_EQ(swapChain_->getDesc(&chain), gpu::kOk);
    EXPECT_EQ(chain.width, kWidth);
    EXPECT_EQ(chain.height, kHeight);
    // A count of 0 keeps the number of buffers, here the 3 of the resize before.
    EXPECT_EQ(chain.bufferCount, 3u);
    // Not every format that a texture can have is accepted for the buffers of a swap chain.
    EXPECT_EQ(swapChain_->resizeBuffers(0, 0, 0, Format::R16_FLOAT, 0), gpu::kInvalidArgument);
}

TEST_F(GpuWindowTest, ResizeTargetSizesTheWindow) {
    const gpu::ModeDesc mode{240, 150, {60, 1}, Format::B8G8R8A8_UNORM, gpu::ScanlineOrder::Unspecified,
                             gpu::ModeScaling::Centered};
    ASSERT_EQ(swapChain_->resizeTarget(mode), gpu::kOk);
    pw::Rect rect{};
    // Measured directly after the call and without waiting, so the new size must already be in
    // force when resizeTarget returns. It is the client area that gets the size asked for, not the
    // window with its frame.
    ASSERT_TRUE(pw::GetClientRect(windowThread_->window(), &rect));
    EXPECT_EQ(rect.right - rect.left, 240);
    EXPECT_EQ(rect.bottom - rect.top, 150);
}

TEST_F(GpuWindowTest, FullScreenStateAndOutputs) {
    // Starts as true, so the call has to write the answer for the check to pass.
    bool fullScreen = true;
    gpu::Ref<gpu::Output> output;
    ASSERT_EQ(swapChain_->getFullscreenState(&fullScreen, output.put()), gpu::kOk);
    EXPECT_FALSE(fullScreen);
    EXPECT_FALSE(output);

    // No output is named, so the swap chain has to find one itself; the query below must then give
    // it, whereas a windowed chain gives none.
    ASSERT_EQ(swapChain_->setFullscreenState(true, nullptr), gpu::kOk);
    ASSERT_EQ(swapChain_->getFullscreenState(&fullScreen, output.put()), gpu::kOk);
    EXPECT_TRUE(fullScreen);
    EXPECT_TRUE(output);
    gpu::FullscreenDesc desc{};
    ASSERT_EQ(swapChain_->getFullscreenDesc(&desc), gpu::kOk);
    EXPECT_FALSE(desc.windowed);
    ASSERT_EQ(swapChain_->setFullscreenState(false, nullptr), gpu::kOk);
    // The output may be left out when only the state is wanted.
    ASSERT_EQ(swapChain_->getFullscreenState(&fullScreen, nullptr), gpu::kOk);
    EXPECT_FALSE(fullScreen);

    // The window's output lists the display's modes.
    ASSERT_EQ(swapChain_->getContainingOutput(output.put()), gpu::kOk);
    uint32_t count = 0;
    // Without a list to fill, the call only gives the number of modes.
    ASSERT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, nullptr),
              gpu::kOk);
    EXPECT_GE(count, 1u);
}

TEST_F(GpuWindowTest, PresentChecksItsArgumentsAndItsThread) {
    EXPECT_EQ(swapChain_->present(5, 0), gpu::kErrorInvalidCall);
    // The test flag asks for the state of the swap chain and shows no frame.
    EXPECT_EQ(swapChain_->present(1, gpu::kPresentTest), gpu::kOk);
    EXPECT_EQ(swapChain_->present(1, 0), gpu::kOk);
    gpu::Ref<gpu::Texture2D> buffer;
    EXPECT_EQ(swapChain_->getBuffer(1, buffer.put()), gpu::kErrorInvalidCall);

    // Starts as a success, so the check after the join also fails if the other thread never made
    // its call.
    gpu::Result elsewhere = gpu::kOk;
    gpu::Ref<gpu::SwapChain> second;
    std::thread other([&] {
        // The swap chain was made on the thread of the test, and presenting is tied to that
        // thread. Making a second swap chain for the device from elsewhere is refused in the same
        // way.
        elsewhere = swapChain_->present(0, 0);
        EXPECT_EQ(factory_->createSwapChainForWindow(device_.get(), windowThread_->window(),
                                                     GameSwapChainDesc(kWidth, kHeight), nullptr, nullptr,
                                                     second.put()),
                  gpu::kErrorInvalidCall);
    });
    // The result is written by the other thread, so it may be read only after the join.
    other.join();
    EXPECT_EQ(elsewhere, gpu::kErrorInvalidCall);
}

// Pairs each failure point with a call that reaches it. The first call must give back the injected
// code, and the second must work, which shows that the failure is used up and has left nothing
// broken behind.
TEST_F(GpuWindowTest, InjectedSwapChainFailures) {
    struct Case {
        gpu::FailurePoint point;
        std::function<gpu::Result()> call;
    };
    gpu::Ref<gpu::SwapChain> chain;
    gpu::Ref<gpu::Texture2D> buffer;
    const Case cases[] = {
        {gpu::FailurePoint::CreateSwapChain,
         [&] {
             // The second call of this case really makes another swap chain, on a window that
             // already has one.
             return factory_->createSwapChainForWindow(device_.get(), windowThread_->window(),
                                                       GameSwapChainDesc(kWidth, kHeight), nullptr, nullptr,
                                                       chain.put());
         }},
        {gpu::FailurePoint::GetBuffer, [&] { return swapChain_->getBuffer(0, buffer.put()); }},
        {gpu::FailurePoint::ResizeBuffers,
         [&] { return swapChain_->resizeBuffers(3, 64, 64, Format::UNKNOWN, 0); }},
        {gpu::FailurePoint::SetFullscreenState, [&] { return swapChain_->setFullscreenState(false, nullptr); }},
        {gpu::FailurePoint::ResizeTarget,
         [&] {
             return swapChain_->resizeTarget(gpu::ModeDesc{kWidth, kHeight, {60, 1}, Format::B8G8R8A8_UNORM,
                                                           gpu::ScanlineOrder::Unspecified,
                                                           gpu::ModeScaling::Unspecified});
         }},
        {gpu::FailurePoint::GetContainingOutput, [&] {
             gpu::Ref<gpu::Output> output;
             return swapChain_->getContainingOutput(output.put());
         }},
    };
    // The test gives it no meaning of its own: it only checks that the injected code comes back
    // unchanged.
    const gpu::Result kCode = static_cast<gpu::Result>(0x887A0029u);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.point));
        gpu::DebugInjectFailure(c.point, kCode, 1);
        EXPECT_EQ(c.call(), kCode);
        EXPECT_EQ(c.call(), gpu::kOk);
    }
}

// ---------------------------------------------------------------- queries

// Polls a query as the frame code does, generously.
gpu::Result WaitForData(gpu::DeviceContext* context, gpu::Query* query, void* data, uint32_t size) {
    // kFalse means that the result is not there yet. Any other result ends the wait, errors
    // included, so a lost device does not keep the caller waiting. If the wait gives up, kFalse is
    // returned and the caller's comparison with kOk fails.
    gpu::Result result = gpu::kFalse;
    fixtures::WaitUntil([&] { return (result = context->getData(query, data, size, 0)) != gpu::kFalse; });
    return result;
}

TEST_F(GpuWindowTest, TimestampsOfSuccessiveFramesIncrease) {
    gpu::Ref<gpu::Texture2D> scene = makeTarget(Format::B8G8R8A8_UNORM);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(scene.get());
    gpu::Ref<gpu::Query> disjoint, begin, end;
    ASSERT_EQ(device_->createQuery({gpu::QueryType::TimestampDisjoint, 0}, disjoint.put()), gpu::kOk);
    ASSERT_EQ(device_->createQuery({gpu::QueryType::Timestamp, 0}, begin.put()), gpu::kOk);
    ASSERT_EQ(device_->createQuery({gpu::QueryType::Timestamp, 0}, end.put()), gpu::kOk);
    uint64_t stamp = 0;
    // A query that was never ended is an error and not "not yet", since polling it would never
    // come to an end.
    EXPECT_EQ(context_->getData(begin.get(), &stamp, sizeof stamp, 0), gpu::kErrorInvalidCall) << "never ended";
    // The stamp has eight bytes; a buffer of four is refused instead of receiving half of it.
    EXPECT_EQ(context_->getData(begin.get(), &stamp, 4, 0), gpu::kInvalidArgument);

    uint64_t previous = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // A timestamp is taken by ending its query alone, while the disjoint query spans a stretch
        // and needs both a begin and an end.
        context_->end(begin.get());
        context_->begin(disjoint.get());
        context_->clearRenderTargetView(view.get(), kColour);
        context_->end(end.get());
        context_->end(disjoint.get());
        // Sends the commands on their way before the polling starts; the waits below only ask for
        // results.
        context_->flush();

        gpu::TimestampDisjointData timing{};
        ASSERT_EQ(WaitForData(context_.get(), disjoint.get(), &timing, sizeof timing), gpu::kOk);
        // A thousand million ticks a second: the stamps are in nanoseconds, as GL gives them.
        EXPECT_EQ(timing.frequency, 1000000000u);
        EXPECT_EQ(timing.disjoint, 0);
        uint64_t first = 0, last = 0;
        ASSERT_EQ(WaitForData(context_.get(), begin.get(), &first, sizeof first), gpu::kOk);
        ASSERT_EQ(WaitForData(context_.get(), end.get(), &last, sizeof last), gpu::kOk);
        // Strictly later than the last stamp of the frame before, and for the first frame simply
        // not zero. Within a frame equal stamps are allowed, as a clear can be shorter than a tick
        // of the clock.
        EXPECT_GT(first, previous);
        EXPECT_GE(last, first);
        previous = last;
        EXPECT_EQ(swapChain_->present(0, 0), gpu::kOk);
    }
}

// ---------------------------------------------------------------- device loss

TEST_F(GpuWindowTest, LostDeviceIsReportedAndAFreshOneDrawsAgain) {
    gpu::Ref<gpu::Texture2D> scene = makeTarget(Format::B8G8R8A8_UNORM);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(scene.get());
    gpu::Ref<gpu::Query> stamp;
    ASSERT_EQ(device_->createQuery({gpu::QueryType::Timestamp, 0}, stamp.put()), gpu::kOk);
    // Ended before the loss, so a result is pending. Asking for it later must report the loss,
    // because a plain "not yet" would leave a polling caller waiting for good.
    context_->end(stamp.get());

    device_->debugForceDeviceLoss();
    EXPECT_EQ(swapChain_->present(1, 0), gpu::kErrorDeviceRemoved);
    EXPECT_EQ(device_->getDeviceRemovedReason(), gpu::kErrorDeviceRemoved);
    uint64_t value = 0;
    EXPECT_EQ(context_->getData(stamp.get(), &value, sizeof value, 0), gpu::kErrorDeviceRemoved);
    context_->clearRenderTargetView(view.get(), kColour);  // does nothing, harmlessly
    gpu::Ref<gpu::Texture2D> refused;
    EXPECT_EQ(device_->createTexture2D(TextureDesc(Format::B8G8R8A8_UNORM, 4, 4, 0), nullptr, refused.put()),
              gpu::kErrorDeviceRemoved);

    // The device manager's way back: the old swap chain and device go first,
    // the resources of the old device only after the new one draws.
    swapChain_.reset();
    context_.reset();
    // The member is emptied first and the old device let go afterwards, so the fixture holds no
    // device when the new one is made. The scene, its view and the query still belong to the old
    // one.
    gpu::Ref<gpu::Device> oldDevice = std::move(device_);
    oldDevice.reset();
    createDevice();
    gpu::Ref<gpu::Texture2D> newScene = makeTarget(Format::B8G8R8A8_UNORM);
    gpu::Ref<gpu::RenderTargetView> newView = makeRenderTargetView(newScene.get());
    context_->clearRenderTargetView(newView.get(), kColour);
    // These go while the new device is at work. A new GL context may give out the same object
    // names again, so deleting the old ones by name there could hit the new scene; the picture
    // checked at the end shows that it is intact.
    view.reset();
    scene.reset();
    stamp.reset();
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    context_->copyResource(buffer.get(), newScene.get());
    EXPECT_EQ(presentAndCapture(), Repeat(kColourBgra, size_t{kWidth} * kHeight));
}

TEST_F(GpuWindowTest, ResetReasonComesBackFromPresent) {
    // With a reason given, that reason is what the calls report, in place of the removed code that
    // the loss without an argument gives.
    device_->debugForceDeviceLoss(gpu::kErrorDeviceReset);
    EXPECT_EQ(swapChain_->present(0, 0), gpu::kErrorDeviceReset);
    EXPECT_EQ(swapChain_->present(0, gpu::kPresentTest), gpu::kErrorDeviceReset);
}

TEST_F(GpuWindowTest, InjectedPresentFailureLosesTheDeviceAsADriverResetWould) {
    gpu::DebugInjectFailure(gpu::FailurePoint::Present, gpu::kErrorDeviceReset, 1);
    EXPECT_EQ(swapChain_->present(0, 0), gpu::kErrorDeviceReset);
    // Cleared before the second present, so its failure can only come from the device having
    // stayed lost.
    gpu::DebugClearInjectedFailures();
    EXPECT_EQ(device_->getDeviceRemovedReason(), gpu::kErrorDeviceReset);
    EXPECT_EQ(swapChain_->present(0, 0), gpu::kErrorDeviceReset) << "the device stays lost";
}

// ---------------------------------------------------------------- other threads

TEST(GpuThreadsTest, WorkFromOtherThreadsAndFromBeforeTheSwapChainIsDoneOnTheGlThread) {
    if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";
    // Declared first and so destroyed last: the swap chain and the device are gone before the
    // window thread ends.
    window_test::WindowThread windowThread;
    ASSERT_NE(windowThread.window(), nullptr);
    gpu::Ref<gpu::Factory> factory;
    ASSERT_EQ(gpu::CreateFactory(factory.put()), gpu::kOk);
    gpu::Ref<gpu::Device> device;
    gpu::Ref<gpu::DeviceContext> context;
    ASSERT_EQ(MakeDevice(device, context), gpu::kOk);

    // A loader thread makes a texture with its pixels before any GL exists.
    Bytes pixels(16 * 16 * 4);
    // 13 is odd, so 256 bytes in a row are all different and the pattern starts again only every
    // four rows of the picture.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
    gpu::Ref<gpu::Texture2D> loaded, target;
    gpu::Ref<gpu::RenderTargetView> view;
    std::thread loader([&] {
        const gpu::SubresourceData data{pixels.data(), 16 * 4, 0};
        ASSERT_EQ(device->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 16, 16, gpu::kBindShaderResource),
                                          &data, loaded.put()),
                  gpu::kOk);
        ASSERT_EQ(device->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 16, 16, gpu::kBindRenderTarget),
                                          nullptr, target.put()),
                  gpu::kOk);
        ASSERT_EQ(device->createRenderTargetView(target.get(), nullptr, view.put()), gpu::kOk);
    });
    loader.join();
    std::fill(pixels.begin(), pixels.end(), 0);  // the texture kept a copy of its own

    gpu::Ref<gpu::SwapChain> swapChain;
    // From here on there is a thread for GL work, this one. The texture, target and view of the
    // loader thread were made earlier, so their GL side has to be made up for from what was kept
    // of them.
    ASSERT_EQ(factory->createSwapChainForWindow(device.get(), windowThread.window(), GameSwapChainDesc(320, 200),
                                                nullptr, nullptr, swapChain.put()),
              gpu::kOk);
    gpu::Ref<gpu::Texture2D> staging;
    ASSERT_EQ(device->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 16, 16, 0, gpu::Usage::Staging), nullptr,
                                      staging.put()),
              gpu::kOk);
    context->copyResource(staging.get(), loaded.get());
    gpu::MappedSubresource mapped{};
    ASSERT_EQ(context->map(staging.get(), 0, gpu::MapType::Read, 0, &mapped), gpu::kOk);
    const auto* bytes = static_cast<const uint8_t*>(mapped.data);
    // Read as one run of bytes: the rows of 16 pixels follow each other every 64 bytes. The source
    // array holds zeros by now, so the pattern can only come from the texture's own copy.
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 13)) << i;

    // A clear issued on a render-job thread runs at the GL thread's next call.
    std::thread job([&] { context->clearRenderTargetView(view.get(), kColour); });
    job.join();
    // The first call of this thread after the clear was issued. The clear has to run before the
    // copy, or the staging texture would receive the target as it was before it.
    context->copyResource(staging.get(), target.get());
    ASSERT_EQ(context->map(staging.get(), 0, gpu::MapType::Read, 0, &mapped), gpu::kOk);
    bytes = static_cast<const uint8_t*>(mapped.data);
    // The same colour with red first, as the format has it.
    EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{51, 102, 153, 255}));

    // Resources dropped on another thread are deleted on the GL thread.
    std::thread dropper([&] {
        view.reset();
        target.reset();
        loaded.reset();
    });
    dropper.join();
    // Gives the GL thread a call in which to do the deletions; the present must still succeed with
    // them behind it.
    EXPECT_EQ(swapChain->present(0, 0), gpu::kOk);
}

TEST(GpuThreadsTest, MainThreadPresentsWhileTheWindowThreadMovesAndClosesTheWindow) {
    if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";
    window_test::WindowThread windowThread;
    ASSERT_NE(windowThread.window(), nullptr);
    gpu::Ref<gpu::Factory> factory;
    ASSERT_EQ(gpu::CreateFactory(factory.put()), gpu::kOk);
    gpu::Ref<gpu::Device> device;
    gpu::Ref<gpu::DeviceContext> context;
    ASSERT_EQ(MakeDevice(device, context), gpu::kOk);
    gpu::Ref<gpu::SwapChain> swapChain;
    ASSERT_EQ(factory->createSwapChainForWindow(device.get(), windowThread.window(), GameSwapChainDesc(320, 200),
                                                nullptr, nullptr, swapChain.put()),
              gpu::kOk);
    gpu::Ref<gpu::Texture2D> buffer;
    // Fetched once and used for all frames: the window changes its size on the way, but the
    // buffers are never resized.
    ASSERT_EQ(swapChain->getBuffer(0, buffer.put()), gpu::kOk);
    gpu::Ref<gpu::RenderTargetView> view;
    ASSERT_EQ(device->createRenderTargetView(buffer.get(), nullptr, view.put()), gpu::kOk);

    bool windowGone = false;
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        const float colour[4] = {frame / 20.0f, 0.0f, 1.0f, 1.0f};
        context->clearRenderTargetView(view.get(), colour);
        // Frames go out until the window thread has ended on the close;
        // from then on the window is gone for good.
        const gpu::Result presented = swapChain->present(1, 0);
        // Up to frame 10 the present must succeed. After that the close may take effect at any
        // moment, so the result is compared with itself and either outcome passes, until the first
        // refusal sets windowGone and every later frame has to be refused too.
        const gpu::Result expected = frame <= 10 ? gpu::kOk : windowGone ? gpu::kErrorInvalidCall : presented;
        ASSERT_EQ(presented, expected);
        ASSERT_TRUE(presented == gpu::kOk || presented == gpu::kErrorInvalidCall) << presented;
        windowGone = presented == gpu::kErrorInvalidCall;
        if (frame == 5) {
            // Called from this thread on a window that another thread owns, between two presents.
            // Frames 6 to 10 must still succeed at the new size.
            ASSERT_TRUE(pw::MoveWindow(windowThread.window(), 40, 40, 480, 270, true));
        }
        if (frame == 10) {
            // Only posted, so this thread does not wait for the close. It comes after the present
            // of frame 10, which is why that frame still counts among those that must succeed.
            ASSERT_TRUE(pw::PostMessage(windowThread.window(), pw::kWmClose, 0, 0));
        }
    }
    // After the join the close has been dealt with completely, so the present below has one
    // possible result, unlike those in the loop.
    ASSERT_TRUE(windowThread.join());
    // Once the window thread has ended, its window is no longer shown to.
    EXPECT_EQ(swapChain->present(1, 0), gpu::kErrorInvalidCall);
    // The device outlives the window: drawing into the buffer must still return normally although
    // it can no longer be shown.
    context->clearRenderTargetView(view.get(), kColour);
}

}  // namespace
}  // namespace window_device_test
}  // namespace gpu_test
