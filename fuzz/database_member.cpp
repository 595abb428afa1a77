// Members of the database archive from outside bytes. The first byte picks
// the binder (a plain table of a fixed row size or of open rows, the two
// indexed layouts, name.dat's lists, AttackMap.dat, magic_lv.dat, the
// route member), the rest is the member. Whatever a binder takes, every
// byte its table then reaches (rows, index, lists, entries, cells, records)
// is read, from a buffer of exactly the member's size, so a binding that
// lets a reader past the member is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"

namespace {

volatile uint32_t g_Sink = 0;

void Touch(const void* bytes, uint64_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (uint64_t i = 0; i < size; ++i) sum += p[i];
    g_Sink = g_Sink + sum;
}

template <class Row>
void Plain(uint8_t* buffer, uint64_t size) {
    clsDataBase<Row> table;
    if (!gBindDataBase(&table, buffer, size, "plain.dat")) return;
    Touch(buffer, 4);
    Touch(table.mRows, table.mCount * clsDataBase<Row>::kRowSize);
}

template <class Table>
void Indexed(uint8_t* buffer, uint64_t size, int n) {
    Table table;
    if (!gBindDataBase(&table, buffer, size, "index.dat")) return;
    Touch(table.mIndex, 2 * uint64_t(n));
    Touch(table.mData, size - (table.mData - buffer));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t which = data[0] % 10;
    const uint64_t memberSize = size - 1;
    // An exact-size copy (malloc(0) may give null: the binders take that as missing).
    auto* buffer = static_cast<uint8_t*>(std::malloc(memberSize));
    if (memberSize != 0 && buffer == nullptr) return 0;
    for (uint64_t i = 0; i < memberSize; ++i) buffer[i] = data[i + 1];
    switch (which) {
        case 0: Plain<stcMagicDatRow>(buffer, memberSize); break;
        case 1: Plain<stcSpecialItemData>(buffer, memberSize); break;
        case 2: Plain<stcConversionName>(buffer, memberSize); break;
        case 3: Indexed<clsHabitComb<unsigned char, 128>>(buffer, memberSize, 128); break;
        case 4: Indexed<clsCharcterCombinationData<unsigned char, 256>>(buffer, memberSize, 256); break;
        case 5: {
            clsMultiInplicativeUnitedData<char, 5> table;
            if (gBindDataBase(&table, buffer, memberSize, "name.dat")) {
                for (int i = 0; i < 5; ++i) Touch(table.mLists[i], 2 * uint64_t(table.mLengths[i]));
                Touch(table.mStrings, memberSize - (reinterpret_cast<uint8_t*>(table.mStrings) - buffer));
            }
            break;
        }
        case 6: {
            clsAttackMapDataBase table;
            if (gBindDataBase(&table, buffer, memberSize, "AttackMap.dat")) {
                Touch(table.mEntries, uint64_t(table.mGetCount()) * clsAttackMapDataBase::kEntrySize);
                Touch(table.mCells, uint64_t(table.mGetCellCount()) * clsAttackMapDataBase::kCellSize);
            }
            break;
        }
        case 7: {
            clsMagicLevelDataBase table;
            if (gBindDataBase(&table, buffer, memberSize, "magic_lv.dat")) {
                Touch(table.mBuffer, clsMagicLevelDataBase::kHeadSize);
                Touch(table.mRows, uint64_t(table.mGetCount()) * clsMagicLevelDataBase::kRowSize);
            }
            break;
        }
        case 8:
            if (gBindRandomDungeonRoutes(buffer, memberSize)) {
                Touch(g_RandomDungeonRoutes.mRecords,
                      uint64_t(g_RandomDungeonRoutes.mCount) * stcRandomDungeonRoutes::kRecordSize);
            }
            g_RandomDungeonRoutes.mClear();
            break;
        default: Plain<stcItemExchangeDat>(buffer, memberSize); break;
    }
    std::free(buffer);
    return 0;
}
