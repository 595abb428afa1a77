#include "lumet/package.h"

#include "core/assert.h"
#include "core/system_frame.h"

namespace Zant::Lumet {

CLumetPackage::CLumetPackage() {
    mReadLock.init();
    mMutexFailed = !mMutex.create();
}

CLumetPackage::~CLumetPackage() {
    destroyResources();
    if (!mMutexFailed) mMutex.close();
}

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
}

const char* CLumetPackage::loadImage(const uint8_t* image, uint64_t size, bool ownsData, bool preloadEmitters) {
    destroyResources();
    mData = image;
    mDataSize = size;
    mOwnsData = ownsData;
    LumetPackageLayout layout;
    if (image == nullptr) return "no package data";
    if (const char* error = ParseLumetPackage(image, size, size, &layout)) return error;
    mResourceCount = static_cast<int32_t>(layout.groupLikeCount + layout.textureCount);
    mShaderCount = static_cast<int32_t>(layout.shaderCount);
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
        if (stopped()) return nullptr;
        CLumetResBase* resource = CreateLumetResource(this, image, entry.entryIndex, entry.blockOffset);
        if (entry.type == kLumetTypeEmitterShader) {
            mShaders[nextShader++] = static_cast<CLumetResEfctShader*>(resource);
            continue;
        }
        if (entry.type == kLumetTypeAnimation && resource != nullptr) {
            mAnimations.emplace(entry.id, static_cast<CLumetResAnm*>(resource));
        } else if (entry.type == kLumetTypeEmitter && resource != nullptr) {
            mEmitters.emplace(entry.id, static_cast<CLumetResEfct*>(resource));
        }
        mResources[nextResource++] = resource;
    }
    for (const LumetEntryInfo& entry : layout.textures) {
        if (stopped()) return nullptr;
        CLumetResTex* texture = CreateLumetTexture(this, entry, image, size);
        if (texture != nullptr) mTextures.emplace(entry.id, texture);
        mResources[nextResource++] = texture;
    }
    if (preloadEmitters) {
        for (auto& [id, emitter] : mEmitters) emitter->addUse();
    }
    return nullptr;
}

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

CLumetResBase* CLumetPackage::getResource(int32_t index) const {
    if (index < 0 || index >= mResourceCount || mResources == nullptr) return nullptr;
    return mResources[index];
}

CLumetResEfctShader* CLumetPackage::getShader(int32_t index) const {
    if (index < 0 || index >= mShaderCount || mShaders == nullptr) return nullptr;
    return mShaders[index];
}

}  // namespace Zant::Lumet
