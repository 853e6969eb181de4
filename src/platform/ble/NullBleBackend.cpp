/*
 * Fails start-up at once, reports both closing steps as done at once, and ignores everything in
 * between, with each callback run inside the caller's own call.
 */
#include "platform/ble/NullBleBackend.h"

#include "platform/ble/BleErrorTexts.h"

namespace kwo::platform {

void NullBleBackend::Initialize(bool, bool, BleAction, BleErrorAction error)
{
    // Invoking an empty std::function throws std::bad_function_call, hence this test and the two
    // below.
    if (error)
        error(std::string(BleErrorTexts::mcNoBackend));
}

void NullBleBackend::ScanForPeripheralsWithServices(
    const std::vector<std::string>&, BleScanAction, BleAdvertisingAction, bool, bool, int)
{
}

void NullBleBackend::StopScan() { }

void NullBleBackend::ConnectToPeripheral(
    const std::string&, BleAddressAction, BleServiceAction, BleCharacteristicAction, BleAddressAction)
{
}

void NullBleBackend::SubscribeCharacteristicWithDeviceAddress(
    const std::string&, const std::string&, const std::string&, BleNotificationAction, BleDataAction)
{
}

// Stays silent because a write callback would claim that a peer acknowledged the data.
void NullBleBackend::WriteCharacteristic(const std::string&, const std::string&, const std::string&,
    const std::vector<uint8_t>&, int, bool, BleWriteAction)
{
}

void NullBleBackend::DisconnectPeripheral(const std::string& address, BleAddressAction disconnected)
{
    // Reported although no link existed; otherwise the client would wait out its 3 s.
    if (disconnected)
        disconnected(address);
}

void NullBleBackend::DeInitialize(BleAction deinitialized)
{
    if (deinitialized)
        deinitialized();
}

} // namespace kwo::platform
