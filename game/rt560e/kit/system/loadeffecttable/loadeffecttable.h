#pragma once
// The effect models: 320 numbered files "effect%03d.lzs" in the effect
// archive, one bank each, read into memory, unpacked into a row (700 + bank
// number) of the 3D manager, with a map from model number to the bank whose
// row provides it. Resident banks (mode 1) survive the releases. Beside it
// two small utilities of the game's system modules: byte reversal for
// big-endian fields and the sine table in whole degrees. Main thread only.

#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

inline constexpr int32_t kEffectBankCount = 320;
inline constexpr int32_t kEffectModelCount = 320;
inline constexpr int32_t kEffectRowBase = 700;

// The language's effect archive, published by the start-up loader.
extern clsFileBasePtr g_EffectArchive;

struct stcEffectModelRef {
    int32_t mFound;
    int32_t mRow;
    int32_t mModel;
};

class clsLoadEffectTable {
public:
    struct stcDataBank {
        uint8_t mLoaded;
        uint8_t* mPacked;   // a 4-byte prefix, then the LZS stream
        uint32_t mPackedSize;
        uint8_t* mDecoded;  // the model image, or null
        int32_t mRow;       // -1 when none
        int32_t mMode;      // 1: resident
    };
    struct stcModelEntry {
        uint8_t mUsed;
        int16_t mBank;
    };

    clsLoadEffectTable();
    ~clsLoadEffectTable();
    clsLoadEffectTable(const clsLoadEffectTable&) = delete;
    clsLoadEffectTable& operator=(const clsLoadEffectTable&) = delete;

    // Empties every bank and the model map (the game's init).
    void mInit();
    // Reads the bank's file, synchronously; nothing when already loaded.
    void mLoadFile(int32_t bank);
    // Unpacks a loaded bank into its row and maps its models; nothing when
    // not loaded or already decoded. A damaged file leaves it undecoded.
    void mDecodeBank(int32_t bank, int32_t mode);
    void mReleaseRow(int32_t bank);
    void mReleaseMode(int32_t mode);
    void mUnloadBank(int32_t bank);
    void mClearAll();
    stcEffectModelRef mFindModel(int32_t model) const;

    const stcDataBank& mBank(int32_t bank) const { return mBanks[bank]; }
    const stcModelEntry& mModelEntry(int32_t model) const { return mModels[model]; }

private:
    static bool mValid(int32_t bank) { return bank >= 0 && bank < kEffectBankCount; }
    void mDropRow(stcDataBank& bank);
    void mEmpty(stcDataBank& bank);

    stcDataBank mBanks[kEffectBankCount];
    stcModelEntry mModels[kEffectModelCount];
};

extern clsLoadEffectTable g_LoadEffectTable;

// Copies `length` bytes (at most 16; a longer length copies nothing) of the
// source into the destination in reverse order; the two may be one field.
void gReverseBytes(void* destination, const void* source, int32_t length);

// 450 single-precision sines of whole degrees; the cosine table is the same
// values from entry 90.
extern float g_SinTableValues[450];
extern const float* g_SinTable;
extern const float* g_CosTable;
void gInitSinTable();
