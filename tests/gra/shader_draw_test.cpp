// Shaders, parameter buffers, vertex and index buffers and meshes drawing for
// real through the device manager's immediate context, read back from a
// target of their own: blend presets, every vertex element type, constants
// and textures set by name per stage, indexed draws with a base vertex,
// upload rules and the rebuild after a forced device loss.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/memory/delay_delete.h"
#include "core/thread.h"
#include "gra/gra_buffer.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_mesh.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_shader_resource_buffer.h"
#include "gra/gra_vertex_format.h"
#include "gra_fixture.h"
#include "platform/gpu/ref.h"
#include "platform/os/handle.h"
#include "platform/os/sync.h"
#include "tests/platform/gpu/test_programs.h"

namespace gra_test {
namespace shader_draw_test {
namespace {

namespace gpu = platform::gpu;
namespace programs = gpu_test::programs;
using namespace Zant::Gra;
using Bytes = std::vector<uint8_t>;
using Zant::Core::intrusive_ptr;

// Side of the square target in pixels. pixel divides what was read by kSize * kSize, so the rows
// must come back without padding between them.
constexpr uint32_t kSize = 8;

// Six floats, 24 bytes. The layout must match the TestColor format, a float2 followed by a float4,
// since the bytes are copied into the vertex buffer as they are.
struct ColorVertex {
    float x, y;
    float r, g, b, a;
};

// Corners in strip order: top left, top right, bottom left, bottom right. The index lists 0, 1, 2,
// 2, 1, 3 used further down rely on the same order. left and right narrow the quad to part of the
// target.
std::vector<ColorVertex> Quad(float r, float g, float b, float a, float left = -1, float right = 1) {
    return {{left, 1, r, g, b, a}, {right, 1, r, g, b, a}, {left, -1, r, g, b, a}, {right, -1, r, g, b, a}};
}

// Compares byte by byte with a tolerance for rounding, since 0.5 * 255 = 127.5 may land on either
// side. Different sizes never match, so an empty result from a failed read does not pass.
MATCHER_P2(NearBytes, expected, tolerance, "") {
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i) {
        // Widened to int before subtracting, so that a difference such as 0 - 1 is -1 and not a
        // large unsigned value.
        if (std::abs(int{arg[i]} - int{expected[i]}) > tolerance) return false;
    }
    return true;
}

template <class T>
class Held {
public:
    Held() = default;
    ~Held() { reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T** put() {
        reset();
        return &mObject;
    }
    T* get() const { return mObject; }
    T* operator->() const { return mObject; }
    void reset() {
        if (mObject) mObject->release();
        mObject = nullptr;
    }

private:
    T* mObject = nullptr;
};

// Starts the graphics system for each test and adds an 8 by 8 target, three vertex formats and the
// helpers to build, draw and read back. Tests draw through draw and judge the result by the
// pixels.
class ShaderDrawTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be checked here
        // before any graphics object is touched.
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        makeTarget(gpu::Format::R8G8B8A8_UNORM);
        const CGraVertexElement color[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 4}};
        // The formats belong to the registry made by the start-up, so they are registered for each
        // test and their ids kept.
        colorFormat = g_GraVertexFormats->registerFormat(color, 2, "TestColor");
        const CGraVertexElement position[] = {{kGraVertexFloat, 2}};
        positionFormat = g_GraVertexFormats->registerFormat(position, 1, "TestPosition");
        const CGraVertexElement textured[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 2}};
        textureFormat = g_GraVertexFormats->registerFormat(textured, 2, "TestTexture");
    }
    // The target and its view are released before the base class takes the graphics system down,
    // so the fixture holds no device object at that point.
    void TearDown() override {
        view.reset();
        target.reset();
        GraphicsTest::TearDown();
    }

    // Makes the target and its view. An ASSERT that fails here leaves only this function, not the
    // calling test. The tests that need another target or another device release the old pair
    // first.
    void makeTarget(gpu::Format format) {
        gpu::Texture2DDesc desc{kSize, kSize, 1, 1, format, {1, 0}, gpu::Usage::Default,
                                gpu::kBindRenderTarget | gpu::kBindShaderResource, 0, 0};
        ASSERT_EQ(g_GraMgr->device->createTexture2D(desc, nullptr, target.put()), gpu::kOk);
        ASSERT_EQ(g_GraMgr->device->createRenderTargetView(target.get(), nullptr, view.put()), gpu::kOk);
    }
    gpu::DeviceContext* context() { return g_GraMgr->immediateContext; }
    // Goes to the immediate context at once, even when draws are about to be recorded elsewhere.
    void clear(float r, float g, float b, float a) {
        const float color[4] = {r, g, b, a};
        context()->clearRenderTargetView(view.get(), color);
    }
    // Copies the target into a staging texture that the CPU can read and returns all its bytes. A
    // failed creation or map gives an empty vector, which the size checks and byte comparisons
    // then report.
    Bytes readBack() {
        gpu::Texture2DDesc desc{};
        // Starting from the target's own description keeps size and format equal, as the copy
        // needs, and lets the same code read the 8-bit and the float target.
        target->getDesc(&desc);
        desc.usage = gpu::Usage::Staging;
        // A staging texture takes no bind flags, so those of the target have to go.
        desc.bindFlags = 0;
        desc.cpuAccessFlags = gpu::kCpuAccessRead;
        gpu::Ref<gpu::Texture2D> staging;
        if (gpu::Failed(g_GraMgr->device->createTexture2D(desc, nullptr, staging.put()))) return {};
        context()->copyResource(staging.get(), target.get());
        gpu::MappedSubresource mapped{};
        if (gpu::Failed(context()->map(staging.get(), 0, gpu::MapType::Read, 0, &mapped))) return {};
        const auto* bytes = static_cast<const uint8_t*>(mapped.data);
        // The bytes are copied out before unmap, because the mapped pointer ends there. depthPitch
        // covers the whole slice.
        Bytes result(bytes, bytes + mapped.depthPitch);
        context()->unmap(staging.get(), 0);
        return result;
    }
    // Takes the pixel size from the amount read: 256 bytes / 64 pixels = 4 for the 8-bit target,
    // so pixel(3, 3) starts at (3 * 8 + 3) * 4 = 108. If the read failed, the result is empty.
    // Each call reads the whole target again.
    Bytes pixel(uint32_t x, uint32_t y) {
        const Bytes all = readBack();
        const size_t bytesPerPixel = all.size() / (kSize * kSize);
        const size_t at = (size_t{y} * kSize + x) * bytesPerPixel;
        return Bytes(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + bytesPerPixel));
    }
    // The code arguments are references, so sizeof gives the size of the whole ShaderCode object.
    // The blend preset is set up as a second step, because creating a shader alone gives it no
    // blend state.
    intrusive_ptr<CGraShaderBase> shader(const gpu::ShaderCode& vs, const gpu::ShaderCode& ps, uint32_t preset = 0) {
        intrusive_ptr<CGraShaderBase> made = g_GraShaderMgr->createShader(&vs, &ps, sizeof vs, sizeof ps);
        if (made) made->setupBlendPreset(preset);
        return made;
    }
    // Makes an interleaved buffer and fills its CPU copy; the GPU gets the data with the first
    // draw. T may be a full vertex or a single float, since the count comes from the bytes: eight
    // floats in the position format are 32 / 8 = 4 vertices.
    template <class T>
    intrusive_ptr<CGraVertexBuffer> vertices(const std::vector<T>& data, int32_t formatId,
                                             int32_t kind = kGraMemoryStatic) {
        intrusive_ptr<CGraVertexBuffer> buffer(new CGraVertexBuffer(g_GraVertexFormats->getFormat(formatId), 1, 1));
        buffer->allocate(static_cast<uint32_t>(data.size() * sizeof(T) / g_GraVertexFormats->getFormat(formatId)->stride),
                         kind);
        // lock also marks the copy as not uploaded, so the next draw sends it.
        std::memcpy(buffer->lock(), data.data(), data.size() * sizeof(T));
        return buffer;
    }
    // Draws as the renderer does: resets the thread's records, applies the
    // parameter buffer with the format, binds the vertex input, uploads the
    // vertices and draws indexed.
    void draw(CGraShaderParameterBufferBase* parameters, int32_t formatId, CGraVertexBuffer* vertexBuffer,
              CGraIndexBuffer* indexBuffer, uint32_t indexCount, uint32_t firstIndex = 0, int32_t baseVertex = 0,
              gpu::PrimitiveTopology topology = gpu::PrimitiveTopology::TriangleStrip) {
        // The calling thread's context: a render job's deferred one while
        // render jobs record.
        gpu::DeviceContext* on = GraContextOfThisThread();
        // Together with the two resets below this forgets what earlier draws bound. Without it a
        // draw with the same objects, or on another context, could count as already applied.
        g_GraShaderMgr->invalidateApplyCache();
        ResetShaderBindings();
        ResetParameterBufferBindings();
        gpu::RenderTargetView* views[] = {view.get()};
        // Set for every draw, because a deferred context does not take over the targets of the
        // immediate one and the view can be replaced during a test.
        on->setRenderTargets(1, views, nullptr);
        on->setPrimitiveTopology(topology);
        g_GraShaderMgr->applyParameterBuffer(on, parameters, formatId, 0);
        // Called every time but sends only a copy that lock or allocate has left unsent;
        // VertexUploadRules depends on this.
        vertexBuffer->upload(0, vertexBuffer->bytesPerCopy);
        parameters->shader->bindVertexInput(on, vertexBuffer->currentBuffers(),
                                            static_cast<int32_t>(vertexBuffer->buffersPerCopy));
        // The index width must match the buffer, or two 16-bit indices would be read as one.
        on->setIndexBuffer(indexBuffer->gpuBuffer, indexBuffer->is32Bit ? gpu::Format::R32_UINT : gpu::Format::R16_UINT,
                           0);
        on->drawIndexed(indexCount, firstIndex, baseVertex);
    }
    static gpu::DeviceContext* GraContextOfThisThread() { return g_GraMgr->getDeviceContext(); }

    // makeTarget fills these two as a pair; the view refers to the texture, so they are replaced
    // together.
    gpu::Ref<gpu::Texture2D> target;
    gpu::Ref<gpu::RenderTargetView> view;
    // Ids from the registry, -1 until SetUp has registered the formats.
    int32_t colorFormat = -1, positionFormat = -1, textureFormat = -1;
};

// ---------------------------------------------------------------- blending

struct PresetCase {
    uint32_t preset;
    Bytes expected;  // (0.8, 0.4, 0.2, 0.5) over (0.2, 0.4, 0.6, 0.5)
};

// Found by the test library through the argument's namespace, so a failing case is named by its
// preset instead of its raw bytes.
void PrintTo(const PresetCase& c, std::ostream* out) { *out << "preset " << c.preset; }

class BlendPresetTest : public ShaderDrawTest, public testing::WithParamInterface<PresetCase> {};

// Clears to a known background, draws one quad over the whole target and compares one pixel. Since
// the colour is the same everywhere, any pixel inside would do.
TEST_P(BlendPresetTest, PresetOverAKnownBackground) {
    const PresetCase& c = GetParam();
    intrusive_ptr<CGraShaderBase> made = shader(programs::kColorVS, programs::kColorPS, c.preset);
    ASSERT_TRUE(made);
    ASSERT_NE(made->blendState, nullptr);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    intrusive_ptr<CGraVertexBuffer> quad = vertices(Quad(0.8f, 0.4f, 0.2f, 0.5f), colorFormat);
    clear(0.2f, 0.4f, 0.6f, 0.5f);
    draw(parameters.get(), colorFormat, quad.get(), g_GraSequentialIndexBuffer16.get(), 4);
    EXPECT_THAT(pixel(3, 3), NearBytes(c.expected, 1)) << "preset " << c.preset;
}

// With source red 0.8, background red 0.2 and source alpha 0.5: preset 0 replaces (204), preset 1
// mixes to 0.8 * 0.5 + 0.2 * 0.5 = 0.5 (128), preset 2 adds 0.4 to reach 0.6 (153), preset 3
// subtracts 0.4 from 0.2 and stops at 0, preset 4 multiplies to 0.16 (41), and preset 5 leaves the
// background (51). The tolerance of 1 takes up rounding.
INSTANTIATE_TEST_SUITE_P(Presets, BlendPresetTest,
                         testing::Values(PresetCase{0, {204, 102, 51, 128}}, PresetCase{1, {128, 102, 102, 128}},
                                         PresetCase{2, {153, 153, 179, 255}}, PresetCase{3, {0, 51, 128, 64}},
                                         PresetCase{4, {41, 41, 31, 64}}, PresetCase{5, {51, 102, 153, 128}}));

// Compares pointers, not contents: equal keys must give the very same state object, and a
// different preset another one.
TEST_F(ShaderDrawTest, BlendStatesAreSharedByKey) {
    intrusive_ptr<CGraShaderBase> a = shader(programs::kColorVS, programs::kColorPS, 1);
    intrusive_ptr<CGraShaderBase> b = shader(programs::kColorVS, programs::kColorPS, 1);
    intrusive_ptr<CGraShaderBase> c = shader(programs::kColorVS, programs::kColorPS, 2);
    EXPECT_EQ(a->blendState, b->blendState);
    EXPECT_NE(a->blendState, c->blendState);
    // A key of its own: subtract for both, as the presentation layer uses.
    const CGraBlendKey own{0x0F, 2, 2, 4, 1, 1, 1, 0};
    // Setting up a again swaps only its own state pointer; b still uses the shared one.
    a->setup(&own);
    EXPECT_NE(a->blendState, b->blendState);
    // The shader keeps the key next to the state, as the device loss test also checks.
    EXPECT_EQ(a->blendKey.colorOp, 2);
}


// ---------------------------------------------------------------- vertex elements

template <class T>
Bytes Of(std::initializer_list<T> values) {
    // Turns typed values into their bytes in memory order, so that the table below can be written
    // with readable numbers.
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// One element type with one value. bytes goes into the buffer as it is, vs is the vertex shader
// whose input class fits the element, and expected is what the shader should see after conversion
// and filling up to four components.
struct ElementCase {
    const char* name;
    CGraVertexElement element;
    Bytes bytes;  // one vertex's value
    const gpu::ShaderCode* vs;
    float expected[4];
};

void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

class ElementTypeTest : public ShaderDrawTest, public testing::WithParamInterface<ElementCase> {};

// Positions and values in a stream each (a vertex buffer of one GPU buffer
// per element), through the format registry's element types.
TEST_P(ElementTypeTest, ValueReachesTheShaderThroughTheFormat) {
    const ElementCase& c = GetParam();
    // Replaces the 8-bit target with a float one, because values such as -2 or 123456 would be
    // clamped to the range 0 to 1 and lost.
    view.reset();
    target.reset();
    makeTarget(gpu::Format::R32G32B32A32_FLOAT);
    const CGraVertexElement elements[] = {{kGraVertexFloat, 2}, c.element};
    const int32_t formatId = g_GraVertexFormats->registerFormat(elements, 2, c.name);
    ASSERT_GE(formatId, 0);
    const CGraVertexFormat* format = g_GraVertexFormats->getFormat(formatId);
    intrusive_ptr<CGraShaderBase> made = shader(*c.vs, programs::kValuePS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    // The 0 asks for separate streams where the other tests pass 1 for interleaved vertices, hence
    // the two GPU buffers per copy checked below.
    intrusive_ptr<CGraVertexBuffer> buffer(new CGraVertexBuffer(format, 0, 1));
    buffer->allocate(4, kGraMemoryStatic);
    ASSERT_EQ(buffer->buffersPerCopy, 2u);
    auto* copy = static_cast<uint8_t*>(buffer->lock());
    const float positions[] = {-1, 1, 1, 1, -1, -1, 1, -1};
    // Positions come first as one block of 32 bytes, and the second element's block follows
    // directly.
    std::memcpy(copy, positions, sizeof positions);
    // All four vertices get the same value, so interpolation cannot change it. For a 4-byte
    // element the copies lie at 32, 36, 40 and 44.
    for (int i = 0; i < 4; ++i) std::memcpy(copy + sizeof positions + i * c.bytes.size(), c.bytes.data(), c.bytes.size());
    draw(parameters.get(), formatId, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
    const Bytes read = readBack();
    // Four floats make 16 bytes per pixel, 1024 in all. This also catches an empty read before the
    // memcpy below.
    ASSERT_EQ(read.size(), size_t{kSize} * kSize * 16);
    float got[4];
    // The first pixel is enough, since the quad covers the whole target with one value.
    std::memcpy(got, read.data(), sizeof got);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << c.name << " component " << i;
    // Compared letter by letter with the text the shader makes, spelling included.
    EXPECT_EQ(made->attributeTexts[1], "atr1: index:0 sematic:VALUE");
}

// Three vertex shaders are needed because float, signed and unsigned inputs are different types to
// a shader; normalised and half elements arrive as floats.
const gpu::ShaderCode* const kF = &programs::kFloatValueVS;
const gpu::ShaderCode* const kI = &programs::kIntValueVS;
const gpu::ShaderCode* const kU = &programs::kUintValueVS;

// Missing components are filled with 0 and the fourth with 1, so short2 arrives as {-300, 4000, 0,
// 1}. The half values 0x3E00, 0xC000, 0x4200 and 0x3800 are 1.5, -2, 3 and 0.5. Normalised types
// divide by their largest value: 51 / 255 = 0.2, and 64 / 127 for the signed byte.
INSTANTIATE_TEST_SUITE_P(
    Types, ElementTypeTest,
    testing::Values(
        ElementCase{"float3", {kGraVertexFloat, 3}, Of<float>({1.5f, -2, 3}), kF, {1.5f, -2, 3, 1}},
        ElementCase{"half4", {kGraVertexHalf, 4}, Of<uint16_t>({0x3E00, 0xC000, 0x4200, 0x3800}), kF,
                    {1.5f, -2, 3, 0.5f}},
        ElementCase{"char4", {kGraVertexChar, 4}, Of<int8_t>({-3, 4, -128, 127}), kI, {-3, 4, -128, 127}},
        ElementCase{"short2", {kGraVertexShort, 2}, Of<int16_t>({-300, 4000}), kI, {-300, 4000, 0, 1}},
        ElementCase{"int3", {kGraVertexInt, 3}, Of<int32_t>({-70000, 5, 123456}), kI, {-70000, 5, 123456, 1}},
        ElementCase{"byte4", {kGraVertexByte, 4}, Of<uint8_t>({3, 200, 0, 255}), kU, {3, 200, 0, 255}},
        ElementCase{"ushort4", {kGraVertexUshort, 4}, Of<uint16_t>({1, 60000, 7, 8}), kU, {1, 60000, 7, 8}},
        ElementCase{"uint1", {kGraVertexUint, 1}, Of<uint32_t>({100000}), kU, {100000, 0, 0, 1}},
        ElementCase{"char_norm4", {kGraVertexCharNorm, 4}, Of<int8_t>({127, -127, 0, 64}), kF, {1, -1, 0, 64.0f / 127}},
        ElementCase{"short_norm2", {kGraVertexShortNorm, 2}, Of<int16_t>({32767, -32767}), kF, {1, -1, 0, 1}},
        ElementCase{"byte_norm4", {kGraVertexByteNorm, 4}, Of<uint8_t>({255, 0, 51, 102}), kF, {1, 0, 0.2f, 0.4f}},
        ElementCase{"ushort_norm2", {kGraVertexUshortNorm, 2}, Of<uint16_t>({65535, 0}), kF, {1, 0, 0, 1}}),
    [](const testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

// The registry accepts all three formats; the failure must come later and quietly, when an input
// layout is needed. Two of them hold an element without a device format, and the third has three
// elements for a shader with two inputs.
TEST_F(ShaderDrawTest, FormatWithoutADeviceFormatOrWithOtherElementCountsGetsNoInputLayout) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kColorVS, programs::kColorPS);
    const CGraVertexElement threeHalves[] = {{kGraVertexFloat, 2}, {kGraVertexHalf, 3}};
    const CGraVertexElement skip[] = {{kGraVertexFloat, 2}, {kGraVertexSkip, 4}};
    const CGraVertexElement three[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 4}, {kGraVertexFloat, 1}};
    // The tuples decay the arrays to pointers, so all three have the same type and fit in one list
    // although the arrays differ in length.
    for (const auto& [name, elements, count] :
         {std::tuple{"TestHalf3", threeHalves, 2u}, std::tuple{"TestSkip", skip, 2u}, std::tuple{"TestThree", three, 3u}}) {
        const int32_t id = g_GraVertexFormats->registerFormat(elements, count, name);
        ASSERT_GE(id, 0) << name;
        // Clears the thread's records, so that each format goes through the full binding path.
        ResetShaderBindings();
        made->bindWithFormat(context(), id);
        // The layout is looked for here and not in bindWithFormat. The count 1 selects the
        // interleaved entry, and no vertex buffers are needed for it.
        made->bindVertexInput(context(), nullptr, 1);
        // Uses find, since indexing the map would itself create the entry the test looks for.
        const auto found = made->inputLayouts.find(id);
        EXPECT_TRUE(found == made->inputLayouts.end() || found->second[1] == nullptr) << name;
    }
    // The matching format gets its layout once, in the interleaved entry.
    ResetShaderBindings();
    made->bindWithFormat(context(), colorFormat);
    made->bindVertexInput(context(), nullptr, 1);
    ASSERT_NE(made->inputLayouts.find(colorFormat), made->inputLayouts.end());
    // Entry 1 is the layout for interleaved vertices and entry 0 the one for separate streams.
    // Only the entry in use is made.
    EXPECT_NE(made->inputLayouts[colorFormat][1], nullptr);
    EXPECT_EQ(made->inputLayouts[colorFormat][0], nullptr);
    EXPECT_EQ(made->inputCount, 2u);
    EXPECT_EQ(made->attributeTexts[0], "atr0: index:0 sematic:POSITION");
}

// ---------------------------------------------------------------- constants and textures

TEST_F(ShaderDrawTest, ConstantsSetByNamePerStage) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    // Stage 0 is the vertex, 1 the geometry and 2 the pixel stage. The vertex stage holds a
    // 64-byte matrix and a 16-byte Tint, 80 in all; the pixel stage holds Color and Tint, 32 in
    // all.
    ASSERT_EQ(parameters->stages[0].globalsSize, 80u);
    ASSERT_EQ(parameters->stages[2].globalsSize, 32u);
    // This shader has no geometry stage, so there is no data for one.
    EXPECT_EQ(parameters->stages[1].globalsData, nullptr);
    // The world matrix moves a quad of the left half to the right half.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // The last row adds 1 to x, so corners from -1 to 0 end up between 0 and 1.
    SetShaderTransformMatrix(made.get(), parameters.get(), CGraShaderBase::kWorldMtx, world, 0);
    const float vertexTint[4] = {1, 1, 0.5f, 1};
    const float color[4] = {1, 0.5f, 1, 1};
    const float pixelTint[4] = {0.5f, 1, 1, 1};
    SetShaderParameterByName(made.get(), parameters.get(), "Tint", 0, 4, vertexTint, 0);
    // A copy of all 80 bytes, taken so that any stray write by the next call shows up.
    const Bytes vertexBefore(parameters->stages[0].globalsData, parameters->stages[0].globalsData + 80);
    // "Color" is the pixel stage's only: the vertex stage's data stays.
    SetShaderParameterByName(made.get(), parameters.get(), "Color", 0, 4, color, 0);
    // The name is looked up only in the stage that was asked for; the pixel stage's Color does not
    // count for stage 0.
    EXPECT_EQ(Bytes(parameters->stages[0].globalsData, parameters->stages[0].globalsData + 80), vertexBefore);
    SetShaderParameterByName(made.get(), parameters.get(), "Color", 0, 4, color, 2);
    SetShaderParameterByName(made.get(), parameters.get(), "Tint", 0, 4, pixelTint, 2);
    // Tint lies at byte 64 in the vertex stage and at byte 16 in the pixel stage, and each kept
    // its own value.
    EXPECT_EQ(std::memcmp(parameters->stages[0].globalsData + 64, vertexTint, 16), 0);
    EXPECT_EQ(std::memcmp(parameters->stages[2].globalsData + 16, pixelTint, 16), 0);

    // Covers the left half only, so that where the quad appears depends on the world matrix.
    const std::vector<float> positions = {-1, 1, 0, 1, -1, -1, 0, -1};
    intrusive_ptr<CGraVertexBuffer> quad = vertices(positions, positionFormat);
    clear(0, 0, 0, 1);
    draw(parameters.get(), positionFormat, quad.get(), g_GraSequentialIndexBuffer16.get(), 4);
    // The left half still shows the background, so the quad was moved and not stretched. The extra
    // parentheses around the braces stop the macro from splitting its argument at the commas.
    EXPECT_EQ(pixel(1, 4), (Bytes{0, 0, 0, 255}));
    // The two tints and the colour multiply, and each channel has exactly one factor of 0.5: blue
    // from the vertex tint, green from the colour, red from the pixel tint. A factor lost on the
    // way would give 255.
    EXPECT_THAT(pixel(6, 4), NearBytes(Bytes{128, 128, 128, 255}, 1));

    // A new value reaches the next draw.
    const float red[4] = {2, 0, 0, 1};
    // Red is 2 to cancel the pixel tint's 0.5: 2 * 0.5 = 1, which is 255.
    SetShaderParameterByName(made.get(), parameters.get(), "Color", 0, 4, red, 2);
    draw(parameters.get(), positionFormat, quad.get(), g_GraSequentialIndexBuffer16.get(), 4);
    EXPECT_THAT(pixel(6, 4), NearBytes(Bytes{255, 0, 0, 255}, 1));
}

// A write is limited twice, by the size of the variable and by the end of the stage's data. The
// checks compare the whole 32-byte block, so that writes outside the variable are seen too.
TEST_F(ShaderDrawTest, SetConstantCopiesNoMoreThanTheVariableAndTheGlobalsHold) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    uint8_t* data = parameters->stages[2].globalsData;
    std::memset(data, 0, 32);
    const float many[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Twelve words into the 4-word "Color": only Color changes.
    SetShaderParameterByName(made.get(), parameters.get(), "Color", 0, 12, many, 2);
    EXPECT_EQ(std::memcmp(data, many, 16), 0);
    const float zeros[4] = {};
    // Tint, directly behind Color, must still be zero.
    EXPECT_EQ(std::memcmp(data + 16, zeros, 16), 0);
    // From word 2 on: two words fit.
    std::memset(data, 0, 32);
    // Word 2 of Tint is byte 16 + 2 * 4 = 24, which leaves two words to the variable's end.
    SetShaderParameterByName(made.get(), parameters.get(), "Tint", 2, 12, many, 2);
    // Only words 6 and 7 change, and they take the first two source values, not the third and
    // fourth.
    const float expected[8] = {0, 0, 0, 0, 0, 0, 1, 2};
    EXPECT_EQ(std::memcmp(data, expected, 32), 0);
    // Past the variable: nothing.
    SetShaderParameterByName(made.get(), parameters.get(), "Tint", 4, 1, many, 2);
    // Tint has words 0 to 3, so a start at word 4 changes nothing.
    EXPECT_EQ(std::memcmp(data, expected, 32), 0);
    // A variable recorded larger than its stage's data is cut at the data's end.
    CGraShaderBase::CConstantVariable wide{16, 16, 64};
    std::memset(data, 0, 32);
    // The variable claims 64 bytes from offset 16, but the data ends at 32, so only 16 bytes are
    // copied. The cut also matters for reading, because 16 words are asked for and the source has
    // 12.
    made->setConstant(data, 32, &wide, 0, 16, many);
    EXPECT_EQ(std::memcmp(data + 16, many, 16), 0);
    EXPECT_EQ(std::memcmp(data, zeros, 16), 0);
}

TEST_F(ShaderDrawTest, TextureSamplerAndConstantBufferBoundByName) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kTextureVS, programs::kTexturePS);
    // Textures and constant buffers are looked up through the pixel stage's reflection, which maps
    // each name to its slot.
    const CGraShaderBase::CStageReflection& pixel2 = made->reflection(2);
    // The texture and its sampler share slot 0.
    EXPECT_EQ(pixel2.textureSlots.at(Zant::Core::CString("Texture0")), 0u);
    EXPECT_EQ(pixel2.textureSlots.at(Zant::Core::CString("Sampler0")), 0u);
    EXPECT_EQ(pixel2.textureSlotCount, 1u);
    EXPECT_EQ(pixel2.constantBufferSlots.at(Zant::Core::CString("Material")), 1u);
    // -1 means that the stage has no loose constants; Material is a buffer of its own and does not
    // count.
    EXPECT_EQ(pixel2.globalsSlot, -1);

    // Two texels, black then white, so the sampled colour tells which one was hit.
    const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    // 8 is the row length in bytes: two texels of 4.
    const gpu::SubresourceData data{texels, 8, 0};
    gpu::Texture2DDesc desc{2, 1, 1, 1, gpu::Format::R8G8B8A8_UNORM, {1, 0}, gpu::Usage::Default,
                            gpu::kBindShaderResource, 0, 0};
    gpu::Ref<gpu::Texture2D> texture;
    ASSERT_EQ(g_GraMgr->device->createTexture2D(desc, &data, texture.put()), gpu::kOk);
    gpu::Ref<gpu::ShaderResourceView> textureView;
    ASSERT_EQ(g_GraMgr->device->createShaderResourceView(texture.get(), nullptr, textureView.put()), gpu::kOk);

    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    SetShaderTextureByName(made.get(), parameters.get(), "Texture0", textureView.get(), 2);
    // An unknown name is ignored, so the slot set just before keeps its texture.
    SetShaderTextureByName(made.get(), parameters.get(), "Unknown", nullptr, 2);  // nothing
    EXPECT_EQ(parameters->stages[2].textures[0].texture.get(), textureView.get());
    intrusive_ptr<CGraShaderResourceBufferBase> material(new CGraShaderResourceBuffer(1));
    const float half[4] = {0.5f, 0.5f, 0.5f, 1};
    material->createConstant(1, 16, 16, half);
    SetShaderConstantBufferByName(made.get(), parameters.get(), "Material", material.get(), 2);
    // The reflection gave Material slot 1, so the buffer lands in entry 1 without the caller
    // knowing the number.
    EXPECT_EQ(parameters->stages[2].constantBuffers[1].get(), material.get());

    // Each corner is x, y, u, v. u runs from 0 to 2, past the texture's edge in the right half, so
    // that the address mode makes a visible difference.
    const std::vector<float> quad = {-1, 1, 0, 0, 1, 1, 2, 0, -1, -1, 0, 1, 1, -1, 2, 1};
    intrusive_ptr<CGraVertexBuffer> buffer = vertices(quad, textureFormat);
    // Point sampling, wrapped: texel 0, 1, 0 across the target.
    parameters->stages[2].textures[0].filter = CGraShaderParameterBufferBase::kFilterPoint;
    // The centre of pixel 1 has u = 1.5 / 8 * 2 = 0.375, the black texel. Pixel 3 has 0.875, the
    // white one, halved by the material to 128. Pixel 5 has 1.375, which wraps to 0.375 and is
    // black again.
    parameters->stages[2].textures[0].address = CGraShaderParameterBufferBase::kAddressWrap;
    // Blue occurs in none of the expected results, so a pixel that was not drawn would stand out.
    clear(0, 0, 1, 1);
    draw(parameters.get(), textureFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
    EXPECT_EQ(pixel(1, 0), (Bytes{0, 0, 0, 255}));
    EXPECT_THAT(pixel(3, 0), NearBytes(Bytes{128, 128, 128, 255}, 1));
    EXPECT_EQ(pixel(5, 0), (Bytes{0, 0, 0, 255}));
    // Clamped (the default), the right half keeps the white texel.
    parameters->stages[2].textures[0].address = CGraShaderParameterBufferBase::kAddressClamp;
    draw(parameters.get(), textureFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
    // Clamping turns u = 1.375 into the last texel, so pixel 5 is now white times 0.5.
    EXPECT_THAT(pixel(5, 0), NearBytes(Bytes{128, 128, 128, 255}, 1));
    // The extra constant buffer is written again when it changed.
    static_cast<float*>(material->getDataForWrite())[0] = 1.0f;
    // getDataForWrite marked the buffer as changed, and that mark is what makes this draw send it
    // again.
    draw(parameters.get(), textureFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
    // Only red was raised to 1, so red becomes 255 while green and blue stay at 128.
    EXPECT_THAT(pixel(5, 0), NearBytes(Bytes{255, 128, 128, 255}, 1));
    // An unknown filter class stops the upload before any sampler is bound;
    // the draw still runs with what was bound before.
    parameters->stages[2].textures[0].filter = 7;
    // No pixel is checked here; the test only asks that the draw gets through.
    draw(parameters.get(), textureFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
}

// ---------------------------------------------------------------- indices

TEST_F(ShaderDrawTest, IndexBuffersWithStartIndexAndBaseVertex) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kColorVS, programs::kColorPS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    // Eight vertices in one buffer: the red quad is 0 to 3 and the green one 4 to 7. Both cover
    // the whole target, so the colour shows which vertices were read.
    std::vector<ColorVertex> both = Quad(1, 0, 0, 1);
    const std::vector<ColorVertex> green = Quad(0, 1, 0, 1);
    both.insert(both.end(), green.begin(), green.end());
    intrusive_ptr<CGraVertexBuffer> buffer = vertices(both, colorFormat);

    // The sequential buffer from index 0 with base vertex 4: the green quad.
    clear(0, 0, 0, 1);
    // Indices 0 to 3 are read and 4 is added to each, giving vertices 4 to 7.
    draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4, 0, 4);
    EXPECT_EQ(pixel(4, 4), (Bytes{0, 255, 0, 255}));
    // From index 4 without a base vertex: the same quad.
    clear(0, 0, 0, 1);
    // The same vertices reached the other way: entry 4 of the sequential buffer holds 4, and
    // nothing is added.
    draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4, 4, 0);
    EXPECT_EQ(pixel(4, 4), (Bytes{0, 255, 0, 255}));

    // A 32-bit index buffer of a triangle list, changed by a second update.
    intrusive_ptr<CGraIndexBuffer> indices(new CGraIndexBuffer(70000, kGraMemoryStatic));
    // 70000 indices are more than 65535, which makes the buffer 32 bits wide although only six are
    // used.
    ASSERT_EQ(indices->is32Bit, 1);
    // The strip's four corners as two triangles. The second starts 2, 1 so that both turn the same
    // way.
    const uint32_t red[] = {0, 1, 2, 2, 1, 3};
    indices->update(0, sizeof red, red);
    draw(parameters.get(), colorFormat, buffer.get(), indices.get(), 6, 0, 0, gpu::PrimitiveTopology::TriangleList);
    EXPECT_EQ(pixel(4, 4), (Bytes{255, 0, 0, 255}));
    const uint32_t greenIndices[] = {4, 5, 6, 6, 5, 7};
    // Overwrites the first 24 bytes again. The green result shows that a second update reaches the
    // device even though the buffer has been drawn with.
    indices->update(0, sizeof greenIndices, greenIndices);
    draw(parameters.get(), colorFormat, buffer.get(), indices.get(), 6, 0, 0, gpu::PrimitiveTopology::TriangleList);
    EXPECT_EQ(pixel(4, 4), (Bytes{0, 255, 0, 255}));
}

// The shared buffer lets meshes without indices of their own go through an indexed draw: entry i
// holds i.
TEST_F(ShaderDrawTest, SequentialIndexBufferCountsUp) {
    ASSERT_TRUE(g_GraSequentialIndexBuffer16);
    EXPECT_EQ(g_GraSequentialIndexBuffer16->indexCount, 65535u);
    EXPECT_EQ(g_GraSequentialIndexBuffer16->is32Bit, 0);
    const auto* indices = static_cast<const uint16_t*>(g_GraSequentialIndexBuffer16->copy);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices[0], 0);
    // 65535 entries end at the value 65534, so 65535 itself does not occur.
    EXPECT_EQ(indices[65534], 65534);
    EXPECT_TRUE(g_GraFrameHeap->inStaticRegion(indices));
    // Only the 16-bit buffer is made at start-up.
    EXPECT_FALSE(g_GraSequentialIndexBuffer32);
}

// 65535 is the last count that gets 16-bit indices: 65535 * 2 = 131070 bytes. One index more
// doubles the width: 65536 * 4 = 262144. The CPU copy of the dynamic buffer lies in the heap's
// dynamic region.
TEST_F(ShaderDrawTest, IndexBufferWidthFollowsTheCount) {
    intrusive_ptr<CGraIndexBuffer> small(new CGraIndexBuffer(65535, kGraMemoryDynamic));
    intrusive_ptr<CGraIndexBuffer> large(new CGraIndexBuffer(65536, kGraMemoryStatic));
    EXPECT_EQ(small->is32Bit, 0);
    EXPECT_EQ(small->byteSize(), 131070u);
    EXPECT_TRUE(g_GraFrameHeap->inDynamicRegion(small->copy));
    EXPECT_EQ(large->is32Bit, 1);
    EXPECT_EQ(large->byteSize(), 262144u);
    gpu::BufferDesc desc{};
    // Asks the device's buffer itself, so the size and usage are what the device was really given.
    large->gpuBuffer->getDesc(&desc);
    EXPECT_EQ(desc.byteWidth, 262144u);
    EXPECT_EQ(desc.usage, gpu::Usage::Default);
    EXPECT_EQ(desc.bindFlags, gpu::kBindIndexBuffer);
}

// ---------------------------------------------------------------- upload rules

TEST_F(ShaderDrawTest, VertexUploadRules) {
    // Walks one buffer through its upload flag for each kind of memory: allocated, drawn, changed
    // without lock, locked and updated. The colours differ at each step, so a stale upload shows
    // at once.
    intrusive_ptr<CGraShaderBase> made = shader(programs::kColorVS, programs::kColorPS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    for (const int32_t kind : {kGraMemoryStatic, kGraMemoryDynamic, kGraMemoryFrame}) {
        intrusive_ptr<CGraVertexBuffer> buffer = vertices(Quad(1, 0, 0, 1), colorFormat, kind);
        gpu::BufferDesc desc{};
        buffer->currentBuffers()[0]->getDesc(&desc);
        // Only static memory gets a default buffer; dynamic and frame memory get one that the CPU
        // can write.
        EXPECT_EQ(desc.usage, kind == kGraMemoryStatic ? gpu::Usage::Default : gpu::Usage::Dynamic) << kind;
        // Filling the copy has sent nothing yet.
        EXPECT_EQ(buffer->uploaded, 0) << kind;
        clear(0, 0, 0, 1);
        draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
        // Set by the upload inside draw, not by the device, and from now on further uploads are
        // skipped.
        EXPECT_EQ(buffer->uploaded, 1);
        EXPECT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255})) << kind;

        // A change without lock is not sent: the copy went up already.
        const std::vector<ColorVertex> green = Quad(0, 1, 0, 1);
        // Writes to the CPU copy directly and so leaves the flag at 1.
        std::memcpy(buffer->copies[0], green.data(), green.size() * sizeof(ColorVertex));
        draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
        EXPECT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255})) << kind;
        // lock marks it for the next upload.
        buffer->lock();
        EXPECT_EQ(buffer->uploaded, 0);
        // The green vertices have been in the copy since the memcpy; lock only raised the question
        // again, and this draw sends them.
        draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
        EXPECT_EQ(pixel(2, 2), (Bytes{0, 255, 0, 255})) << kind;
        // update copies and sends at once, each time.
        const std::vector<ColorVertex> blue = Quad(0, 0, 1, 1);
        buffer->update(0, static_cast<uint32_t>(blue.size() * sizeof(ColorVertex)), blue.data());
        // update has already sent the data, so the next draw's upload has nothing to do.
        EXPECT_EQ(buffer->uploaded, 1);
        draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
        EXPECT_EQ(pixel(2, 2), (Bytes{0, 0, 255, 255})) << kind;
        const std::vector<ColorVertex> white = Quad(1, 1, 1, 1);
        // The flag is 1 at this point, so white can only appear if update sends without asking it.
        buffer->update(0, static_cast<uint32_t>(white.size() * sizeof(ColorVertex)), white.data());
        draw(parameters.get(), colorFormat, buffer.get(), g_GraSequentialIndexBuffer16.get(), 4);
        EXPECT_EQ(pixel(2, 2), (Bytes{255, 255, 255, 255})) << kind;
    }
}

// A repeated allocate on the same buffer must not reuse its block, since earlier frame data may
// still be waiting to be drawn.
TEST_F(ShaderDrawTest, FrameMemoryAllocationsTakeANewArenaBlockEachTime) {
    const CGraVertexFormat* format = g_GraVertexFormats->getFormat(colorFormat);
    intrusive_ptr<CGraVertexBuffer> buffer(new CGraVertexBuffer(format, 1, 1));
    const uint32_t usedBefore = g_GraFrameAllocator->generalUsed;
    buffer->allocate(4, kGraMemoryFrame);
    void* first = buffer->copies[0];
    buffer->allocate(4, kGraMemoryFrame);
    void* second = buffer->copies[0];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Blocks start on 256-byte boundaries.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 256, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 256, 0u);
    // Four vertices of 24 bytes are 96 bytes, rounded up to 256 each; two allocations use 512.
    EXPECT_EQ(g_GraFrameAllocator->generalUsed - usedBefore, 512u);
}

// Records two draws on another thread, shows that the target does not change while they are only
// recorded, and then lets the immediate context run them.
TEST_F(ShaderDrawTest, RenderJobDrawsOnItsDeferredContextAndTheImmediateContextReplaysIt) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kColorVS, programs::kColorPS, 1);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
    intrusive_ptr<CGraVertexBuffer> red = vertices(Quad(1, 0, 0, 1), colorFormat, kGraMemoryDynamic);
    // Covers the left half with alpha 0.5, so that the result also shows the order of the two
    // draws.
    intrusive_ptr<CGraVertexBuffer> green = vertices(Quad(0, 1, 0, 0.5f, -1, 0), colorFormat, kGraMemoryStatic);
    // Done on the immediate context before the mode changes, so the background is there before the
    // recorded draws run.
    clear(0, 0, 1, 1);
    g_GraMgr->setContextMode(CGraMgrWin::kContextModeDeferred);
    Zant::Core::CThread job(
        [&] {
            // The index belongs to the thread that sets it, so it is set inside the job and not
            // before it.
            CGraMgrWin::setDeferredContextIndex(0);
            EXPECT_NE(GraContextOfThisThread(), g_GraMgr->immediateContext);
            draw(parameters.get(), colorFormat, red.get(), g_GraSequentialIndexBuffer16.get(), 4);
            draw(parameters.get(), colorFormat, green.get(), g_GraSequentialIndexBuffer16.get(), 4);
            // Takes the deferred context away from the thread again before it ends.
            CGraMgrWin::setDeferredContextIndex(-1);
        },
        0, true, "RenderJob");
    // The recording has to be finished before the main thread reads the target or changes the
    // mode.
    job.join();
    EXPECT_EQ(pixel(6, 4), (Bytes{0, 0, 255, 255}));  // recorded, not run yet
    // Leaving the deferred mode is what runs the recorded commands, as the next check shows.
    g_GraMgr->setContextMode(3);
    // Red over blue, then half-transparent green over the left half.
    EXPECT_EQ(pixel(6, 4), (Bytes{255, 0, 0, 255}));
    // Green over red with preset 1: red 1 * 0.5 = 128, green 1 * 0.5 = 128, alpha 0.5 * 0.5 + 1 *
    // 0.5 = 0.75, which is 191. In the opposite order red would cover the green.
    EXPECT_THAT(pixel(1, 4), NearBytes(Bytes{128, 128, 0, 191}, 1));
    // The upload made from the job counts for the buffer as a whole.
    EXPECT_EQ(red->uploaded, 1);
}

// ---------------------------------------------------------------- device loss

TEST_F(ShaderDrawTest, EverythingIsRebuiltAfterAForcedDeviceLoss) {
    // Three shaders cover the separate parts of the rebuild: one with a blend state, one never set
    // up, and one with constants and reflection. The buffers and samplers are followed along with
    // them.
    intrusive_ptr<CGraShaderBase> setUp = shader(programs::kColorVS, programs::kColorPS, 1);
    intrusive_ptr<CGraShaderBase> neverSetUp =
        g_GraShaderMgr->createShader(&programs::kColorVS, &programs::kColorPS, sizeof(gpu::ShaderCode),
                                     sizeof(gpu::ShaderCode));
    intrusive_ptr<CGraShaderBase> constants = shader(programs::kConstantVS, programs::kConstantPS);
    intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(setUp.get(), 0));
    intrusive_ptr<CGraShaderParameterBuffer> constantParameters(new CGraShaderParameterBuffer(constants.get(), 0));
    intrusive_ptr<CGraVertexBuffer> buffer = vertices(Quad(1, 0, 0, 1), colorFormat);
    // Only four indices, so the buffer is 16 bits wide and takes uint16_t data.
    intrusive_ptr<CGraIndexBuffer> indices(new CGraIndexBuffer(4, kGraMemoryStatic));
    const uint16_t strip[] = {0, 1, 2, 3};
    indices->update(0, sizeof strip, strip);
    clear(0, 0, 0, 1);
    draw(parameters.get(), colorFormat, buffer.get(), indices.get(), 4);
    // Shows that everything worked on the first device, so a failure further down belongs to the
    // rebuild.
    ASSERT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255}));
    ASSERT_EQ(buffer->uploaded, 1);

    // Plain pointers to the objects of the first device, for the comparisons after the loss.
    gpu::Shader* oldVertex = setUp->stageObjects[0];
    gpu::BlendState* oldBlend = setUp->blendState;
    gpu::SamplerState* oldSampler = GetParameterBufferSampler(5);
    gpu::Buffer* oldVertexBuffer = buffer->currentBuffers()[0];
    gpu::Buffer* oldIndexBuffer = indices->gpuBuffer;
    gpu::Buffer* oldConstants = constantParameters->nativeBuffers[0];
    // If the old objects were freed, a new one could be placed at the same address and look as if
    // it had not been replaced.
    for (gpu::Object* kept : std::initializer_list<gpu::Object*>{oldVertex, oldBlend, oldSampler, oldVertexBuffer,
                                                                 oldIndexBuffer, oldConstants}) {
        kept->addRef();  // so that the addresses stay unique
    }
    // The fixture's own target is unknown to the graphics system and would not be rebuilt, so it
    // is dropped now and made again at the end.
    view.reset();
    target.reset();
    g_GraMgr->device->debugForceDeviceLoss(gpu::kErrorDeviceReset);
    // Presenting is the step at which the loss is noticed and the device is made again; the forced
    // loss alone rebuilds nothing.
    presentColor(0, 0, 0);
    // The flag must be down again, or the following checks would look at objects of a dead device.
    ASSERT_FALSE(g_GraMgr->deviceLost.load());
    TakeShownBoxes();

    EXPECT_NE(setUp->stageObjects[0], oldVertex);
    EXPECT_NE(setUp->blendState, nullptr);
    EXPECT_NE(setUp->blendState, oldBlend);
    // The blend state can be made again because the shader kept its key.
    EXPECT_EQ(setUp->blendKey.srcColor, 4);
    EXPECT_EQ(constants->reflection(0).globalsSize, 80u);
    // The reflection has to be filled again as well, including the pointer to the world matrix.
    EXPECT_NE(constants->reflection(0).wellKnown[CGraShaderBase::kWorldMtx], nullptr);
    EXPECT_NE(neverSetUp->stageObjects[0], nullptr);
    // A shader that never had a blend state must not gain one through the rebuild.
    EXPECT_EQ(neverSetUp->blendState, nullptr);
    EXPECT_NE(GetParameterBufferSampler(5), nullptr);
    EXPECT_NE(GetParameterBufferSampler(5), oldSampler);
    EXPECT_NE(buffer->currentBuffers()[0], oldVertexBuffer);
    // The new buffer is empty, so the flag has to fall back to 0 for the next draw to send the
    // vertices.
    EXPECT_EQ(buffer->uploaded, 0);
    EXPECT_NE(indices->gpuBuffer, oldIndexBuffer);
    EXPECT_NE(constantParameters->nativeBuffers[0], nullptr);
    EXPECT_NE(constantParameters->nativeBuffers[0], oldConstants);
    // Gives back the references taken above, once the comparisons are done.
    for (gpu::Object* kept : std::initializer_list<gpu::Object*>{oldVertex, oldBlend, oldSampler, oldVertexBuffer,
                                                                 oldIndexBuffer, oldConstants}) {
        kept->release();
    }

    // The next draw sends the vertices again, on the new device.
    makeTarget(gpu::Format::R8G8B8A8_UNORM);
    clear(0, 0, 0, 1);
    // The indices are not updated again by the test, so a red pixel also shows that the rebuild
    // restored their contents.
    draw(parameters.get(), colorFormat, buffer.get(), indices.get(), 4);
    EXPECT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255}));
}

// ---------------------------------------------------------------- shaders and the manager

TEST_F(ShaderDrawTest, ShaderKindsAndStages) {
    intrusive_ptr<CGraShaderBase> plain = shader(programs::kColorVS, programs::kColorPS);
    EXPECT_EQ(plain->kind, CGraShaderBase::kKindGraphics);
    // The geometry code is left out with a null pointer and a size of 0. The result has a kind of
    // its own, unlike a shader made by createShader, though both have the same two stages.
    intrusive_ptr<CGraShaderBase> noGeometry = g_GraShaderMgr->createShaderEx(
        &programs::kColorVS, nullptr, &programs::kColorPS, sizeof(gpu::ShaderCode), 0, sizeof(gpu::ShaderCode));
    EXPECT_EQ(noGeometry->kind, CGraShaderBase::kKindNoGeometry);
    EXPECT_NE(noGeometry->stageObjects[0], nullptr);
    EXPECT_EQ(noGeometry->stageObjects[1], nullptr);
    EXPECT_NE(noGeometry->stageObjects[2], nullptr);
    // The missing stage has no object and no stored code either.
    EXPECT_FALSE(noGeometry->stageCode[1]);
    // The manager keeps its own copy of the code.
    EXPECT_NE(noGeometry->stageCode[0]->data(), static_cast<const void*>(&programs::kColorVS));
    EXPECT_FALSE(noGeometry->needsNoParameterBuffer());
}

// Reflection is kept per stage: a shader without constants must leave every stage empty, and two
// stages may use the same name with different places.
TEST_F(ShaderDrawTest, ReflectionPerStage) {
    intrusive_ptr<CGraShaderBase> colors = shader(programs::kColorVS, programs::kColorPS);
    for (uint32_t stage = 0; stage < 3; ++stage) {
        // -1 marks the absence of loose constants, since 0 is a valid slot.
        EXPECT_EQ(colors->reflection(stage).globalsSlot, -1);
        EXPECT_EQ(colors->reflection(stage).globalsSize, 0u);
        for (const auto* variable : colors->reflection(stage).wellKnown) EXPECT_EQ(variable, nullptr);
    }
    intrusive_ptr<CGraShaderBase> constants = shader(programs::kConstantVS, programs::kConstantPS);
    const CGraShaderBase::CStageReflection& vertex = constants->reflection(0);
    const CGraShaderBase::CStageReflection& pixel2 = constants->reflection(2);
    EXPECT_EQ(vertex.globalsSlot, 0);
    EXPECT_EQ(vertex.globalsSize, 80u);
    EXPECT_EQ(vertex.constantBufferSlotCount, 1u);
    // The size is stored per slot; the only buffer of this stage is the 80-byte one in slot 0.
    EXPECT_EQ(vertex.constantBufferSizes[0], 80u);
    ASSERT_NE(vertex.wellKnown[CGraShaderBase::kWorldMtx], nullptr);
    // Sixteen words are the 4 by 4 matrix.
    EXPECT_EQ(vertex.wellKnown[CGraShaderBase::kWorldMtx]->words, 16);
    // A well-known matrix that the shader does not declare stays null, so callers have to check
    // before using it.
    EXPECT_EQ(vertex.wellKnown[CGraShaderBase::kViewMtx], nullptr);
    // Both stages declare "Tint", each with its own record.
    const auto& vertexTint = vertex.globals.at(Zant::Core::CString("Tint"));
    const auto& pixelTint = pixel2.globals.at(Zant::Core::CString("Tint"));
    EXPECT_EQ(vertexTint.offset, 64);
    EXPECT_EQ(pixelTint.offset, 16);
    EXPECT_EQ(pixelTint.size, 16u);
    // Color belongs to the pixel stage and must not appear in the vertex stage's table.
    EXPECT_EQ(vertex.globals.count(Zant::Core::CString("Color")), 0u);
}

TEST_F(ShaderDrawTest, ManagerPurgesShadersOnlyItHoldsEvery122ndUpdate) {
    // The counter is set to 0 so that the 122nd call is known exactly, whatever ran before.
    g_GraShaderMgr->updateCounter = 0;
    const size_t before = g_GraShaderMgr->shaders.size();
    intrusive_ptr<CGraShaderBase> kept = shader(programs::kColorVS, programs::kColorPS);
    // The returned pointer dies at the end of the statement, which leaves the manager as the only
    // holder.
    shader(programs::kColorVS, programs::kColorPS);  // dropped at once
    ASSERT_EQ(g_GraShaderMgr->shaders.size(), before + 2);
    // 121 updates must not remove anything yet.
    for (int call = 1; call <= 121; ++call) g_GraShaderMgr->update();
    EXPECT_EQ(g_GraShaderMgr->shaders.size(), before + 2);
    g_GraShaderMgr->update();  // the 122nd
    // Only kept is left, because the test still holds it. Shaders counted in before that nobody
    // else holds go as well.
    EXPECT_EQ(g_GraShaderMgr->shaders.size(), 1u);
    shader(programs::kColorVS, programs::kColorPS);
    for (int call = 1; call <= 121; ++call) g_GraShaderMgr->update();
    EXPECT_EQ(g_GraShaderMgr->shaders.size(), 2u);
    // Shows that the purge repeats at multiples of 122 and does not happen just once.
    g_GraShaderMgr->update();  // the 244th
    EXPECT_EQ(g_GraShaderMgr->shaders.size(), 1u);
    EXPECT_EQ(g_GraShaderMgr->shaders[0].get(), kept.get());
}

// ---------------------------------------------------------------- parameter buffers

TEST_F(ShaderDrawTest, ParameterBufferCopiesHaveTheirOwnData) {
    // A copy starts with equal contents but must share neither its CPU data nor its GPU buffers
    // with its source. The rest of the test follows where the data of the different kinds lives.
    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    intrusive_ptr<CGraShaderParameterBuffer> original(new CGraShaderParameterBuffer(made.get(), 0));
    const float color[4] = {1, 2, 3, 4};
    SetShaderParameterByName(made.get(), original.get(), "Color", 0, 4, color, 2);
    intrusive_ptr<CGraShaderParameterBuffer> copy = CGraShaderParameterBuffer::makeUnique(original.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->stages[2].globalsData, original->stages[2].globalsData);
    EXPECT_EQ(std::memcmp(copy->stages[2].globalsData, color, 16), 0);
    const float other[4] = {5, 6, 7, 8};
    SetShaderParameterByName(made.get(), copy.get(), "Color", 0, 4, other, 2);
    // Writing to the copy must leave the first buffer's values alone.
    EXPECT_EQ(std::memcmp(original->stages[2].globalsData, color, 16), 0);
    // With a shared GPU buffer, uploading one would overwrite the other's constants.
    EXPECT_NE(copy->nativeBuffers[2], original->nativeBuffers[2]);

    // Moves the constants into the heap's dynamic region at a 128-byte boundary; the values must
    // survive the move.
    original->makePersistent();
    EXPECT_TRUE(g_GraFrameHeap->inDynamicRegion(original->stages[2].globalsData));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(original->stages[2].globalsData) % 128, 0u);
    EXPECT_EQ(std::memcmp(original->stages[2].globalsData, color, 16), 0);

    // Takes its data from the frame allocator instead.
    intrusive_ptr<CGraShaderParameterBuffer> frame = CGraShaderParameterBuffer::createForFrame(made.get());
    EXPECT_EQ(frame->frame, 1);
    const auto* arena = g_GraFrameAllocator->generalArena[g_GraFrameAllocator->frameIndex];
    // The data must lie inside the arena of the current frame, between its start and its end.
    EXPECT_GE(frame->stages[0].globalsData, arena);
    EXPECT_LT(frame->stages[0].globalsData, arena + g_GraFrameAllocator->generalCapacity);
}

TEST_F(ShaderDrawTest, NativeConstantBuffersAreRecycledOldestFirstBySizeClass) {
    using Cache = CGraShaderParameterBufferWin::CGraNativeBufferCache;
    // The classes hold up to 16, 32, 64, 128 and 256 bytes. A size goes to the smallest that fits:
    // 17 to class 1, 80 to class 3. Anything larger has no class and gives -1.
    EXPECT_EQ(Cache::SizeClass(1), 0);
    EXPECT_EQ(Cache::SizeClass(16), 0);
    EXPECT_EQ(Cache::SizeClass(17), 1);
    EXPECT_EQ(Cache::SizeClass(80), 3);
    EXPECT_EQ(Cache::SizeClass(256), 4);
    EXPECT_EQ(Cache::SizeClass(272), -1);
    // Earlier tests may have left buffers behind, and the counts below need an empty cache.
    g_GraNativeBufferCache.flush();

    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    auto* first = new CGraShaderParameterBuffer(made.get(), 0);
    intrusive_ptr<CGraShaderParameterBuffer> a(first);
    gpu::Buffer* vertexBuffer = a->nativeBuffers[0];  // 80 bytes: class 128
    gpu::Buffer* pixelBuffer = a->nativeBuffers[2];   // 32 bytes: class 32
    // The last reference goes here, and the parameter buffer hands its GPU buffers to the cache
    // instead of releasing them.
    a.reset();
    EXPECT_EQ(g_GraNativeBufferCache.count(3), 1u);
    EXPECT_EQ(g_GraNativeBufferCache.count(1), 1u);
    intrusive_ptr<CGraShaderParameterBuffer> b(new CGraShaderParameterBuffer(made.get(), 0));
    // The same two buffers come back, each from the list of its class, which empties both lists
    // again.
    EXPECT_EQ(b->nativeBuffers[0], vertexBuffer);
    EXPECT_EQ(b->nativeBuffers[2], pixelBuffer);
    EXPECT_EQ(g_GraNativeBufferCache.count(3), 0u);

    // Larger buffers are not kept.
    gpu::Buffer* large = nullptr;
    const gpu::BufferDesc desc{272, gpu::Usage::Default, gpu::kBindConstantBuffer, 0, 0, 0};
    ASSERT_EQ(g_GraMgr->device->createBuffer(desc, nullptr, &large), gpu::kOk);
    // 272 is above the largest class, so the cache must turn it down and every list stays empty.
    g_GraNativeBufferCache.put(large, 272);
    for (uint32_t sizeClass = 0; sizeClass < Cache::kClassCount; ++sizeClass) {
        EXPECT_EQ(g_GraNativeBufferCache.count(sizeClass), 0u);
    }
    // The cache did not keep the buffer, so the reference is still the test's to release.
    large->release();
}

TEST_F(ShaderDrawTest, ShutDownLeavesNoConstantBufferOfItsDeviceInTheCache) {
    // Whatever earlier tests left in the cache would hide what this shutdown leaves.
    g_GraNativeBufferCache.flush();
    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    {
        // A parameter buffer whose last reference goes with a delayed release.
        intrusive_ptr<CGraShaderParameterBuffer> parameters(new CGraShaderParameterBuffer(made.get(), 0));
        ASSERT_NE(parameters->nativeBuffers[0], nullptr);
        ASSERT_NE(g_DelayDeleteMgr, nullptr);
        // The queue now holds the last reference beyond the end of this block, so the parameter
        // buffer dies later than the local pointer.
        g_DelayDeleteMgr->push<Zant::Core::Memory::CDelayDeleteMgr::CDelayDeleteIntrusive<CGraShaderParameterBuffer>>(
            parameters.get(), 3);
    }
    // Leaves the test without a reference to the shader when the shutdown begins.
    made.reset();
    TermGra();
    for (uint32_t sizeClass = 0; sizeClass < CGraShaderParameterBufferWin::CGraNativeBufferCache::kClassCount;
         ++sizeClass) {
        // A dying parameter buffer puts its GPU buffers into the cache. If the cache were emptied
        // before the delayed release ran, buffers of the closed device would stay here for the
        // next one to pick up.
        EXPECT_EQ(g_GraNativeBufferCache.count(sizeClass), 0u) << sizeClass;
    }
}

// ---------------------------------------------------------------- shader resource buffers

TEST_F(ShaderDrawTest, ResourceBuffersOfConstantsAndStructures) {
    // The base class stands for a buffer with nothing in it: each getter must give null or 0.
    CGraShaderResourceBufferBase base(1);
    EXPECT_EQ(base.getBuffer(), nullptr);
    EXPECT_EQ(base.getByteWidth(), 0u);
    EXPECT_EQ(base.getShaderResourceView(), nullptr);
    EXPECT_EQ(base.getUnorderedAccessView(), nullptr);

    intrusive_ptr<CGraShaderResourceBufferWin> constant(new CGraShaderResourceBuffer(1));
    constant->createConstant(1, 0, 16, nullptr);
    // A size of 0 creates nothing and leaves the object unused, so the same object can be created
    // properly afterwards.
    EXPECT_EQ(constant->mode, CGraShaderResourceBufferBase::kModeNone);
    EXPECT_EQ(constant->bufferCount, 0u);
    constant->createConstant(1, 24, 16, nullptr);
    // Constant buffers come in steps of 16 bytes, so 24 is rounded up to 32.
    EXPECT_EQ(constant->getByteWidth(), 32u);
    EXPECT_EQ(constant->bufferCount, 1u);
    gpu::Buffer* buffer = constant->getBuffer();
    ASSERT_NE(buffer, nullptr);
    // getBuffer gives the caller a reference of its own, which has to be released. The same holds
    // for the two view getters below.
    buffer->release();
    EXPECT_FALSE(constant->isDirty());
    ASSERT_NE(constant->getDataForWrite(), nullptr);
    // Asking for the write pointer is enough to mark the buffer; whether anything is written is
    // not looked at.
    EXPECT_TRUE(constant->isDirty());
    constant->clearDirty();
    EXPECT_FALSE(constant->isDirty());

    intrusive_ptr<CGraShaderResourceBufferWin> structured(new CGraShaderResourceBuffer(1));
    structured->createStructured(1, 7, 10, 0, 16);
    // Ten elements of 16 bytes.
    EXPECT_EQ(structured->byteSize, 160u);
    gpu::ShaderResourceView* view = structured->getShaderResourceView();
    ASSERT_NE(view, nullptr);
    view->release();
    // Made with 1, the buffer has no view for shader writes; the one made with 0 below does.
    EXPECT_EQ(structured->getUnorderedAccessView(), nullptr);
    intrusive_ptr<CGraShaderResourceBufferWin> writable(new CGraShaderResourceBuffer(0));
    writable->createStructured(1, 7, 10, 0, 16);
    gpu::UnorderedAccessView* uav = writable->getUnorderedAccessView();
    ASSERT_NE(uav, nullptr);
    uav->release();
    EXPECT_EQ(CGraShaderResourceBufferBase::ElementSize(15), 4u);
    EXPECT_EQ(CGraShaderResourceBufferBase::ElementSize(16), 0u);
}

// ---------------------------------------------------------------- meshes

TEST_F(ShaderDrawTest, MeshesTakeTheSequentialIndexBufferUpTo65535Vertices) {
    // 65535 vertices is the last count that the shared 16-bit index buffer can serve.
    const CGraVertexFormat* format = g_GraVertexFormats->getFormat(colorFormat);
    intrusive_ptr<CGraMesh> fits = CreateStructuredMesh(format, 65535, kGraTriangleList, kGraMemoryStatic);
    EXPECT_EQ(fits->indexBuffer.get(), g_GraSequentialIndexBuffer16.get());
    EXPECT_EQ(fits->vertexCount, 65535u);
    EXPECT_EQ(fits->drawCount, 65535u);
    EXPECT_EQ(fits->format, format);
    EXPECT_EQ(fits->vertexBuffer->bytesPerCopy, 65535u * 24);
    EXPECT_EQ(fits->vertexBuffer->buffersPerCopy, 1u);
    intrusive_ptr<CGraMesh> tooMany = CreateStructuredMesh(format, 65536, kGraTriangleList, kGraMemoryStatic);
    // One vertex more and the mesh gets no index buffer at all, so the caller has to supply one or
    // draw without.
    EXPECT_FALSE(tooMany->indexBuffer);
    // An interleaved mesh has no separate segments.
    EXPECT_EQ(fits->getSegmentCount(), 0u);
}

TEST_F(ShaderDrawTest, MeshOverGivenBuffersCountsFromThem) {
    const CGraVertexFormat* format = g_GraVertexFormats->getFormat(colorFormat);
    ASSERT_EQ(format->stride, 24u);
    intrusive_ptr<CGraVertexBuffer> buffer(new CGraVertexBuffer(format, 1, 1));
    buffer->allocate(50, kGraMemoryStatic);
    ASSERT_EQ(buffer->bytesPerCopy, 1200u);
    const int32_t before = buffer->refCount();
    intrusive_ptr<CGraMesh> mesh = CreateMesh(buffer, nullptr, kGraTriangleStrip);
    // The buffer is handed over by value, so its count rises during the call and must end just one
    // higher.
    EXPECT_EQ(buffer->refCount(), before + 1);  // the mesh's; the argument's went
    // Taken from the buffer itself: 1200 bytes / 24 per vertex = 50.
    EXPECT_EQ(mesh->vertexCount, 50u);
    EXPECT_EQ(mesh->drawCount, 50u);
    EXPECT_EQ(mesh->primitive, kGraTriangleStrip);
    EXPECT_EQ(mesh->format, format);
    intrusive_ptr<CGraMesh> indexed = CreateMesh(buffer, g_GraSequentialIndexBuffer16, kGraTriangleList);
    // With an index buffer the draw count is the number of indices, not the number of vertices.
    EXPECT_EQ(indexed->drawCount, 65535u);
    indexed->setVertexCount(12);
    EXPECT_EQ(indexed->vertexCount, 12u);
    // setVertexCount also sets the draw count, so setDrawCount has to come after it if the two
    // should differ.
    EXPECT_EQ(indexed->drawCount, 12u);
    indexed->setDrawCount(6);
    EXPECT_EQ(indexed->vertexCount, 12u);
    EXPECT_EQ(indexed->drawCount, 6u);
}

TEST_F(ShaderDrawTest, SegmentsMeshKeepsEachElementInASegment) {
    // Elements of 12, 4 and 4 bytes. For ten vertices the segments take 120, 40 and 40 bytes.
    const CGraVertexElement elements[] = {{kGraVertexFloat, 3}, {kGraVertexByteNorm, 4}, {kGraVertexHalf, 2}};
    const int32_t id = g_GraVertexFormats->registerFormat(elements, 3, "TestSegments");
    const CGraVertexFormat* format = g_GraVertexFormats->getFormat(id);
    intrusive_ptr<CGraMesh> mesh = CreateSegmentsMesh(format, 10, kGraPointList, kGraMemoryStatic);
    ASSERT_EQ(mesh->getSegmentCount(), 3u);
    auto* first = static_cast<uint8_t*>(mesh->getSegment(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(mesh->getSegment(1)), first + 120);
    // 120 + 10 * 4: each segment starts where the one before it ends, without padding.
    EXPECT_EQ(static_cast<uint8_t*>(mesh->getSegment(2)), first + 160);
    mesh->firstVertex = 2;
    // Skips two vertices of 4 bytes. getSegment ignores firstVertex; this one adds it.
    EXPECT_EQ(static_cast<uint8_t*>(mesh->getSegmentAtStart(1)), first + 120 + 8);
    EXPECT_EQ(mesh->vertexBuffer->buffersPerCopy, 3u);
    EXPECT_EQ(mesh->indexBuffer.get(), g_GraSequentialIndexBuffer16.get());
}

// The last argument decides whether the instance gets a parameter buffer of its own, sized from
// the shader's reflection.
TEST_F(ShaderDrawTest, MeshInstancesWithAndWithoutParameters) {
    intrusive_ptr<CGraShaderBase> made = shader(programs::kConstantVS, programs::kConstantPS);
    intrusive_ptr<CGraMesh> mesh =
        CreateStructuredMesh(g_GraVertexFormats->getFormat(positionFormat), 4, kGraTriangleStrip, kGraMemoryStatic);
    intrusive_ptr<CGraMeshInstance> bare = GraUtilCreateMeshInstance(made.get(), mesh.get(), false);
    EXPECT_EQ(bare->refCount(), 1);
    EXPECT_FALSE(bare->parameters);
    // Three cells checked as a sample of the identity that a new instance starts with.
    EXPECT_EQ(bare->world.row[3].w, 1.0f);
    EXPECT_EQ(bare->world.row[0].x, 1.0f);
    EXPECT_EQ(bare->world.row[0].y, 0.0f);
    intrusive_ptr<CGraMeshInstance> full = GraUtilCreateMeshInstance(made.get(), mesh.get(), true);
    ASSERT_TRUE(full->parameters);
    EXPECT_EQ(full->parameters->shader.get(), made.get());
    EXPECT_EQ(full->parameters->stages[0].globalsSize, 80u);
    // The local pointer and the two instances.
    EXPECT_EQ(mesh->refCount.load(), 3);
}

// ---------------------------------------------------------------- wiring

TEST_F(ShaderDrawTest, StartUpMakesTheGlobalsAndShutDownTakesThemAway) {
    ASSERT_NE(g_GraVertexFormats, nullptr);
    const CGraVertexFormat* clear = g_GraVertexFormats->findFormat("ClearV");
    ASSERT_NE(clear, nullptr);
    // Id 0 shows that this format was registered before those of the fixture.
    EXPECT_EQ(clear->id, 0);
    EXPECT_EQ(clear->stride, 8u);
    EXPECT_NE(g_GraShaderMgr, nullptr);
    for (uint32_t i = 0; i < 8; ++i) {
        gpu::SamplerState* sampler = GetParameterBufferSampler(i);
        ASSERT_NE(sampler, nullptr) << i;
        gpu::SamplerDesc desc{};
        sampler->getDesc(&desc);
        // The number of a sampler is the filter class times 4 plus the address mode: number 5 is
        // linear with wrapping.
        EXPECT_EQ(desc.filter, i < 4 ? gpu::Filter::MinMagMipPoint : gpu::Filter::MinMagMipLinear) << i;
        static constexpr gpu::TextureAddressMode kModes[] = {
            gpu::TextureAddressMode::Clamp, gpu::TextureAddressMode::Wrap, gpu::TextureAddressMode::Border,
            gpu::TextureAddressMode::Mirror};
        EXPECT_EQ(desc.addressU, kModes[i % 4]) << i;
        EXPECT_EQ(desc.borderColor[0], 1.0f);
    }
    // The test shuts the graphics down itself, ahead of TearDown, so it has to let go of its
    // target here first.
    view.reset();
    target.reset();
    TermGra();
    EXPECT_EQ(g_GraVertexFormats, nullptr);
    EXPECT_EQ(g_GraShaderMgr, nullptr);
    EXPECT_FALSE(g_GraSequentialIndexBuffer16);
    // The samplers belong to the device and must be gone with it.
    EXPECT_EQ(GetParameterBufferSampler(0), nullptr);
}

// Needs no graphics start-up. The mutex names carry a running number, and the cache's five lists
// must have been the first to draw one, which gives them 0 to 4.
TEST(ShaderGlobals, CacheMutexesTakeTheFirstFiveNumbers) {
    namespace os = platform::os;
    for (int number = 0; number < 5; ++number) {
        const std::string name = "ZantMutex" + std::to_string(number) + "_LW_NO_NAME";
        // The cache's mutex: held here, another thread cannot take it by name.
        CGraShaderParameterBufferWin::CGraNativeBufferCache::CList& list = g_GraNativeBufferCache.lists[number];
        ASSERT_FALSE(list.mutex.unusable);
        list.mutex.lock();
        uint32_t waited = 0;
        // A mutex lets its owner lock it again, so trying from this thread would succeed and prove
        // nothing.
        std::thread other([&] {
            os::Handle byName = os::CreateMutex(false, name.c_str());
            // A timeout of 0 only asks: it returns at once with a timeout if the named mutex is
            // the one held above.
            waited = os::WaitForSingleObject(byName, 0);
            // If the names did not match, the wait succeeds, and the mutex must be given back
            // before its handle is closed.
            if (waited == os::kWaitObject0) os::ReleaseMutex(byName);
            os::CloseHandle(byName);
        });
        other.join();
        list.mutex.unlock();
        EXPECT_EQ(waited, static_cast<uint32_t>(os::kWaitTimeout)) << name;
    }
}

// The vertex input is recorded per thread, and the record holds a reference to the buffer. The
// test checks that the thread's end gives back that one reference and no more.
TEST(ShaderGlobals, ThreadEndingWithABoundVertexBufferReleasesItOnce) {
    // A device of its own, without a window: the bindings only record.
    gpu::Device* device = nullptr;
    gpu::DeviceContext* context = nullptr;
    const gpu::FeatureLevel level = gpu::FeatureLevel::Level11_0;
    ASSERT_EQ(gpu::CreateDevice(nullptr, gpu::DriverType::Hardware, 0, &level, 1, &device, nullptr, &context),
              gpu::kOk);
    gpu::Buffer* buffer = nullptr;
    const gpu::BufferDesc desc{64, gpu::Usage::Default, gpu::kBindVertexBuffer, 0, 0, 0};
    ASSERT_EQ(device->createBuffer(desc, nullptr, &buffer), gpu::kOk);
    CGraShader* shader = new CGraShader();
    // The shader is handled by plain pointer here, so the test takes a reference of its own and
    // releases it at the end.
    shader->addRef();
    Zant::Core::CThread thread(
        [&] {
            // A new thread starts without a vertex format, whatever other threads have bound.
            EXPECT_EQ(GetCurrentVertexFormat(), nullptr);
            gpu::Buffer* buffers[] = {buffer};
            shader->bindVertexInput(context, buffers, 1);
        },
        0, true, "BindingThread");
    thread.join();
    // The record's reference is gone: ours is the last.
    buffer->addRef();
    // Release returns what is left, so adding and releasing one reference reads the count. A
    // record that was never released would make it 2.
    EXPECT_EQ(buffer->release(), 1u);
    buffer->release();
    shader->release();
    context->release();
    device->release();
}

}  // namespace
}  // namespace shader_draw_test
}  // namespace gra_test
