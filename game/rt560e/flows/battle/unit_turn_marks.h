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
    // The lifter's lift-undo byte: while set, a lifter whose orders the undo
    // removed keeps the unit it lifted. Nothing sets it yet; the undo reads it.
    uint8_t mLiftUndo;
    // The lifted unit's pair of lift bytes (current, previous): a lift
    // copies the current into the previous and clears it; an undone throw
    // puts the previous back.
    uint8_t mLiftBytes[2];
    // A move order's bytes of the unit: the first-step switch and the
    // direction of the first step of its route (0 +z, 1 +x, 2 -z, 3 -x), set
    // when the switch is 1; and the two combat-state bytes the battle
    // formulas read, with the byte after the first and their undo copies,
    // which a unit set down at once copies and clears.
    uint8_t mFirstStepSwitch;
    uint8_t mFirstStepDirection;
    uint8_t mCombatState[3];
    uint8_t mCombatStateUndo[2];
};

inline constexpr int32_t kUnitTurnMarkCount = 162;
extern stcUnitTurnMarks g_UnitTurnMarks[kUnitTurnMarkCount];

// The unit's marks; a shared scratch entry for an index outside the units.
stcUnitTurnMarks& gUnitTurnMarks(int32_t unit);
// Every unit's marks cleared (a new turn, a new battle).
void gClearUnitTurnMarks();
