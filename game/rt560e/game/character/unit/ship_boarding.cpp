/*
 * Decides whether a unit on a ship floor stands on the ship and records that in mAboard and
 * mAboardMarker. The unit's position becomes a cell, the cell is looked up in the ship-part grid,
 * and the record then decides whether the unit may board.
 */
#include "game/rt560e/game/character/unit/ship_boarding.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"


namespace {

constexpr int32_t kShipLastCell = 78;
constexpr int32_t kShipCellSize = 12;
constexpr int32_t kNoBoardingResidentGroup = 13;

int32_t ShipCellOf(float v) { return static_cast<int32_t>(v) / kShipCellSize; }

// A resident that may board: a resident number (not negative) whose
// resident id is not of group 13.
bool MayBoard(const stcCharaRecord* record) {
    if (record == nullptr) return false;
    const int8_t resident = static_cast<int8_t>(record->byte4439);
    // The signed cast turns bytes of 128 and above negative, which refuses them. Rank values 130
    // to 139 divide to 13 and are refused too.
    return resident >= 0 && record->rankValue / 10 != kNoBoardingResidentGroup;
}

}  // namespace

bool gIsCellOnShip(int32_t x, int32_t z) {
    // Must come before the grid is indexed, since it keeps the index inside the array.
    if (x < 0 || z < 0 || x > kShipLastCell || z > kShipLastCell) return false;
    return g_ShipPartGrid[x * kShipGridSide + z] == static_cast<uint8_t>(g_PirateShip.mSideModel[0]);
}

// Returns 0 off the ship or outside ship floors, 1 for a class 5000 group unit on it, -1 for a
// unit that may not board and 2 for one now aboard. The 1 and -1 cases leave the aboard fields
// untouched.
int32_t clsCharacter::mCheckShipBoarding() {
    if (gCheckGameFlag(3430) == 0) return 0;
    const int32_t cx = ShipCellOf(mPos[0]);
    const int32_t cz = ShipCellOf(mPos[2]);
    if (gIsCellOnShip(cx, cz)) {
        if (mIsClass5000Group()) return 1;
        if (!MayBoard(mRecord)) return -1;
        mAboard = 1;
        mAboardMarker = 0;
        return 2;
    }
    if (MayBoard(mRecord)) {
        mAboard = 0;
        mAboardMarker = 3;
        // The reserved rectangle overrides the reset just made. The return value is still 0, so
        // callers must read mAboard to learn of this case.
        if (gIsCellInReservedRect(cx, cz, 0)) {
            mAboard = 1;
            mAboardMarker = 0;
        }
    }
    return 0;
}
