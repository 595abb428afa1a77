#include "gra/gra_init.h"

#include "core/memory/async_memory.h"
#include "core/memory/delay_delete.h"
#include "core/memory/heap.h"
#include "gra/gra_renderer.h"
#include "core/task.h"
#include "gra/gra_deferred_free.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"
// ---- shaders, vertex formats and buffers
#include "gra/gra_buffer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_vertex_format.h"

using Zant::Gra::CGraFrameHeap;

namespace {

constexpr uint32_t kRefreshRate = 60;

template <class T>
void Destroy(T*& global) {
    delete global;
    global = nullptr;
}

}  // namespace

GraInitParams* InitGraParams(GraInitParams* params) {
    params->staticRegionSize = 1024;
    params->dynamicRegionSize = 384;
    params->generalArenaSize = 32;
    params->recordArenaSize = 16;
    params->renderWidth = 1920;
    params->renderHeight = 1080;
    params->screenMode = 0;
    params->windowParameter = nullptr;
    params->lowestFeatureLevel = 6;
    params->highestFeatureLevel = 0;
    params->title = "";
    params->iconResource = 0;
    params->cursorResource = 0;
    params->vsync = 1;
    params->resizeHandling = 0;
    params->windowFlag = 1;
    return params;
}

int InitGra(const GraInitParams* params) {
    GraInitParams defaults;
    if (!params) params = InitGraParams(&defaults);

    g_GraFrameHeap = new CGraFrameHeap(params->staticRegionSize, params->dynamicRegionSize);
    // Frees queued to the asynchronous memory thread may be frame-heap blocks.
    if (g_AsyncMemory) g_AsyncMemory->setFreeRoutine(&CGraFrameHeap::free);
    g_GraFrameAllocator = new Zant::Gra::CGraFrameAllocator(params->generalArenaSize, params->recordArenaSize);
    g_GraVertexFormats = new Zant::Gra::CGraVertexFormatRegistry();
    g_GraDeferredFree = new Zant::Gra::CGraDeferredFree();
    g_GraShaderMgr = new Zant::Gra::CGraShaderMgr();
    // ---- the first vertex format, id 0
    if (g_GraVertexFormats) {
        const Zant::Gra::CGraVertexElement clearV[] = {{Zant::Gra::kGraVertexFloat, 2}};
        g_GraVertexFormats->registerFormat(clearV, 1, "ClearV");
    }
    // What this thread bound for an earlier device means nothing now.
    Zant::Gra::ResetShaderBindings();
    Zant::Gra::Renderer::ResetThreadDrawCache();
    Zant::Gra::ResetParameterBufferBindings();

    g_GraMgr = new Zant::Gra::CGraMgr();
    // Before the device set-up: the main render targets show themselves
    // through textures from its pool.
    g_GraTexMgr = new Zant::Gra::CGraTexMgr();
    bool up = false;
    if (g_GraMgr) {
        g_GraMgr->title = params->title;
        g_GraMgr->vsync = params->vsync;
        g_GraMgr->iconResource = params->iconResource;
        g_GraMgr->cursorResource = params->cursorResource;
        g_GraMgr->resizeHandling = params->resizeHandling;
        up = g_GraMgr->init(params->windowParameter, params->renderWidth, params->renderHeight, params->renderWidth,
                            params->renderHeight, params->screenMode, params->lowestFeatureLevel,
                            params->highestFeatureLevel, kRefreshRate, params->windowFlag);
    }
    if (up) Zant::Gra::InitSequentialIndexBuffer();
    if (up) Zant::Gra::CGraWindowThreadAccess::Open();
    return up ? 0 : -1;
}

int UpdateGra() {
    if (g_GraMgr) g_GraMgr->update();
    if (g_GraDeferredFree) g_GraDeferredFree->update();
    if (g_GraTexMgr) g_GraTexMgr->update();
    if (g_GraFrameAllocator) g_GraFrameAllocator->reset(true);
    if (g_GraShaderMgr) g_GraShaderMgr->update();
    return 0;
}

int TermGra() {
    // The window thread's hooks let go of the manager before anything goes.
    Zant::Gra::CGraWindowThreadAccess::CloseAndWait();
    Zant::Gra::TermSequentialIndexBuffers();
    // ---- shaders: the thread's bindings, the shared samplers and the cached
    // constant buffers hold device objects, which must not outlive the device.
    Zant::Gra::ResetShaderBindings();
    Zant::Gra::ResetParameterBufferBindings();
    Destroy(g_GraShaderMgr);
    Zant::Gra::ReleaseParameterBufferSamplers();
    Zant::Gra::Renderer::ReleaseRasterizerStates();
    Zant::Gra::g_GraNativeBufferCache.flush();
    Destroy(g_GraDeferredFree);  // its pending entries go with the heaps
    Destroy(g_GraVertexFormats);
    Destroy(g_GraFrameAllocator);
    Destroy(g_GraMgr);
    Destroy(g_GraTexMgr);
    // Pending delayed releases of graphics objects run now.
    if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
    if (g_TaskMgr) g_TaskMgr->update();
    // Parameter buffers released just now put their constant buffers back
    // into the cache: they belong to the device that is gone.
    Zant::Gra::g_GraNativeBufferCache.flush();
    // No queued free may reach the frame heap once it is gone.
    if (g_AsyncMemory) {
        g_AsyncMemory->setFreeRoutine(&MemFree);
        g_AsyncMemory->waitIdle();
    }
    Destroy(g_GraFrameHeap);
    return 0;
}
