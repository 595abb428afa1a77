/*
 * Keeps the turn marks by unit index; an index outside 0..161 gets a scratch entry, zeroed on each
 * such call, so writes there reach no unit.
 */
#include "game/rt560e/flows/battle/unit_turn_marks.h"

#include <cstring>

stcUnitTurnMarks g_UnitTurnMarks[kUnitTurnMarkCount] = {};

namespace {
stcUnitTurnMarks g_ScratchTurnMarks = {};
}  // namespace

stcUnitTurnMarks& gUnitTurnMarks(int32_t unit) {
    if (unit < 0 || unit >= kUnitTurnMarkCount) {
        g_ScratchTurnMarks = {};
        return g_ScratchTurnMarks;
    }
    return g_UnitTurnMarks[unit];
}

void gClearUnitTurnMarks() { std::memset(g_UnitTurnMarks, 0, sizeof g_UnitTurnMarks); }
