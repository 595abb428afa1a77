/*
 * Runs one table case and checks its number within 0.0001.
 */
#include "tests/game/rt560e/field/traceobj/edge_cases.h"

TEST_P(EdgeCaseTest, GivesItsNumber) {
    const EdgeCase& c = GetParam();
    EXPECT_NEAR(c.run(), c.expected, 1e-4f) << c.name;
}
