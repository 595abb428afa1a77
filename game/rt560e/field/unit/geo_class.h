#pragma once
// The geo class id of a geo symbol's record: 4810 + the symbol's colour,
// written whenever a symbol takes a colour (a new or a repainted symbol).
// It is kept apart from the record's class, which stays the symbol's class
// (4810 or 4811) for every test that tells symbols from other units.

#include <cstddef>
#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// Character record reserve bytes 60-61, a signed 16-bit value; 0 for a
// record that never was a coloured symbol.
inline constexpr size_t kRecordGeoClassReserveByte = 60;
int32_t gGetGeoClassId(const stcCharaRecord& record);
// Stores classId in the unit's record; nothing for no unit or no record.
void gSetGeoClassId(clsCharacter* unit, int32_t classId);
