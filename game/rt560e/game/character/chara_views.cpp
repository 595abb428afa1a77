/*
 * Gives the sheets and layouts checked access to record fields: reads return 0 and writes do
 * nothing for a null record or an index out of range.
 */
#include "game/rt560e/game/character/chara_views.h"

#include <cstddef>

#include "game/rt560e/game/character/chara_record.h"

namespace {
// Read through the record's bytes: the block runs over several fields.
uint8_t* ViewSmallStats(stcCharaRecord* chara) {
    return reinterpret_cast<uint8_t*>(chara) + offsetof(stcCharaRecord, elementValue);
}
const uint8_t* ViewSmallStats(const stcCharaRecord* chara) {
    return reinterpret_cast<const uint8_t*>(chara) + offsetof(stcCharaRecord, elementValue);
}
// Decides the sign on reading: the byte 0xFF gives -1 at index 4 but 255 at index 3.
bool ViewSignedSmallStat(int32_t index) { return index <= 2 || index == 4; }
}  // namespace

// The block must end before modelId, or writing a high index would overwrite it.
static_assert(offsetof(stcCharaRecord, elementValue) + kSmallStatCount <= offsetof(stcCharaRecord, modelId));

int32_t gCharaSmallStat(const stcCharaRecord* chara, int32_t index) {
    if (!chara || index < 0 || index >= kSmallStatCount) return 0;
    const uint8_t byte = ViewSmallStats(chara)[index];
    return ViewSignedSmallStat(index) ? int32_t(int8_t(byte)) : int32_t(byte);
}

void gSetCharaSmallStat(stcCharaRecord* chara, int32_t index, int32_t value) {
    if (!chara || index < 0 || index >= kSmallStatCount) return;
    // Only the low 8 bits are kept, so 300 is stored as 44.
    ViewSmallStats(chara)[index] = static_cast<uint8_t>(value);
}

int32_t gCharaExtraStat(const stcCharaRecord* chara) { return chara ? chara->byte4416 : 0; }

int32_t gCharaAptitude(const stcCharaRecord* chara, int32_t index) {
    return chara && index >= 0 && index < 8 ? chara->aptitude[index] : 0;
}

int32_t gCharaClassNumber(const stcCharaRecord* chara) { return chara ? chara->classFamily : 0; }
