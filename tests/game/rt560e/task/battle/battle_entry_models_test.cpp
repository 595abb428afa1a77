// The models of the figures that stand on the field when a battle begins:
// the battle's first frame, through the program's own wiring, frees what the
// previous screen left in the model-effect pool, and leaves every figure the
// battle shows with its model: the start marker that keeping the units
// places before the battle entry's reset, a random floor's kind-11 gimmick
// that the floor's build placed before the battle, and units shown as 3D
// models.

#include <gtest/gtest.h>

#include <cstring>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/model_effect_pool.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace battle_entry_models_test {

// The unit slot of the 3D figure the field shows (class 5100 of the unit
// scene: display type 2) and the cell it stands on.
constexpr int32_t kFigureSlot = 3;
constexpr int32_t kFigureCell = 12;
// The cell of the random floor's kind-11 gimmick.
constexpr int32_t kGimmickCell = 20;
// The draw value that marks the previous screen's effect.
constexpr int32_t kStrayMark = 4321;

class BattleEntryModels : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mSavedStartKind = g_BattleWork.startKind;
        mSavedCrews = g_FloorCrews;
        mSavedModeType = gGetGameModeType();
        mSavedRelationMode = g_TeamRelationMode;
        std::memcpy(mSavedRelations, g_TeamRelations, sizeof mSavedRelations);
        gInstallGameHooks();
        g_MapGimmicks.mClear();
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // What the battle's first frames started (a script, a notice popup)
        // ends before the hooks come out.
        gResetScripts();
        gResetEffectPopups();
        // The actors give their models back while their hooks are in.
        g_MapGimmicks.mClear();
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mActive != 0) u.mRelease();
            u.mActive = 0;
        }
        gRemoveGameHooks();
        gClearGameFlags();
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        g_BattleWork.startKind = mSavedStartKind;
        g_FloorCrews = mSavedCrews;
        gSetGameModeType(mSavedModeType);
        g_TeamRelationMode = mSavedRelationMode;
        std::memcpy(g_TeamRelations, mSavedRelations, sizeof mSavedRelations);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gResetModelEffects();
        CursorScene::TearDown();
    }

    // The model a figure holds in the pool (null when it holds none), and
    // whether the pool still runs it to be drawn.
    static const stcModelEffect* HeldModel(const ChrAnmObj* figure) {
        if (figure == nullptr || figure->mModelSlot == nullptr) return nullptr;
        return figure->mModelSlot->mHeldModel();
    }
    static bool Shown(const ChrAnmObj* figure) {
        const stcModelEffect* model = HeldModel(figure);
        return model != nullptr && model->mInUse != 0 && model->mState == 1 && model->mModel.mVisible != 0;
    }

    int32_t mSavedStartKind = 0;
    stcFloorCrews mSavedCrews{};
    int32_t mSavedModeType = 0;
    uint8_t mSavedRelationMode = 0;
    uint8_t mSavedRelations[4][4] = {};
};

// Each way into a battle: the gimmick the battle shows, the 3D unit on the
// field from before the first frame, and an effect of the previous screen
// that no figure holds. After the first frame and the pool's step of that
// frame, the figures still show their models and the stray effect is gone.
TEST_F(BattleEntryModels, FiguresKeepTheirModelsWhileTheEntryFreesThePreviousScreensEffects) {
    const struct {
        const char* name;
        int32_t startKind;
        uint8_t mapType;
        bool floorGimmick;  // the floor's build placed its kind-11 gimmick
        int32_t gimmick;    // the gimmick actor the battle shows
    } cases[] = {
        {"kept units: the start marker placed before the entry's reset", 3, 0, false, kGimmickStartMarker},
        {"a random floor: its kind-11 gimmick from the floor's build", 0, 3, true, kGimmickKind11},
        {"a new battle: the start marker placed after the entry's reset", 0, 0, false, kGimmickStartMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        g_MapGimmicks.mClear();
        g_GameWork.g_MapType = c.mapType;
        g_GameWork.randomFloorLevel = c.mapType == 3 ? 1 : 0;
        g_BattleWork.startKind = c.startKind;
        // The stored start marker of a new battle; keeping the units takes
        // the cursor's cell instead.
        g_MapGimmicks.mStart = {5 * 12.0f, 5 * 12.0f, 0};
        if (c.floorGimmick) {
            ASSERT_EQ(g_MapGimmicks.mPlaceKind11(kGimmickCell * 12, kGimmickCell * 12), 1);
            ASSERT_TRUE(Shown(gGetGimmickActor(kGimmickKind11))) << "placed with its model";
        }
        // The field's unit shown as a 3D model, there before the first frame
        // (loaded with the map, or kept from the battle before).
        clsCharacter* figure = Place(kFigureSlot, Record(kFigureSlot, 5100), 5100, kFigureCell, kFigureCell);
        figure->mKeepFlag = 1;
        ASSERT_TRUE(Shown(figure)) << "the unit shows its 3D model";
        // What the previous screen left running: an effect no figure holds,
        // told by its draw value (the battle's own effects may take its slot
        // once it is free).
        stcModelEffect* stray = gSpawnModelEffectById(2, 2);
        ASSERT_NE(stray, nullptr);
        gStartModelEffect(stray);
        stray->mDepthBias = kStrayMark;

        BattleTask(0);
        gUpdateModelEffects();

        EXPECT_FALSE(stray->mInUse != 0 && stray->mDepthBias == kStrayMark) << "the previous screen's effect is freed";
        const ChrAnmObj* gimmick = gGetGimmickActor(c.gimmick);
        EXPECT_TRUE(Shown(gimmick)) << "the gimmick keeps its model";
        EXPECT_TRUE(Shown(figure)) << "the 3D unit keeps its model";
        // No other figure took the models in the meantime.
        if (HeldModel(gimmick) != nullptr && HeldModel(figure) != nullptr) {
            EXPECT_NE(HeldModel(gimmick), HeldModel(figure));
        }

        figure->mRelease();
        figure->mActive = 0;
        figure->mKeepFlag = 0;
    }
}

}  // namespace battle_entry_models_test
