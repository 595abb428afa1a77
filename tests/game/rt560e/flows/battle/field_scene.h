#pragma once
// Battle-field scenes on small hand-drawn maps: each row of the drawing is
// one z, each character one x: '.' no ground, '0'..'9' ground at that
// level (every level 12 units higher than the one below), '#' ground of
// level 0 with a closed terrain attribute. Units are placed from records
// with a jump of 12 (one level up) and a move of 5.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace fieldtest {

// The stand height of a level: 10 for level 0, 12 less for every level up.
constexpr float LevelHeight(int32_t level) { return 10.0f - 12.0f * static_cast<float>(level); }

class FieldScene : public unittest::UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // The map of the drawing; every cell off it has no ground.
    void Draw(std::initializer_list<const char*> rows);
    void DrawRows(const std::vector<std::string>& rows);
    // A fighter of class 1010 of the side on the cell, standing on its ground.
    clsCharacter* Unit(int32_t index, int32_t side, int32_t cx, int32_t cz);
    // Stacks `top` on `bottom`.
    static void Stack(clsCharacter* bottom, clsCharacter* top);
    // A merged unit covering the 2 x 2 cells from its cell toward +x and +z.
    static void MakeMerged2x2(clsCharacter* unit);

    static int32_t Steps(int32_t x, int32_t z);
    static int32_t Code(int32_t x, int32_t z);
};

}  // namespace fieldtest
