#pragma once
// The unit world with the character set-up chain faked: a class's base HP
// and SP come from its class row (base HP = 100 x level, SP = 10 x level),
// the recalculation copies the base values to the maxima, and both count
// their calls. Extra class rows: map objects, the station class, and one
// class for each turn-marker animation number (class id 3000 + the
// animation's place in kTurnAnimes). Random floors come from the spawn fakes
// a test sets; gimmicks (the special points among them) and reserved areas
// are the game's.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/field/unit/unit_spawn.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace unittest {

inline constexpr uint16_t kTurnAnimes[] = {30,   2010, 2050, 2060, 2070, 2040, 2130, 2210, 2090, 2150,
                                           2170, 2110, 2140, 2160, 2220, 2200, 1234};

struct SpawnWorld {
    int32_t recalcs = 0;
    std::vector<int32_t> modelRequests;
};

SpawnWorld& TheSpawnWorld();

class SpawnScene : public UnitScene {
protected:
    void SetUp() override;
    void TearDown() override;
    // Every temporary record taken (or all given back).
    static void FillTempRecords(bool inUse);
    static int32_t TempRecordsInUse();
    // Marks every battle unit active without setting it up.
    static void FillUnits();
};

}  // namespace unittest
