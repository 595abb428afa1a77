/*
 * Builds the world that script effect tests run in, without drawing anything: an archive with
 * effect banks 5 and 7, a model manager on its own node memory, and the game hooks. A test
 * assembles operations, Run packs and starts them as script 1, and Frame then advances effect
 * objects before model effects. The state is global, so TearDown releases the effects first and
 * removes the archive, manager and registry they depend on afterwards.
 */
#include "fx_harness.h"

#include <cstring>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/effects/particle_manager.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/system/pause.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace fx_test {

void FxTest::SetUp() {
    start();
    g_FileRegistry = new clsFileRegistry;
    manager = std::make_unique<clsTov3DManager>();
    // Room for every pool slot's two nodes.
    nodePool.assign(size_t(2 * kModelEffectCount + 8) * kTovModelNodeUnit, 0);
    // The manager works in this memory, so nodePool must not be resized or freed before the
    // manager is reset.
    manager->mInit(nodePool.data(), nodePool.size());
    writeFile("EFFECT.dat", fixtures::MakeArchive({
                                {"effect005.lzs", EffectBankFile({5})},
                                {"effect007.lzs", EffectBankFile({7})},
                            }));
    g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
    ASSERT_TRUE(g_EffectArchive);
    g_LoadEffectTable.mInit();
    // The banks are read through g_EffectArchive, so this has to follow its assignment.
    for (int32_t bank : {5, 7}) g_LoadEffectTable.mLoadFile(bank);
    gClearDrawCallbacks();
    gSetGamePaused(0);
    gGetParticleManager().mInit();
    gInstallGameHooks();
    std::memset(g_ScriptPositionSlots, 0, sizeof g_ScriptPositionSlots);
}

void FxTest::TearDown() {
    gReleaseAllEffectObjects();
    gResetModelEffects();
    gGetParticleManager().mInit();
    script.mFreeData();
    script.mDecoder.mInit();
    script.AllReset = 0;
    gRemoveGameHooks();
    gClearDrawCallbacks();
    gClearGameFlags();
    g_LoadEffectTable.mInit();
    g_EffectArchive = nullptr;
    manager.reset();
    g_Tov3DManager = nullptr;
    delete g_FileRegistry;
    g_FileRegistry = nullptr;
    filetest::FileSystemTest::TearDown();
}

void FxTest::Run(ScriptAssembler& a) {
    a.End();
    const Bytes dat = fixtures::WriteScriptDat({{1, a.Bytes()}});
    ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
    // No talks: an empty talk archive.
    std::memset(script.mTalkData, 0, 16);
    std::memcpy(script.mScriptData, dat.data(), dat.size());
    script.mLoadData();
    gStartScript(1, nullptr);
}

void FxTest::Frame() {
    gUpdateEffectObjects();
    gUpdateModelEffects();
}

// Shows effect 5 as object `id` by running a script of its own, which replaces the script data of
// an earlier Run. The check is an EXPECT, so a caller still receives the pointer when it fails,
// and it may be null.
Script::clsEffectObj* FxTest::Active(int32_t id) {
    ScriptAssembler a;
    a.Op(0x3c00, {Imm(id), Imm(5)}).Op(0x3c12, {Imm(id), Imm(300), Imm(1000), Imm(1000)});
    Run(a);
    Script::clsEffectObj* o = gGetEffectObject(id);
    EXPECT_TRUE(o != nullptr && o->Active) << id;
    return o;
}

}  // namespace fx_test
