#pragma once
// The effect manager: the pools of effect players and emitter players and the
// loaded effect packages under their client-chosen ids.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/memory/heap.h"
#include "core/sync.h"
#include "lumet/package.h"
#include "lumet/player.h"

namespace Zant::Gra::Renderer {
class CGraRenderer;
}

namespace Zant::File {
class CFileHandle;
}

namespace Zant::Lumet {

struct CLumetScreenTargets;

// A fixed pool of pre-built objects: a slot is in the active list while it
// plays and in the free list otherwise; both lists are used as stacks.
template <class T>
struct LumetSlotPool {
    T* slots = nullptr;
    int32_t slotCount = 0;
    T activeHead;
    T freeHead;
    int32_t activeCount = 0;
    int32_t peakCount = 0;
    Zant::Core::CSpinLock lock;

    void init(int32_t count);
    void destroy();
    // The first free slot moved to the front of the active list, or null
    // when every slot is active.
    T* take();
    // Unlinks an active slot and puts it at the front of the free list.
    void giveBack(T* slot);
    T* firstActive() const { return activeHead.mNext; }
    T* firstFree() const { return freeHead.mNext; }
};

inline constexpr int kLumetMaxWorkers = 16;

class CLumetMgr : public Zant::Core::CZeroFillNew {
public:
    // What a hand-off gives each worker: a step for the thread itself, one
    // per active player and one per active emitter; each may be null.
    struct HandOff {
        void (*frame)(void* context);
        void (*player)(CLumetPlayer* player, void* context);
        void (*emitter)(CLumetEfctPlayer* emitter, void* context);
        void* context;
    };

    // workerCount below 0: the engine's worker-thread count, at most 16.
    CLumetMgr(uint32_t stackSize, uint32_t slotCount, int32_t drawListCapacity, int32_t workerCount = -1);
    ~CLumetMgr();
    CLumetMgr(const CLumetMgr&) = delete;
    CLumetMgr& operator=(const CLumetMgr&) = delete;

    // Packages. Loading opens the file through the file manager and builds
    // the package from it: from its whole image when readWhole is set, else
    // from its resident part (textures read their blocks from the file when
    // first acquired). False when it could not be opened, read or parsed
    // (the id stays unloaded).
    bool loadPackage(int32_t id, const char* fileName, bool readWhole, uint8_t preload);
    // Builds the package from an open file (the manager keeps its own
    // reference to it while the package is loaded) and enters it.
    bool insertPackage(int32_t id, Zant::File::CFileHandle* file, uint8_t preload);
    // Reads the whole file in the background; the package enters the map at
    // a later task-manager update. A file that does not open or read leaves
    // the id unloaded. False when the load could not even be started.
    bool loadPackageAsync(int32_t id, const char* fileName);
    // Builds a package over an image that the caller keeps alive (or hands
    // over with ownsData) and enters it; false when the bytes were refused.
    bool insertPackageImage(int32_t id, const uint8_t* image, uint64_t size, bool ownsData, uint8_t preload);
    void unloadPackage(int32_t id);
    bool isPackageLoaded(int32_t id);
    CLumetResAnm* findAnimation(int32_t id, uint64_t animationId);
    CLumetResEfct* findEmitter(int32_t id, uint64_t emitterId);
    CLumetResBase* getResource(int32_t id, int32_t index);
    std::shared_ptr<CResourceHolder> acquireAnimation(int32_t id, CLumetResAnm* animation);
    // Whether the texture's id is in the package's sorted list of textures
    // made in the graphics frame heap's second region; false for an unknown
    // package or an empty list.
    bool isTextureInSecondRegion(int32_t id, const CLumetResTex* texture);
    // Cleared, then filled for a loaded package (CLumetPackage::getMemoryUsage).
    void getPackageMemoryUsage(int32_t id, uint32_t usage[4]);
    // The package loaded under the id, or null. It stays valid only until the
    // id is unloaded, on the thread that loads and unloads.
    CLumetPackage* findPackage(int32_t id);
    void updatePackages();
    void unloadAllResources();
    void clearAllHolds();

    // Players and emitter players.
    CLumetPlayer* createPlayer(int32_t packageId, uint64_t animationId);
    CLumetPlayer* takePlayerSlot();
    void returnPlayerSlot(CLumetPlayer* player);
    void setPlayerDefaults(uint8_t standAlone, uint8_t drawImmediately);
    CLumetEfctPlayer* createEmitter(int32_t packageId, uint64_t emitterId);
    CLumetEfctPlayer* takeEmitterSlot();
    void returnEmitterSlot(CLumetEfctPlayer* emitter);
    // Returns every active emitter with no reference left to its pool: run
    // once per frame after the client's draws.
    void returnFinishedEmitters();

    // The frame's update of every active player and emitter on the workers,
    // then the players' post-update; the calling thread waits for both.
    void updatePlayers(float seconds);
    void postUpdatePlayers();
    // The manager's own draw pass (clients that draw their players
    // themselves do not call it): the players' and emitters' draw steps on
    // the workers, then their submissions on the calling thread, the draw
    // statistics, the return of finished emitters and the packages' step.
    void drawAll(uint32_t mask);
    // The players' second lists, after a copy of the screen for the
    // distortion draws among them; nothing when no player has any.
    void drawSecondPass();
    // Gives the work to every worker and waits until they are done; with no
    // worker the calling thread does it.
    void handOff(const HandOff& work);
    int32_t workerCount() const { return mWorkerCount; }

    // Copies the renderer's current colour target into the copy-buffer
    // target (for distortion draws), with the two order values of the draw.
    void copyScreen(float orderA, float orderB);
    // The screen targets and full-screen quad (made at construction).
    CLumetScreenTargets* screenTargets() const { return mScreen; }

    const LumetSlotPool<CLumetPlayer>& playerPool() const { return mPlayers; }
    const LumetSlotPool<CLumetEfctPlayer>& emitterPool() const { return mEmitters; }
    uint32_t sizes[3];
    int32_t mDefaultDrawListCapacity;
    // Unit count of the last draw pass, its peak, particle count, its peak.
    uint32_t mDrawStats[4];
    // Cleared by the client at the start of its per-frame effect step.
    uint8_t mFrameFlag;
    // The renderer effect draws record into; set by the client every frame.
    Zant::Gra::Renderer::CGraRenderer* mRenderer;

private:
    struct PackageEntry {
        CLumetPackage* package = nullptr;
        void* fileHandle = nullptr;  // the file the package was read from, one reference
    };
    void dropEntry(PackageEntry* entry);
    CLumetPackage* lookup(int32_t id);

    struct Worker;
    static uint32_t workerMain(void* record);
    static void runWork(CLumetMgr* mgr, const HandOff& work);
    void startWorkers(uint32_t stackSize, int32_t count);
    void stopWorkers();

    Worker* mWorkers[kLumetMaxWorkers];
    int32_t mWorkerCount;
    CLumetPlayer* mPlayerCursor;
    CLumetEfctPlayer* mEmitterCursor;
    LumetSlotPool<CLumetPlayer> mPlayers;
    LumetSlotPool<CLumetEfctPlayer> mEmitters;
    uint8_t mDefaultStandAlone;
    uint8_t mDefaultDrawImmediately;
    Zant::Core::CSpinLock mPackageLock;
    LumetIdMap<PackageEntry> mPackages;
    CLumetScreenTargets* mScreen;
};

}  // namespace Zant::Lumet

extern Zant::Lumet::CLumetMgr* g_LumetMgr;
