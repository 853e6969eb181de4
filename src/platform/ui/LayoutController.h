// A component that places rectangles during the layout pass: Before runs
// when the object's own rectangle is final and its children are not yet
// placed (a layout group arranges them), After runs once the children's
// subtrees are done (a scroll view reacts to its content's size).
#pragma once

namespace kwo::platform {

class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void LayoutBeforeChildren() { }
    // True asks the pass to place the children once more (something the
    // children depend on changed, such as a viewport's width).
    virtual bool LayoutAfterChildren() { return false; }
};

} // namespace kwo::platform
