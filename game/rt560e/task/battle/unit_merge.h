#pragma once
// Two battle mechanisms the battle flow carries out through the effect
// routines: merging two units into one, whose level is the sum of both
// (times a factor), built over several frames; and defeating a unit on the
// spot while its value flies off it as a map effect. One merge at a time;
// main thread.
//
// The unit values the rules read: the mark is `mBossMark`, the side
// (`mSide`) is the team byte, the state value is `mShareLink` (-1 unset).

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kMergeChunkCapacity = 128;

// 0 start, 1 adding levels, 2 done; the caller sets it to 0 before a merge.
extern int32_t g_MergeStage;
extern int32_t g_MergeChunks[kMergeChunkCapacity];
extern int32_t g_MergeChunkCount;
extern int32_t g_MergeNextChunk;

// 1 when B's record is the base of the merge (B survives), else 0.
int32_t gMergeBase(const clsCharacter* a, const clsCharacter* b);
// One frame of building the merged record in `out`: 0 while more calls are
// needed, 1 when it is finished. Stage 0 copies the base's record and cuts
// the gain in levels into chunks of 1000 (the last the rest, possibly 0);
// each later call adds one chunk (experience for the new level, then a
// recalculation); the call after the last chunk sums both units' HP and SP
// up to the merged maxima.
int32_t gMergeLevelStep(clsCharacter* a, clsCharacter* b, stcCharaRecord* out, int32_t factor);

// Defeats the unit with its value (factor x half its HP) springing from it;
// the chain number counts the defeats in a row, and the tenth unlocks
// trophy 41. Without a free map effect the defeat still happens, without
// the popup and the count. The sound plays only with `sound` set.
void gDefeatWithNumber(clsCharacter* unit, int32_t factor, uint8_t display);
void gDefeatWithNumberChain(clsCharacter* unit, int32_t factor, int32_t chain, uint8_t display, int32_t sound);

inline constexpr int32_t kChainTrophy = 41;
