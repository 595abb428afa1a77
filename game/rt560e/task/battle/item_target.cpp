/*
 * Runs the battle phase in which the acting unit picks a target for an item from the bag. Each
 * call of gBattlePhaseItemTarget draws the view, moves the cursor and then answers decide or
 * cancel. Kinds 20, 27, 28 and 29 take effect at once through UseAtOnce, which clears the phases
 * back to the field, while kind 21 only pushes the steal phase on top. The acting unit, the bag
 * index, the range and the pointed unit come from g_BattleWork. The value passed in is handed back
 * unless the user has passive skill 626, which replaces it.
 */
#include "game/rt560e/task/battle/item_target.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/battle/field/item_effects.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/item_commands.h"

namespace {

constexpr int32_t kItemDecide = 8, kItemCancel = 7;
constexpr uint32_t kItemRightPress = 0x400;
constexpr int32_t kItemSeDecide = 1, kItemSeCancel = 3, kItemSeRefused = 4;
// Reserve bytes of the record (see combat_helpers.cpp for 22-24).
constexpr int32_t kUsedItemMarkByte = 25;
// The THIEF.dat row's name: no layout is given for the row; the text is read
// bounded by the row.
constexpr int32_t kThiefRowName = 2;

bool ItemNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }

// A unit without a record counts as an object, so a caller that rejects objects may read the
// record afterwards.
bool IsObjectUnit(const clsCharacter& u) { return u.mRecord == nullptr || gIsObjectUnit(u.mRecord); }

// Three separate blocks of five ids: 7005 and 7011 match, 7006 to 7010 do not.
bool IsPercentHealId(int32_t id) {
    return (id >= 7001 && id <= 7005) || (id >= 7011 && id <= 7015) || (id >= 7021 && id <= 7025);
}

// The status-ailment flags the ids 2040 and 2051 clear: statuses 1-5 with
// their turn counters.
void ClearAilments(stcCharaRecord& r) {
    for (int32_t k = 1; k <= 5; ++k) {
        r.statusValue[k] = 0;
        r.statusTurns[k] = 0;
    }
}

// Counts active units with hp left, of the same origin as u and within distance 1, leaving out u
// itself. The caller must pass a unit that has a record.
int32_t LivingSideUnitsBeside(const clsCharacter& u) {
    int32_t n = 0;
    for (const clsCharacter& other : g_BattleUnits) {
        if (&other == &u || !other.mIsActive() || other.mRecord == nullptr || other.mRecord->hp <= 0) continue;
        if (other.mRecord->origin == u.mRecord->origin && gUnitsWithinDistance(u, other, 1)) ++n;
    }
    return n;
}

// The effect of the item on one unit; `first` is the chosen target (the
// announcement, the special ids and the skill-689 part).
void Apply(clsCharacter& u, clsCharacter& t, stcItemWork& item, int32_t bonus, bool first) {
    const int32_t id = item.itemId;
    switch (item.kind) {
    case 27:
        // Ids 7102 here and 7101 below go through their own calls and act on the chosen target
        // only; for a neighbour they do nothing.
        if (id == 7102) {
            if (first) gItemAddCounterFixed(&t, &item, true);
        } else {
            gItemAddCounter(&u, &t, &item, bonus, first);
        }
        break;
    case 28:
        if (id == 7101) {
            if (first) gItemAddLevels(&t, &item, true);
        } else {
            gItemAddExp(&u, &t, &item, bonus, first);
        }
        break;
    case 29: gItemAddStats(&t, &item, bonus, first); break;
    default:
        if (IsPercentHealId(id)) {
            gItemHealPercent(&u, &t, &item);
        } else {
            int32_t extra = 0;
            if (first) {
                // Skill 689 counts once per living ally beside the user, up to 100 in all: a value
                // of 15 with three allies adds 45, a value of 30 with four would be 120 and adds
                // 100. Neighbours of the target do not get this part.
                const int64_t v = passive::Val(u.mRecord, 689) * LivingSideUnitsBeside(u);
                extra = static_cast<int32_t>(v < 100 ? v : 100);
            }
            gItemHeal(&u, &t, &item, bonus + extra);
        }
        break;
    }
    // Tested outside the switch, so the ailments are cleared in addition to whatever the kind did.
    if (id == 2040 || id == 2051) ClearAilments(*t.mRecord);
}

// Refuses the two special ids on a record already at its cap: 7101 needs a level of 9998 or less,
// 7102 needs 9999998 points or less. Other ids pass.
bool LevelTestsPass(const stcItemWork& item, const stcCharaRecord& r) {
    if (item.itemId == 7101 && r.level > 9998) return false;
    if (item.itemId == 7102 && r.points > 9999998u) return false;
    return true;
}

// Spends the action and uses the item up. Both units must have records, and item must be the bag
// slot at w.itemIndex, since it is rewritten or removed in place.
int32_t UseAtOnce(clsCharacter& u, clsCharacter& t, stcItemWork& item, int32_t value) {
    stcBattleWork& w = g_BattleWork;
    stcCharaRecord& rt = *t.mRecord;
    gRecordUsedItemMark(rt, 0) = 1;
    gRecordUsedItemMark(rt, 1) = 1;
    u.mTurnState = 2;
    if (u.mMoveState == 1) u.mMoveState = 2;
    u.mAddActionCount(-1);
    const int32_t bonus = gGetArmySkillValue(u.mRecord, 707) != 0 ? 100 : 0;
    gPlayVoiceKind4(u.mGetModelNumber(), u.mRecord->variant, 128, -1);
    Apply(u, t, item, bonus, true);

    // The units beside the target get what the item did before it turned
    // into its emptied form, not what the emptied form would do.
    stcItemWork* used = new (std::nothrow) stcItemWork(item);
    bool transformed = false;
    // These two ids stay in the bag as another item: 2002 becomes 2001 and 2012 becomes 2011, with
    // the old rank plus 1000. The slot is then registered again and must not be removed below.
    if (item.kind == 20 && (item.itemId == 2002 || item.itemId == 2012)) {
        const uint16_t emptied = item.itemId == 2002 ? 2001 : 2011;
        item.mCreate(emptied, item.mGetRank() + 1000, 0);
        gChoiceWindowHooks().mRegisterItem(&item);
        transformed = true;
    }
    // Skill 626 spreads the item to units beside the target. The incoming value is dropped and
    // rebuilt as 120 for each unit reached, so two neighbours return 240 and none returns 0. If
    // the copy could not be allocated, the spread is skipped and the value stays.
    if (gHasPassiveSkill(u.mRecord, 626) && used != nullptr) {
        value = 0;
        for (clsCharacter& other : g_BattleUnits) {
            // The target was served already, and carried units are left out. The tests below admit
            // only records of origin 0 that are neither objects nor in the excluded class
            // families.
            if (&other == &t || !other.mIsActive() || other.mCarriedBy >= 0) continue;
            const stcCharaRecord* r = other.mRecord;
            if (r == nullptr || r->origin != 0 || r->mIsClassFamily370or523() || gIsObjectUnit(r)) continue;
            if (!gUnitsWithinDistance(t, other, 1)) continue;
            // Neither id has an effect on neighbours, so they must not add 120 either.
            if (used->itemId == 7101 || used->itemId == 7102) continue;
            Apply(u, other, *used, bonus, false);
            value += 120;
        }
    }
    delete used;
    // The removal comes last because item refers to this very slot; anything that still reads it
    // has to run before.
    if (!transformed) gRemoveItem(kItemListBag, w.itemIndex);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    return value;
}

void DrawStealWindow(clsCharacter& u, clsCharacter& t, const stcItemWork& item) {
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    // The fifth row needs another unit as target, passive skill 408 on the user and a valid thief
    // row. mThiefRow counts from 1, so 0 means no row and the table is read at mThiefRow - 1.
    const bool extra = &t != &u && gHasPassiveSkill(u.mRecord, 408) && t.mThiefRow > 0 &&
                       t.mThiefRow <= g_ThiefSkillDat.mCount;
    const int32_t rows = extra ? 5 : 4;
    // The height follows the row count: five rows give 28 * 5 + 12 = 152.
    gDrawWindowFrame(48, 67, 35, 404, 28 * rows + 12, 7);
    const int32_t bonus = gStealItemBonus(item);
    const char* percent = gGetText(80467);
    char line[64];
    for (int32_t i = 0; i < 4; ++i) {
        const stcItemWork& entry = t.mRecord->equip[i];
        hooks.mItemName(&entry, 58, 73 + 28 * i, 20, 0);
        // An empty slot keeps its line in the window but shows no chance.
        if (entry.itemId == 0) continue;
        std::snprintf(line, sizeof line, "%2d%s", gGetStealChance(u, t, i, bonus, &item), percent ? percent : "");
        gDrawText(442 - gGetTextWidth(line, 1.0f), 73 + 28 * i, 20, g_UiColorBase, line, 0, 0);
    }
    if (extra) {
        const uint8_t* row = g_ThiefSkillDat.mRows[t.mThiefRow - 1].mBytes;
        char name[72];
        int32_t n = 0;
        // The name starts at byte 2 and may lack a terminator within the row. Reading stops after
        // 68 characters at byte 69, which leaves room in the buffer for the closing zero.
        while (n < 70 - kThiefRowName && n < 71 && row[kThiefRowName + n] != 0) {
            name[n] = static_cast<char>(row[kThiefRowName + n]);
            ++n;
        }
        name[n] = '\0';
        // 185 is 73 + 28 * 4, the line after the four equipment slots.
        gDrawText(58, 185, 20, g_UiColorBlue, name, 0, 0);
        std::snprintf(line, sizeof line, "%2d%s", gGetStealChance(u, t, 4, bonus, &item), percent ? percent : "");
        gDrawText(442 - gGetTextWidth(line, 1.0f), 185, 20, g_UiColorBase, line, 0, 0);
    }
}

}  // namespace

// Hands out a reference into the record's reserve bytes, so callers can assign through it: byte 25
// for which = 0, byte 26 for any other value.
uint8_t& gRecordUsedItemMark(stcCharaRecord& r, int32_t which) {
    return r.reserve[kUsedItemMarkByte + (which != 0 ? 1 : 0)];
}

int32_t gBattlePhaseItemTarget(int32_t value) {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* up = gGetBattleUnit(w.activeUnit);
    // An index outside the 64 bag slots gives null, and the phase then closes before anything is
    // drawn.
    stcItemWork* item = w.itemIndex >= 0 && w.itemIndex < 64 ? &g_GameWork.bag[w.itemIndex] : nullptr;
    if (up == nullptr || up->mRecord == nullptr || item == nullptr) {
        gPopBattlePhase();
        return value;
    }
    clsCharacter& u = *up;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    clsCharacter* t = w.cursorUnit >= 0 ? gGetBattleUnit(w.cursorUnit) : nullptr;
    // A unit without a record is treated as no target, so the code below can read t->mRecord
    // freely.
    if (t != nullptr && t->mRecord == nullptr) t = nullptr;
    if (t != nullptr) {
        gBattleTaskHooks().mDrawUnitSummary(48, 321, w.cursorUnit, 0);
        hooks.mUnitCommitteeIcons(48 + 48, 281, t);
    }
    hooks.mTopHelpBar(gGetText(30021), g_UiColorBase);
    // An open popup stops the cursor and, further down, the buttons, while the overlay and windows
    // are still drawn.
    const bool held = gCursorServices().mOpenPopups() > 0;
    gReadCameraRotateInput();
    if (!held) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    const int32_t range = w.itemRange;
    gClearRangeOverlay();
    gMarkSelectableCells(u, range, false, 1, 1);

    if (item->kind == 21 && t != nullptr && !IsObjectUnit(*t)) DrawStealWindow(u, *t, *item);
    else if (item->kind != 21) gDrawCellEffectInfo(67);
    if (held) return value;

    // Cells are 12 units wide, so position 30 lies in cell 2. The distance is counted in steps
    // along the two axes: from cell (2, 3) to (4, 4) it is 3.
    const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f), cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
    const int32_t d = std::abs(u.mCellX - cx) + std::abs(u.mCellZ - cz);
    if (ItemNewPress(kItemDecide) || hooks.mMouseOverCursorCell()) {
        gDisableInputThisFrame();
        g_Cursor.mDragging = 0;
        gSnapToCellCentre(&g_Cursor);
        const int32_t kind = item->kind;
        // These kinds may also be used on the user itself, at distance 0. Refusals only play a
        // sound, so the player can choose again.
        if (kind == 20 || kind == 27 || kind == 28 || kind == 29) {
            if (t != nullptr && d <= range && !IsObjectUnit(*t) && LevelTestsPass(*item, *t->mRecord))
                return UseAtOnce(u, *t, *item, value);
            gPlaySe(kItemSeRefused);
        } else if (kind == 21) {
            // Stealing from oneself is refused. The item is not consumed here, and this phase
            // stays underneath the steal phase.
            if (t == nullptr || d > range || t == &u || IsObjectUnit(*t)) {
                gPlaySe(kItemSeRefused);
            } else {
                gPlaySe(kItemSeDecide);
                gPushBattlePhase(BATTLE_PHASE_STEAL);
                gSetDirectionInputMode(2);
            }
        } else {
            gPlaySe(kItemSeRefused);
        }
        return value;
    }
    if (ItemNewPress(kItemCancel) || gCursorServices().mMouseButtons(kItemRightPress)) {
        gDisableInputThisFrame();
        g_Cursor.mDragging = 0;
        gPlaySe(kItemSeCancel);
        gPopBattlePhase();
        // The cursor goes back to the acting unit, which may be far from where the player left it.
        gCallMoveTo(&g_Cursor, u.mPos[0], u.mGroundY, u.mPos[2], 15.0f);
        gSetDirectionInputMode(2);
    }
    return value;
}
