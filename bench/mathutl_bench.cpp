// The quad overlap test: quads whose bounding circles are apart should cost
// one distance comparison, far less than a pair that needs every point and
// edge test to answer.
#include <benchmark/benchmark.h>

#include "core/mtx/mathutl.h"

namespace {

using Zant::Core::CQuad;

CQuad Rect(float x0, float y0, float x1, float y1) { return {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}}; }

void RunOverlap(benchmark::State& state, const CQuad& a, const CQuad& b) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Zant::Core::QuadsOverlap(a, b));
    }
}

void BM_QuadsOverlapFarApart(benchmark::State& state) { RunOverlap(state, Rect(0, 0, 1, 1), Rect(50, 50, 51, 51)); }

// Circles overlap but the quads do not: every point and edge pair is tried.
void BM_QuadsOverlapNearMiss(benchmark::State& state) {
    RunOverlap(state, Rect(-5, 0, 5, 0.1f), Rect(-5, 1, 5, 1.1f));
}

void BM_QuadsOverlapCovering(benchmark::State& state) { RunOverlap(state, Rect(0, 0, 2, 2), Rect(1, 1, 3, 3)); }

BENCHMARK(BM_QuadsOverlapFarApart);
BENCHMARK(BM_QuadsOverlapNearMiss);
BENCHMARK(BM_QuadsOverlapCovering);

}  // namespace
