#pragma once
// The device manager's back-buffer, main colour and main depth targets: a
// texture with the views that clears, copies and the present use. Colour
// targets are B8G8R8A8, depth targets D24S8 (readable as R24X8).

#include <cstdint>

#include "platform/gpu/gpu.h"

namespace Zant::Gra {

class CGraMgrTarget {
public:
    enum EKind : int32_t { kNone = -1, kColor = 0, kDepth = 1 };

    CGraMgrTarget() = default;
    ~CGraMgrTarget() { releaseGpu(); }
    CGraMgrTarget(const CGraMgrTarget&) = delete;
    CGraMgrTarget& operator=(const CGraMgrTarget&) = delete;

    // Over an existing texture (the swap chain's back buffer): keeps a
    // reference and makes a render-target view.
    void attachTexture(platform::gpu::Device* device, platform::gpu::Texture2D* texture);
    void create(platform::gpu::Device* device, uint32_t width, uint32_t height);
    void createDepth(platform::gpu::Device* device, uint32_t width, uint32_t height);
    // Releases the views and the texture; the kind stays.
    void releaseGpu();

    int32_t kind = kNone;
    uint32_t width = 0;
    uint32_t height = 0;
    platform::gpu::Texture2D* texture = nullptr;
    platform::gpu::RenderTargetView* renderTargetView = nullptr;
    platform::gpu::ShaderResourceView* shaderResourceView = nullptr;
    platform::gpu::DepthStencilView* depthStencilView = nullptr;
};

}  // namespace Zant::Gra
