// The window layer's picture of a client area, read back from the window
// system after the device has presented into the window.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/fixtures/own_display.h"
#include "tests/platform/gpu/gpu_test_support.h"

namespace gpu_test {
namespace {

namespace pw = platform::window;
using Bytes = std::vector<uint8_t>;

Bytes PatternBgr(uint32_t x, uint32_t y) {
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)};
}

// The picture is what the screen shows; on the X server that the test run
// shares, the windows of tests running beside these may cover theirs. Each
// of these tests runs again in a child process with an X server of its own.
using fixtures::InOwnDisplay;
void RunInOwnDisplay() { fixtures::RunCurrentTestOnOwnDisplay("640x480x24"); }

class WindowCaptureTest : public GpuWindowTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (InOwnDisplay()) GpuWindowTest::SetUp();
    }

    // Presents the pattern until the window system shows it (a present
    // reaches the X server a little later than it returns).
    bool showPattern() {
        const Bytes pattern = PlacePattern(kWidth, kHeight);
        const gpu::SubresourceData data{pattern.data(), kWidth * 4, kWidth * kHeight * 4};
        gpu::Ref<gpu::Texture2D> picture =
            makeTexture(TextureDesc(gpu::Format::B8G8R8A8_UNORM, kWidth, kHeight, gpu::kBindShaderResource), &data);
        gpu::Ref<gpu::Texture2D> buffer = backBuffer();
        for (int attempt = 0; attempt < 200; ++attempt) {
            context_->copyResource(buffer.get(), picture.get());
            swapChain_->present(0, 0);
            pw::WindowImage image{};
            if (pw::CaptureClientArea(windowThread_->window(), &image)) {
                Bytes corner(3);
                pw::ReadWindowImageRow(image, kHeight - 1, kWidth - 1, 1, corner.data());
                pw::ReleaseWindowImage(&image);
                if (corner == PatternBgr(kWidth - 1, kHeight - 1)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

}  // namespace

TEST_F(WindowCaptureTest, GivesWhatTheWindowShowsTopRowFirst) {
    if (!InOwnDisplay()) return RunInOwnDisplay();
    ASSERT_TRUE(showPattern());
    pw::WindowImage image{};
    ASSERT_TRUE(pw::CaptureClientArea(windowThread_->window(), &image));
    EXPECT_EQ(image.width, static_cast<int32_t>(kWidth));
    EXPECT_EQ(image.height, static_cast<int32_t>(kHeight));

    // Whole rows, and parts of rows from a column on.
    for (uint32_t y : {0u, 1u, kHeight / 2, kHeight - 1}) {
        Bytes row(kWidth * 3);
        pw::ReadWindowImageRow(image, static_cast<int32_t>(y), 0, kWidth, row.data());
        Bytes expected;
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Bytes pixel = PatternBgr(x, y);
            expected.insert(expected.end(), pixel.begin(), pixel.end());
        }
        EXPECT_EQ(row, expected) << "row " << y;
    }
    Bytes part(5 * 3);
    pw::ReadWindowImageRow(image, 7, 100, 5, part.data());
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Bytes(part.begin() + 3 * i, part.begin() + 3 * i + 3), PatternBgr(100 + i, 7)) << i;
    }
    pw::ReleaseWindowImage(&image);
    EXPECT_EQ(image.image, nullptr);
    EXPECT_EQ(image.connection, nullptr);
}

TEST_F(WindowCaptureTest, FailsForAHiddenOrMissingWindow) {
    if (!InOwnDisplay()) return RunInOwnDisplay();
    pw::WindowImage image{};
    EXPECT_FALSE(pw::CaptureClientArea(nullptr, &image));
    EXPECT_FALSE(pw::CaptureClientArea(windowThread_->window(), nullptr));

    pw::ShowWindow(windowThread_->window(), pw::kSwHide);
    bool captured = true;
    // Unmapping reaches the X server a little later.
    for (int attempt = 0; attempt < 200 && captured; ++attempt) {
        captured = pw::CaptureClientArea(windowThread_->window(), &image);
        pw::ReleaseWindowImage(&image);
        if (captured) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(captured);
    EXPECT_EQ(image.image, nullptr);
}

}  // namespace gpu_test
