#pragma once
// Shared by the GPU layer's tests: owning holders for the layer's counted
// objects, and a device with a swap chain on a window that a window thread
// owns, as the engine has them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"
#include "tests/platform/window/window_thread.h"

namespace gpu_test {

namespace gpu = platform::gpu;

// One reference to a layer object, dropped when the holder goes.
template <class T>
class Held {
public:
    Held() = default;
    Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Held& operator=(Held&& other) noexcept {
        reset();
        object_ = std::exchange(other.object_, nullptr);
        return *this;
    }
    ~Held() { reset(); }
    // For an out-parameter: drops what is held and gives the slot.
    T** put() {
        reset();
        return &object_;
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (object_) std::exchange(object_, nullptr)->release();
    }

private:
    T* object_ = nullptr;
};

inline constexpr gpu::FeatureLevel kAllLevels[] = {
    gpu::FeatureLevel::Level11_1, gpu::FeatureLevel::Level11_0, gpu::FeatureLevel::Level10_1,
    gpu::FeatureLevel::Level10_0, gpu::FeatureLevel::Level9_3,  gpu::FeatureLevel::Level9_2,
    gpu::FeatureLevel::Level9_1};

// Creates a hardware device with every level.
gpu::Result MakeDevice(Held<gpu::Device>& device, Held<gpu::DeviceContext>& context);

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

    Held<gpu::Texture2D> makeTexture(const gpu::Texture2DDesc& desc, const gpu::SubresourceData* data = nullptr);
    Held<gpu::Texture2D> makeTarget(gpu::Format format, uint32_t width = kWidth, uint32_t height = kHeight);
    Held<gpu::RenderTargetView> makeRenderTargetView(gpu::Texture2D* texture);
    Held<gpu::Texture2D> backBuffer();
    // The bytes of a mip, through a staging copy.
    std::vector<uint8_t> readBack(gpu::Texture2D* texture, uint32_t mip = 0);
    // Presents and returns what reached the window (B8G8R8A8, top row first).
    std::vector<uint8_t> presentAndCapture(uint32_t* width = nullptr, uint32_t* height = nullptr);

    std::unique_ptr<window_test::WindowThread> windowThread_;
    Held<gpu::Factory> factory_;
    Held<gpu::Device> device_;
    Held<gpu::DeviceContext> context_;
    Held<gpu::SwapChain> swapChain_;
};

// The pixel at (x, y) of rows of `width` four-byte pixels.
std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y);

}  // namespace gpu_test
