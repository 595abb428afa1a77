// The map editor's objects: the object list (state 50), the placement test,
// the object placement screen (51), the removal of a placed object, and the
// stack levels of one cell.

#include <algorithm>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/screens/mapedit/map_place_common.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"

using namespace mapedit_place;

namespace {

// Lets the player choose an object from a stock list, shows a preview unit for it and puts it on
// the cell under the cursor. The list step keeps the chosen position in mSelStockPos and rebuilds
// the preview from it; the placement step tests that position, spawns the object and then recounts
// the cell's stack levels. Removal goes the other way: the unit is released, its stock is given
// back and the lists are closed up. The arrays of objects, kinds and marks run in parallel, so a
// slot number has to mean the same object in each of them.
constexpr int32_t kObjListRows = 9;
constexpr int32_t kObjStockCeiling = 99;
constexpr int32_t kObjClassLimit = 16;
constexpr size_t kObjShopName = 4, kObjShopLink = 2;
constexpr int32_t kObjCaption[4] = {64, 16, 16, 128};
constexpr int32_t kObjHeading[4] = {32, 16, 12, 32};

int32_t ObjListCount(clsMapEdit* e) {
    // Rows are asked for by position until the first null, so the list has to be gapless;
    // kMapEditStockSlots bounds the search because a position also indexes mStock.
    int32_t n = 0;
    while (n < kMapEditStockSlots && gMapEditShopNth(e, n, 1, 0) != nullptr) ++n;
    return n;
}

int32_t ObjLink(const stcMapEditShopData* row) {
    // The link is a 16-bit value at byte 2 of the row; a missing row reads as 0 and so stays under
    // the limit of 10000 that both screens and the placement test compare with.
    return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kObjShopLink) : 0;
}

int32_t ObjStock(const clsMapEdit& e, int32_t position) {
    // A position outside the stock table counts as no stock, which makes the placement test answer
    // 3 instead of reading past mStock.
    return position >= 0 && position < kMapEditStockSlots ? e.mStock[position] : 0;
}

// The preview taken down: no cell marker, the preview unit released.
void ObjTakeDownPreview(clsMapEdit* e) {
    gSetEditorMarker(0);
    // The unit is released only while active, but its state and the active flag are cleared either
    // way, so taking down a preview twice does no harm.
    if (e->mObjectGhost.mIsActive()) e->mObjectGhost.mRelease();
    e->mObjectGhost.mResetUnitState();
    e->mObjectGhost.mActive = 0;
}

// The preview rebuilt for the list position.
void ObjRebuildPreview(clsMapEdit* e, int32_t position) {
    // The position is stored first because mSetupObjectGhost takes no argument and the choice has
    // to reach it through the editor.
    e->mSelStockPos = position;
    e->mSetupObjectGhost();
}

int32_t ObjLanguageWidth() {
    // Width of the key window in 24-pixel steps, by language column: 12 gives a left edge of 892 -
    // 288 = 604, 10 gives 652. The pointer test and the drawing both use it, so they must keep the
    // same formula.
    static constexpr int32_t kE[4] = {12, 12, 11, 10};
    return kE[PlLanguageColumn()];
}

}  // namespace

void clsMapEdit::mRestackCell(int32_t x, int32_t z) {
    clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
    // The counts are clamped to the array sizes, so a count out of range cannot lead the loops
    // past the lists.
    const int32_t counts[3] = {std::clamp<int32_t>(mCharacterCount, 0, kMapEditCharacters),
                               std::clamp<int32_t>(mGeoSymbolCount, 0, kMapEditGeoSymbols),
                               std::clamp<int32_t>(mObjectCount, 0, kMapEditObjects)};
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < counts[k]; ++i) {
            clsCharacter* unit = lists[k][i];
            if (!PlUnitOnCell(unit, x, z)) continue;
            // The editor's units at or below it, itself left out.
            int32_t below = 0;
            // All three lists are searched, since characters, geo symbols and objects share one
            // stack. Height grows towards smaller y: units at y 0, -12 and -24 get levels 0, 1 and
            // 2. Two units at the same y count each other.
            for (int32_t kk = 0; kk < 3; ++kk)
                for (int32_t j = 0; j < counts[kk]; ++j) {
                    const clsCharacter* other = lists[kk][j];
                    if (other != unit && PlUnitOnCell(other, x, z) && other->mPos[1] >= unit->mPos[1]) ++below;
                }
            // Only pileLevel is written; the heights must already be final when this runs, because
            // the level is derived from them.
            unit->mPlacement.pileLevel = static_cast<uint8_t>(below);
        }
    }
}

void clsMapEdit::mMoveObjectGhost() {
    // Without an active preview there is nothing to move, so callers need not check first.
    if (!mObjectGhost.mIsActive()) return;
    const float x = g_Cursor.mPos[0], z = g_Cursor.mPos[2];
    mObjectGhost.mPos[0] = x;
    mObjectGhost.mPos[2] = z;
    // The stand height is taken at the cursor's own position, before the preview is snapped to the
    // centre of its cell.
    mObjectGhost.mPos[1] = gGetStandHeight(x, z);
    gSnapToCellCentre(&mObjectGhost);
}

// ---- removal

void gMapEditRemoveObject(clsMapEdit* e, int32_t slot) {
    if (e == nullptr || slot < 0 || slot >= kMapEditObjects || e->mObjects[slot] == nullptr) return;
    clsCharacter* unit = e->mObjects[slot];
    // Position and heights are copied out now because the unit is released below, while the units
    // above it can be lowered only at the end.
    const float x = unit->mPos[0], z = unit->mPos[2], second = unit->mGroundY, lift = unit->mClassHeight;
    if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
    unit->mRelease();
    e->mObjects[slot] = nullptr;
    // The kind must be read before the arrays shift, since afterwards this slot holds the next
    // object's kind. The returned piece is dropped if the stock already stands at 99.
    const int32_t kind = e->mObjectKinds[slot];
    if (kind >= 0 && kind < kMapEditStockSlots && e->mStock[kind] < kObjStockCeiling) ++e->mStock[kind];
    if (e->mObjectCount > 1) {
        // The marks of characters, geo symbols and objects lie in one array in that order, so the
        // objects' part begins after the other two.
        uint32_t* marks = e->mPieceMarks + kMapEditCharacters + kMapEditGeoSymbols;
        // The later slots move down by one to keep the list gapless: with slots 0-4 filled,
        // removing 2 brings 3 and 4 to 2 and 3. Slot numbers held from before the call may
        // therefore name another object afterwards.
        for (int32_t i = slot; i + 1 < kMapEditObjects; ++i) {
            e->mObjects[i] = e->mObjects[i + 1];
            marks[i] = marks[i + 1];
            e->mObjectKinds[i] = e->mObjectKinds[i + 1];
        }
        e->mObjects[kMapEditObjects - 1] = nullptr;
        marks[kMapEditObjects - 1] = 0;
        e->mObjectKinds[kMapEditObjects - 1] = 0;
    }
    if (e->mObjectCount > 0) --e->mObjectCount;
    // Comes last, when the removed unit is no longer in the list, and uses the values saved before
    // its release.
    gMapEditLowerUnitsAbove(x, z, second, lift);
}

// ---- the placement test

int32_t gMapEditObjectPlaceTest(clsMapEdit* e, int32_t position) {
    // Returns 0 if the object may be placed, otherwise the code of the first rule that fails. The
    // order decides which message the player sees, and the placement screen turns codes 1-8 into
    // texts by position, so a new code needs a matching entry there.
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    const stcMapEditShopData* row = gMapEditShopNth(e, position, 1, 0);
    const int32_t classId = gMapEditShopClass(row);
    if (e->mObjectCount >= kMapEditObjects) return 1;
    if (PlAnyMarkerOnCell(*e, x, z) || PlCellBlocked(x, z)) return 2;
    if (ObjStock(*e, position) <= 0) return 3;
    // One entry per object slot is enough, as a class is added only when it is not yet in the
    // array.
    int32_t classes[kMapEditObjects];
    int32_t distinct = 0;
    bool present = false;
    for (const clsCharacter* unit : e->mObjects) {
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        const int32_t c = unit->mRecord->classId;
        if (c == classId) present = true;
        if (std::find(classes, classes + distinct, c) == classes + distinct) classes[distinct++] = c;
    }
    // A seventeenth class is refused, but another object of one of the 16 classes already on the
    // map is still allowed.
    if (distinct >= kObjClassLimit && !present) return 4;
    if (PlCellWithoutGround(x, z)) return 5;
    // Counts the cell before the new object is added: nine or more units always refuse it, and
    // exactly eight refuse it only if one of them is an editor character. Eight without a
    // character still pass.
    const int32_t units = gCountUnitsInCellAll(x, z, -1);
    if (units > 8) return 6;
    bool character = false;
    for (const clsCharacter* c : e->mCharacters) character = character || PlUnitOnCell(c, x, z);
    if (units == 8 && character) return 7;
    if (e->mLayoutKind == 1 && ObjLink(row) >= 10000) return 8;
    // The touch test applies only to English and French, and runs last because the other rules are
    // cheaper to answer.
    if (PlEnglishOrFrench() && e->mObjectTouchesSameKind(x, g_Cursor.mPos[1], z, classId, -1) != 0) return 9;
    return 0;
}

// ---- state 50: the object list

void gMapEditObjectListStep(clsMapEdit* e) {
    const int32_t count = ObjListCount(e);
    const int32_t ew = ObjLanguageWidth();
    const int32_t shown = std::min(count, kObjListRows);
    if (!PlPopupOpen()) {
        const bool clicked = gMapEditListStep(&e->mObjListCursor, &e->mObjListTop, count, kObjListRows, 48, 332, 90,
                                              332, 65, 28 * shown + 31);
        int32_t hint = -1;
        if (gEditLeftDown()) {
            int32_t mx = 0, my = 0;
            gCursorServices().mMousePosition(&mx, &my);
            if (mx >= 892 - 24 * ew && mx < 912 && my >= 387 && my < 471) hint = (my - 387) / 28;
        }
        e->mSelStockPos = e->mObjListTop + e->mObjListCursor;
        // Runs on every step without a popup, even when the cursor has not moved, so the preview
        // always matches the selected row.
        ObjRebuildPreview(e, e->mSelStockPos);
        if (gEditCancelPressed() || hint == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            PlBackFromList(e, 50);
            ObjTakeDownPreview(e);
            return;
        }
        // Going on to placement is the one way out that keeps the preview, since state 51 moves it
        // with the cursor. With an empty list decide does nothing.
        if ((PlNewly(g_DecideButton) || clicked || hint == 1) && count > 0) {
            gDisableInputThisFrame();
            e->mModified = 1;
            gPlaySe(1);
            e->mState = 51;
            gSetDirectionInputMode(0);
            return;
        }
        if (PlNewly(10)) {
            gDisableInputThisFrame();
            e->mState = 10;
            gPlaySe(2);
            ObjTakeDownPreview(e);
            return;
        }
        if (PlNewly(13) || hint == 0) {
            gDisableInputThisFrame();
            gPlaySe(2);
            // Chooses between the targets of two placement menu rows: an ordinary layout goes to
            // state 7 with its selections cleared, another layout kind to the markers with kind 0.
            if (e->mLayoutKind != 0) {
                e->mMarkerKind = 0;
                e->mState = 43;
                gSetDirectionInputMode(0);
            } else {
                e->mSelPart = -1;
                e->mSelGeoPanel = -1;
                e->mState = 7;
            }
            ObjTakeDownPreview(e);
            return;
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, 284, 28 * shown + 69, 7);
    gDrawWindowPanelSkin3(48, 61, 35, 284);
    gDrawText(PlLanguageColumn() == 1 ? 82 : 106, 33, 35, kObjCaption, gGetTextOrEmpty(10644), 7, 0);
    static constexpr int32_t kGrey[4] = {128, 128, 128, 128};
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    if (count > 0) gDrawNumber(310, 43, 35, kGrey, e->mObjListTop + e->mObjListCursor + 1, 0);
    gDrawRect(52, 65, 34, 276, 21, kObjHeading, 7);
    gDrawTextScaled(gGetLanguageInfo()->mTextLanguage == 3 ? 255 : 272, 67, 35, g_UiColorBase,
                    gGetTextOrEmpty(10784), 0.7f, 0.7f, 7, 0);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t at = e->mObjListTop + i;
        const stcMapEditShopData* row = gMapEditShopNth(e, at, 1, 0);
        if (row == nullptr) break;
        // Shading is only a hint: a shaded row can still be chosen, and the placement test then
        // refuses it with code 3 or 8.
        const bool grey = ObjStock(*e, at) < 1 || (e->mLayoutKind == 1 && ObjLink(row) >= 10000);
        gDrawText(58, 90 + 28 * i, 35, grey ? g_UiColorShade : g_UiColorBase,
                  reinterpret_cast<const char*>(row->mBytes + kObjShopName), 7, 0);
        gDrawNumber(308, 102 + 28 * i, 35, kWhite, ObjStock(*e, at), 0);
    }
    if (count > 0) gDrawCursorArrow(58, 86 + 28 * e->mObjListCursor, 35, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(58, 65, 284, 28 * shown + 31, e->mObjListTop, shown, count);
    gDrawWindowFrame(892 - 24 * ew, 381, 35, 24 * ew + 20, 96, 7);
    static constexpr uint32_t kHints[3] = {10650, 10001, 10002};
    for (int32_t i = 0; i < 3; ++i)
        gDrawText(902 - 24 * ew, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    gMapEditDrawObjectCountBox(e);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40299), g_UiColorBase);
}

// ---- state 51: placing objects

void gMapEditObjectPlaceStep(clsMapEdit* e) {
    // 1.
    e->mObjectSelected = 0;
    e->mSelObject = -1;
    // 2.
    if (!PlPopupOpen()) PlMoveCursorByCells();
    // 3.
    e->mSelectUnderCursor(1);
    // Tested after the cursor has moved, so the result belongs to the cell the player sees, though
    // it is used only when decide is pressed.
    const int32_t r = gMapEditObjectPlaceTest(e, e->mSelStockPos);
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    // 4.
    if (!PlPopupOpen()) {
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(7);
            e->mState = 50;
            gSetDirectionInputMode(2);
            PlStopCursorMotion();
        } else if (PlDecideOnCursor()) {
            gDisableInputThisFrame();
            PlStopCursorMotion();
            // Indexed by the test result minus 1, so result 3 gives 80335. Result 9 has a message
            // of two texts and is caught before the lookup.
            static constexpr uint32_t kTexts[9] = {20104, 80334, 80335, 80336, 80337, 80317, 80320, 80338, 0};
            if (r == 9) {
                PlRefuse2(80273, 80274);
            } else if (r != 0) {
                PlRefuse(kTexts[r - 1]);
            } else {
                // One cell is 12 world units wide, hence 12 * x and 12 * z below; the height loses
                // its fraction here.
                const int32_t height = static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]));
                const int32_t slot = e->mSpawnObject(12 * x, height, 12 * z, e->mSelStockPos, 1);
                if (slot < 0) {
                    PlRefuse(20104);
                } else {
                    // A selected character on this cell is set to the cell's stand height, which
                    // is read again after the spawn, and its icon follows at the fixed lift.
                    if (e->mCharacterSelected != 0 && e->mSelCharacter >= 0) {
                        clsCharacter* c = e->mCharacters[e->mSelCharacter];
                        if (c != nullptr && PlUnitOnCell(c, x, z)) {
                            c->mPos[1] = c->mGroundY = gGetCellStandHeight(x, z);
                            if (c->mIconPlayer != nullptr)
                                c->mIconPlayer->mSetPositionXYZ(c->mPos[0], c->mPos[1] - PlkIconLift, c->mPos[2], 0);
                        }
                    }
                    // Must follow the character's height change, because the stack levels are
                    // counted from the heights.
                    e->mRestackCell(x, z);
                    gPlaySe(1);
                }
            }
        } else if (PlNewly(5)) {
            gDisableInputThisFrame();
            e->mSelectUnderCursor(0);
            if (e->mObjectSelected != 0 && e->mSelObject >= 0) {
                // Passes the slot found by the fresh selection just above; the next step clears
                // mSelObject, so the number is not kept after the lists have shifted.
                gMapEditRemoveObject(e, e->mSelObject);
                gPlaySe(3);
            } else {
                gPlaySe(4);
            }
        } else if (gIsButtonHeldRaw(6, 0)) {
            e->mSelectUnderCursor(0);
            if (e->mObjectSelected != 0) {
                // The return state and input mode are stored for the carry state, so that it can
                // lead back to this screen.
                e->mCarryReturnState = 51;
                e->mState = kMapEditCarry;
                e->mCarryReturnInputMode = 0;
                gSetDirectionInputMode(0);
                PlStopCursorMotion();
                e->mObjectGhost.mSetVisible(0);
                gSetEditorDirectionKeys(1);
            }
        }
    }
    // 5.
    const bool french = PlLanguageColumn() == 1;
    const int32_t w = french ? 332 : 284;
    gDrawWindowFrame(48, 27, 35, w, 97, 7);
    gDrawWindowPanelSkin3(48, 61, 35, w);
    gDrawText(106, 33, 35, kObjCaption, gGetTextOrEmpty(10644), 7, 0);
    gDrawRect(52, 65, 34, w - 8, 21, kObjHeading, 7);
    gDrawTextScaled(french ? 320 : gGetLanguageInfo()->mTextLanguage == 3 ? 255 : 272, 67, 35, g_UiColorBase,
                    gGetTextOrEmpty(10784), 0.7f, 0.7f, 7, 0);
    const stcMapEditShopData* row = gMapEditShopNth(e, e->mSelStockPos, 1, 0);
    const int32_t stock = ObjStock(*e, e->mSelStockPos);
    if (row != nullptr)
        gDrawText(58, 90, 35, stock > 0 ? g_UiColorBase : g_UiColorShade,
                  reinterpret_cast<const char*>(row->mBytes + kObjShopName), 7, 0);
    static constexpr int32_t kGrey[4] = {128, 128, 128, 128};
    gDrawNumber(french ? 346 : 298, 96, 35, kGrey, stock, 0);
    const int32_t kw = PlLanguageColumn() == 0 ? 236 : french ? 284 : 212;
    // Five key texts with an object under the cursor, two without. Both windows end at y 477: 325
    // + 152 and 409 + 68.
    if (e->mObjectSelected != 0) {
        gDrawWindowFrame(912 - kw, 325, 35, kw, 152, 7);
        static constexpr uint32_t kKeys[5] = {10718, 10629, 10117, 10618, 10002};
        for (int32_t i = 0; i < 5; ++i)
            gDrawText(922 - kw, 331 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kKeys[i]), 7, 0);
    } else {
        gDrawWindowFrame(912 - kw, 409, 35, kw, 68, 7);
        gDrawText(922 - kw, 415, 35, g_UiColorBase, gGetTextOrEmpty(10718), 7, 0);
        gDrawText(922 - kw, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    }
    gMapEditDrawCursorInfo(e);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40246), g_UiColorBase);
    // Done after the input and also while a popup is open, so the preview takes the cursor's final
    // position of this step.
    e->mMoveObjectGhost();
    PlFollowCursor();
    gReadCameraRotateInput();
}
