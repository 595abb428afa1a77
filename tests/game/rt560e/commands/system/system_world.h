#pragma once
// Scripts of the system and payment groups run as roots through the game's
// command table and wiring, over a game work loaded from an empty image, a
// small item table, game texts "m<id>" for every message the commands show
// ("[%s]" for the crew format 60106), and a recorder put over the popup
// hooks to see the notices and item popups the commands ask for.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/flows/script/script_harness.h"

namespace system_test {

using fixtures::Imm;
using fixtures::ScriptAssembler;

struct ShownNotice {
    int32_t y, lines, frames;
    std::vector<int32_t> colour;
    std::string text1, text2;
    int32_t delay;
};
struct ShownItem {
    int32_t y, frames;
    std::vector<int32_t> colour;
    std::string text;
    int32_t itemId;
    int32_t delay;
};
extern std::vector<ShownNotice> g_Notices;
extern std::vector<ShownItem> g_Items;

// "m<id>", the text every message id shows here.
std::string M(uint32_t id);
inline const std::vector<int32_t> kNoticeBlue = {16, 16, 64, 128};
inline const std::vector<int32_t> kNoticeRed = {64, 16, 16, 128};
std::vector<int32_t> SkinBlue();
std::vector<int32_t> SkinRed();

// The items of the test item table (every other id has no row).
inline constexpr int32_t kTableItems[] = {2201, 1851, 1852, 1853, 1854, 1855, 908, 906, 1509, 1610, 1207,
                                          883,  910,  1857, 324,  737,  238,  1909, 500};

class SystemCommands : public script_test::ScriptHarness {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs script 1 as a root (for the action, when given). Loading the
    // scripts clears the game flags: `prepare` runs after the load, before
    // the start.
    void Run(ScriptAssembler& a, stcBattleAction* action = nullptr, const std::function<void()>& prepare = nullptr);
    // System call `number` with the argument through command 0x7808.
    void Call(int32_t number, int64_t argument, stcBattleAction* action = nullptr,
              const std::function<void()>& prepare = nullptr);
    // One command with immediates.
    void Command(int32_t opcode, std::vector<int64_t> operands, stcBattleAction* action = nullptr,
                 const std::function<void()>& prepare = nullptr);
    // Bag and warehouse full of item 500.
    static void FillBoth();
    // The action's targets (units).
    stcBattleAction* Action(std::initializer_list<int32_t> targets);

    stcBattleAction mAction;
};

}  // namespace system_test
