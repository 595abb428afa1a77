#pragma once
// The base layout as the game work saves it (14,436 bytes): the committee
// pieces, the groups they host and the group keys, the committee block a
// battle copies, the table-row offsets the layout reads, the packed layout
// cell and the placement codes. Records only: the rules over them are
// base_layout.h.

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

    // The committee row's movable byte is not 0 (false without a row).
    bool mIsMovable() const;
    // The level from the map values of the seats under the piece: the first
    // of the row's four thresholds (0xFFFF skipped) that is 0 or below the
    // sum; -1 when none.
    void mUpdateLevel();
    // The row's level word, height and radius at the piece's level; 0 at
    // level -1 or without a row.
    int32_t mGetLevelValue() const;
    float mGetLevelHeight() const;
    int32_t mGetLevelRadius() const;
    // The skill id when the piece grants it (not 0), else 0.
    int32_t mGrantsSkill(int32_t skill) const;
};
static_assert(sizeof(stcLayoutPiece) == 84 && offsetof(stcLayoutPiece, anchor) == 68);
static_assert(offsetof(stcLayoutPiece, rotation) == 72);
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
    // Cell i turned by the rotation (any value outside 0-3 leaves it).
    stcLayoutCell mGetRotatedCell(int32_t i, int32_t rotation) const;
    // (x, y) is cell 1 turned by the group's rotation (above 3: none) and
    // moved to the anchor.
    bool mIsLeaderCell(int32_t x, int32_t y) const;
    // Cells, marks and counts rebuilt from the WorldPower.dat row's shape.
    void mRebuildShape();
    // Adds a member (its pair entry, then every member's leader byte and
    // bonus block brought up to date); false when it is one already or the
    // group is full.
    bool mAddMember(int32_t rosterIndex);
    // Members rebuilt from the characters seated on the group's cells.
    void mRemark();
    // The member count and capacity held to the member list.
    int32_t mGetMemberCount() const;
    int32_t mGetCapacity() const;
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
    // the summed passive value of the leaders of the character's committees
    // (gSumLeaderSkillValue), the number of occupied seats linked to its seat
    // (gCountLinkedSeatsHeld) and the number of its fellow committee members
    // (gCountGroupFellows).
    int32_t mSumCommitteeLeaderPassive(const stcCharaRecord* record, int32_t id) const;
    int32_t mCountOccupiedLinkedSeats(const stcCharaRecord* record) const;
    int32_t mCountCommitteeFellows(const stcCharaRecord* record) const;

    // Every piece and group free, both counts and every key 0.
    void mClear();
    // Appends the committee as a piece that is not placed (nothing for id 0,
    // an id without a row or a full list).
    void mAddPiece(uint16_t committeeId);
    // Appends the WorldPower.dat row's group with its shape and capacity and
    // its key slot (nothing without a row or for a full list).
    void mAddGroup(int16_t groupId);
    stcLayoutPiece* mGetPiece(int32_t i);
    uint16_t mGetPieceId(int32_t i) const { return pieces[i].id; }
    // The first piece whose committee row names the group; null.
    stcLayoutPiece* mFindPieceOfGroup(int32_t groupId);
    // The first placed piece one of whose cells is (x, y); null.
    stcLayoutPiece* mFindPieceAtCell(int32_t x, int32_t y);
    int32_t mFindGroupIndex(int32_t groupId) const;
    uint16_t* mGetKeySlot(int32_t i) { return &keys[i]; }
    // The key slot whose first naming piece is this committee; null.
    uint16_t* mFindKeySlotOfPiece(uint16_t committeeId);
    // The first key slot whose group provides the skill; null.
    uint16_t* mFindKeySlotOfSkill(int32_t skill);
    // The skill id when the first piece naming the group grants it; 0.
    int32_t mGroupPieceGrantsSkill(int32_t groupId, int32_t skill) const;
    int32_t mAnyGroupGrantsSkill(int32_t skill) const;
    // The skill id when a piece grants it and the character's pair list
    // holds that piece's group; 0.
    int32_t mCharaGetsPieceSkill(const stcCharaRecord* record, int32_t skill) const;
    bool mCheckGroupsInUse() const { return true; }

    // Placing and taking off (base_layout_place.cpp). Nothing for a
    // committee that is not in the list. The callers run gUpdateLayoutFlags,
    // gRecalcLayoutBonuses and the field objects' rebuild after.
    void mPlacePiece(uint16_t committeeId, int32_t cell, int32_t rotation);
    void mRemovePiece(uint16_t committeeId);
    // Empties the group and takes it off the grid (members leave, are
    // recalculated and drop their pending relations).
    void mClearGroup(int32_t groupId);
    // The cell's seat exists, is usable and is held by this piece, which is
    // not placed or movable.
    bool mCanTakePieceAt(uint16_t committeeId, int32_t cell) const;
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

// ------------------------------------------------------------ table rows
// committee.dat (616-byte rows) fields: granted passive skill (s16) 0, unlock
// game flag (s16) 2, id 4, name 6 (128 bytes), icon number 134, shape id
// (s16, an AttackMap.dat area) 136, movable byte 138, four level words from
// 140, four level thresholds from 148 (0xFFFF none), four level heights (s8)
// from 156, four level radii (s8) from 160, group key (s8) 164; the three
// description lines of 128 bytes from 204.
namespace CommitteeRow {
inline constexpr size_t kSkill = 0, kFlag = 2, kId = 4, kName = 6, kNameSize = 128, kIcon = 134, kShape = 136;
inline constexpr size_t kMovable = 138, kLevelWords = 140, kThresholds = 148, kHeights = 156, kRadii = 160;
inline constexpr size_t kGroupKey = 164;
}  // namespace CommitteeRow
// WorldPower.dat (150-byte rows): id (s16) 0, name 2 (64 bytes), capacity
// 66, second text 68 (64 bytes), shape id (s16) 132.
namespace WorldPowerRow {
inline constexpr size_t kId = 0, kName = 2, kNameSize = 64, kCapacity = 66, kText = 68, kTextSize = 64;
inline constexpr size_t kShape = 132;
}  // namespace WorldPowerRow
// mskill.dat: the sharing byte (1: one member's skill counts for its group).
inline constexpr size_t kSkillDatSharing = 206;

// A cell value: x in the low 16 bits, y in the high 16 bits, both signed.
inline int32_t gPackLayoutCell(int32_t x, int32_t y) {
    return static_cast<int32_t>(static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu));
}
inline int32_t gLayoutCellX(int32_t cell) { return static_cast<int16_t>(cell & 0xFFFF); }
inline int32_t gLayoutCellY(int32_t cell) { return static_cast<int16_t>(static_cast<uint32_t>(cell) >> 16); }

// Placement (base_layout_place.cpp). Codes of gCheckPiecePlacement.
// Codes of gCheckPiecePlacement (base_layout_place.cpp).
inline constexpr uint32_t kPlaceSeatNotUsable = 0x80000001u;
inline constexpr uint32_t kPlaceNoSeat = 0x80000002u;
inline constexpr uint32_t kPlaceFixedPiece = 0x80000003u;
inline constexpr uint32_t kPlaceSameAnchor = 0x80000004u;
inline constexpr uint32_t kPlaceOverFixedPiece = 0x80000005u;
inline constexpr uint32_t kPlaceTooFewSeats = 0x80000006u;

struct stcPiecePose {
    uint16_t committeeId;
    int32_t rotation;
    int32_t x, y;
};
