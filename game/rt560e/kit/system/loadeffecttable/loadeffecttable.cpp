/*
 * Reads numbered effect files and turns them into model rows of the 3D manager. A bank goes
 * through mLoadFile, which keeps the packed bytes, and then mDecodeBank, which builds the row and
 * records the models it provides. mFindModel answers from that map. Releasing a row keeps the
 * packed bytes, so the bank can be decoded again without a read, while unloading drops both. The
 * sine table and the byte reversal are independent helpers, and the table holds zeros until
 * gInitSinTable runs.
 */
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/kit/system/motion_curve.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"

clsFileBasePtr g_EffectArchive;
clsLoadEffectTable g_LoadEffectTable;

// 450 entries are 360 plus 90: the cosine of d degrees is the sine of d + 90, so cosine index 359
// lands on the last entry, 449.
float g_SinTableValues[450];
const float* g_SinTable = g_SinTableValues;
const float* g_CosTable = g_SinTableValues + 90;

clsLoadEffectTable::clsLoadEffectTable() {
    for (stcDataBank& bank : mBanks) bank = {0, nullptr, 0, nullptr, -1, 0};
    for (stcModelEntry& entry : mModels) entry = {0, -1};
}

clsLoadEffectTable::~clsLoadEffectTable() {
    for (stcDataBank& bank : mBanks) {
        tovMemFree(bank.mPacked);
        tovMemFree(bank.mDecoded);
    }
}

void clsLoadEffectTable::mInit() { mClearAll(); }

void clsLoadEffectTable::mEmpty(stcDataBank& bank) {
    tovMemFree(bank.mPacked);
    tovMemFree(bank.mDecoded);
    bank = {0, nullptr, 0, nullptr, -1, 0};
}

void clsLoadEffectTable::mLoadFile(int32_t n) {
    if (!mValid(n) || mBanks[n].mLoaded) return;
    stcProfileScope scope;
    gProfileBegin(&scope, "effect load");
    char name[32];
    std::snprintf(name, sizeof(name), "effect%03d.lzs", n);
    const clsFileBasePtr archive = g_EffectArchive;
    // A missing archive and a missing file both give a negative size, and the bank stays empty.
    const int32_t size = archive ? archive->mGetSize(name) : -1;
    if (size < 0) return;
    stcDataBank& bank = mBanks[n];
    bank.mPacked = static_cast<uint8_t*>(tovMemAlloc(size > 0 ? size : 1, 16, __FILE__, __LINE__));
    if (!bank.mPacked) return;
    bank.mPackedSize = static_cast<uint32_t>(size);
    if (archive->mRead(name, bank.mPacked, bank.mPackedSize, 0)) {
        tovWaitFileIdle(archive.get());
        // Set only after the wait, so a bank marked loaded has its bytes complete.
        bank.mLoaded = 1;
    } else {
        tovMemFree(bank.mPacked);
        bank.mPacked = nullptr;
        bank.mPackedSize = 0;
    }
    gProfileEnd(&scope);
}

void clsLoadEffectTable::mDecodeBank(int32_t n, int32_t mode) {
    if (!mValid(n)) return;
    stcDataBank& bank = mBanks[n];
    if (!bank.mLoaded || bank.mDecoded) return;
    stcProfileScope scope;
    gProfileBegin(&scope, "effect decode");
    // The size check keeps the unsigned subtraction below from wrapping on a file shorter than its
    // prefix.
    if (bank.mPackedSize < 4 || !g_Tov3DManager) return;
    const uint8_t* stream = bank.mPacked + 4;
    const uint64_t streamSize = bank.mPackedSize - 4;
    // The first pass has no output buffer and only yields the unpacked size. The second pass must
    // produce exactly that many bytes.
    const int32_t unpacked = gLzsDecode(stream, streamSize, nullptr, 0);
    if (unpacked <= 0) return;
    auto* image = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(unpacked), 16, __FILE__, __LINE__));
    if (!image) return;
    const int32_t row = kEffectRowBase + n;
    // A damaged file builds nothing: the bank stays loaded and undecoded.
    if (gLzsDecode(stream, streamSize, image, static_cast<uint64_t>(unpacked)) != unpacked ||
        !g_Tov3DManager->mBuildFromImage(image, static_cast<size_t>(unpacked), row)) {
        tovMemFree(image);
        return;
    }
    gBuildModelRow(row);
    bank.mDecoded = image;
    bank.mRow = row;
    bank.mMode = mode;
    if (const stcObfFile* file = g_Tov3DManager->mGetRow(row); file && file->section[kObfModelIds]) {
        const uint8_t* ids = file->section[kObfModelIds];
        for (uint32_t i = 0; i < file->sectionCount[kObfModelIds]; ++i) {
            // The id table starts with its count word, then {id, index} pairs.
            const int16_t model = static_cast<int16_t>(Zant::Core::ReadU16(ids + 4 + 4 * i));
            // Ids outside 0 to 319 are skipped. When two banks list one model, the bank decoded
            // last wins, and releasing it leaves the model unmapped even if the other bank is
            // still decoded.
            if (model >= 0 && model < kEffectModelCount) mModels[model] = {1, static_cast<int16_t>(n)};
        }
    }
    gProfileEnd(&scope);
}

// mDecoded doubles as the sign that a row exists, so a second call does nothing. The row is
// unloaded before the image it was built from is freed. Callers clear the model map themselves.
void clsLoadEffectTable::mDropRow(stcDataBank& bank) {
    if (!bank.mDecoded) return;
    gUnloadModelRow(bank.mRow, 1);
    tovMemFree(bank.mDecoded);
    bank.mDecoded = nullptr;
    bank.mRow = -1;
}

void clsLoadEffectTable::mReleaseRow(int32_t n) {
    if (!mValid(n) || mBanks[n].mMode == 1) return;
    for (stcModelEntry& entry : mModels) {
        if (entry.mBank == n) entry = {0, -1};
    }
    mDropRow(mBanks[n]);
}

// Undecoded banks start with mode 0, so releasing mode 0 visits them too, but they have no row to
// drop.
void clsLoadEffectTable::mReleaseMode(int32_t mode) {
    if (mode == 1) return;
    for (int32_t n = 0; n < kEffectBankCount; ++n) {
        if (mBanks[n].mLoaded && mBanks[n].mMode == mode) mReleaseRow(n);
    }
}

void clsLoadEffectTable::mUnloadBank(int32_t n) {
    if (!mValid(n) || !mBanks[n].mLoaded) return;
    mReleaseRow(n);
    // A resident bank keeps its row through the release: its models go now.
    for (stcModelEntry& entry : mModels) {
        if (entry.mBank == n) entry = {0, -1};
    }
    // For a bank that is not resident, mReleaseRow has already dropped the row and this call
    // returns at once.
    mDropRow(mBanks[n]);
    mEmpty(mBanks[n]);
}

// Resident banks go as well, since this bypasses the mode test in mReleaseRow.
void clsLoadEffectTable::mClearAll() {
    for (stcDataBank& bank : mBanks) {
        mDropRow(bank);
        mEmpty(bank);
    }
    for (stcModelEntry& entry : mModels) entry = {0, -1};
}

// The row comes from the providing bank: a model mapped to bank 12 is found in row 712. Unknown or
// out-of-range models give mFound 0.
stcEffectModelRef clsLoadEffectTable::mFindModel(int32_t model) const {
    if (model < 0 || model >= kEffectModelCount || !mModels[model].mUsed) return {0, 0, 0};
    return {1, mBanks[mModels[model].mBank].mRow, model};
}

void gReverseBytes(void* destination, const void* source, int32_t length) {
    if (length <= 0 || length > 16) return;
    // Reversing through a copy is what lets source and destination be the same field: 12 34 56 78
    // becomes 78 56 34 12. Its 16 bytes set the length limit.
    uint8_t scratch[16];
    const auto* from = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i < length; ++i) scratch[i] = from[length - 1 - i];
    std::memcpy(destination, scratch, static_cast<size_t>(length));
}

void gInitSinTable() {
    for (int32_t i = 0; i < 450; ++i) {
        // The last factor is 1/180, so entry 90 gets about 1.5708 radians and a sine of 1.
        const float angle = static_cast<float>(i) * 3.1415927f * 0.0055555557f;
        g_SinTableValues[i] = std::sin(angle);
    }
    g_SinTable = g_SinTableValues;
    g_CosTable = g_SinTableValues + 90;
}
