#pragma once
// Character relations for the battle flow's tests: RelatedChart.dat rows
// bound for the life of the object, and the relation committee (4) placed in
// the base layout hosting group 17, which Join makes a character a member
// of. The destructor puts the table, the committee rows and the layout back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace relationtest {

class ScopedRelations {
public:
    explicit ScopedRelations(const std::vector<fixtures::RelatedChartFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const fixtures::RelatedChartFields& row : rows) bytes.push_back(fixtures::RelatedChartRow(row));
        mRows = fixtures::MakePlainMember(bytes);
        EXPECT_TRUE(gBindDataBase(&g_RelatedChartData, mRows.data(), mRows.size(), "RelatedChart.dat"));
        game_test::BindCommitteeGroups({{kCommittee, kGroup}});
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieceCount = 1;
        layout.pieces[0].id = kCommittee;
    }
    ~ScopedRelations() {
        g_RelatedChartData.mClear();
        game_test::BindCommitteeGroups({});
        g_GameWork.baseLayout.pieceCount = 0;
        g_GameWork.baseLayout.pieces[0].id = 0;
    }
    ScopedRelations(const ScopedRelations&) = delete;
    ScopedRelations& operator=(const ScopedRelations&) = delete;

    // The character joins the relation committee's group (with no leader).
    static void Join(stcCharaRecord& record) {
        record.mAddPairEntry(kGroup, 0);
        record.pairPartner[0] = 255;
    }
    // A cleared member of the group: class 1010, 50 HP of 50, unlinked.
    static void Member(stcCharaRecord& record, int32_t number) {
        record.mClear();
        record.classId = 1010;
        record.charaNumber = number;
        record.hp = record.stat[0] = 50;
        record.linkPartner[0] = record.linkPartner[1] = -1;
        Join(record);
    }
    // The character's relation slot with the partner, pending.
    static void Start(stcCharaRecord& record, int32_t slot, const stcCharaRecord& partner) {
        record.relation.mStartSlot(slot, partner.charaNumber);
    }

private:
    static constexpr uint16_t kCommittee = 4;
    static constexpr int8_t kGroup = 17;
    std::vector<uint8_t> mRows;
};

}  // namespace relationtest
