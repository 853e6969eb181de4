// The BlueZ backend against the PIN-display simulator on a private bus: a
// real dbus-daemon, real D-Bus messages, the stand-in org.bluez.
#include "platform/ble/BluezBackend.h"
#include "platform/ble/BleBackendFactory.h"
#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/DbusLoop.h"

#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kwo::platform {
namespace {

using namespace std::chrono_literals;
using test::DisplaySimProcess;
using test::PrivateBus;

// The helpers below build their expected events from these two ids, and the comparison is by exact
// text, so the lower-case spelling matters.
constexpr const char* kService = "49535343-fe7d-4ae5-8fa9-9fafd205e455";
constexpr const char* kCharacteristic = "49535343-1e4d-4bd9-ba61-23c647249616";

// What the backend reported, in order, from whatever thread it reported on.
class Events {
public:
    void Add(std::string event)
    {
        // The event and the id of its thread go in under one lock, so the two lists keep the same
        // length and order even when several threads report at once.
        std::lock_guard lock(mMutex);
        mEvents.push_back(std::move(event));
        mThreads.push_back(std::this_thread::get_id());
        mChanged.notify_all();
    }
    // Waits for an event starting with `prefix` after the first `from`.
    std::optional<std::string> WaitFor(
        std::string_view prefix, std::chrono::milliseconds timeout, size_t from = 0)
    {
        // The search runs once before any waiting, so a timeout of 0ms is a plain look at what has
        // already been recorded. On every wake-up it starts again at `from`. On a time-out the
        // result stays empty.
        std::unique_lock lock(mMutex);
        std::optional<std::string> found;
        mChanged.wait_for(lock, timeout, [&] {
            for (size_t i = from; i < mEvents.size(); ++i) {
                if (std::string_view(mEvents[i]).starts_with(prefix)) {
                    // A copy, because a later Add may move the strings to new memory once the lock
                    // is released.
                    found = mEvents[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::vector<std::string> All()
    {
        std::lock_guard lock(mMutex);
        return mEvents;
    }
    size_t CountOf(std::string_view prefix, size_t from = 0)
    {
        std::lock_guard lock(mMutex);
        // `from` is cut to the current size, so a start beyond the end counts nothing instead of
        // running past the list.
        return size_t(std::count_if(mEvents.begin() + std::ptrdiff_t(std::min(from, mEvents.size())),
            mEvents.end(), [&](const std::string& e) { return e.starts_with(prefix); }));
    }
    size_t Count()
    {
        std::lock_guard lock(mMutex);
        return mEvents.size();
    }
    bool AnyOnThread(std::thread::id id)
    {
        std::lock_guard lock(mMutex);
        return std::find(mThreads.begin(), mThreads.end(), id) != mThreads.end();
    }

    // This callback and the ones below hold a bare pointer to this object, so the Events must
    // outlive the backend that reports to it. The tests get that by declaring it before the
    // backend or by using the fixture's member.
    BleAction Initialized()
    {
        return [this] { Add("initialized"); };
    }
    BleErrorAction Error()
    {
        return [this](const std::string& e) { Add("error:" + e); };
    }
    BleScanAction Scan()
    {
        // The address comes first and ends at the first bar. AddressOf depends on that layout.
        return [this](auto& a, auto& n) { Add("scan:" + a + "|" + n); };
    }
    BleAdvertisingAction Advertising()
    {
        // The number and the last argument are dropped, so events of one device compare equal
        // whatever those two hold.
        return [this](auto& a, auto& n, int, auto&) { Add("adv:" + a + "|" + n); };
    }
    BleCharacteristicAction Characteristic()
    {
        return [this](auto& a, auto& s, auto& c) { Add("char:" + a + "|" + s + "|" + c); };
    }
    BleNotificationAction Notification()
    {
        return [this](auto& a, auto& c) { Add("notify:" + a + "|" + c); };
    }
    BleWriteAction Written()
    {
        return [this](auto& c) { Add("written:" + c); };
    }
    BleAddressAction Disconnected()
    {
        return [this](auto& a) { Add("disconnected:" + a); };
    }
    BleAction DeInitialized()
    {
        return [this] { Add("deinitialized"); };
    }

private:
    // Guards both lists; each method that touches them takes it.
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mEvents;
    std::vector<std::thread::id> mThreads;
};

// DBUS_SYSTEM_BUS_ADDRESS for a block: the backend's own way to the system
// bus. (Tests that expect no bus go this way too: sdbus-c++ 1.2 leaks the
// half-opened bus when a connection to an explicit address fails.)
class SystemBusAddress {
public:
    explicit SystemBusAddress(const std::string& address)
    {
        // The old value is copied before the variable is overwritten, since the pointer from
        // getenv need not stay valid after setenv. An empty optional means the variable was not
        // set at all, and the destructor then removes it.
        if (const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            mSaved = saved;
        }
        // The environment belongs to the whole process, so a backend that is to use this address
        // has to be made after this object. Declared in that order in one block, the backend is
        // also gone before the old value returns.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SystemBusAddress()
    {
        if (mSaved) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", mSaved->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    }

private:
    std::optional<std::string> mSaved;
};

// Cuts the address out of a scan event: "scan:AA:BB|Name" has its first colon at 4, so the text
// from 5 up to the bar, "AA:BB", is returned. Colons inside the address do no harm, because only
// the first one is looked for.
std::string AddressOf(const std::string& scanEvent)
{
    const auto start = scanEvent.find(':') + 1;
    return scanEvent.substr(start, scanEvent.find('|') - start);
}

class BluezBackendTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its bus.
    void SetUp() override { ASSERT_FALSE(mBus.Address().empty()) << "dbus-daemon did not start"; }

    std::unique_ptr<DisplaySimProcess> StartSim(const std::vector<std::string>& options = {})
    {
        auto sim = std::make_unique<DisplaySimProcess>(mBus, options);
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. The test goes on with the failure noted.
        EXPECT_TRUE(sim->Ready()) << sim->Errors();
        return sim;
    }

    // Starts the stack and finds the display; its address.
    std::string StartAndFind(BluezBackend& backend, Events& events)
    {
        // Taken before the start, so that on a second round the events of the first cannot satisfy
        // the waits below.
        const size_t from = events.Count();
        backend.Initialize(true, false, events.Initialized(), events.Error());
        EXPECT_TRUE(events.WaitFor("initialized", 5s, from)) << ::testing::PrintToString(events.All());
        backend.ScanForPeripheralsWithServices({}, events.Scan(), events.Advertising(), false, true, 0xFF);
        const auto seen = events.WaitFor("scan:", 5s, from);
        EXPECT_TRUE(seen) << ::testing::PrintToString(events.All());
        // Reached whether or not a device was seen, so the discovery never stays on for the steps
        // after it. Without a device the caller gets an empty address.
        backend.StopScan();
        return seen ? AddressOf(*seen) : std::string();
    }

    // Brings the link to the point where a write can follow: first the data characteristic must
    // have been reported, then the subscription to it must have answered.
    void Connect(BluezBackend& backend, Events& events, const std::string& address)
    {
        const size_t from = events.Count();
        backend.ConnectToPeripheral(address, {}, {}, events.Characteristic(), {});
        EXPECT_TRUE(
            events.WaitFor(std::string("char:") + address + "|" + kService + "|" + kCharacteristic, 5s, from))
            << ::testing::PrintToString(events.All());
        backend.SubscribeCharacteristicWithDeviceAddress(
            address, kService, kCharacteristic, events.Notification(), {});
        // Nothing has been written yet on this link, so the event waited for here has to come from
        // subscribing itself.
        EXPECT_TRUE(events.WaitFor("notify:", 5s, from)) << ::testing::PrintToString(events.All());
    }

    void Write(BluezBackend& backend, const std::string& address, const std::vector<uint8_t>& bytes)
    {
        // Confirmations go to the fixture's mEvents, whichever Events the other helpers were
        // given. A test with its own Events calls WriteCharacteristic directly instead.
        backend.WriteCharacteristic(address, kService, kCharacteristic, bytes, static_cast<int>(bytes.size()),
            true, mEvents.Written());
    }

    void EndSession(BluezBackend& backend, Events& events, const std::string& address)
    {
        // One mark serves both waits: the two events differ in their prefix, and neither can be
        // left over from an earlier session.
        const size_t from = events.Count();
        backend.DisconnectPeripheral(address, events.Disconnected());
        EXPECT_TRUE(events.WaitFor("disconnected:" + address, 3s, from))
            << ::testing::PrintToString(events.All());
        backend.DeInitialize(events.DeInitialized());
        EXPECT_TRUE(events.WaitFor("deinitialized", 3s, from)) << ::testing::PrintToString(events.All());
    }

    // Bus and events are members, so they are destroyed only after the locals of the test body,
    // backends and simulators included.
    PrivateBus mBus;
    Events mEvents;
};

TEST_F(BluezBackendTest, StartUpFailuresBecomeTheirTexts)
{
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        bool simFlag; // false: nobody serves org.bluez
        std::string_view text;
    };
    const std::vector<Case> cases = {
        {"no org.bluez on the bus", {}, false, BleErrorTexts::mcNoService},
        {"no adapter", {"--no-adapter"}, true, BleErrorTexts::mcNoAdapter},
        {"adapter switched off", {"--adapter-off"}, true, BleErrorTexts::mcAdapterOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the backend, so in each pass the simulator is still there when the backend
        // is destroyed.
        auto sim = c.simFlag ? StartSim(c.simOptions) : nullptr;
        Events events;
        BluezBackend backend(mBus.Address());
        backend.Initialize(true, false, events.Initialized(), events.Error());
        EXPECT_EQ(events.WaitFor("error:", 5s), "error:" + std::string(c.text));
        backend.DeInitialize(events.DeInitialized());
        EXPECT_TRUE(events.WaitFor("deinitialized", 3s));
        // A last look without waiting. The "deinitialized" event just received does not count,
        // because the match is made from the start of the text.
        EXPECT_FALSE(events.WaitFor("initialized", 0ms));
    }
    // No bus at all behind the address.
    SystemBusAddress noBus("unix:path=" + (mBus.Folder() / "no-such-socket").string());
    Events events;
    // Given no address, this backend takes the system bus, which is the missing socket set above.
    // The failure must read the same as a bus without org.bluez. There is no DeInitialize this
    // time, so the backend is destroyed straight after a failed start.
    BluezBackend backend;
    backend.Initialize(true, false, events.Initialized(), events.Error());
    EXPECT_EQ(events.WaitFor("error:", 5s), "error:" + std::string(BleErrorTexts::mcNoService));
}

// The program's default backend is BlueZ on the system bus, and the
// system bus is the one DBUS_SYSTEM_BUS_ADDRESS names.
TEST_F(BluezBackendTest, TheDefaultBackendIsBlueZOnTheSystemBusTheEnvironmentNames)
{
    auto sim = StartSim();
    SystemBusAddress privateBus(mBus.Address());
    std::string error;
    auto backend = BleBackendFactory::Make("", error);
    ASSERT_TRUE(backend) << error;
    // The factory returns the general backend type; the cast shows which kind was really made.
    EXPECT_TRUE(std::dynamic_pointer_cast<BluezBackend>(backend));
    backend->Initialize(true, false, mEvents.Initialized(), mEvents.Error());
    EXPECT_TRUE(mEvents.WaitFor("initialized", 5s)) << ::testing::PrintToString(mEvents.All());
    backend->DeInitialize(mEvents.DeInitialized());
    EXPECT_TRUE(mEvents.WaitFor("deinitialized", 3s));
}

// The whole send, twice on one backend: the second discovery meets a
// device BlueZ already knows (seen again, not added), as on a real phone.
TEST_F(BluezBackendTest, FindsConnectsSubscribesWritesWithResponseAndDisconnects)
{
    auto sim = StartSim();
    BluezBackend backend(mBus.Address());
    // One message in three writes: four bytes holding the length 25, then 20 and 5 bytes of text,
    // which add up to those 25.
    const std::vector<std::vector<uint8_t>> message = {
        {0, 0, 0, 25},
        {'{', '"', 'a', '"', ':', '"', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd'},
        {'e', 'f', '"', '}', '!'},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const size_t from = mEvents.Count();
        const std::string address = StartAndFind(backend, mEvents);
        // StartAndFind has already waited for the scan event, so a look is enough here. The
        // advertising event has its own callback and may still be on its way, so it gets time.
        EXPECT_EQ(mEvents.WaitFor("scan:", 0ms, from), "scan:" + address + "|KWO Pin Display");
        EXPECT_EQ(mEvents.WaitFor("adv:", 5s, from), "adv:" + address + "|KWO Pin Display");
        Connect(backend, mEvents, address);
        // Every characteristic of the display is reported, with its service.
        EXPECT_TRUE(mEvents.WaitFor("char:" + address + "|0000180a-0000-1000-8000-00805f9b34fb|", 0ms, from));
        EXPECT_TRUE(mEvents.WaitFor(
            "char:" + address + "|" + kService + "|49535343-8841-43f4-a8d4-ecbe34729bb3", 0ms, from));
        for (const auto& write : message) {
            // All confirmations carry the same text. Counting from just before each write makes
            // sure that the one received belongs to this write and not to the previous one.
            const size_t before = mEvents.Count();
            Write(backend, address, write);
            EXPECT_EQ(mEvents.WaitFor("written:", 5s, before), std::string("written:") + kCharacteristic);
        }
        EndSession(backend, mEvents, address);
    }
    // No starting mark is given, so this covers both rounds from the first event on.
    EXPECT_FALSE(mEvents.WaitFor("error:", 0ms)) << ::testing::PrintToString(mEvents.All());
    ASSERT_TRUE(sim->WaitForLine("Getrennt", 2s));
    auto writes = sim->Writes();
    // Two rounds of three writes make six. The check is fatal because the loop below relies on the
    // count; index 4, for instance, is compared with message[1].
    ASSERT_EQ(writes.size(), 2 * message.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i], message[i % message.size()]) << i;
    }
    for (const auto& line : sim->Lines()) {
        EXPECT_FALSE(line.starts_with("Warnung")) << line;
    }
    // The discovery was stopped each time, before the connection.
    const auto lines = sim->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Suche aus"), 2);
}

TEST_F(BluezBackendTest, ALinkTheDisplayDropsIsReportedAndAnUnconfirmedWriteStaysSilent)
{
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        std::optional<std::string> error; // after the first write
    };
    // The optional error does two jobs: it is the expected text, and its absence marks the case in
    // which the link stays up and no confirmation comes.
    const std::vector<Case> cases = {
        {"dropped after the first write", {"--disconnect-after", "1"},
            "error:" + std::string(BleErrorTexts::mcConnectionLost)},
        {"never confirmed", {"--no-confirm"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = StartSim(c.simOptions);
        Events events;
        BluezBackend backend(mBus.Address());
        const std::string address = StartAndFind(backend, events);
        Connect(backend, events, address);
        const size_t from = events.Count();
        backend.WriteCharacteristic(
            address, kService, kCharacteristic, {0, 0, 0, 1}, 4, true, events.Written());
        if (c.error) {
            ASSERT_TRUE(events.WaitFor("written:", 5s, from));
            EXPECT_EQ(events.WaitFor("error:", 5s, from), *c.error);
            // This write goes to a link already reported as lost. It must not be confirmed, which
            // the count below shows.
            backend.WriteCharacteristic(address, kService, kCharacteristic, {'x'}, 1, true, events.Written());
        }
        // Nothing (more) is confirmed.
        std::this_thread::sleep_for(700ms);
        // After a drop only the first write was confirmed, so the count is 1. In the other case
        // even that one stays open, so it is 0.
        EXPECT_EQ(events.CountOf("written:", from), c.error ? 1u : 0u)
            << ::testing::PrintToString(events.All());
        // Ending the session still answers in time, with no error for
        // the write the disconnect cut off.
        const size_t beforeEnd = events.Count();
        // In the dropped case the link is already gone, yet the disconnect must still be answered
        // with its event.
        EndSession(backend, events, address);
        // Counted from beforeEnd, because the dropped case has a connection error on record from
        // earlier. When all is well this waits the full 300ms.
        EXPECT_FALSE(events.WaitFor("error:", 300ms, beforeEnd)) << ::testing::PrintToString(events.All());
    }
}

TEST_F(BluezBackendTest, DeInitializeStopsTheDiscoveryAndNothingOfTheSessionComesAfterIt)
{
    auto sim = StartSim({"--name", "Anderes Gerät"});
    BluezBackend backend(mBus.Address());
    backend.Initialize(true, false, mEvents.Initialized(), mEvents.Error());
    ASSERT_TRUE(mEvents.WaitFor("initialized", 5s));
    backend.ScanForPeripheralsWithServices({}, mEvents.Scan(), mEvents.Advertising(), false, true, 0xFF);
    const auto seen = mEvents.WaitFor("scan:", 5s);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->ends_with("|Anderes Gerät")) << *seen;
    // No StopScan comes before this, so ending the discovery is left to DeInitialize alone. The
    // simulator's own output is checked for it two lines down.
    backend.DeInitialize(mEvents.DeInitialized());
    ASSERT_TRUE(mEvents.WaitFor("deinitialized", 3s));
    EXPECT_TRUE(sim->WaitForLine("Suche aus", 2s));
    // The mark is set after the simulator has said that its discovery is off, so whatever is added
    // later came too late.
    const size_t after = mEvents.Count();
    // The simulator advertises once a second while discovering.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(mEvents.Count(), after) << ::testing::PrintToString(mEvents.All());
}

// Something that is not BlueZ owns org.bluez (it exports no object
// manager): the start-up fails as if there were no Bluetooth service, in
// time, and the next start answers again.
TEST_F(BluezBackendTest, AnOrgBluezThatIsNotBlueZIsNoBluetoothService)
{
    auto connection = DbusLoop::ConnectAddress(mBus.Address());
    // The name has to be claimed before the next line, which moves the connection into the loop.
    // The impostor is declared before the backend and so holds the name until the backend is gone.
    connection->requestName("org.bluez");
    DbusLoop impostor(std::move(connection));

    BluezBackend backend(mBus.Address());
    // Both attempts use the same backend, so a failed start must leave it in a state from which it
    // can start and answer again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const size_t from = mEvents.Count();
        backend.Initialize(true, false, mEvents.Initialized(), mEvents.Error());
        EXPECT_EQ(mEvents.WaitFor("error:", 5s, from), "error:" + std::string(BleErrorTexts::mcNoService));
        backend.DeInitialize(mEvents.DeInitialized());
        EXPECT_TRUE(mEvents.WaitFor("deinitialized", 3s, from));
    }
}

// A bus that accepts the connection and then never answers: the calls
// return at once and the start-up still fails in time, on another thread.
TEST_F(BluezBackendTest, ABusThatNeverAnswersHoldsUpNeitherTheCallerNorTheStartUpAnswer)
{
    const std::string path = (mBus.Folder() / "silent").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure was zeroed and one byte less than its size is copied, so the path always ends
    // in a zero.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept. The kernel completes connections to a listening Unix socket by
    // itself, up to the backlog, so the client gets through and then waits for a reply that does
    // not come.
    ASSERT_EQ(listen(listener, 4), 0);
    {
        // The inner block makes the backend go first, then the old bus address return, and only
        // then the listener close.
        SystemBusAddress silentBus("unix:path=" + path);
        BluezBackend backend;
        backend.Initialize(true, false, mEvents.Initialized(), mEvents.Error());
        // Asked for while the start-up is still hanging, so this call too must return without
        // waiting for the bus.
        backend.ScanForPeripheralsWithServices({}, mEvents.Scan(), mEvents.Advertising(), false, true, 0xFF);
        // Nothing may have been reported by now, neither from inside the two calls nor in the
        // moment since.
        EXPECT_EQ(mEvents.Count(), 0u);
        EXPECT_EQ(mEvents.WaitFor("error:", 11s), "error:" + std::string(BleErrorTexts::mcNoService));
        // Looks at the threads of all events so far. It stands before DeInitialize, so the thread
        // that reports the end of the session is left open.
        EXPECT_FALSE(mEvents.AnyOnThread(std::this_thread::get_id()));
        backend.DeInitialize(mEvents.DeInitialized());
        EXPECT_TRUE(mEvents.WaitFor("deinitialized", 3s));
    }
    close(listener);
}

} // namespace
} // namespace kwo::platform
