#pragma once
// The game work: the whole state of one game, a 5,242,280-byte image that
// the save files carry (little-endian, padding included, no pointers), with
// the operations on its roster, guests, map records, seats and money; the
// options read and written by number and the play-time clock.
//
// The six shared four-value fades are stepped by the game frame; what each
// serves beyond the map tint (fade 0) is not laid out.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/game/game_work_layout.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/savedata/system_save.h"

inline constexpr uint64_t kGameWorkSize = 5242280;
inline constexpr uint32_t kGameWorkVersion = 110;
inline constexpr int64_t kMoneyCap = 9999999999999;

struct stcGameWork {
    ZANT_GAME_WORK_FIELDS(ZANT_RECORD_DECLARE_FIELD, ZANT_RECORD_DECLARE_PAD)

    // Builds the records inside (item records cleared with no stored rank,
    // merge members -1); the other bytes are those of the zero-filled static
    // storage it lies in.
    stcGameWork() = default;
    stcGameWork(const stcGameWork&) = delete;
    ~stcGameWork() = default;
    // Member-wise, padding left as it is; the texts of the base-field
    // character and of the 152-byte entries as texts.
    stcGameWork& operator=(const stcGameWork& other);

    // Characters (no range check: callers keep 0 <= i < 64).
    stcCharaRecord* mGetCharacter(int32_t i) { return &roster[i]; }
    int32_t mFindRosterIndexById(int32_t number) const;
    int32_t mFindCharas2IndexByClass(uint16_t classId) const;
    int32_t mFindCharas2IndexByNumber(int32_t number) const;

    // Roster places.
    bool mHasRosterRoom(bool extra) const;
    bool mHasRoomFor(int32_t n, int32_t extra) const;
    void mClearReservedPlaces() { reservedPlaces = 0; }

    // Guest records.
    int32_t mGetGuestCount() const { return guestCount; }
    stcGuestRecord* mGetGuestRecord(int32_t i) { return &guests[i]; }
    bool mHasGuestRoom() const { return guestCount < kGuestCapacity; }
    // Copies the character into the next guest record (key 100, header
    // cleared, HP 1); false, changing nothing, when the list is full.
    bool mAddGuest(const stcCharaRecord* record);
    void mRemoveGuest(const stcGuestRecord* guest);
    void mClearGuests();

    // Map records and the current map.
    stcMapRecord* mGetCurrentMapRecord() { return &currentMap; }
    // Makes record i (0-499) current; other indices are ignored.
    void mSelectMap(int32_t i);
    void mSelectMapRecord(const stcMapRecord* record);

    // Placed seats.
    stcPlacedSeat* mGetSeat(int32_t i) { return &seats[i]; }
    int32_t mGetFirstFloorSeatIndex() const { return floorFirstSeat; }
    int32_t mGetLastFloorSeatIndex() const { return floorFirstSeat + floorSeatCount - 1; }
    stcCharaRecord* mFindCharacterOnSeatType(uint16_t type);
    stcCharaRecord* mFindCharacterOnSeat(int32_t seat);
    void mSetNewGameSeats();

    // Money and editor points, held to 0..kMoneyCap: -1 when a loss took all,
    // 1 when the cap stopped a gain, else 0.
    int32_t mAddMoney(int64_t amount);
    int32_t mSetMoney(int64_t amount);
    int32_t mAddPoints(int64_t amount);

    // Counters (game_lookups.cpp), capped at 9,999 and 99.
    // playRecords' word at 22 (the tortures); at 100 or more reports
    // achievement 48; then the torture use count grows by one.
    void mCountRecord22();
    void mCount1505789();
    void mCount1505790();
    void mClearCount1505789() { counter1505789 = 0; }
    void mClearCount1505790() { counter1505790 = 0; }
    void mClearByte844208() { g_TortureUseCount = 0; }
    bool mIsByte844208BelowLimit() const { return g_TortureUseCount < g_TortureUseLimit; }
    // The torture use limit = 3 + the base layout's group count of key 27.
    void mSetByte844209Limit();
};
static_assert(sizeof(stcGameWork) == kGameWorkSize);
static_assert(std::is_standard_layout_v<stcGameWork>);

// The one game work, alive for the whole run, and the two pointers into it.
extern stcGameWork g_GameWork;
extern stcItemWork* const g_Bag;
extern stcItemWork* const g_Warehouse;

// The deployable count (the base-reserve count): roster members that may
// still come out of the base panel, a signed byte at 1,505,508.
inline int8_t& gDeployableByte(stcGameWork& work) {
    return reinterpret_cast<int8_t&>(work.state1505498[1505508 - 1505498]);
}

// The episode the episode list picked: its chapter and its entry within the
// chapter. No rule places these two bytes of the game work, so they take
// bytes 40 and 41 of the first reserve (3,295,500 and 3,295,501), which
// nothing else reads; the background command's image 10000 reads them.
inline uint8_t& g_EpisodeChapter = g_GameWork.reserveA[40];
inline uint8_t& g_EpisodeEntry = g_GameWork.reserveA[41];

// The story record's two victory markers (a won battle on map 1206, and on
// map 1601 once game flag 3221 is set) and the stored-map slot (0-2) of the
// map editor's test battle, whose game flag 3793 + slot a won battle on map
// type 6 sets. No rule places these bytes, so they take bytes 42, 43 and 44
// of the first reserve, which nothing else reads.
inline uint8_t& g_StoryMarker1206 = g_GameWork.reserveA[42];
inline uint8_t& g_StoryMarker1601 = g_GameWork.reserveA[43];
inline uint8_t& g_StoredMapSlot = g_GameWork.reserveA[44];
// The pirate ship's entry cell (x, z; signed bytes), where system call 157
// puts the start marker relative to the ship. No rule places these bytes, so
// they take bytes 45 and 46 of the first reserve; a new game leaves (0, 0).
inline int8_t gShipEntryCellX() { return static_cast<int8_t>(g_GameWork.reserveA[45]); }
inline int8_t gShipEntryCellZ() { return static_cast<int8_t>(g_GameWork.reserveA[46]); }

// Two state values of the title menu, a 16-bit value and a byte, that the
// game reset clears. No rule places them or reads them otherwise, so they
// take bytes 64-65 (little-endian) and 66 of the first reserve (3,295,524
// onwards), which nothing else reads.
inline constexpr size_t kTitleMenuWordAt = 64, kTitleMenuByteAt = 66;
void gSetTitleMenuState(int16_t word, uint8_t byte);
int16_t gGetTitleMenuWord();
uint8_t gGetTitleMenuByte();

// The game work's counts of successful steals (held below 1,000,000,000),
// of rare items taken by stealing (at most 99) and of items obtained (held
// below 999,999,999). No rule places them, so they are three 32-bit words
// of the first reserve at bytes 4096, 4100 and 4104 (3,299,556 onwards),
// which nothing else reads; they are saved with the work.
inline constexpr size_t kStealCountAt = 4096, kRareStealCountAt = 4100, kItemsObtainedAt = 4104;
int32_t gGetGameWorkCount(size_t at);
void gCountSteal();
void gCountRareItem();
void gCountItemObtained();
// The game work's count of geo all-clears (at most 30,000). No rule places
// it either: a 32-bit word of the first reserve at byte 4160, saved with the
// work.
inline constexpr size_t kGeoAllClearCountAt = 4160;
void gCountGeoAllClear();

// The party snapshot: what a battle that can be retried gives back (the
// roster, the stored characters, the items, the money and the other blocks a
// battle can change), and the state of the retry choice shown after a lost
// battle. Not part of the saved image.
inline constexpr int32_t kSnapshotShipPartCapacity = 10;
struct stcPartySnapshot {
    stcCharaRecord mRoster[64];
    stcGuestRecord mStoredCharacters[16];
    // The 512 bytes before the bag (`g_ItemWorldItem`), copied as they stand.
    stcItemWork mWorkBlockA;
    stcItemWork mBag[64];
    stcItemWork mWarehouse[999];
    uint16_t mItemCounts[2];
    stcListedItemList mObtainedList;
    int16_t mWorkValue;  // `word1506424`, written by the battle menus
    int64_t mMoney;
    uint8_t mBaseReserve;  // the deployable count
    int16_t mShipParts[kSnapshotShipPartCapacity];
    int16_t mShipPartCount;
    // The version-110 block of the save records: 64 bytes, then three
    // blocks of 1,024.
    uint8_t mWorkBlockB[64];
    uint8_t mWorkBlockC[1024];
    uint8_t mWorkBlockD[1024];
    uint8_t mWorkBlockE[1024];
    // The roster count taken with the roster, so that a restore never leaves
    // a count without its records.
    int16_t mRosterCount;
    // The retry choice of a lost battle.
    int32_t mChoiceCursor;
    int32_t mChoiceCursor2;
    int32_t mChoiceState;  // 0 choosing, 1 retry menu open
    uint8_t mChoiceShown;

    // Builds the records; every other field 0.
    stcPartySnapshot();
};
// The one snapshot, built on first use.
stcPartySnapshot* gGetPartySnapshot();

// What the load check mended in an image.
struct stcImageRepairs {
    int32_t mCount = 0;  // fields brought back into their arrays
};
// Checks a loaded game work before use: every stored count and index is held
// to its array (a count to the array's bounds, a member or partner index to none), the bag and
// warehouse counts are recounted. A sound image is left as it is.
void gCheckGameWork(stcGameWork* work, stcImageRepairs* repairs = nullptr);
// Copies an image over the game work and checks it; false (the work
// unchanged) for an image of another size.
bool gLoadGameWorkImage(const uint8_t* image, uint64_t size, stcImageRepairs* repairs = nullptr);
// The bytes of the game work as the save file takes them.
const uint8_t* gGameWorkBytes();

// Characters.
stcCharaRecord* gFindRosterCharacterByClass(uint16_t classId);
int32_t gGetLeaderClassId();
bool gIsCharaInEditedMap(const stcCharaRecord* record);
bool gIsCharaInPirateCrew(const stcCharaRecord* record);
bool gIsItemOwned(uint16_t itemId);
bool gIsRosterIndex(int32_t index);

// Roster places.
int32_t gGetRosterPlacesLeft();
int32_t gCountReservedRosterSlots();
int32_t gGetFreeRosterSlots(const stcGameWork* work);

// The listed-item list.
stcItemSlot536* gGetListedItemEntry(stcListedItemList* list, int32_t i);
stcItemSlot536* gFindListedItemOfMap(stcListedItemList* list, const stcMapRecord* mapRecord);
int32_t gCountListedItemsOfArea(const stcListedItemList* list, int32_t area, int32_t flag);
// What an entry names: kind 0 an item id, other kinds a value.
struct stcListedObject {
    uint32_t kind;
    uint32_t value;
};
bool gHasListedEntry(const stcListedItemList* list, const stcListedObject* object);
bool gListHasRoom(const stcListedItemList* list);
// The pushes refuse a full list (false, nothing changed).
bool gPushListedEntry(stcListedItemList* list, uint16_t mapId, uint32_t value0, uint32_t value4,
                      uint16_t flagOnRemove, uint16_t heldFlag);
bool gPushListedItem(stcListedItemList* list, uint16_t mapId, const stcItemWork* item, uint16_t flagOnRemove,
                     uint16_t heldFlag);
void gRemoveListedEntry(stcListedItemList* list, int32_t i, bool setFlag);
int32_t gDropListedEntry(stcListedItemList* list, int32_t i);
void gClearListedItems(stcListedItemList* list);

// Map records (only the first 400 are searched).
stcMapRecord* gFindMapRecord(uint16_t mapId);
stcMapRecord* gFindActiveMapRecord(uint16_t mapId);
int32_t gGetMapRecordValueOfSeat(const stcPlacedSeat* seat);
// Achievement 6 (g_AchievementHook) unless one of the first 400 map records
// is active, has an id of 5301-5599 and a state word (48) of 0: every such
// map has been played.
void gCheckTrophyBaseObjects();

// Placed seats.
stcPlacedSeat* gFindSeatAt(int32_t x, int32_t z);
int32_t gFindSeatIndexAt(int32_t x, int32_t z);
int32_t gGetSeatRowPackedPosition(const uint8_t* row);
uint16_t gGetSeatMapId(const stcPlacedSeat* seat);
const uint8_t* gFindSeatRow(uint16_t seatType);
void gInitPlacedSeat(stcPlacedSeat* seat, const uint8_t* row);

// Achievements the game work reports, and the money trophy's check after
// every change of the money. Installed by the framework's start-up (the
// trophies); none is called until then.
extern void (*g_AchievementHook)(int32_t number);
extern void (*g_MoneyTrophyHook)(int64_t money);

// ----------------------------------------------------------- options, clock

inline constexpr int32_t kOptionCount = 33;

// Where options 0-8 live: the configuration manager, whose values the
// options screen shows and config.ini keeps. The PC layer installs the access
// to it (gBindConfigOptions); a plain store stands in until it does. mRead
// gives option n's stored value, mWrite stores a value as given (the option
// rules are applied before).
struct stcConfigOptionAccess {
    int32_t (*mRead)(int32_t number);
    void (*mWrite)(int32_t number, int32_t value);
};
extern const stcConfigOptionAccess* g_ConfigOptionAccess;


// The value of an option; 0 for numbers without storage. Options 9-20 and
// 22-28 are bytes of the system save record (g_SystemSaveData).
int32_t gGetOption(int32_t number);
// Stores a value in 0-254 (option 0 only a text language, 0-5); others and
// numbers without storage are ignored.
void gSetOption(int32_t number, int32_t value);

// A class of one character of its own (every id below 1000, and 5400-5499
// but 5424-5433), as against a class shared by a family of characters.
bool gIsUniqueClassId(int32_t classId);

// The music the game state says plays (0 for none), in the game work, and
// its volume.
extern int16_t& g_CurrentBgmId;
extern int16_t g_CurrentBgmVolume;

// The part of the play-time clock that is not saved: the pause flag, the
// frame within the second and the frames it has run.
struct stcPlayTime {
    int32_t mPaused;
    int32_t mFrameInSecond;
    uint32_t mTotalFrames;
};
extern stcPlayTime g_PlayTime;
// One frame of the clock; hours stop at 9999 while the rest keeps cycling.
void gTickPlayTime();

// A four-channel fade toward its target over a number of frames (colour,
// scale, rotation). The values are fractions; the start takes percent.
struct stcVec4Fade {
    float mFactors[4];
    float mFactorRatio;
    int16_t mAccelFrames;
    int8_t mAccelMode;  // 1 multiply, 2 divide
    uint8_t mAccelInterval;  // frames
    int32_t mFramesLeft;
    float mCurrent[4];
    float mPrevious[4];
    float mTarget[4];
    float mStep[4];
};
// Toward (a, b, c, d) percent over frames (0: at once).
void gVec4FadeStart(stcVec4Fade* fade, float a, float b, float c, float d, float frames);
inline constexpr int32_t kSharedFadeCount = 6;
// The six fades the frame step advances.
extern stcVec4Fade g_SharedFades[kSharedFadeCount];
// Advances a fade one frame, each channel stopping at its target; at its last
// frame the current values become the targets.
void gVec4FadeStep(stcVec4Fade* fade);
// Starts a fade from its current values toward the values given in
// hundredths over `frames` (0: at once). A rate r >= 0 makes the steps grow
// by r + 1 every `interval` frames, a negative one shrink by 1 - r; the
// first step is chosen so that the steps add up to the whole distance.
// Interval 0 moves the whole distance in the first frame.
void gVec4FadeSet(stcVec4Fade* fade, float x, float y, float z, float w, float frames, float rate,
                  int32_t interval);
