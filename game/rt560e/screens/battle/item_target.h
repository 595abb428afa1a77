#pragma once
// The item target choice (battle phase 71): the player points the map
// cursor at the unit an item of the bag is used on. Items of kinds 20
// (healing), 27 (points), 28 (experience or levels) and 29 (stats) take
// effect at once when the target is accepted; a thief's tool (kind 21)
// leads on to the theft of phase 72, and this phase shows the chance of
// stealing each of the target's items. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// Handler of phase 71: `value` back, or, when passive 626 spread the item's
// effect, 120 for each further unit it reached.
int32_t gBattlePhaseItemTarget(int32_t value);

// The two used-item marker bytes of a record (set on every unit an item
// acted on): bytes of its reserve block no other rule reads.
uint8_t& gRecordUsedItemMark(stcCharaRecord& r, int32_t which);
