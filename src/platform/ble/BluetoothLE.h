// The Bluetooth LE central plug-in as the app calls it: the operations of
// IBleBackend, reached statically for the current app, with every callback
// delivered on the app's main thread between frames.
//
// Each Application has a backend of its own (Install), so two phones in one
// process talk to two stacks. Install it once at start-up, on the thread
// that steps the app:
//
//   BluetoothLE::Install(MakeBleBackend("sim"));
//   BluetoothLE::Initialize(true, false, [&] { ready = true; }, [&](auto& e) { error = e; });
//
// Whatever thread the backend answers on, a callback runs as posted work of
// the app (Application::Post): at the start of a later frame, with the app
// current, never inside the operation that caused it. Callbacks of an
// earlier session (before the last Initialize) are dropped, and once
// DeInitialize has been called only its own callback still comes. Without
// a backend, Initialize reports mcNoBackend and DeInitialize still answers.
#pragma once

#include "platform/ble/IBleBackend.h"

#include <memory>

namespace kwo::platform {

class BluetoothLE {
public:
    // The backend of the current app (null takes it out). The app must be
    // current (Application::Current()).
    static void Install(std::shared_ptr<IBleBackend> backend);
    static std::shared_ptr<IBleBackend> Backend();

    static void Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error);
    static void ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids,
        BleScanAction scan, BleAdvertisingAction advertising, bool rssiOnly = false,
        bool clearPeripheralList = true, int recordType = 0xFF);
    static void StopScan();
    static void ConnectToPeripheral(const std::string& address, BleAddressAction connected,
        BleServiceAction service, BleCharacteristicAction characteristic, BleAddressAction disconnected = {});
    static void SubscribeCharacteristicWithDeviceAddress(const std::string& address,
        const std::string& service, const std::string& characteristic, BleNotificationAction notification,
        BleDataAction data);
    static void WriteCharacteristic(const std::string& address, const std::string& service,
        const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
        BleWriteAction written);
    static void DisconnectPeripheral(const std::string& address, BleAddressAction disconnected);
    static void DeInitialize(BleAction deinitialized);
};

} // namespace kwo::platform
