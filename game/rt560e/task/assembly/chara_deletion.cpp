// The deletion bill's screen and the removal of a character for good.
#include "game/rt560e/task/assembly/chara_deletion.h"

#include <cstdio>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/form_swap.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/assembly/chara_dismissal.h"
#include "game/rt560e/task/assembly/creation_rules.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/facility/facility_list.h"

namespace {

constexpr int32_t kDelRows = 7;

// Screen state kept between frames. subState is 0 in the list and 1 at the question; listFlag is 0
// for the roster and 1 for the dismissed; yesNo is 0 for yes and 1 for no. cursor counts from the
// first visible row, so the chosen character is top + cursor.
struct stcDeleteScreen {
    int32_t subState = 0;
    int32_t listFlag = 0;
    int32_t yesNo = 0;
    int32_t cursor = 0;
    int32_t top = 0;
    int32_t shownClass = -1;
};
stcDeleteScreen g_Del;

int32_t DelCount() { return g_Del.listFlag != 0 ? gDismissedCount() : gRosterActiveCount(); }
stcCharaRecord* DelRecord(int32_t i) {
    if (g_Del.listFlag != 0) return gDismissedChara(i);
    // The roster is indexed directly and needs its own bounds check; gDismissedChara makes the
    // same check for the other list.
    return i >= 0 && i < gRosterActiveCount() ? &g_GameWork.roster[i] : nullptr;
}
bool DelChoosable(int32_t i) {
    const stcCharaRecord* r = DelRecord(i);
    if (r == nullptr) return false;
    // The proposer cannot be deleted. The index is compared only in the roster list, because the
    // same number names someone else among the dismissed.
    if (g_Del.listFlag == 0 && i == gAssemblyProposerIndex()) return false;
    return gIsCharaDeletable(r) != 0;
}

// The screen leaves through here both ways, with state 2 after a cancel and state 1 after a
// deletion. Going back to the roster list also drops the choice of list.
void DelLeave(int32_t state) {
    gAssemblySetState(state);
    gAssemblySetResult(-2);
    g_Del.listFlag = 0;
    g_CameraFollowTarget = 0;
}

// Dismissed character i leaves the departed area; those dismissed after it
// move one place towards the roster's end.
void DelRemoveDismissed(int32_t i) {
    const int32_t d = gDismissedCount();
    if (i < 0 || i >= d) return;
    // The departed area fills the last d slots of the roster array, so this is its lowest slot.
    const int32_t first = kRosterCapacity - d;
    // Works from the high slot down, so that each record is copied before it is overwritten. If
    // the last of three slots is vacated, the second moves into it, then the first into the
    // second, and the first is cleared.
    for (int32_t s = gDismissedSlot(i); s > first; --s) {
        g_GameWork.roster[s] = g_GameWork.roster[s - 1];
        // The copy brings along the number of the old slot, so the record is given its new one,
        // and the pair links are told of the move from s - 1 to s.
        g_GameWork.roster[s].byte4448 = static_cast<uint8_t>(s);
        gRelinkPairs(s - 1, s);
    }
    g_GameWork.roster[first].mClear();
    g_GameWork.tailGuestCount = static_cast<int16_t>(d - 1);
}

}  // namespace

// Removes the first match and closes the gap: dropping 7 from 5, 7, 9, 0 leaves 5, 9, 0. Zero
// marks an empty place, so it is never searched for.
void gDropFromIdList(uint16_t* list, uint16_t number) {
    if (list == nullptr || number == 0) return;
    for (int32_t i = 0; i < kMemberIdListSize; ++i) {
        if (list[i] != number) continue;
        for (int32_t k = i; k + 1 < kMemberIdListSize; ++k) {
            list[k] = list[k + 1];
            // Once a zero has moved down, the used part of the list is closed up and the rest need
            // not be shifted.
            if (list[k] == 0) return;
        }
        // Reached when no zero was met while shifting. The last entry has no neighbour to copy
        // from and must be emptied by hand, or it would appear twice.
        list[kMemberIdListSize - 1] = 0;
        return;
    }
}

// Answers false only when the index names no character, and then nothing has changed. Units, story
// flags and relations are handled while the record is still in its slot, because the removal
// afterwards can put another character there.
bool gDeleteCharacter(int32_t dismissed, int32_t index) {
    stcCharaRecord* record = nullptr;
    if (dismissed != 0) record = gDismissedChara(index);
    else if (index >= 0 && index < gRosterActiveCount()) record = &g_GameWork.roster[index];
    if (record == nullptr) return false;
    // Units showing this character go first; otherwise they would point at whatever record takes
    // over the slot.
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRecord == record) unit.mRelease();
    }
    gSyncUnitRosterLinks();
    gPlaySe(205);
    gResetClassStoryFlags(record);
    gDropAllRelations(record);
    // For a dismissed character the work ends here: the member lists and the links between units
    // and the active roster are left alone.
    if (dismissed != 0) {
        DelRemoveDismissed(index);
        return true;
    }
    // The number is taken before the removal, as the record pointer may name someone else later.
    // The member lists hold numbers and not slots.
    const uint16_t number = static_cast<uint16_t>(record->charaNumber);
    for (int32_t l = 0; l < kMemberIdListCount; ++l) gDropFromIdList(gGetMemberIdList(l), number);
    // Units keep their characters across the move: found again by number.
    int32_t numbers[kBattleUnitCount];
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        // Only units pointing into the active part of the roster are noted. The others get -1 and
        // are passed over when the links are restored.
        const bool onRoster = u.mIsActive() && u.mRecord >= &g_GameWork.roster[0] &&
                              u.mRecord < &g_GameWork.roster[0] + gRosterActiveCount();
        numbers[i] = onRoster ? u.mRecord->charaNumber : -1;
    }
    gRemoveRosterCharacter(index);
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (numbers[i] == -1) continue;
        const int32_t k = g_GameWork.mFindRosterIndexById(numbers[i]);
        if (k >= 0) {
            // Pointer and index are renewed together, since both name the slot the character now
            // stands in.
            g_BattleUnits[i].mRecord = &g_GameWork.roster[k];
            g_BattleUnits[i].mRecordIndex = static_cast<int16_t>(k);
        }
    }
    return true;
}

// Starts each visit from the default state, with the roster list at its top. The follow target set
// to -1 here is put back to 0 by DelLeave.
void gAssemblyDeleteCharaOpen() {
    g_Del = stcDeleteScreen{};
    g_CameraFollowTarget = -1;
    g_Cursor.mSetVisibleQuiet(0);
}

// Runs once per frame, input first and drawing after. The two exits return before the drawing,
// because n and rows were counted at the start and may no longer fit the list.
void gAssemblyDeleteChara() {
    stcDeleteScreen& s = g_Del;
    const int32_t n = DelCount();
    const int32_t rows = n < kDelRows ? n : kDelRows;
    const uint32_t language = gBillLanguage();
    // Width of the two-line box at the lower right. The click areas line1 and line2 and the box
    // drawn at the end share it, so they stay in step.
    const int32_t u = language == 0 || language == 2 ? 164 : (language == 3 ? 140 : 116);
    // An open popup blocks all input below, while the screen behind it is still drawn.
    const bool popup = gBillPopupShown();
    const bool click = gBillMouse(kBillLeftPress);
    const bool line1 = click && gBillPointerIn(912 - u, 409, 912, 443);
    const bool line2 = click && gBillPointerIn(912 - u, 443, 912, 477);
    bool decide = false;
    if (!popup) {
        if (s.subState == 1) {
            if (gBillPressed(3) || gBillPressed(1)) {
                // With two answers, up and down both amount to a flip between 0 and 1.
                s.yesNo ^= 1;
                gPlaySe(2);
            }
            for (int32_t j = 0; j < 2; ++j) {
                if (!gBillPointerActive() || !gBillPointerIn(560, 139 + 28 * j, 912, 167 + 28 * j)) continue;
                if (s.yesNo != j) {
                    s.yesNo = j;
                    gPlaySe(2);
                }
                // A click counts for the row under the pointer, which has just become the
                // selection, so yesNo already holds the clicked answer.
                decide = decide || click;
            }
            decide = decide || line1 || gBillDecided();
        } else {
            const int32_t x1 = language == 0 || language == 2 ? 410 : 350;
            decide = gBillListStep(s.cursor, s.top, n, kDelRows, 48, x1, 73, 28) || line1;
            if (gBillPressed(10) || gBillPressed(13) || line2) {
                // Going back to the roster is always allowed; going to the dismissed needs at
                // least one of them.
                if (s.listFlag != 0 || gDismissedCount() != 0) {
                    gPlaySe(2);
                    // The old position belongs to the other list and could lie past the end of
                    // this one.
                    s.cursor = s.top = 0;
                    s.listFlag ^= 1;
                } else {
                    gPlaySe(4);
                }
            }
        }
        // Cancel steps back one level: from the question to the list, from the list out of the
        // screen. In the question the second line acts as cancel, while in the list it switches
        // lists.
        if (gBillCancelled() || (s.subState == 1 && line2)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            if (s.subState == 1) {
                s.subState = 0;
            } else {
                DelLeave(2);
                return;
            }
            // Drops a decision made in the same frame, so that a cancel cannot also pick or delete
            // someone.
            decide = false;
        }
    }
    const int32_t index = s.top + s.cursor;
    if (decide) {
        gDisableInputThisFrame();
        if (s.subState == 0) {
            if (!DelChoosable(index)) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                s.subState = 1;
                // The question opens on no, so pressing confirm twice does not delete the
                // character.
                s.yesNo = 1;
            }
        } else if (s.yesNo != 0) {
            gPlaySe(3);
            s.subState = 0;
        } else {
            // Must come before DelLeave, which resets the listFlag that tells which list the index
            // belongs to.
            gDeleteCharacter(s.listFlag, index);
            s.subState = 0;
            DelLeave(1);
            return;
        }
    }
    // Drawing.
    const int32_t width = language == 0 || language == 2 ? 362 : 302;
    const char* title = gGetTextOrEmpty(s.listFlag != 0 ? 80948 : 80947);
    gDrawWindowFrame(48, 27, 30, width, 40, 7);
    gDrawText(48 + (width - gGetTextWidth(title, 1.0f)) / 2, 33, 29, kBillNormal, title, 7, 0);
    gDrawWindowFrame(48, 67, 30, width, rows * 28 + 12, 7);
    gDrawScrollBar(48 + width, 67, 29, 16, rows * 28 + 12, s.top, rows, n);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < rows; ++i) {
        const stcCharaRecord* r = DelRecord(s.top + i);
        if (r == nullptr) break;
        const bool ok = DelChoosable(s.top + i);
        // The hook gets 3 for the row under the cursor, 0 for other choosable rows and -1 for
        // those that cannot be chosen. Without a hook the plain name is drawn.
        if (h.mDrawCharaName != nullptr) h.mDrawCharaName(74, 73 + 28 * i, 29, r, ok ? (i == s.cursor ? 3 : 0) : -1);
        else gDrawText(74, 73 + 28 * i, 29, ok ? kBillNormal : kBillDimmed, r->name, 7, 0);
    }
    if (n > 0) gDrawCursorArrow(58, s.cursor * 28 + 73, 28, s.subState == 0 ? 1 : 0);
    const stcCharaRecord* hl = DelRecord(index);
    if (hl != nullptr && h.mDrawCharaNameClassLine != nullptr) h.mDrawCharaNameClassLine(48, 281, hl);
    if (s.subState == 1 && hl != nullptr) {
        const stcCharaRecord* proposer = gAssemblyProposerRecord();
        char l1[192], l2[192];
        gFormatMessageV(l1, sizeof l1, gGetTextOrEmpty(60105), proposer != nullptr ? proposer->name : "");
        std::snprintf(l2, sizeof l2, language == 2 ? "%s %s" : "%s%s", gGetTitleText(hl->byte4416), hl->name);
        // The box is as wide as its widest line plus 20, which leaves 10 on either side. The fixed
        // question is measured for languages 0 and 2 and has a set width for the rest.
        int32_t w = language == 0 || language == 2 ? gGetTextWidth(gGetTextOrEmpty(10194), 1.0f)
                                                     : (language == 3 ? 456 : 240);
        const int32_t w1 = gGetTextWidth(l1, 1.0f), w2 = gGetTextWidth(l2, 1.0f);
        if (w1 > w) w = w1;
        if (w2 > w) w = w2;
        w += 20;
        gDrawWindowFrame(912 - w, 27, 17, w, 180, 7);
        gDrawText(922 - w, 33, 16, kBillNormal, l1, 7, 0);
        gDrawText(922 - w, 61, 16, kBillNormal, l2, 7, 0);
        gDrawText(922 - w, 89, 16, kBillNormal, gGetTextOrEmpty(10194), 7, 0);
        gDrawText(922 - w, 117, 16, kBillNormal, gGetTextOrEmpty(10156), 7, 0);
        gDrawText(970 - w, 145, 16, kBillNormal, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(970 - w, 173, 16, kBillNormal, gGetTextOrEmpty(10004), 7, 0);
        gDrawCursorArrow(946 - w, 145 + 28 * s.yesNo, 16, 1);
        // A character whose class the unlocks name (or 90, 510, 520; not
        // 160) takes its class with it: the warning under the question.
        const int32_t c = hl->classId;
        if (c != 160 && (gIsClassInUnlockTable(c) || c == 90 || c == 510 || c == 520)) {
            const int32_t d = language == 0 || language == 2 ? 18 : 10;
            // Keeps the right edge at 912 for either character width: 18 gives x 460 and width
            // 452, and 460 + 452 is 912.
            const int32_t wx = 892 - 24 * d;
            gDrawWindowFrame(wx, 207, 17, 24 * d + 20, 124, 7);
            char warning[192];
            gFormatMessageV(warning, sizeof warning, gGetTextOrEmpty(80869), hl->name);
            gDrawText(wx + 10, 213, 16, g_UiColorRed, warning, 7, 0);
            for (int32_t k = 0; k < 3; ++k) {
                gDrawText(wx + 10, 241 + 28 * k, 16, kBillNormal, gGetTextOrEmpty(static_cast<uint32_t>(10195 + k)), 7, 0);
            }
        }
    }
    gDrawWindowFrame(912 - u, 409, 30, u, 68, 7);
    gDrawText(922 - u, 415, 29, DelChoosable(index) ? kBillNormal : kBillDimmed, gGetTextOrEmpty(10001), 7, 0);
    // Same condition under which the switch of lists is refused above, so the dimmed line matches
    // what a press would do.
    const bool emptyOther = s.subState == 0 && gDismissedCount() == 0 && s.listFlag == 0;
    gDrawText(922 - u, 443, 29, emptyOther ? kBillDimmed : kBillNormal,
              gGetTextOrEmpty(s.subState == 1 ? 10002 : 80949), 7, 0);
    gDrawHelpBar(gGetTextOrEmpty(80950), g_UiColorBase, 477, 35, 0);
}
