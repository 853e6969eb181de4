// A task body: a factory that makes a fresh runner for every start and
// restart of a task, always with the same bound arguments.
//
//   CoroutineBody body([] { return BlinkCoR(3); });       // free function
//   CoroutineBody body = CoroutineBody::Bind(weakSelf, &Page::LoginCoR, name);
//
// Bind() holds the owner through a weak pointer (or any handle with Get(),
// such as a scene Ref) and the runner ends without resuming once the owner is
// gone, so a task never runs on a destroyed object. Arguments are copied into
// the body once; each runner receives them by const reference, valid for as
// long as the task lives.
#pragma once

#include "tasks/CorRunner.h"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

namespace kwo {

class CoroutineBody {
public:
    using Factory = std::function<CorRunner()>;

    CoroutineBody() = default;
    CoroutineBody(std::nullptr_t) { }
    template <class F>
    requires(std::is_invocable_r_v<CorRunner, F&> && !std::is_same_v<std::remove_cvref_t<F>, CoroutineBody>)
        CoroutineBody(F factory)
        : mFactory(std::make_shared<const Factory>(std::move(factory)))
    {
    }

    explicit operator bool() const { return mFactory != nullptr; }
    CorRunner NewRunner() const { return mFactory ? (*mFactory)() : CorRunner(); }

    // Member function of an owner held by std::weak_ptr / std::shared_ptr.
    template <class T, class Fn, class... Args>
    static CoroutineBody Bind(std::weak_ptr<T> owner, Fn fn, Args... args)
    {
        return CoroutineBody([owner, fn, bound = std::make_tuple(std::move(args)...)]() -> CorRunner {
            std::shared_ptr<T> self = owner.lock();
            if (!self)
                return CorRunner();
            CorRunner runner
                = std::apply([&](const auto&... a) { return std::invoke(fn, self.get(), a...); }, bound);
            runner.SetAliveCheck([owner] { return !owner.expired(); });
            return runner;
        });
    }
    template <class T, class Fn, class... Args>
    static CoroutineBody Bind(const std::shared_ptr<T>& owner, Fn fn, Args... args)
    {
        return Bind(std::weak_ptr<T>(owner), fn, std::move(args)...);
    }
    // Member function of an owner reached through a handle whose Get()
    // returns the object or null once it is destroyed (scene references).
    template <class H, class Fn, class... Args>
    requires requires(const H& h) { h.Get(); }
    static CoroutineBody Bind(H owner, Fn fn, Args... args)
    {
        return CoroutineBody([owner, fn, bound = std::make_tuple(std::move(args)...)]() -> CorRunner {
            auto* self = owner.Get();
            if (!self)
                return CorRunner();
            CorRunner runner
                = std::apply([&](const auto&... a) { return std::invoke(fn, self, a...); }, bound);
            runner.SetAliveCheck([owner] { return owner.Get() != nullptr; });
            return runner;
        });
    }

private:
    std::shared_ptr<const Factory> mFactory;
};

} // namespace kwo
