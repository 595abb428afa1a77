/*
 * Loads script archives into the global script object, advances it frame by frame, and sets up and
 * clears the game state around each test. A test loads an archive first, starts scripts, then
 * calls StepFrame once per frame.
 */
#include "script_harness.h"

#include <cstring>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/system/pause.h"

namespace script_test {

void LoadScriptDat(const Bytes& dat) {
    // ASSERT_TRUE returns from this function on failure, so neither copy below writes without its
    // block.
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
    // No talks: an empty talk archive.
    std::memset(script.mTalkData, 0, 16);
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    script.mLoadData();
}

void LoadScripts(const Scripts& scripts) { LoadScriptDat(fixtures::WriteScriptDat(scripts)); }

void StepFrame() {
    gBeginScriptFrame();
    gRunDrawCallbacks();
}

void ScriptHarness::SetUp() {
    gClearDrawCallbacks();
    gSetGamePaused(0);
    gInstallGameHooks();
}

void ScriptHarness::TearDown() {
    script.mFreeData();
    script.mDecoder.mInit();
    script.AllReset = 0;
    gRemoveGameHooks();
    gClearDrawCallbacks();
    gClearGameFlags();
}

}  // namespace script_test
