// A stored map slot from outside bytes (saved data) opened again in the map
// editor and handed to a test battle: the input fills slot 0 of the game
// work from its start (the rest zero); the editor rebuilds the slot's
// terrain over a small part catalogue (two flat parts, keys 41 and 42) and
// puts its pieces back, then the test battle's hand-over runs its sixteen
// frames on the same slot; every unit is taken off again afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_slots.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "game_hooks_fuzz.h"

namespace {

class RestoreCatalogue : public clsFileBase {
public:
    explicit RestoreCatalogue(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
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

void BindRestoreTables() {
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(41, 0, 2, 3), fixtures::FlatMapPart(42, 0, 1, 1, 12.0f)};
    RestoreCatalogue file(fixtures::MakeCubePak(pak));
    uint32_t offsets[1024] = {};
    for (int32_t step = 0; step < 3; ++step)
        if (g_HexMap.mReadPartDataStep(&file, "cube.pak", step, offsets) < 0) return;
    for (int32_t calls = 0; calls < 20 && g_HexMap.mReadPartDataStep(&file, "cube.pak", 3, offsets) == 0; ++calls) {
    }
    static std::vector<uint8_t> categories;
    categories = fixtures::MapEditCategoryKeysMember({41, 42});
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
    static std::vector<uint8_t> shop;
    std::vector<fixtures::RowBytes> rows;
    fixtures::MapEditShopFields object;
    object.id = 100;
    object.link = 10000 + 5100;
    rows.push_back(fixtures::MapEditShopRow(object));
    shop = fixtures::MakePlainMember(rows);
    gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static const bool initialised = [] {
        g_HexMap.mInit();
        BindRestoreTables();
        return true;
    }();
    (void)initialised;
    static std::unique_ptr<clsMapEdit> editor;
    editor = std::make_unique<clsMapEdit>();
    g_MapEdit = editor.get();
    stcEditedMap& slot = g_GameWork.editedMaps[0];
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    if (size != 0) std::memcpy(static_cast<void*>(&slot), data, size < sizeof slot ? size : sizeof slot);
    g_HexMap.mResetPartSlots();
    gMapEditBuildStoredTerrain(editor.get(), &slot);
    gMapEditRestorePieces(editor.get(), &slot);
    editor->mSlotCursor = 0;
    editor->mTestBattleWait = 0;
    for (int32_t frame = 0; frame < 17; ++frame) gMapEditTestBattleStart(editor.get());
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    gClearTempCharaRecords();
    gResetCellMarkers();
    g_MapEdit = nullptr;
    editor.reset();
    return 0;
}
