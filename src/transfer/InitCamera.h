// Opens the app's camera (AppCamera) as a live texture and fits it on a
// preview sprite: sized from the main camera's view height with the
// picture's aspect, and turned by the angle the camera reports. InitCoR
// runs as a sub-task that is waited for; the camera texture it returns is
// then read for QR decoding (the camera pages do this through
// CameraOpening below):
//
//   auto start = std::make_shared<YIStartCoroutine>(InitCamera::InitCoRBody(CameraSprite), true);
//   co_yield start;
//   auto texture = InitCamera::TextureOf(*start->Corp());  // null: no camera
//
// At most one camera texture exists per app; a new InitCoR replaces the
// last one, and Dispose() (the camera pages call it when destroyed) stops
// and drops it. The task waits without a time-out for the first picture:
// a camera that never delivers leaves it waiting until its page goes.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/render/CameraTexture.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "render/SpriteScript.h"
#include "tasks/CorRunner.h"
#include "tasks/CoroutineBody.h"
#include "tasks/Forward.h"

#include <memory>

namespace kwo {

class InitCamera {
public:
    using CameraTexturePtr = std::shared_ptr<platform::CameraTexture>;

    // The task body; cameraSprite may be none (the camera is only opened).
    static CorRunner InitCoR(platform::Ref<SpriteScript> cameraSprite);
    static CoroutineBody InitCoRBody(platform::Ref<SpriteScript> cameraSprite);
    // The texture an ended InitCoR returned, or null.
    static CameraTexturePtr TextureOf(const CoroutineProperties& corp);

    // Stops and drops the camera texture; nothing when there is none.
    static void Dispose();
    // Screen width less than its height.
    static bool IsPortraitMode();
    static CameraTexturePtr CameraTexture() { return msCameraTexture.Value(); }

    // The preview's size for a texture of w x h pixels (already exchanged
    // when it stands on its side) under a main camera of orthoSize: the
    // extent along the screen's vertical is min(2 orthoSize - 400, h).
    struct PreviewSize {
        float mWidth = 0.f;
        float mHeight = 0.f;
    };
    static PreviewSize FitPreview(float orthoSize, float w, float h, bool onItsSideFlag);

private:
    static inline platform::PerApp<CameraTexturePtr> msCameraTexture;
};

// The camera of a page that films while it is shown, reopened whenever the
// phone turns between portrait and landscape:
//
//   CameraOpening camera(CameraSprite);
//   for (;;) {
//       co_yield camera.Open();
//       auto texture = camera.Texture();  // null: no camera
//       while (!camera.Turned()) { ... co_yield nullptr; }
//   }
//
// Each opening turns the preview from the rotation it had when the
// CameraOpening was made: the camera's angle is added to that, never on
// top of the turn of an earlier opening.
class CameraOpening {
public:
    explicit CameraOpening(platform::Ref<SpriteScript> cameraSprite);

    // The task to wait for; it opens the camera anew.
    std::shared_ptr<YIStartCoroutine> Open();
    // What the last Open returned once it has ended, else null.
    InitCamera::CameraTexturePtr Texture() const;
    // Portrait or landscape is not what it was at the last Open.
    bool Turned() const;

private:
    platform::Ref<SpriteScript> mSprite;
    platform::Quaternion mStartRotation;
    bool mPortraitFlag = false;
    std::shared_ptr<YIStartCoroutine> mStart;
};

} // namespace kwo
