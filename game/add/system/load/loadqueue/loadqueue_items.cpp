/*
 * Carries out the queue's file work in three stages: mStart opens or begins a read, mIsDone is
 * polled until the file is idle, and mFinish hands the result to the registry, the font manager or
 * a slot. Texture items share the reading in clsLoadQueue_TextureBase and differ in where mFinish
 * puts the texture. The script item works otherwise: its reads are issued from mIsDone, one step
 * at a time, into blocks of the global script manager. Failures leave null pointers behind, which
 * the later stages test for.
 */
#include "game/add/system/load/loadqueue/loadqueue_items.h"

#include <cstdio>
#include <cstring>

#include "core/memory/async_memory.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"

namespace {

// Names longer than the field are refused rather than cut to another name.
template <size_t N>
void CopyName(char (&out)[N], const char* name) {
    // Terminated first, so a null or refused name leaves an empty string, which the pack and font
    // items take as nothing to open.
    out[0] = '\0';
    if (name == nullptr) return;
    const size_t length = std::strlen(name);
    // A length equal to N is refused too, because the terminator needs a byte: a 264-byte path
    // holds at most 263 characters.
    if (length >= N) {
        std::fprintf(stderr, "load: name too long (%zu bytes): \"%.40s...\"\n", length, name);
        return;
    }
    std::memcpy(out, name, length + 1);
}

const char* NameOf(const clsFileBase* archive) { return archive ? archive->mGetName() : "(no archive)"; }

// Takes the block over. Callers null their pointer right after, since the memory thread may
// release the block at any moment from then on.
void FreeBuffer(uint8_t* buffer) {
    if (buffer == nullptr) return;
    // Freeing is moved off the main thread when the memory thread runs.
    if (g_AsyncMemory) {
        g_AsyncMemory->queueFree(buffer, true);
    } else {
        tovMemFree(buffer);
    }
}

}  // namespace

// ---- Packs ----------------------------------------------------------------------------

clsLoadQueue_FilePack::clsLoadQueue_FilePack(const char* path, int32_t kind) : mKind(static_cast<uint8_t>(kind)) {
    CopyName(mPath, path);
}

void clsLoadQueue_FilePack::mStart() {
    if (g_FileRegistry == nullptr || mPath[0] == '\0') return;
    clsFileArchivePtr archive =
        mKind == kPackKindArchive ? g_FileRegistry->mGetArchive(mPath) : g_FileRegistry->mGetTovArchive(mPath);
    // A pack that does not open stays unregistered; the items that want it
    // find nothing and say so.
    if (!archive) std::fprintf(stderr, "load: pack \"%s\" could not be opened\n", mPath);
    // Held as the base type; mKind is what later tells mFinish whether the archive checks apply.
    mArchive = archive.get();
}

// For a pack that did not open the pointer is null, and the item's end then rests on what
// tovIsFileIdle answers for null.
bool clsLoadQueue_FilePack::mIsDone() { return tovIsFileIdle(mArchive.get()); }

void clsLoadQueue_FilePack::mFinish() {
    if (mArchive && mKind == kPackKindArchive) {
        auto* archive = static_cast<clsFile_Archive*>(mArchive.get());
        // A pack read whole before is not taken again.
        if (!archive->mIsImageValid()) archive->mValidateImage();
        // An image that is not valid is no failure by itself: the pack is reported only if it
        // cannot serve its members either. The report does not take it out of the registry.
        if (!archive->mIsImageValid() && !archive->mCanServe()) {
            std::fprintf(stderr, "load: pack \"%s\" is damaged\n", mPath);
        }
    }
    // Gives up this item's hold only. Unlike the font item it does not call mRemove, so that later
    // items can find the pack by its path.
    mArchive.reset();
}

// ---- Fonts ----------------------------------------------------------------------------

clsLoadQueue_Font::clsLoadQueue_Font(const char* path, int32_t language) : mLanguage(language) {
    CopyName(mPath, path);
}

void clsLoadQueue_Font::mStart() {
    if (g_FileRegistry == nullptr || mPath[0] == '\0') return;
    mArchive = g_FileRegistry->mGetArchive(mPath);
    if (!mArchive) std::fprintf(stderr, "load: font pack \"%s\" could not be opened\n", mPath);
}

bool clsLoadQueue_Font::mIsDone() { return tovIsFileIdle(mArchive.get()); }

void clsLoadQueue_Font::mFinish() {
    if (!mArchive) return;
    if (!mArchive->mIsImageValid()) mArchive->mValidateImage();
    // The test here is the index, not the whole image, so a pack whose image stays invalid still
    // reaches the font manager when its index is sound.
    if (!mArchive->mIsIndexSound()) {
        std::fprintf(stderr, "load: font pack \"%s\" is damaged; its glyphs are left out\n", mPath);
    } else if (g_FontManager) {
        switch (mLanguage) {
            case 3: g_FontManager->mLoadKorean(mArchive); break;
            case 4: g_FontManager->mLoadTraditionalChinese(mArchive); break;
            case 5: g_FontManager->mLoadSimplifiedChinese(mArchive); break;
            default: g_FontManager->mLoadDefault(mArchive); break;
        }
    }
    mArchive.reset();
    // The font pack is needed only for this hand-over, so its registration ends here, whether its
    // glyphs were taken or left out.
    if (g_FileRegistry) g_FileRegistry->mRemove(mPath);
}

// ---- Textures -------------------------------------------------------------------------

clsLoadQueue_TextureBase::clsLoadQueue_TextureBase(clsFileBase* archive, const char* member, int32_t kind)
    : mArchive(archive), mKind(kind) {
    CopyName(mPath, member);
}

clsLoadQueue_TextureBase::~clsLoadQueue_TextureBase() {
    // Covers an item destroyed before mFinish ran. After mMakeTexture the pointer is already null
    // and nothing is freed twice.
    FreeBuffer(mBuffer);
    mBuffer = nullptr;
}

void clsLoadQueue_TextureBase::mStart() {
    if (!mArchive) {
        std::fprintf(stderr, "load: image \"%s\" has no pack to come from\n", mPath);
        return;
    }
    // Kept signed until it has been tested: cast first, -1 would turn into a huge allocation.
    const int32_t size = mArchive->mGetSize(mPath);
    // A missing member (-1) or an empty one gives no buffer and no texture.
    if (size <= 0) {
        std::fprintf(stderr, "load: image \"%s\" is missing or empty in \"%s\"\n", mPath, NameOf(mArchive.get()));
        return;
    }
    mBuffer = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(size), kTextureBufferAlignment, mTag, __LINE__));
    if (mBuffer == nullptr) {
        std::fprintf(stderr, "load: no memory for image \"%s\" (%d bytes)\n", mPath, size);
        return;
    }
    mSize = static_cast<uint32_t>(size);
    // The read may still be running when this returns, so the buffer must stay in place until
    // mIsDone has answered true.
    if (!mArchive->mRead(mPath, mBuffer, mSize, 0)) {
        std::fprintf(stderr, "load: image \"%s\" could not be read\n", mPath);
        FreeBuffer(mBuffer);
        mBuffer = nullptr;
        mSize = 0;
    }
}

bool clsLoadQueue_TextureBase::mIsDone() { return tovIsFileIdle(mArchive.get()); }

clsTovTexture* clsLoadQueue_TextureBase::mMakeTexture() {
    if (mBuffer == nullptr) return nullptr;
    // The buffer is released straight after this call, even if no texture came of it, so a texture
    // must not go on using these bytes.
    clsTovTexture* texture = tovCreateTexture(mBuffer, mKind, mPath, 0, mSize);
    FreeBuffer(mBuffer);
    mBuffer = nullptr;
    return texture;
}

void clsLoadQueue_Texture::mFinish() {
    // Called before the registry is tested, so the buffer is released even when there is nowhere
    // to register the texture.
    clsTovTexture* texture = mMakeTexture();
    // Without an image the number stays unregistered (null when asked).
    if (texture && g_ResourceRegistry) g_ResourceRegistry->mSetTexture(mNumber, texture);
}

void clsLoadQueue_Texture_Icon::mFinish() {
    clsTovTexture* texture = mMakeTexture();
    if (texture && g_ResourceRegistry) g_ResourceRegistry->mSetIcon(mNumber, texture);
}

void clsLoadQueue_Texture_Old::mFinish() {
    clsTovTexture* texture = mMakeTexture();
    // On failure the slot keeps the value it had; it is not set to null.
    if (texture && mSlot) *mSlot = texture;
}

clsLoadQueue_WF::clsLoadQueue_WF(clsFileBase* archive, const char* member, int32_t number, int32_t kind)
    : clsLoadQueue_TextureBase(archive, member, kind), mNumber(number) {
    // The base mStart passes this tag to tovMemAlloc, which lets WF buffers be told apart from
    // other texture buffers.
    mTag = "game/add/system/load/loadqueue/loadqueue_wf";
}

void clsLoadQueue_WF::mStart() {
    // The lists name more numbers than a pack holds: a missing WF member is
    // skipped without a word.
    if (!mArchive || mArchive->mGetSize(mPath) <= 0) return;
    clsLoadQueue_TextureBase::mStart();
    // The base mStart can still fail on memory or on the read, so a buffer, not a size, is the
    // proof of a load.
    if (mBuffer) {
        mLoaded = 1;
    }
}

void clsLoadQueue_WF::mFinish() {
    if (!mLoaded) return;
    clsTovTexture* texture = mMakeTexture();
    if (texture && g_ResourceRegistry) g_ResourceRegistry->mSetWfTexture(mNumber, texture);
}

// ---- Script ---------------------------------------------------------------------------

clsLoadQueue_Script::clsLoadQueue_Script(clsFileBase* archive, const char* scriptName, const char* talkName)
    : mArchive(archive) {
    CopyName(mScriptName, scriptName);
    CopyName(mTalkName, talkName);
}

void clsLoadQueue_Script::mStart() {
    // Only the sizes are fetched here. Without an archive both become -1, which step 0 handles
    // like a missing member.
    mScriptSize = mArchive ? mArchive->mGetSize(mScriptName) : -1;
    mTalkSize = mArchive ? mArchive->mGetSize(mTalkName) : -1;
}

bool clsLoadQueue_Script::mIsDone() {
    // With an archive that is idle at each check, five polls finish the item: steps 0 to 3 answer
    // false and step 4 true. Steps 2 and 4 repeat while the archive is busy. A failure in step 0
    // jumps to 5 and finishes on the second poll.
    switch (mStep) {
        case 0:
            // Without both members nothing is allocated or read; the script
            // manager keeps no blocks.
            if (mScriptSize <= 0 || mTalkSize <= 0 || !script.mAllocData(mScriptSize, mTalkSize)) {
                std::fprintf(stderr, "load: script data \"%s\" (%d bytes) and \"%s\" (%d bytes) not loaded from \"%s\"\n",
                             mScriptName, mScriptSize, mTalkName, mTalkSize, NameOf(mArchive.get()));
                script.mFreeData();
                mStep = 5;
                return false;
            }
            mStep = 1;
            return false;
        case 1:
            // mArchive needs no test from here on: step 0 lets only positive sizes through, and
            // those can only come from an archive.
            mArchive->mRead(mScriptName, script.mScriptData, static_cast<uint32_t>(mScriptSize), 0);
            mStep = 2;
            return false;
        case 2:
            if (tovIsFileIdle(mArchive.get())) mStep = 3;
            return false;
        case 3:
            // Issued only after step 2 saw the archive idle, so the two reads never overlap on it.
            mArchive->mRead(mTalkName, script.mTalkData, static_cast<uint32_t>(mTalkSize), 0);
            mStep = 4;
            return false;
        case 4:
            // The blocks are parsed by whoever waits for the whole load (the
            // start-up's last frame, the title reload).
            if (!tovIsFileIdle(mArchive.get())) return false;
            // Moving on to 5 makes any further poll answer true without reading again.
            mStep = 5;
            return true;
        case 5:
            return true;  // loaded, or nothing to load
        default:
            return false;
    }
}
