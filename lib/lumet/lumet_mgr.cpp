/*
 * Owns the effect players, emitters and packages, and spreads their per-frame work over worker
 * threads. Players and emitters live in two fixed slot pools, each with an active and a free list.
 * A hand-off points a cursor at each active list, wakes the workers and waits while they take
 * records from the cursors until none is left. Submission to the renderer then happens on the
 * calling thread. Packages sit in a map under a lock of their own, and players and emitters are
 * started from them by id.
 */
#include "lumet/lumet_mgr.h"

#include <cstdio>

#include "core/job.h"
#include "core/task.h"
#include "core/sync.h"
#include "core/system_frame.h"
#include "core/thread.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "lumet/frame_block.h"
#include "lumet/lumet_shaders.h"
#include "lumet/transform.h"

Zant::Lumet::CLumetMgr* g_LumetMgr = nullptr;

namespace Zant::Lumet {

namespace {

// Sign-extends the id, so -1 becomes 0xFFFFFFFFFFFFFFFF. Inserting, erasing and looking up must
// all use this same key.
uint64_t PackageKey(int32_t id) { return static_cast<uint64_t>(static_cast<int64_t>(id)); }

}  // namespace

// Builds the slots and chains them into the free list behind a head node. A count of zero or less
// still allocates one slot but leaves slotCount at 0, so take() finds nothing.
template <class T>
void LumetSlotPool<T>::init(int32_t count) {
    lock.init();
    activeHead.mPrevious = activeHead.mNext = freeHead.mPrevious = freeHead.mNext = nullptr;
    activeCount = peakCount = 0;
    slots = new T[count > 0 ? count : 1];
    slotCount = slots != nullptr && count > 0 ? count : 0;
    // Putting each slot at the front leaves the last one first: it is handed
    // out first.
    for (int32_t i = 0; i < slotCount; ++i) {
        T* slot = &slots[i];
        slot->mPrevious = &freeHead;
        slot->mNext = freeHead.mNext;
        if (freeHead.mNext != nullptr) freeHead.mNext->mPrevious = slot;
        freeHead.mNext = slot;
    }
}

template <class T>
void LumetSlotPool<T>::destroy() {
    delete[] slots;
    slots = nullptr;
    slotCount = 0;
    activeHead.mNext = freeHead.mNext = nullptr;
}

// Moves the first free slot to the front of the active list under the pool's lock. A slot taken
// during a hand-off lands ahead of the cursor, so that hand-off does not visit it.
template <class T>
T* LumetSlotPool<T>::take() {
    Zant::Core::CSpinLockGuard guard(lock);
    T* slot = freeHead.mNext;
    if (slot == nullptr) return nullptr;
    freeHead.mNext = slot->mNext;
    if (slot->mNext != nullptr) slot->mNext->mPrevious = &freeHead;
    slot->mPrevious = &activeHead;
    slot->mNext = activeHead.mNext;
    if (activeHead.mNext != nullptr) activeHead.mNext->mPrevious = slot;
    activeHead.mNext = slot;
    ++activeCount;
    if (activeCount > peakCount) peakCount = activeCount;
    return slot;
}

// Puts an active slot back at the front of the free list. Unlike take() it does not lock: the
// caller must hold the pool lock, which lets a walk read the next link and return the slot in one
// step.
template <class T>
void LumetSlotPool<T>::giveBack(T* slot) {
    --activeCount;
    if (slot->mPrevious != nullptr) slot->mPrevious->mNext = slot->mNext;
    if (slot->mNext != nullptr) slot->mNext->mPrevious = slot->mPrevious;
    // Unlinked before and relinked after, so the lists do not depend on what reset() leaves in the
    // link fields.
    slot->reset();
    slot->mPrevious = &freeHead;
    slot->mNext = freeHead.mNext;
    if (freeHead.mNext != nullptr) freeHead.mNext->mPrevious = slot;
    freeHead.mNext = slot;
}

template struct LumetSlotPool<CLumetPlayer>;
template struct LumetSlotPool<CLumetEfctPlayer>;

// A worker thread and its mailbox. handOff stores work and sets start, and the worker sets done
// when it has finished. A null manager asks the thread to quit.
struct CLumetMgr::Worker {
    std::atomic<CLumetMgr*> manager;
    Zant::Core::CNamedEvent start;
    Zant::Core::CNamedEvent done;
    HandOff work;
    Zant::Core::CThread* thread;
};

uint32_t CLumetMgr::workerMain(void* record) {
    Worker* worker = static_cast<Worker*>(record);
    SeedLumetWorkerRandom();
    for (;;) {
        worker->start.wait();
        // Reset before the work, not after done is set: by then the next hand-off may have set
        // start again, and a late reset would erase that signal and leave handOff waiting.
        worker->start.reset();
        CLumetMgr* mgr = worker->manager.load();
        if (mgr == nullptr) break;
        runWork(mgr, worker->work);
        worker->done.set();
    }
    worker->done.set();
    LumetDropFrameBlocks();
    CResourceHolder::releaseThreadStack();
    return 0;
}

// Takes the records of both active lists one at a time under their pool's
// lock, so that several workers share them out as they go.
void CLumetMgr::runWork(CLumetMgr* mgr, const HandOff& work) {
    // Runs once per worker and before its first record, so it can prepare thread-local state.
    if (work.frame != nullptr) work.frame(work.context);
    if (work.player != nullptr) {
        for (;;) {
            CLumetPlayer* player;
            {
                Zant::Core::CSpinLockGuard guard(mgr->mPlayers.lock);
                player = mgr->mPlayerCursor;
                // The cursor moves on under the same lock that read it, so two workers do not get
                // the same player.
                if (player != nullptr) mgr->mPlayerCursor = player->mNext;
            }
            if (player == nullptr) break;
            work.player(player, work.context);
        }
    }
    // Begins once the player cursor has run out, though another worker may still be inside its
    // last player. Work that needs all players finished uses a separate hand-off.
    if (work.emitter != nullptr) {
        for (;;) {
            CLumetEfctPlayer* emitter;
            {
                Zant::Core::CSpinLockGuard guard(mgr->mEmitters.lock);
                emitter = mgr->mEmitterCursor;
                if (emitter != nullptr) mgr->mEmitterCursor = emitter->mNext;
            }
            if (emitter == nullptr) break;
            work.emitter(emitter, work.context);
        }
    }
}

// Runs the work over both active lists and returns when every worker is done, so context may point
// at a local of the caller. The cursors and mailboxes are shared, so hand-offs must not overlap.
// Without workers, the calling thread does everything.
void CLumetMgr::handOff(const HandOff& work) {
    {
        Zant::Core::CSpinLockGuard guard(mPlayers.lock);
        mPlayerCursor = mPlayers.firstActive();
    }
    {
        Zant::Core::CSpinLockGuard guard(mEmitters.lock);
        mEmitterCursor = mEmitters.firstActive();
    }
    if (mWorkerCount == 0) {
        runWork(this, work);
        return;
    }
    for (int32_t i = 0; i < mWorkerCount; ++i) {
        mWorkers[i]->work = work;
        // Still set from the previous round or from startWorkers; left set, it would end the wait
        // below at once. The work is stored before start is set because the worker reads it on
        // waking.
        mWorkers[i]->done.reset();
        mWorkers[i]->start.set();
    }
    for (int32_t i = 0; i < mWorkerCount; ++i) mWorkers[i]->done.wait();
}

namespace {

struct UpdateContext {
    float seconds;
};

// The blocks are thread-local, so each worker has to refresh its own.
void RefreshBlocks(void*) { LumetRefreshFrameBlocks(); }

void UpdatePlayer(CLumetPlayer* player, void* context) {
    if (player->mStandAlone == 0) player->update(static_cast<UpdateContext*>(context)->seconds);
}

void UpdateEmitter(CLumetEfctPlayer* emitter, void* context) {
    if (emitter->mSkipUpdate == 0) emitter->update(static_cast<UpdateContext*>(context)->seconds, false);
}

void PostUpdatePlayer(CLumetPlayer* player, void*) {
    if (player->mStandAlone == 0) player->postUpdate();
}

struct DrawContext {
    uint32_t mask;
};

void DrawPlayer(CLumetPlayer* player, void* context) {
    if (player->mStandAlone == 0) player->draw(static_cast<DrawContext*>(context)->mask);
}

void PrepareEmitter(CLumetEfctPlayer* emitter, void* context) {
    if (emitter->mSkipDraw == 0) emitter->prepareDraw(static_cast<DrawContext*>(context)->mask, false);
}

// The active list is walked with every next link read under the pool lock,
// so that a worker or another thread taking or giving back a slot meanwhile
// never leaves the walk on a half-linked record.
template <class T>
T* NextUnderLock(LumetSlotPool<T>& pool, T* record) {
    Zant::Core::CSpinLockGuard guard(pool.lock);
    return record == nullptr ? pool.firstActive() : record->mNext;
}

}  // namespace

// Advances players and emitters in a single hand-off, so an emitter may be updated while another
// worker is still updating a player. Records with mStandAlone or mSkipUpdate set are passed over.
void CLumetMgr::updatePlayers(float seconds) {
    UpdateContext context{seconds};
    handOff(HandOff{RefreshBlocks, UpdatePlayer, UpdateEmitter, &context});
}

void CLumetMgr::postUpdatePlayers() {
    if (g_QuitRequested.load()) return;
    // No frame step, so the workers go on with the blocks they already have.
    handOff(HandOff{nullptr, PostUpdatePlayer, nullptr, nullptr});
}

void CLumetMgr::drawAll(uint32_t mask) {
    // The first mask-writing draw of the pass clears the alpha mask.
    mFrameFlag = 0;
    DrawContext context{mask};
    // No frame step: the workers' frame blocks were refreshed by this
    // frame's update, and what the players built there must stay valid.
    handOff(HandOff{nullptr, DrawPlayer, nullptr, &context});
    // Starts only after every DrawPlayer call has returned, so no emitter is prepared while a
    // player is still drawing.
    handOff(HandOff{nullptr, nullptr, PrepareEmitter, &context});

    for (CLumetPlayer* player = NextUnderLock(mPlayers, static_cast<CLumetPlayer*>(nullptr)); player != nullptr;
         player = NextUnderLock(mPlayers, player)) {
        if (player->mDrawImmediately == 0) player->submitMain();
    }

    uint32_t units = 0, particles = 0;
    const bool quitting = g_QuitRequested.load();
    CLumetEfctPlayer* emitter = NextUnderLock(mEmitters, static_cast<CLumetEfctPlayer*>(nullptr));
    while (emitter != nullptr) {
        if (emitter->mSkipDraw == 0) emitter->submit(mRenderer);
        units += static_cast<uint32_t>(emitter->unitCount());
        for (int32_t i = 0; i < emitter->unitCount(); ++i) {
            particles += static_cast<uint32_t>(emitter->unit(i).particles.size());
        }
        // giveBack points mNext into the free list, so the next link is read first, under the same
        // lock; otherwise the walk would continue through free slots.
        Zant::Core::CSpinLockGuard guard(mEmitters.lock);
        CLumetEfctPlayer* next = emitter->mNext;
        // An unreferenced emitter that is visible and still has 12 live particles stays active
        // until they are gone.
        if (!quitting && emitter->mRefCount.load() == 0 && (emitter->mLiveParticles == 0 || emitter->mVisible == 0)) {
            mEmitters.giveBack(emitter);
        }
        emitter = next;
    }
    // Entries 0 and 2 hold the latest totals, 1 and 3 the peaks: 5 units in one draw and 3 in the
    // next leave entry 0 at 3 and entry 1 at 5.
    mDrawStats[0] = units;
    mDrawStats[2] = particles;
    if (units > mDrawStats[1]) mDrawStats[1] = units;
    if (particles > mDrawStats[3]) mDrawStats[3] = particles;

    updatePackages();
}

// Submits the players' second items after copying the screen. The first walk only looks for such
// an item, so a frame without one skips the copy.
void CLumetMgr::drawSecondPass() {
    bool any = false;
    for (CLumetPlayer* player = NextUnderLock(mPlayers, static_cast<CLumetPlayer*>(nullptr)); player != nullptr;
         player = NextUnderLock(mPlayers, player)) {
        if (player->mDrawImmediately == 0 && !player->mSecondItems.empty()) {
            any = true;
            break;
        }
    }
    if (!any) return;
    copyScreen(0.0f, 0.0f);
    for (CLumetPlayer* player = NextUnderLock(mPlayers, static_cast<CLumetPlayer*>(nullptr)); player != nullptr;
         player = NextUnderLock(mPlayers, player)) {
        if (player->mDrawImmediately == 0) player->submitSecond();
    }
}

// Starts up to count workers, limited by kLumetMaxWorkers. The first failure ends the loop but
// keeps the workers already running, and handOff works with whatever number results, zero
// included.
void CLumetMgr::startWorkers(uint32_t stackSize, int32_t count) {
    for (int32_t i = 0; i < count && mWorkerCount < kLumetMaxWorkers; ++i) {
        Worker* worker = new Worker();
        if (worker == nullptr) break;
        worker->manager.store(this);
        Zant::Core::CreateNamedEvent(&worker->start);
        Zant::Core::CreateNamedEvent(&worker->done);
        worker->done.set();
        worker->start.reset();
        char name[32];
        std::snprintf(name, sizeof name, "LumetThread%02d", i);
        worker->thread = new Zant::Core::CThread(&CLumetMgr::workerMain, worker, stackSize, true, name);
        if (worker->thread == nullptr || worker->thread->handle == nullptr) {
            delete worker->thread;
            worker->start.close();
            worker->done.close();
            delete worker;
            break;
        }
        mWorkers[mWorkerCount++] = worker;
    }
}

void CLumetMgr::stopWorkers() {
    for (int32_t i = 0; i < mWorkerCount; ++i) {
        Worker* worker = mWorkers[i];
        worker->done.reset();
        // Stored before start is set, so the worker finds null on waking and leaves its loop. The
        // record is freed only after the join, because the worker still sets done on its way out.
        worker->manager.store(nullptr);
        worker->start.set();
        worker->thread->join();
        delete worker->thread;
        worker->start.close();
        worker->done.close();
        delete worker;
        mWorkers[i] = nullptr;
    }
    mWorkerCount = 0;
}

CLumetMgr::CLumetMgr(uint32_t stackSize, uint32_t slotCount, int32_t drawListCapacity, int32_t workerCount) {
    CreateLumetEfctVertexFormat();
    mWorkerCount = 0;
    mPlayerCursor = nullptr;
    mEmitterCursor = nullptr;
    for (Worker*& worker : mWorkers) worker = nullptr;
    sizes[0] = stackSize;
    sizes[1] = slotCount;
    sizes[2] = static_cast<uint32_t>(drawListCapacity);
    mPlayers.init(static_cast<int32_t>(slotCount));
    for (int32_t i = 0; i < mPlayers.slotCount; ++i) mPlayers.slots[i].mManager = this;
    mEmitters.init(static_cast<int32_t>(slotCount));
    mPackageLock.init();
    mScreen = nullptr;
    mRenderer = nullptr;
    LumetBuildShaders();
    for (uint32_t& value : mDrawStats) value = 0;
    mFrameFlag = 0;
    mDefaultDrawListCapacity = drawListCapacity;
    mDefaultStandAlone = mDefaultDrawImmediately = 0;
    LumetBuildIndexTables();
    // A negative count selects g_WorkerThreadCount; zero starts no threads and makes handOff run
    // on the calling thread.
    if (workerCount < 0) workerCount = g_WorkerThreadCount;
    if (workerCount > kLumetMaxWorkers) workerCount = kLumetMaxWorkers;
    startWorkers(stackSize, workerCount);
    mScreen = new CLumetScreenTargets();
    if (mScreen != nullptr) mScreen->create();
}

void CLumetMgr::copyScreen(float orderA, float orderB) { LumetCopyScreen(mRenderer, mScreen, orderA, orderB); }

CLumetMgr::~CLumetMgr() {
    LumetReleaseShaders();
    ReleaseLumetEfctShaders();
    ForgetLumetEfctVertexFormat();
    // Joined before the pools are destroyed, because runWork reads them through the manager.
    stopWorkers();
    {
        Zant::Core::CSpinLockGuard guard(mPackageLock);
        for (auto& [id, entry] : mPackages) dropEntry(&entry);
        mPackages.clear();
    }
    CResourceHolder::releaseThreadStack();
    if (mScreen != nullptr) mScreen->destroy();
    delete mScreen;
    mScreen = nullptr;
    mEmitters.destroy();
    mPlayers.destroy();
}

// Releases the entry's references and clears both fields, so a second call on the same entry does
// nothing.
void CLumetMgr::dropEntry(PackageEntry* entry) {
    // Players and emitters that still use the package's resources keep it
    // through their holders; it goes with the last of them.
    if (entry->package != nullptr) entry->package->release();
    entry->package = nullptr;
    if (entry->fileHandle != nullptr) static_cast<Zant::File::CFileHandle*>(entry->fileHandle)->release();
    entry->fileHandle = nullptr;
}

bool CLumetMgr::insertPackageImage(int32_t id, const uint8_t* image, uint64_t size, bool ownsData, uint8_t preload) {
    CLumetPackage* package = new CLumetPackage();
    if (package == nullptr) return false;
    // A non-null result means failure; whatever is already loaded under the id then stays in
    // place.
    if (package->loadImage(image, size, ownsData, preload != 0) != nullptr) {
        delete package;
        return false;
    }
    PackageEntry old;
    {
        Zant::Core::CSpinLockGuard guard(mPackageLock);
        PackageEntry& entry = mPackages[PackageKey(id)];
        // Only the swap needs the lock. Loading comes before it and the old package's release
        // after it, so lookups from other threads are not held up. For a new id, old is simply
        // empty.
        old = entry;
        entry = PackageEntry{package, nullptr};
    }
    // A package already under the id goes once nothing uses it.
    dropEntry(&old);
    return true;
}

// Loads from an open file and enters the package under id. The caller keeps its own reference; the
// map's is added only after loading succeeds, so the failure path has none to release.
bool CLumetMgr::insertPackage(int32_t id, Zant::File::CFileHandle* file, uint8_t preload) {
    CLumetPackage* package = file != nullptr ? new CLumetPackage() : nullptr;
    if (package == nullptr) return false;
    if (package->loadFile(file, preload != 0) != nullptr) {
        delete package;
        return false;
    }
    file->addRef();  // the map's reference, kept while the package is loaded
    PackageEntry old;
    {
        Zant::Core::CSpinLockGuard guard(mPackageLock);
        PackageEntry& entry = mPackages[PackageKey(id)];
        old = entry;
        entry = PackageEntry{package, file};
    }
    // A package already under the id goes once nothing uses it.
    dropEntry(&old);
    return true;
}

bool CLumetMgr::loadPackage(int32_t id, const char* fileName, bool readWhole, uint8_t preload) {
    if (g_FileMgr == nullptr || fileName == nullptr) return false;
    Zant::File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, fileName, 1, 1, 0, 2);
    if (!handle) return false;
    if (readWhole) {
        // The package then takes its data, textures among them, from the image.
        if (!handle->readAll(Zant::File::kFileModeSync, true) || handle->error() < 0) return false;
        WaitFileIdle(handle.get());
    }
    return insertPackage(id, handle.get(), preload);
}

namespace {

// Passes from loadPackageAsync to LumetPackageReadDone and on to a CTask_LoadCb. Whoever holds it
// last releases the file and frees the record with MemFree.
struct LumetPackageLoadRecord {
    Zant::File::CFileHandle* file;  // one reference
    int32_t id;
};

// Enters the package read in the background at the task manager's next
// update, on the main thread.
class CTask_LoadCb final : public Zant::Core::CTask {
public:
    explicit CTask_LoadCb(LumetPackageLoadRecord* loaded) : record(loaded) { mPriority = 0x8000; }
    ~CTask_LoadCb() override {
        if (record != nullptr) {
            // A task still waiting when the engine shuts down is deleted with
            // the task manager, after the file manager: its handle went with
            // the manager's pool and has nothing left to release.
            if (g_FileMgr != nullptr) record->file->release();
            MemFree(record);
        }
    }
    void update() override {
        // insertPackage adds the map's own reference, so the destructor can release the record's
        // one whether or not loading succeeded.
        if (g_LumetMgr != nullptr) g_LumetMgr->insertPackage(record->id, record->file, 1);
        delete this;
    }

    LumetPackageLoadRecord* record;
};

// Run on a file worker once the whole file was read (or its open or read
// failed, which leaves the id unloaded).
void LumetPackageReadDone(void* user) {
    auto* record = static_cast<LumetPackageLoadRecord*>(user);
    if (record->file->error() >= 0 && record->file->data() != nullptr && g_TaskMgr != nullptr) {
        // Made on this worker, the task is handed to the main thread only
        // once it is whole; from then on the main thread owns it.
        auto* task = new CTask_LoadCb(record);
        if (task != nullptr) {
            // The main thread may already have run and deleted the task, so neither it nor the
            // record is touched again.
            if (g_TaskMgr->post(task)) return;
            // Detaching the record keeps the task's destructor from releasing what the end of this
            // function releases.
            task->record = nullptr;  // not registered: it never runs
            delete task;
        }
    }
    record->file->release();
    MemFree(record);
}

}  // namespace

// True means that the read was queued, not that the package is loaded. For a new id,
// isPackageLoaded stays false until the task has run on the main thread.
bool CLumetMgr::loadPackageAsync(int32_t id, const char* fileName) {
    if (g_FileMgr == nullptr || fileName == nullptr) return false;
    Zant::File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, fileName, 1, 1, 0, 2);
    if (!handle) return false;
    auto* record = static_cast<LumetPackageLoadRecord*>(MemAlloc(sizeof(LumetPackageLoadRecord)));
    if (record == nullptr) return false;
    // The record needs a reference of its own, because the local handle goes away on return while
    // the read may still be running.
    handle->addRef();
    *record = {handle.get(), id};
    handle->readAll(Zant::File::kFileModeAsync, true);
    handle->queueCallback(Zant::File::kFileModeAsync, &LumetPackageReadDone, record, 1);
    return true;
}

// Takes the entry out of the map under the lock and releases it afterwards. An unknown id is
// ignored.
void CLumetMgr::unloadPackage(int32_t id) {
    PackageEntry entry;
    {
        Zant::Core::CSpinLockGuard guard(mPackageLock);
        auto found = mPackages.find(PackageKey(id));
        if (found == mPackages.end()) return;
        entry = found->second;
        mPackages.erase(found);
    }
    dropEntry(&entry);
}

// The caller must hold mPackageLock, as the map is searched without locking here. Gives null for
// an unknown id.
CLumetPackage* CLumetMgr::lookup(int32_t id) {
    auto found = mPackages.find(PackageKey(id));
    return found == mPackages.end() ? nullptr : found->second.package;
}

bool CLumetMgr::isPackageLoaded(int32_t id) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    return lookup(id) != nullptr;
}

CLumetResAnm* CLumetMgr::findAnimation(int32_t id, uint64_t animationId) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    CLumetPackage* package = lookup(id);
    return package != nullptr ? package->findAnimation(animationId) : nullptr;
}

CLumetResEfct* CLumetMgr::findEmitter(int32_t id, uint64_t emitterId) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    CLumetPackage* package = lookup(id);
    return package != nullptr ? package->findEmitter(emitterId) : nullptr;
}

CLumetResBase* CLumetMgr::getResource(int32_t id, int32_t index) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    CLumetPackage* package = lookup(id);
    return package != nullptr ? package->getResource(index) : nullptr;
}

// Returns a shared holder for the animation, where findAnimation gives only a plain pointer. Empty
// when the package or the animation is missing.
std::shared_ptr<CResourceHolder> CLumetMgr::acquireAnimation(int32_t id, CLumetResAnm* animation) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    CLumetPackage* package = lookup(id);
    if (package == nullptr || animation == nullptr) return {};
    return package->acquireResource(animation);
}

bool CLumetMgr::isTextureInSecondRegion(int32_t id, const CLumetResTex* texture) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    CLumetPackage* package = lookup(id);
    return package != nullptr && texture != nullptr && package->isSecondRegionTexture(texture->mKey.id);
}

void CLumetMgr::getPackageMemoryUsage(int32_t id, uint32_t usage[4]) {
    // Cleared first, so an unknown id reports zeros.
    usage[0] = usage[1] = usage[2] = usage[3] = 0;
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    if (CLumetPackage* package = lookup(id)) package->getMemoryUsage(usage);
}

CLumetPackage* CLumetMgr::findPackage(int32_t id) {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    return lookup(id);
}

// Holds the lock for the whole walk, so no entry is inserted or erased under the iterator. Runs
// from UpdateLumet and again at the end of drawAll.
void CLumetMgr::updatePackages() {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    for (auto& [id, entry] : mPackages) {
        if (entry.package != nullptr) entry.package->update();
    }
}

// The map entries stay, so isPackageLoaded still answers true for these ids.
void CLumetMgr::unloadAllResources() {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    for (auto& [id, entry] : mPackages) {
        if (entry.package != nullptr) entry.package->unloadAll();
    }
}

void CLumetMgr::clearAllHolds() {
    Zant::Core::CSpinLockGuard guard(mPackageLock);
    for (auto& [id, entry] : mPackages) {
        if (entry.package != nullptr) entry.package->clearHolds();
    }
}

CLumetPlayer* CLumetMgr::createPlayer(int32_t packageId, uint64_t animationId) {
    CLumetPlayer* player = takePlayerSlot();
    if (player == nullptr) return nullptr;
    CLumetPlayer::addRef(player);
    player->reset();
    player->setup(packageId, animationId);
    // Applied after reset() and setup(), so neither can overwrite the defaults. Later calls of
    // setPlayerDefaults affect only players created after them.
    player->mStandAlone = mDefaultStandAlone != 0;
    player->mDrawImmediately = mDefaultDrawImmediately != 0;
    return player;
}

CLumetPlayer* CLumetMgr::takePlayerSlot() { return mPlayers.take(); }

void CLumetMgr::returnPlayerSlot(CLumetPlayer* player) {
    // Once quitting is requested, slots stay where they are; destroy() frees the whole array at
    // once.
    if (player == nullptr || g_QuitRequested.load()) return;
    Zant::Core::CSpinLockGuard guard(mPlayers.lock);
    mPlayers.giveBack(player);
}

void CLumetMgr::setPlayerDefaults(uint8_t standAlone, uint8_t drawImmediately) {
    mDefaultStandAlone = standAlone;
    mDefaultDrawImmediately = drawImmediately;
}

CLumetEfctPlayer* CLumetMgr::createEmitter(int32_t packageId, uint64_t emitterId) {
    CLumetEfctPlayer* emitter = takeEmitterSlot();
    if (emitter == nullptr) return nullptr;
    CLumetEfctPlayer::addRef(emitter);
    emitter->reset();
    // An unknown package or emitter id does not fail the call: start() is given null and the
    // emitter is still returned. Null comes back only when the pool is empty.
    emitter->start(packageId, findEmitter(packageId, emitterId));
    return emitter;
}

CLumetEfctPlayer* CLumetMgr::takeEmitterSlot() { return mEmitters.take(); }

void CLumetMgr::returnEmitterSlot(CLumetEfctPlayer* emitter) {
    if (emitter == nullptr || g_QuitRequested.load()) return;
    Zant::Core::CSpinLockGuard guard(mEmitters.lock);
    mEmitters.giveBack(emitter);
}

void CLumetMgr::returnFinishedEmitters() {
    if (g_QuitRequested.load()) return;
    Zant::Core::CSpinLockGuard guard(mEmitters.lock);
    for (CLumetEfctPlayer* emitter = mEmitters.firstActive(); emitter != nullptr;) {
        // Read before giveBack relinks the slot. One lock covers the entire walk, unlike drawAll,
        // which must release it to submit each emitter.
        CLumetEfctPlayer* next = emitter->mNext;
        if (emitter->mRefCount.load() == 0 && (emitter->mLiveParticles == 0 || emitter->mVisible == 0)) {
            mEmitters.giveBack(emitter);
        }
        emitter = next;
    }
}

}  // namespace Zant::Lumet
