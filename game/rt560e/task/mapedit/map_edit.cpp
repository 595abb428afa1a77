#include "game/rt560e/task/mapedit/map_edit.h"

#include <cstring>

clsMapEdit* g_MapEdit = nullptr;

void MapEditTask(int32_t) {}

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

constexpr size_t kShopId = 0, kShopLink = 2, kShopFlagNo = 80, kShopOfferEnFr = 84;

bool ShopRowOffered(const stcMapEditShopData& row) {
    const int32_t language = gGetOption(0);
    return (language != 0 && language != 2) || row.mBytes[kShopOfferEnFr] != 0;
}

bool ShopRowInCategory(const stcMapEditShopData& row, int32_t category) {
    const int32_t id = Zant::Core::ReadU16(row.mBytes + kShopId);
    if (category == 0) return id < 100;
    if (category < 1 || category > 3) return false;
    return id - 100 * category >= 0 && id - 100 * category <= 99;
}

bool ShopRowPassesFilter(const stcMapEditShopData& row, int32_t filter) {
    if (filter == 0) return true;
    if (filter != 1) return false;
    const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(row.mBytes + kShopFlagNo));
    return gCheckGameFlag(2000 + flagNo) != 0;
}

}  // namespace

const stcMapEditShopData* gMapEditShopNth(clsMapEdit*, int32_t n, int32_t category, int32_t filter) {
    if (g_MapEditShopData.mRows == nullptr) return nullptr;
    int32_t found = 0;
    for (uint16_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const stcMapEditShopData& row = g_MapEditShopData.mRows[i];
        if (!ShopRowOffered(row) || !ShopRowInCategory(row, category) || !ShopRowPassesFilter(row, filter)) continue;
        if (found++ == n) return &row;
    }
    return nullptr;
}

int32_t gMapEditShopClass(const stcMapEditShopData* row) {
    return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kShopLink) % 10000 : 0;
}

int32_t gMapEditFindPart(clsMapEdit*, int32_t, int32_t) { return -1; }
void gMapEditPlaceObjects(clsMapEdit*) {}
void gMapEditReleaseObjectUnits(clsMapEdit*) {}

void gDrawEditCharaRow(clsMapEdit*, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t, int32_t, int32_t) {
    if (character == nullptr) return;
    gDrawText(x, y, static_cast<uint32_t>(depth), colour, character->name, 0, 0);
}

void gSetSpecialClassTitle(char* name, int32_t classId) {
    if (name == nullptr || classId != 60) return;
    const bool story = gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0;
    gCopyText(name, kMaxNameText + 1, gGetText(story ? 50062u : 50139u));
}
