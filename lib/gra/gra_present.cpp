// The present: ends one frame and begins the next. Copies the main colour
// target into the back buffer, shows it, paces the loop to the frame rate,
// recycles the scratch buffers of three frames back, applies the display
// requests the window thread recorded, recovers a lost device and opens the
// GPU and CPU timing of the next frame.

#include <utility>

#include "core/system_frame.h"
#include "core/time.h"
#include "gra/gra_mgr.h"
#include "gra/gra_mgr_internal.h"
#include "gra/gra_render_target.h"
#include "gra/gra_pacing.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

using namespace Detail;

namespace {

constexpr uint32_t kRecoveryWaitMicroseconds = 500000;
// Five seconds of tries, longer than a driver takes to come back after a reset.
constexpr int kRecoveryAttempts = 10;

uint64_t PerformanceCounter() { return static_cast<uint64_t>(GetPerformanceCounter()); }

}  // namespace

bool CGraMgrWin::moviePlaying() const { return g_GraMoviePlaying && g_GraMoviePlaying(); }

void CGraMgrWin::present() {
    if (g_QuitRequested.load()) {
        closeWindow();
        return;
    }
    if (state != 1) return;
    endFrame();
    const bool allowed = !moviePlaying();
    const bool pending = anyRequestPending();
    if (allowed && !pending) presentBackBuffer();

    // The pacing clock is the system's monotonic clock, the same on every
    // processor, so the wait keeps the thread's own binding: bound to one
    // processor, the wake-up would wait for whatever runs there and the
    // frame after it would come early by as much.
    EndGraFrame(pacingEnabled != 0, pacingTimer, pacingPeriod, g_FrameRate);

    poolIndex = (poolIndex + 1) % kFrameCount;
    vertexPools[poolIndex].clearCounts();
    indexPools[poolIndex].clearCounts();

    if (allowed) applyRequests();
    beginFrame();
}

// Taking the request lock also waits for a recording on the window thread
// to finish.
bool CGraMgrWin::anyRequestPending() {
    Core::CScopedLock lock(requestLock);
    return screenModeRequest.pending || targetSizeRequest.pending || bufferSizeRequest.pending;
}

void CGraMgrWin::presentBackBuffer() {
    gpu::Result result;
    {
        Core::CScopedLock lock(requestLock);
        result = swapChain->present(vsync ? 1 : 0, 0);
    }
    if (result == gpu::kErrorDeviceRemoved || result == gpu::kErrorDeviceReset) {
        ShowGraWarning("ERROR_CODE:%x\nPROCESS_NUMBER:501\nDevice Lost!!\xE3\x80\x82", result);
        deviceLost.store(1);
    }
}

void CGraMgrWin::endFrame() {
    const int32_t ended = frameIndex;
    frameIndex = (ended + 1) % kFrameCount;
    statisticsIndex = (ended + 2) % kFrameCount;
    cpuEnd[timingIndex] = PerformanceCounter();

    const int32_t noOffset[2] = {0, 0};
    if (CanCopyResource(backBufferTarget->texture, mainColorTarget->texture, noOffset)) {
        immediateContext->copyResource(backBufferTarget->texture, mainColorTarget->texture);
    }
    if (!movieFlag) {
        immediateContext->end(disjointQueries[timingIndex]);
        queryIssued[timingIndex] = 1;
        immediateContext->end(endQueries[timingIndex]);
        const int32_t previous = (timingIndex + 2) % kFrameCount;
        if (queryIssued[previous]) readTimestamps(previous);
    }
    immediateContext->flush();
}

void CGraMgrWin::readTimestamps(int32_t frame) {
    gpu::TimestampDisjointData disjoint{};
    if (immediateContext->getData(disjointQueries[frame], &disjoint, sizeof disjoint, 0) != gpu::kOk) return;
    if (disjoint.frequency != 0) gpuTimestampFrequency = disjoint.frequency;
    const gpu::Result begin = immediateContext->getData(beginQueries[frame], &gpuBegin[frame], sizeof(uint64_t), 0);
    const gpu::Result end = immediateContext->getData(endQueries[frame], &gpuEnd[frame], sizeof(uint64_t), 0);
    if (begin == gpu::kFalse || end == gpu::kFalse) {
        gpuBegin[frame] = 0;
        gpuEnd[frame] = 0;
    }
}

void CGraMgrWin::beginFrame() {
    // The tries are bounded: a device that cannot be made again ends the
    // program instead of holding it here for ever, and a quit request ends
    // them at once. Either way no frame begins on the missing device.
    for (int attempt = 0; deviceLost.load(); ++attempt) {
        // A termination signal ends the tries as a quit does: the frame step
        // that would close the window does not run meanwhile.
        if (g_TerminationRequested.load()) g_QuitRequested.store(true);
        if (g_QuitRequested.load()) return;
        if (attempt == kRecoveryAttempts) {
            Core::RequestQuitOnFailure();
            return;
        }
        recreateDevice(renderWidth, renderHeight, g_WinTargetSystem && g_WinTargetSystem->windowMode == 1);
        SleepMicroseconds(kRecoveryWaitMicroseconds);
    }
    timingIndex = frameIndex;
    cpuBegin[timingIndex] = PerformanceCounter();
    movieFlag = moviePlaying();
    if (!movieFlag) {
        immediateContext->end(beginQueries[timingIndex]);
        immediateContext->begin(disjointQueries[timingIndex]);
    }
    delayDeleteFrameContext(frameIndex);
}

// The requests are taken and cleared under the request lock and applied
// after it is released: the display calls may wait for the window thread,
// which must stay free to take the lock for a new recording meanwhile. The
// display calls return once the change is made, so no settling time is
// waited for around them.
void CGraMgrWin::applyRequests() {
    ScreenModeRequest screenMode;
    TargetSizeRequest targetSize;
    BufferSizeRequest bufferSize;
    {
        Core::CScopedLock lock(requestLock);
        screenMode = std::exchange(screenModeRequest, {});
        targetSize = std::exchange(targetSizeRequest, {});
        bufferSize = std::exchange(bufferSizeRequest, {});
    }
    if (screenMode.pending) setScreenMode(screenMode.width, screenMode.height, screenMode.fullScreen);
    if (targetSize.pending) applyTargetSize(targetSize.width, targetSize.height);
    if (bufferSize.pending) resizeBuffers(bufferSize.width, bufferSize.height, bufferSize.flag);
}

void CGraMgrWin::applyTargetSize(uint32_t width, uint32_t height) {
    if (busy.load() || width == 0 || height == 0) return;
    busy.store(1);
    gpu::ModeDesc mode{};
    if (gpu::Succeeded(findDisplayMode(width, height, &mode)) &&
        gpu::Succeeded(RetryWhenNotAvailable([&] { return swapChain->resizeTarget(mode); }))) {
        renderWidth = windowWidth = width;
        renderHeight = windowHeight = height;
    }
    busy.store(0);
}

// ---------------------------------------------------------------- timing

float CGraMgrBase::getGpuLoad() {
    const int32_t s = statisticsIndex;
    const uint64_t perFrame = gpuTimestampFrequency / g_FrameRate;
    if (gpuEnd[s] == gpuBegin[s] || perFrame == 0) return 0.0f;
    return static_cast<float>((gpuEnd[s] - gpuBegin[s]) * 10000 / perFrame) / 100.0f;
}

float CGraMgrBase::getCpuLoad() {
    const int32_t s = statisticsIndex;
    const auto perFrame = static_cast<uint32_t>(static_cast<uint64_t>(g_PerformanceFrequency) / g_FrameRate);
    if (cpuEnd[s] == cpuBegin[s] || perFrame == 0) return 0.0f;
    return static_cast<float>((cpuEnd[s] - cpuBegin[s]) * 10000 / perFrame) / 100.0f;
}

uint64_t CGraMgrBase::getGpuFrameTicks() { return gpuEnd[statisticsIndex] - gpuBegin[statisticsIndex]; }

uint64_t CGraMgrBase::getCpuFrameTicks() { return cpuEnd[statisticsIndex] - cpuBegin[statisticsIndex]; }

}  // namespace Zant::Gra
