/*
 * Prepares the global pools and database tables that character display objects draw on, and lets a
 * test use the pools up. The Bind functions write rows into file-scope buffers and point the
 * global tables straight at them. Managers and models taken by the Hold functions are remembered
 * in two lists, from which the Release functions give them back. Install goes before any of this,
 * and Uninstall ends it by returning what is held before it resets the pools.
 */
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

#include <array>

#include "anm/tovanm.h"
#include "game/rt560e/game/traceobj/chranm_services.h"

#include "game/rt560e/game/database/database_tables.h"

namespace chranmtest {

namespace {

// The bound tables point into these vectors, so their bytes must stay put for as long as a table
// is in use.
std::vector<uint8_t> g_ClassMember, g_FlipMember, g_ItemMember;
std::vector<clsAnimPlayManager*> g_HeldManagers;
std::vector<stcPoolModel*> g_HeldModels;

}  // namespace

void Install() {
    // The lists are dropped without releasing anything, since the pools themselves are reset just
    // below.
    g_HeldManagers.clear();
    g_HeldModels.clear();
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    g_AnmTableControl.mReleaseAll();
    gClearModelSlots();
    for (stcPoolModel& m : g_PoolModels) m = stcPoolModel{};
    g_ChrAnmGameState = {};
}

void Uninstall() {
    // Held entries go back before the pools are reset; afterwards the lists would name entries
    // that had already been released.
    ReleaseHeldManagers();
    ReleaseHeldModels();
    g_AnmTableControl.mReleaseAll();
    gClearModelSlots();
    for (stcPoolModel& m : g_PoolModels) m = stcPoolModel{};
    ClearTables();
}

int32_t ManagersInUse() { return g_AnmTableControl.managers.mUsed; }

// Compares addresses along the list of used managers and never reads through the argument, so a
// pointer to a released manager may be asked about.
bool IsManagerInUse(const clsAnimPlayManager* manager) {
    for (clsAnimPlayManager* m = g_AnmTableControl.mFirstManager(); m != nullptr; m = m->mGetNext()) {
        if (m == manager) return true;
    }
    return false;
}

// With 10 managers, 3 in use and left = 2, it takes 5. If no more than left are free already, it
// takes none.
void HoldManagersLeaving(int32_t left) {
    while (g_AnmTableControl.managers.mCapacity - ManagersInUse() > left) {
        clsAnimPlayManager* m = anmCreatePlayManager();
        // Without this a failed creation would loop for ever, as the count in use would not rise.
        if (m == nullptr) break;
        g_HeldManagers.push_back(m);
    }
}

void ReleaseHeldManagers() {
    for (clsAnimPlayManager* m : g_HeldManagers) anmReleasePlayManager(m);
    // Emptied so that a later call, such as the one in Uninstall, does not release the same
    // managers twice.
    g_HeldManagers.clear();
}

int32_t PoolModelsInUse() {
    int32_t n = 0;
    for (const stcPoolModel& m : g_PoolModels) n += m.mInUse != 0 ? 1 : 0;
    return n;
}

void HoldAllPoolModels() {
    while (stcPoolModel* m = gCreatePoolModel(0, 0)) g_HeldModels.push_back(m);
}

void ReleaseHeldModels() {
    for (stcPoolModel* m : g_HeldModels) gResetPoolModel(m);
    g_HeldModels.clear();
}

void BindClasses(const std::vector<ClassRowDesc>& rows) {
    std::vector<fixtures::RowBytes> bytes;
    for (const ClassRowDesc& r : rows) {
        fixtures::RowBytes row(stcCharacterDat::kRowSize);
        row.u16(kCharDatClassId, r.classId)
            .u16(kClassRowAnimeNo, r.animeNo)
            .u8(kClassRowDisplayType, r.displayType)
            .u8(kClassRowDefaultPose, r.defaultPose)
            .u16(kClassRowModelKind, r.modelKind)
            .u16(kClassRowHeight, 24)
            .u16(kClassRowWidth, 6);
        bytes.push_back(row);
    }
    g_ClassMember = fixtures::MakePlainMember(bytes);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    // The rows begin 4 bytes into the member and are read in place, not copied.
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_ClassMember.data() + 4);
}

void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows) {
    std::vector<fixtures::RowBytes> bytes;
    for (const auto& [e, flips] : rows) {
        fixtures::RowBytes row(stcMascotWeaponData::kRowSize);
        row.u16(0, e);
        // Bytes 0 and 1 hold e, so flips {1, 0, 1} land in bytes 2, 3 and 4.
        for (size_t i = 0; i < flips.size(); ++i) row.u8(2 + i, flips[i]);
        bytes.push_back(row);
    }
    g_FlipMember = fixtures::MakePlainMember(bytes);
    g_MascotWeaponData.mCount = static_cast<uint16_t>(rows.size());
    g_MascotWeaponData.mRows = reinterpret_cast<stcMascotWeaponData*>(g_FlipMember.data() + 4);
}

void BindItems(const std::vector<std::array<uint16_t, 3>>& rows) {
    std::vector<fixtures::RowBytes> bytes;
    for (const auto& r : rows) {
        fixtures::RowBytes row(stcItemDatRow::kRowSize);
        row.u16(20, r[0]).u16(30, r[1]).u16(kItemRowWeaponKind, r[2]);
        bytes.push_back(row);
    }
    g_ItemMember = fixtures::MakePlainMember(bytes);
    g_ItemDat.mCount = static_cast<uint16_t>(rows.size());
    g_ItemDat.mRows = reinterpret_cast<stcItemDatRow*>(g_ItemMember.data() + 4);
}

void ClearTables() {
    g_CharacterDat.mClear();
    g_MascotWeaponData.mClear();
    g_ItemDat.mClear();
}

}  // namespace chranmtest
