/*
 * Builds and combines matrices for row vectors. Operations that read a matrix or vector fill a
 * local result and copy it out last, so an output may overlap an input. The translation and
 * rotation builders take only scalars and write straight into the output, starting from the
 * identity.
 */
#include "game/wrap/tisk/common/tov_math.h"

#include <cmath>
#include <cstring>

namespace {

void Identity(float out[4][4]) {
    std::memset(out, 0, sizeof(float) * 16);
    for (int i = 0; i < 4; ++i) out[i][i] = 1.0f;
}

// A rotation in the plane of axes a and b: [a][a] = [b][b] = cos,
// [a][b] = sin, [b][a] = -sin.
void Rotation(float out[4][4], int a, int b, float angle) {
    Identity(out);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out[a][a] = c;
    out[a][b] = s;
    out[b][a] = -s;
    out[b][b] = c;
}

}  // namespace

void tovMatrixMultiply(float out[4][4], const float a[4][4], const float b[4][4]) {
    float result[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Since v x (a x b) equals (v x a) x b, the transform in a takes effect before the one
            // in b.
            result[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
    std::memcpy(out, result, sizeof(result));
}

void tovMatrixTranslation(float out[4][4], float x, float y, float z) {
    Identity(out);
    out[3][0] = x;
    out[3][1] = y;
    out[3][2] = z;
}

void tovMatrixTranspose(float out[4][4], const float in[4][4]) {
    float result[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) result[r][c] = in[c][r];
    }
    std::memcpy(out, result, sizeof(result));
}

// Y turns the other way round: [0][2] = -sin, [2][0] = sin.
void tovMatrixRotationX(float out[4][4], float angle) { Rotation(out, 1, 2, angle); }
// Passing the axes as 2, 0 gives the reversed signs: a quarter turn takes +Z to +X.
void tovMatrixRotationY(float out[4][4], float angle) { Rotation(out, 2, 0, angle); }
void tovMatrixRotationZ(float out[4][4], float angle) { Rotation(out, 0, 1, angle); }

void tovVecTransform(float out[4], const float v[4], const float m[4][4]) {
    float result[4];
    // v[3] scales the translation row: 1 moves a point, 0 leaves a direction unmoved.
    for (int c = 0; c < 4; ++c) result[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + v[3] * m[3][c];
    std::memcpy(out, result, sizeof(result));
}
