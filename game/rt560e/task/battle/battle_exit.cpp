/*
 * Decides where the game goes once a battle is over. gBattleExitPhase waits for the popups, clears
 * what the battle left behind and then branches: flag 3437 ends in its own script, and otherwise
 * the map type picks the story, random floor, assembly or editor path. Most paths end by setting
 * the next battle phase, often after starting a script or talk, while the others change the task.
 * The editor's exit for map type 6 is spread over several frames by gEditorExitPhase, whose step
 * and wait counters live between calls.
 */
#include "game/rt560e/task/battle/battle_exit.h"

#include <algorithm>
#include <cstdio>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/map_tests.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_end_flow.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/task/battle/end_standins.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/entry/map_edit_entry.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "game/rt560e/task/entry/menu_entry.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "platform/os/debug_output.h"

// Step of gEditorExitPhase: 0 hides, 1 takes the battle apart, 2 changes the task and puts the
// step back to 0.
uint8_t g_EditorExitStep = 0;
// Calls of gEditorExitPhase still to be let pass before its next step runs.
uint8_t g_EditorExitWait = 0;

namespace {

constexpr int32_t kClearCountCap = 9999;
constexpr int32_t kNextFloorScript = 13;
constexpr int32_t kDungeonListScript = 14;
constexpr int32_t kRaidEndScript = 27;
constexpr int32_t kPirateRewardItem = 2340;
constexpr int32_t kNextFloorMessageScript = 24;
constexpr int32_t kEditorBgm = 56;
constexpr int32_t kReviveClass = 10;
constexpr int32_t kTestBattleMap = 1801;

bool ExitFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
int32_t MapId() { return g_GameWork.currentMap.mapId; }
// Index 0 is a valid find; a negative result means there is no talk to start.
bool TalkExists(int32_t a, int32_t b, int32_t c) { return script.mFindTalkIfIdle(a, b, c, false) >= 0; }

// The same hand-over as the one in gSquadHandOverStep outside squad mode: flag and list mode
// first, then the script.
void EnterDungeonList() {
    gSetGameFlag(2303);
    gDungeonListSetMode(gGetDungeonListState(), 1);
    gStartScript(kDungeonListScript, nullptr);
    gSetBattlePhase(BATTLE_PHASE_END_1002);
}

// Under ZANT_TRACE_BATTLE, the play records and books a cleared story map
// leaves: battles cleared, enemies defeated, and the entries marked in the
// magic and item books ("battle: records ..."), so that a run can see what
// the battle counted.
void TraceClearedRecords() {
    // Returns before the two books are scanned, so an untraced run does not pay for the loops.
    if (!platform::os::TraceEnabled("ZANT_TRACE_BATTLE")) return;
    const stcPlayRecordBlock records = gGetPlayRecords();
    int32_t magic = 0, items = 0;
    for (int32_t n = 0; n < kMagicMarkCount; ++n) {
        const uint8_t* mark = gMagicMark(n);
        // A magic mark counts by its lowest bit alone, an item mark by any non-zero value. Entries
        // without a mark are passed over.
        if (mark != nullptr && (*mark & 1) != 0) ++magic;
    }
    for (int32_t n = 0; n < kItemMarkCount; ++n) {
        const uint8_t* mark = gItemMark(n);
        if (mark != nullptr && *mark != 0) ++items;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "battle: records battles cleared %lld enemies defeated %u magic seen %d items marked %d\n",
                  static_cast<long long>(records.battlesCleared), records.enemyDefeats, magic, items);
    platform::os::OutputTraceString("ZANT_TRACE_BATTLE", line);
}

// The cleared map's bookkeeping after a story battle.
void StoryBookkeeping() {
    // A reference to the current map, so the changes land there first and reach the stored records
    // through the copies below.
    stcMapRecord& map = g_GameWork.currentMap;
    if (map.value48 < kClearCountCap) ++map.value48;
    map.bytes50[0] = 1;
    const int32_t slot = g_GameWork.currentMapIndex;
    // An index outside 0 to 499 has no stored record; the copy is left out and the counters below
    // still run.
    if (slot >= 0 && slot < 500) g_GameWork.mapRecords[slot] = map;
    gRecordBattleCleared();
    if (map.value56 >= 5301 && map.value56 <= 5599) gRecordSpecialMapCleared();
    // Copied a second time so that the stored record matches the current map whatever the two
    // calls in between changed.
    if (slot >= 0 && slot < 500) g_GameWork.mapRecords[slot] = map;
    // Placed after the copies so that the count can see this map as cleared. The area index is the
    // map id's hundreds less one: map 1801 gives 17.
    gExitCounters().areaMapsCleared = static_cast<uint8_t>(gCountMapRecordsOfArea(&g_GameWork, map.mapId / 100 - 1));
    gRefreshSeats();
    TraceClearedRecords();
}

void StoryMapExit() {
    // Flag 3413 turns the exit into a step to the next random floor: the map type becomes 3 and
    // the function returns before the story bookkeeping.
    if (ExitFlag(3413)) {
        gClearGameFlag(3413);
        g_GameWork.g_MapType = 3;
        gSetBgmVolume(0, 30, 0);
        gStartScript(kNextFloorScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        return;
    }
    script.mStartTalk(10, 0, 0, nullptr);
    const bool squad = gIsSquadModeOn() != 0;
    // Non-zero only for a squad battle marked as ended, which gSquadLostStep does after a loss.
    // Outside squad mode it is 0.
    const int32_t s = squad ? gGetSquad()->mGetEnded() : 0;
    const int32_t mapId = MapId();
    // Maps below 2000 with flag 3221 set skip the kind 2 talk and its question altogether.
    bool fullSteps = mapId < 2000 && ExitFlag(3221);
    if (!fullSteps) {
        if (TalkExists(0, mapId, 2) && s == 0) {
            // With flag 2202 the talk starts unasked, otherwise the question comes first. Map 9405
            // sees the growth screen before that, and gSquadGrowthPhaseStep then leads on to the
            // same question.
            if (ExitFlag(2202)) {
                script.mStartTalk(0, mapId, 2, nullptr);
                gSetBattlePhase(BATTLE_PHASE_END_1002);
            } else {
                gSetBattlePhase(mapId == 9405 ? BATTLE_PHASE_SETUP_10135 : BATTLE_PHASE_EXIT_CONFIRM);
            }
        } else {
            fullSteps = true;
        }
    }
    // Reached by flag 3221, by a missing kind 2 talk or by a lost squad battle. The first match
    // wins: a kind 3 talk, then flag 2360, which is used up here, then the squad, then the dungeon
    // list.
    if (fullSteps) {
        gExitCounters().resumeFlag = 0;
        if (TalkExists(0, mapId, 3)) {
            script.mStartTalk(0, mapId, 3, nullptr);
            gSetBattlePhase(BATTLE_PHASE_END_1002);
        } else if (ExitFlag(2360)) {
            gClearGameFlag(2360);
            gStartScript(200202, nullptr);
            gSetBattlePhase(BATTLE_PHASE_END_1002);
        } else if (squad) {
            gClearGameFlag(2061);
            // A lost squad battle goes straight to the hand-over, with no growth screen and none
            // of the four map flags below.
            if (s != 0) {
                gSetBattlePhase(BATTLE_PHASE_SETUP_10134);
            } else {
                if (mapId == 9105) gSetGameFlag(2161);
                if (mapId == 9205) gSetGameFlag(2162);
                if (mapId == 9305) gSetGameFlag(2163);
                if (mapId == 9405) gSetGameFlag(2164);
                gSetBattlePhase(BATTLE_PHASE_SETUP_10135);
            }
        } else {
            gClearGameFlag(2061);
            EnterDungeonList();
        }
        gSetWindowSkin(0);
    }
    // Runs for every path except the early return at the top, lost squad battles included.
    StoryBookkeeping();
}

void NextFloorStep() {
    gPlaySe(29);
    gShowBattleNotice(gGetText(20046), nullptr, -1, 246, -1, 90, kNoticeBlue, 0);
    gStartScript(kNextFloorMessageScript, nullptr);
    gSetBattlePhase(BATTLE_PHASE_END_1002);
}

void ContinueOrLeave(bool extraVisit) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // With a chance of 30, rolls from 0 to 29 go on to the next floor and 30 or more leads to the
    // confirm phase.
    if (gRand(100) >= g_RandomFloorInfo.mContinueChance) {
        gSetBattlePhase(BATTLE_PHASE_EXIT_CONFIRM2);
        return;
    }
    // Rolled only after the first roll succeeded, so an extra visit is counted in about half of
    // those cases.
    if (extraVisit && gRand(100) < 50) {
        gSetItemExtraVisits(&item, gItemExtraVisitBase(&item), gItemExtraVisitCount(&item) + 1);
        gSetGameFlag(2346);
    }
    NextFloorStep();
}

void RandomFloorExit(uint8_t mapType) {
    stcBattleWork& w = g_BattleWork;
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t floor = gGetRandomFloorLevel();
    const int32_t n = floor % 10;
    // Leaving by the goal cell jumps to the last floor of the current ten: floor 12 gives n 2 and
    // a 7, so the next floor is 19. From floor 19, or without the goal cell, the step is 1.
    const int32_t a = w.leftByGoalCell != 0 && n != 9 ? 9 - n : 1;
    const int32_t next = floor + a;
    g_GameWork.randomFloorLevel = static_cast<uint16_t>(next);
    gExitCounters().floorsAdvanced = static_cast<int16_t>(gExitCounters().floorsAdvanced + a);
    g_PendingLevelGain += a;
    if (mapType == 3) {
        gExitCounters().itemFloorsAdvanced = static_cast<int16_t>(gExitCounters().itemFloorsAdvanced + a);
        if (next >= 20) gExitCounters().deepFloorsAdvanced = static_cast<uint8_t>(gExitCounters().deepFloorsAdvanced + a);
        // Held at 0 because the counter is an unsigned byte: with 3 left and a jump of 7 it would
        // otherwise wrap to 252.
        gExitCounters().floorCountdown = static_cast<uint8_t>(std::max(0, gExitCounters().floorCountdown - a));
        // With flag 3433 the record takes the survival count instead of the levels gained so far.
        gRecordType3Deepest(ExitFlag(3433) ? gSurvivalFloorsCleared() : g_PendingLevelGain);
        gRecordType3RunEnd();
        gCountBaseVisitKind2();
    } else {
        gRecordType5Deepest(g_PendingLevelGain);
        gRecordType5RunEnd();
    }
    if (gSurvivalIsRunOver()) {
        g_RewardMode = 1;
        gSetBattlePhase(BATTLE_PHASE_REWARD_DISPATCH);
        return;
    }
    // No floor is left for this item. Map type 5 goes to the victory phase, type 3 to the rewards
    // as a floor left normally.
    if (gItemMaxFloor(&item) < next) {
        if (mapType == 5) {
            gSetBattlePhase(BATTLE_PHASE_VICTORY_START);
        } else {
            g_RewardMode = 1;
            gSetBattlePhase(BATTLE_PHASE_REWARD_DISPATCH);
        }
        return;
    }
    // Floors inside a block of ten simply follow one another; everything below concerns arrivals
    // at 10, 20, 30 and so on.
    if (next % 10 != 0) {
        gStartScript(kNextFloorScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        return;
    }
    if (mapType == 5) {
        gSetBattlePhase(BATTLE_PHASE_VICTORY_START);
        return;
    }
    // The picked number plus the item's own base is the limit for extra visits; count is how many
    // have been used.
    const int32_t m = gPickByLevelColumn(&g_RandomFloorInfo, &g_ItemWorldInfo, gItemFloorDepth(&item), 401);
    const int32_t base = gItemExtraVisitBase(&item);
    const int32_t count = gItemExtraVisitCount(&item);
    // At the limit, or with flag 3433 or 3434, no further visit is counted. Flag 3433 goes on
    // without a roll; otherwise mContinueChance decides.
    if (count >= m + base || ExitFlag(3433) || ExitFlag(3434)) {
        if (ExitFlag(3433)) {
            gStartScript(kNextFloorScript, nullptr);
            gSetBattlePhase(BATTLE_PHASE_END_1002);
        } else if (gRand(100) >= g_RandomFloorInfo.mContinueChance) {
            gSetBattlePhase(BATTLE_PHASE_EXIT_CONFIRM2);
        } else {
            NextFloorStep();
        }
    } else if (gItemMaxFloor(&item) / 10 - next / 10 <= base - count) {
        // As few tens of floors remain as the base still has visits to give, so this one is
        // counted without a roll. With maximum floor 99, next floor 80, base 3 and count 2, that
        // is 9 - 8 <= 3 - 2.
        gSetItemExtraVisits(&item, base, count + 1);
        gSetGameFlag(2346);
        NextFloorStep();
    } else {
        ContinueOrLeave(true);
    }
}

// Half the maximum HP for the first class-10 character when every roster
// character is dead.
void ReviveWhenAllDead() {
    const int32_t count = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    if (count == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        // One character whose life state is not 2 is enough to leave the whole roster untouched.
        if (gGetCharacterLifeState(&g_GameWork.roster[i]) != 2) return;
    }
    for (int32_t i = 0; i < count; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        if (c.classId != kReviveClass) continue;
        // Whole-number half, so 101 gives 50. It is set before the recalculation, which then works
        // on the new value.
        c.hp = c.stat[0] / 2;
        gRecalcCharacter(&c, 0, 0);
        return;
    }
}

// The editor's test battle taken apart: its objects and test units released,
// the markers rebuilt and the gimmicks back at their rest.
void TearDownTestBattle() {
    g_HexMap.mResetPartSlots();
    gMapEditReleaseTestBattle();
    gMapEditSetMarkerValue(0);
    // EditorReturn sets this back to 1 for the dungeon list, so that assignment has to come after
    // this function.
    g_BattleMapLoaded = 0;
    g_Cursor.mSetVisibleQuiet(0);
    gResetCellMarkers();
    gRebuildCellMarkers();
    clsMapGimmickSet& g = g_MapGimmicks;
    g.mStart.mX = g.mStart.mZ = 0.0f;
    g.mStart.mPresent = 0;
    g.mSub[0].mPresent = 0;
    // This gimmick rests at -1, while the start and kind 11 positions rest at 0.
    g.mSub[0].mX = g.mSub[0].mZ = -1.0f;
    g.mKind11.mX = g.mKind11.mZ = 0.0f;
    gMapEditClearTestFlags();
}

void EditorReturn() {
    gResetBattleScene();
    TearDownTestBattle();
    gSetGameModeType(2);
    ReviveWhenAllDead();
    if (gMapEditTakeReturnToEditor()) {
        gScheduleBgmChange(kEditorBgm, 30);
        ChangeTask(TASK_MAP_EDIT);
    } else {
        // Without a return to the editor, map 1801 becomes the current map, and the dungeon list
        // opens in mode 2 instead of the mode 1 used by EnterDungeonList.
        g_GameWork.currentMap.mapId = kTestBattleMap;
        g_BattleMapLoaded = 1;
        ChangeTask(TASK_DUNGEON_SELECT);
        gDungeonListSetMode(gGetDungeonListState(), 2);
    }
}

}  // namespace

namespace {

// A pirate battle's exit: item 2340 into the result record, then into the
// bag, else the warehouse; the result notes where it went and whether the
// player's crew won.
void GivePirateReward() {
    // A negative insert result means that list did not take the item, so the next one is tried.
    // Place 0 is the bag, 1 the warehouse, and 2 means neither took it and the item stays in the
    // result record alone.
    stcPirateBattleResult& result = *gGetPirateResult();
    result.mRewardItem.mCreate(kPirateRewardItem, 0, 0);
    if (gInsertItem(kItemListBag, &result.mRewardItem) >= 0) {
        result.mRewardPlace = 0;
    } else if (gInsertItem(kItemListWarehouse, &result.mRewardItem) >= 0) {
        result.mRewardPlace = 1;
    } else {
        result.mRewardPlace = 2;
    }
    gSetPirateWon(gPirateBattleWon() ? 1 : 0);
}

}  // namespace

void gBattleExitPhase() {
    // Effect and character popups hold the exit back; open message windows do not.
    if (gBattleTaskHooks().mEffectPopupCount() > 0 || gBattleTaskHooks().mCharaPopupCount() > 0) return;
    gEffectAnimeStopAllOff();
    gClearGameFlag(3312);
    // The torture room's uses run from one battle to the next; only the
    // maps of kind 6 keep them.
    if (g_GameWork.g_MapType != 6) g_GameWork.mClearByte844208();
    // Tested before the map type, and the branch returns, so a battle with this flag gets no floor
    // or story progress from the code below.
    if (ExitFlag(3437)) {
        if (gIsPirateBattle()) GivePirateReward();
        gBattleTaskHooks().mEffectBanner(6, 0);
        gShowBattleNotice(gGetText(20001), gGetText(20245), -1, 246, -1, 180, kNoticeRed, 0);
        gEffectAnimeStopAllOff();
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive()) unit.mReleaseExtraMarkers();
        }
        for (int32_t flag : {3431, 3437, 3438, 3439}) gClearGameFlag(flag);
        gBgResetGradient();
        gMapEditSetMarkerValue(0);
        gStartScript(kRaidEndScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        return;
    }
    const uint8_t mapType = g_GameWork.g_MapType;
    switch (mapType) {
    case 0:
        // A kind 2 talk goes through the question phase. Otherwise the cursor is put 6 units past
        // the start position on x and z before the dungeon list opens.
        if (TalkExists(0, MapId(), 2)) {
            gSetBattlePhase(BATTLE_PHASE_EXIT_CONFIRM);
        } else {
            g_Cursor.mPos[0] = g_MapGimmicks.mStart.mX + 6.0f;
            g_Cursor.mPos[2] = g_MapGimmicks.mStart.mZ + 6.0f;
            ++gDeployableByte(g_GameWork);
            gExitCounters().resumeFlag = 0;
            EnterDungeonList();
            gSetWindowSkin(0);
        }
        break;
    case 1:
    case 2: StoryMapExit(); break;
    case 3:
    case 5: RandomFloorExit(mapType); break;
    case 4:
        gAssemblySetBattleOutcome(0);
        gSetAssemblySessionEntryMode(1);
        ChangeTask(TASK_ASSEMBLY_SESSION);
        break;
    // This path hands over to a phase that works over several frames; map type 7 does its clean-up
    // within this one call.
    case 6: gSetBattlePhase(BATTLE_PHASE_EXIT_TO_EDITOR); break;
    case 7: EditorReturn(); break;
    // Other map types set no phase and change no task here.
    default: break;
    }
}

void gEditorExitPhase() {
    // Step 1 sets the wait to 10. Counting calls from the first, step 0 runs in call 1, step 1 in
    // call 2, calls 3 to 12 count down and call 13 changes the task.
    if (g_EditorExitWait > 0) {
        --g_EditorExitWait;
        return;
    }
    switch (g_EditorExitStep) {
    case 0:
        gMapEditSetMarkerValue(0);
        g_BattleMapLoaded = 0;
        g_EventAreaByte = 0;
        gBgResetGradient();
        g_Cursor.mSetVisibleQuiet(0);
        // The units are hidden one call before the test battle is released in step 1.
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive()) unit.mSetVisibleQuiet(0);
        }
        g_EditorExitStep = 1;
        break;
    case 1:
        TearDownTestBattle();
        g_EditorExitWait = 10;
        g_EditorExitStep = 2;
        break;
    default:
        gResetBattleScene();
        ReviveWhenAllDead();
        gScheduleBgmChange(kEditorBgm, 30);
        gSetGameModeType(2);
        ChangeTask(TASK_MAP_EDIT);
        // Back to 0 so that the next editor exit begins with the hiding step again.
        g_EditorExitStep = 0;
        break;
    }
}
