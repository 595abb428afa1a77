// The town editor's clearing (the clear menu, its confirmation and the
// 8-frame clearing of one kind), the storing confirmation, the reset of the
// whole town behind a 16-frame fade, and the clearing of the town that the
// reset and the leave sequence use.
#include <algorithm>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/townedit/town_edit.h"

// Position within mResetStep, which advances it by one on each call from 0 to 15 and sets it back
// to 0 at the end. It lives outside the object, so a reset has to run through to its last step for
// the next one to start at the fade.
uint8_t g_TownResetStep = 0;

void gTownLoadStoredMap(int32_t area, int32_t sub, int32_t flag) { gMapEditLoadMap(g_MapEdit, area, sub, flag); }

namespace {

constexpr int32_t kTownBaseMap = 500;
constexpr int32_t kTownLateTerrainFlag = 3797;
constexpr int32_t kTownMapCells = 20;
constexpr int32_t kTownStockMost = 99;
// The middle of cell 9 on either axis, since cells are 12 units wide here: 114 / 12 = 9.5. It lies
// near the centre of the 20-cell map, which spans 0 to 240.
constexpr float kTownCursorHome = 114.0f;
constexpr int32_t kTownClearRows = 6;

uint32_t ClearLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// Picks the sub-map of base map 500 from the flag: 3 once flag 3797 is set, 2 before. Clearing the
// map and resetting the town both go through here, so they bring back the same ground.
int32_t TownBaseMapSub() { return gCheckGameFlag(kTownLateTerrainFlag) != 0 ? 3 : 2; }

// Tests whether the pointer lies inside this editor's own resident array, not what the record
// holds, so a copy of a resident's record gives false. mHideKind and mRemoveKind share this test
// and the NPC one, which makes them pick the same units.
bool TownIsResidentRecord(const clsTownEdit& e, const stcCharaRecord* r) {
    return r != nullptr && r >= e.mResidents && r < e.mResidents + kTownResidents;
}
bool TownIsNpcRecord(const clsTownEdit& e, const stcCharaRecord* r) {
    return r != nullptr && r >= e.mNpcs && r < e.mNpcs + kTownNpcs;
}

// A unit off the board: its record no longer placed, the slot emptied.
void TownTakeOff(clsCharacter*& unit) {
    if (unit == nullptr) return;
    // The record is reached through the unit, so its flag has to be cleared before the release. A
    // flag left set would make mCheckLendRoster go on refusing this character as already placed.
    if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
    unit->mRelease();
    unit = nullptr;
}

// An object slot's kind back into stock (at most 99).
void TownReturnToStock(clsTownEdit* e, int32_t slot) {
    // The slot counts from the first object, not from the start of mUnits. The kind is read from
    // mObjectKinds and not from the unit, so this still works after the unit has been released.
    // Kinds outside the stock table are ignored, and at 99 the returned object adds nothing.
    const int32_t kind = e->mObjectKinds[slot];
    if (kind >= 0 && kind < kTownStockKinds && e->mStock[kind] < kTownStockMost) ++e->mStock[kind];
}

void TownPopup(const int32_t colour[4], uint32_t text) { gEditScreenHooks().mMessage(colour, 60, gGetTextOrEmpty(text)); }

// Centres by the width the caller passes in and does not measure the text itself. With w 236 and
// widthOf 100 the title starts 68 pixels to the right of x.
void TownClearTitle(int32_t x, int32_t w, int32_t y, const char* text, int32_t widthOf) {
    static constexpr int32_t kTitle[4] = {64, 16, 16, 128};
    gDrawText(x + (w - widthOf) / 2, y, 20, kTitle, text, 7, 0);
}

// The yes/no windows of storing and resetting: input on mConfirmCursor;
// 1 yes decided, -1 the window closed (no or cancel on no), 0 open.
int32_t TownYesNoInput(clsTownEdit* e, int32_t x, int32_t w) {
    // While a popup message is up the window takes no input, though the callers keep drawing it.
    // Below, the else-if chain lets one input through per call, so a move and a decision cannot
    // happen together.
    if (gEditScreenHooks().mPopupCount() != 0) return 0;
    bool decide = false;
    if (gIsButtonPressed(3, 0) == 2) {
        gDisableInputThisFrame();
        --e->mConfirmCursor;
        gPlaySe(2);
    } else if (gIsButtonPressed(1, 0) == 2) {
        gDisableInputThisFrame();
        ++e->mConfirmCursor;
        gPlaySe(2);
    } else if (gIsButtonPressed(g_DecideButton, 0) == 2) {
        decide = true;
    } else if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cancel on yes just moves the cursor to no and keeps the window open; a second cancel
        // then closes it.
        if (e->mConfirmCursor == 0) {
            e->mConfirmCursor = 1;
        } else {
            return -1;
        }
    } else if (gEditPointed() && gEditPointRows(&e->mConfirmCursor, 2, x, x + w, 272) && gEditLeftDown()) {
        decide = true;
    }
    // Wraps the two rows: down from no gives 2, which becomes 0, and up from yes gives -1, which
    // becomes 1. It has to come before the decision, which reads the cursor as exactly 0 or 1.
    if (e->mConfirmCursor > 1) e->mConfirmCursor = 0;
    if (e->mConfirmCursor < 0) e->mConfirmCursor = 1;
    if (!decide) return 0;
    gDisableInputThisFrame();
    // Yes returns without a sound because the callers play their own once they have acted on it;
    // no plays the closing sound here.
    if (e->mConfirmCursor == 0) return 1;
    gPlaySe(3);
    return -1;
}

void TownDrawYesNo(const clsTownEdit& e, int32_t x, int32_t w, uint32_t line1, uint32_t line2) {
    gDrawWindowFrame(x, 210, 6, w, 124, 7);
    gDrawText(x + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(line1), 7, 0);
    gDrawText(x + 10, 244, 6, g_UiColorRed, gGetTextOrEmpty(line2), 7, 0);
    const uint32_t language = ClearLanguage();
    // The answers start further right in languages 4 and 5, and the arrow is placed from the same
    // rx, 24 pixels to the left. For cursor 1 it is drawn at y 272 + 28 = 300, level with the
    // second answer.
    const int32_t rx = language == 4 || language == 5 ? 468 : 454;
    gDrawText(rx, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(rx, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(rx - 24, 272 + 28 * e.mConfirmCursor, 6, 1);
}

// One row of the clear menu: its label, the help line at the bottom and the title of its
// confirmation. The row index doubles as the kind given to mHideKind and mRemoveKind, so
// reordering the table would change what gets cleared. The last row has no title because it leads
// to the reset window instead.
struct stcTownClearKind {
    uint32_t mText, mHelp, mTitle;
};
constexpr stcTownClearKind kTownClearKinds[kTownClearRows] = {
    {10701, 40297, 80327}, {110996, 110998, 110994}, {110997, 110999, 110995},
    {10702, 40294, 80328}, {10705, 40293, 80331},    {10706, 40104, 0},
};

}  // namespace

// ---- clearing the town

// After a removal by kind the persons keep their order in the first
// mPersonCount slots, so every walk up to the count still reaches each.
void clsTownEdit::mClosePersonGaps() {
    int32_t to = 0;
    // Goes over all slots rather than up to mPersonCount, since the removal has left holes. A unit
    // moves to the same or a lower slot, so nothing unread is overwritten. A, empty, B becomes A,
    // B with a count of 2, and each carried mark travels with its unit.
    for (int32_t from = 0; from < kTownPersons; ++from) {
        if (mUnits[from] == nullptr) continue;
        mUnits[to] = mUnits[from];
        mPersonCarried[to] = mPersonCarried[from];
        ++to;
    }
    // The slots behind the last person still hold pointers that were moved down. Emptying them
    // keeps a unit from being listed twice and released twice later.
    for (int32_t i = to; i < kTownPersons; ++i) {
        mUnits[i] = nullptr;
        mPersonCarried[i] = 0;
    }
    mPersonCount = static_cast<int16_t>(to);
}

// Empties the field and hides what stands on it, but releases no unit and leaves mRecord and the
// counts alone. mResetStep calls mClearTown right after it to take the units off.
void clsTownEdit::mEmptyTownField() {
    mClearAreas();
    mAreaMarks.mSetCount(0);
    g_PirateShipShown = 0;
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    g_HexMap.mReset();
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    g_HexMap.m_width = g_HexMap.m_height = kTownMapCells;
    for (ChrAnmObj& actor : g_EventActors) actor.mSetVisible(0);
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetVisible(0);
    }
}

// Empties the map first, then the units, then the record. The map counts as not loaded while this
// goes on and is marked loaded again in the last lines. Objects go back into stock here, unlike in
// mReleaseScene, which releases units without touching the stock.
void clsTownEdit::mClearTown() {
    g_PirateShipShown = 0;
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    g_HexMap.mReset();
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    g_HexMap.m_width = g_HexMap.m_height = kTownMapCells;

    // The count is clamped so that the loop stays within the mesh array even if the count is
    // negative or too large.
    const int32_t meshes = std::clamp(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity);
    for (int32_t i = 0; i < meshes; ++i) g_HexMap.m_partMeshes[i].mInit();
    g_HexMap.m_partMeshCount = 0;

    for (int32_t i = 0; i < kTownPersons; ++i) TownTakeOff(mUnits[i]);
    for (int32_t o = 0; o < kTownObjectUnits; ++o) {
        // Empty slots are skipped before the stock is touched; otherwise the kind still noted for
        // an empty slot would be credited as if an object had stood there.
        if (mUnits[kTownPersons + o] == nullptr) continue;
        TownTakeOff(mUnits[kTownPersons + o]);
        TownReturnToStock(this, o);
    }
    gResetCellMarkers();

    // Assigning a fresh record wipes the texture id as well, so the default texture has to be set
    // after this line.
    mRecord = stcTownRecord{};
    mPersonCount = mObjectCount = 0;
    mRecord.mTextureId = kTownDefaultTexture;
    mClearAreas();
    mAreaMarks.mSetCount(0);

    g_BattleMapLoaded = 1;
    g_PirateShipShown = 2;
}

// Makes the chosen kind invisible without removing it: 0 the map with everyone and everything on
// it, 1 residents, 2 NPCs, 3 all persons, 4 objects. mClearStep calls this first and lets
// mRemoveKind do the actual removal six calls later.
void clsTownEdit::mHideKind(int32_t kind) {
    if (kind < 0 || kind > 4) return;
    if (kind == 0) {
        mClearAreas();
        mAreaMarks.mSetCount(0);
        // The ground is going away too, so kind 0 returns without the height refresh that the
        // other kinds end with.
        g_BattleMapLoaded = 0;
        for (int32_t i = 0; i < mPersonCount && i < kTownPersons; ++i)
            if (mUnits[i] != nullptr) mUnits[i]->mSetVisible(0);
        for (int32_t o = 0; o < mObjectCount && o < kTownObjectUnits; ++o)
            if (mUnits[kTownPersons + o] != nullptr) mUnits[kTownPersons + o]->mSetVisible(0);
        return;
    }
    if (kind == 4) {
        for (int32_t o = 0; o < kTownObjectUnits; ++o)
            if (mUnits[kTownPersons + o] != nullptr) mUnits[kTownPersons + o]->mSetVisible(0);
    } else {
        for (int32_t i = 0; i < kTownPersons; ++i) {
            clsCharacter* unit = mUnits[i];
            if (unit == nullptr) continue;
            const bool hide = kind == 3 || (kind == 1 && TownIsResidentRecord(*this, unit->mRecord)) ||
                              (kind == 2 && TownIsNpcRecord(*this, unit->mRecord));
            if (hide) unit->mSetVisible(0);
        }
    }
    mRefreshUnitHeights();
}

void clsTownEdit::mRemoveAllParts() {
    // Bounded by both the mesh count and the slot array, so a larger count cannot run past the
    // slots.
    for (int32_t i = 0; i < g_HexMap.m_partMeshCount && i < kMapPartSlotCount; ++i) {
        mRemoveArea(i);
        mRebuildAreaMarks();
        // What stands on the part is lifted into mCellStacks before its ground is cleared and put
        // back afterwards. The stacks are emptied first so that nothing from the previous part is
        // put back again.
        mCellStacks.clear();
        const stcMapPartSlot& slot = g_HexMap.m_partSlots[i];
        mTakeAreaStacks(slot.firstX, slot.firstZ, slot.endX, slot.endZ, 0);
        g_HexMap.mClearPartArea(i);
        // A record of -1 marks the slot as holding no part.
        g_HexMap.m_partSlots[i].record = -1;
        // A whole-map town's record holds no parts: its count stays at 0.
        if (mRecord.mPartCount > 0) --mRecord.mPartCount;
        mPutBackStacks();
    }
    g_HexMap.m_partMeshCount = 0;
    mRefreshUnitHeights();
}

// Removes for good what mHideKind has hidden, with the same numbering of kinds. Persons and
// objects just leave their slots; kind 0 also rebuilds the ground and then deals with the units
// that no longer fit on it.
void clsTownEdit::mRemoveKind(int32_t kind) {
    if (kind < 0 || kind > 4) return;
    switch (kind) {
        case 1:
        case 2:
            for (int32_t i = 0; i < kTownPersons; ++i) {
                clsCharacter*& unit = mUnits[i];
                if (unit == nullptr) continue;
                if (!(kind == 1 ? TownIsResidentRecord(*this, unit->mRecord) : TownIsNpcRecord(*this, unit->mRecord)))
                    continue;
                TownTakeOff(unit);
            }
            // Taking out one sort of person leaves holes between the others, and walks that stop
            // at mPersonCount would then miss those at the end. Kinds 3 and 4 empty their whole
            // range, so setting the count to 0 is enough there.
            mClosePersonGaps();
            break;
        case 3:
            for (int32_t i = 0; i < kTownPersons; ++i) TownTakeOff(mUnits[i]);
            mPersonCount = 0;
            break;
        case 4:
            for (int32_t o = 0; o < kTownObjectUnits; ++o) {
                if (mUnits[kTownPersons + o] == nullptr) continue;
                TownTakeOff(mUnits[kTownPersons + o]);
                TownReturnToStock(this, o);
            }
            mObjectCount = 0;
            break;
        default: {
            // Saved before mRemoveAllParts, which sets the count to 0; read afterwards, it would
            // leave the mesh loop below with nothing to do.
            const int32_t meshes = std::clamp(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity);
            mRemoveAllParts();
            g_HexMap.mClearGrids();
            g_HexMap.mResetPartSlots();
            gRebuildCellOccupancy();
            gBuildCellHeightGrid(false);
            // A town built from parts ends up with no parts and an empty part list. A whole-map
            // town gets base map 500 loaded in place of its map.
            if (mWholeMapMode == 0) {
                for (int32_t i = 0; i < meshes; ++i) g_HexMap.m_partMeshes[i].mInit();
                g_HexMap.m_partMeshCount = 0;
                gReleaseModelRowBuffer(15);
                gUnloadModelRow(15, 1);
                std::memset(mRecord.mParts, 0, sizeof mRecord.mParts);
                mRecord.mPartCount = 0;
                mClearAreas();
                mAreaMarks.mSetCount(0);
            } else {
                gMapEditLoadMap(g_MapEdit, kTownBaseMap, TownBaseMapSub(), 1);
            }
            g_HexMap.m_width = g_HexMap.m_height = kTownMapCells;
            // Removes persons standing outside the 20 by 20 cells. At 239 units the cell is 19 and
            // the person stays; at 240 it is 20 and the person goes. The index does not advance
            // after a removal, so whatever mRemovePerson leaves in that slot is checked next. The
            // loop relies on that call lowering the count or emptying the slot.
            for (int32_t i = 0; i < mPersonCount && i < kTownPersons;) {
                const clsCharacter* unit = mUnits[i];
                if (unit != nullptr && (static_cast<int32_t>(unit->mPos[0] / 12.0f) >= kTownMapCells ||
                                        static_cast<int32_t>(unit->mPos[2] / 12.0f) >= kTownMapCells)) {
                    mRemovePerson(i);
                    continue;
                }
                ++i;
            }
            // The same check for objects, whose index counts from the first object slot.
            for (int32_t o = 0; o < mObjectCount && o < kTownObjectUnits;) {
                const clsCharacter* unit = mUnits[kTownPersons + o];
                if (unit != nullptr && (static_cast<int32_t>(unit->mPos[0] / 12.0f) >= kTownMapCells ||
                                        static_cast<int32_t>(unit->mPos[2] / 12.0f) >= kTownMapCells)) {
                    mRemoveObject(o);
                    continue;
                }
                ++o;
            }
            // A new map has been loaded under the remaining units, so all 20 by 20 cells are
            // lifted and put back on it.
            if (mWholeMapMode != 0) {
                mCellStacks.clear();
                mTakeAreaStacks(0, 0, kTownMapCells, kTownMapCells, 0);
                mPutBackStacks();
            }
            // The cursor is moved first because gEditUpdateCursor returns the height that the
            // camera target needs.
            g_Cursor.mPos[0] = g_Cursor.mPos[2] = kTownCursorHome;
            const float height = gEditUpdateCursor();
            g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 0.0f);
            mRecord.mTextureId = kTownDefaultTexture;
            g_BattleMapLoaded = 1;
            g_PirateShipShown = 2;
            break;
        }
    }
    mRefreshUnitHeights();
}

// ---- the clear menu, its confirmation and the clearing

void clsTownEdit::mClearMenuStep() {
    const uint32_t language = ClearLanguage();
    const int32_t w = language == 0 ? 270 : language == 2 ? 366 : language == 3 ? 284 : 236;
    bool decide = false;
    if (gEditScreenHooks().mPopupCount() == 0) {
        // The list cursor works on its own copy, and comparing the rows afterwards tells whether
        // to store the move and play its sound.
        stcListCursor moved{};
        gUpdateListCursor(&moved, mClearCursor, 0, kTownClearRows, kTownClearRows, 1);
        if (moved.mRow != mClearCursor) {
            mClearCursor = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        if (gIsButtonPressed(g_DecideButton, 0) == 2) decide = true;
        // Pointing can change mClearCursor, so the row under the pointer is the one the click
        // decides. The rows are tested from y 69, where the drawing below starts them.
        if (!decide && gEditPointed() && gEditPointRows(&mClearCursor, kTownClearRows, 48, 48 + w, 69) && gEditLeftDown())
            decide = true;
        if (!decide && gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kTownEditMainMenu;
        }
        if (decide) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // The confirmation opens on no, so pressing decide twice by mistake clears nothing.
            mConfirmCursor = 1;
            // The last row, 5, resets the whole town and has its own window and state; rows 0 to 4
            // share the clear confirmation.
            mState = mClearCursor == 5 ? kTownEditResetConfirm : kTownEditClearConfirm;
        }
    }
    gDrawWindowFrame(48, 27, 35, w, 216, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    TownClearTitle(48, w, 33, gGetTextOrEmpty(10681), gGetTextWidth(gGetTextOrEmpty(10871), 1.0f));
    for (int32_t row = 0; row < kTownClearRows; ++row)
        gDrawText(58, 69 + 28 * row, 20, g_UiColorBase, gGetTextOrEmpty(kTownClearKinds[row].mText), 7, 0);
    // Clamped because the row also indexes the help texts.
    const int32_t cursor = std::clamp<int32_t>(mClearCursor, 0, kTownClearRows - 1);
    gDrawCursorArrow(58, 65 + 28 * cursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kTownClearKinds[cursor].mHelp), g_UiColorBase);
    gEditUpdateCursor();
}

void clsTownEdit::mClearConfirmStep() {
    // Limited to the five kinds that have a confirmation title; row 5 goes to the reset window.
    const int32_t kind = std::clamp<int32_t>(mClearCursor, 0, 4);
    const char* title = gGetTextOrEmpty(kTownClearKinds[kind].mTitle);
    const int32_t titleWidth = gGetTextWidth(title, 1.0f) + 20;
    // The title width includes 20 pixels of margin. A text of 200 gives 220, which is used as it
    // is; one of 190 gives 210, below 216, so the window takes 236. Languages 2, 4 and 5 instead
    // use the wider of the title and the second line.
    int32_t w = titleWidth >= 216 ? titleWidth : 236;
    const uint32_t language = ClearLanguage();
    if (language == 2 || language == 4 || language == 5)
        w = std::max(gGetTextWidth(gGetTextOrEmpty(10707), 1.0f) + 20, titleWidth);
    const int32_t x = (960 - w) / 2;
    if (gEditScreenHooks().mPopupCount() == 0) {
        // Yes is 0 here, not 1 as in TownYesNoInput. 2 means cancelled, any other positive answer
        // is no, and a negative one keeps the window open.
        const int32_t answer = gEditYesNoStep(&mConfirmCursor, x, x + w, 286);
        if (answer == 2) {
            mState = kTownEditClearMenu;
        } else if (answer >= 0) {
            if (answer == 0) {
                // The town is marked as modified on the answer, before anything is removed.
                // mClearStep then takes the kind from mClearCursor, so the cursor must keep its
                // value until the clearing ends.
                mModified = 1;
                mState = kTownEditClearing;
                gSetDirectionInputMode(0);
                gPlaySe(1);
            } else {
                mState = kTownEditClearMenu;
                gPlaySe(3);
            }
        }
    }
    gDrawWindowFrame(x, 196, 35, w, 152, 7);
    gDrawText(x + 10, 202, 20, g_UiColorRed, title, 7, 0);
    gDrawText(x + 10, 230, 20, g_UiColorRed, gGetTextOrEmpty(10707), 7, 0);
    gDrawText(x + 10, 258, 20, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
    const int32_t rx = language == 4 || language == 5 ? 468 : 454;
    gDrawText(rx, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(rx, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(rx - 24, 286 + 28 * (mConfirmCursor != 0 ? 1 : 0), 10, 1);
    gEditUpdateCursor();
}

void clsTownEdit::mClearStep() {
    uint8_t& n = g_TownClearStep;
    // The first call just counts up, the second hides the kind and the eighth removes it.
    // Returning the counter to 0 at the end readies it for the next clearing.
    if (n == 1) {
        mHideKind(mClearCursor);
        n = 2;
        return;
    }
    if (n >= 7) {
        mRemoveKind(mClearCursor);
        gEditUpdateCursor();
        n = 0;
        mState = kTownEditView;
        TownPopup(g_UiColorBlue, 20316);
        return;
    }
    ++n;
}

// ---- storing and resetting

void clsTownEdit::mSaveConfirmStep() {
    const uint32_t language = ClearLanguage();
    const int32_t w = language == 3 ? 392 : language == 4 || language == 5 ? 212 : 428;
    const int32_t x = (960 - w) / 2;
    const int32_t answer = TownYesNoInput(this, x, w);
    if (answer < 0) {
        mState = kTownEditMainMenu;
    } else if (answer > 0) {
        // Storing makes the stored record match the edited town, so the modified mark is dropped.
        // The digest below is taken from the record after mStoreTown has filled it.
        mModified = 0;
        mStoreTown(&g_GameWork.TownRecord);
        // Under ZANT_TRACE_SCRIPTS: the stored record's digest.
        gTraceScriptStart("town stored", static_cast<int64_t>(gTownRecordDigest(g_GameWork.TownRecord)));
        TownPopup(g_UiColorBlue, 20049);
        mState = kTownEditMainMenu;
        gPlaySe(1);
    }
    TownDrawYesNo(*this, x, w, 10868, 10017);
    gTownEditCursorBob();
}

void clsTownEdit::mResetConfirmStep() {
    const uint32_t language = ClearLanguage();
    const int32_t w = language == 4 || language == 5 ? 332 : 428;
    const int32_t x = (960 - w) / 2;
    const int32_t answer = TownYesNoInput(this, x, w);
    // No leads back to the clear menu, from which the reset was chosen, while the storing window
    // returns to the main menu.
    if (answer < 0) {
        mState = kTownEditClearMenu;
    } else if (answer > 0) {
        mModified = 1;
        mState = kTownEditReset;
        gSetDirectionInputMode(0);
        gPlaySe(1);
    }
    TownDrawYesNo(*this, x, w, 10609, 10017);
    gTownEditCursorBob();
}

// Runs one step per call, spread out behind the fade: 0 starts it, 1 marks the map as not loaded,
// 7 empties the town and 15 builds the new one. The steps in between just count up.
void clsTownEdit::mResetStep() {
    uint8_t& n = g_TownResetStep;
    switch (n) {
        case 0:
            gStartFade(127, 0);
            n = 1;
            return;
        case 1:
            g_BattleMapLoaded = 0;
            n = 2;
            return;
        case 7:
            for (int32_t i = 0; i < 7; ++i) {
                if (ChrAnmObj* actor = gGetGimmickActor(i)) actor->mSetVisibleQuiet(0);
            }
            mEmptyTownField();
            // The objects return to stock here, while mObjectKinds still tells their kinds.
            // mReleaseScene in step 15 credits nothing, so they are not counted twice.
            mClearTown();
            n = 8;
            mRecord.mTextureId = kTownDefaultTexture;
            return;
        case 15:
            // This has to come before the base map is loaded, since it clears the grids and the
            // part slots. It also hides the cursor and the pirate ship, which is why both are set
            // again below.
            mReleaseScene();
            // mReleaseScene has just asked for a new setup, but this step builds the scene itself,
            // so the request is withdrawn.
            mNeedsSetup = 0;
            gMapEditLoadMap(g_MapEdit, kTownBaseMap, TownBaseMapSub(), 1);
            g_PirateShipShown = 2;
            g_HexMap.m_width = g_HexMap.m_height = kTownMapCells;
            g_Cursor.mSetVisible(1);
            g_Cursor.mPos[0] = g_Cursor.mPos[2] = kTownCursorHome;
            g_GameCamera.mSetTarget(kTownCursorHome, g_Cursor.mPos[1], kTownCursorHome, 0.0f);
            mRefreshUnitHeights();
            {
                // The camera is aimed a second time because the cursor's height on the new ground
                // is known only after the heights are refreshed and the cursor updated.
                const float height = gEditUpdateCursor();
                g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
            }
            gStartFade(0, 0);
            n = 0;
            mState = kTownEditView;
            gSetTownLights();
            gResetBgColours();
            TownPopup(g_UiColorBlue, 20316);
            return;
        default: ++n; return;
    }
}
