#include "FakeBluez.h"

#include "platform/ble/BluezNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kwo::tool {

namespace {

using namespace platform::bluez;

constexpr const char* kDeviceInfoUuid = "0000180a-0000-1000-8000-00805f9b34fb";
constexpr const char* kManufacturerNameUuid = "00002a29-0000-1000-8000-00805f9b34fb";

// How long the display takes to show up in a discovery, to answer a
// connection and between two advertisements seen.
constexpr std::chrono::milliseconds kAdvertiseDelay{150};
constexpr std::chrono::milliseconds kConnectDelay{80};
constexpr std::chrono::milliseconds kAdvertiseInterval{1000};

// Tells the two kinds apart by path alone: ".../service0010" is a service,
// ".../service0010/char0011" a characteristic. Paths made in ResolveServices must keep to this
// pattern.
std::string GattInterfaceOf(const sdbus::IObject& object)
{
    return object.getObjectPath().find("/char") == std::string::npos ? kService : kCharacteristic;
}

sdbus::Error NotReady()
{
    return sdbus::Error("org.bluez.Error.NotReady", "Resource Not Ready");
}

} // namespace

// The power state is read from mOptions because options has been moved from by then. This needs
// mOptions to be declared ahead of mPoweredFlag in the class.
FakeBluez::FakeBluez(platform::DbusLoop& loop, FakeBluezOptions options, FakeBluezListener& listener)
    : mLoop(loop)
    , mOptions(std::move(options))
    , mListener(listener)
    , mPoweredFlag(mOptions.mPoweredFlag)
{
    // InterfacesAdded and InterfacesRemoved are sent by an object manager on a parent path, so the
    // root must have one before the adapter announces itself.
    mRoot = sdbus::createObject(mLoop.Connection(), "/");
    mRoot->addObjectManager();
    if (mOptions.mAdapterFlag) {
        RegisterAdapter();
    }
}

FakeBluez::~FakeBluez()
{
    *mAlive = false;
    // A write still held back gets an error here; otherwise its caller would wait until its own
    // call timed out.
    for (auto& held : mHeldWrites) {
        held->returnError(sdbus::Error("org.bluez.Error.Failed", "Not connected"));
    }
    // Objects go from the leaves to the root, so the object manager outlasts everything below it.
    mGatt.clear();
    mOthers.clear();
    mDevice.reset();
    mAdapter.reset();
    mRoot.reset();
}

void FakeBluez::RegisterAdapter()
{
    mAdapter = sdbus::createObject(mLoop.Connection(), AdapterPath());
    auto& a = *mAdapter;
    a.registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this] { StartDiscovery(); });
    a.registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this] { StopDiscovery(); });
    a.registerMethod("SetDiscoveryFilter")
        .onInterface(kAdapter)
        .implementedAs([](const std::map<std::string, sdbus::Variant>&) {});
    a.registerMethod("RemoveDevice")
        .onInterface(kAdapter)
        .implementedAs([this](const sdbus::ObjectPath& path) {
            // Only the display can be removed; the path of one of the other devices gets the same
            // error as an unknown path.
            if (!mDevice || path != DevicePath()) {
                throw sdbus::Error("org.bluez.Error.DoesNotExist", "Does Not Exist");
            }
            if (mConnectedFlag) {
                DropLink(false);
            }
            // The object is still needed for DropLink's signals and for this one, so it is
            // released last.
            mDevice->emitInterfacesRemovedSignal({kDevice});
            mDevice.reset();
        });
    a.registerProperty("Address").onInterface(kAdapter).withGetter(
        [] { return std::string("00:1A:7D:DA:71:13"); });
    a.registerProperty("AddressType").onInterface(kAdapter).withGetter([] { return std::string("public"); });
    a.registerProperty("Name").onInterface(kAdapter).withGetter(
        [] { return std::string("kwopin-display-sim"); });
    a.registerProperty("Alias").onInterface(kAdapter).withGetter(
        [] { return std::string("kwopin-display-sim"); });
    a.registerProperty("Powered")
        .onInterface(kAdapter)
        .withGetter([this] { return mPoweredFlag; })
        .withSetter([this](const bool& value) {
            // Setting the value already in force sends no signal and leaves link and discovery
            // alone.
            if (value == mPoweredFlag) {
                return;
            }
            mPoweredFlag = value;
            if (!value && mConnectedFlag) {
                DropLink(true);
            }
            // Losing power also ends a running discovery, and clients hear of that before Powered
            // itself changes. Switching power on again does not resume it.
            if (!value && mDiscoveringFlag) {
                mDiscoveringFlag = false;
                mAdapter->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
                mListener.OnDiscovery(false);
            }
            mAdapter->emitPropertiesChangedSignal(kAdapter, {"Powered"});
        });
    a.registerProperty("Discovering").onInterface(kAdapter).withGetter([this] { return mDiscoveringFlag; });
    a.registerProperty("Discoverable").onInterface(kAdapter).withGetter([] { return false; });
    a.registerProperty("Pairable").onInterface(kAdapter).withGetter([] { return false; });
    // The interfaces exist on the bus only after this call, so the announcement has to follow it.
    a.finishRegistration();
    mAdapter->emitInterfacesAddedSignal({kAdapter});
}

void FakeBluez::StartDiscovery()
{
    if (!mPoweredFlag) {
        throw NotReady();
    }
    if (mDiscoveringFlag) {
        throw sdbus::Error("org.bluez.Error.InProgress", "Operation already in progress");
    }
    mDiscoveringFlag = true;
    mAdapter->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
    mListener.OnDiscovery(true);
    // alive is a copy of the shared pointer and outlives this object. It must be tested before
    // anything reached through this, as the destructor doesn't cancel timers.
    mLoop.PostAfter(kAdvertiseDelay, [this, alive = mAlive] {
        if (*alive) {
            Advertise();
        }
    });
}

void FakeBluez::StopDiscovery()
{
    if (!mPoweredFlag) {
        throw NotReady();
    }
    if (!mDiscoveringFlag) {
        throw sdbus::Error("org.bluez.Error.Failed", "No discovery started");
    }
    // The pending timer is left running; Advertise looks at this flag when its turn comes.
    mDiscoveringFlag = false;
    mAdapter->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
    mListener.OnDiscovery(false);
}

// Each advertisement the adapter hears while discovering: the first brings
// the device object, later ones a fresh signal strength, as BlueZ reports
// a device it already knows.
void FakeBluez::Advertise()
{
    // Returning here posts no further timer, which ends the chain. With mDisplayFlag off the other
    // devices stay hidden too, because they are created below together with the display.
    if (!mDiscoveringFlag || !mOptions.mDisplayFlag) {
        return;
    }
    if (!mDevice) {
        CreateDevice();
        CreateOthers();
    } else if (!mConnectedFlag) {
        // The strength falls by one per advertisement and jumps from -62 back to -55, so every
        // signal carries a changed value.
        mRssi = mRssi <= -62 ? -55 : int16_t(mRssi - 1);
        mDevice->emitPropertiesChangedSignal(kDevice, {"RSSI"});
    }
    mLoop.PostAfter(kAdvertiseInterval, [this, alive = mAlive] {
        if (*alive) {
            Advertise();
        }
    });
}

// D-Bus paths allow letters, digits, underscores and slashes but no colons, so an address part
// AB:CD becomes AB_CD.
std::string FakeBluez::DevicePath() const
{
    std::string path = AdapterPath() + "/dev_" + mOptions.mAddress;
    std::replace(path.begin(), path.end(), ':', '_');
    return path;
}

void FakeBluez::CreateDevice()
{
    mDevice = sdbus::createObject(mLoop.Connection(), DevicePath());
    auto& d = *mDevice;
    // Taking a Result makes this method asynchronous: the caller gets its reply when the Result is
    // answered, not when the handler returns. Connect needs that for its delay.
    d.registerMethod("Connect").onInterface(kDevice).implementedAs(
        [this](sdbus::Result<>&& result) { Connect(std::move(result)); });
    d.registerMethod("Disconnect").onInterface(kDevice).implementedAs([this] { Disconnect(); });
    d.registerProperty("Address").onInterface(kDevice).withGetter([this] { return mOptions.mAddress; });
    d.registerProperty("AddressType").onInterface(kDevice).withGetter([] { return std::string("public"); });
    if (!mOptions.mName.empty()) {
        d.registerProperty("Name").onInterface(kDevice).withGetter([this] { return mOptions.mName; });
    }
    // Alias is present even for a nameless device and then shows the address with dashes, as BlueZ
    // does, while Name is left out altogether.
    d.registerProperty("Alias").onInterface(kDevice).withGetter([this] {
        if (!mOptions.mName.empty()) {
            return mOptions.mName;
        }
        std::string alias = mOptions.mAddress;
        std::replace(alias.begin(), alias.end(), ':', '-');
        return alias;
    });
    d.registerProperty("Adapter").onInterface(kDevice).withGetter(
        [this] { return sdbus::ObjectPath(AdapterPath()); });
    d.registerProperty("Connected").onInterface(kDevice).withGetter([this] { return mConnectedFlag; });
    d.registerProperty("ServicesResolved").onInterface(kDevice).withGetter([this] {
        return mServicesResolvedFlag;
    });
    d.registerProperty("Paired").onInterface(kDevice).withGetter([] { return false; });
    d.registerProperty("Trusted").onInterface(kDevice).withGetter([] { return false; });
    d.registerProperty("Blocked").onInterface(kDevice).withGetter([] { return false; });
    d.registerProperty("RSSI").onInterface(kDevice).withGetter([this] { return mRssi; });
    d.registerProperty("UUIDs").onInterface(kDevice).withGetter([this] {
        return std::vector<std::string>{Uuid(kDeviceInfoUuid), Uuid(mcServiceUuid)};
    });
    d.finishRegistration();
    mDevice->emitInterfacesAddedSignal({kDevice});
}

// Every UUID put on the bus passes through here. With the option set they are upper case, and a
// client comparing them as plain text with lower-case constants finds no match.
std::string FakeBluez::Uuid(const char* uuid) const
{
    std::string text = uuid;
    if (mOptions.mUpperCaseUuidsFlag) {
        std::transform(
            text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    }
    return text;
}

void FakeBluez::CreateOthers()
{
    for (size_t i = 0; i < mOptions.mOthers.size(); ++i) {
        char address[32];
        // The position makes each address, and so each path, distinct: the first entry ends in 01,
        // the tenth in 0A.
        std::snprintf(address, sizeof address, "00:1E:C0:00:00:%02X", unsigned(i + 1));
        std::string path = AdapterPath() + "/dev_" + address;
        std::replace(path.begin(), path.end(), ':', '_');
        auto other = sdbus::createObject(mLoop.Connection(), path);
        const std::string name = mOptions.mOthers[i];
        const std::string addressText = address;
        // These devices can be seen but not used: connecting fails at once, so they get no GATT
        // objects.
        other->registerMethod("Connect").onInterface(kDevice).implementedAs(
            [] { throw sdbus::Error("org.bluez.Error.Failed", "le-connection-abort-by-local"); });
        other->registerMethod("Disconnect").onInterface(kDevice).implementedAs([] {
            throw sdbus::Error("org.bluez.Error.NotConnected", "Not Connected");
        });
        other->registerProperty("Address").onInterface(kDevice).withGetter(
            [addressText] { return addressText; });
        if (!name.empty()) {
            other->registerProperty("Name").onInterface(kDevice).withGetter([name] { return name; });
        }
        other->registerProperty("Alias").onInterface(kDevice).withGetter([name, addressText] {
            std::string alias = addressText;
            std::replace(alias.begin(), alias.end(), ':', '-');
            return name.empty() ? alias : name;
        });
        other->registerProperty("Adapter").onInterface(kDevice).withGetter(
            [this] { return sdbus::ObjectPath(AdapterPath()); });
        other->registerProperty("Connected").onInterface(kDevice).withGetter([] { return false; });
        other->registerProperty("RSSI").onInterface(kDevice).withGetter([] { return int16_t(-80); });
        other->finishRegistration();
        other->emitInterfacesAddedSignal({kDevice});
        mOthers.push_back(std::move(other));
    }
}

// An sdbus::Error thrown in a handler reaches the caller as a D-Bus error reply. Connect and
// WriteValue hold a Result and use returnError instead.
void FakeBluez::RequireConnected() const
{
    if (!mConnectedFlag) {
        throw sdbus::Error("org.bluez.Error.Failed", "Not connected");
    }
}

void FakeBluez::Connect(sdbus::Result<>&& result)
{
    if (!mPoweredFlag) {
        result.returnError(NotReady());
        return;
    }
    if (mConnectedFlag) {
        result.returnResults();
        return;
    }
    mConnectedFlag = true;
    // Both counters apply to one connection, so the confirmation limit and the planned disconnect
    // start afresh with each link.
    mWritesConfirmed = 0;
    mWritesTaken = 0;
    // The number identifies this connection. If it is 5, DropLink raises it to 6 and a new Connect
    // to 7, so the timer below, still holding 5, reports an abort instead of resolving services
    // for the wrong link.
    const uint64_t link = ++mLink;
    mDevice->emitPropertiesChangedSignal(kDevice, {"Connected"});
    mListener.OnConnection(true, false);
    // A Result can be moved but not copied; the shared pointer lets a copyable callback hold it.
    auto held = std::make_shared<sdbus::Result<>>(std::move(result));
    mLoop.PostAfter(kConnectDelay, [this, alive = mAlive, held, link] {
        if (!*alive) {
            return;
        }
        if (link != mLink || !mConnectedFlag) {
            held->returnError(sdbus::Error("org.bluez.Error.Failed", "Software caused connection abort"));
            return;
        }
        // The services are published before the reply, so they are already on the bus when the
        // client's Connect returns.
        ResolveServices();
        held->returnResults();
    });
}

std::unique_ptr<sdbus::IObject> FakeBluez::MakeService(const std::string& path, const std::string& uuid)
{
    auto service = sdbus::createObject(mLoop.Connection(), path);
    service->registerProperty("UUID").onInterface(kService).withGetter(
        [text = Uuid(uuid.c_str())] { return text; });
    service->registerProperty("Primary").onInterface(kService).withGetter([] { return true; });
    service->registerProperty("Device").onInterface(kService).withGetter(
        [this] { return sdbus::ObjectPath(DevicePath()); });
    service->registerProperty("Includes").onInterface(kService).withGetter([] {
        return std::vector<sdbus::ObjectPath>{};
    });
    service->finishRegistration();
    return service;
}

// dataFlag selects the characteristic that carries the messages: it keeps the last written value,
// can notify and answers writes through WriteValue. The others have fixed values, refuse
// notifications and reply to a write immediately.
std::unique_ptr<sdbus::IObject> FakeBluez::MakeCharacteristic(
    const std::string& path, const std::string& servicePath, const std::string& uuid, bool dataFlag)
{
    auto c = sdbus::createObject(mLoop.Connection(), path);
    using Options = std::map<std::string, sdbus::Variant>;
    c->registerProperty("UUID").onInterface(kCharacteristic).withGetter([text = Uuid(uuid.c_str())] {
        return text;
    });
    c->registerProperty("Service").onInterface(kCharacteristic).withGetter([servicePath] {
        return sdbus::ObjectPath(servicePath);
    });
    c->registerMethod("ReadValue")
        .onInterface(kCharacteristic)
        .implementedAs([this, dataFlag](const Options&) {
            RequireConnected();
            return dataFlag ? mValue : std::vector<uint8_t>{'M', 'i', 'c', 'r', 'o', 'c', 'h', 'i', 'p'};
        });
    if (dataFlag) {
        c->registerProperty("Value").onInterface(kCharacteristic).withGetter([this] { return mValue; });
        c->registerProperty("Notifying").onInterface(kCharacteristic).withGetter([this] {
            return mNotifyingFlag;
        });
        c->registerProperty("Flags").onInterface(kCharacteristic).withGetter([] {
            return std::vector<std::string>{"write-without-response", "write", "notify"};
        });
        c->registerMethod("WriteValue")
            .onInterface(kCharacteristic)
            .implementedAs([this](sdbus::Result<>&& result, const std::vector<uint8_t>& value,
                               const Options& options) { WriteValue(std::move(result), value, options); });
        c->registerMethod("StartNotify").onInterface(kCharacteristic).implementedAs([this] {
            RequireConnected();
            if (!mNotifyingFlag) {
                mNotifyingFlag = true;
                // The handler reaches its own object through mDataCharacteristic, which
                // ResolveServices sets once this function has returned. A repeated StartNotify
                // succeeds without a second signal or listener call.
                mDataCharacteristic->emitPropertiesChangedSignal(kCharacteristic, {"Notifying"});
                mListener.OnNotify(true);
            }
        });
        c->registerMethod("StopNotify").onInterface(kCharacteristic).implementedAs([this] {
            RequireConnected();
            if (!mNotifyingFlag) {
                throw sdbus::Error("org.bluez.Error.Failed", "No notify session started");
            }
            mNotifyingFlag = false;
            mDataCharacteristic->emitPropertiesChangedSignal(kCharacteristic, {"Notifying"});
            mListener.OnNotify(false);
        });
    } else {
        const bool writable = uuid == mcOtherCharacteristicUuid;
        c->registerProperty("Value").onInterface(kCharacteristic).withGetter([] {
            return std::vector<uint8_t>{};
        });
        c->registerProperty("Notifying").onInterface(kCharacteristic).withGetter([] { return false; });
        c->registerProperty("Flags").onInterface(kCharacteristic).withGetter([writable] {
            return writable ? std::vector<std::string>{"write-without-response", "write"}
                            : std::vector<std::string>{"read"};
        });
        c->registerMethod("WriteValue")
            .onInterface(kCharacteristic)
            .implementedAs([this, writable, uuid](const std::vector<uint8_t>&, const Options&) {
                RequireConnected();
                if (!writable) {
                    throw sdbus::Error("org.bluez.Error.NotPermitted", "Write not permitted");
                }
                // A write to the neighbouring characteristic is reported but neither stored nor
                // counted, so it doesn't affect confirmations on the data characteristic.
                mListener.OnOtherWrite(uuid);
            });
        c->registerMethod("StartNotify").onInterface(kCharacteristic).implementedAs([] {
            throw sdbus::Error("org.bluez.Error.NotSupported", "Operation is not supported");
        });
        c->registerMethod("StopNotify").onInterface(kCharacteristic).implementedAs([] {
            throw sdbus::Error("org.bluez.Error.Failed", "No notify session started");
        });
    }
    c->finishRegistration();
    return c;
}

void FakeBluez::ResolveServices()
{
    const std::string device = DevicePath();
    const std::string info = device + "/service000a";
    const std::string data = device + "/service0010";
    mGatt.push_back(MakeService(info, kDeviceInfoUuid));
    mGatt.push_back(MakeCharacteristic(info + "/char000b", info, kManufacturerNameUuid, false));
    mGatt.push_back(MakeService(data, mcServiceUuid));
    mGatt.push_back(MakeCharacteristic(data + "/char0011", data, mcDataCharacteristicUuid, true));
    // A plain pointer into mGatt. Growth of the vector moves the owning pointers, not the object,
    // so it stays valid until DropLink clears the list.
    mDataCharacteristic = mGatt.back().get();
    mGatt.push_back(MakeCharacteristic(data + "/char0014", data, mcOtherCharacteristicUuid, false));
    // Signals start once all objects exist, each service ahead of its characteristics.
    // ServicesResolved comes last because clients take it as the sign that the tree is complete.
    for (const auto& object : mGatt) {
        object->emitInterfacesAddedSignal({GattInterfaceOf(*object)});
    }
    mServicesResolvedFlag = true;
    mDevice->emitPropertiesChangedSignal(kDevice, {"ServicesResolved"});
}

void FakeBluez::Disconnect()
{
    if (!mConnectedFlag) {
        throw sdbus::Error("org.bluez.Error.NotConnected", "Not Connected");
    }
    DropLink(false);
}

void FakeBluez::DropLink(bool byDisplayFlag)
{
    for (auto& held : mHeldWrites) {
        held->returnError(sdbus::Error("org.bluez.Error.Failed", "Not connected"));
    }
    mHeldWrites.clear();
    for (auto it = mGatt.rbegin(); it != mGatt.rend(); ++it) {
        (*it)->emitInterfacesRemovedSignal({GattInterfaceOf(**it)});
    }
    mGatt.clear();
    mDataCharacteristic = nullptr;
    mNotifyingFlag = false;
    if (byDisplayFlag && mOptions.mServicesGoneFirst.count() > 0) {
        mLoop.PostAfter(mOptions.mServicesGoneFirst, [this, alive = mAlive, link = mLink] {
            if (*alive && link == mLink && mConnectedFlag) {
                EndLink(true);
            }
        });
        return;
    }
    EndLink(byDisplayFlag);
}

void FakeBluez::EndLink(bool byDisplayFlag)
{
    mConnectedFlag = false;
    mServicesResolvedFlag = false;
    ++mLink;
    mDevice->emitPropertiesChangedSignal(kDevice, {"ServicesResolved", "Connected"});
    mListener.OnConnection(false, byDisplayFlag);
}

void FakeBluez::WriteValue(sdbus::Result<>&& result, const std::vector<uint8_t>& value,
    const std::map<std::string, sdbus::Variant>& options)
{
    if (!mConnectedFlag) {
        result.returnError(sdbus::Error("org.bluez.Error.Failed", "Not connected"));
        return;
    }
    // The type is optional. If it is missing or not a string it stays empty, and the write is
    // handled like a request.
    std::string type;
    if (const auto it = options.find("type");
        it != options.end() && it->second.containsValueOfType<std::string>()) {
        type = it->second.get<std::string>();
    }
    if (type == "reliable") {
        result.returnError(sdbus::Error("org.bluez.Error.NotSupported", "Operation is not supported"));
        return;
    }
    // The value is stored and reported before the reply is decided, so the listener also sees
    // writes that are never confirmed.
    mValue = value;
    mListener.OnWrite(value, type);
    auto held = std::make_shared<sdbus::Result<>>(std::move(result));
    // A write without response is done once it is sent; only a request
    // waits for the display.
    if (type == "command") {
        Confirm(held, mLink);
    } else if (mOptions.mConfirmCount >= 0 && ++mWritesTaken > mOptions.mConfirmCount) {
        // A negative mConfirmCount means no limit. With 2, the first two requests are confirmed
        // and the third and later ones wait here until DropLink or the destructor fails them; with
        // 0, every request waits. Commands took the branch above and don't count.
        mHeldWrites.push_back(held);
    } else if (mOptions.mConfirmDelay.count() > 0) {
        mLoop.PostAfter(mOptions.mConfirmDelay, [this, alive = mAlive, held, link = mLink] {
            if (*alive) {
                Confirm(held, link);
            }
        });
    } else {
        Confirm(held, mLink);
    }
}

void FakeBluez::Confirm(std::shared_ptr<sdbus::Result<>> result, uint64_t link)
{
    // After a delay the link may have ended or been replaced, and a write from the old one must
    // not count for the new one.
    if (link != mLink || !mConnectedFlag) {
        result->returnError(sdbus::Error("org.bluez.Error.Failed", "Not connected"));
        return;
    }
    result->returnResults();
    ++mWritesConfirmed;
    // Commands count here as well. Testing for equality triggers the disconnect once per link:
    // with 3, the third confirmation starts it and a fourth does not. The short delay lets the
    // reply go out before the link drops.
    if (mOptions.mDisconnectAfterWrites > 0 && mWritesConfirmed == mOptions.mDisconnectAfterWrites) {
        mLoop.PostAfter(std::chrono::milliseconds(20), [this, alive = mAlive, link] {
            if (*alive && link == mLink && mConnectedFlag) {
                DropLink(true);
            }
        });
    }
}

} // namespace kwo::tool
