#include "game/wrap/tisk/other/tov3dmanager.h"

clsTov3DManager* g_Tov3DManager = nullptr;

void tov3DManagerFrame() {
    if (g_Tov3DManager) g_Tov3DManager->mBufferIndex = (g_Tov3DManager->mBufferIndex + 1) % 3;
}
