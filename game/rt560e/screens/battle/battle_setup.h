#pragma once
// The battle's set-up on its first frame: the reset that starts every first
// frame, the view reset the set-ups share, and the three set-ups by start
// kind (standard for new battles, resume, keep units), each ending with the
// first phase set and the stack cleared. The standard set-up places a
// squad battle's units from the initial position table, builds the intro
// unit list of random floors, chooses the opening phase and starts the
// opening talks. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;

// One row of InitialPosition.dat, looked up by map id: the leader's cell and
// facing, then the cells and facings of members 0-8 (signed bytes; facings
// are quarter turns).
struct stcInitialPositionRow {
    uint16_t mMapId;
    int8_t mLeaderX;
    int8_t mLeaderZ;
    int8_t mLeaderFacing;
    int8_t mMemberX[9];
    int8_t mMemberZ[9];
    int8_t mMemberFacing[9];
};
static_assert(sizeof(stcInitialPositionRow) == 32);
static_assert(offsetof(stcInitialPositionRow, mMapId) == 0);
static_assert(offsetof(stcInitialPositionRow, mLeaderX) == 2);
static_assert(offsetof(stcInitialPositionRow, mMemberX) == 5);
static_assert(offsetof(stcInitialPositionRow, mMemberZ) == 14);
static_assert(offsetof(stcInitialPositionRow, mMemberFacing) == 23);

inline constexpr int32_t kSquadMemberSlots = 9;

// The row of 32 bytes as read from the table.
stcInitialPositionRow gReadInitialPositionRow(const uint8_t* bytes);
// The row of the map in the bound table; false when it has none.
bool gFindInitialPosition(uint16_t mapId, stcInitialPositionRow* out);

// Spawns the leaders at the row's leader cell and every member i that is in
// use and alive at member cell i; a cell outside 0..79 places no unit. The
// number of units placed.
int32_t gPlaceSquadFromRow(const stcInitialPositionRow& row, stcCharaRecord* const* leaders, int32_t leaderCount,
                           stcCharaRecord* const* members, int32_t memberCount);

// Appends a unit to the battle state's intro list; a full list (32) keeps
// what it has. False when the unit was not listed.
bool gAppendIntroUnit(int32_t unit);
// The intro list of a random floor: first the present units of class 5222,
// then in unit order those whose record's intro byte is not negative and
// those whose intro id is 1000 (a unit may be listed twice).
void gBuildIntroUnitList();
// The opening phase a random floor chooses before its event tests: 10012
// with the slot-12 gimmick present (map type 3, or map type 5 on the eighth
// floor of mode 3432) and no intro units, 10010 with intro units, 0 when
// neither applies.
int32_t gChooseRandomFloorOpening(int32_t mapType, bool slot12Present, int32_t mode3432Floors, int32_t introCount);

// Whether the crew of each side of a random floor may appear in the battle
// (the crews' present bytes), when no opening sequence runs: in mode 3430
// side 1 on a roll below level x 5 / 20 + 5; in mode 3434 side 0, except on
// every tenth floor; otherwise, under game flag 4608, each side below the
// side count on a roll below the floor's pirate rate plus 5 for each member
// of layout group 715, halved for the sides after side 0. Only sets bytes.
void gRollCrewAppearance();

// The cursor's start under game flag 3437: (360, height at its own place,
// 360).
void gGetEncounterCursorStart(float out[3]);

void gBattleFirstFrameReset();
void gInitBattleCommon();
void gSetupBattleStandard();
void gSetupBattleResume();
void gSetupBattleKeepUnits();
void gStartBattleTalks();
