#pragma once
// The Steam services the game calls (callbacks, the signed-in user, user
// stats and achievements, the overlay, Steam Input), on a local stand-in:
// there is no Steam client. The user is account 0 and counts as signed in;
// achievements are kept in a file of the folder given to Init; callbacks are
// queued and delivered by RunCallbacks on the calling thread to every object
// registered for their id, as Steam delivers them. Steam Input knows no
// controller unless a test puts one there, and the overlay never opens on
// its own.

#include <cstdint>

namespace platform::steam {

// Callback ids and their records.
inline constexpr int kGameOverlayActivatedId = 331;
inline constexpr int kUserStatsReceivedId = 1101;
inline constexpr int kUserStatsStoredId = 1102;
inline constexpr int kUserAchievementStoredId = 1103;

// Result numbers carried by the callbacks.
inline constexpr int32_t kResultOk = 1;
inline constexpr int32_t kResultFail = 2;

struct GameOverlayActivated {
    uint8_t active;
};
struct UserStatsReceived {
    uint64_t gameId;
    int32_t result;
    uint64_t steamIdUser;
};
struct UserStatsStored {
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored {
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[128];
    uint32_t currentProgress;
    uint32_t maxProgress;
};

// The achievements file in the folder given to Init: the API names of the
// unlocked achievements, one a line.
inline constexpr const char* kAchievementFileName = "steam_achievements.txt";
inline constexpr uint32_t kMaxAchievementFileSize = 64 * 1024;

// A registered callback object; a subclass binds the handler.
class CallbackBase {
public:
    virtual ~CallbackBase() = default;
    virtual void run(void* parameter) = 0;
};
void RegisterCallback(CallbackBase* callback, int id);
void UnregisterCallback(CallbackBase* callback);

// A member function of an object as the handler of one callback id: it is
// registered while the object lives.
template <class Object, class Parameter>
class Callback final : public CallbackBase {
public:
    using Handler = void (Object::*)(Parameter*);
    Callback(Object* object, Handler handler, int id) : mObject(object), mHandler(handler) {
        RegisterCallback(this, id);
    }
    ~Callback() override { UnregisterCallback(this); }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    void run(void* parameter) override { (mObject->*mHandler)(static_cast<Parameter*>(parameter)); }

private:
    Object* mObject;
    Handler mHandler;
};

// SteamAPI_Init: the application id the callbacks carry as their game id and
// the folder of the achievements file. False when the folder is missing.
bool Init(uint32_t appId, const char* storageFolder);
// Forgets the state and every queued callback; registrations stay.
void Shutdown();
bool IsInitialized();
// Delivers the callbacks queued so far, in order, on the calling thread.
void RunCallbacks();

class User {
public:
    bool BLoggedOn();
    uint32_t GetAccountId();  // the low 32 bits of the user's Steam id
};

class UserStats {
public:
    // Queues UserStatsReceived for the next RunCallbacks, with the file read
    // now: kResultOk (a missing file unlocks nothing) or kResultFail for a
    // file that cannot be read or is damaged.
    bool RequestCurrentStats();
    // False before the stats were received or for an unknown name.
    bool GetAchievement(const char* name, bool* achieved);
    bool SetAchievement(const char* name);
    // Writes the file; queues UserStatsStored and, for each achievement
    // unlocked since the last store, UserAchievementStored. False before the
    // stats were received.
    bool StoreStats();
    // The stand-in keeps no display texts: "" for every name and key.
    const char* GetAchievementDisplayAttribute(const char* name, const char* key);
};

class Input {
public:
    // 0 when no controller stands at that gamepad index.
    uint64_t GetControllerForGamepadIndex(int index);
    // The ESteamInputType of a controller; 0 for an unknown handle.
    int GetInputTypeForHandle(uint64_t handle);
};

class Utils {
public:
    uint32_t GetAppID();
};

// Null before Init.
User* SteamUser();
UserStats* SteamUserStats();
Input* SteamInput();
Utils* SteamUtils();

// Stand-in controls, for tests: the overlay as Steam would report it (queues
// GameOverlayActivated), and the controller Steam Input reports at gamepad
// index 0 (handle 0 for none) with its input type.
void SetOverlayActive(bool active);
void SetGamepadController(uint64_t handle, int inputType);

}  // namespace platform::steam
