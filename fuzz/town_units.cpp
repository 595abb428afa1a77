// The town's units and parts under outside input: the input fills the game
// work's TownRecord from its start (as saved data would), the town map and
// the editor are built from it over a small part catalogue (keys 41, 42
// and 43 on category rows 0-2) with the residents' and town NPCs' classes
// and one shop object kind, and the rest of the input is a list of
// three-byte operations (kind, cell x, cell z): picking, removing persons
// and objects, creating them, raising, turning, adding and moving parts.
// After every operation each unit stands on the map and every stock count
// lies within 0-99.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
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

// Serves one in-memory member, "cube.pak"; any other name gets size -1 and a failed read, so the
// part reader can be driven without a real file.
class UnitsCatalogue : public clsFileBase {
public:
    explicit UnitsCatalogue(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    int32_t mGetSize(const char* name) override {
        return std::string(name) == "cube.pak" ? static_cast<int32_t>(mBytes.size()) : -1;
    }
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override {
        // The offset is tested for a negative value first and then widened to 64 bits, so the sum
        // cannot wrap. In 32 bits, offset 16 with size 0xFFFFFFFF would come out as 15 and pass
        // the test.
        if (std::string(name) != "cube.pak" || offset < 0 || uint64_t(offset) + size > mBytes.size()) return false;
        std::memcpy(destination, mBytes.data() + offset, size);
        return true;
    }

private:
    std::vector<uint8_t> mBytes;
};

void BindTables() {
    fixtures::CubePak pak;
    pak.parts = {fixtures::FlatMapPart(41, 0, 2, 3), fixtures::FlatMapPart(42, 0, 1, 1, 12.0f),
                 fixtures::FlatMapPart(43, 0, 3, 3)};
    UnitsCatalogue file(fixtures::MakeCubePak(pak));
    // One offset table is handed to all four reading steps, so it has to live outside the loops. A
    // negative result from steps 0-2 leaves the function before any table is bound.
    uint32_t offsets[1024] = {};
    for (int32_t step = 0; step < 3; ++step)
        if (g_HexMap.mReadPartDataStep(&file, "cube.pak", step, offsets) < 0) return;
    // Step 3 is repeated for as long as it returns 0; the limit of 20 calls keeps a reader that
    // does not finish from hanging the run.
    for (int32_t calls = 0; calls < 20 && g_HexMap.mReadPartDataStep(&file, "cube.pak", 3, offsets) == 0; ++calls) {
    }
    static std::vector<uint8_t> dungeon;
    // The first byte of the head is the row count, 3. It has to change together with the id list
    // in the loop below, which appends one row per id.
    dungeon = {3, 0, 0, 0};
    for (uint16_t id : {41, 42, 43}) {
        const std::vector<uint8_t> row = fixtures::PartTableRow(id, 0);
        dungeon.insert(dungeon.end(), row.begin(), row.end());
    }
    gBindDataBase(&g_RMDungeonDat, dungeon.data(), dungeon.size(), "RMDUNGEON.dat");
    static std::vector<uint8_t> categories;
    categories = fixtures::MapEditCategoryKeysMember({41, 42, 43});
    gBindDataBase(&g_MapEditCategoryData, categories.data(), categories.size(), "MapEditCategory.dat");
    static std::vector<uint8_t> classes;
    std::vector<fixtures::RowBytes> rows;
    // Each class row carries its id twice, as the id and as the signed second argument, and gets
    // the same height 24 and width 6, so the classes differ in id alone.
    auto add = [&](uint16_t id, uint8_t display) {
        fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
        row.u8(kClassRowDisplayType, display).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        rows.push_back(row);
    };
    for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c), 1);
    for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c), 1);
    // This is the class that the shop row below names in its link field, so the one shop object
    // kind has a class row.
    add(4811, 1);
    classes = fixtures::MakePlainMember(rows);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    // mRows points into the vector's own storage, past the four-byte head. The vector is static
    // for that reason: a local one, or a later resize, would leave the pointer dangling.
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(classes.data() + 4);
    static std::vector<uint8_t> shop;
    fixtures::MapEditShopFields f;
    f.id = 100;
    f.link = 4811;
    shop = fixtures::MakePlainMember({fixtures::MapEditShopRow(f)});
    gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat");
}

// Aborts as soon as a rule is broken, so a failure is tied to the operation just run. Empty unit
// slots are skipped.
void Check(const clsTownEdit& e) {
    for (int32_t i = 0; i < kTownUnitSlots; ++i) {
        const clsCharacter* u = e.mUnits[i];
        if (u == nullptr) continue;
        const float x = u->mPos[0], z = u->mPos[2];
        // A cell is 12 units wide, so on a map 10 cells wide x must be below 120. The test is a
        // negated "inside" condition, so a NaN position fails it too.
        if (!(x >= 0.0f && z >= 0.0f && x < 12.0f * g_HexMap.m_width && z < 12.0f * g_HexMap.m_height)) std::abort();
    }
    for (int32_t s : e.mStock)
        if (s < 0 || s > 99) std::abort();
    if (e.mPersonCount < 0 || e.mPersonCount > kTownPersons || e.mObjectCount < 0 || e.mObjectCount > kTownObjectUnits)
        std::abort();
}

float CellCentre(int32_t c) { return static_cast<float>(12 * c + 6); }
// Folds a cell number into the map's present size: cell 21 on a map 10 cells wide becomes 1. A
// size of zero gives cell 0 instead of a division by zero.
int32_t OnMap(int32_t c, int32_t size) { return size > 0 ? c % size : 0; }

}  // namespace

// The hexmap, tables and editor are set up once and kept between inputs, so each run has to reset
// the record, the part slots and the units itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static clsTownEdit* editor = [] {
        g_HexMap.mInit();
        BindTables();
        gInstallUnitStandHeights();
        return new clsTownEdit();
    }();
    // The record takes its bytes first; what lies past its size becomes the operations, so an
    // input no longer than the record runs none.
    const size_t recordBytes = size < sizeof g_GameWork.TownRecord ? size : sizeof g_GameWork.TownRecord;
    std::memset(&g_GameWork.TownRecord, 0, sizeof g_GameWork.TownRecord);
    std::memcpy(&g_GameWork.TownRecord, data, recordBytes);
    g_HexMap.mResetPartSlots();
    gBuildTownMap();
    editor->mSetupResidents();
    editor->mRestoreTown(&g_GameWork.TownRecord);
    // The restored stock can hold whatever the record said, while Check demands 0-99, so it is
    // brought into range before the first Check. Entry 0 is then fixed at 3.
    for (int32_t& s : editor->mStock) s = s < 0 ? 0 : (s > 99 ? 99 : s);
    editor->mStock[0] = 3;
    editor->mClearAreas();
    Check(*editor);
    const uint8_t* ops = data + recordBytes;
    const size_t opBytes = size - recordBytes;
    // A trailing group of fewer than three bytes is dropped, and at most 64 operations run per
    // input.
    for (size_t i = 0; i + 3 <= opBytes && i < 3 * 64; i += 3) {
        const int32_t kind = ops[i] % 12;
        const int32_t x = ops[i + 1] % 22, z = ops[i + 2] % 22;
        g_Cursor.mPos[0] = CellCentre(x);
        g_Cursor.mPos[2] = CellCentre(z);
        // The pick comes before the switch because several cases work on the editor's "under
        // cursor" fields. Kinds 0 and 1 do nothing more, which runs the pick by itself with both
        // argument values.
        editor->mPickAtCursor(kind & 1);
        switch (kind) {
            case 0:
            case 1: break;
            case 2: editor->mRemovePerson(editor->mPersonUnderCursor); break;
            case 3: editor->mRemoveObject(editor->mObjectUnderCursor); break;
            // Persons and objects are created at the cursor, which stays on
            // the map.
            case 4:
                editor->mCreatePerson(1 + (x & 1), CellCentre(OnMap(x, g_HexMap.m_width)), -1.0f,
                                      CellCentre(OnMap(z, g_HexMap.m_height)), 90, z % 24);
                break;
            case 5:
                editor->mCreateObject(CellCentre(OnMap(x, g_HexMap.m_width)), -1.0f, CellCentre(OnMap(z, g_HexMap.m_height)), 0,
                                      1);
                break;
            case 6: editor->mRaisePart(editor->mPartUnderCursor, (z & 1) != 0 ? 6 : -6); break;
            case 7: editor->mRotatePart(editor->mPartUnderCursor, (z & 1) != 0 ? 90 : -90); break;
            case 8:
                // The row stays within the three catalogue rows, the rotation is 0, 90, 180 or
                // 270, and the raise goes from 0 to 84 in steps of 6.
                editor->mPartRow = z % 3;
                editor->mPartRotation = 90 * (x % 4);
                editor->mPartRaise = 6 * (z % 15);
                editor->mAddPart(x, z, 0);
                break;
            case 9: {
                const int32_t slot = x % 8;
                if (slot >= g_HexMap.m_partMeshCount) break;
                const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
                // A move goes in this order: mark what the part carries, ask whether it may move,
                // shift the carried things, then finish the part's own move. Here z is the target
                // column and x the target row, while x also picks the slot.
                editor->mMarkCarried(s.firstX, s.firstZ, s.endX, s.endZ, 1);
                if (editor->mCanMovePart(z, x, slot)) {
                    // The shift is a distance in cells: the corner of the part's extent centred on
                    // the target, less its present first corner.
                    editor->mShiftCarried(clsTownEdit::mCentredCorner(z, s.endX - s.firstX) - s.firstX,
                                          clsTownEdit::mCentredCorner(x, s.endZ - s.firstZ) - s.firstZ, 1);
                    editor->mFinishPartMove(z, x, slot);
                }
                // The marks are cleared after a refused move as well, so none are carried into the
                // next operation.
                editor->mClearCarried();
                editor->mRefreshUnitHeights();
                break;
            }
            case 10: editor->mRemovePartAtCursor(x, z); break;
            default:
                editor->mTakeAreaStacks(x, z, x + 3, z + 3, z % 3);
                editor->mPutBackStacks();
                break;
        }
        Check(*editor);
    }
    editor->mReleaseScene();
    // The battle units are global and outlive the input, so each one is released and its record
    // pointer dropped before the next run.
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    return 0;
}
