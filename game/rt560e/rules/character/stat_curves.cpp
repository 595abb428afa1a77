/*
 * Computes the piecewise linear curves and percentages of the battle formulas, and rolls whether a
 * plain attack's status lands. In that roll immunity or the level gap can refuse first, a passive
 * skill can then force success, and otherwise the attacker's power less the target's resistances
 * and a last stat roll decide.
 */
#include "game/rt560e/rules/character/stat_curves.h"

#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/records/game/game_random.h"

namespace {

constexpr int32_t kImmunityBits = 23;
constexpr int32_t kPlainStatusCount = 5;
constexpr int32_t kResistStat = 7;

using passive::Val;

}  // namespace

// Each piece starts at the value where the one before ends, so the curve has no jumps: 500 gives
// 120, 2000 gives 195 and 2080 gives 196.
int64_t gStatCurveA(int32_t x) {
    const int64_t v = x;
    if (v <= 100) return 100;
    if (v <= 500) return 100 + (v - 100) / 20;
    if (v <= 2000) return 120 + (v - 500) / 20;
    return 195 + (v - 2000) / 80;
}

// The pieces meet at 200, 400 and 700, for x of 100, 500 and 2000.
int64_t gStatCurveB(int32_t x) {
    const int64_t v = x;
    if (v <= 100) return v + 100;
    if (v <= 500) return 200 + (v - 100) / 2;
    if (v <= 2000) return 400 + (v - 500) / 5;
    return 700 + (v - 2000) / 10;
}

int32_t gStatResistPercent(int64_t x) {
    static constexpr int64_t kThresholds[] = {100, 500, 1000, 5000, 10000, 100000, 1000000, 10000000};
    int32_t percent = 5;
    for (int64_t threshold : kThresholds) {
        // A value equal to a threshold belongs to the next band: 99 gives 5, 100 gives 10.
        if (x < threshold) return percent;
        percent += 5;
    }
    return 40;
}

// The range test comes first so that the shift never sees a negative or too large count.
bool stcCharaRecord::mIsImmune(int32_t i) const { return i >= 0 && i < kImmunityBits && (classValue >> i & 1u) != 0; }

int64_t stcCharaRecord::mGetLowHpBonus(int64_t hpValue) const {
    const int64_t b = Val(*this, 696);
    if (b == 0) return 0;
    const int64_t m = stat[0];
    // An hpValue of 0 stands for full HP, so it earns no bonus. With a maximum of 100 the limits
    // are 33 and 66: 32 gives twice the bonus, 65 gives it once, 66 nothing.
    const int64_t h = hpValue != 0 ? hpValue : m;
    if (h < m / 3) return 2 * b;
    if (h < m / 3 * 2) return b;
    return 0;
}

bool gRollStatusInfliction(int32_t i, const stcCharaRecord* attacker, const stcCharaRecord* target, int64_t resist,
                           int32_t side) {
    // Only the five plain-attack statuses have power and resistance entries.
    if (attacker == nullptr || target == nullptr || i < 0 || i >= kPlainStatusCount) return false;
    const stcCharaRecord& ra = *attacker;
    const stcCharaRecord& rt = *target;
    if (rt.mIsImmune(i) || gHasPassiveSkill(&rt, 384)) return false;

    // Only a target of higher level gains from the gap: level 300 against 100 gives 20, a 20
    // percent refusal. The cap of 50 leaves even the weakest attacker a chance.
    int64_t gap = (static_cast<int64_t>(rt.level) - ra.level) / 10;
    if (gap < 0) gap = 0;
    if (gap > 50) gap = 50;
    if (gRand(100) < gap) return false;

    // Skips the chance and the stat resistance, but the level gap above can still have refused.
    if (side == 2 && gHasPassiveSkill(&ra, i + 395)) return true;

    int64_t c = ra.derived[i] + Val(ra, i + 261);
    // The general power counts only when the status already has power of its own: 30 + 10 + 5 less
    // resistances of 15 leaves a chance of 30.
    if (c > 0) c += Val(ra, 266);
    c -= Val(rt, i + 281) + Val(rt, 286) + resist + rt.derived[i + 20];
    if (c > 100) c = 100;
    // The draw is made even when the chance is 0, so the random sequence advances all the same.
    if (gRand(100) >= (c > 0 ? c : 0)) return false;
    return gRand(100) >= gStatResistPercent(rt.stat[kResistStat]);
}
