#pragma once
// The presentation layer's matrix and vector operations on row-major 4 x 4
// float matrices in the row-vector convention (a vector is transformed as
// v x M, translations sit in the last row). Every output may alias an input.
//
// Stand-in until the presentation layer is built: the operations the game
// code of this build uses.

// out := a x b.
void tovMatrixMultiply(float out[4][4], const float a[4][4], const float b[4][4]);
// The identity with x, y, z in the last row.
void tovMatrixTranslation(float out[4][4], float x, float y, float z);
void tovMatrixTranspose(float out[4][4], const float in[4][4]);
// Rotations by an angle in radians about X, Y and Z.
void tovMatrixRotationX(float out[4][4], float angle);
void tovMatrixRotationY(float out[4][4], float angle);
void tovMatrixRotationZ(float out[4][4], float angle);
// out := v x m, four components.
void tovVecTransform(float out[4], const float v[4], const float m[4][4]);
