// The family look facility (task 40): the list build, a one-entry menu, the
// character list, the family's classes and the confirmation.

#include "game/rt560e/screens/facility/family_look.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "anm/anm_play.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/look_preview.h"

// Runs a small state machine over g_FamilyLook: gFamilyLookTask calls one step a frame, and a step
// moves on by writing mState, which the next frame picks up. gBuildFamilyLookList fills mList with
// roster indices and the unlockedClasses rows that belong to each one's family; later states turn
// these back into records and class ids through FlChara and FlClassOfRow. The looks page picks a
// row, and the confirm step writes the look to the character record and returns to the menu. A
// change costs either money or one of a counted allowance, as FlAllowance decides.
stcFamilyLook g_FamilyLook;

namespace {

// Equal to kFamilyChoiceCapacity, so one character's looks fit on a single page. The character
// list can hold up to 64 entries and may scroll.
constexpr int32_t kFamilyRows = 8;
constexpr int32_t kFamilyWhite[4] = {128, 128, 128, 128};
// 308 is the width of the window FlListStep draws at x 48, and 356 is its right edge (48 + 308);
// 83 is the y of the first row. Change them together with that window.
constexpr stcFacilityListArea kFamilyListArea = {48, 83, 308, 356};

stcFamilyLook& Fl() { return g_FamilyLook; }
bool FlAllowance() { return gCheckGameFlag(3416) != 0; }
// Gives 0 for a row outside 0 to 293, the same value the list build skips as no class.
int32_t FlClassOfRow(int32_t row) { return row >= 0 && row < 294 ? g_GameWork.unlockedClasses[row].classId : 0; }
// The byte is read as signed, so 255 comes back as -1. A class without a table row gives 0.
int32_t FlOwnVariant(int32_t classId) {
    const uint8_t* row = gFindClassRow(classId);
    return row != nullptr ? int32_t(int8_t(row[660])) : 0;
}
// Goes from a list entry to the character through the stored roster index, which the mask holds to
// 0 to 63. An entry outside the list gives null, so FlListStep and FlConfirmStep test the result
// before they read its fields.
stcCharaRecord* FlChara(int32_t entry) {
    const stcFamilyLook& s = Fl();
    return entry >= 0 && entry < s.mCount ? g_GameWork.mGetCharacter(s.mList[entry].mRoster & 63) : nullptr;
}
const char* FlLookName(int32_t classId, char out[96]) {
    const uint8_t* row = gFindClassRow(classId);
    char name[64] = {};
    if (row != nullptr) {
        // Stops after 62 bytes, so the zero-filled 64-byte buffer still ends in a zero when the
        // name field has no terminator.
        size_t n = 0;
        while (n < 62 && row[574 + n] != 0) ++n;
        std::memcpy(name, row + 574, n);
    }
    std::snprintf(out, 96, "%s%s", name, gFacilityText(10655));
    return out;
}
void FlLeftBox() {
    const stcFamilyLook& s = Fl();
    if (FlAllowance()) {
        gFacilityAllowanceBox(437, s.mAllowance, s.mChanges);
    } else {
        gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    }
}
void FlTitle(uint32_t id) { gFacilityTitleWindow(id); }

// The preview actor (the first event actor) in a class and variant, staged
// as the colour variant facility stages it but at (535, 6, 0).
int32_t g_FamilyShownVariant = -1;
void FlPreview(int32_t classId, int32_t variant) {
    gFacilityShowLookPreview(classId, variant, Fl().mShownClass, g_FamilyShownVariant, 535.0f, 6.0f);
}
void FlPreviewReset() { gFacilityResetLookPreview(Fl().mShownClass, g_FamilyShownVariant); }

void FlMenuStep() {
    stcFamilyLook& s = Fl();
    if (!gFacilityPopupShown()) {
        // The click area is the window drawn below: 724 + 188 = 912 and 397 + 40 = 437. If one
        // moves, the other has to follow.
        if (gFacilityDecided() || (gFacilityMouse(kFacilityLeftPress) && gFacilityPointerIn(724, 397, 912, 437))) {
            gDisableInputThisFrame();
            // FlConfirmStep raises mChanges only in flag mode. A paying visitor therefore passes
            // this test any number of times, while in flag mode the single change closes the entry
            // and shades its text.
            if (s.mChanges < s.mAllowance) {
                gPlaySe(1);
                s.mListCursor = s.mListTop = 0;
                s.mShownClass = -1;
                s.mState = 2;
            } else {
                gPlaySe(4);
            }
        } else if (gFacilityCancelled()) {
            gDisableInputThisFrame();
            gStopAllSe();
            gPlaySe(3);
            // Replaces input mode 2, which gBuildFamilyLookList set for the visit, before script
            // 10 is started.
            gSetDirectionInputMode(1);
            gStartScript(10, nullptr);
        }
    }
    DrawFacilityCaption(5, 35, 20);
    FlLeftBox();
    gDrawWindowFrame(724, 397, 30, 188, 40, 7);
    gDrawText(734, 403, 20, s.mChanges >= s.mAllowance ? g_UiColorShade : g_UiColorBase, gFacilityText(10450), 7, 0);
    gFacilityHelp(gFacilityText(40049));
}

void FlListStep() {
    stcFamilyLook& s = Fl();
    const int32_t result = gFacilityListStep(s.mListCursor, s.mListTop, s.mCount, kFamilyRows, kFamilyListArea);
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        s.mState = 1;
        s.mPhase = 0;
        s.mChoiceCursor = 0;
        FlPreviewReset();
        return;
    }
    if (result == kFacilityListDecide) {
        // The cursor counts from the top visible row: mListTop 3 and mListCursor 2 pick entry 5.
        // In an empty list the test against mCount turns the decision down.
        const int32_t e = s.mListTop + s.mListCursor;
        if (e < s.mCount && s.mList[e].mCount > 0 && s.mChanges < s.mAllowance) {
            gPlaySe(1);
            s.mSelected = static_cast<int16_t>(e);
            s.mChoiceCursor = s.mChoiceTop = 0;
            s.mState = 3;
        } else {
            gPlaySe(4);
        }
    }
    DrawFacilityCaption(5, 35, 20);
    FlTitle(s.mCount == 0 ? 50238 : 50266);
    FlLeftBox();
    // Rows, cursor and preview need an entry, so an empty list ends here; the cancel branch above
    // still leads back to the menu.
    if (s.mCount == 0) return;
    const int32_t n = s.mCount < kFamilyRows ? s.mCount : kFamilyRows;
    // Each row takes 28 and the frame adds 12, which leaves 6 above the first row (83 - 77) and 6
    // below the last. Three rows give a height of 96.
    gDrawWindowFrame(48, 77, 30, 308, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        gFacilityWidgetHooks().mDrawCharaName(58, 83 + 28 * i, 20, FlChara(s.mListTop + i), i == s.mListCursor ? 3 : 0);
    }
    gDrawCursorArrow(48, 83 + 28 * s.mListCursor, 10, 1);
    const stcCharaRecord* chara = FlChara(s.mListTop + s.mListCursor);
    gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 281, chara);
    // This page previews the character as it stands, with its present class and variant. The looks
    // page previews the chosen class instead.
    if (chara != nullptr) FlPreview(chara->classId, chara->variant);
    gFacilityHelp(gFacilityText(40231));
}

// Serves both state 3 and state 4, so the looks stay on screen behind the confirmation box. It
// draws nothing unless mSelected is a list entry, since mList is indexed with it.
void FlDrawLooks(bool confirming) {
    const stcFamilyLook& s = Fl();
    if (s.mSelected < 0 || s.mSelected >= s.mCount) return;
    const auto& entry = s.mList[s.mSelected];
    FlTitle(50126);
    FlLeftBox();
    const int32_t n = entry.mCount < kFamilyRows ? entry.mCount : kFamilyRows;
    // The window is 24 narrower in flag mode, where the price column is not drawn.
    gDrawWindowFrame(48, 77, 30, FlAllowance() ? 486 : 510, 28 * n + 12, 7);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t classId = FlClassOfRow(entry.mChoices[s.mChoiceTop + i]);
        const int32_t y = 83 + 28 * i;
        char name[96];
        gFacilityWidgetHooks().mDrawNameWithPortrait(58, y, 20, FlLookName(classId, name), classId, FlOwnVariant(classId), 0);
        if (!FlAllowance()) {
            gDrawIcon(380, y + 8, 20, 100, kFamilyWhite, 100, 7);
            gDrawNumber(536, y + 8, 20, kFamilyWhite, kFamilyLookPrice, 7);
        }
    }
    gDrawCursorArrow(48, 83 + 28 * s.mChoiceCursor, 10, 1);
    gFacilityWidgetHooks().mDrawCharaNameClassLine(48, 281, FlChara(s.mSelected));
    const int32_t shown = FlClassOfRow(entry.mChoices[s.mChoiceTop + s.mChoiceCursor]);
    // FlConfirmStep takes the variant from FlOwnVariant as well, so the variant previewed here is
    // the one that gets stored.
    FlPreview(shown, FlOwnVariant(shown));
    if (confirming) {
        const int32_t classId = FlClassOfRow(entry.mChoices[s.mChoiceTop + s.mChoiceCursor]);
        char name[96];
        gDrawWindowFrame(314, 176, 6, 332, 96, 7);
        gDrawText(372, 182, 5, g_UiColorBase, FlLookName(classId, name), 7, 0);
        gDrawText(372, 210, 5, g_UiColorBase, gFacilityText(10452), 7, 0);
        gDrawText(324, 238, 5, g_UiColorBase, gFacilityText(10005), 7, 0);
    }
    gFacilityHelp(gFacilityText(40308));
}

void FlLookStep() {
    stcFamilyLook& s = Fl();
    // Passing this test also proves that mCount is above 0, which the remainder further down
    // needs.
    if (s.mSelected < 0 || s.mSelected >= s.mCount) {
        s.mState = 2;
        return;
    }
    if (!gFacilityPopupShown()) {
        int32_t step = 0;
        // Buttons 2 and 13 go to the next character, 0 and 10 to the previous one. If both
        // directions are pressed, the second test wins.
        if (gFacilityPressedOrHeld(2) || gFacilityPressedOrHeld(13)) step = 1;
        if (gFacilityPressedOrHeld(0) || gFacilityPressedOrHeld(10)) step = -1;
        if (step != 0) {
            gPlaySe(9);
            // Adding mCount keeps the sum from going negative and makes the selection wrap: from
            // entry 0 of 3, a step of -1 gives (0 - 1 + 3) % 3 = 2.
            s.mSelected = static_cast<int16_t>((s.mSelected + step + s.mCount) % s.mCount);
            // The look position carries over to the new character unless it lies past the end of
            // that character's looks, where mChoices holds no valid row.
            if (s.mChoiceTop + s.mChoiceCursor >= s.mList[s.mSelected].mCount) s.mChoiceCursor = s.mChoiceTop = 0;
            gResetButtonStates();
        }
    }
    const int32_t result =
        gFacilityListStep(s.mChoiceCursor, s.mChoiceTop, s.mList[s.mSelected].mCount, kFamilyRows, {48, 83, 510, 558});
    if (result == kFacilityListCancel) {
        gPlaySe(3);
        s.mState = 2;
    } else if (result == kFacilityListDecide) {
        if (!FlAllowance()) {
            // FlConfirmStep deducts the price without testing the money again, so state 4 must not
            // be entered in money mode without this check.
            if (g_GameWork.money < kFamilyLookPrice) {
                gPlaySe(4);
                gFacilityMessage(164, 60, g_UiColorRed, gFacilityText(20171));
            } else {
                gPlaySe(1);
                s.mState = 4;
            }
        } else if (s.mChanges < s.mAllowance) {
            gPlaySe(1);
            s.mState = 4;
        }
    }
    // A frame that changes the state skips the page; the new state's own step draws from the next
    // frame on.
    if (s.mState == 3) FlDrawLooks(false);
}

void FlConfirmStep() {
    stcFamilyLook& s = Fl();
    if (!gFacilityPopupShown()) {
        if (gFacilityPressed(kFacilityCancelButtonId)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            s.mState = 3;
        } else if (gFacilityDecided()) {
            gDisableInputThisFrame();
            const auto& entry = s.mList[s.mSelected];
            const int32_t classId = FlClassOfRow(entry.mChoices[s.mChoiceTop + s.mChoiceCursor]);
            if (FlAllowance()) {
                ++s.mChanges;
            } else {
                g_GameWork.mAddMoney(-kFamilyLookPrice);
            }
            if (stcCharaRecord* c = FlChara(s.mSelected)) {
                // The cast restores the raw table byte: 255 was read as -1 and is stored as 255
                // again. The portrait part has to change with it, or portrait and variant would
                // show different looks.
                c->variant = static_cast<uint8_t>(FlOwnVariant(classId));
                c->mSetPortraitPartId(static_cast<int16_t>(gMapUiPartId2(classId, 0)));
            }
            gPlaySe(52);
            s.mState = 1;
            FlPreviewReset();
            s.mChoiceCursor = s.mChoiceTop = 0;
            return;
        }
    }
    FlDrawLooks(true);
}

}  // namespace

// mPhase must be 0 to get a new list. With mPhase at 1 the entries are kept and the loop goes on
// from mResume.
int32_t gBuildFamilyLookList() {
    stcFamilyLook& s = Fl();
    gSetDirectionInputMode(2);
    s.mChanges = 0;
    s.mAllowance = 1;
    if (s.mPhase == 0) {
        s.mState = 0;
        s.mListCursor = s.mListTop = s.mChoiceCursor = s.mChoiceTop = 0;
        s.mCount = 0;
        s.mFrameCounter = 0;
        s.mResume = 0;
        s.mPhase = 1;
    }
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
    for (int32_t i = s.mResume; i < roster; ++i) {
        const stcCharaRecord* c = g_GameWork.mGetCharacter(i);
        if (gGetCharacterLifeState(c) == 2 || c->classId < 1000 || c->classId > 2300) continue;
        // The slot at mCount is filled first and claimed further down only if it received a look;
        // otherwise the next character overwrites it.
        auto& entry = s.mList[s.mCount];
        entry.mRoster = static_cast<int16_t>(i);
        entry.mCount = 0;
        for (int32_t j = 0; j < 294; ++j) {
            const int32_t id = FlClassOfRow(j);
            // Dividing by 10 drops the last digit, so family 123 matches ids 1230 to 1239. The
            // character's own class is listed too if it is unlocked.
            if (id == 0 || id / 10 != c->classFamily) continue;
            if (entry.mCount >= kFamilyChoiceCapacity) {
                gFacilityLog("family look: roster %d's family has more than %d classes; row %d left out\n",
                             static_cast<int>(i), static_cast<int>(kFamilyChoiceCapacity), static_cast<int>(j));
                continue;
            }
            entry.mChoices[entry.mCount++] = static_cast<int16_t>(j);
        }
        if (entry.mCount > 0) ++s.mCount;
        if (++s.mFrameCounter >= 65) {
            s.mResume = static_cast<uint8_t>(i + 1);
            s.mFrameCounter = 0;
            return -1;
        }
    }
    s.mResume = static_cast<uint8_t>(roster);
    return s.mCount;
}

void gFamilyLookTask(int32_t firstCall) {
    stcFamilyLook& s = Fl();
    if (firstCall == 0) {
        s.mState = 0;
        s.mPhase = 0;
    }
    gFacilityBackground();
    switch (s.mState) {
        case 0:
            // A count of 0 also differs from -1, so the menu opens for an empty list, and
            // FlListStep then shows its other title.
            if (gBuildFamilyLookList() != -1) s.mState = 1;
            break;
        case 1: FlMenuStep(); break;
        case 2: FlListStep(); break;
        case 3: FlLookStep(); break;
        default: FlConfirmStep(); break;
    }
    gFacilityDrawTail();
}
