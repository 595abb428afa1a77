#include "platform/steam/steam.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/containers.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"

namespace platform::steam {
namespace {

constexpr size_t kMaxNameLength = 127;

struct Registration {
    CallbackBase* callback;
    int id;
};

// One queued callback with its record.
struct Queued {
    int id;
    GameOverlayActivated overlay;
    UserStatsReceived received;
    UserStatsStored stored;
    UserAchievementStored achievement;

    void* parameter() {
        switch (id) {
            case kGameOverlayActivatedId: return &overlay;
            case kUserStatsReceivedId: return &received;
            case kUserStatsStoredId: return &stored;
            default: return &achievement;
        }
    }
};

struct State {
    std::mutex lock;
    platform::Vector<Registration> registrations;
    platform::Vector<Queued> queue;
    bool initialized = false;
    uint32_t appId = 0;
    platform::String folder;
    bool statsReceived = false;
    platform::Set<platform::String> unlocked;  // in memory, stored or not
    platform::Set<platform::String> stored;    // as the file holds them
    uint64_t gamepadHandle = 0;
    int gamepadType = 0;
};

State& TheState() {
    static State state;
    return state;
}

User g_user;
UserStats g_userStats;
Input g_input;
Utils g_utils;

// Names are kept one a line, so only plain names are taken.
bool IsValidName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
           });
}

platform::String FilePath(const State& state) { return state.folder + "/" + kAchievementFileName; }

// The file's names; false for a file that cannot be read, is too large or
// holds anything but names.
bool ReadAchievementFile(const platform::String& path, platform::Set<platform::String>& names) {
    names.clear();
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
    if (file == nullptr) {
        const uint32_t error = os::GetLastError();
        return error == os::kErrorFileNotFound || error == os::kErrorPathNotFound;
    }
    uint64_t size = 0;
    platform::String text;
    bool ok = os::GetFileSize(file, &size) && size <= kMaxAchievementFileSize;
    if (ok) {
        text.resize(static_cast<size_t>(size));
        size_t got = 0;
        ok = os::ReadFile(file, text.data(), text.size(), &got) && got == text.size();
    }
    os::CloseFile(file);
    if (!ok) return false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            if (!IsValidName(line)) return false;
            names.emplace(line);
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

bool WriteAchievementFile(const platform::String& path, const platform::Set<platform::String>& names) {
    platform::String text;
    for (const platform::String& name : names) text += name + "\n";
    return os::WriteFileReplacing(path.c_str(), text.data(), text.size());
}

Queued Make(int id) {
    Queued queued{};
    queued.id = id;
    return queued;
}

bool IsRegistered(State& state, CallbackBase* callback, int id) {
    return std::any_of(state.registrations.begin(), state.registrations.end(),
                       [&](const Registration& one) { return one.callback == callback && one.id == id; });
}

}  // namespace

void RegisterCallback(CallbackBase* callback, int id) {
    if (callback == nullptr) return;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.registrations.push_back({callback, id});
}

void UnregisterCallback(CallbackBase* callback) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    std::erase_if(state.registrations, [callback](const Registration& one) { return one.callback == callback; });
}

bool Init(uint32_t appId, const char* storageFolder) {
    if (storageFolder == nullptr || storageFolder[0] == '\0') return false;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.initialized = true;
    state.appId = appId;
    state.folder = storageFolder;
    state.statsReceived = false;
    state.unlocked.clear();
    state.stored.clear();
    return true;
}

void Shutdown() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.initialized = false;
    state.queue.clear();
    state.statsReceived = false;
    state.unlocked.clear();
    state.stored.clear();
    state.gamepadHandle = 0;
    state.gamepadType = 0;
}

bool IsInitialized() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.initialized;
}

void RunCallbacks() {
    State& state = TheState();
    platform::Vector<Queued> due;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        due.swap(state.queue);
    }
    for (Queued& queued : due) {
        platform::Vector<CallbackBase*> targets;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            for (const Registration& one : state.registrations) {
                if (one.id == queued.id) targets.push_back(one.callback);
            }
        }
        for (CallbackBase* target : targets) {
            // A handler may unregister others (or itself): those hear no more.
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (!IsRegistered(state, target, queued.id)) continue;
            }
            target->run(queued.parameter());
        }
    }
}

bool User::BLoggedOn() { return IsInitialized(); }

uint32_t User::GetAccountId() { return 0; }

bool UserStats::RequestCurrentStats() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.initialized) return false;
    platform::Set<platform::String> names;
    const bool read = ReadAchievementFile(FilePath(state), names);
    if (read) {
        state.statsReceived = true;
        state.unlocked = names;
        state.stored = std::move(names);
    }
    Queued queued = Make(kUserStatsReceivedId);
    queued.received = UserStatsReceived{state.appId, read ? kResultOk : kResultFail, 0};
    state.queue.push_back(queued);
    return true;
}

bool UserStats::GetAchievement(const char* name, bool* achieved) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.statsReceived || name == nullptr || !IsValidName(name)) return false;
    if (achieved) *achieved = state.unlocked.count(name) != 0;
    return true;
}

bool UserStats::SetAchievement(const char* name) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.statsReceived || name == nullptr || !IsValidName(name)) return false;
    state.unlocked.emplace(name);
    return true;
}

bool UserStats::StoreStats() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.statsReceived) return false;
    const bool written = WriteAchievementFile(FilePath(state), state.unlocked);
    Queued stored = Make(kUserStatsStoredId);
    stored.stored = UserStatsStored{state.appId, written ? kResultOk : kResultFail};
    state.queue.push_back(stored);
    if (!written) return true;
    for (const platform::String& name : state.unlocked) {
        if (state.stored.count(name)) continue;
        Queued achievement = Make(kUserAchievementStoredId);
        achievement.achievement.gameId = state.appId;
        std::memcpy(achievement.achievement.achievementName, name.data(),
                    std::min(name.size(), sizeof achievement.achievement.achievementName - 1));
        state.queue.push_back(achievement);
    }
    state.stored = state.unlocked;
    return true;
}

const char* UserStats::GetAchievementDisplayAttribute(const char*, const char*) { return ""; }

uint64_t Input::GetControllerForGamepadIndex(int index) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return index == 0 ? state.gamepadHandle : 0;
}

int Input::GetInputTypeForHandle(uint64_t handle) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return handle != 0 && handle == state.gamepadHandle ? state.gamepadType : 0;
}

uint32_t Utils::GetAppID() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.appId;
}

User* SteamUser() { return IsInitialized() ? &g_user : nullptr; }
UserStats* SteamUserStats() { return IsInitialized() ? &g_userStats : nullptr; }
Input* SteamInput() { return IsInitialized() ? &g_input : nullptr; }
Utils* SteamUtils() { return IsInitialized() ? &g_utils : nullptr; }

void SetOverlayActive(bool active) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Queued queued = Make(kGameOverlayActivatedId);
    queued.overlay.active = active ? 1 : 0;
    state.queue.push_back(queued);
}

void SetGamepadController(uint64_t handle, int inputType) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.gamepadHandle = handle;
    state.gamepadType = inputType;
}

}  // namespace platform::steam
