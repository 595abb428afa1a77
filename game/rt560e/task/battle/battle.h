#pragma once
// The battle screen, screen task 6. BattleTask owns only the order of one
// frame's work: the set-up on the first frame, the camera's ease to its
// focus, the list of units on the cursor's cell (button 5 cycles them), the
// team recount, the pirate music, the handler of the current battle phase
// (battle/battle_work.h), the follow-ups of an idle field and the scene
// update. gBattleFrameHook, called by the game frame beside the task, draws
// the battle's overlays. Main thread only.

#include <cstdint>

#include "game/rt560e/game/battle/field/geo_chain.h"
struct stcItemHabit;
struct stcItemWork;
struct stcUnlockedClass;

// Task entry of TASK_BATTLE: frame is 0 on the first call after the task
// became current, non-zero afterwards.
void BattleTask(int32_t frame);
// Works only while task 6 is current and the last requested task is 6, 7
// or 9: the caption window, the bonus gauge window, the markers, then the
// map, the ship, the item symbols and the map layers.
void gBattleFrameHook();

// The event actor (0-63) whose place the bonus gauge window follows while
// game flag 3660 is set; -1 none, and none at every battle start. Script
// system calls 190 and 191 set and clear it.
extern int16_t g_BattleTrackedActor;

// What the camera follows: -1 nothing; 0 the cursor; 1..999 battle unit
// (value - 1); 1001 and above event actor (value - 1001). 1000 is never
// stored.
extern int32_t g_CameraFocus;

// The geo events queued for an idle field and the geo step state: in panel
// mode (g_GeoBlockMode 0) a queued event starts the panel chain (phase 150),
// in block mode 1 the block clearing (151, then the unit wait 180 and the
// cell scripts 190).
// (g_GeoEventCount, g_GeoEventPos, g_GeoStepState, g_GeoBlockMode:
// battle/field/geo_chain.h)

// The last pirate music state: the side that leads in hit points (0 none,
// 1, 2), the state whose music was last started (255: none yet), and the two
// sides' summed current HP of the last count.
struct stcPirateMusicState {
    uint8_t mLeader;
    uint8_t mApplied;
    int64_t mSums[2];
};
extern stcPirateMusicState g_PirateMusicState;

// What the battle task asks of the PC layer's popups and banners. Installed
// by the game's start-up (gInstallGameHooks); the defaults report no popup
// and show no banner or window.
struct stcBattleTaskHooks {
    // Message popups on screen (g_EffectPopupCount); 0 none.
    int32_t (*mEffectPopupCount)();
    // Character-name popups waiting or shown (g_EffectCharaPopupCount).
    int32_t (*mCharaPopupCount)();
    // A banner of the banner table after `delay` frames (gEffectBanner).
    void (*mEffectBanner)(int32_t index, int32_t delay);
    // The summary window of battle unit `unit` at (x, y) in the given mode
    // (gDrawUnitSummaryWindow).
    void (*mDrawUnitSummary)(int32_t x, int32_t y, int32_t unit, int32_t mode);
    // The battle gauge panel at (x, y) (gDrawBattleGaugePanel).
    void (*mDrawGaugePanel)(int32_t x, int32_t y, uint32_t depth);
    // Message windows on screen (g_EffectMessageCount).
    int32_t (*mMessageWindowCount)();
    // A message window (gEffectMessageWindow, width -1): x -1 centres it.
    void (*mMessageWindow)(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                           const char* text2);
    // One resident (habit) entry: icon, name and value (gDrawHabitLine).
    void (*mDrawResidentEntry)(int32_t x, int32_t y, const stcItemHabit* entry);
    // An item's name with its icon (gDrawItemName).
    void (*mDrawItemName)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    // The popups of an unlocked character, of a class (committee) and of a
    // feature (gEffectCharaNamePopup, gEffectCharaTypePopup,
    // gEffectIconPopup); x -1 centres them.
    void (*mCharaNamePopup)(int32_t x, int32_t y, const stcUnlockedClass* entry, int32_t delay);
    void (*mCommitteePopup)(int32_t x, int32_t y, int32_t committeeId, int32_t delay);
    void (*mIconPopup)(int32_t x, int32_t y, int32_t width, const int32_t colour[4], int32_t iconType, int32_t delay,
                       const char* text1, const char* text2);
    // One frame of the options screen (gOptionMenu); non-zero once it has
    // closed. The default closes at once.
    int32_t (*mOptionMenu)(int32_t x, int32_t y);
    // The class trophy's test (gCheckAllClassesTrophy): trophy 4 once every
    // generic class is unlocked. The default tests nothing.
    void (*mCheckClassesTrophy)();
    // The party's money in its box (gDrawMoneyBox). The default draws
    // nothing.
    void (*mDrawMoneyBox)(int32_t x, int32_t y, uint32_t depth);
    // Sets the options screen's cursor row (g_OptionMenuCursor); -1 makes
    // its next frame start it afresh. The default keeps none.
    void (*mSetOptionMenuCursor)(int32_t row);
    // One frame of the retry menu, the yes/no window that offers to leave
    // the floors and start their retry script (gConfirmScriptDialog);
    // non-zero once it has closed without starting it. The default closes at
    // once.
    int32_t (*mRetryMenu)();
    // Opens the retry menu: its cursor on no. The default keeps none.
    void (*mOpenRetryMenu)();
};
const stcBattleTaskHooks& gBattleTaskHooks();
// Null puts the defaults back.
void gSetBattleTaskHooks(const stcBattleTaskHooks* hooks);

// The retry menu of the battle task's hooks: the open request (its cursor on
// no) and one frame of it, non-zero once it has closed.
void gRequestRetryMenu();
int32_t gRetryMenu();
