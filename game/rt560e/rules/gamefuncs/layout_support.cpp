/*
 * Answers which group of characters a support effect works through, and adds the bonus of effect
 * 714 from fallen group members. gAddFallenMemberBonus picks the source by the record's origin:
 * the group data record, read through gGetGroupEntry, or the base layout in g_GameWork. Both paths
 * end in Lend, which adds to the caller's eight values.
 */
#include "game/rt560e/rules/gamefuncs/layout_support.h"

#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace {

constexpr uint16_t kFallenBonusSkill = 714;

// Each share is divided before it is added, so fractions are lost per member: two members with 95
// lend 9 each, 18 in all. The ceiling applies after every addition.
void Lend(const stcCharaRecord& member, int64_t values[8]) {
    for (int32_t k = 0; k < 8; ++k) {
        const int64_t sum = values[k] + member.stat[8 + k] / 10;
        values[k] = sum > kFallenBonusCap ? kFallenBonusCap : sum;
    }
}

bool IsMember(const stcLayoutGroup& group, int32_t rosterSlot) {
    for (uint8_t member : group.members)
        if (member != kNoLayoutMember && member == rosterSlot) return true;
    return false;
}

// Walks every pair key without stopping at a match, so each entry granting the skill contributes,
// and a member found in two of them lends twice.
void AddFromGroupData(const stcCharaRecord& record, int64_t values[8]) {
    const int32_t count = record.mGetPairCount();
    for (int32_t i = 0; i < count; ++i) {
        stcGroupEntryView entry{};
        if (!gGetGroupEntry(&record, record.pairKey[i], &entry) || entry.granted != kFallenBonusSkill) continue;
        const int32_t members = entry.memberCount < 0                           ? 0
                                : entry.memberCount > kGroupEntryMemberCapacity ? kGroupEntryMemberCapacity
                                                                                : entry.memberCount;
        for (int32_t m = 0; m < members; ++m) {
            const stcCharaRecord* member = entry.member[m];
            if (member != nullptr && member != &record && entry.memberState[m] == 0) Lend(*member, values);
        }
    }
}

void AddFromBaseLayout(const stcCharaRecord& record, int64_t values[8]) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    // A result of 0 ends the search before any piece is walked.
    if (layout.mFindPieceKeyOfChara(&record, kFallenBonusSkill) == 0) return;
    for (int32_t p = 0; p < layout.mGetPieceCount(); ++p) {
        const stcLayoutPiece& piece = layout.pieces[p];
        if (piece.grantedSkill != kFallenBonusSkill) continue;
        const stcLayoutGroup* group = layout.mFindGroupOfPiece(&piece);
        if (group == nullptr || !IsMember(*group, record.byte4448)) continue;
        for (uint8_t slot : group->members) {
            if (slot == kNoLayoutMember || slot == record.byte4448) continue;
            const stcCharaRecord* member = gGetRosterCharacter(slot, 0);
            // Here a member counts as fallen by its current hp; the group data path goes by the
            // stored member state instead.
            if (member != nullptr && member != &record && member->hp <= 0) Lend(*member, values);
        }
        // The first group that holds the character settles the bonus, even when nobody in it has
        // fallen.
        return;
    }
}

}  // namespace

bool gGetGroupEntry(const stcCharaRecord* chara, int32_t key, stcGroupEntryView* out) {
    const stcGroupData* group = gGetCharaGroupData(chara);
    if (group == nullptr || out == nullptr) return false;
    const int32_t pieces = group->block.pieceCount < 0                       ? 0
                           : group->block.pieceCount > kLayoutPieceCapacity ? kLayoutPieceCapacity
                                                                            : group->block.pieceCount;
    int32_t piece = -1;
    // The loop stops at the first match. Id 0 is passed over, so key 0 finds nothing.
    for (int32_t p = 0; p < pieces && piece < 0; ++p)
        if (group->block.pieces[p].id != 0 && group->block.pieces[p].id == key) piece = p;
    // Nothing is written to the output before this point; a failed search leaves the caller's view
    // as it was.
    if (piece < 0) return false;
    *out = stcGroupEntryView{};
    out->granted = static_cast<uint16_t>(group->block.pieces[piece].grantedSkill);
    const stcCharaRecord* leader = gGetGroupCharaRecord(chara, gGetPieceLeaderId(group, piece));
    out->leader = leader != nullptr ? leader->byte4448 : -1;
    const int32_t members = gGetPieceMemberCount(group, piece);
    out->memberCount = members < 0 ? 0 : members > kGroupEntryMemberCapacity ? kGroupEntryMemberCapacity : members;
    // Places past memberCount keep a null record and state 0 from the reset above. State 0 also
    // means fallen, so readers must stop at memberCount.
    for (int32_t m = 0; m < out->memberCount; ++m) {
        out->member[m] = gGetGroupCharaRecord(chara, gGetPieceMemberId(group, piece, m));
        out->memberState[m] = gIsPieceMemberStateZero(group, piece, m) ? 0 : gIsPieceMemberState1(group, piece, m) ? 1 : 2;
    }
    return true;
}

const stcLayoutGroup* gFindGrantingLayoutGroup(int32_t key, uint16_t id) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    // The range is tested before the key is narrowed to 16 bits for mFindGroup, where 65537 would
    // turn into 1.
    if (key < 0 || key > 0xFFFF) return nullptr;
    for (int32_t p = 0; p < layout.mGetPieceCount(); ++p) {
        const stcLayoutPiece& piece = layout.pieces[p];
        if (piece.id != 0 && piece.grantedSkill == id && gGetCommitteeGroupKey(piece.id) == key)
            return layout.mFindGroup(static_cast<uint16_t>(key));
    }
    return nullptr;
}

// The bonus is added to what values already holds, so the caller must fill the array first. A null
// argument changes nothing.
void gAddFallenMemberBonus(const stcCharaRecord* record, int64_t values[8]) {
    if (record == nullptr || values == nullptr) return;
    if (record->origin != 0) {
        AddFromGroupData(*record, values);
    } else {
        AddFromBaseLayout(*record, values);
    }
}
