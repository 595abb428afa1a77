#include "game/rt560e/task/battle/battle_setup.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/battle/throw_chain.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_watch.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/defeat_rewards.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/action_execute.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/battle/battle_intro.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/pirate_arrival.h"

namespace {

constexpr int32_t kSetupCell = 12;
constexpr float kStartDistance = 1300.0f;
constexpr int32_t kIntroClass = 5222;
constexpr int32_t kOwnShipId = 100;
constexpr float kSurvivalCursorGravity = 0.163f;
constexpr int16_t kIntroId = 1000;
constexpr uint8_t kStoryMapType = 1;
// The map record's cells of its four reinforcement points.
constexpr int32_t kStoryPointCellX = 131, kStoryPointCellZ = 135;
// The layout group whose members make pirates likelier to appear.
constexpr int32_t kPirateLureGroup = 715;

bool SetupFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

bool InsideBattleMap(int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < 80 && z < 80; }

float Centre(int32_t cell) { return static_cast<float>(cell * kSetupCell + 6); }

// A unit left in motion state 1 rises again: motion 100, turning toward the
// camera, its stored animation started afresh.
void WakeRisingUnit(clsCharacter& u) {
    u.mRequestMotion(100);
    u.mTurningFlag = 1;
    u.mResolveDirection(&g_GameCamera);
    u.mPlayMotionId(u.mStoredAnimId, false, 0);
}

// What the intro list reads of a record that no other rule names: the intro
// byte (signed) is record byte 9076, the intro id record word 9058.
int8_t IntroByte(const stcCharaRecord* r) { return static_cast<int8_t>(r->byte9076); }
int16_t IntroId(const stcCharaRecord* r) { return r->word9058; }

void MoveCursorAndCamera(float x, float y, float z) {
    g_Cursor.mMoveTo(x, y, z, 0.0f);
    g_GameCamera.mSetTarget(x, y, z, 0.0f);
}

void StartDistance() {
    g_GameWork.g_CameraDistance = static_cast<int16_t>(kStartDistance);
    g_GameCamera.mSetDistance(kStartDistance, 0.0f);
}

// The cursor and the camera on the start marker, which stands at the centre
// of its cell.
void MoveToStartMarker() {
    const clsMapGimmickSet& g = g_MapGimmicks;
    const float x = g.mStart.mX + 6.0f;
    const float z = g.mStart.mZ + 6.0f;
    MoveCursorAndCamera(x, gGetStandHeight(x, z), z);
}

// The start marker at its stored position, the cursor and the camera on it;
// absent when no position is stored.
void PlaceStartMarker(bool moveCursor) {
    clsMapGimmickSet& g = g_MapGimmicks;
    if (g.mStart.mX < 0.0f || g.mStart.mZ < 0.0f) {
        g.mStart.mPresent = 0;
        return;
    }
    g.mPlaceStartMarker(static_cast<int32_t>(g.mStart.mX), static_cast<int32_t>(g.mStart.mZ));
    if (moveCursor) MoveToStartMarker();
}

// A story map's pack holds no start marker: its base panel stands on the
// start cell of the map's record (the cell the dungeon list focuses), so
// that the party can come out.
void SetStoryStartMarker() {
    const stcMapRecord& map = g_GameWork.currentMap;
    g_MapGimmicks.mStart.mX = static_cast<float>(map.bytes0[0] * kSetupCell);
    g_MapGimmicks.mStart.mZ = static_cast<float>(map.bytes0[1] * kSetupCell);
}

// A story map's reinforcement points stand on the cells its record gives:
// the four-entry lists of cell x at bytes 131-134 and cell z at 135-138,
// which the map's dungeon row fills from its bytes 48-51 and 56-59. A point
// at cell (0, 0) is none; the sub marker count covers the last point set.
void SetStoryReinforcementPoints() {
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&g_GameWork.currentMap);
    clsMapGimmickSet& g = g_MapGimmicks;
    int32_t count = 0;
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t x = record[kStoryPointCellX + n], z = record[kStoryPointCellZ + n];
        stcGimmickPos& sub = g.mSub[n];
        if (x == 0 && z == 0) {
            sub.mX = sub.mZ = -1.0f;
            continue;
        }
        sub.mX = static_cast<float>(x * kSetupCell);
        sub.mZ = static_cast<float>(z * kSetupCell);
        count = n + 1;
    }
    g.mSubCount = count;
}

// The survival run: the run's own crew and ship stand on side 0, the start
// marker is gone and the cursor stands at once on the crew's start cell of
// the ship; phase 10120 lists the crew and starts the run's script.
void SurvivalOpening() {
    g_FloorCrews.mPlaced = 0;
    g_FloorCrews.mCrewId[0] = kOwnCrew;
    clsPirateShip& ship = g_PirateShip;
    ship.mSetSideShipId(0, kOwnShipId);
    ship.mPlaceShipModel(ship.mGetSideShipId(0), 0);
    ship.mSetShipModelHeight(ship.mSideModel[0], 0);
    g_MapGimmicks.mStart.mPresent = 0;
    const int32_t model = ship.mSideModel[0];
    const clsPirate* crew = gGetSelectedCrew();
    if (model >= 0 && model < 2 && crew != nullptr) {
        const float* at = ship.mModels[model].mPosition;
        g_Cursor.mMoveTo(at[0] + static_cast<float>(crew->mStartColumn * kSetupCell),
                         at[1] + static_cast<float>(crew->mStartHeight),
                         at[2] + static_cast<float>(crew->mStartRow * kSetupCell), 0.0f);
    }
    g_Cursor.mGravity = kSurvivalCursorGravity;
    g_Cursor.mVel[1] = 0.0f;
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10120);
    gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9001);
}

void PlaceSubGimmicks() {
    clsMapGimmickSet& g = g_MapGimmicks;
    for (int32_t n = 0; n < 4; ++n) {
        stcGimmickPos& sub = g.mSub[n];
        if (sub.mX < 0.0f || sub.mZ < 0.0f) {
            sub.mPresent = 0;
            continue;
        }
        const int32_t x = static_cast<int32_t>(sub.mX);
        const int32_t z = static_cast<int32_t>(sub.mZ);
        g.mPlaceSub(x, z, n);
        g_HexMap.mSetCellAttr(clsMapGimmickSet::mMarkerCellOf(sub.mX), clsMapGimmickSet::mMarkerCellOf(sub.mZ), 1);
    }
}

// The squad of squad mode: its leader list and members.
void PlaceSquad() {
    stcInitialPositionRow row{};
    if (!gFindInitialPosition(g_GameWork.currentMap.mapId, &row)) return;
    stcCharaRecord* leaders[1] = {};
    stcCharaRecord* members[kSquadMemberSlots] = {};
    stcSquad* squad = gGetSquad();
    const int32_t leaderCount = squad->mGetLeaders(leaders, 1);
    const int32_t memberCount = squad->mGetMembers(members, kSquadMemberSlots);
    gPlaceSquadFromRow(row, leaders, leaderCount, members, memberCount);
    if (InsideBattleMap(row.mLeaderX, row.mLeaderZ)) {
        const float x = Centre(row.mLeaderX);
        const float z = Centre(row.mLeaderZ);
        MoveCursorAndCamera(x, gGetStandHeight(x, z), z);
    }
    StartDistance();
    g_MapGimmicks.mStart.mPresent = 0;
}

void RefreshField() {
    gSetCellMarkerAlpha(80);
    gRebuildCellMarkers();
}

void FinishCommon() {
    gBuildCellHeightGrid(false);
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, true);
}

}  // namespace

stcInitialPositionRow gReadInitialPositionRow(const uint8_t* bytes) {
    stcInitialPositionRow row{};
    row.mMapId = Zant::Core::ReadU16(bytes);
    row.mLeaderX = static_cast<int8_t>(bytes[2]);
    row.mLeaderZ = static_cast<int8_t>(bytes[3]);
    row.mLeaderFacing = static_cast<int8_t>(bytes[4]);
    for (int32_t i = 0; i < kSquadMemberSlots; ++i) {
        row.mMemberX[i] = static_cast<int8_t>(bytes[5 + i]);
        row.mMemberZ[i] = static_cast<int8_t>(bytes[14 + i]);
        row.mMemberFacing[i] = static_cast<int8_t>(bytes[23 + i]);
    }
    return row;
}

bool gFindInitialPosition(uint16_t mapId, stcInitialPositionRow* out) {
    const auto& table = g_InitialPositionDat;
    if (table.mRows == nullptr) return false;
    for (uint16_t i = 0; i < table.mCount; ++i) {
        if (Zant::Core::ReadU16(table.mRows[i].mBytes) != mapId) continue;
        *out = gReadInitialPositionRow(table.mRows[i].mBytes);
        return true;
    }
    return false;
}

int32_t gPlaceSquadFromRow(const stcInitialPositionRow& row, stcCharaRecord* const* leaders, int32_t leaderCount,
                           stcCharaRecord* const* members, int32_t memberCount) {
    int32_t placed = 0;
    const auto place = [&placed](const stcCharaRecord* r, int32_t x, int32_t z, int32_t facing) {
        if (r == nullptr || !InsideBattleMap(x, z)) return;
        const float cx = Centre(x);
        const float cz = Centre(z);
        if (gSpawnUnitFromRecord(r, cx, gGetStandHeight(cx, cz), cz, facing * 90, false) >= 0) ++placed;
    };
    for (int32_t i = 0; i < leaderCount; ++i) place(leaders[i], row.mLeaderX, row.mLeaderZ, row.mLeaderFacing);
    for (int32_t i = 0; i < memberCount && i < kSquadMemberSlots; ++i) {
        const stcCharaRecord* r = members[i];
        if (r == nullptr || !r->mIsInUse() || r->hp <= 0) continue;
        place(r, row.mMemberX[i], row.mMemberZ[i], row.mMemberFacing[i]);
    }
    return placed;
}

bool gAppendIntroUnit(int32_t unit) {
    stcBattleWork& w = g_BattleWork;
    if (w.introListCount < 0) w.introListCount = 0;
    if (w.introListCount >= kIntroListSize) return false;
    w.introList[w.introListCount++] = unit;
    return true;
}

void gBuildIntroUnitList() {
    g_BattleWork.introListCount = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mIsActive() && u.mPresent != 0 && u.mRecord != nullptr && u.mRecord->classId == kIntroClass) {
            gAppendIntroUnit(i);
        }
    }
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || u.mPresent == 0 || u.mRecord == nullptr) continue;
        if (IntroByte(u.mRecord) >= 0) gAppendIntroUnit(i);
        if (IntroId(u.mRecord) == kIntroId) gAppendIntroUnit(i);
    }
}

int32_t gChooseRandomFloorOpening(int32_t mapType, bool slot12Present, int32_t mode3432Floors, int32_t introCount) {
    const bool slot12Opening = (mapType == 5 && slot12Present && mode3432Floors == 8) || (mapType == 3 && slot12Present);
    if (slot12Opening && introCount == 0) return BATTLE_PHASE_INTRO_10012;
    if (introCount > 0) return BATTLE_PHASE_INTRO_10010;
    return 0;
}

void gRollCrewAppearance() {
    stcFloorCrews& crews = g_FloorCrews;
    const int32_t level = gGetRandomFloorLevel();
    if (SetupFlag(3430)) {
        if (gRand(100) < level * 5 / 20 + 5) crews.mPresent[1] = 1;
    } else if (SetupFlag(3434)) {
        if (level % 10 != 9) crews.mPresent[0] = 1;
    } else if (SetupFlag(4608)) {
        const int32_t chance = g_RandomFloorInfo.mBaseRate + 5 * gGetLayoutGroupCountByKey(kPirateLureGroup);
        for (int32_t side = 0; side < crews.mSlotCount && side < kCrewSlotCount; ++side) {
            const int32_t r = gRand(100);
            if (r < (side == 0 ? chance : chance / 2)) crews.mPresent[side] = 1;
        }
    }
}

void gGetEncounterCursorStart(float out[3]) {
    // The height at the cursor's own place: the encounter maps are not flat
    // everywhere, and (30, 30) lies far from (360, 360).
    out[0] = 360.0f;
    out[1] = gGetStandHeight(360.0f, 360.0f);
    out[2] = 360.0f;
}

void gBattleFirstFrameReset() {
    gResetBattleStats();
    gStartBattleWatch();
    gCheckRouteFlags();
    gClearBattleParticipants();
    gClearTeamRecords(g_BattleTeams);
    g_Cursor.mReset();
    g_Cursor.mShow(0);
    gResetRetryChoice(gGetPartySnapshot());
}

void gInitBattleCommon() {
    gBgResetGradient();
    g_Cursor.mReset();
    g_Cursor.mShow(0);
    g_BattleWork.mHudMode = 0;
    gInitSubCursors();
    // The backdrop's gradient is the map's own, except on the online and
    // editor maps and maps 1800-1899.
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType != 6 && mapType != 7 && g_GameWork.currentMap.mapId / 100 != 18) gBgSetGradientForMap();
    // No pirate music applied yet: the first leader decides it.
    g_PirateMusicState.mApplied = 255;
    gSetCellMarkerAlpha(80);
    gRebuildCellMarkers();
    gResetCameraRotation();
    g_CameraFocus = 0;
    gResetDefeatRewardLines();
    // No crew side may appear until the set-up says so.
    g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 0;
    for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
    g_ThrowChain.mReset();
}

void gSetupBattleResume() {
    gInitBattleCommon();
    RefreshField();
    gResetBattleOnEntry();
    if (g_GameWork.g_MapType == 4) PlaceStartMarker(false);
    gSetBattlePhaseClear(SetupFlag(3400) ? BATTLE_PHASE_FIELD : BATTLE_PHASE_START_BASE);
    // The map record's second id (not its map id) marks the maps that open
    // with the wait phase.
    const uint16_t second = g_GameWork.currentMap.value56;
    if (static_cast<uint16_t>(second - 5301) <= 298) {
        gSetWindowSkin(1);
        g_BattleWork.frameTimer = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10100);
    }
    gClearGameFlag(3600);
    FinishCommon();
}

void gSetupBattleStandard() {
    // The values kept beside the units (what the action application and the
    // battle flow mark on them) start fresh with the battle's units; the
    // resumed and the kept-units set-ups carry their units on.
    gClearUnitDefeatInfo();
    gClearUnitActionFields();
    gInitBattleCommon();
    RefreshField();
    gResetBattleOnEntry();
    const uint8_t mapType = g_GameWork.g_MapType;
    int32_t phase = BATTLE_PHASE_START_BASE;
    if (SetupFlag(3437)) {
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 361.0f;
        g_MapGimmicks.mPlaceStartMarker(361, 361);
        float at[3];
        gGetEncounterCursorStart(at);
        MoveCursorAndCamera(at[0], at[1], at[2]);
        StartDistance();
    } else if (gIsSquadModeOn() != 0) {
        PlaceSquad();
    } else {
        if (mapType == kStoryMapType) {
            SetStoryStartMarker();
            SetStoryReinforcementPoints();
        }
        PlaceStartMarker(true);
        if (!((mapType == 3 || mapType == 5) && g_GameWork.randomFloorLevel >= 1)) StartDistance();
    }
    PlaceSubGimmicks();
    gPlaceFloorMarker();
    if (mapType == 6 || mapType == 7) {
        // The slot-11 gimmick stands where it was set, and every unit shows
        // with its gauge full at its current HP.
        clsMapGimmickSet& g = g_MapGimmicks;
        if (g.mKind11.mPresent != 0) g.mPlaceKind11(static_cast<int32_t>(g.mKind11.mX), static_cast<int32_t>(g.mKind11.mZ));
        for (clsCharacter& u : g_BattleUnits) {
            if (!u.mIsActive()) continue;
            u.mSetVisible(1);
            if (u.mRecord != nullptr) u.mSetHpGauge(u.mRecord->hp, 0);
        }
    }
    if (mapType == 3 || mapType == 5) {
        // Both sides may bring a crew; none has come yet.
        g_FloorCrews.mPlaced = 0;
        g_FloorCrews.mSlotCount = kCrewSlotCount;
        gBuildCellHeightGrid(false);
        g_BattleWork.frameTimer = 90;
        if (!SetupFlag(3430)) gBuildIntroUnitList();
        // A raid brings both crews, and its crews are the player's: each
        // slot joins as the own crew (crew A's copies, and in a pirate
        // battle the saved crew on the own slot).
        if (SetupFlag(3437)) {
            g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 1;
            g_FloorCrews.mRaidCrew = kOwnCrew;
        }
        const int32_t intro = g_BattleWork.introListCount;
        int32_t opening =
            gChooseRandomFloorOpening(mapType, g_MapGimmicks.mKind12.mPresent != 0, g_GameWork.randomFloorLevel, intro);
        if (opening == BATTLE_PHASE_INTRO_10010 && SetupFlag(3434)) g_FloorCrews.mPresent[0] = 1;
        // Without a tour the first floor event opens the battle (the event
        // area's talk not on ship floors).
        if (opening == 0) opening = gIntroNextEventPhase(false);
        if (opening == BATTLE_PHASE_INTRO_10018 && SetupFlag(3430)) opening = 0;
        if (opening != 0) {
            g_BattleWork.introListTotal = intro;
            g_BattleWork.introTimer = -1;
            phase = opening;
        } else {
            gRollCrewAppearance();
            if (SetupFlag(3437)) {
                g_PirateMusicState.mLeader = g_PirateMusicState.mApplied = 0;
                phase = BATTLE_PHASE_SETUP_10050;
            } else if (g_MapGimmicks.mStart.mPresent != 0) {
                MoveToStartMarker();
            }
        }
    }
    gSetBattlePhaseClear(phase);
    if (SetupFlag(3400)) gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    if (SetupFlag(3430)) {
        gSetTeamRelations(4);
        g_BattleWork.introTimer = -2;
        gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10011);
        // Side 0's ship stands at the map's edge from the start.
        g_FloorCrews.mPlaced = 0;
        g_PirateShip.mPlaceShipModel(g_PirateShip.mGetSideShipId(0), 0);
        g_PirateShip.mSetShipModelHeight(g_PirateShip.mSideModel[0], 0);
    }
    if (SetupFlag(3433)) SurvivalOpening();
    if (mapType == 6 || mapType == 7) gSetTeamRelations(3);
    if (gGetWindowSkin() != 0) {
        g_BattleWork.frameTimer = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10100);
    }
    // One of the seven backdrop pictures; the pick does not touch the game's
    // own random sequence.
    char backdrop[32];
    std::snprintf(backdrop, sizeof backdrop, "illustbg%02d.qbtx", std::rand() % 7);
    gBgLoadImage(backdrop);
    gClearGameFlag(3600);
    gSetDirectionInputMode(1);
    gBuildCellHeightGrid(false);
    gGeoBuildGroups();
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, true);
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mPresent != 0 && u.mMotionState == 1) WakeRisingUnit(u);
    }
    gStartBattleTalks();
}

void gSetupBattleKeepUnits() {
    gSetGameModeType(1);
    if (g_GameWork.currentMap.mapId != 40030) gSetTeamRelations(3);
    // The kept units stand at the centres of their cells.
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mPresent == 0 || u.mKeepFlag == 0) continue;
        gSetUnitCellFromPosition(&u);
        u.mMoveTo(Centre(u.mCellX), u.mPos[1], Centre(u.mCellZ), 0.0f);
        if (u.mMotionState == 1) {
            u.mMotionState = 2;
            u.mMotionSubState = 0;
            WakeRisingUnit(u);
        }
    }
    g_Cursor.mReset();
    g_Cursor.mShow(0);
    if (!SetupFlag(3413)) {
        const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0]) / kSetupCell - (g_Cursor.mPos[0] < 0.0f ? 1 : 0);
        const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2]) / kSetupCell - (g_Cursor.mPos[2] < 0.0f ? 1 : 0);
        g_MapGimmicks.mStart.mX = static_cast<float>(cx * kSetupCell);
        g_MapGimmicks.mStart.mZ = static_cast<float>(cz * kSetupCell);
    }
    PlaceStartMarker(true);
    RefreshField();
    gResetBattleOnEntry();
    gResetCameraRotation();
    gResetDefeatRewardLines();
    g_CameraFocus = 0;
    g_FloorCrews.mPresent[0] = g_FloorCrews.mPresent[1] = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_START_BASE);
    gClearGameFlag(3600);
    gSetDirectionInputMode(1);
    FinishCommon();
}

void gStartBattleTalks() {
    const uint8_t mapType = g_GameWork.g_MapType;
    const uint16_t mapId = g_GameWork.currentMap.mapId;
    const auto clear = [](std::initializer_list<int32_t> flags) {
        for (int32_t f : flags) {
            if (SetupFlag(f)) return false;
        }
        return true;
    };
    // A survival run on a mode-3431 floor takes the slot-11 gimmick away,
    // except on every tenth floor.
    if (SetupFlag(kSurvivalModeFlag) && SetupFlag(3431) && clear({3432, 3430, 3437}) &&
        g_GameWork.randomFloorLevel % 10 != 9) {
        g_MapGimmicks.mResetKind11();
        g_MapGimmicks.mKind11.mPresent = 0;
    }
    if (mapType == 3 && SetupFlag(3431) && clear({3432, 3430, 3433, 3434, 3435, 3437, 3221})) {
        script.mStartTalk(2002119, mapId, 0, nullptr);
        if (g_GameWork.randomFloorLevel == 4) script.mStartTalk(2002031, mapId, 0, nullptr);
    }
    if (mapType == 5 && SetupFlag(3432) && clear({3431, 3430, 3433, 3434, 3435, 3437, 3221})) {
        script.mStartTalk(2002299, mapId, 0, nullptr);
    }
    if (g_GameWork.currentMap.value56 == 6001 && !SetupFlag(5252)) script.mStartTalk(3500001, mapId, 0, nullptr);
}
