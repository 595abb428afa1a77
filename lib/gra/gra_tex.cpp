/*
 * Turns image bytes, palettes and render targets into device textures held in a fixed pool, and
 * decides when a pool entry may be used again. A texture takes an entry from the free list,
 * settles its format and data in create or setDesc, then makes device objects or shares the
 * target's views. Paletted images keep their indices on the CPU; selectPalette expands a row into
 * a child texture, which the view and format getters follow. After the last release a task
 * normally counts down, then returns the entry if nobody took it up again. The manager's lock
 * guards both lists and the pending releases.
 */
#include "gra/gra_tex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/assert.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_img_decoder.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"

namespace gpu = platform::gpu;

// While this is null, selectPalette builds no rows and a last release drops the texture's objects
// at once, with no pool to return the entry to.
Zant::Gra::CGraTexMgr* g_GraTexMgr = nullptr;

namespace Zant::Gra {

uint32_t g_GraOptionFlags = 0;

namespace {

// The limit of the 16-bit width, height and pitch fields. create refuses an image beyond it, while
// setDesc clamps a target's size to it.
constexpr uint32_t kMaxField = 0xFFFF;
constexpr size_t kCpuCopyAlignment = 256;
// Row r starts at palette entry r * 16, for 8-bit images as well as 4-bit ones.
constexpr int32_t kPaletteRowEntries = 16;

template <class T>
void Release(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// The new object gains its reference before the old one loses its own, so storing the object a
// field already holds cannot destroy it in between.
template <class T>
void Take(T*& field, T* object) {
    if (object) object->addRef();
    Release(field);
    field = object;
}

// 8-bit kind 4 is fixed once, at the first creation of the run.
std::atomic<int32_t> g_alpha8Format{-1};

// Threads may race to the first call: one exchange succeeds, and the second load gives the losers
// the winner's choice, so the format stays the same for the run. Later changes to the option flag
// have no effect here.
gpu::Format Alpha8Format() {
    int32_t fixed = g_alpha8Format.load();
    if (fixed < 0) {
        const auto chosen = static_cast<int32_t>((g_GraOptionFlags & kGraOptionAlpha8) ? gpu::Format::A8_UNORM
                                                                                      : gpu::Format::R8_UNORM);
        g_alpha8Format.compare_exchange_strong(fixed, chosen);
        fixed = g_alpha8Format.load();
    }
    return static_cast<gpu::Format>(fixed);
}

// The smallest power of two not below n, and not below the 4 texels of a
// block side: a block-compressed texture is never smaller than its blocks.
uint64_t BlockSide(uint32_t n) {
    // Widths 5 and 100 give 8 and 128. The result is 64-bit because a side can reach 65536, and
    // the product of two such sides does not fit in 32 bits.
    uint64_t side = 4;
    while (side < n) side <<= 1;
    return side;
}

// A block format added to TexDeviceFormat must be listed here and in UploadPitch as well, or its
// rows would be counted in texels instead of blocks.
bool IsBlockFormat(gpu::Format format) {
    return format == gpu::Format::BC1_UNORM || format == gpu::Format::BC2_UNORM || format == gpu::Format::BC3_UNORM ||
           format == gpu::Format::BC7_UNORM;
}

// The row pitch of the initial data by device format.
uint32_t UploadPitch(gpu::Format format, uint32_t bits, uint32_t width, uint32_t rowPitch) {
    switch (format) {
        case gpu::Format::R8G8B8A8_UNORM:
        case gpu::Format::R8_UNORM:
        case gpu::Format::B8G8R8A8_UNORM: return (bits * width + 7) / 8;
        // Block formats count a row of 4x4 blocks: width 10 makes (10 + 3) / 4 = 3 blocks, so 24
        // bytes at 8 bytes a block and 48 at 16.
        case gpu::Format::BC1_UNORM: return std::max(1u, (width + 3) / 4) * 8;
        case gpu::Format::BC2_UNORM:
        case gpu::Format::BC3_UNORM:
        case gpu::Format::BC7_UNORM: return std::max(1u, (width + 3) / 4) * 16;
        default: return rowPitch;
    }
}

uint32_t UploadRows(gpu::Format format, uint32_t height) {
    // A height of 10 texels is 3 rows of blocks, the last one partly filled.
    return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

// Indices of 4 bits, the low half first, one byte each: an R8 texture takes
// a byte per texel.
std::vector<uint8_t> ExpandNibbles(const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t{y} * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t pair = row[x / 2];
            // The byte 0xA3 gives 3 for the even texel and 10 for the odd one. Values stay 0 to 15
            // and are not stretched to the byte's range.
            bytes[size_t{y} * width + x] = (x & 1) ? pair >> 4 : pair & 0xF;
        }
    }
    return bytes;
}

// A CPU copy from the frame heap: the static region first, then the dynamic.
void* AllocCpuCopy(uint64_t size) {
    if (!g_GraFrameHeap || size > UINT32_MAX) return nullptr;
    // Sizes round up to whole 256-byte steps with one step as the least: 0 gives 256, and 300
    // gives 555 / 256 * 256 = 512.
    const size_t rounded = static_cast<size_t>(std::max<uint64_t>(size, 256) + 255) / 256 * 256;
    void* block = g_GraFrameHeap->staticHeap.alloc(rounded, kCpuCopyAlignment);
    if (!block) block = g_GraFrameHeap->dynamicHeap.alloc(rounded, kCpuCopyAlignment);
    return block;
}

// Where getShaderResourceView points when a palette row was never made.
gpu::ShaderResourceView* g_noView = nullptr;

}  // namespace

// Maps the bit size and kind packed in a format code to a device format. A pair without an entry
// gives UNKNOWN, which createFromImage refuses before it makes a texture.
gpu::Format TexDeviceFormat(uint32_t code) {
    const uint32_t kind = TexFormatKind(code);
    switch (TexFormatBits(code)) {
        case 4:
            // The device format holds a byte per texel, so createDeviceObjects widens these 4-bit
            // indices before the upload.
            if (kind == 1) return gpu::Format::R8_UNORM;
            if (kind == 2) return gpu::Format::BC1_UNORM;
            break;
        case 8:
            switch (kind) {
                case 1:
                case 5: return gpu::Format::R8_UNORM;
                case 2: return gpu::Format::BC2_UNORM;
                case 3: return gpu::Format::BC3_UNORM;
                case 4: return Alpha8Format();
                case 6: return gpu::Format::BC7_UNORM;
                default: break;
            }
            break;
        case 16:
            switch (kind) {
                case 1:
                case 2: return gpu::Format::B5G6R5_UNORM;
                case 3: return gpu::Format::B5G5R5A1_UNORM;
                case 4: return gpu::Format::B4G4R4A4_UNORM;
                case 5: return gpu::Format::R8G8_UNORM;
                case 6: return gpu::Format::R16_FLOAT;
                default: break;
            }
            break;
        case 32:
            switch (kind) {
                case 1: return gpu::Format::B8G8R8A8_UNORM;
                case 2:
                case 3:
                case 5: return gpu::Format::R8G8B8A8_UNORM;
                case 4: return gpu::Format::R32_UINT;
                case 6: return gpu::Format::R11G11B10_FLOAT;
                case 7: return gpu::Format::R10G10B10A2_UNORM;
                case 8: return gpu::Format::R32_FLOAT;
                case 9: return gpu::Format::B8G8R8X8_UNORM;
                default: break;
            }
            break;
        case 64:
            if (kind == 1) return gpu::Format::R32G32_FLOAT;
            if (kind == 2) return gpu::Format::R16G16B16A16_FLOAT;
            break;
        case 128:
            if (kind == 1) return gpu::Format::R32G32B32A32_FLOAT;
            break;
        default: break;
    }
    return gpu::Format::UNKNOWN;
}

// The two hooks through which the counted texture pointer works; both accept null.
void intrusive_ptr_add_ref(CGraTex* texture) {
    if (texture) texture->addRef();
}

void intrusive_ptr_release(CGraTex* texture) {
    if (texture) texture->release();
}

// ---------------------------------------------------------------- base

CGraTexBase::CGraTexBase()
    : shaderResourceView(nullptr),
      deviceFormat(gpu::Format::UNKNOWN),
      formatCode(kTexFormatNone),
      prev(nullptr),
      next(nullptr),
      refCount(0),
      pixels(nullptr),
      palette(nullptr),
      paletteCount(0),
      selectedPaletteRow(0),
      bitsPerPixel(0),
      releaseImmediately(0),
      poolIndex(0),
      rowPitch(0),
      width(0),
      height(0),
      ownsPixels(0),
      ownsPalette(0),
      name{} {}

// Runs after the derived destructor, which has let go of the texture, the unordered-access view,
// the palette textures and the CPU data; the shader-resource view is what remains.
CGraTexBase::~CGraTexBase() { Release(shaderResourceView); }

void CGraTexBase::releaseGpu() { releaseData(); }

// ---------------------------------------------------------------- device part

CGraTexWin::CGraTexWin()
    : layoutMode(kTexLayoutLinear),
      unorderedAccess(0),
      dynamic(0),
      extraFlag(0),
      renderTarget(nullptr),
      texture(nullptr),
      unorderedAccessView(nullptr),
      pendingRelease(nullptr),
      inUsedList(0) {}

CGraTexWin::~CGraTexWin() {
    Release(unorderedAccessView);
    Release(texture);
    paletteTextures.clear();
    releaseData();
}

// Frees just what the ownership flags claim and forgets borrowed pointers. Clearing the pointers
// and flags makes a second call harmless, which matters because releaseGpu and the destructor both
// come through here.
void CGraTexWin::releaseData() {
    if (ownsPixels && pixels) CGraFrameHeap::free(pixels);
    if (ownsPalette && palette) CGraFrameHeap::free(palette);
    pixels = nullptr;
    palette = nullptr;
    paletteCount = 0;
    ownsPixels = 0;
    ownsPalette = 0;
}

// Leaves the pixels and palette alone, so that onDeviceLost can rebuild the texture from them.
void CGraTexWin::releaseDeviceObjects() {
    Release(shaderResourceView);
    Release(texture);
    Release(unorderedAccessView);
}

// Empties the entry for reuse. Clearing the palette map drops this texture's references to its
// child textures, which then go through their own release.
void CGraTexWin::releaseGpu() {
    releaseDeviceObjects();
    paletteTextures.clear();
    releaseData();
}

// Shares the target's objects through counted references. A colour target lends its view and its
// unordered-access view, a depth target its depth view alone; another kind leaves both views null
// but still lends the texture. Without a target the present objects stay.
void CGraTexWin::takeTargetViews() {
    Renderer::CGraRenderTargetWin* target = renderTarget;
    if (!target) return;
    const bool colour = target->kind == Renderer::kRenderTargetColor;
    const bool depth = target->kind == Renderer::kRenderTargetDepth;
    Take(shaderResourceView, colour  ? target->shaderResourceView
                             : depth ? target->depthShaderResourceView
                                     : nullptr);
    Take(texture, target->texture);
    Take(unorderedAccessView, colour ? target->unorderedAccessView : nullptr);
}

// The target must not be null. No pixels are kept, so after a device loss the views can come from
// the target alone.
void CGraTexWin::setDesc(Renderer::CGraRenderTargetWin* target, uint32_t targetWidth, uint32_t targetHeight) {
    releaseData();
    paletteTextures.clear();
    deviceFormat = target->kind == Renderer::kRenderTargetDepth
                       ? Renderer::DepthTargetFormat(target->format).shaderResource
                       : Renderer::ColorTargetFormat(target->format);
    rowPitch = 0;
    layoutMode = kTexLayoutLinear;
    formatCode = kTexFormatNone;
    bitsPerPixel = 0;
    releaseImmediately = 0;
    selectedPaletteRow = 0;
    width = static_cast<uint16_t>(std::min(targetWidth, kMaxField));
    height = static_cast<uint16_t>(std::min(targetHeight, kMaxField));
    unorderedAccess = 0;
    dynamic = 0;
    // Stored without a reference: forgetRenderTarget has to clear it before the target goes away.
    renderTarget = target;
    takeTargetViews();
}

// Returns false just for an image too large for the fields, before anything has changed, so the
// caller then still owns its buffers. After true, the ownership flags have taken effect, even if
// the device made no texture. Palette, ownership and pixelsInFrameHeap together choose whether the
// source is copied, taken over or used in place.
bool CGraTexWin::create(const void* source, const void* sourcePalette, uint32_t colours, uint32_t texWidth,
                        uint32_t texHeight, uint32_t dataSize, uint32_t code, uint32_t layout, const char* texName,
                        uint32_t ownership, bool pixelsInFrameHeap, uint32_t, bool access, const uint8_t* flagBytes) {
    const uint32_t bits = TexFormatBits(code);
    // Pitch, width and height live in 16-bit fields: a larger image cannot be
    // described, let alone drawn.
    const uint64_t pitch = (uint64_t{bits} * texWidth + 7) / 8;
    // The pitch can fail where the width passes: 4096 texels of 128 bits make rows of 65536 bytes,
    // one more than the field holds.
    if (texWidth > kMaxField || texHeight > kMaxField || pitch > kMaxField) return false;

    releaseData();
    paletteTextures.clear();
    renderTarget = nullptr;
    formatCode = code;
    bitsPerPixel = static_cast<uint8_t>(bits);
    // A code of no known size would leave the format of the texture's last
    // use, with data sized for another format.
    deviceFormat = TexDeviceFormat(code);
    // Block-compressed codes override the layout the caller asked for.
    layoutMode = TexFormatIsBlockCompressed(code) ? kTexLayoutBlocks : layout;
    rowPitch = static_cast<uint16_t>(pitch);
    width = static_cast<uint16_t>(texWidth);
    height = static_cast<uint16_t>(texHeight);
    // A 100x100 image of 4-bit blocks is sized as 128x128: 4 * 128 * 128 / 8 = 8192 bytes.
    uint64_t size = layoutMode == kTexLayoutBlocks ? uint64_t{bits} * BlockSide(texWidth) * BlockSide(texHeight) / 8
                                                   : pitch * texHeight;
    // Never less than the device reads from it.
    const bool nibbles = bits == 4 && deviceFormat == gpu::Format::R8_UNORM;
    if (!nibbles) {
        size = std::max<uint64_t>(size, uint64_t{UploadPitch(deviceFormat, bits, texWidth, rowPitch)} *
                                            UploadRows(deviceFormat, texHeight));
    }
    // Without a data size the source holds the image's own bytes (its rows,
    // or its whole blocks), which is less than a size rounded up to powers
    // of two: reading the size would run past the source.
    const uint64_t imageBytes = TexFormatIsBlockCompressed(code)
                                    ? uint64_t{bits} * 2 * ((texWidth + 3) / 4) * ((texHeight + 3) / 4)
                                    : pitch * texHeight;
    // For that 100x100 image without a data size, imageBytes is 4 * 2 * 25 * 25 = 5000, so 5000
    // bytes are copied and the other 3192 of the 8192 are zeroed.
    const uint64_t copySize = std::min<uint64_t>(dataSize != 0 ? dataSize : imageBytes, size);
    const bool ownedPixels = (ownership & kTexOwnsPixels) != 0;

    // Without a palette the pixels are copied to the frame heap, or used in place when the caller
    // says they already lie there.
    if (colours == 0 && !sourcePalette) {
        if (!pixelsInFrameHeap) {
            pixels = AllocCpuCopy(size);
            if (pixels) {
                ownsPixels = 1;
                auto* bytes = static_cast<uint8_t*>(pixels);
                const size_t copied = source ? static_cast<size_t>(copySize) : 0;
                if (source) std::memcpy(bytes, source, copied);
                std::memset(bytes + copied, 0, static_cast<size_t>(size) - copied);
            }
            // The copy replaces the source, so an owned source ends here, even when the copy could
            // not be allocated.
            if (source && ownedPixels) MemFree(const_cast<void*>(source));
        } else {
            // Used in place: unless ownership was passed along, the caller must keep these bytes
            // alive as long as the texture may rebuild from them.
            pixels = const_cast<void*>(source);
            ownsPixels = ownedPixels ? 1 : 0;
        }
    } else if (!pixelsInFrameHeap && ownership != 0) {
        // With a palette and some ownership given, both buffers are adopted without a copy; a part
        // whose flag is missing stays the caller's.
        pixels = const_cast<void*>(source);
        palette = static_cast<uint32_t*>(const_cast<void*>(sourcePalette));
        ownsPixels = ownedPixels ? 1 : 0;
        ownsPalette = (ownership & kTexOwnsPalette) ? 1 : 0;
        // A buffer said to be smaller than the image is not handed to the
        // device as it is: it gets a copy of full size.
        if (source && dataSize != 0 && dataSize < size) {
            void* whole = MemAllocAligned(kCpuCopyAlignment, static_cast<size_t>(size));
            if (whole) {
                std::memcpy(whole, source, dataSize);
                std::memset(static_cast<uint8_t*>(whole) + dataSize, 0, static_cast<size_t>(size) - dataSize);
            }
            if (ownsPixels) MemFree(const_cast<void*>(source));
            pixels = whole;
            // The replacement belongs to the texture whatever the flags said, since it was
            // allocated here.
            ownsPixels = whole ? 1 : 0;
        }
    } else if (!pixelsInFrameHeap) {
        // Ownership 0 with a palette: both buffers are duplicated, and the caller keeps its own. A
        // palette entry takes 4 bytes.
        const size_t pixelBytes = static_cast<size_t>(size);
        pixels = MemAllocAligned(kCpuCopyAlignment, pixelBytes);
        palette = static_cast<uint32_t*>(MemAllocAligned(kCpuCopyAlignment, size_t{colours} * 4 + 4));
        if (pixels && source) {
            std::memcpy(pixels, source, static_cast<size_t>(copySize));
            std::memset(static_cast<uint8_t*>(pixels) + copySize, 0, pixelBytes - static_cast<size_t>(copySize));
        }
        if (palette && sourcePalette) std::memcpy(palette, sourcePalette, size_t{colours} * 4);
        ownsPixels = pixels ? 1 : 0;
        ownsPalette = palette ? 1 : 0;
    } else {
        pixels = const_cast<void*>(source);
        palette = static_cast<uint32_t*>(const_cast<void*>(sourcePalette));
        ownsPixels = ownership != 1 ? 1 : 0;
        ownsPalette = ownership != 2 ? 1 : 0;
    }
    // Keeps the count at 0 whenever there is no palette, so index checks against it cannot reach
    // through a null pointer.
    paletteCount = palette ? colours : 0;
    selectedPaletteRow = 0;

    setName(texName);
    unorderedAccess = access ? 1 : 0;
    releaseImmediately = 0;
    // The array must hold at least two bytes. A nonzero first byte makes createDeviceObjects
    // choose default usage instead of immutable.
    dynamic = flagBytes ? flagBytes[0] : 0;
    extraFlag = flagBytes ? flagBytes[1] : 0;
    // The outcome is not reported: on failure the views stay null and create still returns true.
    createDeviceObjects();
    return true;
}

// Builds the texture and its views from the fields and the CPU copy, so create and onDeviceLost
// can share it. The texture and view pointers are written over, so they must have been released
// before the call.
void CGraTexWin::createDeviceObjects() {
    CGraMgr* manager = g_GraMgr;
    if (!manager || !manager->immediateContext) return;
    Core::CSpinLockGuard guard(manager->textureLock);
    gpu::Device* device = nullptr;
    // getDevice hands over a reference, which the release at the end gives back.
    manager->immediateContext->getDevice(&device);
    if (!device) return;

    const auto* source = static_cast<const uint8_t*>(pixels);
    uint32_t pitch = UploadPitch(deviceFormat, bitsPerPixel, width, rowPitch);
    // Declared outside the branch because the initial data points into it until createTexture2D
    // has read it.
    std::vector<uint8_t> expanded;
    if (source && bitsPerPixel == 4 && deviceFormat == gpu::Format::R8_UNORM) {
        expanded = ExpandNibbles(source, rowPitch, width, height);
        source = expanded.data();
        // The widened rows are packed at a byte per texel, so the pitch is the width and no longer
        // the stored rowPitch.
        pitch = width;
    }
    // The last value is the size of the whole image: 100x100 in 8-byte blocks has a pitch of 200
    // and 25 rows, 5000 bytes.
    const gpu::SubresourceData initial{source, pitch, pitch * UploadRows(deviceFormat, height)};
    gpu::Texture2DDesc desc{};
    desc.width = width;
    desc.height = height;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = deviceFormat;
    desc.sample = {1, 0};
    // An immutable texture gets its contents at creation and cannot take unordered access, so
    // textures with either flag need default usage.
    desc.usage = (unorderedAccess || dynamic) ? gpu::Usage::Default : gpu::Usage::Immutable;
    desc.bindFlags = gpu::kBindShaderResource | (unorderedAccess ? gpu::kBindUnorderedAccess : 0);
    // A failure leaves the pointer null; drawing with the texture shows nothing.
    device->createTexture2D(desc, source ? &initial : nullptr, &texture);
    if (texture) {
        const gpu::ShaderResourceViewDesc view{deviceFormat, 0, 1};
        device->createShaderResourceView(texture, &view, &shaderResourceView);
        if (unorderedAccess) {
            const gpu::UnorderedAccessViewDesc access{deviceFormat, 0};
            device->createUnorderedAccessView(texture, &access, &unorderedAccessView);
        }
    }
    // A texture without unordered access must not keep a view left from an earlier use of the
    // entry.
    if (!unorderedAccess) Release(unorderedAccessView);
    device->release();
}

uint8_t CGraTexWin::onDeviceLost() {
    // A texture without a view has nothing to rebuild, which counts as success.
    if (!shaderResourceView) return true;
    releaseDeviceObjects();
    if (renderTarget) {
        // Takes whatever views the target holds at this moment, so the target must have been
        // restored before this call.
        takeTargetViews();
    } else {
        createDeviceObjects();
    }
    return shaderResourceView != nullptr;
}

// ---------------------------------------------------------------- texture

void CGraTex::addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

// fetch_sub returns the count before the subtraction, so 1 marks the last reference. The
// acquire-release order lets the thread that tears down see what other holders wrote before
// letting go.
void CGraTex::release() {
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) destroyDeferred();
}

void CGraTex::destroyDeferred() {
    CGraTexMgr* manager = g_GraTexMgr;
    // The wait is skipped for a texture marked for immediate release, without a manager, and while
    // the manager is being destroyed.
    if (!releaseImmediately && manager && !manager->destroying) {
        {
            Core::CScopedLock lock(manager->lock);
            // A texture has at most one countdown. Without this test a second task would later
            // release the same entry again.
            if (pendingRelease) {
                // Taken up again and let go once more: the count starts over.
                pendingRelease->framesLeft = CTask_DelayPushEmpty::kFrames;
                return;
            }
        }
        // Outside the manager's lock: the task manager's update holds its
        // own lock while a task takes the manager's.
        // Posted once whole (the release may come from any thread); after
        // that the task manager owns it.
        auto* task = new CTask_DelayPushEmpty(this, CTask_DelayPushEmpty::kFrames);
        if (task && g_TaskMgr && g_TaskMgr->post(task)) return;
        // No task manager to count the frames: the release cannot wait.
        delete task;
    }
    releaseGpu();
    if (manager) manager->freeTexture(this);
}

void CGraTexBase::setName(const char* text) {
    // Clearing the array and copying one character less than its size guarantees the closing zero.
    std::memset(name, 0, sizeof name);
    if (text) std::strncpy(name, text, sizeof name - 1);
}

// Makes the row the one the getters show, expanding it to a 32-bit child texture on first use. An
// early return keeps the former row selected. Without a palette the number is just stored.
void CGraTex::selectPalette(int32_t row) {
    if (palette) {
        // A row whose entries lie outside the palette has nothing to show.
        if (row < 0 || static_cast<uint64_t>(row) * kPaletteRowEntries >= paletteCount) return;
        auto found = paletteTextures.find(row);
        if (found == paletteTextures.end()) {
            if (!pixels || !g_GraTexMgr) return;
            const size_t texels = size_t{width} * height;
            auto* image = static_cast<uint32_t*>(MemAlloc(texels * 4 + 4));
            if (!image) return;
            const auto* indices = static_cast<const uint8_t*>(pixels);
            const uint32_t first = static_cast<uint32_t>(row) * kPaletteRowEntries;
            for (uint32_t y = 0; y < height; ++y) {
                const uint8_t* line = indices + size_t{y} * rowPitch;
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t index = 0;
                    if (bitsPerPixel == 8) {
                        // The full byte is added to the row's start, so an 8-bit texel can reach
                        // beyond its 16 entries: row 1 with value 20 reads entry 36.
                        index = first + line[x];
                    } else {
                        const uint8_t pair = line[x / 2];
                        // For row 2 and the byte 0x53, the even texel reads entry 32 + 3 = 35 and
                        // the odd one 32 + 5 = 37.
                        index = first + ((x & 1) ? pair >> 4 : pair & 0xF);
                    }
                    // Indices past the palette read as transparent black.
                    image[size_t{y} * width + x] = index < paletteCount ? palette[index] : 0;
                }
            }
            // Printed whole, then cut to the name's 63 characters by setName.
            char rowName[kNameSize * 2];
            std::snprintf(rowName, sizeof rowName, "%s_pltt_%02dx16", name, row);
            CGraTexPtr made = g_GraTexMgr->createTexture(image, width, height, 0, kTexFormatR8G8B8A8, layoutMode,
                                                         rowName, kTexOwnsPixels | kTexOwnsPalette, false, false);
            // Creation fails when the pool is empty or a row is too long, as from 16384 texels at
            // 4 bytes each. The image was not taken over then, so it is freed here; on success
            // create has already freed it.
            if (!made) {
                MemFree(image);
                return;
            }
            paletteTextures[row] = PaletteTexture{std::move(made), CGraTexMgr::kPaletteFrames};
        } else {
            // Selecting a row again restarts its countdown. A row that is shown but no longer
            // selected anew expires in updatePalettes.
            found->second.framesLeft = CGraTexMgr::kPaletteFrames;
        }
    }
    selectedPaletteRow = row;
}

// Returns the address of the view pointer, not a reference to the view, so the caller sees a later
// rebuild but must not release it. For a paletted texture the child of the selected row answers;
// the child has no palette, which ends the loop.
gpu::ShaderResourceView** CGraTex::getShaderResourceView() {
    CGraTex* shown = this;
    while (shown->palette) {
        auto found = shown->paletteTextures.find(shown->selectedPaletteRow);
        if (found == shown->paletteTextures.end() || !found->second.texture) {
            // Cleared on each use, because the caller receives a writable address and might have
            // stored something there.
            g_noView = nullptr;
            return &g_noView;
        }
        shown = found->second.texture.get();
    }
    return &shown->shaderResourceView;
}

// Follows the same path as getShaderResourceView, so the format matches the view that is bound.
gpu::Format CGraTex::getFormat() {
    CGraTex* shown = this;
    while (shown->palette) {
        auto found = shown->paletteTextures.find(shown->selectedPaletteRow);
        if (found == shown->paletteTextures.end() || !found->second.texture) return gpu::Format::UNKNOWN;
        shown = found->second.texture.get();
    }
    return shown->deviceFormat;
}

// A row with 2 frames left survives two calls, going to 1 and then 0, and is erased by the third.
void CGraTex::updatePalettes() {
    for (auto entry = paletteTextures.begin(); entry != paletteTextures.end();) {
        if (entry->second.framesLeft > 0) {
            --entry->second.framesLeft;
            ++entry;
        } else {
            entry = paletteTextures.erase(entry);
        }
    }
}

// ---------------------------------------------------------------- delayed release

CTask_DelayPushEmpty::CTask_DelayPushEmpty(CGraTex* released, int32_t frames)
    : texture(released), framesLeft(frames), prevPending(nullptr), nextPending(nullptr) {
    mPriority = Core::kTaskDefaultPriority;
    // Registering in the constructor sets pendingRelease before the task is posted, so a further
    // release finds the countdown already running.
    if (g_GraTexMgr) g_GraTexMgr->addPendingRelease(this);
}

CTask_DelayPushEmpty::~CTask_DelayPushEmpty() {
    if (g_GraTexMgr) g_GraTexMgr->removePendingRelease(this);
}

void CTask_DelayPushEmpty::update() {
    // Compares the value before the decrement: a task started with 3 acts on its third update.
    if (framesLeft-- != 1) return;
    // Both pointers are copied out because the members are gone after delete this.
    CGraTex* released = texture;
    CGraTexMgr* manager = g_GraTexMgr;
    // Deleting first unlinks the task, so a texture taken up again can start a fresh countdown at
    // its next release.
    delete this;
    // Taken up again meanwhile: the holder that took it keeps it.
    if (released->refCount.load() != 0) return;
    released->releaseGpu();
    if (manager) manager->freeTexture(released);
}

// ---------------------------------------------------------------- manager

CGraTexMgr::CGraTexMgr() : pool(nullptr), freeList(), usedList(), lock(), pendingReleases(nullptr), destroying(false) {
    lock.create();
    // The additional last entry stays off the free list, and isPoolTexture does not accept it.
    pool = new CGraTex[kPoolSize + 1];
    if (!pool) return;
    // The list head is itself a texture, so the first entry has a valid prev and unlinking needs
    // no special case.
    CGraTex* previous = &freeList;
    for (uint32_t i = 0; i < kPoolSize; ++i) {
        CGraTex& texture = pool[i];
        texture.poolIndex = static_cast<uint16_t>(i);
        texture.prev = previous;
        previous->next = &texture;
        previous = &texture;
    }
    previous->next = nullptr;
}

CGraTexMgr::~CGraTexMgr() {
    // Set first, so that releases from here on take the immediate path and start no new countdown.
    destroying = true;
    // Releases still counting frames would reach a pool that is gone: the
    // destruction below does their work. Each task leaves the task manager
    // outside this manager's lock.
    for (;;) {
        CTask_DelayPushEmpty* task = nullptr;
        {
            Core::CScopedLock guard(lock);
            task = pendingReleases;
        }
        if (!task) break;
        // Unlinked here because the task's destructor reaches the manager through the global
        // pointer, which may no longer name this one. A second removal of the same task changes
        // nothing.
        removePendingRelease(task);
        delete task;
    }
    if (pool) {
        // Every entry first, so that the palette textures a release lets go
        // of are released at once too.
        for (uint32_t i = 0; i < kPoolSize + 1; ++i) pool[i].releaseImmediately = 1;
        for (uint32_t i = 0; i < kPoolSize + 1; ++i) {
            pool[i].releaseGpu();
            // A parent later in the pool may still release a child visited here; starting from 0,
            // fetch_sub returns 0 and not 1, so the child is not torn down again.
            pool[i].refCount.store(0);
        }
        delete[] pool;
        pool = nullptr;
    }
    lock.close();
}

// Moves the first free entry to the front of the used list, or returns null when the pool is
// exhausted. The reference count is left for the caller to set once the texture is ready.
CGraTex* CGraTexMgr::allocTexture() {
    Core::CScopedLock guard(lock);
    CGraTex* texture = freeList.next;
    if (!texture) return nullptr;
    freeList.next = texture->next;
    if (texture->next) texture->next->prev = &freeList;
    texture->prev = &usedList;
    texture->next = usedList.next;
    if (usedList.next) usedList.next->prev = texture;
    usedList.next = texture;
    texture->inUsedList = 1;
    return texture;
}

bool CGraTexMgr::isPoolTexture(const void* pointer) const {
    if (!pool || !pointer) return false;
    const auto* texture = static_cast<const CGraTex*>(pointer);
    return texture >= pool && texture < pool + kPoolSize;
}

// Puts the entry at the front of the free list, so the one given back last is handed out first. It
// does not release device objects or data: releaseGpu has to come before it.
void CGraTexMgr::freeTexture(CGraTex* texture) {
    Core::CScopedLock guard(lock);
    // Anything else, and a texture already given back, is left alone: the
    // lists would otherwise be corrupted.
    if (!isPoolTexture(texture) || !texture->inUsedList) return;
    // prev needs no null test, since the first used entry points back to the list head.
    texture->prev->next = texture->next;
    if (texture->next) texture->next->prev = texture->prev;
    texture->prev = &freeList;
    texture->next = freeList.next;
    if (freeList.next) freeList.next->prev = texture;
    freeList.next = texture;
    texture->inUsedList = 0;
}

template <class Visit>
void CGraTexMgr::forEachUsed(Visit visit) {
    Core::CScopedLock guard(lock);
    // A visit may give textures back (a palette texture released at once),
    // which changes the list under the walk: walk a copy.
    uint32_t count = 0;
    for (CGraTex* texture = usedList.next; texture && count < kPoolSize; texture = texture->next) {
        // The snapshot belongs to the manager and is guarded by its lock, so a visit must not
        // start another walk. Entries given back during the walk remain valid memory, as the pool
        // itself stays.
        snapshot[count++] = texture;
    }
    for (uint32_t i = 0; i < count; ++i) visit(snapshot[i]);
}

// Ages the palette rows by one step; the row lifetime counts calls of this method.
void CGraTexMgr::update() {
    forEachUsed([](CGraTex* texture) { texture->updatePalettes(); });
}

void CGraTexMgr::refreshRenderTargetTextures(const Renderer::CGraRenderTargetWin* target) {
    forEachUsed([target](CGraTex* texture) {
        // Textures that have no view at this moment are passed over and keep that state.
        if (texture->renderTarget == target && texture->shaderResourceView) texture->takeTargetViews();
    });
}

void CGraTexMgr::forgetRenderTarget(const Renderer::CGraRenderTargetWin* target) {
    Core::CScopedLock guard(lock);
    if (!pool) return;
    // Walks the whole pool and not just the used list, because an entry given back keeps its
    // target pointer. Views already taken stay valid through their own references.
    for (uint32_t i = 0; i < kPoolSize; ++i) {
        if (pool[i].renderTarget == target) pool[i].renderTarget = nullptr;
    }
}

void CGraTexMgr::addPendingRelease(CTask_DelayPushEmpty* task) {
    Core::CScopedLock guard(lock);
    task->texture->pendingRelease = task;
    task->prevPending = nullptr;
    task->nextPending = pendingReleases;
    if (pendingReleases) pendingReleases->prevPending = task;
    pendingReleases = task;
}

void CGraTexMgr::removePendingRelease(CTask_DelayPushEmpty* task) {
    Core::CScopedLock guard(lock);
    // Compared with the task, so that removing an old task does not cut the link to a newer one.
    if (task->texture && task->texture->pendingRelease == task) task->texture->pendingRelease = nullptr;
    if (task->prevPending) {
        task->prevPending->nextPending = task->nextPending;
    } else if (pendingReleases == task) {
        pendingReleases = task->nextPending;
    }
    if (task->nextPending) task->nextPending->prevPending = task->prevPending;
    task->prevPending = task->nextPending = nullptr;
}

// ---------------------------------------------------------------- creation

CGraTexPtr CGraTexMgr::createTexture(const void* pixels, const void* palette, uint32_t paletteCount, uint32_t width,
                                     uint32_t height, uint32_t dataSize, uint32_t formatCode, uint32_t layoutMode,
                                     const char* name, uint32_t ownership, bool pixelsInFrameHeap,
                                     bool unorderedAccess, const uint8_t* flagBytes) {
    CGraTex* texture = allocTexture();
    if (!texture) return CGraTexPtr();
    if (!texture->create(pixels, palette, paletteCount, width, height, dataSize, formatCode, layoutMode, name,
                         ownership, pixelsInFrameHeap, 0, unorderedAccess, flagBytes)) {
        // create changed nothing, so the entry can go straight back; the pixels and palette remain
        // the caller's.
        freeTexture(texture);
        return CGraTexPtr();
    }
    // The count starts at 1 and the pointer adopts that reference: false keeps it from adding a
    // second one, which would never be released.
    texture->refCount.store(1);
    return CGraTexPtr(texture, false);
}

CGraTexPtr CGraTexMgr::createTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t dataSize,
                                     uint32_t formatCode, uint32_t layoutMode, const char* name, uint32_t ownership,
                                     bool pixelsInFrameHeap, bool unorderedAccess) {
    return createTexture(pixels, nullptr, 0, width, height, dataSize, formatCode, layoutMode, name, ownership,
                         pixelsInFrameHeap, unorderedAccess, nullptr);
}

CGraTexPtr CGraTexMgr::createRenderTargetTexture(Renderer::CGraRenderTargetWin* target, uint32_t width,
                                                 uint32_t height, const char*) {
    if (!target) return CGraTexPtr();
    CGraTex* texture = allocTexture();
    if (!texture) return CGraTexPtr();
    // A width or height of 0 takes the target's own.
    texture->setDesc(target, width != 0 ? width : target->width, height != 0 ? height : target->height);
    texture->refCount.store(1);
    return CGraTexPtr(texture, false);
}

CGraTexPtr CGraTexMgr::createFromImage(const void* data, size_t size, const char* name) {
    if (!data) return CGraTexPtr();
    CImgDecoder* decoder = CreateImgDecoder(data, size, name);
    if (!decoder) return CGraTexPtr();
    void* pixels = nullptr;
    void* palette = nullptr;
    CGraTexPtr texture;
    // An image whose format the device cannot show would make a texture
    // that never draws: refused like an undecodable one.
    if (decoder->decode(&pixels, &palette) && TexDeviceFormat(decoder->formatCode) != gpu::Format::UNKNOWN) {
        // Exactly what the decoder handed out: a copy never reads past it.
        const uint32_t dataSize =
            decoder->paddedSize != 0 ? decoder->paddedSize : uint32_t{decoder->pitch} * decoder->height;
        // Without a palette the count is forced to 0, which sends create down its plain path,
        // where the pixels are copied and the decoder's buffer freed.
        const uint32_t colours = palette ? decoder->paletteCount : 0;
        texture = createTexture(pixels, palette, colours, decoder->width, decoder->height, dataSize,
                                decoder->formatCode, decoder->layout, name, kTexOwnsPixels | kTexOwnsPalette, false,
                                false, decoder->extraData());
    }
    // A texture has taken charge of both buffers; without one they are still ours to free.
    if (!texture) {
        MemFree(pixels);
        MemFree(palette);
    }
    // Deleted after the texture is made, because the sizes and the flag bytes passed to
    // createTexture come from the decoder.
    delete decoder;
    return texture;
}

CGraTexPtr CGraTexMgr::createFromFileHandle(File::CFileHandle* handle) {
    // Reads the file synchronously and refuses a null handle, a failed read, a reported error or
    // missing data, so the decoder gets a complete image.
    if (!handle || !handle->readAll(File::kFileModeSync, true) || handle->error() < 0 || !handle->data()) {
        return CGraTexPtr();
    }
    return createFromImage(handle->data(), handle->size(), handle->name());
}

CGraTexPtr CGraTexMgr::createFromFile(const char* path) {
    if (!g_FileMgr || !path) return CGraTexPtr();
    File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, path, 4, File::kFileOpenRead, 0, File::kFileCacheBypass);
    // The result of open is not looked at here, as createFromFileHandle makes the checks. The
    // local handle keeps the file data alive until decoding has finished.
    return createFromFileHandle(handle.get());
}

}  // namespace Zant::Gra
