/*
 * Ties the base's committee pieces and character groups to the seats characters sit on. A piece
 * covers grid cells found by turning its shape's offsets around an anchor, and its committee row
 * may name a group. The group's own cells are looked up as seats, and the characters on those
 * seats become its members. Membership is held twice, in the group's member list and as pair
 * entries in the character records; mAddMember, mRemark and gRemoveLayoutGroupMember write both
 * sides. Character recalculation and leader bonuses read the result, so they run after membership
 * is settled. Roster and seats come from the shared g_GameWork, as does the layout unless a caller
 * passes one.
 */
#include "game/rt560e/game/game/base_layout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"

namespace {

using Zant::Core::ReadU16;

constexpr size_t kMaxLayoutName = 62;
// Size of the stack buffers that receive a piece's cells. gGetCommitteeCells stops writing there,
// so cells of a larger shape would be left out.
constexpr int32_t kShapeCellLimit = 256;
constexpr int32_t kRelationCommittee = 4;

// Brings a stored count into 0..capacity, so that a negative or oversized count cannot carry a
// loop past the end of its array. The loops over pairs, members, cells, pieces and groups take
// their limits from here.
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

// Linear search over packed rows of rowSize bytes, comparing the 16-bit id at offset idAt. The
// first matching row wins; a null table or an unknown id gives null.
const uint8_t* FindRow(const uint8_t* rows, uint32_t count, size_t rowSize, size_t idAt, uint16_t id) {
    if (rows == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = rows + static_cast<size_t>(i) * rowSize;
        if (ReadU16(row + idAt) == id) return row;
    }
    return nullptr;
}

// The roster character of a member byte; null for 255 or an index past the
// roster.
stcCharaRecord* Member(int32_t rosterIndex) {
    if (rosterIndex < 0 || rosterIndex >= kRosterCapacity) return nullptr;
    return g_GameWork.mGetCharacter(rosterIndex);
}

// Works by address, so a copy of a record that lies outside the roster array gives
// kNoLayoutMember, just as null does.
int32_t RosterIndexOf(const stcCharaRecord* record) {
    if (record == nullptr) return kNoLayoutMember;
    const stcCharaRecord* first = &g_GameWork.roster[0];
    if (record < first || record >= first + kRosterCapacity) return kNoLayoutMember;
    return static_cast<int32_t>(record - first);
}

// Copies a row's name of up to `field` bytes into a 64-byte layout name:
// at most 62 characters, a longer one reported and cut.
void CopyName(char out[64], const uint8_t* text, size_t field) {
    gCopyText(out, 64, reinterpret_cast<const char*>(text), kMaxLayoutName, field);
}

// A key slot stores a group id, not an index, so the group is searched for on each call. Null
// comes back for a null slot or an id the layout has no group for.
const stcLayoutGroup* GroupOfSlot(const uint16_t* keySlot) {
    if (keySlot == nullptr) return nullptr;
    return g_GameWork.baseLayout.mFindGroup(*keySlot);
}

stcLayoutGroup* MutableGroupOfSlot(const uint16_t* keySlot) {
    if (keySlot == nullptr) return nullptr;
    return g_GameWork.baseLayout.mFindGroup(*keySlot);
}

// Gives the floor's seats as a half-open range: first seat 10 with 5 seats yields 10 and 15.
// Negative values count as 0 and the end is cut to kSeatCount. A first seat past the array leaves
// end at or below first, so the callers' loops do not run.
void FloorSeats(int32_t* first, int32_t* end) {
    const stcGameWork& work = g_GameWork;
    *first = work.floorFirstSeat < 0 ? 0 : work.floorFirstSeat;
    const int32_t last = *first + (work.floorSeatCount < 0 ? 0 : work.floorSeatCount);
    *end = last > kSeatCount ? kSeatCount : last;
}

// Each member's pair leader byte follows the group's leader (255 for the
// leader itself) and its bonus block for the group is cleared.
void SyncMemberLeaders(const stcLayoutGroup& group) {
    for (int32_t i = 0; i < group.mGetMemberCount(); ++i) {
        const int32_t m = group.members[i];
        stcCharaRecord* record = Member(m);
        if (m == kNoLayoutMember || record == nullptr) continue;
        // The leader byte lives in the pair entry for this group's key, so a character in several
        // groups can have a different leader in each.
        record->mSetPartnerOfKey(group.id, m == group.leader ? kNoLayoutMember : group.leader);
        record->mClearPairBonusOfKey(group.id);
    }
}

// The character's pair entries with a leader raise that leader's bonus
// block for the group, value by value, to the character's stats 8-15.
void RaiseLeaderBonuses(const stcCharaRecord& member) {
    for (int32_t j = 0; j < PairCount(member); ++j) {
        stcCharaRecord* leader = Member(member.pairPartner[j]);
        // The leader's own entry holds 255 as partner, so a leader does not raise a bonus from its
        // own stats.
        if (member.pairPartner[j] == kNoLayoutMember || leader == nullptr) continue;
        for (int32_t e = 0; e < PairCount(*leader); ++e) {
            // The bonus block has the same index as the leader's pair entry, so the entry for the
            // shared group key has to be found first.
            if (leader->pairKey[e] != member.pairKey[j]) continue;
            for (int32_t k = 0; k < 8; ++k) {
                const int64_t value = member.stat[8 + k];
                // Bonus values are 16-bit: a stat of 70000 is held as 65535 and a negative one as
                // 0.
                const uint16_t held = static_cast<uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
                // Keeps the maximum, not a sum: members with 30 and 50 leave 50. Visiting a member
                // twice changes nothing, but a value can only go down after the block has been
                // cleared.
                if (leader->bonus[e].values[k] < held) leader->bonus[e].values[k] = held;
            }
        }
    }
}

const uint8_t* PieceRow(const stcLayoutPiece& piece) { return gFindCommitteeRow(piece.id); }

// The group key a piece's committee names, -1 for none.
int32_t PieceGroup(const stcLayoutPiece& piece) { return gGetCommitteeGroupKey(piece.id); }

// Step 2 and 3 of the group skill: the value (>0) or skill id that decides,
// 0 when the group does not provide it.
int32_t GroupSkill(const stcBaseLayout& layout, const stcLayoutGroup& group, int32_t skill) {
    const uint8_t* row = skill != 0 ? gFindSkillRow(skill) : nullptr;
    // Members can provide the skill only when its row has the sharing byte at 1. For other skills
    // the decision falls straight through to the group's piece.
    if (row != nullptr && row[kSkillDatSharing] == 1) {
        for (int32_t i = 0; i < group.mGetMemberCount(); ++i) {
            const stcCharaRecord* member = Member(group.members[i]);
            if (group.members[i] == kNoLayoutMember || member == nullptr) continue;
            if (gFindSkillId(0, 0, member, skill) < 0) continue;
            const int32_t value = member->mGetPassiveSkillValue(skill);
            if (value != 0) return value;
            // The first member found to have the skill settles the member search. When its value
            // is 0, later members are not asked and the piece decides.
            break;
        }
    }
    return layout.mGroupPieceGrantsSkill(group.id, skill);
}

}  // namespace

// ------------------------------------------------------------------- rows

const uint8_t* gFindCommitteeRow(uint16_t committeeId) {
    return FindRow(reinterpret_cast<const uint8_t*>(g_CommitteeDat.mRows), g_CommitteeDat.mCount,
                   stcCommitteeDat::kRowSize, CommitteeRow::kId, committeeId);
}

// The id is cut to 16 bits before the search, so -1 would look for row id 65535.
const uint8_t* gFindWorldPowerRow(int32_t groupId) {
    return FindRow(reinterpret_cast<const uint8_t*>(g_WorldPowerData.mRows), g_WorldPowerData.mCount,
                   stcWorldPowerData::kRowSize, WorldPowerRow::kId, static_cast<uint16_t>(groupId));
}

// The key is read as a signed byte, so valid keys run from 1 to 127. Zero, a negative byte and a
// missing row all become -1, which callers treat as no group.
int32_t gGetCommitteeGroupKey(uint16_t committeeId) {
    const uint8_t* row = gFindCommitteeRow(committeeId);
    if (row == nullptr) return -1;
    const int32_t key = static_cast<int8_t>(row[CommitteeRow::kGroupKey]);
    return key > 0 ? key : -1;
}

// Turns an offset about the origin in quarter steps. For (2,1), rotation 1 gives (1,-2), rotation
// 2 gives (-2,-1) and rotation 3 gives (-1,2); other values leave it unturned. Rotations 1 and 3
// undo each other.
stcLayoutCell gRotateLayoutOffset(int32_t dx, int32_t dy, int32_t rotation) {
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
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Writes the grid cells a committee's shape covers and returns how many were written. The result
// is 0 for an unknown committee or a null buffer, and it stops early at max or at the first cell
// the shape table cannot supply.
int32_t gGetCommitteeCells(uint16_t committeeId, int32_t rotation, int32_t x, int32_t y, stcLayoutCell* out,
                           int32_t max) {
    const uint8_t* row = gFindCommitteeRow(committeeId);
    if (row == nullptr || out == nullptr) return 0;
    const int16_t shape = static_cast<int16_t>(ReadU16(row + CommitteeRow::kShape));
    const int32_t cells = g_AttackMapDataBase.mGetCellCount(shape);
    int32_t count = 0;
    for (int32_t k = 0; k < cells && count < max; ++k) {
        const uint8_t* cell = g_AttackMapDataBase.mFindCell(shape, k);
        if (cell == nullptr) break;
        // Offsets are signed bytes and are turned before the position is added, so the shape
        // swings around its anchor. Offset (2,1) at rotation 1 with anchor (6,6) lands on (7,4).
        const stcLayoutCell turned =
            gRotateLayoutOffset(static_cast<int8_t>(cell[0]), static_cast<int8_t>(cell[1]), rotation);
        out[count++] = {static_cast<int16_t>(x + turned.x), static_cast<int16_t>(y + turned.y)};
    }
    return count;
}

// ------------------------------------------------------------------- pieces

bool stcLayoutPiece::mIsMovable() const {
    const uint8_t* row = PieceRow(*this);
    return row != nullptr && row[CommitteeRow::kMovable] != 0;
}

// Adds up the map values of the seats under the piece and picks the first of four thresholds the
// sum passes. Anchor and rotation must be current, as the covered cells are worked out from them.
void stcLayoutPiece::mUpdateLevel() {
    const uint8_t* row = PieceRow(*this);
    // Reset before the row test, so that a piece without a row, or one that passes no threshold,
    // ends at -1 instead of keeping an old level.
    level = -1;
    if (row == nullptr) return;
    stcLayoutCell cells[kShapeCellLimit];
    const int32_t count = gGetCommitteeCells(id, rotation, anchor.x, anchor.y, cells, kShapeCellLimit);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const stcPlacedSeat* seat = gFindSeatAt(cells[i].x, cells[i].y);
        if (seat != nullptr) sum += gGetMapRecordValueOfSeat(seat);
    }
    // Order matters, since the first threshold passed wins. With thresholds 40, 20, 10, 0, a sum
    // of 25 gives level 1; a sum of 20 gives level 2, because the sum must exceed the threshold.
    // 0xFFFF marks an entry to skip and 0 accepts any sum.
    for (int32_t j = 0; j < 4; ++j) {
        const uint16_t threshold = ReadU16(row + CommitteeRow::kThresholds + 2 * j);
        if (threshold == 0xFFFF) continue;
        if (threshold == 0 || static_cast<int16_t>(threshold) < sum) {
            level = j;
            return;
        }
    }
}

// Level -1, as left by mUpdateLevel when no threshold was passed, yields 0 here and in the height
// and radius getters; it would otherwise index in front of the row's level fields.
int32_t stcLayoutPiece::mGetLevelValue() const {
    const uint8_t* row = PieceRow(*this);
    if (row == nullptr || level < 0 || level > 3) return 0;
    return ReadU16(row + CommitteeRow::kLevelWords + 2 * level);
}

float stcLayoutPiece::mGetLevelHeight() const {
    const uint8_t* row = PieceRow(*this);
    if (row == nullptr || level < 0 || level > 3) return 0.0f;
    // The byte is signed, so a height can be negative: 0xFF reads as -1.0.
    return static_cast<float>(static_cast<int8_t>(row[CommitteeRow::kHeights + level]));
}

int32_t stcLayoutPiece::mGetLevelRadius() const {
    const uint8_t* row = PieceRow(*this);
    if (row == nullptr || level < 0 || level > 3) return 0;
    return static_cast<int8_t>(row[CommitteeRow::kRadii + level]);
}

// Returns the skill id itself rather than a flag; callers test for nonzero. A piece with skill 0
// grants nothing.
int32_t stcLayoutPiece::mGrantsSkill(int32_t skill) const {
    return grantedSkill != 0 && grantedSkill == skill ? skill : 0;
}

// ------------------------------------------------------------------- groups

int32_t stcLayoutGroup::mGetCellCount() const { return Held(cellCount, kLayoutCellCapacity); }
int32_t stcLayoutGroup::mGetMemberCount() const { return Held(memberCount, kLayoutMemberCapacity); }
int32_t stcLayoutGroup::mGetCapacity() const { return Held(capacity, kLayoutMemberCapacity); }

// The turn is a parameter, separate from the group's own rotation, so an orientation can be
// examined without changing the group. The index i is not checked and must lie within cells.
stcLayoutCell stcLayoutGroup::mGetRotatedCell(int32_t i, int32_t turn) const {
    return gRotateLayoutOffset(cells[i].x, cells[i].y, turn);
}

// The stored cells stay unturned and relative; the grid position is worked out here from rotation
// and anchor. Moving or turning a group therefore needs no rewrite of its cells.
stcLayoutCell stcLayoutGroup::mGetGridCell(int32_t i) const {
    const stcLayoutCell turned = mGetRotatedCell(i, rotation);
    return {static_cast<int16_t>(anchor.x + turned.x), static_cast<int16_t>(anchor.y + turned.y)};
}

// A group that is not in use covers no cell, whatever its anchor and rotation still say.
bool stcLayoutGroup::mContainsCell(int32_t x, int32_t y) const {
    if (inUse == 0) return false;
    for (int32_t i = 0; i < mGetCellCount(); ++i) {
        const stcLayoutCell cell = mGetGridCell(i);
        if (cell.x == x && cell.y == y) return true;
    }
    return false;
}

// Cell 1 of the shape is the leader's place, the same index from which mRemark takes the leader. A
// rotation above 3 counts as unturned.
bool stcLayoutGroup::mIsLeaderCell(int32_t x, int32_t y) const {
    const stcLayoutCell turned = mGetRotatedCell(1, rotation > 3 ? 0 : rotation);
    return anchor.x + turned.x == x && anchor.y + turned.y == y;
}

// Reloads the relative cells from the group's row, so id must be set before the call. Clearing
// comes first so that no cell of an earlier shape survives; without a row the group ends with no
// cells. Shape cells beyond kLayoutCellCapacity are dropped.
void stcLayoutGroup::mRebuildShape() {
    std::memset(cells, 0, sizeof cells);
    std::memset(cellMarks, 0, sizeof cellMarks);
    cellCount = 0;
    markCount = 0;
    const uint8_t* row = gFindWorldPowerRow(id);
    if (row == nullptr) return;
    const int16_t shape = static_cast<int16_t>(ReadU16(row + WorldPowerRow::kShape));
    const int32_t count = g_AttackMapDataBase.mGetCellCount(shape);
    for (int32_t k = 0; k < count && cellCount < kLayoutCellCapacity; ++k) {
        const uint8_t* cell = g_AttackMapDataBase.mFindCell(shape, k);
        if (cell == nullptr) break;
        cells[cellCount] = {static_cast<int8_t>(cell[0]), static_cast<int8_t>(cell[1])};
        cellMarks[cellCount] = 1;
        ++cellCount;
        ++markCount;
    }
}

// Adds a roster character to both the member list and its own pair entries. Returns false with
// nothing changed for a character already listed, a full group or an index without a character.
bool stcLayoutGroup::mAddMember(int32_t rosterIndex) {
    const int32_t count = mGetMemberCount();
    for (int32_t i = 0; i < count; ++i) {
        if (members[i] == rosterIndex) return false;
    }
    if (count >= mGetCapacity()) return false;
    stcCharaRecord* record = Member(rosterIndex);
    if (record == nullptr) return false;
    // The value stored with the key is the character's place in the member list.
    // gRemoveLayoutGroupMember has to renumber it when it closes a gap.
    record->mAddPairEntry(id, count);
    members[count] = static_cast<uint8_t>(rosterIndex);
    memberCount = static_cast<uint8_t>(count + 1);
    // All members are synchronised, not just the new one. This also clears every member's bonus
    // block for the group, so leader bonuses have to be built again afterwards by
    // gRecalcLayoutBonuses.
    SyncMemberLeaders(*this);
    return true;
}

// Rebuilds membership from scratch out of who sits on the group's cells now. Members are added in
// cell order, so when the seated characters outnumber the capacity, those on the earlier cells get
// in. A group not in use ends up empty.
void stcLayoutGroup::mRemark() {
    // The old members' pair keys must go before the list is wiped, because the list is what tells
    // which characters carry this group's key.
    for (int32_t i = 0; i < mGetMemberCount(); ++i) {
        stcCharaRecord* record = Member(members[i]);
        if (members[i] != kNoLayoutMember && record != nullptr) record->mRemovePairKey(id);
    }
    memberCount = 0;
    std::memset(members, kNoLayoutMember, sizeof members);
    leader = kNoLayoutMember;
    if (inUse != 0) {
        for (int32_t i = 0; i < mGetCellCount(); ++i) {
            const stcLayoutCell cell = mGetGridCell(i);
            const stcPlacedSeat* seat = gFindSeatAt(cell.x, cell.y);
            if (seat == nullptr) continue;
            const int32_t r = RosterIndexOf(g_GameWork.mFindCharacterOnSeatType(seat->seatType));
            if (r == kNoLayoutMember) continue;
            // The leader is set before mAddMember so that the synchronisation inside it writes the
            // right leader bytes. With character 7 on cell 0 and 3 on cell 1, 7 first gets 255 as
            // leader; adding 3 then corrects 7's byte to 3, while 3 itself holds 255.
            if (i == 1) leader = static_cast<uint8_t>(r);
            mAddMember(r);
        }
    }
    const stcLayoutPiece* host = g_GameWork.baseLayout.mFindPieceOfGroup(id);
    // When the group's piece is committee 4, pending relations that no longer fit the group are
    // dropped. This needs the new member list, so it comes last.
    if (host != nullptr && host->id == kRelationCommittee) gDropPendingRelationsOutsideGroup(id);
}

// Takes a character out and closes the gap, keeping the order of the others. Returns false for a
// null group or a character not in the list.
bool gRemoveLayoutGroupMember(stcLayoutGroup* group, int32_t rosterIndex) {
    if (group == nullptr) return false;
    const int32_t count = group->mGetMemberCount();
    int32_t place = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (group->members[i] == rosterIndex) {
            place = i;
            break;
        }
    }
    if (place < 0) return false;
    if (stcCharaRecord* record = Member(rosterIndex)) record->mRemovePairKey(group->id);
    // Each character that moves up gets its new place written into its pair entry. Removing 3 from
    // 7, 3, 9 moves 9 to place 1, sets place 2 to 255 and leaves a count of 2.
    for (int32_t i = place; i + 1 < count; ++i) {
        group->members[i] = group->members[i + 1];
        if (stcCharaRecord* moved = Member(group->members[i])) moved->mSetValueOfKey(group->id, i);
    }
    group->members[count - 1] = kNoLayoutMember;
    group->memberCount = static_cast<uint8_t>(count - 1);
    // No successor is chosen. The synchronisation that follows then writes 255 as leader into the
    // remaining members' entries.
    if (group->leader == rosterIndex) group->leader = kNoLayoutMember;
    if (group->memberCount > 0) SyncMemberLeaders(*group);
    return true;
}

// ------------------------------------------------------------------- layout

int32_t stcBaseLayout::mGetPieceCount() const { return Held(pieceCount, kLayoutPieceCapacity); }

int32_t stcBaseLayout::mGetGroupCount() const { return Held(groupCount, kLayoutGroupCapacity); }

// Appends a piece that is not yet placed. Id 0, a full list and a committee without a row are
// ignored silently, so callers that need the piece should look it up afterwards.
void stcBaseLayout::mAddPiece(uint16_t committeeId) {
    if (committeeId == 0 || mGetPieceCount() >= kLayoutPieceCapacity) return;
    const uint8_t* row = gFindCommitteeRow(committeeId);
    if (row == nullptr) return;
    stcLayoutPiece& piece = pieces[mGetPieceCount()];
    std::memset(static_cast<void*>(&piece), 0, sizeof piece);
    piece.id = committeeId;
    CopyName(piece.name, row + CommitteeRow::kName, CommitteeRow::kNameSize);
    piece.grantedSkill = static_cast<int16_t>(ReadU16(row + CommitteeRow::kSkill));
    pieceCount = static_cast<int16_t>(mGetPieceCount() + 1);
}

// Appends an empty group built from its row, with the group's id in the key slot of the same
// index. A full layout or an unknown id leaves everything unchanged.
void stcBaseLayout::mAddGroup(int16_t groupId) {
    const int32_t count = mGetGroupCount();
    if (count >= kLayoutGroupCapacity) return;
    const uint8_t* row = gFindWorldPowerRow(groupId);
    if (row == nullptr) return;
    stcLayoutGroup& group = groups[count];
    std::memset(static_cast<void*>(&group), 0, sizeof group);
    // Zero is a valid roster index, so after zeroing the group the member places and the leader
    // must be set to 255. Otherwise roster character 0 would appear in every place.
    std::memset(group.members, kNoLayoutMember, sizeof group.members);
    group.leader = kNoLayoutMember;
    group.id = static_cast<uint16_t>(groupId);
    CopyName(group.name, row + WorldPowerRow::kName, WorldPowerRow::kNameSize);
    // The shape is looked up by the group's id, which is why the id is assigned first.
    group.mRebuildShape();
    const uint8_t capacity = row[WorldPowerRow::kCapacity];
    group.capacity = capacity > kLayoutMemberCapacity ? kLayoutMemberCapacity : capacity;
    keys[count] = static_cast<uint16_t>(groupId);
    groupCount = static_cast<int16_t>(count + 1);
}

stcLayoutPiece* stcBaseLayout::mGetPiece(int32_t i) {
    return i >= 0 && i < mGetPieceCount() ? &pieces[i] : nullptr;
}

const stcLayoutPiece* stcBaseLayout::mFindPiece(uint16_t id) const {
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        if (pieces[i].id == id) return &pieces[i];
    }
    return nullptr;
}

stcLayoutPiece* stcBaseLayout::mFindPiece(uint16_t id) {
    // Dropping const is valid because this overload is called on a layout the caller may already
    // modify; mFindGroup below does the same.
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

// Unlike mFindGroup this compares the full 32-bit id, so a value outside 0..65535 matches nothing
// instead of being cut to another group's id.
int32_t stcBaseLayout::mFindGroupIndex(int32_t groupId) const {
    for (int32_t i = 0; i < mGetGroupCount(); ++i) {
        if (groups[i].id == groupId) return i;
    }
    return -1;
}

// Goes from the piece to its committee row, to the group key in that row, to the group. Null when
// any step fails, as for a committee that names no group.
const stcLayoutGroup* stcBaseLayout::mFindGroupOfPiece(const stcLayoutPiece* piece) const {
    if (piece == nullptr) return nullptr;
    const int32_t key = PieceGroup(*piece);
    if (key <= 0) return nullptr;
    return mFindGroup(static_cast<uint16_t>(key));
}

stcLayoutPiece* stcBaseLayout::mFindPieceOfGroup(int32_t groupId) {
    // PieceGroup answers -1 for a piece without a group, so a search for -1 would match such a
    // piece if this test were missing.
    if (groupId <= 0) return nullptr;
    // The first piece naming the group is returned whether or not it is placed; callers that care
    // must test placed themselves.
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        if (PieceGroup(pieces[i]) == groupId) return &pieces[i];
    }
    return nullptr;
}

stcLayoutPiece* stcBaseLayout::mFindPieceAtCell(int32_t x, int32_t y) {
    stcLayoutCell cells[kShapeCellLimit];
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        stcLayoutPiece& piece = pieces[i];
        // An unplaced piece still has an anchor and a rotation, which would make it seem to cover
        // cells, so it is skipped.
        if (piece.placed == 0) continue;
        const int32_t n = gGetCommitteeCells(piece.id, piece.rotation, piece.anchor.x, piece.anchor.y, cells,
                                             kShapeCellLimit);
        for (int32_t c = 0; c < n; ++c) {
            if (cells[c].x == x && cells[c].y == y) return &piece;
        }
    }
    return nullptr;
}

// Searches backwards from committee to key slot: each slot's group is resolved to its piece and
// the piece's id compared. Unset slots hold 0, for which mFindPieceOfGroup returns null. The
// result points into keys, so writing through it changes the layout.
uint16_t* stcBaseLayout::mFindKeySlotOfPiece(uint16_t committeeId) {
    for (uint16_t& key : keys) {
        const stcLayoutPiece* piece = mFindPieceOfGroup(key);
        if (piece != nullptr && piece->id == committeeId) return &key;
    }
    return nullptr;
}

// Returns the first slot in key order whose group provides the skill, either through a member with
// a shared skill or through its piece, as GroupSkill decides.
uint16_t* stcBaseLayout::mFindKeySlotOfSkill(int32_t skill) {
    for (uint16_t& key : keys) {
        const stcLayoutGroup* group = mFindGroup(key);
        if (group != nullptr && GroupSkill(*this, *group, skill) != 0) return &key;
    }
    return nullptr;
}

int32_t stcBaseLayout::mGroupPieceGrantsSkill(int32_t groupId, int32_t skill) const {
    if (groupId <= 0 || mFindGroup(static_cast<uint16_t>(groupId)) == nullptr) return 0;
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        // The first piece naming the group gives the answer, even when that answer is 0; further
        // pieces with the same key are not asked.
        if (PieceGroup(pieces[i]) == groupId) return pieces[i].mGrantsSkill(skill);
    }
    return 0;
}

int32_t stcBaseLayout::mAnyGroupGrantsSkill(int32_t skill) const {
    for (int32_t i = 0; i < mGetGroupCount(); ++i) {
        const int32_t answer = mGroupPieceGrantsSkill(groups[i].id, skill);
        if (answer != 0) return answer;
    }
    return 0;
}

// A character receives a piece's skill by carrying the pair key of the piece's group. The result
// is the skill id, or 0 when no piece matches, and skill 0 is never granted. Whether the piece is
// placed is not tested here.
int32_t gPiecesGrantSkillToChara(const stcLayoutPiece* pieces, int32_t count, const stcCharaRecord* record,
                                 int32_t skill) {
    if (pieces == nullptr || record == nullptr || skill == 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const stcLayoutPiece& piece = pieces[i];
        if (piece.grantedSkill == 0 || piece.grantedSkill != skill) continue;
        const int32_t key = PieceGroup(piece);
        if (key > 0 && HasPairKey(*record, key)) return skill;
    }
    return 0;
}

int32_t stcBaseLayout::mCharaGetsPieceSkill(const stcCharaRecord* record, int32_t skill) const {
    return gPiecesGrantSkillToChara(pieces, mGetPieceCount(), record, skill);
}

// The value returned is the id passed in, or 0 when no piece grants it to the character; it is not
// a group key.
uint16_t stcBaseLayout::mFindPieceKeyOfChara(const stcCharaRecord* record, uint16_t id) const {
    return static_cast<uint16_t>(mCharaGetsPieceSkill(record, id));
}

int32_t stcBaseLayout::mSumCommitteeLeaderPassive(const stcCharaRecord* record, int32_t id) const {
    return gSumLeaderSkillValue(this, record, id);
}

// This layout plays no part in the answer: the links, seats and roster are read from g_GameWork.
int32_t stcBaseLayout::mCountOccupiedLinkedSeats(const stcCharaRecord* record) const {
    return gCountLinkedSeatsHeld(record);
}

int32_t stcBaseLayout::mCountCommitteeFellows(const stcCharaRecord* record) const {
    return gCountGroupFellows(this, record);
}

// ----------------------------------------------------------- groups by index

int32_t gGetLayoutGroupTotal(const stcBaseLayout* layout) { return layout->mGetGroupCount(); }

// The index is not checked, unlike in gGetLayoutGroup, so i must be in 0..gGetLayoutGroupTotal -
// 1.
int32_t gGetLayoutGroupId(const stcBaseLayout* layout, int32_t i) { return layout->groups[i].id; }

stcLayoutGroup* gGetLayoutGroup(stcBaseLayout* layout, int32_t i) {
    if (i < 0 || i >= layout->mGetGroupCount()) return nullptr;
    return &layout->groups[i];
}

// ------------------------------------------------------------------ key slots

uint16_t* gFindLayoutKey(stcBaseLayout* layout, uint16_t groupId) {
    for (uint16_t& key : layout->keys) {
        if (key == groupId) return &key;
    }
    return nullptr;
}

int32_t gGetLayoutKeyId(const uint16_t* keySlot) { return keySlot == nullptr ? 0 : *keySlot; }

// Compares the stored id, not the address, so a slot kept outside the layout works too. A slot
// holding 0 gives the index of the first unset key.
int32_t gGetLayoutKeyIndex(const uint16_t* keySlot) {
    if (keySlot == nullptr) return -1;
    for (int32_t i = 0; i < kLayoutKeyCount; ++i) {
        if (g_GameWork.baseLayout.keys[i] == *keySlot) return i;
    }
    return -1;
}

bool gIsLayoutKeySet(const uint16_t* keySlot) { return keySlot != nullptr && *keySlot != 0; }

uint16_t* gFindLayoutKeyOfRosterIndex(int32_t) { return nullptr; }

int32_t gGetLayoutGroupSpecial(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? kNoLayoutMember : group->leader;
}

// The index is checked against the size of the array, not the member count. mRemark and
// gRemoveLayoutGroupMember leave the freed places at 255, which reads as no member.
int32_t gGetLayoutGroupMember(const uint16_t* keySlot, int32_t i) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    if (group == nullptr || i < 0 || i >= kLayoutMemberCapacity) return kNoLayoutMember;
    return group->members[i];
}

int32_t gGetLayoutGroupCount(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? 0 : group->mGetMemberCount();
}

int32_t gGetLayoutGroupCountByKey(int32_t key) {
    // Keys are 16-bit; without the range test 65537 would be cut to 1 and answer for another
    // group.
    if (key <= 0 || key > 0xFFFF) return 0;
    return gGetLayoutGroupCount(gFindLayoutKey(&g_GameWork.baseLayout, static_cast<uint16_t>(key)));
}

// Gives 1 when the committee with this id is in the layout and placed, otherwise 0. The range test
// keeps a larger id from being cut to a different committee's.
int32_t gFacilityQuery(const stcBaseLayout* layout, int32_t id) {
    if (layout == nullptr || id <= 0 || id > 0xFFFF) return 0;
    const stcLayoutPiece* piece = layout->mFindPiece(static_cast<uint16_t>(id));
    return piece != nullptr && piece->placed != 0 ? 1 : 0;
}

// Returns the place in the member list, not a roster index. Not found is kNoLayoutMember, so test
// for that value and not for a negative one.
int32_t gFindLayoutGroupMember(const uint16_t* keySlot, int32_t rosterIndex) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    if (group == nullptr) return kNoLayoutMember;
    for (int32_t i = 0; i < group->mGetMemberCount(); ++i) {
        if (group->members[i] == rosterIndex) return i;
    }
    return kNoLayoutMember;
}

int32_t gGetLayoutGroupCapacity(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? 0 : group->mGetCapacity();
}

int32_t gGetLayoutGroupLevel(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? 0 : group->expansionLevel;
}

const char* gGetLayoutGroupText(const uint16_t* keySlot) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    const uint8_t* row = group == nullptr ? nullptr : gFindWorldPowerRow(group->id);
    // The text is returned as a pointer into the table row. The search for a terminator makes sure
    // that reading it as a string stops inside the field; a field without one gives an empty text.
    if (row == nullptr || std::memchr(row + WorldPowerRow::kText, 0, WorldPowerRow::kTextSize) == nullptr) return "";
    return reinterpret_cast<const char*>(row + WorldPowerRow::kText);
}

// The icon belongs to the committee piece that names the group, so a group without such a piece
// has icon 0.
int32_t gGetLayoutGroupIcon(const uint16_t* keySlot) {
    if (keySlot == nullptr) return 0;
    const stcLayoutPiece* piece = g_GameWork.baseLayout.mFindPieceOfGroup(*keySlot);
    const uint8_t* row = piece == nullptr ? nullptr : PieceRow(*piece);
    return row == nullptr ? 0 : row[CommitteeRow::kIcon];
}

// Returns a display name for the group: the committee's name from its table row when there is a
// terminated one, else the name held in the group, else an empty text. The pointer refers to the
// table or the layout and is not a copy.
const char* gFindLayoutGroupOfEntry(const uint16_t* keySlot) {
    if (keySlot == nullptr) return "";
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcLayoutPiece* piece = layout.mFindPieceOfGroup(*keySlot);
    const uint8_t* row = piece == nullptr ? nullptr : PieceRow(*piece);
    if (row != nullptr && std::memchr(row + CommitteeRow::kName, 0, CommitteeRow::kNameSize) != nullptr)
        return reinterpret_cast<const char*>(row + CommitteeRow::kName);
    const stcLayoutGroup* group = layout.mFindGroup(*keySlot);
    return group == nullptr ? "" : group->name;
}

// Writes the group's leader byte alone. The members' pair entries keep the former leader until the
// next synchronisation, and a later mRemark replaces this choice with the character on cell 1.
void gSetLayoutGroupLeader(const uint16_t* keySlot, int32_t rosterIndex) {
    if (stcLayoutGroup* group = MutableGroupOfSlot(keySlot)) group->leader = static_cast<uint8_t>(rosterIndex);
}

// Overwrites one place directly; neither the member count nor the pair entries of the characters
// involved are adjusted. mAddMember and gRemoveLayoutGroupMember keep those in step.
void gSetLayoutGroupMember(const uint16_t* keySlot, int32_t i, int32_t rosterIndex) {
    stcLayoutGroup* group = MutableGroupOfSlot(keySlot);
    if (group != nullptr && i >= 0 && i < kLayoutMemberCapacity) group->members[i] = static_cast<uint8_t>(rosterIndex);
}

// Capacity stops at kLayoutMemberCapacity, while expansionLevel rises on every call, so the level
// can go on counting after the group has stopped growing.
void gExpandLayoutGroup(const uint16_t* keySlot) {
    stcLayoutGroup* group = MutableGroupOfSlot(keySlot);
    if (group == nullptr) return;
    if (group->capacity < kLayoutMemberCapacity) ++group->capacity;
    ++group->expansionLevel;
}

void gRecalcLayoutGroupOfKey(const uint16_t* keySlot) { gRecalcLayoutGroupMembers(GroupOfSlot(keySlot)); }

// A positive answer may be a member's passive value or, when the piece provides the skill, the
// skill id. Treat it as a magnitude only if the source is known; gLayoutGroupHasSkill needs just
// nonzero.
int32_t gGetLayoutGroupSkill(const uint16_t* keySlot, int32_t skill) {
    const stcLayoutGroup* group = GroupOfSlot(keySlot);
    return group == nullptr ? 0 : GroupSkill(g_GameWork.baseLayout, *group, skill);
}

bool gLayoutGroupHasSkill(const uint16_t* keySlot, int32_t skill) { return gGetLayoutGroupSkill(keySlot, skill) != 0; }

// ----------------------------------------------------------------- membership

void gRecalcLayoutGroupMembers(const stcLayoutGroup* group) {
    if (group == nullptr) return;
    for (int32_t i = 0; i < group->mGetMemberCount(); ++i) {
        stcCharaRecord* record = Member(group->members[i]);
        if (group->members[i] != kNoLayoutMember && record != nullptr) gRecalcCharacter(record, 0, 0);
    }
}

void gRemarkAllLayoutGroups(stcBaseLayout* layout) {
    for (int32_t g = 0; g < layout->mGetGroupCount(); ++g) {
        // Remarking comes first, because the recalculation has to see the pair entries that
        // mRemark has just rewritten.
        layout->groups[g].mRemark();
        gRecalcLayoutGroupMembers(&layout->groups[g]);
    }
}

// Call this after the occupant of a seat changes: groups in use whose cells include the seat
// rebuild their members and recalculate them. Groups elsewhere are left alone.
void gRemarkGroupsAtSeat(const stcPlacedSeat* seat) {
    if (seat == nullptr) return;
    const int32_t cell = seat->mGetPackedPosition();
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        stcLayoutGroup& group = layout.groups[g];
        if (!group.mContainsCell(gLayoutCellX(cell), gLayoutCellY(cell))) continue;
        group.mRemark();
        gRecalcLayoutGroupMembers(&group);
    }
}

void gRecalcGroupsLedBy(const stcCharaRecord* record) {
    const int32_t r = RosterIndexOf(record);
    if (r == kNoLayoutMember) return;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        if (layout.groups[g].leader == r) gRecalcLayoutGroupMembers(&layout.groups[g]);
    }
}

// Rebuilds the bonus blocks of the leader of each group in use from the members' current stats.
// Member lists and leader bytes must be settled first, since RaiseLeaderBonuses finds the leaders
// through them.
void gRecalcLayoutBonuses(stcBaseLayout* layout) {
    for (int32_t g = 0; g < layout->mGetGroupCount(); ++g) {
        const stcLayoutGroup& group = layout->groups[g];
        stcCharaRecord* leader = Member(group.leader);
        if (group.inUse == 0 || group.leader == kNoLayoutMember || leader == nullptr) continue;
        // The whole set of blocks is cleared, not only this group's, so the loop below goes
        // through all the groups the leader has keys for. Without the clearing, a bonus could not
        // fall after a member's stat drops.
        leader->mClearPairBonuses();
        for (int32_t k = 0; k < PairCount(*leader); ++k) {
            const stcLayoutGroup* held = layout->mFindGroup(leader->pairKey[k]);
            if (held == nullptr) continue;
            for (int32_t i = 0; i < held->mGetMemberCount(); ++i) {
                const stcCharaRecord* member = Member(held->members[i]);
                if (held->members[i] != kNoLayoutMember && member != nullptr) RaiseLeaderBonuses(*member);
            }
        }
        // The leader is recalculated once its blocks are complete; doing it earlier would work
        // from partly raised values.
        gRecalcCharacter(leader, 0, 0);
    }
}

// Decides by the pair keys in the two records, not by where the characters sit, so it reflects the
// last time the groups were marked. gSeatsShareGroup answers from the cells instead.
bool gCharasShareCommittee(const stcCharaRecord* a, const stcCharaRecord* b) {
    if (a == nullptr || b == nullptr) return false;
    for (int32_t i = 0; i < PairCount(*a); ++i) {
        if (HasPairKey(*b, a->pairKey[i])) return true;
    }
    return false;
}

// True when one group in use covers both seats. Two seats that belong to different groups do not
// count, and it does not matter who sits on them.
bool gSeatsShareGroup(const stcBaseLayout* layout, const stcPlacedSeat* a, const stcPlacedSeat* b) {
    if (layout == nullptr || a == nullptr || b == nullptr) return false;
    const int32_t ca = a->mGetPackedPosition();
    const int32_t cb = b->mGetPackedPosition();
    for (int32_t g = 0; g < layout->mGetGroupCount(); ++g) {
        const stcLayoutGroup& group = layout->groups[g];
        if (group.mContainsCell(gLayoutCellX(ca), gLayoutCellY(ca)) &&
            group.mContainsCell(gLayoutCellX(cb), gLayoutCellY(cb)))
            return true;
    }
    return false;
}

int32_t gSumLeaderSkillValue(const stcBaseLayout* layout, const stcCharaRecord* record, int32_t skill) {
    if (layout == nullptr || record == nullptr) return 0;
    int32_t sum = 0;
    for (int32_t k = 0; k < PairCount(*record); ++k) {
        const stcLayoutGroup* group = layout->mFindGroup(record->pairKey[k]);
        // The leader is compared with byte4448 as the record's own roster index, so a character
        // gets nothing from a group it leads itself.
        if (group == nullptr || group->leader == kNoLayoutMember || group->leader == record->byte4448) continue;
        const stcCharaRecord* leader = Member(group->leader);
        // The sum runs per group: a leader worth 5 who leads two of the character's groups adds
        // 10.
        if (leader != nullptr) sum += leader->mGetPassiveSkillValue(skill, 0);
    }
    return sum;
}

// Counts the distinct other characters in the record's groups that pass mIsClass40Group. Someone
// who shares two groups with the record counts once.
int32_t gCountGroupFellows(const stcBaseLayout* layout, const stcCharaRecord* record) {
    if (layout == nullptr || record == nullptr) return 0;
    bool seen[kRosterCapacity] = {};
    int32_t count = 0;
    for (int32_t k = 0; k < PairCount(*record); ++k) {
        const stcLayoutGroup* group = layout->mFindGroup(record->pairKey[k]);
        if (group == nullptr) continue;
        for (int32_t i = 0; i < group->mGetMemberCount(); ++i) {
            const int32_t r = group->members[i];
            const stcCharaRecord* fellow = Member(r);
            // The null test must stay in front of seen[r]: Member returns null for 255 or an index
            // past the roster, and such an index would fall outside seen.
            if (fellow == nullptr || r == record->byte4448 || seen[r] || !fellow->mIsClass40Group()) continue;
            seen[r] = true;
            ++count;
        }
    }
    return count;
}

namespace {

// Calls visit(roster index, character) once for each character assigned to
// a group the record's pair keys name.
template <class Visit>
void ForEachPairGroupMember(const stcBaseLayout* layout, const stcCharaRecord* record, Visit visit) {
    if (layout == nullptr || record == nullptr) return;
    bool seen[kRosterCapacity] = {};
    for (int32_t k = 0; k < PairCount(*record); ++k) {
        const stcLayoutGroup* group = layout->mFindGroup(record->pairKey[k]);
        if (group == nullptr) continue;
        for (int32_t i = 0; i < group->mGetMemberCount(); ++i) {
            const int32_t r = group->members[i];
            const stcCharaRecord* member = Member(r);
            // As in gCountGroupFellows, the null test has to come before seen[r] is read, because
            // it filters out indices beyond the array.
            if (member == nullptr || seen[r]) continue;
            seen[r] = true;
            visit(r, *member);
        }
    }
}

}  // namespace

// The record itself is counted too when one of its groups lists it, and no class filter applies;
// both differ from gCountGroupFellows.
int32_t gCountPairGroupMembers(const stcBaseLayout* layout, const stcCharaRecord* record) {
    int32_t count = 0;
    ForEachPairGroupMember(layout, record, [&](int32_t, const stcCharaRecord&) { ++count; });
    return count;
}

int32_t gSumPairGroupSkillValue(const stcBaseLayout* layout, const stcCharaRecord* record, int32_t skill) {
    int64_t sum = 0;
    ForEachPairGroupMember(layout, record, [&](int32_t r, const stcCharaRecord& member) {
        // The record is left out by roster index as well as by address, so its roster entry is
        // also skipped when the caller passes a copy. Reading record here needs no null test,
        // since the visit is not reached for a null one.
        if (r != record->byte4448 && &member != record) sum += member.mGetPassiveSkillValue(skill, 0);
    });
    // Added up in 64 bits and limited at the end, so a large total stops at the 32-bit bounds
    // instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Finds a character who has the skill equipped and sits on a seat linked to the record's seat.
// Links are tried in order and, within a link, the roster in order, so the first link with a match
// decides. Null when the record has no valid seat.
const stcCharaRecord* gFindLinkedSeatHolder(const stcCharaRecord* record, int32_t skill) {
    if (record == nullptr) return nullptr;
    const int32_t seat = record->mGetSeatIndex();
    if (seat < 0 || seat >= kSeatCount) return nullptr;
    const stcPlacedSeat& own = g_GameWork.seats[seat];
    const int32_t links = own.cellCount < 4 ? own.cellCount : 4;
    const int32_t roster = Held(g_GameWork.rosterCount, kRosterCapacity);
    for (int32_t l = 0; l < links; ++l) {
        for (int32_t r = 0; r < roster; ++r) {
            const stcCharaRecord& other = g_GameWork.roster[r];
            bool equipped = false;
            for (uint16_t e : other.equippedPassive) equipped = equipped || e == skill;
            if (!equipped) continue;
            const int32_t otherSeat = other.mGetSeatIndex();
            // The links hold seat types, not seat indices, so the other character's seat has to be
            // resolved to its type before comparing.
            if (otherSeat >= 0 && otherSeat < kSeatCount && g_GameWork.seats[otherSeat].seatType == own.cells[l])
                return &other;
        }
    }
    return nullptr;
}

// Counts occupied links, not characters: with three links of which two have someone on them, the
// result is 2. At most four links are looked at.
int32_t gCountLinkedSeatsHeld(const stcCharaRecord* record) {
    if (record == nullptr) return 0;
    const int32_t seat = record->mGetSeatIndex();
    if (seat < 0 || seat >= kSeatCount) return 0;
    const stcPlacedSeat& own = g_GameWork.seats[seat];
    const int32_t links = own.cellCount < 4 ? own.cellCount : 4;
    const int32_t roster = Held(g_GameWork.rosterCount, kRosterCapacity);
    int32_t held = 0;
    for (int32_t l = 0; l < links; ++l) {
        for (int32_t r = 0; r < roster; ++r) {
            const int32_t other = g_GameWork.roster[r].mGetSeatIndex();
            if (other >= 0 && other < kSeatCount && g_GameWork.seats[other].seatType == own.cells[l]) {
                ++held;
                // One occupant is enough for a link; without the break, a second character on the
                // same seat type would count it twice.
                break;
            }
        }
    }
    return held;
}

// Differs from gCountUsableSeats by also leaving out seats that a piece covers. If 20 floor seats
// are usable and 6 of them lie under pieces, this gives 14.
int32_t gCountFreeSeats() {
    int32_t first = 0;
    int32_t end = 0;
    FloorSeats(&first, &end);
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i) {
        const stcPlacedSeat& seat = g_GameWork.seats[i];
        if (seat.seatType != 0 && !seat.mIsBlocked() && seat.mGetCoveringPiece() == 0 && seat.mIsUsable()) ++count;
    }
    return count;
}

int32_t gCountUsableSeats() {
    int32_t first = 0;
    int32_t end = 0;
    FloorSeats(&first, &end);
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i) {
        const stcPlacedSeat& seat = g_GameWork.seats[i];
        if (seat.seatType != 0 && !seat.mIsBlocked() && seat.mIsUsable()) ++count;
    }
    return count;
}

// --------------------------------------------------------------- seats, flags

void gRefreshSeats() {
    const uint32_t rows = g_SeatDat.mRows == nullptr ? 0u : g_SeatDat.mCount;
    for (uint32_t i = 0; i < rows && i < static_cast<uint32_t>(kSeatCount); ++i) g_GameWork.seats[i].mReset();
}

int32_t gFindFreeSeatIndex() { return gFindFreeFloorSeat(); }

void gUpdateLayoutFlags() {
    // Cleared first so that the flag of a piece no longer placed goes away. Of these, 4160, 4156
    // and 4157 are the ones the loop below can set again.
    for (int32_t flag : {4153, 4150, 4151, 4152, 4154, 4156, 4157, 4160}) gClearGameFlag(flag);
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        const stcLayoutPiece& piece = layout.pieces[i];
        if (piece.placed == 0) continue;
        if (piece.id == 15) gSetGameFlag(4160);
        if (piece.id == 27) gSetGameFlag(4156);
        if (piece.id == 25) gSetGameFlag(4157);
    }
    // Must come after the loop, because flag 4158 is derived from 4156. With piece 27 placed and
    // two guests, 4156 is set above and 4158 here.
    gRefreshTortureRoomFlag();
}

bool gIsTortureRoomOpen() { return gCheckGameFlag(4156) != 0 && g_GameWork.guestCount > 0; }

// Flag 4158 is a stored copy of gIsTortureRoomOpen, so this has to run again whenever flag 4156 or
// the guest count changes.
void gRefreshTortureRoomFlag() {
    if (gIsTortureRoomOpen()) {
        gSetGameFlag(4158);
    } else {
        gClearGameFlag(4158);
    }
}

// Builds the starting layout in dependent steps: clear, reset the seats, add the starting pieces
// with their flags, add the groups, then place.
void gInitNewGameBaseLayout(stcGameWork* work) {
    stcBaseLayout& layout = work->baseLayout;
    layout.mClear();
    gRefreshSeats();
    for (uint16_t committee : {1, 5, 28}) {
        layout.mAddPiece(committee);
        const uint8_t* row = gFindCommitteeRow(committee);
        if (row != nullptr) gSetGameFlag(static_cast<int16_t>(ReadU16(row + CommitteeRow::kFlag)));
    }
    const uint32_t rows = g_WorldPowerData.mRows == nullptr ? 0u : g_WorldPowerData.mCount;
    // Groups are added in table order, so if the table has more rows than the layout has room for,
    // the later rows are the ones mAddGroup turns away.
    for (uint32_t i = 0; i < rows; ++i) {
        const uint8_t* row = g_WorldPowerData.mRows[i].mBytes;
        layout.mAddGroup(static_cast<int16_t>(ReadU16(row + WorldPowerRow::kId)));
    }
    // Placing comes last, when both the pieces and the groups are in the layout.
    layout.mPlacePiece(1, gPackLayoutCell(6, 6), 0);
}

void gClearLayoutPieces(stcCommitteeBlock* block) {
    if (block == nullptr) return;
    std::memset(block->pieces, 0, sizeof block->pieces);
    block->pieceCount = 0;
    // Zero would name roster character 0, so the leaders are set to -1 after the pieces have been
    // zeroed.
    for (int16_t& leader : block->leaderRoster) leader = -1;
}

// Copies the shared layout's pieces into the block together with the leader of each piece's group.
// Entries past the new pieceCount are not touched, so readers must go by the count.
void gCopyLayoutPieces(stcCommitteeBlock* block) {
    if (block == nullptr) return;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const int32_t count = layout.mGetPieceCount();
    for (int32_t i = 0; i < count; ++i) {
        block->pieces[i] = layout.pieces[i];
        // Two kinds of none can result: -1 stays when no key leads to the piece, while a group
        // without a leader stores 255.
        block->leaderRoster[i] = -1;
        for (const uint16_t& key : layout.keys) {
            // Compared by address, so when several pieces name the same group, the leader goes to
            // the first of them, the one mFindPieceOfGroup returns. An unset key gives null and
            // matches no piece.
            if (layout.mFindPieceOfGroup(key) != &layout.pieces[i]) continue;
            const stcLayoutGroup* group = layout.mFindGroup(key);
            if (group != nullptr) block->leaderRoster[i] = group->leader;
            break;
        }
    }
    block->pieceCount = static_cast<int16_t>(count);
}

// Goes from piece to group and lists the map ids of the seats on the group's cells. A map id of 0
// is left out, so the list can be shorter than the cell count, and positions in it do not
// correspond to cell indices.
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

// Adds to *n and raises *m without setting them first, so the caller must initialise both; an
// early return leaves them unchanged. Neighbours with 603 values 5 and 3 add 8 to *n, whereas 604
// values 10 and 4 bring *m to 10, or leave it if it was already higher.
void gSumSeatNeighbourPassives(const stcCharaRecord* record, int64_t* n, int64_t* m) {
    if (record == nullptr || n == nullptr || m == nullptr) return;
    const int32_t seat = record->mGetSeatIndex();
    if (seat < 0 || seat >= kSeatCount) return;
    const stcPlacedSeat& own = g_GameWork.seats[seat];
    const int32_t links = own.cellCount < 4 ? own.cellCount : 4;
    const int32_t roster = Held(g_GameWork.rosterCount, kRosterCapacity);
    const bool kindTakesN = record->classKind == 1 || record->classKind == 11;
    for (int32_t l = 0; l < links; ++l) {
        for (int32_t r = 0; r < roster; ++r) {
            const stcCharaRecord& other = g_GameWork.roster[r];
            const int32_t otherSeat = other.mGetSeatIndex();
            if (otherSeat < 0 || otherSeat >= kSeatCount || g_GameWork.seats[otherSeat].seatType != own.cells[l])
                continue;
            const int64_t v603 = other.mGetPassiveSkillValue(603, 0);
            // Passive 603 counts for a record of class kind 1 or 11 only, and a value of 0 or
            // below adds nothing. Passive 604 below has no such condition.
            if (kindTakesN && v603 > 0) *n += v603;
            const int64_t v604 = other.mGetPassiveSkillValue(604, 0);
            if (v604 > *m) *m = v604;
            break;  // later characters on the same seat type are not looked at
        }
    }
}
