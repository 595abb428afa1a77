#pragma once
// Phase 1000, the tally after a won battle: a timed screen drains the bonus
// gauge into the rolled bonus rows and counts the battle's money up; the
// player's confirmation pays everything out (the lit rows, the battle money,
// the captured special units of a random floor, the bonus level gains) and
// hands over to phase 1005. Main thread only.

#include <cstdint>

// One frame of phase 1000 (called with 0): `delay` unchanged on the frames
// that do not finish; on the finishing frame the total start delay in frames
// of the popups it queued.
int32_t gResultTallyPhase(int32_t delay);

// Counts the special units of class 5222 held by a player's tower on a
// random floor (not under game flags 3430 or 3433) as captures of this
// battle.
void gCountCapturedSpecialUnits();

// The money line at clock t: the battle money counted up to t / 300 of it
// ("%11d"), or message 60004 once the full amount x t reaches 3,000,000,000.
bool gTallyShowsMoneyMessage(int32_t t);
void gTallyMoneyText(char* out, int32_t size, int32_t t);

// The tally's last payout, for the screens after it: items lost because the
// bag and the warehouse were full.
int32_t gTallyLostItems();
