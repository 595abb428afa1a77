// A pirate record from outside bytes (saved data) through the ship editor's
// building and boarding: the input's first bytes make six ShipParts.dat
// rows (key, slot, fit type, crew and values) and their obtained entries,
// the rest overlays pirate record 0 from its crew count on (part keys,
// placements, counts, names, texts, marks and the layout). The stored ship
// is loaded, every part tried against the fit rule and placed, the values
// recomputed, the crew's places read, the deck points found over heights
// from the input, and the crew stored back. Whatever the bytes, the
// capacity stays within 0..10, value A within 0..9, no key without a model
// row is used, and no more than ten deck actors stand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/ship_parts.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/rt560e/screens/townedit/pirate_ship_build.h"
#include "tests/fixtures/item_table_writer.h"
#include "byte_reader_fuzz.h"
#include "game_hooks_fuzz.h"

namespace {

using bytefuzz::Check;
using bytefuzz::Reader;

constexpr size_t kOverlayAt = 153864;  // the record mark and the fields after it

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    Reader in{data, size};
    std::vector<fixtures::ShipPartRow> rows;
    std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
    for (int32_t i = 0; i < 6; ++i) {
        const uint16_t key = static_cast<uint16_t>(100 * (1 + in.u8() % 7) + in.u8() % 50);
        fixtures::ShipPartRow row(key);
        row.slot(static_cast<int8_t>(in.u8() % 8)).fitType(static_cast<int16_t>(in.u8() % 30));
        row.crew(static_cast<int16_t>(in.u16())).statA(static_cast<int8_t>(in.u8())).statB(static_cast<int8_t>(in.u8()));
        row.bonus(static_cast<int8_t>(in.u8()));
        row.position(in.u8() % kShipFitTypes, static_cast<int8_t>(in.u8()), static_cast<int8_t>(in.u8()), static_cast<int8_t>(in.u8()));
        rows.push_back(row);
        const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(key, in.u8(), static_cast<int8_t>(in.u8()),
                                                                         in.u8() % 2);
        std::memcpy(g_GameWork.shipBlock + 16 * i, entry.bytes().data(), 16);
    }
    g_GameWork.shipPartCount = static_cast<int16_t>(in.u16() % 400);
    std::vector<uint8_t> table = fixtures::MakeShipPartTable(rows);
    gBindDataBase(&g_ShipPartsData, table.data(), table.size(), "ShipParts.dat");

    clsPirate& R = g_GameWork.pirates[0];
    R.mReset();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&R);
    const size_t room = sizeof(clsPirate) - kOverlayAt;
    const size_t take = in.at < size ? (size - in.at < room ? size - in.at : room) : 0;
    if (take > 0) std::memcpy(bytes + kOverlayAt, data + in.at, take);

    static clsPirateEdit editor;
    editor.mResetEditor();
    editor.mShipSlot = 0;
    editor.mLoadStoredShip();
    for (int16_t key : editor.mPartKeys) Check(key == -1 || gShipPartModelRow(key) >= 0);
    Check(editor.mCrewCapacity >= 0 && editor.mCrewCapacity <= 10);
    Check(editor.mShipStatA <= 9);
    for (const fixtures::ShipPartRow& row : rows) {
        const int32_t key = static_cast<int16_t>(row.row().bytes()[0] | (row.row().bytes()[1] << 8));
        const int32_t slot = key / 100 - 1;
        (void)editor.mPartFits(key);
        if (slot >= 0 && slot < 6) editor.mPlacePart(slot, key, false);
        editor.mRecomputeShipValues();
        Check(editor.mCrewCapacity >= 0 && editor.mCrewCapacity <= 10);
        Check(editor.mShipStatA <= 9);
        int32_t totals[4];
        editor.mPreviewValues(key, totals);
        Check(totals[0] >= 0 && totals[0] <= 10 && totals[1] >= 0 && totals[1] <= 9);
    }
    for (int16_t key : editor.mPartKeys) Check(key == -1 || gShipPartModelRow(key) >= 0);

    static float heights[80 * 80];
    static uint8_t blocked[80 * 80];
    for (int32_t i = 0; i < 80 * 80; ++i) {
        heights[i] = size > 0 ? -static_cast<float>(data[static_cast<size_t>(i) % size] % 3) : 0.0f;
        blocked[i] = size > 0 ? data[(static_cast<size_t>(i) * 7) % size] % 2 : 0;
    }
    stcShipDeckPoints p;
    gFindShipDeckPoints(heights, blocked, size > 0 ? data[0] % 30 : 0, size > 1 ? data[1] * 12 : 0,
                        size > 2 ? data[2] * 12 : 0, &p);
    Check(p.aCellX >= 0 && p.aCellX <= 78 && p.bCellX >= 0 && p.bCellX <= 78);
    Check(p.aCellZ >= 0 && p.aCellZ <= 78 && p.bCellZ >= 0 && p.bCellZ <= 78);

    gCheckPirateRecord(&R);
    Check(R.mMemberCount <= 15);
    editor.mDeckCount = 0;
    editor.mStoreCrew();
    Check(R.mMemberCount == 0 && R.mKind == kPirateStoredCrewMark);
    editor.mTakeDownShip();
    g_ShipPartsData.mClear();
    R.mReset();
    return 0;
}
