/*
 * Builds the device, window and swap chain that the GPU tests run on, and the helpers that make
 * resources and read pixels back. SetUp starts the window thread, then the factory, then the
 * device and swap chain, each needing what came before. Pixels return by two routes: readBack
 * copies a texture into a staging one and maps it, while presentAndCapture asks the swap chain
 * what its last present showed. Helpers that return a value report failures without ending the
 * test, so callers may get an empty reference or vector. PlacePattern and PixelAt supply known
 * pictures and pick single pixels out of them.
 */
#include "tests/platform/gpu/gpu_test_support.h"
#include "tests/platform/gpu/test_programs.h"

#include <cstring>

namespace gpu_test {

gpu::Result MakeDevice(gpu::Ref<gpu::Device>& device, gpu::Ref<gpu::DeviceContext>& context) {
    // The level actually obtained is dropped; callers learn only whether creation worked.
    gpu::FeatureLevel created{};
    return gpu::CreateDevice(nullptr, gpu::DriverType::Hardware, 0, kAllLevels, std::size(kAllLevels), device.put(),
                             &created, context.put());
}

gpu::Texture2DDesc TextureDesc(gpu::Format format, uint32_t width, uint32_t height, uint32_t bindFlags,
                               gpu::Usage usage, uint32_t mipLevels) {
    // Only staging textures get CPU access. Any other usage gets 0, so its contents have to travel
    // through a staging copy to be read.
    const uint32_t access = usage == gpu::Usage::Staging ? gpu::kCpuAccessRead | gpu::kCpuAccessWrite : 0;
    return gpu::Texture2DDesc{width, height, mipLevels, 1, format, gpu::SampleDesc{1, 0}, usage, bindFlags, access, 0};
}

gpu::SwapChainDesc GameSwapChainDesc(uint32_t width, uint32_t height) {
    // The fields are filled by position, so this order has to follow the declaration of
    // SwapChainDesc.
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
    // The skip returns from this function only, leaving device and context empty. A derived SetUp
    // must test IsSkipped() before it uses them.
    if (!window_test::HasDisplay()) GTEST_SKIP() << "no display to use";
    window_test::WindowThread::Options options;
    options.width = kWidth;
    options.height = kHeight;
    // The window must exist before createDevice asks for it. The member is declared ahead of the
    // GPU references, so it is destroyed after them and the window outlasts its swap chain.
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
    // Capturing is switched on per swap chain, so it has to be repeated whenever one is created;
    // presentAndCapture depends on it.
    swapChain_->debugCapturePresents(true);
}

// Uses EXPECT because a fatal assertion can't be used in a function that returns a value. On
// failure the caller gets an empty reference.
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

// Starts from the texture's own description so that size, mip count and format match, as a
// whole-resource copy requires. The result is the mapped mip as it lies in memory, with any row
// padding kept. For a render target the frame gate must be open, or the copy does nothing.
std::vector<uint8_t> GpuWindowTest::readBack(gpu::Texture2D* texture, uint32_t mip) {
    gpu::Texture2DDesc desc{};
    texture->getDesc(&desc);
    desc.usage = gpu::Usage::Staging;
    // A staging texture can't be bound to the pipeline, so the source's bind flags must not carry
    // over.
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
    // The bytes are copied out before the unmap, because the mapped pointer is valid only until
    // then.
    std::vector<uint8_t> result(bytes, bytes + mapped.depthPitch);
    context_->unmap(staging.get(), mip);
    return result;
}

std::vector<uint8_t> GpuWindowTest::presentAndCapture(uint32_t* width, uint32_t* height) {
    EXPECT_EQ(swapChain_->present(0, 0), gpu::kOk);
    uint32_t w = 0, h = 0;
    // The first call passes no buffer and only learns the size; the second fills a buffer of that
    // size. A 320 by 200 window takes 256000 bytes.
    EXPECT_EQ(swapChain_->debugReadPresented(&w, &h, nullptr, 0), gpu::kOk);
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    EXPECT_EQ(swapChain_->debugReadPresented(&w, &h, pixels.data(), static_cast<uint32_t>(pixels.size())), gpu::kOk);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

gpu::Ref<gpu::Shader> GpuWindowTest::shader(gpu::ShaderStage stage, const gpu::ShaderCode& code) {
    gpu::Ref<gpu::Shader> made;
    EXPECT_EQ(device_->createShader(stage, &code, sizeof code, made.put()), gpu::kOk) << code.name;
    return made;
}

gpu::Ref<gpu::InputLayout> GpuWindowTest::texturedLayout() {
    const gpu::InputElementDesc elements[] = {
        {"POSITION", 0, gpu::Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"TEXCOORD", 0, gpu::Format::R32G32_FLOAT, 0, 8, gpu::InputClassification::PerVertex, 0}};
    gpu::Ref<gpu::InputLayout> layout;
    // The layout is matched against the inputs of kTextureVS, so the vertex program drawn with it
    // must take the same ones.
    EXPECT_EQ(device_->createInputLayout(elements, 2, &programs::kTextureVS, sizeof programs::kTextureVS, layout.put()),
              gpu::kOk);
    return layout;
}

GpuWindowTest::TexturedStrip GpuWindowTest::bindTexturedStrip(gpu::Shader* vs, gpu::Shader* ps,
                                                              gpu::InputLayout* layout, const float (&vertices)[16],
                                                              gpu::RenderTargetView* target) {
    // Makes both buffers of the strip, filled at creation; they differ only in data, size and bind
    // flag.
    const auto make = [this](const void* data, uint32_t size, uint32_t bind) {
        const gpu::BufferDesc desc{size, gpu::Usage::Default, bind, 0, 0, 0};
        const gpu::SubresourceData initial{data, 0, 0};
        gpu::Ref<gpu::Buffer> made;
        EXPECT_EQ(device_->createBuffer(desc, &initial, made.put()), gpu::kOk);
        return made;
    };
    const float scale[4] = {1, 1, 1, 1};
    TexturedStrip strip{make(vertices, sizeof vertices, gpu::kBindVertexBuffer),
                        make(scale, sizeof scale, gpu::kBindConstantBuffer)};
    gpu::Buffer* vertexBuffers[] = {strip.vertices.get()};
    // Each vertex is four floats, 16 bytes, so the 16 floats passed in make exactly four vertices.
    const uint32_t stride = 16, offset = 0;
    context_->setVertexBuffers(0, 1, vertexBuffers, &stride, &offset);
    context_->setInputLayout(layout);
    context_->setShader(gpu::ShaderStage::Vertex, vs);
    context_->setShader(gpu::ShaderStage::Pixel, ps);
    // Binding starts at slot 0, so the null entry empties that slot and puts the material in slot
    // 1.
    gpu::Buffer* materials[] = {nullptr, strip.material.get()};
    context_->setConstantBuffers(gpu::ShaderStage::Pixel, 0, 2, materials);
    gpu::RenderTargetView* targets[] = {target};
    context_->setRenderTargets(1, targets, nullptr);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    return strip;
}

std::vector<uint8_t> PlacePattern(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The casts wrap at 256, so in a picture wider than that places repeat: x = 256 in the
            // top row gives the same bytes as x = 0. Tests that compare pixels must wrap their
            // expected values the same way.
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                         static_cast<uint8_t>(x + y), 255});
        }
    }
    return pixels;
}

std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    // Widened to size_t before multiplying. Pixel (5, 199) of 320-pixel rows starts at (199 * 320
    // + 5) * 4 = 254740. Rows are taken as tightly packed and x must be below the width, since a
    // larger one lands in the next row.
    const size_t at = (size_t{y} * width + x) * 4;
    // A pixel past the end, or a read-back that came out empty, yields an empty vector, which
    // fails a comparison with four expected bytes instead of reading out of bounds.
    if (at + 4 > pixels.size()) return {};
    return std::vector<uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

}  // namespace gpu_test
