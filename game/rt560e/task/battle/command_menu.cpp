/*
 * Runs the acting unit's battle command menu and the direct shortcuts to its skill command and its
 * lift, throw or link command. While mMenuStep is 0 a frame rebuilds the ranges and lists skills,
 * targets, liftable units and partners; later frames reuse those lists to colour entries, word
 * entry 7 and check a decision. Input is handled before drawing, and a frame that cancels or
 * decides draws no menu. A visible row is first turned into a fixed entry number from 0 to 11, and
 * text, usability and action all go by that number. The lists sit in the shared battle work, so
 * they must be current before a usability test reads them.
 */
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/weapon_kind_menus.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/situational_bonus.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/status_phases.h"
#include "game/rt560e/game/battle/field/ai_skill_candidates.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/task/battle/target_area.h"

stcBattleMenuWork g_BattleMenuWork = {};
// Holds the acting unit's attackType as gResetCommandMenu found it, or 0 without a unit or record.
int16_t g_SavedWeaponKind = 0;
stcCommandMenuState g_CommandMenuState = {};
// The shortcuts keep their own state, so their skill list does not overwrite the flags from which
// the menu maps its rows.
stcCommandMenuState g_ShortcutMenuState = {};

namespace {

constexpr float kMenuGravity = 0.163f;
constexpr int32_t kDecide = 8, kCancel = 7, kUp = 3, kDown = 1;
constexpr uint32_t kLeftButton = 1, kRightButton = 0x400;
constexpr int32_t kSeDecide = 1, kSeCursor = 2, kSeCancel = 3, kSeRefused = 4;

struct stcEntryText {
    uint32_t mText, mHelp;
};
// Indexed by entry number, so the order must agree with the cases in CarryOut and
// gIsCommandEntryUsable. Entry 7 is a fallback here, because Entry7 picks its real text and help
// from the unit's situation; entry 0 also has a second wording, chosen where it is read.
constexpr stcEntryText kEntryTexts[kCommandEntryCount] = {
    {10264, 40147}, {10265, 40151}, {10266, 40108}, {10021, 40262}, {10267, 40119}, {10268, 40025},
    {10269, 40124}, {10272, 40107}, {10278, 40263}, {10018, 40259}, {10019, 40261}, {10022, 40260},
};

stcBattleWork& W() { return g_BattleWork; }
clsCharacter* Acting() { return gGetBattleUnit(g_BattleWork.activeUnit); }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
// State 2 alone counts as a new press. HeldOrNew takes any nonzero state, which lets up and down
// go on working while held.
bool NewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool HeldOrNew(int32_t b) { return gIsButtonPressed(b, 0) != 0; }
bool MouseMoved() { return gCursorServices().mMouseMoved(); }
bool MouseDown(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

// Shared condition of entries 9 and 10: a pirate battle, a side 3 special class or squad mode
// switches both off.
bool NoRestriction(const clsCharacter& u) {
    return !gIsPirateBattle() && !u.mIsSide3SpecialClass() && gIsSquadModeOn() == 0;
}

// A negative count becomes 0 here, whereas ListTower recovers a size from the negative form of
// gGetUnitTower.
int32_t TowerSize(const clsCharacter& u) {
    int32_t list[kBattleUnitCount];
    const int32_t n = u.mCollectTower(list);
    return n > 0 ? n : 0;
}

bool Kind1(const clsCharacter& u) { return u.mRecord != nullptr && gIsKind1Chara(u.mRecord); }

int64_t CurrentSp(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->sp : 0; }

bool StatusSet(const clsCharacter& u, int32_t i) { return u.mRecord != nullptr && u.mRecord->statusValue[i] != 0; }

// The tower, the acting unit first, then what it carries bottom first.
void ListTower(const clsCharacter& u) {
    stcBattleWork& w = W();
    int32_t list[kBattleUnitCount];
    int32_t n = gGetUnitTower(&u, list);
    // A negative result carries the count as its complement: -1 gives 0 and -4 gives 3.
    if (n < 0) n = ~n;
    g_TowerChoice = 0;
    w.mTowerList[0] = static_cast<int16_t>(u.mUnitIndex);
    int32_t count = 1;
    // Slot 0 already holds the acting unit, so the count starts at 1 and the list stops at
    // kBattleUnitCount entries in all.
    for (int32_t i = 0; i < n && count < kBattleUnitCount; ++i) w.mTowerList[count++] = static_cast<int16_t>(list[i]);
    w.mTowerCount = static_cast<int16_t>(count);
}

void MoveCursorOnto(const clsCharacter& u, int32_t frames) {
    g_Cursor.mMoveTo(u.mPos[0], u.mPos[1], u.mPos[2], static_cast<float>(frames));
}

void RebuildMoveRange(clsCharacter& u) { gBuildUnitMoveRange(&g_HexMap, u, 0); }

void RebuildTactics(clsCharacter& u) { g_TacticsMap.mBuildBasic(u, 0); }

void ListPartners(const clsCharacter& u) {
    stcBattleWork& w = W();
    // Both counts are cleared before the turn state is tested, so a unit whose mTurnState is not 0
    // ends with two empty lists rather than those of an earlier unit.
    w.mLinkPartnerCount = w.mLiftPartnerCount = 0;
    if (u.mTurnState != 0) return;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& other = g_BattleUnits[i];
        if (!other.mIsActive() || &other == &u || gIsUnitKeyQueued(i)) continue;
        if (w.mLinkPartnerCount < 64 && other.mCanLinkWith(u)) w.mLinkPartners[w.mLinkPartnerCount++] = static_cast<int16_t>(i);
    }
    // Lift partners need SP above 0 on both sides; link partners do not, which is why this test
    // comes after the first loop. A unit that meets both conditions stands in both lists.
    if (CurrentSp(u) <= 0) return;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& other = g_BattleUnits[i];
        if (!other.mIsActive() || &other == &u || gIsUnitKeyQueued(i) || CurrentSp(other) <= 0) continue;
        if (w.mLiftPartnerCount < 64 && other.mCanBeLiftedByUnit(&u, true)) w.mLiftPartners[w.mLiftPartnerCount++] = static_cast<int16_t>(i);
    }
}

// Link partners come first, then lift partners. ListPartners caps its two lists at 64, so 128
// places hold both in full.
void BuildPartnerList() {
    stcBattleWork& w = W();
    int32_t n = 0;
    for (int32_t i = 0; i < w.mLinkPartnerCount && n < 128; ++i) w.mPartners[n++] = w.mLinkPartners[i];
    for (int32_t i = 0; i < w.mLiftPartnerCount && n < 128; ++i) w.mPartners[n++] = w.mLiftPartners[i];
    w.mPartnerCount = static_cast<int16_t>(n);
}

// Runs at the start of a menu or shortcut frame. Vertical speed is cleared and gravity set anew,
// and the marker flag is taken from the unit's present cell for the lift tests that read it later
// in the frame.
void FrameStart(clsCharacter& u, stcCommandMenuState& s) {
    u.mVel[1] = 0.0f;
    u.mGravity = kMenuGravity;
    s.mOnStartMarker = g_MapGimmicks.mIsStartMarkerOnCell(u.mCellX, u.mCellZ) ? 1 : 0;
}

void Prepare(clsCharacter& u) {
    stcCommandMenuState& s = g_CommandMenuState;
    stcBattleWork& w = W();
    // The result is inverted: a return of 0 sets the flag, and with it entry 1 gets a row.
    s.mCanReturnToMarker = gCanReturnToStartMarker(u, u.mCellX, u.mCellZ) == 0 ? 1 : 0;
    s.mShowReturnAlly = gIsOrdinaryMap() && passive::Has(u.mRecord, 867) ? 1 : 0;
    s.mShowObjectSwap = gIsOrdinaryMap() && passive::Has(u.mRecord, 876) ? 1 : 0;
    s.mShowScriptCommand = passive::Has(u.mRecord, 881) ? 1 : 0;
    RebuildMoveRange(u);
    gListCommandSkills(u, s);
    // Slot 1 is collected just for units that can use the link action. Without this clearing, a
    // count left by another unit would make the attack entry look usable.
    w.mAttackTargetCounts[0] = w.mAttackTargetCounts[1] = 0;
    gCollectAttackTargets(u.mUnitIndex, 0);
    if (u.mCanUseLinkAction()) gCollectAttackTargets(u.mUnitIndex, 1);
    gCollectLiftCandidates(u.mUnitIndex);
    ListPartners(u);
    RebuildTactics(u);
    RebuildMoveRange(u);
    // Ends the preparation: gUnitCommandMenu calls Prepare while the step is 0, so the lists are
    // not rebuilt on the next frame.
    w.mMenuStep = 1;
}

// ---------------------------------------------------------------- entry 7

enum class eEntry7 { kNever, kThrow, kLift, kThrowGreyed, kLink };

// The order of the tests decides the case. A kind 1 character is settled first, by flag 3404
// alone, and flag 3402 concerns the others. Throwing needs a carried unit, no guard, a turn state
// other than 2 and no turn mark.
eEntry7 Entry7Kind(const clsCharacter& u) {
    if (Kind1(u)) return Flag(3404) ? eEntry7::kNever : eEntry7::kLink;
    if (Flag(3402)) return eEntry7::kNever;
    const bool carries = u.mCarrying >= 0;
    if (carries && !u.mIsGuarding() && u.mTurnState != 2 && u.mTurnMark == 0) return eEntry7::kThrow;
    // A guarding unit gets the lift wording even while it carries something. What remains is a
    // carrying unit stopped by its turn state or turn mark, which keeps the throw wording but
    // greyed.
    if (u.mIsGuarding() || !carries) return eEntry7::kLift;
    return eEntry7::kThrowGreyed;
}

// Settles the colour of the lift wording. Whether a decision is accepted goes by Entry7Usable,
// which tests a different set of conditions.
bool LiftDrawnNormal(const clsCharacter& u, const stcCommandMenuState& s) {
    return W().mLiftCandidateCount > 0 && !gIsUnitKeyQueued(u.mUnitIndex) && u.mTurnState == 0 &&
           u.mTurnMark == 0 && !StatusSet(u, 2) && s.mOnStartMarker == 0 && !u.mIsSide3SpecialClass();
}

// Having both kinds of partner gives 10273 whatever the value. With one kind the value picks the
// wording: lifts alone give 10275 for value 0 and 10277 for value 5. With neither, the link
// wording stays but is shaded, so the row keeps its place.
uint32_t LinkText(uint16_t value706, bool links, bool lifts, const int32_t** colour) {
    *colour = g_UiColorBase;
    if (value706 == 0) {
        if (links && lifts) return 10273;
        if (links) return 10274;
        if (lifts) return 10275;
        *colour = g_UiColorShade;
        return 10274;
    }
    if (links && lifts) return 10273;
    if (links) {
        *colour = g_UiColorBlue;
        return 10276;
    }
    if (lifts) return 10277;
    *colour = g_UiColorShade;
    return 10276;
}

// Text, help and colour of entry 7 for the unit.
stcEntryText Entry7(const clsCharacter& u, const stcCommandMenuState& s, const int32_t** colour) {
    const stcBattleWork& w = W();
    switch (Entry7Kind(u)) {
    case eEntry7::kNever: *colour = g_UiColorShade; return {10007, 40082};
    case eEntry7::kThrow: {
        int32_t list[kBattleUnitCount];
        int32_t n = gGetUnitTower(&u, list);
        // The list from gGetUnitTower leaves out the unit itself, hence the + 1: two carried units
        // make a tower of 3, the least that LiftThrowOrLink throws in parts.
        if (n < 0) n = ~n;
        const bool tower = gIsTowerThrowEnabled(u) && n + 1 >= 3;
        const bool grey = gIsUnitKeyQueued(u.mUnitIndex) || StatusSet(u, 2);
        *colour = grey ? g_UiColorShade : g_UiColorBlue;
        return {tower ? 10271u : 10270u, 40217};
    }
    case eEntry7::kLift: *colour = LiftDrawnNormal(u, s) ? g_UiColorBase : g_UiColorShade; return {10272, 40107};
    case eEntry7::kThrowGreyed: *colour = g_UiColorShade; return {10270, 40217};
    case eEntry7::kLink: break;
    }
    const uint16_t v706 = u.mRecord != nullptr ? gGetArmySkillValue(u.mRecord, 706) : 0;
    const bool links = w.mLinkPartnerCount > 0, lifts = w.mLiftPartnerCount > 0;
    // Help 40215 serves links alone and also the case of no partner at all; lifts alone give 40213
    // and both give 40214.
    const uint32_t help = !lifts ? 40215u : (!links ? 40213u : 40214u);
    return {LinkText(v706, links, lifts, colour), help};
}

// The lift, throw or link command (entry 7 and shortcut kind 1); false when
// nothing could be done.
bool LiftThrowOrLink(clsCharacter& u) {
    stcBattleWork& w = W();
    // Kind 1 characters take the link branch and return from it, so the carrying and lifting code
    // below is for the others.
    if (Kind1(u)) {
        if (Flag(3404)) return false;
        const bool links = w.mLinkPartnerCount > 0, lifts = w.mLiftPartnerCount > 0;
        if (links && lifts) {
            // The joined list is built just when both kinds exist. With one kind a different phase
            // is pushed, and mPartners keeps its earlier contents.
            BuildPartnerList();
            gPushBattlePhase(BATTLE_PHASE_SELECT_146);
        } else if (links) {
            gPushBattlePhase(BATTLE_PHASE_SELECT_141);
        } else if (lifts) {
            gPushBattlePhase(BATTLE_PHASE_SELECT_145);
        } else {
            return false;
        }
        gPlaySe(kSeDecide);
        g_Cursor.mShow(-1);
        w.mPreviewUnit = -1;
        return true;
    }
    // Carrying is tested before lifting, so a unit that holds something throws it, even with lift
    // candidates around.
    if (u.mCarrying >= 0) {
        w.mThrower = u.mUnitIndex;
        gSetDirectionInputMode(2);
        MoveCursorOnto(u, 10);
        if (gIsTowerThrowEnabled(u)) {
            ListTower(u);
            // mTowerCount includes the thrower: one carried unit gives 2 and is thrown whole, two
            // give 3 and open the lift menu with mThrowInParts set. ListTower has to run first, as
            // it writes this count.
            if (w.mTowerCount >= 3) {
                w.mThrowInParts = 1;
                gPushBattlePhase(BATTLE_PHASE_LIFT_MENU);
                gPlaySe(kSeDecide);
                return true;
            }
        }
        w.mThrowInParts = 0;
        gPushBattlePhase(BATTLE_PHASE_THROW_TARGET);
        gPlaySe(kSeDecide);
        return true;
    }
    if (w.mLiftCandidateCount > 0 && u.mTurnState == 0) {
        g_BattleMenuWork.mLiftListRow = 0;
        gPushBattlePhase(BATTLE_PHASE_SELECT_130);
        g_Cursor.mShow(-1);
        w.mPreviewUnit = -1;
        gPlaySe(kSeDecide);
        return true;
    }
    // Nothing has been changed or pushed when false is returned, so the caller can play the
    // refusal and, for a shortcut, leave its phase.
    return false;
}

// Kind 1 characters skip the marker, flag 3402 and side 3 tests and need just one partner of
// either kind. For the rest a carried unit is enough by itself; lifting needs a candidate and turn
// state 0.
bool Entry7Usable(const clsCharacter& u, const stcCommandMenuState& s) {
    if (Kind1(u)) return !Flag(3404) && (W().mLinkPartnerCount > 0 || W().mLiftPartnerCount > 0);
    if (s.mOnStartMarker != 0 || !u.mMenuTestFlag3402() || u.mIsSide3SpecialClass()) return false;
    return u.mCarrying >= 0 || (W().mLiftCandidateCount > 0 && u.mTurnState == 0);
}

// ---------------------------------------------------------------- entries

void Recalculate(clsCharacter& u) {
    // The bonus is stored before gRecalcCharacter runs. A unit without a record still gets its
    // mBonusLevel, but no recalculation.
    u.mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(&u));
    if (u.mRecord != nullptr) gRecalcCharacter(u.mRecord, 1, 0);
}

void CarryOut(clsCharacter& u, int32_t entry) {
    stcBattleWork& w = W();
    const stcCommandMenuState& s = g_CommandMenuState;
    // The cursor can rest on a greyed row, so the entry is tested again at the decision. The cases
    // below rely on this and do not repeat the conditions.
    if (!gIsCommandEntryUsable(entry)) {
        gPlaySe(kSeRefused);
        return;
    }
    switch (entry) {
    case 0: {
        // Kept in a variable because it is needed again after mSetMoveMode. The home position is
        // stored when mMenuTestMove holds; if the entry is usable through mMenuTestMove2 alone,
        // the earlier home position stays.
        const bool first = u.mMenuTestMove();
        gPlaySe(kSeDecide);
        u.mSetMoveMode(first ? 0 : 1);
        if (first) {
            for (int32_t k = 0; k < 3; ++k) u.mHomePos[k] = u.mPos[k];
        }
        RebuildTactics(u);
        RebuildMoveRange(u);
        gPushBattlePhase(BATTLE_PHASE_UNIT_ANIM_20);
        break;
    }
    case 1: {
        // Cells are 12 units wide and + 6 gives the centre: cell 5 puts the unit at 66. The height
        // is then looked up for that centre.
        const float x = static_cast<float>(u.mCellX * 12 + 6), z = static_cast<float>(u.mCellZ * 12 + 6);
        const float y = gGetStandHeight(x, z);
        gPlaySe(kSeDecide);
        u.mSetPosition(x, y, z);
        // Copied after mSetPosition, so the home position is the new place. Recalculate also
        // follows the move and thus works on the unit where it now stands.
        for (int32_t k = 0; k < 3; ++k) u.mHomePos[k] = u.mPos[k];
        MoveCursorOnto(u, 2);
        Recalculate(u);
        gSetDirectionInputMode(1);
        gPushBattlePhase(BATTLE_PHASE_FIELD);
        break;
    }
    case 2:
        gPlaySe(kSeDecide);
        RebuildMoveRange(u);
        gPushBattlePhase(BATTLE_PHASE_ATTACK_TARGET);
        w.mLinkCount = 0;
        u.mCommandWords2[0] = u.mCommandWords2[1] = 0;
        // The entry is usable with targets in slot 0 or slot 1. If slot 0 is empty, the targets
        // must be in slot 1, so the choice starts with a link count of 1.
        if (u.mCanUseLinkAction() && w.mAttackTargetCounts[0] == 0) w.mLinkCount = 1;
        w.busyCountdown = 0;
        g_Cursor.mShow(-1);
        w.mPreviewUnit = -1;
        break;
    case 3:
        gPlaySe(kSeDecide);
        gPrepareTargetMove(u);
        // Clears what an earlier attack or skill choice left in the link count and command words
        // before the skill list opens.
        w.mLinkCount = 0;
        u.mCommandWords2[0] = u.mCommandWords2[1] = 0;
        gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
        break;
    case 4: gPlaySe(kSeDecide); gPrepareReturnAllyCommand(); gPushBattlePhase(BATTLE_PHASE_MENU_1600); break;
    case 5: gPlaySe(kSeDecide); gPrepareObjectSwapCommand(); gPushBattlePhase(BATTLE_PHASE_MENU_1610); break;
    case 6: gPlaySe(kSeDecide); gPrepareScriptCommand(); gPushBattlePhase(BATTLE_PHASE_EVENT_1620); break;
    case 7:
        if (!LiftThrowOrLink(u)) gPlaySe(kSeRefused);
        break;
    case 8: {
        gPlaySe(kSeDecide);
        // The entry is also usable through mMenuTest10278b alone; in that case the turn state is
        // left as it is.
        if (u.mMenuTest10278()) u.mTurnState = 1;
        u.mGuarding = 1;
        // The old turn count has to be saved before the next line overwrites it with 3.
        u.mSavedGuardTurns = u.mGuardTurns;
        u.mGuardTurns = 3;
        // Passive skill 615 keeps the guard counter from growing by 2; the rest of the guard
        // applies with or without it.
        if (u.mRecord != nullptr && !gHasPassiveSkill(u.mRecord, 615))
            u.mGuardCounter = static_cast<int16_t>(u.mGuardCounter + 2);
        if (u.mRecord != nullptr) Recalculate(u);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        u.mAddActionCount(1);
        gSetDirectionInputMode(1);
        break;
    }
    case 9:
        gPlaySe(kSeDecide);
        // Both rows are reset before the push, so the unit panel starts at the top of its list.
        g_BattleMenuWork.mPanelRow = g_BattleMenuWork.mPanelFirstRow = 0;
        gPushBattlePhase(BATTLE_PHASE_UNIT_PANEL);
        break;
    case 10:
        gPlaySe(kSeDecide);
        gStatusPhaseHooks().mResetItemMenuCursor(0);
        gPushBattlePhase(BATTLE_PHASE_SKILL_REFRESH);
        break;
    case 11: gPlaySe(kSeDecide); gPushBattlePhase(BATTLE_PHASE_STATUS_VIEW2); break;
    default: break;
    }
    (void)s;
}

// ---------------------------------------------------------------- layout and drawing

int32_t MenuWidth(const stcCommandMenuState& s) {
    // Sets the hit area of the mouse as well as the frame, since Handle calls it too. The script
    // command replaces the width instead of adding to it: language 0 with the object swap has 150
    // + 24 = 174, and 188 once the script command shows. The 48 for language 3 comes last and is
    // added to either result.
    const uint32_t lang = gGetLanguageInfo()->mTextLanguage;
    int32_t width = lang == 0 ? 150 : (lang == 2 ? 188 : 140);
    if (s.mShowObjectSwap != 0) width += 24;
    if (s.mShowScriptCommand != 0) width = lang == 2 ? 212 : 188;
    if (lang == 3 && W().mLinkPartnerCount > 0 && W().mLiftPartnerCount > 0) width += 48;
    return width;
}

// The text y of each visible row: 8 pixels between the blocks.
int32_t RowY(const stcCommandMenuState& s, int32_t row) {
    // The gaps depend on the entry, not on the row, so they stay between the same blocks when
    // optional rows are hidden. With all four hidden, row 1 is entry 2 at 113 + 28 + 8 = 149, and
    // row 6 is entry 10 at 113 + 168 + 16 = 297.
    const int32_t entry = gCommandMenuEntryOfRow(s, row);
    int32_t y = 113 + 28 * row;
    if (entry >= 2) y += 8;
    if (entry >= 10) y += 8;
    return y;
}

// The stock count's window at the lower right, while the count is above 0:
// title 10279 and the count for a unit of the player's side, text 50060 for
// any other.
void DrawStockWindow(const clsCharacter& u) {
    if (u.mStockCount == 0) return;
    char line[256];
    // An unpaired link unit gets text 50060 even when its origin matches, and so does a unit
    // without a record.
    if (u.mRecord != nullptr && u.mRecord->origin == gGetBattleKindCode() && !gIsUnpairedLinkUnit(u)) {
        gFormatMessageV(line, sizeof line, gGetText(60210), static_cast<int32_t>(u.mStockCount));
    } else {
        std::snprintf(line, sizeof line, "%s", gGetText(50060));
    }
    const uint32_t lang = gGetLanguageInfo()->mTextLanguage;
    const int32_t width = lang == 0 || lang == 2 ? 260 : 212;
    // The right edge is fixed at 912, as for the command menu, so a wider window grows to the
    // left.
    const int32_t left = 912 - width;
    gDrawWindowFrame(left, 409, 45, width, 68, 0);
    gDrawText(left + 10, 415, 20, g_UiColorBase, gGetText(10279), 7, 0);
    gDrawText(left + 10, 443, 20, g_UiColorBase, line, 7, 0);
}

// The merged character's window at the lower right: title 10280 and how
// many SP steps of 15 % of the maximum it holds, for a unit of the player's
// side; text 50060 for any other.
void DrawMergedWindow(const clsCharacter& u) {
    if (!u.mIsMerged() || u.mRecord == nullptr) return;
    const stcCharaRecord& r = *u.mRecord;
    char line[256];
    if (r.origin == gGetBattleKindCode() && !gIsUnpairedLinkUnit(u)) {
        gFormatMessageV(line, sizeof line, gGetText(60204), gMergedSpSteps(r.sp, r.stat[1]));
    } else {
        std::snprintf(line, sizeof line, "%s", gGetText(50060));
    }
    const char* title = gGetText(10280);
    const int32_t titleWidth = gGetTextWidth(title, 1.0f), lineWidth = gGetTextWidth(line, 1.0f);
    // The wider of the two texts sets the width, with 10 pixels on either side: texts of 180 and
    // 150 give a width of 200 and a left edge of 712.
    const int32_t width = (titleWidth > lineWidth ? titleWidth : lineWidth) + 20;
    const int32_t left = 912 - width;
    gDrawWindowFrame(left, 409, 45, width, 68, 0);
    gDrawText(left + 10, 415, 20, g_UiColorBase, title, 7, 0);
    gDrawText(left + 10, 443, 20, g_UiColorBase, line, 7, 0);
}

void DrawMenu(clsCharacter& u, const stcCommandMenuState& s) {
    const int32_t rows = gCommandMenuRowCount(s);
    const int32_t width = MenuWidth(s);
    const int32_t left = 912 - width;
    // The one extra row of height takes in the two 8 pixel gaps and leaves 12 pixels over: 8 rows
    // give 9 * 28 = 252.
    gDrawWindowFrame(left, 107, 45, width, (rows + 1) * 28, 7);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t entry = gCommandMenuEntryOfRow(s, r);
        const int32_t* colour = gIsCommandEntryUsable(entry) ? g_UiColorBase : g_UiColorShade;
        uint32_t text = gCommandEntryText(entry);
        // Replaces the colour chosen from the usability test as well as the text, because Entry7
        // has its own rules for blue and shaded wording.
        if (entry == 7) text = Entry7(u, s, &colour).mText;
        gDrawText(left + 10, RowY(s, r), 20, colour, gGetText(text), 7, 0);
        // Entries 2 and 10 start a new block, and the rule is drawn 6 pixels above their text,
        // inside the gap that RowY leaves.
        if (entry == 2 || entry == 10) gDrawWindowRule(left + 4, RowY(s, r) - 6, 44, width - 8);
    }
    const int32_t row = g_BattleMenuWork.mCursorRow;
    gDrawCursorArrow(left + 10, RowY(s, row), 19, 1);
    const int32_t entry = gCommandMenuEntryOfRow(s, row);
    uint32_t help = kEntryTexts[entry].mHelp;
    if (entry == 7) {
        const int32_t* colour = nullptr;
        help = Entry7(u, s, &colour).mHelp;
    } else if (entry == 0 && !u.mMenuTestMove() && u.mMenuTestMove2()) {
        help = 40329;
    }
    gDrawHelpBar(gGetText(help), g_UiColorBase, 508, 40, 480);
    // The corner counter shows the stand height at the cursor's position, which need not be the
    // unit's own.
    gFieldHudHooks().mDrawCornerCounter(27, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
    // The acting unit's summary with its committee icons beside it, as the
    // lists place them beside theirs.
    if (gCheckGameFlag(4093) == 0) {
        gBattleTaskHooks().mDrawUnitSummary(48, 281, u.mUnitIndex, 0);
        gChoiceWindowHooks().mUnitCommitteeIcons(48 + 48, 281 - 40, &u);
    }
    DrawStockWindow(u);
    DrawMergedWindow(u);
}

// Moves the cursor and acts on a decision or cancel. True means that the frame ended the input
// step, and the caller then skips drawing; this includes a decision that CarryOut refused.
bool Handle(clsCharacter& u) {
    const stcCommandMenuState& s = g_CommandMenuState;
    stcBattleMenuWork& m = g_BattleMenuWork;
    const int32_t rows = gCommandMenuRowCount(s);
    // The number of rows varies with the optional entries, so a remembered row can lie past the
    // end; it is pulled back before it is mapped to an entry.
    if (m.mCursorRow >= rows) m.mCursorRow = rows - 1;
    if (HeldOrNew(kUp)) {
        m.mCursorRow = m.mCursorRow <= 0 ? rows - 1 : m.mCursorRow - 1;
        gPlaySe(kSeCursor);
        // Resetting the buttons at the end of the list makes a held direction stop there instead
        // of wrapping straight to the other end. The down branch does the same at the last row.
        if (m.mCursorRow == 0) gResetButtonStates();
    } else if (HeldOrNew(kDown)) {
        m.mCursorRow = m.mCursorRow >= rows - 1 ? 0 : m.mCursorRow + 1;
        gPlaySe(kSeCursor);
        if (m.mCursorRow == rows - 1) gResetButtonStates();
    }
    bool pointerDecide = false;
    const bool leftDown = MouseDown(kLeftButton);
    // The pointer is read when it moved or the left button is down. A mouse lying still over the
    // menu therefore does not pull the cursor back from the row chosen with the buttons.
    if (MouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const int32_t left = 912 - MenuWidth(s);
        for (int32_t r = 0; r < rows; ++r) {
            // A row's area begins 6 pixels above its text and is 28 high: row 0 covers y from 107
            // to 134. The 8 pixel gaps between blocks belong to no row.
            const int32_t top = RowY(s, r) - 6;
            if (mx < left || mx >= 912 || my < top || my >= top + 28) continue;
            if (r != m.mCursorRow) gPlaySe(kSeCursor);
            m.mCursorRow = r;
            // Set inside the hit test, so a left click outside the rows decides nothing.
            pointerDecide = leftDown;
            break;
        }
    }
    // Cancel is tested before decide and wins if both come in the same frame. Input is then
    // disabled for the frame, so the same press does not also act on the phase below.
    if (NewPress(kCancel) || MouseDown(kRightButton)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        // Clears the cursor row with the rest, so the menu opens at its first row next time.
        g_BattleMenuWork = {};
        gSetDirectionInputMode(1);
        return true;
    }
    if (NewPress(kDecide) || pointerDecide) {
        gDisableInputThisFrame();
        CarryOut(u, gCommandMenuEntryOfRow(s, m.mCursorRow));
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- rows

int32_t gCommandMenuRowCount(const stcCommandMenuState& s) {
    // The 8 are entries 0, 2, 3 and 7 to 11, which have a row in any case; entries 1, 4, 5 and 6
    // add one when their flag is set.
    return 8 + (s.mCanReturnToMarker != 0) + (s.mShowReturnAlly != 0) + (s.mShowObjectSwap != 0) +
           (s.mShowScriptCommand != 0);
}

// Steps over hidden entries in rising order; the order matters because a step taken for one can
// carry the number past the next. With all four hidden, row 3 goes 4, 5, 6, 7 and gives entry 7.
// If just entry 1 is hidden, row 1 gives entry 2.
int32_t gCommandMenuEntryOfRow(const stcCommandMenuState& s, int32_t row) {
    int32_t e = row;
    if (s.mCanReturnToMarker == 0 && e > 0) ++e;
    if (s.mShowReturnAlly == 0 && e > 3) ++e;
    if (s.mShowObjectSwap == 0 && e > 4) ++e;
    if (s.mShowScriptCommand == 0 && e > 5) ++e;
    return e < kCommandEntryCount ? e : kCommandEntryCount - 1;
}

uint32_t gCommandEntryText(int32_t entry) {
    // An entry out of range gives text 0. Without an acting unit the table's wording is used, as
    // the other forms need its state.
    if (entry < 0 || entry >= kCommandEntryCount) return 0;
    const clsCharacter* u = Acting();
    if (entry == 0 && u != nullptr && !u->mMenuTestMove() && u->mMenuTestMove2()) return 10875;
    if (entry == 7 && u != nullptr) {
        const int32_t* colour = nullptr;
        return Entry7(*u, g_CommandMenuState, &colour).mText;
    }
    return kEntryTexts[entry].mText;
}

// Reads the menu's own state and the lists in the battle work, so the answer is right for the
// acting unit once Prepare has run for it.
bool gIsCommandEntryUsable(int32_t entry) {
    const clsCharacter* up = Acting();
    if (up == nullptr) return false;
    const clsCharacter& u = *up;
    const stcCommandMenuState& s = g_CommandMenuState;
    const stcBattleWork& w = W();
    switch (entry) {
    case 0: return u.mMenuTestMove() || u.mMenuTestMove2();
    case 1: return s.mCanReturnToMarker != 0 && u.mMenuTestMove();
    case 2:
        return u.mMenuTestTower() && !gIsUnitKeyQueued(u.mUnitIndex) &&
               (w.mAttackTargetCounts[0] > 0 || w.mAttackTargetCounts[1] > 0);
    case 3: return u.mMenuTestArea10() && s.mUsableSkillCount > 0 && s.mSkillsUsable == 1;
    case 4: return s.mShowReturnAlly != 0 && u.mMenuTest10267();
    case 5: return s.mShowObjectSwap != 0 && u.mMenuTest10268();
    case 6: return s.mShowScriptCommand != 0 && u.mMenuTest10269();
    case 7: return Entry7Usable(u, s);
    case 8: return u.mMenuTest10278() || u.mMenuTest10278b();
    case 9: return u.mMenuTest10018() && NoRestriction(u);
    case 10: return u.mMenuTestMagic() && NoRestriction(u);
    case 11: return true;
    default: return false;
    }
}

void gListCommandSkills(const clsCharacter& u, stcCommandMenuState& s) {
    s.mTowerSize = TowerSize(u);
    s.mUsableSkillCount = gListUsableSkills(u.mRecord, s.mUsableSkillSlots, kUsableSkillCapacity, 0);
    // Skills start as usable. A unit that carries something has them switched off and gets them
    // back if a group 95 skill fits its tower.
    s.mSkillsUsable = 1;
    if (u.mCarrying >= 0) {
        s.mSkillsUsable = 0;
        if (u.mGetAreaEffect(31) == 0 && u.mRecord != nullptr) {
            for (int32_t i = 0; i < s.mUsableSkillCount; ++i) {
                const uint16_t id = gSkillIdFromLearnId(u.mRecord->magicId[s.mUsableSkillSlots[i]]);
                if (!gIsSkillGroup95(id)) continue;
                const stcMagicDatRow* row = g_MagicDat.mFindRow(id);
                // Ids 950 to 959 with a table row need a tower of the row's value less 1: a value
                // of 3 needs a size of 2. Other group 95 ids need 0, which TowerSize meets at the
                // least, so one such skill is enough.
                const int32_t height = row != nullptr && id >= 950 && id <= 959 ? clsMagicDat::mGetGroup95Value(row) - 1 : 0;
                if (height <= s.mTowerSize) {
                    s.mSkillsUsable = 1;
                    break;
                }
            }
        }
    }
    // Comes last, so it overrides the result for carrying and other units alike.
    if (gSumAdjacentOpposedPassiveValue(&u, 115) != 0 || passive::Has(u.mRecord, 664)) s.mSkillsUsable = 0;
}

// ---------------------------------------------------------------- handlers

void gResetCommandMenu() {
    g_BattleMenuWork = {};
    const clsCharacter* u = Acting();
    g_SavedWeaponKind = u != nullptr && u->mRecord != nullptr ? static_cast<int16_t>(u->mRecord->attackType) : 0;
}

void gUnitCommandMenu() {
    clsCharacter* u = Acting();
    if (u == nullptr) {
        gPopBattlePhase();
        return;
    }
    // Side 2's weapon kinds take the menu's place under game flag 3438.
    if (gWeaponKindMenusOn()) return gWeaponKindCommandMenu();
    FrameStart(*u, g_CommandMenuState);
    // FrameStart runs before this on each menu frame, while Prepare runs just at step 0. Handle
    // needs the prepared lists, so the order must stay.
    if (W().mMenuStep == 0) Prepare(*u);
    if (!Handle(*u)) DrawMenu(*u, g_CommandMenuState);
}

void gUnitCommandShortcut(int32_t kind) {
    clsCharacter* u = Acting();
    stcBattleWork& w = W();
    stcCommandMenuState& s = g_ShortcutMenuState;
    if (u == nullptr) {
        gPopBattlePhase();
        return;
    }
    FrameStart(*u, s);
    // Spreads the work over three frames: the move range, then the skill list for kind 0, then the
    // lists for kind 1 followed at once by the command itself.
    switch (w.mMenuStep) {
    case 0: RebuildMoveRange(*u); w.mMenuStep = 1; return;
    case 1:
        if (kind == 0) gListCommandSkills(*u, s);
        w.mMenuStep = 2;
        return;
    case 2:
        if (kind == 1) {
            if (Kind1(*u)) ListPartners(*u);
            else gCollectLiftCandidates(u->mUnitIndex);
        }
        // Set before the command runs. A later frame that still finds step 3 returns at default,
        // so the command is not carried out twice.
        w.mMenuStep = 3;
        break;
    default: return;
    }
    bool done = false;
    if (kind == 0) {
        // The conditions of menu entry 3, tested on the shortcut's own state, since
        // gIsCommandEntryUsable reads the menu's.
        if (u->mMenuTestArea10() && s.mUsableSkillCount > 0 && s.mSkillsUsable == 1) {
            gPlaySe(kSeDecide);
            gPrepareTargetMove(*u);
            w.mLinkCount = 0;
            u->mCommandWords2[0] = u->mCommandWords2[1] = 0;
            gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
            done = true;
        }
    } else {
        s.mOnStartMarker = g_MapGimmicks.mIsStartMarkerOnCell(u->mCellX, u->mCellZ) ? 1 : 0;
        const bool usable = Kind1(*u) || (s.mOnStartMarker == 0 && u->mMenuTestFlag3402());
        if (usable) done = LiftThrowOrLink(*u);
    }
    // A command that did something has pushed its own phase; a refused one must leave the
    // shortcut's phase here, or later frames would stay in it doing nothing.
    if (!done) {
        gPopBattlePhase();
        gPlaySe(kSeRefused);
        gSetDirectionInputMode(1);
    }
}

// ---------------------------------------------------------------- lists

int32_t gGetTowerAttackRange(int32_t n, const stcMagicDatRow* skillRow) {
    // Without flag 3609 the range grows with the tower: a size of 2 reaches 3. With the flag,
    // skill rows 955 and 956 go by the steps below, where a size of 6 reaches 3, and everything
    // else gets 2 up to size 3 and 3 above it.
    if (!Flag(3609)) return n + 1;
    if (skillRow != nullptr) {
        const int32_t id = gMagicRowId(skillRow);
        if (id == 955 || id == 956) {
            if (n < 4) return 1;
            if (n == 4) return 2;
            if (n <= 6) return 3;
            if (n <= 8) return 4;
            if (n == 9) return 5;
            return 6;
        }
    }
    return n <= 3 ? 2 : 3;
}

// Appends to the slot's list without clearing it, so the caller resets the count before the first
// pass. Targets end up ordered by pass, then by unit index, and the capacity test covers all
// passes together.
void gCollectAttackTargetsPass(int32_t unit, int32_t range, bool objectPass, int32_t pass, int32_t slot) {
    const clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || slot < 0 || slot > 1) return;
    stcBattleWork& w = W();
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (w.mAttackTargetCounts[slot] >= kBattleUnitCount) return;
        if (gCanAttackTarget(*u, g_BattleUnits[i], range, objectPass, pass, slot))
            w.mAttackTargets[slot][w.mAttackTargetCounts[slot]++] = static_cast<int16_t>(i);
    }
}

void gCollectAttackTargets(int32_t unit, int32_t slot) {
    const clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || slot < 0 || slot > 1) return;
    int32_t range = 0;
    bool objectScan = false;
    const int32_t tower = TowerSize(*u);
    const int32_t adjacent = gSumAdjacentAllyPassiveValue(u, 862);
    // A tower takes precedence over equipment and class: its size alone sets the range, and the
    // adjacent allies' bonus is not added.
    if (tower > 0) {
        range = gGetTowerAttackRange(tower, nullptr);
        objectScan = true;
    } else if (u->mCanUseLinkAction() && u->mRecord != nullptr) {
        const stcItemWork& item = u->mRecord->equip[slot];
        range = gItemRangeByte(item);
        // Item kinds 1 to 7 add the value of passive skills 41 to 47, so kind 3 uses skill 43. The
        // adjacent bonus is tied to the same test and does not count for other kinds.
        if (item.mIsKind1To7()) range += u->mRecord->mGetPassiveSkillValue(item.kind + 40) + adjacent;
    } else {
        range = (u->mRecord != nullptr ? u->mRecord->classByte424 : 0) + adjacent;
    }
    // Keeps the range within 1 to 9: a sum of 0 becomes 1 and a sum of 12 becomes 9.
    range = range < 1 ? 1 : (range > 9 ? 9 : range);
    W().mAttackTargetCounts[slot] = 0;
    for (int32_t pass = 0; pass < 4; ++pass) gCollectAttackTargetsPass(unit, range, objectScan, pass, slot);
}

namespace {

// A gimmick of the kinds that pin a unit down stands on the unit's cell.
bool LiftBlockedByGimmick(const clsCharacter& c) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    return g.mIsOtherOnCell(c.mCellX, c.mCellZ) || g.mIsKind11OnCell(c.mCellX, c.mCellZ) ||
           g.mIsKind12OnCell(c.mCellX, c.mCellZ) || g.mIsSubOnCell(c.mCellX, c.mCellZ);
}

}  // namespace

void gCollectLiftCandidates(int32_t unit) {
    const clsCharacter* lifter = gGetBattleUnit(unit);
    stcBattleWork& w = W();
    w.mLiftCandidateCount = w.mLiftObjectFlagCount = 0;
    if (lifter == nullptr) return;
    const int32_t reach = lifter->mGetThrowReach();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& c = g_BattleUnits[i];
            // Pass 0 skips units of the lifter's own side and pass 1 skips the rest, so candidates
            // of other sides come first in the list.
            if (!c.mIsActive() || &c == lifter || (c.mSide == lifter->mSide) != (pass == 1)) continue;
            if (c.mRecord != nullptr && gGetCharacterLifeState(c.mRecord) == 2) continue;
            const bool object = c.mObjectKind != 0;
            // A carried unit cannot be lifted from its carrier, but a carried object stays
            // eligible.
            if (!object && c.mCarriedBy >= 0) continue;
            if (gCannotBeLifted(c) || gUnitsOverlap(c, *lifter)) continue;
            if (LiftBlockedByGimmick(c)) continue;
            // The cast drops the fraction towards zero, so with a reach of 3 a height difference
            // of 3.9 up or down still passes.
            const int32_t dh = static_cast<int32_t>(c.mPos[1] - lifter->mPos[1]);
            if (dh < -reach || dh > reach) continue;
            if (gIsUnitKeyQueued(i) || !gUnitsWithinDistance(*lifter, c, 1)) continue;
            // A unit belongs to one of the two passes by its side, so it is listed at most once.
            // The flag on the next line is stored at the same index and must be added together
            // with it.
            w.mLiftCandidates[w.mLiftCandidateCount++] = static_cast<int16_t>(i);
            w.mLiftObjectFlags[w.mLiftObjectFlagCount++] = static_cast<int16_t>(object && gIsObjectStack(&c) ? 1 : 0);
        }
    }
}

// Called before phase 1600 is pushed, so the range of 3 and direction input mode 1 are already set
// when that phase starts.
void gPrepareReturnAllyCommand() {
    gSetDirectionInputMode(1);
    W().mRange = 3;
}

void gPrepareObjectSwapCommand() {
    gSetDirectionInputMode(1);
    W().mRange = 3;
}

void gPrepareScriptCommand() {}

int64_t gMergedSpSteps(int64_t sp, int64_t maxSp) {
    // Adding 0.99 before the cast rounds up: a maximum of 1000 gives 150, and 101 gives 15.15,
    // which becomes 16.
    int64_t step = static_cast<int64_t>(static_cast<double>(maxSp) * 15.0 / 100.0 + 0.99);
    // A maximum of 0 would give a step of 0 and a division by zero below.
    if (step < 1) step = 1;
    if (sp <= 0) return 0;
    // A step begun counts as a whole one: with a step of 150, 150 SP give 1 and 151 give 2.
    return (sp + step - 1) / step;
}
