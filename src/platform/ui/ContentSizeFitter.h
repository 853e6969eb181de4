// Makes its object as tall (and/or as wide) as its content wants: the
// preferred size of a vertical layout group or text on the same object. A
// dialog card sized this way grows with its message instead of leaving a
// gap or cutting it.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/ui/LayoutController.h"

namespace kwo::platform {

class ContentSizeFitter : public Behaviour<ContentSizeFitter>, public LayoutController {
public:
    bool FitHeight() const { return mFitHeight; }
    void SetFitHeight(bool v)
    {
        mFitHeight = v;
        MarkLayoutDirty();
    }
    bool FitWidth() const { return mFitWidth; }
    void SetFitWidth(bool v)
    {
        mFitWidth = v;
        MarkLayoutDirty();
    }

    void LayoutBeforeChildren() override;

private:
    bool mFitHeight = true;
    bool mFitWidth = false;
};

} // namespace kwo::platform
