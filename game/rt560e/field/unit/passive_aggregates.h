#pragma once
// Passive-skill sums over the 162 battle units (auras and side sums) and the
// two HP amounts that read them.
//
// A living unit is an active unit whose record is absent or has HP above 0
// and is not down; "within distance 1" is gUnitsWithinDistance(a, b, 1);
// sides are the records' `origin`, teams the units' team bytes. Units
// without a record add nothing. Main thread only.
//
// Each lookup scans the unit slots. A battle that evaluates many results on a
// field that stands still (the estimates of a unit's candidate actions, the
// results of one action on its targets) opens a clsPassiveFieldScope around
// them: while it is open the lookups give the same answers from what the
// scope took once, each unit's passive values and the side totals on their
// first use, what they test of each living unit (its record's side, its team,
// whether it is carried, guards, or lends nothing to its foes), and the units
// within distance 1 from an index of the occupied cells, so that a result
// costs the same whatever the number of units.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcPassiveField;

// Gives the record lookups (character/passive_skill.h) the battle unit of a
// record: the first active unit bound to that very record.
void gInstallPassiveUnitLookup();
clsCharacter* gFindUnitOfRecord(const stcCharaRecord* record);

// The highest value among living units other than X of X's side within
// distance 1 of X; 0 when none.
int32_t gGetAllyAuraPassiveSkillValue(const clsCharacter* unit, int32_t id);
// The sum over all living units (non-zero: some unit has it).
int32_t gAnyUnitHasPassiveSkill(int32_t id);
// The sum over living units of X's side, X included.
int32_t gSumSidePassiveValue(const clsCharacter* unit, int32_t id);
// The sum and the highest value over living units whose team is opposed to
// the side.
int32_t gSumOpposedPassiveValue(int32_t side, int32_t id);
int32_t gMaxOpposedPassiveValue(int32_t side, int32_t id);
// The sum over living units other than X, not carried, of X's side, within
// distance 1 of X; for id 698 only guarding units count.
int32_t gSumAdjacentAllyPassiveValue(const clsCharacter* unit, int32_t id);
// The sum over living units of teams opposed to X's within distance 1 of X,
// object units and class families 370, 523 and 4810 left out.
int32_t gSumAdjacentOpposedPassiveValue(const clsCharacter* unit, int32_t id);
// Living units other than X of X's side within distance 1 of X.
int32_t gCountAdjacentAllies(const clsCharacter* unit);

// Open while nothing that the lookups read changes: no unit joins, leaves,
// moves, is carried, starts or stops guarding, changes side or team, HP,
// status, equipment or passive skills, and no game flag or table they read
// changes. Close it before applying a result. A scope opened while another
// is open adds nothing; when the scope cannot get its memory, the lookups
// scan as without it.
class clsPassiveFieldScope {
public:
    clsPassiveFieldScope();
    ~clsPassiveFieldScope();
    clsPassiveFieldScope(const clsPassiveFieldScope&) = delete;
    clsPassiveFieldScope& operator=(const clsPassiveFieldScope&) = delete;

    // Whether this scope serves the lookups.
    bool mIsServing() const { return mField != nullptr; }

private:
    stcPassiveField* mField;
};

// HP / 2 + 1; the full HP for the class-207 and class-190 groups while some
// unit has passive 999, and for classes 5211 and 5215 while some unit has
// passive 652.
int64_t gGetHalvedHp(const stcCharaRecord* record);
