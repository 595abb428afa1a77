// The map choice of the map editor (state 41): an area, then a game map of
// MapEditMap.dat or a stored slot of it, then yes or no; on yes the map is
// loaded and the editing field opens.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"

namespace {

// Byte offsets into one raw row of the map table: a 16-bit map id at 0, a 64-byte name field at 2,
// and the flags byte right behind the name, 2 + 64 = 66.
constexpr size_t kMapRowId = 0, kMapRowName = 2, kMapRowFlags = 66;
constexpr size_t kMapRowNameField = 64;
// Bit 1 lets a row open when mLayoutKind is not 0. Bit 4 withholds the row in text languages 0 and
// 2, and in the others lets it open whatever the layout kind.
constexpr uint8_t kMapLoadableInKind1 = 1, kMapNotOfferedEnFr = 4;
constexpr int32_t kAreaRows = 10, kMapRows = 9;
// Area numbers are map id / 100 - 1, so 39 covers ids 4000-4099. LoadChosen does not load this
// area by the id of the chosen row.
constexpr int32_t kFixedTerrainArea = 39;

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool EnglishOrFrench() { return TextLanguage() == 0 || TextLanguage() == 2; }

// Returns null for a missing table or an index out of range, so a failed lookup of -1 may be
// passed in. MapRowId and MapRowFlags turn that null into 0.
const uint8_t* MapRow(int32_t row) {
    if (g_MapEditMapData.mRows == nullptr || row < 0 || row >= g_MapEditMapData.mCount) return nullptr;
    return g_MapEditMapData.mRows[row].mBytes;
}
int32_t MapRowId(const uint8_t* row) { return row != nullptr ? Zant::Core::ReadU16(row + kMapRowId) : 0; }
uint8_t MapRowFlags(const uint8_t* row) { return row != nullptr ? row[kMapRowFlags] : 0; }

// The area's name: areas 0-17 texts 80633-80650, then the decades' areas.
uint32_t AreaNameText(int32_t area) {
    if (area >= 0 && area <= 17) return static_cast<uint32_t>(80633 + area);
    // mBuildMapAreaList yields areas 0-17, 39 and 79. A number without a case, such as 18, gets
    // text 10010.
    switch (area) {
        case 19: return 80651;
        case 20: return 80652;
        case 29: return 80653;
        case 39: return 80654;
        case 49: return 80655;
        case 59: return 80656;
        case 69: return 80657;
        case 79: return 80658;
        default: return 10010;
    }
}

// The clamp keeps the access inside the array but silently turns a bad slot into the first or last
// one. Where a wrong slot matters, the caller has to test the range first, as MapStep and
// LoadChosen do.
stcEditedMap& StoredSlot(int32_t slot) { return g_GameWork.editedMaps[std::clamp(slot, 0, kEditedMapCount - 1)]; }

// A game map row the editor may open now (the refusal rules of the map
// list, without their popups).
bool MapRowOpens(const clsMapEdit& e, const uint8_t* row) {
    const uint8_t flags = MapRowFlags(row);
    // Bit 4 decides alone: flags 5 in language 0 is refused although bit 1 is set too. DrawMaps
    // shades rows by this result, so it has to agree with the tests in MapStep.
    if ((flags & kMapNotOfferedEnFr) != 0) return !EnglishOrFrench();
    return (flags & kMapLoadableInKind1) != 0 || e.mLayoutKind == 0;
}

bool StoredSlotOpens(const clsMapEdit& e, int32_t slot) {
    const stcEditedMap& s = StoredSlot(slot);
    // Only the last decimal digit of layoutByte is the layout kind, so 21 matches kind 1.
    return s.mHoldsMap() && s.layoutByte % 10 == e.mLayoutKind;
}

// The list step shared by both lists: cursor keys, pointer rows from
// (48, 83) of the width, the wheel by a page. True when the pointer's left
// button went down on a row.
bool ListInput(int16_t* cursor, int16_t* top, int32_t count, int32_t rows, int32_t width) {
    // The cursor is a row inside the visible window and top is the first entry shown, so callers
    // get the chosen entry as top + cursor.
    const int32_t visible = std::min(count, rows);
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, *top, count, visible, 0);
    *cursor = static_cast<int16_t>(moved.mRow);
    *top = static_cast<int16_t>(moved.mTop);
    bool clicked = false;
    if (gEditPointed() && gEditPointRows(cursor, visible, 48, 48 + width, 83) && gEditLeftDown()) clicked = true;
    const int32_t wheel = gEditWheel();
    if (wheel > 0) *top = static_cast<int16_t>(std::max(*top - rows, 0));
    if (wheel < 0) {
        // With 25 entries and 9 rows, top 18 would go to 27 and is pulled back to 25 - 9 = 16. Top
        // 9 goes to 18, which is below 25 and stays, leaving 7 entries on the page. The cursor can
        // then stand past the last entry, so callers test entry against count before they use it.
        int32_t t = *top + rows;
        if (t >= count) t = count - std::min(count, rows);
        *top = static_cast<int16_t>(std::max(t, 0));
    }
    return clicked;
}

// Only plays the sound and shows the message. State and step stay as they are, so the player
// remains in the list that refused.
void Refuse(const int32_t colour[4], uint32_t text) {
    gPlaySe(4);
    gEditScreenHooks().mMessage(colour, 60, gGetTextOrEmpty(text));
}

void OpenField(clsMapEdit* e, float x, float z) {
    gPlaySe(1);
    // Leaving the choosing state makes gMapEditChooseMap skip its drawing this frame. Step 0 makes
    // the next visit begin at the area list.
    e->mState = kMapEditField;
    gSetDirectionInputMode(0);
    e->mChooseStep = 0;
    g_Cursor.mSetPosition(x, 0.0f, z);
    g_GameCamera.mSetTarget(x, 0.0f, z, 0.0f);
}

// Yes in the confirmation: the chosen map loaded.
void LoadChosen(clsMapEdit* e) {
    e->mModified = 1;
    std::memset(e->mPartRects, 0, sizeof e->mPartRects);
    e->mPartRectCount = 0;
    e->mPartAreaVerts.mSetCount(0);
    const int32_t entry = e->mAreaMapTop + e->mAreaMapCursor;
    // A position outside the list becomes -1. In the stored branch that turns into slot -2, which
    // the range test below rejects.
    const int32_t r = entry >= 0 && entry < e->mAreaMapCount ? e->mAreaMaps[entry] : -1;
    if (e->mChosenArea == kMapEditStoredArea) {
        // Stored entries are numbered from 1, as mBuildAreaMapList fills them, so entry 1 is slot
        // 0.
        const int32_t slot = r - 1;
        if (slot < 0 || slot >= kEditedMapCount || !StoredSlot(slot).mHoldsMap()) {
            gPlaySe(4);
            return;
        }
        stcEditedMap& stored = StoredSlot(slot);
        e->mClearMap();
        g_GameWork.currentMap.mapId = static_cast<uint16_t>(stored.mGetMapId());
        int32_t area = 0, sub = 0;
        gMapEditStoredTerrainMap(static_cast<uint16_t>(stored.mapId), &area, &sub);
        // ClearTerrain reads this flag later: at 0 it empties the part slots instead of reloading
        // a map of area 500.
        if (stored.mGetMapId() == static_cast<int16_t>(kEditedMapPartsMapId)) e->mFixedTerrain = 0;
        // The base map goes in first, then the stored terrain is built on it, then the pieces are
        // put back.
        gMapEditLoadMap(e, area, sub, 0);
        gMapEditBuildStoredTerrain(e, &stored);
        gMapEditRestorePieces(e, &stored);
        OpenField(e, 114.0f, 114.0f);
        gEditSetBgm(e, stored.bgm);
        return;
    }
    e->mClearMap();
    // Whichever row was picked in this area, the same map loads: id 101, which is area 1, map 1.
    if (e->mChosenArea == kFixedTerrainArea) {
        g_GameWork.currentMap.mapId = 101;
        gMapEditLoadMap(e, 1, 1, 0);
    } else {
        const int32_t id = MapRowId(MapRow(r));
        g_GameWork.currentMap.mapId = static_cast<uint16_t>(id);
        // The id carries both numbers: 1203 loads area 12, map 3.
        gMapEditLoadMap(e, id / 100, id % 100, 0);
    }
    gEditBgmForScreen(e, g_GameWork.currentMap.mapId);
    // The record keeps only the low byte of the music id, read after gEditBgmForScreen has run for
    // the new map.
    e->mRecord.bgm = static_cast<uint8_t>(e->mBgmId & 0xFF);
    const stcSceneLight* light = gGetSceneColorSlot(0);
    // The nine floats lie in the order ambient 0-2, diffuse 3-5, specular 6-8, taken from colour
    // slot 0 once the map is loaded.
    const float* vectors[3] = {light->mAmbient, light->mDiffuse, light->mSpecular};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) e->mLightColours[3 * i + c] = vectors[i][c];
    OpenField(e, 0.0f, 0.0f);
}

void AreaStep(clsMapEdit* e) {
    // An open popup stops all input here, the cursor included. MapStep tests for it after
    // ListInput, so there the cursor still moves under a popup but nothing is decided.
    if (gEditScreenHooks().mPopupCount() != 0) return;
    const uint32_t language = TextLanguage();
    // The pointer test uses this width, so it must stay equal to the one in DrawAreas or clicks
    // miss the drawn rows.
    const int32_t width = language == 0 || language == 2 || language == 3 ? 548 : 500;
    const int32_t count = std::clamp<int32_t>(e->mMapAreaCount, 0, kMapEditAreaCapacity);
    bool decide = ListInput(&e->mAreaCursor, &e->mAreaTop, count, kAreaRows, width);
    decide = decide || gIsButtonPressed(g_DecideButton, 0) == 2;
    // Cancel is tested before the decision, so it wins when both arrive in the same frame.
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mState = 13;
        return;
    }
    const int32_t entry = e->mAreaTop + e->mAreaCursor;
    // This also covers an empty list: with count 0, entry 0 is not below count and nothing is
    // chosen.
    if (!decide || entry < 0 || entry >= count) return;
    gDisableInputThisFrame();
    e->mChosenArea = static_cast<uint8_t>(e->mMapAreas[entry] & 0xFF);
    // The map list is built before the step changes, so MapStep finds it ready. An area can be
    // listed and still give no maps, because mBuildMapAreaList does not look at the map records;
    // the step then stays at the area list.
    e->mAreaMapCount = static_cast<int16_t>(e->mBuildAreaMapList(e->mChosenArea));
    if (e->mAreaMapCount == 0) {
        Refuse(g_UiColorBlue, 20380);
        return;
    }
    gPlaySe(1);
    e->mChooseStep = 2;
    e->mAreaMapCursor = 0;
    e->mAreaMapTop = 0;
}

void MapStep(clsMapEdit* e) {
    const uint32_t language = TextLanguage();
    const int32_t width = language == 0 || language == 2 ? 308 : language == 3 ? 284 : 260;
    const int32_t count = std::clamp<int32_t>(e->mAreaMapCount, 0, kMapEditAreaMapCapacity);
    bool decide = ListInput(&e->mAreaMapCursor, &e->mAreaMapTop, count, kMapRows, width);
    if (gEditScreenHooks().mPopupCount() != 0) return;
    decide = decide || gIsButtonPressed(g_DecideButton, 0) == 2;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mChooseStep = 0;
        return;
    }
    const int32_t entry = e->mAreaMapTop + e->mAreaMapCursor;
    if (!decide || entry < 0 || entry >= count) return;
    gDisableInputThisFrame();
    // For the stored area this is a slot number from 1; for the other areas it is a row index into
    // the map table.
    const int32_t r = e->mAreaMaps[entry];
    auto confirm = [e] {
        gPlaySe(1);
        e->mChooseStep = 3;
        // Row 1 is "no", so the box opens on the harmless answer and a second press of the decide
        // button loads nothing.
        e->mConfirmCursor = 1;
    };
    if (e->mChosenArea == kMapEditStoredArea) {
        // The empty slot is tested first, so layoutByte is compared only for a slot that holds a
        // map.
        if (r < 1 || r > kEditedMapCount || !StoredSlot(r - 1).mHoldsMap()) return Refuse(g_UiColorRed, 111000);
        if (StoredSlot(r - 1).layoutByte % 10 != e->mLayoutKind) return Refuse(g_UiColorRed, 111001);
        return confirm();
    }
    const uint8_t flags = MapRowFlags(MapRow(r));
    if ((flags & kMapNotOfferedEnFr) != 0 && EnglishOrFrench()) {
        gPlaySe(4);
        gEditScreenHooks().mMessage2(g_UiColorRed, 60, gGetTextOrEmpty(80273), gGetTextOrEmpty(80274));
        return;
    }
    // A row with bit 4 gets this far only when the language is neither 0 nor 2, so either bit is
    // enough. Flags 4 with layout kind 1 in language 3 opens.
    if ((flags & (kMapNotOfferedEnFr | kMapLoadableInKind1)) != 0 || e->mLayoutKind == 0) return confirm();
    Refuse(g_UiColorRed, 20088);
}

void ConfirmStep(clsMapEdit* e) {
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2) {
        // 1 - cursor swaps 0 and 1, so both buttons do the same, and pressing them together moves
        // the cursor once.
        e->mConfirmCursor = static_cast<int16_t>(1 - e->mConfirmCursor);
        gPlaySe(2);
    }
    // The box is l cells of 24 plus 20 wide. With l = 17 that is 428, centred on 480, so the
    // pointer rows run from 266 to 694. DrawConfirmation repeats these numbers and has to change
    // with them.
    const int32_t l = TextLanguage() <= 1 ? 17 : TextLanguage() == 2 ? 15 : TextLanguage() == 3 ? 21 : 13;
    const int32_t w = 24 * l + 20;
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    if (gEditPointed() && gEditPointRows(&e->mConfirmCursor, 2, 480 - w / 2, 480 + w / 2, 286) && gEditLeftDown())
        decide = true;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cancel on "yes" only moves the cursor to "no"; a second cancel goes back to the map
        // list.
        if (e->mConfirmCursor == 0) e->mConfirmCursor = 1;
        else e->mChooseStep = 2;
        return;
    }
    if (!decide) return;
    gDisableInputThisFrame();
    if (e->mConfirmCursor != 0) {
        gPlaySe(3);
        e->mChooseStep = 2;
        return;
    }
    LoadChosen(e);
}

// ---- drawing

void DrawListFrame(int32_t width, int32_t n) { gDrawWindowFrame(48, 77, 45, width, 28 * n + 12, 7); }

void DrawAreas(const clsMapEdit& e) {
    const uint32_t language = TextLanguage();
    const int32_t width = language == 0 || language == 2 || language == 3 ? 548 : 500;
    const int32_t count = std::clamp<int32_t>(e.mMapAreaCount, 0, kMapEditAreaCapacity);
    const int32_t n = std::min(count, kAreaRows);
    DrawListFrame(width, n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = e.mAreaTop + i;
        // After a page down the last page can be short, so the loop ends at count and leaves the
        // remaining rows of the frame blank.
        if (entry >= count) break;
        gDrawText(58, 83 + 28 * i, 20, g_UiColorBase, gGetTextOrEmpty(AreaNameText(e.mMapAreas[entry] & 0xFF)), 7, 0);
    }
    gEditScreenHooks().mDrawScrollArrowsUD(48, 77, width, 28 * n + 12, e.mAreaTop, n, count);
    if (n > 0) gDrawCursorArrow(58, 83 + 28 * e.mAreaCursor, 10, 1);
    const int32_t t = language == 0 || language == 2 ? 4 : language == 3 ? 5 : 3;
    // The right edge stays at 912 for any t, since 892 - 24t plus the width 24t + 20 cancels t
    // out. Longer button texts grow to the left.
    gDrawWindowFrame(892 - 24 * t, 437, 45, 24 * t + 20, 40, 7);
    gDrawText(902 - 24 * t, 443, 20, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    const char* title = gGetTextOrEmpty(10223);
    const int32_t tw = gGetTextWidth(title, 1.0f) + 20;
    gDrawWindowFrame(480 - tw / 2, 27, 45, tw, 40, 7);
    gDrawText(490 - tw / 2, 33, 20, g_UiColorBase, title, 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40288), g_UiColorBase);
}

void DrawMaps(const clsMapEdit& e) {
    const uint32_t language = TextLanguage();
    const int32_t width = language == 0 || language == 2 ? 308 : language == 3 ? 284 : 260;
    const int32_t count = std::clamp<int32_t>(e.mAreaMapCount, 0, kMapEditAreaMapCapacity);
    const int32_t n = std::min(count, kMapRows);
    DrawListFrame(width, n);
    const bool stored = e.mChosenArea == kMapEditStoredArea;
    // Room for a full name field and its terminator; snprintf cuts a longer stored-map label to
    // fit.
    char text[kMapRowNameField + 16];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = e.mAreaMapTop + i;
        if (entry >= count) break;
        const int32_t r = e.mAreaMaps[entry];
        bool opens = false;
        if (stored) {
            std::snprintf(text, sizeof text, "%s%d", gGetTextOrEmpty(80275), r);
            opens = StoredSlotOpens(e, r - 1);
        } else {
            const uint8_t* row = MapRow(r);
            text[0] = '\0';
            if (row != nullptr) {
                std::memcpy(text, row + kMapRowName, kMapRowNameField);
                // The name may fill all 64 bytes without a terminator, so one is written behind
                // them.
                text[kMapRowNameField] = '\0';
            }
            opens = row != nullptr && MapRowOpens(e, row);
        }
        // A shaded row can still be picked; MapStep then refuses it with a message.
        gDrawText(58, 83 + 28 * i, 20, opens ? g_UiColorBase : g_UiColorShade, text, 7, 0);
    }
    gEditScreenHooks().mDrawScrollArrowsUD(48, 77, width, 28 * n + 12, e.mAreaMapTop, n, count);
    if (n > 0) gDrawCursorArrow(58, 83 + 28 * e.mAreaMapCursor, 10, 1);
    const int32_t t = language == 0 ? 4 : language == 2 ? 6 : language == 3 ? 5 : 3;
    gDrawWindowFrame(892 - 24 * t, 409, 45, 24 * t + 20, 68, 7);
    gDrawText(902 - 24 * t, 415, 20, g_UiColorBase, gGetTextOrEmpty(10697), 7, 0);
    gDrawText(902 - 24 * t, 443, 20, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    const bool korean = language == 3;
    // Both variants are centred on 480: 218 + 262 and 230 + 250.
    const int32_t titleX = korean ? 218 : 230, titleW = korean ? 524 : 500;
    gDrawWindowFrame(titleX, 27, 35, titleW, 40, 7);
    const char* name = gGetTextOrEmpty(AreaNameText(e.mChosenArea));
    gDrawText(titleX + (titleW - gGetTextWidth(name, 1.0f)) / 2, 33, 20, g_UiColorBase, name, 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(80300), g_UiColorBase);
}

void DrawConfirmation(const clsMapEdit& e) {
    const uint32_t language = TextLanguage();
    const int32_t l = language <= 1 ? 17 : language == 2 ? 15 : language == 3 ? 21 : 13;
    const int32_t w = 24 * l + 20, x = 480 - w / 2;
    gDrawWindowFrame(x, 196, 6, w, 152, 7);
    gDrawText(x + 10, 202, 6, g_UiColorRed, gGetTextOrEmpty(10698), 7, 0);
    gDrawText(x + 10, 230, 6, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
    gDrawText(x + 10, 258, 6, g_UiColorRed, gGetTextOrEmpty(10699), 7, 0);
    const int32_t ox = language == 4 || language == 5 ? 468 : x + 20;
    gDrawText(ox + 24, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(ox + 24, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    // The two answers are drawn at 286 and 314, the rows ConfirmStep tests the pointer against
    // from 286 on.
    gDrawCursorArrow(ox, 286 + 28 * e.mConfirmCursor, 6, 1);
}

}  // namespace

// Runs the input of the current step first and draws afterwards by the step it left behind, so a
// change of step shows in the same frame. Step 1 only passes on to 2, and an unknown step restarts
// at the area list.
void gMapEditChooseMap(clsMapEdit* e) {
    switch (e->mChooseStep) {
        case 0: AreaStep(e); break;
        case 1: e->mChooseStep = 2; break;
        case 2: MapStep(e); break;
        case 3: ConfirmStep(e); break;
        default: e->mChooseStep = 0; break;
    }
    // The step may have opened the field: draw what stays on screen.
    if (e->mState == kMapEditChooseMap) {
        switch (e->mChooseStep) {
            case 0:
            case 1: DrawAreas(*e); break;
            case 2: DrawMaps(*e); break;
            case 3:
                // The map list is drawn again beneath the box so that the choice stays visible.
                DrawMaps(*e);
                DrawConfirmation(*e);
                break;
            default: break;
        }
    }
    gEditUpdateCursor();
}

namespace {

constexpr size_t kMapRowUnlockFlag = 68;

// The unlock flag of a row that is set: the row's flag number, or 0 when
// it has none or its flag is clear.
int32_t UnlockedFlag(const uint8_t* row) {
    if (row == nullptr) return 0;
    const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(row + kMapRowUnlockFlag));
    // The number itself is returned because mBuildAreaMapList needs it to search the map records,
    // while mBuildMapAreaList only tests it against 0.
    return flag != 0 && gCheckGameFlag(flag) != 0 ? flag : 0;
}

// One of the first 400 map records keys the flag (its word at +56) and
// has been reached (its byte at +28).
bool MapRecordHoldsFlag(int32_t flag) {
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        if (record.value56 == static_cast<uint16_t>(flag) && record.reached != 0) return true;
    }
    return false;
}

}  // namespace

// Collects each area once, in the order its first unlocked row stands in the table. Without a
// loaded table the list is empty.
void clsMapEdit::mBuildMapAreaList() {
    mMapAreaCount = 0;
    for (int32_t r = 0; g_MapEditMapData.mRows != nullptr && r < g_MapEditMapData.mCount; ++r) {
        const uint8_t* row = MapRow(r);
        if (UnlockedFlag(row) == 0) continue;
        // Id 1203 gives 12 and so area 11; id 4001 gives 40 and so area 39.
        const int32_t a = MapRowId(row) / 100;
        // Area ids run from 0: a map id below 100 names no area.
        if (!((a >= 1 && a <= 18) || a == 40 || a == 80)) continue;
        const int16_t area = static_cast<int16_t>(a - 1);
        if (std::find(mMapAreas, mMapAreas + mMapAreaCount, area) != mMapAreas + mMapAreaCount) continue;
        // Tested after the duplicate search, so a full list ends the scan only when a further new
        // area turns up.
        if (mMapAreaCount >= kMapEditAreaCapacity) break;
        mMapAreas[mMapAreaCount++] = area;
    }
}

int32_t clsMapEdit::mBuildAreaMapList(int32_t area) {
    mAreaMapCount = 0;
    if (area == kMapEditStoredArea) {
        // Every slot is listed, filled or not; MapStep refuses the empty ones.
        for (int16_t slot = 1; slot <= kEditedMapCount; ++slot) mAreaMaps[mAreaMapCount++] = slot;
        return mAreaMapCount;
    }
    for (int32_t r = 0; g_MapEditMapData.mRows != nullptr && r < g_MapEditMapData.mCount; ++r) {
        const uint8_t* row = MapRow(r);
        const int32_t flag = UnlockedFlag(row);
        // A map needs both its unlock flag set and a reached map record with that flag. The + 1
        // undoes the subtraction made when the area number was formed.
        if (flag == 0 || MapRowId(row) / 100 != area + 1 || !MapRecordHoldsFlag(flag)) continue;
        if (mAreaMapCount >= kMapEditAreaMapCapacity) break;
        // The row index is kept, not the map id, since MapStep, DrawMaps and LoadChosen look the
        // row up again through MapRow.
        mAreaMaps[mAreaMapCount++] = static_cast<int16_t>(r);
    }
    return mAreaMapCount;
}
