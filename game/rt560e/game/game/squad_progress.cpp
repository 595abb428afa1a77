#include "game/rt560e/game/game/squad_progress.h"

int32_t gGetSquadGrade() { return 0; }

int32_t gScaleByProgress(int32_t value) { return value < 1 ? 1 : value; }
