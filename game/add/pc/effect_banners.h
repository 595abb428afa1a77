#pragma once
// Full-screen banner animations that announce battle events: an effect task
// of priority 10 that keeps g_EffectPopupCount raised for its delay and its
// frames while its animation (an animation task of effect_tasks.h, file 9001
// or the delayed table's file) plays at the centre of the screen. Game flag
// 4093 suppresses the animation, not the task. Main thread only.

#include <cstdint>

inline constexpr int32_t kBannerCount = 12;
inline constexpr int32_t kDelayedBannerCount = 22;
inline constexpr int32_t kBannerSuppressFlag = 4093;

struct stcEffectBanner {
    int16_t mElapsed;
    int16_t mFrames;
    int16_t mIndex;
    int16_t mDelay;
    int32_t mPending;  // 1 while the animation still has to be started
    int32_t mAnimFile;
    int16_t mAnimId;
    int16_t mScale;      // percent
    int16_t mDrawValue;  // percent
    uint32_t mGeneration;
};

// Banner `index` (0-11; others make nothing) after `delay` updates; index 3
// also plays sound effect 74 at once.
void gEffectBanner(int32_t index, int32_t delay);
// Row 0-21 of the delayed table; its animation starts when the delay runs
// out.
void gEffectBannerDelayed(int32_t row, int32_t delay);
uint8_t gEffectBannerUpdate(void* block);
