#include "game/rt560e/task/facility/facility_screens.h"

void gFacilityScriptMenuTask(int32_t) {}
void gHospitalTask(int32_t) {}
void gSkillFacilityTask(int32_t) {}
void gMusicListTask(int32_t) {}
void gFacilityVariantTask(int32_t) {}
void gClassListTask(int32_t) {}
void gClassPriceListTask(int32_t) {}
void gCommitteeTask(int32_t) {}
void gItemExchangeTask(int32_t) {}
void gSaveIconSelectTask(int32_t) {}
void gOneTimeShopTask(int32_t) {}
void gEncyclopediaTask(int32_t) {}
void gCheatShopTask(int32_t) {}
void gSquadSelectTask(int32_t) {}
void gRebuildEncyclopedia(int32_t) {}
