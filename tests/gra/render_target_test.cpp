// Render targets, the textures over them and the double temporary buffer,
// with the graphics started as the engine starts them; device loss forced
// and the targets, their textures and the textures from pixels made again.
#include "gra/gra_render_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task.h"
#include "gra/gra_double_temp_buffer.h"
#include "gra/gra_tex.h"
#include "gra_fixture.h"
#include "gpu_read.h"

namespace gpu = platform::gpu;
using Bytes = std::vector<uint8_t>;

namespace gra_test {
namespace {

using namespace Zant::Gra;
using Renderer::CGraRenderTarget;
using Renderer::CGraRenderTargetTexture;

// Each test gets its own started and settled graphics. A task manager is made only where none
// exists, and mOwnsTaskMgr remembers that, so one made elsewhere is left alone.
class RenderTargetTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked about
        // here before anything is started.
        if (IsSkipped()) return;
        if (!g_TaskMgr) {
            g_TaskMgr = new Zant::Core::CTaskMgr();
            mOwnsTaskMgr = true;
        }
        ASSERT_TRUE(startGraphics());
        settle();
    }
    void TearDown() override {
        // The graphics go down first, while the task manager still exists. The global is then set
        // to null so that the next test's SetUp makes a new one.
        GraphicsTest::TearDown();
        if (mOwnsTaskMgr) {
            delete g_TaskMgr;
            g_TaskMgr = nullptr;
        }
    }

    // The device a device-layer object was made on (no reference kept).
    template <class T>
    static gpu::Device* DeviceOf(T* object) {
        // getDevice hands out a reference, which is given back at once. The pointer is for
        // comparing, and stays good only while something else holds the device.
        gpu::Device* device = nullptr;
        object->getDevice(&device);
        if (device) device->release();
        return device;
    }
    static gpu::Device* DeviceOfView(gpu::ShaderResourceView* view) {
        // The resource's reference is needed until its device has been read, then released.
        gpu::Resource* resource = nullptr;
        view->getResource(&resource);
        gpu::Device* device = DeviceOf(resource);
        resource->release();
        return device;
    }

    // A device-layer texture of that format, to wrap.
    static gpu::Texture2D* MakeDeviceTexture(gpu::Format format) {
        // The caller owns the one reference returned and must release it; the pointer starts as
        // null, which the caller checks for. The size is 32 by 16, so width and height cannot be
        // mistaken for each other.
        gpu::Texture2DDesc desc{};
        desc.width = 32;
        desc.height = 16;
        desc.mipLevels = 1;
        desc.arraySize = 1;
        desc.format = format;
        desc.sample = {1, 0};
        desc.usage = gpu::Usage::Default;
        // Both uses are needed: a target attached to this texture is expected to have a render
        // target view and a texture to read it through.
        desc.bindFlags = gpu::kBindRenderTarget | gpu::kBindShaderResource;
        gpu::Texture2D* texture = nullptr;
        g_GraMgr->device->createTexture2D(desc, nullptr, &texture);
        return texture;
    }

    bool mOwnsTaskMgr = false;
};

// ---------------------------------------------------------------- targets

TEST_F(RenderTargetTest, EveryColourAndDepthFormatMakesATargetReadThroughItsTexture) {
    // The position in this table is the format number passed to create, so number 3 has to give
    // R8_UNORM.
    const gpu::Format colours[] = {gpu::Format::B8G8R8A8_UNORM,  gpu::Format::B8G8R8X8_UNORM,
                                   gpu::Format::R8G8_UNORM,      gpu::Format::R8_UNORM,
                                   gpu::Format::R32_FLOAT,       gpu::Format::R32G32_FLOAT,
                                   gpu::Format::R16G16_FLOAT,    gpu::Format::R11G11B10_FLOAT,
                                   gpu::Format::R16G16B16A16_FLOAT, gpu::Format::R10G10B10A2_UNORM,
                                   gpu::Format::B5G6R5_UNORM};
    for (int32_t format = 0; format < 11; ++format) {
        SCOPED_TRACE(format);
        EXPECT_EQ(Renderer::ColorTargetFormat(format), colours[format]);
        CGraRenderTargetTexture target;
        target.setName("colour");
        target.create(format, 16, 8, 0);
        EXPECT_EQ(target.kind, Renderer::kRenderTargetColor);
        ASSERT_TRUE(target.textureObject);
        EXPECT_EQ(target.textureObject->deviceFormat, colours[format]);
        EXPECT_EQ(target.textureObject->shaderResourceView, target.shaderResourceView);
        EXPECT_EQ(target.textureObject->width, 16);
        // Red is the one channel present in all the formats of the table, so even R8_UNORM can be
        // checked by the first component.
        const float clear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        g_GraMgr->immediateContext->clearRenderTargetView(target.renderTargetView, clear);
        const std::vector<Texel> texels = SampleView(target.textureObject->shaderResourceView);
        ASSERT_EQ(texels.size(), 16u * 8);
        EXPECT_NEAR(texels[0][0], 1.0f, 0.01f) << "red reads back through the texture";
    }
    // 11 is one past the last entry of the table and has to give UNKNOWN, not a read beyond it.
    EXPECT_EQ(Renderer::ColorTargetFormat(11), gpu::Format::UNKNOWN);
    // These are the formats in which the depth is read by a shader, as the texture object reports
    // them: number 0 has 24 bits of depth, number 1 has 16.
    const gpu::Format depthViews[] = {gpu::Format::R24_UNORM_X8_TYPELESS, gpu::Format::R16_UNORM};
    for (int32_t format = 0; format < 2; ++format) {
        SCOPED_TRACE(format);
        CGraRenderTargetTexture depth;
        depth.createDepth(format, 16, 8);
        EXPECT_EQ(depth.kind, Renderer::kRenderTargetDepth);
        ASSERT_TRUE(depth.textureObject);
        EXPECT_EQ(depth.textureObject->deviceFormat, depthViews[format]);
        EXPECT_EQ(depth.textureObject->shaderResourceView, depth.depthShaderResourceView);
        g_GraMgr->immediateContext->clearDepthStencilView(depth.depthStencilView, gpu::kClearDepth, 0.25f, 0);
        const std::vector<Texel> texels = SampleView(depth.textureObject->shaderResourceView);
        ASSERT_FALSE(texels.empty());
        // A quarter is not exact in either format, but the rounding error of 16 bits is below
        // 0.00001, well inside the tolerance.
        EXPECT_NEAR(texels[0][0], 0.25f, 0.001f);
    }
}

// Flags of 1 set bit zero only and give no such view; flags of 2 set bit one and do.
TEST_F(RenderTargetTest, FlagBitOneAsksForAnUnorderedAccessView) {
    CGraRenderTarget plain, access;
    plain.create(0, 8, 8, 1);
    access.create(0, 8, 8, 2);
    EXPECT_EQ(plain.unorderedAccessView, nullptr);
    EXPECT_NE(access.unorderedAccessView, nullptr);
    EXPECT_EQ(access.unorderedAccess, 1);
    // The forms with an ignored integer before the flags.
    CGraRenderTarget five;
    five.create(0, 8, 8, 99, 2u);
    EXPECT_NE(five.unorderedAccessView, nullptr);
    EXPECT_EQ(plain.queryAux0(), 0);
    EXPECT_EQ(plain.queryAux1(), 0);
}

TEST_F(RenderTargetTest, CreatingAgainReleasesWhatTheTargetHeld) {
    CGraRenderTarget target;
    target.create(0, 64, 64, 2);
    gpu::Texture2D* first = target.texture;
    ASSERT_NE(first, nullptr);
    // The extra reference keeps the first texture alive through the second create. The new texture
    // therefore cannot take its address, and the count returned by the last release shows whether
    // the target still holds it.
    first->addRef();
    target.create(0, 32, 32, 2);
    EXPECT_NE(target.texture, first);
    // Only this test's reference is left: the target let go of the texture
    // and of every view over it.
    EXPECT_EQ(first->release(), 0u);

    gpu::Texture2D* depth = nullptr;
    // The same target turns from colour to depth here and then from one depth format to the other,
    // so both changes have to clear what was there before.
    target.createDepth(1, 16, 16);
    depth = target.texture;
    depth->addRef();
    target.createDepth(0, 16, 16);
    EXPECT_EQ(depth->release(), 0u);
    EXPECT_EQ(target.renderTargetView, nullptr) << "a depth target has no colour views";
}

TEST_F(RenderTargetTest, AttachedTexturesNameTheirFormat) {
    struct Case {
        gpu::Format format;
        int32_t expected;
    };
    // Attaching works from the device format back to the number. R8G8B8A8_UNORM gives 11, a number
    // for which ColorTargetFormat returns UNKNOWN, so it comes from attaching and not from create.
    for (const Case& c : {Case{gpu::Format::R8G8B8A8_UNORM, 11}, Case{gpu::Format::B8G8R8A8_UNORM, 0},
                          Case{gpu::Format::R16G16_FLOAT, 6}}) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        gpu::Texture2D* texture = MakeDeviceTexture(c.format);
        ASSERT_NE(texture, nullptr);
        CGraRenderTargetTexture target;
        target.attachTexture(texture);
        EXPECT_EQ(target.format, c.expected);
        EXPECT_EQ(target.kind, Renderer::kRenderTargetColor);
        EXPECT_EQ(target.width, 32u);
        EXPECT_EQ(target.texture, texture);
        EXPECT_NE(target.renderTargetView, nullptr);
        EXPECT_TRUE(target.textureObject);
        texture->release();
    }
}

TEST_F(RenderTargetTest, NamesAreOwnedCopies) {
    CGraRenderTarget target;
    EXPECT_TRUE(target.name.empty());
    EXPECT_FALSE(target.name.owned()) << "the initial empty name is not freed";
    std::string text = "first";
    target.setName(text.c_str());
    // The new text has the same five characters as the old, so the string can overwrite its buffer
    // in place; a name that only pointed there would now read XXXXX.
    text = "XXXXX";
    EXPECT_TRUE(target.name == "first");
    EXPECT_TRUE(target.name.owned());
    target.setName("second");
    EXPECT_TRUE(target.name == "second");
    EXPECT_EQ(target.name.length(), 6u);
}

TEST_F(RenderTargetTest, TexturesOverAGoneTargetForgetIt) {
    // Made on the heap so that it can be deleted while the texture over it lives on.
    auto* target = new CGraRenderTarget;
    target->create(0, 8, 8, 0);
    CGraTexPtr texture = g_GraTexMgr->createRenderTargetTexture(target, 0, 0, "over");
    ASSERT_EQ(texture->renderTarget, target);
    // Kept to show that deleting the target clears only the texture's link to it: the view is the
    // same one afterwards and can still be sampled.
    gpu::ShaderResourceView* view = texture->shaderResourceView;
    delete target;
    EXPECT_EQ(texture->renderTarget, nullptr);
    EXPECT_EQ(texture->shaderResourceView, view) << "the views it holds stay usable";
    EXPECT_FALSE(SampleView(view).empty());
}

// ---------------------------------------------------------------- device loss

TEST_F(RenderTargetTest, ForcedDeviceLossMakesTargetsAndTexturesAgainOnTheNewDevice) {
    Bytes pixels(4 * 4 * 4);
    // The 64 bytes run from 1 to 190 in steps of 3, so none wraps round and no two are equal: a
    // shifted or swapped byte would show in the comparison.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 3 + 1);
    CGraTexPtr image =
        g_GraTexMgr->createTexture(pixels.data(), 4, 4, 0, kTexFormatB8G8R8A8, 0, "image", 0, false, false);
    CGraRenderTargetTexture colour;
    colour.create(0, 64, 32, 0);
    CGraRenderTarget depth;
    depth.createDepth(0, 64, 32);
    CGraDoubleTempBuffer buffer;
    DoubleTempBufferCreate(buffer, 128, 64, 0);
    // The old addresses are kept for comparing only; the objects may be gone after the loss and
    // must not be used through them.
    CGraTex* oldColourTexture = colour.textureObject.get();
    CGraTex* oldMainTexture = g_GraMgr->mainColorTarget->textureObject.get();

    gpu::Device* lost = g_GraMgr->device;
    // Holding the lost device keeps its address from being given to the new one, without which the
    // check that they differ would prove nothing.
    lost->addRef();
    lost->debugForceDeviceLoss();
    // The loss is dealt with during this present: by its end the flag is clear and the manager has
    // another device.
    presentColor(0x00, 0x00, 0xFF);
    ASSERT_FALSE(g_GraMgr->deviceLost.load());
    gpu::Device* working = g_GraMgr->device;
    ASSERT_NE(working, lost);
    lost->release();
    TakeShownBoxes();

    // The texture from pixels, from its CPU copy.
    ASSERT_NE(image->shaderResourceView, nullptr);
    EXPECT_EQ(DeviceOfView(image->shaderResourceView), working);
    // Equal bytes show that the contents came back too, not just an empty texture of the right
    // size.
    EXPECT_EQ(ReadTextureBytes(image->texture), pixels);
    // The colour target with a new texture object over it.
    EXPECT_EQ(colour.kind, Renderer::kRenderTargetColor);
    EXPECT_EQ(DeviceOf(colour.texture), working);
    ASSERT_TRUE(colour.textureObject);
    EXPECT_NE(colour.textureObject.get(), oldColourTexture);
    EXPECT_EQ(colour.textureObject->shaderResourceView, colour.shaderResourceView);
    // The depth target.
    EXPECT_EQ(depth.kind, Renderer::kRenderTargetDepth);
    EXPECT_EQ(DeviceOf(depth.texture), working);
    // The double buffer's textures show the new views of their targets.
    for (uint32_t chain = 0; chain < 2; ++chain) {
        for (uint32_t level = 0; level < CGraDoubleTempBuffer::kLevels; ++level) {
            const CGraTexPtr& texture = DoubleTempBufferTexture(buffer, chain, level);
            ASSERT_TRUE(texture);
            // Compared with the target's present view, since a texture still holding the view from
            // before the loss would read from the old device.
            EXPECT_EQ(texture->shaderResourceView, buffer.targets[chain][level]->shaderResourceView);
            EXPECT_EQ(DeviceOfView(texture->shaderResourceView), working);
        }
    }
    // The device manager's own targets: made once, on the new swap chain.
    EXPECT_NE(g_GraMgr->mainColorTarget->textureObject.get(), oldMainTexture);
    gpu::Texture2D* backBuffer = nullptr;
    // getBuffer adds a reference, released below once the pointers have been compared.
    ASSERT_EQ(g_GraMgr->swapChain->getBuffer(0, &backBuffer), gpu::kOk);
    EXPECT_EQ(g_GraMgr->backBufferTarget->texture, backBuffer) << "still the swap chain's buffer";
    backBuffer->release();
    g_GraMgr->swapChain->debugCapturePresents(true);  // the new swap chain's
    presentColor(0x00, 0xFF, 0x00);
    const Presented frame = readPresented();
    ASSERT_EQ(frame.width, 1280u);
    // The pixel reads as alpha, red, green, blue from the top byte down, so the green just
    // presented is 0xFF00FF00.
    EXPECT_EQ(frame.at(5, 5), 0xFF00FF00u);
}

TEST_F(RenderTargetTest, ReCreationThatFailsLeavesTheKindAtMinusOne) {
    CGraRenderTarget depth;
    depth.createDepth(0, 16, 16);
    EXPECT_EQ(depth.onDeviceLost(), 1) << "made again on the working device";
    g_GraMgr->device->debugForceDeviceLoss();
    // Called directly, before any present has replaced the device, so the attempt meets the lost
    // one and has to fail.
    EXPECT_EQ(depth.onDeviceLost(), 0) << "nothing can be made on a lost device";
    EXPECT_EQ(depth.kind, Renderer::kRenderTargetNone);
    CGraRenderTarget never;
    // A target that was never created has nothing to make again and answers 0, as a failure does.
    EXPECT_EQ(never.onDeviceLost(), 0);
    // Presenting brings back a working device, so the test does not end on the lost one.
    g_GraMgr->present();
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    TakeShownBoxes();
}

// ---------------------------------------------------------------- double temporary buffer

TEST_F(RenderTargetTest, DoubleBufferHalvesEachLevelDownToFour) {
    CGraDoubleTempBuffer buffer;
    DoubleTempBufferCreate(buffer, 1280, 720, 0);
    // Each side is halved and rounded down, but not below 4: the height goes 45, 22, 11, 5, and
    // then 4 instead of 2, while the width ends at 5.
    const uint32_t sizes[CGraDoubleTempBuffer::kLevels][2] = {{1280, 720}, {640, 360}, {320, 180}, {160, 90}, {80, 45},
                                                             {40, 22},     {20, 11},   {10, 5},    {5, 4}};
    for (uint32_t chain = 0; chain < 2; ++chain) {
        for (uint32_t level = 0; level < CGraDoubleTempBuffer::kLevels; ++level) {
            // Chain and level in one number: 108 is level 8 of the second chain.
            SCOPED_TRACE(chain * 100 + level);
            CGraRenderTarget* target = DoubleTempBufferTarget(buffer, chain, level);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->width, sizes[level][0]);
            EXPECT_EQ(target->height, sizes[level][1]);
            EXPECT_EQ(target->kind, Renderer::kRenderTargetColor);
            EXPECT_EQ(target->unorderedAccessView, nullptr);
            const CGraTexPtr& texture = DoubleTempBufferTexture(buffer, chain, level);
            ASSERT_TRUE(texture);
            EXPECT_EQ(texture->width, sizes[level][0]);
            EXPECT_EQ(texture->height, sizes[level][1]);
            EXPECT_EQ(texture->shaderResourceView, target->shaderResourceView);
        }
    }
    EXPECT_EQ(buffer.current, 0u);
    // Without a chain given, the target comes from the current one, so the same call gives another
    // target after a flip.
    EXPECT_EQ(DoubleTempBufferTarget(buffer, 2), buffer.targets[0][2]);
    // Flip returns the chain that is now current; the previous texture then comes from the other
    // one.
    EXPECT_EQ(DoubleTempBufferFlip(buffer), 1u);
    EXPECT_EQ(DoubleTempBufferTarget(buffer, 2), buffer.targets[1][2]);
    EXPECT_EQ(DoubleTempBufferPreviousTexture(buffer, 3).get(), buffer.textures[0][3].get())
        << "the chain current before the flip";
    EXPECT_EQ(DoubleTempBufferFlip(buffer), 0u);
    EXPECT_EQ(DoubleTempBufferPreviousTexture(buffer, 3).get(), buffer.textures[1][3].get());

    // Made again at a new size, in place; the old textures are let go.
    CGraRenderTarget* before = buffer.targets[0][0];
    CGraTex* oldTexture = buffer.textures[0][0].get();
    // Makes the second chain current, so that the zero expected below shows that creating again
    // resets it.
    DoubleTempBufferFlip(buffer);
    DoubleTempBufferCreate(buffer, 640, 360, 0);
    // The target objects stay, so pointers to them remain good across a change of size, whereas
    // the textures over them are replaced and must be fetched again.
    EXPECT_EQ(buffer.targets[0][0], before);
    EXPECT_EQ(before->width, 640u);
    EXPECT_NE(buffer.textures[0][0].get(), oldTexture);
    EXPECT_EQ(buffer.current, 0u);

    // Release empties the buffer but keeps its target objects, here without a texture; Destroy
    // then removes those as well. The last level of the second chain is checked because a loop
    // that stopped early would miss it.
    DoubleTempBufferRelease(buffer);
    EXPECT_FALSE(buffer.textures[1][8]);
    EXPECT_EQ(buffer.targets[1][8]->texture, nullptr);
    DoubleTempBufferDestroy(buffer);
    EXPECT_EQ(buffer.targets[1][8], nullptr);
    // Asking a destroyed buffer for a target gives null, so a caller can test for it.
    EXPECT_EQ(DoubleTempBufferTarget(buffer, 0), nullptr);
}

}  // namespace
}  // namespace gra_test
