/*
 * Connects the game's achievements and overlay flag to Steam. The manager's startup opens the
 * services and creates the achievement object, whose constructor asks for the user's stats. The
 * answer arrives through a callback while runCallbacks is pumped, fills the table and sets
 * mStatsReady; until then unlocking fails. Unlocking looks up the entry by game key, sets and
 * stores it through Steam, and marks it locally only when the store call succeeds.
 */
#include "game/add/settings/steam_manager.h"

#include <cstdio>
#include <cstring>

#include "core/system/win_target_system.h"
#include "platform/os/debug_output.h"

namespace ps = platform::steam;

clsSteamManager* g_SteamManager = nullptr;

namespace {

// "TROPHY_ID_" and the game key plus one in three digits.
const char* const kApiNames[kSteamAchievementCount] = {
    "TROPHY_ID_001", "TROPHY_ID_002", "TROPHY_ID_003", "TROPHY_ID_004", "TROPHY_ID_005", "TROPHY_ID_006",
    "TROPHY_ID_007", "TROPHY_ID_008", "TROPHY_ID_009", "TROPHY_ID_010", "TROPHY_ID_011", "TROPHY_ID_012",
    "TROPHY_ID_013", "TROPHY_ID_014", "TROPHY_ID_015", "TROPHY_ID_016", "TROPHY_ID_017", "TROPHY_ID_018",
    "TROPHY_ID_019", "TROPHY_ID_020", "TROPHY_ID_021", "TROPHY_ID_022", "TROPHY_ID_023", "TROPHY_ID_024",
    "TROPHY_ID_025", "TROPHY_ID_026", "TROPHY_ID_027", "TROPHY_ID_028", "TROPHY_ID_029", "TROPHY_ID_030",
    "TROPHY_ID_031", "TROPHY_ID_032", "TROPHY_ID_033", "TROPHY_ID_034", "TROPHY_ID_035", "TROPHY_ID_036",
    "TROPHY_ID_037", "TROPHY_ID_038", "TROPHY_ID_039", "TROPHY_ID_040", "TROPHY_ID_041", "TROPHY_ID_042",
    "TROPHY_ID_043", "TROPHY_ID_044", "TROPHY_ID_045", "TROPHY_ID_046", "TROPHY_ID_047", "TROPHY_ID_048",
    "TROPHY_ID_049", "TROPHY_ID_050", "TROPHY_ID_051",
};

// Display texts longer than the entry's field are cut to fit.
void CopyText(char* out, size_t size, const char* text) {
    // A null text becomes an empty string.
    if (!text) text = "";
    // One byte is kept for the terminator: a 128-byte name field takes at most 127 bytes of text.
    const size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

void DebugLine(const char* format, int32_t value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    platform::os::OutputDebugString(line);
}

// Accepts null, so queries made before startup simply find no entry.
stcSteamAchievementEntry* FindEntry(clsSteamAchievement* achievements, int32_t gameKey) {
    if (!achievements) return nullptr;
    for (int32_t i = 0; i < achievements->mEntryCount; ++i) {
        if (achievements->mEntries[i].mGameKey == gameKey) return &achievements->mEntries[i];
    }
    return nullptr;
}

}  // namespace

// The callback members are built before the body requests the stats, so the handlers exist when
// the answer comes. mTable{} clears the entries, which makes each achievement locked at first.
clsSteamAchievement::clsSteamAchievement(uint64_t gameId)
    : mStatsReceived(this, &clsSteamAchievement::onUserStatsReceived, ps::kUserStatsReceivedId),
      mStatsStored(this, &clsSteamAchievement::onUserStatsStored, ps::kUserStatsStoredId),
      mAchievementStored(this, &clsSteamAchievement::onAchievementStored, ps::kUserAchievementStoredId),
      mGameId(gameId),
      mEntries(mTable),
      mEntryCount(kSteamAchievementCount),
      mStatsReady(0),
      mTable{} {
    for (int32_t key = 0; key < kSteamAchievementCount; ++key) {
        // The key is also the index: key 0 has "TROPHY_ID_001", key 50 has "TROPHY_ID_051".
        mTable[key].mGameKey = key;
        mTable[key].mApiName = kApiNames[key];
    }
    ps::User* user = ps::SteamUser();
    ps::UserStats* stats = ps::SteamUserStats();
    // Without a logged-on user nothing is requested here, and mStatsReady stays 0 unless a report
    // still arrives.
    if (user && stats && user->BLoggedOn()) stats->RequestCurrentStats();
}

bool clsSteamAchievement::setAchievement(const char* apiName) {
    ps::UserStats* stats = ps::SteamUserStats();
    if (!mStatsReady || !stats) return false;
    stats->SetAchievement(apiName);
    // SetAchievement changes only the local stats; StoreStats is what sends them to Steam.
    return stats->StoreStats();
}

void clsSteamAchievement::onUserStatsReceived(ps::UserStatsReceived* report) {
    // Reports can concern another game, so only those with this object's game id count.
    if (!report || report->gameId != mGameId) return;
    if (report->result != ps::kResultOk) {
        DebugLine("RequestStats - failed, %d\n", report->result);
        return;
    }
    // From here on setAchievement is allowed.
    mStatsReady = 1;
    ps::UserStats* stats = ps::SteamUserStats();
    for (int32_t i = 0; i < mEntryCount; ++i) {
        stcSteamAchievementEntry& entry = mEntries[i];
        bool achieved = false;
        // When the query fails, the entry keeps the flag it had.
        if (stats && stats->GetAchievement(entry.mApiName, &achieved)) entry.mUnlocked = achieved ? 1 : 0;
        CopyText(entry.mName, sizeof entry.mName,
                 stats ? stats->GetAchievementDisplayAttribute(entry.mApiName, "name") : "");
        CopyText(entry.mDescription, sizeof entry.mDescription,
                 stats ? stats->GetAchievementDisplayAttribute(entry.mApiName, "desc") : "");
    }
}

void clsSteamAchievement::onUserStatsStored(ps::UserStatsStored* report) {
    if (!report || report->gameId != mGameId) return;
    // Only logs the outcome; the table is not touched.
    if (report->result == ps::kResultOk) {
        platform::os::OutputTraceString("ZANT_TRACE_STEAM", "Stored stats for Steam\n");
    } else {
        DebugLine("StatsStored - failed, %d\n", report->result);
    }
}

void clsSteamAchievement::onAchievementStored(ps::UserAchievementStored* report) {
    if (report && report->gameId == mGameId) {
        platform::os::OutputTraceString("ZANT_TRACE_STEAM", "Stored Achievement for Steam\n");
    }
}

// No Steam client runs beside the game here: the local stand-in answers for
// it (platform/steam).
clsSteamManager::clsSteamManager()
    : mOverlayCallback(this, &clsSteamManager::OnGameOverlayActivated, ps::kGameOverlayActivatedId),
      overlayActive(0),
      achievements(nullptr),
      userAccountId(0) {}

clsSteamManager::~clsSteamManager() {
    if (!achievements) return;
    // The achievement object goes before Shutdown, so its callback members are destroyed while the
    // services are still up. Its existence also shows that Init succeeded, which is why Shutdown
    // is tied to it.
    delete achievements;
    achievements = nullptr;
    ps::Shutdown();
}

void clsSteamManager::startup() {
    // A second call does nothing once the object exists.
    if (achievements) return;
    const Zant::Core::CString folder =
        g_WinTargetSystem ? Zant::Core::System::GetUserFolderUtf8(*g_WinTargetSystem) : Zant::Core::CString(".");
    // After a failure achievements stays null, so the other methods do nothing and startup can be
    // tried again.
    if (!ps::Init(kSteamAppId, folder.c_str())) return;
    if (ps::User* user = ps::SteamUser()) userAccountId = user->GetAccountId();
    // This id becomes mGameId, against which each stats report is compared.
    achievements = new clsSteamAchievement(ps::SteamUtils() ? ps::SteamUtils()->GetAppID() : kSteamAppId);
}

void clsSteamManager::runCallbacks() {
    if (achievements) ps::RunCallbacks();
}

void clsSteamManager::OnGameOverlayActivated(ps::GameOverlayActivated* report) {
    if (report) overlayActive = report->active != 0;
}

bool clsSteamManager::isAchievementUnlocked(int32_t gameKey) const {
    const stcSteamAchievementEntry* entry = FindEntry(achievements, gameKey);
    // Reads the local flag without asking Steam, so it is false until the stats arrive or an
    // unlock succeeds.
    return entry && entry->mUnlocked;
}

void clsSteamManager::unlockAchievement(int32_t gameKey) {
    stcSteamAchievementEntry* entry = FindEntry(achievements, gameKey);
    // FindEntry returns an entry only if achievements is set, so the pointer is valid here. If
    // Steam refuses, the flag stays 0 and a later call can try again.
    if (entry && achievements->setAchievement(entry->mApiName)) entry->mUnlocked = 1;
}
