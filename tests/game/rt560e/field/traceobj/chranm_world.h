#pragma once
// The world of the character display objects: the animation library's own
// play-manager pool (made and emptied), the model-effect pool and the model
// slots, the 3D model rows the figures' models come from, and the class,
// item and flip-table rows a scene needs, written with the database fixture
// writers. A pool runs dry for real: the test takes managers or models until
// the number it wants is left.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/obf_writer.h"

class clsTov3DManager;

namespace chranmtest {

struct ClassRowDesc {
    uint16_t classId;
    uint16_t animeNo;
    uint8_t displayType;
    uint8_t defaultPose;
    uint16_t modelKind;
    uint8_t classSpells = 0;  // the length of the row's spell list
};

// Makes and empties the animation library's pools (nothing is drawn), and
// clears the model slots and the display state.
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

// Model effects in use.
int32_t PoolModelsInUse();
// Takes every free model effect (until ReleaseHeldModels; needs ModelRows).
void HoldAllPoolModels();
void ReleaseHeldModels();

// The row HoldAllPoolModels takes its models from.
inline constexpr int32_t kEveryModelRow = 1000;

// The 3D model rows of a scene: a 3D manager of the test's own with a node
// pool for every model effect, made the program's while the object lives
// (the one before comes back after), and rows built from a small model file
// (each model two nodes, a triangle each, with a ten-frame motion). The
// listed rows hold one model whose id is the row number; model i of a row
// loaded with ids has last frame 10 + i, so a test tells which one a set-up
// bound. When the object goes, the model slots and the model effects on its
// nodes are freed, the rows unloaded and the manager taken away.
class ModelRows {
public:
    explicit ModelRows(std::initializer_list<int32_t> rows = {});
    ~ModelRows();
    ModelRows(const ModelRows&) = delete;
    ModelRows& operator=(const ModelRows&) = delete;

    // Row `row` holds one model per id, in the order given (none: one model
    // whose id is the row).
    bool load(int32_t row, const std::vector<int16_t>& ids);
    // Row `row` read from the model file the fixture writer makes of `spec`.
    bool loadFile(int32_t row, const fixtures::ObfSpec& spec);

private:
    std::unique_ptr<clsTov3DManager> mManager;
    clsTov3DManager* mPrevious = nullptr;
    std::vector<uint8_t> mNodes;
    std::vector<std::vector<uint8_t>> mFiles;
    std::vector<int32_t> mRows;
};

// Binds the class table to these rows (and the mascot flip table rows).
void BindClasses(const std::vector<ClassRowDesc>& rows);
// Mascot rows: animation number e, then the flip bytes from index 0.
void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows);
// Item rows: id, icon, weapon kind word.
void BindItems(const std::vector<std::array<uint16_t, 3>>& rows);
void ClearTables();

}  // namespace chranmtest
