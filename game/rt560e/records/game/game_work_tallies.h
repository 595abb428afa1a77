#pragma once
// Counters of the game work that its layout has no place for yet: 32-bit
// values in its reserve bytes from 28672 on, which no other rule reads.
// Victories and a second victory count (each + 1 up to 1,000,000,000), a
// countdown a victory lowers while above 0, and the count of link and joint
// commands (up to 1,000,000,000). Main thread only.

#include <cstddef>
#include <cstdint>

enum eGameWorkTally : int32_t {
    GAME_TALLY_VICTORIES = 0,
    GAME_TALLY_SECOND_VICTORIES = 1,
    GAME_TALLY_COUNTDOWN = 2,
    GAME_TALLY_LINK_COMMANDS = 3,
    GAME_TALLY_COUNT = 4,
};

inline constexpr int32_t kGameTallyCap = 1000000000;

// 0 for a tally outside the list.
int32_t gGetGameWorkTally(int32_t tally);
// A tally outside the list is ignored.
void gSetGameWorkTally(int32_t tally, int32_t value);
// + 1 while below kGameTallyCap.
void gRaiseGameWorkTally(int32_t tally);

// Raises the 32-bit count at byte `at` of the first reserve (read with
// gGetGameWorkCount) by one while it is below `below`.
void gRaiseGameWorkCount(size_t at, int32_t below);

// The game work's count of link and joint commands.
void gCountLinkCommand();
