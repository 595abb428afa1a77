#pragma once
// The reserve unit placements kept by the terrain: the byte order of one
// 192-byte placement record and the clearing of records.

#include <cstdint>

// Reverses the 16-bit fields of one record that the map pack stores
// big-endian (offsets 0-10, 20-34, 52-58, 64 + 4 i, 128 + 8 i and its
// neighbours at +4 and +6).
void gSwapPlacementRecord(uint8_t* record);
// Zeroes every byte of `count` consecutive records.
void gClearPlacementRecords(uint8_t* records, int32_t count);
