#include "game/add/pc/game_main.h"

#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "framework/gra_util.h"
#include "game/add/pc/steam_manager.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gramovie/movie.h"

void gGameMain() {
    // The game framework switches the present's frame pacing on at start-up.
    if (g_GraMgr) g_GraMgr->pacingEnabled = 1;
    do {
        if (g_SteamManager) g_SteamManager->mRunCallbacks();
        UpdateSystemFrame();
        UpdateGra();
        UpdateFile();
        UpdateMovie();
        UpdateGraUtil();
        // The frame end: present, paced to 60 frames per second.
        if (g_GraMgr) g_GraMgr->present();
    } while (!g_QuitRequested.load());
}
