// A crew member's commands on the ship's deck (state 9): its status code
// stepped through the codes its class allows, its item, skill and magic
// screens, its status window and leaving the deck. Also the part skill
// lines of the building's and the crew's windows and the guide boxes of the
// building windows.
#include <cstdio>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/pirate_ship_build.h"

namespace {

constexpr int32_t kCcIconFile = 9013;
constexpr float kCcIconLift = 20.0f;
constexpr int32_t kCcRows = 6;
constexpr int32_t kCcVisible = 8;
constexpr int32_t kCcNone = 255;

// One status code with its icon part, -1 for none, and its help text id.
struct CcStatusRow {
    int32_t mCode;
    int32_t mPart;
    uint32_t mHelp;
};
// Not every code has a row: 5, for example, is absent, and its lookups answer part -1 and help
// text 0. Code 18 has a help text but no icon.
constexpr CcStatusRow kCcStatusRows[] = {
    {1, 10817, 40221},  {2, 10818, 40218},  {3, 10819, 40222},  {6, 10820, 40314},  {7, 10821, 40328},
    {13, 10822, 40232}, {15, 10823, 40325}, {18, -1, 40232},    {22, 10824, 40275}, {23, 10826, 40315},
    {24, 10825, 40316}, {26, 10828, 40183}, {27, 10827, 40162},
};
// Indexed by the code itself, 0 to 27, unlike the table above, which is searched. A new code needs
// its entry at the right place and the bound in gPirateStatusNameText raised.
constexpr uint32_t kCcStatusNames[28] = {80488, 80489, 80490, 80491, 80492, 10264, 80493, 80494, 80495, 80496,
                                         50286, 80497, 80498, 10274, 80499, 10275, 10275, 80501, 10274, 80502,
                                         80503, 80501, 80504, 80505, 80506, 80507, 80508, 80509};

const CcStatusRow* CcStatusRowOf(int32_t code) {
    for (const CcStatusRow& row : kCcStatusRows)
        if (row.mCode == code) return &row;
    return nullptr;
}

void CcNoArrows(int32_t, int32_t, int32_t, int32_t) {}
// A set with an empty function stands in until hooks are installed, so CcDraw can call through
// g_CcHooks without a null test.
const stcPirateEditHooks kCcNoHooks = {CcNoArrows};
const stcPirateEditHooks* g_CcHooks = &kCcNoHooks;

uint32_t CcLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// The command list's width: English or French 380, Korean 332, others 284.
int32_t CcListWidth() {
    const uint32_t t = CcLanguage();
    return t == 0 || t == 2 ? 380 : t == 3 ? 332 : 284;
}

// The pulsing arrows' row width around the status help: English 302,
// French 310, Korean 248, Chinese or Japanese 196.
int32_t CcArrowWidth() {
    switch (CcLanguage()) {
        case 0: return 302;
        case 2: return 310;
        case 3: return 248;
        default: return 196;
    }
}

// The pointer over one of `rows` rows 29 apart (each 28 high) from y0
// between x0 and x1 moves the cursor there (sound 2 when it changes).
bool CcPointRows(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    for (int32_t i = 0; i < rows; ++i) {
        // With y0 = 69, row 0 takes y 69 to 96 and row 1 takes 98 to 125; y 97 lies between them
        // and hits no row. The right edge x1 is outside.
        if (x < x0 || x >= x1 || y < y0 + 29 * i || y >= y0 + 28 + 29 * i) continue;
        if (*cursor != i) gPlaySe(2);
        *cursor = static_cast<int16_t>(i);
        // True also when the cursor was already on this row, so that a click on the current row
        // still counts as a decision.
        return true;
    }
    return false;
}

// Answers null for a pick out of range, an empty slot or a unit without a record, so callers may
// use mRecord without testing it.
clsCharacter* CcMember(const clsPirateEdit& e) {
    if (e.mDeckPick < 0 || e.mDeckPick >= kPirateDeckActors) return nullptr;
    clsCharacter* unit = e.mDeckActors[e.mDeckPick];
    return unit != nullptr && unit->mRecord != nullptr ? unit : nullptr;
}

// Back to the deck view.
void CcToDeck(clsPirateEdit* e) {
    // Closing the sub-screen here makes the next visit to state 9 begin with the command list.
    e->mCrewSubScreen = kCcNone;
    e->mState = 6;
    gSetDirectionInputMode(1);
}

// A sub-screen closed: the member's parameters and weapons afresh.
void CcAfterSubScreen(clsPirateEdit* e, clsCharacter* unit) {
    gRefreshUnitParams(unit);
    unit->mLoadWeaponModels();
    unit->mHideWeaponLayers(false);
    e->mCrewSubScreen = kCcNone;
}

// Row 0: left steps the status code back, right or decide forward.
void CcStepStatus(clsPirateEdit* e, clsCharacter* unit, bool decide) {
    const bool back = gIsButtonPressed(0, 0) != 0;
    // Back wins when both directions are pressed in one frame, so the code moves by one step at
    // most.
    const bool forward = !back && (gIsButtonPressed(2, 0) != 0 || decide);
    if (!back && !forward) return;
    gDisableInputThisFrame();
    // The step works on a copy, so that the result can be compared with the member's present code
    // before anything is stored.
    int16_t code = unit->mAiType;
    const int32_t classId = unit->mRecord->classId;
    if (back) gStepItemKindBack(classId, &code);
    else gStepItemKindForward(classId, &code);
    gPlaySe(2);
    // A step that ends on the same code, as when no other is open to the class, leaves the member
    // and mCrewChanged as they are; the sound has played by then.
    if (code == unit->mAiType) return;
    gPirateSetMemberStatus(unit, code);
    e->mCrewChanged = 1;
}

void CcDecideRow(clsPirateEdit* e, int32_t row) {
    gDisableInputThisFrame();
    gCursorServices().mMouseClearEvents();
    // The row number is also the sub-screen number that gPirateCrewCommandStep switches on: 1
    // item, 2 skill, 3 magic, 4 status window. The caller passes only rows 1 to 5, so whatever
    // falls through is row 5.
    if (row >= 1 && row <= 4) {
        e->mCrewSubScreen = static_cast<uint8_t>(row);
        gPlaySe(1);
        return;
    }
    // Row 5: the member leaves the deck.
    e->mRemoveDeckActor(e->mDeckPick);
    // These are not the command list's own mCrewCmdCursor and mCrewCmdTop, which keep their
    // values.
    e->mCrewCursor = e->mCrewTop = 0;
    CcToDeck(e);
    gPlaySe(3);
    e->mCrewChanged = 1;
}

void CcDraw(const clsPirateEdit& e, clsCharacter* unit) {
    const int32_t w = CcListWidth();
    gDrawWindowFrame(48, 27, 35, w, 216, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    gDrawScrollBar(48 + w, 65, 35, 16, 178, e.mCrewCmdTop, kCcVisible, kCcRows);
    const char* title = gGetTextOrEmpty(10673);
    // Centres the title in the frame: with a width of 380 and a title 100 wide, x is 48 + 140 =
    // 188.
    gDrawText(48 + (w - gGetTextWidth(title, 1.0f)) / 2, 33, 35, g_UiColorBase, title, 7, 0);
    const int32_t code = unit->mAiType;
    gDrawText(58, 69, 35, g_UiColorBase, gGetTextOrEmpty(10283), 7, 0);
    const char* name = gGetTextOrEmpty(gPirateStatusNameText(code));
    if (CcLanguage() == 3) gDrawTextScaled(154, 73, 35, g_UiColorBase, name, 0.9f, 0.9f, 7, 0);
    else gDrawText(154, 69, 35, g_UiColorBase, name, 7, 0);
    gDrawUiPart(32, 118, 67, 35, 32, 32, gPirateStatusIconPart(code), 0x80808080u, 7, 0);
    // Labels of rows 1 to 5, drawn from y 97 in steps of 28. Row 0 at y 69 is drawn apart because
    // it also shows the status name and icon.
    static constexpr uint32_t kRowTexts[5] = {10675, 10676, 10677, 10798, 10679};
    for (int32_t i = 0; i < 5; ++i) gDrawText(58, 97 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kRowTexts[i]), 7, 0);
    gDrawCursorArrow(58, 65 + 28 * e.mCrewCmdCursor, 35, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, w, 178, e.mCrewCmdTop, kCcVisible, kCcRows);
    gEditScreenHooks().mUnitSummary(unit, 48, 281, 0);
    const int32_t row = e.mCrewCmdCursor + e.mCrewCmdTop;
    if (row == 0) {
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(gPirateStatusHelpText(code)), g_UiColorBase);
        g_CcHooks->mDrawPageArrowsLR(60, 477, CcArrowWidth(), 40);
    } else if (row > 0 && row < kCcRows) {
        // Indexed by row. Entry 0 only fills the place of row 0, whose help depends on the status
        // code and is chosen above.
        static constexpr uint32_t kHelp[kCcRows] = {0, 40052, 40058, 40055, 40046, 40060};
        gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[row]), g_UiColorBase);
    }
    if (e.mStatusShown != 0) gPirateDrawShipStatus(e);
}

}  // namespace

const stcPirateEditHooks& gPirateEditHooks() { return *g_CcHooks; }
// Only the pointer is kept, so the caller's struct must live for as long as it is installed. Null
// brings back the empty set.
void gSetPirateEditHooks(const stcPirateEditHooks* hooks) { g_CcHooks = hooks != nullptr ? hooks : &kCcNoHooks; }

uint32_t gPirateStatusNameText(int32_t code) { return code >= 0 && code < 28 ? kCcStatusNames[code] : 0; }
int32_t gPirateStatusIconPart(int32_t code) {
    const CcStatusRow* row = CcStatusRowOf(code);
    return row != nullptr ? row->mPart : -1;
}
uint32_t gPirateStatusHelpText(int32_t code) {
    const CcStatusRow* row = CcStatusRowOf(code);
    return row != nullptr ? row->mHelp : 0;
}

// Keeps the copies of a status in step: the code in mAiType, its low byte in mMarkByte and the
// icon cell in mIconByte. Change a deck member's status through here, or the icon above it will
// show the old one.
void gPirateSetMemberStatus(clsCharacter* unit, int16_t code) {
    if (unit == nullptr) return;
    unit->mAiType = code;
    unit->mMarkByte = static_cast<uint8_t>(code);
    const int32_t cell = gGetStatusIconIndex(code);
    unit->mIconByte = static_cast<uint8_t>(cell);
    // A unit without an icon player still gets its fields set; gPirateMakeDeckMember calls this
    // after creating one.
    if (unit->mIconPlayer != nullptr) unit->mIconPlayer->mChangeAnimation(cell, false, 0);
}

void gPirateMakeDeckMember(clsCharacter* unit, int16_t code) {
    if (unit == nullptr) return;
    unit->mShadowMode = 3;
    unit->mSetIdleMotion();
    // An existing player is used again, so calling this twice for a unit does not create a second
    // one.
    if (unit->mIconPlayer == nullptr) unit->mIconPlayer = anmCreatePlayManager();
    if (clsAnimPlayManager* icon = unit->mIconPlayer; icon != nullptr) {
        icon->mSetAnimation(kCcIconFile, 0, 255, 255);
        // The lift is subtracted: a unit with mPos[1] at 100 gets its icon at 80.
        icon->mSetPositionXYZ(unit->mPos[0], unit->mPos[1] - kCcIconLift, unit->mPos[2], 0);
        icon->mPlay(0);
        icon->mSetVisible(1);
        icon->mApplyVisible();
    }
    gPirateSetMemberStatus(unit, code);
}

// One frame of state 9. An open sub-screen takes the whole frame and returns; otherwise the list
// handles input, unless a popup is up, and is then drawn. Cancel is tested before the decision, so
// it wins when both come in one frame.
void gPirateCrewCommandStep(clsPirateEdit* e) {
    clsCharacter* unit = CcMember(*e);
    if (unit == nullptr) {
        CcToDeck(e);
        return;
    }
    gSetEditorMarker(1);
    gEditUpdateCursor();
    const bool popup = gEditScreenHooks().mPopupCount() != 0;
    stcCharaRecord* record = unit->mRecord;
    if (e->mCrewSubScreen != kCcNone) {
        // The status window has no closing answer, so cancel is tested here. It is still drawn
        // under a popup, and closing it skips the refresh that the other three sub-screens get.
        if (e->mCrewSubScreen == 4) {
            gMapEditPlaceHooks().mStatusWindow(48, 27, 35, record, unit);
            if (!popup && gEditCancelPressed()) {
                gDisableInputThisFrame();
                e->mCrewSubScreen = kCcNone;
                gPlaySe(3);
            }
            return;
        }
        if (popup) return;
        int32_t closed = 0;
        switch (e->mCrewSubScreen) {
            case 1: closed = gMapEditPlaceHooks().mItemMenu(record, unit) != 0 ? 1 : 0; break;
            // The skill menu counts as closed only on 1, while the item and magic menus close on
            // any non-zero answer.
            case 2: closed = gMapEditPlaceHooks().mSkillMenu(record, unit) == 1 ? 1 : 0; break;
            case 3: closed = gMapEditPlaceHooks().mMagicMenu(record, unit) != 0 ? 1 : 0; break;
            // An unknown number counts as closed, so the screen returns to the list instead of
            // staying stuck.
            default: closed = 1; break;
        }
        if (closed != 0) CcAfterSubScreen(e, unit);
        return;
    }
    if (!popup) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, e->mCrewCmdCursor, e->mCrewCmdTop, kCcRows, kCcVisible, 1);
        if (moved.mRow != e->mCrewCmdCursor || moved.mTop != e->mCrewCmdTop) gPlaySe(2);
        e->mCrewCmdCursor = static_cast<int16_t>(moved.mRow);
        e->mCrewCmdTop = static_cast<int16_t>(moved.mTop);
        bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
        // The rows the pointer can hit: with top 0, 6 - 0 is less than 8, so 6.
        const int32_t shown = kCcRows - e->mCrewCmdTop < kCcVisible ? kCcRows - e->mCrewCmdTop : kCcVisible;
        // The order of the tests matters: CcPointRows also moves the cursor, so hovering selects a
        // row, and a click then decides the row under the pointer.
        if (gEditPointed() && CcPointRows(&e->mCrewCmdCursor, shown, 48, 48 + CcListWidth(), 69) && gEditLeftDown())
            decide = true;
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            CcToDeck(e);
            gPlaySe(3);
            return;
        }
        const int32_t row = e->mCrewCmdCursor + e->mCrewCmdTop;
        if (row == 0) {
            CcStepStatus(e, unit, decide);
        } else if (decide && row > 0 && row < kCcRows) {
            CcDecideRow(e, row);
            // The member has left the deck or a sub-screen has opened, so the list is not drawn;
            // in the first case the unit must not be used any more.
            if (e->mState != 9 || e->mCrewSubScreen != kCcNone) return;
        }
    }
    CcDraw(*e, unit);
}

// Shows the skills as they would be with the offered part in the selected slot. With installed
// skills 5, 7 and 9, slot 1 selected and an offered skill of 12, the lines are 5, 12 marked blue,
// and 9. A slot gives one line at most, so out cannot overflow.
int32_t gPiratePreviewSkillLines(const clsPirateEdit* e, int32_t key, stcPirateSkillLine out[kShipPartSlots]) {
    const bool offered = key != -1 && gShipObtainedIndex(key) >= 0;
    int32_t n = 0;
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        int32_t skill = 0, blue = 0;
        if (offered && s == e->mSelSlot) {
            // The offered part replaces the slot's own even when its skill is 0; that slot then
            // gives no line.
            skill = gShipObtainedSkill(key);
            blue = 1;
        } else if (e->mPartKeys[s] > 0 && e->mPartSkills[s].mFlag != 0) {
            skill = e->mPartSkills[s].mSkill;
        }
        if (skill > 0) out[n++] = {skill, blue};
    }
    return n;
}

// Reads the saved record's crew skills, not the parts being edited, so no line is blue. Entries of
// 0 or less are skipped and the rest are packed from the front.
int32_t gPirateStoredSkillLines(const clsPirateEdit* e, stcPirateSkillLine out[kShipPartSlots]) {
    const clsPirate& R = e->mSlotRecord();
    int32_t n = 0;
    for (int32_t skill : R.mCrewSkills)
        if (skill > 0 && n < kShipPartSlots) out[n++] = {skill, 0};
    return n;
}

int32_t gPirateGuideBoxes(int32_t state, bool shown, uint32_t language, stcPirateGuideBox out[2]) {
    // Width units c, f, g, o by text language (English, Japanese, French,
    // Korean, traditional and simplified Chinese).
    static constexpr int32_t kUnits[6][4] = {{5, 8, 11, 5}, {3, 7, 7, 7}, {3, 10, 13, 8},
                                             {5, 7, 7, 11}, {3, 6, 6, 4}, {3, 6, 6, 4}};
    // A language number of 6 or more uses the English widths.
    const int32_t* u = kUnits[language < 6 ? language : 0];
    const int32_t c = u[0], f = u[1], g = u[2], o = u[3];
    if (state != 15 && state != 16 && state != 17) return 0;
    if (!shown) {
        // The box is aligned to the right: x plus width is 912 whatever the unit. In English, o =
        // 5 gives x 772 and width 140.
        out[0] = {892 - 24 * o, state == 15 ? 432 : 404, 24 * o + 20, 40, {10834, 0}};
        return 1;
    }
    if (state == 15) {
        out[0] = {892 - 24 * f, 432, 24 * f + 20, 40, {10832, 0}};
        return 1;
    }
    const int32_t b = state == 16 ? g : f;
    // The left box ends one pixel inside the right one. In English in state 16, b = 11 and c = 5:
    // the left box runs from 489 to 629 and the right one from 628 to 912.
    out[0] = {873 - 24 * b - 24 * c, 404, 24 * c + 20, 68, {10001, 10002}};
    out[1] = {892 - 24 * b, 404, 24 * b + 20, 68, {state == 16 ? 10831u : 10833u, 10832}};
    return 2;
}

void gPirateValueText(char* out, size_t size, uint32_t format, int32_t value, int32_t second) {
    if (out == nullptr || size == 0) return;
    const char* text = gGetTextOrEmpty(format);
    const size_t room = size;
    // Without a format text the numbers are still shown: 3 with a second value of 10 gives "3/10",
    // and 3 alone gives "3".
    if (text[0] == '\0') {
        if (second == kNoSecondValue) std::snprintf(out, room, "%d", value);
        else std::snprintf(out, room, "%d/%d", value, second);
        return;
    }
    if (second == kNoSecondValue) gFormatMessageV(out, room, text, value);
    else gFormatMessageV(out, room, text, value, second);
}
