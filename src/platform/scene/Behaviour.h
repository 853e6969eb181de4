// The base to derive components from, CRTP style:
//   class Blinker : public Behaviour<Blinker> { ... };
//   class FancyButton : public Behaviour<FancyButton, ButtonBase> { ... };
// It gives the type Clone() and VisitRefs() from the scene fields it
// declares with KWO_SCENE_FIELDS (SceneFields.h) — a type that declares none
// is copied by its copy constructor and must hold no Ref — and a static
// message table filled once by an optional
//   static void RegisterMessages(MessageTable<Blinker>& t);
// A message the type has no handler for is passed on to the base type's
// table, and ignored when none has one. RegisterMessages must be public (or
// Behaviour a friend), else the type silently has no handlers.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/MessageTable.h"
#include "platform/scene/SceneFields.h"

#include <type_traits>

namespace kwo::platform {

template <class T, class Base = Component> class Behaviour : public Base {
public:
    using Base::Base;

    std::unique_ptr<Component> Clone() const override
    {
        const T& self = static_cast<const T&>(*this);
        if constexpr (std::is_default_constructible_v<T>) {
            if (!RefsDeclared())
                return nullptr;
        }
        if constexpr (kHasSceneFields<T> && std::is_default_constructible_v<T>) {
            // A fresh object takes the declared fields; everything else (a
            // scheduler, connections, runtime state) is as a new one has it.
            auto copy = std::make_unique<T>();
            copy->CopyComponentState(self);
            std::apply([&](const auto&... field) { ((*copy.*(field.member) = self.*(field.member)), ...); },
                AllSceneFields<T>());
            return copy;
        } else if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(self);
        } else {
            return nullptr;
        }
    }

    void VisitRefs(RefVisitor& v) override
    {
        if constexpr (kHasSceneFields<T>)
            ForEachSceneField(static_cast<T&>(*this),
                [&](std::string_view, auto& field) { detail::VisitFieldRefs(v, field); });
        else
            Base::VisitRefs(v);
    }

    bool DispatchMessage(std::string_view name, const std::any& arg) override
    {
        if (Messages().Dispatch(static_cast<T&>(*this), name, arg))
            return true;
        if constexpr (!std::is_same_v<Base, Component>)
            return Base::DispatchMessage(name, arg);
        return false;
    }

    uint8_t FramePasses() const override
    {
        // A pass counts when T or a base below Component declares its
        // handler: the handler's pointer type then names that class.
        // (A handler T keeps private is a compile error here, not a pass
        // silently skipped.)
        constexpr auto declares
            = [](auto handler) { return !std::is_same_v<decltype(handler), void (Component::*)()>; };
        return static_cast<uint8_t>((declares(&T::FixedUpdate) ? kPassFixedUpdate : 0)
            | (declares(&T::Update) ? kPassUpdate : 0) | (declares(&T::LateUpdate) ? kPassLateUpdate : 0)
            | (declares(&T::OnRenderObject) ? kPassRenderObject : 0));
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
    detail::CastTable* Casts() const override
    {
        static detail::CastTable table;
        return &table;
    }

    Behaviour() = default;
    Behaviour(const Behaviour&) = default;

private:
    // Once per type, on its first copy: every Ref member a new T has is
    // declared, as a scene field or as runtime state.
    static bool RefsDeclared()
    {
        static const bool ok = [] {
            std::vector<const void*> seen;
            const std::unique_ptr<T> probe = ConstructProbed<T>(seen);
            return detail::AllRefsDeclared(*probe, seen);
        }();
        return ok;
    }
};

} // namespace kwo::platform
