// The base to derive components from, CRTP style:
//   class Blinker : public Behaviour<Blinker> { ... };
//   class FancyButton : public Behaviour<FancyButton, ButtonBase> { ... };
// It gives the type Clone() through its copy constructor and a static
// message table filled once by an optional
//   static void RegisterMessages(MessageTable<Blinker>& t);
// A message the type has no handler for is passed on to the base type's
// table, and ignored when none has one. RegisterMessages must be public (or
// Behaviour a friend), else the type silently has no handlers.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/MessageTable.h"

#include <type_traits>

namespace kwo::platform {

template <class T, class Base = Component> class Behaviour : public Base {
public:
    using Base::Base;

    std::unique_ptr<Component> Clone() const override
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return std::make_unique<T>(static_cast<const T&>(*this));
        else
            return nullptr;
    }

    bool DispatchMessage(std::string_view name, const std::any& arg) override
    {
        if (Messages().Dispatch(static_cast<T&>(*this), name, arg))
            return true;
        if constexpr (!std::is_same_v<Base, Component>)
            return Base::DispatchMessage(name, arg);
        return false;
    }

    static const MessageTable<T>& Messages()
    {
        static const MessageTable<T> table = [] {
            MessageTable<T> t;
            if constexpr (requires(MessageTable<T> & m) { T::RegisterMessages(m); })
                T::RegisterMessages(t);
            return t;
        }();
        return table;
    }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour&) = default;
};

} // namespace kwo::platform
