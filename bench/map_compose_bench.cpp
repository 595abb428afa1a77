// The map editor's whole automatic composition (kind 7: a random terrain of
// 4 x 4 parts in the open layout, a party from a roster of 24, an open geo
// layout with two unlocked effects and up to 31 objects from a stock of 99)
// as it runs in the one frame of the confirmation, against the frame budget
// (16.6 ms at 60 frames a second), beside a plain peer: the editor's frame
// tail over the composed map (the frame that follows). Each call starts
// from its own seed. `frame_share` is the project's median time per
// composition over the budget. The scene is the cursor tests' world (class
// rows, display fakes, a flat map).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace {

constexpr uint16_t kComposeBenchKey = 21;
constexpr int16_t kComposeBenchFlag = 40;

int64_t ComposeBenchClock() { return 987654321; }

class ComposeScene : public cursortest::CursorScene {
public:
    void TestBody() override {}
    void Open() {
        SetUp();
        cursortest::ResetHeights(-10.0f);
        gSetRandClock(ComposeBenchClock);
        std::vector<fixtures::RowBytes> classRows;
        for (uint16_t id : {uint16_t{1010}, uint16_t{4810}, uint16_t{4811}, uint16_t{4820}}) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, id == 1010 ? 1 : 0);
            row.u8(kClassRowDisplayType, id == 4811 ? 2 : 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            classRows.push_back(row);
        }
        classes = fixtures::MakePlainMember(classRows);
        savedCount = g_CharacterDat.mCount;
        savedRows = g_CharacterDat.mRows;
        g_CharacterDat.mCount = static_cast<uint16_t>(classRows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(classes.data() + 4);
        std::vector<fixtures::RowBytes> shopRows;
        for (const auto& [id, link, flagNo] : {std::tuple<uint16_t, uint16_t, int16_t>{100, 4820, 0},
                                               {205, 6, kComposeBenchFlag}, {209, 10, kComposeBenchFlag}}) {
            fixtures::MapEditShopFields f;
            f.id = id;
            f.link = link;
            f.flagNo = flagNo;
            shopRows.push_back(fixtures::MapEditShopRow(f));
        }
        shop = fixtures::MakePlainMember(shopRows);
        gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat");
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kComposeBenchKey, 0, 4, 4)};
        parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak));
        tables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kComposeBenchKey, 0)},
            std::vector<std::vector<uint8_t>>{});
        categories = fixtures::MakePlainMember(
            {fixtures::MapEditCategoryRow({0, kComposeBenchKey, 0, "Block", 3100, 1})});
        gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
        gSetGameFlag(kComposeBenchFlag);
        gSetGameFlag(2000 + kComposeBenchFlag);
        for (int32_t i = 0; i < 24; ++i) {
            stcCharaRecord* r = g_GameWork.mGetCharacter(i);
            *r = *Record(i, 1010, 40, 100);
            r->stat[0] = 100 + 7 * i;
            r->charaNumber = 100 + i;
            r->level = static_cast<int16_t>(10 + i);
        }
        g_GameWork.rosterCount = 24;
    }
    void Close() {
        for (clsCharacter& unit : g_BattleUnits)
            if (unit.mActive != 0) unit.mRelease();
        gClearGameFlag(kComposeBenchFlag);
        gClearGameFlag(2000 + kComposeBenchFlag);
        g_MapEditCategoryData.mClear();
        g_MapEditShopData.mClear();
        tables.reset();
        g_CharacterDat.mCount = savedCount;
        g_CharacterDat.mRows = savedRows;
        gSetRandClock(nullptr);
        TearDown();
    }

private:
    std::vector<uint8_t> classes, shop, categories;
    std::unique_ptr<parttest::PartTables> tables;
    uint16_t savedCount = 0;
    stcCharacterDat* savedRows = nullptr;
};

void MapEditComposeEverything(benchmark::State& state) {
    ComposeScene scene;
    scene.Open();
    clsMapEdit* saved = g_MapEdit;
    auto editor = std::make_unique<clsMapEdit>();
    g_MapEdit = editor.get();
    editor->mState = 15;  // no step: the peer's frame is the tail alone
    uint32_t seed = 1;
    int64_t placed = 0;
    bench::CompareCallsInFrame(
        state, 1,
        [&] {
            editor->mStock[0] = 99;
            gSeedRand(seed++);
            if (editor->mCompose(7) == 0) ++placed;
        },
        [&] { MapEditTask(1); });
    state.counters["composed"] = static_cast<double>(placed);
    g_MapEdit = saved;
    editor.reset();
    scene.Close();
}
BENCHMARK(MapEditComposeEverything)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
