#pragma once
// The PC layer's Steam objects: the manager that pumps Steam's callbacks
// once a frame and tracks the overlay, and the achievement table with the
// game's 51 achievements "TROPHY_ID_001" to "TROPHY_ID_051" (game keys 0-50).

#include <cstdint>

#include "platform/steam/steam.h"

inline constexpr int32_t kSteamAchievementCount = 51;
// The store application id the Steam services know the program by.
inline constexpr uint32_t kSteamAppId = 0x4D563450;

struct stcSteamAchievementEntry {
    int32_t mGameKey;
    const char* mApiName;
    char mName[128];
    char mDescription[256];
    uint8_t mUnlocked;
    int32_t mReserved;  // always 0
};

class clsSteamAchievement {
public:
    explicit clsSteamAchievement(uint64_t gameId);
    clsSteamAchievement(const clsSteamAchievement&) = delete;
    clsSteamAchievement& operator=(const clsSteamAchievement&) = delete;

    // False while the stats have not come; else Steam's answer to storing them.
    bool setAchievement(const char* apiName);

    void onUserStatsReceived(platform::steam::UserStatsReceived* report);
    void onUserStatsStored(platform::steam::UserStatsStored* report);
    void onAchievementStored(platform::steam::UserAchievementStored* report);

    platform::steam::Callback<clsSteamAchievement, platform::steam::UserStatsReceived> mStatsReceived;
    platform::steam::Callback<clsSteamAchievement, platform::steam::UserStatsStored> mStatsStored;
    platform::steam::Callback<clsSteamAchievement, platform::steam::UserAchievementStored> mAchievementStored;
    uint64_t mGameId;
    stcSteamAchievementEntry* mEntries;
    int32_t mEntryCount;
    int32_t mStatsReady;
    stcSteamAchievementEntry mTable[kSteamAchievementCount];
};

class clsSteamManager {
public:
    clsSteamManager();
    // Deletes the achievement object and, when startup began the Steam
    // services, ends them.
    ~clsSteamManager();
    clsSteamManager(const clsSteamManager&) = delete;
    clsSteamManager& operator=(const clsSteamManager&) = delete;

    // The Steam start-up: Steam's services for the user data folder, the
    // user's number, and the achievement object (which asks for the stats).
    // Run once the user data folder is known: the local Steam stand-in keeps
    // its file there (its user number is 0 from the start, so the folder
    // does not change with it).
    void startup();
    // Once a frame, first: Steam's callbacks, once the achievement object exists.
    void runCallbacks();
    // The main loop's name for runCallbacks.
    void mRunCallbacks() { runCallbacks(); }
    void OnGameOverlayActivated(platform::steam::GameOverlayActivated* report);
    bool isAchievementUnlocked(int32_t gameKey) const;
    void unlockAchievement(int32_t gameKey);

    platform::steam::Callback<clsSteamManager, platform::steam::GameOverlayActivated> mOverlayCallback;
    uint8_t overlayActive;
    clsSteamAchievement* achievements;
    uint32_t userAccountId;  // the Steam user's account number; 0 while unknown
};

extern clsSteamManager* g_SteamManager;
