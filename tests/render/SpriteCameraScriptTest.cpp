/*
 * Checks how the script turns design heights and widths into its camera's orthographic size,
 * viewport and position. The fixture leaves the camera object inactive, so a test can fill in the
 * script's fields before Wake activates it and runs Start; the portrait test calls Init directly
 * instead. Screen settings are static, so they are reset before and after each test.
 */
#include "render/SpriteCameraScript.h"
#include "platform/device/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace kwo::test {
namespace {

using platform::Camera;
using platform::Screen;

class SpriteCameraScriptTest : public ::testing::Test {
protected:
    SpriteCameraScriptTest()
        : scope(scene)
    {
        Screen::Reset();
        go = platform::GameObject::Create("SpriteCamera");
        go->SetActive(false);
        cam = go->AddComponent<Camera>();
        script = go->AddComponent<SpriteCameraScript>();
    }
    ~SpriteCameraScriptTest() override { Screen::Reset(); }
    void Wake()
    {
        go->SetActive(true);
        script->Start();
    }

    // Declared before scope and go, because members die in reverse order: the object and the scope
    // are gone before the scene is.
    platform::Scene scene;
    platform::Scene::Scope scope;
    platform::Ref<platform::GameObject> go;
    Camera* cam = nullptr;
    SpriteCameraScript* script = nullptr;
};

TEST_F(SpriteCameraScriptTest, OneWorldUnitIsOnePixelOfTheDesignHeight)
{
    script->ScreenHeight = 1200.f;
    Wake();
    // The orthographic size is half the visible height: 1200 / 2 = 600. With the automatic flag
    // the screen's 1280 replaces ScreenHeight, giving 640.
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 600.f);
    script->AutomaticScreenHeightFlag = true;
    Screen::SetResolution(720, 1280);
    script->Update();
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 640.f);
}

TEST_F(SpriteCameraScriptTest, PortraitLayoutKeepsTheDesignWidthAcrossTheScreen)
{
    using Y = SpriteCameraScript::YScreenPositionType;
    struct Case {
        Y position;
        float y;
    };
    // The viewport height is 1200 / 800 * 9 / 16 = 0.84375 on a 9:16 screen. The 0.15625 left over
    // lies wholly below the view for TOP, half below for CENTER and not at all for BOTTOM.
    for (const Case& c : {Case{Y::CENTER, 0.078125f}, Case{Y::TOP, 0.15625f}, Case{Y::BOTTOM, 0.f}}) {
        SCOPED_TRACE(static_cast<int>(c.position));
        script->PortraitModeFlag = true;
        script->PortraitScreenWidth = 800.f;
        script->ScreenHeight = 1200.f;
        script->PortraitYScreenPosition = c.position;
        script->Init();
        EXPECT_FLOAT_EQ(cam->ViewportRect().height, 0.84375f);
        EXPECT_FLOAT_EQ(cam->ViewportRect().y, c.y);
        EXPECT_FLOAT_EQ(cam->OrthographicSize(), 600.f);
    }
}

TEST_F(SpriteCameraScriptTest, DualModeFollowsTheTurnAndGivesThePermissionsBack)
{
    // Both settings differ from what the script switches to, so the last two expectations can tell
    // a restored value from one left behind.
    Screen::SetAutorotateToLandscapeLeft(false);
    Screen::SetOrientation(platform::ScreenOrientation::Portrait);
    script->AutoDualModeFlag = true;
    script->ScreenHeight = 1000.f;
    script->PortraitScreenHeight = 1600.f;
    script->PortraitScreenWidth = 900.f;
    script->DualModePortraitYpos = 30.f;
    script->DualModeLandscapeYpos = -30.f;
    Wake();
    EXPECT_TRUE(Screen::AutorotateToLandscapeLeft());
    EXPECT_EQ(Screen::Orientation(), platform::ScreenOrientation::AutoRotation);
    EXPECT_TRUE(script->IsPortraitScreen());
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 800.f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().y, 30.f);

    Screen::SetResolution(1920, 1080);
    script->Update();
    EXPECT_FALSE(script->IsPortraitScreen());
    EXPECT_FLOAT_EQ(cam->ViewportRect().height, 1.f);
    EXPECT_FLOAT_EQ(cam->ViewportRect().y, 0.f);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 500.f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().y, -30.f);

    platform::DestroyImmediate(go);
    EXPECT_FALSE(Screen::AutorotateToLandscapeLeft());
    EXPECT_EQ(Screen::Orientation(), platform::ScreenOrientation::Portrait);
}

TEST_F(SpriteCameraScriptTest, DefaultSettingsPutTheCameraBeforeTheSprites)
{
    // No coordinate starts at its default, so the result shows that x and y are overwritten along
    // with z.
    go->GetTransform().SetLocalPosition({3.f, 4.f, 5.f});
    script->DefaultSettings = true;
    script->ScreenHeight = 800.f;
    Wake();
    EXPECT_EQ(go->GetTransform().LocalPosition(), (platform::Vector3{0.f, 0.f, -100.f}));
    EXPECT_FLOAT_EQ(cam->Depth(), -1.f);
    EXPECT_FLOAT_EQ(cam->NearClipPlane(), 1.f);
    EXPECT_FLOAT_EQ(cam->FarClipPlane(), 1000.f);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 400.f);
}

} // namespace
} // namespace kwo::test
