#pragma once
// The field walk task: screen task 14, the walkable 3D field on which the
// player moves the avatar (g_Cursor, dressed as the leader) among the units
// of g_BattleUnits, talks to characters, picks up treasure objects, opens the
// base menu and passes into the field's sub-screens. A mode machine over
// g_FieldMode with a 16-entry stack, stepped once a frame, then a fixed
// scene step; the field scene hook (called by the game frame) draws the
// terrain, the ships and the item symbols. Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/field_entry.h"

class clsCharacter;
struct stcItemWork;
struct stcUnlockedClass;

inline constexpr int32_t kFieldWalkTaskId = 14;
inline constexpr int32_t kFieldModeStackSize = 16;

enum : int32_t {
    kFieldModeWalk = 0,
    kFieldModeMenu = 10,
    kFieldModeTally = 20,
    kFieldModeAfterTally = 30,
    kFieldModeWalkOnly = 40,
    kFieldModeTorture = 50,
    kFieldModePendingTalks = 100,
    kFieldModeScript = 110,
    kFieldModeReleaseModels = 120,
    kFieldModeAssemblyReturn = 130,
    kFieldModeNamePopups = 140,
    kFieldModeAutoSave = 150,
    kFieldModeFreshEntry = 10001,
};

extern int32_t g_FieldMode;
extern int32_t g_FieldModeStack[kFieldModeStackSize];
extern int32_t g_FieldModeDepth;
extern int32_t g_FieldTalkTarget;
// Set by the talk-target search when the target shows no summary.
extern uint8_t g_FieldNoSummary;
extern uint8_t g_AvatarUpdateMask;
extern int32_t g_FieldPopupList[64];
extern int32_t g_FieldPopupCount;
extern int32_t g_FieldPopupNext;
// The torture room's open flag while field mode 50 runs it.
extern int32_t g_FieldTortureOpen;

// The field-walk value of each battle unit (0-161), a 16-bit value the
// scripts set for the field walk; none of the field walk's steps built so
// far reads it.
extern int16_t g_UnitFieldWalkValues[162];

// ---- mode stack
void gSetFieldMode(int32_t mode);
// Saves the current mode and makes `mode` current; answers the saved mode.
// A push onto a full stack is refused and logged (nothing changes).
int32_t gPushFieldMode(int32_t mode);
int32_t gPeekFieldMode(int32_t n);
void gPopFieldMode();

// ---- task and hook
void gFieldWalkTask(int32_t first);
void gFieldSceneHook();

// ---- rules
// The unit the avatar may talk to: the smallest margin r² - d² among the
// candidates whose talk circle holds it (r = trunc(radius + 3)), the
// earlier unit on a tie; -1 for none. Sets g_FieldNoSummary.
int32_t gFindFieldTalkTarget();
// Mode 40's movement for the held direction (u along x, w along z, each -1,
// 0 or 1 before the diagonal scaling): the avatar's velocity and facing.
void gFieldWalkOnlyVelocity(int32_t u, int32_t w, float yawDegrees, float* vx, float* vz, int32_t* facing);
// The rank of a treasure item for reward level m (gRand draws as the rule
// says).
int32_t gTreasureItemRank(int32_t m);
// Achievement 42 once every treasure flag, 2600 to 2634, is set.
void gCheckTreasureTrophy();
// The treasure reward of object u at reward level m.
void gTreasureReward(clsCharacter* u, int32_t m);
// The talk action on unit u (the talk target).
void gFieldTalkAction(clsCharacter* u);

// What the field asks of the PC layer's popups, windows and base menu.
// Installed by the game's start-up (gInstallGameHooks).
struct stcFieldWalkHooks {
    // Message, notice and character popups on screen.
    int32_t (*mPopupCount)();
    int32_t (*mMessageCount)();
    int32_t (*mCharaPopupCount)();
    void (*mDrawUnitSummaryWindow)(int32_t x, int32_t y, clsCharacter* unit);
    void (*mFieldMenuReset)(int32_t mode);
    int32_t (*mFieldMenuFlow)();
    // Two-line message window centred at y for frames, colour, texts, delay.
    void (*mMessageWindow)(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2,
                           int32_t delay);
    // An item popup centred at y for frames with a text in a colour.
    void (*mItemPopup)(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item);
    // A character name popup at y for entry (the unlocked class list index).
    void (*mCharaNamePopup)(int32_t y, int32_t entry);
};
const stcFieldWalkHooks& gFieldWalkHooks();
// Null puts the defaults back.
void gSetFieldWalkHooks(const stcFieldWalkHooks* hooks);
