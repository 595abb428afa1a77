#pragma once
// The fixed panels of the battle screens: the battle gauge in a corner and
// the damage forecast under a selected action (its bar widths and hit
// chance for each target). Free functions the battle screens call every
// frame; positions on the 960 x 544 screen. Main thread.

#include <cstddef>
#include <cstdint>

class clsCharacter;
struct stcBattleAction;
struct stcCharaRecord;

// 0 shows the damage forecast, 1 the bonus explanation; only
// gResetBonusPanelMode clears it.
extern uint8_t g_BonusPanelMode;
void gResetBonusPanelMode();

// The gauge of the game work (value 0-99, level 0-9) at (x, y): the level's
// badge and a bar of trunc(value x 1.197) pixels in the level's colour.
void gDrawBattleGaugePanel(int32_t x, int32_t y, uint32_t depth);
// The level's colour, packed with alpha 110 (levels above 9 as 9).
uint32_t gBattleGaugeColour(int32_t level);

// The panel under a selected action: button 14 (newly pressed; the frame's
// input is consumed, sound 9) flips g_BonusPanelMode; mode 1 shows the
// unit's bonus while game flag 3400 is clear, otherwise the forecast; then
// text 10128 right-aligned to x + 346.
void gDrawActionInfoPanel(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                          const int32_t* targets, int32_t targetCount, int32_t passed, int32_t magicId,
                          int32_t moved);

// The entry the bonus panel shows: its title and explanation texts, the
// number the explanation is formatted with, and the value (none for the
// entry of no bonus).
struct stcUnitBonusEntry {
    int32_t title;
    int32_t text;
    int64_t number;
    int64_t value;
    bool hasValue;
};
// The first bonus of the unit that applies (combo, then the counter family
// while its shared counter is set, then link, ally, team, bonus word,
// distance, height and multiplier). With `moved` set a unit off its turn
// start cell has no combo or link. A passive that a shown quotient divides
// by is 0 gives the number 0.
stcUnitBonusEntry gChooseUnitBonusEntry(const clsCharacter* unit, int32_t moved);
// The unit's bonus window at (x, y), 356 x 76; nothing while game flag 3400
// is set.
void gDrawUnitBonusPanel(int32_t x, int32_t y, const clsCharacter* unit, int32_t moved);

// At most seven target rows; the targets are indices into the battle units.
void gDrawDamageForecast(int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                         const int32_t* targets, int32_t targetCount, int32_t passed, int32_t magicId);

// One row's bars as the forecast measures them.
struct stcForecastBars {
    int32_t hpWidth;
    int32_t damageWidth;
    int32_t damageColour[4];
};
// A known target's bars from its HP, maximum HP and the estimate (negative
// heals); a hidden target's are full and grey. A maximum HP of 0 or less
// gives empty bars.
stcForecastBars gMeasureForecastBars(int64_t hp, int64_t maxHp, int64_t estimate, bool known);
// The target record's reveal byte (a reserve byte no other rule reads):
// while it is clear, a target whose class the new-class lookup answers
// (any index but -1) is known outside map kinds 6 and 7.
inline constexpr size_t kRecordRevealReserveByte = 1074;
// Whether the actor knows the target's values: its six combat stats
// (entries 2-7) summed, times 120 / 100, reach the target's, or the
// target's reveal byte is clear, its class is found in the new-class list
// and the map kind is not 6 or 7.
bool gIsForecastTargetKnown(const stcCharaRecord* actor, const stcCharaRecord* target);

// |value| at x 802 with icon 10304 at x 834, from row y (the stand height of
// the cursor's cell).
void gDrawCornerCounter(int32_t y, int32_t value);
// The survival run's count window at the right edge from row y: while game
// flag 3433 is set and the run counts its score, text 60348 (a sub-mode
// other than 0) or 60234 with the run's balance.
void gDrawSpecialModeCounter(int32_t y);
// Its width, 0 when it is not drawn.
int32_t gSpecialModeCounterWidth();
