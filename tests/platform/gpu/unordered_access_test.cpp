// Compute dispatches, unordered access from compute and pixel programs, and
// shader-resource views of some of a texture's mips: run for real and read
// back.

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gpu/gpu_test_support.h"
#include "tests/platform/gpu/test_programs.h"

namespace gpu_test {
namespace unordered_access_test {
namespace {

using gpu::Format;
using gpu::ShaderStage;
using Bytes = std::vector<uint8_t>;
namespace programs = gpu_test::programs;

// The tests lean on 16: the alpha x + 16 * y of kFillCS then runs from 0 to 255 without repeating,
// and the size divides evenly into the groups of 8 threads of kCountCS.
constexpr uint32_t kSize = 16;

class UnorderedAccessTest : public GpuWindowTest {
protected:
    void TearDown() override {
        // Unbinds what the test left on the context before the next one runs. The context is null
        // if the set-up did not get as far as making it.
        if (context_) context_->clearState();
    }

    gpu::Ref<gpu::Buffer> buffer(const void* data, uint32_t size, uint32_t bind, uint32_t stride = 0) {
        // A stride other than 0 is what makes the buffer structured; constant and vertex buffers
        // leave it at 0. With null data the buffer is created without initial contents, so a test
        // must write what it reads.
        const gpu::BufferDesc desc{size, gpu::Usage::Default, bind, 0, stride ? gpu::kMiscBufferStructured : 0u,
                                   stride};
        const gpu::SubresourceData initial{data, 0, 0};
        gpu::Ref<gpu::Buffer> made;
        EXPECT_EQ(device_->createBuffer(desc, data ? &initial : nullptr, made.put()), gpu::kOk);
        return made;
    }
    // A cleared RGBA8 texture that programs write through unordered access.
    gpu::Ref<gpu::Texture2D> accessTexture(uint32_t mipLevels = 1) {
        // One array sized for mip 0 serves every level, since smaller mips read only its
        // beginning. The zeros matter: tests recognise an untouched texel by 0, 0, 0, 0.
        const Bytes zeros(kSize * kSize * 4, 0);
        std::vector<gpu::SubresourceData> data;
        // One entry per mip, each with its own pitch: 16 * 4 = 64 bytes for mip 0 and 8 * 4 = 32
        // for mip 1.
        for (uint32_t mip = 0; mip < mipLevels; ++mip) data.push_back({zeros.data(), (kSize >> mip) * 4, 0});
        return makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, kSize, kSize,
                                       gpu::kBindUnorderedAccess | gpu::kBindShaderResource, gpu::Usage::Default,
                                       mipLevels),
                           data.data());
    }
    gpu::Ref<gpu::UnorderedAccessView> accessView(gpu::Texture2D* texture, uint32_t mip = 0) {
        const gpu::UnorderedAccessViewDesc desc{Format::R8G8B8A8_UNORM, mip};
        gpu::Ref<gpu::UnorderedAccessView> view;
        EXPECT_EQ(device_->createUnorderedAccessView(texture, &desc, view.put()), gpu::kOk);
        return view;
    }
    // Binds the fill program with its colour and output on a context.
    void bindFill(gpu::DeviceContext* context, gpu::Shader* program, gpu::Buffer* color,
                  gpu::UnorderedAccessView* output) {
        // Slot 0 for both the buffer and the view follows kFillCSBindings; a change there must be
        // made here too. The context is a parameter so that a deferred one can record the same
        // state.
        context->setShader(ShaderStage::Compute, program);
        gpu::Buffer* buffers[] = {color};
        context->setConstantBuffers(ShaderStage::Compute, 0, 1, buffers);
        gpu::UnorderedAccessView* views[] = {output};
        context->setUnorderedAccessViews(ShaderStage::Compute, 0, 1, views);
    }
    gpu::Ref<gpu::Buffer> colorBuffer(float r, float g, float b) {
        // The four floats are the 16 bytes of Color in kFillCS. Its alpha comes from the texel
        // position, so the 1 here does not reach the image.
        const float color[4] = {r, g, b, 1};
        return buffer(color, sizeof color, gpu::kBindConstantBuffer);
    }
};

TEST_F(UnorderedAccessTest, DispatchWritesEveryThreadsTexel) {
    gpu::Ref<gpu::Texture2D> texture = accessTexture();
    gpu::Ref<gpu::UnorderedAccessView> output = accessView(texture.get());
    gpu::Ref<gpu::Shader> fill = shader(ShaderStage::Compute, programs::kFillCS);
    gpu::Ref<gpu::Buffer> blue = colorBuffer(0, 0, 1);
    bindFill(context_.get(), fill.get(), blue.get(), output.get());
    // Two by two groups of four by four threads: the top left 8 x 8 texels.
    context_->dispatch(2, 2, 1);
    const Bytes texels = readBack(texture.get());
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Inside the dispatched area the alpha identifies the thread: texel (3, 2) holds 3 +
            // 16 * 2 = 35. Outside it the zeros from accessTexture must remain, which catches
            // threads that write too far.
            const Bytes expected = x < 8 && y < 8 ? Bytes{0, 0, 255, static_cast<uint8_t>(x + 16 * y)} : Bytes(4, 0);
            EXPECT_EQ(PixelAt(texels, kSize, x, y), expected);
        }
    }
    // Without a compute program nothing runs.
    context_->setShader(ShaderStage::Compute, nullptr);
    // Red is bound so that a dispatch that still ran with the old program would show: texel (0, 0)
    // would turn from blue to red.
    gpu::Ref<gpu::Buffer> red = colorBuffer(1, 0, 0);
    gpu::Buffer* buffers[] = {red.get()};
    context_->setConstantBuffers(ShaderStage::Compute, 0, 1, buffers);
    context_->dispatch(4, 4, 1);
    EXPECT_EQ(PixelAt(readBack(texture.get()), kSize, 0, 0), (Bytes{0, 0, 255, 0}));
}

TEST_F(UnorderedAccessTest, ViewOfAMipWritesThatMip) {
    gpu::Ref<gpu::Texture2D> texture = accessTexture(2);
    gpu::Ref<gpu::UnorderedAccessView> output = accessView(texture.get(), 1);
    gpu::Ref<gpu::Shader> fill = shader(ShaderStage::Compute, programs::kFillCS);
    gpu::Ref<gpu::Buffer> green = colorBuffer(0, 1, 0);
    bindFill(context_.get(), fill.get(), green.get(), output.get());
    // Mip 1 is 8 x 8, so two by two groups of 4 x 4 cover it exactly.
    context_->dispatch(2, 2, 1);
    EXPECT_EQ(PixelAt(readBack(texture.get(), 1), kSize / 2, 7, 7), (Bytes{0, 255, 0, 7 + 16 * 7}));
    // Had the write gone to mip 0 instead, this same position would be green.
    EXPECT_EQ(PixelAt(readBack(texture.get(), 0), kSize, 7, 7), Bytes(4, 0));
}

// One dispatch writes a structured buffer through its unordered-access view;
// the next reads it through a shader-resource view.
TEST_F(UnorderedAccessTest, BufferWrittenByOneDispatchIsReadByTheNext) {
    // Sixteen uints of 4 bytes, with both bind flags because the two dispatches use the buffer
    // through different kinds of view. It starts without contents, so the numbers read later must
    // come from the first dispatch.
    gpu::Ref<gpu::Buffer> values =
        buffer(nullptr, kSize * 4, gpu::kBindUnorderedAccess | gpu::kBindShaderResource, 4);
    gpu::Ref<gpu::UnorderedAccessView> writeView;
    ASSERT_EQ(device_->createBufferUnorderedAccessView(values.get(), {0, kSize}, writeView.put()), gpu::kOk);
    gpu::Ref<gpu::ShaderResourceView> readView;
    ASSERT_EQ(device_->createBufferShaderResourceView(values.get(), {0, kSize}, readView.put()), gpu::kOk);
    gpu::Ref<gpu::Texture2D> texture = accessTexture();
    gpu::Ref<gpu::UnorderedAccessView> output = accessView(texture.get());
    gpu::Ref<gpu::Shader> count = shader(ShaderStage::Compute, programs::kCountCS);
    gpu::Ref<gpu::Shader> show = shader(ShaderStage::Compute, programs::kShowNumbersCS);

    context_->setShader(ShaderStage::Compute, count.get());
    gpu::UnorderedAccessView* writes[] = {writeView.get()};
    // Slot 1 is where kCountCSBindings puts Values; the views are passed as first slot, count and
    // array.
    context_->setUnorderedAccessViews(ShaderStage::Compute, 1, 1, writes);
    // 16 / 8 = 2 groups write the 16 values, one per thread.
    context_->dispatch(kSize / 8, 1, 1);

    gpu::UnorderedAccessView* none[] = {nullptr};
    // Takes the buffer off the write slot before it is bound for reading, so that it is not bound
    // both ways during the second dispatch.
    context_->setUnorderedAccessViews(ShaderStage::Compute, 1, 1, none);
    context_->setShader(ShaderStage::Compute, show.get());
    gpu::ShaderResourceView* reads[] = {readView.get()};
    context_->setShaderResources(ShaderStage::Compute, 2, 1, reads);
    gpu::UnorderedAccessView* outputs[] = {output.get()};
    context_->setUnorderedAccessViews(ShaderStage::Compute, 0, 1, outputs);
    // kShowNumbersCS has one thread per group, so the group count is the number of texels.
    context_->dispatch(kSize, 1, 1);

    const Bytes texels = readBack(texture.get());
    for (uint32_t i = 0; i < kSize; ++i) {
        // The last value is 15 * 3 + 1 = 46, so each one fits the red byte. Alpha 255 tells a
        // written texel from a cleared one.
        EXPECT_EQ(PixelAt(texels, kSize, i, 0), (Bytes{static_cast<uint8_t>(i * 3 + 1), 0, 0, 255})) << i;
    }
}

TEST_F(UnorderedAccessTest, DeferredContextRecordsDispatches) {
    gpu::Ref<gpu::Texture2D> texture = accessTexture();
    gpu::Ref<gpu::UnorderedAccessView> output = accessView(texture.get());
    gpu::Ref<gpu::Shader> fill = shader(ShaderStage::Compute, programs::kFillCS);
    gpu::Ref<gpu::Buffer> white = colorBuffer(1, 1, 1);
    gpu::Ref<gpu::DeviceContext> deferred;
    ASSERT_EQ(device_->createDeferredContext(0, deferred.put()), gpu::kOk);
    // Everything is bound on the deferred context and nothing on the immediate one, so the
    // dispatch can only work with the state that was recorded.
    bindFill(deferred.get(), fill.get(), white.get(), output.get());
    deferred->dispatch(4, 4, 1);
    gpu::Ref<gpu::CommandList> list;
    ASSERT_EQ(deferred->finishCommandList(false, list.put()), gpu::kOk);
    // Finishing the list must not run it: the texel stays zero until executeCommandList.
    EXPECT_EQ(PixelAt(readBack(texture.get()), kSize, 15, 15), Bytes(4, 0));
    context_->executeCommandList(list.get(), false);
    // Four by four groups cover the whole image, and its last texel has alpha 15 + 16 * 15 = 255.
    EXPECT_EQ(PixelAt(readBack(texture.get()), kSize, 15, 15), (Bytes{255, 255, 255, 15 + 16 * 15}));
}

// A pixel program draws into an unordered-access view alone, with no render
// target bound: the draw covers the view.
TEST_F(UnorderedAccessTest, PixelProgramWritesThroughUnorderedAccessWithoutATarget) {
    gpu::Ref<gpu::Texture2D> texture = accessTexture();
    gpu::Ref<gpu::UnorderedAccessView> output = accessView(texture.get());
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kColorVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kStoreColorPS);
    // Position takes 8 bytes and colour is appended after it at offset 8 with 16 more, which makes
    // the stride of 24 used below. Names and indices match the input table of kColorVS, which the
    // layout is created against.
    const gpu::InputElementDesc elements[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"COLOR", 0, Format::R32G32B32A32_FLOAT, 0, gpu::kAppendAlignedElement, gpu::InputClassification::PerVertex,
         0}};
    gpu::Ref<gpu::InputLayout> layout;
    ASSERT_EQ(device_->createInputLayout(elements, 2, &programs::kColorVS, sizeof programs::kColorVS, layout.put()),
              gpu::kOk);
    // The left half of the view, in orange.
    const float vertices[] = {-1, 1, 1, 0.6f, 0, 1, 0, 1, 1, 0.6f, 0, 1, -1, -1, 1, 0.6f, 0, 1, 0, -1, 1, 0.6f, 0, 1};
    gpu::Ref<gpu::Buffer> vertexBuffer = buffer(vertices, sizeof vertices, gpu::kBindVertexBuffer);
    gpu::Buffer* vertexBuffers[] = {vertexBuffer.get()};
    const uint32_t stride = 24, offset = 0;
    context_->setVertexBuffers(0, 1, vertexBuffers, &stride, &offset);
    context_->setInputLayout(layout.get());
    context_->setShader(ShaderStage::Vertex, vs.get());
    context_->setShader(ShaderStage::Pixel, ps.get());
    // Clears any target the fixture may have bound, so that the image store is the only output
    // left.
    context_->setRenderTargets(0, nullptr, nullptr);
    gpu::UnorderedAccessView* views[] = {output.get()};
    context_->setUnorderedAccessViews(ShaderStage::Pixel, 0, 1, views);
    const gpu::Rect whole{0, 0, static_cast<int32_t>(kSize), static_cast<int32_t>(kSize)};
    context_->setScissorRects(1, &whole);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context_->draw(4, 0);
    const Bytes texels = readBack(texture.get());
    // 0.6 * 255 = 153. Columns 7 and 8 are the last one inside the strip and the first one outside
    // it, so an edge that is off by a texel fails.
    EXPECT_EQ(PixelAt(texels, kSize, 0, 0), (Bytes{255, 153, 0, 255}));
    EXPECT_EQ(PixelAt(texels, kSize, 7, 15), (Bytes{255, 153, 0, 255}));
    EXPECT_EQ(PixelAt(texels, kSize, 8, 0), Bytes(4, 0));
    EXPECT_EQ(PixelAt(texels, kSize, 15, 15), Bytes(4, 0));
}

// A view of some mips samples those alone: its first mip is what a
// magnified draw shows.
TEST_F(UnorderedAccessTest, ShaderResourceViewSamplesOnlyItsMips) {
    constexpr uint32_t kMips = 4;
    const uint8_t colors[kMips][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<Bytes> mips;
    std::vector<gpu::SubresourceData> data;
    for (uint32_t mip = 0; mip < kMips; ++mip) {
        const uint32_t side = 8 >> mip;
        Bytes texels;
        for (uint32_t i = 0; i < side * side; ++i) texels.insert(texels.end(), colors[mip], colors[mip] + 4);
        mips.push_back(std::move(texels));
    }
    // Pointers into mips are taken in a second loop, once the vector has stopped growing. The
    // pitches are 32, 16, 8 and 4 bytes.
    for (uint32_t mip = 0; mip < kMips; ++mip) data.push_back({mips[mip].data(), (8u >> mip) * 4, 0});
    gpu::Ref<gpu::Texture2D> texture = makeTexture(
        TextureDesc(Format::R8G8B8A8_UNORM, 8, 8, gpu::kBindShaderResource, gpu::Usage::Default, kMips), data.data());
    gpu::Ref<gpu::Texture2D> target = makeTarget(Format::R8G8B8A8_UNORM, 8, 8);
    gpu::Ref<gpu::RenderTargetView> targetView = makeRenderTargetView(target.get());

    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kTextureVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kTexturePS);
    gpu::Ref<gpu::InputLayout> layout = texturedLayout();
    ASSERT_TRUE(layout);
    // Each vertex is x, y, u, v: the strip fills the target and shows the whole texture once.
    const float vertices[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
    const TexturedStrip strip = bindTexturedStrip(vs.get(), ps.get(), layout.get(), vertices, targetView.get());

    struct Case {
        uint32_t mostDetailedMip;
        uint32_t mipLevels;
        uint32_t shown;  // the mip whose colour the draw shows
    };
    // UINT32_MAX asks for more mips than the texture has, and the view must still be made.
    // Neighbouring cases expect different colours, so a target still holding the previous draw
    // fails.
    for (const Case& c : {Case{0, UINT32_MAX, 0}, Case{1, 1, 1}, Case{2, UINT32_MAX, 2}, Case{3, 1, 3}, Case{1, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.mostDetailedMip << " + " << c.mipLevels);
        const gpu::ShaderResourceViewDesc desc{Format::R8G8B8A8_UNORM, c.mostDetailedMip, c.mipLevels};
        gpu::Ref<gpu::ShaderResourceView> view;
        ASSERT_EQ(device_->createShaderResourceView(texture.get(), &desc, view.put()), gpu::kOk);
        gpu::ShaderResourceView* views[] = {view.get()};
        // Only the view in slot 0, Texture0 of kTexturePS, changes between cases; the rest of the
        // pipeline state is bound once before the loop.
        context_->setShaderResources(ShaderStage::Pixel, 0, 1, views);
        context_->draw(4, 0);
        const Bytes shown(colors[c.shown], colors[c.shown] + 4);
        const Bytes texels = readBack(target.get());
        // Each mip is a single colour, so two opposite corners are enough to show which one was
        // sampled and that the draw reached both ends.
        EXPECT_EQ(PixelAt(texels, 8, 0, 0), shown);
        EXPECT_EQ(PixelAt(texels, 8, 7, 7), shown);
    }
}

// The stored-program check holds images and read-write buffers to the
// unordered-access slot rule.
TEST_F(UnorderedAccessTest, TableThatDisagreesOnUnorderedAccessIsFound) {
    // The cases reuse the source of these two programs unchanged and swap only the binding table,
    // so the table is the one thing that can be refused.
    const gpu::ShaderCode& fill = programs::kFillCS;
    const gpu::ShaderCode& count = programs::kCountCS;
    // The source puts Output at image unit 0, while this table claims slot 1.
    static const gpu::ShaderBinding kImageSlot1[] = {{"$Globals", gpu::ShaderInputType::ConstantBuffer, 0, 1},
                                                     {"Output", gpu::ShaderInputType::RwTyped, 1, 1}};
    static const gpu::ShaderBinding kImageAsTexture[] = {{"$Globals", gpu::ShaderInputType::ConstantBuffer, 0, 1},
                                                         {"Output", gpu::ShaderInputType::Texture, 0, 1}};
    static const gpu::ShaderBinding kBufferSlot2[] = {{"Values", gpu::ShaderInputType::RwStructured, 2, 1}};
    // The slot number is right and only the kind is wrong: a read-only buffer in slot 1 does not
    // map to storage binding 33, which the source uses.
    static const gpu::ShaderBinding kBufferReadOnly[] = {{"Values", gpu::ShaderInputType::Structured, 1, 1}};
    static const gpu::ShaderBinding kPastTheSlots[] = {{"Values", gpu::ShaderInputType::RwStructured, 8, 1}};
    struct Case {
        const char* what;
        gpu::ShaderCode code;
    };
    // Fields are magic, stage, name, source, then pointer and count for inputs, constant buffers
    // and bindings. A wrong count would make the check read past a table or miss a row.
    const Case cases[] = {
        {"image unit", {fill.magic, fill.stage, "unit", fill.source, nullptr, 0, fill.constantBuffers, 1, kImageSlot1, 2}},
        {"image as texture",
         {fill.magic, fill.stage, "texture", fill.source, nullptr, 0, fill.constantBuffers, 1, kImageAsTexture, 2}},
        {"buffer slot", {count.magic, count.stage, "slot", count.source, nullptr, 0, nullptr, 0, kBufferSlot2, 1}},
        {"read-only buffer",
         {count.magic, count.stage, "read", count.source, nullptr, 0, nullptr, 0, kBufferReadOnly, 1}},
        {"past the slots", {count.magic, count.stage, "past", count.source, nullptr, 0, nullptr, 0, kPastTheSlots, 1}},
    };
    for (const Case& c : cases) {
        char message[2048];
        // The same mistake is reported in two ways: the check returns kFail, and createShader
        // refuses the program with kInvalidArgument. These are EXPECTs, so one failing case does
        // not hide the others.
        EXPECT_EQ(gpu::CheckStoredProgram(device_.get(), &c.code, sizeof c.code, message, sizeof message), gpu::kFail)
            << c.what;
        gpu::Ref<gpu::Shader> refused;
        EXPECT_EQ(device_->createShader(ShaderStage::Compute, &c.code, sizeof c.code, refused.put()),
                  gpu::kInvalidArgument)
            << c.what;
    }
}

}  // namespace
}  // namespace unordered_access_test
}  // namespace gpu_test
