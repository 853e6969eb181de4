/*
 * Converts points between world, camera, viewport and screen space for an orthographic view, and
 * picks the main camera. World points go through the camera's own axes to viewport fractions, then
 * through PixelRect() to pixels; the inverse methods take the same steps backwards. The screen
 * size is shared through the current app context, so pixel results follow the last
 * SetScreenSize().
 */
#include "platform/render/Camera.h"

#include "platform/base/AppContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <functional>

namespace kwo::platform {

namespace {
// The current app's screen, as the frame loop last set it.
struct ScreenSize {
    int width = 1080;
    int height = 1920;
};
ScreenSize& Size()
{
    return AppContext::Current().Get<ScreenSize>();
}

void Collect(Scene& scene, std::vector<Camera*>& out)
{
    for (const Ref<Component>& r : scene.PassMembers(kPassListed))
        if (Component* c = r.Get())
            if (auto* cam = c->As<Camera>())
                out.push_back(cam);
}
} // namespace

void Camera::SetScreenSize(int width, int height)
{
    Size().width = std::max(1, width);
    Size().height = std::max(1, height);
}
int Camera::ScreenWidth()
{
    return Size().width;
}
int Camera::ScreenHeight()
{
    return Size().height;
}

Camera* Camera::Main()
{
    Scene* scene = Scene::Current();
    if (!scene)
        return nullptr;
    std::vector<Camera*> all;
    Collect(*scene, all);
    for (Camera* c : all)
        if (c->IsMain())
            return c;
    // With no camera marked main the lowest depth wins, the first listed on a tie.
    auto it = std::min_element(
        all.begin(), all.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    return it == all.end() ? nullptr : *it;
}

Rect Camera::PixelRect() const
{
    const ScreenSize& size = Size();
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    // The edges are clamped, not the size, so a viewport hanging off the screen is cut: x from
    // -0.25 to 0.5 on 1080 pixels gives x 0 and width 540.
    const float x0 = std::clamp(mViewport.x, 0.f, 1.f), y0 = std::clamp(mViewport.y, 0.f, 1.f);
    const float x1 = std::clamp(mViewport.XMax(), 0.f, 1.f), y1 = std::clamp(mViewport.YMax(), 0.f, 1.f);
    return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

float Camera::Aspect() const
{
    if (mAspect > 0.f)
        return mAspect;
    const Rect r = PixelRect();
    return r.height > 0.f ? r.width / r.height : 1.f;
}

Vector3 Camera::WorldToCameraPoint(Vector3 world) const
{
    // Position and rotation only: the camera's scale does not zoom.
    const Transform& t = GetTransform();
    return t.Rotation().Inverse() * (world - t.Position());
}

Vector3 Camera::CameraToWorldPoint(Vector3 local) const
{
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    const Vector3 c = WorldToCameraPoint(world);
    // The view is 2 * mSize high and centred on the camera: with mSize 5, c.y = 2.5 gives 2.5 / 10
    // + 0.5 = 0.75. A zero extent gives the centre instead of a division by zero.
    const float halfH = mSize;
    const float halfW = mSize * Aspect();
    return {halfW != 0.f ? c.x / (2.f * halfW) + 0.5f : 0.5f,
        halfH != 0.f ? c.y / (2.f * halfH) + 0.5f : 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const
{
    const float halfH = mSize;
    const float halfW = mSize * Aspect();
    return CameraToWorldPoint({(v.x - 0.5f) * 2.f * halfW, (v.y - 0.5f) * 2.f * halfH, v.z});
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const
{
    const Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const
{
    const Rect r = PixelRect();
    // An empty rectangle gives 0, which is the viewport's left or bottom edge, not its centre.
    return {r.width > 0.f ? (s.x - r.x) / r.width : 0.f, r.height > 0.f ? (s.y - r.y) / r.height : 0.f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const
{
    // The given z is ignored. Orthographic rays are parallel, so the point moves only the origin,
    // never the direction.
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, mNear});
    return Ray(origin, GetTransform().Rotation() * Vector3::Forward());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const
{
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace kwo::platform
