/*
 * Finds a class's motion row by scanning fixed-size rows in order; the answer is null while no
 * table is set or no row matches.
 */
#include <cstddef>
#include <cstring>

#include "game/rt560e/game/script/chara/chara_handlers.h"

const uint8_t* g_ClassMotionRows = nullptr;
int32_t g_ClassMotionRowCount = 0;

const uint8_t* gFindClassMotionRow(int32_t classId) {
    if (g_ClassMotionRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_ClassMotionRowCount; ++i) {
        const uint8_t* row = g_ClassMotionRows + static_cast<size_t>(i) * kClassMotionRowSize;
        // The id is stored low byte first: bytes 44 and 1 give 300.
        if ((row[0] | row[1] << 8) == classId) return row;
    }
    return nullptr;
}
