// The town editor's part placement (state 12): the chosen part shown
// translucent at the cursor, raised, turned and put down; and the move of a
// placed part (state 13) with the units riding on it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_parts.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/townedit/town_edit.h"

namespace {

// Runs one step of the placement screen or of a part move, reading input, changing the town and
// drawing the result. In placement the cell under the cursor decides the mode: over free ground
// the input works on the preview, over a placed part it works on that part. The chosen row,
// rotation and raise are shared by the preview, the test and the final placement, so what is shown
// is what gets tested and put down. A move lasts while button 6 is held and is settled on release,
// when the part either takes the new place or its riders are shifted back.
constexpr int32_t kPlacePreviewRow = 16;
constexpr int32_t kPlaceRaiseMost = 84;
constexpr size_t kPlaceCategoryKey = 2;
constexpr size_t kPlaceCategoryName = 6;
constexpr size_t kPlaceNameBytes = 64;

int32_t PlaceCell(float p) { return gTruncToCell(p); }
// Used for inputs that act once for a press, such as a turn or a placement; PlaceDown also accepts
// a button that is merely held and serves the raising.
bool PlaceNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool PlaceDown(int32_t button) { return gIsButtonPressed(button, 0) != 0 || gIsButtonHeldRaw(button, 0); }

// Clears the drift and the drag, so the cursor does not glide on when the screen is left or
// entered again.
void PlaceStopCursor() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}

// A stick counts from a deflection of 30 on either axis, so small movements around the centre do
// not start a move.
bool PlaceStickPushed() {
    for (int32_t stick = 0; stick < 2; ++stick)
        if (std::abs(gGetStickX(stick, 0)) >= 30 || std::abs(gGetStickY(stick, 0)) >= 30) return true;
    return false;
}

const uint8_t* PlaceCategoryRow(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_MapEditCategoryData.mCount))
        return nullptr;
    return g_MapEditCategoryData.mRows[row].mBytes;
}

int32_t PlaceKeyOfRow(int32_t row) {
    const uint8_t* r = PlaceCategoryRow(row);
    return r != nullptr ? Zant::Core::ReadU16(r + kPlaceCategoryKey) : -1;
}

int32_t PlaceDefinitionOfKey(int32_t key) {
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = g_HexMap.mPartRecord(i);
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == key) return i;
    }
    return -1;
}

// The extents of the chosen part at a rotation; false without a definition.
bool PlaceExtents(int32_t row, int32_t rotation, int32_t* ex, int32_t* ez) {
    const int32_t key = PlaceKeyOfRow(row);
    if (key < 0 || PlaceDefinitionOfKey(key) < 0) return false;
    const int32_t w = gMapEditPartSizeX(g_MapEdit, key), d = gMapEditPartSizeZ(g_MapEdit, key);
    if (w <= 0 || d <= 0) return false;
    // A quarter turn swaps width and depth: a part of 2 by 4 covers 4 by 2 at 90 and 270. On
    // failure the outputs keep the values the caller gave them.
    const bool sideways = rotation == 90 || rotation == 270;
    *ex = sideways ? d : w;
    *ez = sideways ? w : d;
    return true;
}

// The first placed slot whose rectangle holds the cell; -1 none.
int32_t PlacePartAt(int32_t cx, int32_t cz) {
    const int32_t placed = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    for (int32_t s = 0; s < placed; ++s) {
        const stcMapPartSlot& slot = g_HexMap.m_partSlots[s];
        if (slot.firstX <= cx && cx < slot.endX && slot.firstZ <= cz && cz < slot.endZ) return s;
    }
    return -1;
}

void PlaceMeshColour(int32_t slot, float r, float g, float b, float a) {
    // The range test lets callers pass -1 for no part without checking first.
    if (slot < 0 || slot >= kPartMeshCapacity) return;
    float* c = g_HexMap.m_partMeshes[slot].mColour;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void PlaceAllMeshesPlain() {
    const int32_t placed = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity);
    for (int32_t i = 0; i < placed; ++i) PlaceMeshColour(i, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Runs through a cycle of 60 frames between 1.0 and 0.5: frame 0 gives 1.0, frame 30 gives 0.5 and
// frame 45 gives 0.75.
float PlacePulse() {
    const int32_t f = static_cast<int32_t>(g_GameWork.playFrames % 60);
    return static_cast<float>(std::abs(f - 30)) / 60.0f + 0.5f;
}

// The placed parts overlapping the rectangle pulse; the others plain.
void PlaceTintOverlaps(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t except) {
    const int32_t placed = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity);
    const float v = PlacePulse();
    for (int32_t i = 0; i < placed; ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        const bool over = i != except && s.firstX < x1 && x0 < s.endX && s.firstZ < z1 && z0 < s.endZ;
        // Lowering green and blue while red stays full makes a blocking part pulse towards red.
        if (over)
            PlaceMeshColour(i, 1.0f, v, v, 1.0f);
        else
            PlaceMeshColour(i, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

struct stcPlaceBoxVertex {
    float x, y, z;
    float normal[4];
    uint8_t colour[4];
    float u, v;
};
// The vertices are written directly into the array's memory, so a different size would shift each
// one after the first.
static_assert(sizeof(stcPlaceBoxVertex) == stcVertexArray::kVertexSize);

// Remembers the part under the cursor from the previous step, so its colour can be restored once
// the cursor has left it.
int32_t g_TownPlacePrevPart = -1;

}  // namespace

// ---- the preview

void clsTownEdit::mSetupPreview(int32_t rotation) {
    const int32_t index = PlaceDefinitionOfKey(PlaceKeyOfRow(mPartRow));
    if (index < 0) return;
    const uint16_t ids[1] = {static_cast<uint16_t>(index)};
    gLoad3DFileRows(10, kPlacePreviewRow, 1, ids, 0);
    gBuildModelRow(kPlacePreviewRow);
    mPreviewMesh.mInit();
    mPreviewMesh.mRotation[0] = 0.0f;
    // Turns degrees into radians.
    mPreviewMesh.mRotation[1] = static_cast<float>(rotation) / 57.295776f;
    mPreviewMesh.mRotation[2] = 0.0f;
    mPreviewMesh.mSetupByIndex(kPlacePreviewRow, 0);
    // A foot of the kind-2 layout reaches the raised base; any other foot
    // stays 12 below the base whatever the raise.
    gFitEditorPartFeet(kPlacePreviewRow, 0, static_cast<float>(mPartRaise + 12), 12.0f);
    const int32_t set = mTextureSet(), entry = mTextureVariant();
    const bool known = set >= 0 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    mPreviewMesh.mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
    mPlacePreview(rotation);
}

// Puts the preview on the rectangle centred on the cursor cell and moves the box along if it is
// shown. Without a usable definition only the colour changes.
void clsTownEdit::mPlacePreview(int32_t rotation) {
    float* c = mPreviewMesh.mColour;
    c[0] = c[1] = c[2] = 0.75f;
    c[3] = 0.67f;
    int32_t ex = 0, ez = 0;
    if (!PlaceExtents(mPartRow, rotation, &ex, &ez)) return;
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    const int32_t x0 = mCentredCorner(cx, ex), z0 = mCentredCorner(cz, ez);
    const int32_t x1 = x0 + ex, z1 = z0 + ez;
    // The model turns about its own origin, so the origin must sit on a different corner for each
    // rotation: x0, z0 at 0; x0, z1 at 90; x1, z1 at 180; and x1, z0 at 270. With a fixed corner
    // the turned model would lie beside its rectangle.
    const int32_t mx = rotation == 0 || rotation == 90 ? x0 : x1;
    const int32_t mz = rotation == 0 || rotation == 270 ? z0 : z1;
    mPreviewMesh.mPosition[0] = static_cast<float>(mx * 12);
    // Negative is up, so a raise of 12 puts the preview at -24.5.
    mPreviewMesh.mPosition[1] = -12.5f - static_cast<float>(mPartRaise);
    mPreviewMesh.mPosition[2] = static_cast<float>(mz * 12);
    mPreviewMesh.mVisible = 1;
    if (mShowBox != 0) {
        // The box edges are kept in cells here and become world units in mRebuildBoxMarks.
        mBoxX0 = static_cast<float>(x0);
        mBoxY = -0.5f;
        mBoxZ0 = static_cast<float>(z0);
        mBoxX1 = static_cast<float>(x1);
        mBoxZ1 = static_cast<float>(z1);
        mRebuildBoxMarks();
    }
}

void clsTownEdit::mRebuildBoxMarks() {
    auto* out = static_cast<stcPlaceBoxVertex*>(mBoxMarks.mGetVertexData());
    // Six vertices are needed for the rectangle; with less room nothing is drawn rather than a
    // part of it.
    if (out == nullptr || mBoxMarks.mCapacity < 6) {
        mBoxMarks.mSetCount(0);
        return;
    }
    const float x0 = mBoxX0 * 12.0f, z0 = mBoxZ0 * 12.0f, x1 = mBoxX1 * 12.0f, z1 = mBoxZ1 * 12.0f;
    const float corners[6][2] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (int32_t i = 0; i < 6; ++i) {
        out[i] = stcPlaceBoxVertex{};
        out[i].x = corners[i][0];
        out[i].y = mBoxY;
        out[i].z = corners[i][1];
        out[i].colour[0] = out[i].colour[1] = out[i].colour[2] = 0x80;
        out[i].colour[3] = 0x40;
        out[i].u = out[i].v = 0.5f;
    }
    mBoxMarks.mSetCount(6);
}

// ---- placement screen (state 12)

void clsTownEdit::mPlacePartStep() {
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    // 1.
    const int32_t under = PlacePartAt(cx, cz);
    if (under != g_TownPlacePrevPart) PlaceMeshColour(g_TownPlacePrevPart, 1.0f, 1.0f, 1.0f, 1.0f);
    g_TownPlacePrevPart = under;
    // This must be set before mCanPlaceNewPart is called, which reads it to refuse a cell that is
    // already covered.
    mPartUnderCursor = static_cast<int16_t>(under);
    mPartFound = under >= 0 ? 1 : 0;
    // 2.
    int32_t ex = 1, ez = 1;
    const bool known = PlaceExtents(mPartRow, mPartRotation, &ex, &ez);
    const int32_t x0 = mCentredCorner(cx, ex), z0 = mCentredCorner(cz, ez);
    const int32_t check = known ? mCanPlaceNewPart(x0, z0, ex, ez) : 2;
    // 3.
    bool held = false;
    if (gEditScreenHooks().mPopupCount() == 0) {
        if (PlaceNewly(g_DecideButton)) {
            if (check != 0) {
                gEditScreenHooks().mMessage(g_UiColorRed, 60, gGetTextOrEmpty(check == 1 ? 20104 : 80334));
                gPlaySe(4);
            } else {
                mModified = 1;
                // The corner passed here is the one just tested, so the part is put down on the
                // tested rectangle.
                mAddPart(x0, z0, 0);
                gPlaySe(1);
            }
        }
        // While button 6 is held, the directions raise and turn instead of steering, which is why
        // the cursor is not moved further down.
        if (gIsButtonHeldRaw(6, 0)) {
            held = true;
            mModified = 1;
            gSetEditorDirectionKeys(1);
            gSetDirectionInputMode(0);
            if (under < 0) {
                bool changed = false;
                if (PlaceDown(3)) {
                    // The raise goes in steps of 6 from 0 to 84; at 84 the value stays and only
                    // the sound plays.
                    if (mPartRaise + 6 <= kPlaceRaiseMost) mPartRaise += 6;
                    gPlaySe(2);
                    changed = true;
                } else if (PlaceDown(1) && mPartRaise > 5) {
                    mPartRaise -= 6;
                    gPlaySe(2);
                    changed = true;
                }
                if (PlaceNewly(2)) {
                    mPartRotation = (mPartRotation + 90) % 360;
                    gPlaySe(2);
                    changed = true;
                } else if (PlaceNewly(0)) {
                    // Adding 270 is a quarter turn back without a negative value: 0 becomes 270.
                    mPartRotation = (mPartRotation + 270) % 360;
                    gPlaySe(2);
                    changed = true;
                }
                // One setup covers both a new raise and a new rotation from the same step.
                if (changed) mSetupPreview(mPartRotation);
            } else {
                bool worked = false;
                if (PlaceNewly(2)) {
                    mRotatePart(under, 90);
                    worked = true;
                } else if (PlaceNewly(0)) {
                    mRotatePart(under, -90);
                    worked = true;
                }
                if (PlaceDown(3)) {
                    mRaisePart(under, 6);
                    worked = true;
                } else if (PlaceDown(1)) {
                    mRaisePart(under, -6);
                    worked = true;
                } else if (PlaceStickPushed()) {
                    // The move takes over from the next step, so this one ends at once and the
                    // rest of its input is dropped.
                    mStartPartMove(under);
                    gDisableInputThisFrame();
                    return;
                }
                // A fresh press takes the settings only if no turn or raise happened in the same
                // step.
                if (!worked && PlaceNewly(6)) {
                    mTakePartSettings(under);
                    gPlaySe(1);
                }
            }
        } else {
            gSetEditorDirectionKeys(0);
        }
        if (gEditCancelPressed()) {
            gPlaySe(7);
            // The tints are undone before the return, because the drawing code below no longer
            // runs for this step.
            PlaceMeshColour(under, 1.0f, 1.0f, 1.0f, 1.0f);
            mState = kTownEditPartList;
            mSetupPreview(mPartRotation);
            gSetEditorMarker(0);
            g_Cursor.mSetVisible(0);
            PlaceStopCursor();
            PlaceAllMeshesPlain();
            gSetDirectionInputMode(2);
            return;
        }
        if (PlaceNewly(5)) {
            if (under < 0) {
                gPlaySe(4);
            } else {
                mModified = 1;
                // The removal resets mPartUnderCursor, and the later parts take new slot numbers,
                // so the local index is out of date from here on.
                mRemovePartAtCursor(cx, cz);
                gPlaySe(3);
            }
        }
        if (!held) {
            gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
            const clsGameCamera camera = g_GameCamera;
            g_Cursor.mMouseDrag(&camera);
        }
    }
    // 4.
    mDrawPlaceWindows(check);
    // 5.
    if (known && mPartUnderCursor < 0)
        PlaceTintOverlaps(x0, z0, x0 + ex, z0 + ez, -1);
    else
        PlaceAllMeshesPlain();
    // 6.
    if (mPartUnderCursor < 0) {
        g_Cursor.mSetVisible(0);
        gSetEditorMarker(0);
        mPlacePreview(mPartRotation);
    } else {
        g_Cursor.mSetVisible(1);
        gSetEditorMarker(1);
        float* c = mPreviewMesh.mColour;
        c[0] = c[1] = c[2] = 0.75f;
        // The preview is hidden through its alpha while its mesh stays set up; mPlacePreview gives
        // it 0.67 again on free ground.
        c[3] = 0.0f;
        mBoxMarks.mSetCount(0);
        // This has to follow the plain colouring above, which would otherwise wipe out the pulse.
        PlaceMeshColour(mPartUnderCursor, 1.0f, 1.0f, 1.0f, PlacePulse());
    }
    // 7.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
    gReadCameraRotateInput();
}

void clsTownEdit::mDrawPlaceWindows(int32_t check) const {
    gDrawWindowFrame(48, 27, 35, 284, 76, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    const char* caption = gGetTextOrEmpty(10643);
    // Centres the caption in the frame: a text 100 wide starts at 48 + (284 - 100) / 2 = 140.
    gDrawText(48 + (284 - gGetTextWidth(caption, 1.0f)) / 2, 33, 20, g_UiColorBase, caption, 7, 0);
    if (const uint8_t* row = PlaceCategoryRow(mPartRow)) {
        // The name field has a fixed length and may fill it completely, so the extra zero byte
        // ends the string.
        char name[kPlaceNameBytes + 1] = {};
        std::memcpy(name, row + kPlaceCategoryName, kPlaceNameBytes);
        gDrawText(58, 69, 20, g_UiColorBase, name, 7, 0);
    }
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Room for 13 or 7 characters of 24 plus a margin of 20, giving 332 or 188. The window is
    // placed from its right edge at 912, so it grows to the left.
    const int32_t width = 24 * (language == 0 || language == 2 ? 13 : 7) + 20;
    if (mPartUnderCursor >= 0) {
        static constexpr uint32_t kRows[6] = {10713, 10714, 10630, 10631, 10618, 10002};
        // A line takes 28 and the border 12: six lines need 180, the four of the other case 124.
        // Both windows end at 477, so the lower edge does not jump when the cursor passes over a
        // part.
        gDrawWindowFrame(912 - width, 297, 35, width, 180, 7);
        for (int32_t i = 0; i < 6; ++i)
            gDrawText(922 - width, 303 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kRows[i]), 7, 0);
    } else {
        static constexpr uint32_t kRows[4] = {10712, 10630, 10631, 10002};
        gDrawWindowFrame(912 - width, 353, 35, width, 124, 7);
        for (int32_t i = 0; i < 4; ++i) {
            // The first line is shaded while the part cannot be placed here.
            const int32_t* colour = i == 0 && check != 0 ? g_UiColorShade : g_UiColorBase;
            gDrawText(922 - width, 359 + 28 * i, 35, colour, gGetTextOrEmpty(kRows[i]), 7, 0);
        }
    }
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40247), g_UiColorBase);
}

// ---- moving a placed part (state 13)

void clsTownEdit::mMovePartStep() {
    const int32_t slot = mMovingPart;
    if (slot < 0 || slot >= kMapPartSlotCount) {
        mState = mPartMoveReturnState;
        return;
    }
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    // 1.
    gReadCameraRotateInput();
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    // Outside the grid there is no entry to read, so the cursor keeps its last ground height.
    if (cx >= 0 && cz >= 0 && cx < kCellGridSize && cz < kCellGridSize) g_Cursor.mGroundY = g_CellStandHeight[cz * kCellGridSize + cx];
    // The cursor bobs between 0 and 6 units above the ground in a cycle of 60 frames.
    g_Cursor.mPos[1] = g_Cursor.mGroundY - static_cast<float>(std::abs(static_cast<int32_t>(g_GameWork.playFrames % 60) - 30)) / 5.0f;
    mPickAtCursor(0);
    // 2.
    const int32_t ex = s.endX - s.firstX, ez = s.endZ - s.firstZ;
    const int32_t v = mCentredCorner(cx, ex), w = mCentredCorner(cz, ez);
    PlaceTintOverlaps(v, w, v + ex, w + ez, slot);
    // 3.
    if (v != mMoveCellX || w != mMoveCellZ) {
        mShiftCarried(v - mMoveCellX, w - mMoveCellZ, 1);
        mMoveCellX = v;
        mMoveCellZ = w;
    }
    // 4.
    if (gIsButtonHeldRaw(6, 0)) {
        mPlacePreview(mPartRotation);
        const float height = gEditUpdateCursor();
        g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
        const uint32_t language = gGetLanguageInfo()->mTextLanguage;
        const int32_t width = language == 0 || language == 2 ? 212 : 140;
        gDrawWindowFrame(912 - width, 409, 35, width, 68, 7);
        gDrawText(922 - width, 415, 35, g_UiColorBase, gGetTextOrEmpty(10621), 7, 0);
        gDrawText(922 - width, 443, 35, g_UiColorBase, gGetTextOrEmpty(10618), 7, 0);
        gMapEditDrawCursorInfo(g_MapEdit);
        return;
    }
    // 5.
    gSetEditorDirectionKeys(0);
    mState = mPartMoveReturnState;
    gSetDirectionInputMode(mPartMoveReturnDirMode);
    // The old corner is read before mFinishPartMove can overwrite the slot behind the reference.
    const int32_t ox = s.firstX, oz = s.firstZ;
    // The cursor cell is passed and not the corner, because both calls centre the part themselves;
    // a corner would be centred twice.
    if (mCanMovePart(cx, cz, slot)) {
        mFinishPartMove(cx, cz, slot);
        mShiftCarried(0, 0, 2);
    } else {
        // Shifts the riders from the last target back to the start: with the old corner at 10 and
        // the target at 14 this is -4.
        mShiftCarried(ox - v, oz - w, 3);
    }
    mTintCarried(0);
    mClearCarried();
    // 6.
    if (mState == kTownEditPlacePart) {
        // The placement screen gets back the part, rotation and raise saved for it, and the
        // preview is rebuilt from them.
        mPartRow = mSavedPartRow;
        mPartRotation = mSavedPartRotation;
        mPartRaise = mSavedPartRaise;
        mSetupPreview(mPartRotation);
        PlaceMeshColour(slot, 1.0f, 1.0f, 1.0f, 1.0f);
    } else if (mState == kTownEditView) {
        mPreviewMesh.mInit();
        // The pointers are cleared before the model row is released, so the mesh does not keep
        // pointing into freed data.
        mPreviewMesh.mRow = nullptr;
        mPreviewMesh.mMeshEntry = nullptr;
        mPreviewMesh.mVisible = 0;
        gReleaseModelRowBuffer(kPlacePreviewRow);
        gUnloadModelRow(kPlacePreviewRow, 1);
        mShowBox = 0;
        mBoxMarks.mSetCount(0);
        g_Cursor.mSetVisible(1);
        gSetEditorMarker(1);
        PlaceAllMeshesPlain();
    }
    // 7.
    mSetAreaShown(s.firstX, s.firstZ, 1);
    mRebuildAreaMarks();
}
