/*
 * Guards Start() and Halt() with a playing flag and takes a picture from the slot in BeginFrame().
 */
#include "platform/camera/Camera.h"

namespace kwo::platform {

bool Camera::Play()
{
    if (mPlayingFlag) {
        return true;
    }
    mSlot.Clear();
    mPlayingFlag = Start();
    return mPlayingFlag;
}

void Camera::Stop()
{
    if (!mPlayingFlag) {
        return;
    }
    Halt();
    mPlayingFlag = false;
    mUpdatedFlag = false;
}

void Camera::BeginFrame()
{
    mUpdatedFlag = mPlayingFlag && mSlot.Take(mFrame);
}

void Camera::SetVideoRotationAngle(int degrees)
{
    // Rounds to the nearest quarter turn: -80 becomes 280 and then 270, while 350 wraps to 0.
    int quarter = ((degrees % 360) + 360) % 360;
    quarter = ((quarter + 45) / 90) % 4;
    mRotationAngle.store(quarter * 90);
}

} // namespace kwo::platform
