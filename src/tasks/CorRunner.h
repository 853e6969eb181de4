// One execution of a task body: a C++20 coroutine the scheduler advances to
// its next yield.
//
// A body function returns CorRunner and yields one of four kinds of value:
//   co_yield nullptr;                                   // wait for the next NORMAL tick
//   co_yield std::make_shared<YIWaitForSeconds>(0.5f);  // a yield instruction
//   co_yield YIBreak(value);                            // an instruction by value
//   co_yield otherTaskHandle;                           // wait until that task ends
//   co_yield 42;                                        // any other value (kept as std::any)
// An empty yield stores nothing new and allocates nothing, so a task that
// waits frame by frame costs no heap traffic.
#pragma once

#include "tasks/IYieldInstruction.h"

#include <any>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kwo {

// The value of the last yield, already sorted into its kind so the scheduler
// never has to inspect a std::any on the hot path.
struct CorValue {
    enum class Kind : uint8_t { EMPTY, INSTRUCTION, TASK, OTHER };

    Kind kind = Kind::EMPTY;
    std::shared_ptr<IYieldInstruction> instruction;
    std::shared_ptr<CoroutineProperties> task;
    std::any other;

    void Clear() noexcept
    {
        if (kind == Kind::EMPTY)
            return;
        instruction.reset();
        task.reset();
        other.reset();
        kind = Kind::EMPTY;
    }
};

template <class T>
concept YieldInstructionValue = std::derived_from<std::remove_cvref_t<T>, IYieldInstruction>;

class CorRunner {
public:
    struct promise_type {
        // The fields a step reads come first, next to the frame's resume entry.
        std::exception_ptr mException;
        bool mResumingFlag = false;
        bool mHasAliveCheck = false;
        CorValue mValue;
        // Kept in the frame, so it travels with the handle and costs the
        // runner object nothing on the way to resume().
        std::function<bool()> mAlive;

        CorRunner get_return_object()
        {
            return CorRunner(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { mValue.Clear(); }
        void unhandled_exception() noexcept
        {
            mValue.Clear();
            mException = std::current_exception();
        }

        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            mValue.Clear();
            return {};
        }
        template <class T>
        requires std::derived_from<T, IYieldInstruction> std::suspend_always yield_value(
            std::shared_ptr<T> instruction)
        noexcept
        {
            mValue.Clear();
            if (instruction) {
                mValue.kind = CorValue::Kind::INSTRUCTION;
                mValue.instruction = std::move(instruction);
            }
            return {};
        }
        std::suspend_always yield_value(std::shared_ptr<CoroutineProperties> task) noexcept
        {
            mValue.Clear();
            if (task) {
                mValue.kind = CorValue::Kind::TASK;
                mValue.task = std::move(task);
            }
            return {};
        }
        template <YieldInstructionValue T> std::suspend_always yield_value(T&& instruction)
        {
            return yield_value(std::make_shared<std::remove_cvref_t<T>>(std::forward<T>(instruction)));
        }
        template <class T>
        requires(
            !YieldInstructionValue<T> && !std::is_null_pointer_v<std::remove_cvref_t<T>>) std::suspend_always
            yield_value(T&& value)
        {
            mValue.Clear();
            mValue.kind = CorValue::Kind::OTHER;
            mValue.other = std::forward<T>(value);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    CorRunner() = default;
    CorRunner(CorRunner&& other) noexcept
        : mHandle(std::exchange(other.mHandle, {}))
    {
    }
    CorRunner& operator=(CorRunner&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            mHandle = std::exchange(other.mHandle, {});
        }
        return *this;
    }
    CorRunner(const CorRunner&) = delete;
    CorRunner& operator=(const CorRunner&) = delete;
    ~CorRunner() { Destroy(); }

    // Runs the body to its next yield: true when it yielded, false when it
    // ran to its end (or its owner is gone). An exception of the body is
    // rethrown here. Safe against the runner object itself being moved or
    // replaced while the body runs: only the local handle is used after resume.
    // Inline: it is the heart of every scheduler step.
    bool Advance()
    {
        const Handle handle = mHandle;
        if (!handle || handle.done())
            return false;
        promise_type& promise = handle.promise();
        if (promise.mHasAliveCheck && !promise.mAlive()) {
            promise.mValue.Clear();
            return false;
        }
        {
            ResumingMark mark(promise);
            handle.resume();
        }
        if (promise.mException) [[unlikely]]
            std::rethrow_exception(std::exchange(promise.mException, nullptr));
        return !handle.done();
    }

    // The value of the last yield; EMPTY before the first one and after the end.
    const CorValue& Current() const { return mHandle ? mHandle.promise().mValue : EmptyValue(); }

    bool IsResuming() const { return mHandle && mHandle.promise().mResumingFlag; }
    bool IsDone() const { return !mHandle || mHandle.done(); }
    Handle GetHandle() const { return mHandle; }

    // A test consulted before each resume; once it fails the runner counts as
    // ended. Used by bodies bound to an owner that may be destroyed first. A
    // runner without a body has nothing to resume and keeps no test.
    void SetAliveCheck(std::function<bool()> alive)
    {
        if (!mHandle)
            return;
        promise_type& promise = mHandle.promise();
        promise.mHasAliveCheck = static_cast<bool>(alive);
        promise.mAlive = std::move(alive);
    }

private:
    // Clears the resuming mark even when the body throws out of resume().
    struct ResumingMark {
        promise_type& promise;
        explicit ResumingMark(promise_type& p)
            : promise(p)
        {
            promise.mResumingFlag = true;
        }
        ~ResumingMark() { promise.mResumingFlag = false; }
        ResumingMark(const ResumingMark&) = delete;
        ResumingMark& operator=(const ResumingMark&) = delete;
    };

    static const CorValue& EmptyValue();

    explicit CorRunner(Handle handle)
        : mHandle(handle)
    {
    }
    void Destroy() noexcept
    {
        if (mHandle)
            mHandle.destroy();
        mHandle = {};
    }

    Handle mHandle;
};

} // namespace kwo
