/*
 * Keeps the relation slots of a character record and the game flags that follow from them. A slot
 * pairs a partner's character number with a row of the related chart; it starts pending (state 0)
 * and counts once established (state 1). Row data is looked up by id on each query, so slots hold
 * nothing but the id. The roster operations clear slots on one or both sides of a pair, and those
 * that may remove an established slot rebuild the main character's flags afterwards, because these
 * are derived from the slots.
 */
#include "game/rt560e/game/character/chara_relation.h"

#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout_records.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

constexpr int32_t kSlots = stcCharaRelation::kSlotCount;
// Key looked up in a record's pair list to tell whether it belongs to the relation group.
constexpr int32_t kRelationCommittee = 4;

bool InRange(int32_t slot) { return slot >= 0 && slot < kSlots; }

// Chart values and flag numbers are signed: the stored word 0xFFFF reads as -1, which the "> 0"
// flag tests then take as no flag.
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }

// Texts are handed out through one bounded copy, so a text that fills its
// whole field without a terminator still ends.
const char* RowText(int32_t id, size_t offset, size_t size) {
    // One buffer serves all callers, so a returned text lasts only until the next call; copy it
    // before asking for another. The size passed in may be at most 128, which leaves the last byte
    // for the terminator.
    static char text[129];
    const uint8_t* row = gFindRelatedChartRowBytes(id);
    if (row == nullptr) return nullptr;
    std::memcpy(text, row + offset, size);
    text[size] = '\0';
    return text;
}

// Clamps the stored count to 0-64 so that loops and index checks stay within that range: -1 gives
// 0 and 70 gives 64.
int32_t RosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : n > 64 ? 64 : n;
}

}  // namespace

// ---- rows

const uint8_t* gFindRelatedChartRowBytes(int32_t id) {
    const int32_t index = gFindRelatedChartRow(id);
    return index < 0 ? nullptr : g_RelatedChartData.mRows[index].mBytes;
}

// Linear search on the low 16 bits of the id; with duplicate ids the first row wins. Id 0 means no
// row and gives -1, as does a table that is not loaded.
int32_t gFindRelatedChartRow(int32_t id) {
    if (id == 0 || g_RelatedChartData.mRows == nullptr) return -1;
    for (int32_t i = 0; i < g_RelatedChartData.mCount; ++i) {
        if (ReadU16(g_RelatedChartData.mRows[i].mBytes + kRelatedChartId) == static_cast<uint16_t>(id)) return i;
    }
    return -1;
}

// A missing row returns the view in its initial state, so test `found` before relying on the other
// fields.
stcRelatedChartView gReadRelatedChartRow(int32_t id) {
    stcRelatedChartView view;
    const uint8_t* row = gFindRelatedChartRowBytes(id);
    if (row == nullptr) return view;
    view.found = true;
    view.effectKind = ReadU16(row + kRelatedChartEffectKind);
    view.value = ReadS16(row + kRelatedChartValue);
    view.progressKind = ReadU16(row + kRelatedChartProgressKind);
    view.threshold = row[kRelatedChartThreshold];
    view.talkKey = ReadU32(row + kRelatedChartTalkKey);
    view.gameFlag = ReadS16(row + kRelatedChartGameFlag);
    return view;
}

int32_t gGetRelatedChartValue(int32_t id) { return gReadRelatedChartRow(id).value; }

// ---- slots

void stcCharaRelation::mAdvance(int32_t slot) {
    // Progress stops at kMaxProgress instead of wrapping, and a slot that was not started does not
    // advance.
    if (InRange(slot) && active[slot] != 0 && progress[slot] < kMaxProgress) ++progress[slot];
}
int32_t stcCharaRelation::mGetProgress(int32_t slot) const { return InRange(slot) ? progress[slot] : 0; }
int32_t stcCharaRelation::mGetRowId(int32_t slot) const { return InRange(slot) ? rowId[slot] : 0; }
int32_t stcCharaRelation::mGetPartnerUid(int32_t slot) const { return InRange(slot) ? partner[slot] : 0; }
int32_t stcCharaRelation::mGetSlotState(int32_t slot) const { return InRange(slot) ? state[slot] : 0; }
bool stcCharaRelation::mIsSlotActive(int32_t slot) const { return InRange(slot) && active[slot] != 0; }

void stcCharaRelation::mSetRowId(int32_t slot, int32_t id) {
    if (InRange(slot)) rowId[slot] = static_cast<uint16_t>(id);
}

// Puts the slot in the pending state, even if it was established before. Row id and progress are
// left as they are; the row id is set separately through mSetRowId.
void stcCharaRelation::mStartSlot(int32_t slot, int32_t partnerUid) {
    if (!InRange(slot)) return;
    active[slot] = 1;
    state[slot] = 0;
    partner[slot] = partnerUid;
}

void stcCharaRelation::mEstablishSlot(int32_t slot) {
    if (InRange(slot) && active[slot] != 0) state[slot] = 1;
}

// Looks at the row id alone, so a slot that has a row but was never started is found too; callers
// that need a running relation must check active and state themselves.
int32_t stcCharaRelation::mFindSlotByKind(int32_t effectKind) const {
    for (int32_t i = 0; i < kSlots; ++i) {
        const stcRelatedChartView row = gReadRelatedChartRow(rowId[i]);
        if (row.found && row.effectKind == effectKind) return i;
    }
    return -1;
}

int32_t stcCharaRelation::mFindSlotByEventKind(int32_t progressKind) const {
    for (int32_t i = 0; i < kSlots; ++i) {
        const stcRelatedChartView row = gReadRelatedChartRow(rowId[i]);
        if (row.found && row.progressKind == progressKind) return i;
    }
    return -1;
}

int32_t stcCharaRelation::mFindSlotByPartner(int32_t uid) const {
    for (int32_t i = 0; i < kSlots; ++i) {
        if (active[i] != 0 && partner[i] == uid) return i;
    }
    return -1;
}

// Id 0 is compared like any other, so it finds the first slot that has no row.
int32_t stcCharaRelation::mFindSlotByRowId(int32_t id) const {
    for (int32_t i = 0; i < kSlots; ++i) {
        if (rowId[i] == static_cast<uint16_t>(id)) return i;
    }
    return -1;
}

int32_t stcCharaRelation::mFindEstablishedSlotByKind(int32_t effectKind) const {
    const int32_t slot = mFindSlotByKind(effectKind);
    // The kind lookup ignores active and state, hence both are tested here on the slot it
    // returned.
    return slot >= 0 && active[slot] != 0 && state[slot] == 1 ? slot : -1;
}

const char* stcCharaRelation::mGetRowText(int32_t slot) const {
    if (!InRange(slot) || rowId[slot] == 0) return nullptr;
    const bool established = active[slot] != 0 && state[slot] == 1;
    // The row carries two texts, one for an established relation and one for a slot still pending
    // or not started. Both go through the shared buffer of RowText.
    return established ? RowText(rowId[slot], kRelatedChartText3, 128) : RowText(rowId[slot], kRelatedChartText2, 128);
}

const char* stcCharaRelation::mGetRowNote(int32_t slot) const {
    if (!InRange(slot) || rowId[slot] == 0) return nullptr;
    return RowText(rowId[slot], kRelatedChartText4, 128);
}

void stcCharaRelation::mApplyFlags() const {
    if (g_RelatedChartData.mRows == nullptr) return;
    // Every flag the chart names is lowered before any is raised. Rows may share a flag, so
    // clearing while raising could wipe one just set. The flags are global: after the call they
    // reflect this character's established slots alone.
    for (int32_t i = 0; i < g_RelatedChartData.mCount; ++i) {
        const int32_t flag = ReadS16(g_RelatedChartData.mRows[i].mBytes + kRelatedChartGameFlag);
        if (flag > 0) gPutGameFlag(flag, 0);
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        if (active[i] == 0 || state[i] != 1) continue;
        const stcRelatedChartView row = gReadRelatedChartRow(rowId[i]);
        if (row.found && row.gameFlag > 0) gPutGameFlag(row.gameFlag, 1);
    }
}

// ---- roster operations

stcCharaRecord* gFindRosterCharaByUid(int32_t uid) {
    // Number 0 stands for no character, so it must not match a roster entry that has none.
    if (uid == 0) return nullptr;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        if (g_GameWork.roster[i].charaNumber == uid) return &g_GameWork.roster[i];
    }
    return nullptr;
}

bool gIsInRelationGroup(const stcCharaRecord* record) {
    return record != nullptr && record->mPairListHasKey(kRelationCommittee);
}

// Rebuilds flags 2100-2104 from the established slots of a class 10 record. Other classes leave
// them untouched, and so does flag 2105 once it is set.
void gUpdateMainCharaRelationFlags(const stcCharaRecord* record) {
    if (record == nullptr || record->classId != 10 || gCheckGameFlag(2105) != 0) return;
    struct Pair {
        int32_t row, partnerClass, flag;
    };
    // A flag needs both the row and the partner's class to match: row 5 with a partner of class 20
    // raises 2100, but row 5 with class 30 raises nothing.
    static constexpr Pair kPairs[] = {{5, 20, 2100}, {2, 30, 2103}, {3, 40, 2101}, {7, 50, 2102}, {1, 60, 2104}};
    for (int32_t flag = 2100; flag <= 2104; ++flag) gPutGameFlag(flag, 0);
    const stcCharaRelation& rel = record->relation;
    for (int32_t i = 0; i < kSlots; ++i) {
        if (rel.active[i] == 0 || rel.state[i] != 1) continue;
        const stcCharaRecord* partner = gFindRosterCharaByUid(rel.partner[i]);
        if (partner == nullptr) continue;
        for (const Pair& pair : kPairs) {
            if (rel.rowId[i] == pair.row && partner->classId == pair.partnerClass) gPutGameFlag(pair.flag, 1);
        }
    }
    // Flag 2103 excludes the other four. This must follow the slot loop, since the slot that
    // raises 2103 may come before or after the others.
    if (gCheckGameFlag(2103) != 0) {
        for (int32_t flag : {2104, 2100, 2101, 2102}) gPutGameFlag(flag, 0);
    }
}

void gDropAllRelations(stcCharaRecord* record) {
    if (record == nullptr) return;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        stcCharaRecord& other = g_GameWork.roster[i];
        // The record's own slots are all cleared below, whoever the partner is.
        if (&other == record) continue;
        bool cleared = false;
        for (int32_t s = 0; s < kSlots; ++s) {
            if (other.relation.active[s] != 0 && other.relation.partner[s] == record->charaNumber) {
                other.relation.mClearSlot(s);
                cleared = true;
            }
        }
        // Runs once per changed character, after its last matching slot is gone, so the flags are
        // not rebuilt from a half-cleared set.
        if (cleared) gUpdateMainCharaRelationFlags(&other);
    }
    for (int32_t s = 0; s < kSlots; ++s) record->relation.mClearSlot(s);
    gUpdateMainCharaRelationFlags(record);
}

// Clears pending slots on both sides and keeps established ones. No flag rebuild is needed, as the
// flags count only slots in state 1.
void gDropPendingRelations(stcCharaRecord* record) {
    if (record == nullptr) return;
    for (int32_t i = 0; i < RosterCount(); ++i) {
        stcCharaRelation& rel = g_GameWork.roster[i].relation;
        for (int32_t s = 0; s < kSlots; ++s) {
            if (rel.active[s] != 0 && rel.state[s] == 0 && rel.partner[s] == record->charaNumber) rel.mClearSlot(s);
        }
    }
    for (int32_t s = 0; s < kSlots; ++s) {
        if (record->relation.active[s] != 0 && record->relation.state[s] == 0) record->relation.mClearSlot(s);
    }
}

// Clears the leader's pending slots whose partner is not among the group's other members. Only the
// leader's side changes, and established slots stay.
void gDropPendingRelationsOutsideGroup(int32_t groupId) {
    const stcLayoutGroup* group = g_GameWork.baseLayout.mFindGroup(static_cast<uint16_t>(groupId));
    if (group == nullptr || group->leader >= RosterCount()) return;
    stcCharaRecord& leader = g_GameWork.roster[group->leader];
    for (int32_t s = 0; s < kSlots; ++s) {
        if (leader.relation.active[s] == 0 || leader.relation.state[s] != 0) continue;
        bool member = false;
        for (uint8_t m : group->members) {
            // Values at or past the roster count, 255 included, name no character. The leader is
            // skipped because it cannot be its own partner here.
            if (m == 255 || m == group->leader || m >= RosterCount()) continue;
            if (g_GameWork.roster[m].charaNumber == leader.relation.partner[s]) member = true;
        }
        if (!member) leader.relation.mClearSlot(s);
    }
}

void gClearRelationSlot(stcCharaRecord* record, int32_t slot) {
    if (record == nullptr) return;
    record->relation.mClearSlot(slot);
    gUpdateMainCharaRelationFlags(record);
}

// Clears at most one slot, the first active one with this row. The flags are rebuilt even when
// none matched.
void gClearRelationByRowId(stcCharaRecord* record, int32_t rowId) {
    if (record == nullptr) return;
    for (int32_t s = 0; s < kSlots; ++s) {
        if (record->relation.active[s] != 0 && record->relation.rowId[s] == static_cast<uint16_t>(rowId)) {
            record->relation.mClearSlot(s);
            break;
        }
    }
    gUpdateMainCharaRelationFlags(record);
}
