#pragma once
// The base layout: the committee rooms (pieces) the player owns on the 32 x 32
// layout grid of the base floor, the groups they host and the group keys, as
// the game work saves them (14,436 bytes). One layout cell covers 2 x 2 map
// cells; the seat of a layout cell is the placed seat whose halved position is
// that cell.
//
// Least form until the base field is built: the record, its lookups and the
// group fields the game data reads. Placing pieces, re-marking members and
// the group bonuses belong to the base field; where the game data needs one
// of its answers (a committee's group, the free seat, the re-marking), a hook
// stands in with the neutral answer.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;

inline constexpr int32_t kLayoutPieceCapacity = 48;
inline constexpr int32_t kLayoutGroupCapacity = 48;
inline constexpr int32_t kLayoutKeyCount = 64;
inline constexpr int32_t kLayoutCellCapacity = 16;
inline constexpr int32_t kLayoutMemberCapacity = 15;
inline constexpr uint8_t kNoLayoutMember = 255;

struct stcLayoutCell {
    int16_t x;
    int16_t y;
};
static_assert(sizeof(stcLayoutCell) == 4);

// A committee room (committee.dat row) the player owns.
struct stcLayoutPiece {
    uint16_t id;  // 0 in a free entry
    char name[64];
    uint8_t placed;
    uint8_t mPad67[1];
    stcLayoutCell anchor;
    int32_t rotation;  // 0-3
    int16_t grantedSkill;
    uint8_t mPad78[2];
    int32_t level;  // -1 none, else 0-3
};
static_assert(sizeof(stcLayoutPiece) == 84 && offsetof(stcLayoutPiece, anchor) == 68);
static_assert(offsetof(stcLayoutPiece, grantedSkill) == 76 && offsetof(stcLayoutPiece, level) == 80);

// A group (WorldPower.dat row): its shape, members and leader.
struct stcLayoutGroup {
    uint16_t id;
    char name[64];
    uint8_t inUse;
    uint8_t mPad67[1];
    stcLayoutCell anchor;
    uint8_t rotation;  // 0-3, the hosting piece's
    uint8_t reservedFlag;
    uint8_t seatCount;
    uint8_t mPad75[1];
    int16_t reserved76;
    stcLayoutCell cells[16];  // offsets from the anchor at rotation 0
    int16_t cellCount;
    uint8_t cellMarks[16];
    int16_t markCount;
    uint8_t memberCount;
    uint8_t capacity;
    uint8_t members[15];  // roster indices, 255 empty
    uint8_t leader;       // 255 none
    uint8_t expansionLevel;
    uint8_t reserved181[33];

    // Cells in use, held to the shape's 16.
    int32_t mGetCellCount() const;
    // Cell i turned by the group's rotation and moved to its anchor.
    stcLayoutCell mGetGridCell(int32_t i) const;
    // True while in use and one of its cells on the grid is (x, y).
    bool mContainsCell(int32_t x, int32_t y) const;
};
static_assert(sizeof(stcLayoutGroup) == 214 && offsetof(stcLayoutGroup, cells) == 78);
static_assert(offsetof(stcLayoutGroup, cellCount) == 142 && offsetof(stcLayoutGroup, memberCount) == 162);
static_assert(offsetof(stcLayoutGroup, members) == 164 && offsetof(stcLayoutGroup, leader) == 179);

struct stcBaseLayout {
    stcLayoutPiece pieces[48];
    int16_t pieceCount;
    stcLayoutGroup groups[48];
    int16_t groupCount;
    uint16_t keys[64];  // key slot i: the id of group i, 0 free

    // Counts held to their arrays (a damaged image may hold any value).
    int32_t mGetPieceCount() const;
    int32_t mGetGroupCount() const;
    // The piece with this committee id among those in use; null.
    stcLayoutPiece* mFindPiece(uint16_t id);
    const stcLayoutPiece* mFindPiece(uint16_t id) const;
    stcLayoutGroup* mFindGroup(uint16_t groupId);
    const stcLayoutGroup* mFindGroup(uint16_t groupId) const;
    // The group the piece's committee hosts; null when its committee names
    // none or no group has that id.
    const stcLayoutGroup* mFindGroupOfPiece(const stcLayoutPiece* piece) const;
    // The id when a piece of the list (placed or not) grants it and the
    // character's pair keys hold the group of the piece's committee; else 0.
    uint16_t mFindPieceKeyOfChara(const stcCharaRecord* record, uint16_t id) const;

    // What the character recalculation reads of the committees and seats:
    // the summed passive value of the leaders of the character's committees,
    // the number of occupied seats linked to its seat and the number of its
    // fellow committee members. Stand-in until the base field's committees
    // and seats are built (each answers 0).
    int32_t mSumCommitteeLeaderPassive(const stcCharaRecord* record, int32_t id) const;
    int32_t mCountOccupiedLinkedSeats(const stcCharaRecord* record) const;
    int32_t mCountCommitteeFellows(const stcCharaRecord* record) const;
};
static_assert(sizeof(stcBaseLayout) == 14436 && offsetof(stcBaseLayout, groups) == 4034);
static_assert(offsetof(stcBaseLayout, groupCount) == 14306 && offsetof(stcBaseLayout, keys) == 14308);

// A side's committee block, copied whole for a battle (the first 4,132
// bytes of a base layout, or an edited map record's): the 48 committee
// pieces, their count and the roster index of each piece's leader.
struct stcCommitteeBlock {
    stcLayoutPiece pieces[kLayoutPieceCapacity];
    int16_t pieceCount;
    int16_t leaderRoster[kLayoutPieceCapacity];
    uint8_t unread[2];
};
static_assert(sizeof(stcCommitteeBlock) == 4132 && offsetof(stcCommitteeBlock, pieceCount) == 4032);
static_assert(offsetof(stcCommitteeBlock, leaderRoster) == 4034);

// Clears the committee pieces of a block: every piece free, no pieces, no
// leaders.
void gClearLayoutPieces(stcCommitteeBlock* block);

// The group key (WorldPower.dat id) of a committee; -1 when it hosts none.
// The base field installs its reader of the committee rows; until then no
// committee hosts a group.
// Stand-in until the base field is built.
extern int32_t (*g_CommitteeGroupKey)(uint16_t committeeId);

// Groups by index and through key slots of the game's layout.
int32_t gGetLayoutGroupTotal(const stcBaseLayout* layout);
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
// The place of a roster index in the member list, 255 when absent.
int32_t gFindLayoutGroupMember(const uint16_t* keySlot, int32_t rosterIndex);
// True when some key of a's pair list is a key of b's pair list.
bool gCharasShareCommittee(const stcCharaRecord* a, const stcCharaRecord* b);

// The seat-neighbour terms of the recalculation: the sum N of passive 603
// of the first roster character on each seat type linked to the record's
// seat (for kind 1 and 11 records) and the largest M of their passive 604.
// Stand-in until the base field's seat records are built: no seat lists a
// linked type (N and M stay 0).
void gSumSeatNeighbourPassives(const stcCharaRecord* record, int64_t* n, int64_t* m);
// Adds a tenth of the base stats of fallen fellow committee members to the
// eight values. Stand-in until the base field's committees are built
// (nothing is added).
void gAddFallenCommitteeStats(const stcCharaRecord* record, int64_t values[8]);

// The base field's work on seats and members, through hooks it installs
// (none: nothing is done): the placed seats refreshed from the layout; every
// group re-marked from the seats after the roster changed; the free seat of
// the current floor that a new roster character takes (absolute index, -1
// none; without a hook the rule of gFindFreeFloorSeat).
// Stand-in until the base field is built.
extern void (*g_RefreshSeatsHook)();
extern void (*g_RemarkAllLayoutGroupsHook)(stcBaseLayout* layout);
extern int32_t (*g_FindFreeSeatIndexHook)();
void gRefreshSeats();
void gRemarkAllLayoutGroups(stcBaseLayout* layout);
int32_t gFindFreeSeatIndex();

// For each cell of the group that the piece's committee hosts, the map id of
// the seat on that cell when there is one and the id is not 0, up to `max`
// ids; returns how many were written.
int32_t gListPieceSeatMapIds(uint16_t pieceId, uint16_t* out, int32_t max);
