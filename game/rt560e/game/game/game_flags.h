#pragma once
// The game's numbered one-bit flags, kept inside the game work so that they
// are saved and loaded with it:
//   GameFlags    20000 story and event flags (0-19999);
//   BattleFlags  two sides of 256 battle-local flags (0-255); side 0 is side
//                0, any other side value is side 1;
//   SubFlags     10000 further flags (0-9999).
// Flag n is bit (n & 7) of byte (n >> 3), the lowest number in the least
// significant bit. Flag numbers also come from data columns and scripts, so
// every operation checks its number: out of range a test answers 0, a change
// does nothing, and a debug line names the operation and the number.

#include <cstdint>

#include "game/rt560e/game/game/game_work.h"

inline constexpr int32_t kGameFlagCount = 20000;
inline constexpr int32_t kBattleFlagCount = 256;
inline constexpr int32_t kSubFlagCount = 10000;

// Squad mode (game flag 8611) as 0 or 1: the one reading of it. While it is
// on, side 3 is the home side of the battle formulas.
int32_t gIsSquadModeOn();

// The field lock mask, which the battle and field screens test bit by bit
// (the scripts set it). None of the screens built so far tests it.
extern int32_t g_FieldLockMask;
// The run-time switch, a global integer, 0 from the program's
// start; the committee availability rule reads a non-zero value as bill 11
// being open.
extern int32_t g_RuntimeSwitch;
int32_t gGetRuntimeSwitch();

// Writes the debug line for a flag number outside its array.
[[gnu::cold]] void gReportFlagOutOfRange(const char* operation, int32_t n);

namespace ZantGameFlags {
inline bool InRange(int32_t n, int32_t count, const char* operation) {
    if (static_cast<uint32_t>(n) < static_cast<uint32_t>(count)) [[likely]] return true;
    gReportFlagOutOfRange(operation, n);
    return false;
}
inline int32_t Test(const uint8_t* bytes, int32_t n) { return (bytes[n >> 3] >> (n & 7)) & 1; }
inline void Set(uint8_t* bytes, int32_t n) { bytes[n >> 3] |= static_cast<uint8_t>(1u << (n & 7)); }
inline void Clear(uint8_t* bytes, int32_t n) { bytes[n >> 3] &= static_cast<uint8_t>(~(1u << (n & 7))); }
inline uint8_t* BattleSide(int32_t side) { return g_GameWork.BattleFlags[side == 0 ? 0 : 1]; }
}  // namespace ZantGameFlags

// GameFlags.
inline int32_t gCheckGameFlag(int32_t n) {
    if (!ZantGameFlags::InRange(n, kGameFlagCount, "gCheckGameFlag")) return 0;
    return ZantGameFlags::Test(g_GameWork.GameFlags, n);
}
inline void gSetGameFlag(int32_t n) {
    if (ZantGameFlags::InRange(n, kGameFlagCount, "gSetGameFlag")) ZantGameFlags::Set(g_GameWork.GameFlags, n);
}
inline void gClearGameFlag(int32_t n) {
    if (ZantGameFlags::InRange(n, kGameFlagCount, "gClearGameFlag")) ZantGameFlags::Clear(g_GameWork.GameFlags, n);
}
// Sets the flag when value is non-zero, else clears it.
inline void gPutGameFlag(int32_t n, int32_t value) {
    if (!ZantGameFlags::InRange(n, kGameFlagCount, "gPutGameFlag")) return;
    if (value != 0) {
        ZantGameFlags::Set(g_GameWork.GameFlags, n);
    } else {
        ZantGameFlags::Clear(g_GameWork.GameFlags, n);
    }
}
// Clears all 20000 game flags (the script data load does).
void gClearGameFlags();

// BattleFlags of one side.
inline int32_t gCheckBattleFlag(int32_t n, int32_t side) {
    if (!ZantGameFlags::InRange(n, kBattleFlagCount, "gCheckBattleFlag")) return 0;
    return ZantGameFlags::Test(ZantGameFlags::BattleSide(side), n);
}
inline void gSetBattleFlag(int32_t n, int32_t side) {
    if (ZantGameFlags::InRange(n, kBattleFlagCount, "gSetBattleFlag")) ZantGameFlags::Set(ZantGameFlags::BattleSide(side), n);
}
inline void gClearBattleFlag(int32_t n, int32_t side) {
    if (ZantGameFlags::InRange(n, kBattleFlagCount, "gClearBattleFlag")) {
        ZantGameFlags::Clear(ZantGameFlags::BattleSide(side), n);
    }
}
// Clears all 256 flags of the side.
void gClearBattleFlags(int32_t side);

// SubFlags.
inline int32_t gCheckSubFlag(int32_t n) {
    if (!ZantGameFlags::InRange(n, kSubFlagCount, "gCheckSubFlag")) return 0;
    return ZantGameFlags::Test(g_GameWork.SubFlags, n);
}
inline void gSetSubFlag(int32_t n) {
    if (ZantGameFlags::InRange(n, kSubFlagCount, "gSetSubFlag")) ZantGameFlags::Set(g_GameWork.SubFlags, n);
}
inline void gClearSubFlag(int32_t n) {
    if (ZantGameFlags::InRange(n, kSubFlagCount, "gClearSubFlag")) ZantGameFlags::Clear(g_GameWork.SubFlags, n);
}
inline void gPutSubFlag(int32_t n, int32_t value) {
    if (!ZantGameFlags::InRange(n, kSubFlagCount, "gPutSubFlag")) return;
    if (value != 0) {
        ZantGameFlags::Set(g_GameWork.SubFlags, n);
    } else {
        ZantGameFlags::Clear(g_GameWork.SubFlags, n);
    }
}
