#pragma once
// The world of the character display objects: the animation library's own
// play-manager pool (made and emptied), the game's model pool and model
// slots, and the class, item and flip-table rows a scene needs, written with
// the database fixture writers. A pool runs dry for real: the test takes
// managers or models until the number it wants is left.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "tests/fixtures/database_writer.h"

namespace chranmtest {

struct ClassRowDesc {
    uint16_t classId;
    uint16_t animeNo;
    uint8_t displayType;
    uint8_t defaultPose;
    uint16_t modelKind;
};

// Makes and empties the animation library's pools (nothing is drawn), and
// clears the model pool, the model slots and the display state.
void Install();
// Gives back every manager and model still held and clears the tables.
void Uninstall();

// Play managers of the library's pool in use.
int32_t ManagersInUse();
bool IsManagerInUse(const clsAnimPlayManager* manager);
// Takes managers from the pool until only `left` are free; the test's own
// hold, given back by ReleaseHeldManagers (and Uninstall).
void HoldManagersLeaving(int32_t left);
void ReleaseHeldManagers();

// Models of the model pool in use.
int32_t PoolModelsInUse();
// Takes every free model of the pool (until ReleaseHeldModels).
void HoldAllPoolModels();
void ReleaseHeldModels();

// Binds the class table to these rows (and the mascot flip table rows).
void BindClasses(const std::vector<ClassRowDesc>& rows);
// Mascot rows: animation number e, then the flip bytes from index 0.
void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows);
// Item rows: id, icon, weapon kind word.
void BindItems(const std::vector<std::array<uint16_t, 3>>& rows);
void ClearTables();

}  // namespace chranmtest
