// The parts of the device layer that need no window: factory, adapter and
// outputs, device creation and its fall-backs, format support, descriptions
// that are refused, views, staging memory, the multithread lock and device
// loss.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/window/display.h"
#include "tests/platform/gpu/gpu_test_support.h"

namespace gpu_test {
namespace {

namespace pw = platform::window;
using gpu::Format;
using gpu::Result;

// Injected failures are set through free functions and so outlive a device or factory. TearDown
// runs after a failed ASSERT too, so a count left over from one test cannot make a call in the
// next one fail.
class InjectedFailuresCleared : public ::testing::Test {
protected:
    void TearDown() override { gpu::DebugClearInjectedFailures(); }
};

// ---------------------------------------------------------------- adapter

using AdapterTest = InjectedFailuresCleared;

TEST_F(AdapterTest, OneAdapterWithAFixedDescription) {
    gpu::Ref<gpu::Factory> factory;
    ASSERT_EQ(gpu::CreateFactory(factory.put()), gpu::kOk);
    gpu::Ref<gpu::Adapter> adapter, second;
    ASSERT_EQ(factory->enumAdapters(0, adapter.put()), gpu::kOk);
    // Index 0 is the one adapter; kErrorNotFound for the next index is what ends a caller's
    // enumeration loop.
    EXPECT_EQ(factory->enumAdapters(1, second.put()), gpu::kErrorNotFound);

    gpu::AdapterDesc first{}, again{};
    ASSERT_EQ(adapter->getDesc(&first), gpu::kOk);
    ASSERT_EQ(factory->enumAdapters(0, second.put()), gpu::kOk);
    ASSERT_EQ(second->getDesc(&again), gpu::kOk);
    // A re-created device compares these to find its adapter again.
    EXPECT_EQ(first.vendorId, again.vendorId);
    EXPECT_EQ(first.deviceId, again.deviceId);
    EXPECT_EQ(first.revision, again.revision);
    EXPECT_STREQ(first.description, again.description);
    // The shift turns bytes into whole MiB: 1048576 bytes give 1 and pass, one byte less gives 0
    // and fails.
    EXPECT_GT(first.dedicatedVideoMemory >> 20, 0u);
}

TEST_F(AdapterTest, InjectedFailuresComeBackWithTheirCodeAndStopAfterTheirCount) {
    constexpr Result kBroken = static_cast<Result>(0x887A0020u);
    // The last argument is how many calls fail. With 1 the first CreateFactory gives back the
    // injected code unchanged and the second works.
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateFactory, kBroken, 1);
    gpu::Ref<gpu::Factory> factory;
    EXPECT_EQ(gpu::CreateFactory(factory.put()), kBroken);
    ASSERT_EQ(gpu::CreateFactory(factory.put()), gpu::kOk);

    // A count of -1 does not run out: both calls below fail, and the adapter is found again after
    // the explicit clear.
    gpu::DebugInjectFailure(gpu::FailurePoint::EnumAdapters, gpu::kErrorNotFound, -1);
    gpu::Ref<gpu::Adapter> adapter;
    EXPECT_EQ(factory->enumAdapters(0, adapter.put()), gpu::kErrorNotFound);
    EXPECT_EQ(factory->enumAdapters(0, adapter.put()), gpu::kErrorNotFound);
    gpu::DebugClearInjectedFailures();
    ASSERT_EQ(factory->enumAdapters(0, adapter.put()), gpu::kOk);

    gpu::DebugInjectFailure(gpu::FailurePoint::GetAdapterDesc, gpu::kFail, 1);
    gpu::AdapterDesc desc{};
    EXPECT_EQ(adapter->getDesc(&desc), gpu::kFail);
    EXPECT_EQ(adapter->getDesc(&desc), gpu::kOk);
}

// ---------------------------------------------------------------- outputs

class OutputTest : public InjectedFailuresCleared {
protected:
    // The tests list the monitors themselves, so the expected modes are the same on every machine.
    // The first monitor has five entries, of which three differ in size or rate; the second has
    // one entry with rate 0, which stands for an unknown rate.
    void SetUp() override {
        pw::SetMonitorTable({
            {"DISPLAY1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true,
             {{1920, 1080, 32, 60}, {1920, 1080, 16, 60}, {1280, 720, 32, 59}, {1280, 720, 32, 61},
              {1280, 720, 24, 59}}},
            {"DISPLAY2", {1920, 0, 2560, 480}, {1920, 0, 2560, 480}, false, {{640, 480, 32, 0}}},
        });
        ASSERT_EQ(gpu::CreateFactory(factory_.put()), gpu::kOk);
        ASSERT_EQ(factory_->enumAdapters(0, adapter_.put()), gpu::kOk);
    }
    // This override hides the base version, so the base is called by hand; without that call the
    // injected failures would stay for the next test. The empty table takes the made-up monitors
    // away again.
    void TearDown() override {
        pw::SetMonitorTable({});
        InjectedFailuresCleared::TearDown();
    }

    gpu::Ref<gpu::Factory> factory_;
    gpu::Ref<gpu::Adapter> adapter_;
};

TEST_F(OutputTest, OutputsAreTheMonitors) {
    gpu::Ref<gpu::Output> output;
    EXPECT_EQ(adapter_->enumOutputs(0, output.put()), gpu::kOk);
    EXPECT_EQ(adapter_->enumOutputs(1, output.put()), gpu::kOk);
    EXPECT_EQ(adapter_->enumOutputs(2, output.put()), gpu::kErrorNotFound);
}

TEST_F(OutputTest, ModeListKeepsTheMonitorsOrderOncePerSizeAndRate) {
    gpu::Ref<gpu::Output> output;
    ASSERT_EQ(adapter_->enumOutputs(0, output.put()), gpu::kOk);
    uint32_t count = 0;
    // First call of two: with a null array the call stores the number of modes in count. The
    // second call reads count as the room in the array, so the vector must be sized from the first
    // answer.
    ASSERT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, nullptr),
              gpu::kOk);
    ASSERT_EQ(count, 3u);  // the 16-bit mode and the second 1280 x 720 at 59 Hz are not listed again
    std::vector<gpu::ModeDesc> modes(count);
    ASSERT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, modes.data()),
              gpu::kOk);
    const uint32_t expected[][3] = {{1920, 1080, 60}, {1280, 720, 59}, {1280, 720, 61}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(modes[i].width, expected[i][0]);
        EXPECT_EQ(modes[i].height, expected[i][1]);
        EXPECT_EQ(modes[i].refreshRate.numerator, expected[i][2]);
        EXPECT_EQ(modes[i].refreshRate.denominator, 1u);
        EXPECT_EQ(modes[i].format, Format::B8G8R8A8_UNORM);
        // Asking for interlaced modes with the flag adds none here, and the listed ones are
        // progressive.
        EXPECT_EQ(modes[i].scanlineOrder, gpu::ScanlineOrder::Progressive);
    }
}

TEST_F(OutputTest, ShortListSaysThereIsMore) {
    gpu::Ref<gpu::Output> output;
    ASSERT_EQ(adapter_->enumOutputs(0, output.put()), gpu::kOk);
    gpu::ModeDesc modes[2]{};
    // Goes in as the room in modes and comes out as the number written. Three modes match and two
    // fit, so the call fills both, leaves count at 2 and returns kErrorMoreData to say the list
    // was cut short.
    uint32_t count = 2;
    EXPECT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, 0, &count, modes), gpu::kErrorMoreData);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(modes[1].refreshRate.numerator, 59u);
}

TEST_F(OutputTest, UnknownRateStillHasADenominatorAndOtherFormatsHaveNoModes) {
    gpu::Ref<gpu::Output> output;
    ASSERT_EQ(adapter_->enumOutputs(1, output.put()), gpu::kOk);
    gpu::ModeDesc mode{};
    uint32_t count = 1;
    ASSERT_EQ(output->getDisplayModeList(Format::R8G8B8A8_UNORM, 0, &count, &mode), gpu::kOk);
    // The table gives rate 0 for this mode. A denominator of 1 keeps numerator over denominator a
    // valid division for callers that work out the rate.
    EXPECT_EQ(mode.refreshRate.denominator, 1u);
    count = 0;
    // A format without modes is an empty list and not an error: kOk with count 0.
    EXPECT_EQ(output->getDisplayModeList(Format::R16G16B16A16_FLOAT, 0, &count, nullptr), gpu::kOk);
    EXPECT_EQ(count, 0u);
}

TEST_F(OutputTest, InjectedModeListFailure) {
    gpu::Ref<gpu::Output> output;
    ASSERT_EQ(adapter_->enumOutputs(0, output.put()), gpu::kOk);
    gpu::DebugInjectFailure(gpu::FailurePoint::GetDisplayModeList, gpu::kFail, 1);
    uint32_t count = 0;
    EXPECT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, 0, &count, nullptr), gpu::kFail);
    EXPECT_EQ(output->getDisplayModeList(Format::B8G8R8A8_UNORM, 0, &count, nullptr), gpu::kOk);
}

// ---------------------------------------------------------------- device creation

using DeviceCreationTest = InjectedFailuresCleared;

// created is compared only when result is kOk; refused rows fill it with a zero value.
struct LevelCase {
    std::vector<gpu::FeatureLevel> levels;
    Result result;
    gpu::FeatureLevel created;
};

// The list is tried in order and a value the device does not know is passed over: 0x1234 followed
// by Level11_0 gives Level11_0, while 0x1234 alone leaves nothing to create and is refused.
TEST_F(DeviceCreationTest, TheFirstRealisedLevelOfTheListIsCreated) {
    using L = gpu::FeatureLevel;
    const LevelCase cases[] = {
        {{std::begin(kAllLevels), std::end(kAllLevels)}, gpu::kOk, L::Level11_1},
        {{L::Level10_0, L::Level9_3}, gpu::kOk, L::Level10_0},
        {{L::Level9_1}, gpu::kOk, L::Level9_1},
        {{static_cast<L>(0x1234), L::Level11_0}, gpu::kOk, L::Level11_0},
        {{}, gpu::kInvalidArgument, L{}},  // a range that admits no level
        {{static_cast<L>(0x1234)}, gpu::kInvalidArgument, L{}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.levels.size());
        gpu::Ref<gpu::Device> device;
        gpu::Ref<gpu::DeviceContext> context;
        gpu::FeatureLevel created{};
        // data() of an empty vector may be null. The empty row passes a valid pointer with a count
        // of 0 instead, so what is tested is the count and not a missing list.
        const gpu::FeatureLevel* list = c.levels.empty() ? kAllLevels : c.levels.data();
        EXPECT_EQ(gpu::CreateDevice(nullptr, gpu::DriverType::Hardware, 0, list,
                                    static_cast<uint32_t>(c.levels.size()), device.put(), &created, context.put()),
                  c.result);
        if (c.result != gpu::kOk) continue;
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(device->getFeatureLevel(), c.created);
        ASSERT_TRUE(context);
    }
}

// With no adapter given, Unknown names no driver at all and is a bad argument, while Software is a
// proper type that is not implemented. The null level and context arguments show that a caller may
// leave those outputs out.
TEST_F(DeviceCreationTest, DriverTypes) {
    const std::pair<gpu::DriverType, Result> cases[] = {
        {gpu::DriverType::Hardware, gpu::kOk},          {gpu::DriverType::Warp, gpu::kOk},
        {gpu::DriverType::Reference, gpu::kOk},         {gpu::DriverType::Unknown, gpu::kInvalidArgument},
        {gpu::DriverType::Software, gpu::kNotImplemented},
    };
    for (const auto& [type, result] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        gpu::Ref<gpu::Device> device;
        EXPECT_EQ(gpu::CreateDevice(nullptr, type, 0, kAllLevels, std::size(kAllLevels), device.put(), nullptr,
                                    nullptr),
                  result);
    }
}

TEST_F(DeviceCreationTest, InjectedFailureOfOneDriverLeavesTheNextToTry) {
    constexpr Result kUnsupported = gpu::kErrorUnsupported;
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateDevice, kUnsupported, 1);
    const gpu::DriverType order[] = {gpu::DriverType::Hardware, gpu::DriverType::Warp, gpu::DriverType::Reference};
    gpu::Ref<gpu::Device> device;
    // Starts at 3, one past the last index, so that if no driver type works the final comparison
    // with 1 fails. Hardware uses up the single injected failure, so index 1 is the first to
    // succeed.
    size_t worked = std::size(order);
    for (size_t i = 0; i < std::size(order); ++i) {
        const Result result =
            gpu::CreateDevice(nullptr, order[i], 0, kAllLevels, std::size(kAllLevels), device.put(), nullptr, nullptr);
        if (i == 0) {
            EXPECT_EQ(result, kUnsupported);
        }
        if (result == gpu::kOk) {
            worked = i;
            break;
        }
    }
    EXPECT_EQ(worked, 1u);  // WARP
}

TEST_F(DeviceCreationTest, ContextSharesTheDevicesCount) {
    gpu::Ref<gpu::Device> device;
    gpu::Ref<gpu::DeviceContext> context;
    ASSERT_EQ(MakeDevice(device, context), gpu::kOk);
    // Kept for comparing addresses and not dereferenced. After the reset below, getDevice must
    // hand back this same object, and its immediate context must be the one held here.
    gpu::Device* raw = device.get();
    device.reset();  // the context keeps the device
    gpu::Ref<gpu::Device> back;
    context->getDevice(back.put());
    EXPECT_EQ(back.get(), raw);
    gpu::Ref<gpu::DeviceContext> again;
    back->getImmediateContext(again.put());
    EXPECT_EQ(again.get(), context.get());
}

// ---------------------------------------------------------------- formats

struct SupportCase {
    Format format;
    // Bits that must all be set. Bits named in neither mask are not checked, so a format may
    // support more than its row says.
    uint32_t has;
    // Bits of which none may be set; 0 means the row rules nothing out.
    uint32_t hasNot;
};

TEST(FormatSupportTest, AnswersForTheFormatsInUse) {
    gpu::Ref<gpu::Device> device;
    gpu::Ref<gpu::DeviceContext> context;
    ASSERT_EQ(MakeDevice(device, context), gpu::kOk);
    const uint32_t sample = gpu::kFormatSupportTexture2D | gpu::kFormatSupportShaderSample;
    const uint32_t target = gpu::kFormatSupportRenderTarget | gpu::kFormatSupportBlendable;
    const SupportCase cases[] = {
        {Format::B8G8R8A8_UNORM, sample | target | gpu::kFormatSupportDisplay, gpu::kFormatSupportDepthStencil},
        {Format::R8G8B8A8_UNORM, sample | target | gpu::kFormatSupportDisplay, 0},
        {Format::B8G8R8X8_UNORM, sample | target, gpu::kFormatSupportDisplay},
        {Format::R16G16B16A16_FLOAT, sample | target | gpu::kFormatSupportVertexBuffer, 0},
        {Format::R11G11B10_FLOAT, sample | target, 0},
        {Format::B5G6R5_UNORM, sample | target, 0},
        {Format::A8_UNORM, sample, gpu::kFormatSupportRenderTarget},
        {Format::BC1_UNORM, sample, gpu::kFormatSupportRenderTarget},
        {Format::BC7_UNORM, sample, gpu::kFormatSupportRenderTarget},
        {Format::D24_UNORM_S8_UINT, gpu::kFormatSupportDepthStencil, gpu::kFormatSupportRenderTarget},
        {Format::D16_UNORM, gpu::kFormatSupportDepthStencil, gpu::kFormatSupportRenderTarget},
        {Format::R24_UNORM_X8_TYPELESS, gpu::kFormatSupportShaderSample, gpu::kFormatSupportDepthStencil},
        {Format::R16_UINT, gpu::kFormatSupportIndexBuffer, gpu::kFormatSupportBlendable},
        {Format::R32_UINT, gpu::kFormatSupportIndexBuffer | gpu::kFormatSupportRenderTarget, 0},
        {Format::R32G32B32_FLOAT, gpu::kFormatSupportVertexBuffer, gpu::kFormatSupportRenderTarget},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        uint32_t support = 0;
        ASSERT_EQ(device->checkFormatSupport(c.format, &support), gpu::kOk);
        EXPECT_EQ(support & c.has, c.has);
        EXPECT_EQ(support & c.hasNot, 0u);
    }
    for (uint32_t unrealised : {1u, 19u, 67u, 100u, 200u}) {
        // Starts non-zero to show that the call itself writes 0 when it refuses a format; a caller
        // that ignores the result then reads no support.
        uint32_t support = 0xFFFF;
        EXPECT_EQ(device->checkFormatSupport(static_cast<Format>(unrealised), &support), gpu::kFail);
        EXPECT_EQ(support, 0u);
    }
}

// ---------------------------------------------------------------- textures and views

class NoWindowDeviceTest : public InjectedFailuresCleared {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use device_ and
    // context_ without checking them.
    void SetUp() override { ASSERT_EQ(MakeDevice(device_, context_), gpu::kOk); }

    gpu::Ref<gpu::Device> device_;
    gpu::Ref<gpu::DeviceContext> context_;
};

struct RefusedTexture {
    const char* what;
    gpu::Texture2DDesc desc;
    bool withData;
    Result result;
};

TEST_F(NoWindowDeviceTest, RefusedTextureDescriptions) {
    using gpu::Usage;
    // Each case starts from an 8 x 8 texture and spoils a single point, so a refusal can have one
    // cause.
    auto desc = [](Format format, uint32_t bind, Usage usage = Usage::Default) {
        return TextureDesc(format, 8, 8, bind, usage);
    };
    gpu::Texture2DDesc wide = desc(Format::R8G8B8A8_UNORM, 0);
    wide.width = 0;
    gpu::Texture2DDesc array = desc(Format::R8G8B8A8_UNORM, 0);
    array.arraySize = 2;
    gpu::Texture2DDesc multisampled = desc(Format::R8G8B8A8_UNORM, gpu::kBindRenderTarget);
    multisampled.sample.count = 4;
    gpu::Texture2DDesc tooManyMips = desc(Format::R8G8B8A8_UNORM, 0);
    tooManyMips.mipLevels = 5;  // 8 x 8 has 4
    gpu::Texture2DDesc boundStaging = desc(Format::R8G8B8A8_UNORM, gpu::kBindShaderResource, Usage::Staging);
    // The result tells two kinds of refusal apart: kNotImplemented for texture arrays and
    // multisampling, which are sound requests the device does not realise, and kInvalidArgument
    // for descriptions that contradict themselves or name a format it does not have.
    const RefusedTexture cases[] = {
        {"no width", wide, false, gpu::kInvalidArgument},
        {"array", array, false, gpu::kNotImplemented},
        {"multisampled", multisampled, false, gpu::kNotImplemented},
        {"too many mips", tooManyMips, false, gpu::kInvalidArgument},
        {"immutable without data", desc(Format::R8G8B8A8_UNORM, gpu::kBindShaderResource, Usage::Immutable), false,
         gpu::kInvalidArgument},
        {"bound staging", boundStaging, false, gpu::kInvalidArgument},
        {"colour as depth", desc(Format::R8G8B8A8_UNORM, gpu::kBindDepthStencil), false, gpu::kInvalidArgument},
        {"compressed target", desc(Format::BC1_UNORM, gpu::kBindRenderTarget), false, gpu::kInvalidArgument},
        {"unrealised format", desc(static_cast<Format>(67), 0), false, gpu::kInvalidArgument},
    };
    const std::vector<uint8_t> pixels(8 * 8 * 4);
    const gpu::SubresourceData data{pixels.data(), 32, 0};
    for (const RefusedTexture& c : cases) {
        SCOPED_TRACE(c.what);
        gpu::Ref<gpu::Texture2D> texture;
        EXPECT_EQ(device_->createTexture2D(c.desc, c.withData ? &data : nullptr, texture.put()), c.result);
        EXPECT_FALSE(texture);
    }
    // Without a place for the texture only the description is checked.
    EXPECT_EQ(device_->createTexture2D(desc(Format::R8G8B8A8_UNORM, 0), nullptr, nullptr), gpu::kFalse);
}

TEST_F(NoWindowDeviceTest, FullMipChainWhenNoCountIsGiven) {
    gpu::Ref<gpu::Texture2D> texture;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R8_UNORM, 64, 16, 0, gpu::Usage::Default, 0), nullptr,
                                       texture.put()),
              gpu::kOk);
    gpu::Texture2DDesc desc{};
    texture->getDesc(&desc);
    // The longer side decides: 64, 32, 16, 8, 4, 2, 1 is seven levels. The shorter side reaches 1
    // at the fifth level and stays there.
    EXPECT_EQ(desc.mipLevels, 7u);
}

TEST_F(NoWindowDeviceTest, DepthTargetViewsOfTheTypelessFamily) {
    gpu::Ref<gpu::Texture2D> depth;
    // A typeless texture fixes the size of a pixel but not its meaning, so each view has to name a
    // format: one for depth and stencil writes, another for reading the depth part in a shader.
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R24G8_TYPELESS, 16, 16,
                                                   gpu::kBindDepthStencil | gpu::kBindShaderResource),
                                       nullptr, depth.put()),
              gpu::kOk);
    gpu::Ref<gpu::DepthStencilView> dsv;
    EXPECT_EQ(device_->createDepthStencilView(depth.get(), nullptr, dsv.put()), gpu::kInvalidArgument)
        << "a typeless texture needs a typed view";
    const gpu::DepthStencilViewDesc dsvDesc{Format::D24_UNORM_S8_UINT, 0, 0};
    EXPECT_EQ(device_->createDepthStencilView(depth.get(), &dsvDesc, dsv.put()), gpu::kOk);
    gpu::Ref<gpu::ShaderResourceView> srv;
    // UINT32_MAX asks for the mips from the first one on. The view stores the count this comes to,
    // 1 here, and getDesc reports that number and not UINT32_MAX.
    const gpu::ShaderResourceViewDesc srvDesc{Format::R24_UNORM_X8_TYPELESS, 0, UINT32_MAX};
    ASSERT_EQ(device_->createShaderResourceView(depth.get(), &srvDesc, srv.put()), gpu::kOk);
    gpu::ShaderResourceViewDesc got{};
    srv->getDesc(&got);
    EXPECT_EQ(got.mipLevels, 1u);
    gpu::Ref<gpu::Resource> resource;
    srv->getResource(resource.put());
    // Both sides are compared as gpu::Resource pointers, since a view gives back its texture as
    // the base type.
    EXPECT_EQ(resource.get(), static_cast<gpu::Resource*>(depth.get()));

    gpu::Ref<gpu::Texture2D> depth16;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R16_TYPELESS, 16, 16,
                                                   gpu::kBindDepthStencil | gpu::kBindShaderResource),
                                       nullptr, depth16.put()),
              gpu::kOk);
    const gpu::DepthStencilViewDesc d16{Format::D16_UNORM, 0, 0};
    EXPECT_EQ(device_->createDepthStencilView(depth16.get(), &d16, dsv.put()), gpu::kOk);
    const gpu::ShaderResourceViewDesc r16{Format::R16_UNORM, 0, 1};
    EXPECT_EQ(device_->createShaderResourceView(depth16.get(), &r16, srv.put()), gpu::kOk);
}

TEST_F(NoWindowDeviceTest, RefusedViews) {
    gpu::Ref<gpu::Texture2D> colour;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::B8G8R8A8_UNORM, 16, 16, gpu::kBindShaderResource),
                                       nullptr, colour.put()),
              gpu::kOk);
    gpu::Ref<gpu::RenderTargetView> rtv;
    EXPECT_EQ(device_->createRenderTargetView(colour.get(), nullptr, rtv.put()), gpu::kInvalidArgument)
        << "not bound as a render target";
    gpu::Ref<gpu::UnorderedAccessView> uav;
    EXPECT_EQ(device_->createUnorderedAccessView(colour.get(), nullptr, uav.put()), gpu::kInvalidArgument);
    gpu::Ref<gpu::ShaderResourceView> srv;
    // A texture with a typed format can be viewed in that format alone, even where another has the
    // same pixel size.
    const gpu::ShaderResourceViewDesc otherFormat{Format::R8G8B8A8_UNORM, 0, 1};
    EXPECT_EQ(device_->createShaderResourceView(colour.get(), &otherFormat, srv.put()), gpu::kInvalidArgument);
    // The texture has mip 0 alone, so a view that begins at mip 1 covers nothing.
    const gpu::ShaderResourceViewDesc pastTheMips{Format::B8G8R8A8_UNORM, 1, 1};
    EXPECT_EQ(device_->createShaderResourceView(colour.get(), &pastTheMips, srv.put()), gpu::kInvalidArgument);

    // Objects belong to the device that made them. The second device gets a texture whose bind
    // flags would satisfy a view, so the owner is the reason for the refusal.
    gpu::Ref<gpu::Device> other;
    gpu::Ref<gpu::DeviceContext> otherContext;
    ASSERT_EQ(MakeDevice(other, otherContext), gpu::kOk);
    EXPECT_EQ(other->createShaderResourceView(colour.get(), nullptr, srv.put()), gpu::kInvalidArgument)
        << "a texture of another device";

    gpu::Ref<gpu::Texture2D> unordered;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 16, 16,
                                                   gpu::kBindRenderTarget | gpu::kBindUnorderedAccess),
                                       nullptr, unordered.put()),
              gpu::kOk);
    EXPECT_EQ(device_->createUnorderedAccessView(unordered.get(), nullptr, uav.put()), gpu::kOk);
}

TEST_F(NoWindowDeviceTest, StagingMemoryHoldsItsInitialDataAndRefusesWrongAccess) {
    // 3 x 2 pixels of 4 bytes, given with a row pitch of 16.
    std::vector<uint8_t> source(32, 0xEE);
    // Row 0 holds 0 to 11 at offset 0 and row 1 holds 12 to 23 at offset 16; bytes 12 to 15 and 28
    // to 31 stay 0xEE as padding.
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t byte = 0; byte < 12; ++byte) source[row * 16 + byte] = static_cast<uint8_t>(row * 12 + byte);
    }
    const gpu::SubresourceData data{source.data(), 16, 0};
    gpu::Texture2DDesc desc = TextureDesc(Format::R8G8B8A8_UNORM, 3, 2, 0, gpu::Usage::Staging);
    desc.cpuAccessFlags = gpu::kCpuAccessRead;
    gpu::Ref<gpu::Texture2D> staging;
    ASSERT_EQ(device_->createTexture2D(desc, &data, staging.put()), gpu::kOk);
    gpu::MappedSubresource mapped{};
    ASSERT_EQ(context_->map(staging.get(), 0, gpu::MapType::Read, 0, &mapped), gpu::kOk);
    // Mapped memory has its own pitch, 3 pixels x 4 bytes = 12, and not the 16 of the source. The
    // bytes then read 0 to 23 without a gap; had padding been copied, bytes[12] would be 0xEE.
    ASSERT_EQ(mapped.rowPitch, 12u);
    const auto* bytes = static_cast<const uint8_t*>(mapped.data);
    for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], i) << i;
    context_->unmap(staging.get(), 0);

    // Three refusals follow: writing to a texture made with read access, a subresource past the
    // single one, and a texture that is not staging memory.
    EXPECT_EQ(context_->map(staging.get(), 0, gpu::MapType::Write, 0, &mapped), gpu::kInvalidArgument);
    EXPECT_EQ(context_->map(staging.get(), 1, gpu::MapType::Read, 0, &mapped), gpu::kInvalidArgument);
    gpu::Ref<gpu::Texture2D> gpuOnly;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 3, 2, gpu::kBindShaderResource), &data,
                                       gpuOnly.put()),
              gpu::kOk);
    EXPECT_EQ(context_->map(gpuOnly.get(), 0, gpu::MapType::Read, 0, &mapped), gpu::kInvalidArgument);
}

TEST_F(NoWindowDeviceTest, OnlyTimestampQueriesAreRealised) {
    const std::pair<gpu::QueryType, Result> cases[] = {
        {gpu::QueryType::Timestamp, gpu::kOk},
        {gpu::QueryType::TimestampDisjoint, gpu::kOk},
        {gpu::QueryType::Event, gpu::kNotImplemented},
        {gpu::QueryType::Occlusion, gpu::kNotImplemented},
    };
    for (const auto& [type, result] : cases) {
        gpu::Ref<gpu::Query> query;
        EXPECT_EQ(device_->createQuery(gpu::QueryDesc{type, 0}, query.put()), result);
    }
    gpu::Ref<gpu::Query> disjoint;
    ASSERT_EQ(device_->createQuery(gpu::QueryDesc{gpu::QueryType::TimestampDisjoint, 0}, disjoint.put()), gpu::kOk);
    EXPECT_EQ(disjoint->getDataSize(), 16u);
    // The table above shows that this same query can be made, so the failure below comes from the
    // injection.
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateQuery, gpu::kOutOfMemory, 1);
    EXPECT_EQ(device_->createQuery(gpu::QueryDesc{gpu::QueryType::Timestamp, 0}, disjoint.put()), gpu::kOutOfMemory);
}

TEST_F(NoWindowDeviceTest, ProtectedContextWaitsForTheThreadInsideTheLock) {
    gpu::Ref<gpu::Multithread> lock;
    ASSERT_EQ(device_->getMultithread(lock.put()), gpu::kOk);
    // Returns the setting before the call, so false here means that protection was off on a new
    // device.
    EXPECT_FALSE(lock->setMultithreadProtected(true));
    EXPECT_TRUE(lock->getMultithreadProtected());

    lock->enter();
    lock->enter();  // recursive, as the engine nests its brackets
    std::atomic<bool> flushed{false};
    std::thread other([&] {
        context_->flush();
        flushed = true;
    });
    // Gives the other thread time to reach flush and, were the lock not held, to finish it. A slow
    // start cannot fail the test, since flushed then stays false too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(flushed.load());
    // Entered twice, the lock has to be left twice; with one leave the other thread would stay
    // blocked in flush and join would not return.
    lock->leave();
    lock->leave();
    other.join();
    EXPECT_TRUE(flushed.load());
}

TEST_F(NoWindowDeviceTest, LostDeviceRefusesWorkAndSaysWhy) {
    EXPECT_EQ(device_->getDeviceRemovedReason(), gpu::kOk);
    // Made before the loss because nothing can be made after it; it serves to try a view on a
    // texture that itself is good.
    gpu::Ref<gpu::Texture2D> kept;
    ASSERT_EQ(device_->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 4, 4, gpu::kBindRenderTarget), nullptr,
                                       kept.put()),
              gpu::kOk);
    device_->debugForceDeviceLoss(gpu::kErrorDeviceReset);
    EXPECT_EQ(device_->getDeviceRemovedReason(), gpu::kErrorDeviceReset);
    device_->debugForceDeviceLoss(gpu::kErrorDeviceHung);  // the first reason stays
    EXPECT_EQ(device_->getDeviceRemovedReason(), gpu::kErrorDeviceReset);

    gpu::Ref<gpu::Texture2D> texture;
    // Creation reports kErrorDeviceRemoved whatever the reason was; the reason, a reset here,
    // comes from getDeviceRemovedReason alone.
    EXPECT_EQ(device_->createTexture2D(TextureDesc(Format::R8G8B8A8_UNORM, 4, 4, 0), nullptr, texture.put()),
              gpu::kErrorDeviceRemoved);
    gpu::Ref<gpu::RenderTargetView> view;
    EXPECT_EQ(device_->createRenderTargetView(kept.get(), nullptr, view.put()), gpu::kErrorDeviceRemoved);
    gpu::Ref<gpu::Query> query;
    EXPECT_EQ(device_->createQuery(gpu::QueryDesc{gpu::QueryType::Timestamp, 0}, query.put()),
              gpu::kErrorDeviceRemoved);
}

}  // namespace
}  // namespace gpu_test
