// Dismissal and recall: the character list, the confirmation, and the
// moves between the roster and its departed area.
#include "game/rt560e/task/assembly/chara_dismissal.h"

#include <cstdio>
#include <string>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/facility/facility_list.h"

// Dismissal and recall both work on this one state, so gOpenDismissRecall has to reset it before
// either screen starts.
stcDismissRecallScreen g_DismissRecallScreen;

namespace {

constexpr int32_t kDrRows = 7;
constexpr int32_t kDrTextColour[4] = {20, 16, 8, 128};
constexpr int32_t kDrWarnColour[4] = {64, 16, 16, 128};

// The stored count is forced into 0 to kRosterCapacity, so loops and bounds checks built on it
// stay inside the array.
int32_t DrRosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kRosterCapacity ? kRosterCapacity : n);
}

// A nonzero flag reads the roster, zero the dismissed. An index outside the chosen list gives
// null, which the callers test.
stcCharaRecord* DrListRecord(int32_t rosterFlag, int32_t i) {
    if (rosterFlag != 0) return i >= 0 && i < DrRosterCount() ? &g_GameWork.roster[i] : nullptr;
    return gDismissedChara(i);
}

void DrEaseCameraTo(const stcCharaRecord* record, float frames) {
    if (record == nullptr) return;
    const int32_t unit = gFindUnitIndexOfRecord(record);
    // A character with no unit on the field leaves the camera and its follow target as they are.
    if (unit < 0) return;
    g_CameraFollowTarget = -1;
    const clsCharacter& u = g_BattleUnits[unit];
    g_GameCamera.mSetTarget(u.mPos[0], u.mPos[1], u.mPos[2], frames);
}

// Undoes DrEaseCameraTo: the follow target returns to 0 and the camera eases to the cursor's
// position over 10 frames.
void DrBackToFieldPoint() {
    g_CameraFollowTarget = 0;
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 10.0f);
}

// The guest unit of dismissed character i on its grid cell.
void DrSpawnGuest(int32_t i) {
    stcCharaRecord* record = gDismissedChara(i);
    if (record == nullptr) return;
    int32_t cx = 0, cz = 0;
    gDismissedGuestCell(i, &cx, &cz);
    // Cells are 12 units wide and the guest stands in the middle: cell 1 gives 18 and cell 15
    // gives 186.
    const float x = static_cast<float>(cx * 12 + 6);
    const float z = static_cast<float>(cz * 12 + 6);
    const int32_t unit = gSpawnUnitFromRecord(record, x, gGetStandHeight(x, z), z, 0, false);
    // A negative index means that no unit was made, and there is then nothing to refresh.
    if (unit >= 0) g_BattleUnits[unit].mRefreshAfterAction(85);
}

// The right edge stays at 912 and the box grows to the left, so all positions are taken from w. A
// null target leaves the name line blank.
void DrConfirmBox(bool dismissal, const stcCharaRecord* target) {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    char line1[192], line2[192];
    gFormatMessageV(line1, sizeof line1, gGetTextOrEmpty(60105), s.mProposer != nullptr ? s.mProposer->name : "");
    std::snprintf(line2, sizeof line2, "%s%s", target != nullptr ? gGetTitleText(target->byte4416) : "",
                  target != nullptr ? target->name : "");
    const int32_t w1 = gGetTextWidth(line1, 1.0f), w2 = gGetTextWidth(line2, 1.0f);
    const uint32_t language = gBillLanguage();
    int32_t w = w1 > w2 ? w1 : w2;
    if (dismissal) {
        int32_t m = 264;
        if (language == 0 || language == 2) m = gGetTextWidth(gGetTextOrEmpty(10177), 1.0f);
        else if (language == 3) m = 312;
        else if (language == 4 || language == 5) m = 144;
        // The longest of the two names' lines and the fixed question decides the width, plus 10 on
        // each side.
        w = (w > m ? w : m) + 20;
    } else if (language == 0 || language == 2) {
        w += 20;
        // Sets a least width of 404: any whole number under 405 becomes 404.
        if (w < 405) w = 404;
    } else if (language == 3) {
        w += 20;
        if (w < 381) w = 380;
    } else {
        int32_t chars = 12;
        const int32_t c1 = static_cast<int32_t>(std::char_traits<char>::length(line1));
        const int32_t c2 = static_cast<int32_t>(std::char_traits<char>::length(line2));
        if (c1 > chars) chars = c1;
        if (c2 > chars) chars = c2;
        // The remaining languages are sized by string length at 24 per char, with at least 12
        // chars, so the narrowest box is 308. The measured widths are not used here.
        w = 24 * chars + 20;
    }
    gDrawWindowFrame(912 - w, 27, 17, w, 180, 7);
    gDrawText(922 - w, 33, 16, kDrTextColour, line1, 7, 0);
    gDrawText(922 - w, 61, 16, kDrTextColour, line2, 7, 0);
    gDrawText(922 - w, 89, 16, kDrTextColour, gGetTextOrEmpty(dismissal ? 10177 : 10178), 7, 0);
    gDrawText(922 - w, 117, 16, kDrWarnColour, gGetTextOrEmpty(10156), 7, 0);
    gDrawText(970 - w, 145, 16, kDrTextColour, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(970 - w, 173, 16, kDrTextColour, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(946 - w, 145 + 28 * s.mConfirmCursor, 16, 1);
}

// The confirmation's input: 1 yes, -1 no or cancel (back to the list), 0.
int32_t DrConfirmInput() {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    if (gBillPopupShown()) return 0;
    if (gBillPressed(3) || gBillPressed(1)) {
        s.mConfirmCursor ^= 1;
        gPlaySe(2);
    }
    bool click = false;
    for (int32_t j = 0; j < 2; ++j) {
        if (!gBillPointerActive() || !gBillPointerIn(560, 145 + 28 * j, 912, 173 + 28 * j)) continue;
        if (s.mConfirmCursor != j) {
            s.mConfirmCursor = j;
            gPlaySe(2);
        }
        // Read only for the row under the pointer, after that row has become the selection; a
        // click elsewhere decides nothing.
        click = gBillMouse(kBillLeftPress);
    }
    // Tested before the decision, so a cancel wins when both arrive in one frame.
    if (gBillCancelled()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s.mSubState = 0;
        return -1;
    }
    if (!gBillDecided() && !click) return 0;
    gDisableInputThisFrame();
    if (s.mConfirmCursor != 0) {
        gPlaySe(3);
        s.mSubState = 0;
        return -1;
    }
    return 1;
}

void DrPutLeaderBack() {
    if (gCheckGameFlag(2246) != 0) return;
    gPlaceLeaderAtSeatKeepUnit();
}

// Every battle unit showing a roster character keeps it across a move of
// the roster: its number before, its record after.
struct stcDrUnitNumbers {
    int32_t numbers[kBattleUnitCount];
    void mTake() {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& unit = g_BattleUnits[i];
            // The range runs over the whole array, departed area included, so the units of
            // dismissed guests are noted too and not only those of active members.
            const bool onRoster = unit.mIsActive() && unit.mRecord >= &g_GameWork.roster[0] &&
                                  unit.mRecord < &g_GameWork.roster[0] + kRosterCapacity;
            numbers[i] = onRoster ? unit.mRecord->charaNumber : -1;
        }
    }
    void mRelink(bool releaseLost) {
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            if (numbers[i] == -1) continue;
            const int32_t index = g_GameWork.mFindRosterIndexById(numbers[i]);
            // Found in the active roster: pointer and index are both set to the character's
            // present slot.
            if (index >= 0) {
                g_BattleUnits[i].mRecord = &g_GameWork.roster[index];
                g_BattleUnits[i].mRecordIndex = static_cast<int16_t>(index);
            } else if (releaseLost) {
                // Used when the dismissed are not shown on the field: a unit whose character has
                // left the active roster is given up.
                g_BattleUnits[i].mRelease();
            } else {
                // A dismissed character's unit stays, pointing at its record
                // in the departed area.
                for (int32_t d = 0; d < gDismissedCount(); ++d) {
                    stcCharaRecord* r = gDismissedChara(d);
                    if (r != nullptr && r->charaNumber == numbers[i]) g_BattleUnits[i].mRecord = r;
                }
            }
        }
    }
};
stcDrUnitNumbers g_DrUnits;

int32_t DrList(int32_t rosterFlag, bool input);

// Moves a roster character into the departed area and mends what referred to roster slots. Answers
// 0 when done and -1 when the index or the room does not allow it, in which case nothing has been
// touched.
int32_t DrDismiss(int32_t rosterIndex, bool releaseUnit) {
    if (rosterIndex < 0 || rosterIndex >= DrRosterCount()) return -1;
    // Active and dismissed characters share one array, so together they must not exceed its
    // capacity.
    if (gDismissedCount() >= kRosterCapacity || DrRosterCount() + gDismissedCount() > kRosterCapacity) return -1;
    stcCharaRecord* leaving = &g_GameWork.roster[rosterIndex];
    if (releaseUnit) {
        // The unit goes before mTake, so that it is not noted as one to be linked again.
        if (clsCharacter* unit = gFindBattleUnitByCharacter(leaving)) unit->mRelease();
    }
    g_DrUnits.mTake();
    // The leader is kept as a roster index, which can name another character once the roster has
    // moved. Its number is remembered instead, or -1 when the index is out of range.
    const int32_t leader = g_LeaderRosterIndex >= 0 && g_LeaderRosterIndex < kRosterCapacity
                               ? g_GameWork.roster[g_LeaderRosterIndex].charaNumber
                               : -1;
    const int32_t number = leaving->charaNumber;
    gRosterDismissMember(rosterIndex, 0);
    // The latest to be dismissed has the highest index. The number is compared before
    // recalculating, so that a different character is not touched if the move did not take place.
    if (stcCharaRecord* gone = gDismissedChara(gDismissedCount() - 1)) {
        if (gone->charaNumber == number) gRecalcCharacter(gone, 0, 0);
    }
    g_DrUnits.mRelink(releaseUnit);
    if (leader != -1) {
        const int32_t index = g_GameWork.mFindRosterIndexById(leader);
        // If the leader is no longer in the active roster, the old index is kept.
        if (index >= 0) g_LeaderRosterIndex = index;
    }
    gUpdateLayoutFlags();
    return 0;
}

}  // namespace

int32_t gDismissedCount() { return gRosterDepartedCount(); }

stcCharaRecord* gDismissedChara(int32_t i) {
    if (i < 0 || i >= gDismissedCount()) return nullptr;
    // The pointer leads into the roster array itself. Dismissals and recalls move records there,
    // so fetch it again after either.
    return &g_GameWork.roster[gDismissedSlot(i)];
}

void gDismissedGuestCell(int32_t i, int32_t* cx, int32_t* cz) {
    // Guests stand eight to a row on every second cell: index 0 is at 1, 15, index 7 at 15, 15,
    // and index 8 starts the next row at 1, 13.
    if (cx != nullptr) *cx = (i % 8) * 2 + 1;
    if (cz != nullptr) *cz = 15 - (i / 8) * 2;
}

int32_t gRemoveCharaFromAllGroups(int32_t rosterIndex) { return DrDismiss(rosterIndex, true); }

// Answers the new roster index, or -1 for a bad index or a refused return. Indices of the
// remaining dismissed may have changed afterwards.
int32_t gRecallDismissedChara(int32_t i) {
    if (i < 0 || i >= gDismissedCount()) return -1;
    g_DrUnits.mTake();
    if (gRosterReturnMember(gDismissedSlot(i), 0) != 0) return -1;
    // Nothing is released here: the recalled character's unit is linked to the roster, and the
    // other guests' units follow their records in the departed area.
    g_DrUnits.mRelink(false);
    // The returned character is taken to be the last of the roster.
    return DrRosterCount() - 1;
}

void gResetDismissListCursor() {
    g_DismissRecallScreen.mCursor = 0;
    g_DismissRecallScreen.mTop = 0;
}

void gOpenDismissRecall(const stcCharaRecord* proposer) {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    s.mSubState = 0;
    s.mConfirmCursor = 0;
    // Only the pointer is kept, and the confirmation box reads the name through it, so the record
    // must stay in place while the screen is open.
    s.mProposer = proposer;
    gResetDismissListCursor();
}

// Gives 1 when a character was chosen, -1 on cancel and 0 while the list simply stays open.
int32_t gDismissRecallList(int32_t rosterFlag) { return DrList(rosterFlag, true); }

namespace {

// The list: its input when `input` (the list sub-state), then its drawing.
int32_t DrList(int32_t rosterFlag, bool input) {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    const int32_t count = rosterFlag != 0 ? DrRosterCount() : gDismissedCount();
    const int32_t rows = count < kDrRows ? count : kDrRows;
    // Each row takes 29 and the frame and header 33, so a full list of seven is 236 high.
    const int32_t height = rows * 29 + 33;
    int32_t result = 0;
    if (input && !gBillPopupShown()) {
        const bool chosen = gBillListStep(s.mCursor, s.mTop, count, kDrRows, 48, 360, 56, 29);
        if (gBillMouse(kBillLeftPress) && gBillPointerIn(360, 27, 380, 27 + height) && count > 0) {
            int32_t x = 0, y = 0;
            const stcCursorServices& cs = gCursorServices();
            if (cs.mMousePosition != nullptr) cs.mMousePosition(&x, &y);
            // Turns the click height on the scroll bar into a first row: with 20 characters and a
            // height of 236, a click at y 145 gives 118 * 20 / 236 = 10.
            int32_t top = (y - 27) * count / (height > 0 ? height : 1);
            // The first row may go no further than the last full page, 13 in a list of 20.
            if (top > count - rows) top = count - rows;
            s.mTop = top < 0 ? 0 : top;
        }
        if (gBillCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            result = -1;
        } else if (chosen) {
            gDisableInputThisFrame();
            const stcCharaRecord* r = DrListRecord(rosterFlag, s.mTop + s.mCursor);
            // Any dismissed character can be recalled, whereas one on the roster must first pass
            // gIsCharaDismissable.
            if (r != nullptr && (rosterFlag == 0 || gIsCharaDismissable(r) != 0)) {
                gPlaySe(1);
                result = 1;
            } else {
                gPlaySe(4);
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, 312, height, 7);
    gDrawRect(52, 31, 34, 304, 21, g_UiColorShade, 7);
    gDrawScrollBar(360, 27, 34, 16, height, s.mTop, rows, count);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < rows; ++i) {
        const stcCharaRecord* r = DrListRecord(rosterFlag, s.mTop + i);
        if (r == nullptr) break;
        const bool grey = rosterFlag != 0 && gIsCharaDismissable(r) == 0;
        if (h.mDrawCharaName != nullptr) h.mDrawCharaName(58, 56 + 29 * i, 33, r, grey ? -1 : 0);
        else gDrawText(74, 56 + 29 * i, 33, grey ? kBillDimmed : kBillNormal, r->name, 7, 0);
    }
    // The arrow is drawn active only while the list takes input; behind the confirmation it rests
    // on the chosen row.
    if (count > 0) gDrawCursorArrow(58, 56 + 29 * s.mCursor, 32, input ? 1 : 0);
    return result;
}

}  // namespace

// Called each frame and driven by mSubState: 0 is the list, 1 the confirmation, and from 10 up it
// counts frames until the command menu returns. A nonzero baseVariant removes the unit, zero
// leaves the character standing as a guest.
void gDismissCharaScreen(int32_t baseVariant) {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    gDrawHelpBar(gGetTextOrEmpty(40061), g_UiColorBase, 477, 35, 0);
    if (s.mSubState == 0) {
        gReadCameraRotateInput();
        const int32_t r = gDismissRecallList(1);
        if (r == 1) {
            s.mSubState = 1;
            // The answer starts on no, so a repeated press of confirm does not dismiss anyone.
            s.mConfirmCursor = 1;
        } else if (r == 0) {
            // Asked for on each idle frame, so the camera keeps to the highlighted character as
            // the cursor moves.
            DrEaseCameraTo(DrListRecord(1, s.mTop + s.mCursor), 10.0f);
        } else {
            DrPutLeaderBack();
            gSetBaseFieldMode(kBaseModeCommandMenu);
            DrBackToFieldPoint();
        }
        return;
    }
    if (s.mSubState == 1) {
        const int32_t index = s.mTop + s.mCursor;
        const stcCharaRecord* target = DrListRecord(1, index);
        DrList(1, false);
        DrConfirmBox(true, target);
        if (DrConfirmInput() != 1 || target == nullptr) return;
        char text[192];
        // The text is made before the dismissal, because afterwards the record behind target may
        // hold another character.
        gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60088), target->name);
        gBillPopup(164, 120, text);
        if (DrDismiss(index, baseVariant != 0) != 0) {
            // No place left in the dismissed area: refused, nothing moved.
            gPlaySe(4);
            s.mSubState = 0;
            return;
        }
        // Under ZANT_TRACE_SCRIPTS: "departed: N", the dismissed count.
        gTraceScriptStart("departed", gDismissedCount());
        if (baseVariant != 0) {
            gPlaceRosterOnLayout(&g_BaseFieldObjects);
        } else {
            // The newest guest has the last index, and that index fixes the cell it stands on.
            DrSpawnGuest(gDismissedCount() - 1);
        }
        gPlaySe(53);
        DrPutLeaderBack();
        g_CameraFollowTarget = -1;
        // Counting from 10 to 90 holds the screen for 80 more frames before the menu comes back.
        s.mSubState = 10;
        if (baseVariant == 0) {
            const stcCharaRecord* newest = gDismissedChara(gDismissedCount() - 1);
            if (newest != nullptr && gFindUnitIndexOfRecord(newest) >= 0) DrEaseCameraTo(newest, 10.0f);
            else s.mSubState = 120;
        }
        gResetDismissListCursor();
        return;
    }
    if (s.mSubState >= 10) {
        ++s.mSubState;
        // Repeated on each frame of the wait, so the camera stays on the character just dismissed.
        if (s.mSubState < 90) DrEaseCameraTo(gDismissedChara(gDismissedCount() - 1), 10.0f);
        if (s.mSubState >= 90) {
            g_CameraFollowTarget = 0;
            s.mSubState = 0;
            gSetBaseFieldMode(kBaseModeCommandMenu);
        }
    }
}

// Uses the same sub-states as the dismissal screen. A nonzero baseVariant gives the recalled
// character a unit at its seat, while zero rebuilds the guests who remain.
void gRecallCharaScreen(int32_t baseVariant) {
    stcDismissRecallScreen& s = g_DismissRecallScreen;
    if (s.mSubState < 10) gDrawHelpBar(gGetTextOrEmpty(40059), g_UiColorBase, 477, 35, 0);
    if (s.mSubState == 0) {
        gReadCameraRotateInput();
        const int32_t r = gDismissRecallList(0);
        if (r == 1) {
            s.mSubState = 1;
            s.mConfirmCursor = 1;
        } else if (r == 0) {
            DrEaseCameraTo(gDismissedChara(s.mTop + s.mCursor), 10.0f);
        } else {
            gSetBaseFieldMode(kBaseModeCommandMenu);
            DrBackToFieldPoint();
            // The camera angles are popped once on each way out: here on cancel, and in both
            // branches after a successful recall. A refused recall returns to the list and so does
            // not pop them.
            g_GameCamera.mPopAngles();
        }
        return;
    }
    if (s.mSubState == 1) {
        const int32_t index = s.mTop + s.mCursor;
        const stcCharaRecord* target = gDismissedChara(index);
        DrList(0, false);
        DrConfirmBox(false, target);
        if (DrConfirmInput() != 1 || target == nullptr) return;
        char name[64];
        // The name is copied because the recall moves records, and target may then point at
        // someone else when the message is made.
        std::snprintf(name, sizeof name, "%s", target->name);
        const int32_t back = gRecallDismissedChara(index);
        // Refused: the list opens again with its cursor where it was.
        if (back < 0) {
            gPlaySe(4);
            s.mSubState = 0;
            return;
        }
        s.mRecalledIndex = back;
        gTraceScriptStart("departed", gDismissedCount());
        gPlaySe(53);
        stcCharaRecord& r = g_GameWork.roster[back];
        if (baseVariant != 0) {
            // A unit that still shows this character is released first, so that it does not appear
            // twice once it is spawned at its seat.
            if (clsCharacter* old = gFindBattleUnitByCharacter(&r)) old->mRelease();
            const int32_t unit = gSpawnRosterUnitAtSeat(back);
            if (unit >= 0) {
                g_CameraFollowTarget = -1;
                const clsCharacter& u = g_BattleUnits[unit];
                g_GameCamera.mSetTarget(u.mPos[0], u.mPos[1], u.mPos[2], 15.0f);
            }
            g_GameCamera.mPopAngles();
            // The pair list is emptied before the recalculation, so the new values are worked out
            // without the old pairs.
            r.mClearPairList();
            gRecalcCharacter(&r, 0, 0);
            gPlaceRosterOnLayout(&g_BaseFieldObjects);
            const int32_t roster = DrRosterCount();
            for (int32_t i = 0; i < roster; ++i) {
                stcCharaRecord& other = g_GameWork.roster[i];
                // Members with a nonzero value for passive skill 714 are worked out again as well,
                // now that the roster has gained someone.
                if (other.mGetPassiveSkillValue(714) != 0) gRecalcCharacter(&other, 0, 0);
            }
            gRecalcLayoutBonuses(&g_GameWork.baseLayout);
        } else {
            g_GameCamera.mPopAngles();
            // A guest's cell depends on its index, and the recall can shift the indices, so all
            // units are released and the remaining guests set up afresh.
            gReleaseBattleUnits(0);
            const int32_t seats = gDismissedCount();
            for (int32_t i = 0; i < seats; ++i) DrSpawnGuest(i);
        }
        char text[192];
        gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60089), name);
        gBillPopup(164, 120, text);
        s.mSubState = 10;
        // The list has become one shorter, so an old position could lie past its end.
        gResetDismissListCursor();
        return;
    }
    if (s.mSubState >= 10) {
        ++s.mSubState;
        // As after a dismissal, 80 frames pass from 10 to 90; then the follow target, sub-state
        // and field mode are reset together.
        if (s.mSubState >= 90) {
            g_CameraFollowTarget = 0;
            s.mSubState = 0;
            gSetBaseFieldMode(kBaseModeCommandMenu);
        }
    }
}
