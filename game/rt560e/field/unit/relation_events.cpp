/*
 * Turns battle events into progress of character relations and applies what established relations
 * do in battle. An event function finds the character's slot for its progress kind, tests the
 * slot's partner against the others involved and calls mAdvance on the record's relation. Chains
 * take two steps: mAddChainActors collects roster indices in g_ChainActors, and
 * gAdvanceRelationsOnChainEnd pairs them and empties the list. gCheckRelationEstablished compares
 * the progress with the row's threshold and establishes a slot; gGetAdjacentPartnerRegen and
 * gMarkPartnerDefeat look only at established slots.
 */
#include "game/rt560e/field/unit/relation_events.h"

#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"

// The fill writes byte 255 into both halves of each uint16_t, so an unused entry reads 65535,
// which no roster index from 0 to 63 can equal. The loops go by count, not by this filler.
stcChainActors g_ChainActors = [] {
    stcChainActors list;
    std::memset(list.entries, 255, sizeof list.entries);
    list.count = 0;
    return list;
}();

namespace {

// Progress kinds.
constexpr int32_t kEventHelp = 0;
constexpr int32_t kEventJoint = 1;
constexpr int32_t kEventChain = 2;
constexpr int32_t kEventKill = 3;
constexpr int32_t kEventBattleEnd = 4;
constexpr int32_t kEventSkillTarget = 5;
constexpr int32_t kEventSteppedFor = 6;
constexpr int32_t kEventStepsIn = 7;
constexpr int32_t kEventStepBoth = 8;
constexpr int32_t kEventCombo = 9;
constexpr int32_t kEventSharedEquip = 10;
constexpr int32_t kEventBorrowedMagic = 11;
// Effect kinds.
constexpr int32_t kEffectRegen = 1;
// Effect kinds are numbered apart from progress kinds: kEventJoint and kEffectRegen are both 1,
// but the first goes to mFindSlotByEventKind and the second to mFindEstablishedSlotByKind.
constexpr int32_t kEffectDefeat = 4;

constexpr int32_t kRelationCommittee = 4;

// Gives null for an index outside the unit array, so an action's actor or target index can be
// passed unchecked as long as the result is tested.
clsCharacter* Unit(int32_t index) { return index >= 0 && index < kBattleUnitCount ? &g_BattleUnits[index] : nullptr; }
stcCharaRecord* RecordOf(int32_t index) {
    clsCharacter* unit = Unit(index);
    return unit != nullptr ? unit->mRecord : nullptr;
}
// True also guarantees a non-null mRecord, which callers dereference without another test. The
// side is the unit's mSide, whereas the functions that work from records test origin.
bool IsTeam0Unit(const clsCharacter* unit) { return unit != nullptr && unit->mRecord != nullptr && unit->mSide == 0; }

// The slot of the progress kind when it is active and the record is in the
// relation group; -1 otherwise.
int32_t GrowingSlot(const stcCharaRecord* record, int32_t kind) {
    if (record == nullptr || !gIsInRelationGroup(record)) return -1;
    const int32_t slot = record->relation.mFindSlotByEventKind(kind);
    // The slot number is tested first because mIsSlotActive must not be asked about a negative
    // slot.
    return slot >= 0 && record->relation.mIsSlotActive(slot) ? slot : -1;
}

// Advances the kind's slot when its partner is the other record.
void AdvanceIfPartner(stcCharaRecord* record, int32_t kind, const stcCharaRecord* other) {
    if (other == nullptr) return;
    const int32_t slot = GrowingSlot(record, kind);
    // A null record is fine here, since GrowingSlot answers -1 for it. Only this record's slot
    // moves; the other character's own slot needs its own call.
    if (slot >= 0 && record->relation.mGetPartnerUid(slot) == other->charaNumber) record->relation.mAdvance(slot);
}

// The partner of the slot in the roster, with a battle unit; null otherwise.
clsCharacter* PartnerUnitOnMap(const stcCharaRecord* record, int32_t slot) {
    const stcCharaRecord* partner = gFindRosterCharaByUid(record->relation.mGetPartnerUid(slot));
    return partner != nullptr ? gFindUnitOfRecord(partner) : nullptr;
}

int32_t RosterIndexOf(const stcCharaRecord* record) {
    const auto first = &g_GameWork.roster[0];
    // The range test comes before the subtraction, because a pointer difference has a meaning only
    // inside the roster array. The record at roster[5] gives 5, and a record kept elsewhere gives
    // -1.
    if (record < first || record >= first + 64) return -1;
    return static_cast<int32_t>(record - first);
}

}  // namespace

// ---- the chain actor list

void gClearChainActors() {
    std::memset(g_ChainActors.entries, 255, sizeof g_ChainActors.entries);
    g_ChainActors.count = 0;
}

// Duplicates are kept: a character that acts in two actions of a chain gets two entries, and
// gAdvanceRelationsOnChainEnd handles each entry by itself.
void stcBattleAction::mAddChainActors() const {
    const stcBattleAction* action = this;
    for (int32_t i = 0; i < action->mGetActorCount(); ++i) {
        const clsCharacter* unit = Unit(action->mGetActor(i));
        if (!IsTeam0Unit(unit)) continue;
        const int32_t roster = RosterIndexOf(unit->mRecord);
        if (roster < 0 || roster >= 64) continue;
        if (g_ChainActors.count >= kChainActorCapacity) return;
        g_ChainActors.entries[g_ChainActors.count++] = static_cast<uint16_t>(roster);
    }
}

// Looks for the partner among the other entries, at most one advance per entry. With entries 3, 5,
// 3 and characters 3 and 5 as each other's partners, 3 advances at the first and third entries and
// 5 at the second.
void gAdvanceRelationsOnChainEnd() {
    for (int32_t i = 0; i < g_ChainActors.count; ++i) {
        stcCharaRecord* record = &g_GameWork.roster[g_ChainActors.entries[i]];
        const int32_t slot = GrowingSlot(record, kEventChain);
        if (slot < 0) continue;
        for (int32_t j = 0; j < g_ChainActors.count; ++j) {
            // Compares roster indices rather than positions, so a second entry of the same
            // character is never taken for its partner.
            if (g_ChainActors.entries[j] == g_ChainActors.entries[i]) continue;
            if (g_GameWork.roster[g_ChainActors.entries[j]].charaNumber == record->relation.mGetPartnerUid(slot)) {
                record->relation.mAdvance(slot);
                break;
            }
        }
    }
    gClearChainActors();
}

// ---- progress events

void gAdvanceRelationOnKill(stcCharaRecord* record) {
    if (record == nullptr || record->origin != 0) return;
    const int32_t slot = GrowingSlot(record, kEventKill);
    // The partner only needs a unit that gFindUnitOfRecord finds; its HP and distance are not
    // tested here.
    if (slot >= 0 && PartnerUnitOnMap(record, slot) != nullptr) record->relation.mAdvance(slot);
}

void gAdvanceRelationOnHelp(stcCharaRecord* actor, const stcCharaRecord* target) {
    if (actor == nullptr || target == nullptr || actor->origin != target->origin) return;
    AdvanceIfPartner(actor, kEventHelp, target);
}

// Every actor looks at the first other team-0 actor in action order, not at all of them. With
// actors A, B, C, that is B for A, and A for both B and C.
void stcBattleAction::mAdvanceRelationsOnJointAttack() const {
    const stcBattleAction* action = this;
    const int32_t count = action->mGetActorCount();
    for (int32_t i = 0; i < count; ++i) {
        const clsCharacter* unit = Unit(action->mGetActor(i));
        if (!IsTeam0Unit(unit)) continue;
        stcCharaRecord* record = unit->mRecord;
        const int32_t slot = GrowingSlot(record, kEventJoint);
        if (slot < 0) continue;
        for (int32_t j = 0; j < count; ++j) {
            if (j == i) continue;
            const clsCharacter* other = Unit(action->mGetActor(j));
            if (!IsTeam0Unit(other)) continue;
            // This leaves the function, not just the inner loop, so later actors are not looked
            // at, while advances already given to earlier ones stay. If A's partner is C in the
            // order A, B, C, nobody advances.
            if (other->mRecord->charaNumber != record->relation.mGetPartnerUid(slot)) return;
            record->relation.mAdvance(slot);
            break;
        }
    }
}

void gAdvanceRelationsOnAction(const stcBattleAction* action) {
    // Skill id 0 is a plain action, which mAdvanceRelationsOnPlainHelp and
    // gAdvanceRelationOnComboAttack handle instead.
    if (action == nullptr || action->mSkillId == 0) return;
    const uint16_t skill = static_cast<uint16_t>(action->mSkillId);
    const clsCharacter* actorUnit = Unit(action->mGetActor(0));
    if (actorUnit == nullptr || actorUnit->mRecord == nullptr || actorUnit->mRecord->origin != 0) return;
    stcCharaRecord* actor = actorUnit->mRecord;
    const int32_t borrowed = GrowingSlot(actor, kEventBorrowedMagic);
    if (borrowed >= 0) {
        const uint16_t learnId = gLearnIdFromSkillId(skill);
        // The loop is bounded by the array capacity as well as by magicCount, so a count that is
        // too large cannot read past the arrays. The break limits this kind to one advance per
        // action, however many entries match.
        for (int32_t e = 0; e < actor->magicCount && e < kMagicCapacity; ++e) {
            if (actor->magicId[e] == learnId && actor->magicGainKind[e] == 3) {
                actor->relation.mAdvance(borrowed);
                break;
            }
        }
    }
    const bool helps = g_MagicDat.mHasType(skill, 4);
    const bool supports = g_MagicDat.mHasType(skill, 5);
    for (int32_t t = 0; t < action->mGetTargetCount(); ++t) {
        stcCharaRecord* target = RecordOf(action->mGetTarget(t));
        if (target == nullptr || target->origin != 0) continue;
        // A skill with both types counts as help only. Help advances the actor's slot, while
        // support advances the target's slot with the actor as its partner.
        if (helps) {
            gAdvanceRelationOnHelp(actor, target);
        } else if (supports && target->origin == actor->origin) {
            AdvanceIfPartner(target, kEventSkillTarget, actor);
        }
    }
}

void stcBattleAction::mAdvanceRelationsOnPlainHelp() const {
    const stcBattleAction* action = this;
    if (action->mSkillId != 0) return;
    stcCharaRecord* actor = RecordOf(action->mGetActor(0));
    if (actor == nullptr) return;
    for (int32_t t = 0; t < action->mGetTargetCount(); ++t) {
        const stcCharaRecord* target = RecordOf(action->mGetTarget(t));
        // The actor's origin needs no test of its own here: gAdvanceRelationOnHelp demands equal
        // origins, and the target's is already known to be 0.
        if (target != nullptr && target->origin == 0 && action->mResult[t] < 0) gAdvanceRelationOnHelp(actor, target);
    }
}

// The two slots are judged separately, each against its owner's partner, so a may advance while b
// does not when only a names the other as partner.
void gAdvanceRelationsOnStepIn(stcCharaRecord* a, stcCharaRecord* b) {
    if (a == nullptr || b == nullptr || a->origin != 0 || b->origin != 0) return;
    AdvanceIfPartner(a, kEventStepsIn, b);
    AdvanceIfPartner(a, kEventStepBoth, b);
    AdvanceIfPartner(b, kEventSteppedFor, a);
    AdvanceIfPartner(b, kEventStepBoth, a);
}

void gAdvanceRelationOnComboAttack(const stcBattleAction* action, int32_t comboIndex) {
    if (action == nullptr || action->mSkillId != 0 || comboIndex < 2) return;
    const clsCharacter* attacker = Unit(action->mGetActor(0));
    if (!IsTeam0Unit(attacker)) return;
    for (int32_t t = 0; t < action->mGetTargetCount(); ++t) {
        const clsCharacter* target = Unit(action->mGetTarget(t));
        // An attack on several targets is checked target by target, and the target must be on team
        // 0 itself, as this kind is about hitting one's own partner.
        if (IsTeam0Unit(target)) AdvanceIfPartner(attacker->mRecord, kEventCombo, target->mRecord);
    }
}

void gAdvanceRelationOnSharedEquipment(clsCharacter* unit) {
    if (!IsTeam0Unit(unit)) return;
    stcCharaRecord* record = unit->mRecord;
    // The slot is looked up directly because GrowingSlot would also demand membership of the
    // relation group, which this function does not ask for.
    const int32_t slot = record->relation.mFindSlotByEventKind(kEventSharedEquip);
    if (slot < 0 || !record->relation.mIsSlotActive(slot)) return;
    const clsCharacter* partner = PartnerUnitOnMap(record, slot);
    if (partner != nullptr && partner->mRecord != nullptr && record->mCountSameEquipment(partner->mRecord) >= 3)
        record->relation.mAdvance(slot);
}

void gAdvanceRelationsAtBattleEnd() {
    for (clsCharacter& unit : g_BattleUnits) {
        // IsTeam0Unit has to stand before the HP test, since it is what rules out a null mRecord.
        if (!unit.mIsActive() || !IsTeam0Unit(&unit) || unit.mRecord->hp <= 0) continue;
        if (gGetUnitLifeState(&unit) != 0) continue;
        stcCharaRecord* record = unit.mRecord;
        if (!gIsInRelationGroup(record)) continue;
        const int32_t shared = GrowingSlot(record, kEventSharedEquip);
        if (shared >= 0) {
            const clsCharacter* partner = PartnerUnitOnMap(record, shared);
            if (partner != nullptr && partner->mRecord != nullptr &&
                record->mCountSameEquipment(partner->mRecord) == 3)
                record->relation.mAdvance(shared);
        }
        const int32_t present = GrowingSlot(record, kEventBattleEnd);
        // For this kind it is enough that the partner still has a unit; the standing test above
        // applies to the unit being visited, not to its partner.
        if (present >= 0 && PartnerUnitOnMap(record, present) != nullptr) record->relation.mAdvance(present);
    }
}

// ---- establishment

int64_t gCheckRelationEstablished(stcBattleAction* action) {
    const int32_t key = gGetCommitteeGroupKey(kRelationCommittee);
    if (key < 0) return -1;
    const uint16_t* keySlot = gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(key));
    if (keySlot == nullptr) return -1;
    const int32_t leaderIndex = gGetLayoutGroupSpecial(keySlot);
    // Clamps the count to 0 to 64, so a damaged count cannot let leaderIndex reach past the roster
    // array.
    const int32_t roster = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    if (leaderIndex == 255 || leaderIndex < 0 || leaderIndex >= roster) return -1;
    stcCharaRecord* leader = &g_GameWork.roster[leaderIndex];
    stcCharaRelation& rel = leader->relation;
    for (int32_t s = 0; s < stcCharaRelation::kSlotCount; ++s) {
        if (!rel.mIsSlotActive(s) || rel.mGetSlotState(s) != 0 || rel.mGetRowId(s) == 0) continue;
        const stcRelatedChartView row = gReadRelatedChartRow(rel.mGetRowId(s));
        // Progress equal to the threshold is enough: with a threshold of 10, progress 9 is passed
        // over and 10 establishes the slot.
        if (!row.found || row.threshold > rel.mGetProgress(s)) continue;
        rel.mEstablishSlot(s);
        gUpdateMainCharaRelationFlags(leader);
        // A null action only skips adding the actors; the slot has been established by then and
        // the talk key is still returned.
        if (action != nullptr) {
            const clsCharacter* leaderUnit = gFindUnitOfRecord(leader);
            if (leaderUnit != nullptr) action->mAddActor(gUnitOwnIndex(leaderUnit));
            const stcCharaRecord* partner = gFindRosterCharaByUid(rel.mGetPartnerUid(s));
            const clsCharacter* partnerUnit = partner != nullptr ? gFindUnitOfRecord(partner) : nullptr;
            if (partnerUnit != nullptr) action->mAddActor(gUnitOwnIndex(partnerUnit));
        }
        // Returns at the first slot that qualifies, so one call establishes at most one relation
        // and a second ready slot needs another call.
        return row.talkKey;
    }
    return -1;
}

// ---- effects in battle

int32_t gGetAdjacentPartnerRegen(const clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr || unit->mRecord->origin != 0) return 0;
    const stcCharaRecord* record = unit->mRecord;
    const int32_t slot = record->relation.mFindEstablishedSlotByKind(kEffectRegen);
    if (slot < 0) return 0;
    const clsCharacter* partner = PartnerUnitOnMap(record, slot);
    if (partner == nullptr || !gUnitsWithinDistance(*unit, *partner, 1)) return 0;
    return gGetRelatedChartValue(record->relation.mGetRowId(slot));
}

// Only sets the byte, and nothing here resets it; gRelationBoost hands out a reference through
// which it can be read or written.
void gMarkPartnerDefeat(const clsCharacter* attacker, const clsCharacter* defeated) {
    if (attacker == nullptr || defeated == nullptr || attacker->mRecord == nullptr || defeated->mRecord == nullptr)
        return;
    if (attacker->mRecord->origin != 0 || defeated->mRecord->origin != 0) return;
    const int32_t slot = attacker->mRecord->relation.mFindEstablishedSlotByKind(kEffectDefeat);
    if (slot >= 0 && attacker->mRecord->relation.mGetPartnerUid(slot) == defeated->mRecord->charaNumber)
        attacker->mRecord->relationBoost = 1;
}

// The record must not be null, as it is dereferenced without a test.
uint8_t& gRelationBoost(stcCharaRecord* record) { return record->relationBoost; }
