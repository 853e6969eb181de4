// Two phones on one clock, the second one's camera held over the first
// one's screen: the transfer tests and the transfer benchmark run the QR
// display on the sender and the receive screen on the receiver with it.
//
// Each Step() moves the shared clock once and runs one frame of each phone
// (the sender first, as the light leaves its screen before it reaches the
// camera). Whenever the sender's screen changes (screenVersion says so) it
// is drawn and shown to the film; every camera frame that falls due is
// filmed and pushed into the receiver's scripted camera, which the
// receiver's next frame picks up.
#pragma once

#include "ScreenFilm.h"

#include "platform/base/Clock.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kwo::test {

class PhoneToPhone {
public:
    PhoneToPhone(platform::Harness& sender, platform::Harness& receiver, FilmOptions options,
        std::function<uint64_t()> screenVersion)
        : mSender(sender)
        , mReceiver(receiver)
        , mFilm(std::move(options))
        , mScreenVersion(std::move(screenVersion))
        , mNextFrame(Now() + mFilm.FrameInterval())
    {
    }

    // Seconds on the shared clock.
    double Now() { return static_cast<double>(mSender.Clock().MonotonicNs()) * 1e-9; }
    ScreenFilm& Film() { return mFilm; }
    int FramesPushed() const { return mPushed; }
    int FramesDropped() const { return mDropped; }
    // When the latest frame was pushed, on the shared clock.
    double LastPushTime() const { return mLastPush; }

    // For the benchmark: the wall time of each receiver frame that took in
    // a new picture, and a copy of the first `keep` such pictures.
    struct TimedFrame {
        double mSeconds = 0;
        std::optional<platform::RgbaImage> mPicture;
    };
    void TimeReceiverFrames(size_t keep) { mTimingFlag = true, mKeep = keep; }
    const std::vector<TimedFrame>& TimedFrames() const { return mTimed; }

    void Step(float dt = 1.f / 60.f)
    {
        mSender.Clock().Advance(dt);
        const double now = Now();
        mSender.App().Step(dt);
        uint64_t version = 0;
        if (mScreenVersion) {
            auto current = mSender.MakeCurrent();
            version = mScreenVersion();
        }
        if (!mShownFlag || version != mShownVersion) {
            mShownFlag = true;
            mShownVersion = version;
            auto current = mSender.MakeCurrent();
            mFilm.Show(now, platform::ScreenPixels(mSender));
        }
        // At most one picture reaches the receiver per frame: a camera
        // texture shows the newest one.
        std::optional<platform::RgbaImage> kept;
        bool pushedFlag = false;
        while (mNextFrame <= now + 1e-9) {
            if (auto frame = mFilm.Frame(mNextFrame)) {
                if (mTimingFlag && mTimed.size() < mKeep)
                    kept = *frame;
                pushedFlag = true;
                mReceiver.Camera().Push(std::move(*frame));
                ++mPushed;
                mLastPush = mNextFrame;
            } else {
                ++mDropped;
            }
            mNextFrame += mFilm.FrameInterval();
        }
        if (!mTimingFlag || !pushedFlag) {
            mReceiver.App().Step(dt);
            return;
        }
        const auto begin = std::chrono::steady_clock::now();
        mReceiver.App().Step(dt);
        const auto end = std::chrono::steady_clock::now();
        mTimed.push_back({std::chrono::duration<double>(end - begin).count(), std::move(kept)});
    }

private:
    platform::Harness& mSender;
    platform::Harness& mReceiver;
    ScreenFilm mFilm;
    std::function<uint64_t()> mScreenVersion;
    double mNextFrame = 0;
    bool mShownFlag = false;
    uint64_t mShownVersion = 0;
    int mPushed = 0;
    int mDropped = 0;
    double mLastPush = 0;
    bool mTimingFlag = false;
    size_t mKeep = 0;
    std::vector<TimedFrame> mTimed;
};

} // namespace kwo::test
