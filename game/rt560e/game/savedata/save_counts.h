#pragma once
// The save system's defeat and subdue counts that the battle rules raise,
// and the play record of given-up battles.
//
// Stand-in until the save data is built: the counts and the recording state
// are plain values here (state 1 records defeats, state 3 subdues).

#include <cstdint>

inline constexpr int32_t kSaveCountCap = 999999999;

struct stcSaveCounts {
    int32_t mRecording;  // 0 off, 1 defeats, 3 subdues
    int32_t mDefeats;
    int32_t mSubdues;
    int32_t mGiveUps;
};
extern stcSaveCounts g_SaveCounts;

// One more defeat (subdue) while its recording is on, at most 999,999,999.
void gCountSaveDefeat();
void gCountSaveSubdue();
// One more given-up battle in the play records, at most 999,999,999
// (recorded whatever the recording state).
void gCountSaveGiveUp();
// The counts back to 0 (a new game).
void gResetSaveCounts();
