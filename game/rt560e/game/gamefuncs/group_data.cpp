/*
 * Ties enrolled units to the layout pieces they lead or belong to, in one record per side. Clear a
 * record first, then copy the committee block in, then add members: enrolment matches a unit only
 * against the pieces present at that moment. Members are looked up by key while pieces store ids.
 * Each piece slot also points at its member's state byte, so a state set by key shows at once
 * through the piece.
 */
#include "game/rt560e/game/gamefuncs/group_data.h"

#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/base_layout.h"

stcGroupData g_GroupData[kGroupDataRecords];

namespace {

// The count comes from a copied block, and loops that run to it index arrays of
// kLayoutPieceCapacity entries, so it is held to 0 up to that capacity.
int32_t PieceCount(const stcGroupData& g) {
    const int32_t n = g.block.pieceCount;
    return n < 0 ? 0 : (n > kLayoutPieceCapacity ? kLayoutPieceCapacity : n);
}

bool ValidPiece(int32_t piece) { return piece >= 0 && piece < kLayoutPieceCapacity; }
bool ValidSlot(int32_t n) { return n >= 0 && n < kGroupMemberCapacity; }

int32_t FindMemberByKey(const stcGroupData& g, int32_t key) {
    for (int32_t m = 0; m < g.memberCount && m < kGroupMemberCapacity; ++m)
        if (g.memberKeys[m] == key) return m;
    return -1;
}

}  // namespace

stcGroupData* gGetGroupData(int32_t n) { return n >= 0 && n < kGroupDataRecords ? &g_GroupData[n] : nullptr; }

void gClearGroupData(stcGroupData* group) {
    gClearLayoutPieces(&group->block);
    std::memset(group->memberStates, 0, sizeof group->memberStates);
    for (int16_t& k : group->memberKeys) k = -1;
    for (int16_t& id : group->memberIds) id = -1;
    group->memberCount = 0;
    for (int32_t p = 0; p < kLayoutPieceCapacity; ++p) {
        group->pieceLeaderIds[p] = -1;
        for (int32_t m = 0; m < kGroupMemberCapacity; ++m) {
            group->pieceMembers[p][m] = -1;
            group->pieceMemberStates[p][m] = nullptr;
        }
        group->pieceMemberCounts[p] = 0;
    }
    group->owner = nullptr;
    std::memset(group->keys, 0, sizeof group->keys);
    group->keyCount = 0;
}

// Replaces the pieces and their count but not the member tables, so members enrolled before the
// copy are not matched against the new pieces.
void gCopyGroupCommitteeBlock(stcGroupData* group, const stcCommitteeBlock* source) {
    std::memcpy(&group->block, source, sizeof group->block);
}

void gSetGroupOwner(stcGroupData* group, const void* record) { group->owner = record; }
const void* gGetGroupOwner(const stcGroupData* group) { return group->owner; }

void gAddGroupMember(stcGroupData* group, int32_t key, int32_t id, const stcCharaRecord* record) {
    stcGroupData& g = *group;
    if (g.memberCount < 0 || g.memberCount >= kGroupMemberCapacity) return;
    const int32_t slot = g.memberCount;
    g.memberStates[slot] = 1;
    g.memberKeys[slot] = static_cast<int16_t>(key);
    g.memberIds[slot] = static_cast<int16_t>(id);
    ++g.memberCount;
    // Without a record the unit still takes a member slot and can be found by key, but it leads
    // and joins no piece.
    if (record == nullptr) return;
    const int32_t pieces = PieceCount(g);
    // No break here: one unit may lead several pieces, and a later member with the same byte4448
    // replaces the earlier leader.
    for (int32_t p = 0; p < pieces; ++p)
        if (g.block.leaderRoster[p] == record->byte4448) g.pieceLeaderIds[p] = static_cast<int16_t>(id);
    // The state byte of the first member slot holding this id.
    uint8_t* state = nullptr;
    // The count was raised above, so the search takes in the slot just filled. Members sharing an
    // id share the state byte of the earliest one.
    for (int32_t m = 0; m < g.memberCount && state == nullptr; ++m)
        if (g.memberIds[m] == id) state = &g.memberStates[m];
    const int32_t keys = record->mGetPairCount();
    for (int32_t k = 0; k < keys; ++k) {
        for (int32_t p = 0; p < pieces; ++p) {
            if (g.block.pieces[p].id != record->pairKey[k]) continue;
            int16_t& count = g.pieceMemberCounts[p];
            if (count >= 0 && count < kGroupMemberCapacity) {
                g.pieceMembers[p][count] = static_cast<int16_t>(id);
                g.pieceMemberStates[p][count] = state;
                ++count;
            }
            // The search for this key ends at the first piece with its id, even if that piece was
            // full, so one key adds at most one entry.
            break;
        }
    }
}

void gSetGroupEntryState2(stcGroupData* group, int32_t key) {
    const int32_t m = FindMemberByKey(*group, key);
    if (m >= 0) group->memberStates[m] = 2;
}

void gClearGroupEntryState(stcGroupData* group, int32_t key) {
    const int32_t m = FindMemberByKey(*group, key);
    if (m >= 0) group->memberStates[m] = 0;
}

int32_t gFindMemberIdByKey(const stcGroupData* group, int32_t key) {
    const int32_t m = FindMemberByKey(*group, key);
    return m >= 0 ? group->memberIds[m] : -1;
}

// A bad index and an unused slot look the same to the caller: the stored -1 is widened as an
// unsigned word and also reads 0xFFFF. gFindMemberIdByKey reports a missing member as -1 instead.
int32_t gGetPieceMemberId(const stcGroupData* group, int32_t piece, int32_t n) {
    if (!ValidPiece(piece) || !ValidSlot(n)) return 0xFFFF;
    return static_cast<uint16_t>(group->pieceMembers[piece][n]);
}

int32_t gGetPieceMemberKey(const stcGroupData* group, int32_t piece, int32_t n) {
    if (!ValidPiece(piece) || !ValidSlot(n)) return -1;
    const int16_t id = group->pieceMembers[piece][n];
    for (int32_t m = 0; m < group->memberCount && m < kGroupMemberCapacity; ++m)
        if (group->memberIds[m] == id) return group->memberKeys[m];
    return -1;
}

int32_t gGetPieceLeaderId(const stcGroupData* group, int32_t piece) {
    return ValidPiece(piece) ? static_cast<uint16_t>(group->pieceLeaderIds[piece]) : 0xFFFF;
}

int32_t gGetPieceMemberCount(const stcGroupData* group, int32_t piece) {
    return ValidPiece(piece) ? static_cast<uint16_t>(group->pieceMemberCounts[piece]) : 0;
}

bool gIsPieceMemberStateZero(const stcGroupData* group, int32_t piece, int32_t n) {
    // An unused slot has a null pointer and answers false here and in gIsPieceMemberState1. The
    // two are therefore not opposites, and a member in state 2 fails both.
    if (!ValidPiece(piece) || !ValidSlot(n) || group->pieceMemberStates[piece][n] == nullptr) return false;
    return *group->pieceMemberStates[piece][n] == 0;
}

bool gIsPieceMemberState1(const stcGroupData* group, int32_t piece, int32_t n) {
    if (!ValidPiece(piece) || !ValidSlot(n) || group->pieceMemberStates[piece][n] == nullptr) return false;
    return *group->pieceMemberStates[piece][n] == 1;
}

int32_t gFindPieceByCommitteeKind(const stcGroupData* group, int32_t kind) {
    const int32_t pieces = PieceCount(*group);
    for (int32_t p = 0; p < pieces; ++p) {
        const int32_t rowKind = gGetCommitteeGroupKey(group->block.pieces[p].id);
        if (rowKind < 0) continue;
        // Only the low byte is compared, as a signed value, so a group key of 255 matches kind -1.
        if (static_cast<int8_t>(rowKind) == kind) return p;
    }
    return -1;
}

int32_t gGetPieceSpecialValue(const stcGroupData* group, int32_t piece, int32_t value) {
    if (!ValidPiece(piece)) return 0;
    const uint16_t special = static_cast<uint16_t>(group->block.pieces[piece].grantedSkill);
    return special != 0 && special == value ? value : 0;
}

uint16_t gFindGroupPieceKeyOfChara(const stcGroupData* group, const stcCharaRecord* record, uint16_t id) {
    if (group == nullptr) return 0;
    return static_cast<uint16_t>(gPiecesGrantSkillToChara(group->block.pieces, PieceCount(*group), record, id));
}

void gAddGroupKey(stcGroupData* group, int32_t key) {
    // Checking first keeps the keys unique, so adding one again uses no slot.
    if (gHasGroupKey(group, key)) return;
    if (group->keyCount < 0 || group->keyCount >= kGroupKeyCapacity) return;
    group->keys[group->keyCount++] = static_cast<uint16_t>(key);
}

bool gHasGroupKey(const stcGroupData* group, int32_t key) {
    // Keys are stored and compared as 16-bit words, so 65537 counts as the same key as 1.
    for (int32_t i = 0; i < group->keyCount && i < kGroupKeyCapacity; ++i)
        if (group->keys[i] == static_cast<uint16_t>(key)) return true;
    return false;
}
