// The numbered game system calls of command 0x7808.

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/assert.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/magic_lists.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "anm/anm_play.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/script/system/system_common.h"
#include "game/rt560e/game/script/system/system_party.h"
#include "game/rt560e/game/script/system/system_screens.h"
#include "game/rt560e/game/character/unit/unit_transfer.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/script/system/system_values.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/loading/startup_items.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/task/field/field_walk.h"
#include "game/rt560e/task/menu/menu_screens.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/random_floor.h"

namespace Script {

using namespace SystemCommon;

// Holds what must survive from one system call to a later one: the options saved by the tutorial,
// the notice flags and the last random talk. It is created on first use. The -1 is the
// nothing-kept state that KeepNoticeFlags tests for.
stcSystemCallStatics& gSystemCallStatics() {
    static stcSystemCallStatics statics = {{0, 0, 0, 0}, -1, 0};
    return statics;
}

namespace {

constexpr int32_t kTutorialMapId = 107;
// Position k here belongs to SavedOptions[k]. The option numbers have a gap, so saving and
// restoring must both go through this list and in the same order.
constexpr int32_t kSavedOptionNumbers[4] = {12, 13, 14, 16};

// Passes a missing work on as a missing action, so callers need only one null test.
stcBattleAction* ActionOf(clsScriptWork* work) { return work != nullptr ? work->Action : nullptr; }

// Accepts null because callers hand over the result of UnitOfActor unchecked. The stored flag and
// the display call are kept in step.
void ShowMarkersOf(clsCharacter* unit, bool show) {
    if (unit == nullptr || !unit->mIsActive()) return;
    unit->mMarkersShown = show ? 1 : 0;
    unit->mShowMarkers(show);
}

// Calls 21 (hide) and 22 (show): below 10000 the actor's unit alone; from
// 10000 every active unit, then the actor (argument - 10000) the other way.
void MarkerCall(uint32_t argument, bool show, clsScriptWork* work) {
    if (argument < 10000) {
        ShowMarkersOf(UnitOfActor(static_cast<int32_t>(argument), work), show);
        return;
    }
    for (clsCharacter& unit : g_BattleUnits) ShowMarkersOf(&unit, show);
    // This must follow the loop, which would otherwise overwrite the exception. Call 21 with 10101
    // hides the markers of every active unit and then shows those of actor 101.
    ShowMarkersOf(UnitOfActor(static_cast<int32_t>(argument - 10000), work), !show);
}

// Calls 52-54: which 0 every active unit, 1 those that are no object units,
// 2 object units only.
void ShowUnits(uint32_t argument, int32_t which) {
    const uint8_t on = argument != 0 ? 1 : 0;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        if (which != 0) {
            const bool object = gIsObjectUnit(unit.mRecord);
            // Skips the units of the wrong sort: with which 1 the left side is true, so object
            // units are skipped; with which 2 it is false, so the units that are no objects are
            // skipped.
            if ((which == 1) == object) continue;
        }
        unit.mVisible = on;
        unit.mSetVisible(on);
    }
}

// The argument indexes both tables, so they must keep the same order and length, and the range
// check comes before either is read. The item is granted last, after the notices have been queued.
void Prize(uint32_t argument) {
    static constexpr uint32_t kLine1[6] = {20008, 20004, 20006, 20009, 20007, 20275};
    static constexpr int32_t kItems[6] = {1509, 1610, 1207, 883, 910, 1857};
    if (argument > 5) return;
    Notice(246, 2, 150, kNoticeBlue, Text(kLine1[argument]), Text(20187), 0);
    gPlaySe(25);
    if (argument == 4) {
        // Prize 4 has a second notice. It and its sound get the same delay of 270, so the two must
        // be changed together.
        Notice(246, 2, 150, kNoticeBlue, Text(20133), Text(20187), 270);
        gEffectDelayedSE(25, g_SeVolume, 0, 270);
    }
    // Prize 5 is created with quality 0 and uses no random draw; the others get 1000-1007.
    const int32_t quality = argument == 5 ? 0 : 1000 + gRand(8);
    GrantItem(kItems[argument], quality, 246, 120, 150, true);
}

void KeepNoticeFlags(uint32_t argument) {
    int8_t& saved = gSystemCallStatics().SavedNoticeFlags;
    if (argument == 0) {
        // Saves only when nothing is kept yet. A second save would otherwise read the flags just
        // cleared and lose the real values. Flag 2244 goes to bit 1 and flag 2247 to bit 0, so
        // 2244 alone is kept as 2.
        if (saved < 0) {
            saved = static_cast<int8_t>((gCheckGameFlag(2244) != 0 ? 2 : 0) | (gCheckGameFlag(2247) != 0 ? 1 : 0));
            gClearGameFlag(2244);
            gClearGameFlag(2247);
        }
    } else if (saved >= 0) {
        // Each bit goes back to the flag it came from, then -1 frees the slot. A restore without
        // an earlier save changes nothing.
        gPutGameFlag(2247, saved & 1);
        gPutGameFlag(2244, (saved >> 1) & 1);
        saved = -1;
    }
}


// The first roster member of the class from position `from` on, or -1.
int32_t FindRosterClassFrom(int32_t classId, int32_t from) {
    // Starting from a given position lets a caller continue a search instead of finding the first
    // member again. A negative start counts as 0.
    for (int32_t i = from < 0 ? 0 : from; i < gRosterActiveCount(); ++i) {
        if (g_GameWork.roster[i].classId == classId) return i;
    }
    return -1;
}

void TutorialUndo();

// Steps 0 and 4 restore the roster's HP and SP on any map but hand out magic only on the tutorial
// map. Steps 1 and 2 are a pair that saves and restores options on any map. Step 3 takes the
// tutorial's changes back and step 5 zeroes both scripted counters.
void TutorialMap(uint32_t argument) {
    const bool onTutorialMap = g_GameWork.currentMap.mapId == kTutorialMapId;
    switch (argument) {
        case 0: {
            gRestoreRosterHpSp();
            gSortRoster(10);
            if (!onTutorialMap) break;
            const int32_t i = FindRosterClassFrom(2060, 0);
            if (i < 0) break;
            gAddMagic(&g_GameWork.roster[i], 22061, 1, 0, 0, 1);
            gSwapRosterCharacters(1, i);
            break;
        }
        case 1:
            // Each option is saved before it is set to 0. Running step 1 twice without step 2
            // between would save the zeros over the player's values.
            for (int32_t k = 0; k < 4; ++k) {
                gSystemCallStatics().SavedOptions[k] = gGetOption(kSavedOptionNumbers[k]);
                gSetOption(kSavedOptionNumbers[k], 0);
            }
            break;
        case 2:
            // Before any step 1 the saved values are the initial zeros, so step 2 on its own would
            // turn all four options to 0.
            for (int32_t k = 0; k < 4; ++k) gSetOption(kSavedOptionNumbers[k], gSystemCallStatics().SavedOptions[k]);
            break;
        case 3: TutorialUndo(); break;
        case 5: g_BattleScriptedCounters[0] = g_BattleScriptedCounters[1] = 0; break;
        case 4: {
            gRestoreRosterHpSp();
            if (!onTutorialMap) break;
            int32_t from = 0;
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t i = FindRosterClassFrom(2070, from);
                if (i < 0) break;
                gAddMagic(&g_GameWork.roster[i], 12071, 1, 0, 0, 1);
                gSwapRosterCharacters(k + 2, i);
                from = k + 2;
            }
            break;
        }
        default: break;
    }
}

// Nothing when no roster member has the leader class.
void WeakenLeader(uint32_t argument) {
    stcCharaRecord* record = gFindRosterCharacterByClass(static_cast<uint16_t>(gGetLeaderClassId()));
    if (record == nullptr) return;
    // Argument 0 sets status values 8-11 to -50 and other arguments set them back to 0. The record
    // is then recalculated so that its stats follow the new values.
    for (int32_t s = 8; s <= 11; ++s) record->statusValue[s] = static_cast<int8_t>(argument == 0 ? -50 : 0);
    gRecalcCharacter(record, 0, 0);
}

bool UnitStandsOn(int32_t x, int32_t z) {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        if (static_cast<int32_t>(unit.mPos[0] / 12.0f) == x && static_cast<int32_t>(unit.mPos[2] / 12.0f) == z)
            return true;
    }
    return false;
}

// A stand height of exactly 0 counts as closed, and so does a cell with any attribute set.
bool CellOpen(int32_t x, int32_t z) {
    return gGetCellStandHeight(x, z) != 0.0f && g_HexMap.mGetCellAttr(x, z) == 0;
}

// A cell qualifies when it and its eight neighbours are open and free of
// units. A unit index outside 0-161 does nothing; with no cell qualifying
// the unit stays where it is.
void PlaceUnitRandomly(uint32_t argument) {
    if (argument >= static_cast<uint32_t>(kBattleUnitCount)) return;
    // Has room for all 80 x 80 = 6400 cells, so the count cannot run past the end. Being static
    // keeps about 51 KB off the stack, but the function must not run twice at the same time.
    static float candidates[6400][2];
    int32_t count = 0;
    for (int32_t z = 0; z < 80; ++z) {
        for (int32_t x = 0; x < 80; ++x) {
            if (!CellOpen(x, z)) continue;
            bool blocked = false;
            for (int32_t dx = -1; dx <= 1 && !blocked; ++dx) {
                for (int32_t dz = -1; dz <= 1; ++dz) {
                    const int32_t cx = x + dx;
                    const int32_t cz = z + dz;
                    // A neighbour outside the map blocks the cell, so cells on the map's edge
                    // never qualify and candidates lie in 1-78. The bounds are tested first, so
                    // CellOpen is not asked about a cell off the map.
                    if (cx < 0 || cz < 0 || cx >= 80 || cz >= 80 || !CellOpen(cx, cz)) {
                        blocked = true;
                        break;
                    }
                    // The unit being placed counts as an obstacle too, since its own old position
                    // is not left out. A cell next to where it stands is therefore not chosen.
                    if (UnitStandsOn(cx, cz)) blocked = true;
                }
            }
            if (blocked) continue;
            candidates[count][0] = static_cast<float>(x);
            candidates[count][1] = static_cast<float>(z);
            ++count;
        }
    }
    // Returning here also keeps the draw below from being made over an empty range.
    if (count == 0) return;
    const int32_t pick = gRand(count);
    clsCharacter& unit = g_BattleUnits[argument];
    // Turns the cell into its centre: cell 5 spans 60-72 and gives 66. The height is then looked
    // up at that point instead of keeping the unit's old one.
    const float x = candidates[pick][0] * 12.0f + 6.0f;
    const float z = candidates[pick][1] * 12.0f + 6.0f;
    unit.mSetPosition(x, gGetStandHeight(x, z), z);
}

// Arguments 1 and 5 rename the roster member of class 60, and 2-4 give the member of class 80 a
// title, with argument 2 reading kTitles[0]. If the roster has no such member nothing is written.
void FixedName(uint32_t argument) {
    static constexpr uint32_t kTitles[3] = {50115, 50272, 50046};
    if (argument == 1 || argument == 5) {
        stcCharaRecord* record = gFindRosterCharacterByClass(60);
        if (record != nullptr) CopyName(record->name, Text(argument == 1 ? 50062 : 50139));
    } else if (argument >= 2 && argument <= 4) {
        stcCharaRecord* record = gFindRosterCharacterByClass(80);
        if (record != nullptr) CopyName(record->title, Text(kTitles[argument - 2]));
    }
}

// Nothing unless both acting units resolve to units with characters.
void TalkNames(clsScriptWork* work) {
    clsCharacter* a = UnitOfActor(101, work);
    clsCharacter* b = UnitOfActor(102, work);
    if (a == nullptr || b == nullptr || a->mRecord == nullptr || b->mRecord == nullptr) return;
    script.mSetTalkTexts(a->mRecord->name, b->mRecord->name);
}

// Arguments 0 and 1 show the same notice. Unlike the FloorNotice command, this does not choose the
// opening text by game flags.
void FloorNoticeCall(uint32_t argument) {
    char text[kNoticeTextSize] = {};
    if (argument < 2) {
        char first[kNoticeTextSize] = {};
        AppendPart(first, sizeof first, Text(80934));
        AppendPart(text, sizeof text, first);
        AppendPart(text, sizeof text, Text(80358));
    } else if (argument == 2) {
        const char* name = CurrentCrewName();
        // The formatter is given an empty string in place of a missing crew name, so it does not
        // receive a null pointer.
        const stcFormatArg arg = stcFormatArg::Text(name != nullptr ? name : "");
        char formatted[kNoticeTextSize] = {};
        gFormatMessage(formatted, sizeof formatted, Text(60106), &arg, 1);
        AppendPart(text, sizeof text, formatted);
    } else {
        return;
    }
    Notice(164, 1, 150, kNoticeRed, text, nullptr, 0);
}

void FeeCall(uint32_t argument) {
    if (argument == 0) {
        // Both flags are cleared first so an earlier answer cannot remain. They mean the money is
        // short: 999 sets both, 5000 sets only 2309, and 100000 sets neither.
        gClearGameFlag(2308);
        gClearGameFlag(2309);
        if (g_GameWork.money < 1000) gSetGameFlag(2308);
        if (g_GameWork.money < 100000) gSetGameFlag(2309);
        return;
    }
    if (argument != 1 && argument != 2) return;
    // The money is not checked at this point. A script that must not charge a player who is short
    // has to run argument 0 first and read flags 2308 and 2309.
    g_GameWork.mAddMoney(argument == 1 ? -1000 : -100000);
    gSetGameFlag(argument == 1 ? 3315 : 3316);
    Notice(164, 2, 150, kNoticeBlue, Text(20296), Text(20276), 0);
    gPlaySe(25);
}

void BonusCounterCall(uint32_t argument) {
    static constexpr int32_t kChange[4] = {5, 3, -3, -5};
    static constexpr uint32_t kLine2[4] = {20349, 20341, 20263, 20348};
    if (argument > 3) return;
    g_BattleBonusCounter += kChange[argument];
    // The counter stops at 0: 2 with a change of -3 becomes 0, not -1. The notice still shows the
    // text for the full change. No upper limit is applied here.
    if (g_BattleBonusCounter < 0) g_BattleBonusCounter = 0;
    const bool decrease = argument >= 2;
    Notice(164, 2, 150, decrease ? kNoticeRed : kNoticeBlue, Text(20026), Text(kLine2[argument]), 0);
    gPlaySe(decrease ? 81 : 25);
}

// The order matters: equipment and resistances are set before the recalculation, and HP and SP are
// filled from stat[0] and stat[1] only after it, so they match the new equipment. The weapon
// layers are set last.
void EquipEnemy(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    stcCharaRecord* record = unit->mRecord;
    gEquipGeneratedEnemy(record, 0);
    gRollElementResists(record);
    gRecalcCharacter(record, 0, 0);
    record->hp = record->stat[0];
    record->sp = record->stat[1];
    unit->mSetWeaponLayers(false);
}

// Direction mode 1, a turn step toward the camera and the animation player
// on the motion the direction choice keeps.
void FaceTheCamera(clsCharacter& unit) {
    unit.mDirMode = 1;
    unit.mStepTurn(&g_GameCamera);
    if (unit.mAnim != nullptr) unit.mAnim->mChangeAnimation(unit.mMotionId, false, 0);
}

void BattleStartCall(uint32_t argument) {
    if (argument == 0) {
        // The start kind is set before the task change, so the battle task finds it already in
        // place.
        gSetBattleStartKind(3);
        ChangeTask(TASK_BATTLE);
    } else if (argument == 1) {
        gSetTeamRelations(3);
        for (clsCharacter& unit : g_BattleUnits) {
            // Leaves out inactive units, side 0 and units whose display kind is not 1. For the
            // rest the motion is requested before FaceTheCamera, which hands the unit's motion id
            // to its animation player.
            if (!unit.mIsActive() || unit.mSide == 0 || unit.mDisplayKind != 1) continue;
            gSnapToCellCentre(&unit);
            unit.mActionState = 2;
            unit.mRequestMotion(100);
            FaceTheCamera(unit);
        }
    }
}

// Shown only while the base field's notice counter is 0; a habit row that
// no name matches shows the empty text.
// The name of the HABIT.dat row of an id (its text from byte 8 up to the
// pick weights at 200), null when no row has the id.
const char* HabitName(int32_t id) {
    constexpr size_t kNameAt = 8;
    constexpr size_t kNameEnd = 200;
    // The buffer holds up to 192 characters and a closing 0. Each call overwrites it, so a caller
    // must use or copy the name before asking for another.
    static char name[kNameEnd - kNameAt + 1];
    // Without this test the cast to 16 bits would fold large ids onto real ones: 65537 would look
    // up row 1.
    if (id < 0 || id > 0xffff) return nullptr;
    const stcHabitDatRow* row = g_HabitDat.mFindRow(static_cast<uint16_t>(id));
    if (row == nullptr) return nullptr;
    size_t n = 0;
    // The copy ends at the first 0 byte or at the start of the pick weights, so a name that fills
    // its whole field is still terminated properly by the line after.
    for (; kNameAt + n < kNameEnd && row->mBytes[kNameAt + n] != 0; ++n) name[n] = static_cast<char>(row->mBytes[kNameAt + n]);
    name[n] = 0;
    return name;
}

// The habit id of entry i of the game work's habit offers; 0 (no row) for
// an index past the list.
int32_t HabitOfferId(int32_t i) {
    constexpr int32_t kOffers = static_cast<int32_t>(std::size(g_GameWork.g_HabitOffers));
    return i >= 0 && i < kOffers ? g_GameWork.g_HabitOffers[i].habitId : 0;
}

void HabitNotice(uint32_t argument) {
    if (g_BaseNoticeCounter != 0) return;
    // Counted before the argument is checked, so an argument above 1 blocks later notices as well
    // without showing one. The BaseNotice command uses the same counter.
    ++g_BaseNoticeCounter;
    char text[kNoticeTextSize] = {};
    if (argument == 0) {
        // The two bytes are read differently: g_BaseHabitBytes[0] is a habit id itself, while
        // argument 1 uses g_BaseHabitBytes[1] as a position in the habit offers and takes the id
        // from there.
        AppendPart(text, sizeof text, HabitName(g_BaseHabitBytes[0]));
        AppendPart(text, sizeof text, Text(80360));
        Notice(164, 2, 120, g_UiColorBlue, Text(20047), text, 0);
    } else if (argument == 1) {
        AppendPart(text, sizeof text, HabitName(HabitOfferId(g_BaseHabitBytes[1])));
        AppendPart(text, sizeof text, Text(80356));
        Notice(164, 2, 120, g_UiColorBlue, text, Text(20307), 0);
    } else {
        return;
    }
    gPlaySe(25);
}

// The nine entries match the accepted arguments 0-8. Larger arguments show nothing at all, unlike
// the FacilityNotice command, which still shows its closing text.
void FacilityNoticeCall(uint32_t argument) {
    static constexpr uint32_t kLine1[9] = {20134, 20165, 20145, 20068, 20084, 20157, 20274, 20154, 20159};
    if (argument > 8) return;
    Notice(164, 2, 150, kNoticeBlue, Text(kLine1[argument]), Text(20285), 0);
    gPlaySe(51);
}

// Bag, else warehouse, else the shop list; arguments outside 0-3 do nothing.
void RareItem(uint32_t argument) {
    static constexpr int32_t kItems[4] = {324, 737, 238, 1909};
    if (argument > 3) return;
    stcItemWork item;
    // Clears the whole item before it is created, so fields that creation might leave alone hold 0
    // and not stack contents.
    std::memset(static_cast<void*>(&item), 0, sizeof item);
    item.mCreate(static_cast<uint16_t>(kItems[argument]), 1000 + gRand(32), 0);
    uint32_t text = 10261;
    const int32_t* colour = g_UiColorBlue;
    // A negative result means the item did not fit, and the next place is tried. The text and
    // colour change with the place found. The result of the last insertion is not looked at, so
    // the red popup appears either way.
    if (gInsertItem(0, &item) < 0) {
        if (gInsertItem(1, &item) >= 0) {
            text = 10262;
        } else {
            gInsertItem(2, &item);
            text = 70004;
            colour = g_UiColorRed;
        }
    }
    ItemPopup(82, 120, colour, Text(text), &item, 0);
}

void Fee50000(uint32_t argument) {
    if (argument == 0) {
        // Uses flag 2308, which system call 161 writes as well, so a script should read it before
        // making either check again. Exactly 50000 is enough and leaves the flag clear.
        gPutGameFlag(2308, g_GameWork.money < 50000 ? 1 : 0);
    } else if (argument == 1) {
        // Charges without testing the money again, then sets the facility grade byte to 5.
        // Arguments above 1 do nothing.
        g_GameWork.mAddMoney(-50000);
        g_FacilityGradeByte = 5;
        Notice(164, 2, 120, kNoticeBlue, Text(20085), Text(20138), 0);
        gPlaySe(25);
    }
}

// Nothing for a work without an action.
void ResetTargetUnits(clsScriptWork* work) {
    const stcBattleAction* action = ActionOf(work);
    if (action == nullptr) return;
    // Goes through the full target capacity, not just mTargetCount. The index check passes over
    // entries that name no battle unit.
    for (int32_t i = 0; i < kActionTargetCapacity; ++i) {
        const int32_t index = action->mTargets[i];
        if (index >= 0 && index < kBattleUnitCount) g_BattleUnits[index].mReset();
    }
}

// Kind 10 marks an entry as no longer open. The open positions are gathered first and one is drawn
// from them, so each open entry has the same chance and a single draw is enough.
void TakeRolledItem() {
    int32_t open[kRolledItemCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        if (g_RolledItems[i].kind != 10) open[count++] = i;
    }
    if (count == 0) return;
    g_RolledItems[open[gRand(count)]].kind = 10;
}

// While flag 2400 is clear a new key from 2007002 to 2007090 is drawn; while it is set the
// previous key is used again. If the lookup gives a negative result talk 2007001 starts instead,
// but the drawn key stays stored for the next call.
void RandomTalk() {
    int32_t& key = gSystemCallStatics().RandomTalkKey;
    script.mSetTalkLock(0);
    if (gCheckGameFlag(2400) == 0) key = 2007002 + gRand(89);
    if (script.mFindTalkIfIdle(key, 0, 0, true) < 0) {
        script.mStartTalk(2007001, 0, 0, nullptr);
    } else {
        script.mStartTalk(key, 0, 0, nullptr);
    }
}

// Target-list entries 0-95 (arguments 160-255); nothing for a work without an
// action or an entry without a unit.
void MarkParticipant(uint32_t argument, clsScriptWork* work, int32_t value) {
    const stcBattleAction* action = ActionOf(work);
    if (action == nullptr || argument < 160 || argument > 255) return;
    // Argument 160 reads target entry 0. The stored unit index is checked separately, because a
    // valid entry may still name no unit.
    const int32_t index = action->mTargets[argument - 160];
    if (index < 0 || index >= kBattleUnitCount) return;
    g_BattleUnits[index].mScriptFlag = value;
}

// The ship slots of the pirate ship (slots 0 and 1; other arguments do
// nothing).
void ShipSlotOn(uint32_t slot) {
    if (slot > 1) return;
    const auto s = static_cast<int32_t>(slot);
    // The reserved cells are switched off while the ship is built and back on only after the
    // height grid has been rebuilt. An early return added between the two calls would leave them
    // off.
    gMarkReservedCells(0);
    gPirateShipBuildSlot(&g_PirateShip, s);
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        // A part id of -1 means the slot has no part of that kind. Its active mark is then left as
        // it was, not cleared.
        if (g_PirateShip.mPartId[s][k] != -1) g_PirateShip.mPartActive[s][k] = 1;
    }
    gBuildCellHeightGrid(false);
    gMarkReservedCells(1);
}

// The start marker goes to the entry cell of slot 0's ship, measured from
// the ship model's position; nothing without a ship in slot 0.
void StartMarkerOnShip() {
    const int32_t index = gPirateShipSlotIndex(&g_PirateShip, 0);
    if (index < 0) return;
    const float* at = g_PirateShip.mModels[index].mPosition;
    // The entry cell is relative to the ship: cell 3 with the model at x 120 gives 3 * 12 + 120 =
    // 156. Only x and z are used, and the marker takes whole numbers.
    const float x = static_cast<float>(gShipEntryCellX() * 12) + at[0];
    const float z = static_cast<float>(gShipEntryCellZ() * 12) + at[2];
    g_MapGimmicks.mPlaceStartMarker(static_cast<int32_t>(x), static_cast<int32_t>(z));
}

// Differs from the ShipSlotOff command: the model's active mark is cleared whichever ship the slot
// holds, and mPartActive is not touched. Slots above 1 are turned into -1 before the lookup, so
// they end at the same test as an empty slot.
void ShipSlotOff(uint32_t slot) {
    const int32_t index = slot > 1 ? -1 : gPirateShipSlotIndex(&g_PirateShip, static_cast<int32_t>(slot));
    if (index < 0) return;
    g_PirateShip.mModelActive[index] = 0;
    gPirateShipRemoveSlot(&g_PirateShip, index, static_cast<int32_t>(slot));
    g_MapGimmicks.mResetStartMarker();
}

// The ship index of a cell in the deck grid; -1 on no deck and for x or z
// outside 0..78.
int32_t DeckIndexAt(int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= kShipGridSide - 1 || z >= kShipGridSide - 1) return -1;
    // The grid is stored with x as the major index. Code that writes to it, such as SinkShipSlot,
    // must use the same x * kShipGridSide + z.
    const uint8_t v = g_ShipPartGrid[x * kShipGridSide + z];
    return v == kNoShipDeck ? -1 : v;
}

// The slot's ship sinks: its parts are no longer drawn, the cells of its
// deck go down to height 0 and off the deck (and the station with them when
// it stands there), and its ship model is no longer placed.
void SinkShipSlot(uint32_t slot) {
    const int32_t index = slot > 1 ? -1 : gPirateShipSlotIndex(&g_PirateShip, static_cast<int32_t>(slot));
    if (index < 0) return;
    for (int32_t& used : g_PirateShip.mPartActive[slot]) used = 0;
    // The station's cell is read before any deck cell changes. If the station is not placed both
    // stay -1, which matches no cell in the loop.
    int32_t stationX = -1, stationZ = -1;
    if (g_Station.unit.mIsPlaced()) g_Station.unit.mGetCell(&stationX, &stationZ);
    for (int32_t x = 0; x < kShipGridSide; ++x) {
        for (int32_t z = 0; z < kShipGridSide; ++z) {
            if (DeckIndexAt(x, z) != index) continue;
            g_HexMap.mSetCellHeight(x, z, 0.0f);
            // DrownUnits finds who stands on the deck through this same grid, so the order in
            // which a script makes calls 182 and 183 decides which units fall.
            g_ShipPartGrid[x * kShipGridSide + z] = kNoShipDeck;
            if (x == stationX && z == stationZ && g_Station.unit.mIsPlaced()) {
                Station::clsStationUnit::mReleaseStation();
            }
        }
    }
    g_PirateShip.mModelActive[index] = 0;
    // The start marker is reset only while flag 3430 is set, unlike in ShipSlotOff. The height
    // grid is rebuilt last, once, after all of the deck's cells have been lowered.
    if (gCheckGameFlag(3430) != 0) g_MapGimmicks.mResetStartMarker();
    gBuildCellHeightGrid(false);
}

// The units the sinking leaves in the water fall: those not of a crew and
// the crews of other slots standing on the sunk deck, and the slot's own
// crew wherever it stands off that deck. A fallen crew member's carrier
// lets it go and stands idle.
void DrownUnits(uint32_t slot) {
    const int32_t index = slot > 1 ? -1 : gPirateShipSlotIndex(&g_PirateShip, static_cast<int32_t>(slot));
    if (index < 0) return;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        const int32_t v =
            DeckIndexAt(static_cast<int32_t>(unit.mPos[0] / 12.0f), static_cast<int32_t>(unit.mPos[2] / 12.0f));
        const bool crew = unit.mRecord != nullptr && gRecordCrewFlagOf(*unit.mRecord) != 0;
        const bool ownCrew = crew && gRecordCrewSlot(*unit.mRecord) == slot;
        // With ship index 2, an own crew member on deck 2 is skipped and one on no deck falls. For
        // everyone else it is the other way round: on deck 2 they fall, elsewhere they are
        // skipped.
        if (ownCrew ? v == index : v != index) continue;
        if (unit.mRecord != nullptr) unit.mRecord->hp = 0;
        // Every unit that falls gets the removal timer, including one without a character record,
        // which has no HP to set to 0.
        unit.mRemoveTimer = 10;
        if (!ownCrew) continue;
        if (clsCharacter* carrier = unit.mGetCarrier()) {
            carrier->mReleaseCarried();
            carrier->mSetIdleMotion();
        }
    }
}

void ShipPartSet() {
    Notice(164, 2, 60, g_UiColorBlue, Text(20066), Text(20219), 0);
    // Obtains the six keys 100, 200 and so on up to 600, one for each step of 100.
    for (uint16_t part = 100; part <= 600; part += 100) gObtainShipPart(part);
    gPlaySe(23);
}

void SettleUnit(clsCharacter* unit) {
    if (unit == nullptr) return;
    // The unit is centred before its cell and home position are taken, so both come from the final
    // position. The refresh runs last, when the unit's new cell is known.
    gSnapToCellCentre(unit);
    gSetUnitCellFromPosition(unit);
    for (int32_t k = 0; k < 3; ++k) unit->mHomePos[k] = unit->mPos[k];
    gRefreshUnitAndNeighbours(unit, 0);
}

void Ground(clsCharacter& unit) { unit.mSetPosition(unit.mPos[0], unit.mGroundY, unit.mPos[2]); }

// Nothing for a work without an action.
void GroundNonTargets(clsScriptWork* work) {
    const stcBattleAction* action = ActionOf(work);
    if (action == nullptr) return;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        bool target = false;
        // Two limits apply: the count says how many targets are valid, and the capacity keeps a
        // larger count from reading past the array.
        for (int32_t t = 0; t < action->mTargetCount && t < kActionTargetCapacity; ++t) {
            if (action->mTargets[t] == i) target = true;
        }
        // Inactive units are grounded too, since this loop does not test for them. Only the height
        // changes; x and z stay.
        if (!target) Ground(g_BattleUnits[i]);
    }
}

// Argument 0 restores the camera and other arguments save it. The angles are kept in whole degrees
// and turned into radians here, so 90 becomes about 1.571. The distance goes both to
// g_CameraDistance and to the camera itself so that the two agree.
void CameraSlot(uint32_t argument) {
    if (argument != 0) {
        gSaveCameraState();
        return;
    }
    const int16_t* slot = &g_GameWork.fieldState[0];
    g_GameWork.g_CameraDistance = slot[2];
    g_GameCamera.mSetAngles(static_cast<float>(slot[0]) * 3.1415927f / 180.0f,
                            static_cast<float>(slot[1]) * 3.1415927f / 180.0f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(static_cast<float>(slot[2]), 0.0f);
}

// Slot B while flag 3413 is set, slot A otherwise; the return takes slot A's
// facing in either case.
void CursorSlot(uint32_t argument) {
    const bool slotB = gCheckGameFlag(3413) != 0;
    if (argument == 0) {
        // The position is kept as 16-bit whole numbers, so any fraction of the cursor's position
        // is lost: 66.5 is kept as 66.
        gSetFieldPosition(static_cast<int16_t>(g_Cursor.mPos[0]), static_cast<int16_t>(g_Cursor.mPos[1]),
                          static_cast<int16_t>(g_Cursor.mPos[2]), g_Cursor.mFacing);
        if (slotB) g_HexMap.mKeepState();
    } else if (argument == 1) {
        const stcFieldPosition a = gGetBaseFieldPosition();
        const stcFieldPosition kept = slotB ? gGetAltFieldPosition() : a;
        const float x = kept.mX;
        const float z = kept.mZ;
        // The height is looked up again from x and z instead of using the kept one, so the cursor
        // stands correctly even if the ground has changed since.
        const float y = gGetStandHeight(x, z);
        g_Cursor.mSetPosition(x, y, z);
        g_Cursor.mGroundY = y;
        g_Cursor.mSetFacing(a.mFacing);
    } else if (argument == 2) {
        g_GameWork.fieldState[7] = -45;
        g_GameWork.fieldState[8] = g_GameWork.g_CameraDistance;
        // The 6 is half of a 12-unit cell: a marker at x 60 gives 66, the middle of its cell. The
        // height is taken at that same point.
        const float x = g_MapGimmicks.mStart.mX + 6.0f;
        const float z = g_MapGimmicks.mStart.mZ + 6.0f;
        gSetAltFieldPoint(static_cast<int16_t>(x), static_cast<int16_t>(gGetStandHeight(x, z)),
                          static_cast<int16_t>(z));
    }
}

// Tutorial step 3: the tutorial's characters give back what the tutorial
// gave them.
void TutorialUndo() {
    // Works only while the tutorial map is still the current map, so step 3 has to run before the
    // map changes.
    if (g_GameWork.currentMap.mapId != kTutorialMapId) return;
    for (int32_t i = 0; i < gRosterActiveCount(); ++i) {
        stcCharaRecord* record = &g_GameWork.roster[i];
        if (record->classId == 10) {
            // Both spells are taken from each roster member of class 10, and that member's weapon
            // links are released. The merge flags below are cleared for the whole roster, whatever
            // the class.
            gForgetMagic(record, 22061, 0);
            gForgetMagic(record, 22062, 0);
            gReleaseWeaponLinks(record);
        }
        if (record->classId == 2070) gUpdateCharaWrapper(record);
        // The two merge flags: the bytes a merge sets and a split or a
        // release clears.
        record->flag6129 = 0;
        record->flag6130 = 0;
        gCountDeployableMembers();
    }
}

void TransferUnit(clsScriptWork* work) {
    clsCharacter* to = UnitOfActor(101, work);
    clsCharacter* from = UnitOfActor(151, work);
    if (to == nullptr || from == nullptr) return;
    // The transfer moves data between two units, so the cell occupancy is rebuilt afterwards, and
    // the refresh of all units comes last so that it works with the new occupancy.
    gTransferUnit(to, from);
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
}

void CheckPartner(clsScriptWork* work) {
    gResetArcMotions();
    // Cleared first, so a missing actor leaves the flag clear instead of showing an earlier
    // answer.
    gClearGameFlag(3608);
    const clsCharacter* unit = UnitOfActor(101, work);
    if (unit == nullptr) return;
    // The flag is set for a non-zero form id, or through flag 4090 whatever the unit's form is.
    // Even with 4090 set, actor 101 must resolve to a unit.
    if ((unit->mRecord != nullptr && unit->mRecord->formId != 0) || gCheckGameFlag(4090) != 0) gSetGameFlag(3608);
}

void UnlockAllClasses() {
    for (int32_t i = 0; i < g_CharacterDat.mCount; ++i) {
        const uint8_t* row = g_CharacterDat.mRows[i].mBytes;
        // The id is stored low byte first: bytes 232 and 3 give 232 + 3 * 256 = 1000. Rows outside
        // 1000-2299 are not unlocked.
        const int32_t classId = row[kCharDatClassId] | row[kCharDatClassId + 1] << 8;
        if (classId >= 1000 && classId <= 2299) gAddNewClass(classId);
    }
}

void BecomeClass2928(clsCharacter* unit) {
    if (unit == nullptr) return;
    // HP is set to 0 after the class change, so that is the value that remains. A unit without a
    // record still changes class and plays its animation, but has no HP or title to write.
    unit->mSetClassAndKeep(2928, -1, 0, true);
    if (unit->mAnim != nullptr) unit->mAnim->mPlay(0);
    if (unit->mRecord == nullptr) return;
    unit->mRecord->hp = 0;
    CopyName(unit->mRecord->title, Text(50072));
}

// The stored level serves as a percentage of the floor's enemy level; the
// recalculation raises the level from the experience.
void LevelEnemy(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    stcCharaRecord* record = unit->mRecord;
    // With a floor enemy level of 200 and a stored level of 50 the result is 200 * 50 / 100 = 100.
    // The product is taken in 64 bits so it cannot overflow before the division, which drops any
    // fraction.
    int64_t level = static_cast<int64_t>(gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel())) *
                    record->level / 100;
    if (level > 9999) level = 9999;
    // Only the experience is written here, so it has to be set before the recalculation. HP and SP
    // are filled after that, from the stats of the new level. Because the stored level is the
    // percentage, running this twice scales the already raised level.
    record->exp = gGetExpForLevel(record->classRow, static_cast<int32_t>(level));
    // The unit's battle-formula word.
    unit->mBattleWord16 = 0;
    gRollElementResists(record);
    gRecalcCharacter(record, 0, 0);
    record->hp = record->stat[0];
    record->sp = record->stat[1];
}

// The map tint fades toward 60 percent with alpha 0 (off) or full colour
// (on) over 10 frames; every present gimmick takes the fade's current
// colour over 10 frames.
void MapTint(bool full) {
    if (full) gVec4FadeStart(&gMapTintFade(), 12800, 12800, 12800, 12800, 10);
    else gVec4FadeStart(&gMapTintFade(), 7680, 7680, 7680, 0, 10);
    // This is read right after the fade starts, so the gimmicks get the colour the fade stands at
    // now, not the one it is heading for.
    const float* c = gMapTintFade().mCurrent;
    // The order must match the numbering that gGetGimmickActor takes: the two companions, for
    // instance, have to stay at positions 7 and 8.
    const stcGimmickPos* gimmicks[kGimmickCount] = {
        &g_MapGimmicks.mStart,  &g_MapGimmicks.mSub[0],          &g_MapGimmicks.mSub[1],
        &g_MapGimmicks.mSub[2], &g_MapGimmicks.mSub[3],          &g_MapGimmicks.mKind11,
        &g_MapGimmicks.mKind12, &g_MapGimmicks.mKind11Companion, &g_MapGimmicks.mKind12Companion,
        &g_MapGimmicks.mFloor[0], &g_MapGimmicks.mFloor[1],      &g_MapGimmicks.mFloor[2]};
    for (int32_t n = 0; n < kGimmickCount; ++n) {
        if (gimmicks[n]->mPresent == 0) continue;
        ChrAnmObj* actor = gGetGimmickActor(n);
        if (actor == nullptr) continue;
        actor->mSetColour(static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]), static_cast<int32_t>(c[2]),
                          static_cast<int32_t>(c[3]), 10);
    }
}

// The kind-7 and kind-8 gimmicks are the set's two companion gimmicks (the
// ones of motion 701, gimmick actors 7 and 8): present at the actor's x and
// z, then placed on the cell 6 units back unless one stands there.
void GimmickAtActor(int32_t actorId, bool kind8, clsScriptWork* work) {
    ChrAnmObj* actor = gResolveScriptActor(actorId, work);
    if (actor == nullptr) return;
    stcGimmickPos& g = kind8 ? g_MapGimmicks.mKind12Companion : g_MapGimmicks.mKind11Companion;
    const float x = actor->mPos[0];
    const float z = actor->mPos[2];
    // Steps back half a cell: an actor at the cell centre x 66 gives 60, and 60 / 12 is cell 5.
    const int32_t px = static_cast<int32_t>(x - 6.0f);
    const int32_t pz = static_cast<int32_t>(z - 6.0f);
    if (g.mPresent != 0 && clsMapGimmickSet::mCellOf(g.mX) == px / 12 && clsMapGimmickSet::mCellOf(g.mZ) == pz / 12)
        return;
    // The gimmick's own old place must not block its new one; when another
    // gimmick holds the cell it stays present at the actor's position.
    g.mPresent = 0;
    const int32_t placed =
        kind8 ? g_MapGimmicks.mPlaceKind12Companion(px, pz) : g_MapGimmicks.mPlaceKind11Companion(px, pz);
    // A non-zero result means the gimmick now has its cell. Only after a refusal are the lines
    // below used, which mark it present again at the actor's exact position.
    if (placed != 0) return;
    g.mPresent = 1;
    g.mX = x;
    g.mZ = z;
}

// Every roster record gets a fixed magic set in list t: the lists' sizes
// set, slots 1-63 emptied, two class magics from class 2000 on, then the
// fixed ids; a point total of 10000 + a draw below 50.
void TestSkillSet(uint32_t argument) {
    // List 0 uses these eleven ranges and other lists the seven in the next table. Both ends of a
    // range are included, so {10101, 10106} adds six ids.
    static constexpr int32_t kRanges0[][2] = {{10101, 10106}, {10201, 10206}, {10301, 10306}, {10401, 10406},
                                              {10501, 10506}, {10601, 10606}, {10951, 10953}, {10721, 10724},
                                              {10701, 10704}, {10711, 10714}, {10731, 10734}};
    static constexpr int32_t kRangesOther[][2] = {{10721, 10724}, {10701, 10704}, {10711, 10714}, {10731, 10734},
                                                  {10801, 10805}, {10811, 10822}, {10831, 10836}};
    const int32_t t = static_cast<int32_t>(argument);
    for (int32_t i = 0; i < 64; ++i) {
        stcCharaRecord* record = g_GameWork.mGetCharacter(i);
        if (record == nullptr) continue;
        record->classMagicCount = 2;
        record->classMagicSlots = 64;
        record->classMagicSlotsBase = 64;
        // Starts at 1, so whatever stands in slot 0 is kept.
        for (int32_t slot = 1; slot < 64; ++slot) gRemoveSkillId(1, t, record, slot);
        if (record->classId >= 2000) {
            // The two ids follow from the class: class 2000 gets 12005 and 12006. They go in
            // before the ranges, so they come first among the added ids.
            gAddSkillId(1, t, record, record->classId + 10005);
            gAddSkillId(1, t, record, record->classId + 10006);
        }
        const auto add = [&](const int32_t (*ranges)[2], size_t n) {
            for (size_t r = 0; r < n; ++r)
                for (int32_t id = ranges[r][0]; id <= ranges[r][1]; ++id) gAddSkillId(1, t, record, id);
        };
        if (t == 0) add(kRanges0, std::size(kRanges0));
        else add(kRangesOther, std::size(kRangesOther));
        record->points = static_cast<uint32_t>(10000 + gRand(50));
        gRecalcCharacter(record, 0, 0);
    }
}

// A random floor's light: scene colour slot 0 takes the floor's two light
// colours and the negated direction (0, 0, 1) turned 305 degrees about X
// and 90 about Y, while the camera holds the light still.
void FloorLight() {
    // The camera's hold on the light is let go before the slot changes and taken up again at the
    // end with the new direction. The colours come from g_RandomFloorInfo, so the floor must have
    // been rolled first.
    g_GameCamera.mSetLightFollow(0, nullptr);
    gSetSceneColorSlot(0, 0);
    stcTovMatrix rx, ry, m;
    tovMatrixRotationX(&rx, 5.3232546f);
    tovMatrixRotationY(&ry, 1.5707964f);
    tovMatrixMultiply(&m, &rx, &ry);
    const stcTovVector d = {0.0f, 0.0f, 1.0f, 1.0f};
    stcTovVector out;
    tovVecTransform(&out, &d, &m);
    stcSceneLight* slot = gGetSceneColorSlot(0);
    // If the slot is missing or not set, colours and direction are left alone, but the camera's
    // light setting is still switched back on below.
    if (slot != nullptr && slot->mSet != 0) {
        for (int i = 0; i < 3; ++i) {
            slot->mAmbient[i] = g_RandomFloorInfo.mAmbient[i];
            slot->mDiffuse[i] = g_RandomFloorInfo.mDirectional[i];
        }
        slot->mDirection[0] = -out.x;
        slot->mDirection[1] = -out.y;
        slot->mDirection[2] = -out.z;
    }
    g_GameCamera.mSetLightFollow(1, slot != nullptr ? slot->mDirection : nullptr);
}

// The editing map: 0 loads map 500, 1 clears the map and its model row;
// every argument leaves the edit byte 0.
void EditMap(uint32_t argument) {
    if (argument == 0) {
        gLoadBattleMap(500, 1, false);
    } else if (argument == 1) {
        g_HexMap.mReset();
        gReleaseModelRow(0);
    }
    g_MapEditByte = 0;
}

// The station goes to the cursor's cell when it can reach it; otherwise the
// acting unit boards the station when it may, standing on the station's
// cell.
void StationStep(clsScriptWork* work) {
    const int32_t cx = g_Cursor.mCellX;
    const int32_t cz = g_Cursor.mCellZ;
    // Moving the station comes first; boarding is tried only when the cursor's cell cannot be
    // reached.
    if (Station::clsStationUnit::mIsCellReachable(cx, cz)) {
        Station::clsStationUnit::mMoveTo(cx, cz);
        return;
    }
    const stcBattleAction* action = ActionOf(work);
    if (action == nullptr || action->mActorCount < 1) return;
    const int32_t index = action->mActors[0];
    if (index < 0 || index >= kBattleUnitCount) return;
    clsCharacter& unit = g_BattleUnits[index];
    // A negative result means the unit may not board from the cell it is on. Only the action's
    // first actor is considered.
    if (static_cast<int32_t>(Station::clsStationUnit::mCanPlaceUnit(unit, unit.mCellX, unit.mCellZ)) < 0) return;
    int32_t sx = 0, sz = 0;
    g_Station.unit.mGetCell(&sx, &sz);
    // Uses the middle of the station's cell, so cell 4 gives 4 * 12 + 6 = 54, with the stand
    // height of that same cell.
    const float position[3] = {static_cast<float>(sx * 12 + 6), gGetCellStandHeight(sx, sz),
                               static_cast<float>(sz * 12 + 6)};
    unit.mSetPositionVec(position);
}

// The item symbols' big (0) or small (1) object model, rows 21 and 22.
constexpr const char* kSymbolModelFiles[2] = {"symbol_big_obj.lzs", "symbol_small_obj.lzs"};

void LoadSymbolModels(uint32_t argument) {
    if (argument > 1) return;
    const int32_t row = 21 + static_cast<int32_t>(argument);
    if (g_Tov3DManager == nullptr || !g_ItemSymbolArchive) return;
    // A non-zero result is a failure. It is reported and the function returns, so the row is not
    // built from models that did not load.
    if (g_Tov3DManager->mLoadArchiveSync(g_ItemSymbolArchive.get(), kSymbolModelFiles[argument], row, true) != 0) {
        std::fprintf(stderr, "item symbol model \"%s\" could not be loaded\n", kSymbolModelFiles[argument]);
        return;
    }
    gBuildModelRow(row);
}

void UnloadSymbolModels(uint32_t argument) {
    if (argument > 1) return;
    const int32_t row = 21 + static_cast<int32_t>(argument);
    // Takes down in order: the row is released, then the symbol models that belong to it, and the
    // row's data is unloaded last. The argument also picks the entry of g_FloorModelLists, so it
    // is checked before anything is touched.
    gReleaseModelRow(row);
    gReleaseItemSymbolModels(&g_FloorModelLists[argument]);
    gUnloadModelRow(row, 1);
}

// The ship editor's part model rows: 30-272 with flag 0, 273 with flag 1.
void UnloadShipEditRows() {
    for (int32_t row = kShipFirstRow; row < kShipLastPartRow; ++row) gUnloadModelRow(row, 0);
    gUnloadModelRow(kShipLastPartRow, 1);
}

// The ship's side models, then every ship part's model row, from the last
// part row to the first: a part's kind is that of its id, its row the id
// less its kind's base; only rows 30-273 are touched.

}  // namespace

// Picks the action by number; the cases are not in numeric order, so search before adding one.
// Unknown numbers do nothing, as do 3, 46 and 150. Nothing is reported back: a call that has an
// answer leaves it in game flags or other globals. The work may be null, so cases that read it
// must test it or use a helper that does.
void gScriptSystemCall(int32_t number, uint32_t argument, clsScriptWork* work) {
    switch (number) {
        case 1: gRestoreRosterHpSp(); break;
        case 2:
            // The per-turn counter: the count of counters the unit took this
            // turn, which the change of turns clears.
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive()) unit.mCounterCount = 0;
            }
            break;
        case 3: break;
        case 6:
            if (argument == 2) {
                stcItemWork item;
                const ItemPlace place = CreateAndInsert(&item, 2201, 0);
                // Without room anywhere the item is copied to g_OverflowItem, replacing what was
                // there, and a red notice takes the place of the item popup.
                if (place == ItemPlace::kNowhere) {
                    std::memcpy(static_cast<void*>(&g_OverflowItem), &item, sizeof item);
                    Notice(164, 2, 90, g_UiColorRed, Text(20096), Text(20203), 0);
                    gPlaySe(4);
                } else {
                    gPlaySe(15);
                    ItemPopup(164, 90, g_UiColorBlue, Text(10261), &item, 0);
                }
            } else if (argument == 3) {
                // The marker is marked absent before it is reset, and the deployable count goes to
                // 0 along with it.
                g_MapGimmicks.mStart.mPresent = 0;
                g_MapGimmicks.mResetStartMarker();
                gSetDeployableCount(0);
            }
            break;
        case 4: SettleUnit(UnitOfActor(static_cast<int32_t>(argument), work)); break;
        case 7: gSetBattlePhaseClear(0); break;
        case 11: CameraSlot(argument); break;
        case 9: SystemParty::TestItemSpace(static_cast<int32_t>(argument)); break;
        case 10: {
            const int32_t before = gCheckGameFlag(1508);
            // Arguments 0-4 stand for items 1851-1855 and flags 1504-1508. The flag is set only
            // once the item has found a place, so a full inventory leaves the call open to be
            // tried again, while a second success is ruled out.
            if (argument < 5 && gCheckGameFlag(1504 + static_cast<int32_t>(argument)) == 0) {
                const ItemPlace place = GrantItem(1851 + static_cast<int32_t>(argument), 0, 82, 90, 0, false);
                if (place != ItemPlace::kNowhere) gSetGameFlag(1504 + static_cast<int32_t>(argument));
            }
            // Compares with the value from before the grant, so the trophy check runs only in the
            // call that sets flag 1508, which is the one with argument 4.
            if (gCheckGameFlag(1508) != before) {
                gCheckTrophyBaseObjects();
                gRecordFlag1508Change();
            }
            break;
        }
        case 12:
            // Argument 6 is the way to get a mode of 0, because SetBgMode replaces 0 with the
            // saved texture's value.
            if (argument == 6) {
                g_Bg.mMode = 0;
            } else {
                SystemScreens::SetBgMode(static_cast<int32_t>(argument));
            }
            break;
        case 13:
        case 18:
            if (argument == 0) GrantItem(908, 0, 82, 90, 0, false);
            if (argument == 1) GrantItem(906, 0, 82, 90, 0, false);
            if (argument == 2) g_GameWork.mAddMoney(-10000);
            break;
        case 14:
            if (g_GameWork.g_MapType == 4) {
                SystemScreens::SetMapType4Gradient();
            } else {
                gBgSetGradientForMap();
            }
            SystemScreens::FinishGradient(static_cast<int32_t>(argument));
            break;
        case 15:
            // The fixed angle is -30 degrees in radians. The work is tested because its BaseYaw
            // gives the other angle.
            if (work != nullptr) g_GameCamera.mSetAngles(-0.5235988f, work->BaseYaw, 0.0f, static_cast<float>(argument));
            break;
        case 16: Prize(argument); break;
        case 17:
            Notice(246, 2, 150, g_UiColorBlue, Text(20179), Text(20251), 0);
            gPlaySe(25);
            break;
        case 20: g_FieldLockMask = static_cast<int32_t>(argument); break;
        case 21: MarkerCall(argument, false, work); break;
        case 22: MarkerCall(argument, true, work); break;
        case 23: MapTint(argument != 0); break;
        case 24: SystemParty::SetCellMarkers(argument != 0, 1); break;
        case 28:
            // Arguments 0-3 give 0, 90, 180 and -90, so a three-quarter turn is passed as -90 and
            // not as 270.
            if (argument <= 3) g_Cursor.mSetFacing(argument == 3 ? -90 : static_cast<int32_t>(argument) * 90);
            break;
        case 27: GroundNonTargets(work); break;
        case 29: CursorSlot(argument); break;
        case 30: gSetFieldMode(10); break;
        case 32: g_Bg.mEnabled = argument != 0 ? 1 : 0; break;
        case 33: gSetDirectionVariantSwitch(static_cast<int32_t>(argument)); break;
        case 34:
            for (clsCharacter& unit : g_BattleUnits) {
                if (!unit.mIsActive() || unit.mDisplayKind != 1) continue;
                unit.mSetIdleMotion();
                FaceTheCamera(unit);
            }
            break;
        case 35:
            KeepNoticeFlags(argument);
            gDoNothingRules();
            break;
        case 39: gRecalcBaseValues(); break;
        case 40: TutorialMap(argument); break;
        case 41: gSetTeamRelations(static_cast<int32_t>(argument)); break;
        case 42: WeakenLeader(argument); break;
        case 45: BecomeClass2928(UnitOfActor(static_cast<int32_t>(argument), work)); break;
        case 46: break;
        case 47: GimmickAtActor(static_cast<int32_t>(argument), false, work); break;
        case 48: GimmickAtActor(static_cast<int32_t>(argument), true, work); break;
        case 49: SystemParty::CountKind25Items(true); break;
        case 51: gDungeonListSetMode(gGetDungeonListState(), 0); break;
        case 52: ShowUnits(argument, 0); break;
        case 53: ShowUnits(argument, 1); break;
        case 54: ShowUnits(argument, 2); break;
        case 55: PlaceUnitRandomly(argument); break;
        case 56:
            for (clsCharacter& unit : g_BattleUnits) {
                if (!unit.mIsActive()) continue;
                // Units of these class families keep their height. The record is tested first, so
                // a unit without one is grounded like the rest.
                if (unit.mRecord != nullptr && unit.mRecord->mIsClassFamily370or523()) continue;
                Ground(unit);
            }
            break;
        case 80: FixedName(argument); break;
        case 81: TalkNames(work); break;
        case 98: gPrepareSaveSummary(); break;
        case 99:
            if (gScriptServices().mGameReset != nullptr) gScriptServices().mGameReset();
            break;
        case 100: gStartNewCycle(); break;
        case 102: gDungeonListSetKind(gGetDungeonListState(), static_cast<int32_t>(argument)); break;
        case 150: break;
        case 151: g_MapGimmicks.mStart.mPresent = 0; break;
        case 152: {
            ChrAnmObj* object = gResolveScriptActor(static_cast<int32_t>(argument), work);
            if (object != nullptr) gProjectObjectToScreen(object, &g_GameCamera);
            break;
        }
        case 153: {
            clsCharacter* unit = UnitOfActor(static_cast<int32_t>(argument), work);
            if (unit == nullptr) break;
            // The subtraction gives the unit's index, which works because the pointer lies inside
            // g_BattleUnits. The count is kept in one byte.
            unit->mTowerHeight = static_cast<uint8_t>(gCountUnitsInCell(
                static_cast<int32_t>(unit->mPos[0] / 12.0f), static_cast<int32_t>(unit->mPos[2] / 12.0f),
                static_cast<int32_t>(unit - g_BattleUnits)));
            break;
        }
        case 157: StartMarkerOnShip(); break;
        case 158: ShipSlotOn(argument); break;
        case 159: ShipSlotOff(argument); break;
        case 160: FloorNoticeCall(argument); break;
        case 161: FeeCall(argument); break;
        case 162: BonusCounterCall(argument); break;
        case 163: SystemScreens::FieldPartyStep(static_cast<int32_t>(argument)); break;
        case 164: SystemScreens::RollFloor(); break;
        case 166: EquipEnemy(UnitOfActor(static_cast<int32_t>(argument), work)); break;
        case 167: LevelEnemy(UnitOfActor(static_cast<int32_t>(argument), work)); break;
        case 168: BattleStartCall(argument); break;
        case 169: RollShopLevel(7); break;
        // Argument 0 raises the difficulty and others lower it, the reverse of the HardMode
        // command. The field state is not reset here either.
        case 170: SystemScreens::ChangeDifficulty(argument == 0); break;
        // The draw covers 0-100, one value more than in the MoneyGamble command, and the extra one
        // falls in the 500 band. It is made before Gamble checks the argument, so even an ignored
        // argument uses up a draw.
        case 171: SystemScreens::Gamble(static_cast<int32_t>(argument), gRand(101), false, false); break;
        case 172: gBattleEndBookkeeping(); break;
        case 173: GrantItem(2201, 0, 164, 90, 0, false); break;
        case 174: GrantItem(1610, 0, 164, 90, 0, false); break;
        case 175: HabitNotice(argument); break;
        case 177: FacilityNoticeCall(argument); break;
        case 178: RareItem(argument); break;
        case 179: {
            clsCharacter* unit = UnitOfActor(static_cast<int32_t>(argument), work);
            if (unit != nullptr) unit->mTalkScript = 0xFFFFFFFFu;
            break;
        }
        case 180: Fee50000(argument); break;
        case 181: gBuildCellHeightGrid(true); break;
        case 182: SinkShipSlot(argument); break;
        case 183: DrownUnits(argument); break;
        case 184: ResetTargetUnits(work); break;
        case 185: UnloadShipEditRows(); break;
        case 186: FloorLight(); break;
        case 188: EditMap(argument); break;
        case 189:
            // Rolls level 5, and only when the shop floor word is not 0, whereas call 169 rolls
            // level 7 without a condition.
            if (ShopFloorWord() != 0) RollShopLevel(5);
            break;
        case 190:
            // The tracked actor is kept as 0-63, so actor 1005 is stored as 5. Other ids leave the
            // current one in place; call 191 sets it to -1.
            if (argument >= 1000 && argument <= 1063) g_BattleTrackedActor = static_cast<int16_t>(argument - 1000);
            break;
        case 191: g_BattleTrackedActor = -1; break;
        case 192: gRollItemTable(MapItemLevel(), 0, 0); break;
        case 193: TakeRolledItem(); break;
        case 194: TransferUnit(work); break;
        case 195: gMarkMusicHeard(static_cast<int32_t>(argument)); break;
        case 196: RandomTalk(); break;
        case 198: gResetMapStates7001(); break;
        case 200: CheckPartner(work); break;
        case 201: gResetScripts(); break;
        case 204: StationStep(work); break;
        case 205:
            for (clsCharacter& unit : g_BattleUnits) {
                // Includes units of every display kind and does not turn them to the camera,
                // unlike call 34.
                if (unit.mIsActive()) unit.mSetIdleMotion();
            }
            break;
        case 206: LoadSymbolModels(argument); break;
        case 207: UnloadSymbolModels(argument); break;
        case 208: gUnloadShipPartRows(); break;
        case 209: MarkParticipant(argument, work, 1); break;
        case 210: MarkParticipant(argument, work, 0); break;
        case 211: ShipPartSet(); break;
        case 213: gResetMapStates1701(); break;
        case 250: UnlockAllClasses(); break;
        case 252: TestSkillSet(argument); break;
        case 253:
            // Roster character 0's learned skill list takes the id unless it
            // is 0, 701-730, one of the fixed excluded ids or already there;
            // the list holds 16-bit ids, so a larger argument adds nothing.
            if (argument <= 0xffff)
                gAddAllowedPassiveSkill(g_GameWork.mGetCharacter(0), static_cast<int32_t>(argument));
            break;
        default: break;
    }
}

namespace SystemHandlers {

// Returns 1 whatever the call did, so an unknown number or a call that found nothing to do does
// not show in the result.
int32_t SystemCall(D*, C* context, short number, Int24 argument) {
    gScriptSystemCall(number, argument.mValue(), context->mWork);
    return 1;
}

int32_t RollShopLevel(D*, C*) {
    // The qualification reaches past this handler, which hides the shared function of the same
    // name. The level is the one that system call 169 uses.
    SystemCommon::RollShopLevel(7);
    return 1;
}

// The full path to the function is needed for the same reason: an unqualified name would find only
// this handler.
int32_t MapTint(D*, C*, signed char on) {
    ::Script::MapTint(on != 0);
    return 1;
}

int32_t BattleStart(D*, C*, signed char kind) {
    // The test is made on the signed value, before the cast, so a negative kind is dropped here.
    if (kind == 0 || kind == 1) BattleStartCall(static_cast<uint32_t>(kind));
    return 1;
}

}  // namespace SystemHandlers
}  // namespace Script
