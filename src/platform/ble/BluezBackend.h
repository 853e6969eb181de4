// The Bluetooth LE central on Linux: BlueZ over D-Bus.
//
// It talks to org.bluez on the system bus (sd-bus takes
// DBUS_SYSTEM_BUS_ADDRESS when set, which is how tests put it on a bus of
// their own) or on the bus at the address given: the first adapter's power
// and discovery, the object manager's signals for devices and their GATT
// objects, Device1.Connect/Disconnect, GattCharacteristic1.StartNotify and
// WriteValue (type "request" for a write with response).
//
// Every operation only hands its work to the backend's D-Bus thread
// (DbusLoop) and returns; every D-Bus call there is asynchronous, and the
// callbacks are invoked on that thread with no lock held (BluetoothLE takes
// them to the app's main thread). The state of a session (the objects
// BlueZ exports, the links, the subscriptions) lives on that thread alone.
#pragma once

#include "platform/ble/IBleBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kwo::platform {

class DbusLoop;

class BluezBackend final : public IBleBackend {
public:
    // An empty address: the system bus.
    explicit BluezBackend(std::string busAddress = {});
    ~BluezBackend() override;
    BluezBackend(const BluezBackend&) = delete;
    BluezBackend& operator=(const BluezBackend&) = delete;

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

    // A UUID in the form BlueZ reports: lower case, 16- and 32-bit forms
    // widened with the Bluetooth base UUID, white space trimmed.
    static std::string CanonicalUuid(std::string_view uuid);

private:
    class Core;
    void Post(std::function<void(Core&)> work, bool reconnectFlag = false);

    std::string mBusAddress;
    std::unique_ptr<DbusLoop> mLoop;
    // Used on the loop's thread only.
    std::unique_ptr<Core> mCore;
};

} // namespace kwo::platform
