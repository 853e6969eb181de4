#include "platform/ble/BluetoothLE.h"

#include "platform/base/AppContext.h"
#include "platform/ble/NullBleBackend.h"

#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kwo::platform {
namespace {

// Which callbacks may still run: those of the current session, and after
// DeInitialize only its own. Read and written on the app's thread only
// (operations are called there, posted callbacks run there).
struct Gate {
    uint64_t mSession = 0;
    bool mClosing = false;
};

struct State {
    std::shared_ptr<IBleBackend> mBackend;
    Application::Poster mPoster;
    std::shared_ptr<Gate> mGate = std::make_shared<Gate>();
};

State& S()
{
    return AppContext::Current().Get<State>();
}

IBleBackend& BackendOrNone()
{
    State& s = S();
    if (!s.mBackend) {
        static NullBleBackend none;
        return none;
    }
    return *s.mBackend;
}

enum class Kind { SESSION, DEINIT };

// The action, made safe to call from any thread: the call only posts the
// arguments (copied) to the app, where the gate decides whether it runs.
template <class F> F Deliver(F action, Kind kind)
{
    if (!action)
        return F();
    State& s = S();
    Application::Poster poster = s.mPoster;
    if (!poster) {
        if (Application* app = Application::Current())
            poster = app->GetPoster();
    }
    return [poster, gate = s.mGate, session = s.mGate->mSession, kind, action](const auto&... args) {
        auto work
            = [gate, session, kind, action, bound = std::make_tuple(std::decay_t<decltype(args)>(args)...)] {
                  if (gate->mSession != session)
                      return;
                  if (gate->mClosing && kind != Kind::DEINIT)
                      return;
                  std::apply(action, bound);
              };
        // Without an app there is no frame to wait for (a tool's own loop).
        if (!poster)
            work();
        else
            poster(std::move(work));
    };
}

} // namespace

void BluetoothLE::Install(std::shared_ptr<IBleBackend> backend)
{
    Application* app = Application::Current();
    if (!app)
        throw std::logic_error("BluetoothLE::Install needs a current Application");
    State& s = S();
    s.mBackend = std::move(backend);
    s.mPoster = app->GetPoster();
    // Answers of the backend before are of no use to anyone now.
    s.mGate = std::make_shared<Gate>();
    if (s.mBackend)
        s.mBackend->Attach(s.mPoster);
}

std::shared_ptr<IBleBackend> BluetoothLE::Backend()
{
    return S().mBackend;
}

void BluetoothLE::Initialize(bool asCentral, bool asPeripheral, BleAction initialized, BleErrorAction error)
{
    Gate& gate = *S().mGate;
    ++gate.mSession;
    gate.mClosing = false;
    BackendOrNone().Initialize(asCentral, asPeripheral, Deliver(std::move(initialized), Kind::SESSION),
        Deliver(std::move(error), Kind::SESSION));
}

void BluetoothLE::ScanForPeripheralsWithServices(const std::vector<std::string>& serviceUuids,
    BleScanAction scan, BleAdvertisingAction advertising, bool rssiOnly, bool clearPeripheralList,
    int recordType)
{
    BackendOrNone().ScanForPeripheralsWithServices(serviceUuids, Deliver(std::move(scan), Kind::SESSION),
        Deliver(std::move(advertising), Kind::SESSION), rssiOnly, clearPeripheralList, recordType);
}

void BluetoothLE::StopScan()
{
    BackendOrNone().StopScan();
}

void BluetoothLE::ConnectToPeripheral(const std::string& address, BleAddressAction connected,
    BleServiceAction service, BleCharacteristicAction characteristic, BleAddressAction disconnected)
{
    BackendOrNone().ConnectToPeripheral(address, Deliver(std::move(connected), Kind::SESSION),
        Deliver(std::move(service), Kind::SESSION), Deliver(std::move(characteristic), Kind::SESSION),
        Deliver(std::move(disconnected), Kind::SESSION));
}

void BluetoothLE::SubscribeCharacteristicWithDeviceAddress(const std::string& address,
    const std::string& service, const std::string& characteristic, BleNotificationAction notification,
    BleDataAction data)
{
    BackendOrNone().SubscribeCharacteristicWithDeviceAddress(address, service, characteristic,
        Deliver(std::move(notification), Kind::SESSION), Deliver(std::move(data), Kind::SESSION));
}

void BluetoothLE::WriteCharacteristic(const std::string& address, const std::string& service,
    const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
    BleWriteAction written)
{
    BackendOrNone().WriteCharacteristic(address, service, characteristic, data, length, withResponse,
        Deliver(std::move(written), Kind::SESSION));
}

void BluetoothLE::DisconnectPeripheral(const std::string& address, BleAddressAction disconnected)
{
    BackendOrNone().DisconnectPeripheral(address, Deliver(std::move(disconnected), Kind::SESSION));
}

void BluetoothLE::DeInitialize(BleAction deinitialized)
{
    // Wrapped before closing, so the answer belongs to this session.
    BleAction answer = Deliver(std::move(deinitialized), Kind::DEINIT);
    S().mGate->mClosing = true;
    BackendOrNone().DeInitialize(std::move(answer));
}

} // namespace kwo::platform
