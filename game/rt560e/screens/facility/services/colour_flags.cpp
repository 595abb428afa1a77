/*
 * Maps a class id and variant to a game flag by range, and reads that flag for ownership.
 */
#include "game/rt560e/screens/facility/services/colour_flags.h"

#include "game/rt560e/records/game/game_flags.h"

namespace {

struct stcColourFlagRange {
    uint32_t firstClass, lastClass, firstVariant, lastVariant;
    int32_t base;
};
constexpr stcColourFlagRange kColourFlagRanges[] = {
    {10, 999, 1, 3, 6699},
    {1010, 1309, 6, 8, 7094},
    {2010, 2299, 6, 8, 7294},
};

}  // namespace

int32_t gGetColourFlag(uint32_t classId, uint32_t variant) {
    for (const stcColourFlagRange& r : kColourFlagRanges) {
        if (classId < r.firstClass || classId > r.lastClass) continue;
        if (variant < r.firstVariant || variant > r.lastVariant) return -1;
        // The division drops the last digit, so a family shares its flags: class 1025 with variant
        // 7 gives 7094 + 7 + 1 * 3 = 7104.
        return r.base + static_cast<int32_t>(variant + (classId - r.firstClass) / 10 * 3);
    }
    return -1;
}

int32_t gIsColourOwned(uint32_t classId, uint32_t variant) {
    const int32_t flag = gGetColourFlag(classId, variant);
    return flag < 0 ? 0 : gCheckGameFlag(flag);
}
