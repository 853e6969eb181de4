/*
 * Lets pushed frames into the slot only between a successful Start() and Halt(). The running flag
 * is atomic because the pushing thread may be another one.
 */
#include "platform/camera/ScriptedCamera.h"

#include "platform/base/Log.h"

namespace kwo::platform {

void ScriptedCamera::Push(RgbaImage frame)
{
    if (!mRunningFlag) {
        return;
    }
    Slot().Publish(frame);
}

bool ScriptedCamera::Start()
{
    if (mOpenFailsFlag) {
        Log::Warning("camera " + Name() + ": cannot be opened");
        return false;
    }
    ++mOpenCount;
    mRunningFlag = true;
    return true;
}

void ScriptedCamera::Halt()
{
    mRunningFlag = false;
}

} // namespace kwo::platform
