/*
 * Acts as a Bluetooth LE central by talking to BlueZ over D-Bus. The public methods run on the
 * caller's thread and only pack their arguments into work, which Post hands to a DbusLoop; there
 * one Core, made on first use, keeps the session state without a lock. Initialize must come first:
 * it loads BlueZ's objects into a cache that signals then keep current, and the later operations
 * look up their object paths in it. Answers return through Call, which drops those of an ended
 * session, and failures reach the session's one error callback through Fail.
 */
#include "platform/ble/BluezBackend.h"

#include "platform/base/Log.h"
#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/BluezNames.h"
#include "platform/ble/DbusLoop.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace kwo::platform {

namespace {

// The well-known name that calls are addressed to. Signals carry the unique name of the process
// behind it instead, which a session keeps in mOwner.
constexpr const char* kBluez = "org.bluez";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
using namespace bluez;

// What goes wrong after the stack started, reported through the session's
// error callback.
constexpr std::string_view kConnectFailed = "Die Verbindung zum PIN-Display ließ sich nicht herstellen.";
constexpr std::string_view kSubscribeFailed = "Das PIN-Display nimmt keine Benachrichtigungen an.";
constexpr std::string_view kWriteFailed = "Das PIN-Display hat die Daten nicht angenommen.";

// Start-up answers within the interface's 10 s; a disconnect within its 3 s.
constexpr auto kStartTimeout = std::chrono::seconds(8);
// Leaves half a second of the 3 s for the answer to travel back; Disconnect answers its caller on
// a time-out as well.
constexpr auto kDisconnectTimeout = std::chrono::milliseconds(2500);
// Connecting, subscribing and writing wait as long as BlueZ does (it has
// time-outs of its own for the radio); the user cancels before that.
constexpr auto kRadioTimeout = std::chrono::hours(1);
// Counts the first try too: mAttempts runs 1, 2, 3, and the failure of the third is reported, so
// there are at most two waits of kConnectRetryDelay.
constexpr int kConnectAttempts = 3;
constexpr auto kConnectRetryDelay = std::chrono::milliseconds(500);

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

// A boolean property; anything else counts as false.
bool Flag(const sdbus::Variant& value)
{
    return value.containsValueOfType<bool>() && value.get<bool>();
}

// The time-out as the unsigned count of microseconds that callMethod takes: the 8 s of
// kStartTimeout become 8,000,000.
uint64_t Microseconds(std::chrono::microseconds d)
{
    return static_cast<uint64_t>(d.count());
}

} // namespace

// Brings the spellings of a UUID to one form, so that they can be compared as text. " 180F " is
// trimmed and lowered to "180f", grows to "0000180f" and ends as
// "0000180f-0000-1000-8000-00805f9b34fb". Text of any length but 4 or 8 is only trimmed and
// lowered, with no check that it is a UUID; an empty one stays empty.
std::string BluezBackend::CanonicalUuid(std::string_view uuid)
{
    // The cast matters: isspace is undefined for a negative char, which a byte above 0x7F can be.
    while (!uuid.empty() && std::isspace(static_cast<unsigned char>(uuid.front()))) {
        uuid.remove_prefix(1);
    }
    while (!uuid.empty() && std::isspace(static_cast<unsigned char>(uuid.back()))) {
        uuid.remove_suffix(1);
    }
    std::string text(uuid);
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text.size() == 4) {
        text = "0000" + text;
    }
    // Not an else of the test above: a 4-digit form has just grown to 8 characters and needs this
    // tail too.
    if (text.size() == 8) {
        text += "-0000-1000-8000-00805f9b34fb";
    }
    return text;
}

// The state of the sessions, on the loop thread only.
class BluezBackend::Core {
public:
    explicit Core(DbusLoop& loop)
        : mLoop(loop)
    {
    }

    // Ending the session may still send calls to BlueZ, so the loop has to outlive the core.
    ~Core() { EndSession(); }

    void Initialize(BleAction initialized, BleErrorAction error);
    void Scan(BleScanAction scan, BleAdvertisingAction advertising, int recordType);
    void StopScan();
    void Connect(const std::string& address, BleAddressAction connected, BleServiceAction service,
        BleCharacteristicAction characteristic);
    void Subscribe(const std::string& address, const std::string& service, const std::string& characteristic,
        BleNotificationAction notification, BleDataAction data);
    void Write(const std::string& address, const std::string& service, const std::string& characteristic,
        std::vector<uint8_t> bytes, bool withResponse, BleWriteAction written);
    void Disconnect(const std::string& address, BleAddressAction disconnected);
    void DeInitialize(BleAction deinitialized);

private:
    // One connection, wanted or made. The entry is there before BlueZ is asked to connect, so
    // finding one does not mean that the link is up; mUpFlag says that.
    struct Link {
        std::string mAddress;
        bool mUpFlag = false;
        // Set when the services and characteristics have been reported, so that a later
        // ServicesResolved signal does not report them twice. Write also reads it to tell a
        // vanishing link from a characteristic that was not found.
        bool mReportedFlag = false;
        // Set once the app has asked for the disconnect. From then on a lost link or a failed call
        // on it is expected: it is not reported as an error, and no further connect attempt is
        // made.
        bool mDisconnectingFlag = false;
        int mAttempts = 0;
        BleAddressAction mConnected;
        BleServiceAction mService;
        BleCharacteristicAction mCharacteristic;
    };
    // Whom to hand the notifications of one characteristic. mUuid is BlueZ's spelling, not the one
    // the caller subscribed with.
    struct Subscription {
        std::string mAddress;
        std::string mUuid;
        BleDataAction mData;
    };
    using Reply = std::function<void(sdbus::MethodReply& reply, const sdbus::Error* error)>;

    void Call(const std::string& path, const char* interfaceName, const char* method,
        const std::function<void(sdbus::MethodCall&)>& arguments, std::chrono::microseconds timeout,
        Reply reply);
    bool EnsureMatches();
    void OnSignal(sdbus::Message& message);
    void TakeSignal(sdbus::Message& message);
    void OnOwnerChanged(sdbus::Message& message);
    void TakeSnapshot(const ManagedObjects& objects);
    void OnInterfacesAdded(const std::string& path, const Interfaces& interfaces);
    void OnPropertiesChanged(
        const std::string& path, const std::string& interfaceName, const Properties& changed);
    void Fail(std::string_view text);
    void EndSession();

    const Properties* Find(const std::string& path, const char* interfaceName) const;
    template <typename T>
    std::optional<T> Property(const std::string& path, const char* interfaceName, const char* name) const;
    std::string DevicePathOf(const std::string& address) const;
    std::string CharacteristicPath(
        const std::string& devicePath, const std::string& service, const std::string& characteristic) const;
    std::string UuidOf(const std::string& path, const char* interfaceName) const;
    void ReportSeen(const std::string& devicePath);
    void ReportCharacteristics(const std::string& devicePath, Link& link);
    void StartConnect(const std::string& devicePath);
    void DropLink(const std::string& devicePath);

    DbusLoop& mLoop;
    // Each slot holds its match rule for as long as it lives. EndSession leaves them in place, so
    // later sessions on this connection reuse them; outside a session the handlers ignore what
    // comes in.
    std::vector<sdbus::Slot> mMatches;
    // One proxy for each object path, made at the first call to it and kept until the session
    // ends, because a call still waiting for its answer needs its proxy.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> mProxies;
    // Counts sessions: an answer that arrives after its session ended is dropped.
    uint64_t mSession = 0;
    // True from Initialize to EndSession. A start-up that failed leaves it set, so it does not
    // tell that the adapter is usable.
    bool mActiveFlag = false;
    // BlueZ's unique bus name, taken from the answer to GetManagedObjects. While it is empty,
    // before that answer or after bluetoothd went away, signals are dropped and EndSession sends
    // nothing.
    std::string mOwner;
    std::string mAdapterPath;
    // The cache of BlueZ's objects: path, then interface name, then properties. TakeSnapshot
    // relies on the map being ordered by path.
    std::map<std::string, Interfaces> mObjects;
    // Serves the whole session, not just its start: Fail leaves it in place, so it can be called
    // more than once.
    BleErrorAction mError;
    bool mScanningFlag = false;
    BleScanAction mScan;
    BleAdvertisingAction mAdvertising;
    int mRecordType = 0xFF;
    std::map<std::string, Link> mLinks; // by device path
    std::map<std::string, Subscription> mSubscriptions; // by characteristic path
};

// Sends one method call without waiting for it and hands the outcome to reply later. There, error
// is null on success; when it is set, the message holds no result to read. The function in
// arguments runs before Call returns and may capture locals by reference, as Scan and Write do;
// reply must own what it captures.
void BluezBackend::Core::Call(const std::string& path, const char* interfaceName, const char* method,
    const std::function<void(sdbus::MethodCall&)>& arguments, std::chrono::microseconds timeout, Reply reply)
{
    // The counter as it stood when the call was sent. The first session has number 2, as
    // EndSession and Initialize each add one; after a restart it is 4, so an old answer is told
    // apart although mActiveFlag is true again.
    const uint64_t session = mSession;
    try {
        // If createProxy throws, the entry stays null and the next call to this path tries again.
        auto& proxy = mProxies[path];
        if (!proxy) {
            proxy = sdbus::createProxy(mLoop.Connection(), kBluez, path);
        }
        auto call = proxy->createMethodCall(interfaceName, method);
        if (arguments) {
            arguments(call);
        }
        proxy->callMethod(
            call,
            [this, session, reply](sdbus::MethodReply& answer, const sdbus::Error* error) {
                if (session != mSession || !mActiveFlag) {
                    return;
                }
                // An answer of an unexpected shape is BlueZ's fault, not a
                // broken bus: it must not escape into sd-bus's dispatch.
                try {
                    reply(answer, error);
                } catch (const std::exception& e) {
                    Log::Warning(std::string("BlueZ: unerwartete Antwort: ") + e.what());
                }
            },
            Microseconds(timeout));
    } catch (const sdbus::Error& e) {
        // The call could not even be sent (the bus is gone): it fails as
        // if it had been answered so, so that no step waits for ever.
        mLoop.Post([this, session, reply, e] {
            // The session may have ended between the failed send and this work, hence the same
            // test as for a real answer. The empty message only fills the parameter.
            if (session == mSession && mActiveFlag) {
                sdbus::MethodReply none;
                reply(none, &e);
            }
        });
    }
}

// Adds the signal rules once for a connection. If adding one throws, the rules before it are still
// in mMatches, and the caller has to clear them, or the next call would take the set for complete.
bool BluezBackend::Core::EnsureMatches()
{
    if (!mMatches.empty()) {
        return true;
    }
    auto& connection = mLoop.Connection();
    // The rules name no sender: sd-bus compares a sender rule with the
    // unique name on each message, which a well-known name never equals.
    // OnSignal checks the sender against BlueZ's unique name instead.
    const auto onSignal = [this](sdbus::Message& message) { OnSignal(message); };
    // Names no member, so one rule brings both InterfacesAdded and InterfacesRemoved; TakeSignal
    // tells them apart.
    mMatches.push_back(connection.addMatch(
        "type='signal',interface='org.freedesktop.DBus.ObjectManager',path='/'", onSignal));
    // The namespace takes in the paths below /org/bluez, so a single rule covers adapters, devices
    // and characteristics.
    mMatches.push_back(connection.addMatch(
        "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
        "path_namespace='/org/bluez'",
        onSignal));
    // A sender can be named here, because the bus itself sends this signal and does so under the
    // name org.freedesktop.DBus. The arg0 part limits it to changes of BlueZ's name.
    mMatches.push_back(connection.addMatch("type='signal',sender='org.freedesktop.DBus',interface='org."
                                           "freedesktop.DBus',member='NameOwnerChanged',"
                                           "arg0='org.bluez'",
        [this](sdbus::Message& message) { OnOwnerChanged(message); }));
    return true;
}

// Starts a session in steps: signal rules, the object snapshot, then the checks that an adapter
// exists and is switched on. A step that fails reports through Fail and returns, so initialized is
// called only when they have all passed.
void BluezBackend::Core::Initialize(BleAction initialized, BleErrorAction error)
{
    // Has to come first: it resets mError and mActiveFlag, which are set anew below.
    EndSession();
    ++mSession;
    mActiveFlag = true;
    mError = std::move(error);
    if (!mLoop.HasConnection()) {
        Log::Warning("BlueZ: kein Systembus: " + mLoop.ConnectError());
        Fail(BleErrorTexts::mcNoService);
        return;
    }
    try {
        // Before the snapshot is asked for, so that a change BlueZ makes after taking it is
        // signalled to us and not missed.
        EnsureMatches();
    } catch (const sdbus::Error& e) {
        // Takes out a half-added set, so that the next Initialize adds all the rules again.
        mMatches.clear();
        Log::Warning("BlueZ: " + e.getMessage());
        Fail(BleErrorTexts::mcNoService);
        return;
    }
    Call("/", kObjectManager, "GetManagedObjects", {}, kStartTimeout,
        [this, initialized = std::move(initialized)](sdbus::MethodReply& reply, const sdbus::Error* error) {
            if (error) {
                Log::Warning("BlueZ: " + error->getName() + ": " + error->getMessage());
                Fail(BleErrorTexts::mcNoService);
                return;
            }
            ManagedObjects objects;
            // Caught here and not left to Call, which would only log it: the app would then get
            // neither initialized nor an error.
            try {
                reply >> objects;
            } catch (const sdbus::Error& e) {
                Log::Warning("BlueZ: GetManagedObjects: " + e.getMessage());
                Fail(BleErrorTexts::mcNoService);
                return;
            }
            // The sender of an answer is a unique name such as ":1.5", the form that signals carry
            // too. From here on OnSignal lets BlueZ's signals through.
            mOwner = reply.getSender();
            TakeSnapshot(objects);
            if (mAdapterPath.empty()) {
                Fail(BleErrorTexts::mcNoAdapter);
                return;
            }
            // A missing Powered property counts as switched off.
            if (!Property<bool>(mAdapterPath, kAdapter, "Powered").value_or(false)) {
                Fail(BleErrorTexts::mcAdapterOff);
                return;
            }
            if (initialized) {
                initialized();
            }
        });
}

// Replaces the cache with BlueZ's answer and chooses the adapter that the whole session uses.
// mAdapterPath stays empty if no object has the adapter interface.
void BluezBackend::Core::TakeSnapshot(const ManagedObjects& objects)
{
    mObjects.clear();
    for (const auto& [path, interfaces] : objects) {
        mObjects[path] = interfaces;
    }
    // The first adapter in path order (hci0 before hci1).
    mAdapterPath.clear();
    for (const auto& [path, interfaces] : mObjects) {
        if (interfaces.count(kAdapter)) {
            mAdapterPath = path;
            break;
        }
    }
}

// Ends the session's work when the BlueZ it talks to leaves the bus. A new BlueZ is not taken up
// here: mOwner is set only by the answer inside Initialize, so the app has to start again.
void BluezBackend::Core::OnOwnerChanged(sdbus::Message& message)
{
    std::string name, oldOwner, newOwner;
    try {
        message >> name >> oldOwner >> newOwner;
    } catch (const sdbus::Error&) {
        return;
    }
    if (!mActiveFlag || mOwner.empty() || oldOwner != mOwner) {
        return;
    }
    // bluetoothd went away (or was restarted): everything it exported is gone.
    const bool busy = mScanningFlag || !mLinks.empty();
    // Cleared piece by piece and not through EndSession, which would also drop mError, the
    // callback that Fail needs below. An idle session, with neither scan nor link, is not told of
    // the loss.
    mOwner.clear();
    mObjects.clear();
    mLinks.clear();
    mSubscriptions.clear();
    mScanningFlag = false;
    if (busy) {
        Fail(BleErrorTexts::mcNoService);
    }
}

// The gate in front of TakeSignal: two of the match rules accept any sender, so a signal counts
// only if it comes from the BlueZ that answered Initialize.
void BluezBackend::Core::OnSignal(sdbus::Message& message)
{
    if (!mActiveFlag || mOwner.empty() || message.getSender() != mOwner) {
        return;
    }
    // A signal of an unexpected shape is dropped, never thrown into the
    // bus's dispatch (which would take the loop for a broken bus).
    try {
        TakeSignal(message);
    } catch (const std::exception& e) {
        Log::Warning(std::string("BlueZ: unerwartetes Signal: ") + e.what());
    }
}

// Brings the cache up to date first and only then acts on the news, because ReportSeen and the
// lookups read mObjects and not the signal. Reading a message of another shape throws, which
// OnSignal catches.
void BluezBackend::Core::TakeSignal(sdbus::Message& message)
{
    const std::string member = message.getMemberName();
    if (member == "InterfacesAdded") {
        sdbus::ObjectPath path;
        Interfaces interfaces;
        message >> path >> interfaces;
        // Merged by interface: a known object keeps its other interfaces, while one that is
        // announced again has its properties replaced as a whole.
        for (const auto& [name, properties] : interfaces) {
            mObjects[path][name] = properties;
        }
        OnInterfacesAdded(path, interfaces);
    } else if (member == "InterfacesRemoved") {
        sdbus::ObjectPath path;
        std::vector<std::string> names;
        message >> path >> names;
        const auto it = mObjects.find(path);
        if (it == mObjects.end()) {
            return;
        }
        for (const auto& name : names) {
            it->second.erase(name);
        }
        // The signal names interfaces, not the object, so the object goes only with its last one.
        if (it->second.empty()) {
            mObjects.erase(it);
        }
        // Does something only if the path is that of a subscribed characteristic; for other paths
        // nothing is found to erase.
        mSubscriptions.erase(path);
        // The path alone would not do: the object could lose some other interface and still be an
        // adapter.
        if (path == mAdapterPath && std::find(names.begin(), names.end(), kAdapter) != names.end()) {
            mAdapterPath.clear();
            Fail(BleErrorTexts::mcNoAdapter);
        } else if (mLinks.count(path) && std::find(names.begin(), names.end(), kDevice) != names.end()) {
            // The device object is gone: so is the link.
            if (!mLinks[path].mDisconnectingFlag) {
                // A link with mDisconnectingFlag set is left alone instead, as the answer in
                // Disconnect drops it.
                DropLink(path);
                Fail(BleErrorTexts::mcConnectionLost);
            }
        }
    } else if (member == "PropertiesChanged") {
        const std::string path = message.getPath();
        std::string interfaceName;
        Properties changed;
        std::vector<std::string> invalidated;
        message >> interfaceName >> changed >> invalidated;
        auto& properties = mObjects[path][interfaceName];
        for (const auto& [name, value] : changed) {
            properties[name] = value;
        }
        // These come by name only, without the new value. The cached one is out of date, so it
        // goes, and Property finds nothing until BlueZ sends another.
        for (const auto& name : invalidated) {
            properties.erase(name);
        }
        OnPropertiesChanged(path, interfaceName, changed);
    }
}

// BlueZ announces a device it did not know as a new object, and one it knows through changed
// properties. Both ways lead to ReportSeen, so a scan hears of either.
void BluezBackend::Core::OnInterfacesAdded(const std::string& path, const Interfaces& interfaces)
{
    if (interfaces.count(kDevice) && mScanningFlag) {
        ReportSeen(path);
    }
}

// Reacts to a change that is already in the cache. The map holds only the properties that changed,
// so finding a name in it means news, while the full state is read from mObjects.
void BluezBackend::Core::OnPropertiesChanged(
    const std::string& path, const std::string& interfaceName, const Properties& changed)
{
    if (interfaceName == kAdapter && path == mAdapterPath) {
        if (const auto it = changed.find("Powered"); it != changed.end() && !Flag(it->second)) {
            if (mScanningFlag || !mLinks.empty()) {
                // The state goes before Fail is called, so that the session holds no scan or link
                // by the time the error is reported. With neither of them under way, switching off
                // is not reported.
                mScanningFlag = false;
                mLinks.clear();
                mSubscriptions.clear();
                Fail(BleErrorTexts::mcAdapterOff);
            }
        }
        return;
    }
    if (interfaceName == kDevice) {
        // An advertisement heard again: BlueZ updates the signal strength
        // (or the name, or the advertised data) of a device it knows.
        if (mScanningFlag
            && (changed.count("RSSI") || changed.count("Name") || changed.count("ManufacturerData"))) {
            ReportSeen(path);
        }
        const auto link = mLinks.find(path);
        if (link == mLinks.end()) {
            return;
        }
        if (const auto it = changed.find("Connected"); it != changed.end() && !Flag(it->second)) {
            // Without mUpFlag this belongs to an attempt that is still running; the answer to
            // Connect deals with it and may try again.
            if (link->second.mUpFlag && !link->second.mDisconnectingFlag) {
                DropLink(path);
                Fail(BleErrorTexts::mcConnectionLost);
            }
            return;
        }
        // The services can be resolved before or after Connect is answered. Before, mUpFlag is not
        // set yet and the answer makes the report; after, it is made here. Either way the
        // connected callback comes first.
        if (const auto it = changed.find("ServicesResolved"); it != changed.end() && Flag(it->second)) {
            if (link->second.mUpFlag && !link->second.mReportedFlag) {
                ReportCharacteristics(path, link->second);
            }
        }
        return;
    }
    if (interfaceName == kCharacteristic) {
        const auto sub = mSubscriptions.find(path);
        const auto value = changed.find("Value");
        // A notification arrives as a changed Value. It is passed over if nobody subscribed, if
        // there is no data callback or if the value is not a byte array.
        if (sub != mSubscriptions.end() && value != changed.end() && sub->second.mData
            && value->second.containsValueOfType<std::vector<uint8_t>>()) {
            const auto bytes = value->second.get<std::vector<uint8_t>>();
            sub->second.mData(sub->second.mAddress, sub->second.mUuid, bytes);
        }
    }
}

// Points into mObjects, or is null if the object or interface is not known. The pointer holds only
// until the cache changes, so use it at once and do not keep it.
const Properties* BluezBackend::Core::Find(const std::string& path, const char* interfaceName) const
{
    const auto object = mObjects.find(path);
    if (object == mObjects.end()) {
        return nullptr;
    }
    const auto properties = object->second.find(interfaceName);
    return properties == object->second.end() ? nullptr : &properties->second;
}

// A copy of a cached property, or nothing if the object, the interface or the property is missing
// or has another type. T has to be the exact D-Bus type: RSSI is an int16_t, and asking for an int
// would not find it. The type is tested first because get throws on a mismatch.
template <typename T>
std::optional<T> BluezBackend::Core::Property(
    const std::string& path, const char* interfaceName, const char* name) const
{
    const Properties* properties = Find(path, interfaceName);
    if (!properties) {
        return std::nullopt;
    }
    const auto it = properties->find(name);
    if (it == properties->end() || !it->second.containsValueOfType<T>()) {
        return std::nullopt;
    }
    return it->second.get<T>();
}

// Empty if not known. The text is as BlueZ spells it, so bring it to canonical form before
// comparing.
std::string BluezBackend::Core::UuidOf(const std::string& path, const char* interfaceName) const
{
    return Property<std::string>(path, interfaceName, "UUID").value_or("");
}

// Looks the device up in the cache; empty if it is not there or no adapter is known. The address
// is compared letter for letter, so it should be passed as the scan callbacks gave it.
std::string BluezBackend::Core::DevicePathOf(const std::string& address) const
{
    if (mAdapterPath.empty()) {
        return {};
    }
    // The slash keeps an adapter hci1 from also matching the devices of hci10.
    const std::string prefix = mAdapterPath + "/";
    for (const auto& [path, interfaces] : mObjects) {
        if (path.starts_with(prefix) && interfaces.count(kDevice)
            && Property<std::string>(path, kDevice, "Address") == address) {
            return path;
        }
    }
    return {};
}

// Finds a characteristic by its own UUID and that of its service, since two services may have
// characteristics with the same UUID. Of several matches the first in path order is taken; with
// none the result is empty. Short and long spellings match each other.
std::string BluezBackend::Core::CharacteristicPath(
    const std::string& devicePath, const std::string& service, const std::string& characteristic) const
{
    const std::string wantedService = CanonicalUuid(service);
    const std::string wantedCharacteristic = CanonicalUuid(characteristic);
    const std::string prefix = devicePath + "/";
    for (const auto& [path, interfaces] : mObjects) {
        if (!path.starts_with(prefix) || !interfaces.count(kCharacteristic)
            || CanonicalUuid(UuidOf(path, kCharacteristic)) != wantedCharacteristic) {
            continue;
        }
        // The characteristic only names its service by object path; the UUID has to be read from
        // that object.
        const auto servicePath = Property<sdbus::ObjectPath>(path, kCharacteristic, "Service");
        if (servicePath && CanonicalUuid(UuidOf(*servicePath, kService)) == wantedService) {
            return path;
        }
    }
    return {};
}

// Reports one sighting from the cache, so a signal that brings only a new RSSI still comes with
// the name. A device of another adapter or without an address is passed over; a missing name
// becomes empty and a missing signal strength 0.
void BluezBackend::Core::ReportSeen(const std::string& devicePath)
{
    if (mAdapterPath.empty() || !devicePath.starts_with(mAdapterPath + "/")) {
        return;
    }
    const auto address = Property<std::string>(devicePath, kDevice, "Address");
    if (!address) {
        return;
    }
    const std::string name = Property<std::string>(devicePath, kDevice, "Name").value_or("");
    const int rssi = Property<int16_t>(devicePath, kDevice, "RSSI").value_or(0);
    // The manufacturer record as it is on the air: company id (little
    // endian), then its data.
    std::vector<uint8_t> advertising;
    // Other record types are not looked up: the sighting is still reported, with empty data.
    if (mRecordType == 0xFF) {
        const auto data
            = Property<std::map<uint16_t, sdbus::Variant>>(devicePath, kDevice, "ManufacturerData");
        if (data && !data->empty()) {
            const auto& [company, value] = *data->begin();
            // Company 0x1234 is written as 34 12. If there are several records, this is the one
            // with the lowest company id, as the map is ordered.
            advertising = {uint8_t(company & 0xFF), uint8_t(company >> 8)};
            if (value.containsValueOfType<std::vector<uint8_t>>()) {
                const auto bytes = value.get<std::vector<uint8_t>>();
                advertising.insert(advertising.end(), bytes.begin(), bytes.end());
            }
        }
    }
    if (mScan) {
        mScan(*address, name);
    }
    if (mAdvertising) {
        mAdvertising(*address, name, rssi, advertising);
    }
}

// Starts a scan, or gives a running one new callbacks. Devices already in the cache are not
// reported at once, but when the next signal about them arrives.
void BluezBackend::Core::Scan(BleScanAction scan, BleAdvertisingAction advertising, int recordType)
{
    if (!mActiveFlag || mAdapterPath.empty()) {
        return;
    }
    mScan = std::move(scan);
    mAdvertising = std::move(advertising);
    mRecordType = recordType;
    // Set before BlueZ has answered, because the first devices may be signalled ahead of the
    // answer to StartDiscovery.
    mScanningFlag = true;
    // Only LE advertisements, each one reported (not just the first).
    Properties filter;
    filter["Transport"] = sdbus::Variant(std::string("le"));
    filter["DuplicateData"] = sdbus::Variant(true);
    // Sent ahead of StartDiscovery so that the filter is in place when it starts. The answer is
    // ignored: the scan goes on even if BlueZ refuses the filter.
    Call(
        mAdapterPath, kAdapter, "SetDiscoveryFilter", [&filter](sdbus::MethodCall& call) { call << filter; },
        kStartTimeout, [](sdbus::MethodReply&, const sdbus::Error*) {});
    Call(mAdapterPath, kAdapter, "StartDiscovery", {}, kStartTimeout,
        [this](sdbus::MethodReply&, const sdbus::Error* error) {
            // If StopScan came in the meantime, the failure no longer concerns anyone.
            if (!error || !mScanningFlag) {
                return;
            }
            Log::Warning("BlueZ: StartDiscovery: " + error->getName() + ": " + error->getMessage());
            mScanningFlag = false;
            // The user sees one of two texts; the error's real name is only in the log line above.
            Fail(error->getName() == "org.bluez.Error.NotReady" ? BleErrorTexts::mcAdapterOff
                                                                : BleErrorTexts::mcNoAdapter);
        });
}

// Lets go of the callbacks at once and does not wait for BlueZ. A device signal that still arrives
// finds mScanningFlag down and is not reported.
void BluezBackend::Core::StopScan()
{
    if (!mScanningFlag) {
        return;
    }
    mScanningFlag = false;
    mScan = nullptr;
    mAdvertising = nullptr;
    Call(mAdapterPath, kAdapter, "StopDiscovery", {}, kStartTimeout,
        [](sdbus::MethodReply&, const sdbus::Error*) {});
}

// Connects to a device that is already in the cache; an address not found there fails at once. The
// Link is in place before the first attempt, as StartConnect and its answer look it up by path.
void BluezBackend::Core::Connect(const std::string& address, BleAddressAction connected,
    BleServiceAction service, BleCharacteristicAction characteristic)
{
    if (!mActiveFlag) {
        return;
    }
    const std::string path = DevicePathOf(address);
    if (path.empty()) {
        Log::Warning("BlueZ: kein Gerät mit der Adresse " + address);
        Fail(kConnectFailed);
        return;
    }
    Link& link = mLinks[path];
    // A link left from an earlier Connect to the same device would otherwise bring its flags and
    // its count of attempts along.
    link = Link{};
    link.mAddress = address;
    link.mConnected = std::move(connected);
    link.mService = std::move(service);
    link.mCharacteristic = std::move(characteristic);
    StartConnect(path);
}

// Makes one attempt and, if it fails, schedules itself again until kConnectAttempts is reached.
// The answer looks the link up anew, because a disconnect, a lost adapter or a vanished BlueZ may
// have removed it while the call was under way.
void BluezBackend::Core::StartConnect(const std::string& path)
{
    ++mLinks[path].mAttempts;
    Call(path, kDevice, "Connect", {}, kRadioTimeout,
        [this, path](sdbus::MethodReply&, const sdbus::Error* error) {
            const auto it = mLinks.find(path);
            if (it == mLinks.end() || it->second.mDisconnectingFlag) {
                return;
            }
            Link& link = it->second;
            if (error) {
                Log::Warning("BlueZ: Connect: " + error->getName() + ": " + error->getMessage());
                // LE connections often fail once ("le-connection-abort-by-local"
                // and the like) and work the next time.
                if (link.mAttempts < kConnectAttempts && error->getName() != "org.bluez.Error.NotReady") {
                    // A timer does not pass through Call's test, so the session is checked here by
                    // hand. A Disconnect during the 500 ms also stops the retry.
                    const uint64_t session = mSession;
                    mLoop.PostAfter(kConnectRetryDelay, [this, path, session] {
                        const auto again = mLinks.find(path);
                        if (session == mSession && mActiveFlag && again != mLinks.end()
                            && !again->second.mDisconnectingFlag) {
                            StartConnect(path);
                        }
                    });
                    return;
                }
                // The local link refers into this entry and must not be used after it.
                mLinks.erase(it);
                Fail(kConnectFailed);
                return;
            }
            // From now on a Connected that turns false counts as a lost connection.
            link.mUpFlag = true;
            if (link.mConnected) {
                link.mConnected(link.mAddress);
            }
            // If they are not resolved yet, OnPropertiesChanged makes the report when the signal
            // comes.
            if (Property<bool>(path, kDevice, "ServicesResolved").value_or(false)) {
                ReportCharacteristics(path, link);
            }
        });
}

// Gathers the UUIDs of what the cache holds below the device, then reports the services first and
// the characteristics after them, each with the UUID of its service.
void BluezBackend::Core::ReportCharacteristics(const std::string& devicePath, Link& link)
{
    link.mReportedFlag = true;
    const std::string prefix = devicePath + "/";
    // Copies: a callback may end the session and clear the cache.
    std::vector<std::string> services;
    std::vector<std::pair<std::string, std::string>> characteristics;
    for (const auto& [path, interfaces] : mObjects) {
        if (!path.starts_with(prefix)) {
            continue;
        }
        if (interfaces.count(kService)) {
            services.push_back(UuidOf(path, kService));
        }
        if (interfaces.count(kCharacteristic)) {
            const auto servicePath = Property<sdbus::ObjectPath>(path, kCharacteristic, "Service");
            // A characteristic that does not name its service is still reported, with an empty
            // service UUID.
            characteristics.emplace_back(
                servicePath ? UuidOf(*servicePath, kService) : std::string(), UuidOf(path, kCharacteristic));
        }
    }
    const std::string address = link.mAddress;
    const auto service = link.mService;
    const auto characteristic = link.mCharacteristic;
    if (service) {
        for (const auto& uuid : services) {
            service(address, uuid);
        }
    }
    if (characteristic) {
        for (const auto& [serviceUuid, uuid] : characteristics) {
            characteristic(address, serviceUuid, uuid);
        }
    }
}

// Registers the data callback, then asks BlueZ to notify. Both callbacks are given the UUID as
// BlueZ spells it, which may differ from the text the caller passed.
void BluezBackend::Core::Subscribe(const std::string& address, const std::string& service,
    const std::string& characteristic, BleNotificationAction notification, BleDataAction data)
{
    if (!mActiveFlag) {
        return;
    }
    const std::string path = CharacteristicPath(DevicePathOf(address), service, characteristic);
    if (path.empty()) {
        Log::Warning("BlueZ: kein Merkmal " + characteristic + " bei " + address);
        Fail(kSubscribeFailed);
        return;
    }
    const std::string uuid = UuidOf(path, kCharacteristic);
    // Before the call: a notification may come right behind its answer.
    mSubscriptions[path] = Subscription{address, uuid, std::move(data)};
    Call(path, kCharacteristic, "StartNotify", {}, kRadioTimeout,
        [this, path, address, uuid, notification = std::move(notification)](
            sdbus::MethodReply&, const sdbus::Error* error) {
            if (error) {
                Log::Warning("BlueZ: StartNotify: " + error->getName() + ": " + error->getMessage());
                mSubscriptions.erase(path);
                const auto link = mLinks.find(DevicePathOf(address));
                // During a disconnect that was asked for, a refused StartNotify is expected and
                // stays out of the error callback.
                if (link == mLinks.end() || !link->second.mDisconnectingFlag) {
                    Fail(kSubscribeFailed);
                }
                return;
            }
            if (notification) {
                notification(address, uuid);
            }
        });
}

// Writes the bytes to a characteristic and calls written once BlueZ has accepted the call. Most of
// the work goes into choosing the error: a link that is just going should read as a lost
// connection, not as data refused.
void BluezBackend::Core::Write(const std::string& address, const std::string& service,
    const std::string& characteristic, std::vector<uint8_t> bytes, bool withResponse, BleWriteAction written)
{
    if (!mActiveFlag) {
        return;
    }
    const std::string devicePath = DevicePathOf(address);
    const std::string path = CharacteristicPath(devicePath, service, characteristic);
    if (path.empty()) {
        // BlueZ removes a device's services as its link goes, one signal
        // each, and only then says it is no longer connected: a write in
        // between finds no characteristic on a link that had it.
        const auto link = mLinks.find(devicePath);
        // Without mReportedFlag no services have been reported on this link, so the lookup failed
        // for another reason and ends in kWriteFailed below.
        if (link != mLinks.end() && link->second.mReportedFlag && !link->second.mDisconnectingFlag) {
            Fail(BleErrorTexts::mcConnectionLost);
            return;
        }
        Log::Warning("BlueZ: kein Merkmal " + characteristic + " bei " + address);
        Fail(kWriteFailed);
        return;
    }
    const std::string uuid = UuidOf(path, kCharacteristic);
    Properties options;
    // BlueZ's names for the two kinds of write: a request is acknowledged by the peripheral, a
    // command is not.
    options["type"] = sdbus::Variant(std::string(withResponse ? "request" : "command"));
    Call(
        path, kCharacteristic, "WriteValue", [&](sdbus::MethodCall& call) { call << bytes << options; },
        kRadioTimeout,
        [this, devicePath, service, characteristic, uuid, written = std::move(written)](
            sdbus::MethodReply&, const sdbus::Error* error) {
            if (error) {
                Log::Warning("BlueZ: WriteValue: " + error->getName() + ": " + error->getMessage());
                // A write ended by our own disconnect is not a fault.
                const auto link = mLinks.find(devicePath);
                // If the link is no longer in mLinks, whatever removed it has either reported the
                // loss already or was a disconnect that the app asked for.
                if (link != mLinks.end() && !link->second.mDisconnectingFlag) {
                    // The services went while the write was on its way: the
                    // link is going, as above.
                    const bool gone = link->second.mReportedFlag
                        && CharacteristicPath(devicePath, service, characteristic).empty();
                    Fail(gone ? BleErrorTexts::mcConnectionLost : kWriteFailed);
                }
                return;
            }
            if (written) {
                written(uuid);
            }
        });
}

// Forgets a link together with the subscriptions below its device path. It sends nothing to BlueZ
// and reports nothing; that is left to the caller.
void BluezBackend::Core::DropLink(const std::string& devicePath)
{
    mLinks.erase(devicePath);
    for (auto it = mSubscriptions.begin(); it != mSubscriptions.end();) {
        // Erasing makes the iterator invalid, so the loop goes on from the one that erase returns.
        it = it->first.starts_with(devicePath + "/") ? mSubscriptions.erase(it) : std::next(it);
    }
}

// Ends a link and then calls disconnected, at once if there is no link. An error or a time-out
// from BlueZ is only logged, and the link counts as gone all the same, so the caller is not left
// waiting.
void BluezBackend::Core::Disconnect(const std::string& address, BleAddressAction disconnected)
{
    const std::string path = mActiveFlag ? DevicePathOf(address) : std::string();
    const auto link = mLinks.find(path);
    if (path.empty() || link == mLinks.end()) {
        // Nothing to end: the link was never made or is already gone.
        if (disconnected) {
            disconnected(address);
        }
        return;
    }
    // Before the call, since BlueZ's signal that the device is no longer connected would otherwise
    // be reported as a lost connection.
    link->second.mDisconnectingFlag = true;
    // BlueZ also cancels a Connect still under way with this.
    Call(path, kDevice, "Disconnect", {}, kDisconnectTimeout,
        [this, path, address, disconnected = std::move(disconnected)](
            sdbus::MethodReply&, const sdbus::Error* error) {
            if (error) {
                Log::Info("BlueZ: Disconnect: " + error->getName() + ": " + error->getMessage());
            }
            // Only now, because until the answer came the entry carried the flag that keeps
            // expected errors quiet.
            DropLink(path);
            if (disconnected) {
                disconnected(address);
            }
        });
}

// Reports a failure to the app and does nothing if there is no error callback. It is called
// through a copy, as the callback could end the session and so reset mError while it runs. The
// session itself stays active.
void BluezBackend::Core::Fail(std::string_view text)
{
    if (mError) {
        const auto error = mError;
        error(std::string(text));
    }
}

// Takes the core back to having no session, and may also be called when none is open. The calls to
// BlueZ have to come before the clearing, as they need the adapter path and the links.
void BluezBackend::Core::EndSession()
{
    if (mActiveFlag && mLoop.HasConnection() && !mOwner.empty()) {
        // Leave the adapter as it was found: no discovery of ours, no link
        // of ours. The answers are not waited for (Call never throws).
        if (mScanningFlag) {
            Call(mAdapterPath, kAdapter, "StopDiscovery", {}, kStartTimeout,
                [](sdbus::MethodReply&, const sdbus::Error*) {});
        }
        for (auto& [path, link] : mLinks) {
            // A link that is already disconnecting has its call on the way.
            if (!link.mDisconnectingFlag) {
                Call(path, kDevice, "Disconnect", {}, kDisconnectTimeout,
                    [](sdbus::MethodReply&, const sdbus::Error*) {});
            }
        }
    }
    // From here on, retries and failed sends that were posted for the old session no longer match
    // and do nothing.
    ++mSession;
    mActiveFlag = false;
    // Dropping the proxies drops the answers still due to them.
    mProxies.clear();
    mObjects.clear();
    mLinks.clear();
    mSubscriptions.clear();
    mScanningFlag = false;
    mScan = nullptr;
    mAdvertising = nullptr;
    mError = nullptr;
    mOwner.clear();
    mAdapterPath.clear();
}

// Answers as soon as the state is cleared, without waiting for BlueZ, so the answer also comes
// when there is no bus connection.
void BluezBackend::Core::DeInitialize(BleAction deinitialized)
{
    EndSession();
    if (deinitialized) {
        deinitialized();
    }
}

BluezBackend::BluezBackend(std::string busAddress)
    : mBusAddress(std::move(busAddress))
{
}

// The core refers to the loop and may send calls as it goes, so it is destroyed while the loop
// still exists. Without a loop no core was ever made.
BluezBackend::~BluezBackend()
{
    if (mLoop) {
        mLoop->Stop([this] { mCore.reset(); });
    }
}

// Hands work to the loop together with the core, making whichever of the two does not exist yet.
// Only Initialize sets reconnectFlag.
void BluezBackend::Post(std::function<void(Core&)> work, bool reconnectFlag)
{
    // A bus that failed is tried again at the next start of the stack,
    // never in the middle of a session.
    if (mLoop && reconnectFlag && mLoop->IsBroken()) {
        // The core is bound to the old loop by reference and has to go with it; the work posted
        // below makes a new one.
        mLoop->Stop([this] { mCore.reset(); });
        mLoop.reset();
    }
    if (!mLoop) {
        // A copy, so that the connect function does not need this object.
        const std::string address = mBusAddress;
        mLoop = std::make_unique<DbusLoop>([address]() {
            auto connection
                = address.empty() ? DbusLoop::ConnectSystemBus() : DbusLoop::ConnectAddress(address);
            // Calls without a time-out of their own (adding the three match
            // rules) must not hold the loop for sd-bus's 25 s each: the
            // start-up answers within 10 s.
            connection->setMethodCallTimeout(std::chrono::seconds(2));
            return connection;
        });
    }
    mLoop->Post([this, work = std::move(work)] {
        // Made here and not by the caller, so that the core lives on the loop's thread from the
        // start.
        if (!mCore) {
            mCore = std::make_unique<Core>(*mLoop);
        }
        work(*mCore);
    });
}

// Both role flags are ignored: this backend only ever acts as a central.
void BluezBackend::Initialize(bool, bool, BleAction initialized, BleErrorAction error)
{
    Post([initialized = std::move(initialized), error = std::move(error)](
             Core& core) mutable { core.Initialize(std::move(initialized), std::move(error)); },
        true);
}

// The list of services and both flags are ignored, so the callbacks get each device heard,
// whatever it offers, and the caller has to pick.
void BluezBackend::ScanForPeripheralsWithServices(const std::vector<std::string>&, BleScanAction scan,
    BleAdvertisingAction advertising, bool, bool, int recordType)
{
    Post([scan = std::move(scan), advertising = std::move(advertising), recordType](
             Core& core) mutable { core.Scan(std::move(scan), std::move(advertising), recordType); });
}

void BluezBackend::StopScan()
{
    Post([](Core& core) { core.StopScan(); });
}

// The last callback is not used: a link that breaks by itself is reported through the error
// callback given to Initialize.
void BluezBackend::ConnectToPeripheral(const std::string& address, BleAddressAction connected,
    BleServiceAction service, BleCharacteristicAction characteristic, BleAddressAction)
{
    // Captures copies, as the caller's strings may be gone by the time the loop runs this.
    Post([=](Core& core) { core.Connect(address, connected, service, characteristic); });
}

void BluezBackend::SubscribeCharacteristicWithDeviceAddress(const std::string& address,
    const std::string& service, const std::string& characteristic, BleNotificationAction notification,
    BleDataAction data)
{
    Post([=](Core& core) { core.Subscribe(address, service, characteristic, notification, data); });
}

void BluezBackend::WriteCharacteristic(const std::string& address, const std::string& service,
    const std::string& characteristic, const std::vector<uint8_t>& data, int length, bool withResponse,
    BleWriteAction written)
{
    // Never reads past the data: of 20 bytes, a length of 8 sends the first 8, 30 sends all 20 and
    // -1 sends none. The negative case is cut off before the cast, which would turn it into a huge
    // number.
    const size_t count = std::min(data.size(), static_cast<size_t>(std::max(length, 0)));
    std::vector<uint8_t> bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    Post([=, bytes = std::move(bytes)](Core& core) mutable {
        core.Write(address, service, characteristic, std::move(bytes), withResponse, written);
    });
}

void BluezBackend::DisconnectPeripheral(const std::string& address, BleAddressAction disconnected)
{
    Post([=](Core& core) { core.Disconnect(address, disconnected); });
}

// Ends only the session. The loop and its bus connection stay for the next Initialize.
void BluezBackend::DeInitialize(BleAction deinitialized)
{
    Post([deinitialized = std::move(deinitialized)](Core& core) { core.DeInitialize(deinitialized); });
}

} // namespace kwo::platform
