/*
 * Holds the single camera object that the scenes share.
 */
#include "game/rt560e/system/game_camera.h"

clsGameCamera g_GameCamera;
