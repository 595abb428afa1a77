#pragma once
// Small helpers the map editor's placement screens share: the cursor cell,
// the buttons, the map cursor's frame, the cells' tests and the popups.

#include <cstdint>

#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_edit.h"

namespace mapedit_place {

inline constexpr uint32_t PlkMouseLeftDown = 0x1;
inline constexpr uint32_t PlkMouseOptions = 0x100000;
inline constexpr float PlkIconLift = 18.0f;

inline int32_t PlCellOf(float p) { return static_cast<int32_t>(p / 12.0f); }
inline int32_t PlCursorCellX() { return PlCellOf(g_Cursor.mPos[0]); }
inline int32_t PlCursorCellZ() { return PlCellOf(g_Cursor.mPos[2]); }
inline bool PlNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
inline bool PlDown(int32_t button) { return gIsButtonPressed(button, 0) != 0; }
// Decide: the button newly pressed or a left click on the cursor's cell.
inline bool PlDecideOnCursor() {
    return PlNewly(g_DecideButton) ||
           (gCursorServices().mMouseButtons(PlkMouseLeftDown) && gCursorServices().mMouseOverCell(PlCursorCellX(), PlCursorCellZ()));
}
// Back from a placement list to where it was opened from: the editing
// field (remembering the list for the next opening) or the placement menu.
inline void PlBackFromList(clsMapEdit* e, int16_t list) {
    if (e->mPlaceListFromField != 0) {
        e->mLastPlaceList = list;
        e->mPlaceListFromField = 0;
        e->mState = kMapEditField;
        gSetDirectionInputMode(0);
    } else {
        e->mState = 2;
        gSetDirectionInputMode(2);
    }
}
inline void PlStopCursorMotion() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}
inline bool PlPopupOpen() { return gEditScreenHooks().mPopupCount() != 0; }
inline void PlRefuse(uint32_t text, int32_t frames = 60) {
    gEditScreenHooks().mMessage(g_UiColorRed, frames, gGetTextOrEmpty(text));
    gPlaySe(4);
}
inline void PlRefuse2(uint32_t line1, uint32_t line2, int32_t frames = 60) {
    gEditScreenHooks().mMessage2(g_UiColorRed, frames, gGetTextOrEmpty(line1), gGetTextOrEmpty(line2));
    gPlaySe(4);
}
// The cursor moved cell by cell and by the mouse, its rest height kept.
inline void PlMoveCursorByCells() {
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    g_Cursor.mGroundY = g_Cursor.mPos[1];
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
}
// The cursor's frame and the camera easing to it over 5 frames.
inline void PlFollowCursor() {
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}
inline bool PlInMap(int32_t x, int32_t z) {
    return x >= 0 && z >= 0 && x < g_HexMap.m_width && z < g_HexMap.m_height && x < kHexMapCells &&
           z < kHexMapCells;
}
// A cell off the map, with an attribute, is blocked.
inline bool PlCellBlocked(int32_t x, int32_t z) { return !PlInMap(x, z) || g_HexMap.mGetCellAttr(x, z) != 0; }
// One of the cell's four corner heights at 0 or above: no raised ground.
inline bool PlCellWithoutGround(int32_t x, int32_t z) {
    if (!PlInMap(x, z)) return true;
    const stcHexVertex& v = g_HexMap.mCorners(x, z);
    return v.h[0] >= 0.0f || v.h[1] >= 0.0f || v.h[2] >= 0.0f || v.h[3] >= 0.0f;
}
// A marker placed on the cell (the record keeps the cells).
inline bool PlMarkerOnCell(const clsMapEdit& e, int32_t marker, int32_t x, int32_t z) {
    const uint8_t* m = e.mRecord.markers[marker];
    return m[2] != 0 && m[0] == x && m[1] == z;
}
inline bool PlAnyMarkerOnCell(const clsMapEdit& e, int32_t x, int32_t z) {
    return PlMarkerOnCell(e, 0, x, z) || PlMarkerOnCell(e, 1, x, z) || PlMarkerOnCell(e, 2, x, z);
}
inline bool PlUnitOnCell(const clsCharacter* unit, int32_t x, int32_t z) {
    return unit != nullptr && PlCellOf(unit->mPos[0]) == x && PlCellOf(unit->mPos[2]) == z;
}
inline int32_t PlLanguageColumn() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 ? 0 : language == 2 ? 1 : language == 3 ? 2 : 3;
}
inline bool PlEnglishOrFrench() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 || language == 2;
}

}  // namespace mapedit_place
