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
// The units one dig-up event of a random floor can hold (the buried list's
// nine entries).
inline constexpr int32_t kDigEventUnits = 9;
// The stored reinforcement records a battle keeps.
inline constexpr int32_t kStoredReinforcements = 15;
inline constexpr int32_t kNewHabitSlotCapacity = 32;
inline constexpr int32_t kBattleCellUnitCapacity = 162;

// The battle phases the battle task dispatches (task/battle/battle.h).
enum eBattlePhase : int32_t {
    BATTLE_PHASE_FIELD = 0,
    BATTLE_PHASE_CAMERA = 1,
    BATTLE_PHASE_UNIT_COMMAND = 10,
    BATTLE_PHASE_COMMAND_SHORTCUT = 11,
    BATTLE_PHASE_STATUS_VIEW = 17,
    BATTLE_PHASE_SKILL_REFRESH = 18,
    BATTLE_PHASE_STATUS_VIEW2 = 19,
    BATTLE_PHASE_UNIT_ANIM_20 = 20,
    BATTLE_PHASE_EVENT_21 = 21,
    BATTLE_PHASE_UNIT_INFO = 22,
    BATTLE_PHASE_ATTACK_TARGET = 30,
    BATTLE_PHASE_PANEL_EFFECT = 40,
    BATTLE_PHASE_PANEL_STEP = 41,
    BATTLE_PHASE_DELAYED_SWITCH = 43,
    BATTLE_PHASE_ROSTER_LIST = 50,
    BATTLE_PHASE_SKILL_LIST = 60,
    BATTLE_PHASE_SKILL_CONFIRM = 61,
    BATTLE_PHASE_TARGET_AREA = 62,
    BATTLE_PHASE_UNIT_PANEL = 70,
    BATTLE_PHASE_STEAL_TARGET = 71,
    BATTLE_PHASE_STEAL = 72,
    BATTLE_PHASE_CONFIRM_73 = 73,
    BATTLE_PHASE_EVENT_74 = 74,
    BATTLE_PHASE_LEAVE_CONFIRM = 75,
    BATTLE_PHASE_CONFIRM_76 = 76,
    BATTLE_PHASE_IDLE_80 = 80,
    BATTLE_PHASE_NOTICE_90 = 90,
    BATTLE_PHASE_RETRY_CHOICE = 99,
    BATTLE_PHASE_BATTLE_MENU = 100,
    BATTLE_PHASE_INFO_WINDOW = 101,
    BATTLE_PHASE_SELECT_130 = 130,
    BATTLE_PHASE_LIFT_MENU = 131,
    BATTLE_PHASE_THROW_TARGET = 132,
    BATTLE_PHASE_THROW = 135,
    BATTLE_PHASE_WAIT_5F = 136,
    BATTLE_PHASE_CONTEST = 140,
    BATTLE_PHASE_SELECT_141 = 141,
    BATTLE_PHASE_SELECT_145 = 145,
    BATTLE_PHASE_SELECT_146 = 146,
    BATTLE_PHASE_PANEL_CHAIN = 150,
    BATTLE_PHASE_PANEL_CHAIN2 = 151,
    BATTLE_PHASE_GAUGE_FILL = 160,
    BATTLE_PHASE_UNIT_LIST = 170,
    BATTLE_PHASE_WAIT_UNITS = 180,
    BATTLE_PHASE_WAIT_SCRIPT = 190,
    BATTLE_PHASE_WAIT_191 = 191,
    BATTLE_PHASE_TURN_FLOW = 200,
    BATTLE_PHASE_ACTIONS = 300,
    BATTLE_PHASE_IDLE_400 = 400,
    BATTLE_PHASE_SNAPSHOT_600 = 600,
    BATTLE_PHASE_SNAPSHOT_601 = 601,
    BATTLE_PHASE_SNAPSHOT_602 = 602,
    BATTLE_PHASE_MENU_700 = 700,
    BATTLE_PHASE_RESULT_TALLY = 1000,
    BATTLE_PHASE_EXIT = 1001,
    BATTLE_PHASE_END_1002 = 1002,
    BATTLE_PHASE_EXIT_CONFIRM = 1003,
    BATTLE_PHASE_REWARD_START = 1004,
    BATTLE_PHASE_RETURN_SELECT = 1005,
    BATTLE_PHASE_END_1006 = 1006,
    BATTLE_PHASE_END_TO_REWARDS = 1007,
    BATTLE_PHASE_SURVIVAL_END = 1008,
    BATTLE_PHASE_REWARD_START2 = 1009,
    BATTLE_PHASE_EXIT_CONFIRM2 = 1010,
    BATTLE_PHASE_END_NOTICE = 1011,
    BATTLE_PHASE_EXIT_TO_EDITOR = 1012,
    BATTLE_PHASE_END_WAIT = 1030,
    BATTLE_PHASE_END_WAIT2 = 1031,
    BATTLE_PHASE_END_SCRIPT = 1040,
    BATTLE_PHASE_SCORE_RESULT = 1050,
    BATTLE_PHASE_SCORE_RESULT2 = 1051,
    BATTLE_PHASE_REWARD_DISPATCH = 1100,
    BATTLE_PHASE_REWARD_ITEMS = 1101,
    BATTLE_PHASE_REWARD_NEXT = 1102,
    BATTLE_PHASE_REWARD_SKIP = 1103,
    BATTLE_PHASE_REWARD_NEXT2 = 1104,
    BATTLE_PHASE_REWARD_SUMMARY = 1105,
    BATTLE_PHASE_REWARD_NOP1 = 1106,
    BATTLE_PHASE_REWARD_NOP2 = 1107,
    BATTLE_PHASE_BONUS_ITEMS = 1110,
    BATTLE_PHASE_BONUS_SCRIPT = 1111,
    BATTLE_PHASE_VICTORY_START = 1200,
    BATTLE_PHASE_VICTORY_GROWTH = 1201,
    BATTLE_PHASE_VICTORY_NOP1 = 1202,
    BATTLE_PHASE_VICTORY_NOP2 = 1203,
    BATTLE_PHASE_FADE_OUT = 1300,
    BATTLE_PHASE_FADE_TABLE = 1301,
    BATTLE_PHASE_FADE_OUT2 = 1350,
    BATTLE_PHASE_FADE_TABLE2 = 1351,
    BATTLE_PHASE_LEAVE_WAIT = 1400,
    BATTLE_PHASE_LEAVE_WAIT2 = 1401,
    BATTLE_PHASE_MENU_1600 = 1600,
    BATTLE_PHASE_MENU_1601 = 1601,
    BATTLE_PHASE_MENU_1610 = 1610,
    BATTLE_PHASE_MENU_1611 = 1611,
    BATTLE_PHASE_EVENT_1620 = 1620,
    BATTLE_PHASE_EVENT_1621 = 1621,
    BATTLE_PHASE_EVENT_1630 = 1630,
    BATTLE_PHASE_EVENT_1631 = 1631,
    BATTLE_PHASE_EVENT_2000 = 2000,
    BATTLE_PHASE_EVENT_2001 = 2001,
    BATTLE_PHASE_SCRIPT_WAIT_9000 = 9000,
    BATTLE_PHASE_SCRIPT_WAIT_9001 = 9001,
    BATTLE_PHASE_SCRIPT_WAIT_9002 = 9002,
    BATTLE_PHASE_TURN_END_9999 = 9999,
    BATTLE_PHASE_START = 10000,
    BATTLE_PHASE_START_BASE = 10001,
    BATTLE_PHASE_START_CAMERA = 10002,
    BATTLE_PHASE_START_10003 = 10003,
    BATTLE_PHASE_WAIT_10004 = 10004,
    BATTLE_PHASE_INTRO_10010 = 10010,
    BATTLE_PHASE_INTRO_10011 = 10011,
    BATTLE_PHASE_INTRO_10012 = 10012,
    BATTLE_PHASE_INTRO_10013 = 10013,
    BATTLE_PHASE_INTRO_10014 = 10014,
    BATTLE_PHASE_INTRO_10015 = 10015,
    BATTLE_PHASE_INTRO_10016 = 10016,
    BATTLE_PHASE_INTRO_10017 = 10017,
    BATTLE_PHASE_INTRO_10018 = 10018,
    BATTLE_PHASE_SETUP_UNITS = 10030,
    BATTLE_PHASE_SETUP_10040 = 10040,
    BATTLE_PHASE_SETUP_10050 = 10050,
    BATTLE_PHASE_SETUP_10051 = 10051,
    BATTLE_PHASE_SETUP_10052 = 10052,
    BATTLE_PHASE_SETUP_10053 = 10053,
    BATTLE_PHASE_SETUP_10060 = 10060,
    BATTLE_PHASE_SETUP_10061 = 10061,
    BATTLE_PHASE_SETUP_10100 = 10100,
    BATTLE_PHASE_SETUP_10110 = 10110,
    BATTLE_PHASE_SETUP_10120 = 10120,
    BATTLE_PHASE_SETUP_10131 = 10131,
    BATTLE_PHASE_SETUP_10132 = 10132,
    BATTLE_PHASE_SETUP_10133 = 10133,
    BATTLE_PHASE_SETUP_10134 = 10134,
    BATTLE_PHASE_SETUP_10135 = 10135,
    BATTLE_PHASE_DEBUG_20000 = 20000,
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

    // The battle task's frame values (task/battle/battle.cpp); cursorUnit
    // above is the unit under the cursor, -1 none, rewritten every frame.
    int16_t mCursorUnit16;                      // its 16-bit copy
    int16_t mCellUnits[kBattleCellUnitCapacity];  // on the cursor's cell, topmost first
    int16_t mCellUnitCount;
    int16_t mCellCycleIndex;                    // the entry button 5 moved to
    int16_t mMarkedUnit;                        // -1 on every frame outside phase 0
    int32_t mDelayFrames, mDelayNextPhase;      // phase 43's countdown and target
    int16_t mSavedZoomBand;
    int8_t mSavedZoomByte;                      // 10 until a phase saves one
    int32_t mFieldResume;                       // consumed by the field on its next frame
    int32_t mHudMode;                           // display flags of the battle HUD

    // The command of the acting unit (task/battle/command_menu.h,
    // skill_list.h, target_area.h): the preparation frames of phases 10 and
    // 11, the shortcut kind (-1 from the menu, 0 skill list, 1 lift, throw
    // or link), the frames the skill list ignores input, and the selection
    // the skill list fills for the target area.
    uint8_t mMenuStep;
    int8_t mShortcutKind;
    uint8_t mInputHoldFrames;
    int32_t mSkillSlot;
    int32_t mRange;
    int32_t mRangeShape;       // 0 diamond with the user's cell, 1 the four lines
    int32_t mAreaFacing;       // 0..3
    int32_t mAreaChoice;       // attack area id - 1
    int32_t mAreaChoiceLimit;
    int32_t mHeightLimitUp, mHeightLimitDown;
    int16_t mLinkCount;
    // Up and down limits, skill slot, range, facing, area choice limit,
    // range shape and area choice, kept while a link action chains.
    int32_t mSavedSelection[8];
    int64_t mSavedListCursor;  // the skill list's row and first row
    int32_t mPreviewUnit;      // -1 none
    // What the command menu collects for the acting unit.
    int16_t mAttackTargetCounts[2];
    int16_t mAttackTargets[2][162];
    int16_t mLiftCandidateCount;
    int16_t mLiftCandidates[162];
    int16_t mLiftObjectFlagCount;
    int16_t mLiftObjectFlags[162];
    int16_t mLinkPartnerCount;
    int16_t mLinkPartners[64];
    int16_t mLiftPartnerCount;
    int16_t mLiftPartners[64];
    int16_t mPartnerCount;
    int16_t mPartners[128];
    int32_t mThrower;
    int16_t mTowerList[162];
    int16_t mTowerCount;
    uint8_t mThrowInParts;
    // The geo steps (battle/field/geo_chain.h): frames until the panel
    // chain's next step, and the bonus level 1-5 that the gauge gives.
    int32_t mGeoTimer;
    int16_t mBonusLevel;

    // The action queue's chain (task/battle/action_run.h): actions in a row
    // that hit a target of the action before, the previous action's targets,
    // the chain's no-bonus flag, the word cleared at each action start, the
    // HUD flash state and its timer, the chain value of the last action
    // started, the skill name and result word the action's HUD shows, and
    // whether button 14 was held when a skill started.
    int32_t mChainCounter;
    int32_t mPrevTargets[96];
    int32_t mPrevTargetCount;
    int16_t mActionStartWord;
    int32_t mNoBonusChain;
    int32_t mHudFlashState, mHudFlashTimer;
    int32_t mLastChainCount;
    char mSkillName[64];
    int32_t mResultWord;
    uint8_t mButton14Held;

    // The attack target list's cursor row and first row
    // (task/battle/attack_target.h), and the partner choices' cursor, first
    // row and display mode, one triple per phase 141, 145 and 146
    // (task/battle/partner_phases.h).
    int32_t targetListCursor, targetListTop;
    int32_t partnerList141[3], partnerList145[3], partnerList146[3];

    // The throw (task/battle/throw_target.h, throw_landing.h): the unit at
    // the bottom of the thrower's tower and whether the whole tower is
    // marked when the throw starts; the return flag (-1: cancel pops back
    // to the lift menu, else it clears to phase 0); the unit in flight, the
    // acting unit that threw it and the throw's facing; the stack marker
    // (thrown unit + 1, 0 while no throw runs); a merge request of two
    // units with its step counter; the roster index a capture on the base
    // panel took (-1 none) and the battle unit captured; the units sent to
    // the base; and the direction repeat counter of the aim.
    int32_t mTowerBase;
    int8_t mTowerFlag;
    int32_t mThrowReturnFlag;
    int32_t mThrownUnit;
    int32_t mThrowingActor;
    int32_t mThrowFacing;
    int32_t mStackMarker;
    int8_t mMergeRequest;
    int32_t mMergeUnits[2];
    int32_t mMergeStepCount;
    int32_t mCapturedRosterIndex;
    int32_t mCapturedUnit;
    uint8_t mSentToBaseCount;
    int32_t mThrowAimRepeat;

    // The dig-up event of a random floor's buried objects
    // (randommap/placement/floor_work.h): the event flag (1 once the running
    // event reported itself finished), the cell and level of the first object
    // dug up, and the units the event dug up.
    int32_t mDigEventFinished;
    int16_t mDigCellX, mDigLevel, mDigCellZ;
    int32_t mDigUnitCount;
    int32_t mDigUnits[kDigEventUnits];

    // The stored reinforcements of a battle on map kinds 6 and 7: each a
    // character record (null: none), the first turn it may come on (below 1:
    // never), its behaviour kind, and its out flag once it came.
    stcCharaRecord* mStoredReinforcements[kStoredReinforcements];
    int8_t mStoredReinforcementTurn[kStoredReinforcements];
    uint8_t mStoredReinforcementKind[kStoredReinforcements];
    uint8_t mStoredReinforcementOut[kStoredReinforcements];

    // Set once the pirate crew of side 0 or 1 has been announced as beaten
    // (the battle scene's update, task/battle/battle_scene.cpp).
    int32_t mCrewAnnounced[2];

    // A table of eight 64-bit entries with its count, emptied (every entry
    // -1) at the end of each turn change.
    int64_t mTurnTable[8];
    int32_t mTurnTableCount;

    // The battle's party-protection count: while above 0 every party-side
    // unit (side 0) counts as protected when an action lands
    // (gApplyActionToTarget). 0 when the battle work is reset.
    int16_t mPartyProtection;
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
