/*
 * Runs the screens that give roster characters to ministry posts, from building the post list to
 * the group display of the holders. gMinistryModeStep picks the step for the current mode, and the
 * steps share the list, the cursor and the changed flags kept here. The list must be built first,
 * because every other step finds its post through it. Holders are stored in g_GameWork by
 * character number, and posts of kinds 1 to 3 also keep a copy of the holder's record there.
 * Leaving the post screen after a change recalculates the roster and leads to the display, whose
 * animation players are released when it closes.
 */
#include "game/rt560e/task/basefield/ministry_posts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/basefield/base_field_parts.h"
#include "game/rt560e/task/entry/menu_entry.h"

using Zant::Core::ReadU16;

// Points into the rows of g_MinistryMapData and owns nothing. Entry 0 is the head post with its
// own box, the entries after it fill the scrolling list, and unused entries are null.
const uint8_t* g_MinistryPostList[kMinistryListCapacity] = {};
int16_t g_MinistryPostCount = 0;
// The box within the visible part of the list, not a list index; gMinistryCurrentEntry adds the
// scroll and the head.
int32_t g_MinistryRow = 0;
// 0 is the head box, 1 the list.
int32_t g_MinistryColumn = 0;
int32_t g_MinistryScroll = 0;
// The emblem under the cursor while choosing; the stored emblem changes on a decision.
int32_t g_MinistryEmblemRow = 0;
// Cleared when the list is built, then set again if that build vacates a post.
uint8_t g_MinistryPostsChanged = 0;
uint8_t g_MinistrySpecialChanged = 0;

namespace {

constexpr int32_t kPostDecide = 8;
constexpr int32_t kPostCancel = 7;
constexpr uint32_t kPostLeftPress = 0x1;
constexpr uint32_t kPostRightPress = 0x400;
constexpr uint32_t kPostMiddlePress = 0x100000;
constexpr uint32_t kPostWheelUp = 0x200000;
constexpr uint32_t kPostWheelDown = 0x400000;
constexpr int32_t kPostTitleColour[4] = {64, 64, 128, 128};
// The display starts this script and cannot be closed until it has ended.
constexpr uint32_t kCabinetScript = 2209;

// Emblems 0-10: their icons of the icon sheet (36 for any other number).
constexpr int32_t kEmblemIcons[kMinistryEmblemCount] = {20, 9, 40, 34, 14, 39, 43, 44, 28, 41, 33};
// Base numbers: the emblem is added to them. The 11 names run from 80593 to 80603, directly before
// the help texts.
constexpr int32_t kEmblemNameText = 80593;
constexpr int32_t kEmblemHelpText = 80604;

// True on a new press alone: gIsButtonPressed answers 2 for that and 1 for the repeat of a held
// button. The cursor movement tests for any value but 0 instead, so it repeats.
bool PostPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// Each mouse service may be null, in which case the mouse reads as idle and the screens work by
// buttons.
bool PostMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

bool PostMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}

bool PostPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Starting at -1 keeps the pointer outside all the boxes when there is no position service.
    // The right and bottom edges do not count as inside, so boxes that touch never both match.
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

void PostClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// A missing text becomes an empty one, so callers can measure, format and draw it without a test.
const char* PostText(int32_t id) {
    const char* text = gGetText(static_cast<uint32_t>(id));
    return text != nullptr ? text : "";
}

int32_t PostLanguage() { return static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage); }

// Null for an entry outside the list. The helpers below accept that null: the post id becomes -1,
// the kind 0 and the holder -1, so callers can chain them without tests.
const uint8_t* PostEntry(int32_t entry) {
    return entry >= 0 && entry < g_MinistryPostCount && entry < kMinistryListCapacity ? g_MinistryPostList[entry]
                                                                                      : nullptr;
}

stcMinistryPosts& Posts() { return g_GameWork.worldBlock; }

// Null for -1 and for anything past the roster, so a vacant post's holder index can be passed
// straight in. The pointer is into g_GameWork.roster itself.
stcCharaRecord* PostRoster(int32_t index) {
    if (index < 0 || index >= g_GameWork.rosterCount || index >= kRosterCapacity) return nullptr;
    return &g_GameWork.roster[index];
}

// Answers a roster index, not the character number that the post stores; -1 for a null row.
int32_t PostHolderIndex(const uint8_t* row) {
    return row == nullptr ? -1 : Posts().mGetHolderRosterIndex(gMinistryPostId(row));
}

// The copy's in-use byte and holder-id word of kind 1-3.
uint8_t* SpecialInUse(int32_t kind) {
    stcGameWork& w = g_GameWork;
    return kind == 1 ? &w.fieldChara1Byte : kind == 2 ? &w.fieldChara2Byte : kind == 3 ? &w.fieldChara3Byte : nullptr;
}
uint32_t* SpecialHolder(int32_t kind) {
    stcGameWork& w = g_GameWork;
    return kind == 1 ? &w.fieldChara1Word : kind == 2 ? &w.fieldChara2Word : kind == 3 ? &w.fieldChara3Word : nullptr;
}

// The visible list rows: at most three, fewer for a shorter list.
int32_t PostVisibleRows() {
    // The head is taken off the count because it has its own box: 6 entries leave 5 and show 3, 3
    // entries show 2, and a list with just the head shows none.
    const int32_t below = g_MinistryPostCount - 1;
    return below < 0 ? 0 : below < kMinistryVisibleRows ? below : kMinistryVisibleRows;
}

// Clears the special copies of every post the character holds (by post id
// below the list count, the kind of that list entry).
void PostClearCopiesOfHolder(const stcCharaRecord* record) {
    for (int32_t i = 0; i < g_MinistryPostCount && i < kMinistryPostCount; ++i) {
        // The test for -1 keeps vacant posts from matching a record whose own number is -1.
        if (Posts().holder[i] == -1 || Posts().holder[i] != record->charaNumber) continue;
        const int32_t kind = gMinistryPostKind(PostEntry(i));
        if (kind >= 1 && kind <= 3) {
            gClearMinistrySpecialCopy(kind);
            g_MinistrySpecialChanged = 1;
        }
    }
}

// The current post goes to the roster character.
void PostAssignCurrent(int32_t rosterIndex) {
    const stcCharaRecord* record = PostRoster(rosterIndex);
    if (record == nullptr) return;
    // The old post is released before the new one is given. In the other order the release would
    // find the character in the new post as well. The release takes the roster index, the
    // assignment the character number.
    Posts().mReleaseCharacter(rosterIndex);
    const uint8_t* row = g_MinistryColumn == 0 ? PostEntry(0) : gMinistryCurrentRow();
    if (row != nullptr) Posts().mAssign(gMinistryPostId(row), record->charaNumber);
    g_MinistryPostsChanged = 1;
}

// The bottom buttons of the post screen, right to left: decide, dismiss
// (when the post has a holder), emblem (also in column 1 on a kind-1 post).
struct stcPostButtons {
    int32_t decideLeft;
    int32_t dismissLeft;   // -1 when not shown
    int32_t emblemLeft;    // -1 when not shown
    int32_t emblemDrawn;   // the drawn width of the emblem button
};

stcPostButtons PostButtons() {
    // The buttons end at x 912 with 20 pixels of padding around the text. A label 100 pixels wide
    // gives a left edge of 792 and a button of 120. Each further button ends where the one to its
    // right begins, so left edges are all that is kept.
    stcPostButtons b{892 - gGetTextWidth(PostText(10352), 1.0f), -1, -1, 0};
    if (gMinistryCurrentHolder() < 0) return b;
    const int32_t dismissWidth = gGetTextWidth(PostText(10353), 1.0f) + 20;
    b.dismissLeft = b.decideLeft - dismissWidth;
    // The emblem belongs to the kind-1 post, so its button shows just while that post is current
    // in the list and held.
    if (g_MinistryColumn != 1 || gMinistryPostKind(gMinistryCurrentRow()) != 1) return b;
    const int32_t language = PostLanguage();
    // This width places the button and bounds its click area. With a dismiss button of 100 pixels
    // it is 172 in language 2, 148 in languages 4 and 5, and 212 otherwise. The drawn width
    // differs in language 0 alone, where it follows the dismiss button.
    int32_t width = 212;
    if (language == 2) width = dismissWidth + 72;
    if (language == 4 || language == 5) width = dismissWidth + 48;
    b.emblemLeft = b.dismissLeft - width;
    b.emblemDrawn = language == 0 ? dismissWidth : width;
    return b;
}

bool PostButtonClicked(int32_t left, int32_t right) {
    // A left edge of -1 marks a button that is not shown, which therefore cannot be clicked.
    return left >= 0 && PostMouse(kPostLeftPress) && PostPointerIn(left, 437, right, 477);
}

void PostDismissCurrent() {
    const uint8_t* row = gMinistryCurrentRow();
    // A vacant post has nobody to dismiss: a sound is played and no flag is set.
    if (gMinistryCurrentHolder() < 0 || row == nullptr) {
        gPlaySe(4);
        return;
    }
    gPlaySe(32);
    Posts().mClearPost(gMinistryPostId(row));
    const int32_t kind = gMinistryPostKind(row);
    // The copy goes with the post; otherwise it would still name the dismissed character as
    // holder.
    if (kind >= 1 && kind <= 3) gClearMinistrySpecialCopy(kind);
    g_MinistryPostsChanged = 1;
    const int32_t entry = gMinistryCurrentEntry();
    if (entry == 2 || entry == 3) g_MinistrySpecialChanged = 1;
}

}  // namespace

// ---------------------------------------------------------------- rows and copies

int32_t gMinistryPostId(const uint8_t* row) { return row == nullptr ? -1 : ReadU16(row + MinistryRow::kId); }
// Kind 0 is also the answer for a null row. Kinds 1 to 3 are the posts that keep a copy of their
// holder's record.
int32_t gMinistryPostKind(const uint8_t* row) { return row == nullptr ? 0 : row[MinistryRow::kKind]; }
int32_t gMinistryPostLockFlag(const uint8_t* row) { return row == nullptr ? 0 : ReadU16(row + MinistryRow::kLockFlag); }

namespace {
// Copies until a zero byte, the end of the field or the last free place of the buffer, and then
// ends the text. The field itself need not hold a zero: a full field of n bytes needs a buffer of
// n + 1, which is why callers add one to the field size. A null source gives an empty text.
void PostCopyText(const uint8_t* from, size_t field, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    size_t n = 0;
    while (from != nullptr && n + 1 < size && n < field && from[n] != 0) {
        out[n] = static_cast<char>(from[n]);
        ++n;
    }
    out[n] = 0;
}
bool PostLocked(const uint8_t* row) {
    const int32_t flag = gMinistryPostLockFlag(row);
    // Flag number 0 means the post has no lock, so it is not looked up. For the others the post is
    // locked while the flag is set.
    return flag != 0 && gCheckGameFlag(flag) != 0;
}
}  // namespace

void gMinistryPostName(const uint8_t* row, char* out, size_t size) {
    PostCopyText(row != nullptr ? row + MinistryRow::kName : nullptr, MinistryRow::kNameSize, out, size);
}

void gMinistryPostText(const uint8_t* row, char* out, size_t size) {
    PostCopyText(row != nullptr ? row + MinistryRow::kText : nullptr, MinistryRow::kTextSize, out, size);
}

// The copy lives in g_GameWork and is overwritten by the next appointment to the same kind. Null
// for kinds other than 1 to 3.
stcCharaRecord* gMinistrySpecialCopy(int32_t kind) {
    stcGameWork& w = g_GameWork;
    return kind == 1 ? &w.fieldChara1 : kind == 2 ? &w.fieldChara2 : kind == 3 ? &w.fieldChara3 : nullptr;
}

bool gIsSpecialPostCopyInUse(int32_t kind) {
    const uint8_t* inUse = SpecialInUse(kind);
    return inUse != nullptr && *inUse != 0;
}

// Record, in-use byte and holder id are reset together, the id to all ones, which is the unsigned
// form of the -1 of a vacant post. Setting g_MinistrySpecialChanged is left to the callers.
void gClearMinistrySpecialCopy(int32_t kind) {
    stcCharaRecord* copy = gMinistrySpecialCopy(kind);
    if (copy == nullptr) return;
    copy->mClear();
    *SpecialInUse(kind) = 0;
    *SpecialHolder(kind) = 0xFFFFFFFFu;
}

// Kept apart from the kind-1 copy, so clearing that copy leaves the emblem as it was.
uint8_t gGetMinistryEmblem() { return g_GameWork.fieldChara1Byte2; }

// Row and scroll count in the list column alone. With scroll 2 and row 1 the entry is 4, the 1
// skipping the head.
int32_t gMinistryCurrentEntry() { return g_MinistryColumn == 0 ? 0 : 1 + g_MinistryScroll + g_MinistryRow; }

const uint8_t* gMinistryCurrentRow() { return PostEntry(gMinistryCurrentEntry()); }

int32_t gMinistryCurrentHolder() { return PostHolderIndex(gMinistryCurrentRow()); }

// ---------------------------------------------------------------- list

void gBuildMinistryPostList(stcBaseField*, int32_t heldOnly) {
    // Reset before the check of the holders further down, which may set it again.
    g_MinistryPostsChanged = 0;
    g_MinistryPostCount = 0;
    for (const uint8_t*& entry : g_MinistryPostList) entry = nullptr;
    const uint32_t rows = g_MinistryMapData.mRows != nullptr ? g_MinistryMapData.mCount : 0;
    // The first row goes in whatever its lock and whether or not it is held, so entry 0 is the
    // head in both forms of the list.
    if (rows > 0) g_MinistryPostList[g_MinistryPostCount++] = g_MinistryMapData.mRows[0].mBytes;
    for (uint32_t i = 1; i < rows && g_MinistryPostCount < kMinistryListCapacity; ++i) {
        const uint8_t* row = g_MinistryMapData.mRows[i].mBytes;
        if (PostLocked(row)) continue;
        // The display asks for held posts only; the post screen lists vacant ones too.
        if (heldOnly != 0 && Posts().mGetHolder(gMinistryPostId(row)) == -1) continue;
        g_MinistryPostList[g_MinistryPostCount++] = row;
    }
    // Goes through every post, listed or not. A holder who has left the roster or is no longer in
    // use loses the post. For posts 2 and 3 a valid holder's record is copied afresh, so the
    // copies of kinds 1 and 3 follow changes made in the roster.
    for (int32_t post = 0; post < kMinistryPostCount; ++post) {
        if (Posts().holder[post] == -1) continue;
        const stcCharaRecord* holder = PostRoster(Posts().mGetHolderRosterIndex(post));
        const int32_t kind = post == 2 ? 1 : post == 3 ? 3 : 0;
        if (holder != nullptr && holder->mIsInUse()) {
            if (kind != 0) *gMinistrySpecialCopy(kind) = *holder;
            continue;
        }
        Posts().mClearPost(post);
        g_MinistryPostsChanged = 1;
        if (kind != 0) {
            gClearMinistrySpecialCopy(kind);
            g_MinistrySpecialChanged = 1;
        }
    }
    gBaseScreenHooks().mResetBaseMenuState();
    // The display builds its list through here as well, so this mode is pushed then too, and
    // gMinistryModeStep pushes the waiting mode over it.
    gPushBaseFieldMode(kBaseModeMinistryScreen);
}

// ---------------------------------------------------------------- post screen

void gMinistryScreenStep(stcBaseField* field) {
    const int32_t visible = PostVisibleRows();
    // The posts under the head, which bound the scrolling. With 8 entries this is 7; 3 are
    // visible, so the scroll stops at 4, where the last box shows entry 7.
    const int32_t below = g_MinistryPostCount - 1 < 0 ? 0 : g_MinistryPostCount - 1;
    const int32_t oldRow = g_MinistryRow, oldScroll = g_MinistryScroll;
    bool decide = PostPressed(kPostDecide);
    if (g_MinistryColumn == 1 && visible > 0) {
        if (gIsButtonPressed(3, 0) != 0) {
            // The cursor moves within the visible boxes first, and the list scrolls once the
            // cursor stands at the end box.
            if (g_MinistryRow > 0) {
                --g_MinistryRow;
            } else if (g_MinistryScroll > 0) {
                --g_MinistryScroll;
            }
        } else if (gIsButtonPressed(1, 0) != 0) {
            if (g_MinistryRow + 1 < visible) {
                ++g_MinistryRow;
            } else if (g_MinistryScroll + visible < below) {
                ++g_MinistryScroll;
            }
        }
        // The wheel moves the list under a cursor that keeps its box, so the current post changes
        // with it.
        if (PostMouse(kPostWheelUp) && g_MinistryScroll > 0) --g_MinistryScroll;
        if (PostMouse(kPostWheelDown) && g_MinistryScroll + visible < below) ++g_MinistryScroll;
        if (g_MinistryRow != oldRow || g_MinistryScroll != oldScroll) gPlaySe(2);
    }
    // With two columns both directions do the same: they swap. An empty list keeps the cursor on
    // the head. The scroll is kept, so coming back lands on the first visible box.
    if (PostPressed(0) || PostPressed(2)) {
        gPlaySe(2);
        g_MinistryRow = 0;
        g_MinistryColumn = g_MinistryColumn == 0 && visible > 0 ? 1 : 0;
    }
    // The pointer is looked at when it moves or clicks. A resting pointer would otherwise pull the
    // cursor back after each button press.
    if (PostMouseMoved() || PostMouse(kPostLeftPress)) {
        int32_t column = -1, row = 0;
        if (PostPointerIn(130, 229, 432, 297)) column = 0;
        for (int32_t i = 0; i < visible; ++i) {
            // The same places as the boxes drawn by gMinistryScreenDraw: 68 high and 84 apart, so
            // 151 to 219, 235 to 303 and 319 to 387. The gaps between them hit nothing.
            if (PostPointerIn(528, 151 + 84 * i, 830, 219 + 84 * i)) {
                column = 1;
                row = i;
            }
        }
        if (column >= 0) {
            if (column != g_MinistryColumn || row != g_MinistryRow) {
                g_MinistryColumn = column;
                g_MinistryRow = row;
                gPlaySe(2);
            }
            if (PostMouse(kPostLeftPress)) decide = true;
        }
    }
    // Worked out after the cursor has moved, because the dismiss and emblem buttons depend on the
    // post that is now current.
    const stcPostButtons buttons = PostButtons();
    if (PostButtonClicked(buttons.decideLeft, 912)) decide = true;
    const bool dismiss = PostPressed(9) || PostMouse(kPostMiddlePress) ||
                         PostButtonClicked(buttons.dismissLeft, buttons.decideLeft);
    const bool emblem = PostPressed(6) || PostButtonClicked(buttons.emblemLeft, buttons.dismissLeft);
    const uint8_t* row = gMinistryCurrentRow();
    // One action is taken per frame: a decision comes before a dismissal, that before the emblem,
    // and that before leaving.
    if (decide && row != nullptr) {
        gDisableInputThisFrame();
        // Locked rows are left out when the list is built, except the head, so this catches a
        // locked head and a lock set since then.
        if (PostLocked(row)) {
            gPlaySe(4);
        } else {
            gPlaySe(1);
            const int32_t kind = gMinistryPostKind(row);
            // Kinds 1 to 3 use the picker that also stores a copy of the record; the others use
            // the plain roster list.
            gPushBaseFieldMode(kind == 1   ? kBaseModeMinistryAppointFirst
                               : kind == 2 ? kBaseModeMinistryAppointSecond
                               : kind == 3 ? kBaseModeMinistryAppointThird
                                           : kBaseModeMinistryAppointOrdinary);
        }
    } else if (dismiss) {
        gDisableInputThisFrame();
        PostDismissCurrent();
    } else if (emblem) {
        if (gMinistryCurrentHolder() >= 0 && gMinistryPostKind(row) == 1) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // The cursor starts on the emblem in use; gMinistryEmblemStep puts it on 0 if the
            // present holder is not offered that one.
            g_MinistryEmblemRow = gGetMinistryEmblem();
            gPushBaseFieldMode(kBaseModeMinistryEmblem);
        }
    } else if (PostPressed(kPostCancel) || PostMouse(kPostRightPress)) {
        gDisableInputThisFrame();
        PostClearMouse();
        gPlaySe(3);
        gBaseScreenHooks().mResetBaseMenuState();
        if (g_MinistryPostsChanged != 0 || g_MinistrySpecialChanged != 0) {
            // A dismissed character is no longer named by any post, so going through the present
            // holders would miss them. The whole roster is recalculated instead.
            for (int32_t i = 0; i < g_GameWork.rosterCount && i < kRosterCapacity; ++i) {
                gRecalcCharacter(&g_GameWork.roster[i], 0, 1);
            }
            bool held = false;
            // The display needs somebody to show: with every listed post vacant the command menu
            // follows directly.
            for (int32_t i = 0; i < g_MinistryPostCount; ++i) held |= PostHolderIndex(PostEntry(i)) >= 0;
            gPushBaseFieldMode(held ? int32_t{kBaseModeMinistryDisplay} : int32_t{kBaseModeCommandMenu});
        } else {
            gSetBaseFieldMode(kBaseModeCommandMenu);
        }
    }
    // Drawn after the input, and both draw functions read the mode themselves. On the frame that
    // opens a picker they already draw for the picker's mode.
    gMinistryScreenDraw(field);
    gMinistryButtonsDraw(field);
}

// ---------------------------------------------------------------- pickers

namespace {

void PostDim() {
    static constexpr int32_t kDim[4] = {0, 0, 0, 64};
    gDrawFullScreenRect(kDim, 30, 7);
}

}  // namespace

void gMinistryAppointStep(stcBaseField* field) {
    gMinistryScreenDraw(field);
    PostDim();
    gMinistryButtonsDraw(field);
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    // A 1 appoints the chosen character and a 2 opens the title entry over the picker. Other
    // answers, or a choice outside the roster, keep the picker open.
    const int32_t result = hooks.mRosterPickList();
    if (result == -1) {
        gPopBaseFieldMode(1);
        return;
    }
    const int32_t index = g_ChosenRosterIndex;
    stcCharaRecord* record = PostRoster(index);
    if (result == 2 && record != nullptr) {
        gPrepareTitleEntry(record);
        gPushBaseFieldMode(kBaseModeMinistryTitle);
        return;
    }
    if (result != 1 || record == nullptr) return;
    // This must come before the copy and the assignment. It finds the old post in the holder
    // table, which the assignment changes, and a character reappointed to the same kind would
    // otherwise lose the copy just written.
    PostClearCopiesOfHolder(record);
    // The kind comes from the mode that the post screen pushed, so it is read before the mode
    // changes below.
    const int32_t mode = gGetBaseFieldMode();
    const int32_t kind = mode == kBaseModeMinistryAppointFirst    ? 1
                         : mode == kBaseModeMinistryAppointSecond ? 2
                                                                  : 3;
    *gMinistrySpecialCopy(kind) = *record;
    *SpecialHolder(kind) = static_cast<uint32_t>(record->charaNumber);
    if (kind == 1) {
        // Emblem 10 is offered to characters that gIsKind1Chara accepts. When the new holder is
        // not one of them it falls back to emblem 0; other emblems pass on to the new holder.
        if (!gIsKind1Chara(record) && g_GameWork.fieldChara1Byte2 == 10) g_GameWork.fieldChara1Byte2 = 0;
    } else {
        *SpecialInUse(kind) = 1;
    }
    g_MinistrySpecialChanged = 1;
    PostAssignCurrent(index);
    gPopBaseFieldMode(1);
    // The post screen is pushed from the command menu, so that is the mode saved under it.
    gSetBaseFieldMode(kBaseModeCommandMenu);
    gPushBaseFieldMode(kBaseModeMinistryScreen);
    g_MinistryPostsChanged = 1;
}

void gMinistryAppointOrdinaryStep(stcBaseField* field) {
    gMinistryScreenDraw(field);
    PostDim();
    gMinistryButtonsDraw(field);
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    // Uses the full roster list and stores no copy, as these posts have none.
    const int32_t result = hooks.mRosterList();
    if (result == -1) {
        gPopBaseFieldMode(1);
        return;
    }
    if (result != 1) return;
    const int32_t index = g_ChosenRosterIndex;
    const stcCharaRecord* record = PostRoster(index);
    if (record != nullptr) {
        // A character coming from a post of kind 1 to 3 leaves a copy behind, which is cleared
        // while the holder table still shows the old post.
        PostClearCopiesOfHolder(record);
        PostAssignCurrent(index);
    }
    gPopBaseFieldMode(1);
}

void gMinistryTitleEntryStep(stcBaseField*) {
    gSetNameEntryMode(1);
    // Works on the character the picker left in g_ChosenRosterIndex, which must stay the same
    // while the entry is open. The pop returns to the picker.
    if (gRunTitleEntry(PostRoster(g_ChosenRosterIndex)) != 0) gPopBaseFieldMode(1);
}

// ---------------------------------------------------------------- emblems

int32_t gMinistryEmblemRows() {
    // The last emblem, number 10, is for holders that gIsKind1Chara accepts: 11 rows for them and
    // 10 for others, including a vacant post.
    const stcCharaRecord* holder = PostRoster(gMinistryCurrentHolder());
    return holder != nullptr && gIsKind1Chara(holder) ? kMinistryEmblemCount : kMinistryEmblemCount - 1;
}

namespace {

// Used for both the frame and the pointer test, so the two stay the same width in every language.
int32_t EmblemListWidth() {
    const int32_t language = PostLanguage();
    return language == 0 || language == 2 ? 346 : 302;
}

int32_t EmblemButtonWidth() {
    const int32_t language = PostLanguage();
    return language == 0 || language == 2 ? 308 : 212;
}

int32_t EmblemIcon(int32_t emblem) {
    return emblem >= 0 && emblem < kMinistryEmblemCount ? kEmblemIcons[emblem] : 36;
}

void EmblemDraw(stcBaseField* field, int32_t rows) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    gMinistryScreenDraw(field);
    PostDim();
    gMinistryButtonsDraw(field);
    const int32_t language = PostLanguage();
    const char* caption = PostText(10356);
    const int32_t captionWidth = language == 2 || language == 3 ? gGetTextWidth(caption, 1.0f) + 20 : 404;
    gDrawWindowFrame(480 - captionWidth / 2, 55, 35, captionWidth, 40, 7);
    gDrawText(480 - captionWidth / 2 + 10, 61, 20, g_UiColorBase, caption, 7, 0);
    const int32_t w = EmblemListWidth();
    // 28 pixels a row plus 6 above and 6 below: 11 rows give 320 and 10 give 292.
    gDrawWindowFrame(144, 111, 35, w, rows == kMinistryEmblemCount ? 320 : 292, 7);
    for (int32_t i = 0; i < rows; ++i) {
        hooks.mDrawSheetIcon(154, 117 + 28 * i, 20, 27, 27, EmblemIcon(i));
        gDrawText(181, 117 + 28 * i, 20, g_UiColorBase, PostText(kEmblemNameText + i), 7, 0);
    }
    gDrawCursorArrow(154, 117 + 28 * g_MinistryEmblemRow, 10, 1);
    const int32_t l = EmblemButtonWidth();
    gDrawWindowFrame(912 - l, 437, 35, l, 40, 7);
    gDrawText(922 - l, 443, 20, g_UiColorBase, PostText(10357), 7, 0);
    const int32_t emblem = g_MinistryEmblemRow;
    if (emblem >= 0 && emblem < kMinistryEmblemCount) hooks.mDrawBottomHelpBar(PostText(kEmblemHelpText + emblem));
}

}  // namespace

void gMinistryEmblemStep(stcBaseField* field) {
    const int32_t rows = gMinistryEmblemRows();
    // The stored emblem can lie beyond the rows of the present holder, so the cursor is brought
    // into range before it is used below.
    if (g_MinistryEmblemRow < 0 || g_MinistryEmblemRow >= rows) g_MinistryEmblemRow = 0;
    const int32_t up = gIsButtonPressed(3, 0), down = gIsButtonPressed(1, 0);
    // A held key wraps only on a new press: the repeat stops at the ends.
    if (up != 0 && !(up == 1 && g_MinistryEmblemRow == 0)) {
        // Adding rows before the subtraction's remainder avoids a negative value: from row 0 of 11
        // this gives 10.
        g_MinistryEmblemRow = (g_MinistryEmblemRow + rows - 1) % rows;
        gDisableInputThisFrame();
        gPlaySe(2);
    } else if (down != 0 && !(down == 1 && g_MinistryEmblemRow == rows - 1)) {
        g_MinistryEmblemRow = (g_MinistryEmblemRow + 1) % rows;
        gDisableInputThisFrame();
        gPlaySe(2);
    }
    bool decide = PostPressed(kPostDecide);
    if (PostMouseMoved() || PostMouse(kPostLeftPress)) {
        const int32_t w = EmblemListWidth();
        for (int32_t i = 0; i < rows; ++i) {
            // The rows touch, each 28 pixels high, so the pointer matches at most one of them.
            if (!PostPointerIn(144, 117 + 28 * i, 144 + w, 145 + 28 * i)) continue;
            if (g_MinistryEmblemRow != i) {
                g_MinistryEmblemRow = i;
                gPlaySe(2);
            }
            if (PostMouse(kPostLeftPress)) decide = true;
        }
    }
    const int32_t l = EmblemButtonWidth();
    if (PostMouse(kPostLeftPress) && PostPointerIn(912 - l, 437, 912, 465)) decide = true;
    if (decide) {
        gDisableInputThisFrame();
        gPlaySe(1);
        g_MinistrySpecialChanged = 1;
        // The stored emblem is written here alone in this step; moving the cursor does not touch
        // it, so cancelling keeps the old one.
        g_GameWork.fieldChara1Byte2 = static_cast<uint8_t>(g_MinistryEmblemRow);
        gSetBaseFieldMode(kBaseModeMinistryScreen);
    } else if (PostPressed(kPostCancel) || PostMouse(kPostRightPress)) {
        gDisableInputThisFrame();
        PostClearMouse();
        gPlaySe(3);
        gSetBaseFieldMode(kBaseModeMinistryScreen);
    }
    EmblemDraw(field, rows);
}

// ---------------------------------------------------------------- display

int32_t gMinistryDisplaySpots(int32_t n, stcMinistrySpot* out) {
    // Rows used for n posts (front, middle, back).
    static constexpr int32_t kRows[14][3] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0},
                                             {3, 2, 1}, {4, 3, 0}, {4, 3, 1}, {4, 3, 2}, {5, 4, 1},
                                             {5, 4, 2}, {5, 4, 3}, {6, 5, 2}, {6, 5, 3}};
    // Offsets from the centre, filled outwards to the right and left in turn. The middle row is
    // shifted by 50 to stand between the people in front. Three posts use two front places and one
    // middle place, at 0, 100 and 50.
    static constexpr int32_t kX[3][7] = {{0, 100, -100, 200, -200, 300, -300},
                                         {50, -50, 150, -150, 250, -250, 0},
                                         {0, 100, -100, 200, -200, 0, 0}};
    // People next to each other in a row have their names 24 pixels apart in height, which keeps
    // long names from running into each other.
    static constexpr int32_t kTextY[3][7] = {{469, 445, 445, 469, 469, 445, 445},
                                             {415, 391, 391, 415, 415, 391, 0},
                                             {367, 343, 343, 367, 367, 0, 0}};
    static constexpr int32_t kDepth[3][7] = {{-20, -18, -18, -16, -16, -14, -14},
                                             {-12, -10, -10, -8, -8, -6, 0},
                                             {-4, -2, -2, 0, 0, 0, 0}};
    // Places right of the centre get -1 and those left of it 1, so the two sides mirror each
    // other.
    static constexpr int32_t kFacing[3][7] = {{1, -1, 1, -1, 1, -1, 1}, {-1, 1, -1, 1, -1, 1, 1}, {1, -1, 1, -1, 1, 1, 1}};
    static constexpr int32_t kRowOffset[3] = {50, -10, -70};
    // Outside 1 to 14 nothing is written and the answer is 0. Otherwise the buffer needs room for
    // n places.
    if (n < 1 || n > 14 || out == nullptr) return 0;
    int32_t k = 0;
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t j = 0; j < kRows[n - 1][r]; ++j) {
            // The front row is filled first, so list entry 0, the head, gets the front centre.
            // Each line of kRows adds up to its n, so the answer equals n.
            out[k++] = {kX[r][j], kTextY[r][j], kDepth[r][j], kFacing[r][j], kRowOffset[r]};
        }
    }
    return k;
}

namespace {

// Three handles for each slot: the portrait at 3 * slot and up to two tags after it.
clsAnimPlayManager* g_MinistryPortraitPlayers[3 * kMinistryListCapacity] = {};
clsAnimPlayManager* g_MinistryFramePlayers[2] = {};

// Takes the handle by reference and empties it, so releasing it again does nothing.
void ReleasePlayer(clsAnimPlayManager*& player) {
    if (player != nullptr) anmReleasePlayManager(player);
    player = nullptr;
}

// A fresh player in the handle, or null when none can be had.
clsAnimPlayManager* TakePlayer(clsAnimPlayManager*& handle) {
    // The player already in the handle is released first, so building the display again does not
    // leave old players behind.
    ReleasePlayer(handle);
    handle = anmCreatePlayManager();
    return handle;
}

// Starts and shows the player, so its animation has to be chosen before this call.
void PlaceOnScreen(clsAnimPlayManager* player, float x, float y, float depth, float sx, float sy) {
    player->mSetMode(7);
    player->screenMode = 1;
    player->mSetPositionXYZ(x, y, depth, 0);
    player->mSetScale(sx, sy, 0);
    player->mPlay(0);
    player->mSetVisible(1);
    player->mApplyVisible();
}

constexpr size_t kClassRowAnimeId = 406;

}  // namespace

void gReleaseMinistryPlayers() {
    for (clsAnimPlayManager*& player : g_MinistryPortraitPlayers) ReleasePlayer(player);
    for (clsAnimPlayManager*& player : g_MinistryFramePlayers) ReleasePlayer(player);
}

// Counts the handles that are not null, portraits, tags and frames together.
int32_t gCountMinistryPlayers() {
    int32_t n = 0;
    for (const clsAnimPlayManager* player : g_MinistryPortraitPlayers) n += player != nullptr ? 1 : 0;
    for (const clsAnimPlayManager* player : g_MinistryFramePlayers) n += player != nullptr ? 1 : 0;
    return n;
}

// The fixed tag kind of an anime id, 0 to 5. An id not in the table answers -1, and the portrait
// then draws a kind at random.
int32_t gMinistryTagKind(int32_t animId) {
    struct Entry {
        int32_t id, kind;
    };
    static constexpr Entry kKinds[] = {{140, 0},  {210, 0},  {300, 0},  {2030, 0}, {2060, 0}, {2130, 0}, {2160, 0},
                                       {2170, 0}, {2200, 0}, {2040, 1}, {2090, 1}, {2100, 1}, {2190, 1}, {50, 2},
                                       {190, 2},  {420, 2},  {430, 2},  {2010, 2}, {2070, 2}, {2110, 2}, {2120, 2},
                                       {2150, 2}, {2180, 2}, {290, 3},  {2050, 3}, {2080, 3}, {2140, 3}, {2020, 4},
                                       {340, 5}};
    for (const Entry& e : kKinds) {
        if (e.id == animId) return e.kind;
    }
    return -1;
}

// An id in the table has one place whatever the kind. Any other id starts from the place of its
// kind and adds a small shift of its own. Id 100 with kind 2 shifts by 0 and 7 from 5 and -115,
// which gives 5 and -108 at scale 1.0.
stcMinistryTagPlace gMinistryTagPlace(int32_t a, int32_t kind) {
    struct Entry {
        int32_t id, dx, dy;
        float f;
    };
    static constexpr Entry kPlaces[] = {
        {50, 0, -141, 1.0f},    {140, 0, -60, 1.5f},    {190, 0, -90, 1.0f},    {210, 0, -25, 1.5f},
        {290, 8, -98, 1.0f},    {300, 0, -30, 1.5f},    {340, -25, -85, 1.2f},  {420, -20, -80, 1.0f},
        {430, 0, -141, 1.0f},   {2010, 0, -80, 1.0f},   {2020, -5, -50, 1.5f},  {2030, -15, -63, 1.5f},
        {2040, -7, -35, 1.5f},  {2050, -10, -57, 1.5f}, {2060, 0, -30, 1.5f},   {2070, 0, -95, 1.0f},
        {2080, 13, -108, 1.5f}, {2090, -75, -90, 1.5f}, {2100, 0, -90, 1.5f},   {2110, -15, -100, 1.0f},
        {2120, -20, -80, 1.0f}, {2130, -35, -45, 1.5f}, {2140, -15, -115, 1.5f}, {2150, -70, -55, 1.0f},
        {2160, -20, -80, 1.5f}, {2170, 5, -85, 1.5f},   {2180, 5, -105, 1.0f},  {2190, -55, -70, 1.5f},
        {2200, 0, -30, 1.5f}};
    for (const Entry& e : kPlaces) {
        if (e.id == a) return {e.dx, e.dy, e.f};
    }
    int32_t bx = 0, by = 0;
    switch (a) {
        case 20: by = -3; break;
        case 90:
        case 120: bx = -4; break;
        case 100:
            if (kind == 2) {
                by = 7;
            } else {
                bx = 2;
                by = 12;
            }
            break;
        case 160: bx = -3; by = -2; break;
        case 280:
        case 390: by = 4; break;
        case 310:
        case 1210: bx = -2; break;
        case 320:
        case 1220: bx = kind == 2 || kind < 0 || kind > 4 ? 2 : -2; break;
        case 400:
        case 490: by = 10; break;
        case 440: by = 8; break;
        case 510:
            if (kind == 2) {
                bx = 2;
                by = 3;
            } else {
                by = 8;
            }
            break;
        case 470: by = -4; break;
        case 410:
            bx = kind == 0 ? -5 : kind == 2 ? 2 : -3;
            by = kind == 2 ? -3 : kind == 3 ? -4 : -2;
            break;
        default: break;
    }
    static constexpr int32_t kDx[6] = {5, 3, 5, 10, 0, -25};
    static constexpr int32_t kDy[6] = {-77, -88, -115, -100, -78, -85};
    static constexpr float kF[6] = {1.5f, 1.5f, 1.0f, 1.2f, 1.5f, 1.2f};
    // A kind outside 0 to 5 uses the place of kind 0.
    const int32_t k = kind >= 0 && kind < 6 ? kind : 0;
    return {bx + kDx[k], by + kDy[k], kF[k]};
}

void gMakeMinistryPortrait(stcBaseField*, int32_t slot, int32_t classId, int32_t pose, int32_t x, int32_t y,
                           int32_t depth, int32_t facing) {
    if (slot < 0 || slot >= kMinistryListCapacity) return;
    const uint8_t* row = gFindClassRow(classId);
    // A class without a row gets no portrait, and its spot in the display stays empty.
    if (row == nullptr) return;
    const int32_t type = row[kClassRowDisplayType];
    const int32_t a = static_cast<int16_t>(ReadU16(row + kClassRowAnimeId));
    clsAnimPlayManager* portrait = TakePlayer(g_MinistryPortraitPlayers[3 * slot]);
    if (portrait == nullptr) return;
    const uint8_t variant = static_cast<uint8_t>(pose);
    // Display type 0 plays from the bank resolved for its id and needs the part set up as well;
    // other types name the animation directly. In both, the facing becomes the sign of the second
    // number, so 101 turns into -101 for a facing of -1.
    if (type == 0) {
        portrait->mSetAnimation(gResolveAnmBank(a + 4), 101 * facing, 255, 255);
        portrait->mSetPartOverride(0, 1, a + 4);
        portrait->mSetPartShown(1, 1);
        portrait->mSetVariant(variant, variant, 0);
        portrait->mApplyVisible();
    } else {
        portrait->mSetAnimation(a + 4, facing, 255, 255);
        portrait->mSetVariant(variant, variant, 0);
    }
    // 0.82 is the scale of the whole display: the spot offsets and the backdrop's frame use it
    // too. The tags below are scaled from the same value.
    const float s = portrait->mGetScaleFactor() * 0.82f;
    const float px = static_cast<float>(480 + x + (a == 2040 ? 5 * facing : 0));
    PlaceOnScreen(portrait, px, static_cast<float>(272 + y), static_cast<float>(35 + depth), s, s);

    int32_t kinds[2] = {gMinistryTagKind(a), -1};
    if (kinds[0] < 0) kinds[0] = static_cast<int32_t>(gRandClock(6));
    // A second tag comes when the draw of four gives 1, and not for display type 1.
    const int32_t tags = type != 1 && gRandClock(4) == 1 ? 2 : 1;
    if (tags == 2) {
        const int32_t r = static_cast<int32_t>(gRandClock(5));
        // Skips the first tag's kind so that the two differ. With a first kind of 2, draws of 0 to
        // 4 become 0, 1, 3, 4 and 5.
        kinds[1] = r >= kinds[0] ? r + 1 : r;
    }
    for (int32_t t = 0; t < tags; ++t) {
        clsAnimPlayManager* tag = TakePlayer(g_MinistryPortraitPlayers[3 * slot + 1 + t]);
        if (tag == nullptr) return;
        const stcMinistryTagPlace place = gMinistryTagPlace(a, kinds[t]);
        // The kind picks the animation number and the facing its sign: kind 3 gives 8531, or -8531
        // when facing the other way.
        tag->mSetAnimation(9007, facing * (kinds[t] * 10 + 8501), 255, 255);
        // The scaled offset loses its fraction before it is mirrored, so both facings are equally
        // far from the centre: an offset of 5 at scale 0.82 gives 4, less 2 is 2, to the right or
        // to the left.
        const float tx = static_cast<float>(480 + x + facing * (static_cast<int32_t>(place.dx * s) - 2));
        const float ty = static_cast<float>(265 + y + static_cast<int32_t>(place.dy * s));
        PlaceOnScreen(tag, tx, ty, static_cast<float>(34 + depth), s * place.scale, s * place.scale);
    }
}

// Without players this starts the script and nothing else. With them, gMinistryDisplayStep must
// run afterwards to release them.
void gShowMinistryDisplay(stcBaseField* field, int32_t withPlayers) {
    if (withPlayers != 0) {
        // Rebuilt with held posts, and DisplayDraw reads the same list, so portrait k, name k and
        // spot k belong to one post.
        gBuildMinistryPostList(field, 1);
        if (clsAnimPlayManager* frame = TakePlayer(g_MinistryFramePlayers[0])) {
            frame->mSetAnimation(9007, 9001, 255, 255);
            PlaceOnScreen(frame, 480.0f, 266.0f, 35.0f, 0.82f, 0.82f);
        }
        if (clsAnimPlayManager* plate = TakePlayer(g_MinistryFramePlayers[1])) {
            plate->mSetAnimation(9007, 9011, 255, 255);
            PlaceOnScreen(plate, 480.0f, 256.0f, 35.0f, 0.875f, 0.81f);
        }
        stcMinistrySpot spots[14];
        const int32_t n = gMinistryDisplaySpots(g_MinistryPostCount, spots);
        for (int32_t k = 0; k < n; ++k) {
            const stcCharaRecord* holder = PostRoster(PostHolderIndex(PostEntry(k)));
            // The head is listed even when vacant. Its place then stays empty and the others keep
            // theirs.
            if (holder == nullptr) continue;
            const stcMinistrySpot& spot = spots[k];
            // Moves the spot 40 left and 60 down, then scales it. A front place at 100 gives 49
            // across and 90 down, with the fractions dropped.
            gMakeMinistryPortrait(field, k, holder->classId, holder->variant,
                                  static_cast<int32_t>((spot.xOffset - 40) * 0.82f),
                                  static_cast<int32_t>((spot.rowOffset + 60) * 0.82f),
                                  static_cast<int32_t>(spot.depth * 0.82f), spot.facing);
        }
    }
    gStartScript(kCabinetScript, nullptr);
}

namespace {

void DisplayDraw() {
    stcMinistrySpot spots[14];
    const int32_t n = gMinistryDisplaySpots(g_MinistryPostCount, spots);
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* row = PostEntry(k);
        const stcCharaRecord* holder = PostRoster(PostHolderIndex(row));
        if (holder == nullptr) continue;
        char post[MinistryRow::kNameSize + 1];
        gMinistryPostName(row, post, sizeof post);
        char text[256];
        gFormatMessageV(text, sizeof text, "%s%s", holder->name, post);
        const int32_t x = 480 + spots[k].xOffset - gGetTextWidth(text, 1.0f) / 2;
        gDrawTextScaled(x, spots[k].textY, 20, g_UiColorBase, text, 0.7f, 0.7f, 7, 0);
    }
    const stcCharaRecord* head = PostRoster(PostHolderIndex(PostEntry(0)));
    // Flag 799 goes before flag 399 in choosing the caption. A vacant head has its own three
    // texts, for which no name is passed.
    const bool f799 = gCheckGameFlag(799) != 0, f399 = gCheckGameFlag(399) != 0;
    char caption[256];
    if (head != nullptr) {
        gFormatMessageV(caption, sizeof caption, PostText(f799 ? 60122 : f399 ? 60121 : 60117), head->name);
    } else {
        gFormatMessageV(caption, sizeof caption, PostText(f799 ? 60418 : f399 ? 60402 : 60361));
    }
    const int32_t width = gGetTextWidth(caption, 1.0f) + 20;
    gDrawWindowFrame(480 - width / 2, 33, 40, width, 40, 7);
    gDrawText(480 - width / 2 + 10, 39, 20, g_UiColorBase, caption, 7, 0);
    gDrawWindowFrameSkin0(30, 114, 40, 898, 284, 6);
}

}  // namespace

void gMinistryDisplayStep(stcBaseField*) {
    const bool close = PostPressed(kPostDecide) || PostPressed(kPostCancel) || PostMouse(kPostLeftPress) ||
                       PostMouse(kPostRightPress);
    // Presses made while the script runs are not remembered; closing takes a new one after it has
    // ended.
    if (!script.mIsScriptRunning(kCabinetScript) && close) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // The handles outlive this mode, so without the release the players would stay after the
        // display has closed.
        gReleaseMinistryPlayers();
        gSetBaseFieldMode(kBaseModeCommandMenu);
    }
    DisplayDraw();
}

// ---------------------------------------------------------------- drawing

void gMinistryScreenDraw(stcBaseField*) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    // The pickers and the emblem screen use this drawing as their backdrop. The mode decides on
    // the scroll arrows, the colour of the cursor and the help text.
    const int32_t mode = gGetBaseFieldMode();
    const bool flag3400 = gCheckGameFlag(3400) != 0;
    const int32_t language = PostLanguage();
    gDrawUiPart(30, 77, 27, 49, 789, 451, 10692, kUiColorWhite, 7, 1);
    const int32_t plate = language == 0 ? 10799 : language == 2 ? 10802 : language == 4 ? 11086 : language == 5 ? 11071 : 10693;
    const int32_t plateWidth = language == 0 ? 303 : language == 2 ? 561 : 425;
    gDrawUiPart(22, 480 - plateWidth / 2, 70, 45, plateWidth, 63, plate, kUiColorWhite, 7, 1);

    // The head box.
    gDrawWindowFrameSkin0(130, 229, 40, 302, 68, 6);
    const uint8_t* head = PostEntry(0);
    char name[MinistryRow::kNameSize + 1];
    gMinistryPostName(head, name, sizeof name);
    // The row's own name is used once flag 799 is set; before that flag 399 picks one of two fixed
    // titles.
    const char* title = gCheckGameFlag(799) != 0 ? name : PostText(gCheckGameFlag(399) != 0 ? 10350 : 10351);
    gDrawText(140, 235, 20, kPostTitleColour, title, 7, 0);
    const stcCharaRecord* holder = PostRoster(PostHolderIndex(head));
    if (holder != nullptr) {
        gBaseFieldHooks().mDrawCharaNameSmall(140, 263, g_UiColorBase, holder);
    } else {
        gDrawText(140, 263, 20, g_UiColorBase, PostText(10011), 7, 0);
    }

    // The list boxes.
    const int32_t visible = PostVisibleRows();
    for (int32_t i = 0; i < visible; ++i) {
        const uint8_t* row = PostEntry(1 + g_MinistryScroll + i);
        if (row == nullptr) continue;
        const int32_t y = 151 + 84 * i;
        gDrawWindowFrameSkin0(528, y, 40, 302, 68, 6);
        gMinistryPostName(row, name, sizeof name);
        gDrawText(538, y + 6, 20, kPostTitleColour, name, 7, 0);
        const int32_t nameWidth = gGetTextWidth(name, 1.0f);
        const int32_t kind = gMinistryPostKind(row);
        // Icon 108 after the name marks the posts that keep a copy of their holder.
        if (kind >= 1 && kind <= 3) hooks.mDrawSheetIcon(538 + nameWidth + 4, y + 6, 20, 27, 27, 108);
        const stcCharaRecord* rowHolder = PostRoster(PostHolderIndex(row));
        if (rowHolder != nullptr) {
            gBaseFieldHooks().mDrawCharaNameSmall(538, y + 34, g_UiColorBase, rowHolder);
            if (kind == 1) {
                const int32_t emblem = gGetMinistryEmblem();
                // Languages 0 and 2 show the emblem's icon between brackets, the others its name
                // put into text 60126.
                if (language == 0 || language == 2) {
                    gDrawTextScaled(572 + nameWidth, y + 6, 20, g_UiColorBase, "(      )", 0.9f, 0.9f, 7, 0);
                    hooks.mDrawSheetIcon(584 + nameWidth, y + 6, 20, 27, 27, EmblemIcon(emblem));
                } else {
                    char text[128];
                    const char* emblemName = emblem <= 10 ? PostText(kEmblemNameText + emblem) : "";
                    gFormatMessageV(text, sizeof text, PostText(60126), emblemName);
                    gDrawTextScaled(562 + nameWidth, y + 6, 20, g_UiColorBase, text, 0.9f, 0.9f, 7, 0);
                }
            }
        } else {
            gDrawText(538, y + 34, 20, g_UiColorBase, PostText(10011), 7, 0);
        }
    }
    if (mode == kBaseModeMinistryScreen && !flag3400) {
        // The head does not scroll, so the total leaves it out.
        hooks.mDrawScrollArrowsUD(528, 139, 302, visible * 84 + 16, g_MinistryScroll, visible,
                                  g_MinistryPostCount - 1);
    }
    // The link lines from the head box down the list.
    gDrawLinkSpriteH(432, 263, 45, 48);
    for (int32_t i = 0; i < visible; ++i) {
        gDrawLinkSpriteH(480, 179 + 84 * i, 45, 48);
        if (i + 1 < visible) gDrawLinkSpriteV(480, 179 + 84 * i, 45, 84);
    }
    // Falls from 30 to 0 and rises again over 60 frames, taking the colour between 218, 68, 68 and
    // plain 128, 128, 128.
    const int32_t pulse = std::abs(static_cast<int32_t>(g_PlayTime.mTotalFrames % 60) - 30);
    const int32_t highlight[4] = {128 + 3 * pulse, 128 - 2 * pulse, 128 - 2 * pulse, 128};
    const int32_t arrowX = g_MinistryColumn == 1 ? 528 : 130;
    const int32_t arrowY = g_MinistryColumn == 1 ? 179 + 84 * g_MinistryRow : 257;
    // The tinted arrow shows which post is being given an emblem while the cursor proper is in the
    // emblem list.
    if (mode == kBaseModeMinistryEmblem) {
        gDrawCursorArrowColor(arrowX, arrowY, 40, highlight, 1);
    } else {
        gDrawCursorArrow(arrowX, arrowY, 40, 1);
    }
    if (mode == kBaseModeMinistryScreen) {
        char text[MinistryRow::kTextSize + 1];
        gMinistryPostText(gMinistryCurrentRow(), text, sizeof text);
        hooks.mDrawBottomHelpBar(text);
    }
}

void gMinistryButtonsDraw(stcBaseField*) {
    // The same flag hides the scroll arrows in gMinistryScreenDraw.
    if (gCheckGameFlag(3400) != 0) return;
    const int32_t mode = gGetBaseFieldMode();
    if (mode == kBaseModeMinistryScreen) {
        // The same calculation that gMinistryScreenStep tests clicks against, so the buttons move
        // together with their click areas when a label or the language changes.
        const stcPostButtons b = PostButtons();
        gDrawWindowFrame(b.decideLeft, 437, 35, 912 - b.decideLeft, 40, 7);
        gDrawText(b.decideLeft + 10, 443, 20, g_UiColorBase, PostText(10352), 7, 0);
        if (b.dismissLeft >= 0) {
            gDrawWindowFrame(b.dismissLeft, 437, 35, b.decideLeft - b.dismissLeft, 40, 7);
            gDrawText(b.dismissLeft + 10, 443, 20, g_UiColorBase, PostText(10353), 7, 0);
        }
        if (b.emblemLeft >= 0) {
            gDrawWindowFrame(b.emblemLeft, 437, 35, b.emblemDrawn, 40, 7);
            gDrawText(b.emblemLeft + 10, 443, 20, g_UiColorBase, PostText(10354), 7, 0);
        }
        return;
    }
    if (mode == kBaseModeMinistryAppointFirst || mode == kBaseModeMinistryAppointSecond ||
        mode == kBaseModeMinistryAppointThird || mode == kBaseModeMinistryAppointOrdinary) {
        const int32_t language = PostLanguage();
        // The label's width in units of 24 pixels. Language 3 has 9 of them: the button starts at
        // 676 and is 236 wide, ending at 912.
        const int32_t a = language == 0 ? 12 : language == 2 ? 3 : language == 3 ? 9 : 8;
        const int32_t x = 892 - 24 * a + (language == 0 ? 24 : 0);
        gDrawWindowFrame(x, 437, 6, 24 * a + 20, 40, 7);
        gDrawText(x + 10, 443, 5, g_UiColorBase, PostText(10355), 7, 0);
    }
}

// ---------------------------------------------------------------- frame step

bool gMinistryModeStep(stcBaseField* field, int32_t mode) {
    switch (mode) {
        case kBaseModeMinistryOpen: gBuildMinistryPostList(field, 0); return true;
        case kBaseModeMinistryScreen: gMinistryScreenStep(field); return true;
        case kBaseModeMinistryAppointFirst:
        case kBaseModeMinistryAppointSecond:
        case kBaseModeMinistryAppointThird: gMinistryAppointStep(field); return true;
        case kBaseModeMinistryAppointOrdinary: gMinistryAppointOrdinaryStep(field); return true;
        case kBaseModeMinistryTitle: gMinistryTitleEntryStep(field); return true;
        case kBaseModeMinistryEmblem: gMinistryEmblemStep(field); return true;
        case kBaseModeMinistryDisplayAfterPopup:
            // The mode is kept and nothing is built until the popups have gone.
            if (gBaseScreenHooks().mIsEffectPopupActive()) return true;
            gSetBaseFieldMode(kBaseModeCommandMenu);
            gShowMinistryDisplay(field, 1);
            gPushBaseFieldMode(kBaseModeMinistryDisplayWait);
            return true;
        case kBaseModeMinistryDisplay:
            // This mode lasts one frame. Staying in it would build the players anew and start the
            // script again each frame, so the waiting mode takes over.
            gShowMinistryDisplay(field, 1);
            gPushBaseFieldMode(kBaseModeMinistryDisplayWait);
            return true;
        case kBaseModeMinistryDisplayWait: gMinistryDisplayStep(field); return true;
        default: return false;
    }
}
