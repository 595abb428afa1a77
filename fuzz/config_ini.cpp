// config.ini from outside bytes, read as the game reads it: the file is put
// in a user data folder of its own and every setting read through the
// private-profile reader. Whatever the bytes, each setting lands in its
// range, and the settings written back read back the same.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system/win_target_system.h"
#include "core/text/utf.h"
#include "game/add/settings/configmanager.h"
#include "platform/os/file.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

// Where the run's folder goes: the memory file system when there is one. The
// configuration is written back whole and flushed to its disk for every
// input, which on a disk's file system costs far more than the input's run.
fs::path ScratchBase() {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) return "/dev/shm";
    return fs::temp_directory_path();
}

// The system object the configuration reads its user data folder from: one
// folder of this run's own under the scratch base.
Zant::Core::System::CWinTargetSystem* System() {
    static Zant::Core::System::CWinTargetSystem* system = [] {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        g_folder = ScratchBase() / ("zant-fuzz-config-" + std::to_string(stamp));
        fs::create_directories(g_folder);
        std::atexit(&RemoveFolder);
        auto* made = new Zant::Core::System::CWinTargetSystem(platform::window::GetModuleHandle());
        Zant::Core::Utf8ToUtf16(g_folder.c_str(), made->userFolder, sizeof made->userFolder / sizeof made->userFolder[0]);
        return made;
    }();
    return system;
}

const std::string& ConfigPath() {
    static const std::string path = (g_folder / "config.ini").string();
    return path;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool ValidSize(int32_t width, int32_t height) {
    return InRange(width, 640, 16384) && InRange(height, 360, 16384);
}

void Check(const clsConfigManager& config) {
    if (!InRange(config.mTextLanguage, 0, 5) || !InRange(config.mVoiceLanguage, 0, 1)) __builtin_trap();
    if (!ValidSize(config.mWindowWidth, config.mWindowHeight)) __builtin_trap();
    if (!ValidSize(config.mResolutionWidth, config.mResolutionHeight)) __builtin_trap();
    if (config.mWindowMode > 2 || !InRange(config.mButtonGuide, 0, 4) || !InRange(config.mMovieVolume, 0, 10)) {
        __builtin_trap();
    }
    for (uint8_t flag : {config.mMaximized, config.mSplitSizeResolution, config.mVSync, config.mAA, config.mUseMouse,
                         config.mMovieSkip}) {
        if (flag > 1) __builtin_trap();
    }
    if (!config.mResolutionList.empty() &&
        !InRange(config.mSelectedIndex, 0, static_cast<int32_t>(config.mResolutionList.size()) - 1)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_WinTargetSystem = System();
    // Written as a plain file: a C++ stream costs more here than the
    // configuration's own reading of it.
    namespace os = platform::os;
    os::File* file = os::OpenFile(ConfigPath().c_str(), os::FileAccess::kWrite, os::FileDisposition::kCreateAlways);
    if (file == nullptr) __builtin_trap();
    size_t written = 0;
    if (!os::WriteFile(file, data, size, &written) || written != size) __builtin_trap();
    os::CloseFile(file);
    clsConfigManager config;
    g_ConfigManager = &config;
    config.mInit();
    Check(config);

    config.mWriteConfigIni();
    clsConfigManager again;
    g_ConfigManager = &again;
    again.mInit();
    Check(again);
    if (again.mTextLanguage != config.mTextLanguage || again.mVoiceLanguage != config.mVoiceLanguage ||
        again.mWindowWidth != config.mWindowWidth || again.mWindowHeight != config.mWindowHeight ||
        again.mResolutionWidth != config.mResolutionWidth || again.mResolutionHeight != config.mResolutionHeight ||
        again.mWindowX != std::max(0, config.mWindowX) || again.mWindowY != std::max(0, config.mWindowY) ||
        again.mWindowMode != config.mWindowMode || again.mMaximized != config.mMaximized ||
        again.mSplitSizeResolution != config.mSplitSizeResolution || again.mVSync != config.mVSync ||
        again.mAA != config.mAA || again.mButtonGuide != config.mButtonGuide || again.mUseMouse != config.mUseMouse ||
        again.mMovieVolume != config.mMovieVolume || again.mMovieSkip != config.mMovieSkip) {
        __builtin_trap();
    }
    g_ConfigManager = nullptr;
    g_WinTargetSystem = nullptr;
    return 0;
}
