// The renderer executing its list on the device, read back from a target of
// its own: clears, sorted runs, transforms through the snapshots, parameter
// callbacks, in-pass viewports, draws joined into one, and the split into
// two render jobs on deferred contexts matching the single-thread result
// pixel for pixel.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/job.h"
#include "gra/gra_mesh.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_vertex_format.h"
#include "gra_fixture.h"
#include "gpu_read.h"
#include "tests/platform/gpu/test_programs.h"

namespace gra_test {
namespace {

using namespace Zant::Gra;
using namespace Zant::Gra::Renderer;
namespace programs = gpu_test::programs;
using Zant::Core::intrusive_ptr;

constexpr uint32_t kSize = 16;

struct ColorVertex {
    float x, y;
    float r, g, b, a;
};

// A strip over [left, right] x [bottom, top] in clip space.
std::vector<ColorVertex> Quad(float r, float g, float b, float left = -1, float right = 1, float bottom = -1,
                              float top = 1) {
    return {{left, top, r, g, b, 1}, {right, top, r, g, b, 1}, {left, bottom, r, g, b, 1},
            {right, bottom, r, g, b, 1}};
}

class RendererExec : public GraphicsTest {
protected:
    void SetUp() override {
        savedWorkers = g_WorkerThreadCount;
        g_WorkerThreadCount = 2;  // two render jobs, so the split and the prologue run
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        target = new CGraRenderTarget;
        target->create(0, kSize, kSize, 0);
        ASSERT_NE(target->renderTargetView, nullptr);
        const CGraVertexElement color[] = {{kGraVertexFloat, 2}, {kGraVertexFloat, 4}};
        colorFormat = g_GraVertexFormats->registerFormat(color, 2, "RendererColor");
        const CGraVertexElement position[] = {{kGraVertexFloat, 2}};
        positionFormat = g_GraVertexFormats->registerFormat(position, 1, "RendererPosition");
        colorShader = g_GraShaderMgr->createShader(&programs::kColorVS, &programs::kColorPS,
                                                   sizeof programs::kColorVS, sizeof programs::kColorPS);
        ASSERT_TRUE(colorShader);
        colorShader->setupBlendPreset(0);
        renderer = new CGraRenderer;
        renderer->beginFrame();
    }
    void TearDown() override {
        delete renderer;
        colorShader.reset();
        delete target;
        GraphicsTest::TearDown();
        g_WorkerThreadCount = savedWorkers;
    }

    // Clears the target to (r, g, b) and opens a pass over it.
    void openPass(uint32_t clearRgba = 0xff000000u) {
        renderer->setColorTarget(target, 0);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(clearRgba);
        renderer->setClearFlags(true, false);
        renderer->beginPass();
    }
    void drawQuad(const std::vector<ColorVertex>& quad, float key = 0) {
        renderer->setShader(static_cast<CGraShader*>(colorShader.get()), colorFormat);
        renderer->draw(0, key, quad.data(), nullptr, sizeof(ColorVertex), 4, 4, TopologyTriangleStrip);
    }
    void submit() {
        renderer->submit();
        renderer->beginFrame();
    }
    // B, G, R, A bytes at (x, y), y from the top.
    std::vector<uint8_t> pixel(uint32_t x, uint32_t y) {
        const std::vector<uint8_t> bytes = ReadTextureBytes(target->texture);
        if (bytes.size() < kSize * kSize * 4) return {};
        const size_t at = (size_t{y} * kSize + x) * 4;
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    std::vector<uint8_t> all() { return ReadTextureBytes(target->texture); }

    int32_t savedWorkers = 1;
    CGraRenderTarget* target = nullptr;
    CGraRenderer* renderer = nullptr;
    intrusive_ptr<CGraShaderBase> colorShader;
    int32_t colorFormat = -1, positionFormat = -1;
};

using Bgra = std::vector<uint8_t>;

TEST_F(RendererExec, APassClearsItsTargetWithTheClearColour) {
    openPass(0xff2040c0u);  // red 0xc0, green 0x40, blue 0x20
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(0, 0), (Bgra{0x20, 0x40, 0xc0, 0xff}));
    EXPECT_EQ(pixel(15, 15), (Bgra{0x20, 0x40, 0xc0, 0xff}));
}

TEST_F(RendererExec, SortedRunDrawsKeyThreeDrawsInOrderThenKeyOne) {
    const auto red = Quad(1, 0, 0), green = Quad(0, 1, 0), blue = Quad(0, 0, 1);
    renderer->setParallelSubmit(false);
    openPass();
    drawQuad(red, 1);
    drawQuad(green, 3);
    drawQuad(blue, 3);
    renderer->setSortMode(2);
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(8, 8), (Bgra{0, 0, 255, 255}));  // red drawn last
    renderer->setSortMode(1);
    openPass();
    drawQuad(red, 1);
    drawQuad(green, 3);
    drawQuad(blue, 3);
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(8, 8), (Bgra{255, 0, 0, 255}));  // blue, the later of the key-3 draws, last
}

TEST_F(RendererExec, InPassViewportTakesEffectAtItsDraw) {
    const auto red = Quad(1, 0, 0), green = Quad(0, 1, 0);
    renderer->setParallelSubmit(false);
    openPass();
    drawQuad(red);
    renderer->setViewport(0, 0, 8, 8);  // the top-left quarter
    drawQuad(green);
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(2, 2), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixel(12, 12), (Bgra{0, 0, 255, 255}));
}

TEST_F(RendererExec, DrawBindingsKeepTheirShaderWhenTheArrayGrows) {
    const auto red = Quad(1, 0, 0);
    renderer->setParallelSubmit(false);
    openPass();
    renderer->setShader(static_cast<CGraShader*>(colorShader.get()), colorFormat);
    const int32_t before = colorShader->refCount();
    for (int i = 0; i < 1100; ++i) drawQuad(red);  // past the first 1024 commands
    EXPECT_GT(renderer->currentList->capacity, 1024u);
    // One reference per binding.
    EXPECT_EQ(colorShader->refCount(), before + 1100);
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(8, 8), (Bgra{0, 0, 255, 255}));
}

// Colour set by the parameter callback, position scaled by the world matrix
// from the draw's transform snapshot.
TEST_F(RendererExec, WorldMatrixAndParameterCallbackReachTheShader) {
    intrusive_ptr<CGraShaderBase> constant = g_GraShaderMgr->createShader(
        &programs::kConstantVS, &programs::kConstantPS, sizeof programs::kConstantVS, sizeof programs::kConstantPS);
    ASSERT_TRUE(constant);
    constant->setupBlendPreset(0);
    struct PositionVertex {
        float x, y;
    };
    const PositionVertex strip[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    CGraParameterCallback callback;
    callback.function = [](void*, const intrusive_ptr<CGraShaderParameterBufferBase>& buffer) {
        const float white[4] = {0, 1, 1, 1};
        const float tint[4] = {1, 1, 1, 1};
        SetShaderParameterByName(buffer->shader.get(), buffer.get(), "Color", 0, 4, white, 2);
        SetShaderParameterByName(buffer->shader.get(), buffer.get(), "Tint", 0, 4, tint, 2);
        SetShaderParameterByName(buffer->shader.get(), buffer.get(), "Tint", 0, 4, tint, 0);
    };
    Zant::Core::CMatrix44 half{};
    half.row[0].x = 0.5f;
    half.row[1].y = 0.5f;
    half.row[2].z = 1;
    half.row[3].w = 1;
    renderer->setParallelSubmit(false);
    openPass();
    renderer->setWorldMatrix(half);
    renderer->setShader(static_cast<CGraShader*>(constant.get()), positionFormat);
    renderer->setParameterCallback(callback);
    renderer->draw(0, 0, strip, nullptr, 8, 4, 4, TopologyTriangleStrip);
    renderer->endPass();
    submit();
    EXPECT_EQ(pixel(8, 8), (Bgra{255, 255, 0, 255}));
    EXPECT_EQ(pixel(1, 1), (Bgra{0, 0, 0, 255}));
    renderer->setParameterCallback({});
}

// A dispatch runs the compute program with its parameter buffer: the colour
// constant and the unordered-access view of a target.
TEST_F(RendererExec, DispatchRunsTheComputeProgramOnItsParameters) {
    CGraRenderTarget written;
    written.create(0, kSize, kSize, kRenderTargetUnorderedAccess);
    ASSERT_NE(written.unorderedAccessView, nullptr);
    intrusive_ptr<CGraShaderBase> fill = g_GraShaderMgr->createComputeShader(&programs::kFillCS, sizeof programs::kFillCS);
    ASSERT_TRUE(fill);
    fill->setup(nullptr);
    intrusive_ptr<CGraShaderParameterBuffer> parameters = CGraShaderParameterBuffer::createForFrame(fill.get());
    ASSERT_TRUE(parameters);
    const float red[4] = {1, 0, 0, 1};
    SetShaderParameterByName(fill.get(), parameters.get(), "Color", 0, 4, red, 2);
    SetShaderUavTextureByName(fill.get(), parameters.get(), "Output", written.unorderedAccessView, 2);
    renderer->setParallelSubmit(false);
    renderer->addDispatch(parameters, 2, 4, 1);  // the left half: 8 x 16 threads
    // The context is cleared after it: a pass that follows still draws.
    const auto green = Quad(0, 1, 0);  // read when the list is executed
    openPass();
    drawQuad(green);
    renderer->endPass();
    submit();
    const std::vector<uint8_t> bytes = ReadTextureBytes(written.texture);
    ASSERT_EQ(bytes.size(), size_t{kSize} * kSize * 4);
    const auto at = [&](uint32_t x, uint32_t y) {
        const size_t offset = (size_t{y} * kSize + x) * 4;
        return Bgra(bytes.begin() + static_cast<ptrdiff_t>(offset), bytes.begin() + static_cast<ptrdiff_t>(offset) + 4);
    };
    EXPECT_EQ(at(0, 0), (Bgra{0, 0, 255, 0}));
    EXPECT_EQ(at(7, 15), (Bgra{0, 0, 255, 7 + 16 * 15}));
    EXPECT_EQ(at(8, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(pixel(8, 8), (Bgra{0, 255, 0, 255}));
}

// A pixel program with unordered access draws into its view alone: the
// pass's own target keeps its clear colour.
TEST_F(RendererExec, PixelProgramWithUnorderedAccessDrawsIntoItsView) {
    CGraRenderTarget written;
    written.create(0, kSize, kSize, kRenderTargetUnorderedAccess);
    ASSERT_NE(written.unorderedAccessView, nullptr);
    intrusive_ptr<CGraShaderBase> store = g_GraShaderMgr->createShader(
        &programs::kColorVS, &programs::kStoreColorPS, sizeof programs::kColorVS, sizeof programs::kStoreColorPS);
    ASSERT_TRUE(store);
    store->setupBlendPreset(0);
    CGraParameterCallback callback;
    callback.context = written.unorderedAccessView;
    callback.function = [](void* view, const intrusive_ptr<CGraShaderParameterBufferBase>& buffer) {
        SetShaderUavTextureByName(buffer->shader.get(), buffer.get(), "Output",
                                  static_cast<GraShaderUavTexture*>(view), 2);
    };
    const auto blue = Quad(0, 0, 1);
    renderer->setParallelSubmit(false);
    openPass(0xff000000u);
    renderer->setShader(static_cast<CGraShader*>(store.get()), colorFormat);
    renderer->setParameterCallback(callback);
    renderer->draw(0, 0, blue.data(), nullptr, sizeof(ColorVertex), 4, 4, TopologyTriangleStrip);
    renderer->setParameterCallback({});
    renderer->endPass();
    submit();
    const std::vector<uint8_t> bytes = ReadTextureBytes(written.texture);
    ASSERT_EQ(bytes.size(), size_t{kSize} * kSize * 4);
    EXPECT_EQ(Bgra(bytes.begin(), bytes.begin() + 4), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(Bgra(bytes.end() - 4, bytes.end()), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(pixel(8, 8), (Bgra{0, 0, 0, 255}));
}

// User-memory draws that differ in nothing but their vertices are drawn as
// one, in their order: strips become lists whose every triangle keeps its
// facing (with back faces culled the whole quad shows), later triangles
// cover earlier ones, and a change of state or shader between draws starts
// another draw. What shows is what the draws one by one give.
TEST_F(RendererExec, DrawsThatDifferOnlyInTheirVerticesAreDrawnAsOneInTheirOrder) {
    const Bgra red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255};
    struct Case {
        const char* name;
        bool cullBackFaces;
        bool otherStateFromTheThird;  // the third and fourth quads with another winding
        uint64_t joined;
    };
    const Case cases[] = {
        {"four quarters", false, false, 3},
        {"four quarters, back faces culled", true, false, 3},
        {"another state from the third", false, true, 2},
    };
    // The draws read their vertices at the submit: kept until then.
    const auto topLeft = Quad(1, 0, 0, -1, 0, 0, 1), topRight = Quad(0, 1, 0, 0, 1, 0, 1);
    const auto bottomLeft = Quad(0, 0, 1, -1, 0, -1, 0), bottomRight = Quad(1, 1, 1, 0, 1, -1, 0);
    renderer->setParallelSubmit(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPass(0xff000000u);
        renderer->renderState.setCullMode(c.cullBackFaces ? 2 : 0);
        drawQuad(topLeft);
        drawQuad(topRight);
        // Another winding, which changes nothing without culling: the last
        // two are drawn in a draw of their own.
        renderer->renderState.setWinding(c.otherStateFromTheThird ? 1 : 0);
        drawQuad(bottomLeft);
        drawQuad(bottomRight);
        renderer->endPass();
        renderer->renderState.setWinding(0);
        renderer->renderState.setCullMode(0);
        const uint64_t before = renderer->batchedDraws.load();
        submit();
        EXPECT_EQ(renderer->batchedDraws.load() - before, c.joined);
        EXPECT_EQ(pixel(3, 3), red);
        EXPECT_EQ(pixel(12, 3), green);
        EXPECT_EQ(pixel(3, 12), blue);
        EXPECT_EQ(pixel(12, 12), white);
        // Both triangles of each quad: the corners on either side of its
        // diagonal.
        EXPECT_EQ(pixel(0, 7), red);
        EXPECT_EQ(pixel(7, 0), red);
        EXPECT_EQ(pixel(15, 8), white);
        EXPECT_EQ(pixel(8, 15), white);
    }

    // Overlapping: the later draw covers the earlier one within the batch.
    const auto whole = Quad(1, 0, 0), lower = Quad(0, 0, 1, -1, 1, -1, 0);
    openPass(0xff000000u);
    drawQuad(whole);
    drawQuad(lower);
    renderer->endPass();
    const uint64_t before = renderer->batchedDraws.load();
    submit();
    EXPECT_EQ(renderer->batchedDraws.load() - before, 1u);
    EXPECT_EQ(pixel(8, 3), red);
    EXPECT_EQ(pixel(8, 12), blue);

    // Another shader between the draws: each is drawn alone.
    intrusive_ptr<CGraShaderBase> other = g_GraShaderMgr->createShader(
        &programs::kColorVS, &programs::kColorPS, sizeof programs::kColorVS, sizeof programs::kColorPS);
    ASSERT_TRUE(other);
    other->setupBlendPreset(0);
    const auto lowerGreen = Quad(0, 1, 0, -1, 1, -1, 0);
    openPass(0xff000000u);
    drawQuad(whole);
    renderer->setShader(static_cast<CGraShader*>(other.get()), colorFormat);
    renderer->draw(0, 0, lowerGreen.data(), nullptr, sizeof(ColorVertex), 4, 4, TopologyTriangleStrip);
    renderer->endPass();
    const uint64_t separate = renderer->batchedDraws.load();
    submit();
    EXPECT_EQ(renderer->batchedDraws.load(), separate);
    EXPECT_EQ(pixel(8, 3), red);
    EXPECT_EQ(pixel(8, 12), green);
}

// The frame: a clear pass, stripes of quads each in its own pass part with
// in-pass viewport changes; long enough to go to two render jobs.
class RendererJobs : public RendererExec {
protected:
    void recordFrame() {
        openPass(0xff101010u);
        for (int i = 0; i < 8; ++i) {
            drawQuad(quads[i]);
            if (i == 4) renderer->setViewport(8, 0, 8, 16);  // right half only from here
        }
        renderer->endPass();
    }
    void SetUp() override {
        RendererExec::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int i = 0; i < 8; ++i) {
            const float top = 1.0f - static_cast<float>(i) * 0.25f;
            quads.push_back(Quad(static_cast<float>(i) / 8.0f, 1.0f - static_cast<float>(i) / 8.0f, 0.5f, -1, 1,
                                 top - 0.5f, top));
        }
    }
    std::vector<std::vector<ColorVertex>> quads;
};

TEST_F(RendererJobs, TwoRenderJobsDrawWhatOneThreadDraws) {
    renderer->setParallelSubmit(false);
    recordFrame();
    submit();
    EXPECT_EQ(renderer->lastSubmitJobs, 0u);
    const std::vector<uint8_t> single = all();
    ASSERT_FALSE(single.empty());

    openPass(0xffffffffu);  // another clear between, so a stale image cannot pass
    renderer->endPass();
    submit();

    renderer->setParallelSubmit(true);
    recordFrame();
    ASSERT_GT(renderer->currentList->count, 6u);
    submit();
    EXPECT_EQ(renderer->lastSubmitJobs, 2u);
    EXPECT_EQ(all(), single);
    // A stripe drawn after the in-pass viewport change stays in the right half.
    EXPECT_NE(pixel(12, 14), (Bgra{0x10, 0x10, 0x10, 0xff}));
    EXPECT_EQ(pixel(2, 14), (Bgra{0x10, 0x10, 0x10, 0xff}));
}

// One mesh drawn by both render jobs, the first time its vertices are used.
// The first job is held (by a parameter callback of a draw before its mesh
// draw) until the second has drawn the mesh: the first job's context replays
// first, and its draw must find the vertices there.
TEST_F(RendererJobs, AMeshDrawnInBothJobsHasItsVerticesForTheJobReplayedFirst) {
    intrusive_ptr<CGraMesh> mesh = CreateStructuredMesh(g_GraVertexFormats->getFormat(colorFormat), 4,
                                                        kGraTriangleStrip, kGraMemoryStatic);
    ASSERT_TRUE(mesh && mesh->vertexBuffer);
    auto* vertices = static_cast<ColorVertex*>(mesh->vertexBuffer->lock());
    ASSERT_NE(vertices, nullptr);
    const auto green = Quad(0, 1, 0);
    std::memcpy(vertices, green.data(), sizeof(ColorVertex) * green.size());
    intrusive_ptr<CGraMeshInstance> instance = GraUtilCreateMeshInstance(colorShader.get(), mesh.get(), true);
    ASSERT_TRUE(instance && instance->parameters);

    static std::atomic<int> s_SecondDrewMesh;
    s_SecondDrewMesh = 0;
    CGraParameterCallback waitForSecond;
    waitForSecond.function = [](void*, const intrusive_ptr<CGraShaderParameterBufferBase>&) {
        // Bounded: should the jobs share one thread, the first goes on.
        for (int i = 0; i < 2000 && s_SecondDrewMesh.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    CGraParameterCallback secondDrewMesh;
    secondDrewMesh.function = [](void*, const intrusive_ptr<CGraShaderParameterBufferBase>&) {
        s_SecondDrewMesh = 1;
    };
    const auto nothing = Quad(1, 0, 0, 0, 0, 0, 0);  // no area

    // Job 0: viewport, scissor, targets, pass, the held draw, the mesh over
    // the target. Job 1: the mesh in the right half (the viewport change
    // goes with it), the releasing draw, three more draws, the end of the
    // pass.
    openPass();
    renderer->setParameterCallback(waitForSecond);
    drawQuad(nothing);
    renderer->setParameterCallback({});
    renderer->drawMeshInstance(0, 0, instance, instance->parameters);
    renderer->setViewport(8, 0, 8, 16);
    renderer->drawMeshInstance(0, 0, instance, instance->parameters);
    renderer->setParameterCallback(secondDrewMesh);
    drawQuad(nothing);
    renderer->setParameterCallback({});
    for (int i = 0; i < 3; ++i) drawQuad(nothing);
    renderer->endPass();
    const std::vector<CGraRenderCommand*> order = renderer->sortedCommands();
    const auto jobs = CGraRenderer::splitJobs(order, 2);
    ASSERT_EQ(order[jobs[0].start + jobs[0].count - 1]->type, CmdDrawMeshInstance);
    ASSERT_EQ(order[jobs[1].start]->type, CmdDrawMeshInstance);
    submit();
    ASSERT_EQ(renderer->lastSubmitJobs, 2u);
    EXPECT_EQ(pixel(3, 8), (Bgra{0, 255, 0, 255})) << "the job replayed first drew the mesh without its vertices";
    EXPECT_EQ(pixel(12, 8), (Bgra{0, 255, 0, 255}));
}

TEST_F(RendererJobs, ThreeCommandsPerJobStayOnTheCallingThread) {
    // 2 jobs: 6 commands run on the calling thread, 7 go to jobs.
    openPass();  // set targets, viewport, scissor, begin pass: 4 commands
    drawQuad(quads[0]);
    renderer->endPass();
    EXPECT_EQ(renderer->currentList->count, 6u);
    submit();
    EXPECT_EQ(renderer->lastSubmitJobs, 0u);
    renderer->setColorTarget(nullptr, 0);
    openPass();
    drawQuad(quads[0]);
    drawQuad(quads[1]);
    renderer->endPass();
    EXPECT_EQ(renderer->currentList->count, 7u);
    submit();
    EXPECT_EQ(renderer->lastSubmitJobs, 2u);
}

TEST_F(RendererJobs, AfterDeviceRecreationJobsUseContextsOfTheNewDevice) {
    recordFrame();
    submit();
    ASSERT_EQ(renderer->lastSubmitJobs, 2u);
    for (int i = 0; i < 4; ++i) g_GraMgr->present();  // context arrays back to the pool
    ASSERT_EQ(g_GraMgr->recreateDevice(g_GraMgr->windowWidth, g_GraMgr->windowHeight, false), platform::gpu::kOk);
    for (auto* array : g_GraMgr->contextPool) EXPECT_EQ(array->deviceGeneration, g_GraMgr->deviceGeneration);
    recordFrame();
    submit();
    EXPECT_EQ(renderer->lastSubmitJobs, 2u);
    EXPECT_EQ(pixel(2, 0)[3], 0xff);
    for (auto* array : g_GraMgr->frameContexts[g_GraMgr->frameIndex])
        EXPECT_EQ(array->deviceGeneration, g_GraMgr->deviceGeneration);
}

}  // namespace
}  // namespace gra_test
