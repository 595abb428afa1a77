#pragma once
// Which animation files are resident: three banks of slots, each mapped onto
// a fixed range of the animation file tables, load requested files
// ("anm%05d.lzs" or "anm%05d.dat" from the animation archives) in the
// background, count references and free what nothing references. Main
// thread only; the reads run on the file workers and are polled.

#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

enum : uint8_t {
    kAnimeSlotFree = 0,
    kAnimeSlotRequested = 1,
    kAnimeSlotLoading = 2,
    kAnimeSlotLoaded = 3,
    kAnimeSlotKept = 4,  // the packed file is in memory, not decoded
    // No archive holds the file, its read did not start, or the file table
    // refused it: the slot waits for its release and does not count as
    // loading, so waits end.
    kAnimeSlotFailed = 5,
};

struct stcAnimeTableSlot {
    uint16_t mAnimeId;
    uint16_t mRefCount;
    int32_t mFileSize;
    uint8_t mState;
    uint8_t mPendingRelease;
    int16_t mFileIndex;
    uint8_t mHanded;
    uint8_t* mPacked;
    uint32_t mCompressed;
    int32_t mKeep;
    int32_t mDefer;
    clsFileBasePtr mArchive;
};

struct stcAnimeTableBank {
    stcAnimeTableSlot* mSlots = nullptr;
    uint32_t mEnabled = 0;
    int32_t mKind = 0;
    int16_t mFileBase = 0;
    int32_t mCount = 0;
    int32_t mLocked = 0;

    stcAnimeTableBank() = default;
    stcAnimeTableBank(int32_t kind, int16_t fileBase, int32_t count);
    ~stcAnimeTableBank();
    stcAnimeTableBank(const stcAnimeTableBank&) = delete;
    stcAnimeTableBank& operator=(const stcAnimeTableBank&) = delete;

    void mRequest(uint16_t id, uint32_t compressed, int32_t preload);
    void mRequestAndWait(uint16_t id, uint32_t compressed, int32_t preload);
    void mWait();
    void mUpdate();
    bool mIsBusy() const;
    int32_t mFindLoading(uint16_t id) const;
    bool mIsLoadingId(uint16_t id) const { return mFindLoading(id) >= 0; }
    bool mIsLoaded(int32_t slot) const;
    void mReleaseById(uint16_t id);
    void mRelease(int32_t slot, int32_t unload);
    void mFree(int32_t slot, int32_t unload);
    void mClearAll(int32_t unload);
    // The slot index holding the id (any state but free), -1 when none.
    int32_t mFindSlot(uint16_t id) const;

private:
    void mClearSlot(stcAnimeTableSlot& slot);
    void mUnloadEntry(const stcAnimeTableSlot& slot);
    void mFinishLoad(int32_t index);
};

// The file name of an animation: "anm%05d.lzs" or "anm%05d.dat".
void gAnimeFileName(char* out, uint32_t capacity, uint16_t id, uint32_t compressed);

void gInitAnimeTables();
// The game's end: each bank waits for its reads, frees every slot (its file
// table, packed file and archive) and goes, while the file system they read
// through still stands; gInitAnimeTables makes them again.
void gTermAnimeTables();
void gEnableAnimeTables(int32_t enabled);
void gLockAnimeTables(int32_t locked);
stcAnimeTableBank* gGetAnimeTableBank(int32_t number);
// Steps the loads of banks 0, 1, 2 in that order.
void gUpdateAnimeTables();
bool gIsAnimeTableLoading();
bool gIsAnimeTableBusy();
void gWaitAnimeTables();
void gWaitAnimeTablesAndRelease();
void gLoadAnimeTable_ReleaseByNotReferred();
void gReleaseAnimeBank2();

// Where the recounts learn what the map and the roster show: the units and
// actors of the map for banks 0 (kind 0) and 1 (kind 1), the roster for
// bank 2. The game code registers it; without one nothing refers to any
// animation.
struct stcAnimeRefSource {
    int32_t (*mCountMapRefs)(int32_t kind, uint16_t id);
    // Adds one reference per roster character to `add`.
    void (*mForEachRosterAnime)(void (*add)(uint16_t id, void* user), void* user);
};
void gSetAnimeRefSource(const stcAnimeRefSource* source);
void gRecountAnimeRefsMap();
void gRecountAnimeRefsRoster();
