#pragma once
// The graphics up as the engine starts them, an effect manager made on them
// (no worker threads), and a renderer for the test's own draws.

#include <gtest/gtest.h>

#include "core/memory/delay_delete.h"
#include "core/task.h"
#include "gra/gra_renderer.h"
#include "lumet/lumet_mgr.h"
#include "tests/gra/gra_fixture.h"

namespace lumet_test {

class LumetGpuTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!g_TaskMgr) {
            g_TaskMgr = new Zant::Core::CTaskMgr();
            mOwnsTaskMgr = true;
        }
        ASSERT_TRUE(startGraphics());
        settle();
        mgr = new Zant::Lumet::CLumetMgr(0x40000, 8, 256, 0);
        renderer = new Zant::Gra::Renderer::CGraRenderer;
        renderer->beginFrame();
        mgr->mRenderer = renderer;
    }
    void TearDown() override {
        if (mgr) {
            released();
            delete renderer;
            renderer = nullptr;
            delete mgr;
            mgr = nullptr;
            // What the frame's draws hold goes while its device is still up.
            if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
        }
        GraphicsTest::TearDown();
        if (mOwnsTaskMgr) {
            delete g_TaskMgr;
            g_TaskMgr = nullptr;
        }
    }
    // Lets go of what the test holds on the device before the manager goes.
    virtual void released() {}

    Zant::Lumet::CLumetMgr* mgr = nullptr;
    Zant::Gra::Renderer::CGraRenderer* renderer = nullptr;
    bool mOwnsTaskMgr = false;
};

}  // namespace lumet_test
