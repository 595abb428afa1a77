#pragma once
// The base's facility screens as the task table reaches them, and the table
// that turns a facility screen number into its task.
//
// The tasks: stand-in until the facility screens are built: each task runs
// the bare facility frame (its caption and the money box, left by cancel
// through event script 10). The encyclopedia's task is its own screen
// (encyclopedia_screen.cpp), and so are the item shop's (task 11,
// item_shop.h), the hospital's (hospital.h) and the music list's
// (music_list.h).

#include <cstdint>

void gFacilityScriptMenuTask(int32_t firstCall);
void gHospitalTask(int32_t firstCall);
void gSkillFacilityTask(int32_t firstCall);
void gMusicListTask(int32_t firstCall);
void gFacilityVariantTask(int32_t firstCall);
void gClassListTask(int32_t firstCall);
void gClassPriceListTask(int32_t firstCall);
void gCommitteeTask(int32_t firstCall);
void gItemExchangeTask(int32_t firstCall);
void gSaveIconSelectTask(int32_t firstCall);
void gOneTimeShopTask(int32_t firstCall);
void gEncyclopediaTask(int32_t firstCall);
void gCheatShopTask(int32_t firstCall);
void gSquadSelectTask(int32_t firstCall);

// The task id of a facility screen number in the fixed table of the facility
// screens, 0 for a number the table does not hold.
int32_t FacilityTaskId(int32_t screen);
