#pragma once
// Small operations on character records that battles, events and start-up
// share: restoring the roster after a battle and the tactics map's table of
// cell numbers. (The record's own utilities are members of stcCharaRecord.)

#include <cstdint>

inline constexpr int32_t kCellIndexSide = 80;

// Entry (x, z) holds x * 80 + z, z running fastest.
extern uint16_t g_CellIndexTable[kCellIndexSide * kCellIndexSide];
void gInitCellIndexTable();

// Every roster place (all 64, used or not) holding one of the player's
// characters (`origin` 0) gets its full HP and SP back and loses every
// status; other characters keep theirs.
void gRestoreRosterHpSp();
