/*
 * Runs one assembled script in a prepared game scene for the tests. SetUp installs the game hooks
 * and a popup recorder and clears the state the scripts share. TearDown frees the script data
 * first and then takes the hooks out in reverse order. Start packs the assembled bytes as script
 * 1, loads them and starts that script with the caller's action. Frame runs the registered draw
 * callbacks once.
 */
#include "stage_scene.h"

#include <cstring>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"

namespace stage_test {

std::vector<Popup>& Popups() {
    static std::vector<Popup> popups;
    return popups;
}

namespace {

bool RecordPopup(stcDamagePopup* popup) {
    Popups().push_back({popup->mStyle, popup->mValue, popup->mDelay});
    return false;
}

uint32_t PopupLanguage() { return 1; }

const stcDamagePopupHooks kRecordingPopups = {PopupLanguage, RecordPopup};

}  // namespace

void StageScene::SetUp() {
    UnitScene::SetUp();
    gClearDrawCallbacks();
    gInstallGameHooks();
    gSetDamagePopupHooks(&kRecordingPopups);
    Popups().clear();
    script.mDecoder.mInit();
    g_GameCamera.mReset();
}

void StageScene::TearDown() {
    script.mFreeData();
    script.mDecoder.mInit();
    script.AllReset = 0;
    gSetDamagePopupHooks(nullptr);
    gRemoveGameHooks();
    gClearDrawCallbacks();
    UnitScene::TearDown();
}

void StageScene::Start(ScriptAssembler& a, stcBattleAction* action) {
    a.End();
    const std::vector<uint8_t> dat = fixtures::WriteScriptDat({{1, a.Bytes()}});
    // A failed ASSERT_TRUE returns from Start only, so the calling test goes on with no script
    // started.
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
    std::memset(script.mTalkData, 0, 16);
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    // The load clears the game flags: the test's flags are kept over it.
    uint8_t flags[sizeof g_GameWork.GameFlags];
    std::memcpy(flags, g_GameWork.GameFlags, sizeof flags);
    script.mLoadData();
    std::memcpy(g_GameWork.GameFlags, flags, sizeof flags);
    gStartScript(1, action);
}

void StageScene::Frame() { gRunDrawCallbacks(); }

}  // namespace stage_test
