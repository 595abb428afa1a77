/*
 * Fills a target over an existing texture, as a new colour texture or as a new depth texture, and
 * releases it again. Each way stores the size before it makes a view and sets the kind last, once
 * the final view exists. View pointers are overwritten without a release, so a target already
 * filled goes through releaseGpu before it is filled again.
 */
#include "gra/gra_mgr_target.h"

#include "gra/gra_mgr_internal.h"

namespace gpu = platform::gpu;
using Zant::Gra::Detail::ReleaseGpu;

namespace Zant::Gra {

namespace {

gpu::Texture2DDesc TargetDesc(uint32_t width, uint32_t height, gpu::Format format, uint32_t bindFlags) {
    gpu::Texture2DDesc desc{};
    desc.width = width;
    desc.height = height;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = format;
    desc.sample = {1, 0};
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = bindFlags;
    return desc;
}

}  // namespace

void CGraMgrTarget::attachTexture(gpu::Device* device, gpu::Texture2D* backBuffer) {
    gpu::Texture2DDesc desc{};
    backBuffer->getDesc(&desc);
    // The new reference is taken before the old one is dropped: attaching the texture already held
    // could otherwise destroy it in between.
    backBuffer->addRef();
    ReleaseGpu(texture);
    texture = backBuffer;
    width = desc.width;
    height = desc.height;
    const gpu::RenderTargetViewDesc viewDesc{desc.format, 0};
    if (gpu::Succeeded(device->createRenderTargetView(texture, &viewDesc, &renderTargetView))) kind = kColor;
}

// At the first failure the objects made so far stay and the kind is kept.
void CGraMgrTarget::create(gpu::Device* device, uint32_t targetWidth, uint32_t targetHeight) {
    width = targetWidth;
    height = targetHeight;
    const gpu::Format format = gpu::Format::B8G8R8A8_UNORM;
    const auto desc = TargetDesc(width, height, format, gpu::kBindRenderTarget | gpu::kBindShaderResource);
    if (gpu::Failed(device->createTexture2D(desc, nullptr, &texture))) return;
    const gpu::RenderTargetViewDesc viewDesc{format, 0};
    if (gpu::Failed(device->createRenderTargetView(texture, &viewDesc, &renderTargetView))) return;
    const gpu::ShaderResourceViewDesc readDesc{format, 0, 1};
    if (gpu::Failed(device->createShaderResourceView(texture, &readDesc, &shaderResourceView))) return;
    kind = kColor;
}

void CGraMgrTarget::createDepth(gpu::Device* device, uint32_t targetWidth, uint32_t targetHeight) {
    width = targetWidth;
    height = targetHeight;
    // Typeless, because the two views read the same bits in different formats: the depth view as
    // D24S8, the shader's as R24X8 with the depth in red. A typed depth format would rule out the
    // second view.
    const auto desc =
        TargetDesc(width, height, gpu::Format::R24G8_TYPELESS, gpu::kBindDepthStencil | gpu::kBindShaderResource);
    if (gpu::Failed(device->createTexture2D(desc, nullptr, &texture))) return;
    const gpu::DepthStencilViewDesc viewDesc{gpu::Format::D24_UNORM_S8_UINT, 0, 0};
    if (gpu::Failed(device->createDepthStencilView(texture, &viewDesc, &depthStencilView))) return;
    const gpu::ShaderResourceViewDesc readDesc{gpu::Format::R24_UNORM_X8_TYPELESS, 0, 1};
    if (gpu::Failed(device->createShaderResourceView(texture, &readDesc, &shaderResourceView))) return;
    kind = kDepth;
}

void CGraMgrTarget::releaseGpu() {
    // Views go before the texture they look into. Each pointer ends up null, so the destructor
    // finds nothing left after an explicit release.
    ReleaseGpu(renderTargetView);
    ReleaseGpu(shaderResourceView);
    ReleaseGpu(depthStencilView);
    ReleaseGpu(texture);
}

}  // namespace Zant::Gra
