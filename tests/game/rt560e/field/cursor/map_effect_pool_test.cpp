// The map effect pool: its records, the turn of the start velocity, the
// set-up by type and the model effects that go with it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "file/file_mgr.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

namespace {

// Starts map effects through gEffectSpawnMapEffect and reads back the pool record, the animation
// and the delayed tasks that a start leaves behind. Records, draw callbacks and the map type are
// globals, so the fixture clears the first two before and after each test and sets the map type
// back to 0 at the end. A derived fixture adds an effect archive with real models, so that the
// delayed tasks can be run and the model effects they make compared field by field.
class MapEffectPool : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gClearDrawCallbacks();
        gResetMapEffects();
    }
    void TearDown() override {
        gResetMapEffects();
        gClearDrawCallbacks();
        g_GameWork.g_MapType = 0;
        CursorScene::TearDown();
    }
    static int32_t Spawn(int32_t type, float sx = 0.0f, float sz = 0.0f) {
        // The fixed arguments come back in the checks: 1234 as mOwner, 60, -10, 30 as the place of
        // the models, -3 as the vertical speed, and 5 and 6 as mParam1 and mParam2 of a type 10
        // record.
        return gEffectSpawnMapEffect(0, type, 1234, 60.0f, -10.0f, 30.0f, sx, -3.0f, sz, 5, 6);
    }
};

TEST_F(MapEffectPool, AFullPoolRefusesAndCountsEveryRecord) {
    // Records are handed out in index order from an empty pool, so each start must return the loop
    // counter.
    for (int32_t i = 0; i < kMapEffectCount; ++i) ASSERT_EQ(Spawn(20), i);
    EXPECT_EQ(Spawn(20), -1);
    EXPECT_EQ(gCountMapEffects(), kMapEffectCount);
    EXPECT_EQ(gFindFreeMapEffect(), -1);
    // Freeing one record in the middle of a full pool leaves a single answer for the search, 40.
    gResetMapEffectObject(gGetMapEffect(40));
    EXPECT_EQ(gFindFreeMapEffect(), 40);
    // The next start takes the freed record, and then the pool is full again.
    EXPECT_EQ(Spawn(10, 1.0f, 0.0f), 40);
    EXPECT_EQ(gGetMapEffect(40)->mType, 10);
    EXPECT_EQ(Spawn(20), -1);
    EXPECT_EQ(gCountMapEffects(), kMapEffectCount);
}

TEST_F(MapEffectPool, AValueSpringsBackwardsFromItsHorizontalSpeed) {
    const int32_t i = Spawn(10, 1.0f, 0.0f);
    ASSERT_GE(i, 0);
    const stcMapEffectObject* r = gGetMapEffect(i);
    // The horizontal part is turned round, from 1 to -1 along x, while the vertical -3 goes
    // through unchanged.
    EXPECT_NEAR(r->mVel[0], -1.0f, 1e-6f);
    EXPECT_NEAR(r->mVel[2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r->mVel[1], -3.0f);
    EXPECT_EQ(r->mOwner, 1234);
    EXPECT_EQ(r->mKindCode, 2070);
    EXPECT_EQ(r->mParam1, 5);
    EXPECT_EQ(r->mParam2, 6);
    EXPECT_EQ(r->mHitDelay, 45);
    EXPECT_EQ(r->mLifetime, 90);
    EXPECT_NE(r->mAnim, nullptr);
    // Its two model effects wait as delayed tasks.
    EXPECT_EQ(gGetDrawCallbackCount(), 2);
}

TEST_F(MapEffectPool, EachTypeSetsItsMarksWordsAndTiming) {
    // One expected record per type. The mark is an index into both mValuesA and mValuesB: type 42,
    // for example, must set entry 29 to 1 in the first and to 3 in the second.
    struct Case {
        int32_t type;
        int32_t mark;  // -1 none
        int32_t flagA, flagB, count;
        int64_t value;
        uint8_t displayA;
        int32_t modelEffects;  // delayed model-effect tasks it fires
    };
    const Case cases[] = {
        {10, -1, 0, 0, 0, 1234, 5, 2}, {12, -1, 0, 0, 0, 1234, 2, 1}, {20, 1, 0, 0, 0, 0, 2, 1},
        {21, 2, 0, 0, 0, 0, 2, 1},     {24, 5, 0, 0, 0, 0, 2, 1},     {42, 29, 0, 0, 0, 0, 2, 1},
        {40, -1, 1, 0, 0, 0, 2, 1},    {41, -1, 0, 1, 0, 0, 2, 1},    {43, -1, 0, 0, 10, 0, 2, 1},
    };
    for (const Case& c : cases) {
        // The count covers every waiting task, so without this the type 12 row would read 3, its
        // own one on top of the two from type 10.
        gClearDrawCallbacks();
        const int32_t i = Spawn(c.type);
        EXPECT_EQ(gGetDrawCallbackCount(), c.modelEffects) << c.type;
        ASSERT_GE(i, 0) << c.type;
        const stcMapEffectObject* r = gGetMapEffect(i);
        EXPECT_EQ(r->mType, c.type);
        EXPECT_EQ(r->mOwner, c.value) << c.type;
        EXPECT_EQ(r->mParam1, c.displayA) << c.type;
        EXPECT_EQ(r->mParam2, c.type == 10 ? 6 : 0) << c.type;
        EXPECT_EQ(r->mFlagA, c.flagA) << c.type;
        EXPECT_EQ(r->mFlagB, c.flagB) << c.type;
        EXPECT_EQ(r->mCount, c.count) << c.type;
        // Types without a mark carry -1, which must not be used as an index.
        if (c.mark >= 0) {
            EXPECT_EQ(r->mValuesA[c.mark], 1) << c.type;
            EXPECT_EQ(r->mValuesB[c.mark], 3) << c.type;
        }
        gResetMapEffectObject(gGetMapEffect(i));
    }
}

TEST_F(MapEffectPool, ValuesOnMapKindFiveTakeTheShortTiming) {
    // Kind 5 cuts the timing of a type 10 effect from 45 and 90 to 10 and 20. Type 21 on the same
    // map keeps the long pair, so the short one depends on the type as well as on the map.
    g_GameWork.g_MapType = 5;
    const stcMapEffectObject* value = gGetMapEffect(Spawn(10));
    EXPECT_EQ(value->mHitDelay, 10);
    EXPECT_EQ(value->mLifetime, 20);
    const stcMapEffectObject* symbol = gGetMapEffect(Spawn(21));
    EXPECT_EQ(symbol->mHitDelay, 45);
    EXPECT_EQ(symbol->mLifetime, 90);
}

TEST_F(MapEffectPool, ATypeWithoutASetUpTakesNoRecord) {
    // The return value 0 is also the index of the first record, so it does not tell a refused type
    // from a start. The count and mActive do.
    EXPECT_EQ(Spawn(15), 0);
    EXPECT_EQ(gCountMapEffects(), 0);
    EXPECT_EQ(gGetMapEffect(0)->mActive, 0);
    EXPECT_EQ(Spawn(44), 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 0);
}

TEST_F(MapEffectPool, WithoutAFreePlayObjectNoRecordIsTaken) {
    // With no animation manager left to take, the start fails with -1, unlike the 0 of an unknown
    // type, and the pool stays empty. The held managers are given back before the scene is taken
    // down.
    chranmtest::HoldManagersLeaving(0);
    EXPECT_EQ(Spawn(10), -1);
    EXPECT_EQ(gCountMapEffects(), 0);
    chranmtest::ReleaseHeldManagers();
}

TEST_F(MapEffectPool, TheTurnTakesAnglesModuloAFullCircle) {
    float x1, z1, x2, z2;
    // -30 and 330 are 360 degrees apart, so both calls must turn the point (2, 1) to the same
    // place.
    gRotatePolar(-30.0f, 2.0f, 1.0f, &x1, &z1);
    gRotatePolar(330.0f, 2.0f, 1.0f, &x2, &z2);
    EXPECT_FLOAT_EQ(x1, x2);
    EXPECT_FLOAT_EQ(z1, z2);
}

TEST_F(MapEffectPool, OnlyValuesPlayTheirSoundAfterTheDelay) {
    // Each pair is a type and the number of tasks the call queues. The test counts waiting tasks
    // and runs none of them. Type 15, which has no set-up, queues nothing either.
    const std::pair<int32_t, int32_t> cases[] = {{10, 1}, {12, 1}, {20, 0}, {40, 0}, {15, 0}};
    for (const auto& [type, tasks] : cases) {
        gClearDrawCallbacks();
        gPlayMapEffectSe(type, 3);
        EXPECT_EQ(gGetDrawCallbackCount(), tasks) << type;
    }
}

// The pool over an effect archive whose bank 6 holds the models the map
// effects fire: 6, 26, 182 and 183.
class MapEffectModels : public MapEffectPool {
protected:
    void SetUp() override {
        MapEffectPool::SetUp();
        // A file manager that is already running is used as it is. The flag makes TearDown end
        // only the one started here.
        ownFiles = g_FileMgr == nullptr;
        if (ownFiles) {
            const FileInitParams params = {64, 1, 4, 1, nullptr};
            ASSERT_EQ(InitFile(&params), 0);
        }
        // EFFECT.dat is opened by its bare name, so the current folder has to be the temporary one
        // before the registry looks for it.
        here = std::make_unique<fixtures::CurrentFolder>(folder.path());
        fixtures::ObfSpec spec = fixtures::SmallObfSpec();
        spec.modelIds.clear();
        for (int16_t model : {6, 26, 182, 183}) spec.modelIds.push_back({model, 0});
        // Four zero bytes stand in front of the compressed stream in the bank entry.
        std::vector<uint8_t> bank = {0, 0, 0, 0};
        const std::vector<uint8_t> stream = fixtures::EncodeLzs(fixtures::WriteObf(spec));
        bank.insert(bank.end(), stream.begin(), stream.end());
        fixtures::WriteFileBytes(folder.path() / "EFFECT.dat", fixtures::MakeArchive({{"effect006.lzs", bank}}));
        registry = new clsFileRegistry;
        savedRegistry = g_FileRegistry;
        g_FileRegistry = registry;
        nodes.assign(size_t(2 * kModelEffectCount + 8) * kTovModelNodeUnit, 0);
        manager = std::make_unique<clsTov3DManager>();
        // The manager is given a pointer into nodes, so the vector must not be resized while the
        // manager lives.
        manager->mInit(nodes.data(), nodes.size());
        // This is a bare pointer, so TearDown clears it before it deletes the registry the archive
        // came from.
        g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
        ASSERT_TRUE(g_EffectArchive);
        g_LoadEffectTable.mInit();
        g_LoadEffectTable.mLoadFile(6);
        g_LoadEffectTable.mDecodeBank(6, 1);
        // Each model is looked up here, so a bank that failed to load or decode stops the set-up
        // instead of showing up later as a missing effect.
        for (int32_t model : {6, 26, 182, 183}) ASSERT_TRUE(g_LoadEffectTable.mFindModel(model).mFound) << model;
        gResetModelEffects();
    }
    void TearDown() override {
        // The effects go first, while the table and the 3D manager they were made with still
        // exist. After that the set-up is undone roughly in reverse.
        gResetModelEffects();
        g_LoadEffectTable.mInit();
        g_EffectArchive = nullptr;
        manager.reset();
        g_Tov3DManager = nullptr;
        g_FileRegistry = savedRegistry;
        delete registry;
        here.reset();
        if (ownFiles) TermFile();
        MapEffectPool::TearDown();
    }

    fixtures::TempFolder folder;
    std::unique_ptr<fixtures::CurrentFolder> here;
    clsFileRegistry* registry = nullptr;
    clsFileRegistry* savedRegistry = nullptr;
    std::vector<uint8_t> nodes;
    std::unique_ptr<clsTov3DManager> manager;
    bool ownFiles = false;
};

TEST_F(MapEffectModels, EachTypeFiresItsModelEffectsAtTheirPlaceAndTime) {
    // dy is added to the start height of -10. Scale and speed are in hundredths, so 225 means
    // 2.25. drawValue reaches the effect negated, as its depth bias, and delay counts updates.
    struct Model {
        int16_t id;
        float dy;
        int32_t scale, speed, drawValue, delay, lifetime;
    };
    struct Case {
        int32_t type;
        std::vector<Model> models;
    };
    const Model symbol = {182, -2.0f, 225, 250, 100, 0, 20};
    const Model marker = {183, -2.0f, 225, 250, 100, 0, 20};
    const Case cases[] = {
        {10, {{6, -2.0f, 225, 250, 100, 0, 20}, {26, 2.0f, 150, 250, 80, 10, 40}}},
        {12, {{6, -4.0f, 170, 90, 0, 0, 70}}},
        {20, {symbol}}, {21, {marker}}, {22, {symbol}}, {23, {marker}}, {24, {symbol}},
        {40, {symbol}}, {41, {symbol}}, {42, {symbol}}, {43, {symbol}},
    };
    for (const Case& c : cases) {
        // All three stores are emptied, so each slot found in use below belongs to this type
        // alone.
        gResetModelEffects();
        gResetMapEffects();
        gClearDrawCallbacks();
        ASSERT_GE(Spawn(c.type), 0) << c.type;
        // Which model appeared on which update of the delayed tasks.
        std::vector<std::pair<const stcModelEffect*, int32_t>> seen;
        // A delay of 0 shows on update 1 and a delay of 10 on update 11, so twelve updates cover
        // the longest delay in the table. A slot is noted once, on the first update that finds it
        // in use.
        for (int32_t update = 1; update <= 12; ++update) {
            gRunDrawCallbacks();
            for (const stcModelEffect& slot : g_ModelEffects) {
                if (!slot.mInUse) continue;
                bool known = false;
                for (const auto& s : seen) known = known || s.first == &slot;
                if (!known) seen.push_back({&slot, update});
            }
        }
        ASSERT_EQ(seen.size(), c.models.size()) << c.type;
        for (size_t i = 0; i < seen.size(); ++i) {
            // The slots were noted in order of appearance, so the models of a case must be listed
            // by rising delay: for type 10, model 6 and then model 26.
            const Model& want = c.models[i];
            const stcModelEffect& got = *seen[i].first;
            EXPECT_EQ(got.mModel.mId, want.id) << c.type;
            EXPECT_EQ(seen[i].second, want.delay + 1) << c.type << " model " << want.id;
            EXPECT_FLOAT_EQ(got.mModel.mPosition[0], 60.0f) << c.type;
            EXPECT_FLOAT_EQ(got.mModel.mPosition[1], -10.0f + want.dy) << c.type;
            EXPECT_FLOAT_EQ(got.mModel.mPosition[2], 30.0f) << c.type;
            EXPECT_FLOAT_EQ(got.mModel.mScale[0], static_cast<float>(want.scale) / 100.0f) << c.type;
            EXPECT_FLOAT_EQ(got.mModel.mSpeed, static_cast<float>(want.speed) / 100.0f) << c.type;
            EXPECT_EQ(got.mDepthBias, -want.drawValue) << c.type;
            EXPECT_EQ(got.mLifetime, want.lifetime) << c.type;
        }
    }
}

TEST(MapEffectClasses, RemovedSpecialObjectsShowTheirType) {
    // Classes 5291 to 5299 each have a row. 5295 gives 20, the same answer as 1010, which lies
    // outside that run.
    const int32_t pairs[][2] = {{5291, 21}, {5292, 22}, {5293, 23}, {5294, 24}, {5296, 43},
                                {5297, 42}, {5298, 41}, {5299, 40}, {5295, 20}, {1010, 20}};
    for (const auto& p : pairs) EXPECT_EQ(gMapEffectTypeForClass(p[0]), p[1]) << p[0];
}

}  // namespace
