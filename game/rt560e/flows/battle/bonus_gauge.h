#pragma once
// The bonus gauge and the end of a battle. The gauge is a level 0-9 and a
// value 0-99 within the level (bonusGaugeLevel and bonusGaugeFraction of the
// game work); the level decides how many of the ten rolled rewards
// (g_RolledItems) the player receives. Actions leave points in the battle
// work's busyCountdown, which phase 160 feeds into the gauge stepSpeed at a
// time. gBattleVictory ends a won battle, gBattleEnd any other end, and both
// go through gBattleCleanup. Main thread only.

#include <cstdint>

// The PC layer's services the gauge and the battle end use. Installed by the
// game's start-up (gInstallGameHooks); the defaults report no popup, press
// no mouse button, show no banner, request no save and start no pirate
// victory script.
struct stcBattleEndHooks {
    // Message popups on screen (g_EffectPopupCount); 0 none.
    int32_t (*mEffectPopupCount)();
    // Whether any popup is on screen (gIsEffectPopupActive).
    bool (*mEffectPopupActive)();
    // Whether one of the mouse bits is set this frame.
    bool (*mMouseButtons)(uint32_t mask);
    // A banner of the banner table after `delay` frames (gEffectBanner).
    void (*mEffectBanner)(int32_t index, int32_t delay);
    // Sets the request byte of the autosave controller (g_AutoSave).
    void (*mRequestAutoSave)();
    // The pirate battle's victory step (gBuildVictoryTargets, the battle
    // task's pirate battle): its targets and script 3704020, which battle
    // phase 10110 waits for. The default starts nothing.
    void (*mPirateVictoryStep)();
};
const stcBattleEndHooks& gBattleEndHooks();
// Null puts the defaults back.
void gSetBattleEndHooks(const stcBattleEndHooks* hooks);

// Set by every battle end; the base field heals the party on its return
// while game-work word 11 is 1, and clears it.
extern uint8_t g_PostBattleFlag;

inline constexpr int32_t kBonusGaugeTopLevel = 9;

// The gauge's level 0-9 (what passive 130 of the skill list reads).
int32_t gBonusGaugeLevel();

// One frame of the gauge fill: 0 while points remain, 1 when done (nothing
// pending, or the level reached 9: what is left is dropped). A popup on
// screen holds it (0, nothing changes). A stepSpeed below 1 counts as 1.
int32_t gBonusGaugeStep();

// The list of the ten rolled rewards against the gauge. Mode 0 is the
// stand-alone window (cancel, decide, a left click or a right press pop
// the phase with sound 3); mode 1 the result tally's, whose first `rows`
// rows are lit. Always 0x7000.
int32_t gDrawBonusRewardList(int32_t x, int32_t y, int32_t mode, int32_t rows);

// Clears each of the floor state's two special-unit presence flags when no
// living unit of that kind remains: the flags are the pirate sides' crew
// alive flags (g_PirateSideState.mCrewAlive, randommap/pirate_crews.h) and
// the units those of the side's crew (gUpdatePirateCrewAlive).
void gRefreshFloorPresenceFlags();

// The clean-up of every battle end: the floor's presence flags, one use of
// each active bonus entry (savedata/version110.h), the units
// marked finished, each character's battle-only state, the battle record
// (its lists of skills met included) and the team records.
void gBattleCleanup();

// A won battle: the clean-up, the victory pose and counters
// (game/game_work_tallies.h), map 104's name, the tally's start values and
// the next phase (1000; with game flag 3437 the pirate battle's 10110 or the
// raid's 1050); outside the two no-heal flags, with game-work word 11 at 1,
// the team-0 roster healed and freed of its ailments.
void gBattleVictory();
// Any other end: the clean-up, the post-battle flag and the autosave
// request; no reward and no phase change.
void gBattleEnd();

// The survival record's result word of a raid's reward item 2340 (made in
// the survival record's item slot, gSurvivalReward): 0 in the bag, 1 in the
// warehouse, 2 neither. The survival work's layout has no such word: it is a
// word of its own.
extern uint16_t g_RaidRewardResult;
