/*
 * Checks how the static BluetoothLE calls hand answers back: a callback runs in a later
 * Application::Step on the stepping thread, not at the moment the backend gives it. Each test
 * creates an Application, installs a backend for it, starts a call and then steps one frame to see
 * what arrives. The order matters, because a backend belongs to the app that is current when
 * Install runs.
 */
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BleErrorTexts.h"
#include "platform/ble/NullBleBackend.h"
#include "platform/ble/SimulatedBleStack.h"
#include "platform/scene/Application.h"

#include <gtest/gtest.h>

#include <thread>

namespace kwo::platform::test {
namespace {

// A backend that keeps the callbacks it is given, so a test can answer from
// wherever and whenever it likes.
class HeldBackend final : public NullBleBackend {
public:
    // Each holds only the latest callback, so a second Initialize overwrites the first one's pair.
    // A test that needs an older answer copies it beforehand.
    BleAction mInitialized, mDeinitialized;
    BleErrorAction mError;
    BleWriteAction mWritten;

    void Initialize(bool, bool, BleAction initialized, BleErrorAction error) override
    {
        mInitialized = std::move(initialized);
        mError = std::move(error);
    }
    void WriteCharacteristic(const std::string&, const std::string&, const std::string&,
        const std::vector<uint8_t>&, int, bool, BleWriteAction written) override
    {
        mWritten = std::move(written);
    }
    void DeInitialize(BleAction deinitialized) override { mDeinitialized = std::move(deinitialized); }
};

TEST(BluetoothLE, AnswersComeInALaterFrameOnTheAppThreadWhateverThreadGaveThem)
{
    Application app;
    auto backend = std::make_shared<HeldBackend>();
    BluetoothLE::Install(backend);
    const auto mainThread = std::this_thread::get_id();
    int ready = 0;
    std::thread::id seenOn;
    BluetoothLE::Initialize(true, false, [&] { ++ready, seenOn = std::this_thread::get_id(); }, {});
    // The join ensures the answer has been given before the checks, so a count of 0 means it is
    // waiting for a frame, and reading the count is no data race.
    std::thread([&] { backend->mInitialized(); }).join();
    EXPECT_EQ(ready, 0) << "ran on the backend's thread";
    app.Step(0.016f);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(seenOn, mainThread);
}

TEST(BluetoothLE, AnAnswerGivenInsideTheCallWaitsForTheNextFrame)
{
    Application app;
    BluetoothLE::Install(std::make_shared<SimulatedBleStack>());
    bool ready = false;
    BluetoothLE::Initialize(true, false, [&] { ready = true; }, {});
    EXPECT_FALSE(ready);
    app.Step(0.016f);
    EXPECT_TRUE(ready);
}

TEST(BluetoothLE, AfterDeInitializeOnlyItsOwnAnswerAndNoneOfAnEarlierSession)
{
    Application app;
    auto backend = std::make_shared<HeldBackend>();
    BluetoothLE::Install(backend);
    std::vector<std::string> seen;
    BluetoothLE::Initialize(
        true, false, [&] { seen.push_back("init1"); }, [&](auto&) { seen.push_back("error1"); });
    // Copies, because the second Initialize below replaces both members while this test still has
    // to fire the first session's answers.
    const BleAction firstInit = backend->mInitialized;
    const BleErrorAction firstError = backend->mError;
    BluetoothLE::WriteCharacteristic("A", "S", "C", {1}, 1, true, [&](auto&) { seen.push_back("write"); });
    BluetoothLE::DeInitialize([&] { seen.push_back("deinit"); });
    // All three answers come after DeInitialize but before the frame. The write and the error
    // belong to the ended session and are dropped; only the deinit answer gets through.
    backend->mWritten("C");
    firstError("late");
    backend->mDeinitialized();
    app.Step(0.016f);
    EXPECT_EQ(seen, (std::vector<std::string>{"deinit"}));

    seen.clear();
    BluetoothLE::Initialize(true, false, [&] { seen.push_back("init2"); }, {});
    // The stale answer comes while a new session is open, so it must be told apart by its session
    // and not merely by whether one is running.
    firstInit();
    backend->mInitialized();
    app.Step(0.016f);
    EXPECT_EQ(seen, (std::vector<std::string>{"init2"}));
}

TEST(BluetoothLE, EachAppHasItsOwnBackend)
{
    Application phoneA;
    BluetoothLE::Install(std::make_shared<SimulatedBleStack>());
    auto backendA = BluetoothLE::Backend();
    // From here phoneB is the current app, so Install and Initialize below act on it without a
    // scope.
    Application phoneB;
    auto stackB = std::make_shared<SimulatedBleStack>();
    BluetoothLE::Install(stackB);
    bool readyB = false;
    BluetoothLE::Initialize(true, false, [&] { readyB = true; }, {});
    phoneB.Step(0.016f);
    EXPECT_TRUE(readyB);
    EXPECT_TRUE(stackB->IsInitialized());
    {
        // Makes phoneA current for this block; its backend must be the one installed first, still
        // uninitialised.
        Scene::Scope scope(phoneA.GetScene());
        EXPECT_EQ(BluetoothLE::Backend(), backendA);
        EXPECT_FALSE(static_cast<SimulatedBleStack&>(*backendA).IsInitialized());
    }
}

TEST(BluetoothLE, WithoutABackendInitializeFailsWithATextAndDeInitializeAnswers)
{
    Application app;
    std::string error;
    bool deinit = false;
    BluetoothLE::Initialize(
        true, false, [] { FAIL() << "initialised without a backend"; },
        [&](const std::string& e) { error = e; });
    app.Step(0.016f);
    EXPECT_EQ(error, BleErrorTexts::mcNoBackend);
    // No session was ever opened here, yet the caller still gets its answer and is not left
    // waiting.
    BluetoothLE::DeInitialize([&] { deinit = true; });
    app.Step(0.016f);
    EXPECT_TRUE(deinit);
}

} // namespace
} // namespace kwo::platform::test
