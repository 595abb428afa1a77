#pragma once
// Textures and the texture manager. A texture is a pooled object holding a
// device texture with its shader-resource view (and optionally an
// unordered-access view), plus a CPU copy of its pixels and palette from
// which the device objects are made again after a device loss. The manager
// (g_GraTexMgr) owns a fixed pool of 16,384 textures and creates them from
// raw pixels, from encoded images and over render targets. The last release
// of a texture hands its device objects back ten frames later through an
// engine task (at once when it is marked for immediate release). Palette
// textures are drawn through expanded 32-bit copies, one per palette row of
// 16 entries, made on demand and dropped after 600 frames without use.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/intrusive_ptr.h"
#include "core/memory/heap.h"
#include "core/sync.h"
#include "core/task.h"
#include "gra/gra_lost_device.h"
#include "gra/gra_tex_format.h"
#include "platform/gpu/gpu.h"

namespace Zant::File {
class CFileHandle;
}

namespace Zant::Gra {

namespace Renderer {
class CGraRenderTargetWin;
}

class CGraTex;
class CTask_DelayPushEmpty;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
using CGraTexPtr = Core::intrusive_ptr<CGraTex>;

// Layout modes of a texture's pixel data.
enum ETexLayout : uint32_t {
    kTexLayoutLinear = 0,
    kTexLayoutSwizzled = 1,  // marked so by the image's source; handled as linear
    kTexLayoutBlocks = 2,    // block-compressed: sized from power-of-two sides
};

// Ownership bits of create: a set bit hands that source to the texture.
inline constexpr uint32_t kTexOwnsPixels = 0x1;
inline constexpr uint32_t kTexOwnsPalette = 0x2;

// Option bits of the graphics manager read by the textures: 0x20 stores
// 8-bit kind 4 as A8_UNORM rather than R8_UNORM (decided at the first
// texture creation of the run).
extern uint32_t g_GraOptionFlags;
inline constexpr uint32_t kGraOptionAlpha8 = 0x20;

// The device format of a texture format code (UNKNOWN for codes outside
// the table, including those of no known size).
platform::gpu::Format TexDeviceFormat(uint32_t code);

class CGraTexBase : public Core::CZeroFillNew {
public:
    static constexpr size_t kNameSize = 64;

    CGraTexBase();
    virtual ~CGraTexBase();
    CGraTexBase(const CGraTexBase&) = delete;
    CGraTexBase& operator=(const CGraTexBase&) = delete;

    // Frees the CPU copies the texture owns.
    virtual void releaseData() {}
    // Makes the texture show a render target's views.
    virtual void setDesc(Renderer::CGraRenderTargetWin* target, uint32_t width, uint32_t height) = 0;
    // Sets the texture up from pixel data and creates the device objects.
    // Ownership bit 0 hands the pixels over, bit 1 the palette. False, with
    // nothing taken, when the image is too large for the 16-bit fields.
    virtual bool create(const void* pixels, const void* palette, uint32_t paletteCount, uint32_t width,
                        uint32_t height, uint32_t dataSize, uint32_t formatCode, uint32_t layoutMode,
                        const char* name, uint32_t ownership, bool pixelsInFrameHeap, uint32_t rowPitch,
                        bool unorderedAccess, const uint8_t* flagBytes) = 0;
    virtual void releaseGpu();
    // Keeps at most 63 characters and a terminator.
    void setName(const char* text);

    platform::gpu::ShaderResourceView* shaderResourceView;
    platform::gpu::Format deviceFormat;
    uint32_t formatCode;  // -1 for textures over render targets
    CGraTex* prev;        // links of the manager's free or used list
    CGraTex* next;
    std::atomic<int32_t> refCount;
    void* pixels;              // CPU copy of the pixel data
    uint32_t* palette;         // CPU copy of the palette, bytes R, G, B, A
    uint32_t paletteCount;     // entries at palette
    int32_t selectedPaletteRow;
    uint8_t bitsPerPixel;
    uint8_t releaseImmediately;
    uint16_t poolIndex;
    uint16_t rowPitch;
    uint16_t width;
    uint16_t height;
    uint16_t ownsPixels;
    uint16_t ownsPalette;
    char name[kNameSize];
};

class CGraTexWin : public CGraTexBase, public IGraLostDeviceResourceInterface {
public:
    struct PaletteTexture {
        CGraTexPtr texture;
        int32_t framesLeft;
    };

    CGraTexWin();
    ~CGraTexWin() override;

    void releaseData() override;
    void setDesc(Renderer::CGraRenderTargetWin* target, uint32_t width, uint32_t height) override;
    bool create(const void* pixels, const void* palette, uint32_t paletteCount, uint32_t width, uint32_t height,
                uint32_t dataSize, uint32_t formatCode, uint32_t layoutMode, const char* name, uint32_t ownership,
                bool pixelsInFrameHeap, uint32_t rowPitch, bool unorderedAccess, const uint8_t* flagBytes) override;
    void releaseGpu() override;

    // Gives up the device objects and makes them again: from the render
    // target it shows, or from the CPU copy. True when it has a view again
    // (or had none to begin with).
    uint8_t onDeviceLost() override;
    // Takes the render target's current views again (after the target made
    // them anew), releasing the ones held.
    void takeTargetViews();

    std::map<int32_t, PaletteTexture> paletteTextures;
    uint32_t layoutMode;
    uint8_t unorderedAccess;
    uint8_t dynamic;
    uint8_t extraFlag;
    Renderer::CGraRenderTargetWin* renderTarget;
    platform::gpu::Texture2D* texture;
    platform::gpu::UnorderedAccessView* unorderedAccessView;
    CTask_DelayPushEmpty* pendingRelease;  // the delayed release under way, if any
    uint8_t inUsedList;

protected:
    void createDeviceObjects();
    void releaseDeviceObjects();
};

class CGraTex final : public CGraTexWin {
public:
    CGraTex() = default;
    ~CGraTex() override = default;

    void addRef();
    // Drops a reference; the last one releases the texture (see the file
    // comment).
    void release();
    // The end of life of a last release, without touching the count.
    void destroyDeferred();

    // Makes (or keeps alive) the 32-bit texture of a palette row and
    // selects it. A row outside the palette is ignored.
    void selectPalette(int32_t row);
    // Where the view to bind is stored: for a palette texture, that of the
    // selected row's texture (a slot holding null when it was never made).
    platform::gpu::ShaderResourceView** getShaderResourceView();
    platform::gpu::Format getFormat();
    // Ages the palette textures; one unused for 600 frames is dropped.
    void updatePalettes();
};

// The delayed release of a texture: ten task-manager updates after the
// texture's last release, its device objects go and it returns to the pool.
class CTask_DelayPushEmpty final : public Core::CTask {
public:
    static constexpr int32_t kFrames = 10;

    CTask_DelayPushEmpty(CGraTex* texture, int32_t frames);
    ~CTask_DelayPushEmpty() override;
    void update() override;

    CGraTex* texture;
    int32_t framesLeft;
    CTask_DelayPushEmpty* prevPending;  // the manager's list of pending releases
    CTask_DelayPushEmpty* nextPending;
};

class CGraTexMgr : public Core::CZeroFillNew {
public:
    static constexpr uint32_t kPoolSize = 16384;
    static constexpr int32_t kPaletteFrames = 600;

    CGraTexMgr();
    ~CGraTexMgr();
    CGraTexMgr(const CGraTexMgr&) = delete;
    CGraTexMgr& operator=(const CGraTexMgr&) = delete;

    // Every create returns a reference holding one count, or null (empty
    // pool, refused image).
    CGraTexPtr createTexture(const void* pixels, const void* palette, uint32_t paletteCount, uint32_t width,
                             uint32_t height, uint32_t dataSize, uint32_t formatCode, uint32_t layoutMode,
                             const char* name, uint32_t ownership, bool pixelsInFrameHeap, bool unorderedAccess,
                             const uint8_t* flagBytes);
    CGraTexPtr createTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t dataSize,
                             uint32_t formatCode, uint32_t layoutMode, const char* name, uint32_t ownership,
                             bool pixelsInFrameHeap, bool unorderedAccess);
    // A width or height of 0 takes the target's. The name is not stored.
    CGraTexPtr createRenderTargetTexture(Renderer::CGraRenderTargetWin* target, uint32_t width, uint32_t height,
                                         const char* name);
    // Decodes `size` bytes of an image (IMY, DDS, TGA, "ZANTTEX1"). Null for
    // an image in none of those formats, a damaged one, or one whose format
    // the device cannot show.
    CGraTexPtr createFromImage(const void* data, size_t size, const char* name);
    // A whole file through the file manager (device 4: the path as given).
    CGraTexPtr createFromFile(const char* path);
    CGraTexPtr createFromFileHandle(File::CFileHandle* handle);

    CGraTex* allocTexture();
    // Back to the free list; a pointer that is not a used pool entry is ignored.
    void freeTexture(CGraTex* texture);
    bool isPoolTexture(const void* pointer) const;
    // The per-frame step: ages every used texture's palette textures.
    void update();

    // Textures over a render target take its views again after it made new
    // ones; when the target goes, they forget it.
    void refreshRenderTargetTextures(const Renderer::CGraRenderTargetWin* target);
    void forgetRenderTarget(const Renderer::CGraRenderTargetWin* target);

    void addPendingRelease(CTask_DelayPushEmpty* task);
    void removePendingRelease(CTask_DelayPushEmpty* task);

    CGraTex* pool;  // kPoolSize + 1 entries; the last is never handed out
    CGraTex freeList;
    CGraTex usedList;
    Core::CNamedMutex lock;
    CTask_DelayPushEmpty* pendingReleases;
    bool destroying;

private:
    template <class Visit>
    void forEachUsed(Visit visit);
    CGraTex* snapshot[kPoolSize];  // the used textures an update walks
};

}  // namespace Zant::Gra

extern Zant::Gra::CGraTexMgr* g_GraTexMgr;
