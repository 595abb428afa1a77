// The map editor's placed pieces under outside operations: the input is a
// list of 4-byte operations (kind, two cell or slot bytes, one value) run
// over a fresh editor with a small object table: spawning objects and geo
// symbols at any cell (negative and past the map included), removing
// characters, symbols and objects by any slot, restacking any cell, the
// object placement test for any list position and any stock count. After
// every operation each count must equal the number of filled slots of its
// array and each stock must stay within 0-99; a break aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"
#include "game_hooks_fuzz.h"

namespace {

void Require(bool held) {
    if (!held) std::abort();
}

template <size_t N>
int32_t Filled(clsCharacter* const (&slots)[N]) {
    int32_t n = 0;
    for (const clsCharacter* p : slots) n += p != nullptr ? 1 : 0;
    return n;
}

// MapEditShop.dat: four object rows (ids 100-103), the second not offered
// in English and French.
std::vector<uint8_t> ShopTable() {
    static constexpr uint16_t kIds[4] = {100, 101, 102, 103};
    static constexpr uint16_t kLinks[4] = {4820, 5100, 15100, 5210};
    // A u16 row count, a u16 not read, the rows.
    std::vector<uint8_t> bytes(4 + 4 * 88, 0);
    bytes[0] = 4;
    for (int32_t i = 0; i < 4; ++i) {
        uint8_t* row = bytes.data() + 4 + 88 * i;
        row[0] = static_cast<uint8_t>(kIds[i]), row[1] = static_cast<uint8_t>(kIds[i] >> 8);
        row[2] = static_cast<uint8_t>(kLinks[i]), row[3] = static_cast<uint8_t>(kLinks[i] >> 8);
        row[84] = i == 1 ? 0 : 1;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static std::vector<uint8_t> shop = ShopTable();
    static const bool initialised = [] {
        g_HexMap.mInit();
        g_HexMap.m_width = g_HexMap.m_height = 20;
        gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat");
        return true;
    }();
    (void)initialised;
    auto editor = std::make_unique<clsMapEdit>();
    clsMapEdit* saved = g_MapEdit;
    g_MapEdit = editor.get();
    for (int32_t k = 0; k < kMapEditStockSlots; ++k) editor->mStock[k] = k % 4 == 3 ? 99 : 2;

    for (size_t at = 0; at + 4 <= size; at += 4) {
        const uint8_t op = data[at] % 7;
        const int8_t a = static_cast<int8_t>(data[at + 1]), b = static_cast<int8_t>(data[at + 2]);
        const uint8_t v = data[at + 3];
        switch (op) {
            case 0: editor->mSpawnObject(a * 12 + 6, -10, b * 12 + 6, v % 8 - 2, 1); break;
            case 1: editor->mSpawnGeoSymbol(v % 2 == 0 ? 4810 : 4811, 1, a * 12.0f + 6.0f, -10.0f, b * 12.0f + 6.0f,
                                            v % 7, v % 80, v % 10); break;
            case 2: gMapEditRemoveObject(editor.get(), a); break;
            case 3: gMapEditRemoveGeoSymbol(editor.get(), a); break;
            case 4: gMapEditRemoveCharacter(editor.get(), a); break;
            case 5: editor->mRestackCell(a, b); break;
            default:
                g_Cursor.mPos[0] = a * 12.0f + 6.0f;
                g_Cursor.mPos[2] = b * 12.0f + 6.0f;
                editor->mStock[v % kMapEditStockSlots] = v % 100;
                gMapEditObjectPlaceTest(editor.get(), static_cast<int8_t>(v) / 8);
                break;
        }
        Require(editor->mObjectCount == Filled(editor->mObjects));
        Require(editor->mGeoSymbolCount == Filled(editor->mGeoSymbols));
        Require(editor->mCharacterCount == Filled(editor->mCharacters));
        for (int32_t s : editor->mStock) Require(s >= 0 && s <= 99);
    }
    gMapEditReleaseObjectUnits(editor.get());
    Require(editor->mObjectCount == 0 && Filled(editor->mObjects) == 0);
    for (clsCharacter& unit : g_BattleUnits)
        if (unit.mActive != 0) unit.mRelease();
    g_MapEdit = saved;
    return 0;
}
