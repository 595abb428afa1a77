/*
 * Plays full-screen banner animations and keeps a task alive while each one counts as an open
 * popup. Both makers fill a block and raise g_EffectPopupCount; gEffectBannerUpdate runs down the
 * delay, counts the frames, then lowers the count and frees the block. The animation is a separate
 * task, started either by the maker or by the update when the delay ends.
 */
#include "game/add/pc/effect_banners.h"

#include "game/add/pc/effect_popups.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace {

// Indexed by banner. The update ends once the elapsed frames exceed the entry, so -1 ends on the
// first update after the delay, and 0 on the first one in which the game runs.
constexpr int16_t kBannerFrames[kBannerCount] = {0, 109, 113, -1, 83, 95, 77, 140, 0, 0, 0, 111};
constexpr int32_t kBannerFile = 9001;

struct stcDelayedBannerRow {
    int32_t mFile;
    int16_t mAnimId;
    int16_t mFrames;
};
constexpr stcDelayedBannerRow kDelayedBanners[kDelayedBannerCount] = {
    {9017, 10, 104}, {9018, 1, 256},  {9018, 10, 256}, {9018, 11, 256}, {9018, 20, 256}, {9018, 21, 256},
    {9018, 30, 256}, {9018, 31, 256}, {9018, 40, 256}, {9018, 41, 256}, {9018, 50, 256}, {9018, 51, 256},
    {9018, 60, 256}, {9018, 61, 256}, {9018, 70, 256}, {9018, 71, 256}, {9018, 80, 256}, {9018, 81, 256},
    {9018, 90, 256}, {9018, 91, 256}, {9018, 100, 256}, {9018, 101, 256}};

void StartBannerAnime(const stcEffectBanner& b) {
    if (gCheckGameFlag(kBannerSuppressFlag) != 0) return;
    stcEffectPlacement at{};
    // The centre of the 960 x 544 screen.
    at.mX = 480.0f;
    at.mY = 272.0f;
    at.mDepth = 20.0f;
    gEffectAnime(b.mAnimFile, b.mAnimId, b.mFrames, static_cast<float>(b.mScale), static_cast<float>(b.mDrawValue),
                 &at, &g_GameCamera, 1);
}

stcEffectBanner* MakeBanner() {
    auto* b = static_cast<stcEffectBanner*>(gMakeEffectTaskBlock(sizeof(stcEffectBanner), gEffectBannerUpdate));
    if (b != nullptr) b->mGeneration = gEffectPopupGeneration();
    return b;
}

}  // namespace

void gEffectBanner(int32_t index, int32_t delay) {
    if (index < 0 || index >= kBannerCount) return;
    stcEffectBanner* b = MakeBanner();
    if (b == nullptr) return;
    b->mElapsed = 0;
    b->mFrames = kBannerFrames[index];
    b->mIndex = static_cast<int16_t>(index);
    b->mDelay = static_cast<int16_t>(delay);
    // The animation starts at once here even with a delay. Pending stays 0 so that the update does
    // not start it again, and the delay only lengthens the time the popup counts as open.
    b->mPending = 0;
    b->mAnimFile = kBannerFile;
    b->mAnimId = static_cast<int16_t>(index);
    b->mScale = 100;
    b->mDrawValue = 100;
    ++g_EffectPopupCount;
    if (index == 3) gPlaySe(74);
    StartBannerAnime(*b);
}

void gEffectBannerDelayed(int32_t row, int32_t delay) {
    if (row < 0 || row >= kDelayedBannerCount) return;
    stcEffectBanner* b = MakeBanner();
    if (b == nullptr) return;
    b->mAnimFile = kDelayedBanners[row].mFile;
    b->mAnimId = kDelayedBanners[row].mAnimId;
    b->mFrames = kDelayedBanners[row].mFrames;
    b->mIndex = static_cast<int16_t>(row);
    b->mDelay = static_cast<int16_t>(delay);
    b->mScale = 100;
    b->mDrawValue = 100;
    b->mPending = 1;
    // Without a delay the update never enters its countdown branch, so the animation has to start
    // here.
    if (delay == 0) {
        StartBannerAnime(*b);
        b->mPending = 0;
    }
    ++g_EffectPopupCount;
}

uint8_t gEffectBannerUpdate(void* block) {
    auto* b = static_cast<stcEffectBanner*>(block);
    const int32_t running = gIsGameRunning();
    if (b->mDelay >= 1) {
        // The step is 0 while the game is not running, which freezes the delay.
        b->mDelay = static_cast<int16_t>(b->mDelay - running);
        // Once the delay is below 1 this branch is not entered again, so the animation starts only
        // once.
        if (b->mDelay < 1 && b->mPending) StartBannerAnime(*b);
        return 1;
    }
    b->mElapsed = static_cast<int16_t>(b->mElapsed + running);
    if (b->mElapsed <= b->mFrames) return 1;
    // A block from an older generation leaves the count alone, because it now belongs to popups
    // made since.
    if (gIsCurrentEffectGeneration(b->mGeneration) && g_EffectPopupCount > 0) --g_EffectPopupCount;
    tovMemFree(b);
    return 0;
}
