#include "game/add/pc/script_system_values.h"

#include "core/byte_order.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/screens/battle/pirate_battle.h"

namespace {

// The battle unit a script unit id names; null for none or another object.
clsCharacter* ValueUnit(clsScriptWork* work, int32_t id) {
    ChrAnmObj* object = gResolveScriptUnit(id, work);
    for (clsCharacter& unit : g_BattleUnits) {
        if (&unit == object) return &unit;
    }
    return nullptr;
}

// The crew bytes of the game work: an index at 1,505,520 and the crews'
// pirate ids from 1,505,527.
constexpr size_t kCrewIndexByte = 1505520;
constexpr size_t kCrewIdBytes = 1505527;
static_assert(sizeof(stcGameWork) > kCrewIdBytes + 255, "the crew bytes lie within the game work");

// The size of the crew the game work's crew index names: the battle's unit
// placement list, the non-zero words at bytes 490-498 of its pirate.dat row
// and the row's bytes 488 and 489; 0 for a pirate without a row.
int32_t IndexedCrewSize() {
    const uint8_t* work = reinterpret_cast<const uint8_t*>(&g_GameWork);
    const uint8_t* row = gFindPirateDatRow(work[kCrewIdBytes + work[kCrewIndexByte]]);
    if (row == nullptr) return 0;
    int32_t size = g_UnitPlacementList.mCount + row[488] + row[489];
    for (size_t at = 490; at <= 498; at += 2) {
        if (Zant::Core::ReadU16(row + at) != 0) ++size;
    }
    return size;
}

// The pirate-ship part value of crew-list entry `entry` (the pirate ids of
// the two battle slots): the word at 68 of the ShipParts.dat row of the
// crew's first part (0 without that row); -1 without a crew. The player's
// own crew names its part by its part words (the selected crew of the game
// work on the random floors, else the crew it designed), another crew by
// the ship.dat row its pirate.dat row names.
int32_t CrewPartValue(int32_t entry) {
    const int32_t crewId = gGetSlotPirateId(entry);
    if (crewId == 0) return -1;
    int32_t key = 0;
    if (crewId == kOwnCrewKind) {
        const clsPirate& crew = gIsRandomFloorMode() ? *gGetSelectedCrew() : g_FloorPirateCrewA;
        key = crew.mPartIds[0];
    } else {
        const uint8_t* pirate = gFindPirateDatRow(crewId);
        const uint8_t* ship = pirate != nullptr ? gFindShipDatRow(pirate[kPirateRowShipId]) : nullptr;
        if (ship == nullptr) return -1;
        key = Zant::Core::ReadU16(ship + kShipRowPartIds);
    }
    const uint8_t* part = gFindShipPartsRow(key);
    return part != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(part + kShipPartRowColumn)) : 0;
}

int32_t DirectionOf(clsScriptWork* work, int32_t id) {
    ChrAnmObj* object = gResolveScriptUnit(id, work);
    return object != nullptr ? object->mGetDiagonalDirection(&g_GameCamera) : 0;
}

}  // namespace

bool gGetUpperSystemValue(clsScriptWork* work, int32_t id, int16_t* out) {
    auto put = [out](int32_t v) {
        *out = static_cast<int16_t>(v);
        return true;
    };
    if (work == nullptr || out == nullptr) return false;
    if (id == 60302) {
        const clsCharacter* unit = ValueUnit(work, 101);
        return put(unit != nullptr && unit->mGetAttackWeaponSlot(work->Action) == 1 ? 1 : 0);
    }
    // The action's per-slot values: the 32-bit hit value of a target slot
    // (its low 16 bits), and the count of further acting units.
    const stcBattleAction* action = work->Action;
    if (id == 60200) return put(action != nullptr ? action->mHitKind[0] : 0);
    if (id >= 60450 && id <= 60481) {
        const int32_t slot = id - 60450;
        return put(action != nullptr && action->mGetSlotUnit(slot) >= 0 ? action->mHitKind[slot] : -1);
    }
    if (id == 60900) return put(action != nullptr ? action->mJoinCount : 0);
    if (id >= 63600 && id <= 63699) return put(id - 63600 < IndexedCrewSize() ? 1 : 0);
    if (id == 64700 || id == 64701) return put(CrewPartValue(id - 64700));
    if (id == 64804) return put(gIsPlayerSideZero() ? 1 : 0);
    if (id == 60701) return put(static_cast<int32_t>(g_GameCamera.mLensEase.mCurrent));
    if (id == 60702) return put(static_cast<int32_t>(g_GameCamera.mDistanceEase.mCurrent));
    if (id == 60750) return put(gGetFadeTarget());
    if (id == 60751) return put(gGetFadeLevel());
    if (id >= 61900 && id <= 61995) return put(DirectionOf(work, 160 + (id - 61900)));
    if (id == 61998) return put(DirectionOf(work, 151));
    if (id == 61999) return put(DirectionOf(work, 101));
    if (id >= 62900 && id <= 62931) {
        const ChrAnmObj& actor = g_EventActors[64 + (id - 62900)];
        return put(actor.mIsBodyAnimLoading() || actor.mIsWeaponAnimLoading() ? 1 : 0);
    }
    if (id == 64900) return put(static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage));
    return false;
}
