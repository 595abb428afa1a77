#pragma once
// The engine's 4x4 matrix: four rows, row-major, used with row vectors. A
// point is transformed as (x, y, z, w) x M, so the translation sits in row 3
// and in a product A x B the transform A applies first.

#include "core/mtx/vector.h"

namespace Zant::Core {

struct alignas(16) CMatrix44 {
    CVector4 row[4];
};

static_assert(sizeof(CMatrix44) == 64 && alignof(CMatrix44) == 16);

// The identity, ready whatever has run before (the shared identity of
// core/mtx/mathutl.h is only set once the start-up has run).
inline CMatrix44 MatrixIdentity() {
    CMatrix44 m{};
    m.row[0].x = m.row[1].y = m.row[2].z = m.row[3].w = 1.0f;
    return m;
}

// a x b: element (i, j) is the dot product of row i of a with column j of b.
CMatrix44 MatrixMultiply(const CMatrix44& a, const CMatrix44& b);

// Left-handed view matrix of an eye looking along `direction` with `up`
// (only x, y and z of each are used). The view's z axis is the normalised
// direction, its x axis normalise(up x z) and its y axis z x x; the eye maps
// to the origin. A zero direction, or an up vector that is zero or parallel
// to the direction, has no view: the result is then not finite.
CMatrix44 MatrixLookToLH(const CVector4& eye, const CVector4& direction, const CVector4& up);

}  // namespace Zant::Core
