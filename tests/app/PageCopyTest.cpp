#include "AppHarness.h"

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace kwo::test {
namespace {

using platform::Component;
using platform::GameObject;
using ObjRef = platform::Ref<GameObject>;

bool IsWithin(const GameObject* go, const GameObject& root)
{
    for (; go; go = go->Parent())
        if (go == &root)
            return true;
    return false;
}

// Notes every Ref of a copied component that still points into the
// template it was copied from.
class IntoTemplate : public platform::RefVisitor {
public:
    explicit IntoTemplate(const GameObject& tmpl)
        : mTemplate(tmpl)
    {
    }
    std::vector<std::string> found;
    const Component* owner = nullptr;
    size_t visited = 0;

protected:
    void Visit(platform::RefBase& ref) override
    {
        ++visited;
        platform::Object* target = ref.Resolve();
        const GameObject* go = dynamic_cast<const GameObject*>(target);
        if (const auto* c = dynamic_cast<const Component*>(target))
            go = &c->GetGameObject();
        if (go && IsWithin(go, mTemplate))
            found.push_back(std::string(typeid(*owner).name()) + " on " + owner->GetGameObject().Path()
                + " -> " + go->Path());
    }

private:
    const GameObject& mTemplate;
};

void CollectComponents(const GameObject& go, std::vector<Component*>& out)
{
    for (Component* c : go.AllComponents())
        out.push_back(c);
    for (platform::Transform* child : go.GetTransform().Children())
        CollectComponents(child->GetGameObject(), out);
}

// Each page the switcher copies: no scene field of any component of the
// copy may still point into the template (the copy's error label, button or
// field must be its own), whatever fields the page scripts declare.
TEST(PageCopyTest, EveryPageCopyPointsOnlyAtItsOwnPartsOrOutsideThePage)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    platform::Scene::Scope current(app.H().GetScene());
    const ObjRef parent = GameObject::Create("Copies");
    for (const ObjRef& page : app.Scene().Pages()) {
        ASSERT_TRUE(page);
        SCOPED_TRACE(page->Name());
        const ObjRef copy = platform::Instantiate(page, parent);
        ASSERT_TRUE(copy);
        std::vector<Component*> original;
        std::vector<Component*> copied;
        CollectComponents(*page, original);
        CollectComponents(*copy, copied);
        EXPECT_EQ(copied.size(), original.size()) << "every component of the page is copied";
        IntoTemplate check(*page);
        for (Component* c : copied) {
            check.owner = c;
            c->VisitRefs(check);
        }
        // Every page wires its controls through scene fields; none seen
        // means the fields are not visited at all.
        EXPECT_GT(check.visited, 0u);
        for (const std::string& f : check.found)
            ADD_FAILURE() << f;
    }
}

} // namespace
} // namespace kwo::test
