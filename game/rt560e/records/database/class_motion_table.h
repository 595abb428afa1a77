#pragma once
// The class motion table, "ClassMotion.dat" of the database archive: a
// table of our own format that gives the classes of a second form their
// motion groups. A plain member (u16 row count, 2 bytes not read) of
// 54-byte rows of 27 16-bit values, the first the class id; value n + 1 is
// the motion group of slot n and byte 34 + n the restart frame of slots
// 0-19 (later slots have none: their byte would lie past the row). It is
// loaded with the database tables; without the member the table is empty
// and every class falls back to group 0 (database_tables.cpp holds it).
// Main thread only.

#include <cstdint>

#include "game/rt560e/records/database/database_tables.h"

inline constexpr int32_t kClassMotionRowValues = 27;
inline constexpr int32_t kClassMotionRowSize = 54;
inline constexpr int32_t kClassMotionFrameAt = 34;
inline constexpr const char* kClassMotionMember = "ClassMotion.dat";
struct stcClassMotionDat {
    static constexpr uint64_t kRowSize = kClassMotionRowSize;
    uint8_t mBytes[kClassMotionRowSize];
};
static_assert(sizeof(stcClassMotionDat) == kClassMotionRowSize);
extern clsDataBase<stcClassMotionDat> g_ClassMotionDat;

// The row of a class, null when none.
const uint8_t* gFindClassMotionRow(int32_t classId);
