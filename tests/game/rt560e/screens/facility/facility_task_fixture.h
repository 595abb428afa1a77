#pragma once
// A facility run by the task framework as the game runs it: the fake input
// services, the game's hooks, an empty task table the test fills, scripts
// and talks from fixture files, and one frame of the game's order.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/task.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/kit/system/anime_banks_guard.h"

namespace facility_task_fixture {

class FacilityTaskTest : public testing::Test {
protected:
    void SetUp() override {
        cursortest::InstallFakeServices();
        gInstallGameHooks();
        gResetTasks();
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        // A facility's popups stay counted open with no frame left to close
        // them: the battle's queue would wait on them.
        gResetEffectPopups();
        gResetScripts();
        script.mFreeData();
        gResetTasks();
        gRemoveGameHooks();
        cursortest::RemoveFakeServices();
    }
    void LoadScripts(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& scripts) {
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat(scripts);
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // The buttons of the frame, the scripts' frame budget, the tasks.
    static void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gBeginScriptFrame();
        RunTasks();
        cursortest::ReleaseButtons();
    }
    // A screen change may enable the animation banks and ask them for
    // tables: put back when the test ends.
    animetest::AnimeBanksGuard banks;
};

}  // namespace facility_task_fixture
