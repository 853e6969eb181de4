/*
 * Builds a button's colour block for one selection state from the remembered colours, the current
 * block and the row's own colour, without changing its inputs.
 */
#include "screens/devices/SelectionColors.h"

namespace kwo {

platform::ColorBlock SelectionColorBlock(const platform::ColorBlock& remembered,
    const platform::ColorBlock& current, const platform::Color& selectedColor, bool selectedFlag,
    bool disabledFollowsFlag)
{
    // Each component is scaled: 0.5 becomes 0.45, and an opacity of 1 becomes 0.9.
    const platform::Color dimmed = selectedColor * 0.9f;
    platform::ColorBlock colors;
    colors.normalColor = selectedFlag ? selectedColor : remembered.normalColor;
    colors.highlightedColor = selectedFlag ? selectedColor : remembered.highlightedColor;
    colors.selectedColor = selectedFlag ? selectedColor : remembered.selectedColor;
    colors.pressedColor = selectedFlag ? dimmed : remembered.pressedColor;
    // When the disabled colour does not follow the selection, it is taken from the current block,
    // so a later change to it survives.
    if (disabledFollowsFlag)
        colors.disabledColor = selectedFlag ? dimmed : remembered.disabledColor;
    else
        colors.disabledColor = current.disabledColor;
    colors.colorMultiplier = current.colorMultiplier;
    colors.fadeDuration = current.fadeDuration;
    return colors;
}

} // namespace kwo
