/*
 * Keeps vertex buffers whose storage comes from the engine heap: create makes one without storage,
 * resize swaps the storage without carrying the old contents over, and one plain counter, raised
 * by create and lowered by release, tracks those still alive.
 */
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"

#include "game/wrap/tisk/common/tov_memory.h"

namespace {
int32_t g_LiveBuffers = 0;
}

int32_t tovVertexBufferCreate(clsTovVertexBuffer** out) {
    *out = new clsTovVertexBuffer();
    if (!*out) return 1;
    ++g_LiveBuffers;
    return TOV_OK;
}

int32_t tovVertexBufferResize(clsTovVertexBuffer* buffer, size_t bytes) {
    if (!buffer) return 1;
    tovMemFree(buffer->mStorage);
    buffer->mStorage = tovMemAlloc(bytes, 32, "tov_graphics_vertexbuffer", __LINE__);
    buffer->mSize = buffer->mStorage ? bytes : 0;
    return buffer->mStorage ? TOV_OK : 1;
}

void tovVertexBufferRelease(clsTovVertexBuffer* buffer) {
    if (!buffer) return;
    tovMemFree(buffer->mStorage);
    delete buffer;
    --g_LiveBuffers;
}

int32_t tovGetLiveVertexBufferCount() { return g_LiveBuffers; }
