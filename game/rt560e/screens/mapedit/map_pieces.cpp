// What the map editor's screens share on the placed pieces (characters, geo
// symbols, objects and the three markers) and the placed map parts: the
// selection under the cursor, tints, the area and stack checks, raising and
// turning a part with its load, hiding what stands outside the map and
// handing a stored map's guests to the battle.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/gimmick_actors.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/screens/mapedit/map_clear.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"

namespace {

// World positions become cell numbers at 12 units to a cell, so 30.0 gives cell 2. The cast cuts
// toward zero, so -5.0 also gives 0, not -1.
int32_t PieceCell(float p) { return static_cast<int32_t>(p / 12.0f); }

struct stcPieceList {
    clsCharacter* const* units;
    int32_t capacity;
};

// The kind of an object for the same-kind rules: 5210 and 5211 are one.
int32_t ObjectKindOf(int32_t classId) { return classId == 5211 ? 5210 : classId; }
// A unit without a record counts as class 0, so the same-kind checks can compare it without a null
// test of their own.
int32_t ClassOfUnit(const clsCharacter& unit) { return unit.mRecord != nullptr ? unit.mRecord->classId : 0; }

// Empty list slots are null and simply don't match, so callers may pass entries unchecked.
bool PieceOn(const clsCharacter* unit, int32_t x, int32_t z) {
    return unit != nullptr && PieceCell(unit->mPos[0]) == x && PieceCell(unit->mPos[2]) == z;
}

// The cells of the three markers while placed (the record keeps them).
bool MarkerOn(const clsMapEdit& e, int32_t marker, int32_t x, int32_t z) {
    // Bytes 0 and 1 hold the cell's x and z, byte 2 is nonzero while the marker is placed. The
    // cell bytes mean nothing until byte 2 has been tested.
    const uint8_t* m = e.mRecord.markers[marker];
    return m[2] != 0 && m[0] == x && m[1] == z;
}
bool AnyMarkerOn(const clsMapEdit& e, int32_t x, int32_t z) {
    return MarkerOn(e, 0, x, z) || MarkerOn(e, 1, x, z) || MarkerOn(e, 2, x, z);
}

// The highest (smallest y, not above 0) entry standing in the cell; a later
// entry wins a tie. -1 when none.
int32_t HighestOn(clsCharacter* const* units, int32_t capacity, int32_t x, int32_t z) {
    int32_t best = -1;
    for (int32_t i = 0; i < capacity; ++i) {
        const clsCharacter* unit = units[i];
        if (!PieceOn(unit, x, z) || unit->mPos[1] > 0.0f) continue;
        if (best < 0 || unit->mPos[1] <= units[best]->mPos[1]) best = i;
    }
    return best;
}

void TintUnit(clsCharacter* unit, int32_t alpha) {
    if (unit != nullptr) unit->mSetColour(127, 127, 127, alpha, 0);
}

// The marker index follows the order of mRecord.markers and mMarkerMarks: 0 start, 1 first sub,
// and 2 through the default branch. Callers test the result for null before using it.
ChrAnmObj* MarkerActor(int32_t marker) {
    switch (marker) {
        case 0: return gGetGimmickActor(kGimmickStartMarker);
        case 1: return gGetGimmickActor(kGimmickFirstSub);
        default: return gGetGimmickActor(kGimmickKind11);
    }
}

// The part list entry whose origin is the slot's first cell; -1 none.
int32_t PartEntryOfSlot(const clsMapEdit& e, int32_t slot) {
    // Slots and record entries don't share an index; the origin cell is their only link here. Code
    // that moves a part must therefore write the new origin to both, or later lookups return -1
    // and the part can no longer be raised or turned.
    if (slot < 0 || slot >= kMapPartSlotCount) return -1;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const int32_t count = std::clamp<int32_t>(e.mRecord.partCount, 0, kEditedMapParts);
    for (int32_t i = 0; i < count; ++i) {
        if (e.mRecord.parts[i].cellX == s.firstX && e.mRecord.parts[i].cellZ == s.firstZ) return i;
    }
    return -1;
}

// Draws the part into the map from what the slot holds now. The caller must have set the
// rectangle, base and rotation beforehand. A slot whose record has no definition is left
// unstamped, and the objects aren't placed again either.
void RestampSlot(clsMapEdit* e, int32_t slot) {
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const uint8_t* definition = g_HexMap.mPartRecord(s.record);
    if (definition == nullptr) return;
    gStampMapPart(e, definition, s.firstX, s.base, s.firstZ, s.endX - s.firstX, s.endZ - s.firstZ, s.rotation);
    gMapEditPlaceObjects(e);
}

// Feeds each placed marker its own stored position again. The x and z stay the same, so this
// serves to set the markers anew after the ground below them has changed height.
void PlaceMarkersAgain(const clsMapEdit& e) {
    clsMapGimmickSet& g = g_MapGimmicks;
    if (e.mStartMarkerPlaced != 0) g.mPlaceStartMarker(static_cast<int32_t>(g.mStart.mX), static_cast<int32_t>(g.mStart.mZ));
    if (e.mMarker2Placed != 0) g.mPlaceSub(static_cast<int32_t>(g.mSub[0].mX), static_cast<int32_t>(g.mSub[0].mZ), 0);
    if (e.mMarker3Placed != 0) g.mPlaceKind11(static_cast<int32_t>(g.mKind11.mX), static_cast<int32_t>(g.mKind11.mZ));
}

}  // namespace

// Rebuilds the whole selection from the cursor's cell. With keepAll nonzero a character, a geo
// symbol and an object in the cell stay selected together; with 0 the selection is narrowed.
// Panel, markers and part are looked up separately, so a part can be selected along with what
// stands on it.
void clsMapEdit::mSelectUnderCursor(int32_t keepAll) {
    const int32_t x = PieceCell(g_Cursor.mPos[0]);
    const int32_t z = PieceCell(g_Cursor.mPos[2]);
    // 1.
    mCharacterSelected = mGeoSymbolSelected = mGeoPanelSelected = 0;
    mStartMarkerSelected = mMarker2Selected = mMarker3Selected = mPartSelected = mObjectSelected = 0;
    // mSelGeoPanel isn't reset here and keeps its former value when no panel is found, so it may
    // be read only while mGeoPanelSelected is set.
    mSelCharacter = mSelGeoSymbol = mSelPart = mSelObject = -1;
    // 2.
    const int32_t c = HighestOn(mCharacters, kMapEditCharacters, x, z);
    const int32_t g = HighestOn(mGeoSymbols, kMapEditGeoSymbols, x, z);
    const int32_t o = HighestOn(mObjects, kMapEditObjects, x, z);
    if (c >= 0) mCharacterSelected = 1, mSelCharacter = static_cast<int16_t>(c);
    if (g >= 0) mGeoSymbolSelected = 1, mSelGeoSymbol = static_cast<int16_t>(g);
    if (o >= 0) mObjectSelected = 1, mSelObject = static_cast<int16_t>(o);
    // 3.
    if (keepAll == 0) {
        // A character outranks both other kinds, whatever the heights.
        if (mCharacterSelected != 0) {
            mGeoSymbolSelected = mObjectSelected = 0;
            mSelGeoSymbol = mSelObject = -1;
        } else if (g >= 0 && o >= 0) {
            // Smaller y is higher, so the lower of the two is dropped: a symbol at -24 over an
            // object at -12 keeps only the symbol. At equal heights both stay selected.
            const float gy = mGeoSymbols[g]->mPos[1], oy = mObjects[o]->mPos[1];
            if (gy < oy) mObjectSelected = 0, mSelObject = -1;
            else if (gy > oy) mGeoSymbolSelected = 0, mSelGeoSymbol = -1;
        }
    }
    // 4.
    if (mCharacterSelected == 0) {
        // A panel counts only when no character was found, and this holds for keepAll too. The
        // count is clamped to the capacity before it bounds the walk through the arrays.
        const stcCellMarkerSet& markers = g_HexMap.m_markers;
        const int32_t count = std::clamp<int32_t>(markers.mCount, 0, kCellMarkerCapacity);
        for (int32_t i = 0; i < count; ++i) {
            if (markers.mX[i] != x || markers.mZ[i] != z || markers.mKind[i] == kCellMarkerNone) continue;
            mGeoPanelSelected = 1;
            mSelGeoPanel = static_cast<int16_t>(i);
            break;
        }
    }
    // 5.
    mStartMarkerSelected = MarkerOn(*this, 0, x, z) ? 1 : 0;
    mMarker2Selected = MarkerOn(*this, 1, x, z) ? 1 : 0;
    mMarker3Selected = MarkerOn(*this, 2, x, z) ? 1 : 0;
    // 6.
    const int32_t parts = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    for (int32_t i = 0; i < parts; ++i) {
        // The end cells are exclusive: firstX 4 and endX 7 cover cells 4 to 6. A record of -1
        // marks a free slot, and the first slot that covers the cell is taken.
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        if (s.record == -1 || x < s.firstX || x >= s.endX || z < s.firstZ || z >= s.endZ) continue;
        mPartSelected = 1;
        mSelPart = static_cast<int16_t>(i);
        break;
    }
}

// Mode 0 gives all listed pieces alpha 127 again, marked or not; other modes give the marked ones
// 63. The three markers need their mark in both cases, so reset the tint before clearing the
// marks, or this method passes over a marker that is still tinted.
void clsMapEdit::mTintMarked(int32_t mode) {
    const int32_t alpha = mode == 0 ? 127 : 63;
    clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
    const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
    // mPieceMarks is one flat run: characters, then geo symbols, then objects. The pointer must
    // advance for empty slots as well, or each later mark would belong to the wrong piece.
    const uint32_t* mark = mPieceMarks;
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < sizes[k]; ++i, ++mark) {
            if (mode == 0 || *mark != 0) TintUnit(lists[k][i], alpha);
        }
    }
    const int32_t placed[3] = {mStartMarkerPlaced, mMarker2Placed, mMarker3Placed};
    for (int32_t m = 0; m < 3; ++m) {
        if (placed[m] == 0 || mMarkerMarks[m] == 0) continue;
        if (ChrAnmObj* actor = MarkerActor(m)) actor->mSetColour(127, 127, 127, alpha, 0);
    }
}

// Returns 1 when the cells from x0, z0 up to but not including x1, z1 keep the placing rules, and
// 0 at the first breach. Markers are read from mRecord.markers, so a trial move must update the
// record before asking.
int32_t clsMapEdit::mCheckArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const {
    auto inside = [&](const clsCharacter* unit) {
        if (unit == nullptr) return false;
        const int32_t x = PieceCell(unit->mPos[0]), z = PieceCell(unit->mPos[2]);
        return x0 <= x && x < x1 && z0 <= z && z < z1;
    };
    auto cellX = [](const clsCharacter* u) { return PieceCell(u->mPos[0]); };
    auto cellZ = [](const clsCharacter* u) { return PieceCell(u->mPos[2]); };
    // 1.
    for (int32_t i = 0; i < kMapEditCharacters; ++i) {
        const clsCharacter* a = mCharacters[i];
        if (!inside(a)) continue;
        if (AnyMarkerOn(*this, cellX(a), cellZ(a))) return 0;
        for (int32_t j = 0; j < kMapEditCharacters; ++j) {
            const clsCharacter* b = mCharacters[j];
            // The second character is sought in the whole list, and the j != i test keeps a
            // character from clashing with itself.
            if (j != i && b != nullptr && cellX(a) == cellX(b) && cellZ(a) == cellZ(b)) return 0;
        }
    }
    // 2.
    for (const clsCharacter* g : mGeoSymbols) {
        if (inside(g) && AnyMarkerOn(*this, cellX(g), cellZ(g))) return 0;
    }
    // 3.
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // The rule for neighbouring objects of one kind applies only with text languages 0 and 2. With
    // other languages only the marker test remains for objects.
    const bool sameKindRule = language == 0 || language == 2;
    for (int32_t i = 0; i < kMapEditObjects; ++i) {
        const clsCharacter* a = mObjects[i];
        if (!inside(a)) continue;
        if (AnyMarkerOn(*this, cellX(a), cellZ(a))) return 0;
        if (!sameKindRule) continue;
        for (int32_t j = 0; j < kMapEditObjects; ++j) {
            // The other object needn't lie inside the area, so a neighbour just across the border
            // is caught too.
            const clsCharacter* b = mObjects[j];
            if (j == i || b == nullptr || ObjectKindOf(ClassOfUnit(*a)) != ObjectKindOf(ClassOfUnit(*b))) continue;
            const int32_t dx = std::abs(cellX(a) - cellX(b)), dz = std::abs(cellZ(a) - cellZ(b));
            // The same cell and the four cells sharing an edge count as touching; a diagonal
            // neighbour gives 1 + 1 = 2 and is let through.
            if (dx + dz > 1) continue;
            // Touching also needs closeness in height: with a class height of 12, objects at y 0
            // and -12 clash, while 0 and -13 do not.
            if (std::fabs(a->mPos[1] - b->mPos[1]) <= a->mClassHeight) return 0;
        }
    }
    // 4. Over the whole map.
    for (int32_t m = 0; m < 3; ++m) {
        // Starting n at m + 1 compares the pairs 0-1, 0-2 and 1-2 once each and keeps a marker
        // from meeting itself.
        for (int32_t n = m + 1; n < 3; ++n) {
            const uint8_t* a = mRecord.markers[m];
            const uint8_t* b = mRecord.markers[n];
            if (a[2] != 0 && b[2] != 0 && a[0] == b[0] && a[1] == b[1]) return 0;
        }
    }
    return 1;
}

// A cell may hold nine units at most, and nine only when none of them is in mCharacters. Nine
// objects pass, eight objects with a character fail, and ten of anything fail. The list is
// searched only at exactly nine.
int32_t clsMapEdit::mCheckStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const {
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t z = z0; z < z1; ++z) {
            const int32_t n = gCountUnitsInCellAll(x, z, -1);
            if (n > 9) return 0;
            if (n < 9) continue;
            for (const clsCharacter* unit : mCharacters) {
                if (PieceOn(unit, x, z)) return 0;
            }
        }
    }
    return 1;
}

// Tests a place for an object that may not stand there yet, so class and height come as arguments.
// own is the list index to leave out; -1 leaves out none. The language isn't looked at here.
int32_t clsMapEdit::mObjectTouchesSameKind(int32_t x, float height, int32_t z, int32_t objectClass,
                                           int32_t own) const {
    for (int32_t i = 0; i < kMapEditObjects; ++i) {
        const clsCharacter* b = mObjects[i];
        if (i == own || b == nullptr || ObjectKindOf(ClassOfUnit(*b)) != ObjectKindOf(objectClass)) continue;
        // The height limit comes from the object already in the list, since the candidate is known
        // only by its class and height.
        if (std::fabs(b->mPos[1] - height) > b->mClassHeight) continue;
        const int32_t dx = std::abs(PieceCell(b->mPos[0]) - x), dz = std::abs(PieceCell(b->mPos[2]) - z);
        if (dx + dz <= 1) return 1;
    }
    return 0;
}

// The bounds are world units, not cells, with the far edges exclusive. A positive amount raises,
// because y shrinks upward.
void clsMapEdit::mShiftAreaHeight(float x0, float z0, float x1, float z1, int32_t amount) {
    clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
    const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < sizes[k]; ++i) {
            clsCharacter* unit = lists[k][i];
            if (unit == nullptr) continue;
            const float x = unit->mPos[0], z = unit->mPos[2];
            if (x < x0 || x >= x1 || z < z0 || z >= z1) continue;
            // Pieces on cells with a nonzero attribute stay where they are. When raising a part,
            // the part has been stamped again before this is read.
            if (g_HexMap.mGetCellAttr(PieceCell(x), PieceCell(z)) != 0) continue;
            unit->mPos[1] -= static_cast<float>(amount);
            // The rest position moves by the same amount, so its distance from the current
            // position is kept.
            unit->mRestPos[1] -= static_cast<float>(amount);
        }
    }
    // Stand heights are refreshed only once all pieces have moved; the panels and the three
    // markers are laid again last.
    for (int32_t cx = PieceCell(x0); cx < PieceCell(x1); ++cx) {
        for (int32_t cz = PieceCell(z0); cz < PieceCell(z1); ++cz) gUpdateCellStandHeight(cx, cz);
    }
    gRebuildCellMarkers();
    PlaceMarkersAgain(*this);
}

// Raises the part by amount, or lowers it when negative, together with what stands on it. Nothing
// changes when the amount is 0 or the slot has no record entry. A result that breaks the area
// rules is taken back by a second pass with the sign turned.
void clsMapEdit::mRaisePart(int32_t slot, int32_t amount) {
    const int32_t entry = PartEntryOfSlot(*this, slot);
    if (amount == 0 || entry < 0) return;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    // A refused raise is undone once; the undo puts back the heights that
    // passed before, so it is never checked again (checking it again over
    // an area that already failed would turn back and forth for ever).
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t h = mRecord.parts[entry].height - amount;
        // Part heights run from 0 down to -86. Height -80 raised by 10 would be -90, so the call
        // returns before anything is touched.
        if (h > 0 || h < -86) return;
        mRecord.parts[entry].height = static_cast<int16_t>(h);
        // base and step move together with the record's height, and all three must be set before
        // the stamp, which reads base from the slot.
        s.base -= amount;
        s.step -= amount;
        RestampSlot(this, slot);
        mShiftAreaHeight(static_cast<float>(s.firstX * 12), static_cast<float>(s.firstZ * 12),
                         static_cast<float>(s.endX * 12), static_cast<float>(s.endZ * 12), amount);
        if (pass == 1 || mCheckArea(s.firstX, s.firstZ, s.endX, s.endZ) == 1) return;
        amount = -amount;
    }
}

// Carries pieces and markers one quarter turn from the source rectangle into the target one. Mode
// 0 is a trial that marks what it moves. Mode 2 moves only marked things, which takes a trial back
// without dragging along pieces that already stood in the target. Mode 1 is the real turn and also
// moves the panels. Clear the marks before a trial, or old ones would mislead the undo.
void clsMapEdit::mRotateAreaPieces(int32_t mode, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t nx,
                                   int32_t nz, int32_t width, int32_t depth, int32_t angle) {
    // Centres in world units: cells 4 to 6 give x0 = 4 and x1 = 7, so (4 + 7) * 6 = 66, the middle
    // of cell 5.
    const float cx = static_cast<float>((x0 + x1) * 6), cz = static_cast<float>((z0 + z1) * 6);
    const float tx = static_cast<float>(nx * 12 + width * 6), tz = static_cast<float>(nz * 12 + depth * 6);
    auto turn = [&](float x, float z, float* ox, float* oz) {
        // Only the sign of angle matters; its size doesn't change the turn. With a positive angle
        // a point 12 units to the +x side of the old centre lands 12 units to the -z side of the
        // new one. The opposite sign with the rectangles swapped is the exact inverse.
        if (angle >= 0) {
            *ox = tx + (z - cz);
            *oz = tz - (x - cx);
        } else {
            *ox = tx - (z - cz);
            *oz = tz + (x - cx);
        }
    };
    auto inSource = [&](int32_t x, int32_t z) { return x0 <= x && x < x1 && z0 <= z && z < z1; };
    // 1.
    clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
    const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
    uint32_t* mark = mPieceMarks;
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < sizes[k]; ++i, ++mark) {
            clsCharacter* unit = lists[k][i];
            if (unit == nullptr || !inSource(PieceCell(unit->mPos[0]), PieceCell(unit->mPos[2]))) continue;
            if (mode == 2 && *mark == 0) continue;
            // The coordinates go in by value, so writing the results over the same fields is
            // sound; the cell numbers below must then follow the new position.
            turn(unit->mPos[0], unit->mPos[2], &unit->mPos[0], &unit->mPos[2]);
            unit->mCellX = static_cast<int16_t>(PieceCell(unit->mPos[0]));
            unit->mCellZ = static_cast<int16_t>(PieceCell(unit->mPos[2]));
            *mark = 1;
        }
    }
    // 2. The panels, for real only (maps are at most 20 x 20 cells).
    if (mode == 1) {
        // Source and target may overlap, so all panels are lifted into a copy before the first is
        // laid down. Doing it in one pass could pick up a panel that had already been turned.
        uint8_t copy[20][20];
        std::memset(copy, kCellMarkerNone, sizeof copy);
        for (int32_t x = std::max(x0, 0); x < std::min(x1, 20); ++x) {
            for (int32_t z = std::max(z0, 0); z < std::min(z1, 20); ++z) {
                copy[x][z] = static_cast<uint8_t>(gGetCellMarker(x, z));
                if (copy[x][z] != kCellMarkerNone) gRemoveCellMarker(x, z);
            }
        }
        for (int32_t x = std::max(x0, 0); x < std::min(x1, 20); ++x) {
            for (int32_t z = std::max(z0, 0); z < std::min(z1, 20); ++z) {
                if (copy[x][z] == kCellMarkerNone) continue;
                float px = 0.0f, pz = 0.0f;
                turn(static_cast<float>(x * 12 + 6), static_cast<float>(z * 12 + 6), &px, &pz);
                gSetCellMarker(PieceCell(px), PieceCell(pz), copy[x][z]);
            }
        }
        // The panel count is read from the rebuilt marker list, so the rebuild has to come first.
        gRebuildCellMarkers();
        mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
    }
    // 3. The markers, by their centres.
    clsMapGimmickSet& g = g_MapGimmicks;
    stcGimmickPos* positions[3] = {&g.mStart, &g.mSub[0], &g.mKind11};
    const int32_t placed[3] = {mStartMarkerPlaced, mMarker2Placed, mMarker3Placed};
    for (int32_t m = 0; m < 3; ++m) {
        if (placed[m] == 0 || !inSource(mRecord.markers[m][0], mRecord.markers[m][1])) continue;
        if (mode == 2 && mMarkerMarks[m] == 0) continue;
        stcGimmickPos& p = *positions[m];
        float px = 0.0f, pz = 0.0f;
        // Stored marker positions are cell corners, and 6 is added to turn the centre instead.
        // Take cells 4-6 by 2-3 turned into 5-6 by 1-3 with a positive angle: the centre of cell
        // 4, 2 goes from 54, 30 to 66, 42, which is cell 5, 3. Its corner would go to 60, 48, cell
        // 5, 4, outside the part.
        turn(p.mX + 6.0f, p.mZ + 6.0f, &px, &pz);
        if (ChrAnmObj* actor = MarkerActor(m)) {
            actor->mPos[0] = px;
            actor->mPos[2] = pz;
        }
        p.mX = px - 6.0f;
        p.mZ = pz - 6.0f;
        // The record is updated in the trial modes too, because mCheckArea finds the markers
        // through it.
        mRecord.markers[m][0] = static_cast<uint8_t>(static_cast<int32_t>(p.mX) / 12);
        mRecord.markers[m][1] = static_cast<uint8_t>(static_cast<int32_t>(p.mZ) / 12);
        mMarkerMarks[m] = 1;
    }
}

// Turns a part with its load and returns 1, or returns 0 with the part left as it was. Map bounds
// and other parts are checked first, then a trial turn of the pieces is judged and undone, and
// only then is the map changed.
int32_t clsMapEdit::mRotatePart(int32_t slot, int32_t angle) {
    // 1.
    const int32_t entry = PartEntryOfSlot(*this, slot);
    if (entry < 0) return 0;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const uint8_t* definition = g_HexMap.mPartRecord(s.record);
    if (definition == nullptr) return 0;
    // The definition holds the unturned width and depth as 16-bit values, low byte first.
    const int32_t w = static_cast<int16_t>(definition[8] | definition[9] << 8);
    const int32_t d = static_cast<int16_t>(definition[10] | definition[11] << 8);
    // The remainder of a negative sum can be negative, so 360 is added and the remainder taken
    // again: 0 - 90 becomes 270, and 270 + 90 becomes 0.
    const int32_t g = ((s.rotation + angle) % 360 + 360) % 360;
    // 2.
    const bool sideways = g == 90 || g == 270;
    const int32_t sizeX = sideways ? d : w, sizeZ = sideways ? w : d;
    // Finds the new first cell that keeps the part about its old centre, going by whole cells when
    // odd and even sizes change places. From 4 to 7 with new size 2: 66 - 6 + 0 = 60, cell 5. From
    // 2 to 4 with new size 3: 36 - 12 - 12 = 12, cell 1. The sum is a multiple of 12 in all cases,
    // so the division is exact and an origin off the map stays negative for the bounds check.
    auto origin = [](int32_t a0, int32_t a1, int32_t size) {
        const int32_t own = (a1 - a0) % 2 != 0 ? 6 : 12;
        const int32_t offset = (size % 2 != 0 ? 6 : 12) - size * 6;
        return ((a0 + a1) * 6 - own + offset) / 12;
    };
    const int32_t nx = origin(s.firstX, s.endX, sizeX), nz = origin(s.firstZ, s.endZ, sizeZ);
    // 3.
    if (nx < 0 || nz < 0 || nx + sizeX > g_HexMap.m_width || nz + sizeZ > g_HexMap.m_height) return 0;
    for (int32_t i = 0; i < kMapPartSlotCount; ++i) {
        const stcMapPartSlot& o = g_HexMap.m_partSlots[i];
        if (i == slot || o.record == -1) continue;
        // Both rectangles have exclusive ends, so parts that only share an edge don't overlap.
        if (o.firstX < nx + sizeX && nx < o.endX && o.firstZ < nz + sizeZ && nz < o.endZ) return 0;
    }
    // 4. The trial, undone whatever it finds.
    const int32_t ox0 = s.firstX, oz0 = s.firstZ, ox1 = s.endX, oz1 = s.endZ;
    gMapEditClearMarks(this);
    mRotateAreaPieces(0, ox0, oz0, ox1, oz1, nx, nz, sizeX, sizeZ, angle);
    const bool fits =
        mCheckArea(nx, nz, nx + sizeX, nz + sizeZ) == 1 && mCheckStacks(nx, nz, nx + sizeX, nz + sizeZ) == 1;
    // Source and target are swapped and the angle negated. This runs before the result is looked
    // at, so a refusal leaves no piece moved.
    mRotateAreaPieces(2, nx, nz, nx + sizeX, nz + sizeZ, ox0, oz0, ox1 - ox0, oz1 - oz0, -angle);
    gMapEditClearMarks(this);
    if (!fits) return 0;
    // 5.
    mSetPartRectFlag(ox0, oz0, 0);
    for (int32_t n = 0; n < mPartRectCount; ++n) {
        // The rectangle list is searched by the old origin, and the later columns move down by one
        // in all five rows to close the gap.
        if (mPartRects[0][n] != ox0 || mPartRects[1][n] != oz0) continue;
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t m = n; m + 1 < mPartRectCount; ++m) mPartRects[r][m] = mPartRects[r][m + 1];
        }
        --mPartRectCount;
        break;
    }
    mRebuildPartFootprints();
    mRetakeAreaStacks(nx, nz, nx + sizeX, nz + sizeZ, 0);
    // Only the slot is passed, so the clearing must come while it still holds the old rectangle;
    // the new one is written right after.
    g_HexMap.mClearPartArea(slot);
    s.firstX = nx;
    s.firstZ = nz;
    s.endX = nx + sizeX;
    s.endZ = nz + sizeZ;
    s.rotation = g;
    RestampSlot(this, slot);
    mAddPartRect(nx, nz, nx + sizeX, nz + sizeZ);
    mRebuildPartFootprints();
    mRotateAreaPieces(1, ox0, oz0, ox1, oz1, nx, nz, sizeX, sizeZ, angle);
    gMapEditClearMarks(this);
    // What stands on the turned part is lifted and put back on its surface.
    mTakeAreaStacks(nx, nz, nx + sizeX, nz + sizeZ, 0);
    mRestoreCellStacks();
    // The loop spans both rectangles, since cells the part has left need a new stand height as
    // much as those it now covers.
    for (int32_t x = std::min(ox0, nx); x < std::max(ox1, nx + sizeX); ++x) {
        for (int32_t z = std::min(oz0, nz); z < std::max(oz1, nz + sizeZ); ++z) gUpdateCellStandHeight(x, z);
    }
    mShiftMarkedArea(ox0, oz0, ox1, oz1, 0, 0, 4 + 8);
    // The record entry gets the same origin as the slot, which keeps PartEntryOfSlot able to find
    // the part.
    mRecord.parts[entry].cellX = static_cast<int16_t>(nx);
    mRecord.parts[entry].cellZ = static_cast<int16_t>(nz);
    mRecord.parts[entry].rotation = static_cast<int16_t>(g);
    return 1;
}

// Takes the parts away slot by slot, and each time lifts the load, clears the part and puts the
// load back. The used count is read once beforehand, as m_partMeshCount is reset only after the
// loop.
void clsMapEdit::mRemoveAllParts() {
    const int32_t used = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    for (int32_t slot = 0; slot < used; ++slot) {
        stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
        if (s.record == -1) continue;
        // One rectangle is dropped from the end of the list per part, whichever part it belongs
        // to.
        if (mPartRectCount > 0) {
            --mPartRectCount;
            for (int32_t r = 0; r < 5; ++r) mPartRects[r][mPartRectCount] = 0;
        }
        mRebuildPartFootprints();
        // Stacks left from an earlier step are thrown away first, so that the restore below puts
        // back only what was lifted from this part.
        mCellStacks.clear();
        mCellStacks.shrink_to_fit();
        mTakeAreaStacks(s.firstX, s.firstZ, s.endX, s.endZ, 0);
        g_HexMap.mClearPartArea(slot);
        s.record = -1;
        if (mRecord.partCount > 0) --mRecord.partCount;
        mRestoreCellStacks();
    }
    g_HexMap.m_partMeshCount = 0;
    gMapEditReseatPieces(this);
}

// Makes pieces beyond the map's width or height invisible but leaves them in their lists and in
// the record, unlike mRemoveOutsidePieces. Only the far edges are tested; a cell number equal to
// the width is already outside.
void gMapEditHideOutsidePieces(clsMapEdit* e) {
    auto outside = [](int32_t x, int32_t z) { return x >= g_HexMap.m_width || z >= g_HexMap.m_height; };
    clsCharacter* const* lists[3] = {e->mCharacters, e->mGeoSymbols, e->mObjects};
    const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t i = 0; i < sizes[k]; ++i) {
            clsCharacter* unit = lists[k][i];
            if (unit != nullptr && outside(PieceCell(unit->mPos[0]), PieceCell(unit->mPos[2]))) unit->mSetVisible(0);
        }
    }
    const int32_t placed[3] = {e->mStartMarkerPlaced, e->mMarker2Placed, e->mMarker3Placed};
    for (int32_t m = 0; m < 3; ++m) {
        if (placed[m] == 0 || !outside(e->mRecord.markers[m][0], e->mRecord.markers[m][1])) continue;
        if (ChrAnmObj* actor = MarkerActor(m)) actor->mSetVisibleQuiet(0);
        // Marker 1 has companion actors, numbered after the first sub and before kGimmickKind11,
        // which must vanish along with it.
        if (m == 1) {
            for (int32_t companion = kGimmickFirstSub + 1; companion < kGimmickKind11; ++companion) {
                if (ChrAnmObj* actor = gGetGimmickActor(companion)) actor->mSetVisibleQuiet(0);
            }
        }
    }
}

// Removes for good what lies beyond the map's far edges. An empty slot counts as not outside, so
// the index moves on and the loops end once no outside piece is left.
void clsMapEdit::mRemoveOutsidePieces() {
    auto outside = [](int32_t x, int32_t z) { return x >= g_HexMap.m_width || z >= g_HexMap.m_height; };
    auto unitOutside = [&](const clsCharacter* unit) {
        return unit != nullptr && outside(PieceCell(unit->mPos[0]), PieceCell(unit->mPos[2]));
    };
    // A removal moves the later entries down: the slot is looked at again.
    for (int32_t i = 0; i < kMapEditCharacters;) {
        if (unitOutside(mCharacters[i])) gMapEditRemoveCharacter(this, i);
        else ++i;
    }
    for (int32_t i = 0; i < kMapEditGeoSymbols;) {
        if (unitOutside(mGeoSymbols[i])) gMapEditRemoveGeoSymbol(this, i);
        else ++i;
    }
    for (int32_t i = 0; i < kMapEditObjects;) {
        if (unitOutside(mObjects[i])) gMapEditRemoveObject(this, i);
        else ++i;
    }
    const auto markerOutside = [&](int32_t m) {
        return mRecord.markers[m][2] != 0 && outside(mRecord.markers[m][0], mRecord.markers[m][1]);
    };
    // Both the editor's placed flag and the record must agree that the marker is there before it
    // is removed.
    if (mStartMarkerPlaced != 0 && markerOutside(0)) {
        gMapEditRemoveStartMarker(this);
        if (ChrAnmObj* actor = MarkerActor(0)) actor->mSetVisibleQuiet(0);
    }
    if (mMarker2Placed != 0 && markerOutside(1)) gMapEditRemoveMarker2(this);
    if (mMarker3Placed != 0 && markerOutside(2)) {
        gMapEditRemoveMarker3(this);
        if (ChrAnmObj* actor = MarkerActor(2)) actor->mSetVisibleQuiet(0);
    }
}

// Hands the guests over only when marker 1 is placed in the record; otherwise the battle work
// keeps what it had. Guest k goes to slot k, so a skipped guest leaves a null gap and the others
// don't move up.
void gMapEditSetBattleGuests(clsMapEdit*, const stcEditedMap* record) {
    if (record == nullptr || record->markers[1][2] == 0) return;
    stcBattleWork& w = g_BattleWork;
    std::fill(std::begin(w.mStoredReinforcements), std::end(w.mStoredReinforcements), nullptr);
    std::memset(w.mStoredReinforcementTurn, 0, sizeof w.mStoredReinforcementTurn);
    std::memset(w.mStoredReinforcementKind, 0, sizeof w.mStoredReinforcementKind);
    std::memset(w.mStoredReinforcementOut, 0, sizeof w.mStoredReinforcementOut);
    for (int32_t k = 0; k < kMapEditGuests; ++k) {
        // Level 0 means the guest slot is empty.
        if (record->guestLevel[k] == 0) continue;
        // A guest names one of the map's 15 character records; any other
        // index names none and hands nothing over.
        const int32_t index = record->guestRecordIndex[k];
        if (index >= kEditedMapUnitCount) continue;
        // The battle gets a pointer into the stored map, not a copy, so the record must outlive
        // its use there.
        w.mStoredReinforcements[k] = const_cast<stcCharaRecord*>(&record->units[index]);
        // The guest's status is stored as the reinforcement's kind, and the level below as its
        // turn.
        w.mStoredReinforcementKind[k] = record->guestStatus[k];
        w.mStoredReinforcementTurn[k] = static_cast<int8_t>(record->guestLevel[k]);
    }
}
