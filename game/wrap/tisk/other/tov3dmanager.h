#pragma once
// The presentation layer's 3D manager: model rows, their textures and vertex
// buffers, and the render state 3D draws are queued with.
//
// Stand-in until the presentation layer's 3D manager is built: no rows, and
// a frame step that only counts its three buffers round.

#include <cstdint>

struct stcTovRenderState {
    uint32_t flags;
};

class clsTov3DManager {
public:
    // The render state 3D draw packets are queued with.
    const stcTovRenderState* mGetRenderState() const { return &mRenderState; }

    stcTovRenderState mRenderState{};
    int32_t mBufferIndex = 0;  // 0-2
};

// Made by the presentation layer's start-up; null outside it.
extern clsTov3DManager* g_Tov3DManager;

// The 3D manager's per-frame step.
void tov3DManagerFrame();
