#include "gra/gra_init.h"

#include "core/system/win_target_system.h"

GraInitParams* InitGraParams(GraInitParams* params) {
    params->firstSizeWord = 1024;
    params->staticRegionSize = 1024;
    params->dynamicRegionSize = 384;
    params->generalArenaSize = 32;
    params->recordArenaSize = 16;
    params->renderWidth = 1920;
    params->renderHeight = 1080;
    params->ignored = 0;
    params->screenMode = 0;
    params->windowParameter = nullptr;
    params->reservedValue = 32000000;
    params->lowestFeatureLevel = 6;
    params->highestFeatureLevel = 0;
    params->title = "";
    params->iconResource = 0;
    params->cursorResource = 0;
    params->vsync = 1;
    params->resizeHandling = 0;
    params->windowFlag = 1;
    return params;
}

int InitGra(const GraInitParams* params) {
    GraInitParams defaults;
    if (!params) params = InitGraParams(&defaults);
    if (g_WinTargetSystem) {
        g_WinTargetSystem->windowMode = static_cast<int32_t>(params->screenMode);
        g_WinTargetSystem->createWindow(static_cast<platform::window::WindowHandle>(params->windowParameter),
                                        params->renderWidth, params->renderHeight, params->title.c_str(),
                                        static_cast<int>(params->iconResource),
                                        static_cast<int>(params->cursorResource));
    }
    return 0;
}

int UpdateGra() { return 0; }
int TermGra() { return 0; }
