// Whether a unit may join an attack, and the row and column test of two
// footprints.

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"

// Two class ids are tested, the record's and the unit's own, so a change to one list does not
// cover the other. A footprint count of 0 passes like a single cell.
bool clsCharacter::mCanTeamAttack() const {
    const stcCharaRecord* r = mRecord;
    if (r == nullptr || r->mIsClassFamily370or523() || gIsObjectUnit(r)) return false;
    if (r->classId >= 5000 && r->classId <= 5002) return false;
    if (mClassId == 180 || mClassId == 220 || mClassId == 5405) return false;
    if (r->statusValue[2] != 0) return false;
    return mGetFootprintCount() <= 1;
}

// Tests the footprints as if the units stood at the given cells. A count of 0 is taken as one
// cell. With own cells (3,5) and (4,5) against (4,9), axis 1 matches on x 4 and axis 2 finds
// nothing.
bool clsCharacter::mFootprintInLine(int32_t x, int32_t z, const clsCharacter& other, int32_t ox, int32_t oz,
                                    int32_t axis) const {
    const int32_t own = mGetFootprintCount() > 0 ? mGetFootprintCount() : 1;
    const int32_t theirs = other.mGetFootprintCount() > 0 ? other.mGetFootprintCount() : 1;
    for (int32_t i = 0; i < own; ++i) {
        int32_t a[2];
        mGetFootprintCell(i, x, z, a);
        for (int32_t j = 0; j < theirs; ++j) {
            int32_t b[2];
            other.mGetFootprintCell(j, ox, oz, b);
            if (axis == 1 && a[0] == b[0]) return true;
            if (axis == 2 && a[1] == b[1]) return true;
        }
    }
    return false;
}
