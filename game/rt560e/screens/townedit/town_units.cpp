// The town's units: what stands on the cursor's cell, taking a person or an
// object off the board, creating them, the carried marks of units riding on
// a part, and lifting the units of cells into stacks and putting them back.
#include <algorithm>
#include <cstring>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/townedit/town_edit.h"

namespace {

constexpr uint8_t kTownUnitMoveState = 10;
// Ceiling for each mStock entry when mRemoveObject gives an object back: 98 becomes 99, and 99
// stays 99.
constexpr int32_t kTownStockMost = 99;

// World coordinate to cell index. Cells are 12 units wide throughout this code, with their centre
// at 12 * cell + 6, so the centre of cell 3 is 42.
int32_t TownUnitCell(float v) { return gTruncToCell(v); }

// An empty slot counts as not in the cell. Callers rely on this to scan mUnits directly and to
// dereference the unit once the test has passed.
bool TownUnitInCell(const clsCharacter* unit, int32_t x, int32_t z) {
    return unit != nullptr && TownUnitCell(unit->mPos[0]) == x && TownUnitCell(unit->mPos[2]) == z;
}

// pileLevel is stored as an unsigned byte but read as signed, so a stored 255 comes back as -1.
// mTakeCellStack starts by looking for levels above -1 and therefore passes over such a unit.
int32_t TownStackIndex(const clsCharacter& unit) { return static_cast<int8_t>(unit.mPlacement.pileLevel); }

// Filter 0 takes every unit, 1 only those without a carried mark, 2 only those with one. Any other
// filter takes nothing.
bool TownMarkPasses(int32_t mark, int32_t filter) {
    switch (filter) {
        case 0: return true;
        case 1: return mark == 0;
        case 2: return mark != 0;
        default: return false;
    }
}

// The clamp keeps loops inside the person slots whatever the counter says. Loops bounded this way
// rely on the removal methods closing gaps, so that the used slots stay at the front.
int32_t TownPersonsHeld(const clsTownEdit& e) { return std::clamp<int32_t>(e.mPersonCount, 0, kTownPersons); }
int32_t TownObjectsHeld(const clsTownEdit& e) { return std::clamp<int32_t>(e.mObjectCount, 0, kTownObjectUnits); }

// Turns a unit pointer into its index in g_BattleUnits, or -1 when it points outside that array.
// The index is what the cell counting and height functions expect.
int32_t TownBattleIndex(const clsCharacter* unit) {
    if (unit < g_BattleUnits || unit >= g_BattleUnits + kBattleUnitCount) return -1;
    return static_cast<int32_t>(unit - g_BattleUnits);
}

// A resident's marker shows its icon animation; it is drawn 18 above the
// unit by the frame tail, so it follows every move of the unit at once.
void TownSetY(clsCharacter* unit, float y) {
    // Both heights are written together because they are read separately: picking compares
    // mPos[1], while mRemoveObject works out the top of an object from mGroundY.
    unit->mPos[1] = y;
    unit->mGroundY = y;
}

}  // namespace

// ---- picking and removing

void clsTownEdit::mPickAtCursor(int32_t objectsToo) {
    // Cleared first, so that a search which finds nothing leaves -1 and 0 instead of the result of
    // the previous call.
    mPersonUnderCursor = mPartUnderCursor = mObjectUnderCursor = -1;
    mPersonFound = mPartFound = mObjectFound = 0;
    const int32_t cx = TownUnitCell(g_Cursor.mPos[0]), cz = TownUnitCell(g_Cursor.mPos[2]);
    for (int32_t i = 0; i < kTownPersons; ++i) {
        if (!TownUnitInCell(mUnits[i], cx, cz)) continue;
        mPersonUnderCursor = static_cast<int16_t>(i);
        mPersonFound = 1;
        break;
    }
    // Y gets smaller going up, so the search keeps the smallest value: of objects at 0, -12 and
    // -24 it picks the one at -24. Starting from 0 rules out objects below that level, and at
    // equal height the later slot wins.
    float best = 0.0f;
    for (int32_t i = 0; i < kTownObjectUnits; ++i) {
        const clsCharacter* unit = mUnits[kTownPersons + i];
        if (!TownUnitInCell(unit, cx, cz) || unit->mPos[1] > best) continue;
        best = unit->mPos[1];
        mObjectUnderCursor = static_cast<int16_t>(i);
        mObjectFound = 1;
    }
    // Without objectsToo a person hides the object sharing the cell. With no person there, the
    // object is still reported.
    if (objectsToo == 0 && mPersonFound != 0) {
        mObjectUnderCursor = -1;
        mObjectFound = 0;
    }
    const int32_t placed = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    for (int32_t s = 0; s < placed; ++s) {
        const stcMapPartSlot& slot = g_HexMap.m_partSlots[s];
        // The end cells are exclusive: firstX 4 and endX 7 cover cells 4, 5 and 6. The first
        // matching slot wins.
        if (slot.firstX <= cx && cx < slot.endX && slot.firstZ <= cz && cz < slot.endZ) {
            mPartUnderCursor = static_cast<int16_t>(s);
            mPartFound = 1;
            break;
        }
    }
}

void clsTownEdit::mRemovePerson(int32_t slot) {
    if (slot < 0 || slot >= kTownPersons || mUnits[slot] == nullptr) return;
    clsCharacter* unit = mUnits[slot];
    // Copied before the release, because the stand height of this cell is recomputed at the very
    // end, when the unit is gone.
    const float x = unit->mPos[0], z = unit->mPos[2];
    if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
    unit->mRelease();
    mUnits[slot] = nullptr;
    const int32_t count = TownPersonsHeld(*this);
    if (count > 1) {
        // Later persons move down one slot together with their carried marks. With three persons
        // and slot 0 removed, slots 1 and 2 move to 0 and 1 and slot 2 is emptied. Slot numbers
        // held by a caller may therefore name another person afterwards.
        for (int32_t i = slot; i + 1 < count; ++i) {
            mUnits[i] = mUnits[i + 1];
            mPersonCarried[i] = mPersonCarried[i + 1];
        }
        if (slot < count) {
            mUnits[count - 1] = nullptr;
            mPersonCarried[count - 1] = 0;
        }
    }
    if (mPersonCount > 0) --mPersonCount;
    gUpdateCellStandHeightAt(x, z);
}

int32_t clsTownEdit::mRemoveObject(int32_t slot) {
    // A negative slot would reach the persons' slots and an empty one has
    // nothing to give back: neither changes anything.
    if (slot < 0 || slot >= kTownObjectUnits || mUnits[kTownPersons + slot] == nullptr) return 0;
    clsCharacter* unit = mUnits[kTownPersons + slot];
    const float x = unit->mPos[0], z = unit->mPos[2];
    const float height = unit->mClassHeight;
    // Up is negative, so the top lies at ground minus height: an object at -24 with height 12 has
    // its top at -36. Units at -36 or higher count as standing on it.
    const float top = unit->mGroundY - height;
    if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
    unit->mRelease();
    mUnits[kTownPersons + slot] = nullptr;
    // Must be read before the shift below, which overwrites this slot with the next object's kind.
    const int32_t kind = mObjectKinds[slot];
    if (kind >= 0 && kind < kTownStockKinds) mStock[kind] = std::min(mStock[kind] + 1, kTownStockMost);
    const int32_t count = TownObjectsHeld(*this);
    if (count > 1) {
        // Unit, kind and carried mark move as one. If they fell out of step, a later removal would
        // credit the wrong stock.
        for (int32_t i = slot; i + 1 < count; ++i) {
            mUnits[kTownPersons + i] = mUnits[kTownPersons + i + 1];
            mObjectKinds[i] = mObjectKinds[i + 1];
            mObjectCarried[i] = mObjectCarried[i + 1];
        }
        if (slot < count) {
            mUnits[kTownPersons + count - 1] = nullptr;
            mObjectKinds[count - 1] = 0;
            mObjectCarried[count - 1] = 0;
        }
    }
    if (mObjectCount > 0) --mObjectCount;
    // What stood on it sinks by its height.
    const int32_t cx = TownUnitCell(x), cz = TownUnitCell(z);
    // Runs over all battle units instead of mUnits, so persons standing on the object come down
    // too. In the example above, a unit at -36 ends at -24.
    for (clsCharacter& other : g_BattleUnits) {
        if (!other.mIsActive() || !TownUnitInCell(&other, cx, cz) || other.mPos[1] > top) continue;
        TownSetY(&other, other.mGroundY + height);
    }
    gUpdateCellStandHeight(cx, cz);
    // Tells the caller that the slots have shifted. mRemoveUnitsOutsideMap looks at the same slot
    // again only in this case.
    return 1;
}

void clsTownEdit::mTintCarried(int32_t seeThrough) {
    // Only the value 1 gives the half alpha; any other value sets carried units back to 127.
    const int32_t alpha = seeThrough == 1 ? 63 : 127;
    for (int32_t i = 0; i < TownPersonsHeld(*this); ++i)
        if (mUnits[i] != nullptr && mPersonCarried[i] != 0) mUnits[i]->mSetColour(127, 127, 127, alpha, 0);
    for (int32_t i = 0; i < TownObjectsHeld(*this); ++i)
        if (mUnits[kTownPersons + i] != nullptr && mObjectCarried[i] != 0)
            mUnits[kTownPersons + i]->mSetColour(127, 127, 127, alpha, 0);
}

namespace {

// Width and height are exclusive: on a map 20 cells wide, cell 19 is inside and cell 20 is
// outside. An empty slot is never outside.
bool TownUnitOutside(const clsCharacter* unit) {
    return unit != nullptr &&
           (TownUnitCell(unit->mPos[0]) >= g_HexMap.m_width || TownUnitCell(unit->mPos[2]) >= g_HexMap.m_height);
}

}  // namespace

void clsTownEdit::mRemoveUnitsOutsideMap() {
    for (int32_t i = 0; i < TownPersonsHeld(*this);) {
        if (TownUnitOutside(mUnits[i]))
            mRemovePerson(i);  // the next person moved into slot i
        else
            ++i;
    }
    for (int32_t i = 0; i < TownObjectsHeld(*this);) {
        // After a removal the same index is tested again, since the next object has moved into it.
        // If the removal is refused the index advances, so the loop cannot stall.
        if (TownUnitOutside(mUnits[kTownPersons + i]) && mRemoveObject(i) != 0) continue;
        ++i;
    }
}

// Units stay in their slots and keep their counts and stock, unlike with mRemoveUnitsOutsideMap.
// Nothing in this method makes them visible again.
void clsTownEdit::mHideUnitsOutsideMap() {
    for (int32_t i = 0; i < TownPersonsHeld(*this); ++i)
        if (TownUnitOutside(mUnits[i])) mUnits[i]->mSetVisible(0);
    for (int32_t i = 0; i < TownObjectsHeld(*this); ++i)
        if (TownUnitOutside(mUnits[kTownPersons + i])) mUnits[kTownPersons + i]->mSetVisible(0);
}

void clsTownEdit::mBeginUnitMove() {
    gSetEditorDirectionKeys(1);
    // The current state has to be saved before the next line overwrites it.
    mMoveReturnState = mState;
    mState = kTownUnitMoveState;
    mModified = 1;
    mMoveReturnDirMode = 0;
    gSetDirectionInputMode(0);
    g_Cursor.mStopWalking();
}

// ---- creating

int32_t clsTownEdit::mCreatePerson(int32_t kind, float x, float y, float z, int32_t facing, int32_t index) {
    stcCharaRecord* record = nullptr;
    // Kind 1 selects a resident and kind 2 an NPC. Any other kind or an index out of range leaves
    // the record null, and the call returns -1 before touching a unit.
    if (kind == 1 && index >= 0 && index < kTownResidents) record = &mResidents[index];
    if (kind == 2 && index >= 0 && index < kTownNpcs) record = &mNpcs[index];
    if (record == nullptr) return -1;
    const int32_t u = gGetFreeBattleUnitIndex();
    if (u < 0 || u >= kBattleUnitCount) return -1;
    int32_t entry = -1;
    for (int32_t i = 0; i < kTownPersons; ++i) {
        if (mUnits[i] == nullptr) {
            entry = i;
            break;
        }
    }
    if (entry < 0) return -1;
    clsCharacter* unit = &g_BattleUnits[u];
    unit->mResetUnitState();
    unit->mUnitIndex = static_cast<int16_t>(u);
    // Snaps to the centre of the cell: x = 40 lies in cell 3 and becomes 42.
    const float cx = static_cast<float>(12 * TownUnitCell(x) + 6), cz = static_cast<float>(12 * TownUnitCell(z) + 6);
    gPlaceUnitObject(unit, record, cx, y, cz, facing);
    // Placement reports no result, so success is read from the unit itself. On failure the unit is
    // released before any slot, flag or counter has changed.
    if (!unit->mIsActive() || unit->mRecord == nullptr) {
        unit->mRelease();
        return -1;
    }
    gSetUnitCellFromPosition(unit);
    unit->mResetMoveOrigin();
    // Taken from the unit after placement, not from the y argument, so that both heights agree.
    unit->mGroundY = unit->mPos[1];
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    mUnits[entry] = unit;
    gSetTownPlacedFlag(*unit->mRecord, 1);
    unit->mRequestMotion(0);
    unit->mShadowMode = 3;
    unit->mSetFacing(facing);
    for (uint8_t& hidden : unit->mLayerHidden) hidden = 0;
    if (kind == 1) unit->mIconByte = static_cast<uint8_t>(kResidentIcons[index]);
    ++mPersonCount;
    return entry;
}

int32_t clsTownEdit::mCreateObject(float x, float y, float z, int32_t kind, int32_t level) {
    if (kind < 0 || kind >= kTownStockKinds) return -1;
    const stcMapEditShopData* row = gMapEditShopNth(g_MapEdit, kind, 1, 0);
    if (row == nullptr) return -1;
    int32_t entry = -1;
    for (int32_t i = 0; i < kTownObjectUnits; ++i) {
        if (mUnits[kTownPersons + i] == nullptr) {
            entry = i;
            break;
        }
    }
    if (entry < 0) return -1;
    const int32_t u = gSpawnEnemy(gMapEditShopClass(row), 2, level, x, y, z, 0, 0, false);
    if (u < 0 || u >= kBattleUnitCount) return -1;
    // Reached only once the spawn has succeeded, so a failed call costs no stock. Lifting an
    // object with mTakeCellStack raises a stock of 5 to 6, and putting it back returns it to 5.
    if (mStock[kind] > 0) --mStock[kind];
    clsCharacter* unit = &g_BattleUnits[u];
    mUnits[kTownPersons + entry] = unit;
    // The snap comes first because the cell, the pile level and the stand height below are all
    // derived from the resulting position.
    gSnapToCellCentre(unit);
    gSetUnitCellFromPosition(unit);
    unit->mGroundY = unit->mPos[1];
    unit->mRequestMotion(100);
    unit->mPlacement.pileLevel =
        static_cast<uint8_t>(gCountUnitsInCellAll(TownUnitCell(unit->mPos[0]), TownUnitCell(unit->mPos[2]), u));
    if (unit->mRecord != nullptr) {
        unit->mRecord->mRestoreHpSp();
        gSetTownPlacedFlag(*unit->mRecord, 1);
    }
    // Remembered so that mRemoveObject knows which stock gets the object back.
    mObjectKinds[entry] = kind;
    ++mObjectCount;
    gUpdateCellStandHeight(TownUnitCell(unit->mPos[0]), TownUnitCell(unit->mPos[2]));
    return entry;
}

// ---- carried marks

void clsTownEdit::mMarkCarried(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t value) {
    const auto inside = [&](const clsCharacter* unit) {
        if (unit == nullptr) return false;
        const int32_t x = TownUnitCell(unit->mPos[0]), z = TownUnitCell(unit->mPos[2]);
        return x0 <= x && x < x1 && z0 <= z && z < z1;
    };
    for (int32_t i = 0; i < TownPersonsHeld(*this); ++i)
        if (inside(mUnits[i])) mPersonCarried[i] = value;
    for (int32_t i = 0; i < TownObjectsHeld(*this); ++i)
        if (inside(mUnits[kTownPersons + i])) mObjectCarried[i] = value;
}

// Bit 1 moves the carried units and bit 2 refreshes heights; 3 does both. dx and dz are in cells,
// so dx = 2 adds 24 to x. Heights come last because they depend on the new positions.
void clsTownEdit::mShiftCarried(int32_t dx, int32_t dz, int32_t flags) {
    if ((flags & 1) != 0) {
        const auto shift = [&](clsCharacter* unit) {
            unit->mPos[0] += static_cast<float>(12 * dx);
            unit->mPos[2] += static_cast<float>(12 * dz);
            gSetUnitCellFromPosition(unit);
        };
        for (int32_t i = 0; i < TownPersonsHeld(*this); ++i)
            if (mUnits[i] != nullptr && mPersonCarried[i] != 0) shift(mUnits[i]);
        for (int32_t i = 0; i < TownObjectsHeld(*this); ++i)
            if (mUnits[kTownPersons + i] != nullptr && mObjectCarried[i] != 0) shift(mUnits[kTownPersons + i]);
    }
    if ((flags & 2) != 0) mRefreshUnitHeights();
}

// ---- cell stacks

int32_t clsTownEdit::mTakeCellStack(int32_t x, int32_t z, stcCellStack* stack, int32_t filter) {
    // Level of the unit taken last. Each pass looks only above it, which yields the entries from
    // bottom to top. Neither removal method rewrites pileLevel, so the levels of the remaining
    // units still give their order.
    int32_t last = -1;
    // Both searches start over on every pass, because a removal shifts the slots and makes earlier
    // indices useless.
    for (;;) {
        int32_t person = -1;
        for (int32_t i = 0; i < kTownPersons; ++i) {
            const clsCharacter* unit = mUnits[i];
            if (TownUnitInCell(unit, x, z) && TownStackIndex(*unit) > last && TownMarkPasses(mPersonCarried[i], filter))
                person = i;
        }
        int32_t object = -1;
        for (int32_t i = 0; i < TownObjectsHeld(*this); ++i) {
            const clsCharacter* unit = mUnits[kTownPersons + i];
            if (!TownUnitInCell(unit, x, z) || TownStackIndex(*unit) <= last || !TownMarkPasses(mObjectCarried[i], filter))
                continue;
            if (object < 0 || TownStackIndex(*unit) < TownStackIndex(*mUnits[kTownPersons + object])) object = i;
        }
        // A full stack leaves the rest standing.
        if ((person < 0 && object < 0) || stack->mCount >= kCellStackCapacity) {
            // Set even when nothing was taken. mPutBackStacks creates the units at this cell
            // centre. The returned count includes entries already in the stack when the call
            // began.
            stack->mX = static_cast<float>(x * 12 + 6);
            stack->mZ = static_cast<float>(z * 12 + 6);
            return stack->mCount;
        }
        // The lower level goes first, and at equal levels the person does. Objects at 0 and 1
        // under a person at 2 are stored in that order.
        const bool takeObject =
            object >= 0 &&
            (person < 0 || TownStackIndex(*mUnits[kTownPersons + object]) < TownStackIndex(*mUnits[person]));
        stcCellStackEntry& e = stack->mEntries[stack->mCount];
        if (takeObject) {
            const clsCharacter& unit = *mUnits[kTownPersons + object];
            last = TownStackIndex(unit);
            // Objects store facing, kind and level, with level 1 when there is no record; persons
            // store kind, facing and index. mPutBackStacks reads the values by these positions.
            // The entry is filled before the removal, which releases the unit and shifts the
            // slots.
            e = {1, {unit.mFacing, mObjectKinds[object], unit.mRecord != nullptr ? unit.mRecord->level : 1, 0, 0}};
            mRemoveObject(object);
        } else {
            const clsCharacter& unit = *mUnits[person];
            last = TownStackIndex(unit);
            const int32_t kind = mGetUnitKind(&unit);
            // Stays -1 for a kind other than 1 or 2. mCreatePerson refuses such an entry when the
            // stack is put back.
            int32_t index = -1;
            if (kind == 1) index = mFindResidentRecord(unit.mRecord);
            if (kind == 2) index = mFindUnitRoster(&unit);
            e = {0, {kind, unit.mFacing, index, 0, 0}};
            mRemovePerson(person);
        }
        ++stack->mCount;
    }
}

void clsTownEdit::mTakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter) {
    gTakeAreaStacksOf(*this, x0, z0, x1, z1, filter);
}

void clsTownEdit::mRetakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter) {
    // Stacks still held are discarded here, so any that are still wanted have to be put back
    // before this call.
    mCellStacks.clear();
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t z = z0; z < z1; ++z) {
            // Cells with a negative map height are skipped, and units there stay on the board. The
            // height is sampled at the cell's corner, not its centre.
            if (g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12)) < 0.0f) continue;
            stcCellStack stack;
            if (mTakeCellStack(x, z, &stack, filter) > 0) mCellStacks.push_back(stack);
        }
    }
}

void clsTownEdit::mPutBackStacks() {
    for (stcCellStack& stack : mCellStacks) {
        const int32_t count = std::clamp(stack.mCount, 0, kCellStackCapacity);
        // A person always ends on top.
        for (int32_t i = 0; i < count; ++i) {
            // Moves the first person found to the end and closes the gap: person, A, B becomes A,
            // B, person. This reorders the stored stack itself.
            if (stack.mEntries[i].mKind != 0) continue;
            const stcCellStackEntry person = stack.mEntries[i];
            for (int32_t j = i; j + 1 < count; ++j) stack.mEntries[j] = stack.mEntries[j + 1];
            stack.mEntries[count - 1] = person;
            break;
        }
        for (int32_t i = 0; i < count; ++i) {
            const stcCellStackEntry& e = stack.mEntries[i];
            // Asked again for each entry, since mCreateObject updates the cell's stand height and
            // the next unit has to stand on the object just created.
            const float y = gGetStandHeight(stack.mX, stack.mZ);
            clsCharacter* unit = nullptr;
            if (e.mKind == 0) {
                const int32_t p = mCreatePerson(e.mValues[0], stack.mX, y, stack.mZ, e.mValues[1], e.mValues[2]);
                if (p >= 0) unit = mUnits[p];
            } else {
                const int32_t o = mCreateObject(stack.mX, y, stack.mZ, e.mValues[1], e.mValues[2]);
                if (o >= 0) {
                    unit = mUnits[kTownPersons + o];
                    unit->mSetFacing(e.mValues[0]);
                }
            }
            // Replaces the level set during creation with the position in the stack. An entry that
            // could not be created leaves a gap in the levels, which mTakeCellStack tolerates
            // because it compares only their order.
            if (unit != nullptr) unit->mPlacement.pileLevel = static_cast<uint8_t>(i);
        }
    }
}

void clsTownEdit::mRestackCell(int32_t x, int32_t z) {
    for (int32_t i = 0; i < kTownUnitSlots; ++i) {
        clsCharacter* unit = mUnits[i];
        if (!TownUnitInCell(unit, x, z)) continue;
        // The unit's own battle index is passed along with the cell, so the count is made with
        // respect to that unit.
        unit->mPlacement.pileLevel = static_cast<uint8_t>(gCountUnitsInCell(x, z, TownBattleIndex(unit)));
    }
}

void clsTownEdit::mRefreshUnitHeights() {
    for (int32_t i = 0; i < kTownPersons; ++i) {
        clsCharacter* unit = mUnits[i];
        if (unit == nullptr) continue;
        TownSetY(unit, gGetStandHeight(unit->mPos[0], unit->mPos[2]));
    }
    for (int32_t i = 0; i < kTownObjectUnits; ++i) {
        clsCharacter* unit = mUnits[kTownPersons + i];
        if (unit == nullptr) continue;
        const int32_t u = TownBattleIndex(unit);
        if (u < 0) break;
        // An object's height depends on its pile level as well as its cell, so the levels must be
        // right before this method runs.
        TownSetY(unit, gGetStandHeightWithUnits(unit->mPos[0], unit->mPos[2], u, TownStackIndex(*unit)));
    }
    // Rebuilt last, once the units have their new heights.
    gBuildCellHeightGrid(false);
}
