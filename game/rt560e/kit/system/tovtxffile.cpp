/*
 * Moves an image through a slot: a read fills a buffer, the buffer becomes the current texture,
 * and that texture can step aside as the retired one. mLoad only starts the read, so the caller
 * polls mIsLoading or lets mCreateTexture wait for it. mBufferOwned decides whether dropping the
 * buffer frees the memory or just forgets it. A texture being replaced survives only if mRetire
 * ran before mCreateTexture; mReleaseRetired then ends its life.
 */
#include "game/rt560e/kit/system/tovtxffile.h"

#include <cstdio>

#include "core/memory/async_memory.h"

#include "game/rt560e/kit/system/text_2d.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace {

const stcTxfTextureOps kEngineOps = {gCreateTexture, gReleaseTexture};
const stcTxfTextureOps* g_Ops = &kEngineOps;

}  // namespace

// Keeps the pointer, not a copy, so the pair must outlive its use; null brings back the engine's
// pair.
void gSetTxfTextureOps(const stcTxfTextureOps* ops) { g_Ops = ops ? ops : &kEngineOps; }

stcTxfFile::~stcTxfFile() {
    // Textures are the owner's to release (mRelease); the buffer must not
    // outlive a read still writing into it.
    if (mArchive) tovWaitFileIdle(mArchive);
    if (mBufferOwned) tovMemFree(mBuffer);
}

void stcTxfFile::mDropBuffer() {
    // A read still running writes into the buffer: it must land first.
    if (mBuffer && mArchive) tovWaitFileIdle(mArchive);
    if (mBufferOwned) tovMemFree(mBuffer);
    mBuffer = nullptr;
    mBufferOwned = 0;
    mBufferSize = 0;
}

bool stcTxfFile::mLoad(clsFileBasePtr archive, const char* name, uint8_t kind) {
    if (!archive) return false;
    // Must come before mArchive changes, because the wait for an earlier read goes to the archive
    // that runs it.
    mDropBuffer();
    mArchive = archive.get();
    mArchiveShare = archive;
    mKind = kind;
    const int32_t size = mArchive->mGetSize(name);
    if (size <= 0) return false;
    auto* buffer = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(size), 16, __FILE__, __LINE__));
    if (!buffer) return false;
    if (!mArchive->mRead(name, buffer, static_cast<uint32_t>(size), 0)) {
        tovMemFree(buffer);
        return false;
    }
    mBuffer = buffer;
    mBufferOwned = 1;
    mBufferSize = static_cast<uint32_t>(size);
    // mName holds 67 characters and the prefix takes 7, so an entry name is cut after 60.
    std::snprintf(mName, sizeof(mName), "TovTxf_%s", name);
    return true;
}

bool stcTxfFile::mIsLoading() {
    if (!mArchive) return false;
    if (!tovIsFileIdle(mArchive)) return true;
    mSpare = -1;
    return false;
}

bool stcTxfFile::mCreateTexture() {
    if (!mBuffer) return mCurrent != nullptr;
    if (mArchive) tovWaitFileIdle(mArchive);
    if (mCurrent) {
        g_Ops->mRelease(mCurrent);
        mCurrent = nullptr;
        mState = -1;
    }
    mCurrent = g_Ops->mCreate(mBuffer, mKind, mName, 1, mBufferSize);
    // The texture keeps its own copy: the buffer is freed on the memory
    // thread, so that this thread does not wait for the free.
    if (mBufferOwned && g_AsyncMemory) {
        g_AsyncMemory->queueFree(mBuffer, true);
        mBuffer = nullptr;
        mBufferOwned = 0;
        mBufferSize = 0;
    }
    // Handles an attached buffer, or an owned one when g_AsyncMemory is null; after a queued free
    // the fields are already cleared and this does nothing.
    mDropBuffer();
    return mCurrent != nullptr;
}

void stcTxfFile::mRetire() {
    mState = -1;
    // An occupied retired slot is not overwritten: the current texture then stays current, and a
    // later mCreateTexture releases it at once.
    if (!mRetired && mCurrent) {
        mRetired = mCurrent;
        mCurrent = nullptr;
    }
}

void stcTxfFile::mReleaseRetired() {
    if (mRetired) g_Ops->mRelease(mRetired);
    mRetired = nullptr;
}

void stcTxfFile::mReleaseCurrent() {
    if (mCurrent) g_Ops->mRelease(mCurrent);
    mCurrent = nullptr;
    mState = -1;
}

void stcTxfFile::mAttachBuffer(uint8_t* buffer, uint32_t size) {
    mDropBuffer();
    mBuffer = buffer;
    mBufferSize = buffer ? size : 0;
    mBufferOwned = 0;
}

void stcTxfFile::mRelease() {
    mDropBuffer();
    if (mCurrent) g_Ops->mRelease(mCurrent);
    if (mRetired) g_Ops->mRelease(mRetired);
    mCurrent = nullptr;
    mRetired = nullptr;
    mArchive = nullptr;
    mArchiveShare = nullptr;
    mSpare = -1;
}

void stcTxfFile::mClear() {
    if (mArchive) tovWaitFileIdle(mArchive);
    if (mBufferOwned) tovMemFree(mBuffer);
    mState = -1;
    mBuffer = nullptr;
    mBufferSize = 0;
    mCurrent = nullptr;
    mRetired = nullptr;
    mBufferOwned = 0;
    mArchive = nullptr;
    mArchiveShare = nullptr;
    mSpare = -1;
}
