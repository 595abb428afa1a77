/*
 * The drawing functions advance one shared state, a single step per output, so each caller shifts
 * what the others get next.
 */
#include "game/wrap/tisk/common/tov_random.h"

uint64_t g_TovRandState = 1;

namespace {

constexpr uint64_t kMultiplier = 214013;
constexpr uint64_t kIncrement = 2531011;

uint32_t Step() {
    g_TovRandState = g_TovRandState * kMultiplier + kIncrement;
    // From state 1 the first step gives 2745024, below 2^32, so the first output is 0.
    return static_cast<uint32_t>(g_TovRandState >> 32);
}

}  // namespace

uint32_t tovRand(uint32_t n) {
    if (n == 0) return 0;
    return Step() % n;
}

uint32_t tovRandNext() { return Step(); }

float tovRandRange(float lo, float hi) {
    const float r = static_cast<float>(Step());
    const float scaled = (hi - lo) * r;
    return lo + scaled * 0x1p-32f;
}

uint64_t tovGetRandState() { return g_TovRandState; }

void tovSetRandState(uint64_t state) { g_TovRandState = state; }
