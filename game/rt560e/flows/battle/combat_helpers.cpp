/*
 * Decides which battle units can take part in an action and which cells or units it can reach.
 * gCanActOnUnit is the central test: it takes its height limits from gReachWindow, and
 * gFindSupportAttackers runs it for each candidate against the target. The partner searches walk
 * g_BattleUnits and return unit indices in the caller's array with a count. The steal chance is
 * pure arithmetic on two records, while the last three methods change state: they mark overlay
 * cells, spawn an enemy or note a committee key.
 */
#include "game/rt560e/flows/battle/combat_helpers.h"

#include <cstdlib>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "game/rt560e/rules/gamefuncs/item_create.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/range_overlay.h"

namespace {

using passive::Has;
using passive::Val;

// Reserve bytes of the record (see forecasts.cpp for 16-21).
constexpr int32_t kSupportLimitByte = 22, kTeamAttackByte = 23, kStealExclusionByte = 24;

// The reach table: rows 0 and 1 the lowest and highest height difference
// by distance, rows 2 and 3 the same for weapon kinds 4 and 5; the last
// column closed.
constexpr int16_t kReachTable[4][kReachTableColumns] = {
    {-12, -12, -24, -36, -48, -60, -72, -84, -96, -108, -120, 0},
    {12, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 0},
    {-12, -12, -24, -36, -48, -60, -72, -84, -96, -108, -120, 0},
    {24, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 0},
};

constexpr int32_t kHelperMapCells = 80;
// Highest number of fighters on the field at which gSpawnEnemyAtRandomCell still refuses to add
// another; below it a spawn may go ahead.
constexpr int32_t kHelperFighterLimit = 32;

// The map object kind of a unit (a unit without a record stands for a map
// object, never a fighter or a target of these rules).
bool HelperIsMapObject(const clsCharacter& u) { return u.mObjectKind != 0 || u.mRecord == nullptr; }

bool HelperIsObjectUnit(const clsCharacter& u) { return u.mRecord != nullptr && gIsObjectUnit(u.mRecord); }

// Slots 1 to 3 give the kind of that equipped item, but only for a unit that can use the link
// action. Slot 0 and other numbers fall back to the record's attack type.
int32_t HelperWeaponKind(const clsCharacter& a, int32_t itemSlot) {
    if (a.mRecord == nullptr) return 0;
    if (a.mCanUseLinkAction() && itemSlot > 0 && itemSlot < 4) return a.mRecord->equip[itemSlot].kind;
    return a.mRecord->attackType;
}

// A partner candidate of a team attack: the common tests of step 3.
bool HelperFreeTeamMate(const clsCharacter& u, const clsCharacter& leader, int32_t exclude) {
    return u.mIsActive() && u.mSide == leader.mSide && u.mRecord != nullptr &&
           gGetCharacterLifeState(u.mRecord) != 2 && gUnitHoldState(u) == 0 && u.mCarriedBy < 0 &&
           u.mCarrying < 0 && u.mObjectKind == 0 && u.mCanTeamAttack() && u.mUnitIndex != exclude;
}

// Keeps a unit that occupies more than one neighbouring cell from being entered twice.
bool HelperListed(const int16_t* out, int32_t n, int32_t unit) {
    for (int32_t i = 0; i < n; ++i)
        if (out[i] == unit) return true;
    return false;
}

}  // namespace

// These three return references into the record's reserve bytes, so writing through them changes
// the record itself.
uint8_t& gRecordSupportLimit(stcCharaRecord& r) { return r.reserve[kSupportLimitByte]; }
uint8_t& gRecordTeamAttack(stcCharaRecord& r) { return r.reserve[kTeamAttackByte]; }
uint8_t& gRecordStealExclusion(stcCharaRecord& r) { return r.reserve[kStealExclusionByte]; }

int32_t gReachTableValue(int32_t row, int32_t distance) {
    if (distance < 0 || distance >= kReachTableColumns || row < 0 || row > 3) return 0;
    return kReachTable[row][distance];
}

// A long weapon widens only the upper limit, by 12: at distance 3 the window is -36 to 36, or -36
// to 48 with longWeapon. A negative distance is read as 0.
void gReachWindow(int32_t distance, bool longWeapon, int32_t* low, int32_t* high) {
    // Distances past the table take its last column, whose window is
    // closed; reading beyond the table would take the next row's values.
    int32_t d = distance < 0 ? 0 : distance;
    if (d > kReachTableColumns - 1) d = kReachTableColumns - 1;
    *low = kReachTable[longWeapon ? 2 : 0][d];
    *high = kReachTable[longWeapon ? 3 : 1][d];
}

// Fills out with at most three unit indices and returns how many; entries past the count are left
// untouched. The facing must already lie within -180 to 180 degrees, because it is not wrapped
// here: -90 gives sector 3, but 270 would fall through to sector 2.
int32_t gFindTeamAttackPartners(const clsCharacter& unit, int16_t out[3], int32_t facing, int32_t exclude) {
    if (!unit.mCanTeamAttack()) return 0;
    int32_t sector;
    if (facing >= -45 && facing <= 44) sector = 0;
    else if (facing >= 45 && facing <= 134) sector = 1;
    else if (facing >= -135 && facing <= -46) sector = 3;
    else sector = 2;
    static const int32_t kDx[4] = {0, 1, 0, -1};
    static const int32_t kDz[4] = {1, 0, -1, 0};
    int32_t n = 0;
    // The cell the unit faces is searched first, then the other three in turn, so a partner in
    // front wins when more than three are free. Facing 90 searches +x, -z, -x, +z.
    for (int32_t k = 0; k < 4 && n < 3; ++k) {
        const int32_t s = (sector + k) & 3;
        const int32_t x = unit.mCellX + kDx[s], z = unit.mCellZ + kDz[s];
        for (int32_t i = 0; i < kBattleUnitCount && n < 3; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (&u == &unit || HelperListed(out, n, i) || !HelperFreeTeamMate(u, unit, exclude)) continue;
            if (!u.mOccupiesCell(x, z)) continue;
            out[n++] = static_cast<int16_t>(i);
        }
    }
    // With the record's team attack byte set, places still free go to classes 3700 to 3704, which
    // need not stand on a neighbouring cell.
    if (n < 3 && unit.mRecord != nullptr && gRecordTeamAttack(*unit.mRecord) != 0) {
        for (int32_t pass = 0; pass < 4 && n < 3; ++pass) {
            for (int32_t i = 0; i < kBattleUnitCount && n < 3; ++i) {
                const clsCharacter& u = g_BattleUnits[i];
                const int32_t k = u.mClassId - 3700;
                if (k < 0 || k > 4 || HelperListed(out, n, i)) continue;
                bool clash = unit.mClassId == 1220 + k;
                // Class 3700 + k and class 1220 + k exclude each other, and no class 3700 + k is
                // taken twice. So 3702 is refused when the attacker is 1222 or a listed partner is
                // 3702 or 1222.
                for (int32_t j = 0; j < n && !clash; ++j) {
                    const int32_t c = g_BattleUnits[out[j]].mClassId;
                    clash = c == 3700 + k || c == 1220 + k;
                }
                if (!clash) out[n++] = static_cast<int16_t>(i);
            }
        }
    }
    return n;
}

// Lists the units of the attacker's side that have passive 305 and can reach the target
// themselves. No limit is applied to the list, so out needs room for kBattleUnitCount entries.
int32_t gFindSupportAttackers(const clsCharacter& unit, const clsCharacter& target, int16_t* out) {
    const stcCharaRecord* r = unit.mRecord;
    if (r == nullptr || r->mIsClassFamily370or523() || gIsObjectUnit(r) || (r->classId >= 5000 && r->classId <= 5002) ||
        unit.mClassId == 220 || unit.mClassId == 5405 || r->statusValue[2] != 0)
        return 0;
    if (gFindSupportedChara(r) >= 0) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (&u == &unit || !u.mIsActive() || u.mSide != unit.mSide || u.mRecord == nullptr) continue;
        if (gGetCharacterLifeState(u.mRecord) == 2 || gUnitHoldState(u) != 0 || u.mCarriedBy >= 0 ||
            u.mCarrying >= 0 || u.mObjectKind != 0 || !gHasPassiveSkill(u.mRecord, 305))
            continue;
        // Area effect 51 adds to the record's own limit, while effect 56 replaces the sum with 20.
        // A limit of 1 + 1 = 2 shuts out a unit whose mSupportByte is already 2.
        int32_t limit = gRecordSupportLimit(*u.mRecord) + u.mGetAreaEffect(51);
        if (u.mGetAreaEffect(56) != 0) limit = 20;
        if (u.mSupportByte >= limit) continue;
        // The supporter's own attack range counts here, not the attacker's. Side rule 4 leaves the
        // target's side open, and slot rule 0 keeps the line test.
        if (gCanActOnUnit(u, target, u.mRecord->attackRange, 0, 4, 0)) out[n++] = static_cast<int16_t>(i);
    }
    return n;
}

// Side rules 0 and 1 want a unit of another side, 2 and 3 one of the same side; 1 and 3 accept
// only object units, 0 and 2 refuse them, and 4 accepts both kinds on either side. Slot rule 0
// adds the line test, and slot rule 1 takes the longer height window away.
bool gCanActOnUnit(const clsCharacter& a, const clsCharacter& b, int32_t range, int32_t slotRule, int32_t sideRule,
                   int32_t itemSlot) {
    if (!b.mIsActive() || &a == &b || HelperIsMapObject(b)) return false;
    const bool objectUnit = HelperIsObjectUnit(b);
    if (sideRule == 1 || sideRule == 3) {
        if (!objectUnit) return false;
    } else if (objectUnit && sideRule != 4) {
        return false;
    }
    if (b.mCarriedBy >= 0 || !gUnitsWithinDistance(a, b, range) || a.mOccupiesCell(b.mCellX, b.mCellZ)) return false;

    // The distance is first counted between the units' own cells, in steps along x and z. Units
    // can be within range while those cells lie further apart, and then gUnitDistance supplies the
    // table column instead.
    int32_t d = std::abs(a.mCellX - b.mCellX) + std::abs(a.mCellZ - b.mCellZ);
    if (d > range) d = gUnitDistance(a, b);
    float t;
    if (sideRule == 1 || sideRule == 3)
        t = gGetStandHeight(b.mPos[0], b.mPos[2]) - gGetStandHeightExcept(a.mPos[0], a.mPos[2], a.mUnitIndex);
    else
        t = gGetStandHeightExcept(b.mPos[0], b.mPos[2], -1) - gGetStandHeightExcept(a.mPos[0], a.mPos[2], -1);

    const int32_t kind = HelperWeaponKind(a, itemSlot);
    int32_t low = 0, high = 0;
    // The difference is target height minus attacker height, and both limits are included. At
    // distance 2, weapon kind 4 accepts -24 to 36, but only -24 to 24 under slot rule 1.
    gReachWindow(d, (kind == 4 || kind == 5) && slotRule != 1, &low, &high);
    if (t < static_cast<float>(low) || t > static_cast<float>(high)) return false;
    // Being in line by either of the two modes is enough, and passive 829 waives the test.
    if (slotRule == 0 && (kind == 5 || gUnitHasLineWeapon(a)) && !gHasPassiveSkill(a.mRecord, 829) &&
        !a.mFootprintInLine(a.mCellX, a.mCellZ, b, b.mCellX, b.mCellZ, 1) &&
        !a.mFootprintInLine(a.mCellX, a.mCellZ, b, b.mCellX, b.mCellZ, 2))
        return false;

    // Measured afresh because d may be the distance between cells. Area effect 22 forbids distance
    // 1 and effect 23 forbids 2 and more, so together they rule out every distance from 1 up.
    const int32_t f = gUnitDistance(a, b);
    if (a.mGetAreaEffect(22) != 0 && f == 1) return false;
    if (a.mGetAreaEffect(23) != 0 && f >= 2) return false;
    if (a.mGetAreaEffect(31) != 0) {
        int32_t list[kBattleUnitCount];
        if (gGetUnitTower(&a, list) >= 1) return false;
    }
    switch (sideRule) {
    case 0:
    case 1: return a.mSide != b.mSide;
    case 2:
    case 3: return a.mSide == b.mSide;
    case 4: return true;
    default: return false;
    }
}

// Returns a percentage. Slots 0 to 3 aim at the target's equipment; any other slot number takes
// the simpler level formula, which needs passive 408.
int32_t gGetStealChance(const clsCharacter& thief, const clsCharacter& target, int32_t slot, int32_t bonus,
                        const stcItemWork* item) {
    // Comes before every other test, so item 7104 gives 100 even for an empty slot or an excluded
    // target.
    if (item != nullptr && item->itemId == 7104) return 100;
    const stcCharaRecord* ra = thief.mRecord;
    stcCharaRecord* rt = target.mRecord;
    if (ra == nullptr || rt == nullptr) return 0;
    if (slot < 0 || slot > 3) {
        if (!Has(ra, 408)) return 0;
        // With bonus 10, thief level 30 and target level 40 this is 10 + 60 - 40 = 30, then held
        // to 0 to 99.
        int64_t chance = static_cast<int64_t>(bonus) + 2 * ra->level - rt->level;
        return static_cast<int32_t>(chance < 0 ? 0 : (chance > 99 ? 99 : chance));
    }
    const stcItemWork& loot = rt->equip[slot];
    if (loot.itemId == 0) return 0;
    const int32_t angle = gGetFacingAngle(target.mCellX, target.mCellZ, thief.mCellX, thief.mCellZ);
    const int32_t delta = std::abs(angle - target.mFacing);
    const int64_t factor = delta < 45 ? 12 : (delta >= 136 && delta <= 224 ? 10 : 11);
    // Whole-number arithmetic throughout. Level 50 with factor 12 gives 60; bonus 20 adds 10 and
    // rank 5 takes 15, leaving 55. Rarity class 1 and a target of level 20 then bring it to 25.
    int64_t chance = factor * ra->level * 10 / 100 + bonus / 2 - 3 * static_cast<int64_t>(loot.mGetRank());
    const int32_t rarityClass = gGetRarityClass(loot.rarity);
    if (rarityClass == 2) chance -= 30;
    if (rarityClass == 1) chance -= 10;
    if (loot.rarity == 0) chance -= 70;
    chance -= rt->level;
    // The cap comes before passive 409, so only the passive can lift the chance past 50: 50 with a
    // value of 60 becomes 80.
    if (chance > 50) chance = 50;
    const int64_t v = Val(ra, 409);
    if (v > 0) {
        chance = chance * (v + 100) / 100;
        // A positive passive value also guarantees at least 1 here: -20 with a value of 20 becomes
        // -24 and is raised to 1.
        chance = chance < 1 ? 1 : (chance > 99 ? 99 : chance);
    }
    const int32_t mapType = g_GameWork.g_MapType;
    // These exclusions must follow the passive, whose lower limit of 1 would otherwise undo the 0.
    if (rt->rankValue >= 1000 || gRecordStealExclusion(*rt) != 0 || target.mIsRecordlessSpecial() || mapType == 6 ||
        mapType == 7 || (loot.itemId >= 4000 && loot.itemId <= 4999) || loot.mGetTableFlag() == 1 ||
        (slot == 0 && target.mLinked != 0))
        chance = 0;
    return static_cast<int32_t>(chance < 0 ? 0 : (chance > 99 ? 99 : chance));
}

// Marks are measured from the held cell when the unit has one, else from its current cell. Earlier
// marks are not cleared here, so the caller decides whether they stay.
void gMarkSelectableCells(const clsCharacter& unit, int32_t range, bool needLine, int32_t kind, int32_t heightMode) {
    int32_t ox = unit.mCellX, oz = unit.mCellZ;
    if (unit.mHasHeldCellSet()) {
        int16_t held[2];
        unit.mGetHeldCell(held);
        ox = held[0];
        oz = held[1];
    }
    for (int32_t x = 0; x < kHelperMapCells; ++x) {
        for (int32_t z = 0; z < kHelperMapCells; ++z) {
            // A stand height of exactly 0 is taken as a cell that can't be used, here and in the
            // spawn search.
            if (gGetCellStandHeight(x, z) == 0.0f) continue;
            if (!unit.mIsWithinDistance(ox, oz, x, z, range) || unit.mFootprintCovers(ox, oz, x, z)) continue;
            if (needLine && !unit.mIsAlignedAt(ox, oz, x, z, 0)) continue;
            gSetRangeOverlayCell(x, z, kind, heightMode);
        }
    }
}

// Returns -1, before any random number is drawn, when the field is full or no cell in the square
// of cx ± spread by cz ± spread is usable.
int32_t gSpawnEnemyAtRandomCell(int32_t classId, int32_t level, int32_t kind, int32_t xWorld, int32_t zWorld,
                                int32_t spread, bool avoidHeld) {
    int32_t fighters = 0;
    // Both sides count. A unit without a record counts too, because HelperIsObjectUnit is false
    // for it.
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive() && !HelperIsObjectUnit(u)) ++fighters;
    if (fighters >= kHelperFighterLimit) return -1;

    // Cells are 12 world units wide, and negative positions round down: -1 and -12 give cell -1,
    // -13 gives -2. Plain division would put -1 into cell 0.
    const int32_t cx = static_cast<int32_t>(xWorld >= 0 ? xWorld / 12 : -((-xWorld + 11) / 12));
    const int32_t cz = static_cast<int32_t>(zWorld >= 0 ? zWorld / 12 : -((-zWorld + 11) / 12));
    // Holds every cell of the map, and each cell is entered at most once, so n can't run past it
    // whatever the spread. Being static, it is shared by all calls.
    static int16_t cells[kHelperMapCells * kHelperMapCells][2];
    int32_t n = 0;
    for (int32_t x = cx - spread; x <= cx + spread; ++x) {
        for (int32_t z = cz - spread; z <= cz + spread; ++z) {
            if (x < 0 || x >= kHelperMapCells || z < 0 || z >= kHelperMapCells) continue;
            // For gIsCellFreeForPlacement, 0 is the answer that lets the cell through.
            if (gGetCellStandHeight(x, z) == 0.0f || gIsCellFreeForPlacement(&g_HexMap, x, z) != 0) continue;
            if (g_MapGimmicks.mIsStartMarkerOnCell(x, z)) continue;
            bool taken = false;
            for (const clsCharacter& u : g_BattleUnits) {
                if (!u.mIsActive()) continue;
                if (u.mOccupiesCell(x, z)) taken = true;
                // A held cell blocks only on request; cells that units occupy block in either
                // case.
                if (avoidHeld && u.mHasHeldCellSet()) {
                    int16_t held[2];
                    u.mGetHeldCell(held);
                    if (held[0] == x && held[1] == z) taken = true;
                }
                if (taken) break;
            }
            if (taken) continue;
            cells[n][0] = static_cast<int16_t>(x);
            cells[n][1] = static_cast<int16_t>(z);
            ++n;
        }
    }
    if (n == 0) return -1;
    const int32_t pick = gRand(n);
    // Adding 6 puts the unit at the middle of its cell: cell 5 gives 66.
    const float x = static_cast<float>(cells[pick][0] * 12 + 6), z = static_cast<float>(cells[pick][1] * 12 + 6);
    // Draws 0 to 3 give the facings -90, 0, 90 and 180.
    const int32_t facing = 90 * static_cast<int32_t>(gRandFixed(4)) - 90;
    // gSpawnEnemy takes kind before level, the reverse of this method's own parameters.
    return gSpawnEnemy(classId, kind, level, x, gGetStandHeight(x, z), z, facing, 0, false);
}

// ---------------------------------------------------------------- committee events

void gNoteCommitteeEvent(int32_t key, clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const stcCharaRecord& r = *unit->mRecord;
    // Independent of what follows: passive 823 notes the key here, and the same event may also be
    // noted for the group or the base.
    if (r.mGetPassiveSkillValue(823) > 0) gAddIdA(key);
    stcGroupData* group = gGetCharaGroupData(&r);
    if (group != nullptr) {
        // The stored count may exceed the array, so it is cut to kPairCapacity before pairKey is
        // read.
        const int32_t pairs = r.pairCount > kPairCapacity ? kPairCapacity : r.pairCount;
        for (int32_t i = 0; i < pairs; ++i) {
            const int32_t piece = gFindPieceByCommitteeKind(group, r.pairKey[i]);
            if (piece < 0 || gGetPieceSpecialValue(group, piece, 723) == 0) continue;
            gAddGroupKey(group, key);
            // One matching piece is enough; stopping here adds the key to the group once, however
            // many pieces carry special 723.
            break;
        }
        // A character with a group never falls through to the base layout, even when none of its
        // pieces matched.
        return;
    }
    if (unit->mSide == 0 && !unit->mIsSpecialObject() && g_GameWork.baseLayout.mFindPieceKeyOfChara(&r, 723) != 0)
        gAddIdB(key);
}
