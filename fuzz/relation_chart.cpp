// RelatedChart.dat rows and a relation record through the relationship
// chart. The input's first 4 bytes are control bytes (the chart's current
// slot, the member the partner picker answers, the group's leader and the
// fulfilled state to force); the next 128 bytes are the leader's relation
// record (shorter inputs are zero-filled); the rest is read as RelatedChart.dat
// rows of 468 bytes (a partial last row is zero-filled). The room of piece 4
// holds roster characters 0-2; the chart and its partner step run, the
// status window's variant draws the leader and a record without rows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_screen_hooks.h"
#include "game/rt560e/screens/basefield/ministry_posts.h"
#include "game/rt560e/screens/basefield/relation_chart.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/one_room_layout.h"

namespace {

constexpr size_t kControl = 4;
constexpr size_t kRelationBytes = sizeof(stcCharaRelation);
constexpr size_t kRowSize = kRelatedChartRowSize;
constexpr size_t kMaxRows = 64;

int32_t g_PickedMember = 0;
int32_t FuzzPicker(int32_t, int32_t* picked) {
    *picked = g_PickedMember;
    return 1;
}

// A plain table member: a 32-bit row count, then the rows.
std::vector<uint8_t> RowsMember(const uint8_t* rows, size_t count) {
    std::vector<uint8_t> bytes(4 + count * kRowSize, 0);
    bytes[0] = static_cast<uint8_t>(count & 0xFF);
    bytes[1] = static_cast<uint8_t>(count >> 8);
    if (count > 0) std::memcpy(bytes.data() + 4, rows, count * kRowSize);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t control[kControl] = {};
    if (size != 0) std::memcpy(control, data, size < kControl ? size : kControl);
    const size_t rest = size > kControl ? size - kControl : 0;

    static stcGameWork fresh;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(&fresh), sizeof fresh);
    for (int32_t r = 0; r < 3; ++r) {
        g_GameWork.roster[r].mClear();
        g_GameWork.roster[r].byte4448 = static_cast<uint8_t>(r);
        g_GameWork.roster[r].charaNumber = 1000 + r;
    }
    g_GameWork.rosterCount = 3;
    stcCharaRecord& leader = g_GameWork.roster[0];
    if (rest != 0)
        std::memcpy(static_cast<void*>(&leader.relation), data + kControl, rest < kRelationBytes ? rest : kRelationBytes);

    // The rows.
    const size_t rowBytes = rest > kRelationBytes ? rest - kRelationBytes : 0;
    size_t rowCount = (rowBytes + kRowSize - 1) / kRowSize;
    if (rowCount > kMaxRows) rowCount = kMaxRows;
    std::vector<uint8_t> rows(rowCount * kRowSize, 0);
    if (rowCount > 0) {
        const size_t copied = rowBytes < rows.size() ? rowBytes : rows.size();
        std::memcpy(rows.data(), data + kControl + kRelationBytes, copied);
    }
    std::vector<uint8_t> chart = RowsMember(rows.data(), rowCount);
    g_RelatedChartData.mClear();
    gBindDataBase(&g_RelatedChartData, chart.data(), chart.size(), "RelatedChart.dat");
    static std::vector<uint8_t> committees = fixtures::MakeCommitteeGroupMember({{4, 4}});
    g_CommitteeDat.mClear();
    gBindDataBase(&g_CommitteeDat, committees.data(), committees.size(), "committee.dat");

    // The room of piece 4: members 0-2, the leader from the input.
    fixtures::UseOneRoomLayout(4, 3, control[2] % 5 == 4 ? kNoLayoutMember : static_cast<uint8_t>(control[2] % 5));

    stcBaseScreenHooks hooks = gBaseScreenHooks();
    hooks.mGroupMemberPicker = FuzzPicker;
    gSetBaseScreenHooks(&hooks);
    g_PickedMember = static_cast<int8_t>(control[1]);
    g_MinistryRow = static_cast<int8_t>(control[0]);

    gDrawCharaRelationChart(&leader);
    gDrawCharaRelationChart(&g_GameWork.roster[1]);
    gDrawCharaRelationChart(nullptr);
    gSetBaseFieldMode(kBaseModeWalk);
    gPushBaseFieldMode(kBaseModeRelationChart);
    gRelationChartStep(&g_BaseField);
    gPushBaseFieldMode(kBaseModeRelationPartner);
    gRelationPartnerStep(&g_BaseField);
    if (control[3] & 1) {
        for (int32_t s = 0; s < stcCharaRelation::kSlotCount; ++s) leader.relation.state[s] = 1;
        gPushBaseFieldMode(kBaseModeRelationPartner);
        gRelationPartnerStep(&g_BaseField);
    }
    gDrawRelationChart();
    gSetBaseFieldMode(kBaseModeWalk);
    gSetBaseScreenHooks(nullptr);
    g_RelatedChartData.mClear();
    g_CommitteeDat.mClear();
    return 0;
}
