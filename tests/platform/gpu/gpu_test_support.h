#pragma once
// Shared by the GPU layer's tests: a device with a swap chain on a window
// that a window thread owns, as the engine has them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/ref.h"
#include "tests/platform/window/window_thread.h"

namespace gpu_test {

namespace gpu = platform::gpu;

inline constexpr gpu::FeatureLevel kAllLevels[] = {
    gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0, gpu::FeatureLevel::Level10_1,
    gpu::FeatureLevel::Level10_0, gpu::FeatureLevel::Level9_3,  gpu::FeatureLevel::Level9_2,
    gpu::FeatureLevel::Level9_1};

// Creates a hardware device with every level.
gpu::Result MakeDevice(gpu::Ref<gpu::Device>& device, gpu::Ref<gpu::DeviceContext>& context);

gpu::Texture2DDesc TextureDesc(gpu::Format format, uint32_t width, uint32_t height, uint32_t bindFlags,
                               gpu::Usage usage = gpu::Usage::Default, uint32_t mipLevels = 1);

// The swap-chain description the game uses: three discarded B8G8R8A8
// buffers that may switch display modes.
gpu::SwapChainDesc GameSwapChainDesc(uint32_t width, uint32_t height);

// A device whose swap chain shows a window owned by a window thread. Every
// present is captured, so tests read back what reached the window.
class GpuWindowTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 320;
    static constexpr uint32_t kHeight = 200;

    void SetUp() override;
    // (Re-)creates the device, its context and the swap chain on the window.
    void createDevice();

    gpu::Ref<gpu::Texture2D> makeTexture(const gpu::Texture2DDesc& desc, const gpu::SubresourceData* data = nullptr);
    gpu::Ref<gpu::Texture2D> makeTarget(gpu::Format format, uint32_t width = kWidth, uint32_t height = kHeight);
    gpu::Ref<gpu::RenderTargetView> makeRenderTargetView(gpu::Texture2D* texture);
    gpu::Ref<gpu::Texture2D> backBuffer();
    // The bytes of a mip, through a staging copy.
    std::vector<uint8_t> readBack(gpu::Texture2D* texture, uint32_t mip = 0);
    gpu::Ref<gpu::Shader> shader(gpu::ShaderStage stage, const gpu::ShaderCode& code);
    // The (x, y, u, v) vertex layout of the textured test program.
    gpu::Ref<gpu::InputLayout> texturedLayout();
    // A four-vertex strip of (x, y, u, v) with a unit material in pixel slot 1,
    // bound with its programs and layout to draw into `target`; the buffers
    // live as long as the returned record.
    struct TexturedStrip {
        gpu::Ref<gpu::Buffer> vertices;
        gpu::Ref<gpu::Buffer> material;
    };
    TexturedStrip bindTexturedStrip(gpu::Shader* vs, gpu::Shader* ps, gpu::InputLayout* layout,
                                    const float (&vertices)[16], gpu::RenderTargetView* target);
    // Presents and returns what reached the window (B8G8R8A8, top row first).
    std::vector<uint8_t> presentAndCapture(uint32_t* width = nullptr, uint32_t* height = nullptr);

    std::unique_ptr<window_test::WindowThread> windowThread_;
    gpu::Ref<gpu::Factory> factory_;
    gpu::Ref<gpu::Device> device_;
    gpu::Ref<gpu::DeviceContext> context_;
    gpu::Ref<gpu::SwapChain> swapChain_;
};

// The pixel at (x, y) of rows of `width` four-byte pixels.
std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y);

// Rows of `width` four-byte pixels whose every pixel tells its place: bytes
// x, y, x + y, 255 (read as R8G8B8A8 or B8G8R8A8).
std::vector<uint8_t> PlacePattern(uint32_t width, uint32_t height);

}  // namespace gpu_test
