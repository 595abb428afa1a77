/*
 * Keeps small field and battle-menu rules that read the shared game work, the flags and the
 * character tables. A follower spawn turns stored character numbers into roster entries, packs
 * them into a gapless list and passes it to the replaceable hook table, while removal edits the
 * same number list. Model numbers are found by going from record to class to character table row.
 * The command check is a pure question about the current state, whereas the geo object file is
 * tracked by one mode variable that decides what must be released before the next load.
 */
#include "game/rt560e/game/character/unit/field_rules.h"

#include <cstdio>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/common/tov_file.h"

namespace {

constexpr int32_t kGeoRow = 23;
constexpr const char* kStartPack = "Data/DATA/START.dat";

void NoSpawn(const uint16_t*, stcCharaRecord* const*, int32_t) {}

const stcFieldRuleHooks kDefaults = {
    .mSpawnFollowerUnits = NoSpawn,
};
// Never null, because the setter swaps null for the defaults, so callers use it untested. The
// function pointer inside is not tested either, so an installed table must fill it in.
const stcFieldRuleHooks* g_FieldHooks = &kDefaults;

int32_t g_GeoObjectFileMode = 0;

// A class without a table row gives -1 rather than 0, so a caller can tell it from a row that
// holds model 0.
int32_t ModelNumberOfClass(int32_t classId) {
    const int32_t index = gFindClassRowIndex(classId);
    return index >= 0 ? Zant::Core::ReadU16(g_CharacterDat.mRows[index].mBytes + kCharDatModelNumber) : -1;
}

}  // namespace

const stcFieldRuleHooks& gFieldRuleHooks() { return *g_FieldHooks; }

// Keeps the pointer, not a copy, so the caller's table must outlive its use here.
void gSetFieldRuleHooks(const stcFieldRuleHooks* hooks) { g_FieldHooks = hooks != nullptr ? hooks : &kDefaults; }

// ------------------------------------------------------------------ followers

void gSpawnFieldFollowers() {
    // Releasing comes before the flag test, so flag 3413 leaves the field without followers
    // instead of keeping the old ones.
    gReleaseFollowerUnits();
    if (gCheckGameFlag(3413) != 0) return;
    stcGameWork& work = g_GameWork;
    const uint16_t leader = gCheckGameFlag(1400) != 0 || gCheckGameFlag(1300) != 0 ? 50 : 20;
    // Slot 0 is rewritten on each spawn with the leader's number; the other slots are used as they
    // stand.
    work.followers[0] = gGetUidByClassId(leader);
    uint16_t classIds[kFollowerCount];
    stcCharaRecord* records[kFollowerCount];
    int32_t count = 0;
    for (int32_t i = 0; i < work.followerSpawnCount && i < kFollowerCount; ++i) {
        // Empty slots and numbers missing from the roster are skipped and the rest packed: slots
        // {7, -1, 9} with both characters in the roster give a count of 2.
        if (work.followers[i] == -1) continue;
        const int32_t index = gFindRosterIndexByUid(work.followers[i]);
        if (index < 0) continue;
        classIds[count] = work.roster[index].classId;
        records[count] = &work.roster[index];
        ++count;
    }
    // The records point into the roster and both arrays live on this stack frame, so the hook must
    // not hold on to the arrays. It is called even when the count is 0.
    g_FieldHooks->mSpawnFollowerUnits(classIds, records, count);
    gWaitAnimeTables();
}

// A null record gives the same answer as one that is not listed, and neither changes the list.
int32_t gRemoveFollowerUid(const stcCharaRecord* record) {
    if (record == nullptr) return kFollowerCount;
    int32_t* list = g_GameWork.followers;
    for (int32_t i = 0; i < kFollowerCount; ++i) {
        if (list[i] != record->charaNumber) continue;
        // Closes the gap so the order is kept: removing 7 from {4, 7, 9, -1, ...} leaves {4, 9,
        // -1, ...} and returns 1.
        for (int32_t k = i; k + 1 < kFollowerCount; ++k) list[k] = list[k + 1];
        list[kFollowerCount - 1] = -1;
        --g_GameWork.followerCount;
        return i;
    }
    return kFollowerCount;
}

// ------------------------------------------------------------------ classes of a unit

int32_t gListUnitModelNos(const clsCharacter* unit, int32_t* out, int32_t capacity) {
    if (unit == nullptr || out == nullptr || unit->mRecord == nullptr || unit->mRecord->classId == 0) return 0;
    const stcCharaRecord& r = *unit->mRecord;
    int32_t n = 0;
    // Skips classes without a model and drops whatever exceeds the capacity. Equal models are not
    // merged, so a number can occur twice in the output.
    auto add = [&](int32_t classId) {
        const int32_t model = ModelNumberOfClass(classId);
        if (model >= 0 && n < capacity) out[n++] = model;
    };
    add(r.classId);
    if (r.mIsLinked()) add(static_cast<uint16_t>(r.linkClassId[0]));
    if (r.mIsLinkedToPartner()) add(static_cast<uint16_t>(r.linkClassId[1]));
    if (r.merge.memberCount != 0) {
        // The member words name records; their classes give the models.
        for (int16_t member : r.merge.member) {
            if (member == -1) continue;
            // The lookup uses the unit's own origin; a member that is not found there adds
            // nothing.
            if (const stcCharaRecord* m = gGetRosterCharacter(member, r.origin)) add(m->classId);
        }
    }
    return n;
}

// ------------------------------------------------------------------ the battle menu

bool gIsBattleCommandBlocked(const stcBattleMenuEntry* entry) {
    // No entry counts as not blocked, so a caller must not take false as proof that a command
    // exists.
    if (entry == nullptr) return false;
    const int32_t m = g_GameWork.g_MapType;
    // Flag 3434 blocks entries of kind 4 whatever their command id, which is why every case and
    // the default fall back on this value.
    const bool t = gCheckGameFlag(3434) != 0 && entry->kind == 4;
    const bool skinned = gGetWindowSkin() != 0;
    switch (entry->commandId) {
    case 960:
        // The map record is fetched for map type 1 alone; the order of the && keeps the other
        // types from touching it.
        if (!gHasBattleSpecialPoint0() || m == 6 || m == 7 || gCheckGameFlag(3430) != 0 ||
            (m == 1 && g_GameWork.mGetCurrentMapRecord()->value48 == 0) || gCheckGameFlag(3433) != 0 ||
            !g_Station.unit.mIsFree())
            return true;
        return t;
    case 10901:
        if (m != 3 || g_BattleCommandSwitch != 0 || gCheckGameFlag(3430) != 0) return true;
        return t;
    case 10903: return m != 3 || t;
    case 10905:
    case 10906: return (m != 3 && m != 5) || t;
    case 13091: return skinned || g_BattleTeams[2].mMarkedCount > 3 || t;
    case 13092: return skinned || g_BattleTeams[2].mMarkedCount > 3 || gCheckGameFlag(3435) != 0 || t;
    case 13132:
    case 13202: return gCheckGameFlag(3433) != 0 || skinned || m == 6 || m == 7 || t;
    case 13081: return m == 6 || m == 7 || t;
    case 13191:
        return gGetDeployableCount() <= 0 || gCheckGameFlag(3437) != 0 || gIsSquadModeOn() != 0 || t;
    case 13212: return gGetDeployableCount() <= 0 || t;
    default: return t;
    }
}

// ------------------------------------------------------------------ geo object file

void gSelectGeoObjectFile(int32_t mode) {
    // Asking for the current mode does nothing, so the file is not loaded again.
    if (mode == g_GeoObjectFileMode) return;
    // Modes 1 and 2 are the ones that fill the row, so they alone need it emptied before a change.
    if (g_GeoObjectFileMode == 1 || g_GeoObjectFileMode == 2) {
        gReleaseModelRow(kGeoRow);
        gUnloadModelRow(kGeoRow, 0);
    }
    // Any other mode has no file name: the row is left empty and the mode is still recorded below.
    const char* name = mode == 1 ? "geo_default.obf" : mode == 2 ? "geo_edit_2.obf" : nullptr;
    if (name != nullptr) {
        // The start pack stays open from the boot on; without it there is
        // nothing to load from.
        const clsFileArchivePtr archive = g_FileRegistry ? g_FileRegistry->mFind(kStartPack) : clsFileArchivePtr();
        if (!archive) {
            std::fprintf(stderr, "geo object file \"%s\": pack \"%s\" is not open\n", name, kStartPack);
        } else if (archive->mGetSize(name) < 0 || gLoad3DTextures(archive.get(), name, kGeoRow) != 0) {
            std::fprintf(stderr, "geo object file \"%s\" could not be loaded\n", name);
        } else {
            gBuildModelRow(kGeoRow);
        }
    }
    g_GeoObjectFileMode = mode;
}

// This and the next function change the recorded mode alone and leave the row untouched. After a
// clear, the next select therefore loads without releasing first.
void gClearGeoObjectFile() { g_GeoObjectFileMode = 0; }
void gSetGeoObjectFileDefault() { g_GeoObjectFileMode = 1; }
int32_t gGetGeoObjectFileMode() { return g_GeoObjectFileMode; }
