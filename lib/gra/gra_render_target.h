#pragma once
// Render targets: a device texture that the renderer draws into, with the
// views its passes bind (render-target or depth-stencil view) and the views
// later draws read. A target becomes a colour or a depth target by the
// operation that creates it, and makes its device objects again after a
// device loss. CGraRenderTargetTexture also keeps a texture object over the
// target, so that what was drawn can be sampled.

#include <atomic>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/string.h"
#include "gra/gra_lost_device.h"
#include "platform/gpu/gpu.h"

namespace Zant::Gra {
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
}  // namespace Zant::Gra

namespace Zant::Gra::Renderer {

enum ERenderTargetKind : int32_t {
    kRenderTargetNone = -1,  // never made, or its re-creation failed
    kRenderTargetColor = 0,
    kRenderTargetDepth = 1,
};

// Colour formats 0 to 10 name a device format; 11 stands for a wrapped
// texture of any other format (UNKNOWN).
inline constexpr int32_t kColorFormatCount = 12;
inline constexpr int32_t kColorFormatOther = 11;
inline constexpr int32_t kDepthFormatCount = 2;

// Flags of create: bit 1 asks for an unordered-access view.
inline constexpr uint32_t kRenderTargetUnorderedAccess = 0x2;

struct DepthTargetFormats {
    platform::gpu::Format texture;
    platform::gpu::Format depthStencil;
    platform::gpu::Format shaderResource;
};

// UNKNOWN outside the table.
platform::gpu::Format ColorTargetFormat(int32_t format);
DepthTargetFormats DepthTargetFormat(int32_t format);

class CGraRenderTargetBase {
public:
    CGraRenderTargetBase();
    virtual ~CGraRenderTargetBase() = default;
    CGraRenderTargetBase(const CGraRenderTargetBase&) = delete;
    CGraRenderTargetBase& operator=(const CGraRenderTargetBase&) = delete;

    // A colour target of that format and size.
    virtual void create(int32_t format, uint32_t width, uint32_t height, uint32_t flags) = 0;
    // createDepth with the first three; the others are ignored.
    virtual void createDepthEx(int32_t format, uint32_t width, uint32_t height, uint32_t ignored0,
                               uint32_t ignored1) = 0;
    virtual void createDepth(int32_t format, uint32_t width, uint32_t height) = 0;
    virtual void releaseGpu() = 0;
    virtual int32_t queryAux0() = 0;
    virtual int32_t queryAux1() { return 0; }
    // Keeps an owned copy of the text.
    virtual void setName(const char* text);
    // Called after the device objects were made.
    virtual void onGpuCreated() {}

    // The forms with one more integer before the flags, which is ignored.
    void create(int32_t format, uint32_t width, uint32_t height, int32_t ignored, uint32_t flags) {
        create(format, width, height, flags);
        (void)ignored;
    }
    void create(int32_t format, uint32_t width, uint32_t height, uint32_t ignored, uint32_t flags) {
        create(format, width, height, flags);
        (void)ignored;
    }

    int32_t format;
    int32_t kind;
    uint32_t width;
    uint32_t height;
    // The colour slot the renderer last bound it to. Every render thread
    // replays the pass that binds a target, so it is stored from several.
    std::atomic<int32_t> boundSlot;
    Core::CString name;
};

class CGraRenderTargetWin : public CGraRenderTargetBase, public IGraLostDeviceResourceInterface {
public:
    CGraRenderTargetWin();
    ~CGraRenderTargetWin() override;

    using CGraRenderTargetBase::create;
    // Each create releases what the target held before, so that making a
    // target again (a display change, a new size) leaks nothing.
    void create(int32_t format, uint32_t width, uint32_t height, uint32_t flags) override;
    void createDepthEx(int32_t format, uint32_t width, uint32_t height, uint32_t ignored0, uint32_t ignored1) override;
    void createDepth(int32_t format, uint32_t width, uint32_t height) override;
    // Releases the views and the texture; the kind stays.
    void releaseGpu() override;
    int32_t queryAux0() override { return 0; }

    // Makes the target over an existing texture (the swap chain's back
    // buffer): a reference to it and a render-target view.
    void attachTexture(platform::gpu::Texture2D* deviceTexture);

    // Re-creates the device objects on the new device; false when that
    // failed or the target was never made.
    uint8_t onDeviceLost() override;

    platform::gpu::Texture2D* texture;
    platform::gpu::RenderTargetView* renderTargetView;
    platform::gpu::ShaderResourceView* shaderResourceView;
    platform::gpu::UnorderedAccessView* unorderedAccessView;
    platform::gpu::DepthStencilView* depthStencilView;
    platform::gpu::ShaderResourceView* depthShaderResourceView;
    uint8_t unorderedAccess;
    uint8_t attached;  // made by attachTexture over a texture it did not create

private:
    void createColorGpu();
    void createDepthGpu();
    // True when the target's objects already live on the working device
    // (its owner made them again there before the lost-device walk).
    bool onWorkingDevice() const;
};

class CGraRenderTarget : public CGraRenderTargetWin {
public:
    CGraRenderTarget() = default;
    ~CGraRenderTarget() override = default;
};

class CGraRenderTargetTexture final : public CGraRenderTarget {
public:
    CGraRenderTargetTexture() = default;
    ~CGraRenderTargetTexture() override;

    // A new texture object over the target (made with the target's size and
    // name), replacing the one held before; none when the kind is -1.
    void onGpuCreated() override;

    Core::intrusive_ptr<CGraTex> textureObject;
};

}  // namespace Zant::Gra::Renderer
