#pragma once
// The relationship chart as the character status window reaches it.
//
// Stand-in until the relationship chart is built: it draws nothing.

struct stcCharaRecord;

// The chart of the character's relations, drawn in place of the status
// window's first page while its relation view is on.
void gDrawCharaRelationChart(const stcCharaRecord* record);
