/*
 * Copies half the canvas height into the camera in each update, so a resized canvas is followed;
 * zero heights are skipped.
 */
#include "app/scene/PreviewCameraScript.h"

#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace kwo {

void PreviewCameraScript::Update()
{
    if (!ViewCamera || !CanvasRect)
        return;
    const float height = CanvasRect->RectSize().y;
    if (height > 0.f)
        ViewCamera->SetOrthographicSize(height * 0.5f);
}

} // namespace kwo
