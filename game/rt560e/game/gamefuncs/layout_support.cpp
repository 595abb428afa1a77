/*
 * Adds to a character's eight values a share of the stats of group mates who qualify as fallen, as
 * long as skill 714 is granted. gAddFallenMemberBonus chooses the source by the record's origin:
 * entries fetched through g_GroupEntryHook, or the pieces and groups of the game work's base
 * layout. Both paths end in Lend, which changes the caller's array in place.
 * gFindGrantingLayoutGroup is a separate lookup over the same layout.
 */
#include "game/rt560e/game/gamefuncs/layout_support.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_roster.h"

namespace {

constexpr uint16_t kFallenBonusSkill = 714;

bool NoGroupEntry(const stcCharaRecord*, int32_t, stcGroupEntryView*) { return false; }

void Lend(const stcCharaRecord& member, int64_t values[8]) {
    // Reads stat[8] to stat[15]. The division drops the remainder, so a stat of 137 lends 13. The
    // cap is applied after each member, and a value that was already above it on entry comes down
    // to it.
    for (int32_t k = 0; k < 8; ++k) {
        const int64_t sum = values[k] + member.stat[8 + k] / 10;
        values[k] = sum > kFallenBonusCap ? kFallenBonusCap : sum;
    }
}

bool IsMember(const stcLayoutGroup& group, int32_t rosterSlot) {
    // Empty places are skipped first, so a roster slot equal to kNoLayoutMember never matches.
    for (uint8_t member : group.members)
        if (member != kNoLayoutMember && member == rosterSlot) return true;
    return false;
}

void AddFromGroupData(const stcCharaRecord& record, int64_t values[8]) {
    const int32_t count = record.mGetPairCount();
    for (int32_t i = 0; i < count; ++i) {
        stcGroupEntryView entry{};
        if (!g_GroupEntryHook(&record, record.pairKey[i], &entry) || entry.granted != kFallenBonusSkill) continue;
        // Keeps the loop inside the entry's member arrays whatever count the hook reports.
        const int32_t members = entry.memberCount < 0                           ? 0
                                : entry.memberCount > kGroupEntryMemberCapacity ? kGroupEntryMemberCapacity
                                                                                : entry.memberCount;
        for (int32_t m = 0; m < members; ++m) {
            const stcCharaRecord* member = entry.member[m];
            // This path takes memberState 0 as the condition, while the layout path tests hp.
            // Entries are not merged, so a member found in two granting entries lends twice.
            if (member != nullptr && member != &record && entry.memberState[m] == 0) Lend(*member, values);
        }
    }
}

void AddFromBaseLayout(const stcCharaRecord& record, int64_t values[8]) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    if (layout.mFindPieceKeyOfChara(&record, kFallenBonusSkill) == 0) return;
    for (int32_t p = 0; p < layout.mGetPieceCount(); ++p) {
        const stcLayoutPiece& piece = layout.pieces[p];
        if (piece.grantedSkill != kFallenBonusSkill) continue;
        const stcLayoutGroup* group = layout.mFindGroupOfPiece(&piece);
        if (group == nullptr || !IsMember(*group, record.byte4448)) continue;
        for (uint8_t slot : group->members) {
            if (slot == kNoLayoutMember || slot == record.byte4448) continue;
            const stcCharaRecord* member = gGetRosterCharacter(slot, 0);
            if (member != nullptr && member != &record && member->hp <= 0) Lend(*member, values);
        }
        // Only the first granting piece whose group holds the record counts, so further pieces do
        // not stack.
        return;
    }
}

}  // namespace

// Until another function is installed, the default answers false and records with a non-zero
// origin gain nothing.
bool (*g_GroupEntryHook)(const stcCharaRecord* chara, int32_t key, stcGroupEntryView* out) = NoGroupEntry;

const stcLayoutGroup* gFindGrantingLayoutGroup(int32_t key, uint16_t id) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    // Keys outside 16 bits are refused before the search, so the cast below cannot change the key.
    if (key < 0 || key > 0xFFFF) return nullptr;
    for (int32_t p = 0; p < layout.mGetPieceCount(); ++p) {
        const stcLayoutPiece& piece = layout.pieces[p];
        if (piece.id != 0 && piece.grantedSkill == id && gGetCommitteeGroupKey(piece.id) == key)
            return layout.mFindGroup(static_cast<uint16_t>(key));
    }
    return nullptr;
}

void gAddFallenMemberBonus(const stcCharaRecord* record, int64_t values[8]) {
    if (record == nullptr || values == nullptr) return;
    if (record->origin != 0) {
        AddFromGroupData(*record, values);
    } else {
        AddFromBaseLayout(*record, values);
    }
}
