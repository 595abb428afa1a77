// A member of a layout group stepping in for its fallen leader.

#include "game/rt560e/field/unit/battle_action.h"

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/rules/gamefuncs/layout_support.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace {

// The skill a group must grant before one of its members may stand in.
constexpr uint16_t kSubstituteSkill = 729;

// The index of the first active unit of the record; -1.
int32_t UnitOfRecord(const stcCharaRecord* record) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i)
        if (g_BattleUnits[i].mActive != 0 && g_BattleUnits[i].mRecord == record) return i;
    return -1;
}

// Returns the member's unit index, or -1 when it cannot step in. It must have HP left, be on the
// map, take no part in this action as actor or target, and not have stood in already. stoodIn is
// indexed by unit, and null skips that test.
int32_t Qualifies(const stcBattleAction& action, const stcCharaRecord* leader, const stcCharaRecord* member,
                  const bool* stoodIn) {
    if (member == nullptr || member == leader || member->hp <= 0) return -1;
    const int32_t index = UnitOfRecord(member);
    if (index < 0 || action.mHasActor(index) || action.mHasTarget(index)) return -1;
    if (stoodIn != nullptr && stoodIn[index]) return -1;
    const clsCharacter& unit = g_BattleUnits[index];
    // A unit in a tower, whether carrying or carried, cannot step in.
    if (unit.mCarrying >= 0 || unit.mCarriedBy >= 0) return -1;
    return index;
}

}  // namespace

// Tries the record's pairs in order and returns the first member that qualifies, so pair order and
// then member order decide between several.
int32_t stcBattleAction::mFindSubstitute(const stcCharaRecord* record, const bool* stoodIn) const {
    if (record == nullptr) return -1;
    const int32_t count = record->mGetPairCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = record->pairKey[i];
        if (record->origin == 0) {
            const stcLayoutGroup* group = gFindGrantingLayoutGroup(key, kSubstituteSkill);
            // Only a group whose leader value matches this record counts; being an ordinary member
            // is not enough.
            if (group == nullptr || group->leader != record->byte4448) continue;
            for (uint8_t slot : group->members) {
                if (slot == kNoLayoutMember) continue;
                const int32_t index = Qualifies(*this, record, gGetRosterCharacter(slot, 0), stoodIn);
                if (index >= 0) return index;
            }
        } else {
            stcGroupEntryView entry{};
            if (!gGetGroupEntry(record, key, &entry) || entry.granted != kSubstituteSkill ||
                entry.leader != record->byte4448)
                continue;
            // Keeps the count within the member arrays: -1 becomes 0, and anything above the
            // capacity becomes the capacity.
            const int32_t members = entry.memberCount < 0                           ? 0
                                    : entry.memberCount > kGroupEntryMemberCapacity ? kGroupEntryMemberCapacity
                                                                                    : entry.memberCount;
            for (int32_t m = 0; m < members; ++m) {
                // Members absorbed or turned into weapons are in state 2 and so are passed over.
                if (entry.memberState[m] != 1) continue;
                const int32_t index = Qualifies(*this, record, entry.member[m], stoodIn);
                if (index >= 0) return index;
            }
        }
    }
    return -1;
}
