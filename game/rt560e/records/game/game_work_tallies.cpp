/*
 * Maps a tally number to a 32-bit slot in the game work's first reserve and reads, stores or
 * raises it there, with range checks before a byte offset is formed.
 */
#include "game/rt560e/records/game/game_work_tallies.h"

#include <cstddef>
#include <cstring>

#include "game/rt560e/records/game/game_work.h"

namespace {

constexpr size_t kTallyReserveByte = 28672;

// Slots are four bytes apart, so tally 3 lies at 28672 + 4 * 3 = 28684.
size_t TallyAt(int32_t tally) { return kTallyReserveByte + sizeof(int32_t) * static_cast<size_t>(tally); }

}  // namespace

int32_t gGetGameWorkTally(int32_t tally) {
    if (tally < 0 || tally >= GAME_TALLY_COUNT) return 0;
    return gGetGameWorkCount(TallyAt(tally));
}

void gSetGameWorkTally(int32_t tally, int32_t value) {
    if (tally < 0 || tally >= GAME_TALLY_COUNT) return;
    std::memcpy(g_GameWork.reserveA + TallyAt(tally), &value, sizeof value);
}

void gRaiseGameWorkTally(int32_t tally) {
    if (tally < 0 || tally >= GAME_TALLY_COUNT) return;
    gRaiseGameWorkCount(TallyAt(tally), kGameTallyCap);
}

void gRaiseGameWorkCount(size_t at, int32_t below) {
    const int32_t count = gGetGameWorkCount(at);
    // Testing before the addition stops the count exactly at the limit; a count already above it
    // is left alone.
    if (count >= below) return;
    const int32_t raised = count + 1;
    std::memcpy(g_GameWork.reserveA + at, &raised, sizeof raised);
}

void gCountLinkCommand() { gRaiseGameWorkTally(GAME_TALLY_LINK_COMMANDS); }
