#pragma once
// What the save, load and delete screens and the save menu task on the save
// utility share: their sounds, the three list titles, the slot bar's texture
// part, the talk started as a screen closes, the post-story flag a load
// carries over, and the calendar clock of a loaded game's start time.

#include <cstdint>

enum : int32_t { kSaveSeDecide = 1, kSaveSeCursor = 2, kSaveSeCancel = 3, kSaveSeRefused = 4 };
enum : uint32_t { kSaveTextSaveList = 500001, kSaveTextLoadList = 500002, kSaveTextDeleteList = 500003 };
inline constexpr int32_t kSaveSlotBarPart = 10815;
inline constexpr int32_t kSaveTalkAfterScreen = 30;
inline constexpr int32_t kSaveFlagPostStory = 2670;

// Seconds since 1970-01-01 UTC, from the system's file time.
int64_t gSaveCalendarSeconds();
// What follows a load into g_GameWork on either path: the class unlocks and
// the loaded settings; then, when the game holds no content problem, the
// default save icons, a new start time and flag 2670 carried over (the byte
// that noted it is cleared).
void gSettleLoadedGame(uint8_t& flag2670WasSet);
