// The frame gate: with it shut, draws, clears, copies out of render targets
// and presents do nothing, while uploads and copies of uploaded pictures
// still land; a present asked for a picture shows it and writes it, whole,
// as a PPM.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gpu/frame_gate.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/platform/gpu/gpu_test_support.h"
#include "tests/platform/gpu/test_programs.h"

namespace frame_gate_test {
namespace {

using namespace gpu_test;
using gpu::Format;
using Bytes = std::vector<uint8_t>;

// Drives the frame gate through two cases on a real device and window. The fixture builds a small
// render target and leaves it bound with a colour program, so a test can clear or draw at once and
// then look at one pixel. The first case gives each blocked operation its own colour, so a leak
// shows which one got through. The second compares captured presents with each other and checks
// the picture file byte by byte. The gate is global state outside the fixture, so teardown opens
// it again for whatever test runs next.
struct ColorVertex {
    float x, y;
    float r, g, b, a;
};

constexpr uint32_t kSize = 8;

// A file that can't be opened gives an empty vector, so a missing picture fails the size check
// rather than stopping here. Binary mode keeps the bytes from newline translation.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FrameGate : public GpuWindowTest {
protected:
    void SetUp() override {
        GpuWindowTest::SetUp();
        // A skip or a failed assertion in the base SetUp returns only from that function. Without
        // this check the lines below would use a device that was never made.
        if (IsSkipped() || HasFatalFailure()) return;
        target_ = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
        view_ = makeRenderTargetView(target_.get());
        vs_ = shader(gpu::ShaderStage::Vertex, programs::kColorVS);
        ps_ = shader(gpu::ShaderStage::Pixel, programs::kColorPS);
        // The colour is appended after the two position floats, at byte 8, which matches
        // ColorVertex and its 24-byte stride.
        const gpu::InputElementDesc elements[] = {
            {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
            {"COLOR", 0, Format::R32G32B32A32_FLOAT, 0, gpu::kAppendAlignedElement,
             gpu::InputClassification::PerVertex, 0}};
        ASSERT_EQ(device_->createInputLayout(elements, 2, &programs::kColorVS, sizeof programs::kColorVS,
                                             layout_.put()),
                  gpu::kOk);
        context_->setShader(gpu::ShaderStage::Vertex, vs_.get());
        context_->setShader(gpu::ShaderStage::Pixel, ps_.get());
        context_->setInputLayout(layout_.get());
        gpu::RenderTargetView* views[] = {view_.get()};
        context_->setRenderTargets(1, views, nullptr);
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so the context may be null.
    // Opening the gate here covers a test whose assertion ended it while the gate was shut.
    void TearDown() override {
        gpu::SetFramesDrawn(true);
        if (context_) context_->clearState();
    }

    void clear(float r, float g, float b) {
        const float color[4] = {r, g, b, 1};
        context_->clearRenderTargetView(view_.get(), color);
    }
    void drawGreen() {
        // Strip order is top left, top right, bottom left, bottom right in clip space, so the two
        // triangles cover the whole target in opaque green.
        const ColorVertex quad[] = {{-1, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1}, {-1, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 0, 1}};
        const gpu::BufferDesc desc{sizeof quad, gpu::Usage::Default, gpu::kBindVertexBuffer, 0, 0, 0};
        const gpu::SubresourceData initial{quad, 0, 0};
        gpu::Ref<gpu::Buffer> vertices;
        ASSERT_EQ(device_->createBuffer(desc, &initial, vertices.put()), gpu::kOk);
        gpu::Buffer* buffers[] = {vertices.get()};
        const uint32_t stride = sizeof(ColorVertex), offset = 0;
        context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
        context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
        context_->draw(4, 0);
    }
    // The target's first pixel, read with the gate open (a read-back is a
    // copy out of a render target).
    Bytes firstPixel() {
        // The earlier state is put back afterwards, so the check can sit in the middle of a shut
        // stretch without changing what follows.
        const bool drawn = gpu::FramesDrawn();
        gpu::SetFramesDrawn(true);
        const Bytes pixels = readBack(target_.get());
        gpu::SetFramesDrawn(drawn);
        // Pixel (0, 0) starts at byte 0 whatever the row pitch of the read-back, so an 8-pixel row
        // that comes back padded makes no difference.
        return PixelAt(pixels, kSize, 0, 0);
    }

    gpu::Ref<gpu::Texture2D> target_;
    gpu::Ref<gpu::RenderTargetView> view_;
    gpu::Ref<gpu::Shader> vs_, ps_;
    gpu::Ref<gpu::InputLayout> layout_;
};

}  // namespace

TEST_F(FrameGate, ShutLeavesOutDrawsClearsAndRenderedCopiesButNotUploads) {
    // Red is the baseline because none of the blocked steps produces it: the clear would leave
    // black, the draw green and the copy blue.
    clear(1, 0, 0);
    ASSERT_EQ(firstPixel(), (Bytes{255, 0, 0, 255}));
    gpu::Ref<gpu::Texture2D> blue = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
    const float blueColor[4] = {0, 0, 1, 1};
    // Filled while the gate is still open, so the texture really holds blue and a copy that got
    // through would change the target.
    context_->clearRenderTargetView(makeRenderTargetView(blue.get()).get(), blueColor);

    gpu::SetFramesDrawn(false);
    EXPECT_FALSE(gpu::FramesDrawn());
    clear(0, 0, 0);
    drawGreen();
    context_->copyResource(target_.get(), blue.get());
    EXPECT_EQ(firstPixel(), (Bytes{255, 0, 0, 255})) << "a clear, a draw or a rendered copy reached the target";

    // An uploaded picture still lands, by an update and by a copy.
    const Bytes pattern = PlacePattern(kSize, kSize);
    const gpu::SubresourceData data{pattern.data(), kSize * 4, kSize * kSize * 4};
    // Bound only as a shader resource, unlike the blue target, so the gate takes it for an
    // uploaded picture and lets its copy pass.
    gpu::Ref<gpu::Texture2D> uploaded =
        makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, kSize, kSize, gpu::kBindShaderResource), &data);
    context_->copyResource(target_.get(), uploaded.get());
    EXPECT_EQ(firstPixel(), (Bytes{0, 0, 0, 255}));
    const uint8_t white[4] = {255, 255, 255, 255};
    // The box covers the single texel at the origin, the one firstPixel reads. White differs from
    // the pattern's 0, 0, 0 there, so the update is told apart from the copy before it.
    const gpu::Box corner{0, 0, 0, 1, 1, 1};
    context_->updateSubresource(target_.get(), 0, &corner, white, 4, 0);
    EXPECT_EQ(firstPixel(), (Bytes{255, 255, 255, 255}));

    // Open again, everything runs.
    gpu::SetFramesDrawn(true);
    drawGreen();
    EXPECT_EQ(firstPixel(), (Bytes{0, 255, 0, 255}));
}

TEST_F(FrameGate, APresentShowsNothingWhileShutUnlessItsPictureIsAskedFor) {
    fixtures::TempFolder folder;
    const Bytes pattern = PlacePattern(kWidth, kHeight);
    const gpu::SubresourceData data{pattern.data(), kWidth * 4, kWidth * kHeight * 4};
    gpu::Ref<gpu::Texture2D> picture =
        makeTexture(TextureDesc(Format::B8G8R8A8_UNORM, kWidth, kHeight, gpu::kBindShaderResource), &data);
    gpu::Ref<gpu::Texture2D> buffer = backBuffer();
    const Bytes black(size_t{kWidth} * kHeight * 4, 0);
    const gpu::SubresourceData blackData{black.data(), kWidth * 4, kWidth * kHeight * 4};
    gpu::Ref<gpu::Texture2D> blank =
        makeTexture(TextureDesc(Format::B8G8R8A8_UNORM, kWidth, kHeight, gpu::kBindShaderResource), &blackData);
    context_->copyResource(buffer.get(), blank.get());
    // Taken with the gate open, so the window is known to show black before anything is held back.
    const Bytes before = presentAndCapture();

    gpu::SetFramesDrawn(false);
    // This copy lands, since its source is an upload, so an unchanged capture means the present
    // itself was held. The picture isn't copied again: the asked present further down has to find
    // it still in the back buffer.
    context_->copyResource(buffer.get(), picture.get());
    EXPECT_EQ(presentAndCapture(), before) << "a present showed the back buffer with the gate shut";

    const std::string path = folder.file("title.ppm");
    EXPECT_FALSE(gpu::CapturePending());
    ASSERT_TRUE(gpu::CapturePresent(path.c_str()));
    EXPECT_TRUE(gpu::CapturePending());
    EXPECT_FALSE(std::filesystem::exists(path)) << "written before its present";
    const Bytes shown = presentAndCapture();
    EXPECT_FALSE(gpu::CapturePending());
    EXPECT_NE(shown, before) << "the asked picture was not shown";

    // The file is the picture as the window shows it: RGB rows from the top.
    const Bytes file = ReadFile(path);
    // For 320 by 200 the header is "P6", "320 200" and "255", each with a newline: 3 + 8 + 4 = 15
    // bytes. With three bytes a pixel the file comes to 15 + 192000 = 192015.
    const std::string head = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    // Has to stop the test on a mismatch, because the loop below indexes into the file without
    // checking its bounds.
    ASSERT_EQ(file.size(), head.size() + size_t{kWidth} * kHeight * 3);
    EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    // The far corner and the last row catch swapped channels, flipped rows and a wrong stride.
    // Pixel (319, 0) is 63, 0, 63 after wrapping at 256, and (5, 199) is 204, 199, 5.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{kWidth - 1, 0u}, std::pair{5u, kHeight - 1}}) {
        const size_t at = head.size() + (size_t{y} * kWidth + x) * 3;
        // B8G8R8A8 bytes x, y, x + y are red x + y, green y, blue x.
        EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 3),
                  (Bytes{static_cast<uint8_t>(x + y), static_cast<uint8_t>(y), static_cast<uint8_t>(x)}))
            << x << ", " << y;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A folder that is not there: named, nothing left, the request over.
    const std::string missing = folder.file("no/such/folder/x.ppm");
    // The request is accepted although the folder is missing; the failure comes out only at the
    // present that tries to write.
    ASSERT_TRUE(gpu::CapturePresent(missing.c_str()));
    // Capturing starts right before the present and ends right after it, so the text searched
    // belongs to that present alone.
    testing::internal::CaptureStderr();
    presentAndCapture();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("frame capture: "), std::string::npos) << said;
    EXPECT_FALSE(gpu::CapturePending());
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Unusable paths are turned down at the request itself, and the last check makes sure that a
    // refusal leaves nothing pending.
    EXPECT_FALSE(gpu::CapturePresent("")) << "no path";
    EXPECT_FALSE(gpu::CapturePresent(std::string(5000, 'a').c_str())) << "a path too long";
    EXPECT_FALSE(gpu::CapturePending());
}

}  // namespace frame_gate_test
