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
    void Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error) override;
    void ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids, BleScanAction scan,
        BleAdvertisingAction advertising, bool rssiOnly, bool clearPeripheralList, int recordType) override;
    void StopScan() override;
    void ConnectToPeripheral(const std::string& address, BleAddressAction connected, BleServiceAction service,
        BleCharacteristicAction characteristic, BleAddressAction disconnected) override;
    void SubscribeCharacteristicWithDeviceAddress(const std::string& address, const std::string& service,
        const std::string& characteristic, BleNotificationAction notification, BleDataAction data) override;
    void WriteCharacteristic(const std::string& address, const std::string& service,
        const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
        BleWriteAction written) override;
    void DisconnectPeripheral(const std::string& address, BleAddressAction disconnected) override;
    void DeInitialize(BleAction deinitialized) override;
};

} // namespace kwo::platform
