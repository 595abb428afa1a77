#pragma once
// The graphics device manager: the one object that owns the device and
// everything bound to the output (adapter view, device and immediate context,
// the game window's swap chain, the back buffer and the main colour and depth
// targets, GPU timing queries, scratch buffer pools, the deferred contexts of
// render jobs, the lost-device list) and the display-change requests that the
// window thread records for the main thread's next present.

#include <atomic>
#include <cstdint>
#include "core/memory/engine_allocator.h"
#include "core/memory/heap.h"
#include "core/string.h"
#include "core/sync.h"
#include "core/system/win_target_system.h"
#include "gra/gra_lost_device.h"
#include "platform/gpu/gpu.h"
#include "platform/os/handle.h"

namespace Zant::Gra {

namespace Renderer {
class CGraRenderTargetTexture;
class CGraRenderer;
}

// Frames per second the present paces to.
extern uint32_t g_FrameRate;

// Answers whether a movie is playing, so that the present neither presents
// nor times the GPU meanwhile. Installed by movie playback; null: none plays.
using GraMoviePlayingQuery = bool (*)();
extern GraMoviePlayingQuery g_GraMoviePlaying;

// True when CopyResource can copy all of `source` into `destination`: equal
// width, height, mip-level count, array size and format, at offset (0, 0).
uint8_t CanCopyResource(platform::gpu::Texture2D* destination, platform::gpu::Texture2D* source,
                        const int32_t offset[2]);

// Pooled GPU buffers of 20 size classes (class i holds buffers of 8 << i
// bytes), each handed out once per frame; the present clears the use counts
// of the pool a frame is about to use.
class CGraScratchBufferPool {
public:
    static constexpr uint32_t kClassCount = 20;

    void createLock() { lock.create(); }
    void closeLock() { lock.close(); }
    // Classes 0 to 9 get 200 - 20 x i buffers each; the others start empty.
    void fill(platform::gpu::Device* device, uint32_t bindFlag);
    // Releases every buffer and clears the counts.
    void release();
    void clearCounts();
    // A buffer of more than size bytes not yet handed out this frame (a new
    // reference); null for 4 MiB or more, or when none can be made.
    platform::gpu::Buffer* get(platform::gpu::Device* device, uint32_t size);

    Core::CEngineVector<platform::gpu::Buffer*> buffers[kClassCount];
    std::atomic<int32_t> useCounts[kClassCount];
    Core::CNamedMutex lock;  // guards the arrays
    uint32_t bindFlag;
};

class CGraMgrBase : public Core::CZeroFillNew {
public:
    static constexpr int32_t kFrameCount = 3;

    CGraMgrBase();
    virtual ~CGraMgrBase();
    CGraMgrBase(const CGraMgrBase&) = delete;
    CGraMgrBase& operator=(const CGraMgrBase&) = delete;

    // Makes the main colour target the renderer's colour target 0 and the
    // main depth target its depth target.
    virtual void setBackBufferTarget(Renderer::CGraRenderer* renderer) = 0;

    virtual void present() = 0;
    virtual void resetVBlankCount() = 0;
    // GPU and CPU time of the statistics frame, in percent of a frame period
    // and in ticks (GPU timestamp ticks, performance-counter ticks).
    virtual float getGpuLoad();
    virtual float getCpuLoad();
    virtual uint64_t getGpuFrameTicks();
    virtual uint64_t getCpuFrameTicks();
    virtual void update() {}
    virtual int32_t getShaderModel() { return 50; }
    virtual bool isPlatformImpl() { return false; }

    platform::gpu::DeviceContext* immediateContext2;  // from the device's GetImmediateContext
    Renderer::CGraRenderTargetTexture* backBufferTarget;
    Renderer::CGraRenderTargetTexture* mainDepthTarget;
    Renderer::CGraRenderTargetTexture* mainColorTarget;  // scenes are drawn here, copied to the back buffer at present
    int32_t frameIndex;
    int32_t statisticsIndex;  // the frame before the current one
    uint64_t gpuTimestampFrequency;
    uint64_t gpuBegin[kFrameCount];
    uint64_t gpuEnd[kFrameCount];
    uint64_t cpuBegin[kFrameCount];
    uint64_t cpuEnd[kFrameCount];
};

class CGraMgrWin : public CGraMgrBase {
public:
    static constexpr int32_t kRenderJobSlots = 32;
    static constexpr int32_t kContextModeDeferred = 2;

    // The deferred contexts of the render-job slots and their command lists.
    struct ContextArray {
        platform::gpu::DeviceContext* contexts[kRenderJobSlots];
        platform::gpu::CommandList* commandLists[kRenderJobSlots];
        uint32_t deviceGeneration;  // the device the contexts were made on
    };

    // The lost-device list's head and tail.
    class CGraLostDeviceListDummy final : public IGraLostDeviceResourceInterface {
    public:
        uint8_t onDeviceLost() override { return true; }
    };

    struct ScreenModeRequest {
        uint8_t pending;
        uint32_t width, height;
        uint8_t fullScreen;
    };
    struct BufferSizeRequest {
        uint8_t pending;
        uint32_t width, height;
        uint8_t flag;
    };
    struct TargetSizeRequest {
        uint8_t pending;
        uint32_t width, height;
    };

    // Creates no device object; registers the window-message hook.
    CGraMgrWin();
    ~CGraMgrWin() override;

    // Creates the window, the device and the swap chain. On failure it has
    // shown its error box and returns false.
    bool init(void* windowParameter, uint32_t renderWidth, uint32_t renderHeight, uint32_t windowWidth,
              uint32_t windowHeight, uint32_t screenMode, int32_t lowestLevel, int32_t highestLevel,
              uint32_t refreshRate, uint8_t windowFlag);

    void setBackBufferTarget(Renderer::CGraRenderer* renderer) override;
    void present() override;
    void resetVBlankCount() override { vblankCount = 0; }
    int32_t getShaderModel() override { return shaderModel; }
    bool isPlatformImpl() override { return true; }

    // The immediate context, or while render jobs record (context mode 2)
    // the deferred context of the calling thread's render-job slot.
    platform::gpu::DeviceContext* getDeviceContext();
    static void setDeferredContextIndex(int32_t index);
    void setContextMode(int32_t mode);
    // The context arrays used in that frame go to delayed deletion.
    void delayDeleteFrameContext(int32_t frame);

    platform::gpu::Buffer* getScratchVertexBuffer(uint32_t size);
    platform::gpu::Buffer* getScratchIndexBuffer(uint32_t size);

    void registerLostDeviceResource(IGraLostDeviceResourceInterface* resource);
    void unregisterLostDeviceResource(IGraLostDeviceResourceInterface* resource);

    // The window-message hook: records the three display requests.
    static Core::System::CWinTargetSystem::EWinWmdCallbackReturn onWindowMessage(void* context,
                                                                                 Core::System::WindowHandle window,
                                                                                 uint32_t message, uintptr_t wParam,
                                                                                 intptr_t lParam, intptr_t& result);

    // Display changes and device re-creation, on the main thread.
    platform::gpu::Result setScreenMode(uint32_t width, uint32_t height, bool fullScreen);
    uint8_t resizeBuffers(uint32_t width, uint32_t height, bool fullScreen);
    platform::gpu::Result findDisplayMode(uint32_t width, uint32_t height, platform::gpu::ModeDesc* mode);
    platform::gpu::Result recreateDevice(uint32_t width, uint32_t height, bool fullScreen);
    void closeWindow();

    // Fields, in the order the device manager keeps them.
    uint32_t renderWidth, renderHeight;
    Core::CEngineVector<ContextArray*> contextPool;
    int32_t contextMode;
    Core::CEngineVector<ContextArray*> frameContexts[kFrameCount];
    ContextArray* currentContexts;
    platform::gpu::DeviceContext* immediateContext;
    platform::gpu::Device* device;
    platform::gpu::SwapChain* swapChain;
    platform::gpu::Multithread* multithread;
    platform::os::Handle pacingTimer;
    int32_t pacingPeriod;  // 100-ns units
    uint8_t pacingEnabled;
    uint8_t vsync;
    uint32_t dedicatedVideoMemory;  // MiB
    uint32_t formatSupport[platform::gpu::kFormatCount];
    int32_t featureLevel;
    int32_t shaderModel;
    int32_t viewportX, viewportY;
    uint32_t windowWidth, windowHeight;  // the back-buffer size
    uint32_t refreshRate;
    int32_t driverTypeIndex;  // 0 hardware, 1 WARP, 2 reference
    int32_t state;            // 0 before the set-up, 1 set up, 2 destroyed
    int32_t timingIndex;
    std::atomic<uint8_t> deviceLost;
    std::atomic<uint8_t> busy;
    // Counts device creations; a context array made on an earlier device is
    // never handed out again.
    uint32_t deviceGeneration;
    uint8_t movieFlag;
    platform::gpu::AdapterDesc adapterDesc;
    platform::gpu::Query* disjointQueries[kFrameCount];
    platform::gpu::Query* beginQueries[kFrameCount];
    platform::gpu::Query* endQueries[kFrameCount];
    uint8_t queryIssued[kFrameCount];
    CGraScratchBufferPool vertexPools[kFrameCount];
    CGraScratchBufferPool indexPools[kFrameCount];
    int32_t poolIndex;
    platform::window::InstanceHandle hInstance;
    Core::System::WindowHandle hWnd;
    void* windowParameter;
    Core::CString title;
    uint32_t iconResource, cursorResource;
    uint8_t resizeHandling;
    Core::CSpinLock textureLock;
    Core::CNamedMutex listLock;
    CGraLostDeviceListDummy* listHead;
    CGraLostDeviceListDummy* listTail;
    Core::CNamedMutex requestLock;
    ScreenModeRequest screenModeRequest;
    BufferSizeRequest bufferSizeRequest;
    TargetSizeRequest targetSizeRequest;
    uint32_t vblankCount;

    // Whether a display request from the window thread waits (taken under
    // the request lock).
    bool anyRequestPending();

private:
    bool setUp(void* windowParameter, uint32_t renderWidth, uint32_t renderHeight, uint32_t windowWidth,
               uint32_t windowHeight, uint32_t screenMode, int32_t lowestLevel, int32_t highestLevel,
               uint32_t refreshRate);
    void openWindow();
    void attachWindowHook();
    void detachWindowHook();
    void takeMultithread();
    void rebuildTargets(platform::gpu::Texture2D* backBuffer, uint32_t width, uint32_t height);
    platform::gpu::Result createQueries();
    void releaseQueries();
    void fillScratchPools();
    void releaseScratchPools();
    void executeDeferredContexts();
    ContextArray* takeContextArray();
    void releaseContextArray(ContextArray* array);

    bool moviePlaying() const;
    void presentBackBuffer();
    void endFrame();
    void readTimestamps(int32_t frame);
    void beginFrame();
    void applyRequests();
    void applyTargetSize(uint32_t width, uint32_t height);

    void prepareDisplayChange();
    platform::gpu::Result changeScreenMode(uint32_t width, uint32_t height, bool fullScreen);
    bool changeBufferSize(uint32_t width, uint32_t height, bool fullScreen);
    platform::gpu::Result findAdapter(platform::gpu::Factory** factory);
    platform::gpu::Result testBuffer();
    void rebuildLostDeviceResources();
};

class CGraMgr final : public CGraMgrWin {
public:
    CGraMgr() = default;
    ~CGraMgr() override = default;
};

}  // namespace Zant::Gra

extern Zant::Gra::CGraMgr* g_GraMgr;

namespace Zant::Gra {

// The window thread's reading of g_GraMgr. A window message hook that looks
// at the graphics manager holds one of these while it does; it is false (and
// the hook must leave g_GraMgr alone) unless the graphics are up. TermGra
// closes the access and waits for its holders before the manager goes, so a
// size message that comes while the device is torn down (leaving full
// screen, say) never reads a manager being destroyed.
class CGraWindowThreadAccess {
public:
    CGraWindowThreadAccess();
    ~CGraWindowThreadAccess();
    CGraWindowThreadAccess(const CGraWindowThreadAccess&) = delete;
    CGraWindowThreadAccess& operator=(const CGraWindowThreadAccess&) = delete;
    explicit operator bool() const { return mHeld; }

    // InitGra, once the manager is set up.
    static void Open();
    // TermGra, before the manager is destroyed: returns once no holder is left.
    static void CloseAndWait();

private:
    bool mHeld;
};

}  // namespace Zant::Gra
