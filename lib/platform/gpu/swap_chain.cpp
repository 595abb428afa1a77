// The swap chain of a window of the window layer.

#include "platform/gpu/swap_chain.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/frame_gate.h"
#include "platform/os/containers.h"

namespace platform::gpu {
namespace {

// Shows a single texture in a window through SDL and OpenGL. Create checks the description,
// attaches the window to the device and makes the texture; getBuffer hands it out for drawing, and
// present blits it to the window and swaps. The description in desc_ and the texture in
// backBuffer_ must agree, so resizeBuffers changes them together or not at all. Many entry points
// first ask InjectedFailure for a forced error, and those that depend on the device then check
// whether it is lost.
constexpr uint32_t kMaxBuffers = 16;
// Intervals above this are refused, although present treats 1 to 4 alike.
constexpr uint32_t kMaxSyncInterval = 4;
constexpr int kFullScreenBitsPerPixel = 32;

// A format that FindFormat does not know counts as not displayable.
bool Displayable(Format format) {
    const FormatInfo* info = FindFormat(format);
    return info && (info->support & kFormatSupportDisplay);
}

// An empty client area gives 1 x 1, never 0, so the sizes can be used for a texture. On failure
// the outputs are not written.
bool ClientSize(window::WindowHandle window, uint32_t* width, uint32_t* height) {
    window::Rect rect{};
    if (!window::GetClientRect(window, &rect)) return false;
    *width = static_cast<uint32_t>(std::max(rect.right - rect.left, 1));
    *height = static_cast<uint32_t>(std::max(rect.bottom - rect.top, 1));
    return true;
}

SDL_Window* SdlWindow(window::WindowHandle window) {
    return static_cast<SDL_Window*>(window::GetNativeWindow(window));
}

}  // namespace

// Writes the output only on success; the early returns leave it as it was.
Result SwapChainImpl::Create(DeviceImpl& device, window::WindowHandle window, const SwapChainDesc& desc,
                             const FullscreenDesc* fullscreen, SwapChain** swapChain) {
    if (device.lost()) return kErrorDeviceRemoved;
    // A bufferCount of 1 to 16 is accepted and kept in the description, but only one texture is
    // made whatever the count.
    if (!Displayable(desc.format) || desc.stereo || desc.sample.count != 1 || desc.bufferCount == 0 ||
        desc.bufferCount > kMaxBuffers) {
        return kInvalidArgument;
    }
    if (const Result injected = InjectedFailure(FailurePoint::CreateSwapChain); Failed(injected)) return injected;
    SwapChainDesc sized = desc;
    // If either size is 0, both are taken from the client area: a request for 0 x 600 in an 800 x
    // 450 window gives 800 x 450, not 800 x 600.
    if ((sized.width == 0 || sized.height == 0) && !ClientSize(window, &sized.width, &sized.height)) {
        return kInvalidArgument;
    }
    if (const Result attached = device.attachWindow(window); Failed(attached)) return attached;

    const FullscreenDesc windowed{Rational{0, 0}, ScanlineOrder::Unspecified, ModeScaling::Unspecified, true};
    // From here the Ref owns the new object, so a failing back buffer releases it on return.
    auto made = Ref<SwapChainImpl>::adopt(new SwapChainImpl(device, window, sized, fullscreen ? *fullscreen : windowed));
    if (!made) return kOutOfMemory;
    if (const Result buffer = made->makeBackBuffer(); Failed(buffer)) return buffer;
    // The result is not used: if the display mode cannot be changed, creation still succeeds and
    // the chain starts out windowed.
    if (!made->fullscreenDesc_.windowed) made->setFullscreenState(true, nullptr);
    *swapChain = made.detach();
    return kOk;
}

SwapChainImpl::SwapChainImpl(DeviceImpl& device, window::WindowHandle window, const SwapChainDesc& desc,
                             const FullscreenDesc& fullscreen)
    : device_(&device), window_(window), desc_(desc), fullscreenDesc_(fullscreen) {}

// Builds the texture from desc_, which must therefore hold the wanted size and format already.
// backBuffer_ is replaced only after creation succeeds, so a failure keeps the old texture.
Result SwapChainImpl::makeBackBuffer() {
    const uint32_t bind = kBindRenderTarget | ((desc_.bufferUsage & kUsageShaderInput) ? kBindShaderResource : 0);
    const Texture2DDesc bufferDesc{desc_.width, desc_.height, 1, 1, desc_.format, SampleDesc{1, 0}, Usage::Default,
                                   bind, 0, 0};
    Texture2D* buffer = nullptr;
    if (const Result made = device_->createTexture2D(bufferDesc, nullptr, &buffer); Failed(made)) return made;
    // Adopting takes over the reference that createTexture2D returned. The cast relies on the
    // device making its textures as TextureImpl.
    backBuffer_ = Ref<TextureImpl>::adopt(static_cast<TextureImpl*>(buffer));
    backBuffer_->markBackBuffer();
    return kOk;
}

// Reduces the reason for the loss to two codes: a reset stays a reset, and anything else becomes
// removed.
Result SwapChainImpl::lostResult() const {
    return device_->getDeviceRemovedReason() == kErrorDeviceReset ? kErrorDeviceReset : kErrorDeviceRemoved;
}

Result SwapChainImpl::present(uint32_t syncInterval, uint32_t flags) {
    if (syncInterval > kMaxSyncInterval) return kErrorInvalidCall;
    if (const Result injected = InjectedFailure(FailurePoint::Present); Failed(injected)) {
        // The forced error is not returned directly. It goes to the device as a loss, and the
        // check below then answers as for a real one.
        device_->debugForceDeviceLoss(injected);
    }
    if (device_->lost()) return lostResult();
    // A test present ends after the interval and loss checks, before any GL work or swap.
    if (flags & kPresentTest) return kOk;
    // With the frame gate shut nothing is shown, unless its picture is asked for.
    const bool picture = CapturePending();
    if (!FramesDrawn() && !picture) return kOk;
    SDL_Window* window = SdlWindow(window_);
    if (!window || Failed(device_->attachWindow(window_))) return kErrorInvalidCall;
    // Entering GL can itself find the device lost, so the loss is checked again to choose the
    // error code.
    if (!device_->enterGl()) return device_->lost() ? lostResult() : kErrorInvalidCall;

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    showBackBuffer(width, height);
    // Both captures must come after the blit and before the swap, since the back buffer's contents
    // are undefined once swapped.
    if (capture_) captureWindow(width, height);
    if (picture) WritePendingCapture(width, height);
    // An interval of 3 is set as 1, so it waits for one refresh, not three. The interval is passed
    // to SDL only when it changes; swapInterval_ starts at -1, so the first present that gets this
    // far sets it.
    const int interval = syncInterval > 0 ? 1 : 0;
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    SDL_GL_SwapWindow(window);
    return kOk;
}

void SwapChainImpl::showBackBuffer(int width, int height) {
    // The picture is the texture last copied whole into the buffer, when
    // that copy was kept for the present: shown from there, never copied.
    TextureImpl& picture = device_->takePresented(*backBuffer_);
    // Framebuffer 0 would be the window's own, so it means there is no picture to show. endPresent
    // is still called on that path, to pair with takePresented.
    const GLuint source = picture.readFramebuffer();
    if (source == 0 || width <= 0 || height <= 0) {
        device_->endPresent();
        return;
    }
    const auto bufferWidth = static_cast<GLint>(desc_.width);
    const auto bufferHeight = static_cast<GLint>(desc_.height);
    // At equal sizes pixels map one to one and need no filtering. A 1280 x 720 buffer in a 1920 x
    // 1080 window is scaled, so it gets linear filtering.
    const GLenum filter = bufferWidth == width && bufferHeight == height ? GL_NEAREST : GL_LINEAR;
    // A named local, so that it lasts through the blit; an unnamed temporary would end at once.
    const UnmaskedWrites unmasked;
    // Row 0 of the buffer is the top of the picture; the window's is its bottom.
    glBlitNamedFramebuffer(source, 0, 0, 0, bufferWidth, bufferHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                           filter);
    device_->endPresent();
}

// Copies the window's back buffer into capturedPixels_ as BGRA, top row first. It needs GL entered
// and the picture already blitted, as present arranges.
void SwapChainImpl::captureWindow(int width, int height) {
    capturedWidth_ = static_cast<uint32_t>(width);
    capturedHeight_ = static_cast<uint32_t>(height);
    const size_t rowBytes = size_t{capturedWidth_} * 4;
    platform::Vector<uint8_t> bottomUp(rowBytes * capturedHeight_);
    GLint readBinding = 0;
    // The read binding is saved and put back below, so the capture does not disturb it for other
    // GL code.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Acts on the framebuffer bound for reading, so it must follow the bind to 0.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    capturedPixels_.resize(bottomUp.size());
    for (uint32_t row = 0; row < capturedHeight_; ++row) {
        // GL returns the bottom row first, so the rows are reversed: with 3 rows, row 0 is copied
        // from row 2, row 1 from row 1 and row 2 from row 0.
        std::memcpy(capturedPixels_.data() + row * rowBytes, bottomUp.data() + (capturedHeight_ - 1 - row) * rowBytes,
                    rowBytes);
    }
    captured_ = true;
}

// Can be called first with null pixels to learn the size, then with a buffer of width * height * 4
// bytes. Returns kFalse until a present has been captured; the sizes are filled in even when the
// capacity is too small.
Result SwapChainImpl::debugReadPresented(uint32_t* width, uint32_t* height, void* pixels, uint32_t capacity) {
    if (!captured_) return kFalse;
    if (width) *width = capturedWidth_;
    if (height) *height = capturedHeight_;
    if (!pixels) return kOk;
    if (capacity < capturedPixels_.size()) return kInvalidArgument;
    std::memcpy(pixels, capturedPixels_.data(), capturedPixels_.size());
    return kOk;
}

Result SwapChainImpl::getBuffer(uint32_t index, Texture2D** buffer) {
    if (!buffer) return kInvalidArgument;
    if (const Result injected = InjectedFailure(FailurePoint::GetBuffer); Failed(injected)) return injected;
    // Only index 0 exists, even when the description names more buffers.
    if (index != 0) return kErrorInvalidCall;
    if (device_->lost()) return lostResult();
    HandOut(buffer, backBuffer_.get());
    return kOk;
}

Result SwapChainImpl::resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags) {
    if (const Result injected = InjectedFailure(FailurePoint::ResizeBuffers); Failed(injected)) return injected;
    if (device_->lost()) return lostResult();
    if (count > kMaxBuffers || (format != Format::UNKNOWN && !Displayable(format))) return kInvalidArgument;
    SwapChainDesc resized = desc_;
    // A count of 0 and Format::UNKNOWN keep the current values, while flags and size are always
    // replaced.
    if (count != 0) resized.bufferCount = count;
    if (format != Format::UNKNOWN) resized.format = format;
    resized.flags = flags;
    resized.width = width;
    resized.height = height;
    if ((width == 0 || height == 0) && !ClientSize(window_, &resized.width, &resized.height)) {
        return kErrorInvalidCall;
    }
    // makeBackBuffer reads desc_, so the new description goes in first. If that fails the old one
    // returns, matching the texture still held.
    const SwapChainDesc previous = std::exchange(desc_, resized);
    if (const Result made = makeBackBuffer(); Failed(made)) {
        desc_ = previous;
        return made;
    }
    return kOk;
}

// A zero width or height keeps the window's present extent in that direction. The back buffer is
// not touched; that takes resizeBuffers.
Result SwapChainImpl::resizeTarget(const ModeDesc& mode) {
    if (const Result injected = InjectedFailure(FailurePoint::ResizeTarget); Failed(injected)) return injected;
    window::Rect rect{};
    if (!window::GetWindowRect(window_, &rect)) return kErrorInvalidCall;
    const int width = mode.width ? static_cast<int>(mode.width) : rect.right - rect.left;
    const int height = mode.height ? static_cast<int>(mode.height) : rect.bottom - rect.top;
    // In full screen the display mode is changed instead of the window.
    if (fullScreen_) {
        return window::ChangeDisplaySettings(width, height, kFullScreenBitsPerPixel, true) == 0
                   ? kOk
                   : kErrorNotCurrentlyAvailable;
    }
    return window::MoveWindow(window_, rect.left, rect.top, width, height, true) ? kOk : kFail;
}

// The output argument is ignored. Entering uses the size in desc_ for the display mode, and
// fullScreen_ changes only after the display change has worked.
Result SwapChainImpl::setFullscreenState(bool fullScreen, Output*) {
    if (const Result injected = InjectedFailure(FailurePoint::SetFullscreenState); Failed(injected)) return injected;
    if (device_->lost()) return lostResult();
    if (!window::IsWindow(window_)) return kErrorInvalidCall;
    const int32_t changed =
        fullScreen ? window::ChangeDisplaySettings(static_cast<int>(desc_.width), static_cast<int>(desc_.height),
                                                   kFullScreenBitsPerPixel, true)
                   : window::ChangeDisplaySettings(0, 0, 0, false);
    if (changed != 0) return kErrorNotCurrentlyAvailable;
    fullScreen_ = fullScreen;
    return kOk;
}

Result SwapChainImpl::getFullscreenState(bool* fullScreen, Output** output) {
    if (fullScreen) *fullScreen = fullScreen_;
    if (!output) return kOk;
    *output = nullptr;
    // The output is looked up only in full screen; a windowed chain reports null and succeeds.
    return fullScreen_ ? OutputOfWindow(window_, output) : kOk;
}

Result SwapChainImpl::getDesc(SwapChainDesc* desc) {
    if (!desc) return kInvalidArgument;
    *desc = desc_;
    return kOk;
}

Result SwapChainImpl::getFullscreenDesc(FullscreenDesc* desc) {
    if (!desc) return kInvalidArgument;
    *desc = fullscreenDesc_;
    // The stored flag is what was asked for at creation, so the current state replaces it in the
    // caller's copy. A chain whose switch to full screen failed reports windowed.
    desc->windowed = !fullScreen_;
    return kOk;
}

Result SwapChainImpl::getContainingOutput(Output** output) {
    if (!output) return kInvalidArgument;
    if (const Result injected = InjectedFailure(FailurePoint::GetContainingOutput); Failed(injected)) {
        return injected;
    }
    return OutputOfWindow(window_, output);
}

}  // namespace platform::gpu
