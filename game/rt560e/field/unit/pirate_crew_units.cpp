/*
 * Fills the member records of pirate crews and puts them on the battlefield as units. A crew is
 * either generated from its database row, captain and members separately, or copied from the
 * player's crew or another crew; the spawn functions then turn its records into battle units
 * through SpawnMember. Building the captain also sets the values of the whole crew, among them
 * mKind, which spawning reads, so the captain has to be built before generated members are
 * spawned. g_FloorPirateCrewA is the source for the player copies. Once units exist,
 * gUpdatePirateCrewAlive clears the mark of a side that has no living member left.
 */
#include "game/rt560e/field/unit/pirate_crew_units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/byte_order.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/game_camera.h"

// CopiedSide compares this with 2 while flag 3437 is set; other values act alike.
int32_t g_CrewStartKind = 0;
// Nonzero selects title text 80263 for copied members, zero 80264.
int32_t g_CrewTitleSwitch = 0;

namespace {

constexpr int32_t kCaptainNameText = 80510, kMemberNameText = 80511;
constexpr int32_t kPlayerCrewTextA = 80263, kPlayerCrewTextB = 80264;

// The cast brings back the sign, as a cell offset may be negative.
int32_t CrewUnitReadS32(const uint8_t* p) { return static_cast<int32_t>(Zant::Core::ReadU32(p)); }

// "name" followed by a text, at most 62 characters.
void NameWithText(char (&out)[64], const char* name, int32_t textId) {
    char line[256];
    // The name is cut at 63 bytes, so the text after it still finds room in the line.
    std::snprintf(line, sizeof line, "%.63s%s", name != nullptr ? name : "", gGetText(static_cast<uint32_t>(textId)));
    gCopyText(out, sizeof out, line);
}

// The level of member i from the row's percent; the excess over 9999 goes
// into the game work.
int32_t MemberLevel(const uint8_t* row, int32_t i) {
    // Worked in 64 bits. A base of 8000 at 150 percent gives 12000, which becomes level 9999 with
    // an excess of 2001.
    const int64_t base = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel());
    const int64_t percent = Zant::Core::ReadU16(row + kPirateRowLevelPercents + 2 * i);
    int64_t level = base * percent / 100;
    // A level exactly at the cap stores an excess of 0. Below the cap the stored excess stays as
    // an earlier member left it.
    if (level >= kCrewLevelCap) {
        const int64_t excess = level - kCrewLevelCap;
        g_GameWork.enemyStatBoost = static_cast<int32_t>(excess > INT32_MAX ? INT32_MAX : excess);
        level = kCrewLevelCap;
    }
    // A small percent can truncate to 0, such as 5 percent of 10, so the level is raised to 1.
    return static_cast<int32_t>(level < 1 ? 1 : level);
}

// Steps 1-2 of the member build: class, level and the record made from the
// class. False when the row has no class for the member.
bool BuildMemberRecord(clsPirate* crew, const uint8_t* row, int32_t i) {
    const uint16_t classId = static_cast<uint16_t>(Zant::Core::ReadU16(row + kPirateRowClasses + 2 * i));
    // Leaves before the record is touched, so the crew's place keeps what it held. Both builders
    // then stop as well.
    if (classId == 0 || gFindClassRowIndex(classId) < 0) return false;
    stcCharaRecord& record = crew->mMembers[i];
    const int32_t level = MemberLevel(row, i);
    gCreateCharaFromClass(&record, classId, level, 1);
    record.classRow = static_cast<uint16_t>(gFindClassRowIndex(classId));
    gRecordPirateSide(record) = 1;
    gRecordCrewValue(record) = 0;
    // Equipment is put on after this, so these stats don't include it yet. SpawnMember
    // recalculates after giving skills and magic.
    gRecalcCharacter(&record, 1, 0);
    return true;
}

// Writes the first equipment slot, so it is called after Standard to have the last word there.
void GiveFixedItem(stcCharaRecord& record, uint16_t item) { record.equip[0].mCreate(item, 4, 0); }
void Standard(stcCharaRecord& record) { gEquipGeneratedEnemy(&record, 0); }

// The choice goes by the crew's row id, and an id without a case gets the standard equipment.
void EquipCaptain(stcCharaRecord& record, int32_t id) {
    switch (id) {
    case 3: gEquipGeneratedEnemyEx(&record, 0, 2, -1, -1, 100, 100, -1); break;
    case 4: Standard(record); GiveFixedItem(record, 712); break;
    case 8:
    case 14:
        // The last argument is the slot here: one call for the weapon in slot 0, then one for each
        // of slots 1 to 3.
        gEquipGeneratedEnemyEx(&record, 0, gRandomWeaponKind(), -1, -1, 100, 0, 0);
        for (int32_t slot = 1; slot <= 3; ++slot) gEquipGeneratedEnemyEx(&record, 0, -1, 11, -1, 0, 100, slot);
        break;
    case 9:
    case 101:
    case 102: gEquipGeneratedEnemyEx(&record, 0, gRandomWeaponKind(), 12, -1, 70, 70, -1); break;
    case 10: gEquipGeneratedEnemyEx(&record, 0, 5, -1, -1, 100, 100, -1); break;
    case 12:
    case 16: Standard(record); GiveFixedItem(record, 907); break;
    case 13: Standard(record); GiveFixedItem(record, 920); break;
    default: Standard(record); break;
    }
}

// Unlike the captain's switch, an id without a case gets no equipment at all. i is the member's
// place from 1 up, and some crews choose the item by it.
void EquipMember(stcCharaRecord& record, int32_t id, int32_t i) {
    static constexpr uint16_t kId12Items[5] = {915, 910, 919, 913, 815};
    switch (id) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 10: case 11: case 15: case 16: case 17: case 18:
        Standard(record);
        break;
    case 3: gEquipGeneratedEnemyEx(&record, 0, 4, -1, -1, 100, 100, -1); break;
    case 4: Standard(record); GiveFixedItem(record, i <= 3 ? 604 : 609); break;
    case 9:
    case 101:
    case 102: gEquipGeneratedEnemyEx(&record, 0, gRandomWeaponKind(), 12, -1, 70, 70, -1); break;
    case 12:
        Standard(record);
        // The test keeps the index inside the five entries: member 3 gets 919, and members from 6
        // on keep the standard equipment.
        if (i >= 1 && i <= 5) GiveFixedItem(record, kId12Items[i - 1]);
        break;
    case 13:
        Standard(record);
        if (i == 1 || i == 2) GiveFixedItem(record, 906);
        else if (i >= 3 && i <= 8) record.equip[0].mCreate(213, 0, 0);
        break;
    case 14:
        gEquipGeneratedEnemyEx(&record, 0, gRandomWeaponKind(), -1, -1, 70, 0, 0);
        gEquipGeneratedEnemyEx(&record, 1, -1, 15, -1, 0, 100, 1);
        for (int32_t slot = 2; slot <= 3; ++slot) gEquipGeneratedEnemyEx(&record, 0, -1, 11, -1, 0, 100, slot);
        break;
    default: break;
    }
}

// A row's cell offset moved by the deck's six cells, held to what an int
// holds: a damaged row must not overflow it.
int32_t DeckOffset(const uint8_t* at) {
    const int64_t moved = static_cast<int64_t>(CrewUnitReadS32(at)) + 6;
    // Adding 6 can't pass the lower limit, so the upper one alone is held. An offset of -2 gives
    // 4.
    return static_cast<int32_t>(std::min<int64_t>(moved, std::numeric_limits<int32_t>::max()));
}

// Positions are three 4-byte values per member, so member 2 starts 24 bytes in. The height is not
// moved by the deck's offset. The direction is left at 0, as SpawnMember reads a generated crew's
// facing from the row.
void MemberPosition(clsPirate* crew, const uint8_t* row, int32_t i) {
    const uint8_t* at = row + kPirateRowPositions + 12 * i;
    crew->mMemberX[i] = DeckOffset(at);
    crew->mMemberY[i] = CrewUnitReadS32(at + 4);
    crew->mMemberZ[i] = DeckOffset(at + 8);
    crew->mMemberDir[i] = 0;
}

// The side a copied member of the player's crew fights on: the record's
// team byte, which the battle units take (a member that comes as team 2 is
// spawned without the generated skills).
uint8_t CopiedSide(const stcCharaRecord& record, int32_t stage) {
    if (gCheckGameFlag(3437) == 0) {
        if (gCheckGameFlag(4220) != 0) return 2;
        // The default is written back to the player's crew, so later copies and other readers of
        // mCrewSide find 1 too.
        if (g_FloorPirateCrewA.mCrewSide == 0) g_FloorPirateCrewA.mCrewSide = 1;
        return g_FloorPirateCrewA.mCrewSide;
    }
    const bool startKind2 = g_CrewStartKind == 2;
    const bool hud = gCheckGameFlag(3438) != 0;
    // With start kind 2, stage 0 gets side 1 and stage 1 gets 0 or 1 by flag 3438. With another
    // start kind, stage 0 gets 2 or 0 by that flag, and the remaining cases keep the record's own
    // side.
    if (stage == 0) return startKind2 ? 1 : (hud ? 2 : 0);
    if (stage == 1 && startKind2) return hud ? 0 : 1;
    return record.origin;
}

void CopyPlayerMemberInto(clsPirate* crew, int32_t i, int32_t stage) {
    const clsPirate& a = g_FloorPirateCrewA;
    stcCharaRecord& record = crew->mMembers[i];
    // The crew may be the player's own. Its record then stays in place, and just the side, title
    // and class row index are renewed.
    if (crew != &a) record = a.mMembers[i];
    record.mUpdateClassRowIndex();
    // Must follow the record copy, as CopiedSide may return the side that came with the record.
    record.origin = CopiedSide(record, stage);
    crew->mMemberMark[i] = a.mMemberMark[i];
    // The first condition that holds gives the title; when none does, the copied title stays.
    if (gCheckGameFlag(3437) != 0) {
        const int32_t text = g_CrewTitleSwitch != 0 ? kPlayerCrewTextA : kPlayerCrewTextB;
        gCopyText(record.title, sizeof record.title, gGetText(static_cast<uint32_t>(text)));
    } else if (gCheckGameFlag(4220) != 0) {
        gCopyText(record.title, sizeof record.title, gGetText(i == 0 ? 80938 : 80939));
    } else if (g_RandomFloorInfo.mFloorPirateIds[0] == kOwnCrewKind ||
               g_RandomFloorInfo.mFloorPirateIds[1] == kOwnCrewKind) {
        gCopyText(record.title, sizeof record.title, gGetText(i == 0 ? 80935 : 80936));
    }
    // Classes 600 to 609 have their own title. It comes last so that it replaces whichever title
    // was chosen above.
    if (record.classId / 10 == 60) {
        const bool early = gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0;
        gCopyText(record.title, sizeof record.title, gGetText(early ? 50062 : 50139));
    }
    crew->mMemberX[i] = a.mMemberX[i];
    crew->mMemberY[i] = a.mMemberY[i];
    crew->mMemberZ[i] = a.mMemberZ[i];
    crew->mMemberDir[i] = a.mMemberDir[i];
}

}  // namespace

// ---------------------------------------------------------------- building

void gBuildPirateCaptain(clsPirate* crew, int32_t slot) {
    if (crew == nullptr) return;
    const uint8_t* row = gFindPirateDatRow(gGetSlotPirateId(slot));
    // Without a row or a class for the captain the whole crew stays as it was, its kind, name,
    // ship and member count included.
    if (row == nullptr || !BuildMemberRecord(crew, row, 0)) return;
    const int32_t id = Zant::Core::ReadU16(row + kPirateRowId);
    stcCharaRecord& record = crew->mMembers[0];
    EquipCaptain(record, id);
    // The ship may be missing: the turn value is then 0 and every part is cleared.
    const uint8_t* ship = gFindShipDatRow(row[kPirateRowShipId]);
    crew->mMemberMark[0] = row[kPirateRowMark];
    // SpawnMember finds the row again through this id to read the facings.
    crew->mKind = static_cast<uint16_t>(id);
    crew->mTurnValue = ship != nullptr ? static_cast<int8_t>(ship[kShipRowTurnValue]) : 0;
    const char* name = reinterpret_cast<const char*>(row + kPirateRowName);
    char rowName[64];
    // One bounded copy of the row's name serves both the captain's name and, further down, the
    // crew's.
    gCopyText(rowName, sizeof rowName, name, kMaxNameText, 64);
    NameWithText(record.name, rowName, kCaptainNameText);
    if (id == 10) gCopyText(record.title, sizeof record.title, gGetText(50118));
    MemberPosition(crew, row, 0);
    const uint8_t* body = nullptr;
    // Part 0 is the body, whose row gives the column used for the values of all the parts. It has
    // to be handled first; without a body the column is -1.
    for (int32_t k = 0; k < kPiratePartCount; ++k) {
        const int32_t part = ship != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(ship + kShipRowPartIds + 2 * k)) : 0;
        crew->mPartIds[k] = static_cast<uint16_t>(part > 0 ? part : 0);
        // Cleared before the lookup, so an empty part, or one without values, doesn't keep those
        // of an earlier build.
        crew->mPartValueA[k] = crew->mPartValueB[k] = crew->mPartValueC[k] = 0;
        if (k == 0) body = part > 0 ? gFindShipPartsRow(part) : nullptr;
        if (part <= 0) continue;
        const int32_t column = body != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(body + kShipPartRowColumn)) : -1;
        int32_t triple[3];
        if (gShipPartTriple(gFindShipPartsRow(part), column, triple)) {
            crew->mPartValueA[k] = triple[0];
            crew->mPartValueB[k] = triple[1];
            crew->mPartValueC[k] = triple[2];
        }
    }
    // The row has these six bytes in another order: bytes 2 to 5 go to places 0 to 3, and bytes 0
    // and 1 to places 6 and 7. Places 4 and 5 are not written here.
    crew->mShipValues[0] = row[kPirateRowShipValues + 2];
    crew->mShipValues[1] = row[kPirateRowShipValues + 3];
    crew->mShipValues[2] = row[kPirateRowShipValues + 4];
    crew->mShipValues[3] = row[kPirateRowShipValues + 5];
    crew->mShipValues[6] = row[kPirateRowShipValues + 0];
    crew->mShipValues[7] = row[kPirateRowShipValues + 1];
    gCopyText(crew->mName, sizeof crew->mName, rowName);
    const uint8_t count = row[kPirateRowMemberCount];
    // Held to the size of the member arrays, whatever the row says.
    crew->mMemberCount = count > kPirateMemberCount ? kPirateMemberCount : count;
    crew->mPartChangeTurn = static_cast<int8_t>(row[kPirateRowPartChangeTurn]);
}

void gBuildPirateMember(clsPirate* crew, int32_t slot, int32_t i) {
    // Place 0 is the captain's, so members start at 1.
    if (crew == nullptr || i < 1 || i >= kPirateMemberCount) return;
    const uint8_t* row = gFindPirateDatRow(gGetSlotPirateId(slot));
    if (row == nullptr || !BuildMemberRecord(crew, row, i)) return;
    const int32_t id = Zant::Core::ReadU16(row + kPirateRowId);
    stcCharaRecord& record = crew->mMembers[i];
    EquipMember(record, id, i);
    char rowName[64];
    gCopyText(rowName, sizeof rowName, reinterpret_cast<const char*>(row + kPirateRowName), kMaxNameText, 64);
    NameWithText(record.name, rowName, kMemberNameText);
    if (id == 10 && (i == 1 || i == 2)) gCopyText(record.title, sizeof record.title, gGetText(i == 1 ? 50067 : 50211));
    MemberPosition(crew, row, i);
    if (id == 14) gRecordCrewId14(record) = 1;
}

void gCopyPlayerCaptain(clsPirate* crew, int32_t stage) {
    if (crew == nullptr) return;
    CopyPlayerMemberInto(crew, 0, stage);
    // The player's own crew already has its ship and count, so only the captain's record needed
    // renewing.
    if (crew == &g_FloorPirateCrewA) return;
    gCopyPirateShip(crew, &g_FloorPirateCrewA);
    // Counted from the source's members rather than taken from its mMemberCount.
    crew->mMemberCount = static_cast<uint8_t>(gCrewMemberCount(&g_FloorPirateCrewA));
}

void gCopyPlayerMember(clsPirate* crew, int32_t i, int32_t stage) {
    if (crew == nullptr || i < 1 || i >= kPirateMemberCount) return;
    CopyPlayerMemberInto(crew, i, stage);
}

// Appends a copy of one living member and returns its new place: a crew counted at 2 gets it at
// index 2 and then has 3. A fallen member, a full crew or a bad argument gives -1 with the crew
// unchanged. The source keeps its member, so a caller that means to move it must remove it there.
int32_t gTakeCrewMember(clsPirate* crew, const clsPirate* source, int32_t i, int32_t stage) {
    if (crew == nullptr || source == nullptr || i < 0 || i >= kPirateMemberCount) return -1;
    if (source->mMembers[i].hp < 1) return -1;
    const int32_t n = gCrewMemberCount(crew);
    if (n >= kPirateMemberCount) return -1;
    stcCharaRecord& record = crew->mMembers[n];
    record = source->mMembers[i];
    // The side it fights on: under the pirate HUD the player commands team
    // 2, so the player's stage 0 takes 2 and the other stage 0; without it
    // the other way round.
    const bool hud = gCheckGameFlag(3438) != 0;
    record.origin = static_cast<uint8_t>(stage == 0 ? (hud ? 2 : 0) : (hud ? 0 : 2));
    gGetBattleKindCode();
    crew->mMemberMark[n] = source->mMemberMark[i];
    const int32_t text = g_CrewTitleSwitch != 0 ? kPlayerCrewTextA : kPlayerCrewTextB;
    gCopyText(record.title, sizeof record.title, gGetText(static_cast<uint32_t>(text)));
    // The same title rule as for the player's copies: classes 600 to 609 replace the title just
    // set.
    if (record.classId / 10 == 60) {
        const bool early = gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0;
        gCopyText(record.title, sizeof record.title, gGetText(early ? 50062 : 50139));
    }
    crew->mMemberX[n] = source->mMemberX[i];
    crew->mMemberY[n] = source->mMemberY[i];
    crew->mMemberZ[n] = source->mMemberZ[i];
    crew->mMemberDir[n] = source->mMemberDir[i];
    crew->mMemberCount = static_cast<uint8_t>(n + 1);
    return n;
}

// ---------------------------------------------------------------- spawning

namespace {

// Shared by the three spawn functions. captain gives the higher skill level and the captain's
// mark; stored keeps the HP and SP the record came with and writes value. Returns the battle
// unit's index, or -1 when the place is empty or no unit with a record came of it.
int32_t SpawnMember(clsPirate* crew, int32_t slot, int32_t i, bool captain, bool stored, int32_t value) {
    if (crew == nullptr || i < 0 || i >= kPirateMemberCount) return -1;
    stcCharaRecord& record = crew->mMembers[i];
    if (record.classId == 0) return -1;
    const float x = static_cast<float>(crew->mMemberX[i]);
    const float y = static_cast<float>(crew->mMemberY[i]);
    const float z = static_cast<float>(crew->mMemberZ[i]);
    int32_t facing = crew->mMemberDir[i];
    // The player's crew and stored members face the way kept in the crew; a generated crew takes
    // one byte per member from its row, or 0 without a row.
    const bool own = stored || crew->mKind == kOwnCrewKind;
    if (!own) {
        const uint8_t* row = gFindPirateDatRow(crew->mKind);
        facing = row != nullptr ? row[kPirateRowSpawnBytes + i] : 0;
    }
    // Read before the spawn, which is handed a pointer to this record, so the values needed
    // further down are certain to be the stored ones.
    const int64_t storedHp = record.hp, storedSp = record.sp;
    const int32_t index = gSpawnUnitFromRecord(&record, x, y, z, facing, false);
    clsCharacter* unit = gGetBattleUnit(index);
    if (unit == nullptr || unit->mRecord == nullptr) return -1;
    stcCharaRecord& spawned = *unit->mRecord;
    if (own) {
        // A crew of the player's keeps its pairs; its relations start afresh.
        gCopyMember(spawned.pairPartner, record.pairPartner);
        gCopyMember(spawned.pairKey, record.pairKey);
        gCopyMember(spawned.pairValue, record.pairValue);
        spawned.pairCount = record.pairCount;
        spawned.relation.mReset();
    }
    // Leaves before the skills, the marks and the crew flag below, so this function doesn't enter
    // such a member among those gUpdatePirateCrewAlive counts.
    if (!captain && !stored && unit->mSide == 2) return index;
    // The same random spread starts at 60 for captains and stored members and at 10 for the
    // others.
    const int32_t level = captain || stored ? gRand(41) + 60 : gRand(41) + 10;
    gGiveGeneratedEnemySkill(&spawned, level);
    gGiveGeneratedEnemyMagic(&spawned, level);
    gRecalcCharacter(&spawned, 1, 0);
    // Set after the recalculation, as stat[0] and stat[1] are the maximums and may have changed.
    // Stored HP of 500 against a new maximum of 400 becomes 400; a generated unit starts full.
    spawned.hp = stored ? (storedHp < spawned.stat[0] ? storedHp : spawned.stat[0]) : spawned.stat[0];
    spawned.sp = stored ? (storedSp < spawned.stat[1] ? storedSp : spawned.stat[1]) : spawned.stat[1];
    unit->mMarkByte = crew->mMemberMark[i];
    unit->mPirateFlag = static_cast<uint8_t>(captain ? 2 : 1);
    // Keeps just the low byte of the kind.
    unit->mPirateId = static_cast<uint16_t>(crew->mKind & 0xFF);
    gRecordCrewFlag(spawned) = 1;
    gRecordCrewSlot(spawned) = static_cast<uint8_t>(slot);
    if (stored) gRecordCrewValue(spawned) = static_cast<uint8_t>(value);
    for (int32_t k = 0; k < 6; ++k) {
        // Entries of 0 or less are passed over and leave the record's own value.
        if (crew->mCrewSkills[k] > 0) gSetRecordCrewSkill(spawned, k, static_cast<int16_t>(crew->mCrewSkills[k]));
    }
    // The unit shows its weapons, its marker and its idle motion.
    unit->mLoadWeaponModels();
    unit->mCreateSpecialMarker();
    unit->mSetIdleMotion();
    unit->mRefreshMotion(&g_GameCamera);
    return index;
}

}  // namespace

int32_t gSpawnPirateCaptain(clsPirate* crew, int32_t slot) { return SpawnMember(crew, slot, 0, true, false, 0); }
int32_t gSpawnPirateMember(clsPirate* crew, int32_t slot, int32_t i) {
    return SpawnMember(crew, slot, i, false, false, 0);
}
int32_t gSpawnCrewMember(clsPirate* crew, int32_t i, int32_t value, int32_t slot) {
    // Passes true for both flags, so every stored member, whatever its place, is marked like a
    // captain and given skills from the higher range.
    return SpawnMember(crew, slot, i, true, true, value);
}

// Changes a side from 1 to 0 and never back. A side without any crew unit on the field counts as
// beaten too, so its mark should be set to 1 only when its units are there.
void gUpdatePirateCrewAlive(stcPirateSideState* state) {
    if (state == nullptr) return;
    for (int32_t s = 0; s < 2; ++s) {
        if (state->mCrewAlive[s] != 1) continue;
        bool living = false;
        for (const clsCharacter& unit : g_BattleUnits) {
            if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
            const stcCharaRecord& r = *unit.mRecord;
            // One living unit of the side is enough to keep the mark, whether it is the captain or
            // not.
            if (gRecordCrewFlagOf(r) != 0 && gRecordCrewSideOf(r) == s && r.hp >= 1) {
                living = true;
                break;
            }
        }
        if (!living) state->mCrewAlive[s] = 0;
    }
}
