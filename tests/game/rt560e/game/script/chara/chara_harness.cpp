/*
 * Runs assembled script commands against characters on a flat map. A test poses actors with Stand,
 * Give2D or Give3D, then Run loads its code as script 1 and takes the first step. Progress shows
 * through game flags that Mark writes into the script and Marked reads. Actors, units and position
 * slots are globals, so TearDown resets them.
 */
#include "chara_harness.h"

#include <cstring>

#include "anm/tovanm.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_position.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace chara_test {

void CharaCommands::SetUp() {
    script_test::ScriptHarness::SetUp();
    chranmtest::Install();
    terraintest::ResetFlatMap(40, 40);
    std::memset(g_ScriptPositionSlots, 0, sizeof g_ScriptPositionSlots);
    mAction.mClear();
}

void CharaCommands::TearDown() {
    for (ChrAnmObj& o : g_EventActors) {
        o.mReset();
        o.mRecord = nullptr;
        o.mSetPosition(0.0f, 0.0f, 0.0f);
        o.mSetFacing(0);
        o.mSizeFlag = 0;
        o.mCarriedBy = o.mCarrying = -1;
        o.mHover = 0;
    }
    for (clsCharacter& u : g_BattleUnits) {
        u.mReset();
        u.mRecord = nullptr;
        u.mSetPosition(0.0f, 0.0f, 0.0f);
        u.mSetFacing(0);
        u.mSizeFlag = 0;
        u.mCarriedBy = u.mCarrying = -1;
        u.mHover = 0;
        u.mStackCount = 0;
    }
    chranmtest::Uninstall();
    std::memset(g_ScriptPositionSlots, 0, sizeof g_ScriptPositionSlots);
    script_test::ScriptHarness::TearDown();
}

clsScriptWork* CharaCommands::Run(ScriptAssembler& a, stcBattleAction* action,
                                  const std::function<void()>& prepare) {
    a.End();
    // Frees the script data of an earlier call, so one test can call Run repeatedly.
    script.mFreeData();
    script_test::LoadScripts({{1, a.Bytes()}});
    // Runs after loading but before the first step, for state the script must find at its start.
    if (prepare) prepare();
    clsScriptWork* work = nullptr;
    gStartScriptWork(1, action, nullptr, nullptr, 0, nullptr, &work);
    return work;
}

clsAnimPlayManager* CharaCommands::Give2D(ChrAnmObj* o) {
    if (o->mAnim == nullptr) o->mAnim = anmCreatePlayManager();
    o->mDisplayType = 1;
    o->mDisplayKind = 1;
    return o->mAnim;
}

void CharaCommands::Give3D(ChrAnmObj* o) {
    o->mAttachModel(1, 5);
    o->mDisplayType = 2;
    o->mDisplayKind = 2;
}

void CharaCommands::Stand(ChrAnmObj* o, float x, float y, float z, int16_t facing) {
    o->mActive = 1;
    o->mSetPosition(x, y, z);
    // Takes the position just set as the origin, so it must follow mSetPosition.
    o->mSetOriginHere();
    o->mSetFacing(facing);
}

ScriptAssembler& CharaCommands::Mark(ScriptAssembler& a, int32_t n) { return a.Op(0x1424, {Imm(n), Imm(1)}); }

bool CharaCommands::Marked(int32_t n) { return gCheckGameFlag(3900 + n) != 0; }

// The code must already hold the wait; the mark goes behind it. With n = 3, frames 1 and 2 must
// leave the flag clear, then finish runs and frame 3 must set it.
void CharaCommands::ExpectWaitEndsOnFrame(ScriptAssembler& a, int32_t n, const std::function<void()>& finish) {
    gClearGameFlag(3900);
    Mark(a, 0);
    ASSERT_NE(Run(a), nullptr) << "the wait yields on its first step";
    EXPECT_FALSE(Marked(0));
    for (int32_t frame = 1; frame < n; ++frame) {
        Frame();
        EXPECT_FALSE(Marked(0)) << "frame " << frame;
    }
    finish();
    Frame();
    EXPECT_TRUE(Marked(0)) << "frame " << n;
}

// Returns the shared mAction, so the next call overwrites it. Targets fill slots from 0 in order.
stcBattleAction* CharaCommands::Action(std::initializer_list<int32_t> actors, std::initializer_list<int32_t> targets) {
    mAction.mClear();
    for (int32_t a : actors) mAction.mAddActor(a);
    int32_t slot = 0;
    for (int32_t t : targets) mAction.mAddTarget(slot++, t);
    return &mAction;
}

}  // namespace chara_test
