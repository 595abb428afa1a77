#pragma once
// The presentation layer's vertex buffers: an object with storage that the
// game fills itself and hands to a draw packet.
//
// Stand-in until the presentation layer's vertex buffers are built: storage
// in the engine heap, released at once instead of through delayed deletion.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t TOV_OK = 0;

class clsTovVertexBuffer {
public:
    // The storage; null when the buffer has none.
    void* mGetStorage() const { return mStorage; }
    bool mHasStorage() const { return mStorage != nullptr; }

    void* mStorage = nullptr;
    size_t mSize = 0;
};

// Creates an empty buffer into *out. Returns TOV_OK, or 1 when it cannot be
// made (*out null).
int32_t tovVertexBufferCreate(clsTovVertexBuffer** out);
// Frees any old storage and allocates `bytes` (32-byte aligned). TOV_OK, or
// non-zero when the storage cannot be had (the buffer is then left empty).
int32_t tovVertexBufferResize(clsTovVertexBuffer* buffer, size_t bytes);
// Releases the buffer and its storage; null is ignored.
void tovVertexBufferRelease(clsTovVertexBuffer* buffer);

// Buffers created and not yet released.
int32_t tovGetLiveVertexBufferCount();
