// Lays out the device-list receive page for the way the phone is held. In
// portrait the camera picture takes the width above a stack of hint,
// percentage and piece marks; in landscape that stack would leave the
// picture a thin strip, so the picture takes the left part of the page at
// the full height between header and button bar, and the stack stands
// beside it. The layout follows the page's own shape, so turning the
// phone while the page is open lays it out anew.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"

namespace kwo {

class ReceivePageLayoutScript : public platform::Behaviour<ReceivePageLayoutScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::RectTransform> CameraArea;
    platform::Ref<platform::RectTransform> Hint;
    platform::Ref<platform::RectTransform> Progress;
    platform::Ref<platform::RectTransform> Marks;

    static constexpr float mcHintHeight = 96.f;
    static constexpr float mcProgressHeight = 140.f;
    static constexpr float mcMarksHeight = 96.f;
    // The part of a landscape page's width the camera picture takes.
    static constexpr float mcLandscapeAreaShare = 0.6f;

    ReceivePageLayoutScript() = default;

    // Lays the page out for the given shape now.
    void LayOut(bool landscapeFlag);

    void Start() override;
    void Update() override;
    KWO_SCENE_FIELDS(ReceivePageLayoutScript, platform::Component, CameraArea, Hint, Progress, Marks)

private:
    // Which shape the page was last laid out for: -1 none yet, 0 portrait,
    // 1 landscape.
    int mLaidOutShape = -1;
    bool IsLandscape() const;
};

} // namespace kwo
