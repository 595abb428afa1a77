/*
 * Turns a package image or file into resource objects, serves them by index or 64-bit id, and
 * tears them down again. Both load paths first empty the package, then meet in build, which parses
 * the layout, creates the objects and fills the arrays and id maps. Holders given out by
 * acquireResource are remembered as weak references, so callers decide how long one lives. After a
 * refusal the file reference and data stay until the next load or the destructor.
 */
#include "lumet/package.h"

#include <algorithm>

#include "core/assert.h"
#include "core/byte_order.h"
#include "core/system_frame.h"
#include "file/file_handle.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_tex.h"

namespace Zant::Lumet {

CLumetPackage::CLumetPackage() {
    mReadLock.init();
    // acquireResource, update and the destructor consult this flag, so a mutex that was never
    // created is neither locked nor closed.
    mMutexFailed = !mMutex.create();
}

CLumetPackage::~CLumetPackage() {
    destroyResources();
    if (!mMutexFailed) mMutex.close();
}

const char* CLumetPackage::loadFile(Zant::File::CFileHandle* file, bool preloadEmitters) {
    destroyResources();
    if (file == nullptr) return "no package file";
    file->addRef();
    mFile = file;
    Zant::File::WaitFileIdle(file);
    if (file->error() < 0) return "the package file could not be opened or read";
    const uint64_t fileSize = file->size();
    if (file->data() != nullptr) {
        // The bytes stay the handle's property: mOwnsData remains false, and the reference taken
        // above is held for as long as mData points there.
        mFileImage = true;
        mData = static_cast<const uint8_t*>(file->data());
        mDataSize = fileSize;
        return build(mData, fileSize, fileSize, preloadEmitters);
    }
    uint8_t header[kPackageHeaderSize] = {};
    if (fileSize < kPackageHeaderSize || !file->read(header, 0, kPackageHeaderSize, Zant::File::kFileModeSync) ||
        file->error() < 0) {
        return "the package header could not be read";
    }
    uint32_t resident = 0;
    if (const char* error = ParseLumetPackageHeader(header, sizeof header, fileSize, &resident)) return error;
    auto* data = static_cast<uint8_t*>(MemAlloc(resident));
    if (data == nullptr) return "out of memory for the resident part";
    // Ownership is recorded before the read, so after a failed read destroyResources still frees
    // the buffer.
    mData = data;
    mDataSize = resident;
    mOwnsData = true;
    if (!file->read(data, 0, resident, Zant::File::kFileModeSync) || file->error() < 0) {
        return "the resident part could not be read";
    }
    return build(data, resident, fileSize, preloadEmitters);
}

// Can run on an empty, half-built or refused package: null arrays and null slots are skipped, and
// pointers and counts are reset after their release so a second run frees nothing twice.
void CLumetPackage::destroyResources() {
    // Holders still alive point at resources about to go: forget them first.
    mHolders.clear();
    // Emitters hold their own holders; drop those while every resource they
    // release still exists.
    for (int32_t i = 0; mResources != nullptr && i < mResourceCount; ++i) {
        if (mResources[i] != nullptr && mResources[i]->isClass(kLumetClassEfct)) {
            static_cast<CLumetResEfct*>(mResources[i])->mOwnHolder.reset();
        }
    }
    // Texture reads still queued write into buffers about to go.
    if (mFile != nullptr) Zant::File::WaitFileIdle(mFile);
    for (int32_t i = 0; mResources != nullptr && i < mResourceCount; ++i) delete mResources[i];
    for (int32_t i = 0; mShaders != nullptr && i < mShaderCount; ++i) delete mShaders[i];
    MemFree(mResources);
    MemFree(mShaders);
    mResources = nullptr;
    mShaders = nullptr;
    mResourceCount = mShaderCount = 0;
    mAnimations.clear();
    mEmitters.clear();
    mTextures.clear();
    if (mOwnsData) MemFree(const_cast<uint8_t*>(mData));
    mOwnsData = false;
    mData = nullptr;
    mDataSize = 0;
    if (mFile != nullptr) mFile->release();
    mFile = nullptr;
    mFileImage = false;
}

// With ownsData the image passes to the package even when build refuses it; the next load or the
// destructor then frees it.
const char* CLumetPackage::loadImage(const uint8_t* image, uint64_t size, bool ownsData, bool preloadEmitters) {
    destroyResources();
    mData = image;
    mDataSize = size;
    mOwnsData = ownsData;
    if (image == nullptr) return "no package data";
    return build(image, size, size, preloadEmitters);
}

// Texture blocks lie in `data` only when the package is memory-resident.
const char* CLumetPackage::build(const uint8_t* data, uint64_t available, uint64_t fileSize, bool preloadEmitters) {
    const uint8_t* image = data;
    const uint64_t size = available;
    LumetPackageLayout layout;
    if (const char* error = ParseLumetPackage(image, size, fileSize, &layout)) return error;
    // Shaders are counted apart: 3 group-like entries, 2 textures and 1 shader give 5 resource
    // slots and 1 shader slot.
    mResourceCount = static_cast<int32_t>(layout.groupLikeCount + layout.textureCount);
    mShaderCount = static_cast<int32_t>(layout.shaderCount);
    // The extra slot keeps the request above zero bytes for an empty package, so a null result
    // means lack of memory. Zero filling lets later loops skip slots that were not reached.
    mResources = static_cast<CLumetResBase**>(MemCalloc(size_t(mResourceCount) + 1, sizeof(void*)));
    mShaders = static_cast<CLumetResEfctShader**>(MemCalloc(size_t(mShaderCount) + 1, sizeof(void*)));
    if (mResources == nullptr || mShaders == nullptr) {
        MemFree(mResources);
        MemFree(mShaders);
        mResources = nullptr;
        mShaders = nullptr;
        mResourceCount = mShaderCount = 0;
        return "out of memory for the resource arrays";
    }
    int32_t nextResource = 0;
    int32_t nextShader = 0;
    auto stopped = [] { return g_QuitRequested.load(); };
    for (const LumetEntryInfo& entry : layout.typed) {
        // A quit request ends the build early but still returns null, the success value; the
        // remaining slots stay null and the maps hold what was created so far.
        if (stopped()) return nullptr;
        CLumetResBase* resource = CreateLumetResource(this, image, entry.entryIndex, entry.blockOffset);
        // Shaders take no resource slot, so a resource index can differ from the entry index: with
        // typed entries group, shader, emitter, the emitter is entry 2 but resource 1.
        if (entry.type == kLumetTypeEmitterShader) {
            mShaders[nextShader++] = static_cast<CLumetResEfctShader*>(resource);
            continue;
        }
        if (entry.type == kLumetTypeAnimation && resource != nullptr) {
            // emplace keeps the first of two equal ids; the later one is still owned and reachable
            // through getResource.
            mAnimations.emplace(entry.id, static_cast<CLumetResAnm*>(resource));
        } else if (entry.type == kLumetTypeEmitter && resource != nullptr) {
            mEmitters.emplace(entry.id, static_cast<CLumetResEfct*>(resource));
        }
        mResources[nextResource++] = resource;
    }
    for (const LumetEntryInfo& entry : layout.textures) {
        if (stopped()) return nullptr;
        // Unless the whole file is in memory, the image ends with the resident part and may lack
        // the texture block, so null and 0 are passed instead.
        CLumetResTex* texture =
            CreateLumetTexture(this, entry, memoryResident() ? image : nullptr, memoryResident() ? size : 0);
        if (texture != nullptr) mTextures.emplace(entry.id, texture);
        mResources[nextResource++] = texture;
    }
    if (preloadEmitters) {
        for (auto& [id, emitter] : mEmitters) emitter->addUse();
    }
    return nullptr;
}

// Shares one holder per resource for as long as a caller keeps it. The lock spans lookup, creation
// and storing, so two threads asking at once do not each make their own.
std::shared_ptr<CResourceHolder> CLumetPackage::acquireResource(CLumetResBase* resource) {
    if (resource == nullptr) return {};
    Zant::Core::CScopedLock lock(mMutexFailed ? nullptr : &mMutex);
    auto found = mHolders.find(resource);
    if (found != mHolders.end()) {
        if (std::shared_ptr<CResourceHolder> alive = found->second.lock()) return alive;
    }
    CResourceHolder* raw = new CResourceHolder(this, resource);
    if (raw == nullptr) return {};
    std::shared_ptr<CResourceHolder> holder(raw);
    // The construction may have changed the map: look the entry up again.
    mHolders[resource] = holder;
    return holder;
}

// Resources are updated before the mutex is taken; it covers just the sweep of expired holders.
// acquireResource replaces an expired entry on its own, so the sweep merely keeps dead entries
// from piling up.
void CLumetPackage::update() {
    for (int32_t i = 0; i < mResourceCount; ++i) {
        if (mResources[i] != nullptr) mResources[i]->update();
    }
    Zant::Core::CScopedLock lock(mMutexFailed ? nullptr : &mMutex);
    for (auto it = mHolders.begin(); it != mHolders.end();) {
        it = it->second.expired() ? mHolders.erase(it) : std::next(it);
    }
}

void CLumetPackage::unloadAll() {
    for (int32_t i = 0; i < mResourceCount; ++i) {
        if (mResources[i] != nullptr) mResources[i]->unload();
    }
}

void CLumetPackage::clearHolds() {
    for (int32_t i = 0; i < mResourceCount; ++i) {
        if (mResources[i] != nullptr) mResources[i]->clearHold();
    }
}

void CLumetPackage::getMemoryUsage(uint32_t usage[4]) const {
    usage[0] = usage[1] = usage[2] = 0;
    usage[3] = static_cast<uint32_t>(mDataSize);
    auto add = [usage](const void* address, uint64_t bytes) {
        const bool inFrameHeap = g_GraFrameHeap != nullptr &&
                                 (g_GraFrameHeap->inStaticRegion(address) || g_GraFrameHeap->inDynamicRegion(address));
        usage[inFrameHeap ? 0 : 2] += static_cast<uint32_t>(bytes);
    };
    for (int32_t i = 0; i < mResourceCount; ++i) {
        CLumetResBase* resource = mResources[i];
        if (resource == nullptr || resource->mKey.type != kLumetTypeTexture || !resource->isClass(kLumetClassTex)) {
            continue;
        }
        auto* texture = static_cast<CLumetResTex*>(resource);
        Zant::Core::CSpinLockGuard guard(texture->mLock);
        if (texture->mReadBuffer != nullptr) add(texture->mReadBuffer, texture->mKey.blockSize);
        const Zant::Gra::CGraTex* gpu = texture->mTexture;
        if (gpu == nullptr) continue;
        // Widened before multiplying so large textures do not overflow 32 bits; 256 x 128 at 4
        // bits per pixel counts as 16384 bytes.
        if (gpu->pixels != nullptr) add(gpu->pixels, uint64_t(gpu->width) * gpu->height * gpu->bitsPerPixel / 8);
        if (gpu->palette != nullptr) add(gpu->palette, uint64_t(texture->paletteCount()) * 4);
    }
}

bool CLumetPackage::isSecondRegionTexture(uint64_t id) const {
    return std::binary_search(mSecondRegionTextures.begin(), mSecondRegionTextures.end(), id);
}

CLumetResAnm* CLumetPackage::findAnimation(uint64_t id) const {
    auto found = mAnimations.find(id);
    return found == mAnimations.end() ? nullptr : found->second;
}

CLumetResEfct* CLumetPackage::findEmitter(uint64_t id) const {
    auto found = mEmitters.find(id);
    return found == mEmitters.end() ? nullptr : found->second;
}

CLumetResTex* CLumetPackage::findTexture(uint64_t id) const {
    auto found = mTextures.find(id);
    return found == mTextures.end() ? nullptr : found->second;
}

// Null also stands for a slot whose resource was not created, so callers must test the result even
// for an index in range.
CLumetResBase* CLumetPackage::getResource(int32_t index) const {
    if (index < 0 || index >= mResourceCount || mResources == nullptr) return nullptr;
    return mResources[index];
}

// Indices count the shaders alone, in table order.
CLumetResEfctShader* CLumetPackage::getShader(int32_t index) const {
    if (index < 0 || index >= mShaderCount || mShaders == nullptr) return nullptr;
    return mShaders[index];
}

}  // namespace Zant::Lumet
