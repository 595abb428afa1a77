// The promotion screen.
#include "game/rt560e/task/assembly/chara_promotion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/traceobj/camera_fit.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/wrap/tisk/common/tov_memory.h"

// Runs a screen that previews a character's next class, asks for confirmation and promotes the
// real record. gCharaPromotionCreate promotes a copy for the preview and enters state 0.
// gCharaPromotionUpdate then runs the current state's input step and returns 0 while the screen
// goes on, 1 when backed out and 2 when finished. gCharaPromotionDraw draws the panels and also
// steps the two models and the marker, so their motion advances per draw, not per update. States
// change through gCharaPromotionStep: 0, 1, 2, then back to 1 or on to 3. gCharaPromotionDestroy
// must end it, as a second create is refused while the object lives.
stcCharaPromotion* spCharaPromotion = nullptr;

namespace {

// Text colours for the right panel's numbers: this one where the next class's value is higher than
// the current one, kPrDown where it is lower.
constexpr int32_t kPrUp[4] = {64, 64, 128, 128};
constexpr int32_t kPrDown[4] = {128, 32, 32, 128};
// In radians this is 45 degrees, an eighth of a full circle.
constexpr float kPrQuarterTurn = 0.7853982f;
// The models' animation until their classes are given.
constexpr int32_t kPrActorAnimation = 9100;

// Copies the 64-byte name field and terminates it by force, since a name filling the whole field
// may carry no terminator. A null row gives an empty string. The text holds only until the next
// call, which overwrites the same static buffer.
const char* PrClassName(const uint8_t* row) {
    static char name[65];
    name[0] = '\0';
    if (row != nullptr) {
        std::memcpy(name, row + kClassRowName, 64);
        name[64] = '\0';
    }
    return name;
}

void PrEnter0(stcCharaPromotion*) {}
// Recounts the references first, then releases the tables that nothing refers to. Call it after
// resetting actors, or the tables they held still count as in use.
void PrRecountAnimations() {
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
}

// The two models: the character before in its own look, after in the next
// class's default look; the marker shown between them.
void PrSetUpModels(stcCharaPromotion* o) {
    PrRecountAnimations();
    if (o->mChara != nullptr) {
        ChrAnmObj& before = g_EventActors[0];
        before.mClearLoadTickets();
        before.mSetClass(o->mChara->classId, o->mChara->modelVariant, 0, false, true, true);
        before.mRequestMotion(100);
        before.mRefreshMotion(&g_GameCamera);
        before.mShadowMode = 1;
        ChrAnmObj& after = g_EventActors[1];
        after.mClearLoadTickets();
        // Variant -1 is passed here, whereas the actor before passes the record's own
        // modelVariant.
        after.mSetClass(gNextPromotionClass(o->mChara->classId), -1, 0, false, true, true);
        after.mRequestMotion(100);
        after.mRefreshMotion(&g_GameCamera);
        after.mShadowMode = 0;
    }
    clsCursor& marker = gCharaPromotionMarker();
    marker.mSetVisibleQuiet(1);
    // Only the height of 20 lasts: PrStepModels replaces x and z on its first frame but passes the
    // marker's own y along in both of its moves.
    gCallMoveTo(&marker, -24.0f, 20.0f, 24.0f, 0.0f);
    marker.mShadowMode = 0;
    g_GameCamera.mSetAngles(0.0f, -kPrQuarterTurn, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
}

// The common frame's models: both actors on their places, the marker
// running from the first to the second once every 121 frames, everything
// stepped.
void PrStepModels(stcCharaPromotion* o) {
    static constexpr float kPlaces[2][3] = {{468.7f, 20.0f, 2.7f}, {502.7f, 20.0f, -31.3f}};
    for (int32_t i = 0; i < 2; ++i) {
        ChrAnmObj& a = g_EventActors[i];
        if (!a.mIsActive()) continue;
        gCallMoveTo(&a, kPlaces[i][0], kPlaces[i][1], kPlaces[i][2], 0.0f);
        a.mSetFacing(-90);
        a.mResetMoveState();
        a.mRequestMotion(100);
        a.mSetVisibleQuiet(1);
    }
    clsCursor& marker = gCharaPromotionMarker();
    // The counter runs from 0 to 120. At 0 the marker jumps to the first actor; at 1 the flag is
    // still clear, so the timed move of 120 is issued once; at 120 the increment gives 121, which
    // clears both and starts over. The flag keeps the move from being issued again on each frame
    // of the run.
    if (o->mMarkerCounter == 0) {
        gCallMoveTo(&marker, g_EventActors[0].mPos[0], marker.mPos[1], g_EventActors[0].mPos[2], 0.0f);
    } else if (o->mMarkerRunning == 0) {
        o->mMarkerRunning = 1;
        gCallMoveTo(&marker, kPlaces[1][0], marker.mPos[1], kPlaces[1][2], 120.0f);
    }
    if (++o->mMarkerCounter > 120) {
        o->mMarkerCounter = 0;
        o->mMarkerRunning = 0;
    }
    // Covers every active event actor, not just the two placed above. The ground height is read
    // after the moves, from the position the actor has now.
    for (ChrAnmObj& a : g_EventActors) {
        if (!a.mIsActive()) continue;
        a.mGroundY = gGetStandHeight(a.mPos[0], a.mPos[2]);
        a.mUpdateDisplay(&g_GameCamera, 0);
        a.mUpdateDepthAndShadow(40.0f);
        gSetObjectCellFromPosition(&a);
        gFitCameraToUnit(&a, &g_HexMap, 40);
    }
    if (marker.mIsActive()) {
        marker.mUpdateDisplay(&g_GameCamera, 0);
        gFitCameraToUnit(&marker, &g_HexMap, 300);
    }
}

// State 0 lasts a single update: its work is done on entry by PrSetUpModels, and no panel is drawn
// meanwhile.
void PrUpdate0(stcCharaPromotion* o) { gCharaPromotionStep(o, 1); }
void PrNoDraw(stcCharaPromotion*) {}

// Draws the current class on the left and the next on the right. Base values come from the class
// rows, growth rates from the two record copies, so the panels stay the same in state 3 after the
// real record has been promoted.
void PrPanels(stcCharaPromotion* o) {
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t x = side == 0 ? 48 : 510;
        const stcCharaRecord& r = side == 0 ? o->mBefore : o->mAfter;
        const uint8_t* row = side == 0 ? o->mCurrentRow : o->mNextRow;
        gDrawWindowFrame(x, 75, 30, 276, 191, 7);
        gDrawText(x + 10, 79, 29, kBillNormal, gGetTextOrEmpty(70014), 7, 0);
        gDrawWindowFrame(x + 276, 75, 30, 126, 191, 7);
        gDrawText(x + 286, 79, 29, kBillNormal, gGetTextOrEmpty(70015), 7, 0);
        static constexpr int32_t kOrder[8] = {0, 1, 2, 3, 4, 7, 6, 5};
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t e = kOrder[k];
            const int32_t y = 109 + 19 * k;
            // The values are signed 16-bit numbers starting at byte 4 of the row, so entry 7 lies
            // at byte 18. The cast to int16_t keeps negative values negative; a missing row shows
            // 0.
            const int32_t base = row != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(row + 4 + 2 * e)) : 0;
            const int32_t was = o->mCurrentRow != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(o->mCurrentRow + 4 + 2 * e)) : 0;
            const int32_t* c = side == 0 || base == was ? kBillNormal : (base > was ? kPrUp : kPrDown);
            char text[16];
            std::snprintf(text, sizeof text, "%d", base);
            // Subtracting the text's width right-aligns the number, so its end stays at x + 74
            // whatever its digits.
            gDrawText(x + 74 - gGetTextWidth(text, 1.0f), y, 29, c, text, 7, 0);
            const int32_t g = r.growthRate[e], gw = o->mBefore.growthRate[e];
            const int32_t* gc = side == 0 || g == gw ? kBillNormal : (g > gw ? kPrUp : kPrDown);
            std::snprintf(text, sizeof text, "%d%%", g);
            gDrawText(x + 363 - gGetTextWidth(text, 1.0f), y, 29, gc, text, 7, 0);
        }
        gDrawWindowFrame(x, 266, 30, 402, 50, 7);
        gDrawText(x + 10, 270, 29, kBillNormal, gGetTextOrEmpty(80541), 7, 0);
    }
}

void PrHelp(stcCharaPromotion* o) {
    char help[256];
    gFormatMessageV(help, sizeof help, gGetTextOrEmpty(80542), PrClassName(o->mCurrentRow), PrClassName(o->mNextRow));
    gDrawHelpBar(help, g_UiColorBase, 477, 35, 0);
}

void PrUpdate1(stcCharaPromotion* o) {
    // Input waits while a popup is up, so the press that closes it is not also taken as a decision
    // here.
    if (gBillPopupShown()) return;
    if (gBillDecided() || gBillMouse(kBillLeftPress)) {
        gDisableInputThisFrame();
        gPlaySe(1);
        gCharaPromotionStep(o, 2);
    } else if (gBillCancelled()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Leaves the screen with the character unchanged; the result is cleared at the start of
        // the next update, so the caller must read it from this one.
        o->mResult = 1;
    }
}
void PrDraw1(stcCharaPromotion* o) {
    PrPanels(o);
    const uint32_t l = gBillLanguage();
    const int32_t a = l == 0 || l == 2 ? 164 : (l == 3 ? 140 : 92);
    // The width depends on the language but the right edge stays at 912, where the right panel
    // also ends (510 + 276 + 126).
    gDrawWindowFrame(912 - a, 409, 35, a, 68, 7);
    gDrawText(922 - a, 415, 34, kBillNormal, gGetTextOrEmpty(10001), 7, 0);
    gDrawText(922 - a, 443, 34, kBillNormal, gGetTextOrEmpty(10002), 7, 0);
    PrHelp(o);
}


// Handles the three-way confirmation. Choices 0 and 1 both promote and differ only in the flag
// given to gPromoteCharaClass; choice 2 and cancel both return to the preview.
void PrUpdate2(stcCharaPromotion* o) {
    if (gBillPopupShown()) return;
    if (gBillPressed(1)) {
        o->mChoice = (o->mChoice + 1) % 3;
        gPlaySe(2);
    } else if (gBillPressed(3)) {
        // Adding 2 modulo 3 steps back by one without going negative: 0 becomes 2, 2 becomes 1.
        o->mChoice = (o->mChoice + 2) % 3;
        gPlaySe(2);
    }
    bool click = false;
    for (int32_t j = 0; j < 3; ++j) {
        const stcPromotionConfirmBox box = gPromotionConfirmBox(o, gBillLanguage());
        // Each row is 28 high from y 199, matching the lines drawn by PrDraw2; change both
        // together. While the pointer is active on a row, it overrides a key move made in the same
        // frame, and a click counts only inside a row.
        if (!gBillPointerActive() || !gBillPointerIn(box.x, 199 + 28 * j, box.x + box.width, 227 + 28 * j)) continue;
        if (o->mChoice != j) {
            o->mChoice = j;
            gPlaySe(2);
        }
        click = gBillMouse(kBillLeftPress);
    }
    if ((gBillDecided() || click) && o->mChoice < 2) {
        gPlaySe(1);
        gDisableInputThisFrame();
        // The preview copy was promoted with false, the same flag as choice 1. On success the
        // recalculation and unlock refresh run before state 3 is entered, because PrEnter3
        // compares the unlocked count on entry. State 3 follows even if the promotion returned 0.
        if (o->mChara != nullptr && gPromoteCharaClass(o->mChara, o->mChoice == 0) != 0) {
            gRecalcCharacter(o->mChara, 0, 0);
            char text[192];
            gFormatMessageV(text, sizeof text, gGetTextOrEmpty(80946), PrClassName(o->mNextRow));
            gBillPopup(164, 120, text);
            gRefreshUnlocks();
        }
        gCharaPromotionStep(o, 3);
    } else if (gBillDecided() || click || gBillCancelled()) {
        gPlaySe(3);
        gDisableInputThisFrame();
        gCharaPromotionStep(o, 1);
    }
}
void PrDraw2(stcCharaPromotion* o) {
    PrPanels(o);
    const uint32_t language = gBillLanguage();
    const stcPromotionConfirmBox box = gPromotionConfirmBox(o, gBillLanguage());
    const int32_t x = box.x;
    gDrawWindowFrame(x, 109, 8, box.width, 180, 7);
    for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 115 + 28 * i, 7, kBillNormal, box.lines[i], 7, 0);
    if (language == 0 || language == 2) {
        gDrawText(x + 10, 199, 7, kBillNormal, gGetTextOrEmpty(80546), 7, 0);
        gDrawText(language == 0 ? x + 106 : x + 178, 227, 7, kBillNormal, gGetTextOrEmpty(80547), 7, 0);
        gDrawText(x + 10, 255, 7, kBillNormal, gGetTextOrEmpty(80548), 7, 0);
        gDrawCursorArrow(x + 10, 199 + 28 * o->mChoice, 7, 1);
    } else {
        // The other languages put text 80545 after the next class's name.
        gDrawText(box.titleX, 171, 7, kBillNormal, gGetTextOrEmpty(80545), 7, 0);
        gDrawText(336, 199, 7, kBillNormal, gGetTextOrEmpty(80546), 7, 0);
        gDrawText(432, 227, 7, kBillNormal, gGetTextOrEmpty(80547), 7, 0);
        gDrawText(336, 255, 7, kBillNormal, gGetTextOrEmpty(80548), 7, 0);
        gDrawCursorArrow(336, 199 + 28 * o->mChoice, 7, 1);
    }
    PrHelp(o);
}

// Announces a newly unlocked class, if there is one, and records the count so it is not announced
// again.
void PrEnter3(stcCharaPromotion*) {
    stcGameWork& w = g_GameWork;
    // The count of unlocked classes already announced: the word after the
    // list's count.
    uint16_t announced = 0;
    std::memcpy(&announced, w.state1505780, 2);
    const int32_t count = w.g_UnlockedClassCount;
    // The first test skips the popup when nothing is new; the second keeps the index inside the
    // list. Only the first new entry is named: with 3 announced and 5 unlocked, entry 3 is shown
    // and 5 is stored.
    if (count > announced && announced < kNewClassCapacity) {
        const uint8_t* row = gFindClassRow(w.unlockedClasses[announced].classId);
        gBillPopup(210, 120, PrClassName(row));
        gPlaySe(52);
        gUpdateClassTierUnlocks(0);
        announced = static_cast<uint16_t>(count);
        std::memcpy(w.state1505780, &announced, 2);
    }
}
// Ends the screen once no popup is left, which is at the first update if none was raised.
void PrUpdate3(stcCharaPromotion* o) {
    if (!gBillPopupShown()) o->mResult = 2;
}

}  // namespace

// Looked up by key, not by position. The columns are key, enter, update and draw.
const stcCharaPromotionState g_CharaPromotionStates[kCharaPromotionStateCount] = {
    {0, PrSetUpModels, PrUpdate0, PrNoDraw},
    {1, PrEnter0, PrUpdate1, PrDraw1},
    {2, PrEnter0, PrUpdate2, PrDraw2},
    {3, PrEnter3, PrUpdate3, PrPanels},
};

// Normally the next id, but 1030 and 1031 both go to 1033, and 1040 and 1041 to 1043, passing over
// 1032 and 1042. An id of -1 stays -1. No upper limit is checked, so the result may have no class
// row.
int32_t gNextPromotionClass(int32_t classId) {
    if (classId == 1030 || classId == 1031) return 1033;
    if (classId == 1040 || classId == 1041) return 1043;
    return classId == -1 ? -1 : classId + 1;
}

// The last digit of the class picks the cost: in family 101, class 1011 gives index 0 and 100,
// class 1015 gives index 4 and 10000. In families 103 and 104 lower indexes are raised to 2, so
// 1030 to 1033 all cost 1000. Outside 0 to 4 the caller's fallback is returned, as for class 1010
// in family 101.
int32_t gPromotionCost(int32_t classId, int32_t family, int32_t otherwise) {
    int32_t index = classId - 10 * family - 1;
    if ((family == 103 || family == 104) && index <= 1) index = 2;
    static constexpr int32_t kCosts[5] = {100, 300, 1000, 3000, 10000};
    return index >= 0 && index < 5 ? kCosts[index] : otherwise;
}

void gCharaPromotionStep(stcCharaPromotion* object, int32_t key) {
    if (object == nullptr) return;
    for (const stcCharaPromotionState& s : g_CharaPromotionStates) {
        if (s.mKey != key) continue;
        // The state is stored before its enter function runs. Its update first runs at the next
        // gCharaPromotionUpdate; an unknown key leaves the current state in place.
        object->mState = s;
        if (s.mEnter != nullptr) s.mEnter(object);
        return;
    }
}

void gCharaPromotionCreate(stcCharaRecord* record) {
    if (spCharaPromotion != nullptr) {
        std::fprintf(stderr, "ERROR:spCharaPromotion != NULL\n");
        return;
    }
    // The block comes from the game's allocator and the object is built in place, so it must be
    // released by gCharaPromotionDestroy, not by delete. If allocation fails the pointer stays
    // null and gCharaPromotionUpdate reports 2 at once.
    void* block = tovMemAlloc(sizeof(stcCharaPromotion), 16, "charapromotion", __LINE__);
    if (block == nullptr) return;
    stcCharaPromotion* o = new (block) stcCharaPromotion();
    spCharaPromotion = o;
    o->mChara = record;
    if (record != nullptr) {
        // Both are copies: one keeps the values from before the promotion, the other is promoted
        // below to get the preview's growth rates without touching the real record.
        o->mBefore = *record;
        o->mAfter = *record;
        const int32_t own = gClassVariantOf(record->classId);
        // The higher of the class's own variant and the stored tier picks the current row: family
        // 103 with variant 1 and tier 2 gives 1032. The next row goes by classId alone.
        const int32_t tier = own > record->classTier ? own : record->classTier;
        o->mCurrentRow = gFindClassRow(record->classFamily * 10 + tier);
        o->mNextRow = gFindClassRow(gNextPromotionClass(record->classId));
        gPromoteCharaClass(&o->mAfter, false);
    }
    // The base's figures give way to the two models over the screen's
    // background.
    gAssemblyHideMarker();
    // gCharaPromotionDestroy does not show these figures or the cursor again.
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive()) u.mSetVisibleQuiet(0);
    }
    g_Cursor.mSetVisibleQuiet(0);
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    gBgDrawFullScreenTexture(2, kWhite);
    g_GameCamera.mApply();
    g_GameCamera.mReset();
    g_GameCamera.mSetAngles(0.0f, kPrQuarterTurn, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_CameraFollowTarget = 0;
    g_GameCamera.mSetTarget(-200.0f, -200.0f, 0.0f, 0.0f);
    PrRecountAnimations();
    for (int32_t i = 0; i < 2; ++i) {
        ChrAnmObj& actor = g_EventActors[i];
        actor.mReset();
        actor.mCreateAnimation(kPrActorAnimation, 0, 0);
        actor.mShadowMode = 0;
    }
    clsCursor& marker = gCharaPromotionMarker();
    marker.mReset();
    marker.mShow(0);
    marker.mShadowMode = 0;
    marker.mSetVisibleQuiet(0);
    o->mMarkerCounter = 0;
    // No state resets the choice on entry, so returning to the confirmation keeps the last one.
    o->mChoice = 0;
    o->mMarkerRunning = 0;
    // Must come last: entering state 0 gives the actors their classes and shows the marker, which
    // relies on the record, actors and marker being set above.
    gCharaPromotionStep(o, 0);
}

int32_t gCharaPromotionUpdate() {
    stcCharaPromotion* o = spCharaPromotion;
    // With no object the screen counts as finished, so a caller waiting for the end is not held
    // up.
    if (o == nullptr) return 2;
    o->mResult = 0;
    if (o->mState.mUpdate != nullptr) o->mState.mUpdate(o);
    return o->mResult;
}

void gCharaPromotionDraw() {
    stcCharaPromotion* o = spCharaPromotion;
    if (o == nullptr) return;
    if (o->mState.mDraw != nullptr) o->mState.mDraw(o);
    const char* title = gGetTextOrEmpty(80540);
    const int32_t w = gGetTextWidth(title, 1.0f);
    // The frame is w + 20 wide, so this centres it on x 480: a width of 100 gives 420 to 540.
    gDrawWindowFrame((940 - w) / 2, 27, 30, w + 20, 40, 7);
    gDrawText((940 - w) / 2 + 10, 33, 29, kBillNormal, title, 7, 0);
    // The camera is set again on every draw and applied before the models are stepped, as their
    // display update takes it as input.
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameCamera.mSetAngles(0.5235988f, -kPrQuarterTurn, 0.0f, 0.0f);
    g_GameCamera.mSetTarget(500.0f, 0.0f, 0.0f, 0.0f);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    PrStepModels(o);
}

clsCursor& gCharaPromotionMarker() { return g_SubCursors[0]; }

void gCharaPromotionDestroy() {
    stcCharaPromotion* o = spCharaPromotion;
    if (o == nullptr) return;
    // The actors and marker are shared globals, so they are reset rather than freed; the recount
    // after them can then release their tables.
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    gCharaPromotionMarker().mReset();
    PrRecountAnimations();
    o->~stcCharaPromotion();
    tovMemFree(o);
    spCharaPromotion = nullptr;
}

// Builds the confirmation's texts and frame. PrUpdate2 and PrDraw2 both call it, so the clickable
// area matches what is drawn. A null object or character gives empty names.
stcPromotionConfirmBox gPromotionConfirmBox(const stcCharaPromotion* o, uint32_t language) {
    stcPromotionConfirmBox box{};
    const char* name = o != nullptr && o->mChara != nullptr ? o->mChara->name : "";
    char who[160];
    if (language == 0) std::snprintf(who, sizeof who, "%s %s", gGetTextOrEmpty(80545), name);
    else std::snprintf(who, sizeof who, "%s", name);
    gFormatMessageV(box.lines[0], sizeof box.lines[0], gGetTextOrEmpty(60108), who);
    gFormatMessageV(box.lines[1], sizeof box.lines[1], gGetTextOrEmpty(80543),
                    PrClassName(o != nullptr ? o->mCurrentRow : nullptr));
    gFormatMessageV(box.lines[2], sizeof box.lines[2], gGetTextOrEmpty(80544),
                    PrClassName(o != nullptr ? o->mNextRow : nullptr));
    int32_t a = std::max(gTextDisplayWidth(box.lines[0]), gTextDisplayWidth(box.lines[1]));
    a = std::max(a, gTextDisplayWidth(box.lines[2]) + 1);
    // Width follows the longest line, counted in display columns. A longest line of 20 gives 476
    // in language 2 and 260 in the others except 0. Language 0 rounds down to pairs and has a
    // minimum: 21 gives 24 x 10 + 44 = 284, while 15 gives 212 and is raised to 260.
    if (language == 2) box.width = 12 * a + 236;
    else if (language != 0) box.width = 12 * a + 20;
    else box.width = std::max(24 * (a / 2) + 44, 260);
    box.x = (960 - box.width) / 2;
    if (language != 0 && language != 2) {
        box.titleX = box.x + 10 + gGetTextWidth(box.lines[2], 1.0f) + (language == 4 || language == 5 ? 58 : 34);
    }
    return box;
}
