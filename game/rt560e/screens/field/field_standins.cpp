#include "game/rt560e/screens/field/field_standins.h"

