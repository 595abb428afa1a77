#pragma once
// The swap chain of a window: one back buffer texture, shown by a flipped
// blit into the window's default framebuffer and a buffer swap.

#include <vector>

#include "platform/gpu/gpu_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// An output over the window layer's monitor of that index.
Result MakeOutput(uint32_t index, Output** output);
// The output nearest to the window.
Result OutputOfWindow(window::WindowHandle window, Output** output);

class SwapChainImpl final : public SwapChain {
public:
    static Result Create(DeviceImpl& device, window::WindowHandle window, const SwapChainDesc& desc,
                         const FullscreenDesc* fullscreen, SwapChain** swapChain);

    Result present(uint32_t syncInterval, uint32_t flags) override;
    Result getBuffer(uint32_t index, Texture2D** buffer) override;
    Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags) override;
    Result resizeTarget(const ModeDesc& mode) override;
    Result setFullscreenState(bool fullScreen, Output* output) override;
    Result getFullscreenState(bool* fullScreen, Output** output) override;
    Result getDesc(SwapChainDesc* desc) override;
    Result getFullscreenDesc(FullscreenDesc* desc) override;
    Result getContainingOutput(Output** output) override;
    void debugCapturePresents(bool on) override { capture_ = on; }
    Result debugReadPresented(uint32_t* width, uint32_t* height, void* pixels, uint32_t capacity) override;

private:
    SwapChainImpl(DeviceImpl& device, window::WindowHandle window, const SwapChainDesc& desc,
                  const FullscreenDesc& fullscreen);
    Result makeBackBuffer();
    Result lostResult() const;
    void showBackBuffer(int width, int height);
    void captureWindow(int width, int height);

    Ref<DeviceImpl> device_;
    window::WindowHandle window_;
    SwapChainDesc desc_;
    FullscreenDesc fullscreenDesc_;
    Ref<TextureImpl> backBuffer_;
    bool fullScreen_ = false;
    int swapInterval_ = -1;  // the one last set, -1 before the first present

    bool capture_ = false;
    bool captured_ = false;
    uint32_t capturedWidth_ = 0;
    uint32_t capturedHeight_ = 0;
    platform::Vector<uint8_t> capturedPixels_;
};

}  // namespace platform::gpu
