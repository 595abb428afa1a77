#pragma once
// The version-110 data of the game work (stcVersion110Work, the game work's
// version110Block): its reset for a new game and for an older game work
// brought up to version 110, the event and point counters, the three keyed
// lists, and the two bonus entries that raise defeat rewards while they
// have uses left. Main thread only.
//
// A list's count comes from the saved image, so it is held to 0-20 before it
// places a record; an append to a full list is refused. Indexes outside the
// 20 records answer the absent answer (0, false) and change nothing.

#include <cstdint>

#include "game/rt560e/records/game/game_work_records.h"

inline constexpr int32_t kV110EventCap = 999999999;
inline constexpr int32_t kV110PointCap = 99999999;
inline constexpr int32_t kV110RecordCountCap = 999;
// The percent an active bonus entry adds to its reward.
inline constexpr int32_t kBonusPercent = 500;
// Set by the reset; cleared by the once-operation.
inline constexpr int32_t kV110ResetFlag = 9800;
inline constexpr int32_t kV110OnceFlag = 10100;

// The block in the game work.
stcVersion110Work* gV110Work();
stcV110FlagList* gV110FlagList();
stcV110CountList* gV110CountList();
stcV110CountList* gV110BonusList();

// ---- resets
// Header words, the three lists with their defaults, then game flag 9800.
// Both are the same: the first for a game work migrated to version 110, the
// second for a new game.
void gResetVersion110Data();
void gInitVersion110Data();
// Only mode, flags, the counters and the reserved header words (the once
// marker keeps its value).
void gResetV110Header();
// The flag list's records, values and count to 0.
void gResetV110FlagList(int32_t flagListValue);
// The count list with keys 1, 2 and 3; the bonus list with keys 1 and 2 and
// every record's enabled bit set.
void gResetV110CountList();
void gResetV110BonusList();

// ---- bonus entries
bool gIsBonus1Active();
bool gIsBonus2Active();
int32_t gGetBonus1Percent();
int32_t gGetBonus2Percent();
// The reward raised by an active entry's percent: r + r * percent / 100.
int64_t gRaiseByBonus1(int64_t reward);
int64_t gRaiseByBonus2(int64_t reward);
// One use of each active entry, once per battle; a set consume-skip flag
// only clears itself instead.
void gConsumeBonuses();
void gSetBonusConsumeSkip(int32_t value);
// One use of one entry alone (the skip flag is not read).
void gConsumeBonus1();
void gConsumeBonus2();

// ---- counters
// One more event while counting is on (flags bit 0) and the mode is the
// operation's number.
void gCountV110Event1();
void gCountV110Event2();
void gCountV110Event3();
void gCountV110Event4();
void gCountV110Event5();
// The mode with the event counter back to 0.
void gSetV110Mode(int32_t mode);
void gSetV110Flags(uint32_t mask);
void gClearV110Flags(uint32_t mask);
bool gTestV110Flags(uint32_t mask);
void gSetV110FlagListValue2(int32_t value);
// Sets the once marker and clears game flag 10100, only the first time.
void gMarkV110Once();
bool gIsV110OnceFlagClear();
// n > 0 only; the counters stay within their caps and at or above 0.
void gAddV110EventCount(int32_t n);
void gAddV110PointCount(int32_t n);
void gSubV110PointCount(int32_t n);
bool gHasV110Points(int32_t n);
int32_t gGetV110EventCount();
int32_t gGetV110PointCount();

// ---- a count list (the bonus list or the count list, or one given by address)
// False when the list is full.
bool gV110Append(stcV110CountList* list, int32_t key);
// Keys and counts to 0 and the count 0, without the defaults.
void gV110Clear(stcV110CountList* list);
// The first of the 20 records with the key, or -1.
int32_t gV110Find(const stcV110CountList* list, int32_t key);
void gV110AddCount(stcV110CountList* list, int32_t index, int32_t n);
void gV110SubCount(stcV110CountList* list, int32_t index, int32_t n);
bool gV110HasCount(const stcV110CountList* list, int32_t index, int32_t n);
bool gV110TestFlags(const stcV110CountList* list, int32_t index, uint32_t mask);
void gV110SetFlags(stcV110CountList* list, int32_t index, uint32_t mask);
void gV110ClearFlags(stcV110CountList* list, int32_t index, uint32_t mask);
bool gV110HasCountByKey(const stcV110CountList* list, int32_t key, int32_t n);
void gV110SubCountByKey(stcV110CountList* list, int32_t key, int32_t n);

// ---- a flag list
bool gV110Append(stcV110FlagList* list, int32_t key);
int32_t gV110Find(const stcV110FlagList* list, int32_t key);
bool gV110TestFlags(const stcV110FlagList* list, int32_t index, uint32_t mask);
void gV110SetFlags(stcV110FlagList* list, int32_t index, uint32_t mask);
void gV110ClearFlags(stcV110FlagList* list, int32_t index, uint32_t mask);
bool gV110TestFlagsByKey(const stcV110FlagList* list, int32_t key, uint32_t mask);
void gV110SetFlagsByKey(stcV110FlagList* list, int32_t key, uint32_t mask);
void gV110ClearFlagsByKey(stcV110FlagList* list, int32_t key, uint32_t mask);
// Whether any of the 20 records has bit 0 set and bit 1 clear.
bool gV110HasOpenFlag(const stcV110FlagList* list);
