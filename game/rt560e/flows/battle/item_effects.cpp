/*
 * Applies a consumable item to a unit's record. An operation tests target and item, works out an
 * amount from the item's stats or its table row, changes the record within a ceiling, and only
 * then refreshes the unit, so the refresh sees the new values. The growth operations share one
 * ending and can announce their result, while both heals share another that pops numbers and
 * advances the relation between user and target. Apart from levels, the number shown is the
 * computed amount, even where the ceiling cut the real gain.
 */
#include "game/rt560e/flows/battle/item_effects.h"

#include <cstdio>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/relation_events.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_use_caps.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"

namespace {

constexpr int32_t kItemSound = 51;
constexpr int32_t kAnnounceY = 164, kAnnounceFrames = 90, kAnnounceDelay = 10;

// (p + 100) x v / 100 in 128 bits, held to the 64-bit range: a damaged
// item's huge value saturates instead of wrapping.
int64_t EffectScaled(int64_t percent, int64_t value) {
    // The percentage is a bonus on top of 100, and the division truncates: percent 20 on value 50
    // gives 120 x 50 / 100 = 60.
    const __int128 v = static_cast<__int128>(percent + 100) * value / 100;
    const __int128 hi = INT64_MAX, lo = INT64_MIN;
    return static_cast<int64_t>(v > hi ? hi : (v < lo ? lo : v));
}

// current + amount held to [floor, cap] (amounts below 0 add nothing).
int64_t EffectRaise(int64_t current, int64_t amount, int64_t cap) {
    if (amount <= 0) return current;
    if (current >= cap) return current;
    // Comparing the room left with the amount avoids adding first, which could overflow for a
    // saturated amount. With 95 of 99 and amount 10 the room is 4, so the result is 99. A value
    // already past the cap is left as it is, not pulled down.
    return cap - current < amount ? cap : current + amount;
}

// A missing user or record counts as no bonus, so an item without a user still works at its base
// strength.
int64_t EffectP412(const clsCharacter* user) {
    return user != nullptr && user->mRecord != nullptr ? user->mRecord->mGetPassiveSkillValue(412) : 0;
}

void EffectQuadAt(const clsCharacter* target, int32_t effect, int32_t scale, int32_t speed, int32_t lifetime) {
    if (target == nullptr) return;
    // Y falls going up, so subtracting 1 places the quad above the unit.
    const float at[3] = {target->mPos[0], target->mPos[1] - 1.0f, target->mPos[2]};
    static constexpr int32_t kNoTurn[3] = {0, 0, 0};
    static constexpr int32_t kFull[4] = {100, 100, 100, 100};
    const int32_t s[3] = {scale, scale, scale};
    gEffectQuad(effect, at, kNoTurn, kFull, 0, s, speed, 0, 0, lifetime, 0);
}

// The message text with the number: "n text" for text language 0, "textn"
// for the others.
void EffectFormat(char* out, size_t size, int64_t number, uint32_t message) {
    const char* text = gGetText(message);
    if (text == nullptr) text = "";
    const stcLanguageInfo* lang = gGetLanguageInfo();
    // Missing language information is treated like text language 0.
    if (lang == nullptr || lang->mTextLanguage == 0)
        std::snprintf(out, size, "%lld %s", static_cast<long long>(number), text);
    else
        std::snprintf(out, size, "%s%lld", text, static_cast<long long>(number));
}

void EffectAnnounce(const char* first, const char* second) {
    gShowBattleNotice(first, second, -1, kAnnounceY, -1, kAnnounceFrames, kNoticeBlue, kAnnounceDelay);
}

void EffectAnnounceNumber(int64_t number, uint32_t message, uint32_t second) {
    char line[160];
    EffectFormat(line, sizeof line, number, message);
    // Message id 0 stands for no second line and is passed on as null.
    EffectAnnounce(line, second != 0 ? gGetText(second) : nullptr);
}

// The common end of the operations other than healing.
void EffectFinish(clsCharacter* target) {
    gRefreshUnitAndNeighbours(target, 1);
    gItemGlow(target);
    gPlaySe(kItemSound);
}

// The user is left out on purpose: a null user is allowed and handled where the bonus and the
// relation are worked out.
bool EffectUsable(const clsCharacter* target, const stcItemWork* item) {
    return target != nullptr && target->mRecord != nullptr && item != nullptr;
}

void EffectPopAbove(clsCharacter* target, int32_t code, int64_t value, float raise) {
    // The raise is subtracted because y falls going up; HP uses 5 and SP 0, which keeps the two
    // numbers apart.
    const float at[4] = {target->mPos[0], target->mPos[1] - raise, target->mPos[2], 1.0f};
    gPopDamageNumber(code, value, at, 0, target);
}

// Steps 1-3 of both heals: the HP and SP changes with their numbers, then
// the glow, the sound, the refresh and the relation.
void EffectHeal(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int64_t hpAmount,
                int64_t spAmount) {
    stcCharaRecord& r = *target->mRecord;
    // Kept before the raise because the gauge call needs the HP the unit had before the heal.
    const int64_t oldHp = r.hp;
    r.hp = EffectRaise(r.hp, hpAmount, r.stat[0]);
    // The item's stat decides whether a number pops, not the gain, so a target at full HP still
    // shows one.
    if (item->stat[0] > 0) {
        EffectPopAbove(target, 1, hpAmount, 5.0f);
        target->mSetHpGauge(oldHp, 60);
    }
    r.sp = EffectRaise(r.sp, spAmount, r.stat[1]);
    if (item->stat[1] > 0) EffectPopAbove(target, 4, spAmount, 0.0f);
    EffectQuadAt(target, 137, 100, 0, 120);
    gPlaySe(kItemSound);
    gRefreshUnitAndNeighbours(target, 1);
    if (user != nullptr && user->mRecord != nullptr) gAdvanceRelationOnHelp(user->mRecord, &r);
}

}  // namespace

int32_t gItemRowValue(uint16_t itemId, int32_t which) {
    const stcItemDatRow* row = g_ItemDat.mFindRow(itemId);
    if (row == nullptr || which < 0 || which > 1) return 0;
    // The two values are the row's first two 16-bit fields, at bytes 0 and 2; the range test above
    // keeps the read inside them. The cast restores the sign.
    return static_cast<int16_t>(Zant::Core::ReadU16(row->mBytes + 2 * which));
}

void gItemGlow(const clsCharacter* target) { EffectQuadAt(target, 115, 200, 50, 60); }
void gItemGlow2(const clsCharacter* target) { EffectQuadAt(target, 115, 200, 50, 60); }
void gItemGlow3(const clsCharacter* target) { EffectQuadAt(target, 115, 200, 50, 60); }
void gItemHealGlow(const clsCharacter* target) { EffectQuadAt(target, 137, 100, 0, 120); }

void gItemAddExp(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus,
                 bool announce) {
    if (!EffectUsable(target, item)) return;
    stcCharaRecord& r = *target->mRecord;
    // With a passive value of 10, a bonus of 20 and an item stat of 1000 the amount is 130 x 1000
    // / 100 = 1300.
    const int64_t amount = EffectScaled(EffectP412(user) + bonus, item->stat[0]);
    r.exp = EffectRaise(r.exp, amount, kExpCap);
    EffectFinish(target);
    if (announce) EffectAnnounceNumber(amount, 50190, 10261);
}

void gItemAddLevels(clsCharacter* target, const stcItemWork* item, bool announce) {
    if (!EffectUsable(target, item)) return;
    stcCharaRecord& r = *target->mRecord;
    const int32_t before = r.level;
    const int64_t need = gGetExpForLevel(r.classRow, before + gItemRowValue(item->itemId, 0));
    // Assigned, not added: progress beyond the present level's threshold does not carry over to
    // the new level.
    r.exp = need > kExpCap ? kExpCap : need;
    EffectFinish(target);
    // This function writes only the experience, so the level must be read after EffectFinish has
    // refreshed the unit; taken earlier, the difference would be 0.
    if (announce) EffectAnnounceNumber(static_cast<int64_t>(r.level) - before, 20200, 0);
}

void gItemAddCounter(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus,
                     bool announce) {
    if (!EffectUsable(target, item)) return;
    stcCharaRecord& r = *target->mRecord;
    const int64_t amount = EffectScaled(EffectP412(user) + bonus, item->stat[0]);
    // The cast cannot lose anything: the result is either the unchanged 32-bit counter or at most
    // the cap.
    r.points = static_cast<uint32_t>(EffectRaise(r.points, amount, kPointCap));
    EffectFinish(target);
    if (announce) EffectAnnounceNumber(amount, 10030, 10261);
}

void gItemAddCounterFixed(clsCharacter* target, const stcItemWork* item, bool announce) {
    if (!EffectUsable(target, item)) return;
    stcCharaRecord& r = *target->mRecord;
    // Widened before the multiplication; a row value of 5 adds 50000. Neither the user's passive
    // skill nor a bonus applies here.
    const int64_t amount = static_cast<int64_t>(gItemRowValue(item->itemId, 0)) * 10000;
    r.points = static_cast<uint32_t>(EffectRaise(r.points, amount, kPointCap));
    EffectFinish(target);
    if (announce) EffectAnnounceNumber(amount, 10030, 10261);
}

void gItemAddStats(clsCharacter* target, const stcItemWork* item, int32_t bonus, bool announce) {
    if (!EffectUsable(target, item)) return;
    stcCharaRecord& r = *target->mRecord;
    // Record entries 8 to 15 hold the permanent bonuses for stats 0 to 7. With bonus 50 an item
    // stat of 10 adds 15.
    for (int32_t k = 0; k < 8; ++k) r.stat[8 + k] = EffectRaise(r.stat[8 + k], EffectScaled(bonus, item->stat[k]), kBaseStatCap);
    EffectFinish(target);
    if (announce) EffectAnnounce(gGetText(50106), gGetText(20319));
}

void gItemHeal(const clsCharacter* user, clsCharacter* target, const stcItemWork* item, int32_t bonus) {
    if (!EffectUsable(target, item)) return;
    const int64_t p = EffectP412(user) + bonus;
    EffectHeal(user, target, item, EffectScaled(p, item->stat[0]), EffectScaled(p, item->stat[1]));
}

void gItemHealPercent(const clsCharacter* user, clsCharacter* target, const stcItemWork* item) {
    // The row is tested here because gItemRowValue answers 0 without one, and the shared ending
    // would then still play the glow and sound for a heal of nothing.
    if (!EffectUsable(target, item) || g_ItemDat.mFindRow(item->itemId) == nullptr) return;
    const stcCharaRecord& r = *target->mRecord;
    // EffectScaled adds 100 to its percentage, so 100 is taken off first: a row value of 30 with
    // 2000 maximum HP gives (-70 + 100) x 2000 / 100 = 600.
    const int64_t hp = EffectScaled(gItemRowValue(item->itemId, 0) - 100, r.stat[0]);
    const int64_t sp = EffectScaled(gItemRowValue(item->itemId, 1) - 100, r.stat[1]);
    EffectHeal(user, target, item, hp, sp);
}
