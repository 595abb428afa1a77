#pragma once
// The system save record: the system options and the recently used save
// slots kept across runs and games (SystemSave.sav holds it byte for byte),
// its defaults and the recent-slot history.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kSystemSaveSize = 512;
inline constexpr int32_t kFirstSystemSaveOption = 9;
inline constexpr int32_t kRecentSlotCount = 100;
inline constexpr uint8_t kNoRecentSlot = 0xFF;
inline constexpr int32_t kHighestSaveSlot = 100;

struct stcSystemSaveData {
    // Byte 0 the text language it was made for, bytes 2, 5 and 6 set by the
    // defaults; the rest unnamed.
    uint8_t mHead[9];
    // Options 9-28 as signed bytes at bytes 9-28 (gGetOption, gSetOption);
    // byte 21 is unused (option 21 lives in the game work).
    int8_t mOptions[20];
    uint8_t mBytes29[3];
    uint8_t mBytes32[32];
    // Slot numbers (0 the autosave, 1-100), most recent first; 0xFF for none.
    uint8_t mRecentSlots[kRecentSlotCount];
    uint8_t mBytes164[348];

    // The defaults, for a text language 0-5 (option 0's numbering).
    explicit stcSystemSaveData(uint8_t textLanguage = 0);

    int8_t& mOption(int32_t number) { return mOptions[number - kFirstSystemSaveOption]; }
    int8_t mOption(int32_t number) const { return mOptions[number - kFirstSystemSaveOption]; }
};
static_assert(sizeof(stcSystemSaveData) == kSystemSaveSize);
static_assert(offsetof(stcSystemSaveData, mOptions) == 9);
static_assert(offsetof(stcSystemSaveData, mBytes29) == 29);
static_assert(offsetof(stcSystemSaveData, mRecentSlots) == 64);
static_assert(offsetof(stcSystemSaveData, mBytes164) == 164);

// The one record of the run, made with the defaults before the program entry;
// the game's start-up makes it again for the configured text language.
extern stcSystemSaveData g_SystemSaveData;

// Records a used slot at the head of the history (main thread). Slots above
// 100 and the slot already at the head change nothing; the oldest of 99
// entries drops out, and an earlier entry of the same slot stays.
void gPushRecentSaveSlot(int32_t slot);
// The same on a record of the caller's own (a copy a worker writes).
void gPushRecentSaveSlot(stcSystemSaveData& record, int32_t slot);
