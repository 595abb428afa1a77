// The immediate context: clears, copies between textures (and through the
// CPU memory of staging textures), map and flush. Its pipeline state and
// draws are in pipeline.cpp.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu/frame_gate.h"
#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {
namespace {

// A rectangle in texels of one mip, also for compressed formats; Layout turns it into blocks.
struct Region {
    uint32_t x, y, width, height;
};

// Offsets and sizes of a region in bytes and rows of its format (blocks for
// compressed formats).
struct RegionLayout {
    size_t offset;  // of its first byte in the mip's memory
    uint32_t rowBytes;
    uint32_t rows;
};

// For compressed formats x and y are divided by the block edge of 4, and info.bytes counts a block
// instead of a texel. With 16-byte blocks, a region at x 8, y 4 starts one block row and two
// blocks in: pitch + 32. The division rounds down, so callers pass corners that lie on block
// edges.
RegionLayout Layout(const TextureImpl& texture, uint32_t mip, const Region& region) {
    const FormatInfo& info = texture.info();
    const uint32_t step = info.compressed ? 4 : 1;
    const size_t pitch = texture.mipRowBytes(mip);
    return RegionLayout{size_t{region.y / step} * pitch + size_t{region.x / step} * info.bytes,
                        RowBytes(info, region.width), RowCount(info, region.height)};
}

// The region's bytes, rows tightly packed.
platform::Vector<uint8_t> ReadRegion(TextureImpl& texture, uint32_t mip, const Region& region) {
    const RegionLayout layout = Layout(texture, mip, region);
    // Sized for the region alone, not the mip's pitch; WriteRegion expects exactly this packing.
    platform::Vector<uint8_t> bytes(size_t{layout.rowBytes} * layout.rows);
    // The bytes of such a texture are in its own memory, so rows are picked out by the mip's pitch
    // and no GL call is needed.
    if (texture.keepsCpuBytes()) {
        const uint8_t* source = texture.memory(mip).data() + layout.offset;
        const size_t pitch = texture.mipRowBytes(mip);
        for (uint32_t row = 0; row < layout.rows; ++row) {
            std::memcpy(bytes.data() + size_t{row} * layout.rowBytes, source + row * pitch, layout.rowBytes);
        }
        return bytes;
    }
    const FormatInfo& info = texture.info();
    const auto size = static_cast<GLsizei>(bytes.size());
    // GL hands out compressed blocks through a call of its own, which takes no pixel format or
    // type. Its offsets and sizes are still in texels.
    if (info.compressed) {
        glGetCompressedTextureSubImage(texture.glName(), static_cast<GLint>(mip), static_cast<GLint>(region.x),
                                       static_cast<GLint>(region.y), 0, static_cast<GLsizei>(region.width),
                                       static_cast<GLsizei>(region.height), 1, size, bytes.data());
    } else {
        glGetTextureSubImage(texture.glName(), static_cast<GLint>(mip), static_cast<GLint>(region.x),
                             static_cast<GLint>(region.y), 0, static_cast<GLsizei>(region.width),
                             static_cast<GLsizei>(region.height), 1, info.pixelFormat, info.pixelType, size,
                             bytes.data());
        // GL's packing of depth and stencil is turned in place into the one used for CPU bytes,
        // one 32-bit word per texel. WriteRegion does the reverse, so the bytes between the two
        // have one layout whichever side they came from.
        if (info.stencil) DepthStencilFromGl(reinterpret_cast<uint32_t*>(bytes.data()), bytes.size() / 4);
    }
    return bytes;
}

// Takes its place from x and y and only the width and height from size, whose own x and y belong
// to the source. The bytes are passed by value because the depth-stencil conversion below rewrites
// them.
void WriteRegion(TextureImpl& texture, uint32_t mip, uint32_t x, uint32_t y, const Region& size,
                 platform::Vector<uint8_t> bytes) {
    const Region region{x, y, size.width, size.height};
    const RegionLayout layout = Layout(texture, mip, region);
    if (texture.keepsCpuBytes()) {
        uint8_t* target = texture.memory(mip).data() + layout.offset;
        const size_t pitch = texture.mipRowBytes(mip);
        for (uint32_t row = 0; row < layout.rows; ++row) {
            std::memcpy(target + row * pitch, bytes.data() + size_t{row} * layout.rowBytes, layout.rowBytes);
        }
        // The memory was written behind the texture's back, so it has to be told which rectangle
        // differs.
        texture.cpuBytesChanged(mip, x, y, size.width, size.height);
        return;
    }
    const FormatInfo& info = texture.info();
    if (info.compressed) {
        glCompressedTextureSubImage2D(texture.glName(), static_cast<GLint>(mip), static_cast<GLint>(x),
                                      static_cast<GLint>(y), static_cast<GLsizei>(size.width),
                                      static_cast<GLsizei>(size.height), info.internalFormat,
                                      static_cast<GLsizei>(bytes.size()), bytes.data());
        return;
    }
    // Must come before the upload, as the bytes arrive in the CPU layout that ReadRegion leaves.
    if (info.stencil) DepthStencilToGl(reinterpret_cast<uint32_t*>(bytes.data()), bytes.size() / 4);
    glTextureSubImage2D(texture.glName(), static_cast<GLint>(mip), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), info.pixelFormat,
                        info.pixelType, bytes.data());
}

// On the GL thread: one region from a source mip to a place in a
// destination mip, through GL when both live there, else through the CPU.
std::atomic<uint64_t> g_regionCopies{0};

// Expects its arguments checked already: the formats match, the region fits both mips, and
// compressed edges lie on blocks.
void CopyRegion(TextureImpl& destination, uint32_t destinationMip, uint32_t x, uint32_t y, TextureImpl& source,
                uint32_t sourceMip, const Region& region) {
    destination.device().touch(destination);
    source.device().touch(source);
    // A texture that is not staging needs a GL name to take part; if it has none, the copy is
    // dropped. The calls to glName also have to come before keepsCpuBytes is asked below, as that
    // answer may be settled by them.
    if ((!source.staging() && source.glName() == 0) || (!destination.staging() && destination.glName() == 0)) return;
    // Relaxed order is enough for a plain count that no other data depends on.
    g_regionCopies.fetch_add(1, std::memory_order_relaxed);
    // Known once realised: blocks decoded on the CPU are copied as bytes.
    const bool gpuSource = !source.keepsCpuBytes();
    const bool gpuDestination = !destination.keepsCpuBytes();
    // glCopyImageSubData moves raw data without converting it, which suits the equal internal
    // formats that CopyCompatible asks for.
    if (gpuSource && gpuDestination) {
        glCopyImageSubData(source.glName(), GL_TEXTURE_2D, static_cast<GLint>(sourceMip), static_cast<GLint>(region.x),
                           static_cast<GLint>(region.y), 0, destination.glName(), GL_TEXTURE_2D,
                           static_cast<GLint>(destinationMip), static_cast<GLint>(x), static_cast<GLint>(y), 0,
                           static_cast<GLsizei>(region.width), static_cast<GLsizei>(region.height), 1);
        return;
    }
    // At least one side keeps its bytes on the CPU, so the region passes through a packed vector.
    // ReadRegion and WriteRegion each choose between memory and GL for their own texture.
    WriteRegion(destination, destinationMip, x, y, region, ReadRegion(source, sourceMip, region));
}

// A texture whose content comes from the rasteriser: with the frame gate
// shut, copies out of it are left out with the draws.
bool Rendered(const TextureImpl& texture) {
    return (texture.desc().bindFlags & (kBindRenderTarget | kBindDepthStencil)) != 0;
}

// Textures of the same device whose contents can move between them.
bool CopyCompatible(const TextureImpl& destination, const TextureImpl& source) {
    // A texture is never copied onto itself, even between two mips. Equal formats are required
    // because neither way of copying converts texels, and the byte size has to match for the
    // packed rows to mean the same on both sides.
    return &destination != &source && &destination.device() == &source.device() &&
           destination.desc().usage != Usage::Immutable &&
           destination.info().internalFormat == source.info().internalFormat &&
           destination.info().bytes == source.info().bytes;
}

// A region edge of a compressed format falls on a block edge or the mip's end.
bool BlockAligned(const TextureImpl& texture, uint32_t mip, uint32_t x, uint32_t y, uint32_t right, uint32_t bottom) {
    if (!texture.info().compressed) return true;
    // With an end of 0, as for the left and top edges, only multiples of 4 pass. In a mip 10
    // texels wide, a right edge of 8 or 10 passes and one of 6 does not: the last block is cut off
    // by the mip itself.
    const auto aligned = [](uint32_t value, uint32_t end) { return value % 4 == 0 || value == end; };
    return aligned(x, 0) && aligned(y, 0) && aligned(right, texture.mipWidth(mip)) &&
           aligned(bottom, texture.mipHeight(mip));
}

}  // namespace

// ---------------------------------------------------------------- copies into back buffers

uint64_t DebugTextureCopies() { return g_regionCopies.load(std::memory_order_relaxed); }

// Keeps the source in the back buffer's pictureSource instead of copying. One copy at a time can
// wait: deferredCopy_ names its back buffer, and either makeDeferredCopy carries it out or
// takePresented makes it needless.
void DeviceImpl::deferBackBufferCopy(TextureImpl& backBuffer, TextureImpl& source) {
    // Another back buffer's waiting copy is made now, because deferredCopy_ is about to be
    // overwritten and that copy would be forgotten.
    if (deferredCopy_ && deferredCopy_ != &backBuffer) makeDeferredCopy();
    // A copy kept before into the same buffer is overwritten whole: dropped.
    backBuffer.pictureSource() = Ref<TextureImpl>(&source);
    deferredCopy_ = &backBuffer;
}

// Carries out the waiting copy, if there is one. It covers mip 0 alone, which is enough because
// copyResource defers only for back buffers with a single level.
void DeviceImpl::makeDeferredCopy() {
    TextureImpl* backBuffer = deferredCopy_;
    // Cleared before the copy starts, so a call that came back here from inside CopyRegion would
    // find nothing waiting.
    deferredCopy_ = nullptr;
    if (!backBuffer) return;
    Ref<TextureImpl> source = std::move(backBuffer->pictureSource());
    backBuffer->pictureSource() = {};
    // The region is the source's whole top mip; copyResource has checked that both textures have
    // the same size.
    if (source) CopyRegion(*backBuffer, 0, 0, 0, *source, 0, Region{0, 0, source->mipWidth(0), source->mipHeight(0)});
}

// Picks the texture to show. If this back buffer has a waiting copy, its source is returned in its
// place and the copy is never made, which saves moving a full picture. Otherwise the back buffer
// itself is returned.
TextureImpl& DeviceImpl::takePresented(TextureImpl& backBuffer) {
    if (deferredCopy_ != &backBuffer || !backBuffer.pictureSource()) return backBuffer;
    // Held by the caller for the present: the buffer lets it go now.
    presenting_ = std::move(backBuffer.pictureSource());
    backBuffer.pictureSource() = {};
    deferredCopy_ = nullptr;
    // The reference stays good as long as presenting_ holds the texture, that is, until it is next
    // replaced or cleared.
    return *presenting_;
}

void ContextImpl::getDevice(Device** device) { HandOut(device, &device_); }

// A null view or one of another class fails the cast and the call does nothing, as it does while
// the frame gate keeps frames from being drawn.
void ContextImpl::clearRenderTargetView(RenderTargetView* view, const float color[4]) {
    auto* target = dynamic_cast<RenderTargetViewImpl*>(view);
    if (!target || !color || !FramesDrawn()) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    // The colour is copied into the lambda float by float and the view is held by reference count,
    // because the caller may reuse the array or release the view before the GL thread gets here.
    device_.runGl([target = Ref<RenderTargetViewImpl>(target), c0 = color[0], c1 = color[1], c2 = color[2],
                   c3 = color[3]] {
        const float values[4] = {c0, c1, c2, c3};
        target->clear(values);
    });
}

// The values are captured by copy and the view by Ref, as in clearRenderTargetView; which of depth
// and stencil to clear is left to the view, which gets the flags.
void ContextImpl::clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) {
    auto* target = dynamic_cast<DepthStencilViewImpl*>(view);
    if (!target || !FramesDrawn()) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([target = Ref<DepthStencilViewImpl>(target), flags, depth, stencil] {
        target->clear(flags, depth, stencil);
    });
}

// There is no result to return, so a pair that does not match is passed over in silence. These
// checks run on the calling thread; the choice between copying now and deferring is made later, on
// the GL thread.
void ContextImpl::copyResource(Resource* destination, Resource* source) {
    TextureImpl* to = AsTexture(destination);
    TextureImpl* from = AsTexture(source);
    if (!to || !from || !CopyCompatible(*to, *from) || (!FramesDrawn() && Rendered(*from))) return;
    const Texture2DDesc& a = to->desc();
    const Texture2DDesc& b = from->desc();
    // Sizes and mip counts must agree, because the loop below uses the same mip number and the
    // source's extent for both textures.
    if (a.width != b.width || a.height != b.height || a.mipLevels != b.mipLevels) return;
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([to = Ref<TextureImpl>(to), from = Ref<TextureImpl>(from)] {
        // Into a back buffer the picture is only shown: the copy waits for
        // the present, which shows the source itself.
        if (to->backBuffer() && to->desc().mipLevels == 1 && !to->keepsCpuBytes() && !from->keepsCpuBytes() &&
            from->glName() != 0) {
            to->device().deferBackBufferCopy(*to, *from);
            return;
        }
        for (uint32_t mip = 0; mip < to->desc().mipLevels; ++mip) {
            CopyRegion(*to, mip, 0, 0, *from, mip, Region{0, 0, from->mipWidth(mip), from->mipHeight(mip)});
        }
    });
}

// Copies a box from one mip to a place in another. The calling thread checks everything first, as
// CopyRegion tests neither bounds nor block edges.
void ContextImpl::copySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x,
                                        uint32_t y, uint32_t z, Resource* source, uint32_t sourceSubresource,
                                        const Box* sourceBox) {
    TextureImpl* to = AsTexture(destination);
    TextureImpl* from = AsTexture(source);
    if (!to || !from || !CopyCompatible(*to, *from) || z != 0 || (!FramesDrawn() && Rendered(*from))) return;
    if (destinationSubresource >= to->desc().mipLevels || sourceSubresource >= from->desc().mipLevels) return;
    // No box means the whole source mip. An empty box given by the caller is not the same thing:
    // it is refused below.
    const Box box = sourceBox ? *sourceBox
                              : Box{0, 0, 0, from->mipWidth(sourceSubresource), from->mipHeight(sourceSubresource), 1};
    // Rules out right <= left and bottom <= top before the subtractions that follow, which would
    // wrap. Textures here are one layer deep, so the depth range has to be 0 to 1.
    if (box.left >= box.right || box.top >= box.bottom || box.front != 0 || box.back != 1 ||
        box.right > from->mipWidth(sourceSubresource) || box.bottom > from->mipHeight(sourceSubresource)) {
        return;
    }
    const Region region{box.left, box.top, box.right - box.left, box.bottom - box.top};
    const uint32_t right = x + region.width;
    const uint32_t bottom = y + region.height;
    // Block edges are checked on both sides, since a cut-off block at the source's end needs a
    // like place in the destination. Texels 8 to 10 of a mip 10 wide, copied to x 0, end at 2,
    // which passes only if the destination mip is 2 wide.
    if (right > to->mipWidth(destinationSubresource) || bottom > to->mipHeight(destinationSubresource) ||
        !BlockAligned(*from, sourceSubresource, box.left, box.top, box.right, box.bottom) ||
        !BlockAligned(*to, destinationSubresource, x, y, right, bottom)) {
        return;
    }
    const MultithreadImpl::Guard guard(device_.multithread());
    device_.runGl([to = Ref<TextureImpl>(to), from = Ref<TextureImpl>(from), destinationSubresource, x, y,
                   sourceSubresource, region] {
        CopyRegion(*to, destinationSubresource, x, y, *from, sourceSubresource, region);
    });
}

// Buffers go to MapBuffer with rules of their own. Of the textures, only staging ones can be
// mapped, and the caller gets a pointer straight into the texture's memory.
Result ContextImpl::map(Resource* resource, uint32_t subresource, MapType type, uint32_t, MappedSubresource* mapped) {
    if (BufferImpl* buffer = AsBuffer(resource)) return MapBuffer(device_, *buffer, subresource, type, mapped);
    if (device_.lost()) return kErrorDeviceRemoved;
    TextureImpl* texture = AsTexture(resource);
    if (!texture || !mapped || !texture->staging() || subresource >= texture->desc().mipLevels) {
        return kInvalidArgument;
    }
    const uint32_t access = texture->desc().cpuAccessFlags;
    const bool reads = type == MapType::Read || type == MapType::ReadWrite;
    const bool writes = type == MapType::Write || type == MapType::ReadWrite;
    // The type must be Read, Write or ReadWrite, and the texture must have been created with each
    // access it asks for. The discard and no-overwrite types set neither flag and so are refused
    // for textures.
    if ((!reads && !writes) || (reads && !(access & kCpuAccessRead)) || (writes && !(access & kCpuAccessWrite))) {
        return kInvalidArgument;
    }
    // The copies into the texture run on the GL thread; there they have run.
    if (device_.hasContext() && !device_.enterGl()) return device_.lost() ? kErrorDeviceRemoved : kErrorInvalidCall;
    platform::Vector<uint8_t>& memory = texture->memory(subresource);
    // A pointer to the texture's own bytes, not to a copy. Rows lie rowPitch apart, so callers
    // must step by it and not by the width.
    mapped->data = memory.data();
    mapped->rowPitch = texture->mipRowBytes(subresource);
    mapped->depthPitch = static_cast<uint32_t>(memory.size());
    return kOk;
}

void ContextImpl::unmap(Resource* resource, uint32_t) {
    // Staging memory is the texture itself: nothing to hand back.
    if (BufferImpl* buffer = AsBuffer(resource)) UnmapBuffer(device_, *buffer);
}

void ContextImpl::flush() {
    const MultithreadImpl::Guard guard(device_.multithread());
    // glFlush sends off what GL has gathered but does not wait for it to finish.
    device_.runGl([] { glFlush(); });
}

}  // namespace platform::gpu
