// PC data table images from outside bytes: the first byte chooses the record
// type, the rest is the image. A bound table lies wholly inside the image,
// its records are sorted and every non-zero key is found; a refused one is
// empty. The image is copied into a buffer of exactly its size, so a read
// past it is caught. The effect text table is bound as the start-up binds it
// and every row's text is formatted as the battle's lists format it; the
// floor name table is bound and its names read to their field's end.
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

// A table of our own format (a key and a 128-byte text) bound into the
// tables the game reads, then each row's text read as the game reads it.
void CheckTextTable(const uint8_t* data, size_t size, bool effects) {
    std::vector<uint8_t> bytes(data, data + size);
    stcPcTableSet tables;
    stcPcTableSet* saved = g_PcTables;
    g_PcTables = &tables;
    if (effects) {
        const PcTableBind result =
            tables.mEffectTexts.mBind(bytes.empty() ? nullptr : bytes.data(), bytes.size(), kEffectTextTableMember);
        if (result != PcTableBind::kBound && tables.mEffectTexts.mCount != 0) __builtin_trap();
        for (int32_t i = -1; i <= tables.mEffectTexts.mCount; ++i) {
            const int32_t effect = i >= 0 && i < tables.mEffectTexts.mCount ? tables.mEffectTexts.mRows[i].mEffect : i;
            for (int32_t capacity : {1, 8, 64, 300}) {
                std::vector<char> out(size_t(capacity), 'x');
                gFormatPassiveSkillText(out.data(), capacity, effect, i % 2 == 0 ? -2147483647 - 1 : 123456);
                if (std::memchr(out.data(), 0, out.size()) == nullptr) __builtin_trap();
            }
        }
    } else {
        const PcTableBind result =
            tables.mFloorNames.mBind(bytes.empty() ? nullptr : bytes.data(), bytes.size(), kFloorNameTableMember);
        if (result != PcTableBind::kBound && tables.mFloorNames.mCount != 0) __builtin_trap();
        for (int32_t i = 0; i < tables.mFloorNames.mCount; ++i) {
            const stcFloorNameRow& row = tables.mFloorNames.mRows[i];
            if (i > 0 && tables.mFloorNames.mRows[i - 1].mEntry > row.mEntry) __builtin_trap();
            if (strnlen(row.mName, sizeof row.mName) > sizeof row.mName) __builtin_trap();
        }
    }
    g_PcTables = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 9) {
        case 0: Check<stcBGMData>(image, length); break;
        case 1: Check<stcMsgData>(image, length); break;
        case 2: Check<stcSEData>(image, length); break;
        case 3: Check<stcVoiceData>(image, length); break;
        case 4: Check<stcTextureInfo>(image, length); break;
        case 5: Check<stcAnimeInfo>(image, length); break;
        case 6: Check<stcRankingItem>(image, length); break;
        case 7: CheckTextTable(image, length, true); break;
        default: CheckTextTable(image, length, false); break;
    }
    return 0;
}
