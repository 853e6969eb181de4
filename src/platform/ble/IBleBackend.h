// The Bluetooth LE central stack behind BluetoothLE: one implementation per
// radio (BlueZ over D-Bus, the in-process simulation). The app never calls
// a backend directly; it calls BluetoothLE, which hands the operations on
// and takes the callbacks back to the app's main thread.
//
// What a backend must guarantee, so that the client above can wait for one
// callback per step and nothing else:
//
// Threading
// - Every operation returns at once. Nothing that waits for the radio, the
//   daemon or the peer (no synchronous D-Bus call, no sleep) runs on the
//   calling thread: a frame is never held up.
// - Callbacks may be invoked on any thread, and also from inside the
//   operation's own call. BluetoothLE posts each one to the app (see
//   Application::Post), so the app sees it on its main thread at the start
//   of a later frame, never inside the call that caused it. A backend keeps
//   no lock while it invokes a callback.
//
// Callback order
// - Callbacks are seen in the order the backend invokes them.
// - Initialize: exactly one of initialised or error, once the adapter is
//   powered and usable (or not). Start-up failures use the texts of
//   BleErrorTexts (no Bluetooth service, no adapter, adapter switched off).
// - The error callback given to Initialize stays valid for the session: a
//   later failure (a connection lost, a write the peer refused) is reported
//   there with a German text, and the operation it ends reports nothing else.
// - Scan: both scan callbacks for each peripheral seen (again when it
//   advertises again), with the address and the advertised name ("" when it
//   has none), only between the scan call and StopScan/DeInitialize. The
//   peripheral list is cleared first when asked.
// - Connect: after the link is up and the services are resolved, the
//   characteristic callback once for every characteristic of every service
//   of that peripheral. A connection that cannot be made is retried or
//   reported as an error; it is never reported as a success.
// - Subscribe: notification state changed once when notifications are on;
//   data received for every notification after that.
// - Write with response: exactly one write callback per write, after the
//   peer acknowledged it, in the order the writes were issued. A write the
//   peer never acknowledges gets no callback.
// - Disconnect: disconnected once for the address, also when the link was
//   already gone.
// - DeInitialize: deinitialised once, also when Initialize failed or was
//   never called; afterwards no callback of that session is invoked
//   (BluetoothLE also drops any that still come).
//
// Time-outs
// - Initialize reports within 10 s; Disconnect and DeInitialize within 3 s
//   (the client stops waiting after 3 s each and goes on regardless).
// - Scan, connect, subscribe and writes have no time limit of the backend's
//   own: the user cancels, and Disconnect/DeInitialize end whatever is
//   still pending.
#pragma once

#include "platform/scene/Application.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kwo::platform {

using BleAction = std::function<void()>;
using BleErrorAction = std::function<void(const std::string& error)>;
using BleAddressAction = std::function<void(const std::string& address)>;
using BleScanAction = std::function<void(const std::string& address, const std::string& name)>;
using BleAdvertisingAction = std::function<void(const std::string& address, const std::string& name, int rssi,
    const std::vector<uint8_t>& advertisingBytes)>;
using BleServiceAction = std::function<void(const std::string& address, const std::string& service)>;
using BleCharacteristicAction = std::function<void(
    const std::string& address, const std::string& service, const std::string& characteristic)>;
using BleNotificationAction
    = std::function<void(const std::string& address, const std::string& characteristic)>;
using BleDataAction = std::function<void(
    const std::string& address, const std::string& characteristic, const std::vector<uint8_t>& bytes)>;
using BleWriteAction = std::function<void(const std::string& characteristic)>;

class IBleBackend {
public:
    virtual ~IBleBackend() = default;

    // Called once when the backend is installed for an app: a backend that
    // needs to come back later by itself (a delayed answer, a poll) posts
    // through this. Callbacks need no poster; BluetoothLE wraps them.
    virtual void Attach(Application::Poster /*poster*/) { }

    virtual void Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error)
        = 0;
    // serviceUuids empty: no filter. recordType: the advertising record
    // whose bytes the advertising callback gets (255: manufacturer data).
    virtual void ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids,
        BleScanAction scan, BleAdvertisingAction advertising, bool rssiOnly, bool clearPeripheralList,
        int recordType)
        = 0;
    virtual void StopScan() = 0;
    // Any of the actions may be empty.
    virtual void ConnectToPeripheral(const std::string& address, BleAddressAction connected,
        BleServiceAction service, BleCharacteristicAction characteristic, BleAddressAction disconnected)
        = 0;
    virtual void SubscribeCharacteristicWithDeviceAddress(const std::string& address,
        const std::string& service, const std::string& characteristic, BleNotificationAction notification,
        BleDataAction data)
        = 0;
    // length bytes of data (at most data.size()).
    virtual void WriteCharacteristic(const std::string& address, const std::string& service,
        const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
        BleWriteAction written)
        = 0;
    virtual void DisconnectPeripheral(const std::string& address, BleAddressAction disconnected) = 0;
    virtual void DeInitialize(BleAction deinitialized) = 0;
};

} // namespace kwo::platform
