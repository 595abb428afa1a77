#pragma once
// Geo scenes: the geo map of the shared terrain fixture loaded into the
// terrain and the cell markers, the game's own hooks installed (so a
// symbol's defeat reaches the geo steps as in the program), and helpers
// that place geo symbols and fighters and run a step machine frame by frame.
// The frame loop stands for the battle unit update: remove timers run out
// and units that start to fall settle at once on what is below them.

#include <cstdint>

#include "game/rt560e/field/unit/chara_unit.h"
#include "tests/fixtures/map_terrain_fixture.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace geotest {

// The stand height of level n on the geo map (ground -12, 12 per level up).
constexpr float GeoLevel(int32_t n) { return -12.0f - 12.0f * static_cast<float>(n); }

class GeoScene : public unittest::UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;

    // A geo symbol of class 4811 on the cell at the level: its colour (the
    // panel scale), paint colour, record level and HP, body height 12.
    clsCharacter* Symbol(int32_t index, int32_t cx, int32_t cz, int16_t colour, int16_t paint, int32_t level = 10,
                         int64_t hp = 50, int32_t height = 0);
    // A fighter of class 1010 of the side on the cell at ground level.
    clsCharacter* Fighter(int32_t index, int32_t side, int32_t cx, int32_t cz, int64_t hp = 100, int64_t maxHp = 100);
    // Stacks top on bottom (one level higher).
    static void StackOn(clsCharacter* bottom, clsCharacter* top);
    // The fixture's symbols, from unit index `first` on.
    void PlaceTerrainSymbols(int32_t first);
    // Breaks the unit as a hit of the attacker (-1 none) does.
    static void Break(clsCharacter* unit, int32_t attacker = -1);
    // Calls the step until it answers 1, one frame each; the frames taken,
    // or -1 when it did not end within the bound.
    template <class Step>
    static int32_t Run(Step step, int32_t bound = 20000) {
        for (int32_t frame = 1; frame <= bound; ++frame) {
            if (step() == 1) return frame;
            Frame();
        }
        return -1;
    }
    static void Frame();

    fixtures::MapTerrain mTerrain;
};

}  // namespace geotest
