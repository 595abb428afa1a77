// The half of the system group that switches screens and modes and shows
// notices.

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/environmental/environmental.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "anm/anm_play.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/script/system/system_common.h"
#include "game/rt560e/game/script/system/system_screens.h"
#include "game/rt560e/game/script/system/battle_cleanup.h"
#include "game/rt560e/game/cursor/return_to_base.h"
#include "game/rt560e/game/cursor/title_objects.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_walk.h"
#include "game/rt560e/task/itemworld/item_world_gate.h"
#include "game/rt560e/task/menu/menu_screens.h"
#include "game/rt560e/task/townedit/town_edit.h"

namespace Script {

using namespace SystemCommon;

namespace SystemScreens {

// Mode 0 is not stored as 0: it selects the value held in g_BgSavedFullScreenTexture, and other
// modes are stored as given. A caller that needs a plain 0 in g_Bg.mMode must write it directly,
// as system call 12 does for argument 6.
void SetBgMode(int32_t mode) { g_Bg.mMode = mode == 0 ? g_BgSavedFullScreenTexture : mode; }

// Starts the fade toward the gradient colours, so the caller must set those first. Total and
// remaining frames get the same count. A count of 0 becomes a one-frame fade and also draws the
// tile pattern at once, so 0 itself is not stored as a frame count.
void FinishGradient(int32_t frames) {
    if (frames == 0) {
        g_Bg.mFadeFrames = 1;
        g_Bg.mFadeFramesLeft = 1;
        gBgDrawTilePattern();
    } else {
        g_Bg.mFadeFrames = frames;
        g_Bg.mFadeFramesLeft = frames;
    }
}

// Stands in for the map's own gradient when g_MapType is 4. Each colour is passed twice, so the
// first two colours of the gradient are equal and so are the last two. The caller follows it with
// FinishGradient to start the fade.
void SetMapType4Gradient() {
    static constexpr int32_t kTop[4] = {128, 32, 32, 128};
    static constexpr int32_t kBottom[4] = {0, 0, 0, 128};
    gBgSetGradientColours(kTop, kTop, kBottom, kBottom);
}

// Flags 3414 and 3221 mark the raised state and flag 3410 the lowered one, and both branches write
// all three so they stay opposite. The flags are not read first, so two raises in a row add 200.
void ChangeDifficulty(bool raise) {
    uint8_t& difficulty = g_GameWork.strengthLevel;
    if (raise) {
        gClearGameFlag(3410);
        gSetGameFlag(3414);
        gSetGameFlag(3221);
        // The sum is cut to eight bits: 100 becomes 200, and 200 becomes 300 - 256 = 44. Lowering
        // 44 wraps the other way and gives 200 back.
        difficulty = static_cast<uint8_t>(difficulty + 100);
    } else {
        gSetGameFlag(3410);
        gClearGameFlag(3414);
        gClearGameFlag(3221);
        difficulty = static_cast<uint8_t>(difficulty - 100);
    }
}

// Steps 0-2 go through hooks that may be unset, in which case the step does nothing. Step 3 calls
// the battle cleanup directly and needs no hook. The script command and system call 163 both end
// here.
void FieldPartyStep(int32_t step) {
    switch (step) {
        case 0:
            if (gSystemCommandHooks().mPopulateFloor != nullptr) gSystemCommandHooks().mPopulateFloor();
            break;
        case 1:
            if (gSystemCommandHooks().mKeepFieldParty != nullptr) gSystemCommandHooks().mKeepFieldParty();
            break;
        case 2:
            if (gSystemCommandHooks().mRestoreFieldParty != nullptr) gSystemCommandHooks().mRestoreFieldParty();
            break;
        case 3: gBattleFieldCleanup(); break;
        default: break;
    }
}

// The floor's properties are rolled into g_RandomFloorInfo before the field mode changes. The
// floor light of system call 186 takes its colours from that same record, so the roll has to come
// before it.
void RollFloor() {
    gRollFloorProperties(&g_RandomFloorInfo, &g_GameWork.g_ItemWorldItem);
    gSetFieldMode(20);
}

// For a draw of 0-99 this gives 50000 in 10 cases, 5000 in 20 and 500 in the other 70. A draw of
// 10 already falls in the middle band and a draw of 30 in the last.
int32_t GambleAmount(int32_t r) { return r < 10 ? 50000 : r < 30 ? 5000 : 500; }

void Gamble(int32_t v, int32_t r, bool blueGain, bool fixedTexts) {
    if (v != 0 && v != 1) return;
    const int32_t amount = GambleAmount(r);
    g_GameWork.mAddMoney(v == 0 ? -amount : amount);
    char number[32] = {};
    gFormatInt64(number, amount);
    char line1[kNoticeTextSize] = {};
    AppendPart(line1, sizeof line1, number);
    AppendPart(line1, sizeof line1, fixedTexts ? FixedText(80098) : Text(80098));
    const uint32_t line2 = v == 0 ? 20137 : 20136;
    const int32_t* colour = v == 1 && blueGain ? g_UiColorBlue : g_UiColorRed;
    Notice(164, 2, 90, colour, line1, fixedTexts ? FixedText(line2) : Text(line2), 10);
    gPlaySe(v == 0 ? 4 : 25);
}

}  // namespace SystemScreens

namespace SystemHandlers {

using namespace SystemScreens;

// Works in three stages: resets that depend on the screen being opened, cleanup that depends on
// the pending task, then the task change itself. The result is 0 only for type 2000 once its task
// is registered; otherwise it is 1.
int32_t OpenFacility(D*, C*, short type) {
    const int32_t t = type;
    // A screen whose task is not in the table is not entered: nothing is
    // left or reset for it, and the script goes on where it is.
    if (!gIsTaskRegistered(FacilityTaskId(t))) return 1;
    switch (t) {
        case 20:
        case 22:
            // Types 20 and 22 pass 0 here while type 52 passes 1. Type 22 also drops the kept
            // field setup, and it does so before the entry camera is set.
            gAssemblyKeepState(0);
            if (t == 22) gSetFieldKeepSetup(0);
            gFieldEntryCamera();
            break;
        case 30: gDungeonListSetMode(gGetDungeonListState(), 0); break;
        case 52:
            gBaseFieldReset();
            gAssemblyKeepState(1);
            gSetAssemblySessionEntryMode(0);
            break;
        case 55:
            // Flag 2319 keeps the field as it is. The same flag guards the base field reset in the
            // pending-task switch below, so one flag protects both.
            if (gCheckGameFlag(2319) == 0) gResetFieldState();
            break;
        case 60:
            gResetSubscreenMenu(&g_SubscreenMenuState);
            gOnlineNop(nullptr);
            break;
        case 110:
        case 180:
            // Types 110 and 180 request the save task here already; the common ChangeTask at the
            // end still runs for them.
            gResetFieldState();
            ChangeTask(TASK_SAVE_GAME);
            break;
        case 200: gSurvivalEntryReset(gSurvivalEntryGetState()); break;
        case 240:
        case 250:
        case kTownEditorFacilityScreen:
            // The hex map is first emptied, then the ship's parts are released, and only then is
            // the map prepared for editing, so the edit setup starts from a cleared map.
            gResetFieldState();
            g_HexMap.mReset();
            g_PirateShip.mReleaseParts(0);
            g_HexMap.mResetForEdit();
            // The town editor entered from the base edits the town as it is
            // stored: one whole map when the record names one (as the map
            // editor's town row enters it for a stored town).
            if (t == kTownEditorFacilityScreen && g_TownEdit != nullptr)
                g_TownEdit->mWholeMapMode = g_GameWork.TownRecord.mMapId != 0 ? 1 : 0;
            break;
        case 300:
            gResetFieldState();
            gReturnToBaseSetup();
            break;
        default: break;
    }
    // This switch looks at the pending task, not at the type alone, so one type can get both a
    // reset above and a cleanup here. Leaving a battle or assembly task cleans up the field before
    // the battle models are released.
    switch (gGetPendingTaskId()) {
        case TASK_TITLE:
            if (t == 300 || t == 2000) gTitleResetObjects();
            break;
        case TASK_BATTLE:
        case TASK_ASSEMBLY:
        case TASK_ASSEMBLY_SESSION:
            gBattleFieldCleanup();
            gReleaseBattleModels();
            break;
        case TASK_BASE_FIELD:
            if (gCheckGameFlag(2319) == 0) gBaseFieldReset();
            break;
        case TASK_FIELD_WALK:
            if (t == 50) gResetFieldState();
            break;
        case TASK_SUBSCREEN_MENU:
        case TASK_ROSTER_SELECT:
            if (t == 2000) gResetFieldState();
            break;
        default: break;
    }
    gEffectAnimeStopAllOff();
    ChangeTask(FacilityTaskId(t));
    return t == 2000 ? 0 : 1;
}

int32_t BattleNop(D*, C*) { return 1; }

int32_t ReleaseBattleModels(D*, C*) {
    gReleaseBattleModels();
    return 1;
}

// Does nothing without a work or an action. The target is passed on as the action holds it, with
// no check here that the station can reach that cell.
int32_t StationToActionCell(D*, C* context) {
    const stcBattleAction* action = context->mWork != nullptr ? context->mWork->Action : nullptr;
    if (action == nullptr) return 1;
    Station::clsStationUnit::mMoveTo(action->mTargetX, action->mTargetZ);
    return 1;
}

int32_t GameModeType(D*, C*, signed char type) {
    gSetGameModeType(type);
    return 1;
}

// c and d are given in tenths, so 25 becomes 2.5. alpha arrives as a signed byte and is passed as
// unsigned, so -1 means 255, while colour keeps its sign. A layer outside 0-2 changes nothing.
int32_t EnvLayerSetup(D*, C*, signed char layer, signed char preset, int c, int d, int e, int f, int g,
                      signed char colour, signed char alpha) {
    if (layer < 0 || layer > 2) return 1;
    const float rate = static_cast<float>(static_cast<double>(c) / 10.0);
    const float speed = static_cast<float>(static_cast<double>(d) / 10.0);
    const float angle = static_cast<float>(e) / 360.0f * 3.14f;
    gSetEnvPreset(&g_EnvLayers, layer, preset, rate, speed, angle, f, g, colour, static_cast<uint8_t>(alpha));
    return 1;
}

int32_t EnvLayerControl(D*, C*, signed char layer, signed char operation) {
    if (layer < 0 || layer > 2 || operation < 0 || operation > 4) return 1;
    gEnvLayerCommand(&g_EnvLayers, layer, operation);
    return 1;
}

// Sets the target colours first and starts the fade second. Map type 4 uses the fixed gradient;
// for other maps the colours are written straight into g_Bg.mGradientTarget.
int32_t BgGradientFade(D*, C*, short frames) {
    if (g_GameWork.g_MapType == 4) {
        SetMapType4Gradient();
    } else {
        gBgGetGradientColours(g_Bg.mGradientTarget);
    }
    FinishGradient(frames);
    return 1;
}

int32_t BgEnable(D*, C*, signed char on) {
    g_Bg.mEnabled = on != 0 ? 1 : 0;
    return 1;
}

int32_t BgMode(D*, C*, short mode) {
    SetBgMode(mode);
    return 1;
}

int32_t DungeonListKind(D*, C*, signed char kind) {
    gDungeonListSetKind(gGetDungeonListState(), kind);
    return 1;
}

// A non-zero operand raises the difficulty. System call 170 reaches the same function with the
// opposite sense: there argument 0 raises it.
int32_t HardMode(D*, C*, signed char on) {
    gResetFieldState();
    ChangeDifficulty(on != 0);
    return 1;
}

int32_t FieldMode10(D*, C*) {
    gSetFieldMode(10);
    return 1;
}

int32_t FieldMode50(D*, C*) {
    gSetFieldMode(50);
    return 1;
}

// The three ranges fill trophies 9-37 without overlap: n 2-11 gives 9-18, n 1 gives 19 and n 12-29
// gives 20-37. For example, n 12 gives 20. Other values leave -1, which reaches no hook.
int32_t UnlockTrophy(D*, C*, signed char n) {
    int32_t trophy = -1;
    if (n == 1) trophy = 19;
    if (n >= 2 && n <= 11) trophy = n + 7;
    if (n >= 12 && n <= 29) trophy = n + 8;
    if (trophy >= 0 && g_AchievementHook != nullptr) g_AchievementHook(trophy);
    return 1;
}

int32_t ObtainShipPart(D*, C*, short key) {
    gObtainShipPart(static_cast<uint16_t>(key));
    return 1;
}

// An event actor shows a ship part: list 0 or 1 is a side's six part keys
// of the ship on the map; the model is the key of kind k less the kind's
// row base (model 0 for a kind outside 0-5).
int32_t ActorShipPart(D*, C* context, short actor, signed char kind, signed char list) {
    static constexpr int32_t kPartBase[kShipKindCount] = {70, 139, 195, 259, 315, 371};
    if (list != 0 && list != 1) return 1;
    // Only the 64 event actor ids are accepted, which keeps the index stored below in 0-63.
    if (actor < 1000 || actor > 1063) return 1;
    ChrAnmObj* a = gResolveScriptActor(actor, context->mWork);
    // An actor already in use is left alone, so the command cannot swap the model of one on
    // screen.
    if (a == nullptr || a->mIsActive()) return 1;
    a->mUnitIndex = static_cast<int16_t>(actor - 1000);
    a->mRecord = nullptr;
    // The list index was checked above and the kind is checked here, before either reaches
    // mPartId. With kind 1 and key 141 the model is 141 - 139 = 2.
    const int32_t model = kind >= 0 && kind < kShipKindCount ? g_PirateShip.mPartId[list][kind] - kPartBase[kind] : 0;
    a->mAttachModel(2, model);
    a->mDisplayKind = 2;
    return 1;
}

// The icon marker of an active unit that has one: a non-zero animation is
// shown from its first frame, 0 stops and hides it.
int32_t UnitIcon(D*, C* context, short actor, signed char animation) {
    clsCharacter* unit = UnitOfActor(actor, context->mWork);
    if (unit == nullptr || !unit->mIsActive() || unit->mIconPlayer == nullptr) return 1;
    clsAnimPlayManager* player = unit->mIconPlayer;
    if (animation != 0) {
        unit->mIconByte = static_cast<uint8_t>(animation);
        // The marker file is set and played before the wanted animation is chosen, and the player
        // is made visible only after that, so it does not appear with the starting animation
        // selected.
        player->mSetAnimation(kIconMarkerFile, 0, 255, 255);
        player->mPlay(0);
        player->mChangeAnimation(animation, false, 0);
        player->mSetVisible(1);
        player->mApplyVisible();
    } else {
        unit->mIconByte = 0;
        player->mStop();
        player->mSetVisible(0);
    }
    return 1;
}

// Shows or hides the icon markers of the units of actor ids 0-161.
int32_t IconVisible(D*, C* context, unsigned char visible) {
    for (int32_t actor = 0; actor < kScriptBattleUnitCount; ++actor) {
        clsCharacter* unit = UnitOfActor(actor, context->mWork);
        if (unit == nullptr || !unit->mIsActive() || unit->mIconPlayer == nullptr) continue;
        // A player set to another file is showing something else and is passed over. mIconByte is
        // not touched, so hiding the markers does not lose which one a unit has.
        if (unit->mIconPlayer->entryId != kIconMarkerFile) continue;
        unit->mIconPlayer->mSetVisible(visible != 0 ? 1 : 0);
    }
    return 1;
}

// A ship slot (0 or 1) is taken down: the own ship's slot stops drawing its
// parts, another ship's model is no longer placed; then the slot's models
// go and the start marker is reset. Other slots do nothing.
int32_t ShipSlotOff(D*, C*, signed char slot) {
    // A negative index means the slot holds no ship. Note the two kinds of index below:
    // mPartActive goes by slot, while mSideShipId and mModelActive go by the ship index found
    // here.
    const int32_t index = gPirateShipSlotIndex(&g_PirateShip, slot);
    if (index < 0) return 1;
    if (g_PirateShip.mSideShipId[index] == 100) {
        for (int32_t& used : g_PirateShip.mPartActive[slot]) used = 0;
    } else {
        g_PirateShip.mModelActive[index] = 0;
    }
    // Removal comes last because the steps above still need the slot's ship index and ship id.
    gPirateShipRemoveSlot(&g_PirateShip, index, slot);
    g_MapGimmicks.mResetStartMarker();
    return 1;
}

int32_t FloorNotice(D*, C*, signed char v) {
    char text[kNoticeTextSize] = {};
    if (v <= 1) {
        const char* prefix = nullptr;
        // The first matching flag wins: 3437 comes before 3431, and 4220 matters only while 3431
        // is set. With 3437 and 3431 both clear there is no prefix. The battle stage name is used
        // when flag 3430 is set or the area entry is not 200.
        if (gCheckGameFlag(3437) != 0) {
            prefix = Text(gCheckGameFlag(3999) != 0 ? 80933 : 80932);
        } else if (gCheckGameFlag(3431) == 0) {
            prefix = nullptr;
        } else if (gCheckGameFlag(4220) != 0) {
            prefix = Text(80937);
        } else if (gCheckGameFlag(3430) != 0 || gGetRandomFloorAreaEntry() != 200) {
            prefix = gGetBattleStageName();
        } else {
            prefix = Text(80934);
        }
        AppendPart(text, sizeof text, prefix);
        AppendPart(text, sizeof text, FixedText(80358));
    } else if (v == 2) {
        AppendPart(text, sizeof text, CurrentCrewName());
        AppendPart(text, sizeof text, FixedText(80359));
    } else {
        return 1;
    }
    Notice(164, 1, 150, kNoticeRed, text, nullptr, 0);
    return 1;
}

int32_t RollFloor(D*, C*) {
    // The qualification is needed: inside this namespace the handler of the same name hides the
    // SystemScreens function that the using directive brings in.
    SystemScreens::RollFloor();
    return 1;
}

int32_t FieldPartyStep(D*, C*, signed char step) {
    SystemScreens::FieldPartyStep(step);
    return 1;
}

int32_t BaseNotice(D*, C*, signed char v) {
    // The counter is shared with the habit notice of system call 175, so whichever runs first
    // blocks the other while it is not 0. It goes up before v is checked, so an unknown v uses up
    // the turn without showing anything.
    if (g_BaseNoticeCounter != 0) return 1;
    ++g_BaseNoticeCounter;
    char text[kNoticeTextSize] = {};
    if (v == 0) {
        AppendPart(text, sizeof text, Text(50241));
        AppendPart(text, sizeof text, FixedText(80360));
        Notice(164, 2, 120, g_UiColorBlue, FixedText(20047), text, 0);
    } else if (v == 1) {
        AppendPart(text, sizeof text, Text(50188));
        AppendPart(text, sizeof text, FixedText(80356));
        Notice(164, 2, 120, g_UiColorBlue, text, FixedText(20307), 0);
    } else {
        return 1;
    }
    gPlaySe(25);
    return 1;
}

// Unlike system call 99, which only runs the service, this also marks the script as ended and
// returns 0. That happens even when no reset service is set.
int32_t GameReset(D*, C* context) {
    if (gScriptServices().mGameReset != nullptr) gScriptServices().mGameReset();
    *context->mEnded = 1;
    return 0;
}

int32_t MoneyGamble(D*, C*, signed char v) {
    // Gamble checks v as well, but testing it here keeps an invalid operand from using up a random
    // draw.
    if (v != 0 && v != 1) return 1;
    Gamble(v, gRand(100), true, true);
    return 1;
}

int32_t FacilityNotice(D*, C*, signed char n) {
    char line1[kNoticeTextSize] = {};
    if (static_cast<uint32_t>(static_cast<int32_t>(n)) <= 8) AppendPart(line1, sizeof line1, FixedText(80347 + n));
    AppendPart(line1, sizeof line1, FixedText(80361));
    Notice(164, 2, 150, kNoticeBlue, line1, FixedText(20285), 0);
    gPlaySe(51);
    return 1;
}

int32_t FacilityNop(D*, C*) { return 1; }
// The variants differ only in the operand they take and ignore.
int32_t Nothing(D*, C*) { return 1; }
int32_t Nothing8(D*, C*, signed char) { return 1; }
int32_t Nothing16(D*, C*, short) { return 1; }

}  // namespace SystemHandlers
}  // namespace Script
