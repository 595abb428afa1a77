#pragma once
// The game work as the game framework reads and steps it: the options, the
// play-time clock, the six shared four-value fades and the spawned actors.
//
// Stand-in until the game data is built: the options are a table of their
// own, the fades and the actor pool are empty.

#include <cstdint>

inline constexpr int32_t kOptionCount = 255;

// The value of an option (0-254); 0 for a number out of range.
int32_t gGetOption(int32_t number);
// Stores a value; values above 254 and numbers out of range are ignored, and
// the flags 3, 5, 6 and 8 are stored as value > 0.
void gSetOption(int32_t number, int32_t value);

// A class of one character of its own (every id below 1000, and 5400-5499
// but 5424-5433), as against a class shared by a family of characters.
bool gIsUniqueClassId(int32_t classId);

// The music the game state says plays (0 for none) and its volume; saved
// with the game.
extern int16_t g_CurrentBgmId;
extern int16_t g_CurrentBgmVolume;

// The play-time clock: frames 0-59, seconds, minutes, hours, and the total
// number of frames it has run.
struct stcPlayTime {
    int32_t mFrames;
    int32_t mSeconds;
    int32_t mMinutes;
    int32_t mHours;
    uint32_t mTotalFrames;
};
extern stcPlayTime g_PlayTime;
// Once per frame that is not paused.
void gTickPlayTime();

// A four-channel fade toward its target over a number of frames.
struct stcVec4Fade {
    int32_t mFramesLeft;
    float mCurrent[4];
    float mPrevious[4];
    float mTarget[4];
    float mStep[4];
    float mAcceleration[4];
};
inline constexpr int32_t kSharedFadeCount = 6;
// The six fades the frame step advances.
extern stcVec4Fade g_SharedFades[kSharedFadeCount];
// Advances a fade one frame; at its last frame the current values become the
// targets.
void gVec4FadeStep(stcVec4Fade* fade);

// The two passes over the spawned actors: ground snap and display, then
// view offsets.
void gUpdateSpawnedActors();
void gUpdateSpawnedActorViews();
