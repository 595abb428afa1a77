#pragma once
// The base layout: the committee rooms (pieces) the player owns on the 32 x 32
// layout grid of the base floor, the groups they host and the group keys, as
// the game work saves them (14,436 bytes). One layout cell covers 2 x 2 map
// cells; the seat of a layout cell is the placed seat whose halved position is
// that cell.
//
// Every piece hosts one group (its committee row's group key, a WorldPower.dat
// id). Placing a piece covers the seats under its shape, and its group takes
// the same anchor and rotation: the characters seated on the group's cells
// become its members, the one on cell 1 its leader. Each member's pair list
// holds the group's key, the member's place in the list and the leader.
// Shapes are areas of AttackMap.dat; rotation r turns an offset (dx, dy) into
// (dx, dy), (dy, -dx), (-dx, -dy), (-dy, dx) for r = 0..3. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/base_layout_records.h"

struct stcCharaRecord;
struct stcGameWork;
struct stcPlacedSeat;

// The skill id when one of the count pieces grants it and the character's
// pair list holds the group of that piece's committee (committee.dat's group
// byte); else 0. The base layout's pieces and a group data record's alike.
int32_t gPiecesGrantSkillToChara(const stcLayoutPiece* pieces, int32_t count, const stcCharaRecord* record,
                                 int32_t skill);

// Clears the committee pieces of a block: every piece free, no pieces, no
// leaders.
void gClearLayoutPieces(stcCommitteeBlock* block);

// The committee row with the id, the WorldPower.dat row with the id; null.
const uint8_t* gFindCommitteeRow(uint16_t committeeId);
const uint8_t* gFindWorldPowerRow(int32_t groupId);
// The group key (WorldPower.dat id) of a committee; -1 when it has no row or
// names no group.
int32_t gGetCommitteeGroupKey(uint16_t committeeId);
// The cells of a committee's shape turned by the rotation and moved to the
// anchor, in shape order, at most `max`; returns how many.
int32_t gGetCommitteeCells(uint16_t committeeId, int32_t rotation, int32_t x, int32_t y, stcLayoutCell* out,
                           int32_t max);
// An offset (dx, dy) turned by rotation 0-3; any other rotation leaves it.
stcLayoutCell gRotateLayoutOffset(int32_t dx, int32_t dy, int32_t rotation);

// Groups by index and through key slots of the game's layout.
int32_t gGetLayoutGroupTotal(const stcBaseLayout* layout);
int32_t gGetLayoutGroupId(const stcBaseLayout* layout, int32_t i);
// Group i, or null when i is negative or not below the count.
stcLayoutGroup* gGetLayoutGroup(stcBaseLayout* layout, int32_t i);
// The first of the 64 key slots holding the id; null.
uint16_t* gFindLayoutKey(stcBaseLayout* layout, uint16_t groupId);
// The group fields through a key slot (the group of the game's layout with
// the slot's id): 255 (count 0) when there is none.
int32_t gGetLayoutGroupSpecial(const uint16_t* keySlot);
int32_t gGetLayoutGroupMember(const uint16_t* keySlot, int32_t i);
int32_t gGetLayoutGroupCount(const uint16_t* keySlot);
// The member count of the game layout's group whose key slot holds the key
// (0 when no slot does).
int32_t gGetLayoutGroupCountByKey(int32_t key);
// The base field's facility query: 1 when the layout holds a placed piece
// of that id (the facility is built), else 0; 0 for a null layout or an id
// outside 1-65535. Piece 716 lifts the field walker's jump.
int32_t gFacilityQuery(const stcBaseLayout* layout, int32_t id);
// The place of a roster index in the member list, 255 when absent.
int32_t gFindLayoutGroupMember(const uint16_t* keySlot, int32_t rosterIndex);
// True when some key of a's pair list is a key of b's pair list.
bool gCharasShareCommittee(const stcCharaRecord* a, const stcCharaRecord* b);

int32_t gGetLayoutKeyId(const uint16_t* keySlot);
// The slot's id's index among the game layout's keys; -1.
int32_t gGetLayoutKeyIndex(const uint16_t* keySlot);
bool gIsLayoutKeySet(const uint16_t* keySlot);
// Always null: no seat names a committee by its roster index.
uint16_t* gFindLayoutKeyOfRosterIndex(int32_t rosterIndex);
int32_t gGetLayoutGroupCapacity(const uint16_t* keySlot);
int32_t gGetLayoutGroupLevel(const uint16_t* keySlot);
// The group row's second text; "" without a group or row.
const char* gGetLayoutGroupText(const uint16_t* keySlot);
// The icon number of the committee hosting the group; 0.
int32_t gGetLayoutGroupIcon(const uint16_t* keySlot);
// The name shown for the group: the hosting committee row's, else its own.
const char* gFindLayoutGroupOfEntry(const uint16_t* keySlot);
void gSetLayoutGroupLeader(const uint16_t* keySlot, int32_t rosterIndex);
void gSetLayoutGroupMember(const uint16_t* keySlot, int32_t i, int32_t rosterIndex);
// Capacity and expansion level one higher (the capacity never past 15).
void gExpandLayoutGroup(const uint16_t* keySlot);
void gRecalcLayoutGroupOfKey(const uint16_t* keySlot);
// A member's value of the skill when the skill is shared and a member has
// it; else the skill id when the hosting piece grants it; else 0.
int32_t gGetLayoutGroupSkill(const uint16_t* keySlot, int32_t skill);
bool gLayoutGroupHasSkill(const uint16_t* keySlot, int32_t skill);

// Membership.
// Removes a member (its pair entry; those after it move up and learn their
// place); false when it is none.
bool gRemoveLayoutGroupMember(stcLayoutGroup* group, int32_t rosterIndex);
// Each group covering the seat's layout cell is re-marked and recalculated.
void gRemarkGroupsAtSeat(const stcPlacedSeat* seat);
void gRecalcLayoutGroupMembers(const stcLayoutGroup* group);
void gRecalcGroupsLedBy(const stcCharaRecord* record);
// Every in-use group's leader takes, value by value, the best values of
// the members of every group it holds a key of.
void gRecalcLayoutBonuses(stcBaseLayout* layout);
// One in-use group holds the layout cells of both seats.
bool gSeatsShareGroup(const stcBaseLayout* layout, const stcPlacedSeat* a, const stcPlacedSeat* b);
int32_t gSumLeaderSkillValue(const stcBaseLayout* layout, const stcCharaRecord* record, int32_t skill);
int32_t gCountGroupFellows(const stcBaseLayout* layout, const stcCharaRecord* record);
// What the skill list reads of the layout groups that the character's pair
// keys name: the characters assigned to them, each counted once (the
// character itself among them), and the summed passive value of the skill
// over those characters other than the character itself.
int32_t gCountPairGroupMembers(const stcBaseLayout* layout, const stcCharaRecord* record);
int32_t gSumPairGroupSkillValue(const stcBaseLayout* layout, const stcCharaRecord* record, int32_t skill);
// The first roster character (in roster order) that has the passive skill
// equipped and holds a seat linked to the character's seat, the linked
// seats taken in their order; null when none does.
const stcCharaRecord* gFindLinkedSeatHolder(const stcCharaRecord* record, int32_t skill);
int32_t gCountLinkedSeatsHeld(const stcCharaRecord* record);
// The current floor's seats with a type, not blocked, covered by no piece
// and usable; the same without the covering test.
int32_t gCountFreeSeats();
int32_t gCountUsableSeats();
// Game flags 4150-4160 of the placed committees.
void gUpdateLayoutFlags();
// The torture room exists: game flag 4156 (the piece of committee 27 is
// placed) and a guest in the guest list; game flag 4158 mirrors it.
bool gIsTortureRoomOpen();
void gRefreshTortureRoomFlag();
// The new game's layout: cleared, seats refreshed, committees 1, 5 and 28
// with their unlock flags, a group per WorldPower.dat row, committee 1
// placed at (6, 6).
void gInitNewGameBaseLayout(stcGameWork* work);
// The piece list with each piece's group leader into an editor's block.
void gCopyLayoutPieces(stcCommitteeBlock* block);

// 1 when the piece may stand at the cell with the rotation; else 0 with the
// code written through `code` when it is not null. Nothing changes.
int32_t gCheckPiecePlacement(const stcBaseLayout* layout, uint16_t committeeId, int32_t cell, int32_t rotation,
                             uint32_t* code);
bool gPiecesOverlap(const stcPiecePose& first, const stcPiecePose& second);
bool gCanSeatJoinGroup(const stcBaseLayout* layout, int32_t groupId, int32_t cell);
void gJoinGroupAtSeat(stcBaseLayout* layout, int32_t groupId, int32_t cell);

// The seat-neighbour terms of the recalculation: for each seat type the
// record's placed seat links (at most four, in order), the first roster
// character seated on a seat of that type adds its positive passive 603 to
// N (records of kind 1 and 11 only) and raises M to its passive 604 when
// larger. Nothing for a record without a seat in 0..255.
void gSumSeatNeighbourPassives(const stcCharaRecord* record, int64_t* n, int64_t* m);

// Every placed seat usable and not blocked.
void gRefreshSeats();
// Every group re-marked from the seats, its members recalculated.
void gRemarkAllLayoutGroups(stcBaseLayout* layout);
// The free seat of the current floor that a new roster character takes
// (absolute index, -1 none: gFindFreeFloorSeat).
int32_t gFindFreeSeatIndex();

// For each cell of the group that the piece's committee hosts, the map id of
// the seat on that cell when there is one and the id is not 0, up to `max`
// ids; returns how many were written.
int32_t gListPieceSeatMapIds(uint16_t pieceId, uint16_t* out, int32_t max);
