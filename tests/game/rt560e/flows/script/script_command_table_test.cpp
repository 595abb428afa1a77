// The command table against the command list: order, uniqueness, group
// ranges, and the length of every command written all-immediate and
// all-variable, decoded by the game's own table.

#include <gtest/gtest.h>

#include <set>

#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "script_harness.h"

namespace script_test {
namespace {

using fixtures::ScriptCommandInfo;
using fixtures::ScriptCommands;

struct GroupInfo {
    int32_t group;
    const char* name;
    int32_t count;
};
const std::vector<GroupInfo> kGroups = {
#define ZANT_SCRIPT_TEST_GROUP(group, name, count) {group, #name, count},
    ZANT_SCRIPT_GROUP_LIST(ZANT_SCRIPT_TEST_GROUP)
#undef ZANT_SCRIPT_TEST_GROUP
};

// The bytes a handler reads itself after the listed operands, at their
// least: no values, an IF of one condition, the 7-byte flag layout, an
// empty text line.
Bytes TailOf(int32_t opcode) {
    switch (opcode) {
        case 0x0140: return {6, 0, 1, 0, 3, 0, 11, 0, 5, 0};
        case 0x1400:
        case 0x1410: return Bytes(7, 0);
        case 0x6e20: return {0};
        default: return {};
    }
}

// What a command does with zero operands in a work without children,
// action or flags: most continue; the ends and the game reset end, the
// button waits and the yielding press stop for the frame past the command,
// and the flag waits rewind to their own start.
enum class Outcome { kContinues, kStops, kEnds, kWaits };
Outcome OutcomeOf(int32_t opcode) {
    switch (opcode) {
        case 0x0108:
        case 0x0118:
        case 0x01a0:
        case 0x78a8: return Outcome::kEnds;
        case 0x0a30:
        case 0x1e20: return Outcome::kStops;
        case 0x0a10:
        case 0x0a14:
        // A map change runs over frames (its state lives in the decoder).
        case 0x5000:
        case 0x5008: return Outcome::kWaits;
        default: return Outcome::kContinues;
    }
}

int32_t ImmediateLength(const ScriptCommandInfo& command) {
    int32_t length = 2;
    for (int32_t width : command.widths) length += 1 + width;
    return length;
}

TEST(ScriptCommandTable, HoldsTheListIn482StrictlyIncreasingUniqueSlots) {
    ASSERT_EQ(ScriptCommands().size(), 482u);
    std::set<int32_t> seen;
    for (size_t i = 0; i < ScriptCommands().size(); ++i) {
        const int32_t opcode = ScriptCommands()[i].opcode;
        SCOPED_TRACE(opcode);
        EXPECT_TRUE(seen.insert(opcode).second) << "an opcode occurs twice";
        if (i > 0) {
            EXPECT_GT(opcode, ScriptCommands()[i - 1].opcode);
        }
        const Script::clsScriptCommandForm* form = Script::g_ScriptCommandTable[i];
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->mGetCode(), opcode);
        EXPECT_EQ(Script::g_ScriptCommandCodes[i], opcode);
        EXPECT_EQ(form->mGetGroup(), opcode >> 8);
        EXPECT_EQ(form->mGetLow(), opcode & 255);
        EXPECT_LE(ScriptCommands()[i].widths.size(), 14u);
    }
    EXPECT_EQ(ScriptCommands().front().opcode, 0x0100);
    EXPECT_EQ(ScriptCommands().back().opcode, 0x8c10);
    EXPECT_LE(Script::msOffset, Script::MEMORY_SIZE);
}

TEST(ScriptCommandTable, GroupsHoldTheirCommandsInTheirOwnRange) {
    ASSERT_EQ(kGroups.size(), 25u);
    int32_t total = 0;
    size_t next = 0;
    for (const GroupInfo& group : kGroups) {
        SCOPED_TRACE(group.name);
        int32_t count = 0;
        while (next < ScriptCommands().size() && (ScriptCommands()[next].opcode >> 8) == group.group) {
            ++count;
            ++next;
        }
        EXPECT_EQ(count, group.count);
        total += count;
    }
    EXPECT_EQ(next, ScriptCommands().size()) << "every command lies in a listed group, groups in order";
    EXPECT_EQ(total, 482);
}

class ScriptCommandLengths : public ScriptHarness {};

// Each command decodes to its length, all-immediate and all-variable, and
// every script of all 482 commands decodes from its start to its end.
TEST_F(ScriptCommandLengths, EveryCommandDecodesToItsLengthWithImmediatesAndVariables) {
    for (const bool variables : {false, true}) {
        SCOPED_TRACE(variables ? "all variables" : "all immediates");
        // Each pass starts with no map change in progress (the two map
        // changes leave theirs in the decoder).
        script.mDecoder.mMapState = 0;
        Scripts scripts;
        fixtures::ScriptAssembler all;
        std::vector<size_t> starts;
        for (const ScriptCommandInfo& command : ScriptCommands()) {
            std::vector<fixtures::ScriptOperand> operands;
            for (size_t i = 0; i < command.widths.size(); ++i) {
                operands.push_back(variables ? fixtures::Var(10001) : fixtures::Imm(0));
            }
            starts.push_back(all.Bytes().size());
            all.Op(command.opcode, operands).Raw(TailOf(command.opcode));
        }
        all.End();
        LoadScripts({{1, all.Bytes()}});
        clsScriptWork work{};
        work.mInit(nullptr, nullptr);
        work.Cursor = script.mCode;
        work.CodeEnd = script.mCode + script.mCodeSize;
        for (size_t i = 0; i < ScriptCommands().size(); ++i) {
            const ScriptCommandInfo& command = ScriptCommands()[i];
            SCOPED_TRACE(command.opcode);
            ASSERT_EQ(work.Cursor, script.mCode + starts[i]);
            int32_t ended = 0;
            const Outcome outcome = OutcomeOf(command.opcode);
            const int32_t result = script.mDecoder.mDecode(&ended, &work);
            EXPECT_EQ(result != 0, outcome == Outcome::kContinues);
            EXPECT_EQ(ended, outcome == Outcome::kEnds ? 1 : 0);
            const int32_t expected = variables ? 2 + 3 * static_cast<int32_t>(command.widths.size())
                                               : ImmediateLength(command);
            uint8_t* const next = script.mCode + starts[i] + expected + static_cast<int32_t>(TailOf(command.opcode).size());
            if (outcome == Outcome::kWaits) {
                // The rewind by the command's length lands on its start.
                EXPECT_EQ(work.Cursor, script.mCode + starts[i]);
                EXPECT_EQ(work.Rewound, 1);
                work.Cursor = next;
            }
            EXPECT_EQ(work.Cursor, next);
        }
        int32_t ended = 0;
        EXPECT_EQ(script.mDecoder.mDecode(&ended, &work), 0);
        EXPECT_EQ(ended, 1) << "the closing 0 byte ends the script";
        script.mFreeData();
    }
}

TEST(ScriptAssembler, WritesTheLayoutsOfTheList) {
    EXPECT_EQ(fixtures::ScriptAssembler().Op(0x0100, {fixtures::Imm(1234567)}).Bytes(),
              (Bytes{0x01, 0x00, 0x00, 0x87, 0xD6, 0x12}));
    EXPECT_EQ(fixtures::ScriptAssembler().Op(0x7808, {fixtures::Imm(1), fixtures::Imm(2)}).Bytes().size(), 9u);
    std::vector<fixtures::ScriptOperand> imm(13, fixtures::Imm(0));
    std::vector<fixtures::ScriptOperand> var(13, fixtures::Var(10001));
    EXPECT_EQ(fixtures::ScriptAssembler().Op(0x2830, imm).Bytes().size(), 29u);
    EXPECT_EQ(fixtures::ScriptAssembler().Op(0x2830, var).Bytes().size(), 41u);
}

}  // namespace
}  // namespace script_test
