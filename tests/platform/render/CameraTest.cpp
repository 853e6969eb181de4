/*
 * Checks the camera's conversions between world, screen and viewport points, its rays, and how the
 * main camera is chosen. The fixture gives each test a scene with one orthographic camera at z =
 * -10 and a 1080 x 1920 screen, so the expected numbers follow by hand. A screen point holds
 * pixels counted from the bottom left, and its z is the distance from the camera.
 */
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::platform {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    CameraTest()
        : scope(scene)
    {
        Camera::SetScreenSize(1080, 1920);
        go = GameObject::Create("Camera");
        go->GetTransform().SetPosition({0.f, 0.f, -10.f});
        cam = go->AddComponent<Camera>();
        cam->SetOrthographicSize(5.f);
    }
    // The scene must come before its scope, which is built from it and has to end first.
    Scene scene;
    Scene::Scope scope;
    Ref<GameObject> go;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, WorldScreenAndViewportConversions)
{
    // 5 units up to the top edge, 5 * 1080/1920 units to the side.
    const float halfW = 5.f * 1080.f / 1920.f;
    struct Case {
        Vector3 world, screen;
    };
    // Ten units fill 1920 pixels, so one unit is 192 pixels. In the last case halfW / 2 = 1.40625
    // units gives 540 + 270 = 810, and -2.5 units gives 960 - 480 = 480.
    const Case cases[] = {
        {{0, 0, 0}, {540, 960, 10}},
        {{0, 5, 0}, {540, 1920, 10}},
        {{-halfW, -5, 2}, {0, 0, 12}},
        {{halfW / 2, -2.5f, 0}, {810, 480, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    }
    ExpectNear(cam->WorldToViewportPoint({0, 5, 0}), {0.5f, 1.f, 10.f});
    ExpectNear(cam->ScreenToViewportPoint({270, 1440, 0}), {0.25f, 0.75f, 0.f});
}

TEST_F(CameraTest, ViewportRectNarrowsTheViewAndTheAspect)
{
    cam->SetViewportRect({0.5f, 0.f, 0.5f, 1.f});
    EXPECT_EQ(cam->PixelRect(), (Rect{540.f, 0.f, 540.f, 1920.f}));
    EXPECT_NEAR(cam->Aspect(), 540.f / 1920.f, 1e-6f);
    // The camera's centre is the middle of its half of the screen.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {810, 960, 10}, 0.05f);
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndFollowTheCameraTurn)
{
    const Ray r = cam->ScreenPointToRay({540, 1920, 0});
    ExpectNear(r.origin, {0.f, 5.f, -10.f + cam->NearClipPlane()});
    ExpectNear(r.direction, {0.f, 0.f, 1.f});

    // Turned a quarter about its view axis, screen up is world left.
    go->GetTransform().SetRotation(Quaternion::Euler(0.f, 0.f, 90.f));
    // The z of 10 lands on world z = 0, as the camera stands at -10.
    ExpectNear(cam->ScreenToWorldPoint({540, 1920, 10}), {-5.f, 0.f, 0.f});
    ExpectNear(cam->ScreenPointToRay({540, 960, 0}).direction, {0.f, 0.f, 1.f});
}

TEST_F(CameraTest, MainIsTheMarkedCameraElseTheLowestDepth)
{
    Ref<GameObject> other = GameObject::Create("Second");
    auto* second = other->AddComponent<Camera>();
    second->SetDepth(-1.f);
    // Holds only while the first camera's default depth is above -1.
    EXPECT_EQ(Camera::Main(), second);
    cam->SetMain(true);
    EXPECT_EQ(Camera::Main(), cam);
    // The mark goes with its object, so depth decides again.
    DestroyImmediate(go);
    EXPECT_EQ(Camera::Main(), second);
}

} // namespace
} // namespace kwo::platform
