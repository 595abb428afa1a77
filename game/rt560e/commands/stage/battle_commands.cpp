// Group 0x72: what a battle action's script does at the moments of its
// animation: damage popups whose parts add up to the whole, the hit, unit
// combinations and all mirror switches at once.

#include <cstdint>
#include <initializer_list>

#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_command_list.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_selector.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/commands/stage/battle_hit.h"
#include "game/rt560e/commands/stage/stage_handlers.h"
#include "game/rt560e/kit/system/sound_front_end.h"

int64_t g_ActionDamageTotal = 0;
int64_t g_ActionDamagePrevTotal = 0;
int32_t g_ActionDamageTimers[2] = {};
void (*g_ScriptNoticeRowHook)(const char* text) = nullptr;

namespace Script {
namespace StageHandlers {

namespace {

// BatPopups passes over every target of this skill: no popup, no shown percent and nothing added
// to the damage total.
constexpr int32_t kNoPopupSkill = 13212;

// Without an installed hook the message is dropped, but the callers still raise the action's
// counter as if it had been shown.
void BatNotice(uint32_t message) {
    if (g_ScriptNoticeRowHook != nullptr) g_ScriptNoticeRowHook(gGetText(message));
}

// The battle unit an iterated object is; null for any other object.
clsCharacter* BatUnitOf(ChrAnmObj* object) {
    if (object == nullptr) return nullptr;
    for (clsCharacter& unit : g_BattleUnits) {
        // The unit is cast to its base before the comparison, so the addresses match even where
        // the base does not lie at the start of the unit.
        if (static_cast<ChrAnmObj*>(&unit) == object) return &unit;
    }
    return nullptr;
}

void BatNoticeSound() { gPlaySeById(417, g_DefaultSeVolume / 2, 35000, 0); }

// Neither index is checked. Callers pass a target position that was found to be 0 or more, and
// entries up to 63 are read in this code.
int32_t BatEntry(const stcBattleAction* a, int32_t t, int32_t e) { return a->mStatusAmount[t].amount[e]; }

bool BatAnyNonZero(const stcBattleAction* a, int32_t t, int32_t first, int32_t last) {
    for (int32_t e = first; e <= last; ++e) {
        if (BatEntry(a, t, e) != 0) return true;
    }
    return false;
}

bool BatAnyAbove(const stcBattleAction* a, int32_t t, int32_t first, int32_t last) {
    for (int32_t e = first; e <= last; ++e) {
        if (BatEntry(a, t, e) > 0) return true;
    }
    return false;
}

// The status popups of target position t, one each, 20 frames apart.
void BatStatusPopups(const stcBattleAction* a, int32_t t, bool heal, const float pos[4], const clsCharacter* unit) {
    // Entries 8 to 16 and entries 23 to 28 each run on a delay of their own, so popups of the two
    // groups can share a frame. On a damage hit, entries 9 and 12 come at 20 and 40, and entry 24
    // also at 20. A heal starts only the first group later, at 40.
    int32_t delay = heal ? 40 : 20;
    for (int32_t e = 8; e <= 16; ++e) {
        const int32_t v = BatEntry(a, t, e);
        if (v == 0) continue;
        // The sign of the entry picks the popup kind, and e - 6 turns entries 8 to 16 into numbers
        // 2 to 10.
        gPopDamageNumber(v > 0 ? 5 : 6, e - 6, pos, delay, unit);
        delay += 20;
    }
    int32_t statDelay = 20, statCount = 0;
    for (int32_t e = 23; e <= 28; ++e) {
        const int32_t v = BatEntry(a, t, e);
        if (v == 0) continue;
        gPopDamageNumber(v > 0 ? 8 : 9, e - 23, pos, statDelay, unit);
        statDelay += 20;
        ++statCount;
    }
    // Comes together with the last popup of the second group: after two of them (20 and 40) the
    // delay is 40, after none it is 0.
    if (!heal && BatEntry(a, t, 46) > 0) gPopDamageNumber(11, 46, pos, 20 * statCount, unit);
    // From here on it is about effect-only skills, which get popup kind 2, the one a miss also
    // shows, when no entry that counts has changed. Entries 1 to 5 and 50 to 63 count only above
    // 0, the others when they are not 0.
    if (!g_MagicDat.mIsEffectOnlySkill(static_cast<uint16_t>(a->mSkillId))) return;
    bool changed = BatEntry(a, t, 35) != 0 || BatAnyAbove(a, t, 1, 5) || BatAnyAbove(a, t, 50, 63);
    for (int32_t e : {32, 33, 39, 40, 41, 47}) changed = changed || BatEntry(a, t, e) != 0;
    if (heal) {
        changed = changed || BatAnyNonZero(a, t, 8, 16) || BatAnyNonZero(a, t, 23, 28) ||
                  (a->mSkillId == 3031 && a->mRuleWordC > 0);
    } else {
        // Damage looks at the whole run 8 to 28, while a heal leaves out entries 17 to 22.
        changed = changed || BatAnyNonZero(a, t, 8, 28);
    }
    if (!changed) gPopDamageNumber(2, 0, pos, 0, unit);
}

void BatSpecialNotice(stcBattleAction* a, int32_t t) {
    const int32_t code = a->mSpecialSkill[t];
    // The counter is also raised by the notices in BatPopupFor, so a notice shown earlier in the
    // action keeps this one and its sound away.
    if (code == 0 || a->mScriptCounter != 0) return;
    uint32_t message = 0;
    switch (code) {
        case 264: message = 80341; break;
        case 321: case 322: message = 80342; break;
        case 364: message = 80343; break;
        default: break;
    }
    if (message != 0) {
        BatNotice(message);
        ++a->mScriptCounter;
    }
    // Also reached by a code that has no message: it plays the sound and leaves the counter at 0.
    BatNoticeSound();
}

// One popup step for the unit at target position t with `percent` more of
// its damage.
void BatPopupFor(clsScriptWork* work, stcBattleAction* a, const clsCharacter* actor, clsCharacter* unit, int32_t t,
                 int32_t percent, const float pos[4]) {
    // The division drops the fraction, and the step that reaches 100 percent makes up for it. A
    // result of 101 shown in steps of 30, 30 and 40 gives 30, 30 and 101 - 60 = 41, so the popups
    // add up to the result.
    int64_t share = a->mResult[t] * percent / 100;
    if (a->mShownPercent[t] + percent < 100) {
        a->mShownValue[t] += share;
        a->mShownPercent[t] = static_cast<int8_t>(a->mShownPercent[t] + percent);
    } else {
        // Once the target stands at 100 percent, a further step comes here again and its share is
        // 0.
        share = a->mResult[t] - a->mShownValue[t];
        a->mShownValue[t] = a->mResult[t];
        a->mShownPercent[t] = 100;
    }
    // Read before the count is raised at the end, so the status popups and the special notice come
    // only with a target's first popup.
    const bool first = work->TargetMarks[t] == 0;
    // A negative share is healing. It stays out of the damage totals, the timers and the play
    // records.
    if (share < 0) {
        gPopDamageNumber(unit->mHasAreaEffect42() ? 4 : 1, share, pos, 0, unit);
        if (first) BatStatusPopups(a, t, true, pos, unit);
    } else {
        // The order decides which popup wins: a miss first, then mResultFlagB, which shows its
        // number even when mRuleByte is set. With mRuleByte set and no flag there is no number,
        // yet the share still counts in the totals below.
        if (a->mHitKind[t] == 0) {
            gPopDamageNumber(2, 0, pos, 0, unit);
        } else if (a->mResultFlagB[t] != 0) {
            gPopDamageNumber(3, share, pos, 0, unit);
        } else if (a->mRuleByte == 0) {
            gPopDamageNumber(unit->mHasAreaEffect42() ? 10 : 0, share, pos, 0, unit);
        }
        if (first) {
            BatStatusPopups(a, t, false, pos, unit);
            if (a->mRuleByte == 0) BatSpecialNotice(a, t);
        }
        // While mScriptMark is set, no further target brings up either notice. Hit kind 2 goes
        // before mResultFlagA, and only the latter plays the sound.
        if (a->mScriptMark == 0) {
            if (a->mHitKind[t] == 2) {
                BatNotice(80344);
                ++a->mScriptCounter;
                a->mScriptMark = 1;
            } else if (a->mResultFlagA[t] != 0) {
                BatNotice(80345);
                ++a->mScriptCounter;
                BatNoticeSound();
                a->mScriptMark = 1;
            }
        }
        // A miss shows 0 and adds 0, whatever its result holds.
        if (a->mHitKind[t] == 0) share = 0;
        // Copied before the addition, so the difference between the two totals is the share of
        // this popup.
        g_ActionDamagePrevTotal = g_ActionDamageTotal;
        g_ActionDamageTotal += share;
        g_ActionDamageTimers[0] = g_ActionDamageTimers[1] = 10;
        // Only an actor whose record has origin 0 sets play records. The hit record is given the
        // share of this one popup, not the target's whole result.
        if (actor->mRecord != nullptr && actor->mRecord->origin == 0) {
            gRecordMaxHitDamage(share);
            gRecordMaxDamageTotal(g_ActionDamageTotal);
        }
    }
    // Stops at 255. Only the value 0 has a meaning in this function: no popup yet.
    if (work->TargetMarks[t] < 255) ++work->TargetMarks[t];
}

// The acting unit when the popups may show: it exists, the work has a
// battle action and the unit is not defeated.
clsCharacter* BatPopupActor(const clsScriptWork* work) {
    clsCharacter* actor = work->mGetActorUnit(0);
    if (actor == nullptr || work->Action == nullptr) return nullptr;
    // An actor without a record passes this test.
    if (actor->mRecord != nullptr && gGetCharacterLifeState(actor->mRecord) == 2) return nullptr;
    return actor;
}

void BatPopups(clsScriptWork* work, int32_t selector, int32_t target, int32_t percent) {
    const clsCharacter* actor = BatPopupActor(work);
    if (actor == nullptr) return;
    stcBattleAction* a = work->Action;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The place comes from target and the units from selector, so a popup need not stand at the
    // unit it belongs to.
    const stcSelPositionTarget place(selector, work, target + 10000, zero);
    clsScriptCharaIterator it(selector, work, eScriptResolver::kUnits);
    stcScriptCharaCursor cursor;
    for (it.mBegin(&cursor); cursor.mIterator != nullptr; it.mNext(&cursor)) {
        clsCharacter* unit = BatUnitOf(cursor.mObject);
        if (unit == nullptr) continue;
        const int32_t t = work->mFindParticipant(unit);
        // t indexes the action's per-target arrays, so a unit that takes no part in the action
        // must be left out here.
        if (t < 0 || a->mSkillId == kNoPopupSkill) continue;
        float pos[4];
        place.mPositionFor(cursor.mObject, pos);
        pos[3] = 1.0f;
        BatPopupFor(work, a, actor, unit, t, percent, pos);
    }
}

// Calls the switch command's own handler, as a script running it would.
void BatRunSwitch(D* d, C* c, int32_t opcode, signed char on) {
    using Form = clsTypedCommandForm<clsScriptDecoder, Code::sb>;
    for (int32_t i = 0; i < kScriptCommandCount; ++i) {
        if (g_ScriptCommandCodes[i] != opcode) continue;
        // The cast gives null for a command whose argument is not a single signed byte, and the
        // handler is then not called. The search ends at the first matching code either way.
        auto* form = dynamic_cast<Form*>(g_ScriptCommandTable[i]);
        if (form != nullptr) form->mHandler(d, c, on);
        return;
    }
}

}  // namespace

int32_t BattlePopups(D*, C* c, unsigned char selector, short target, short percent) {
    BatPopups(c->mWork, selector, target, percent);
    return 1;
}

int32_t BattlePopupsRest(D*, C* c) {
    clsScriptWork* work = c->mWork;
    // Also makes sure that work->Action is there for the loop below.
    if (BatPopupActor(work) == nullptr) return 1;
    clsScriptCharaIterator it(kScriptHitAllTargets, work, eScriptResolver::kUnits);
    stcScriptCharaCursor cursor;
    for (it.mBegin(&cursor); cursor.mIterator != nullptr; it.mNext(&cursor)) {
        const clsCharacter* unit = BatUnitOf(cursor.mObject);
        if (unit == nullptr) continue;
        const int32_t t = work->mFindParticipant(unit);
        const int32_t slot = work->mFindTargetSlot(unit);
        if (t < 0 || slot < 0 || work->Action->mShownPercent[t] >= 100) continue;
        // Passing 100 always leads to the remainder branch of BatPopupFor: a target at 60 percent
        // with 60 of 101 shown gets 41. t reads the action's arrays, while slot only builds the
        // script id 160 + slot, used for both the unit and the place.
        BatPopups(work, 160 + slot, 160 + slot, 100);
    }
    return 1;
}

int32_t BattleHit(D*, C* c, unsigned char actor, unsigned char kind) { return gScriptBattleHit(c->mWork, actor, kind); }

int32_t BattleNothing(D*, C*) { return 1; }

int32_t BattleMerge(D*, C* c) {
    clsScriptWork* work = c->mWork;
    clsCharacter* unit = gGetBattleUnit(gResolveScriptUnitIndex(101, work));
    clsCharacter* absorber = gGetBattleUnit(gResolveScriptUnitIndex(151, work));
    gMergeUnitIntoEquipment(absorber, unit);
    // All three combination commands end in this order: cell occupancy, then the unit refresh,
    // once the last unit has been changed.
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    return 1;
}

int32_t BattleCombine(D*, C* c) {
    clsScriptWork* work = c->mWork;
    clsCharacter* partner = gGetBattleUnit(gResolveScriptUnitIndex(101, work));
    clsCharacter* combined = gGetBattleUnit(gResolveScriptUnitIndex(151, work));
    // Leaves before anything is changed when either unit is missing.
    if (partner == nullptr || combined == nullptr) return 1;
    gApplyUnitCombination(partner, combined);
    // The partner's member entry is marked as gone into the combination.
    if (stcGroupData* group = gGetCharaGroupData(partner->mRecord)) gSetGroupEntryState2(group, partner->mUnitIndex);
    // Released only now, because the steps above still use the partner's record and unit index.
    partner->mRelease();
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    return 1;
}

int32_t BattleCombineTargets(D*, C* c) {
    clsScriptWork* work = c->mWork;
    // Id 101 is the combined unit here, whereas in BattleCombine it is the partner and 151 the
    // combined one.
    clsCharacter* combined = gGetBattleUnit(gResolveScriptUnitIndex(101, work));
    for (int32_t id = 160; id <= 163; ++id) {
        clsCharacter* partner = gGetBattleUnit(gResolveScriptUnitIndex(id, work));
        // Ids without a unit are skipped. Unlike BattleCombine, this neither releases the partners
        // nor marks their group entries.
        if (partner != nullptr && combined != nullptr) gApplyUnitCombination(partner, combined);
    }
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, false);
    return 1;
}

// Hands the same value to the handler of each listed switch, in list order. A code that is not in
// the command table is passed over silently.
int32_t BattleAllMirrors(D* d, C* c, signed char on) {
    for (int32_t opcode : {0x32f0, 0x32f8, 0x3cd0, 0x3cd2, 0x3cd4, 0x44f0, 0x65f0, 0x67f0, 0x66f0, 0x6880, 0x6c80,
                           0x66f8, 0x28f0}) {
        BatRunSwitch(d, c, opcode, on);
    }
    return 1;
}

}  // namespace StageHandlers
}  // namespace Script
