/*
 * Defines the global configuration manager pointer, null until it is set elsewhere.
 */
#include "game/add/pc/configmanager.h"

clsConfigManager* g_ConfigManager = nullptr;
