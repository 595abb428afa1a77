/*
 * Works out levels for generated enemies and fills an already built character record with
 * equipment, spells, class magic and a passive skill. The level formulas share the difficulty held
 * in g_GameWork; equipment turns the record's level into a tier, the tier into a rolled rank and
 * the rank into an item id. The magic functions roll a power from the level, which steers the
 * choice or number of magics and their levels. Level and class must be set beforehand, and moving
 * one gRand call changes the results of those after it.
 */
#include "game/rt560e/field/unit/enemy_generation.h"

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/rules/gamefuncs/magic_learning.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"

using Zant::Core::ReadU16;

namespace {

// Must stay ascending in meaning with gLevelTier, which counts the entries at or below a level.
// The 22 entries of 9999 at the end make the count jump from 38 at level 9998 to 60 at level 9999.
constexpr int16_t kLevelTiers[60] = {1,    3,    6,    10,   15,   20,   25,   30,   35,   40,   45,   50,
                                     55,   60,   65,   70,   75,   80,   85,   90,   95,   110,  150,  230,
                                     360,  470,  600,  760,  950,  1160, 1400, 1700, 2100, 2650, 3400, 4400,
                                     5900, 7900, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999,
                                     9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999};
constexpr int32_t kPlainDifficultyFlag = 3400;
// Stops gGiveGeneratedEnemyMagic and gGiveGeneratedEnemySkill before any draw; the equipment
// functions and gGiveGeneratedEnemySpells do not look at it.
constexpr int32_t kNoGenerationFlag = 3437;
constexpr uint16_t kNoItem = 2001;
// The monster weapon: its chance in 100, the class ids' last digits allowed
// and the candidates kept.
constexpr int32_t kMonsterWeaponChance = 70;
constexpr int32_t kMonsterClassDigitLimit = 5;
constexpr int32_t kMonsterCandidateRoom = 2000;
// enemymagic.dat (132 bytes): class id, 32 learn ids, 32 required levels,
// the count.
constexpr size_t kEnemyMagicIds = 2;
constexpr size_t kEnemyMagicLevels = 66;
constexpr size_t kEnemyMagicCount = 130;
constexpr int32_t kEnemyMagicRoom = 32;
// enemyskill.dat (68 bytes): class id, 2 ids and their levels, 14 ids and
// their levels, the two counts.
constexpr size_t kEnemySkillIds1 = 2;
constexpr size_t kEnemySkillLevels1 = 6;
constexpr size_t kEnemySkillIds2 = 10;
constexpr size_t kEnemySkillLevels2 = 38;
constexpr size_t kEnemySkillCount1 = 66;
constexpr size_t kEnemySkillCount2 = 67;

// Read as a signed byte, so a stored 255 counts as -1 and lowers levels instead of raising them.
int32_t Difficulty() { return static_cast<int8_t>(g_GameWork.strengthLevel); }
int32_t LevelDifficulty() { return gCheckGameFlag(kPlainDifficultyFlag) ? 0 : Difficulty(); }

int32_t ItemWorldBase(const stcItemWork* item) {
    const int32_t r = item != nullptr ? item->mGetRank() : 0;
    return r < 39 ? (r + 8) * (r + 7) : r == 39 ? 3000 : 6000;
}

// Each full ten floors add 5 to the floor factor, and every division truncates in turn, so the
// order of the factors matters. Rank 10 on floor 10 at d 2: 306 x 25 / 200 = 38, 38 x 7 / 5 = 53,
// plus 4 is 57.
int64_t ItemWorldLevel(const stcItemWork* item, int32_t floor, int32_t d) {
    const int64_t base = ItemWorldBase(item);
    return base * (floor + 5 * (floor / 10) + 10) / 200 * (d + 5) / 5 + 2 * d;
}

// The power of the magic rules: two draws.
int64_t Power(const stcCharaRecord* record) {
    // The percentage is 70 to 150, with 200 more in 2 of 100 cases: level 100 gives 70 to 150, or
    // rarely 270 to 350.
    const int32_t a = gRand(100);
    const int32_t b = gRand(81);
    return static_cast<int64_t>(record->level) * (b + 70 + (a < 2 ? 200 : 0)) / 100;
}

// Here kind is the array index, one below the weapon kind. Level 10 with aptitude 3 gives 43 x 5 =
// 215; the added 2 keeps an aptitude of 0 from giving nothing.
void SetMasteryExp(stcCharaRecord* record, int32_t kind) {
    record->masteryExp[kind] =
        static_cast<uint32_t>((record->level * 4 + 3) * (static_cast<int32_t>(record->aptitude[kind]) + 2));
}

// The magic-list entry of a new magic: its level from three draws and the
// experience for it.
void RollEntryLevel(stcCharaRecord* record, uint16_t magicId, uint16_t learnId, int64_t power, bool setRank) {
    // Both draws happen even though e counts only when c is below 5, so later draws do not shift.
    // Power 100 gives level 1 to 20, or up to 29 with the bonus.
    const int32_t c = gRand(100);
    const int32_t e = gRand(10);
    int32_t level = 1 + (c < 5 ? e : 0) + gRand(static_cast<int32_t>(power / 5));
    if (level > 80) level = 80;
    const int32_t count = record->magicCount < 0 ? 0 : record->magicCount > kMagicCapacity ? kMagicCapacity : record->magicCount;
    for (int32_t i = 0; i < count; ++i) {
        // Entries are compared by skill id, not learn id. Only the first match changes, and a
        // magic missing from the list has no effect, so the entry has to be added first.
        if (gSkillIdFromLearnId(record->magicId[i]) != magicId) continue;
        record->magicLevel[i] = static_cast<int8_t>(level);
        if (setRank) record->magicSkillLevel[i] = static_cast<int8_t>(record->mGetMagicRankByte(learnId));
        record->magicExp[i] = gMagicExpForLevel(level);
        return;
    }
}

const uint8_t* FindClassTableRow(const uint8_t* rows, uint32_t count, size_t rowSize, uint16_t classId) {
    for (uint32_t i = 0; rows != nullptr && i < count; ++i)
        if (ReadU16(rows + i * rowSize) == classId) return rows + i * rowSize;
    return nullptr;
}

// When adding answers -1, the id is looked up among those the record already has, so a known magic
// still yields its slot. A slot outside the class magic array becomes -1, which keeps the callers'
// indexing in range.
int32_t GrantedSlot(stcCharaRecord* record, uint16_t learnId) {
    int32_t slot = gAddSkillId(1, 0, record, learnId);
    if (slot == -1 && learnId != 0) slot = gFindSkillId(1, 0, record, learnId);
    return slot >= 0 && slot < kClassMagicCapacity ? slot : -1;
}

// Item ids are 100 x kind + rank, so kind 3 at rank 12 is item 312. For a kind-1 character the
// kind argument is ignored, the base depends on which of two stats is larger, and the mastery
// experience is left to the caller.
void EquipWeapon(stcCharaRecord* record, int32_t kind, int32_t rank, int32_t mode) {
    if (gIsKind1Chara(record)) {
        const int32_t base = record->stat[10] < record->stat[12] ? 850 : 800;
        record->equip[0].mCreate(static_cast<uint16_t>(base + rank), mode, 0);
        return;
    }
    record->equip[0].mCreate(static_cast<uint16_t>(100 * kind + rank), mode, 0);
    SetMasteryExp(record, kind - 1);
}

}  // namespace

int32_t gLevelTier(int32_t level) {
    int32_t n = 0;
    for (const int16_t tier : kLevelTiers) n += tier <= level ? 1 : 0;
    return n;
}

int32_t gCalcItemWorldEnemyLevel(const stcItemWork* item, int32_t floor) {
    int64_t level = ItemWorldLevel(item, floor, LevelDifficulty());
    if (level < 1) level = 1;
    if (level > 9999) level = 9999;
    return static_cast<int32_t>(level < 2 ? 2 : level);
}

int32_t gCalcItemWorldBaseLevel(const stcItemWork* item, int32_t floor) {
    const int64_t level = ItemWorldLevel(item, floor, Difficulty());
    return static_cast<int32_t>(level < 2 ? 2 : level);
}

int32_t gScaleEnemyLevel(int32_t level) {
    const int32_t d = LevelDifficulty();
    // Widened to 64 bits before multiplying, so a large level cannot overflow ahead of the cap.
    // Level 100 at d 3 gives 160 + 6 = 166.
    const int64_t x = static_cast<int64_t>(level) * (d + 5) / 5 + 2 * d;
    return x <= 0 ? 1 : static_cast<int32_t>(x > 9999 ? 9999 : x);
}

int32_t gScaleLevelByDifficulty(int32_t level) {
    const int32_t d = Difficulty();
    const int64_t x = static_cast<int64_t>(level) * (d + 5) / 5 + 2 * d;
    return x < 1 ? 1 : static_cast<int32_t>(x);
}

int32_t gRollEnemyItemRank(int32_t n) {
    const int32_t r1 = gRand(n);
    const int32_t s = n + n / 4 + 2 * r1;
    const int32_t r2 = gRand(100);
    const int32_t r3 = gRand(3);
    // For n 20, s runs from 25 to 63 and the rank from 9 to 22, with up to 2 more in 20 of 100
    // cases.
    int32_t e = s / 3 + 1 + (r2 < 20 ? r3 : 0);
    if (e > 39) e = 39;
    // Larger results were already cut to 39, so strong enemies land here: 70 times in 100 the rank
    // is drawn again as 37 or 38, otherwise it stays.
    if ((e == 38 || e == 39) && gRand(100) < 70) e = 37 + gRand(2);
    return gCapEnemyItemRank(e);
}

// Rank and weapon chance are drawn before the class test, so both branches start from the same
// draws. The strength is area step plus tier plus 1: level 100 with a 0 gives 0 + 21 + 1 = 22.
void gEquipGeneratedEnemy(stcCharaRecord* record, int32_t a) {
    if (record == nullptr) return;
    const int32_t c = gLevelTier(record->level);
    const int32_t d = gRollEnemyItemRank(a + c + 1);
    const int32_t w = gRand(100);
    const int32_t mode = a != 0 ? 6 : 4;
    if (gIsKind1Chara(record)) {
        if (w < 70) EquipWeapon(record, 8, d, mode);
        // Set even when no weapon was given, unlike the other branch, where EquipWeapon sets the
        // mastery only along with a weapon.
        SetMasteryExp(record, 7);
    } else if (w < 70) {
        EquipWeapon(record, gRand(7) + 1, d, mode);
    }
    for (int32_t slot = 1; slot < 4; ++slot) {
        if (gRand(100) < 30) continue;
        const int32_t rank = gRollEnemyItemRank(a + c + 1);
        const int32_t kind = 9 + gRand(6);
        const uint16_t id = g_ItemDat.mPickRandomItem(rank, kind, 0);
        if (id != kNoItem) record->equip[slot].mCreate(id, mode, 0);
    }
}

void gEquipGeneratedEnemyEx(stcCharaRecord* record, int32_t a, int32_t weaponKind, int32_t itemKind, int32_t mode,
                            int32_t weaponChance, int32_t itemChance, int32_t slot) {
    if (record == nullptr) return;
    const int32_t n = a + gLevelTier(record->level) + 1;
    const int32_t createMode = mode == -1 ? (a != 0 ? 6 : 4) : mode + 1000;
    auto giveItem = [&](int32_t s) {
        const int32_t rank = gRollEnemyItemRank(n);
        const int32_t kind = itemKind == -1 ? 9 + gRand(6) : itemKind;
        const uint16_t id = g_ItemDat.mPickRandomItemOfKind(rank, kind);
        if (id != kNoItem) record->equip[s].mCreate(id, createMode, 0);
    };
    if (slot == -1 || slot == 0) {
        const int32_t rank = gRollEnemyItemRank(n);
        if (gRand(100) < weaponChance) {
            const bool kind1 = gIsKind1Chara(record);
            const int32_t kind = kind1 ? 8 : weaponKind == -1 ? gRand(7) + 1 : weaponKind;
            // Keeps a caller's kind inside the mastery array, which EquipWeapon indexes with kind
            // - 1; another value gives no weapon.
            if (kind >= 1 && kind <= 8) {
                EquipWeapon(record, kind, rank, createMode);
                if (kind1) SetMasteryExp(record, 7);
            }
        }
    }
    if (slot == -1) {
        for (int32_t s = 1; s < 4; ++s)
            if (gRand(100) < itemChance) giveItem(s);
    } else if (slot >= 1 && slot <= 3) {
        // A single named slot is filled without a chance draw, so itemChance counts only for slot
        // -1.
        giveItem(slot);
    }
}

void gEquipGeneratedEnemyDefault(stcCharaRecord* record, int32_t a, int32_t weaponKind, int32_t itemKind,
                                 int32_t mode) {
    gEquipGeneratedEnemyEx(record, a, weaponKind, itemKind, mode, 70, 70, -1);
}

void gGiveGeneratedItem(stcCharaRecord* record, uint16_t itemId) {
    if (record == nullptr || gIsKind1Chara(record)) return;
    record->equip[0].mCreate(itemId, 6, 0);
}

int32_t gRandomWeaponKind() { return 1 + gRand(7); }

int32_t gPickRandomMonsterClass(int32_t weaponKind, int32_t limit) {
    uint16_t candidates[kMonsterCandidateRoom];
    int32_t count = 0;
    for (uint32_t i = 0; i < g_CharacterDat.mCount && count < kMonsterCandidateRoom; ++i) {
        const uint8_t* row = g_CharacterDat.mRows[i].mBytes;
        const uint16_t classId = ReadU16(row + kCharDatClassId);
        if (classId == 0 || row[kCharDatCategory] != 1) continue;
        if (weaponKind != -1 && row[kClassRowWeaponKind] != weaponKind) continue;
        if (classId % 10 > limit) continue;
        candidates[count++] = classId;
    }
    return count > 0 ? candidates[gRand(count)] : 0;
}

int32_t gGiveMonsterWeapon(stcCharaRecord* record, int32_t slot, int32_t weaponKind) {
    if (record == nullptr || slot < 0 || slot > 3 || gIsKind1Chara(record)) return 0;
    if (gRand(100) >= kMonsterWeaponChance) return 0;
    stcItemWork& held = record->equip[slot];
    if (held.itemId != 0) {
        // The kind is read before the clear because it picks the mastery entry to reset. The old
        // item is gone from here on, even if a later step returns -1.
        const int32_t kind = held.kind;
        held.mClear();
        if (kind >= 1 && kind <= 8) record->masteryExp[kind - 1] = 0;
    }
    // Drawn even when the caller names a kind, so the number of draws stays the same.
    const int32_t drawn = gRand(7);
    if (weaponKind == -1) weaponKind = drawn + 1;
    const int32_t classId = gPickRandomMonsterClass(weaponKind, kMonsterClassDigitLimit);
    if (classId == 0) return -1;
    const int32_t unit = gSpawnEnemy(classId, record->origin, record->level, 0.0f, 0.0f, 0.0f, 0, 0, false);
    if (unit < 0) return -1;
    clsCharacter& monster = g_BattleUnits[unit];
    gLinkCharaAsWeapon(monster.mRecord, record);
    monster.mRelease();
    if (weaponKind >= 1 && weaponKind <= 8) SetMasteryExp(record, weaponKind - 1);
    return record->level * 4 + 3;
}

void gGiveGeneratedEnemySpells(stcCharaRecord* record, int32_t chance) {
    if (record == nullptr) return;
    // Power is rolled before the chance test, so its two draws are used even when no spell is
    // given. It sets f, the number of ids open in a row: power 120 passes three marks and gives 4.
    const int64_t power = Power(record);
    const int32_t f = 1 + (power >= 10) + (power >= 40) + (power >= 100) + (power >= 500) + (power >= 1000);
    if (gRand(100) >= chance) return;
    const int32_t count = 1 + gRand(3);
    for (int32_t k = 0; k < count; ++k) {
        int32_t h = 0;
        if (gRand(100) < 70) {
            const int8_t* r = record->elementValue;
            // Value 0 needs a strict lead over both others, and a tie between 1 and 2 goes to 2:
            // values 5, 5, 0 give 1, and three equal values give 2.
            h = r[0] > r[1] && r[0] > r[2] ? 0 : r[1] > r[2] ? 1 : 2;
            if (gRand(100) < 15) h = 3;
        } else {
            h = gRand(4);
        }
        int32_t id = 701 + 10 * h + gRand(f);
        if (gRand(100) < 20) id = 801 + gRand(f);
        const uint16_t magicId = static_cast<uint16_t>(id);
        const int32_t slot = gAddSkillId(1, 0, record, magicId);
        if (slot >= 0 && slot < kClassMagicCapacity) {
            record->classMagicLevel[slot] = static_cast<uint8_t>(g_MagicLevelDataBase.mGetMagicLevel(magicId, record->level));
            gAddMagic(record, magicId, 1, 0, 1, 2);
        }
        // Comes after gAddMagic because it changes only entries in the list. It also runs when no
        // slot was granted, so a magic already listed gets a newly drawn level.
        RollEntryLevel(record, magicId, magicId, power, true);
    }
}

void gGiveGeneratedEnemyMagic(stcCharaRecord* record, int32_t chance) {
    if (record == nullptr) return;
    if (g_GameWork.g_MapType == 6 || gCheckGameFlag(kNoGenerationFlag)) return;
    const int64_t power = Power(record);
    const int32_t limit = 2 + (power >= 10) + (power >= 40) + (power >= 100);
    int32_t toGive = 0;
    if (gRand(100) < chance) toGive = 1 + gRand(limit + (power >= 500 ? 1 : 0));

    const uint8_t* row = FindClassTableRow(g_EnemyMagicDat.mRows != nullptr ? g_EnemyMagicDat.mRows[0].mBytes : nullptr,
                                           g_EnemyMagicDat.mCount, sizeof(stcEnemyMagicDat), record->classId);
    if (row == nullptr) return;
    uint16_t candidates[kEnemyMagicRoom];
    int32_t count = 0;
    const int32_t listed = row[kEnemyMagicCount] < kEnemyMagicRoom ? row[kEnemyMagicCount] : kEnemyMagicRoom;
    for (int32_t i = 0; i < listed; ++i) {
        const uint16_t learnId = ReadU16(row + kEnemyMagicIds + 2 * i);
        if (ReadU16(row + kEnemyMagicLevels + 2 * i) <= record->level) candidates[count++] = learnId;
    }
    for (int32_t pass = 0; pass < toGive && count > 0; ++pass) {
        const int32_t pick = gRand(count);
        // Three candidates and five passes give two magics: the counts seen are 3, 2 and then 1,
        // which gives none and ends the loop.
        const bool give = count >= 2;
        const uint16_t learnId = candidates[pick];
        // The pass removes the drawn candidate from the count either way; a
        // last lone candidate is dropped without being given.
        for (int32_t k = pick; k + 1 < count; ++k) candidates[k] = candidates[k + 1];
        --count;
        if (!give) continue;
        const uint16_t magicId = gSkillIdFromLearnId(learnId);
        const int32_t slot = GrantedSlot(record, learnId);
        if (slot >= 0) {
            const int32_t level = g_MagicLevelDataBase.mGetMagicLevel(magicId, record->level);
            record->classMagicLevel[slot] = static_cast<uint8_t>(level);
            gAddMagic(record, magicId, 0, level, 1, 2);
        }
        RollEntryLevel(record, magicId, learnId, power, false);
    }
}

void gGiveGeneratedEnemySkill(stcCharaRecord* record, int32_t chance) {
    if (record == nullptr) return;
    if (g_GameWork.g_MapType == 6 || gCheckGameFlag(kNoGenerationFlag) || gRand(100) >= chance) return;
    const uint8_t* row = FindClassTableRow(g_EnemySkillDat.mRows != nullptr ? g_EnemySkillDat.mRows[0].mBytes : nullptr,
                                           g_EnemySkillDat.mCount, sizeof(stcEnemySkillDat), record->classId);
    if (row == nullptr) return;
    auto collect = [&](size_t ids, size_t levels, int32_t listed, int32_t room, uint16_t* out) {
        int32_t n = 0;
        const int32_t count = listed < room ? listed : room;
        for (int32_t i = 0; i < count; ++i)
            if (ReadU16(row + levels + 2 * i) <= record->level) out[n++] = ReadU16(row + ids + 2 * i);
        return n;
    };
    uint16_t first[2];
    uint16_t second[14];
    const int32_t n1 = collect(kEnemySkillIds1, kEnemySkillLevels1, row[kEnemySkillCount1], 2, first);
    const int32_t n2 = collect(kEnemySkillIds2, kEnemySkillLevels2, row[kEnemySkillCount2], 14, second);
    int32_t id = -1;
    // The second list is tried first, at 66 in 100. A miss or an empty list falls to the first,
    // and if that is empty too no skill is given.
    if (n2 > 0 && gRand(100) < 66) id = second[gRand(n2)];
    else if (n1 > 0) id = first[gRand(n1)];
    if (id < 0) return;
    if (id > 10000) id = 0;
    gAddSkillId(0, 0, record, id);
}
