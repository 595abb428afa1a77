// 2D textures and their views, and their creation by the device.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu/gpu_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {
namespace {

// Checks texture descriptions, creates textures whose GL storage may come later than the object
// itself, and makes the views they are drawn to, cleared and sampled through. createTexture2D
// validates, builds the object and then either realises it at once or, where GL cannot be entered,
// keeps a copy of the contents in cpu_ until glName() first asks for the GL texture. A GL name of
// 0 means "not made yet" throughout, so textures, framebuffers and mip range views are made on
// demand and a failed attempt can be repeated. Destructors hand their GL deletions to the device's
// runGl.
constexpr uint32_t kMaxTextureSize = 16384;

// Counts the levels down to 1x1 by halving the larger side: 256x64 shifts eight times from 256 to
// 1 and gives 9. A zero size would give 1, but Validate turns such sizes away first.
uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++count;
    return count;
}

// A view must say how its texels are to be read, so FormatFits refuses these as view formats.
bool Typeless(Format format) { return format == Format::R24G8_TYPELESS || format == Format::R16_TYPELESS; }

// Rows of `rowBytes` out of an image whose rows are `pitch` apart.
platform::Vector<uint8_t> TightRows(const void* data, uint32_t pitch, uint32_t rowBytes, uint32_t rows) {
    // The size is widened before the multiplication: 16384 rows of 262144 bytes (16 bytes a texel)
    // make exactly 2^32, which would wrap to 0 in 32 bits.
    platform::Vector<uint8_t> tight(size_t{rowBytes} * rows);
    const auto* source = static_cast<const uint8_t*>(data);
    for (uint32_t row = 0; row < rows; ++row) {
        // With 12-byte rows 16 apart, row 1 comes from byte 16 and lands at byte 12. The padding
        // after the last row is not read, so the source may end right after its texels.
        std::memcpy(tight.data() + size_t{row} * rowBytes, source + size_t{row} * pitch, rowBytes);
    }
    return tight;
}

// Drops errors left by earlier calls, so that the next check sees its own.
void ForgetGlErrors() {
    // The bound ends the loop even when glGetError keeps reporting an error, as it can without a
    // usable context.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Takes one recorded error, and glGetError clears what it returns. Call ForgetGlErrors before the
// GL calls to be judged, or an older error is blamed on them.
Result GlResult() {
    switch (glGetError()) {
        case GL_NO_ERROR: return kOk;
        case GL_OUT_OF_MEMORY: return kOutOfMemory;
        default: return kFail;
    }
}

// Formats with stencil go to the combined attachment point; on the depth point alone their stencil
// could not be cleared through the framebuffer.
GLenum DepthAttachment(const FormatInfo& info) {
    return info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Read when a texture gets its storage, so switching it leaves textures that are already realised
// as they are.
std::atomic<bool> g_decodeBlocksOnCpu{false};

// S3TC is an extension, not core: a GL implementation may lack it. Every
// context of the process is made by the same implementation, so one look
// (on a GL thread) answers for all.
bool S3tcAvailable() {
    static const bool available = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    return available;
}

}  // namespace

void DebugDecodeBlocksOnCpu(bool on) { g_decodeBlocksOnCpu.store(on); }

// ---------------------------------------------------------------- textures

Result TextureImpl::Validate(const Texture2DDesc& desc, const SubresourceData* initialData) {
    if (desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSize || desc.height > kMaxTextureSize) {
        return kInvalidArgument;
    }
    if (desc.arraySize != 1 || desc.sample.count != 1 || desc.miscFlags != 0) return kNotImplemented;
    const FormatInfo* info = TextureFormat(desc.format, desc.bindFlags);
    // A mipLevels of 0 passes and later becomes the full chain; more levels than halving can give
    // is an error, such as 10 for a 256x256 texture.
    if (!info || desc.mipLevels > FullMipCount(desc.width, desc.height)) return kInvalidArgument;
    // Staging textures live in CPU memory alone, so they may not be bound to the pipeline and must
    // ask for some CPU access. The checks below concern the other usages.
    if (desc.usage == Usage::Staging) {
        return desc.bindFlags == 0 && desc.cpuAccessFlags != 0 ? kOk : kInvalidArgument;
    }
    // An immutable texture cannot be written later, so its contents have to come with the
    // creation.
    if (desc.usage == Usage::Immutable && !initialData) return kInvalidArgument;
    if ((desc.bindFlags & kBindRenderTarget) && !(info->support & kFormatSupportRenderTarget)) {
        return kInvalidArgument;
    }
    if ((desc.bindFlags & kBindDepthStencil) && !info->depth) return kInvalidArgument;
    return kOk;
}

// Needs a description that Validate accepted. Only staging textures get memory here; the others
// wait for keepInitialData or realise.
TextureImpl::TextureImpl(DeviceImpl& device, const Texture2DDesc& desc)
    : device_(&device), desc_(desc), info_(TextureFormat(desc.format, desc.bindFlags)) {
    // Replaced at once, so the code after this reads a real level count from desc_ and never 0.
    if (desc_.mipLevels == 0) desc_.mipLevels = FullMipCount(desc_.width, desc_.height);
    if (staging()) {
        cpu_.resize(desc_.mipLevels);
        for (uint32_t mip = 0; mip < desc_.mipLevels; ++mip) {
            // Sized in rows of blocks for compressed formats and rows of texels for others, and
            // zeroed, so a staging texture made without contents reads as zeros.
            cpu_[mip].assign(size_t{mipRowBytes(mip)} * RowCount(*info_, mipHeight(mip)), 0);
        }
    }
}

TextureImpl::~TextureImpl() {
    if (backBuffer_) device_->forgetBackBuffer(*this);
    if (name_ == 0) return;
    // The names are copied into the lambda because the object is being destroyed and must not be
    // reached through it. A framebuffer name of 0 is fine: glDeleteFramebuffers ignores zeros.
    device_->runGl([texture = name_, framebuffer = readFramebuffer_] {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    });
}

// Sizes round down but stop at 1: a 256x64 texture is 1 texel high from level 6 on, while its
// width goes on halving.
uint32_t TextureImpl::mipWidth(uint32_t mip) const { return std::max(1u, desc_.width >> mip); }
uint32_t TextureImpl::mipHeight(uint32_t mip) const { return std::max(1u, desc_.height >> mip); }

// Copies the caller's levels into cpu_ without row padding, so they no longer depend on the
// caller's memory. Without initial data it leaves cpu_ alone, which keeps a staging texture's
// zeros. The array must have one entry for each mip level.
void TextureImpl::keepInitialData(const SubresourceData* initialData) {
    if (!initialData) return;
    cpu_.resize(desc_.mipLevels);
    for (uint32_t mip = 0; mip < desc_.mipLevels; ++mip) {
        const SubresourceData& data = initialData[mip];
        const uint32_t rowBytes = mipRowBytes(mip);
        // A row pitch of 0 is taken to mean rows that follow each other directly.
        cpu_[mip] = TightRows(data.data, data.rowPitch ? data.rowPitch : rowBytes, rowBytes,
                              RowCount(*info_, mipHeight(mip)));
    }
}

// Gives the texture its GL storage and fills it from the caller's data, or else from what
// keepInitialData saved. It must run where GL can be called: directly from createTexture2D after
// enterGl(), or later through glName().
Result TextureImpl::realise(const SubresourceData* initialData) {
    if (staging()) return kOk;
    if (const Result injected = InjectedFailure(FailurePoint::TextureStorage); Failed(injected)) return injected;
    // Decided here and then relied on by cpuBytesChanged. The extension is asked about only for
    // block formats and only when the debug switch is off.
    cpuBlocks_ = CpuDecodedBlockFormat(desc_.format) && (g_decodeBlocksOnCpu.load() || !S3tcAvailable());
    ForgetGlErrors();
    glCreateTextures(GL_TEXTURE_2D, 1, &name_);
    glTextureStorage2D(name_, static_cast<GLsizei>(desc_.mipLevels), cpuBlocks_ ? GL_RGBA8 : info_->internalFormat,
                       static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height));
    // Back to 0 after a failure, so the destructor has nothing to delete and the next glName()
    // tries again. cpu_ is still intact then, as it is dropped only at the very end.
    if (const Result stored = GlResult(); Failed(stored)) {
        glDeleteTextures(1, &name_);
        name_ = 0;
        return stored;
    }
    // The swizzle gives samplers the channels the format promises: an alpha-only texel is stored
    // in red and read as (0, 0, 0, red), and an opaque format reads alpha as 1 whatever its fourth
    // channel holds.
    if (info_->alphaOnly) {
        const GLint swizzle[] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTextureParameteriv(name_, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (info_->opaque) {
        glTextureParameteri(name_, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    if (cpuBlocks_) {
        // The blocks stay: copies read and write them, and GL shows them decoded.
        if (initialData) keepInitialData(initialData);
        // Levels kept earlier already have these sizes and stay unchanged; the resizes only make
        // room where no contents were given, since uploadDecoded reads each whole level.
        cpu_.resize(desc_.mipLevels);
        for (uint32_t mip = 0; mip < desc_.mipLevels; ++mip) {
            cpu_[mip].resize(size_t{mipRowBytes(mip)} * RowCount(*info_, mipHeight(mip)));
            uploadDecoded(mip, 0, 0, mipWidth(mip), mipHeight(mip));
        }
        return GlResult();
    }
    for (uint32_t mip = 0; mip < desc_.mipLevels; ++mip) {
        // Data passed in now wins over data kept from creation. With neither, the storage is left
        // as GL made it, with undefined contents.
        if (initialData) {
            upload(mip, initialData[mip]);
        } else if (!cpu_.empty()) {
            upload(mip, SubresourceData{cpu_[mip].data(), mipRowBytes(mip), 0});
        }
    }
    // Swapping with an empty vector gives the memory back, where clear() could keep its capacity.
    // From here the texels exist in GL only.
    platform::Vector<platform::Vector<uint8_t>>().swap(cpu_);
    return GlResult();
}

// Sends one whole level to GL. A level without data is skipped, so a caller may fill just some of
// them.
void TextureImpl::upload(uint32_t mip, const SubresourceData& data) {
    if (!data.data) return;
    const uint32_t rowBytes = mipRowBytes(mip);
    const uint32_t rows = RowCount(*info_, mipHeight(mip));
    const uint32_t pitch = data.rowPitch ? data.rowPitch : rowBytes;
    platform::Vector<uint8_t> tight;
    const void* pixels = data.data;
    // Stencil formats are copied even when the rows are already tight, because DepthStencilToGl
    // rewrites the texels in place and the caller's data is const. It takes a count of 32-bit
    // texels, hence the division by 4.
    if (pitch != rowBytes || info_->stencil) {
        tight = TightRows(data.data, pitch, rowBytes, rows);
        if (info_->stencil) DepthStencilToGl(reinterpret_cast<uint32_t*>(tight.data()), tight.size() / 4);
        pixels = tight.data();
    }
    const auto width = static_cast<GLsizei>(mipWidth(mip));
    const auto height = static_cast<GLsizei>(mipHeight(mip));
    // GL checks the byte size of compressed data exactly: 64x64 in BC1 is 16 rows of 128 bytes,
    // 2048 in all.
    if (info_->compressed) {
        glCompressedTextureSubImage2D(name_, static_cast<GLint>(mip), 0, 0, width, height, info_->internalFormat,
                                      static_cast<GLsizei>(size_t{rowBytes} * rows), pixels);
    } else {
        glTextureSubImage2D(name_, static_cast<GLint>(mip), 0, 0, width, height, info_->pixelFormat,
                            info_->pixelType, pixels);
    }
}

// Decodes a rectangle of the kept blocks and uploads it as RGBA8. The corner must lie on a block
// boundary, as decoding starts at a block's first texel; the width and height may end inside a
// block at the edge of the level.
void TextureImpl::uploadDecoded(uint32_t mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const size_t pitch = mipRowBytes(mip);
    // Finds the corner's block: x 8 and y 4 give block 2 of block row 1, which in BC1 is 16 bytes
    // past one row pitch.
    const uint8_t* blocks = cpu_[mip].data() + size_t{y / 4} * pitch + size_t{x / 4} * info_->bytes;
    platform::Vector<uint8_t> rgba(size_t{width} * height * 4);
    DecodeBlocksToRgba8(desc_.format, blocks, static_cast<uint32_t>(pitch), width, height, rgba.data());
    glTextureSubImage2D(name_, static_cast<GLint>(mip), static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba.data());
}

// To be called after blocks in cpu_ were written, so that GL shows them. Before the texture is
// realised there is nothing to refresh: realise uploads all the blocks it finds.
void TextureImpl::cpuBytesChanged(uint32_t mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    if (cpuBlocks_ && name_ != 0) uploadDecoded(mip, x, y, width, height);
}

// Gives the CPU bytes of a level. Realising first settles whether the blocks stay on the CPU. Use
// it for staging or CPU-decoded textures only: realise empties cpu_ for the others, and the index
// would be out of range.
platform::Vector<uint8_t>& TextureImpl::memory(uint32_t mip) {
    if (!staging()) glName();
    return cpu_[mip];
}

// The gate to the GL texture: it realises a texture that was created where GL could not be
// entered. Callers must handle 0, which they get for staging textures and when storage could not
// be had.
GLuint TextureImpl::glName() {
    if (name_ == 0 && !staging()) realise(nullptr);
    return name_;
}

// Made once and kept until the texture dies. It has level 0 attached and no other, so it cannot be
// used to read smaller mips. The result is 0 when the texture has no GL name.
GLuint TextureImpl::readFramebuffer() {
    device_->touch(*this);
    if (readFramebuffer_ == 0 && glName() != 0) {
        glCreateFramebuffers(1, &readFramebuffer_);
        if (info_->depth) {
            glNamedFramebufferTexture(readFramebuffer_, DepthAttachment(*info_), name_, 0);
        } else {
            glNamedFramebufferTexture(readFramebuffer_, GL_COLOR_ATTACHMENT0, name_, 0);
            glNamedFramebufferReadBuffer(readFramebuffer_, GL_COLOR_ATTACHMENT0);
        }
    }
    return readFramebuffer_;
}

// Gives null for a null resource as well as for one that is not a texture.
TextureImpl* AsTexture(Resource* resource) { return dynamic_cast<TextureImpl*>(resource); }

// ---------------------------------------------------------------- views

GLuint AttachmentView::framebuffer(GLenum attachment) {
    if (framebuffer_ == 0 && texture_->glName() != 0) {
        glCreateFramebuffers(1, &framebuffer_);
        glNamedFramebufferTexture(framebuffer_, attachment, texture_->glName(), static_cast<GLint>(mip_));
        if (attachment == GL_COLOR_ATTACHMENT0) {
            glNamedFramebufferDrawBuffer(framebuffer_, GL_COLOR_ATTACHMENT0);
        } else {
            // A depth target has no colour attachment, so drawing colour is switched off for its
            // framebuffer.
            glNamedFramebufferDrawBuffer(framebuffer_, GL_NONE);
        }
    }
    return framebuffer_;
}

// Called by the destructors of the render target and depth views. Resetting the name makes a
// second call harmless.
void AttachmentView::releaseFramebuffer() {
    if (framebuffer_ == 0) return;
    texture_->device().runGl([framebuffer = framebuffer_] { glDeleteFramebuffers(1, &framebuffer); });
    framebuffer_ = 0;
}

RenderTargetViewImpl::~RenderTargetViewImpl() { target_.releaseFramebuffer(); }

// Clears the whole view to one colour, whether or not the view is bound for drawing at the time.
void RenderTargetViewImpl::clear(const float color[4]) {
    TextureImpl& texture = target_.texture();
    texture.device().touch(texture);
    // Through the framebuffer the draws use when the view is bound there:
    // the rasteriser then clears as it starts the pass's drawing, instead of
    // in a pass over the whole target of its own.
    GLuint framebuffer = 0;
    GLint drawBuffer = 0;
    if (!BoundColourAttachment(texture.device(), *this, &framebuffer, &drawBuffer)) {
        framebuffer = target_.framebuffer(GL_COLOR_ATTACHMENT0);
        // The view's own framebuffer has its one colour attachment at draw buffer 0, while among
        // bound targets it may sit at another index.
        drawBuffer = 0;
    }
    // Name 0 is the default framebuffer in GL, so going on would clear that instead of the
    // texture.
    if (framebuffer == 0) return;
    const FormatInfo& info = texture.info();
    // GL clears obey the write masks in force. This has to stay a named local, alive until the
    // clear has been issued.
    const UnmaskedWrites unmasked;
    // The clear call must match the kind of format, or GL leaves the result undefined: float for
    // normalised and float formats, then signed and unsigned integers. For integers the fraction
    // is dropped, so 3.7 clears to 3.
    if (!info.integer) {
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, drawBuffer, color);
    } else if (info.pixelType == GL_INT || info.pixelType == GL_SHORT || info.pixelType == GL_BYTE) {
        const GLint values[4] = {static_cast<GLint>(color[0]), static_cast<GLint>(color[1]),
                                 static_cast<GLint>(color[2]), static_cast<GLint>(color[3])};
        glClearNamedFramebufferiv(framebuffer, GL_COLOR, drawBuffer, values);
    } else {
        const GLuint values[4] = {static_cast<GLuint>(color[0]), static_cast<GLuint>(color[1]),
                                  static_cast<GLuint>(color[2]), static_cast<GLuint>(color[3])};
        glClearNamedFramebufferuiv(framebuffer, GL_COLOR, drawBuffer, values);
    }
}

DepthStencilViewImpl::~DepthStencilViewImpl() { target_.releaseFramebuffer(); }

// Clears depth, stencil or both as the flags ask. With neither flag set no clear is issued.
void DepthStencilViewImpl::clear(uint32_t flags, float depth, uint8_t stencil) {
    TextureImpl& texture = target_.texture();
    texture.device().touch(texture);
    const FormatInfo& info = texture.info();
    GLuint framebuffer = 0;
    if (!BoundDepthAttachment(texture.device(), *this, &framebuffer)) framebuffer = target_.framebuffer(DepthAttachment(info));
    if (framebuffer == 0) return;
    const UnmaskedWrites unmasked;
    const bool clearDepth = (flags & kClearDepth) != 0;
    // A stencil request on a format without stencil is dropped, and the depth part still goes
    // ahead.
    const bool clearStencil = (flags & kClearStencil) != 0 && info.stencil;
    depth = std::clamp(depth, 0.0f, 1.0f);
    // Both parts go in one call, so GL need not keep one half of each packed texel while it writes
    // the other.
    if (clearDepth && clearStencil) {
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);
    } else if (clearDepth) {
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    } else if (clearStencil) {
        const GLint value = stencil;
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
    }
}

// ---------------------------------------------------------------- creation

Result DeviceImpl::createTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                                   Texture2D** texture) {
    if (lost()) return kErrorDeviceRemoved;
    if (const Result valid = TextureImpl::Validate(desc, initialData); Failed(valid)) return valid;
    if (const Result injected = InjectedFailure(FailurePoint::CreateTexture); Failed(injected)) return injected;
    if (!texture) return kFalse;  // a description check only
    // The holder owns the new texture until detach() passes that reference to the caller, so
    // returning early on a failed realise also drops the texture.
    auto created = Ref<TextureImpl>::adopt(new TextureImpl(*this, desc));
    if (!created) return kOutOfMemory;
    if (created->staging()) {
        created->keepInitialData(initialData);  // the staging texture's own memory
    } else if (enterGl()) {
        // Targets too, contents or not: storage the driver cannot give is
        // this call's failure, not a target that silently draws nothing.
        if (const Result made = created->realise(initialData); Failed(made)) return made;
    } else {
        // The caller's memory need only last for this call, hence the copy. A storage failure can
        // no longer be reported from here; it shows later as a GL name of 0.
        created->keepInitialData(initialData);  // realised on the GL thread at its first use
    }
    *texture = created.detach();
    return kOk;
}

namespace {

// The texture of this device that a view is made over, or null.
TextureImpl* ViewedTexture(DeviceImpl& device, Resource* resource) {
    TextureImpl* texture = AsTexture(resource);
    // Null, a resource that is not a texture and a texture of another device all come out as null,
    // which the view functions answer with kInvalidArgument.
    return texture && &texture->device() == &device ? texture : nullptr;
}

// The view format checks shared by every kind of view.
bool FormatFits(const TextureImpl& texture, Format view) {
    // A view made without a description takes the texture's own format, so over a typeless texture
    // it fails here: such textures need an explicit view format.
    return !Typeless(view) && ViewFormatFits(texture.desc().format, view);
}

template <class Impl, class Interface, class Desc>
Result MakeView(TextureImpl& texture, const Desc& desc, Interface** view) {
    // Reached after the caller's checks have passed, so kFalse tells that the view could have been
    // made.
    if (!view) return kFalse;
    auto* made = new Impl(texture, desc);
    if (!made) return kOutOfMemory;
    *view = made;
    return kOk;
}

}  // namespace

Result DeviceImpl::createRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                          RenderTargetView** view) {
    if (lost()) return kErrorDeviceRemoved;
    TextureImpl* texture = ViewedTexture(*this, resource);
    if (!texture || !(texture->desc().bindFlags & kBindRenderTarget)) return kInvalidArgument;
    // Without a description the view covers level 0 in the texture's own format.
    const RenderTargetViewDesc wanted = desc ? *desc : RenderTargetViewDesc{texture->desc().format, 0};
    if (!FormatFits(*texture, wanted.format) || wanted.mipSlice >= texture->desc().mipLevels) {
        return kInvalidArgument;
    }
    return MakeView<RenderTargetViewImpl>(*texture, wanted, view);
}

Result DeviceImpl::createDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                          DepthStencilView** view) {
    if (lost()) return kErrorDeviceRemoved;
    TextureImpl* texture = ViewedTexture(*this, resource);
    if (!texture || !(texture->desc().bindFlags & kBindDepthStencil)) return kInvalidArgument;
    const DepthStencilViewDesc wanted = desc ? *desc : DepthStencilViewDesc{texture->desc().format, 0, 0};
    const FormatInfo* info = FindFormat(wanted.format);
    // The format must itself be usable for depth, besides fitting the texture's.
    if (!info || !(info->support & kFormatSupportDepthStencil) || !FormatFits(*texture, wanted.format) ||
        wanted.mipSlice >= texture->desc().mipLevels) {
        return kInvalidArgument;
    }
    return MakeView<DepthStencilViewImpl>(*texture, wanted, view);
}

Result DeviceImpl::createShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                            ShaderResourceView** view) {
    if (lost()) return kErrorDeviceRemoved;
    TextureImpl* texture = ViewedTexture(*this, resource);
    if (!texture || !(texture->desc().bindFlags & kBindShaderResource)) return kInvalidArgument;
    const uint32_t levels = texture->desc().mipLevels;
    ShaderResourceViewDesc wanted = desc ? *desc : ShaderResourceViewDesc{texture->desc().format, 0, levels};
    // UINT32_MAX asks for all levels from the first one on: with 10 levels and a first level of 3
    // it becomes 7. A first level out of range is left alone here, so the subtraction cannot wrap,
    // and is refused below.
    if (wanted.mipLevels == UINT32_MAX && wanted.mostDetailedMip < levels) {
        wanted.mipLevels = levels - wanted.mostDetailedMip;
    }
    const FormatInfo* info = FindFormat(wanted.format);
    // The order matters: the first level is known to be in range before it is subtracted. Adding
    // first level and count instead could wrap and let a huge count through.
    if (!info || !(info->support & kFormatSupportShaderLoad) || !FormatFits(*texture, wanted.format) ||
        wanted.mipLevels == 0 || wanted.mostDetailedMip >= levels || wanted.mipLevels > levels - wanted.mostDetailedMip) {
        return kInvalidArgument;
    }
    return MakeView<ShaderResourceViewImpl>(*texture, wanted, view);
}

// Follows the same steps as a render target view, with the unordered access flag in place of the
// render target one.
Result DeviceImpl::createUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                             UnorderedAccessView** view) {
    if (lost()) return kErrorDeviceRemoved;
    TextureImpl* texture = ViewedTexture(*this, resource);
    if (!texture || !(texture->desc().bindFlags & kBindUnorderedAccess)) return kInvalidArgument;
    const UnorderedAccessViewDesc wanted = desc ? *desc : UnorderedAccessViewDesc{texture->desc().format, 0};
    if (!FormatFits(*texture, wanted.format) || wanted.mipSlice >= texture->desc().mipLevels) {
        return kInvalidArgument;
    }
    return MakeView<UnorderedAccessViewImpl>(*texture, wanted, view);
}

// ---------------------------------------------------------------- mip ranges

GLuint ShaderResourceViewImpl::glName() {
    const GLuint base = texture_->glName();
    if (base == 0 || (desc_.mostDetailedMip == 0 && desc_.mipLevels == texture_->desc().mipLevels)) return base;
    if (view_ != 0) return view_;
    ForgetGlErrors();
    // A view's name must be new, never bound: glGenTextures, not glCreate.
    glGenTextures(1, &view_);
    // Levels are renumbered in the view: first level 2 and count 3 show the texture's levels 2 to
    // 4 as 0 to 2. glTextureView needs immutable storage, which glTextureStorage2D in realise
    // provides.
    glTextureView(view_, GL_TEXTURE_2D, base, texture_->storageFormat(), desc_.mostDetailedMip, desc_.mipLevels, 0, 1);
    if (Failed(GlResult())) {
        // Forgetting the name lets the next call try again; keeping it would hand out a texture
        // without storage.
        glDeleteTextures(1, &view_);
        view_ = 0;
        return 0;
    }
    // Texture parameters are the view's own: the format's swizzle again.
    const FormatInfo& info = texture_->info();
    if (info.alphaOnly) {
        const GLint swizzle[] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTextureParameteriv(view_, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (info.opaque) {
        glTextureParameteri(view_, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    return view_;
}

// Deletes just the GL view made for a narrower range; the texture's own name is not this object's
// to delete.
ShaderResourceViewImpl::~ShaderResourceViewImpl() {
    if (view_ == 0) return;
    texture_->device().runGl([view = view_] { glDeleteTextures(1, &view); });
}

// ---------------------------------------------------------------- test hooks

Result DebugReadTexels(Texture2D* texture, uint32_t mip, float* rgba, size_t count) {
    TextureImpl* read = AsTexture(texture);
    if (!read || !rgba || read->staging() || read->info().integer || mip >= read->desc().mipLevels) {
        return kInvalidArgument;
    }
    const uint32_t width = read->mipWidth(mip);
    const uint32_t height = read->mipHeight(mip);
    const size_t texels = size_t{width} * height;
    // The count is in floats, not texels: a 4x4 level needs 64.
    if (count < texels * 4) return kInvalidArgument;
    if (!read->device().enterGl()) return kErrorInvalidCall;
    read->device().touch(*read);
    const GLuint name = read->glName();
    if (name == 0) return kFail;
    const FormatInfo& info = read->info();
    ForgetGlErrors();
    if (info.depth) {
        platform::Vector<float> depth(texels);
        glGetTextureImage(name, static_cast<GLint>(mip), GL_DEPTH_COMPONENT, GL_FLOAT,
                          static_cast<GLsizei>(texels * sizeof(float)), depth.data());
        for (size_t i = 0; i < texels; ++i) {
            // Depth goes into red, with green and blue 0 and alpha 1.
            rgba[i * 4] = depth[i];
            rgba[i * 4 + 1] = 0.0f;
            rgba[i * 4 + 2] = 0.0f;
            rgba[i * 4 + 3] = 1.0f;
        }
        return GlResult();
    }
    glGetTextureImage(name, static_cast<GLint>(mip), GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(texels * 4 * sizeof(float)), rgba);
    // The read ignores the texture's swizzle; a shader sees it.
    for (size_t i = 0; i < texels; ++i) {
        float* texel = rgba + i * 4;
        if (info.alphaOnly) {
            // Alpha is taken before red is cleared: a stored red of 0.5 ends as (0, 0, 0, 0.5).
            texel[3] = texel[0];
            texel[0] = texel[1] = texel[2] = 0.0f;
        } else if (info.opaque) {
            texel[3] = 1.0f;
        }
    }
    return GlResult();
}

}  // namespace platform::gpu
