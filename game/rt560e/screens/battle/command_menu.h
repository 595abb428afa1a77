#pragma once
// The command menu of the acting unit (battle phase 10) and the command
// shortcut of the field (phase 11), with the lists that decide which
// commands are usable: each weapon slot's attack targets, the lift
// candidates and the attack range of a unit carrying a tower. Phase 10
// prepares itself on its first frame (menu step 0), then shows up to twelve
// entries in three blocks; passive skills show the optional entries 4-6,
// the start marker entry 1, and the unit's state greys the rest. Main
// thread only.

#include <cstdint>

class clsCharacter;
struct stcMagicDatRow;

// The static work the battle menus share; gResetCommandMenu and the
// command menu's cancel clear all of it.
struct stcBattleMenuWork {
    int32_t mCursorRow, mFirstRow;          // command menu and weapon-kind menu
    int32_t mPanelRow, mPanelFirstRow;      // unit panel (phase 70)
    int32_t mFloorItemFlag;
    int32_t mListValues[8];                 // the list phases' values
    int32_t mSkillListRow, mSkillListFirst; // skill list (phase 60)
    int32_t mLiftListRow, mLiftListFirst;   // lift target list (phase 130)
};
extern stcBattleMenuWork g_BattleMenuWork;
// The acting unit's weapon kind when phase 10 opened.
extern int16_t g_SavedWeaponKind;

inline constexpr int32_t kUsableSkillCapacity = 96;

struct stcCommandMenuState {
    int32_t mUsableSkillCount;
    int16_t mUsableSkillSlots[kUsableSkillCapacity];
    int32_t mTowerSize;
    int32_t mOnStartMarker;
    int32_t mSkillsUsable;
    int32_t mCanReturnToMarker;   // entry 1 shown
    int32_t mShowReturnAlly;      // entry 4 shown
    int32_t mShowObjectSwap;      // entry 5 shown
    int32_t mShowScriptCommand;   // entry 6 shown
};
// Phase 10's state, and phase 11's own copy of the first five members.
extern stcCommandMenuState g_CommandMenuState;
extern stcCommandMenuState g_ShortcutMenuState;

inline constexpr int32_t kCommandEntryCount = 12;

// Handler of phase 10.
void gUnitCommandMenu();
// Handler of phase 11; kind is the battle state's shortcut kind (0 skill
// list, 1 lift, throw or link).
void gUnitCommandShortcut(int32_t kind);
// Called just before phase 10 is pushed: clears the menu work and keeps the
// acting unit's weapon kind.
void gResetCommandMenu();

// Each weapon slot's (0, 1) attack targets of the unit into the battle
// state, in four passes: other sides' fighters, their objects, own side's
// fighters, its objects.
void gCollectAttackTargets(int32_t unit, int32_t slot);
void gCollectAttackTargetsPass(int32_t unit, int32_t range, bool objectPass, int32_t pass, int32_t slot);
// The units the unit can lift (other sides first) with their object flags.
void gCollectLiftCandidates(int32_t unit);
// The attack range of a unit carrying n units; the skill row may be null.
int32_t gGetTowerAttackRange(int32_t n, const stcMagicDatRow* skillRow);
// The preparations of the passive-skill commands (phases 1600, 1610, 1620).
void gPrepareReturnAllyCommand();
void gPrepareObjectSwapCommand();
void gPrepareScriptCommand();

// The rows of the menu: 8 plus one per shown optional entry; the entry of
// visible row r.
int32_t gCommandMenuRowCount(const stcCommandMenuState& state);
int32_t gCommandMenuEntryOfRow(const stcCommandMenuState& state, int32_t row);
// Whether the entry can be carried out now (the greyed entries cannot),
// and its text id as the menu shows it.
bool gIsCommandEntryUsable(int32_t entry);
uint32_t gCommandEntryText(int32_t entry);
// Fills the usable-skill list and the skill flag of a state for the unit,
// as the preparation does.
void gListCommandSkills(const clsCharacter& unit, stcCommandMenuState& state);

// The merged character window's count: ceil(SP / the SP step), the step
// trunc(maximum SP x 15 / 100 + 0.99) and at least 1; 0 for no SP.
int64_t gMergedSpSteps(int64_t sp, int64_t maxSp);
