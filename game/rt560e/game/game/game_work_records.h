#pragma once
// The sub-records of the game work, each a fixed piece of the saved image.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/game/base_layout_records.h"

inline constexpr int32_t kGuestCapacity = 16;
inline constexpr int32_t kGuestIdCapacity = 32;
inline constexpr int32_t kListedItemCapacity = 16;
inline constexpr int32_t kMapRecordCount = 500;
inline constexpr int32_t kSearchedMapRecordCount = 400;
inline constexpr int32_t kSeatCount = 256;
inline constexpr int32_t kRosterCapacity = 64;
inline constexpr int32_t kBagCapacity = 64;
inline constexpr int32_t kWarehouseCapacity = 999;
inline constexpr int32_t kCharas2Capacity = 64;
inline constexpr int32_t kUnlockedClassCapacity = 294;
inline constexpr int32_t kShipPartCapacity = 300;  // 16-byte entries of the ship block
inline constexpr int32_t kItemOfferCapacity = 16;
inline constexpr int32_t kPirateCrewCount = 3;
inline constexpr int32_t kPirateCrewSize = 15;
inline constexpr int32_t kEditedMapCount = 3;
inline constexpr int32_t kEditedMapUnitCount = 15;
inline constexpr int32_t kOptionByteCount = 33;

// One guest: its key, the negotiation ids it has met with a value each, and
// its character.
struct stcGuestRecord {
    uint16_t key;
    uint16_t ids[32];
    uint8_t values[32];
    uint8_t idCount;
    uint8_t mPad99[5];
    stcCharaRecord chara;

    stcGuestRecord& operator=(const stcGuestRecord& other);
    // Raises the id's value, or appends the id with value 1 while there is
    // room.
    void mNoteId(uint16_t id);
    // 0 or 2 for a met id whose row gives a limit; else 1 when the row's
    // threshold lies below the SP percentage, 0 otherwise.
    int32_t mTestNegotiation(uint16_t id) const;
    // Current SP changes by percent x maximum SP / 100 (at least 1 in the
    // direction of the sign when that rounds to 0), held to 0..maximum SP
    // (game_lookups.cpp).
    void mChangeSp(int32_t percent);
    // Current HP changes by percent x maximum HP / 100 (at least 1 point in
    // the direction of the sign when that rounds to 0), held to 0..maximum
    // HP (game_lookups.cpp).
    void mChangeHpPercent(int32_t percent);
};
static_assert(sizeof(stcGuestRecord) == 10344 && offsetof(stcGuestRecord, chara) == 104);
static_assert(offsetof(stcGuestRecord, values) == 66 && offsetof(stcGuestRecord, idCount) == 98);

// One entry of the listed-item list.
struct stcItemSlot536 {
    uint32_t value0;  // kind
    uint32_t value4;
    uint16_t mapId;
    uint8_t mPad10[6];
    stcItemWork item;
    uint16_t flagOnRemove;
    uint16_t heldFlag;
    int16_t word532;  // -1 in an empty entry
    uint8_t mPad534[2];

    stcItemSlot536& operator=(const stcItemSlot536& other);
    void mClear();
};
static_assert(sizeof(stcItemSlot536) == 536 && offsetof(stcItemSlot536, item) == 16);
static_assert(offsetof(stcItemSlot536, flagOnRemove) == 528 && offsetof(stcItemSlot536, word532) == 532);

// The listed-item list: its count, then 16 entries.
struct stcListedItemList {
    uint8_t listedItemCount;
    uint8_t mPad1[7];
    stcItemSlot536 listedItems[16];

    stcListedItemList& operator=(const stcListedItemList& other);
};
static_assert(sizeof(stcListedItemList) == 8584 && offsetof(stcListedItemList, listedItems) == 8);

// One map the player can reach.
struct stcMapRecord {
    uint8_t bytes0[10];
    uint8_t cornerColours[16];  // red, green, blue, alpha of corners 0-3
    uint8_t bytes26[2];
    uint8_t reached;  // non-zero once the map was entered (made the current map)
    uint8_t bytes29[19];
    uint16_t value48;  // non-zero: done
    uint8_t bytes50[2];
    uint16_t mapId;  // area x 100 + floor
    uint8_t bytes54[2];
    uint16_t value56;  // unlock game flag, 0 never listed
    uint8_t bytes58[64];  // the name, UTF-8, at most 62 bytes
    uint8_t active;
    uint8_t bytes123[41];
};
static_assert(sizeof(stcMapRecord) == 164 && offsetof(stcMapRecord, value48) == 48);
static_assert(offsetof(stcMapRecord, reached) == 28);
static_assert(offsetof(stcMapRecord, mapId) == 52 && offsetof(stcMapRecord, value56) == 56);
static_assert(offsetof(stcMapRecord, bytes58) == 58 && offsetof(stcMapRecord, active) == 122);

// One placed seat, as filled from a seat.dat row.
struct stcPlacedSeat {
    uint8_t taken;
    char name[64];
    uint8_t mPad65[1];
    uint16_t seatType;  // the seat.dat row id, 0 empty
    uint16_t value68;
    uint8_t value70;
    uint8_t mPad71[1];
    uint16_t value72;
    uint16_t cellCount;
    int16_t cells[4];
    int16_t x;
    int16_t z;
    uint16_t value88;
    uint16_t value90;
    int16_t value92;
    uint8_t flag94;
    uint8_t flag95;
    uint8_t flag96;
    uint8_t bytes97[3];

    // (z / 2) << 16 with x / 2 in the low 16 bits.
    int32_t mGetPackedPosition() const;
    void mClearPlacement() {
        value68 = 0;
        value70 = 0;
        value72 = 0;
        value90 = 0;
    }
    bool mIsUsed() const { return seatType != 0; }
    bool mIsTaken() const { return taken != 0; }
    void mSetAvailable() {
        flag94 = 0;
        flag95 = 1;
    }
    bool mIsAvailable() const { return seatType != 0 && flag94 == 0 && flag96 == 0 && flag95 != 0; }
    uint8_t mGetFlag94() const { return flag94; }
    uint8_t mGetFlag95() const { return flag95; }
    bool mHasFlag96() const { return flag96 != 0; }

    // The base layout's view: byte 94 blocked, byte 95 usable, bytes 96-97
    // the id of the committee piece covering the seat (0 none).
    bool mIsBlocked() const { return flag94 != 0; }
    bool mIsUsable() const { return flag95 != 0; }
    uint16_t mGetCoveringPiece() const { return static_cast<uint16_t>(flag96 | bytes97[0] << 8); }
    void mSetCoveringPiece(uint16_t id) {
        flag96 = static_cast<uint8_t>(id & 0xFF);
        bytes97[0] = static_cast<uint8_t>(id >> 8);
    }
    // Usable and not blocked.
    void mReset() { mSetAvailable(); }
};
static_assert(sizeof(stcPlacedSeat) == 100 && offsetof(stcPlacedSeat, seatType) == 66);
static_assert(offsetof(stcPlacedSeat, cells) == 76 && offsetof(stcPlacedSeat, x) == 84);
static_assert(offsetof(stcPlacedSeat, value92) == 92 && offsetof(stcPlacedSeat, flag94) == 94);

// Four item records.
struct stcItemSet {
    stcItemWork items[4];
};
static_assert(sizeof(stcItemSet) == 2048);

// A stored map of the map editor: the game work holds three (a slot holds a
// map while its start marker's present byte is set), and the editor works on
// one more. Offsets are those of the saved image; the unlisted bytes are 0
// as the editor stores them, and are copied with the rest.
inline constexpr int32_t kEditedMapParts = 64;
inline constexpr int32_t kEditedMapObjects = 32;
inline constexpr int32_t kEditedMapCharacters = 15;
inline constexpr int32_t kEditedMapGeoSymbols = 50;
inline constexpr int32_t kEditedMapGeoPanels = 512;
inline constexpr uint32_t kEditedMapPartsMapId = 1801;  // terrain built from placed parts

// A placed map part: its first cell, its placement height, its
// MapEditCategory.dat row and its rotation in degrees.
struct stcEditedMapPart {
    int16_t cellX;
    int16_t height;
    int16_t cellZ;
    uint16_t categoryRow;
    int16_t rotation;
};
static_assert(sizeof(stcEditedMapPart) == 10);

// A placed object: its stock kind, its world position truncated, its stack
// level and its facing in degrees.
struct stcEditedMapObject {
    uint16_t kind;
    uint16_t zero;
    int16_t x, y, z;
    int16_t stackLevel;
    int16_t facing;
};
static_assert(sizeof(stcEditedMapObject) == 14);

// Markers: start, second, third; each cell x, cell z and a present byte.
inline constexpr int32_t kEditedMapMarkers = 3;

#define ZANT_EDITED_MAP_FIELDS(F, P)                                                  \
    F(0x00000, stcEditedMapPart, parts, [kEditedMapParts])                          \
    F(0x00280, uint16_t, partCount, )                                               \
    F(0x00282, stcEditedMapObject, objects, [kEditedMapObjects])                    \
    F(0x00442, uint8_t, objectCount, )                                              \
    F(0x00443, uint8_t, guestRecordIndex, [15])                                     \
    F(0x00452, uint8_t, guestStatus, [15])                                          \
    F(0x00461, uint8_t, guestLevel, [15])                                           \
    F(0x00470, stcCharaRecord, units, [kEditedMapUnitCount])                        \
    F(0x25C70, int8_t, charaCellX, [kEditedMapCharacters])                          \
    F(0x25C7F, int8_t, charaHeight, [kEditedMapCharacters])                         \
    F(0x25C8E, int8_t, charaCellZ, [kEditedMapCharacters])                          \
    F(0x25C9D, int8_t, charaStatus, [kEditedMapCharacters])                         \
    F(0x25CAC, int16_t, charaFacing, [kEditedMapCharacters])                        \
    F(0x25CCA, uint8_t, geoCellX, [kEditedMapGeoSymbols])                           \
    F(0x25CFC, int16_t, geoHeight, [kEditedMapGeoSymbols])                          \
    F(0x25D60, uint8_t, geoCellZ, [kEditedMapGeoSymbols])                           \
    F(0x25D92, uint16_t, geoCode, [kEditedMapGeoSymbols])                           \
    F(0x25DF6, uint8_t, geoColour, [kEditedMapGeoSymbols])                          \
    F(0x25E28, uint8_t, panelCellX, [kEditedMapGeoPanels])                          \
    F(0x26028, uint8_t, panelCellZ, [kEditedMapGeoPanels])                          \
    F(0x26228, uint8_t, panelColour, [kEditedMapGeoPanels])                         \
    F(0x26428, uint8_t, markers, [kEditedMapMarkers][3])                            \
    F(0x26431, uint8_t, characterCount, )                                           \
    F(0x26432, uint8_t, geoSymbolCount, )                                           \
    F(0x26433, uint8_t, unlisted26433, [1])                                         \
    F(0x26434, uint16_t, panelCount, )                                              \
    F(0x26436, uint8_t, unlisted26436, [2])                                         \
    F(0x26438, uint64_t, levelSum, )                                                \
    F(0x26440, uint64_t, statTotalSum, )                                            \
    F(0x26448, uint32_t, mapId, )                                                   \
    F(0x2644C, uint8_t, layoutByte, )                                               \
    F(0x2644D, char, name, [64])                                                    \
    F(0x2648D, uint8_t, unlisted2648D, [1])                                         \
    F(0x2648E, uint16_t, profileLocation, )                                         \
    F(0x26490, uint16_t, profileFood, )                                             \
    F(0x26492, uint16_t, profileHobby, )                                            \
    F(0x26494, uint8_t, unlisted26494, [378])                                       \
    F(0x2660E, uint8_t, bgm, )                                                      \
    F(0x2660F, uint8_t, conditionKind, )                                            \
    F(0x26610, uint8_t, leader, )                                                   \
    F(0x26611, uint8_t, conditionNumber, )                                          \
    F(0x26612, uint8_t, deployLimit, )                                              \
    F(0x26613, uint8_t, lights, [3][3])                                             \
    F(0x2661C, uint8_t, gradient, [4][4])                                           \
    F(0x2662C, uint16_t, textureId, )                                               \
    F(0x2662E, uint8_t, unlisted2662E, [2])                                         \
    F(0x26630, uint8_t, layoutList, [4136])

struct stcEditedMap {
    ZANT_EDITED_MAP_FIELDS(ZANT_RECORD_DECLARE_FIELD, ZANT_RECORD_DECLARE_PAD)

    // Member-wise, the character records through their own copy.
    stcEditedMap& operator=(const stcEditedMap& other);
    int16_t mGetMapId() const { return static_cast<int16_t>(mapId & 0xFFFF); }
    // The empty slot: every byte 0 but the music 56, no leader (255), the
    // deploy limit 10 and the map texture 358.
    void mClearSlot();
    bool mHoldsMap() const { return markers[0][2] != 0; }
};
#define ZANT_EDITED_MAP_CHECK(offset, type, name, dims) static_assert(offsetof(stcEditedMap, name) == (offset), #name);
#define ZANT_EDITED_MAP_CHECK_PAD(offset, size) static_assert(offsetof(stcEditedMap, mPad##offset) == (offset));
ZANT_EDITED_MAP_FIELDS(ZANT_EDITED_MAP_CHECK, ZANT_EDITED_MAP_CHECK_PAD)
#undef ZANT_EDITED_MAP_CHECK
#undef ZANT_EDITED_MAP_CHECK_PAD
static_assert(sizeof(stcEditedMap) == 161368);

// A pirate crew: a captain and up to fourteen members with their ship. The
// first 8 bytes are the crew object's table slot in the saved image: plain
// data here (written as it stands, never read). Copies are member-wise, the
// slot included, so a save written and loaded again is byte-identical.
inline constexpr int32_t kPirateMemberCount = 15;
inline constexpr int32_t kPiratePartCount = 6;
inline constexpr int32_t kPirateLayoutPieces = 48;
class clsPirate {
public:
    uint8_t mTableSlot[8];
    stcCharaRecord mMembers[kPirateMemberCount];  // member 0 is the captain
    int32_t mMemberX[kPirateMemberCount];
    int32_t mMemberY[kPirateMemberCount];
    int32_t mMemberZ[kPirateMemberCount];
    int32_t mMemberDir[kPirateMemberCount];  // handed to the unit spawn
    uint8_t mMemberMark[kPirateMemberCount];
    uint8_t mPad153863[1];
    uint16_t mKind;  // pirate.dat id; 200 the crew the player designed
    uint8_t mMemberCount;
    uint8_t mBgm;
    uint8_t mCrewSide;  // the designed ship's mode (1..3)
    uint8_t mPad153869[1];
    uint16_t mPartIds[kPiratePartCount];  // ShipParts.dat keys, 0 none
    uint8_t mPad153882[2];
    int32_t mPartValueA[kPiratePartCount];  // attachment offsets x, y, z
    int32_t mPartValueB[kPiratePartCount];
    int32_t mPartValueC[kPiratePartCount];
    // The ship's size values; for a designed ship its deck points (the
    // kShipDeck* indexes below).
    int32_t mShipValues[8];
    char mName[64];
    // The captain's index among the members, framed by two bytes the ship
    // editor clears, and a byte per member slot (the slot after the last
    // stored member holds 5).
    uint8_t mCaptainBefore;
    uint8_t mCaptainIndex;
    uint8_t mCaptainAfter;
    uint8_t mMemberBytes[16];
    uint8_t mEditorData0[5];
    int32_t mStartHeight;
    int32_t mEditorValue;
    char mProfileTexts[3][128];
    // The start place; for a designed ship its deck point K (kx, kz, and
    // kh in mStartHeight).
    int32_t mStartColumn;
    int32_t mStartRow;
    int16_t mCrewCapacity;
    int8_t mTurnValue;       // a designed ship's value A
    int8_t mPartChangeTurn;  // a designed ship's value B
    int8_t mPartTotal;       // a designed ship's bonus sum of its parts
    uint8_t mPad154481[3];
    int32_t mCrewSkills[6];
    int16_t mProfileNumber;
    int16_t mProfileSpare;
    int16_t mLocation;
    int16_t mFavouriteFood;
    int16_t mHobby;
    int16_t mEditorWords[187];
    int32_t mResetValue;
    uint8_t mShipValueByte;  // the designed ship's body part id (low byte)
    uint8_t mEditorBytes[1];
    uint8_t mPad154898[2];
    stcLayoutPiece mLayout[kPirateLayoutPieces];
    int16_t mLayoutCount;
    uint8_t mLayoutTail[98];

    clsPirate& operator=(const clsPirate& other);
    // Every field zeroed, the texts empty, profile number 20, BGM 13 and the
    // layout pieces cleared (the table slot stays).
    void mReset();
};
static_assert(sizeof(clsPirate) == 159032 && offsetof(clsPirate, mMembers) == 8);
static_assert(offsetof(clsPirate, mMemberX) == 153608 && offsetof(clsPirate, mKind) == 153864);
static_assert(offsetof(clsPirate, mPartIds) == 153870 && offsetof(clsPirate, mShipValues) == 153956);
static_assert(offsetof(clsPirate, mName) == 153988 && offsetof(clsPirate, mProfileTexts) == 154084);
static_assert(offsetof(clsPirate, mTurnValue) == 154478 && offsetof(clsPirate, mCrewSkills) == 154484);
static_assert(offsetof(clsPirate, mResetValue) == 154892 && offsetof(clsPirate, mLayout) == 154900);
static_assert(offsetof(clsPirate, mCaptainIndex) == 154053 && offsetof(clsPirate, mMemberBytes) == 154055);
static_assert(offsetof(clsPirate, mStartHeight) == 154076 && offsetof(clsPirate, mShipValueByte) == 154896);
static_assert(offsetof(clsPirate, mCrewSide) == 153868 && offsetof(clsPirate, mPartTotal) == 154480);
// A designed ship's deck points in mShipValues: point A (x, z, height),
// point B (x, z, height) and the deck's extent (x, z), as cell offsets from
// the ship's origin cell 30.
inline constexpr int32_t kShipDeckAx = 0, kShipDeckAz = 2, kShipDeckAh = 4;
inline constexpr int32_t kShipDeckBx = 6, kShipDeckBz = 3, kShipDeckBh = 5;
inline constexpr int32_t kShipDeckEx = 1, kShipDeckEz = 7;
// The stored record mark of a designed crew.
inline constexpr uint16_t kPirateStoredCrewMark = 200;

// The data added with image version 110: two counters with a mode and flags,
// and three lists of up to 20 keyed records (key 0 marks an empty record).
// A list's count follows its 20 records, so every list is handled through
// the same record-and-count form.
inline constexpr int32_t kV110ListCapacity = 20;
struct stcV110FlagRecord {
    int32_t key;
    uint32_t flags;
    uint8_t reserved[24];
};
struct stcV110CountRecord {
    int32_t key;
    int32_t count;  // 0-999
    uint32_t flags;
    uint8_t reserved[20];
};
struct stcV110FlagList {
    stcV110FlagRecord records[kV110ListCapacity];
    int32_t count;
};
struct stcV110CountList {
    stcV110CountRecord records[kV110ListCapacity];
    int32_t count;
};
struct stcVersion110Work {
    int32_t mode;        // the event kind the event counter counts (1-5; 0 none)
    uint32_t flags;      // bit 0: event counting on
    int32_t eventCount;  // 0-999,999,999
    int32_t pointCount;  // 0-99,999,999
    int32_t onceMarker;  // 1 once the once-operation ran; kept by the reset
    uint8_t reserved20[32];
    uint8_t reserved52[8];
    int32_t reserved60;
    int32_t flagListValue;
    stcV110FlagList flagList;
    int32_t flagListValue2;
    uint8_t flagListReserved[372];
    stcV110CountList countList;
    uint8_t countListReserved[380];
    stcV110CountList bonusList;  // key 1 bonus entry 1, key 2 bonus entry 2; flags bit 0 enabled
    uint8_t bonusListReserved[380];
};
static_assert(sizeof(stcV110FlagRecord) == 32 && sizeof(stcV110CountRecord) == 32);
static_assert(offsetof(stcVersion110Work, onceMarker) == 16 && offsetof(stcVersion110Work, flagListValue) == 64);
static_assert(offsetof(stcVersion110Work, flagList) == 68 && offsetof(stcVersion110Work, flagList.count) == 708);
static_assert(offsetof(stcVersion110Work, flagListValue2) == 712);
static_assert(offsetof(stcVersion110Work, countList) == 1088 && offsetof(stcVersion110Work, countList.count) == 1728);
static_assert(offsetof(stcVersion110Work, bonusList) == 2112 && offsetof(stcVersion110Work, bonusList.count) == 2752);
static_assert(sizeof(stcVersion110Work) == 3136);

// The player's town as the town editor stored it (the game work's
// TownRecord, saved with it). A unit slot whose x and z are both exactly
// -1.0 is empty.
inline constexpr int32_t kTownRecordParts = 64;
inline constexpr int32_t kTownRecordUnits = 64;
inline constexpr int32_t kTownRecordObjects = 32;
inline constexpr uint16_t kTownDefaultTexture = 358;
// A placed map part: its first corner cell, the placement height (the
// ground at the corner less the raise, smaller stands higher), the
// MapEditCategory.dat row and the rotation in degrees.
struct stcTownPartEntry {
    int16_t mX;
    int16_t mHeight;
    int16_t mZ;
    uint16_t mRow;
    int16_t mRotation;
};
// A placed object: its position in the shop's object list (the owned-count
// index), x, y, z in world units, its stack index within the cell and its
// facing in degrees.
struct stcTownObjectEntry {
    int16_t mKind;
    int16_t mX;
    int16_t mY;
    int16_t mZ;
    int16_t mStack;
    int16_t mFacing;
};
struct stcTownRecord {
    stcTownPartEntry mParts[kTownRecordParts];
    int16_t mPartCount;
    int16_t mUnitClass[kTownRecordUnits];
    float mUnitX[kTownRecordUnits];
    float mUnitY[kTownRecordUnits];
    float mUnitZ[kTownRecordUnits];
    int16_t mUnitFacing[kTownRecordUnits];
    // 1 when the unit shows its own record, 0 when a roster character
    // stands in a resident's place.
    uint8_t mUnitOwn[kTownRecordUnits];
    uint8_t mPad1732[4];
    // The roster key of the character in the slot, zero-extended.
    uint64_t mUnitKey[kTownRecordUnits];
    stcTownObjectEntry mObjects[kTownRecordObjects];
    int16_t mObjectCount;
    uint8_t mPad2634[2];
    // Map number x 100 + sub number of a whole-map town; 0 for one of parts.
    int32_t mMapId;
    int16_t mUnitCount;
    uint8_t mStored;
    uint8_t mPad2643;
    uint16_t mTextureId;
    uint8_t mPad2646[2];
};
static_assert(sizeof(stcTownPartEntry) == 10 && sizeof(stcTownObjectEntry) == 12);
static_assert(sizeof(stcTownRecord) == 2648);
static_assert(offsetof(stcTownRecord, mPartCount) == 640 && offsetof(stcTownRecord, mUnitClass) == 642);
static_assert(offsetof(stcTownRecord, mUnitX) == 772 && offsetof(stcTownRecord, mUnitY) == 1028);
static_assert(offsetof(stcTownRecord, mUnitZ) == 1284 && offsetof(stcTownRecord, mUnitFacing) == 1540);
static_assert(offsetof(stcTownRecord, mUnitOwn) == 1668 && offsetof(stcTownRecord, mUnitKey) == 1736);
static_assert(offsetof(stcTownRecord, mObjects) == 2248 && offsetof(stcTownRecord, mObjectCount) == 2632);
static_assert(offsetof(stcTownRecord, mMapId) == 2636 && offsetof(stcTownRecord, mUnitCount) == 2640);
static_assert(offsetof(stcTownRecord, mStored) == 2642 && offsetof(stcTownRecord, mTextureId) == 2644);
struct stcGameWorkEntry128 {
    uint8_t bytes[128];
};

struct stcGameWorkEntry152 {
    uint32_t value0;
    uint8_t mPad4[4];
    uint8_t bytes8[8];
    stcText<56> text;
    uint8_t bytes72[64];
    int32_t value136;
    int32_t value140;
    int32_t value144;
    uint8_t mPad148[4];

    stcGameWorkEntry152& operator=(const stcGameWorkEntry152& other);
};
static_assert(sizeof(stcGameWorkEntry152) == 152 && offsetof(stcGameWorkEntry152, text) == 16);
static_assert(offsetof(stcGameWorkEntry152, value136) == 136);

struct stcPlayRecords {
    uint8_t bytes0[7];
    uint8_t counter7;
    uint16_t counters8[9];  // 8, 10, ..., 24
    uint8_t bytes26[2];
    uint32_t counter28;
    uint32_t counter32;
    uint16_t counter36;
    uint8_t bytes38[6];

    // Each adds one and stops at its cap: 99 for the 8-bit counter, 9,999 for
    // the 16-bit ones, 99,999 for the 32-bit ones (game_lookups.cpp).
    void mCount7();
    void mCount8();
    void mCount10();
    void mCount12();
    void mCount14();
    void mCount16();
    void mCount18();
    void mCount20();
    void mCount24();
    void mCount36();
    void mCount28();
    void mCount32();
};
static_assert(sizeof(stcPlayRecords) == 44 && offsetof(stcPlayRecords, counter28) == 28);
static_assert(offsetof(stcPlayRecords, counter36) == 36);

struct stcPassiveValue {
    int8_t valueA;
    int8_t valueB;
    int8_t stepA;
    int8_t stepB;
    uint16_t word4;
    int8_t level;
    uint8_t byte7;
    int16_t skillId;
    uint8_t bytes10[6];
    int32_t value16;

    // The entry of one passive skill a ministry post grants
    // (game_lookups.cpp). Reset: values, steps, the word at 4, the level and
    // the skill id 0.
    void mReset();
    bool mHasSkill() const { return skillId != 0; }
    // Adds the other entry's values and steps to its own.
    void mAddTo(const stcPassiveValue& entry);
    // Raises the level by n, at most to 9, and the values by the levels
    // actually added times their steps.
    void mAddLevels(int32_t n);
};
static_assert(sizeof(stcPassiveValue) == 20);

inline constexpr int32_t kMinistryPostCount = 32;
inline constexpr int32_t kMinistryPostEntries = 4;

// The posts of the ministry (MinistryMap.dat rows, each naming a post by its
// number) with their holders and the passive skills they grant
// (game_lookups.cpp).
struct stcMinistryPosts {
    int32_t holder[32];  // character number, -1 none
    int16_t entryCount[32];
    stcPassiveValue values[32][4];

    void mReset();
    void mClearPost(int32_t post);
    void mReleaseCharacter(int32_t rosterIndex);
    void mAssign(int32_t post, int32_t charaNumber);
    int32_t mGetHolder(int32_t post) const;
    int32_t mGetHolderRosterIndex(int32_t post) const;
    // The index of the first MinistryMap.dat row whose post the character holds, or -1.
    int32_t mFindPostOf(const stcCharaRecord* record) const;
};
static_assert(sizeof(stcMinistryPosts) == 2752 && offsetof(stcMinistryPosts, values) == 192);
static_assert(offsetof(stcMinistryPosts, entryCount) == 128);

struct stcUnlockedClass {
    uint16_t value;
    uint16_t classId;
};
static_assert(sizeof(stcUnlockedClass) == 4);
