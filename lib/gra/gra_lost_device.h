#pragma once
// The base part of every object that owns device objects. While the device
// manager exists, the object is linked into its lost-device list for its
// lifetime; after a device loss the manager re-creates the device and calls
// onDeviceLost on every linked object, in the order they were made.

#include <cstdint>

#include "core/list.h"

namespace Zant::Gra {

class IGraLostDeviceResourceInterface : public Core::CList<IGraLostDeviceResourceInterface> {
public:
    // Linked when g_GraMgr exists; an object made before it never is.
    IGraLostDeviceResourceInterface();
    // Unlinked when g_GraMgr exists.
    virtual ~IGraLostDeviceResourceInterface();
    IGraLostDeviceResourceInterface(const IGraLostDeviceResourceInterface&) = delete;
    IGraLostDeviceResourceInterface& operator=(const IGraLostDeviceResourceInterface&) = delete;

    // Rebuilds the object's device objects on the new device; false when
    // that failed.
    virtual uint8_t onDeviceLost() = 0;
};

}  // namespace Zant::Gra
