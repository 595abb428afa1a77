#pragma once
// Scripts of the stage commands run through the game's own command table and
// wiring, over the battle-unit world (class rows, a flat map at height 10,
// units placed on it). The number popups are observed through their start
// hook.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rt560e/field/unit/battle_action.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace stage_test {

using fixtures::Imm;
using fixtures::ScriptAssembler;

// One popup as the drawing side was handed it.
struct Popup {
    int32_t style;
    uint64_t value;
    int32_t delay;
    bool operator==(const Popup&) const = default;
};
std::vector<Popup>& Popups();

class StageScene : public unittest::UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the script as number 1 and starts it for the action (null:
    // none); its first frame runs at once. The game flags set before stay.
    void Start(ScriptAssembler& a, stcBattleAction* action = nullptr);
    // One frame of the scripts.
    void Frame();
};

}  // namespace stage_test
