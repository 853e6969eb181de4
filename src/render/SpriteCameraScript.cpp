/*
 * Fits the camera's viewport, orthographic size and, in dual mode, height position to the screen.
 * Init does the whole layout; Start calls it once and Update again when the screen's width or
 * height has changed. With AutoDualModeFlag, Awake must save the rotation settings before it opens
 * them all, since OnDestroy puts the saved ones back.
 */
#include "render/SpriteCameraScript.h"

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

namespace kwo {

using namespace platform;

void SpriteCameraScript::Awake()
{
    if (!AutoDualModeFlag)
        return;
    mMemAutorotateToLandscapeLeft = Screen::AutorotateToLandscapeLeft();
    mMemAutorotateToLandscapeRight = Screen::AutorotateToLandscapeRight();
    mMemAutorotateToPortrait = Screen::AutorotateToPortrait();
    mMemAutorotateToPortraitUpsideDown = Screen::AutorotateToPortraitUpsideDown();
    mMemOrientation = Screen::Orientation();
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
    Screen::SetAutorotateToPortrait(true);
    Screen::SetAutorotateToPortraitUpsideDown(true);
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    msMemAutorotateSettingsInstance = Ref<SpriteCameraScript>(this);
}

void SpriteCameraScript::Start()
{
    mPortraitScreenFlag = Screen::Width() < Screen::Height();
    // Remembered so that the first Update does not repeat the layout for an unchanged size.
    mMemScreenWidth = Screen::Width();
    mMemScreenHeight = Screen::Height();
    Init();
}

void SpriteCameraScript::Update()
{
    mPortraitScreenFlag = Screen::Width() < Screen::Height();
    if (Screen::Width() == mMemScreenWidth && Screen::Height() == mMemScreenHeight)
        return;
    mMemScreenWidth = Screen::Width();
    mMemScreenHeight = Screen::Height();
    Init();
}

void SpriteCameraScript::OnDestroy()
{
    // If another instance has registered since, the settings are left to that one.
    if (msMemAutorotateSettingsInstance.Value().Get() != this)
        return;
    Screen::SetAutorotateToLandscapeLeft(mMemAutorotateToLandscapeLeft);
    Screen::SetAutorotateToLandscapeRight(mMemAutorotateToLandscapeRight);
    Screen::SetAutorotateToPortrait(mMemAutorotateToPortrait);
    Screen::SetAutorotateToPortraitUpsideDown(mMemAutorotateToPortraitUpsideDown);
    Screen::SetOrientation(mMemOrientation);
    msMemAutorotateSettingsInstance = Ref<SpriteCameraScript>();
}

void SpriteCameraScript::Init()
{
    Camera* cam = GetGameObject().GetComponent<Camera>();
    if (!cam)
        return;
    mPortraitScreenFlag = Screen::Width() < Screen::Height();
    Transform& t = GetTransform();
    if (DefaultSettings) {
        t.SetLocalPosition({0.f, 0.f, -100.f});
        t.SetLocalRotation(Quaternion::Identity());
        t.SetLocalScale(Vector3::One());
        cam->SetViewportRect({0.f, 0.f, 1.f, 1.f});
        cam->SetCullingMask(0xFFFFFFFFu);
        cam->SetDepth(-1.f);
        cam->SetNearClipPlane(1.f);
        cam->SetFarClipPlane(1000.f);
        // Orthographic always; the field of view (34.02) has no use here.
    }
    if (AutomaticScreenHeightFlag)
        ScreenHeight = static_cast<float>(Screen::Height());
    if (!AutoDualModeFlag) {
        // Without dual mode one design height serves both layouts, so the portrait height set in
        // the scene is overwritten.
        PortraitScreenHeight = ScreenHeight;
        if (!PortraitModeFlag) {
            // The orthographic size is half the visible height: a ScreenHeight of 800 gives 400.
            cam->SetOrthographicSize(ScreenHeight * 0.5f);
            return;
        }
        PortraitLayout(*cam);
        return;
    }
    // Gives back the full height that an earlier portrait layout may have narrowed.
    if (!mPortraitScreenFlag) {
        Rect v = cam->ViewportRect();
        v.y = 0.f;
        v.height = 1.f;
        cam->SetViewportRect(v);
        Vector3 p = t.LocalPosition();
        p.y = DualModeLandscapeYpos;
        t.SetLocalPosition(p);
        cam->SetOrthographicSize(ScreenHeight * 0.5f);
        return;
    }
    PortraitLayout(*cam);
}

void SpriteCameraScript::PortraitLayout(Camera& cam)
{
    // The share of the screen height that keeps the design's shape at full width. A design of 800
    // x 480 on a screen of 480 x 800 gives 480 * 0.6 / 800 = 0.36, a strip of 480 x 288 pixels.
    const float a = PortraitScreenHeight
        * (static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height())) / PortraitScreenWidth;
    Rect v = cam.ViewportRect();
    switch (PortraitYScreenPosition) {
    case YScreenPositionType::TOP:
        // Viewport y counts from the bottom: with a = 0.36 the strip starts at 0.64 for TOP and at
        // 0.32 for CENTER.
        v.y = 1.f - a;
        break;
    case YScreenPositionType::CENTER:
        v.y = (1.f - a) * 0.5f;
        break;
    case YScreenPositionType::BOTTOM:
        v.y = 0.f;
        break;
    }
    v.height = a;
    cam.SetViewportRect(v);
    cam.SetOrthographicSize(PortraitScreenHeight * 0.5f);
    if (AutoDualModeFlag) {
        Vector3 p = GetTransform().LocalPosition();
        p.y = DualModePortraitYpos;
        GetTransform().SetLocalPosition(p);
    }
}

} // namespace kwo
