// A page switcher whose slide is a timed ease instead of a spring, and whose
// hidden position follows the screen: each frame the hidden x is set to the
// visible width in world units plus 100, so a page off to the side is fully
// off screen in either orientation. The slide takes about 0.53 s at a steady
// frame rate; it ignores the force flag and the wait-for callbacks.
#pragma once

#include "ui/PageSwitchScript.h"

namespace kwo {

class FaPageSwitchScript : public platform::Behaviour<FaPageSwitchScript, PageSwitchScript> {
public:
    FaPageSwitchScript() = default;

    void Update() override;

protected:
    CorRunner SwitchAnimationCoR(
        ObjRef oldPageClone, ObjRef newPageClone, bool backFlag, bool forceFlag) override;
};

} // namespace kwo
