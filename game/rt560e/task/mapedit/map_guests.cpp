// The guests of the edited map: roster characters that travel with it
// beside the placed ones, each with a level and a status code. State 52
// lists the roster and the guests side by side; state 53 sets one guest's
// level and status.

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "anm/anm_play.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_option_screens.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"

namespace {

constexpr int32_t kGuestRows = 7, kGuestRosterRows = 8, kGuestRowHeight = 29;
constexpr int32_t kGuestLeft = 0, kGuestRight = 2, kGuestTimesTen = 6, kGuestRemove = 9;
constexpr int32_t kGuestSwitchA = 10, kGuestSwitchB = 13;

bool GuestNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool GuestRepeat(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
int32_t GuestRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity); }
int32_t GuestCount(const clsMapEdit& e) { return std::clamp<int32_t>(e.mGuestCount, 0, kMapEditGuests); }

bool GuestPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// A status code without a name of its own shows text 10010.
uint32_t GuestStatusName(int32_t status) {
    const uint32_t text = gMapEditStatusNameText(status);
    return text != 0 ? text : 10010;
}

void GuestDrawIcon(int32_t x, int32_t y, int32_t status) {
    const int32_t part = gMapEditStatusIconPart(status);
    if (part >= 0) gDrawUiPart(32, x, y, 20, 32, 32, part, 0x80808080u, 7, 0);
}

// The guest index of a roster record; -1 when it is none.
int32_t GuestIndexOf(const clsMapEdit& e, const stcCharaRecord* record) {
    for (int32_t i = 0; i < GuestCount(e); ++i) {
        const stcCharaRecord* g = e.mGuestUnits[i];
        if (g != nullptr && (g == record || g->charaNumber == record->charaNumber)) return i;
    }
    return -1;
}

// The key window's click rows: x from 892 - (width of 80078) to 912.
bool GuestKeyRowClicked(int32_t y) {
    const int32_t x0 = 892 - gGetTextWidth(gGetTextOrEmpty(80078), 1.0f);
    return gEditLeftDown() && GuestPointerIn(x0, y, 912, y + 28);
}

void GuestSwitchPane(clsMapEdit* e) {
    e->mGuestPane = e->mGuestPane != 0 ? 0 : 1;
    gPlaySe(2);
}

void GuestRosterDecide(clsMapEdit* e) {
    const int32_t k = e->mGuestRosterTop + e->mGuestRosterCursor;
    if (k < 0 || k >= GuestRosterCount()) return;
    stcCharaRecord* r = g_GameWork.mGetCharacter(k);
    if (r->flags8500 == 0) {
        if (!e->mAddGuest(r)) {
            gEditScreenHooks().mMessage(g_UiColorRed, 75, gGetTextOrEmpty(80340));
            gPlaySe(4);
            return;
        }
        e->mModified = 1;
        gPlaySe(1);
        return;
    }
    const int32_t guest = GuestIndexOf(*e, r);
    if (guest < 0) return;  // it stands on the map
    e->mRemoveGuest(guest);
    if (e->mGuestCursor > 0) --e->mGuestCursor;
    e->mModified = 1;
    gPlaySe(3);
}

void GuestListInput(clsMapEdit* e) {
    const int32_t guests = GuestCount(*e), roster = GuestRosterCount();
    e->mGuestPaneCounts[0] = static_cast<uint8_t>(guests);
    e->mGuestPaneCounts[1] = static_cast<uint8_t>(roster);
    const bool pane1 = e->mGuestPane != 0;
    if (GuestNewly(kGuestLeft) || GuestNewly(kGuestRight) || GuestNewly(kGuestSwitchA) || GuestNewly(kGuestSwitchB) ||
        GuestKeyRowClicked(pane1 ? 381 : 353)) {
        gDisableInputThisFrame();
        GuestSwitchPane(e);
        return;
    }
    if (gEditCancelPressed() || GuestKeyRowClicked(437)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mState = kMapEditField;
        gSetDirectionInputMode(0);
        return;
    }
    // The pointer over a row of the other pane makes that pane active.
    if (gEditPointed()) {
        const int32_t rosterShown = std::min(roster, kGuestRosterRows), guestShown = std::min(guests, kGuestRows);
        if (!pane1 && rosterShown > 0 && GuestPointerIn(48, 75, 350, 75 + 28 * rosterShown)) e->mGuestPane = 1;
        else if (pane1 && guestShown > 0 && GuestPointerIn(376, 98, 778, 98 + 28 * guestShown)) e->mGuestPane = 0;
    }
    if (e->mGuestPane != 0) {
        const bool clicked = gMapEditListStep(&e->mGuestRosterCursor, &e->mGuestRosterTop, roster, kGuestRosterRows,
                                              48, 350, 75, 350, 65, kGuestRowHeight * std::min(roster, 8) + 10);
        if (GuestNewly(g_DecideButton) || clicked || GuestKeyRowClicked(409)) {
            gDisableInputThisFrame();
            GuestRosterDecide(e);
        }
        return;
    }
    auto cursor = static_cast<int16_t>(e->mGuestCursor);
    const bool clicked = gMapEditListStep(&cursor, &e->mGuestTop, guests, kGuestRows, 376, 778, 98, 776, 65,
                                          kGuestRowHeight * std::clamp(guests, 1, kGuestRows) + 39);
    e->mGuestCursor = cursor;
    const int32_t i = e->mGuestTop + e->mGuestCursor;
    const bool present = i >= 0 && i < guests && e->mGuestUnits[i] != nullptr;
    if (GuestNewly(g_DecideButton) || clicked || GuestKeyRowClicked(381)) {
        gDisableInputThisFrame();
        if (present) {
            e->mGuestSettingRow = 0;
            e->mState = 53;
            gPlaySe(1);
        } else {
            gPlaySe(4);
        }
    } else if (GuestNewly(kGuestRemove) || GuestKeyRowClicked(409)) {
        gDisableInputThisFrame();
        if (present) {
            e->mRemoveGuest(i);
            e->mModified = 1;
            gPlaySe(3);
        } else {
            gPlaySe(4);
        }
    }
}

void GuestKeyWindow(int32_t y, int32_t rows, std::initializer_list<std::pair<uint32_t, bool>> texts) {
    const bool french = gGetLanguageInfo()->mTextLanguage == 2;
    const int32_t x = french ? 632 : 652, w = french ? 280 : 260;
    gDrawWindowFrame(x, y, 35, w, 28 * rows + 12, 7);
    int32_t row = 0;
    for (const auto& [id, shaded] : texts)
        gDrawText(x + 10, y + 6 + 28 * row++, 35, shaded ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(id), 7, 0);
}

void GuestListDraw(clsMapEdit* e) {
    const int32_t guests = GuestCount(*e), roster = GuestRosterCount();
    const int32_t u = std::min(roster, kGuestRosterRows), t = std::clamp(guests, 1, kGuestRows);
    char number[16];
    // The roster.
    gDrawWindowFrame(48, 27, 35, 302, kGuestRowHeight * u + 48, 7);
    gDrawText(106, 33, 35, g_UiColorBase, gGetTextOrEmpty(10251), 7, 0);
    const int32_t k = e->mGuestRosterTop + e->mGuestRosterCursor;
    if (e->mGuestPane != 0 && roster > 0) {
        std::snprintf(number, sizeof number, "%d", k + 1);
        gDrawText(328, 43, 35, g_UiColorBase, number, 7, 0);
    }
    for (int32_t j = 0; j < u; ++j) {
        const int32_t at = e->mGuestRosterTop + j;
        if (at < 0 || at >= roster) break;
        const stcCharaRecord* r = g_GameWork.mGetCharacter(at);
        gDrawEditCharaRow(e, 58, 69 + kGuestRowHeight * j, 20, r->flags8500 != 0 ? g_UiColorShade : g_UiColorBase, r,
                          at, e->mGuestPane != 0 && j == e->mGuestRosterCursor ? 1 : 0, 0);
    }
    gEditScreenHooks().mDrawScrollArrowsUD(350, 65, 16, kGuestRowHeight * u + 10, e->mGuestRosterTop, u, roster);
    // The guests.
    gDrawWindowFrame(376, 27, 35, 400, kGuestRowHeight * t + 77, 7);
    gDrawText(434, 33, 35, g_UiColorBase, gGetTextOrEmpty(10726), 7, 0);
    gDrawWindowPanel(380, 65, 35, 392, 7);
    gDrawText(668, 65, 35, g_UiColorBase, gGetTextOrEmpty(80047), 7, 0);
    gDrawText(732, 65, 35, g_UiColorBase, gGetTextOrEmpty(10283), 7, 0);
    if (e->mGuestPane == 0 && guests > 0) {
        std::snprintf(number, sizeof number, "%d", e->mGuestTop + e->mGuestCursor + 1);
        gDrawText(754, 43, 35, g_UiColorBase, number, 7, 0);
    }
    if (guests == 0) gDrawText(386, 94, 35, g_UiColorShade, gGetTextOrEmpty(10010), 7, 0);
    for (int32_t j = 0; j < std::min(guests, kGuestRows); ++j) {
        const int32_t i = e->mGuestTop + j;
        if (i < 0 || i >= guests || e->mGuestUnits[i] == nullptr || e->mRecord.guestLevel[i] < 1) continue;
        gDrawEditCharaRow(e, 386, 94 + kGuestRowHeight * j, 20, g_UiColorBase, e->mGuestUnits[i], i,
                          e->mGuestPane == 0 && j == e->mGuestCursor ? 1 : 0, 0);
        std::snprintf(number, sizeof number, "%d", e->mRecord.guestLevel[i]);
        gDrawText(690 - gGetTextWidth(number, 1.0f), 104 + kGuestRowHeight * j, 35, g_UiColorBase, number, 7, 0);
        GuestDrawIcon(732, 94 + kGuestRowHeight * j, e->mRecord.guestStatus[i]);
    }
    gEditScreenHooks().mDrawScrollArrowsUD(776, 65, 16, kGuestRowHeight * t + 39, e->mGuestTop, t, guests);
    // The cursor, the keys and the selected character's box.
    const stcCharaRecord* selected = nullptr;
    if (e->mGuestPane != 0) {
        if (roster > 0) gDrawCursorArrow(58, 69 + kGuestRowHeight * e->mGuestRosterCursor, 10, 1);
        const stcCharaRecord* r = k >= 0 && k < roster ? g_GameWork.mGetCharacter(k) : nullptr;
        selected = r;
        const bool guest = r != nullptr && GuestIndexOf(*e, r) >= 0;
        const bool placed = r != nullptr && r->flags8500 != 0 && !guest;
        GuestKeyWindow(381, 3, {{10727, false}, {guest ? 10728u : 10116u, placed}, {10002, false}});
    } else {
        if (guests > 0) gDrawCursorArrow(386, 94 + kGuestRowHeight * e->mGuestCursor, 10, 1);
        const int32_t i = e->mGuestTop + e->mGuestCursor;
        if (i >= 0 && i < guests) selected = e->mGuestUnits[i];
        GuestKeyWindow(353, 4, {{10729, false}, {10730, guests == 0}, {10731, false}, {10002, false}});
    }
    if (selected != nullptr) gMapEditPlaceHooks().mStatusWindow(48, 321, 100, selected, nullptr);
}

}  // namespace

void clsMapEdit::mRemoveGuest(int32_t index) {
    const int32_t count = GuestCount(*this);
    if (index < 0 || index >= count) return;
    if (const stcCharaRecord* guest = mGuestUnits[index]) {
        const int32_t id = guest->charaNumber;
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            stcCharaRecord* r = g_GameWork.mGetCharacter(i);
            if (r->charaNumber == id) r->flags8500 = 0;
        }
    }
    for (int32_t i = index; i + 1 < kMapEditGuests; ++i) {
        mGuestUnits[i] = mGuestUnits[i + 1];
        mRecord.guestStatus[i] = mRecord.guestStatus[i + 1];
        mRecord.guestLevel[i] = mRecord.guestLevel[i + 1];
    }
    mGuestUnits[kMapEditGuests - 1] = nullptr;
    mRecord.guestStatus[kMapEditGuests - 1] = 0;
    mRecord.guestLevel[kMapEditGuests - 1] = 0;
    mGuestCount = static_cast<int16_t>(count - 1);
}

bool clsMapEdit::mAddGuest(stcCharaRecord* record) {
    if (record == nullptr || mCharacterCount + mGuestCount >= kMapEditGuests) return false;
    // Empty entries closed first, later ones moving down with their values.
    int32_t n = 0;
    for (int32_t i = 0; i < kMapEditGuests; ++i) {
        if (mGuestUnits[i] == nullptr) continue;
        mGuestUnits[n] = mGuestUnits[i];
        mRecord.guestStatus[n] = mRecord.guestStatus[i];
        mRecord.guestLevel[n] = mRecord.guestLevel[i];
        ++n;
    }
    for (int32_t i = n; i < kMapEditGuests; ++i) {
        mGuestUnits[i] = nullptr;
        mRecord.guestStatus[i] = mRecord.guestLevel[i] = 0;
    }
    if (n >= kMapEditGuests) return false;
    mGuestUnits[n] = record;
    mRecord.guestStatus[n] = 1;
    mRecord.guestLevel[n] = 1;
    record->flags8500 = 1;
    mGuestCount = static_cast<int16_t>(n + 1);
    return true;
}

void clsMapEdit::mShowStatusIcon(clsCharacter* unit) {
    if (unit != nullptr && unit->mIconPlayer != nullptr)
        unit->mIconPlayer->mChangeAnimation(gGetStatusIconIndex(unit->mAiType), false, 0);
}

void gMapEditGuestList(clsMapEdit* e) {
    if (gEditScreenHooks().mPopupCount() == 0) GuestListInput(e);
    if (e->mState == kMapEditGuestScreen) GuestListDraw(e);
    gEditUpdateCursor();
}

void gMapEditGuestSettings(clsMapEdit* e) {
    const int32_t i = e->mGuestTop + e->mGuestCursor;
    if (i < 0 || i >= GuestCount(*e) || e->mGuestUnits[i] == nullptr) {
        e->mState = kMapEditGuestScreen;
        return;
    }
    stcCharaRecord* guest = e->mGuestUnits[i];
    uint8_t& level = e->mRecord.guestLevel[i];
    uint8_t& status = e->mRecord.guestStatus[i];
    if (gEditScreenHooks().mPopupCount() == 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, e->mGuestSettingRow, 0, 2, 2, 1);
        if (moved.mRow != e->mGuestSettingRow) {
            e->mGuestSettingRow = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = kMapEditGuestScreen;
        } else if (e->mGuestSettingRow == 0) {
            const int32_t unit = gIsButtonHeldRaw(kGuestTimesTen, 0) ? 10 : 1;
            int32_t step = 0;
            if (GuestRepeat(kGuestLeft)) step = -unit;
            else if (GuestRepeat(kGuestRight)) step = unit;
            if (step != 0) {
                gDisableInputThisFrame();
                level = static_cast<uint8_t>(gMapEditStepNumber(level, step));
                e->mModified = 1;
                gPlaySe(2);
            }
        } else if (GuestRepeat(kGuestLeft) || GuestRepeat(kGuestRight)) {
            const bool back = GuestRepeat(kGuestLeft);
            gDisableInputThisFrame();
            int16_t code = status;
            if (back) gPrevClassStatus(guest->classId, &code);
            else gNextClassStatus(guest->classId, &code);
            status = static_cast<uint8_t>(code);
            e->mModified = 1;
            gPlaySe(2);
        }
    }
    const bool french = gGetLanguageInfo()->mTextLanguage == 2;
    gDrawWindowFrame(48, 27, 35, french ? 296 : 284, 104, 7);
    gDrawText(82, 33, 35, g_UiColorBase, gGetTextOrEmpty(10736), 7, 0);
    gDrawText(82, 69, 35, g_UiColorBase, gGetTextOrEmpty(10732), 7, 0);
    gDrawText(82, 97, 35, g_UiColorBase, gGetTextOrEmpty(10283), 7, 0);
    char number[16];
    std::snprintf(number, sizeof number, "%d", level);
    gDrawText(260 - gGetTextWidth(number, 1.0f), 79, 35, g_UiColorBase, number, 7, 0);
    GuestDrawIcon(111, 97, status);
    gDrawText(154, 97, 35, g_UiColorBase, gGetTextOrEmpty(GuestStatusName(status)), 7, 0);
    gDrawCursorArrow(58, 65 + 28 * std::clamp<int32_t>(e->mGuestSettingRow, 0, 1), 10, 1);
    gMapEditPlaceHooks().mStatusWindow(48, 321, 100, guest, nullptr);
    gDrawWindowFrame(724, 381, 35, 188, 96, 7);
    const uint32_t keys[3] = {10652, e->mGuestSettingRow == 1 ? 10285u : 10665u, 10002};
    for (int32_t r = 0; r < 3; ++r) gDrawText(734, 387 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(keys[r]), 7, 0);
    gEditUpdateCursor();
}
