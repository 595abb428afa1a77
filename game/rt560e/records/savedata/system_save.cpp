/*
 * Builds the default system save record and keeps its recent-slot history by shifting bytes in
 * place.
 */
#include "game/rt560e/records/savedata/system_save.h"

#include <cstring>

stcSystemSaveData::stcSystemSaveData(uint8_t textLanguage) {
    std::memset(this, 0, sizeof *this);
    mHead[0] = textLanguage;
    mHead[2] = 2;
    mHead[5] = 1;
    mHead[6] = 1;
    mOption(17) = 1;
    mOption(18) = 30;
    mOption(22) = 1;
    for (int32_t option = 25; option <= 28; ++option) mOption(option) = 8;
    for (uint8_t& byte : mBytes29) byte = 1;
    // The zero fill above would read as slot 0, the autosave, so empty entries need 0xFF.
    std::memset(mRecentSlots, kNoRecentSlot, sizeof mRecentSlots);
}

stcSystemSaveData g_SystemSaveData;

void gPushRecentSaveSlot(int32_t slot) { gPushRecentSaveSlot(g_SystemSaveData, slot); }

void gPushRecentSaveSlot(stcSystemSaveData& record, int32_t slot) {
    const auto number = static_cast<uint8_t>(slot);
    uint8_t* history = record.mRecentSlots;
    if (number > kHighestSaveSlot || number == history[0]) return;
    history[kRecentSlotCount - 1] = kNoRecentSlot;
    // Moves entries 0-97 to 1-98; the old entry 98 is lost and entry 99 stays empty.
    std::memmove(history + 1, history, kRecentSlotCount - 2);
    history[0] = number;
}
