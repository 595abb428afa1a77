#include "lumet/lumet.h"

#include "lumet/efct_player.h"
#include "lumet/frame_block.h"
#include "lumet/hit_shape.h"
#include "lumet/lumet_mgr.h"

LumetInitParams* InitLumetParams(LumetInitParams* params) {
    *params = {{0x40000, 256, 256, 10000}};
    return params;
}

int InitLumet(const LumetInitParams* params) {
    LumetInitParams defaults;
    if (!params) params = InitLumetParams(&defaults);
    Zant::Lumet::InitLumetHitShapePool();
    g_LumetMgr = new Zant::Lumet::CLumetMgr(params->value[0], params->value[1], static_cast<int32_t>(params->value[2]));
    return 0;
}

int UpdateLumet() {
    LumetRefreshFrameBlocks();
    if (g_LumetMgr != nullptr) {
        g_LumetMgr->updatePackages();
        // The client's draws of the last frame are done: emitters nobody
        // references any more go back to their pool, once a frame.
        g_LumetMgr->returnFinishedEmitters();
    }
    return 0;
}

int TermLumet() {
    delete g_LumetMgr;
    g_LumetMgr = nullptr;
    Zant::Lumet::ReleaseLumetEfctShaders();
    Zant::Lumet::TermLumetHitShapePool();
    return 0;
}
