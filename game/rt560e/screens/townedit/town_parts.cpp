// The town's placed map parts: raising and turning one with the units on
// it, taking one away, the tests a placement or a move needs, putting a
// chosen part down, finishing a move, and the outlines of the part
// rectangles placed in this visit.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/screens/townedit/town_edit.h"

namespace {

// Keeps several stores of a placed part in step: the map's slots and definition list, which share
// one index, the town record, and the outlined rectangles. A move or a turn clears the part's old
// ground, takes the units off the new rectangle, rewrites the slot, stamps it, and then puts the
// units back and refreshes the cell heights. The tests judge the units where they stand at that
// moment, so the riders have to be brought to the target before the tests run. Rectangles are in
// cells of 12 world units with the far edge left out, and a higher place has a more negative
// height.
constexpr int32_t kTownPartLowest = -86;
constexpr int32_t kTownPartsMost = kTownRecordParts;
constexpr size_t kTownPartsCategoryKey = 2;

int32_t TownPartsCell(float v) { return gTruncToCell(v); }

// The map's count is clamped so that loops can index the slots with it even if it is negative or
// too large.
int32_t TownPartsPlaced() { return std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount); }

bool TownPartsSlotValid(int32_t slot) { return slot >= 0 && slot < kMapPartSlotCount; }

// The width (x) and depth (z) of a part definition at rotation 0.
bool TownPartsDefinitionSize(int32_t record, int32_t* w, int32_t* d) {
    // A missing definition returns false with the outputs untouched, while a zero or negative size
    // returns false with them already written, so callers have to go by the result and not by the
    // values.
    const uint8_t* definition = g_HexMap.mPartRecord(record);
    if (definition == nullptr) return false;
    *w = static_cast<int16_t>(Zant::Core::ReadU16(definition + 8));
    *d = static_cast<int16_t>(Zant::Core::ReadU16(definition + 10));
    return *w > 0 && *d > 0;
}

bool TownPartsOverlap(int32_t ax0, int32_t az0, int32_t ax1, int32_t az1, const stcMapPartSlot& s) {
    return s.firstX < ax1 && ax0 < s.endX && s.firstZ < az1 && az0 < s.endZ;
}

// A placed slot other than `except` overlapping the rectangle.
bool TownPartsAnyOverlap(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t except) {
    // This scans the full slot array and not just the placed count, so a freed slot must carry
    // record -1 or its old rectangle would go on blocking placements.
    for (int32_t i = 0; i < kMapPartSlotCount; ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        if (i == except || s.record == -1) continue;
        if (TownPartsOverlap(x0, z0, x1, z1, s)) return true;
    }
    return false;
}

// An end equal to the map size is still inside: on a map 80 cells wide a part 4 cells wide may
// start at 76 but not at 77.
bool TownPartsInMap(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    return x0 >= 0 && z0 >= 0 && x1 <= g_HexMap.m_width && z1 <= g_HexMap.m_height;
}

// The part key of a MapEditCategory.dat row; -1 for a row the table lacks.
int32_t TownPartsKeyOfRow(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_MapEditCategoryData.mCount))
        return -1;
    // The key is read as unsigned 16 bits, so a row that exists cannot be mistaken for the -1 of a
    // missing one.
    return Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kTownPartsCategoryKey);
}

// The definition carrying the key: its index among the map's part records.
int32_t TownPartsDefinitionOfKey(int32_t key) {
    // If two definitions carry the same key, the one with the lower index is taken.
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = g_HexMap.mPartRecord(i);
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == key) return i;
    }
    return -1;
}

// Writes a slot's part into the map again after its rectangle, base or rotation has changed. The
// extents come from the slot and not from the definition, because the slot's are already swapped
// for a sideways part.
void TownPartsRestamp(int32_t slot) {
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const uint8_t* definition = g_HexMap.mPartRecord(s.record);
    if (definition == nullptr) return;
    gStampMapPart(g_MapEdit, definition, s.firstX, s.base, s.firstZ, s.endX - s.firstX, s.endZ - s.firstZ, s.rotation);
    gMapEditPlaceObjects(g_MapEdit);
}

// The models of the placed parts (3D row 15), from the map's definition list.
void TownPartsReloadModels(int32_t count) {
    uint16_t ids[kTownPartsMost] = {};
    const int32_t n = std::clamp(count, 0, kTownPartsMost);
    // The position in this list is the slot number, so the map's definition list must already be
    // in slot order when this runs.
    for (int32_t i = 0; i < n; ++i) ids[i] = static_cast<uint16_t>(g_HexMap.m_meshIds[i]);
    gLoad3DFileRows(10, 15, n, ids, 0);
    gBuildModelRow(15);
}

// Unlike the rectangles elsewhere, both ends are included here. A caller that passes an exclusive
// far edge therefore also refreshes the line of cells just beyond the part, and the clamping drops
// what falls outside the grid.
void TownPartsUpdateCells(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    for (int32_t x = std::max(x0, 0); x <= std::min(x1, kCellGridSize - 1); ++x)
        for (int32_t z = std::max(z0, 0); z <= std::min(z1, kCellGridSize - 1); ++z) gUpdateCellStandHeight(x, z);
}

// The outline vertex: position, an unread normal, colour bytes and texture
// coordinates (the vertex arrays' 40-byte layout).
struct stcTownMarkVertex {
    float x, y, z;
    float normal[4];
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(stcTownMarkVertex) == stcVertexArray::kVertexSize);

// Writes one flat rectangle as two triangles that share a diagonal, so the caller must have room
// for six vertices at the output. Both texture coordinates stay at 0.5, which samples one point
// for the whole area.
void TownPartsQuad(stcTownMarkVertex* out, float x0, float z0, float x1, float z1, float y, const uint8_t colour[4]) {
    const float corners[6][2] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (int32_t i = 0; i < 6; ++i) {
        stcTownMarkVertex& v = out[i];
        v = stcTownMarkVertex{};
        v.x = corners[i][0];
        v.y = y;
        v.z = corners[i][1];
        std::memcpy(v.colour, colour, 4);
        v.u = v.v = 0.5f;
    }
}

}  // namespace

// Gives the low corner of a part whose middle lies on the cell. For cell 10 and extent 3 this is
// (120 - 18 + 6) / 12 = 9, covering 9 to 11; for extent 4 it is (120 - 24 + 12) / 12 = 9, covering
// 9 to 12, so an even part has its spare cell on the high side. The division leaves no remainder
// for either parity, so cells below zero are not rounded differently.
int32_t clsTownEdit::mCentredCorner(int32_t cell, int32_t extent) {
    return (12 * cell - 6 * extent + (extent % 2 != 0 ? 6 : 12)) / 12;
}

// Gives the placed meshes the one texture chosen for the town, or none if its set or variant lies
// outside the table. It goes by the map's part count, so a new part must be counted before this
// runs.
void clsTownEdit::mApplyPartTextures() {
    const int32_t textureId = mRecord.mTextureId;
    const int32_t set = gMapEditTextureSet(g_MapEdit, textureId);
    const int32_t entry = gMapEditTextureVariant(g_MapEdit, textureId);
    const bool known = set >= 0 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    const int32_t placed = std::min(TownPartsPlaced(), kPartMeshCapacity);
    for (int32_t i = 0; i < placed; ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
}

// ---- raising

void clsTownEdit::mRaisePart(int32_t slot, int32_t amount) {
    if (amount == 0 || !TownPartsSlotValid(slot)) return;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const int32_t count = std::clamp<int32_t>(mRecord.mPartCount, 0, kTownPartsMost);
    int32_t entry = -1;
    // Slots and record entries are paired here by their low corner, which identifies a part
    // because placed parts do not overlap.
    for (int32_t i = 0; i < count && entry < 0; ++i)
        if (mRecord.mParts[i].mX == s.firstX && mRecord.mParts[i].mZ == s.firstZ) entry = i;
    if (entry < 0) return;
    // A positive amount raises the part, since up is negative: -12 with amount 6 becomes -18. From
    // -84 the same step would give -90, below the limit of -86, and is refused.
    const int32_t h = mRecord.mParts[entry].mHeight - amount;
    // The refusal comes before the first write, so the record, the slot and the units stay in
    // agreement.
    if (h < kTownPartLowest || h > 0) return;
    mRecord.mParts[entry].mHeight = static_cast<int16_t>(h);
    s.base -= amount;
    s.step -= amount;
    TownPartsRestamp(slot);
    mApplyPartTextures();
    // The area is handed over in world units, hence the factor 12, while the slot keeps cells.
    mLiftUnitsInArea(static_cast<float>(s.firstX * 12), static_cast<float>(s.firstZ * 12),
                     static_cast<float>(s.endX * 12), static_cast<float>(s.endZ * 12), amount);
}

// Moves the units in a world rectangle up or down by the same amount as the part beneath them,
// then recomputes the stand height of the cells. Persons and objects share one array, with the
// objects starting at kTownPersons.
void clsTownEdit::mLiftUnitsInArea(float x0, float z0, float x1, float z1, int32_t amount) {
    const auto lift = [&](clsCharacter* unit) {
        if (unit == nullptr) return;
        const float x = unit->mPos[0], z = unit->mPos[2];
        if (x < x0 || x > x1 || z < z0 || z > z1) return;
        // A unit on a cell with a nonzero attribute keeps its height although the part moves.
        if (g_HexMap.mGetCellAttr(TownPartsCell(x), TownPartsCell(z)) != 0) return;
        unit->mPos[1] -= static_cast<float>(amount);
        // The ground height follows the position, otherwise the two would differ by the amount
        // just applied.
        unit->mGroundY = unit->mPos[1];
    };
    for (int32_t i = 0; i < std::clamp<int32_t>(mPersonCount, 0, kTownPersons); ++i) lift(mUnits[i]);
    for (int32_t i = 0; i < std::clamp<int32_t>(mObjectCount, 0, kTownObjectUnits); ++i)
        lift(mUnits[kTownPersons + i]);
    for (int32_t x = TownPartsCell(x0); x < TownPartsCell(x1); ++x)
        for (int32_t z = TownPartsCell(z0); z < TownPartsCell(z1); ++z) gUpdateCellStandHeight(x, z);
}

// ---- turning

void clsTownEdit::mTurnUnitsInArea(const stcTurn& t) {
    // Both centres are in world units: half of 12 times the sum of the two edges, which is 6 times
    // that sum. The target centre can differ from the source centre when a turn swaps an odd and
    // an even extent.
    const float sx = static_cast<float>(6 * (t.mX0 + t.mX1)), sz = static_cast<float>(6 * (t.mZ0 + t.mZ1));
    const float tx = static_cast<float>(12 * t.mTargetX0 + 6 * t.mWidth);
    const float tz = static_cast<float>(12 * t.mTargetZ0 + 6 * t.mDepth);
    const auto turn = [&](clsCharacter* unit, int32_t& carried) {
        if (unit == nullptr) return;
        const float x = unit->mPos[0], z = unit->mPos[2];
        const int32_t cx = TownPartsCell(x), cz = TownPartsCell(z);
        if (cx < t.mX0 || cx >= t.mX1 || cz < t.mZ0 || cz >= t.mZ1) return;
        // Kind 2 undoes an earlier pass and so takes only the units that pass has marked. Without
        // this, units that already stood on the target would be turned away along with the riders.
        if (t.mKind == 2 && carried == 0) return;
        // A unit's offset from the source centre is turned a quarter and set on the target centre.
        // With both centres at (132, 144), a unit at (126, 126) goes to 132 + (126 - 144) = 114
        // and 144 - (126 - 132) = 150 for 90 degrees. Any angle other than 90 turns the opposite
        // way, so callers should pass only 90 or its reverse.
        unit->mPos[0] = t.mAngle == 90 ? tx + (z - sz) : tx - (z - sz);
        unit->mPos[2] = t.mAngle == 90 ? tz - (x - sx) : tz + (x - sx);
        // The stored cell has to follow the position at once; the height is left alone here and is
        // refreshed later by the caller.
        unit->mCellX = static_cast<int16_t>(TownPartsCell(unit->mPos[0]));
        unit->mCellZ = static_cast<int16_t>(TownPartsCell(unit->mPos[2]));
        carried = 1;
    };
    for (int32_t i = 0; i < std::clamp<int32_t>(mPersonCount, 0, kTownPersons); ++i) turn(mUnits[i], mPersonCarried[i]);
    for (int32_t i = 0; i < std::clamp<int32_t>(mObjectCount, 0, kTownObjectUnits); ++i)
        turn(mUnits[kTownPersons + i], mObjectCarried[i]);
}

// Turns a placed part about its middle cell with its riders. The new rectangle is tested first,
// then the riders are turned on trial to see whether they get along with the units already there.
// Nothing of the part itself changes until both have passed.
void clsTownEdit::mRotatePart(int32_t slot, int32_t angle) {
    if (!TownPartsSlotValid(slot)) return;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    int32_t w = 0, d = 0;
    if (s.record == -1 || !TownPartsDefinitionSize(s.record, &w, &d)) return;
    // The old rectangle is copied because the slot is overwritten further down, while the riders
    // are still to be found by it.
    const int32_t x0 = s.firstX, z0 = s.firstZ, x1 = s.endX, z1 = s.endZ;
    // 1.
    int32_t entry = -1;
    const int32_t count = std::clamp<int32_t>(mRecord.mPartCount, 0, kTownPartsMost);
    for (int32_t i = 0; i < count && entry < 0; ++i)
        if (mRecord.mParts[i].mX == x0 && mRecord.mParts[i].mZ == z0) entry = i;
    // 2-3.
    const int32_t r = ((s.rotation + angle) % 360 + 360) % 360;
    const bool sideways = r == 90 || r == 270;
    const int32_t W = sideways ? d : w, D = sideways ? w : d;
    const auto corner = [](int32_t a0, int32_t a1, int32_t size) {
        // Recovers the middle cell from the old edges and applies the mCentredCorner rule to the
        // new size. Edges 10..12 turned to size 3 give (132 - 12 + 6 - 18) / 12 = 9, and 9..12
        // turned back to size 2 give 10 again, so repeated turns do not make the part creep.
        return (6 * (a0 + a1) - ((a1 - a0) % 2 != 0 ? 6 : 12) + (size % 2 != 0 ? 6 : 12) - 6 * size) / 12;
    };
    const int32_t nx0 = corner(x0, x1, W), nz0 = corner(z0, z1, D);
    // 4.
    if (!TownPartsInMap(nx0, nz0, nx0 + W, nz0 + D) || TownPartsAnyOverlap(nx0, nz0, nx0 + W, nz0 + D, slot)) return;
    // 5-6. The trial, turned back whatever it finds.
    mTurnUnitsInArea({0, x0, z0, x1, z1, nx0, nz0, W, D, angle});
    const bool fits = mAreaPersonsApart(nx0, nz0, nx0 + W, nz0 + D) == 1 && mAreaStackingOk(nx0, nz0, nx0 + W, nz0 + D) == 1;
    mTurnUnitsInArea({2, nx0, nz0, nx0 + W, nz0 + D, x0, z0, x1 - x0, z1 - z0, -angle});
    // The marks of the trial must go before the real turn, or its own marking would start from
    // stale ones.
    mClearCarried();
    if (!fits) return;
    // 7. The units on the new rectangle that do not ride on the part are
    // lifted; the riders turn with it below.
    mRemoveAreaAt(static_cast<uint8_t>(x0), static_cast<uint8_t>(z0));
    mRebuildAreaMarks();
    mMarkCarried(x0, z0, x1, z1, 1);
    mCellStacks.clear();
    mTakeAreaStacks(nx0, nz0, nx0 + W, nz0 + D, 1);
    // This gets only the slot number, so it has to run while the slot still holds the old
    // rectangle.
    g_HexMap.mClearPartArea(slot);
    // 8.
    s.firstX = nx0;
    s.firstZ = nz0;
    s.endX = nx0 + W;
    s.endZ = nz0 + D;
    s.rotation = r;
    TownPartsRestamp(slot);
    mApplyPartTextures();
    // 9.
    mAddArea(nx0, nz0, nx0 + W, nz0 + D);
    mRebuildAreaMarks();
    // 10.
    mTurnUnitsInArea({1, x0, z0, x1, z1, nx0, nz0, W, D, angle});
    mClearCarried();
    mPutBackStacks();
    for (int32_t x = nx0; x < nx0 + W; ++x)
        for (int32_t z = nz0; z < nz0 + D; ++z) mRestackCell(x, z);
    // 11.
    TownPartsUpdateCells(std::min(x0, nx0), std::min(z0, nz0), std::max(x1, nx0 + W), std::max(z1, nz0 + D));
    // Turning changed only the riders' x and z, so their heights are renewed once the cells are up
    // to date.
    mRefreshUnitHeights();
    // 12.
    if (entry >= 0) {
        mRecord.mParts[entry].mX = static_cast<int16_t>(nx0);
        mRecord.mParts[entry].mZ = static_cast<int16_t>(nz0);
        mRecord.mParts[entry].mRotation = static_cast<int16_t>(r);
    }
}

// ---- removing

void clsTownEdit::mRemovePartAtCursor(int32_t x, int32_t z) {
    // 1.
    if (x >= 0 && z >= 0 && x < 256 && z < 256) mRemoveAreaAt(static_cast<uint8_t>(x), static_cast<uint8_t>(z));
    mRebuildAreaMarks();
    // 2.
    const int32_t slot = mPartUnderCursor;
    const int32_t placed = TownPartsPlaced();
    if (slot < 0 || slot >= placed) return;
    // 3.
    g_HexMap.mClearPartArea(slot);
    int16_t definitions[kTownPartsMost] = {};
    for (int32_t i = 0; i < std::min(placed, kTownPartsMost); ++i) definitions[i] = g_HexMap.m_meshIds[i];
    // 4.
    const int32_t parts = std::clamp<int32_t>(mRecord.mPartCount, 0, kTownPartsMost);
    // The later parts move down one place in the slots, the definitions and the record alike, so
    // their indices stay matched. With five parts and slot 1 removed, 2 to 4 become 1 to 3 and
    // slot 4 is emptied.
    for (int32_t i = slot; i + 1 < placed; ++i) {
        g_HexMap.m_partSlots[i] = g_HexMap.m_partSlots[i + 1];
        if (i + 1 < kTownPartsMost) definitions[i] = definitions[i + 1];
    }
    for (int32_t i = slot; i + 1 < parts; ++i) mRecord.mParts[i] = mRecord.mParts[i + 1];
    if (slot < parts) mRecord.mParts[parts - 1] = stcTownPartEntry{};
    g_HexMap.m_partSlots[placed - 1] = stcMapPartSlot{};
    // The overlap test recognises a free slot by this -1.
    g_HexMap.m_partSlots[placed - 1].record = -1;
    if (placed - 1 < kTownPartsMost) definitions[placed - 1] = 0;
    g_HexMap.m_partMeshCount = placed - 1;
    if (slot < parts) mRecord.mPartCount = static_cast<int16_t>(parts - 1);
    // The index is dropped because it now names a different part, or none.
    mPartUnderCursor = -1;
    mPartFound = 0;
    // 5.
    for (int32_t i = 0; i < kTownPartsMost; ++i) g_HexMap.m_meshIds[i] = definitions[i];
    // Models are looked up by slot number, so the shifted list has to be loaded again.
    TownPartsReloadModels(placed - 1);
    gMapEditPlaceObjects(g_MapEdit);
    mApplyPartTextures();
    // 6.
    gBuildCellHeightGrid(false);
    mRefreshUnitHeights();
}

// ---- tests

bool clsTownEdit::mCanMovePart(int32_t x, int32_t z, int32_t slot) const {
    if (!TownPartsSlotValid(slot)) return false;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const int32_t W = s.endX - s.firstX, D = s.endZ - s.firstZ;
    const int32_t nx0 = mCentredCorner(x, W), nz0 = mCentredCorner(z, D);
    if (!TownPartsInMap(nx0, nz0, nx0 + W, nz0 + D)) return false;
    if (TownPartsAnyOverlap(nx0, nz0, nx0 + W, nz0 + D, slot)) return false;
    if (mAreaPersonsApart(nx0, nz0, nx0 + W, nz0 + D) == 0) return false;
    return mAreaStackingOk(nx0, nz0, nx0 + W, nz0 + D) == 1;
}

// Takes the low corner and returns 0 if the part may be placed, 1 if the town is full and 2 if the
// spot is blocked. The full list is tested first, as the caller shows a separate message for it.
int32_t clsTownEdit::mCanPlaceNewPart(int32_t x0, int32_t z0, int32_t width, int32_t depth) const {
    if (TownPartsPlaced() >= kTownPartsMost) return 1;
    if (mPartUnderCursor >= 0) return 2;
    if (TownPartsAnyOverlap(x0, z0, x0 + width, z0 + depth, -1)) return 2;
    if (!TownPartsInMap(x0, z0, x0 + width, z0 + depth)) return 2;
    return 0;
}

// Returns 1 if no cell of the rectangle is overfull. Ten units in a cell are too many; nine pass
// only if none of them is a person, so a person can share a cell with seven others at most.
int32_t clsTownEdit::mAreaStackingOk(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const {
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t z = z0; z < z1; ++z) {
            const int32_t n = gCountUnitsInCellAll(x, z, -1);
            if (n > 9) return 0;
            if (n < 9) continue;
            for (int32_t i = 0; i < std::clamp<int32_t>(mPersonCount, 0, kTownPersons); ++i) {
                const clsCharacter* unit = mUnits[i];
                if (unit != nullptr && TownPartsCell(unit->mPos[0]) == x && TownPartsCell(unit->mPos[2]) == z) return 0;
            }
        }
    }
    return 1;
}

// Returns 0 as soon as two persons share a cell of the rectangle. The second person needs no area
// test of its own, because it is compared with the cell of the first, which is known to lie
// inside.
int32_t clsTownEdit::mAreaPersonsApart(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const {
    const int32_t n = std::clamp<int32_t>(mPersonCount, 0, kTownPersons);
    for (int32_t i = 0; i < n; ++i) {
        const clsCharacter* a = mUnits[i];
        if (a == nullptr) continue;
        const int32_t ax = TownPartsCell(a->mPos[0]), az = TownPartsCell(a->mPos[2]);
        if (ax < x0 || ax >= x1 || az < z0 || az >= z1) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            const clsCharacter* b = mUnits[j];
            if (b != nullptr && TownPartsCell(b->mPos[0]) == ax && TownPartsCell(b->mPos[2]) == az) return 0;
        }
    }
    return 1;
}

// Looks for raised ground, meaning a height below zero, in the cells along the four sides of the
// part; diagonal neighbours do not count. The sizes are those of the key without a rotation, and a
// part that reaches the far map edge is refused at once.
bool gTownPartTouchesGround(int32_t x, int32_t z, int32_t key) {
    const int32_t w = gMapEditPartSizeX(g_MapEdit, key), d = gMapEditPartSizeZ(g_MapEdit, key);
    if (x + w >= g_HexMap.m_width || z + d >= g_HexMap.m_height) return false;
    const auto ground = [](int32_t cx, int32_t cz) {
        return g_HexMap.mGetHeightAt(static_cast<float>(cx * 12), static_cast<float>(cz * 12)) < 0.0f;
    };
    for (int32_t cx = x; cx < x + w; ++cx) {
        if (z > 0 && ground(cx, z - 1)) return true;
        if (z + d < 80 && ground(cx, z + d)) return true;
    }
    for (int32_t cz = z; cz < z + d; ++cz) {
        if (x > 0 && ground(x - 1, cz)) return true;
        if (x + w < 80 && ground(x + w, cz)) return true;
    }
    return false;
}

int32_t gTownPlacePart(int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z, int32_t rotation) {
    return gMapEditPlacePart(g_MapEdit, slot, key, x, height, z, rotation);
}
int32_t gTownPartSizeX(int32_t key) { return gMapEditPartSizeX(g_MapEdit, key); }
int32_t gTownPartSizeZ(int32_t key) { return gMapEditPartSizeZ(g_MapEdit, key); }
void gTownDrawCursorInfo() { gMapEditDrawCursorInfo(g_MapEdit); }

// ---- placing and moving

int32_t clsTownEdit::mAddPart(int32_t x, int32_t z, int32_t noRebuild) {
    // 1.
    if (x < 0 || z < 0) return 0;
    const int32_t count = std::clamp<int32_t>(mRecord.mPartCount, 0, kTownPartsMost);
    // The record index and the map slot are counted separately, so both are tested against the
    // limit.
    const int32_t slot = TownPartsPlaced();
    // The town's list holds 64 parts.
    if (count >= kTownPartsMost || slot >= kTownPartsMost) return 0;
    // 2.
    const int32_t key = TownPartsKeyOfRow(mPartRow);
    const int32_t index = TownPartsDefinitionOfKey(key);
    if (key < 0 || index < 0) return 0;
    // The raise is subtracted because up is negative: on ground at 0 a raise of 12 places the part
    // at -12.
    const int32_t height =
        static_cast<int32_t>(g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12))) - mPartRaise;
    if (gMapEditPlacePart(g_MapEdit, slot, key, x, height, z, mPartRotation) == 0) return 0;
    // 3.
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    g_HexMap.m_meshIds[slot] = static_cast<int16_t>(index);
    // The base is read back from the slot, so this entry can be written only after the part has
    // been placed.
    mRecord.mParts[count] = {static_cast<int16_t>(x), static_cast<int16_t>(s.base), static_cast<int16_t>(z),
                             static_cast<uint16_t>(mPartRow), static_cast<int16_t>(mPartRotation)};
    mRecord.mPartCount = static_cast<int16_t>(count + 1);
    s.step = height + 12;
    s.rotation = mPartRotation;
    // 4.
    mCellStacks.clear();
    mTakeAreaStacks(s.firstX, s.firstZ, s.endX, s.endZ, 0);
    mAddArea(s.firstX, s.firstZ, s.endX, s.endZ);
    // The count has to include the new slot before the textures are applied, or the new part would
    // be passed over.
    g_HexMap.m_partMeshCount = slot + 1;
    mRebuildAreaMarks();
    // 5.
    TownPartsReloadModels(slot + 1);
    // A caller that sets noRebuild gets the part stored and its model loaded, but without object
    // placing, textures or renewed unit heights.
    if (noRebuild == 0) {
        gMapEditPlaceObjects(g_MapEdit);
        mApplyPartTextures();
    }
    // 6.
    gBuildCellHeightGrid(false);
    mPutBackStacks();
    if (noRebuild == 0) mRefreshUnitHeights();
    return 1;
}

// Sets a part down on the rectangle centred on the cursor cell, using the same centring as
// mCanMovePart, so it lands exactly where the test looked. It does not test again, and the
// rotation stays as it is.
void clsTownEdit::mFinishPartMove(int32_t x, int32_t z, int32_t slot) {
    if (!TownPartsSlotValid(slot)) return;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const int32_t x0 = s.firstX, z0 = s.firstZ, x1 = s.endX, z1 = s.endZ;
    // 1.
    mRemoveAreaAt(static_cast<uint8_t>(x0), static_cast<uint8_t>(z0));
    const int32_t ex = x1 - x0, ez = z1 - z0;
    const int32_t f = mCentredCorner(x, ex), g = mCentredCorner(z, ez);
    // 2.
    const int32_t count = std::clamp<int32_t>(mRecord.mPartCount, 0, kTownPartsMost);
    // The entry is found by the old corner, so this uses the copies taken before the slot changes.
    for (int32_t i = 0; i < count; ++i) {
        if (mRecord.mParts[i].mX != x0 || mRecord.mParts[i].mZ != z0) continue;
        mRecord.mParts[i].mX = static_cast<int16_t>(f);
        mRecord.mParts[i].mZ = static_cast<int16_t>(g);
        break;
    }
    // 3.
    g_HexMap.mClearPartArea(slot);
    TownPartsUpdateCells(x0, z0, x1, z1);
    // 4.
    mCellStacks.clear();
    for (int32_t cx = f; cx < f + ex; ++cx) {
        for (int32_t cz = g; cz < g + ez; ++cz) {
            // The heights are read after the old ground is cleared and before the part is stamped,
            // so they do not include the part itself. Cells at zero or lower are taken one by one;
            // the whole rectangle follows with another mode.
            if (g_HexMap.mGetHeightAt(static_cast<float>(cx * 12), static_cast<float>(cz * 12)) < 0.0f) continue;
            mTakeAreaStacks(cx, cz, cx + 1, cz + 1, 1);
        }
    }
    mTakeAreaStacks(f, g, f + ex, g + ez, 2);
    // 5.
    s.firstX = f;
    s.firstZ = g;
    s.endX = f + ex;
    s.endZ = g + ez;
    TownPartsRestamp(slot);
    mApplyPartTextures();
    // 6.
    mAddArea(f, g, f + ex, g + ez);
    mRebuildAreaMarks();
    mPutBackStacks();
    TownPartsUpdateCells(f, g, f + ex, g + ez);
}

// ---- the rectangle outlines

void clsTownEdit::mAddArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    // The list holds 64 rectangles; a further one is not outlined.
    if (mAreaCount >= kTownAreaCapacity) return;
    // Edges are kept as bytes, so they must lie between 0 and 255.
    const int32_t n = mAreaCount++;
    mAreaX0[n] = static_cast<uint8_t>(x0);
    mAreaZ0[n] = static_cast<uint8_t>(z0);
    mAreaX1[n] = static_cast<uint8_t>(x1);
    mAreaZ1[n] = static_cast<uint8_t>(z1);
    mAreaShown[n] = 1;
}

// Changes the first rectangle that holds the cell; a cell outside the rectangles changes nothing.
void clsTownEdit::mSetAreaShown(int32_t x, int32_t z, uint8_t value) {
    const int32_t count = std::min<int32_t>(mAreaCount, kTownAreaCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (mAreaX0[i] <= x && x < mAreaX1[i] && mAreaZ0[i] <= z && z < mAreaZ1[i]) {
            mAreaShown[i] = value;
            return;
        }
    }
}

// Packs the shown rectangles without gaps, six vertices each, so a hidden one leaves no hole. With
// room for 12 vertices and three shown, the third is not written and the count is cut from 18 to
// 12.
void clsTownEdit::mRebuildAreaMarks() {
    auto* out = static_cast<stcTownMarkVertex*>(mAreaMarks.mGetVertexData());
    const int32_t count = std::min<int32_t>(mAreaCount, kTownAreaCapacity);
    int32_t shown = 0;
    static constexpr uint8_t kColour[4] = {128, 128, 128, 64};
    for (int32_t i = 0; i < count; ++i) {
        if (mAreaShown[i] == 0) continue;
        if (out != nullptr && 6 * (shown + 1) <= mAreaMarks.mCapacity)
            TownPartsQuad(out + 6 * shown, static_cast<float>(mAreaX0[i] * 12), static_cast<float>(mAreaZ0[i] * 12),
                          static_cast<float>(mAreaX1[i] * 12), static_cast<float>(mAreaZ1[i] * 12), -0.25f, kColour);
        ++shown;
    }
    mAreaMarks.mSetCount(out != nullptr ? std::min(6 * shown, std::max(mAreaMarks.mCapacity, 0)) : 0);
}
