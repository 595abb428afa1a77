// The creation and rebirth input screens (assembly menu states 11 to 15).
#include "game/rt560e/task/assembly/creation_screens.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_layouts.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/assembly/class_choice.h"
#include "game/rt560e/task/assembly/creation_rules.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/entry/menu_entry.h"

// Takes a new or reborn character from grade to finished record: grade (state 11), variant (12),
// name (13), growth points (14) and confirmation (15), each a function that does one frame and
// sets the next state. The choices gather in g_CreationInput, the record under construction in
// g_AssemblyNewChara. The proposer's record is replaced, or the new one appended, only on
// confirmation. The grade is paid from the proposer's points when chosen and paid back on a return
// to state 11. A generic rebirth keeps the proposer's class and name and skips the name entry.
stcCreationInput g_CreationInput = {};

namespace {

// The class now in g_EventActors[0], or -1 when it must be set again. Code that resets or reuses
// that actor has to bring this back to -1, or gAssemblyShowModel would leave the actor as it is.
int32_t g_CsShownClass = -1;

stcCharaRecord* CsProposer() { return gAssemblyProposerRecord(); }
int32_t CsBillType() { return gAssemblyCurrentBill() != nullptr ? gAssemblyCurrentBill()->mType : 0; }
bool CsRebirth() { return gIsRebirthBill(CsBillType()) != 0; }
bool CsGenericRebirth() {
    return gAssemblyCurrentBill() != nullptr && gWishIsGenericRebirth(gAssemblyCurrentBill()) != 0;
}
int32_t CsClass() { return g_AssemblyNewChara.classId; }
bool CsScriptRunning() { return script.mIsAnyScriptRunning(); }
bool CsTwoVariantClass(int32_t c) { return c == 20 || c == 270 || c == 440; }
// These classes go from the variant choice straight to the growth points under the proposer's
// name. 290 is one of them but, unlike the other three, offers three variants.
bool CsSkipsNameClass(int32_t c) { return c == 20 || c == 270 || c == 290 || c == 440; }
bool CsNoVariantClass(int32_t c) { return c >= 1220 && c <= 1225; }
bool CsProposerDown() { return CsProposer() != nullptr && gGetCharacterLifeState(CsProposer()) == 2; }

// The paid amount is cleared with the refund, so a second call adds nothing.
void CsRefundGrade() {
    if (CsProposer() != nullptr) CsProposer()->points += static_cast<uint32_t>(g_CreationInput.mGradeCostPaid);
    g_CreationInput.mGradeCostPaid = 0;
}

// Saves the growth rates as they stand before points are spent. Each forward way into state 14 has
// to call this, since that screen measures its changes against the copy and restores it on cancel.
void CsKeepStats() { std::memcpy(g_CreationInput.mStatBackup, g_AssemblyNewChara.growthRate, 8); }

void CsTakeProposerName() {
    if (CsProposer() != nullptr) gCopyText(g_CreationInput.mName, sizeof g_CreationInput.mName, CsProposer()->name, 62);
}

// Buttons 3 (up) and 1 (down), pressed or held, over `count` rows with
// wrap; a held button stops at the ends.
void CsStepRows(int32_t& cursor, int32_t count) {
    if (count <= 0) return;
    if (gBillHeld(3)) {
        cursor = cursor <= 0 ? count - 1 : cursor - 1;
        gPlaySe(2);
        // Resetting the buttons on arrival makes a hold stop here; wrapping takes a new press.
        // With 3 rows, holding up from row 2 gives 1, then 0, and the next press goes to 2.
        if (cursor == 0) gResetButtonStates();
    } else if (gBillHeld(1)) {
        cursor = cursor >= count - 1 ? 0 : cursor + 1;
        gPlaySe(2);
        if (cursor == count - 1) gResetButtonStates();
    }
}

// Pointer rows: true when one was clicked.
bool CsPointerRows(int32_t& cursor, int32_t count, int32_t x0, int32_t x1, int32_t y0, int32_t height) {
    // Hovering alone moves the cursor; only a left press over a row returns true.
    for (int32_t i = 0; i < count; ++i) {
        if (!gBillPointerActive() || !gBillPointerIn(x0, y0 + height * i, x1, y0 + height * (i + 1))) continue;
        if (cursor != i) {
            cursor = i;
            gPlaySe(2);
        }
        if (gBillMouse(kBillLeftPress)) return true;
    }
    return false;
}

void CsResetActors() {
    for (ChrAnmObj& a : g_EventActors) a.mReset();
    g_CsShownClass = -1;
}

// The proposer's unit takes the cursor object and the camera again.
void CsBackToProposer() {
    g_CameraFollowTarget = -1;
    const int32_t row = gAssemblyProposerListRow();
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || u.mRecord->byte4448 != row) continue;
        if (u.mRecord->classId >= 6500 && u.mRecord->classId <= 6502) continue;
        float p[3];
        u.mGetPosition(p);
        gCallMoveTo(&g_Cursor, p[0], p[1], p[2], 0.0f);
        g_GameCamera.mSetTarget(p[0], p[1], p[2], 0.0f);
        return;
    }
}

int32_t CsVoiceKey(int32_t classId) {
    const uint8_t* row = classId > 0 ? gFindClassRow(static_cast<uint16_t>(classId)) : nullptr;
    return row != nullptr ? Zant::Core::ReadU16(row + kClassRowVoiceKey) : 0;
}

int32_t CsGradeCost(int32_t grade) {
    const stcCharaRecord* p = CsProposer();
    return gCreationGradeCost(grade, gClassCreationValue(CsClass()), CsRebirth(),
                              p != nullptr ? p->mGetDiscountPercent() : 0);
}

// ---- layouts
// The variant choice's profile lines, one row per variant, with the arrow.
void CsDrawVariants(int32_t x, int32_t y, int32_t count) {
    gDrawAssemblyProfileList(x, y, &g_AssemblyNewChara, count);
    gDrawCursorArrow(58, g_CreationInput.mRowCursor * 28 + 67, 28, 1);
}

// The stat points' panel: wide, with the fast steps' help, from an initial
// pool of 10.
void CsDrawStats(int32_t x, int32_t y) {
    gDrawAssemblyStatBonusPanel(x, y, &g_AssemblyNewChara, g_CreationInput.mPool, gAssemblyCurrentBill(),
                                g_CreationInput.mGrade, CsProposer(), g_CreationInput.mInitialPool >= 10 ? 1 : 0);
    gDrawCursorArrow(58, g_CreationInput.mRowCursor * 19 + 105, 28, 1);
}

}  // namespace

void gAssemblyForgetModel() { g_CsShownClass = -1; }

// Called in each frame that shows the model. The actor is set up only when the class changes, so a
// new colour for the same class needs gAssemblyForgetModel first. A negative colour stands for 0
// or 5, by option byte 31. A camera mode other than 0 and 1 leaves the camera target alone.
void gAssemblyShowModel(int16_t classId, int32_t cameraMode, int32_t colour) {
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    if (cameraMode == 0) {
        g_CameraFollowTarget = -1;
        g_GameCamera.mSetTarget(500.0f, -24.0f, 0.0f, 15.0f);
    } else if (cameraMode == 1) {
        g_CameraFollowTarget = -1;
        g_GameCamera.mSetTarget(474.0f, -18.0f, 26.0f, 15.0f);
    }
    ChrAnmObj& a = g_EventActors[0];
    if (classId != g_CsShownClass) {
        a.mReset();
        a.mSetClass(classId, -1, colour >= 0 ? colour : (g_GameWork.optionBytes[31] == 0 ? 0 : 5), false, true, true);
        a.mRequestMotion(100);
        gCallMoveTo(&a, 500.0f, 0.0f, -2.0f, 0.0f);
        a.mSetFacing(-90);
        a.mShadowMode = 0;
        g_CsShownClass = classId;
    }
    a.mActive = 1;
    a.mUpdateDisplay(&g_GameCamera, 0);
    a.mUpdateDepthAndShadow(200.0f);
}

// Replaces the class choice: the record is built from the proposer's own class and the state goes
// straight to 11. Name and title are taken over here because no name entry follows. Without a
// proposer nothing changes, not even the state.
void gCreationStartGenericRebirth() {
    stcCharaRecord* p = CsProposer();
    if (p == nullptr) return;
    g_ClassChoiceScreen.mChosenEntry = 0;
    gCreateCharaFromClass(&g_AssemblyNewChara, p->classId, 1, 0);
    g_CreationInput.mGradeCursor = 0;
    g_AssemblyNewChara.reserve[kRecordSideReserveByte] = 0;
    gCopyText(g_CreationInput.mName, sizeof g_CreationInput.mName, p->name, 62);
    gCopyText(g_CreationInput.mSecondName, sizeof g_CreationInput.mSecondName, p->title, 62);
    gCopyInheritedValues(&g_AssemblyNewChara, p, false);
    gAssemblySetState(11);
    g_Cursor.mSetVisibleQuiet(0);
}

void gAssemblyGradeChoice() {
    stcCreationInput& in = g_CreationInput;
    stcCharaRecord* p = CsProposer();
    const bool rebirth = CsRebirth();
    const int32_t a = rebirth && p != nullptr ? gRebirthBonus(gCharaLevelTotal(p)) : 0;
    const bool scripted = CsScriptRunning();
    bool decided = false;
    if (!scripted && !gBillPopupShown()) {
        CsStepRows(in.mGradeCursor, kCreationGradeCount);
        // The pointer is read first so that hovering moves the cursor even in a frame where a
        // button decides.
        decided = CsPointerRows(in.mGradeCursor, kCreationGradeCount, 70, 578, 144, 29) || gBillDecided();
        if (gBillCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // A generic rebirth has not come through the class choice, so its cancel refunds the
            // bill and gives result -2. Other bills return to the drum, which must be resumed
            // because its actor 0 was used here.
            if (!CsGenericRebirth()) {
                gAssemblySetState(10);
                gClassChoiceResume(&g_ClassChoiceScreen);
            } else {
                gAssemblyRefundCost();
                gAssemblySetResult(-2);
                CsResetActors();
                CsBackToProposer();
            }
            return;
        }
    }
    if (decided && p != nullptr) {
        gDisableInputThisFrame();
        const int32_t cost = CsGradeCost(in.mGradeCursor);
        // Checked before the unsigned subtraction, which would wrap below zero: with 500 points a
        // cost of 800 is refused, and a cost of 500 leaves 0.
        if (static_cast<int64_t>(p->points) < cost) {
            gPlaySe(4);
        } else {
            gPlaySe(1);
            // Kept so that a later return pays back exactly this amount.
            in.mGradeCostPaid = cost;
            p->points -= static_cast<uint32_t>(cost);
            in.mGrade = in.mGradeCursor;
            gAssemblySetCurrentCost(0);
            // For a new character the grade's bonus points are the whole pool; a rebirth replaces
            // them with gCreationStartPool below. mInitialPool keeps the full amount for the reset
            // in state 14.
            in.mPool = in.mInitialPool = g_CreationGrades[in.mGrade].mBonusPoints;
            if (rebirth) {
                stcCharaRecord::mInheritMagic(&g_AssemblyNewChara, p, g_CreationGrades[in.mGrade].mCarryOverPercent);
                in.mPool = gCreationStartPool(in.mGrade, true, gCharaLevelTotal(p), p->word4470);
                in.mInitialPool = in.mPool;
            }
            in.mRowCursor = 0;
            // Classes 20, 270, 290 and 440 still choose a variant. The others go directly to state
            // 14, so the name and the saved rates have to be set here.
            if (CsGenericRebirth()) {
                if (CsSkipsNameClass(CsClass())) {
                    gAssemblySetState(12);
                } else {
                    gAssemblySetState(14);
                    CsTakeProposerName();
                    CsKeepStats();
                }
            } else {
                // The name entry is started here although it first runs in state 13: empty for
                // type 51, otherwise with the proposer's name.
                gStartCharaNameEntry(CsClass(), CsBillType() == 51 ? "" : p->name);
                if (CsBillType() == 51) gSetNameEntryMode(1);
                // From grade 4 on, a bill that is not a rebirth asks for a vote first; grades 0 to
                // 3 and rebirths go on at once.
                if (in.mGrade < 4 || rebirth) gAssemblySetState(12);
                else gAssemblyRequestVote();
            }
        }
    }
    // Read again because a decision above may have changed the state; the table is then no longer
    // drawn.
    if (gAssemblyGetState() == 11) {
        if (p != nullptr) {
            gDrawAssemblyRankTable(48, 27, p, in.mGradeCursor, CsClass(), a, gAssemblyCurrentBill());
        }
        gAssemblyShowModel(static_cast<int16_t>(CsClass()), 1, -1);
    }
}

void gAssemblyVariantChoice() {
    stcCreationInput& in = g_CreationInput;
    if (gGetDirectionInputMode() != 2) gSetDirectionInputMode(2);
    const int32_t c = CsClass();
    if (CsNoVariantClass(c)) {
        gDisableInputThisFrame();
        gAssemblySetState(13);
        // The class itself fixes the variant: 1220 & 0xff is 196, plus 60 is 256, which narrows to
        // 0; 1225 gives 5. The name entry then runs in the same frame, as this screen has nothing
        // to show.
        g_AssemblyNewChara.variant = static_cast<uint8_t>((c & 0xff) + 60);
        gAssemblyNameEntryStep();
        return;
    }
    const int32_t count = CsTwoVariantClass(c) ? 2 : 3;
    // mRowCursor is shared with the growth points and their 8 rows, so a value past the last
    // variant goes back to the first.
    if (in.mRowCursor >= count) in.mRowCursor = 0;
    gAssemblyShowModel(static_cast<int16_t>(c), 0, -1);
    if (CsScriptRunning() || gBillPopupShown()) {
        CsDrawVariants(48, 27, count);
        return;
    }
    CsStepRows(in.mRowCursor, count);
    const bool clicked = CsPointerRows(in.mRowCursor, count, 48, 500, 67, 28);
    // Plays the voice of the variant under the cursor. Stopping the sounds first keeps repeated
    // presses from overlapping.
    if (gBillPressed(9) || gBillMouse(kBillMiddlePress)) {
        gStopAllSe();
        gPlayVoiceKind11(CsVoiceKey(c), in.mRowCursor, 128, 0);
    }
    if (gBillCancelled()) {
        gDisableInputThisFrame();
        // The way back is open to a rebirth and to type 51 with grades 0 to 3, unless the proposer
        // is in life state 2. Otherwise sound 4 refuses and the grade stays paid.
        const bool back = !CsProposerDown() && ((CsBillType() == 51 && in.mGrade <= 3) || CsRebirth());
        if (back) {
            gAssemblySetState(11);
            CsRefundGrade();
            in.mRowCursor = 0;
            gPlaySe(3);
        } else {
            gPlaySe(4);
        }
        return;
    }
    if (clicked || gBillDecided()) {
        gDisableInputThisFrame();
        gPlaySe(1);
        g_AssemblyNewChara.variant = static_cast<uint8_t>(in.mRowCursor);
        if (CsSkipsNameClass(c)) {
            gAssemblySetState(14);
            CsTakeProposerName();
            CsKeepStats();
        } else {
            gAssemblySetState(13);
        }
        return;
    }
    CsDrawVariants(48, 27, count);
}

void gAssemblyNameEntryStep() {
    stcCreationInput& in = g_CreationInput;
    const int32_t c = CsClass();
    const int32_t r = gRunNameEntry();
    gAssemblyShowModel(static_cast<int16_t>(c), 1, -1);
    if (r == kNameEntryDecided) {
        in.mRowCursor = 0;
        gAssemblySetState(14);
        // An empty entry is replaced by a generated name from the class's name category.
        if (gNameEntryText()[0] != '\0') {
            gCopyText(in.mName, sizeof in.mName, gNameEntryText(), 62);
        } else {
            gGenerateCharaName(gNameCategoryOfClass(c), in.mName, sizeof in.mName);
        }
        CsKeepStats();
    } else if (r == kNameEntryCancelled) {
        // Classes with variants go back to that choice, the cursor on the one taken before.
        // Classes 1220 to 1225 have no such screen and return to the grade with a refund, unless
        // the proposer is in life state 2 or a type 51 bill has grade 4 or more.
        if (!CsNoVariantClass(c)) {
            in.mRowCursor = g_AssemblyNewChara.variant;
            gAssemblySetState(12);
        } else if (CsProposerDown() || (CsBillType() == 51 && in.mGrade >= 4)) {
            gPlaySe(4);
        } else {
            gAssemblySetState(11);
            CsRefundGrade();
            in.mRowCursor = 0;
        }
    }
    // The name entry stands over the full-screen background.
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    gBgDrawFullScreenTexture(2, kWhite);
}

void gAssemblyStatPoints() {
    stcCreationInput& in = g_CreationInput;
    stcCharaRecord& n = g_AssemblyNewChara;
    const bool fastAllowed = in.mInitialPool >= 10;
    CsDrawStats(48, 27);
    if (CsScriptRunning() || gBillPopupShown()) return;
    const bool fast = fastAllowed && gBillHeld(6);
    CsStepRows(in.mRowCursor, 8);
    CsPointerRows(in.mRowCursor, 8, 48, fastAllowed ? 451 : 308, 115, 19);
    // The row is a place in kAssemblyStatOrder, not the stat's own index; a cursor outside 0 to 7
    // falls back to the first place.
    const int32_t stat = kAssemblyStatOrder[in.mRowCursor < 0 || in.mRowCursor > 7 ? 0 : in.mRowCursor];
    if (gBillHeld(0) || gBillMouse(kBillWheelDown)) {
        gDisableInputThisFrame();
        const int32_t moved =
            gCreationStatDecrease(&n.growthRate[stat], in.mStatBackup[stat], &in.mPool, in.mInitialPool, fast);
        // At the limit a held button stays silent; only a fresh press gives the refusing sound.
        if (moved != 0) gPlaySe(1);
        else if (gBillPressed(0)) gPlaySe(4);
    } else if (gBillHeld(2) || gBillMouse(kBillWheelUp)) {
        gDisableInputThisFrame();
        int32_t f = 0;
        // Only a rebirth has a count from the proposer's own stat; for a new character f stays 0.
        if (CsRebirth() && CsProposer() != nullptr) {
            f = gCountGrowthThresholds(static_cast<uint32_t>(in.mGrade), CsProposer()->stat[8 + stat]);
        }
        const int32_t moved =
            gCreationStatIncrease(&n.growthRate[stat], in.mStatBackup[stat], &in.mPool, in.mInitialPool, f, fast);
        if (moved != 0) gPlaySe(1);
        else if (gBillPressed(2)) gPlaySe(4);
    }
    if (gBillCancelled()) {
        gDisableInputThisFrame();
        // All spending is undone before leaving. The target then mirrors the way in: name entry,
        // variant choice or grade choice, the last with a refund.
        in.mPool = in.mInitialPool;
        std::memcpy(n.growthRate, in.mStatBackup, 8);
        gPlaySe(3);
        if (!CsGenericRebirth()) {
            gAssemblySetState(13);
            in.mRowCursor = 0;
        } else if (CsSkipsNameClass(CsClass())) {
            in.mRowCursor = 0;
            gAssemblySetState(12);
        } else {
            gAssemblySetState(11);
            CsRefundGrade();
        }
        return;
    }
    if (!gBillDecided() && !(gBillMouse(kBillLeftPress) && gBillPointerIn(700, 68, 912, 108))) return;
    gDisableInputThisFrame();
    // All points must be spent; even one left in the pool refuses the decision.
    if (in.mPool != 0) {
        gPlaySe(4);
        return;
    }
    in.mConfirmCounter = 0;
    gAssemblySetState(15);
    gPlaySe(1);
    if (CsRebirth() && CsProposer() != nullptr) {
        // Saved before gInheritFromRecord works on the record, so that a cancel in state 15 can
        // give back the rates as the player set them.
        std::memcpy(in.mStatBackup2, n.growthRate, 8);
        in.mStow = gInheritFromRecord(static_cast<uint32_t>(in.mGrade), &n, CsProposer(), true);
    } else {
        in.mStow = 0;
    }
    n.byte4416 = static_cast<uint8_t>(in.mGrade);
    // The random part is drawn once on the way into state 15, so the values stay the same while
    // the question stands. Going back and deciding again draws anew.
    for (int32_t i = 0; i < 8; ++i) {
        n.stat[8 + i] = gCreationBaseStat(n.level, n.growthRate[i], static_cast<int32_t>(gRandClock(7)));
    }
    // Has to follow the base stats, and hp and sp have to follow it, as they are filled from
    // stat[0] and stat[1].
    gRecalcCharacter(&n, 0, 0);
    n.hp = n.stat[0];
    n.sp = n.stat[1];
}

int32_t gAssemblyCreateConfirm() {
    stcCreationInput& in = g_CreationInput;
    stcCharaRecord& n = g_AssemblyNewChara;
    stcCharaRecord* p = CsProposer();
    const bool rebirth = CsRebirth();
    const bool wide = gBillLanguage() == 0 || gBillLanguage() == 2;
    const char* ask = gGetTextOrEmpty(10179);
    const int32_t width = wide ? 140 : gGetTextWidth(ask, 1.0f) + 20;
    // Outside languages 0 and 2 the box is placed from the right edge at 912, with text 10067's
    // width and 20 pixels kept free. A question 100 wide gives width 120; with 60 for the other
    // text, x = 912 - 20 - 60 - 120 = 712.
    const int32_t x = wide ? 632 : 912 - 20 - gGetTextWidth(gGetTextOrEmpty(10067), 1.0f) - width;
    gDrawWindowFrame(x, 437, 30, width, 40, 7);
    gDrawText(x + 10, 443, 29, kBillNormal, ask, 7, 0);
    if (const auto draw = gAssemblyHooks().mDrawCharaStatus) draw(48, 27, &n, 11);
    gAssemblyShowModel(static_cast<int16_t>(CsGenericRebirth() && p != nullptr ? p->classId : n.classId), 0, -1);
    // 0 means the question still stands. Once the character is made the counter runs from 1, which
    // also keeps the creation from happening twice.
    if (in.mConfirmCounter == 0) {
        if (gBillPopupShown()) return 0;
        if (gBillDecided() || (gBillMouse(kBillLeftPress) && gBillPointerIn(x, 437, x + width, 477))) {
            gDisableInputThisFrame();
            // A rebirth that must put the old weapon away while the bag, the
            // warehouse and the holding record are all taken would overwrite
            // the held item: refused until room is made.
            if (rebirth && in.mStow == 1 && p != nullptr && p->equip[0].itemId != 0 &&
                gCountFreeItemSlots(kItemListBag) == 0 && gCountFreeItemSlots(kItemListWarehouse) == 0 &&
                g_OverflowItem.itemId != 0) {
                gPlaySe(4);
                gBillPopup(164, 150, gGetTextOrEmpty(20096), nullptr, g_UiColorRed);
                return 0;
            }
            gPlaySe(1);
            in.mConfirmCounter = 1;
            if (in.mStow == 1 && p != nullptr && p->equip[0].itemId != 0) {
                // The warehouse is tried only when the bag refuses. If both do, the weapon goes to
                // g_OverflowItem; the check above has already turned away the case of full lists
                // with that record taken.
                if (gInsertItem(kItemListBag, &p->equip[0]) < 0 && gInsertItem(kItemListWarehouse, &p->equip[0]) < 0) {
                    g_OverflowItem = p->equip[0];
                    gBillPopup(82, 150, gGetTextOrEmpty(10292), gGetTextOrEmpty(20340));
                }
            }
            gCopyText(n.name, sizeof n.name, in.mName, 62);
            const int32_t voice = CsVoiceKey(n.classId);
            if (rebirth && p != nullptr) {
                gBillPopup(164, 90, in.mName, gGetTextOrEmpty(20156));
                // Count, level total and rebuilt are read from the old record before n is copied
                // over it. The total grows by the proposer's level, 250 and 80 giving 330, and is
                // summed in 64 bits so that the cap of 100000000 applies before any overflow. The
                // count stops at 30000.
                const int32_t count = gCharaRebirthCount(p);
                const int64_t total = static_cast<int64_t>(gCharaLevelTotal(p)) + gAssemblyProposerLevel();
                n.rebuilt = p->rebuilt;
                *p = n;
                gAssemblySetProposerPosition(gAssemblyProposerIndex());
                const int32_t newCount = count + 1 > 30000 ? 30000 : count + 1;
                gSetCharaRebirthCount(p, newCount);
                gSetCharaLevelTotal(p, static_cast<int32_t>(total > 100000000 ? 100000000 : total));
                p->byte4417 = 0;
                gSetDiscountPercent(p, 0);
                gPlayVoiceKind10(voice, n.variant, 128, 0);
                gPlayRebirthCountRecord(newCount);
                gCountRebirthRecord();
            } else {
                gBillPopup(164, 90, in.mName, gGetTextOrEmpty(20207));
                const int32_t index = gAppendRosterCharacter(&n);
                // On a negative index the proposer's position and the character number are left
                // alone. The number goes to the roster's record, not to n.
                if (index >= 0) {
                    gAssemblySetProposerPosition(index);
                    gAssignCharacterNumber(&g_GameWork.roster[index]);
                    // Under ZANT_TRACE_SCRIPTS: "roster: N", the new count.
                    gTraceScriptStart("roster", g_GameWork.rosterCount);
                }
                gPlayVoiceKind10(voice, n.variant, 128, 0);
                gSetDirectionInputMode(1);
            }
            return 0;
        }
        if (gBillCancelled()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            gAssemblySetState(14);
            // Takes back any change the inheritance made to the rates; a new character has none.
            if (rebirth) std::memcpy(n.growthRate, in.mStatBackup2, 8);
        }
        return 0;
    }
    // Keeps the screen up for 100 frames after the decision: the counter starts at 1 and reaches
    // 101 on the hundredth. Only then are the actors reset, the cursor shown again and 1 returned.
    ++in.mConfirmCounter;
    if (in.mConfirmCounter <= 100) return 0;
    gAssemblySetState(1);
    CsResetActors();
    g_CameraFollowTarget = -1;
    g_Cursor.mSetVisibleQuiet(1);
    CsBackToProposer();
    return 1;
}
