/*
 * Builds the packed byte rows of the class unlock table from a readable list of fields. The work
 * happens at compile time: BuildRows walks kFields, Put lays each value down low byte first, and
 * kRows keeps the result. The lookup then only checks its index and returns a pointer into that
 * constant data, which the caller must not free.
 */
#include "game/rt560e/game/gamefuncs/class_unlock_table.h"

#include <array>
#include <cstddef>

namespace {

struct Fields {
    uint16_t group;
    int16_t classId, mapId, number;
    int32_t gateFlag, closingFlag, rosterCount, newCycle, third, rosterFlag;
};

// Row order is not group order: group 6 comes after 8, and groups 5, 7, 8, 10 and 17 have several
// rows. A list shorter than the row count would still compile and leave zero rows at the end.
constexpr Fields kFields[kClassUnlockRowCount] = {
    {0, 260, 3003, 1, 1211, 1212, 1, 1, 0, -1},     {1, 270, 3004, 2, 1213, 1214, 1, 1, 0, -1},
    {2, 160, 3005, 3, 1215, 1216, 0, 0, 0, -1},     {3, 280, 3006, 4, 1217, 1218, 1, 1, 0, -1},
    {4, 290, 3007, 5, 1219, 1220, 1, 1, 0, -1},     {5, 300, 3008, 6, 1221, 1222, 1, 1, 0, -1},
    {5, 2200, 0, 6, -1, -1, 0, 0, 0, -1},           {7, 310, 3009, 8, 1223, 1224, 1, 1, 0, -1},
    {8, 320, 3010, 9, 1225, 1226, 1, 1, 0, -1},     {6, 330, 3011, 7, 1227, 1228, 1, 1, 0, -1},
    {7, 1210, 0, 8, -1, -1, 0, 0, 0, -1},           {8, 1220, 0, 9, -1, -1, 0, 0, 0, -1},
    {9, 340, 3012, 10, 1229, 1230, 1, 1, 0, -1},    {10, 350, 3013, 11, 1231, 1232, 1, 1, 0, -1},
    {10, 360, 3013, 11, 1231, 1232, 1, 1, 0, -1},   {10, 1230, 0, 11, -1, -1, 0, 0, 0, -1},
    {11, 370, 6004, 12, -1, -1, 1, 1, 1, 8651},     {12, 380, 3014, 13, 1235, 1236, 1, 1, 0, -1},
    {13, 390, 3015, 14, 1233, 1234, 1, 1, 0, -1},   {14, 400, 3016, 15, 1241, 1242, 1, 1, 0, -1},
    {15, 1240, 3017, 16, 1237, 1238, 0, 0, 0, -1},  {16, 1250, 3018, 17, 1239, 1240, 0, 0, 0, -1},
    {17, 420, 7008, 18, -1, -1, 1, 1, 1, 8659},     {17, 430, 7016, 18, -1, -1, 1, 1, 1, 8661},
    {17, 410, 7012, 18, -1, -1, 1, 1, 1, 8660},     {18, 440, 3019, 19, 1243, 1244, 1, 1, 0, -1},
    {19, 450, 3020, 20, 1245, 1246, 1, 1, 0, -1},   {21, 460, 3021, 22, 1247, 1248, 1, 1, 0, -1},
    {22, 480, 3022, 23, 1273, 1274, 0, 0, 0, -1},   {20, 470, 9401, 21, 1249, 1250, 1, 1, 1, 8612},
};

using Row = std::array<uint8_t, kClassUnlockRowSize>;

// Shifting makes the layout independent of the machine's byte order: 3003 (0x0BBB) becomes BB 0B,
// and -1 in four bytes becomes FF FF FF FF.
constexpr void Put(Row& row, int32_t at, uint32_t value, int32_t width) {
    for (int32_t k = 0; k < width; ++k) row[static_cast<size_t>(at + k)] = static_cast<uint8_t>(value >> (8 * k));
}

constexpr std::array<Row, kClassUnlockRowCount> BuildRows() {
    std::array<Row, kClassUnlockRowCount> rows{};
    for (int32_t i = 0; i < kClassUnlockRowCount; ++i) {
        const Fields& f = kFields[i];
        Row& row = rows[static_cast<size_t>(i)];
        Put(row, 0, f.group, 2);
        Put(row, 2, static_cast<uint16_t>(f.classId), 2);
        Put(row, 4, static_cast<uint16_t>(f.mapId), 2);
        Put(row, 6, static_cast<uint16_t>(f.number), 2);
        // The order here fixes the byte positions: word w lands at 8 + 4 * w, so rosterFlag is at
        // 28 and the closing 0 fills bytes 32-35.
        const int32_t words[] = {f.gateFlag, f.closingFlag, f.rosterCount, f.newCycle, f.third, f.rosterFlag, 0};
        for (int32_t w = 0; w < 7; ++w) Put(row, 8 + 4 * w, static_cast<uint32_t>(words[w]), 4);
    }
    return rows;
}

constexpr std::array<Row, kClassUnlockRowCount> kRows = BuildRows();

}  // namespace

const uint8_t* gGetClassUnlockRow(int32_t i) {
    if (i < 0 || i >= kClassUnlockRowCount) return nullptr;
    return kRows[static_cast<size_t>(i)].data();
}

int32_t gGetClassUnlockRowCount() { return kClassUnlockRowCount; }
