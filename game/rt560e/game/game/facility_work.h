#pragma once
// The game work's values that the base's shop, hospital and music list keep:
// the item shop's grade, level and spending, the hospital's totals and gift
// flags, the music flags and setting slots, and the random floor's survival
// step and item level that the shop's stock reads. Read and written through
// these accessors only, so that each has one place. Main thread only.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/rt560e/game/game/game_work.h"

// ---- item shop (bytes of the first reserve that nothing else reads)
inline constexpr size_t kShopGradeAt = 24596;       // signed byte, 0..12
inline constexpr size_t kShopLevelAt = 24597;       // signed byte, 0..grade
inline constexpr size_t kShopTotalSpentAt = 24600;  // signed 64-bit
inline constexpr int32_t kShopGradeMax = 12;
static_assert(kShopTotalSpentAt + 8 <= 25600);

inline int8_t& g_ShopGrade = reinterpret_cast<int8_t&>(g_GameWork.reserveA[kShopGradeAt]);
inline int8_t& g_ShopLevel = reinterpret_cast<int8_t&>(g_GameWork.reserveA[kShopLevelAt]);
inline int64_t gGetShopTotalSpent() {
    int64_t v;
    std::memcpy(&v, &g_GameWork.reserveA[kShopTotalSpentAt], sizeof v);
    return v;
}
inline void gSetShopTotalSpent(int64_t v) { std::memcpy(&g_GameWork.reserveA[kShopTotalSpentAt], &v, sizeof v); }

// ---- the roster character the roster pickers chose last (the committee's
// character): a roster index, 255 none; a byte of the first reserve after
// the shop's, saved with the game.
inline constexpr size_t kChosenRosterIndexAt = 24608;
static_assert(kChosenRosterIndexAt >= kShopTotalSpentAt + 8 && kChosenRosterIndexAt < 25600);
inline uint8_t& g_ChosenRosterIndex = g_GameWork.reserveA[kChosenRosterIndexAt];

// ---- hospital: one gift flag per HOSPITAL.dat row in the 64 bytes before
// the money, the HP and SP totals (signed 64-bit at 4112 and 4120) and the
// revival count (signed 32-bit at 1505288).
inline constexpr int32_t kHospitalGiftRows = 64;
inline constexpr int64_t kHospitalTotalCap = 99999999999999;
inline constexpr int32_t kHospitalRevivalCap = 99999999;
static_assert(offsetof(stcGameWork, block4024) + kHospitalGiftRows == offsetof(stcGameWork, money));
static_assert(offsetof(stcGameWork, totals4096) + 16 == 4112);
static_assert(offsetof(stcGameWork, state1505282) + 6 == 1505288);
inline uint8_t* gHospitalGiftFlags() { return g_GameWork.block4024; }
inline int64_t& g_HospitalHpTotal = g_GameWork.totals4096[2];
inline int64_t& g_HospitalSpTotal = g_GameWork.totals4096[3];
inline int32_t gGetHospitalRevivals() {
    int32_t v;
    std::memcpy(&v, &g_GameWork.state1505282[6], sizeof v);
    return v;
}
inline void gSetHospitalRevivals(int32_t v) { std::memcpy(&g_GameWork.state1505282[6], &v, sizeof v); }

// ---- music list: one flag byte per flag index 0-151 (1 heard, 2 bought,
// 4 left out of the random choice), the first 152 of the music bytes the
// editors' picker reads, and five setting slots (unsigned 32-bit BGM ids).
inline constexpr int32_t kMusicFlagCount = 152;
inline constexpr size_t kMusicFlagsAt = 8192;
inline constexpr size_t kMusicSlotsAt = 24576;
inline constexpr int32_t kMusicSlotCount = 5;
inline constexpr uint8_t kMusicHeard = 1, kMusicBought = 2, kMusicLeftOut = 4;
static_assert(kMusicFlagsAt + kMusicFlagCount <= 8704);
static_assert(kMusicSlotsAt + 4 * kMusicSlotCount <= kShopGradeAt);
// The flag byte of a flag index; null outside 0-151.
inline uint8_t* gMusicFlagByte(int32_t index) {
    if (index < 0 || index >= kMusicFlagCount) return nullptr;
    return &g_GameWork.reserveA[kMusicFlagsAt + static_cast<size_t>(index)];
}
inline uint32_t gGetMusicSlot(int32_t slot) {
    uint32_t v = 0;
    if (slot >= 0 && slot < kMusicSlotCount) std::memcpy(&v, &g_GameWork.reserveA[kMusicSlotsAt + 4 * size_t(slot)], 4);
    return v;
}
inline void gSetMusicSlot(int32_t slot, uint32_t v) {
    if (slot >= 0 && slot < kMusicSlotCount) std::memcpy(&g_GameWork.reserveA[kMusicSlotsAt + 4 * size_t(slot)], &v, 4);
}

// ---- random floors: the survival step (signed byte) and the floor's item
// level (signed 16-bit), the bytes the script's floor commands use.
inline constexpr size_t kSurvivalStepAt = 0;
inline constexpr size_t kMapItemLevelAt = 2;
inline int32_t gGetSurvivalStep() { return static_cast<int8_t>(g_GameWork.block3274064[kSurvivalStepAt]); }
inline void gSetCurrentMapLevel(int32_t level) {
    const int16_t v = static_cast<int16_t>(level);
    std::memcpy(&g_GameWork.block3274064[kMapItemLevelAt], &v, sizeof v);
}
inline int32_t gGetCurrentMapLevel() {
    int16_t v;
    std::memcpy(&v, &g_GameWork.block3274064[kMapItemLevelAt], sizeof v);
    return v;
}
