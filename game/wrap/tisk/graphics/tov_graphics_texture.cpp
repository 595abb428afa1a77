/*
 * Keeps the fixed pool of texture handles and turns records into engine textures for them. A
 * record reader calls FrameMaker::Make for each image it finds, Make has the engine's texture
 * manager build the texture, and the handle keeps it as a frame. Free and used handles hang on two
 * circular lists whose sentinels sit inside the pool, so taking or releasing one only relinks it.
 * mInit must have run before mTake can hand anything out.
 */
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

#include <cstdio>

#include "gra/gra_render_target.h"
#include "gra/gra_tex.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_record.h"

clsTovTexturePool* g_TexturePool = nullptr;

namespace {

// snprintf cuts longer names at 63 characters; after the 17 of "RenderTarget_Tex_", 46 are left
// for the caller's name.
constexpr size_t kEngineNameSize = 64;

// Hands each image of a record to the engine as one texture and appends it.
struct FrameMaker {
    clsTovTexture* texture;
    const char* prefix;
    const char* name;

    // context is the FrameMaker on Convert's stack. Returning false stops the reader, but the
    // frames already appended stay.
    static bool Make(void* context, const stcTovTextureImage& image) {
        auto* maker = static_cast<FrameMaker*>(context);
        if (!g_GraTexMgr) return false;
        char engineName[kEngineNameSize];
        std::snprintf(engineName, sizeof engineName, "%s%s", maker->prefix, maker->name ? maker->name : "");
        Zant::Gra::CGraTexPtr made =
            g_GraTexMgr->createTexture(image.pixels, image.width, image.height, image.size, image.format,
                                       Zant::Gra::kTexLayoutLinear, engineName, 0, false, false);
        if (!made) return false;
        // The list takes a reference of its own, since made drops its one on return.
        maker->texture->mAppendFrame(made.get());
        // With several frames the handle ends up with the size of the last one made.
        maker->texture->mWidth = made->width;
        maker->texture->mHeight = made->height;
        return true;
    }
};

// Runs one reader with Make as its sink. The result tells whether the record was whole, not
// whether textures came of it: a whole record whose images the engine refuses still gives true.
template <class Read>
bool Convert(clsTovTexture* texture, const char* prefix, const char* name, Read read) {
    if (!texture) return false;
    FrameMaker maker{texture, prefix, name};
    const stcTovTextureRecordInfo info = read(&FrameMaker::Make, &maker);
    // The size is the record's until a frame says otherwise.
    if (info.images == 0) {
        // This also runs for a refused record whose header was read, so the handle can get a size
        // although the call returns false.
        texture->mWidth = info.width;
        texture->mHeight = info.height;
    }
    return info.valid;
}

}  // namespace

// ---------------------------------------------------------------- the object

clsTovTexture::clsTovTexture()
    : mRenderTarget(nullptr),
      mPendingLoad(nullptr),
      mWidth(0),
      mHeight(0),
      mCaptureKind(0),
      mFilter(1),
      mShaderFlag(0),
      mPoolIndex(-1),
      mPrev(nullptr),
      mNext(nullptr),
      mInUse(0) {}

clsTovTexture::~clsTovTexture() {
    mClearFrames();
    delete mRenderTarget;
}

// Runs on handles already taken, so mInUse must stay as it is along with the links.
void clsTovTexture::mReset() {
    mClearFrames();
    delete mRenderTarget;
    mRenderTarget = nullptr;
    mPendingLoad = nullptr;
    mWidth = 0;
    mHeight = 0;
    mCaptureKind = 0;
    mFilter = 1;
    mShaderFlag = 0;
}

void clsTovTexture::mClearFrames() {
    // Moved out first: a frame's last release runs engine code that must not
    // see a list half emptied.
    Zant::Core::CEngineVector<Frame> frames;
    frames.swap(mFrames);
    frames.clear();
}

void clsTovTexture::mAppendFrame(Zant::Gra::CGraTex* texture) {
    if (texture) mFrames.push_back(Frame(texture));
}

// The pointer is borrowed: a caller who keeps it beyond mClearFrames needs a reference of its own.
Zant::Gra::CGraTex* clsTovTexture::mGetFrame(int32_t index) const {
    if (index < 0 || index >= mGetFrameCount()) return nullptr;
    return mFrames[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------- the pool

namespace {

// The sentinel makes first and last ordinary cases. The texture's own links stay stale until
// PushFront sets them.
void Unlink(clsTovTexture* texture) {
    texture->mPrev->mNext = texture->mNext;
    texture->mNext->mPrev = texture->mPrev;
}

// head->mNext must change last, because the old first element is reached through it.
void PushFront(clsTovTexture* head, clsTovTexture* texture) {
    texture->mPrev = head;
    texture->mNext = head->mNext;
    head->mNext->mPrev = texture;
    head->mNext = texture;
}

void MakeEmpty(clsTovTexture* head) {
    head->mPrev = head;
    head->mNext = head;
}

}  // namespace

clsTovTexturePool::clsTovTexturePool() : mTextures(nullptr), mUsedCount(0), mCapacity(kCapacity) {
    MakeEmpty(&mFreeList);
    MakeEmpty(&mUsedList);
}

clsTovTexturePool::~clsTovTexturePool() { mTerm(); }

bool clsTovTexturePool::mInit() {
    mTerm();
    mTextures = new clsTovTexture[kCapacity];
    if (!mTextures) return false;
    // Strings the array together in index order, so the first take returns index 0 and the next
    // index 1.
    clsTovTexture* last = &mFreeList;
    for (int32_t i = 0; i < kCapacity; ++i) {
        clsTovTexture* texture = &mTextures[i];
        texture->mPoolIndex = i;
        texture->mPrev = last;
        last->mNext = texture;
        last = texture;
    }
    last->mNext = &mFreeList;
    mFreeList.mPrev = last;
    mUsedCount = 0;
    return true;
}

// The handle still has the size, filter and capture kind of its last use; callers reset what they
// need.
clsTovTexture* clsTovTexturePool::mTake() {
    if (mUsedCount >= mCapacity || mFreeList.mNext == &mFreeList) return nullptr;
    clsTovTexture* texture = mFreeList.mNext;
    Unlink(texture);
    PushFront(&mUsedList, texture);
    texture->mInUse = 1;
    ++mUsedCount;
    return texture;
}

void clsTovTexturePool::mRelease(clsTovTexture* texture) {
    if (!mContains(texture)) return;
    // A pointer inside the array but not at an object's start is no object.
    const auto offset = reinterpret_cast<const char*>(texture) - reinterpret_cast<const char*>(mTextures);
    // The mInUse test stops a second release, which would link the handle again and lower the
    // count twice.
    if (offset % static_cast<std::ptrdiff_t>(sizeof(clsTovTexture)) != 0 || !texture->mInUse) return;
    // Must come before mClearFrames, after which the frames can no longer be reached.
    for (const clsTovTexture::Frame& frame : texture->mFrames) {
        if (frame) frame->releaseImmediately = 1;
    }
    texture->mClearFrames();
    texture->mPendingLoad = nullptr;
    delete texture->mRenderTarget;
    texture->mRenderTarget = nullptr;
    Unlink(texture);
    PushFront(&mFreeList, texture);
    texture->mInUse = 0;
    --mUsedCount;
}

// Compares addresses only, up to the start of the last handle. A pointer into the middle of a
// handle passes, hence the offset test in mRelease.
uint8_t clsTovTexturePool::mContains(const void* pointer) const {
    if (!mTextures || !pointer) return 0;
    const auto* at = static_cast<const char*>(pointer);
    const auto* first = reinterpret_cast<const char*>(mTextures);
    const auto* last = reinterpret_cast<const char*>(&mTextures[kCapacity - 1]);
    return at >= first && at <= last ? 1 : 0;
}

// Each mRelease moves the first used handle to the free list, so the loop ends once the sentinel
// points at itself. It has to finish before delete[], as the links lie inside the array.
void clsTovTexturePool::mTerm() {
    if (!mTextures) return;
    while (mUsedList.mNext != &mUsedList) mRelease(mUsedList.mNext);
    delete[] mTextures;
    mTextures = nullptr;
    // The free list's sentinel still points into the deleted array here.
    MakeEmpty(&mFreeList);
    MakeEmpty(&mUsedList);
    mUsedCount = 0;
}

void tovCreateTexturePool() {
    if (g_TexturePool) return;
    g_TexturePool = new clsTovTexturePool();
    if (g_TexturePool) g_TexturePool->mInit();
}

void tovDestroyTexturePool() {
    delete g_TexturePool;
    g_TexturePool = nullptr;
}

void tovReleaseTexture(clsTovTexture* texture) {
    if (g_TexturePool && texture) g_TexturePool->mRelease(texture);
}

// ---------------------------------------------------------------- converters

bool tovCreateTextureZtt(clsTovTexture* texture, const void* record, size_t size, const char* name) {
    // Convert calls the lambda before it returns, so capturing the arguments by reference holds,
    // here and in the two converters below.
    return Convert(texture, "Ztt_", name, [&](TovTextureImageSink sink, void* context) {
        return tovReadZttRecord(record, size, sink, context);
    });
}

bool tovCreateTextureTxf(clsTovTexture* texture, const void* record, size_t size, const char* name,
                         int32_t byteOrderFlag) {
    return Convert(texture, "Txf_", name, [&](TovTextureImageSink sink, void* context) {
        return tovReadTxfRecord(record, size, byteOrderFlag, sink, context);
    });
}

bool tovCreateTexturePalette(clsTovTexture* texture, const void* record, size_t size, const char* name) {
    return Convert(texture, "Txp_", name, [&](TovTextureImageSink sink, void* context) {
        return tovReadPaletteRecord(record, size, sink, context);
    });
}

bool tovCreateRenderTargetTexture(clsTovTexture* texture, int32_t format, const char* name) {
    if (!texture) return false;
    auto* target = new Zant::Gra::Renderer::CGraRenderTargetTexture();
    if (!target) return false;
    delete texture->mRenderTarget;
    // The handle owns the target before create runs, so after a failure below mReset or mRelease
    // still deletes it.
    texture->mRenderTarget = target;
    char engineName[kEngineNameSize];
    std::snprintf(engineName, sizeof engineName, "RenderTarget_Tex_%s", name ? name : "");
    target->setName(engineName);
    // A negative size becomes 0; a plain cast would turn -1 into 4294967295.
    const uint32_t width = texture->mWidth > 0 ? static_cast<uint32_t>(texture->mWidth) : 0;
    const uint32_t height = texture->mHeight > 0 ? static_cast<uint32_t>(texture->mHeight) : 0;
    target->create(format, width, height, 0u);
    Zant::Gra::CGraTex* made = target->textureObject.get();
    if (!made) return false;
    made->setName(engineName);
    texture->mAppendFrame(made);
    return true;
}
