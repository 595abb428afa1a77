#include "game/rt560e/task/battle/battle_scene.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/battle_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/pirate_crew_units.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/task/battle/thrown_object_hits.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/script/sound/sound_commands.h"
#include "game/rt560e/game/battle/battle_helpers.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/camera_fit.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/game/battle/field/end_tests.h"
#include "game/rt560e/task/battle/floor_events.h"
#include "game/rt560e/task/battle/pirate_arrival.h"

stcScoreResult g_ScoreResult = {};
int32_t g_ScoreSkip = 0;
int32_t g_OnlineRetry = 0;

namespace {

constexpr int32_t kMarkerButton = 5;
constexpr int32_t kCancelButtonScene = 7;
constexpr int32_t kDecideButtonScene = 8;
constexpr uint8_t kMarkerAlphaOn = 80;
constexpr int32_t kFarDistanceWord = 1900;
// A beaten crew's window: its heading text, frames and sound; the name is
// read up to the pirate row's key, and the music turns over 30 frames.
constexpr uint32_t kCrewBeatenText = 20262;
constexpr int32_t kCrewBeatenFrames = 90;
constexpr int32_t kCrewBeatenSound = 25;
constexpr int32_t kCrewBeatenFade = 30;
constexpr size_t kCrewNameBytes = kPirateRowId - kPirateRowName;
constexpr uint32_t kShipPartRewardText = 60393, kShipPartRewardSecond = 20304;
constexpr int32_t kShipPartRewardFrames = 90;

// The marker overlay: on, and shown.
uint8_t g_MarkerOverlay = 1;
uint8_t g_MarkerShown = 1;

bool SceneFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

int32_t SceneCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

void MarkerSwitch(int32_t phase) {
    if (g_BattleWork.cursorUnit != -1 || phase == 50 || phase == 17) return;
    if (!gIsButtonTriggered(kMarkerButton, 0)) return;
    gDisableInputThisFrame();
    g_MarkerOverlay = g_MarkerOverlay != 0 ? 0 : 1;
    g_MarkerShown = g_MarkerOverlay;
    gSetCellMarkerAlpha(g_MarkerOverlay != 0 ? kMarkerAlphaOn : 0);
    gRebuildCellMarkers();
}

// The backdrop: the texture pattern of the image in the first slot, in the
// colour of that image's layer (each factor x 96, at most 255), else, or
// when that draw fails, the tile pattern; then the layers at the camera's
// angle.
void DrawBackground() {
    const int32_t image = g_Bg.mLayerImage[0];
    bool drawn = false;
    if (image >= 0 && image < kBgLayerCount) {
        int32_t colour[4];
        for (int32_t i = 0; i < 4; ++i) {
            const float v = g_Bg.mLayerParams[image].mValues[8 + i] * 96.0f;
            colour[i] = v >= 255.0f ? 255 : (v > 0.0f ? static_cast<int32_t>(v) : 0);
        }
        drawn = gBgDrawTexturePattern(image, colour);
    }
    if (!drawn) gBgDrawTilePattern();
    const float yaw = g_GameCamera.mGetYaw();
    gBgDrawLayers(yaw > -100000.0f && yaw < 100000.0f ? static_cast<int32_t>(yaw) : 0);
}

// The gimmick set's per-frame steps: the start marker, the sub-gimmicks,
// the slot-11 and slot-12 gimmicks and the other kinds.
void StepGimmicks() {
    clsMapGimmickSet& set = g_MapGimmicks;
    set.mUpdateStartMarker();
    for (int32_t n = 0; n < 4; ++n) set.mUpdateSub(n);
    set.mUpdateKind11();
    set.mUpdateKind12();
    set.mUpdateKind11Companion();
    set.mUpdateKind12Companion();
    set.mUpdateFloorGimmick1();
    set.mUpdateFloorGimmick3();
}

// The cursor stands at the height of the unit it points at in the phases
// that aim at one (in the tower choice, the member chosen to throw), else
// at its cell's standing height; it is shown bobbing
// up to 6 units below that height once a second (not in phase 80), and
// drawn in front of the terrain by the first alpha + 200.
void CursorStep(int32_t phase, int32_t firstAlpha) {
    g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
    if (phase != 150) {
        float target = gGetCellStandHeight(SceneCellOf(g_Cursor.mPos[0]), SceneCellOf(g_Cursor.mPos[2]));
        const clsCharacter* unit = nullptr;
        if (phase == 30 || phase == 130 || phase == 141) unit = gGetBattleUnit(g_BattleWork.cursorUnit);
        if (phase == BATTLE_PHASE_LIFT_MENU) unit = gGetBattleUnit(g_BattleWork.mThrower);
        if (unit != nullptr && unit->mIsActive()) target = unit->mPos[1];
        g_Cursor.mPos[1] = target;
    }
    if ((g_BattleWork.mHudMode & 1) != 0) return;
    const float stored = g_Cursor.mPos[1];
    if (phase != 80) {
        const int32_t bob = static_cast<int32_t>(g_PlayTime.mTotalFrames % 60);
        g_Cursor.mPos[1] = stored - static_cast<float>(bob > 30 ? bob - 30 : 30 - bob) / 5.0f;
    }
    g_Cursor.mSyncDisplayPosition();
    g_Cursor.mPos[1] = stored;
    g_Cursor.mCellX = static_cast<int16_t>(SceneCellOf(g_Cursor.mPos[0]));
    g_Cursor.mCellZ = static_cast<int16_t>(SceneCellOf(g_Cursor.mPos[2]));
    g_Cursor.mUpdateDepthAndShadow(static_cast<float>(firstAlpha + 200));
}

// A present figure of the scene: shown with the camera, on its cell, and
// at the depth of the alpha, fitted to the terrain (an event actor) or as it
// stands (a sub-cursor).
void ShowSceneFigure(ChrAnmObj& figure, int32_t alpha, bool fitToTerrain) {
    figure.mUpdateDisplay(&g_GameCamera, 0);
    figure.mCellX = static_cast<int16_t>(SceneCellOf(figure.mPos[0]));
    figure.mCellZ = static_cast<int16_t>(SceneCellOf(figure.mPos[2]));
    if (fitToTerrain) {
        gFitCameraToUnit(&figure, &g_HexMap, alpha);
    } else {
        figure.mUpdateDepthAndShadow(static_cast<float>(alpha));
    }
}

// The event actors of both sets, then the sixteen sub-cursors (without
// their shadow, in front by 150 more).
void ShowEventActors(int32_t firstAlpha) {
    for (ChrAnmObj& actor : g_EventActors) {
        if (actor.mIsActive()) ShowSceneFigure(actor, firstAlpha, true);
    }
    for (ChrAnmObj& actor : g_EventActors2) {
        if (actor.mIsActive()) ShowSceneFigure(actor, firstAlpha, true);
    }
    for (clsCursor& sub : g_SubCursors) {
        if (!sub.mIsActive()) continue;
        sub.mShadowMode = 0;
        ShowSceneFigure(sub, firstAlpha + 150, false);
    }
}

// The first unit an object defeated this frame draws the cursor and the
// camera to it.
void FollowObjectDefeat() {
    const clsCharacter* unit = gGetBattleUnit(g_ThrownFirstDefeat);
    if (unit == nullptr) return;
    const int32_t frames = gIsQuickModeActive() ? 10 : 20;
    g_Cursor.mMoveTo(unit->mPos[0], unit->mPos[1], unit->mPos[2], static_cast<float>(frames));
    g_GameCamera.mSetDistance(1300.0f, static_cast<float>(frames));
}

// The first pirate table row of a pirate id (its 16-bit key at byte 64),
// within the rows the team records count; -1 none.
int32_t FirstPirateRowOf(uint8_t id) {
    if (g_PirateDat.mRows == nullptr) return -1;
    const int32_t n = g_PirateDat.mCount < kTeamPirateRowCount ? g_PirateDat.mCount : kTeamPirateRowCount;
    for (int32_t row = 0; row < n; ++row) {
        if (Zant::Core::ReadU16(g_PirateDat.mRows[row].mBytes + 64) == id) return row;
    }
    return -1;
}

// Game flag 4214 on an ordinary random floor: the crew of the side that has
// just come (side step 1: side 0, 2: side 1) has no member left on team 1.
void NoteBeatenCrew() {
    if (SceneFlag(4214) || g_GameWork.g_MapType != 3 || !SceneFlag(3431)) return;
    if (SceneFlag(3432) || SceneFlag(3430) || SceneFlag(3437)) return;
    const uint8_t step = g_FloorCrews.mPlaced;
    if (step != 1 && step != 2) return;
    const uint8_t id = g_FloorCrews.mCrewId[step - 1];
    if (id == 0) return;
    const int32_t row = FirstPirateRowOf(id);
    if (row >= 0 && g_BattleTeams[1].mPirateCount[row] == 0) gSetGameFlag(4214);
}

// A beaten crew's ship part, when its row names one and the part can be
// obtained (a part without a row, or one already held, cannot): a message
// with the part's name.
void AwardShipPart(uint16_t part) {
    if (part == 0 || gObtainShipPart(part) == 0) return;
    char name[kShipPartNameBytes + 1] = {};
    if (const uint8_t* row = gFindShipPartRow(part)) {
        const char* text = reinterpret_cast<const char*>(row + kShipPartRowName);
        std::memcpy(name, text, strnlen(text, kShipPartNameBytes));
    }
    const char* format = gGetText(kShipPartRewardText);
    char line[kShipPartNameBytes + 128];
    gFormatMessageV(line, sizeof line, format != nullptr ? format : "", static_cast<const char*>(name));
    gShowBattleNotice(line, gGetText(kShipPartRewardSecond), -1, -1, -1, kShipPartRewardFrames, kNoticeBlue, 0);
}

// A pirate crew of a random floor (map types 3 and 5, outside the pirate
// battle and the survival run) whose members have all gone from team 1 is
// announced once, on a frame a unit vanished: a window in the middle of the
// screen with text 20262 over the crew's name (at least six characters),
// and sound 25, after the message of the ship part the crew leaves. The
// player's own crew (pirate id 200) is not announced here.
// Once every crew side is beaten the battle's music turns to the resolved
// setting.
void AnnounceBeatenCrews() {
    if (g_UnitVanishCount <= 0) return;
    const uint8_t mapType = g_GameWork.g_MapType;
    if ((mapType != 3 && mapType != 5) || SceneFlag(3437) || SceneFlag(3433)) return;
    stcBattleWork& w = g_BattleWork;
    int32_t sides = 0;
    int32_t beaten = 0;
    bool announced = false;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t id = gGetSlotPirateId(side);
        if (id == 0) continue;
        ++sides;
        if (w.mCrewAnnounced[side] != 0) {
            ++beaten;
            continue;
        }
        if (id == kOwnCrewKind || id > 255) continue;
        const int32_t row = FirstPirateRowOf(static_cast<uint8_t>(id));
        if (row < 0 || g_BattleTeams[1].mPirateCount[row] != 0) continue;
        AwardShipPart(Zant::Core::ReadU16(g_PirateDat.mRows[row].mBytes + kPirateRowRewardPart));
        char name[kCrewNameBytes + 8] = {};
        const uint8_t* bytes = g_PirateDat.mRows[row].mBytes + kPirateRowName;
        const char* text = reinterpret_cast<const char*>(bytes);
        std::snprintf(name, sizeof name, "%-6.*s", static_cast<int>(strnlen(text, kCrewNameBytes)), text);
        const char* heading = gGetText(kCrewBeatenText);
        gShowBattleNotice(heading != nullptr ? heading : "", name, -1, -1, -1, kCrewBeatenFrames, kNoticeBlue, 0);
        gPlaySe(kCrewBeatenSound);
        w.mCrewAnnounced[side] = 1;
        announced = true;
        ++beaten;
    }
    if (announced && beaten == sides) {
        const int32_t bgm = gResolveBgmSetting(0);
        if (bgm >= 0) gScheduleBgmChange(bgm, kCrewBeatenFade);
    }
}

void PanelSettle() {
    stcBattleWork& w = g_BattleWork;
    if (w.effectBusy <= 0) return;
    if (--w.effectBusy != 0) return;
    g_MapGimmicks.mReseatOnGround();
    gBuildCellHeightGrid(true);
    gRefreshAllUnits(0, true);
}

bool OutsideVictoryTest(int32_t phase) {
    return phase >= 500 || phase == 200 || phase == 40 || (phase >= 150 && phase <= 159) || phase == 160 || phase == 80;
}

void EndTests(int32_t phase) {
    if (gCheckPlayerDefeat() == 1) {
        if (phase == 0) {
            gUpdatePirateCrewAlive(&g_PirateSideState);
            gBeginDefeatRoute();
        }
        return;
    }
    if (OutsideVictoryTest(phase)) return;
    gCheckModeBattleEnd();
    gRunFloorEvents();
}

void ShowMessage(uint32_t first, uint32_t second, int32_t y, int32_t frames, int32_t colour) {
    const char* a = gGetText(first);
    const char* b = second != 0 ? gGetText(second) : nullptr;
    gShowBattleNotice(a != nullptr ? a : "", b, -1, y, 120, frames, colour, 0);
}

void Achievement(int32_t number) {
    if (g_AchievementHook != nullptr) g_AchievementHook(number);
}

}  // namespace

void gGetUnitHudAlphas(int32_t phase, int32_t distanceWord, float viewDistance, int32_t* first, int32_t* second) {
    const bool far = distanceWord == kFarDistanceWord;
    const bool near = viewDistance <= 1000.0f;
    if (phase == 40 || phase == 200) {
        *first = far ? 15 : (near ? 60 : 20);
        *second = 0;
        return;
    }
    *first = far ? 40 : (near ? 120 : 80);
    *second = far ? 30 : (near ? 80 : 10);
}

void gUpdateBattleScene() {
    MarkerSwitch(gGetBattlePhase());
    const int32_t requested = gGetPendingTaskId();
    if (requested != TASK_BATTLE && requested != TASK_BASE_FIELD && requested != TASK_ASSEMBLY_SESSION) return;
    int32_t first = 0;
    int32_t second = 0;
    gGetUnitHudAlphas(gGetBattlePhase(), g_GameWork.g_CameraDistance, g_GameCamera.mGetEasedDistance(), &first,
                      &second);
    DrawBackground();
    StepGimmicks();
    CursorStep(gGetBattlePhase(), first);
    gUpdateBattleUnits(first, second);
    AnnounceBeatenCrews();
    ShowEventActors(first);
    NoteBeatenCrew();
    gUpdateThrownObjectHits();
    FollowObjectDefeat();
    PanelSettle();
    EndTests(gGetBattlePhase());
}

void gBeginDefeatRoute() {
    stcBattleWork& w = g_BattleWork;
    if (SceneFlag(3437)) return;
    if (SceneFlag(3433)) {
        gSetBattlePhaseClear(1104);
        return;
    }
    if (gIsSquadModeOn() != 0) {
        w.frameTimer = 0;
        gSetBattlePhaseClear(10131);
        gBattleTaskHooks().mEffectBanner(3, 0);
        return;
    }
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType == 6 || mapType == 7) {
        ShowMessage(20383, 0, 164, 90, kNoticeRed);
        if (mapType == 7) {
            g_OnlineRetry = 1;
            ShowMessage(20001, 20182, 246, 180, kNoticeBlue);
        }
        gSetBattlePhaseClear(1300);
        return;
    }
    if (mapType != 4 && script.mStartTalk(1149, g_GameWork.currentMap.mapId, 0, nullptr) >= 0) {
        Achievement(39);
        gSetBattlePhaseClear(1002);
        return;
    }
    w.frameTimer = 0;
    gPlayBgm(9, g_DefaultBgmVolume);
    gSetBattlePhaseClear(600);
    Achievement(39);
    gBattleTaskHooks().mEffectBanner(3, 0);
}

void gScoreResultPhase() {
    gDrawSidePanel(1);
    if (gBattleTaskHooks().mEffectPopupCount() > 0 || SceneFlag(3439)) return;
    if (g_ScoreSkip == 0) {
        static const int32_t kNormal[4] = {128, 128, 128, 128};
        static const int32_t kRed[4] = {128, 32, 32, 128};
        const int32_t* titleColour = g_ScoreResult.mWon != 0 ? kNormal : kRed;
        gDrawUiPanel(22, 204, 82, 35);
        for (int32_t i = 0; i < 8; ++i) gDrawUiPanel(226, 179 + 29 * i, 508, 24);
        const char* title = gGetText(g_ScoreResult.mWon != 0 ? 70034 : 70035);
        if (title == nullptr) title = "";
        const int32_t tw = gGetTextWidth(title, 1.5f);
        gDrawTextScaled(480 - tw / 2, 122, 0, titleColour, title, 1.5f, 1.5f, 0, 0);
        if (g_ScoreResult.mWon != 0) {
            const char* t = gGetText(10260);
            gDrawText(336, 182, 0, kNormal, t != nullptr ? t : "", 0, 0);
        }
        char count[96];
        const char* unit = gGetText(60161);
        std::snprintf(count, sizeof count, "%d%s", g_ScoreResult.mCount, unit != nullptr ? unit : "");
        gDrawText(480 - gGetTextWidth(count, 1.0f) / 2, 238, 0, kNormal, count, 0, 0);
        if (g_ScoreResult.mWon != 0) {
            gDrawText(360, 296, 0, kNormal, g_ScoreResult.mItem.name, 0, 0);
            if (g_ScoreResult.mKind >= 0 && g_ScoreResult.mKind <= 2) {
                const char* k = gGetText(static_cast<uint32_t>(10261 + g_ScoreResult.mKind));
                gDrawText(360, 325, 0, kNormal, k != nullptr ? k : "", 0, 0);
            }
        }
        if (!gIsButtonTriggered(kDecideButtonScene, 0) && !gIsButtonTriggered(kCancelButtonScene, 0)) return;
        gDisableInputThisFrame();
        gPlaySe(1);
    }
    g_BattleEndTimer = 1;
    gSetBattlePhase(1051);
}

bool gIsMarkerOverlayOn() { return g_MarkerOverlay != 0; }
