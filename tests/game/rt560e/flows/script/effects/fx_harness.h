#pragma once
// Scripts run through the game's own command table and wiring, over a
// fixture effect archive: bank 5 provides effect 5, bank 7 effect 7 (the
// effect-attach command decodes the bank of the effect's own number).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/script_writer.h"

class clsTov3DManager;

namespace fx_test {

using Bytes = std::vector<uint8_t>;
using fixtures::Imm;
using fixtures::ScriptAssembler;

using fixtures::EffectBankFile;

class FxTest : public filetest::FileSystemTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the script (number 1) as a root for one step.
    void Run(ScriptAssembler& a);
    // One game-frame step of the effect objects and the pool.
    void Frame();
    // Bank 5 decoded and effect 5 attached to object `id`, placed at the
    // origin at full scale.
    Script::clsEffectObj* Active(int32_t id);

    std::unique_ptr<clsTov3DManager> manager;
    std::vector<uint8_t> nodePool;
};

}  // namespace fx_test
