#pragma once
// The presentation layer's matrix and vector operations: free functions over
// plain float records that the caller owns. Matrices are row-major (element
// [r][c] is float 4r + c, or 3r + c) and vectors are row vectors: a point is
// transformed as v x M, an affine matrix carries its translation in its last
// row, and A x B applies A first. The view and projection builders are
// right-handed. Angles are radians. Nothing allocates or keeps state; outputs
// may alias inputs unless said otherwise.

struct stcTovVector {
    float x, y, z, w;
};

struct stcTovMatrix {
    float m[4][4];
};

struct stcTovMatrix33 {
    float m[3][3];
};

// Forwarders to the single-precision functions of the standard library.
float tovSin(float a);
float tovCos(float a);
float tovTan(float a);
float tovAsin(float a);
float tovAcos(float a);
float tovAtan(float a);

// --- 4 x 4 builders (each writes all sixteen elements) -----------------------

void tovMatrixIdentity(stcTovMatrix* out);
void tovMatrixTranslation(stcTovMatrix* out, float x, float y, float z);
void tovMatrixScaling(stcTovMatrix* out, float x, float y, float z);
void tovMatrixRotationX(stcTovMatrix* out, float a);
void tovMatrixRotationY(stcTovMatrix* out, float a);
void tovMatrixRotationZ(stcTovMatrix* out, float a);
// About the axis's direction; a zero axis gives diag(c, c, c, 1).
void tovMatrixRotationAxis(stcTovMatrix* out, const stcTovVector* axis, float a);
// Rows 0-2 copied whole, row 3 = (0, 0, 0, 1).
void tovMatrixFromRows(stcTovMatrix* out, const float r0[4], const float r1[4], const float r2[4]);
// Perspective: left, right, top, bottom at the near plane, near, far. Near
// maps to depth -1, far to +1 after the division by w.
void tovMatrixFrustum(stcTovMatrix* out, float l, float r, float c, float d, float n, float f);
void tovMatrixOrtho(stcTovMatrix* out, float l, float r, float c, float d, float n, float f);
void tovMatrixLookAt(stcTovMatrix* out, const stcTovVector* eye, const stcTovVector* target,
                     const stcTovVector* up);
// Identity whose rows 0-2 are the input's rows normalised (a zero row keeps
// the identity row); the translation is dropped.
void tovMatrixRotationPart(stcTovMatrix* out, const stcTovMatrix* in);

// --- 4 x 4 post-multiplying forms: M = M x X ----------------------------------

void tovMatrixRotateX(stcTovMatrix* m, float a);
void tovMatrixRotateY(stcTovMatrix* m, float a);
void tovMatrixRotateZ(stcTovMatrix* m, float a);
void tovMatrixScale(stcTovMatrix* m, float x, float y, float z);
void tovMatrixTranslate(stcTovMatrix* m, float x, float y, float z);
void tovMatrixTranslateX(stcTovMatrix* m, float t);
void tovMatrixTranslateY(stcTovMatrix* m, float t);
void tovMatrixTranslateZ(stcTovMatrix* m, float t);
// out = a x the rotation about the axis.
void tovMatrixRotateAxis(stcTovMatrix* out, const stcTovMatrix* a, const stcTovVector* axis, float angle);

// --- Other 4 x 4 operations --------------------------------------------------------

void tovMatrixMultiply(stcTovMatrix* out, const stcTovMatrix* a, const stcTovMatrix* b);
// False, and out untouched, when the determinant is exactly 0.
bool tovMatrixInverse(stcTovMatrix* out, const stcTovMatrix* in);
void tovMatrixTranspose(stcTovMatrix* out, const stcTovMatrix* in);
void tovMatrixGetRow0(float out[4], const stcTovMatrix* m);
void tovMatrixGetRow1(float out[4], const stcTovMatrix* m);
void tovMatrixGetRow2(float out[4], const stcTovMatrix* m);
void tovMatrixGetRow3(float out[4], const stcTovMatrix* m);
// The angle of a pure rotation about X, Y or Z built as above.
float tovMatrixAngleX(const stcTovMatrix* m);
float tovMatrixAngleY(const stcTovMatrix* m);
float tovMatrixAngleZ(const stcTovMatrix* m);
const stcTovMatrix* tovMatrixGetIdentity();

// --- 3 x 3 (the 2D transforms of the animation library) ------------------------------

void tovMatrix33Identity(stcTovMatrix33* out);
void tovMatrix33RotationX(stcTovMatrix33* out, float a);
void tovMatrix33RotationY(stcTovMatrix33* out, float a);
void tovMatrix33RotationZ(stcTovMatrix33* out, float a);
void tovMatrix33Scaling(stcTovMatrix33* out, float x, float y);
// The offset stands in column 2.
void tovMatrix33Translation(stcTovMatrix33* out, float x, float y);
void tovMatrix33RotateX(stcTovMatrix33* m, float a);
void tovMatrix33RotateY(stcTovMatrix33* m, float a);
void tovMatrix33RotateZ(stcTovMatrix33* m, float a);
// Column 0 times a, column 1 times b.
void tovMatrix33Scale(stcTovMatrix33* m, float a, float b);
// M = M x ((1,0,0), (0,1,0), (a,b,1)): the offset goes along row 2.
void tovMatrix33Translate(stcTovMatrix33* m, float a, float b);
void tovMatrix33TranslateX(stcTovMatrix33* m, float x);
void tovMatrix33TranslateY(stcTovMatrix33* m, float y);
void tovMatrix33Multiply(stcTovMatrix33* out, const stcTovMatrix33* a, const stcTovMatrix33* b);
bool tovMatrix33Inverse(stcTovMatrix33* out, const stcTovMatrix33* in);
// out must differ from in.
void tovMatrix33Transpose(stcTovMatrix33* out, const stcTovMatrix33* in);
void tovMatrix33NormalizeRows(stcTovMatrix33* out, const stcTovMatrix33* in);
float tovMatrix33AngleX(const stcTovMatrix33* m);
float tovMatrix33AngleY(const stcTovMatrix33* m);
float tovMatrix33AngleZ(const stcTovMatrix33* m);

// --- Vectors: direction and position results get w = 1 --------------------------------

void tovVecSet(stcTovVector* out, float x, float y, float z);
void tovVecAdd(stcTovVector* out, const stcTovVector* a, const stcTovVector* b);
void tovVecSub(stcTovVector* out, const stcTovVector* a, const stcTovVector* b);
void tovVecScale(stcTovVector* out, const stcTovVector* v, float k);
void tovVecMultiply(stcTovVector* out, const stcTovVector* a, const stcTovVector* b);
void tovVecLerp(stcTovVector* out, const stcTovVector* a, const stcTovVector* b, float t);
// Points first, then tangents.
void tovVecHermite(stcTovVector* out, const stcTovVector* p0, const stcTovVector* p1, const stcTovVector* t0,
                   const stcTovVector* t1, float s);
// A zero vector gives (0, 0, 0, 1).
void tovVecNormalize(stcTovVector* out, const stcTovVector* v);
void tovVecCross(stcTovVector* out, const stcTovVector* a, const stcTovVector* b);
float tovVecLength(const stcTovVector* v);
float tovVecLengthSq(const stcTovVector* v);
float tovVecSqrtDot(const stcTovVector* a, const stcTovVector* b);
// All four components through M.
void tovVecTransform(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m);
// The input w taken as 1; the result's w is computed, nothing divided by it.
void tovVecTransformPoint(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m);
// The input w taken as 0.
void tovVecTransformNormal(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m);

// --- The same on raw float storage, for callers that keep matrices as
// float[4][4] and vectors as float[4] ----------------------------------------------

inline stcTovMatrix* tovAsMatrix(float m[4][4]) { return reinterpret_cast<stcTovMatrix*>(m); }
inline const stcTovMatrix* tovAsMatrix(const float m[4][4]) { return reinterpret_cast<const stcTovMatrix*>(m); }
inline stcTovVector* tovAsVector(float v[4]) { return reinterpret_cast<stcTovVector*>(v); }
inline const stcTovVector* tovAsVector(const float v[4]) { return reinterpret_cast<const stcTovVector*>(v); }

inline void tovMatrixMultiply(float out[4][4], const float a[4][4], const float b[4][4]) {
    tovMatrixMultiply(tovAsMatrix(out), tovAsMatrix(a), tovAsMatrix(b));
}
inline void tovMatrixTranslation(float out[4][4], float x, float y, float z) {
    tovMatrixTranslation(tovAsMatrix(out), x, y, z);
}
inline void tovMatrixTranspose(float out[4][4], const float in[4][4]) {
    tovMatrixTranspose(tovAsMatrix(out), tovAsMatrix(in));
}
inline void tovMatrixRotationX(float out[4][4], float a) { tovMatrixRotationX(tovAsMatrix(out), a); }
inline void tovMatrixRotationY(float out[4][4], float a) { tovMatrixRotationY(tovAsMatrix(out), a); }
inline void tovMatrixRotationZ(float out[4][4], float a) { tovMatrixRotationZ(tovAsMatrix(out), a); }
inline void tovVecTransform(float out[4], const float v[4], const float m[4][4]) {
    tovVecTransform(tovAsVector(out), tovAsVector(v), tovAsMatrix(m));
}
