#pragma once
// The Steam manager lives with the settings the game's lower modules read
// (its overlay flag gates their input).
#include "game/add/settings/steam_manager.h"
