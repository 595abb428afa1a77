#pragma once
// The presentation layer's vertex buffers and the delayed destruction of
// engine vertex buffers.
//
// stcTovVertexBuffer is a block of CPU memory in which the game's vertex
// arrays and the 3D object files keep their vertices; a draw packet copies
// from it. Engine vertex buffers that the frames in flight may still read
// (those of an unloaded 3D object file) are handed to the engine's
// delayed-deletion manager, which drops them a few frames later.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"

namespace Zant::Gra {
class CGraVertexBuffer;
}
namespace Zant::Core::Memory {
class CDelayDeleteMgr;
}

inline constexpr int32_t TOV_OK = 0;

struct stcTovVertexBuffer {
    void* data;        // the storage, 32-byte aligned; null when none
    uint32_t reserved;  // 0
    uint32_t size;      // bytes of storage; 0 when none
    uint32_t valid;     // 1 while the buffer holds storage
};

// A record without storage into *out. 0, or 1 (and *out null) when the
// record cannot be had.
int32_t tovVertexBufferCreate(stcTovVertexBuffer** out);
// Frees the storage held, then takes `bytes` of new storage: 0 on success; 1
// for a null buffer or when the storage cannot be had (the buffer is then
// left without storage).
int32_t tovVertexBufferAlloc(stcTovVertexBuffer* buffer, size_t bytes);
int32_t tovVertexBufferResize(stcTovVertexBuffer* buffer, size_t bytes);
// Frees the storage: 0, or 1 for a null buffer.
int32_t tovVertexBufferFree(stcTovVertexBuffer* buffer);
// data + offset; null for a null buffer or one without storage.
void* tovVertexBufferGetData(const stcTovVertexBuffer* buffer, uint32_t offset);
// 1 for a null buffer or one without storage, else 0.
int32_t tovVertexBufferIsInvalid(const stcTovVertexBuffer* buffer);
// Frees the storage and the record: 0, or 1 for a null buffer.
int32_t tovVertexBufferDestroy(stcTovVertexBuffer* buffer);
// The game's name for destroying its buffer; null is ignored.
void tovVertexBufferRelease(stcTovVertexBuffer* buffer);

// Records created and not yet destroyed.
int32_t tovGetLiveVertexBufferCount();

// A holder of one counted reference to an engine vertex buffer.
struct VertexBuffer_Data {
    VertexBuffer_Data();
    explicit VertexBuffer_Data(Zant::Gra::CGraVertexBuffer* buffer);
    ~VertexBuffer_Data();
    VertexBuffer_Data(const VertexBuffer_Data&) = delete;
    VertexBuffer_Data& operator=(const VertexBuffer_Data&) = delete;

    Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer> buffer;
};

// Hands the holder (made with new) to the manager: its reference is dropped,
// and the holder deleted, during the manager's (frames + 1)-th per-frame
// update. Without a manager both go at once; a null holder is ignored.
void tovDelayDeleteVertexBuffer(Zant::Core::Memory::CDelayDeleteMgr* manager, VertexBuffer_Data* holder,
                                int32_t frames);
