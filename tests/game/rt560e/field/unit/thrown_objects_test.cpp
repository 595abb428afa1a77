/*
 * Checks when a thrown object of kind 20 reaches a unit, by distance in cells and by height. The
 * fixture stands one unit on the centre of cell (10, 10), and each check sets up object slot 0
 * afresh around it before asking gThrownObjectReaches.
 */
#include "game/rt560e/field/unit/thrown_objects.h"

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

constexpr float kObjectGround = -10.0f;

class ThrownObjects : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
        mUnit = Place(0, Record(0, 1010, 100, 100), 1010, 10, 10);
        mUnit->mSide = 1;
        mUnit->mPresent = 1;
        // Cells are 12 wide, so 10 * 12 + 6 = 126 is the centre of cell 10.
        mUnit->mMoveTo(10 * 12 + 6.0f, kObjectGround, 10 * 12 + 6.0f, 0.0f);
    }
    void TearDown() override {
        for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
        UnitScene::TearDown();
    }
    stcThrownObject& Object(float x, float z, int32_t kind) {
        stcThrownObject& o = g_ThrownObjects[0];
        // The same slot serves each call, so the reset also drops the cell range of the previous
        // case.
        gResetThrownObject(&o);
        o.mActive = 1;
        o.mKind = kind;
        o.mPos[0] = x;
        o.mPos[1] = kObjectGround;
        o.mPos[2] = z;
        o.mReach = 100.0f;
        o.mDamage = 7;
        return o;
    }
    clsCharacter* mUnit = nullptr;
};

TEST_F(ThrownObjects, CellReachOfKind20) {
    const struct {
        float x;
        uint8_t range;
        // 138 lies in cell 11 and 150 in cell 12, one and two cells from the unit; range 1
        // therefore covers the first only.
        bool reaches;
    } cases[] = {{126.0f, 0, true}, {138.0f, 0, false}, {138.0f, 1, true}, {150.0f, 1, false}};
    for (const auto& c : cases) {
        stcThrownObject& o = Object(c.x, 126.0f, 20);
        o.mCellRange = c.range;
        EXPECT_EQ(gThrownObjectReaches(o, 0), c.reaches) << c.x << " range " << int(c.range);
    }
    stcThrownObject& high = Object(126.0f, 126.0f, 20);
    // Smaller y is higher. The object is in the unit's own cell, so only the height of 13 can
    // refuse it.
    high.mPos[1] = kObjectGround - 13.0f;
    EXPECT_FALSE(gThrownObjectReaches(high, 0)) << "more than 12 above the unit";
}

}  // namespace
