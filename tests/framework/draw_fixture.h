#pragma once
// The graphics up with the graphics utilities, a renderer drawing into a
// target of the test's own in pixel coordinates (x right, y down, z from 0
// to 1), and the target read back; the renderer's recorded draws can be
// read before they are submitted.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/task.h"
#include "core/memory/delay_delete.h"
#include "framework/gra_util.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace framework_test {

// A "GraUtil_VCT" vertex.
struct VctVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct RecordedDraw {
    std::vector<VctVertex> vertices;
    float primaryKey;
    uint8_t topology;
};

class DrawTest : public gra_test::GraphicsTest {
protected:
    static constexpr uint32_t kWidth = 128;
    static constexpr uint32_t kHeight = 64;

    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!g_TaskMgr) {
            g_TaskMgr = new Zant::Core::CTaskMgr();
            mOwnsTaskMgr = true;
        }
        ASSERT_TRUE(startGraphics());
        settle();
        InitGraUtil();
        target = new Zant::Gra::Renderer::CGraRenderTarget;
        target->create(0, kWidth, kHeight, 0);
        ASSERT_NE(target->renderTargetView, nullptr);
        renderer = new Zant::Gra::Renderer::CGraRenderer;
        renderer->beginFrame();
        g_GraUtilRenderer = renderer;
    }
    void TearDown() override {
        if (renderer) {
            g_GraUtilRenderer = nullptr;
            delete renderer;
            renderer = nullptr;
            released();
            // What the frame's draws hold goes while its device is still up.
            if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
            TermGraUtil();
            delete target;
            target = nullptr;
        }
        GraphicsTest::TearDown();
        if (mOwnsTaskMgr) {
            delete g_TaskMgr;
            g_TaskMgr = nullptr;
        }
    }

    // Clears the target to black and opens a pass over it.
    void openPass() {
        renderer->setColorTarget(target, 0);
        renderer->setViewportToTarget(0, 0);
        renderer->setClearColor(0xff000000u);
        renderer->setClearFlags(true, false);
        renderer->beginPass();
        Zant::Core::CMatrix44 identity{};
        identity.row[0].x = identity.row[1].y = identity.row[2].z = identity.row[3].w = 1;
        Zant::Core::CMatrix44 pixelsToClip{};
        pixelsToClip.row[0].x = 2.0f / kWidth;
        pixelsToClip.row[1].y = -2.0f / kHeight;
        pixelsToClip.row[2].z = 1;
        pixelsToClip.row[3] = {-1, 1, 0, 1};
        renderer->setViewMatrix(identity);
        renderer->setWorldMatrix(identity);
        renderer->setProjectionMatrix(pixelsToClip);
    }
    // Lets go of what the test holds on the device before the graphics stop.
    virtual void released() {}
    // The draws recorded in the open pass, in order.
    std::vector<RecordedDraw> recordedDraws() const {
        std::vector<RecordedDraw> draws;
        const auto& list = renderer->lists[0];
        for (uint64_t i = 0; i < list.count; ++i) {
            const auto& command = list.commands[i];
            if (command.type != Zant::Gra::Renderer::CmdDraw) continue;
            RecordedDraw draw;
            const auto* vertices = static_cast<const VctVertex*>(command.draw.vertices);
            if (vertices) draw.vertices.assign(vertices, vertices + command.draw.vertexCount);
            draw.primaryKey = command.draw.primaryKey;
            draw.topology = command.draw.topology;
            draws.push_back(std::move(draw));
        }
        return draws;
    }
    // Ends the pass and runs it.
    void finish() {
        renderer->endPass();
        renderer->submit();
        renderer->beginFrame();
        pixels = gra_test::ReadTextureBytes(target->texture);
    }
    // The pixel at (x, y) as 0xAARRGGBB.
    uint32_t at(uint32_t x, uint32_t y) const {
        const size_t i = (size_t{y} * kWidth + x) * 4;
        if (i + 4 > pixels.size()) return 0xdeadbeefu;
        return uint32_t{pixels[i]} | uint32_t{pixels[i + 1]} << 8 | uint32_t{pixels[i + 2]} << 16 |
               uint32_t{pixels[i + 3]} << 24;
    }
    uint32_t rgb(uint32_t x, uint32_t y) const { return at(x, y) & 0xffffffu; }

    Zant::Gra::Renderer::CGraRenderTarget* target = nullptr;
    Zant::Gra::Renderer::CGraRenderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
    bool mOwnsTaskMgr = false;
};

}  // namespace framework_test
