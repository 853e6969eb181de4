/*
 * Checks object placement, hierarchy and lookup on small trees built by hand, without a frame
 * loop. The hierarchy tests construct a Scene first and then call GameObject::Create, which is
 * given no scene; the objects still land in that one, as scene.Find shows. Values set on a parent
 * are read back through its child, so a wrong order of scale, rotation and translation shows in
 * the numbers. The Log sink and the layer names are static and outlive a test, so the tests that
 * change them reset them.
 */
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/LayerMask.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    // The tolerance is absolute and applies to each component on its own, so large coordinates
    // need a larger eps.
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesRoundTrip)
{
    // The angles are written in the form EulerAngles gives back, from 0 up to 360 (350, not -10),
    // and X stays below 90. At 90 the Y and Z turns share an axis and many triples describe one
    // rotation, so a comparison by component would not hold.
    const Vector3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {10, 200, 350}, {80, 10, 20}, {0, 0, 270}};
    for (Vector3 e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const Quaternion q = Quaternion::Euler(e);
        ExpectNear(q.EulerAngles(), e, 1e-2f);
        // Rotating by the angles must agree with rotating by the quaternion.
        const Quaternion again = Quaternion::Euler(q.EulerAngles());
        ExpectNear(again * Vector3{1, 2, 3}, q * Vector3{1, 2, 3}, 1e-3f);
    }
    // Z first, then X, then Y: a 90 degree turn about Y maps +X to -Z.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Right(), {0, 0, -1});
}

TEST(Transform, WorldAndLocalValuesFollowTheParentChain)
{
    Scene scene;
    auto parent = GameObject::Create("P");
    auto child = GameObject::Create("C", parent);
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Quaternion::Euler(0, 0, 90));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), the turn about Z makes
    // it (0,2,0), and the parent's position adds 10 on X.
    ExpectNear(c.Position(), {10, 2, 0});
    // A change up the chain shows in the child's world values at once.
    p.SetLocalPosition({0, 0, 0});
    ExpectNear(c.Position(), {0, 2, 0});
    p.SetLocalPosition({10, 0, 0});
    ExpectNear(c.Position(), {10, 2, 0});
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(p.InverseTransformPoint(c.Position()), {1, 0, 0});
    c.SetPosition({10, -4, 0});
    // The way back: (10,-4,0) less the parent's (10,0,0) is (0,-4,0), turned by -90 degrees
    // (-4,0,0), halved (-2,0,0).
    ExpectNear(c.LocalPosition(), {-2, 0, 0});

    // Reparenting keeps the world placement by default, local values on request.
    c.SetParent(nullptr);
    ExpectNear(c.Position(), {10, -4, 0});
    ExpectNear(c.LossyScale(), {2, 2, 2});
    c.SetParent(&p, false);
    // As a root the object had its world position as local position. With false those numbers are
    // kept and now count in the parent's space, so it moves in the world.
    ExpectNear(c.LocalPosition(), {10, -4, 0});
}

TEST(Transform, RefusesCyclesAndKeepsChildOrder)
{
    Scene scene;
    // The two SetParent calls below are refused; this sink swallows what they log.
    Log::SetSink([](LogLevel, std::string_view) {});
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B", a);
    auto c = GameObject::Create("C", b);
    EXPECT_FALSE(a->GetTransform().SetParent(&c->GetTransform()));
    EXPECT_FALSE(a->GetTransform().SetParent(&a->GetTransform()));
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    Log::SetSink({});

    auto d = GameObject::Create("D", a);
    auto e = GameObject::Create("E", a);
    // The children are B, D, E here; moving E to 0 shifts the others back to give E, B, D. Index 3
    // is past the end and reads as null.
    e->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(a->GetTransform().GetChild(0), &e->GetTransform());
    EXPECT_EQ(a->GetTransform().GetChild(1), &b->GetTransform());
    EXPECT_EQ(a->GetTransform().GetChild(2), &d->GetTransform());
    EXPECT_EQ(a->GetTransform().GetChild(3), nullptr);
    EXPECT_EQ(d->GetTransform().GetSiblingIndex(), 2);
}

TEST(Transform, FindByNameAndPath)
{
    Scene scene;
    auto canvas = GameObject::Create("Canvas");
    auto page = GameObject::Create("LoginPage", canvas);
    auto field = GameObject::Create("Password", page);
    page->SetActive(false);
    struct Case {
        const char* path;
        Ref<GameObject> expected;
    } cases[] = {
        {"Canvas", canvas},
        {"Canvas/LoginPage/Password", field},
        {"LoginPage/Password", field}, // not a root: found anywhere in the tree
        {"Password", field},
        {"/Canvas/LoginPage", page},
        {"/LoginPage/Password", {}}, // a leading slash starts at the roots
        {"Canvas//Password", {}},
        {"Canvas/Missing", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(scene.Find(c.path), c.expected);
    }
    EXPECT_FALSE(scene.FindActive("Password")) << "its page is inactive";
    // Dialog is a second root, made after Canvas. FindActive passes over the inactive page and
    // arrives here, while Find still stops at the field under Canvas.
    auto twin = GameObject::Create("Password", GameObject::Create("Dialog")); // active, same name
    EXPECT_EQ(scene.FindActive("Password"), twin);
    EXPECT_EQ(scene.Find("Password"), field) << "Find keeps hierarchy order";
    EXPECT_EQ(canvas->Find("LoginPage/Password"), field);
    EXPECT_EQ(canvas->Find("Password"), Ref<GameObject>()) << "GameObject::Find is a relative path";
    EXPECT_EQ(field->Path(), "Canvas/LoginPage/Password");

    // By name at any depth: the first in depth-first child order, inactive
    // ones included, never the object itself.
    auto later = GameObject::Create("Password", canvas);
    EXPECT_EQ(canvas->FindDescendant("Password"), field) << "the page's field comes before the later child";
    EXPECT_EQ(page->FindDescendant("LoginPage"), Ref<GameObject>());
    Destroy(field);
    // Destroy defers the removal and the flush carries it out, so the next search passes on to the
    // later child.
    scene.FlushDestroyed();
    EXPECT_EQ(canvas->FindDescendant("Password"), later);
}

TEST(LayerMask, NamesAndMasks)
{
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
    LayerMask::SetLayerName(9, "Buttons");
    // A name without a layer adds no bit: 512 for layer 9 and 4 for layer 2 make 516.
    EXPECT_EQ(LayerMask::GetMask({"Buttons", "Ignore Raycast", "Nope"}), (1 << 9) | (1 << 2));
    LayerMask::SetLayerName(31, "Top");
    // Bit 31 is the sign bit of int, so this mask is negative; test it against zero with !=, not
    // with >.
    EXPECT_EQ(LayerMask::GetMask({"Top"}), static_cast<int>(1u << 31));
    LayerMask::Reset();
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
}

} // namespace
} // namespace kwo::platform
