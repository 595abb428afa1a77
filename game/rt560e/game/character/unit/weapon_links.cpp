/*
 * Turns a character into a weapon held by another, folds units into one another and takes both
 * apart again. A link saves the wielder's equipment in savedEquip, puts an item built from the
 * partner in its place and keeps the partner's number in linkPartner; linkActive is nonzero while
 * the link stands. The unit functions work on top of the record functions: they recalculate with
 * the situational bonus, refresh the display and release the absorbed unit last. Ending a link or
 * a merge gives returning characters back to the deployable count in g_GameWork, which
 * RaiseDeployable keeps within g_DeployLimit. What depends on other subsystems goes through
 * g_LinkHooks.
 */
#include "game/rt560e/game/character/unit/weapon_links.h"

#include "game/rt560e/game/character/unit/situational_bonus.h"

#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "anm/anm_play.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

// Byte offsets into raw database rows: the passive is a 16-bit value in the class row, the
// category a single byte in the item row.
constexpr size_t kClassRowInnatePassive = 436;
constexpr size_t kItemRowCategory = 235;
constexpr size_t kMaxName = 62;
constexpr int32_t kLinkCountLimit = 10;

// Without an installed builder a link puts an empty item in the wielder's hand, which then only
// gets the partner's name and variant.
void EmptyItem(stcItemWork* item, const stcCharaRecord*, const stcCharaRecord*) { item->mClear(); }
void Nothing() {}
void NoRegistry(stcCharaRecord*) {}

// The first free battle unit, placed for the record at a point with a facing.
clsCharacter* PlaceFreeUnit(stcCharaRecord* record, float x, float y, float z, int32_t facing) {
    // Null when no unit is free or the record is null. The record is tested here because
    // gPlaceUnit would skip it and still return 0.
    clsCharacter* unit = gAllocBattleUnit(false);
    if (unit == nullptr || record == nullptr) return nullptr;
    gPlaceUnit(-1, unit, record, x, y, z, facing);
    unit->mActive = 1;
    return unit;
}

// Declared ahead because the default table below names it.
void RecountDeployable();

const stcWeaponLinkHooks kDefaults = {
    .mBuildCharaWeaponItem = EmptyItem,
    .mRefreshBaseCharacters = Nothing,
    .mRecountDeployable = RecountDeployable,
    .mRegisterReturnedUnit = NoRegistry,
};

// Never null, so its entries are called without a check.
const stcWeaponLinkHooks* g_LinkHooks = &kDefaults;

// A reference to the signed byte in the game work; reads and writes of the count both go through
// it.
int8_t& DeployableByte() { return gDeployableByte(g_GameWork); }

// One more unit may be deployed, within the map's limit.
void RaiseDeployable() {
    if (gGetDeployableCount() < g_DeployLimit) gSetDeployableCount(gGetDeployableCount() + 1);
}

// The deployable members of the player's army are counted again once links
// end: members that fell or left lower the count, but the roster count
// (which includes the members on the map) never raises it past what the
// release itself gave back.
void RecountDeployable() {
    // With 4 before, a recount of 3 lowers the count to 3, while a recount of 7 leaves it at 4.
    const int32_t before = gGetDeployableCount();
    gCountDeployableMembers();
    if (gGetDeployableCount() > before) gSetDeployableCount(before);
}

// 0 when the class has no row; callers append that 0 like any other id.
int32_t InnatePassive(const stcCharaRecord& chara) {
    const uint8_t* row = chara.mGetClassRow();
    return row != nullptr ? Zant::Core::ReadU16(row + kClassRowInnatePassive) : 0;
}

// An empty item or one without a row has category 0.
int32_t ItemCategory(const stcItemWork& item) {
    if (item.itemId == 0) return 0;
    const uint8_t* row = gFindItemRow(item.itemId);
    return row != nullptr ? row[kItemRowCategory] : 0;
}

void CopyName(char* target, const char* name) { gCopyText(target, 64, name, kMaxName, 64); }

// Appends an innate passive to the equipped list (past the six entries it
// only counts).
void AppendEquippedPassive(stcCharaRecord& r, int32_t id) {
    // Past the capacity the id isn't stored, but both counters still grow, so readers have to
    // limit the count to the capacity before they index the list.
    if (r.equippedPassiveSlots < kEquippedPassiveCapacity) r.equippedPassive[r.equippedPassiveSlots] = static_cast<uint16_t>(id);
    ++r.equippedPassiveCount;
    ++r.equippedPassiveSlots;
}

// Called after a recalculation, so that HP and SP are restored against the new values.
void RestoreIfForeign(stcCharaRecord& r) {
    if (r.origin != gGetBattleKindCode()) r.mRestoreHpSp();
}

// For callers that only want the merge undone; the list of members is dropped.
void SplitMembersOf(stcCharaRecord& r) {
    int32_t count = 0;
    int16_t members[kMergeMemberCapacity];
    r.mSplitMerged(&count, members, kMergeMemberCapacity);
}

bool PartyOrigin(const stcCharaRecord& r) { return r.origin == 0; }

}  // namespace

const stcWeaponLinkHooks& gWeaponLinkHooks() { return *g_LinkHooks; }

void gSetWeaponLinkHooks(const stcWeaponLinkHooks* hooks) { g_LinkHooks = hooks != nullptr ? hooks : &kDefaults; }

int32_t gGetDeployableCount() { return DeployableByte(); }

// Held within a signed byte so that the cast can't wrap: 200 is stored as 127.
void gSetDeployableCount(int32_t count) {
    DeployableByte() = static_cast<int8_t>(count < -128 ? -128 : count > 127 ? 127 : count);
}

// ------------------------------------------------------------------ links

void gLinkCharaAsWeapon(stcCharaRecord* chara, stcCharaRecord* wielder) {
    // A character can't be its own weapon, and a null on either side leaves both records as they
    // are.
    if (chara == nullptr || wielder == nullptr || chara == wielder) return;
    stcCharaRecord& c = *chara;
    stcCharaRecord& w = *wielder;
    // The first partner goes into slot 0, the next one into slot 1.
    const int32_t s = w.linkPartner[0] == -1 ? 0 : 1;

    // Has to come before the slot is overwritten; RestoreEquipment takes the item back from here.
    w.savedEquip[s] = w.equip[s];
    stcItemWork item;
    g_LinkHooks->mBuildCharaWeaponItem(&item, &c, &w);
    // The variant and both names are written after the builder, which may clear the whole item.
    item.word226 = c.modelVariant;
    CopyName(item.name, c.name);
    CopyName(item.text325, c.name);
    w.equip[s] = item;
    // Only a link within the player's army is entered, and only once the item is in its final
    // place, since the call takes its address.
    if (c.origin == 0 && w.origin == 0) g_RegisterItemInEncyclopedia(&w.equip[s]);

    // Release looks the partner up by this number in the roster of the wielder's origin; -1 marks
    // a free slot.
    w.linkPartner[s] = c.byte4448;
    w.linkClassId[s] = static_cast<int16_t>(c.classId);
    c.flag6129 = 1;

    // Added before the recalculation below, so that the partner's passive counts in it.
    AppendEquippedPassive(w, InnatePassive(c));

    // The link's starting value. A first link gets 6, or 4 with a merged partner. A second gets 4,
    // or 3 if the partner is merged or the item in slot 0 has category 4. Skill 706 on the partner
    // adds 2, so a plain first link with it starts at 8. The result is never 0, which would mean
    // no link.
    const bool merged = c.merge.memberCount != 0;
    int32_t state = 0;
    if (s == 0) {
        state = merged ? 4 : 6;
    } else {
        state = ItemCategory(w.equip[0]) == 4 || merged ? 3 : 4;
    }
    if (gGetArmySkillValue(&c, 706) != 0) state += 2;
    w.linkActive = static_cast<uint8_t>(state);

    // Runs for both slots, so a second link also copies the first partner's class magic again.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (w.linkPartner[slot] != -1) gCopyPartnerClassMagic(&w, slot, 0);

    // No situational bonus here, since a bare record has no unit to judge it by; gLinkUnitAsWeapon
    // recalculates with it.
    gRecalcCharacter(&w, 0, 1);
    RestoreIfForeign(w);
}

// Links the records of two units on the map, brings the wielder's unit up to date and takes the
// partner's unit off.
void gLinkUnitAsWeapon(clsCharacter* charaUnit, clsCharacter* wielderUnit) {
    if (charaUnit == nullptr || wielderUnit == nullptr || charaUnit->mRecord == nullptr ||
        wielderUnit->mRecord == nullptr)
        return;
    clsCharacter& cu = *charaUnit;
    clsCharacter& wu = *wielderUnit;
    stcCharaRecord& c = *cu.mRecord;
    stcCharaRecord& w = *wu.mRecord;
    gLinkCharaAsWeapon(&c, &w);
    wu.mCopyRecordStats();
    // The wielder goes on from the partner's link count, which gReleaseWeaponLinksEx raises.
    wu.mLinkCount = cu.mLinkCount;
    // Worked out only now, because the link has changed the wielder's equipment and passives.
    wu.mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(&wu));
    gRecalcCharacter(&w, wu.mBonusLevel, 1);
    RestoreIfForeign(w);
    wu.mLoadWeaponModels();
    wu.mSetWeaponLayers(false);
    // After the second recalculation and the restore, so that the gauge shows the final HP.
    wu.mSetHpGauge(w.hp, 0);
    if (wu.mStatusMarker != nullptr) wu.mStatusMarker->mRestart(0);
    wu.mSetColour(128, 128, 128, 128, 0);
    // Under this flag the partner's mode points are added to the wielder's instead of going away
    // with its unit.
    if (gCheckGameFlag(3434) != 0) wu.mModePoints = static_cast<int16_t>(wu.mModePoints + cu.mModePoints);
    // Needs the partner's unit index, so it comes before the release.
    if (stcGroupData* group = gGetCharaGroupData(&c)) gSetGroupEntryState2(group, cu.mUnitIndex);
    // Characters merged into the partner go into the weapon with it, so their flags are cleared
    // too; -1 marks an empty entry.
    for (int16_t member : c.merge.member) {
        if (member == -1) continue;
        if (stcCharaRecord* m = gGetRosterCharacter(member, c.origin)) m->flag8403 = 0;
    }
    // Last, because the steps above still read the partner's unit and record.
    cu.mRelease();
}

// Merges a partner into the target; a null partner is allowed and brings no passive or skill with
// it.
void gApplyUnitCombination(clsCharacter* partner, clsCharacter* target) {
    if (target == nullptr || target->mRecord == nullptr) return;
    stcCharaRecord& t = *target->mRecord;
    const stcCharaRecord* p = partner != nullptr ? partner->mRecord : nullptr;
    // One member is the limit, or three if the partner has skill 724. At the limit nothing
    // changes.
    const int32_t limit = p != nullptr && gGetArmySkillValue(p, 724) != 0 ? 3 : 1;
    if (t.merge.memberCount >= limit) return;
    const bool wasMerged = t.merge.memberCount != 0;
    int32_t duration = 0;
    // Only the first merge sets a duration: 3, or 4 with skill 706. Later ones pass 0.
    if (!wasMerged) duration = p != nullptr && gGetArmySkillValue(p, 706) != 0 ? 4 : 3;
    target->mMergeWith(partner, duration);
    if (p != nullptr) {
        const int32_t innate = InnatePassive(*p);
        // The first merge always adds the partner's passive. Later ones add it only while the
        // target has fewer than four; from then on the last stored entry is replaced. A count of 4
        // overwrites index 3, and a count past the capacity the last index of the list.
        if (!wasMerged || t.equippedPassiveCount < 4) {
            AppendEquippedPassive(t, innate);
        } else if (t.equippedPassiveCount > 0) {
            const int32_t last = t.equippedPassiveCount <= kEquippedPassiveCapacity ? t.equippedPassiveCount - 1
                                                                                    : kEquippedPassiveCapacity - 1;
            t.equippedPassive[last] = static_cast<uint16_t>(innate);
        }
    }
    target->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(target));
    gRecalcCharacter(&t, target->mBonusLevel, 1);
    RestoreIfForeign(t);
    target->mSetHpGauge(t.hp, 0);
}

// A plain merge that takes the absorbed unit off the map: no duration, no member limit and no
// added passive. The group entry is changed before the release, while the unit index still holds.
void gAbsorbUnit(clsCharacter* absorbed, clsCharacter* receiver) {
    if (absorbed == nullptr || receiver == nullptr || absorbed == receiver || absorbed->mRecord == nullptr ||
        receiver->mRecord == nullptr)
        return;
    receiver->mMergeWith(absorbed, 0);
    receiver->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(receiver));
    gRecalcCharacter(receiver->mRecord, receiver->mBonusLevel, 1);
    if (stcGroupData* group = gGetCharaGroupData(absorbed->mRecord)) gSetGroupEntryState2(group, absorbed->mUnitIndex);
    absorbed->mRelease();
}

// Turns a unit into an ordinary item in the absorber's first empty equipment slot. No link is
// noted and nothing is saved, so the release functions don't bring this unit back. With no empty
// slot it returns false and changes nothing.
bool gMergeUnitIntoEquipment(clsCharacter* absorber, clsCharacter* unit) {
    if (absorber == nullptr || unit == nullptr || absorber == unit || absorber->mRecord == nullptr ||
        unit->mRecord == nullptr)
        return false;
    stcCharaRecord& w = *absorber->mRecord;
    const stcCharaRecord& c = *unit->mRecord;
    stcItemWork* slot = nullptr;
    for (stcItemWork& item : w.equip) {
        if (item.itemId == 0) {
            slot = &item;
            break;
        }
    }
    if (slot == nullptr) return false;
    // Built aside, so the builder still sees the absorber with the slot empty.
    stcItemWork item;
    item.mClear();
    g_LinkHooks->mBuildCharaWeaponItem(&item, &c, &w);
    CopyName(item.name, c.name);
    CopyName(item.text325, c.name);
    *slot = item;
    absorber->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(absorber));
    gRecalcCharacter(&w, absorber->mBonusLevel, 1);
    absorber->mLoadWeaponModels();
    absorber->mSetWeaponLayers(false);
    absorber->mSetHpGauge(w.hp, 0);
    absorber->mSetColour(128, 128, 128, 128, 0);
    unit->mRelease();
    return true;
}

// ------------------------------------------------------------------ release

bool gReleaseWeaponLinks(stcCharaRecord* record) {
    // Runs even when the record is null or has no link, so a call with null still refreshes the
    // base characters.
    g_LinkHooks->mRefreshBaseCharacters();
    if (record == nullptr) return false;
    stcCharaRecord& r = *record;
    bool cameBack = false;
    if (r.linkActive != 0) {
        r.linkActive = 0;
        // Last slot first, the reverse of linking. mEndLink gives the partner's number, or -1 for
        // a slot without one.
        for (int32_t slot = 1; slot >= 0; --slot) {
            const int32_t number = r.mEndLink(slot);
            if (number == -1) continue;
            stcCharaRecord* partner = gGetRosterCharacter(number, r.origin);
            // A partner that is gone or has no HP doesn't return and gives no deployable place
            // back.
            if (partner == nullptr || partner->hp <= 0) continue;
            if (gCheckGameFlag(3400) != 0) partner->flag8403 = 0;
            if (PartyOrigin(*partner)) RaiseDeployable();
            SplitMembersOf(*partner);
            cameBack = true;
        }
    }
    // After the raises above, because the recount may only lower what they gave.
    if (PartyOrigin(r)) g_LinkHooks->mRecountDeployable();
    return cameBack;
}

// Ends the links of a unit on the map. With lost set, the partners fall with the wielder;
// otherwise living partners and their own members return. The result is true when at least one
// partner came back.
bool gReleaseWeaponLinksEx(clsCharacter* unit, bool lost) {
    if (unit == nullptr || unit->mRecord == nullptr || unit->mRecord->linkActive == 0) return false;
    stcCharaRecord& r = *unit->mRecord;
    // Grows by one for each ended link form and stops at 10.
    if (unit->mLinkCount < kLinkCountLimit) ++unit->mLinkCount;
    r.linkActive = 0;
    bool cameBack = false;
    for (int32_t slot = 1; slot >= 0; --slot) {
        const int32_t number = r.linkPartner[slot];
        if (number == -1) continue;
        stcCharaRecord* partner = gGetRosterCharacter(number, r.origin);
        if (partner == nullptr) continue;
        // A lost partner falls to 0 HP and its merge is undone, but neither it nor its members
        // become deployable.
        if (lost) {
            partner->hp = 0;
            SplitMembersOf(*partner);
            continue;
        }
        if (partner->hp > 0) {
            partner->flag6129 = 0;
            g_LinkHooks->mRegisterReturnedUnit(partner);
            RaiseDeployable();
            // The partner's own members come back with it.
            int32_t count = 0;
            int16_t members[kMergeMemberCapacity];
            partner->mSplitMerged(&count, members, kMergeMemberCapacity);
            // Each member that still has HP is registered and gets a place of its own: a partner
            // with two living members raises the count by three in all, as far as the limit
            // allows.
            for (int32_t i = 0; i < count; ++i) {
                stcCharaRecord* member = gGetRosterCharacter(members[i], partner->origin);
                if (member == nullptr || member->hp <= 0) continue;
                g_LinkHooks->mRegisterReturnedUnit(member);
                RaiseDeployable();
            }
            cameBack = true;
        }
        // Passive 899 on either side clears flag8403, recalculates the partner and gives one more
        // place. This doesn't depend on the partner's HP.
        if (gHasPassiveSkill(partner, 899) || gHasPassiveSkill(&r, 899)) {
            partner->flag8403 = 0;
            gRecalcCharacter(partner, 0, 1);
            RaiseDeployable();
        }
    }
    if (PartyOrigin(r)) g_LinkHooks->mRecountDeployable();
    return cameBack;
}

namespace {

// Ring by ring around the unit: the 2D range starts next to it, the 3D one
// past the five cells of a merged footprint.
constexpr stcCellOffset kSplitOffsets[] = {
    {1, 0},  {0, 1},  {-1, 0},  {0, -1},  {1, 1},   {-1, 1}, {-1, -1}, {1, -1},  {2, 0},   {0, 2},
    {-2, 0}, {0, -2}, {2, 1},   {1, 2},   {-1, 2},  {-2, 1}, {-2, -1}, {-1, -2}, {1, -2},  {2, -1},
    {2, 2},  {-2, 2}, {-2, -2}, {2, -2},  {3, 0},   {0, 3},  {-3, 0},  {0, -3},
};
constexpr int32_t kSplitOffsetCount = static_cast<int32_t>(sizeof kSplitOffsets / sizeof kSplitOffsets[0]);
// Skips the eight cells next to the unit, so the 3D range starts at {2, 0}; of the 28 offsets, 20
// are left.
constexpr int32_t kFirst3DOffset = 8;

// A member tries the cells through this unit before one is taken for it.
clsCharacter g_SplitScratch;

// Another active unit already stands on the cell.
bool CellTaken(int32_t x, int32_t z) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mOccupiesCell(x, z)) return true;
    return false;
}

}  // namespace

// Returns the number of offsets and points out at the first. The array is static, so the pointer
// stays valid; a null out asks for the number only.
int32_t gGetSplitOffsets(bool is3D, const stcCellOffset** out) {
    const int32_t first = is3D ? kFirst3DOffset : 0;
    if (out != nullptr) *out = kSplitOffsets + first;
    return kSplitOffsetCount - first;
}

// Takes a merged unit apart: the unit stays where it is, and each living member is placed on the
// nearest cell that will take it. Members without a place go back to the deployable count, and the
// result is true if that happened to at least one.
bool gReleaseMergedUnit(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return false;
    stcCharaRecord& r = *unit->mRecord;
    int32_t count = 0;
    int16_t members[kMergeMemberCapacity];
    r.mSplitMerged(&count, members, kMergeMemberCapacity);
    // Before the search, since CellTaken also tests this unit's own footprint and the split may
    // have changed its size.
    unit->mUpdateClassSize();

    const stcCellOffset* offsets = nullptr;
    const int32_t offsetCount = gGetSplitOffsets(unit->mHas3DModel(), &offsets);
    bool toDeployable = false;
    for (int32_t i = 0; i < count; ++i) {
        stcCharaRecord* member = gGetRosterCharacter(members[i], r.origin);
        if (member == nullptr || member->hp <= 0) continue;
        clsCharacter& scratch = g_SplitScratch;
        // The scratch unit takes the member's class and footprint, so mCanStandAt judges the cell
        // for the member and not for the unit it leaves.
        scratch.mSetup(member->classId, member, -1, true);
        scratch.mRebuildFootprint();
        bool placed = false;
        for (int32_t k = 0; k < offsetCount && !placed; ++k) {
            const int32_t x = unit->mCellX + offsets[k].dx;
            const int32_t z = unit->mCellZ + offsets[k].dz;
            // A member placed earlier in the loop is active by now, so CellTaken keeps the next
            // one off its cell.
            if (x < 0 || z < 0 || !scratch.mCanStandAt(x, z) || CellTaken(x, z)) continue;
            clsCharacter* placedUnit = PlaceFreeUnit(member, static_cast<float>(x * 12 + 6), gGetCellStandHeight(x, z),
                                                     static_cast<float>(z * 12 + 6), unit->mFacing);
            // No battle unit is left, so further cells are no use; the member goes to the
            // deployable count below.
            if (placedUnit == nullptr) break;
            placedUnit->mDetachSharedMarker();
            gSetUnitCellFromPosition(placedUnit);
            placedUnit->mSetIdleMotion();
            // A member that steps out onto the map starts without SP.
            member->sp = 0;
            placed = true;
        }
        // The scratch unit is static, so it must not hold on to the member's record after the
        // search.
        scratch.mRecord = nullptr;
        if (placed) continue;
        // One place for the member and one for each character merged into it.
        RaiseDeployable();
        for (int16_t own : member->merge.member)
            if (own != -1) RaiseDeployable();
        toDeployable = true;
    }
    return toDeployable;
}

// ------------------------------------------------------------------ equipment

namespace {

void RestoreEquipment(stcCharaRecord& r) {
    // Slots without a partner keep their equipment. Since linkPartner decides this, it must still
    // be set when the function runs.
    for (int32_t slot = 1; slot >= 0; --slot) {
        if (r.linkPartner[slot] == -1) continue;
        r.equip[slot] = r.savedEquip[slot];
        // The class magic of the wielder's own class goes with the link.
        uint16_t forget[kMagicCapacity];
        int32_t n = 0;
        // Keeps a count outside the list's bounds from reading past it.
        const int32_t count = r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
        // The ids are gathered first and forgotten afterwards, because forgetting changes the list
        // this loop walks.
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t magic = gSkillIdFromLearnId(r.magicId[i]);
            // The family is the class id without its last digit: class 5001 has family 500.
            if (r.magicId[i] != 0 && gIsMagicOfFamily(magic, r.classId / 10)) forget[n++] = magic;
        }
        for (int32_t i = 0; i < n; ++i) gForgetMagic(&r, forget[i], 0);
    }
}

}  // namespace

// Ends both slots through mEndLink and returns 1 if either had a partner. It neither restores
// equipment nor gives deployable places back.
int32_t gEndLinkedForm(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr || unit->mRecord->linkActive == 0) return 0;
    int32_t ended = 0;
    for (int32_t slot = 1; slot >= 0; --slot)
        if (unit->mRecord->mEndLink(slot) != -1) ended = 1;
    return ended;
}

// Gives the wielder its saved equipment back and does nothing to the partners. linkActive is
// cleared first, so a second call stops at the check.
void gRestoreLinkEquipment(stcCharaRecord* record) {
    if (record == nullptr || record->linkActive == 0) return;
    record->linkActive = 0;
    RestoreEquipment(*record);
}

// The same steps, but mIsLinked decides whether there is a link to undo.
void gRestoreLinkEquipment2(stcCharaRecord* record) {
    if (record == nullptr || !record->mIsLinked()) return;
    record->linkActive = 0;
    RestoreEquipment(*record);
}
