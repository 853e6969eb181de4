/*
 * Guards the subclass's Start() and Halt() against repeated calls and moves the newest slot
 * picture into the frame once per BeginFrame().
 */
#include "platform/camera/VideoCamera.h"

namespace kwo::platform {

bool VideoCamera::Play()
{
    if (mPlayingFlag) {
        return true;
    }
    mSlot.Clear();
    mPlayingFlag = Start();
    return mPlayingFlag;
}

void VideoCamera::Stop()
{
    if (!mPlayingFlag) {
        return;
    }
    Halt();
    mPlayingFlag = false;
    mUpdatedFlag = false;
}

void VideoCamera::BeginFrame()
{
    mUpdatedFlag = mPlayingFlag && mSlot.Take(mFrame);
}

bool VideoCamera::ExchangePixels(std::vector<uint8_t>& pixels)
{
    if (pixels.size() != mFrame.mPixels.size())
        return false;
    mFrame.mPixels.swap(pixels);
    return true;
}

void VideoCamera::SetVideoRotationAngle(int degrees)
{
    // Negative angles wrap first: -100 becomes 260, then (260 + 45) / 90 = 3 gives 270; 350 rounds
    // to 4, which wraps to 0.
    int quarter = ((degrees % 360) + 360) % 360;
    quarter = ((quarter + 45) / 90) % 4;
    mRotationAngle.store(quarter * 90);
}

} // namespace kwo::platform
