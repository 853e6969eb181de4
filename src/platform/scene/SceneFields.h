// The scene fields of a component, declared once next to the members:
//
//   class Blinker : public Behaviour<Blinker> {
//   public:
//       Ref<Image> Lamp;
//       float Period = 1.f;
//       KWO_SCENE_FIELDS(Blinker, Component, Lamp, Period)
//       KWO_STATE_REFS(Blinker, mLastHit)
//   private:
//       Ref<GameObject> mLastHit;      // runtime state: a copy starts empty
//   };
//
// The lists may stand in any section. The second argument is the nearest
// base whose fields come first (Component when there is none). From this one list Behaviour<T> makes the copy
// of Instantiate (a default-constructed T that takes every declared field, so state such as a scheduler or a
// connection is fresh) and VisitRefs (every Ref among the fields, also inside vectors and inside members that
// have a VisitRefs of their own), and ForEachSceneField hands the fields with their names to any later
// visitor.
//
// A Ref member that is in neither list would be copied as empty or,
// worse, left pointing into the original tree; the first copy of each type
// therefore looks at every Ref the constructor made inside the object and
// stops (in development builds) at one that is not declared.
#pragma once

#include "platform/scene/Ref.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kwo::platform {

class Component;

template <class C, class M> struct SceneField {
    std::string_view name;
    M C::*member;
};
template <class C, class M> SceneField(std::string_view, M C::*) -> SceneField<C, M>;

// Reaches the lists whatever section of the class they are declared in
// (every declaring class befriends it).
struct SceneFieldsAccess {
    template <class T> static constexpr auto Fields()
    {
        if constexpr (requires { T::SceneFields(); })
            return T::SceneFields();
        else
            return std::tuple<>{};
    }
    template <class T> static constexpr auto State()
    {
        if constexpr (requires { T::StateRefs(); })
            return T::StateRefs();
        else
            return std::tuple<>{};
    }
};

// Every declared field of T, its bases' first; empty when none declares.
template <class T> constexpr auto AllSceneFields()
{
    return SceneFieldsAccess::Fields<T>();
}
template <class T> constexpr auto AllStateRefs()
{
    return SceneFieldsAccess::State<T>();
}
template <class T>
inline constexpr bool kHasSceneFields = std::tuple_size_v<decltype(AllSceneFields<T>())> > 0;

// f(name, field&) for every declared field of obj, in declaration order.
template <class T, class F> void ForEachSceneField(T& obj, F&& f)
{
    std::apply([&](const auto&... field) { (f(field.name, obj.*(field.member)), ...); }, AllSceneFields<T>());
}

namespace detail {

template <class> inline constexpr bool kIsRef = false;
template <class U> inline constexpr bool kIsRef<Ref<U>> = true;
template <class> inline constexpr bool kIsVector = false;
template <class U, class A> inline constexpr bool kIsVector<std::vector<U, A>> = true;

// The Refs inside one field value: a Ref, a vector of anything that holds
// Refs, or a value type that lists its own with VisitRefs(RefVisitor&).
template <class V> void VisitFieldRefs(RefVisitor& v, V& value)
{
    if constexpr (kIsRef<V>)
        v(value);
    else if constexpr (kIsVector<V>) {
        for (auto& element : value)
            VisitFieldRefs(v, element);
    } else if constexpr (requires { value.VisitRefs(v); })
        value.VisitRefs(v);
}

// Byte ranges of the declared members of one object.
template <class T>
void AddFieldRanges(const T& obj, auto fields, std::vector<std::pair<const std::byte*, size_t>>& out)
{
    std::apply(
        [&](const auto&... field) {
            (out.emplace_back(
                 reinterpret_cast<const std::byte*>(&(obj.*(field.member))), sizeof(obj.*(field.member))),
                ...);
        },
        fields);
}

// Checks that every Ref the probe saw inside `obj` lies in a declared
// field; reports the first one that does not.
void ReportUndeclaredRef(const char* typeName, size_t offset);
template <class T> bool AllRefsDeclared(const T& obj, const std::vector<const void*>& seen)
{
    std::vector<std::pair<const std::byte*, size_t>> ranges;
    AddFieldRanges(obj, AllSceneFields<T>(), ranges);
    AddFieldRanges(obj, AllStateRefs<T>(), ranges);
    const auto* base = reinterpret_cast<const std::byte*>(&obj);
    for (const void* at : seen) {
        const auto* p = static_cast<const std::byte*>(at);
        bool declared = false;
        for (const auto& [begin, size] : ranges)
            declared = declared || (p >= begin && p < begin + size);
        if (!declared) {
            ReportUndeclaredRef(typeid(T).name(), static_cast<size_t>(p - base));
            return false;
        }
    }
    return true;
}

} // namespace detail

// Constructs a T in fresh storage while noting every Ref made inside it.
template <class T> std::unique_ptr<T> ConstructProbed(std::vector<const void*>& seen)
{
    void* raw = ::operator new(sizeof(T));
    RefProbe probe(raw, sizeof(T), seen);
    try {
        return std::unique_ptr<T>(new (raw) T());
    } catch (...) {
        ::operator delete(raw);
        throw;
    }
}

} // namespace kwo::platform

// KWO_SCENE_FIELDS(Self, Parent, fields...): see the top of this file.
#define KWO_SCENE_FIELDS(Self, Parent, ...)                                                                  \
    friend struct ::kwo::platform::SceneFieldsAccess;                                                        \
    static constexpr auto SceneFields()                                                                      \
    {                                                                                                        \
        static_assert(std::is_base_of_v<Parent, Self>);                                                      \
        return std::tuple_cat(::kwo::platform::AllSceneFields<Parent>(),                                     \
            std::tuple{KWO_DETAIL_FOR_EACH(KWO_DETAIL_FIELD, Self, __VA_ARGS__)});                           \
    }

// KWO_STATE_REFS(Self, members...): Refs that are runtime state, not scene
// fields; a copy starts with them empty.
#define KWO_STATE_REFS(Self, ...)                                                                            \
    friend struct ::kwo::platform::SceneFieldsAccess;                                                        \
    static constexpr auto StateRefs()                                                                        \
    {                                                                                                        \
        return std::tuple{KWO_DETAIL_FOR_EACH(KWO_DETAIL_FIELD, Self, __VA_ARGS__)};                         \
    }

#define KWO_DETAIL_FIELD(Self, name) ::kwo::platform::SceneField{#name, &Self::name},

#define KWO_DETAIL_PARENS ()
#define KWO_DETAIL_EXPAND(...)                                                                               \
    KWO_DETAIL_EXPAND3(KWO_DETAIL_EXPAND3(KWO_DETAIL_EXPAND3(KWO_DETAIL_EXPAND3(__VA_ARGS__))))
#define KWO_DETAIL_EXPAND3(...)                                                                              \
    KWO_DETAIL_EXPAND2(KWO_DETAIL_EXPAND2(KWO_DETAIL_EXPAND2(KWO_DETAIL_EXPAND2(__VA_ARGS__))))
#define KWO_DETAIL_EXPAND2(...)                                                                              \
    KWO_DETAIL_EXPAND1(KWO_DETAIL_EXPAND1(KWO_DETAIL_EXPAND1(KWO_DETAIL_EXPAND1(__VA_ARGS__))))
#define KWO_DETAIL_EXPAND1(...) __VA_ARGS__
#define KWO_DETAIL_FOR_EACH(macro, self, ...)                                                                \
    __VA_OPT__(KWO_DETAIL_EXPAND(KWO_DETAIL_FOR_EACH_STEP(macro, self, __VA_ARGS__)))
#define KWO_DETAIL_FOR_EACH_STEP(macro, self, first, ...)                                                    \
    macro(self, first) __VA_OPT__(KWO_DETAIL_FOR_EACH_AGAIN KWO_DETAIL_PARENS(macro, self, __VA_ARGS__))
#define KWO_DETAIL_FOR_EACH_AGAIN() KWO_DETAIL_FOR_EACH_STEP
