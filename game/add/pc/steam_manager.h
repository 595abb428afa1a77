#pragma once
// The PC layer's Steam object.

#include <cstdint>

class clsSteamManager {
public:
    clsSteamManager();

    void mRunCallbacks();

    uint64_t userAccountId;  // the signed-in user's identifier; 0 while unknown
};

extern clsSteamManager* g_SteamManager;
