#pragma once
// Value types of the engine's vector math. CVector4 is 16-byte aligned so
// that four-wide arithmetic can load and store it whole; a quaternion is a
// CVector4 (x, y, z, w) with w the scalar part.

namespace Zant::Core {

struct CVector2 {
    float x, y;
};

// Also the engine's angle triple (radians unless stated).
struct CVector3 {
    float x, y, z;
};

struct alignas(16) CVector4 {
    float x, y, z, w;
};

static_assert(sizeof(CVector2) == 8);
static_assert(sizeof(CVector4) == 16 && alignof(CVector4) == 16);

}  // namespace Zant::Core
