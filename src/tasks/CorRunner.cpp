#include "tasks/CorRunner.h"

namespace kwo {

namespace {
const CorValue& EmptyValue()
{
    static const CorValue empty;
    return empty;
}

// Clears the resuming mark even when the body throws out of resume().
struct ResumingMark {
    CorRunner::promise_type& promise;
    explicit ResumingMark(CorRunner::promise_type& p)
        : promise(p)
    {
        promise.mResumingFlag = true;
    }
    ~ResumingMark() { promise.mResumingFlag = false; }
};
} // namespace

bool CorRunner::Advance()
{
    Handle handle = mHandle;
    if (!handle || handle.done())
        return false;
    if (mAlive && !mAlive()) {
        handle.promise().mValue.Clear();
        return false;
    }
    promise_type& promise = handle.promise();
    {
        ResumingMark mark(promise);
        handle.resume();
    }
    if (promise.mException)
        std::rethrow_exception(std::exchange(promise.mException, nullptr));
    return !handle.done();
}

const CorValue& CorRunner::Current() const
{
    if (!mHandle)
        return EmptyValue();
    return mHandle.promise().mValue;
}

} // namespace kwo
