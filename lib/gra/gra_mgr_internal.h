#pragma once
// Shared by the device manager's sources.

#include <cstdint>
#include <utility>

#include "gra/gra_mgr.h"
#include "platform/gpu/ref.h"

namespace Zant::Gra::Detail {

using platform::gpu::Ref;

// Releases a device-layer reference held in a field and clears the field.
template <class T>
void ReleaseGpu(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// Retries a display call once when the output is busy for the moment.
template <class Call>
platform::gpu::Result RetryWhenNotAvailable(Call call) {
    platform::gpu::Result result = call();
    if (result == platform::gpu::kErrorNotCurrentlyAvailable) result = call();
    return result;
}

// The integer rate of a refresh rational; 0 when it has none.
inline uint32_t IntegerRate(const platform::gpu::Rational& rate) {
    return rate.denominator ? rate.numerator / rate.denominator : 0;
}

// The warning box of failures while the game runs: the format's first
// conversion takes the result.
void ShowGraWarning(const char* format, platform::gpu::Result result);

// The refresh rate in hertz of the display mode in force on the monitor
// nearest to the window.
uint32_t CurrentDisplayFrequency(Core::System::WindowHandle window);

// The swap chain of the game window: window size, B8G8R8A8, three buffers,
// stretched, discard, mode switch allowed; windowed at first.
platform::gpu::Result CreateGameSwapChain(platform::gpu::Factory* factory, platform::gpu::Device* device,
                                          Core::System::WindowHandle window, uint32_t width, uint32_t height,
                                          const platform::gpu::Rational& fullScreenRate,
                                          platform::gpu::SwapChain** swapChain);

// The winner among the modes of the wanted size: a progressive mode at the
// refresh rate at once, else the nearest rate, where a non-progressive mode
// no longer replaces the best once a progressive one has been seen (ties
// keep the earlier mode). Null when no mode has that size.
const platform::gpu::ModeDesc* ChooseDisplayMode(const platform::gpu::ModeDesc* modes, uint32_t count, uint32_t width,
                                                 uint32_t height, uint32_t refreshRate);

// The feature levels in their table order, with their shader-model codes.
inline constexpr platform::gpu::FeatureLevel kFeatureLevels[] = {
    platform::gpu::FeatureLevel::Level11_1, platform::gpu::FeatureLevel::Level11_0,
    platform::gpu::FeatureLevel::Level10_1, platform::gpu::FeatureLevel::Level10_0,
    platform::gpu::FeatureLevel::Level9_3,  platform::gpu::FeatureLevel::Level9_2,
    platform::gpu::FeatureLevel::Level9_1};
inline constexpr int32_t kShaderModels[] = {50, 50, 41, 40, 30, 20, 20};
inline constexpr uint32_t kFeatureLevelCount = 7;

// Driver types tried in this order; the index of the one that worked is kept.
inline constexpr platform::gpu::DriverType kDriverTypes[] = {
    platform::gpu::DriverType::Hardware, platform::gpu::DriverType::Warp, platform::gpu::DriverType::Reference};

inline constexpr uint32_t kSwapChainBuffers = 3;
inline constexpr uint32_t kMbIconWarning = 0x30;

}  // namespace Zant::Gra::Detail
