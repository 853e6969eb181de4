// Connects a signal to a member function of a scene object reached through a
// handle whose Get() returns the object, or null once it is destroyed (a
// scene Ref). The call is skipped for a gone object, so a listener that
// outlives its script by a frame never reaches into freed memory:
//
//   mEndEdit = ConnectTo(field->OnEndEdit(), Ref<LoginPage>(this), &LoginPage::OnEndEdit);
//
// The member may take the signal's arguments in any form they convert to
// (a std::string_view for a const std::string&).
#pragma once

#include "platform/ui/Signal.h"

namespace kwo::platform {

template <class H, class T, class... SignalArgs, class... Params>
requires requires(const H& h)
{
    {
        h.Get()
        } -> std::convertible_to<T*>;
}
[[nodiscard]] Connection ConnectTo(Signal<SignalArgs...>& signal, H target, void (T::*method)(Params...))
{
    return signal.Connect([target, method](SignalArgs... args) {
        if (T* self = target.Get())
            (self->*method)(args...);
    });
}

} // namespace kwo::platform
