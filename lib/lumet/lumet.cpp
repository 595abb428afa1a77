#include "lumet/lumet.h"

#include "core/memory/heap.h"

namespace Zant::Lumet {

// The effect manager as far as start-up and shut-down see it: the sizes it
// was made with.
struct CLumetMgr : Zant::Core::CZeroFillNew {
    uint32_t size[3];
};

}  // namespace Zant::Lumet

namespace {
Zant::Lumet::CLumetMgr* g_LumetMgr = nullptr;
}

LumetInitParams* InitLumetParams(LumetInitParams* params) {
    *params = {{0x40000, 256, 256, 10000}};
    return params;
}

int InitLumet(const LumetInitParams* params) {
    LumetInitParams defaults;
    if (!params) params = InitLumetParams(&defaults);
    g_LumetMgr = new Zant::Lumet::CLumetMgr();
    if (g_LumetMgr) {
        for (int i = 0; i < 3; ++i) g_LumetMgr->size[i] = params->value[i];
    }
    return 0;
}

int UpdateLumet() { return 0; }

int TermLumet() {
    delete g_LumetMgr;
    g_LumetMgr = nullptr;
    return 0;
}
