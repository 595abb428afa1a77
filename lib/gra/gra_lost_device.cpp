/*
 * Forwards construction and destruction to g_GraMgr's lost-device list, and does neither step
 * while that pointer is null.
 */
#include "gra/gra_lost_device.h"

#include "gra/gra_mgr.h"

namespace Zant::Gra {

IGraLostDeviceResourceInterface::IGraLostDeviceResourceInterface() {
    if (g_GraMgr) g_GraMgr->registerLostDeviceResource(this);
}

IGraLostDeviceResourceInterface::~IGraLostDeviceResourceInterface() {
    if (g_GraMgr) g_GraMgr->unregisterLostDeviceResource(this);
}

}  // namespace Zant::Gra
