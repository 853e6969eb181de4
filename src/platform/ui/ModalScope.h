// Marks an overlay (a dialog over its veil, a password panel) as modal for
// the keyboard: while its object is active, Tab and Shift+Tab go round its
// own controls only, and Enter and typed text reach only a control inside
// it. A control behind it that still held the focus loses it. With several
// active, the one drawn last (on top) holds the keyboard.
//
// The veil under the overlay keeps the pointer from what lies behind; this
// does the same for the keyboard.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace kwo::platform {

class ModalScope : public Behaviour<ModalScope> {
public:
    // Listed by the scene: the event system asks for the active one every
    // frame, and a walk of a page with a long list would cost per row.
    uint8_t FramePasses() const override
    {
        return static_cast<uint8_t>(Behaviour::FramePasses() | kPassListed);
    }

    // The layout skips the groups and fitters of inactive objects, and
    // showing an overlay marks only the overlay itself: a dialog whose texts
    // were set while it was hidden would show unplaced. Overlays are small,
    // so the whole of it is marked once as it shows.
    void OnEnable() override { MarkTree(GetGameObject().GetTransform()); }

private:
    static void MarkTree(Transform& t)
    {
        t.MarkLayoutDirty();
        for (Transform* child : t.Children())
            MarkTree(*child);
    }
};

} // namespace kwo::platform
