/*
 * Casts rays at box colliders and checks which object is hit, at what distance and at which
 * texture coordinate. The fixture puts a button in front of a larger panel, and its rays start at
 * z 0 and run along +z. One test works through a full hit result, a table varies layer mask, range
 * and switched-off parts, and the last turns a box about z.
 */
#include "platform/scene/Physics.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

// Two flat touch areas one behind the other, as buttons on a page over a
// background panel; the camera looks along +z.
struct Fixture {
    Scene scene;
    // Makes scene the current one before the initializers below create objects, so both members
    // have to stay above the handles.
    Scene::Scope current{scene};
    Ref<GameObject> panel = GameObject::Create("Panel");
    Ref<GameObject> button = GameObject::Create("Button", panel);
    BoxCollider* panelBox = panel->AddComponent<BoxCollider>();
    BoxCollider* buttonBox = button->AddComponent<BoxCollider>();
    Fixture()
    {
        panel->GetTransform().SetLocalPosition({0, 0, 10});
        panel->GetTransform().SetLocalScale({8, 4, 1});
        // Zero depth makes the box a flat plate, which a ray meeting its face must still hit.
        panelBox->SetSize({1, 1, 0});
        // Local values are scaled by the panel: x is 0.25 * 8 = 2 and z is 10 - 0.5 = 9.5. In
        // world units the button covers x 1 to 3 and y -1 to 1.
        button->GetTransform().SetLocalPosition({0.25f, 0, -0.5f}); // 2 units right, 0.5 in front
        button->GetTransform().SetLocalScale({0.25f, 0.5f, 1}); // 2 x 2 world units
        buttonBox->SetSize({1, 1, 0});
        button->SetLayer(5);
    }
    static Ray At(float x, float y) { return Ray({x, y, 0}, {0, 0, 1}); }
};

TEST(Physics, NearestHitWithPointDistanceAndTextureCoordinate)
{
    Fixture f;
    // Inside the button's area x 2.5 is (2.5 - 1) / 2 = 0.75 of the way across, and y -0.5 is
    // (-0.5 + 1) / 2 = 0.25 of the way up.
    auto hit = Physics::Raycast(Fixture::At(2.5f, -0.5f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, f.button);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.y, 0.25f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);

    // A point left of the button, over the panel alone. From the panel's top left corner at (-4,
    // 2) it is 0.8 of 8 across and 0.4 of 4 down, hence 0.1 and 1 - 0.1 = 0.9.
    auto panelHit = Physics::Raycast(Fixture::At(-4.f + 0.8f, 2.f - 0.4f));
    ASSERT_TRUE(panelHit);
    EXPECT_EQ(panelHit->gameObject, f.panel);
    EXPECT_NEAR(panelHit->textureCoord.x, 0.1f, 1e-4f);
    EXPECT_NEAR(panelHit->textureCoord.y, 0.9f, 1e-4f);
}

TEST(Physics, MaskDistanceAndSwitchedOffCollidersAreRespected)
{
    Fixture f;
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        float maxDistance;
        int mask;
        const char* expected; // object name, or null for no hit
    } cases[] = {
        {"all", [](Fixture&) {}, Physics::kInfinity, Physics::kAllLayers, "Button"},
        {"mask without layer 5", [](Fixture&) {}, Physics::kInfinity, ~(1 << 5), "Panel"},
        {"collider switched off", [](Fixture& x) { x.buttonBox->SetEnabled(false); }, Physics::kInfinity, -1,
            "Panel"},
        {"object inactive", [](Fixture& x) { x.button->SetActive(false); }, Physics::kInfinity, -1, "Panel"},
        {"too short", [](Fixture&) {}, 9.f, -1, nullptr},
        {"beside everything", [](Fixture&) {}, Physics::kInfinity, -1, nullptr},
    };
    // The usual ray crosses both areas, so taking the button out must reveal the panel, while a
    // range of 9 ends short of both planes, at 9.5 and 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each row, since setup may switch parts off and that must not reach
        // the next row.
        Fixture g;
        c.setup(g);
        const Ray ray
            = std::string(c.name) == "beside everything" ? Fixture::At(50, 0) : Fixture::At(2.5f, 0);
        auto hit = Physics::Raycast(ray, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->Name(), c.expected);
    }
    EXPECT_EQ(Physics::RaycastAll(Fixture::At(2.5f, 0)).size(), 2u);
}

TEST(Physics, RotatedBoxIsHitInItsOwnSpace)
{
    Scene scene;
    auto go = GameObject::Create("Turned");
    go->GetTransform().SetLocalPosition({0, 0, 5});
    go->GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, 45));
    // A bar 4 long and 0.2 thick, lying along the x = y diagonal after the turn. (1, 1) is about
    // 1.41 from the centre along the bar, within its half length of 2; (1, -1) is as far off
    // across it, beyond the half thickness of 0.1. The bar's upright bounding box reaches about
    // 1.48 each way and would take in both points.
    go->AddComponent<BoxCollider>()->SetSize({4, 0.2f, 1});
    EXPECT_TRUE(Physics::Raycast(Ray({1, 1, 0}, {0, 0, 1})));
    EXPECT_FALSE(Physics::Raycast(Ray({1, -1, 0}, {0, 0, 1})));
}

} // namespace
} // namespace kwo::platform
