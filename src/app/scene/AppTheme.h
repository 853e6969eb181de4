// The scene values of the main scene that the shared look (Theme.h) leaves
// open: where a page stands while shown and while hidden, the veil of the
// touch blocker, and the title of the error dialog. Kept here, in one place.
#pragma once

#include "platform/scene/Math.h"

#include <string_view>

namespace kwo::app_theme {

// A shown page sits at the origin of the page area; the slide of the page
// switcher ends only there.
inline constexpr platform::Vector3 kVisiblePagePosition{0.f, 0.f, 0.f};
// Hidden pages wait one page width plus this gap to the right, so none of
// them peeks in, whatever the width of the canvas (portrait or landscape).
inline constexpr float kHiddenPageGap = 100.f;
// Until the first layout tells the real width: the portrait reference.
inline constexpr float kInitialHiddenPageX = 1080.f + kHiddenPageGap;

inline constexpr std::string_view kErrorDialogTitle = "IDS_ErrorTitle";
// Title, a message of up to three lines and the card's margins.
inline constexpr float kErrorDialogHeight = 400.f;

} // namespace kwo::app_theme
