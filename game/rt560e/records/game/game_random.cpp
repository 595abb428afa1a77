#include "game/rt560e/records/game/game_random.h"

#include <cstdlib>

#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/input/input_script.h"

namespace {

// The modulus of the components: 2^32 - 1, not 2^32.
constexpr uint64_t kComponentModulus = 0xffffffffull;
constexpr uint64_t kMultiplier = 877;
constexpr uint64_t kIncrement = 57377;

stcRandState g_Rand{};
RandClock g_RandClock = nullptr;

uint64_t Now() { return static_cast<uint64_t>(g_RandClock ? g_RandClock() : tovGetTimeMicroseconds()); }

// The three-call rotation both generators share: each call refreshes two of
// the three components (the first call after seeding 1 and 3, the second 1
// and 2, the third 2 and 3) and answers their sum.
template <class Refresh>
uint64_t RotateComponents(uint64_t& turn, uint64_t (&part)[3], Refresh refresh) {
    turn = turn + 1 > 2 ? 0 : turn + 1;
    if (turn != 0) part[0] = refresh();
    if (turn != 1) part[1] = refresh();
    if (turn != 2) part[2] = refresh();
    return part[0] + part[1] + part[2];
}

// Three chained steps x := x * 877 + 57377 from the seed fill the components;
// the last x becomes the fixed generator's state word.
void Seed(uint32_t seed, uint64_t (&part)[3], uint64_t& turn) {
    uint64_t x = seed;
    for (uint64_t& component : part) {
        x = x * kMultiplier + kIncrement;
        component = x % kComponentModulus;
    }
    g_Rand.fixedState = x;
    turn = 0;
}

stcRandScript* g_RandScript = nullptr;

// A test's script answers in place of the generator (whose state has moved
// on all the same, so that a test sees the draw order it would see in play).
uint64_t Scripted(int32_t n, uint64_t drawn) {
    stcRandScript* script = g_RandScript;
    if (script == nullptr) return drawn;
    if (script->askedCount < stcRandScript::kAskedCapacity) script->asked[script->askedCount] = n;
    ++script->askedCount;
    if (script->used >= script->count) return drawn;
    const int32_t value = script->values[script->used++];
    return static_cast<uint64_t>(static_cast<uint32_t>(value));
}

}  // namespace

int32_t gRand(int32_t n) {
    const uint64_t sum = RotateComponents(g_Rand.clockTurn, g_Rand.clockPart, [] {
        g_Rand.clockState = g_Rand.clockState * kMultiplier + Now();
        return g_Rand.clockState % kComponentModulus;
    });
    // |n| taken without overflow, so that the lowest int is a range too.
    const uint64_t range = n < 0 ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    const uint64_t drawn = Scripted(n, sum);
    if (range == 0) return 0;
    return static_cast<int32_t>(drawn % range);
}

void gSeedRand(uint32_t seed) { Seed(seed, g_Rand.clockPart, g_Rand.clockTurn); }

uint32_t gRandFixed(uint32_t n) {
    const uint64_t sum = RotateComponents(g_Rand.fixedTurn, g_Rand.fixedPart, [] {
        g_Rand.fixedState = g_Rand.fixedState * kMultiplier + kIncrement;
        return g_Rand.fixedState % kComponentModulus;
    });
    if (n == 0) return 0;
    return static_cast<uint32_t>(sum % n);
}

void gSeedRandFixed(uint32_t seed) { Seed(seed, g_Rand.fixedPart, g_Rand.fixedTurn); }

uint32_t gRandClock(uint32_t n) {
    if (n == 0) return 0;
    g_Rand.clockState = Now() + g_Rand.clockState * kMultiplier;
    return static_cast<uint32_t>(g_Rand.clockState % n);
}

uint32_t gRandFixedStep(uint32_t n) {
    g_Rand.fixedState = g_Rand.fixedState * kMultiplier + kIncrement;
    if (n == 0) return 0;
    return static_cast<uint32_t>(g_Rand.fixedState % n);
}

void gSetRandClock(RandClock clock) { g_RandClock = clock; }

void gSeedRandForRun(int64_t clockMicroseconds) {
    uint32_t seed = static_cast<uint32_t>(clockMicroseconds);
    if (platform::input::InputScriptActive()) {
        seed = platform::input::InputScriptSeed();
        g_RandClock = &platform::input::InputScriptClock;
        // The chain of the draws before (while the start-up loaded, over as
        // many frames as it took) is dropped too.
        g_Rand = stcRandState{};
    }
    std::srand(seed);
    gSeedRand(seed);
}

stcRandState gGetRandState() { return g_Rand; }

void gSetRandState(const stcRandState& state) {
    g_Rand = state;
    g_Rand.clockTurn %= 3;
    g_Rand.fixedTurn %= 3;
}


void gSetRandScript(stcRandScript* script) { g_RandScript = script; }
