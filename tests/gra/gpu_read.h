#pragma once
// Reads what the device holds, for the texture and render-target tests: a
// texture's bytes through a staging copy, and its texels as a shader
// samples them.

#include <array>
#include <cstdint>
#include <vector>

#include "gra/gra_mgr.h"
#include "platform/gpu/gpu.h"

namespace gra_test {

using Texel = std::array<float, 4>;

// The bytes of mip 0, rows packed; empty when the texture cannot be read.
inline std::vector<uint8_t> ReadTextureBytes(platform::gpu::Texture2D* texture) {
    namespace gpu = platform::gpu;
    if (!texture || !g_GraMgr) return {};
    gpu::Texture2DDesc desc{};
    texture->getDesc(&desc);
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = gpu::kCpuAccessRead;
    desc.miscFlags = 0;
    gpu::Device* device = nullptr;
    texture->getDevice(&device);
    gpu::Texture2D* staging = nullptr;
    const gpu::Result made = device->createTexture2D(desc, nullptr, &staging);
    device->release();
    if (gpu::Failed(made)) return {};
    g_GraMgr->immediateContext->copyResource(staging, texture);
    gpu::MappedSubresource mapped{};
    std::vector<uint8_t> bytes;
    if (g_GraMgr->immediateContext->map(staging, 0, gpu::MapType::Read, 0, &mapped) == gpu::kOk) {
        const auto* data = static_cast<const uint8_t*>(mapped.data);
        bytes.assign(data, data + mapped.depthPitch);
        g_GraMgr->immediateContext->unmap(staging, 0);
    }
    staging->release();
    return bytes;
}

// The texels of the texture behind a view, row by row; empty when there is none.
inline std::vector<Texel> SampleView(platform::gpu::ShaderResourceView* view) {
    namespace gpu = platform::gpu;
    if (!view) return {};
    gpu::Resource* resource = nullptr;
    view->getResource(&resource);
    auto* texture = static_cast<gpu::Texture2D*>(resource);
    gpu::Texture2DDesc desc{};
    texture->getDesc(&desc);
    std::vector<float> floats(size_t{desc.width} * desc.height * 4);
    const gpu::Result read = gpu::DebugReadTexels(texture, 0, floats.data(), floats.size());
    resource->release();
    if (read != gpu::kOk) return {};
    std::vector<Texel> texels(size_t{desc.width} * desc.height);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = {floats[i * 4], floats[i * 4 + 1], floats[i * 4 + 2], floats[i * 4 + 3]};
    return texels;
}

inline Texel Rgba8(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return Texel{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

}  // namespace gra_test
