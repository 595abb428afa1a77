// Experience and points a battle unit gains, and the bonuses the action
// application adds to them.

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_roster.h"

namespace {

// Passive skill with which a unit shares in its side's gains.
constexpr int32_t kSideGainShare = 870;

// A committee member standing on the map: its unit takes the new level and
// its gauge the HP at once.
bool RefreshMemberOnMap(stcCharaRecord* member) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord != member) continue;
        gRecalcCharacter(member, unit.mBonusLevel, 0);
        unit.mGaugeHp = member->hp;
        unit.mGaugeColour = gIsSquadModeOn() != 0 && unit.mSide == 3 ? 0 : unit.mSide;
        return true;
    }
    return false;
}

// The player's units with the sharing passive skill, in unit order.
template <class Give>
void GiveSideSharers(Give give) {
    const int32_t side = gGetBattleKindCode();
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mSide != side) continue;
        if (gHasPassiveSkill(unit.mRecord, kSideGainShare)) give(unit.mRecord);
    }
}

}  // namespace

void gInstallCommitteeMemberRefresh() { g_RefreshCommitteeMemberHook = RefreshMemberOnMap; }

void clsCharacter::mGainExp(int64_t amount) {
    if (mRecord == nullptr) return;
    mRecord->mShareExpWithCommittees(amount);
    mRecord->mAddExp(amount, 1.0f);
    if (mShareLink != -1) GiveSideSharers([amount](stcCharaRecord* r) { r->mAddExp(amount, 1.0f); });
}

void clsCharacter::mGainPoints(int64_t amount) {
    if (mRecord == nullptr) return;
    bool whole = mRecord->mSharePointsWithCommittees(amount) >= 1.0f;
    if (mRecord->linkActive != 0 && mRecord->origin == 0) {
        for (int16_t index : mRecord->linkPartner) {
            if (index == -1) continue;
            if (stcCharaRecord* partner = gGetRosterCharacter(index, 0)) {
                if (partner->mSharePointsWithCommittees(amount) < 1.0f) whole = false;
            }
        }
    }
    // A committee that took the whole amount leaves the unit nothing.
    if (!whole) return;
    mRecord->mAddPoints(amount, 1.0f);
    if (mShareLink != -1) GiveSideSharers([amount](stcCharaRecord* r) { r->mAddPoints(amount, 1.0f); });
}

int32_t clsCharacter::mGetRewardBonus(const clsCharacter* unit, int32_t kind) {
    if (unit == nullptr || unit->mRecord == nullptr) return 0;
    const stcCharaRecord& record = *unit->mRecord;
    int32_t a = gSumSidePassiveValue(unit, 208);
    if (kind == 1) a += record.mGetPassiveSkillValue(402);
    if (record.statusValue[5] != 0) a += record.mGetPassiveSkillValue(296);
    if (kind == 1 && gHasPassiveSkill(&record, 814)) return record.mGetPassiveSkillValue(814) - 100;
    return a;
}

int32_t clsCharacter::mGetGeoExpBonus(const clsCharacter* unit) {
    if (unit == nullptr) return 0;
    const auto row = [](int32_t i) -> const stcGeoEffectDat* {
        return g_GeoEffectDat.mRows != nullptr && i < g_GeoEffectDat.mCount ? &g_GeoEffectDat.mRows[i] : nullptr;
    };
    const int64_t bonus = gScaleGeoEffectValue(row(2), unit->mGetAreaEffect(2)) +
                          gScaleGeoEffectValue(row(80), unit->mGetAreaEffect(80));
    return static_cast<int32_t>(bonus);
}
