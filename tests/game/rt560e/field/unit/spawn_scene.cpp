/*
 * Binds a small hand-built class table to the game's globals and swaps the recalculation and
 * model-request hooks for recorders, so spawn tests run on known rows. Setting up runs the base
 * scene first, then binds the rows, empties the recorded world and installs both hooks. The fakes
 * write into the single world that TheSpawnWorld hands out, and a test reads its counts and
 * requests from there.
 */
#include "tests/game/rt560e/field/unit/spawn_scene.h"

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "tests/fixtures/database_rows.h"

namespace unittest {

namespace {

// Owns the bytes that g_CharacterDat.mRows points into, so it must stay unchanged for as long as a
// test reads class rows.
std::vector<uint8_t> g_Rows;
constexpr size_t kSpawnClassHp = 4;
constexpr size_t kSpawnFixedResists = 657;

void BindRows() {
    std::vector<fixtures::RowBytes> rows;
    auto add = [&](uint16_t classId, int16_t anime, uint8_t display, uint8_t kind) {
        fixtures::RowBytes row = fixtures::ClassRow(classId, anime, 0, kind);
        row.u8(kClassRowDisplayType, display).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        // Class stats: HP 100 and SP 10, rolled at 47-53 % per level + 1;
        // the row's own resistances (byte 657), so that building a unit
        // makes no gRand draw of its own.
        row.u16(kSpawnClassHp, 100).u16(kSpawnClassHp + 2, 10).u8(kSpawnFixedResists, 1);
        rows.push_back(row);
    };
    add(1010, 1010, 1, 1);
    add(1020, 1020, 1, 0);
    add(5100, 5100, 2, 0);
    add(4810, 4810, 2, 0);
    add(4811, 4811, 2, 0);
    add(4820, 4820, 1, 0);
    add(5000, 5000, 1, 0);
    add(5001, 5001, 1, 0);
    add(5002, 5002, 1, 0);
    add(5233, 5233, 1, 0);
    // The 17 animation numbers give class ids 3000 to 3016; the last one, 3016, has animation
    // 1234.
    for (size_t i = 0; i < sizeof kTurnAnimes / sizeof kTurnAnimes[0]; ++i)
        add(static_cast<uint16_t>(3000 + i), static_cast<int16_t>(kTurnAnimes[i]), 1, 0);
    g_Rows = fixtures::MakePlainMember(rows);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    // The first row starts 4 bytes into the member. The pointer is taken only after the assignment
    // above, which may move the buffer.
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_Rows.data() + 4);
}

void FakeRecalc(stcCharaRecord* r, int32_t, int32_t) {
    ++TheSpawnWorld().recalcs;
    r->stat[0] = r->stat[8];
    r->stat[1] = r->stat[9];
}

void Request(int32_t classId) { TheSpawnWorld().modelRequests.push_back(classId); }

const stcSpawnHooks kSpawnFakes = {Request};

}  // namespace

SpawnWorld& TheSpawnWorld() {
    static SpawnWorld world;
    return world;
}

void SpawnScene::SetUp() {
    UnitScene::SetUp();
    BindRows();
    // Replacing the whole world drops the counts and requests of the test before.
    TheSpawnWorld() = SpawnWorld{};
    g_RecalcCharacterHook = FakeRecalc;
    gSetSpawnHooks(&kSpawnFakes);
    FillTempRecords(false);
    g_SpawnedEnemyCount = 0;
    g_GameWork.g_MapType = 0;
}

void SpawnScene::TearDown() {
    UnitScene::TearDown();
    FillTempRecords(false);
    gSetSpawnHooks(nullptr);
    g_RecalcCharacterHook = nullptr;
    g_GameWork.g_MapType = 0;
    g_Rows.clear();
}

void SpawnScene::FillTempRecords(bool inUse) {
    for (stcCharaRecord& r : g_TempCharaRecords) {
        if (inUse) r.mMarkInUse();
        else r.mMarkFree();
    }
}

int32_t SpawnScene::TempRecordsInUse() {
    int32_t n = 0;
    for (const stcCharaRecord& r : g_TempCharaRecords) n += r.mIsInUse() ? 1 : 0;
    return n;
}

void SpawnScene::FillUnits() {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) g_BattleUnits[i].mActive = 1;
}

}  // namespace unittest
