/*
 * Tests one row of 16-bit words for an unlock. The low byte of word 1 picks a rule, which combines
 * level tests on the families in words 3 to 6 against the level in word 2, in some cases with game
 * flags.
 */
#include "game/rt560e/game/gamefuncs/compound_unlock.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"

namespace {

bool Reached(const uint16_t* row, int32_t family) {
    return gMaxLevelInFamily(row[3 + family]) >= static_cast<int32_t>(row[2]);
}

bool AnyReached(const uint16_t* row) {
    return Reached(row, 0) || Reached(row, 1) || Reached(row, 2) || Reached(row, 3);
}

bool Flag(int32_t flag) { return gCheckGameFlag(flag) != 0; }

}  // namespace

bool gTestCompoundUnlockRow(const uint16_t* row) {
    if (row == nullptr) return false;
    // The byte is read as signed, so 0xFF becomes -1 and, like other unlisted kinds, takes the
    // default and passes.
    switch (static_cast<int8_t>(row[1] & 0xFF)) {
        case 0:
            return Reached(row, 0) && Reached(row, 1);
        case 1:
            return (Reached(row, 0) || Reached(row, 1)) && (Reached(row, 2) || Reached(row, 3));
        case 2:
            return AnyReached(row);
        case 3:
            return AnyReached(row) || Flag(799) || Flag(2111);
        case 4:
            return Reached(row, 0) && Reached(row, 1) && (Flag(899) || Flag(2111));
        case 10:
            return Flag(2111) && Flag(2000);
        case 99:
            return false;
        default:
            return true;
    }
}
