// One Bluetooth LE backend with a PIN display behind it, as the protocol
// suite (PinDisplayProtocolTest.cpp) drives it. The suite runs once per
// backend, so every backend is held to the same behaviour.
//
// To add a backend: write a rig that makes the backend and a display with
// the asked-for faults (a simulator on a bus of its own, say), report what
// the display took and whether the stack is up, and register a factory in
// a file of its own in this test program:
//
//   INSTANTIATE_TEST_SUITE_P(BlueZ, PinDisplayProtocolTest,
//       ::testing::Values(BleRigFactory{"BlueZ", &MakeBlueZRig}), BleRigFactory::Name);
//
// A rig whose backend answers on a thread of its own lets it run in
// BetweenFrames (the suite's frames take no real time).
#pragma once

#include "platform/ble/IBleBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kwo::test {

struct BleRigOptions {
    std::string mDisplayName = "KWO Pin Display";
    bool mDisplayPresent = true;
    // Further peripherals advertising ("" for one without a name).
    std::vector<std::string> mOtherPeripherals;
    bool mAdapterOff = false;
    // Seconds before the stack reports that it is up.
    double mInitDelaySeconds = 0.0;
    // Writes the display confirms before it goes silent; -1: all.
    int mConfirmedWriteCount = -1;
    // Seconds before each write is confirmed.
    double mConfirmDelaySeconds = 0.0;
    // The display's UUIDs reported in upper case.
    bool mUpperCaseUuids = false;
};

class BleRig {
public:
    virtual ~BleRig() = default;
    virtual std::shared_ptr<platform::IBleBackend> Backend() = 0;
    // Every write the display took, in order, length prefixes included.
    virtual std::vector<std::vector<uint8_t>> Writes() = 0;
    // Whether the stack has been asked to scan since it was made.
    virtual bool EverScanned() = 0;
    virtual bool EverConnected() = 0;
    // Connected to the display now / the stack initialised now.
    virtual bool Connected() = 0;
    virtual bool StackUp() = 0;
    virtual void BetweenFrames() { }
};

struct BleRigFactory {
    std::string mName;
    std::function<std::unique_ptr<BleRig>(const BleRigOptions&)> mMake;

    static std::string Name(const ::testing::TestParamInfo<BleRigFactory>& info) { return info.param.mName; }
};

} // namespace kwo::test
