// The device manager's set-up and tear-down, the contexts of render jobs and
// the lost-device list.

#include "gra/gra_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/job.h"
#include "core/memory/delay_delete.h"
#include "gra/gra_mgr_internal.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "platform/os/timer.h"
#include "platform/window/display.h"

namespace gpu = platform::gpu;
namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

// Null while the CGraMgr constructor runs, because InitGra assigns it afterwards, and still set
// while the destructor runs, because TermGra clears it after the delete. Lost-device objects made
// inside the one do not register; those destroyed inside the other do unregister.
Zant::Gra::CGraMgr* g_GraMgr = nullptr;

namespace {
// Guards that hold access, plus those about to be refused, which are counted for a moment. Both
// atomics use the default sequentially consistent order; with a weaker one, a new guard and
// CloseAndWait could each miss the other's write.
std::atomic<int32_t> g_WindowThreadReaders{0};
std::atomic<bool> g_WindowThreadAccessOpen{false};
}  // namespace

Zant::Gra::CGraWindowThreadAccess::CGraWindowThreadAccess() : mHeld(false) {
    // Counted in first, then the door looked at: CloseAndWait shuts the door
    // first, then counts, so one of the two always sees the other.
    g_WindowThreadReaders.fetch_add(1);
    if (g_WindowThreadAccessOpen.load()) mHeld = true;
    else g_WindowThreadReaders.fetch_sub(1);
}

Zant::Gra::CGraWindowThreadAccess::~CGraWindowThreadAccess() {
    if (mHeld) g_WindowThreadReaders.fetch_sub(1);
}

void Zant::Gra::CGraWindowThreadAccess::Open() { g_WindowThreadAccessOpen.store(true); }

void Zant::Gra::CGraWindowThreadAccess::CloseAndWait() {
    // On return no guard is held, and new ones are refused until Open is called again. A thread
    // that holds a guard itself must not call this: its own count would keep the loop spinning
    // forever.
    g_WindowThreadAccessOpen.store(false);
    while (g_WindowThreadReaders.load() != 0) std::this_thread::yield();
}

namespace Zant::Gra {

uint32_t g_FrameRate = 60;
GraMoviePlayingQuery g_GraMoviePlaying = nullptr;

using namespace Detail;

namespace {

// The render-job slot of the calling thread; -1 outside render jobs.
thread_local int32_t t_DeferredContextIndex = -1;

constexpr uint32_t kDeferredContextFrames = 3;

constexpr uint32_t kInitErrorWindow = 0x1000001;
constexpr uint32_t kInitErrorDevice = 0x1000002;

void ShowInitError(uint32_t code, int processCode, bool addLastError) {
    Core::System::ShowInitError(code, false, processCode, addLastError);
}

// Hands a frame's context array back to the pool three frames later, when
// the GPU has executed what its command lists recorded.
class CDelayDeleteToJob final : public Core::Memory::DelayDeleteDetail::CCountdown<CDelayDeleteToJob> {
public:
    CDelayDeleteToJob(CGraMgrWin::ContextArray* array, int32_t frames)
        : CCountdown<CDelayDeleteToJob>(frames), mArray(array) {}
    // The work is in the destructor, so it is done whenever the entry is destroyed, be it at the
    // end of the countdown or in the flush at shut-down.
    ~CDelayDeleteToJob() override {
        for (gpu::CommandList*& list : mArray->commandLists) ReleaseGpu(list);
        // Contexts can be used again only with the device that made them. With another generation,
        // or once the manager is gone and g_GraMgr is null, the contexts and the array are freed
        // instead.
        if (g_GraMgr && mArray->deviceGeneration == g_GraMgr->deviceGeneration) {
            g_GraMgr->contextPool.push_back(mArray);
        } else {
            for (gpu::DeviceContext*& context : mArray->contexts) ReleaseGpu(context);
            MemFree(mArray);
        }
    }

private:
    CGraMgrWin::ContextArray* mArray;
};

// What the choice of the full-screen refresh rate found on the outputs.
struct RateChoice {
    bool failed;
    gpu::Rational rate;
};

// Among an output's modes, the first of the window size. With an exact rate
// the search ends (`exact` set).
bool ChooseRateOnOutput(gpu::Output* output, uint32_t width, uint32_t height, uint32_t refreshRate, bool& sizeSeen,
                        bool& exact, gpu::Rational& remembered) {
    uint32_t count = 0;
    gpu::Result result =
        output->getDisplayModeList(gpu::Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, nullptr);
    if (gpu::Failed(result)) {
        ShowInitError(kInitErrorWindow, 103, true);
        return false;
    }
    auto* modes = static_cast<gpu::ModeDesc*>(MemAlloc(sizeof(gpu::ModeDesc) * (count ? count : 1)));
    if (!modes) {
        ShowInitError(kInitErrorWindow, 104, true);
        return false;
    }
    result = output->getDisplayModeList(gpu::Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, modes);
    if (gpu::Failed(result)) {
        MemFree(modes);
        ShowInitError(kInitErrorWindow, 105, true);
        return false;
    }
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i) {
        if (modes[i].width != width || modes[i].height != height) continue;
        found = true;
        // The first mode of the right size decides for this output. With 60 wanted, an integer
        // rate of 60 is exact; 59 differs by 1 and is remembered; 120 differs by 60, which is not
        // below 60, and leaves {0, 0}. The signed 64-bit subtraction keeps a rate above the wanted
        // one from wrapping.
        const int64_t rate = IntegerRate(modes[i].refreshRate);
        if (rate == refreshRate) {
            exact = true;
            remembered = modes[i].refreshRate;
        } else {
            const bool near = std::llabs(int64_t{refreshRate} - rate) < int64_t{refreshRate};
            remembered = near ? modes[i].refreshRate : gpu::Rational{0, 0};
        }
    }
    // An output without this size wipes the inexact rate an earlier output left, so 59 on the
    // first output and no match on the second end as {0, 0}.
    if (!found && sizeSeen) remembered = {0, 0};
    sizeSeen = sizeSeen || found;
    MemFree(modes);
    return true;
}

RateChoice ChooseFullScreenRate(gpu::Adapter* adapter, uint32_t width, uint32_t height, uint32_t refreshRate) {
    bool sizeSeen = false;
    bool exact = false;
    gpu::Rational remembered{0, 0};
    for (uint32_t index = 0; !exact; ++index) {
        Ref<gpu::Output> output;
        if (gpu::Failed(adapter->enumOutputs(index, output.put()))) break;
        if (!ChooseRateOnOutput(output.get(), width, height, refreshRate, sizeSeen, exact, remembered)) {
            return {true, {}};
        }
    }
    if (!sizeSeen) return {false, {refreshRate, 1}};
    return {false, remembered};
}

}  // namespace

namespace Detail {

void ShowGraWarning(const char* format, gpu::Result result) {
    char text[512];
    // The format must hold one conversion that takes an unsigned 32-bit value; text beyond 511
    // characters is cut off.
    std::snprintf(text, sizeof text, format, static_cast<uint32_t>(result));
    win::MessageBox(nullptr, text, "Error", kMbIconWarning);
}

uint32_t CurrentDisplayFrequency(Core::System::WindowHandle window) {
    // The mode in force is the one of the monitor's own size.
    win::MonitorInfo info{};
    info.size = win::kMonitorInfoExSize;
    // Zero means the frequency is unknown, here as well as when no listed mode has the monitor's
    // size.
    if (!win::GetMonitorInfo(win::MonitorFromWindow(window, win::kMonitorDefaultToNearest), &info)) return 0;
    const auto width = static_cast<uint32_t>(info.monitor.right - info.monitor.left);
    const auto height = static_cast<uint32_t>(info.monitor.bottom - info.monitor.top);
    win::DisplaySettings mode{};
    for (uint32_t i = 0; win::EnumDisplaySettings(info.device, i, &mode); ++i) {
        if (mode.width == width && mode.height == height) return mode.frequency;
    }
    return 0;
}

gpu::Result CreateGameSwapChain(gpu::Factory* factory, gpu::Device* device, Core::System::WindowHandle window,
                                uint32_t width, uint32_t height, const gpu::Rational& fullScreenRate,
                                gpu::SwapChain** swapChain) {
    gpu::SwapChainDesc desc{};
    desc.width = width;
    desc.height = height;
    desc.format = gpu::Format::B8G8R8A8_UNORM;
    desc.stereo = false;
    desc.sample = {1, 0};
    desc.bufferUsage = gpu::kUsageRenderTargetOutput | gpu::kUsageBackBuffer;
    desc.bufferCount = kSwapChainBuffers;
    desc.scaling = gpu::Scaling::Stretch;
    desc.swapEffect = gpu::SwapEffect::Discard;
    desc.alphaMode = gpu::AlphaMode::Ignore;
    desc.flags = gpu::kSwapChainFlagAllowModeSwitch;
    // The final true makes the chain start windowed; setUp switches it to full screen afterwards
    // when the window mode asks for it. The rate is for that full-screen state.
    const gpu::FullscreenDesc fullScreen{fullScreenRate, gpu::ScanlineOrder::Unspecified, gpu::ModeScaling::Centered,
                                         true};
    return factory->createSwapChainForWindow(device, window, desc, &fullScreen, nullptr, swapChain);
}

}  // namespace Detail

uint8_t CanCopyResource(gpu::Texture2D* destination, gpu::Texture2D* source, const int32_t offset[2]) {
    // A whole-resource copy cannot move the image, so an offset other than (0, 0) rules it out.
    // The offset must point to two values whenever both textures are given.
    if (!destination || !source || offset[0] != 0 || offset[1] != 0) return false;
    gpu::Texture2DDesc to{}, from{};
    destination->getDesc(&to);
    source->getDesc(&from);
    return to.width == from.width && to.height == from.height && to.mipLevels == from.mipLevels &&
           to.arraySize == from.arraySize && to.format == from.format;
}

// ---------------------------------------------------------------- base part

CGraMgrBase::CGraMgrBase()
    : immediateContext2(nullptr),
      backBufferTarget(nullptr),
      mainDepthTarget(nullptr),
      mainColorTarget(nullptr),
      frameIndex(0),
      statisticsIndex(0),
      gpuTimestampFrequency(0),
      gpuBegin{},
      gpuEnd{},
      cpuBegin{},
      cpuEnd{} {}

CGraMgrBase::~CGraMgrBase() { ReleaseGpu(immediateContext2); }

// ---------------------------------------------------------------- construction

CGraMgrWin::CGraMgrWin() {
    for (CGraScratchBufferPool& pool : vertexPools) pool.createLock();
    for (CGraScratchBufferPool& pool : indexPools) pool.createLock();
    title = "ForWin";
    textureLock.init();
    listLock.create();
    listHead = new CGraLostDeviceListDummy;
    listTail = new CGraLostDeviceListDummy;
    requestLock.create();
    screenModeRequest = {};
    bufferSizeRequest = {};
    targetSizeRequest = {};
    vsync = 1;
    iconResource = 0;
    deviceLost.store(0);
    busy.store(0);
    timingIndex = 0;
    currentContexts = nullptr;
    attachWindowHook();
    // Linked by hand, because g_GraMgr is still null here and nothing made in this constructor
    // registers itself. The two end pieces spare the insert and remove code a special case for an
    // empty list.
    if (listHead && listTail) {
        listHead->mNext = listTail;
        listTail->mPrev = listHead;
    }
}

CGraMgrWin::~CGraMgrWin() {
    detachWindowHook();
    // The targets go while the list and its lock still exist: an object linked there unlinks
    // itself through g_GraMgr, which stays set until the delete has finished.
    delete backBufferTarget;
    delete mainColorTarget;
    delete mainDepthTarget;
    backBufferTarget = mainColorTarget = mainDepthTarget = nullptr;
    state = 2;
    releaseScratchPools();
    // Unbinds what is still bound, so that the context no longer holds references to those objects
    // when it is released.
    if (immediateContext) immediateContext->clearState();
    releaseQueries();
    // A swap chain must not be released in full screen, so it is put back into the windowed state
    // first. A failed state query counts as windowed.
    bool fullScreen = false;
    if (swapChain && gpu::Succeeded(swapChain->getFullscreenState(&fullScreen, nullptr)) && fullScreen) {
        swapChain->setFullscreenState(false, nullptr);
    }
    ReleaseGpu(swapChain);
    ReleaseGpu(immediateContext);
    ReleaseGpu(device);
    if (g_WinTargetSystem && g_WinTargetSystem->windowMode == 1) win::ChangeDisplaySettings(0, 0, 0, false);
    // The window belongs to the window thread, which takes it along when it
    // ends; from here this only lets go of it.
    if (hWnd) win::DestroyWindow(hWnd);
    requestLock.close();
    // The end pieces unlink themselves as they are destroyed, which takes listLock, so the lock is
    // closed only after them.
    delete listHead;
    delete listTail;
    listHead = listTail = nullptr;
    listLock.close();
    for (CGraScratchBufferPool& pool : vertexPools) pool.closeLock();
    for (CGraScratchBufferPool& pool : indexPools) pool.closeLock();
    ReleaseGpu(multithread);
    // setContextMode files the current array in frameContexts too, so currentContexts needs no
    // release of its own. Arrays already given to the delay-delete manager are in neither list;
    // their countdown entries free them.
    for (Core::CEngineVector<ContextArray*>& list : frameContexts) {
        for (ContextArray* array : list) releaseContextArray(array);
        list.clear();
    }
    for (ContextArray* array : contextPool) releaseContextArray(array);
    contextPool.clear();
}

// ---------------------------------------------------------------- set-up

bool CGraMgrWin::init(void* parameter, uint32_t renderW, uint32_t renderH, uint32_t windowW, uint32_t windowH,
                      uint32_t screenMode, int32_t lowestLevel, int32_t highestLevel, uint32_t refresh,
                      uint8_t /*windowFlag: nothing reads it*/) {
    busy.store(1);
    const bool done =
        setUp(parameter, renderW, renderH, windowW, windowH, screenMode, lowestLevel, highestLevel, refresh);
    busy.store(0);
    return done;
}

bool CGraMgrWin::setUp(void* parameter, uint32_t renderW, uint32_t renderH, uint32_t windowW, uint32_t windowH,
                       uint32_t screenMode, int32_t lowestLevel, int32_t highestLevel, uint32_t refresh) {
    windowParameter = parameter;
    renderWidth = renderW;
    renderHeight = renderH;
    windowWidth = windowW;
    windowHeight = windowH;
    refreshRate = refresh;
    if (g_WinTargetSystem) g_WinTargetSystem->windowMode = static_cast<int32_t>(screenMode);

    gpu::FeatureLevel levels[kFeatureLevelCount];
    int32_t levelIndex[kFeatureLevelCount];
    uint32_t levelCount = 0;
    // Both ends are table indices, a lower index meaning a higher level, and both are included:
    // highest 1 and lowest 3 offer 11_0, 10_1 and 10_0. levelIndex remembers the table position of
    // each one offered.
    for (int32_t i = 0; i < static_cast<int32_t>(kFeatureLevelCount); ++i) {
        if (i < highestLevel || i > lowestLevel) continue;
        levelIndex[levelCount] = i;
        levels[levelCount++] = kFeatureLevels[i];
    }

    Ref<gpu::Factory> factory;
    // Each step that shows an error box passes its own number, so the failures can be told apart.
    // What was already made stays in the members for the destructor to release.
    if (gpu::Failed(gpu::CreateFactory(factory.put()))) {
        ShowInitError(kInitErrorWindow, 101, false);
        return false;
    }
    Ref<gpu::Adapter> adapter;
    if (gpu::Failed(factory->enumAdapters(0, adapter.put()))) {
        ShowInitError(kInitErrorWindow, 102, false);
        return false;
    }
    adapter->getDesc(&adapterDesc);

    const RateChoice rate = ChooseFullScreenRate(adapter.get(), windowWidth, windowHeight, refreshRate);
    if (rate.failed) return false;

    if (gpu::Failed(adapter->getDesc(&adapterDesc))) {
        ShowInitError(kInitErrorWindow, 106, true);
        return false;
    }
    dedicatedVideoMemory = static_cast<uint32_t>(adapterDesc.dedicatedVideoMemory >> 20);

    openWindow();
    // The window layer has shown why the window could not be made; a device
    // without a window would only fail again with a second box.
    if (g_WinTargetSystem && !hWnd) return false;

    gpu::FeatureLevel created{};
    gpu::Result result = gpu::kFail;
    // The driver types are tried in table order until one gives a device; driverTypeIndex ends as
    // the one that worked. The adapter argument is null because an explicit adapter may not be
    // combined with a specific driver type.
    for (int32_t i = 0; i < 3 && gpu::Failed(result); ++i) {
        result =
            gpu::CreateDevice(nullptr, kDriverTypes[i], 0, levels, levelCount, &device, &created, &immediateContext);
        driverTypeIndex = i;
    }
    if (gpu::Failed(result)) {
        ShowInitError(kInitErrorDevice, 107, true);
        return false;
    }
    for (uint32_t format = 0; format < gpu::kFormatCount; ++format) {
        device->checkFormatSupport(static_cast<gpu::Format>(format), &formatSupport[format]);
    }
    featureLevel = static_cast<int32_t>(created);
    // The levels offered may start partway down the table, so i cannot index kShaderModels
    // directly. With highest 1 and lowest 3, a device at 10_1 is found at i = 1, and levelIndex
    // gives 2.
    for (uint32_t i = 0; i < levelCount; ++i) {
        if (levels[i] == created) shaderModel = kShaderModels[levelIndex[i]];
    }
    takeMultithread();
    device->getImmediateContext(&immediateContext2);

    // With vsync the rate found on the display is kept as a fraction, which can differ slightly
    // from the whole number; without it the wanted rate is used, such as 60/1.
    const gpu::Rational fullScreenRate = vsync ? rate.rate : gpu::Rational{refreshRate, 1};
    if (gpu::Failed(
            CreateGameSwapChain(factory.get(), device, hWnd, windowWidth, windowHeight, fullScreenRate, &swapChain))) {
        ShowInitError(kInitErrorDevice, 108, true);
        return false;
    }
    // Has to come before getBuffer: resizing the buffers fails while a reference to one of them is
    // held.
    if (g_WinTargetSystem && g_WinTargetSystem->windowMode == 1) {
        swapChain->setFullscreenState(true, nullptr);
        swapChain->resizeBuffers(kSwapChainBuffers, windowWidth, windowHeight, gpu::Format::B8G8R8A8_UNORM,
                                 gpu::kSwapChainFlagAllowModeSwitch);
    }
    // Needs the swap chain to exist. The factory then leaves the window alone, neither acting on
    // Alt+Enter nor following its messages.
    factory->makeWindowAssociation(hWnd, gpu::kWindowAssociationNoWindowChanges | gpu::kWindowAssociationNoAltEnter);
    Ref<gpu::Texture2D> backBuffer;
    if (gpu::Failed(swapChain->getBuffer(0, backBuffer.put()))) {
        ShowInitError(kInitErrorWindow, 109, true);
        return false;
    }
    backBufferTarget = new Renderer::CGraRenderTargetTexture;
    mainColorTarget = new Renderer::CGraRenderTargetTexture;
    mainDepthTarget = new Renderer::CGraRenderTargetTexture;
    if (!backBufferTarget || !mainColorTarget || !mainDepthTarget) return false;
    rebuildTargets(backBuffer.get(), windowWidth, windowHeight);
    Renderer::CreateRasterizerStates();
    CreateParameterBufferSamplers();

    createQueries();
    fillScratchPools();
    poolIndex = 0;
    state = 1;
    pacingEnabled = 0;
    pacingTimer = platform::os::CreateWaitableTimer(false, nullptr);
    pacingPeriod = 160000;
    frameIndex = 1;
    beginFrame();
    return true;
}

void CGraMgrWin::openWindow() {
    CWinTargetSystem* system = g_WinTargetSystem;
    if (!system) return;
    system->createWindow(static_cast<Core::System::WindowHandle>(windowParameter), renderWidth, renderHeight,
                         title.c_str(), static_cast<int>(iconResource), static_cast<int>(cursorResource));
    system->requestedWidth = static_cast<int32_t>(windowWidth);
    system->requestedHeight = static_cast<int32_t>(windowHeight);
    // The swap chain is made at this size, and in full screen when the window
    // is: a buffer-size request for it would only make the buffers again,
    // and hold back the first frame while it did.
    if (system->isOutsideMonitor()) system->centerWindow();
    hInstance = system->hInstance;
    hWnd = system->hWnd;
    // Mode 2 keeps the window size that was passed in; the other modes take over the requested
    // size as it stands after the window was made.
    if (system->windowMode == 2) return;
    windowWidth = static_cast<uint32_t>(system->requestedWidth);
    windowHeight = static_cast<uint32_t>(system->requestedHeight);
    // A window already has the size it was made with; only full screen still
    // needs the display mode of that size.
    if (system->windowMode != 1) return;
    Core::CScopedLock lock(requestLock);
    screenModeRequest = {1, windowWidth, windowHeight, 1};
}

void CGraMgrWin::takeMultithread() {
    ReleaseGpu(multithread);
    if (gpu::Succeeded(device->getMultithread(&multithread))) multithread->setMultithreadProtected(true);
}

// The back-buffer target over the swap chain's buffer 0, the main colour and
// depth targets at (width, height).
void CGraMgrWin::rebuildTargets(gpu::Texture2D* backBuffer, uint32_t width, uint32_t height) {
    backBufferTarget->attachTexture(backBuffer);
    mainColorTarget->create(0, width, height, 0);
    mainDepthTarget->createDepth(0, width, height);
}

gpu::Result CGraMgrWin::createQueries() {
    releaseQueries();
    const gpu::QueryDesc disjoint{gpu::QueryType::TimestampDisjoint, 0};
    const gpu::QueryDesc stamp{gpu::QueryType::Timestamp, 0};
    // Each set pairs two timestamps with a disjoint query, which gives the tick frequency and
    // tells whether the timestamps can be compared.
    for (int32_t i = 0; i < kFrameCount; ++i) {
        gpu::Result result = device->createQuery(disjoint, &disjointQueries[i]);
        if (gpu::Succeeded(result)) result = device->createQuery(stamp, &beginQueries[i]);
        if (gpu::Succeeded(result)) result = device->createQuery(stamp, &endQueries[i]);
        if (gpu::Failed(result)) return result;
    }
    return gpu::kOk;
}

void CGraMgrWin::releaseQueries() {
    for (int32_t i = 0; i < kFrameCount; ++i) {
        ReleaseGpu(disjointQueries[i]);
        ReleaseGpu(beginQueries[i]);
        ReleaseGpu(endQueries[i]);
        queryIssued[i] = 0;
    }
}

void CGraMgrWin::fillScratchPools() {
    for (CGraScratchBufferPool& pool : vertexPools) pool.fill(device, gpu::kBindVertexBuffer);
    for (CGraScratchBufferPool& pool : indexPools) pool.fill(device, gpu::kBindIndexBuffer);
}

void CGraMgrWin::releaseScratchPools() {
    for (CGraScratchBufferPool& pool : vertexPools) pool.release();
    for (CGraScratchBufferPool& pool : indexPools) pool.release();
}

gpu::Buffer* CGraMgrWin::getScratchVertexBuffer(uint32_t size) { return vertexPools[poolIndex].get(device, size); }

gpu::Buffer* CGraMgrWin::getScratchIndexBuffer(uint32_t size) { return indexPools[poolIndex].get(device, size); }

// ---------------------------------------------------------------- render-job contexts

void CGraMgrWin::setBackBufferTarget(Renderer::CGraRenderer* renderer) {
    if (!renderer) return;
    // Sets the main colour and depth targets; the target over the swap chain's buffer is not
    // touched here.
    renderer->setColorTarget(mainColorTarget, 0);
    renderer->setDepthTarget(mainDepthTarget);
}

gpu::DeviceContext* CGraMgrWin::getDeviceContext() {
    const int32_t index = t_DeferredContextIndex;
    // Inside a render job in deferred mode the thread gets its slot's context; otherwise the
    // immediate one. A slot whose context could not be created gives null, not the immediate
    // context.
    if (contextMode == kContextModeDeferred && currentContexts && index >= 0 && index < kRenderJobSlots) {
        return currentContexts->contexts[index];
    }
    return immediateContext;
}

// The index is per thread, so it has to be set on the thread that runs the job, and set to -1 when
// that job is done.
void CGraMgrWin::setDeferredContextIndex(int32_t index) { t_DeferredContextIndex = index; }

void CGraMgrWin::setContextMode(int32_t mode) {
    // What was recorded so far runs before the mode changes, so the render jobs must have finished
    // recording. Setting deferred mode while it is already on also runs it and begins a new batch.
    if (contextMode == kContextModeDeferred && currentContexts) executeDeferredContexts();
    if (mode != kContextModeDeferred) {
        currentContexts = nullptr;
    } else {
        currentContexts = takeContextArray();
        // Filed under the frame, where delayDeleteFrameContext later finds it. If no array could
        // be had, the mode is still set and getDeviceContext falls back to the immediate context.
        if (currentContexts) frameContexts[frameIndex].push_back(currentContexts);
    }
    contextMode = mode;
}

// Each render job's command list runs on the immediate context, in job order.
void CGraMgrWin::executeDeferredContexts() {
    for (int32_t i = 0; i < g_WorkerThreadCount && i < kRenderJobSlots; ++i) {
        gpu::DeviceContext* context = currentContexts->contexts[i];
        if (!context) continue;
        context->flush();
        gpu::CommandList*& list = currentContexts->commandLists[i];
        // The list is finished even when movieFlag keeps it from being run, which drops what was
        // recorded. False leaves the deferred context in its default state instead of restoring
        // the one before.
        const gpu::Result result = context->finishCommandList(false, &list);
        // False here too: the immediate context does not get its earlier state back, so later
        // draws must bind everything again.
        if (!movieFlag && gpu::Succeeded(result) && list) immediateContext->executeCommandList(list, false);
        ReleaseGpu(list);
        if (!movieFlag) context->clearState();
    }
    if (!movieFlag) immediateContext->flush();
}

CGraMgrWin::ContextArray* CGraMgrWin::takeContextArray() {
    // Arrays from another device generation are freed on the way, until one of the current
    // generation turns up or the pool is empty.
    while (!contextPool.empty()) {
        ContextArray* array = contextPool.back();
        contextPool.pop_back();
        if (array->deviceGeneration == deviceGeneration) return array;
        releaseContextArray(array);
    }
    // Zeroed memory makes the slots past the worker count null, and executeDeferredContexts skips
    // those.
    auto* array = static_cast<ContextArray*>(MemCalloc(1, sizeof(ContextArray)));
    if (!array) return nullptr;
    array->deviceGeneration = deviceGeneration;
    for (int32_t i = 0; i < g_WorkerThreadCount && i < kRenderJobSlots; ++i) {
        device->createDeferredContext(0, &array->contexts[i]);
    }
    return array;
}

void CGraMgrWin::delayDeleteFrameContext(int32_t frame) {
    for (ContextArray* array : frameContexts[frame]) {
        if (g_DelayDeleteMgr)
            g_DelayDeleteMgr->push<CDelayDeleteToJob>(array, kDeferredContextFrames);
        else
            releaseContextArray(array);
    }
    // The arrays now belong to their countdown entries or are freed; left in the list, they would
    // be released a second time.
    frameContexts[frame].clear();
}

void CGraMgrWin::releaseContextArray(ContextArray* array) {
    for (gpu::CommandList*& list : array->commandLists) ReleaseGpu(list);
    for (gpu::DeviceContext*& context : array->contexts) ReleaseGpu(context);
    MemFree(array);
}

// ---------------------------------------------------------------- lost-device list

void CGraMgrWin::registerLostDeviceResource(IGraLostDeviceResourceInterface* resource) {
    Core::CScopedLock lock(listLock);
    if (!listTail) return;
    // Inserting before the tail keeps the order of creation: head, A, tail becomes head, A, B,
    // tail.
    resource->mPrev = listTail->mPrev;
    resource->mNext = listTail;
    if (listTail->mPrev) listTail->mPrev->mNext = resource;
    listTail->mPrev = resource;
}

void CGraMgrWin::unregisterLostDeviceResource(IGraLostDeviceResourceInterface* resource) {
    Core::CScopedLock lock(listLock);
    if (resource->mPrev) resource->mPrev->mNext = resource->mNext;
    if (resource->mNext) resource->mNext->mPrev = resource->mPrev;
    // With both links null, unregistering the object again does nothing.
    resource->mPrev = nullptr;
    resource->mNext = nullptr;
}

}  // namespace Zant::Gra
