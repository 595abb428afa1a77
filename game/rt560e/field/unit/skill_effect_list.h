#pragma once
// The passive-skill effects that act on one battle unit at this moment, as
// lines of text for the unit status panel: the unit's own equipped passive
// skills whose condition holds and those of other units that reach it, in a
// fixed order of 178 passive-skill ids. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// One line of the panel (136 bytes). Kind 0: own effect, 1: own effect that
// works against the unit, 2: received from allies, 3: received from enemies
// (and 895 from adjacent units); even kinds draw green, odd kinds red.
struct stcSkillLine {
    int32_t mId;
    int32_t mKind;
    char mFirstText[64];
    char mValueText[64];
};
static_assert(sizeof(stcSkillLine) == 136);

// The panel's buffer holds this many lines; the listing never writes more.
inline constexpr int32_t kSkillLineCapacity = 128;

class clsSkillLineList {
public:
    // No line for value 0 unless rule is 5. The value is clamped by rule and
    // kind (good kinds 0, 2, 4): rule 0 good 0..100, bad 0..50 (id 114 not
    // clamped); rule 1 good 0..2000, bad 0..100; rule 2 good 0..2000, bad
    // -50..100; rules 3-5 no clamp. Both texts go through the message
    // formatter, the formats being texts of the data files. Nothing once the
    // buffer is full.
    void mAddLine(int32_t rule, int32_t id, int32_t kind, const char* firstFormat, int32_t firstArg,
                  const char* valueFormat, int64_t value);
    // A line whose value is already final.
    void mAppend(int32_t id, int32_t kind, const char* valueFormat, int64_t value);

    stcSkillLine* mLines = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = kSkillLineCapacity;
};

// What the listing reads of the game work, the battle and the base beside
// the battle statistics, the team records (battle/battle_counters.h), the
// game work's per-side throw counts, the battle's turn counter and the map
// point the event scripts mark (gGetMarkedMapPoint, game/unit_rules_reserve.h),
// which it reads directly; the gauge level answers 0 until its owner installs
// it.
struct stcSkillListSources {
    int32_t (*mGaugeLevel)();
};
const stcSkillListSources& gSkillListSources();
// The gauge level is installed by the game's start-up (gInstallGameHooks). The
// seats and layout groups (603-605, 854, 857, 658, 659) are read directly
// (game/base_layout.h).
void gSetSkillListSources(const stcSkillListSources* sources);

// Collects the indices of the battle units that match into out (room for
// 162); returns the count. side 0: same side as the unit, 1: another side,
// else any. id -1: any unit, else only carriers of the equipped id. range
// -1: any distance.
int32_t gCollectUnitsForSkillList(int32_t* out, int32_t id, const clsCharacter* unit, int32_t side, int32_t range,
                                  bool includeCarried, bool includeCarrier);
// The same with a team (-1: any) instead of a side; the unit itself is left
// out only when a range is given.
int32_t gCollectUnitsForSkillList2(int32_t* out, int32_t id, const clsCharacter* unit, int32_t team, int32_t range,
                                   bool includeCarried, bool includeCarrier);

// Lists the unit's effects into lines (capacity of the list, 128 by
// default); returns the number of lines.
int32_t gListUnitSkillEffects(clsSkillLineList* list, stcSkillLine* lines, const clsCharacter* unit);
// The same with the one global list.
int32_t gListUnitSkillEffectsEntry(stcSkillLine* lines, const clsCharacter* unit);
