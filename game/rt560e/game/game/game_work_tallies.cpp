/*
 * Keeps 32-bit counters in the game work's reserveA bytes from byte 28672 on; a number out of
 * range reads as 0 and is not written.
 */
#include "game/rt560e/game/game/game_work_tallies.h"

#include <cstddef>
#include <cstring>

#include "game/rt560e/game/game/game_work.h"

namespace {

constexpr size_t kTallyReserveByte = 28672;

uint8_t* TallyBytes(int32_t tally) {
    // Tally 2 starts at byte 28672 + 4 * 2 = 28680; callers check the range first.
    return g_GameWork.reserveA + kTallyReserveByte + sizeof(int32_t) * static_cast<size_t>(tally);
}

}  // namespace

int32_t gGetGameWorkTally(int32_t tally) {
    if (tally < 0 || tally >= GAME_TALLY_COUNT) return 0;
    int32_t v = 0;
    std::memcpy(&v, TallyBytes(tally), sizeof v);
    return v;
}

void gSetGameWorkTally(int32_t tally, int32_t value) {
    if (tally < 0 || tally >= GAME_TALLY_COUNT) return;
    std::memcpy(TallyBytes(tally), &value, sizeof value);
}

void gRaiseGameWorkTally(int32_t tally) {
    const int32_t n = gGetGameWorkTally(tally);
    if (n < kGameTallyCap) gSetGameWorkTally(tally, n + 1);
}

void gCountLinkCommand() { gRaiseGameWorkTally(GAME_TALLY_LINK_COMMANDS); }
