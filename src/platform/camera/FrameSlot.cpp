/*
 * Holds one frame under a mutex and trades buffers by swapping. The fresh flag alone tells whether
 * there is something to take, so Clear() only lowers it and leaves the buffer and both counters as
 * they are.
 */
#include "platform/camera/FrameSlot.h"

#include <utility>

namespace kwo::platform {

void FrameSlot::Publish(RgbaImage& frame)
{
    std::lock_guard lock(mMutex);
    std::swap(mNewest, frame);
    // Three publishes before one Take() count two drops.
    if (mFreshFlag) {
        ++mDropped;
    }
    mFreshFlag = true;
    ++mPublished;
}

bool FrameSlot::Take(RgbaImage& into)
{
    std::lock_guard lock(mMutex);
    if (!mFreshFlag) {
        return false;
    }
    std::swap(mNewest, into);
    mFreshFlag = false;
    return true;
}

void FrameSlot::Clear()
{
    std::lock_guard lock(mMutex);
    mFreshFlag = false;
}

int64_t FrameSlot::PublishedCount() const
{
    std::lock_guard lock(mMutex);
    return mPublished;
}

int64_t FrameSlot::DroppedCount() const
{
    std::lock_guard lock(mMutex);
    return mDropped;
}

} // namespace kwo::platform
