#pragma once
// What the battle's phases share of the battle task: the task's hooks into
// the PC layer's popups and windows with the retry menu they run, the
// camera's focus, the pirate music state, the tower choice the command menu
// sets, and the field phase's picked unit with its two small queries that
// the HUD reads. Defined by the battle task and its phases (battle.cpp,
// lift_target.cpp, field_phase.cpp). Main thread only.

#include <cstdint>

class clsCharacter;
struct stcItemHabit;
struct stcItemWork;
struct stcUnlockedClass;

// What the camera follows: -1 nothing; 0 the cursor; 1..999 battle unit
// (value - 1); 1001 and above event actor (value - 1001). 1000 is never
// stored.
extern int32_t g_CameraFocus;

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

// ---- The field phase and the tower choice
// The unit picked with the left mouse button on the field (-1 none).
extern int32_t g_FieldPickedUnit;
// The player may give the unit orders: its team is the battle's player side
// (0; 2 in a pirate battle; 3 in squad mode), or it is a side-3 special
// class.
bool gIsCommandableUnit(const clsCharacter* unit);
// The cursor's cell of a world coordinate (rounded towards minus infinity).
int32_t gFieldCellOf(float v);
// The chosen tower member (an index into the tower list, 0..tower count - 2);
// the command menu sets 0 before it lists the tower.
extern int16_t g_TowerChoice;
