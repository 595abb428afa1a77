/*
 * Builds and tears down the surroundings a character display object runs in: the animation
 * library's managers, the model-effect pool and slots, a private 3D manager with its rows, and the
 * class, flip and item tables. A scene calls Install, binds the rows it needs and calls Uninstall
 * at its end, while a ModelRows object stands in for the program's 3D manager during its own life.
 * Tests run a pool dry by really taking its entries, which wait in file-level lists until they are
 * given back. The tables point straight into byte buffers kept here, so the buffers must outlast
 * their use.
 */
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

#include <array>

#include "anm/tovanm.h"
#include "game/rt560e/field/traceobj/chranm_services.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_rows.h"

namespace chranmtest {

namespace {

// BindClasses, BindFlipRows and BindItems leave the global tables pointing into these bytes, so
// they live at file level rather than in the functions. Binding again replaces the bytes and moves
// the table pointer with them.
std::vector<uint8_t> g_ClassMember, g_FlipMember, g_ItemMember;
// Borrowed from the library's pool by HoldManagersLeaving. The list is the only record of which
// managers are the test's own hold and which belong to a figure.
std::vector<clsAnimPlayManager*> g_HeldManagers;
std::vector<stcModelEffect*> g_HeldModels;

}  // namespace

void Install() {
    // Entries of an earlier test are forgotten here, not released, because the pools behind them
    // are set up anew just below.
    g_HeldManagers.clear();
    g_HeldModels.clear();
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    g_AnmTableControl.mReleaseAll();
    gClearModelSlots();
    g_ChrAnmGameState = {};
    // No animation bank, as in a fresh program before its start-up: a body
    // is shown at once instead of waiting on a bank load that an earlier
    // test's banks would queue.
    gTermAnimeTables();
}

void Uninstall() {
    // The held managers and models go back one by one before the pools and slots are swept, and
    // both lists end empty, so a later release cannot touch them again.
    ReleaseHeldManagers();
    ReleaseHeldModels();
    g_AnmTableControl.mReleaseAll();
    gClearModelSlots();
    ClearTables();
}

int32_t ManagersInUse() { return g_AnmTableControl.managers.mUsed; }

// Walks the control's linked list of managers and compares addresses without reading through the
// argument, so a pointer to a manager already given back can be asked about.
bool IsManagerInUse(const clsAnimPlayManager* manager) {
    for (clsAnimPlayManager* m = g_AnmTableControl.mFirstManager(); m != nullptr; m = m->mGetNext()) {
        if (m == manager) return true;
    }
    return false;
}

void HoldManagersLeaving(int32_t left) {
    // Free managers are capacity minus those in use, so with a capacity of 8, 3 in use and left at
    // 2, three are taken. If that many or fewer are free already, nothing happens.
    while (g_AnmTableControl.managers.mCapacity - ManagersInUse() > left) {
        clsAnimPlayManager* m = anmCreatePlayManager();
        // A failed creation would leave the count unchanged and the loop would never end.
        if (m == nullptr) break;
        g_HeldManagers.push_back(m);
    }
}

void ReleaseHeldManagers() {
    for (clsAnimPlayManager* m : g_HeldManagers) anmReleasePlayManager(m);
    g_HeldManagers.clear();
}

int32_t PoolModelsInUse() {
    int32_t n = 0;
    for (const stcModelEffect& m : g_ModelEffects) n += m.mInUse != 0 ? 1 : 0;
    return n;
}

// Takes model id 0 of row 1000 until the spawn returns null. That row is loaded by the ModelRows
// constructor, so such an object must exist first.
void HoldAllPoolModels() {
    while (stcModelEffect* m = gSpawnModelEffectById(0, kEveryModelRow)) g_HeldModels.push_back(m);
}

void ReleaseHeldModels() {
    for (stcModelEffect* m : g_HeldModels) gModelEffectSlotReset(m);
    g_HeldModels.clear();
}

// Remembers the program's manager before putting its own in place, and the destructor restores it.
// Objects of this class must therefore end in the reverse order of their making.
ModelRows::ModelRows(std::initializer_list<int32_t> rows)
    : mManager(std::make_unique<clsTov3DManager>()), mPrevious(g_Tov3DManager) {
    // Room for two nodes of every model effect.
    mNodes.assign(size_t{2 * kModelEffectCount + 8} * kTovModelNodeUnit, 0);
    // The manager hands out nodes from inside this buffer, and the destructor recognises its
    // models by that address range, so the vector must not be resized after this call.
    mManager->mInit(mNodes.data(), mNodes.size());
    g_Tov3DManager = mManager.get();
    // Model id 0 in this row is the one HoldAllPoolModels asks for. It is loaded after the manager
    // became current, as are the caller's rows.
    load(kEveryModelRow, {0});
    for (int32_t row : rows) load(row, {});
}

ModelRows::~ModelRows() {
    // No model may keep nodes of this manager once it goes; a model on the
    // nodes of another (whatever a test before left in the pool) is left
    // alone.
    gClearModelSlots();
    // The half-open range from first to end covers the whole node buffer and tells this manager's
    // models from those of another.
    const uint8_t* first = mNodes.data();
    const uint8_t* end = first + mNodes.size();
    for (stcModelEffect& slot : g_ModelEffects) {
        const auto* node = reinterpret_cast<const uint8_t*>(slot.mModel.mFirstNode);
        // A slot in use without a node is reset too, since it has no address that could tie it to
        // another manager.
        if (slot.mInUse != 0 && (node == nullptr || (node >= first && node < end))) gModelEffectSlotReset(&slot);
    }
    // The rows are unloaded while this manager is still the current one. Destroying it or
    // restoring the previous one first would send the unloads to the wrong place.
    for (int32_t row : mRows) tovUnloadObjectRow(row);
    mManager.reset();
    g_Tov3DManager = mPrevious;
}

// Copies the fixture's first model once per id. With ids 620 and 621, model 0 is named 620 and
// ends at frame 10, and model 1 is named 621 and ends at frame 11.
bool ModelRows::load(int32_t row, const std::vector<int16_t>& ids) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    const fixtures::ObfModel model = spec.models.front();
    const std::vector<int16_t> named = ids.empty() ? std::vector<int16_t>{static_cast<int16_t>(row)} : ids;
    spec.models.clear();
    spec.modelIds.clear();
    for (size_t i = 0; i < named.size(); ++i) {
        fixtures::ObfModel m = model;
        m.lastFrame = 10 + static_cast<int32_t>(i);
        spec.models.push_back(m);
        // Pairs the id with the model's index in the file, which is what lets a row name its
        // models in any order.
        spec.modelIds.push_back({named[i], static_cast<int16_t>(i)});
    }
    return loadFile(row, spec);
}

bool ModelRows::loadFile(int32_t row, const fixtures::ObfSpec& spec) {
    // The file image is stored in the object before the row is built from it, so its bytes stay in
    // place for the life of the row. Later additions move the inner vectors but not their heap
    // data.
    mFiles.push_back(fixtures::WriteObf(spec));
    if (!tovBuildObjectRowFromImage(mFiles.back().data(), mFiles.back().size(), row)) return false;
    // Noted only after a successful build, so the destructor does not unload a row that was never
    // made.
    mRows.push_back(row);
    return true;
}

// Writes one table row per description, in the order given, so a class's position in the list is
// also its row index.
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
        std::vector<std::pair<uint16_t, uint16_t>> spells;
        // Gives the spells the ids 10010, 10020 and so on, so a count of 2 yields a list of two
        // different spells.
        for (uint16_t k = 0; k < r.classSpells; ++k) spells.push_back({static_cast<uint16_t>(10010 + 10 * k), 1});
        fixtures::WithClassSpellList(row, spells);
        bytes.push_back(row);
    }
    g_ClassMember = fixtures::MakePlainMember(bytes);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    // The rows start 4 bytes into the member, past its header, and the table reads them in place.
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_ClassMember.data() + 4);
}

void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows) {
    std::vector<fixtures::RowBytes> bytes;
    for (const auto& [e, flips] : rows) {
        fixtures::RowBytes row(stcMascotWeaponData::kRowSize);
        row.u16(0, e);
        // The animation number fills bytes 0 and 1, so flip index i lies at byte 2 + i; index 4,
        // for example, is byte 6.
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
        // The three values land at the id, icon and weapon kind offsets of an otherwise unset row.
        row.u16(20, r[0]).u16(30, r[1]).u16(kItemRowWeaponKind, r[2]);
        bytes.push_back(row);
    }
    g_ItemMember = fixtures::MakePlainMember(bytes);
    g_ItemDat.mCount = static_cast<uint16_t>(rows.size());
    g_ItemDat.mRows = reinterpret_cast<stcItemDatRow*>(g_ItemMember.data() + 4);
}

// Detaches the tables but leaves the byte buffers filled; they are replaced at the next bind.
void ClearTables() {
    g_CharacterDat.mClear();
    g_MascotWeaponData.mClear();
    g_ItemDat.mClear();
}

}  // namespace chranmtest
