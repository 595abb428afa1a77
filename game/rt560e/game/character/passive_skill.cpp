#include "game/rt560e/game/character/passive_skill.h"

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"

using Zant::Core::ReadU16;

namespace {

constexpr size_t kSkillId = 8;
constexpr size_t kSkillValue = 13;
constexpr size_t kSkillRowSize = 212;

int32_t OwnSlots(const stcCharaRecord& record) {
    return record.equippedPassiveSlots > kEquippedPassiveCapacity ? kEquippedPassiveCapacity
                                                                  : record.equippedPassiveSlots;
}

bool OwnHas(const stcCharaRecord& record, int32_t id) {
    for (int32_t i = 0; i < OwnSlots(record); ++i) {
        if (record.equippedPassive[i] == id) return true;
    }
    return false;
}

// The first equipment slot whose present item carries the passive skill, or -1.
int32_t ItemWith(const stcCharaRecord& record, int32_t id) {
    for (int32_t i = 0; i < 4; ++i) {
        if (record.equip[i].itemId != 0 && static_cast<uint16_t>(record.equip[i].habitExtra) == id) return i;
    }
    return -1;
}

}  // namespace

int32_t gFindSkillRowValue(int32_t id, int32_t k) {
    if (g_SkillDat.mRows == nullptr || k < 0 || kSkillValue + k >= kSkillRowSize) return 0;
    for (uint32_t i = 0; i < g_SkillDat.mCount; ++i) {
        const uint8_t* row = g_SkillDat.mRows[i].mBytes;
        if (ReadU16(row + kSkillId) == id) return row[kSkillValue + k];
    }
    return 0;
}

bool gHasPassiveSkill(const stcCharaRecord* record, int32_t id) {
    if (record == nullptr) return false;
    return OwnHas(*record, id) || ItemWith(*record, id) >= 0;
}

int32_t stcCharaRecord::mGetPassiveSkillValue(int32_t id, int64_t) const {
    int32_t v = OwnHas(*this, id) ? gFindSkillRowValue(id, 0) : 0;
    if (ItemWith(*this, id) >= 0) v += gFindSkillRowValue(id, 0);
    return v;
}
