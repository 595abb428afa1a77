#pragma once
// What the field phase, the move orders, the throw and the undo note about
// each battle unit during the player's turn, beside the unit: it was thrown
// this turn, it came out of the base panel this turn, it was sent back to
// the base, and the two bytes of a move order that ends with the mover
// lifted onto another unit (the walk has started; the mover is to be lifted
// on arrival, and onto which unit). Index as g_BattleUnits. Main thread only.

#include <cstdint>

struct stcUnitTurnMarks {
    uint8_t mThrown;
    uint8_t mFromBase;
    uint8_t mReturnedToBase;
    uint8_t mWalkStarted;
    uint8_t mLiftOnArrival;
    int16_t mLiftOnto;  // the unit the mover is to be lifted onto
    // The walk's lift on arrival: the unit below lifted a mover after its
    // own move (its lifter byte), and the unit that lifted this one.
    uint8_t mLiftedOther;
    int16_t mLifter;
    // The undo's lock bytes: a unit whose lock byte is set keeps its lift
    // and its throw; an object unit whose second lock byte is set stays where
    // it was lifted to. Nothing sets them yet; the undo reads them.
    uint8_t mUndoLock;
    uint8_t mUndoLock2;
};

inline constexpr int32_t kUnitTurnMarkCount = 162;
extern stcUnitTurnMarks g_UnitTurnMarks[kUnitTurnMarkCount];

// The unit's marks; a shared scratch entry for an index outside the units.
stcUnitTurnMarks& gUnitTurnMarks(int32_t unit);
// Every unit's marks cleared (a new turn, a new battle).
void gClearUnitTurnMarks();
