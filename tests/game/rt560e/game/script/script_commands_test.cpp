// The control, wait, flag, register, vector and input commands, run from
// assembled scripts through the game's own command table and wiring.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_handlers.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "script_harness.h"

namespace script_test {
namespace commands {
namespace {

using fixtures::Imm;
using fixtures::ScriptAssembler;
using fixtures::Var;

enum : int32_t {
    kCallArgs10 = 0x0104,
    kCallArgs256 = 0x0106,
    kEnd = 0x0108,
    kCallActor = 0x0110,
    kCallActorPos = 0x0114,
    kWaitChildren = 0x0120,
    kWaitLinks = 0x0130,
    kStopOneShot = 0x01a2,
    kIf = 0x0140,
    kLoop = 0x0150,
    kLoopEnd = 0x0158,
    kTurn = 0x01a8,
    kTurnSub = 0x01aa,
    kWaitFrames = 0x0a00,
    kWaitFlagSet = 0x0a10,
    kWaitFlagClear = 0x0a12,
    kWaitBattleFlag = 0x0a14,
    kWaitButton = 0x0a30,
    kWaitBusy = 0x0a40,
    kPutFlag = 0x1400,
    kPutBattleFlagId = 0x1410,
    kPutBattleFlag = 0x1414,
    kClearBattleFlags = 0x1418,
    kPutFlag3900 = 0x1424,
    kClearFlags3900 = 0x1428,
    kOneShot1 = 0x1430,
    kOneShot65 = 0x1431,
    kOneShot33 = 0x1432,
    kCalc10 = 0x1440,
    kCalc256 = 0x1442,
    kScriptedOn = 0x1e00,
    kScriptedOff = 0x1e10,
    kPressYield = 0x1e20,
    kPress = 0x1e28,
    kSetStick = 0x1e30,
    kVecLocalDelta = 0x6b00,
    kVecScreenDelta = 0x6b02,
    kVecDistance = 0x6b05,
    kVecScreenDistance = 0x6b07,
    kVecPitchYaw = 0x6b0a,
    kVecScreenAngle = 0x6b0c,
    kVecActorQuadrant = 0x6b0f,
};

// A mark the scripts leave: game flag 3900 + n.
ScriptAssembler& Mark(ScriptAssembler& a, int32_t n) { return a.Op(kPutFlag3900, {Imm(n), Imm(1)}); }
bool Marked(int32_t n) { return gCheckGameFlag(3900 + n) != 0; }

struct Cond {
    bool leftVar;
    int16_t left;
    uint8_t code;
    bool rightVar;
    int16_t right;
};
Cond C(int16_t left, uint8_t code, int16_t right) { return {false, left, code, false, right}; }
Cond VarC(int16_t id, uint8_t code, int16_t right) { return {true, id, code, false, right}; }

void Le16(Bytes& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// IF over the conditions and joins, guarding `block`: the skip distance
// covers the count byte, the list and the block (or `skip` when given).
void If(ScriptAssembler& a, const std::vector<Cond>& conds, const std::vector<uint8_t>& joins, const Bytes& block,
        int8_t count = 0, int32_t skip = INT32_MIN) {
    Bytes list;
    list.push_back(static_cast<uint8_t>(count != 0 ? count : static_cast<int8_t>(conds.size())));
    for (size_t i = 0; i < conds.size(); ++i) {
        list.push_back(conds[i].leftVar ? 1 : 0);
        Le16(list, conds[i].left);
        list.push_back(conds[i].code);
        list.push_back(conds[i].rightVar ? 1 : 0);
        Le16(list, conds[i].right);
        if (i + 1 < conds.size()) list.push_back(joins[i]);
    }
    Bytes raw;
    Le16(raw, skip != INT32_MIN ? skip : static_cast<int32_t>(list.size() + block.size()));
    raw.insert(raw.end(), list.begin(), list.end());
    raw.insert(raw.end(), block.begin(), block.end());
    a.Op(kIf).Raw(raw);
}

Bytes MarkBytes(int32_t n) {
    ScriptAssembler a;
    return Mark(a, n).Bytes();
}

class ScriptCommands : public ScriptHarness {
protected:
    void TearDown() override {
        for (int32_t side : {0, 1}) gClearBattleFlags(side);
        for (clsCharacter& u : g_BattleUnits) {
            u.mActive = 0;
            u.mRecord = nullptr;
        }
        for (stcPortraitPosition& position : script.Portraits) position.Phase = 0;
        gSetButtonHeld(g_CancelButton, false);
        gSetScriptedInputMode(0);
        ScriptHarness::TearDown();
    }
    // Loads the scripts and starts number 1 as a root; the work while it
    // still runs.
    clsScriptWork* Run(const Scripts& scripts, stcBattleAction* action = nullptr) {
        LoadScripts(scripts);
        clsScriptWork* work = nullptr;
        gStartScriptWork(1, action, nullptr, nullptr, 0, nullptr, &work);
        return work;
    }
};

// ---- IF

TEST_F(ScriptCommands, IfRunsItsBlockByItsConditionList) {
    const struct {
        const char* name;
        std::vector<Cond> conds;
        std::vector<uint8_t> joins;
        bool runs;
    } cases[] = {
        {"3 < 5", {C(3, 11, 5)}, {}, true},
        {"3 > 5", {C(3, 12, 5)}, {}, false},
        {"== != <= >=", {C(4, 10, 4), C(4, 15, 5), C(4, 13, 4), C(4, 14, 5)}, {20, 20, 20}, false},
        {"== != <= >= true", {C(4, 10, 4), C(4, 15, 5), C(4, 13, 4), C(5, 14, 4)}, {20, 20, 20}, true},
        {"a code outside 10-15 is false", {C(1, 16, 1)}, {}, false},
        {"false OR true AND true", {C(0, 10, 1), C(0, 10, 0), C(0, 10, 0)}, {21, 20}, true},
        {"true AND false OR false", {C(0, 10, 0), C(0, 10, 1), C(0, 10, 1)}, {20, 21}, false},
        {"true OR false AND false", {C(0, 10, 0), C(0, 10, 1), C(0, 10, 1)}, {21, 20}, true},
        {"false AND true OR true AND true", {C(0, 10, 1), C(0, 10, 0), C(0, 10, 0), C(0, 10, 0)}, {20, 21, 20}, true},
        {"true AND true OR false AND true", {C(0, 10, 0), C(0, 10, 0), C(0, 10, 1), C(0, 10, 0)}, {20, 21, 20}, true},
        {"true AND false OR true AND false", {C(0, 10, 0), C(0, 10, 1), C(0, 10, 0), C(0, 10, 1)}, {20, 21, 20},
         false},
        {"false OR false OR true", {C(0, 10, 1), C(0, 10, 1), C(0, 10, 0)}, {21, 21}, true},
        {"signed compare: -1 < 1", {C(-1, 11, 1)}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler a;
        If(a, c.conds, c.joins, MarkBytes(0));
        Mark(a, 1).End();
        Run({{1, a.Bytes()}});
        EXPECT_EQ(Marked(0), c.runs);
        EXPECT_TRUE(Marked(1)) << "the command after the block runs in both outcomes";
        script.mFreeData();
    }
}

TEST_F(ScriptCommands, IfReadsRegistersLoopCountersAndSystemValues) {
    // Register 1 := 2.9 (2.9 truncates to 2 in the comparison).
    ScriptAssembler a;
    a.Op(kCalc10, {Imm(1), Imm(29), Imm(0), Imm(0)});
    If(a, {VarC(10001, 10, 2)}, {}, MarkBytes(0));
    // Game flag 42 is a system value.
    If(a, {VarC(42, 10, 1)}, {}, MarkBytes(1));
    // 10050 is neither a variable nor a system value: it reads 0.
    If(a, {VarC(10050, 10, 0)}, {}, MarkBytes(2));
    If(a, {VarC(10050, 10, 1)}, {}, MarkBytes(3));
    // The loop counter of the innermost loop: the second pass marks.
    a.Op(kLoop, {Imm(0), Imm(2)});
    If(a, {VarC(10100, 10, 1)}, {}, MarkBytes(4));
    a.Op(kLoopEnd);
    a.End();
    LoadScripts({{1, a.Bytes()}});
    gSetGameFlag(42);
    gStartScript(1, nullptr);
    EXPECT_TRUE(Marked(0));
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(Marked(2));
    EXPECT_FALSE(Marked(3));
    EXPECT_TRUE(Marked(4));
}

TEST_F(ScriptCommands, HostileIfListsSkipOrEnd) {
    // A count of 0 (or one of 128 and up) is false: the block is skipped.
    for (int8_t count : {int8_t{0}, int8_t{-1}}) {
        SCOPED_TRACE(count);
        ScriptAssembler a;
        If(a, {}, {}, MarkBytes(0), count);
        Mark(a, 1).End();
        Run({{1, a.Bytes()}});
        EXPECT_FALSE(Marked(0));
        EXPECT_TRUE(Marked(1));
        script.mFreeData();
        gClearGameFlags();
    }
    // A skip target past the script's end, or back inside the list, ends it.
    for (int32_t skip : {4000, -3, 0}) {
        SCOPED_TRACE(skip);
        ScriptAssembler a;
        If(a, {C(0, 10, 1)}, {}, MarkBytes(0), 0, skip);
        Mark(a, 1).End();
        Run({{1, a.Bytes()}, {2, MarkBytes(2)}});
        EXPECT_FALSE(Marked(0));
        EXPECT_FALSE(Marked(1)) << "the script ended";
        EXPECT_FALSE(Marked(2)) << "nothing of the next script ran";
        EXPECT_EQ(script.WorkCount, 0);
        script.mFreeData();
        gClearGameFlags();
    }
    // A skip target before the command but inside the script is a jump back:
    // here to a frame wait ahead of the IF, so the script waits on, frame by
    // frame, and never reaches the mark behind the IF.
    ScriptAssembler a;
    a.Op(kWaitFrames, {Imm(1)});
    const int32_t waitLength = static_cast<int32_t>(a.Bytes().size());
    If(a, {C(0, 10, 1)}, {}, MarkBytes(0), 0, -(waitLength + 4));
    Mark(a, 1).End();
    Run({{1, a.Bytes()}});
    for (int32_t frame = 0; frame < 4; ++frame) StepFrame();
    EXPECT_FALSE(Marked(0));
    EXPECT_FALSE(Marked(1));
    EXPECT_EQ(script.WorkCount, 1) << "the script still runs";
    script.mFreeData();
    gClearGameFlags();
}

TEST(ScriptConditions, AndBindsTighterThanOr) {
    // Every list of four conditions under every join pattern against the
    // usual precedence.
    for (int32_t bits = 0; bits < 16; ++bits) {
        for (int32_t joins = 0; joins < 8; ++joins) {
            bool r[4];
            uint8_t j[3];
            for (int32_t i = 0; i < 4; ++i) r[i] = ((bits >> i) & 1) != 0;
            for (int32_t i = 0; i < 3; ++i) j[i] = ((joins >> i) & 1) != 0 ? 21 : 20;
            bool expected = false, term = r[0];
            for (int32_t i = 0; i < 3; ++i) {
                if (j[i] == 20) {
                    term = term && r[i + 1];
                } else {
                    expected = expected || term;
                    term = r[i + 1];
                }
            }
            expected = expected || term;
            EXPECT_EQ(Script::Handlers::gEvaluateConditionList(r, j, 4), expected) << bits << " " << joins;
        }
    }
}

// ---- child calls

TEST_F(ScriptCommands, ChildCallsPassTheirValuesAsRegisters) {
    const struct {
        const char* name;
        int32_t opcode;
        int32_t immediate;  // already scaled
        float registerValue;
        float first, second;
    } cases[] = {
        {"tenths", kCallArgs10, 15, 0.25f, 1.5f, 0.2f},
        {"1/256", kCallArgs256, 384, 0.25f, 1.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler parent;
        parent.Op(kCalc256, {Imm(1), Imm(static_cast<int32_t>(c.registerValue * 256)), Imm(0), Imm(0)});
        parent.Op(c.opcode, {Imm(2), Imm(2)});
        parent.Raw({0, static_cast<uint8_t>(c.immediate), static_cast<uint8_t>(c.immediate >> 8), 0, 0});
        parent.Raw({1, 0x11, 0x27});  // register 10001
        parent.Op(kWaitChildren).End();
        ScriptAssembler child;
        child.Op(kWaitFrames, {Imm(5)}).End();
        clsScriptWork* work = Run({{1, parent.Bytes()}, {2, child.Bytes()}});
        ASSERT_NE(work, nullptr);
        ASSERT_NE(work->Child, nullptr);
        EXPECT_FLOAT_EQ(work->Child->Registers[0], c.first);
        EXPECT_FLOAT_EQ(work->Child->Registers[1], c.second);
        for (int32_t i = 2; i < 16; ++i) EXPECT_EQ(work->Child->Registers[i], 0.0f);
        EXPECT_EQ(work->Child->Actor, static_cast<ChrAnmObj*>(&g_BattleUnits[1])) << "actor id 1";
        script.mFreeData();
    }
}

TEST_F(ScriptCommands, ChildCallValuesBeyondSixteenAreReadAndDropped) {
    ScriptAssembler parent;
    parent.Op(kCallArgs10, {Imm(2), Imm(18)});
    for (int32_t i = 0; i < 18; ++i) parent.Raw({0, static_cast<uint8_t>(10 * (i + 1)), 0, 0, 0});
    // A system value (game flag 7) and an id that is none read as values too.
    parent.Op(kCallArgs10, {Imm(3), Imm(2)}).Raw({1, 7, 0, 1, 0x42, 0x27});
    Mark(parent, 0).Op(kWaitChildren).End();
    ScriptAssembler child;
    child.Op(kWaitFrames, {Imm(5)}).End();
    LoadScripts({{1, parent.Bytes()}, {2, child.Bytes()}, {3, child.Bytes()}});
    gSetGameFlag(7);
    clsScriptWork* work = nullptr;
    gStartScriptWork(1, nullptr, nullptr, nullptr, 0, nullptr, &work);
    ASSERT_NE(work, nullptr);
    EXPECT_TRUE(Marked(0)) << "decoding stayed in step after the 18 values";
    ASSERT_NE(work->Child, nullptr);
    for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(work->Child->Registers[i], static_cast<float>(i + 1));
    ASSERT_NE(work->Child->Next, nullptr);
    EXPECT_FLOAT_EQ(work->Child->Next->Registers[0], 1.0f);
    EXPECT_FLOAT_EQ(work->Child->Next->Registers[1], 0.0f);
}

TEST_F(ScriptCommands, ActorCallsResolveTheirActorAndTakeTenths) {
    ScriptAssembler parent;
    parent.Op(kCallActor, {Imm(2), Imm(201)});
    parent.Op(kCallActorPos, {Imm(2), Imm(1005), Imm(15), Imm(-25), Imm(0), Imm(1)});
    parent.Op(kWaitChildren).End();
    ScriptAssembler child;
    child.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, parent.Bytes()}, {2, child.Bytes()}});
    ASSERT_NE(work, nullptr);
    ASSERT_NE(work->Child, nullptr);
    EXPECT_EQ(work->Child->Actor, nullptr) << "201 names nothing";
    clsScriptWork* second = work->Child->Next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Actor, gResolveScriptActor(1005, work));
    EXPECT_NE(second->Actor, nullptr);
    EXPECT_FLOAT_EQ(second->Registers[0], 1.5f);
    EXPECT_FLOAT_EQ(second->Registers[1], -2.5f);
    EXPECT_FLOAT_EQ(second->Registers[3], 0.1f);
}

// ---- waits

TEST_F(ScriptCommands, FrameWaitsContinueAtOnceForZeroOrLessAndLaterOtherwise) {
    const struct {
        int32_t frames;
        int32_t stepsBefore;
    } cases[] = {{0, 0}, {-5, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ScriptAssembler a;
        a.Op(kWaitFrames, {Imm(c.frames)});
        Mark(a, 0).End();
        Run({{1, a.Bytes()}});
        for (int32_t k = 0; k < c.stepsBefore; ++k) {
            EXPECT_FALSE(Marked(0)) << k;
            StepFrame();
        }
        EXPECT_TRUE(Marked(0));
        script.mFreeData();
        gClearGameFlags();
    }
}

TEST_F(ScriptCommands, FlagWaitsHoldUntilTheirFlag) {
    ScriptAssembler a;
    a.Op(kWaitFlagSet, {Imm(100)});
    Mark(a, 0);
    a.Op(kWaitFlagClear, {Imm(100)});
    Mark(a, 1).End();
    Run({{1, a.Bytes()}});
    StepFrame();
    EXPECT_FALSE(Marked(0));
    gSetGameFlag(100);
    StepFrame();
    EXPECT_TRUE(Marked(0));
    EXPECT_FALSE(Marked(1));
    gClearGameFlag(100);
    StepFrame();
    EXPECT_TRUE(Marked(1));
}

TEST_F(ScriptCommands, WaitsReadFlagsOutsideTheirArraysAsClear) {
    const struct {
        int32_t opcode;
        int32_t flag;
        bool continues;
    } cases[] = {
        {kWaitFlagSet, 20000, false}, {kWaitFlagSet, -1, false},   {kWaitFlagClear, 20000, true},
        {kWaitFlagClear, -32768, true}, {kWaitBattleFlag, 256, false}, {kWaitBattleFlag, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        ScriptAssembler a;
        a.Op(c.opcode, {Imm(c.flag)});
        Mark(a, 0).End();
        Run({{1, a.Bytes()}});
        StepFrame();
        EXPECT_EQ(Marked(0), c.continues);
        script.mFreeData();
        gClearGameFlags();
    }
}

TEST_F(ScriptCommands, TheBattleFlagWaitReadsTheActionsSide) {
    stcBattleAction action;
    action.mSide = 1;
    ScriptAssembler a;
    a.Op(kWaitBattleFlag, {Imm(5)});
    Mark(a, 0).End();
    Run({{1, a.Bytes()}}, &action);
    gSetBattleFlag(5, 0);
    StepFrame();
    EXPECT_FALSE(Marked(0)) << "side 0's flag is not the action's";
    gSetBattleFlag(5, 1);
    StepFrame();
    EXPECT_TRUE(Marked(0));
}

std::vector<int32_t> g_StoppedVoices;
void RecordVoiceStop(int32_t channel) { g_StoppedVoices.push_back(channel); }
bool NoVoice(int32_t) { return false; }

TEST_F(ScriptCommands, ButtonWaitsEndOnAPressOrAfterTheirFrames) {
    // The voices are observed at the hooks (no sound runs here).
    stcScriptServices services = gScriptServices();
    services.mStopMsgVoice = RecordVoiceStop;
    services.mIsMsgVoicePlaying = NoVoice;
    gSetScriptServices(&services);
    g_StoppedVoices.clear();
    // With a limit of 3 and no press the script goes on after three frames.
    ScriptAssembler a;
    a.Op(kWaitButton, {Imm(3)});
    Mark(a, 0).End();
    Run({{1, a.Bytes()}});
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(Marked(0)) << k;
        StepFrame();
    }
    EXPECT_TRUE(Marked(0));
    script.mFreeData();
    gClearGameFlags();

    // A held cancel button is a press: the wait ends early.
    ScriptAssembler b;
    b.Op(kWaitButton, {Imm(100)});
    Mark(b, 0).End();
    Run({{1, b.Bytes()}});
    StepFrame();
    EXPECT_FALSE(Marked(0));
    gSetButtonHeld(g_CancelButton, true);
    StepFrame();
    EXPECT_TRUE(Marked(0));
    EXPECT_EQ(g_StoppedVoices, (std::vector<int32_t>{0, 1})) << "a press stops both message voices";
    gSetButtonHeld(g_CancelButton, false);
    script.mFreeData();
    gClearGameFlags();

    // Without a limit and without a voice playing the wait ends at the next
    // step.
    ScriptAssembler c;
    c.Op(kWaitButton, {Imm(0)});
    Mark(c, 0).End();
    Run({{1, c.Bytes()}});
    EXPECT_FALSE(Marked(0));
    StepFrame();
    EXPECT_TRUE(Marked(0));
}

TEST_F(ScriptCommands, TheBusyWaitHoldsWhilePortraitsMove) {
    ScriptAssembler a;
    a.Op(kWaitBusy, {Imm(0)});
    Mark(a, 0).End();
    LoadScripts({{1, a.Bytes()}});
    script.Portraits[2].Phase = 360;
    gStartScript(1, nullptr);
    StepFrame();
    EXPECT_FALSE(Marked(0));
    script.Portraits[2].Phase = 0;
    StepFrame();
    EXPECT_TRUE(Marked(0));
}

TEST_F(ScriptCommands, EndWaitsForItsChildrenAndTurnsSetTheRootsFacing) {
    ScriptAssembler parent;
    parent.Op(kTurn, {Imm(2)});
    parent.Op(kCallArgs10, {Imm(2), Imm(0)});
    parent.Op(kEnd);
    ScriptAssembler child;
    child.Op(kWaitFrames, {Imm(2)}).End();
    clsScriptWork* work = Run({{1, parent.Bytes()}, {2, child.Bytes()}});
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Facing, 180);
    EXPECT_EQ(script.WorkCount, 2);
    StepFrame();
    EXPECT_EQ(script.WorkCount, 2) << "the parent waits for its child";
    StepFrame();
    EXPECT_EQ(script.WorkCount, 0) << "the parent ends in the step its child ended";
}

// A child waits on 0x0130 until it is its parent's only child; the root
// waits until its children are gone.
TEST_F(ScriptCommands, LinkWaitsHoldWhileTheWorkHasSiblingsOrChildren) {
    ScriptAssembler root;
    root.Op(kCallArgs10, {Imm(3), Imm(0)}).Op(kCallArgs10, {Imm(2), Imm(0)}).Op(kWaitLinks);
    Mark(root, 0).Op(kWaitFrames, {Imm(5)}).End();
    ScriptAssembler waiting;
    waiting.Op(kWaitLinks);
    Mark(waiting, 1).Op(kWaitFrames, {Imm(2)}).End();
    ScriptAssembler sibling;
    sibling.Op(kWaitFrames, {Imm(3)}).End();
    Run({{1, root.Bytes()}, {2, waiting.Bytes()}, {3, sibling.Bytes()}});
    ASSERT_EQ(script.WorkCount, 3);
    int32_t frames = 0;
    while (script.WorkCount == 3 && frames < 10) {
        EXPECT_FALSE(Marked(1)) << "the sibling still runs";
        StepFrame();
        ++frames;
    }
    EXPECT_EQ(script.WorkCount, 2);
    EXPECT_TRUE(Marked(1)) << "the child goes on in the frame its sibling ended";
    EXPECT_FALSE(Marked(0)) << "the root still has a child";
    while (script.WorkCount == 2 && frames < 20) {
        StepFrame();
        ++frames;
    }
    EXPECT_TRUE(Marked(0));
}

// 0x01aa turns only the sub facing, and a negative value takes the action's
// facing back.
TEST_F(ScriptCommands, TheSubTurnLeavesTheFacing) {
    stcBattleAction action;
    action.mFacing = 270;
    ScriptAssembler a;
    a.Op(kTurnSub, {Imm(1)}).Op(kWaitFrames, {Imm(1)}).Op(kTurnSub, {Imm(-1)}).Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, a.Bytes()}}, &action);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->SubFacing, 90);
    EXPECT_EQ(work->Facing, 270);
    StepFrame();
    EXPECT_EQ(work->SubFacing, 270);
}

// 0x01a2 stops the one-shot scripts only, and clears the stop flags.
TEST_F(ScriptCommands, TheOneShotStopLeavesOtherScriptsRunning) {
    ScriptAssembler oneShot;
    oneShot.Op(kWaitFrames, {Imm(5)}).End();
    ScriptAssembler other;
    other.Op(kWaitFrames, {Imm(5)}).End();
    ScriptAssembler stop;
    stop.Op(kStopOneShot).End();
    LoadScripts({{1000003, oneShot.Bytes()}, {2, other.Bytes()}, {3, stop.Bytes()}});
    gStartScript(1000003, nullptr);
    gStartScript(2, nullptr);
    gPutGameFlag(3501, 1);
    gStartScript(3, nullptr);
    EXPECT_EQ(gCheckGameFlag(3501), 0);
    StepFrame();
    EXPECT_FALSE(script.mIsScriptRunning(1000003));
    EXPECT_TRUE(script.mIsScriptRunning(2));
}

// ---- flags

TEST_F(ScriptCommands, FlagCommandsSetAndClearWithinTheirRanges) {
    stcBattleAction action;
    action.mSide = 1;
    // The value-driven layout: ignored byte, flag (u16), selector, value
    // flag, value or variable id.
    auto layout = [](int32_t opcode, int32_t flag, uint8_t selector, bool variable, int32_t value) {
        ScriptAssembler a;
        a.Op(opcode).Raw({0, static_cast<uint8_t>(flag), static_cast<uint8_t>(flag >> 8), selector,
                          static_cast<uint8_t>(variable ? 1 : 0), static_cast<uint8_t>(value),
                          static_cast<uint8_t>(value >> 8)});
        return a.Bytes();
    };
    const struct {
        const char* name;
        Bytes code;
        int32_t gameFlag;   // -1: none to look at
        int32_t battleFlag;  // of side 1
        bool set;
    } cases[] = {
        {"put 19999", layout(kPutFlag, 19999, 1, false, 1), 19999, -1, true},
        {"put 20000 does nothing", layout(kPutFlag, 20000, 1, false, 1), -1, -1, false},
        {"selector 2 does nothing", layout(kPutFlag, 50, 2, false, 1), 50, -1, false},
        {"a variable that is no register clears", layout(kPutFlag, 51, 1, true, 42), 51, -1, false},
        {"only the low 16 bits count", layout(kPutFlag, 52, 1, false, 0x10000), 52, -1, false},
        {"battle id 10500", layout(kPutBattleFlagId, 10500, 1, false, 1), -1, 0, true},
        {"battle id 10599", layout(kPutBattleFlagId, 10599, 1, false, 1), -1, 99, true},
        {"battle id 10600 does nothing", layout(kPutBattleFlagId, 10600, 1, false, 1), -1, 100, false},
        {"battle flag 255", ScriptAssembler().Op(kPutBattleFlag, {Imm(255), Imm(1)}).Bytes(), -1, 255, true},
        {"flag 3900 + 99", ScriptAssembler().Op(kPutFlag3900, {Imm(99), Imm(1)}).Bytes(), 3999, -1, true},
        {"flag 3900 + 100 does nothing", ScriptAssembler().Op(kPutFlag3900, {Imm(100), Imm(1)}).Bytes(), 4000, -1,
         false},
        {"one-shot 1", ScriptAssembler().Op(kOneShot1, {Imm(1), Imm(1)}).Bytes(), 3501, -1, true},
        {"one-shot 33", ScriptAssembler().Op(kOneShot33, {Imm(1), Imm(1)}).Bytes(), 3533, -1, true},
        {"one-shot 65", ScriptAssembler().Op(kOneShot65, {Imm(32), Imm(1)}).Bytes(), 3596, -1, true},
        {"one-shot 0 does nothing", ScriptAssembler().Op(kOneShot1, {Imm(0), Imm(1)}).Bytes(), 3500, -1, false},
        {"one-shot 33 past 32 does nothing", ScriptAssembler().Op(kOneShot33, {Imm(33), Imm(1)}).Bytes(), 3565, -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler a;
        a.Raw(c.code);
        Mark(a, 0).Op(kWaitFrames, {Imm(5)}).End();
        Run({{1, a.Bytes()}}, &action);
        EXPECT_TRUE(Marked(0)) << "decoding goes on past the command";
        if (c.gameFlag >= 0) {
            EXPECT_EQ(gCheckGameFlag(c.gameFlag) != 0, c.set);
        }
        if (c.battleFlag >= 0) {
            EXPECT_EQ(gCheckBattleFlag(c.battleFlag, 1) != 0, c.set);
            EXPECT_EQ(gCheckBattleFlag(c.battleFlag, 0), 0) << "side 0 untouched";
        }
        script.mFreeData();
        gClearGameFlags();
        gClearBattleFlags(1);
    }
}

TEST_F(ScriptCommands, ClearingCommandsClearTheirWholeRange) {
    ScriptAssembler a;
    a.Op(kClearFlags3900).Op(kClearBattleFlags).Op(kWaitFrames, {Imm(5)}).End();
    LoadScripts({{1, a.Bytes()}});
    for (int32_t f : {3899, 3900, 3999, 4000}) gSetGameFlag(f);
    gSetBattleFlag(0, 0);
    gSetBattleFlag(255, 0);
    gSetBattleFlag(7, 1);
    gStartScript(1, nullptr);
    EXPECT_EQ(gCheckGameFlag(3899), 1);
    EXPECT_EQ(gCheckGameFlag(3900), 0);
    EXPECT_EQ(gCheckGameFlag(3999), 0);
    EXPECT_EQ(gCheckGameFlag(4000), 1);
    EXPECT_EQ(gCheckBattleFlag(0, 0), 0);
    EXPECT_EQ(gCheckBattleFlag(255, 0), 0);
    EXPECT_EQ(gCheckBattleFlag(7, 1), 1) << "side 1 is not the work's side";
}

// ---- registers

TEST_F(ScriptCommands, CalcStoresItsResultInTheNamedRegister) {
    const struct {
        const char* name;
        int32_t opcode;
        int32_t reg, x, op, y;
        float expected;  // in register 1 (preset to 99)
    } cases[] = {
        {"7.5 + 2.0", kCalc10, 1, 75, 0, 20, 9.5f},
        {"7.5 - 2.0", kCalc10, 1, 75, 1, 20, 5.5f},
        {"7.5 x 2.0", kCalc10, 1, 75, 2, 20, 15.0f},
        {"7.5 / 2.0", kCalc10, 1, 75, 3, 20, 3.75f},
        {"7.5 rem 2.0", kCalc10, 1, 75, 4, 20, 1.0f},
        {"-7.5 rem 2.0", kCalc10, 1, -75, 4, 20, -1.0f},
        {"1/256: 3.5 rem 2", kCalc256, 1, 896, 4, 512, 1.0f},
        {"rem by 0 leaves the register", kCalc10, 1, 75, 4, 0, 99.0f},
        {"rem by 0.5 (whole part 0) leaves the register", kCalc10, 1, 75, 4, 5, 99.0f},
        {"rem 256 by 0 leaves the register", kCalc256, 1, 896, 4, 100, 99.0f},
        {"operation 5 leaves the register", kCalc10, 1, 75, 5, 20, 99.0f},
        {"register 0 stores nothing", kCalc10, 0, 75, 0, 20, 99.0f},
        {"register 17 stores nothing", kCalc10, 17, 75, 0, 20, 99.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler a;
        a.Op(kCalc10, {Imm(1), Imm(990), Imm(0), Imm(0)});
        a.Op(c.opcode, {Imm(c.reg), Imm(c.x), Imm(c.op), Imm(c.y)});
        a.Op(kWaitFrames, {Imm(5)}).End();
        clsScriptWork* work = Run({{1, a.Bytes()}});
        ASSERT_NE(work, nullptr);
        EXPECT_FLOAT_EQ(work->Registers[0], c.expected);
        for (int32_t i = 1; i < 16; ++i) EXPECT_EQ(work->Registers[i], 0.0f) << i;
        script.mFreeData();
    }
    int32_t out = 7;
    EXPECT_FALSE(Script::Handlers::gScriptRemainder(INT32_MIN, -1, &out));
    EXPECT_FALSE(Script::Handlers::gScriptRemainder(5, 0, &out));
    EXPECT_EQ(out, 7);
}

// ---- vectors

class ScriptVectors : public ScriptCommands {
protected:
    void SetUp() override {
        ScriptCommands::SetUp();
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
    }
    void TearDown() override {
        for (auto& slot : g_ScriptPositionSlots)
            for (float& v : slot) v = 0.0f;
        ScriptCommands::TearDown();
    }
    void Slot(int32_t i, float x, float y, float z) {
        g_ScriptPositionSlots[i][0] = x;
        g_ScriptPositionSlots[i][1] = y;
        g_ScriptPositionSlots[i][2] = z;
    }
};

TEST_F(ScriptVectors, DistancesAndDeltasMeasureBetweenPositionTargets) {
    Slot(0, 1.0f, 2.0f, 3.0f);
    Slot(1, 4.0f, 6.0f, 3.0f);
    Slot(2, 2.0f, 2.0f, 3.0f);
    ScriptAssembler a;
    a.Op(kCalc10, {Imm(7), Imm(70), Imm(0), Imm(0)});
    a.Op(kVecDistance, {Imm(300), Imm(301), Imm(1)});
    a.Op(kVecLocalDelta, {Imm(300), Imm(301), Imm(2), Imm(3), Imm(4)});
    a.Op(kTurn, {Imm(1)});
    a.Op(kVecLocalDelta, {Imm(300), Imm(302), Imm(5), Imm(0), Imm(6)});
    a.Op(kVecPitchYaw, {Imm(300), Imm(301), Imm(0), Imm(7)});
    a.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, a.Bytes()}});
    ASSERT_NE(work, nullptr);
    EXPECT_FLOAT_EQ(work->Registers[0], 5.0f);
    EXPECT_FLOAT_EQ(work->Registers[1], 3.0f);
    EXPECT_FLOAT_EQ(work->Registers[2], -4.0f) << "y is negated";
    EXPECT_FLOAT_EQ(work->Registers[3], 0.0f);
    // Facing 90: the difference (1, 0, 0) becomes (0, 0, 1).
    EXPECT_FLOAT_EQ(work->Registers[4], 0.0f);
    EXPECT_FLOAT_EQ(work->Registers[5], 1.0f);
    EXPECT_FLOAT_EQ(work->Registers[6], 7.0f) << "pitch register 0: the yaw is not stored either";
}

// The screen measures project both points with the game camera: the
// differences of their screen x and y, and a length that adds the world z.
TEST_F(ScriptVectors, ScreenDeltasAndDistancesMeasureProjectedPoints) {
    Slot(0, 0.0f, 0.0f, 0.0f);
    Slot(1, 30.0f, -10.0f, 12.0f);
    const stcScriptServices& s = gScriptServices();
    ASSERT_NE(s.mWorldToScreen, nullptr);
    const float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float b[4] = {30.0f, -10.0f, 12.0f, 0.0f};
    float sa[2], sb[2];
    s.mWorldToScreen(a, sa);
    s.mWorldToScreen(b, sb);
    const float dx = sb[0] - sa[0], dy = sb[1] - sa[1];
    ASSERT_NE(dx, 0.0f);
    ScriptAssembler m;
    m.Op(kVecScreenDelta, {Imm(300), Imm(301), Imm(1), Imm(2)});
    m.Op(kVecScreenDelta, {Imm(301), Imm(300), Imm(0), Imm(3)});
    m.Op(kVecScreenDistance, {Imm(300), Imm(301), Imm(4)});
    m.Op(kVecScreenDistance, {Imm(300), Imm(301), Imm(0)});
    m.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, m.Bytes()}});
    ASSERT_NE(work, nullptr);
    EXPECT_FLOAT_EQ(work->Registers[0], dx) << "the reversed delta names register 0 for x and stores no x";
    EXPECT_FLOAT_EQ(work->Registers[1], dy);
    EXPECT_FLOAT_EQ(work->Registers[2], -dy);
    EXPECT_FLOAT_EQ(work->Registers[3], std::sqrt(dx * dx + dy * dy + 144.0f));
    for (int32_t i = 4; i < 16; ++i) EXPECT_EQ(work->Registers[i], 0.0f) << i;
}

TEST_F(ScriptVectors, AFacingOfFortyFiveCountsAsNoTurnAndPitchYawFollowTheFrame) {
    stcBattleAction action;
    action.mFacing = 45;
    Slot(0, 0.0f, 0.0f, 0.0f);
    Slot(1, 1.0f, 0.0f, 0.0f);
    Slot(2, 0.0f, -1.0f, 1.0f);
    ScriptAssembler a;
    a.Op(kVecLocalDelta, {Imm(300), Imm(301), Imm(1), Imm(2), Imm(3)});
    a.Op(kVecPitchYaw, {Imm(300), Imm(302), Imm(4), Imm(5)});
    a.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, a.Bytes()}}, &action);
    ASSERT_NE(work, nullptr);
    EXPECT_FLOAT_EQ(work->Registers[0], 1.0f);
    EXPECT_FLOAT_EQ(work->Registers[2], 0.0f);
    EXPECT_NEAR(work->Registers[3], 45.0f, 1e-4f) << "up by one over one ahead";
    EXPECT_NEAR(work->Registers[4], 0.0f, 1e-4f);
}

TEST_F(ScriptVectors, TheScreenAngleMirrorsWithSwitchEleven) {
    Slot(0, 0.0f, 0.0f, 0.0f);
    Slot(1, 30.0f, 0.0f, 12.0f);
    ScriptAssembler a;
    a.Op(kVecScreenAngle, {Imm(300), Imm(301), Imm(1)});
    a.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* plain = Run({{1, a.Bytes()}});
    ASSERT_NE(plain, nullptr);
    const double angle = plain->Registers[0] * 3.1415927 / 180.0;
    script.mFreeData();
    script.mDecoder.mMirror[11] = 1;
    clsScriptWork* mirrored = Run({{1, a.Bytes()}});
    ASSERT_NE(mirrored, nullptr);
    const double flipped = mirrored->Registers[0] * 3.1415927 / 180.0;
    EXPECT_NEAR(std::cos(flipped), -std::cos(angle), 1e-4);
    EXPECT_NEAR(std::sin(flipped), std::sin(angle), 1e-4);
}

TEST_F(ScriptVectors, TheActorQuadrantAddsTheCamerasAndTheActorsQuadrants) {
    g_BattleUnits[3].mFacing = 90;
    ScriptAssembler a;
    a.Op(kCalc10, {Imm(2), Imm(70), Imm(0), Imm(0)});
    a.Op(kVecActorQuadrant, {Imm(3), Imm(1)});
    a.Op(kVecActorQuadrant, {Imm(201), Imm(2)});
    a.Op(kWaitFrames, {Imm(5)}).End();
    clsScriptWork* work = Run({{1, a.Bytes()}});
    ASSERT_NE(work, nullptr);
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    const int32_t c = gAngleQuadrant(45 - static_cast<int32_t>(angles[1] * -180.0 / 3.1415927));
    EXPECT_FLOAT_EQ(work->Registers[0], static_cast<float>((c + 1) % 4));
    EXPECT_FLOAT_EQ(work->Registers[1], 7.0f) << "no actor: nothing stored";
    g_BattleUnits[3].mFacing = 0;
}

TEST(ScriptAngles, QuadrantsOfAngles) {
    const int32_t rows[][2] = {{-45, 0}, {44, 0}, {45, 1}, {134, 1}, {135, 2}, {-46, 3}, {-135, 3}, {-136, 2}, {180, 2}};
    for (const auto& r : rows) EXPECT_EQ(gAngleQuadrant(r[0]), r[1]) << r[0];
}

// ---- input

std::vector<int32_t> g_Pressed;
void RecordPress(int32_t button) { g_Pressed.push_back(button); }

TEST_F(ScriptCommands, PressCommandsPressTheMappedGameButton) {
    // The press is observed at the hook; the mapping is the input layer's.
    stcScriptServices services = gScriptServices();
    services.mPressGameButton = RecordPress;
    gSetScriptServices(&services);
    const int32_t rows[][2] = {{0, 3},   {1, 1},   {2, 0},   {3, 2},   {4, 9},   {5, 8},   {6, 7},
                               {7, 6},   {8, 10},  {9, 13},  {10, 4},  {11, 5},  {12, 11}, {13, 14},
                               {14, 12}, {15, 15}, {16, 0},  {17, 0},  {18, 0},  {19, 19}, {26, 26},
                               {27, 0},  {100, g_DecideButton}, {101, g_CancelButton}, {40000, 0}};
    ScriptAssembler a;
    for (const auto& r : rows) a.Op(kPress, {Imm(r[0])});
    a.End();
    g_Pressed.clear();
    Run({{1, a.Bytes()}});
    ASSERT_EQ(g_Pressed.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(g_Pressed[i], rows[i][1]) << rows[i][0];
}

TEST_F(ScriptCommands, TheYieldingPressRunsTheNextCommandAFrameLater) {
    ScriptAssembler a;
    a.Op(kScriptedOn).Op(kPressYield, {Imm(0)});
    Mark(a, 0).Op(kPress, {Imm(0)});
    Mark(a, 1).End();
    Run({{1, a.Bytes()}});
    EXPECT_EQ(gIsScriptedInput(), 1);
    EXPECT_FALSE(Marked(0));
    StepFrame();
    EXPECT_TRUE(Marked(0));
    EXPECT_TRUE(Marked(1)) << "the plain press goes on at once";
}

TEST_F(ScriptCommands, ScriptedInputStaysOnUntilSwitchedOff) {
    ScriptAssembler a;
    a.Op(kScriptedOn).Op(kWaitFrames, {Imm(1)}).Op(kScriptedOff).Op(kWaitFrames, {Imm(5)}).End();
    Run({{1, a.Bytes()}});
    EXPECT_EQ(gIsScriptedInput(), 1);
    StepFrame();
    EXPECT_EQ(gIsScriptedInput(), 0);
}

TEST_F(ScriptCommands, TheStickTakesWholeUnitsOfItsTenths) {
    ScriptAssembler a;
    a.Op(kSetStick, {Imm(127), Imm(-5)}).End();
    Run({{1, a.Bytes()}});
    float x = -1.0f, y = -1.0f;
    gGetScriptedStick(&x, &y, 0);
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 0.0f);
}

}  // namespace
}  // namespace commands
}  // namespace script_test
