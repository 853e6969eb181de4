// The per-type table of message handlers: message name -> member function.
// A component type fills it once, in
//   static void RegisterMessages(MessageTable<Foo>& t)
//   { t.Add(msg::OnButton, &Foo::OnButton); }
// Handlers take no argument, the raw `const std::any&`, or one typed
// argument; a typed handler ignores (and logs) a message whose argument has
// another type, so a wrong sender cannot crash the receiver.
#pragma once

#include "platform/base/Log.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kwo::platform {

template <class T> class MessageTable {
public:
    using Handler = std::function<void(T&, const std::any&)>;

    void Add(std::string_view name, void (T::*fn)())
    {
        Put(name, [fn](T& self, const std::any&) { (self.*fn)(); });
    }
    void Add(std::string_view name, void (T::*fn)(const std::any&))
    {
        Put(name, [fn](T& self, const std::any& arg) { (self.*fn)(arg); });
    }
    template <class A>
    requires(!std::is_same_v<std::decay_t<A>, std::any>) void Add(std::string_view name, void (T::*fn)(A))
    {
        using Arg = std::decay_t<A>;
        std::string label(name);
        Put(name, [fn, label](T& self, const std::any& arg) {
            if (const Arg* value = std::any_cast<Arg>(&arg)) {
                (self.*fn)(*value);
                return;
            }
            Log::Warning("message " + label + ": argument of unexpected type ignored");
        });
    }

    // True when the type has a handler of that name (and it was called).
    bool Dispatch(T& self, std::string_view name, const std::any& arg) const
    {
        for (const auto& [n, h] : mHandlers)
            if (n == name) {
                h(self, arg);
                return true;
            }
        return false;
    }
    bool Has(std::string_view name) const
    {
        for (const auto& e : mHandlers)
            if (e.first == name)
                return true;
        return false;
    }

private:
    void Put(std::string_view name, Handler h)
    {
        for (auto& e : mHandlers)
            if (e.first == name) {
                e.second = std::move(h);
                return;
            }
        mHandlers.emplace_back(std::string(name), std::move(h));
    }
    std::vector<std::pair<std::string, Handler>> mHandlers;
};

} // namespace kwo::platform
