/*
 * Runs a two-level dungeon selection menu: a list of areas, then a list of the maps in the chosen
 * area. One static state holds both lists and their cursors, and gDungeonSelectTask steps and then
 * draws whichever screen that state names. Choosing an area stores it in g_SelectedArea, starts a
 * script and, after a short wait, builds the stage list from the map records that pass
 * gIsMapListable. Choosing a map runs the entry checks, selects its record and starts the script
 * that leads into it. Mode and kind must be set on the state before the task's setup call, because
 * the setup reads both.
 */
#include "game/rt560e/task/menu/dungeon_list.h"

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/map_tests.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "game/rt560e/task/entry/field_entry.h"
#include "game/rt560e/task/menu/dungeon_icons.h"

int32_t g_SelectedArea = 0;
uint8_t g_SelectedAreaMapCount = 0;
int32_t g_MapFocusPos[2] = {0, 0};

namespace {

constexpr int32_t kAreaRows = 10;
constexpr int32_t kStageRows = 9;
constexpr int32_t kRowPitch = 28;
constexpr int32_t kListX = 48;
constexpr int32_t kListY = 77;
constexpr int32_t kLanguageKorean = 3;
constexpr int32_t kOnlineArea = 17;
constexpr int32_t kMapId104 = 104;
constexpr uint32_t kMouseLeft = 0x1;
constexpr uint32_t kMouseRight = 0x400;
constexpr uint32_t kMouseMiddle = 0x100000;
constexpr uint32_t kMouseWheelUp = 0x200000;
constexpr uint32_t kMouseWheelDown = 0x400000;
constexpr int32_t kNewIconColour[4] = {128, 128, 64, 128};

// The default hooks add no width and draw nothing. The mark hooks are called without a null test,
// so a replacement table must supply both, while the two panel pointers may stay null because the
// drawing code tests them.
int32_t NoMarkWidth() { return 0; }
void NoMark(int32_t, int32_t, uint32_t) {}

constexpr stcDungeonListHooks kDefaultDungeonListHooks = {NoMarkWidth, NoMark, nullptr, nullptr};
stcDungeonListHooks g_DungeonListHookTable = kDefaultDungeonListHooks;

bool IsKorean() { return gGetLanguageInfo()->mTextLanguage == kLanguageKorean; }

stcMapRecord& Record(int32_t i) { return g_GameWork.mapRecords[i]; }
int32_t MapIdOf(int32_t i) { return Record(i).mapId; }
int32_t CurrentMapId() { return g_GameWork.mGetCurrentMapRecord()->mapId; }
const char* RecordName(int32_t i) { return reinterpret_cast<const char*>(Record(i).bytes58); }

// These flag numbers split the map records in two: kind 0 lists the records whose flag lies
// outside the range, any other kind lists those inside it.
bool IsKindOneFlag(int32_t flag) { return flag >= 5301 && flag <= 5599; }

// With flag 1400 only ids 1700-1799 are listed, without it none of them.
bool ListedByFlag1400(int32_t mapId) {
    // With flag 1400 set, id 1750 passes and 1201 does not; with it clear, the results swap.
    const bool band = mapId >= 1700 && mapId <= 1799;
    return gCheckGameFlag(1400) != 0 ? band : !band;
}

bool PopupOpen() { return gCursorServices().mOpenPopups() > 0; }

void Popup(uint32_t text1, uint32_t text2) {
    gFieldScreenHooks().mMessageWindow(-1, 164, -1, 2, 120, g_UiColorRed, gGetTextOrEmpty(text1),
                                       gGetTextOrEmpty(text2));
}

// The step and draw functions both take their width from here, so the area that answers the
// pointer stays as wide as the drawn window, including room for the mark icon.
int32_t AreaListWidth() { return g_DungeonListHookTable.mMarkIconWidth() + (IsKorean() ? 538 : 490); }
int32_t StageListWidth() { return g_DungeonListHookTable.mMarkIconWidth() + (IsKorean() ? 284 : 260); }

// The row under the pointer of a list at (48, 83), or -1.
int32_t RowUnderPointer(int32_t width, int32_t rows) {
    int32_t mx = 0;
    int32_t my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    if (mx < kListX || mx >= kListX + width) return -1;
    for (int32_t i = 0; i < rows; ++i) {
        // Rows start 6 pixels below the frame's top at 77. Each row owns its first pixel but not
        // its last bound, so y 110 is row 0 and y 111 is row 1.
        const int32_t top = 83 + kRowPitch * i;
        if (my >= top && my < top + kRowPitch) return i;
    }
    return -1;
}

// The list step shared by both lists: the cursor keys, the pointer over a
// row and the wheel. Answers true when a row was clicked.
bool ListInput(int32_t* row, int32_t* top, int32_t count, int32_t rows, int32_t width) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *row, *top, count, rows, 0);
    *row = moved.mRow;
    *top = moved.mTop;
    const stcCursorServices& mouse = gCursorServices();
    // A short list limits the pointer to its filled rows; with 3 entries and 9 rows, pointing at
    // the fourth row hits nothing.
    const int32_t shown = std::min(rows, count);
    const int32_t maxTop = std::max(count - rows, 0);
    bool clicked = false;
    // The pointer takes the cursor only on a frame where it moved or was clicked. Otherwise a
    // mouse resting on a row would undo each move made with the keys.
    if (mouse.mMouseMoved() || mouse.mMouseButtons(kMouseLeft)) {
        const int32_t hit = RowUnderPointer(width, shown);
        if (hit >= 0) {
            if (hit != *row) gPlaySe(2);
            *row = hit;
            clicked = mouse.mMouseButtons(kMouseLeft);
        }
    }
    // The wheel moves a whole page and leaves the cursor row alone. With 25 entries and 10 rows,
    // two steps down take the top from 0 to 10 and then to 15, where maxTop stops it.
    if (mouse.mMouseButtons(kMouseWheelUp)) *top = std::max(*top - rows, 0);
    if (mouse.mMouseButtons(kMouseWheelDown)) *top = std::min(*top + rows, maxTop);
    return clicked;
}

// The records are filled from the dungeon table before the areas are built, since the grouping
// reads map ids from them. The area list is needed even when the task opens on the stage list,
// because gBuildStageList looks up the selected area in it.
void DungeonListPrepare(stcDungeonListState* state) {
    gCopyDungeonDataToMapRecords();
    gBuildAreaList(state);
    gSetDirectionInputMode(2);
    gRestoreDungeonIconTextures();
}

// ------------------------------------------------------------------ stage list

bool NeedsRosterRoom(int32_t mapId) {
    return (mapId >= 1201 && mapId <= 1206) || mapId == 1301 || mapId == 1501;
}

bool CanEnter(int32_t mapId) {
    // The listed maps need both a free roster slot and a yes from mHasRosterRoom before the
    // general test is asked. Other maps skip straight to gCanEnterMap.
    if (NeedsRosterRoom(mapId) && (gGetFreeRosterSlots(&g_GameWork) <= 0 || !g_GameWork.mHasRosterRoom(1)))
        return false;
    return gCanEnterMap(mapId);
}

// Turns the cursor into an index into the map records, not a map id. An empty list gives -1, which
// callers have to expect.
int32_t CursorRecord(const stcDungeonListState* s) {
    const int32_t i = s->mStageTop + s->mStageRow;
    return i >= 0 && i < s->mStageCount ? s->mStages[i] : -1;
}

// Decides both whether the help box shows its extra line and whether the talk input is accepted,
// so the two agree. It applies to kind 0 only, and flag 3221 switches it off for ids below 1000.
bool TalkMark(const stcDungeonListState* s, int32_t record) {
    if (record < 0 || s->mKind != 0) return false;
    const int32_t id = MapIdOf(record);
    if (id < 1000 && gCheckGameFlag(3221) != 0) return false;
    return script.mFindTalkIfIdle(0, id, 1, false) >= 0;
}

// Enters the cursor map; `confirmed` marks the entry through the
// confirmation box (game flag 2200).
// The two checks before a map is entered (or its confirmation opened): the
// map can be entered, and someone can deploy; a refusal shows its popup.
bool PassesEntryChecks(int32_t record) {
    // The negative test must come first: it stops MapIdOf from indexing the records with -1 when
    // the list is empty.
    if (record < 0 || !CanEnter(MapIdOf(record))) {
        Popup(20416, 20328);
        gPlaySe(4);
        return false;
    }
    // The limit is set before the members are counted, and the result is read only after that
    // count.
    g_DeployLimit = 10;
    gCountDeployableMembers();
    if (gGetDeployCount() == 0) {
        Popup(20313, 20311);
        gPlaySe(4);
        return false;
    }
    return true;
}

void EnterMap(stcDungeonListState* s, int32_t record, bool confirmed) {
    // The checks run again here even after the confirmation box, which had already passed them
    // when it opened. A refusal leaves the selected map and the flags untouched.
    if (!PassesEntryChecks(record)) return;
    gPlaySe(1);
    gPutGameFlag(2200, confirmed ? 1 : 0);
    // The selection has to precede the focus position, which is read from the current map record.
    // Bytes 5 and 7 there would give the position 60, 84.
    g_GameWork.mSelectMap(record);
    gClearGameFlag(2201);
    g_GameWork.g_ExtraModeMultiplier = 0;
    gResetFieldState();
    const stcMapRecord* current = g_GameWork.mGetCurrentMapRecord();
    g_MapFocusPos[0] = 12 * current->bytes0[0];
    g_MapFocusPos[1] = 12 * current->bytes0[1];
    gSetBattleStartKind(0);
    gStartScript(s->mKind == 0 ? 11 : 35, nullptr);
    s->mSubState = 0;
}

// Width of the confirmation box in 24-pixel cells, shared by its input and its drawing. Language 0
// gives 24 * 7 + 20 = 188 pixels, so the box starts at x 386.
int32_t ConfirmCells() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0: return 7;
        case 4:
        case 5: return 6;
        default: return 11;
    }
}

void ConfirmStep(stcDungeonListState* s, int32_t record) {
    const stcCursorServices& mouse = gCursorServices();
    int32_t& cursor = s->mConfirmCursor[0];
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2 || gIsButtonPressed(21, 0) == 2 ||
        gIsButtonPressed(22, 0) == 2) {
        // With two choices, each of the four direction inputs simply flips between 0 and 1, so the
        // cursor wraps both ways.
        cursor ^= 1;
        gPlaySe(2);
    }
    const int32_t width = 24 * ConfirmCells() + 20;
    const int32_t x = (960 - width) / 2;
    bool clicked = false;
    if (mouse.mMouseMoved() || mouse.mMouseButtons(kMouseLeft)) {
        int32_t mx = 0;
        int32_t my = 0;
        mouse.mMousePosition(&mx, &my);
        for (int32_t i = 0; i < 2; ++i) {
            // The choices answer over the full width of the box, at y 210 to 237 and 238 to 265,
            // matching the rows where StageListDraw puts their texts.
            if (mx < x || mx >= x + width || my < 210 + kRowPitch * i || my >= 238 + kRowPitch * i) continue;
            if (cursor != i) gPlaySe(2);
            cursor = i;
            clicked = mouse.mMouseButtons(kMouseLeft);
        }
    }
    // Cancel is tested before decide, so a frame that carries both closes the box without
    // entering.
    if (gIsButtonTriggered(g_CancelButton, 0) || mouse.mMouseButtons(kMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mSubState = 0;
        return;
    }
    if (gIsButtonPressed(g_DecideButton, 0) != 2 && !clicked) return;
    gDisableInputThisFrame();
    if (cursor == 0) {
        // The box is closed before the entry is tried, so a refusal inside EnterMap returns the
        // player to the list instead of leaving the box open.
        s->mSubState = 0;
        EnterMap(s, record, true);
        return;
    }
    gPlaySe(3);
    s->mSubState = 0;
}

void StageListStep(stcDungeonListState* s) {
    // Flag 2201 follows the script state on each step, even while the confirmation box is open.
    // EnterMap and the cancel path clear it again later in the same step.
    if (!script.mIsAnyScriptRunning()) {
        gSetGameFlag(2201);
    } else {
        gClearGameFlag(2201);
    }
    int32_t row = s->mStageRow;
    int32_t top = s->mStageTop;
    // While the box is open ListInput is not reached, so this record stays the one the box was
    // opened for.
    const int32_t record = CursorRecord(s);
    if (s->mSubState == 1) {
        ConfirmStep(s, record);
        return;
    }
    if (PopupOpen()) return;
    const stcCursorServices& mouse = gCursorServices();
    const bool clicked = ListInput(&row, &top, s->mStageCount, kStageRows, StageListWidth());
    s->mStageRow = row;
    s->mStageTop = top;
    if (gIsButtonTriggered(g_CancelButton, 0) || mouse.mMouseButtons(kMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        gClearGameFlag(2201);
        s->mScreen = kDungeonScreenAreas;
        s->mSubState = 0;
        // The rebuild refreshes the counts and unvisited marks but does not touch the area cursor.
        gBuildAreaList(s);
        return;
    }
    // The record is looked up again because ListInput may have moved the cursor; a click therefore
    // acts on the row just clicked.
    const int32_t chosen = CursorRecord(s);
    if (gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) {
        gDisableInputThisFrame();
        EnterMap(s, chosen, false);
        return;
    }
    if (TalkMark(s, chosen) && (gIsButtonPressed(9, 0) == 2 || mouse.mMouseButtons(kMouseMiddle))) {
        gDisableInputThisFrame();
        // The checks run before the box opens, so the player isn't asked to confirm a map that
        // would be refused at once.
        if (!PassesEntryChecks(chosen)) return;
        gPlaySe(1);
        s->mSubState = 1;
        // The box opens on row 1, the choice that backs out. Pressing decide again without moving
        // the cursor does not enter the map.
        s->mConfirmCursor[0] = 1;
        s->mConfirmCursor[1] = 1;
    }
}

// ------------------------------------------------------------------ area list

void ChooseArea(stcDungeonListState* s, int32_t index) {
    // The index is a position in mAreas, not an area number, and the caller must already have
    // checked it against mAreaCount.
    gDisableInputThisFrame();
    gPlaySe(1);
    const int32_t area = s->mAreas[index];
    g_SelectedArea = area;
    g_SelectedAreaMapCount = static_cast<uint8_t>(s->mAreaMapCounts[index] & 0xFF);
    // The online area starts no script and skips the timed wait, so it doesn't lead to
    // gBuildStageList.
    if (area == kOnlineArea) {
        s->mSubState = 2;
    } else {
        gStartScript(31, nullptr);
        s->mSubState = 1;
    }
    s->mFrames = 0;
    // A nonzero flag makes gBuildStageList keep the cursor zeroed below instead of deriving one
    // from the current map.
    s->mReturnFlag = 1;
    s->mStageRow = 0;
    s->mStageTop = 0;
}

void AreaListStep(stcDungeonListState* s) {
    if (s->mSubState == 1) {
        // Input is ignored while the script started by ChooseArea gets 30 steps. The stage list is
        // built on the 30th; this call still draws the areas, and the new screen takes over on the
        // next one.
        if (++s->mFrames >= 30) {
            gBuildStageList(s);
            s->mFrames = 0;
        }
        return;
    }
    if (s->mSubState == 2) {
        if (gOnlineCheckFalse(0) == 0) gShowOnlineError(nullptr);
        s->mSubState = 0;
        return;
    }
    if (PopupOpen()) return;
    const stcCursorServices& mouse = gCursorServices();
    int32_t row = s->mAreaRow;
    int32_t top = s->mAreaTop;
    const bool clicked = ListInput(&row, &top, s->mAreaCount, kAreaRows, AreaListWidth());
    s->mAreaRow = row;
    s->mAreaTop = top;
    if (gIsButtonTriggered(g_CancelButton, 0) || mouse.mMouseButtons(kMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mSubState = 0;
        gSetFieldKeepSetup(0);
        const int32_t id = CurrentMapId();
        // The script used for leaving depends on where the player is: map 30050 gives script 10,
        // map 1201 gives 2000.
        gStartScript(id >= 30000 && id <= 30099 ? 10 : 2000, nullptr);
        // Clearing the flag lets a later stage list built without ChooseArea place its cursor from
        // the current map.
        s->mReturnFlag = 0;
        return;
    }
    const int32_t index = s->mAreaTop + s->mAreaRow;
    // The count test covers an empty list, where the index is 0 but there is nothing to choose.
    if ((gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) && index < s->mAreaCount) ChooseArea(s, index);
}

// ------------------------------------------------------------------ drawing

void DrawList(int32_t width, int32_t rows, int32_t top, int32_t count) {
    const int32_t shown = std::min(rows, count);
    // An empty list still gets a frame one row tall, 28 + 12 = 40 pixels; ten rows give 292.
    gDrawWindowFrame(kListX, kListY, 35, width, kRowPitch * std::max(shown, 1) + 12, 7);
    if (count > rows) gDrawScrollBar(kListX + width - 16, kListY + 6, 34, 12, kRowPitch * rows, top, rows, count);
}

void DrawCaption(const char* text, int32_t width) {
    // A width of 0 asks for a box fitted to the text, with 10 pixels on each side.
    const int32_t w = width > 0 ? width : gGetTextWidth(text, 1.0f) + 20;
    gDrawWindowFrame((960 - w) / 2, 27, 35, w, 40, 7);
    gDrawText((960 - w) / 2 + 10, 35, 20, g_UiColorBase, text, 7, 0);
}

void DrawHelpBox(int32_t width, const uint32_t* texts, int32_t count) {
    const int32_t x = 912 - width;
    // The box grows upward from a fixed bottom edge at 477, where the help bar begins. One line
    // starts at y 437, three lines start at 381.
    const int32_t y = 437 - kRowPitch * (count - 1);
    gDrawWindowFrame(x, y, 35, width, kRowPitch * count + 12, 7);
    for (int32_t i = 0; i < count; ++i) gDrawText(x + 10, y + 6 + kRowPitch * i, 20, g_UiColorBase, gGetTextOrEmpty(texts[i]), 7, 0);
}

void AreaListDraw(const stcDungeonListState* s) {
    gBgDrawLayer0(1, 0);
    // While a script runs only the background is drawn, except on maps 30000 to 30099 or when the
    // field walk task is pending.
    if (CurrentMapId() / 100 != 300 && script.mIsAnyScriptRunning() && gGetPendingTaskId() != TASK_FIELD_WALK) return;
    const int32_t width = AreaListWidth();
    DrawList(width, kAreaRows, s->mAreaTop, s->mAreaCount);
    const int32_t shown = std::min<int32_t>(kAreaRows, s->mAreaCount - s->mAreaTop);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t index = s->mAreaTop + i;
        const int32_t y = 83 + kRowPitch * i;
        const char* name = gGetTextOrEmpty(gAreaNameTextId(s->mAreas[index]));
        // The unvisited and note arrays go by list position, like mAreas itself. An area can show
        // both icons, so the first one pushes the mark 28 pixels to the right.
        const bool unvisited = s->mAreaUnvisited[index] != 0;
        gDrawText(58, y, 20, unvisited ? g_UiColorBlue : g_UiColorBase, name, 7, 0);
        int32_t x = 58 + gGetTextWidth(name, 1.0f) + 4;
        if (unvisited) {
            gDrawIcon(x, y, 20, 68, kNewIconColour, 100, 7);
            x += 28;
        }
        if (s->mAreaNotes[index] != 0) g_DungeonListHookTable.mDrawMarkIcon(x, y, 20);
    }
    gDrawCursorArrow(58, 83 + kRowPitch * s->mAreaRow, 10, 1);
    const int32_t index = s->mAreaTop + s->mAreaRow;
    if (index < s->mAreaCount && g_DungeonListHookTable.mDrawAreaInfoPanel != nullptr)
        g_DungeonListHookTable.mDrawAreaInfoPanel(IsKorean() ? 628 : 580, kListY, s->mAreas[index]);
    static constexpr uint32_t kBack[1] = {10002};
    DrawHelpBox(IsKorean() ? 140 : 188, kBack, 1);
    DrawCaption(gGetTextOrEmpty(10223), 0);
    gDrawHelpBar(gGetTextOrEmpty(40191), g_UiColorBase, 477, 35, 0);
}

void StageListDraw(const stcDungeonListState* s) {
    gBgDrawLayer0(0, 0);
    const int32_t width = StageListWidth();
    DrawList(width, kStageRows, s->mStageTop, s->mStageCount);
    const int32_t shown = std::min<int32_t>(kStageRows, s->mStageCount - s->mStageTop);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t record = s->mStages[s->mStageTop + i];
        const int32_t y = 83 + kRowPitch * i;
        const bool visited = Record(record).value48 != 0;
        const bool enterable = CanEnter(MapIdOf(record));
        // Being closed to entry outranks being unvisited: such a map is shaded, yet it still gets
        // the new icon below.
        const int32_t* colour = !enterable ? g_UiColorShade : visited ? g_UiColorBase : g_UiColorBlue;
        gDrawText(58, y, 20, colour, RecordName(record), 7, 0);
        const int32_t x = 58 + gGetTextWidth(RecordName(record), 1.0f) + 4;
        if (!visited) {
            gDrawIcon(x, y, 20, 68, kNewIconColour, 100, 7);
        } else if (gIsMapNoted(MapIdOf(record))) {
            g_DungeonListHookTable.mDrawMarkIcon(x, y, 20);
        }
    }
    // While the box holds the input, the list arrow is drawn in a fixed colour, leaving the normal
    // arrow to the box.
    if (s->mSubState == 1) {
        static constexpr int32_t kHeld[4] = {128, 128, 128, 64};
        gDrawCursorArrowColor(58, 83 + kRowPitch * s->mStageRow, 10, kHeld, 0);
    } else {
        gDrawCursorArrow(58, 83 + kRowPitch * s->mStageRow, 10, 1);
    }
    const int32_t record = CursorRecord(s);
    if (record >= 0 && g_DungeonListHookTable.mDrawMapInfoPanel != nullptr)
        g_DungeonListHookTable.mDrawMapInfoPanel(628, kListY, &Record(record));
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const int32_t helpWidth = language == 3 || language == 4 || language == 5 ? 140 : 188;
    if (TalkMark(s, record)) {
        static constexpr uint32_t kTexts[3] = {10224, 10566, 10002};
        DrawHelpBox(helpWidth, kTexts, 3);
    } else {
        static constexpr uint32_t kTexts[2] = {10566, 10002};
        DrawHelpBox(helpWidth, kTexts, 2);
    }
    const int32_t cells = language == 2 ? 22 : language == 3 ? 25 : 20;
    // Unlike the area screen, the caption has a fixed width per language, so it does not change
    // size with the area name. Language 3 gives 24 * 25 + 20 = 620 pixels.
    DrawCaption(gGetTextOrEmpty(gAreaNameTextId(g_SelectedArea)), 24 * cells + 20);
    gDrawHelpBar(gGetTextOrEmpty(40192), g_UiColorBase, 477, 35, 0);
    if (s->mSubState != 1) return;
    const int32_t boxWidth = 24 * ConfirmCells() + 20;
    const int32_t x = (960 - boxWidth) / 2;
    // The height of 124 holds four rows of 28 plus 6 pixels above and below: two lines of text and
    // the two choices.
    gDrawWindowFrame(x, 148, 6, boxWidth, 124, 7);
    gDrawText(x + 10, 154, 5, g_UiColorBase, gGetTextOrEmpty(10291), 7, 0);
    gDrawText(x + 10, 182, 5, g_UiColorBase, gGetTextOrEmpty(10017), 7, 0);
    gDrawText(x + 58, 210, 5, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(x + 58, 238, 5, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(x + 58, 210 + kRowPitch * s->mConfirmCursor[0], 4, 1);
}

}  // namespace

// ---------------------------------------------------------------- state

stcDungeonListState* gGetDungeonListState() {
    // The state starts zeroed and lasts for the whole run, so the mode, kind and return flag
    // survive between runs of the task until something sets them.
    static stcDungeonListState state{};
    return &state;
}
// Mode 1 opens straight on the stage list, mode 2 leaves no screen active, and other values open
// the area list.
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode) { state->mMode = mode; }
void gDungeonListSetKind(stcDungeonListState* state, int32_t kind) { state->mKind = kind; }
int32_t gDungeonListGetKind(const stcDungeonListState* state) { return state->mKind; }

const stcDungeonListHooks& gDungeonListHooks() { return g_DungeonListHookTable; }
void gSetDungeonListHooks(const stcDungeonListHooks* hooks) {
    // The table is copied, so the caller's struct need not outlive the call. Null puts the
    // defaults back.
    g_DungeonListHookTable = hooks != nullptr ? *hooks : kDefaultDungeonListHooks;
}

// ---------------------------------------------------------------- lists

uint32_t gAreaNameTextId(int32_t area) {
    // Areas 0 to 17 have consecutive text ids, and from 29 to 79 only those ending in 9 have one.
    // Area 49 gives 80653 + 2 = 80655, while area 18 falls through to the fallback text 10010.
    if (area >= 0 && area <= 17) return 80633 + static_cast<uint32_t>(area);
    if (area == 19) return 80651;
    if (area == 20) return 80652;
    if (area >= 29 && area <= 79 && area % 10 == 9) return 80653 + static_cast<uint32_t>((area - 29) / 10);
    return 10010;
}

void gCopyDungeonDataToMapRecords() {
    if (g_DungeonDat.mRows == nullptr) return;
    for (uint32_t i = 0; i < g_DungeonDat.mCount && i < static_cast<uint32_t>(kMapRecordCount); ++i) {
        stcMapRecord& record = g_GameWork.mapRecords[i];
        gCopyDungeonRowToMapRecord(g_DungeonDat.mRows[i].mBytes, &record);
        if (record.mapId != kMapId104) continue;
        // The name of this one map is replaced after its row is copied, once the map counts as
        // visited or one of the three flags is set.
        if (record.value48 != 0 || gCheckGameFlag(2110) || gCheckGameFlag(2000) || gCheckGameFlag(2670))
            gCopyText(reinterpret_cast<char*>(record.bytes58), sizeof record.bytes58, gGetTextOrEmpty(50204));
    }
}

bool gIsMapListable(const stcDungeonListState* state, int32_t i) {
    if (i < 0 || i >= kSearchedMapRecordCount) return false;
    const stcMapRecord& r = Record(i);
    const int32_t flag = r.value56;
    const int32_t id = r.mapId;
    // A record whose flag number is 0 is never listed; otherwise the flag itself is tested last,
    // after the other filters.
    if (r.active == 0 || flag == 0) return false;
    if (!gIsMapAllowed(id) || !gIsMapContentUnlocked(id) || !gIsMapOpenByExtraChapter(id)) return false;
    if (!ListedByFlag1400(id)) return false;
    if (state->mKind == 0) {
        if (IsKindOneFlag(flag)) return false;
        // In kind 0, flag 3221 hides maps below id 2000 that are still unvisited; those already
        // visited stay listed.
        if (gCheckGameFlag(3221) != 0 && id < 2000 && r.value48 == 0) return false;
    } else if (!IsKindOneFlag(flag)) {
        return false;
    }
    return gCheckGameFlag(flag) != 0;
}

void gBuildAreaList(stcDungeonListState* s) {
    std::memset(s->mAreaMapCounts, 0, sizeof s->mAreaMapCounts);
    std::memset(s->mAreaUnvisited, 0, sizeof s->mAreaUnvisited);
    std::memset(s->mAreaNotes, 0, sizeof s->mAreaNotes);
    std::memset(s->mAreas, 0, sizeof s->mAreas);
    // mAreaMaps is not cleared because these totals bound how much of it is read.
    std::memset(s->mAreaMapTotal, 0, sizeof s->mAreaMapTotal);
    s->mAreaCount = 0;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        if (!gIsMapListable(s, i)) continue;
        const int32_t id = MapIdOf(i);
        // These maps do not make an area appear. The stage list does not repeat this test, so they
        // can still be listed there when their area is chosen.
        if (gIsMapHiddenFromAreaList(id) || id == 1801 || id == 5001) continue;
        // Map 1201 gives 12 - 1 = area 11. Ids below 100 give -1 and are dropped by the range
        // test.
        const int32_t area = id / 100 - 1;
        // Areas outside 0-99 and a 21st map of an area are left out.
        if (area < 0 || area >= kDungeonAreaCount) continue;
        // The totals and mAreaMaps are indexed by area number, unlike the arrays filled after the
        // sort, which go by list position.
        uint8_t& total = s->mAreaMapTotal[area];
        if (total >= kDungeonMapsPerArea) continue;
        s->mAreaMaps[area][total++] = static_cast<int16_t>(i);
        // An area joins the list with its first map only, so it appears once however many maps it
        // has.
        if (total == 1) s->mAreas[s->mAreaCount++] = static_cast<int16_t>(area);
    }
    // Areas were added in record order. Sorting must come before the loop below, which fills its
    // arrays by final position.
    std::sort(s->mAreas, s->mAreas + s->mAreaCount);
    for (int32_t k = 0; k < s->mAreaCount; ++k) {
        const int32_t area = s->mAreas[k];
        s->mAreaMapCounts[k] = static_cast<int16_t>(gCountMapRecordsOfArea(&g_GameWork, area));
        s->mAreaNotes[k] = static_cast<int16_t>(static_cast<int8_t>(gCountAreaMapNotes(area, 1)));
        int16_t unvisited = 0;
        for (int32_t m = 0; m < s->mAreaMapTotal[area]; ++m) {
            if (Record(s->mAreaMaps[area][m]).value48 == 0) ++unvisited;
        }
        s->mAreaUnvisited[k] = unvisited;
    }
}

void gBuildStageList(stcDungeonListState* s) {
    s->mScreen = kDungeonScreenStages;
    s->mSubState = 0;
    s->mStageCount = 0;
    // Maps keep the order of their records, and the list stops at its capacity. g_SelectedArea
    // must already be set, since it decides which maps match.
    for (int32_t i = 0; i < kSearchedMapRecordCount && s->mStageCount < kDungeonListCapacity; ++i) {
        if (!gIsMapListable(s, i) || MapIdOf(i) / 100 - 1 != g_SelectedArea) continue;
        s->mStages[s->mStageCount++] = static_cast<int16_t>(i);
    }
    for (int32_t k = 0; k < s->mAreaCount; ++k) {
        if (s->mAreas[k] != g_SelectedArea) continue;
        s->mAreaTop = 0;
        s->mAreaRow = k;
        break;
    }
    if (s->mReturnFlag == 0) {
        // The last digit of the current map's id picks the row: 1203 gives row 2, and 1200 is
        // raised from -1 to 0.
        s->mStageRow = std::max(CurrentMapId() % 10 - 1, 0);
        s->mStageTop = 0;
    }
    // A cursor past the list (or past the rows shown) comes back inside.
    const int32_t maxTop = std::max(s->mStageCount - kStageRows, 0);
    if (s->mStageRow >= kStageRows) {
        // Scrolls so that the same entry stays under the cursor: row 12 with top 0 in a list of 15
        // becomes top 4, row 8.
        s->mStageTop = std::min(s->mStageTop + s->mStageRow - kStageRows + 1, maxTop);
        s->mStageRow = kStageRows - 1;
    }
    // This also catches an empty list, where the cursor goes to 0 and CursorRecord answers -1.
    if (s->mStageTop + s->mStageRow >= s->mStageCount) {
        s->mStageTop = 0;
        s->mStageRow = 0;
    }
    s->mConfirmCursor[0] = s->mConfirmCursor[1] = 0;
}

// ---------------------------------------------------------------- task

void gDungeonSelectTask(int32_t firstCall) {
    stcDungeonListState* s = gGetDungeonListState();
    // The setup runs when the argument is 0, despite the parameter's name, and the same call goes
    // on to step and draw the screen.
    if (firstCall == 0) {
        DungeonListPrepare(s);
        if (s->mMode == 1) {
            gBuildStageList(s);
        } else {
            s->mSubState = 0;
            s->mFrames = 0;
                s->mScreen = s->mMode == 2 ? kDungeonScreenInactive : kDungeonScreenAreas;
            static constexpr int32_t kTop[4] = {64, 64, 128, 128};
            static constexpr int32_t kBottom[4] = {0, 0, 0, 128};
            gBgSetGradientColours(kTop, kTop, kBottom, kBottom);
            s->mAreaRow = s->mAreaTop = 0;
            s->mStageRow = s->mStageTop = 0;
        }
    }
    // The screen is picked once per call. If the step switches screens, the old one is still drawn
    // this time, and an inactive screen neither steps nor draws.
    if (s->mScreen == kDungeonScreenAreas) {
        AreaListStep(s);
        AreaListDraw(s);
    } else if (s->mScreen == kDungeonScreenStages) {
        StageListStep(s);
        StageListDraw(s);
    }
}
