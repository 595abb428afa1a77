#include "game/wrap/tisk/common/tov_math.h"

#include <cmath>

namespace {

constexpr stcTovMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void Set33Identity(stcTovMatrix33* out) {
    *out = stcTovMatrix33{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

float Dot3(const stcTovVector& a, const stcTovVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Post-multiplication: the operand is built apart and the product reads both
// in full before it writes.
void PostMultiply(stcTovMatrix* m, const stcTovMatrix& x) {
    const stcTovMatrix copy = *m;
    tovMatrixMultiply(m, &copy, &x);
}

void PostMultiply33(stcTovMatrix33* m, const stcTovMatrix33& x) {
    const stcTovMatrix33 copy = *m;
    tovMatrix33Multiply(m, &copy, &x);
}

// Rows of three divided by their length; a zero row keeps the identity row.
void NormalizeRow(float* out, const float* in, int count) {
    const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) out[i] = in[i] / length;
    if (count == 4) out[3] = in[3];
}

}  // namespace

float tovSin(float a) { return sinf(a); }
float tovCos(float a) { return cosf(a); }
float tovTan(float a) { return tanf(a); }
float tovAsin(float a) { return asinf(a); }
float tovAcos(float a) { return acosf(a); }
float tovAtan(float a) { return atanf(a); }

// --- 4 x 4 builders ---------------------------------------------------------------------

void tovMatrixIdentity(stcTovMatrix* out) { *out = kIdentity; }

void tovMatrixTranslation(stcTovMatrix* out, float x, float y, float z) {
    *out = kIdentity;
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
}

void tovMatrixScaling(stcTovMatrix* out, float x, float y, float z) {
    *out = kIdentity;
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
}

void tovMatrixRotationX(stcTovMatrix* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

void tovMatrixRotationY(stcTovMatrix* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

void tovMatrixRotationZ(stcTovMatrix* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void tovMatrixRotationAxis(stcTovMatrix* out, const stcTovVector* axis, float a) {
    const float length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    float x = 0, y = 0, z = 0;
    if (length != 0.0f) {
        x = axis->x / length;
        y = axis->y / length;
        z = axis->z / length;
    }
    const float c = cosf(a), s = sinf(a), t = 1.0f - c;
    *out = stcTovMatrix{{{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0},
                         {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0},
                         {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0},
                         {0, 0, 0, 1}}};
}

void tovMatrixFromRows(stcTovMatrix* out, const float r0[4], const float r1[4], const float r2[4]) {
    const float* rows[3] = {r0, r1, r2};
    stcTovMatrix result = kIdentity;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) result.m[r][c] = rows[r][c];
    }
    *out = result;
}

void tovMatrixFrustum(stcTovMatrix* out, float l, float r, float c, float d, float n, float f) {
    stcTovMatrix result{};
    result.m[0][0] = 2 * n / (r - l);
    result.m[1][1] = 2 * n / (c - d);
    result.m[2][0] = (r + l) / (r - l);
    result.m[2][1] = (c + d) / (c - d);
    result.m[2][2] = -(f + n) / (f - n);
    result.m[2][3] = -1;
    result.m[3][2] = -2 * n * f / (f - n);
    *out = result;
}

void tovMatrixOrtho(stcTovMatrix* out, float l, float r, float c, float d, float n, float f) {
    stcTovMatrix result{};
    result.m[0][0] = 2 / (r - l);
    result.m[1][1] = 2 / (c - d);
    result.m[2][2] = 2 / (n - f);
    result.m[3][0] = -(r + l) / (r - l);
    result.m[3][1] = -(c + d) / (c - d);
    result.m[3][2] = (n + f) / (n - f);
    result.m[3][3] = 1;
    *out = result;
}

void tovMatrixLookAt(stcTovMatrix* out, const stcTovVector* eye, const stcTovVector* target,
                     const stcTovVector* up) {
    const stcTovVector e = *eye;
    stcTovVector z, x, y;
    tovVecSub(&z, &e, target);
    tovVecNormalize(&z, &z);
    tovVecCross(&x, up, &z);
    tovVecNormalize(&x, &x);
    tovVecCross(&y, &z, &x);
    *out = stcTovMatrix{{{x.x, y.x, z.x, 0},
                         {x.y, y.y, z.y, 0},
                         {x.z, y.z, z.z, 0},
                         {-Dot3(x, e), -Dot3(y, e), -Dot3(z, e), 1}}};
}

void tovMatrixRotationPart(stcTovMatrix* out, const stcTovMatrix* in) {
    stcTovMatrix result = kIdentity;
    for (int r = 0; r < 3; ++r) NormalizeRow(result.m[r], in->m[r], 4);
    *out = result;
}

// --- Post-multiplying forms --------------------------------------------------------------

void tovMatrixRotateX(stcTovMatrix* m, float a) {
    stcTovMatrix x;
    tovMatrixRotationX(&x, a);
    PostMultiply(m, x);
}

void tovMatrixRotateY(stcTovMatrix* m, float a) {
    stcTovMatrix x;
    tovMatrixRotationY(&x, a);
    PostMultiply(m, x);
}

void tovMatrixRotateZ(stcTovMatrix* m, float a) {
    stcTovMatrix x;
    tovMatrixRotationZ(&x, a);
    PostMultiply(m, x);
}

void tovMatrixScale(stcTovMatrix* m, float x, float y, float z) {
    stcTovMatrix s;
    tovMatrixScaling(&s, x, y, z);
    PostMultiply(m, s);
}

void tovMatrixTranslate(stcTovMatrix* m, float x, float y, float z) {
    stcTovMatrix t;
    tovMatrixTranslation(&t, x, y, z);
    PostMultiply(m, t);
}

void tovMatrixTranslateX(stcTovMatrix* m, float t) { tovMatrixTranslate(m, t, 0, 0); }
void tovMatrixTranslateY(stcTovMatrix* m, float t) { tovMatrixTranslate(m, 0, t, 0); }
void tovMatrixTranslateZ(stcTovMatrix* m, float t) { tovMatrixTranslate(m, 0, 0, t); }

void tovMatrixRotateAxis(stcTovMatrix* out, const stcTovMatrix* a, const stcTovVector* axis, float angle) {
    stcTovMatrix r;
    tovMatrixRotationAxis(&r, axis, angle);
    tovMatrixMultiply(out, a, &r);
}

// --- Other 4 x 4 operations --------------------------------------------------------------------

void tovMatrixMultiply(stcTovMatrix* out, const stcTovMatrix* a, const stcTovMatrix* b) {
    stcTovMatrix result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            result.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
        }
    }
    *out = result;
}

bool tovMatrixInverse(stcTovMatrix* out, const stcTovMatrix* in) {
    const float* a = &in->m[0][0];
    // 2 x 2 minors of rows 0-1 (s) and of rows 2-3 (c).
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0f) return false;
    const float k = 1.0f / det;
    float r[16];
    r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    float* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = r[i];
    return true;
}

void tovMatrixTranspose(stcTovMatrix* out, const stcTovMatrix* in) {
    stcTovMatrix result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) result.m[r][c] = in->m[c][r];
    }
    *out = result;
}

namespace {
void GetRow(float out[4], const stcTovMatrix* m, int row) {
    for (int c = 0; c < 4; ++c) out[c] = m->m[row][c];
}
}  // namespace

void tovMatrixGetRow0(float out[4], const stcTovMatrix* m) { GetRow(out, m, 0); }
void tovMatrixGetRow1(float out[4], const stcTovMatrix* m) { GetRow(out, m, 1); }
void tovMatrixGetRow2(float out[4], const stcTovMatrix* m) { GetRow(out, m, 2); }
void tovMatrixGetRow3(float out[4], const stcTovMatrix* m) { GetRow(out, m, 3); }

float tovMatrixAngleX(const stcTovMatrix* m) { return asinf(m->m[1][2]); }
float tovMatrixAngleY(const stcTovMatrix* m) { return asinf(m->m[2][0]); }
float tovMatrixAngleZ(const stcTovMatrix* m) { return asinf(m->m[0][1]); }

const stcTovMatrix* tovMatrixGetIdentity() { return &kIdentity; }

// --- 3 x 3 ---------------------------------------------------------------------------------------

void tovMatrix33Identity(stcTovMatrix33* out) { Set33Identity(out); }

void tovMatrix33RotationX(stcTovMatrix33* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix33{{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

void tovMatrix33RotationY(stcTovMatrix33* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix33{{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}

void tovMatrix33RotationZ(stcTovMatrix33* out, float a) {
    const float c = cosf(a), s = sinf(a);
    *out = stcTovMatrix33{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

void tovMatrix33Scaling(stcTovMatrix33* out, float x, float y) { *out = stcTovMatrix33{{{x, 0, 0}, {0, y, 0}, {0, 0, 1}}}; }

void tovMatrix33Translation(stcTovMatrix33* out, float x, float y) {
    *out = stcTovMatrix33{{{1, 0, x}, {0, 1, y}, {0, 0, 1}}};
}

void tovMatrix33RotateX(stcTovMatrix33* m, float a) {
    stcTovMatrix33 x;
    tovMatrix33RotationX(&x, a);
    PostMultiply33(m, x);
}

void tovMatrix33RotateY(stcTovMatrix33* m, float a) {
    stcTovMatrix33 x;
    tovMatrix33RotationY(&x, a);
    PostMultiply33(m, x);
}

void tovMatrix33RotateZ(stcTovMatrix33* m, float a) {
    stcTovMatrix33 x;
    tovMatrix33RotationZ(&x, a);
    PostMultiply33(m, x);
}

void tovMatrix33Scale(stcTovMatrix33* m, float a, float b) {
    for (int i = 0; i < 3; ++i) {
        m->m[i][0] *= a;
        m->m[i][1] *= b;
    }
}

void tovMatrix33Translate(stcTovMatrix33* m, float a, float b) {
    for (int i = 0; i < 3; ++i) {
        m->m[i][0] += m->m[i][2] * a;
        m->m[i][1] += m->m[i][2] * b;
    }
}

void tovMatrix33TranslateX(stcTovMatrix33* m, float x) {
    const stcTovMatrix33 t{{{1, 0, x}, {0, 1, 0}, {0, 0, 1}}};
    PostMultiply33(m, t);
}

void tovMatrix33TranslateY(stcTovMatrix33* m, float y) {
    const stcTovMatrix33 t{{{1, 0, 0}, {0, 1, y}, {0, 0, 1}}};
    PostMultiply33(m, t);
}

void tovMatrix33Multiply(stcTovMatrix33* out, const stcTovMatrix33* a, const stcTovMatrix33* b) {
    stcTovMatrix33 result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
        }
    }
    *out = result;
}

bool tovMatrix33Inverse(stcTovMatrix33* out, const stcTovMatrix33* in) {
    const auto& a = in->m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0.0f) return false;
    const float k = 1.0f / det;
    stcTovMatrix33 r;
    r.m[0][0] = c00 * k;
    r.m[1][0] = c01 * k;
    r.m[2][0] = c02 * k;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    *out = r;
    return true;
}

void tovMatrix33Transpose(stcTovMatrix33* out, const stcTovMatrix33* in) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out->m[r][c] = in->m[c][r];
    }
}

void tovMatrix33NormalizeRows(stcTovMatrix33* out, const stcTovMatrix33* in) {
    stcTovMatrix33 result;
    Set33Identity(&result);
    for (int r = 0; r < 3; ++r) NormalizeRow(result.m[r], in->m[r], 3);
    *out = result;
}

float tovMatrix33AngleX(const stcTovMatrix33* m) { return asinf(m->m[1][2]); }
float tovMatrix33AngleY(const stcTovMatrix33* m) { return asinf(m->m[2][0]); }
float tovMatrix33AngleZ(const stcTovMatrix33* m) { return asinf(m->m[0][1]); }

// --- Vectors -----------------------------------------------------------------------------------

void tovVecSet(stcTovVector* out, float x, float y, float z) { *out = {x, y, z, 1}; }

void tovVecAdd(stcTovVector* out, const stcTovVector* a, const stcTovVector* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, 1};
}

void tovVecSub(stcTovVector* out, const stcTovVector* a, const stcTovVector* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, 1};
}

void tovVecScale(stcTovVector* out, const stcTovVector* v, float k) { *out = {k * v->x, k * v->y, k * v->z, 1}; }

void tovVecMultiply(stcTovVector* out, const stcTovVector* a, const stcTovVector* b) {
    *out = {a->x * b->x, a->y * b->y, a->z * b->z, 1};
}

void tovVecLerp(stcTovVector* out, const stcTovVector* a, const stcTovVector* b, float t) {
    const float u = 1.0f - t;
    *out = {u * a->x + t * b->x, u * a->y + t * b->y, u * a->z + t * b->z, 1};
}

void tovVecHermite(stcTovVector* out, const stcTovVector* p0, const stcTovVector* p1, const stcTovVector* t0,
                   const stcTovVector* t1, float s) {
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h01 = 3 * s2 - 2 * s3;
    const float h10 = s3 - 2 * s2 + s;
    const float h11 = s3 - s2;
    *out = {h00 * p0->x + h01 * p1->x + h10 * t0->x + h11 * t1->x,
            h00 * p0->y + h01 * p1->y + h10 * t0->y + h11 * t1->y,
            h00 * p0->z + h01 * p1->z + h10 * t0->z + h11 * t1->z, 1};
}

void tovVecNormalize(stcTovVector* out, const stcTovVector* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    const float factor = length > 0.0f ? 1.0f / length : length;
    *out = {v->x * factor, v->y * factor, v->z * factor, 1};
}

void tovVecCross(stcTovVector* out, const stcTovVector* a, const stcTovVector* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 1};
}

float tovVecLength(const stcTovVector* v) { return std::sqrt(tovVecLengthSq(v)); }

float tovVecLengthSq(const stcTovVector* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float tovVecSqrtDot(const stcTovVector* a, const stcTovVector* b) { return std::sqrt(std::fabs(Dot3(*a, *b))); }

namespace {
void Transform(stcTovVector* out, const stcTovVector& v, float w, const stcTovMatrix* m) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = v.x * m->m[0][j] + v.y * m->m[1][j] + v.z * m->m[2][j] + w * m->m[3][j];
    *out = {r[0], r[1], r[2], r[3]};
}
}  // namespace

void tovVecTransform(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m) { Transform(out, *v, v->w, m); }

void tovVecTransformPoint(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m) {
    Transform(out, *v, 1.0f, m);
}

void tovVecTransformNormal(stcTovVector* out, const stcTovVector* v, const stcTovMatrix* m) {
    Transform(out, *v, 0.0f, m);
}
