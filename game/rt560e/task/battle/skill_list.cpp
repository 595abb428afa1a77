/*
 * Runs two battle screens for the acting unit: the list of its usable skills and the grid that
 * picks an area step for a skill without a fixed attack map. Each call to either entry point
 * handles one frame, reading input first and drawing last; a cancel or a decision returns before
 * drawing. Decide turns the chosen slot into range, shape and height limits in g_BattleWork and
 * pushes the next phase, and the area grid then reads the slot and choice limit from there. The
 * list position lives in g_BattleMenuWork and is packed into g_BattleWork, so that cancelling a
 * linked action can bring it back.
 */
#include "game/rt560e/task/battle/skill_list.h"

#include <cstdio>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/geo_layout.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/geo_chain.h"

namespace {

// Rows on one page. The literal 12 in gSkillListWheel is two of these pages, so the two must
// change together.
constexpr int32_t kRows = 6;
constexpr int32_t kDecide = 8, kCancel = 7;
constexpr uint32_t kLeftButton = 1, kRightButton = 0x400, kWheelUp = 0x200000, kWheelDown = 0x400000;
constexpr int32_t kSeDecide = 1, kSeCursor = 2, kSeCancel = 3, kSeRefused = 4;
constexpr uint32_t kBlockedSkillText = 111023;
// The skill whose cost column shows an icon instead of a number.
constexpr int32_t kCostIconSkill = 13042;
// The list's drawing, as the status window's magic page draws its own.
constexpr int32_t kListLayer = 7;
// The same white in two forms: icons and gauge bars take the four components, numbers take the
// packed word, where 0x80 is 128 in each byte.
constexpr int32_t kListWhite[4] = {128, 128, 128, 128};
constexpr uint32_t kListPackedWhite = 0x80808080u;
constexpr int32_t kHeaderStripe[4] = {32, 16, 12, 32};
constexpr int32_t kListNumberFont = 10027;
// The SP icon and the separator between two numbers.
constexpr int32_t kSpIcon = 45, kSeparatorIcon = 12;
// The kind icon byte of an mskill.dat row.
constexpr size_t kSkillRowIconKind = 10;

stcBattleWork& W() { return g_BattleWork; }
clsCharacter* Acting() { return gGetBattleUnit(g_BattleWork.activeUnit); }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
// State 2 alone counts as a fresh press. The area grid accepts any nonzero state for its
// directions, so a state other than 2 can step the grid but cannot decide or cancel.
bool NewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool MouseMoved() { return gCursorServices().mMouseMoved(); }
bool MouseDown(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
bool PopupShown() { return gCursorServices().mOpenPopups() > 0; }

// Maps a list position to a magic slot of the record. gSkillList refills it on each call before
// Decide and DrawList index it with first row plus cursor row, so an index is good for the current
// frame's list.
int16_t g_ListSlots[kUsableSkillCapacity];

// The record stores learn ids, not skill ids, so a slot must pass through here before its skill is
// looked up in g_MagicDat. A null record or a slot out of range gives 0. DrawList hands the raw
// learn id to gFindSkillRow instead.
int32_t SkillIdOfSlot(const stcCharaRecord* r, int32_t slot) {
    if (r == nullptr || slot < 0 || slot >= kMagicCapacity) return 0;
    return gSkillIdFromLearnId(r->magicId[slot]);
}

// The buffer has room for as many entries as there are battle units. A negative count is turned
// into 0, so callers can test for a tower with a plain greater-than-zero.
int32_t TowerSize(const clsCharacter& u) {
    int32_t list[kBattleUnitCount];
    const int32_t n = u.mCollectTower(list);
    return n > 0 ? n : 0;
}

// Game flag 3400 makes the cost 0, which then holds for the usability test, the cost column and
// the SP taken by UseSkillAtOnce.
int64_t LevelOneCost(const stcCharaRecord* r, int32_t skillId) {
    if (Flag(3400) || r == nullptr) return 0;
    return r->mCalcSkillSpCost(static_cast<uint16_t>(skillId), 1);
}

// Applies the same tests as Decide, so a row drawn in the shade colour is one that Decide refuses.
// Keep the two in step.
bool Usable(const clsCharacter& u, int32_t skillId, int32_t tower) {
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    if (row == nullptr) return false;
    return u.mCanUseSkill(row->mBytes, LevelOneCost(u.mRecord, skillId), tower) && !gIsSkillBlockedHere(row);
}

bool OnSpecialCell(const clsCharacter&) {
    // The two cell bytes of the game work that name the map's special cell
    // are not laid out yet: no cell is special.
    return false;
}

void PutCursorOnUnit(const clsCharacter& u) { g_Cursor.mSetPosition(u.mPos[0], u.mPos[1], u.mPos[2]); }

// Undoes the latest linked action: the selection saved in mSavedSelection goes back field by
// field, the unit turns to its saved facing and its queued actions are dropped. The indices 0 to 7
// are a fixed layout that has to match whatever fills the array.
void RestoreLinkSelection(clsCharacter& u) {
    stcBattleWork& w = W();
    w.mHeightLimitUp = w.mSavedSelection[0];
    w.mHeightLimitDown = w.mSavedSelection[1];
    w.mSkillSlot = w.mSavedSelection[2];
    w.mRange = w.mSavedSelection[3];
    w.mAreaFacing = w.mSavedSelection[4];
    w.mAreaChoiceLimit = w.mSavedSelection[5];
    w.mRangeShape = w.mSavedSelection[6];
    w.mAreaChoice = w.mSavedSelection[7];
    PutCursorOnUnit(u);
    // Indexed by facing direction, in degrees; direction 3 is -90 rather than 270. The mask with 3
    // keeps the index inside the table.
    static const int32_t kAngles[4] = {0, 90, 180, -90};
    u.mSetFacing(kAngles[w.mAreaFacing & 3]);
    // Unpacks what Decide stored: the low half is the cursor row and the high half the first
    // visible row. A value of 0x0000000500000002 gives row 2 on a list that starts at entry 5.
    g_BattleMenuWork.mSkillListRow = static_cast<int32_t>(w.mSavedListCursor & 0xffffffff);
    g_BattleMenuWork.mSkillListFirst = static_cast<int32_t>(w.mSavedListCursor >> 32);
    // Repeats until the call reports nothing more to remove, since a unit can have several actions
    // queued.
    while (gRemoveActionByActor(u.mUnitIndex)) {
    }
    --w.mLinkCount;
    gSetDirectionInputMode(1);
}

// Cancel has three outcomes. With linked actions pending, the last one is undone and the phase
// popped. Otherwise the phase is popped when mShortcutKind is -1, and any other value clears the
// phases down to the field. A unit that can link but has no link yet also gets its turn state set
// back to 0 in these last two cases.
void CancelList(clsCharacter& u) {
    stcBattleWork& w = W();
    gDisableInputThisFrame();
    gPlaySe(kSeCancel);
    if (u.mCanUseLinkAction() && w.mLinkCount > 0) {
        RestoreLinkSelection(u);
        gPopBattlePhase();
        return;
    }
    if (u.mCanUseLinkAction() && w.mLinkCount == 0) u.mTurnState = 0;
    if (w.mShortcutKind == -1) {
        gPopBattlePhase();
    } else {
        gSetDirectionInputMode(1);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
}

// Skill 10901: the geo symbols are set down and the geo layout rolled again.
void UseSkillAtOnce(clsCharacter& u, int64_t cost) {
    stcCharaRecord* r = u.mRecord;
    u.mTurnState = 2;
    u.mAddActionCount(1);
    gPlaySe(110);
    // The camera's auxiliary value is its vertical shake: 8 over 15 frames.
    g_GameCamera.mShakeVertical(8.0f, 15);
    if (r != nullptr) {
        r->sp -= cost;
        r->mAddMagicUseExp(10901);
        gLevelUpMagic(r);
    }
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    for (clsCharacter& sym : g_BattleUnits) {
        // Only carried units of class group 48 are set down. The carry link is held on both sides,
        // so the carrier's mCarrying and the symbol's mCarriedBy must both go to -1.
        if (!sym.mIsActive() || sym.mRecord == nullptr || sym.mRecord->classGroup != 48 || sym.mCarriedBy < 0) continue;
        clsCharacter* carrier = gGetBattleUnit(sym.mCarriedBy);
        if (carrier != nullptr) {
            carrier->mCarrying = -1;
            carrier->mSetIdleMotion();
        }
        sym.mCarriedBy = -1;
    }
    // A nonzero block mode keeps the present layout. The height grid is rebuilt after the roll,
    // and a unit without a record rolls as level 1.
    if (g_GeoBlockMode == 0) {
        gRollGeoLayout(&g_HexMap, r != nullptr ? r->level : 1);
        gBuildCellHeightGrid(false);
    }
}

// The red popup of a refused skill that has a reason to tell.
void RefusedPopup(int32_t skillId, bool enoughSp) {
    // Skill 13202 explains itself only when the SP would have been enough; short of SP, the
    // refusal is just the sound. The other two show the popup whatever the SP.
    if ((skillId == 13202 && enoughSp) || skillId == 13132 || skillId == 13081)
        gBattleNoticeHooks().mWindow(gGetText(kBlockedSkillText), nullptr, -1, -1, -1, 90, kNoticeRed, 0);
}

// Checks the skill, then fills the selection fields for the phase it pushes. A skill with an
// attack map goes straight to targeting; one without goes to the confirm phase with a choice
// limit. Skill 10901 takes effect at once and needs no target.
void Decide(clsCharacter& u, int32_t slot, int32_t tower) {
    stcBattleWork& w = W();
    stcCharaRecord* r = u.mRecord;
    const int32_t skillId = SkillIdOfSlot(r, slot);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    const int64_t cost = LevelOneCost(r, skillId);
    // Written before the check, so a refused skill still becomes the current slot. The saved list
    // cursor, by contrast, is stored only once the skill is accepted.
    w.mSkillSlot = slot;
    if (row == nullptr || !u.mCanUseSkill(row->mBytes, cost, tower) || gIsSkillBlockedHere(row)) {
        gPlaySe(kSeRefused);
        RefusedPopup(skillId, r != nullptr && r->sp >= cost);
        return;
    }
    // Packs both list positions into one value for RestoreLinkSelection. The row passes through
    // uint32_t so that its sign cannot spread into the upper half.
    w.mSavedListCursor = static_cast<int64_t>(static_cast<uint32_t>(g_BattleMenuWork.mSkillListRow)) |
                         (static_cast<int64_t>(g_BattleMenuWork.mSkillListFirst) << 32);
    if (skillId == 10901) {
        g_BattleCommandSwitch = 1;
        UseSkillAtOnce(u, cost);
        return;
    }
    // These skills get their range with the skill level added, skip the move commit below, and
    // take their choice limit from the slot's own level.
    const bool placed = skillId == 960 || skillId == 10903 || skillId == 10905 || skillId == 10906 ||
                        skillId == 13081 || skillId == 13091 || skillId == 13092 || skillId == 13093 ||
                        skillId == 13101;
    if (placed && (skillId == 13081 || skillId == 13101) && OnSpecialCell(u)) {
        gPlaySe(kSeRefused);
        return;
    }
    gPlaySe(kSeDecide);
    w.mHeightLimitUp = row->mBytes[kMagicDatHeightUp];
    w.mHeightLimitDown = row->mBytes[kMagicDatHeightDown];
    // Zero means the skill has no fixed map and the player picks the area. Other ids count from 1
    // while mAreaChoice counts from 0, so id 5 is stored as 4.
    const int32_t areaId = gGetMagicAttackMapId(r, row);
    w.mRangeShape = gGetMagicRangeShapeForUnit(u, row);
    if (areaId != 0) {
        if (placed) {
            w.mRange = gGetMagicRangeForUnit(r, row) + (r != nullptr ? r->mGetSkillLevel(static_cast<uint16_t>(skillId)) : 0);
            if (skillId == 10906 && r != nullptr) w.mRange += r->mGetPassiveSkillValue(472);
        } else if (skillId / 10 == 95) {
            w.mRange = tower > 0 ? gGetTowerAttackRange(tower, row) : (r != nullptr ? r->classByte424 : 0);
        } else {
            w.mRange = gGetMagicRangeForUnit(r, row);
        }
        w.mAreaChoice = areaId - 1;
        // Where the menu's move test passes, the unit's present position becomes its home position
        // before the tactics map and move range are rebuilt for it.
        if (!placed && u.mMenuTestMove()) {
            u.mSetMoveMode(0);
            for (int32_t k = 0; k < 3; ++k) u.mHomePos[k] = u.mPos[k];
            g_TacticsMap.mBuildBasic(u, 0);
            gBuildUnitMoveRange(&g_HexMap, u, 0);
        }
        gPushBattlePhase(BATTLE_PHASE_TARGET_AREA);
        PutCursorOnUnit(u);
    } else {
        w.mRange = gGetFreeSkillRange(u, row);
        int32_t limit;
        if (placed) {
            limit = r != nullptr ? r->magicLevel[slot] : 0;
        } else {
            // Ordinary skills offer one step beyond their level: level 3 gives 4 choices. Flag
            // 4094 opens 9, and the cap below holds any result to 9, so level 12 also gives 9.
            limit = Flag(4094) ? 9 : (r != nullptr ? r->mGetSkillLevel(static_cast<uint16_t>(skillId)) : 0) + 1;
        }
        w.mAreaChoiceLimit = limit > 9 ? 9 : limit;
        w.mAreaChoice = 0;
        gPushBattlePhase(BATTLE_PHASE_SKILL_CONFIRM);
    }
    w.mAreaFacing = u.mGetFacingDirection();
}

// The SP window and, under it, the height limits of the skill under the
// cursor, at the right of the screen.
void DrawSideWindows(const clsCharacter& u, const stcMagicDatRow* row) {
    const bool english = gGetLanguageInfo() != nullptr && gGetLanguageInfo()->mTextLanguage == 0;
    // The English window is 10 wider and starts 10 further left, so the right edge stays at 912 in
    // both cases. Missing language info uses the narrower window.
    const int32_t x = english ? 738 : 748, width = english ? 174 : 164;
    gDrawWindowFrame(x, 27, 35, width, 40, 0);
    gDrawIcon(x + 10, 33, 20, kSpIcon, kListWhite, 100, kListLayer);
    gDrawNumberFont(kListNumberFont, x + width - 10, 33, 20, kListPackedWhite, u.mRecord != nullptr ? u.mRecord->sp : 0,
                    kListLayer);
    if (row == nullptr) return;
    stcSkillHeightLines lines{};
    gFormatSkillHeightLines(row, &lines);
    gDrawWindowFrame(x, 67, 35, width, lines.mWindowHeight, 0);
    gDrawText(x + 10, 73, 20, g_UiColorBase, lines.mUp, 7, 0);
    gDrawText(x + 10, 101, 20, g_UiColorBase, lines.mDown, 7, 0);
    if (lines.mWindowHeight > 68) gDrawText(x + 10, 129, 20, g_UiColorBase, gGetText(10330), 7, 0);
}

// Needs at least one entry and a cursor inside the list, because the row under the cursor is
// looked up without a check. gSkillList calls it only when the list is not empty.
void DrawList(const clsCharacter& u, int32_t entries, int32_t tower) {
    const stcBattleMenuWork& m = g_BattleMenuWork;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    const stcCharaRecord* r = u.mRecord;
    // A short list shrinks the frame and the scroll bar with it: 6 rows give a frame 201 high, 2
    // rows give 89.
    const int32_t rows = entries < kRows ? entries : kRows;
    gDrawWindowFrame(48, 27, 35, 554, rows * 28 + 33, 0);
    // The header stripe with the icons of the progress, level and SP columns.
    gDrawRect(52, 31, 34, 546, 21, kHeaderStripe, kListLayer);
    gDrawIcon(332, 33, 20, 54, kListWhite, 120, kListLayer);
    gDrawIcon(460, 33, 20, 43, kListWhite, 120, kListLayer);
    gDrawIcon(534, 33, 20, 45, kListWhite, 120, kListLayer);
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t slot = g_ListSlots[m.mSkillListFirst + k];
        const int32_t id = SkillIdOfSlot(r, slot);
        const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(id));
        char name[96];
        clsMagicDat::mGetDisplayName(row, name, sizeof name);
        const int32_t* colour = Usable(u, id, tower) ? g_UiColorBase : g_UiColorShade;
        const int32_t y = 57 + 28 * k;
        // A skill with an mskill.dat row shows its kind icon and level
        // badge with the name.
        const uint8_t* skillRow = r != nullptr ? gFindSkillRow(r->magicId[slot]) : nullptr;
        if (skillRow != nullptr) {
            hooks.mSkillNameWithIcon(58, y - 3, 20, skillRow[kSkillRowIconKind],
                                     r->mGetSkillLevel(static_cast<uint16_t>(id)), name, colour);
        } else {
            gDrawText(58, y - 3, 20, colour, name, 7, 0);
        }
        const stcSkillUseGauge gauge = gSkillUseGauge(r, slot);
        hooks.mGaugeBar(327, y + 9, 20, 128, gauge.mValue, gauge.mMax, kListWhite);
        // The x moves 16 per digit, 332 for one digit and 364 for three, while the level and cost
        // columns keep a fixed x.
        gDrawNumberFont(kListNumberFont, 316 + 16 * gCountDigits(gauge.mValue), y, 20, kListPackedWhite, gauge.mValue,
                        kListLayer);
        gDrawNumberFont(kListNumberFont, 476, y, 20, kListPackedWhite,
                        r != nullptr && slot >= 0 && slot < kMagicCapacity ? r->magicLevel[slot] : 0, kListLayer);
        if (id == kCostIconSkill) {
            gDrawIcon(552, y + 5, 20, 70, kListWhite, 100, kListLayer);
        } else {
            gDrawNumberFont(kListNumberFont, 576, y, 20, kListPackedWhite, LevelOneCost(r, id), kListLayer);
        }
    }
    gDrawScrollBar(602, 54, 20, 16, rows * 28, m.mSkillListFirst, kRows, entries);
    if (entries > kRows) hooks.mScrollArrows(48, 39, 554, rows * 28 + 33 - 12, m.mSkillListFirst, kRows, entries);
    gDrawCursorArrow(58, 54 + 28 * m.mSkillListRow, 19, 1);
    // The skill under the cursor: its magic window and the side windows.
    const int32_t slot = g_ListSlots[m.mSkillListFirst + m.mSkillListRow];
    const int32_t id = SkillIdOfSlot(r, slot);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(id));
    if (row != nullptr) hooks.mMagicInfoWindow(48, 242, r, row, r != nullptr ? r->mGetSkillLevel(static_cast<uint16_t>(id)) : 0);
    DrawSideWindows(u, row);
}

}  // namespace

// Moves by a whole page and stops at the ends. Going down, the last page is taken once a full next
// page would reach or pass the end: with 15 entries, first row 2 goes to 8, while 3 or more goes
// to 9. Going up from 4 gives 0.
int32_t gSkillListWheel(int32_t first, int32_t entries, bool down) {
    if (!down) return first - kRows < 0 ? 0 : first - kRows;
    if (first + 12 >= entries) return entries - kRows > 0 ? entries - kRows : 0;
    return first + kRows;
}

// Scales the pointer's offset in the bar to an entry, then limits it so the last page stays full.
// With 20 entries the bar is 168 high, so y 138 gives 84 * 20 / 168 = 10, and y 221 gives 19, cut
// to 14. An empty list returns early, which also avoids dividing by zero.
int32_t gSkillListBarFirst(int32_t pointerY, int32_t entries) {
    const int32_t rows = entries < kRows ? entries : kRows;
    if (rows <= 0) return 0;
    const int32_t first = (pointerY - 54) * entries / (28 * rows);
    const int32_t last = entries - rows;
    return first < 0 ? 0 : (first > last ? last : first);
}

// Shows progress inside the current level, not total experience: the level's threshold is taken
// off both numbers. If the thresholds were 100 and 150, 120 experience would read 20 of 50. A
// negative level counts as 0, and a null record or bad slot gives an empty gauge.
stcSkillUseGauge gSkillUseGauge(const stcCharaRecord* record, int32_t slot) {
    stcSkillUseGauge g{};
    if (record == nullptr || slot < 0 || slot >= kMagicCapacity) return g;
    const int32_t level = record->magicLevel[slot] < 0 ? 0 : record->magicLevel[slot];
    const int64_t here = gCalcQuadraticCost(level);
    g.mValue = static_cast<int64_t>(record->magicExp[slot]) - here;
    g.mMax = gCalcQuadraticCost(level + 1) - here;
    return g;
}

void gFormatSkillHeightLines(const stcMagicDatRow* row, stcSkillHeightLines* out) {
    *out = stcSkillHeightLines{};
    if (row == nullptr) return;
    const uint8_t up = row->mBytes[kMagicDatHeightUp], down = row->mBytes[kMagicDatHeightDown];
    // An upward limit of 99 replaces the number in both lines with text 600007, and the downward
    // byte is then not read. The window height doubles as a signal: DrawSideWindows adds its third
    // line only above 68.
    if (up == 99) {
        std::snprintf(out->mUp, sizeof out->mUp, "%s%s%s", gGetText(60372), gGetText(600007), gGetText(600006));
        std::snprintf(out->mDown, sizeof out->mDown, "%s%s%s", gGetText(60293), gGetText(600007), gGetText(600006));
        out->mWindowHeight = 68;
    } else {
        std::snprintf(out->mUp, sizeof out->mUp, "%s%2d%s", gGetText(60372), up, gGetText(600006));
        std::snprintf(out->mDown, sizeof out->mDown, "%s%2d%s", gGetText(60293), down, gGetText(600006));
        out->mWindowHeight = 96;
    }
}

// Counts the grid cells the SP can pay for, taking step n to cost n times level one: 50 SP at 12
// gives 4. A cost of zero or less opens every cell and avoids the division. This feeds the
// drawing; the decision in gSkillAreaChoice uses the cost calculated for the chosen step.
int32_t gAreaChoicesAffordable(int64_t sp, int64_t levelOneCost, int32_t count) {
    if (levelOneCost <= 0) return count;
    const int64_t n = sp / levelOneCost;
    return n < 0 ? 0 : (n > count ? count : static_cast<int32_t>(n));
}

// One frame of the list. The slots are gathered anew, then pad, mouse and wheel move the cursor,
// and cancel is tested before decide. An open popup blocks both. With no entries nothing is drawn,
// but cancel still works.
void gSkillList() {
    clsCharacter* up = Acting();
    if (up == nullptr) {
        gPopBattlePhase();
        return;
    }
    clsCharacter& u = *up;
    stcBattleWork& w = W();
    stcBattleMenuWork& m = g_BattleMenuWork;
    const int32_t entries = gListUsableSkills(u.mRecord, g_ListSlots, kUsableSkillCapacity, 0);
    const int32_t tower = TowerSize(u);
    const int32_t rows = entries < kRows ? entries : kRows;
    if (w.mInputHoldFrames > 0) {
        --w.mInputHoldFrames;
        gDisableInputThisFrame();
    }
    if (entries > 0) {
        stcListCursor cursor{};
        gUpdateListCursor(&cursor, m.mSkillListRow, m.mSkillListFirst, entries, kRows, 0);
        m.mSkillListRow = cursor.mRow;
        m.mSkillListFirst = cursor.mTop;
    }
    bool pointerDecide = false;
    const bool leftDown = MouseDown(kLeftButton);
    if ((MouseMoved() || leftDown) && entries > 0) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        for (int32_t k = 0; k < rows; ++k) {
            // Row k covers y from 54 + 28k up to 82 + 28k, so row 2 is 110 to 137. The right limit
            // of 602 is where the scroll bar starts, so a click on the bar never picks a row.
            if (mx < 48 || mx >= 602 || my < 54 + 28 * k || my >= 82 + 28 * k) continue;
            if (k != m.mSkillListRow) gPlaySe(kSeCursor);
            m.mSkillListRow = k;
            pointerDecide = leftDown;
        }
    }
    if (entries > kRows) {
        if (MouseDown(kWheelUp)) m.mSkillListFirst = gSkillListWheel(m.mSkillListFirst, entries, false);
        if (MouseDown(kWheelDown)) m.mSkillListFirst = gSkillListWheel(m.mSkillListFirst, entries, true);
        // The left button held on the scroll bar sets the first row.
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        if (leftDown && mx >= 602 && mx < 622 && my >= 54 && my < 54 + 28 * rows) {
            m.mSkillListFirst = gSkillListBarFirst(my, entries);
            pointerDecide = false;
        }
    }
    if (!PopupShown() && (NewPress(kCancel) || MouseDown(kRightButton))) {
        CancelList(u);
        return;
    }
    if (!PopupShown() && entries > 0 && (NewPress(kDecide) || pointerDecide)) {
        gDisableInputThisFrame();
        Decide(u, g_ListSlots[m.mSkillListFirst + m.mSkillListRow], tower);
        return;
    }
    if (entries > 0) DrawList(u, entries, tower);
}

// Steps through a grid filled downwards, three to a column, where n may leave the last column
// short. Moves wrap round, and a landing place past the end falls back to the last cell: with 7
// cells, right from 4 would be 7 and becomes 6. The reset flag tells the caller to clear the
// button states after certain steps.
int32_t gStepAreaChoice(int32_t choice, int32_t n, int32_t direction, bool* reset) {
    *reset = false;
    if (n <= 0) return 0;
    const int32_t row = choice % 3, column = choice / 3, lastColumn = (n - 1) / 3;
    const auto limit = [n](int32_t c) { return c > n - 1 ? n - 1 : c; };
    switch (direction) {
    case 3:  // up
        if (row > 0) {
            *reset = choice == 1 || choice == 4 || choice == 7;
            return choice - 1;
        }
        // From the top row this wraps to the bottom of the same column, or to the last cell if the
        // column is short.
        return limit(choice + 2);
    case 1:  // down
        // Tested before the bottom row, because the last cell may sit higher in its column. With 8
        // cells, down from 7 returns to 6.
        if (choice == n - 1) return column * 3;
        if (row == 2) return choice - 2;
        *reset = choice == 1 || choice == 4 || choice == 7;
        return choice + 1;
    case 0:  // left
        if (column > 0) {
            *reset = choice >= 3 && choice <= 5;
            return choice - 3;
        }
        return limit(lastColumn * 3 + row);
    case 2: {  // right
        if (column == lastColumn) return row;
        const int32_t next = limit(choice + 3);
        *reset = next == n - 1 || next / 3 == lastColumn;
        return next;
    }
    default: return choice;
    }
}

// One frame of the area grid. The choice is zero-based and stands for skill level choice + 1 when
// the cost is worked out, so it must be settled by pad and mouse before the cost is read.
void gSkillAreaChoice() {
    clsCharacter* up = Acting();
    if (up == nullptr) {
        gPopBattlePhase();
        return;
    }
    clsCharacter& u = *up;
    stcBattleWork& w = W();
    gSetDirectionInputMode(2);
    const int32_t n = w.mAreaChoiceLimit;
    // The button numbers are passed on as directions, so they must match the cases of
    // gStepAreaChoice. The first one found down wins and ends the loop, giving one step a frame.
    static const int32_t kButtons[4] = {0, 1, 2, 3};
    for (int32_t d : kButtons) {
        if (gIsButtonPressed(d, 0) == 0) continue;
        bool reset = false;
        w.mAreaChoice = gStepAreaChoice(w.mAreaChoice, n, d, &reset);
        gPlaySe(kSeCursor);
        if (reset) gResetButtonStates();
        break;
    }
    bool pointerDecide = false;
    const bool leftDown = MouseDown(kLeftButton);
    if (MouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        for (int32_t i = 0; i < n; ++i) {
            // Cells are 70 square on a pitch of 80 by 74, so cell 4 starts at 148, 128. A pointer
            // in the gaps between cells leaves the choice as it was.
            const int32_t x = 68 + 80 * (i / 3), y = 54 + 74 * (i % 3);
            if (mx < x || mx >= x + 70 || my < y || my >= y + 70) continue;
            if (i != w.mAreaChoice) gPlaySe(kSeCursor);
            w.mAreaChoice = i;
            pointerDecide = leftDown;
        }
    }
    const int32_t skillId = u.mRecord != nullptr ? SkillIdOfSlot(u.mRecord, w.mSkillSlot) : 0;
    const int64_t cost = u.mRecord != nullptr ? u.mRecord->mCalcSkillSpCost(static_cast<uint16_t>(skillId), w.mAreaChoice + 1) : 0;
    if (NewPress(kDecide) || pointerDecide) {
        gDisableInputThisFrame();
        // The list tested only the level-one cost, so a larger area can still be too dear here. A
        // refusal stays on the grid; success pushes targeting and sets the direction mode back to
        // 1, since this function sets 2 on every call.
        if (u.mRecord == nullptr || u.mRecord->sp < cost) {
            gPlaySe(kSeRefused);
        } else {
            gPlaySe(kSeDecide);
            gPushBattlePhase(BATTLE_PHASE_TARGET_AREA);
            gSetDirectionInputMode(1);
        }
        return;
    }
    if (NewPress(kCancel) || MouseDown(kRightButton)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        g_Cursor.mMoveTo(u.mPos[0], u.mPos[1], u.mPos[2], 15.0f);
        return;
    }
    const int64_t sp = u.mRecord != nullptr ? u.mRecord->sp : 0;
    const int64_t levelOne = u.mRecord != nullptr ? u.mRecord->mCalcSkillSpCost(static_cast<uint16_t>(skillId), 1) : 0;
    gChoiceWindowHooks().mAreaChoiceGrid(48, 27, n, gAreaChoicesAffordable(sp, levelOne, n));
    // The SP line: the SP icon, the cost right-aligned 12 pixels a digit (at
    // least four) past x 100, red when the SP cannot pay it, the separator
    // and the current SP.
    const int32_t digits = gCountDigits(cost);
    // A cost of 250 has three digits but is given the room of four, ending at 148; five digits end
    // at 160. The separator and current SP are placed from this edge, so they move along with a
    // long cost.
    const int32_t end = 100 + 12 * (digits > 4 ? digits : 4);
    gDrawIcon(70, 35, 20, kSpIcon, kListWhite, 100, kListLayer);
    gDrawNumberFont(kListNumberFont, end, 35, 20, sp < cost ? gPackColor(g_UiColorRed) : kListPackedWhite, cost,
                    kListLayer);
    gDrawIcon(end + 2, 35, 20, kSeparatorIcon, kListWhite, 100, kListLayer);
    gDrawNumberFont(kListNumberFont, end + 14 + 12 * gCountDigits(sp), 35, 20, kListPackedWhite, sp, kListLayer);
    gDrawCursorArrow(68 + 80 * (w.mAreaChoice / 3), 71 + 74 * (w.mAreaChoice % 3), 19, 1);
    gDrawHelpBar(gGetText(40305), g_UiColorBase, 508, 40, 480);
}
