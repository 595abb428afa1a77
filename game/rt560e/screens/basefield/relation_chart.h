#pragma once
// The relationship chart: the leader of the room hosted by piece 4 in the
// middle and its eight relation slots around it, each with the kind of
// relation (a RelatedChart.dat row) and the partner. Mode 270 moves between
// the slots, mode 271 picks a partner for the chosen slot from the room's
// members. The character status window draws the same chart for any
// character, without cursor. Main thread only.

#include <cstdint>

struct stcBaseField;
struct stcCharaRecord;

// Slot i's box relative to (480, 198); each box is 302 x 68.
struct stcRelationSlotOffset {
    int32_t x, y;
};
inline constexpr stcRelationSlotOffset kRelationSlotOffsets[8] = {{-326, -160}, {-398, -80}, {-398, 80}, {-326, 160},
                                                                   {24, -160},   {96, -80},   {96, 80},   {24, 160}};

// The chart's leader: the leader of the group hosted by piece 4 while it is
// one of that group's members; null otherwise.
stcCharaRecord* gGetRelationChartLeader();

// Mode 270 and mode 271.
void gRelationChartStep(stcBaseField* field);
void gRelationPartnerStep(stcBaseField* field);
// The chart of the base leader with cursor and buttons.
void gDrawRelationChart();
// The chart of the character's relations, drawn in place of the status
// window's first page while its relation view is on.
void gDrawCharaRelationChart(const stcCharaRecord* record);
