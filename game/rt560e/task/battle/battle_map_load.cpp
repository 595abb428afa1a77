// The battle map set-up stands above the map pack, the units, the cursor
// and the on-demand models; it is built into the task library
// (game/rt560e/task/CMakeLists.txt).
#include "game/rt560e/task/battle/pirate_battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"

#include <algorithm>
#include <cstdio>
#include "core/assert.h"
#include <cstring>
#include <initializer_list>

#include "game/rt560e/game/character/unit/pirate_crew_units.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/unit/event_cells.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/situational_bonus.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/actor_pool.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/random_layout.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "anm/anm_file.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

// Builds a battle map from its pack: the terrain comes first, then the second object layer, then
// the units, either in one call or one step per call. These steps look up entries in g_MapPack, so
// the pack has to stay loaded until the units stand. Other entry points fill the same shared state
// (g_HexMap, g_BattleUnits, g_MapGimmicks, g_Cursor) from a random layout, the town record or a
// stored edited map. Placement records pass through a byte swap, a level and grade scaling and the
// spawn before equipment and story changes are applied. This counter keeps the stepwise load's
// position between calls; 0 means that none is under way.
int32_t g_LoadMapAsyncState = 0;

namespace {

// The map pack's head buffer between the steps of the stepwise load.
void* g_LoadMapHeadSlot = nullptr;
// Outcome of the latest pack load, read through gBattleMapLoadFailed. Each load clears it when it
// starts, so a true value belongs to the last attempt and not to an earlier one.
bool g_LoadFailed = false;

// Exchanges the two bytes of a word. The shift works on the unsigned form because a right shift of
// a negative int16_t would drag the sign along: 0xFF00 has to become 0x00FF (255), not 0xFFFF.
int16_t Swap16(int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    return static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

// ---------------------------------------------------------------- set-up

// Before a load: no markers, no event actors, no units, no temporary records.
void ResetBeforeLoad() {
    gResetCellMarkers();
    // The record pointers of actors and units are nulled before the temporary records are cleared
    // at the end, so none of them is left pointing at an emptied record.
    for (ChrAnmObj& actor : g_EventActors) {
        actor.mReset();
        actor.mRecord = nullptr;
    }
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    gClearTempCharaRecords();
}

// Clamps a stored count to 0..capacity, so a damaged record can't drive a loop past its array:
// with capacity 32, -1 gives 0 and 40 gives 32.
int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : count > capacity ? capacity : count; }

// A map of ids 600..609 played again loads its second version (sub + 50).
int32_t AlternativeSub(int32_t area, int32_t sub) {
    // Area 6, sub 3 gives id 603, and 603 / 10 is 60, so a replay loads sub 53. Calling this again
    // with 53 changes nothing, because 653 / 10 is 65.
    const int32_t id = area * 100 + sub;
    // The record lookup takes a 16-bit id. Without this test a larger id would wrap round and find
    // the record of another map, for example 65600 would look up 64.
    if (id < 0 || id > 0xFFFF) return sub;
    const stcMapRecord* record = gFindActiveMapRecord(static_cast<uint16_t>(id));
    if (record != nullptr && record->mapId / 10 == 60 && record->value48 != 0) return sub + 50;
    return sub;
}

// Writes the failure to stderr only. Callers set g_LoadFailed themselves, and the sub printed is
// the one after AlternativeSub.
void ReportFailure(int32_t area, int32_t sub, const char* what) {
    std::fprintf(stderr, "battle map %d-%d: %s; the map is not set up\n", area, sub, what);
}

// The terrain emptied for the next map, the pirate ship's part models (with
// their side slots) released with it.
void ClearTerrain() {
    g_HexMap.mReset();
    g_PirateShip.mReleaseParts(1);
}

// "obf" then "hex" into g_HexMap; false (the pack released, reported) when
// either entry is missing or the terrain is refused.
bool BuildTerrain(int32_t area, int32_t sub) {
    uint32_t hexSize = 0, obfSize = 0;
    const uint8_t* hex = g_MapPack.mFindEntry("hex", &hexSize);
    const uint8_t* obf = g_MapPack.mFindEntry("obf", &obfSize);
    if (hex == nullptr || obf == nullptr) {
        // On either failure the pack is released here, so the callers only have to record the
        // failure and return. The old terrain is already gone by then, since they empty it before
        // calling.
        g_MapPack.mFree();
        ReportFailure(area, sub, hex == nullptr ? "the pack has no \"hex\" entry" : "the pack has no \"obf\" entry");
        return false;
    }
    // The objects are read before the hex data. The pack is kept on success because "obf2" and the
    // "chr" entries are still to be looked up in it.
    g_HexMap.mReadObf(obf, obfSize, 0);
    if (!g_HexMap.mReadHex(hex, hexSize, 0, 0)) {
        g_MapPack.mFree();
        ReportFailure(area, sub, "its \"hex\" entry is damaged");
        return false;
    }
    return true;
}

// The second object layer: row 3 is emptied first (always on a load, only
// before a new layer on a terrain reload).
void LoadSecondObjects(bool alwaysEmptyRow) {
    uint32_t size = 0;
    const uint8_t* obf2 = g_MapPack.mFindEntry("obf2", &size);
    // On a terrain reload without an "obf2" entry, row 3 is left alone and keeps the models it
    // has. On a full load the row is emptied even then, so the previous map's objects don't stay.
    if (alwaysEmptyRow || obf2 != nullptr) gUnloadModelRow(3, 1);
    if (obf2 == nullptr) return;
    gLoad3DObjectFile(obf2, size, 3);
    gBuildModelRow(3);
}

// Picks the maps that get the fixed light colours: those whose record word lies in 5301..5599, and
// the two maps 16-1 and 400-2 whatever their word is.
bool SpeciallyLit(int32_t area, int32_t sub) {
    const uint16_t word = g_GameWork.currentMap.value56;
    return (word >= 5301 && word <= 5599) || (area == 16 && sub == 1) || (area == 400 && sub == 2);
}

// Puts one set of ambient, diffuse and specular colours in two places, the scene light slot and
// the graphics context, and then chooses the draw mode. It has to run after the caller's reset of
// g_MapDrawMode to 0, which would otherwise undo the choice.
void SetSpecialLighting(int32_t area, int32_t sub) {
    static constexpr float kColours[3][3] = {{0.1f, 0.1f, 0.1f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    stcSceneLight* slot = &g_SceneLights.mSlots[0];
    // The slot's copy is only written when the slot is in use; the graphics context gets the
    // colours in either case.
    if (slot->mSet != 0) {
        float* vectors[3] = {slot->mAmbient, slot->mDiffuse, slot->mSpecular};
        for (int32_t i = 0; i < 3; ++i) {
            vectors[i][0] = kColours[i][0];
            vectors[i][1] = kColours[i][1];
            vectors[i][2] = kColours[i][2];
        }
    }
    tovSetLightColor(kColours[0][0], kColours[0][1], kColours[0][2]);
    tovSetLightColor2(kColours[1][0], kColours[1][1], kColours[1][2]);
    tovSetLightColor3(kColours[2][0], kColours[2][1], kColours[2][2]);
    g_MapDrawMode = 1;
    // Mode 1 is the normal result. Mode 2 is kept for map 16-1 and for area 10 with a word in
    // 5301..5599.
    if (area == 16) g_MapDrawMode = sub == 1 ? 2 : 1;
    const uint16_t word = g_GameWork.currentMap.value56;
    if (word >= 5301 && word <= 5599 && area == 10) g_MapDrawMode = 2;
}

// ------------------------------------------------------------- placement

// The level of a unit of class K in the special level modes: the extra
// modes' scaling of the level.
int32_t SpecialModeLevel(int32_t classId, int32_t level) { return gApplyExtraModeLevelById(classId, level); }

// True under one of three game flags or in squad mode. Levels, grades and equipment ids all ask
// this one test, so a placed unit is scaled by the same rule throughout.
bool InSpecialLevelMode() {
    return gCheckGameFlag(1380) != 0 || gCheckGameFlag(1300) != 0 || gCheckGameFlag(1400) != 0 ||
           gIsSquadModeOn() != 0;
}

// The id is area * 100 + sub, so 40014 in the tests below is map 400-14 and 1501 is map 15-1.
int32_t CurrentMapId() { return g_GameWork.currentMap.mapId; }
bool IsRevisit() { return g_GameWork.currentMap.value48 != 0; }

// Adds to stat[8] through stat[15], the upper half of the array; the lower entries are left to
// gRecalcCharacter, which PlaceUnit calls after the adjustments.
void AddStats(stcCharaRecord* r, const int64_t (&add)[8]) {
    for (int32_t i = 0; i < 8; ++i) r->stat[8 + i] += add[i];
}

// The per-map story adjustments of a placed unit.
void StoryAdjustments(clsCharacter* unit, const stcUnitPlacement& p) {
    // A unit without a record is skipped whole, including the first rule, which only touches the
    // placement data.
    stcCharaRecord* r = unit->mRecord;
    if (r == nullptr) return;
    const int32_t map = CurrentMapId();
    const int32_t classId = p.classId;
    const bool flag3221 = gCheckGameFlag(3221) != 0;
    // The rules below are separate tests and not a chain, so several can apply to one unit. Most
    // go by the class id of the placement record, while the rule for flag 1380 reads the class
    // from the unit's own record.
    if (map == 40014 && classId >= 5000 && classId <= 5002) unit->mPlacement.storyFlag = 1;
    if (map == 1204 && classId == 110) r->equip[0].mCreate(360, 0, 0);
    if (map == 1501 && !flag3221 && classId == 5406)
        AddStats(r, {700000, 700000, 600000, 800000, 700000, 700000, 700000, 700000});
    if (map == 1601 && !flag3221 && classId == 5405)
        AddStats(r, {1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000});
    if (gCheckGameFlag(1380) != 0 && (r->classId == 370 || r->classId == 5386) && unit->mSide == 3) {
        const int64_t v = gScaleLevelByProgress3(4000000);
        // All eight values get the same amount, scaled once by progress, so the two classes grow
        // evenly.
        AddStats(r, {v, v, v, v, v, v, v, v});
        if (r->classId == 5386) r->mSetStatus(nullptr, 1, 1, 3);
    }
    if (map == 3022 && classId == 480)
        AddStats(r, {400000000, 100000000, 40000000, 40000000, 40000000, 40000000, 40000000, 40000000});
    if (map == 9402 && classId == 1145) {
        gCopyText(r->name, sizeof r->name, gGetText(80930), kMaxNameText);
        gCopyText(r->title, sizeof r->title, gGetText(80931), kMaxNameText);
    }
}

// Gives a placed fighter its equipment, passive skills, magic and skill level. PlaceUnit calls it
// only for non-object classes with a record, and before the recalculation, so that the new
// equipment and skills are in place when the stats are worked out.
void EquipFighter(clsCharacter* unit, const stcUnitPlacement& p) {
    stcCharaRecord* r = unit->mRecord;
    for (int32_t i = 0; i < 4; ++i) {
        const stcPlacementEquipment& e = p.equipment[i];
        // An item id of 0 marks the whole entry as empty, even when a class id is set beside it.
        if (e.itemId == 0) continue;
        // A class id names a unit that is made and absorbed into this one.
        if (e.classId != 0) {
            // The helper unit is spawned at the origin on side 1 only to be absorbed at once. It
            // passes through the ordinary spawn, so it needs a free battle unit for that moment;
            // if none comes back, the placed unit simply goes without.
            const int32_t made = gSpawnEnemy(e.classId, 1, gScaleLevelByProgress(e.level), 0.0f, 0.0f, 0.0f, 0, 0,
                                             e.merge != 0);
            if (clsCharacter* absorbed = gGetBattleUnit(made)) {
                gAbsorbUnit(absorbed, unit);
                unit->mPlacement.absorbedUnit = 1;
            }
            // An absorbed unit takes the place of the item, so equipment slot i is not written for
            // this entry.
            continue;
        }
        // In the special level modes the item id is adjusted by progress first; otherwise the id
        // of the record is used as it stands.
        const int32_t id = InSpecialLevelMode() ? gAdjustLevelCodeByProgress(e.itemId) : e.itemId;
        r->equip[i].mCreate(static_cast<uint16_t>(id), 0, 0);
    }
    // Ids of 1 and below, negative ones included, count as no skill.
    for (int16_t id : p.passives)
        if (id > 1) gAddAllowedPassiveSkill(r, id);
    // The magic joins the granted list by its learned-skill id, with the level
    // byte the magic level table gives for the character's level.
    for (const stcPlacementMagic& m : p.magic) {
        if (m.id < 1) continue;
        const uint16_t magic = static_cast<uint16_t>(m.id);
        int32_t slot = gAddSkillId(1, 0, r, gLearnIdFromSkillId(magic));
        // The add gives no slot for a skill it doesn't take, so the slot the magic already holds
        // is looked up instead. Its level is then still set, and the range check below keeps a
        // failed lookup from writing outside classMagicLevel.
        if (slot < 0) slot = r->mFindGrantedMagicSlot(magic);
        if (slot >= 0 && slot < kClassMagicCapacity)
            r->classMagicLevel[slot] = static_cast<uint8_t>(g_MagicLevelDataBase.mGetMagicLevel(magic, r->level));
    }
    gApplyPlacementSkillLevel(r, p.skillLevel);
}

// Turns one swapped placement record into a battle unit. The order matters: spawn, placement data,
// equipment, story changes, recalculation, refill, cell. Each step uses what the ones before it
// left in the unit.
void PlaceUnit(const stcUnitPlacement& p) {
    // gPlacementLevel also sets g_GameWork.enemyStatBoost for this class and level. Keep it
    // directly ahead of the spawn, so that the boost standing in the global is the one worked out
    // for this unit.
    const int32_t level = gScaleEnemyLevel(gPlacementLevel(p.classId, p.level));
    const float x = p.x, y = p.y, z = p.z;
    const int32_t grade = gPlacementGrade(p.difficulty);
    // The facing is stored in quarter turns, so 3 becomes 270 degrees.
    const int32_t i = gSpawnEnemy(p.classId, p.side, level, x, y, z, p.facing * 90, grade, p.merge != 0);
    if (i < 0) return;  // no free unit: the record is skipped
    clsCharacter* unit = &g_BattleUnits[i];
    // Battle units are reused, so the placement data starts empty. It must be cleared before
    // EquipFighter and StoryAdjustments, which set absorbedUnit and storyFlag in it.
    unit->mPlacement = {};
    unit->mPlacement.startFlag = p.startFlag != 0 ? 1 : 0;
    unit->mGroundY = unit->mPos[1];
    // Kind 4 in a record is kept in the unit as kind 11. The test below reads the record's own
    // kinds, not these translated ones.
    unit->mStateKind1 = p.stateKind1 == 4 ? 11 : p.stateKind1;
    unit->mStateKind2 = p.stateKind2 == 4 ? 11 : p.stateKind2;
    // True when either of the record's two state kinds is in the list, so the skills below are
    // added once even if both kinds match.
    const auto any = [&](std::initializer_list<int32_t> kinds) {
        for (int32_t k : kinds)
            if (p.stateKind1 == k || p.stateKind2 == k) return true;
        return false;
    };
    if (unit->mRecord != nullptr) {
        if (any({13, 14, 18})) {
            unit->mFormParam = static_cast<uint8_t>(gGetUnitClassFormParam(unit));
            gAddSkillId(1, 0, unit->mRecord, 10911);
        }
        if (any({15, 16, 17, 21})) gAddSkillId(1, 0, unit->mRecord, 10915);
    }
    unit->mStateParam = p.stateParam;
    for (int32_t k = 0; k < 4; ++k) unit->mPlacement.lowBytes[k] = static_cast<uint8_t>(p.lowValues[k]);
    unit->mPlacement.displayValue = p.displayValue;
    unit->mPlacement.placementFlag = p.versionFilter;
    // The level is capped at 99 here without a lower bound; gApplyPlacementSkillLevel does its own
    // clamping to 0..99 for the magic.
    unit->mPlacement.skillLevel = static_cast<int16_t>(p.skillLevel > 99 ? 99 : p.skillLevel);
    // Only class group 48 carries an editor object and a variant. For other units both fields are
    // zeroed.
    if (unit->mRecord != nullptr && unit->mRecord->classGroup == 48) {
        unit->mPlacement.editorObject = static_cast<int16_t>(p.objectNumber >= 81 ? 82 : p.objectNumber);
        unit->mObjectVariant = p.objectVariant;
        // The variant shows at once: a 2D animation takes it as its variant,
        // a model the pose of its state parameter plus ten per variant.
        const int32_t variant = unit->mGetObjectVariant();
        unit->ChrAnmObj::mSetPose(unit->mHas2DAnimation() ? variant : p.stateParam + variant * 10);
        gMapEditSelectVariant(p.objectNumber - 1);
    } else {
        unit->mPlacement.editorObject = 0;
        unit->mObjectVariant = 0;  // read back as -1
    }
    // Object classes skip equipment, skills and the special mark, but still get the story changes,
    // the recalculation and a cell.
    const bool object = gIsObjectClassId(p.classId);
    if (!object && unit->mRecord != nullptr) {
        EquipFighter(unit, p);
        unit->mPlacement.specialPlacement = p.special != 0 ? 1 : 0;
    }
    StoryAdjustments(unit, p);
    // Weapon layers and the idle motion come after the equipment and the story changes, since both
    // of those can put something into equipment slot 0.
    unit->mSetWeaponLayers(false);
    unit->mSetIdleMotion();
    if (unit->mRecord != nullptr) {
        // The bonus is worked out with the equipment in place and then handed to the
        // recalculation. HP and SP are restored last, so that they fill up to the new values and
        // not to those from before.
        unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
        gRecalcCharacter(unit->mRecord, unit->mBonusLevel, 0);
        unit->mRecord->mRestoreHpSp();
    }
    gSetUnitCellFromPosition(unit);
    // Only units without a 3D model mark their cell as taken. The bounds test protects the index,
    // because a record may place a unit outside the grid.
    if (!unit->mHas3DModel() && clsHexMap::mHoldsCell(unit->mCellX, unit->mCellZ))
        g_HexMap.m_cellTaken[clsHexMap::mCellIndex(unit->mCellX, unit->mCellZ)] = 1;
    if (p.classId == 5200 || p.classId == 5201 || p.classId == 5229) unit->mAddUnitEventCell();
}

}  // namespace

// ---------------------------------------------------------------- records

void gSwapPlacementRecord(stcUnitPlacement* r) {
    // Turns the big-endian words of one record into host order in place. Single-byte fields need
    // no change and are left out. A second call would swap them back, so each copy has to pass
    // through here exactly once.
    if (r == nullptr) return;
    int16_t* words[] = {&r->classId, &r->level, &r->facing, &r->x, &r->y, &r->z, &r->stateParam, &r->objectNumber,
                        &r->objectVariant, &r->skillLevel};
    for (int16_t* w : words) *w = Swap16(*w);
    for (int16_t& w : r->lowValues) w = Swap16(w);
    for (int16_t& w : r->passives) w = Swap16(w);
    for (stcPlacementMagic& m : r->magic) m.id = Swap16(m.id);
    for (stcPlacementEquipment& e : r->equipment) {
        e.itemId = Swap16(e.itemId);
        e.classId = Swap16(e.classId);
        e.level = Swap16(e.level);
    }
}

// Number of records that may be read from a "chr" entry: the announced count, held to
// 0..kUnitPlacementCapacity and to what the entry's bytes can contain. An entry that announces 12
// but has room for ten and a half gives 10.
int32_t gChrEntryRecordCount(const uint8_t* entry, uint32_t size) {
    if (entry == nullptr || size < sizeof(stcChrEntryHeader)) return 0;
    // The count is a big-endian word at bytes 2 and 3, taken as signed, so 0xFFFF reads as -1 and
    // gives no records.
    const int32_t announced = static_cast<int16_t>(static_cast<uint16_t>(entry[2] << 8 | entry[3]));
    const int32_t held = static_cast<int32_t>((size - sizeof(stcChrEntryHeader)) / sizeof(stcUnitPlacement));
    int32_t count = announced < 0 ? 0 : announced > kUnitPlacementCapacity ? kUnitPlacementCapacity : announced;
    if (count > held) count = held;
    return count;
}

// ------------------------------------------------------------- map set-up

void gLoadBattleMap(int32_t area, int32_t sub, bool withUnits) {
    // Loads a whole map in one call. If the pack can't be read, the units are already gone but the
    // old terrain is still there; if an entry is missing or damaged, the terrain is gone as well.
    g_LoadFailed = false;
    ResetBeforeLoad();
    sub = AlternativeSub(area, sub);
    // mLoad returns nonzero on failure, so the true branch is the error path.
    if (g_MapPack.mLoad(area, sub)) {
        g_LoadFailed = true;
        ReportFailure(area, sub, "its pack cannot be read");
        return;
    }
    ClearTerrain();
    if (!BuildTerrain(area, sub)) {
        g_LoadFailed = true;
        return;
    }
    LoadSecondObjects(true);
    // Units come after both object layers, since placing them also builds the cell height and
    // occupancy grids of the finished map.
    if (withUnits) gPlaceMapUnits();
    g_MapDrawMode = area == 200 && sub == 6 ? 3 : 0;
}

// Does the same work one step per call. True means call again, false means finished or failed,
// which gBattleMapLoadFailed tells apart. When the pack is read in a single step, a load takes
// five calls, the last one returning false. The caller passes the same area and sub each time, as
// the second version is chosen anew on every call.
bool gLoadBattleMapAsync(int32_t area, int32_t sub, bool withUnits) {
    sub = AlternativeSub(area, sub);
    switch (g_LoadMapAsyncState) {
        // Only this step clears the failure mark and the old units. A load that begins while the
        // counter is not 0 would skip both.
        case 0:
            g_LoadFailed = false;
            ResetBeforeLoad();
            g_LoadMapAsyncState = 1;
            return true;
        case 1:
            g_MapPack.mSetEntryName(area, sub);
            g_LoadMapAsyncState = 2;
            return true;
        case 2:
            g_MapPack.mFree();
            g_MapPack.mSetMapNumber(area, sub);
            g_LoadMapAsyncState = 3;
            return true;
        case 3:
            // A nonzero result means the read is still going on, so the counter stays at 3 and the
            // next call comes back here. The head buffer is kept in g_LoadMapHeadSlot across those
            // calls.
            if (g_MapPack.mLoadStep(&g_LoadMapHeadSlot) != 0) return true;
            g_LoadMapAsyncState = 4;
            if (g_MapPack.mLoadFailed() || !g_MapPack.mIsLoaded()) {
                // A pack that cannot be read ends the set-up at once.
                g_LoadMapAsyncState = 0;
                g_LoadFailed = true;
                ReportFailure(area, sub, "its pack cannot be read");
                return false;
            }
            return true;
        case 4:
            // The counter is reset before the building starts, so that both the failing and the
            // normal return leave it ready for the next load.
            g_LoadMapAsyncState = 0;
            ClearTerrain();
            if (!BuildTerrain(area, sub)) {
                g_LoadFailed = true;
                return false;
            }
            g_MapDrawMode = 0;
            gSetSceneColorSlot(0, 1);
            if (SpeciallyLit(area, sub)) SetSpecialLighting(area, sub);
            LoadSecondObjects(true);
            if (withUnits) gPlaceMapUnits();
            return false;
        default:
            // An unknown counter value is put back to 0 and reported as unfinished, so the next
            // call starts a load from the beginning.
            g_LoadMapAsyncState = 0;
            return true;
    }
}

bool gBattleMapLoadFailed() { return g_LoadFailed; }

// Replaces the terrain under units that stay where they are. Unlike a full load it neither places
// units nor releases the ship's part models, and it uses the sub as given, without AlternativeSub.
void gReloadBattleMapTerrain(int32_t area, int32_t sub) {
    int32_t loadedArea = 0, loadedSub = 0;
    // The number of the loaded map is taken before mLoad replaces it. From here on g_BattleWork
    // names the map being left. gLoadStageBattleMap passes those same two fields as arguments,
    // which works because they arrive by value.
    g_MapPack.mGetMapNumber(&loadedArea, &loadedSub);
    g_BattleWork.mapArea = loadedArea;
    g_BattleWork.mapSub = loadedSub;
    g_LoadFailed = false;
    if (g_MapPack.mLoad(area, sub)) {
        g_LoadFailed = true;
        ReportFailure(area, sub, "its pack cannot be read");
        return;
    }
    g_HexMap.mReset();
    if (!BuildTerrain(area, sub)) {
        g_LoadFailed = true;
        return;
    }
    LoadSecondObjects(false);
    // The new terrain may have another height under the cursor, so its ground is looked up again
    // and its position set to it.
    g_Cursor.mSnapToGround();
    g_Cursor.mPos[1] = g_Cursor.mGroundY;
    // mapArea and mapSub are those of the map being left, as stored above, not the one just
    // loaded.
    const bool releaseObjects = gCheckGameFlag(3799) != 0 && gCheckGameFlag(3221) == 0 &&
                                (!(g_BattleWork.mapArea == 200 && g_BattleWork.mapSub == 4) ||
                                 gCheckGameFlag(3415) != 0);
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        if (releaseObjects && unit.mRecord != nullptr && gIsObjectClassId(unit.mRecord->classId)) {
            unit.mRelease();
            // A released unit must not reach the height update below.
            continue;
        }
        // Units that stay keep their x and z and are moved to the height of the new ground.
        unit.mUpdateGroundHeight();
        unit.mPos[1] = unit.mGroundY;
    }
}

namespace {

// Battle units kept for the base's own characters.
bool IsBaseReservedUnit(int32_t i) {
    return (i >= 1 && i <= 19) || (i >= 22 && i <= 30) || (i >= 32 && i <= 36) || (i >= 40 && i <= 44) || i == 56 ||
           (i >= 59 && i <= 63);
}

// Lowest free battle unit outside the reserved ranges, or -1. Units 0, 20, 21 and 31 are the first
// candidates, then 37 to 39.
int32_t FirstFreeBaseUnit() {
    for (int32_t i = 0; i < kBattleUnitCount; ++i)
        if (!g_BattleUnits[i].mIsActive() && !IsBaseReservedUnit(i)) return i;
    return -1;
}

// The town record holds at most 32 placed objects.
constexpr int32_t kBaseLayoutEntries = 32;

}  // namespace

// Chooses between two ways back to a stage: reloading the terrain of the map kept in g_BattleWork,
// or building the town map and setting up its placed objects from the town record.
void gLoadStageBattleMap() {
    const stcBattleWork& w = g_BattleWork;
    if (gCheckGameFlag(3799) == 0 || gCheckGameFlag(3221) != 0 ||
        (w.mapArea == 200 && w.mapSub == 4 && gCheckGameFlag(3415) != 0)) {
        gReloadBattleMapTerrain(w.mapArea, w.mapSub);
        return;
    }
    const stcTownRecord& town = g_GameWork.TownRecord;
    const int32_t map = town.mMapId;
    // The stored id splits as area * 100 + sub, so 1203 loads area 12, sub 3. An id of 0 means
    // that no map is stored and the town's own map is built.
    if (map != 0)
        gTownLoadStoredMap(map / 100, map % 100, 1);
    else
        gBuildTownMap();
    gResetBgColours();
    const int32_t count = Held(town.mObjectCount, kBaseLayoutEntries);
    for (int32_t e = 0; e < count; ++e) {
        const stcTownObjectEntry& entry = town.mObjects[e];
        const int16_t v[4] = {entry.mKind, entry.mX, entry.mY, entry.mZ};
        const int16_t facing = entry.mFacing;
        // The stored kind is turned into a shop entry and that into a class id; an entry without
        // one is skipped.
        const int32_t classId = gMapEditShopClass(gMapEditShopNth(g_MapEdit, v[0], 1, 0));
        if (classId <= 0) continue;  // no shop entry
        // The grid has 80 cells of 12 units a side, so x and z must lie in 0..959; 959 / 12 gives
        // 79, the last cell. The height isn't tested.
        if (v[1] < 0 || v[3] < 0 || v[1] >= 12 * 80 || v[3] >= 12 * 80) continue;  // off the terrain grid
        // The model is requested before the unit is built from the same class.
        if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mRequest(classId, 1);
        const int32_t i = FirstFreeBaseUnit();
        if (i < 0) {
            ::Zant::Core::ReportAssertion("0", "battle", __LINE__);
            continue;
        }
        clsCharacter* unit = &g_BattleUnits[i];
        // The index is written before the build, which receives only the unit's address and not
        // its number.
        unit->mUnitIndex = static_cast<int16_t>(i);
        if (gBuildEnemyUnit(unit, classId, 2, 1, v[1], v[2], v[3], facing, 0, false) < 0) continue;
        unit->mPlacement = {};
        // The snap to the cell centre moves the unit, so the ground height and the cell are taken
        // from mPos after it. A position of 30 lies in cell 2.
        gSnapToCellCentre(unit);
        unit->mRequestMotion(100);
        unit->mPlacement.pileLevel = static_cast<uint8_t>(entry.mStack);
        if (unit->mRecord != nullptr) unit->mRecord->mRestoreHpSp();
        unit->mGroundY = unit->mPos[1];
        unit->mCellX = static_cast<int16_t>(static_cast<int32_t>(unit->mPos[0]) / 12);
        unit->mCellZ = static_cast<int16_t>(static_cast<int32_t>(unit->mPos[2]) / 12);
    }
    g_Cursor.mSnapToGround();
    g_Cursor.mPos[1] = g_Cursor.mGroundY;
}

// Calls the builder until it returns nonzero, at most the given number of times. With zero or
// fewer tries it is never called and the result is false.
bool gRepeatRandomLayout(int32_t (*build)(), int32_t tries) {
    for (int32_t n = 0; n < tries; ++n)
        if (build() != 0) return true;
    std::fprintf(stderr, "random floor: no layout after %d tries; the floor is left as it is\n", tries);
    return false;
}

// Builds a random floor in place of a pack map and decides which floor gimmicks to request. The
// terrain is emptied once, before the first try, not between tries.
void gBuildRandomFloorTerrain() {
    ClearTerrain();
    // Under flag 3437 a single build is made and its result is not looked at; otherwise failed
    // layouts are tried again.
    if (gCheckGameFlag(3437) != 0)
        gBuildRandomLayout(&g_HexMap);
    else
        gRepeatRandomLayout([] { return gBuildRandomLayout(&g_HexMap); }, kRandomLayoutTries);
    g_MapGimmicks.mClear();
    // The requests are written after mClear, which would otherwise be free to wipe them.
    int32_t* requests = g_MapGimmicks.mFloorRequests;
    if (gCheckGameFlag(3431) != 0) {
        const int32_t floor = gGetRandomFloorLevel();
        const int32_t mode = g_RandomFloorModeByte;
        // Floors ending in 4 or 9 are the special ones. In mode 0, floor 13 asks for request 0,
        // floor 14 for requests 2 and 3, and floor 29, that mode's last case, for request 0 again.
        // Flag 3433 makes every floor ask for request 0.
        if (gCheckGameFlag(3433) != 0 || (floor % 10 != 4 && floor % 10 != 9)) {
            requests[0] = 1;
        } else if ((mode == 0 && floor == 29) || (mode == 1 && floor == 59) || (mode == 2 && floor == 99)) {
            requests[0] = 1;
        } else if (mode >= 0 && mode <= 2) {
            requests[2] = 1;
            requests[3] = 1;
        }
    } else if (gCheckGameFlag(3432) != 0) {
        requests[0] = 1;
    }
    // The ship floor's capture overflow starts again on every floor.
    g_CaptureOverflowCount = 0;
    g_CaptureOverflowFlag = 0;
}

// Drops the pack and the terrain only. Units, actors and the cursor are left to gResetBattleScene.
void gReleaseBattleMap() {
    g_MapPack.mFree();
    g_HexMap.mReset();
}

// Optional callback for the popups of the scene. gResetBattleScene runs it after the units and
// animation tables are released, and skips it while it is null.
void (*g_ResetScenePopupsHook)() = nullptr;

// Returns the scene to its empty state. It starts by waiting for the animation tables, so that no
// load is still under way when units and table slots are released further down.
void gResetBattleScene() {
    gWaitAnimeTablesAndRelease();
    gReleaseActorPool();
    gClearUsedEventCells();
    for (int32_t flag : {2550, 2551, 2552, 3430, 3796}) gPutGameFlag(flag, 0);
    g_Cursor.mReset();
    g_MapGimmicks.mResetStartMarker();
    for (int32_t n = 0; n < 4; ++n) g_MapGimmicks.mResetSub(n);
    g_MapGimmicks.mResetKind11();
    g_MapGimmicks.mResetKind12();
    g_MapGimmicks.mResetKind11Companion();
    g_MapGimmicks.mResetKind12Companion();
    g_MapGimmicks.mResetFloorGimmick1();
    g_MapGimmicks.mResetFloorGimmick3();
    for (clsCursor& cursor : g_SubCursors) cursor.mReset();
    for (ChrAnmObj& actor : g_EventActors) {
        actor.mReset();
        actor.mRecord = nullptr;
    }
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    // Cleared only after the loops above have nulled the record pointers of the actors and units.
    gClearTempCharaRecords();
    for (stcThrownObject& object : g_ThrownObjects) gResetThrownObject(&object);
    // The scene's animation tables, the slots its scripts load into.
    for (int32_t slot = 2; slot <= 5; ++slot) {
        g_AnimeFileTables[slot].mUnload();
        g_AnimeFileTables[slot].mClear();
    }
    gBgReleaseImage();
    gSetDirectionInputMode(1);
    gPutGameFlag(3600, 0);
    gPutGameFlag(2360, 0);
    if (g_ResetScenePopupsHook != nullptr) g_ResetScenePopupsHook();
    gSetWindowSkin(0);
    // The manager may be absent. Its two lists are released at the end, after the units that were
    // made from their models.
    if (g_NoResidentObjMgr != nullptr) {
        g_NoResidentObjMgr->mReleaseList(0);
        g_NoResidentObjMgr->mReleaseList(1);
    }
}

void gSetBattleStartKind(int32_t kind) { g_BattleWork.startKind = kind; }
int32_t gGetBattleStartKind() { return g_BattleWork.startKind; }

// ------------------------------------------------------- unit placement

int32_t gPlacementLevel(int32_t classId, int32_t level) {
    g_GameWork.enemyStatBoost = 0;
    const int64_t d = static_cast<int8_t>(g_GameWork.strengthLevel);
    if (gCheckGameFlag(3221) != 0) {
        const int64_t base = gIsSquadModeOn() != 0 ? SpecialModeLevel(classId, level) : level;
        // With flag 3221 set, a base of 5000 and a strength level of 10 give 5000 * 15 / 5 + 20 =
        // 15020. The part above 9999, here 5021, becomes the stat boost, and class 5405 gets
        // double, 10042. The sums are 64-bit, and the result is held to INT32_MAX before it is
        // stored.
        const int64_t e = base * (d + 5) / 5 + 2 * d;
        if (e > 9998) {
            int64_t excess = e - 9999;
            if (classId == 5405) excess *= 2;
            g_GameWork.enemyStatBoost = static_cast<int32_t>(excess > INT32_MAX ? INT32_MAX : excess);
        }
    }
    // The returned level is scaled from the record's level alone; the strength sum above only
    // feeds the boost.
    if (InSpecialLevelMode()) return SpecialModeLevel(classId, level);
    return gScaleLevelByProgressOnUnlockMap(level);
}

// Sets every known magic to one level, with the experience that belongs to it so that the two
// agree. The level is held to 0..99 and the count to 0..96, so a damaged record can't send the
// loop past the arrays.
void gApplyPlacementSkillLevel(stcCharaRecord* r, int32_t skillLevel) {
    if (r == nullptr) return;
    const int32_t level = skillLevel < 0 ? 0 : skillLevel > 99 ? 99 : skillLevel;
    const int32_t known = r->magicCount < 0 ? 0 : r->magicCount > 96 ? 96 : r->magicCount;
    for (int32_t i = 0; i < known; ++i) {
        r->magicLevel[i] = static_cast<int8_t>(level);
        r->magicExp[i] = gMagicExpForLevel(level);
    }
}

int32_t gPlacementGrade(int32_t grade) {
    if (InSpecialLevelMode()) return gScaleByProgressTenths(grade);
    return gScaleByProgressTenthsOnUnlockMap(grade);
}

// Places the units of the loaded pack and builds the grids that depend on them. The pool actors,
// both groups and the event cells are emptied first, as the placement may fill them again.
void gPlaceMapUnits() {
    gReleaseActorPool();
    gClearGroupData(gGetGroupData(0));
    gClearGroupData(gGetGroupData(1));
    gClearEventCells();
    // Maps of area 18 take no units from the pack, yet the waiting, the grids and the pirate
    // counts below still run for them.
    if (CurrentMapId() / 100 != 18) {
        gPlaceChrUnits();
        if (IsRevisit()) {
            gBuildCellHeightGrid(false);
            gRebuildCellOccupancy();
        }
    }
    gWaitAnimeTables();
    // The grids are built after the animation tables have arrived and all units stand, since they
    // describe the final positions.
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    gBuildReachCountGrids();
    // The pirate battle counts the placed fighters and boarders and sets its
    // goal cells (the counts only under its rules).
    gCountPirateFighters();
    gCountPirateBoarders();
    gPlacePirateGoals();
    gUpdatePirateCrewAlive(&g_PirateSideState);
}

// Returns 1 when the pack has no "chr" entry, in which case the header values and placement tables
// are left as they were, and 0 otherwise.
int32_t gPlaceChrUnits() {
    uint32_t size = 0;
    const uint8_t* entry = g_MapPack.mFindEntry("chr", &size);
    if (entry == nullptr) return 1;
    gPlaceChrEntry(entry, size);
    return 0;
}

// Places the units of one "chr" entry: copy and swap the records, request the models, place, then
// count piles and store the reserve entries. An entry with no records still goes through the later
// steps.
void gPlaceChrEntry(const uint8_t* entry, uint32_t size) {
    const int32_t count = gChrEntryRecordCount(entry, size);
    stcBattleWork& w = g_BattleWork;
    const bool revisit = IsRevisit();
    // The header bytes count only on a first visit, and the parameter only when the mode byte is
    // 1. A revisit or an entry too short for a header gets zeros in both.
    if (!revisit && size >= sizeof(stcChrEntryHeader)) {
        w.g_ChrHeaderMode = entry[4];
        w.g_ChrHeaderParam = entry[4] == 1 ? entry[5] : 0;
    } else {
        w.g_ChrHeaderMode = 0;
        w.g_ChrHeaderParam = 0;
    }

    // The records are copied because the pack's bytes must stay unswapped: a second placement from
    // the same entry would otherwise swap them back. The buffer is static and shared by all calls,
    // so this function must not be entered again while it runs.
    static stcUnitPlacement records[kUnitPlacementCapacity];
    if (count > 0) std::memcpy(records, entry + sizeof(stcChrEntryHeader), sizeof(stcUnitPlacement) * count);
    for (int32_t i = 0; i < count; ++i) gSwapPlacementRecord(&records[i]);
    // The request covers the whole list, including records that the version filter skips below.
    if (g_NoResidentObjMgr != nullptr && count > 0)
        g_NoResidentObjMgr->mRequestList(reinterpret_cast<const uint8_t*>(records), count, 0);

    for (int32_t i = 0; i < count; ++i) {
        const stcUnitPlacement& p = records[i];
        // Filter 1 marks a record for the first visit only and filter 2 for revisits only; other
        // values are placed both times.
        if ((p.versionFilter == 1 && revisit) || (p.versionFilter == 2 && !revisit)) continue;
        // Actor records become pool actors and take no battle unit.
        if (p.actor != 0) {
            const float position[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            gSpawnPoolActor(p.classId, position, p.facing * 90, 1001);
            continue;
        }
        PlaceUnit(p);
    }

    // Map 40020 gives one of its event cells a habit for the item explored.
    if (CurrentMapId() == 40020 && g_GameWork.g_ItemWorldItem.mFindFreeHabitSlot() >= 0)
        gAssignEventCellHabit(&g_GameWork.g_ItemWorldItem);

    // A separate pass after the placement, because the count in a cell isn't final until the last
    // unit stands.
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
        const int32_t classId = unit.mRecord->classId;
        if (gIsObjectClassId(classId) || (classId >= 5000 && classId <= 5002))
            unit.mPlacement.pileLevel = static_cast<uint8_t>(gCountUnitsInCell(unit.mCellX, unit.mCellZ, unit.mUnitIndex));
    }
    gRecountAnimeRefsRoster();
    if (count != 0) gRequestRosterAnimations();

    g_HexMap.mClearPlacementTables();
    static const char* const kReserve[] = {"chr2", "chr3", "chr4", "chr5"};
    // The entries "chr2" to "chr5" are not placed now but stored under the numbers 2 to 5. The
    // tables are cleared first, so a number without an entry in this pack doesn't keep one from
    // the previous map.
    for (int32_t k = 0; k < 4; ++k) {
        uint32_t bytes = 0;
        const uint8_t* reserve = g_MapPack.mFindEntry(kReserve[k], &bytes);
        if (reserve != nullptr) g_HexMap.mStorePlacementEntry(reserve, bytes, k + 2);
    }
}

// ------------------------------------------------------------ edited maps

namespace {

// Offsets of the stored map record's fields (little-endian).
constexpr size_t kEmParts = offsetof(stcEditedMap, parts);
// The offsets come from stcEditedMap itself, so they follow a change of its layout. The strides
// inside the arrays, such as 10 bytes per part, are written out where they are used and do not.
constexpr size_t kEmPartCount = offsetof(stcEditedMap, partCount);
constexpr size_t kEmObjects = offsetof(stcEditedMap, objects);
constexpr size_t kEmObjectCount = offsetof(stcEditedMap, objectCount);
constexpr size_t kEmRecords = offsetof(stcEditedMap, units);
constexpr size_t kEmCharX = offsetof(stcEditedMap, charaCellX), kEmCharY = offsetof(stcEditedMap, charaHeight);
constexpr size_t kEmCharZ = offsetof(stcEditedMap, charaCellZ), kEmCharStatus = offsetof(stcEditedMap, charaStatus);
constexpr size_t kEmCharFacing = offsetof(stcEditedMap, charaFacing);
constexpr size_t kEmGeoX = offsetof(stcEditedMap, geoCellX), kEmGeoY = offsetof(stcEditedMap, geoHeight);
constexpr size_t kEmGeoZ = offsetof(stcEditedMap, geoCellZ), kEmGeoCode = offsetof(stcEditedMap, geoCode);
constexpr size_t kEmPanelX = offsetof(stcEditedMap, panelCellX), kEmPanelZ = offsetof(stcEditedMap, panelCellZ);
constexpr size_t kEmPanelColour = offsetof(stcEditedMap, panelColour);
constexpr size_t kEmMarkers = offsetof(stcEditedMap, markers);
constexpr size_t kEmCharCount = offsetof(stcEditedMap, characterCount);
constexpr size_t kEmGeoCount = offsetof(stcEditedMap, geoSymbolCount);
constexpr size_t kEmPanelCount = offsetof(stcEditedMap, panelCount);
constexpr size_t kEmLayoutByte = offsetof(stcEditedMap, layoutByte);
constexpr size_t kEmLeader = offsetof(stcEditedMap, leader);
constexpr size_t kEmLights = offsetof(stcEditedMap, lights);
constexpr size_t kEmGradient = offsetof(stcEditedMap, gradient);
constexpr size_t kEmTextureId = offsetof(stcEditedMap, textureId);
constexpr size_t kEmLayoutCopy = offsetof(stcEditedMap, layoutList);

const uint8_t* Bytes(const stcEditedMap* record) { return reinterpret_cast<const uint8_t*>(record); }
// Copies the bytes instead of casting the pointer, since the offset need not be aligned for a
// word. Nothing is swapped, so the little-endian record is read correctly on a little-endian host,
// unlike the big-endian placement records.
int16_t S16(const stcEditedMap* r, size_t at) {
    int16_t v;
    std::memcpy(&v, Bytes(r) + at, sizeof v);
    return v;
}
uint16_t U16(const stcEditedMap* r, size_t at) { return static_cast<uint16_t>(S16(r, at)); }
uint8_t U8(const stcEditedMap* r, size_t at) { return Bytes(r)[at]; }
int8_t S8(const stcEditedMap* r, size_t at) { return static_cast<int8_t>(Bytes(r)[at]); }

constexpr int32_t kPanelObjectValue = 4700000;

// The two unit values that every panel object and 3D character of an edited
// map takes.
void SetPanelValues(clsCharacter* unit) {
    unit->mPlacement.panelValue = kPanelObjectValue;
    unit->mPlacement.panelWord = 3;
}

// Every part mesh takes the texture entry of the map texture id; an id
// outside the part texture table leaves the meshes without a texture.
void SetEditedPartTextures(int32_t textureId) {
    // Must run after the part models are built, because it walks m_partMeshCount meshes. The entry
    // is tested against the table's columns, as the variant lookup can return a negative value.
    const int32_t set = gMapEditTextureSet(g_MapEdit, textureId);
    const int32_t entry = gMapEditTextureVariant(g_MapEdit, textureId);
    const bool known = textureId >= 300 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    if (!known) std::fprintf(stderr, "edited map: map texture id %d has no part texture; its parts stay bare\n", textureId);
    const int32_t count = std::clamp(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity);
    for (int32_t i = 0; i < count; ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
}

}  // namespace

// Gives all five counts clamped to the capacity of their arrays. Terrain and units both loop over
// these and never over the raw fields, and a null record gives zeros.
stcEditedMapCounts gGetEditedMapCounts(const stcEditedMap* r) {
    if (r == nullptr) return {};
    return {Held(U16(r, kEmPartCount), kEditedMapParts), Held(U8(r, kEmObjectCount), kEditedMapObjects),
            Held(U8(r, kEmCharCount), kEditedMapCharacters), Held(U8(r, kEmGeoCount), kEditedMapGeoSymbols),
            Held(U16(r, kEmPanelCount), kEditedMapGeoPanels)};
}

// Builds the terrain of an edited map, then its units. The part and mesh counts are zeroed first,
// since the rows loaded below start a new set of models.
void gBuildEditedMapTerrain(const stcEditedMap* r) {
    if (r == nullptr) return;
    const stcEditedMapCounts counts = gGetEditedMapCounts(r);
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
    g_HexMap.m_partModelCount = 0;
    g_HexMap.m_partMeshCount = 0;
    g_BattleMapLoaded = 1;
    gSetSceneColorSlot(0, 0);
    float colours[3][3];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) colours[i][c] = static_cast<float>(U8(r, kEmLights + 3 * i + c)) / 100.0f;
    stcSceneLight* slot = &g_SceneLights.mSlots[0];
    float* vectors[3] = {slot->mAmbient, slot->mDiffuse, slot->mSpecular};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) vectors[i][c] = colours[i][c];
    tovSetLightColor(colours[0][0], colours[0][1], colours[0][2]);
    tovSetLightColor2(colours[1][0], colours[1][1], colours[1][2]);
    tovSetLightColor3(colours[2][0], colours[2][1], colours[2][2]);
    int32_t corners[4][4];
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 0; c < 4; ++c) corners[k][c] = U8(r, kEmGradient + 4 * c + k);
    gBgSetGradientColours(corners[0], corners[1], corners[2], corners[3]);

    uint16_t ids[kEditedMapParts];
    int32_t found = 0;
    for (int32_t i = 0; i < counts.parts; ++i) {
        const size_t at = kEmParts + 10 * static_cast<size_t>(i);
        const int32_t index =
            gMapEditFindPart(g_MapEdit, U16(r, at + 6), S16(r, at), S16(r, at + 2), S16(r, at + 4), S16(r, at + 8));
        // Parts the editor tables don't know are dropped and the rest move up, so found can be
        // lower than counts.parts. It can't pass the end of ids, as counts.parts is held to
        // kEditedMapParts.
        if (index >= 0) ids[found++] = static_cast<uint16_t>(index);
    }
    gLoad3DFileRows(10, 15, found, ids, found);
    gBuildModelRow(15);
    gMapEditPlaceObjects(g_MapEdit);
    SetEditedPartTextures(U16(r, kEmTextureId));
    // The height grid has to exist before the units are placed on the new terrain.
    gBuildCellHeightGrid(false);
    gPlaceEditedMapUnits(r);
}

// Places everything that stands on an edited map: characters, geo symbols, panels, markers and
// objects. The characters come first because the level of the geo symbols is taken from their
// average.
void gPlaceEditedMapUnits(const stcEditedMap* r) {
    if (r == nullptr) return;
    const stcEditedMapCounts counts = gGetEditedMapCounts(r);
    gClearTempCharaRecords();
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    stcCommitteeBlock block;
    std::memcpy(&block, Bytes(r) + kEmLayoutCopy, sizeof block);
    gCopyGroupCommitteeBlock(group, &block);
    gSetGroupOwner(group, r);
    // These spawns don't go through gPlacementLevel, which normally resets the boost, so a value
    // left by an earlier map is cleared here.
    g_GameWork.enemyStatBoost = 0;

    // The characters.
    int64_t levelSum = 0;
    int32_t levelCount = 0;
    const int32_t leader = U8(r, kEmLeader);
    for (int32_t i = 0; i < counts.characters; ++i) {
        const auto* source = reinterpret_cast<const stcCharaRecord*>(Bytes(r) + kEmRecords + sizeof(stcCharaRecord) * i);
        // The level counts before the spawn is tried, so a character that finds no free unit still
        // weighs in the average.
        levelSum += source->level;
        ++levelCount;
        // Cells are 12 units wide and the 6 moves the unit to the middle: cell 3 gives 42.
        const float x = static_cast<float>(S8(r, kEmCharX + i) * 12 + 6);
        const float y = static_cast<float>(S8(r, kEmCharY + i));
        const float z = static_cast<float>(S8(r, kEmCharZ + i) * 12 + 6);
        const int32_t u = gSpawnUnitFromRecord(source, x, y, z, gRand(4) * 90, false);
        if (u < 0) continue;
        clsCharacter* unit = &g_BattleUnits[u];
        unit->mPlacement = {};
        // Replaces the random facing passed to the spawn with the one stored in the map.
        unit->mSetFacing(S16(r, kEmCharFacing + 2 * static_cast<size_t>(i)));
        stcCharaRecord* rec = unit->mRecord;
        if (rec == nullptr) continue;
        // Characters with a 3D model stop here: their status byte is a pose and not an AI type,
        // and they join no group and get no skills.
        if (unit->mHas3DModel()) {
            unit->mObjectPose = S8(r, kEmCharStatus + i);
            SetPanelValues(unit);
            continue;
        }
        gGiveGeneratedEnemySkill(rec, 100);
        // The second argument is a random number, from 10 to 50 if gRand(41) gives 0 to 40.
        gGiveGeneratedEnemyMagic(rec, gRand(41) + 10);
        unit->mSetWeaponLayers(false);
        unit->mSetIdleMotion();
        gCopyText(rec->name, sizeof rec->name, source->name, kMaxNameText, sizeof source->name);
        gCopyText(rec->title, sizeof rec->title, source->title, kMaxNameText, sizeof source->title);
        // The status the editor set is the character's AI type.
        unit->mAiType = S8(r, kEmCharStatus + i);
        unit->mSide = 1;
        // Needs the AI type set two lines above, and comes before the recalculation so that the
        // skills it gives are present by then.
        unit->mGiveAiSkills();
        gAddGroupMember(group, unit->mUnitIndex, i, rec);
        gRecalcCharacter(rec, 0, 0);
        // Read after the recalculation, so that SP starts at the new value of stat[1]. The HP
        // gauge is set from the record for the same reason.
        rec->sp = rec->stat[1];
        unit->mSetHpGauge(rec->hp, 0);
        // The leader is an index into the stored characters, not a battle unit number. If that
        // character was skipped above, no unit gets the start flag.
        if (leader == i) unit->mPlacement.startFlag = 1;
    }

    // The geo symbols, at the level the layout byte's tens digit chooses.
    static constexpr int32_t kPercents[5] = {30, 50, 70, 90, 120};
    const int32_t layoutByte = U8(r, kEmLayoutByte);
    // Layout byte 20 has the tens digit 2, which picks 70 percent. Levels 100 and 201 average 150
    // in whole numbers, giving symbols of level 105. Digits above 4 use the last entry, 120
    // percent.
    const int32_t option = (layoutByte / 10) % 10;
    int64_t level = levelCount > 0 ? levelSum / levelCount * kPercents[option > 4 ? 4 : option] / 100 : 0;
    // Holds the level to 1..9999. A map without characters has the level 0 up to here and so gets
    // symbols of level 1.
    level = level < 1 ? 1 : level > 9999 ? 9999 : level;
    for (int32_t j = 0; j < counts.geoSymbols; ++j) {
        // The code packs three values. 10305 gives class 4811 and state kind 8 through its
        // ten-thousands digit, state parameter 3 through its hundreds, and editor object 5 through
        // its last two digits.
        const int32_t code = U16(r, kEmGeoCode + 2 * static_cast<size_t>(j));
        const float x = static_cast<float>(U8(r, kEmGeoX + j) * 12 + 6);
        const float y = static_cast<float>(S16(r, kEmGeoY + 2 * static_cast<size_t>(j)));
        const float z = static_cast<float>(U8(r, kEmGeoZ + j) * 12 + 6);
        const int32_t u = gSpawnEnemy(code / 10000 != 0 ? 4811 : 4810, 2, static_cast<int32_t>(level), x, y, z, 0, 0,
                                      false);
        if (u < 0) continue;
        clsCharacter* unit = &g_BattleUnits[u];
        unit->mPlacement = {};
        unit->mPlacement.editorObject = static_cast<int16_t>(code % 100);
        if (code >= 10000) unit->mStateKind1 = 8;
        SetPanelValues(unit);
        unit->mStateParam = static_cast<int16_t>((code % 10000) / 100);
        if (unit->mStateParam > 0) unit->mObjectPose = unit->mStateParam;
        gSetUnitCellFromPosition(unit);
    }

    // The geo panels, on a map laid out as kind 0.
    gResetCellMarkers();
    if (layoutByte % 10 == 0) {
        for (int32_t k = 0; k < counts.geoPanels; ++k)
            gSetCellMarker(U8(r, kEmPanelX + k), U8(r, kEmPanelZ + k), U8(r, kEmPanelColour + k));
        gRebuildCellMarkers();
    }

    // The start marker and the two further markers.
    for (int32_t m = 0; m < 3; ++m) {
        // Three bytes per marker: cell x, cell z and a byte that is 0 when the marker isn't set.
        // The position is the cell's corner, without the 6 that units get.
        const size_t at = kEmMarkers + 3 * static_cast<size_t>(m);
        if (U8(r, at + 2) == 0) continue;
        const int32_t x = U8(r, at) * 12, z = U8(r, at + 1) * 12;
        if (m == 0) g_MapGimmicks.mPlaceStartMarker(x, z);
        else if (m == 1) g_MapGimmicks.mPlaceKind11(x, z);
        else g_MapGimmicks.mPlaceKind12(x, z);
    }

    // The objects.
    gMapEditReleaseObjectUnits(g_MapEdit);
    for (int32_t j = 0; j < counts.objects && g_MapEdit != nullptr; ++j) {
        // An object takes 14 bytes: its id at 0, the position at 4, 6 and 8, the pile level at 10
        // and the facing at 12.
        const size_t at = kEmObjects + 14 * static_cast<size_t>(j);
        const int32_t slot = g_MapEdit->mSpawnObject(S16(r, at + 4), S16(r, at + 6), S16(r, at + 8), U16(r, at), 1);
        if (slot < 0) continue;
        clsCharacter* unit = g_MapEdit->mObjects[slot];
        unit->mPlacement = {};
        unit->mPlacement.pileLevel = static_cast<uint8_t>(S16(r, at + 10));
        unit->mSetFacing(S16(r, at + 12));
    }

    // Runs once every object stands and sets the pile level from the units really in the cell,
    // replacing the stored one for object classes.
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || !gIsObjectClassId(unit.mRecord->classId)) continue;
        unit.mPlacement.pileLevel = static_cast<uint8_t>(gCountUnitsInCell(unit.mCellX, unit.mCellZ, unit.mUnitIndex));
    }
    gRecountAnimeRefsRoster();
    gRequestRosterAnimations();
    // The grids are built again because the units and objects now stand on the terrain; the
    // earlier build was made without them.
    gBuildCellHeightGrid(false);
    gBuildCellHeightGrid(true);
    gRebuildCellOccupancy();
    g_Cursor.mSnapToGround();
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    // The camera takes radians: 30 and 45 degrees are about 0.524 and 0.785.
    constexpr float kRadians = 3.14159265f / 180.0f;
    g_GameCamera.mSetAngles(30.0f * kRadians, 45.0f * kRadians, 0.0f, 0.0f);
}
