#include "game/rt560e/game/script/system/system_standins.h"

#include "game/rt560e/game/character/unit/chara_unit.h"

uint8_t g_CellMarkerSwitch = 0;
uint8_t g_CellMarkerSetting = 1;
uint8_t g_BaseNoticeCounter = 0;
uint8_t g_BaseHabitBytes[2] = {};

int32_t g_FieldLockMask = 0;
void gRecalcBaseValues() {}

int32_t g_BattleBonusCounter = 0;
void gBattleEndBookkeeping() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetIdleMotion();
    }
    g_BattleBonusCounter += 2;
}

stcDungeonListState* gGetDungeonListState() {
    static stcDungeonListState state{};
    return &state;
}
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode) { state->mMode = mode; }
void gDungeonListSetKind(stcDungeonListState* state, int32_t kind) { state->mKind = kind; }
int32_t g_AssemblyEntryMode = 0;
int32_t g_AssemblySessionMode = 0;
void gSetAssemblyEntryMode(int32_t mode) { g_AssemblyEntryMode = mode; }
void gSetAssemblySessionMode(int32_t mode) { g_AssemblySessionMode = mode; }
void gInitFacility60State() {}
void gInitFacility200State() {}
void gResetTitleActors() {}

void gCheckTrophyBaseObjects(int32_t) {}

void gRemoveBaseObjects7001() {}
void gRemoveBaseObjects1701() {}
void gTransferUnit(clsCharacter*, clsCharacter*) {}

int32_t g_SavedBgMode = 0;

int32_t gGetHabitEntryWord(int32_t) { return 0; }
int32_t gGetRandomFloorAreaEntry() { return 200; }
const char* gGetBattleStageName() { return ""; }

int16_t g_UnitFieldWalkValues[162] = {};
uint8_t g_FacilityGradeByte = 0;
void gSetFacilityGradeByte(int32_t grade) { g_FacilityGradeByte = static_cast<uint8_t>(grade); }

