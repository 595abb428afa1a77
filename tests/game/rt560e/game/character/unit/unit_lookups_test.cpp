/*
 * Checks three small unit lookups: the life state, whether a target is allowed under the current
 * map type, and the number of the animation being played. Each test places its units in the scene,
 * sets the fields the lookup reads and compares the result. The map type is a global, so the
 * teardown sets it back to 0.
 */
#include "game/rt560e/game/character/unit/unit_lookups.h"

#include <gtest/gtest.h>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

using unittest::TheWorld;
using unittest::UnitScene;

namespace {

class UnitLookups : public UnitScene {
protected:
    void TearDown() override {
        g_GameWork.g_MapType = 0;
        UnitScene::TearDown();
    }
};

// State 2 covers zero HP, an inactive unit and a null pointer. A unit without a record has no HP
// to read, so mActive decides.
TEST_F(UnitLookups, LifeStateOfUnitsWithAndWithoutRecords) {
    clsCharacter* standing = Place(0, Record(0, 100, 50), 100, 2, 2);
    clsCharacter* down = Place(1, Record(1, 100, 0), 100, 4, 2);
    clsCharacter* object = Place(2, nullptr, 100, 6, 2);
    EXPECT_EQ(gGetUnitLifeState(standing), 0);
    standing->mRecord->statusValue[2] = 1;
    EXPECT_EQ(gGetUnitLifeState(standing), 1);
    EXPECT_EQ(gGetUnitLifeState(down), 2);
    EXPECT_EQ(gGetUnitLifeState(object), 0);
    object->mActive = 0;
    EXPECT_EQ(gGetUnitLifeState(object), 2);
    EXPECT_EQ(gGetUnitLifeState(nullptr), 2);
}

TEST_F(UnitLookups, ModeTargetTestAsATable) {
    const struct {
        uint8_t mode;
        uint8_t unitOrigin, targetOrigin;
        int32_t areaKind;  // effect under the target, 0 none
        int32_t fatal;
        int32_t expected;
    } cases[] = {
        {0, 0, 1, 30, 1, 1},  {7, 0, 0, 0, 0, 0},  {6, 0, 1, 30, 0, 0}, {6, 0, 1, 37, 0, 0},
        {6, 0, 1, 42, 0, 0},  {6, 0, 1, 41, 0, 1}, {6, 0, 1, 0, 1, 0},  {6, 1, 1, 30, 1, 1},
        {6, 0, 0, 30, 1, 1},
    };
    // In mode 6 with origins 0 and 1, only the row with area effect 41 passes; the mode 6 rows
    // with equal origins pass too.
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mode;
        // Effects outlive a row, so the previous one must go before the next is set.
        gClearAreaEffects();
        if (c.areaKind != 0) unittest::SetAreaEffect(unittest::AreaOfCell(5, 5), c.areaKind, 1);
        clsCharacter* unit = Place(0, Record(0, 100), 100, 2, 2);
        clsCharacter* target = Place(1, Record(1, 100), 100, 5, 5);
        unit->mRecord->origin = c.unitOrigin;
        target->mRecord->origin = c.targetOrigin;
        target->mRefreshAreas(true);
        EXPECT_EQ(gPassesModeTargetTest(unit, target, c.fatal), c.expected)
            << "mode " << int(c.mode) << " origins " << int(c.unitOrigin) << "/" << int(c.targetOrigin)
            << " area " << c.areaKind << " fatal " << c.fatal;
        EXPECT_EQ(gCalcStatRatioBonus(unit, target), 0);
        // Units 0 and 1 are placed anew for each row.
        unit->mRelease();
        target->mRelease();
    }
}

TEST_F(UnitLookups, CurrentAnimeNumberAddsThePose) {
    clsCharacter* unit = Place(0, Record(0, 100), 100, 2, 2);
    unit->mAnimNumberInUse = 123;
    unit->mPose = 4;
    // 10000 + 123 + 4 = 10127.
    EXPECT_EQ(unit->mGetCurrentAnimeNo(), 10127);
}

}  // namespace
