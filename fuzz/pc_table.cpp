// PC data table images from outside bytes: the first byte chooses the record
// type, the rest is the image. A bound table lies wholly inside the image,
// its records are sorted and every non-zero key is found; a refused one is
// empty. The image is copied into a buffer of exactly its size, so a read
// past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/add/system/load/loadqueue/pc_tables.h"

namespace {

template <class T>
void Check(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    clsDataBaseTable<T> table;
    const PcTableBind result = table.mBind(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "fuzz");
    if (result != PcTableBind::kBound) {
        if (table.mCount != 0 || table.mRows != nullptr || table.mTail != nullptr) __builtin_trap();
        return;
    }
    const uint64_t end = kPcTableHeaderSize + static_cast<uint64_t>(table.mCount) * sizeof(T);
    if (table.mCount < 0 || end > bytes.size()) __builtin_trap();
    if (table.mTail && table.mTail != bytes.data() + end) __builtin_trap();
    for (int32_t i = 0; i < table.mCount; ++i) {
        if (i > 0 && table.mRows[i - 1].mId > table.mRows[i].mId) __builtin_trap();
        const int32_t key = table.mRows[i].mId;
        const T* found = table.mFind(key);
        if ((key == 0) != (found == nullptr)) __builtin_trap();
        if (found && found->mId != key) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 7) {
        case 0: Check<stcBGMData>(image, length); break;
        case 1: Check<stcMsgData>(image, length); break;
        case 2: Check<stcSEData>(image, length); break;
        case 3: Check<stcVoiceData>(image, length); break;
        case 4: Check<stcTextureInfo>(image, length); break;
        case 5: Check<stcAnimeInfo>(image, length); break;
        default: Check<stcRankingItem>(image, length); break;
    }
    return 0;
}
