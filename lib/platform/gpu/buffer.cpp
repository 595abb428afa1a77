// Buffers and the views of structured buffers, and their creation by the
// device.

#include <cstring>

#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {

// Turns away a description before anything is allocated; createBuffer returns the result as it is.
// Code further down leans on these checks: byteWidth is never zero in a buffer made there, and a
// structured buffer has a stride that can be divided by.
Result BufferImpl::Validate(const BufferDesc& desc, const SubresourceData* initialData) {
    if (desc.byteWidth == 0) return kInvalidArgument;
    switch (desc.usage) {
        case Usage::Default: break;
        case Usage::Dynamic:
            // A dynamic buffer is filled by mapping it, so one the CPU may not write could never
            // get its content.
            if (!(desc.cpuAccessFlags & kCpuAccessWrite)) return kInvalidArgument;
            break;
        case Usage::Immutable:
            // Content that cannot change later has to come with the creation call.
            if (!initialData || !initialData->data) return kInvalidArgument;
            break;
        case Usage::Staging: return kNotImplemented;
    }
    // A constant buffer is read as whole 16-byte registers.
    if ((desc.bindFlags & kBindConstantBuffer) && desc.byteWidth % 16 != 0) return kInvalidArgument;
    if ((desc.miscFlags & kMiscBufferStructured) && desc.structureByteStride == 0) return kInvalidArgument;
    return kOk;
}

// Copies the caller's bytes at once, since the GL buffer is made later, in glName, when the
// caller's memory may be gone. Exactly byteWidth bytes are read, so the initial data must be at
// least that long.
BufferImpl::BufferImpl(DeviceImpl& device, const BufferDesc& desc, const SubresourceData* initialData)
    : device_(&device), desc_(desc) {
    if (initialData && initialData->data) {
        const auto* bytes = static_cast<const uint8_t*>(initialData->data);
        initial_.assign(bytes, bytes + desc.byteWidth);
    }
}

// The work for the GL thread captures the name by value and nothing of the object, so it can still
// run once the buffer is gone. A name of 0 means that glName never made a GL buffer.
BufferImpl::~BufferImpl() {
    if (name_ == 0) return;
    device_->runGl([name = name_] { glDeleteBuffers(1, &name); });
}

// Makes the GL buffer at first use and returns the same name from then on. It calls GL directly,
// so it belongs on the thread that holds the context.
GLuint BufferImpl::glName() {
    if (name_ != 0) return name_;
    glCreateBuffers(1, &name_);
    // Zero-filled when there is no initial data, as a driver's new memory
    // usually is; what a draw reads from it then is at least the same each run.
    if (initial_.empty()) initial_.assign(desc_.byteWidth, 0);
    // The storage is immutable in size and flags; without GL_DYNAMIC_STORAGE_BIT the
    // glNamedBufferSubData call in write would be refused.
    glNamedBufferStorage(name_, desc_.byteWidth, initial_.data(), GL_DYNAMIC_STORAGE_BIT);
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    platform::Vector<uint8_t>().swap(initial_);
    return name_;
}

// A write past the end is cut short, not refused: with byteWidth 64, offset 48 and size 32, 16
// bytes are written. The first check must come before the subtraction, which would wrap for an
// offset beyond the end.
void BufferImpl::write(uint32_t offset, const void* data, uint32_t size) {
    if (offset >= desc_.byteWidth || size == 0 || !data) return;
    if (size > desc_.byteWidth - offset) size = desc_.byteWidth - offset;
    const GLuint name = glName();
    if (name != 0) glNamedBufferSubData(name, offset, size, data);
}

// CPU memory for mapping, made at the first call and kept, so later calls return the same bytes
// with whatever was last written there.
uint8_t* BufferImpl::mapMemory() {
    if (mapped_.empty()) mapped_.assign(desc_.byteWidth, 0);
    return mapped_.data();
}

BufferImpl* AsBuffer(Resource* resource) { return dynamic_cast<BufferImpl*>(resource); }

Result DeviceImpl::createBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) {
    if (lost()) return kErrorDeviceRemoved;
    if (const Result valid = BufferImpl::Validate(desc, initialData); Failed(valid)) return valid;
    if (const Result injected = InjectedFailure(FailurePoint::CreateBuffer); Failed(injected)) return injected;
    if (!buffer) return kFalse;  // a description check only
    // No GL call is made here; the buffer gets its GL name when glName is first called.
    auto* made = new BufferImpl(*this, desc, initialData);
    if (!made) return kOutOfMemory;
    *buffer = made;
    return kOk;
}

namespace {

// Shared by both kinds of view, which differ in the class made and in the bind flag the buffer
// must carry.
template <class View, class Interface>
Result MakeBufferView(DeviceImpl& device, Resource* resource, const BufferViewDesc& desc, uint32_t bindFlag,
                      Interface** view) {
    if (device.lost()) return kErrorDeviceRemoved;
    BufferImpl* buffer = AsBuffer(resource);
    // A null resource or one that is not a buffer comes out of AsBuffer as null. The structured
    // flag is checked before the division below, because Validate guarantees a stride other than
    // zero for structured buffers alone.
    if (!buffer || &buffer->device() != &device || !(buffer->desc().bindFlags & bindFlag) ||
        !(buffer->desc().miscFlags & kMiscBufferStructured)) {
        return kInvalidArgument;
    }
    const uint32_t elements = buffer->desc().byteWidth / buffer->desc().structureByteStride;
    // The range is tested by subtraction because firstElement + elementCount could wrap. With 256
    // bytes and a stride of 16 there are 16 elements, so a view from element 12 may hold at most
    // 4.
    if (desc.elementCount == 0 || desc.firstElement >= elements || desc.elementCount > elements - desc.firstElement) {
        return kInvalidArgument;
    }
    if (!view) return kFalse;
    auto* made = new View(*buffer, desc);
    if (!made) return kOutOfMemory;
    *view = made;
    return kOk;
}

}  // namespace

Result DeviceImpl::createBufferShaderResourceView(Resource* buffer, const BufferViewDesc& desc,
                                                  ShaderResourceView** view) {
    return MakeBufferView<BufferShaderResourceView>(*this, buffer, desc, kBindShaderResource, view);
}

Result DeviceImpl::createBufferUnorderedAccessView(Resource* buffer, const BufferViewDesc& desc,
                                                   UnorderedAccessView** view) {
    return MakeBufferView<BufferUnorderedAccessView>(*this, buffer, desc, kBindUnorderedAccess, view);
}

}  // namespace platform::gpu
