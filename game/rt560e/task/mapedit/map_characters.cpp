// The map editor's characters: the roster list (state 4), placing the
// chosen roster character (5), a placed character's options (12), the
// leader choice (54) and the removal of a placed character.

#include <algorithm>
#include <cstdio>

#include "anm/anm_play.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/task/mapedit/map_place_common.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"

using namespace mapedit_place;

namespace {

// The default hooks let the editor's screens run before any are installed: windows draw nothing
// and text comes out empty.
void NoStatusWindow(int32_t, int32_t, uint32_t, const stcCharaRecord*, clsCharacter*) {}
// Answers 1, which gMapEditCharaMenuStep takes as finished, so a sub-screen opened on the defaults
// closes on its first frame. A 0 would hold the menu there for good.
int32_t SubScreenDone(stcCharaRecord*, clsCharacter*) { return 1; }
void NoGeoText(char* out, int32_t size, int32_t, int32_t) {
    // Writes just the terminator, so the caller reads an empty text; a buffer of size 0 is left
    // untouched.
    if (size > 0) out[0] = '\0';
}
void NoNameRow(int32_t, int32_t, uint32_t, const stcCharaRecord*) {}
// Filled by position, so the entries must follow the field order of stcMapEditPlaceHooks.
const stcMapEditPlaceHooks kNoPlaceHooks = {NoStatusWindow, SubScreenDone, SubScreenDone,
                                            SubScreenDone,  NoGeoText,     NoNameRow};
// Never null, since the setter swaps null for the defaults; the screens call through it without a
// check.
const stcMapEditPlaceHooks* g_PlaceHooks = &kNoPlaceHooks;

constexpr int32_t kChrRosterRows = 8;
constexpr int32_t kChrRowHeight = 29;
// Compared with guests and placed characters together: 3 guests and 12 characters already reach
// it.
constexpr int32_t kChrLimit = 15;
// Lies outside the slot numbers, so it can share the leader byte with them.
constexpr uint8_t kChrLeaderNone = 255;

// Indexed directly by status, 0 to 27. Different statuses may share a text: 13 and 18 both use
// 10274, 15 and 16 both use 10275.
constexpr uint32_t kChrStatusNames[28] = {80488, 80489, 80490, 80491, 80492, 10264, 80493, 80494, 80495, 80496,
                                          50286, 80497, 80498, 10274, 80499, 10275, 10275, 80501, 10274, 80502,
                                          80503, 80501, 80504, 80505, 80506, 80507, 80508, 80509};

// Held to 0-64, so a count outside that range cannot send the list or a lookup past the 64th
// character.
int32_t ChrRosterCount() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64); }
int32_t ChrHeld(int32_t n, int32_t cap) { return std::clamp(n, 0, cap); }

// The slot of the placed character whose record is the roster's i-th; -1.
int32_t ChrSlotOfRoster(const clsMapEdit& e, int32_t roster) {
    // A placed unit points at the roster's own record, so comparing addresses is enough to find
    // it. An index outside the roster, or a character not on the map, gives -1.
    if (roster < 0 || roster >= ChrRosterCount()) return -1;
    const stcCharaRecord* record = g_GameWork.mGetCharacter(roster);
    for (int32_t i = 0; i < kMapEditCharacters; ++i)
        if (e.mCharacters[i] != nullptr && e.mCharacters[i]->mRecord == record) return i;
    return -1;
}

// The unit under the cursor as mSelectUnderCursor last left it. Null when the selection flag is
// clear, the slot number is out of range or the slot is empty, so callers have to test it.
clsCharacter* ChrSelected(clsMapEdit* e) {
    if (e->mCharacterSelected == 0 || e->mSelCharacter < 0 || e->mSelCharacter >= kMapEditCharacters) return nullptr;
    return e->mCharacters[e->mSelCharacter];
}

// Called after mAiType changes so that the icon follows it; a unit without an icon player is
// skipped.
void ChrShowStatusIcon(clsCharacter* unit) {
    if (unit != nullptr && unit->mIconPlayer != nullptr)
        unit->mIconPlayer->mChangeAnimation(gGetStatusIconIndex(unit->mAiType), false, 0);
}


// Whether the part-area test lets a unit stand on the cell centre at the
// world point: the cell has ground under all four corners.
bool ChrPartAreaAllows(clsMapEdit& e, int32_t x, int32_t z) { return gMapEditCellHasGround(&e, x / 12, z / 12) != 0; }

int32_t ChrHintWidth() {
    // Indexed by language column, 0 to 3. The box is aligned to its right edge at x 912, so width
    // 270 puts its left edge at 642; the click test and the drawing both use this width and must
    // agree.
    static constexpr int32_t kWidths[4] = {270, 288, 284, 260};
    return kWidths[PlLanguageColumn()];
}

}  // namespace

const stcMapEditPlaceHooks& gMapEditPlaceHooks() { return *g_PlaceHooks; }
// Keeps the pointer and not a copy, so the hooks have to outlive their use. Null brings the
// defaults back.
void gSetMapEditPlaceHooks(const stcMapEditPlaceHooks* hooks) {
    g_PlaceHooks = hooks != nullptr ? hooks : &kNoPlaceHooks;
}

// Text id 0 for a status outside the table.
uint32_t gMapEditStatusNameText(int32_t status) { return status >= 0 && status < 28 ? kChrStatusNames[status] : 0; }

int32_t gMapEditStatusIconPart(int32_t status) {
    // The two arrays are paired by position: status 22 is entry 7 and gives part 10824. The parts
    // do not rise steadily with the codes (23 gives 10826, 24 gives 10825), so the part cannot be
    // computed from the status. Statuses not listed give -1.
    static constexpr int32_t kCodes[12] = {1, 2, 3, 6, 7, 13, 15, 22, 23, 24, 26, 27};
    static constexpr int32_t kParts[12] = {10817, 10818, 10819, 10820, 10821, 10822,
                                           10823, 10824, 10826, 10825, 10828, 10827};
    for (int32_t i = 0; i < 12; ++i)
        if (kCodes[i] == status) return kParts[i];
    return -1;
}

// The states handled by the placing screens; null tells the caller that the state belongs to none
// of them.
MapEditScreenStep gMapEditPlaceScreenStep(int32_t state) {
    switch (state) {
        case 4: return gMapEditRosterStep;
        case 5: return gMapEditCharacterPlaceStep;
        case 6: return gMapEditCarryStep;
        case 7: return gMapEditPanelColourStep;
        case 8: return gMapEditPanelPaintStep;
        case 9: return gMapEditGeoMenuStep;
        case 10: return gMapEditGeoEffectStep;
        case 11: return gMapEditGeoSymbolPlaceStep;
        case 12: return gMapEditCharaMenuStep;
        case 43: return gMapEditMarkerPlaceStep;
        case 50: return gMapEditObjectListStep;
        case 51: return gMapEditObjectPlaceStep;
        case 54: return gMapEditLeaderStep;
        default: return nullptr;
    }
}

// ---- removal

void gMapEditRemoveCharacter(clsMapEdit* e, int32_t slot) {
    // Takes the unit off the map, closes the gap in the slot arrays and keeps the leader on the
    // same character. Slots above the removed one move down by one, so a slot number held across
    // this call may name a different unit afterwards. An empty or invalid slot changes nothing.
    if (e == nullptr || slot < 0 || slot >= kMapEditCharacters || e->mCharacters[slot] == nullptr) return;
    clsCharacter* unit = e->mCharacters[slot];
    // Read before mRelease, because the cell still has to be found from this position once the
    // unit is gone.
    const float x = unit->mPos[0], z = unit->mPos[2];
    // Makes the character placeable again: the roster list treats a non-zero value as already on
    // the map.
    if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
    unit->mRelease();
    e->mCharacters[slot] = nullptr;
    uint8_t& leader = e->mRecord.leader;
    // Tested before the shift, while the leader number still refers to the old slots.
    if (leader == slot) leader = kChrLeaderNone;
    if (e->mCharacterCount > 1) {
        // With the leader in slot 3, removing slot 1 moves that unit to slot 2, so the number
        // becomes 2. Without the first test the value 255 would count as above any slot and turn
        // into 254.
        if (leader != kChrLeaderNone && leader > slot) --leader;
        for (int32_t i = slot; i + 1 < kMapEditCharacters; ++i) {
            // The piece marks belong to their slots and have to move together with the units.
            e->mCharacters[i] = e->mCharacters[i + 1];
            e->mPieceMarks[i] = e->mPieceMarks[i + 1];
        }
        // After the shift the last slot still repeats the pointer now held one below it; clearing
        // it keeps a unit from being listed twice.
        e->mCharacters[kMapEditCharacters - 1] = nullptr;
        e->mPieceMarks[kMapEditCharacters - 1] = 0;
    }
    if (e->mCharacterCount > 0) --e->mCharacterCount;
    // Done last, so the cell's height is worked out without the removed unit.
    gUpdateCellStandHeightAt(x, z);
}

// ---- state 4: the roster list

void gMapEditRosterStep(clsMapEdit* e) {
    // The selection is refreshed first because deciding on a row depends on which unit the cursor
    // stands on. An open popup blocks the input but the list is still drawn; the branches that
    // change state return before the drawing.
    e->mSelectUnderCursor(0);
    const int32_t count = ChrRosterCount();
    if (!PlPopupOpen()) {
        // Kept so that a move of either value during gMapEditListStep can be noticed below.
        const int16_t cursor = e->mRosterCursor, top = e->mRosterTop;
        const int32_t shown = std::min(count, kChrRosterRows);
        // The scroll track is as long as the rows shown: eight rows give 29 * 8 + 10 = 242 pixels.
        bool clicked = gMapEditListStep(&e->mRosterCursor, &e->mRosterTop, count, kChrRosterRows, 48, 356, 69, 356,
                                        65, kChrRowHeight * shown + 10);
        if (cursor != e->mRosterCursor || top != e->mRosterTop) {
            const int32_t slot = ChrSlotOfRoster(*e, e->mRosterCursor + e->mRosterTop);
            // When the highlighted character is on the map, its unit goes to the status window.
            // Otherwise the flag drops to 0 and the old slot number stays, unused while the flag
            // is 0.
            e->mRosterUnitShown = slot >= 0 ? 1 : 0;
            if (slot >= 0) e->mRosterUnitSlot = slot;
        }
        // The three lines of the hint box work as buttons, each 28 pixels high from y 387. A click
        // at y 420 gives (420 - 387) / 28 = 1 and counts as decide; row 0 acts like button 13 and
        // row 2 like cancel. -1 means no click there.
        int32_t hintRow = -1;
        if (gEditLeftDown()) {
            int32_t mx = 0, my = 0;
            gCursorServices().mMousePosition(&mx, &my);
            const int32_t a = ChrHintWidth();
            if (mx >= 912 - a && mx < 912 && my >= 387 && my < 471) hintRow = (my - 387) / 28;
        }
        const int32_t roster = e->mRosterCursor + e->mRosterTop;
        // Tested ahead of decide, so pressing both in one frame leaves the list.
        if (gEditCancelPressed() || hintRow == 2) {
            gDisableInputThisFrame();
            g_Cursor.mVel[0] = 0.0f;
            PlBackFromList(e, 4);
            gPlaySe(3);
            return;
        }
        if (PlNewly(g_DecideButton) || clicked || hintRow == 1) {
            gDisableInputThisFrame();
            e->mModified = 1;
            g_Cursor.mVel[0] = 0.0f;
            clsCharacter* selected = ChrSelected(e);
            // An empty roster leaves the record null, and deciding then ends in sound 4 below.
            const bool inRoster = roster >= 0 && roster < count;
            const stcCharaRecord* record = inRoster ? g_GameWork.mGetCharacter(roster) : nullptr;
            // The cursor already stands on the highlighted character, so deciding opens its
            // options instead of placing it. The return state and input mode are stored first,
            // because gMapEditCharaMenuStep leaves through them.
            if (selected != nullptr && record != nullptr && selected->mRecord == record) {
                e->mCharaMenuReturnState = 4;
                e->mState = kMapEditCharaMenu;
                e->mCharaMenuReturnInputMode = 2;
                gSetDirectionInputMode(2);
                gPlaySe(7);
                return;
            }
            bool refused = false;
            // The limit is checked when no character is under the cursor. It does not return at
            // once: if the highlighted character is already on the map, the cursor is still sent
            // to it below.
            if (selected == nullptr && e->mGuestCount + e->mCharacterCount >= kChrLimit) {
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20097));
                refused = true;
            }
            // Already placed, so nothing new is spawned; the map cursor travels to the unit to
            // show where it stands.
            if (record != nullptr && record->flags8500 != 0) {
                const int32_t slot = ChrSlotOfRoster(*e, roster);
                if (slot >= 0) {
                    const clsCharacter* unit = e->mCharacters[slot];
                    gCallMoveTo(&g_Cursor, unit->mPos[0], gGetStandHeight(unit->mPos[0], unit->mPos[2]),
                                unit->mPos[2], 5.0f);
                }
            } else if (!refused && record != nullptr) {
                // The choice is not passed on: gMapEditCharacterPlaceStep reads the same
                // mRosterCursor and mRosterTop, so both must stay as they are.
                e->mState = 5;
                gPlaySe(1);
                gSetDirectionInputMode(0);
                return;
            }
            if (refused || record == nullptr) gPlaySe(4);
            return;
        }
        // Goes to gMapEditMarkerPlaceStep, which finds the kind to place in mMarkerKind.
        if (PlNewly(10)) {
            gDisableInputThisFrame();
            e->mState = 43;
            e->mMarkerKind = 2;
            gSetDirectionInputMode(0);
            gPlaySe(2);
            return;
        }
        // Goes to gMapEditGeoEffectStep.
        if (PlNewly(13) || hintRow == 0) {
            gDisableInputThisFrame();
            e->mState = 10;
            gPlaySe(2);
            return;
        }
    }
    // Drawing.
    const int32_t rows = std::min(count, kChrRosterRows);
    // The frame grows with the rows shown, 29 * 8 + 48 = 280 pixels at most.
    gDrawWindowFrame(48, 27, 35, 308, kChrRowHeight * rows + 48, 7);
    gDrawWindowPanelSkin3(48, 61, 35, 308);
    gDrawText(106, 33, 35, g_UiColorBase, gGetTextOrEmpty(10251), 7, 0);
    static constexpr int32_t kGrey[4] = {128, 128, 128, 128};
    if (count > 0) gDrawNumber(334, 43, 35, kGrey, e->mRosterCursor + e->mRosterTop + 1, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t at = e->mRosterTop + i;
        // Ends the loop when the scroll position leaves fewer entries than rows.
        if (at < 0 || at >= count) break;
        const stcCharaRecord* r = g_GameWork.mGetCharacter(at);
        // Characters already on the map are drawn in the shade colour, by the same flag that keeps
        // deciding from placing them again.
        gDrawEditCharaRow(e, 58, 69 + kChrRowHeight * i, 20, r->flags8500 != 0 ? g_UiColorShade : g_UiColorBase, r,
                          at, i == e->mRosterCursor ? 1 : 0, 0);
    }
    if (count > 0) gDrawCursorArrow(58, 65 + kChrRowHeight * e->mRosterCursor, 35, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, 308, kChrRowHeight * rows + 10, e->mRosterTop, rows, count);
    const int32_t roster = e->mRosterCursor + e->mRosterTop;
    if (roster >= 0 && roster < count) {
        // The record always comes from the highlighted row; the unit goes with it only while the
        // flag is set and the slot is in range, otherwise null is passed.
        clsCharacter* shown = e->mRosterUnitShown != 0 && e->mRosterUnitSlot >= 0 &&
                                      e->mRosterUnitSlot < kMapEditCharacters
                                  ? e->mCharacters[e->mRosterUnitSlot]
                                  : nullptr;
        g_PlaceHooks->mStatusWindow(48, 321, 100, g_GameWork.mGetCharacter(roster), shown);
    }
    const int32_t a = ChrHintWidth();
    gDrawWindowFrame(912 - a, 381, 35, a, 96, 7);
    const clsCharacter* selected = ChrSelected(e);
    // The same comparison as in the decide branch, so the middle hint (10619 or 10649) tells
    // whether deciding opens the options or goes on to placing.
    const bool own = selected != nullptr && roster >= 0 && roster < count &&
                     selected->mRecord == g_GameWork.mGetCharacter(roster);
    gDrawText(922 - a, 387, 35, g_UiColorBase, gGetTextOrEmpty(10650), 7, 0);
    gDrawText(922 - a, 415, 35, g_UiColorBase, gGetTextOrEmpty(own ? 10619 : 10649), 7, 0);
    gDrawText(922 - a, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    gMapEditDrawCharaCountBox(e);
    PlFollowCursor();
}

// ---- state 5: placing the roster character

void gMapEditCharacterPlaceStep(clsMapEdit* e) {
    // The cursor moves before the selection and the cell are read, so the tests below apply to
    // where it stands this frame.
    PlMoveCursorByCells();
    PlFollowCursor();
    gReadCameraRotateInput();
    e->mSelectUnderCursor(0);
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    // Suppresses the status window for the frame in which the character was spawned, since that
    // window is drawn with no unit.
    bool placedNow = false;
    if (!PlPopupOpen()) {
        if (PlDecideOnCursor()) {
            PlStopCursorMotion();
            gDisableInputThisFrame();
            // Why the cell refuses: 0 it does not, 1 a selected marker or a blocked cell (text
            // 80302), 2 nine or more units already there (text 80303). Later tests overwrite
            // earlier ones, so a cell both full and blocked reports 1.
            int32_t o = 0;
            if (e->mStartMarkerSelected != 0 || e->mMarker2Selected != 0 || e->mMarker3Selected != 0) o = 1;
            if (gCountUnitsInCellAll(x, z, -1) >= 9) o = 2;
            if (PlCellBlocked(x, z)) o = 1;
            if (o != 0) {
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(o == 1 ? 80302 : 80303));
                gPlaySe(4);
            } else if (ChrSelected(e) != nullptr) {
                // The cell is already taken by a character, so deciding opens that character's
                // options and comes back to this state.
                e->mCharaMenuReturnState = 5;
                e->mState = kMapEditCharaMenu;
                gSetDirectionInputMode(2);
                gPlaySe(1);
            } else if (e->mGuestCount + e->mCharacterCount >= kChrLimit) {
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20097));
                gPlaySe(4);
            } else if (ChrPartAreaAllows(*e, x * 12 + 6, z * 12 + 6)) {
                // Cells are 12 units wide and a unit stands on the centre: cell 3 gives 3 * 12 + 6
                // = 42. The height is looked up at that same point.
                const float cx = static_cast<float>(x * 12 + 6), cz = static_cast<float>(z * 12 + 6);
                const int32_t slot = e->mSpawnCharacter(e->mRosterCursor + e->mRosterTop, cx,
                                                        gGetStandHeight(cx, cz), cz, 0);
                // A negative slot means nothing was spawned; the state stays at 5, so another
                // attempt can follow.
                if (slot < 0) {
                    gEditScreenHooks().mMessage(g_UiColorRed, 60, gGetTextOrEmpty(20104));
                    gPlaySe(4);
                } else {
                    // Remembered for the roster list, which can then show the new unit at once
                    // although its cursor has not moved.
                    e->mRosterUnitSlot = slot;
                    e->mState = 4;
                    gSetDirectionInputMode(2);
                    gPlaySe(1);
                    e->mRosterUnitShown = 1;
                    placedNow = true;
                }
            } else {
                gEditScreenHooks().mMessage(g_UiColorRed, 75, gGetTextOrEmpty(20216));
                gPlaySe(4);
            }
        } else if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            PlStopCursorMotion();
            e->mState = 4;
            // Nothing was placed, so the list's status window goes back to the bare record.
            e->mRosterUnitShown = 0;
            gSetDirectionInputMode(2);
            gPlaySe(3);
        } else if (PlNewly(5)) {
            PlStopCursorMotion();
            gDisableInputThisFrame();
            // Input is consumed even when no character is under the cursor; the removal needs one.
            if (ChrSelected(e) != nullptr) {
                gMapEditRemoveCharacter(e, e->mSelCharacter);
                gPlaySe(3);
            }
        } else if (gIsButtonHeldRaw(6, 0) && ChrSelected(e) != nullptr) {
            // Hands the selected unit to gMapEditCarryStep. The state and input mode to come back
            // to are stored here, and the map cursor is hidden before that state takes over.
            gDisableInputThisFrame();
            e->mCarryReturnState = 5;
            e->mState = kMapEditCarry;
            e->mCarryReturnInputMode = 0;
            gSetDirectionInputMode(0);
            PlStopCursorMotion();
            g_Cursor.mSetVisible(0);
            gSetEditorMarker(0);
            gSetEditorDirectionKeys(1);
        }
    }
    const int32_t roster = e->mRosterCursor + e->mRosterTop;
    // Shows the character about to be placed, hence no unit.
    if (roster >= 0 && roster < ChrRosterCount() && !placedNow)
        g_PlaceHooks->mStatusWindow(48, 321, 100, g_GameWork.mGetCharacter(roster), nullptr);
    gMapEditDrawCursorInfo(e);
    if (ChrSelected(e) != nullptr) {
        // Five hints when a character is under the cursor, two otherwise. Both boxes end at the
        // same bottom edge: 325 + 152 and 409 + 68 are both 477.
        const int32_t w = PlLanguageColumn() == 2 ? 212 : 188;
        gDrawWindowFrame(912 - w, 325, 35, w, 152, 7);
        static constexpr uint32_t kTexts[5] = {10619, 10620, 10117, 10618, 10002};
        for (int32_t i = 0; i < 5; ++i)
            gDrawText(922 - w, 331 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kTexts[i]), 7, 0);
    } else {
        const int32_t w = PlEnglishOrFrench() ? 260 : 188;
        gDrawWindowFrame(912 - w, 409, 35, w, 68, 7);
        gDrawText(922 - w, 415, 35, g_UiColorBase, gGetTextOrEmpty(10649), 7, 0);
        gDrawText(922 - w, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    }
}

// ---- state 12: a placed character's options

void gMapEditCharaMenuStep(clsMapEdit* e) {
    const int32_t slot = e->mSelCharacter;
    clsCharacter* unit = slot >= 0 && slot < kMapEditCharacters ? e->mCharacters[slot] : nullptr;
    // Without a unit and its record there is nothing to edit, so the menu resets its sub-screen
    // (255 means none open) and goes back to where it was opened from.
    if (unit == nullptr || unit->mRecord == nullptr) {
        e->mCharaSubScreen = 255;
        e->mState = e->mCharaMenuReturnState;
        gSetDirectionInputMode(e->mCharaMenuReturnInputMode);
        return;
    }
    stcCharaRecord* record = unit->mRecord;
    const int32_t w = PlEnglishOrFrench() ? 308 : 284;
    // A popup stops both the input and the drawing of this menu.
    if (PlPopupOpen()) return;
    if (e->mCharaSubScreen != 255) {
        int32_t done = 0;
        // The open sub-screen owns the whole frame. Numbers 1 to 3 run through the hooks until
        // they report that they are done, for the skill menu exactly 1. The remaining one, 4, is
        // the status window, which closes on cancel and returns directly because it has nothing to
        // refresh.
        switch (e->mCharaSubScreen) {
            case 1: done = g_PlaceHooks->mItemMenu(record, unit); break;
            case 2: done = g_PlaceHooks->mSkillMenu(record, unit) == 1 ? 1 : 0; break;
            case 3: done = g_PlaceHooks->mMagicMenu(record, unit); break;
            default:
                g_PlaceHooks->mStatusWindow(48, 27, 10, record, unit);
                if (gEditCancelPressed()) {
                    gDisableInputThisFrame();
                    e->mCharaSubScreen = 255;
                    gPlaySe(3);
                }
                return;
        }
        if (done != 0) {
            // The menus are handed the record and the unit and may have changed them, so the
            // unit's parameters and weapon models are brought up to date before the options
            // return.
            gRefreshUnitParams(unit);
            unit->mLoadWeaponModels();
            unit->mHideWeaponLayers(false);
            e->mCharaSubScreen = 255;
        }
        return;
    }
    // Row 0 is the status and is changed in place; rows 1 to 4 open sub-screens and row 5 removes
    // the character.
    const bool clicked = gMapEditListStep(&e->mCharaMenuCursor, &e->mCharaMenuTop, 6, 6, 48, 48 + w, 69, 0, 0, 0);
    const int32_t row = e->mCharaMenuCursor + e->mCharaMenuTop;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        e->mState = e->mCharaMenuReturnState;
        gSetDirectionInputMode(e->mCharaMenuReturnInputMode);
        gPlaySe(3);
        return;
    }
    if (row == 0) {
        const int32_t classId = record->classId;
        // The step functions write through a pointer, so they work on a copy; comparing it with
        // mAiType afterwards shows whether the class had another status to offer.
        int16_t status = unit->mAiType;
        // One step a frame while left or right is held.
        if (PlDown(0) || gIsButtonHeldRaw(0, 0)) gPrevClassStatus(classId, &status);
        else if (PlDown(2) || gIsButtonHeldRaw(2, 0) || PlNewly(g_DecideButton) || clicked)
            gNextClassStatus(classId, &status);
        // Sound, icon and input are touched only on a real change.
        if (status != unit->mAiType) {
            gDisableInputThisFrame();
            unit->mAiType = status;
            ChrShowStatusIcon(unit);
            gPlaySe(2);
        }
    } else if (PlNewly(g_DecideButton) || clicked) {
        gDisableInputThisFrame();
        gCursorServices().mMouseClearEvents();
        // Returns without drawing because the unit has been released and the code below would
        // still use it.
        if (row == 5) {
            gMapEditRemoveCharacter(e, slot);
            e->mState = e->mCharaMenuReturnState;
            gSetDirectionInputMode(e->mCharaMenuReturnInputMode);
            gPlaySe(3);
            return;
        }
        // The row number is the sub-screen number; the sub-screen first runs on the next frame,
        // from the switch above.
        e->mCharaSubScreen = static_cast<uint8_t>(row);
        gPlaySe(1);
        return;
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, w, 216, 7);
    gDrawText(82, 33, 35, g_UiColorBase, gGetTextOrEmpty(10673), 7, 0);
    gDrawText(58, 69, 35, g_UiColorBase, gGetTextOrEmpty(10283), 7, 0);
    gDrawText(154, 69, 35, g_UiColorBase, gGetTextOrEmpty(gMapEditStatusNameText(unit->mAiType)), 7, 0);
    gDrawUiPart(32, 118, 67, 20, 32, 32, gMapEditStatusIconPart(unit->mAiType), 0x80808080u, 7, 0);
    static constexpr uint32_t kRows[5] = {10675, 10676, 10677, 10674, 10679};
    // These are rows 1 to 5; row 0 was drawn above with its status text and icon.
    for (int32_t i = 0; i < 5; ++i)
        gDrawText(58, 97 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kRows[i]), 7, 0);
    gDrawCursorArrow(58, 65 + 28 * e->mCharaMenuCursor, 35, 1);
    gEditScreenHooks().mUnitSummary(unit, 48, 281, 0);
    // Indexed by row; the 0 holds the place of the status row, which shows no help.
    static constexpr uint32_t kHelp[6] = {0, 40052, 40058, 40055, 40046, 40060};
    if (row > 0 && row < 6) gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[row]), g_UiColorBase);
}

// ---- state 54: the leader

void gMapEditLeaderStep(clsMapEdit* e) {
    // The list shows the placed characters in slot order, so the cursor position is itself the
    // slot number. The count is held to the size of the slot array.
    const int32_t count = ChrHeld(e->mCharacterCount, kMapEditCharacters);
    if (!PlPopupOpen()) {
        const int32_t shown = std::min(count, kChrRosterRows);
        const bool clicked = gMapEditListStep(&e->mListCursor, &e->mListTop, count, kChrRosterRows, 48, 356, 69, 356,
                                              65, kChrRowHeight * shown + 10);
        // The count test keeps an empty list from storing slot 0 as the leader; cancel still works
        // there.
        if ((PlNewly(g_DecideButton) || clicked) && count > 0) {
            gDisableInputThisFrame();
            // Stored as a slot, which is why gMapEditRemoveCharacter has to adjust it when slots
            // move.
            e->mRecord.leader = static_cast<uint8_t>(e->mListTop + e->mListCursor);
            e->mState = 19;
            gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20177));
            gPlaySe(1);
            return;
        }
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = 19;
            gPlaySe(3);
            return;
        }
    }
    const int32_t rows = std::min(count, kChrRosterRows);
    gDrawWindowFrame(48, 27, 35, 308, kChrRowHeight * rows + 48, 7);
    gDrawText(82, 33, 35, g_UiColorRed, gGetTextOrEmpty(10755), 7, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t at = e->mListTop + i;
        // An entry past the array or an empty slot leaves its row blank.
        const clsCharacter* unit = at < kMapEditCharacters ? e->mCharacters[at] : nullptr;
        if (unit != nullptr) g_PlaceHooks->mNameWithPortrait(58, 69 + kChrRowHeight * i, 35, unit->mRecord);
    }
    const int32_t at = e->mListTop + e->mListCursor;
    // Null when no character has been placed, and then no status window is drawn.
    clsCharacter* unit = at >= 0 && at < kMapEditCharacters ? e->mCharacters[at] : nullptr;
    if (unit != nullptr) g_PlaceHooks->mStatusWindow(48, 321, 100, unit->mRecord, unit);
    gMapEditDrawCharaCountBox(e);
    PlFollowCursor();
}
