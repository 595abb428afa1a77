#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"

#include "core/memory/delay_delete.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "gra/gra_buffer.h"
#include "gra/gra_frame_heap.h"

namespace {

constexpr size_t kRecordAlignment = 16;
constexpr size_t kStorageAlignment = 32;

int32_t g_LiveBuffers = 0;

// Storage comes from the graphics heap; before the graphics are up (tools,
// tests without a device) from the engine heap.
void* AllocStorage(size_t bytes) {
    if (g_GraFrameHeap) return tovGraphicsHeapAlloc(bytes, kStorageAlignment);
    return tovMemAlloc(bytes, kStorageAlignment, __FILE__, __LINE__);
}

void FreeStorage(stcTovVertexBuffer* buffer) {
    if (buffer->valid) {
        if (g_GraFrameHeap && g_GraFrameHeap->inStaticRegion(buffer->data)) {
            tovGraphicsHeapFree(buffer->data);
        } else {
            tovMemFree(buffer->data);
        }
    }
    buffer->data = nullptr;
    buffer->size = 0;
    buffer->valid = 0;
}

}  // namespace

int32_t tovVertexBufferCreate(stcTovVertexBuffer** out) {
    if (!out) return 1;
    auto* buffer = static_cast<stcTovVertexBuffer*>(
        tovMemAlloc(sizeof(stcTovVertexBuffer), kRecordAlignment, __FILE__, __LINE__));
    *out = buffer;
    if (!buffer) return 1;
    *buffer = stcTovVertexBuffer{nullptr, 0, 0, 0};
    ++g_LiveBuffers;
    return TOV_OK;
}

int32_t tovVertexBufferAlloc(stcTovVertexBuffer* buffer, size_t bytes) {
    if (!buffer) return 1;
    FreeStorage(buffer);
    if (bytes > UINT32_MAX) return 1;
    void* data = AllocStorage(bytes);
    if (!data) return 1;
    buffer->data = data;
    buffer->size = static_cast<uint32_t>(bytes);
    buffer->valid = 1;
    return TOV_OK;
}

int32_t tovVertexBufferResize(stcTovVertexBuffer* buffer, size_t bytes) { return tovVertexBufferAlloc(buffer, bytes); }

int32_t tovVertexBufferFree(stcTovVertexBuffer* buffer) {
    if (!buffer) return 1;
    FreeStorage(buffer);
    return TOV_OK;
}

void* tovVertexBufferGetData(const stcTovVertexBuffer* buffer, uint32_t offset) {
    if (!buffer || !buffer->valid) return nullptr;
    return static_cast<uint8_t*>(buffer->data) + offset;
}

int32_t tovVertexBufferIsInvalid(const stcTovVertexBuffer* buffer) { return !buffer || !buffer->valid ? 1 : 0; }

int32_t tovVertexBufferDestroy(stcTovVertexBuffer* buffer) {
    if (!buffer) return 1;
    FreeStorage(buffer);
    tovMemFree(buffer);
    --g_LiveBuffers;
    return TOV_OK;
}

void tovVertexBufferRelease(stcTovVertexBuffer* buffer) { tovVertexBufferDestroy(buffer); }

int32_t tovGetLiveVertexBufferCount() { return g_LiveBuffers; }

// ---------------------------------------------------------------- delayed deletion

VertexBuffer_Data::VertexBuffer_Data() = default;
VertexBuffer_Data::VertexBuffer_Data(Zant::Gra::CGraVertexBuffer* engineBuffer) : buffer(engineBuffer) {}
VertexBuffer_Data::~VertexBuffer_Data() = default;

void tovDelayDeleteVertexBuffer(Zant::Core::Memory::CDelayDeleteMgr* manager, VertexBuffer_Data* holder,
                                int32_t frames) {
    if (!holder) return;
    if (!manager) {
        delete holder;
        return;
    }
    // Entries come from the manager's free list of this entry type.
    manager->push<Zant::Core::Memory::CDelayDeleteMgr::CDelayDelete<VertexBuffer_Data>>(holder, frames);
}
