// The town record from outside bytes (saved data): the input fills the
// game work's TownRecord from its start (the rest zero); the town map is
// built from it over a small part catalogue (two flat parts, keys 41 and
// 42, on category rows 0 and 1), the town editor's rosters are built and
// the record restored into the editor, then stored back; then the scene is
// released and every unit taken off again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "game_hooks_fuzz.h"

namespace {

// The part catalogue's "cube.pak" member served from memory.
class CatalogueMember : public clsFileBase {
public:
    explicit CatalogueMember(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    int32_t mGetSize(const char* name) override {
        return std::string(name) == "cube.pak" ? static_cast<int32_t>(mBytes.size()) : -1;
    }
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override {
        if (std::string(name) != "cube.pak" || offset < 0 || uint64_t(offset) + size > mBytes.size()) return false;
        std::memcpy(destination, mBytes.data() + offset, size);
        return true;
    }

private:
    std::vector<uint8_t> mBytes;
};

void BindCatalogue() {
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(41, 0, 2, 3), fixtures::FlatMapPart(42, 0, 1, 1, 12.0f)};
    CatalogueMember file(fixtures::MakeCubePak(pak));
    uint32_t offsets[1024] = {};
    for (int32_t step = 0; step < 3; ++step)
        if (g_HexMap.mReadPartDataStep(&file, "cube.pak", step, offsets) < 0) return;
    for (int32_t calls = 0; calls < 20 && g_HexMap.mReadPartDataStep(&file, "cube.pak", 3, offsets) == 0; ++calls) {
    }
    static std::vector<uint8_t> dungeon;
    dungeon = {2, 0, 0, 0};
    for (uint16_t id : {41, 42}) {
        const std::vector<uint8_t> row = fixtures::PartTableRow(id, 0);
        dungeon.insert(dungeon.end(), row.begin(), row.end());
    }
    gBindDataBase(&g_RMDungeonDat, dungeon.data(), dungeon.size(), "RMDUNGEON.dat");
    static std::vector<uint8_t> categories;
    categories = fixtures::MapEditCategoryKeysMember({41, 42});
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static clsTownEdit* editor = [] {
        g_HexMap.mInit();
        BindCatalogue();
        return new clsTownEdit();
    }();
    std::memset(&g_GameWork.TownRecord, 0, sizeof g_GameWork.TownRecord);
    if (size != 0)
        std::memcpy(&g_GameWork.TownRecord, data, size < sizeof g_GameWork.TownRecord ? size : sizeof g_GameWork.TownRecord);
    g_HexMap.mResetPartSlots();
    gBuildTownMap();
    editor->mSetupResidents();
    editor->mRestoreTown(&g_GameWork.TownRecord);
    static stcTownRecord stored;
    editor->mStoreTown(&stored);
    editor->mReleaseScene();
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    return 0;
}
