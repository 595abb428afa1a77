#pragma once
// Effect resources: one object per table entry of an effect package, reading
// its body in place from the package's resident data, and the holders that
// keep a resource acquired together with everything it references.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"
#include "core/memory/heap.h"
#include "core/sync.h"
#include "lumet/package_format.h"

namespace Zant::Gra {
class CGraShaderResourceBuffer;
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
}  // namespace Zant::Gra

namespace Zant::Lumet {

class CLumetPackage;
class CResourceHolder;

struct LumetResourceKey {
    uint64_t id;
    uint32_t blockSize;
    uint32_t type;
};

enum LumetResourceClass : uint32_t {
    kLumetClassBase = 0x01,
    kLumetClassTex = 0x11,
    kLumetClassMultiTex = 0x21,
    kLumetClassGrp = 0x31,
    kLumetClassAnm = 0x41,
    kLumetClassEfct = 0x51,
    kLumetClassEfctShader = 0x61,
};

class CLumetResBase : public Zant::Core::CZeroFillNew {
public:
    virtual ~CLumetResBase() = default;
    virtual void hold(uint8_t) {}
    virtual void clearHold() {}
    virtual void unload() {}
    virtual void update() = 0;
    virtual void acquire() {}
    virtual void release() {}

    // Whether the object is of class `code`. The codes share bits (a group's
    // 0x31 contains a texture's 0x11), so only an exact match allows a cast.
    bool isClass(uint32_t code) const { return mClassCode == code; }

    CLumetPackage* mPackage;
    const LumetResourceKey* mKeyPointer;
    LumetResourceKey mKey;
    int32_t mEntryIndex;
    uint32_t mBlockOffset;
    std::atomic<int32_t> mAcquireCount;
    uint32_t mClassCode;

protected:
    void initBase(CLumetPackage* package, const uint8_t* key, int32_t entryIndex, uint32_t blockOffset);
};

class CLumetResGrp : public CLumetResBase {
public:
    CLumetResGrp(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset);
    void update() override {}
    // The resource index of record i, or -1.
    int32_t recordIndex(int32_t i) const;

    int32_t mRecordCount;
    const uint8_t* mRecords;
};

class CLumetResAnm : public CLumetResBase {
public:
    CLumetResAnm(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset);
    void hold(uint8_t value) override;
    void unload() override;
    void update() override {}
    int32_t referenceCount() const;
    int32_t reference(int32_t i) const;
    // The animation entries (16 bytes each, sorted by id) and the markers;
    // both are checked against the block, so a damaged block gives none.
    uint32_t entryCount() const;
    const uint8_t* entry(uint32_t i) const;
    const uint8_t* markers(uint32_t first, uint32_t count) const;
    // The tables the player reads, each record checked against the block:
    // null for a negative index or one whose record would pass its end.
    const uint8_t* node(int32_t i) const;
    const uint8_t* key(int64_t i) const;
    const uint8_t* grid(int32_t i) const;
    const uint8_t* referenceRecord(int32_t i) const;
    // The event text at an offset of the text area, when it ends inside the
    // block; null otherwise.
    const char* text(int32_t offset) const;
    // Whether [table + offset, + size) lies inside the block.
    bool inBlock(const uint8_t* table, uint64_t offset, uint64_t size) const;

    const uint8_t* mHeader;
    const uint8_t* mTables[8];
    CLumetPackage* mOwner;
    // Set while hold or unload walks the reference list, so that animations
    // that name each other end the walk instead of recursing without end.
    std::atomic<bool> mWalking;
};

// The shader data of an emitter's records on the device: one 656-byte buffer
// per record (record bytes 256 to 895, then the bytes at 19, 20 and 21 and
// the float at 24 as four floats), bound as "EmitterData" when the record
// is drawn. Made only while the graphics are up.
struct LumetEmitterBuffers {
    LumetEmitterBuffers() = default;
    ~LumetEmitterBuffers();
    LumetEmitterBuffers(const LumetEmitterBuffers&) = delete;
    LumetEmitterBuffers& operator=(const LumetEmitterBuffers&) = delete;

    void create(const class CLumetResEfct& emitter);
    // The buffer of record i, or null.
    Zant::Gra::CGraShaderResourceBuffer* at(int32_t i) const {
        return i >= 0 && i < count && slots != nullptr ? slots[i] : nullptr;
    }

    Zant::Gra::CGraShaderResourceBuffer** slots = nullptr;  // one reference each
    int32_t count = 0;
};

class CLumetResEfct : public CLumetResBase {
public:
    CLumetResEfct(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset);
    ~CLumetResEfct() override;
    void update() override {}
    void addUse();
    void releaseUse();
    int32_t emitterCount() const;
    // The effect length in seconds (header offset 12): a once-played emitter
    // stops there, a looping one starts over.
    float effectLength() const;
    const uint8_t* record(int32_t i) const { return mRecords + size_t(i) * kEmitterRecordSize; }
    // The texture index of record i, or -1 when the record names none.
    int32_t textureIndex(int32_t i) const;
    // The 656-byte shader data of record i: record bytes 256 to 895, then the
    // bytes at 19, 20 and 21 and the float at 24 as four floats.
    void shaderData(int32_t i, uint8_t out[656]) const;

    const uint8_t* mHeader;
    const uint8_t* mRecords;
    LumetEmitterBuffers mShaderBuffers;
    std::atomic<int32_t> mUseCount;
    std::shared_ptr<CResourceHolder> mOwnHolder;
    CLumetPackage* mHolderPackage;
};

class CLumetResEfctShader : public CLumetResBase {
public:
    CLumetResEfctShader(CLumetPackage* package, const uint8_t* block, int32_t entryIndex, uint32_t blockOffset);
    void update() override {}
    // Fills the emitter shader table's entries of this record (those still
    // empty) for every blend and pixel stage its masks name; the number made.
    // Nothing without a device or for another shader model.
    int32_t buildShaders();

    const uint8_t* mRecord;
};

// The graphics format code of a texture block's format code, bits per pixel
// and palette entry count, and whether its palette goes with it; 0 for a
// combination that makes no texture.
struct LumetTextureFormat {
    uint32_t code;
    bool paletted;  // palette copy and pixels after it
};
LumetTextureFormat LumetChooseTextureFormat(uint8_t formatCode, uint8_t bitsPerPixel, uint16_t paletteCount);

class CLumetResTex : public CLumetResBase {
public:
    CLumetResTex(CLumetPackage* package, const LumetEntryInfo& entry, const uint8_t* image, uint64_t imageSize);
    ~CLumetResTex() override;
    void hold(uint8_t value) override;
    void clearHold() override { mHold = 0; }
    void unload() override;
    void update() override;
    // The first acquisition of a texture whose package is read through its
    // file queues the read of the block; the pending read holds one more
    // acquisition until it has landed.
    void acquire() override;
    void release() override;
    // The GPU texture with one reference for the caller, made from the
    // block's data when there is none yet; null while the data are not at
    // hand, not valid or of a format that makes no texture. A header that
    // is not valid schedules a new read of the block. Restarts the idle
    // countdown.
    Zant::Core::intrusive_ptr<Zant::Gra::CGraTex> getTexture(bool secondRegion);
    // Marks the texture drawn this frame: the idle countdown restarts.
    void touch();
    // The unpacked data (palette, then pixels), decoding a compressed block;
    // false when the header is not valid, the data is not at hand or does
    // not unpack to the size the header gives.
    bool unpackData(Zant::Core::CEngineVector<uint8_t>* out) const;
    uint8_t bitsPerPixel() const { return mHeaderCopy[14]; }
    uint8_t formatCode() const { return mHeaderCopy[16]; }
    uint16_t paletteCount() const { return static_cast<uint16_t>(mHeaderCopy[12] | mHeaderCopy[13] << 8); }
    bool hasGpuTexture() const { return mTexture != nullptr; }
    // The read buffer, read under the texture's lock: the file worker frees
    // it (the pending read's release) while other threads ask.
    uint8_t* readBuffer() const {
        Zant::Core::CSpinLockGuard guard(mLock);
        return mReadBuffer;
    }

    const uint8_t* mHeaderPointer;
    uint8_t mHeaderCopy[kTextureHeaderSize];
    Zant::Gra::CGraTex* mTexture;  // one reference, or none
    bool mDrawn;  // holds a GPU texture, or was marked drawn: the countdown runs
    int32_t mCountdown;
    uint32_t mWidth;
    uint32_t mHeight;
    uint8_t mHold;
    uint8_t* mReadBuffer;  // block size - 16 bytes, while acquired from a file; under mLock
    std::atomic<uint32_t> mReadDone;
    mutable Zant::Core::CSpinLock mLock;

private:
    // Queues the read of the block into the read buffer with its completion
    // (read-done flag) and one more acquisition released when it has run.
    // Under mLock.
    bool queueRead();
    void dropGpuTexture();
};

// The resource of a block by its type code: group, animation, emitter or
// emitter shader; null for any other code.
CLumetResBase* CreateLumetResource(CLumetPackage* package, const uint8_t* data, int32_t entryIndex, uint32_t blockOffset);
// A texture resource for a table entry; null when the entry is not a texture.
CLumetResTex* CreateLumetTexture(CLumetPackage* package, const LumetEntryInfo& entry, const uint8_t* image,
                                 uint64_t imageSize);

// Keeps a resource acquired, with the resources it names, and its package
// alive, while any player or emitter uses it.
class CResourceHolder {
public:
    CResourceHolder(CLumetPackage* package, CLumetResBase* resource);
    ~CResourceHolder();
    CResourceHolder(const CResourceHolder&) = delete;
    CResourceHolder& operator=(const CResourceHolder&) = delete;

    CLumetResBase* resource() const { return mResource; }
    size_t dependencyCount() const { return mDependencies.size(); }
    // Frees the calling thread's acquisition stack.
    static void releaseThreadStack();

private:
    CLumetPackage* mPackage;  // one reference: the resource's data stays
    CLumetResBase* mResource;
    Zant::Core::CEngineVector<std::shared_ptr<CResourceHolder>> mDependencies;
};

}  // namespace Zant::Lumet
