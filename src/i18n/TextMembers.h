// The registration through which component types expose their translatable
// text members to the localization service, which has no reflection to
// find them and knows no screen:
//
//   TextMembers::Property<platform::Text>("text",
//       [](const platform::Text& t) { return t.GetText(); },
//       [](platform::Text& t, std::string s) { t.SetText(std::move(s)); });
//   TextMembers::SceneFields<HintScript>();   // its declared std::string and
//                                            // std::vector<std::string> fields
//
// A type registers once (again is a no-op per member name); the service
// then walks a component's members of every registered type it is (its own
// class or a base), properties first, then text fields, then text arrays.
// The platform's Text label is registered by the service itself.
// Registration is for the process and may happen from any thread.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/SceneFields.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace kwo {

class TextMembers {
public:
    enum class Kind { PROPERTY, FIELD, ARRAY };

    // One member of one type; the functions take the component as that type.
    struct Member {
        Kind kind = Kind::PROPERTY;
        std::string name;
        std::function<std::string(void*)> get;
        std::function<void(void*, std::string)> set;
        std::function<std::string*(void*)> field;
        std::function<std::vector<std::string>*(void*)> array;
    };
    struct Entry {
        void* (*cast)(platform::Component&) = nullptr;
        const void* type = nullptr;
        std::vector<std::unique_ptr<Member>> members;
    };

    template <class T, class Get, class Set> static void Property(std::string_view name, Get get, Set set)
    {
        auto member = std::make_unique<Member>();
        member->kind = Kind::PROPERTY;
        member->name = std::string(name);
        member->get = [get](void* obj) { return std::string(get(*static_cast<const T*>(obj))); };
        member->set = [set](void* obj, std::string text) { set(*static_cast<T*>(obj), std::move(text)); };
        Add(EntryFor<T>(), std::move(member));
    }

    template <class T> static void Field(std::string_view name, std::string T::*field)
    {
        auto member = std::make_unique<Member>();
        member->kind = Kind::FIELD;
        member->name = std::string(name);
        member->field = [field](void* obj) { return &(static_cast<T*>(obj)->*field); };
        Add(EntryFor<T>(), std::move(member));
    }

    template <class T> static void Array(std::string_view name, std::vector<std::string> T::*array)
    {
        auto member = std::make_unique<Member>();
        member->kind = Kind::ARRAY;
        member->name = std::string(name);
        member->array = [array](void* obj) { return &(static_cast<T*>(obj)->*array); };
        Add(EntryFor<T>(), std::move(member));
    }

    // Every declared scene field of T that is a text or a text array.
    template <class T> static void SceneFields()
    {
        std::apply([](const auto&... f) { (AddSceneField<T>(f), ...); }, platform::AllSceneFields<T>());
    }

    // f(member, object) for every registered member of c, properties first,
    // then fields, then arrays; `object` is c as the registered type.
    template <class F> static void ForEach(platform::Component& c, F&& f)
    {
        std::lock_guard lock(Mutex());
        for (Kind kind : {Kind::PROPERTY, Kind::FIELD, Kind::ARRAY})
            for (const auto& entry : Entries())
                if (void* obj = entry->cast(c))
                    for (const auto& member : entry->members)
                        if (member->kind == kind)
                            f(*member, obj);
    }

private:
    template <class T, class C, class M> static void AddSceneField(const platform::SceneField<C, M>& f)
    {
        if constexpr (std::is_same_v<M, std::string>)
            Field<T>(f.name, static_cast<std::string T::*>(f.member));
        else if constexpr (std::is_same_v<M, std::vector<std::string>>)
            Array<T>(f.name, static_cast<std::vector<std::string> T::*>(f.member));
    }

    template <class T> static Entry& EntryFor()
    {
        static const char tag = 0;
        std::lock_guard lock(Mutex());
        for (const auto& entry : Entries())
            if (entry->type == &tag)
                return *entry;
        auto entry = std::make_unique<Entry>();
        entry->type = &tag;
        entry->cast = [](platform::Component& c) -> void* { return c.As<T>(); };
        Entries().push_back(std::move(entry));
        return *Entries().back();
    }
    static void Add(Entry& entry, std::unique_ptr<Member> member);
    static std::vector<std::unique_ptr<Entry>>& Entries();
    static std::recursive_mutex& Mutex();
};

} // namespace kwo
