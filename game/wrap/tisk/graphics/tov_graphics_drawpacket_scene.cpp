/*
 * Gives the packet code plain answers about textures, camera, lights and frame memory, each
 * fetched at the moment of the call. The texture functions take a null handle and answer a neutral
 * value for it. The view and projection matrices come back as copies; the vectors and the
 * view-projection come back as the context's own pointers, which the caller does not own.
 */
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket_scene.h"

#include <cstring>

#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_tex.h"

namespace tov_packet {

uint32_t FrameCount(const clsTovTexture* texture) {
    return texture ? static_cast<uint32_t>(texture->mFrames.size()) : 0;
}

// An index past the end gives the last frame: with 4 frames, index 9 gives frame 3. The pointer is
// borrowed from the texture's own reference.
Zant::Gra::CGraTex* Frame(const clsTovTexture* texture, uint32_t index) {
    const uint32_t count = FrameCount(texture);
    if (count == 0) return nullptr;
    return texture->mFrames[index < count ? index : count - 1].get();
}

bool IsLoading(const clsTovTexture* texture) {
    // Written by the loader's thread; read again on every look.
    return texture && *static_cast<void* const volatile*>(&texture->mPendingLoad) != nullptr;
}

int32_t Width(const clsTovTexture* texture) { return texture ? texture->mWidth : 0; }
int32_t Height(const clsTovTexture* texture) { return texture ? texture->mHeight : 0; }
int32_t CaptureKind(const clsTovTexture* texture) { return texture ? texture->mCaptureKind : 0; }
int32_t Filter(const clsTovTexture* texture) { return texture ? texture->mFilter : 1; }

// 0 stands for "no first frame".
uint32_t FirstFrameFormat(const clsTovTexture* texture) {
    Zant::Gra::CGraTex* frame = Frame(texture, 0);
    return frame ? frame->formatCode : 0;
}

Zant::Core::CMatrix44 ViewMatrix() {
    Zant::Core::CMatrix44 m;
    std::memcpy(&m, tovGetViewMatrix(), sizeof m);
    return m;
}

Zant::Core::CMatrix44 ProjectionMatrix() {
    Zant::Core::CMatrix44 m;
    std::memcpy(&m, tovGetProjectionMatrix(), sizeof m);
    return m;
}

const float* ViewProjMatrixT() { return tovGetViewProjMatrixT(); }
const float* ViewDirection() { return tovGetViewDirection(); }
const float* LightDirection() { return tovGetLightDirection(); }

// Any index but 0 and 1 gives the third colour, so a wrong index goes unnoticed.
const float* LightColor(int32_t index) {
    switch (index) {
        case 0: return tovGetLightColor();
        case 1: return tovGetLightColor2();
        default: return tovGetLightColor3();
    }
}

void* DrawBufferAlloc(uint64_t size, uint64_t alignment) { return tovDrawBufferAlloc(size, alignment); }

}  // namespace tov_packet
