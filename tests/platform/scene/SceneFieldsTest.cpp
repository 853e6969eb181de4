#include "platform/scene/SceneFields.h"
#include "platform/base/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwo::platform::test {
namespace {

class Marker : public Behaviour<Marker> { };

// A base that declares fields of its own, as the controls' common base does.
class PanelBase : public Component {
public:
    Ref<Marker> Frame;
    int Padding = 0;
    KWO_SCENE_FIELDS(PanelBase, Component, Frame, Padding)

protected:
    PanelBase() = default;
};

// Every kind of field a page script holds: refs to objects and components,
// a vector of refs, values inside a vector that carry refs of their own,
// plain values, and runtime state that a copy must not take over.
class Panel : public Behaviour<Panel, PanelBase> {
public:
    struct Target {
        Ref<GameObject> object;
        std::string message;
        void VisitRefs(RefVisitor& v) { v(object); }
    };

    Ref<GameObject> Body;
    Ref<Marker> Title;
    std::vector<Ref<GameObject>> Rows;
    std::vector<Target> Targets;
    std::string Caption;
    KWO_SCENE_FIELDS(Panel, PanelBase, Body, Title, Rows, Targets, Caption)
    KWO_STATE_REFS(Panel, mLastTapped)

    Ref<GameObject> mLastTapped;
    int mTaps = 0;
};

struct PanelFixture {
    Scene scene;
    Scene::Scope current{scene};
    Ref<GameObject> outside = GameObject::Create("Outside");
    Ref<GameObject> root = GameObject::Create("Panel");
    Ref<GameObject> body = GameObject::Create("Body", root);
    Ref<GameObject> title = GameObject::Create("Title", body);
    Ref<GameObject> frame = GameObject::Create("Frame", root);
    Panel* panel = nullptr;

    PanelFixture()
    {
        panel = root->AddComponent<Panel>();
        panel->Body = body;
        panel->Title = title->AddComponent<Marker>();
        panel->Frame = frame->AddComponent<Marker>();
        panel->Padding = 12;
        panel->Rows = {title, outside, body};
        panel->Targets = {{title, "OnTitle"}, {outside, "OnOutside"}};
        panel->Caption = "Geräte";
        panel->mLastTapped = title;
        panel->mTaps = 3;
    }
};

// The object a Ref points at, or that of the component it points at.
GameObject* ObjectOf(const RefBase& ref)
{
    Object* target = ref.Resolve();
    if (auto* go = dynamic_cast<GameObject*>(target))
        return go;
    if (auto* c = dynamic_cast<Component*>(target))
        return &c->GetGameObject();
    return nullptr;
}

bool IsWithin(const GameObject* go, const GameObject& root)
{
    for (; go; go = go->Parent())
        if (go == &root)
            return true;
    return false;
}

// Collects every Ref a component hands to VisitRefs.
class CollectRefs : public RefVisitor {
public:
    std::vector<RefBase> refs;

protected:
    void Visit(RefBase& ref) override { refs.push_back(ref); }
};

TEST(SceneFields, CopyRedirectsEveryDeclaredRefIntoTheCopyAndKeepsOutsideOnes)
{
    PanelFixture f;
    Ref<GameObject> copy = Instantiate(f.root);
    ASSERT_TRUE(copy);
    Panel* p = copy->GetComponent<Panel>();
    ASSERT_NE(p, nullptr);

    // Walks the declaration itself, so a field added to it is checked too:
    // a Ref into the original tree must point at the same place in the
    // copy, a Ref outside it must stay.
    CollectRefs original;
    CollectRefs copied;
    f.panel->VisitRefs(original);
    p->VisitRefs(copied);
    ASSERT_EQ(original.refs.size(), copied.refs.size());
    ASSERT_EQ(original.refs.size(), 8u) << "Frame, Body, Title, three rows, two targets";
    for (size_t i = 0; i < original.refs.size(); ++i) {
        SCOPED_TRACE(i);
        const GameObject* was = ObjectOf(original.refs[i]);
        const GameObject* now = ObjectOf(copied.refs[i]);
        ASSERT_NE(was, nullptr);
        ASSERT_NE(now, nullptr);
        if (IsWithin(was, *f.root)) {
            EXPECT_TRUE(IsWithin(now, *copy)) << was->Path() << " still points into the original";
            EXPECT_EQ(now->Name(), was->Name());
            EXPECT_EQ(typeid(*copied.refs[i].Resolve()), typeid(*original.refs[i].Resolve()));
        } else {
            EXPECT_EQ(now, was) << "a reference outside the copied tree stays";
        }
    }
    EXPECT_EQ(p->Targets[0].message, "OnTitle");
    EXPECT_EQ(p->Caption, "Geräte");
    EXPECT_EQ(p->Padding, 12) << "the base's value field is copied as well";
    EXPECT_FALSE(p->mLastTapped) << "runtime state starts empty in the copy";
    EXPECT_EQ(p->mTaps, 0);
    EXPECT_EQ(f.panel->Title.Get(), f.title->GetComponent<Marker>()) << "the original is untouched";
}

TEST(SceneFields, FieldsAreListedWithTheirNamesBaseFirst)
{
    PanelFixture f;
    std::vector<std::string> names;
    ForEachSceneField(*f.panel, [&](std::string_view name, auto&) { names.emplace_back(name); });
    EXPECT_EQ(
        names, (std::vector<std::string>{"Frame", "Padding", "Body", "Title", "Rows", "Targets", "Caption"}));
}

// A Ref member left out of both lists: the copy would keep pointing into
// the original tree, so the first copy of the type stops the program in a
// development build instead of leaving it to a test that happens to look.
class Forgetful : public Behaviour<Forgetful> {
public:
    Ref<GameObject> Declared;
    Ref<GameObject> Forgotten;
    KWO_SCENE_FIELDS(Forgetful, Component, Declared)
};

// The same mistake in a type that declares nothing at all.
class Undeclared : public Behaviour<Undeclared> {
public:
    int Count = 0;
    Ref<GameObject> Target;
};

TEST(SceneFieldsDeathTest, FirstCopyOfATypeWithAnUndeclaredRefStops)
{
    if (!IsDevelopmentBuild())
        GTEST_SKIP() << "release builds leave such a component out of the copy instead";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto copyOne = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        Scene scene;
        Scene::Scope current(scene);
        Ref<GameObject> go = GameObject::Create("Row");
        go->AddComponent<T>();
        (void)Instantiate(go);
    };
    EXPECT_DEATH(copyOne(static_cast<Forgetful*>(nullptr)), "Forgetful has a Ref member at byte");
    EXPECT_DEATH(copyOne(static_cast<Undeclared*>(nullptr)), "Undeclared has a Ref member at byte");
}

} // namespace
} // namespace kwo::platform::test
