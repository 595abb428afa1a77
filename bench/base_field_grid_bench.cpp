// The base field's rebuild after a room is placed, against the frame budget
// of 16.6 ms: on the fixture floor (36 seats, three rooms) committee 5 is
// placed by turns at two anchors and the field objects rebuilt
// (gRebuildFieldGrid: seats refreshed, piece objects, the autotile variants,
// the seat markers). Beside it, the same rebuild of the grids written
// plainly over plain arrays: the covered seats and the variants from a
// 32 x 32 seat table. Prints the ratio and the share of the frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "bench/by_turns.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "tests/fixtures/base_layout_writer.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;

fixtures::LayoutFloor g_Floor = fixtures::MakeLayoutFloor();

void SetUpFloor() {
    gBindDataBase(&g_SeatDat, g_Floor.seats.data(), g_Floor.seats.size(), "seat.dat");
    gBindDataBase(&g_CommitteeDat, g_Floor.committees.data(), g_Floor.committees.size(), "committee.dat");
    gBindDataBase(&g_WorldPowerData, g_Floor.powers.data(), g_Floor.powers.size(), "WorldPower.dat");
    gBindDataBase(&g_AttackMapDataBase, g_Floor.shapes.data(), g_Floor.shapes.size(), "AttackMap.dat");
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 36;
    for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
    for (int32_t r = 0; r < 12; ++r) {
        g_GameWork.roster[r].mClearPairList();
        g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
        g_GameWork.roster[r].seatIndex = static_cast<int16_t>(3 * r);
    }
    g_GameWork.rosterCount = 12;
    gInitNewGameBaseLayout(&g_GameWork);
    g_GameWork.baseLayout.mPlacePiece(28, gPackLayoutCell(2, 6), 0);
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
}

// The peer: plain seats on a plain 32 x 32 table.
struct PlainSeat {
    int x, y;
    int covered;
    int group;
};
struct PlainFloor {
    PlainSeat seats[36];
    int cell[32][32];  // seat index, -1 none
    uint8_t variant[32][32];
};

void PlainRebuild(PlainFloor& floor, int anchorX, int anchorY) {
    for (PlainSeat& s : floor.seats) s.covered = s.group = 0;
    const int cells[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const auto& c : cells) {
        const int seat = floor.cell[anchorX + c[0]][anchorY + c[1]];
        if (seat >= 0) floor.seats[seat].covered = floor.seats[seat].group = 5;
    }
    static constexpr int kAround[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 32; ++y) {
            const int seat = floor.cell[x][y];
            uint32_t mask = 0;
            for (int b = 0; b < 8; ++b) {
                const int nx = x + kAround[b][0], ny = y + kAround[b][1];
                if (seat < 0 || nx < 0 || ny < 0 || nx > 31 || ny > 31) continue;
                const int other = floor.cell[nx][ny];
                if (other >= 0 && floor.seats[seat].group != 0 && floor.seats[other].group == floor.seats[seat].group)
                    mask |= 1u << b;
            }
            floor.variant[x][y] = static_cast<uint8_t>(seat < 0 ? 9 : gLayoutVariantOfMask(mask));
        }
    }
}

void RebuildAfterAPlacement(benchmark::State& state) {
    SetUpFloor();
    static PlainFloor plain;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) plain.cell[x][y] = -1;
    for (int i = 0; i < 36; ++i) {
        plain.seats[i] = {2 + i % 6, 2 + i / 6, 0, 0};
        plain.cell[plain.seats[i].x][plain.seats[i].y] = i;
    }
    int turn = 0;
    using Clock = std::chrono::steady_clock;
    const auto project = [&turn] {
        const auto start = Clock::now();
        const int32_t x = turn % 2 == 0 ? 4 : 5;
        g_GameWork.baseLayout.mPlacePiece(5, gPackLayoutCell(x, 3), 0);
        gRecalcLayoutBonuses(&g_GameWork.baseLayout);
        gRebuildFieldGrid(&g_BaseFieldObjects);
        benchmark::DoNotOptimize(g_BaseFieldObjects.grids.variant[0]);
        ++turn;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    int peerTurn = 0;
    const auto peer = [&peerTurn] {
        const auto start = Clock::now();
        PlainRebuild(plain, peerTurn % 2 == 0 ? 4 : 5, 3);
        benchmark::DoNotOptimize(plain.variant[0][0]);
        ++peerTurn;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["budget_share"] = state.counters["project_ns"] * 1e-9 / kFrameBudget;
    gClearBaseFieldObjects(&g_BaseFieldObjects);
}

}  // namespace

BENCHMARK(RebuildAfterAPlacement)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The fixture writers' library carries the tests' main as well: this
// program's own comes first.
BENCHMARK_MAIN();
