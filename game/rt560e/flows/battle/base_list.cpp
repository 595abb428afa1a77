/*
 * Decides which roster characters may be called out at the base panel, gives each a status and
 * puts them in the chosen order. A build takes each roster record through the listing tests and
 * then the status test, and stores its roster index and status at the same position of two
 * parallel arrays in g_BattleWork, which the sort reorders together. A returning character passes
 * the same tests but is appended without a sort. The status test uses one shared probe unit and
 * the shared g_TacticsMap, so two of these calls must not overlap.
 */
#include "game/rt560e/flows/battle/base_list.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/script/script_roster.h"


namespace {

constexpr int32_t kRosterSize = 64;
constexpr int32_t kSetupMode = 4;
constexpr int32_t kSpecialKeyBonus = 1500;

// The probe unit that tells whether a character of a special body fits on
// the base panel; set up and released within one build.
clsCharacter g_BaseListProbe;

// A stored count outside 0..64 is clamped, so loops bounded by it stay inside the roster.
int32_t RosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kRosterSize ? kRosterSize : n);
}

// While game flag 3400 is set, the saved squad choice is ignored and the list is unfiltered.
int32_t Filter() { return gCheckGameFlag(3400) != 0 ? kBaseFilterEveryone : g_BaseListSquadFilter; }

// The character's place in the filter's squad list, -1 when absent.
int32_t SquadPosition(const stcCharaRecord& r, int32_t filter) {
    // The everyone filter (3) also ends here with -1, so callers test for it before they take -1
    // to mean "not in the squad".
    if (filter < 0 || filter >= kBaseSquadListCount) return -1;
    const int32_t n = RosterCount() < kBaseSquadListLength ? RosterCount() : kBaseSquadListLength;
    const uint16_t* list = gBaseSquadList(filter);
    for (int32_t i = 0; i < n; ++i) {
        // 0 marks an empty entry of the list.
        if (list[i] != 0 && list[i] == r.charaNumber) return i;
    }
    return -1;
}

// Matches by the record's address, not by its character number, so a copy of a roster record would
// not be found. Inactive units are passed over, whatever record they still point to.
bool IsOnMap(const stcCharaRecord* r) {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRecord == r) return true;
    }
    return false;
}

// The record bytes the list reads: the two join bytes (absorbed into
// another unit), the battle flag byte, the per-battle state byte the base
// panel keeps the act state in, the survival entry and the special-body
// byte.
bool IsJoined(const stcCharaRecord& r) { return r.mIsAbsorbed(); }
bool HasBattleFlag(const stcCharaRecord& r) { return r.flag8403 != 0; }
int32_t BattleStateByte(const stcCharaRecord& r) { return r.battleBytes[kEntryStateByteA]; }
int32_t SurvivalEntry(const stcCharaRecord& r) { return r.facilityValue; }
bool HasSpecialBody(const stcCharaRecord& r) { return r.byte4417 != 0; }

bool IsListed(const stcCharaRecord& r, int32_t filter) {
    if (IsOnMap(&r)) return false;
    if (filter != kBaseFilterEveryone && SquadPosition(r, filter) < 0) return false;
    if (IsJoined(r)) return false;
    if (gCheckGameFlag(3433) != 0 && SurvivalEntry(r) == 0) return false;
    if (HasBattleFlag(r)) return false;
    if (gGetCharacterLifeState(&r) == 2) return false;
    if (gCheckGameFlag(3312) != 0 && !r.mIsClassFamily207()) return false;
    // The integer division picks map ids 6000 to 6099; there the class 10 group stays off the
    // list.
    if (g_GameWork.currentMap.mapId / 100 == 60 && r.mIsClass10Group()) return false;
    return true;
}

int32_t StatusOf(stcCharaRecord& r, int32_t markerX, int32_t markerZ) {
    if (r.origin != 0 || BattleStateByte(r) == 2) return kBaseNotFree;
    // An ordinary body is accepted without a look at the marker cell; only a special one needs the
    // probe.
    if (!HasSpecialBody(r)) return kBaseMayComeOut;
    clsCharacter& probe = g_BaseListProbe;
    // The same probe serves one special body after another, so it is reset before each setup. The
    // occupancy is built for it before the standing test, and the answer is kept in a local
    // because the probe is released before the return.
    probe.mResetUnitState();
    probe.mSetup(r.classId, &r, kSetupMode, false);
    g_TacticsMap.mBuildOccupancy(probe, 0);
    const bool fits = probe.mCanStandAt(markerX, markerZ);
    probe.mRelease();
    return fits ? kBaseMayComeOut : kBaseCannotStand;
}

// Key 7: the best standing of the character in the groups its pair keys
// name: (64 - the group's number) x 100, plus 99 for the group's leader,
// else 7 - its seat among the members.
int32_t GroupStanding(const stcCharaRecord& r, int32_t rosterIndex) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    int32_t best = -1;
    for (int32_t k = 0; k < r.mGetPairCount(); ++k) {
        const int32_t slot = r.mGetPairKey(k);
        // A pair key is used as a slot number in the layout's key table; slots outside 0..63 and
        // slots holding 0 lead to no group.
        if (slot < 0 || slot >= 64 || layout.keys[slot] == 0) continue;
        const int32_t g = layout.mFindGroupIndex(layout.keys[slot]);
        if (g < 0) continue;
        const stcLayoutGroup& group = layout.groups[g];
        int32_t value = (64 - g) * 100;
        if (group.leader == rosterIndex) {
            value += 99;
        } else {
            // Seat 15 means not found; the search stops before reading that entry. In group 2 the
            // leader gets 6200 + 99 = 6299, seat 3 gets 6200 + 4 = 6204, and a character missing
            // from the members gets 6200 - 8 = 6192.
            int32_t seat = 0;
            while (seat < 15 && group.members[seat] != rosterIndex) ++seat;
            value += 7 - seat;
        }
        if (value > best) best = value;
    }
    return best;
}

// The largest key comes first, so keys meant to rise down the list are negated or subtracted. The
// term n - p shrinks with the current position; where it is added, entries that would otherwise
// tie keep their present order.
int32_t KeyOf(int32_t key, int32_t p, int32_t n, int32_t filter) {
    const int32_t index = g_BattleWork.baseList[p];
    if (index < 0 || index >= kRosterSize) return 0;
    const stcCharaRecord& r = g_GameWork.roster[index];
    switch (key) {
    case 0:
        if (gCheckGameFlag(3400) != 0 || filter == kBaseFilterEveryone) return 128 - index;
        return -SquadPosition(r, filter);
    // Level 10 at position 3 of 20 gives 2560 + 17 = 2577. With at most 64 roster characters the
    // position term cannot outweigh one level, which is worth 256.
    case 1: return r.level * 256 + (n - p);
    case 2: return static_cast<int32_t>(static_cast<uint32_t>(r.stat[2]));
    case 3: return static_cast<int32_t>(static_cast<uint32_t>(r.stat[4]));
    case 4: return static_cast<int32_t>(static_cast<uint32_t>(r.stat[6]));
    // The bonus exceeds the position term, so characters failing the kind 1 test form the first
    // block and each block keeps its inner order. Key 6 swaps the two blocks.
    case 5: return (n - p) + (gIsKind1Chara(&r) ? 0 : kSpecialKeyBonus);
    case 6: return (n - p) + (gIsKind1Chara(&r) ? kSpecialKeyBonus : 0);
    case 7: {
        const int32_t standing = GroupStanding(r, index);
        // The standing is -1 without a group, so such characters fall back on the position term,
        // which is at least 1.
        return standing > n - p ? standing : n - p;
    }
    case 8: return 10000 - r.classId;
    default: return 0;
    }
}

}  // namespace

int32_t gSortBaseList(int32_t key, int32_t budget) {
    if (key == -1) return 1;
    stcBattleWork& w = g_BattleWork;
    int32_t n = w.baseListCount;
    // The local key array has room for kBaseListSize entries, so the count is clamped before it is
    // filled.
    if (n < 0) n = 0;
    if (n > kBaseListSize) n = kBaseListSize;
    const int32_t filter = Filter();
    int32_t keys[kBaseListSize];
    // Keys are taken once, before anything moves: some depend on the position p and would change
    // if they were worked out again during the sort.
    for (int32_t p = 0; p < n; ++p) keys[p] = KeyOf(key, p, n, filter);

    // Fewer than 6 entries are sorted with gap 1 alone. For 64 entries n / 3 is 21, so the gap
    // climbs 4, 13, 40 and the passes run with 40, 13, 4 and 1; 1 / 3 = 0 then ends the loop.
    int32_t gap = 1;
    if (n / 3 > 1) {
        gap = 4;
        while (gap < n / 3) gap = 3 * gap + 1;
    }
    int32_t exchanges = 0;
    for (; gap > 0; gap /= 3) {
        for (int32_t i = gap; i < n; ++i) {
            for (int32_t j = i; j >= gap && keys[j] > keys[j - gap]; j -= gap) {
                // With a budget of 10 the eleventh exchange is refused. Stopping here leaves the
                // order unfinished, but each index still has its own status, since earlier
                // exchanges were completed.
                if (++exchanges > budget) return 0;
                const int32_t k = keys[j];
                keys[j] = keys[j - gap];
                keys[j - gap] = k;
                const int16_t e = w.baseList[j];
                w.baseList[j] = w.baseList[j - gap];
                w.baseList[j - gap] = e;
                const int32_t s = w.baseListStatus[j];
                w.baseListStatus[j] = w.baseListStatus[j - gap];
                w.baseListStatus[j - gap] = s;
            }
        }
    }
    return 1;
}

// SquadPosition reads up to kBaseSquadListLength entries of a member-id list, so the two sets of
// constants have to agree.
static_assert(kBaseSquadListCount == kMemberIdListCount && kBaseSquadListLength == kMemberIdListSize);

const uint16_t* gBaseSquadList(int32_t filter) {
    return filter >= 0 && filter < kBaseSquadListCount ? gGetMemberIdList(filter) : nullptr;
}

int32_t set_base_chrs() {
    // (A profiling scope "set_base_chrs" with its lap "List END" stood here;
    // it recorded nothing.)
    stcBattleWork& w = g_BattleWork;
    const int32_t filter = Filter();
    for (int32_t& status : w.baseListStatus) status = 0;
    w.baseListCount = 0;
    int32_t markerX = 0, markerZ = 0;
    g_MapGimmicks.mGetStartMarkerCell(&markerX, &markerZ);

    // Entries go in by roster order, which is therefore what the position term of the sort keys
    // preserves after a rebuild.
    for (int32_t i = 0; i < RosterCount() && w.baseListCount < kBaseListSize; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        if (!IsListed(r, filter)) continue;
        const int32_t at = w.baseListCount;
        w.baseList[at] = static_cast<int16_t>(i);
        w.baseListStatus[at] = StatusOf(r, markerX, markerZ);
        w.baseListCount = static_cast<int16_t>(at + 1);
    }
    return gSortBaseList(w.baseListSortKey, 1000000);
}

bool gRegisterReturnedBaseUnit(stcCharaRecord* record) {
    stcBattleWork& w = g_BattleWork;
    const stcCharaRecord* first = &g_GameWork.roster[0];
    // The range test comes first because the subtraction below gives an index only for a record
    // inside the roster array.
    if (record == nullptr || record < first || record >= first + RosterCount()) return false;
    const int16_t index = static_cast<int16_t>(record - first);
    // IsListed refuses a record that an active unit still holds, so the unit must have left the
    // map before this call.
    if (w.baseListCount < 0 || w.baseListCount >= kBaseListSize || !IsListed(*record, Filter())) return false;
    for (int32_t i = 0; i < w.baseListCount; ++i)
        if (w.baseList[i] == index) return false;
    int32_t markerX = 0, markerZ = 0;
    g_MapGimmicks.mGetStartMarkerCell(&markerX, &markerZ);
    const int32_t at = w.baseListCount;
    w.baseList[at] = index;
    w.baseListStatus[at] = StatusOf(*record, markerX, markerZ);
    w.baseListCount = static_cast<int16_t>(at + 1);
    return true;
}

void gRecountDeployable() {
    if (g_MapGimmicks.mStart.mPresent != 0) {
        // The old count is saved because the recount replaces it: from 5, a recount of 7 is put
        // back to 5, while a recount of 3 stands.
        const int32_t before = gGetDeployableCount();
        gCountDeployableMembers();
        if (gGetDeployableCount() > before) gSetDeployableCount(before);
    } else {
        gSetDeployableCount(0);
        g_BattleWork.baseListCount = 0;
    }
}
