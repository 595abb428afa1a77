// The main of the benchmarks that bring the game's engine up: every case and
// repetition runs on the one engine, which is taken down after the last.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

namespace game_engine_bench {

GameEngine*& RunEngine() {
    static GameEngine* engine = nullptr;
    return engine;
}

}  // namespace game_engine_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    delete game_engine_bench::RunEngine();
    game_engine_bench::RunEngine() = nullptr;
    benchmark::Shutdown();
    return 0;
}
