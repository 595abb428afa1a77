// The start-up constants: sine/cosine tables and the identity matrix and
// quaternion.
#include <gtest/gtest.h>

#include <cmath>

#include "core/mtx/mathutl.h"

namespace Zant::Core {
namespace {

// Kept in double so that the reference angles are much finer than the float entries they are
// compared with.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The tables must be filled before anything reads them. SetUpTestSuite runs once ahead of the
// fixture's first test, and the tests then only read.
class SinCosTables : public testing::Test {
protected:
    static void SetUpTestSuite() { InitSinCosTables(); }
};

struct Table {
    const char* name;
    const float* values;
    int size;
    double degreesPerEntry;
    // This type selects the double overloads of std::sin and std::cos in the list below.
    double (*function)(double);
    float mirror;  // sin(-x) = -sin(x), cos(-x) = cos(x)
};

const Table kTables[] = {
    {"sin 360", g_SinTable360, kSinCosTable360Size, 1.0, std::sin, -1.0f},
    {"cos 360", g_CosTable360, kSinCosTable360Size, 1.0, std::cos, 1.0f},
    {"sin 3600", g_SinTable3600, kSinCosTable3600Size, 0.1, std::sin, -1.0f},
    {"cos 3600", g_CosTable3600, kSinCosTable3600Size, 0.1, std::cos, 1.0f},
};

TEST_F(SinCosTables, EveryEntryHoldsItsAngle) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        for (int i = 0; i < table.size; ++i) {
            double expected = table.function(i * table.degreesPerEntry * kRadiansPerDegree);
            // The assertion ends the test at the first wrong entry, so a badly filled table does
            // not print a failure for each of its entries.
            ASSERT_NEAR(expected, table.values[i], 1e-6) << "entry " << i;
        }
    }
}

// The index is the angle in steps: 90 in the whole-degree tables and 900 in the tenth-degree ones
// both mean 90 degrees.
TEST_F(SinCosTables, QuarterTurns) {
    EXPECT_FLOAT_EQ(0.0f, g_SinTable360[0]);
    EXPECT_FLOAT_EQ(1.0f, g_SinTable360[90]);
    EXPECT_FLOAT_EQ(-1.0f, g_SinTable360[270]);
    EXPECT_FLOAT_EQ(1.0f, g_CosTable360[0]);
    EXPECT_FLOAT_EQ(-1.0f, g_CosTable360[180]);
    EXPECT_FLOAT_EQ(1.0f, g_SinTable3600[900]);
    EXPECT_FLOAT_EQ(-1.0f, g_CosTable3600[1800]);
}

// The last entry sits one step before a full turn: it mirrors entry 1.
TEST_F(SinCosTables, LastEntryMeetsTheFirstAcrossTheFullTurn) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        // For whole degrees, sin(359) = -sin(1), about -0.01745. A sine table that ran on to the
        // full turn would end in 0 and fail.
        EXPECT_NEAR(table.mirror * table.values[1], table.values[table.size - 1], 1e-6f);
    }
}

// The Init calls come first because the getters copy out what those calls fill in. Both targets
// start as zeros, so the ones found later must come from the copy. Each getter returns its own
// argument, which lets a call be used inside an expression.
TEST(IdentityConstants, FilledAtStartUpAndCopiedOut) {
    InitIdentityMatrix();
    InitIdentityQuaternion();

    CMatrix44 matrix = {};
    CMatrix44& returned = GetIdentityMatrix(matrix);
    EXPECT_EQ(&matrix, &returned);
    for (int r = 0; r < 4; ++r) {
        const CVector4& row = matrix.row[r];
        EXPECT_EQ(r == 0 ? 1.0f : 0.0f, row.x) << "row " << r;
        EXPECT_EQ(r == 1 ? 1.0f : 0.0f, row.y) << "row " << r;
        EXPECT_EQ(r == 2 ? 1.0f : 0.0f, row.z) << "row " << r;
        EXPECT_EQ(r == 3 ? 1.0f : 0.0f, row.w) << "row " << r;
    }

    CVector4 quaternion = {};
    CVector4& returnedQuaternion = GetIdentityQuaternion(quaternion);
    EXPECT_EQ(&quaternion, &returnedQuaternion);
    EXPECT_EQ(0.0f, quaternion.x);
    EXPECT_EQ(0.0f, quaternion.y);
    EXPECT_EQ(0.0f, quaternion.z);
    EXPECT_EQ(1.0f, quaternion.w);
}

}  // namespace
}  // namespace Zant::Core
