#include "transfer/InitCamera.h"

#include "platform/camera/AppCamera.h"
#include "platform/device/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tasks/CoroutineProperties.h"
#include "tasks/YIBreak.h"
#include "tasks/YIStartCoroutine.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <numbers>

namespace kwo {

using platform::Ref;

namespace {

// Turns the preview by the camera's angle and sizes it; the picture stands
// on its side when the turn leaves it more than 30 degrees off upright or
// upside down.
void FitSprite(SpriteScript& sprite, const platform::CameraTexture& texture)
{
    if (auto* renderer = sprite.GetRenderer())
        renderer->GetMaterial().SetMainTexture(texture.Texture());
    sprite.TexWidth = texture.Width();
    sprite.TexHeight = texture.Height();

    platform::Transform& transform = sprite.GetGameObject().GetTransform();
    transform.SetRotation(transform.Rotation()
        * platform::Quaternion::AngleAxis(
            static_cast<float>(texture.VideoRotationAngle()), {0.f, 0.f, -1.f}));
    const float z = transform.EulerAngles().z;
    const bool onItsSideFlag = std::abs(std::sin(z * std::numbers::pi_v<float> / 180.f)) > 0.5f;
    const float w = static_cast<float>(onItsSideFlag ? sprite.TexHeight : sprite.TexWidth);
    const float h = static_cast<float>(onItsSideFlag ? sprite.TexWidth : sprite.TexHeight);

    sprite.LockWidthAndHeightFlag = true;
    // Without a camera looking at the sprite there is no view to fit: the
    // picture keeps its pixel size.
    const platform::Camera* main = platform::Camera::Main();
    const InitCamera::PreviewSize size
        = InitCamera::FitPreview(main ? main->OrthographicSize() : (h + 400.f) * 0.5f, w, h, onItsSideFlag);
    sprite.Width = size.mWidth;
    sprite.Height = size.mHeight;
    sprite.Apply();
}

} // namespace

InitCamera::PreviewSize InitCamera::FitPreview(float orthoSize, float w, float h, bool onItsSideFlag)
{
    if (w <= 0.f || h <= 0.f)
        return {};
    const float s = std::min(2.f * orthoSize - 400.f, h);
    if (onItsSideFlag)
        return {s, s * w / h};
    return {s * w / h, s};
}

CorRunner InitCamera::InitCoR(Ref<SpriteScript> cameraSprite)
{
    Dispose();
    platform::Application* app = platform::Application::Current();
    auto texture
        = app ? std::make_shared<platform::CameraTexture>(platform::AppCamera::Get(), *app) : nullptr;
    if (!texture || !texture->Play()) {
        co_yield YIBreak(CameraTexturePtr());
        co_return;
    }
    msCameraTexture = texture;

    while (!texture->DidUpdateThisFrame())
        co_yield nullptr;
    // Cameras report a 16 x 16 placeholder until their real pictures come;
    // reading it is what makes some of them start.
    while (texture->Width() <= platform::CameraTexture::kPlaceholderSide) {
        (void)texture->GetPixels32();
        co_yield nullptr;
    }
    if (cameraSprite)
        FitSprite(*cameraSprite, *texture);
    co_yield YIBreak(CameraTexturePtr(texture));
}

CoroutineBody InitCamera::InitCoRBody(Ref<SpriteScript> cameraSprite)
{
    return CoroutineBody([cameraSprite] { return InitCoR(cameraSprite); });
}

InitCamera::CameraTexturePtr InitCamera::TextureOf(const CoroutineProperties& corp)
{
    if (const auto* texture = std::any_cast<CameraTexturePtr>(&corp.ReturnValue()))
        return *texture;
    return nullptr;
}

void InitCamera::Dispose()
{
    CameraTexturePtr& texture = msCameraTexture.Value();
    if (!texture)
        return;
    texture->Stop();
    texture.reset();
}

bool InitCamera::IsPortraitMode()
{
    return platform::Screen::Width() < platform::Screen::Height();
}

CameraOpening::CameraOpening(Ref<SpriteScript> cameraSprite)
    : mSprite(cameraSprite)
    , mStartRotation(mSprite ? mSprite->GetGameObject().GetTransform().Rotation() : platform::Quaternion())
{
}

std::shared_ptr<YIStartCoroutine> CameraOpening::Open()
{
    mPortraitFlag = InitCamera::IsPortraitMode();
    if (mSprite)
        mSprite->GetGameObject().GetTransform().SetRotation(mStartRotation);
    mStart = std::make_shared<YIStartCoroutine>(InitCamera::InitCoRBody(mSprite), true);
    return mStart;
}

InitCamera::CameraTexturePtr CameraOpening::Texture() const
{
    return mStart && mStart->Corp() ? InitCamera::TextureOf(*mStart->Corp()) : nullptr;
}

bool CameraOpening::Turned() const
{
    return InitCamera::IsPortraitMode() != mPortraitFlag;
}

} // namespace kwo
