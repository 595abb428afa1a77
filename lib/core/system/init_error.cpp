// The fatal start-up error box, in Japanese under a Japanese user locale and
// in English otherwise. The texts name what this build stands on (OpenGL 4.5,
// SDL2), not the services of the Windows build, so that the player knows what
// to look at; the codes stay those of the Windows build.
#include <cstdio>
#include <cstdlib>

#include "core/system/win_target_system.h"
#include "platform/os/handle.h"
#include "platform/os/process.h"

namespace Zant::Core::System {

namespace {

constexpr uint32_t kLcidJapanese = 1041;

struct InitErrorText {
    uint32_t code;
    const char* english;
    const char* japanese;
};

// Built on first use and kept for the rest of the run.
const InitErrorText* FindInitErrorText(uint32_t code) {
    static const InitErrorText kTable[] = {
        {0, "Failed to initialize the game.", "ゲームの初期化に失敗しました。"},
        {0x1000000, "Failed to initialize.", "初期化に失敗しました。"},
        {0x1000001, "Failed to initialize the window.", "ウィンドウの初期化に失敗しました。"},
        {0x1000002, "Failed to create the OpenGL 4.5 device.", "OpenGL 4.5のデバイスの作成に失敗しました。"},
        {0x1000003, "Failed to create the swap-chain.", "スワップチェインの生成に失敗しました。"},
        {0x1000004,
         "The graphics driver cannot build the OpenGL 4.5 shaders this program needs, so this program cannot start up.",
         "グラフィックドライバがこのプログラムに必要なOpenGL 4.5のシェーダーを作成できませんでした。"},
        {0x1010000, "Failed to resize the window size.", "ウィンドウのサイズ変更に失敗しました。"},
        {0x1010001, "The specified output device or OpenGL 4.5 is not supported on this system.",
         "指定の出力デバイスまたはOpenGL 4.5は、このシステムではサポートされていません。"},
        {0x2000000, "Failed to create the SDL2 input device.", "SDL2の入力デバイス作成に失敗しました。"},
        {0x2000001, "Failed to initialize the controller.", "コントローラの初期化に失敗しました。"},
        {0x2000100, "Failed to find the keyboard.", "キーボードの検出に失敗しました。"},
        {0x2000101, "Failed to initialize the keyboard.", "キーボードの初期化に失敗しました。"},
        {0x2000200, "Failed to find the mouse.", "マウスの検出に失敗しました。"},
        {0x2000201, "Failed to initialize the mouse.", "マウスの初期化に失敗しました。"},
    };
    for (const InitErrorText& entry : kTable) {
        if (entry.code == code) return &entry;
    }
    return &kTable[0];  // an unknown code still tells the player that start-up failed
}

}  // namespace

void ShowInitError(uint32_t code, bool exitProcess, int processCode, bool addLastError) {
    const uint32_t lastError = platform::os::GetLastError();
    const InitErrorText* entry = FindInitErrorText(code);
    const bool japanese = platform::os::GetUserDefaultLCID() == kLcidJapanese;

    // 2048 UTF-16 characters are at most 6 KiB of UTF-8.
    char text[3 * 2048];
    int length = std::snprintf(text, sizeof text, "%s", japanese ? entry->japanese : entry->english);
    if (processCode != 0 && length >= 0 && static_cast<size_t>(length) < sizeof text)
        length += std::snprintf(text + length, sizeof text - length, "\nProcess Code:%d", processCode);
    if (addLastError && length >= 0 && static_cast<size_t>(length) < sizeof text)
        std::snprintf(text + length, sizeof text - length, "\nError Code:0x%x", lastError);

    platform::window::MessageBox(nullptr, text, "Error", platform::window::kMbTopmost | platform::window::kMbIconError);
    if (exitProcess) std::exit(-1);
}

}  // namespace Zant::Core::System
