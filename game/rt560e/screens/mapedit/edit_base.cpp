/*
 * Gives the map-edit screens their common parts: replaceable widgets, background music with a
 * picker, cursor placement on the cell grid, small input steps and the rebuilding of a base unit.
 * The picker has to be set up with gEditInitBgmPicker, which fills the shared g_EditMusicList;
 * after that gEditBgmPickerStep handles input and drawing each frame. The editor object carries
 * the state between frames, and its mBgmPickRow tells whether the list (negative) or the
 * confirmation is active. Widgets are called through a table whose members are never null, so the
 * drawing code does not test them.
 */
#include "game/rt560e/screens/mapedit/edit_base.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

// Holds row indices into g_MusicDat, not track ids. Only the first mBgmCount entries belong to the
// current picker.
uint16_t g_EditMusicList[kEditMusicListCapacity] = {};

namespace {

// ---- widgets of the PC layer

void NoMusicTitle(const uint8_t*, int32_t, int32_t, uint32_t, int32_t, int32_t) {}
void NoScrollArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void NoHelpBar(const char*, const int32_t*) {}
void NoMessage(const int32_t*, int32_t, const char*) {}
int32_t NoPopups() { return 0; }
void NoPortrait(int32_t, int32_t, uint32_t, int32_t, int32_t, const stcCharaRecord*) {}

void NoMoneyBox(int32_t, int32_t, uint32_t) {}
void NoOpenOptions() {}
int32_t NoOptionMenu() { return 1; }
void NoMessage2(const int32_t*, int32_t, const char*, const char*) {}
void NoUnitSummary(const void*, int32_t, int32_t, int32_t) {}
constexpr stcEditScreenHooks kNoEditScreenHooks = {NoMusicTitle, NoScrollArrows, NoHelpBar,     NoMessage,
                                                   NoPopups,     NoPortrait,     NoMoneyBox,    NoOpenOptions,
                                                   NoOptionMenu, NoMessage2,     NoUnitSummary};
// The hooks installed, every member the installer left null taking its
// default.
stcEditScreenHooks g_EditScreenInstalled = kNoEditScreenHooks;
// Points at the defaults until hooks are installed and is never null, so gEditScreenHooks can hand
// out a reference at any time.
const stcEditScreenHooks* g_EditScreen = &kNoEditScreenHooks;

template <typename T>
void TakeOrDefault(T& out, T given, T fallback) {
    out = given != nullptr ? given : fallback;
}

// ---- music

constexpr size_t kMusicIdAt = 8, kMusicTitleAt = 11, kMusicCommentAt = 75, kMusicUnlockAt = 204;
// The title starts at 11 and takes 64 bytes, ending where the comment starts at 75. A field may be
// full without a terminator, which is why MusicText passes the field length along.
constexpr size_t kMusicTitleField = 64, kMusicCommentField = 128;
constexpr int32_t kRandomTrack = 120;
constexpr int32_t kEditBgmFade = 20;
constexpr uint8_t kMusicUsable = 2;

// Ties a map id to the track played there; maps without an entry are handled in gEditBgmForScreen.
struct stcMapBgm {
    uint16_t mMapId;
    int16_t mBgm;
};
constexpr stcMapBgm kMapBgm[] = {
    {8001, 157}, {8002, 157}, {8003, 159}, {8004, 159}, {8005, 159}, {8006, 159}, {8007, 159},
    {8008, 168}, {8009, 171}, {8010, 177}, {8011, 193}, {8012, 198}, {8013, 202},
};

// Returns null for a missing table or an index out of range, so callers can pass on a stored index
// without checking it.
const uint8_t* MusicRow(int32_t index) {
    if (g_MusicDat.mRows == nullptr || index < 0 || index >= g_MusicDat.mCount) return nullptr;
    return g_MusicDat.mRows[index].mBytes;
}

const uint8_t* MusicRowOfTrack(int32_t trackId) {
    // Id 0 stands for no track. gEditMusicRowId also yields 0 for a missing row, so 0 must not be
    // searched for.
    if (trackId == 0) return nullptr;
    for (int32_t i = 0; i < g_MusicDat.mCount; ++i) {
        const uint8_t* row = MusicRow(i);
        if (row != nullptr && gEditMusicRowId(row) == trackId) return row;
    }
    return nullptr;
}

// A text field of a row, cut at its field and at the name limit.
const char* MusicText(const uint8_t* row, size_t at, size_t field, char* out, size_t size) {
    // Cleared first so that a null row gives an empty string. size must be at least 1.
    out[0] = '\0';
    if (row != nullptr) gCopyText(out, size, reinterpret_cast<const char*>(row + at), size - 1, field);
    return out;
}

// Plays whatever mBgmId holds. It serves both a change of track and the return from a preview,
// which leaves mBgmId alone.
void StartEditBgm(clsEditBase* editor) {
    gChangeBgm(editor->mBgmId, 0);
    gSetBgmVolume(g_DefaultBgmVolume, kEditBgmFade, 1);
}

void SwitchEditBgm(clsEditBase* editor, int32_t bgmId) {
    // The same track is left running, so moving between screens that share it does not restart the
    // music.
    if (bgmId == editor->mBgmId) return;
    editor->mBgmId = bgmId;
    StartEditBgm(editor);
}

// ---- input

constexpr uint32_t kEditMouseLeftDown = 0x1, kEditMouseRightDown = 0x400;
constexpr uint32_t kEditWheelUp = 0x200000, kEditWheelDown = 0x400000;

bool EditNewlyPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// Calls the mouse callback without a null test, as PointerIn does, so the cursor services must be
// in place before an edit screen takes input.
bool EditMouse(uint32_t bits) { return gCursorServices().mMouseButtons(bits); }
bool EditCancel() { return EditNewlyPressed(g_CancelButton) || EditMouse(kEditMouseRightDown); }

bool PointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// The confirmation window's x and width by text language.
int32_t ConfirmWidth() { return gGetLanguageInfo()->mTextLanguage == 3 ? 356 : 284; }
int32_t ConfirmX() { return 480 - ConfirmWidth() / 2; }
int32_t ConfirmOptionX() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 4 || language == 5 ? 468 : ConfirmX() + 10;
}

// Pointer over row i of `rows` rows from y0, 28 apart, between x0 and x1:
// that row becomes the cursor (sound 2 when it changed). True when the
// pointer lies over one.
bool PointRows(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    // Each row covers 28 pixels with its lower edge excluded: from y0 113, row 2 covers 169 to
    // 196. The result reports the pointer's place and not a click, so callers test the button
    // themselves.
    for (int32_t i = 0; i < rows; ++i) {
        if (!PointerIn(x0, y0 + 28 * i, x1, y0 + 28 + 28 * i)) continue;
        if (*cursor != i) gPlaySe(2);
        *cursor = static_cast<int16_t>(i);
        return true;
    }
    return false;
}

void LeaveConfirmation(clsEditBase* editor) {
    gPlaySe(3);
    // A negative pick row puts the picker back into its list, and restarting mBgmId replaces the
    // previewed track.
    editor->mBgmPickRow = -1;
    StartEditBgm(editor);
}

// Centres the text in a box that starts at x and is w wide.
void DrawCentred(int32_t x, int32_t w, int32_t y, uint32_t depth, const char* text) {
    gDrawText(x + w / 2 - gGetTextWidth(text, 1.0f) / 2, y, depth, g_UiColorBase, text, 7, 0);
}

}  // namespace

const stcEditScreenHooks& gEditScreenHooks() { return *g_EditScreen; }
void gSetEditScreenHooks(const stcEditScreenHooks* hooks) {
    if (hooks == nullptr) {
        g_EditScreen = &kNoEditScreenHooks;
        return;
    }
    // A null member falls back to the default and not to the hook installed before it, so an
    // installer has to pass its full set every time. The caller's table is not kept.
    stcEditScreenHooks& h = g_EditScreenInstalled;
    const stcEditScreenHooks& d = kNoEditScreenHooks;
    TakeOrDefault(h.mDrawMusicTitle, hooks->mDrawMusicTitle, d.mDrawMusicTitle);
    TakeOrDefault(h.mDrawScrollArrowsUD, hooks->mDrawScrollArrowsUD, d.mDrawScrollArrowsUD);
    TakeOrDefault(h.mDrawBottomHelpBar, hooks->mDrawBottomHelpBar, d.mDrawBottomHelpBar);
    TakeOrDefault(h.mMessage, hooks->mMessage, d.mMessage);
    TakeOrDefault(h.mPopupCount, hooks->mPopupCount, d.mPopupCount);
    TakeOrDefault(h.mDrawCharaPortrait, hooks->mDrawCharaPortrait, d.mDrawCharaPortrait);
    TakeOrDefault(h.mDrawMoneyBox, hooks->mDrawMoneyBox, d.mDrawMoneyBox);
    TakeOrDefault(h.mOpenOptions, hooks->mOpenOptions, d.mOpenOptions);
    TakeOrDefault(h.mOptionMenu, hooks->mOptionMenu, d.mOptionMenu);
    TakeOrDefault(h.mMessage2, hooks->mMessage2, d.mMessage2);
    TakeOrDefault(h.mUnitSummary, hooks->mUnitSummary, d.mUnitSummary);
    g_EditScreen = &h;
}

// Returns 0 for a null row, which the rest of the picker treats as no track.
uint16_t gEditMusicRowId(const uint8_t* row) { return row != nullptr ? Zant::Core::ReadU16(row + kMusicIdAt) : 0; }

int32_t gEditMusicRowUnlockIndex(const uint8_t* row) {
    // The stored value is read as signed, so a row can hold a negative index; a null row gives -1
    // too.
    return row != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(row + kMusicUnlockAt)) : -1;
}

uint8_t* gEditMusicUnlockByte(int32_t index) { return gMusicFlagByte(index); }

// Any id but 0 passes here. Whether the track is unlocked is checked separately in
// gEditInitBgmPicker.
bool gEditIsMusicAvailable(int32_t trackId, int32_t) { return trackId != 0; }

// The map table is searched first, then map 30011 chooses between 182 and 103 by flag 1300, and
// any other map gets track 56. Only tracks from the table are marked as heard, and this happens
// even if the track is already playing.
void gEditBgmForScreen(clsEditBase* editor, uint16_t mapId) {
    if (editor == nullptr) return;
    for (const stcMapBgm& entry : kMapBgm) {
        if (entry.mMapId != mapId) continue;
        SwitchEditBgm(editor, entry.mBgm);
        gMarkMusicHeard(entry.mBgm);
        return;
    }
    if (mapId == 30011) {
        SwitchEditBgm(editor, gCheckGameFlag(1300) != 0 ? 182 : 103);
        return;
    }
    SwitchEditBgm(editor, 56);
}

void gEditSetBgm(clsEditBase* editor, int32_t bgmId) {
    if (editor != nullptr) SwitchEditBgm(editor, bgmId);
}

// Resets the picker to its list and collects the tracks on offer. Has to run before the first
// step, and again when unlocks change, since the list is not refreshed in between.
void gEditInitBgmPicker(clsEditBase* editor) {
    editor->mBgmCursor = 0;
    editor->mBgmTop = 0;
    editor->mBgmPickRow = -1;
    int32_t count = 0;
    for (int32_t i = 0; i < g_MusicDat.mCount && count < kEditMusicListCapacity; ++i) {
        const uint8_t* row = MusicRow(i);
        const int32_t id = gEditMusicRowId(row);
        // A missing row has id 0 and is dropped here, before its unlock byte is looked up.
        if (row == nullptr || !gEditIsMusicAvailable(id, i)) continue;
        const uint8_t* unlock = gEditMusicUnlockByte(gEditMusicRowUnlockIndex(row));
        // A track needs an unlock byte with the usable bit set, and track 120 is left out even
        // when it is unlocked.
        if (unlock == nullptr || (*unlock & kMusicUsable) == 0 || id == kRandomTrack) continue;
        // Stores the row index, so that title and comment can be read later without searching by
        // id.
        g_EditMusicList[count++] = static_cast<uint16_t>(i);
    }
    editor->mBgmCount = static_cast<int16_t>(count);
    gSetDirectionInputMode(2);
}

// One frame of the picker. Returns 1 when the player cancels out of the list and 0 otherwise,
// including the frame in which a track is accepted.
int32_t gEditBgmPickerStep(clsEditBase* editor, uint8_t* bgmByte) {
    int32_t result = 0;
    // Tested before the input step, because cancelling the confirmation sets mBgmPickRow to -1
    // there. Tested afterwards, the same press could close the whole picker as well.
    if (editor->mBgmPickRow < 0 && EditCancel()) {
        gPlaySe(3);
        result = 1;
    }
    gEditBgmPickerInput(editor, bgmByte);
    gEditCursorDisplayStep(true);
    return result;
}

void gEditBgmPickerInput(clsEditBase* editor, uint8_t* bgmByte) {
    const stcCursorServices& mouse = gCursorServices();
    // Resting the pointer on a row is not enough to move the cursor; it needs movement or a left
    // press, so keys and mouse do not compete.
    const bool pointed = mouse.mMouseMoved() || mouse.mMouseButtons(kEditMouseLeftDown);
    const bool leftDown = mouse.mMouseButtons(kEditMouseLeftDown);
    bool decide = EditNewlyPressed(g_DecideButton);
    const bool cancel = EditCancel();
    // Keeps a stored count within the list array before it is used as a limit for reading it.
    const int32_t count = std::clamp<int32_t>(editor->mBgmCount, 0, kEditMusicListCapacity);
    const int32_t visible = std::min(count, kEditPickerRows);
    if (editor->mBgmPickRow < 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, editor->mBgmCursor, editor->mBgmTop, count, visible, 0);
        editor->mBgmCursor = static_cast<int16_t>(moved.mRow);
        editor->mBgmTop = static_cast<int16_t>(moved.mTop);
        // A left press decides only when it hits a row; elsewhere it has no effect on the list.
        if (pointed && PointRows(&editor->mBgmCursor, visible, 599, 912, 113) && leftDown) decide = true;
        if (mouse.mMouseButtons(kEditWheelUp)) editor->mBgmTop = static_cast<int16_t>(std::max(editor->mBgmTop - 7, 0));
        if (mouse.mMouseButtons(kEditWheelDown)) {
            int32_t top = editor->mBgmTop + 7;
            // The window is pulled back so that it ends on the last entry. With 20 entries and 7
            // visible, 7 + 7 = 14 would show 14 to 20, so top becomes 13.
            if (top + 7 >= count) top = std::max(count - visible, 0);
            editor->mBgmTop = static_cast<int16_t>(top);
        }
    } else {
        stcListCursor moved{};
        // The two answers are run as a list of two rows that never scrolls, so only the row is
        // taken back.
        gUpdateListCursor(&moved, editor->mBgmConfirmCursor, 0, 2, 2, 0);
        editor->mBgmConfirmCursor = static_cast<int16_t>(moved.mRow);
        const int32_t x = ConfirmX();
        if (pointed && PointRows(&editor->mBgmConfirmCursor, 2, x, x + ConfirmWidth(), 300) && leftDown) decide = true;
    }
    // Cancel wins over a decide in the same frame. In the list view it merely uses up the input
    // here, since gEditBgmPickerStep has already played the sound and set its result.
    if (cancel) {
        gDisableInputThisFrame();
        if (editor->mBgmPickRow >= 0) LeaveConfirmation(editor);
    } else if (decide && editor->mBgmPickRow < 0) {
        // An empty list (or a cursor past its end) has nothing to pick.
        const int32_t entry = editor->mBgmTop + editor->mBgmCursor;
        const uint8_t* row = entry >= 0 && entry < count ? MusicRow(g_EditMusicList[entry]) : nullptr;
        if (row != nullptr) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // Plays the chosen track as a preview. mBgmId keeps the old track, which is what
            // LeaveConfirmation goes back to.
            gScheduleBgmChange(gEditMusicRowId(row), 0);
            // Keeps the row index in g_MusicDat and not the list position, so it stays right
            // whatever the cursor does.
            editor->mBgmPickRow = static_cast<int16_t>(g_EditMusicList[entry]);
            editor->mBgmConfirmCursor = 0;
        }
    } else if (decide) {
        gDisableInputThisFrame();
        const uint8_t* row = MusicRow(editor->mBgmPickRow);
        // Answer 0 accepts. Answer 1 or a row that can no longer be found takes the same way out
        // as a cancel.
        if (editor->mBgmConfirmCursor == 0 && row != nullptr) {
            editor->mModified = 1;
            gPlaySe(1);
            const int32_t id = gEditMusicRowId(row);
            // The id is stored in a single byte, so it has to fit 0 to 255. A null bgmByte skips
            // the storing, but the editor still takes over the track.
            if (bgmByte != nullptr) *bgmByte = static_cast<uint8_t>(id);
            // The preview is already the accepted track, so it is enough to record it, without
            // starting the music again.
            editor->mBgmId = id;
            editor->mBgmPickRow = -1;
        } else {
            LeaveConfirmation(editor);
        }
    }
    // Drawn after the input has been handled, so the frame shows the new cursor and the right one
    // of the two views.
    gEditDrawBgmPicker(editor, bgmByte);
}

void gEditDrawBgmPicker(clsEditBase* editor, const uint8_t* bgmByte) {
    const stcEditScreenHooks& widgets = gEditScreenHooks();
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Shared by the current track's comment and the help bar. The first is drawn before the second
    // is copied in, so one buffer is enough.
    char text[kMusicCommentField + 2];
    // Title.
    const char* title = gGetTextOrEmpty(10690);
    const int32_t t = gGetTextWidth(title, 1.0f);
    // The frame is 20 wider than the text, so starting from 940 and not 960 keeps it centred on x
    // 480.
    const int32_t tx = (940 - t) / 2;
    gDrawWindowFrame(tx, 27, 35, t + 20, 40, 7);
    gDrawText(tx + 10, 33, 20, g_UiColorBase, title, 7, 0);
    // List.
    const int32_t count = std::clamp<int32_t>(editor->mBgmCount, 0, kEditMusicListCapacity);
    const int32_t n = std::min(count, kEditPickerRows);
    gDrawWindowFrame(599, 107, 35, 313, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = editor->mBgmTop + i;
        // The scroll position may reach past the entries, and such rows stay blank instead of
        // reading beyond the list.
        if (entry < 0 || entry >= count) continue;
        widgets.mDrawMusicTitle(MusicRow(g_EditMusicList[entry]), 609, 113 + 28 * i, 20, 0, 0);
    }
    if (n > 0) gDrawCursorArrow(609, 113 + 28 * editor->mBgmCursor, 20, 1);
    widgets.mDrawScrollArrowsUD(599, 107, 313, 28 * n + 12, editor->mBgmTop, n, count);
    // Current track.
    gDrawWindowFrame(48, 107, 35, 548, 76, 7);
    gDrawWindowPanel(48, 144, 35, 548, 7);
    gDrawText(58, 113, 20, g_UiColorBase, gGetTextOrEmpty(10225), 7, 0);
    // Shows the track stored in the map data, not the one being previewed. A null pointer counts
    // as track 0, which has no row and so no comment.
    const int32_t current = bgmByte != nullptr ? *bgmByte : 0;
    const uint8_t* currentRow = MusicRowOfTrack(current);
    widgets.mDrawMusicTitle(currentRow, 274, 113, 20, 0, 0);
    if (currentRow != nullptr) {
        MusicText(currentRow, kMusicCommentAt, kMusicCommentField, text, sizeof text);
        if (current == 202) {
            gDrawTextScaled(58, 151, 20, g_UiColorBase, text, 0.8f, 0.8f, 7, 0);
        } else {
            gDrawTextScaled(58, 149, 20, g_UiColorBase, text, 0.9f, 0.9f, 7, 0);
        }
    }
    // The lower part depends on the view: the key guide for the list, or the question with its two
    // answers. The answers at 300 and 328 match the rows tested in gEditBgmPickerInput.
    if (editor->mBgmPickRow < 0) {
        // Key guide.
        const int32_t w = language == 4 || language == 5 ? 188 : 284;
        const int32_t x = 912 - w;
        gDrawWindowFrame(x, 409, 35, w, 68, 7);
        gDrawText(x + 10, 415, 20, g_UiColorBase, gGetTextOrEmpty(10599), 7, 0);
        gDrawText(x + 10, 443, 20, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    } else {
        // Confirmation.
        const int32_t w = ConfirmWidth();
        const int32_t x = ConfirmX();
        const int32_t ox = ConfirmOptionX();
        gDrawWindowFrame(x, 182, 15, w, 180, 7);
        DrawCentred(x, w, 188, 15, gGetTextOrEmpty(10226));
        widgets.mDrawMusicTitle(MusicRow(editor->mBgmPickRow), x + 34, 216, 15, 0, 0);
        DrawCentred(x, w, 272, 15, gGetTextOrEmpty(10227));
        gDrawText(ox, 300, 15, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(ox, 328, 15, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
        gDrawCursorArrow(ox, 300 + 28 * editor->mBgmConfirmCursor, 10, 1);
    }
    // Help bar: the comment of the entry under the cursor.
    const int32_t entry = editor->mBgmTop + editor->mBgmCursor;
    // Fails for an empty list, so the help bar is not drawn at all in that case.
    if (entry >= 0 && entry < count) {
        widgets.mDrawBottomHelpBar(
            MusicText(MusicRow(g_EditMusicList[entry]), kMusicCommentAt, kMusicCommentField, text, sizeof text),
            g_UiColorBase);
    }
}

// Brings the cursor to the ground height of its cell and returns that height. markCell also marks
// the cell for a single footprint without a unit.
float gEditCursorDisplayStep(bool markCell) {
    g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
    // A cell is 12 units wide, so position 30 lies in cell 2.
    const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f);
    const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
    if (markCell) gPushUnitFootprintCells(cx, cz, nullptr, false);
    const bool inside = cx >= 0 && cz >= 0 && cx < 80 && cz < 80;
    // The height table is stored row by row along z: cell x 3, z 2 is entry 2 * 80 + 3 = 163.
    // Outside the 80 by 80 grid the height is 0 and the table is not touched.
    const float g = inside ? static_cast<float>(g_CellStandHeight[cz * 80 + cx]) : 0.0f;
    g_Cursor.mGroundY = g;
    const int32_t f = g_PlayTime.mFrameInSecond;
    // Makes the cursor bob over each second: the offset from the ground height is 6 at frame 0, 0
    // at frame 30 and 3 at frame 45. mGroundY keeps the steady height.
    g_Cursor.mPos[1] = g - static_cast<float>(std::abs(f - 30)) / 5.0f;
    return g;
}

float gEditUpdateCursor() {
    // Runs first because the shadow below needs the ground height of the cell the cursor is over
    // now.
    const float g = gEditCursorDisplayStep(true);
    g_Cursor.mUpdateDepthAndShadow(320.0f);
    if (g_Cursor.mAnim != nullptr) {
        g_Cursor.mAnim->shadowHeight = g - 0.55f;
        g_Cursor.mAnim->shadowWidth = g_Cursor.mAnim->shadowDepth = 2.5f;
    }
    return g;
}

// Steps the value down with button 0 and up with button 2, wrapping within the inclusive range:
// from 1 to 9, down from 1 gives 9 and up from 9 gives 1. Any non-zero button state counts, so
// holding the button can repeat the step.
void gEditSpinValue(int16_t* value, int32_t minimum, int32_t maximum) {
    if (value == nullptr) return;
    if (gIsButtonPressed(0, 0) != 0) {
        gDisableInputThisFrame();
        gPlaySe(2);
        // The sum is done in 32 bits, so a limit at the edge of int16_t is compared before the
        // value is narrowed.
        int32_t v = *value - 1;
        if (v < minimum) v = maximum;
        *value = static_cast<int16_t>(v);
    }
    if (gIsButtonPressed(2, 0) != 0) {
        gDisableInputThisFrame();
        gPlaySe(2);
        int32_t v = *value + 1;
        if (v > maximum) v = minimum;
        *value = static_cast<int16_t>(v);
    }
}

namespace {

// Gives a unit class the pose it takes in the base.
struct stcBasePose {
    int16_t mClass;
    int16_t mPose;
};
constexpr stcBasePose kBasePoses[] = {
    {3001, 6},  {3002, 7},  {3003, 1},  {3004, 2},  {3005, 3},  {3006, 4},  {3008, 10}, {3009, 8},
    {3010, 5},  {3011, 9},  {3114, 15}, {3115, 14}, {3116, 16}, {3119, 21}, {3121, 23}, {3534, 20},
    {3540, 24}, {3022, 26}, {3023, 25}, {3018, 30}, {3021, 28}, {3012, 29}, {3015, 31}, {3024, 32},
};
constexpr int32_t kBasePoseAnimation = 9004;

}  // namespace

// Class 3001 gives pose 6, for example. -1 marks a class without an entry, and the rebuild then
// leaves out the pose and its animation.
int32_t gEditBasePoseOfClass(int32_t classId) {
    for (const stcBasePose& entry : kBasePoses) {
        if (entry.mClass == classId) return entry.mPose;
    }
    return -1;
}

// Replaces the character's unit in place, keeping its position, facing and talk script. Nothing
// happens unless flag 3799 is set and flag 3221 is clear.
void gRebuildBaseUnitOfCharacter(const stcCharaRecord* character) {
    if (character == nullptr || gCheckGameFlag(3799) == 0 || gCheckGameFlag(3221) != 0) return;
    clsCharacter* unit = nullptr;
    for (clsCharacter& candidate : g_BattleUnits) {
        // The first active unit with the same charaNumber is taken. Records are compared by
        // number, so the caller may pass another copy of the record.
        if (candidate.mIsActive() && candidate.mRecord != nullptr &&
            candidate.mRecord->charaNumber == character->charaNumber) {
            unit = &candidate;
            break;
        }
    }
    // A unit with an attached effect is left as it is.
    if (unit == nullptr || unit->mGetAttachedEffect() != nullptr) return;
    // Everything to be carried over is read before mRelease, because the same unit object is then
    // released and filled again by the spawn.
    const int32_t classId = unit->mClassId;
    const int32_t facing = unit->mFacing;
    const uint32_t talkScript = unit->mTalkScript;
    const int16_t talkMode = unit->mTalkMode;
    const float x = unit->mPos[0], y = unit->mPos[1], z = unit->mPos[2];
    unit->mRelease();
    gSpawnEnemyIntoUnit(unit, classId, 2, 100, x, y, z, facing, 0, false);
    unit->mSetTalkScript(talkScript, talkMode);
    const int32_t pose = gEditBasePoseOfClass(classId);
    if (pose < 0) return;
    unit->mPose = static_cast<int16_t>(pose);
    // The pose number is set even when the unit has no animation object; only the playback steps
    // need one.
    if (unit->mAnim == nullptr) return;
    // The shared base animation is set and started first, and the pose is then chosen within it by
    // its number.
    unit->mAnim->mSetAnimation(kBasePoseAnimation, 0, 255, 255);
    unit->mAnim->mPlay(0);
    unit->mAnim->mChangeAnimation(pose, false, 0);
    unit->mAnim->mSetVisible(1);
    unit->mAnim->mApplyVisible();
}

// Changes the name for class 60 alone and leaves other names untouched. Either of the flags 910
// and 1300 selects text 50062, otherwise 50139 is used. The buffer must have room for kMaxNameText
// + 1 bytes.
void gApplyClass60Name(char* name, int32_t classId) {
    if (name == nullptr || classId != 60) return;
    const bool story = gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0;
    gCopyText(name, kMaxNameText + 1, gGetText(story ? 50062u : 50139u));
}

bool gEditCancelPressed() { return EditCancel(); }
bool gEditLeftDown() { return EditMouse(kEditMouseLeftDown); }
bool gEditPointed() { return gCursorServices().mMouseMoved() || EditMouse(kEditMouseLeftDown); }
// Returns 1 for up, -1 for down and 0 for no movement; up wins if both bits are set.
int32_t gEditWheel() { return EditMouse(kEditWheelUp) ? 1 : EditMouse(kEditWheelDown) ? -1 : 0; }
bool gEditPointRows(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    return PointRows(cursor, rows, x0, x1, y0);
}

// Returns -1 while undecided, 0 or 1 for the chosen row, and 2 for a cancel made on row 1. Keys
// are tested before the mouse, so a click in the same frame as a handled key is not looked at.
int32_t gEditYesNoStep(int16_t* cursor, int32_t x0, int32_t x1, int32_t y0) {
    bool decide = false;
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2) {
        gDisableInputThisFrame();
        *cursor = static_cast<int16_t>(*cursor == 0 ? 1 : 0);
        gPlaySe(2);
    } else if (gIsButtonPressed(g_DecideButton, 0) == 2) {
        decide = true;
    } else if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cancelling takes two steps: from row 0 it just moves the cursor to row 1 and returns -1,
        // and a second cancel there returns 2.
        if (*cursor != 0) return 2;
        *cursor = 1;
    } else if (gEditPointed() && gEditPointRows(cursor, 2, x0, x1, y0) && gEditLeftDown()) {
        decide = true;
    }
    if (!decide) return -1;
    gDisableInputThisFrame();
    return *cursor == 0 ? 0 : 1;
}
