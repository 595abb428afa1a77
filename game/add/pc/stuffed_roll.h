#pragma once
// The staff-roll screen: nine full-screen pictures from a pack, shown in turn
// over a background picture with cross-fades; decide shortens the roll once.
// After the last picture the screen fades to black, the game is reset and the
// title follows. The start-up makes the one object and the shut-down deletes
// it; its task entry drives it like every phase-machine screen. Main thread
// only.

#include <cstdint>

#include "game/add/task/taskbase.h"
#include "game/rt560e/kit/system/fade.h"

class clsTovTexture;

inline constexpr int32_t kStuffedRollSlots = 21;      // 20 numbered pictures and the background
inline constexpr int32_t kStuffedRollBackground = 20;
inline constexpr int32_t kStuffedRollLastPicture = 8;
inline constexpr uint32_t kStuffedRollOpaque = 0xFFFFFFFF;
inline constexpr uint32_t kStuffedRollClear = 0xFFFFFF00;

class clsStuffedRollTask : public clsTaskBase {
public:
    clsStuffedRollTask();
    ~clsStuffedRollTask() override = default;

    void mReset() override;
    void mRelease() override;
    void mUpdate() override;
    void mLateUpdate() override {}
    void mDraw() override;
    void mDrawOver() override {}
    void mPhase(int32_t event) override;

    // The phases: 0 load, 1 fade in, 3 show, 2 fade out.
    void mLoadInit();
    void mLoadUpdate();
    void mFadeInInit();
    void mFadeInUpdate();
    void mShowInit();
    void mShowUpdate();
    void mShowLeave();
    bool mShowLeaveWait();
    void mFadeOutInit();
    void mFadeOutUpdate();

    clsTovTexture* mPictures[kStuffedRollSlots];
    clsFade<clsColor> mPictureFade;
    uint8_t mFadePending;
    int32_t mFrameCounter;
    int32_t mDisplayFrames;
    int32_t mPictureIndex;
    uint8_t mSkipping;
    int32_t mLoadState;  // 0 idle, 1 pack queued, 2 pictures queued
};

// The pack of the pictures and the member name of a slot (0-20).
inline constexpr const char* kStuffedRollPack = "Data/DATA/StuffedRoll.dat";
void gStuffedRollMemberName(int32_t slot, char* out, int32_t size);

// The one object: made by the start-up, deleted by the shut-down.
void gCreateStuffedRollTask();
void gDeleteStuffedRollTask();
clsStuffedRollTask* gGetStuffedRollTask();
// The screen task entry: mReset on the first call, then a step and a draw.
void gStuffedRollTask(int32_t firstCall);
