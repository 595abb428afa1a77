/*
 * Holds the layout checks, copying and clearing of the character record, a few values derived from
 * its fields, and the clears of its relation slots. The checks run at build time: moving a field
 * away from its listed offset stops the build.
 */
#include "game/rt560e/game/character/chara_record.h"

#include <cstring>

#include "game/rt560e/game/game/game_work.h"

#define ZANT_CHARA_CHECK(offset, type, name, dims) static_assert(offsetof(stcCharaRecord, name) == (offset), #name);
#define ZANT_CHARA_CHECK_PAD(offset, size) static_assert(offsetof(stcCharaRecord, mPad##offset) == (offset));
ZANT_CHARA_RECORD_FIELDS(ZANT_CHARA_CHECK, ZANT_CHARA_CHECK_PAD)

stcCharaRecord& stcCharaRecord::operator=(const stcCharaRecord& other) {
    if (this == &other) return *this;
    ZANT_CHARA_RECORD_FIELDS(ZANT_RECORD_COPY_FIELD, ZANT_RECORD_SKIP_PAD)
    return *this;
}

void stcCharaRecord::mClear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // Index 0 is a real roster place, so unused member places need -1 instead of the zero just
    // written.
    for (int16_t& index : merge.member) index = -1;
    for (uint16_t i = 0; i < 8; ++i) relation.rowId[i] = static_cast<uint16_t>(i + 1);
    tempSlot = 255;
}

int32_t stcCharaRecord::mGetThrowRange() const {
    if (merge.memberCount == 0) return throwRange;
    // The doubled range stops at 15: a range of 7 gives 14, while 8 and more give 15.
    return throwRange >= 8 ? 15 : throwRange * 2;
}

int32_t stcCharaRecord::mGetSeatIndex() const {
    if (seatIndex < 0) return -1;
    // seatIndex counts from the floor's first seat, so the sum has to be checked against the seat
    // count as well.
    const int32_t seat = g_GameWork.floorFirstSeat + seatIndex;
    return seat >= 0 && seat < kSeatCount ? seat : -1;
}

void gSetDiscountPercent(stcCharaRecord* record, int32_t value) {
    if (record == nullptr) return;
    const int32_t held = value < 0 ? 0 : (value > kRecordDiscountCap ? kRecordDiscountCap : value);
    record->reserve[kRecordDiscountReserveByte] = static_cast<uint8_t>(held);
}

// The relation slots' own clears, which the game work's resets call.
void stcCharaRelation::mClearSlot(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    active[slot] = 0;
    state[slot] = 0;
    partner[slot] = 0;
    progress[slot] = 0;
}

void stcCharaRelation::mReset() {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        mClearSlot(i);
        rowId[i] = static_cast<uint16_t>(i + 1);
    }
}
