#pragma once
// A user data folder of the test's own, as the game's start-up leaves it, the
// save texts loaded, and game works on the heap.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "platform/window/window.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"

namespace save_folder_fixture {

// A game work of its own, zero-filled as the game's static one starts.
inline std::unique_ptr<stcGameWork> NewGameWork() { return std::unique_ptr<stcGameWork>(new stcGameWork()); }

// The bytes of a game work.
inline std::vector<uint8_t> Bytes(const stcGameWork& work) {
    const auto* p = reinterpret_cast<const uint8_t*>(&work);
    return std::vector<uint8_t>(p, p + kGameWorkSize);
}

// A game image with something in every part: a pattern that compresses
// somewhat and stretches of noise.
inline std::vector<uint8_t> SampleImage(uint32_t seed) {
    std::vector<uint8_t> image(kGameWorkSize);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 7 + seed) % 61);
    const std::vector<uint8_t> noise = fixtures::PatternBytes(300000, seed);
    for (size_t i = 0; i < noise.size(); ++i) image[1000000 + i] = noise[i];
    return image;
}

class SaveFolderTest : public testing::Test {
protected:
    void SetUp() override {
        savedSystem = g_WinTargetSystem;
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        g_WinTargetSystem = system.get();
        ASSERT_TRUE(system->setUserFolder("Company", "Title", 0));
        folder = Zant::Core::System::GetUserFolderUtf8(*system).c_str();
        // The text list is searched by id: its entries go in order.
        std::vector<fixtures::GameTextEntry> entries = textEntries();
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        texts = fixtures::MakeGameStringFile(entries);
        gLoadGameText(texts.data(), texts.size());
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        for (int32_t flag : {1300, 1319, 1400, 2001, 199, 299, 8658}) gClearGameFlag(flag);
        g_GameWork.storyState = 0;
        g_GameWork.cycleCount = 0;
        g_WinTargetSystem = savedSystem;
    }
    virtual std::vector<fixtures::GameTextEntry> textEntries() const {
        std::vector<fixtures::GameTextEntry> entries = {{1, 0, ""},
                                                        {80743, 0, "Saved game"},
                                                        {500007, 0, "Autosave"},
                                                        {80751, 0, " (after)"},
                                                        {80752, 0, " cycle %d"},
                                                        {500030, 0, "After %s at %d%%"},
                                                        {500031, 0, "Extra: %s"}};
        for (uint32_t i = 0; i < 12; ++i) entries.push_back({80717 + i, 0, "Chapter " + std::to_string(i)});
        for (uint32_t i = 0; i < 10; ++i) entries.push_back({500034 + i, 0, "Extra " + std::to_string(12 + i)});
        return entries;
    }

    std::string saveFolder() const { return folder + "/SaveData"; }
    std::string slotFile(const std::string& name) const { return saveFolder() + "/" + name; }

    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    Zant::Core::System::CWinTargetSystem* savedSystem = nullptr;
    std::string folder;
    std::vector<uint8_t> texts;
};

}  // namespace save_folder_fixture
