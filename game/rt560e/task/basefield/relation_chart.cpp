#include "game/rt560e/task/basefield/relation_chart.h"

void gDrawCharaRelationChart(const stcCharaRecord*) {}
