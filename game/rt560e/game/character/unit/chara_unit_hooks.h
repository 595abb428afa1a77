#pragma once
// What a battle unit asks of the rest of the game whose own work is not
// built yet, in one replaceable table: the record operations on merges and
// freed records, the battle flow's model list and score, the map's cell
// grids and areas, the neighbouring-ally passive sums and the class rules
// of absorbed units. Each default is the least a unit needs and answers
// neutrally (every cell walkable), but the stand heights, the map areas and
// their effects, which come from the cell grids, and the ally sums, which are
// the real ones (unit/passive_aggregates.h); the subsystems that own them
// install their own, and tests install fakes. gSetUnitHooks(nullptr)
// puts the defaults back. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcMergeInfo;

struct stcUnitHooks {
    // Record operations (by default the record's own): adds a member (null:
    // an empty member) to the merge block; marks a temporary record free.
    void (*mAddMergeMember)(stcMergeInfo* merge, const stcCharaRecord* member, int32_t amount);
    void (*mMarkRecordFree)(stcCharaRecord* record);
    // Ends the unit's weapon links (the linked members going down too) and
    // splits its merge.
    void (*mEndLinksAndSplit)(clsCharacter* unit);
    // Takes the unit's model numbers out of the battle's model list unless
    // another active unit still uses them.
    void (*mLeaveModelList)(clsCharacter* unit);
    // Hands a party unit's moves and actions of the turn to the survival score.
    void (*mSurvivalAddScore)(int32_t moves, int32_t actions);
    // Sum of passive value 862 over adjacent allies; largest value 193 among
    // allies in range; number of adjacent allies.
    int32_t (*mSumAdjacentAllyValue)(const clsCharacter* unit, int32_t id);
    int32_t (*mAllyAuraValue)(const clsCharacter* unit, int32_t id);
    int32_t (*mCountAdjacentAllies)(const clsCharacter* unit);
    // The class-row byte a unit keeps when it absorbs a unit of AI type 17
    // or 21; adds a magic learn id to a record's class magic list.
    int32_t (*mClassFormParam)(const clsCharacter* unit);
    void (*mAddSkillId)(stcCharaRecord* record, int32_t id);
    // The stand height at a point with the unit excluded.
    float (*mStandHeightExcept)(const clsCharacter* unit, float x, float z);
    // The stand height over lower tower levels up to a tower height, the unit
    // excluded.
    float (*mStandHeightWithUnits)(const clsCharacter* unit, float x, float z, int32_t maxHeight);
    // Map grids: the tactics cell code (below 64 walkable, 252 and 255
    // special, 254 outside); whether the route search lets the unit into a
    // cell; the map's area of a cell (0 none); the effect counter of kind
    // 0..80 of an area.
    int32_t (*mTacticsCellCode)(int32_t x, int32_t z);
    bool (*mCanEnterCell)(const clsCharacter* unit, int32_t x, int32_t z);
    int32_t (*mCellArea)(int32_t x, int32_t z);
    int32_t (*mAreaEffect)(int32_t area, int32_t kind);
    // Random floors: whether one runs, and its own area id.
    bool (*mIsRandomFloor)();
    int32_t (*mRandomFloorArea)();
};

const stcUnitHooks& gUnitHooks();
// Stand-in until the battle field and state (tactics map, routes, the
// battle's model list) and the survival attack mode are built; the other
// defaults are the real rules.
void gSetUnitHooks(const stcUnitHooks* hooks);
