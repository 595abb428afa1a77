// Phase 72: the steal list of a thief using a steal item on a target.

#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "game/rt560e/game/battle/battle_challenge.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/level_up_display.h"
#include "game/rt560e/task/battle/item_commands.h"
#include "game/rt560e/task/battle/unit_panel.h"

namespace {

constexpr int32_t kStealDecide = 8, kStealCancel = 7, kStealUp = 3, kStealDown = 1;
constexpr uint32_t kStealLeftPress = 0x1, kStealRightPress = 0x400;
constexpr int32_t kStealSeDecide = 1, kStealSeCursor = 2, kStealSeCancel = 3, kStealSeRefused = 4;
constexpr int32_t kStealSeSuccess = 15, kStealSeMiss = 12, kStealSeChallenge = 25;
// What a robbed target shows: quad 32 at its position (its frames and
// release as the other one-shot quads of the battle), and on a 2D animation
// motion 118 for 60 frames.
constexpr int32_t kStealQuad = 32, kStealQuadFrames = 60;
constexpr int32_t kStealReactMotion = 118, kStealReactFrames = 60;

bool StealNew(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool StealHeldOrNew(int32_t b) { return gIsButtonPressed(b, 0) != 0; }

// The row's name, cut at its field's end.
void ThiefRowName(const uint8_t* row, char* out, size_t room) {
    // Besides a zero byte two limits end the copy: the end of out, less one place for the
    // terminator, and the end of the row at kThiefRowSize, so a name that fills its field without
    // a zero is not read past the row. With the 72 byte buffers used here at most 71 bytes of the
    // name are kept.
    size_t n = 0;
    while (n + 1 < room && kThiefRowName + n < kThiefRowSize && row[kThiefRowName + n] != 0) {
        out[n] = static_cast<char>(row[kThiefRowName + n]);
        ++n;
    }
    out[n] = '\0';
}


void ShowMessage(const char* title, const char* line) {
    gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 2, 120, g_UiColorBase, title, line, 0);
}

// The fifth row's stat, experience or money, moved from target to thief.
void StealFromRow(clsCharacter& thief, clsCharacter& target, stcStealOutcome& out) {
    stcCharaRecord& rt = *target.mRecord;
    stcCharaRecord& ru = *thief.mRecord;
    const uint8_t* row = gThiefRowOfWord(target.mThiefRow);
    if (row == nullptr) return;
    const int32_t kind = row[kThiefRowStatKind];
    // A row of another kind takes nothing: the word stays with the target.
    if (!(kind <= 7 || kind == 10 || kind == 11)) return;
    out.mTaken = true;
    out.mStatKind = kind;
    // Clearing the word takes the fifth row off the target, so it can be stolen only once. The row
    // pointer stays usable below because it points into the table of g_ThiefSkillDat, not into the
    // target.
    target.mThiefRow = 0;
    char rowName[72];
    ThiefRowName(row, rowName, sizeof rowName);
    char title[256];
    gFormatMessageV(title, sizeof title, gGetText(60102), rt.name, rowName);
    char line[256];
    if (kind <= 7) {
        const int64_t amount = gStealStatAmount(thief, target, kind);
        int64_t& from = rt.stat[8 + kind];
        // A theft never brings the target's stat below 1. With an amount of 7, a stat of 10 loses
        // 7 and keeps 3, a stat of 5 loses 4 and keeps 1, and a stat of 1 loses nothing.
        const int64_t taken = from - amount < 1 ? (from > 1 ? from - 1 : 0) : amount;
        from -= taken;
        const int64_t before = ru.stat[8 + kind];
        ru.stat[8 + kind] += taken;
        gRecalcCharacter(&ru, 0, 0);
        out.mAmount = taken;
        // The line shows how far the thief's stat has moved once gRecalcCharacter has run, while
        // out.mAmount keeps what was taken from the target.
        gFormatMessageV(line, sizeof line, gGetText(60100), ru.name, gGetText(80584 + kind),
                        static_cast<int64_t>(ru.stat[8 + kind] - before));
    } else if (kind == 10) {
        const int64_t amount = rt.mCalcExpForDefeat() / 2;
        // The thief's level-up shows when the amount covers what its next
        // level still needs; at the top level there is no next one.
        if (ru.level < 9999 && amount >= gGetExpForLevel(ru.classRow, ru.level + 1) - ru.exp) {
            out.mLevelUpShown = true;
            gShowLevelUpDisplay(thief, 1);
        }
        ru.mAddExp(amount, 1.0f);
        gRecalcCharacter(&ru, 0, 0);
        out.mAmount = amount;
        std::snprintf(line, sizeof line, "%s%lld", gGetText(50191), static_cast<long long>(amount));
    } else {
        const int64_t amount = rt.mCalcPointsForDefeat() / 2;
        g_GameWork.mAddMoney(amount);
        out.mAmount = amount;
        gFormatMessageV(line, sizeof line, gGetText(60262), static_cast<int64_t>(amount));
    }
    ShowMessage(title, line);
}

// Needs rows from gStealRowCount for the same pair and a chosen row below it. Row 4 then occurs
// only with five rows, where the thief row is known to exist, and its bytes are read here without
// a null check.
void DrawStealList(clsCharacter& thief, clsCharacter& target, const stcItemWork& stealItem, int32_t rows) {
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    // The frame grows with the rows: 124 high for four of them, 152 for five.
    gDrawWindowFrame(48, 67, 35, 404, 28 * rows + 12, 7);
    const int32_t bonus = gStealItemBonus(stealItem);
    const char* percent = gGetText(80467);
    char line[64];
    for (int32_t i = 0; i < 4; ++i) {
        const stcItemWork& entry = target.mRecord->equip[i];
        hooks.mItemName(&entry, 58, 73 + 28 * i, 20, 0);
        // An empty slot keeps its line but shows no chance, so the line on screen and the
        // equipment index stay the same number.
        if (entry.itemId == 0) continue;
        std::snprintf(line, sizeof line, "%2d%s", gGetStealChance(thief, target, i, bonus, &stealItem), percent);
        // The text starts at 442 less its own width, so the percentages line up at their right
        // edge.
        gDrawText(442 - gGetTextWidth(line, 1.0f), 73 + 28 * i, 20, g_UiColorBase, line, 0, 0);
    }
    if (rows == 5) {
        char name[72];
        ThiefRowName(gThiefRowOfWord(target.mThiefRow), name, sizeof name);
        gDrawText(58, 185, 20, g_UiColorBlue, name, 0, 0);
        std::snprintf(line, sizeof line, "%2d%s", gGetStealChance(thief, target, 4, bonus, &stealItem), percent);
        gDrawText(442 - gGetTextWidth(line, 1.0f), 185, 20, g_UiColorBase, line, 0, 0);
    }
    const int32_t row = g_ItemCommandState.mStealRow;
    char help[256];
    if (row == 4) {
        char name[72];
        const uint8_t* r = gThiefRowOfWord(target.mThiefRow);
        ThiefRowName(r, name, sizeof name);
        const int32_t kind = r[kThiefRowStatKind];
        const int32_t kindText = kind <= 7 ? 80584 + kind : kind == 10 ? 50190 : 80098;
        gFormatMessageV(help, sizeof help, gGetText(60099), target.mRecord->name, name, gGetText(kindText));
        hooks.mTopHelpBar(help, g_UiColorBase);
        gBattleTaskHooks().mDrawUnitSummary(48, 321, target.mUnitIndex, 0);
        hooks.mUnitCommitteeIcons(48, 281, &target);
    } else if (target.mRecord->equip[row].itemId != 0) {
        const stcItemWork& entry = target.mRecord->equip[row];
        gFormatMessageV(help, sizeof help, gGetText(60101), target.mRecord->name, entry.name);
        hooks.mTopHelpBar(help, g_UiColorBase);
        hooks.mItemEntryPages(&entry, 48, 320, 20);
        hooks.mItemHelpLine(&entry, 477);
    } else {
        hooks.mTopHelpBar(gGetText(60127), g_UiColorBase);
    }
    gDrawCursorArrowColor(58, 73 + 28 * row, 19, g_UiColorBase, 0);
}

}  // namespace

const uint8_t* gThiefRowOfWord(int32_t word) {
    // The word counts from 1, with 0 for no row: word 1 is mRows[0], and the last valid word
    // equals mCount. Anything else gives null, as does a table that is not loaded.
    if (word <= 0 || g_ThiefSkillDat.mRows == nullptr || word > g_ThiefSkillDat.mCount) return nullptr;
    return g_ThiefSkillDat.mRows[word - 1].mBytes;
}

// The fifth row needs both sides: the thief must have the passive and the target's word must name
// a row. Once StealFromRow has cleared the word, the count falls back to 4.
int32_t gStealRowCount(const clsCharacter& thief, const clsCharacter& target) {
    const bool fifth = thief.mRecord != nullptr && gHasPassiveSkill(thief.mRecord, kThiefPassive) &&
                       gThiefRowOfWord(target.mThiefRow) != nullptr;
    return fifth ? 5 : 4;
}

// The smaller of two values: the thief's growth rate plus 5, and a drawn value built on the lower
// of the two levels. With a growth rate of 20, levels 30 and 90 and a draw of 25, the values are
// 25 and 2 + 10 + 2 = 14, so 14 is returned. Each call draws anew, so the amount must be taken
// once and kept, as StealFromRow does.
int64_t gStealStatAmount(const clsCharacter& thief, const clsCharacter& target, int32_t stat) {
    const int64_t growth = static_cast<int64_t>(thief.mRecord->growthRate[stat]) + 5;
    const int32_t a = thief.mRecord->level / 3, b = target.mRecord->level / 3;
    const int64_t drawn = gRand(31) / 10 + (a < b ? a : b) + 2;
    return growth < drawn ? growth : drawn;
}

int32_t gStealItemBonus(const stcItemWork& item) {
    // The stat is wider than the result, so it is held between 0 and the largest 32 bit value
    // before the cast; a negative stat gives no bonus.
    return static_cast<int32_t>(item.stat[6] > 2147483647 ? 2147483647 : item.stat[6] < 0 ? 0 : item.stat[6]);
}

// Carries out a steal that has already succeeded; the chance is rolled by gStealPhase. A missing
// record or a row outside 0 to 4 returns before anything is changed. After that check the steal
// item is used up and the steal counted, even if the slot turns out to be empty or the bag was
// full.
stcStealOutcome gApplySteal(clsCharacter& thief, clsCharacter& target, int32_t row, int32_t stealItem) {
    stcStealOutcome out;
    if (thief.mRecord == nullptr || target.mRecord == nullptr || row < 0 || row > 4) return out;
    // Whether the stolen item fits is judged on the bag as it was at the
    // attempt: a full bag keeps it out although the steal item leaves.
    const bool bagFull = gGetItemListCount(kItemListBag) >= kBagEntries;
    gRemoveItem(kItemListBag, stealItem);
    gCountSteal();
    gRecordSteal();
    if (row < 4) {
        stcItemWork& entry = target.mRecord->equip[row];
        if (entry.itemId == 0) return out;
        if (bagFull || gInsertItem(kItemListBag, &entry) < 0) {
            out.mBagFull = true;
        } else {
            out.mTaken = true;
            char line[256];
            gFormatMessageV(line, sizeof line, gGetText(80592), entry.name);
            gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 1, 90, g_UiColorBlue, line, nullptr, 0);
            // Rarity and item id are read from the slot itself, so the counting and the flags have
            // to come before entry.mClear.
            if (entry.rarity != 0) gCountRareItem();
            gCountItemObtained();
            gUpdateItemOwnedFlags();
            gSetItemLinkedFlag(entry.itemId, false);
            entry.mClear();
            int32_t points = 0;
            if (gCheckGameFlag(3434) != 0 && gMeetStealChallenge(target.mSide, &points)) {
                gAddModePoints(points);
                char met[128];
                gFormatMessageV(met, sizeof met, gGetText(60030), points);
                gChoiceWindowHooks().mMessageWindow(-1, 246, -1, 2, 150, g_UiColorBlue, gGetText(20128), met, 0);
                gPlaySe(kStealSeChallenge);
            }
        }
    } else {
        StealFromRow(thief, target, out);
    }
    // The target may have lost equipment or part of a stat, so its values are recalculated first,
    // and the weapon layers and the HP gauge are then set from the new state.
    gRecalcCharacter(target.mRecord, 0, 0);
    target.mSetWeaponLayers(false);
    target.mSetHpGauge(target.mRecord->hp, 0);
    const float at[3] = {target.mPos[0], target.mPos[1] - 6.0f, target.mPos[2]};
    gEffectQuad(kStealQuad, at, nullptr, nullptr, 0, nullptr, 100, 0, 0, kStealQuadFrames, 1);
    gPlaySe(kStealSeSuccess);
    if (target.mHas2DAnimation()) {
        target.mMotionTimer = kStealReactFrames;
        target.mRequestMotion(kStealReactMotion);
        target.mStepTurn(&g_GameCamera);
        target.mAnim->mChangeAnimation(target.mMotionId, false, 0);
    }
    return out;
}

// Runs once a frame while the list is open. It checks the units and the steal item, moves the
// chosen row by pointer or buttons, then handles cancel and decide, and draws the list only if
// neither of them left the phase. The chosen row is kept in g_ItemCommandState between frames and
// goes back to 0 on every way out, so that the next list opens at the top.
void gStealPhase() {
    stcBattleWork& w = g_BattleWork;
    stcItemCommandState& s = g_ItemCommandState;
    clsCharacter* thief = gGetBattleUnit(w.activeUnit);
    clsCharacter* target = gGetBattleUnit(w.cursorUnit);
    stcItemWork* stealItem = w.itemIndex >= 0 && w.itemIndex < 64 ? &g_GameWork.bag[w.itemIndex] : nullptr;
    if (thief == nullptr || target == nullptr || thief->mRecord == nullptr || target->mRecord == nullptr ||
        stealItem == nullptr) {
        s.mStealRow = 0;
        gPopBattlePhase();
        return;
    }
    // 1.
    const int32_t rows = gStealRowCount(*thief, *target);
    // The row was kept from an earlier frame, and the list can be four or five rows long, so it is
    // checked against this pair's count before it is used as an index.
    if (s.mStealRow < 0 || s.mStealRow >= rows) s.mStealRow = 0;
    // 2.
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    const bool press = gCursorServices().mMouseButtons(kStealLeftPress);
    bool pointerDecide = false;
    for (int32_t i = 0; i < rows; ++i) {
        // Row i covers the 28 pixels from 67 + 28 * i, so the rows never overlap and at most one
        // matches. A y of 130 is in row 2, which runs from 123 to 150. A press counts as a
        // decision only on a row.
        if (mx < 48 || mx >= 444 || my < 67 + 28 * i || my >= 95 + 28 * i) continue;
        if (i != s.mStealRow) gPlaySe(kStealSeCursor);
        s.mStealRow = static_cast<int16_t>(i);
        pointerDecide = press;
    }
    if (StealHeldOrNew(kStealUp)) {
        s.mStealRow = static_cast<int16_t>(s.mStealRow == 0 ? rows - 1 : s.mStealRow - 1);
        gPlaySe(kStealSeCursor);
        // Resetting on arrival at the top row keeps a held button from running on around the list;
        // a further press then wraps to the last row. The bottom row is handled the same way
        // below.
        if (s.mStealRow == 0) gResetButtonStates();
    } else if (StealHeldOrNew(kStealDown)) {
        s.mStealRow = static_cast<int16_t>(s.mStealRow == rows - 1 ? 0 : s.mStealRow + 1);
        gPlaySe(kStealSeCursor);
        if (s.mStealRow == rows - 1) gResetButtonStates();
    }
    // 3.
    if (StealNew(kStealCancel) || gCursorServices().mMouseButtons(kStealRightPress)) {
        // Input is switched off for the rest of the frame so that the same press is not taken
        // again by the phase returned to.
        gDisableInputThisFrame();
        s.mStealRow = 0;
        gSetDirectionInputMode(1);
        gPlaySe(kStealSeCancel);
        gPopBattlePhase();
        return;
    }
    // 4.
    if (StealNew(kStealDecide) || pointerDecide) {
        gDisableInputThisFrame();
        const int32_t row = s.mStealRow;
        // Only the four equipment rows can be empty. Such a choice is refused at no cost: the list
        // stays open and neither the action nor the steal item is spent.
        if (row != 4 && target->mRecord->equip[row].itemId == 0) {
            gPlaySe(kStealSeRefused);
        } else {
            gPlaySe(kStealSeDecide);
            gSetDirectionInputMode(1);
            // The turn is spent before the roll, so a miss costs the action as well.
            thief->mTurnState = 2;
            if (thief->mMoveState == 1) thief->mMoveState = 2;
            thief->mAddActionCount(-1);
            // stealItem points into the bag, and gApplySteal removes that entry, so the chance has
            // to be worked out first and the pointer is not used afterwards.
            const int32_t chance = gGetStealChance(*thief, *target, row, gStealItemBonus(*stealItem), stealItem);
            // With a chance of 30, draws below 30 succeed. A miss does not reach gApplySteal, so
            // the steal item stays in the bag and no steal is counted.
            if (gRand(100) < chance) {
                gApplySteal(*thief, *target, row, w.itemIndex);
            } else {
                const float at[4] = {target->mPos[0], target->mPos[1], target->mPos[2], 0.0f};
                gPopDamageNumber(2, 0, at, 0, target);
                gPlaySe(kStealSeMiss);
            }
            // Unlike cancel, which pops back to the phase before, a finished attempt goes to the
            // field phase.
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
            s.mStealRow = 0;
            return;
        }
    }
    // 5.
    DrawStealList(*thief, *target, *stealItem, rows);
}
