// The half of the system group that changes the party, single characters and
// battle units and gives items and money.

#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/tutorial.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/script/system/system_common.h"
#include "game/rt560e/game/script/system/system_party.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/field/field_walk.h"

namespace Script {

using namespace SystemCommon;

namespace SystemParty {

// The two item lists share 1063 places. With 1000 and 60 entries held, 3 are free: a count of 3
// puts flag 1586 to 0, a count of 4 puts it to 1.
void TestItemSpace(int32_t count) {
    const int32_t free = 1063 - gGetItemListCount(0) - gGetItemListCount(1);
    gPutGameFlag(1586, free < count ? 1 : 0);
}

// One more unit may be deployed, up to g_DeployLimit; a count already at the limit stays there.
void RaiseDeployable() {
    const int32_t count = gGetDeployableCount() + 1;
    gSetDeployableCount(count < g_DeployLimit ? count : g_DeployLimit);
}

namespace {

// The first record of the class among the departed members (roster slots
// 64 - departed .. 63) and among the reserve (second-list slots 64 - reserve
// .. 63); -1 where none has it.
void FindReturning(int32_t classId, int32_t* departedSlot, int32_t* reserveSlot) {
    *departedSlot = -1;
    *reserveSlot = -1;
    // With 3 departed members the walk covers slots 61 to 63; with none it starts at 64 and does
    // not run.
    for (int32_t s = 64 - gRosterDepartedCount(); s < 64; ++s) {
        if (g_GameWork.roster[s].classId == classId) {
            *departedSlot = s;
            break;
        }
    }
    for (int32_t s = 64 - gRosterReserveCount(); s < 64; ++s) {
        if (g_GameWork.charas2[s].classId == classId) {
            *reserveSlot = s;
            break;
        }
    }
}

}  // namespace

// A class found both among the departed members and in the reserve brings
// back the departed one, from its own slot.
bool Join(int32_t classId, int32_t level, int32_t points, const int16_t* items) {
    int32_t departed = 0;
    int32_t reserve = 0;
    FindReturning(classId, &departed, &reserve);
    if (departed >= 0) {
        // The deployable count rises only when the return succeeded; a return from the reserve
        // below leaves it alone.
        if (gRosterReturnMember(departed, 0) >= 0) RaiseDeployable();
    } else if (reserve >= 0) {
        gRosterReturnMember(reserve, 1);
    } else {
        // Only a class found in neither list gets a new record. A null items pointer marks the
        // plain join, whose level is taken as given; with items the level is scaled by progress.
        stcCharaRecord* record = gAddRosterCharacterFromClass(
            static_cast<uint16_t>(classId), items != nullptr ? gScaleLevelByProgress(level) : level);
        // Leaves before the snapshot is saved. The command handlers drop the result, so flag 3 is
        // what tells of the failure.
        if (record == nullptr) {
            gSetGameFlag(3);
            return false;
        }
        if (items != nullptr) {
            record->mAddPoints(static_cast<int64_t>(gScaleLevelByProgress(points)), 1.0f);
            for (int32_t s = 0; s < 4; ++s) {
                record->equip[s].mCreate(static_cast<uint16_t>(gAdjustLevelCodeByProgress(items[s])), 0, 0);
            }
            // The encyclopedia hook is a pointer that may be unset, and equipment slots with item
            // id 0 are not registered.
            if (g_RegisterItemInEncyclopedia != nullptr) {
                for (const stcItemWork& item : record->equip) {
                    if (item.itemId != 0) g_RegisterItemInEncyclopedia(&item);
                }
            }
        }
        // Runs after the points and equipment are in place, and before stat[0] and stat[1] are
        // copied into hp and sp, so the new character starts full on the recalculated values.
        gRecalcCharacter(record, 0, 0);
        if (items != nullptr) {
            record->hp = record->stat[0];
            record->sp = record->stat[1];
        }
        RaiseDeployable();
    }
    gSavePartySnapshot(gGetPartySnapshot(), &g_GameWork);
    return true;
}

// Switching off stores 0 whatever value says. The rebuild comes last, once the switch and the
// alpha hold their new state.
void SetCellMarkers(bool on, uint8_t value) {
    g_CellMarkerSwitch = on ? value : 0;
    gSetCellMarkerAlpha(on ? 80 : 0);
    gRebuildCellMarkers();
}

// The four flags are rewritten on each call, so a falling count also clears them. A count of 0
// clears all four. A system call lowers the bar for flag 1954 from 25 to 15: with 20 items it then
// has both 1957 and 1954 set, while the script command sets 1957 alone.
void CountKind25Items(bool systemCall) {
    const int32_t n = gUpdateItemOwnedFlags();
    gPutGameFlag(1955, n >= 1 && n <= 4 ? 1 : 0);
    gPutGameFlag(1956, n >= 5 && n <= 14 ? 1 : 0);
    gPutGameFlag(1957, n >= 15 && n <= 24 ? 1 : 0);
    gPutGameFlag(1954, n >= 25 || (systemCall && n >= 15) ? 1 : 0);
    // The ship-part completion check.
    if (gCheckGameFlag(1954) != 0 && gCheckGameFlag(3220) != 0) gSetGameFlag(2060);
}

// Hp is filled to the modified maximum, sp to the plain stat[1]. A class not in the roster changes
// nothing.
void ClassHpSpFull(int32_t classId, bool sp) {
    stcCharaRecord* record = gFindRosterCharacterByClass(static_cast<uint16_t>(classId));
    if (record == nullptr) return;
    record->hp = record->mGetModifiedMaxHp();
    if (sp) record->sp = record->stat[1];
}

}  // namespace SystemParty

namespace SystemHandlers {

using namespace SystemParty;

int32_t LiftUnit(D*, C* context, short actorA, short actorB) {
    clsCharacter* lifter = UnitOfActor(actorA, context->mWork);
    clsCharacter* lifted = UnitOfActor(actorB, context->mWork);
    if (lifter == nullptr || lifted == nullptr) return 1;
    // Room for every battle unit, as the tower walk may list that many.
    int32_t tower[kBattleUnitCount];
    // The count comes negated when the tower ends on a unit of another side.
    int32_t count = gGetUnitTower(lifter, tower);
    // A count of -3 becomes 3, so tower[2], the last unit listed, does the lifting in place of the
    // unit the script named. With a count of 0 the named unit lifts.
    if (count < 0) count = -count;
    if (count > 0 && count <= kBattleUnitCount) {
        clsCharacter* top = gGetBattleUnit(tower[count - 1]);
        if (top != nullptr) lifter = top;
    }
    lifter->mLiftUnit(lifted);
    return 1;
}

int32_t RelinkTower(D*, C* context, short actor) {
    clsCharacter* unit = UnitOfActor(actor, context->mWork);
    if (unit != nullptr) gRelinkTower(unit);
    return 1;
}

int32_t Pay(D*, C*, int amount) {
    // A negative amount is a cost. With 500 money, -600 sets flag 0 and takes nothing, while -500
    // clears the flag and leaves 0. Widening to 64 bits before negating keeps the lowest int from
    // overflowing.
    if (amount < 0 && g_GameWork.money < -static_cast<int64_t>(amount)) {
        gSetGameFlag(0);
        return 1;
    }
    gClearGameFlag(0);
    g_GameWork.mAddMoney(amount);
    return 1;
}

int32_t SetMoney(D*, C*, int value) {
    g_GameWork.mSetMoney(value);
    return 1;
}

namespace {

// Zero and up map to 1000 and up, negatives to 0 and up: 5 gives 1005, -1 gives 0, -3 gives 2.
int32_t QualityOf(int32_t q) { return q >= 0 ? q + 1000 : ~q; }

}  // namespace

int32_t GiveItemQuiet(D*, C*, short item, signed char quality) {
    stcItemWork record;
    int32_t created = 0;
    const ItemPlace place = CreateAndInsert(&record, item, QualityOf(quality), &created);
    // Flag 2 is only ever set here, not cleared on success, so an earlier failure stays visible.
    if (created < 0 || place == ItemPlace::kNowhere) gSetGameFlag(2);
    return 1;
}

// Nothing is inserted and nothing shown for an item that cannot be created.
int32_t GiveItem(D*, C*, short item, short quality, signed char) {
    stcItemWork record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (record.mCreate(static_cast<uint16_t>(item), QualityOf(quality), 0) < 0) return 1;
    const int32_t bag = gInsertItem(0, &record);
    // The second list is tried only when the first refuses the item, so it is never inserted
    // twice.
    const int32_t warehouse = bag >= 0 ? -1 : gInsertItem(1, &record);
    // The popup is shown even when neither list took the item, then with text 50163 and sound 4.
    // Unlike the quiet command, flag 2 is not touched.
    const uint32_t text = bag >= 0 ? 10261 : warehouse >= 0 ? 10262 : 50163;
    gPlaySe(bag >= 0 || warehouse >= 0 ? 15 : 4);
    ItemPopup(164, 90, g_UiColorBlue, FixedText(text), &record, 0);
    return 1;
}

int32_t TestItemSpace(D*, C*, signed char count) {
    // The qualifier is needed: the handler of the same name hides the helper brought in by the
    // using directive.
    SystemParty::TestItemSpace(count);
    return 1;
}

int32_t SaveParty(D*, C*) {
    gSavePartySnapshot(gGetPartySnapshot(), &g_GameWork);
    return 1;
}

int32_t RestoreParty(D*, C*) {
    // Join saves to the same snapshot, so a join made after SaveParty moves the point this goes
    // back to.
    gRestorePartySnapshot(gGetPartySnapshot(), &g_GameWork);
    return 1;
}

int32_t PartyJoin(D*, C*, short classKey, short level) {
    // A negative key removes instead of adding: -25 dismisses class 25. Both lists are searched,
    // so a member and a guest of that class leave in one call, at most one from each.
    if (classKey < 0) {
        const int32_t classId = -static_cast<int32_t>(classKey);
        for (int32_t i = 0; i < gRosterActiveCount(); ++i) {
            if (g_GameWork.roster[i].classId == classId) {
                gRosterDismissMember(i, 0);
                break;
            }
        }
        for (int32_t i = 0; i < gRosterGuestCount(); ++i) {
            if (g_GameWork.charas2[i].classId == classId) {
                gRosterDismissMember(i, 1);
                break;
            }
        }
        return 1;
    }
    Join(classKey, level, 0, nullptr);
    return 1;
}

int32_t PartyJoinEquipped(D*, C*, short classId, short level, int points, short item0, short item1, short item2,
                          short item3) {
    const int16_t items[4] = {item0, item1, item2, item3};
    // Level, points and items count only for a newly created character; one who returns from the
    // departed or the reserve keeps the record it had.
    Join(classId, level, points, items);
    return 1;
}

int32_t UnlockClass(D*, C*, short classId) {
    gUnlockListedClass(classId, 0, 0);
    return 1;
}

// Stops at the first match, members before guests, so a guest of the same class stays when a
// member leaves. The layout flags are updated only for a member.
int32_t PartyLeave(D*, C*, short classId) {
    for (int32_t i = 0; i < gRosterActiveCount(); ++i) {
        if (g_GameWork.roster[i].classId == classId) {
            gRosterDismissMember(i, 0);
            gUpdateLayoutFlags();
            return 1;
        }
    }
    for (int32_t i = 0; i < gRosterGuestCount(); ++i) {
        if (g_GameWork.charas2[i].classId == classId) {
            gRosterDismissMember(i, 1);
            return 1;
        }
    }
    return 1;
}

int32_t UnitTalkScript(D*, C*, short unit, UInt24 script, signed char mode) {
    // The index comes straight from the script, so it is checked before it reaches the array.
    if (unit < 0 || unit >= kBattleUnitCount) return 1;
    g_BattleUnits[unit].mSetTalkScript(script.mValue(), mode);
    return 1;
}

int32_t UnitFieldValue(D*, C*, short unit, short value) {
    if (unit < 0 || unit >= kBattleUnitCount) return 1;
    g_UnitFieldWalkValues[unit] = value;
    return 1;
}

int32_t AllMarkers(D*, C*, signed char show) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter* unit = gGetBattleUnit(i);
        if (unit == nullptr || !unit->mIsActive()) continue;
        unit->mMarkersShown = show != 0 ? 1 : 0;
        unit->mShowMarkers(show != 0);
    }
    return 1;
}

int32_t CellMarkers(D*, C*, signed char on) {
    SystemParty::SetCellMarkers(on != 0, g_CellMarkerSetting);
    return 1;
}

int32_t FieldLock(D*, C*, signed char value) {
    // The mask is the complement of the value: 0 gives all bits set, 1 clears only bit 0, and -1
    // gives 0.
    g_FieldLockMask = ~static_cast<int32_t>(value);
    return 1;
}

int32_t CountKind25Items(D*, C*) {
    SystemParty::CountKind25Items(false);
    return 1;
}

int32_t WorldmapTutorialStart(D*, C*) {
    // The tutorial is set up only when the save reports success, since the end command restores
    // from it.
    if (gTutorialWorldmapSave()) gTutorialWorldmapSetup();
    return 1;
}

int32_t WorldmapTutorialEnd(D*, C*) {
    gTutorialWorldmapRestore();
    // The field's return stack and state: the base back to its walk.
    gResetBaseFieldToWalk();
    return 1;
}

int32_t FieldPush220(D*, C*) {
    // The current return state saved, the torture entry made current.
    gPushBaseFieldMode(kBaseModeTortureEntry);
    return 1;
}

int32_t TutorialSaveChara(D*, C*) {
    gTutorialSaveChara();
    return 1;
}

int32_t TutorialRestoreChara(D*, C*) {
    gTutorialRestoreChara();
    return 1;
}

int32_t TutorialParty(D*, C*) {
    gTutorialSetupParty();
    return 1;
}

int32_t TutorialPartyEnd(D*, C*) {
    gTutorialRestoreParty();
    return 1;
}

int32_t RebuildClass370(D*, C*, short level) {
    stcCharaRecord* record = gFindRosterCharacterByClass(370);
    if (record == nullptr) return 1;
    // The record is rebuilt in place, so a copy is needed to carry over the four equipment slots,
    // the character number and the points. Whatever else the creation writes is left as it made
    // it.
    stcCharaRecord* kept = new stcCharaRecord(*record);
    if (kept == nullptr) return 1;
    gCreateCharaFromClass(record, 370, level, 0);
    for (int32_t s = 0; s < 4; ++s) record->equip[s] = kept->equip[s];
    record->charaNumber = kept->charaNumber;
    record->points = kept->points;
    delete kept;
    return 1;
}

int32_t ClassHpFull(D*, C*, short classId) {
    SystemParty::ClassHpSpFull(classId, false);
    return 1;
}

int32_t ClassSlot(D*, C*, short classId, signed char index, short value) {
    stcCharaRecord* record = gFindRosterCharacterByClass(static_cast<uint16_t>(classId));
    // The cast turns a negative index into a large one (-1 becomes 255), so a single comparison
    // keeps it within 0 to 5.
    if (record == nullptr || static_cast<uint8_t>(index) > 5) return 1;
    record->equippedPassive[static_cast<uint8_t>(index)] = static_cast<uint16_t>(value);
    return 1;
}

int32_t ClassAddStat(D*, C*, short classId, signed char stat, int delta) {
    stcCharaRecord* record = gFindRosterCharacterByClass(static_cast<uint16_t>(classId));
    if (record == nullptr || static_cast<uint8_t>(stat) > 7) return 1;
    // Stats 0 to 7 are stored at stat[8] to stat[15], so stat 2 changes stat[10]. The sum is made
    // in 64 bits and then clamped: 99999990 plus 50 ends at 99999999, and a drop below zero ends
    // at 0.
    int64_t& base = record->stat[8 + static_cast<uint8_t>(stat)];
    base += delta;
    if (base < 0) base = 0;
    if (base > 99999999) base = 99999999;
    // Needed after the base value changes so that the values worked out from it follow.
    gRecalcCharacter(record, 0, 0);
    return 1;
}

int32_t ClassHpSpFull(D*, C*, short classId) {
    SystemParty::ClassHpSpFull(classId, true);
    return 1;
}

}  // namespace SystemHandlers
}  // namespace Script
