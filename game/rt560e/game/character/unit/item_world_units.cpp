/*
 * Puts extra enemy units on battle cells and maintains small pieces of unit, seat and screen
 * state. The spawners settle on a class, create the unit at the cell centre, then write
 * identifying data into its record; they return the unit index, or -1 when nothing was spawned.
 * One of them copies a roster member instead of picking a class. The remaining code counts and
 * turns units stacked by carrying, and counts the members fit to deploy into a stored byte that is
 * read back later.
 */
#include "game/rt560e/game/character/unit/item_world_units.h"

#include <cstring>

#include "anm/anm_play.h"
#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/game/text_copy.h"

int16_t g_DeployLimit = 0;

namespace {

// Written to byte4439 where a habit unit would hold its entry index, so a floor enemy cannot be
// taken for entry 0.
constexpr uint8_t kNoHabit = 255;
constexpr uint32_t kFloorEnemyTitle = 50239;
constexpr uint64_t kHabitRowName = 8;
constexpr int32_t kHabitOfferCount = 16;
// Works out to 10: the count lies ten bytes into the array that starts at 1505498.
constexpr size_t kDeployCountByte = 1505508 - 1505498;

// Copies at most 62 bytes of the text; a longer one is reported and cut.
void CopyText(char (&dst)[64], const char* text) { gCopyText(dst, sizeof dst, text, kMaxNameText); }

// The name text of a HABIT.dat row, "" without one.
const char* HabitRowName(uint16_t habitId) {
    // The buffer is static, so the returned pointer holds only until the next call; copy the text
    // before asking for another name. The extra byte leaves room for the terminator when a name
    // runs to the end of the row.
    static char name[stcHabitDatRow::kRowSize - kHabitRowName + 1];
    const stcHabitDatRow* row = g_HabitDat.mFindRow(habitId);
    size_t i = 0;
    if (row != nullptr) {
        for (; i + kHabitRowName < stcHabitDatRow::kRowSize && row->mBytes[kHabitRowName + i] != 0; ++i)
            name[i] = static_cast<char>(row->mBytes[kHabitRowName + i]);
    }
    name[i] = '\0';
    return name;
}

// Cells are 12 units wide, so cell 3 spans 36 to 48 and its centre is 42.
float Centre(int32_t c) { return static_cast<float>(12 * c + 6); }

// A draw of 0 gives -90 and a draw of 3 gives 180, so facings stay on quarter turns.
int32_t FixedFacing() { return 90 * static_cast<int32_t>(gRandFixed(4)) - 90; }

// Spawns an enemy-side unit at the cell centre, stood on the ground.
clsCharacter* SpawnOnCell(int32_t classId, int32_t level, int32_t cx, int32_t cz) {
    const float x = Centre(cx), z = Centre(cz);
    // The unit is created at height 0 and lifted to the standing height afterwards, once it is
    // known to exist.
    clsCharacter* unit = gGetBattleUnit(gSpawnEnemy(classId, 2, level, x, 0.0f, z, FixedFacing(), 0, false));
    if (unit == nullptr) return nullptr;
    unit->mSetWeaponLayers(false);
    unit->mSetPosition(x, gGetStandHeight(x, z), z);
    unit->mRequestMotion(100);
    return unit;
}

// The habit unit of one entry; the level comes from `levelOf` once the
// picks passed, so a failed pick draws nothing more.
template <class Level>
int32_t SpawnHabit(const stcItemHabit& entry, int32_t index, int32_t cx, int32_t cz, int32_t classOverride,
                   int16_t aiType, Level levelOf) {
    int32_t picked = 0;
    const char* name = "";
    g_MultiInplicativeUnitedData.mPickRandomName(entry, &picked, &name);
    // Full enemy lists end the spawn even when a class override is given, and a habit id of 0
    // marks an entry without a habit.
    if (picked == kEnemyListsFull || entry.habitId == 0) return -1;
    // The override replaces only the class; the randomly picked name is still used.
    const int32_t classId = classOverride != 0 ? classOverride : picked;
    if (classId <= 0) return -1;  // an empty pick names no class
    const char* title = HabitRowName(entry.habitId);
    clsCharacter* unit = SpawnOnCell(classId, levelOf(), cx, cz);
    if (unit == nullptr) return -1;
    unit->mAiType = aiType;
    // A unit without a record is still returned, only without its habit marks and texts.
    if (unit->mRecord != nullptr) {
        unit->mRecord->byte4439 = static_cast<uint8_t>(index);
        unit->mRecord->rankValue = entry.habitId;
        CopyText(unit->mRecord->name, name);
        CopyText(unit->mRecord->title, title);
    }
    return unit->mUnitIndex;
}

// Gives the unit AI type 2 and the fixed rank value 1000, in the field where habit units keep
// their habit id.
void MarkAsFloorEnemy(clsCharacter* unit) {
    unit->mAiType = 2;
    if (unit->mRecord == nullptr) return;
    unit->mRecord->byte4439 = kNoHabit;
    unit->mRecord->rankValue = 1000;
    CopyText(unit->mRecord->title, gGetText(kFloorEnemyTitle));
}

}  // namespace

int32_t gSpawnHabitUnit(const stcItemHabit* habits, int32_t i, int32_t cx, int32_t cz, int32_t level,
                        int32_t classOverride) {
    if (habits == nullptr || i < 0 || i >= kItemHabitCount) return -1;
    return SpawnHabit(habits[i], i, cx, cz, classOverride, 2, [level] { return level; });
}

int32_t gSpawnHabitOfferUnit(int32_t k, int32_t cx, int32_t cz, int32_t base, int32_t classOverride) {
    if (k < 0 || k >= kHabitOfferCount) return -1;
    return SpawnHabit(g_GameWork.g_HabitOffers[k], k, cx, cz, classOverride, 3, [base] {
        // The multiplication is done in 64 bits so a large base cannot overflow. With base 6000, a
        // draw of 50 gives 9000, while a draw of 90 gives 11400, which is cut to 9999.
        const int64_t level = static_cast<int64_t>(base) * (100 + gRand(100)) / 100;
        return static_cast<int32_t>(level >= 10000 ? 9999 : level);
    });
}

int32_t gSpawnFloorEnemy(int32_t p, int32_t q, int32_t level, int32_t cx, int32_t cz) {
    // Both inputs raise the group in whole steps: p = 100 and q = 20 give 2 + 1 = 3. Anything
    // above 4 counts as 4.
    int32_t g = p / 40 + q / 15;
    if (g > 4) g = 4;
    const int32_t r = gRand(100);
    // Draws of 40 and up use the group itself. Lower draws use the second set, where groups 0 to 2
    // become kinds 5 to 7 and groups 3 and 4 share kind 8.
    const int32_t kind = r > 39 ? g : g < 3 ? g + 5 : 8;
    const int32_t classId = gPickRandomDungeonEnemy(kind, 0, 0);
    if (classId == kEnemyListsFull || classId <= 0) return -1;  // full lists or nothing to pick
    // Adds a random percentage to the level: level 200 with a draw of 15 becomes 230.
    const int32_t rolled = static_cast<int32_t>(static_cast<int64_t>(level) * (100 + gRand(31)) / 100);
    clsCharacter* unit = SpawnOnCell(classId, rolled, cx, cz);
    if (unit == nullptr) return -1;
    unit->mLoadWeaponModels();
    // SpawnOnCell set the layers before these models were loaded, so they are set again here.
    unit->mSetWeaponLayers(false);
    MarkAsFloorEnemy(unit);
    return unit->mUnitIndex;
}

// Spawns an enemy from a roster member's class, then overwrites its temporary record with that
// member's data. The roster entry itself is only read.
int32_t gSpawnRosterDouble(int32_t cx, float y, int32_t cz, int32_t level) {
    // The index byte names a roster character only below the roster count.
    const int32_t index = g_GameWork.state1505791;
    if (index >= g_GameWork.rosterCount || index >= kRosterCapacity) return -1;
    const stcCharaRecord& source = g_GameWork.roster[index];
    const float x = Centre(cx), z = Centre(cz);
    clsCharacter* unit =
        gGetBattleUnit(gSpawnEnemy(source.classId, 2, gClampLevel(level), x, y, z, FixedFacing(), 0, false));
    if (unit == nullptr) return -1;
    stcCharaRecord* record = unit->mRecord;
    if (record != nullptr) {
        // The temporary record keeps its own bookkeeping: it stays taken.
        const uint32_t inUse = record->inUse;
        const uint8_t tempSlot = record->tempSlot;
        *record = source;
        record->inUse = inUse;
        record->tempSlot = tempSlot;
        record->mClearPairList();
        // The copied relations belong to the original character, so they are wiped and the eight
        // row ids restart at 1 to 8.
        std::memset(&record->relation, 0, sizeof record->relation);
        for (uint16_t i = 0; i < 8; ++i) record->relation.rowId[i] = static_cast<uint16_t>(i + 1);
        record->origin = 2;
        // HP and SP are filled from the stats further down, so the recalculation has to come
        // before them.
        gRecalcCharacter(record, 0, 0);
        unit->mAttackType = record->attackType;
        record->classValue |= 63u;
        record->hp = record->stat[0];
        record->sp = record->stat[1];
        const int32_t variant = record->modelVariant;
        unit->mPose = static_cast<int16_t>(variant);
        const uint8_t* row = unit->mGetClassRow();
        const int32_t anime = row != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(row + kClassRowAnimeNo)) : 0;
        unit->mSetLayerAnimation(0, anime, variant);
        if (unit->mHas2DAnimation()) unit->mAnim->mSetVariant(static_cast<uint8_t>(variant), 255, 0);
        unit->mLoadWeaponModels();
        unit->mSetWeaponLayers(false);
    }
    // A height of exactly 0 asks for ground level; any other value keeps the height passed to the
    // spawn.
    if (y == 0.0f) unit->mSetPosition(x, gGetStandHeight(x, z), z);
    unit->mRequestMotion(100);
    // Must follow the record copy, which would otherwise overwrite the marker, rank value and
    // title again.
    MarkAsFloorEnemy(unit);
    if (record != nullptr) gSwapSideSkill(record, gGetBattleKindCode());
    return unit->mUnitIndex;
}

// Counts the units above or below, without the unit itself: from the bottom of a tower of three,
// going up gives 2. The first inactive unit, or one in life state 2, ends the count even if others
// follow it.
int32_t gCountTowerUnits(const clsCharacter* unit, bool up) {
    if (unit == nullptr) return 0;
    int32_t n = 0;
    const clsCharacter* at = unit;
    // A tower holds each unit once; the bound keeps a damaged link loop finite.
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        const clsCharacter* next = gGetBattleUnit(up ? at->mCarrying : at->mCarriedBy);
        if (next == nullptr || next->mActive == 0 || gGetCharacterLifeState(next->mRecord) == 2) break;
        ++n;
        at = next;
    }
    return n;
}

void gSetUnitFacing(clsCharacter* unit, int32_t direction) {
    if (unit == nullptr || direction < 0) return;
    static constexpr int32_t kAngles[4] = {180, -90, 0, 90};
    // Directions of 4 and more leave this unit's own facing alone but still realign the units it
    // carries.
    if (direction < 4) unit->mTurnTo(kAngles[direction]);
    clsCharacter* below = unit;
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        clsCharacter* above = gGetBattleUnit(below->mCarrying);
        if (above == nullptr) break;
        // Each carried unit is turned relative to its carrier, so the walk has to go from the
        // bottom upwards.
        above->mTurnTo(below->mTurnTarget + below->mLiftFacingOffset);
        below = above;
    }
}

void gCountDeployableMembers() {
    stcGameWork& work = g_GameWork;
    const int32_t count = work.rosterCount < kRosterCapacity ? work.rosterCount : kRosterCapacity;
    const bool onlyFamily207 = gCheckGameFlag(3312) != 0;
    const bool needFacility = gCheckGameFlag(3433) != 0;
    // Integer division makes this true for map ids 6000 to 6099.
    const bool map60 = work.currentMap.mapId / 100 == 60;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        stcCharaRecord& r = work.roster[i];
        if (gGetCharacterLifeState(&r) == 2 || r.flag8403 != 0 || r.origin != 0) continue;
        if (onlyFamily207 && !r.mIsClassFamily207()) continue;
        if (map60 && r.mIsClass10Group()) continue;
        if (needFacility && r.facilityValue == 0) continue;
        // Counting has a side effect: a member below a quarter of stat[0] is recalculated. With a
        // stat of 400, 99 HP triggers it and 100 does not.
        if (r.hp < r.stat[0] / 4) gRecalcCharacter(&r, 0, 1);
        ++n;
    }
    // The limit is applied first, then the floor of 0, and the store caps at 255 because the count
    // is kept in one byte.
    if (n > g_DeployLimit) n = g_DeployLimit;
    if (n < 0) n = 0;
    work.state1505498[kDeployCountByte] = static_cast<uint8_t>(n > 255 ? 255 : n);
}

// Returns the count stored by the last gCountDeployableMembers call; roster changes since then do
// not show.
int32_t gGetDeployCount() { return g_GameWork.state1505498[kDeployCountByte]; }

void gReleaseCharacterSeat(stcCharaRecord* record) {
    if (record == nullptr) return;
    // The seat index is read before it is reset to -1, and a negative one means there is no seat
    // to free.
    const int32_t seat = record->mGetSeatIndex();
    if (seat >= 0) g_GameWork.seats[seat].taken = 0;
    record->seatIndex = -1;
}

void gClearReservedPlaces() { g_GameWork.mClearReservedPlaces(); }

void gSetAllUnitOrigins() {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        u.mOriginX = u.mPos[0];
        u.mGroundY = u.mPos[1];
        u.mOriginY = u.mPos[1];
        u.mOriginZ = u.mPos[2];
        u.mNormaliseTargetFacing();
    }
}

// Fades to the target over the given frames, or jumps there at once when frames is 0. An intensity
// of 127 is replaced by 129.
void gStartScreenFlash(int32_t intensity, int32_t frames) {
    stcScreenFlash& flash = g_ScreenFlash;
    flash.mActive = 1;
    const int32_t target = intensity == 127 ? 129 : intensity;
    flash.mTarget = target;
    if (frames != 0) {
        flash.mFramesLeft = frames;
        // The division drops the remainder: from 0 to 100 in 8 frames the step is 12, which adds
        // up to 96, so mTarget keeps the exact end value.
        flash.mStep = (target - flash.mIntensity) / frames;
        return;
    }
    flash.mIntensity = target;
    flash.mFramesLeft = 0;
    flash.mStep = 0;
    // A jump to 0 leaves nothing to show, so the flash is switched off right away.
    if (target == 0) flash.mActive = 0;
}
