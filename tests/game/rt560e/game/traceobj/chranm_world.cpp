#include "tests/game/rt560e/game/traceobj/chranm_fakes.h"

#include <array>

#include "game/rt560e/game/database/database_tables.h"

namespace chranmtest {

namespace {

std::vector<uint8_t> g_ClassMember, g_FlipMember, g_ItemMember;

clsAnimPlayManager* Take() {
    FakeAnm& f = Fake();
    if (static_cast<int32_t>(f.inUse.size()) >= f.capacity) return nullptr;
    f.managers.push_back(std::make_unique<clsAnimPlayManager>());
    clsAnimPlayManager* m = f.managers.back().get();
    m->links = {};
    m->item = nullptr;
    m->tweens = nullptr;
    m->mReset();
    f.inUse.insert(m);
    ++f.taken;
    return m;
}

void Release(clsAnimPlayManager* m) {
    if (m == nullptr) return;
    FakeAnm& f = Fake();
    m->mStop();
    m->mClearTweens();
    f.inUse.erase(m);
    ++f.released;
}

int32_t FindTable(int32_t id) { return Fake().tables.count(id) != 0 ? 1 : -1; }

int32_t Request(int32_t bank, int32_t id) {
    FakeAnm& f = Fake();
    f.requests.emplace_back(bank, id);
    auto it = f.loading.find({bank, id});
    return it == f.loading.end() ? -1 : it->second;
}

bool Ready(int32_t bank, int32_t slot) { return Fake().ready.count({bank, slot}) != 0; }
void RequestAndWait(int32_t bank, int32_t id) { Fake().requests.emplace_back(bank, id); }
void Wait() { ++Fake().waits; }
void CharaFile(int32_t n) { Fake().charaFiles.push_back(n); }

stcPoolModel* MakeModel(int32_t kind, int32_t number) {
    FakeAnm& f = Fake();
    if (f.modelsRunDry) return nullptr;
    f.modelsMade.emplace_back(kind, number);
    f.models.push_back(std::make_unique<stcPoolModel>());
    stcPoolModel* m = f.models.back().get();
    m->mInUse = 1;
    m->mKind = kind;
    m->mNumber = number;
    m->mMotion = -1;
    return m;
}

void ResetModel(stcPoolModel* m) {
    if (m != nullptr) m->mInUse = 0;
}

const stcChrAnmServices kFakes = {Take, Release, FindTable, Request, Ready, RequestAndWait, Wait, CharaFile,
                                  MakeModel, ResetModel};

}  // namespace

FakeAnm& Fake() {
    static FakeAnm fake;
    return fake;
}

void Install() {
    Fake() = FakeAnm{};
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    g_AnmTableControl.mReleaseAll();
    gClearModelSlots();
    g_ChrAnmGameState = {};
    gSetChrAnmServices(&kFakes);
}

void Uninstall() {
    for (clsAnimPlayManager* m : std::set<clsAnimPlayManager*>(Fake().inUse)) Release(m);
    gClearModelSlots();
    gSetChrAnmServices(nullptr);
    ClearTables();
    Fake() = FakeAnm{};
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
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_ClassMember.data() + 4);
}

void BindFlipRows(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& rows) {
    std::vector<fixtures::RowBytes> bytes;
    for (const auto& [e, flips] : rows) {
        fixtures::RowBytes row(stcMascotWeaponData::kRowSize);
        row.u16(0, e);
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
