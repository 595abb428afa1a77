#pragma once
// The configuration manager lives with the settings the game's lower modules
// read (the game buttons read its key bindings).
#include "game/add/settings/configmanager.h"
