/*
 * Runs the screen on which a roster character is chosen and a run through the world built from
 * that character is started. gRosterSkillScreenTask is called every frame and passes control by
 * mode to the menu, to the working screen with its list, options and status view, or to a talk.
 * Input handlers change the shared static state and the draw functions read it, so both must use
 * the same coordinates. A confirmed choice reaches StartWorld, which fills the run block inside
 * the game work and takes its changes to the entry count and that block back if the start fails.
 * Each character's entries, rank and option values are bytes in its record's reserve area, reached
 * through the small accessors near the end.
 */
#include "game/rt560e/task/menu/chara_world_entry.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/item_world_run.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/randommap/chara_floor_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/itemworld/item_world_shared.h"
#include "game/rt560e/task/itemworld/run_start.h"

using namespace ItemWorldGate;

static_assert(kRecordWorldEntriesByte > kRecordSurvivalRunReserveByte && kRecordWorldOptionBytes + 5 <= 1074,
              "the world values lie between the survival bytes and the reveal byte");
static_assert(kRecordWorldOptionBytes + 5 <= sizeof(stcCharaRecord::reserve));

namespace {

constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kHalfWhite[4] = {128, 128, 128, 64};
constexpr int32_t kPointsColour[4] = {20, 16, 8, 128};
constexpr size_t kRunAt = 20560;
constexpr int32_t kLeaveScript = 10;
constexpr int32_t kPlayRecordCap = 9999;

// Option texts and value caps (options 5 and 6 have no value).
constexpr uint32_t kOptionTexts[kCharaWorldOptionCount] = {10429, 10430, 50288, 50284, 50083, 10413, 10414};
// Exclusive limits: a value equal to its cap can be raised no further and has no price. A cap of 2
// also selects the two-price rule in gCharaWorldOptionCost.
constexpr int32_t kOptionCaps[5] = {2, 25, 2, 2, 25};
// Where option o's value sits among the record's five option bytes.
constexpr int32_t kOptionByte[5] = {1, 2, 0, 3, 4};

void NoOpen(int32_t) {}
// The task takes -1 to mean that the status view has closed, so without real hooks the status step
// ends on the next frame instead of hanging.
int32_t NoStatusView() { return -1; }
void NoStatusWindow(int32_t, int32_t, const stcCharaRecord*) {}
void NoName(int32_t, int32_t, uint32_t, const stcCharaRecord*, int32_t) {}
constexpr stcCharaWorldHooks kDefaultHooks = {NoOpen, NoStatusView, NoStatusWindow, NoStatusWindow, NoName};
stcCharaWorldHooks g_Hooks = kDefaultHooks;

// Turns the cursor into a roster record: with the top at 8 and the cursor on row 2 it reads
// mList[10]. Null comes back for a row past the list or an entry outside the roster, such as the
// -1 filler, so callers have to test the result.
stcCharaRecord* EntryRecord(const stcCharaWorldEntryState* s) {
    const int32_t i = s->mTop + s->mCursor;
    if (i < 0 || i >= s->mCount) return nullptr;
    const int32_t r = s->mList[i];
    return r >= 0 && r < kRosterCapacity ? &g_GameWork.roster[r] : nullptr;
}

// Menu width in characters of 24 pixels by language. MenuUpdate and MenuDraw both derive their
// left edge from it.
int32_t NameWidthFactor() {
    switch (Language()) {
        case 0:
        case 2:
        case 3: return 8;
        case 4:
        case 5: return 5;
        default: return 7;
    }
}

// The same measure for the confirm box, shared by ConfirmUpdate and OptionDraw.
int32_t ConfirmWidthFactor() {
    switch (Language()) {
        case 0: return 8;
        case 4:
        case 5: return 6;
        default: return 10;
    }
}

bool ChineseText() { return Language() == 4 || Language() == 5; }
int32_t DetailWidth() { return Language() == 3 ? 308 : 284; }
int32_t Rows(const stcCharaWorldEntryState* s) { return std::min<int32_t>(s->mCount, kCharaWorldRows); }

// ---------------------------------------------------------------- menu

void MenuUpdate(stcCharaWorldEntryState* s) {
    if (PopupShown()) return;
    stcListCursor out{};
    gUpdateListCursor(&out, s->mMenuCursor, 0, 2, 2, 0);
    s->mMenuCursor = out.mRow;
    // The area matches MenuDraw's window: with a factor of 8 the box is 212 wide and starts at 912
    // - 212 = 700, which is also 892 - 24 * 8. The call moves the cursor to the hovered row, so
    // the click is judged on that row.
    const bool clicked = HoverRows(&s->mMenuCursor, 892 - 24 * NameWidthFactor(), 912, 431 - kRow * 2, 2);
    const bool decide = Pressed(g_DecideButton) || clicked;
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        gSetDirectionInputMode(1);
        // The mode is left as it is; script 10 takes the player away from this screen.
        gStartScript(kLeaveScript, nullptr);
        return;
    }
    if (!decide) return;
    Consume();
    // With an empty roster both rows are refused, the talk included.
    if (s->mCount == 0) {
        gPlaySe(4);
        return;
    }
    if (s->mMenuCursor == 0) {
        gPlaySe(1);
        s->mMode = kCharaWorldWorking;
        s->mSubStep = kCharaWorldList;
        s->mConfirmShown = 0;
        s->mCursor = s->mTop = 0;
        return;
    }
    // The second row plays one of two talks by flag 3414. The talk mode then waits for it to end
    // before the menu returns.
    script.mStartTalk(gCheckGameFlag(3414) != 0 ? 2002281 : 2002294, 0, 0, nullptr);
    gPlaySe(1);
    s->mMode = kCharaWorldTalk;
}

void MenuDraw(const stcCharaWorldEntryState* s) {
    DrawFacilityCaption(8, 35, 20);
    const int32_t w = 24 * NameWidthFactor() + 20;
    const int32_t h = kRow * 2 + 12;
    const int32_t x = 912 - w;
    const int32_t y = 437 - h;
    DrawWindow(x, y, 35, w, h);
    DrawTextAt(x + 10, y + 6, 20, g_UiColorBase, Text(10213));
    DrawTextAt(x + 10, y + 6 + kRow, 20, g_UiColorBase, Text(10415));
    gDrawCursorArrow(x + 10, y + 6 + kRow * std::clamp(s->mMenuCursor, 0, 1), 10, 1);
    DrawHelpBar(Text(s->mMenuCursor == 0 ? 40069 : 40068), 0);
}

// ---------------------------------------------------------------- list

bool InStatusButton() {
    // The left edges are 912 less the button widths that StepDraw uses: 912 - 116 = 796 for
    // languages 4 and 5, and 912 - 164 = 748 for the others.
    return ClickIn(ChineseText() ? 796 : 748, 437, 912, 477);
}

// Moves the cursor first, by buttons and then by pointer, and after that acts on one request at
// most: status wins over decide, and decide over cancel.
void ListUpdate(stcCharaWorldEntryState* s) {
    const int32_t rows = Rows(s);
    stcListCursor out{};
    gUpdateListCursor(&out, s->mCursor, s->mTop, s->mCount, kCharaWorldRows, 0);
    s->mCursor = out.mRow;
    s->mTop = out.mTop;
    const bool clicked = HoverRows(&s->mCursor, 48, 350, 69, rows);
    const bool decide = Pressed(g_DecideButton) || clicked;
    const bool status = Pressed(6) || ((MouseMoved() || Mouse(kLeftPress)) && InStatusButton());
    // The wheel turns whole pages and leaves the cursor on its row, so the chosen character
    // changes with the top.
    if (Mouse(kWheelUp)) s->mTop = std::max(s->mTop - kCharaWorldRows, 0);
    if (Mouse(kWheelDown)) {
        s->mTop += kCharaWorldRows;
        // The last page is pulled back so that it is full. A list shorter than a page would give a
        // negative top, which is held at 0.
        if (s->mTop + kCharaWorldRows >= s->mCount) s->mTop = std::max(s->mCount - kCharaWorldRows, 0);
    }
    if (status) {
        Consume();
        gPlaySe(9);
        s->mSubStep = kCharaWorldStatus;
        // Remembered so that the task knows where to go when the status view closes.
        s->mReturnSubStep = kCharaWorldList;
        const int32_t i = s->mTop + s->mCursor;
        // A cursor outside the list opens the view on roster index 0 and not on a bad entry.
        g_Hooks.mOpenStatusView(i >= 0 && i < s->mCount ? s->mList[i] : 0);
        return;
    }
    if (decide) {
        Consume();
        const stcCharaRecord* record = EntryRecord(s);
        // A character who has used up the entries stays in the list but is refused here.
        // ConfirmUpdate asks again before starting.
        if (record == nullptr || !gCharaWorldMayEnter(*record)) {
            gPlaySe(4);
            return;
        }
        s->mOption = 0;
        s->mSubStep = kCharaWorldOptions;
        gPlaySe(1);
        return;
    }
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->mMode = kCharaWorldMenu;
    }
}

// ---------------------------------------------------------------- options

void OptionUpdate(stcCharaWorldEntryState* s) {
    // The screen is still drawn while a script or popup holds the input back.
    if (script.mIsAnyScriptRunning() || PopupShown()) return;
    int32_t& o = s->mOption;
    o = std::clamp(o, 0, kCharaWorldOptionCount - 1);
    WrapCursor(&o, kCharaWorldOptionCount);
    // The left edge of OptionDraw's window: 912 - 236 = 676 for language 3, 912 - 260 = 652
    // otherwise.
    const int32_t x0 = Language() == 3 ? 676 : 652;
    const bool clicked = HoverRows(&o, x0, 912, 69, kCharaWorldOptionCount);
    const bool decide = Pressed(g_DecideButton) || clicked;
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->mSubStep = kCharaWorldList;
        return;
    }
    if (!decide) return;
    Consume();
    if (EntryRecord(s) == nullptr) {
        gPlaySe(4);
        return;
    }
    // From the next frame the task sends input to ConfirmUpdate, so the chosen option cannot
    // change under the question.
    s->mConfirmShown = 1;
    gPlaySe(1);
}

// ---------------------------------------------------------------- start

void StartWorld(stcCharaWorldEntryState* s, stcCharaRecord& record) {
    ItemWorldGate::clsRunStart start(-1, -1);
    // The entry count and the run block are saved before anything is changed, since a failed start
    // has to put them back.
    const uint8_t entries = gCharaWorldEntries(record);
    const stcCharaWorldRun run = gCharaWorldRun();
    TakeSnapshotAndResetFloor();
    g_GameWork.g_MapType = 5;
    gClearGameFlag(3431);
    gSetGameFlag(3432);
    // Cannot wrap: gCharaWorldMayEnter has let the character through, so the count was below a cap
    // of 6 at most.
    gCharaWorldEntries(record) = static_cast<uint8_t>(entries + 1);
    gBuildCharaWorldItem(&g_GameWork.g_ItemWorldItem, &record);
    stcCharaWorldRun& r = gCharaWorldRun();
    const int32_t played = r.mEntriesPlayed;
    // The block is wiped for the new run, except the total of entries played, which carries on
    // across runs.
    r = stcCharaWorldRun{};
    r.mEntriesPlayed = played;
    // The record's roster-index byte, which every roster change renumbers to
    // its slot.
    g_ExploredCharacter = record.byte4448;
    gSetDungeonRunTallies(stcDungeonRunTallies{});
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(gItemLastFloor(&item));
    r.mLevelBase = static_cast<uint8_t>(item.level);
    // Options 0-6 are stored as 81-87.
    r.mOption = static_cast<uint8_t>(81 + std::clamp(s->mOption, 0, kCharaWorldOptionCount - 1));
    const int32_t rank = gCharaWorldRankOf(record);
    r.mRank = static_cast<uint8_t>(rank);
    // Ranks go in pairs: rank 5 gives the classes 2 and 3, rank 0 gives 0 and 1.
    r.mRankClass[0] = static_cast<uint8_t>(rank / 2);
    r.mRankClass[1] = static_cast<uint8_t>(rank / 2 + 1);
    // Everything the run reads has been written by now, so the script starts last. The total of
    // entries played rises only on success and stops at 9999.
    if (start.mStartScript()) {
        gPlaySe(1);
        gSetBgmVolume(0, 30, 0);
        r.mEntriesPlayed = std::min(r.mEntriesPlayed + 1, kPlayRecordCap);
        // Stops ConfirmUpdate from accepting a second decide while the screen is still up.
        s->mStarted = 1;
        return;
    }
    // A start that fails costs the character no entry, and the run block is again what it was
    // before.
    gCharaWorldEntries(record) = entries;
    gCharaWorldRun() = run;
    gPlaySe(4);
}

// Handles the yes/no box over the options. Its two click areas, 350-378 and 378-406, are the text
// rows drawn by OptionDraw. Cancelling or clicking "no" closes the box and returns to the options.
void ConfirmUpdate(stcCharaWorldEntryState* s) {
    if (PopupShown() || s->mStarted != 0) return;
    const int32_t w = ConfirmWidthFactor();
    const int32_t x0 = 892 - 24 * w;
    const bool decide = Pressed(g_DecideButton) || ClickIn(x0, 350, 912, 378);
    if (Pressed(g_CancelButton) || Mouse(kRightPress) || ClickIn(x0, 378, 912, 406)) {
        Consume();
        gPlaySe(3);
        s->mConfirmShown = 0;
        return;
    }
    if (!decide) return;
    Consume();
    stcCharaRecord* record = EntryRecord(s);
    // Checked again because the start below writes to this record and relies on the entry limit.
    if (record == nullptr || !gCharaWorldMayEnter(*record)) {
        gPlaySe(4);
        return;
    }
    // The last gate; when the party cannot deploy, the question stays open and nothing has been
    // changed.
    if (!PartyCanDeploy(120, kPopupY)) return;
    StartWorld(s, *record);
}

// ---------------------------------------------------------------- drawing

// The learnable-skill lines of options 5 and 6: the first text and the
// second.
void SkillLines(const stcCharaRecord& record, int32_t option, const char** first, const int32_t** colour,
                const char** second) {
    const uint32_t none = option == 5 ? 10218 : 10219;
    *colour = g_UiColorBase;
    // Without a pair there is nobody to learn from, so both lines are fixed texts.
    if (record.pairCount == 0) {
        *first = Text(10220);
        *second = Text(static_cast<int32_t>(none));
        return;
    }
    *first = Text(50232);
    *colour = g_UiColorBlue;
    // Option 5 searches the magic skills and option 6 the rest, each in its own kind of skill
    // list.
    const int32_t kind = option == 5 ? 1 : 0;
    const bool kind1 = gIsKind1Chara(&record);
    // The index comes from the record's address, so the record passed in must lie in the roster
    // and cannot be a copy.
    const int32_t self = static_cast<int32_t>(&record - g_GameWork.roster);
    for (int32_t p = 0; p < std::min<int32_t>(record.pairCount, kPairCapacity); ++p) {
        // Each pair key leads to a layout group, whose members other than the character are the
        // possible teachers. A key with no place in the layout is skipped.
        const uint16_t* slot = gFindLayoutKey(&g_GameWork.baseLayout, record.pairKey[p]);
        if (slot == nullptr) continue;
        for (int32_t m = 0; m < 64; ++m) {
            const int32_t member = gGetLayoutGroupMember(slot, m);
            // 255 marks an empty place in the group; the range test keeps other values from
            // reading outside the roster.
            if (member == 255 || member < 0 || member >= kRosterCapacity || member == self) continue;
            const stcCharaRecord& other = g_GameWork.roster[member];
            for (uint32_t i = 0; g_SkillDat.mRows != nullptr && i < g_SkillDat.mCount; ++i) {
                const uint8_t* row = g_SkillDat.mRows[i].mBytes;
                const int32_t id = Zant::Core::ReadU16(row + 8);
                if (gIsMagicId(id) != (option == 5)) continue;
                // These two id ranges are left out for characters of kind 1.
                if (kind1 && ((id >= 10100 && id <= 10699) || (id >= 10950 && id <= 10959))) continue;
                if (static_cast<int32_t>(Zant::Core::ReadU32(row)) == -1) continue;
                // A skill found in either of the character's own lists is not new, so it does not
                // count.
                if (gFindSkillId(kind, 0, &record, id) >= 0 || gFindSkillId(kind, 1, &record, id) >= 0) continue;
                // One skill that a partner has and the character lacks is enough, so the search
                // stops at the first hit.
                if (gFindSkillId(kind, 0, &other, id) >= 0 || gFindSkillId(kind, 1, &other, id) >= 0) {
                    *second = Text(10217);
                    return;
                }
            }
        }
    }
    *second = Text(static_cast<int32_t>(none));
}

// Right-aligns a number by measuring the formatted text and starting that far left of the given
// edge.
void DrawRightNumber(int32_t right, int32_t y, const int32_t colour[4], const char* format, int64_t n) {
    char text[32];
    gFormatMessageV(text, sizeof text, format, n);
    DrawTextAt(right - gGetTextWidth(text, 1.0f), y, 20, colour, text);
}

// Draws the panels for the character under the cursor. They stay visible in the options step, but
// the help line belongs to the list and is left to OptionDraw there.
void DetailDraw(const stcCharaWorldEntryState* s, const stcCharaRecord& record) {
    g_Hooks.mCharaStatusWindow(48, 281, &record);
    g_Hooks.mDrawStatsBox(636, 291, &record);
    if (s->mSubStep == kCharaWorldList && !script.mIsAnyScriptRunning()) {
        char line[128];
        if (gCharaWorldMayEnter(record))
            gFormatMessageV(line, sizeof line, Text(60132), record.name, gCharaWorldLevelFigure(record));
        else
            gFormatMessageV(line, sizeof line, Text(60133), record.name);
        DrawHelpBar(line, 0);
    }
    const int32_t w = DetailWidth();
    DrawWindow(371, 27, 35, w, 104);
    gDrawWindowPanel(371, 61, 35, w, 7);
    const char* title = Text(10222);
    DrawTextAt(371 + (w - gGetTextWidth(title, 1.0f)) / 2, 33, 20, g_UiColorRed, title);
    const int32_t rank = gCharaWorldRankOf(record);
    DrawTextAt(381, 69, 20, g_UiColorBase, gGetTextOrEmpty(gCharaWorldRankNameId(rank)));
    DrawTextAt(381, 97, 20, g_UiColorBase, Text(500077));
    char count[64];
    gFormatMessageV(count, sizeof count, Text(500004), gCharaWorldEntries(record), gCharaWorldEntryCap(rank));
    // The text ends 10 pixels inside the window: its right edge is 371 + w, so the limit is 361 +
    // w.
    DrawTextAt(361 + w - gGetTextWidth(count, 1.0f), 97, 20, g_UiColorBase, count);
}

// Draws the options window, the details of the chosen option and, when asked for, the confirm box.
// The list's arrow is drawn at half strength to show that the focus has moved, and the option's
// own arrow follows suit once the box is open.
void OptionDraw(const stcCharaWorldEntryState* s, const stcCharaRecord& record) {
    gDrawCursorArrowColor(58, 69 + kRow * s->mCursor, 10, kHalfWhite, 0);
    const int32_t q = Language() == 3 ? 236 : 260;
    DrawWindow(912 - q, 27, 35, q, kRow * 7 + 48);
    gDrawWindowPanel(912 - q, 61, 35, q, 7);
    const char* title = Text(10214);
    DrawTextAt(912 - q + (q - gGetTextWidth(title, 1.0f)) / 2, 33, 20, g_UiColorRed, title);
    for (int32_t i = 0; i < kCharaWorldOptionCount; ++i)
        DrawTextAt(912 - q + 10, 69 + kRow * i, 20, g_UiColorBase, Text(static_cast<int32_t>(kOptionTexts[i])));
    if (s->mConfirmShown != 0)
        gDrawCursorArrowColor(912 - q + 10, 69 + kRow * s->mOption, 10, kHalfWhite, 0);
    else
        gDrawCursorArrow(912 - q + 10, 69 + kRow * s->mOption, 10, 1);
    DrawHelpBar(Text(40180), 0);
    const int32_t w = DetailWidth();
    DrawWindow(371, 141, 35, w, 132);
    gDrawWindowPanel(371, 175, 35, w, 7);
    // Options 0-4 have a value and a price; 5 and 6 show what could be learned from partners
    // instead.
    if (s->mOption <= 4) {
        const char* head = Text(10215);
        DrawTextAt(371 + (w - gGetTextWidth(head, 1.0f)) / 2, 147, 20, g_UiColorRed, head);
        const int32_t value = gCharaWorldOptionValue(record, s->mOption);
        if (Language() == 0) {
            char line[128];
            gFormatMessageV(line, sizeof line, Text(60315), value);
            DrawTextAt(381, 183, 20, g_UiColorBase, line);
        } else {
            DrawTextAt(381, 183, 20, g_UiColorBase, Text(500076));
            DrawRightNumber(361 + w, 183, g_UiColorBase, "%2d", value);
        }
        const int32_t cost = gCharaWorldOptionCost(s->mOption, value);
        // A negative cost means the value has reached its cap, so a text takes the place of the
        // price.
        if (cost < 0) {
            DrawTextAt(381, 211, 20, g_UiColorBase, Text(50197));
        } else {
            DrawTextAt(381, 211, 20, g_UiColorBase, Text(500023));
            DrawRightNumber(361 + w, 211, g_UiColorBase, "%7d", cost);
        }
    } else {
        DrawTextAt(Language() == 2 ? 381 : 275 + w / 2, 147, 20, g_UiColorRed, Text(10216));
        const char* first = "";
        const char* second = "";
        const int32_t* colour = g_UiColorBase;
        SkillLines(record, s->mOption, &first, &colour, &second);
        DrawTextAt(381, 183, 20, colour, first);
        DrawTextAt(381, 211, 20, g_UiColorBase, second);
    }
    DrawTextAt(381, 239, 20, kPointsColour, Text(500026));
    // The column holds seven digits, so 9999999 and above is shown as a text.
    if (record.points >= 9999999u)
        DrawTextAt(361 + w - gGetTextWidth(Text(10180), 1.0f), 239, 20, kPointsColour, Text(10180));
    else
        DrawRightNumber(361 + w, 239, kPointsColour, "%7d", record.points);
    if (s->mConfirmShown == 0) return;
    const int32_t cw = ConfirmWidthFactor();
    // Must equal the left edge that ConfirmUpdate tests for clicks.
    const int32_t left = 892 - 24 * cw;
    DrawWindow(left, 316, 6, 24 * cw + 20, 96);
    DrawTextAt(left + 10, 322, 5, g_UiColorBase, Text(10017));
    DrawTextAt(left + 58, 350, 5, g_UiColorBase, Text(10203));
    DrawTextAt(left + 58, 378, 5, g_UiColorBase, Text(10204));
}

// Draws the list, then the details of the chosen character, then the part that has the focus.
// Nothing is drawn in the status step, which leaves the screen to the status view's hooks.
void StepDraw(const stcCharaWorldEntryState* s) {
    if (s->mSubStep == kCharaWorldStatus) return;
    const int32_t rows = Rows(s);
    DrawWindow(48, 27, 35, 302, kRow * rows + 48);
    gDrawWindowPanel(48, 61, 35, 302, 7);
    DrawTextAt(139, 33, 20, kDarkRed, Text(10221));
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t e = s->mTop + i;
        // A bad list entry leaves its row blank and does not end the loop.
        if (e >= s->mCount || s->mList[e] < 0 || s->mList[e] >= kRosterCapacity) continue;
        const stcCharaRecord& record = g_GameWork.roster[s->mList[e]];
        // The last argument is 10 for characters who may not enter and 0 for the rest, so refused
        // ones can be told apart before they are chosen.
        g_Hooks.mDrawCharaName(58, 69 + kRow * i, 20, &record, gCharaWorldMayEnter(record) ? 0 : 10);
    }
    DrawScrollArrows(48, 65, 302, kRow * rows + 10, s->mTop, rows, s->mCount);
    gDrawNumber(328, 43, 20, g_UiColorBase, s->mTop + s->mCursor + 1, 7);
    const stcCharaRecord* record = EntryRecord(s);
    if (record != nullptr) DetailDraw(s, *record);
    if (s->mSubStep == kCharaWorldList) {
        gDrawCursorArrow(58, 69 + kRow * s->mCursor, 10, 1);
        const int32_t b = ChineseText() ? 116 : 164;
        DrawWindow(912 - b, 437, 45, b, 40);
        DrawTextAt(912 - b + 10, 443, 44, g_UiColorBase, Text(10206));
    } else if (record != nullptr) {
        OptionDraw(s, *record);
    }
}

}  // namespace

// This overload returns the byte itself so that StartWorld can raise it and put it back; the const
// one below gives only its value.
uint8_t& gCharaWorldEntries(stcCharaRecord& record) { return record.reserve[kRecordWorldEntriesByte]; }
int32_t gCharaWorldEntries(const stcCharaRecord& record) { return record.reserve[kRecordWorldEntriesByte]; }
int32_t gCharaWorldRankOf(const stcCharaRecord& record) { return record.reserve[kRecordWorldRankByte]; }
int32_t gCharaWorldOptionValue(const stcCharaRecord& record, int32_t option) {
    if (option < 0 || option > 4) return 0;
    // The bytes are not in option order: option 0 reads byte 1 and option 2 reads byte 0. Values
    // outside 0-4 never reach the table.
    return record.reserve[kRecordWorldOptionBytes + static_cast<size_t>(kOptionByte[option])];
}

// Two more entries for every second rank: ranks 0 and 1 give 2, ranks 2 and 3 give 4, ranks 4 and
// 5 give 6. A rank out of range gives 0, so nobody with such a rank can enter.
int32_t gCharaWorldEntryCap(int32_t rank) { return rank >= 0 && rank <= 5 ? 2 + 2 * (rank / 2) : 0; }
uint32_t gCharaWorldRankNameId(int32_t rank) {
    return rank >= 0 && rank <= 5 ? 80373u + static_cast<uint32_t>(rank) : 0u;
}

bool gCharaWorldMayEnter(const stcCharaRecord& record) {
    const int32_t rank = gCharaWorldRankOf(record);
    return rank <= 5 && gCharaWorldEntries(record) < gCharaWorldEntryCap(rank);
}

// Price of raising the option from its present value, or -1 when it cannot be raised. Options
// capped at 2 cost 5000 and then 50000. The longer ones cost 2000 at value 0, 20000 at value 9 and
// 48000 at value 24, the last step before the cap of 25.
int32_t gCharaWorldOptionCost(int32_t option, int32_t value) {
    if (option < 0 || option > 4 || value < 0 || value >= kOptionCaps[option]) return -1;
    if (kOptionCaps[option] == 2) return value == 0 ? 5000 : 50000;
    return value < 10 ? 2000 * (value + 1) : 2000 * value;
}

// The level shown in the help line. Without flag 3317 it is the character's own level. With it,
// part of the enemy level of the character's world is added: for an enemy level of 200 that is 85,
// or 170 when flag 3318 is set too. The sum is held to 9999.
int32_t gCharaWorldLevelFigure(const stcCharaRecord& record) {
    const int32_t level = record.level;
    const bool flag3317 = gCheckGameFlag(3317) != 0;
    if (!flag3317) return level;
    stcItemWork scratch;
    // Built into a local item, so merely looking at a character leaves the run's item in the game
    // work alone.
    gBuildCharaWorldItem(&scratch, &record);
    const int64_t enemy = gCalcItemWorldEnemyLevel(&scratch, scratch.level);
    const int64_t add = gCheckGameFlag(3318) != 0 ? 85 * enemy / 100 : 85 * enemy / 200;
    return static_cast<int32_t>(std::min<int64_t>(level + add, 9999));
}

// Makes the item whose world stands for the character. StartWorld and the level figure share it,
// so both see the same world. For rank 3 and level 250 the tens are 25 and 13 thresholds are
// passed, which gives item level 55, rarity class 1, rank override 16 and last floor 20.
void gBuildCharaWorldItem(stcItemWork* item, const stcCharaRecord* record) {
    uint16_t id = 0;
    if (record->classId != 0) {
        // A class without a row or without an item id of its own falls back to item 101.
        if (const uint8_t* row = gFindClassRow(record->classId)) id = Zant::Core::ReadU16(row + kCharDatWorldItemId);
    }
    item->mClear();
    // Creation fills the item by its id, so the fields that depend on the character are written
    // afterwards.
    item->mCreate(id != 0 ? id : 101, 0, 0);
    item->habitSlots = 0;
    item->rarity = 0;
    gCopyText(item->name, sizeof item->name, record->name, kMaxNameText, sizeof record->name);
    gCopyText(item->text325, sizeof item->text325, record->name, kMaxNameText, sizeof record->name);
    const int32_t rank = std::clamp(gCharaWorldRankOf(*record), 0, 5);
    const int32_t level = std::max<int32_t>(record->level, 0);
    // Stops at 90, so levels above 900 no longer raise the item level, only the number of
    // thresholds passed.
    const int32_t tens = std::min(level / 10, 90);
    int32_t passed = 0;
    // Thirty thresholds in three bands, ten in each, with widening steps of 10, 50 and 100. From
    // level 1600 on all are passed and the count stays at 30.
    for (int32_t t = 10; t <= 100; t += 10) passed += level >= t ? 1 : 0;
    for (int32_t t = 150; t <= 600; t += 50) passed += level >= t ? 1 : 0;
    for (int32_t t = 700; t <= 1600; t += 100) passed += level >= t ? 1 : 0;
    item->level = static_cast<int16_t>(10 * rank + tens);
    item->rarityClass = static_cast<uint8_t>(rank / 2);
    item->rankOverride = static_cast<uint8_t>(rank + passed);
    item->word204 = 199;
    // Rounded down to whole tens: 25 becomes 20, and characters below level 100 pass 0.
    gSetItemLastFloor(item, 10 * (tens / 10));
}

// A view onto bytes of the game work, not an object of its own, so writes through it change the
// game work directly. The offset must remain a multiple of 4 for the cast to be aligned.
stcCharaWorldRun& gCharaWorldRun() { return *reinterpret_cast<stcCharaWorldRun*>(g_GameWork.reserveA + kRunAt); }
static_assert(kRunAt % 4 == 0);

// One static state for the whole program. It outlives a visit to the screen, so the first call of
// each visit has to reset it.
stcCharaWorldEntryState* gCharaWorldEntryGetState() {
    static stcCharaWorldEntryState state{};
    return &state;
}

// Lists the roster in its own order. With three characters the list is 0, 1, 2 and then -1 in the
// remaining places, which EntryRecord and StepDraw both treat as empty.
void gCharaWorldEntryReset(stcCharaWorldEntryState* s) {
    *s = stcCharaWorldEntryState{};
    const int32_t count = std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity);
    for (int32_t i = 0; i < 64; ++i) s->mList[i] = static_cast<int16_t>(i < count ? i : -1);
    s->mCount = static_cast<int16_t>(count);
    gSetDirectionInputMode(2);
}

// Per-frame entry of the screen. A firstCall of 0 is the one that resets the state; other values
// carry on from it. Update runs before draw, so a change made by input is visible in the same
// frame.
void gRosterSkillScreenTask(int32_t firstCall) {
    stcCharaWorldEntryState* s = gCharaWorldEntryGetState();
    if (firstCall == 0) {
        gCharaWorldEntryReset(s);
        gOnlineNop(nullptr);
    }
    gBgDrawFullScreenTexture(1, kWhite);
    switch (s->mMode) {
        case kCharaWorldMenu:
            MenuUpdate(s);
            MenuDraw(s);
            break;
        case kCharaWorldWorking:
            // A running script holds all input of this mode back, while the drawing below goes on.
            if (!script.mIsAnyScriptRunning()) {
                if (s->mSubStep == kCharaWorldList) {
                    ListUpdate(s);
                } else if (s->mSubStep == kCharaWorldOptions) {
                    // The confirm box takes the input away from the options. Once a run has
                    // started, neither of them reacts.
                    if (s->mConfirmShown != 0)
                        ConfirmUpdate(s);
                    else if (s->mStarted == 0)
                        OptionUpdate(s);
                } else if (s->mSubStep == kCharaWorldStatus) {
                    // -1 says that the view has been closed, and the step that opened it takes
                    // over again.
                    if (g_Hooks.mStatusView() == -1) s->mSubStep = s->mReturnSubStep;
                }
            }
            StepDraw(s);
            break;
        case kCharaWorldTalk:
            if (!script.mIsTalkActive()) s->mMode = kCharaWorldMenu;
            break;
        default: break;
    }
}

const stcCharaWorldHooks& gCharaWorldHooks() { return g_Hooks; }
// The table is copied, so the caller's may go away afterwards. Null brings the do-nothing defaults
// back, which lets the screen call its hooks without testing for a missing table.
void gSetCharaWorldHooks(const stcCharaWorldHooks* hooks) { g_Hooks = hooks != nullptr ? *hooks : kDefaultHooks; }
