/*
 * Runs two fixed pools, one of players and one of sound data, and moves their records between
 * lists as they are taken, finished and given back. The lists are rings through a head record
 * inside the manager, changed under mPlayerLock or mDataLock. Starting a sound takes a free
 * player, gives it the data and its settings, then prepares and plays it. A player holds a
 * reference to itself until it has finished and been reclaimed. Released data with a read still
 * running is held aside and released again by drainHeldData.
 */
#include "sound/snd_mgr.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "core/job.h"
#include "file/file_mgr.h"

Zant::Sound::CSndMgr* g_SndMgr = nullptr;

namespace Zant::Sound {

namespace {

// The node must be in a ring. It is left pointing at itself, so unlinking it twice does no harm.
template <class T>
void Unlink(T* node) {
    node->mPrev->mNext = node->mNext;
    node->mNext->mPrev = node->mPrev;
    node->mNext = node->mPrev = node;
}

// Does not take the node out of a ring it is already in: call Unlink first. The newest record
// comes out first.
template <class T>
void PushFront(T* head, T* node) {
    node->mNext = head->mNext;
    node->mPrev = head;
    head->mNext->mPrev = node;
    head->mNext = node;
}

// An empty ring is a head that points at itself, so linking and unlinking need no null tests.
template <class T>
void MakeEmpty(T* head) {
    head->mNext = head->mPrev = head;
}

template <class T>
uint32_t Count(const T* head) {
    uint32_t count = 0;
    for (const T* at = head->mNext; at != head; at = at->mNext) ++count;
    return count;
}

}  // namespace

CSndMgrBase::CSndMgrBase(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount) {
    mPlayerCount = playerCount;
    mDataCount = dataCount;
    mHeldSlotCount = heldSlotCount;
    mPlayers = playerCount ? new CSndPlay[playerCount] : nullptr;
    if (!mPlayers) mPlayerCount = 0;
    mDatas = dataCount ? new CSndData[dataCount] : nullptr;
    if (!mDatas) mDataCount = 0;
    if (heldSlotCount) {
        mHeldSlots = static_cast<CSndData**>(MemCalloc(heldSlotCount, sizeof(CSndData*)));
        if (!mHeldSlots) mHeldSlotCount = 0;
    }
    mPrepareWorker = new Zant::Core::CJobWorker(kSndPrepareThreads, "SoundPrepare");
    linkPools();
}

CSndMgrBase::~CSndMgrBase() {
    delete mPrepareWorker;
    mPrepareWorker = nullptr;

    // No read may still write into a record once the pools go; and from here
    // on the records no longer go back to the manager, which is being taken
    // apart.
    for (uint32_t i = 0; i < mDataCount; ++i) {
        CSndData& data = mDatas[i];
        if (data.file()) {
            if (g_FileMgr) g_FileMgr->cancelAll(data.file());
            Zant::File::WaitFileIdle(data.file().get());
        }
        // Without a manager, finalRelease neither holds the record again nor calls freeData.
        data.mMgr = nullptr;
    }
    for (uint32_t i = 0; i < mPlayerCount; ++i) mPlayers[i].mMgr = nullptr;

    for (uint32_t i = 0; i < mHeldSlotCount; ++i) {
        if (CSndData* data = mHeldSlots[i]) {
            mHeldSlots[i] = nullptr;
            data->release();
        }
    }
    while (CSndData* data = mHeldOverflow) {
        mHeldOverflow = data->mHeldNext;
        data->mHeldNext = nullptr;
        data->release();
    }
    // Players first: they hold data references.
    for (uint32_t i = 0; i < mPlayerCount; ++i) {
        CSndPlay& player = mPlayers[i];
        if (CSndPlay* self = player.mSelf) {
            player.mSelf = nullptr;
            self->release();
        }
    }
    delete[] mPlayers;
    mPlayers = nullptr;
    delete[] mDatas;
    mDatas = nullptr;
    MemFree(mHeldSlots);
    mHeldSlots = nullptr;
}

void CSndMgrBase::linkPools() {
    mPlayerLock.acquire();
    MakeEmpty(&mPlayersFree);
    MakeEmpty(&mPlayersReturned);
    MakeEmpty(&mPlayersOneShot);
    MakeEmpty(&mPlayersRetired);
    // Counting down leaves player 0 at the front: three players are pushed as 2, 1, 0 and handed
    // out as 0, 1, 2.
    for (uint32_t i = mPlayerCount; i-- > 0;) PushFront(&mPlayersFree, &mPlayers[i]);
    mPlayerLock.release();

    mDataLock.acquire();
    MakeEmpty(&mDataInUse);
    MakeEmpty(&mDataFree);
    for (uint32_t i = mDataCount; i-- > 0;) PushFront(&mDataFree, &mDatas[i]);
    mDataLock.release();
}

CSndMgr::CSndMgr(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount)
    : CSndMgrWin(playerCount, dataCount, heldSlotCount) {
    // The records learn their manager once it is whole.
    for (uint32_t i = 0; i < mPlayerCount; ++i) mPlayers[i].mMgr = this;
    for (uint32_t i = 0; i < mDataCount; ++i) mDatas[i].mMgr = this;
}

// --- Pools ----------------------------------------------------------------------

CSndPlay* CSndMgrBase::allocPlayer(int32_t kind) {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    CSndPlay* player = mPlayersFree.mNext;
    if (player == &mPlayersFree) return nullptr;
    Unlink(player);
    PushFront(kind == kSndPlayerOneShot ? &mPlayersOneShot : &mPlayersReturned, player);
    return player;
}

void CSndMgrBase::freePlayer(CSndPlay* player) {
    // The list heads are CSndPlay objects too, but they lie outside the array, so this test turns
    // them away.
    if (!player || player < mPlayers || player >= mPlayers + mPlayerCount) return;
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    Unlink(player);
    PushFront(&mPlayersFree, player);
}

// A retired player cannot be handed out until freePlayer moves it, and pauseAll, resumeAll,
// stopAll and isIdle pass it by.
void CSndMgrBase::retirePlayer(CSndPlay* player) {
    if (!player || player < mPlayers || player >= mPlayers + mPlayerCount) return;
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    Unlink(player);
    PushFront(&mPlayersRetired, player);
}

CSndData* CSndMgrBase::allocData() {
    Zant::Core::CSpinLockGuard guard(mDataLock);
    CSndData* data = mDataFree.mNext;
    if (data == &mDataFree) return nullptr;
    Unlink(data);
    PushFront(&mDataInUse, data);
    // The count is still 0: the caller takes the first reference or gives the record back with
    // freeData.
    return data;
}

void CSndMgrBase::freeData(CSndData* data) {
    if (!data || data < mDatas || data >= mDatas + mDataCount) return;
    Zant::Core::CSpinLockGuard guard(mDataLock);
    Unlink(data);
    PushFront(&mDataFree, data);
}

uint32_t CSndMgrBase::freePlayerCount() {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    return Count(&mPlayersFree);
}

uint32_t CSndMgrBase::freeDataCount() {
    Zant::Core::CSpinLockGuard guard(mDataLock);
    return Count(&mDataFree);
}

uint32_t CSndMgrBase::heldDataCount() const {
    uint32_t count = 0;
    for (uint32_t i = 0; i < mHeldSlotCount; ++i) count += mHeldSlots[i] != nullptr;
    for (const CSndData* data = mHeldOverflow; data; data = data->mHeldNext) ++count;
    return count;
}

// --- Held data ---------------------------------------------------------------------

void CSndMgrBase::holdData(CSndData* data) {
    if (!data) return;
    // Takes the first empty slot; drainHeldData relies on that order.
    for (uint32_t i = 0; i < mHeldSlotCount; ++i) {
        if (!mHeldSlots[i]) {
            mHeldSlots[i] = data;
            return;
        }
    }
    // Every slot is in use. Dropping the reference here would run the final
    // release again at once, and again: the record waits behind the slots.
    data->mHeldNext = mHeldOverflow;
    mHeldOverflow = data;
}

void CSndMgrBase::drainHeldData() {
    // A record whose reads are still in flight comes back into the first empty
    // slot, never a later one, so each is looked at once per update.
    for (uint32_t i = 0; i < mHeldSlotCount; ++i) {
        // Say slots 0 and 2 are in use and both reads still run: the first record comes back into
        // slot 0, the second into slot 1, which the loop has already passed.
        if (CSndData* data = mHeldSlots[i]) {
            mHeldSlots[i] = nullptr;
            data->release();
        }
    }
    // The chain is taken off first, so a record held again starts a new chain for the next update
    // and this walk ends.
    CSndData* waiting = mHeldOverflow;
    mHeldOverflow = nullptr;
    while (waiting) {
        // Read before the release, which may put the record on the new chain and overwrite
        // mHeldNext.
        CSndData* next = waiting->mHeldNext;
        waiting->mHeldNext = nullptr;
        waiting->release();
        waiting = next;
    }
}

// --- Sound data ---------------------------------------------------------------------

CSndDataPtr CSndMgrBase::createData(File::CFileHandlePtr file, bool loadWhole) {
    if (!file) return {};
    CSndData* data = allocData();
    if (!data) return {};
    if (data->refCount() != 0) return {};
    // Taken before load, so the record is referenced by the time the file workers touch it. A load
    // refused at once still gives a record; the caller learns of it through isRefused.
    CSndDataPtr reference(data);
    data->load(std::move(file), loadWhole);
    return reference;
}

CSndDataPtr CSndMgrBase::loadData(const char* name, bool loadWhole) {
    if (!g_FileMgr || !name) return {};
    File::CFileHandlePtr file;
    g_FileMgr->open(&file, name, g_FileMgr->packDevice(), File::kFileOpenRead, 0, File::kFileCacheBypass);
    return createData(std::move(file), loadWhole);
}

CSndDataPtr CSndMgrBase::createData(const void* image, size_t size) {
    CSndData* data = allocData();
    if (!data) return {};
    if (data->refCount() != 0) return {};
    if (!data->describe(image, size)) {
        // describe has changed nothing and no reference exists, so the record goes straight back
        // without a final release.
        freeData(data);
        return {};
    }
    return CSndDataPtr(data);
}

CSndDataPtr CSndMgrBase::createData(const char* text) {
    CSndData* data = allocData();
    if (!data) return {};
    if (data->refCount() != 0) return {};
    if (!data->makeText(text)) {
        freeData(data);
        return {};
    }
    return CSndDataPtr(data);
}

// --- Players -----------------------------------------------------------------------

CSndPlayPtr CSndMgrBase::createPlayer(CSndData* data, int32_t kind) {
    CSndPlay* player = allocPlayer(kind);
    if (!player) return {};
    player->mPrepared.store(false);
    player->reset();
    player->setData(data);
    player->addRef();
    // The self-reference keeps the player alive when the caller lets go of the returned pointer.
    // reclaimIfFinished or the manager's destructor releases it.
    player->mSelf = player;
    return CSndPlayPtr(player);
}

CSndPlayPtr CSndMgrBase::createPlayer(CSndData* data) { return createPlayer(data, kSndPlayerReturned); }

CSndPlayPtr CSndMgrBase::play(CSndData* data, float levelA, float levelB, int32_t loopCount, int32_t rate,
                              uint32_t startTimeMs, uint8_t flag0, uint8_t flag1) {
    CSndPlayPtr player = createPlayer(data, kSndPlayerReturned);
    if (!player) return {};
    player->setVolume(levelA, levelB);
    player->mLoopCount = loopCount;
    player->mRate = rate;
    player->mStartTimeMs = startTimeMs;
    player->mStartSample = 0;
    player->mFlagBytes[0] = flag0;
    player->mFlagBytes[1] = flag1;
    player->prepare();
    player->play();
    return player;
}

void CSndMgrBase::playOneShot(CSndData* data, float levelA, float levelB, int32_t loopCount, int32_t rate,
                              uint32_t startTimeMs, uint8_t flag) {
    // A negative count loops endlessly, and the caller gets no reference to stop this one player
    // with.
    if (loopCount < 0) return;
    CSndPlayPtr player = createPlayer(data, kSndPlayerOneShot);
    if (!player) return;
    player->setVolume(levelA, levelB);
    player->mLoopCount = loopCount;
    player->mRate = rate;
    player->mStartTimeMs = startTimeMs;
    player->mStartSample = 0;
    player->mFlagBytes[0] = flag;
    player->mFlagBytes[1] = 0;
    player->prepare();
    player->play();
}

// A count of 1 is the self-reference alone; a caller that still holds the player makes it 2 and
// keeps it from being reclaimed.
void CSndMgrBase::reclaimIfFinished(CSndPlay* player) {
    if (player->mState.load() != kSndStateFinished || player->refCount() != 1 || player->mSelf != player) return;
    player->mState.store(kSndStateIdle);
    // Cleared before the release, after which the player may already belong to another sound.
    player->mSelf = nullptr;
    player->release();
}

void CSndMgrBase::pauseAll() {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    for (CSndPlay* head : {&mPlayersReturned, &mPlayersOneShot}) {
        // This only raises a flag; the pause itself happens where the request is read. The lock
        // keeps the ring unchanged during the walk.
        for (CSndPlay* at = head->mNext; at != head; at = at->mNext) at->mPauseRequest.store(true);
    }
}

void CSndMgrBase::resumeAll() {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    for (CSndPlay* head : {&mPlayersReturned, &mPlayersOneShot}) {
        for (CSndPlay* at = head->mNext; at != head; at = at->mNext) at->mResumeRequest.store(true);
    }
}

void CSndMgrBase::stopAll() {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    for (CSndPlay* head : {&mPlayersOneShot, &mPlayersReturned}) {
        // stop runs under the lock and the walk reads mNext after it, so it must not move the
        // player to another list.
        for (CSndPlay* at = head->mNext; at != head; at = at->mNext) at->stop();
    }
}

// One test that holds is enough to make a player busy, so one whose data or start is still pending
// counts before it makes a sound. Retired players are not looked at, and two empty lists give
// true.
bool CSndMgrBase::isIdle() {
    Zant::Core::CSpinLockGuard guard(mPlayerLock);
    for (CSndPlay* head : {&mPlayersReturned, &mPlayersOneShot}) {
        for (CSndPlay* at = head->mNext; at != head; at = at->mNext) {
            const uint8_t state = at->mState.load();
            if (at->mWaitingForData.load() || at->mStartPending.load() || IsSndPlayingStage(at->mStage.load()) ||
                (state >= kSndStateDataAttached && state <= kSndStateStarting)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace Zant::Sound
