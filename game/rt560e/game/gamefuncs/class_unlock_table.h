#pragma once
// The class unlock table: 30 constant rows of 36 little-endian bytes, one
// per class that the later story opens a map for (group u16 at 0, class id
// at 2, map id at 4, number at 6; gate flag i32 at 8, closing flag at 12,
// roster count at 16, new-cycle value at 20, third value at 24, roster flag
// at 28, reserved at 32; -1 in a flag field means none).

#include <cstdint>

inline constexpr int32_t kClassUnlockRowCount = 30;
inline constexpr int32_t kClassUnlockRowSize = 36;
inline constexpr int32_t kClassUnlockRowClass = 2;
inline constexpr int32_t kClassUnlockRowNewCycle = 20;
inline constexpr int32_t kClassUnlockRowRosterFlag = 28;

// Row i, null outside 0-29.
const uint8_t* gGetClassUnlockRow(int32_t i);
int32_t gGetClassUnlockRowCount();
