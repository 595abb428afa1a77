#pragma once
// The battle's group data: for each of two sides, the committee pieces of
// its base layout (or of a played edited map) copied into one record, with
// the side's battle units enrolled as members, so that the rules can ask
// which units share a committee, who leads a piece and which special value
// a piece carries. Built when a map's units are placed and read through the
// battle. Pieces and member slots are indexed from 0; callers pass a piece
// below the piece count and a slot below that piece's member count. Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/base_layout_records.h"

struct stcCharaRecord;

inline constexpr int32_t kGroupDataRecords = 2;
inline constexpr int32_t kGroupMemberCapacity = 32;
inline constexpr int32_t kGroupKeyCapacity = 1024;

struct stcGroupData {
    stcCommitteeBlock block;
    // Per member: 1 taking part, 2 and 0 set by the rules.
    uint8_t memberStates[kGroupMemberCapacity];
    int16_t memberKeys[kGroupMemberCapacity];  // the unit-side key naming a member
    int16_t memberIds[kGroupMemberCapacity];   // the member's character number
    int16_t memberCount;
    int16_t pieceLeaderIds[kLayoutPieceCapacity];
    int16_t pieceMembers[kLayoutPieceCapacity][kGroupMemberCapacity];
    // The member state byte of each piece member (members never move).
    uint8_t* pieceMemberStates[kLayoutPieceCapacity][kGroupMemberCapacity];
    int16_t pieceMemberCounts[kLayoutPieceCapacity];
    // The edited map record whose characters the record describes.
    const void* owner;
    uint16_t keys[kGroupKeyCapacity];
    int16_t keyCount;
};
static_assert(sizeof(stcGroupData) == 21912);
static_assert(offsetof(stcGroupData, memberStates) == 4132);

extern stcGroupData g_GroupData[kGroupDataRecords];

// Record n (0 or 1), null for another n.
stcGroupData* gGetGroupData(int32_t n);

void gClearGroupData(stcGroupData* group);
void gCopyGroupCommitteeBlock(stcGroupData* group, const stcCommitteeBlock* source);
void gSetGroupOwner(stcGroupData* group, const void* record);
const void* gGetGroupOwner(const stcGroupData* group);
// Enrols a member (nothing once 32 are enrolled): it leads the pieces whose
// leader roster index is the record's, and joins the first piece of each of
// its committee keys that has room.
void gAddGroupMember(stcGroupData* group, int32_t key, int32_t id, const stcCharaRecord* record);
// The first member with the key gets state 2 / state 0.
void gSetGroupEntryState2(stcGroupData* group, int32_t key);
void gClearGroupEntryState(stcGroupData* group, int32_t key);
// The id of the first member with the key, -1 none.
int32_t gFindMemberIdByKey(const stcGroupData* group, int32_t key);
int32_t gGetPieceMemberId(const stcGroupData* group, int32_t piece, int32_t n);
// The key of the member whose id is member n of the piece, -1 none.
int32_t gGetPieceMemberKey(const stcGroupData* group, int32_t piece, int32_t n);
int32_t gGetPieceLeaderId(const stcGroupData* group, int32_t piece);
int32_t gGetPieceMemberCount(const stcGroupData* group, int32_t piece);
bool gIsPieceMemberStateZero(const stcGroupData* group, int32_t piece, int32_t n);
bool gIsPieceMemberState1(const stcGroupData* group, int32_t piece, int32_t n);
// The first piece whose committee's kind (the committee row's group byte,
// read through gGetCommitteeGroupKey) equals kind; -1 none. Pieces whose
// committee has no row are skipped.
int32_t gFindPieceByCommitteeKind(const stcGroupData* group, int32_t kind);
// value when the piece's special value is not 0 and equals it, else 0.
int32_t gGetPieceSpecialValue(const stcGroupData* group, int32_t piece, int32_t value);
// The id when a piece of the record grants it to the character (the
// piece's committee group among the character's pair keys), else 0; 0 for
// no record.
uint16_t gFindGroupPieceKeyOfChara(const stcGroupData* group, const stcCharaRecord* record, uint16_t id);
// Adds the key unless present or 1024 are held.
void gAddGroupKey(stcGroupData* group, int32_t key);
bool gHasGroupKey(const stcGroupData* group, int32_t key);
