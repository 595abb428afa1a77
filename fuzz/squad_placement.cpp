// Rows of the initial position table as the squad battle places its units
// from them: the input is cut into 32-byte rows (a shorter tail is padded
// with zeros), bound as the table, and the row of each row's map id is
// found and placed with a leader and nine members (some out of use, one at
// 0 HP). Cells outside the map must place nothing and nothing may be read
// or written outside the rows and the battle's units.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/screens/battle/battle_setup.h"

namespace {

volatile int64_t g_SquadSink = 0;

std::vector<stcCharaRecord>& Records() {
    static std::vector<stcCharaRecord> records(kSquadMemberSlots + 1);
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32 * 64) size = 32 * 64;
    std::vector<uint8_t> table((size + 31) / 32 * 32, 0);
    if (size > 0) std::memcpy(table.data(), data, size);
    g_InitialPositionDat.mRows = reinterpret_cast<stcInitialPositionDat*>(table.data());
    g_InitialPositionDat.mCount = static_cast<uint16_t>(table.size() / 32);

    std::vector<stcCharaRecord>& records = Records();
    stcCharaRecord* members[kSquadMemberSlots];
    for (int32_t i = 0; i <= kSquadMemberSlots; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = i % 4 != 3 ? 1 : 0;
        r.hp = i == 2 ? 0 : 10;
        if (i > 0) members[i - 1] = &r;
    }
    stcCharaRecord* leaders[1] = {&records[0]};
    for (size_t at = 0; at + 32 <= table.size(); at += 32) {
        stcInitialPositionRow row{};
        if (!gFindInitialPosition(Zant::Core::ReadU16(table.data() + at), &row)) continue;
        g_SquadSink = g_SquadSink + gPlaceSquadFromRow(row, leaders, 1, members, kSquadMemberSlots);
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mActive != 0 && (u.mPos[0] < 0.0f || u.mPos[0] > 960.0f || u.mPos[2] < 0.0f || u.mPos[2] > 960.0f)) {
                __builtin_trap();
            }
            u.mActive = 0;
        }
    }
    g_InitialPositionDat.mClear();
    return 0;
}
