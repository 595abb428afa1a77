#pragma once
// Small pieces of the battle formulas and the stat recalculation that need only character records: the two
// stat curves, the resistance percent of a stat and the status roll of a plain attack. Integer arithmetic,
// divisions truncate toward zero.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

// 100 up to 100, then one point per 20 up to 2000, one per 80 beyond.
int64_t gStatCurveA(int32_t x);
// x + 100 up to 100, then one point per 2 up to 500, per 5 up to 2000, per 10 beyond.
int64_t gStatCurveB(int32_t x);
// 5 below 100, 10 below 500, ... 35 below 10,000,000 and 40 from there on.
int32_t gStatResistPercent(int64_t x);
// Whether status i + 1 (i = 0..4) of a plain attack lands on the target; `resist` is the caller's extra
// resistance, `side` where the attack lands (2 back). Draws gRand(100) up to three times, in a fixed order:
// the level gap, the chance, the stat resistance.
bool gRollStatusInfliction(int32_t i, const stcCharaRecord* attacker, const stcCharaRecord* target, int64_t resist,
                           int32_t side);
