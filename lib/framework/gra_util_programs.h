#pragma once
// The stored programs of the graphics utilities' shader set.

#include <cstdint>

namespace platform::gpu {
struct ShaderCode;
}

namespace Zant::Framework::GraUtil {

// The vertex formats the programs take, in the order InitGraUtil registers them.
enum EGraUtilFormat : int32_t { kGraUtilFormatVC = 0, kGraUtilFormatVT = 1, kGraUtilFormatVCT = 2 };
inline constexpr int32_t kGraUtilFormatCount = 3;

struct GraUtilProgramCode {
    const platform::gpu::ShaderCode* vertex;
    const platform::gpu::ShaderCode* pixel;
    int32_t format;  // EGraUtilFormat
};

// The twelve programs for a shader model the graphics manager reports.
const GraUtilProgramCode* GraUtilProgramSet(int32_t shaderModel);

}  // namespace Zant::Framework::GraUtil
