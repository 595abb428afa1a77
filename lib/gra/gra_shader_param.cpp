/*
 * Keeps a shader's parameter values on the CPU, stage by stage, and sends them to a device context
 * when upload runs. The setters at the end resolve a name or index and change only the stored
 * values and references. Upload first writes the constants of the stages into native buffers, then
 * binds samplers, textures, buffers and unordered access views, leaving out slots that a
 * per-thread record shows as bound already. Small native constant buffers pass through a global
 * cache from dying parameter buffers to new ones. The shared samplers have to be created before an
 * upload can bind them.
 */
#include "gra/gra_shader_param.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "core/memory/free_list.h"
#include "gra/gra_deferred_free.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_gpu_access.h"

namespace gpu = platform::gpu;

namespace Zant::Gra {

// Made before the program entry: its five mutexes take the first numbers of
// the process.
CGraShaderParameterBufferWin::CGraNativeBufferCache g_GraNativeBufferCache;

namespace {

using Cache = CGraShaderParameterBufferWin::CGraNativeBufferCache;

// Supplies the list nodes of the native buffer cache. A node comes out as raw memory, so put
// assigns the whole struct before linking it.
Core::Memory::CFreeListThreadSafeWithTLS<Cache::CBufferList, 256, 32> g_BufferListPool;
Core::Memory::CFreeListThreadSafeWithTLS<CGraShaderParameterBuffer, 512, 256> g_ParameterBufferPool;

// The shared sampler states: filter class x 4 + address mode.
constexpr uint32_t kSamplerCount = 8;
// An entry is null until CreateParameterBufferSamplers has filled it, and again after a release.
gpu::SamplerState* g_Samplers[kSamplerCount] = {};

// Sizes both the rows of the binding record and the local arrays that bindResources fills from
// them, so a changed range always fits its array.
constexpr uint32_t kStageSlots = 32;

// What the calling thread last bound per stage; compared only.
struct BoundResources {
    const void* constantBuffers[CGraShaderBase::kStageCount][CGraShaderBase::kConstantBufferSlots];
    const void* samplers[CGraShaderBase::kStageCount][kStageSlots];
    const void* views[CGraShaderBase::kStageCount][kStageSlots];
    const void* uavs[CGraShaderBase::kStageCount][kStageSlots];
};
// Holds bare pointers without references. It does not note which context they were bound on, so a
// thread that turns to another context has to call ResetParameterBufferBindings first, or slots
// that compare equal are skipped there.
thread_local BoundResources t_Bound;

// The multiple must not be zero. RoundUp(20, 16) gives 35 / 16 * 16 = 32, an exact multiple stays
// as it is, and 0 stays 0.
uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// A range of slots that changed on this thread.
struct Range {
    uint32_t low = UINT32_MAX;
    uint32_t high = 0;
    // Keeps one span, not a set: after slots 2 and 5 the range is 2 to 5 with a count of 4. The
    // slots between are bound again too, so their values are taken from the thread's record.
    void widen(uint32_t slot) {
        low = std::min(low, slot);
        high = std::max(high, slot);
    }
    bool empty() const { return low == UINT32_MAX; }
    // Meaningful only when empty() is false, since low then no longer holds its start value.
    uint32_t count() const { return high - low + 1; }
};

// Stage 2 serves two purposes: it is compute when the shader's kind says so, and pixel otherwise,
// also for a null shader.
gpu::ShaderStage StageOf(uint32_t stage, const CGraShaderBase* shader) {
    if (stage == 0) return gpu::ShaderStage::Vertex;
    if (stage == 1) return gpu::ShaderStage::Geometry;
    return shader && shader->kind == CGraShaderBase::kKindCompute ? gpu::ShaderStage::Compute
                                                                   : gpu::ShaderStage::Pixel;
}

// The returned reference belongs to the caller. Null means there is no device or the creation
// failed, and callers store that null and test for it at upload. The guard is held across the
// device call.
gpu::Buffer* CreateConstantBuffer(uint32_t size) {
    gpu::Device* device = GraDevice();
    if (!device) return nullptr;
    const gpu::BufferDesc desc{size, gpu::Usage::Default, gpu::kBindConstantBuffer, 0, 0, 0};
    gpu::Buffer* buffer = nullptr;
    CGraMultithreadGuard guard;
    return gpu::Succeeded(device->createBuffer(desc, nullptr, &buffer)) ? buffer : nullptr;
}

// Writes a resource buffer's current copy to its device buffer. The copy
// stays dirty, so it is sent again at every later upload (the engine has
// always cleared the flag and then read the copy through its writing
// accessor, which sets it again). The flag is only read here: render jobs on
// several threads upload the buffers their draws share, each into its own
// command list, and none may hide the copy from another by clearing it.
void UploadResourceBuffer(gpu::DeviceContext* context, CGraShaderResourceBufferBase& resource) {
    // getBuffer hands out a reference, which the release at the end gives back. Every path after
    // the null test has to reach that release.
    gpu::Buffer* buffer = resource.getBuffer();
    if (!buffer) return;
    // A copy index beyond copyCount gives null data: nothing is written, but the buffer reference
    // is still released.
    const void* data = resource.currentCopy < resource.copyCount ? resource.copies[resource.currentCopy] : nullptr;
    const uint32_t width = resource.getByteWidth();
    if (data) {
        // Default usage is written through updateSubresource; the other usages are mapped with
        // discard, so the whole width has to be copied. If the map fails, the device buffer keeps
        // its earlier content.
        if (resource.getUsage() == gpu::Usage::Default) {
            context->updateSubresource(buffer, 0, nullptr, data, width, 1);
        } else {
            gpu::MappedSubresource mapped{};
            if (gpu::Succeeded(context->map(buffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
                std::memcpy(mapped.data, data, width);
                context->unmap(buffer, 0);
            }
        }
    }
    buffer->release();
}

// The current device buffer of a resource buffer, without a reference (the
// resource buffer keeps it).
const void* CurrentBuffer(CGraShaderResourceBufferBase& resource) {
    gpu::Buffer* buffer = resource.getBuffer();
    if (buffer) buffer->release();
    return buffer;
}

// Replaces only the texture. The slot's filter and address mode stay, so the sampler chosen for it
// does not change.
template <class Slot, class Texture>
void PutTexture(Slot& slot, Texture* texture) {
    slot.texture.reset(texture);
}

// Checks shader and stage in one place. The setters rely on it: a non-null result also proves that
// the stage is a valid index into the parameter buffer's stages.
const CGraShaderBase::CStageReflection* StageReflection(CGraShaderBase* shader, uint32_t stage) {
    return shader && stage < CGraShaderBase::kStageCount ? &shader->reflection(stage) : nullptr;
}

// Leaves *slot untouched when the name is null or unknown, so callers must look at the result
// before using the slot.
bool FindSlot(const CGraShaderBase::CStageReflection::SlotMap& map, const char* name, uint32_t* slot) {
    if (!name) return false;
    const auto found = map.find(Core::CString(name));
    if (found == map.end()) return false;
    *slot = found->second;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- native buffer cache

Cache::CGraNativeBufferCache() {
    for (CList& list : lists) {
        // The spin lock covers the short link changes in take and put and the walk in count.
        list.lock.init();
        list.mutex.create();
        list.head = list.tail = nullptr;
    }
}

Cache::~CGraNativeBufferCache() {
    // What is still cached at exit goes without its device (gone by now).
    for (CList& list : lists) list.mutex.close();
}

// The classes end at 16, 32, 64, 128 and 256 bytes. Size 100 passes 16, 32 and 64 and stops at
// 128, which is class 3; 257 gives -1, meaning not cached. Size 0 lands in class 0, which is why
// take tests for it beforehand.
int32_t Cache::SizeClass(uint32_t size) {
    int32_t sizeClass = 0;
    for (uint32_t limit = 16; limit <= 256; limit <<= 1, ++sizeClass) {
        if (size <= limit) return sizeClass;
    }
    return -1;
}

// Unlinks the head, which is the oldest entry because put appends at the tail. Null means the size
// is not cached or the list is empty, and createNativeBuffers then makes a new buffer.
gpu::Buffer* Cache::take(uint32_t size) {
    const int32_t sizeClass = size ? SizeClass(size) : -1;
    if (sizeClass < 0) return nullptr;
    CList& list = lists[sizeClass];
    CBufferList* node = nullptr;
    {
        Core::CSpinLockGuard guard(list.lock);
        node = list.head;
        if (node) {
            list.head = node->next;
            if (list.head) {
                list.head->previous = nullptr;
            } else {
                list.tail = nullptr;
            }
        }
    }
    if (!node) return nullptr;
    gpu::Buffer* buffer = node->buffer;  // the node's reference becomes the caller's
    // The node is already unlinked, so it can go back to the pool outside the spin lock. The
    // buffer pointer has to be read before this.
    g_BufferListPool.free(node);
    return buffer;
}

// The cache takes a reference of its own; the caller keeps its one and still has to release it.
// For a size above 256 nothing is stored, so the caller's release may be the last.
void Cache::put(gpu::Buffer* buffer, uint32_t size) {
    const int32_t sizeClass = SizeClass(size);
    if (!buffer || sizeClass < 0) return;
    // Allocated before the spin lock is taken, to keep the locked part short. A failed allocation
    // returns before addRef, so no reference is left over.
    auto* node = static_cast<CBufferList*>(g_BufferListPool.alloc());
    if (!node) return;
    buffer->addRef();
    *node = CBufferList{nullptr, nullptr, buffer};
    CList& list = lists[sizeClass];
    Core::CSpinLockGuard guard(list.lock);
    node->previous = list.tail;
    if (list.tail) {
        list.tail->next = node;
    } else {
        list.head = node;
    }
    list.tail = node;
}

// Drops the references the cache holds and returns the nodes to their pool. onDeviceLost calls it
// so that buffers of the lost device are not handed out again.
void Cache::flush() {
    for (CList& list : lists) {
        Core::CScopedLock lock(list.mutex.unusable ? nullptr : &list.mutex);
        CBufferList* node = list.head;
        list.head = list.tail = nullptr;
        while (node) {
            // Read before the node is freed, because the pool may reuse its memory at once.
            CBufferList* next = node->next;
            if (node->buffer) node->buffer->release();
            g_BufferListPool.free(node);
            node = next;
        }
    }
}

// Walks the list under the spin lock, so the cost grows with the number of cached buffers. A class
// out of range counts as 0.
uint32_t Cache::count(uint32_t sizeClass) {
    if (sizeClass >= kClassCount) return 0;
    CList& list = lists[sizeClass];
    Core::CSpinLockGuard guard(list.lock);
    uint32_t count = 0;
    for (CBufferList* node = list.head; node; node = node->next) ++count;
    return count;
}

// ---------------------------------------------------------------- samplers

void CreateParameterBufferSamplers() {
    // Lets the function be called again without leaking the earlier samplers, and makes sure that
    // entries not reached after a failure are null.
    ReleaseParameterBufferSamplers();
    gpu::Device* device = GraDevice();
    if (!device) return;
    const bool level93OrLower = static_cast<uint32_t>(device->getFeatureLevel()) <=
                                static_cast<uint32_t>(gpu::FeatureLevel::Level9_3);
    // The order gives a texture slot's address value its meaning: 0 clamp, 1 wrap, 2 border, 3
    // mirror. Changing it changes the sampler of every slot that stores such a value.
    static constexpr gpu::TextureAddressMode kModes[4] = {gpu::TextureAddressMode::Clamp, gpu::TextureAddressMode::Wrap,
                                                          gpu::TextureAddressMode::Border,
                                                          gpu::TextureAddressMode::Mirror};
    for (uint32_t filter = 0; filter < 2; ++filter) {
        for (uint32_t mode = 0; mode < 4; ++mode) {
            gpu::TextureAddressMode address = kModes[mode];
            // Feature levels up to 9_3 get clamp in place of border. The index is unchanged, so
            // entries 2 and 6 still exist and callers need no special case.
            if (mode == 2 && level93OrLower) address = gpu::TextureAddressMode::Clamp;
            const gpu::SamplerDesc desc{filter ? gpu::Filter::MinMagMipLinear : gpu::Filter::MinMagMipPoint,
                                        address,
                                        address,
                                        address,
                                        0.0f,
                                        1,
                                        gpu::ComparisonFunc::Always,
                                        {1, 1, 1, 1},
                                        0.0f,
                                        FLT_MAX};
            // The first failure ends the creation. Samplers made before it stay usable, and the
            // later entries remain null.
            if (gpu::Failed(device->createSamplerState(desc, &g_Samplers[filter * 4 + mode]))) {
                g_Samplers[filter * 4 + mode] = nullptr;
                return;
            }
        }
    }
}

void ReleaseParameterBufferSamplers() {
    for (gpu::SamplerState*& sampler : g_Samplers) {
        if (sampler) sampler->release();
        sampler = nullptr;
    }
}

// Returns a borrowed pointer: no reference is added, and the table keeps its own until
// ReleaseParameterBufferSamplers.
gpu::SamplerState* GetParameterBufferSampler(uint32_t index) {
    return index < kSamplerCount ? g_Samplers[index] : nullptr;
}

// Clears the calling thread's record only. Afterwards each non-null object differs from its null
// entry and is bound again at the next upload.
void ResetParameterBufferBindings() { t_Bound = BoundResources{}; }

// ---------------------------------------------------------------- base

CGraShaderParameterBufferBase::~CGraShaderParameterBufferBase() {
    for (CStageValues& stage : stages) {
        // Frame memory belongs to the frame allocator and is not freed piece by piece.
        // makePersistent clears the flag, so blocks it has moved do get freed here.
        if (!stage.globalsData || frame) continue;
        // The address decides which heap owns the block, so it goes back to where allocateData or
        // makePersistent got it.
        if (g_GraFrameHeap && g_GraFrameHeap->inDynamicRegion(stage.globalsData)) {
            // The GPU may still read it for a few frames.
            if (g_GraDeferredFree) {
                g_GraDeferredFree->push(stage.globalsData, CGraDeferredFree::kDynamicHeap);
            } else {
                g_GraFrameHeap->dynamicHeap.free(stage.globalsData);
            }
        } else {
            MemFree(stage.globalsData);
        }
        stage.globalsData = nullptr;
    }
}

// Picks the memory by flag, with persistent taking precedence over frame and the general heap as
// the fallback. The destructor has to match these three sources. Null comes back for size 0 or
// when the needed heap or allocator does not exist.
uint8_t* CGraShaderParameterBufferBase::allocateData(uint32_t size) const {
    if (size == 0) return nullptr;
    if (persistent) {
        if (!g_GraFrameHeap) return nullptr;
        // Blocks are at least 128 bytes and grow in steps of 128, so 40 becomes 128 and 200
        // becomes 256.
        return static_cast<uint8_t*>(g_GraFrameHeap->dynamicHeap.alloc(RoundUp(std::max(size, 128u), 128), 128));
    }
    if (frame) return g_GraFrameAllocator ? static_cast<uint8_t*>(g_GraFrameAllocator->alloc(256, size)) : nullptr;
    return static_cast<uint8_t*>(MemAlloc(size));
}

// Moves the global values into the dynamic heap so that they outlast the frame. The step is
// one-way, and a second call returns at once. Textures, resource buffers and native buffers are
// not touched.
void CGraShaderParameterBufferBase::makePersistent() {
    if (persistent || !g_GraFrameHeap) return;
    for (CStageValues& stage : stages) {
        if (!stage.globalsData) continue;
        auto* moved = static_cast<uint8_t*>(
            g_GraFrameHeap->dynamicHeap.alloc(RoundUp(std::max(stage.globalsSize, 128u), 128), 128));
        // If the heap has no room, the stage is left with null data. The setters and
        // uploadConstants test for that and pass over its globals.
        if (moved) std::memcpy(moved, stage.globalsData, stage.globalsSize);
        if (!frame) MemFree(stage.globalsData);
        stage.globalsData = moved;
    }
    // Set after the loop, because the loop still needs the old frame flag to decide whether the
    // previous block must be freed.
    persistent = 1;
    frame = 0;
}

// Swaps the reference only. The stages keep the sizes, values and native buffers that were made
// for the earlier shader.
void CGraShaderParameterBufferBase::setShader(CGraShaderBase* newShader) { shader = newShader; }

// ---------------------------------------------------------------- Windows part

CGraShaderParameterBufferWin::CGraShaderParameterBufferWin(CGraShaderBase* owner, uint8_t frameFlag) {
    // The frame flag has to be set before allocateData, which reads it. A null owner gives size 0
    // for each stage, hence no data and no native buffers.
    shader = owner;
    frame = frameFlag;
    for (uint32_t s = 0; s < kStageCount; ++s) {
        stages[s].globalsSize = owner ? owner->reflection(s).globalsSize : 0;
        stages[s].globalsData = allocateData(stages[s].globalsSize);
    }
    createNativeBuffers();
}

CGraShaderParameterBufferWin::CGraShaderParameterBufferWin(const CGraShaderParameterBufferWin& other)
    : CGraShaderParameterBufferBase(), IGraLostDeviceResourceInterface() {
    // Both flags are copied before the allocations below, so the copy's globals come from the same
    // kind of memory. Textures and resource buffers are shared with the source, while global
    // values and native buffers are the copy's own.
    shader = other.shader;
    persistent = other.persistent;
    frame = other.frame;
    for (uint32_t s = 0; s < kStageCount; ++s) {
        CStageValues& stage = stages[s];
        const CStageValues& from = other.stages[s];
        for (uint32_t i = 0; i < kTextureSlots; ++i) {
            stage.textures[i] = from.textures[i];
            stage.textureUavs[i] = from.textureUavs[i];
        }
        for (uint32_t i = 0; i < kBufferSlots; ++i) {
            stage.rwBuffers[i] = from.rwBuffers[i];
            stage.buffers[i] = from.buffers[i];
        }
        for (uint32_t i = 0; i < kConstantBufferSlots; ++i) stage.constantBuffers[i] = from.constantBuffers[i];
        // The sizes come from the shader again.
        stage.globalsSize = shader ? shader->reflection(s).globalsSize : 0;
        stage.globalsData = allocateData(stage.globalsSize);
        // The two sizes can differ when setShader changed the source's shader after its creation.
        // Taking the smaller one keeps the copy inside both blocks: with 64 bytes there and 96
        // here, 64 are copied.
        if (stage.globalsData && from.globalsData) {
            std::memcpy(stage.globalsData, from.globalsData, std::min(stage.globalsSize, from.globalsSize));
        }
    }
    createNativeBuffers();
}

CGraShaderParameterBufferWin::~CGraShaderParameterBufferWin() {
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (!nativeBuffers[s]) continue;
        // Put comes before release: the cache adds its reference while this object still holds
        // one, so the buffer survives the handover. The size is rounded as in createNativeBuffers,
        // which selects the same class.
        g_GraNativeBufferCache.put(nativeBuffers[s], RoundUp(stages[s].globalsSize, 16));
        nativeBuffers[s]->release();
        nativeBuffers[s] = nullptr;
    }
}

// Needs globalsSize to be set for each stage. A stage without globals keeps a null buffer, and so
// does one whose creation fails; uploadConstants then skips its globals.
void CGraShaderParameterBufferWin::createNativeBuffers() {
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (stages[s].globalsSize == 0) continue;
        const uint32_t size = RoundUp(stages[s].globalsSize, 16);
        nativeBuffers[s] = g_GraNativeBufferCache.take(size);
        if (!nativeBuffers[s]) nativeBuffers[s] = CreateConstantBuffer(size);
    }
}

// Replaces the native buffers with newly created ones. The global values live on the CPU and
// uploadConstants writes them at each upload, so nothing has to be restored here.
uint8_t CGraShaderParameterBufferWin::onDeviceLost() {
    g_GraNativeBufferCache.flush();
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (nativeBuffers[s]) nativeBuffers[s]->release();
        nativeBuffers[s] = nullptr;
        if (stages[s].globalsSize != 0) nativeBuffers[s] = CreateConstantBuffer(RoundUp(stages[s].globalsSize, 16));
    }
    return true;
}

// Relies on upload having checked the shader for null. It writes the data first and collects the
// slots whose buffer differs from the record, then binds them with a single call.
void CGraShaderParameterBufferWin::uploadConstants(gpu::DeviceContext* context, uint32_t s) {
    const CGraShaderBase::CStageReflection& reflection = shader->reflection(s);
    const int32_t globals = reflection.globalsSlot;
    const uint32_t count = reflection.constantBufferSlotCount;
    if (globals < 0 && count == 0) return;
    CStageValues& stage = stages[s];
    const void** record = t_Bound.constantBuffers[s];
    Range changed;
    // The sign of globals is tested before the cast, since -1 would turn into a huge index. The
    // values are written at each upload, but the slot is bound again only when the record names
    // another buffer.
    if (stage.globalsData && globals >= 0 && nativeBuffers[s] &&
        static_cast<uint32_t>(globals) < CGraShaderBase::kConstantBufferSlots) {
        context->updateSubresource(nativeBuffers[s], 0, nullptr, stage.globalsData, stage.globalsSize, 1);
        if (record[globals] != nativeBuffers[s]) {
            record[globals] = nativeBuffers[s];
            changed.widen(static_cast<uint32_t>(globals));
        }
    }
    for (uint32_t i = 0; i < count && i < kConstantBufferSlots; ++i) {
        CGraShaderResourceBufferBase* extra = stage.constantBuffers[i].get();
        // An empty slot is passed over, not unbound: whatever the thread bound there earlier stays
        // in place.
        if (!extra) continue;
        if (static_cast<int32_t>(i) != globals && extra->isDirty()) UploadResourceBuffer(context, *extra);
        const void* current = CurrentBuffer(*extra);
        if (record[i] != current) {
            record[i] = current;
            changed.widen(i);
        }
    }
    if (changed.empty()) return;
    gpu::Buffer* buffers[CGraShaderBase::kConstantBufferSlots];
    // Reads from the record, not from the stage, to fill the gaps. If slots 0 and 3 changed, slots
    // 0 to 3 are sent, and 1 and 2 receive what they already had.
    for (uint32_t i = changed.low; i <= changed.high; ++i) {
        buffers[i - changed.low] = static_cast<gpu::Buffer*>(const_cast<void*>(record[i]));
    }
    context->setConstantBuffers(StageOf(s, shader.get()), changed.low, changed.count(), buffers);
}

bool CGraShaderParameterBufferWin::bindResources(gpu::DeviceContext* context, uint32_t s) {
    const CGraShaderBase::CStageReflection& reflection = shader->reflection(s);
    CStageValues& stage = stages[s];
    Range samplers, views, uavs;
    const uint32_t textureCount = std::min(reflection.textureSlotCount, kTextureSlots);
    for (uint32_t i = 0; i < textureCount; ++i) {
        const auto& slot = stage.textures[i];
        // An unknown filter value makes upload stop, so this stage and the later ones get no
        // resources bound. The constants of the stages have been sent by then.
        if (slot.filter != kFilterPoint && slot.filter != kFilterLinear) return false;
        // The mask keeps the address within the four modes. Filter 1 with address 2 gives 1 * 4 +
        // 2 = 6, the linear border entry.
        const void* sampler = GetParameterBufferSampler(static_cast<uint32_t>(slot.filter * 4 + (slot.address & 3)));
        if (t_Bound.samplers[s][i] != sampler) {
            t_Bound.samplers[s][i] = sampler;
            samplers.widen(i);
        }
    }
    for (uint32_t i = 0; i < textureCount; ++i) {
        GraShaderTexture* texture = stage.textures[i].texture.get();
        if (!texture) continue;
        if (t_Bound.views[s][i] != texture) {
            t_Bound.views[s][i] = texture;
            views.widen(i);
        }
    }
    // Buffers share the view slots and their record with the textures above. Where both use the
    // same slot, the buffer wins because this loop runs later.
    const uint32_t bufferCount = std::min(reflection.bufferSlotCount, kBufferSlots);
    for (uint32_t i = 0; i < bufferCount; ++i) {
        CGraShaderResourceBufferBase* resource = stage.buffers[i].get();
        if (!resource) continue;
        if (resource->isDirty()) UploadResourceBuffer(context, *resource);
        gpu::ShaderResourceView* view = resource->getShaderResourceView();
        if (view) view->release();  // the resource buffer keeps it
        if (t_Bound.views[s][i] != view) {
            t_Bound.views[s][i] = view;
            views.widen(i);
        }
    }
    const uint32_t uavTextureCount = std::min(reflection.textureUavSlotCount, kTextureSlots);
    for (uint32_t i = 0; i < uavTextureCount; ++i) {
        GraShaderUavTexture* texture = stage.textureUavs[i].texture.get();
        if (!texture) continue;
        if (t_Bound.uavs[s][i] != texture) {
            t_Bound.uavs[s][i] = texture;
            uavs.widen(i);
        }
    }
    const uint32_t rwCount = std::min(reflection.rwBufferSlotCount, kBufferSlots);
    for (uint32_t i = 0; i < rwCount; ++i) {
        CGraShaderResourceBufferBase* resource = stage.rwBuffers[i].get();
        if (!resource) continue;
        // Unlike the read-only buffers above, a read-write buffer's CPU copy is not uploaded here;
        // only its view is bound. The reference that comes with the view is given back at once, as
        // the resource buffer keeps its own.
        gpu::UnorderedAccessView* uav = resource->getUnorderedAccessView();
        if (!uav) continue;
        uav->release();
        if (t_Bound.uavs[s][i] != uav) {
            t_Bound.uavs[s][i] = uav;
            uavs.widen(i);
        }
    }
    const gpu::ShaderStage gpuStage = StageOf(s, shader.get());
    if (!samplers.empty()) {
        gpu::SamplerState* list[kStageSlots];
        for (uint32_t i = samplers.low; i <= samplers.high; ++i) {
            list[i - samplers.low] = static_cast<gpu::SamplerState*>(const_cast<void*>(t_Bound.samplers[s][i]));
        }
        context->setSamplers(gpuStage, samplers.low, samplers.count(), list);
    }
    if (!views.empty()) {
        gpu::ShaderResourceView* list[kStageSlots];
        for (uint32_t i = views.low; i <= views.high; ++i) {
            list[i - views.low] = static_cast<gpu::ShaderResourceView*>(const_cast<void*>(t_Bound.views[s][i]));
        }
        context->setShaderResources(gpuStage, views.low, views.count(), list);
    }
    // Unordered access is bound for the pixel and compute stages only; a
    // pixel program with unordered access draws into its views alone, with
    // no render target or depth view bound.
    if (!uavs.empty() && s == 2) {
        gpu::UnorderedAccessView* list[kStageSlots];
        for (uint32_t i = uavs.low; i <= uavs.high; ++i) {
            list[i - uavs.low] = static_cast<gpu::UnorderedAccessView*>(const_cast<void*>(t_Bound.uavs[s][i]));
        }
        if (gpuStage == gpu::ShaderStage::Pixel) context->setRenderTargets(0, nullptr, nullptr);
        context->setUnorderedAccessViews(gpuStage, uavs.low, uavs.count(), list);
    }
    return true;
}

void CGraShaderParameterBufferWin::upload(gpu::DeviceContext* context) {
    // Holds a reference for the whole upload, so the shader stays alive while the helpers read its
    // reflection.
    const Core::intrusive_ptr<CGraShaderBase> held = shader;
    if (!held || !context) return;
    // Constants go out for the stages before resources are bound, so a stage rejected by
    // bindResources does not hold back another stage's constants.
    for (uint32_t s = 0; s < kStageCount; ++s) uploadConstants(context, s);
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (!bindResources(context, s)) return;
    }
}

// ---------------------------------------------------------------- final class

Core::intrusive_ptr<CGraShaderParameterBuffer> CGraShaderParameterBuffer::createForFrame(CGraShaderBase* shader) {
    // The 1 sets the frame flag, so the global values come from the frame allocator. A holder that
    // needs them for longer calls makePersistent.
    return Core::intrusive_ptr<CGraShaderParameterBuffer>(new CGraShaderParameterBuffer(shader, 1));
}

Core::intrusive_ptr<CGraShaderParameterBuffer> CGraShaderParameterBuffer::makeUnique(
    CGraShaderParameterBuffer* buffer) {
    // Null in gives an empty pointer out. Otherwise the copy constructor does the work, and
    // changes to the copy's values leave the source alone.
    if (!buffer) return {};
    return Core::intrusive_ptr<CGraShaderParameterBuffer>(new CGraShaderParameterBuffer(*buffer));
}

// Being noexcept matters: when the pool returns null, the new expression skips the constructor and
// yields null instead of constructing at address zero.
void* CGraShaderParameterBuffer::operator new(size_t) noexcept { return g_ParameterBufferPool.alloc(); }

void CGraShaderParameterBuffer::operator delete(void* pointer) noexcept {
    if (pointer) g_ParameterBufferPool.free(pointer);
}

// ---------------------------------------------------------------- setting values

void SetShaderParameterByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                              uint32_t firstWord, uint32_t wordCount, const void* source, uint32_t stage) {
    const CGraShaderBase::CStageReflection* reflection = StageReflection(shader, stage);
    // The reflection test has to come first, because it also proves that stage is in range before
    // stages[stage] is read. Unknown names and missing data are ignored without a report.
    if (!reflection || !buffer || !name || !buffer->stages[stage].globalsData) return;
    const auto found = reflection->globals.find(Core::CString(name));
    if (found == reflection->globals.end()) return;
    // Changes only the CPU block; the device sees the value at the next upload. The block size is
    // passed along with the pointer.
    shader->setConstant(buffer->stages[stage].globalsData, buffer->stages[stage].globalsSize, &found->second,
                        firstWord, wordCount, source);
}

void SetShaderTransformMatrix(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, uint32_t which,
                              const void* source, uint32_t stage) {
    const CGraShaderBase::CStageReflection* reflection = StageReflection(shader, stage);
    // The reflection keeps four well-known variables, reached by index, which saves the name
    // lookup. An entry is null when the shader does not have that variable.
    if (!reflection || !buffer || which >= 4 || !buffer->stages[stage].globalsData) return;
    const CGraShaderBase::CConstantVariable* variable = reflection->wellKnown[which];
    if (!variable) return;
    // A variable with no recorded word count is written as 16 words, a full 4 x 4 matrix.
    shader->setConstant(buffer->stages[stage].globalsData, buffer->stages[stage].globalsSize, variable, 0,
                        variable->words ? variable->words : 16, source);
}

void SetShaderTexture(CGraShaderBase*, CGraShaderParameterBufferBase* buffer, uint32_t slot, GraShaderTexture* texture,
                      uint32_t stage) {
    // The slot is given directly and no reflection is consulted, so the stage range is checked
    // here as well.
    if (!buffer || stage >= CGraShaderBase::kStageCount || slot >= CGraShaderBase::kTextureSlots) return;
    PutTexture(buffer->stages[stage].textures[slot], texture);
}

void SetShaderTextureByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                            GraShaderTexture* texture, uint32_t stage) {
    const CGraShaderBase::CStageReflection* reflection = StageReflection(shader, stage);
    uint32_t slot = 0;
    // A name the stage does not use is ignored, so a caller may offer a texture to shaders that
    // lack it.
    if (reflection && FindSlot(reflection->textureSlots, name, &slot)) SetShaderTexture(shader, buffer, slot, texture, stage);
}

void SetShaderUavTexture(CGraShaderBase*, CGraShaderParameterBufferBase* buffer, uint32_t slot,
                         GraShaderUavTexture* texture, uint32_t stage) {
    // Textures for unordered access have their own slot array, so slot 0 here and slot 0 in
    // SetShaderTexture do not collide.
    if (!buffer || stage >= CGraShaderBase::kStageCount || slot >= CGraShaderBase::kTextureSlots) return;
    PutTexture(buffer->stages[stage].textureUavs[slot], texture);
}

void SetShaderUavTextureByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                               GraShaderUavTexture* texture, uint32_t stage) {
    const CGraShaderBase::CStageReflection* reflection = StageReflection(shader, stage);
    uint32_t slot = 0;
    // Looks in the unordered access map, not the texture map, so a name bound as an ordinary
    // texture is not found here.
    if (reflection && FindSlot(reflection->textureUavSlots, name, &slot)) {
        SetShaderUavTexture(shader, buffer, slot, texture, stage);
    }
}

namespace {

// The two member pointers pick the name map and the matching slot array; they have to belong
// together. N is deduced from the array, so the bounds test follows its real length.
template <size_t N>
void PutResource(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                 CGraShaderResourceBufferBase* resource, uint32_t stage,
                 const CGraShaderBase::CStageReflection::SlotMap CGraShaderBase::CStageReflection::*map,
                 Core::intrusive_ptr<CGraShaderResourceBufferBase> (CGraShaderParameterBufferBase::CStageValues::*slots)[N]) {
    const CGraShaderBase::CStageReflection* reflection = StageReflection(shader, stage);
    uint32_t slot = 0;
    // FindSlot fills slot before the range test reads it, so the order of these conditions
    // matters. A null resource is accepted and empties the slot, which upload then passes over.
    if (!reflection || !buffer || !FindSlot(reflection->*map, name, &slot) || slot >= N) return;
    (buffer->stages[stage].*slots)[slot] = resource;
}

}  // namespace

void SetShaderBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                           CGraShaderResourceBufferBase* resource, uint32_t stage) {
    // These buffers are bound as shader resource views, in the view slots that textures use too.
    PutResource(shader, buffer, name, resource, stage, &CGraShaderBase::CStageReflection::bufferSlots,
                &CGraShaderParameterBufferBase::CStageValues::buffers);
}

void SetShaderRWBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                             CGraShaderResourceBufferBase* resource, uint32_t stage) {
    // Upload binds these views only for stage 2, so a buffer set for stage 0 or 1 is stored but
    // does not reach the context.
    PutResource(shader, buffer, name, resource, stage, &CGraShaderBase::CStageReflection::rwBufferSlots,
                &CGraShaderParameterBufferBase::CStageValues::rwBuffers);
}

void SetShaderConstantBufferByName(CGraShaderBase* shader, CGraShaderParameterBufferBase* buffer, const char* name,
                                   CGraShaderResourceBufferBase* resource, uint32_t stage) {
    // A buffer set here is sent by uploadConstants if it is dirty and its slot is not the one for
    // the globals.
    PutResource(shader, buffer, name, resource, stage, &CGraShaderBase::CStageReflection::constantBufferSlots,
                &CGraShaderParameterBufferBase::CStageValues::constantBuffers);
}

}  // namespace Zant::Gra
