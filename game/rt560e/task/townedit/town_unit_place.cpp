// The town editor's placing steps: a resident or town NPC put down from its
// list (state 9), a placed person or object moved while the carry button
// is held (state 10), objects put down from stock (state 15), and the
// object preview at the cursor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/rt560e/task/townedit/town_list_input.h"

namespace {

uint32_t TownUnitLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool TownUnitNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// Cells are 12 units wide, and the cast drops the fraction: 35.9 / 12 = 2.99 gives cell 2.
int32_t TownCellOf(float p) { return static_cast<int32_t>(p / 12.0f); }
// Cell 2 gives 12 * 2 + 6 = 30. The sum is done in whole numbers, so one cell gives exactly the
// same float each time; mMoveUnitStep relies on that when it compares positions with ==.
float TownCellCentre(float p) { return static_cast<float>(12 * TownCellOf(p) + 6); }

// Shows the reason and plays the refusal sound but leaves mState alone, so after a refusal the
// player is still in the placing step.
void TownUnitRefuse(const int32_t colour[4], uint32_t text) {
    gEditScreenHooks().mMessage(colour, 60, gGetTextOrEmpty(text));
    gPlaySe(4);
}

void TownFollowCursor() {
    // The update comes first because it returns the height the camera target needs.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

void TownMoveCursor() {
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    // The copy is taken after the input call, so the drag works from the camera as that call left
    // it.
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
}

// A resident's marker 18 above its unit.
void TownMarkerFollows(clsTownEdit* e, clsCharacter* unit) {
    // A null unit, a unit without a marker and a unit of another kind are all passed over, so
    // callers need no checks of their own.
    if (unit == nullptr || unit->mIconPlayer == nullptr || e->mGetUnitKind(unit) != 1) return;
    unit->mIconPlayer->position[0] = unit->mPos[0];
    // Height grows downwards, hence the minus: a unit at y = -10 has its marker at -28.
    unit->mIconPlayer->position[1] = unit->mPos[1] - 18.0f;
    unit->mIconPlayer->position[2] = unit->mPos[2];
}

void TownPlaceHelp(int32_t x, int32_t y, int32_t w, const uint32_t* texts, int32_t rows) {
    // The height follows the row count: 2 rows give 68, 4 give 124 and 5 give 152. Callers pass a
    // y that keeps the lower edge at 477, for example 409 + 68 or 353 + 124, so a new row means
    // moving y up by 28.
    gDrawWindowFrame(x, y, 35, w, 28 * rows + 12, 7);
    for (int32_t i = 0; i < rows; ++i)
        gDrawText(x + 10, y + 6 + 28 * i, 20, g_UiColorBase, gGetTextOrEmpty(texts[i]), 7, 0);
}

// The list a person was chosen from.
uint8_t TownListOfKind(int32_t kind) {
    // Any kind but 1 and 2 falls back to the resident list. Cancelling and a successful placing
    // both return through here.
    return kind == 1 ? kTownEditNpcList : kind == 2 ? kTownEditRosterList : kTownEditResidentList;
}

}  // namespace

// ---- the object preview

void clsTownEdit::mSetupObjectPreview() {
    // The preview unit is reused for each kind of object, so the old one is released before its
    // state is reset and a new class is set.
    mObjectPreview.mRelease();
    mObjectPreview.mResetUnitState();
    const int32_t classId = gMapEditShopClass(gMapEditShopNth(g_MapEdit, mObjectKind, 1, 0));
    const int32_t found = gFindClassRowIndex(classId);
    // A class without a row falls back to row 0. The class id is then read back from the row
    // itself, so model and name come from the same row.
    const int32_t row = found >= 0 ? found : 0;
    const int32_t rows = g_CharacterDat.mRows != nullptr ? g_CharacterDat.mCount : 0;
    // Cleared before the early return, so an empty table leaves no name from the previous object
    // on screen.
    mObjectPreviewName[0] = 0;
    if (rows == 0) return;
    const uint8_t* bytes = g_CharacterDat.mRows[row].mBytes;
    mObjectPreview.mSetClass(Zant::Core::ReadU16(bytes + kCharDatClassId), 0, 0, false, true, false);
    // The name held to the buffer (the row's text may run to 62 characters).
    std::memcpy(mObjectPreviewName, bytes + kClassRowName, sizeof mObjectPreviewName - 1);
    // The copy fills all the bytes before this one, and a long name may leave no terminator among
    // them.
    mObjectPreviewName[sizeof mObjectPreviewName - 1] = 0;
    mObjectPreview.mSetColour(96, 96, 96, 80, 0);
    mObjectPreviewToCursor();
}

void clsTownEdit::mObjectPreviewToCursor() {
    // The preview snaps to the centre of the cursor's cell and takes that cell's stand height, the
    // same position mPlaceObjectStep passes to mCreateObject.
    const float x = TownCellCentre(g_Cursor.mPos[0]), z = TownCellCentre(g_Cursor.mPos[2]);
    mObjectPreview.mPos[0] = x;
    mObjectPreview.mPos[1] = gGetStandHeight(x, z);
    mObjectPreview.mPos[2] = z;
}

// ---- placing a person (state 9)

void clsTownEdit::mPlacePersonStep() {
    // Each frame looks up the chosen record again from the list position, then handles at most one
    // action: cancel, place, remove or start a carry, in that order. When the lookup fails, record
    // stays null and index -1; the decide button then just plays the refusal sound and the status
    // window is left out.
    const int32_t kind = mPlaceKind;
    stcCharaRecord* record = nullptr;
    int32_t index = -1;
    if (kind == 0) {
        const int32_t i = mResidentTop + mResidentCursor;
        // Both the list position and the entry found there are checked, because the entry is
        // itself an index into mResidents. With top 10 and cursor 3, entry 13 of the list names
        // the resident.
        if (i >= 0 && i < mResidentListCount && i < kTownResidents && mResidentList[i] < kTownResidents) {
            index = mResidentList[i];
            record = &mResidents[index];
        }
    } else if (kind == 1) {
        const int32_t i = mNpcTop + mNpcCursor;
        if (i >= 0 && i < mNpcListCount && i < kTownNpcs && mNpcList[i] < kTownNpcs) {
            index = mNpcList[i];
            record = &mNpcs[index];
        }
    }
    TownFollowCursor();
    // An open popup stops all input here, while the camera follow above and the help below keep
    // running.
    if (gEditScreenHooks().mPopupCount() == 0) {
        TownMoveCursor();
        // The pick follows the cursor move, so mPersonFound and mPersonUnderCursor describe the
        // cell the buttons below act on.
        mPickAtCursor(0);
        gReadCameraRotateInput();
        const int32_t cx = TownCellOf(g_Cursor.mPos[0]), cz = TownCellOf(g_Cursor.mPos[2]);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            gTownStopCursor();
            mState = TownListOfKind(kind);
            gSetDirectionInputMode(2);
        } else if (TownUnitNewly(g_DecideButton) || gTownScreenHooks().mMouseOverCursorCell()) {
            gDisableInputThisFrame();
            if (record == nullptr) {
                gPlaySe(4);
            } else if (mPersonFound != 0) {
                TownUnitRefuse(g_UiColorBlue, 20129);
            } else if (g_HexMap.mGetCellAttr(cx, cz) != 0) {
                TownUnitRefuse(g_UiColorBlue, 20216);
            } else if (gCountUnitsInCellAll(cx, cz, -1) >= 9) {
                // A cell holds nine units: with eight there the person becomes the ninth, with
                // nine the placing is refused.
                TownUnitRefuse(g_UiColorBlue, 20021);
            } else {
                // Set before the old unit is removed, so the change is recorded even if
                // mCreatePerson then fails.
                mModified = 1;
                // A person already standing elsewhere is moved: its old unit
                // goes first.
                if (gTownPlacedFlag(*record) != 0) mRemovePerson(mFindPersonOfRecord(record));
                // The list kinds 0 and 1 become unit kinds 1 and 2, and index is the row in
                // mResidents or mNpcs. A negative result means no unit was made.
                const int32_t p = mCreatePerson(kind == 0 ? 1 : 2, TownCellCentre(g_Cursor.mPos[0]), g_Cursor.mGroundY,
                                                TownCellCentre(g_Cursor.mPos[2]), 0, index);
                if (p < 0) {
                    TownUnitRefuse(g_UiColorBlue, 20097);
                } else {
                    // Under ZANT_TRACE_SCRIPTS: the class and the cell.
                    gTraceScriptStart("townedit person", 10000 * static_cast<int64_t>(record->classId) + 100 * cx + cz);
                    gPlaySe(1);
                    mState = TownListOfKind(kind);
                }
            }
        } else if (TownUnitNewly(5)) {
            gDisableInputThisFrame();
            gTownStopCursor();
            // Removing leaves mState as it is, so several people can be cleared in a row.
            if (mPersonFound != 0) {
                mModified = 1;
                mRemovePerson(mPersonUnderCursor);
                gPlaySe(3);
            }
        } else if (gIsButtonHeldRaw(6, 0) && mPersonFound != 0) {
            // The button is tested as held, not as newly pressed, so a carry also starts when the
            // cursor reaches a person with the button already down. mMoveUnitStep reads the two
            // return fields on release to come back here with direction mode 0.
            gSetEditorDirectionKeys(1);
            mMoveReturnState = kTownEditPlacePerson;
            mState = kTownEditMoveUnit;
            mModified = 1;
            mMoveReturnDirMode = 0;
            gSetDirectionInputMode(0);
        }
    }
    gTownScreenHooks().mDrawTopHelpBar(gGetTextOrEmpty(111014), g_UiColorBase);
    if (record != nullptr) gTownScreenHooks().mCharaStatusWindow(48, 321, record, 100);
    if (mPersonFound != 0) {
        const bool korean = TownUnitLanguage() == 3;
        static constexpr uint32_t kTownHelpRows[4] = {10620, 10117, 10618, 10002};
        // Position and width change together so that the right edge stays at 912: 700 + 212 or 724
        // + 188.
        TownPlaceHelp(korean ? 700 : 724, 353, korean ? 212 : 188, kTownHelpRows, 4);
    } else {
        const int32_t w = TownUnitLanguage() == 0 || TownUnitLanguage() == 2 ? 260 : 188;
        static constexpr uint32_t kTownHelpRows[2] = {10649, 10002};
        TownPlaceHelp(912 - w, 409, w, kTownHelpRows, 2);
    }
}

// ---- moving a unit (state 10)

bool gEditorStickStep(float* dx, float* dz) {
    int32_t sx = 0, sy = 0;
    gCursorStick(0, &sx, &sy);
    // A dead zone of radius 20: (12, 16) gives 400 and counts, (10, 15) gives 325 and does not. On
    // false dx and dz are left unwritten, so the caller's old values stand.
    if (sx * sx + sy * sy < 400) return false;
    int32_t yaw = gCameraYawDegrees(&g_GameCamera) % 360;
    // The remainder keeps the sign of the yaw, so -30 becomes 330.
    if (yaw < 0) yaw += 360;
    const float a = static_cast<float>(yaw) / 57.295776f;
    const int32_t option = gGetOption(16);
    // This is a divisor, so a smaller number is faster: a stick value of 120 gives a step of 3 at
    // 40, 2.4 at 50 and 2 at 60. Button 14 cuts it to 0.6 of that, so 40 becomes 24 and the step
    // 5.
    int32_t d = option == 2 ? 40 : option == 1 ? 50 : 60;
    if (gIsButtonHeldRaw(14, 0)) d = static_cast<int32_t>(static_cast<float>(d) * 0.6f);
    // The stick vector is turned by the yaw, with z running against the stick's y. At yaw 0 the
    // result is (fx, -fy); at yaw 90 it is (-fy, -fx).
    const float fx = static_cast<float>(sx) / static_cast<float>(d);
    const float fy = static_cast<float>(sy) / static_cast<float>(d);
    *dx = std::cos(a) * fx - std::sin(a) * fy;
    *dz = -(std::cos(a) * fy + std::sin(a) * fx);
    return true;
}

// Runs while a unit is carried. It does not pick again itself: the found flags and indices left by
// the step that began the carry go on naming the unit, even when the cursor passes over others.
void clsTownEdit::mMoveUnitStep() {
    gReadCameraRotateInput();
    // gEditorStickStep writes nothing inside its dead zone, so the old velocity has to be cleared
    // here for a centred stick to stop the cursor.
    if (g_Cursor.mMoveFramesLeft != 0) {
        g_Cursor.mVel[0] = 0.0f;
        g_Cursor.mVel[2] = 0.0f;
    }
    // 1. The stick moves the cursor, turned by the camera's yaw.
    gEditorStickStep(&g_Cursor.mVel[0], &g_Cursor.mVel[2]);
    const float sizes[2] = {static_cast<float>(g_HexMap.m_width), static_cast<float>(g_HexMap.m_height)};
    for (int32_t axis = 0; axis < 2; ++axis) {
        // Axis 0 is x and axis 1 is z; doubling the axis skips the height at index 1.
        float& pos = g_Cursor.mPos[axis * 2];
        float& vel = g_Cursor.mVel[axis * 2];
        // The limit lies inside the last cell: a width of 20 gives 12 * 19 + 11 = 239, while 240
        // would already be cell 20.
        const float most = 12.0f * (sizes[axis] - 1.0f) + 11.0f;
        const float next = pos + vel;
        if (next < 0.0f || next > most || !std::isfinite(next)) {
            // A step that would leave the map is dropped, not shortened: at 235 with velocity 6
            // and a limit of 239, the cursor stays at 235. The finite test is needed because NaN
            // passes both comparisons. A size of 0 makes the limit -1, so it is raised to 0 to
            // keep the clamp's bounds in order.
            pos = std::clamp(std::isfinite(pos) ? pos : 0.0f, 0.0f, std::max(most, 0.0f));
            vel = 0.0f;
        }
    }
    // 2. The carry button held: the unit follows the cursor.
    if (gIsButtonHeldRaw(6, 0)) {
        // An object under the cursor is taken before a person in the same cell. Object units
        // follow the persons in mUnits, hence the kTownPersons offset.
        const bool isObject = mObjectFound != 0 && mObjectUnderCursor >= 0 && mObjectUnderCursor < kTownObjectUnits;
        clsCharacter* unit = nullptr;
        if (isObject)
            unit = mUnits[kTownPersons + mObjectUnderCursor];
        else if (mPersonFound != 0 && mPersonUnderCursor >= 0 && mPersonUnderCursor < kTownPersons)
            unit = mUnits[mPersonUnderCursor];
        if (unit != nullptr) {
            const uint8_t stick = gGetStickAsButtons();
            // The stick is already moving the cursor, so it is kept from counting as direction
            // buttons while the facing is read; otherwise it would turn the unit as well. The
            // earlier setting is put back straight after.
            gSetStickAsButtons(0);
            const int32_t direction = gCameraReadDirection(false);
            gSetStickAsButtons(stick);
            if (direction >= 0) gSetUnitFacing(unit, direction);
            const int32_t cx = TownCellOf(g_Cursor.mPos[0]), cz = TownCellOf(g_Cursor.mPos[2]);
            const int32_t ux = TownCellOf(unit->mPos[0]), uz = TownCellOf(unit->mPos[2]);
            const int32_t units = gCountUnitsInCellAll(cx, cz, -1);
            bool personThere = false, otherPersonOnCentre = false;
            for (int32_t i = 0; i < kTownPersons; ++i) {
                const clsCharacter* p = mUnits[i];
                if (p == nullptr || TownCellOf(p->mPos[0]) != cx || TownCellOf(p->mPos[2]) != cz) continue;
                personThere = true;
                // The carried unit is left out, so a person does not block itself.
                if (p != unit && p->mPos[0] == TownCellCentre(g_Cursor.mPos[0]) && p->mPos[2] == TownCellCentre(g_Cursor.mPos[2]))
                    otherPersonOnCentre = true;
            }
            // Below eight units there is room for anything. With exactly eight, an object is kept
            // out if a person is among them, while a person may still come in as the ninth.
            const bool room = units < 8 || (units == 8 && !(isObject && personThere));
            // Nothing happens until the cursor reaches another cell. A person is also stopped by
            // someone standing on the centre; an object is not, and the person is lifted below.
            if (room && (cx != ux || cz != uz) && (isObject || !otherPersonOnCentre)) {
                // Kept because the cell being left needs its stand height worked out again after
                // the unit has gone.
                const float oldX = unit->mPos[0], oldZ = unit->mPos[2];
                unit->mPos[0] = TownCellCentre(g_Cursor.mPos[0]);
                unit->mPos[2] = TownCellCentre(g_Cursor.mPos[2]);
                unit->mPos[1] = g_Cursor.mGroundY;
                // The unit's cell is set from its new position before the heights and stacks of
                // both cells are rebuilt, since those depend on who is in each cell.
                gSetUnitCellFromPosition(unit);
                gUpdateCellStandHeightAt(oldX, oldZ);
                gUpdateCellStandHeightAt(unit->mPos[0], unit->mPos[2]);
                mRestackCell(ux, uz);
                mRestackCell(cx, cz);
                if (isObject) {
                    // Moving an object changes the height people stand at in both cells, so
                    // everyone in either one is set down again with the marker.
                    for (int32_t i = 0; i < kTownPersons; ++i) {
                        clsCharacter* p = mUnits[i];
                        if (p == nullptr) continue;
                        const int32_t px = TownCellOf(p->mPos[0]), pz = TownCellOf(p->mPos[2]);
                        if (!((px == ux && pz == uz) || (px == cx && pz == cz))) continue;
                        p->mPos[1] = gGetStandHeight(p->mPos[0], p->mPos[2]);
                        TownMarkerFollows(this, p);
                    }
                }
                TownMarkerFollows(this, unit);
            }
        }
        static constexpr uint32_t kTownHelpRows[2] = {10117, 10618};
        TownPlaceHelp(724, 409, 188, kTownHelpRows, 2);
    } else {
        // 3. Released: back where the move started.
        gSetEditorDirectionKeys(0);
        mState = mMoveReturnState;
        gSetDirectionInputMode(mMoveReturnDirMode);
        // mState now holds the return state. Object placing hid its preview when the carry began,
        // so it is moved to the cursor before being shown again; other states get the marker and
        // cursor back.
        if (mState == kTownEditPlaceObject) {
            mObjectPreviewToCursor();
            mObjectPreview.mSetVisible(1);
        } else {
            gSetEditorMarker(1);
            g_Cursor.mSetVisible(1);
        }
    }
    // 4.
    TownFollowCursor();
}

// ---- placing objects (state 15)

void clsTownEdit::mPlaceObjectStep() {
    const bool popup = gEditScreenHooks().mPopupCount() != 0;
    if (!popup) TownMoveCursor();
    // Pick and check come after the move and run even under a popup, so the help rows drawn below
    // match the current cell.
    mPickAtCursor(1);
    const int32_t code = mCheckObjectPlace();
    if (!popup) {
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(7);
            mState = kTownEditObjectList;
            gSetDirectionInputMode(2);
        } else if (TownUnitNewly(g_DecideButton) || gTownScreenHooks().mMouseOverCursorCell()) {
            gDisableInputThisFrame();
            static constexpr uint32_t kTownRefusals[7] = {0, 20104, 80334, 80335, 80336, 80317, 80320};
            if (code != 0) {
                // Code 0 means the object may be placed. The clamp keeps the index inside the
                // table: a code above 6 shows the last text, a negative one the first refusal.
                TownUnitRefuse(g_UiColorRed, kTownRefusals[std::clamp(code, 1, 6)]);
            } else {
                mModified = 1;
                const float x = TownCellCentre(g_Cursor.mPos[0]), z = TownCellCentre(g_Cursor.mPos[2]);
                // The stand height is read before the object exists, so it is set on top of what
                // the cell already holds.
                const int32_t o = mCreateObject(x, gGetStandHeight(x, z), z, mObjectKind, 1);
                if (o < 0) {
                    TownUnitRefuse(g_UiColorRed, 20104);
                } else {
                    if (mPersonFound != 0 && mPersonUnderCursor >= 0 && mUnits[mPersonUnderCursor] != nullptr) {
                        clsCharacter* person = mUnits[mPersonUnderCursor];
                        // The new object has raised the cell, so the person picked there is lifted
                        // to the new height. mState is unchanged, so more objects can follow.
                        person->mPos[1] = gGetStandHeight(person->mPos[0], person->mPos[2]);
                        TownMarkerFollows(this, person);
                    }
                    mRestackCell(TownCellOf(x), TownCellOf(z));
                    gPlaySe(1);
                }
            }
        } else if (TownUnitNewly(5)) {
            gDisableInputThisFrame();
            if (mObjectFound != 0 && mObjectUnderCursor >= 0) {
                mRemoveObject(mObjectUnderCursor);
                mModified = 1;
                gPlaySe(3);
            } else {
                gPlaySe(4);
            }
        } else if (gIsButtonHeldRaw(6, 0) && mObjectFound != 0) {
            mBeginUnitMove();
            // mMoveUnitStep shows the preview again when the button is released.
            mObjectPreview.mSetVisible(0);
        }
    }
    // Drawing.
    const uint32_t language = TownUnitLanguage();
    const int32_t w = language == 0 ? 284 : 332;
    gDrawWindowFrame(48, 27, 35, w, 97, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    static constexpr int32_t kTownPlaceTitle[4] = {64, 16, 16, 128};
    gDrawText(106, 33, 20, kTownPlaceTitle, gGetTextOrEmpty(10644), 7, 0);
    static constexpr int32_t kTownBand[4] = {32, 16, 12, 32};
    gDrawRect(52, 65, 34, w - 8, 21, kTownBand, 7);
    // The wider frame is 332 - 284 = 48 wider, and the heading moves right by that much; the stock
    // number below does the same, from 298 to 346.
    const int32_t shift = w == 332 ? 48 : 0;
    gDrawTextScaled((language == 3 ? 255 : 272) + shift, 67, 20, g_UiColorBase, gGetTextOrEmpty(10784), 0.7f, 0.7f, 7, 0);
    // A kind outside the stock table counts as 0, which also draws the name in the shade colour.
    const int32_t stock = mObjectKind >= 0 && mObjectKind < kTownStockKinds ? mStock[mObjectKind] : 0;
    gDrawText(58, 90, 20, stock > 0 ? g_UiColorBase : g_UiColorShade, mObjectPreviewName, 7, 0);
    static constexpr int32_t kTownPlaceWhite[4] = {128, 128, 128, 128};
    gDrawNumber(w == 332 ? 346 : 298, 96, 20, kTownPlaceWhite, stock, 7);
    const int32_t hw = language == 0 ? 260 : language == 2 ? 284 : 212;
    if (mObjectFound != 0) {
        static constexpr uint32_t kTownHelpRows[5] = {10718, 10629, 10117, 10618, 10002};
        TownPlaceHelp(912 - hw, 325, hw, kTownHelpRows, 5);
    } else {
        static constexpr uint32_t kTownHelpRows[2] = {10718, 10002};
        TownPlaceHelp(912 - hw, 409, hw, kTownHelpRows, 2);
    }
    mDrawObjectCount();
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40245), g_UiColorBase);
    // Cancelling above has already changed mState by now, and the preview then stays where it was.
    if (mState == kTownEditPlaceObject) mObjectPreviewToCursor();
    TownFollowCursor();
    gReadCameraRotateInput();
}
