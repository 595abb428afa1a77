#include "game/rt560e/task/field/field_standins.h"

