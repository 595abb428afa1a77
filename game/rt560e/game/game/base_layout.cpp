#include "game/rt560e/game/game/base_layout.h"

#include <cstring>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"

namespace {

int32_t NoGroupKey(uint16_t) { return -1; }

int32_t Held(int32_t count, int32_t capacity) {
    if (count < 0) return 0;
    return count > capacity ? capacity : count;
}

int32_t PairCount(const stcCharaRecord& record) { return Held(record.pairCount, kPairCapacity); }

bool HasPairKey(const stcCharaRecord& record, int32_t key) {
    for (int32_t i = 0; i < PairCount(record); ++i) {
        if (record.pairKey[i] == key) return true;
    }
    return false;
}

const stcLayoutGroup* GroupOfSlot(const uint16_t* keySlot) {
    if (keySlot == nullptr) return nullptr;
    return g_GameWork.baseLayout.mFindGroup(*keySlot);
}

}  // namespace

int32_t (*g_CommitteeGroupKey)(uint16_t committeeId) = NoGroupKey;
void (*g_RefreshSeatsHook)() = nullptr;
void (*g_RemarkAllLayoutGroupsHook)(stcBaseLayout* layout) = nullptr;
int32_t (*g_FindFreeSeatIndexHook)() = nullptr;

// ------------------------------------------------------------------- groups

int32_t stcLayoutGroup::mGetCellCount() const { return Held(cellCount, kLayoutCellCapacity); }

stcLayoutCell stcLayoutGroup::mGetGridCell(int32_t i) const {
    const int32_t dx = cells[i].x;
    const int32_t dy = cells[i].y;
    int32_t x = dx;
    int32_t y = dy;
    switch (rotation) {
    case 1:
        x = dy;
        y = -dx;
        break;
    case 2:
        x = -dx;
        y = -dy;
        break;
    case 3:
        x = -dy;
        y = dx;
        break;
    default: break;
    }
    return {static_cast<int16_t>(anchor.x + x), static_cast<int16_t>(anchor.y + y)};
}

bool stcLayoutGroup::mContainsCell(int32_t x, int32_t y) const {
    if (inUse == 0) return false;
    for (int32_t i = 0; i < mGetCellCount(); ++i) {
        const stcLayoutCell cell = mGetGridCell(i);
        if (cell.x == x && cell.y == y) return true;
    }
    return false;
}

// ------------------------------------------------------------------- layout

int32_t stcBaseLayout::mGetPieceCount() const { return Held(pieceCount, kLayoutPieceCapacity); }

int32_t stcBaseLayout::mGetGroupCount() const { return Held(groupCount, kLayoutGroupCapacity); }

const stcLayoutPiece* stcBaseLayout::mFindPiece(uint16_t id) const {
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        if (pieces[i].id == id) return &pieces[i];
    }
    return nullptr;
}

stcLayoutPiece* stcBaseLayout::mFindPiece(uint16_t id) {
    return const_cast<stcLayoutPiece*>(static_cast<const stcBaseLayout*>(this)->mFindPiece(id));
}

const stcLayoutGroup* stcBaseLayout::mFindGroup(uint16_t groupId) const {
    for (int32_t i = 0; i < mGetGroupCount(); ++i) {
        if (groups[i].id == groupId) return &groups[i];
    }
    return nullptr;
}

stcLayoutGroup* stcBaseLayout::mFindGroup(uint16_t groupId) {
    return const_cast<stcLayoutGroup*>(static_cast<const stcBaseLayout*>(this)->mFindGroup(groupId));
}

const stcLayoutGroup* stcBaseLayout::mFindGroupOfPiece(const stcLayoutPiece* piece) const {
    if (piece == nullptr) return nullptr;
    const int32_t key = g_CommitteeGroupKey(piece->id);
    if (key <= 0 || key > 0xFFFF) return nullptr;
    return mFindGroup(static_cast<uint16_t>(key));
}

uint16_t stcBaseLayout::mFindPieceKeyOfChara(const stcCharaRecord* record, uint16_t id) const {
    if (record == nullptr || id == 0) return 0;
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        const stcLayoutPiece& piece = pieces[i];
        if (piece.grantedSkill != id) continue;
        const int32_t key = g_CommitteeGroupKey(piece.id);
        if (key >= 0 && HasPairKey(*record, key)) return id;
    }
    return 0;
}

int32_t gGetLayoutGroupTotal(const stcBaseLayout* layout) { return layout->mGetGroupCount(); }

stcLayoutGroup* gGetLayoutGroup(stcBaseLayout* layout, int32_t i) {
    if (i < 0 || i >= layout->mGetGroupCount()) return nullptr;
    return &layout->groups[i];
}

uint16_t* gFindLayoutKey(stcBaseLayout* layout, uint16_t groupId) {
    for (uint16_t& key : layout->keys) {
        if (key == groupId) return &key;
    }
    return nullptr;
}

int32_t gGetLayoutGroupSpecial(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? kNoLayoutMember : group->leader;
}

int32_t gGetLayoutGroupMember(const uint16_t* keySlot, int32_t i) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    if (group == nullptr || i < 0 || i >= kLayoutMemberCapacity) return kNoLayoutMember;
    return group->members[i];
}

int32_t gGetLayoutGroupCount(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? 0 : Held(group->memberCount, kLayoutMemberCapacity);
}

int32_t gGetLayoutGroupCountByKey(int32_t key) {
    if (key <= 0 || key > 0xFFFF) return 0;
    return gGetLayoutGroupCount(gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(key)));
}

void gClearLayoutPieces(stcCommitteeBlock* block) {
    if (block == nullptr) return;
    std::memset(block->pieces, 0, sizeof block->pieces);
    block->pieceCount = 0;
    for (int16_t& leader : block->leaderRoster) leader = -1;
}

int32_t gFindLayoutGroupMember(const uint16_t* keySlot, int32_t rosterIndex) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    if (group == nullptr) return kNoLayoutMember;
    for (int32_t i = 0; i < Held(group->memberCount, kLayoutMemberCapacity); ++i) {
        if (group->members[i] == rosterIndex) return i;
    }
    return kNoLayoutMember;
}

bool gCharasShareCommittee(const stcCharaRecord* a, const stcCharaRecord* b) {
    if (a == nullptr || b == nullptr) return false;
    for (int32_t i = 0; i < PairCount(*a); ++i) {
        if (HasPairKey(*b, a->pairKey[i])) return true;
    }
    return false;
}

void gRefreshSeats() {
    if (g_RefreshSeatsHook != nullptr) g_RefreshSeatsHook();
}

void gRemarkAllLayoutGroups(stcBaseLayout* layout) {
    if (g_RemarkAllLayoutGroupsHook != nullptr) g_RemarkAllLayoutGroupsHook(layout);
}

int32_t gFindFreeSeatIndex() { return g_FindFreeSeatIndexHook != nullptr ? g_FindFreeSeatIndexHook() : gFindFreeFloorSeat(); }

int32_t gListPieceSeatMapIds(uint16_t pieceId, uint16_t* out, int32_t max) {
    if (out == nullptr || max <= 0) return 0;
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcLayoutGroup* group = layout.mFindGroupOfPiece(layout.mFindPiece(pieceId));
    if (group == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < group->mGetCellCount() && count < max; ++i) {
        const stcLayoutCell cell = group->mGetGridCell(i);
        const uint16_t mapId = gGetSeatMapId(gFindSeatAt(cell.x, cell.y));
        if (mapId != 0) out[count++] = mapId;
    }
    return count;
}

int32_t stcBaseLayout::mSumCommitteeLeaderPassive(const stcCharaRecord*, int32_t) const { return 0; }
int32_t stcBaseLayout::mCountOccupiedLinkedSeats(const stcCharaRecord*) const { return 0; }
int32_t stcBaseLayout::mCountCommitteeFellows(const stcCharaRecord*) const { return 0; }

void gSumSeatNeighbourPassives(const stcCharaRecord*, int64_t*, int64_t*) {}
void gAddFallenCommitteeStats(const stcCharaRecord*, int64_t*) {}
