#include "game/rt560e/task/facility/facility_screens.h"

#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/item_shop.h"

void gFacilityScriptMenuTask(int32_t firstCall) { gItemShopTask(firstCall); }


namespace {

struct stcFacilityTaskRow {
    uint16_t mScreen;
    uint16_t mTask;
};

// In the table's own order (281 before 280). Tasks 56 and 58 have no task
// registered under them. The town editor (task 49) is the base facility
// beside the ship editor (240) and the map editor (250): screen 270, the
// one number between them the table leaves free.
constexpr stcFacilityTaskRow kFacilityTasks[] = {
    {10, 6},    {12, 6},    {20, 14},   {22, 14},   {23, 14},  {30, 10},  {32, 10},   {52, 9},
    {55, 7},    {60, 15},   {70, 11},   {80, 12},   {100, 4},  {110, 23}, {120, 13},  {130, 37},
    {140, 38},  {150, 39},  {160, 41},  {170, 16},  {180, 25}, {190, 42}, {200, 43},  {210, 44},
    {220, 45},  {230, 46},  {240, 47},  {250, 48},  {260, 40}, {270, 49}, {281, 50}, {280, 51},
    {290, 52},  {300, 53},  {310, 54},  {320, 58},  {1000, 56}, {1500, 57}, {2000, 26},
};

}  // namespace

int32_t FacilityTaskId(int32_t screen) {
    const int16_t key = static_cast<int16_t>(screen);
    for (const stcFacilityTaskRow& row : kFacilityTasks) {
        if (row.mScreen == key) return row.mTask;
    }
    return 0;
}
