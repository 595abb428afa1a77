#pragma once
// The base's facility screens as the task table reaches them, and the table
// that turns a facility screen number into its task.
//
// Each task is its facility's own screen, in a file of its own: the item
// shop (task 11, item_shop.h), the hospital, the music list, the squad
// selection, the spell and skill facility, the encyclopedia, the
// enhancement room, the colour variant and family look facilities, the
// committee, the item exchange, the save icon and one-time shops and the
// cheat shop.

#include <cstdint>

void gFacilityScriptMenuTask(int32_t firstCall);
void gHospitalTask(int32_t firstCall);
void gSkillFacilityTask(int32_t firstCall);
void gMusicListTask(int32_t firstCall);
void gEnhancementRoomTask(int32_t firstCall);
void gColourVariantTask(int32_t firstCall);
void gFamilyLookTask(int32_t firstCall);
void gCommitteeTask(int32_t firstCall);
void gItemExchangeTask(int32_t firstCall);
void gSaveIconShopTask(int32_t firstCall);
void gOneTimeShopTask(int32_t firstCall);
void gEncyclopediaTask(int32_t firstCall);
// The cell of a ship part's picture in the encyclopedia's picture texture
// (ten cells a row), -1 for a part without a picture.
int32_t gShipPartPictureIndex(uint16_t partId);
void gCheatShopTask(int32_t firstCall);
void gSquadSelectTask(int32_t firstCall);

// The task id of a facility screen number in the fixed table of the facility
// screens, 0 for a number the table does not hold.
int32_t FacilityTaskId(int32_t screen);
// The town editor's facility screen number (task 49).
inline constexpr int32_t kTownEditorFacilityScreen = 270;
