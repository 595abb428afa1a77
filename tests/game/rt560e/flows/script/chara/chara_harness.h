#pragma once
// Scripts of the character groups run as roots through the game's command
// table and wiring, over the battle units and event actors themselves: a
// flat 40 x 40 map, the animation library's pools and the model pool made
// fresh over model rows of their own, and a battle action the test fills
// when it needs one.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/flows/script/script_harness.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

namespace chara_test {

using fixtures::Imm;
using fixtures::ScriptAssembler;

inline ChrAnmObj* Actor(int32_t id) { return &g_EventActors[id - 1000]; }
inline clsCharacter* Unit(int32_t i) { return &g_BattleUnits[i]; }

class CharaCommands : public script_test::ScriptHarness {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs script 1 as a root (for the action, when given): the work while
    // it still runs, else null. Loading the scripts clears the game flags:
    // `prepare` runs after the load, before the start.
    clsScriptWork* Run(ScriptAssembler& a, stcBattleAction* action = nullptr,
                       const std::function<void()>& prepare = nullptr);
    // One frame of the scripts.
    void Frame() { script_test::StepFrame(); }
    // Gives the object a play manager of the pool: a 2D figure.
    static clsAnimPlayManager* Give2D(ChrAnmObj* o);
    // Gives the object a model of the pool: a 3D figure.
    static void Give3D(ChrAnmObj* o);
    // Places and activates the object.
    static void Stand(ChrAnmObj* o, float x, float y, float z, int16_t facing = 0);
    // A mark the scripts leave: game flag 3900 + n.
    static ScriptAssembler& Mark(ScriptAssembler& a, int32_t n);
    static bool Marked(int32_t n);
    // The wait (the script so far) yields on the first step and goes on
    // yielding; `finish` ends what it waits for before frame n: the mark
    // after the wait appears on that frame, not before.
    void ExpectWaitEndsOnFrame(ScriptAssembler& a, int32_t n, const std::function<void()>& finish);
    // The action's actors and targets (units), in order.
    stcBattleAction* Action(std::initializer_list<int32_t> actors, std::initializer_list<int32_t> targets);

    // The model rows of kinds 2, 3, 10 and 23 and of model 5.
    chranmtest::ModelRows mModelRows{2, 3, 5, 10, 23};
    stcBattleAction mAction;
};

}  // namespace chara_test
