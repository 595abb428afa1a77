// Texture resources: their blocks read from the package file when first
// acquired (or used in place from a whole-file image), turned into GPU
// textures when drawn, and dropped again when idle or released.

#include <cstring>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "core/time.h"
#include "file/cmp_buffer.h"
#include "file/file_handle.h"
#include "gra/gra_tex.h"
#include "lumet/package.h"
#include "lumet/resource.h"

namespace Zant::Lumet {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// touch() and getTexture() set the countdown to 60 and each update() takes one off; the drop comes
// below zero, so on the 61st update without a draw.
constexpr int32_t kIdleFrames = 60;

// The header of a read buffer until its data land: the end marker set, so
// that it reads as not valid.
void MarkPending(uint8_t* buffer) {
    std::memset(buffer, 0, kTextureHeaderSize);
    const uint32_t marker = 0xFFFFFFFFu;
    std::memcpy(buffer + 28, &marker, 4);
}

// Takes no lock, because getTexture waits for this flag while it holds mLock. The release store
// pairs with its acquire load, so the bytes read are visible once the flag is.
void ReadLanded(void* user) { static_cast<CLumetResTex*>(user)->mReadDone.store(1, std::memory_order_release); }

void ReadReleased(void* user) { static_cast<CLumetResTex*>(user)->release(); }

}  // namespace

// Codes 0 to 2 are told apart by bit depth and palette; 3 to 7 set the format alone. The second
// value tells getTexture that a palette precedes the pixels: code 0 with 8 bits and 256 entries
// gives 0x800001 and true, code 1 the same format and false.
LumetTextureFormat LumetChooseTextureFormat(uint8_t formatCode, uint8_t bitsPerPixel, uint16_t paletteCount) {
    switch (formatCode) {
        case 0:
        case 1:
        case 2:
            if (bitsPerPixel == 4) return {0x400001, formatCode == 0 && paletteCount > 0};
            if (bitsPerPixel == 8 && paletteCount > 0) return {0x800001, formatCode == 0};
            if (bitsPerPixel == 8) return {0x800005, false};
            if (bitsPerPixel == 32) return {0x2000001, false};
            return {0, false};
        case 3:
        case 4: return {0x400002, false};
        case 5: return {0x800002, false};
        case 6: return {0x800003, false};
        case 7: return {0x800006, false};
        default: return {0, false};
    }
}

// The key is rebuilt from the table entry in the layout initBase reads. mTexture, mReadBuffer and
// mHold are not set here yet are tested later, so the object needs memory that starts zeroed.
CLumetResTex::CLumetResTex(CLumetPackage* package, const LumetEntryInfo& entry, const uint8_t* image,
                           uint64_t imageSize) {
    uint8_t key[16];
    std::memcpy(key, &entry.id, 8);
    std::memcpy(key + 8, &entry.blockSize, 4);
    std::memcpy(key + 12, &entry.type, 4);
    initBase(package, key, entry.entryIndex, entry.blockOffset);
    mWidth = entry.width;
    mHeight = entry.height;
    mClassCode = kLumetClassTex;
    mReadDone.store(0);
    mLock.init();
    // Added in 64 bits, so that a large offset and size cannot wrap.
    if (image != nullptr && uint64_t(entry.blockOffset) + entry.blockSize <= imageSize) {
        mHeaderPointer = image + entry.blockOffset + kResourceKeySize;
        std::memcpy(mHeaderCopy, mHeaderPointer, kTextureHeaderSize);
    }
}

CLumetResTex::~CLumetResTex() {
    dropGpuTexture();
    // The package waited for its reads before destroying its resources.
    MemFree(mReadBuffer);
    mReadBuffer = nullptr;
}

// Gives back this object's one reference; a pointer getTexture handed out keeps the texture alive
// beyond it.
void CLumetResTex::dropGpuTexture() {
    if (mTexture != nullptr) Zant::Gra::intrusive_ptr_release(mTexture);
    mTexture = nullptr;
}

// The first non-zero value stays until clearHold or unload: hold(2) then hold(3) leaves 2.
void CLumetResTex::hold(uint8_t value) {
    if (mHold == 0) mHold = value;
}

// Leaves the acquisitions and the read buffer alone, so getTexture can build the texture again
// from the same data.
void CLumetResTex::unload() {
    Zant::Core::CSpinLockGuard guard(mLock);
    mCountdown = 0;
    dropGpuTexture();
    mDrawn = false;
    mHold = 0;
}

void CLumetResTex::touch() {
    Zant::Core::CSpinLockGuard guard(mLock);
    mDrawn = true;
    mCountdown = kIdleFrames;
}

bool CLumetResTex::unpackData(Zant::Core::CEngineVector<uint8_t>* out) const {
    if (mHeaderPointer == nullptr || !IsLumetTextureHeaderValid(mHeaderCopy, mKey.blockSize)) return false;
    const uint32_t stored = ReadU32(mHeaderCopy);
    const uint32_t unpacked = ReadU32(mHeaderCopy + 4);
    const uint8_t* source = mHeaderPointer + kTextureHeaderSize;
    // No texture unpacks to more than this (a 4096 x 4096 picture of 32-bit
    // pixels); a header that says so is damaged.
    constexpr uint32_t kMostUnpacked = 64u << 20;
    if (unpacked > kMostUnpacked) return false;
    if (stored == unpacked) {
        out->assign(source, source + stored);
        return true;
    }
    out->assign(unpacked, 0);
    void* target = out->data();
    uint32_t produced = 0;
    // A decode that yields fewer bytes than the header gives is refused whole, so no caller sees
    // half a picture.
    if (unpacked == 0 || !DecodeCmpLayer(source, stored, &target, &produced, unpacked) || produced != unpacked) {
        out->clear();
        return false;
    }
    return true;
}

void CLumetResTex::update() {
    if (!mDrawn || mHold != 0) return;
    if (--mCountdown < 0) {
        Zant::Core::CSpinLockGuard guard(mLock);
        dropGpuTexture();
        mDrawn = false;
    }
}

// The caller holds mLock. After a first acquire the count is 2: the user's and the read's. A
// user's release makes it 1 and keeps the buffer; ReadReleased then makes it 0 and frees it.
bool CLumetResTex::queueRead() {
    Zant::File::CFileHandle* file = mPackage != nullptr ? mPackage->fileHandle() : nullptr;
    if (file == nullptr || mReadBuffer == nullptr) return false;
    // Cleared before the read is queued, or the flag of an earlier read would let getTexture use a
    // buffer still being filled.
    mReadDone.store(0, std::memory_order_release);
    Zant::Core::CSpinLockGuard packageGuard(mPackage->readLock());
    // The read and its two completions go as one unit. The pending read
    // holds an acquisition of its own, so that a release meanwhile cannot
    // free the buffer being written.
    file->read(mReadBuffer, static_cast<int32_t>(mBlockOffset + kResourceKeySize), mKey.blockSize - kResourceKeySize,
               Zant::File::kFileModeAsync);
    ++mAcquireCount;
    file->queueCallback(Zant::File::kFileModeAsync, &ReadLanded, this, 1);
    file->queueCallback(Zant::File::kFileModeAsync, &ReadReleased, this, 1);
    return true;
}

void CLumetResTex::acquire() {
    Zant::Core::CSpinLockGuard guard(mLock);
    // Only the step from 0 to 1 goes on to read. A memory-resident package needs no buffer, but
    // its acquisitions are counted all the same.
    if (mAcquireCount++ != 0 || mPackage == nullptr || mPackage->memoryResident()) return;
    mReadBuffer = static_cast<uint8_t*>(MemAlloc(mKey.blockSize - kResourceKeySize));
    if (mReadBuffer == nullptr) return;
    MarkPending(mReadBuffer);
    queueRead();
}

void CLumetResTex::release() {
    Zant::Core::CSpinLockGuard guard(mLock);
    if (mAcquireCount == 0) return;
    if (mAcquireCount == 1) {
        dropGpuTexture();
        mDrawn = false;
        // With a resident package mHeaderPointer points into the image and stays. Otherwise it is
        // cleared with the buffer it points to, so that getTexture waits for a new read after the
        // next acquire.
        if (mPackage != nullptr && !mPackage->memoryResident()) {
            MemFree(mReadBuffer);
            mReadBuffer = nullptr;
            mHeaderPointer = nullptr;
        }
    }
    --mAcquireCount;
}

Zant::Core::intrusive_ptr<Zant::Gra::CGraTex> CLumetResTex::getTexture(bool secondRegion) {
    (void)secondRegion;  // every pixel copy goes to the texture's own memory
    Zant::Core::CSpinLockGuard guard(mLock);
    if (mHeaderPointer == nullptr) {
        if (mReadBuffer == nullptr) return {};
        while (mReadDone.load(std::memory_order_acquire) == 0) ::SleepMicroseconds(1);
        mHeaderPointer = mReadBuffer;
        std::memcpy(mHeaderCopy, mHeaderPointer, kTextureHeaderSize);
    }
    if (!IsLumetTextureHeaderValid(mHeaderCopy, mKey.blockSize)) {
        // Read the block again when it comes from the file; a later call
        // waits for that read and tries again.
        if (mReadBuffer != nullptr && mHeaderPointer == mReadBuffer) {
            // Marked before the read is queued, since marking afterwards could overwrite data
            // already landed.
            MarkPending(mReadBuffer);
            queueRead();
            // Null sends the next call back through the wait and the header copy.
            mHeaderPointer = nullptr;
        }
        return {};
    }
    if (mTexture == nullptr && g_GraTexMgr != nullptr) {
        Zant::Core::CEngineVector<uint8_t> data;
        const LumetTextureFormat format = LumetChooseTextureFormat(formatCode(), bitsPerPixel(), paletteCount());
        const uint32_t width = ReadU16(mHeaderCopy + 20), height = ReadU16(mHeaderCopy + 22);
        // For 64 x 64 pixels at 8 bits this is 4096 bytes; a 256-entry palette adds 1024 in front,
        // so the unpacked data must hold 5120.
        const uint64_t pixelBytes = uint64_t(width) * height * bitsPerPixel() / 8;
        const uint64_t paletteBytes = format.paletted ? uint64_t(paletteCount()) * 4 : 0;
        // The pixels must lie inside the unpacked data, whatever the header says.
        if (format.code != 0 && pixelBytes != 0 && unpackData(&data) && paletteBytes + pixelBytes <= data.size()) {
            void* pixels = MemAlloc(static_cast<size_t>(pixelBytes));
            void* palette = paletteBytes != 0 ? MemAlloc(static_cast<size_t>(paletteBytes)) : nullptr;
            if (pixels != nullptr && (paletteBytes == 0 || palette != nullptr)) {
                std::memcpy(pixels, data.data() + paletteBytes, static_cast<size_t>(pixelBytes));
                if (palette != nullptr) std::memcpy(palette, data.data(), static_cast<size_t>(paletteBytes));
                char label[32];
                LumetResourceIdText(mKey.id, label);
                std::strcat(label, "_anmtex");
                Zant::Gra::CGraTexPtr made = g_GraTexMgr->createTexture(
                    pixels, palette, format.paletted ? paletteCount() : 0, width, height,
                    static_cast<uint32_t>(pixelBytes), format.code, mHeaderCopy[15], label,
                    Zant::Gra::kTexOwnsPixels | Zant::Gra::kTexOwnsPalette, false, false, nullptr);
                // Once made, the texture owns pixels and palette through the flags, so only the
                // failing branch frees them.
                if (made) {
                    mTexture = made.get();
                    // The local pointer drops its reference at the end of this scope, so the
                    // member takes one of its own.
                    Zant::Gra::intrusive_ptr_add_ref(mTexture);
                } else {
                    MemFree(pixels);
                    MemFree(palette);
                }
            } else {
                MemFree(pixels);
                MemFree(palette);
            }
        }
    }
    mCountdown = kIdleFrames;
    if (mTexture != nullptr) mDrawn = true;
    return Zant::Core::intrusive_ptr<Zant::Gra::CGraTex>(mTexture);
}

}  // namespace Zant::Lumet
