#include "game/wrap/tisk/utility/tov_utility_framework.h"

#include <cstdio>

#include "core/assert.h"
#include "core/sync.h"
#include "core/time.h"
#include "file/dsarc.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "framework/moji_font_scalable.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/sound/tov_sound_voice.h"
#include "game/wrap/tisk/utility/tov_utility_debugfont.h"
#include "gra/gra_frame_allocator.h"
#include "platform/input/input_script.h"
#include "platform/os/handle.h"

stcFrameHeap* g_FrameHeaps = nullptr;
int32_t g_FrameHeapCount = 0;
int32_t g_FrameHeapIndex = 0;
stcFrameHeap* g_CurrentFrameHeap = nullptr;
void* g_Tov3DBuffer = nullptr;
Zant::Framework::GraUtil::CMojiFontScalable* g_SystemFont = nullptr;

// A named mutex of the wrapper: the engine's named-mutex record, whose
// handle is null and unusable flag set when creation failed.
struct stcTovMutex {
    Zant::Core::CNamedMutex mutex;
};

namespace {

constexpr uint32_t kFrameHeapAlignment = 1024;
// A replay's clock starts a second in, so that no reading of it is 0 (which
// some timers take for "never").
constexpr uint64_t kScriptClockBase = 1000000;
constexpr uint32_t kDescriptorAlignment = 16;

// Frame state of the main thread.
uint8_t g_DrawSkip = 0;
uint8_t g_FastForward = 0;
uint8_t g_3DAnimationEnabled = 1;
uint64_t g_TovStartTime = 0;

void* Allocate(uint64_t size, uint64_t alignment) { return tovMemAlloc(size, alignment, __FILE__, __LINE__); }

void FreeFrameHeapDescriptors() {
    tovFrameHeapTerm();
    tovMemFree(g_FrameHeaps);
    g_FrameHeaps = nullptr;
    g_FrameHeapCount = 0;
    g_FrameHeapIndex = 0;
    g_CurrentFrameHeap = nullptr;
}

}  // namespace

// --- Start-up and shut-down ----------------------------------------------------------------

int tovFrameworkInit() {
    if (!g_FileRegistry) g_FileRegistry = new clsFileRegistry();
    tovFrameHeapInit(kTovFrameHeapCount, kTovFrameHeapSize);
    tovGraphicsInit();
    InitWrapSound();
    tovResetStartTime();
    if (!g_Tov3DBuffer) g_Tov3DBuffer = Allocate(kTov3DBufferSize, kFrameHeapAlignment);
    if (!g_Tov3DManager) (new clsTov3DManager())->mInit(g_Tov3DBuffer, kTov3DBufferSize);
    tovGiveAnimeManagerRenderer();
    if (!g_SystemFont) {
        // The face the data names is not on this system; the font layer opens
        // its stand-in face in its place. Text still lays out without glyphs
        // when no face at all can be had.
        g_SystemFont = new Zant::Framework::GraUtil::CMojiFontScalable();
        if (!g_SystemFont->create(nullptr, kTovSystemFontFace, 64, 64, 64, 64))
            std::fprintf(stderr, "The system font \"%s\" could not be created.\n", kTovSystemFontFace);
    }
    g_DrawSkip = 0;
    g_FastForward = 0;
    return 0;
}

int tovFrameworkTerm() {
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    tovGraphicsTerm();
    TermWrapSound();
    tovDebugFontDestroy();
    tov3DManagerTerm();
    delete g_Tov3DManager;
    g_Tov3DManager = nullptr;
    tovMemFree(g_Tov3DBuffer);
    g_Tov3DBuffer = nullptr;
    delete g_SystemFont;
    g_SystemFont = nullptr;
    tovDropFrame();
    return 0;
}

// --- The frame --------------------------------------------------------------------------------

int tovFrameBegin() {
    UpdateWrapSound();
    g_DrawSkip = 0;
    return 0;
}

int tovFrameEnd() {
    if (!g_DrawSkip) tovScenePresent();
    tovFrameHeapNextFrame();
    return 0;
}

uint8_t tovIsDrawSkipped() { return g_DrawSkip; }
void tovSetDrawSkip() { g_DrawSkip = 1; }

uint8_t tovIsFastForward() { return g_FastForward; }
void tovSetFastForward(uint8_t flag) { g_FastForward = flag; }

int tovDropFrame() {
    tovDropPackets();
    return 0;
}

// --- Frame heaps ------------------------------------------------------------------------------

int tovFrameHeapInit(int32_t count, uint32_t size) {
    // A second start-up would otherwise lose the heaps of the first.
    if (g_FrameHeaps) FreeFrameHeapDescriptors();
    if (count <= 0) return 0;
    g_FrameHeaps = static_cast<stcFrameHeap*>(Allocate(sizeof(stcFrameHeap) * static_cast<uint32_t>(count),
                                                       kDescriptorAlignment));
    if (!g_FrameHeaps) return 0;
    g_FrameHeapCount = count;
    for (int32_t i = 0; i < count; ++i) {
        stcFrameHeap& heap = g_FrameHeaps[i];
        heap.base = static_cast<uint8_t*>(Allocate(size, kFrameHeapAlignment));
        // A heap whose memory could not be had serves nothing.
        heap.capacity = heap.base ? size : 0;
        heap.used = 0;
    }
    g_FrameHeapIndex = 0;
    g_CurrentFrameHeap = &g_FrameHeaps[0];
    return 0;
}

void* tovFrameHeapAlloc(uint32_t size, uint32_t alignment) {
    stcFrameHeap* heap = g_CurrentFrameHeap;
    if (!heap || !heap->base) {
        Zant::Core::ReportAssertion("0", "tov_frameheap", __LINE__);
        return nullptr;
    }
    if (alignment == 0) alignment = 1;
    const uint32_t offset = (heap->used + alignment - 1) & (0u - alignment);
    heap->used = offset;
    // In 64 bits: a size near 4 GiB must not wrap past the capacity check.
    if (uint64_t{offset} + size > heap->capacity) {
        Zant::Core::ReportAssertion("0", "tov_frameheap", __LINE__);
        return nullptr;
    }
    heap->used = offset + size;
    return heap->base + offset;
}

int tovFrameHeapNextFrame() {
    if (g_FrameHeapCount <= 0 || !g_FrameHeaps) return 0;
    g_FrameHeapIndex = (g_FrameHeapIndex + 1) % g_FrameHeapCount;
    g_CurrentFrameHeap = &g_FrameHeaps[g_FrameHeapIndex];
    g_CurrentFrameHeap->used = 0;
    return 0;
}

int tovFrameHeapTerm() {
    for (int32_t i = 0; g_FrameHeaps && i < g_FrameHeapCount; ++i) {
        tovMemFree(g_FrameHeaps[i].base);
        g_FrameHeaps[i].base = nullptr;
        g_FrameHeaps[i].capacity = 0;
        g_FrameHeaps[i].used = 0;
    }
    return 0;
}

void* tovDrawBufferAlloc(uint64_t size, uint64_t alignment) {
    if (!g_GraFrameAllocator || alignment == 0 || alignment > UINT32_MAX) return nullptr;
    return g_GraFrameAllocator->alloc(static_cast<uint32_t>(alignment), static_cast<size_t>(size));
}

// --- Named mutexes ------------------------------------------------------------------------------

stcTovMutex* tovMutexCreate(const char* tag) {
    auto* record = static_cast<stcTovMutex*>(Allocate(sizeof(stcTovMutex), alignof(stcTovMutex)));
    if (record) record->mutex.create(tag ? tag : "");
    return record;
}

int tovMutexDestroy(stcTovMutex* mutex) {
    if (!mutex) return 0;
    mutex->mutex.close();
    tovMemFree(mutex);
    return 0;
}

int tovMutexLock(stcTovMutex* mutex) {
    if (mutex) mutex->mutex.lock();
    return 0;
}

int tovMutexTryLock(stcTovMutex* mutex) {
    if (!mutex || mutex->mutex.unusable) return 1;
    return platform::os::WaitForSingleObject(mutex->mutex.handle, 0) == platform::os::kWaitObject0 ? 0 : 1;
}

int tovMutexUnlock(stcTovMutex* mutex) {
    if (mutex) mutex->mutex.unlock();
    return 0;
}

// --- Time ----------------------------------------------------------------------------------------

uint64_t tovGetTimeMicroseconds() {
    // A replay's time is its passes: what the game times (the start-up's
    // budgets, the frame's measure, the sound's timers, the random numbers)
    // then comes out the same on every run, however fast the machine goes.
    if (platform::input::InputScriptActive()) {
        return static_cast<uint64_t>(platform::input::InputScriptFrameClock()) + kScriptClockBase;
    }
    const uint64_t perMillisecond = static_cast<uint64_t>(g_PerformanceFrequency) / 1000;
    if (perMillisecond == 0) return 0;
    // counter x 1000 / per-millisecond, split so that the product cannot
    // overflow however long the machine has been up.
    const auto counter = static_cast<uint64_t>(GetPerformanceCounter());
    return counter / perMillisecond * 1000 + counter % perMillisecond * 1000 / perMillisecond;
}

void tovResetStartTime() { g_TovStartTime = tovGetTimeMicroseconds(); }

uint64_t tovGetStartTime() { return g_TovStartTime; }

// --- Other state ----------------------------------------------------------------------------------

void tovSet3DAnimationEnabled(uint8_t enabled) { g_3DAnimationEnabled = enabled; }
bool tovIs3DAnimationEnabled() { return g_3DAnimationEnabled != 0; }
