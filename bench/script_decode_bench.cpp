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
//
// A second benchmark runs the control flow of the scripts: 256 roots each
// run a 16-pass loop of register arithmetic and an IF of three conditions
// (AND before OR) over registers and the loop counter. Its peer is a switch
// over the same five opcodes written by hand, with the same results.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_manager.h"

namespace {

// One entry of the command list: the opcode and the byte width of each operand, in reading order.
// A command without operands keeps an empty `widths`.
struct Command {
    int32_t opcode;
    std::vector<int32_t> widths;
};

std::vector<Command> Commands() {
    // The command list names each operand by its kind, so these constants turn a kind into its
    // width in bytes when the macro pastes it into the braces. A kind used by the list but not
    // declared here fails to compile, and the casts to void below keep kinds the list does not use
    // from raising warnings.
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
    // These opcodes are kept out of the mix because a list of fixed widths does not describe their
    // operands. 0x0140, the IF, for example, carries a count and then that many conditions.
    return opcode == 0x0104 || opcode == 0x0106 || opcode == 0x0140 || opcode == 0x1400 || opcode == 0x1410 ||
           opcode == 0x6e20;
}

// Commands that end, wait, yield or move the cursor: not part of the
// straight-line mix (the control-flow benchmark runs the loops).
bool LeavesTheLine(int32_t opcode) {
    switch (opcode) {
        case 0x0108:  // end
        case 0x0118:
        case 0x01a0:  // reset all: ends
        case 0x0150:  // loops
        case 0x0158:
        case 0x0a00:  // frame wait (a positive count yields)
        case 0x0a10:  // flag waits
        case 0x0a14:
        case 0x0a30:  // button wait
        case 0x1e20:  // yielding press
            return true;
        default: return false;
    }
}

constexpr int32_t kRoots = 256;
constexpr int32_t kCommandsPerScript = 64;

// One script per root, each starting at its own place in the list.
std::vector<std::vector<uint8_t>> BuildScripts(const std::vector<Command>& commands) {
    // Points into `commands`, which must stay alive and unresized while the scripts are built.
    std::vector<const Command*> fixed;
    for (const Command& command : commands) {
        if (!ReadsItsOwnTail(command.opcode) && !LeavesTheLine(command.opcode)) fixed.push_back(&command);
    }
    std::vector<std::vector<uint8_t>> scripts(kRoots);
    for (int32_t root = 0; root < kRoots; ++root) {
        std::vector<uint8_t>& code = scripts[root];
        for (int32_t i = 0; i < kCommandsPerScript; ++i) {
            // Neighbouring roots start seven commands apart and wrap at the end of the list: root
            // 2 begins with fixed[14], then fixed[15], each index taken modulo the list's size.
            const Command& command = *fixed[(root * 7 + i) % fixed.size()];
            // The opcode goes high byte first, while the operands after it are low byte first.
            code.push_back(static_cast<uint8_t>(command.opcode >> 8));
            code.push_back(static_cast<uint8_t>(command.opcode));
            for (size_t k = 0; k < command.widths.size(); ++k) {
                // Register and immediate alternate along the operands and from command to command.
                // Command 0 reads a register first and an immediate second, command 1 the reverse.
                // The register operand is flag 1 and the id 0x2711, which is 10001.
                if ((i + k) % 2 == 0) {
                    code.insert(code.end(), {1, 0x11, 0x27});  // register 0
                } else {
                    code.push_back(0);
                    // The bytes count up from 3, so a width of 2 gives 0x0403 (1027) and a width
                    // of 4 gives 0x06050403.
                    for (int32_t b = 0; b < command.widths[k]; ++b) code.push_back(static_cast<uint8_t>(3 + b));
                }
            }
        }
        // A zero where the next opcode's high byte would stand ends the script.
        code.push_back(0);
    }
    return scripts;
}

// ---- the peer

using PeerHandler = int32_t (*)(const int64_t* operands, int32_t count);
// Returning 1 keeps the decode loop going, as 0 would end the script. The handler does no work, so
// the peer's time is the table lookup, the operand reads and the indirect call.
int32_t PeerNop(const int64_t*, int32_t) { return 1; }

// A null handler marks an opcode that is not in the list. `count` must not pass 14, the size both
// of `widths` and of the operand array in PeerDecodeScript.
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

// Runs one script from the work's cursor to its terminator and returns the number of commands
// whose handler was called. A truncated command or an unknown opcode ends the run without being
// counted.
int64_t PeerDecodeScript(const std::array<PeerEntry, 65536>& table, PeerWork& work) {
    int64_t decoded = 0;
    while (work.cursor < work.end && *work.cursor != 0) {
        if (work.end - work.cursor < 2) break;
        const PeerEntry& entry = table[work.cursor[0] << 8 | work.cursor[1]];
        work.cursor += 2;
        // Without an entry the operand widths are unknown, so the start of the next command cannot
        // be found.
        if (entry.handler == nullptr) break;
        int64_t operands[14];
        bool ok = true;
        for (int32_t i = 0; i < entry.count && ok; ++i) {
            if (work.cursor >= work.end) {
                ok = false;
                break;
            }
            // Each operand opens with a flag byte: nonzero means a two-byte variable id follows,
            // zero means an immediate of the width in the table.
            const uint8_t flag = *work.cursor++;
            if (flag != 0) {
                if (work.end - work.cursor < 2) {
                    ok = false;
                    break;
                }
                const int16_t id = static_cast<int16_t>(work.cursor[0] | work.cursor[1] << 8);
                work.cursor += 2;
                // Ids 10001 to 10016 map to registers 0 to 15 and any other id reads as 0. The
                // cast drops the fraction, so register 0 at 2.5 gives 2.
                operands[i] = id >= 10001 && id <= 10016 ? static_cast<int64_t>(work.registers[id - 10001]) : 0;
            } else {
                const int32_t width = entry.widths[i];
                if (work.end - work.cursor < width) {
                    ok = false;
                    break;
                }
                uint32_t value = 0;
                // Assembled low byte first and not sign-extended: a single byte 0xFF becomes 255,
                // not -1.
                for (int32_t b = 0; b < width; ++b) value |= static_cast<uint32_t>(work.cursor[b]) << (8 * b);
                work.cursor += width;
                operands[i] = value;
            }
        }
        // The breaks above leave only the operand loop, so `ok` carries the failure out here,
        // before the command is counted.
        if (!ok) break;
        ++decoded;
        if (entry.handler(operands, entry.count) == 0) break;
    }
    return decoded;
}

void BM_DecodeWith256Roots(benchmark::State& state) {
    const std::vector<Command> commands = Commands();
    const std::vector<std::vector<uint8_t>> scripts = BuildScripts(commands);

    // Static because 65536 entries are too large for a usual stack. The braces zero it, which
    // leaves every opcode without a command with a null handler.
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
        // The same value the peer's register 0 gets, so both sides read 2.5 for the register
        // operands.
        work.Registers[0] = 2.5f;
    }
    int64_t ourCommands = 0;
    int64_t peerCommands = 0;

    // One pass runs every root until the decoder returns 0. It reports success only if 256 x 64 =
    // 16,384 commands were decoded, so a script that stops early does not pass as a fast one.
    auto project = [&]() {
        int64_t decoded = 0;
        for (int32_t root = 0; root < kRoots; ++root) {
            clsScriptWork& work = works[root];
            // Each pass rewinds the cursor, since decoding leaves it at the end of the script. The
            // cast is needed because the cursor is a pointer to non-const bytes and the scripts
            // are const here.
            work.Cursor = const_cast<uint8_t*>(scripts[root].data());
            work.CodeStart = scripts[root].data();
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
            // A fresh work for each root: the inner braces set register 0 to 2.5 and the other
            // fifteen to zero.
            PeerWork work{scripts[root].data(), scripts[root].data() + scripts[root].size(), {2.5f}};
            decoded += PeerDecodeScript(peerTable, work);
        }
        peerCommands = decoded;
        benchmark::DoNotOptimize(decoded);
        return decoded == int64_t{kRoots} * kCommandsPerScript;
    };
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, project, peer);
    // Seconds for one pass over all roots, so the command count of a pass divided by it is a rate.
    const double perPass = medians.project;
    state.counters["commands_per_s"] = perPass > 0 ? static_cast<double>(ourCommands) / perPass : 0;
    state.counters["peer_commands_per_s"] =
        medians.peer > 0 ? static_cast<double>(peerCommands) / medians.peer : 0;
    // The share of a 60 Hz frame that one pass of 256 roots (64 commands
    // each) takes.
    state.counters["frame_share"] = perPass / (1.0 / 60.0);
    state.counters["ratio"] = medians.ratio();
}
// With manual time the library reports the durations handed to it in place of its own measurement.
BENCHMARK(BM_DecodeWith256Roots)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- control flow: IF, loops and register arithmetic

void Le16(std::vector<uint8_t>& code, int32_t value) {
    // Low byte first, the opposite of the opcodes. Negative values keep their two's complement
    // bytes, which PeerRead16 turns back into a negative number.
    code.push_back(static_cast<uint8_t>(value));
    code.push_back(static_cast<uint8_t>(value >> 8));
}
void Le32(std::vector<uint8_t>& code, int32_t value) {
    for (int32_t b = 0; b < 4; ++b) code.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
void Var(std::vector<uint8_t>& code, int32_t id) {
    // Flag 1 marks a variable, and the id that follows is always two bytes whatever the operand's
    // width.
    code.push_back(1);
    Le16(code, id);
}
void Imm32(std::vector<uint8_t>& code, int32_t value) {
    code.push_back(0);
    Le32(code, value);
}
// CALCn: register, x, operation, y.
void Calc(std::vector<uint8_t>& code, int32_t opcode, int32_t reg, int32_t xVar, int32_t op, int32_t yImm) {
    // Appends 14 bytes: opcode (2), register with its flag (2), x as a variable (3), operation
    // with its flag (2), y as a 32-bit immediate (5). `yImm` is already scaled: 15 stands for 1.5
    // under 0x1440 (tenths) and 128 for 0.5 under 0x1442 (256ths).
    code.push_back(static_cast<uint8_t>(opcode >> 8));
    code.push_back(static_cast<uint8_t>(opcode));
    code.push_back(0);
    code.push_back(static_cast<uint8_t>(reg));
    Var(code, xVar);
    code.push_back(0);
    code.push_back(static_cast<uint8_t>(op));
    Imm32(code, yImm);
}

// LOOP 0..15 { r1 += 1.5; IF (r1 > 10 AND counter != 3) OR r2 == 0 { r2 += 0.5 }; r3 = counter rem 3 }
std::vector<uint8_t> ControlScript(int32_t root) {
    // LOOP with two immediates, first 0 and last 15. The last value is included, which makes the
    // 16 passes.
    std::vector<uint8_t> code = {0x01, 0x50, 0};
    Le16(code, 0);
    code.push_back(0);
    Le16(code, 15);
    // The step is 1.5, 1.6 or 1.7 by root, so the r1 condition does not come true on the same r1
    // values in every script.
    Calc(code, 0x1440, 1, 10001, 0, 15 + root % 3);
    // The IF's body is built apart because its length goes into the skip field ahead of it.
    std::vector<uint8_t> block;
    Calc(block, 0x1442, 2, 10002, 0, 128);
    std::vector<uint8_t> list = {3};
    // Each row holds left flag, left value, comparison, right flag and right value. Comparison 12
    // is greater, 15 not equal and 10 equal; id 10100 is the loop counter.
    const int32_t conds[3][5] = {{1, 10001, 12, 0, 10}, {1, 10100, 15, 0, 3}, {1, 10002, 10, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        list.push_back(static_cast<uint8_t>(conds[i][0]));
        Le16(list, conds[i][1]);
        list.push_back(static_cast<uint8_t>(conds[i][2]));
        list.push_back(static_cast<uint8_t>(conds[i][3]));
        Le16(list, conds[i][4]);
        // Connectors stand only between conditions: 20 (AND) after the first, 21 (OR) after the
        // second, none after the last.
        if (i < 2) list.push_back(i == 0 ? 20 : 21);
    }
    code.push_back(0x01);
    code.push_back(0x40);
    // The distance is counted from just behind this field to the end of the body. Here that is 24
    // bytes of list (a count, three conditions of 7 and two connectors) and 14 of body, 38 in all.
    Le16(code, static_cast<int32_t>(list.size() + block.size()));
    code.insert(code.end(), list.begin(), list.end());
    code.insert(code.end(), block.begin(), block.end());
    // r3 = counter rem 3: operation 4 with 30, which is 3 in tenths.
    Calc(code, 0x1440, 3, 10100, 4, 30);
    code.push_back(0x01);
    code.push_back(0x58);
    code.push_back(0);
    return code;
}

// The peer: a switch over LOOP, LOOP_END, IF, CALC10 and CALC256.
struct PeerControlWork {
    // The cursor moves back to `loopStart`, the first byte after LOOP's operands, while passes
    // remain. There is one loop state and no stack, so loops cannot nest here.
    const uint8_t* cursor;
    const uint8_t* end;
    float registers[16];
    int16_t counter, limit;
    const uint8_t* loopStart;
    bool inLoop;
};

int32_t PeerRead16(const uint8_t*& p) {
    // The cast to int16_t brings back the sign. The caller must have two bytes left, as no end is
    // checked here.
    const int32_t v = static_cast<int16_t>(p[0] | p[1] << 8);
    p += 2;
    return v;
}
int32_t PeerRead32(const uint8_t*& p) {
    // Each byte is widened to unsigned before its shift so that a high bit in the top byte does
    // not overflow a signed int.
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    p += 4;
    return v;
}
float PeerVar(const PeerControlWork& w, int32_t id) {
    if (id >= 10001 && id <= 10016) return w.registers[id - 10001];
    // The counter reads as 0 once the loop has ended, even though the field keeps its last value.
    if (id == 10100) return w.inLoop ? w.counter : 0.0f;
    return 0.0f;
}
// A d-kind operand scaled by s: an immediate, or a variable times s.
int32_t PeerScaled(const PeerControlWork& w, const uint8_t*& p, int32_t s) {
    // An immediate is stored scaled already and is taken as it is. A variable is multiplied and
    // cut to an integer: 1.5 with s = 10 gives 15.
    if (*p++ == 0) return PeerRead32(p);
    return static_cast<int32_t>(static_cast<double>(PeerVar(w, PeerRead16(p))) * s);
}

// Interprets one control script and returns the number of commands met. `p` is a reference to the
// work's cursor, so the read helpers and the jumps move the cursor itself.
int64_t PeerRunControl(PeerControlWork& w) {
    int64_t decoded = 0;
    const uint8_t*& p = w.cursor;
    while (p < w.end && *p != 0) {
        const int32_t opcode = p[0] << 8 | p[1];
        p += 2;
        ++decoded;
        switch (opcode) {
            case 0x0150: {
                p += 1;
                const int32_t first = PeerRead16(p);
                p += 1;
                const int32_t last = PeerRead16(p);
                // A negative start becomes 0 and a limit below the start is raised to it. The body
                // runs before LOOP_END tests the counter, so it runs at least once.
                w.counter = static_cast<int16_t>(first < 0 ? 0 : first);
                w.limit = static_cast<int16_t>(last < w.counter ? w.counter : last);
                w.loopStart = p;
                w.inLoop = true;
                break;
            }
            case 0x0158:
                // With a limit of 15 the jump back happens 15 times after the first pass. The
                // sixteenth arrival clears `inLoop` and falls through to the next command.
                if (w.inLoop && w.counter < w.limit) {
                    ++w.counter;
                    p = w.loopStart;
                } else {
                    w.inLoop = false;
                }
                break;
            case 0x1440:
            case 0x1442: {
                const int32_t s = opcode == 0x1440 ? 10 : 256;
                p += 1;
                const int32_t reg = *p++;
                const int32_t x = PeerScaled(w, p, s);
                p += 1;
                const int32_t op = *p++;
                const int32_t y = PeerScaled(w, p, s);
                float r = 0;
                // Both operands are scaled integers, so x = 15 and y = 15 in tenths add up to 3.0.
                if (op == 0) r = static_cast<float>(x) / s + static_cast<float>(y) / s;
                if (op == 4) {
                    const int32_t d = y / s;
                    // A divisor that is zero after the division by s leaves the switch with the
                    // register unchanged. Otherwise counter 4 gives x = 40, and with y = 30 the
                    // result is 4 % 3 = 1.
                    if (d == 0) break;
                    r = static_cast<float>((x / s) % d);
                }
                // The script numbers registers from 1, the array from 0. A number outside 1 to 16
                // discards the result.
                if (reg >= 1 && reg <= 16) w.registers[reg - 1] = r;
                break;
            }
            case 0x0140: {
                const int32_t skip = PeerRead16(p);
                // Must be taken right after the skip field is read and before the condition list
                // moves `p`.
                const uint8_t* target = p + skip;
                const int32_t n = static_cast<int8_t>(*p++);
                bool any = false, term = true;
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t lf = *p++;
                    const int32_t lv = PeerRead16(p);
                    const int32_t code = *p++;
                    const int32_t rf = *p++;
                    const int32_t rv = PeerRead16(p);
                    // Both sides are compared as 16-bit integers with fractions cut off. So r1 =
                    // 10.5 does not pass r1 > 10, and with steps of 1.5 the eighth pass, at 12, is
                    // the first that does.
                    const int16_t l = static_cast<int16_t>(lf != 0 ? static_cast<int32_t>(PeerVar(w, lv)) : lv);
                    const int16_t r = static_cast<int16_t>(rf != 0 ? static_cast<int32_t>(PeerVar(w, rv)) : rv);
                    const bool c = code == 10 ? l == r : code == 11 ? l < r : code == 12 ? l > r : code == 13 ? l <= r
                                 : code == 14 ? l >= r : code == 15 ? l != r : false;
                    // `term` gathers the current AND group. An OR folds it into `any` and starts a
                    // new group. All conditions are read even when the outcome is settled, because
                    // the cursor has to reach the body behind them.
                    term = term && c;
                    if (i + 1 < n && *p++ == 21) {
                        any = any || term;
                        term = true;
                    }
                }
                // The last group has no OR after it and is joined here. On root 0's second pass r1
                // = 3 fails its group, but r2 = 0.5 is cut to 0 and equals 0, so the body runs. An
                // empty list counts as false.
                if (!(n > 0 && (any || term))) p = target;
                break;
            }
            default: return decoded;
        }
    }
    return decoded;
}

void BM_ControlFlowWith256Roots(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> scripts(kRoots);
    for (int32_t root = 0; root < kRoots; ++root) scripts[root] = ControlScript(root);
    std::vector<clsScriptWork> works(kRoots);
    std::vector<PeerControlWork> peers(kRoots);
    int64_t ourCommands = 0, peerCommands = 0;

    auto project = [&]() {
        int64_t decoded = 0;
        for (int32_t root = 0; root < kRoots; ++root) {
            clsScriptWork& work = works[root];
            // Done on every run, unlike in the decode benchmark, because this script adds to its
            // own registers and each run has to start from the same values as the peer's.
            work.mInit(nullptr, nullptr);
            work.Cursor = scripts[root].data();
            work.CodeStart = scripts[root].data();
            work.CodeEnd = scripts[root].data() + scripts[root].size();
            int32_t ended = 0;
            while (script.mDecoder.mDecode(&ended, &work) != 0) ++decoded;
        }
        ourCommands = decoded;
        return true;
    };
    auto peer = [&]() {
        int64_t decoded = 0;
        for (int32_t root = 0; root < kRoots; ++root) {
            PeerControlWork& w = peers[root];
            // Replaces the whole work, so registers, counter and loop state start at zero again.
            w = PeerControlWork{scripts[root].data(), scripts[root].data() + scripts[root].size(), {}, 0, 0,
                                nullptr, false};
            decoded += PeerRunControl(w);
        }
        peerCommands = decoded;
        benchmark::DoNotOptimize(decoded);
        return true;
    };
    const bench::TurnMedians medians = bench::TimeOperationsByTurns(state, project, peer);
    // Both ran the same commands to the same registers.
    for (int32_t root = 0; root < kRoots; ++root) {
        // The script writes only registers 1 to 3. They are compared for exact equality, so the
        // peer has to cut and round at the same steps as the interpreter.
        for (int32_t r = 0; r < 3; ++r) {
            if (works[root].Registers[r] != peers[root].registers[r]) {
                state.SkipWithError("the peer's registers differ from the interpreter's");
                return;
            }
        }
    }
    // Equal registers do not prove equal work, so the counts from each side's last run are
    // compared too.
    if (ourCommands != peerCommands) state.SkipWithError("the peer decoded another number of commands");
    state.counters["commands_per_s"] = medians.project > 0 ? static_cast<double>(ourCommands) / medians.project : 0;
    state.counters["peer_commands_per_s"] =
        medians.peer > 0 ? static_cast<double>(peerCommands) / medians.peer : 0;
    state.counters["frame_share"] = medians.project / (1.0 / 60.0);
    state.counters["ratio"] = medians.ratio();
}
BENCHMARK(BM_ControlFlowWith256Roots)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
