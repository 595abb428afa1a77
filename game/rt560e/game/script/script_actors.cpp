/*
 * Turns the ids used by script commands into unit indices and object pointers. The lookups are
 * layered: an actor id is first tried as a unit id, and a unit id is mostly resolved to an index
 * and then to that unit's object. The action, the units and the event actors are reached through
 * the function table of gScriptServices; an entry that is not set gives -1 or null and is not
 * called.
 */
#include "game/rt560e/game/script/script_actors.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"

namespace {

int32_t ActionActorIndex(const clsScriptWork* work, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    if (work == nullptr || work->Action == nullptr || s.mGetActionActor == nullptr) return -1;
    return s.mGetActionActor(work->Action, i);
}

int32_t ActionTargetIndex(const clsScriptWork* work, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    if (work == nullptr || work->Action == nullptr || s.mGetActionTarget == nullptr) return -1;
    return s.mGetActionTarget(work->Action, i);
}

int32_t ActionSlotIndex(const clsScriptWork* work, int32_t slot) {
    const stcScriptServices& s = gScriptServices();
    if (work == nullptr || work->Action == nullptr || s.mGetActionSlotUnit == nullptr) return -1;
    return s.mGetActionSlotUnit(work->Action, slot);
}

ChrAnmObj* ActorUnitObject(int32_t index) {
    const stcScriptServices& s = gScriptServices();
    if (index < 0 || index >= kScriptBattleUnitCount || s.mGetUnitObject == nullptr) return nullptr;
    return s.mGetUnitObject(index);
}

ChrAnmObj* ActorEventActor(int32_t set, int32_t index) {
    const stcScriptServices& s = gScriptServices();
    return s.mGetEventActor != nullptr ? s.mGetEventActor(set, index) : nullptr;
}

}  // namespace

// The order of the tests matters, because the action ranges overlap the plain indices. Id 101 is
// the action's first actor, not unit 101, and 160 and 161 are target slots 0 and 1, while 111 is
// simply unit 111.
int32_t gResolveScriptUnitIndex(int32_t id, const clsScriptWork* work) {
    int32_t index = -1;
    if (id >= 101 && id <= 110) {
        // The action's mGetActionActor answers -1 past its actor count.
        index = ActionActorIndex(work, id - 101);
    } else if (id == 151) {
        index = ActionTargetIndex(work, 0);
    } else if (id >= 160 && id <= 191) {
        index = ActionSlotIndex(work, id - 160);
    } else if (id >= 0 && id < kScriptBattleUnitCount) {
        index = id;
    } else if (id == 999) {
        const stcScriptServices& s = gScriptServices();
        index = s.mGetFieldCurrentUnit != nullptr ? s.mGetFieldCurrentUnit() : -1;
    }
    // Answers from the services pass the same range check as plain ids, so a result other than -1
    // can index the battle units.
    return index >= 0 && index < kScriptBattleUnitCount ? index : -1;
}

ChrAnmObj* gResolveScriptUnit(int32_t id, clsScriptWork* work) {
    if (id == 200) return work != nullptr ? work->Actor : nullptr;
    if (id == 201) return nullptr;
    // An unresolved id arrives as -1, which ActorUnitObject turns into null.
    return ActorUnitObject(gResolveScriptUnitIndex(id, work));
}

ChrAnmObj* gResolveScriptActor(int32_t id, clsScriptWork* work) {
    ChrAnmObj* unit = gResolveScriptUnit(id, work);
    // An id that names a unit without an object goes on to the event ranges. There 1005 is entry 5
    // of set 0 and 2003 is entry 3 of set 1.
    if (unit != nullptr) return unit;
    if (id >= 1000 && id < 1000 + kScriptEventActorCount) return ActorEventActor(0, id - 1000);
    if (id >= 2000 && id < 2000 + kScriptEventActor2Count) return ActorEventActor(1, id - 2000);
    return nullptr;
}

ChrAnmObj* gResolveScriptObject(int32_t id, clsScriptWork* work) { return gResolveScriptActor(id, work); }

void gSetGameModeType(int32_t type) {
    g_GameModeType = type;
    if (type == 2) gRequestModeAnmDat(14, 0);
    if (type == 4) gRequestModeAnmDat(9, 0);
    if (type == 5) gRequestModeAnmDat(7, 0);
}
