// The squad selection (task 57): the top menu, the category menu with its
// sub-window, the stage list, the leader and member lists and the start
// confirmation, each a state of the squad object, stepped and drawn once a
// frame; and the squad battle's start and write-back.

#include "game/rt560e/task/facility/squad_select.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/map_tests.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "game/rt560e/task/entry/field_entry.h"

namespace {

// Button numbers for gIsButtonPressed. SqDecided, SqCancelled and the confirm checks of the two
// pick screens read them.
constexpr int32_t kSqDecide = 8;
constexpr int32_t kSqCancel = 7;
constexpr int32_t kSqConfirmButton = 9;
constexpr uint32_t kSqLeftPress = 0x1;
constexpr uint32_t kSqRightPress = 0x400;
// Bits for the mouse hook, as are the two press masks above. The confirm event counts the same as
// the confirm button on the leader and member screens.
constexpr uint32_t kSqConfirmEvent = 0x100000;
constexpr uint32_t kSqWheelUp = 0x200000;
constexpr uint32_t kSqWheelDown = 0x400000;
// Both the drawing and the pointer tests step by this height, so a row is clickable exactly where
// its text stands. Changing it in one place only would shift clicks onto the wrong row.
constexpr int32_t kSqRowHeight = 28;
constexpr int32_t kSqLeaveScript = 61;
constexpr int32_t kSqStartScript = 11;
constexpr int32_t kSqStageRows = 9;
constexpr int32_t kSqPickRows = 4;
// Screen positions shared by drawing and hit tests: the candidates on the left, the chosen list on
// the right, and the buttons under the chosen list.
constexpr int32_t kSqCandidateX = 48, kSqChosenX = 610, kSqListWidth = 302, kSqListY = 117;
constexpr int32_t kSqButtonsX = 610, kSqButtonsY = 290, kSqButtonsWidth = 302;
// Upper bound that SqRoster checks before it indexes the roster.
constexpr int32_t kSqRosterSize = 64;

// One top menu row. The code picks the action in mTopMenu; text and help are text ids.
struct stcSqTopEntry {
    int32_t code;
    uint32_t text;
    uint32_t help;
};
// Code 1 opens the category menu, 6 is drawn shaded and refused, and any other code, here 10,
// starts the explanation talk.
constexpr stcSqTopEntry kSqTopEntries[3] = {{1, 10584, 40324}, {6, 10585, 40326}, {10, 10415, 40323}};
// Indexed by the cursor row of the category menu, so the order must match the categories.
constexpr uint32_t kSqCategoryHelp[kSquadCategoryCount] = {40205, 40166, 40289, 40206};

const char* SqText(uint32_t id) { return gGetTextOrEmpty(id); }
// Only the answer 2 counts as a press; any other value is treated as not pressed.
bool SqPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// The cursor services are optional hooks. With no hook installed the mouse simply never reports
// anything, and the screen still works by buttons.
bool SqMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool SqMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
// The right and bottom edges are outside, so stacked rows never both claim a pointer on their
// border. With no position hook the point stays at -1, -1, which lies outside every rectangle used
// on this screen.
bool SqPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
// The screens ask this before they read input, so a message window on top takes the press and the
// list below does not act on it as well.
bool SqPopupShown() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() != 0;
}
bool SqTalkActive() { return script.mIsTalkActive(); }
bool SqCancelled() { return SqPressed(kSqCancel) || SqMouse(kSqRightPress); }
bool SqDecided() { return SqPressed(kSqDecide); }
uint32_t SqLanguage() { return gGetLanguageInfo()->mTextLanguage; }
void SqHelp(uint32_t text) { gFacilityHooks().mDrawBottomHelpBar(SqText(text), g_UiColorBase, 0); }
void SqRefuse() { gPlaySe(4); }
// A null second line makes a one-line window; the line count is derived from it, so callers pass
// nullptr and not an empty text.
void SqMessage(const char* line1, const char* line2) {
    gFieldScreenHooks().mMessageWindow(-1, 164, -1, line2 != nullptr ? 2 : 1, 120, g_UiColorRed, line1, line2);
}
void SqMessageIds(uint32_t text1, uint32_t text2) { SqMessage(SqText(text1), SqText(text2)); }

// Gives nullptr for an index outside 0 to 63. The lists rely on this: -1 marks an empty place, and
// callers test the pointer instead of the index.
stcCharaRecord* SqRoster(int32_t index) {
    return index >= 0 && index < kSqRosterSize ? &g_GameWork.roster[index] : nullptr;
}

// One frame of a list cursor of `total` rows with `rows` shown at (x, y):
// buttons, the pointer over a row and the wheel by a page. True when a
// row was clicked.
bool SqListStep(stcSquadCursor& c, int32_t total, int32_t rows, int32_t x, int32_t y, int32_t width) {
    // An empty list puts the cursor back to 0, 0 and can't be clicked, so no row index is left
    // over from a longer list.
    if (total <= 0) {
        c = {};
        return false;
    }
    // The list may have shrunk since the last frame, so the cursor is brought into range before it
    // is used. With 10 rows, 4 shown and mTop 8, mTop becomes 6; with 2 rows left and mRow 3, mRow
    // becomes 1.
    const int32_t visible = total < rows ? total : rows;
    if (c.mTop + visible > total) c.mTop = total - visible;
    if (c.mTop < 0) c.mTop = 0;
    if (c.mRow >= visible) c.mRow = visible - 1;
    stcListCursor moved = {};
    gUpdateListCursor(&moved, c.mRow, c.mTop, total, visible, 1);
    // The sound plays only when the buttons really moved the cursor, so the old values must be
    // compared before they are overwritten.
    if (moved.mRow != c.mRow || moved.mTop != c.mTop) gPlaySe(2);
    c.mRow = moved.mRow;
    c.mTop = moved.mTop;
    // The wheel moves by a whole page and stops at the ends. With 10 rows and 4 shown the last top
    // is 6: from 3 a step down gives 6, since 7 is too far, and steps up from 6 give 2, then 0.
    const int32_t maxTop = total - visible;
    if (SqMouse(kSqWheelUp)) c.mTop = c.mTop >= rows ? c.mTop - rows : 0;
    if (SqMouse(kSqWheelDown)) c.mTop = c.mTop + rows <= maxTop ? c.mTop + rows : maxTop;
    bool clicked = false;
    // The pointer takes the row only when it moved or was pressed. Without this test a mouse
    // resting on the list would pull the cursor back each time the buttons moved it.
    if (SqMouseMoved() || SqMouse(kSqLeftPress)) {
        for (int32_t i = 0; i < visible; ++i) {
            if (!SqPointerIn(x, y + kSqRowHeight * i, x + width, y + kSqRowHeight * (i + 1))) continue;
            if (i != c.mRow) gPlaySe(2);
            c.mRow = i;
            // A click sets the row first and reports true after, so the caller can read the
            // clicked entry through SqChosen.
            clicked = SqMouse(kSqLeftPress);
        }
    }
    return clicked;
}

// Index into the whole list: the first row shown plus the row on screen. With mTop 5 and mRow 2 it
// is entry 7.
int32_t SqChosen(const stcSquadCursor& c) { return c.mTop + c.mRow; }

void SqCaption(bool above) {
    if (above) {
        DrawFacilityCaption(20, 45, 40);
    } else {
        DrawFacilityCaption(20, 35, 20);
    }
}

// A window of `total` character rows (roster indices) with a title.
void SqDrawCharaList(int32_t x, const char* title, const int32_t* list, int32_t total, const stcSquadCursor& c,
                     bool focused) {
    // Shared by the leader and member screens. The list holds roster indices, and the cursor must
    // already be in range, because list[mTop + i] is read with no check here.
    gDrawWindowFrame(x - 10, kSqListY - 40, 30, kSqListWidth + 20, kSqRowHeight * kSqPickRows + 52, 7);
    gDrawText(x, kSqListY - 32, 20, g_UiColorBase, title, 7, 0);
    const int32_t visible = total < kSqPickRows ? total : kSqPickRows;
    for (int32_t i = 0; i < visible; ++i) {
        const stcCharaRecord* r = SqRoster(list[c.mTop + i]);
        // An index with no roster record leaves its row blank; the rows after it keep their
        // places, so they still match the pointer test.
        if (r == nullptr) continue;
        gDrawText(x + 24, kSqListY + kSqRowHeight * i, 20, g_UiColorBase, r->name, 7, 0);
    }
    // The arrow appears only in the list that has the focus, which is how the player sees where a
    // decision will apply.
    if (focused && total > 0) gDrawCursorArrow(x, kSqListY + kSqRowHeight * c.mRow, 10, 1);
    if (total > kSqPickRows) {
        gDrawScrollBar(x + kSqListWidth - 12, kSqListY, 20, 12, kSqRowHeight * kSqPickRows, c.mTop, kSqPickRows,
                       total);
    }
}

// The pick window's three buttons: confirm, add or remove, back. The
// button under a left press (0-2), or -1.
int32_t SqButtonClicked() {
    if (!SqMouse(kSqLeftPress)) return -1;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = kSqButtonsY + 12 + kSqRowHeight * i;
        if (SqPointerIn(kSqButtonsX, y, kSqButtonsX + kSqButtonsWidth, y + kSqRowHeight)) return i;
    }
    return -1;
}

// Shading changes only the colour of the confirm text. The press is still reported by
// SqButtonClicked, and the caller decides whether to refuse it.
void SqDrawButtons(uint32_t confirm, bool confirmShaded, uint32_t addRemove) {
    gDrawWindowFrame(kSqButtonsX - 10, kSqButtonsY, 30, kSqButtonsWidth + 20, 3 * kSqRowHeight + 24, 7);
    const uint32_t texts[3] = {confirm, addRemove, 10002};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t* colour = i == 0 && confirmShaded ? g_UiColorShade : g_UiColorBase;
        gDrawText(kSqButtonsX + 24, kSqButtonsY + 12 + kSqRowHeight * i, 20, colour, SqText(texts[i]), 7, 0);
    }
}

// Game buttons 0 and 2 move the focus between the two lists; the list
// that loses it hands its cursor row to the other.
void SqSwitchFocus(stcSquad& s, stcSquadCursor& candidates, stcSquadCursor& chosen) {
    if (!SqPressed(0) && !SqPressed(2)) return;
    // Button 2 leads to the chosen list and button 0 to the candidates; if both are pressed in one
    // frame, button 2 wins.
    const uint8_t focus = SqPressed(2) ? 1 : 0;
    if (focus == s.mFocus) return;
    if (focus == 1) {
        // Only the row on screen is handed over, not mTop. It may lie past the end of the other
        // list; SqListStep clamps it when the caller steps that list right after.
        chosen.mRow = candidates.mRow;
    } else {
        candidates.mRow = chosen.mRow;
    }
    s.mFocus = focus;
    gPlaySe(2);
}

// Shows the status of the candidate under the cursor below the left list; an index without a
// record draws nothing.
void SqDrawSelectedLine(int32_t index) {
    const stcCharaRecord* r = SqRoster(index);
    if (r != nullptr) gFieldScreenHooks().mCharaStatusWindow(kSqCandidateX, 281, r, 100);
}

}  // namespace

// ---------------------------------------------------------------- screen

// Under ZANT_TRACE_SCRIPTS each new state of the screen shows once
// ("squad: N"), with each new count of the chosen (leader and members,
// "squad chosen: N") and each answer the start question points at ("squad
// answer: 0" yes); the write-back after a squad battle shows its copies and
// the leader's experience in the roster ("squad written back: N", "squad
// leader experience: N").
namespace {
// The values last traced. -1 matches no state, count or answer that is traced, so the first value
// of each kind is shown.
struct stcSquadTraced {
    int32_t mState = -1;
    int32_t mChosen = -1;
    int32_t mAnswer = -1;
};
stcSquadTraced g_SquadTraced;

void SqTrace(const stcSquad& squad) {
    stcSquadTraced& t = g_SquadTraced;
    if (squad.mState != t.mState) {
        gTraceScriptStart("squad", t.mState = squad.mState);
        // A new state forgets the answer, so opening the start question again traces its answer
        // even when it is the same as last time.
        t.mAnswer = -1;
    }
    const int32_t chosen = squad.mLeaderCount + squad.mMemberCount;
    if (chosen != t.mChosen) gTraceScriptStart("squad chosen", t.mChosen = chosen);
    if (squad.mState == kSquadConfirmStart && squad.mConfirmOption != t.mAnswer) {
        gTraceScriptStart("squad answer", t.mAnswer = squad.mConfirmOption);
    }
}
}  // namespace

// Runs once a frame. The argument is 0 on the first call, which resets the squad and the trace.
// After that exactly one state's method runs, and it reads input and draws; a method that changes
// mState normally returns before drawing, so the new state appears on the next frame.
void stcSquad::mStep(int32_t first) {
    if (first == 0) {
        gSquadReset(this);
        g_SquadTraced = {};
    }
    gFacilityBackground();
    switch (mState) {
    case kSquadTopMenu: mTopMenu(); break;
    case kSquadExplanation:
        // While the explanation talk runs only the background is drawn. The top menu comes back by
        // itself when the talk ends.
        if (!SqTalkActive()) mState = kSquadTopMenu;
        break;
    case kSquadCategoryMenu: mCategoryMenu(); break;
    case kSquadStageList: mStageList(); break;
    case kSquadChooseLeader: mChooseLeader(); break;
    case kSquadChooseMembers: mChooseMembers(); break;
    case kSquadConfirmStart: mConfirmStart(); break;
    // kSquadDone lands here: the screen ignores input and draws only the background once a script
    // has been started to leave or to battle.
    default: break;
    }
    SqTrace(*this);
}

void stcSquad::mTopMenu() {
    const uint32_t language = SqLanguage();
    // The window width follows the text language, and x is worked out so that the right edge stays
    // at 912. Language 0 gives width 356 and x 556.
    const int32_t w = language == 0 ? 356 : language == 2 ? 404 : 284;
    const int32_t x = 912 - w;
    // An open popup holds back the input only; the menu below it is still drawn.
    if (!SqPopupShown()) {
        stcListCursor moved = {};
        gUpdateListCursor(&moved, mTopMenuCursor.mRow, 0, 3, 3, 1);
        if (moved.mRow != mTopMenuCursor.mRow) gPlaySe(2);
        mTopMenuCursor.mRow = moved.mRow;
        // All three rows fit, so the menu never scrolls and mRow alone is the entry index.
        mTopMenuCursor.mTop = 0;
        bool clicked = false;
        if (SqMouseMoved() || SqMouse(kSqLeftPress)) {
            for (int32_t i = 0; i < 3; ++i) {
                if (!SqPointerIn(x, 387 + kSqRowHeight * i, x + w, 387 + kSqRowHeight * (i + 1))) continue;
                if (i != mTopMenuCursor.mRow) gPlaySe(2);
                mTopMenuCursor.mRow = i;
                clicked = SqMouse(kSqLeftPress);
            }
        }
        if (clicked || SqDecided()) {
            // Used up at once, so the same press doesn't also act on whatever reads input later in
            // the frame.
            gDisableInputThisFrame();
            const int32_t code = kSqTopEntries[mTopMenuCursor.mRow].code;
            if (code == 1) {
                gPlaySe(1);
                mState = kSquadCategoryMenu;
                // Flag 4631 makes this introduction play only on the first entry. The state has
                // already changed, and mCategoryMenu waits until the talk is over before it draws
                // or reads input.
                if (gCheckGameFlag(4631) == 0) {
                    script.mStartTalk(gCheckGameFlag(3221) != 0 ? 2002611 : 2002601, 0, 0, nullptr);
                    gSetGameFlag(4631);
                }
            } else if (code == 6) {
                SqRefuse();
            } else {
                gPlaySe(1);
                mState = kSquadExplanation;
                script.mStartTalk(gCheckGameFlag(3221) != 0 ? 2002612 : 2002602, 0, 0, nullptr);
            }
        } else if (SqCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // Leaving the facility: the leave script takes over, the direction input mode is set
            // to 1, and kSquadDone stops this screen from acting again.
            gSetFieldKeepSetup(0);
            gStartScript(kSqLeaveScript, nullptr);
            gSetDirectionInputMode(1);
            gClearGameFlag(8611);
            mState = kSquadDone;
        }
    }
    // A choice above may have left the menu. Drawing it now would show one more frame of the old
    // screen, under a talk or a script.
    if (mState != kSquadTopMenu) return;
    SqCaption(false);
    gDrawWindowFrame(x, 381, 30, w, kSqRowHeight * 3 + 12, 7);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t* colour = kSqTopEntries[i].code == 6 ? g_UiColorShade : g_UiColorBase;
        gDrawText(x + 24, 387 + kSqRowHeight * i, 20, colour, SqText(kSqTopEntries[i].text), 7, 0);
    }
    gDrawCursorArrow(x, 387 + kSqRowHeight * mTopMenuCursor.mRow, 10, 1);
    SqHelp(kSqTopEntries[mTopMenuCursor.mRow].help);
}

// Two levels in one state: the category list, and a small window beside it once a category is
// accepted. Only the open level reads input, while both stay drawn.
void stcSquad::mCategoryMenu() {
    // The introduction talk started by the top menu runs on an empty background.
    if (SqTalkActive()) return;
    stcSquadCursor& c = mCategoryCursor;
    if (!SqPopupShown()) {
        if (mSubWindowOpen != 0) {
            const bool clicked = SqListStep(mSubWindowCursor, 2, 2, 330, 115, 240);
            if (clicked || SqDecided()) {
                gDisableInputThisFrame();
                // The second row is drawn shaded and only refused; the first leads on to the stage
                // list.
                if (mSubWindowCursor.mRow == 1) {
                    SqRefuse();
                } else {
                    gPlaySe(1);
                    mSubWindowOpen = 0;
                    // The stage list starts from its first row on each entry. gSquadStart later
                    // reads this same cursor to find the map, so it must not be reset again after
                    // a stage is chosen.
                    mStageCursor = {};
                    mState = kSquadStageList;
                    // Returns before drawing, because the state is already the stage list.
                    return;
                }
            } else if (SqCancelled()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                mSubWindowOpen = 0;
            }
        } else {
            const bool clicked = SqListStep(c, kSquadCategoryCount, kSquadCategoryCount, 58, 115, 240);
            if (clicked || SqDecided()) {
                gDisableInputThisFrame();
                const int32_t category = SqChosen(c);
                mBuildStageList();
                mCategory = category;
                char name[64];
                gCopyText(name, sizeof name, SqText(gSquadCategoryText(category)));
                // With flag 3414 set, categories 0 to 2 are closed and only 3 can be entered. The
                // drawing below shades the same three rows.
                if (category != 3 && gCheckGameFlag(3414) != 0) {
                    SqRefuse();
                    char line1[192];
                    std::snprintf(line1, sizeof line1, "%s%s", name, SqText(80759));
                    SqMessage(line1, SqText(20308));
                } else {
                    gPlaySe(1);
                    mBuildLeaderCandidates();
                    // The sub-window opens only when at least one leader can be picked; otherwise
                    // a message names the category and the player stays in the list.
                    if (mLeaderCandidateCount == 0) {
                        char line[192];
                        const uint32_t language = SqLanguage();
                        // The word order depends on the language: text, name and a full stop for
                        // 0; name, space and text for 2; name and text without a space for the
                        // others.
                        if (language == 0) {
                            std::snprintf(line, sizeof line, "%s %s.", SqText(80760), name);
                        } else if (language == 2) {
                            std::snprintf(line, sizeof line, "%s %s", name, SqText(80760));
                        } else {
                            std::snprintf(line, sizeof line, "%s%s", name, SqText(80760));
                        }
                        SqMessage(line, nullptr);
                    } else {
                        mSubWindowOpen = 1;
                        // The sub-window starts at its first row for each category.
                        mSubWindowCursor = {};
                    }
                }
            } else if (SqCancelled()) {
                gDisableInputThisFrame();
                gPlaySe(3);
                mState = kSquadTopMenu;
                return;
            }
        }
    }
    SqCaption(true);
    gDrawWindowFrame(48, 103, 30, 260, kSqRowHeight * kSquadCategoryCount + 24, 7);
    for (int32_t i = 0; i < kSquadCategoryCount; ++i) {
        const int32_t* colour = i < 3 && gCheckGameFlag(3414) != 0 ? g_UiColorShade : g_UiColorBase;
        gDrawText(82, 115 + kSqRowHeight * i, 20, colour, SqText(gSquadCategoryText(i)), 7, 0);
    }
    if (mSubWindowOpen != 0) {
        // While the sub-window is open the arrow beside the category is shaded, which marks the
        // choice without looking like the active cursor.
        gDrawCursorArrowColor(58, 115 + kSqRowHeight * c.mRow, 10, g_UiColorShade, 0);
        gDrawWindowFrame(320, 103, 30, 260, kSqRowHeight * 2 + 24, 7);
        gDrawText(354, 115, 20, g_UiColorBase, SqText(600011), 7, 0);
        gDrawText(354, 115 + kSqRowHeight, 20, g_UiColorShade, SqText(600012), 7, 0);
        gDrawCursorArrow(330, 115 + kSqRowHeight * mSubWindowCursor.mRow, 10, 1);
    } else {
        gDrawCursorArrow(58, 115 + kSqRowHeight * c.mRow, 10, 1);
    }
    // The row is checked again before it indexes the help table; anything out of range falls back
    // to the first help text.
    SqHelp(kSqCategoryHelp[c.mRow >= 0 && c.mRow < kSquadCategoryCount ? c.mRow : 0]);
}

// Lists the entries of mStages, which are indices into the map records, not map ids. Choosing one
// leads to the leader screen only if the map can be entered.
void stcSquad::mStageList() {
    if (SqTalkActive()) return;
    stcSquadCursor& c = mStageCursor;
    if (!SqPopupShown()) {
        const bool clicked = SqListStep(c, mStageCount, kSqStageRows, 48, kSqListY, 420);
        // The count must be tested: Decide can be pressed on an empty list, and the code below
        // would then read an entry that was never listed.
        if ((clicked || SqDecided()) && mStageCount > 0) {
            gDisableInputThisFrame();
            const stcMapRecord& r = g_GameWork.mapRecords[mStages[SqChosen(c)]];
            if (gCanEnterMap(r.mapId)) {
                gPlaySe(1);
                // Built here as the leader screen opens, with both cursors at the top and the
                // focus on the candidates.
                mBuildLeaderCandidates();
                mLeaderCandidateCursor = {};
                mLeaderCursor = {};
                mFocus = 0;
                mState = kSquadChooseLeader;
                return;
            }
            // A closed map keeps the player in the list with a message. Its name is shaded below
            // by the same test.
            SqRefuse();
            SqMessageIds(20416, 20328);
        } else if (SqCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kSquadCategoryMenu;
            return;
        }
    }
    SqCaption(true);
    gDrawWindowFrame(38, kSqListY - 12, 30, 440, kSqRowHeight * kSqStageRows + 24, 7);
    const int32_t visible = mStageCount < kSqStageRows ? mStageCount : kSqStageRows;
    for (int32_t i = 0; i < visible; ++i) {
        const stcMapRecord& r = g_GameWork.mapRecords[mStages[c.mTop + i]];
        char name[64];
        // The record keeps the name as raw bytes, so the size of the field is passed along with
        // the size of the target buffer.
        gCopyText(name, sizeof name, reinterpret_cast<const char*>(r.bytes58), kMaxNameText, sizeof r.bytes58);
        const int32_t y = kSqListY + kSqRowHeight * i;
        // Shaded comes first: a map that can't be entered is never blue, even when value48 is 0.
        const int32_t* colour = !gCanEnterMap(r.mapId) ? g_UiColorShade : r.value48 == 0 ? g_UiColorBlue : g_UiColorBase;
        gDrawText(72, y, 20, colour, name, 7, 0);
        // The icon stands 4 past the end of the name, so the width is measured from the text just
        // drawn.
        if (r.value48 == 0 && gCanEnterMap(r.mapId)) gDrawIconById(72 + gGetTextWidth(name, 1.0f) + 4, y, 20, 68, 0, 0, g_UiColorBase, 7);
    }
    if (mStageCount > 0) gDrawCursorArrow(48, kSqListY + kSqRowHeight * c.mRow, 10, 1);
    if (mStageCount > kSqStageRows) {
        gDrawScrollBar(456, kSqListY, 20, 12, kSqRowHeight * kSqStageRows, c.mTop, kSqStageRows, mStageCount);
    }
    SqDrawButtons(10586, false, 10002);
    SqHelp(40192);
}

void stcSquad::mChooseLeader() {
    // Input waits for a talk, any running script and any popup. Drawing goes on in the last two
    // cases and stops only for a talk.
    const bool blocked = SqTalkActive() || script.mIsAnyScriptRunning() || SqPopupShown();
    stcSquadCursor& cand = mLeaderCandidateCursor;
    stcSquadCursor& chosen = mLeaderCursor;
    if (!blocked) {
        // The focus is settled first, so the list stepped below and the decision after it both use
        // the new focus in the same frame.
        SqSwitchFocus(*this, cand, chosen);
        const int32_t button = SqButtonClicked();
        bool pick = false;
        if (mFocus == 0) {
            pick = SqListStep(cand, mLeaderCandidateCount, kSqPickRows, kSqCandidateX, kSqListY, kSqListWidth);
        } else {
            pick = SqListStep(chosen, mLeaderCount, kSqPickRows, kSqChosenX, kSqListY, kSqListWidth);
        }
        // A click on a row, the add or remove button and Decide all do the same thing to the entry
        // under the cursor of the focused list.
        if (pick || button == 1 || SqDecided()) {
            gDisableInputThisFrame();
            // Each list is checked against its own count before it is read; past the end the index
            // becomes -1, which SqRoster turns into nullptr and the press is refused.
            const int32_t index =
                mFocus == 0 ? (SqChosen(cand) < mLeaderCandidateCount ? mLeaderCandidates[SqChosen(cand)] : -1)
                            : (SqChosen(chosen) < mLeaderCount ? mChosenLeader[SqChosen(chosen)] : -1);
            stcCharaRecord* r = SqRoster(index);
            if (r == nullptr) {
                SqRefuse();
            } else if (gSquadMarked(*r)) {
                // Choosing the marked character again takes the leader back, from either list. The
                // mark, the count and the entry change together before the candidates are
                // refreshed.
                r->facilityValue = 0;
                --mLeaderCount;
                mChosenLeader[0] = -1;
                mRefreshLeaderCandidates();
                gPlaySe(1);
            } else if (mLeaderCount > 0 || mFocus == 1) {
                // There is one leader place, so a second candidate is refused until the first is
                // taken back.
                SqRefuse();
            } else {
                // The mark is set on the roster record itself, so it outlives this frame and has
                // to be cleared when the choice is undone.
                r->facilityValue = 1;
                mChosenLeader[0] = index;
                mLeaderCount = 1;
                mRefreshLeaderCandidates();
                gPlaySe(1);
            }
        } else if (SqPressed(kSqConfirmButton) || button == 0 || SqMouse(kSqConfirmEvent)) {
            gDisableInputThisFrame();
            stcCharaRecord* leader = mLeaderCount > 0 ? SqRoster(mChosenLeader[0]) : nullptr;
            // No leader chosen: the confirm text is already shaded, and the press gives a message
            // instead of moving on.
            if (leader == nullptr) {
                SqRefuse();
                SqMessageIds(20284, 20332);
            } else {
                gPlaySe(1);
                // The squad fights with its own copy, not with the roster record. After the battle
                // gSquadWriteBack carries only some of the leader's values back to the roster.
                gSquadCopyCharacter(&mLeader[0], *leader);
                mMemberCursor = {};
                mMemberCandidateCursor = {};
                mBuildMemberCandidates();
                mFocus = 0;
                mState = kSquadChooseMembers;
                return;
            }
        } else if (SqCancelled() || button == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kSquadStageList;
            return;
        }
    }
    if (SqTalkActive()) return;
    SqCaption(true);
    SqDrawCharaList(kSqCandidateX, SqText(80876), mLeaderCandidates, mLeaderCandidateCount, cand, mFocus == 0);
    SqDrawCharaList(kSqChosenX, SqText(80877), mChosenLeader, mLeaderCount, chosen, mFocus == 1);
    SqDrawButtons(80878, mLeaderCount == 0, mFocus == 0 ? 10587 : 10588);
    if (mFocus == 0 && SqChosen(cand) < mLeaderCandidateCount) SqDrawSelectedLine(mLeaderCandidates[SqChosen(cand)]);
    SqHelp(40307);
}

// The same two-list screen as the leader's, but with up to kSquadMemberCount places. Members are
// optional: confirming with none chosen is accepted.
void stcSquad::mChooseMembers() {
    const bool blocked = SqTalkActive() || script.mIsAnyScriptRunning() || SqPopupShown();
    stcSquadCursor& cand = mMemberCandidateCursor;
    stcSquadCursor& chosen = mMemberCursor;
    if (!blocked) {
        SqSwitchFocus(*this, cand, chosen);
        const int32_t button = SqButtonClicked();
        bool pick = false;
        if (mFocus == 0) {
            pick = SqListStep(cand, mMemberCandidateCount, kSqPickRows, kSqCandidateX, kSqListY, kSqListWidth);
        } else {
            pick = SqListStep(chosen, mMemberCount, kSqPickRows, kSqChosenX, kSqListY, kSqListWidth);
        }
        if (pick || button == 1 || SqDecided()) {
            gDisableInputThisFrame();
            if (mFocus == 0) {
                const int32_t at = SqChosen(cand);
                stcCharaRecord* r = at < mMemberCandidateCount ? SqRoster(mMemberCandidates[at]) : nullptr;
                // Refused when the cursor is on no valid record or when all the places are taken.
                if (r == nullptr || mMemberCount >= kSquadMemberCount) {
                    SqRefuse();
                } else {
                    r->facilityValue = 1;
                    // Appended at the end, so the order of picking is the order in which the
                    // members are copied and numbered for the battle.
                    mChosenMembers[mMemberCount++] = mMemberCandidates[at];
                    mRefreshMemberCandidates();
                    gPlaySe(1);
                }
            } else {
                const int32_t at = SqChosen(chosen);
                stcCharaRecord* r = at < mMemberCount ? SqRoster(mChosenMembers[at]) : nullptr;
                if (r == nullptr || mMemberCount == 0) {
                    SqRefuse();
                } else {
                    r->facilityValue = 0;
                    --mMemberCount;
                    mRefreshMemberCandidates();
                    gPlaySe(1);
                }
            }
        } else if (SqPressed(kSqConfirmButton) || button == 0 || SqMouse(kSqConfirmEvent)) {
            gDisableInputThisFrame();
            gPlaySe(1);
            gUpdateExtraModeValues();
            // The copies are made only now, from the final list, so adding and removing before
            // this needs no copying.
            for (int32_t i = 0; i < mMemberCount && i < kSquadMemberCount; ++i) {
                const stcCharaRecord* r = SqRoster(mChosenMembers[i]);
                if (r != nullptr) gSquadCopyCharacter(&mMembers[i], *r);
            }
            mFocus = 0;
            // The question about free places is skipped when it has no point: either the squad is
            // full or nobody is left to add.
            if (mMemberCount >= kSquadMemberCount || mMemberCandidateCount == 0) {
                gSquadStart(this);
            } else {
                mState = kSquadConfirmStart;
            }
            return;
        } else if (SqCancelled() || button == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // Going back drops the members. Every place is visited and not just the counted ones;
            // a place holding -1 gives nullptr and is passed over.
            for (int32_t i = 0; i < kSquadMemberCount; ++i) {
                stcCharaRecord* r = SqRoster(mChosenMembers[i]);
                if (r != nullptr) r->facilityValue = 0;
            }
            // Both candidate lists are built after the marks are cleared, so they are made from
            // the roster as it stands without the members.
            mBuildMemberCandidates();
            mBuildLeaderCandidates();
            gClearTempCharaRecords();
            mLeaderCandidateCursor = {};
            mLeaderCursor = {};
            mFocus = 0;
            mState = kSquadChooseLeader;
            return;
        }
    }
    // Unlike the leader screen, this one is not drawn under a popup either.
    if (SqTalkActive() || SqPopupShown()) return;
    SqCaption(true);
    char title[160];
    // The left title counts the free places and the right one, below, the members chosen so far.
    gFormatMessageV(title, sizeof title, SqText(60214), kSquadMemberCount - mMemberCount);
    SqDrawCharaList(kSqCandidateX, title, mMemberCandidates, mMemberCandidateCount, cand, mFocus == 0);
    gFormatMessageV(title, sizeof title, SqText(80762), static_cast<int32_t>(mMemberCount));
    SqDrawCharaList(kSqChosenX, title, mChosenMembers, mMemberCount, chosen, mFocus == 1);
    SqDrawButtons(10205, false, mFocus == 0 ? 10587 : 10588);
    if (mFocus == 0 && SqChosen(cand) < mMemberCandidateCount) SqDrawSelectedLine(mMemberCandidates[SqChosen(cand)]);
    SqHelp(40307);
}

// Asks whether to start with places still free. Option 0 starts and option 1 goes back to the
// member list with the choices kept.
void stcSquad::mConfirmStart() {
    if (!SqPopupShown()) {
        if (SqPressed(3) || SqPressed(1)) {
            // With two rows, up and down do the same thing, so either button flips the answer.
            mConfirmOption = mConfirmOption == 0 ? 1 : 0;
            gPlaySe(2);
        }
        bool clicked = false;
        if (SqMouseMoved() || SqMouse(kSqLeftPress)) {
            for (int32_t i = 0; i < 2; ++i) {
                // The rows run from y 210 to 238 and from 238 to 266, matching the two answers
                // drawn below.
                if (!SqPointerIn(430, 210 + kSqRowHeight * i, 620, 238 + kSqRowHeight * i)) continue;
                if (i != mConfirmOption) gPlaySe(2);
                mConfirmOption = i;
                clicked = SqMouse(kSqLeftPress);
            }
        }
        if (clicked || SqDecided()) {
            gDisableInputThisFrame();
            if (mConfirmOption == 0) {
                // Puts the answer back on 1, so a later question doesn't rest on yes because of
                // this one.
                mConfirmOption = 1;
                gSquadStart(this);
            } else {
                mState = kSquadChooseMembers;
            }
            return;
        }
        if (SqCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kSquadChooseMembers;
            return;
        }
    }
    SqCaption(true);
    char line[192];
    gFormatMessageV(line, sizeof line, SqText(60213), kSquadMemberCount - mMemberCount);
    const int32_t w = 460;
    // Centres the window on a width of 960; with w at 460, x is 250.
    const int32_t x = (960 - w) / 2;
    gDrawWindowFrame(x, 148, 30, w, 130, 7);
    gDrawText(x + 24, 156, 20, g_UiColorBase, line, 7, 0);
    gDrawText(x + 24, 182, 20, g_UiColorBase, SqText(50089), 7, 0);
    gDrawText(454, 210, 20, g_UiColorBase, SqText(10003), 7, 0);
    gDrawText(454, 238, 20, g_UiColorBase, SqText(10004), 7, 0);
    gDrawCursorArrow(430, 210 + kSqRowHeight * mConfirmOption, 10, 1);
}

// The task's entry point: the task keeps nothing itself and passes the call on to the one squad
// object.
void gSquadSelectTask(int32_t firstCall) { gGetSquad()->mStep(firstCall); }

// ---------------------------------------------------------------- battle

void gSquadStart(stcSquad* squad) {
    if (squad == nullptr) return;
    gDeployableByte(g_GameWork) = 0;
    // The stage cursor still stands where the player left it in the stage list. An index outside
    // the list leaves the selected map unchanged.
    const int32_t chosen = SqChosen(squad->mStageCursor);
    if (chosen >= 0 && chosen < squad->mStageCount) g_GameWork.mSelectMap(squad->mStages[chosen]);
    gClearGameFlag(2201);
    g_SecondBattleStartByte = 0;
    gResetFieldState();
    stcCharaRecord& leader = squad->mLeader[0];
    // The copy starts without pairs or relations and with HP and SP restored, whatever condition
    // the character has in the roster.
    leader.mClearPairList();
    leader.relation.mReset();
    leader.mRestoreHpSp();
    gSquadLeaderByte(leader) = 1;
    // The slot is how a record finds its copy again after the battle, in SqCopyOf. Leader and
    // member slots are separate numbers.
    gSquadLeaderSlot(leader) = 1;
    // gSquadWriteBack picks the squad's units out of all battle units by this origin.
    leader.origin = kSquadSide;
    // The squad flag is what the battle's defeat test counts the squad's
    // living units by.
    leader.squadFlag = 1;
    for (int32_t i = 0; i < kSquadMemberCount; ++i) {
        stcCharaRecord& m = squad->mMembers[i];
        m.mClearPairList();
        m.relation.mReset();
        m.mRestoreHpSp();
        // Slots count from 1 because 0 means no slot in SqCopyOf; mMembers[0] gets 1, mMembers[1]
        // gets 2.
        gSquadMemberSlot(m) = static_cast<uint8_t>(i + 1);
        m.origin = kSquadSide;
        m.squadFlag = 1;
    }
    gSetBattleStartKind(0);
    gStartScript(kSqStartScript, nullptr);
    // Stops the selection screen from reading input or drawing its lists while the start script
    // runs.
    squad->mState = kSquadDone;
}

namespace {

// The copy a battle record goes back to: the leader copy of its leader
// slot, else the member copy of its member slot.
stcCharaRecord* SqCopyOf(stcSquad& squad, stcCharaRecord& record) {
    // The leader slot is looked at first and settles the matter: a record with one never falls
    // through to the members, even when no copy matches.
    const int32_t leaderSlot = gSquadLeaderSlot(record);
    if (leaderSlot != 0) {
        return gSquadLeaderSlot(squad.mLeader[0]) == leaderSlot ? &squad.mLeader[0] : nullptr;
    }
    const int32_t memberSlot = gSquadMemberSlot(record);
    // Neither slot set means the record doesn't belong to a copy, and it is left out.
    if (memberSlot == 0) return nullptr;
    for (stcCharaRecord& m : squad.mMembers) {
        if (gSquadMemberSlot(m) == memberSlot) return &m;
    }
    return nullptr;
}

// True when the record went back into a copy.
bool SqCopyBack(stcSquad& squad, stcCharaRecord& record) {
    stcCharaRecord* copy = SqCopyOf(squad, record);
    // A record that is itself the copy needs no write and isn't counted.
    if (copy == nullptr || copy == &record) return false;
    *copy = record;
    return true;
}

}  // namespace

// Brings the battle's results back to the squad's copies in two passes, the units still on the
// field and then the temporary records, and finally passes the leader's gains to the roster.
void gSquadWriteBack() {
    stcSquad& squad = *gGetSquad();
    int32_t written = 0;
    // Every copy first counts as fallen. Those whose record is found below are overwritten whole,
    // HP included; the rest keep HP 0.
    for (int32_t i = 0; i < squad.mLeaderCount && i < 1; ++i) squad.mLeader[i].hp = 0;
    for (int32_t i = 0; i < squad.mMemberCount && i < kSquadMemberCount; ++i) squad.mMembers[i].hp = 0;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->origin != kSquadSide) continue;
        stcCharaRecord& record = *unit.mRecord;
        // The weapon links are released and the parameters refreshed before the record is copied,
        // so the copy holds the state after this clean-up and not the one from mid-battle.
        gReleaseWeaponLinks(&record);
        gRefreshUnitParams(&unit);
        record.mResetAfterBattle();
        // Set again after the reset, so the copy carries the squad's side whatever the reset does
        // to it.
        record.origin = kSquadSide;
        if (SqCopyBack(squad, record)) ++written;
    }
    for (int32_t i = 0; i < kTempCharaRecordCount; ++i) {
        stcCharaRecord& record = g_TempCharaRecords[i];
        // The second pass takes squad members that are not units on the field: temporary records
        // in use, marked with flag8403 and still alive. A record with HP 0 is skipped, so its copy
        // stays at HP 0.
        if (!record.mIsInUse() || record.flag8403 == 0 || record.hp <= 0) continue;
        // Cleared before copying, so the mark doesn't travel into the copy and the record isn't
        // taken twice.
        record.flag8403 = 0;
        if (SqCopyBack(squad, record)) ++written;
    }
    for (int32_t i = 0; i < squad.mLeaderCount && i < 1; ++i) {
        // The roster index chosen on the leader screen links the copy to its roster record, so
        // mChosenLeader must stay unchanged until the battle is over.
        stcCharaRecord* roster = SqRoster(squad.mChosenLeader[i]);
        if (roster == nullptr || !roster->mIsInUse()) continue;
        // Only experience and points reach the roster, and only for the leader; HP and everything
        // else in the copy stay out. The recalculation has to follow, since it works from the new
        // values.
        roster->exp = squad.mLeader[i].exp;
        roster->points = squad.mLeader[i].points;
        gRecalcCharacter(roster, 0, 0);
        gTraceScriptStart("squad leader experience", roster->exp);
    }
    gTraceScriptStart("squad written back", written);
}
