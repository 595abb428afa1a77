#include "game/add/pc/game_main.h"

#include "core/entry.h"
#include "core/system/win_target_system.h"
#include "core/time.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/add/pc/steam_manager.h"
#include "gra/gra_init.h"
#include "gramovie/movie.h"

namespace {

constexpr int64_t kFrameMicroseconds = 16666;

// Holds the loop to 60 frames per second until the present paces it.
void WaitForNextFrame(int64_t& nextFrame) {
    const int64_t frequency = g_PerformanceFrequency;
    const int64_t period = kFrameMicroseconds * frequency / 1000000;
    int64_t now = GetPerformanceCounter();
    if (nextFrame == 0 || now - nextFrame > period) nextFrame = now;
    nextFrame += period;
    if (nextFrame > now) SleepMicroseconds(static_cast<uint32_t>((nextFrame - now) * 1000000 / frequency));
}

}  // namespace

void gGameMain() {
    int64_t nextFrame = 0;
    do {
        if (g_SteamManager) g_SteamManager->mRunCallbacks();
        UpdateSystemFrame();
        UpdateGra();
        UpdateFile();
        UpdateMovie();
        UpdateGraUtil();
        WaitForNextFrame(nextFrame);
    } while (!g_QuitRequested.load());
}
