// The protocol suite against the in-process simulated stack.
#include "PinDisplayProtocolTest.h"

#include "platform/ble/SimulatedBleStack.h"

#include <algorithm>

namespace kwo::test {
namespace {

using platform::SimulatedBleStack;

// Translates the suite's options into those of the simulated stack and answers its questions from
// what the stack has recorded. Each Start of the fixture makes a new rig, so the log and the
// writes begin empty.
class SimulatedBleRig final : public BleRig {
public:
    explicit SimulatedBleRig(const BleRigOptions& o)
    {
        platform::SimulatedBleOptions s;
        s.mDisplayName = o.mDisplayName;
        s.mDisplayPresent = o.mDisplayPresent;
        s.mOtherPeripherals = o.mOtherPeripherals;
        if (o.mAdapterOff)
            s.mStart = platform::SimulatedBleOptions::StartResult::ADAPTER_OFF;
        s.mInitDelaySeconds = o.mInitDelaySeconds;
        s.mConfirmedWriteCount = o.mConfirmedWriteCount;
        s.mConfirmDelaySeconds = o.mConfirmDelaySeconds;
        s.mUpperCaseUuids = o.mUpperCaseUuids;
        mStack = std::make_shared<SimulatedBleStack>(std::move(s));
    }
    // The rig keeps its own share of the stack, so it can still be asked after the backend was
    // uninstalled.
    std::shared_ptr<platform::IBleBackend> Backend() override { return mStack; }
    std::vector<std::vector<uint8_t>> Writes() override { return mStack->Display().mWrites; }
    // Read from the log of operations, so it stays true once a scan has ended, unlike Connected,
    // which gives the present state.
    bool EverScanned() override { return Seen("Scan"); }
    // The blank ends the word, so a longer operation name beginning with Connect does not match.
    bool EverConnected() override { return Seen("Connect "); }
    bool Connected() override { return mStack->IsConnected(); }
    bool StackUp() override { return mStack->IsInitialized(); }

private:
    bool Seen(std::string_view prefix) const
    {
        const auto& ops = mStack->Operations();
        return std::any_of(
            ops.begin(), ops.end(), [&](const std::string& op) { return op.starts_with(prefix); });
    }
    std::shared_ptr<SimulatedBleStack> mStack;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Simulated, PinDisplayProtocolTest,
    ::testing::Values(BleRigFactory{"Simulated",
        [](const BleRigOptions& o) -> std::unique_ptr<BleRig> {
            // A new rig and stack for each call; nothing is shared between tests.
            return std::make_unique<SimulatedBleRig>(o);
        }}),
    BleRigFactory::Name);

} // namespace kwo::test
