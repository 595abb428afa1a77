/*
 * Keeps a signed 16-bit geo class id in a character record's reserve bytes, so it needs no field
 * of its own.
 */
#include "game/rt560e/field/unit/geo_class.h"

#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"

static_assert(kRecordGeoClassReserveByte + sizeof(int16_t) <= sizeof(stcCharaRecord::reserve));

int32_t gGetGeoClassId(const stcCharaRecord& record) {
    int16_t value = 0;
    // The reserve is addressed by byte, and memcpy reads the value without relying on its
    // alignment or type.
    std::memcpy(&value, record.reserve + kRecordGeoClassReserveByte, sizeof value);
    return value;
}

void gSetGeoClassId(clsCharacter* unit, int32_t classId) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const int16_t value = static_cast<int16_t>(classId);
    std::memcpy(unit->mRecord->reserve + kRecordGeoClassReserveByte, &value, sizeof value);
}
