/*
 * Turns the blocks of a package into resource objects that read their bodies in place, and builds
 * the holders that keep them acquired. CreateLumetResource picks the class from the type code in
 * the key; each constructor runs initBase, then stores pointers into the block, so the package's
 * data must outlive the objects. A CResourceHolder acquires its resource, asks it for the indices
 * it names and takes holders for those targets, which spreads along the chain of references.
 */
#include "lumet/resource.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "file/cmp_buffer.h"
#include "lumet/package.h"

namespace Zant::Lumet {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// The resources whose holders this thread is constructing: a resource met
// again while its own holder is being built is skipped, which ends cycles of
// references. A constant-initialised pointer, made on first push.
thread_local Zant::Core::CEngineVector<CLumetResBase*>* t_AcquireStack = nullptr;

bool OnStack(const CLumetResBase* resource) {
    return t_AcquireStack != nullptr &&
           std::find(t_AcquireStack->begin(), t_AcquireStack->end(), resource) != t_AcquireStack->end();
}

}  // namespace

// Derived constructors call this first, because it sets mClassCode to the base code and they then
// write their own. mKeyPointer points at this object's own mKey, so a copied resource would still
// point into its source.
void CLumetResBase::initBase(CLumetPackage* package, const uint8_t* key, int32_t entryIndex, uint32_t blockOffset) {
    mPackage = package;
    std::memcpy(&mKey.id, key, 8);
    mKey.blockSize = ReadU32(key + 8);
    mKey.type = ReadU32(key + 12);
    mKey.id = Zant::Core::ReadU64(key);
    mKeyPointer = &mKey;
    mEntryIndex = entryIndex;
    mBlockOffset = blockOffset;
    mAcquireCount = 0;
    mClassCode = kLumetClassBase;
}

CLumetResGrp::CLumetResGrp(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset) {
    initBase(package, block, entryIndex, blockOffset);
    mRecordCount = static_cast<int32_t>(ReadU32(block + 16));
    mRecords = block + 24;
    mClassCode = kLumetClassGrp;
}

int32_t CLumetResGrp::recordIndex(int32_t i) const {
    if (i < 0 || i >= mRecordCount) return -1;
    return static_cast<int32_t>(ReadU32(mRecords + size_t(i) * kGroupRecordSize + 8));
}

CLumetResAnm::CLumetResAnm(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset) {
    initBase(package, block, entryIndex, blockOffset);
    mHeader = block + 16;
    // Table offsets count from the start of the block, key included; the accessors test them with
    // inBlock on each read.
    for (int i = 0; i < 8; ++i) mTables[i] = block + ReadU32(block + kAnimationTableFields[i]);
    mOwner = package;
    mWalking = false;
    mClassCode = kLumetClassAnm;
}

int32_t CLumetResAnm::referenceCount() const { return ReadU16(mHeader + (kAnimationRefCountField - 16)); }

int32_t CLumetResAnm::reference(int32_t i) const {
    if (i < 0 || i >= referenceCount() || !inBlock(mTables[7], uint64_t(i) * 4, 4)) return -1;
    return static_cast<int32_t>(ReadU32(mTables[7] + size_t(i) * 4));
}

// Compares by subtraction, so start + size is never formed and cannot wrap. For a 1000-byte block
// with a table at 900, node 2 starts at 964 and has 36 bytes left for its 32; node 3 starts at 996
// with 4 left and is refused.
bool CLumetResAnm::inBlock(const uint8_t* table, uint64_t offset, uint64_t size) const {
    const uint8_t* block = mHeader - kResourceKeySize;
    const uint64_t start = uint64_t(table - block) + offset;
    return start <= mKey.blockSize && size <= mKey.blockSize - start;
}

// All or nothing: if the last counted entry would pass the block's end, the count is 0 and entry()
// gives null for every index.
uint32_t CLumetResAnm::entryCount() const {
    const uint32_t count = ReadU16(mHeader + 8);
    return inBlock(mTables[0], 0, uint64_t(count) * 16) ? count : 0;
}

const uint8_t* CLumetResAnm::entry(uint32_t i) const { return i < entryCount() ? mTables[0] + size_t(i) * 16 : nullptr; }

const uint8_t* CLumetResAnm::markers(uint32_t first, uint32_t count) const {
    if (count == 0 || !inBlock(mTables[2], uint64_t(first) * 16, uint64_t(count) * 16)) return nullptr;
    return mTables[2] + size_t(first) * 16;
}

const uint8_t* CLumetResAnm::node(int32_t i) const {
    if (i < 0 || !inBlock(mTables[1], uint64_t(i) * 32, 32)) return nullptr;
    return mTables[1] + size_t(i) * 32;
}

const uint8_t* CLumetResAnm::key(int64_t i) const {
    if (i < 0 || !inBlock(mTables[3], uint64_t(i) * 160, 160)) return nullptr;
    return mTables[3] + size_t(i) * 160;
}

const uint8_t* CLumetResAnm::grid(int32_t i) const {
    // Grids are read as records of floats: one off a four-byte boundary is
    // not used.
    if (i < 0 || !inBlock(mTables[4], uint64_t(i) * 1328, 1328)) return nullptr;
    const uint8_t* at = mTables[4] + size_t(i) * 1328;
    return reinterpret_cast<uintptr_t>(at) % 4 == 0 ? at : nullptr;
}

const uint8_t* CLumetResAnm::referenceRecord(int32_t i) const {
    if (i < 0 || !inBlock(mTables[5], uint64_t(i) * 48, 48)) return nullptr;
    return mTables[5] + size_t(i) * 48;
}

const char* CLumetResAnm::text(int32_t offset) const {
    if (offset < 0 || !inBlock(mTables[6], uint64_t(offset), 1)) return nullptr;
    const uint8_t* block = mHeader - kResourceKeySize;
    const uint8_t* end = block + mKey.blockSize;
    const uint8_t* at = mTables[6] + offset;
    for (const uint8_t* p = at; p < end; ++p) {
        if (*p == 0) return reinterpret_cast<const char*>(at);
    }
    return nullptr;
}

// Passes the value on and keeps none itself. If A names B and B names A, A sets its flag and calls
// B, B calls A, and that second entry returns at once.
void CLumetResAnm::hold(uint8_t value) {
    if (mWalking.exchange(true)) return;
    for (int32_t i = 0; i < referenceCount(); ++i) {
        CLumetResBase* target = mOwner->getResource(reference(i));
        if (target != nullptr && target != this) target->hold(value);
    }
    mWalking.store(false);
}

void CLumetResAnm::unload() {
    if (mWalking.exchange(true)) return;
    for (int32_t i = 0; i < referenceCount(); ++i) {
        CLumetResBase* target = mOwner->getResource(reference(i));
        if (target != nullptr && target != this) target->unload();
    }
    mWalking.store(false);
}

CLumetResEfct::CLumetResEfct(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset) {
    initBase(package, block, entryIndex, blockOffset);
    mHeader = block + 16;
    // This offset counts from the header, 16 bytes into the block, unlike the animation tables,
    // which count from the block start.
    mRecords = mHeader + ReadU32(mHeader + 16);
    mUseCount = 0;
    mHolderPackage = package;
    mClassCode = kLumetClassEfct;
    // Last, because create() reads the record count through mHeader and the shader data through
    // mRecords.
    mShaderBuffers.create(*this);
}

CLumetResEfct::~CLumetResEfct() { mOwnHolder.reset(); }

int32_t CLumetResEfct::emitterCount() const { return ReadU16(mHeader + 8); }

float CLumetResEfct::effectLength() const {
    float length;
    std::memcpy(&length, mHeader + 12, 4);
    return length;
}

int32_t CLumetResEfct::textureIndex(int32_t i) const {
    if (i < 0 || i >= emitterCount()) return -1;
    const uint8_t* field = record(i) + 8;
    static const uint8_t kZero[8] = {};
    // Only eight zero bytes mean no texture; the index is the first four. A field with index 0 and
    // a non-zero second half therefore returns 0, not -1.
    if (std::memcmp(field, kZero, 8) == 0) return -1;
    return static_cast<int32_t>(ReadU32(field));
}

// The three bytes become floats by value, so 255 gives 255.0, while the float at 24 is copied bit
// for bit. The index must be below emitterCount(), as record() only computes an address.
void CLumetResEfct::shaderData(int32_t i, uint8_t out[656]) const {
    const uint8_t* source = record(i);
    std::memcpy(out, source + 256, 640);
    float tail[4] = {float(source[19]), float(source[20]), float(source[21]), 0.0f};
    std::memcpy(&tail[3], source + 24, 4);
    std::memcpy(out + 640, tail, 16);
}

// The first use, 0 to 1, takes a holder of this very resource, and with it the textures and a
// package reference. Each addUse needs its releaseUse, or that reference keeps the package alive.
void CLumetResEfct::addUse() {
    if (mUseCount.fetch_add(1) == 0) mOwnHolder = mHolderPackage->acquireResource(this);
}

void CLumetResEfct::releaseUse() {
    if (mUseCount.load() <= 0) return;  // more releases than uses: nothing to drop
    if (mUseCount.fetch_sub(1) == 1) mOwnHolder.reset();
}

CLumetResEfctShader::CLumetResEfctShader(CLumetPackage* package, const uint8_t* block, int32_t entryIndex,
                                         uint32_t blockOffset) {
    initBase(package, block, entryIndex, blockOffset);
    mRecord = block + 16;
    mClassCode = kLumetClassEfctShader;
    buildShaders();
}

// The caller owns the new object. Textures are not made here: their type falls to the default, and
// CreateLumetTexture builds them from the table entry instead.
CLumetResBase* CreateLumetResource(CLumetPackage* package, const uint8_t* data, int32_t entryIndex,
                                   uint32_t blockOffset) {
    const uint8_t* block = data + blockOffset;
    switch (ReadU32(block + 12)) {
        case kLumetTypeGroup: return new CLumetResGrp(package, block, entryIndex, blockOffset);
        case kLumetTypeAnimation: return new CLumetResAnm(package, block, entryIndex, blockOffset);
        case kLumetTypeEmitter: return new CLumetResEfct(package, block, entryIndex, blockOffset);
        case kLumetTypeEmitterShader: return new CLumetResEfctShader(package, block, entryIndex, blockOffset);
        default: return nullptr;
    }
}

CLumetResTex* CreateLumetTexture(CLumetPackage* package, const LumetEntryInfo& entry, const uint8_t* image,
                                 uint64_t imageSize) {
    if (entry.type != kLumetTypeTexture) return nullptr;
    return new CLumetResTex(package, entry, image, imageSize);
}

// The resource goes on the stack before its dependencies are taken. With A naming B and B naming
// A, building A's holder leads to B's, where A is found on the stack and left out, so the two
// holders form no ownership loop.
CResourceHolder::CResourceHolder(CLumetPackage* package, CLumetResBase* resource)
    : mPackage(package), mResource(resource) {
    package->addRef();
    if (t_AcquireStack == nullptr) t_AcquireStack = new Zant::Core::CEngineVector<CLumetResBase*>();
    t_AcquireStack->push_back(resource);
    resource->acquire();
    auto take = [&](int32_t index) {
        CLumetResBase* target = package->getResource(index);
        if (target == nullptr || OnStack(target)) return;
        std::shared_ptr<CResourceHolder> holder = package->acquireResource(target);
        if (holder) mDependencies.push_back(std::move(holder));
    };
    switch (resource->mKey.type) {
        case kLumetTypeAnimation:
            if (resource->isClass(kLumetClassAnm)) {
                auto* anm = static_cast<CLumetResAnm*>(resource);
                for (int32_t i = 0; i < anm->referenceCount(); ++i) take(anm->reference(i));
            }
            break;
        case kLumetTypeEmitter:
            if (resource->isClass(kLumetClassEfct)) {
                auto* efct = static_cast<CLumetResEfct*>(resource);
                for (int32_t i = 0; i < efct->emitterCount(); ++i) take(efct->textureIndex(i));
            }
            break;
        case kLumetTypeGroup:
            if (resource->isClass(kLumetClassGrp)) {
                auto* grp = static_cast<CLumetResGrp*>(resource);
                for (int32_t i = 0; i < grp->mRecordCount; ++i) take(grp->recordIndex(i));
            }
            break;
        default:
            break;
    }
    t_AcquireStack->pop_back();
}

CResourceHolder::~CResourceHolder() {
    if (mResource != nullptr) mResource->release();
    mResource = nullptr;
    // Cleared while the package is still referenced, because a texture's release() asks its
    // package whether it is memory resident.
    mDependencies.clear();
    // Last: an unloaded package goes with its last holder.
    CLumetPackage* package = mPackage;
    mPackage = nullptr;
    if (package != nullptr) package->release();
}

// The stack hangs on a plain pointer, so nothing frees it when a thread ends. Call this once the
// thread has no holder under construction; a later holder makes a new stack.
void CResourceHolder::releaseThreadStack() {
    delete t_AcquireStack;
    t_AcquireStack = nullptr;
}

}  // namespace Zant::Lumet
