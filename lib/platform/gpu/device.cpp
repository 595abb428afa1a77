// Reference counting, injected failures, the device with its GL context, GL
// thread and queue of work for that thread, and device creation.

#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/gpu/gpu_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// ---------------------------------------------------------------- objects

uint32_t Object::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Object::release() {
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// The immediate context and the multithread lock live inside the device and
// share its count.
uint32_t ContextImpl::addRef() { return device_.addRef(); }
uint32_t ContextImpl::release() { return device_.release(); }
uint32_t MultithreadImpl::addRef() { return device_.addRef(); }
uint32_t MultithreadImpl::release() { return device_.release(); }

// ---------------------------------------------------------------- failures

namespace {

struct Injection {
    Result result = kOk;
    int remaining = 0;  // < 0: until cleared
};

std::mutex g_injectionLock;
std::array<Injection, static_cast<size_t>(FailurePoint::Count)> g_injections;

}  // namespace

void DebugInjectFailure(FailurePoint point, Result result, int count) {
    if (point >= FailurePoint::Count) return;
    std::lock_guard<std::mutex> guard(g_injectionLock);
    g_injections[static_cast<size_t>(point)] = Injection{result, count};
}

void DebugClearInjectedFailures() {
    std::lock_guard<std::mutex> guard(g_injectionLock);
    g_injections.fill(Injection{});
}

Result InjectedFailure(FailurePoint point) {
    std::lock_guard<std::mutex> guard(g_injectionLock);
    Injection& injection = g_injections[static_cast<size_t>(point)];
    if (injection.remaining == 0) return kOk;
    if (injection.remaining > 0) --injection.remaining;
    return injection.result;
}

uint64_t NextObjectSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- GL state

UnmaskedWrites::UnmaskedWrites() {
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    discard_ = glIsEnabled(GL_RASTERIZER_DISCARD);
    glGetBooleani_v(GL_COLOR_WRITEMASK, 0, color_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilFront_);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBack_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
}

UnmaskedWrites::~UnmaskedWrites() {
    if (scissor_) glEnable(GL_SCISSOR_TEST);
    if (discard_) glEnable(GL_RASTERIZER_DISCARD);
    glColorMaski(0, color_[0], color_[1], color_[2], color_[3]);
    glDepthMask(depth_);
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilFront_));
    glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBack_));
}

// ---------------------------------------------------------------- device

namespace {
std::atomic<uint32_t> g_liveDevices{0};
}  // namespace

uint32_t DebugLiveDeviceCount() { return g_liveDevices.load(); }

DeviceImpl::DeviceImpl(FeatureLevel level) : level_(level) { g_liveDevices.fetch_add(1); }

DeviceImpl::~DeviceImpl() {
    g_liveDevices.fetch_sub(1);
    destroyPipeline();
    platform::Vector<Work> dropped;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        dropped.swap(pending_);
    }
    dropped.clear();
    stopPrecompiler();
    // Deleting the context frees every GL object still made in it.
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
}

uint32_t DeviceImpl::release() {
    // Queued work holds references to the objects it uses; run it first so
    // that the last release on the GL thread does free the device.
    if (onGlThread()) enterGl();
    return Object::release();
}

bool DeviceImpl::makeCurrent() {
    const auto context = static_cast<SDL_GLContext>(glContext_);
    auto* window = static_cast<SDL_Window*>(window::GetNativeWindow(window_));
    // A window that has gone leaves the context current on it: enough for
    // everything but presenting, which looks at the window itself.
    if (SDL_GL_GetCurrentContext() == context && (!window || SDL_GL_GetCurrentWindow() == window)) return true;
    return window && SDL_GL_MakeCurrent(window, context) == 0;
}

bool DeviceImpl::enterGl() {
    if (!onGlThread() || lost() || !makeCurrent()) return false;
    drainPending();
    return !lost();
}

void DeviceImpl::drainPending() {
    // Work may queue more work or release objects: run it outside the lock.
    // Whoever calls in holds the device, so it outlives the work.
    for (;;) {
        platform::Vector<Work> batch;
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            if (pending_.empty()) break;
            batch.swap(pending_);
        }
        for (Work& work : batch) {
            if (lost()) break;
            work();
        }
    }
}

void DeviceImpl::runGl(Work work) {
    if (enterGl()) {
        work();
        return;
    }
    // Without GL there is nothing to draw to yet, and queued work would keep
    // the objects it uses (and so the device) alive for good.
    if (lost() || !hasContext()) return;
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.push_back(std::move(work));
}

void DeviceImpl::debugForceDeviceLoss(Result reason) {
    Result working = kOk;  // the first reason stays
    removedReason_.compare_exchange_strong(working, Failed(reason) ? reason : kErrorDeviceRemoved);
    platform::Vector<Work> dropped;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        dropped.swap(pending_);
    }
}

Result DeviceImpl::attachWindow(window::WindowHandle window) {
    auto* sdl = static_cast<SDL_Window*>(window::GetNativeWindow(window));
    if (!sdl) return kInvalidArgument;
    if (hasContext()) {
        if (!onGlThread()) return kErrorInvalidCall;
        window_ = window;
        return makeCurrent() ? kOk : kErrorUnsupported;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) return kErrorUnsupported;
    if (epoxy_gl_version() < 45) {
        SDL_GL_DeleteContext(context);
        return kErrorUnsupported;
    }
    // Direct3D's clip space, depth range and texture origin.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows are tightly packed in every upload and read-back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glContext_ = context;
    window_ = window;
    glThread_ = std::this_thread::get_id();
    hasContext_.store(true, std::memory_order_release);
    startPrecompiler(sdl);
    return kOk;
}

Result DeviceImpl::checkFormatSupport(Format format, uint32_t* support) {
    if (!support) return kInvalidArgument;
    const FormatInfo* info = FindFormat(format);
    *support = info ? info->support : 0;
    return info ? kOk : kFail;
}

Result DeviceImpl::getMultithread(Multithread** multithread) {
    if (!multithread) return kInvalidArgument;
    HandOut(multithread, &multithread_);
    return kOk;
}

// ---------------------------------------------------------------- creation

namespace {

constexpr std::array kLevels = {FeatureLevel::Level11_1, FeatureLevel::Level11_0, FeatureLevel::Level10_1,
                                FeatureLevel::Level10_0, FeatureLevel::Level9_3,  FeatureLevel::Level9_2,
                                FeatureLevel::Level9_1};

bool IsRealisedLevel(FeatureLevel level) { return std::find(kLevels.begin(), kLevels.end(), level) != kLevels.end(); }

// Hardware, WARP and reference drivers all stand for the GL device.
Result CheckDriver(Adapter* adapter, DriverType driverType) {
    if (adapter) return driverType == DriverType::Unknown ? kOk : kInvalidArgument;
    switch (driverType) {
        case DriverType::Hardware:
        case DriverType::Warp:
        case DriverType::Reference: return kOk;
        case DriverType::Unknown: return kInvalidArgument;
        default: return kNotImplemented;
    }
}

}  // namespace

Result CreateDevice(Adapter* adapter, DriverType driverType, uint32_t, const FeatureLevel* featureLevels,
                    uint32_t featureLevelCount, Device** device, FeatureLevel* createdLevel,
                    DeviceContext** immediateContext) {
    if (const Result checked = CheckDriver(adapter, driverType); Failed(checked)) return checked;
    if (!featureLevels || featureLevelCount == 0) return kInvalidArgument;
    const FeatureLevel* end = featureLevels + featureLevelCount;
    const FeatureLevel* level = std::find_if(featureLevels, end, IsRealisedLevel);
    if (level == end) return kInvalidArgument;
    if (const Result injected = InjectedFailure(FailurePoint::CreateDevice); Failed(injected)) return injected;

    auto* created = new DeviceImpl(*level);
    if (!created) return kOutOfMemory;
    if (createdLevel) *createdLevel = *level;
    if (immediateContext) created->getImmediateContext(immediateContext);
    if (device) {
        *device = created;
    } else {
        created->release();
    }
    return kOk;
}

}  // namespace platform::gpu
