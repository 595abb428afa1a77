#pragma once
// The ceilings a consumable item raises a character's values to, the same
// for a use from the field menus and in battle: experience, the point
// counter and each of the eight permanent stat bonuses. The point counter
// never goes beyond its ceiling by any gain, and the status window shows
// a counter at it as full.

#include <cstdint>

inline constexpr int64_t kExpCap = int64_t{1} << 56;
inline constexpr uint32_t kPointCap = 9999999;
inline constexpr int64_t kBaseStatCap = 99999999;
