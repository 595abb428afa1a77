// The facility layer's sheet textures, taken from the textures the start-up
// loaded.
#include "game/rt560e/screens/facility/facility_sheets.h"

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/kit/system/ui_part.h"

clsTovTexture* g_FacilitySheetTextures[kFacilitySheetCount] = {};

void gLoadFacilitySheetTextures() {
    g_FacilitySheetTextures[0] = gGetUiTexture(16);
    g_FacilitySheetTextures[1] = gGetUiTexture(17);
    g_FacilitySheetTextures[2] = g_EditTexWfTexture;
}
