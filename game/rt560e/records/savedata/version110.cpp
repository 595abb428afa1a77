/*
 * Keeps the version-110 block of the game work: header counters, a flag list, a count list and a
 * bonus list, all edited in place. Templates shared by the list types find records by key and
 * append them; the public functions are thin wrappers that add the index check and the caps. A
 * bonus entry is a count record whose count is its remaining uses: the raise functions only read
 * it, and the consume functions take a use away. The resets clear the lists first and then append
 * the default keys, since appending starts at the stored count.
 */
#include "game/rt560e/records/savedata/version110.h"

#include <cstring>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"

static_assert(offsetof(stcGameWork, version110Block) == 3292324);

namespace {

// Not saved: the next consume only clears it.
uint8_t g_BonusConsumeSkip = 0;

stcVersion110Work& W() { return g_GameWork.version110Block; }

// A list's count as the image holds it, kept to the 20 records.
int32_t HeldCount(int32_t count) { return count < 0 ? 0 : count > kV110ListCapacity ? kV110ListCapacity : count; }
// Tests against the capacity, not the list's count, so a record past the count can still be read
// or changed by index.
bool InList(int32_t index) { return index >= 0 && index < kV110ListCapacity; }

// Scans all 20 records whatever the count says, and the first match wins. Cleared records have key
// 0, so searching for key 0 finds the first of them.
template <typename List>
int32_t Find(const List* list, int32_t key) {
    if (list == nullptr) return -1;
    for (int32_t i = 0; i < kV110ListCapacity; ++i) {
        if (list->records[i].key == key) return i;
    }
    return -1;
}

// A new flag-list record starts with flags 0, a count-list record with count 0.
void ClearSecondWord(stcV110FlagRecord& r) { r.flags = 0; }
// The record's flags are left alone, so the enabled bits set by the bonus list's reset survive its
// appends.
void ClearSecondWord(stcV110CountRecord& r) { r.count = 0; }

// Writes the next record of the list (the key and a zero second word) and
// raises the count; refused on a full list.
template <typename List>
bool Append(List* list, int32_t key) {
    if (list == nullptr) return false;
    // A saved count of -3 is taken as 0 and the first record is written; 25 is taken as 20 and the
    // append is refused.
    const int32_t at = HeldCount(list->count);
    if (at >= kV110ListCapacity) return false;
    list->records[at].key = key;
    ClearSecondWord(list->records[at]);
    list->count = at + 1;
    return true;
}

template <typename List>
uint32_t* Flags(List* list, int32_t index) {
    return list != nullptr && InList(index) ? &list->records[index].flags : nullptr;
}
// True when at least one bit of the mask is set, not only when all are; a mask of 0 gives false.
template <typename List>
bool TestFlags(const List* list, int32_t index, uint32_t mask) {
    return list != nullptr && InList(index) && (list->records[index].flags & mask) != 0;
}
// Sets (on) or clears the mask's bits of a record's flags.
template <typename List>
void PutFlags(List* list, int32_t index, uint32_t mask, bool on) {
    if (uint32_t* f = Flags(list, index)) *f = on ? (*f | mask) : (*f & ~mask);
}

// Null for an index outside the list, so the -1 of a failed Find can be passed on without a check
// of its own.
int32_t* Count(stcV110CountList* list, int32_t index) {
    return list != nullptr && InList(index) ? &list->records[index].count : nullptr;
}

// The sum is made in 64 bits so that a large n cannot overflow before the cap applies: 990 plus 20
// with cap 999 gives 999.
void Raise(int32_t* value, int32_t n, int32_t cap) {
    if (n <= 0) return;
    const int64_t raised = static_cast<int64_t>(*value) + n;
    *value = raised > cap ? cap : static_cast<int32_t>(raised);
}

// Stops at 0 instead of going negative: 5 less 8 gives 0.
void Lower(int32_t* value, int32_t n) {
    if (n <= 0) return;
    const int64_t lowered = static_cast<int64_t>(*value) - n;
    *value = lowered < 0 ? 0 : static_cast<int32_t>(lowered);
}

// A count that has reached the cap is left as it is, and an event of another mode is dropped.
void CountEvent(int32_t mode) {
    stcVersion110Work& w = W();
    if ((w.flags & 1u) != 0 && w.mode == mode && w.eventCount < kV110EventCap) ++w.eventCount;
}

// Bonus entry `key`: its record, when it is active.
stcV110CountRecord* ActiveEntry(int32_t key) {
    stcV110CountList& list = W().bonusList;
    const int32_t i = Find(&list, key);
    if (i < 0) return nullptr;
    stcV110CountRecord& r = list.records[i];
    // Both the enabled bit and at least one use are needed. After a reset the bit is set but the
    // count is 0, so the entry stays inactive until uses are added.
    return (r.flags & 1u) != 0 && r.count >= 1 ? &r : nullptr;
}

// An active entry has a count of at least 1, so the decrement never goes below 0.
void ConsumeEntry(int32_t key) {
    if (stcV110CountRecord* r = ActiveEntry(key)) --r->count;
}

// Multiplies before dividing, so a percent below 100 is not lost to integer division. At 500
// percent a reward of 100 becomes 100 + 500 = 600.
int64_t RaiseBy(int64_t reward, int32_t percent) { return reward + reward * percent / 100; }

// Flags are not touched; a caller that wants them changed must do so itself.
void ClearCountList(stcV110CountList& list) {
    for (stcV110CountRecord& r : list.records) {
        r.key = 0;
        r.count = 0;
    }
    list.count = 0;
}

}  // namespace

stcVersion110Work* gV110Work() { return &W(); }
stcV110FlagList* gV110FlagList() { return &W().flagList; }
stcV110CountList* gV110CountList() { return &W().countList; }
stcV110CountList* gV110BonusList() { return &W().bonusList; }

// The once marker is not reset here, so gMarkV110Once still does nothing after this if it has
// already run on this game work.
void gResetVersion110Data() {
    gResetV110Header();
    gResetV110FlagList(0);
    std::memset(W().flagListReserved, 0, sizeof(W().flagListReserved));
    gResetV110CountList();
    gResetV110BonusList();
    gPutGameFlag(kV110ResetFlag, 1);
}

void gInitVersion110Data() { gResetVersion110Data(); }

void gResetV110Header() {
    stcVersion110Work& w = W();
    w.mode = 0;
    w.flags = 0;
    w.eventCount = 0;
    w.pointCount = 0;
    std::memset(w.reserved20, 0, sizeof(w.reserved20));
    std::memset(w.reserved52, 0, sizeof(w.reserved52));
    w.reserved60 = 0;
}

void gResetV110FlagList(int32_t flagListValue) {
    stcVersion110Work& w = W();
    for (stcV110FlagRecord& r : w.flagList.records) {
        r.key = 0;
        r.flags = 0;
    }
    // Takes the caller's value, while the second value below goes to 0; the full reset passes 0.
    w.flagListValue = flagListValue;
    w.flagList.count = 0;
    w.flagListValue2 = 0;
}

void gResetV110CountList() {
    stcVersion110Work& w = W();
    ClearCountList(w.countList);
    std::memset(w.countListReserved, 0, sizeof(w.countListReserved));
    // Needs the list cleared first: with the count at 0, keys 1 to 3 land in records 0 to 2, each
    // with count 0.
    for (int32_t key = 1; key <= 3; ++key) Append(&w.countList, key);
}

void gResetV110BonusList() {
    stcVersion110Work& w = W();
    // Enables all 20 records, not just the two appended below, so a bonus key appended later is
    // enabled too. Other flag bits keep their values.
    for (stcV110CountRecord& r : w.bonusList.records) r.flags |= 1u;
    ClearCountList(w.bonusList);
    std::memset(w.bonusListReserved, 0, sizeof(w.bonusListReserved));
    for (int32_t key = 1; key <= 2; ++key) Append(&w.bonusList, key);
}

bool gIsBonus1Active() { return ActiveEntry(1) != nullptr; }
bool gIsBonus2Active() { return ActiveEntry(2) != nullptr; }
int32_t gGetBonus1Percent() { return kBonusPercent; }
int32_t gGetBonus2Percent() { return kBonusPercent; }
// Reading the bonus uses nothing up, so several rewards can be raised before gConsumeBonuses takes
// the single use.
int64_t gRaiseByBonus1(int64_t reward) { return gIsBonus1Active() ? RaiseBy(reward, gGetBonus1Percent()) : reward; }
int64_t gRaiseByBonus2(int64_t reward) { return gIsBonus2Active() ? RaiseBy(reward, gGetBonus2Percent()) : reward; }

void gConsumeBonuses() {
    // The skip covers one call only; the next call consumes again.
    if (g_BonusConsumeSkip != 0) {
        g_BonusConsumeSkip = 0;
        return;
    }
    gConsumeBonus1();
    gConsumeBonus2();
}

void gSetBonusConsumeSkip(int32_t value) { g_BonusConsumeSkip = static_cast<uint8_t>(value); }
void gConsumeBonus1() { ConsumeEntry(1); }
void gConsumeBonus2() { ConsumeEntry(2); }

void gCountV110Event1() { CountEvent(1); }
void gCountV110Event2() { CountEvent(2); }
void gCountV110Event3() { CountEvent(3); }
void gCountV110Event4() { CountEvent(4); }
void gCountV110Event5() { CountEvent(5); }

// The flags stay as they are, so counting that was on remains on under the new mode, starting from
// 0.
void gSetV110Mode(int32_t mode) {
    W().mode = mode;
    W().eventCount = 0;
}
void gSetV110Flags(uint32_t mask) { W().flags |= mask; }
void gClearV110Flags(uint32_t mask) { W().flags &= ~mask; }
bool gTestV110Flags(uint32_t mask) { return (W().flags & mask) != 0; }
void gSetV110FlagListValue2(int32_t value) { W().flagListValue2 = value; }

void gMarkV110Once() {
    // The marker decides, not the game flag: if the flag is set again later, another call leaves
    // it set.
    if (W().onceMarker == 1) return;
    W().onceMarker = 1;
    gClearGameFlag(kV110OnceFlag);
}
bool gIsV110OnceFlagClear() { return gCheckGameFlag(kV110OnceFlag) == 0; }

// Unlike the numbered event functions, this adds without looking at the mode or the counting flag.
void gAddV110EventCount(int32_t n) { Raise(&W().eventCount, n, kV110EventCap); }
void gAddV110PointCount(int32_t n) { Raise(&W().pointCount, n, kV110PointCap); }
// Taking more than is held leaves 0 and reports nothing, so a caller that spends points must ask
// gHasV110Points first.
void gSubV110PointCount(int32_t n) { Lower(&W().pointCount, n); }
bool gHasV110Points(int32_t n) { return W().pointCount >= n; }
int32_t gGetV110EventCount() { return W().eventCount; }
int32_t gGetV110PointCount() { return W().pointCount; }

bool gV110Append(stcV110CountList* list, int32_t key) { return Append(list, key); }
void gV110Clear(stcV110CountList* list) {
    if (list != nullptr) ClearCountList(*list);
}
int32_t gV110Find(const stcV110CountList* list, int32_t key) { return Find(list, key); }

void gV110AddCount(stcV110CountList* list, int32_t index, int32_t n) {
    if (int32_t* c = Count(list, index)) Raise(c, n, kV110RecordCountCap);
}
void gV110SubCount(stcV110CountList* list, int32_t index, int32_t n) {
    if (int32_t* c = Count(list, index)) Lower(c, n);
}
bool gV110HasCount(const stcV110CountList* list, int32_t index, int32_t n) {
    return list != nullptr && InList(index) && list->records[index].count >= n;
}
bool gV110TestFlags(const stcV110CountList* list, int32_t index, uint32_t mask) { return TestFlags(list, index, mask); }
void gV110SetFlags(stcV110CountList* list, int32_t index, uint32_t mask) { PutFlags(list, index, mask, true); }
void gV110ClearFlags(stcV110CountList* list, int32_t index, uint32_t mask) { PutFlags(list, index, mask, false); }
// For a missing key Find gives -1, which the index check turns into false, even when n is 0.
bool gV110HasCountByKey(const stcV110CountList* list, int32_t key, int32_t n) {
    return gV110HasCount(list, Find(list, key), n);
}
// A missing key changes nothing.
void gV110SubCountByKey(stcV110CountList* list, int32_t key, int32_t n) { gV110SubCount(list, Find(list, key), n); }

bool gV110Append(stcV110FlagList* list, int32_t key) { return Append(list, key); }
int32_t gV110Find(const stcV110FlagList* list, int32_t key) { return Find(list, key); }
bool gV110TestFlags(const stcV110FlagList* list, int32_t index, uint32_t mask) { return TestFlags(list, index, mask); }
void gV110SetFlags(stcV110FlagList* list, int32_t index, uint32_t mask) { PutFlags(list, index, mask, true); }
void gV110ClearFlags(stcV110FlagList* list, int32_t index, uint32_t mask) { PutFlags(list, index, mask, false); }
bool gV110TestFlagsByKey(const stcV110FlagList* list, int32_t key, uint32_t mask) {
    return gV110TestFlags(list, Find(list, key), mask);
}
void gV110SetFlagsByKey(stcV110FlagList* list, int32_t key, uint32_t mask) {
    gV110SetFlags(list, Find(list, key), mask);
}
void gV110ClearFlagsByKey(stcV110FlagList* list, int32_t key, uint32_t mask) {
    gV110ClearFlags(list, Find(list, key), mask);
}
// Looks at all 20 records, including those past the count. Flags of 1 answer true; 3, with both
// bits set, does not.
bool gV110HasOpenFlag(const stcV110FlagList* list) {
    if (list == nullptr) return false;
    for (const stcV110FlagRecord& r : list->records) {
        if ((r.flags & 1u) != 0 && (r.flags & 2u) == 0) return true;
    }
    return false;
}
