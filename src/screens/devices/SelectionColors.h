// The colour set of a device row's button that shows whether the row is
// selected: the row's SelectedColor in place of the button's own normal,
// highlighted and selected colours, pressed at 90 % of it (opacity
// included), and the remembered colours (those of the button at creation)
// once it is deselected. The multiplier and fade stay the button's current
// ones. Rows whose disabled state should show the selection too (a row that
// is locked while selected) ask for it with disabledFollowsFlag.
#pragma once

#include "platform/ui/ColorBlock.h"

namespace kwo {

platform::ColorBlock SelectionColorBlock(const platform::ColorBlock& remembered,
    const platform::ColorBlock& current, const platform::Color& selectedColor, bool selectedFlag,
    bool disabledFollowsFlag);

} // namespace kwo
