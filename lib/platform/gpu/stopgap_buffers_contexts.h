#pragma once
// STOPGAP, written for the graphics device manager until the device layer
// realises these itself: GPU buffers and deferred contexts with command
// lists, as free functions beside the layer's interfaces.
//
// A buffer keeps its description and a CPU copy of its initial data; it is
// not yet a GL object (nothing draws from buffers so far). A deferred context
// records the context commands it supports (clears, copies, queries) into a
// command list that ExecuteCommandList replays on the immediate context, in
// recording order; map and getData are not recordable and fail with
// kInvalidArgument, and clearState has nothing to clear.

#include <cstdint>

#include "platform/gpu/gpu.h"

namespace platform::gpu {

struct BufferDesc {
    uint32_t byteWidth;
    Usage usage;
    uint32_t bindFlags;
    uint32_t cpuAccessFlags;
    uint32_t miscFlags;
    uint32_t structureByteStride;
};

class Buffer : public Resource {
public:
    virtual void getDesc(BufferDesc* desc) const = 0;
};

class CommandList : public Object {};

// kInvalidArgument for a size of 0 or a dynamic buffer without CPU write
// access; kErrorDeviceRemoved once the device is lost.
Result CreateBuffer(Device* device, const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer);

Result CreateDeferredContext(Device* device, uint32_t flags, DeviceContext** context);
// Moves what the deferred context recorded into a new command list; the
// context starts empty again. kInvalidArgument for a context that is not
// deferred.
Result FinishCommandList(DeviceContext* deferredContext, bool restoreState, CommandList** list);
void ExecuteCommandList(DeviceContext* immediateContext, CommandList* list, bool restoreState);

}  // namespace platform::gpu
