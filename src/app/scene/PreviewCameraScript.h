// The main camera of the app's scene. It draws nothing itself (the
// sprites on pages are drawn by their canvas), but the camera previews are
// sized from its view: its orthographic size is kept at half the canvas's
// height in the canvas's own units, so a preview sized from it fits the
// room a page leaves between its header and its button bar.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"

namespace kwo {

class PreviewCameraScript : public platform::Behaviour<PreviewCameraScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::Camera> ViewCamera;
    platform::Ref<platform::RectTransform> CanvasRect;

    PreviewCameraScript() = default;

    void Update() override;
    KWO_SCENE_FIELDS(PreviewCameraScript, platform::Component, ViewCamera, CanvasRect)
};

} // namespace kwo
