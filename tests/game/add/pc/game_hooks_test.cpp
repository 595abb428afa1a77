// The game's start-up wiring of the game rules: the character recalculation
// is the real one once the hooks are installed.

#include "game/add/pc/game_hooks.h"

#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/field/base_list.h"
#include "game/rt560e/game/randommap/placement/floor_work.h"
#include "game/rt560e/task/battle/placement_skills.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <cmath>
#include <memory>
#include <vector>

#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/pc_status_layouts.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/character/unit/unit_class_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/task/battle/status_phases.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/add/pc/battle_button_guide.h"
#include "game/add/pc/battle_panels.h"
#include "game/add/pc/magic_info_windows.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/chara_lists.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "tests/fixtures/item_table_writer.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/task/field/field_screen_hooks.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/unit_class_state.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/tutorial.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_command_list.h"
#include "game/rt560e/game/script/script_decoder.h"
#include "game/rt560e/game/character/unit/skill_effect_list.h"
#include "game/rt560e/game/randommap/placement/floor_enemies.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "game/rt560e/game/cursor/display_rebuild.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/form_swap.h"
#include "game/rt560e/game/character/unit/battle_units.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/add/pc/popup_text_probe.h"

namespace {

// A follower waits a few frames after it starts, and while it waits it keeps
// to its target: the start-up gives the follow step the battle unit's place
// rule, whether or not the base field's follower chain was ever spawned.
TEST(GameHooks, TheStartUpKeepsAWaitingFollowerByItsTarget) {
    gInstallGameHooks();
    clsCharacter& target = g_BattleUnits[0];
    clsCharacter& follower = g_BattleUnits[1];
    target.mActive = 1;
    target.mSetPosition(0.0f, 0.0f, 0.0f);
    follower.mSetPosition(0.0f, 0.0f, 0.0f);
    follower.mStartFollowing(&target, 1.0f, 1.0f, false);
    target.mSetPosition(600.0f, 0.0f, 480.0f);
    follower.mUpdateFollow();
    // On the target's spot or on the ring around it (12.1 x the distance).
    EXPECT_LE(std::hypot(follower.mPos[0] - 600.0f, follower.mPos[2] - 480.0f), 12.2f);
    follower.mFollowTarget = nullptr;
    target.mActive = 0;
    gRemoveGameHooks();
}

TEST(GameHooks, TheStartUpInstallsTheCharacterRecalculation) {
    gInstallGameHooks();
    EXPECT_EQ(g_RecalcCharacterHook, gRecalcCharacterSteps);
    stcCharaRecord record;
    record.mClear();
    record.level = 1;
    record.linkPartner[0] = record.linkPartner[1] = -1;
    record.stat[8 + 2] = 70;
    record.hp = 999;
    fixtures::RuleDraws draws;
    gRecalcCharacter(&record, 0, 0);
    EXPECT_EQ(draws.count(), 8) << "the real recalculation draws once per stat";
    EXPECT_EQ(record.stat[2], 70);
    EXPECT_EQ(record.hp, 1) << "current HP is held to the new maximum (at least 1)";
    gRemoveGameHooks();
    EXPECT_EQ(g_RecalcCharacterHook, nullptr);
}

// Items that reach the bag are marked in the encyclopedia's item marks
// (by their rows' numbers) once the start-up has run, and not after the
// hooks are removed.
TEST(GameHooks, TheStartUpMarksStoredItemsInTheEncyclopedia) {
    std::vector<uint8_t> items = fixtures::MakeItemTable(
        {fixtures::ItemTableRow(101).bookCategory(1).bookNumber(3), fixtures::ItemTableRow(102).bookCategory(1).bookNumber(4)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    stcItemWork item;
    item.mClear();
    item.itemId = 101;
    gInstallGameHooks();
    const int32_t first = gInsertItem(kItemListBag, &item);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(gIsItemGradeRegistered(&item));
    EXPECT_EQ(g_EncyclopediaMarks[kItemMarksAt + 3], gItemMarkBit(item.rarity)) << "the band of its rarity";
    gRemoveGameHooks();
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    item.itemId = 102;
    const int32_t second = gInsertItem(kItemListBag, &item);
    ASSERT_GE(second, 0);
    EXPECT_FALSE(gIsItemGradeRegistered(&item));
    gRemoveItem(kItemListBag, second);
    gRemoveItem(kItemListBag, first);
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    g_ItemDat.mClear();
}

// The new game asks the start-up's installed rebuild for the encyclopedia's
// lists and starts the play records with the highest level at 1.
TEST(GameHooks, ANewGameRebuildsTheEncyclopediaAndStartsThePlayRecords) {
    std::vector<uint8_t> items = fixtures::MakeItemTable({fixtures::ItemTableRow(101).bookCategory(3).bookNumber(7)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    gRebuildEncyclopedia(1);
    ASSERT_EQ(g_Encyclopedia.mItems[3].mSummary.mCount, 1);
    g_Encyclopedia.mItems[3].mSummary.mCount = 0;
    gInstallGameHooks();
    gInitNewGameWork(nullptr, &g_GameWork);
    EXPECT_EQ(g_Encyclopedia.mItems[3].mSummary.mCount, 1) << "the new game rebuilt the lists";
    EXPECT_EQ(gGetPlayRecords().highestLevel, 1);
    gRemoveGameHooks();
    g_ItemDat.mClear();
    gRebuildEncyclopedia(1);
}

// The battle rules' announcements are the game's message windows once the
// start-up has run: a window opens, counts as open and takes the stacking
// slot; the defeat application's headed message is two lines, its heading
// over its text.
// The passives that read the turn's parity count the battle's turns, and
// the turn flow's reinforcements reach the random floors' points.
TEST(GameHooks, TheStartUpRebindsTheDisplaysWhenAModeBankIsSwapped) {
    gRemoveGameHooks();
    void (*const restartDefault)() = gModeBankHooks().mRestartFieldObjectAnimations;
    gInstallGameHooks();
    EXPECT_EQ(gModeBankHooks().mRebindScreenAnimations, &gRebuildAllDisplays);
    // The base field objects' animations restart too (inactive objects: nothing).
    EXPECT_NE(gModeBankHooks().mRestartFieldObjectAnimations, restartDefault);
    gModeBankHooks().mRestartFieldObjectAnimations();
    gRemoveGameHooks();
    EXPECT_NE(gModeBankHooks().mRebindScreenAnimations, &gRebuildAllDisplays);
    EXPECT_EQ(gModeBankHooks().mRestartFieldObjectAnimations, restartDefault);
}

TEST(GameHooks, TheBattleNoticesRunTheClassTrophyTest) {
    gInstallGameHooks();
    EXPECT_EQ(gBattleTaskHooks().mCheckClassesTrophy, &gCheckAllClassesTrophy);
    gRemoveGameHooks();
    EXPECT_NE(gBattleTaskHooks().mCheckClassesTrophy, &gCheckAllClassesTrophy);
}

TEST(GameHooks, TheBattleEntryClearsTheGeoChainCounters) {
    gInstallGameHooks();
    g_GeoEventCount = 4;
    g_GeoEventPos = 2;
    g_GeoPanelsChanged = 300;
    g_GeoBlockMode = 1;
    gResetBattleOnEntry();
    EXPECT_EQ(g_GeoEventCount, 0);
    EXPECT_EQ(g_GeoEventPos, 0);
    EXPECT_EQ(g_GeoPanelsChanged, 0);
    EXPECT_EQ(g_GeoBlockMode, 1) << "the mode is the map's";
    g_GeoBlockMode = 0;
    gRemoveGameHooks();
}

TEST(GameHooks, TheBattleEntryFreesTheModelEffectsOfThePreviousScreen) {
    gInstallGameHooks();
    g_ModelEffects[3].mInUse = 1;
    g_ModelEffects[3].mState = 1;
    g_ModelEffects[200].mInUse = 1;
    g_ModelEffectNext = 200;
    gResetBattleOnEntry();
    EXPECT_EQ(g_ModelEffects[3].mInUse, 0);
    EXPECT_EQ(g_ModelEffects[3].mState, 0);
    EXPECT_EQ(g_ModelEffects[200].mInUse, 0);
    EXPECT_EQ(g_ModelEffectNext, 0);
    gRemoveGameHooks();
}

TEST(GameHooks, TheStartUpPlaysTheUnitsEffectAnimationsForTheirFrames) {
    gInstallGameHooks();
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    gClearDrawCallbacks();
    const float at[3] = {12.0f, 4.0f, 36.0f};
    gMarkerHooks().mPlayEffect(9010, at, 100, 60);
    ASSERT_EQ(gGetDrawCallbackCount(), 1);
    for (int32_t i = 0; i < 60; ++i) gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 1) << "60 frames";
    gRunDrawCallbacks();
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
    gClearDrawCallbacks();
    g_AnmTableControl.mReleaseAll();
    gRemoveGameHooks();
}

TEST(GameHooks, TheStartUpNotesSkillHitsForTheCommitteeRules) {
    gInstallGameHooks();
    EXPECT_EQ(gActionApplyHooks().mReportSkillHit, &gNoteCommitteeEvent);
    gRemoveGameHooks();
    EXPECT_EQ(gActionApplyHooks().mReportSkillHit, nullptr);
}

TEST(GameHooks, TheStartUpGivesTheFloorReinforcements) {
    gInstallGameHooks();
    EXPECT_EQ(gTurnFlowHooks().mSpawnFloorReinforcements, &gSpawnReinforcements);
    gRemoveGameHooks();
}

TEST(GameHooks, TheStartUpInstallsTheMessageWindowsOfTheBattleRules) {
    gInstallGameHooks();
    gClearDrawCallbacks();
    gResetEffectPopups();
    EXPECT_EQ(gBattleNoticeHooks().mOpenWindowCount(), 0);
    gShowBattleNotice("ab", nullptr, -1, 164, -1, 30, kNoticeRed, 0);
    EXPECT_EQ(g_EffectMessageCount, 1);
    EXPECT_EQ(gBattleNoticeHooks().mOpenWindowCount(), 1);
    int32_t y = 0, wave = 0;
    gBattleNoticeHooks().mPopupStagger(&y, &wave);
    EXPECT_EQ(y, 164);
    EXPECT_EQ(wave, 0);
    for (int32_t i = 0; i < 40; ++i) gRunDrawCallbacks();
    EXPECT_EQ(g_EffectMessageCount, 0);

    {
        pc_test::TextProbeFont texts;
        gActionApplyHooks().mShowMessage(20128, "cd", 150, 0, -1);
        const std::vector<std::string> lines = texts.shownLines();
        ASSERT_EQ(lines.size(), 1u) << "an empty heading without its text list";
        EXPECT_EQ(lines[0], "cd");
    }
    for (int32_t i = 0; i < 200; ++i) gRunDrawCallbacks();
    gResetEffectPopups();
    gRemoveGameHooks();
}

// The battle's command phases: the status phases show the character's
// status window, and the command menu's unit tests see the queued actions.
TEST(GameHooks, TheStartUpWiresTheCommandPhases) {
    EXPECT_EQ(gStatusPhaseHooks().mStatusWindow(48, 27, 10, nullptr, nullptr), 0);
    g_BattleActions[0].mClear();
    g_BattleActions[0].mAddActor(5);
    g_BattleWork.actionCount = 1;
    EXPECT_FALSE(gUnitStateHooks().mIsUnitKeyQueued(5)) << "no queue is read before the start-up";
    const stcStatusPhaseHooks defaults = gStatusPhaseHooks();
    gInstallGameHooks();
    EXPECT_NE(gStatusPhaseHooks().mStatusWindow, defaults.mStatusWindow);
    EXPECT_EQ(gStatusPhaseHooks().mStatsBox, &gDrawStatsBox);
    const int32_t savedPage = g_StatusPage;
    g_StatusPage = 3;
    EXPECT_EQ(gStatusPhaseHooks().mStatusPageState(), 3) << "the page state is the status window's page";
    g_StatusPage = savedPage;
    EXPECT_TRUE(gUnitStateHooks().mIsUnitKeyQueued(5));
    EXPECT_FALSE(gUnitStateHooks().mIsUnitKeyQueued(6));
    gRemoveGameHooks();
    EXPECT_EQ(gStatusPhaseHooks().mStatusWindow, defaults.mStatusWindow);
    EXPECT_FALSE(gUnitStateHooks().mIsUnitKeyQueued(5));
    g_BattleWork.actionCount = 0;
    g_BattleActions[0].mClear();
}

// The skill phases draw the PC layer's size grid, gauges, magic window and
// skill preview once the start-up has run.
TEST(GameHooks, TheStartUpGivesTheSkillPhasesTheirWindows) {
    const stcChoiceWindowHooks defaults = gChoiceWindowHooks();
    gInstallGameHooks();
    EXPECT_EQ(gChoiceWindowHooks().mAreaChoiceGrid, &gDrawAreaPreviewWindow);
    EXPECT_EQ(gChoiceWindowHooks().mGaugeBar, &gDrawGaugeBar);
    EXPECT_EQ(gChoiceWindowHooks().mMagicInfoWindow, &gDrawMagicInfoWindow);
    EXPECT_EQ(gChoiceWindowHooks().mSkillNameWithIcon, &gDrawSkillNameWithIcon);
    EXPECT_NE(gChoiceWindowHooks().mSkillPreview, defaults.mSkillPreview);
    gRemoveGameHooks();
    EXPECT_EQ(gChoiceWindowHooks().mAreaChoiceGrid, defaults.mAreaChoiceGrid);
    EXPECT_EQ(gChoiceWindowHooks().mSkillPreview, defaults.mSkillPreview);
}

// The battle menu's options entry opens the program's options screen.
TEST(GameHooks, TheStartUpGivesTheBattleItsOptionsScreen) {
    const auto closesAtOnce = gBattleTaskHooks().mOptionMenu;
    gInstallGameHooks();
    EXPECT_EQ(gBattleTaskHooks().mOptionMenu, &gOptionMenu);
    gRemoveGameHooks();
    EXPECT_EQ(gBattleTaskHooks().mOptionMenu, closesAtOnce);
}

// The field HUD draws the PC layer's windows once the start-up has run.
TEST(GameHooks, TheStartUpGivesTheFieldHudItsWindows) {
    const auto drawsNothing = gFieldHudHooks().mDrawButtonGuide;
    gInstallGameHooks();
    EXPECT_EQ(gFieldHudHooks().mDrawButtonGuide, &gDrawBattleButtonGuide);
    EXPECT_EQ(gFieldHudHooks().mDrawCornerCounter, &gDrawCornerCounter);
    EXPECT_EQ(gFieldHudHooks().mDrawSurvivalCounter, &gDrawSpecialModeCounter);
    gRemoveGameHooks();
    EXPECT_EQ(gFieldHudHooks().mDrawButtonGuide, drawsNothing);
}

// The torture room picks its guest from the program's guest list.
TEST(GameHooks, TheStartUpGivesTheTortureRoomTheGuestList) {
    gInstallGameHooks();
    EXPECT_EQ(gFieldScreenHooks().mGuestListPicker, &gGuestListPicker);
    gRemoveGameHooks();
    EXPECT_NE(gFieldScreenHooks().mGuestListPicker, &gGuestListPicker);
}

// The station unit's depth follows the terrain rule of every figure on the
// map once the start-up has run: a wide figure on flat ground is raised by
// 20.
TEST(GameHooks, TheStartUpGivesTheStationUnitItsDepth) {
    Station::clsStationUnit& unit = g_Station.unit;
    const int16_t markers = g_Station.markerCount;
    unit.mActive = 1;
    unit.mVisible = 1;
    unit.mClassWidth = 8.0f;
    unit.mDepthValue = 0.0f;
    g_Station.markerCount = 0;
    gInstallGameHooks();
    Station::clsStationUnit::mUpdateDepth(g_Station);
    EXPECT_EQ(unit.mDepthValue, 20.0f);
    gRemoveGameHooks();
    unit.mDepthValue = 0.0f;
    Station::clsStationUnit::mUpdateDepth(g_Station);
    EXPECT_EQ(unit.mDepthValue, 0.0f) << "without the start-up the depth stays";
    unit.mActive = 0;
    unit.mVisible = 0;
    unit.mClassWidth = 0.0f;
    g_Station.markerCount = markers;
}

}  // namespace

namespace {

// The battle units ask the battle's own action queue once the start-up has
// run, and the weapon links recount the deployable members through the
// battle, which knows whether the map has a base panel.
TEST(GameHooks, TheStartUpWiresTheActionQueueAndTheBaseList) {
    gInstallGameHooks();
    g_BattleWork.actionCount = 0;
    EXPECT_FALSE(gUnitStateHooks().mIsUnitKeyQueued(7));
    stcBattleAction* order = gNextActionSlot();
    ASSERT_NE(order, nullptr);
    order->mClear();
    order->mAddActor(7);
    gAppendActionSlot();
    EXPECT_TRUE(gUnitStateHooks().mIsUnitKeyQueued(7)) << "the queue itself answers";
    EXPECT_TRUE(gRemoveActionByKey(7));

    g_MapGimmicks.mClear();
    gSetDeployableCount(3);
    gWeaponLinkHooks().mRecountDeployable();
    EXPECT_EQ(gGetDeployableCount(), 0) << "no base panel on this map";
    const int16_t roster = g_GameWork.rosterCount;
    g_GameWork.rosterCount = 0;
    g_BattleWork.baseListCount = 5;
    gWeaponLinkHooks().mRefreshBaseCharacters();
    EXPECT_EQ(g_BattleWork.baseListCount, 0) << "the base list was rebuilt: nobody waits";
    g_GameWork.rosterCount = roster;
    gRemoveGameHooks();
}

// The start-up hands the units the placement skills' target-cell search,
// takes a partner that comes back from a link into the base list, and counts
// the random floors' special classes in the floor tally.
TEST(GameHooks, TheStartUpWiresTheTargetCellsReturningPartnersAndFloorDefeats) {
    gInstallGameHooks();
    EXPECT_EQ(gUnitStateHooks().mFindTargetCells, &gHasPlacementTargetCell);

    const int16_t roster = g_GameWork.rosterCount;
    const auto kept = std::make_unique<stcCharaRecord>(g_GameWork.roster[1]);
    g_GameWork.rosterCount = 2;
    stcCharaRecord& partner = g_GameWork.roster[1];
    partner.mClear();
    partner.mMarkInUse();
    partner.classId = 10;
    partner.hp = partner.stat[0] = 40;
    gPutGameFlag(3400, 1);  // every squad
    g_BattleWork.baseListCount = 0;
    gWeaponLinkHooks().mRegisterReturnedUnit(&partner);
    ASSERT_EQ(g_BattleWork.baseListCount, 1);
    EXPECT_EQ(g_BattleWork.baseList[0], 1);
    EXPECT_EQ(g_BattleWork.baseListStatus[0], kBaseMayComeOut);
    gWeaponLinkHooks().mRegisterReturnedUnit(&partner);
    EXPECT_EQ(g_BattleWork.baseListCount, 1) << "a listed character is listed once";
    stcCharaRecord outsider{};
    gWeaponLinkHooks().mRegisterReturnedUnit(&outsider);
    EXPECT_EQ(g_BattleWork.baseListCount, 1) << "only roster characters wait at the base";
    gPutGameFlag(3400, 0);
    g_BattleWork.baseListCount = 0;

    const stcFloorTally tally = g_RandomFloorWork.mTally;
    g_RandomFloorWork.mTally = {};
    clsCharacter& fallen = g_BattleUnits[9];
    stcCharaRecord record{};
    fallen.mRecord = &record;
    record.classId = 5243;
    gActionApplyHooks().mSpecialClassDefeat(&fallen);
    EXPECT_EQ(g_RandomFloorWork.mTally.mDefeated, 1);
    EXPECT_EQ(g_RandomFloorWork.mTally.mGetCounter(3), 1);
    record.classId = 5250;
    gActionApplyHooks().mSpecialClassDefeat(&fallen);
    EXPECT_EQ(g_RandomFloorWork.mTally.mSkillsTakenCount, 1) << "a skill sphere is listed";
    EXPECT_EQ(g_RandomFloorWork.mTally.mDefeated, 1) << "and not counted";
    fallen.mRecord = nullptr;
    g_RandomFloorWork.mTally = tally;

    partner = *kept;
    g_GameWork.rosterCount = roster;
    gRemoveGameHooks();
}

// The base-layout tutorial rebuilds the base field through the start-up's
// wiring: the units standing are released and the roster respawned (none
// without seats), and a stale piece count is rebuilt from the (empty) layout.
TEST(GameHooks, TheStartUpLetsTheLayoutTutorialRebuildTheBaseField) {
    gInstallGameHooks();
    ASSERT_NE(g_RebuildBaseFieldObjectsHook, nullptr);
    g_GameWork.baseLayout.mClear();
    g_BaseFieldObjects.pieceObjectCount = 3;
    const int16_t seats = g_GameWork.floorSeatCount;
    g_GameWork.floorSeatCount = 0;
    g_BattleUnits[9].mActive = 1;
    g_LeaderUnit = 9;
    g_RebuildBaseFieldObjectsHook();
    EXPECT_EQ(g_BaseFieldObjects.pieceObjectCount, 0);
    EXPECT_FALSE(g_BattleUnits[9].mIsActive());
    EXPECT_EQ(g_LeaderUnit, -1);
    g_GameWork.floorSeatCount = seats;
    gRemoveGameHooks();
    EXPECT_EQ(g_RebuildBaseFieldObjectsHook, nullptr);
}

// A script's unit 999 is the base field's talk target while the base field
// is set up, and no unit once it has been left.
TEST(GameHooks, ScriptUnit999IsTheTalkTargetOfTheBaseField) {
    gInstallGameHooks();
    const int32_t savedTarget = g_TalkTarget;
    const int32_t savedActive = g_BaseField.active;
    g_TalkTarget = 7;
    g_BaseField.active = 1;
    EXPECT_EQ(gResolveScriptUnitIndex(999, nullptr), 7);
    g_BaseField.active = 0;
    EXPECT_EQ(gResolveScriptUnitIndex(999, nullptr), -1);
    g_BaseField.active = savedActive;
    g_TalkTarget = savedTarget;
    gRemoveGameHooks();
}

}  // namespace

namespace game_hooks_test {

// The battle scene's reset ends with the popups' counters at 0 once the
// start-up has run, so that a screen after it does not wait on popups of the
// scene before; without the start-up the counters are left alone.
TEST(GameHooks, TheSceneResetClearsThePopupCounters) {
    gInstallGameHooks();
    g_EffectPopupCount = 3;
    g_EffectMessageCount = 2;
    g_NoticeRowUsed[4] = 1;
    gResetBattleScene();
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_EQ(g_EffectMessageCount, 0);
    EXPECT_EQ(g_NoticeRowUsed[4], 0);
    gRemoveGameHooks();
    EXPECT_EQ(g_ResetScenePopupsHook, nullptr);
    g_EffectPopupCount = 1;
    gResetBattleScene();
    EXPECT_EQ(g_EffectPopupCount, 1);
    g_EffectPopupCount = 0;
}

// The base field's party members walk behind the map cursor once the
// start-up has run: the standing unit of the follower list's first
// character joins the chain with the cursor as its leader. Without the
// start-up nobody follows.
TEST(GameHooks, TheBaseFieldsFollowersWalkBehindTheMapCursor) {
    const int16_t rosterCount = g_GameWork.rosterCount;
    const stcCharaRecord keptRecord = g_GameWork.roster[0];
    stcCharaRecord& leader = g_GameWork.roster[0];
    leader.mClear();
    leader.classId = 20;
    leader.charaNumber = 2;
    g_GameWork.rosterCount = 1;
    for (int32_t& f : g_GameWork.followers) f = -1;
    g_GameWork.followerSpawnCount = 1;
    gPutGameFlag(3413, 0);
    clsCharacter& unit = g_BattleUnits[3];
    const auto standUnit = [&] {
        unit.mActive = 1;
        unit.mClassId = 20;
        unit.mRecord = &leader;
        unit.mFollowerFlag = 0;
    };

    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "removed");
        if (installed) gInstallGameHooks();
        standUnit();
        gSpawnFieldFollowers();
        if (installed) {
            EXPECT_EQ(unit.mGetFollowTarget(), &g_Cursor);
            EXPECT_EQ(unit.mFollowerFlag, 1);
            EXPECT_EQ(g_FollowerSlots.mTarget, &g_Cursor) << "the slots follow the cursor";
        } else {
            EXPECT_FALSE(unit.mHasFollowTarget());
            EXPECT_EQ(unit.mFollowerFlag, 0);
        }
        gReleaseFollowerUnits();
        EXPECT_FALSE(unit.mHasFollowTarget());
        g_FollowerSlots = stcFollowerSlots{};
        gRemoveGameHooks();
    }
    unit.mActive = 0;
    unit.mRecord = nullptr;
    leader = keptRecord;
    g_GameWork.rosterCount = rosterCount;
}

// A new form 160 made by a swap has its three items seen in the
// encyclopedia's item records once the start-up has run; a new form 150's
// items are not marked.
TEST(GameHooks, ANewSecondFormsItemsAreSeenInTheEncyclopedia) {
    const game_test::BoundTable<clsItemDat> items{
        &g_ItemDat, fixtures::MakePlainMember({fixtures::ItemRow(531, 1, 0), fixtures::ItemRow(1032, 1, 0),
                                               fixtures::ItemRow(1406, 1, 0)})};
    const int16_t rosterCount = g_GameWork.rosterCount;
    const stcCharaRecord keptRecord = g_GameWork.roster[0];
    const struct {
        uint16_t leaving;
        int32_t direction;
        uint16_t arriving;
        bool seen;
    } cases[] = {{150, 0, 160, true}, {160, 1, 150, false}};
    gInstallGameHooks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arriving);
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        g_GameWork.spareChara[0].mClear();
        g_GameWork.spareCharaCount = 0;
        stcCharaRecord& form = g_GameWork.roster[0];
        form.mClear();
        form.classId = c.leaving;
        form.charaNumber = 15;
        g_GameWork.rosterCount = 1;
        gSwapFormInRoster(&form, c.direction);
        const stcCharaRecord* made = gFindRosterCharacterByClass(c.arriving);
        ASSERT_NE(made, nullptr);
        for (int32_t slot = 0; slot < 3; ++slot) {
            ASSERT_NE(made->equip[slot].itemId, 0);
            EXPECT_EQ(gIsItemGradeRegistered(&made->equip[slot]), c.seen) << "slot " << slot;
        }
    }
    gRemoveGameHooks();
    std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
    g_GameWork.spareChara[0].mClear();
    g_GameWork.spareCharaCount = 0;
    g_GameWork.roster[0] = keptRecord;
    g_GameWork.rosterCount = rosterCount;
}

// The units' push of merged movers reads the tactics map's push marks once
// the start-up has run; without it no cell is marked.
TEST(GameHooks, TheUnitsReadTheTacticsMapsPushMarks) {
    const int32_t marked = 5 * 80 + 6;  // the tactics map's grids run x x 80 + z
    const uint8_t kept = g_TacticsMap.mPushStand[marked];
    g_TacticsMap.mPushStand[marked] = 1;
    gInstallGameHooks();
    EXPECT_EQ(gGetUnitPushMark(5, 6), 1);
    EXPECT_EQ(gGetUnitPushMark(6, 5), 0);
    EXPECT_EQ(gGetUnitPushMark(-1, 6), 0) << "outside the map";
    gRemoveGameHooks();
    EXPECT_EQ(gGetUnitPushMark(5, 6), 0);
    g_TacticsMap.mPushStand[marked] = kept;
}

// Every script command runs a handler of its own once the start-up has run:
// none is left decoding its operands and doing nothing. Before it, the
// groups whose handlers live above the decoder still decode only.
TEST(GameHooks, TheStartUpLeavesNoScriptCommandDecodingOnly) {
    int32_t opcodes[kScriptCommandCount] = {};
    gInstallGameHooks();
    const int32_t left = Script::gListStandInCommands(opcodes, kScriptCommandCount);
    std::string named;
    for (int32_t i = 0; i < left && i < kScriptCommandCount; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, " 0x%04x", opcodes[i]);
        named += code;
    }
    EXPECT_EQ(left, 0) << "commands without a handler:" << named;
    gRemoveGameHooks();
}

}  // namespace game_hooks_test
