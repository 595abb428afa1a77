/*
 * Wires the game's modules to the PC layer through small adapter functions and the tables of
 * function pointers built from them. gInstallGameHooks hands them over in one pass: constant
 * tables go out as they stand, while a table served only in part is set to null, read into a copy,
 * changed in chosen members and set again. gRemoveGameHooks clears hooks with null or with a
 * function that gives a fixed answer. The adapters read shared globals when called, among them
 * g_BattleUnits, g_Cursor, g_PcMouse and g_GameWork, so their answers follow the current state of
 * the game.
 */
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/edit_base.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_shop.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"
#include "game/rt560e/game/character/unit/geo_layout.h"
#include "game/rt560e/task/itemworld/item_world_hooks.h"
#include "game/add/pc/title_hooks.h"
#include "game/add/pc/dungeon_panels.h"
#include "game/rt560e/task/battle/unit_merge.h"

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/battle_model_list.h"
#include "game/add/pc/battle_button_guide.h"
#include "game/add/pc/battle_panels.h"
#include "game/add/pc/character_item.h"
#include "game/add/pc/unit_item_menu.h"
#include "game/add/pc/unit_magic_menu.h"
#include "game/add/pc/skill_entry_panels.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_banners.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_reset.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/roster_use_window.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/script_system_values.h"
#include "game/add/pc/magic_info_windows.h"
#include "game/add/pc/mouse_over_cell.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/field_walk_hooks.h"
#include "game/add/task/savetask/savetask.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/system_tasks.h"
#include "game/add/pc/window_hook.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "platform/os/debug_output.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/game/savedata/version110.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/talk_hooks.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/pc/unit_screens.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/bag_warehouse_screen.h"
#include "game/add/pc/chara_lists.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/base_list.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_spread.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/unit/skill_effect_list.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/battle/field/tactics_map.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/character/unit/unit_class_state.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/display_rebuild.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/gamefuncs/treasure.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/hexmap_draw.h"
#include "game/rt560e/game/hexmap/reach_overlay.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/script/chara/chara_handlers.h"
#include "game/rt560e/game/script/effects/effect_handlers.h"
#include "game/rt560e/game/script/effects/effect_object.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/sound/sound_commands.h"
#include "game/rt560e/game/script/stage/battle_hit.h"
#include "game/rt560e/game/script/stage/stage_handlers.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/item_roll_draw.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/game/gamefuncs/tutorial.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/battle/action_execute.h"
#include "game/rt560e/task/battle/action_run.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/status_phases.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "game/rt560e/task/battle/battle_intro.h"
#include "game/rt560e/game/character/unit/skill_effect_list.h"
#include "game/rt560e/game/randommap/placement/floor_enemies.h"
#include "game/rt560e/game/randommap/placement/floor_work.h"
#include "game/rt560e/game/randommap/random_layout.h"
#include "game/rt560e/task/battle/battle_list_hooks.h"
#include "game/rt560e/task/field/field.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/task/menu/dungeon_list.h"
#include "game/rt560e/task/menu/chara_world_entry.h"
#include "game/rt560e/task/menu/survival_entry.h"
#include "game/rt560e/game/script/stage/map_commands.h"
#include "game/rt560e/task/field/field_residents.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_list.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/add/pc/shop_hooks.h"
#include "game/rt560e/task/battle/placement_skills.h"

namespace {

// This table and the other g_ tables of its kind live at file scope because gInstallGameHooks
// passes their addresses to setters and changes some of them again later in the same call. A local
// copy would be gone once that function returned.
stcActionApplyHooks g_ActionApply;
stcGeoLayoutHooks g_GeoLayout;
// A unit's effect animation at a world point: animation 0 of the file, the
// point as the placement, through the game camera.
void UnitEffectAnimation(int32_t anim, const float position[3], int32_t scale, int32_t frames) {
    // The empty braces initialise the whole placement, so no member reaches the effect with a
    // random value. Only the point is then filled in, with the third coordinate going into mDepth.
    stcEffectPlacement at{};
    at.mX = position[0];
    at.mY = position[1];
    at.mDepth = position[2];
    gEffectAnime(anim, 0, frames, static_cast<float>(scale), 100.0f, &at, &g_GameCamera, 0);
}
// The dust of a pushed unit's landing: quad 207 at full size and colour.
void UnitPushDust(const float position[3], int32_t frames) {
    // The three arrays are static constants, so they are not built anew for each landing. Only the
    // position and the number of frames differ between calls.
    static const int32_t kDustRotation[3] = {0, 0, 0};
    static const int32_t kDustColour[4] = {100, 100, 100, 100};
    static const int32_t kDustScale[3] = {100, 100, 100};
    gEffectQuad(207, position, kDustRotation, kDustColour, 0, kDustScale, 100, 0, 0, frames, 1);
}
const stcMarkerHooks kMarkers = {UnitEffectAnimation, UnitPushDust};
stcBattleNoticeHooks g_BattleNotices;
stcStatusPhaseHooks g_StatusPhases;
stcNewGameHooks g_NewGame;
stcSpawnHooks g_Spawn;
stcBattleEntryHooks g_BattleEntry;
// A pirate battle's entry: its record and result start empty and the turn
// limit comes from the crew.
// A pirate battle's entry: its record and result cleared, the raid's use
// limit taken from the crew of side 0 (its signed part-change byte), then the
// turn limit from the same crew.
void EnterPirateBattle() {
    gResetPirateBattle();
    gClearPirateResult();
    // Side 0 may have no crew. The raid value is then 0 and the null pointer is not read.
    const clsPirate* crew = gGetPirateCrew(0);
    gSetRaidCrewValue(crew != nullptr ? crew->mPartChangeTurn : 0);
    gSetPirateTurnLimit();
}
stcStationHooks g_StationWork;
// The base field's party members walk behind the map cursor.
void SpawnFollowersBehindCursor(const uint16_t* classIds, stcCharaRecord* const* records, int32_t count) {
    int32_t ids[kFollowerCount];
    // The count is cut before the copy because ids has room for kFollowerCount entries; members
    // beyond that get no follower. The ids are copied one by one because the hook hands over
    // uint16_t values and the spawn call takes an int32_t array.
    if (count > kFollowerCount) count = kFollowerCount;
    for (int32_t i = 0; i < count; ++i) ids[i] = classIds[i];
    gSpawnFollowerUnits(&g_Cursor, ids, records, count);
}
stcFieldRuleHooks g_FieldRules;
stcUnitHooks g_UnitWork;
stcUnitStateHooks g_UnitState;
stcWeaponLinkHooks g_WeaponLinks;
stcSkillListSources g_SkillListSources;
const stcTurnFlowHooks kTurnFlowHooks = {gSpawnReinforcements, gRaiseBuriedObjects};
// The boss is placed with null as the first argument, where the prize object and the special enemy
// below pass a local spawn record.
int32_t PlaceFloorBoss(int32_t cx, int32_t cz, int32_t kind, int32_t positionKind) {
    return gPlaceFloorEnemy(nullptr, cx, cz, kind, positionKind);
}
int32_t PlaceFloorPrizeObject(int32_t cx, int32_t cz, int32_t level, int32_t type) {
    // The spawn record serves this one call and is dropped on return. Only the int32_t answer of
    // the spawn function reaches the caller, and PlaceFloorSpecialEnemy works the same way.
    stcFloorUnitSpawn spawn;
    return gSpawnFloorObjectUnit(&spawn, cx, cz, level, type);
}
int32_t PlaceFloorSpecialEnemy(int32_t cx, int32_t cz, int32_t level) {
    stcFloorUnitSpawn spawn;
    return gSpawnClass5222Unit(&spawn, cx, cz, level);
}
int32_t PlaceFloorResident(int32_t cx, int32_t cz, int32_t slot) { return gSpawnHabitUnitAt(nullptr, cx, cz, slot); }
// The Place functions exist because the hook signatures carry no spawn record. The order counts:
// the boss and the prize object share one signature, and so do the special enemy and the resident,
// so a swap within either pair would compile and place the wrong thing.
const stcIntroPlacementHooks kIntroPlacement = {gSpawnRandomHabitUnit, PlaceFloorBoss, PlaceFloorPrizeObject,
                                                PlaceFloorSpecialEnemy, PlaceFloorResident};
stcBattleFormulaHooks g_BattleFormulas;

// The action queue's banners: a notice row of its own kind, and a message
// line over the action.
void QueueNoticeRow(const char* text, int32_t kind) { gEffectNoticeRow(kind, 0, text, 0); }
void QueueActionBanner(const char* text) { gEffectNoticeRowAuto(0, text, 0); }
const stcActionQueueHooks kActionQueueHooks = {QueueNoticeRow, QueueActionBanner};

// ---- the party's moves: the battle units follow the characters they show

clsCharacter* FirstUnitShowing(int32_t uid) {
    // Walks the units from the front and stops at the first active one whose record carries this
    // charaNumber. The record pointer is tested before it is read, so an active unit without a
    // record is passed over. If two units show the same character, only the earlier one is found.
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mActive != 0 && unit.mRecord != nullptr && unit.mRecord->charaNumber == uid) return &unit;
    }
    return nullptr;
}

// Points the battle units of two characters at the records now in the given roster slots. Units
// are found by charaNumber and records by slot, so the caller must pass each uid with the slot
// that belongs to it.
void RelinkUnits(int32_t uidA, int32_t slotA, int32_t uidB, int32_t slotB) {
    // Both units are looked up before either record pointer changes. Take uids 7 and 9: if unitA
    // were first pointed at a record that carries 9, the search for 9 could stop at unitA and miss
    // the real second unit.
    clsCharacter* unitA = FirstUnitShowing(uidA);
    clsCharacter* unitB = FirstUnitShowing(uidB);
    stcCharaRecord* recordA = gGetRosterCharacter(slotA, 0);
    stcCharaRecord* recordB = gGetRosterCharacter(slotB, 0);
    // The two sides are handled independently. A character with no unit in battle, or a slot that
    // gives no record, leaves its own side as it was and does not stop the other.
    if (unitA != nullptr && recordA != nullptr) unitA->mRecord = recordA;
    if (unitB != nullptr && recordB != nullptr) unitB->mRecord = recordB;
}

// ---- the battle task's popup counts
int32_t EffectPopupCount() { return g_EffectPopupCount; }
int32_t CharaPopupCount() { return g_EffectCharaPopupCount; }
void BattleUnitSummary(int32_t x, int32_t y, int32_t unit, int32_t mode) {
    // The unit arrives as a number and is turned into a pointer here. When gGetBattleUnit answers
    // null nothing is drawn, so callers need not test the number first; FieldCommitteeIcons guards
    // in the same way.
    if (clsCharacter* u = gGetBattleUnit(unit)) gDrawUnitSummaryWindow(x, y, u, 0, mode);
}
// ---- the attack, item and partner choices' windows
void ChoiceForecast(int32_t x, int32_t y, const clsCharacter* actor, const int32_t* targets, int32_t count) {
    // The forecast, or the actor's bonus (button 14 switches); the actor has
    // moved to where it attacks from.
    gDrawActionInfoPanel(x, y, nullptr, actor, targets, count, 0, 0, 1);
}
void ChoiceCommitteeIcons(int32_t x, int32_t y, clsCharacter* unit) { gDrawUnitCommitteeIcons(x, y, unit, 0); }
void ChoiceItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style) {
    gDrawItemName(item, x, y, depth, style, 0);
}
stcChoiceWindowHooks g_ChoiceWindows;
int32_t MessageWindowCount() { return g_EffectMessageCount; }
void BattleMessageWindow(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                         const char* text2) {
    gEffectMessageWindowAuto(x, y, frames, colour, text1, text2, 0);
}
void BattleItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth) { gDrawItemName(item, x, y, depth, 0, 0); }
void BattleCharaNamePopup(int32_t x, int32_t y, const stcUnlockedClass* entry, int32_t delay) {
    gEffectCharaNamePopup(x, y, entry, delay);
}
void BattleCommitteePopup(int32_t x, int32_t y, int32_t committeeId, int32_t delay) {
    gEffectCharaTypePopup(x, y, committeeId, delay);
}
// Shared by the battle task's table and the base screens' table. Both write the one
// g_OptionMenuCursor, which an entry of the edit screens' table sets to -1.
void SetOptionMenuCursor(int32_t row) { g_OptionMenuCursor = row; }
// Only sets the shared confirm cursor to 1 and opens nothing by itself. BaseConfirmCursor writes
// the same variable for the base field, so the last writer decides where the cursor stands.
void OpenBattleRetryMenu() { g_FieldConfirmCursor = 1; }
const stcFacilityHooks kFacilityWindows = {gDrawMoneyBox, gDrawBottomHelpBar};
// The lambdas capture nothing, so they convert to the plain function pointers the table holds. The
// message entry turns a null second text into an empty string. The unit summary indexes
// g_BattleUnits directly, so its unit number must be a valid index.
const stcAssemblyHooks kAssemblyWindows = {
    [] { return g_EffectPopupCount; },
    [](int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1, const char* text2,
       int32_t delay) { gEffectMessageWindow(-1, y, -1, lines, frames, colour, text1, text2 != nullptr ? text2 : "", delay); },
    [](const char* text, uint32_t depth) { gDrawTopCaption(text, depth, g_UiColorBase); },
    [](int32_t x, int32_t y, int32_t unit) { gDrawUnitSummaryWindow(x, y, &g_BattleUnits[unit], 0, 0); },
    [](int32_t gameKey) { gUnlockTrophy(gameKey); },
    [](int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode) {
        gCharaStatusWindow(x, y, record, mode, nullptr);
    },
};

// The entries go by position. EffectPopupCount, CharaPopupCount and MessageWindowCount share one
// signature, so one put in another's place compiles and reports the wrong kind of popup. A member
// added in the middle of stcBattleTaskHooks needs its entry at the same place here.
const stcBattleTaskHooks kBattleTaskPopups = {EffectPopupCount,     CharaPopupCount,      gEffectBanner,
                                              BattleUnitSummary,    gDrawBattleGaugePanel, MessageWindowCount,
                                              BattleMessageWindow,  gDrawHabitLine,        BattleItemName,
                                              BattleCharaNamePopup, BattleCommitteePopup,  gEffectIconPopup,
                                              gOptionMenu,          gCheckAllClassesTrophy, gDrawMoneyBox,
                                              SetOptionMenuCursor,
                                              gConfirmScriptDialog, OpenBattleRetryMenu};

// ---- the field HUD's windows
int32_t FieldCellSymbolEffects(int32_t x, int32_t y, int32_t cell) {
    // gDrawCellEffectList answers a y position, while the hook wants the height used. With y at
    // 100, an answer of 148 becomes 48; an answer of 100 or less becomes 0, so the height is never
    // negative.
    const int32_t below = gDrawCellEffectList(x, y, cell);
    return below > y ? below - y : 0;
}
void FieldTopHelpBar(const char* text) { gDrawTopHelpBar(text, g_UiColorBase); }
void FieldCommitteeIcons(int32_t x, int32_t y, int32_t unit) {
    if (clsCharacter* u = gGetBattleUnit(unit)) gDrawUnitCommitteeIcons(x, y, u, 0);
}
const char* FieldClassHelpText(int32_t classId) {
    const uint8_t* row = gFindClassRow(classId);
    const uint8_t* help = row != nullptr ? gFindCharacterHelpRow(gCharacterRowHelpId(row)) : nullptr;
    return help != nullptr ? gCharacterHelpLine(help, 0) : nullptr;
}
const stcFieldHudHooks kFieldHudWindows = {gDrawCellEffectWindow,  FieldCellSymbolEffects, gDrawSymbolEffectWindow,
                                           gDrawBattleButtonGuide, gDrawCornerCounter,     gDrawSpecialModeCounter,
                                           FieldTopHelpBar,        FieldCommitteeIcons,    FieldClassHelpText};

// ---- the battle end's popups, mouse, banner and autosave request
bool EndMouseButtons(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
void RequestAutoSave() {
    // Only raises the pending flag of the autosave object; no saving happens in this call. Without
    // that object the request is dropped.
    if (g_AutoSave != nullptr) g_AutoSave->pending = 1;
}
// EffectPopupCount is the same function the battle task and base field tables use, so these three
// see one common popup count.
const stcBattleEndHooks kBattleEndServices = {EffectPopupCount, gIsEffectPopupActive, EndMouseButtons,
                                              gEffectBanner,    RequestAutoSave,      gBuildVictoryTargets};

// ---- the base field's windows
int32_t BaseStatusWindow(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode, clsCharacter* unit) {
    return gCharaStatusWindow(x, y, record, mode, unit);
}
void BaseUnitSummary(int32_t x, int32_t y, clsCharacter* unit, int32_t mode) {
    gDrawUnitSummaryWindow(x, y, unit, 0, mode);
}
void BaseCommitteeIcons(int32_t x, int32_t y, const stcCharaRecord* record) { gDrawCharaCommitteeIcons(x, y, record); }
void BaseRedMessage(int32_t y, int32_t frames, int32_t text1, int32_t text2) {
    // The hook names its two texts by id, and gUiText turns them into strings at the moment the
    // message is shown. The colour is fixed, so the caller chooses just the height, the time and
    // the texts.
    static constexpr int32_t kRed[4] = {128, 32, 32, 128};
    gEffectMessageWindowAuto(-1, y, frames, kRed, gUiText(text1), gUiText(text2), 0);
}
int32_t BaseCloseRelationView() {
    // The answer tells the caller whether there was anything to close: 0 when no relation view was
    // open, 1 when one was open and has now been set to 0.
    if (gGetStatusRelationView() == 0) return 0;
    gSetStatusRelationView(0);
    return 1;
}
void BaseNameSmall(int32_t x, int32_t y, const int32_t colour[4], const stcCharaRecord* record) {
    gDrawCharaNameSmall(x, y, 20, colour, record);
}
const stcBaseFieldHooks kBaseFieldWindows = {EffectPopupCount,   BaseStatusWindow, BaseUnitSummary,
                                             BaseCommitteeIcons, BaseRedMessage,   BaseCloseRelationView,
                                             BaseNameSmall};
// ---- the base field's editing, command menu and chart windows
void BaseHelpBar(const char* text) { gDrawBottomHelpBar(text, g_UiColorBase, 0); }
// ---- the map editor's placement screens
const stcMapEditPlaceHooks kMapEditPlaceWindows = {
    [](int32_t x, int32_t y, uint32_t, const stcCharaRecord* record, clsCharacter* unit) {
        // Without a record no window is drawn. The unnamed value after y only fits the hook's
        // signature, and the mode is fixed at 100.
        if (record != nullptr) gCharaStatusWindow(x, y, record, 100, unit);
    },
    [](stcCharaRecord* record, clsCharacter* unit) { return gUnitItemMenu(4, record, unit); },
    [](stcCharaRecord* record, clsCharacter* unit) { return gUnitSkillMenu(6, record, unit); },
    [](stcCharaRecord* record, clsCharacter* unit) { return gUnitMagicMenu(nullptr, 1, record, unit); },
    [](char* out, int32_t size, int32_t effect, int32_t value) { gFormatPassiveSkillText(out, size, effect, value); },
    [](int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record) {
        if (record != nullptr) gDrawCharaNameWithPortrait(x, y, depth, record, 0, 0);
    },
};
// The two message entries are lambdas because these hooks give the colour before the frames, while
// gEffectMessageWindowAuto takes the frames first. The entries go by position, so a new member of
// stcEditScreenHooks needs its entry at the matching place.
const stcEditScreenHooks kEditScreenWidgets = {
    gDrawMusicTitle,
    gDrawScrollArrowsUD,
    [](const char* text, const int32_t colour[4]) { gDrawBottomHelpBar(text, colour, 0); },
    [](const int32_t colour[4], int32_t frames, const char* text) {
        gEffectMessageWindowAuto(-1, 164, frames, colour, text, "", 0);
    },
    [] { return g_EffectPopupCount; },
    [](int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, const stcCharaRecord* character) {
        // The record is read directly, so the caller must pass one. The portrait is chosen by two
        // values together, the class id and the character's small portrait stat.
        gDrawCharaPortrait(x, y, depth, w, h, character->classId, gCharaSmallStat(character, kSmallStatPortrait));
    },
    gDrawEditMoneyBox,
    [] { g_OptionMenuCursor = -1; },
    [] { return gOptionMenu(220, 27); },
    [](const int32_t colour[4], int32_t frames, const char* line1, const char* line2) {
        gEffectMessageWindowAuto(-1, 164, frames, colour, line1, line2, 0);
    },
    [](const void* unit, int32_t x, int32_t y, int32_t mode) {
        // The hook hands over an untyped const pointer, while the summary window takes a
        // changeable clsCharacter. Both casts are unchecked, so the pointer must really be a
        // clsCharacter.
        gDrawUnitSummaryWindow(x, y, static_cast<clsCharacter*>(const_cast<void*>(unit)), 0, mode);
    },
};
void BaseMessageWindow(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2) {
    gEffectMessageWindowAuto(-1, y, frames, colour, text1, text2, 0);
}
int32_t BaseGroupMemberPicker(int32_t key, int32_t* picked) {
    const int32_t answer = gGroupMemberSelectList(key);
    // The picker leaves its choice in g_FieldMenuChara, and *picked is written only when the
    // answer is 1. After any other answer the caller's variable still holds its old value and must
    // not be taken for a choice.
    if (answer == 1) *picked = g_FieldMenuChara;
    return answer;
}
// gFieldMenuReset is called without an argument here, while the walkable field's adapter gives it
// a mode. The wrapper provides the plain function without parameters that the hook needs.
void BaseResetMenuState() { gFieldMenuReset(); }
void BaseConfirmCursor(int32_t cursor) { g_FieldConfirmCursor = cursor; }
// The two arguments are the same pair that the edit screens' entry uses. To keep the menu alike in
// both places, change them together.
int32_t BaseOptionMenu() { return gOptionMenu(220, 27); }
// The party list the base menu opens over the bag: once it closes the menu
// is back at the bag, so that leaving the bag does not open it again.
int32_t BasePartyListWindow() {
    const int32_t answer = gRunRosterUseWindow();
    // Both tests are needed. -1 is the one answer acted on, and the state test leaves alone a menu
    // that is no longer in the party pick. The answer itself goes back to the caller unchanged.
    if (answer == -1 && g_FieldMenuState.mState == FIELD_MENU_PARTY_PICK) g_FieldMenuState.mState = FIELD_MENU_BAG;
    return answer;
}
stcBaseScreenHooks g_BaseScreenWindows;
// Room for every row a table's 16-bit count can name.
stcTrophyClassRow g_ClassRows[0xFFFF];

// ---- trophies

// Nothing without an actor or for an actor outside the party.
void DefeatTrophies(clsCharacter* actor, clsCharacter* target) {
    // The check needs the target's class id, which lives in its record, so a target without a
    // record counts for nothing.
    if (target == nullptr || target->mRecord == nullptr) return;
    // The first flag says that there is an actor, the second that its side is not 0. The && keeps
    // a null actor from being read: no actor gives false and false, an actor on side 0 gives true
    // and false, one on side 1 gives true and true.
    const stcTrophyBattleActor a{actor != nullptr, actor != nullptr && actor->mSide != 0};
    gCheckBattleTrophies(a, target->mRecord->classId);
}

// The class-set test reads char.dat's rows and the game work's new-class
// list (294 pairs of a value and a class id).
void UpdateClassTiers() { gUpdateClassTierUnlocks(0); }
// Rebuilds g_ClassRows on each call and answers a pointer to that shared array, so the rows hold
// good until the next call. Copy what has to last longer.
const stcTrophyClassRow* ClassRows(size_t* count) {
    size_t n = 0;
    // The test of mRows covers a table that is not loaded: the loop does not run and the count
    // answered is 0. Otherwise n rises by one for each row, so no row is left out, not even an
    // excluded one; such rows are only marked.
    for (uint32_t i = 0; i < g_CharacterDat.mCount && g_CharacterDat.mRows != nullptr; ++i) {
        const uint8_t* row = g_CharacterDat.mRows[i].mBytes;
        // The table rows are raw bytes. The class id is read as a 16-bit value at its offset
        // through ReadU16, and the excluded mark is a single byte in which any value but 0 counts
        // as set.
        const int32_t id = Zant::Core::ReadU16(row + kCharDatClassId);
        g_ClassRows[n++] = {id, gIsGenericClassId(id), row[kCharDatExcluded] != 0, gFindClassUnlockEntry(id)};
    }
    *count = n;
    return g_ClassRows;
}
const uint16_t (*ClassPairs(size_t* count))[2] {
    *count = kClassPairCount;
    // Hands out the game work's own array, viewed as pairs of uint16_t, without copying it. A
    // later change to newClasses therefore shows through the pointer. The count is in pairs, not
    // in single values.
    return reinterpret_cast<const uint16_t(*)[2]>(&g_GameWork.newClasses[0]);
}
const stcClassSetSource kClassSet = {UpdateClassTiers, ClassRows, ClassPairs};

// ---- the map cursor

void PlaceCursor(float x, float y, float z) { g_Cursor.mSetPosition(x, y, z); }
void SetCursorFacing(int32_t facing) { g_Cursor.mSetFacing(facing); }
int32_t CursorFacing() { return g_Cursor.mFacing; }
void CursorPosition(float* x, float* y, float* z) {
    *x = g_Cursor.mPos[0];
    *y = g_Cursor.mPos[1];
    *z = g_Cursor.mPos[2];
}
bool CursorPoint(float out[3]) {
    // The follower hook wants one array and a yes or no, so the three coordinates go into out[0]
    // to out[2]. The answer is a constant true because g_Cursor is a global object and there is no
    // lookup that could fail.
    CursorPosition(&out[0], &out[1], &out[2]);
    return true;
}

// ---- the cell markers' texture

clsTovTexture* CellMarkerTexture(int32_t id) {
    // Without a resource registry the answer is null, the same answer NoCellMarkerTexture gives,
    // so users of the hook must cope with a missing texture in either case.
    return g_ResourceRegistry != nullptr ? g_ResourceRegistry->mGetTexture(id) : nullptr;
}
// Takes the hook's place in gRemoveGameHooks. The hook then stays callable and answers null
// instead of being a null pointer itself.
clsTovTexture* NoCellMarkerTexture(int32_t) { return nullptr; }
// ---- the battle entry's deploy limit

void SetDeployLimit(int16_t limit) { g_DeployLimit = limit; }

// ---- the terrain's light block into the scene's first light slot

void LoadMapLightSlot(const float* lights) { gLoadSceneColorSlot(0, lights); }

// ---- the treasure messages

void ShowTreasureWindow(const char* line1, const char* line2) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    gEffectMessageWindow(-1, 164, -1, 2, 160, kWhite, line1, line2, 0);
}
void PlayTreasureSound(int32_t number, int32_t delayFrames) {
    // A delay of 0 or less plays the sound at once; only a positive number of frames goes to the
    // delayed call.
    if (delayFrames > 0) gPlaySeDelayed(number, delayFrames);
    else gPlaySe(number);
}
const stcTreasureMessageHooks kTreasureMessages = {ShowTreasureWindow, PlayTreasureSound};

// ---- the station unit

// The station unit and its route markers take their depth from the terrain
// beside them as every figure on the map does.
void StationDepth(ChrAnmObj* object) { gUpdateUnitDepthBias(object, 0); }
// The station unit's reachability tests and the lifting test reach the
// battle field's move range, route and tactics map.
void StationMoveRange(clsCharacter* unit) { gBuildUnitMoveRange(&g_HexMap, *unit, 0); }
// The answer of gFindUnitRoute is compared with 0, so true stands for 0 and any other value
// becomes false. Keep the comparison when changing this: returning the number as a bool would turn
// the meaning round.
bool StationRoute(clsCharacter* unit, int32_t x, int32_t z) { return gFindUnitRoute(*unit, x, z) == 0; }
// Builds into the one shared g_TacticsMap, so what that map held for another unit is not kept for
// this one. Code that still needs the earlier map must build it again.
void StationSizeCheck(clsCharacter* unit) { g_TacticsMap.mBuildBasic(*unit, 0); }
bool UnitMayEnterCell(const clsCharacter* unit, int32_t x, int32_t z) {
    // Asks g_TacticsMap as it was last built and builds nothing itself, so the answer is only as
    // fresh as that build. The unit goes in twice, as a pointer and by reference, and so must not
    // be null.
    return g_TacticsMap.mIsCellFreeFor(unit, *unit, x, z);
}
// Reads the same shared tactics map as UnitMayEnterCell and depends in the same way on an earlier
// build.
bool PushStandCell(int32_t x, int32_t z) { return g_TacticsMap.mIsPushStand(x, z); }

// ---- the terrain draw: the screen task and the highlight sprite

bool InterfaceSpriteRect(int32_t id, int32_t rect[4]) {
    // On success rect holds the left and top texel and then the width and height, not the opposite
    // corner. For an unknown id the answer is false and rect is left as it was, so callers must
    // test the answer before using it.
    const stcTextureInfo* info = gFindTextureInfo(id);
    if (info == nullptr) return false;
    rect[0] = info->mU;
    rect[1] = info->mV;
    rect[2] = info->mTexelWidth;
    rect[3] = info->mTexelHeight;
    return true;
}
// The task query goes in as a function and not as a value, so the terrain draw can ask for the
// screen task of the moment whenever it needs it.
const stcHexMapDrawHooks kHexMapDraw = {gGetCurrentTaskId, InterfaceSpriteRect};

// ---- on-demand models

// A random floor's object class asks for its model on request list 1.
// The end of a pirate raid lets every on-demand model go.
void ReleaseAllObjModels() {
    // The manager pointer is set in the boot's one-time block. While it is null there is nothing
    // to let go.
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
}

void RequestClassModel(int32_t classId) {
    // Without a manager the request is dropped and not kept for later, so a class asked for too
    // early has to be asked for again.
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mRequest(classId, kBattleModelList);
}

// ---- animation table references

// Banks 0 (kind 0, animations) and 1 (kind 1, equipment) count the map
// cursor and the active units with a record that are no object units. The
// event actors and spawned actors join when the script actors are built.
int32_t CountMapRefs(int32_t kind, uint16_t id) {
    // The count is worked out anew from the live cursor and units at each call, so no stored
    // counter has to be kept in step with them. For kind 0 and id 12, a cursor using 12 and two
    // units showing 12 give 3.
    int32_t count = 0;
    // The cursor has an animation but wears no equipment, so it is counted for kind 0 alone.
    if (kind == 0 && g_Cursor.mAnimNumberInUse == id) ++count;
    for (const clsCharacter& unit : g_BattleUnits) {
        // The order of the tests matters: the record must be known to exist before gIsObjectUnit
        // is given it.
        if (!unit.mIsActive() || unit.mRecord == nullptr || gIsObjectUnit(unit.mRecord)) continue;
        if (kind == 0 ? unit.mGetAnimeId() == id : unit.mHasEquippedItem(id)) ++count;
    }
    return count;
}
// Bank 2: one reference per roster character, by its animation number.
void ForEachRosterAnime(void (*add)(uint16_t id, void* user), void* user) {
    // The roster count is held between 0 and 64 before it is used as the loop's limit: -1 gives 0
    // and no calls, 5 stays 5, and 70 gives 64. A character whose number occurs twice is reported
    // twice, once per roster place.
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
    for (int32_t i = 0; i < count; ++i) add(static_cast<uint16_t>(gGetCharaAnimeNo(&g_GameWork.roster[i])), user);
}
const stcAnimeRefSource kAnimeRefs = {CountMapRefs, ForEachRosterAnime};
stcModeBankHooks g_ModeBanks;

// A character's extra animation file into bank 2; none on screen task 47.
void RequestCharaAnimeFile(const stcCharaRecord* record) { gRequestCharaAnimation(record); }

// ---- the script interpreter

void* RegisterScriptCallback(uint8_t (*callback)(void*), void* user, int32_t priority) {
    // The slot goes back as an untyped handle, null when no slot was given, and the priority is
    // set only on a real slot. The caller has to keep the handle, since UnregisterScriptCallback
    // needs it.
    stcDrawCallback* slot = gRegisterDrawCallback(callback, user);
    if (slot != nullptr) slot->mSetPriority(priority);
    return slot;
}
// The cast back is unchecked, so only a handle that came from RegisterScriptCallback may be
// passed.
void UnregisterScriptCallback(void* callback) { gUnregisterDrawCallback(static_cast<stcDrawCallback*>(callback)); }
bool IsScriptPress() {
    // The two buttons are asked in different ways. Decide counts on a new press, while cancel
    // counts for as long as it is held, so a held cancel button answers true on one call after
    // another.
    if (gIsKeyTriggered(g_DecideButton, 0, true) || gIsKeyHeld(g_CancelButton, 0)) return true;
    // Buttons 3, 1, 0 and 2 count on a new press as decide does. Their order has no effect on the
    // answer, since the first hit ends the search with the same true.
    for (int32_t button : {3, 1, 0, 2}) {
        if (gIsKeyTriggered(button, 0, true)) return true;
    }
    // Reached only when no button counted. Either of the two mouse bits is enough, and without a
    // mouse object the answer is false.
    return g_PcMouse != nullptr && (g_PcMouse->mTestBit(0x1) || g_PcMouse->mTestBit(0x800));
}
bool IsMsgVoicePlaying(int32_t channel) { return gIsMsgVoicePlaying(channel) != 0; }
float CameraYaw() { return g_GameCamera.mGetYaw(); }
int32_t ActionFacing(const stcBattleAction* action) { return action->mFacing; }
int8_t ActionSide(const stcBattleAction* action) { return action->mSide; }
void* ActionScriptOwner(const stcBattleAction* action) { return action->mScriptOwner; }
void SetActionScriptOwner(stcBattleAction* action, void* owner) { action->mScriptOwner = owner; }
// mScriptDone is 16 bits wide, so the value is cut to fit: 1 stays 1, but 65536 would be stored as
// 0. Keep the values passed here small.
void SetActionScriptDone(stcBattleAction* action, int32_t done) { action->mScriptDone = static_cast<int16_t>(done); }
// Only entries below the action's counts name units.
int32_t ActionActor(const stcBattleAction* action, int32_t i) {
    // An index at or past the count answers -1, which BattleUnit turns into null. A script can
    // therefore hand the result straight on and test only the pointer at the end; ActionTarget
    // works the same way.
    return i < action->mGetActorCount() ? action->mGetActor(i) : -1;
}
int32_t ActionTarget(const stcBattleAction* action, int32_t i) {
    return i < action->mGetTargetCount() ? action->mGetTarget(i) : -1;
}
int32_t ActionSlotUnit(const stcBattleAction* action, int32_t slot) { return action->mGetSlotUnit(slot); }
uint8_t ActionSlotMark(const stcBattleAction* action, int32_t slot) {
    // The slot is tested against the array's capacity, not against the number of targets. A slot
    // outside it reads as 0, the same as an unmarked one.
    return slot >= 0 && slot < kActionTargetCapacity ? action->mTargetMark[slot] : 0;
}
// Both ends of the range are tested, so -1 and kBattleUnitCount give null and only a real index
// gives an address.
clsCharacter* BattleUnit(int32_t index) { return index >= 0 && index < kBattleUnitCount ? &g_BattleUnits[index] : nullptr; }
// The inverse of BattleUnit: turns a unit pointer back into its index, or -1 when it points to no
// element of g_BattleUnits. The work is done on integer addresses because ordering pointers that
// may belong to different objects gives no dependable answer in C++.
int32_t BattleUnitIndex(const clsCharacter* unit) {
    const auto first = reinterpret_cast<uintptr_t>(&g_BattleUnits[0]);
    const auto at = reinterpret_cast<uintptr_t>(unit);
    // The first test must come before the subtraction, which would wrap round for a lower address;
    // it also catches null. The remainder rejects a pointer into the middle of a unit. With units
    // of 1000 bytes starting at 50000, address 53000 passes and 53004 does not.
    if (at < first || (at - first) % sizeof(clsCharacter) != 0) return -1;
    const uintptr_t index = (at - first) / sizeof(clsCharacter);
    // With the same numbers, 53000 gives index 3. An address past the last unit can still divide
    // evenly, so the index is held against the unit count before it is narrowed to int32_t.
    return index < static_cast<uintptr_t>(kBattleUnitCount) ? static_cast<int32_t>(index) : -1;
}
int32_t UnitDisplayType(const clsCharacter* unit) { return unit->mGetClassDisplayType(); }
stcItemWork* UnitWeapon(const clsCharacter* unit, const stcBattleAction* action, bool other) {
    // First the slot is chosen for this action, the attacking weapon or the other one, and then
    // the item in that slot is fetched. The slot methods get the action because the same unit can
    // use different slots in different actions.
    return unit->mGetEquipItem(other ? unit->mGetOtherWeaponSlot(action) : unit->mGetAttackWeaponSlot(action));
}
int32_t ActionSkillId(const stcBattleAction* action) { return action->mSkillId; }
// The action's point is a pair of x and z, so out[1] holds z and not a height.
void ActionPoint(const stcBattleAction* action, int32_t out[2]) {
    out[0] = action->mTargetX;
    out[1] = action->mTargetZ;
}
bool ActionCell(const stcBattleAction* action, int32_t i, int32_t out[2]) { return action->mGetCell(i, out); }
// The objects of the script actor ids.
ChrAnmObj* UnitObject(int32_t index) { return BattleUnit(index); }
int32_t ObjectUnitIndex(const ChrAnmObj* object) {
    // static_cast does not check the type, so the kind mask has to show a character before the
    // object is treated as one. A character that is no element of g_BattleUnits still answers -1,
    // because BattleUnitIndex rejects its address.
    return object != nullptr && (object->mGetKindMask() & kKindCharacter) != 0
               ? BattleUnitIndex(static_cast<const clsCharacter*>(object))
               : -1;
}
void ObjectPosition(ChrAnmObj* object, bool current, float out[3]) {
    // The flag chooses between the object's two position getters; out is filled by whichever is
    // called, so the caller cannot tell afterwards which one it was.
    if (current) {
        object->mGetPosition(out);
    } else {
        object->mGetAltPosition(out);
    }
}
int32_t ObjectFacing(const ChrAnmObj* object) { return object->mFacing; }
stcCharaRecord* ObjectRecord(const ChrAnmObj* object) { return object->mRecord; }
float ObjectGroundHeight(const ChrAnmObj* object) { return object->mGroundY; }
void CursorAltPosition(float out[3]) { g_Cursor.mGetAltPosition(out); }
void CameraTarget(float out[3]) { g_GameCamera.mGetTarget(out); }
void CameraAngles(float out[3]) { g_GameCamera.mGetAngles(out); }
void WorldToScreen(const float world[3], float out[2]) {
    // The fourth component is 1 because the projection takes a point in homogeneous form, and with
    // 0 the camera's translation would have no effect. Only x and y of the result go back; the
    // other two values are dropped.
    const float point[4] = {world[0], world[1], world[2], 1.0f};
    float screen[4];
    gWorldToScreen(screen, point);
    out[0] = screen[0];
    out[1] = screen[1];
}
void PressGameButton(int32_t button) { gSetScriptedButton(button, 1, 0); }
// A negative button number stands for the cancel button as it is currently assigned; any other
// number is asked for as given.
bool IsButtonHeld(int32_t button) { return gIsKeyHeld(button < 0 ? g_CancelButton : button, 0); }
int32_t ButtonPress(int32_t button) { return gIsButtonPressed(button, 0); }

// The members are named, so the list can be checked against the struct at a glance, but C++ still
// requires them in declaration order. A member left out would be null. Both camera yaw members are
// served by the same function and so give the same angle.
const stcScriptServices kScriptServices = {
    .mIsGamePaused = gIsGamePaused,
    .mRegisterDrawCallback = RegisterScriptCallback,
    .mUnregisterDrawCallback = UnregisterScriptCallback,
    .mIsPress = IsScriptPress,
    .mDisableInputThisFrame = gDisableInputThisFrame,
    .mStopMsgVoice = gStopMsgVoice,
    .mIsMsgVoicePlaying = IsMsgVoicePlaying,
    .mGetCameraYaw = CameraYaw,
    .mGetCameraReferenceYaw = CameraYaw,
    .mGameReset = gGameReset,
    .mGetActionFacing = ActionFacing,
    .mGetActionSide = ActionSide,
    .mGetActionScriptOwner = ActionScriptOwner,
    .mSetActionScriptOwner = SetActionScriptOwner,
    .mSetActionScriptDone = SetActionScriptDone,
    .mGetActionSkillId = ActionSkillId,
    .mGetActionPoint = ActionPoint,
    .mGetActionCell = ActionCell,
    .mGetActionActor = ActionActor,
    .mGetActionTarget = ActionTarget,
    .mGetActionSlotUnit = ActionSlotUnit,
    .mGetActionSlotMark = ActionSlotMark,
    .mGetBattleUnit = BattleUnit,
    .mGetBattleUnitIndex = BattleUnitIndex,
    .mGetUnitDisplayType = UnitDisplayType,
    .mGetUnitWeapon = UnitWeapon,
    .mGetUnitObject = UnitObject,
    .mGetObjectUnitIndex = ObjectUnitIndex,
    .mGetEventActor = gGetEventActor,
    .mGetFieldCurrentUnit = gGetFieldCurrentUnit,
    .mGetObjectPosition = ObjectPosition,
    .mGetObjectFacing = ObjectFacing,
    .mGetObjectRecord = ObjectRecord,
    .mGetObjectGroundHeight = ObjectGroundHeight,
    .mGetEffectObjectPosition = gGetEffectObjectPosition,
    .mGetCursorAltPosition = CursorAltPosition,
    .mGetCameraTarget = CameraTarget,
    .mGetCameraAngles = CameraAngles,
    .mWorldToScreen = WorldToScreen,
    .mSetScriptedInputMode = gSetScriptedInputMode,
    .mPressGameButton = PressGameButton,
    .mSetScriptedStick = gSetScriptedStick,
    .mScriptButtonToGameButton = gScriptButtonToGameButton,
    .mIsButtonHeld = IsButtonHeld,
    .mGetButtonPress = ButtonPress,
    .mGetUpperSystemValue = gGetUpperSystemValue,
};

// ---- the message popups of the battle rules

const int32_t* NoticeColour(int32_t colour) {
    // Only the base and red colour numbers are tested by name; any other value, known or not,
    // gives blue. The pointer leads to a shared colour array and not to a copy.
    if (colour == kNoticeBase) return g_UiColorBase;
    return colour == kNoticeRed ? g_UiColorRed : g_UiColorBlue;
}
void NoticeWindow(const char* first, const char* second, int32_t x, int32_t y, int32_t width, int32_t frames,
                  int32_t colour, int32_t delay) {
    // The window has to be told its number of lines. A null or empty second text gives 1 and any
    // other text gives 2; the null test comes first so that second[0] is not read through a null
    // pointer.
    const int32_t lines = second != nullptr && second[0] != '\0' ? 2 : 1;
    gEffectMessageWindow(x, y, width, lines, frames, NoticeColour(colour), first, second, delay);
}
int32_t OpenMessageWindows() { return g_EffectMessageCount; }
// The item over its text, then the sound (-1 none).
void NoticeItemPopup(const stcItemWork* item, const char* text, int32_t x, int32_t y, int32_t frames, int32_t colour,
                     int32_t sound, int32_t delay) {
    gEffectItemPopup(x, y, frames, NoticeColour(colour), text, item, delay);
    // The delay goes to the popup alone, while the sound is played during this call. With a delay
    // of 30 the sound is therefore asked for before the popup is due. Sound 0 is a valid number,
    // which is why the test is >= 0.
    if (sound >= 0) gPlaySe(sound);
}
void MessageSlot(int32_t* y, int32_t* wave) { gGetEffectMessageSlot(y, wave); }
// The battle's status phases show the character's status window; its page
// state is not reported (0).
// The battle's unit and base lists.
void ListNameWithPortrait(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId, int32_t portrait,
                          int32_t colourType, int32_t highlighted) {
    gDrawNameWithPortrait(x, y, depth, name, classId, portrait, colourType, highlighted);
}
void ListCharaName(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara, int32_t colourType,
                   int32_t highlighted) {
    gDrawCharaNameWithPortrait(x, y, depth, chara, colourType, highlighted);
}
void ListCommitteeIcons(int32_t x, int32_t y, const stcCharaRecord* chara) { gDrawCharaCommitteeIcons(x, y, chara); }
bool ListClickInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Without a mouse object no click can have happened, so the answer is false and the lists
    // still work by buttons.
    return g_PcMouse != nullptr && g_PcMouse->mIsClickInRect(x0, y0, x1, y1, 0);
}
constexpr stcBattleListHooks kBattleLists = {ListNameWithPortrait, ListCharaName, gDrawCharaNameClassLine,
                                             ListCommitteeIcons, gDrawScrollArrowsUD, ListClickInRect};

int32_t BattleStatusWindow(int32_t x, int32_t y, int32_t, const stcCharaRecord* chara, const clsCharacter*) {
    // The mode is fixed at 40, and the two unnamed parameters only fit the hook. The window's own
    // answer is dropped; the page is reported through mStatusPageState, which reads g_StatusPage.
    if (chara != nullptr) gCharaStatusWindow(x, y, chara, 40, 0);
    return 0;
}
// Two lines, the heading over the text, centred at y 164; then the sound.
void HeadedMessage(uint32_t heading, const char* text, int32_t frames, int32_t colour, int32_t sound) {
    // The two texts arrive in different forms: the heading is a text id that gUiText resolves
    // here, the second is already a string. The line count is a constant 2, so the window has two
    // lines even when the text is empty.
    gEffectMessageWindow(-1, 164, -1, 2, frames, NoticeColour(colour), gUiText(static_cast<int32_t>(heading)), text,
                         0);
    if (sound >= 0) gPlaySe(sound);
}

}  // namespace

// The functions are entered directly, without adapters, so their signatures have to match the hook
// members. Changing a parameter list in any of them shows up as a compile error at this table.
const stcSystemCommandHooks kSystemCommandHooks = {gEffectMessageWindow, gEffectItemPopup, gPopulateRunFloor,
                                                   gSaveFieldSnapshot, gRestoreFieldSnapshot};

// The geo steps move the map cursor and start map effects.
const stcGeoPresentationHooks kGeoPresentation = {
    [](float x, float y, float z, int32_t frames) { g_Cursor.mMoveTo(x, y, z, static_cast<float>(frames)); },
    [](int32_t type, int64_t strength, float x, float y, float z) {
        // The hook supplies the type, the strength and the point; the arguments around them are 0
        // for each geo effect started from here.
        gEffectSpawnMapEffect(0, type, strength, x, y, z, 0.0f, 0.0f, 0.0f, 0, 0);
    },
    [](clsCharacter* unit, int32_t multiple) { gDefeatWithNumber(unit, multiple, 0); },
};

namespace {
// The save, load and delete screens' pointer: position, movement, a new
// left press and the wheel; answers a new right press.
bool SaveScreenPointer(stcListPointer* pointer) {
    const clsPcMouse* mouse = g_PcMouse;
    // Without a mouse the pointer is still filled in, so the screens need no special case:
    // position -1, -1 lies outside the screen, nothing moved or was pressed, the wheel is at rest,
    // and no right press is reported.
    if (!mouse) {
        *pointer = {-1, -1, false, false, 0};
        return false;
    }
    // The wheel becomes one signed step: 1 for up, -1 for down, 0 for none. Up is tested first, so
    // if both bits were set in one frame the answer would be 1.
    const int32_t wheel = mouse->mTestButtons(kMouseWheelUp) ? 1 : mouse->mTestButtons(kMouseWheelDown) ? -1 : 0;
    *pointer = {mouse->mGetX(), mouse->mGetY(), mouse->mHasMoved(), mouse->mTestButtons(kMouseLeftPress), wheel};
    // The right press is the return value and has no place in the struct, so a caller that looks
    // only at the pointer misses it.
    return mouse->mTestButtons(kMouseRightPress);
}
}  // namespace

// The message entry is a lambda because the screens give a single text: it sets the line count to
// 1 and fills the second text with an empty string.
const stcSaveScreenHooks kSaveScreenHooks = {
    [](int32_t frames, const int32_t colour[4], const char* text) {
        gEffectMessageWindow(-1, 164, -1, 1, frames, colour, text, "", 0);
    },
    gIsEffectPopupActive,
    gGameReset,
    SaveScreenPointer,
};

namespace {
// The system options in force as gGetOption reads them, a developer line
// under ZANT_TRACE_SAVES.
void TraceSystemOptions() {
    char line[160];
    // snprintf answers the number of characters written, so used is both the length so far and the
    // place where the next piece begins. The heading has 20 characters, so the first option value
    // starts at index 20.
    int32_t used = std::snprintf(line, sizeof line, "system save: options");
    // Goes from the first system save option up to and including 28. The loop ends early when a
    // write reports an error or when the line has reached 150 characters, so a long line loses its
    // last options.
    for (int32_t option = kFirstSystemSaveOption; option <= 28 && used > 0 && used < 150; ++option)
        used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %d", gGetOption(option));
    std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "\n");
    platform::os::OutputTraceString("ZANT_TRACE_SAVES", line);
}

// The start-up's read of SystemSave.sav. Once it has ended the options in
// memory are the player's (or, after a damaged file, the defaults the file
// is to get), so from then on the window's close writes them.
const stcSystemLoadHooks kSystemLoadHooks = {
    [](int32_t wait) { gRunSystemLoad(static_cast<uint8_t>(wait)); },
    [] {
        // A result of 0 goes straight back and nothing else happens, so the caller polls again.
        // Any other result ends the wait, whether the read went well or not, and is passed on
        // unchanged so that the caller can still tell the two apart.
        const int32_t result = gPollSystemLoad();
        if (result != 0) {
            // The flag is set before the trace, and the trace reads through gGetOption, so the
            // line shows the options as they stand with the flag set.
            gSetSystemOptionsLoaded(true);
            TraceSystemOptions();
        }
        return result;
    },
};

void SystemLoadMessage(int32_t frames, const int32_t colour[4], const char* line1, const char* line2) {
    // The hook gives neither a position nor a delay. The message uses the same y of 164 as the
    // save screens' message, with two lines in place of one.
    gEffectMessageWindow(-1, 164, -1, 2, frames, colour, line1, line2, 0);
    platform::os::OutputTraceString("ZANT_TRACE_SAVES", "system save: damaged, message shown\n");
}
}  // namespace

// The item-world gate's popups, help bar and item and habit widgets.
const stcItemWorldGateHooks kItemWorldGateHooks = {
    .mPopupCount = [] { return g_EffectPopupCount; },
    .mMessageWindow =
        [](int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1, const char* text2) {
            gEffectMessageWindow(-1, y, -1, lines, frames, colour, text1, text2, 0);
        },
    .mDrawBottomHelpBar = [](const char* text, int32_t halfWidth) { gDrawBottomHelpBar(text, g_UiColorBase, halfWidth); },
    .mDrawItemName = [](const stcItemWork* item, int32_t x, int32_t y, uint32_t depth,
                        int32_t dimmed) { gDrawItemName(item, x, y, depth, dimmed != 0 ? 1 : 0, 0); },
    .mDrawItemEntryPages = gDrawItemEntryPages,
    .mDrawNameWithPortrait = [](int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                                int32_t highlight) { gDrawNameWithPortrait(x, y, depth, name, classId, 0, highlight != 0 ? 3 : 0, 0); },
    .mDrawHabitInfoWindow = [](int32_t x, int32_t y, const stcItemHabit* entry,
                               int32_t mover) { gDrawHabitPanel(x, y, entry, mover); },
    .mDrawScrollArrows = gDrawScrollArrowsUD,
};

// The selling and exchanging facilities' popups and widgets.
const stcFacilityWidgetHooks kFacilityWidgetHooks = {
    .mPopupCount = [] { return g_EffectPopupCount; },
    .mMessageWindow =
        [](int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1, const char* text2) {
            // A null second text becomes an empty string, so a facility with a single line may
            // pass null. The line count is still the caller's and is not adjusted to the texts.
            gEffectMessageWindow(-1, y, -1, lines, frames, colour, text1, text2 != nullptr ? text2 : "", 0);
        },
    .mItemPopup = [](int32_t y, int32_t frames, const int32_t colour[4], const char* text,
                     const stcItemWork* item) { gEffectItemPopup(-1, y, frames, colour, text, item, 0); },
    .mDrawItemName = [](const stcItemWork* item, int32_t x, int32_t y, uint32_t depth,
                        int32_t dimmed) { gDrawItemName(item, x, y, depth, dimmed != 0 ? 1 : 0, 0); },
    .mDrawItemEntryPages = gDrawItemEntryPages,
    .mDrawItemHelpLine = [](const stcItemWork* item) { gDrawItemHelpLine(item, 477); },
    .mDrawCharaName = [](int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record,
                         int32_t type) { gDrawCharaNameWithPortrait(x, y, depth, record, type, 0); },
    .mDrawCharaNameClassLine = [](int32_t x, int32_t y,
                                  const stcCharaRecord* record) { gDrawCharaNameClassLine(x, y, record, 0); },
    .mDrawNameWithPortrait = [](int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                                int32_t variant, int32_t highlight) {
        // The hook's highlight is a yes or no, while the draw call takes a colour type: 0 stays 0
        // and any other value becomes 3. The item-world gate's entry makes the same change but
        // fixes the variant at 0.
        gDrawNameWithPortrait(x, y, depth, name, classId, variant, highlight != 0 ? 3 : 0, 0);
    },
    .mDrawScrollArrows = gDrawScrollArrowsUD,
    .mDrawSkillNameIcon = [](int32_t x, int32_t y, uint32_t depth, int32_t iconKind, const char* name,
                             const int32_t colour[4]) { gDrawSkillNameWithIcon(x, y, depth, iconKind, 0, name, colour); },
    .mDrawMagicWindowAt = gDrawMagicRowInfoWindow,
    .mDrawMagicDetail = gDrawMagicHelpBar,
    .mDrawPageArrows = gDrawPageArrowsLR,
    .mDrawSkillEntry = [](int32_t listId, int32_t level, int32_t x, int32_t y, uint32_t depth,
                          int32_t colourType) { gDrawSkillEntry(listId, level, x, y, depth, colourType); },
    .mDrawPassiveDetail = [](int32_t listId) { gDrawPassiveHelpBar(gFindSkillRow(listId)); },
    .mDrawMagicInfoWindow = gDrawMagicInfoWindow,
    .mDrawLevelChangeDetail = [](const stcCharaRecord* record, int32_t listId, int32_t level,
                                 int32_t raise) { gDrawMagicLevelInfoWindow(record, listId, level, raise); },
    .mSpellScreen = [](stcCharaRecord* record) { return gUnitMagicMenu(nullptr, 1, record, nullptr); },
    .mSkillScreen = [](stcCharaRecord* record) { return gUnitSkillMenu(2, record, nullptr); },
};

// The character-world entry's status view over the roster and its
// character widgets.
const stcCharaWorldHooks kCharaWorldHooks = {
    .mOpenStatusView = [](int32_t rosterIndex) { g_FieldMenuChara = rosterIndex; },
    .mStatusView = gStatusViewer,
    .mCharaStatusWindow = [](int32_t x, int32_t y,
                             const stcCharaRecord* record) { gCharaStatusWindow(x, y, record, 100, nullptr); },
    .mDrawStatsBox = [](int32_t x, int32_t y, const stcCharaRecord* record) { gDrawStatsBox(x, y, record); },
    .mDrawCharaName = [](int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* record,
                         int32_t type) { gDrawCharaNameWithPortrait(x, y, depth, record, type, 0); },
};

// Runs straight through with no failure path and no answer. g_UnitState, g_WeaponLinks and
// g_ActionApply are filled in two places, first in their own blocks and again near the end, so
// look at both before changing one of their members.
void gInstallGameHooks() {
    gInstallTitleHooks();
    gSetScriptServices(&kScriptServices);
    gSetSaveScreenHooks(&kSaveScreenHooks);
    gSetSystemLoadHooks(&kSystemLoadHooks);
    gSetSystemLoadMessageHook(SystemLoadMessage);
    g_SaveUtilResetFieldHook = gResetFieldState;
    // The hook is a single function, so two resets are joined here: the popups, and the characters
    // that popups show. Both have to run, since each call clears its own set.
    g_ResetScenePopupsHook = [] {
        gResetEffectPopups();
        gResetEffectPopupCharas();
    };
    gInstallTalkHooks();
    gInstallScriptEffectCommands();
    gInstallScriptCharaCommands();
    gInstallScriptSoundCommands();
    // The braces replace the whole struct by position: the relinking of battle units first, then
    // the seat recalculation, then the encyclopedia entry. gRemoveGameHooks empties all of it at
    // once in the same manner.
    g_RosterHooks = {RelinkUnits, gRecalcLinkedSeatOccupants, gRegisterItemInEncyclopedia};
    // Items put into the bag or the warehouse, and the equipment of a joining
    // character, are marked in the encyclopedia's item marks; obtained ship
    // parts in its ship part marks.
    g_RegisterItemInEncyclopedia = gRegisterItemInEncyclopedia;
    g_RegisterShipPartInEncyclopedia = gRegisterShipPartInEncyclopedia;
    gInstallScriptStageCommands();
    gInstallScriptSystemCommands();
    gSetSystemCommandHooks(&kSystemCommandHooks);
    g_ScriptNoticeRowHook = [](const char* text) { gEffectNoticeRowAuto(0, text, 0); };
    gSetAnimeRefSource(&kAnimeRefs);
    gSetModeBankHooks(nullptr);
    // Read after the null call, so the copy starts from what that call leaves, and members not
    // assigned below keep it. Reading before the call could carry along functions of an earlier
    // install. The other blocks that begin with a null call follow the same order.
    g_ModeBanks = gModeBankHooks();
    g_ModeBanks.mRebindScreenAnimations = gRebuildAllDisplays;
    // The hook takes no argument, while the restart has to know which objects it works on; the
    // lambda supplies the global set of base field objects.
    g_ModeBanks.mRestartFieldObjectAnimations = [] { gRestartFieldObjectAnimations(&g_BaseFieldObjects); };
    g_ModeBanks.mRefreshAssemblyHall = gRefreshAssemblyHall;
    gSetHallPanelRebuildHook(gRebuildHallPanels);
    // Comes after the assignments on purpose. Were the table handed over first, a setter that
    // takes a copy would miss the members filled in later.
    gSetModeBankHooks(&g_ModeBanks);
    gSetRolledItemNameHook(gDrawItemName);
    g_AchievementHook = gUnlockTrophy;
    g_SquadDirectionInputHook = gSetDirectionInputMode;
    // Writes x and z straight into the cursor's position and leaves the height in mPos[1] as it
    // was. PlaceCursor differs: it gives all three coordinates to mSetPosition.
    g_LayoutCursorHook = [](float x, float z) {
        g_Cursor.mPos[0] = x;
        g_Cursor.mPos[2] = z;
    };
    g_MoneyTrophyHook = gCheckMoneyTrophy;
    gSetClassSetSource(&kClassSet);

    g_RecalcCharacterHook = gRecalcCharacterSteps;
    // The world-map tutorial swaps the roster and the layout: the base field
    // respawns its units and rebuilds its objects.
    g_RebuildBaseFieldObjectsHook = gRespawnBaseFieldRoster;

    gSetActionApplyHooks(nullptr);
    g_ActionApply = gActionApplyHooks();
    g_ActionApply.mDamageTrophies = gCheckDamageTrophies;
    g_ActionApply.mDefeatTrophies = DefeatTrophies;
    g_ActionApply.mShowMessage = HeadedMessage;
    g_ActionApply.mEffectOnUnitCell = [](int32_t unit, int32_t killedBy) { gEffectOnUnitCell(unit, killedBy); };
    g_ActionApply.mCountEnemyDefeated = gCountGeoRespawnDefeat;
    g_ActionApply.mContestScore = gScorePirateDefeat;
    g_ActionApply.mReportSkillHit = gNoteCommitteeEvent;
    g_ActionApply.mSenatorDefeated = gAssemblySenatorDefeated;
    g_PirateScoreBehindHook = gIsTeam2Ahead;
    // The table is handed over here without mSpecialClassDefeat, which is added at the end of this
    // function and followed by a second call.
    gSetActionApplyHooks(&g_ActionApply);
    gSetGeoPresentationHooks(&kGeoPresentation);
    // The geo layouts offer the effects the map editor's shop has unlocked.
    gSetGeoLayoutHooks(nullptr);
    g_GeoLayout = gGeoLayoutHooks();
    g_GeoLayout.mIsEditorKindUnlocked = gMapEditIsGeoEffectUnlocked;
    gSetGeoLayoutHooks(&g_GeoLayout);

    gSetBattleNoticeHooks(nullptr);
    g_BattleNotices = gBattleNoticeHooks();
    g_BattleNotices.mWindow = NoticeWindow;
    g_BattleNotices.mItemPopup = NoticeItemPopup;
    g_BattleNotices.mOpenWindowCount = OpenMessageWindows;
    g_BattleNotices.mPopupStagger = MessageSlot;
    gSetBattleNoticeHooks(&g_BattleNotices);

    gSetNewGameHooks(nullptr);
    g_NewGame = gNewGameHooks();
    g_NewGame.mPlaceCursor = PlaceCursor;
    g_NewGame.mSetCursorFacing = SetCursorFacing;
    g_NewGame.mGetCursorFacing = CursorFacing;
    g_NewGame.mGetCursorPosition = CursorPosition;
    g_NewGame.mResetSaveCounters = gInitVersion110Data;
    g_NewGame.mRebuildEncyclopedia = gRebuildEncyclopedia;
    gSetNewGameHooks(&g_NewGame);

    gSetSpawnHooks(nullptr);
    g_Spawn = gSpawnHooks();
    g_Spawn.mRequestClassModel = RequestClassModel;
    gSetSpawnHooks(&g_Spawn);

    gSetMarkerHooks(&kMarkers);

    gSetBattleEntryHooks(nullptr);
    g_BattleEntry = gBattleEntryHooks();
    g_BattleEntry.mSetDeployLimit = SetDeployLimit;
    g_BattleEntry.mCountDeployableMembers = gCountDeployableMembers;
    g_BattleEntry.mEnterPirateBattle = EnterPirateBattle;
    g_BattleEntry.mClearGeoChainCounters = gClearGeoChainCounters;
    g_BattleEntry.mResetModelEffects = gResetUnheldModelEffects;
    gSetBattleEntryHooks(&g_BattleEntry);
    // The pirate battle's boarding cells are its goal cells.
    g_PirateGoalCellHook = gGetPirateGoalCell;

    gSetStationHooks(nullptr);
    g_StationWork = gStationHooks();
    g_StationWork.mUpdateDepthBias = StationDepth;
    g_StationWork.mBuildMoveRange = StationMoveRange;
    g_StationWork.mFindRoute = StationRoute;
    g_StationWork.mSizeCheck = StationSizeCheck;
    gSetStationHooks(&g_StationWork);

    gSetFieldRuleHooks(nullptr);
    g_FieldRules = gFieldRuleHooks();
    g_FieldRules.mSpawnFollowerUnits = SpawnFollowersBehindCursor;
    gSetFieldRuleHooks(&g_FieldRules);

    gSetUnitHooks(nullptr);
    g_UnitWork = gUnitHooks();
    // This answer comes from the shared tactics map, so it depends on the map having been built
    // for the situation being asked about.
    g_UnitWork.mCanEnterCell = UnitMayEnterCell;
    g_UnitWork.mGetCellUnit = gGetCellUnit;
    g_UnitWork.mLeaveModelList = gLeaveBattleModelList;
    gSetUnitHooks(&g_UnitWork);

    // The units ask the battle's action queue; the weapon links rebuild the
    // base list and recount the deployable members through the battle.
    gSetUnitStateHooks(nullptr);
    g_UnitState = gUnitStateHooks();
    // Only the first of this table's two members set here; mFindTargetCells is added near the end
    // of the function.
    g_UnitState.mIsUnitKeyQueued = gIsUnitKeyQueued;
    gSetUnitStateHooks(&g_UnitState);
    gSetWeaponLinkHooks(nullptr);
    g_WeaponLinks = gWeaponLinkHooks();
    g_WeaponLinks.mRefreshBaseCharacters = [] { set_base_chrs(); };
    g_WeaponLinks.mRecountDeployable = gRecountDeployable;
    g_WeaponLinks.mBuildCharaWeaponItem = gMakeCharacterItem;
    gSetWeaponLinkHooks(&g_WeaponLinks);

    g_PendingScreenTaskHook = gGetPendingTaskId;
    g_RequestCharaAnimeFileHook = RequestCharaAnimeFile;
    // These two members are written in place and not through a setter, so they take effect at
    // once. gRemoveGameHooks sets the same two back to null; a member added here needs its line
    // there as well.
    g_FollowHooks.mCursorPosition = CursorPoint;
    g_FollowHooks.mPlaceNearTarget = gPlaceFollowerNearTarget;

    gInstallGimmickActors();
    g_CellMarkerTextureHook = CellMarkerTexture;
    g_PushStandCellHook = PushStandCell;
    gSetHexMapDrawHooks(&kHexMapDraw);
    g_MapLightSlotHook = LoadMapLightSlot;
    gSetTreasureMessageHooks(&kTreasureMessages);
    gSetBattleTaskHooks(&kBattleTaskPopups);
    gSetFieldHudHooks(&kFieldHudWindows);
    gSetBattleEndHooks(&kBattleEndServices);
    gSetBaseFieldHooks(&kBaseFieldWindows);
    gSetBaseScreenHooks(nullptr);
    g_BaseScreenWindows = gBaseScreenHooks();
    // BaseHelpBar supplies the colour and the third argument itself, so the base screens hand over
    // nothing but the text.
    g_BaseScreenWindows.mDrawBottomHelpBar = BaseHelpBar;
    g_BaseScreenWindows.mMessageWindow = BaseMessageWindow;
    g_BaseScreenWindows.mMouseOverCursorCell = gIsMouseOverCursorCell;
    g_BaseScreenWindows.mDrawSeatWindow = [](int32_t seat, int32_t x, int32_t y) { gDrawSeatWindow(seat, x, y); };
    g_BaseScreenWindows.mGroupMemberPicker = BaseGroupMemberPicker;
    g_BaseScreenWindows.mResetBaseMenuState = BaseResetMenuState;
    g_BaseScreenWindows.mSetOptionMenuCursor = SetOptionMenuCursor;
    g_BaseScreenWindows.mSetConfirmCursor = BaseConfirmCursor;
    g_BaseScreenWindows.mRosterList = gRosterSelectList;
    g_BaseScreenWindows.mRosterListHeight = gGetRosterSelectHeight;
    g_BaseScreenWindows.mRosterListIndex = gGetRosterSelectIndex;
    g_BaseScreenWindows.mSecondBaseList = gBaseCharaList;
    g_BaseScreenWindows.mSecondBaseListHeight = gBaseCharaListHeight;
    g_BaseScreenWindows.mStatusViewer = gStatusViewer;
    g_BaseScreenWindows.mSecondBaseStatusViewer = gBaseStatusViewer;
    g_BaseScreenWindows.mBagScreen = gBagWarehouseScreen;
    g_BaseScreenWindows.mIsPartyPick = gFieldMenuIsPartyPick;
    g_BaseScreenWindows.mOptionMenu = BaseOptionMenu;
    g_BaseScreenWindows.mConfirmDialog = gConfirmScriptDialog;
    // The entry is the wrapper and not gRunRosterUseWindow itself, since the wrapper puts the menu
    // state back to the bag when the list closes. Entering the plain function would lose that
    // step.
    g_BaseScreenWindows.mPartyListWindow = BasePartyListWindow;
    g_BaseScreenWindows.mIsEffectPopupActive = gIsEffectPopupActive;
    g_BaseScreenWindows.mDrawPieceCommitteeIcon = gDrawPieceCommitteeIcon;
    g_BaseScreenWindows.mDrawScrollArrowsUD = gDrawScrollArrowsUD;
    g_BaseScreenWindows.mDrawSheetIcon = gDrawSheetIcon;
    g_BaseScreenWindows.mRosterPickList = gRosterPickList;
    gSetBaseScreenHooks(&g_BaseScreenWindows);
    // The editors' screens and the map editor's variant selection.
    gSetEditScreenHooks(&kEditScreenWidgets);
    // The town editor's status window, top help bar and cursor cell click.
    static constexpr stcTownScreenHooks kTownScreenWindows{
        [](int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode) {
            gCharaStatusWindow(x, y, record, mode, nullptr);
        },
        gDrawTopHelpBar, gIsMouseOverCursorCell};
    // The table is a static local, so its address stays valid after this function returns. The
    // ship editor's table below is static for the same reason; an ordinary local would leave the
    // setter with a dangling address if it keeps the pointer.
    gSetTownScreenHooks(&kTownScreenWindows);
    gSetMapEditPlaceHooks(&kMapEditPlaceWindows);
    // The ship editor's page arrows around the crew member's status help.
    static constexpr stcPirateEditHooks kPirateEditWidgets{
        [](int32_t x, int32_t y, int32_t w, int32_t h) { gDrawPageArrowsLR(x, y, w, h, 1, 2, 52, 8); }};
    gSetPirateEditHooks(&kPirateEditWidgets);
    g_MapEditSelectVariantHook = [](int32_t variant) {
        // The editor object exists only at times, so a selection made without it is ignored.
        if (g_MapEdit != nullptr) g_MapEdit->mSelectVariant(variant);
    };
    g_MarkMapEditShopClassHook = [](int32_t classId) { gMapEditUnlockObject(g_MapEdit, classId); };
    gInstallFieldWalkHooks();
    gSetModeAnmDatLoader(gLoadModeAnmDat);
    g_ReleaseAllObjModelsHook = ReleaseAllObjModels;

    gSetStatusPhaseHooks(nullptr);
    g_StatusPhases = gStatusPhaseHooks();
    g_StatusPhases.mStatusWindow = BattleStatusWindow;
    g_StatusPhases.mStatsBox = gDrawStatsBox;
    g_StatusPhases.mItemMenu = gUnitItemMenu;
    g_StatusPhases.mResetItemMenuCursor = gResetUnitMenuCursors;
    // Reads g_StatusPage when asked, not at install time, so it follows the page now shown. The
    // boot sets that page to 1 before it requests the title.
    g_StatusPhases.mStatusPageState = [] { return g_StatusPage; };
    gSetStatusPhaseHooks(&g_StatusPhases);

    // Passive 130 reads the bonus gauge's level.
    gSetSkillListSources(nullptr);
    g_SkillListSources = gSkillListSources();
    g_SkillListSources.mGaugeLevel = gBonusGaugeLevel;
    gSetSkillListSources(&g_SkillListSources);
    gSetTurnFlowHooks(&kTurnFlowHooks);
    gSetIntroPlacementHooks(&kIntroPlacement);

    // The attack formula reads the tower inputs the battle task's tower
    // attacks write; the action queue shows its banners here.
    gSetBattleFormulaHooks(nullptr);
    g_BattleFormulas = gBattleFormulaHooks();
    // The functions go into the table, not their present results, so the formula gets the tower
    // values as they stand when it runs. The three share a purpose but not a meaning, so keep each
    // with its own member.
    g_BattleFormulas.mBattleComboCount = gTowerComboCount;
    g_BattleFormulas.mBattleBoostCount = gTowerBoostCount;
    g_BattleFormulas.mBattleAttackPowerLevel = gTowerSkillLevel;
    gSetBattleFormulaHooks(&g_BattleFormulas);
    gSetActionQueueHooks(&kActionQueueHooks);
    gSetChoiceWindowHooks(nullptr);
    g_ChoiceWindows = gChoiceWindowHooks();
    g_ChoiceWindows.mTopHelpBar = gDrawTopHelpBar;
    // The drawing function takes a third argument the hook does not carry, and it is fixed at 0
    // here. gDrawTopHelpBar above fits its hook as it is and needs no lambda.
    g_ChoiceWindows.mBottomHelpBar = [](const char* text, const int32_t colour[4]) {
        gDrawBottomHelpBar(text, colour, 0);
    };
    g_ChoiceWindows.mNameWithPortrait = gDrawNameWithPortrait;
    g_ChoiceWindows.mScrollArrows = gDrawScrollArrowsUD;
    g_ChoiceWindows.mAttackForecast = ChoiceForecast;
    g_ChoiceWindows.mUnitCommitteeIcons = ChoiceCommitteeIcons;
    g_ChoiceWindows.mMouseOverCursorCell = gIsMouseOverCursorCell;
    g_ChoiceWindows.mItemName = ChoiceItemName;
    g_ChoiceWindows.mItemEntryPages = gDrawItemEntryPages;
    g_ChoiceWindows.mItemHelpLine = gDrawItemHelpLine;
    g_ChoiceWindows.mMessageWindow = gEffectMessageWindow;
    g_ChoiceWindows.mRegisterItem = gRegisterItemInEncyclopedia;
    // The hook gives the partner first, while gDrawUnitEquipPreview takes the unit first. Both
    // have the same type, so the compiler would not notice if the swap were lost.
    g_ChoiceWindows.mLinkPreview = [](const clsCharacter* partner, const clsCharacter* unit) {
        gDrawUnitEquipPreview(unit, partner);
    };
    g_ChoiceWindows.mJointPreview = [](const clsCharacter* unit, const clsCharacter* partner) {
        // The preview is a method of the unit, so a null unit draws nothing. The partner is passed
        // on untested.
        if (unit != nullptr) unit->mDrawCombinationPreview(partner);
    };
    // Uses the same panel as ChoiceForecast but passes the action, the effect cells and the skill
    // id, where that one gives null and zeros.
    g_ChoiceWindows.mSkillPreview = [](int32_t x, int32_t y, const stcBattleAction* action, const clsCharacter* actor,
                                       const int32_t* targets, int32_t count, int32_t effectCells, int32_t skillId) {
        // The skill is judged from where the unit stands while it aims.
        gDrawActionInfoPanel(x, y, action, actor, targets, count, effectCells, skillId, 1);
    };
    g_ChoiceWindows.mAreaChoiceGrid = gDrawAreaPreviewWindow;
    g_ChoiceWindows.mGaugeBar = gDrawGaugeBar;
    g_ChoiceWindows.mSkillNameWithIcon = gDrawSkillNameWithIcon;
    g_ChoiceWindows.mMagicInfoWindow = gDrawMagicInfoWindow;
    gSetChoiceWindowHooks(&g_ChoiceWindows);
    gSetBattleListHooks(&kBattleLists);

    // The dungeon list's mark icon after area and map names, and its area
    // and map panels.
    stcDungeonListHooks dungeonList = gDungeonListHooks();
    // This copy is read without a null call before it, unlike the others in this function. Members
    // not named here therefore keep whatever the table held until now.
    dungeonList.mMarkIconWidth = gGetDungeonMarkWidth;
    dungeonList.mDrawMarkIcon = gDrawDungeonMark;
    dungeonList.mDrawAreaInfoPanel = gDrawDungeonAreaPanel;
    dungeonList.mDrawMapInfoPanel = gDrawDungeonMapPanel;
    gSetDungeonListHooks(&dungeonList);
    gSetItemWorldGateHooks(&kItemWorldGateHooks);
    gSetCharaWorldHooks(&kCharaWorldHooks);
    g_ResetPirateShipPartsHook = Script::StageHandlers::gReleaseShipPartModels;
    // The facility screens' money box and help line.
    gSetFacilityHooks(&kFacilityWindows);
    gSetFacilityWidgetHooks(&kFacilityWidgetHooks);
    gInstallShopScreenHooks();
    // The assembly's popups and caption.
    gSetAssemblyHooks(&kAssemblyWindows);
    // The placement skills' target-cell search for skills 955 and 956, the
    // base list taking back partners that return from a link, and the
    // random floors' special-class defeats.
    g_UnitState.mFindTargetCells = gHasPlacementTargetCell;
    // The file-scope copy still holds mIsUnitKeyQueued from its first block, so it is extended and
    // not read anew; another null call and read would lose that member. Setting it again makes the
    // new member count even if the setter works on a copy.
    gSetUnitStateHooks(&g_UnitState);
    g_WeaponLinks.mRegisterReturnedUnit = [](stcCharaRecord* partner) { gRegisterReturnedBaseUnit(partner); };
    gSetWeaponLinkHooks(&g_WeaponLinks);
    g_ActionApply.mSpecialClassDefeat = gFloorSpecialClassDefeat;
    // The third table completed late. It is set again for the same reason as the two before it,
    // with the members of its first block still in place.
    gSetActionApplyHooks(&g_ActionApply);
}

// Takes the hooks down again for the end of a run. Hooks set to null and hooks given a small
// function are not interchangeable: where a function is left behind, the hook can still be called
// afterwards, so keep that form when editing a line.
void gRemoveGameHooks() {
    gRemoveTitleHooks();
    g_ResetScenePopupsHook = nullptr;
    g_ScriptNoticeRowHook = nullptr;
    g_RebuildBaseFieldObjectsHook = nullptr;
    g_RecalcCharacterHook = nullptr;
    gSetScriptServices(nullptr);
    gSetSystemCommandHooks(nullptr);
    gRemoveTalkHooks();
    gSetAnimeRefSource(nullptr);
    gSetModeBankHooks(nullptr);
    gSetRolledItemNameHook(nullptr);
    g_AchievementHook = nullptr;
    g_SquadDirectionInputHook = nullptr;
    g_LayoutCursorHook = nullptr;
    g_MoneyTrophyHook = nullptr;
    gSetClassSetSource(nullptr);
    gSetActionApplyHooks(nullptr);
    // Leaves a function that answers false, so a question about the score still gets an answer
    // when no pirate battle code is connected.
    g_PirateScoreBehindHook = [] { return false; };
    gSetGeoPresentationHooks(nullptr);
    gSetBattleNoticeHooks(nullptr);
    gSetNewGameHooks(nullptr);
    gSetSpawnHooks(nullptr);
    gSetBattleEntryHooks(nullptr);
    gSetMarkerHooks(nullptr);
    gSetStationHooks(nullptr);
    gSetFieldRuleHooks(nullptr);
    gSetUnitHooks(nullptr);
    gSetUnitStateHooks(nullptr);
    gSetWeaponLinkHooks(nullptr);
    // The hook stays callable and gives the fixed answer -1 in place of a task id.
    g_PendingScreenTaskHook = [] { return -1; };
    g_RequestCharaAnimeFileHook = nullptr;
    g_RosterHooks = {};
    gSetAssemblyHooks(nullptr);
    gSetHallPanelRebuildHook(nullptr);
    // Empty functions take the place of null in this hook and the next. Items and ship parts can
    // still be reported after removal, and the report then does nothing.
    g_RegisterItemInEncyclopedia = [](const stcItemWork*) {};
    g_RegisterShipPartInEncyclopedia = [](uint16_t) {};
    g_FollowHooks.mCursorPosition = nullptr;
    g_FollowHooks.mPlaceNearTarget = nullptr;
    gSetGimmickActorHooks(nullptr);
    // The replacement answers null for any id, which CellMarkerTexture also does when there is no
    // registry, so the users of the hook meet no new case.
    g_CellMarkerTextureHook = NoCellMarkerTexture;
    // With no tactics map behind it, the hook answers false for any cell.
    g_PushStandCellHook = [](int32_t, int32_t) { return false; };
    gSetHexMapDrawHooks(nullptr);
    g_MapLightSlotHook = nullptr;
    gSetTreasureMessageHooks(nullptr);
    gSetBattleTaskHooks(nullptr);
    gSetFieldHudHooks(nullptr);
    gSetBattleEndHooks(nullptr);
    gSetSkillListSources(nullptr);
    gSetBaseFieldHooks(nullptr);
    gSetBaseScreenHooks(nullptr);
    gSetEditScreenHooks(nullptr);
    gSetTownScreenHooks(nullptr);
    gSetMapEditPlaceHooks(nullptr);
    gSetPirateEditHooks(nullptr);
    gSetGeoLayoutHooks(nullptr);
    g_MapEditSelectVariantHook = nullptr;
    g_MarkMapEditShopClassHook = nullptr;
    // Clears both the walk table and the field screen table, matching the single install call that
    // set them.
    gRemoveFieldWalkHooks();
    gSetModeAnmDatLoader(nullptr);
    g_ReleaseAllObjModelsHook = nullptr;
    gSetStatusPhaseHooks(nullptr);
    gSetBattleListHooks(nullptr);
    gSetUnitStateHooks(nullptr);
    gSetSkillListSources(nullptr);
    gSetTurnFlowHooks(nullptr);
    gSetIntroPlacementHooks(nullptr);
    gSetBattleFormulaHooks(nullptr);
    gSetActionQueueHooks(nullptr);
    gSetChoiceWindowHooks(nullptr);
    gSetDungeonListHooks(nullptr);
    gSetItemWorldGateHooks(nullptr);
    gSetCharaWorldHooks(nullptr);
    g_ResetPirateShipPartsHook = nullptr;
    g_PirateGoalCellHook = nullptr;
    gSetFacilityHooks(nullptr);
    gSetFacilityWidgetHooks(nullptr);
    gRemoveShopScreenHooks();
}
