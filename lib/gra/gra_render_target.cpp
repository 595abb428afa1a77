/*
 * Turns a format number, a size and flags into a device texture with the views that draw into it
 * and read it. Creation first releases the old objects and stores the request, then builds from
 * the stored fields; only a complete set of views sets the kind and calls onGpuCreated.
 * onDeviceLost builds again from the same fields, which is why releaseGpu leaves them alone.
 * attachTexture wraps a texture made elsewhere and takes format and size from its description. The
 * device comes from the calling thread's context, and without one nothing is built.
 */
#include "gra/gra_render_target.h"

#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"

namespace gpu = platform::gpu;

namespace Zant::Gra::Renderer {

namespace {

// The position is the format number: 7 gives R11G11B10_FLOAT. attachTexture searches the same
// table backwards, from device format to number, so the order is part of the interface and the
// entries must stay distinct.
constexpr gpu::Format kColorFormats[kColorFormatCount] = {
    gpu::Format::B8G8R8A8_UNORM, gpu::Format::B8G8R8X8_UNORM,     gpu::Format::R8G8_UNORM,
    gpu::Format::R8_UNORM,       gpu::Format::R32_FLOAT,          gpu::Format::R32G32_FLOAT,
    gpu::Format::R16G16_FLOAT,   gpu::Format::R11G11B10_FLOAT,    gpu::Format::R16G16B16A16_FLOAT,
    gpu::Format::R10G10B10A2_UNORM, gpu::Format::B5G6R5_UNORM,    gpu::Format::UNKNOWN,
};

// The texture is typeless because two views read the same memory differently: one as depth, the
// other as a plain value that shaders can sample. A typed depth texture would not allow the second
// view.
constexpr DepthTargetFormats kDepthFormats[kDepthFormatCount] = {
    {gpu::Format::R24G8_TYPELESS, gpu::Format::D24_UNORM_S8_UINT, gpu::Format::R24_UNORM_X8_TYPELESS},
    {gpu::Format::R16_TYPELESS, gpu::Format::D16_UNORM, gpu::Format::R16_UNORM},
};

// Clearing the pointer makes a second release of the same field do nothing, so releaseGpu can run
// before every creation and again in the destructor.
template <class T>
void Release(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// The device of the calling thread's context; null before the device exists.
gpu::Device* CurrentDevice() {
    if (!g_GraMgr) return nullptr;
    gpu::DeviceContext* context = g_GraMgr->getDeviceContext();
    if (!context) return nullptr;
    gpu::Device* device = nullptr;
    // getDevice hands out a counted reference, which the caller has to release; DeviceRef does so
    // at the end of its scope.
    context->getDevice(&device);
    return device;
}

// Holds the device for one creation.
class DeviceRef {
public:
    DeviceRef() : mDevice(CurrentDevice()) {}
    ~DeviceRef() { Release(mDevice); }
    // A copy would release the same reference a second time.
    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;
    gpu::Device* operator->() const { return mDevice; }
    explicit operator bool() const { return mDevice != nullptr; }
    gpu::Device* get() const { return mDevice; }

private:
    gpu::Device* mDevice;
};

gpu::Texture2DDesc TargetDesc(uint32_t width, uint32_t height, gpu::Format format, uint32_t bindFlags) {
    gpu::Texture2DDesc desc{};
    desc.width = width;
    desc.height = height;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = format;
    desc.sample = {1, 0};
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = bindFlags;
    return desc;
}

}  // namespace

// The range check lets a caller pass any number, negative ones included, without reading outside
// the table.
gpu::Format ColorTargetFormat(int32_t format) {
    return format >= 0 && format < kColorFormatCount ? kColorFormats[format] : gpu::Format::UNKNOWN;
}

DepthTargetFormats DepthTargetFormat(int32_t format) {
    if (format >= 0 && format < kDepthFormatCount) return kDepthFormats[format];
    return {gpu::Format::UNKNOWN, gpu::Format::UNKNOWN, gpu::Format::UNKNOWN};
}

// ---------------------------------------------------------------- base

CGraRenderTargetBase::CGraRenderTargetBase()
    : format(0), kind(kRenderTargetNone), width(0), height(0), boundSlot(-1), name() {}

void CGraRenderTargetBase::setName(const char* text) { name = text ? text : ""; }

// ---------------------------------------------------------------- device objects

CGraRenderTargetWin::CGraRenderTargetWin()
    : texture(nullptr),
      renderTargetView(nullptr),
      shaderResourceView(nullptr),
      unorderedAccessView(nullptr),
      depthStencilView(nullptr),
      depthShaderResourceView(nullptr),
      unorderedAccess(0),
      attached(0) {}

CGraRenderTargetWin::~CGraRenderTargetWin() {
    // During destruction this call reaches this class's own releaseGpu, whatever the derived type
    // was.
    releaseGpu();
    // A texture over this target may outlive it (a delayed release): it must
    // not reach back to a target that is gone.
    if (g_GraTexMgr) g_GraTexMgr->forgetRenderTarget(this);
}

void CGraRenderTargetWin::create(int32_t targetFormat, uint32_t targetWidth, uint32_t targetHeight, uint32_t flags) {
    releaseGpu();
    format = targetFormat;
    width = targetWidth;
    height = targetHeight;
    // Stored rather than passed on, because a rebuild after a device loss has no flags argument to
    // go by.
    unorderedAccess = (flags & kRenderTargetUnorderedAccess) ? 1 : 0;
    attached = 0;
    createColorGpu();
}

void CGraRenderTargetWin::createDepthEx(int32_t targetFormat, uint32_t targetWidth, uint32_t targetHeight, uint32_t,
                                        uint32_t) {
    createDepth(targetFormat, targetWidth, targetHeight);
}

void CGraRenderTargetWin::createDepth(int32_t targetFormat, uint32_t targetWidth, uint32_t targetHeight) {
    // The kind is not reset here. If the new creation fails, a target that was made once keeps its
    // old kind, and the next device loss tries to build it again.
    releaseGpu();
    format = targetFormat;
    width = targetWidth;
    height = targetHeight;
    attached = 0;
    createDepthGpu();
}

void CGraRenderTargetWin::releaseGpu() {
    Release(renderTargetView);
    Release(shaderResourceView);
    Release(unorderedAccessView);
    Release(depthStencilView);
    Release(depthShaderResourceView);
    Release(texture);
}

// At the first failure the objects made so far stay and the kind is kept.
void CGraRenderTargetWin::createColorGpu() {
    DeviceRef device;
    if (!device) return;
    const gpu::Format deviceFormat = ColorTargetFormat(format);
    // The bind flags must name every use a view is made for below; the device refuses a view whose
    // flag the texture lacks.
    uint32_t bind = gpu::kBindRenderTarget | gpu::kBindShaderResource;
    if (unorderedAccess) bind |= gpu::kBindUnorderedAccess;
    if (gpu::Failed(device->createTexture2D(TargetDesc(width, height, deviceFormat, bind), nullptr, &texture))) return;
    const gpu::RenderTargetViewDesc targetView{deviceFormat, 0};
    if (gpu::Failed(device->createRenderTargetView(texture, &targetView, &renderTargetView))) return;
    const gpu::ShaderResourceViewDesc readView{deviceFormat, 0, 1};
    if (gpu::Failed(device->createShaderResourceView(texture, &readView, &shaderResourceView))) return;
    if (unorderedAccess) {
        const gpu::UnorderedAccessViewDesc accessView{deviceFormat, 0};
        if (gpu::Failed(device->createUnorderedAccessView(texture, &accessView, &unorderedAccessView))) return;
    }
    // Set before the hook runs, since CGraRenderTargetTexture drops its texture object when it
    // finds the kind still at none.
    kind = kRenderTargetColor;
    onGpuCreated();
}

void CGraRenderTargetWin::createDepthGpu() {
    DeviceRef device;
    if (!device) return;
    const DepthTargetFormats formats = DepthTargetFormat(format);
    const auto desc = TargetDesc(width, height, formats.texture, gpu::kBindDepthStencil | gpu::kBindShaderResource);
    if (gpu::Failed(device->createTexture2D(desc, nullptr, &texture))) return;
    const gpu::DepthStencilViewDesc depthView{formats.depthStencil, 0, 0};
    if (gpu::Failed(device->createDepthStencilView(texture, &depthView, &depthStencilView))) return;
    const gpu::ShaderResourceViewDesc readView{formats.shaderResource, 0, 1};
    if (gpu::Failed(device->createShaderResourceView(texture, &readView, &depthShaderResourceView))) return;
    kind = kRenderTargetDepth;
    onGpuCreated();
}

void CGraRenderTargetWin::attachTexture(gpu::Texture2D* deviceTexture) {
    if (!deviceTexture) return;
    gpu::Texture2DDesc desc{};
    deviceTexture->getDesc(&desc);
    // The reference is taken before releaseGpu: when the same texture is attached again, releasing
    // first could drop its last reference and destroy it.
    deviceTexture->addRef();
    releaseGpu();
    texture = deviceTexture;
    attached = 1;
    // The search stops before the last entry, so a format outside the table keeps 11. The view
    // below uses the texture's own format and works for such a texture too.
    format = kColorFormatOther;
    for (int32_t i = 0; i < kColorFormatOther; ++i) {
        if (kColorFormats[i] == desc.format) {
            format = i;
            break;
        }
    }
    width = desc.width;
    height = desc.height;
    DeviceRef device;
    if (!device) return;
    const gpu::RenderTargetViewDesc targetView{desc.format, 0};
    if (gpu::Failed(device->createRenderTargetView(texture, &targetView, &renderTargetView))) return;
    kind = kRenderTargetColor;
    onGpuCreated();
}

// A removed device still answers calls and may still be the owner of the texture, so the removal
// reason is checked before the two devices are compared.
bool CGraRenderTargetWin::onWorkingDevice() const {
    if (!texture || (kind != kRenderTargetColor && kind != kRenderTargetDepth)) return false;
    DeviceRef working;
    if (!working || working->getDeviceRemovedReason() != gpu::kOk) return false;
    gpu::Device* own = nullptr;
    texture->getDevice(&own);
    const bool same = own == working.get();
    Release(own);
    return same;
}

uint8_t CGraRenderTargetWin::onDeviceLost() {
    // The device manager makes its own targets again before it walks the
    // lost-device list (the back buffer has to come from the new swap
    // chain); making them once more would replace the new back buffer by a
    // plain texture.
    if (onWorkingDevice()) {
        // The target itself needs nothing, but textures made over it earlier may still hold views
        // from before it was rebuilt.
        if (g_GraTexMgr) g_GraTexMgr->refreshRenderTargetTextures(this);
        return true;
    }
    releaseGpu();
    // The kind is remembered and then reset, so that after the attempt it tells success from
    // failure: only a complete rebuild sets it again. Left in place, a failed rebuild would be
    // reported as made.
    const int32_t was = kind;
    if (was == kRenderTargetColor) {
        kind = kRenderTargetNone;
        createColorGpu();
    } else if (was == kRenderTargetDepth) {
        kind = kRenderTargetNone;
        createDepthGpu();
    }
    const bool made = kind == kRenderTargetColor || kind == kRenderTargetDepth;
    // Textures over the target still hold the views of the lost device.
    if (made && g_GraTexMgr) g_GraTexMgr->refreshRenderTargetTextures(this);
    return made;
}

// ---------------------------------------------------------------- texture object

CGraRenderTargetTexture::~CGraRenderTargetTexture() { textureObject.reset(); }

void CGraRenderTargetTexture::onGpuCreated() {
    if (kind == kRenderTargetNone) {
        textureObject.reset();
        return;
    }
    // The assignment drops this target's reference to the previous texture object. Without a
    // texture manager the pointer becomes empty.
    textureObject = g_GraTexMgr ? g_GraTexMgr->createRenderTargetTexture(this, width, height, name.c_str())
                                : Core::intrusive_ptr<CGraTex>();
}

}  // namespace Zant::Gra::Renderer
