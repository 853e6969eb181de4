// The backend where there is no radio: BluetoothLE stands it in when none
// was installed, so a screen still gets its answers instead of waiting for
// ever. Initialize reports the error mcNoBackend; scan, connect, subscribe
// and write never answer; Disconnect and DeInitialize answer at once.
//
// A backend that answers only some operations itself (a test's) derives
// from it and overrides those.
#pragma once

#include "platform/ble/IBleBackend.h"

namespace kwo::platform {

class NullBleBackend : public IBleBackend {
public:
    KWO_BLE_BACKEND_OPERATIONS
};

} // namespace kwo::platform
