// Draws for real and read back: stored programs and their tables, buffers
// and their uploads, input layouts over every vertex format, blending,
// rasterizer, depth and scissor states, constant buffers per stage, textures
// with samplers, indexed draws, deferred contexts and device loss.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "core/memory/heap.h"
#include "platform/gpu/glx_no_drawable.h"
#include "tests/fixtures/wait.h"
#include "tests/platform/gpu/gpu_test_support.h"
#include "tests/platform/gpu/test_programs.h"

namespace gpu_test {
namespace {

using gpu::Format;
using gpu::ShaderStage;
using Bytes = std::vector<uint8_t>;
namespace programs = gpu_test::programs;

// Goes to the GPU as raw bytes: six floats without padding, 24 bytes, with the position at offset
// 0 and the colour at offset 8. colorLayout, the strides and the byte box in the update test rely
// on this, so a new member means changing them too.
struct ColorVertex {
    float x, y;
    float r, g, b, a;
};

constexpr uint32_t kSize = 8;

// Two triangles covering the target, clockwise on the screen.
std::vector<ColorVertex> Quad(float r, float g, float b, float a) {
    // The order is top left, top right, bottom left, bottom right, which a triangle strip needs.
    // The default state culls the other winding, so a quad in the opposite order would not show.
    return {{-1, 1, r, g, b, a}, {1, 1, r, g, b, a}, {-1, -1, r, g, b, a}, {1, -1, r, g, b, a}};
}

class DrawTest : public GpuWindowTest {
protected:
    // Stops when the base set-up skipped or failed, since a skip or failure inside a called
    // function does not return from this one, and makeTarget would then work without a device.
    void SetUp() override {
        GpuWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        target_ = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
        view_ = makeRenderTargetView(target_.get());
    }
    void TearDown() override {
        // The pointer is checked because tear-down also runs after a set-up that stopped early.
        // Clearing the state drops what the test bound, and clearing the injections keeps them
        // from the next test.
        if (context_) context_->clearState();
        gpu::DebugClearInjectedFailures();
    }

    // Null data makes a buffer without contents, to be filled by map later. Dynamic buffers get
    // CPU write access here, because a dynamic description without it is refused.
    gpu::Ref<gpu::Buffer> buffer(const void* data, uint32_t size, uint32_t bind,
                             gpu::Usage usage = gpu::Usage::Default) {
        gpu::BufferDesc desc{size, usage, bind, usage == gpu::Usage::Dynamic ? gpu::kCpuAccessWrite : 0u, 0, 0};
        const gpu::SubresourceData initial{data, 0, 0};
        gpu::Ref<gpu::Buffer> made;
        EXPECT_EQ(device_->createBuffer(desc, data ? &initial : nullptr, made.put()), gpu::kOk);
        return made;
    }
    // Matches ColorVertex: kAppendAlignedElement places COLOR right after the 8 bytes of POSITION.
    // The vertex program is passed along because a layout is checked against that program's
    // inputs.
    gpu::Ref<gpu::InputLayout> colorLayout() {
        const gpu::InputElementDesc elements[] = {
            {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
            {"COLOR", 0, Format::R32G32B32A32_FLOAT, 0, gpu::kAppendAlignedElement,
             gpu::InputClassification::PerVertex, 0}};
        gpu::Ref<gpu::InputLayout> layout;
        EXPECT_EQ(device_->createInputLayout(elements, 2, &programs::kColorVS, sizeof programs::kColorVS,
                                             layout.put()),
                  gpu::kOk);
        return layout;
    }
    // Binds the colour programs, their layout and the target.
    void bindColor() {
        // The programs and the layout are kept in members so that they are still owned when the
        // tests draw, after this function has returned. The target is bound without a depth view.
        colorVS_ = shader(ShaderStage::Vertex, programs::kColorVS);
        colorPS_ = shader(ShaderStage::Pixel, programs::kColorPS);
        layout_ = colorLayout();
        context_->setShader(ShaderStage::Vertex, colorVS_.get());
        context_->setShader(ShaderStage::Pixel, colorPS_.get());
        context_->setInputLayout(layout_.get());
        gpu::RenderTargetView* views[] = {view_.get()};
        context_->setRenderTargets(1, views, nullptr);
    }
    // Replaces slot 0 and the topology at each call but leaves programs, layout, target and states
    // alone, so bindColor or its like must come first. A test that later draws from its own buffer
    // has to bind it again.
    void drawColorStrip(const std::vector<ColorVertex>& vertices) {
        gpu::Ref<gpu::Buffer> vertexBuffer = buffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(ColorVertex)),
                                                gpu::kBindVertexBuffer);
        gpu::Buffer* buffers[] = {vertexBuffer.get()};
        const uint32_t stride = sizeof(ColorVertex), offset = 0;
        context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
        context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
        context_->draw(static_cast<uint32_t>(vertices.size()), 0);
    }
    void clear(float r, float g, float b, float a) {
        const float color[4] = {r, g, b, a};
        context_->clearRenderTargetView(view_.get(), color);
    }
    // Copies all of target_ back at each call, so it shows the work issued up to that point; other
    // textures go through readBack and PixelAt directly.
    Bytes pixel(uint32_t x, uint32_t y) {
        const Bytes all = readBack(target_.get());
        return PixelAt(all, kSize, x, y);
    }

    gpu::Ref<gpu::Texture2D> target_;
    gpu::Ref<gpu::RenderTargetView> view_;
    gpu::Ref<gpu::Shader> colorVS_, colorPS_;
    gpu::Ref<gpu::InputLayout> layout_;
};

// The sizes are compared first, so a short read-back fails instead of being read past its end. A
// tolerance of 1 allows for rounding: 0.5 x 255 is 127.5 and may be stored as 127 or 128.
MATCHER_P2(NearBytes, expected, tolerance, "") {
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (std::abs(int{arg[i]} - int{expected[i]}) > tolerance) return false;
    }
    return true;
}

// ---------------------------------------------------------------- programs

TEST_F(DrawTest, EveryStoredProgramAgreesWithItsTable) {
    int count = 0;
    for (const gpu::StoredProgram* entry = gpu::StoredProgram::first(); entry; entry = entry->next()) {
        char message[2048];
        EXPECT_EQ(gpu::CheckStoredProgram(device_.get(), &entry->code(), sizeof(gpu::ShaderCode), message,
                                          sizeof message),
                  gpu::kOk)
            << message;
        ++count;
    }
    // An empty catalogue would make the loop pass without checking anything; this bound catches
    // that.
    EXPECT_GE(count, 10);
}

// A device compiles the stored programs ahead on a second context from the
// moment it has its window. A shader made then gets the program and the
// verdict that compiling it at creation gives: a bad stored program is
// refused, good ones draw. The entry made last is compiled first, so the bad
// one made here is on the other context when the shader asks for it, or
// finished there.
TEST_F(DrawTest, ProgramsCompiledAheadAreRefusedOrDrawnAsAtCreation) {
    static const gpu::ShaderCode kBroken = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.Broken",
                                            R"(#version 450 core
layout(location = 0) out vec4 Target0;
void main() { Target0 = undeclaredColor; }
)",
                                            nullptr, 0, nullptr, 0, nullptr, 0};
    {
        // Enters kBroken in the catalogue for the life of this scope. It stands before
        // createDevice, as compiling ahead starts there and has to meet the bad entry.
        const gpu::StoredProgram entry(kBroken);
        // How far the other context has come when the shader is asked for differs from run to run;
        // several rounds give both orders a chance.
        for (int round = 0; round < 3; ++round) {
            createDevice();
            // The target and view from SetUp, or from the round before, belong to the earlier
            // device and cannot be used with this one.
            target_ = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
            view_ = makeRenderTargetView(target_.get());
            gpu::Ref<gpu::Shader> refused;
            EXPECT_EQ(device_->createShader(ShaderStage::Pixel, &kBroken, sizeof kBroken, refused.put()),
                      gpu::kInvalidArgument)
                << "round " << round;
            EXPECT_EQ(refused.get(), nullptr);
            bindColor();
            clear(0, 0, 0, 1);
            drawColorStrip(Quad(0, 1, 0, 1));
            EXPECT_THAT(pixel(4, 4), NearBytes(Bytes{0, 255, 0, 255}, 1)) << "round " << round;
            context_->clearState();
        }
    }
    // The entry has left the catalogue with its going.
    for (const gpu::StoredProgram* listed = gpu::StoredProgram::first(); listed; listed = listed->next()) {
        EXPECT_NE(&listed->code(), &kBroken);
    }
}

// The second context is current on its thread with no drawable. Bound to
// the window there, making it current checked the window's size, and a
// window that had just changed size had its buffers replaced under the
// device's own drawing: the C heap was corrupted.
std::atomic<int> g_ThreadsCurrent{0};
// Both counters are atomic, as the hook counts on the compiling threads while the test reads. They
// stand outside the test because the lambda captures nothing and can reach them there.
std::atomic<int> g_ThreadsOnADrawable{0};
TEST_F(DrawTest, ProgramsAreCompiledAheadOnNoDrawable) {
    g_ThreadsCurrent = 0;
    g_ThreadsOnADrawable = 0;
    gpu::g_ProgramThreadCurrent.store([](bool drawableCurrent) {
        // This count goes up before the other one, so once the wait has seen two threads, a
        // drawable that either of them had is already counted.
        if (drawableCurrent) ++g_ThreadsOnADrawable;
        ++g_ThreadsCurrent;
    });
    // The hook has to be in place first; each new device then starts a compiling thread, which
    // makes the two arrivals waited for below.
    for (int round = 0; round < 2; ++round) createDevice();
    EXPECT_TRUE(fixtures::WaitUntil([] { return g_ThreadsCurrent.load() >= 2; }));
    gpu::g_ProgramThreadCurrent.store(nullptr);
    EXPECT_EQ(g_ThreadsOnADrawable.load(), 0);
    // And what it compiled draws on the device's context.
    target_ = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
    view_ = makeRenderTargetView(target_.get());
    bindColor();
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(0, 1, 0, 1));
    EXPECT_THAT(pixel(4, 4), NearBytes(Bytes{0, 255, 0, 255}, 1));
}

TEST_F(DrawTest, TableThatDisagreesWithTheProgramIsFound) {
    struct Case {
        const char* what;
        gpu::ShaderCode code;
    };
    // The true layout has WorldMtx in bytes 0 to 63 and Tint in 64 to 79. Here Tint claims to
    // start at 80 in a block of 96 bytes.
    static const gpu::ShaderVariable kMoved[] = {{"WorldMtx", 0, 64}, {"Tint", 80, 16}};
    static const gpu::ShaderConstantBuffer kMovedBuffers[] = {{"$Globals", 96, kMoved, 2}};
    // Slot 1 where the program has its block at slot 0; kGlobals below is the right binding, used
    // by the rows that are wrong elsewhere.
    static const gpu::ShaderBinding kSlot1[] = {{"$Globals", gpu::ShaderInputType::ConstantBuffer, 1, 1}};
    static const gpu::ShaderBinding kGlobals[] = {{"$Globals", gpu::ShaderInputType::ConstantBuffer, 0, 1}};
    // The semantic name is right and its index, 1 instead of 0, is wrong.
    static const gpu::ShaderInputParameter kRenamed[] = {{"POSITION", 1}};
    static const gpu::ShaderVariable kShort[] = {{"WorldMtx", 0, 64}, {"Tint", 64, 8}};
    static const gpu::ShaderConstantBuffer kShortBuffers[] = {{"$Globals", 80, kShort, 2}};
    // The rows borrow stage and source from a program that is right, so what is refused is the
    // table and not the source.
    const gpu::ShaderCode& good = programs::kConstantVS;
    const Case cases[] = {
        {"offset", {good.magic, good.stage, "moved", good.source, good.inputs, 1, kMovedBuffers, 1, kGlobals, 1}},
        {"binding", {good.magic, good.stage, "slot", good.source, good.inputs, 1, good.constantBuffers, 1, kSlot1, 1}},
        {"input", {good.magic, good.stage, "input", good.source, kRenamed, 1, good.constantBuffers, 1, kGlobals, 1}},
        {"size", {good.magic, good.stage, "size", good.source, good.inputs, 1, kShortBuffers, 1, kGlobals, 1}},
        {"missing block", {good.magic, good.stage, "none", good.source, good.inputs, 1, nullptr, 0, nullptr, 0}},
    };
    for (const Case& c : cases) {
        char message[2048];
        EXPECT_EQ(gpu::CheckStoredProgram(device_.get(), &c.code, sizeof c.code, message, sizeof message), gpu::kFail)
            << c.what;
        EXPECT_NE(std::string(message).find("program"), std::string::npos) << c.what;
        gpu::Ref<gpu::Shader> refused;
        EXPECT_EQ(device_->createShader(ShaderStage::Vertex, &c.code, sizeof c.code, refused.put()),
                  gpu::kInvalidArgument)
            << c.what;
    }
}

TEST_F(DrawTest, CodeThatIsNotAStoredProgramOfTheStageIsRefused) {
    gpu::Ref<gpu::Shader> made;
    // As large as a ShaderCode, so the contents have to be refused and not the size. The next two
    // calls turn this round: good code one byte short, and good code for another stage.
    const uint8_t bytes[sizeof(gpu::ShaderCode)] = {};
    EXPECT_EQ(device_->createShader(ShaderStage::Vertex, bytes, sizeof bytes, made.put()), gpu::kInvalidArgument);
    EXPECT_EQ(device_->createShader(ShaderStage::Vertex, &programs::kColorVS, sizeof programs::kColorVS - 1,
                                    made.put()),
              gpu::kInvalidArgument);
    EXPECT_EQ(device_->createShader(ShaderStage::Pixel, &programs::kColorVS, sizeof programs::kColorVS, made.put()),
              gpu::kInvalidArgument);
    EXPECT_EQ(gpu::ReflectShader(bytes, sizeof bytes), nullptr);
    // Reflection hands back the address it was given when the code is sound, and null otherwise,
    // so the result lives as long as the caller's code does.
    EXPECT_EQ(gpu::ReflectShader(&programs::kColorVS, sizeof programs::kColorVS), &programs::kColorVS);
}

// ---------------------------------------------------------------- draws

TEST_F(DrawTest, CodeInAReusedBufferIsCompiledAgain) {
    // The engine hands the device copies of its stored programs that it
    // frees with their shaders; the next copy may land at the same address.
    const gpu::ShaderCode red = {gpu::kShaderCodeMagic, ShaderStage::Pixel, "test.RedPS",
                                 "#version 450 core\n"
                                 "layout(location = 0) in vec4 vColor;\n"
                                 "layout(location = 0) out vec4 Target0;\n"
                                 "void main() { Target0 = vec4(1.0, 0.0, 0.0, 1.0) + 0.0 * vColor; }\n",
                                 nullptr, 0, nullptr, 0, nullptr, 0};
    bindColor();
    gpu::ShaderCode copy = programs::kColorPS;
    gpu::Ref<gpu::Shader> first = shader(ShaderStage::Pixel, copy);
    context_->setShader(ShaderStage::Pixel, first.get());
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(0, 1, 0, 1));
    EXPECT_EQ(pixel(3, 3), (Bytes{0, 255, 0, 255}));
    // Unbound first, so that the context does not keep the shader alive past the reset below.
    context_->setShader(ShaderStage::Pixel, nullptr);
    first.reset();

    // The same address now holds other code. A program looked up by address would still paint the
    // vertices' green; red shows that the contents were compiled anew.
    copy = red;
    gpu::Ref<gpu::Shader> second = shader(ShaderStage::Pixel, copy);
    copy = programs::kColorPS;  // the device keeps what it was given, not the buffer
    context_->setShader(ShaderStage::Pixel, second.get());
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(0, 1, 0, 1));
    EXPECT_EQ(pixel(3, 3), (Bytes{255, 0, 0, 255}));
}

TEST_F(DrawTest, ClockwiseTrianglesAreDrawnAndCounterClockwiseOnesCulled) {
    bindColor();
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(1, 0, 0, 1));
    EXPECT_EQ(pixel(0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(pixel(kSize - 1, kSize - 1), (Bytes{255, 0, 0, 255}));

    // The same quad mirrored left to right winds the other way.
    clear(0, 0, 0, 1);
    std::vector<ColorVertex> mirrored = Quad(0, 1, 0, 1);
    // Changing the sign of x swaps left and right, which turns clockwise order into
    // counter-clockwise.
    for (ColorVertex& v : mirrored) v.x = -v.x;
    drawColorStrip(mirrored);
    EXPECT_EQ(pixel(3, 3), (Bytes{0, 0, 0, 255}));

    gpu::RasterizerDesc noCull{gpu::FillMode::Solid, gpu::CullMode::None, false, 0, 0, 0, true, false, false, false};
    gpu::Ref<gpu::RasterizerState> state;
    ASSERT_EQ(device_->createRasterizerState(noCull, state.put()), gpu::kOk);
    context_->setRasterizerState(state.get());
    // The culled quad is drawn again without culling and appears, so its winding was what kept it
    // out before.
    drawColorStrip(mirrored);
    EXPECT_EQ(pixel(3, 3), (Bytes{0, 255, 0, 255}));
}

TEST_F(DrawTest, TopOfClipSpaceIsTheTopRowOfTheTarget) {
    bindColor();
    clear(0, 0, 0, 1);
    // The upper half only.
    drawColorStrip({{-1, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 1, 1}, {-1, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}});
    // Rows count from the top: 0 to 3 are blue and 4 to 7 stay black. GL puts its window origin at
    // the bottom, so an uncorrected image would come out the other way up.
    EXPECT_EQ(pixel(2, 0), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(pixel(2, kSize - 1), (Bytes{0, 0, 0, 255}));
}

struct BlendCase {
    const char* name;
    gpu::Blend src, dst;
    gpu::BlendOp op;
    gpu::Blend srcAlpha, dstAlpha;
    gpu::BlendOp opAlpha;
    uint8_t writeMask;
    // One bit per sample. The target has a single sample, number 0, so a mask without bit 0 draws
    // nothing.
    uint32_t sampleMask;
    Bytes expected;  // over (0.2, 0.4, 0.6, 0.5) drawn with (0.8, 0.4, 0.2, 0.5)
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class BlendTest : public DrawTest, public testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, SourceOverAKnownBackground) {
    const BlendCase& c = GetParam();
    gpu::BlendDesc desc{};
    desc.renderTarget[0] = {true, c.src, c.dst, c.op, c.srcAlpha, c.dstAlpha, c.opAlpha, c.writeMask};
    gpu::Ref<gpu::BlendState> state;
    ASSERT_EQ(device_->createBlendState(desc, state.put()), gpu::kOk);
    bindColor();
    clear(0.2f, 0.4f, 0.6f, 0.5f);
    context_->setBlendState(state.get(), nullptr, c.sampleMask);
    drawColorStrip(Quad(0.8f, 0.4f, 0.2f, 0.5f));
    EXPECT_THAT(pixel(4, 4), NearBytes(c.expected, 1));
}

using B = gpu::Blend;
using O = gpu::BlendOp;
// Expected bytes are the result x 255. Additive red is 0.8 x 0.5 + 0.2 = 0.6, or 153.
// ReverseSubtract takes the source from the background: blue is 0.6 - 0.2 x 0.5 = 0.5, or 128, and
// red is 0.2 - 0.4, below zero and clamped to 0. Multiply red is 0.8 x 0.2 = 0.16, or 41. Min and
// Max ignore their factors. RedOnly keeps green, blue and alpha of the background.
INSTANTIATE_TEST_SUITE_P(
    States, BlendTest,
    testing::Values(
        BlendCase{"Replace", B::One, B::Zero, O::Add, B::One, B::Zero, O::Add, 0x0F, ~0u, {204, 102, 51, 128}},
        BlendCase{"Alpha", B::SrcAlpha, B::InvSrcAlpha, O::Add, B::SrcAlpha, B::InvSrcAlpha, O::Add, 0x0F, ~0u,
                  {128, 102, 102, 128}},
        BlendCase{"Additive", B::SrcAlpha, B::One, O::Add, B::One, B::One, O::Add, 0x0F, ~0u, {153, 153, 179, 255}},
        BlendCase{"ReverseSubtract", B::SrcAlpha, B::One, O::RevSubtract, B::SrcAlpha, B::One, O::RevSubtract, 0x0F,
                  ~0u, {0, 51, 128, 64}},
        BlendCase{"Multiply", B::DestColor, B::Zero, O::Add, B::SrcAlpha, B::Zero, O::Add, 0x0F, ~0u,
                  {41, 41, 31, 64}},
        BlendCase{"Subtract", B::One, B::One, O::Subtract, B::One, B::One, O::Subtract, 0x0F, ~0u, {153, 0, 0, 0}},
        BlendCase{"Min", B::One, B::One, O::Min, B::One, B::One, O::Min, 0x0F, ~0u, {51, 102, 51, 128}},
        BlendCase{"Max", B::One, B::One, O::Max, B::One, B::One, O::Max, 0x0F, ~0u, {204, 102, 153, 128}},
        BlendCase{"RedOnly", B::One, B::Zero, O::Add, B::One, B::Zero, O::Add, 0x01, ~0u, {204, 102, 153, 128}},
        BlendCase{"SampleMaskWithoutSampleZero", B::One, B::Zero, O::Add, B::One, B::Zero, O::Add, 0x0F, 0xFEu,
                  {51, 102, 153, 128}}),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTest, BlendFactorIsTheConstantColour) {
    gpu::BlendDesc desc{};
    desc.renderTarget[0] = {true, B::BlendFactor, B::Zero, O::Add, B::One, B::Zero, O::Add, 0x0F};
    gpu::Ref<gpu::BlendState> state;
    ASSERT_EQ(device_->createBlendState(desc, state.put()), gpu::kOk);
    bindColor();
    clear(0, 0, 0, 1);
    // With a white source and Zero for the destination the factor itself is what arrives: 0.5 x
    // 255 gives 128 and 0.25 x 255 gives 64.
    const float factor[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    context_->setBlendState(state.get(), factor, ~0u);
    drawColorStrip(Quad(1, 1, 1, 1));
    EXPECT_THAT(pixel(1, 1), NearBytes(Bytes{128, 64, 255, 255}, 1));
}

TEST_F(DrawTest, BlendStateWithAColourFactorForAlphaIsRefused) {
    gpu::BlendDesc desc{};
    // SrcColor has three components and the alpha equation needs one, so it cannot serve as an
    // alpha factor; the state is refused at creation and not at the draw.
    desc.renderTarget[0] = {true, B::One, B::Zero, O::Add, B::SrcColor, B::Zero, O::Add, 0x0F};
    gpu::Ref<gpu::BlendState> state;
    EXPECT_EQ(device_->createBlendState(desc, state.put()), gpu::kInvalidArgument);
}

// ---------------------------------------------------------------- vertex formats

struct ElementCase {
    const char* name;
    Format format;
    Bytes bytes;                 // one vertex's value
    const gpu::ShaderCode* vs;   // float, int or uint input
    // What the shader sees as four components: those the format lacks are 0, except the fourth,
    // which is 1.
    float expected[4];
};

void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

class ElementTest : public DrawTest, public testing::WithParamInterface<ElementCase> {};

// Copies the values as they lie in memory, in the machine's byte order, which is how vertex data
// reaches the GPU. T has to be the exact element type: Of<int8_t> and Of<int16_t> of the same
// numbers give different bytes.
template <class T>
Bytes Of(std::initializer_list<T> values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST_P(ElementTest, ValueReachesTheShader) {
    const ElementCase& c = GetParam();
    // A float target keeps the value as written. An 8-bit one would clamp it to 0..1 and lose
    // numbers such as -70000 or 1.5.
    gpu::Ref<gpu::Texture2D> target = makeTarget(Format::R32G32B32A32_FLOAT, 2, 2);
    gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(target.get());
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, *c.vs);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kValuePS);
    // Positions in slot 0, values in slot 1 (one stream per element).
    const gpu::InputElementDesc elements[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"VALUE", 0, c.format, 1, 0, gpu::InputClassification::PerVertex, 0}};
    gpu::Ref<gpu::InputLayout> layout;
    ASSERT_EQ(device_->createInputLayout(elements, 2, c.vs, sizeof(gpu::ShaderCode), layout.put()), gpu::kOk);
    const float positions[] = {-1, 1, 1, 1, -1, -1, 1, -1};
    Bytes values;
    // All four corners carry the same value, so it is the same at each pixel of the quad and one
    // texel is enough to check.
    for (int i = 0; i < 4; ++i) values.insert(values.end(), c.bytes.begin(), c.bytes.end());
    gpu::Ref<gpu::Buffer> positionBuffer = buffer(positions, sizeof positions, gpu::kBindVertexBuffer);
    gpu::Ref<gpu::Buffer> valueBuffer = buffer(values.data(), static_cast<uint32_t>(values.size()), gpu::kBindVertexBuffer);
    gpu::Buffer* buffers[] = {positionBuffer.get(), valueBuffer.get()};
    // The value stride is the size of one element, since slot 1 holds nothing else: 8 for half4, 4
    // for char4.
    const uint32_t strides[] = {8, static_cast<uint32_t>(c.bytes.size())};
    const uint32_t offsets[] = {0, 0};
    context_->setVertexBuffers(0, 2, buffers, strides, offsets);
    context_->setInputLayout(layout.get());
    context_->setShader(ShaderStage::Vertex, vs.get());
    context_->setShader(ShaderStage::Pixel, ps.get());
    gpu::RenderTargetView* views[] = {view.get()};
    context_->setRenderTargets(1, views, nullptr);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context_->draw(4, 0);
    const Bytes read = readBack(target.get());
    ASSERT_EQ(read.size(), 2u * 2 * 16);
    float got[4];
    std::memcpy(got, read.data(), sizeof got);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << c.name << " component " << i;
}

// The program must fit the format's kind: float formats and normalized ones go to the float input,
// SINT to int and UINT to uint.
const gpu::ShaderCode* const kF = &programs::kFloatValueVS;
const gpu::ShaderCode* const kI = &programs::kIntValueVS;
const gpu::ShaderCode* const kU = &programs::kUintValueVS;

// The half values follow from their bits: 0x3E00 has exponent 15, the bias, and half the mantissa
// range, so 1.5; 0xC000 has the sign and exponent 16, so -2. Signed normalized bytes are divided
// by 127, which makes 64 come out as 64/127, and unsigned ones by 255, which makes 51 come out as
// 0.2.
INSTANTIATE_TEST_SUITE_P(
    Formats, ElementTest,
    testing::Values(
        ElementCase{"float1", Format::R32_FLOAT, Of<float>({1.5f}), kF, {1.5f, 0, 0, 1}},
        ElementCase{"float2", Format::R32G32_FLOAT, Of<float>({1.5f, -2}), kF, {1.5f, -2, 0, 1}},
        ElementCase{"float3", Format::R32G32B32_FLOAT, Of<float>({1.5f, -2, 3}), kF, {1.5f, -2, 3, 1}},
        ElementCase{"float4", Format::R32G32B32A32_FLOAT, Of<float>({1.5f, -2, 3, 4}), kF, {1.5f, -2, 3, 4}},
        ElementCase{"half2", Format::R16G16_FLOAT, Of<uint16_t>({0x3E00, 0xC000}), kF, {1.5f, -2, 0, 1}},
        ElementCase{"half4", Format::R16G16B16A16_FLOAT, Of<uint16_t>({0x3E00, 0xC000, 0x4200, 0x3800}), kF,
                    {1.5f, -2, 3, 0.5f}},
        ElementCase{"char4", Format::R8G8B8A8_SINT, Of<int8_t>({-3, 4, -128, 127}), kI, {-3, 4, -128, 127}},
        ElementCase{"short2", Format::R16G16_SINT, Of<int16_t>({-300, 4000}), kI, {-300, 4000, 0, 1}},
        ElementCase{"int3", Format::R32G32B32_SINT, Of<int32_t>({-70000, 5, 123456}), kI, {-70000, 5, 123456, 1}},
        ElementCase{"byte4", Format::R8G8B8A8_UINT, Of<uint8_t>({3, 200, 0, 255}), kU, {3, 200, 0, 255}},
        ElementCase{"ushort4", Format::R16G16B16A16_UINT, Of<uint16_t>({1, 60000, 7, 8}), kU, {1, 60000, 7, 8}},
        ElementCase{"uint1", Format::R32_UINT, Of<uint32_t>({100000}), kU, {100000, 0, 0, 1}},
        ElementCase{"char_norm4", Format::R8G8B8A8_SNORM, Of<int8_t>({127, -127, 0, 64}), kF,
                    {1, -1, 0, 64.0f / 127}},
        ElementCase{"short_norm2", Format::R16G16_SNORM, Of<int16_t>({32767, -32767}), kF, {1, -1, 0, 1}},
        ElementCase{"byte_norm4", Format::R8G8B8A8_UNORM, Of<uint8_t>({255, 0, 51, 102}), kF, {1, 0, 0.2f, 0.4f}},
        ElementCase{"ushort_norm2", Format::R16G16_UNORM, Of<uint16_t>({65535, 0}), kF, {1, 0, 0, 1}}),
    [](const testing::TestParamInfo<ElementCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTest, InputLayoutNeedsAnElementForEveryInputAndAKnownFormat) {
    const gpu::InputElementDesc onlyPosition[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0}};
    gpu::Ref<gpu::InputLayout> layout;
    EXPECT_EQ(device_->createInputLayout(onlyPosition, 1, &programs::kColorVS, sizeof programs::kColorVS,
                                         layout.put()),
              gpu::kInvalidArgument);
    const gpu::InputElementDesc unknown[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"COLOR", 0, Format::UNKNOWN, 0, 8, gpu::InputClassification::PerVertex, 0}};
    EXPECT_EQ(device_->createInputLayout(unknown, 2, &programs::kColorVS, sizeof programs::kColorVS, layout.put()),
              gpu::kInvalidArgument);
    // Semantic names match whatever their case.
    const gpu::InputElementDesc lower[] = {
        {"position", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0},
        {"color", 0, Format::R8G8B8A8_UNORM, 0, 8, gpu::InputClassification::PerVertex, 0}};
    EXPECT_EQ(device_->createInputLayout(lower, 2, &programs::kColorVS, sizeof programs::kColorVS, layout.put()),
              gpu::kOk);
}

// ---------------------------------------------------------------- indices

TEST_F(DrawTest, IndexedDrawsTakeStartIndexAndBaseVertex) {
    bindColor();
    // Vertices 0-3 a red quad, 4-7 a green one.
    std::vector<ColorVertex> vertices = Quad(1, 0, 0, 1);
    const std::vector<ColorVertex> green = Quad(0, 1, 0, 1);
    vertices.insert(vertices.end(), green.begin(), green.end());
    gpu::Ref<gpu::Buffer> vertexBuffer =
        buffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(ColorVertex)), gpu::kBindVertexBuffer);
    gpu::Buffer* buffers[] = {vertexBuffer.get()};
    const uint32_t stride = sizeof(ColorVertex), offset = 0;
    context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);

    // Start index 2 skips the two nines, and base vertex 4 is added to each index read: 0 1 2 2 1
    // 3 becomes 4 5 6 6 5 7, the green quad. Without the start index the nines would point past
    // the eight vertices.
    const uint16_t indices16[] = {9, 9, 0, 1, 2, 2, 1, 3};
    gpu::Ref<gpu::Buffer> index16 = buffer(indices16, sizeof indices16, gpu::kBindIndexBuffer);
    context_->setIndexBuffer(index16.get(), Format::R16_UINT, 0);
    clear(0, 0, 0, 1);
    context_->drawIndexed(6, 2, 4);  // the green quad through base vertex 4
    EXPECT_EQ(pixel(5, 5), (Bytes{0, 255, 0, 255}));

    const uint32_t indices32[] = {0, 1, 2, 2, 1, 3};
    gpu::Ref<gpu::Buffer> index32 = buffer(indices32, sizeof indices32, gpu::kBindIndexBuffer);
    context_->setIndexBuffer(index32.get(), Format::R32_UINT, 0);
    context_->drawIndexed(6, 0, 0);
    EXPECT_EQ(pixel(5, 5), (Bytes{255, 0, 0, 255}));

    // Past the end of the index buffer nothing is drawn.
    clear(0, 0, 0, 1);
    // Six indices from position 1 would need seven, one more than the buffer holds, so the target
    // keeps its clear colour.
    context_->drawIndexed(6, 1, 0);
    EXPECT_EQ(pixel(5, 5), (Bytes{0, 0, 0, 255}));
}

// Points and lines at pixel centres light those pixels, by the topology's
// own value (the point list is GL's 0).
TEST_F(DrawTest, PointAndLineListsDrawAtPixelCentres) {
    bindColor();
    // Maps a pixel number to the clip-space coordinate of its centre: pixel 1 gives 1.5 x 2 / 8 -
    // 1 = -0.625. For rows the sign is turned, so row 2 is at y = 0.375.
    const auto centre = [](uint32_t pixel) { return (static_cast<float>(pixel) + 0.5f) * 2.0f / kSize - 1.0f; };
    struct TopologyCase {
        gpu::PrimitiveTopology topology;
        uint32_t lit[2][2];  // pixels (x, y) drawn
    };
    // The line runs from pixel 1 to pixel 5, but its case names 2 and 4: GL's rules for lines may
    // leave an end pixel out.
    const TopologyCase cases[] = {{gpu::PrimitiveTopology::PointList, {{1, 2}, {5, 2}}},
                                  {gpu::PrimitiveTopology::LineList, {{2, 2}, {4, 2}}}};
    for (const TopologyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.topology));
        // Row 2 from x 1 to 5; clip-space y grows upwards.
        const std::vector<ColorVertex> vertices = {{centre(1), -centre(2), 1, 1, 1, 1},
                                                   {centre(5), -centre(2), 1, 1, 1, 1}};
        gpu::Ref<gpu::Buffer> vertexBuffer =
            buffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(ColorVertex)), gpu::kBindVertexBuffer);
        gpu::Buffer* buffers[] = {vertexBuffer.get()};
        const uint32_t stride = sizeof(ColorVertex), offset = 0;
        context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
        context_->setPrimitiveTopology(c.topology);
        clear(0, 0, 0, 1);
        context_->draw(2, 0);
        for (const auto& at : c.lit) EXPECT_EQ(pixel(at[0], at[1]), (Bytes{255, 255, 255, 255})) << at[0];
        EXPECT_EQ(pixel(3, 4), (Bytes{0, 0, 0, 255}));
    }
}

// ---------------------------------------------------------------- constants and textures

TEST_F(DrawTest, ConstantBuffersBindPerStage) {
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kConstantVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kConstantPS);
    const gpu::InputElementDesc elements[] = {
        {"POSITION", 0, Format::R32G32_FLOAT, 0, 0, gpu::InputClassification::PerVertex, 0}};
    gpu::Ref<gpu::InputLayout> layout;
    ASSERT_EQ(device_->createInputLayout(elements, 1, &programs::kConstantVS, sizeof programs::kConstantVS,
                                         layout.put()),
              gpu::kOk);
    // The world matrix moves a quad of the left half to the right half.
    const float vsData[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, /* Tint */ 1, 1, 0.5f, 1};
    const float psData[8] = {1, 0.5f, 1, 1, /* Tint */ 0.5f, 1, 1, 1};
    gpu::Ref<gpu::Buffer> vsBuffer = buffer(vsData, 80, gpu::kBindConstantBuffer);
    gpu::Ref<gpu::Buffer> psBuffer = buffer(psData, 32, gpu::kBindConstantBuffer);
    // x runs from -1 to 0, the left half. The 1 in the matrix's fourth row of numbers adds 1 to x,
    // so the quad lands between 0 and 1.
    const float positions[] = {-1, 1, 0, 1, -1, -1, 0, -1};
    gpu::Ref<gpu::Buffer> vertexBuffer = buffer(positions, sizeof positions, gpu::kBindVertexBuffer);
    gpu::Buffer* vertexBuffers[] = {vertexBuffer.get()};
    const uint32_t stride = 8, offset = 0;
    context_->setVertexBuffers(0, 1, vertexBuffers, &stride, &offset);
    context_->setInputLayout(layout.get());
    context_->setShader(ShaderStage::Vertex, vs.get());
    context_->setShader(ShaderStage::Pixel, ps.get());
    gpu::Buffer* vsBuffers[] = {vsBuffer.get()};
    gpu::Buffer* psBuffers[] = {psBuffer.get()};
    // Both stages use slot 0 with different buffers. If the stages shared their slots, the second
    // call would replace the first one's buffer.
    context_->setConstantBuffers(ShaderStage::Vertex, 0, 1, vsBuffers);
    context_->setConstantBuffers(ShaderStage::Pixel, 0, 1, psBuffers);
    gpu::RenderTargetView* views[] = {view_.get()};
    context_->setRenderTargets(1, views, nullptr);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    clear(0, 0, 0, 1);
    context_->draw(4, 0);
    EXPECT_EQ(pixel(1, 4), (Bytes{0, 0, 0, 255}));
    // Each vector halves one channel: the pixel tint red, the first pixel constant green and the
    // vertex tint blue. The even grey, 128, needs all three.
    EXPECT_THAT(pixel(6, 4), NearBytes(Bytes{128, 128, 128, 255}, 1));
}

TEST_F(DrawTest, TextureAndSamplerBoundToTheirSlot) {
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kTextureVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kTexturePS);
    gpu::Ref<gpu::InputLayout> layout = texturedLayout();
    ASSERT_TRUE(layout);
    // A 2x1 texture, black then white, drawn over texture coordinates 0..2.
    const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    const gpu::SubresourceData data{texels, 8, 0};
    gpu::Ref<gpu::Texture2D> texture =
        makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, 2, 1, gpu::kBindShaderResource), &data);
    gpu::Ref<gpu::ShaderResourceView> textureView;
    ASSERT_EQ(device_->createShaderResourceView(texture.get(), nullptr, textureView.put()), gpu::kOk);
    // Each vertex is x, y, u, v. u runs to 2 over 8 pixels, so pixel x samples at u = (x + 0.5) /
    // 4.
    const float vertices[] = {-1, 1, 0, 0, 1, 1, 2, 0, -1, -1, 0, 1, 1, -1, 2, 1};
    const TexturedStrip strip = bindTexturedStrip(vs.get(), ps.get(), layout.get(), vertices, view_.get());
    gpu::ShaderResourceView* views[] = {textureView.get()};
    context_->setShaderResources(ShaderStage::Pixel, 0, 1, views);

    const auto samplerOf = [&](gpu::Filter filter, gpu::TextureAddressMode mode) {
        const gpu::SamplerDesc desc{filter, mode, mode, mode, 0, 1, gpu::ComparisonFunc::Always, {0, 0, 0, 0}, 0,
                                    3.4e38f};
        gpu::Ref<gpu::SamplerState> sampler;
        EXPECT_EQ(device_->createSamplerState(desc, sampler.put()), gpu::kOk);
        return sampler;
    };
    // Point sampling with wrapping repeats the two texels: x = 1 (u = 0.375)
    // is black, x = 3 (u = 0.875) white, x = 5 black again.
    gpu::Ref<gpu::SamplerState> wrap = samplerOf(gpu::Filter::MinMagMipPoint, gpu::TextureAddressMode::Wrap);
    gpu::SamplerState* samplers[] = {wrap.get()};
    context_->setSamplers(ShaderStage::Pixel, 0, 1, samplers);
    context_->draw(4, 0);
    EXPECT_EQ(pixel(1, 0), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixel(3, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(5, 0), (Bytes{0, 0, 0, 255}));
    // Clamped, the right half stays white.
    gpu::Ref<gpu::SamplerState> clamp = samplerOf(gpu::Filter::MinMagMipPoint, gpu::TextureAddressMode::Clamp);
    samplers[0] = clamp.get();
    context_->setSamplers(ShaderStage::Pixel, 0, 1, samplers);
    context_->draw(4, 0);
    // Pixel 5 samples at u = 1.375: wrapping takes it to 0.375, the black texel, and clamping to
    // the edge of the white one.
    EXPECT_EQ(pixel(5, 0), (Bytes{255, 255, 255, 255}));
    // Linear filtering blends the two texels near their border.
    gpu::Ref<gpu::SamplerState> linear = samplerOf(gpu::Filter::MinMagMipLinear, gpu::TextureAddressMode::Clamp);
    samplers[0] = linear.get();
    context_->setSamplers(ShaderStage::Pixel, 0, 1, samplers);
    context_->draw(4, 0);
    // Pixel 2 samples at u = 0.625, three quarters of the way between the texel centres 0.25 and
    // 0.75, so about 191 is expected. Point sampling would give a full 255, outside the range
    // below.
    const Bytes middle = pixel(2, 0);
    EXPECT_GT(middle[0], 20);
    EXPECT_LT(middle[0], 235);
}

// ---------------------------------------------------------------- state kept in GL

// A draw sets in GL only what differs from what the draw before it left
// there: the same draw again sets nothing, a changed piece sets that piece.
TEST_F(DrawTest, ADrawSetsOnlyTheStateThatChanged) {
    bindColor();
    const std::vector<ColorVertex> red = Quad(1, 0, 0, 1);
    gpu::Ref<gpu::Buffer> vertices =
        buffer(red.data(), static_cast<uint32_t>(red.size() * sizeof(ColorVertex)), gpu::kBindVertexBuffer);
    gpu::Buffer* buffers[] = {vertices.get()};
    const uint32_t stride = sizeof(ColorVertex), offset = 0;
    context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    context_->draw(4, 0);
    // Counts the state writes up to now; the first draw sets everything it needs, so later checks
    // compare with this number and not with zero.
    const uint64_t first = gpu::DebugDrawStateWrites(device_.get());
    context_->draw(4, 0);
    EXPECT_EQ(gpu::DebugDrawStateWrites(device_.get()), first) << "the same draw again";

    gpu::BlendDesc desc{};
    desc.renderTarget[0] = {true,  gpu::Blend::SrcAlpha, gpu::Blend::InvSrcAlpha, gpu::BlendOp::Add,
                            gpu::Blend::One, gpu::Blend::Zero, gpu::BlendOp::Add, gpu::kColorWriteAll};
    gpu::Ref<gpu::BlendState> blend;
    ASSERT_EQ(device_->createBlendState(desc, blend.put()), gpu::kOk);
    context_->setBlendState(blend.get(), nullptr, 0xFFFFFFFFu);
    context_->draw(4, 0);
    // The whole blend state counts as one write, not one for each factor.
    EXPECT_EQ(gpu::DebugDrawStateWrites(device_.get()), first + 1) << "a blend state of its own";
    // Set again, the same state sets nothing more; a clear between draws
    // leaves GL's drawing state as it was.
    context_->setBlendState(blend.get(), nullptr, 0xFFFFFFFFu);
    clear(0, 0, 1, 1);
    context_->draw(4, 0);
    EXPECT_EQ(gpu::DebugDrawStateWrites(device_.get()), first + 1);
    EXPECT_EQ(pixel(3, 3), (Bytes{255, 0, 0, 255}));
}

// A view bound as a target is cleared where the draws draw: only that view,
// whatever else is bound beside it, and a draw after it keeps the cleared
// target as it found it where it does not draw.
TEST_F(DrawTest, ClearsOfBoundTargetsClearThoseAlone) {
    gpu::Ref<gpu::Texture2D> second = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
    gpu::Ref<gpu::RenderTargetView> secondView = makeRenderTargetView(second.get());
    gpu::Ref<gpu::Texture2D> depth =
        makeTexture(TextureDesc(Format::D24_UNORM_S8_UINT, kSize, kSize, gpu::kBindDepthStencil), nullptr);
    gpu::Ref<gpu::DepthStencilView> depthView;
    ASSERT_EQ(device_->createDepthStencilView(depth.get(), nullptr, depthView.put()), gpu::kOk);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    // Both targets start red while neither is bound, so a later change of colour can be put down
    // to the clears of bound views.
    context_->clearRenderTargetView(view_.get(), red);
    context_->clearRenderTargetView(secondView.get(), red);
    gpu::RenderTargetView* views[] = {view_.get(), secondView.get()};
    context_->setRenderTargets(2, views, depthView.get());
    // The second of two bound targets is cleared, not the first: a clear that hit slot 0 or every
    // bound target would turn the first one green as well.
    context_->clearRenderTargetView(secondView.get(), green);
    context_->clearDepthStencilView(depthView.get(), gpu::kClearDepth | gpu::kClearStencil, 0.5f, 3);
    EXPECT_EQ(pixel(4, 4), (Bytes{255, 0, 0, 255})) << "the first target keeps its colour";
    EXPECT_EQ(PixelAt(readBack(second.get()), kSize, 4, 4), (Bytes{0, 255, 0, 255}));
    // A draw into the top half of the first target only, depth always
    // passing: the rest of it and the second stay.
    bindColor();
    gpu::RenderTargetView* first[] = {view_.get()};
    // Takes the second target and the depth view off, so the draw can reach the first target alone
    // and there is no depth to test against.
    context_->setRenderTargets(1, first, nullptr);
    drawColorStrip({{-1, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 1, 1}, {-1, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}});
    EXPECT_EQ(pixel(4, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(pixel(4, 6), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(readBack(second.get()), kSize, 4, 1), (Bytes{0, 255, 0, 255}));
}

// GL gives the name of a deleted object to the next one made: a target,
// texture or vertex buffer made in place of one that went is still bound
// and drawn with, not taken for the one before.
TEST_F(DrawTest, ObjectsMadeInPlaceOfOthersThatWentAreBound) {
    bindColor();
    // The view made here goes when the lambda returns. Unbinding the target at the end keeps the
    // context from holding it, so that the texture can go at the end of the round and its GL name
    // become free.
    const auto drawInto = [&](gpu::Texture2D* texture, float r, float g, float b) {
        gpu::Ref<gpu::RenderTargetView> view = makeRenderTargetView(texture);
        gpu::RenderTargetView* views[] = {view.get()};
        context_->setRenderTargets(1, views, nullptr);
        drawColorStrip(Quad(r, g, b, 1));
        context_->setRenderTargets(0, nullptr, nullptr);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        gpu::Ref<gpu::Texture2D> target = makeTarget(Format::R8G8B8A8_UNORM, kSize, kSize);
        // Colours alternate between rounds: 0, 255, 255 in rounds 0 and 2 and 255, 0, 255 in round
        // 1. A draw that went to the texture of the round before would leave the new one without
        // them.
        const float value = round == 1 ? 1.0f : 0.0f;
        drawInto(target.get(), value, 1.0f - value, 1.0f);
        EXPECT_EQ(PixelAt(readBack(target.get()), kSize, 4, 4),
                  (Bytes{static_cast<uint8_t>(value * 255), static_cast<uint8_t>((1 - value) * 255), 255, 255}));
    }

    // Textures: each round's texture, made after the last one went, is the
    // one sampled.
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kTextureVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kTexturePS);
    gpu::Ref<gpu::InputLayout> layout = texturedLayout();
    ASSERT_TRUE(layout);
    const float strip[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
    const TexturedStrip bound = bindTexturedStrip(vs.get(), ps.get(), layout.get(), strip, view_.get());
    for (uint8_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(static_cast<int>(round));
        // Red goes 0, 100, 200 and blue 200, 110, 20, so each round has its own colour and a
        // texture left over from an earlier one is recognised.
        const uint8_t texel[] = {static_cast<uint8_t>(round * 100), 40, static_cast<uint8_t>(200 - round * 90), 255};
        const gpu::SubresourceData data{texel, 4, 0};
        gpu::Ref<gpu::Texture2D> texture =
            makeTexture(TextureDesc(Format::R8G8B8A8_UNORM, 1, 1, gpu::kBindShaderResource), &data);
        gpu::Ref<gpu::ShaderResourceView> textureView;
        ASSERT_EQ(device_->createShaderResourceView(texture.get(), nullptr, textureView.put()), gpu::kOk);
        gpu::ShaderResourceView* views[] = {textureView.get()};
        context_->setShaderResources(ShaderStage::Pixel, 0, 1, views);
        context_->draw(4, 0);
        EXPECT_EQ(pixel(2, 2), (Bytes{texel[0], texel[1], texel[2], 255}));
        // The null array empties the slot, so the texture and its view are free to go before the
        // next round makes theirs.
        context_->setShaderResources(ShaderStage::Pixel, 0, 1, nullptr);
    }
    (void)bound;
}

// ---------------------------------------------------------------- uploads

TEST_F(DrawTest, DynamicBuffersAreWrittenThroughMapAndDefaultOnesThroughUpdates) {
    bindColor();
    const std::vector<ColorVertex> red = Quad(1, 0, 0, 1);
    const uint32_t bytes = static_cast<uint32_t>(red.size() * sizeof(ColorVertex));
    gpu::Ref<gpu::Buffer> dynamic = buffer(nullptr, bytes, gpu::kBindVertexBuffer, gpu::Usage::Dynamic);
    gpu::MappedSubresource mapped{};
    // WriteDiscard gives memory whose old contents are not kept, so the copy below fills all of it
    // before unmap.
    ASSERT_EQ(context_->map(dynamic.get(), 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    std::memcpy(mapped.data, red.data(), bytes);
    context_->unmap(dynamic.get(), 0);
    EXPECT_EQ(context_->map(dynamic.get(), 0, gpu::MapType::Read, 0, &mapped), gpu::kInvalidArgument);

    gpu::Buffer* buffers[] = {dynamic.get()};
    const uint32_t stride = sizeof(ColorVertex), offset = 0;
    context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    clear(0, 0, 0, 1);
    context_->draw(4, 0);
    EXPECT_EQ(pixel(2, 2), (Bytes{255, 0, 0, 255}));

    // A default buffer: the colour of the first vertex changed through a box.
    gpu::Ref<gpu::Buffer> fixed = buffer(red.data(), bytes, gpu::kBindVertexBuffer);
    EXPECT_EQ(context_->map(fixed.get(), 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kInvalidArgument);
    const float blue[4] = {0, 0, 1, 1};
    // Boxes on buffers count bytes: the colour of vertex v starts at 24v + 8 and is 16 bytes long,
    // so for vertex 1 the box runs from 32 to 48. The other two axes span one unit. All four
    // vertices are changed, which turns the quad blue.
    for (uint32_t v = 0; v < 4; ++v) {
        const uint32_t left = v * stride + 8;
        const gpu::Box box{left, 0, 0, left + 16, 1, 1};
        context_->updateSubresource(fixed.get(), 0, &box, blue, 0, 0);
    }
    buffers[0] = fixed.get();
    context_->setVertexBuffers(0, 1, buffers, &stride, &offset);
    context_->draw(4, 0);
    EXPECT_EQ(pixel(2, 2), (Bytes{0, 0, 255, 255}));
}

TEST_F(DrawTest, BufferDescriptionsThatCannotBeMadeAreRefused) {
    gpu::Ref<gpu::Buffer> made;
    // One flaw to a row: no size, dynamic without CPU write access, immutable without data, a
    // constant buffer of 24 bytes, which is no multiple of 16, and a structured buffer with an
    // element size of 0.
    const gpu::BufferDesc cases[] = {
        {0, gpu::Usage::Default, gpu::kBindVertexBuffer, 0, 0, 0},
        {16, gpu::Usage::Dynamic, gpu::kBindVertexBuffer, 0, 0, 0},
        {16, gpu::Usage::Immutable, gpu::kBindVertexBuffer, 0, 0, 0},
        {24, gpu::Usage::Default, gpu::kBindConstantBuffer, 0, 0, 0},
        {16, gpu::Usage::Default, gpu::kBindShaderResource, 0, gpu::kMiscBufferStructured, 0},
    };
    for (const gpu::BufferDesc& desc : cases) {
        EXPECT_EQ(device_->createBuffer(desc, nullptr, made.put()), gpu::kInvalidArgument) << desc.byteWidth;
    }
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateBuffer, gpu::kOutOfMemory, 1);
    const gpu::BufferDesc fine{16, gpu::Usage::Default, gpu::kBindConstantBuffer, 0, 0, 0};
    EXPECT_EQ(device_->createBuffer(fine, nullptr, made.put()), gpu::kOutOfMemory);
    EXPECT_EQ(device_->createBuffer(fine, nullptr, made.put()), gpu::kOk);
}

// ---------------------------------------------------------------- other states

TEST_F(DrawTest, ScissorAndViewportLimitTheDraw) {
    bindColor();
    gpu::RasterizerDesc scissored{gpu::FillMode::Solid, gpu::CullMode::Back, false, 0, 0, 0, true, true, false, false};
    gpu::Ref<gpu::RasterizerState> state;
    ASSERT_EQ(device_->createRasterizerState(scissored, state.put()), gpu::kOk);
    context_->setRasterizerState(state.get());
    // Edges, not a size: left 0, top 0, right 4, bottom 2, which admits columns 0 to 3 and rows 0
    // to 1.
    const gpu::Rect rect{0, 0, 4, 2};
    context_->setScissorRects(1, &rect);
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(1, 1, 1, 1));
    EXPECT_EQ(pixel(1, 1), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(5, 1), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 3), (Bytes{0, 0, 0, 255}));

    // Null brings back the default state with the scissor test off. The scissor rectangle is still
    // set and does not reach pixel (6, 6), so the white there proves it is ignored.
    context_->setRasterizerState(nullptr);
    // Here the first two numbers are a corner and the next two a size: the quad is squeezed into
    // columns and rows 4 to 7.
    const gpu::Viewport viewport{4, 4, 4, 4, 0, 1};
    context_->setViewports(1, &viewport);
    clear(0, 0, 0, 1);
    drawColorStrip(Quad(1, 1, 1, 1));
    EXPECT_EQ(pixel(1, 1), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixel(6, 6), (Bytes{255, 255, 255, 255}));
}

TEST_F(DrawTest, DepthTestKeepsTheNearerDraw) {
    gpu::Ref<gpu::Texture2D> depth =
        makeTexture(TextureDesc(Format::D24_UNORM_S8_UINT, kSize, kSize, gpu::kBindDepthStencil));
    gpu::Ref<gpu::DepthStencilView> depthView;
    ASSERT_EQ(device_->createDepthStencilView(depth.get(), nullptr, depthView.put()), gpu::kOk);
    bindColor();
    gpu::RenderTargetView* views[] = {view_.get()};
    context_->setRenderTargets(1, views, depthView.get());
    // 0 is the nearest depth there is, so nothing can be less and the default test turns every
    // draw away.
    context_->clearDepthStencilView(depthView.get(), gpu::kClearDepth, 0.0f, 0);
    clear(0, 0, 0, 1);
    // Depth 0 in the buffer: the default test (less) keeps every pixel.
    drawColorStrip(Quad(1, 1, 1, 1));
    EXPECT_EQ(pixel(3, 3), (Bytes{0, 0, 0, 255}));
    const gpu::DepthStencilOpDesc keep{gpu::StencilOp::Keep, gpu::StencilOp::Keep, gpu::StencilOp::Keep,
                                       gpu::ComparisonFunc::Always};
    // The same quad drawn with the depth test off appears, which shows that the test alone held it
    // back.
    const gpu::DepthStencilDesc off{false, false, gpu::ComparisonFunc::Less, false, 0xFF, 0xFF, keep, keep};
    gpu::Ref<gpu::DepthStencilState> state;
    ASSERT_EQ(device_->createDepthStencilState(off, state.put()), gpu::kOk);
    context_->setDepthStencilState(state.get(), 0);
    drawColorStrip(Quad(1, 1, 1, 1));
    EXPECT_EQ(pixel(3, 3), (Bytes{255, 255, 255, 255}));
}

// ---------------------------------------------------------------- deferred contexts

TEST_F(DrawTest, DeferredContextRecordsDrawsAndMapsThatTheImmediateContextReplays) {
    gpu::Ref<gpu::DeviceContext> deferred;
    ASSERT_EQ(device_->createDeferredContext(0, deferred.put()), gpu::kOk);
    EXPECT_EQ(deferred->getType(), gpu::ContextType::Deferred);
    gpu::Ref<gpu::Shader> vs = shader(ShaderStage::Vertex, programs::kColorVS);
    gpu::Ref<gpu::Shader> ps = shader(ShaderStage::Pixel, programs::kColorPS);
    gpu::Ref<gpu::InputLayout> layout = colorLayout();
    const std::vector<ColorVertex> green = Quad(0, 1, 0, 1);
    const uint32_t bytes = static_cast<uint32_t>(green.size() * sizeof(ColorVertex));
    gpu::Ref<gpu::Buffer> dynamic = buffer(nullptr, bytes, gpu::kBindVertexBuffer, gpu::Usage::Dynamic);

    gpu::MappedSubresource mapped{};
    // The buffer is not touched yet: what is written goes into the recording and reaches the
    // buffer when the list runs.
    ASSERT_EQ(deferred->map(dynamic.get(), 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kOk);
    std::memcpy(mapped.data, green.data(), bytes);
    deferred->unmap(dynamic.get(), 0);
    // The deferred context has state of its own, so programs, layout, buffer, topology and target
    // are all set on it and not taken from context_.
    deferred->setShader(ShaderStage::Vertex, vs.get());
    deferred->setShader(ShaderStage::Pixel, ps.get());
    deferred->setInputLayout(layout.get());
    gpu::Buffer* buffers[] = {dynamic.get()};
    const uint32_t stride = sizeof(ColorVertex), offset = 0;
    deferred->setVertexBuffers(0, 1, buffers, &stride, &offset);
    deferred->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
    gpu::RenderTargetView* views[] = {view_.get()};
    deferred->setRenderTargets(1, views, nullptr);
    const float black[4] = {0, 0, 0, 1};
    deferred->clearRenderTargetView(view_.get(), black);
    deferred->draw(4, 0);

    clear(1, 0, 0, 1);
    EXPECT_EQ(pixel(1, 1), (Bytes{255, 0, 0, 255}));  // nothing ran yet
    gpu::Ref<gpu::CommandList> list;
    // Ends the recording and hands it over as a list that can be run more than once. An immediate
    // context records nothing, so the same call on it below is refused.
    ASSERT_EQ(deferred->finishCommandList(false, list.put()), gpu::kOk);
    gpu::Ref<gpu::CommandList> none;
    EXPECT_EQ(context_->finishCommandList(false, none.put()), gpu::kInvalidArgument);
    context_->executeCommandList(list.get(), false);
    EXPECT_EQ(pixel(1, 1), (Bytes{0, 255, 0, 255}));

    // The immediate context is back to the default state: a draw without
    // programs draws nothing.
    clear(0, 0, 1, 1);
    context_->draw(4, 0);
    EXPECT_EQ(pixel(1, 1), (Bytes{0, 0, 255, 255}));
    // A second run of the same list draws again.
    context_->executeCommandList(list.get(), false);
    EXPECT_EQ(pixel(1, 1), (Bytes{0, 255, 0, 255}));
}

// Takes every block of eight bytes or more that the engine heaps still have,
// large to small, chained through their first words, and gives them back.
class HeapHold {
public:
    void takeAll() {
        // Sizes go down from 64 times the small-block limit by halves to the size of a pointer, as
        // each block has to hold the link to the next. Larger sizes first empty the heap in fewer
        // calls, and the smaller ones then take the gaps left over.
        for (size_t size = kMemSmallBlockThreshold * 64; size >= sizeof(void*); size /= 2) {
            // Sizes above the small-block limit are asked of the main heap; it is switched off
            // again after the loop so that later allocations go where they normally do.
            MemUseMainHeap(size > kMemSmallBlockThreshold);
            // MemAlloc is called until it returns null, the sign that no block of this size is
            // left.
            while (void* block = MemAlloc(size)) {
                *static_cast<void**>(block) = chain_;
                chain_ = block;
            }
        }
        MemUseMainHeap(false);
    }
    // The link is read out of a block before that block is freed, because std::exchange gets its
    // new value first and MemFree runs last. The chain ends up null, so a second call does
    // nothing.
    void giveBack() {
        while (chain_) MemFree(std::exchange(chain_, *static_cast<void**>(chain_)));
    }

private:
    void* chain_ = nullptr;
};

// Work for the GL thread keeps its captures inside itself: on an exhausted
// heap, state set and clears made on the context are still kept and run
// whole (a standard function object takes a heap block for such captures).
void SetStateAndClearOnAnExhaustedHeap(gpu::DeviceContext& context, gpu::RenderTargetView* view,
                                       const std::function<Bytes()>& readBack) {
    HeapHold hold;
    hold.takeAll();
    gpu::RenderTargetView* views[] = {view};
    context.setRenderTargets(1, views, nullptr);
    const float green[4] = {0, 1, 0, 1};
    context.clearRenderTargetView(view, green);
    // Has to come before the read-back, which builds a vector and so allocates.
    hold.giveBack();
    const Bytes pixels = readBack();
    // Leaves with 2 on a wrong colour and 0 on green, which the parent tells apart by exit code.
    // std::_Exit skips destructors and exit handlers, so tearing the device down cannot change the
    // outcome.
    if (pixels.size() < 4 || pixels[0] != 0 || pixels[1] != 255 || pixels[2] != 0 || pixels[3] != 255) std::_Exit(2);
    std::_Exit(0);
}

using DrawDeathTest = DrawTest;
TEST_F(DrawDeathTest, StateAndClearsOnAnExhaustedHeapAreKeptWhole) {
    // This style starts the test program afresh for the child. A plain fork copies just the
    // calling thread, and the child would be without the thread that does the GL work.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The context's state record is made at the first state set: on an
    // exhausted heap that ends the program with a report, never a write
    // through null.
    EXPECT_DEATH(
        {
            HeapHold hold;
            hold.takeAll();
            context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
            std::_Exit(0);
        },
        "Out of memory");
    // Makes the state record while there is still memory, so the child below tests state changes
    // and clears and not the making of the record.
    context_->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    clear(1, 0, 0, 1);
    EXPECT_EXIT(SetStateAndClearOnAnExhaustedHeap(*context_, view_.get(), [this] { return pixel(1, 1); }),
                testing::ExitedWithCode(0), "");
}

TEST_F(DrawTest, LostDeviceMakesNothingAndDrawsNothing) {
    bindColor();
    // Draws once before the loss, so that programs, buffer and target are all bound and the later
    // draw has nothing missing but its device.
    drawColorStrip(Quad(1, 1, 1, 1));
    device_->debugForceDeviceLoss();
    gpu::Ref<gpu::Buffer> made;
    const gpu::BufferDesc desc{16, gpu::Usage::Default, gpu::kBindConstantBuffer, 0, 0, 0};
    EXPECT_EQ(device_->createBuffer(desc, nullptr, made.put()), gpu::kErrorDeviceRemoved);
    gpu::Ref<gpu::Shader> shader;
    EXPECT_EQ(device_->createShader(ShaderStage::Vertex, &programs::kColorVS, sizeof programs::kColorVS, shader.put()),
              gpu::kErrorDeviceRemoved);
    gpu::Ref<gpu::DeviceContext> deferred;
    EXPECT_EQ(device_->createDeferredContext(0, deferred.put()), gpu::kErrorDeviceRemoved);
    context_->draw(4, 0);  // dropped without harm
    gpu::MappedSubresource mapped{};
    // made is still empty, as its creation was refused; the loss is reported ahead of the missing
    // buffer.
    EXPECT_EQ(context_->map(made.get(), 0, gpu::MapType::WriteDiscard, 0, &mapped), gpu::kErrorDeviceRemoved);
}

}  // namespace
}  // namespace gpu_test
