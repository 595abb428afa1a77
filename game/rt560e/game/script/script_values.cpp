// The script variables and the read-only system values that IF conditions
// and the child-call parameters read.

#include <cmath>
#include <cstdlib>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_forms.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"

namespace {

// Answers numeric value ids for scripts by reading flags, units, the camera, the map and the saved
// game. mReadValueOperand tries the id as a script variable first and falls back to
// mGetSystemValue, a chain of id tests that return as soon as one matches. Many ids come in blocks
// of 100 or fewer, where the offset picks a unit; the selector helpers turn it into a script unit
// id, which is resolved to an object and then to a character record. The engine is reached through
// the gScriptServices table, whose entries are tested for null before use, so an absent service
// yields a neutral value.
constexpr double kScriptPi = 3.1415927;

bool ValueHeld(int32_t button) {
    const stcScriptServices& s = gScriptServices();
    return s.mIsButtonHeld != nullptr && s.mIsButtonHeld(button);
}

// Returns the battle unit index held by a target slot of the running action, or -1 with no action,
// a slot outside 0 to kScriptTargetMarks - 1, or no service. Callers take any negative result as
// an empty slot.
int32_t SlotUnitIndex(const clsScriptWork* work, int32_t slot) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr || slot < 0 || slot >= kScriptTargetMarks || s.mGetActionSlotUnit == nullptr) return -1;
    return s.mGetActionSlotUnit(work->Action, slot);
}

int32_t TargetIndex(const clsScriptWork* work, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr || s.mGetActionTarget == nullptr) return -1;
    return s.mGetActionTarget(work->Action, i);
}

int32_t ActorIndex(const clsScriptWork* work, int32_t i) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr || s.mGetActionActor == nullptr) return -1;
    return s.mGetActionActor(work->Action, i);
}

// A null object gives a null record, so the result of a failed unit lookup can be passed straight
// in and only the record needs testing.
stcCharaRecord* ValueRecordOf(ChrAnmObj* object) {
    const stcScriptServices& s = gScriptServices();
    return object != nullptr && s.mGetObjectRecord != nullptr ? s.mGetObjectRecord(object) : nullptr;
}

// The object's current position, or its stored second position.
void ValuePositionOf(ChrAnmObj* object, bool current, float out[3]) {
    const stcScriptServices& s = gScriptServices();
    // Zeroed first, so a missing object or service reads as the origin and not as uninitialised
    // floats.
    out[0] = out[1] = out[2] = 0.0f;
    if (object != nullptr && s.mGetObjectPosition != nullptr) s.mGetObjectPosition(object, current, out);
}

// An angle in degrees brought into 0-359.
int32_t ValueWrap360(int32_t angle) {
    // The remainder keeps the sign of the angle, so a negative one needs a full turn added: -450
    // becomes -90, then 270.
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

// The unit of a selector offset o of a 100-id block: 160 + o, and 99 the
// first acting unit (the slot selector); `targetAt98` names the first
// target-list entry with 98.
int32_t SlotSelector(int32_t o, bool targetAt98) {
    if (o == 99) return 101;
    if (o == 98 && targetAt98) return 151;
    return 160 + o;
}

// The weapon kind of the unit of a target slot or of target-list entry 0
// (slot -1), passing the action only for skill 911.
int32_t TargetWeaponKind(clsScriptWork* work, int32_t slot, bool other) {
    if (work->Action == nullptr) return 0;
    const stcScriptServices& s = gScriptServices();
    const int32_t index = slot < 0 ? TargetIndex(work, 0) : SlotUnitIndex(work, slot);
    if (index < 0 || s.mGetBattleUnit == nullptr) return 0;
    // For any other skill the kind is asked with a null action, so it does not depend on the
    // action under way.
    const bool pass = s.mGetActionSkillId != nullptr && s.mGetActionSkillId(work->Action) == 911;
    return clsScriptWork::mGetWeaponKind(s.mGetBattleUnit(index), pass ? work->Action : nullptr, other);
}

// The split selector of a 100-id block: 0-50 the target slots (160 + o),
// 51-96 the ids o + 50 (acting units 0-9, then battle units 111-146), 98 the
// first target-list entry, 99 the first acting unit; 97 names the base
// field's current unit where the block allows it, else nothing (-1).
int32_t SplitSelector(int32_t o, bool currentUnit) {
    if (o <= 50) return 160 + o;
    // Offset 51 gives 101, 61 gives 111 and 96 gives 146.
    if (o <= 96) return o + 50;
    if (o == 97) return currentUnit ? 999 : -1;
    return o == 98 ? 151 : 101;
}

// A negative id, such as the -1 SplitSelector gives for offset 97, yields no record without being
// resolved.
const stcCharaRecord* SelectedRecord(clsScriptWork* work, int32_t id) {
    return id < 0 ? nullptr : ValueRecordOf(gResolveScriptUnit(id, work));
}

// The item in the attack weapon slot (or the other slot) of the unit a
// script unit id names, as the action strikes with it; null without one.
const stcItemWork* UnitWeapon(clsScriptWork* work, int32_t id, bool other) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr || s.mGetUnitWeapon == nullptr || s.mGetObjectUnitIndex == nullptr ||
        s.mGetBattleUnit == nullptr)
        return nullptr;
    const int32_t index = s.mGetObjectUnitIndex(gResolveScriptUnit(id, work));
    if (index < 0) return nullptr;
    const stcItemWork* item = s.mGetUnitWeapon(s.mGetBattleUnit(index), work->Action, other);
    // An item id of 0 marks an empty slot and is returned as null, so callers need only one test.
    return item != nullptr && item->itemId != 0 ? item : nullptr;
}

// A game-work byte by its offset in the saved image.
uint8_t GameWorkByte(size_t offset) { return reinterpret_cast<const uint8_t*>(&g_GameWork)[offset]; }
// Goes through raw bytes, so the offset need not be aligned, and the word is read as signed:
// 0xFFFF gives -1. The offset is tied to the layout of g_GameWork; a field added before it would
// shift what is read.
int16_t GameWorkWord(size_t offset) {
    return static_cast<int16_t>(Zant::Core::ReadU16(reinterpret_cast<const uint8_t*>(&g_GameWork) + offset));
}

}  // namespace

// Writes through value only when the id is handled. Ids 10000-10499, those above 64900, and
// unclaimed ones from 10700 to 59999 leave it as it was, so the caller must set a default first.
void clsScriptWork::mGetSystemValue(int32_t id, int16_t* value) {
    // An id that went through a signed 16-bit field arrives negative; the mask restores it, so
    // -5536 becomes 60000.
    const int32_t u = id & 0xFFFF;
    const stcScriptServices& s = gScriptServices();
    // Results are cut to 16 bits, so anything above 32767 comes out negative: 40000 reads as
    // -25536.
    auto put = [value](int32_t v) { *value = static_cast<int16_t>(v); };

    if (u < 10000) return put(gCheckGameFlag(u));
    if (u >= 10500 && u <= 10599) return put(Action != nullptr ? gCheckBattleFlag(u - 10500, Side) : 0);
    // A window onto game flags 3900-3999 (10600 - 6700 = 3900) that reads 0 when no action is
    // running.
    if (u >= 10600 && u <= 10699) return put(Action != nullptr ? gCheckGameFlag(u - 6700) : 0);
    if (u < 10500 || u > 64900) return;

    if (u == 60001) return put(s.mGetButtonPress != nullptr && s.mGetButtonPress(9) == 1 ? 1 : 0);
    if (u == 60003) return put(ValueHeld(-1) ? 1 : 0);
    if (u >= 60004 && u <= 60008) {
        static constexpr int32_t kButtons[5] = {6, 3, 2, 1, 0};
        return put(ValueHeld(kButtons[u - 60004]) ? 1 : 0);
    }
    if (u == 60201) return put(mGetRootFacingQuadrant());
    if (u == 60202) {
        const double yaw = s.mGetCameraYaw != nullptr ? s.mGetCameraYaw() : 0.0f;
        // The yaw is in radians and the root facing in degrees, so the yaw is converted before
        // they are added. With both at 0 the sum is 90, which gives quadrant 1.
        const int32_t angle = Script::gTruncToInt32(mGetRootFacing() + yaw * 180.0 / kScriptPi + 90.0);
        return put((ValueWrap360(angle) / 90) & 3);
    }
    if (u == 60210) {
        ChrAnmObj* unit = gResolveScriptUnit(101, this);
        if (unit == nullptr || s.mGetObjectFacing == nullptr) return put(0);
        // Adding 45 rounds to the nearest quarter turn instead of down, and the mask folds the top
        // of the circle back: 350 gives 395 / 90 = 4, then 0.
        return put(((ValueWrap360(s.mGetObjectFacing(unit)) + 45) / 90) & 3);
    }
    if (u == 60300 || u == 60301) return put(mGetWeaponKind(mGetActorUnit(0), Action, u == 60301));
    if (u >= 60400 && u <= 60431) return put(SlotUnitIndex(this, u - 60400) >= 0 ? 1 : 0);
    if (u == 60500) {
        const int32_t actor = ActorIndex(this, 0);
        // Needs both an acting unit in the action and that unit's entry among the participants.
        return put(actor >= 0 && mFindParticipant(mGetActorUnit(0)) >= 0 ? 1 : 0);
    }
    if (u >= 60710 && u <= 60712) {
        float angles[3] = {0.0f, 0.0f, 0.0f};
        if (s.mGetCameraAngles != nullptr) s.mGetCameraAngles(angles);
        return put(Script::gTruncToInt32(-static_cast<double>(angles[u - 60710]) * 180.0 / kScriptPi));
    }
    if (u >= 61000 && u <= 61099) {
        const int32_t o = u - 61000;
        return put(gIsAtBaseHeight(gResolveScriptActor(o == 99 ? 101 : 160 + o, this)));
    }
    if (u >= 61200 && u <= 61299) {
        ChrAnmObj* a = gResolveScriptActor(160 + (u - 61200), this);
        ChrAnmObj* b = gResolveScriptActor(101, this);
        if (a == nullptr || b == nullptr) return put(0);
        float p1[3], p2[3];
        ValuePositionOf(a, false, p1);
        ValuePositionOf(b, false, p2);
        // Distance in 12-unit cells, as the sum of the steps along z and x. Each coordinate is cut
        // to a whole cell before subtracting, so x of 11 and 13 are one cell apart while 1 and 11
        // are none. The negative divisor flips both signs alike and leaves the distance unchanged.
        const int32_t dz = std::abs(static_cast<int32_t>(p1[2] / -12.0f) - static_cast<int32_t>(p2[2] / -12.0f));
        const int32_t dx = std::abs(static_cast<int32_t>(p1[0] / -12.0f) - static_cast<int32_t>(p2[0] / -12.0f));
        return put(dz + dx);
    }
    if (u >= 61300 && u <= 61315) return put(TargetWeaponKind(this, u - 61300, false));
    if (u == 61349) return put(TargetWeaponKind(this, -1, false));
    if (u >= 61350 && u <= 61365) return put(TargetWeaponKind(this, u - 61350, true));
    if (u == 61399) return put(TargetWeaponKind(this, -1, true));
    if (u >= 61400 && u <= 61499) {
        const int32_t o = u - 61400;
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(o == 99 ? 101 : 160 + o, this));
        // The byte is tested as signed, so 0 to 127 gives 1 while 128 to 255, or no record, gives
        // 0.
        return put(record != nullptr && static_cast<int8_t>(record->byte4439) >= 0 ? 1 : 0);
    }
    if (u >= 61650 && u <= 61699) {
        const int32_t o = u - 61650;
        // This block has only 50 ids, so the two special selectors sit at offsets 48 and 49
        // instead of 98 and 99.
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(o == 49 ? 101 : (o == 48 ? 151 : 160 + o), this));
        return put(record != nullptr ? record->classId : 0);
    }
    if (u >= 61700 && u <= 61799) {
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(SlotSelector(u - 61700, false), this));
        return put(record != nullptr && record->classId == gGetLeaderClassId() ? 1 : 0);
    }
    if ((u >= 63000 && u <= 63010) || (u >= 63100 && u <= 63110) || (u >= 63200 && u <= 63210))
        return put(g_UnitPlacementList.mCoords[u % 100][(u - 63000) / 100]);
    if (u == 63400) return put(g_UnitPlacementList.mCount);
    // The part id the battle set-up stored for the ship slot that the pirate
    // ship's first (62400) or second (62401) byte holds: that slot's ship id.
    if (u == 62400 || u == 62401) return put(g_PirateShip.mGetSideShipId(g_PirateShip.mSideModel[u - 62400]));
    // The attack-area cell test for unit 101 and the action's skill, turned
    // by the root's facing; the cell index is the id's offset in the block.
    if (u >= 62500 && u <= 62599) {
        const int32_t skill = Action != nullptr && s.mGetActionSkillId != nullptr ? s.mGetActionSkillId(Action) : 0;
        return put(gIsSkillAreaCellFree(gResolveScriptUnit(101, this), skill, u - 62500, mGetRootFacing()) ? 1 : 0);
    }
    // 405 is 45 for rounding plus a full turn, which keeps the sum from going negative for facings
    // down to -405: -90 gives 315 / 90 = 3.
    if (u == 62600) return put(((mGetRootFacing() + 405) / 90) & 3);
    if (u == 62801) return put(gGetOption(31) == 1 ? 1 : 0);
    if (u == 64000) {
        ChrAnmObj* unit = gResolveScriptUnit(101, this);
        if (unit == nullptr || Action == nullptr || s.mGetActionPoint == nullptr) return put(0);
        int32_t point[2];
        s.mGetActionPoint(Action, point);
        float at[3];
        ValuePositionOf(unit, false, at);
        // The same cell distance as 61200-61299, here from the action's point, whose entry 1 pairs
        // with z and entry 0 with x. A point at 30 lies in cell 2, so a unit at 11 is two cells
        // away on that axis.
        return put(std::abs(point[1] / 12 - static_cast<int32_t>(at[2] / 12.0f)) +
                   std::abs(point[0] / 12 - static_cast<int32_t>(at[0] / 12.0f)));
    }
    if (u >= 64500 && u <= 64599) {
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(101 + (u - 64500), this));
        return put(record != nullptr ? record->mCountEquipment() : 0);
    }
    if (u >= 64600 && u <= 64699) {
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(101 + (u - 64600), this));
        return put(record != nullptr ? record->mGetWeaponPairIndex() : 0);
    }
    if (u == 60205) {
        const stcCharaRecord* record = ValueRecordOf(gResolveScriptUnit(101, this));
        return put(record != nullptr ? static_cast<int8_t>(record->variant) : 0);
    }
    if (u == 64805) {
        // The count comes from the saved game, so it is clamped to 0-64 before it bounds the loop
        // over the roster.
        const int32_t count = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
        for (int32_t i = 0; i < count; ++i) {
            if (g_GameWork.roster[i].classId == gGetLeaderClassId()) return put(g_GameWork.roster[i].modelVariant);
        }
        return put(0);
    }
    if (u == 60100) return put(script.ChoiceIndex);
    if (u == 60303 || u == 60304) {
        const stcItemWork* item = UnitWeapon(this, 101, u == 60304);
        return put(item != nullptr && item->mIsCategory4Low() ? 1 : 0);
    }
    if (u == 60310 || u == 60311) {
        const stcItemWork* item = UnitWeapon(this, 101, u == 60311);
        return put(item != nullptr ? item->mGetTableFlag() : 0);
    }
    if (u == 60320 || u == 60321) {
        const stcItemWork* item = UnitWeapon(this, 101, u == 60321);
        return put(item != nullptr ? item->mGetItemId() : 0);
    }
    if (u == 60600) return put(GameWorkWord(1505506));
    if (u == 60700) {
        const int32_t distance = g_GameWork.g_CameraDistance;
        // The camera distance becomes a step number: 800 gives 0, 1300 gives 1, and any other
        // distance gives 2.
        return put(distance == 800 ? 0 : (distance == 1300 ? 1 : 2));
    }
    if (u >= 60800 && u <= 60899) {
        const stcCharaRecord* record = SelectedRecord(this, SplitSelector(u - 60800, false));
        if (record == nullptr) return put(-1);
        // Tested before the class row, so a record with merged members reads 10 whatever its
        // class. Here -1 stands for no record or no row, since 0 is a possible row value.
        if (record->merge.memberCount != 0) return put(10);
        const uint8_t* row = record->mGetClassRow();
        return put(row != nullptr ? row[664] : -1);
    }
    if (u >= 61100 && u <= 61199) {
        const int32_t o = u - 61100;
        // Offset 99 names the first target-list entry here, not the first acting unit as in
        // 61000-61099 and 61400-61499.
        const stcCharaRecord* record = SelectedRecord(this, o == 99 ? 151 : 160 + o);
        return put(record != nullptr && record->equip[0].itemId != 0 && record->equip[0].kind == 6 ? 1 : 0);
    }
    if (u == 61500) return put(g_GameWork.currentMap.mapId);
    if (u == 61560) return put(g_GameWork.currentMap.value48);
    if (u >= 61800 && u <= 61899) {
        const stcCharaRecord* record = SelectedRecord(this, SplitSelector(u - 61800, false));
        if (record == nullptr) return put(0);
        // A class outside the unlock table is reported by family, so family 12 reads as 120.
        return put(gIsClassInUnlockTable(record->classId) ? record->classId : 10 * record->classFamily);
    }
    if (u >= 62100 && u <= 62199) {
        const stcCharaRecord* record = SelectedRecord(this, SplitSelector(u - 62100, false));
        if (record == nullptr) return put(0);
        // Classes 430 and 420 have fixed answers, which must come before the row lookup or the
        // row's own word would be returned.
        if (record->classId == 430) return put(50);
        if (record->classId == 420) return put(2120);
        const uint8_t* row = record->mGetClassRow();
        return put(row != nullptr ? Zant::Core::ReadU16(row + 406) : 0);
    }
    if (u == 62700) {
        const stcItemWork* item = UnitWeapon(this, 101, false);
        return put(item != nullptr ? reinterpret_cast<const uint8_t*>(item)[210] : -1);
    }
    if (u == 62800) {
        if (gCheckGameFlag(1380) != 0 || gCheckGameFlag(1300) != 0) return put(0);
        // The tens digit of the map id: 30125 / 10 is 3012, which leaves 2. Either flag above
        // forces 0.
        return put((g_GameWork.currentMap.mapId / 10) % 10);
    }
    if (u == 64800) return put(GameWorkByte(1505520));
    if (u == 64802) return put(GameWorkByte(1505519) == 2 ? 1 : 0);
    // Asked only after the ids above have failed to match, so it cannot override them. A true
    // return ends the lookup with whatever it left in value; false falls through to the default
    // below.
    if (s.mGetUpperSystemValue != nullptr && s.mGetUpperSystemValue(this, u, value)) return;
    // The values of the battle flow and the crews that are not kept yet read
    // 0, as every other id from 60000 up does.
    if (u >= 60000) return put(0);
}

// Reads an operand as a whole number multiplied by scale, trying the script variables before the
// system values.
int32_t clsScriptWork::mReadValueOperand(int32_t id, int32_t scale) {
    float v = 0.0f;
    if (mGetVariable(static_cast<int16_t>(id), &v)) {
        // A variable is scaled before truncation, so its fraction counts: 2.5 with scale 10 gives
        // 25, where truncating first would give 20.
        return Script::gTruncToInt32(static_cast<double>(v) * static_cast<double>(scale));
    }
    // Must start at 0, because mGetSystemValue leaves it untouched for ids it does not handle.
    int16_t system = 0;
    mGetSystemValue(id, &system);
    return static_cast<int32_t>(system) * scale;
}
