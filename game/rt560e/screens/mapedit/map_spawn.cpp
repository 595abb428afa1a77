// New battle units put on the edited map and registered in the editor's
// three unit arrays (roster characters, geo symbols, objects from stock),
// and the release of the object units they made. Each spawn takes a free
// slot before it creates a unit, and an object takes from its stock only
// once its unit stands: a failure leaves no unit behind and no stock lost.

#include <cmath>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/mapedit/map_edit.h"

namespace {

constexpr int32_t kSpawnIconFile = 9013;
constexpr float kSpawnIconLift = 18.0f;
constexpr int32_t kSpawnRosterCapacity = 64;
constexpr int32_t kSpawnEditorMotion = 100;
constexpr int32_t kSpawnStockCeiling = 99;

template <size_t N>
int32_t SpawnFirstFreeSlot(clsCharacter* const (&slots)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (slots[i] == nullptr) return static_cast<int32_t>(i);
    return -1;
}

int32_t SpawnCellOf(float p) { return static_cast<int32_t>(std::floor(p / 12.0f)); }

// The unit moved onto the centre of its cell, its cell words after it.
void SpawnSnapToCentre(clsCharacter* unit) {
    unit->mPos[0] = static_cast<float>(SpawnCellOf(unit->mPos[0]) * 12 + 6);
    unit->mPos[2] = static_cast<float>(SpawnCellOf(unit->mPos[2]) * 12 + 6);
    gSetUnitCellFromPosition(unit);
}

void SpawnFillRecord(clsCharacter* unit) {
    stcCharaRecord* r = unit->mRecord;
    if (r == nullptr) return;
    r->hp = r->stat[0];
    r->sp = r->stat[1];
    r->flags8500 = 1;
}

// The editor's other placed units standing in the unit's cell.
int32_t SpawnUnitsBeside(const clsMapEdit& e, const clsCharacter* unit) {
    const int32_t x = SpawnCellOf(unit->mPos[0]), z = SpawnCellOf(unit->mPos[2]);
    int32_t n = 0;
    auto count = [&](clsCharacter* const* units, int32_t capacity) {
        for (int32_t i = 0; i < capacity; ++i) {
            const clsCharacter* u = units[i];
            if (u != nullptr && u != unit && u->mActive != 0 && SpawnCellOf(u->mPos[0]) == x &&
                SpawnCellOf(u->mPos[2]) == z)
                ++n;
        }
    };
    count(e.mCharacters, kMapEditCharacters);
    count(e.mGeoSymbols, kMapEditGeoSymbols);
    count(e.mObjects, kMapEditObjects);
    return n;
}

}  // namespace

int32_t clsMapEdit::mSpawnCharacter(int32_t roster, float x, float y, float z, int32_t facing, bool refresh) {
    if (roster < 0 || roster >= kSpawnRosterCapacity) return -1;
    const int32_t slot = SpawnFirstFreeSlot(mCharacters);
    if (slot < 0) return -1;
    const int32_t index = gSpawnUnitFromRoster(roster, x, y, z, facing);
    if (index < 0) return -1;
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    clsCharacter* unit = &g_BattleUnits[index];
    mCharacters[slot] = unit;
    if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 1;
    unit->mAiType = 1;
    unit->mSetIdleMotion();
    unit->mShadowMode = 3;
    unit->mPlacement.pileLevel = static_cast<uint8_t>(SpawnUnitsBeside(*this, unit));
    // The status icon above the character.
    if (unit->mIconPlayer == nullptr) unit->mIconPlayer = anmCreatePlayManager();
    if (clsAnimPlayManager* icon = unit->mIconPlayer; icon != nullptr) {
        icon->mSetAnimation(kSpawnIconFile, 0, 255, 255);
        icon->mSetPositionXYZ(x, y - kSpawnIconLift, z, 0);
        icon->mPlay(0);
        icon->mChangeAnimation(1, false, 0);
        icon->mSetVisible(1);
        icon->mApplyVisible();
    }
    if (refresh) {
        unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
        gRefreshUnitParams(unit);
    }
    gUpdateCellStandHeight(unit->mCellX, unit->mCellZ);
    ++mCharacterCount;
    return slot;
}

int32_t clsMapEdit::mSpawnGeoSymbol(int32_t classId, int32_t level, float x, float y, float z, int32_t colour,
                                    int32_t effect, int32_t value) {
    const int32_t slot = SpawnFirstFreeSlot(mGeoSymbols);
    if (slot < 0) return -1;
    const int32_t index = gSpawnEnemy(classId, 2, level, x, y, z, 0, 0, false);
    if (index < 0) return index;
    clsCharacter* unit = &g_BattleUnits[index];
    mGeoSymbols[slot] = unit;
    SpawnSnapToCentre(unit);
    unit->mRequestMotion(kSpawnEditorMotion);
    unit->mSetEditorObjectPose(colour, effect);
    // The editor keeps a symbol's colour word as colour - 1, which storing
    // and lifting the symbol read back.
    unit->mGeoColour = static_cast<int16_t>(colour - 1);
    unit->mPlacement.pileLevel = static_cast<uint8_t>(SpawnUnitsBeside(*this, unit));
    unit->mHideWeaponLayers(false);
    SpawnFillRecord(unit);
    if (colour != 0) {
        unit->mStateParam = static_cast<int16_t>(value);
        if (value > 0) unit->mSetPose(value + 10 * unit->mPose);
    } else {
        unit->mStateParam = 0;
    }
    ++mGeoSymbolCount;
    return index;
}

int32_t clsMapEdit::mSpawnObject(int32_t x, int32_t y, int32_t z, int32_t kind, int32_t level) {
    if (kind < 0 || kind >= kMapEditStockSlots) return -1;
    const int32_t classId = gMapEditShopClass(gMapEditShopNth(this, kind, 1, 0));
    if (classId <= 0) return -1;
    const int32_t slot = SpawnFirstFreeSlot(mObjects);
    if (slot < 0) return -1;
    const int32_t index = gSpawnEnemy(classId, 2, level, static_cast<float>(x), static_cast<float>(y),
                                      static_cast<float>(z), 0, 0, false);
    if (index < 0) return -1;
    if (mStock[kind] > 0) --mStock[kind];
    clsCharacter* unit = &g_BattleUnits[index];
    mObjects[slot] = unit;
    SpawnSnapToCentre(unit);
    unit->mRequestMotion(kSpawnEditorMotion);
    unit->mPlacement.pileLevel = static_cast<uint8_t>(SpawnUnitsBeside(*this, unit));
    SpawnFillRecord(unit);
    mObjectKinds[slot] = kind;
    ++mObjectCount;
    gUpdateCellStandHeight(SpawnCellOf(static_cast<float>(x)), SpawnCellOf(static_cast<float>(z)));
    return slot;
}

void gMapEditReleaseObjectUnits(clsMapEdit* editor) {
    if (editor == nullptr) return;
    for (int32_t i = 0; i < kMapEditObjects; ++i) {
        clsCharacter* unit = editor->mObjects[i];
        const int32_t kind = editor->mObjectKinds[i];
        editor->mObjects[i] = nullptr;
        editor->mObjectKinds[i] = 0;
        if (unit == nullptr) continue;
        // A board cleared since the spawn may have given the unit to
        // another piece: only a unit still of the object's class is ours.
        const int32_t classId = gMapEditShopClass(gMapEditShopNth(editor, kind, 1, 0));
        if (unit->mIsActive() && unit->mRecord != nullptr && classId > 0 && unit->mRecord->classId == classId)
            unit->mRelease();
        if (kind >= 0 && kind < kMapEditStockSlots && editor->mStock[kind] < kSpawnStockCeiling) ++editor->mStock[kind];
    }
    editor->mObjectCount = 0;
}
