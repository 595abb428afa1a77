#pragma once
// The play record of given-up battles: a 32-bit count in the game work
// (reserveA[51200..51203], little-endian), so it is saved and loaded with the
// game. The give-up confirmation raises it; the encyclopedia's rebuild clears
// it with the other play records. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

inline constexpr int32_t kSaveCountCap = 999999999;
inline constexpr size_t kGiveUpRecordAt = 51200;
static_assert(kGiveUpRecordAt + sizeof(uint32_t) <= sizeof(stcGameWork::reserveA));

// One more given-up battle in the play records, at most 999,999,999.
void gCountSaveGiveUp();
uint32_t gGetGiveUpRecord();
// Back to 0 (the play records' rebuild).
void gClearGiveUpRecord();
