/*
 * Builds the item record that represents one character while another wields it. gMakeCharacterItem
 * creates the item from the class row and rank, copies the name, works out eight stats as a share
 * of the character's own, and finally lifts each above the matching stat of the wielder's weapon.
 * The side of the two characters, a game flag, the map type and an army skill choose which stats
 * and which share are used. The result lives in the caller's record and nothing is kept between
 * calls.
 */
#include "game/add/pc/character_item.h"

#include <cstdint>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"

namespace {

constexpr int32_t kCharaItemPassive606 = 606;
constexpr int32_t kCharaItemArmySkill706 = 706;
constexpr int32_t kCharaItemFreeRulesFlag = 3437;
constexpr int32_t kCharaItemFreeMapType = 6;
constexpr int32_t kCharaItemMaxName = 62;

int64_t CharaItemCap(int64_t v) { return v > kCharacterItemStatCap ? kCharacterItemStatCap : v; }

// p x base / 100 without overflow for any stored stat, capped.
int64_t CharaItemShare(int64_t p, int64_t base) {
    // The product is formed in 128 bits because p times a large stat can pass 64. Division drops
    // the fraction: 35 percent of 250 is 87.
    const __int128 v = static_cast<__int128>(p) * base / 100;
    if (v > kCharacterItemStatCap) return kCharacterItemStatCap;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The class row's item value (char.dat word 440); ranked characters are
// held as the form ten ids further.
constexpr size_t kCharaItemClassValue = 440;
constexpr int32_t kCharaItemRankedForm = 10;

// The byte is signed, so 0xFF reads as -1 and counts as unranked in the tests below.
int32_t CharaItemRank(const stcCharaRecord& c) { return static_cast<int8_t>(static_cast<uint16_t>(c.classTier) & 0xFF); }

bool CharaItemLinked(const stcCharaRecord& c) {
    for (const stcItemWork& e : c.equip)
        if (e.itemId != 0 && e.byte228 != 0) return true;
    return false;
}

// The positions the item's kind byte chooses for the linked value.
bool CharaItemKindPosition(int32_t kind, int32_t i) {
    // Kinds 1, 4 and 5 replace two of the eight positions, other kinds only position 2.
    switch (kind) {
        case 1: return i == 2 || i == 5;
        case 4: return i == 2 || i == 6;
        case 5: return i == 5 || i == 6;
        default: return i == 2;
    }
}

const stcItemWork* CharaItemWeapon(const stcCharaRecord* wielder) {
    if (wielder == nullptr) return nullptr;
    // An empty slot answers null, so the caller treats it like having no wielder.
    const stcItemWork& w = wielder->equip[wielder->mIsLinked() ? 1 : 0];
    return w.itemId != 0 ? &w : nullptr;
}

}  // namespace

int32_t gCharacterItemPercent(const stcCharaRecord* chara, const stcCharaRecord* wielder) {
    if (chara == nullptr) return 0;
    const int32_t rank = CharaItemRank(*chara);
    // Rank 0 or below gives 30, rank 1 gives 40 and rank 5 gives 60, before the bonuses.
    int32_t p = rank <= 0 ? 30 : 5 * rank + 35;
    p += chara->mGetEquipHabit72Bonus();
    // The passive belongs to the held character, but the class test is made on the wielder.
    if (wielder != nullptr && gHasPassiveSkill(chara, kCharaItemPassive606) && gIsClassCategory2(wielder->classKind))
        p += chara->mGetPassiveSkillValue(kCharaItemPassive606);
    return p;
}

void gMakeCharacterItem(stcItemWork* item, const stcCharaRecord* chara, const stcCharaRecord* wielder) {
    if (item == nullptr || chara == nullptr) return;
    const stcCharaRecord& c = *chara;
    const int32_t rank = CharaItemRank(c);
    const bool linked = CharaItemLinked(c);

    const uint8_t* classRow = c.mGetClassRow();
    const int32_t classItem = classRow != nullptr ? Zant::Core::ReadU16(classRow + kCharaItemClassValue) : 0;
    // Creation comes first: the code below reads item->kind and adds to byte209 and byte212 of
    // this new record.
    item->mCreate(static_cast<uint16_t>(classItem + (rank > 0 ? kCharaItemRankedForm : 0)), 0, 0);
    item->byte229 = 0;
    const int32_t slot0Level = c.equip[0].level;
    item->level = static_cast<int16_t>(c.equip[0].itemId != 0 ? (slot0Level < 7 ? slot0Level : 7) : 0);

    gCopyText(item->name, sizeof item->name, c.name, kCharaItemMaxName, sizeof c.name);

    const int64_t p = gCharacterItemPercent(chara, wielder);
    const stcItemWork* weapon = CharaItemWeapon(wielder);
    const int64_t* s = c.stat;
    int64_t v[8] = {};

    // One character from outside the party is enough to leave the party rule, unless the flag or
    // map type below restores it.
    const bool enemySide = c.origin != 0 || (wielder != nullptr && wielder->origin != 0);
    if (!enemySide || gCheckGameFlag(kCharaItemFreeRulesFlag) != 0 ||
        g_GameWork.g_MapType == kCharaItemFreeMapType) {
        // With the army skill the shares come from stats 0-7 and the weapon adds a quarter of its
        // own; without it they come from stats 8-15.
        if (gGetArmySkillValue(chara, kCharaItemArmySkill706) != 0) {
            int64_t k = s[10] <= 0 ? 0 : s[2];
            for (int32_t j = 0; j < 5; ++j)
                if (k < s[11 + j]) k = s[3 + j];
            for (int32_t i = 0; i < 8; ++i) {
                const int64_t base = linked && CharaItemKindPosition(item->kind, i) ? k : s[i];
                v[i] = CharaItemShare(p, base);
            }
            if (weapon != nullptr) {
                // A share of 120 with a weapon stat of 50 gives 120 + 12 = 132.
                for (int32_t i = 0; i < 8; ++i) v[i] = CharaItemCap(CharaItemShare(100, v[i]) + weapon->stat[i] / 4);
                item->byte209 = static_cast<uint8_t>(item->byte209 + weapon->byte209);
                item->byte212 = static_cast<uint8_t>(item->byte212 + weapon->byte212);
            }
        } else {
            int64_t m = 0;
            for (int32_t j = 10; j < 16; ++j)
                if (s[j] > m) m = s[j];
            for (int32_t i = 0; i < 8; ++i) {
                const int64_t base = linked && CharaItemKindPosition(item->kind, i) ? m : s[i + 8];
                v[i] = CharaItemShare(p, base);
            }
        }
    } else if (static_cast<int8_t>(g_GameWork.strengthLevel) < 100) {
        // This branch uses a flat 60 or 80 percent and ignores gCharacterItemPercent.
        const int64_t f = rank <= 0 ? 60 : 80;
        for (int32_t i = 0; i < 8; ++i) v[i] = CharaItemShare(f, s[i + 8]);
    } else {
        for (int32_t i = 0; i < 8; ++i) v[i] = CharaItemCap(s[i + 8]);
    }

    for (int32_t i = 0; i < 8; ++i) {
        // The item ends at least one above the weapon, 501 against 500, and never below 1 without
        // one.
        const int64_t floor = (weapon != nullptr ? weapon->stat[i] : 0) + 1;
        if (v[i] < floor) v[i] = CharaItemCap(floor);
        item->stat[i] = v[i];
    }
}
