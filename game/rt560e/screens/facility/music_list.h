#pragma once
// The music list (task 37): the menu, the music shop where heard tracks are
// bought and listened to, and the player where owned tracks are heard, left
// out of the random choice and set into the setting slots. Main thread only.

#include <cstdint>

#include "game/rt560e/rules/game/music_list.h"

struct stcMusicScreen {
    uint16_t mRows[kMusicListCapacity];  // music.dat rows listed, in order
    int16_t mSubState;                   // shop 0 list, 1 buy, 2 listen; player 3 list, 4 slots
    int16_t mMenuCursor;
    int16_t mCursor, mTop;
    int16_t mSlotCursor, mSlotTop;
    int16_t mCount;      // rows listed
    int16_t mTimer;      // frames listened
    int16_t mListening;  // BGM id listened to, -1 none
    int32_t mLock;       // frames the input stays locked
};
extern stcMusicScreen g_MusicScreen;

void gMusicListTask(int32_t firstCall);
