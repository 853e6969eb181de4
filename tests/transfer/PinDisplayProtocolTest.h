// The fixture of the protocol suite: one app on a fake clock, a scheduler
// ticked once per frame, the rig's backend installed and a fresh sender.
// The cases are in PinDisplayProtocolTest.cpp; each backend registers its
// rig with INSTANTIATE_TEST_SUITE_P (see BleRig.h).
#pragma once

#include "BleRig.h"

#include "platform/base/Clock.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/scene/Application.h"
#include "tasks/CoroutineScheduler.h"
#include "transfer/BTDeviceDataSender.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kwo::test {

class PinDisplayProtocolTest : public ::testing::TestWithParam<BleRigFactory> {
protected:
    void SetUp() override
    {
        mApp = std::make_unique<platform::Application>();
        mApp->SetClock(mClock);
        mCors = CoroutineScheduler::Create();
    }
    void TearDown() override
    {
        mSender.reset();
        mCors->Dispose();
        platform::BluetoothLE::Install(nullptr);
        mRig.reset();
        mApp.reset();
    }

    // A fresh display and sender (again for every row of a table).
    void Start(const BleRigOptions& options = {})
    {
        mSender.reset();
        platform::BluetoothLE::Install(nullptr);
        mRig = GetParam().mMake(options);
        platform::BluetoothLE::Install(mRig->Backend());
        mSender = std::make_shared<BTDeviceDataSender>(mCors);
    }
    void Frame(double dt = 1.0 / 60)
    {
        mClock->Advance(dt);
        mApp->Step(static_cast<float>(dt));
        mCors->Update(UpdateType::NORMAL);
        mRig->BetweenFrames();
    }
    // Frames until done() or `seconds` of app time; done()'s last answer.
    bool StepUntil(const std::function<bool()>& done, double seconds = 15.0)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    void StepSeconds(double seconds)
    {
        StepUntil([] { return false; }, seconds);
    }
    bool SendEnds(double seconds = 15.0)
    {
        return StepUntil([this] { return !mSender->IsSending(); }, seconds);
    }
    CorpPtr Cancel()
    {
        return mCors->StartCoroutine(CoroutineBody::Bind(mSender, &BTDeviceDataSender::CancelCoR));
    }

    std::shared_ptr<platform::FakeClock> mClock = std::make_shared<platform::FakeClock>();
    std::unique_ptr<platform::Application> mApp;
    CorsPtr mCors;
    std::unique_ptr<BleRig> mRig;
    std::shared_ptr<BTDeviceDataSender> mSender;
};

} // namespace kwo::test
