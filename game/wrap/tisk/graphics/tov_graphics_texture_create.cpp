/*
 * Gives callers texture handles from the pool, filled from a record, an encoded image, an engine
 * texture or a new render target. Each function that returns a handle first takes one and clears
 * what its last user left, then fills it. A failed fill still returns the handle, without frames,
 * so the caller owes it a tovReleaseTexture all the same.
 */
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"

#include <cstdio>

#include "gra/gra_render_target.h"
#include "gra/gra_tex.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

namespace {

// A free object, emptied; null when the pool has none.
clsTovTexture* TakeCleared() {
    clsTovTexture* texture = g_TexturePool ? g_TexturePool->mTake() : nullptr;
    if (texture) texture->mReset();
    return texture;
}

}  // namespace

clsTovTexture* tovCreateTexture(const void* data, int32_t type, const char* name, int32_t extra, size_t size) {
    (void)extra;
    clsTovTexture* texture = TakeCleared();
    if (!texture || !data || type < 0 || type > kTovTextureImageLast) return texture;
    switch (type) {
        case kTovTextureTxf: tovCreateTextureTxf(texture, data, size, name, 0); break;
        case kTovTexturePalette: tovCreateTexturePalette(texture, data, size, name); break;
        case kTovTextureZtt: tovCreateTextureZtt(texture, data, size, name); break;
        case kTovTextureTxfLittle: tovCreateTextureTxf(texture, data, size, name, 1); break;
        // Only types 4 to 6 get here, as the range test above has turned the others away.
        default: tovLoadTextureImage(texture, data, size, name); break;
    }
    return texture;
}

void tovLoadTextureImage(clsTovTexture* texture, const void* data, size_t size, const char* name) {
    if (!texture || !data || !g_GraTexMgr) return;
    char engineName[Zant::Gra::CGraTexBase::kNameSize];
    std::snprintf(engineName, sizeof engineName, "ZANT_Tex_%s", name ? name : "");
    Zant::Gra::CGraTexPtr made = g_GraTexMgr->createFromImage(data, size, engineName);
    if (!made) return;
    texture->mWidth = made->width;
    texture->mHeight = made->height;
    texture->mAppendFrame(made.get());
}

clsTovTexture* tovNewTextureFromEngine(Zant::Core::intrusive_ptr<Zant::Gra::CGraTex> engineTexture) {
    clsTovTexture* texture = TakeCleared();
    if (!texture) return nullptr;
    if (Zant::Gra::CGraTex* frame = engineTexture.get()) {
        // The frame list adds its own reference; the parameter's goes when the function returns.
        texture->mAppendFrame(frame);
        texture->mWidth = frame->width;
        texture->mHeight = frame->height;
    }
    return texture;
}

clsTovTexture* tovNewRenderTargetTexture(int32_t format, int32_t width, int32_t height, const char* name) {
    clsTovTexture* texture = TakeCleared();
    if (!texture) return nullptr;
    // The size must be set first, because tovCreateRenderTargetTexture reads it from the handle.
    texture->mWidth = width;
    texture->mHeight = height;
    tovCreateRenderTargetTexture(texture, format, name);
    return texture;
}

clsTovTexture* tovNewEmptyTexture() {
    clsTovTexture* texture = g_TexturePool ? g_TexturePool->mTake() : nullptr;
    if (!texture) return nullptr;
    // mReset would do more than is wanted here: it also sets the capture kind, filter and shader
    // flag back.
    texture->mClearFrames();
    delete texture->mRenderTarget;
    texture->mRenderTarget = nullptr;
    texture->mPendingLoad = nullptr;
    texture->mWidth = 0;
    texture->mHeight = 0;
    return texture;
}
