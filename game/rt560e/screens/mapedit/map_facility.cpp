// What the facility screens that sell or show map editor objects ask of the
// map editor: an object class's icon, the hand-over of the facility layer's
// sheet textures, and a note that such a screen's list was left.
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/facility/facility_sheets.h"
#include "game/rt560e/screens/mapedit/map_edit.h"

namespace {

// Object class id -> interface part of texture 17, searched in this order.
constexpr int32_t kObjectIcons[44][2] = {
    {5100, 10576}, {5101, 10577}, {5102, 10578}, {5103, 10579}, {5104, 10563}, {5105, 10582}, {5106, 10583},
    {5107, 10584}, {5108, 10585}, {5109, 10586}, {5110, 10587}, {5111, 10564}, {5200, 10558}, {5201, 10539},
    {5202, 10556}, {5203, 10557}, {5204, 10552}, {5205, 10553}, {5206, 10570}, {5207, 10571}, {5208, 10572},
    {5209, 10573}, {5210, 10565}, {5211, 10574}, {5212, 10554}, {5213, 10531}, {5215, 10535}, {5216, 10555},
    {5217, 10533}, {5218, 10534}, {5219, 10561}, {5227, 10566}, {5228, 10567}, {5229, 10575}, {5290, 10559},
    {5291, 10591}, {5292, 10560}, {5293, 10588}, {5294, 10589}, {5296, 10562}, {5297, 10581}, {5298, 10580},
    {5299, 10590}, {5112, 10592},
};

}  // namespace

int32_t gMapEditObjectIconPart(int32_t classId) {
    for (const auto& pair : kObjectIcons)
        if (pair[0] == classId) return pair[1];
    return 0;
}

void gDrawMapEditPicture(clsMapEdit*, int32_t x, int32_t y, uint32_t depth, int32_t classId, int32_t width,
                         int32_t height) {
    const int32_t part = gMapEditObjectIconPart(classId);
    if (part == 0) return;
    gDrawUiPart(kMapEditObjectIconTexture, x, y, depth, width, height, part, kUiColorWhite, 7, 1);
}

void gMapEditSetPictureSource(clsMapEdit* editor) {
    if (editor == nullptr) return;
    for (int i = 0; i < kFacilitySheetCount; ++i) editor->mSheetTextures[i] = g_FacilitySheetTextures[i];
}

void gMapEditFacilityNotify(clsMapEdit*) {}
