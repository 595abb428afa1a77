// The presentation layer's matrix and vector operations against values
// worked out by hand: builders, products with aliased outputs, inverses,
// projections, the view matrix, and the w = 1 rule of the vector results.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_math.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// An absolute tolerance, needed because the float sine and cosine of kPi / 2 do not come out as
// exactly 1 and 0. Results that are plain copies or constants are compared with EXPECT_EQ instead.
constexpr float kTolerance = 1e-5f;

using Rows = std::vector<std::vector<float>>;

// Lets a test write a matrix in the same row notation as its expected values. `rows` must hold
// four rows of four, since the indexing is unchecked.
stcTovMatrix Matrix(const Rows& rows) {
    stcTovMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
    return m;
}

// Checks all 16 elements without stopping at the first mismatch, and prints row and column, so a
// transposed result can be recognised from the failures.
void ExpectMatrix(const stcTovMatrix& actual, const Rows& expected, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected[r][c], kTolerance) << what << " [" << r << "][" << c << "]";
}

// Compares w as well, because which w a function leaves behind is part of what these tests pin
// down.
void ExpectVector(const stcTovVector& v, float x, float y, float z, float w, const std::string& what) {
    EXPECT_NEAR(v.x, x, kTolerance) << what;
    EXPECT_NEAR(v.y, y, kTolerance) << what;
    EXPECT_NEAR(v.z, z, kTolerance) << what;
    EXPECT_NEAR(v.w, w, kTolerance) << what;
}

const Rows kIdentityRows = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// `build` is a plain function pointer. A lambda converts to one only if it captures nothing, so
// each builder creates its arguments inside its own body.
struct BuilderCase {
    const char* name;
    void (*build)(stcTovMatrix*);
    Rows expected;
};

// The layout is for row vectors: translation sits in row 3, and row 0 of a rotation about Z is (c,
// s), the image of the X axis. The frustum and ortho cases take left, right, top, bottom, near,
// far. For near 1 and far 3 the frustum depth terms are -(3 + 1) / 2 = -2 and -2 x 3 x 1 / 2 = -3;
// off centre, (2 + 0) / (2 - 0) = 1 lands in row 2.
TEST(TovMath, BuildersWriteEveryElement) {
    // a = pi/6: c = sqrt(3)/2, s = 1/2.
    const float c = std::sqrt(3.0f) / 2, s = 0.5f;
    const BuilderCase cases[] = {
        {"Identity", [](stcTovMatrix* m) { tovMatrixIdentity(m); }, kIdentityRows},
        {"Translation", [](stcTovMatrix* m) { tovMatrixTranslation(m, 5, 6, 7); },
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}},
        {"Scaling", [](stcTovMatrix* m) { tovMatrixScaling(m, 2, 3, 4); },
         {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}},
        {"RotationX", [](stcTovMatrix* m) { tovMatrixRotationX(m, kPi / 6); },
         {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}},
        {"RotationY", [](stcTovMatrix* m) { tovMatrixRotationY(m, kPi / 6); },
         {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}},
        {"RotationZ", [](stcTovMatrix* m) { tovMatrixRotationZ(m, kPi / 6); },
         {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"RotationAxisZEqualsRotationZ",
         [](stcTovMatrix* m) {
             // The length of 5 is deliberate: the result equals RotationZ only if the axis is
             // normalized first.
             const stcTovVector axis{0, 0, 5, 0};
             tovMatrixRotationAxis(m, &axis, kPi / 6);
         },
         {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"RotationAxisZeroAxis",
         [](stcTovMatrix* m) {
             // With no direction, the terms of the axis-angle formula that contain the axis vanish
             // and the cosine is left on the diagonal. The result is no rotation, but it is
             // finite.
             const stcTovVector axis{0, 0, 0, 1};
             tovMatrixRotationAxis(m, &axis, kPi / 6);
         },
         {{c, 0, 0, 0}, {0, c, 0, 0}, {0, 0, c, 0}, {0, 0, 0, 1}}},
        {"FromRows",
         [](stcTovMatrix* m) {
             // Three rows are given; the builder supplies (0, 0, 0, 1) as the last one.
             const float r0[4] = {1, 2, 3, 4}, r1[4] = {5, 6, 7, 8}, r2[4] = {9, 10, 11, 12};
             tovMatrixFromRows(m, r0, r1, r2);
         },
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}}},
        {"FrustumSymmetric", [](stcTovMatrix* m) { tovMatrixFrustum(m, -1, 1, 1, -1, 1, 3); },
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -1}, {0, 0, -3, 0}}},
        {"FrustumOffCentre", [](stcTovMatrix* m) { tovMatrixFrustum(m, 0, 2, 1, 0, 1, 3); },
         {{1, 0, 0, 0}, {0, 2, 0, 0}, {1, 1, -2, -1}, {0, 0, -3, 0}}},
        {"Ortho", [](stcTovMatrix* m) { tovMatrixOrtho(m, 0, 4, 2, 0, 1, 3); },
         {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {-1, -1, -2, 1}}},
        {"RotationPartDropsTranslationAndKeepsAZeroRow",
         [](stcTovMatrix* m) {
             // Each of the first three rows is divided by the length of its x, y and z: (3, 0, 4)
             // has length 5 and becomes (0.6, 0, 0.8). The fourth component, 9, takes no part in
             // the length and passes through unscaled. A zero row becomes the identity row, and
             // row 3 is reset.
             const stcTovMatrix in{{{3, 0, 4, 9}, {0, 0, 0, 0}, {0, 2, 0, 0}, {5, 6, 7, 1}}};
             tovMatrixRotationPart(m, &in);
         },
         {{0.6f, 0, 0.8f, 9}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}},
    };
    // Inside this loop `c` is the case and hides the cosine of the same name above.
    for (const BuilderCase& c : cases) {
        stcTovMatrix m;
        for (float& f : m.m[0]) f = 99;  // every element is written
        for (int r = 1; r < 4; ++r)
            for (float& f : m.m[r]) f = 99;
        c.build(&m);
        ExpectMatrix(m, c.expected, c.name);
    }
}

// The view axes stand in the columns. The z axis points from the target to the eye, which puts
// what the camera looks at on negative z, and row 3 holds the negated eye position measured along
// these axes.
TEST(TovMath, LookAtIsRightHandedAndMovesTheEyeToTheOrigin) {
    const stcTovVector eye{0, 0, 10, 1}, target{0, 0, 0, 1}, up{0, 1, 0, 1};
    stcTovMatrix view;
    tovMatrixLookAt(&view, &eye, &target, &up);
    ExpectMatrix(view, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}}, "down -z");
    // From the side: the eye at +x looking at the origin.
    const stcTovVector side{10, 0, 0, 1};
    // Here z is (1, 0, 0), x is up cross z = (0, 0, -1) and y stays (0, 1, 0). Read down the
    // columns, that gives the expected rows.
    tovMatrixLookAt(&view, &side, &target, &up);
    ExpectMatrix(view, {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -10, 1}}, "from +x");
    stcTovVector seen;
    // The target is the world origin, so the result is simply row 3 of the view matrix.
    tovVecTransformPoint(&seen, &target, &view);
    ExpectVector(seen, 0, 0, -10, 1, "the target lies down the negative z axis");
}

// The camera looks down negative z, so a point at depth d has z = -d and gets w = d. With near 1
// and far 512, the far point has clip z = (512 x 513 - 1024) / 511 = 512, and 512 / 512 is 1.
TEST(TovMath, FrustumMapsNearToMinusOneAndFarToPlusOne) {
    stcTovMatrix projection;
    tovMatrixFrustum(&projection, -0.48f, 0.48f, 0.272f, -0.272f, 1.0f, 512.0f);
    EXPECT_EQ(projection.m[3][3], 0.0f);
    EXPECT_EQ(projection.m[2][3], -1.0f);
    const float depths[][2] = {{-1.0f, -1.0f}, {-512.0f, 1.0f}};
    for (const auto& d : depths) {
        const stcTovVector point{0, 0, d[0], 1};
        stcTovVector clip;
        tovVecTransformPoint(&clip, &point, &projection);
        // Floats near 512 are about 3e-5 or more apart, coarser than kTolerance, hence the wider
        // margin.
        EXPECT_NEAR(clip.w, -d[0], 1e-3f);
        EXPECT_NEAR(clip.z / clip.w, d[1], 1e-4f) << d[0];
    }
}

// The output may be either operand. Writing elements straight into it would overwrite values that
// later sums still need, so the same expected product is checked for a separate output and for
// both aliased ones.
TEST(TovMath, ProductsReadBothOperandsBeforeWriting) {
    const stcTovMatrix a = Matrix({{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {1, 2, 3, 1}});
    const stcTovMatrix b = Matrix({{2, 0, 0, 1}, {0, 3, 1, 0}, {1, 0, 2, 0}, {0, 1, 0, 1}});
    // a x b worked out row by row.
    const Rows expected = {{2, 6, 2, 1}, {3, 3, 7, 0}, {9, 0, 2, 4}, {5, 7, 8, 2}};
    stcTovMatrix third;
    tovMatrixMultiply(&third, &a, &b);
    ExpectMatrix(third, expected, "into a third matrix");
    stcTovMatrix intoA = a;
    tovMatrixMultiply(&intoA, &intoA, &b);
    ExpectMatrix(intoA, expected, "into the first operand");
    stcTovMatrix intoB = b;
    tovMatrixMultiply(&intoB, &a, &intoB);
    ExpectMatrix(intoB, expected, "into the second operand");
}

// With row vectors, m becomes m x new, so the operation added last acts last on a point.
TEST(TovMath, PostMultiplyingFormsApplyTheOldMatrixFirst) {
    stcTovMatrix m;
    tovMatrixTranslation(&m, 1, 0, 0);
    // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). In the opposite order it
    // would end at (1, 0, 0).
    tovMatrixRotateZ(&m, kPi / 2);  // translate, then turn
    const stcTovVector origin{0, 0, 0, 1};
    stcTovVector out;
    tovVecTransformPoint(&out, &origin, &m);
    ExpectVector(out, 0, 1, 0, 1, "translate then rotate");

    tovMatrixIdentity(&m);
    tovMatrixScale(&m, 2, 2, 2);
    // The point goes from 1 to 2 by the scale and then gains 11, 22 and 33. Had the translations
    // been applied before the scale, x would be 2 x (1 + 11) = 24 instead of 13.
    tovMatrixTranslate(&m, 1, 2, 3);
    tovMatrixTranslateX(&m, 10);
    tovMatrixTranslateY(&m, 20);
    tovMatrixTranslateZ(&m, 30);
    const stcTovVector one{1, 1, 1, 1};
    tovVecTransformPoint(&out, &one, &m);
    ExpectVector(out, 13, 24, 35, 1, "scale then translations");

    stcTovMatrix rotated;
    const stcTovVector axis{1, 0, 0, 0};
    tovMatrixIdentity(&m);
    // This form takes its input and output separately, unlike the other ones in this test.
    // Starting from the identity, the result must equal RotationX, whose elements are checked
    // against hand values in the builder test.
    tovMatrixRotateAxis(&rotated, &m, &axis, kPi / 2);
    stcTovMatrix x;
    tovMatrixRotationX(&x, kPi / 2);
    ExpectMatrix(rotated, {{x.m[0][0], x.m[0][1], x.m[0][2], x.m[0][3]},
                           {x.m[1][0], x.m[1][1], x.m[1][2], x.m[1][3]},
                           {x.m[2][0], x.m[2][1], x.m[2][2], x.m[2][3]},
                           {x.m[3][0], x.m[3][1], x.m[3][2], x.m[3][3]}},
                 "axis X");
}

// The inverse is multiplied from the left in one check and from the right in the other, and the
// second one was computed with the output on top of its input.
TEST(TovMath, InverseUndoesRotationAndTranslationAndWorksInPlace) {
    stcTovMatrix m;
    tovMatrixRotationY(&m, 0.7f);
    tovMatrixRotateX(&m, -0.3f);
    tovMatrixTranslate(&m, 4, -5, 6);
    stcTovMatrix inverse;
    ASSERT_TRUE(tovMatrixInverse(&inverse, &m));
    stcTovMatrix product;
    tovMatrixMultiply(&product, &inverse, &m);
    ExpectMatrix(product, kIdentityRows, "inverse x m");
    stcTovMatrix inPlace = m;
    ASSERT_TRUE(tovMatrixInverse(&inPlace, &inPlace));
    tovMatrixMultiply(&product, &m, &inPlace);
    ExpectMatrix(product, kIdentityRows, "m x inverse in place");

    // A general matrix with a hand inverse: diag(2, 4, 5, 1) with a translation.
    const stcTovMatrix scaled = Matrix({{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 5, 0}, {2, 4, 5, 1}});
    ASSERT_TRUE(tovMatrixInverse(&inverse, &scaled));
    ExpectMatrix(inverse, {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.2f, 0}, {-1, -1, -1, 1}}, "scaled");
}

// A caller can keep using its old matrix after a false result, since the determinant is judged
// before anything is stored. The fill of 7 makes a partial write visible.
TEST(TovMath, SingularInversesLeaveTheOutputAlone) {
    const stcTovMatrix zero{};
    stcTovMatrix out = Matrix({{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}});
    EXPECT_FALSE(tovMatrixInverse(&out, &zero));
    ExpectMatrix(out, {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}, "untouched");
    // Row 1 is twice row 0, so the determinant is exactly 0 in these small integers, with no
    // rounding involved.
    const stcTovMatrix33 flat{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}};
    stcTovMatrix33 out33{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    EXPECT_FALSE(tovMatrix33Inverse(&out33, &flat));
    EXPECT_EQ(out33.m[1][1], 7.0f);
}

TEST(TovMath, TransposeRowsAnglesAndTheIdentity) {
    const stcTovMatrix a = Matrix({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    stcTovMatrix t = a;
    // In place, each pair has to be exchanged. Copying element by element would lose one half of
    // the matrix, because it is overwritten before it is read.
    tovMatrixTranspose(&t, &t);
    ExpectMatrix(t, {{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}, "in place");
    float row[4];
    // The array lets one loop check that getter r returns row r and not a column or a neighbouring
    // row.
    void (*getters[])(float*, const stcTovMatrix*) = {tovMatrixGetRow0, tovMatrixGetRow1, tovMatrixGetRow2,
                                                      tovMatrixGetRow3};
    for (int r = 0; r < 4; ++r) {
        getters[r](row, &a);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(row[c], a.m[r][c]);
    }
    // Each angle is read back from a matrix that holds just that rotation. The negative angle
    // shows that the sign survives, which a cosine alone could not tell.
    stcTovMatrix m;
    tovMatrixRotationX(&m, 0.4f);
    EXPECT_NEAR(tovMatrixAngleX(&m), 0.4f, kTolerance);
    tovMatrixRotationY(&m, 0.5f);
    EXPECT_NEAR(tovMatrixAngleY(&m), 0.5f, kTolerance);
    tovMatrixRotationZ(&m, -0.6f);
    EXPECT_NEAR(tovMatrixAngleZ(&m), -0.6f, kTolerance);
    ExpectMatrix(*tovMatrixGetIdentity(), kIdentityRows, "constant identity");
}

// The offset does not land in the same place for each form: Translation, TranslateX and TranslateY
// use column 2, while Translate uses row 2. Code that swaps one form for another has to take this
// into account.
TEST(TovMath, Matrix33Operations) {
    stcTovMatrix33 m;
    tovMatrix33Translation(&m, 3, 4);
    EXPECT_EQ(m.m[0][2], 3.0f);  // column 2
    EXPECT_EQ(m.m[1][2], 4.0f);
    tovMatrix33Identity(&m);
    tovMatrix33Translate(&m, 3, 4);
    EXPECT_EQ(m.m[2][0], 3.0f);  // row 2
    EXPECT_EQ(m.m[2][1], 4.0f);

    tovMatrix33Identity(&m);
    tovMatrix33TranslateX(&m, 5);
    tovMatrix33TranslateY(&m, 6);
    EXPECT_EQ(m.m[0][2], 5.0f);
    EXPECT_EQ(m.m[1][2], 6.0f);

    // Scale multiplies columns: rows (1,2,3) become (2,6,3).
    stcTovMatrix33 s{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    // The factors apply to columns 0 and 1: (1, 2, 3) becomes (1 x 2, 2 x 3, 3), and column 2
    // stays as it was.
    tovMatrix33Scale(&s, 2, 3);
    EXPECT_EQ(s.m[0][0], 2.0f);
    EXPECT_EQ(s.m[0][1], 6.0f);
    EXPECT_EQ(s.m[0][2], 3.0f);

    tovMatrix33Scaling(&m, 2, 3);
    tovMatrix33RotateZ(&m, kPi / 2);
    // (1, 0) scaled to (2, 0), then turned to (0, 2).
    EXPECT_NEAR(m.m[0][0], 0.0f, kTolerance);
    EXPECT_NEAR(m.m[0][1], 2.0f, kTolerance);

    // The determinant is 2, so the inverse has short exact values: rows (0.5, -0.5, 0), (0, 1, 0)
    // and (-0.5, -1.5, 1). Three of them are checked below, in addition to the product.
    const stcTovMatrix33 a{{{2, 1, 0}, {0, 1, 0}, {1, 2, 1}}};
    stcTovMatrix33 inverse;
    ASSERT_TRUE(tovMatrix33Inverse(&inverse, &a));
    stcTovMatrix33 product;
    tovMatrix33Multiply(&product, &a, &inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, kTolerance);
    stcTovMatrix33 inPlace = a;
    ASSERT_TRUE(tovMatrix33Inverse(&inPlace, &inPlace));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inPlace.m[r][c], inverse.m[r][c], kTolerance);
    EXPECT_NEAR(inverse.m[0][0], 0.5f, kTolerance);
    EXPECT_NEAR(inverse.m[0][1], -0.5f, kTolerance);
    EXPECT_NEAR(inverse.m[2][1], -1.5f, kTolerance);

    stcTovMatrix33 t;
    tovMatrix33Transpose(&t, &a);
    // Elements [0][2] and [2][0] of the input are 0 and 1, so the pair differs and a plain copy
    // would be noticed.
    EXPECT_EQ(t.m[0][2], 1.0f);
    EXPECT_EQ(t.m[2][0], 0.0f);

    // As in the 4x4 case, (3, 0, 4) is divided by 5 and a zero row is replaced instead of being
    // divided by 0.
    const stcTovMatrix33 rows{{{3, 0, 4}, {0, 0, 0}, {0, 0, 2}}};
    tovMatrix33NormalizeRows(&t, &rows);
    EXPECT_NEAR(t.m[0][0], 0.6f, kTolerance);
    EXPECT_NEAR(t.m[0][2], 0.8f, kTolerance);
    EXPECT_EQ(t.m[1][1], 1.0f);  // zero row keeps the identity row
    EXPECT_EQ(t.m[2][2], 1.0f);

    tovMatrix33RotationX(&m, 0.3f);
    EXPECT_NEAR(tovMatrix33AngleX(&m), 0.3f, kTolerance);
    tovMatrix33RotationY(&m, 0.3f);
    EXPECT_NEAR(tovMatrix33AngleY(&m), 0.3f, kTolerance);
    stcTovMatrix33 r;
    tovMatrix33Identity(&r);
    tovMatrix33RotateX(&r, 0.3f);
    // A turn by 0 must leave the earlier rotation intact, so the X angle can still be read back.
    tovMatrix33RotateY(&r, 0.0f);
    EXPECT_NEAR(tovMatrix33AngleX(&r), 0.3f, kTolerance);
}

// `compute` must be a lambda without captures, as in BuilderCase; x, y, z and w are the expected
// result.
struct VectorCase {
    const char* name;
    void (*compute)(stcTovVector*);
    float x, y, z, w;
};

TEST(TovMath, VectorResultsCarryWOne) {
    // Static, so the lambdas can use them without a capture. Their w values of 7 and 9 are there
    // to show up in a result if a function computed w from its inputs instead of setting it to 1.
    static const stcTovVector a{1, 2, 3, 7}, b{4, -5, 6, 9};
    // Worked values: cross x is 2 x 6 - 3 x (-5) = 27, and lerp y at 0.25 is 2 - 0.25 x 7 = 0.25.
    // Hermite takes both points before both tangents; in the middle, x is 2/2 + 8/8 = 2 and y is
    // -8/8 = -1.
    const VectorCase cases[] = {
        {"Set", [](stcTovVector* o) { tovVecSet(o, 1, 2, 3); }, 1, 2, 3, 1},
        {"Add", [](stcTovVector* o) { tovVecAdd(o, &a, &b); }, 5, -3, 9, 1},
        {"Sub", [](stcTovVector* o) { tovVecSub(o, &a, &b); }, -3, 7, -3, 1},
        {"Scale", [](stcTovVector* o) { tovVecScale(o, &a, 2); }, 2, 4, 6, 1},
        {"Multiply", [](stcTovVector* o) { tovVecMultiply(o, &a, &b); }, 4, -10, 18, 1},
        {"Lerp", [](stcTovVector* o) { tovVecLerp(o, &a, &b, 0.25f); }, 1.75f, 0.25f, 3.75f, 1},
        {"Cross", [](stcTovVector* o) { tovVecCross(o, &a, &b); }, 27, 6, -13, 1},
        {"NormalizeZero",
         [](stcTovVector* o) {
             // A zero vector has no direction; it comes back as zero, with w still set to 1.
             const stcTovVector v{0, 0, 0, 9};
             tovVecNormalize(o, &v);
         },
         0, 0, 0, 1},
        {"Normalize",
         [](stcTovVector* o) {
             const stcTovVector v{3, 0, 4, 0};
             tovVecNormalize(o, &v);
         },
         0.6f, 0, 0.8f, 1},
        {"HermiteStart", [](stcTovVector* o) { tovVecHermite(o, &a, &b, &a, &b, 0); }, 1, 2, 3, 1},
        {"HermiteEnd", [](stcTovVector* o) { tovVecHermite(o, &a, &b, &a, &b, 1); }, 4, -5, 6, 1},
        // s = 1/2: h00 = h01 = 1/2, h10 = 1/8, h11 = -1/8.
        {"HermiteMiddle",
         [](stcTovVector* o) {
             const stcTovVector p0{0, 0, 0, 1}, p1{2, 0, 0, 1}, t0{8, 0, 0, 1}, t1{0, 8, 0, 1};
             tovVecHermite(o, &p0, &p1, &t0, &t1, 0.5f);
         },
         2, -1, 0, 1},
        {"AddIntoAnInput",
         [](stcTovVector* o) {
             *o = a;
             tovVecAdd(o, o, &b);
         },
         5, -3, 9, 1},
    };
    for (const VectorCase& c : cases) {
        // Filled with 99 so that a component the function leaves unwritten, w above all, cannot
        // pass by chance.
        stcTovVector out{99, 99, 99, 99};
        c.compute(&out);
        ExpectVector(out, c.x, c.y, c.z, c.w, c.name);
    }
    EXPECT_FLOAT_EQ(tovVecLength(&b), std::sqrt(77.0f));
    // 16 + 25 + 36 = 77; the w of 9 is not counted.
    EXPECT_FLOAT_EQ(tovVecLengthSq(&b), 77.0f);
    EXPECT_FLOAT_EQ(tovVecSqrtDot(&a, &b), std::sqrt(12.0f));  // |4 - 10 + 18|
    // The dot product is -4 and the result is 2: the absolute value is taken before the root, so
    // opposed vectors do not give NaN.
    const stcTovVector negative{-1, 0, 0, 1}, positive{4, 0, 0, 1};
    EXPECT_FLOAT_EQ(tovVecSqrtDot(&negative, &positive), 2.0f);
}

// Separates the three transforms by how they treat w: a point is taken with w = 1 and moves, a
// normal ignores the translation and comes out with w = 0, and the full form uses the w it is
// given.
TEST(TovMath, TransformsByRowVectors) {
    stcTovMatrix rotation, translation;
    tovMatrixRotationZ(&rotation, kPi / 2);
    tovMatrixTranslation(&translation, 5, 6, 7);
    // The w of 0 is deliberate: if the point transform used it, the translation would have no
    // effect.
    const stcTovVector x{1, 0, 0, 0};
    stcTovVector out;
    tovVecTransformPoint(&out, &x, &rotation);
    ExpectVector(out, 0, 1, 0, 1, "positive angles turn X towards Y");
    tovVecTransformPoint(&out, &x, &translation);
    ExpectVector(out, 6, 6, 7, 1, "the input w is taken as 1");
    tovVecTransformNormal(&out, &x, &translation);
    ExpectVector(out, 1, 0, 0, 0, "a normal does not move");
    // Weight 2 doubles the translation: 1 + 2 x 5 = 11, 2 x 6 = 12 and 2 x 7 = 14.
    const stcTovVector weighted{1, 0, 0, 2};
    tovVecTransform(&out, &weighted, &translation);
    ExpectVector(out, 11, 12, 14, 2, "all four components");
    stcTovMatrix projective = translation;
    // These two elements feed the output w: 1 x 2 + 1 x 3 = 5. x stays 1 + 5 = 6; a perspective
    // divide would have made it 1.2. Callers that need the divide do it themselves, as the frustum
    // test does.
    projective.m[3][3] = 3;
    projective.m[0][3] = 2;
    tovVecTransformPoint(&out, &x, &projective);
    EXPECT_NEAR(out.w, 5.0f, kTolerance);  // computed, nothing divided by it
    EXPECT_NEAR(out.x, 6.0f, kTolerance);
}

// Exact equality is intended: the wrappers must give the same float as the library call, not
// merely a close one.
TEST(TovMath, TrigonometryForwards) {
    const float angles[] = {-1.2f, 0.0f, 0.3f, 2.5f};
    for (float a : angles) {
        EXPECT_EQ(tovSin(a), sinf(a));
        EXPECT_EQ(tovCos(a), cosf(a));
        EXPECT_EQ(tovTan(a), tanf(a));
        EXPECT_EQ(tovAtan(a), atanf(a));
    }
    // Asin and acos are defined on -1 to 1 only. Some of the angles above lie outside, where the
    // result is NaN, and NaN never compares equal.
    EXPECT_EQ(tovAsin(0.5f), asinf(0.5f));
    EXPECT_EQ(tovAcos(0.5f), acosf(0.5f));
}

// The same operations accept bare float arrays, again with the output on top of the input.
// Transposing moves the translation from row 3 to column 3, so its parts appear at [0][3] and
// [2][3].
TEST(TovMath, RawFloatFormsOfTheGameCode) {
    float m[4][4];
    tovMatrixTranslation(m, 1, 2, 3);
    tovMatrixTranspose(m, m);
    EXPECT_EQ(m[0][3], 1.0f);
    EXPECT_EQ(m[2][3], 3.0f);
    float v[4] = {1, 0, 0, 1};
    tovMatrixRotationZ(m, kPi / 2);
    // The new v[1] is computed from the old v[0]. If v[0] were stored as 0 first, v[1] would come
    // out as 0 instead of 1.
    tovVecTransform(v, v, m);
    EXPECT_NEAR(v[0], 0.0f, kTolerance);
    EXPECT_NEAR(v[1], 1.0f, kTolerance);
}

}  // namespace
