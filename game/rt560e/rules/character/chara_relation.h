#pragma once
// Character relations: the RelatedChart.dat rows the eight relation slots
// of a character record name, and the operations on one record or on the
// roster that do not need the battle units (clean-up, the main character's
// relation flags). The slot operations themselves are members of
// stcCharaRelation (character/chara_record.h). Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

// RelatedChart.dat rows, 468 bytes.
inline constexpr size_t kRelatedChartRowSize = 468;
inline constexpr size_t kRelatedChartId = 0;
inline constexpr size_t kRelatedChartText1 = 2;    // 64 bytes
inline constexpr size_t kRelatedChartText2 = 66;   // 128 bytes
inline constexpr size_t kRelatedChartText3 = 194;  // 128 bytes
inline constexpr size_t kRelatedChartText4 = 322;  // 128 bytes
inline constexpr size_t kRelatedChartEffectKind = 450;
inline constexpr size_t kRelatedChartValue = 452;
inline constexpr size_t kRelatedChartProgressKind = 454;
inline constexpr size_t kRelatedChartThreshold = 456;
inline constexpr size_t kRelatedChartTalkKey = 460;
inline constexpr size_t kRelatedChartGameFlag = 464;

// The index of the row with the id (linear scan); -1 for id 0 or none.
int32_t gFindRelatedChartRow(int32_t id);
// The row's bytes, null for id 0 or none.
const uint8_t* gFindRelatedChartRowBytes(int32_t id);

// The fields of a row found by id; a missing row reads as kind -1 and
// value 0 (no kind matches, nothing is added).
struct stcRelatedChartView {
    bool found = false;
    int32_t effectKind = -1;
    int32_t value = 0;
    int32_t progressKind = -1;
    int32_t threshold = 0;
    uint32_t talkKey = 0;
    int32_t gameFlag = 0;
};
stcRelatedChartView gReadRelatedChartRow(int32_t id);
// The row value of the id; 0 for id 0 or a missing row.
int32_t gGetRelatedChartValue(int32_t id);

// The main character's (class 10) relation flags while game flag 2105 is
// clear: flags 2100-2104 follow its established relations of rows 5, 2, 3,
// 7 and 1 with partners of classes 20, 30, 40, 50 and 60; with 2103 set the
// other four are cleared. Nothing for any other record.
void gUpdateMainCharaRelationFlags(const stcCharaRecord* record);

// Clean-up.
// Every roster character's slot naming the record is cleared (its flags
// updated), then the record's own slots (row ids kept).
void gDropAllRelations(stcCharaRecord* record);
// The pending slots naming the record in the roster, then its own.
void gDropPendingRelations(stcCharaRecord* record);
// For the leader of the layout group with the id: each active pending slot
// whose partner is not a member of the group is cleared.
void gDropPendingRelationsOutsideGroup(int32_t groupId);
void gClearRelationSlot(stcCharaRecord* record, int32_t slot);
// The first active slot holding the row id.
void gClearRelationByRowId(stcCharaRecord* record, int32_t rowId);

// Whether the record's committee entries include committee group 4, the
// group in which relations grow.
bool gIsInRelationGroup(const stcCharaRecord* record);
// The roster character with the unique id; null for 0 or none.
stcCharaRecord* gFindRosterCharaByUid(int32_t uid);
