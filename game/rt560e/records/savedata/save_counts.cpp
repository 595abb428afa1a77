/*
 * Keeps a capped 32-bit counter in the game work's raw bytes, using memcpy so that the access
 * needs no aligned integer there.
 */
#include "game/rt560e/records/savedata/save_counts.h"

#include <cstring>

uint32_t gGetGiveUpRecord() {
    uint32_t count = 0;
    std::memcpy(&count, &g_GameWork.reserveA[kGiveUpRecordAt], sizeof count);
    return count;
}

void gCountSaveGiveUp() {
    uint32_t count = gGetGiveUpRecord();
    // A loaded count already above the cap stays unchanged.
    if (count >= static_cast<uint32_t>(kSaveCountCap)) return;
    ++count;
    std::memcpy(&g_GameWork.reserveA[kGiveUpRecordAt], &count, sizeof count);
}

void gClearGiveUpRecord() { std::memset(&g_GameWork.reserveA[kGiveUpRecordAt], 0, sizeof(uint32_t)); }
