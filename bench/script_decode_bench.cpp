// Script commands decoded per second with 256 running roots, and the share
// of a 16.6 ms frame that one pass of all 256 takes. Each root runs a
// 64-command script of every fixed-length command in turn (operands as
// immediates and registers by turns) through the interpreter's decoder:
// table search by opcode, typed form, operand reads, handler.
//
// The peer is what one would write by hand for the same bytecode: a flat
// 65536-entry table indexed by opcode holding each command's operand
// widths, one loop reading the operands into integers and calling the
// handler through a function pointer.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/game/script/script_command_list.h"
#include "game/rt560e/game/script/script_manager.h"

namespace {

struct Command {
    int32_t opcode;
    std::vector<int32_t> widths;
};

std::vector<Command> Commands() {
    constexpr int32_t ub = 1, sb = 1, uw = 2, sw = 2, ud = 4, sd = 4, t24 = 3, t24s = 3;
    constexpr int32_t b100 = 1, w10 = 2, w100 = 2, d10 = 4, d256 = 4, d1000 = 4, rate = 2, inv = 2;
    std::vector<Command> commands;
#define ZANT_BENCH_ENTRY(opcode, handler, ...) commands.push_back({opcode, {__VA_ARGS__}});
    ZANT_SCRIPT_COMMAND_LIST(ZANT_BENCH_ENTRY)
#undef ZANT_BENCH_ENTRY
    (void)ub, (void)sb, (void)uw, (void)sw, (void)ud, (void)sd, (void)t24, (void)t24s, (void)b100;
    (void)w10, (void)w100, (void)d10, (void)d256, (void)d1000, (void)rate, (void)inv;
    return commands;
}

bool ReadsItsOwnTail(int32_t opcode) {
    return opcode == 0x0104 || opcode == 0x0106 || opcode == 0x0140 || opcode == 0x1400 || opcode == 0x1410 ||
           opcode == 0x6e20;
}

constexpr int32_t kRoots = 256;
constexpr int32_t kCommandsPerScript = 64;

// One script per root, each starting at its own place in the list.
std::vector<std::vector<uint8_t>> BuildScripts(const std::vector<Command>& commands) {
    std::vector<const Command*> fixed;
    for (const Command& command : commands) {
        if (!ReadsItsOwnTail(command.opcode)) fixed.push_back(&command);
    }
    std::vector<std::vector<uint8_t>> scripts(kRoots);
    for (int32_t root = 0; root < kRoots; ++root) {
        std::vector<uint8_t>& code = scripts[root];
        for (int32_t i = 0; i < kCommandsPerScript; ++i) {
            const Command& command = *fixed[(root * 7 + i) % fixed.size()];
            code.push_back(static_cast<uint8_t>(command.opcode >> 8));
            code.push_back(static_cast<uint8_t>(command.opcode));
            for (size_t k = 0; k < command.widths.size(); ++k) {
                if ((i + k) % 2 == 0) {
                    code.insert(code.end(), {1, 0x11, 0x27});  // register 0
                } else {
                    code.push_back(0);
                    for (int32_t b = 0; b < command.widths[k]; ++b) code.push_back(static_cast<uint8_t>(3 + b));
                }
            }
        }
        code.push_back(0);
    }
    return scripts;
}

// ---- the peer

using PeerHandler = int32_t (*)(const int64_t* operands, int32_t count);
int32_t PeerNop(const int64_t*, int32_t) { return 1; }

struct PeerEntry {
    PeerHandler handler;
    int8_t count;
    int8_t widths[14];
};

struct PeerWork {
    const uint8_t* cursor;
    const uint8_t* end;
    float registers[16];
};

int64_t PeerDecodeScript(const std::array<PeerEntry, 65536>& table, PeerWork& work) {
    int64_t decoded = 0;
    while (work.cursor < work.end && *work.cursor != 0) {
        if (work.end - work.cursor < 2) break;
        const PeerEntry& entry = table[work.cursor[0] << 8 | work.cursor[1]];
        work.cursor += 2;
        if (entry.handler == nullptr) break;
        int64_t operands[14];
        bool ok = true;
        for (int32_t i = 0; i < entry.count && ok; ++i) {
            if (work.cursor >= work.end) {
                ok = false;
                break;
            }
            const uint8_t flag = *work.cursor++;
            if (flag != 0) {
                if (work.end - work.cursor < 2) {
                    ok = false;
                    break;
                }
                const int16_t id = static_cast<int16_t>(work.cursor[0] | work.cursor[1] << 8);
                work.cursor += 2;
                operands[i] = id >= 10001 && id <= 10016 ? static_cast<int64_t>(work.registers[id - 10001]) : 0;
            } else {
                const int32_t width = entry.widths[i];
                if (work.end - work.cursor < width) {
                    ok = false;
                    break;
                }
                uint32_t value = 0;
                for (int32_t b = 0; b < width; ++b) value |= static_cast<uint32_t>(work.cursor[b]) << (8 * b);
                work.cursor += width;
                operands[i] = value;
            }
        }
        if (!ok) break;
        ++decoded;
        if (entry.handler(operands, entry.count) == 0) break;
    }
    return decoded;
}

void BM_DecodeWith256Roots(benchmark::State& state) {
    const std::vector<Command> commands = Commands();
    const std::vector<std::vector<uint8_t>> scripts = BuildScripts(commands);

    static std::array<PeerEntry, 65536> peerTable{};
    for (const Command& command : commands) {
        PeerEntry& entry = peerTable[command.opcode];
        entry.handler = PeerNop;
        entry.count = static_cast<int8_t>(command.widths.size());
        for (size_t k = 0; k < command.widths.size(); ++k) entry.widths[k] = static_cast<int8_t>(command.widths[k]);
    }

    std::vector<clsScriptWork> works(kRoots);
    for (clsScriptWork& work : works) {
        work.mInit(nullptr, nullptr);
        work.Registers[0] = 2.5f;
    }
    int64_t ourCommands = 0;
    int64_t peerCommands = 0;

    auto project = [&]() {
        int64_t decoded = 0;
        for (int32_t root = 0; root < kRoots; ++root) {
            clsScriptWork& work = works[root];
            work.Cursor = const_cast<uint8_t*>(scripts[root].data());
            work.CodeEnd = scripts[root].data() + scripts[root].size();
            int32_t ended = 0;
            while (script.mDecoder.mDecode(&ended, &work) != 0) ++decoded;
        }
        ourCommands = decoded;
        return decoded == int64_t{kRoots} * kCommandsPerScript;
    };
    auto peer = [&]() {
        int64_t decoded = 0;
        for (int32_t root = 0; root < kRoots; ++root) {
            PeerWork work{scripts[root].data(), scripts[root].data() + scripts[root].size(), {2.5f}};
            decoded += PeerDecodeScript(peerTable, work);
        }
        peerCommands = decoded;
        benchmark::DoNotOptimize(decoded);
        return decoded == int64_t{kRoots} * kCommandsPerScript;
    };
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, project, peer);
    const double perPass = medians.project;
    state.counters["commands_per_s"] = perPass > 0 ? static_cast<double>(ourCommands) / perPass : 0;
    state.counters["peer_commands_per_s"] =
        medians.peer > 0 ? static_cast<double>(peerCommands) / medians.peer : 0;
    // The share of a 60 Hz frame that one pass of 256 roots (64 commands
    // each) takes.
    state.counters["frame_share"] = perPass / (1.0 / 60.0);
    state.counters["ratio"] = medians.ratio();
}
BENCHMARK(BM_DecodeWith256Roots)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
