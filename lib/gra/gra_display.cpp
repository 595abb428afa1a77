// Display changes and device re-creation: the window-message hook records
// the display requests on the window thread; the present applies them on the
// main thread with the operations below, and re-creates a lost device.

#include <cstdlib>

#include "core/memory/delay_delete.h"
#include "gra/gra_mgr.h"
#include "gra/gra_mgr_internal.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader_param.h"
#include "platform/os/handle.h"

namespace gpu = platform::gpu;
namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

namespace Zant::Gra {

using namespace Detail;

namespace {

constexpr uint32_t kResizeError = 0x1010000;
constexpr uint32_t kUnsupportedError = 0x1010001;
// Tries at a new adapter 0 before the device is re-created on it.
constexpr int kAdapterAttempts = 5;

// The manager the hook records for, guarded so that the window thread never
// touches a manager that is being destroyed.
Core::CSpinLock g_HookLock;
CGraMgrWin* g_HookTarget = nullptr;

// Each call site passes its own processCode, so the number identifies the step that failed.
void ShowResizeError(uint32_t code, int processCode, gpu::Result result) {
    platform::os::SetLastError(static_cast<uint32_t>(result));
    Core::System::ShowInitError(code, false, processCode, true);
}

// Compares the model, not the physical card: two identical adapters count as the same one.
bool SameAdapter(const gpu::AdapterDesc& a, const gpu::AdapterDesc& b) {
    return a.vendorId == b.vendorId && a.deviceId == b.deviceId && a.revision == b.revision;
}

gpu::Format CurrentFormat(gpu::SwapChain* swapChain) {
    gpu::SwapChainDesc desc{};
    swapChain->getDesc(&desc);
    return desc.format;
}

}  // namespace

namespace Detail {

// Only modes of exactly the requested size count. A progressive mode at the exact rate wins at
// once; otherwise the nearest rate does, and the earlier mode wins a tie. Asking for 60 among
// progressive 50, interlaced 60 and progressive 59 gives 59, since interlaced modes are skipped
// once a progressive one was seen. The result points into the caller's array, or is null when no
// size matches.
const gpu::ModeDesc* ChooseDisplayMode(const gpu::ModeDesc* modes, uint32_t count, uint32_t width, uint32_t height,
                                       uint32_t refreshRate) {
    const gpu::ModeDesc* best = nullptr;
    int64_t bestDistance = 0;
    bool progressiveSeen = false;
    for (uint32_t i = 0; i < count; ++i) {
        const gpu::ModeDesc& mode = modes[i];
        if (mode.width != width || mode.height != height) continue;
        const bool progressive = mode.scanlineOrder == gpu::ScanlineOrder::Progressive;
        const int64_t rate = IntegerRate(mode.refreshRate);
        if (progressive && rate == refreshRate) return &mode;
        if (!progressive && progressiveSeen) continue;
        // Widened to signed 64 bits first, because an unsigned 60 - 75 would wrap instead of
        // giving a distance of 15.
        const int64_t distance = std::llabs(int64_t{refreshRate} - rate);
        if (!best || distance < bestDistance) {
            best = &mode;
            bestDistance = distance;
        }
        progressiveSeen = progressiveSeen || progressive;
    }
    return best;
}

}  // namespace Detail

// ---------------------------------------------------------------- requests

void CGraMgrWin::attachWindowHook() {
    {
        Core::CSpinLockGuard guard(g_HookLock);
        // Set before the hook is registered, or the first messages would be dropped as meant for
        // another manager. The lock's scope ends before registration, as the hook takes the same
        // lock.
        g_HookTarget = this;
    }
    if (g_WinTargetSystem) g_WinTargetSystem->addMessageHook({&CGraMgrWin::onWindowMessage, this});
}

void CGraMgrWin::detachWindowHook() {
    Core::CSpinLockGuard guard(g_HookLock);
    // The hook itself stays registered; with the target cleared it answers without touching the
    // manager. Taking the lock also waits for a message being recorded at this moment.
    if (g_HookTarget == this) g_HookTarget = nullptr;
}

CWinTargetSystem::EWinWmdCallbackReturn CGraMgrWin::onWindowMessage(void* context, Core::System::WindowHandle,
                                                                    uint32_t message, uintptr_t wParam, intptr_t lParam,
                                                                    intptr_t& result) {
    result = 0;
    if (message != Core::System::MsgScreenMode && message != Core::System::MsgTargetSize &&
        message != Core::System::MsgBufferSize) {
        return CWinTargetSystem::NotHandled;
    }
    // Held until the function returns, so detachWindowHook cannot finish while a request is being
    // written.
    Core::CSpinLockGuard guard(g_HookLock);
    auto* self = static_cast<CGraMgrWin*>(context);
    // The context is only compared here, not dereferenced, because the manager it points to may
    // already be gone.
    if (g_HookTarget != self) return CWinTargetSystem::Handled;
    // The low 16 bits carry the width and the next 16 the height: 0x04380780 is 1920 by 1080.
    const auto width = static_cast<uint32_t>(lParam & 0xFFFF);
    const auto height = static_cast<uint32_t>((lParam >> 16) & 0xFFFF);
    const auto flag = static_cast<uint8_t>(wParam != 0);
    // Taken inside the hook lock. Code that needs both must keep this order, or the two threads
    // can deadlock.
    Core::CScopedLock lock(self->requestLock);
    if (message == Core::System::MsgScreenMode) {
        // A mode change brings its own size, so it discards size requests still waiting. Each kind
        // keeps only its latest request, with the leading 1 marking it as pending.
        self->screenModeRequest = {1, width, height, flag};
        self->targetSizeRequest = {};
        self->bufferSizeRequest = {};
    } else if (message == Core::System::MsgTargetSize) {
        self->targetSizeRequest = {1, width, height};
    } else {
        self->bufferSizeRequest = {1, width, height, flag};
    }
    return CWinTargetSystem::Handled;
}

// ---------------------------------------------------------------- display changes

// Drops what the frames in flight hold and leaves the context unbound.
void CGraMgrWin::prepareDisplayChange() {
    for (int32_t frame = 0; frame < kFrameCount; ++frame) {
        delayDeleteFrameContext(frame);
        queryIssued[frame] = 0;
    }
    if (g_DelayDeleteMgr) g_DelayDeleteMgr->flush();
    gpu::DeviceContext* context = getDeviceContext();
    // Unbinding drops the context's references to the back buffer, and the flush lets the pending
    // releases happen. As in DXGI, resizing the swap chain's buffers fails while something still
    // refers to them.
    context->clearState();
    context->flush();
}

gpu::Result CGraMgrWin::setScreenMode(uint32_t width, uint32_t height, bool fullScreen) {
    // A call made while another change runs, or with an empty size, changes nothing and still
    // returns kOk, so success does not prove that the mode changed. The flag stops re-entry on the
    // main thread; testing and setting it are separate steps, so it does not arbitrate between
    // threads.
    if (busy.load() || width == 0 || height == 0) return gpu::kOk;
    busy.store(1);
    const gpu::Result result = changeScreenMode(width, height, fullScreen);
    busy.store(0);
    return result;
}

// Works in a fixed order: pick a mode, switch the full-screen state, resize the target, resize the
// buffers, then rebuild the render targets on the new back buffer. Any failure returns at once,
// and the stored sizes change only at the end, so they keep their old values after a failed
// change.
gpu::Result CGraMgrWin::changeScreenMode(uint32_t width, uint32_t height, bool fullScreen) {
    prepareDisplayChange();
    gpu::ModeDesc mode{};
    gpu::Result result = findDisplayMode(width, height, &mode);
    if (gpu::Failed(result)) return result;

    result = swapChain->setFullscreenState(fullScreen, nullptr);
    // The switch can be refused while the window is in the background, so it is brought forward
    // and tried once more.
    if (result == gpu::kErrorNotCurrentlyAvailable) {
        win::SetForegroundWindow(hWnd);
        result = swapChain->setFullscreenState(fullScreen, nullptr);
    }
    if (gpu::Failed(result)) {
        platform::os::SetLastError(static_cast<uint32_t>(result));
        return result;
    }
    result = RetryWhenNotAvailable([&] { return swapChain->resizeTarget(mode); });
    if (gpu::Failed(result)) {
        ShowResizeError(kResizeError, 205, result);
        return result;
    }
    // The targets must let go of the old back buffer before the buffers are resized.
    backBufferTarget->releaseGpu();
    mainColorTarget->releaseGpu();
    result = swapChain->resizeBuffers(kSwapChainBuffers, width, height, CurrentFormat(swapChain),
                                      gpu::kSwapChainFlagAllowModeSwitch);
    if (gpu::Failed(result)) {
        ShowResizeError(kResizeError, 208, result);
        return result;
    }
    Ref<gpu::Texture2D> backBuffer;
    result = swapChain->getBuffer(0, backBuffer.put());
    if (gpu::Failed(result)) {
        ShowResizeError(kResizeError, 209, result);
        return result;
    }
    rebuildTargets(backBuffer.get(), width, height);
    // Success of the rebuild is read from the view, since a target without one cannot be drawn to.
    if (!backBufferTarget->renderTargetView) {
        ShowResizeError(kResizeError, 211, gpu::kFail);
        return gpu::kFail;
    }
    timingIndex = 0;
    renderWidth = windowWidth = width;
    renderHeight = windowHeight = height;
    return gpu::kOk;
}

uint8_t CGraMgrWin::resizeBuffers(uint32_t width, uint32_t height, bool fullScreen) {
    // Unlike setScreenMode, a refused call reports 0, the same as a failed one.
    if (busy.load() || width == 0 || height == 0) return 0;
    busy.store(1);
    const bool done = changeBufferSize(width, height, fullScreen);
    busy.store(0);
    return done;
}

// The lighter counterpart of changeScreenMode: it neither searches for a display mode nor resizes
// the target, and it updates the window size but leaves renderWidth and renderHeight alone.
bool CGraMgrWin::changeBufferSize(uint32_t width, uint32_t height, bool fullScreen) {
    prepareDisplayChange();
    backBufferTarget->releaseGpu();
    gpu::Result result = swapChain->setFullscreenState(fullScreen, nullptr);
    if (gpu::Failed(result)) {
        ShowResizeError(kResizeError, 206, result);
        return false;
    }
    result = swapChain->resizeBuffers(kSwapChainBuffers, width, height, CurrentFormat(swapChain),
                                      gpu::kSwapChainFlagAllowModeSwitch);
    if (gpu::Failed(result)) {
        platform::os::SetLastError(static_cast<uint32_t>(result));
        return false;
    }
    Ref<gpu::Texture2D> backBuffer;
    result = swapChain->getBuffer(0, backBuffer.put());
    if (gpu::Failed(result)) {
        // Without a back buffer there is nothing to attach the targets to.
        platform::os::SetLastError(static_cast<uint32_t>(result));
        return false;
    }
    backBufferTarget->attachTexture(backBuffer.get());
    mainColorTarget->create(0, width, height, 0);
    // Checked before the depth target is made and the new size recorded, so a failure here leaves
    // the old window size in place.
    if (!backBufferTarget->renderTargetView) return false;
    mainDepthTarget->createDepth(0, width, height);
    windowWidth = width;
    windowHeight = height;
    return true;
}

gpu::Result CGraMgrWin::findDisplayMode(uint32_t width, uint32_t height, gpu::ModeDesc* mode) {
    Ref<gpu::Output> output;
    gpu::Result result = swapChain->getContainingOutput(output.put());
    if (gpu::Failed(result)) {
        ShowResizeError(result == gpu::kErrorUnsupported ? kUnsupportedError : kResizeError,
                        result == gpu::kErrorUnsupported ? 200 : 201, result);
        return result;
    }
    uint32_t count = 0;
    // The first call, without an array, only asks for the number of modes; the second fills the
    // array and takes count as its capacity.
    result = output->getDisplayModeList(gpu::Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, nullptr);
    if (gpu::Failed(result)) {
        ShowResizeError(kResizeError, 202, result);
        return result;
    }
    // Room for at least one entry, so that an empty list does not ask for zero bytes and get
    // mistaken for running out of memory.
    auto* modes = static_cast<gpu::ModeDesc*>(MemAlloc(sizeof(gpu::ModeDesc) * (count ? count : 1)));
    if (!modes) {
        ShowResizeError(kResizeError, 203, gpu::kOutOfMemory);
        return gpu::kOutOfMemory;
    }
    result = output->getDisplayModeList(gpu::Format::B8G8R8A8_UNORM, gpu::kEnumModesInterlaced, &count, modes);
    if (gpu::Failed(result)) {
        MemFree(modes);
        ShowResizeError(kResizeError, 204, result);
        return result;
    }
    const uint32_t refresh = CurrentDisplayFrequency(hWnd);
    // best points into modes, so it is copied out before the array is freed. If no mode has the
    // requested size, one is made up from the size and the current rate.
    const gpu::ModeDesc* best = ChooseDisplayMode(modes, count, width, height, refresh);
    *mode = best ? *best : gpu::ModeDesc{width,
                                         height,
                                         {refresh, 1},
                                         gpu::Format::B8G8R8A8_UNORM,
                                         gpu::ScanlineOrder::Unspecified,
                                         gpu::ModeScaling::Centered};
    MemFree(modes);
    mode->format = gpu::Format::B8G8R8A8_UNORM;
    // Without vsync the display keeps its own rate.
    if (!vsync) mode->refreshRate = {refresh, 1};
    return gpu::kOk;
}

// ---------------------------------------------------------------- device re-creation

// A factory whose adapter 0 is the one the device was made on. When another
// adapter stays first for several tries, the device moves to it.
gpu::Result CGraMgrWin::findAdapter(gpu::Factory** factory) {
    // Ends on a matching adapter, on the fifth try, or on the first error. The factory is made
    // anew each time because a factory lists the adapters as they were at its creation. A
    // different adapter is passed over on tries one to four and accepted on the fifth.
    for (int attempt = 1;; ++attempt) {
        Ref<gpu::Factory> candidate;
        gpu::Result result = gpu::CreateFactory(candidate.put());
        if (gpu::Failed(result)) return result;
        Ref<gpu::Adapter> adapter;
        result = candidate->enumAdapters(0, adapter.put());
        if (gpu::Failed(result)) return result;
        gpu::AdapterDesc desc{};
        result = adapter->getDesc(&desc);
        if (gpu::Failed(result)) return result;
        if (SameAdapter(desc, adapterDesc) || attempt == kAdapterAttempts) {
            // Remembered so that the next device loss is compared with the adapter now in use.
            adapterDesc = desc;
            *factory = candidate.detach();
            return gpu::kOk;
        }
    }
}

gpu::Result CGraMgrWin::recreateDevice(uint32_t width, uint32_t height, bool /*fullScreen*/) {
    // Targets go first, then the bindings, pools and states, then the device itself, and
    // everything is built again in the opposite direction. A try that fails midway leaves what it
    // made in the members, where the next try releases it before starting over.
    backBufferTarget->releaseGpu();
    mainDepthTarget->releaseGpu();
    // Null when an earlier try failed before it had a new device.
    if (immediateContext) immediateContext->clearState();
    // Deferred contexts and rasterizer states belong to the old device.
    ++deviceGeneration;
    for (ContextArray* array : contextPool) releaseContextArray(array);
    contextPool.clear();
    Renderer::ReleaseRasterizerStates();
    // Every reference the manager holds on the old device goes here, the
    // second context and the multithread lock too: a try that fails on the
    // way keeps nothing of the old device, with its GL context and its
    // compiling thread, alive until a later one succeeds.
    ReleaseGpu(immediateContext);
    ReleaseGpu(immediateContext2);
    ReleaseGpu(multithread);
    ReleaseGpu(swapChain);
    ReleaseGpu(device);

    Ref<gpu::Factory> factory;
    gpu::Result result = findAdapter(factory.put());
    if (gpu::Failed(result)) return result;

    gpu::FeatureLevel created{};
    result = gpu::CreateDevice(nullptr, kDriverTypes[driverTypeIndex], 0, kFeatureLevels, kFeatureLevelCount, &device,
                               &created, &immediateContext);
    if (gpu::Failed(result)) {
        ShowGraWarning("ERROR_CODE:%x\n PROCESS_NUMBER:401\n Failed to create the OpenGL 4.5 device.", result);
        return result;
    }
    // Takes a second reference to the same immediate context, which is why it is released
    // separately above.
    device->getImmediateContext(&immediateContext2);
    takeMultithread();
    // Tested before the swap chain is built, so a device that cannot create objects ends the try
    // early.
    result = testBuffer();
    if (gpu::Failed(result)) return result;

    refreshRate = CurrentDisplayFrequency(hWnd);
    // The swap chain takes the stored window size, whereas the width and height passed in go to
    // the render targets.
    result = CreateGameSwapChain(factory.get(), device, hWnd, windowWidth, windowHeight, {refreshRate, 1}, &swapChain);
    if (gpu::Failed(result)) {
        ShowGraWarning("ERROR_CODE:%x\n PROCESS_NUMBER:406\n Failed to create the swapchain.", result);
        return result;
    }
    // Keeps the system from handling Alt+Enter and window changes itself; screen modes are
    // switched by the operations above.
    factory->makeWindowAssociation(hWnd, gpu::kWindowAssociationNoWindowChanges | gpu::kWindowAssociationNoAltEnter);
    Ref<gpu::Texture2D> backBuffer;
    result = swapChain->getBuffer(0, backBuffer.put());
    if (gpu::Failed(result)) {
        ShowGraWarning("ERROR_CODE:%x\n PROCESS_NUMBER:407\n Failed to get the buffer.", result);
        return result;
    }
    rebuildTargets(backBuffer.get(), width, height);
    result = createQueries();
    if (gpu::Failed(result)) return result;
    Renderer::CreateRasterizerStates();
    CreateParameterBufferSamplers();
    // The pooled objects were made on the old device, so they are dropped before the pools are
    // filled from the new one.
    releaseScratchPools();
    fillScratchPools();
    rebuildLostDeviceResources();
    // Cleared only once everything is rebuilt; each early return above leaves the flag as it was,
    // so the loss still counts as unhandled.
    deviceLost.store(0);
    return gpu::kOk;
}

// A small dynamic buffer made and dropped again, to see that the new device
// really creates objects.
gpu::Result CGraMgrWin::testBuffer() {
    gpu::BufferDesc desc{};
    // Constant buffers are sized in multiples of 16 bytes, which makes this the smallest valid
    // one.
    desc.byteWidth = 16;
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::kBindConstantBuffer;
    desc.cpuAccessFlags = gpu::kCpuAccessWrite;
    Ref<gpu::Buffer> buffer;
    return device->createBuffer(desc, nullptr, buffer.put());
}

// Every registered resource, from the head to the tail sentinel.
void CGraMgrWin::rebuildLostDeviceResources() {
    Core::CScopedLock lock(listLock);
    if (!listHead) return;
    for (IGraLostDeviceResourceInterface* node = listHead->mNext; node && node != listTail; node = node->mNext) {
        // The handler runs with listLock held, and mNext is read after it returns, so it must not
        // unlink or destroy its own node. Its result is ignored: one resource that fails does not
        // stop the others.
        node->onDeviceLost();
    }
}

void CGraMgrWin::closeWindow() {
    // The display settings are changed while the window still exists.
    if (g_WinTargetSystem && g_WinTargetSystem->windowMode == 1) win::ChangeDisplaySettings(0, 0, 0, false);
    if (hWnd) win::DestroyWindow(hWnd);
    // With the handle cleared, a second call does not destroy the window again.
    hWnd = nullptr;
    hInstance = nullptr;
}

}  // namespace Zant::Gra
