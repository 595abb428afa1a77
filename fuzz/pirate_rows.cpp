// pirate.dat, ship.dat and ShipParts.dat rows from the input, bound as the
// database binds them, then crews built from them as a random floor builds
// them: the captain and every member of the row, a copy of its ship and a
// member taken into a second crew. Ids, counts, part ids, size columns and
// percents come from the input; nothing may be read outside the rows or
// written outside the crew records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/field/unit/pirate_crew_units.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

// A plain member of `rows` rows taken from the input (zero-filled past its
// end).
std::vector<uint8_t> Member(const uint8_t* data, size_t size, size_t* at, size_t rowSize, uint16_t rows) {
    std::vector<uint8_t> bytes(4 + rowSize * rows, 0);
    bytes[0] = static_cast<uint8_t>(rows);
    bytes[1] = static_cast<uint8_t>(rows >> 8);
    for (size_t i = 4; i < bytes.size() && *at < size; ++i) bytes[i] = data[(*at)++];
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    size_t at = 2;
    std::vector<uint8_t> pirates = Member(data, size, &at, kPirateRowSize, 1 + data[0] % 2);
    std::vector<uint8_t> ships = Member(data, size, &at, kShipRowSize, 1);
    std::vector<uint8_t> parts = Member(data, size, &at, kShipPartRowSize, 1 + data[1] % 3);
    // The class rows of every class the first pirate row names.
    std::vector<fixtures::RowBytes> classes;
    for (int32_t i = 0; i < kPirateMemberCount; ++i) {
        const uint16_t id = static_cast<uint16_t>(pirates[4 + kPirateRowClasses + 2 * i] |
                                                  (pirates[4 + kPirateRowClasses + 2 * i + 1] << 8));
        if (id != 0) classes.push_back(fixtures::ClassRow(id));
    }
    std::vector<uint8_t> classMember = fixtures::MakePlainMember(classes);
    gBindDataBase(&g_PirateDat, pirates.data(), pirates.size(), "pirate.dat");
    gBindDataBase(&g_ShipDat, ships.data(), ships.size(), "ship.dat");
    gBindDataBase(&g_ShipPartsData, parts.data(), parts.size(), "ShipParts.dat");
    if (!classes.empty()) gBindDataBase(&g_CharacterDat, classMember.data(), classMember.size(), "char.dat");
    g_RandomFloorInfo.mFloorPirateIds[0] = static_cast<int16_t>(pirates[4 + kPirateRowId] | (pirates[4 + kPirateRowId + 1] << 8));
    g_GameWork.randomFloorLevel = data[1];
    auto crew = std::make_unique<clsPirate>();
    auto other = std::make_unique<clsPirate>();
    std::memset(static_cast<void*>(crew.get()), 0, sizeof *crew);
    std::memset(static_cast<void*>(other.get()), 0, sizeof *other);
    crew->mReset();
    other->mReset();
    gBuildPirateCaptain(crew.get(), 0);
    for (int32_t i = 1; i < gCrewMemberCount(crew.get()); ++i) gBuildPirateMember(crew.get(), 0, i);
    gCopyPirateShip(other.get(), crew.get());
    for (int32_t i = 0; i < kPirateMemberCount; ++i) gTakeCrewMember(other.get(), crew.get(), i, i % 2);
    g_PirateDat.mClear();
    g_ShipDat.mClear();
    g_ShipPartsData.mClear();
    g_CharacterDat.mClear();
    g_RandomFloorInfo.mFloorPirateIds[0] = 0;
    g_GameWork.randomFloorLevel = 0;
    return 0;
}
