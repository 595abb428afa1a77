// STOPGAP buffers and deferred contexts; see stopgap_buffers_contexts.h.

#include "platform/gpu/stopgap_buffers_contexts.h"

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/gpu/gpu_internal.h"

namespace platform::gpu {
namespace {

// Supplies buffers held in CPU memory and contexts that queue calls instead of running them. A
// recordable call on a DeferredContextImpl becomes a closure in its command vector;
// FinishCommandList moves that vector into a CommandListImpl, and ExecuteCommandList runs the
// closures in turn against the context it is given. Arguments are copied or referenced at
// recording time, because the caller's own may be gone by replay. The creation functions check
// their arguments first and the state of the device last.
class BufferImpl final : public Buffer {
public:
    BufferImpl(Device& device, const BufferDesc& desc, const SubresourceData* initialData)
        : device_(&device), desc_(desc) {
        // A null initialData and a null data pointer both leave data_ empty, so its size is either
        // 0 or byteWidth. Exactly byteWidth bytes are read, so the caller must supply at least
        // that many.
        if (initialData && initialData->data) {
            const auto* bytes = static_cast<const uint8_t*>(initialData->data);
            data_.assign(bytes, bytes + desc.byteWidth);
        }
    }
    ResourceDimension getType() const override { return ResourceDimension::Buffer; }
    void getDevice(Device** device) override { HandOut(device, device_.get()); }
    void getDesc(BufferDesc* desc) const override { *desc = desc_; }

private:
    Ref<Device> device_;
    BufferDesc desc_;
    std::vector<uint8_t> data_;
};

using Command = std::function<void(DeviceContext&)>;

class CommandListImpl final : public CommandList {
public:
    explicit CommandListImpl(std::vector<Command> commands) : commands_(std::move(commands)) {}
    // Leaves the commands in place, so one list can be replayed several times.
    void replay(DeviceContext& context) const {
        for (const Command& command : commands_) command(context);
    }

private:
    std::vector<Command> commands_;
};

// Holds a reference to every object a recorded command names, for as long as
// the command list lives.
template <class T>
std::shared_ptr<Ref<T>> Keep(T* object) {
    // std::function needs closures that can be copied. Capturing a shared_ptr meets that, and
    // copies of a closure then share one Ref.
    return std::make_shared<Ref<T>>(object);
}

class DeferredContextImpl final : public DeviceContext {
public:
    explicit DeferredContextImpl(Device& device) : device_(&device) {}

    void getDevice(Device** device) override { HandOut(device, device_.get()); }
    void clearRenderTargetView(RenderTargetView* view, const float color[4]) override {
        // The parameter color is really a pointer to the caller's array. Capturing it would keep
        // only the address, so the four floats are copied now.
        const std::array<float, 4> values{color[0], color[1], color[2], color[3]};
        record([view = Keep(view), values](DeviceContext& c) { c.clearRenderTargetView(view->get(), values.data()); });
    }
    void clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override {
        record([view = Keep(view), flags, depth, stencil](DeviceContext& c) {
            c.clearDepthStencilView(view->get(), flags, depth, stencil);
        });
    }
    void copyResource(Resource* destination, Resource* source) override {
        record([to = Keep(destination), from = Keep(source)](DeviceContext& c) {
            c.copyResource(to->get(), from->get());
        });
    }
    void copySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource,
                               const Box* sourceBox) override {
        // The box belongs to the caller and is copied too. hasBox is kept beside it because a null
        // box and a zeroed Box are different arguments; replay must pass null again where null was
        // recorded.
        const bool hasBox = sourceBox != nullptr;
        const Box box = hasBox ? *sourceBox : Box{};
        record([=, to = Keep(destination), from = Keep(source)](DeviceContext& c) {
            c.copySubresourceRegion(to->get(), destinationSubresource, x, y, z, from->get(), sourceSubresource,
                                    hasBox ? &box : nullptr);
        });
    }
    // The caller would need a pointer at once, which a recording cannot give. The
    // MappedSubresource is left unwritten, so the result must be checked before reading it.
    Result map(Resource*, uint32_t, MapType, uint32_t, MappedSubresource*) override { return kInvalidArgument; }
    // No map succeeds on this context, so there is nothing to undo.
    void unmap(Resource*, uint32_t) override {}
    void begin(Query* query) override {
        record([query = Keep(query)](DeviceContext& c) { c.begin(query->get()); });
    }
    void end(Query* query) override {
        record([query = Keep(query)](DeviceContext& c) { c.end(query->get()); });
    }
    Result getData(Query*, void*, uint32_t, uint32_t) override { return kInvalidArgument; }
    // Not recorded either, so a replay does not flush where the recording did.
    void flush() override {}
    // A command list always starts from the default state, so there is no
    // recorded state to clear.
    void clearState() override {}

    // Leaves an empty vector behind, so a second call with nothing recorded in between returns no
    // commands.
    std::vector<Command> take() { return std::exchange(commands_, {}); }

private:
    void record(Command command) { commands_.push_back(std::move(command)); }

    Ref<Device> device_;
    std::vector<Command> commands_;
};

}  // namespace

Result CreateBuffer(Device* device, const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) {
    if (!device || !buffer) return kInvalidArgument;
    *buffer = nullptr;
    if (desc.byteWidth == 0) return kInvalidArgument;
    if (desc.usage == Usage::Dynamic && !(desc.cpuAccessFlags & kCpuAccessWrite)) return kInvalidArgument;
    // Checked after the description, so a zero-sized buffer on a lost device reports
    // kInvalidArgument, not kErrorDeviceRemoved.
    if (Failed(device->getDeviceRemovedReason())) return kErrorDeviceRemoved;
    *buffer = new (std::nothrow) BufferImpl(*device, desc, initialData);
    return *buffer ? kOk : kOutOfMemory;
}

// The flags argument is ignored. Once both pointers are known to be set, the output is nulled, so
// later failures leave null there.
Result CreateDeferredContext(Device* device, uint32_t, DeviceContext** context) {
    if (!device || !context) return kInvalidArgument;
    *context = nullptr;
    if (Failed(device->getDeviceRemovedReason())) return kErrorDeviceRemoved;
    *context = new (std::nothrow) DeferredContextImpl(*device);
    return *context ? kOk : kOutOfMemory;
}

Result FinishCommandList(DeviceContext* deferredContext, bool, CommandList** list) {
    // The cast yields null for a null context as well as for one of another class, so a single
    // test covers both. On that failure the list pointer is left untouched.
    auto* deferred = dynamic_cast<DeferredContextImpl*>(deferredContext);
    if (!deferred || !list) return kInvalidArgument;
    *list = new (std::nothrow) CommandListImpl(deferred->take());
    return *list ? kOk : kOutOfMemory;
}

// A null argument or a list of another class is ignored without a report, and restoreState has no
// effect.
void ExecuteCommandList(DeviceContext* immediateContext, CommandList* list, bool) {
    auto* commands = dynamic_cast<CommandListImpl*>(list);
    if (immediateContext && commands) commands->replay(*immediateContext);
}

}  // namespace platform::gpu
