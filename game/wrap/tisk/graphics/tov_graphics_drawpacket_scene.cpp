#include "game/wrap/tisk/graphics/tov_graphics_drawpacket_scene.h"

#include "gra/gra_frame_allocator.h"
#include "gra/gra_tex.h"

namespace tov_packet {

// The texture handle's fields, read where the handle has them.
template <class T>
uint32_t FrameCountOf(const T* t) {
    if constexpr (requires { t->mFrames.size(); }) {
        return t ? static_cast<uint32_t>(t->mFrames.size()) : 0;
    } else {
        (void)t;
        return 0;
    }
}

template <class T>
Zant::Gra::CGraTex* FrameOf(const T* t, uint32_t index) {
    if constexpr (requires { t->mFrames[0].get(); }) {
        const uint32_t count = FrameCountOf(t);
        if (count == 0) return nullptr;
        return t->mFrames[index < count ? index : count - 1].get();
    } else {
        (void)t;
        (void)index;
        return nullptr;
    }
}

template <class T>
bool IsLoadingOf(const T* t) {
    if constexpr (requires { t->mPendingLoad; }) {
        return t && *static_cast<void* const volatile*>(static_cast<const void*>(&t->mPendingLoad)) != nullptr;
    } else {
        (void)t;
        return false;
    }
}

template <class T>
int32_t WidthOf(const T* t) {
    if constexpr (requires { t->mWidth; }) {
        return t ? t->mWidth : 0;
    } else {
        (void)t;
        return 0;
    }
}

template <class T>
int32_t HeightOf(const T* t) {
    if constexpr (requires { t->mHeight; }) {
        return t ? t->mHeight : 0;
    } else {
        (void)t;
        return 0;
    }
}

template <class T>
int32_t CaptureKindOf(const T* t) {
    if constexpr (requires { t->mCaptureKind; }) {
        return t ? t->mCaptureKind : 0;
    } else {
        (void)t;
        return 0;
    }
}

template <class T>
int32_t FilterOf(const T* t) {
    if constexpr (requires { t->mFilter; }) {
        return t ? t->mFilter : 1;
    } else {
        (void)t;
        return 1;
    }
}

uint32_t FrameCount(const clsTovTexture* t) { return FrameCountOf(t); }
Zant::Gra::CGraTex* Frame(const clsTovTexture* t, uint32_t index) { return FrameOf(t, index); }
bool IsLoading(const clsTovTexture* t) { return IsLoadingOf(t); }
int32_t Width(const clsTovTexture* t) { return WidthOf(t); }
int32_t Height(const clsTovTexture* t) { return HeightOf(t); }
int32_t CaptureKind(const clsTovTexture* t) { return CaptureKindOf(t); }
int32_t Filter(const clsTovTexture* t) { return FilterOf(t); }

uint32_t FirstFrameFormat(const clsTovTexture* t) {
    Zant::Gra::CGraTex* frame = FrameCount(t) ? Frame(t, 0) : nullptr;
    return frame ? frame->formatCode : 0;
}

namespace {

Zant::Core::CMatrix44 Identity() {
    Zant::Core::CMatrix44 m{};
    m.row[0].x = m.row[1].y = m.row[2].z = m.row[3].w = 1.0f;
    return m;
}

const Zant::Core::CMatrix44 kIdentity = Identity();
const float kIdentityFloats[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kForward[4] = {0, 0, 1, 1};
const float kWhite[4] = {1, 1, 1, 1};

}  // namespace

// The camera and the lights keep their defaults until the render context
// holds them.
const Zant::Core::CMatrix44& ViewMatrix() { return kIdentity; }
const Zant::Core::CMatrix44& ProjectionMatrix() { return kIdentity; }
const float* ViewProjMatrixT() { return kIdentityFloats; }
const float* ViewDirection() { return kForward; }
const float* LightDirection() { return kForward; }
const float* LightColor(int32_t) { return kWhite; }

void* DrawBufferAlloc(uint64_t size, uint64_t alignment) {
    if (!g_GraFrameAllocator) return nullptr;
    return g_GraFrameAllocator->alloc(static_cast<uint32_t>(alignment), size);
}

}  // namespace tov_packet
