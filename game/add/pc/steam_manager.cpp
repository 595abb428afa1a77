#include "game/add/pc/steam_manager.h"

clsSteamManager* g_SteamManager = nullptr;

// No Steam client runs beside the game here: no user is signed in.
clsSteamManager::clsSteamManager() : userAccountId(0) {}

void clsSteamManager::mRunCallbacks() {}
