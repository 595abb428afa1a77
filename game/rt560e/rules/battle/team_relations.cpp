/*
 * Keeps the table of which sides oppose each other and converts directions between cells into
 * angles, quarters and packed unit steps. gSetTeamRelations rebuilds the table and
 * gAreTeamsOpposed reads it. The direction functions use no shared state and depend only on their
 * arguments.
 */
#include "game/rt560e/rules/battle/team_relations.h"

uint8_t g_TeamRelations[4][4] = {};
uint8_t g_TeamRelationMode = 0;

namespace {

struct stcRelationPair {
    uint8_t row, column;
};

constexpr stcRelationPair kMode2[] = {{0, 2}, {0, 3}, {2, 0}, {2, 3}, {3, 0}, {3, 2}};
// One-sided on purpose of the table: 2 to 0 is cleared but 0 to 2 stays opposed, and 3 to 2 is
// cleared but 2 to 3 stays. The argument order of gAreTeamsOpposed therefore matters in this mode.
constexpr stcRelationPair kMode3[] = {{1, 2}, {2, 1}, {0, 3}, {3, 0}, {2, 0}, {3, 2}};
constexpr stcRelationPair kMode4[] = {{1, 2}, {2, 1}, {0, 3}, {3, 0}, {2, 3}, {3, 2}};
constexpr stcRelationPair kMode5[] = {{1, 2}, {2, 1}, {0, 2}, {2, 0}, {0, 3}, {3, 0}, {2, 3}, {3, 2}};

template <int32_t N>
void ClearPairs(const stcRelationPair (&pairs)[N]) {
    for (const stcRelationPair& p : pairs) g_TeamRelations[p.row][p.column] = 0;
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

void gSetTeamRelations(int32_t mode) {
    // Starts again from everyone opposed, so no friendship of the previous mode survives; the
    // diagonal stays 0, as no side opposes itself.
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) g_TeamRelations[a][b] = a != b ? 1 : 0;
    switch (mode) {
        case 2: ClearPairs(kMode2); break;
        case 3: ClearPairs(kMode3); break;
        case 4: ClearPairs(kMode4); break;
        case 5: ClearPairs(kMode5); break;
        default: break;
    }
    g_TeamRelationMode = static_cast<uint8_t>(mode);
}

bool gAreTeamsOpposed(int32_t teamA, int32_t teamB) {
    if (teamA < 0 || teamA > 3 || teamB < 0 || teamB > 3) return false;
    return g_TeamRelations[teamA][teamB] != 0;
}

int32_t gGetFacingAngle(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    // The strict comparison sends ties to the z axis: distances of 3 and 3 give 180 or 0, and two
    // equal cells give 180.
    if (Abs(z0 - z1) < Abs(x0 - x1)) return x0 > x1 ? 90 : -90;
    return z0 <= z1 ? 180 : 0;
}

int32_t gGetDirectionQuarter(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (Abs(z0 - z1) < Abs(x0 - x1)) return x0 > x1 ? 1 : 3;
    return z0 <= z1 ? 2 : 0;
}

int32_t gFacingQuarter(int32_t angle) {
    // The angle is not wrapped first, so it should already lie in -179..180: -90 gives 3, but 270
    // falls through to 2.
    if (angle >= -135 && angle <= -46) return 3;
    if (angle >= 45 && angle <= 134) return 1;
    if (angle >= -45 && angle <= 44) return 0;
    return 2;
}

int32_t gQuarterToStep(int32_t quarter) {
    auto pack = [](int32_t x, int32_t z) {
        // Masking x keeps the sign bits of -1 out of the z half: (-1, 0) packs to 0x0000FFFF and
        // (0, -1) to 0xFFFF0000.
        return static_cast<int32_t>((static_cast<uint32_t>(z) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
    };
    switch (quarter) {
        case 1: return pack(1, 0);
        case 2: return pack(0, -1);
        case 3: return pack(-1, 0);
        default: return pack(0, 1);
    }
}

int32_t gQuarterToAngle(int32_t quarter) {
    switch (quarter) {
        case 1: return 90;
        case 2: return 180;
        case 3: return -90;
        default: return 0;
    }
}
