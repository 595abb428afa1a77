#pragma once
// The stored programs of the effect shader set: one vertex program and 24
// pixel programs, p = 8 group + 4 distortion + 2 mask + colour rule.

#include <cstdint>

namespace platform::gpu {
struct ShaderCode;
}

namespace Zant::Lumet {

inline constexpr int32_t kLumetPixelProgramCount = 24;

// The program set a device of that shader model takes: 1 for 50 and above,
// 2 for 40 to 49, 3 for 21 to 39, 4 for 20 and below.
int32_t LumetShaderTier(int32_t shaderModel);

struct LumetProgramSet {
    const platform::gpu::ShaderCode* vertex;
    const platform::gpu::ShaderCode* pixel[kLumetPixelProgramCount];  // null: the program is absent
};

// The set of a tier (1 to 4); tiers outside that range take tier 1's.
const LumetProgramSet& LumetProgramsForTier(int32_t tier);

}  // namespace Zant::Lumet
