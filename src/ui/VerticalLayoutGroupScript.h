// Sits on a list child that stacks its own children vertically and
// publishes the stacked size as the child's minimum size, so that the
// content sizing of the list (ContentSizeScript) and the parent's layout see
// how tall the stack really is.
//
// At creation it puts a vertical layout group and a layout element on its
// object (reusing ones that a copied object already carries) and gives the
// group the padding, spacing, alignment and force-expand values below.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <cstdint>

namespace kwo {

class VerticalLayoutGroupScript : public platform::Behaviour<VerticalLayoutGroupScript> {
public:
    // ---- set in the scene ----
    bool AdjustWidthFlag = false;
    bool AdjustHeightFlag = false;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Buttom = 0;
    float Spacing = 0.f;
    platform::TextAnchor ChildAlignment = platform::TextAnchor::UpperLeft;
    bool ChildForceExpandWidth = false;
    bool ChildForceExpandHeight = false;

    void Awake() override;
    void OnDestroy() override;
    // Publishes the group's preferred size as the element's minimum size
    // (per axis as the flags ask); runs every frame and on demand.
    void Update() override;
    KWO_SCENE_FIELDS(VerticalLayoutGroupScript, platform::Component, AdjustWidthFlag, AdjustHeightFlag, Left,
        Right, Top, Buttom, Spacing, ChildAlignment, ChildForceExpandWidth, ChildForceExpandHeight)
    KWO_STATE_REFS(VerticalLayoutGroupScript, mVlg, mLec)

    platform::VerticalLayoutGroup* Group() const { return mVlg.Get(); }

    // Whether any object of the current app carries one that has woken up:
    // walks over every part of a long list ask each part only then.
    static bool AnyAwake() { return msAwake.Value() > 0; }
    platform::LayoutElement* Element() const { return mLec.Get(); }

private:
    static inline platform::PerApp<int> msAwake;
    // Whether this one is counted in msAwake; a copy starts uncounted.
    struct Counted {
        bool on = false;
        Counted() = default;
        Counted(const Counted&) { }
        Counted& operator=(const Counted&) { return *this; }
    };
    Counted mCounted;
    platform::Ref<platform::VerticalLayoutGroup> mVlg;
    platform::Ref<platform::LayoutElement> mLec;
};

} // namespace kwo
