// The town editor's automatic arrangement: the menu of what to arrange
// (state 17), its confirmation (state 18) and the arrangement itself, which
// lays random map parts around the middle of the town and scatters the
// residents and town NPCs over the free cells, all within one frame.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/map_edit_entry.h"
#include "game/rt560e/task/townedit/town_edit.h"

namespace {

// Runs two menu steps and then the whole rearrangement in the frame of the confirmation. The menu
// turns a row into a set of bits (1 for map parts, 2 for residents, 4 for NPCs), and the
// confirmation passes that set to mArrange. Parts are laid before people are scattered, because
// people may only stand on cells the parts have created. The result code, 0 for success, chooses
// the popup. Both steps draw their windows on every call but take input only while no popup is
// open.
constexpr int32_t kArrRows = 5;
constexpr int32_t kArrGrid = 80;
constexpr int32_t kArrTownCells = 20;
constexpr int32_t kArrBaseMap = 500;
constexpr int32_t kArrLateTerrainFlag = 3797;
constexpr int32_t kArrFreeRows = 36;  // MapEditCategory.dat rows every town may use
constexpr int32_t kArrPersonTries = 9999;
constexpr int32_t kArrPositionTries = 64;
constexpr size_t kArrCategoryKey = 2, kArrShopFlag = 80;

struct stcArrangeRow {
    uint32_t mText;
    uint8_t mKinds;
    uint32_t mHelp;
    bool mPartsOnly;  // refused while the town is one whole map
};
// The kinds are sums of bits: 6 is residents and NPCs (2 + 4), 7 is everything. The rows marked
// true are just those that contain bit 1, the map parts.
constexpr stcArrangeRow kArrangeRows[kArrRows] = {
    {10764, 1, 40196, true}, {10852, 2, 110987, false}, {10853, 4, 110991, false},
    {10765, 6, 40037, false}, {10767, 7, 40103, true},
};

uint32_t ArrKindText(int32_t kinds) {
    switch (kinds) {
        case 1: return 10769;
        case 2: return 110992;
        case 4: return 110993;
        case 6: return 10770;
        case 7: return 10872;
        default: return 0;
    }
}

uint32_t ArrLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// In whole map mode the rows that would lay parts are refused; the menu uses this both to reject
// the choice and to shade the row.
bool ArrRowRefused(const clsTownEdit& e, int32_t row) {
    return e.mWholeMapMode != 0 && row >= 0 && row < kArrRows && kArrangeRows[row].mPartsOnly;
}

// Languages 2, 4 and 5 measure the text itself; the others use a fixed number of characters at 24
// units each. Language 0 gives 24 * 21 + 20 = 524.
int32_t ArrConfirmWidth(int32_t kinds) {
    const uint32_t language = ArrLanguage();
    if (language == 2 || language == 4 || language == 5) {
        const uint32_t text = ArrKindText(kinds);
        return (text != 0 ? gGetTextWidth(gGetTextOrEmpty(text), 1.0f) : 0) + 20;
    }
    const int32_t a = language == 0 ? 21 : language == 3 ? 24 : 19;
    return 24 * a + 20;
}

// Reads the part key from the row's bytes. A missing table or a row outside it gives -1.
int32_t ArrPartKey(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_MapEditCategoryData.mCount))
        return -1;
    return Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kArrCategoryKey);
}

// Every cell of the footprint is still bare: its corner point stands at or
// above height 0.
bool ArrFootprintBare(int32_t x, int32_t z, int32_t w, int32_t d) {
    // A footprint may end exactly at the grid's edge, so x + w = 80 passes. A size of 0 or less is
    // refused, since the loops would then check nothing and call it bare.
    if (w <= 0 || d <= 0 || x < 0 || z < 0 || x + w > kArrGrid || z + d > kArrGrid) return false;
    for (int32_t cx = x; cx < x + w; ++cx)
        for (int32_t cz = z; cz < z + d; ++cz)
            if (g_HexMap.mGetHeightAt(static_cast<float>(cx * 12), static_cast<float>(cz * 12)) < 0.0f) return false;
    return true;
}

void ArrPopup(const int32_t colour[4], uint32_t text) {
    gEditScreenHooks().mMessage(colour, 75, gGetTextOrEmpty(text));
}

}  // namespace

// ---- the menu and its confirmation

void clsTownEdit::mArrangeMenuStep() {
    const uint32_t language = ArrLanguage();
    const int32_t width = language == 0 || language == 2 ? 284 : language == 3 ? 260 : 236;
    if (gEditScreenHooks().mPopupCount() == 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, mArrangeCursor, 0, kArrRows, kArrRows, 1);
        if (moved.mRow != mArrangeCursor) {
            mArrangeCursor = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        // The pointer test is given mArrangeCursor to update, so a click acts on the row under the
        // pointer and not on the one last chosen by button.
        const bool clicked =
            gEditPointed() && gEditPointRows(&mArrangeCursor, kArrRows, 48, 48 + width, 69) && gEditLeftDown();
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kTownEditMainMenu;
        } else if (gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) {
            // Input is shut off for the rest of the frame so that the same press is not also taken
            // as an answer in the next state.
            gDisableInputThisFrame();
            // The cursor is held within the table before it is used as an index, here and again
            // for drawing.
            const int32_t row = std::clamp<int32_t>(mArrangeCursor, 0, kArrRows - 1);
            if (ArrRowRefused(*this, row)) {
                gPlaySe(4);
            } else {
                mArrangeKinds = kArrangeRows[row].mKinds;
                gPlaySe(1);
                mState = kTownEditArrangeConfirm;
                // The confirmation opens on its second line, the one that goes back, so pressing
                // decide twice does not rearrange the town.
                mConfirmCursor = 1;
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, width, 188, 7);
    gDrawWindowPanel(48, 61, 35, width, 7);
    const char* caption = gGetTextOrEmpty(10682);
    gDrawText(48 + (width - gGetTextWidth(caption, 1.0f)) / 2, 33, 35, g_UiColorBase, caption, 7, 0);
    for (int32_t row = 0; row < kArrRows; ++row) {
        const int32_t* colour = ArrRowRefused(*this, row) ? g_UiColorShade : g_UiColorBase;
        gDrawText(58, 69 + 28 * row, 35, colour, gGetTextOrEmpty(kArrangeRows[row].mText), 7, 0);
    }
    const int32_t cursor = std::clamp<int32_t>(mArrangeCursor, 0, kArrRows - 1);
    gDrawCursorArrow(58 - 24, 69 + 28 * cursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kArrangeRows[cursor].mHelp), g_UiColorBase);
    gTownEditCursorBob();
}

void clsTownEdit::mArrangeConfirmStep() {
    const int32_t w = ArrConfirmWidth(mArrangeKinds);
    const int32_t x = (960 - w) / 2;
    if (gEditScreenHooks().mPopupCount() == 0) {
        // Answers 1 and 2 both return to the menu, 0 starts the arrangement, and a negative answer
        // means nothing has been chosen yet.
        const int32_t answer = gEditYesNoStep(&mConfirmCursor, x, x + w, 266);
        if (answer == 2) {
            mState = kTownEditArrangeMenu;
        } else if (answer >= 0) {
            if (answer == 1) {
                mState = kTownEditArrangeMenu;
                gPlaySe(3);
            } else {
                // Set before the result is known, because a failed arrangement may already have
                // removed parts or people.
                mModified = 1;
                switch (mArrange(mArrangeKinds)) {
                    case 0:
                        ArrPopup(g_UiColorBlue, 20195);
                        gPlaySe(1);
                        break;
                    case 1:
                        ArrPopup(g_UiColorRed, 20350);
                        gPlaySe(4);
                        break;
                    case 2:
                        ArrPopup(g_UiColorRed, 20070);
                        gPlaySe(4);
                        break;
                    default: break;  // no free battle unit: back without a word
                }
                // Success and failure alike end in the view, where the changed town can be seen.
                mState = kTownEditView;
                gSetDirectionInputMode(0);
            }
        }
    }
    gDrawWindowFrame(x, 210, 6, w, 124, 7);
    gDrawText(x + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(10768), 7, 0);
    if (const uint32_t kind = ArrKindText(mArrangeKinds); kind != 0)
        gDrawText(x + 10, 244, 6, g_UiColorRed, gGetTextOrEmpty(kind), 7, 0);
    const uint32_t language = ArrLanguage();
    const int32_t rx = language == 4 || language == 5 ? 468 : 454;
    gDrawText(rx, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(rx, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(rx - 24, 272 + 28 * (mConfirmCursor != 0 ? 1 : 0), 6, 1);
    gTownEditCursorBob();
}

// ---- arranging

int32_t clsTownEdit::mArrange(int32_t kinds) {
    int32_t result = 0;
    if ((kinds & 1) != 0 && mWholeMapMode == 0) {
        mRandomParts();
        // Without a single part there is no ground to stand on, so result 1 also keeps the loop
        // below from starting and the people stay as they were.
        if (g_HexMap.m_partMeshCount <= 0) result = 1;
    }
    const int32_t which[2] = {2, 4};
    // Residents are dealt with before NPCs, and the first failure ends the loop, so NPCs are not
    // touched when the residents could not be placed.
    for (int32_t k = 0; k < 2 && result == 0; ++k) {
        if ((kinds & which[k]) == 0) continue;
        for (int32_t i = 0; i < kTownPersons; ++i) {
            // Taken by reference, so that setting unit to null below empties the slot in mUnits
            // itself.
            clsCharacter*& unit = mUnits[i];
            if (unit == nullptr) continue;
            const stcCharaRecord* r = unit->mRecord;
            // Whether a person is a resident or an NPC is told by which of the two arrays its
            // record pointer lies in.
            const bool mine = k == 0 ? r >= mResidents && r < mResidents + kTownResidents
                                     : r >= mNpcs && r < mNpcs + kTownNpcs;
            if (r == nullptr || !mine) continue;
            // The flag sits in the record, which is reached through the unit, so it is cleared
            // before the unit is released.
            gSetTownPlacedFlag(*unit->mRecord, 0);
            unit->mRelease();
            unit = nullptr;
            if (mPersonCount > 0) --mPersonCount;
        }
        // The persons left keep the first slots, so that the scattered ones
        // follow them without a gap.
        mClosePersonGaps();
        result = mScatterPersons(k);
    }
    // Runs after a failure too, since the ground may have changed under the people who remain.
    mRefreshUnitHeights();
    return result;
}

// Takes 0 for residents and 1 for NPCs. Returns 0 when at least one person was placed, 2 when none
// was, and 4 when the battle units ran out.
int32_t clsTownEdit::mScatterPersons(int32_t which) {
    if (which != 0 && which != 1) return 2;
    // 1. The free cells, x outer and z inner.
    std::vector<const clsCharacter*> standing;
    // People of the other kind are still standing at this point, and their cells must not be given
    // away.
    for (const clsCharacter& unit : g_BattleUnits)
        if (unit.mIsActive()) standing.push_back(&unit);
    std::vector<uint16_t> freeCells;
    freeCells.reserve(kArrGrid * kArrGrid);
    for (int32_t x = 0; x < kArrGrid; ++x) {
        for (int32_t z = 0; z < kArrGrid; ++z) {
            // A height of exactly 0 marks a cell without ground; cells with any attribute set are
            // left out as well.
            if (g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12)) == 0.0f) continue;
            if (g_HexMap.mGetCellAttr(x, z) != 0) continue;
            const bool covered = std::any_of(standing.begin(), standing.end(),
                                             [x, z](const clsCharacter* u) { return u->mOccupiesCell(x, z); });
            // Both coordinates are packed into one number: x 12 and z 34 give 994, and 994 / 80
            // and 994 % 80 bring them back. The largest, 6399, fits 16 bits.
            if (!covered) freeCells.push_back(static_cast<uint16_t>(x * kArrGrid + z));
        }
    }
    // The list of free cells is not shortened as people are placed; this marks the used ones, and
    // a draw that hits one is simply repeated up to the try limit.
    std::vector<uint8_t> taken(kArrGrid * kArrGrid, 0);
    // 2. Each available person in turn.
    const int32_t count = which == 0 ? kTownResidents : kTownNpcs;
    int32_t placed = 0;
    for (int32_t i = 0; i < count; ++i) {
        if ((which == 0 ? mResidentAvailable[i] : mNpcAvailable[i]) == 0) continue;
        for (int32_t tries = 0; tries < kArrPersonTries && !freeCells.empty(); ++tries) {
            const uint16_t cell = freeCells[static_cast<size_t>(gRand(static_cast<int32_t>(freeCells.size())))];
            const int32_t x = cell / kArrGrid, z = cell % kArrGrid;
            // Despite its name, gIsCellFreeForPlacement is treated here as giving 0 for a usable
            // cell, so any other value leads to a new draw.
            if (taken[cell] != 0 || gIsCellFreeForPlacement(&g_HexMap, x, z) != 0) continue;
            taken[cell] = 1;
            // Running out of units ends the whole pass at once, even if some people have already
            // been placed.
            if (gGetFreeBattleUnitIndex() < 0) return 4;
            // gRand(4) gives 0 to 3, so the facing is -90, 0, 90 or 180.
            const int32_t facing = gRand(4) * 90 - 90;
            // People stand in the middle of a 12-unit cell: x 10 gives 126.
            const float cx = static_cast<float>(12 * x + 6), cz = static_cast<float>(12 * z + 6);
            // Each person gets one attempt at being created. If it fails, the person is not
            // counted, the cell stays taken, and the loop moves on to the next one.
            if (mCreatePerson(which + 1, cx, gGetStandHeight(cx, cz), cz, facing, i) >= 0) ++placed;
            break;
        }
    }
    // 3.
    return placed > 0 ? 0 : 2;
}

int32_t clsTownEdit::mRandomPartRow() {
    const int32_t rows = g_MapEditCategoryData.mRows != nullptr ? static_cast<int32_t>(g_MapEditCategoryData.mCount) : 0;
    if (rows <= 0) return -1;
    // A row past the first 36 is drawn again until its part is bought; the
    // draws are bounded so that no table or draw order can hold the frame.
    for (int32_t draw = 0; draw < 100000; ++draw) {
        const int32_t r = gRand(rows);
        if (r < kArrFreeRows) return r;
        // Rows from 36 on match the shop list in order: row 40 is shop entry 4. A row without an
        // entry is drawn again.
        const stcMapEditShopData* part = gMapEditShopNth(g_MapEdit, r - kArrFreeRows, 0, 0);
        if (part == nullptr) continue;
        const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(part->mBytes + kArrShopFlag));
        if (gCheckGameFlag(flag) != 0) return r;
    }
    // Reached only when the draws are used up; row 0 is among the rows open to every town.
    return 0;
}

void clsTownEdit::mRandomParts() {
    // mPartRow, mPartRotation and mPartRaise serve as the input of mAddPart, so the random parts
    // overwrite the player's current choice. The early breaks below leave only their loops, so the
    // restore at the end is always reached.
    const int32_t savedRow = mPartRow, savedRotation = mPartRotation, savedRaise = mPartRaise;
    // 1. The plain base map, 20 x 20, without a part.
    mRemoveAllParts();
    mClearAreas();
    mAreaMarks.mSetCount(0);
    std::memset(g_HexMap.m_cellClosed, 0, sizeof g_HexMap.m_cellClosed);
    gMapEditLoadMap(g_MapEdit, kArrBaseMap, gCheckGameFlag(kArrLateTerrainFlag) != 0 ? 3 : 2, 1);
    // The size is set after the map is loaded, so that 20 by 20 holds whatever the load left
    // there.
    g_HexMap.m_width = g_HexMap.m_height = kArrTownCells;
    g_PirateShipShown = 2;
    std::memset(mRecord.mParts, 0, sizeof mRecord.mParts);
    mRecord.mPartCount = 0;
    gSetTownLights();
    // The footprint sizes below are looked up by key alone, so the parts are laid without rotation
    // to match them.
    mPartRotation = 0;
    // 3. The first part with its first corner on (9, 9).
    for (int32_t t = 0; t < 10; ++t) {
        // A part that cannot be added is replaced by a fresh draw, up to ten times in all.
        const int32_t row = mRandomPartRow();
        if (row < 0) break;
        mPartRow = row;
        // The first part may be raised by 0 to 36 in steps of 6, the later ones only by up to 18.
        mPartRaise = gRand(7) * 6;
        if (mAddPart(9, 9, 1) != 0) break;
    }
    // 4. Further parts, each tried at up to 64 positions spreading out from
    // (10, 10); the step counter runs on from part to part.
    static constexpr int32_t kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int32_t kDz[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // This gives 9 to 19 further parts to try. One that finds no position within its 64 tries is
    // dropped without a replacement.
    const int32_t more = gRand(11) + 9;
    int32_t step = 0;
    for (int32_t n = 0; n < more; ++n) {
        const int32_t row = mRandomPartRow();
        if (row < 0) break;
        mPartRow = row;
        mPartRaise = gRand(4) * 6;
        const int32_t key = ArrPartKey(row);
        const int32_t w = gTownPartSizeX(key), d = gTownPartSizeZ(key);
        int32_t c0 = 0, c1 = 0;
        for (int32_t t = 0; t < kArrPositionTries; ++t, ++step) {
            const int32_t i = step % 8;
            // The two distances grow at different steps, so the positions circle outwards: from
            // step 0 they run (11, 10), (11, 11), (10, 11), (9, 11), (9, 10), (9, 9), (10, 9),
            // (11, 9) and then (12, 10). The distances restart for each part but the step does
            // not, so a part that begins in mid-circle tries (10, 10) until a distance grows.
            if (i == 0) ++c0;
            if (i == 1) ++c1;
            const int32_t x = 10 + kDx[i] * c0, z = 10 + kDz[i] * c1;
            // A part must lie wholly on bare cells and also touch ground already laid, which keeps
            // the town in one piece.
            if (!ArrFootprintBare(x, z, w, d) || !gTownPartTouchesGround(x, z, key)) continue;
            if (mAddPart(x, z, 1) != 0) {
                // The break skips the loop's own increment, so the step is moved on here and the
                // next part starts in another direction.
                ++step;
                break;
            }
        }
    }
    // 5.
    gMapEditPlaceObjects(g_MapEdit);
    mApplyPartTextures();
    mRefreshUnitHeights();
    mPartRow = savedRow;
    mPartRotation = savedRotation;
    mPartRaise = savedRaise;
}
