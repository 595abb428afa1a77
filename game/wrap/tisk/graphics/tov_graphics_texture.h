#pragma once
// The presentation layer's textures. The game refers to every texture it
// draws through a clsTovTexture: a handle owning one or more engine textures
// (its frames: paletted sources give one per palette), its size and a few
// drawing properties. The handles live in one fixed pool of 16,384
// (g_TexturePool), made with the render context and destroyed with it; the
// entry points of tov_graphics_texture_create.h take them, tovReleaseTexture
// gives them back.
//
// The pool can run out: every entry point then returns null, and every
// operation here takes a null texture and does nothing.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"

namespace Zant::Gra {
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
namespace Renderer {
class CGraRenderTargetTexture;
}
}  // namespace Zant::Gra

class clsTovTexture {
public:
    using Frame = Zant::Core::intrusive_ptr<Zant::Gra::CGraTex>;

    // Fresh: no frames, no render target, no pending load, 0 x 0, capture
    // kind 0, linear filter, shader flag 0.
    clsTovTexture();
    ~clsTovTexture();
    clsTovTexture(const clsTovTexture&) = delete;
    clsTovTexture& operator=(const clsTovTexture&) = delete;

    // Back to what a fresh object holds (the pool's index and links stay).
    void mReset();
    // Drops the reference of every frame and empties the list.
    void mClearFrames();
    // Appends a frame, the list keeping a reference of its own; null is not
    // appended.
    void mAppendFrame(Zant::Gra::CGraTex* texture);
    int32_t mGetFrameCount() const { return static_cast<int32_t>(mFrames.size()); }
    // The frame's engine texture; null outside the list.
    Zant::Gra::CGraTex* mGetFrame(int32_t index) const;

    Zant::Core::CEngineVector<Frame> mFrames;
    Zant::Gra::Renderer::CGraRenderTargetTexture* mRenderTarget;  // owned; null unless a render target
    void* mPendingLoad;  // set while an asynchronous load of the data is in flight
    int32_t mWidth;
    int32_t mHeight;
    int32_t mCaptureKind;  // 0 ordinary; 1 and 2 the screen-capture textures
    uint8_t mFilter;       // 1 linear, 0 point
    uint8_t mShaderFlag;   // the animation library's draw flag of the last quad drawn with it
    int32_t mPoolIndex;
    clsTovTexture* mPrev;  // links of the pool's free or used list
    clsTovTexture* mNext;
    uint8_t mInUse;  // on the used list: a second release of one handle is ignored
};

class clsTovTexturePool {
public:
    static constexpr int32_t kCapacity = 16384;

    clsTovTexturePool();
    ~clsTovTexturePool();
    clsTovTexturePool(const clsTovTexturePool&) = delete;
    clsTovTexturePool& operator=(const clsTovTexturePool&) = delete;

    // The array of fresh objects, all on the free list; false (and an empty
    // pool) when it cannot be had.
    bool mInit();
    // The first free object, moved to the front of the used list; null when
    // every object is in use.
    clsTovTexture* mTake();
    // Gives an object back: its engine textures are marked for immediate
    // release and dropped (the last reference destroys them at once), the
    // pending load cleared, the render target deleted; the object goes to
    // the head of the free list, so the next take returns it. Pointers
    // outside the array, and objects not in use, are ignored.
    void mRelease(clsTovTexture* texture);
    uint8_t mContains(const void* pointer) const;
    // Gives every object in use back and deletes the array.
    void mTerm();
    int32_t mGetUsedCount() const { return mUsedCount; }

    clsTovTexture* mTextures;
    clsTovTexture mFreeList;  // sentinels
    clsTovTexture mUsedList;
    int32_t mUsedCount;
    int32_t mCapacity;
};

extern clsTovTexturePool* g_TexturePool;

// Made by the graphics start-up and destroyed by its shut-down.
void tovCreateTexturePool();
void tovDestroyTexturePool();
// Gives the texture back to g_TexturePool; null is ignored.
void tovReleaseTexture(clsTovTexture* texture);

// The converters: each appends the engine textures made from a record to the
// object's frames and sets the object's size from the record. `size` is the
// record's byte count; a record that claims more than it holds, of an
// unknown type, or whose engine textures cannot be made leaves the object
// without (further) frames. They return whether the record was whole and of
// a known type.
bool tovCreateTextureZtt(clsTovTexture* texture, const void* record, size_t size, const char* name);
// byteOrderFlag 0: the header's fields are big-endian; 1: little-endian.
bool tovCreateTextureTxf(clsTovTexture* texture, const void* record, size_t size, const char* name,
                         int32_t byteOrderFlag);
bool tovCreateTexturePalette(clsTovTexture* texture, const void* record, size_t size, const char* name);
// Makes the object (its width and height already set) a render-target
// texture of that render-target format, named "RenderTarget_Tex_" + name.
// False when the target or its texture cannot be made.
bool tovCreateRenderTargetTexture(clsTovTexture* texture, int32_t format, const char* name);
