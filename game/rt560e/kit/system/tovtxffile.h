#pragma once
// A texture file slot: one image file read from an archive in the background
// and made into a texture when the game asks, the previous texture kept alive
// for one more frame so that draws already queued with it stay valid. The
// full-screen backdrop has three. Main thread only; the read runs on the
// file workers.

#include <cstddef>
#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

class clsTovTexture;

// How a slot makes and releases textures: the engine's by default, a
// recording pair in tests.
struct stcTxfTextureOps {
    clsTovTexture* (*mCreate)(const void* data, int32_t kind, const char* name, int32_t argument, size_t size);
    void (*mRelease)(clsTovTexture* texture);
};
void gSetTxfTextureOps(const stcTxfTextureOps* ops);

struct stcTxfFile {
    clsTovTexture* mCurrent = nullptr;
    clsTovTexture* mRetired = nullptr;
    uint8_t mBufferOwned = 0;
    uint8_t* mBuffer = nullptr;
    uint8_t mKind = 0;
    int32_t mState = -1;
    clsFileBase* mArchive = nullptr;
    clsFileBasePtr mArchiveShare;
    int32_t mSpare = -1;
    char mName[68] = {};
    uint32_t mBufferSize = 0;  // the bytes read into the buffer

    stcTxfFile() = default;
    ~stcTxfFile();
    stcTxfFile(const stcTxfFile&) = delete;
    stcTxfFile& operator=(const stcTxfFile&) = delete;

    // Starts reading the entry; false for an empty handle, a missing or
    // empty entry, or a read that cannot start (the slot then has no buffer).
    bool mLoad(clsFileBasePtr archive, const char* name, uint8_t kind);
    bool mIsLoading();
    // Makes the texture from the read buffer, releasing the current one;
    // without a buffer, true when a current texture exists.
    bool mCreateTexture();
    void mRetire();
    void mReleaseRetired();
    void mReleaseCurrent();
    int32_t mGetState() const { return mState; }
    void mSetState(int32_t state) { mState = state; }
    // An outside buffer of `size` bytes, not freed by the slot.
    void mAttachBuffer(uint8_t* buffer, uint32_t size);
    void mRelease();
    // Forgets everything without releasing the textures.
    void mClear();

private:
    void mDropBuffer();
};
