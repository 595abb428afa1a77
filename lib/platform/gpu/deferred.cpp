// Deferred contexts and command lists. A deferred context records every
// command it is given, with references to the objects it names and copies of
// the data it uploads; the immediate context replays a command list on the GL
// thread in recording order, from the default state, and leaves the default
// state behind.

#include <cstring>
#include <map>
#include <utility>

#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"
#include "platform/os/inplace_function.h"

namespace platform::gpu {
namespace {

// A recorded command keeps its captures inside itself (the largest, a
// subresource update, holds its region and its copy of the bytes).
using Command = platform::os::InplaceFunction<void(DeviceContext&), 96>;

// Owns its commands and never changes them: replay is const, and the commands hold their own
// references and bytes. The same list can therefore be run more than once.
class CommandListImpl final : public CommandList {
public:
    explicit CommandListImpl(platform::Vector<Command> commands) : commands_(std::move(commands)) {}
    // Commands run in the order in which they were recorded, against whichever context is passed
    // in.
    void replay(DeviceContext& context) const {
        for (const Command& command : commands_) command(context);
    }

private:
    platform::Vector<Command> commands_;
};

// Takes a reference to each object so that it outlives the recording. A null array still yields
// count null references: a call for 3 slots without an array replays as 3 null pointers, keeping
// its count.
template <class T>
platform::Vector<Ref<T>> Keep(uint32_t count, T* const* objects) {
    platform::Vector<Ref<T>> kept(count);
    for (uint32_t i = 0; i < count; ++i) kept[i] = Ref<T>(objects ? objects[i] : nullptr);
    return kept;
}

// Turns kept references back into the plain array the context's methods take. The pointers are
// borrowed, so the result must not outlive the vector it came from.
template <class T>
platform::Vector<T*> Raw(const platform::Vector<Ref<T>>& kept) {
    platform::Vector<T*> raw(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) raw[i] = kept[i].get();
    return raw;
}

// A missing array and a count of 0 both give an empty vector, which DataOrNull passes on as null
// at replay.
template <class T>
platform::Vector<T> Copy(uint32_t count, const T* values) {
    return values ? platform::Vector<T>(values, values + count) : platform::Vector<T>();
}

// data() of an empty vector need not be null, so absence is made explicit for the context that
// receives it.
template <class T>
const T* DataOrNull(const platform::Vector<T>& values) {
    return values.empty() ? nullptr : values.data();
}

// Each setter or draw captures what it needs in a lambda and hands it to record; no GL call is
// made here. Arguments are for the most part not checked while recording: the context that replays
// them does so. What a caller passes by pointer is copied, because it may change or vanish before
// the list runs.
class DeferredContextImpl final : public DeviceContext {
public:
    explicit DeferredContextImpl(DeviceImpl& device) : device_(&device) {}

    void getDevice(Device** device) override { HandOut(device, device_.get()); }
    void clearRenderTargetView(RenderTargetView* view, const float color[4]) override {
        // The four floats are copied now, since the caller's array may hold another colour by the
        // time the list is run.
        const std::array<float, 4> values{color[0], color[1], color[2], color[3]};
        record([view = Ref<RenderTargetView>(view), values](DeviceContext& c) {
            c.clearRenderTargetView(view.get(), values.data());
        });
    }
    void clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override {
        record([view = Ref<DepthStencilView>(view), flags, depth, stencil](DeviceContext& c) {
            c.clearDepthStencilView(view.get(), flags, depth, stencil);
        });
    }
    void copyResource(Resource* destination, Resource* source) override {
        // Whether the two resources match is decided at replay, by the checks in the replaying
        // context's own copyResource.
        record([to = Ref<Resource>(destination), from = Ref<Resource>(source)](DeviceContext& c) {
            c.copyResource(to.get(), from.get());
        });
    }
    void copySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource,
                               const Box* sourceBox) override {
        // Remembered apart from the box so that replay can pass null again. An empty Box in its
        // place would be refused as an empty region instead of meaning the whole mip.
        const bool hasBox = sourceBox != nullptr;
        const Box box = hasBox ? *sourceBox : Box{};
        record([=, to = Ref<Resource>(destination), from = Ref<Resource>(source)](DeviceContext& c) {
            c.copySubresourceRegion(to.get(), destinationSubresource, x, y, z, from.get(), sourceSubresource,
                                    hasBox ? &box : nullptr);
        });
    }
    // Dynamic buffers only, for writing: the bytes go into the command list
    // at unmap.
    Result map(Resource* resource, uint32_t subresource, MapType type, uint32_t, MappedSubresource* mapped) override {
        BufferImpl* buffer = AsBuffer(resource);
        // Reading is out of the question here, as the commands recorded so far have not run and
        // there is nothing to read back.
        if (!buffer || !mapped || subresource != 0 || buffer->desc().usage != Usage::Dynamic ||
            (type != MapType::WriteDiscard && type != MapType::WriteNoOverwrite)) {
            return kInvalidArgument;
        }
        if (device_->lost()) return kErrorDeviceRemoved;
        // Memory of this context, apart from the buffer's own, so nothing the caller writes
        // reaches the buffer before replay. Mapping the same buffer again before unmap finds the
        // same entry and keeps its bytes.
        platform::Vector<uint8_t>& memory = mapped_[buffer];
        memory.resize(buffer->desc().byteWidth);
        mapped->data = memory.data();
        mapped->rowPitch = mapped->depthPitch = buffer->desc().byteWidth;
        return kOk;
    }
    // Turns the mapped bytes into an upload at this point of the list. A buffer mapped twice in
    // one recording yields two commands with their own bytes, so draws recorded between them see
    // the first content. An unmap without a map does nothing.
    void unmap(Resource* resource, uint32_t) override {
        BufferImpl* buffer = AsBuffer(resource);
        const auto found = mapped_.find(buffer);
        if (!buffer || found == mapped_.end()) return;
        // The bytes are moved, not copied, into the command; the entry left behind is empty and is
        // erased below.
        record([buffer = Ref<BufferImpl>(buffer), bytes = std::move(found->second)](DeviceContext& c) {
            MappedSubresource mapped{};
            // If the buffer cannot be mapped at replay, this upload is skipped and the rest of the
            // list goes on. On success the whole buffer is written, as the bytes were sized to
            // byteWidth.
            if (Failed(c.map(buffer.get(), 0, MapType::WriteDiscard, 0, &mapped))) return;
            std::memcpy(mapped.data, bytes.data(), bytes.size());
            c.unmap(buffer.get(), 0);
        });
        mapped_.erase(found);
    }
    // The query itself is started at replay; recording merely marks its place among the draws.
    void begin(Query* query) override {
        record([query = Ref<Query>(query)](DeviceContext& c) { c.begin(query.get()); });
    }
    void end(Query* query) override {
        record([query = Ref<Query>(query)](DeviceContext& c) { c.end(query.get()); });
    }
    // Queries recorded here have not run yet, so there is no result to give, and none is waited
    // for.
    Result getData(Query*, void*, uint32_t, uint32_t) override { return kInvalidArgument; }
    // Nothing recorded here reaches GL before the list is executed, so there is nothing to send
    // off.
    void flush() override {}
    void clearState() override {
        record([](DeviceContext& c) { c.clearState(); });
    }

    void setInputLayout(InputLayout* layout) override {
        record([layout = Ref<InputLayout>(layout)](DeviceContext& c) { c.setInputLayout(layout.get()); });
    }
    // The number of buffers is not captured by itself: Keep always makes count entries, so
    // raw.size() gives it back. Strides and offsets may be missing, and then replay passes null
    // for them.
    void setVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets) override {
        record([startSlot, buffers = Keep(count, buffers), strides = Copy(count, strides),
                offsets = Copy(count, offsets)](DeviceContext& c) {
            // Built anew at each replay, and it lives just long enough for the call; the
            // references in the command keep the buffers alive.
            const platform::Vector<Buffer*> raw = Raw(buffers);
            c.setVertexBuffers(startSlot, static_cast<uint32_t>(raw.size()), raw.data(), DataOrNull(strides),
                               DataOrNull(offsets));
        });
    }
    void setIndexBuffer(Buffer* buffer, Format format, uint32_t offset) override {
        record([buffer = Ref<Buffer>(buffer), format, offset](DeviceContext& c) {
            c.setIndexBuffer(buffer.get(), format, offset);
        });
    }
    void setPrimitiveTopology(PrimitiveTopology topology) override {
        record([topology](DeviceContext& c) { c.setPrimitiveTopology(topology); });
    }
    void setShader(ShaderStage stage, Shader* shader) override {
        record([stage, shader = Ref<Shader>(shader)](DeviceContext& c) { c.setShader(stage, shader.get()); });
    }
    // A null array replays as count null buffers, so the slots named are still passed on, with
    // nothing to bind in them.
    void setConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers) override {
        record([stage, startSlot, buffers = Keep(count, buffers)](DeviceContext& c) {
            const platform::Vector<Buffer*> raw = Raw(buffers);
            c.setConstantBuffers(stage, startSlot, static_cast<uint32_t>(raw.size()), raw.data());
        });
    }
    // The views are held by the command, so a caller may release its own references right after
    // this call.
    void setShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                            ShaderResourceView* const* views) override {
        record([stage, startSlot, views = Keep(count, views)](DeviceContext& c) {
            const platform::Vector<ShaderResourceView*> raw = Raw(views);
            c.setShaderResources(stage, startSlot, static_cast<uint32_t>(raw.size()), raw.data());
        });
    }
    void setSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers) override {
        record([stage, startSlot, samplers = Keep(count, samplers)](DeviceContext& c) {
            const platform::Vector<SamplerState*> raw = Raw(samplers);
            c.setSamplers(stage, startSlot, static_cast<uint32_t>(raw.size()), raw.data());
        });
    }
    void setUnorderedAccessViews(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                 UnorderedAccessView* const* views) override {
        record([stage, startSlot, views = Keep(count, views)](DeviceContext& c) {
            const platform::Vector<UnorderedAccessView*> raw = Raw(views);
            c.setUnorderedAccessViews(stage, startSlot, static_cast<uint32_t>(raw.size()), raw.data());
        });
    }
    void setRasterizerState(RasterizerState* state) override {
        record([state = Ref<RasterizerState>(state)](DeviceContext& c) { c.setRasterizerState(state.get()); });
    }
    // The count at replay is the size of the copied list, so a null array replays as a count of 0
    // with a null pointer.
    void setViewports(uint32_t count, const Viewport* viewports) override {
        record([list = Copy(count, viewports)](DeviceContext& c) {
            c.setViewports(static_cast<uint32_t>(list.size()), DataOrNull(list));
        });
    }
    void setScissorRects(uint32_t count, const Rect* rects) override {
        record([list = Copy(count, rects)](DeviceContext& c) {
            c.setScissorRects(static_cast<uint32_t>(list.size()), DataOrNull(list));
        });
    }
    // The depth view has a reference of its own and may be null, which is passed on as null.
    void setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) override {
        record([views = Keep(count, views), depth = Ref<DepthStencilView>(depth)](DeviceContext& c) {
            const platform::Vector<RenderTargetView*> raw = Raw(views);
            c.setRenderTargets(static_cast<uint32_t>(raw.size()), raw.data(), depth.get());
        });
    }
    void setBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask) override {
        // A missing blend factor stands for 1, 1, 1, 1. It is filled in while recording, so the
        // replayed call always gets a real array.
        std::array<float, 4> factor{1, 1, 1, 1};
        if (blendFactor) std::memcpy(factor.data(), blendFactor, sizeof factor);
        record([state = Ref<BlendState>(state), factor, sampleMask](DeviceContext& c) {
            c.setBlendState(state.get(), factor.data(), sampleMask);
        });
    }
    void setDepthStencilState(DepthStencilState* state, uint32_t stencilRef) override {
        record([state = Ref<DepthStencilState>(state), stencilRef](DeviceContext& c) {
            c.setDepthStencilState(state.get(), stencilRef);
        });
    }
    void draw(uint32_t vertexCount, uint32_t startVertex) override {
        // The arguments are plain numbers, so capturing them by value is all a draw needs. The
        // state it uses is whatever the commands before it in the list have set.
        record([=](DeviceContext& c) { c.draw(vertexCount, startVertex); });
    }
    void drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override {
        record([=](DeviceContext& c) { c.drawIndexed(indexCount, startIndex, baseVertex); });
    }
    void drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance) override {
        record([=](DeviceContext& c) { c.drawInstanced(vertexCount, instanceCount, startVertex, startInstance); });
    }
    void drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance) override {
        record([=](DeviceContext& c) {
            c.drawIndexedInstanced(indexCount, instanceCount, startIndex, baseVertex, startInstance);
        });
    }
    void dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override {
        record([=](DeviceContext& c) { c.dispatch(groupsX, groupsY, groupsZ); });
    }
    // Copies the source bytes now and replays the update from that copy. Input that is null, out
    // of range or for an unknown kind of resource is dropped here, because the amount to copy
    // cannot be worked out from it.
    void updateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch) override {
        if (!data) return;
        const bool hasBox = box != nullptr;
        const Box region = hasBox ? *box : Box{};
        platform::Vector<uint8_t> bytes;
        uint32_t pitch = rowPitch;
        const auto* source = static_cast<const uint8_t*>(data);
        if (BufferImpl* buffer = AsBuffer(resource)) {
            // For a buffer, left and right are byte positions in the destination, while data
            // points at the first byte to write. A box from 16 to 48 therefore copies 32 bytes
            // from the start of data.
            const uint32_t left = hasBox ? region.left : 0;
            const uint32_t right = hasBox ? region.right : buffer->desc().byteWidth;
            // Has to precede the copy: a reversed box would make the length wrap, and an overlong
            // one would read too much of the caller's memory.
            if (left >= right || right > buffer->desc().byteWidth) return;
            bytes.assign(source, source + (right - left));
        } else if (TextureImpl* texture = AsTexture(resource)) {
            if (subresource >= texture->desc().mipLevels) return;
            // For a reversed box these differences wrap around, which does no harm: the check that
            // follows returns before either value is used.
            const uint32_t width = hasBox ? region.right - region.left : texture->mipWidth(subresource);
            const uint32_t height = hasBox ? region.bottom - region.top : texture->mipHeight(subresource);
            if ((hasBox && (region.left >= region.right || region.top >= region.bottom)) ||
                width > texture->mipWidth(subresource) || height > texture->mipHeight(subresource)) {
                return;
            }
            const uint32_t rowBytes = RowBytes(texture->info(), width);
            const uint32_t rows = RowCount(texture->info(), height);
            // A row pitch of 0 is taken to mean that the caller's rows follow one another without
            // gaps.
            const uint32_t stride = rowPitch ? rowPitch : rowBytes;
            bytes.resize(size_t{rowBytes} * rows);
            // Drops the padding between rows. With rowBytes 12, a pitch of 16 and 2 rows, bytes 0
            // to 12 and 16 to 28 of the source end up as 24 bytes in a row.
            for (uint32_t row = 0; row < rows; ++row) {
                std::memcpy(bytes.data() + size_t{row} * rowBytes, source + size_t{row} * stride, rowBytes);
            }
            // Replay has to describe the packed copy, so the caller's pitch is replaced by the row
            // size, 12 in a case like the one above.
            pitch = rowBytes;
        } else {
            return;
        }
        // The bytes are moved in, so the command holds the single copy. The resource is kept by
        // reference count, since the caller may release it before the list runs.
        record([resource = Ref<Resource>(resource), subresource, hasBox, region, bytes = std::move(bytes), pitch,
                depthPitch](DeviceContext& c) {
            c.updateSubresource(resource.get(), subresource, hasBox ? &region : nullptr, bytes.data(), pitch,
                                depthPitch);
        });
    }
    ContextType getType() override { return ContextType::Deferred; }
    // Hands over what has been recorded so far and leaves the context empty, ready for the next
    // list. Without a place to put the list it returns first, and the recording goes on untouched.
    Result finishCommandList(bool, CommandList** list) override {
        if (!list) return kInvalidArgument;
        *list = new CommandListImpl(std::exchange(commands_, {}));
        // Buffers still mapped at this point lose their bytes: they were never unmapped, so no
        // command carries them, and a later unmap finds nothing.
        mapped_.clear();
        return *list ? kOk : kOutOfMemory;
    }
    // A list inside a list is one more command. When the immediate context replays it, its
    // executeCommandList clears the state before and after, so the commands that follow in the
    // outer list must set again whatever they need.
    void executeCommandList(CommandList* list, bool) override {
        record([list = Ref<CommandList>(list)](DeviceContext& c) { c.executeCommandList(list.get(), false); });
    }

private:
    // The sole way into commands_; the order of the calls becomes the order of replay.
    void record(Command command) { commands_.push_back(std::move(command)); }

    // A counted reference, so the device lives at least as long as this context.
    Ref<DeviceImpl> device_;
    platform::Vector<Command> commands_;
    // The bytes of buffers between map and unmap. The caller writes through a pointer into the
    // vector, so its size must stay put until unmap takes it.
    platform::Map<BufferImpl*, platform::Vector<uint8_t>> mapped_;
};

}  // namespace

// The result pointer is cleared before the device is checked, so a caller that ignores the error
// finds null and not an old value.
Result DeviceImpl::createDeferredContext(uint32_t, DeviceContext** context) {
    if (!context) return kInvalidArgument;
    *context = nullptr;
    if (lost()) return kErrorDeviceRemoved;
    *context = new DeferredContextImpl(*this);
    return *context ? kOk : kOutOfMemory;
}

// The immediate context runs its commands instead of recording them, so it has no list to give;
// the caller's pointer is set to null.
Result ContextImpl::finishCommandList(bool, CommandList** list) {
    if (list) *list = nullptr;
    return kInvalidArgument;
}

// A null list or one of another class is ignored. State set on this context before the call does
// not reach the list's commands, and it is not restored afterwards: the caller has to bind again
// what it needs. The bool parameter is not looked at.
void ContextImpl::executeCommandList(CommandList* list, bool) {
    auto* commands = dynamic_cast<CommandListImpl*>(list);
    if (!commands) return;
    clearState();
    commands->replay(*this);
    clearState();
}

}  // namespace platform::gpu
