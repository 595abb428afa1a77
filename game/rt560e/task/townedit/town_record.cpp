// The town record's way between the town editor, the game work and the
// terrain map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

namespace {

// ---- availability of the residents and town NPCs

struct stcTownPerson {
    // Passed to gCreateCharaFromClass when mSetupResidents builds the person's default record.
    int16_t mLevel;
    // A zero entry is an unused place and is skipped, so one, two or three flags can be given.
    int16_t mFlags[3];  // any of them set; none: always
    int16_t mClearFlag;  // must be clear (0 none)
};

// Row i belongs to the class in kResidentClasses[i] and the icon in kResidentIcons[i], so the
// three tables must keep the same order. Row 19, with flags 1099 and 2670, becomes available as
// soon as either of the two is set.
constexpr stcTownPerson kResidentPersons[kTownResidents] = {
    {200, {}, 0},         {400, {}, 0},     {20, {}, 0},   {20, {}, 0},   {20, {}, 0},   {10, {}, 0},
    {600, {3229}, 0},     {200, {}, 0},     {100, {}, 0},  {400, {3704}, 0}, {200, {3702}, 0}, {200, {3703}, 0},
    {100, {}, 0},         {100, {4156}, 0}, {100, {4157}, 0}, {100, {3701}, 0}, {200, {3700}, 0}, {100, {}, 0},
    {100, {8624}, 0},     {500, {1099, 2670}, 0}, {100, {8902}, 0}, {700, {3220, 3217, 2060}, 0}, {500, {1099}, 0},
    {100, {}, 0},
};
// Rows run in step with kTownNpcClasses. Row 10 is the one entry with a clear flag: it is
// available while 1001 is set and 1002 is not.
constexpr stcTownPerson kNpcPersons[kTownNpcs] = {
    {80, {}, 0},  {100, {}, 0}, {25, {}, 0},  {50, {}, 0},        {50, {}, 0},      {50, {}, 0},      {10, {}, 0},
    {1, {}, 0},   {300, {}, 0}, {1, {}, 0},   {200, {1001}, 1002}, {100, {8602}, 0}, {100, {8603}, 0}, {100, {8608}, 0},
};

// The clear flag is tested first and overrules the others. After that one set flag is enough, and
// a row whose flags are all zero passes because nothing was asked of it.
bool TownPersonAvailable(const stcTownPerson& p) {
    if (p.mClearFlag != 0 && gCheckGameFlag(p.mClearFlag) != 0) return false;
    bool any = false;
    for (int16_t f : p.mFlags) {
        if (f == 0) continue;
        any = true;
        if (gCheckGameFlag(f) != 0) return true;
    }
    return !any;
}

// The index returned serves all the resident arrays (mResidents, mResidentDefaults,
// mResidentAvailable, mResidentRoster). With a class listed twice the first row would win.
int32_t ResidentOfClass(int32_t classId) {
    for (int32_t r = 0; r < kTownResidents; ++r)
        if (kResidentClasses[r] == classId) return r;
    return -1;
}

int32_t NpcOfClass(int32_t classId) {
    for (int32_t t = 0; t < kTownNpcs; ++t)
        if (kTownNpcClasses[t] == classId) return t;
    return -1;
}

// ---- the checks of a stored record

constexpr int32_t kTownGridCells = 80;
// Byte offset of the 16-bit part key within a category row.
constexpr size_t kTownCategoryKey = 2;

// The cells of the terrain map the town may use: the map's own size once
// one is loaded, else the whole grid.
bool TownCellInMap(int32_t cx, int32_t cz) {
    // gBuildTownMapFrom sets a 20 x 20 map, after which cells 0 to 19 pass on each axis. The cap
    // of 80 holds for a larger map too.
    const int32_t w = g_HexMap.m_width > 0 ? std::min(g_HexMap.m_width, kTownGridCells) : kTownGridCells;
    const int32_t h = g_HexMap.m_height > 0 ? std::min(g_HexMap.m_height, kTownGridCells) : kTownGridCells;
    return cx >= 0 && cz >= 0 && cx < w && cz < h;
}

// The finite and range tests must come before the casts, because converting a NaN or a float too
// large for int32_t is undefined. A cell is 12 units wide: x = 114 falls in cell 9, and x = 240
// gives cell 20, which a 20-wide map refuses.
bool TownPointInMap(float x, float z) {
    constexpr float kGridEnd = 12.0f * kTownGridCells;
    if (!std::isfinite(x) || !std::isfinite(z) || x < 0.0f || z < 0.0f || x >= kGridEnd || z >= kGridEnd) return false;
    return TownCellInMap(static_cast<int32_t>(x / 12.0f), static_cast<int32_t>(z / 12.0f));
}

// Both coordinates must be exactly -1, the pair mFindFreeCellIn writes when it finds no cell.
bool TownSlotEmpty(const stcTownRecord& r, int32_t s) { return r.mUnitX[s] == -1.0f && r.mUnitZ[s] == -1.0f; }

// Counts read from a record pass through here before they bound a loop: a negative one becomes 0
// and one above the array size becomes that size.
int32_t TownHeldCount(int32_t n, int32_t most) { return n < 0 ? 0 : (n > most ? most : n); }

// The part definition carrying the key: its index among the map's part
// records, -1 when none does.
int32_t TownPartDefinition(int32_t key) {
    // The key is the 32-bit value at offset 16 of the part record. Null records are passed over,
    // and the first match wins.
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = g_HexMap.mPartRecord(i);
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == key) return i;
    }
    return -1;
}

// The part key of a MapEditCategory.dat row; -1 for a row the table lacks.
int32_t TownPartKey(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_MapEditCategoryData.mCount))
        return -1;
    // The key is read as an unsigned 16-bit value, so a real key lies in 0 to 65535 and can't be
    // mistaken for the -1 of a missing row.
    return Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kTownCategoryKey);
}

bool TownRotationKnown(int32_t rotation) {
    return rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270;
}

// A stored part entry the town may use: a category row the table has, a
// known rotation, its first corner on the 20 x 20 area.
bool TownPartUsable(const stcTownPartEntry& e) {
    // Only the first corner is checked here. Whether the whole part fits is left to
    // gMapEditPlacePart, which can still refuse it.
    return TownPartKey(e.mRow) >= 0 && TownRotationKnown(e.mRotation) && e.mX >= 0 && e.mZ >= 0 && e.mX < 20 &&
           e.mZ < 20;
}

// The class of a shop object kind (its position among the category-1 rows);
// 0 for a kind the shop lacks.
int32_t TownObjectClass(int32_t kind) {
    // mRestoreTown relies on this range check: it indexes mStock with the kind only after the
    // class came back above 0.
    if (kind < 0 || kind >= kTownStockKinds) return 0;
    return gMapEditShopClass(gMapEditShopNth(g_MapEdit, kind, 1, 0));
}

// One byte per object kind, the number owned; mRestoreTown copies these into mStock before it
// places objects.
uint8_t* TownOwnedCounts() { return g_GameWork.block3203208; }

// A free battle unit reset for the town; null when all are in use.
clsCharacter* TownTakeUnit() {
    const int32_t i = gGetFreeBattleUnitIndex();
    if (i < 0 || i >= kBattleUnitCount) return nullptr;
    clsCharacter* unit = &g_BattleUnits[i];
    // The index is written after the reset, the same order mResetResident keeps when it reuses a
    // unit.
    unit->mResetUnitState();
    unit->mUnitIndex = static_cast<int16_t>(i);
    return unit;
}

// The unit placed as the record shows it in the town.
bool TownPlacePerson(clsCharacter* unit, stcCharaRecord* record, float x, float y, float z, int32_t facing) {
    gPlaceUnitObject(unit, record, x, y, z, facing);
    // Success is judged by the unit's state after the call. On failure the unit is released and
    // the function returns before setting the placed flag, so the caller has only its own changes
    // to undo.
    if (!unit->mIsActive() || unit->mRecord == nullptr) {
        unit->mRelease();
        return false;
    }
    gSetUnitCellFromPosition(unit);
    unit->mResetMoveOrigin();
    // This flag is what mCheckReadyToStore reads to learn whether each available resident and NPC
    // stands in the town.
    gSetTownPlacedFlag(*unit->mRecord, 1);
    unit->mRequestMotion(0);
    unit->mShadowMode = 3;
    unit->mSetFacing(facing);
    for (uint8_t& hidden : unit->mLayerHidden) hidden = 0;
    return true;
}

// Both buffers must hold a full title field, since the length comes from the record type and not
// from a terminator. The record inside sizeof is never constructed.
void TownCopyTitle(char* to, const char* from) { std::memcpy(to, from, sizeof(stcCharaRecord{}.title)); }

}  // namespace

// Must run before mRestoreTown, which reads the availability arrays and the default records filled
// here. A roster entry of -1 means that no roster character is lent to that resident.
void clsTownEdit::mSetupResidents() {
    for (int32_t& r : mResidentRoster) r = -1;
    // The lists hold indices as bytes packed from the front; entries past the count keep 255,
    // which is no valid index.
    std::memset(mResidentList, 255, sizeof mResidentList);
    std::memset(mNpcList, 255, sizeof mNpcList);
    std::memset(mResidentAvailable, 0, sizeof mResidentAvailable);
    std::memset(mNpcAvailable, 0, sizeof mNpcAvailable);
    mResidentListCount = mNpcListCount = 0;
    for (int32_t i = 0; i < kTownResidents; ++i) {
        // The default is built before the availability test, so locked persons have a record too.
        // mStoreLockedUnitsInto needs it to write their slots.
        gCreateCharaFromClass(&mResidentDefaults[i], static_cast<uint16_t>(kResidentClasses[i]),
                              kResidentPersons[i].mLevel, 0);
        if (!TownPersonAvailable(kResidentPersons[i])) continue;
        mResidentList[mResidentListCount++] = static_cast<uint8_t>(i);
        mResidentAvailable[i] = 1;
    }
    // mResidents are the working copies, which mRestoreTown may overwrite with a roster character.
    // The defaults stay untouched so that mResetResident can go back to them.
    for (int32_t i = 0; i < kTownResidents; ++i) mResidents[i] = mResidentDefaults[i];
    for (int32_t i = 0; i < kTownNpcs; ++i) {
        gCreateCharaFromClass(&mNpcs[i], static_cast<uint16_t>(kTownNpcClasses[i]), kNpcPersons[i].mLevel, 0);
        if (!TownPersonAvailable(kNpcPersons[i])) continue;
        mNpcList[mNpcListCount++] = static_cast<uint8_t>(i);
        mNpcAvailable[i] = 1;
    }
}

// Rebuilds the working state in three passes: persons, then objects, then parts. It needs
// mSetupResidents done and the map already built, since places are checked against the map's size
// and stored parts against its slots. The record must not be mRecord itself, whose parts are
// cleared before the stored ones are read.
void clsTownEdit::mRestoreTown(const stcTownRecord* record) {
    if (record == nullptr) return;
    const stcTownRecord& rec = *record;
    int32_t p = 0;
    // Each resident and town NPC stands once: a slot naming one already
    // placed is skipped (two units over one record would let the removal of
    // one leave it unplaced while the other still shows it).
    bool residentPlaced[kTownResidents] = {};
    bool npcPlaced[kTownNpcs] = {};
    const int32_t slots = TownHeldCount(rec.mUnitCount, kTownRecordUnits);
    // s walks the stored slots and p the units that really stand, so dropped slots leave no gaps
    // at the front of mUnits.
    for (int32_t s = 0; s < slots && p < kTownPersons; ++s) {
        if (TownSlotEmpty(rec, s)) continue;
        const float x = rec.mUnitX[s], y = rec.mUnitY[s], z = rec.mUnitZ[s];
        const int32_t r = ResidentOfClass(rec.mUnitClass[s]);
        // The NPC table is searched only when no resident has the class, so past the next test
        // exactly one of r and t is an index.
        const int32_t t = r < 0 ? NpcOfClass(rec.mUnitClass[s]) : -1;
        // A class neither a resident nor a town NPC, one not yet available,
        // or a place off the map: the slot is dropped.
        if (r < 0 && t < 0) continue;
        if (r >= 0 && (mResidentAvailable[r] == 0 || residentPlaced[r])) continue;
        if (t >= 0 && (mNpcAvailable[t] == 0 || npcPlaced[t])) continue;
        if (!TownPointInMap(x, z) || !std::isfinite(y)) continue;
        // A unit is taken only after all checks on the slot, so a dropped slot uses none up. When
        // none is free the later slots can't be served either, hence the break.
        clsCharacter* unit = TownTakeUnit();
        if (unit == nullptr) break;
        const int32_t facing = rec.mUnitFacing[s];
        if (r >= 0) {
            // mUnitOwn of 1 means the resident stands as itself. Otherwise a roster character
            // stands in its place and is looked up by mUnitKey; if no character has that number,
            // the resident is placed with its default record.
            if (rec.mUnitOwn[s] != 1) {
                const int32_t count = TownHeldCount(g_GameWork.rosterCount, 64);
                for (int32_t i = 0; i < count; ++i) {
                    stcCharaRecord* chara = g_GameWork.mGetCharacter(i);
                    // Widening through uint32_t avoids sign extension and matches how mStoreTown
                    // writes the key: a charaNumber of -1 compares as 4294967295, not as a 64-bit
                    // value of all ones.
                    if (static_cast<uint64_t>(static_cast<uint32_t>(chara->charaNumber)) != rec.mUnitKey[s]) continue;
                    char title[sizeof(stcCharaRecord{}.title)];
                    TownCopyTitle(title, mResidents[r].title);
                    // The whole record is copied, which would replace the title as well. It is
                    // saved before and put back after, so the resident keeps its own title over
                    // the lent character's data.
                    mResidents[r] = *chara;
                    TownCopyTitle(mResidents[r].title, title);
                    // This marks the character in the roster itself. The copy in mResidents gets
                    // its own flag from TownPlacePerson.
                    gSetTownPlacedFlag(*chara, 1);
                    mResidentRoster[r] = i;
                    break;
                }
            }
            if (!TownPlacePerson(unit, &mResidents[r], x, y, z, facing)) {
                // No unit shows the resident: the lent character goes back.
                if (mResidentRoster[r] >= 0) {
                    gSetTownPlacedFlag(*g_GameWork.mGetCharacter(mResidentRoster[r]), 0);
                    char title[sizeof(stcCharaRecord{}.title)];
                    TownCopyTitle(title, mResidents[r].title);
                    mResidents[r] = mResidentDefaults[r];
                    TownCopyTitle(mResidents[r].title, title);
                }
                mResidentRoster[r] = -1;
                continue;
            }
            unit->mIconByte = static_cast<uint8_t>(kResidentIcons[r]);
            // Set only after the unit stands, so a later slot with the same class may still be
            // tried if this one failed.
            residentPlaced[r] = true;
        } else {
            if (!TownPlacePerson(unit, &mNpcs[t], x, y, z, facing)) continue;
            if (kTownNpcClasses[t] == 610) unit->mRequestMotion(0);
            npcPlaced[t] = true;
        }
        mUnits[p++] = unit;
    }
    mPersonCount = static_cast<int16_t>(p);

    // A class-3010 resident and a class-330 character never stand together.
    int32_t with3010 = -1, with330 = -1;
    // The records are searched and not kResidentClasses, because a lent character can bring
    // another class with it. The pass runs after the units are in mUnits, where mResetResident
    // finds the one to replace; the class-330 side is the one that gives way.
    for (int32_t i = 0; i < kTownResidents; ++i) {
        if (mResidents[i].classId == 3010 && with3010 < 0) with3010 = i;
        if (mResidents[i].classId == 330 && with330 < 0) with330 = i;
    }
    if (with3010 >= 0 && with330 >= 0) mResetResident(with330);

    // Stock starts at the owned counts and drops by one for each object that stands. With 2 owned
    // and 3 stored entries of a kind, the third is skipped.
    for (int32_t k = 0; k < kTownStockKinds; ++k) mStock[k] = TownOwnedCounts()[k];
    mObjectCount = 0;
    const int32_t objects = TownHeldCount(rec.mObjectCount, kTownRecordObjects);
    for (int32_t o = 0; o < objects; ++o) {
        const stcTownObjectEntry& e = rec.mObjects[o];
        const int32_t classId = TownObjectClass(e.mKind);
        if (classId <= 0 || mStock[e.mKind] <= 0) continue;
        if (!TownPointInMap(static_cast<float>(e.mX), static_cast<float>(e.mZ))) continue;
        clsCharacter* unit = TownTakeUnit();
        if (unit == nullptr) break;
        gBuildEnemyUnit(unit, classId, 2, 1, e.mX, e.mY, e.mZ, e.mFacing, 0, false);
        // An object that failed to build leaves stock and count as they were, and the next entry
        // is tried.
        if (!unit->mIsActive()) continue;
        gSetUnitCellFromPosition(unit);
        unit->mPlacement.pileLevel = static_cast<uint8_t>(e.mStack);
        unit->mSetFacing(e.mFacing);
        --mStock[e.mKind];
        // Objects follow the block of kTownPersons person slots. mObjectKinds and mRecord.mObjects
        // use the same index without that offset, so the three must be filled together.
        mUnits[kTownPersons + mObjectCount] = unit;
        mObjectKinds[mObjectCount] = e.mKind;
        mRecord.mObjects[mObjectCount] = e;
        ++mObjectCount;
    }

    // The working parts are those the town map stands on (gBuildTownMap
    // placed them in the record's order, skipping what it refused): a stored
    // part the map refused is not kept, so it neither counts toward the 64
    // nor comes back unseen with the next store.
    const int32_t parts = TownHeldCount(rec.mPartCount, kTownRecordParts);
    const int32_t placedParts = std::clamp(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    int32_t kept = 0;
    std::memset(mRecord.mParts, 0, sizeof mRecord.mParts);
    // An ordered match of stored parts against map slots: kept is both the slot being compared and
    // the number accepted, and moves only on a match. If A, B and C are stored and the map refused
    // B, A matches slot 0, B fails against slot 1, C then matches slot 1, and 2 are kept.
    for (int32_t i = 0; i < parts && kept < placedParts; ++i) {
        const stcTownPartEntry& e = rec.mParts[i];
        const stcMapPartSlot& slot = g_HexMap.m_partSlots[kept];
        if (!TownPartUsable(e) || slot.firstX != e.mX || slot.firstZ != e.mZ || slot.rotation != e.mRotation ||
            slot.record != TownPartDefinition(TownPartKey(e.mRow)))
            continue;
        mRecord.mParts[kept++] = e;
    }
    mRecord.mPartCount = static_cast<int16_t>(kept);
    mRecord.mMapId = rec.mMapId;
    mRecord.mStored = rec.mStored;
    // A record never stored, or a texture id outside 300 to 499, leaves the id set earlier;
    // mSetupEditView puts kTownDefaultTexture there.
    if (rec.mStored != 0 && rec.mTextureId >= 300 && rec.mTextureId <= 499) mRecord.mTextureId = rec.mTextureId;
}

// Puts a resident's default record back under the same unit, slot and x/z position. Returns the
// person's index in mUnits, or mPersonCount when the index is out of range or the resident doesn't
// stand, in which case nothing changes.
int32_t clsTownEdit::mResetResident(int32_t a) {
    if (a < 0 || a >= kTownResidents) return mPersonCount;
    const int32_t p = mFindPersonOfRecord(&mResidents[a]);
    if (p < 0) return mPersonCount;
    clsCharacter* unit = mUnits[p];
    // Position and facing are read before the release and reset below, because the same unit is
    // placed again with them.
    const float x = unit->mPos[0], z = unit->mPos[2];
    const int32_t facing = unit->mFacing;
    gSetTownPlacedFlag(mResidents[a], 0);
    unit->mRelease();
    char title[sizeof(stcCharaRecord{}.title)];
    TownCopyTitle(title, mResidents[a].title);
    // A lent character has two flags, one on the working copy and one on the roster entry. Both
    // are cleared, or the roster character would still count as placed.
    if (mResidentRoster[a] >= 0 && mResidentRoster[a] < 64)
        gSetTownPlacedFlag(*g_GameWork.mGetCharacter(mResidentRoster[a]), 0);
    mResidents[a] = mResidentDefaults[a];
    mResidentRoster[a] = -1;
    TownCopyTitle(mResidents[a].title, title);
    unit->mResetUnitState();
    // The pointer difference gives the unit's index, which holds because the units in mUnits are
    // elements of g_BattleUnits.
    unit->mUnitIndex = static_cast<int16_t>(unit - g_BattleUnits);
    if (!TownPlacePerson(unit, &mResidents[a], x, g_Cursor.mGroundY, z, facing)) {
        // The slot is emptied and not closed up, so loops over mUnits have to test for null, as
        // mStoreTown and mCheckReadyToStore do.
        mUnits[p] = nullptr;
        return p;
    }
    unit->mIconByte = static_cast<uint8_t>(kResidentIcons[a]);
    // References are recounted first, so that the release works from counts taken after the record
    // was swapped.
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    return p;
}

// Writes the standing town into a cleared record: persons, objects, then the locked persons, then
// parts and texture. Empty unit slots are skipped and the rest packed, so stored positions needn't
// equal the mUnits index.
void clsTownEdit::mStoreTown(stcTownRecord* record) {
    if (record == nullptr) return;
    *record = stcTownRecord{};
    int32_t n = 0;
    for (int32_t i = 0; i < mPersonCount && i < kTownPersons && n < kTownRecordUnits; ++i) {
        const clsCharacter* unit = mUnits[i];
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        const stcCharaRecord& r = *unit->mRecord;
        const auto key = static_cast<uint32_t>(r.charaNumber);
        const bool ownClass = ResidentOfClass(r.classId) >= 0 || NpcOfClass(r.classId) >= 0;
        record->mUnitClass[n] = static_cast<int16_t>(r.classId);
        record->mUnitX[n] = unit->mPos[0];
        record->mUnitY[n] = unit->mPos[1];
        record->mUnitZ[n] = unit->mPos[2];
        record->mUnitFacing[n] = unit->mFacing;
        record->mUnitKey[n] = key;
        // A unit is its own person only if its class is a resident's or NPC's and its character
        // number is 0. A roster character of such a class with a nonzero number is therefore still
        // stored as lent.
        record->mUnitOwn[n] = ownClass && key == 0 ? 1 : 0;
        const int32_t resident = mFindResidentRecord(&r);
        // mRestoreTown finds the resident by class, so a lent slot stores the class of the
        // resident replaced and not the character's. Character 7 lent to a resident is stored with
        // that resident's default class, key 7 and own 0.
        if (record->mUnitOwn[n] == 0 && resident >= 0)
            record->mUnitClass[n] = static_cast<int16_t>(mResidentDefaults[resident].classId);
        ++n;
    }
    int32_t o = 0;
    for (int32_t i = 0; i < mObjectCount && i < kTownObjectUnits; ++i) {
        const clsCharacter* unit = mUnits[kTownPersons + i];
        if (unit == nullptr) continue;
        stcTownObjectEntry& e = record->mObjects[o++];
        e.mKind = static_cast<int16_t>(mObjectKinds[i]);
        // Object positions are stored as whole numbers, truncated toward zero (114.9 becomes 114),
        // while persons keep their float positions.
        e.mX = static_cast<int16_t>(unit->mPos[0]);
        e.mY = static_cast<int16_t>(unit->mPos[1]);
        e.mZ = static_cast<int16_t>(unit->mPos[2]);
        e.mStack = static_cast<int16_t>(unit->mPlacement.pileLevel);
        e.mFacing = unit->mFacing;
    }
    record->mObjectCount = static_cast<int16_t>(o);
    record->mMapId = mRecord.mMapId;
    // The count must be written before the next call, which appends its slots from this index on.
    record->mUnitCount = static_cast<int16_t>(n);
    mStoreLockedUnitsInto(record);
    // Parts come from the working record, which mRestoreTown reduced to those the map accepted.
    std::memcpy(record->mParts, mRecord.mParts, sizeof record->mParts);
    record->mPartCount = static_cast<int16_t>(TownHeldCount(mRecord.mPartCount, kTownRecordParts));
    record->mTextureId = mRecord.mTextureId;
    // gBuildTownMapFrom places stored parts only when this is nonzero, and mRestoreTown takes the
    // texture id only then.
    record->mStored = 1;
}

// Appends straight to the game work's record after the units it already counts; it doesn't replace
// slots from an earlier call.
void clsTownEdit::mStoreLockedUnits() { mStoreLockedUnitsInto(&g_GameWork.TownRecord); }

// Gives each resident and NPC not yet available a slot of its own. mRestoreTown drops such a slot
// while the person is locked, and once the flags allow it the person stands at the place reserved
// here.
void clsTownEdit::mStoreLockedUnitsInto(stcTownRecord* record) {
    int32_t n = TownHeldCount(record->mUnitCount, kTownRecordUnits);
    const auto append = [&](const stcCharaRecord& def) {
        if (n >= kTownRecordUnits) return;
        float x = -1.0f, z = -1.0f;
        // Passing n makes the search avoid the slots already filled, including those appended a
        // moment ago, so locked persons don't share a cell.
        mFindFreeCellIn(record, &x, &z, n);
        record->mUnitClass[n] = static_cast<int16_t>(def.classId);
        record->mUnitX[n] = x;
        record->mUnitZ[n] = z;
        // With no free cell x and z stay -1, which makes the slot an empty one; the height is then
        // 0 and the map isn't asked.
        record->mUnitY[n] = x < 0.0f ? 0.0f : gGetStandHeight(x, z);
        record->mUnitFacing[n] = static_cast<int16_t>(gRand(4) * 90);
        record->mUnitKey[n] = static_cast<uint32_t>(def.charaNumber);
        record->mUnitOwn[n] = 1;
        ++n;
    };
    // The list count equals the number of available residents, so a full list means there is
    // nothing to append.
    if (mResidentListCount < kTownResidents) {
        for (int32_t i = 0; i < kTownResidents; ++i)
            if (mResidentAvailable[i] == 0) append(mResidentDefaults[i]);
    }
    if (mNpcListCount < kTownNpcs) {
        for (int32_t i = 0; i < kTownNpcs; ++i)
            if (mNpcAvailable[i] == 0) append(mNpcs[i]);
    }
    record->mUnitCount = static_cast<int16_t>(n);
}

namespace {

// The test is "more than", so a cell with exactly 8 units is still accepted.
constexpr int32_t kTownFreeCellMostUnits = 8;

// One of the first n stored unit slots stands in the cell; an empty slot
// stands nowhere.
bool TownSlotInCell(const stcTownRecord* record, int32_t cx, int32_t cz, int32_t n) {
    for (int32_t i = 0; i < n && i < kTownRecordUnits; ++i) {
        // Checking the point first also keeps the casts below within range.
        if (TownSlotEmpty(*record, i) || !TownPointInMap(record->mUnitX[i], record->mUnitZ[i])) continue;
        if (static_cast<int32_t>(record->mUnitX[i] / 12.0f) == cx && static_cast<int32_t>(record->mUnitZ[i] / 12.0f) == cz)
            return true;
    }
    return false;
}

}  // namespace

void clsTownEdit::mFindFreeCell(float* x, float* z, int32_t n) { mFindFreeCellIn(&g_GameWork.TownRecord, x, z, n); }

// Takes the first fitting cell, going through z within each x, and returns its centre: cell (9, 9)
// gives 9 * 12 + 6 = 114 on both axes. If none fits both outputs are -1, the mark of an empty
// slot.
void clsTownEdit::mFindFreeCellIn(const stcTownRecord* record, float* x, float* z, int32_t n) {
    if (x == nullptr || z == nullptr) return;
    for (int32_t cx = 0; cx < kTownGridCells; ++cx) {
        for (int32_t cz = 0; cz < kTownGridCells; ++cz) {
            if (g_HexMap.mGetCellAttr(cx, cz) != 0) continue;
            const auto px = static_cast<float>(cx * 12 + 6), pz = static_cast<float>(cz * 12 + 6);
            // Ground lies below 0. The cast truncates toward zero, so a height of -0.5 counts as 0
            // and is refused; it must be -1 or lower.
            if (static_cast<int32_t>(gGetStandHeight(px, pz)) >= 0) continue;
            if (TownSlotInCell(record, cx, cz, n)) continue;
            // The slot test above looks at the record, this one at the units standing on the map
            // now.
            if (gCountUnitsInCellAll(cx, cz, -1) > kTownFreeCellMostUnits) continue;
            *x = px;
            *z = pz;
            return;
        }
    }
    *x = -1.0f;
    *z = -1.0f;
}

// ---- the town map

void gBuildTownMap() {
    gBuildTownMapFrom(&g_GameWork.TownRecord);
    // Under ZANT_TRACE_SCRIPTS: how many of the stored parts stand.
    gTraceScriptStart("town map parts", g_HexMap.m_partMeshCount);
}

// Hashes the raw bytes of the record, so any padding in the struct counts too. mSetupEditView uses
// it to trace which record was restored.
uint64_t gTownRecordDigest(const stcTownRecord& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    uint64_t digest = 0xCBF29CE484222325ull;  // FNV-1a
    for (size_t i = 0; i < sizeof record; ++i) digest = (digest ^ bytes[i]) * 0x100000001B3ull;
    return digest;
}

// A null record still leaves a bare 20 x 20 map with no parts. Otherwise parts are placed in
// stored order into consecutive slots, an order mRestoreTown depends on when it matches them
// again.
void gBuildTownMapFrom(const stcTownRecord* record) {
    clsHexMap& map = g_HexMap;
    map.m_width = 20;
    map.m_height = 20;
    map.m_partMeshCount = 0;
    g_BattleMapLoaded = 1;
    // The town's units take the map colour.
    g_MapColour.mApply = 1;
    gResetBgColours();
    if (record == nullptr) return;

    // Zero-filled because the whole array is copied to m_meshIds at the end, including the entries
    // past the last placed part.
    uint16_t definitions[kTownRecordParts] = {};
    int32_t placed = 0;
    if (record->mStored != 0) {
        const int32_t parts = TownHeldCount(record->mPartCount, kTownRecordParts);
        for (int32_t i = 0; i < parts && placed < kTownRecordParts; ++i) {
            const stcTownPartEntry& e = record->mParts[i];
            if (!TownPartUsable(e)) continue;
            const int32_t key = TownPartKey(e.mRow);
            const int32_t index = TownPartDefinition(key);
            if (index < 0) continue;
            // A part the placement refuses (over another, past the edge)
            // takes no slot.
            if (gMapEditPlacePart(g_MapEdit, placed, key, e.mX, e.mHeight, e.mZ, e.mRotation) == 0) continue;
            definitions[placed] = static_cast<uint16_t>(index);
            map.m_partSlots[placed].step = e.mHeight + 12;
            map.m_partSlots[placed].rotation = e.mRotation;
            ++placed;
            // Raised inside the loop, so the map's count already covers the earlier parts when the
            // next one is tried.
            map.m_partMeshCount = placed;
        }
    }
    // The placed parts' definitions are loaded into row 15 before that same row is built.
    gLoad3DFileRows(10, 15, placed, definitions, 0);
    gBuildModelRow(15);
    gMapEditPlaceObjects(g_MapEdit);

    const int32_t textureId = record->mTextureId;
    const int32_t set = gMapEditTextureSet(g_MapEdit, textureId);
    const int32_t entry = gMapEditTextureVariant(g_MapEdit, textureId);
    // The ranges are checked before set and entry index m_partTextures. An unknown id gives the
    // meshes a null texture pointer and not one from outside the table.
    const bool known = textureId >= 300 && set >= 0 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    if (!known && placed > 0)
        std::fprintf(stderr, "town: map texture id %d has no part texture; its parts stay bare\n", textureId);
    for (int32_t i = 0; i < placed && i < kPartMeshCapacity; ++i)
        map.m_partMeshes[i].mTextures = known ? &map.m_partTextures[set][entry] : nullptr;

    static_assert(kTownRecordParts <= static_cast<int32_t>(sizeof map.m_meshIds / sizeof map.m_meshIds[0]));
    // All entries are written, not just the placed ones, so ids from an earlier map don't remain.
    for (int32_t i = 0; i < kTownRecordParts; ++i) map.m_meshIds[i] = static_cast<int16_t>(definitions[i]);
    g_PirateShipShown = 2;
    // Comes last, when the parts and objects are in place.
    gBuildCellHeightGrid(false);
}

void gSetTownLights() {
    gSetSceneColorSlot(0, 0);
    stcSceneLight* slot = &g_SceneLights.mSlots[0];
    // The angle is about 305 degrees, with cosine 0.574 and sine -0.819, so the direction below
    // comes to about (-0.574, -0.819, 0).
    const float ax = 5.3232546f;
    // (0, 0, 1) turned about x is (0, -sin ax, cos ax); a quarter turn about
    // y takes it to (cos ax, -sin ax, 0); the light points the other way.
    slot->mDirection[0] = -std::cos(ax);
    slot->mDirection[1] = std::sin(ax);
    slot->mDirection[2] = 0.0f;
    const float colours[3][3] = {{0.5f, 0.5f, 0.5f}, {2.5f, 2.5f, 2.5f}, {0.0f, 0.0f, 0.0f}};
    // The slot keeps the values while the tov calls below hand the same numbers to the graphics
    // side; a change to a colour has to reach both.
    float* vectors[3] = {slot->mAmbient, slot->mDiffuse, slot->mSpecular};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) vectors[i][c] = colours[i][c];
    tovSetLightDirection(slot->mDirection[0], slot->mDirection[1], slot->mDirection[2]);
    tovSetLightColor(colours[0][0], colours[0][1], colours[0][2]);
    tovSetLightColor2(colours[1][0], colours[1][1], colours[1][2]);
    tovSetLightColor3(colours[2][0], colours[2][1], colours[2][2]);
}

