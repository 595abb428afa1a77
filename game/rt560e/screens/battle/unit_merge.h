#pragma once
// Two battle mechanisms the battle flow carries out through the effect
// routines: merging two units into one, whose level is the sum of both
// (times a factor), built over several frames; and defeating a unit on the
// spot while its value flies off it as a map effect. One merge at a time;
// main thread.
//
// The unit values the rules read: the mark is `mBossMark`, the side
// (`mSide`) is the team byte, the state value is `mShareLink` (-1 unset).

#include <cstddef>
#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

inline constexpr int32_t kMergeChunkCapacity = 128;

// The record's merge-blocking byte and its 16-bit blocking value (reserve
// bytes the merge alone reads).
inline constexpr size_t kRecordMergeBlockByte = 1070;
inline constexpr size_t kRecordMergeBlockWord = 1072;

// Classes that may merge: 2010-2300, 1000-1310, and 3512-3530 while game
// flag 3416 is set; never 5400-5499.
bool gIsMergeableClass(int32_t classId);
// True when the two units may not be merged: either record blocks merging
// (its byte or its 16-bit value), is of class 5000-5002, an object unit, at
// level 9999, of a class that cannot merge or a roster character; either
// unit is on team 0 or 3, or, on another team, already merged; or the
// battle is a pirate battle.
bool gCannotMerge(const clsCharacter* a, const clsCharacter* b);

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

// Applies a finished merge: the base of the merge survives with the merged
// record (its situational bonus recomputed and stored, the record
// recalculated, its HP gauge set), takes the other unit as a member and the
// first defined state value of A, then B; the other unit leaves the board.
// When the other unit carries a geo event (its object variant), the
// survivor takes it with its paint colour (object pose); under game flag
// 3434 the survivor's merge total adds the other's and its merge count
// becomes one above the larger of the two. A mark on either unit gives the
// survivor mark 3. Answers the survivor (A
// when either unit or the record is missing).
clsCharacter* gMergeUnits(clsCharacter* a, clsCharacter* b, const stcCharaRecord* merged);

// The show of a unit just made of two: animation 9010 over 60 frames,
// raised 6 above the unit, sound 23 unless `quiet` is set, motion 105 with
// one turning step and its body animation restarted; it then stays put for
// the 90 frames of its landing lock.
void gPlayMergeEffect(clsCharacter* unit, int32_t quiet);
inline constexpr int32_t kMergeEffectAnimation = 9010;
inline constexpr int32_t kMergeEffectSound = 23;

// Defeats the unit with its value (factor x half its HP) springing from it;
// the chain number counts the defeats in a row, and the tenth unlocks
// trophy 41. Without a free map effect the defeat still happens, without
// the popup and the count. The sound plays only with `sound` set.
void gDefeatWithNumber(clsCharacter* unit, int32_t factor, uint8_t display);
void gDefeatWithNumberChain(clsCharacter* unit, int32_t factor, int32_t chain, uint8_t display, int32_t sound);

inline constexpr int32_t kChainTrophy = 41;
