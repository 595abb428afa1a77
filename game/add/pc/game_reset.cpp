#include "game/add/pc/game_reset.h"

#include "game/rt560e/system/scene_helpers.h"

#include "anm/anm_file.h"
#include "anm/tovanm.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/display_rebuild.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/tovtxffile.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_walk.h"

namespace {

void (*g_GameResetObserver)(int32_t step) = nullptr;
int32_t g_KeptOptions[64] = {};

void ResetPopups() {
    // The popups' own reset: counters 0, rows free, and the popups still
    // running keep their hands off the counters when they end.
    gResetEffectPopups();
    gResetEffectPopupCharas();
}

void ResetBackground() {
    g_Bg.mEnabled = 1;
    g_Bg.mEnabled2 = 0;
    for (int32_t& image : g_Bg.mLayerImage) image = -1;
}

// The state bytes of the old game: the kept-units start of the battle set-up
// (which the battle field's reset keeps), the title menu's two values and
// option 21's byte, cleared after the options were put back.
void ResetStateBytes() {
    gSetBattleStartKind(0);
    gSetTitleMenuState(0, 0);
    g_GameWork.optionBytes[21] = 0;
}

// The pack slots 2-5 emptied, then what still shows an animation binds it
// again to the tables left.
void ResetBankSlots() {
    for (int32_t slot = 2; slot <= 5; ++slot) {
        g_AnimeFileTables[slot].mUnload();
        g_AnimeFileTables[slot].mClear();
    }
    gRebuildAllDisplays();
}

void ResetModelPools() {
    gResetMapEffects();
    for (stcCharaRecord& record : g_TempCharaRecords) record.mClear();
}

void ResetScreenState() {
    g_ScriptEventMode = 0;
    for (int32_t i = 0; i < 3; ++i) {
        if (stcTxfFile* layer = gBgGetLayer(i)) layer->mSetState(0);
    }
    gSetWindowSkin(0);
}

void (*const kGameResetSteps[kGameResetStepCount])() = {
    [] { gSetGamePaused(0); },
    [] { gResetScripts(); },
    [] { gEffectAnimeStopAllOff(); },
    [] { gResetAssemblyState(); },
    [] { anmStopAllPlayManagers(); },
    [] { gWaitAnimeTablesAndRelease(); },
    [] {
        if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
    },
    [] {
        gReleaseItemSymbolModels(&g_FloorModelLists[0]);
        gUnloadModelRow(21, 1);
        gReleaseItemSymbolModels(&g_FloorModelLists[1]);
        gUnloadModelRow(22, 1);
    },
    [] {
        for (int32_t i = 0; i < 64; ++i) g_KeptOptions[i] = gGetOption(i);
    },
    [] { gNewGame(); },
    [] { gRecountAnimeRefsRoster(); },
    [] {
        for (int32_t i = 0; i < 64; ++i) gSetOption(i, g_KeptOptions[i]);
    },
    [] {
        gSetBgmLevel(gGetOption(25));
        gSetBgmLevel2(gGetOption(25));
        gSetMsgLevel(gGetOption(27));
        gSetVoiceLevel(gGetOption(28));
        gSetSeLevel(gGetOption(26));
    },
    [] { gStopAllVoices(gGetOption(1)); },
    [] {
        gClearHeldValue(0);
        gSetScriptedInputMode(0);
    },
    ResetPopups,
    ResetBackground,
    [] {
        g_LastBgmId = -1;
        g_PlayTime.mPaused = 0;
    },
    ResetStateBytes,
    // The battle field's own reset: units, event actors, cursors, thrown
    // objects, the scene's animation slots and the battle flags.
    [] { gResetBattleScene(); },
    [] {
        gResetFieldState();
        gSetFieldMode(0);
    },
    ResetModelPools,
    ResetScreenState,
    ResetBankSlots,
    [] {
        g_PirateShipShown = 0;
        gUnloadModelRow(3, 1);
    },
    [] { gEffectAnimeStopAllOff(); },
    [] { gCancelPendingAutoSave(); },
    [] { gClearSharedScreenPending(); },
};

}  // namespace

void gSetGameResetObserver(void (*observer)(int32_t step)) { g_GameResetObserver = observer; }

void gGameReset() {
    for (int32_t i = 0; i < kGameResetStepCount; ++i) {
        if (g_GameResetObserver != nullptr) g_GameResetObserver(i + 1);
        kGameResetSteps[i]();
    }
}

void gResetAssemblyState() { gResetAssemblyHall(); }
void gCancelPendingAutoSave() {
    if (g_AutoSave == nullptr) return;
    g_AutoSave->pending = 0;
    g_AutoSave->mCancel();
}
void gClearSharedScreenPending() {
    gSetAssemblySessionEntryMode(0);
    gAssemblySetBattleOutcome(0);
    gAssemblyKeepState(0);
}
