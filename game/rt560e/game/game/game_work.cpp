#include "game/rt560e/game/game/game_work.h"

namespace {
uint8_t g_Options[kOptionCount] = {};
}

int16_t g_CurrentBgmId = 0;
int16_t g_CurrentBgmVolume = 0;
stcPlayTime g_PlayTime = {};
stcVec4Fade g_SharedFades[kSharedFadeCount] = {};

int32_t gGetOption(int32_t number) {
    if (number < 0 || number >= kOptionCount) return 0;
    return g_Options[number];
}

void gSetOption(int32_t number, int32_t value) {
    if (number < 0 || number >= kOptionCount || value < 0 || value > 254) return;
    const bool isFlag = number == 3 || number == 5 || number == 6 || number == 8;
    g_Options[number] = static_cast<uint8_t>(isFlag ? value > 0 : value);
}

void gTickPlayTime() {
    ++g_PlayTime.mTotalFrames;
    if (++g_PlayTime.mFrames < 60) return;
    g_PlayTime.mFrames = 0;
    if (++g_PlayTime.mSeconds < 60) return;
    g_PlayTime.mSeconds = 0;
    if (++g_PlayTime.mMinutes < 60) return;
    g_PlayTime.mMinutes = 0;
    ++g_PlayTime.mHours;
}

void gVec4FadeStep(stcVec4Fade* fade) {
    if (fade == nullptr || fade->mFramesLeft <= 0) return;
    for (int i = 0; i < 4; ++i) {
        fade->mPrevious[i] = fade->mCurrent[i];
        fade->mStep[i] += fade->mAcceleration[i];
        fade->mCurrent[i] += fade->mStep[i];
    }
    if (--fade->mFramesLeft == 0) {
        for (int i = 0; i < 4; ++i) fade->mCurrent[i] = fade->mTarget[i];
    }
}

void gUpdateSpawnedActors() {}
void gUpdateSpawnedActorViews() {}

bool gIsUniqueClassId(int32_t classId) {
    if (classId < 1000) return true;
    return classId >= 5400 && classId <= 5499 && !(classId >= 5424 && classId <= 5433);
}
