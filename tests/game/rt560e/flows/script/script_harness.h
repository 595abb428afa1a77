#pragma once
// A frame-stepped harness for the script interpreter: the game's own
// service wiring, a script archive built by the fixture writer and loaded
// as the load queue does, and one frame's draw-callback pass per step.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/rt560e/flows/script/script_manager.h"
#include "tests/fixtures/script_writer.h"

namespace script_test {

using Bytes = std::vector<uint8_t>;
using Scripts = std::vector<std::pair<uint32_t, Bytes>>;

// Loads the scripts through the manager's own load path.
void LoadScripts(const Scripts& scripts);
// Loads raw script.dat bytes.
void LoadScriptDat(const Bytes& dat);
// One frame: the scripts' budget renewed and the draw-callback pass, as the
// game's frame does.
void StepFrame();

class ScriptHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace script_test
