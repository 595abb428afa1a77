#pragma once
// The battle's shared state, g_BattleWork, and its phase machine: the current
// battle phase and a stack of up to 32 saved phases. The battle task runs the
// handler of the current phase each frame; a handler pushes a phase that
// returns to it, pops back to the phase that pushed it, or sets a phase with
// the stack cleared. Main thread only.

#include <cstdint>
#include <type_traits>

#include "game/rt560e/game/character/chara_record.h"

inline constexpr int32_t kBattlePhaseStackDepth = 32;
inline constexpr int32_t kSupportedListSize = 32;
// The supported list refuses a new entry from this count on.
inline constexpr int32_t kSupportedListLimit = 31;
inline constexpr int32_t kIntroListSize = 32;
inline constexpr int32_t kBaseListSize = 64;
inline constexpr int32_t kNewHabitSlotCapacity = 32;

enum eBattlePhase : int32_t {
    BATTLE_PHASE_FIELD = 0,
    BATTLE_PHASE_UNIT_PANEL = 70,
    BATTLE_PHASE_STEAL_TARGET = 71,
    BATTLE_PHASE_CONFIRM_73 = 73,
    BATTLE_PHASE_LEAVE_CONFIRM = 75,
    BATTLE_PHASE_CONFIRM_76 = 76,
    BATTLE_PHASE_RETRY_CHOICE = 99,
    BATTLE_PHASE_END_CHECK = 160,
    BATTLE_PHASE_UNIT_LIST = 170,
    BATTLE_PHASE_TURN_FLOW = 200,
    BATTLE_PHASE_RESULT_TALLY = 1000,
    BATTLE_PHASE_END_1006 = 1006,
    BATTLE_PHASE_SCORE_RESULT = 1050,
    BATTLE_PHASE_SCRIPT_WAIT_9000 = 9000,
    BATTLE_PHASE_START_10003 = 10003,
    BATTLE_PHASE_SETUP_10050 = 10050,
    BATTLE_PHASE_SETUP_10051 = 10051,
    BATTLE_PHASE_SETUP_10052 = 10052,
    BATTLE_PHASE_SETUP_10053 = 10053,
    BATTLE_PHASE_SETUP_10060 = 10060,
    BATTLE_PHASE_SETUP_10061 = 10061,
    BATTLE_PHASE_SETUP_10110 = 10110,
};

struct stcBattleWork {
    // Phase machine.
    int32_t phase;
    int32_t phaseStack[kBattlePhaseStackDepth];
    int32_t phaseDepth;

    int32_t startKind;
    int32_t mapArea, mapSub;
    int32_t cursorUnit;
    int32_t activeUnit;
    int16_t panelUnit;
    int32_t actionCount;
    int32_t actionPos;
    int32_t busyCountdown;
    int16_t stepSpeed;
    int32_t effectBusy;
    int32_t frameTimer;
    int32_t captionTimer;
    char captionText[64];
    int32_t actionFlag;
    int32_t itemIndex;
    int32_t itemRange;
    int32_t selectionValues[6];
    int32_t endTimer, tallySlideX, tallyRowsShown, tallyGaugeValue, tallyGaugeLevel;
    int32_t throwValues[3];
    int32_t queueWait, queueWait2;
    int32_t liftMenuValues[2];
    int32_t introListCount, introListTotal;
    int32_t introList[kIntroListSize];
    int32_t introTimer;
    uint16_t cameraDistance;
    int16_t lookUnit;
    int16_t linkStep;
    uint8_t leftByGoalCell;
    uint8_t roomEventKind;
    uint8_t cameraZoomFrames;
    uint8_t liftOnArrival;
    uint8_t undoForceCancelSound;
    uint8_t menuMode, menuCursor, menuState;
    uint8_t baseListState;
    int16_t baseListCount;
    int16_t baseList[kBaseListSize];
    int32_t baseListStatus[kBaseListSize];
    uint8_t baseListSortKey;
    int32_t holdLatchRequest;
    int32_t autoEndTurn, autoEndTurn2;
    uint8_t g_ChrHeaderMode, g_ChrHeaderParam;
    int16_t raidCrewValue;
    int16_t raidUseCount;
    int16_t supportedList[kSupportedListSize];
    int16_t supportedCount;
    int32_t newHabitSlots[kNewHabitSlotCapacity];
    int32_t newHabitCount;
    int32_t pirateCountdown[2];
    uint8_t pirateSetupByte;
    int16_t selectTables[2][162];
    int32_t rosterListCursor, rosterListTop;
    int32_t unitListCursor, unitListTop, unitListLastSum;
    float unitListReturnX, unitListReturnZ;
    int32_t bagCursor, bagTop;
    int32_t panelMode;
    int64_t itemActionChosen;
    uint8_t pickedItemData[8];
    char pickedItemName[64];
    int32_t gradientColours[4];
    // The battle menu's per-battle byte (cleared at every battle entry).
    uint8_t battleMenuEntryByte;
};

static_assert(std::is_trivially_copyable_v<stcBattleWork>);
extern stcBattleWork g_BattleWork;
// The temporary character record of the throw steps, cleared with the block.
extern stcCharaRecord g_BattleThrowRecord;

int32_t gGetBattlePhase();
// Saves the current phase and makes `next` current; the phase that was
// current. A push onto a full stack is refused: nothing changes.
int32_t gPushBattlePhase(int32_t next);
// Back to the last saved phase; nothing on an empty stack.
void gPopBattlePhase();
// Drops every saved phase and makes `next` current.
void gSetBattlePhaseClear(int32_t next);
// Makes `next` current; the stack stays.
void gSetBattlePhase(int32_t next);

// At a game start or load: clears the block but the phase machine, the start
// kind, the map number, the supported list, the list cursors and the raid
// fields.
void gResetBattleWork();
// At every battle entry, before the units are placed: the battle's game-work
// counters, the battle record and team records, the bonus gauge, the
// roster's per-battle bytes, the battle's own counters, the rolled bonus
// rewards, the backdrop, the deploy limit and count, the weather, the
// random-floor entry and the supported list; a pirate battle is set up as a
// raid.
void gResetBattleOnEntry();

// The battle entry's work that lies above the battle state: the deploy limit
// of the battle units and the recount of the roster members that may be
// deployed. Installed by the game's start-up (gInstallGameHooks); the
// defaults set no limit and count nothing.
struct stcBattleEntryHooks {
    void (*mSetDeployLimit)(int16_t limit);
    void (*mCountDeployableMembers)();
};
const stcBattleEntryHooks& gBattleEntryHooks();
// Null puts the defaults back.
void gSetBattleEntryHooks(const stcBattleEntryHooks* hooks);

// The roster record's two per-battle state bytes that every battle entry
// clears (entries of battleBytes no other rule reads).
inline constexpr int32_t kEntryStateByteA = 5;
inline constexpr int32_t kEntryStateByteB = 7;
// The game-work word that every battle entry clears beside the turn number
// and that the battle unit update reads: the last of `words3276226`
// (byte 3,276,348).
inline constexpr int32_t kEntryGameWorkWord = (3276348 - 3276226) / 2;

// The roster index of the character into the supported list: the new count,
// -1 when it is listed already, the count unchanged when 31 are in use.
int32_t gAddSupportedChara(const stcCharaRecord* record);
// The list index of the character, -1 when absent.
int16_t gFindSupportedChara(const stcCharaRecord* record);
void gClearSupportedList();
