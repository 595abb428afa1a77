// The factory, the one adapter and its outputs (the window layer's
// monitors with their display modes).

#include <algorithm>
#include <cstdio>

#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/swap_chain.h"
#include "platform/os/containers.h"
#include "platform/window/display.h"

namespace platform::gpu {
namespace {

// Fixed, so that a device made again finds the adapter it was made on. The
// memory is a nominal figure: GL has no portable way to ask for it.
constexpr AdapterDesc kAdapterDesc{"OpenGL 4.5 core device", 0, 0, 0, 0, uint64_t{512} << 20, 0, uint64_t{1024} << 20};

// An output's index is one less than its monitor handle: output 0 stands for handle 1.
// OutputOfWindow makes the opposite step, so the two must change together.
window::MonitorHandle MonitorOf(uint32_t index) { return static_cast<window::MonitorHandle>(index + 1); }

// Doubles as the test that a monitor exists: enumOutputs and getDisplayModeList both turn a false
// return into their own error.
bool MonitorName(uint32_t index, char (&device)[32]) {
    window::MonitorInfo info{};
    info.size = window::kMonitorInfoExSize;
    if (!window::GetMonitorInfo(MonitorOf(index), &info)) return false;
    // Copies at most 31 characters and always ends the string, so a longer device name is cut
    // instead of running past the array.
    std::snprintf(device, sizeof device, "%s", info.device);
    return true;
}

// ListModes gives an empty list for other formats, so the caller sees success with a count of 0,
// not an error.
bool ListsModes(Format format) { return format == Format::B8G8R8A8_UNORM || format == Format::R8G8B8A8_UNORM; }

// Comparing numerators is enough because ListModes builds every rate with the denominator 1, and
// one list holds a single format.
bool SameMode(const ModeDesc& a, const ModeDesc& b) {
    return a.width == b.width && a.height == b.height && a.refreshRate.numerator == b.refreshRate.numerator;
}

// Keeps only the index and looks the monitor up again on each query, so an output may outlive its
// monitor and then reports kErrorNotCurrentlyAvailable.
class OutputImpl final : public Output {
public:
    explicit OutputImpl(uint32_t index) : index_(index) {}

    // Works in two calls: with null `modes` it only reports how many there are; otherwise `count`
    // carries the room in the array in and the number written out. With 10 modes and room for 4,
    // it copies the first 4, sets `count` to 4 and returns kErrorMoreData.
    Result getDisplayModeList(Format format, uint32_t, uint32_t* count, ModeDesc* modes) override {
        if (!count) return kInvalidArgument;
        if (const Result injected = InjectedFailure(FailurePoint::GetDisplayModeList); Failed(injected)) {
            return injected;
        }
        char device[32];
        if (!MonitorName(index_, device)) return kErrorNotCurrentlyAvailable;
        const platform::Vector<ModeDesc> all = ListModes(device, format);
        if (!modes) {
            *count = static_cast<uint32_t>(all.size());
            return kOk;
        }
        const uint32_t written = std::min(*count, static_cast<uint32_t>(all.size()));
        std::copy_n(all.begin(), written, modes);
        *count = written;
        // `count` no longer tells the total here; a caller that ran short has to ask again with
        // null `modes` to learn it.
        return written < all.size() ? kErrorMoreData : kOk;
    }

private:
    // The monitor's modes of that format in its own order, each size and rate
    // once (the window layer lists each colour depth).
    static platform::Vector<ModeDesc> ListModes(const char* device, Format format) {
        platform::Vector<ModeDesc> modes;
        if (!ListsModes(format)) return modes;
        window::DisplaySettings settings{};
        for (uint32_t i = 0; window::EnumDisplaySettings(device, i, &settings); ++i) {
            // A depth of 0 counts as unknown and is kept. A 16-bit mode is dropped, while 24 and
            // 32 bits both pass and are merged below.
            if (settings.bitsPerPixel != 0 && settings.bitsPerPixel < 24) continue;
            const ModeDesc mode{settings.width,   settings.height,           Rational{settings.frequency, 1},
                                format,           ScanlineOrder::Progressive, ModeScaling::Unspecified};
            // The first mode seen wins, which keeps the monitor's order: 1920 x 1080 at 60 listed
            // in 24 and in 32 bits becomes one entry.
            if (std::none_of(modes.begin(), modes.end(), [&](const ModeDesc& seen) { return SameMode(seen, mode); })) {
                modes.push_back(mode);
            }
        }
        return modes;
    }

    uint32_t index_;
};

class AdapterImpl final : public Adapter {
public:
    Result getDesc(AdapterDesc* desc) override {
        if (!desc) return kInvalidArgument;
        if (const Result injected = InjectedFailure(FailurePoint::GetAdapterDesc); Failed(injected)) return injected;
        *desc = kAdapterDesc;
        return kOk;
    }

    // Callers count up from 0 until kErrorNotFound, which comes at the first index without a
    // monitor.
    Result enumOutputs(uint32_t index, Output** output) override {
        if (!output) return kInvalidArgument;
        char device[32];
        if (!MonitorName(index, device)) return kErrorNotFound;
        return MakeOutput(index, output);
    }
};

class FactoryImpl final : public Factory {
public:
    // The injected failure is looked at before the index, so it also replaces the kErrorNotFound
    // that ends an enumeration.
    Result enumAdapters(uint32_t index, Adapter** adapter) override {
        if (!adapter) return kInvalidArgument;
        if (const Result injected = InjectedFailure(FailurePoint::EnumAdapters); Failed(injected)) return injected;
        if (index != 0) return kErrorNotFound;
        auto* made = new AdapterImpl;
        if (!made) return kOutOfMemory;
        *adapter = made;
        return kOk;
    }

    Result createSwapChainForWindow(Device* device, window::WindowHandle window, const SwapChainDesc& desc,
                                    const FullscreenDesc* fullscreen, Output*, SwapChain** swapChain) override {
        // The swap chain works on DeviceImpl itself, so another implementation of Device is
        // refused; a null device gives a null cast and is refused too.
        auto* own = dynamic_cast<DeviceImpl*>(device);
        if (!own || !swapChain) return kInvalidArgument;
        return SwapChainImpl::Create(*own, window, desc, fullscreen, swapChain);
    }

    Result makeWindowAssociation(window::WindowHandle window, uint32_t) override {
        // The layer never changes modes on its own keys, so there is nothing
        // to switch off.
        return window && !window::IsWindow(window) ? kInvalidArgument : kOk;
    }
};

}  // namespace

// Does not check the index: enumOutputs has just found the monitor, and OutputOfWindow takes the
// index from a handle it was given.
Result MakeOutput(uint32_t index, Output** output) {
    auto* made = new OutputImpl(index);
    if (!made) return kOutOfMemory;
    *output = made;
    return kOk;
}

Result OutputOfWindow(window::WindowHandle window, Output** output) {
    const window::MonitorHandle monitor = window::MonitorFromWindow(window, window::kMonitorDefaultToNearest);
    // Has to come before the subtraction below, which would turn the no-monitor value into a
    // meaningless index.
    if (monitor == window::kNoMonitor) return kErrorNotFound;
    return MakeOutput(static_cast<uint32_t>(monitor) - 1, output);
}

Result CreateFactory(Factory** factory) {
    if (!factory) return kInvalidArgument;
    if (const Result injected = InjectedFailure(FailurePoint::CreateFactory); Failed(injected)) return injected;
    auto* made = new FactoryImpl;
    if (!made) return kOutOfMemory;
    *factory = made;
    return kOk;
}

}  // namespace platform::gpu
