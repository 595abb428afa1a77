#pragma once
// Views of character-record fields the sheets and layouts read that the
// record does not name: the small-stat block, taken as the 32 bytes from the
// record's first element value (bytes 0-2 and 4 signed, the rest unsigned);
// the extra stat, the byte after the class id block (byte4416); the eight
// aptitude values and the class number (`classFamily`).

#include <cstdint>

struct stcCharaRecord;

inline constexpr int32_t kSmallStatCount = 32;
inline constexpr int32_t kSmallStatPortrait = 23;
inline constexpr int32_t kSmallStatDisplayKind = 28;
// 0 for a null record or an index outside 0-31.
int32_t gCharaSmallStat(const stcCharaRecord* chara, int32_t index);
void gSetCharaSmallStat(stcCharaRecord* chara, int32_t index, int32_t value);
int32_t gCharaExtraStat(const stcCharaRecord* chara);
int32_t gCharaAptitude(const stcCharaRecord* chara, int32_t index);
int32_t gCharaClassNumber(const stcCharaRecord* chara);
