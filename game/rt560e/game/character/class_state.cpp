// The class and state tests of a character record: class ids, families
// (class id / 10) and groups (class id / 100), statuses and passive skills.

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

namespace {

// Byte offsets into a class row of the character table.
constexpr size_t kClassRowAnime = 406;
constexpr size_t kClassRowByte672 = 672;
constexpr int32_t kBattleTask = 6;

// Default for the hook below, so callers can call it without a null check.
int32_t NoPendingTask() { return -1; }

template <size_t N>
bool IsOneOf(int32_t value, const int32_t (&list)[N]) {
    for (int32_t item : list)
        if (item == value) return true;
    return false;
}

// Null when the table is not loaded or the row index lies past its end; callers must handle both.
const uint8_t* ClassRowOf(const stcCharaRecord& record) {
    if (g_CharacterDat.mRows == nullptr || record.classRow >= g_CharacterDat.mCount) return nullptr;
    return g_CharacterDat.mRows[record.classRow].mBytes;
}

int32_t RowAnimeId(const stcCharaRecord& record) {
    const uint8_t* row = ClassRowOf(record);
    // -1 equals no entry of the anime lists, so a record without a class row simply fails those
    // tests.
    return row != nullptr ? Zant::Core::ReadU16(row + kClassRowAnime) : -1;
}

bool IsSpecialMapType() { return g_GameWork.g_MapType == 6 || g_GameWork.g_MapType == 7; }

}  // namespace

// Until another function is installed this yields -1, which keeps the tests that require task 6
// false.
int32_t (*g_PendingScreenTaskHook)() = NoPendingTask;
int32_t g_GenericEnemyLevelLimit = 0;

// Compares families, not class ids: with family as class id / 10, 523 covers ids 5230-5239. The
// next test compares class id 370 itself.
bool stcCharaRecord::mIsClassFamily370or523() const { return classFamily == 523 || classFamily == 370; }

bool stcCharaRecord::mIsClass10or370() const { return classId == 10 || classId == 370; }

bool stcCharaRecord::mIsClass10Group() const {
    static constexpr int32_t kClasses[] = {10, 30, 40, 50, 60, 370};
    return IsOneOf(classId, kClasses);
}

// Any one of three matches is enough: the class id, the family or the anime id of the class row.
// The anime list holds the family numbers times ten, so a record whose row uses such an anime
// counts even when its own family differs.
bool stcCharaRecord::mIsClass40Group() const {
    static constexpr int32_t kClasses[] = {40, 50, 90, 110, 120, 140, 330, 380, 390, 400, 430, 440, 510};
    static constexpr int32_t kFamilies[] = {102, 104, 106, 109, 113, 124, 125, 210};
    static constexpr int32_t kAnimes[] = {1020, 1040, 1060, 1090, 1130, 1240, 1250, 2100};
    return IsOneOf(classId, kClasses) || IsOneOf(classFamily, kFamilies) || IsOneOf(RowAnimeId(*this), kAnimes);
}

bool stcCharaRecord::mIsClass100Group() const {
    static constexpr int32_t kClasses[] = {100, 130, 270, 280, 290, 390, 470, 480, 5420, 5421};
    return IsOneOf(classId, kClasses);
}

// Also true through the current form, 2070, whatever the record's class is. The 190 group below
// does not look at the form.
bool stcCharaRecord::mIsClassFamily207() const { return classFamily == 207 || classId == 190 || formId == 2070; }

bool stcCharaRecord::mIsClass190Group() const {
    static constexpr int32_t kClasses[] = {190, 730, 740, 750};
    return classFamily == 207 || IsOneOf(classId, kClasses);
}

// Widens the 190 group by passive skill 474 and two single classes, so it is true wherever the
// narrower test is.
bool stcCharaRecord::mIsClass190GroupEx() const {
    return mIsClass190Group() || gHasPassiveSkill(this, 474) || classId == 5211 || classId == 5215;
}

bool stcCharaRecord::mIsFamily30Group() const {
    static constexpr int32_t kFamilies[] = {30, 206, 218, 220};
    static constexpr int32_t kAnimes[] = {2060, 2180, 2200};
    return IsOneOf(classFamily, kFamilies) || IsOneOf(RowAnimeId(*this), kAnimes) || classId == 510;
}

bool stcCharaRecord::mIsClass240or250() const { return classId == 240 || classId == 250; }

bool stcCharaRecord::mIsClass5000Group() const { return classId >= 5000 && classId <= 5002; }

// Either the class grants this permanently or status 29 grants it for as long as the record has
// it.
bool stcCharaRecord::mIsInvulnerable() const {
    static constexpr int32_t kClasses[] = {5210, 5216, 5280, 5281};
    return IsOneOf(classId, kClasses) || (classId >= 5260 && classId <= 5266) || mHasStatus(29);
}

bool stcCharaRecord::mIsClass5222() const { return classId == 5222; }

bool stcCharaRecord::mIsClass5290Group() const {
    // The two ranges leave out 5295 on purpose of the test: 5294 and 5296 match, 5295 does not.
    return (classId >= 5290 && classId <= 5294) || (classId >= 5296 && classId <= 5299);
}

bool stcCharaRecord::mIsClass6500Group() const { return classId >= 6500 && classId <= 6502; }

bool stcCharaRecord::mIsFamily481OrObject() const {
    if (classFamily == 481) return true;
    // These classes are ruled out before the general object test, which could otherwise accept
    // them. Keep this order.
    if (classId == 5211 || classId == 5215 || mIsClass5290Group()) return false;
    return gIsObjectChara(this);
}

bool stcCharaRecord::mIsUnlockClass() const { return gIsClassInUnlockTable(classId); }

bool stcCharaRecord::mIsClassRange1270() const {
    // Both ranges include their ends; ids 2000-2209 lie between them and do not match.
    return (classId >= 1270 && classId <= 1999) || (classId >= 2210 && classId <= 2299);
}

bool stcCharaRecord::mIsUnlockClassOrRange1270() const { return mIsUnlockClass() || mIsClassRange1270(); }

// Integer division makes this true for rank values 130 to 139.
bool stcCharaRecord::mIsRank13() const { return rankValue / 10 == 13; }

bool stcCharaRecord::mIsFlaggedInMode6() const { return g_PendingScreenTaskHook() == kBattleTask && defeatFactor != 0; }

// Holds only during the battle task, off the special map types, with flag 3221 set and 3437 clear.
// In squad mode a generic class of any origin but 3 is enough; failing that, the record needs a
// nonzero origin and no character number.
bool stcCharaRecord::mIsMarkedGenericFoe() const {
    if (g_PendingScreenTaskHook() != kBattleTask || IsSpecialMapType()) return false;
    if (gCheckGameFlag(3437) != 0 || gCheckGameFlag(3221) == 0) return false;
    const bool generic = gIsGenericClassId(classId);
    if (gIsSquadModeOn() != 0 && origin != 3 && generic) return true;
    return origin != 0 && generic && charaNumber == 0;
}

bool stcCharaRecord::mIsNewClassEnemy() const {
    return defeatFactor == 0 && gIsInNewClassList(classId) && !IsSpecialMapType();
}

// Every condition must hold. A missing class row does not exclude the record; only a row whose
// byte 672 is 1 does. The level limit is inclusive, and it starts at 0 until it is set elsewhere.
bool stcCharaRecord::mIsGenericEnemyBelowLevel() const {
    const uint8_t* row = ClassRowOf(*this);
    return origin == 1 && gIsGenericClassId(classId) && (row == nullptr || row[kClassRowByte672] != 1) &&
           gIsInNewClassList(classId) && defeatFactor == 0 && linkActive == 0 && level <= g_GenericEnemyLevelLimit &&
           !IsSpecialMapType() && !mHasStatus(49);
}

// The index is written as record offset minus the array's start: 4478 - 4474 is entry 4.
bool stcCharaRecord::mIsPlainPartyMember() const { return origin == 0 && battleBytes[4478 - 4474] != 2; }

// The special-object table holds 100 for the kinds that number a record of
// the battle's group data (the crews the special objects belong to) and 0
// for every other kind.
int32_t gSpecialObjectEntry(int32_t objectKind) { return objectKind >= 0 && objectKind < kGroupDataRecords ? 100 : 0; }

// An object value alone is not enough: the kind must also number a group data record, so a
// negative kind or one at or past kGroupDataRecords gives false.
bool stcCharaRecord::mIsSpecialRecord() const { return objectValue != 0 && gSpecialObjectEntry(objectKind) == 100; }
