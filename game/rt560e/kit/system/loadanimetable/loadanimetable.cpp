/*
 * Loads numbered animation files without blocking the frame and drops them when nothing counts on
 * them any more. mRequest reserves a slot and a file-table entry, repeated mUpdate calls start the
 * read and poll it, and mFinishLoad hands a compressed file to g_AnimeFileTables or holds it
 * packed. A release that arrives during a read is noted in the slot and carried out when the read
 * ends. The free functions run these steps over the banks made by gInitAnimeTables, which ignore
 * requests until gEnableAnimeTables turns them on. The recounts overwrite the reference counts
 * with what the registered source reports.
 */
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "anm/anm_file.h"
#include "core/time.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/motion_curve.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace {

// Null before gInitAnimeTables and again after gTermAnimeTables, so the loops below test each
// pointer before using it.
std::unique_ptr<stcAnimeTableBank> g_Banks[3];
// Holds the caller's pointer, not a copy: the source must stay alive for as long as it is
// registered.
const stcAnimeRefSource* g_RefSource = nullptr;

bool IsUsed(const stcAnimeTableSlot& slot) { return slot.mState != kAnimeSlotFree; }
bool IsLoading(const stcAnimeTableSlot& slot) {
    return slot.mState == kAnimeSlotRequested || slot.mState == kAnimeSlotLoading;
}

void FreePacked(stcAnimeTableSlot& slot) {
    tovMemFree(slot.mPacked);
    slot.mPacked = nullptr;
}

}  // namespace

// A 16-bit id has at most five digits, so the name is 12 characters plus the terminator: id 7
// compressed gives "anm00007.lzs".
void gAnimeFileName(char* out, uint32_t capacity, uint16_t id, uint32_t compressed) {
    std::snprintf(out, capacity, compressed ? "anm%05d.lzs" : "anm%05d.dat", id);
}

stcAnimeTableBank::stcAnimeTableBank(int32_t kind, int16_t fileBase, int32_t count)
    : mSlots(new stcAnimeTableSlot[count]), mKind(kind), mFileBase(fileBase), mCount(count) {
    for (int32_t i = 0; i < count; ++i) mClearSlot(mSlots[i]);
}

// Frees the packed buffers but does not unload file-table entries or wait for reads.
// gTermAnimeTables therefore runs mWait and mClearAll before it destroys a bank.
stcAnimeTableBank::~stcAnimeTableBank() {
    for (int32_t i = 0; i < mCount; ++i) FreePacked(mSlots[i]);
    delete[] mSlots;
}

void stcAnimeTableBank::mClearSlot(stcAnimeTableSlot& slot) {
    slot.mAnimeId = 0;
    slot.mRefCount = 0;
    slot.mFileSize = 0;
    slot.mState = kAnimeSlotFree;
    slot.mPendingRelease = 0;
    slot.mFileIndex = -1;
    slot.mHanded = 0;
    slot.mPacked = nullptr;
    slot.mCompressed = 0;
    slot.mKeep = 0;
    slot.mDefer = 0;
    slot.mArchive = nullptr;
}

// The entry is the bank's base plus the slot's file index, which can differ from the slot's own
// position in mSlots. A cleared slot has index -1 and owns no entry.
void stcAnimeTableBank::mUnloadEntry(const stcAnimeTableSlot& slot) {
    if (slot.mFileIndex < 0) return;
    clsAnimeFileTable& table = g_AnimeFileTables[mFileBase + slot.mFileIndex];
    table.mUnload();
    table.mClear();
}

int32_t stcAnimeTableBank::mFindSlot(uint16_t id) const {
    for (int32_t i = 0; i < mCount; ++i) {
        // The used test matters for id 0, because a cleared slot also has mAnimeId 0 and would
        // otherwise match.
        if (IsUsed(mSlots[i]) && mSlots[i].mAnimeId == id) return i;
    }
    return -1;
}

void stcAnimeTableBank::mRequest(uint16_t id, uint32_t compressed, int32_t preload) {
    if (!mEnabled) return;
    stcProfileScope scope;
    gProfileBegin(&scope, "anime request");
    const int32_t existing = mFindSlot(id);
    // One id never takes two slots. A failed slot matches too, so asking again adds a reference
    // but does not retry the file until a release has cleared the slot.
    if (existing >= 0) {
        stcAnimeTableSlot& slot = mSlots[existing];
        if (preload) return;
        ++slot.mRefCount;
        // A new reference cancels a release noted during the read. Clearing mDefer makes a preload
        // that is still being read decode as soon as it lands.
        slot.mPendingRelease = 0;
        slot.mDefer = 0;
        // A kept slot still has its packed file, so it becomes loaded here without another read.
        if (slot.mState == kAnimeSlotKept) {
            g_AnimeFileTables[mFileBase + slot.mFileIndex].mLoadLzsImage(slot.mPacked, slot.mFileSize);
            slot.mHanded = 1;
            slot.mState = kAnimeSlotLoaded;
        }
        return;
    }
    int32_t index = 0;
    while (index < mCount && IsUsed(mSlots[index])) ++index;
    // With every slot in use the request is dropped and the caller gets no signal.
    if (index == mCount) return;
    // The lowest file-table entry no used slot has.
    int16_t fileIndex = 0;
    // Each taken candidate moves on by one and the scan starts again: with entries 0, 1 and 3 in
    // use, it stops at 2. A free slot was found above, so fewer than mCount entries are taken and
    // one below mCount is left.
    for (bool taken = true; taken && fileIndex < mCount;) {
        taken = false;
        for (int32_t i = 0; i < mCount; ++i) {
            if (IsUsed(mSlots[i]) && mSlots[i].mFileIndex == fileIndex) {
                taken = true;
                ++fileIndex;
                break;
            }
        }
    }
    stcAnimeTableSlot& slot = mSlots[index];
    slot.mAnimeId = id;
    slot.mRefCount = 1;
    slot.mFileIndex = fileIndex;
    slot.mCompressed = compressed;
    slot.mState = kAnimeSlotRequested;
    // mKeep holds on to the packed file after decoding and release, while mDefer puts off decoding
    // until a real request comes.
    if (preload) {
        slot.mKeep = 1;
        slot.mDefer = 1;
    }
    char name[32];
    gAnimeFileName(name, sizeof(name), id, compressed);
    gSelectArchive(name);
    slot.mArchive = gGetArchiveFor(name);
    // A missing archive is recorded here as size -1, but the slot turns failed only at the next
    // mUpdate.
    slot.mFileSize = slot.mArchive ? slot.mArchive->mGetSize(name) : -1;
    gProfileEnd(&scope);
}

void stcAnimeTableBank::mWait() {
    // A disabled bank reports not busy, so this returns at once instead of spinning on an mUpdate
    // that does nothing.
    while (mIsBusy()) {
        SleepMicroseconds(8000);
        mUpdate();
    }
}

// Waits for the whole bank to settle, not just for this id.
void stcAnimeTableBank::mRequestAndWait(uint16_t id, uint32_t compressed, int32_t preload) {
    if (!mEnabled) return;
    mRequest(id, compressed, preload);
    mWait();
}

// Runs once when a read has ended. The state must be loaded before mRelease is called, because
// mRelease only notes a release for a slot that is still loading.
void stcAnimeTableBank::mFinishLoad(int32_t index) {
    stcAnimeTableSlot& slot = mSlots[index];
    slot.mState = kAnimeSlotLoaded;
    // The count is tested as well, since a recount can raise it during the read without clearing
    // mPendingRelease.
    if (slot.mPendingRelease != 0 && slot.mRefCount == 0) mRelease(index, 0);
    // The release may have freed the slot or turned it into a kept one, which leaves nothing to
    // decode. An uncompressed file went straight into its table entry and is finished here.
    if (slot.mState != kAnimeSlotLoaded || !slot.mCompressed) return;
    if (slot.mDefer) {
        slot.mState = kAnimeSlotKept;
        slot.mDefer = 0;
        return;
    }
    slot.mHanded = 1;
    if (g_AnimeFileTables[mFileBase + slot.mFileIndex].mLoadLzsImage(slot.mPacked, slot.mFileSize)) {
        // The packed copy is dropped after decoding unless mKeep is set, in which case a later
        // release can fall back to it.
        if (!slot.mKeep) FreePacked(slot);
        slot.mDefer = 0;
    } else {
        // A file the table refuses is damaged and stays so: retrying every
        // frame would keep the slot loading for good.
        slot.mHanded = 0;
        slot.mState = kAnimeSlotFailed;
    }
}

// Moves a slot at most one stage per call: one whose read starts here is first polled on the next
// call. Free, loaded, kept and failed slots match neither branch.
void stcAnimeTableBank::mUpdate() {
    if (!mEnabled) return;
    for (int32_t i = 0; i < mCount; ++i) {
        stcAnimeTableSlot& slot = mSlots[i];
        char name[32];
        gAnimeFileName(name, sizeof(name), slot.mAnimeId, slot.mCompressed);
        if (slot.mState == kAnimeSlotRequested) {
            if (!slot.mArchive) {
                slot.mState = kAnimeSlotFailed;
                continue;
            }
            if (slot.mCompressed) {
                if (slot.mFileSize < 0) {
                    slot.mState = kAnimeSlotFailed;
                    continue;
                }
                auto* buffer = static_cast<uint8_t*>(
                    tovMemAlloc(slot.mFileSize > 0 ? slot.mFileSize : 1, 16, __FILE__, __LINE__));
                if (!buffer) continue;  // tried again next frame
                std::memset(buffer, 0, slot.mFileSize);
                slot.mPacked = buffer;
                if (!slot.mArchive->mRead(name, buffer, slot.mFileSize, 0)) {
                    FreePacked(slot);
                    slot.mState = kAnimeSlotFailed;
                    continue;
                }
            } else {
                slot.mFileSize = slot.mArchive->mGetSize(name);
                if (slot.mFileSize < 0) {
                    slot.mState = kAnimeSlotFailed;
                    continue;
                }
                gSelectArchive(name);
                if (!g_AnimeFileTables[mFileBase + slot.mFileIndex].mStartLoadDat(gGetMainArchive().get(), name)) {
                    slot.mState = kAnimeSlotFailed;
                    continue;
                }
                // The table entry is in use from the moment the load starts, so a release has to
                // unload it.
                slot.mHanded = 1;
            }
            slot.mState = kAnimeSlotLoading;
        } else if (slot.mState == kAnimeSlotLoading) {
            if (slot.mCompressed) {
                if (!tovIsFileIdle(slot.mArchive.get())) continue;
            } else {
                clsAnimeFileTable& table = g_AnimeFileTables[mFileBase + slot.mFileIndex];
                if (table.mUpdateLoad()) continue;
                if (table.mLoadFailed()) {
                    // The failed load leaves nothing for mRelease to unload, so the mark is taken
                    // back.
                    slot.mHanded = 0;
                    slot.mState = kAnimeSlotFailed;
                    continue;
                }
            }
            mFinishLoad(i);
        }
    }
}

bool stcAnimeTableBank::mIsBusy() const {
    if (!mEnabled) return false;
    for (int32_t i = 0; i < mCount; ++i) {
        if (IsLoading(mSlots[i])) return true;
    }
    return false;
}

int32_t stcAnimeTableBank::mFindLoading(uint16_t id) const {
    for (int32_t i = 0; i < mCount; ++i) {
        // mRequest keeps ids unique within a bank, so the first match settles the answer.
        if (IsUsed(mSlots[i]) && mSlots[i].mAnimeId == id) return IsLoading(mSlots[i]) ? i : -1;
    }
    return -1;
}

// Takes a slot index, not an animation id. A kept slot does not count as loaded, because its table
// entry holds nothing decoded.
bool stcAnimeTableBank::mIsLoaded(int32_t slot) const {
    return slot >= 0 && slot < mCount && mSlots[slot].mState == kAnimeSlotLoaded;
}

void stcAnimeTableBank::mReleaseById(uint16_t id) {
    if (!mEnabled) return;
    const int32_t index = mFindSlot(id);
    if (index < 0) return;
    stcAnimeTableSlot& slot = mSlots[index];
    // The count stops at zero, so a surplus release cannot wrap it to 65535.
    if (slot.mRefCount > 0) --slot.mRefCount;
    if (slot.mRefCount != 0) return;
    // A read in progress cannot be dropped here, so mFinishLoad completes the release. A slot that
    // is only requested has no read yet and is cancelled at once.
    if (slot.mState == kAnimeSlotLoading) {
        ++slot.mPendingRelease;
    } else {
        mRelease(index, 0);
    }
}

// Gives up a slot whatever its reference count is, so callers check or zero the count first. The
// unload argument has no effect.
void stcAnimeTableBank::mRelease(int32_t index, int32_t unload) {
    if (!mEnabled || index < 0 || index >= mCount) return;
    stcAnimeTableSlot& slot = mSlots[index];
    if (slot.mState == kAnimeSlotKept || slot.mState == kAnimeSlotFree) return;
    if (slot.mState == kAnimeSlotLoading) {
        ++slot.mPendingRelease;
        return;
    }
    if (!slot.mKeep) FreePacked(slot);
    if (slot.mHanded) mUnloadEntry(slot);
    (void)unload;
    slot.mHanded = 0;
    // A preloaded file drops its decoded form but stays packed. The slot remains used, so its
    // file-table entry stays reserved for a quick return. A failed slot is cleared instead.
    if (slot.mKeep && slot.mPacked && slot.mState != kAnimeSlotFailed) {
        slot.mState = kAnimeSlotKept;
    } else {
        FreePacked(slot);
        mClearSlot(slot);
    }
}

// Unlike mRelease, this ignores mKeep, the count and mEnabled: the slot is free on return, with
// nothing left pending.
void stcAnimeTableBank::mFree(int32_t index, int32_t unload) {
    if (index < 0 || index >= mCount || !IsUsed(mSlots[index])) return;
    stcAnimeTableSlot& slot = mSlots[index];
    // A read still in flight writes into the packed buffer: let it land.
    if (slot.mState == kAnimeSlotLoading && slot.mCompressed) tovWaitFileIdle(slot.mArchive.get());
    if (slot.mHanded || (slot.mState == kAnimeSlotLoading && !slot.mCompressed)) mUnloadEntry(slot);
    (void)unload;
    FreePacked(slot);
    mClearSlot(slot);
}

void stcAnimeTableBank::mClearAll(int32_t unload) {
    for (int32_t i = 0; i < mCount; ++i) mFree(i, unload);
}

void gInitAnimeTables() {
    // The ranges do not overlap: 10 to 147, 149 to 228, and 230 to 1229 (230 + 1000 - 1).
    g_Banks[0] = std::make_unique<stcAnimeTableBank>(0, int16_t{10}, 138);
    g_Banks[1] = std::make_unique<stcAnimeTableBank>(1, int16_t{149}, 80);
    g_Banks[2] = std::make_unique<stcAnimeTableBank>(2, int16_t{230}, 1000);
}

void gTermAnimeTables() {
    for (auto& bank : g_Banks) {
        if (!bank) continue;
        bank->mWait();
        bank->mClearAll(1);
        bank.reset();
    }
}

void gEnableAnimeTables(int32_t enabled) {
    for (auto& bank : g_Banks) {
        if (bank) bank->mEnabled = static_cast<uint32_t>(enabled);
    }
}

void gLockAnimeTables(int32_t locked) {
    for (auto& bank : g_Banks) {
        if (bank) bank->mLocked = locked;
    }
}

stcAnimeTableBank* gGetAnimeTableBank(int32_t number) {
    return number >= 0 && number < 3 ? g_Banks[number].get() : nullptr;
}

void gUpdateAnimeTables() {
    for (auto& bank : g_Banks) {
        if (bank) bank->mUpdate();
    }
}

bool gIsAnimeTableLoading() {
    for (auto& bank : g_Banks) {
        if (bank && bank->mIsBusy()) return true;
    }
    return false;
}

bool gIsAnimeTableBusy() { return false; }

void gWaitAnimeTables() {
    for (auto& bank : g_Banks) {
        if (bank) bank->mWait();
    }
}

// Waiting first leaves no slot of an enabled bank loading, so mRelease acts at once instead of
// noting a pending release. Preloaded slots end up kept, not free.
void gWaitAnimeTablesAndRelease() {
    for (auto& bank : g_Banks) {
        if (!bank) continue;
        if (bank->mEnabled) bank->mWait();
        for (int32_t i = 0; i < bank->mCount; ++i) {
            if (!IsUsed(bank->mSlots[i])) continue;
            bank->mSlots[i].mRefCount = 0;
            bank->mRelease(i, 0);
        }
        bank->mLocked = 0;
    }
}

// Slots still loading are only marked here, and go when their read ends if the count is still
// zero. A locked bank is passed over.
void gLoadAnimeTable_ReleaseByNotReferred() {
    for (auto& bank : g_Banks) {
        if (!bank || !bank->mEnabled || bank->mLocked) continue;
        for (int32_t i = 0; i < bank->mCount; ++i) {
            const stcAnimeTableSlot& slot = bank->mSlots[i];
            if (slot.mState != kAnimeSlotFree && slot.mState != kAnimeSlotKept && slot.mRefCount == 0) {
                bank->mRelease(i, 0);
            }
        }
    }
}

void gReleaseAnimeBank2() {
    if (g_Banks[2]) g_Banks[2]->mClearAll(1);
}

void gSetAnimeRefSource(const stcAnimeRefSource* source) { g_RefSource = source; }

void gRecountAnimeRefsMap() {
    for (int32_t number = 0; number < 2; ++number) {
        stcAnimeTableBank* bank = g_Banks[number].get();
        if (!bank || !bank->mEnabled || bank->mLocked) continue;
        for (int32_t i = 0; i < bank->mCount; ++i) {
            stcAnimeTableSlot& slot = bank->mSlots[i];
            if (!IsUsed(slot)) continue;
            const int32_t refs =
                g_RefSource && g_RefSource->mCountMapRefs ? g_RefSource->mCountMapRefs(bank->mKind, slot.mAnimeId) : 0;
            // Clamped to 16 bits: 65536 would otherwise wrap to 0 and make a heavily used
            // animation look unreferenced.
            slot.mRefCount = static_cast<uint16_t>(refs < 0 ? 0 : refs > 0xFFFF ? 0xFFFF : refs);
        }
    }
}

// Counts from zero, one per roster entry, and ignores ids that have no slot. The bank travels
// through the user pointer because a plain function pointer cannot carry a capture.
void gRecountAnimeRefsRoster() {
    stcAnimeTableBank* bank = g_Banks[2].get();
    if (!bank || !bank->mEnabled) return;
    for (int32_t i = 0; i < bank->mCount; ++i) {
        if (IsUsed(bank->mSlots[i])) bank->mSlots[i].mRefCount = 0;
    }
    if (g_RefSource && g_RefSource->mForEachRosterAnime) {
        g_RefSource->mForEachRosterAnime(
            [](uint16_t id, void* user) {
                auto* target = static_cast<stcAnimeTableBank*>(user);
                const int32_t index = target->mFindSlot(id);
                if (index >= 0) ++target->mSlots[index].mRefCount;
            },
            bank);
    }
    // The lock protects slots from being freed, but the counts above are refreshed all the same.
    if (bank->mLocked) return;
    for (int32_t i = 0; i < bank->mCount; ++i) {
        const stcAnimeTableSlot& slot = bank->mSlots[i];
        // Preloaded slots need mFree, since mRelease would leave their packed files in memory.
        // Other unreferenced slots are left to gLoadAnimeTable_ReleaseByNotReferred.
        if (IsUsed(slot) && slot.mKeep && slot.mRefCount == 0) bank->mFree(i, 1);
    }
}
