// The ship editor's crew: the deck view (state 6), boarding (7), walking a
// member (8), a member's commands (9), the crew menu (10), storing the crew
// (14) and leaving the crew screens (20), over the deck actors of
// g_PirateEdit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "anm/anm_play.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/situational_bonus.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/pirate_ship_build.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/wrap/tisk/other/tov3dobject.h"

namespace {

// Colour of the plain notices: crew stored, and no crew to store. Refusals on the deck view use
// g_UiColorRed instead.
constexpr int32_t kCrewBlue[4] = {64, 64, 128, 128};

// A cell is 12 units wide and the division is cut toward zero, so 366 / 12 = 30.5 gives cell 30.
// The reverse used in boarding, walking and storing is cell * 12 + 6, the cell's centre, which
// maps back to the same cell.
int32_t CrewCellOf(float v) { return static_cast<int32_t>(v / 12.0f); }
bool CrewPopup() { return gEditScreenHooks().mPopupCount() != 0; }
bool CrewDecide() { return gIsButtonPressed(g_DecideButton, 0) == 2; }
void CrewMessage(const int32_t colour[4], uint32_t text) {
    // Under ZANT_TRACE_SCRIPTS: the message's text id.
    gTraceScriptStart("shipedit message", text);
    gEditScreenHooks().mMessage(colour, 60, gGetTextOrEmpty(text));
}
// Moves a list cursor where *cursor is the row inside the visible window and *top the first row
// shown, so callers index their data with the sum of the two. The sound plays when either changed,
// which also covers a list that scrolls while the cursor stays on its row.
void CrewMove(int16_t* cursor, int32_t rows, int32_t visible, int16_t* top) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, top != nullptr ? *top : 0, rows, visible, top == nullptr ? 1 : 0);
    if (moved.mRow != *cursor || (top != nullptr && moved.mTop != *top)) gPlaySe(2);
    *cursor = static_cast<int16_t>(moved.mRow);
    if (top != nullptr) *top = static_cast<int16_t>(moved.mTop);
}
// Runs a two-way question with 0 as yes and 1 as no. Returns 1 for yes, 0 for no and -1 while
// undecided, so a caller keeps drawing its box on -1. With two answers either direction button is
// the same step, (c + 1) % 2.
int32_t CrewYesNo(int16_t* cursor) {
    int32_t c = *cursor;
    if (gIsButtonPressed(3, 0) == 2) c = (c + 1) % 2;
    else if (gIsButtonPressed(1, 0) == 2) c = (c + 1) % 2;
    if (c != *cursor) gPlaySe(2);
    *cursor = static_cast<int16_t>(c);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        // Cancel on "yes" only moves the cursor to "no" and leaves the question open; a second
        // cancel, now with the cursor on "no", answers 0.
        if (*cursor == 0) {
            *cursor = 1;
            return -1;
        }
        gPlaySe(3);
        return 0;
    }
    if (!CrewDecide()) return -1;
    gDisableInputThisFrame();
    if (*cursor == 0) return 1;
    gPlaySe(3);
    return 0;
}
// Draws n question lines with the two answers below them. With n = 2 and y = 210 the answers stand
// at y 272 and 300, and the arrow at 6 + 28 * (n + cursor) below y hits the same rows. The
// answers' x of 478 is fixed, so the box has to be placed around it by the caller.
void CrewYesNoBox(int32_t x, int32_t y, int32_t w, const uint32_t* lines, int32_t n, int32_t cursor) {
    gDrawWindowFrame(x, y, 6, w, 68 + 28 * n, 7);
    for (int32_t i = 0; i < n; ++i) gDrawText(x + 10, y + 6 + 28 * i, 6, g_UiColorRed, gGetTextOrEmpty(lines[i]), 7, 0);
    gDrawText(478, y + 6 + 28 * n, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(478, y + 34 + 28 * n, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(454, y + 6 + 28 * (n + cursor), 6, 1);
}

// Turns a spawn result into a pointer. An index outside the battle unit table, such as a negative
// one, becomes nullptr, which both boarding paths test before they touch a slot or a flag.
clsCharacter* CrewUnit(int32_t index) {
    return index >= 0 && index < kBattleUnitCount ? &g_BattleUnits[index] : nullptr;
}

// ---- the key guide windows of the crew screens

// A guide box at the lower right whose bottom stands at y 477: `n` lines 28
// apart, w units of 24 wide.
void CrewGuideBox(int32_t units, const uint32_t* lines, int32_t n) {
    const int32_t h = 28 * n + 12;
    // The right edge stays at x 912 for each width: 8 units give x = 700 and a width of 212. Three
    // lines give h = 96 and a top at y 381.
    const int32_t x = 892 - 24 * units;
    gDrawWindowFrame(x, 477 - h, 35, 24 * units + 20, h, 7);
    for (int32_t i = 0; i < n; ++i) gDrawText(x + 10, 477 - h + 6 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(lines[i]), 7, 0);
}

// The deck view's guide: on a member its walk (10117, 10618), commands
// (10793) and moving lines (10619); on a free cell the boarding line
// (10794); then the status window's line, hide (10791) while shown, else
// show (10792).
void DrawDeckGuide(const clsPirateEdit& e) {
    const uint32_t t = gGetLanguageInfo()->mTextLanguage;
    // Width in the 24-wide units of CrewGuideBox, chosen by text language: 11 for language 0, 10
    // for language 3, 8 for the rest.
    const int32_t w = t == 0 ? 11 : t == 3 ? 10 : 8;
    // Five is the exact maximum: four lines for a member plus the status line. Another line in the
    // member branch needs a larger array.
    uint32_t lines[5];
    int32_t n = 0;
    if (e.mDeckPick >= 0) {
        lines[n++] = 10117;
        lines[n++] = 10618;
        lines[n++] = 10793;
        lines[n++] = 10619;
    } else {
        lines[n++] = 10794;
    }
    lines[n++] = e.mStatusShown != 0 ? 10791 : 10792;
    CrewGuideBox(w, lines, n);
}

// The walk's guide: 10117 and 10618.
void DrawWalkGuide() {
    gDrawWindowFrame(724, 409, 35, 188, 68, 7);
    gDrawText(734, 415, 35, g_UiColorBase, gGetTextOrEmpty(10117), 7, 0);
    gDrawText(734, 443, 35, g_UiColorBase, gGetTextOrEmpty(10618), 7, 0);
}

// The boarding list's command box: 10796, 10001, 10002.
void DrawBoardGuide() {
    const bool english = gGetLanguageInfo()->mTextLanguage == 0;
    // Both pairs end at the same right edge: 752 + 160 and 772 + 140 are 912.
    const int32_t x = english ? 752 : 772, w = english ? 160 : 140;
    gDrawWindowFrame(x, 425, 35, w, 96, 7);
    static constexpr uint32_t kLines[3] = {10796, 10001, 10002};
    for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 431 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kLines[i]), 7, 0);
}

// The crew list's command box width: English 212, French 272, others 140.
int32_t CrewBoxWidth() {
    const uint32_t t = gGetLanguageInfo()->mTextLanguage;
    return t == 0 ? 212 : t == 2 ? 272 : 140;
}

// The crew list's command box: the captain (10818), status (10819) and
// back (10002) lines; back alone without crew.
void DrawCrewListGuide(const clsPirateEdit& e) {
    if (e.mDeckCount <= 0) {
        gDrawWindowFrame(724, 437, 35, 188, 40, 7);
        gDrawText(734, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
        return;
    }
    const int32_t w = CrewBoxWidth();
    // Language 2 has the widest box and still draws its lines at 0.97 of the normal size.
    const float scale = gGetLanguageInfo()->mTextLanguage == 2 ? 0.97f : 1.0f;
    gDrawWindowFrame(912 - w, 381, 35, w, 96, 7);
    static constexpr uint32_t kLines[3] = {10818, 10819, 10002};
    for (int32_t i = 0; i < 3; ++i)
        gDrawTextScaled(922 - w, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kLines[i]), scale, scale, 7, 0);
}

// A left press on the captain line of the crew list's command box.
bool CrewCaptainClicked() {
    if (!gEditLeftDown()) return false;
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    return x >= 912 - CrewBoxWidth() && x < 912 && y >= 415 && y < 443;
}

}  // namespace

// ---- the ship status window (window skin 3): the crew against the
// capacity (red when full), values A and B, the bonus, and the stored
// ship's part skills.
void gPirateDrawShipStatus(const clsPirateEdit& e) {
    const uint32_t t = gGetLanguageInfo()->mTextLanguage;
    const bool french = t == 2;
    const int32_t a = french ? 356 : 308;
    // The values stand in a column ending at x 902 (English, Japanese), 878
    // (Korean, Chinese) or 854 (French).
    const int32_t right = french ? 854 : (t == 0 || t == 1) ? 902 : 878;
    // The skin is shared drawing state. It is set to 3 for both windows here and put back to 0 at
    // the end, so an early return added in between would leave skin 3 on for later windows.
    gSetWindowSkin(3);
    gDrawWindowFrame(912 - a, 19, 35, a, 160, 7);
    gDrawWindowPanel(912 - a, 53, 35, a, 7);
    gDrawText(922 - a, 25, 35, g_UiColorBase, gGetTextOrEmpty(10848), 7, 0);
    static constexpr int32_t kFull[4] = {128, 32, 32, 128};
    static constexpr int32_t kNeutral[4] = {128, 128, 128, 128};
    char value[64];
    gPirateValueText(value, sizeof value, 600002, e.mDeckCount, e.mCrewCapacity);
    gDrawText(922 - a, 61, 35, g_UiColorBase, gGetTextOrEmpty(60405), 7, 0);
    // Values are right-aligned by subtracting the measured text width from the column's end. The
    // crew count turns red at the capacity itself, not only beyond it: 5 of 5 is already full.
    gDrawText(right - gGetTextWidth(value, 1.0f), 61, 35, e.mDeckCount >= e.mCrewCapacity ? kFull : kNeutral, value,
              7, 0);
    const uint32_t labels[3] = {60403, 60440, 60148};
    const uint32_t formats[3] = {600001, 80896, 80897};
    // The three arrays run in parallel: entry i of the labels, formats and values makes one row,
    // at y 89, 117 and 145 below the crew row at 61.
    const int32_t values[3] = {e.mShipStatA, e.mShipStatB, e.mPartBonusSum};
    for (int32_t i = 0; i < 3; ++i) {
        gPirateValueText(value, sizeof value, formats[i], values[i]);
        gDrawText(922 - a, 89 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(labels[i]), 7, 0);
        gDrawText(right - gGetTextWidth(value, 1.0f), 89 + 28 * i, 35, kNeutral, value, 7, 0);
    }
    stcPirateSkillLine lines[kShipPartSlots];
    const int32_t n = gPirateStoredSkillLines(&e, lines);
    // With no skills the height of 76 equals the one-row case, 28 * 1 + 48, which leaves room for
    // the single text line drawn when n is 0.
    gDrawWindowFrame(640, 179, 35, 272, n == 0 ? 76 : 28 * n + 48, 7);
    gDrawWindowPanel(640, 213, 35, 272, 7);
    gDrawText(650, 185, 35, g_UiColorBase, gGetTextOrEmpty(10849), 7, 0);
    for (int32_t i = 0; i < n; ++i) {
        char name[64];
        gDrawText(650, 221 + 28 * i, 35, g_UiColorBase, gGetSkillRowName(lines[i].mSkill, name, sizeof name), 7, 0);
    }
    if (n == 0) gDrawText(650, 221, 35, g_UiColorBase, gGetTextOrEmpty(60005), 7, 0);
    gSetWindowSkin(0);
}

namespace {

// ---- state 6

void DeckSetUp(clsPirateEdit* e) {
    // One-time entry work of the deck view. The request is cleared first so that the next DeckStep
    // does not build the deck again, and the count starts at 0 because mPlaceCrew adds one for
    // each member it boards.
    e->mDeckEnterPending = 0;
    e->mDeckCount = 0;
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameWork.g_CameraDistance = 800;
    // 366 is the centre of cell 30, since 30 * 12 + 6 = 366. Crew positions are stored relative to
    // 360, the near corner of that cell.
    g_Cursor.mPos[0] = 366.0f;
    g_Cursor.mPos[1] = 0.0f;
    g_Cursor.mPos[2] = 366.0f;
    g_PirateShipShown = 0;
    // The battle map is loaded: ground heights come from the terrain grids
    // the ship's parts are stamped into, over the whole grid (the facility's
    // entry reset the map for editing, which leaves it without a size, so
    // that no cell of the deck would have ground).
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    g_BattleMapLoaded = 1;
    g_GameWork.randomFloorLevel = 0;
    clsPirate& R = e->mSlotRecord();
    gCheckPirateRecord(&R);
    // The part keys and the ship's part ids are emptied before the stored ship is loaded, so a
    // slot that the load does not fill stays at -1 and keeps nothing from an earlier ship.
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        e->mPartKeys[s] = -1;
        g_PirateShip.mPartId[0][s] = -1;
    }
    e->mLoadStoredShip();
    // The values are the stored ones (a capacity from the save held to 10).
    e->mCrewCapacity = R.mCrewCapacity < 0 ? 0 : (R.mCrewCapacity > 10 ? 10 : R.mCrewCapacity);
    // The casts to uint8_t bring the stored values into 0 to 255 before they go into the wider
    // working fields.
    e->mShipStatA = static_cast<uint8_t>(R.mTurnValue);
    e->mShipStatB = static_cast<uint8_t>(R.mPartChangeTurn);
    e->mPartBonusSum = static_cast<uint8_t>(R.mPartTotal);
    e->mCrewSide = R.mCrewSide;
    e->mModeCursor = R.mCrewSide;
    // Both height grids are built after the ship is loaded and before the first height query
    // below. The cursor's ground height and the stand heights used in boarding depend on them.
    gBuildCellHeightGrid(false);
    gBuildCellHeightGrid(true);
    g_Cursor.mReset();
    g_Cursor.mShow(1);
    g_Cursor.mGroundY = gGetCellStandHeight(CrewCellOf(g_Cursor.mPos[0]), CrewCellOf(g_Cursor.mPos[2]));
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    // The pointers are dropped without releasing the units, so units of an earlier visit must have
    // been released already, as mLeaveCrewScreens does. The placed flags have to be cleared before
    // mPlaceCrew, which skips a roster entry whose flag is 1.
    for (clsCharacter*& a : e->mDeckActors) a = nullptr;
    for (int32_t r = 0; r < g_GameWork.rosterCount && r < 64; ++r) gSetTownPlacedFlag(g_GameWork.roster[r], 0);
    // With no stored members mPlaceCrew is not run, so the tune, captain index, location, food and
    // hobby keep the values the editor already holds.
    if (R.mMemberCount > 0) e->mPlaceCrew();
    std::memcpy(e->mProfileTexts, R.mProfileTexts, sizeof R.mProfileTexts);
    std::snprintf(e->mName, sizeof e->mName, "%.62s", R.mName);
    // Comes after mPlaceCrew because that call loads mBgm from the record.
    gEditSetBgm(e, e->mBgm);
}

// One frame of the deck view. It finds the member under the cursor, lets one input act in a fixed
// priority (menu, walk, decide, status window, cursor movement), then draws. While a message is up
// no input is read and the last pick stays.
void DeckStep(clsPirateEdit* e) {
    if (e->mDeckEnterPending == 1) DeckSetUp(e);
    const int32_t cx = CrewCellOf(g_Cursor.mPos[0]), cz = CrewCellOf(g_Cursor.mPos[2]);
    if (!CrewPopup()) {
        e->mDeckPick = e->mDeckActorAt(cx, cz, -1);
        if (gIsButtonPressed(9, 0) == 2 || gCursorServices().mMouseButtons(0x100000)) {
            gDisableInputThisFrame();
            e->mState = 10;
            gSetDirectionInputMode(2);
            gPlaySe(7);
        } else if (gIsButtonPressed(6, 0) == 2 && e->mDeckPick >= 0) {
            e->mState = 8;
            e->mWalkX = g_Cursor.mPos[0];
            e->mWalkZ = g_Cursor.mPos[2];
            gSetDirectionInputMode(0);
            gSetEditorDirectionKeys(1);
        } else if (CrewDecide()) {
            gDisableInputThisFrame();
            const float h = gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]);
            g_Cursor.mPos[1] = h;
            if (e->mDeckPick >= 0) {
                e->mState = 9;
                gSetDirectionInputMode(2);
                gPlaySe(1);
            } else if (h != 0.0f && g_HexMap.mGetCellAttr(cx, cz) == 0) {
                // The ship's capacity is enforced here, before state 7 is entered. mBoardRoster
                // tests only for a free actor slot, so another way into boarding needs this check
                // as well.
                if (e->mDeckCount < e->mCrewCapacity) {
                    e->mState = 7;
                    gSetDirectionInputMode(2);
                    gPlaySe(1);
                } else {
                    gPlaySe(4);
                    CrewMessage(g_UiColorRed, 20097);
                }
            } else {
                gPlaySe(4);
                CrewMessage(g_UiColorRed, 20139);
            }
        } else if (gIsButtonPressed(5, 0) == 2) {
            e->mStatusShown = e->mStatusShown != 0 ? 0 : 1;
            gPlaySe(1);
        } else {
            gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
            g_Cursor.mMouseDrag(&g_GameCamera);
        }
    }
    // When an input above changed the state, the rest of the frame is skipped, so the deck view's
    // windows are not drawn once more for a state that has ended.
    if (e->mState != 6) return;
    if (e->mDeckPick >= 0 && e->mDeckPick < kPirateDeckActors && e->mDeckActors[e->mDeckPick] != nullptr) {
        clsCharacter* picked = e->mDeckActors[e->mDeckPick];
        gMapEditPlaceHooks().mStatusWindow(48, 321, 100, picked->mRecord, picked);
    }
    gEditUpdateCursor();
    gReadCameraRotateInput();
    DrawDeckGuide(*e);
    if (e->mStatusShown != 0) gPirateDrawShipStatus(*e);
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 5.0f);
}

// ---- state 8: the stick walks the cursor over the deck and the member
// follows it onto free deck cells; the facing buttons turn the member.

// A deck point the walk may take: terrain there (its height in whole units
// not 0) and an open cell.
bool WalkableDeckPoint(float x, float z) {
    // The height is cut to a whole number before the test, so 0.4 counts as no ground. Both tests
    // must hold, since a cell can have terrain and still be closed by its attribute.
    return static_cast<int32_t>(g_HexMap.mGetHeightAt(x, z)) != 0 &&
           g_HexMap.mGetCellAttr(CrewCellOf(x), CrewCellOf(z)) == 0;
}

// One frame of the walk, which lasts as long as button 6 is held. Releasing it, or having no
// member at mDeckPick, returns to the deck view and undoes the two input settings DeckStep made on
// entry: direction mode back to 1 and editor direction keys off.
void WalkStep(clsPirateEdit* e) {
    clsCharacter* member = e->mDeckPick >= 0 && e->mDeckPick < kPirateDeckActors ? e->mDeckActors[e->mDeckPick] : nullptr;
    if (member == nullptr || !gIsButtonHeldRaw(6, 0)) {
        e->mState = 6;
        gSetDirectionInputMode(1);
        gSetEditorDirectionKeys(0);
        return;
    }
    // 1. The left stick pushed 20 or more: a step of the stick over the
    // option's divisor (button 14 held: six tenths of it), turned by the
    // camera's yaw; a component of at most a tenth is none.
    float dx = 0.0f, dz = 0.0f;
    if (gEditorStickStep(&dx, &dz)) {
        // Comparing the square covers both signs: a component from -0.1 to 0.1 becomes 0, so a
        // slight lean of the stick does not drift the cursor sideways.
        if (dx * dx <= 0.01f) dx = 0.0f;
        if (dz * dz <= 0.01f) dz = 0.0f;
    }
    // 2. The map's edges hold the cursor (the step dropped on that axis).
    const float most[2] = {12.0f * static_cast<float>(g_HexMap.m_width) - 1.0f,
                           12.0f * static_cast<float>(g_HexMap.m_height) - 1.0f};
    float next[2] = {g_Cursor.mPos[0] + dx, g_Cursor.mPos[2] + dz};
    for (int32_t axis = 0; axis < 2; ++axis) {
        if (next[axis] >= 0.0f && next[axis] <= most[axis]) continue;
        // The axis index is doubled because mPos holds x at 0 and z at 2. The old coordinate is
        // kept instead of the edge value, and the inner max keeps the clamp's upper bound from
        // falling below 0 on a map without a size.
        next[axis] = std::clamp(g_Cursor.mPos[axis * 2], 0.0f, std::max(most[axis], 0.0f));
    }
    // 3. Walls: the x move, then the z move, each kept only onto walkable
    // deck, so that the cursor slides along a wall it runs into.
    if (dx != 0.0f || dz != 0.0f) {
        // The x move is tried against the old z, the z move against the x just accepted. Running
        // diagonally into a wall on x, the x move is refused and the z move still goes through
        // from the old x.
        if (WalkableDeckPoint(next[0], e->mWalkZ)) e->mWalkX = next[0];
        if (WalkableDeckPoint(e->mWalkX, next[1])) e->mWalkZ = next[1];
        g_Cursor.mPos[0] = e->mWalkX;
        g_Cursor.mPos[2] = e->mWalkZ;
    }
    // 4. The facing buttons turn the member, as the town's unit move does
    // (the stick's own directions among them, so a member faces its walk).
    const uint8_t stick = gGetStickAsButtons();
    // The setting is saved, turned off for this one direction read and then restored, so other
    // readers find it as it was. An early return between the two calls would leave it off.
    gSetStickAsButtons(0);
    const int32_t facing = gCameraReadDirection(false);
    gSetStickAsButtons(stick);
    if (facing >= 0) {
        // A facing is part of the stored crew, so turning a member counts as a change, and leaving
        // will ask first.
        gSetUnitFacing(member, facing);
        e->mCrewChanged = 1;
    }
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 5.0f);
    // 5. The member onto the cursor's cell when it is another and free.
    gPirateWalkMember(e, g_Cursor.mPos[0], g_Cursor.mPos[2]);
    DrawWalkGuide();
}

// ---- state 7: boarding

void BoardStep(clsPirateEdit* e) {
    // The count is held to 0 to 64 once, and all roster indexing in this step relies on that
    // bound.
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
    if (CrewPopup()) return;
    // With the detail window open the list cursor does not move and nobody can board; only cancel
    // is read, and it closes the window without leaving state 7.
    if (e->mCrewDetailOpen != 0) {
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mCrewDetailOpen = 0;
            gPlaySe(3);
            return;
        }
        const int32_t at = e->mBoardCursor + e->mBoardTop;
        if (at >= 0 && at < roster) gMapEditPlaceHooks().mStatusWindow(48, 27, 35, &g_GameWork.roster[at], nullptr);
        return;
    }
    CrewMove(&e->mBoardCursor, roster, 8, &e->mBoardTop);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        e->mState = 6;
        gSetDirectionInputMode(1);
        gPlaySe(3);
        return;
    }
    if (gIsButtonPressed(6, 0) == 2) {
        e->mCrewDetailOpen = 1;
        gPlaySe(1);
        return;
    }
    // An empty roster makes decide do nothing here, and the list is drawn as usual.
    if (CrewDecide() && roster > 0) {
        gDisableInputThisFrame();
        const int32_t r = e->mBoardCursor + e->mBoardTop;
        // The member is placed at the centre of the cursor's cell, not at the cursor: a cursor at
        // 371 is in cell 30 and gives 366. The stand height is then taken for that same cell.
        const float x = static_cast<float>(CrewCellOf(g_Cursor.mPos[0]) * 12 + 6);
        const float z = static_cast<float>(CrewCellOf(g_Cursor.mPos[2]) * 12 + 6);
        const float y = gGetCellStandHeight(CrewCellOf(x), CrewCellOf(z));
        // Refused when the entry is already on deck, no actor slot is free or the spawn fails. The
        // state stays 7, so another entry can be chosen at once.
        if (!e->mBoardRoster(r, x, y, z)) {
            gPlaySe(4);
            return;
        }
        e->mState = 6;
        e->mCrewChanged = 1;
        gSetDirectionInputMode(1);
        gPlaySe(33);
        return;
    }
    gDrawWindowFrame(48, 27, 35, 308, 29 * 8 + 48, 7);
    gDrawText(130, 33, 35, g_UiColorRed, gGetTextOrEmpty(10795), 7, 0);
    for (int32_t j = 0; j < 8 && e->mBoardTop + j < roster; ++j) {
        const stcCharaRecord& c = g_GameWork.roster[e->mBoardTop + j];
        // Members already on deck are shaded but can still be selected; mBoardRoster is what turns
        // them down.
        gDrawText(82, 69 + 29 * j, 35, gTownPlacedFlag(c) == 1 ? g_UiColorShade : g_UiColorBase, c.name, 7, 0);
    }
    gDrawCursorArrow(58, 65 + 29 * e->mBoardCursor, 34, 1);
    const int32_t at = e->mBoardCursor + e->mBoardTop;
    if (at >= 0 && at < roster) gMapEditPlaceHooks().mStatusWindow(48, 321, 100, &g_GameWork.roster[at], nullptr);
    DrawBoardGuide();
    if (e->mStatusShown != 0) gPirateDrawShipStatus(*e);
}

// ---- state 10: the crew menu

void CrewMenuStep(clsPirateEdit* e) {
    if (CrewPopup()) return;
    // Two levels lie over the menu: the crew list, and a detail window over the list. The list
    // cursor moves only while the detail is closed, and cancel closes one level at a time.
    if (e->mCrewListOpen != 0) {
        if (e->mCrewDetailOpen == 0) CrewMove(&e->mCrewCursor, e->mDeckCount, 7, &e->mCrewTop);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            if (e->mCrewDetailOpen != 0) e->mCrewDetailOpen = 0;
            else e->mCrewListOpen = 0;
            return;
        }
        if (e->mCrewDetailOpen == 0 && e->mDeckCount > 0 && (gIsButtonPressed(6, 0) == 2 || CrewCaptainClicked())) {
            // The captain is kept as an index into mDeckActors: top 2 with cursor 3 makes actor 5
            // the captain. The actors are not reordered here; mStoreCrew moves the captain to the
            // front of the record.
            e->mCaptainIndex = static_cast<uint8_t>(e->mCrewTop + e->mCrewCursor);
            gPlaySe(1);
            return;
        }
        if (CrewDecide() && e->mCrewDetailOpen == 0 && e->mDeckCount > 0) {
            gDisableInputThisFrame();
            e->mCrewDetailOpen = 1;
            gPlaySe(1);
            return;
        }
        const int32_t shownAt = e->mCrewTop + e->mCrewCursor;
        clsCharacter* shown =
            shownAt >= 0 && shownAt < kPirateDeckActors ? e->mDeckActors[shownAt] : nullptr;
        if (e->mCrewDetailOpen != 0) {
            if (shown != nullptr) gMapEditPlaceHooks().mStatusWindow(48, 27, 35, shown->mRecord, shown);
            DrawCrewListGuide(*e);
            return;
        }
        if (shown != nullptr) {
            // The map cursor goes to the selected member, so when the deck view is back its pick
            // and its camera target start from there.
            g_Cursor.mPos[0] = shown->mPos[0];
            g_Cursor.mPos[2] = shown->mPos[2];
            gMapEditPlaceHooks().mStatusWindow(48, 281, 100, shown->mRecord, shown);
        }
        DrawCrewListGuide(*e);
        const int32_t visible = e->mDeckCount < 7 ? e->mDeckCount : 7;
        gDrawWindowFrame(527, 27, 35, 350, 28 * visible + 48, 7);
        gDrawText(600, 33, 35, g_UiColorBase, gGetTextOrEmpty(10816), 7, 0);
        for (int32_t r = 0; r < visible; ++r) {
            const int32_t i = e->mCrewTop + r;
            const clsCharacter* a = i < kPirateDeckActors ? e->mDeckActors[i] : nullptr;
            if (a == nullptr || a->mRecord == nullptr) continue;
            gDrawText(561, 69 + 28 * r, 35, g_UiColorBase, a->mRecord->name, 7, 0);
            if (i == e->mCaptainIndex) gDrawText(807, 69 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(10817), 7, 0);
        }
        gDrawCursorArrow(537, 65 + 28 * e->mCrewCursor, 34, 1);
        return;
    }
    CrewMove(&e->mCrewMenuCursor, 6, 7, &e->mCrewMenuTop);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mState = 6;
        gSetDirectionInputMode(1);
        return;
    }
    if (CrewDecide()) {
        gDisableInputThisFrame();
        // The row index decides the next state. Rows 1 to 3 lead to states 11 to 13, which
        // gPirateCrewStep does not handle and reports with false; the last row leads to leaving.
        switch (e->mCrewMenuCursor + e->mCrewMenuTop) {
            case 0:
                if (e->mDeckCount > 0) {
                    e->mCrewListOpen = 1;
                    gPlaySe(1);
                } else {
                    gPlaySe(4);
                }
                break;
            case 1:
                gEditInitBgmPicker(e);
                // Keeps the tune that was set before the picker opened, next to the mBgm that the
                // picker works on.
                e->mBgmBefore = e->mBgm;
                e->mState = 11;
                gPlaySe(1);
                break;
            case 2:
                e->mState = 12;
                gPlaySe(1);
                break;
            case 3:
                e->mState = 13;
                gPlaySe(1);
                break;
            case 4:
                // A ship without a name gets one before the crew count is tested, so it keeps that
                // name even when storing is refused. Slots 0 to 2 take texts 10236 to 10238, and a
                // higher slot falls back to 10236.
                if (e->mName[0] == '\0') {
                    std::snprintf(e->mName, sizeof e->mName, "%.62s",
                                  gGetTextOrEmpty(static_cast<uint32_t>(10236 + (e->mShipSlot < 3 ? e->mShipSlot : 0))));
                }
                if (e->mDeckCount > 0) {
                    e->mState = 14;
                    // The question opens on "no", so pressing decide twice in a row does not
                    // overwrite the stored crew. The leave question does the same.
                    e->mStoreCrewCursor = 1;
                    gPlaySe(1);
                } else {
                    gEditScreenHooks().mMessage(kCrewBlue, 60, gGetTextOrEmpty(20232));
                    gPlaySe(4);
                }
                break;
            default:
                e->mState = 20;
                e->mLeaveCursor = 1;
                gPlaySe(1);
                break;
        }
        return;
    }
    gDrawWindowFrame(48, 27, 35, 284, 216, 7);
    static constexpr uint32_t kRows[6] = {10812, 10690, 10814, 80271, 10684, 10685};
    for (int32_t r = 0; r < 6; ++r) {
        const int32_t* colour = r == 0 && e->mDeckCount == 0 ? g_UiColorShade : g_UiColorBase;
        gDrawText(82, 69 + 28 * r, 35, colour, gGetTextOrEmpty(kRows[r]), 7, 0);
    }
    gDrawCursorArrow(58, 65 + 28 * e->mCrewMenuCursor, 34, 1);
    if (e->mStatusShown != 0) gPirateDrawShipStatus(*e);
}

// ---- states 14 and 20

void StoreCrewStep(clsPirateEdit* e) {
    // While a message is up the question ignores input, but its box is still drawn. An answer
    // returns before the drawing, so the box is gone in the frame that decides.
    if (!CrewPopup()) {
        const int32_t a = CrewYesNo(&e->mStoreCrewCursor);
        if (a == 1) {
            e->mStoreCrew();
            // Under ZANT_TRACE_SCRIPTS: the stored crew's member count.
            gTraceScriptStart("shipedit stored crew", e->mSlotRecord().mMemberCount);
            gEditScreenHooks().mMessage(kCrewBlue, 60, gGetTextOrEmpty(20049));
            // Deck and record now agree, so leaving right after storing needs no question.
            e->mCrewChanged = 0;
            e->mState = 10;
            gPlaySe(1);
            return;
        }
        if (a == 0) {
            e->mState = 10;
            return;
        }
    }
    static constexpr uint32_t kLines[2] = {10822, 10017};
    // Placing the box at (940 - 24 * 17) / 2 = 266 with a width of 428 centres it on x 480. The
    // leave question, 19 units wide, uses the same formula and centre.
    CrewYesNoBox((940 - 24 * 17) / 2, 210, 24 * 17 + 20, kLines, 2, e->mStoreCrewCursor);
}

void LeaveCrewStep(clsPirateEdit* e) {
    // Without unstored changes the screens close at once and no question appears. Code that alters
    // the crew has to set mCrewChanged, or the change is dropped here without asking.
    if (e->mCrewChanged == 0) {
        e->mLeaveCrewScreens();
        g_PirateChoiceOpen = 0;
        return;
    }
    if (!CrewPopup()) {
        const int32_t a = CrewYesNo(&e->mLeaveCursor);
        if (a == 1) {
            e->mLeaveCrewScreens();
            e->mCrewChanged = 0;
            g_PirateChoiceOpen = 0;
            gPlaySe(1);
            return;
        }
        if (a == 0) {
            e->mState = 6;
            return;
        }
    }
    static constexpr uint32_t kLines[3] = {10847, 10017, 10699};
    CrewYesNoBox((940 - 24 * 19) / 2, 196, 24 * 19 + 20, kLines, 3, e->mLeaveCursor);
}

}  // namespace

// Moves the picked member to the centre of the cell holding x, z and returns true only if it
// moved. It refuses the cell the member is already in, a cell without ground or with a nonzero
// attribute, and a cell held by another member, so two members do not share a cell through
// walking.
bool gPirateWalkMember(clsPirateEdit* e, float x, float z) {
    if (e->mDeckPick < 0 || e->mDeckPick >= kPirateDeckActors) return false;
    clsCharacter* member = e->mDeckActors[e->mDeckPick];
    if (member == nullptr) return false;
    const int32_t cx = CrewCellOf(x), cz = CrewCellOf(z);
    if (cx == CrewCellOf(member->mPos[0]) && cz == CrewCellOf(member->mPos[2])) return false;
    if (static_cast<int32_t>(g_HexMap.mGetHeightAt(x, z)) == 0 || g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
    // The member's own slot is passed as the exception, so only other actors can block the cell.
    if (e->mDeckActorAt(cx, cz, e->mDeckPick) >= 0) return false;
    member->mPos[0] = static_cast<float>(cx * 12 + 6);
    member->mPos[2] = static_cast<float>(cz * 12 + 6);
    member->mPos[1] = gGetCellStandHeight(cx, cz);
    // The unit's cell is derived from its position, so this follows the three position writes. The
    // icon and the situational bonus are then brought up to date, with the bonus stored before the
    // parameters are refreshed, the same order as in mBoardRoster.
    gSetUnitCellFromPosition(member);
    if (member->mIconPlayer != nullptr)
        member->mIconPlayer->mSetPositionXYZ(member->mPos[0], member->mPos[1] - 20.0f, member->mPos[2], 0);
    member->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(member));
    gRefreshUnitParams(member);
    e->mCrewChanged = 1;
    return true;
}

// Returns the slot of the first actor standing in the cell, or -1 for none. Positions are compared
// by cell, so the actor need not stand at the centre. Passing -1 as except leaves no slot out.
int32_t clsPirateEdit::mDeckActorAt(int32_t cx, int32_t cz, int32_t except) const {
    for (int32_t i = 0; i < kPirateDeckActors; ++i) {
        const clsCharacter* a = mDeckActors[i];
        if (a == nullptr || i == except) continue;
        if (CrewCellOf(a->mPos[0]) == cx && CrewCellOf(a->mPos[2]) == cz) return i;
    }
    return -1;
}

// Puts roster entry r on deck and returns false, with the deck unchanged, when it cannot. The slot
// is looked for before the unit is spawned, so a full deck leaves no unit to release.
bool clsPirateEdit::mBoardRoster(int32_t r, float x, float y, float z) {
    if (r < 0 || r >= g_GameWork.rosterCount || r >= 64) return false;
    stcCharaRecord& record = g_GameWork.roster[r];
    if (gTownPlacedFlag(record) == 1) return false;
    int32_t slot = 0;
    while (slot < kPirateDeckActors && mDeckActors[slot] != nullptr) ++slot;
    if (slot >= kPirateDeckActors) return false;
    clsCharacter* unit = CrewUnit(gSpawnUnitFromRoster(r, x, y, z, 0));
    if (unit == nullptr) return false;
    mDeckActors[slot] = unit;
    gSetTownPlacedFlag(record, 1);
    gPirateMakeDeckMember(unit, 1);
    unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
    gRefreshUnitParams(unit);
    ++mDeckCount;
    // Slot 0 is filled first on an empty deck, so the first member to board becomes captain and an
    // index left from an earlier crew is dropped.
    if (slot == 0) mCaptainIndex = 0;
    return true;
}

void clsPirateEdit::mRemoveDeckActor(int32_t i) {
    if (i < 0 || i >= kPirateDeckActors || mDeckActors[i] == nullptr) return;
    clsCharacter* unit = mDeckActors[i];
    // The flag is reached through the unit's record, so it is cleared before the unit is released.
    // Clearing it makes the roster entry available for boarding again.
    if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
    unit->mRelease();
    // Later actors move down one slot, so the used slots stay packed from 0 to mDeckCount - 1,
    // which the crew list and mStoreCrew rely on. Slot numbers kept elsewhere, such as mDeckPick,
    // may name another member afterwards.
    for (int32_t k = i; k + 1 < kPirateDeckActors; ++k) mDeckActors[k] = mDeckActors[k + 1];
    mDeckActors[kPirateDeckActors - 1] = nullptr;
    if (mDeckCount > 0) --mDeckCount;
    // The captain index follows the shift. With captain 4, removing slot 2 makes it 3, removing
    // slot 4 itself makes slot 0 captain, and removing slot 6 changes nothing.
    if (mCaptainIndex == i) mCaptainIndex = 0;
    else if (mCaptainIndex > i) --mCaptainIndex;
}

// Boards the stored members by matching their charaNumber against the current roster. A stored
// member who is no longer in the roster is passed over, so mDeckCount can end below the stored
// count.
void clsPirateEdit::mPlaceCrew() {
    clsPirate& R = mSlotRecord();
    gCheckPirateRecord(&R);
    for (int32_t i = 0; i < R.mMemberCount && i < kPirateMemberCount; ++i) {
        for (int32_t j = 0; j < g_GameWork.rosterCount && j < 64; ++j) {
            if (g_GameWork.roster[j].charaNumber != R.mMembers[i].charaNumber) continue;
            // A character already on deck (a member stored twice) boards once.
            if (gTownPlacedFlag(g_GameWork.roster[j]) == 1) continue;
            clsCharacter* unit =
                CrewUnit(gSpawnUnitFromRoster(j, static_cast<float>(R.mMemberX[i] + 360), static_cast<float>(R.mMemberY[i]),
                                              static_cast<float>(R.mMemberZ[i] + 360), R.mMemberDir[i]));
            if (unit == nullptr) continue;
            int32_t slot = 0;
            while (slot < kPirateDeckActors && mDeckActors[slot] != nullptr) ++slot;
            if (slot >= kPirateDeckActors) {
                unit->mRelease();  // a deck holds ten
                continue;
            }
            mDeckActors[slot] = unit;
            gSetTownPlacedFlag(g_GameWork.roster[j], 1);
            uint8_t status = R.mMemberMark[i];
            // Marks 13 and 15 are kept only for classes that pass the kind 1 test; other members
            // with one of them get mark 1. A unit without a record is tested as class 0.
            if (!gIsKind1ClassId(unit->mRecord != nullptr ? unit->mRecord->classId : 0) && (status == 13 || status == 15))
                status = 1;
            gPirateMakeDeckMember(unit, status);
            ++mDeckCount;
        }
    }
    mBgm = R.mBgm;
    // The stored index is checked against the members who really boarded: index 4 with only three
    // on deck falls back to 0.
    mCaptainIndex = R.mCaptainIndex < mDeckCount ? R.mCaptainIndex : 0;
    mLocation = R.mLocation;
    mFavouriteFood = R.mFavouriteFood;
    mHobby = R.mHobby;
}

// Writes the deck and the ship's profile into the slot's record, starting from cleared member
// records. It changes the record only: mDeckActors and the editor's own captain index stay as they
// are, so storing again starts from the same deck order.
void clsPirateEdit::mStoreCrew() {
    clsPirate& R = mSlotRecord();
    std::memset(static_cast<void*>(R.mMembers), 0, sizeof R.mMembers);
    const int32_t n = mDeckCount < kPirateDeckActors ? mDeckCount : kPirateDeckActors;
    for (int32_t i = 0; i < n; ++i) {
        const clsCharacter* a = mDeckActors[i];
        if (a == nullptr) continue;
        if (a->mRecord != nullptr) R.mMembers[i] = *a->mRecord;
        // Fractions are cut off, and 360 is taken away to match what mPlaceCrew adds: 366 is
        // stored as 6 and comes back as 366.
        R.mMemberX[i] = static_cast<int32_t>(a->mPos[0]) - 360;
        R.mMemberY[i] = static_cast<int32_t>(a->mPos[1]);
        R.mMemberZ[i] = static_cast<int32_t>(a->mPos[2]) - 360;
        R.mMemberDir[i] = a->mFacing;
        R.mMemberMark[i] = a->mMarkByte;
    }
    R.mMemberCount = static_cast<uint8_t>(n);
    R.mKind = kPirateStoredCrewMark;
    R.mBgm = mBgm;
    R.mCrewSide = mCrewSide;
    // The precision limits the copy to 62 bytes and the terminator follows, so a longer name is
    // shortened.
    std::snprintf(R.mName, sizeof R.mName, "%.62s", mName);
    for (int32_t t = 0; t < 3; ++t) std::snprintf(R.mProfileTexts[t], sizeof R.mProfileTexts[t], "%.126s", mProfileTexts[t]);
    R.mCaptainBefore = 0;
    R.mCaptainIndex = mCaptainIndex;
    R.mCaptainAfter = 0;
    if (n < static_cast<int32_t>(sizeof R.mMemberBytes)) R.mMemberBytes[n] = 5;
    const int32_t c = R.mCaptainIndex;
    // The captain changes places with member 0 in the record. With captain 3 of 5, entries 0 and 3
    // are exchanged and the stored index becomes 0. Each per-member array has to be swapped along
    // with the record, or the two would trade positions, facings or marks; a new per-member field
    // written above belongs here too.
    if (c != 0 && c < n) {
        stcCharaRecord first = R.mMembers[0];
        R.mMembers[0] = R.mMembers[c];
        R.mMembers[c] = first;
        std::swap(R.mMemberX[0], R.mMemberX[c]);
        std::swap(R.mMemberY[0], R.mMemberY[c]);
        std::swap(R.mMemberZ[0], R.mMemberZ[c]);
        std::swap(R.mMemberDir[0], R.mMemberDir[c]);
        std::swap(R.mMemberMark[0], R.mMemberMark[c]);
        R.mCaptainIndex = 0;
    }
    R.mLocation = mLocation;
    R.mFavouriteFood = mFavouriteFood;
    R.mHobby = mHobby;
}

// Ends the crew screens: each placed flag is cleared while the unit still has its record, then the
// unit is released and its slot emptied, so a later DeckSetUp can drop the pointers. It stores
// nothing; unstored changes are gone after this.
void clsPirateEdit::mLeaveCrewScreens() {
    for (clsCharacter*& a : mDeckActors) {
        if (a == nullptr) continue;
        if (a->mRecord != nullptr) gSetTownPlacedFlag(*a->mRecord, 0);
        a->mRelease();
        a = nullptr;
    }
    mDeckCount = 0;
    mTakeDownShip();
    // The angles are in radians: 0.31415927 is 18 degrees and -2.3561945 is -135 degrees. The
    // distance goes from the deck view's 800 to 500.
    g_GameCamera.mSetAngles(0.31415927f, -2.3561945f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(500.0f, 0.0f);
    gEditBgmForScreen(this, 0);
    for (int32_t r = 0; r < g_GameWork.rosterCount && r < 64; ++r) gRecalcCharacter(&g_GameWork.roster[r], 1, 0);
    mState = 0;
}

// Runs one frame of the current crew state. A return of false means the state is not handled here,
// and the caller can pass it on. The state is read once, so a step that changes mState hands over
// on the next call.
bool gPirateCrewStep(clsPirateEdit* e) {
    switch (e->mState) {
        case 6: DeckStep(e); return true;
        case 7: BoardStep(e); return true;
        case 8: WalkStep(e); return true;
        case 9: gPirateCrewCommandStep(e); return true;
        case 10: CrewMenuStep(e); return true;
        case 14: StoreCrewStep(e); return true;
        case 20: LeaveCrewStep(e); return true;
        default: return false;
    }
}
