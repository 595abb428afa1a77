// Saved field positions and modes as the walkable field's set-up reads them:
// the input fills the two saved slots (camera pitch, yaw and distance, the
// avatar's x, y, z and facing), the field mode, the ShipParts.dat mount set
// and a few story flags, and gFieldSetup runs twice. Whatever the words, the
// set-up must read nothing outside the game work and the ship rows, and the
// avatar must end on its saved x and z.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/field/field_setup.h"
#include "game/rt560e/screens/field/field_walk.h"

namespace {

constexpr size_t kFieldFuzzInput = 40;

int16_t Word(const uint8_t* bytes, size_t i) { return static_cast<int16_t>(Zant::Core::ReadU16(bytes + 2 * i)); }

// Row 106 with the fuzzed mount set and one side row, bound as ShipParts.dat.
std::vector<uint8_t>& ShipTable() {
    static std::vector<uint8_t> table(4 + 2 * 616, 0);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t in[kFieldFuzzInput] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);

    std::vector<uint8_t>& table = ShipTable();
    table[0] = 2;
    uint8_t* row106 = table.data() + 4;
    uint8_t* row108 = row106 + 616;
    row106[0] = 106;
    std::memcpy(row106 + 68, in + 32, 2);
    row108[0] = 108;
    g_ShipPartsData.mRows = reinterpret_cast<stcShipPartsData*>(table.data() + 4);
    g_ShipPartsData.mCount = 2;

    for (int32_t i = 0; i < 12; ++i) g_GameWork.fieldState[i] = Word(in, static_cast<size_t>(i));
    const uint8_t flags = in[34];
    gPutGameFlag(3413, flags & 1);
    gPutGameFlag(2060, flags & 2);
    gPutGameFlag(2312, flags & 4);
    gPutGameFlag(3416, flags & 8);
    gPutGameFlag(3798, flags & 16);
    gPutGameFlag(3414, flags & 32);
    g_FieldShipBuilt = (flags & 64) != 0 ? 1 : 0;
    gSetFieldMode(static_cast<int32_t>(Zant::Core::ReadU32(in + 36)));
    const int16_t x = Word(in, 12), y = Word(in, 13), z = Word(in, 14), facing = Word(in, 15);
    gSetFieldPosition(x, y, z, facing);

    for (int32_t pass = 0; pass < 2; ++pass) {
        gFieldSetup();
        if (gCheckGameFlag(3413) == 0 && gCheckGameFlag(3798) == 0 &&
            (g_Cursor.mPos[0] != static_cast<float>(gGetBaseFieldPosition().mX) ||
             g_Cursor.mPos[2] != static_cast<float>(gGetBaseFieldPosition().mZ))) {
            __builtin_trap();
        }
    }
    gResetFieldState();
    g_ShipPartsData.mRows = nullptr;
    g_ShipPartsData.mCount = 0;
    return 0;
}
