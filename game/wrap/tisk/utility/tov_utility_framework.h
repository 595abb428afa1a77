#pragma once
// The presentation layer's framework: its start-up and shut-down, the frame
// hooks the game's main loop calls around the game frame, the frame's
// draw-skip and fast-forward bytes, per-frame memory (two rotating frame
// heaps and the engine's per-frame draw buffer), named mutexes and the
// microsecond clock.

#include <cstdint>

// The scene operations and the lights live with the render context.
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"

// Start-up (archive registry, frame heaps, graphics, sound players, clock
// base, 3D buffer and manager, the system font) and shut-down. Both return 0.
int tovFrameworkInit();
int tovFrameworkTerm();

// Before the game frame: steps the four game sound players, then clears the
// draw-skip byte. After it: presents unless the drawing was skipped, then
// rotates the frame heaps. Both return 0.
int tovFrameBegin();
int tovFrameEnd();

// The draw-skip byte: set by the game frame for the rest of the frame; while
// set every draw operation returns at once and nothing is presented.
uint8_t tovIsDrawSkipped();
void tovSetDrawSkip();

// The fast-forward byte; only the game frame reads and writes it.
uint8_t tovIsFastForward();
void tovSetFastForward(uint8_t flag);

// Scene end of a skipped frame: the queued packets are dropped. Returns 0.
int tovDropFrame();

// --- Frame heaps -------------------------------------------------------------------

struct stcFrameHeap {
    uint8_t* base;      // 1024-byte aligned
    uint32_t capacity;  // bytes
    uint32_t used;      // offset of the first free byte
};

inline constexpr int32_t kTovFrameHeapCount = 2;
inline constexpr uint32_t kTovFrameHeapSize = 4194304;

extern stcFrameHeap* g_FrameHeaps;
extern int32_t g_FrameHeapCount;
extern int32_t g_FrameHeapIndex;
extern stcFrameHeap* g_CurrentFrameHeap;

// Makes `count` heaps of `size` bytes (releasing those of an earlier call);
// heap 0 becomes current. Returns 0.
int tovFrameHeapInit(int32_t count, uint32_t size);
// Bump allocation from the current heap at a power-of-two alignment; null,
// with the assertion reported, when it does not fit. Main thread only.
void* tovFrameHeapAlloc(uint32_t size, uint32_t alignment);
// The next heap becomes current and empty. Returns 0.
int tovFrameHeapNextFrame();
// Frees every heap's memory; the descriptors stay. Returns 0.
int tovFrameHeapTerm();

// Per-frame memory from the engine's draw buffer, valid until the engine
// recycles the buffer frames later; any thread. Null when the buffer is full
// (the space stays taken) or the alignment is 0.
void* tovDrawBufferAlloc(uint64_t size, uint64_t alignment);

// --- Named mutexes --------------------------------------------------------------------

struct stcTovMutex;
// "ZantMutex%d_%s" from the program's running number and the tag. A mutex
// whose creation failed is unusable: its operations do nothing and try-lock
// answers 1. Null only when the record cannot be allocated.
stcTovMutex* tovMutexCreate(const char* tag);
int tovMutexDestroy(stcTovMutex* mutex);  // null is ignored
int tovMutexLock(stcTovMutex* mutex);
// 0 when ownership was taken, 1 otherwise.
int tovMutexTryLock(stcTovMutex* mutex);
int tovMutexUnlock(stcTovMutex* mutex);

// --- Time ----------------------------------------------------------------------------------

// The performance counter in microseconds.
uint64_t tovGetTimeMicroseconds();
// The clock base, recorded at start-up (read by the sound players).
void tovResetStartTime();
uint64_t tovGetStartTime();

// --- Other state the game keeps here ------------------------------------------------------

// When 0, 3D model motions and UV scrolls do not advance.
void tovSet3DAnimationEnabled(uint8_t enabled);
bool tovIs3DAnimationEnabled();

// The buffer handed to the 3D object-file manager for its tables.
inline constexpr uint32_t kTov3DBufferSize = 1099776;
extern void* g_Tov3DBuffer;

namespace Zant::Framework::GraUtil {
class CMojiFontScalable;
}
// The scalable system font, made by the start-up from the face the data names.
inline constexpr const char* kTovSystemFontFace = "ＭＳ ゴシック";
extern Zant::Framework::GraUtil::CMojiFontScalable* g_SystemFont;
