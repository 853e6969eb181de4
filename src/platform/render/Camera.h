// An orthographic camera: it looks along its Transform's forward axis and
// shows OrthographicSize world units from the centre to the top edge of its
// viewport (Aspect times that to the side). The viewport rectangle is a
// fraction of the screen (0..1 each way, origin bottom left). Screen points
// are pixels with the origin at the bottom left, as Input reports them;
// their z is the distance in front of the camera.
//
// Cameras draw in ascending Depth, each the renderers on the layers of its
// culling mask; the UI canvases are drawn over all of them.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Math.h"

#include <cstdint>

namespace kwo::platform {

enum class CameraClearFlags { SolidColor, Nothing };

class Camera : public Behaviour<Camera> {
public:
    // Listed by the scene for its renderer, which then needs no walk of the tree.
    uint8_t FramePasses() const override
    {
        return static_cast<uint8_t>(Behaviour::FramePasses() | kPassListed);
    }
    // The camera marked main in the current scene, else the enabled camera
    // with the lowest depth; null without cameras.
    static Camera* Main();
    // The screen size the conversions use; the frame loop keeps it current.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    bool IsMain() const { return mIsMain; }
    void SetMain(bool v) { mIsMain = v; }
    float OrthographicSize() const { return mSize; }
    void SetOrthographicSize(float s) { mSize = s; }
    // Width over height of the viewport on screen, unless set explicitly.
    float Aspect() const;
    void SetAspect(float a) { mAspect = a; }
    void ResetAspect() { mAspect = 0.f; }
    Rect ViewportRect() const { return mViewport; }
    void SetViewportRect(const Rect& r) { mViewport = r; }
    // The viewport in screen pixels.
    Rect PixelRect() const;
    uint32_t CullingMask() const { return mCullingMask; }
    void SetCullingMask(uint32_t m) { mCullingMask = m; }
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((mCullingMask >> layer) & 1u); }
    float Depth() const { return mDepth; }
    void SetDepth(float d) { mDepth = d; }
    float NearClipPlane() const { return mNear; }
    void SetNearClipPlane(float n) { mNear = n; }
    float FarClipPlane() const { return mFar; }
    void SetFarClipPlane(float f) { mFar = f; }
    CameraClearFlags ClearFlags() const { return mClear; }
    void SetClearFlags(CameraClearFlags f) { mClear = f; }
    Color BackgroundColor() const { return mBackground; }
    void SetBackgroundColor(const Color& c) { mBackground = c; }

    // A world point in the camera's own axes (x right, y up, z forward).
    Vector3 WorldToCameraPoint(Vector3 world) const;
    Vector3 CameraToWorldPoint(Vector3 local) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane, straight along the view direction.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

private:
    bool mIsMain = false;
    float mSize = 5.f;
    float mAspect = 0.f;
    Rect mViewport{0.f, 0.f, 1.f, 1.f};
    uint32_t mCullingMask = 0xFFFFFFFFu;
    float mDepth = 0.f;
    float mNear = 0.3f;
    float mFar = 1000.f;
    CameraClearFlags mClear = CameraClearFlags::Nothing;
    Color mBackground = Color::Black();
};

} // namespace kwo::platform
