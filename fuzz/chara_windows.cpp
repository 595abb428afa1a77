// Character records and seat rows as the base field and the information
// windows read them. The input's first 122 bytes are a seat.dat row and the
// next 36 a WorldSuppress.dat row (shorter inputs are zero-filled); the rest
// is read as patches over an empty record: 8 bytes each, a little-endian
// offset (taken modulo the record size) and 4 bytes to write there. The
// record sits on the seat as the roster's only character; then the seat
// rating, the talk rules, the summary names, the unit status line, the
// magic list, the scroll rows, the effect list and the status window's four
// pages run on it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game_hooks_fuzz.h"
#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field.h"

namespace {

constexpr size_t kSeatRow = 122;
constexpr size_t kSuppressRow = 36;
volatile int64_t g_WindowSink = 0;

std::vector<uint8_t> Member(const uint8_t* row, size_t size) {
    std::vector<uint8_t> bytes(4 + size, 0);
    bytes[0] = 1;
    std::memcpy(bytes.data() + 4, row, size);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    uint8_t seatRow[kSeatRow] = {};
    uint8_t suppressRow[kSuppressRow] = {};
    if (size != 0) std::memcpy(seatRow, data, size < kSeatRow ? size : kSeatRow);
    if (size > kSeatRow) std::memcpy(suppressRow, data + kSeatRow, size - kSeatRow < kSuppressRow ? size - kSeatRow : kSuppressRow);
    std::vector<uint8_t> seats = Member(seatRow, kSeatRow);
    std::vector<uint8_t> suppress = Member(suppressRow, kSuppressRow);
    gBindDataBase(&g_SeatDat, seats.data(), seats.size(), "seat.dat");
    gBindDataBase(&g_WorldSuppressData, suppress.data(), suppress.size(), "WorldSuppress.dat");

    static stcGameWork fresh;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(&fresh), sizeof fresh);
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 1;
    gInitPlacedSeat(&g_GameWork.seats[0], g_SeatDat.mRows[0].mBytes);
    g_GameWork.mapRecords[0].mapId = Zant::Core::ReadU16(seatRow + 116);
    g_GameWork.mapRecords[0].value48 = Zant::Core::ReadU16(suppressRow + 2);
    g_GameWork.rosterCount = 1;
    stcCharaRecord& record = g_GameWork.roster[0];
    record.mClear();
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    const size_t head = kSeatRow + kSuppressRow;
    for (size_t at = head; size >= head && at + 8 <= size; at += 8) {
        const size_t offset = Zant::Core::ReadU32(data + at) % (sizeof record - 4);
        std::memcpy(bytes + offset, data + at + 4, 4);
    }
    record.seatIndex = 0;

    gUpdateSeatRatings();
    g_WindowSink = g_WindowSink + gGetSeatRating(&g_GameWork.seats[0]);

    static clsCharacter unit;
    unit.mRecord = &record;
    unit.mTalkMode = static_cast<int16_t>(record.word9058);
    unit.mComboCount = record.byte9066;
    unit.mLinked = record.byte9068;
    unit.mLinkCount = record.word9064;
    unit.mBonusLevel = record.word9058;
    g_WindowSink = g_WindowSink + gGetTalkKind(&g_BaseField, &unit) + gTalkScriptNumber(&unit, 4);

    char name[128];
    char className[128];
    bool ordinary = false;
    gComposeSummaryNames(&record, &unit, name, className, &ordinary);
    gComposeSummaryNames(&record, nullptr, name, className, &ordinary);
    char line[64];
    g_WindowSink = g_WindowSink + gBuildUnitStatusLine(&unit, line, sizeof line);
    int32_t list[96];
    const int32_t n = gStatusMagicList(&record, list);
    for (int32_t i = 0; i < n; ++i) g_WindowSink = g_WindowSink + list[i];
    const int32_t pointer = static_cast<int16_t>(record.word9058);
    g_WindowSink = g_WindowSink + gStatusScrollRow(pointer, 223, 28 * (n < 7 ? n : 7) + 33, n < 7 ? n : 7, n);

    for (int32_t page = 1; page <= 5; ++page) {
        g_StatusPage = page;
        gCharaStatusWindow(48, 27, &record, 10, page == 5 ? &unit : nullptr);
    }
    gCharaStatusWindow(48, 281, &record, 0, nullptr);
    gDrawUnitCommitteeIcons(48, 281, &unit, 1);
    g_WindowSink = g_WindowSink + gDrawUnitSkillEffectList(&unit, 48, 100);
    gDrawCharaCommitteeIcons(48, 281, &record);
    g_StatusPage = 1;
    g_WindowSink = g_WindowSink + (name[127] == 0 && className[127] == 0);
    g_SeatDat.mClear();
    g_WorldSuppressData.mClear();
    return 0;
}
