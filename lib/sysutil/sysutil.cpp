#include "sysutil/sysutil.h"

namespace {
SysUtilInitParams g_SysUtilParams{};
}

SysUtilInitParams SysUtilDefaultParams() {
    return {128, {"TEST12345", "58203917462851930472615839204716", 128}};
}

int InitSysUtil(const SysUtilInitParams* params) {
    g_SysUtilParams = params ? *params : SysUtilDefaultParams();
    return 0;
}

int UpdateSysUtil() { return 0; }
