#pragma once
// An effect package: every resource of one package file, indexed by id, and
// the holder map through which resources stay acquired while in use.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/memory/engine_allocator.h"
#include "core/memory/heap.h"
#include "core/sync.h"
#include "lumet/resource.h"

namespace Zant::File {
class CFileHandle;
}

namespace Zant::Lumet {

struct LumetKeyHash {
    size_t operator()(uint64_t key) const { return static_cast<size_t>(LumetHashKey(key)); }
};

template <class V>
using LumetIdMap = std::unordered_map<uint64_t, V, LumetKeyHash, std::equal_to<uint64_t>,
                                      Zant::Core::CEngineAllocator<std::pair<const uint64_t, V>>>;

class CLumetPackage : public Zant::Core::CZeroFillNew {
public:
    CLumetPackage();
    ~CLumetPackage();
    CLumetPackage(const CLumetPackage&) = delete;
    CLumetPackage& operator=(const CLumetPackage&) = delete;

    // Builds the package from the whole file in memory. With `ownsData` the
    // package frees the image (MemFree) when destroyed. Returns null on
    // success, else why the package was refused (it then holds no resources).
    const char* loadImage(const uint8_t* image, uint64_t size, bool ownsData, bool preloadEmitters);
    // Builds the package from an open file: from its memory image when the
    // handle holds the whole file, else from the resident part read at once
    // (textures then read their blocks when first acquired). The package
    // keeps its own reference to the handle. Null on success, else why the
    // package was refused (a failed or short read among the reasons).
    const char* loadFile(Zant::File::CFileHandle* file, bool preloadEmitters);

    // A package lives while the manager's map or any resource holder refers
    // to it: unloading or replacing its id drops the map's reference, and
    // the last reference destroys it. It starts with the map's reference.
    void addRef() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t refCount() const { return mRefs.load(std::memory_order_relaxed); }

    std::shared_ptr<CResourceHolder> acquireResource(CLumetResBase* resource);
    void update();
    void unloadAll();
    void clearHolds();

    CLumetResAnm* findAnimation(uint64_t id) const;
    CLumetResEfct* findEmitter(uint64_t id) const;
    CLumetResTex* findTexture(uint64_t id) const;
    // The resource at a resource index; null for a negative or too large one.
    CLumetResBase* getResource(int32_t index) const;
    CLumetResEfctShader* getShader(int32_t index) const;
    int32_t resourceCount() const { return mResourceCount; }
    int32_t shaderCount() const { return mShaderCount; }
    size_t holderCount() const { return mHolders.size(); }
    // Bisection over the sorted ids of textures made in the graphics frame
    // heap's second region (loading leaves the list empty).
    bool isSecondRegionTexture(uint64_t id) const;
    bool ownsData() const { return mOwnsData; }
    // Whether texture blocks are at hand in memory (no file, or the file's
    // whole image) rather than read from the file.
    bool memoryResident() const { return mFile == nullptr || mFileImage; }
    Zant::File::CFileHandle* fileHandle() const { return mFile; }
    // Serialises texture reads on the file handle with their completions.
    Zant::Core::CSpinLock& readLock() { return mReadLock; }
    // [0] bytes in the graphics frame heap, [1] 0, [2] bytes elsewhere, [3]
    // the data size: texture read buffers and GPU copies.
    void getMemoryUsage(uint32_t usage[4]) const;

private:
    void destroyResources();
    const char* build(const uint8_t* data, uint64_t available, uint64_t fileSize, bool preloadEmitters);

    Zant::Core::CSpinLock mReadLock;
    Zant::File::CFileHandle* mFile = nullptr;  // one reference
    bool mFileImage = false;                    // the handle holds the whole file
    CLumetResBase** mResources = nullptr;
    CLumetResEfctShader** mShaders = nullptr;
    int32_t mResourceCount = 0;
    int32_t mShaderCount = 0;
    LumetIdMap<CLumetResAnm*> mAnimations;
    LumetIdMap<CLumetResEfct*> mEmitters;
    LumetIdMap<CLumetResTex*> mTextures;
    Zant::Core::CEngineVector<uint64_t> mSecondRegionTextures;
    bool mOwnsData = false;
    const uint8_t* mData = nullptr;
    uint64_t mDataSize = 0;
    std::unordered_map<const void*, std::weak_ptr<CResourceHolder>, std::hash<const void*>,
                       std::equal_to<const void*>,
                       Zant::Core::CEngineAllocator<std::pair<const void* const, std::weak_ptr<CResourceHolder>>>>
        mHolders;
    Zant::Core::CNamedMutex mMutex;
    bool mMutexFailed = false;
    std::atomic<int32_t> mRefs{1};
};

}  // namespace Zant::Lumet
