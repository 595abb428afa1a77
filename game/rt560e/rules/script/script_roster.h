#pragma once
// The roster operations of the event scripts that the saved records call:
// temporary character records, appending to and moving within the roster,
// character numbers and small script answers.
//
// The parts that belong to subsystems not built yet (the base field's free
// seat and group re-marking, the stat recalculation) and the animation file
// requests of the layers above go through their hooks.

#include <cstdint>

struct stcCharaRecord;

inline constexpr int32_t kTempCharaRecordCount = 160;

// Records for enemies and other temporary characters.
extern stcCharaRecord g_TempCharaRecords[kTempCharaRecordCount];

// Roster record index (0-63) when flag is 0, temporary record index (0-159)
// otherwise; null out of range.
stcCharaRecord* gGetRosterCharacter(int32_t index, int32_t flag);
// The first temporary record holding no character, cleared; -1 when none.
int32_t gTakeTempCharaRecord();
// Temporary record i (0-159), null outside; every temporary record cleared.
stcCharaRecord* gGetTempCharaRecord(int32_t index);
void gClearTempCharaRecords();
// Gives the record its character number: class id / 10 for a story class,
// else the running counter moved past the numbers the roster and the second
// list hold, plus 100.
void gAssignCharacterNumber(stcCharaRecord* record);
// Copies the record into the roster's next entry (roster slot, free seat of
// the floor, groups re-marked, recomputed); its index, or -1 when the roster
// and the tail guests fill 64 places.
int32_t gAppendRosterCharacter(const stcCharaRecord* record);
// Creates a character of the class and level and appends it; null when the
// roster is full.
stcCharaRecord* gAddRosterCharacterFromClass(uint16_t classId, int32_t level);
// Moves the character at a roster place (with secondList: of the second
// list) to the roster's tail guests; those behind it move up one place.
// Nothing for a place not in use or when no place is left at the tail.
void gMoveCharacterToTail(int32_t place, int32_t secondList);
// Removes the active member at a slot: it leaves the layout groups, pair
// entries naming it are unlinked, its seat is freed, the story flags its
// items hold are cleared, the later members move forward one place (every
// reference following them) and the freed last record is cleared.
void gRemoveRosterCharacter(int32_t slot);
// ---------------------------------------------------------------------------
// The party's areas. The roster holds the active members at its front
// (g_GameWork.rosterCount) and the departed members at its end
// (tailGuestCount); the second list holds the guests at its front
// (charas2Count) and the reserve at its end (words3276226[0]). Counts read
// from the game work are held to the 64 records wherever they are used.

// The work the party's moves reach in the layers above: the battle units that
// show roster characters, the seats linked to a joining character's seat and
// the encyclopedia. Installed by the game's start-up (gInstallGameHooks);
// before it nothing is relinked, recalculated or registered.
struct stcRosterHooks {
    // Links the first battle unit in use showing unique id `uidA` to roster
    // slot `slotA` and the first showing `uidB` to `slotB`; both units are
    // found before either is linked.
    void (*relinkUnits)(int32_t uidA, int32_t slotA, int32_t uidB, int32_t slotB);
    void (*recalcLinkedSeatOccupants)(const stcCharaRecord* record);
    void (*registerItem)(const struct stcItemWork* item);
};
extern stcRosterHooks g_RosterHooks;

inline constexpr int32_t kMemberIdListCount = 3;
inline constexpr int32_t kMemberIdListSize = 64;
// The three member-id lists (character numbers, 0 ends a list).
uint16_t* gGetMemberIdList(int32_t list);

// The counts as used: active members, departed members (at most 64 with the
// active ones), guests and reserve (at most 64 together).
int32_t gRosterActiveCount();
int32_t gRosterDepartedCount();
int32_t gRosterGuestCount();
int32_t gRosterReserveCount();

// As gAppendRosterCharacter, without a seat, with the pair list and the
// relations cleared and the groups not re-marked (copies made in battle).
int32_t gAppendRosterCopy(const stcCharaRecord* record);
// A character taken into the party from the field (an enemy thrown onto the
// base panel): copied as gAppendRosterCopy does; -1, changing nothing, when
// the roster count plus the reserved places reach 64.
int32_t gAddCharaToRoster(const stcCharaRecord* record);
// area 0: active member i becomes the newest departed member; area 1: guest
// i becomes the newest reserve record.
void gRosterDismissMember(int32_t index, int32_t area);
// area 0: departed slot (64 - departed .. 63) back into the roster; area 1:
// reserve slot (64 - reserve .. 63) back among the guests. 0, or -1 when the
// slot is not one of its area or no room is left.
int32_t gRosterReturnMember(int32_t slot, int32_t area);
// Active member i into the next guest slot; that slot, or -1 when i is not an
// active member or guests and reserve fill the second list.
int32_t gMoveMemberToGuests(int32_t index);
// Guest i appended to the roster; its roster slot, or -1 (nothing changes)
// when i is not a guest or the roster is full.
int32_t gTakeGuestIntoRoster(int32_t index);
void gRemoveGuest(int32_t index);
bool gIsClassAmongDepartedOrGuests(uint16_t classId);
int32_t gGetSecondListRoom();
// Every used pair entry of the 64 roster records that names `from` names `to`.
void gRelinkPairs(int32_t from, int32_t to);
// Exchanges two roster slots with every reference to them: pair partners,
// battle units, roster index bytes and layout group members and leaders.
void gSwapRosterCharacters(int32_t a, int32_t b);
// Orders the active members by descending key of the criterion (Shell sort
// through swaps); 1.
int32_t gSortRoster(int32_t criterion);
// Fills the senator records from senator.dat at a new game.
void gInitSenators();
bool gGetClassWeaponMode(uint16_t classId, int32_t mode, int32_t* out, int32_t* out2);
// The level a returning character is rebuilt at by story progress.
int32_t gLevelByStoryProgress(int32_t level);
// A returning character brought up to the story: marked, or rebuilt from its
// class row when the class's story flag is clear.
void gRefreshByStory(stcCharaRecord* record);
// The story flag of a class in the class-to-flag table; -1 when the class is
// not listed. The table is the pairs of class and roster flag of the class
// unlock rows (gamefuncs/progress_tables.h) that a new cycle hands back to
// the roster's tail (new-cycle value 1) with a flag (not -1): the flag the
// new cycle clears for the returning character.
int32_t gFindClassStoryFlag(uint16_t classId);

// The animation file number for display type 0 characters: above 9, 1 when
// option 31 is 1, else 2.
int32_t gResolveAnmBank(int32_t number);
// Codes 0 and 1 give the code and frame -1; others leave the outputs.
void gGetClassMotion(uint16_t classId, int32_t code, int32_t* motion, int32_t* frame);

// Requests the character's animation file into the third anime table bank
// (nothing on screen task 47). Installed by the game's start-up, which owns
// the animation tables; nothing is requested before.
extern void (*g_RequestCharaAnimeFileHook)(const stcCharaRecord* record);
void gRequestCharaAnimeFile(const stcCharaRecord* record);
