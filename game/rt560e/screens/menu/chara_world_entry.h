#pragma once
// The character-world entry (task 16): the player picks a roster character
// and one of seven options, and a random dungeon built from the character
// starts (event script 13) in map type 5. Each character enters at most 2,
// 4 or 6 times by its rank; a rank above 5 (only a damaged save holds one)
// has no entry at all. The open-facility command switches to the task;
// every entry resets the screen. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;

inline constexpr int32_t kCharaWorldMenu = 0, kCharaWorldWorking = 1, kCharaWorldTalk = 2;
inline constexpr int32_t kCharaWorldList = 0, kCharaWorldOptions = 1, kCharaWorldStatus = 2;
inline constexpr int32_t kCharaWorldRows = 7;
inline constexpr int32_t kCharaWorldOptionCount = 7;

struct stcCharaWorldEntryState {
    int16_t mList[64];  // roster indices, -1 none
    int16_t mCount;
    int32_t mCursor, mTop;
    int32_t mMenuCursor;
    int32_t mOption;
    int32_t mMode;
    uint8_t mConfirmShown;
    uint8_t mSubStep;
    uint8_t mReturnSubStep;
    // A run was started from the confirmation; it takes no more input.
    uint8_t mStarted;
};

stcCharaWorldEntryState* gCharaWorldEntryGetState();
void gCharaWorldEntryReset(stcCharaWorldEntryState* state);
void gRosterSkillScreenTask(int32_t firstCall);

// ---- the character record's world values (reserve bytes of the record,
// between the survival bytes and the battle panels' reveal byte, 1074; the
// roster index the start reads is the record's own roster-index byte)
inline constexpr size_t kRecordWorldEntriesByte = 1064;
inline constexpr size_t kRecordWorldRankByte = 1065;
// Values of options 2, 0, 1, 3 and 4, in that order.
inline constexpr size_t kRecordWorldOptionBytes = 1067;
uint8_t& gCharaWorldEntries(stcCharaRecord& record);
int32_t gCharaWorldEntries(const stcCharaRecord& record);
int32_t gCharaWorldRankOf(const stcCharaRecord& record);
int32_t gCharaWorldOptionValue(const stcCharaRecord& record, int32_t option);

// Entries allowed by rank: 2, 2, 4, 4, 6, 6; 0 above rank 5.
int32_t gCharaWorldEntryCap(int32_t rank);
// The rank's name text id, 0 (the empty text) above rank 5.
uint32_t gCharaWorldRankNameId(int32_t rank);
// The character may still enter its world.
bool gCharaWorldMayEnter(const stcCharaRecord& record);
// The cost of raising an option from value v; -1 at its cap.
int32_t gCharaWorldOptionCost(int32_t option, int32_t value);
// The level figure of the list's help text, at most 9999.
int32_t gCharaWorldLevelFigure(const stcCharaRecord& record);
// The dungeon item of a character.
void gBuildCharaWorldItem(stcItemWork* item, const stcCharaRecord* record);
// char.dat: the u16 item id of the class's world item (0: item 101).
inline constexpr size_t kCharDatWorldItemId = 680;

// ---- the run values a start writes (game work, first reserve)
struct stcCharaWorldRun {
    // The entering character's roster index is the random floors' explored
    // character (g_ExploredCharacter); this byte stays 0.
    uint8_t mUnused0;
    uint8_t mOption;  // 81-85 options 0-4, 86, 87
    uint8_t mRank;
    uint8_t mRankClass[2];
    uint8_t mLevelBase;
    uint16_t mCounterWord;
    uint8_t mFloorMarks[40];
    uint16_t mSkillList[43];
    uint16_t mSkillCount;
    int32_t mEntriesPlayed;  // play record, at most 9999
};
static_assert(sizeof(stcCharaWorldRun) == 140);
stcCharaWorldRun& gCharaWorldRun();

// What the screen asks of the PC layer's character widgets. Installed by
// the game's start-up (gInstallGameHooks); until then nothing is drawn and
// the status view closes at once.
struct stcCharaWorldHooks {
    // The status view over the roster, opened on a roster index; one frame
    // of it: -1 when it closes.
    void (*mOpenStatusView)(int32_t rosterIndex);
    int32_t (*mStatusView)();
    void (*mCharaStatusWindow)(int32_t x, int32_t y, const stcCharaRecord* record);
    void (*mDrawStatsBox)(int32_t x, int32_t y, const stcCharaRecord* record);
    // A name row with the portrait: colour type 0 or 10 (may not enter).
    void (*mDrawCharaName)(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record, int32_t type);
};
const stcCharaWorldHooks& gCharaWorldHooks();
// Null puts the defaults back.
void gSetCharaWorldHooks(const stcCharaWorldHooks* hooks);
