#include "tests/platform/gpu/gpu_test_support.h"

#include <cstring>

namespace gpu_test {

gpu::Result MakeDevice(gpu::Ref<gpu::Device>& device, gpu::Ref<gpu::DeviceContext>& context) {
    gpu::FeatureLevel created{};
    return gpu::CreateDevice(nullptr, gpu::DriverType::Hardware, 0, kAllLevels, std::size(kAllLevels), device.put(),
                             &created, context.put());
}

gpu::Texture2DDesc TextureDesc(gpu::Format format, uint32_t width, uint32_t height, uint32_t bindFlags,
                               gpu::Usage usage, uint32_t mipLevels) {
    const uint32_t access = usage == gpu::Usage::Staging ? gpu::kCpuAccessRead | gpu::kCpuAccessWrite : 0;
    return gpu::Texture2DDesc{width, height, mipLevels, 1, format, gpu::SampleDesc{1, 0}, usage, bindFlags, access, 0};
}

gpu::SwapChainDesc GameSwapChainDesc(uint32_t width, uint32_t height) {
    return gpu::SwapChainDesc{width,
                              height,
                              gpu::Format::B8G8R8A8_UNORM,
                              false,
                              gpu::SampleDesc{1, 0},
                              gpu::kUsageRenderTargetOutput | gpu::kUsageBackBuffer,
                              3,
                              gpu::Scaling::Stretch,
                              gpu::SwapEffect::Discard,
                              gpu::AlphaMode::Ignore,
                              gpu::kSwapChainFlagAllowModeSwitch};
}

void GpuWindowTest::SetUp() {
    if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";
    window_test::WindowThread::Options options;
    options.width = kWidth;
    options.height = kHeight;
    windowThread_ = std::make_unique<window_test::WindowThread>(options);
    ASSERT_NE(windowThread_->window(), nullptr);
    ASSERT_EQ(gpu::CreateFactory(factory_.put()), gpu::kOk);
    createDevice();
}

void GpuWindowTest::createDevice() {
    ASSERT_EQ(MakeDevice(device_, context_), gpu::kOk);
    const gpu::SwapChainDesc desc = GameSwapChainDesc(kWidth, kHeight);
    ASSERT_EQ(factory_->createSwapChainForWindow(device_.get(), windowThread_->window(), desc, nullptr, nullptr,
                                                 swapChain_.put()),
              gpu::kOk);
    swapChain_->debugCapturePresents(true);
}

gpu::Ref<gpu::Texture2D> GpuWindowTest::makeTexture(const gpu::Texture2DDesc& desc, const gpu::SubresourceData* data) {
    gpu::Ref<gpu::Texture2D> texture;
    EXPECT_EQ(device_->createTexture2D(desc, data, texture.put()), gpu::kOk);
    return texture;
}

gpu::Ref<gpu::Texture2D> GpuWindowTest::makeTarget(gpu::Format format, uint32_t width, uint32_t height) {
    return makeTexture(TextureDesc(format, width, height, gpu::kBindRenderTarget | gpu::kBindShaderResource));
}

gpu::Ref<gpu::RenderTargetView> GpuWindowTest::makeRenderTargetView(gpu::Texture2D* texture) {
    gpu::Ref<gpu::RenderTargetView> view;
    EXPECT_EQ(device_->createRenderTargetView(texture, nullptr, view.put()), gpu::kOk);
    return view;
}

gpu::Ref<gpu::Texture2D> GpuWindowTest::backBuffer() {
    gpu::Ref<gpu::Texture2D> buffer;
    EXPECT_EQ(swapChain_->getBuffer(0, buffer.put()), gpu::kOk);
    return buffer;
}

std::vector<uint8_t> GpuWindowTest::readBack(gpu::Texture2D* texture, uint32_t mip) {
    gpu::Texture2DDesc desc{};
    texture->getDesc(&desc);
    desc.usage = gpu::Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccessFlags = gpu::kCpuAccessRead;
    // A depth texture's bytes come back through its typeless family.
    if (desc.format == gpu::Format::D24_UNORM_S8_UINT) desc.format = gpu::Format::R24G8_TYPELESS;
    gpu::Ref<gpu::Texture2D> staging = makeTexture(desc);
    if (!staging) return {};
    context_->copyResource(staging.get(), texture);
    gpu::MappedSubresource mapped{};
    if (context_->map(staging.get(), mip, gpu::MapType::Read, 0, &mapped) != gpu::kOk) return {};
    const auto* bytes = static_cast<const uint8_t*>(mapped.data);
    std::vector<uint8_t> result(bytes, bytes + mapped.depthPitch);
    context_->unmap(staging.get(), mip);
    return result;
}

std::vector<uint8_t> GpuWindowTest::presentAndCapture(uint32_t* width, uint32_t* height) {
    EXPECT_EQ(swapChain_->present(0, 0), gpu::kOk);
    uint32_t w = 0, h = 0;
    EXPECT_EQ(swapChain_->debugReadPresented(&w, &h, nullptr, 0), gpu::kOk);
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    EXPECT_EQ(swapChain_->debugReadPresented(&w, &h, pixels.data(), static_cast<uint32_t>(pixels.size())), gpu::kOk);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    const size_t at = (size_t{y} * width + x) * 4;
    if (at + 4 > pixels.size()) return {};
    return std::vector<uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

}  // namespace gpu_test
